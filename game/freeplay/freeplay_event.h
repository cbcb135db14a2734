// EFreeplayEvent: the base of the freeplay incident kinds. The controller keeps one object of each
// kind and reuses it run after run; observers reach their event to test whether it still runs
// and to finish it. This is the part of the base the observers need: the kind's type name, the
// instance identifier persons of the event are tagged with, the active flag, the victim and the
// countdown, activation, finishing and the two placement tests. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class EGenericObject;

class EFreeplayEvent {
 public:
  // An event of the kind named by its type name ("EFPSaboteur").
  explicit EFreeplayEvent(const char* typeName);
  virtual ~EFreeplayEvent() = default;
  EFreeplayEvent(const EFreeplayEvent&) = delete;
  EFreeplayEvent& operator=(const EFreeplayEvent&) = delete;

  // Marks the event active and gives it the controller's next event identifier when it has none.
  void Activate();
  // Ends an active event once: inactive, booked by the running controller (success or failure,
  // announced or not), victim -1, countdown -1.0. A second call, or one on an inactive event,
  // does nothing.
  void Finish(bool success, bool announce);
  // Whether the position lies where the event may act: with `areaTest` inside the freeplay area
  // of events (the controller's position test), without it anywhere.
  virtual bool IsValidPosition(const eng::Vec4& position, bool areaTest) const;
  // Tries to start the event now (the place and the object it starts at are written): 0 not
  // possible, 1 started without a place, 2 started at the place. The base starts nothing.
  virtual int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget);
  // Every simulation tick, active or not, after the controller lowered the countdown: a kind
  // checks here whether its incident is solved or lost. The base does nothing.
  virtual void Update() {}
  // Whether the person is an adult civilian of one of the models events may pick (prototype
  // name, case ignored).
  static bool IsSuitableCivil(const EGenericObject* person);

  const BLString& GetTypeName() const { return mTypeName; }
  bool IsActive() const { return mActive; }
  int32_t GetEventId() const { return mEventId; }
  void SetEventId(int32_t id) { mEventId = id; }
  int32_t GetVictimId() const { return mVictimId; }
  void SetVictimId(int32_t id) { mVictimId = id; }
  float GetCountdown() const { return mCountdown; }
  void SetCountdown(float seconds) { mCountdown = seconds; }

 protected:
  BLString mTypeName;
  bool mActive = false;
  // The instance identifier (-1 until the event first starts).
  int32_t mEventId = -1;
  int32_t mVictimId = -1;
  // Seconds of a running deadline; -1.0 none.
  float mCountdown = -1.0f;
};
