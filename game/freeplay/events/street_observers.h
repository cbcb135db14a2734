// The observers of the street incidents: they follow the culprit or the endangered person of a
// pickpocketing, a drowning suicide, a planted bomb and its bomber, a rowdy, an arsonist and a
// person running amok once the event has triggered. Each announces its event when the player
// should learn of it and fails it when the culprit gets away. They keep identifiers only and look
// every object up on use. Main thread only.
#pragma once

#include <cstdint>

#include "game/freeplay/events/culprit_observer.h"

class EFreeplayEvent;
class EPerson;

namespace fpevents {
// Enters the load creators of the seven observers below; repeatable.
void RegisterStreetObservers();
// The record version from which the drowning observer writes its done flag (older records hold
// the base fields only).
inline constexpr int32_t kStreetObserverRecordVersion = 309;
}  // namespace fpevents

// Type 0: the pickpocket. The theft announces the event when it left him fleeing, else fails it;
// the end of his escape path fails it.
class EFPObserverPickpocketing final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 0;
  explicit EFPObserverPickpocketing(int32_t pickpocketId)
      : EFPCulpritObserver(kType, pickpocketId, "EFPPickpocketing") {}
  EFPObserverPickpocketing() : EFPCulpritObserver(kType, "EFPPickpocketing") {}
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  // A pickpocketing aborted before the theft (the thief still a civilian) would leave the hidden
  // start waiting for ever and the kind could never start again: the start is dropped.
  int32_t OnActionAbort(const char* className, EActionInfo* info) override;
};

// Type 1: the person who wants to drown walks its "drowning" path; at its end it jumps 200 units
// on along the path's last leg and 600 down, into the water, and the event is announced.
class EFPObserverSuicideDrowning final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 1;
  static constexpr float kJumpReach = 200.0f;
  static constexpr float kJumpDrop = 600.0f;
  explicit EFPObserverSuicideDrowning(int32_t personId)
      : EFPCulpritObserver(kType, personId, "EFPEventSuicideDrowning") {}
  EFPObserverSuicideDrowning() : EFPCulpritObserver(kType, "EFPEventSuicideDrowning") {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  // 3 for the end of a "drowning" path (the person stops following it), 0 for any other.
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
};

// Type 5: a bomb, planted by a bomber or laid by the terrorists. A planted bomb's countdown
// announces the bomber event; a unit's use of the bomb takes 10 seconds and defuses it.
class EFPObserverBomb final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 5;
  static constexpr float kDefuseSeconds = 10.0f;
  EFPObserverBomb(int32_t bombId, bool planted) : EFPCulpritObserver(kType, bombId, "EFPBomber"), mPlanted(planted) {}
  EFPObserverBomb() : EFPCulpritObserver(kType, "EFPBomber") {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;
  bool IsPlanted() const { return mPlanted; }

 private:
  bool mPlanted = false;
};

// Type 6: the rowdy beats up one passer-by after another. The first blow announces the event;
// without a further victim he leaves by the nearest "escapepath" and looks again 20 ticks later;
// the end of a path fails the event.
class EFPObserverRowdy final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 6;
  static constexpr int32_t kEscapeDelayTicks = 20;
  static constexpr float kFightReach = 50.0f;
  explicit EFPObserverRowdy(int32_t rowdyId) : EFPCulpritObserver(kType, rowdyId, "EFPRowdy") {}
  EFPObserverRowdy() : EFPCulpritObserver(kType, "EFPRowdy") {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  bool IsRetargetDue() const { return mRetarget; }
  bool IsAnnouncePending() const { return mAnnouncePending; }
  int32_t GetEscapeDelay() const { return mEscapeDelay; }

 private:
  bool mRetarget = false;
  bool mAnnouncePending = true;
  int32_t mEscapeDelay = 0;
};

// Type 9: the arsonist walks to a building near him, turns gangster at it and sets one of its
// fire objects alight; the first fire announces the event. He ends when arrested or hurt.
class EFPObserverArsonist final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 9;
  static constexpr const char* kTag = "arsonist";
  explicit EFPObserverArsonist(int32_t arsonistId) : EFPCulpritObserver(kType, arsonistId, "EFPArsonist") {}
  EFPObserverArsonist() : EFPCulpritObserver(kType, "EFPArsonist") {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t GetTargetFire() const { return mTargetFire; }
  float GetWait() const { return mWait; }
  bool IsAnnouncePending() const { return mAnnouncePending; }

 private:
  int32_t mTargetFire = 0;
  float mWait = 1.0f;
  bool mAnnouncePending = true;
};

// Type 18: the bomber. Each bomb he plants gets its own observer (type 5); an arrested bomber
// stops fleeing; the end of his escape path fails the event.
class EFPObserverBomber final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 18;
  explicit EFPObserverBomber(int32_t bomberId) : EFPCulpritObserver(kType, bomberId, "EFPBomber") {}
  EFPObserverBomber() : EFPCulpritObserver(kType, "EFPBomber") {}
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
};

// Type 19: the person running amok; the end of an open path (not a loop) fails the event.
class EFPObserverRunningAmok final : public EFPCulpritObserver {
 public:
  static constexpr int32_t kType = 19;
  explicit EFPObserverRunningAmok(int32_t personId) : EFPCulpritObserver(kType, personId, "EFPRunningAmok") {}
  EFPObserverRunningAmok() : EFPCulpritObserver(kType, "EFPRunningAmok") {}
  int32_t Update() override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
};
