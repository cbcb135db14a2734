// Four small actions that hold a unit in place: a wait of some seconds, an idle placeholder
// that never ends by itself, a vehicle stopping where it stands until another has moved off,
// and a bus or taxi standing at a stopping point while persons or vehicles are in its area.
#pragma once

#include <cstdint>

#include "game/actions/action.h"

class Actor;

// Waits a number of seconds of game time (the summed tick lengths).
class EActionWait : public EActionClass<EActionWait> {
 public:
  static constexpr const char* kClassName = "EActionWait";
  // A wait may be pushed while the owner lies as a ragdoll.
  static constexpr bool kRefusedWhileRagdoll = false;

  bool Init(EGenericObject* owner, float seconds);
  // Adds the tick length; finished once the sum reaches the duration (a duration of 0 or less
  // ends in the first tick).
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetDuration() const { return mDuration; }
  float GetElapsed() const { return mElapsed; }

 private:
  float mDuration = 0.0f;
  float mElapsed = 0.0f;
};

// Keeps the head of a list occupied until someone removes it (a fist fight's placeholder
// carries the label "fistfight").
class EActionNOP : public EActionClass<EActionNOP> {
 public:
  static constexpr const char* kClassName = "EActionNOP";

  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  bool SetOwner(EGenericObject* owner) override { return EAction::SetOwner(owner); }
  EActionResult Update() override { return AR_RUNNING; }
};

// A vehicle stops where it stands to make way for another vehicle, until that one has moved
// more than 300 away (after 6 s at the earliest) or 25 s have passed; then its physics mode and
// reversing flag come back and it follows its path again.
class EActionEvade : public EActionClass<EActionEvade> {
 public:
  static constexpr const char* kClassName = "EActionEvade";
  static constexpr float kClearDistance = 300.0f;
  static constexpr float kMinimumSeconds = 6.0f;
  static constexpr float kMaximumSeconds = 25.0f;

  // False unless both the owner and the other are vehicles. Parks the owner.
  bool Init(EGenericObject* owner, EGenericObject* other);
  EActionResult Update() override;
  // Slot 1: the other vehicle's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetOtherId() const { return mOtherId; }
  float GetStartTime() const { return mStartTime; }

 private:
  int32_t mOtherId = -1;
  bool mSavedPhysicsMode = false;
  bool mSavedReversing = false;
  float mStartTime = 0.0f;
};

// A bus or taxi waits at a stopping point while any person or vehicle other than itself stands
// inside the stopping point's area.
class EActionBusWait : public EActionClass<EActionBusWait> {
 public:
  static constexpr const char* kClassName = "EActionBusWait";
  static constexpr float kSearchRadius = 500.0f;
  static constexpr int kTaxiModule = 25;
  static constexpr int kBusModule = 26;

  // False without a stopping point.
  bool Init(EGenericObject* owner, Actor* stoppingPoint);
  EActionResult Update() override;
  // Slot 1: the stopping point's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  void OnEnd(bool aborted) override { (void)aborted; }
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetStoppingPointId() const { return mStoppingPointId; }

 private:
  int32_t mStoppingPointId = -1;
};

// --- Vehicle damage ---
// Takes its owner out of the scene when it runs: the owner is told it leaves (OnRemove) and is
// hidden at once, and the scene deletes it when the objects' tick has ended.
class EActionDeleteOwner : public EActionClass<EActionDeleteOwner> {
 public:
  static constexpr const char* kClassName = "EActionDeleteOwner";

  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
};
