// Actions that change an object's state as one step of a scripted sequence: rising out of the
// ground until it stands on it, and a person becoming dead, a gangster or injured. The three
// "become" actions act only on persons and finish at once for any other owner.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"

class EPerson;

// The owner rises at its speed (units per second) until it stands on the ground, never above
// it; then persons and vehicles take the custom placement (6).
class EActionAppear : public EActionClass<EActionAppear> {
 public:
  static constexpr const char* kClassName = "EActionAppear";
  // The ground is looked for from this height down.
  static constexpr float kGroundProbeHeight = 32000.0f;

  bool Init(EGenericObject* owner, float speed);
  EActionResult Update() override;
  // Slot 1: the speed.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetSpeed() const { return mSpeed; }

 private:
  float mSpeed = 0.0f;
};

// A person dies of the injury cause (EPerson::Kill without a killer).
class EActionBecomeDead : public EActionClass<EActionBecomeDead> {
 public:
  static constexpr const char* kClassName = "EActionBecomeDead";

  bool Init(EGenericObject* owner, uint32_t cause);
  EActionResult Update() override;
  // Slot 1: the cause.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  uint32_t GetCause() const { return mCause; }

 private:
  uint32_t mCause = 0;
};

// A person takes the gangster role with a behaviour, then escapes (or walks its path) as asked.
class EActionBecomeGangster : public EActionClass<EActionBecomeGangster> {
 public:
  static constexpr const char* kClassName = "EActionBecomeGangster";
  // Archives older than this carry no run-to-escape-target flag (it stays true).
  static constexpr int32_t kRunFlagVersion = 280;

  bool Init(EGenericObject* owner, uint32_t behaviour, bool escaping, bool runToEscapeTarget);
  EActionResult Update() override;
  // Slot 1 the behaviour, slot 2 escaping, slot 3 running to the escape target.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  uint32_t GetBehaviour() const { return mBehaviour; }
  bool IsEscaping() const { return mEscaping; }
  bool RunsToEscapeTarget() const { return mRunToEscapeTarget; }

 private:
  uint32_t mBehaviour = 1;
  bool mEscaping = false;
  bool mRunToEscapeTarget = true;
};

// A person is injured by the cause and keeps the life factor's share of the life the injury
// left it.
class EActionBecomeInjured : public EActionClass<EActionBecomeInjured> {
 public:
  static constexpr const char* kClassName = "EActionBecomeInjured";

  bool Init(EGenericObject* owner, uint32_t cause, float lifeFactor);
  EActionResult Update() override;
  // Slot 1: the cause.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  uint32_t GetCause() const { return mCause; }

 private:
  uint32_t mCause = 0;
  float mLifeFactor = 0.5f;
};
