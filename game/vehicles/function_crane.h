// EVehicleFunctionBKF: the module of the mobile crane (vehicle type 1). Six child models of the
// vehicle's prototype ("arm", "arm2", "arm3", "arm4", "base", "hook") become a crane: a turntable
// that yaws, a telescopic boom of four sections that pitches and extends, and a hook hanging on
// two ropes drawn as camera-facing strips. The crane carries at most one load, any model-bearing
// object, on its hook.
//
// The crane does nothing by itself but fold back to rest when idle: the lifting and dropping
// actions call the step operations once per tick, each moving every axis by at most a fixed step
// and answering true when its phase is done. The load is held by identifier and looked up when
// used (it can leave the scene before the crane).
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/objects/quaternion.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle_function.h"

class EGenericObject;
class EObject;

class EVehicleFunctionBKF : public EVehicleFunction {
 public:
  // The parts in their stored order.
  enum PartIndex : int { kArm = 0, kArm2 = 1, kArm3 = 2, kArm4 = 3, kBase = 4, kHook = 5, kPartCount = 6 };
  static const char* const kPartNames[kPartCount];

  // Limits and steps.
  static constexpr float kMinPitch = -60.0f;   // fully raised boom
  static constexpr float kMinRope = -2000.0f;  // hook fully lowered
  static constexpr float kRopeStep = 4.0f;     // rope units per step
  static constexpr float kExtendStep = 2.0f;   // telescope units per step
  static constexpr float kAngleStep = 1.0f;    // degrees per pitch or yaw step
  static constexpr float kFoldAhead = 4096.0f;  // the rest heading's aim point ahead of the vehicle
  // The carried load's flag: searches leave the object out while it hangs on the hook.
  static constexpr uint32_t kCarriedFlag = 0x80000000u;
  // The rope strips: width, colour, render order, and how far above the anchor they start.
  static constexpr float kRopeHalfWidth = 1.5f;
  static constexpr uint8_t kRopeGrey = 10;
  static constexpr int kRopeOrder = 8;
  static constexpr float kRopeTopRaise = 40.0f;
  static constexpr const char* kMotorSound = "mod:Audio/FX/Vehicles/Basket01.wav";
  static constexpr const char* kDropSound = "mod:Audio/FX/Vehicles/Dropdown01.wav";
  static constexpr const char* kNoBoxMessage = "FGRR: Target has no collisionBox!";

  // Where the parts stand for one vehicle pose (world space).
  struct Pose {
    eng::Vec3 position[kPartCount];
    eng::Mat3 rotation[kPartCount];
    // The boom-space hook offset h (mOffset[4] with the pitch's x shift), before the rope.
    eng::Vec3 hookOffset;
  };

  EVehicleFunctionBKF(EVehicle* owner, int32_t type);
  ~EVehicleFunctionBKF() override;

  // ---- module slots ----
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // A load read from a savegame that names nothing is forgotten.
  void ResolveLinks() override;
  bool OnInstall() override;
  bool Update() override;
  bool UpdateOnClient() override;
  bool PlacePartsFromEntity(const eng::Vec4& movement) override;
  void OnWrecked() override;
  void Release() override;
  // The crane's part objects (vehicle_function.h).
  void RebindPrototypes(PrototypeLookup& lookup) override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  // A multiplayer client's boom and rope move to the last received values; nothing on the host.
  void OnOwnerUpdate() override;
  // Shows or hides rope `index` (0 or 1).
  virtual void SetRopeVisible(int index, bool visible);

  // ---- lengths and reach ----
  float GetMaxExtension() const { return 0.7f * mSectionLength[1] + 0.9f * mSectionLength[2] + 0.9f * mSectionLength[3]; }
  float GetMaxReach() const { return mSectionLength[0] + GetMaxExtension(); }
  // The horizontal length of the arm at the highest pitch: L0 · cos 60°.
  float GetMinReach() const;

  // ---- movements (never past their limits) ----
  void Extend(float delta);
  void Pitch(float delta);
  void Yaw(float delta);
  void LowerRope(float delta);
  // Raises the hook by up to one rope step; true when the rope is within a step of fully up.
  bool RaiseRopeStep();
  // Degrees from the base towards the point (negative when the point is above the base).
  float ElevationTo(const eng::Vec3& point) const;
  bool PitchTowards(const eng::Vec3& point);
  bool YawTowards(const eng::Vec3& point);
  bool ExtendTowards(const eng::Vec3& point);

  // ---- positioning steps of the actions ----
  bool AimAt(EGenericObject* target, bool fromAbove);
  bool Retract();
  bool Fold();
  bool IsFolded() const;

  // ---- pose ----
  // The pose for the vehicle's transform (its rendered entity's rotation while the vehicle's
  // orientation is pending), or for the entity's transform.
  Pose ComputePose() const;
  Pose ComputePoseFromEntity() const;
  // Places the parts and the ropes, then updates the load.
  void ApplyPose();

  // ---- load handling ----
  EGenericObject* GetLoad() const;
  // Releases the carried load (dropped where it hangs) and attaches `load` (null: none).
  void SetLoad(EGenericObject* load);
  // The point the hook aims at for the object by mode 0 to 4; false without a collision box in
  // mode 2.
  bool GetHookTarget(int mode, EGenericObject* object, eng::Vec3& out) const;
  // The highest ground or object top within `radius` of the point (the load left out).
  float GetObstacleHeight(float radius, const eng::Vec3& point) const;
  // Moves the hook towards the height; true when there or blocked.
  bool MoveHookToHeight(float z);
  bool RaiseLoadStep(float z);
  // `point` may rise by 10 when the load has to pass higher.
  bool MoveLoadTo(eng::Vec3& point);
  bool LowerLoadStep();
  bool ReachCheck(const eng::Vec3& vehiclePosition, const eng::Vec3& target) const;
  bool CanReach(const eng::Vec3& vehiclePosition, EGenericObject* object) const;
  // A stand position from which the object can be reached, written into `position`.
  bool FindStandPosition(eng::Vec3& position, EGenericObject* object);
  bool CanDropAt(const eng::Vec3& point);

  // Columns made orthonormal again (forward kept).
  static eng::Mat3 Orthonormalized(const eng::Mat3& m);

  // ---- tests and the debug view ----
  EObject* GetPart(int index) const { return mParts[static_cast<size_t>(index)].get(); }
  const HeliRopeQuad& GetRope(int index) const { return mRopes[static_cast<size_t>(index)]; }
  // How many times FindStandPosition searched (cached answers do not count).
  int GetStandSearchCount() const { return mStandSearches; }
  // The rope strip's ends as last built (top, bottom).
  eng::Vec3 mRopeTop[2];
  eng::Vec3 mRopeBottom[2];

  // ---- fields ----
  std::array<std::unique_ptr<EObject>, kPartCount> mParts;
  eng::Vec4 mPartRestPos[kPartCount] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  eng::Mat3 mPartRestRot[kPartCount];
  float mSectionLength[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  eng::Vec4 mOffset[5] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  float mRope = 0.0f;
  float mPitch = 0.0f;
  float mExtension = 0.0f;
  float mYaw = 0.0f;
  bool mSupportsOut = false;
  int32_t mLoadId = -1;
  bool mStoredFlag = false;
  bool mLoadLocked = false;
  int32_t mLoadPlacement = 0;
  bool mMoving = false;
  int32_t mMotorSound = 0;
  eng::Mat3 mLoadRot;
  eng::Vec4 mLoadOffset{0.0f, 0.0f, 0.0f, 1.0f};
  float mStepValue = 0.0f;
  bool mStepBlocked = false;
  bool mLoadTurnStarted = false;
  objquat::Quat mLoadTargetRot;
  objquat::Quat mLoadStartRot;
  float mLoadTurn = 0.0f;
  // The values received last from the host (a client's smoothing aims at them).
  float mReceivedPitch = 0.0f;
  float mReceivedYaw = 0.0f;
  float mReceivedExtension = 0.0f;
  float mReceivedRope = 0.0f;

 private:
  eng::Mat3 VehicleRotation() const;
  Pose PoseFor(const eng::Vec3& position, const eng::Mat3& rotation) const;
  void PlacePart(int index, const eng::Vec3& position, const eng::Mat3& rotation);
  void PlaceParts(const Pose& pose);
  void UpdateRope(int index, const eng::Vec3& anchor, float hookZ);
  void UpdateLoad(const Pose& pose);
  // The collision-box length (x extent) of a part's model, 0 without one.
  float PartLength(int index) const;
  // The rest offsets of the arm sections from the rest positions.
  void ComputeOffsets(bool withHook);
  // The signed turn the turntable still has to make towards the point, in degrees.
  float YawDifference(const eng::Vec3& point) const;
  // The objects the load touches at the pose, the load, the crane and its parts left out.
  void LoadCollisions(EGenericObject& load, const eng::Vec3& position, const eng::Mat3& rotation,
                      std::vector<EGenericObject*>& out) const;
  bool IsOwnPart(const EGenericObject* object) const;
  void StopMotorSound();

  std::array<HeliRopeQuad, 2> mRopes;
  // The last stand search: its inputs and answer.
  bool mStandCached = false;
  eng::Vec3 mStandFrom;
  eng::Vec3 mStandObject;
  eng::Vec3 mStandAnswer;
  bool mStandFound = false;
  int mStandSearches = 0;
};
