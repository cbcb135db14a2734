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
// Registers the load creators of the observers below (idempotent).
void RegisterDangerObservers();
// The scene-archive version from which the track, window and homicide observers store their
// done flag with the delays of the track and window (the track's lying flag, the window's time
// left, talked-down flag and leave time, and the homicide without done flag before).
inline constexpr int32_t kShootRecordVersion = 311;
}  // namespace fpevents

// Type 1: the drowning person walks its path; at its end (or once in the water) it becomes a
// drowning person and the hidden event is announced there.
class EFPObserverSuicideDrowning final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 1;
  explicit EFPObserverSuicideDrowning(int32_t personId) : EFreeplayObserver(kType, personId) {}
  EFPObserverSuicideDrowning() : EFreeplayObserver(kType) {}
  int32_t Update() override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;

 private:
  // Makes the person drown and announces the event; 1 (finished).
  int32_t Announce();
};

// Type 8: the quake's damage spread evenly over the shake, then the announcement at the centre.
class EFPObserverEarthquake final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 8;
  EFPObserverEarthquake(float duration, int32_t houses, int32_t persons, const eng::Vec4& centre, float factor);
  EFPObserverEarthquake() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;

  int32_t GetHouses() const { return mHouses; }
  int32_t GetPersons() const { return mPersons; }
  const eng::Vec4& GetCentre() const { return mCentre; }
  float GetDuration() const { return mDuration; }

 private:
  // One more house set on fire (tagged with the number); false when none is left to burn.
  bool IgniteHouse(int32_t number);
  // One more civilian injured (tagged); false when none is left.
  bool InjurePerson(int32_t number);

  float mDuration = 0.0f;
  int32_t mHouses = 0;
  int32_t mPersons = 0;
  eng::Vec4 mCentre{0.0f, 0.0f, 0.0f, 1.0f};
  float mFactor = 1.0f;
  float mElapsed = 0.0f;
  int32_t mHousesDone = 0;
  int32_t mPersonsDone = 0;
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
