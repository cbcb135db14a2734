// The water and switch actions of vehicles and their crews: the turntable ladder's cannon fights
// or cools a target and looks for the next burning object around its head by itself
// (EActionCannonExtinguish); a person aboard takes and lets go of the nozzle (EActionUseCannon,
// EActionStopUseCannon); the water-cannon truck's water goes on and off (EActionWaterOn,
// EActionWaterOff); the wheel loader's bucket is raised or lowered (EActionMoveBucket).
//
// Targets and fire objects are held by identifier and looked up when used.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"
#include "game/actions/owned_effect.h"

class EFireObject;
class EGenericObject;
class EVehicleFunctionDLK;
class ParticleEffect;

class EActionCannonExtinguish : public EActionClass<EActionCannonExtinguish> {
 public:
  static constexpr const char* kClassName = "EActionCannonExtinguish";
  // The search for a new target: half-size of the square round the head, and the least distance
  // of a candidate whose approach point stands high above the ladder, or not.
  static constexpr float kRetargetRange = 750.0f;
  static constexpr float kHighMinimum = 100.0f;
  static constexpr float kLowMinimum = 350.0f;
  static constexpr float kHighPoint = 150.0f;
  static constexpr int kHouseApproach = 26;
  static constexpr int kObjectApproach = 8;
  static constexpr uint32_t kRetargetKinds = 0x200e;  // objects, houses, vehicles, open houses
  static constexpr const char* kJetEffect = "waterjet";

  EActionCannonExtinguish() = default;
  ~EActionCannonExtinguish() override;

  // False without a target, or when the target exists but the owner or its ladder module does
  // not. Cooling multiplies the strength by 10.
  bool Init(EGenericObject* owner, EGenericObject* target, float strength, bool cooling);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Owner, slot 1 the target id, slot 2 the strength, slot 3 the reach.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The nearest burning object round the ladder's head becomes the target (none: target id -1).
  void Retarget();

  int32_t GetTargetId() const { return mTargetId; }
  float GetStrength() const { return mStrength; }
  float GetReach() const { return mReach; }
  bool IsCooling() const { return mCooling; }
  bool IsOutside() const { return mOutside; }
  bool IsSprayed() const { return mSprayed; }
  int32_t GetFireId() const { return mFireId; }
  int32_t GetSound() const { return mSound; }

 private:
  EActionResult UpdateVehicleTarget(EVehicleFunctionDLK& ladder);
  EActionResult EndResult() const { return mSprayed ? AR_FINISHED : AR_FAILED; }
  void ReleaseJetEffect();

  int32_t mTargetId = -1;
  bool mSprayed = false;
  float mStrength = 0.0f;
  bool mStartDone = false;
  float mSpare = 0.0f;
  int32_t mFireId = -1;
  bool mOutside = true;
  bool mCooling = false;
  int32_t mSound = 0;
  OwnedEffect mJetEffect{kJetEffect};
  float mReach = 0.0f;
};

// A person aboard a vehicle takes its nozzle; ends with AR_FAILED after its work, so the person's
// list is emptied and the person stays at the nozzle.
class EActionUseCannon : public EActionClass<EActionUseCannon> {
 public:
  static constexpr const char* kClassName = "EActionUseCannon";
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
};

// The person lets go of the nozzle; AR_FAILED after its work as well.
class EActionStopUseCannon : public EActionClass<EActionStopUseCannon> {
 public:
  static constexpr const char* kClassName = "EActionStopUseCannon";
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
};

// The water-cannon truck's water on; fails for any other vehicle.
class EActionWaterOn : public EActionClass<EActionWaterOn> {
 public:
  static constexpr const char* kClassName = "EActionWaterOn";
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
};

class EActionWaterOff : public EActionClass<EActionWaterOff> {
 public:
  static constexpr const char* kClassName = "EActionWaterOff";
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
};

// The wheel loader's bucket takes the wanted flag: phase 0 sets it and frees the bucket, phases
// 1 and 2 wait a tick each. Not interruptible.
class EActionMoveBucket : public EActionClass<EActionMoveBucket> {
 public:
  static constexpr const char* kClassName = "EActionMoveBucket";
  // False for an owner that is no wheel loader, or when the bucket already has the wanted flag
  // and is not busy.
  bool Init(EGenericObject* owner, bool wanted);
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  uint32_t GetPhase() const { return mPhase; }
  bool GetWanted() const { return mWanted; }

 private:
  uint32_t mPhase = 0;
  float mSpare = 0.0f;
  bool mWanted = false;
};
