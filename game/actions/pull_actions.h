// Moving heavy objects by hand:
// - EActionPull: a person takes hold of a heavy object and drags it from then on (or a hazmat
//   firefighter carries off a chemically contaminated animal).
// - EActionStopPulling: the person lets go; the object is set down at a free place.
// - EActionPush: a person shoves an object under rigid-body physics.
// The objects are held by identifier and looked up on every update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"

class BLArchive;
class EGenericObject;

namespace pulling {

// A person reaches an object within this (to its collision shape, else its centre less the
// person's radius); a push needs the edge distance below it.
inline constexpr float kReach = 100.0f;
// The animal role of persons; chemical contamination is kind 1.
inline constexpr int kAnimalRole = 5;
inline constexpr int kChemicalKind = 1;
inline constexpr const char* kDragAnimation = "dragheavyobj";
inline constexpr int32_t kDragAnimationMode = 1;
// The push force before records kept it, and the archive version that keeps it.
inline constexpr float kDefaultForce = 200.0f;
inline constexpr int32_t kForceVersion = 262;
// The radii the let-go object's free place is looked for in, in order, and the clearance.
inline constexpr float kFreeRadii[] = {50.0f, 100.0f, 200.0f, 500.0f};
inline constexpr float kFreeClearance = 0.5f;

}  // namespace pulling

class EActionPull : public EActionClass<EActionPull> {
 public:
  static constexpr const char* kClassName = "EActionPull";
  static constexpr int32_t kLastPhase = 3;
  EActionPull() { SetInterruptible(false); }

  // False without a target.
  bool Init(EGenericObject* owner, EGenericObject* target);
  // Slot 1 the target (queued by class name).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // Slot 1 the target's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a phase outside 0..3.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return mPhase; }

 private:
  EActionResult Start(EGenericObject& owner, EGenericObject& target);
  void TakeHold(EGenericObject& owner, EGenericObject& target);

  int32_t mTargetId = -1;
  int32_t mPhase = 0;
};

class EActionStopPulling : public EActionClass<EActionStopPulling> {
 public:
  static constexpr const char* kClassName = "EActionStopPulling";

  // Takes the owner's pulled object; the first step comes next.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    (void)args;
    return SetOwner(owner);
  }
  EActionResult Update() override;
  // Slot 1 the pulled object's id, the other slots 0.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  bool IsFirstStep() const { return mFirstStep; }
  int32_t GetPulledId() const { return mPulledId; }

 private:
  bool mFirstStep = true;
  int32_t mPulledId = -1;
};

class EActionPush : public EActionClass<EActionPush> {
 public:
  static constexpr const char* kClassName = "EActionPush";

  // False unless the owner is a person and the target exists.
  bool Init(EGenericObject* owner, EGenericObject* target, float force);
  // Slot 1 the target, slot 2 the force (queued by class name).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    return Init(owner, args.GetObject(1), args.GetFloat(2));
  }
  EActionResult Update() override;
  // Slot 1 the target's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Records older than version 262 carry no force: 200 then.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  float GetForce() const { return mForce; }

 private:
  int32_t mTargetId = -1;
  float mForce = pulling::kDefaultForce;
};
