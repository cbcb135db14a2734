// The actions that put a vehicle's special equipment to work and take it back:
// - EActionInstall sets the vehicle up: the turntable ladder puts down its supports and lowers
//   its basket, the crane puts out its supports, the bridge layer lays a pontoon bridge at a
//   bridge install point;
// - EActionDeinstall takes the turntable ladder's basket and supports in, or the crane's
//   supports;
// - EActionTurnBase aims the turntable ladder at an object (retract, pitch, yaw, extend);
// - EActionLightOn raises the lighting vehicle's mast and switches its lights on, or switches
//   them off and lowers it.
// They run on the vehicle's action list and work through its function module. Targets are held
// by identifier and looked up on every update; the winch sound is held by handle on this machine
// only (the record says whether one runs).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class Actor;
class BridgeInstallPoint;
class EGenericObject;
class EVehicle;
class EVehicleFunctionBKF;
class EVehicleFunctionBLF;
class EVehicleFunctionDLK;

namespace install_actions {

// The approach kinds of the ladder: where it installs at a target, at a burning house, the
// mission's free aim and any other object.
inline constexpr int kInstallApproach = 22;
inline constexpr int kHouseApproach = 26;
inline constexpr int kFreeAimApproach = 29;
inline constexpr int kObjectApproach = 8;

inline constexpr const char* kSupportOutClip = "dlk_support_out";
inline constexpr const char* kSupportInClip = "dlk_support_in";
inline constexpr const char* kBasketDownClip = "dlk_basket_down";
inline constexpr const char* kBasketUpClip = "dlk_basket_up";
inline constexpr const char* kCraneSupportsOutClip = "supports_out";
inline constexpr const char* kCraneSupportsInClip = "supports_in";
inline constexpr const char* kBridgeOutClip = "out";
inline constexpr const char* kBridgePutClip = "put";
inline constexpr const char* kBridgeResetClip = "reset";
inline constexpr const char* kBridgeInClip = "in";
inline constexpr const char16_t* kCraneSound = u"mod:Audio/FX/Vehicles/crane01.wav";
inline constexpr const char16_t* kWinchSound = u"mod:Audio/FX/vehicles/Winch02.wav";
inline constexpr const char* kBlockedText = "ALLM_FGRB_BLOCKED";

// The turntable ladder module of a vehicle (type 6), the crane's (type 1), the bridge layer's
// (type 2); null for other owners.
EVehicleFunctionDLK* LadderOf(EGenericObject* owner);
EVehicleFunctionBKF* CraneOf(EGenericObject* owner);
EVehicleFunctionBLF* BridgeLayerOf(EGenericObject* owner);
// The ladder's turntable position (the vehicle's without a turntable part).
eng::Vec3 LadderBase(const EVehicle& vehicle, const EVehicleFunctionDLK& ladder);
// The number of bridge elements an install point of that length takes.
int32_t BridgeElementCount(float length);
// The bridge layer is near enough to lay at the point: within the reach of the point's centre,
// or of the point's approach point for it (kind 23), where the Install command sends it. That
// approach point lies beside end A, which for the usual bridge lengths is farther from the
// centre than the reach: measured from the centre alone, a layer that drove there would never
// lay.
bool BridgeLayerInReach(const EVehicle& vehicle, const BridgeInstallPoint& point);

// The aim of the turntable ladder at an object, as the turn computes it.
struct LadderAim {
  eng::Vec3 point;
  float pitch = -30.0f;
  float yaw = 0.0f;
  float extension = 0.0f;
  float surplus = 0.0f;
};
// Computes the aim: a house's approach point only while it burns, the mission's free aim asked
// with the ladder for kind 29, a traced hit only without the free aim. The turn and NeedsTurn
// share it, so that a ladder a turn has aimed needs no second turn (a looser rule for NeedsTurn
// aimed at another point than the turn did at a house that does not burn, and answered true for
// ever after the turn).
LadderAim ComputeLadderAim(EVehicle& vehicle, EVehicleFunctionDLK& ladder, EGenericObject& target,
                           float minimumExtension);
// The pitch in degrees of a direction (base to aim): acos of its normalised vertical component
// minus 90. The component is clamped to [-1, 1] first: rounding can push it past.
float PitchOfDirection(const eng::Vec3& direction);
// A yaw relative to the vehicle, brought into [-180, 180] and then moved by 360 towards the
// ladder's current yaw when it lies more than 180 away (the short way round).
float ShortWayYaw(float aimYaw, float vehicleYaw, float currentYaw);

}  // namespace install_actions

class EActionInstall : public EActionClass<EActionInstall> {
 public:
  static constexpr const char* kClassName = "EActionInstall";
  // The ladder installs only at a target whose approach point lies within this of its base.
  static constexpr float kLadderReach = 1000.0f;
  // The basket's trace box lies this much lower while the ladder is installed.
  static constexpr float kBasketTraceDrop = 110.0f;
  // The bridge layer works within this many of its 2D radii of the install point.
  static constexpr float kBridgeReach = 1.5f;
  // The length of one bridge element.
  static constexpr float kElementLength = 202.0f;
  // Seconds the supports take before the crane arm turns, and before the work ends.
  static constexpr float kSupportsOutTime = 1.8f;
  static constexpr float kSupportsInTime = 1.6f;
  // The bridge layer's last phase (the ladder's is 3); a stored phase beyond it is refused.
  static constexpr int32_t kLastPhase = 24;

  EActionInstall() { SetInterruptible(false); }

  // False without a target; stores its identifier and starts at phase 0.
  bool Init(EGenericObject* owner, EGenericObject* target);
  // The same for any actor (a bridge install point); the second form is what a push of an
  // actor calls.
  bool InitAtActor(EGenericObject* owner, Actor* target);
  bool Init(EGenericObject* owner, Actor* target) { return InitAtActor(owner, target); }
  EActionResult Update() override;
  // Owner, slot 1 the target id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a phase outside 0 to 24 or a negative element count.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return mPhase; }
  float GetTimer() const { return mTimer; }
  int32_t GetElementCount() const { return mElementCount; }

 private:
  EActionResult UpdateLadder(EVehicle& vehicle, EVehicleFunctionDLK& ladder);
  EActionResult UpdateBridge(EVehicle& vehicle, EVehicleFunctionBLF& bridge);
  EActionResult UpdateCrane(EVehicle& vehicle, EVehicleFunctionBKF& crane);
  // Phase 0 of the bridge: takes the point when it is free, else refuses.
  EActionResult StartBridge(EVehicle& vehicle, EVehicleFunctionBLF& bridge, BridgeInstallPoint& point);
  // Phases 1 to 24 of the bridge.
  void StepBridge(EVehicle& vehicle, EVehicleFunctionBLF& bridge, BridgeInstallPoint& point, int32_t elements);

  int32_t mTargetId = -1;
  int32_t mPhase = 0;
  float mTimer = 0.0f;
  int32_t mElementCount = 0;
};

class EActionDeinstall : public EActionClass<EActionDeinstall> {
 public:
  static constexpr const char* kClassName = "EActionDeinstall";

  EActionDeinstall() { SetInterruptible(false); }

  // Also starts over at phase 0.
  bool SetOwner(EGenericObject* owner) override;
  // Pushed with the owner only.
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPhase() const { return mPhase; }

 private:
  EActionResult UpdateLadder(EVehicle& vehicle, EVehicleFunctionDLK& ladder);

  int32_t mPhase = 0;
  float mTimer = 0.0f;
};

class EActionTurnBase : public EActionClass<EActionTurnBase> {
 public:
  static constexpr const char* kClassName = "EActionTurnBase";
  static constexpr float kDefaultPitch = -30.0f;
  static constexpr float kMinimumExtension = 30.0f;
  // The steps per update and the windows within which a phase is done.
  static constexpr float kPitchStep = 1.0f;
  static constexpr float kYawStep = 2.0f;
  static constexpr float kExtendStep = 2.0f;
  static constexpr float kWindow = 2.0f;

  EActionTurnBase() = default;
  ~EActionTurnBase() override;

  // False without a target.
  bool Init(EGenericObject* owner, EGenericObject* target);
  EActionResult Update() override;
  // Owner, slot 1 the target id, slot 2 the phase.
  EActionInfo& GetInfo(EActionInfo& out) override;
  // The winch is stored as 1 while it runs (a handle means nothing on another machine); a
  // record with any non-zero value starts it again here, locally.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Whether the ladder is not yet aimed at the target (true for a missing target or owner
  // that is no ladder).
  bool NeedsTurn();

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return mPhase; }
  bool IsAimPending() const { return mAimPending; }
  float GetTargetPitch() const { return mTargetPitch; }
  float GetTargetYaw() const { return mTargetYaw; }
  float GetTargetExtension() const { return mTargetExtension; }
  float GetMinimumExtension() const { return mMinimumExtension; }
  bool IsTurnStarted() const { return mTurnStarted; }
  int32_t GetWinchSound() const { return mWinchSound; }

 private:
  // The ladder vehicle: the owner, or the vehicle a person owner sits in.
  EVehicle* LadderVehicle() const;
  void StopWinch();

  int32_t mTargetId = -1;
  int32_t mPhase = 0;
  bool mAimPending = false;
  float mTargetPitch = kDefaultPitch;
  float mTargetYaw = 0.0f;
  float mTargetExtension = 0.0f;
  float mMinimumExtension = kMinimumExtension;
  bool mTurnStarted = false;
  int32_t mWinchSound = 0;
  bool mWinchRunning = false;
};

class EActionLightOn : public EActionClass<EActionLightOn> {
 public:
  static constexpr const char* kClassName = "EActionLightOn";

  EActionLightOn() { SetInterruptible(false); }

  // False unless the owner is a vehicle; stores the wanted state.
  bool Init(EGenericObject* owner, bool switchOn);
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  bool IsSwitching() const { return mSwitching; }
  bool GetSwitchOn() const { return mSwitchOn; }

 private:
  bool mSwitching = false;
  bool mSwitchOn = false;
};
