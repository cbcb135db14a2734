// EVehicleFunctionRL: the module of the wheel loader (vehicle type 100), the vehicle the low
// loader carries. It keeps the bucket's state and the bucket's thud effect, gives the loader
// back to the player once its actions have run out, and finds a free place beside the loader
// for an object it sets down.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "game/vehicles/vehicle_function.h"

class BLArchive;
class EGenericObject;
class ParticleEffect;

class EVehicleFunctionRL : public EVehicleFunction {
 public:
  static constexpr const char* kBucketEffect = "thud03";
  // The place beside the loader lies this far beyond the two radii; the free-position search
  // keeps this clearance.
  static constexpr float kBesideGap = 50.0f;
  static constexpr float kBesideClearance = 8.0f;

  EVehicleFunctionRL(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}
  ~EVehicleFunctionRL() override;

  // ---- module slots ----
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool OnInstall() override;
  bool Update() override;
  void OnWrecked() override;
  void Release() override;

  // ---- operations ----
  // Another bucket effect, made stopped (the old one is released).
  void ReplaceEffect(const char* name);
  // The bucket starts moving to the position (raised or lowered); refused while it already
  // stands there.
  bool BeginBucketMove(bool raise);
  // The bucket reached the position.
  void EndBucketMove(bool raise);
  // A free place for the object beside the loader; the object's position takes it. False when
  // there is none.
  bool FindPlaceBeside(EGenericObject& object, eng::Vec3& place) const;
  ParticleEffect* GetBucketEffect() const { return mBucketEffect; }
  // The bucket's flag (raised) and whether the bucket is busy (moving), as the bucket action
  // sets them.
  bool IsBucketFlagSet() const { return mBucketRaised; }
  void SetBucketFlag(bool raised) { mBucketRaised = raised; }
  bool IsBucketBusy() const { return mBucketMoving; }
  void SetBucketBusy(bool busy) { mBucketMoving = busy; }

  // ---- fields, in order ----
  bool mStoredFlag = false;  // kept in the record only
  bool mBucketMoving = false;
  bool mBucketRaised = true;
  ParticleEffect* mBucketEffect = nullptr;
  BLString mBucketEffectName;

 private:
  void ReleaseEffect();
};
