// The observers of the persons-in-danger kinds (danger_events.h): they run the visible part of
// a run and announce hidden ones. Each holds identifiers only and finds its objects on use; each
// registers its load creator (RegisterDangerObservers). Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/freeplay/freeplay_observer.h"

class EFreeplayEvent;

namespace fpevents {
// Registers the load creators of the observers below and of the street observers
// (street_observers.h); idempotent.
void RegisterDangerObservers();
}  // namespace fpevents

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

// Type 15: the track person lies down at the end of its track path, and the event is announced;
// each negotiation with it may change its mind.
class EFPObserverSuicideTrack final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 15;
  static constexpr const char* kLyingAnimation = "layingwounded03";
  explicit EFPObserverSuicideTrack(int32_t personId) : EFreeplayObserver(kType, personId) {}
  EFPObserverSuicideTrack() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;

 private:
  bool mLying = false;
};

// Type 16: the window person's countdown; a negotiation may talk it down, else adds time; at the
// end of the time it jumps.
class EFPObserverSuicideWindow final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 16;
  // A talked-down person waits this long before it leaves.
  static constexpr float kLeaveDelay = 10.0f;
  // The jumper lands this far to its side.
  static constexpr float kJumpOffset = 150.0f;
  EFPObserverSuicideWindow(int32_t personId, float waitingTime);
  EFPObserverSuicideWindow() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  float GetTimeLeft() const { return mTimeLeft; }
  bool IsTalkedDown() const { return mTalkedDown; }

 private:
  float mTimeLeft = 0.0f;
  bool mTalkedDown = false;
  float mLeaveTime = 0.0f;
};

// Type 25: follows a hidden missing person; finishes once it is no longer hidden (found).
class EFPObserverMissingPerson final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 25;
  explicit EFPObserverMissingPerson(int32_t personId) : EFreeplayObserver(kType, personId) {}
  EFPObserverMissingPerson() : EFreeplayObserver(kType) {}
  int32_t Update() override;
};

// Type 26: watches the murderer and its victim; finishes when the homicide ended.
class EFPObserverHomicide final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 26;
  EFPObserverHomicide(int32_t murdererId, int32_t victimId, float attractorRadius);
  EFPObserverHomicide() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t GetVictimId() const { return mVictimId; }
  float GetAttractorRadius() const { return mAttractorRadius; }

 private:
  int32_t mVictimId = -1;
  float mAttractorRadius = 0.0f;
};
