// EVehicleFunctionBLF: the module of the bridge-laying truck (vehicle type 2). The truck carries a
// work boat and two supports as models of their own (the prototype's children "boat",
// "support1" and "support2") and a loading crane in its own animated model, whose hook hangs
// from the bone "bone05" on a rope strip. At a bridge install point the unit action lowers the
// boat into the water and lifts pontoon segments one after another into the water, and the boat
// pushes each into place; the action advances through its own steps and sets the launch state,
// this module runs the rope, the boat and the segments each tick.
//
// The boat belongs to the module while it rides on the truck and becomes a scene object when it
// is launched; from then on it, the segment being laid and the install point are held by
// identifier and looked up when used: any of them can leave the scene before the truck.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle_function.h"

class BridgeInstallPoint;
class EGenericObject;
class EObject;
class ParticleEffect;
class Prototype;

class EVehicleFunctionBLF : public EVehicleFunction {
 public:
  static constexpr const char16_t* kSegmentPrototype = u"mod:Prototypes/Vehicles/TEC/fgrb_ponton_super.zqp";
  static constexpr const char* kBoatChild = "boat";
  static constexpr const char* kSupport1Child = "support1";
  static constexpr const char* kSupport2Child = "support2";
  static constexpr const char* kWaveChild = "wave";
  static constexpr const char* kHookBone = "bone05";
  static constexpr const char* kSplashEffect = "watersplash02";
  static constexpr const char16_t* kSplashSound = u"mod:Audio/FX/Misc/splashponton.wav";
  static constexpr const char16_t* kMotorStartSound = u"mod:Audio/FX/vehicles/Motorboat01.wav";
  static constexpr const char16_t* kMotorLoopSound = u"mod:Audio/FX/vehicles/Motorboat02.wav";
  static constexpr const char16_t* kBridgeSound = u"mod:/Audio/FX/vehicles/Thwbridge01.wav";
  // The boat reference of the stored form while the boat rides on the truck.
  static constexpr int32_t kBoatOnTruck = -2;
  // The hook hangs this far along the bone.
  static constexpr float kHookReach = 110.0f;
  // Rope: speed per second, the band within which it stops, the half width of the strip.
  static constexpr float kRopeSpeed = 200.0f;
  static constexpr float kRopeTolerance = 2.0f;
  static constexpr float kRopeHalfWidth = 2.5f;
  // The boat and the segment hang this far below the rope's end.
  static constexpr float kBoatBelowRope = 60.0f;
  static constexpr float kSegmentBelowRope = 75.0f;
  // Falling: 4.905 · 50 units per second squared times t².
  static constexpr float kFallFactor = 4.905f * 50.0f;
  // A segment lands this far above the water point.
  static constexpr float kSegmentFloat = 5.0f;
  // The boat moves this fast and has arrived within this.
  static constexpr float kBoatSpeed = 120.0f;
  static constexpr float kArrived = 10.0f;
  // Rocking: the targets lie within ±kRockRange, the angles move kRockSpeed degrees per second,
  // a new target is drawn within kRockReached of the old one.
  static constexpr float kRockRange = 7.5f;
  static constexpr float kRockSpeed = 6.0f;
  static constexpr float kRockReached = 0.2f;
  // Launch geometry: the water point lies this far behind the install point, the bridge height
  // above the box's bottom.
  static constexpr float kLaunchBehind = 157.0f;
  static constexpr float kSegmentStep = 200.0f;
  // A laid segment overlaps the one before by this.
  static constexpr float kSegmentOverlap = 12.0f;

  EVehicleFunctionBLF(EVehicle* owner, int32_t type);
  ~EVehicleFunctionBLF() override;

  // ---- module slots ----
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Builds the rope strip, the boat and the supports; true when the boat and the segment
  // prototype exist.
  bool OnInstall() override;
  bool Update() override;
  bool UpdateOnClient() override;
  bool PlacePartsFromEntity(const eng::Vec4& movement) override;
  void OnWrecked() override;
  void Release() override;
  // The segment prototype and the supports and boat part objects (vehicle_function.h).
  void RebindPrototypes(PrototypeLookup& lookup) override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  // Shows or hides the rope strip.
  virtual void SetRopeVisible(bool visible);

  // ---- what the install action calls ----
  // "out" or "in" on both supports.
  void SetSupportsOut(bool out);
  // A positive length shows the rope and makes it the target; otherwise the rope hides at once.
  void SetRopeLength(float length);
  // The commands "GoHome", "GoHomeButton" (when the vehicle has it), "MoveTo" and "Install".
  void SetCommandsEnabled(bool enabled);
  // Puts the boat into the scene and computes the launch geometry from the install point.
  void PrepareLaunch();
  // A new segment object of the segment prototype, turned like the vehicle.
  void CreateSegment();
  // Lets the segment fall (launch state 6).
  void DropSegment();
  // World position of the crane hook: 110 along the bone "bone05", or the vehicle position.
  eng::Vec3 GetHookPoint() const;
  // The rope's length now (top minus bottom), as the action reads it.
  float GetCurrentRopeLength() const { return mRopeTop.z - mRopeBottom.z; }

  // ---- references, looked up when used ----
  EGenericObject* GetBoat() const;
  bool IsBoatOnTruck() const { return mTruckBoat != nullptr; }
  EGenericObject* GetSegment() const;
  BridgeInstallPoint* GetInstallPoint() const;
  void SetInstallPoint(BridgeInstallPoint* point);
  void SetSegment(EGenericObject* segment);
  EObject* GetSupport(int index) const { return index == 0 ? mSupport1.get() : mSupport2.get(); }
  const HeliRopeQuad& GetRope() const { return mRope; }
  ParticleEffect* GetSplashEffect() const { return mSplashEffect; }
  // The x extent of an object's model collision box (0 without a model).
  static float ModelLength(const EGenericObject* object);

  // ---- fields, in order ----
  int32_t mSegmentId = -1;
  eng::Vec4 mLaunchPoint{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mBoatWaypoint1{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mBoatWaypoint2{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mPushPoint{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mSegmentOffset{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mBridgeEnd{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mSegmentTarget{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mBoatWaterRot;
  Prototype* mSegmentPrototype = nullptr;
  int32_t mLaunchState = 0;
  float mRockPitch = 0.0f;
  float mRockRoll = 0.0f;
  float mRockPitchTarget = 0.0f;
  float mRockRollTarget = 0.0f;
  bool mBridgeBuilt = false;
  ParticleEffect* mSplashEffect = nullptr;
  int32_t mInstallPointId = -1;
  int32_t mMotorSound = 0;
  HeliRopeQuad mRope;
  bool mRopeVisible = false;
  float mRopeLength = 0.0f;
  eng::Vec4 mRopeTop{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mRopeBottom{0.0f, 0.0f, 0.0f, 1.0f};
  float mRopeTargetLength = 0.0f;
  eng::Vec4 mBoatRestPos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mBoatRestRot;
  std::unique_ptr<EObject> mSupport1;
  eng::Vec4 mSupport1Pos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mSupport1Rot;
  std::unique_ptr<EObject> mSupport2;
  eng::Vec4 mSupport2Pos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mSupport2Rot;
  bool mSegmentOnRope = false;
  float mFallTime = 0.0f;
  float mFallStartHeight = 0.0f;
  // The boat: owned while it rides on the truck, afterwards the scene's (by identifier).
  std::unique_ptr<EObject> mTruckBoat;
  int32_t mBoatId = -1;
  // The segments laid so far (the action counts them; kept for the debug view and the tests).
  int32_t mSegmentsLaid = 0;

 protected:
  // Plays a clip on a support (tests watch it).
  virtual void PlaySupportClip(EObject& support, const char* clip);
  // The random draw of a rocking target in [0, 1).
  virtual float RandomUnit() const;

 private:
  void UpdateRope(bool approach);
  void PlaceSupports(const eng::Vec3& position, const eng::Mat3& rotation);
  void PlaceTruckBoat(const eng::Vec3& position, const eng::Mat3& rotation);
  void PlaceObject(EGenericObject& object, const eng::Vec3& position, const eng::Mat3& rotation) const;
  void AdvanceLaunch(float dt);
  void Rock(float dt);
  // Moves the boat toward the target by the step rules; true when it is within kArrived. A turn
  // step of 0 does not turn. `difference` answers the signed heading difference in degrees.
  bool MoveBoatToward(EGenericObject& boat, const eng::Vec3& target, float turnStep, float turnAbove, float dt,
                      float* difference = nullptr);
  // The segment follows the boat: offset in boat space, turned like the boat and by -90 degrees.
  void SegmentFollowsBoat(EGenericObject& boat);
  // The water splash, the splash sound and the motor sound at the water point.
  void Splash(const EGenericObject& at);
  void StopMotorSound();
  void StartMotorSound();
  void ReleaseSplash();
  eng::Vec3 InstallAxisY() const;
  // The prototype of a stored or built-in file name; names that leave their device are refused.
  static Prototype* LookUpPrototype(const BLWString& fileName);
};
