// The observers of the persons-in-danger kinds (danger_events.h): they run the visible part of
// a run and announce hidden ones. Each holds identifiers only and finds its objects on use; each
// registers its load creator (RegisterDangerObservers). Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/freeplay/freeplay_observer.h"

class EFreeplayEvent;
class EPerson;

namespace fpevents {
// Registers the load creators of the observers below and of the street observers
// (street_observers.h); idempotent.
void RegisterDangerObservers();
// The scene-archive version from which the track, window and homicide observers store their
// done flag with the delays of the track and window (the track's lying flag, the window's time
// left, talked-down flag and leave time, and the homicide without done flag before).
inline constexpr int32_t kShootRecordVersion = 311;
}  // namespace fpevents

// Type 8: the quake's fires and injuries spread over its duration: each comes when its time is
// due, the next one's time divides what is left of the duration by what is left to do; at the
// end the rest is done at once. The event is announced at its first fire, else at the epicentre
// at the end.
class EFPObserverEarthquake final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 8;
  // The archive version from which the record holds the quake's times and counts left (before
  // it: duration, totals, centre, factor, elapsed and the counts done).
  static constexpr uint32_t kTimesVersion = 308;
  EFPObserverEarthquake(float duration, int32_t fires, int32_t injuries, const eng::Vec3& epicentre);
  EFPObserverEarthquake() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;

  // One fire: a house (4 in 5) or else an open house drawn uniformly, one of its fire objects
  // with a size that neither burns nor has burnt out drawn the same way, ignited with the
  // event's number; the first announces the event there. False when there is no such building
  // or fire object.
  bool StartOneFire();
  // One person that is not injured, no diver, animal or drowning person, in no vehicle or house,
  // not carried, not hidden and within the event's placement area, drawn uniformly and injured
  // with the event's number. False when there is none.
  bool InjureOnePerson();

  float GetElapsed() const { return mElapsed; }
  float GetEndTime() const { return mEndTime; }
  float GetNextFireTime() const { return mNextFireTime; }
  float GetNextInjuryTime() const { return mNextInjuryTime; }
  int32_t GetFiresLeft() const { return mFiresLeft; }
  int32_t GetInjuriesLeft() const { return mInjuriesLeft; }
  const eng::Vec3& GetEpicentre() const { return mEpicentre; }
  bool IsAnnounced() const { return mAnnounced; }

 private:
  // Reads the record of an archive older than kTimesVersion into the fields of the newer one.
  bool ReadOldRecord(BLArchive& archive);
  void Announce(const eng::Vec3& position);

  float mElapsed = 0.0f;
  float mEndTime = 0.0f;
  float mNextFireTime = 0.0f;
  float mNextInjuryTime = 0.0f;
  int32_t mFiresLeft = 0;
  int32_t mInjuriesLeft = 0;
  eng::Vec3 mEpicentre{0.0f, 0.0f, 0.0f};
  bool mAnnounced = false;
};

// Type 15: the track person lies down at the end of its track path, which announces the event.
// Each negotiation with it may make it give up: a second later it gets up as a civilian and
// walks back along the nearest track path. An arrest may turn it into a gangster who resists.
class EFPObserverSuicideTrack final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 15;
  static constexpr const char* kLyingAnimation = "layingwounded03";
  static constexpr const char* kPathPrefix = "path_suicide_track";
  // A person who gave up gets up this long after the talk.
  static constexpr float kTurnBackDelay = 1.0f;
  explicit EFPObserverSuicideTrack(int32_t personId) : EFreeplayObserver(kType, personId) {}
  EFPObserverSuicideTrack() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  bool IsDone() const { return mDone; }
  float GetTurnBackDelay() const { return mTurnBackDelay; }

 private:
  bool mDone = false;
  float mTurnBackDelay = 0.0f;
};

// Type 16: the window person's countdown. Talks at its house may talk it down (it leaves) or buy
// time; a jump cushion placed below stops the countdown; when the time runs out while it stands
// free in its house, it jumps. The house's entrance door stands open while the observer runs.
class EFPObserverSuicideWindow final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 16;
  // A talked-down person waits this long before it leaves.
  static constexpr float kLeaveDelay = 10.0f;
  // The jumper lands this far to its side.
  static constexpr float kJumpOffset = 150.0f;
  // The equipment kind of the jump cushion.
  static constexpr int32_t kJumpCushionKind = 8;
  // Opens the entrance door of the person's house.
  EFPObserverSuicideWindow(int32_t personId, float jumpDelay);
  EFPObserverSuicideWindow() : EFreeplayObserver(kType) {}
  // Closes the entrance door again while the person is still in its house.
  ~EFPObserverSuicideWindow() override;
  EFPObserverSuicideWindow(const EFPObserverSuicideWindow&) = delete;
  EFPObserverSuicideWindow& operator=(const EFPObserverSuicideWindow&) = delete;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  float GetJumpDelay() const { return mJumpDelay; }
  bool IsDone() const { return mDone; }

 private:
  bool mDone = false;
  float mJumpDelay = 0.0f;
};

// Type 25: follows a hidden missing person until a rescue dog finds it: the end of a rescue dog's
// turn towards the person shows it (found). It ends then, or once the person is gone, sits in a
// vehicle, is carried or linked, or is no longer hidden. Its record: the found flag.
class EFPObserverMissingPerson final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 25;
  explicit EFPObserverMissingPerson(int32_t personId) : EFreeplayObserver(kType, personId) {}
  EFPObserverMissingPerson() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  bool IsDone() const { return mDone; }

 private:
  bool mDone = false;
};

// Type 26: the killer of a homicide. When a unit examines the victim, the killer's accomplices
// drop their disguise; at the killer's "homicide" tag he gathers up to three passers-by around
// him as accomplices. Ends when he is gone, caught or hurt.
class EFPObserverHomicide final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 26;
  EFPObserverHomicide(int32_t murdererId, int32_t victimId, float attractorRadius);
  EFPObserverHomicide() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t GetVictimId() const { return mVictimId; }
  float GetAttractorRadius() const { return mAttractorRadius; }

 private:
  // Up to n of the passers-by within the radius join the killer.
  void GatherAccomplices(EPerson& killer, EFreeplayEvent& event, int32_t n);

  bool mDone = false;
  int32_t mVictimId = -1;
  float mAttractorRadius = 0.0f;
};
