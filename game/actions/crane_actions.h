// The crane's load actions:
// - EActionLiftWithCrane puts the supports out when they are in, hooks the object (or, when a
//   "fgrr_signal" buoy marks the spot, the recoverable debris of the diving zone under the buoy)
//   and hauls it up; the load stays on the hook for a following drop. A mission may set the
//   touched flag through the info record; the crane then lets the load go where it hangs.
// - EActionDropWithCrane carries the hanging load to a point, sets it down and folds the arm.
// They step the crane module once per update; the target, the signal and the load are held by
// identifier and looked up on every update. The splash effect is this machine's only.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/owned_effect.h"

class EGenericObject;
class EVehicleFunctionBKF;
class ParticleEffect;

class EActionLiftWithCrane : public EActionClass<EActionLiftWithCrane> {
 public:
  static constexpr const char* kClassName = "EActionLiftWithCrane";
  static constexpr const char* kSignalName = "fgrr_signal";
  static constexpr const char* kDiverZone = "Diver";
  static constexpr const char* kTouchedTag = "fgrr_debris_touched";
  static constexpr const char* kSplashEffect = "watersplash05";
  // A signal within this of the target marks it; the zone search's half size.
  static constexpr float kSignalRange = 250.0f;
  // With a signal the load rises to this above the crane.
  static constexpr float kSignalLiftHeight = 220.0f;
  // The splash shows when the load comes within this of the zone's top.
  static constexpr float kSplashMargin = 30.0f;
  static constexpr int32_t kLastPhase = 6;

  EActionLiftWithCrane() { SetInterruptible(false); }
  ~EActionLiftWithCrane() override;

  // False without a target.
  bool Init(EGenericObject* owner, EGenericObject* target);
  EActionResult Update() override;
  // Owner, slot 1 the target id, slot 2 the touched flag's address (a mission stores 1 there to
  // make the crane let the load go).
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a phase beyond 6 or a lift point that is no number.
  bool SerializeFrom(BLArchive& archive) override;

  // The recoverable object nearest to the point in the "Diver" zone that contains it (-1: none);
  // sets the signal flag and the zone's top height when it finds one.
  int32_t FindSignalObject(const eng::Vec3& point);

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return static_cast<int32_t>(mPhase); }
  int32_t GetSignalId() const { return mSignalId; }
  bool HasSignal() const { return mSignal; }
  bool IsSplashDone() const { return mSplashDone; }
  float GetTopHeight() const { return mTopHeight; }
  const eng::Vec4& GetLiftPoint() const { return mLiftPoint; }
  int32_t GetTouched() const { return mTouched; }
  void SetTouched(int32_t touched) { mTouched = touched; }

 private:
  EActionResult Start(EGenericObject& crane, EVehicleFunctionBKF& module, EGenericObject& target);
  EActionResult Hook(EGenericObject& crane, EVehicleFunctionBKF& module, EGenericObject& target);
  EActionResult Raise(EVehicleFunctionBKF& module, EGenericObject& target);
  void ShowSplash(const EGenericObject& load);
  void ReleaseSplash();

  int32_t mTargetId = -1;
  uint32_t mPhase = 0;
  int32_t mSignalId = -1;
  bool mSignal = false;
  bool mSplashDone = false;
  float mTopHeight = 0.0f;
  eng::Vec4 mLiftPoint{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mTouched = 0;
  OwnedEffect mSplash{kSplashEffect};  // not stored
};

class EActionDropWithCrane : public EActionClass<EActionDropWithCrane> {
 public:
  static constexpr const char* kClassName = "EActionDropWithCrane";
  static constexpr int32_t kLastPhase = 5;

  // Stores the drop point; phase 0.
  bool Init(EGenericObject* owner, float x, float y, float z);
  EActionResult Update() override;
  // Owner, slots 1 to 3 the drop point.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a phase beyond 5 or a point that is no number.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPhase() const { return static_cast<int32_t>(mPhase); }
  const eng::Vec4& GetDropPoint() const { return mDropPoint; }

 private:
  uint32_t mPhase = 0;
  eng::Vec4 mDropPoint{0.0f, 0.0f, 0.0f, 1.0f};
};
