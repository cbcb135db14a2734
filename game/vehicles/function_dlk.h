// EVehicleFunctionDLK: the module of the turntable ladder (vehicle type 6). Seven child models
// of the vehicle's prototype ("basket", "l1" to "l4", "base", "cannon") become a ladder that
// turns on its turntable, rises and extends in four telescopic sections, with a rescue basket at
// the tip and a water monitor on the basket. The parts are placed every tick from three live
// values (elevation, turntable angle, extension); the unit actions move those values with the
// step operations once per tick. The idle vehicle looks for a fire near its basket by itself.
//
// Objects the ladder serves, sprays at and carries are held by identifier and looked up when
// used: any of them can leave the scene before the vehicle.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/vehicles/vehicle_function.h"

class Actor;
class EGenericObject;
class EObject;
class EPerson;
class WaterJetRenderer;
class WaterJetEnvironment;

class EVehicleFunctionDLK : public EVehicleFunction {
 public:
  // The fire search looks this far around the basket (half-size of the square and the largest
  // distance of a winner).
  static constexpr float kSearchRange = 750.0f;
  // The water range a mission without its own answer has.
  static constexpr float kDefaultWaterRange = 1250.0f;
  // The monitor keeps its elevation within these degrees.
  static constexpr float kMinCannonElevation = -60.0f;
  static constexpr float kMaxCannonElevation = 0.0f;
  // The basket person stands this far forward and this far below the basket.
  static constexpr float kPersonForward = 20.0f;
  static constexpr float kPersonDrop = 110.0f;
  // A dropped person is set down within this.
  static constexpr float kDropRadius = 100.0f;
  static constexpr float kDropClearance = 0.5f;
  // The fire-fighting approach type and the search's object kinds.
  static constexpr int kFireApproachType = 28;
  static constexpr uint32_t kSearchKinds = 0x200e;
  // The monitor turns about a pivot this far along its up axis; its outlet is this much lower
  // when it is animated.
  static constexpr float kCannonPivot = 107.0f;
  static constexpr float kAnimatedOutletDrop = 112.0f;
  // The injury cause of a person dropped from the basket ("Energy").
  static constexpr int32_t kDropInjury = 3;
  // Archive versions from which the basket and monitor times, and the vehicle's, are stored.
  static constexpr int32_t kWithBasketTimes = 278;  // read above 277
  static constexpr int32_t kWithVehicleTime = 278;
  static constexpr const char* kBasketUpClip = "dlk_basket_up";
  static constexpr const char* kBasketDownClip = "dlk_basket_down";

  EVehicleFunctionDLK(EVehicle* owner, int32_t type);
  ~EVehicleFunctionDLK() override;

  // ---- module slots ----
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool OnInstall() override;
  bool Update() override;
  bool UpdateOnClient() override;
  bool PlacePartsFromEntity(const eng::Vec4& movement) override;
  void OnWrecked() override;
  void Release() override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  // A multiplayer client's pitch, yaw and extension move to the last received ones; nothing on
  // the host.
  void OnOwnerUpdate() override;
  void SetAutoExtinguish(bool enabled) override { mAutoExtinguish = enabled; }

  // ---- the step operations of the unit actions ----
  void SetInstalled(bool installed) { mInstalled = installed; }
  // The object the ladder serves (null for none); the no-target flag follows it.
  void SetTarget(EGenericObject* target);
  // Elevation and turntable angle in degrees; no clamping.
  void Pitch(float delta);
  void Yaw(float delta);
  // One telescope step: the section is chosen once by the extension before the step; at or
  // beyond the maximum a positive step does nothing.
  void Extend(float delta);
  float GetMaxExtension() const { return 0.8f * (mSectionLength[0] + mSectionLength[1] + mSectionLength[2]); }

  // ---- placement ----
  void PlaceSections();
  void PlaceLadderParts();
  // The monitor's aim towards a direction (aim point minus monitor position).
  void AimCannon(const eng::Vec3& direction);

  // ---- persons and fires ----
  void DropBasketPerson();
  void SearchFire();

  // ---- references, looked up when used ----
  EGenericObject* GetTarget() const;
  // The jet may spray at any actor, a fire object too.
  Actor* GetJetTarget() const;
  EPerson* GetBasketPerson() const;
  void SetJetTarget(Actor* object);
  void SetBasketPerson(EPerson* person);
  WaterJetRenderer* GetWaterJet() const { return mWaterJet.get(); }
  bool JetHasNoTarget() const { return mJetNoTarget; }
  // Where the part of that name stands (null for a missing part).
  EObject* GetPart(int index) const { return mParts[static_cast<size_t>(index)].get(); }

  // The parts in their order of tests: basket, l1..l4, base, cannon.
  enum PartIndex : int { kBasket = 0, kSection1 = 1, kSection4 = 4, kBase = 5, kCannon = 6, kPartCount = 7 };
  static const char* const kPartNames[kPartCount];

  // ---- fields ----
  // The seven parts (owned; null where the prototype lacks the child).
  std::array<std::unique_ptr<EObject>, kPartCount> mParts;
  eng::Vec4 mBasketOffset{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mBasketRestPos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mSectionOffset[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  eng::Vec4 mBaseRestPos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mCannonOffset{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mBasketRot;
  eng::Mat3 mPitchRot;
  eng::Mat3 mYawRot;
  eng::Mat3 mCannonAim;
  float mSectionLength[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float mPitch = 0.0f;
  float mYaw = 0.0f;
  float mExtension = 0.0f;
  bool mInstalled = false;
  bool mRaised = false;
  bool mMoving = false;
  bool mCannonInUse = false;
  int32_t mTargetId = -1;
  int32_t mJetTargetId = -1;
  int32_t mBasketPersonId = -1;
  eng::Vec4 mOutletPos{0.0f, 0.0f, 0.0f, 1.0f};
  bool mAutoExtinguish = true;
  // The basket's picking box (model space), moved down while the basket is lowered.
  eng::Vec3 mBasketTraceMin;
  eng::Vec3 mBasketTraceMax;
  // Where the parts stood at the last placement (world), for the tests and the debug view.
  eng::Vec3 mPlacedPosition[kPartCount];
  eng::Mat3 mPlacedRotation[kPartCount];
  // The values received last from the host (a client's smoothing aims at them).
  float mReceivedPitch = 0.0f;
  float mReceivedYaw = 0.0f;
  float mReceivedExtension = 0.0f;
  // The jet's arc (degrees above the horizontal) at the last placement.
  float mJetArc = 0.0f;

 private:
  // The vehicle's rotation (the rendered entity's while its orientation is pending).
  eng::Mat3 VehicleRotation() const;
  // The rotation about the vertical by the vehicle's heading alone.
  eng::Mat3 HeadingRotation(const eng::Mat3& rotation) const;
  eng::Vec3 Turn(const eng::Vec3& v) const { return mYawRot * (mPitchRot * v); }
  // The section positions for a vehicle pose.
  void SectionPositions(const eng::Vec3& position, const eng::Mat3& rotation, eng::Vec3 out[4]) const;
  void PlacePart(int index, const eng::Vec3& position, const eng::Mat3& rotation);
  // The collision-box length (x extent) of a part's model, 0 without one.
  float PartLength(int index) const;
  bool PartAnimated(int index) const;
  // The aim point of the jet for its target.
  eng::Vec3 JetAimPoint(Actor& target) const;
  // The running mission's water hooks, with the defaults without a mission.
  float MissionWaterRange() const;
  bool MissionSpecialWaterMode() const;
  bool MissionAllowsExtinguish(EGenericObject* target) const;
  // The unit actions of the fire search: EActionInstall, EActionTurnBase and
  // EActionCannonExtinguish are queued by class.
  void QueueFireActions(EGenericObject* winner, bool inRange);
  // The client's smoothing step towards a received value (the session's network interpolation
  // is not there yet: the received value is taken at once).
  static float NetInterpolate(float current, float received);

  std::unique_ptr<WaterJetEnvironment> mJetEnvironment;
  std::unique_ptr<WaterJetRenderer> mWaterJet;
  bool mJetNoTarget = true;
};
