// Aiming with a rifle: EActionPrepareAim kneels and, while its person is selected, aims at the
// cursor; EActionAim kneels and keeps aiming at one object until it leaves range or stops being
// a valid target; EActionAimEnd stands the person up again. While a person aims, its commands
// "MoveTo", "EnterCar" and "EnterHouse" (and for EActionAim "OpenDoor") are off; the aiming
// action switches them on again when it ends.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"

class EPerson;

// Kneels and aims at the aim point (the local cursor, or in a multiplayer session the cursor of
// the player controlling the person) while the person is selected. Runs until it is removed.
class EActionPrepareAim : public EActionClass<EActionPrepareAim> {
 public:
  static constexpr const char* kClassName = "EActionPrepareAim";
  // An aim point nearer than this does not turn the person.
  static constexpr float kMinTurnDistance = 50.0f;
  enum State : int32_t { kStart = 0, kKneeling = 1, kAiming = 2 };

  // Persons only: any other owner refuses the push.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
  // "MoveTo", "EnterCar" and "EnterHouse" on again.
  void OnEnd(bool aborted) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Aiming and selected by any player (the person update asks while this is its head).
  bool IsAiming() const;
  int32_t GetState() const { return mState; }

 private:
  // The point to aim at now, or false.
  bool FindAimPoint(eng::Vec3& point) const;
  int32_t mState = kStart;
};

// Kneels and aims at a target object; ends with EActionAimEnd appended when the target leaves
// range, hides, is hurt, sits in a vehicle or a house, or is a destroyed vehicle.
class EActionAim : public EActionClass<EActionAim> {
 public:
  static constexpr const char* kClassName = "EActionAim";
  static constexpr float kDefaultRange = 2500.0f;
  // A target nearer than this is not turned to.
  static constexpr float kTurnDistance = 0.01f;
  enum State : int32_t { kStart = 0, kKneeling = 1, kAiming = 2, kResume = 3 };

  // False without a target.
  bool Init(EGenericObject* owner, EGenericObject* target, float range = kDefaultRange);
  EActionResult Update() override;
  // "MoveTo", "EnterCar", "EnterHouse" and "OpenDoor" on again.
  void OnEnd(bool aborted) override;
  // Slot 1 the target's identifier, slot 2 the state, slot 3 the range.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetState() const { return mState; }
  float GetRange() const { return mRange; }

 private:
  // The target is in range and may be aimed at; when not, EActionAimEnd is appended.
  bool IsValidTarget(const EGenericObject& target);
  void SetCommands(bool on);
  int32_t mTargetId = -1;
  int32_t mState = kStart;
  float mRange = kDefaultRange;
};

// Stands a kneeling rifleman up ("standrifle") and clears its aim target. Not interruptible.
class EActionAimEnd : public EActionClass<EActionAimEnd> {
 public:
  static constexpr const char* kClassName = "EActionAimEnd";

  EActionAimEnd() { SetInterruptible(false); }
  // Persons only: any other owner refuses the push.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
  // Slot 1 the done flag.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  bool IsDone() const { return mDone != 0; }

 private:
  int32_t mDone = 0;
};
