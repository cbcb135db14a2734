// The observers of the street incidents: they follow the culprit or the endangered person of a
// pickpocketing, a drowning suicide, a planted bomb and its bomber, a rowdy, an arsonist and a
// person running amok once the event has triggered. Each announces its event when the player
// should learn of it and fails it when the culprit gets away. They keep identifiers only and look
// every object up on use. Main thread only.
#pragma once

#include <cstdint>

#include "game/freeplay/freeplay_observer.h"

class EFreeplayEvent;
class EPerson;

namespace fpevents {
// Enters the load creators of the seven observers below; repeatable.
void RegisterStreetObservers();
// The record version from which the drowning observer writes its done flag (older records hold
// the base fields only).
inline constexpr int32_t kStreetObserverRecordVersion = 309;
// A person the street observers still follow: present, not carried, in no vehicle or house, not
// linked (arrested or led), uninjured and shown.
bool IsAvailablePerson(const EPerson* person);
}  // namespace fpevents

// What the street observers share: the done flag at the head of their records and the
// controller's event of their kind.
class EFPStreetObserver : public EFreeplayObserver {
 public:
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool IsDone() const { return mDone; }

 protected:
  EFPStreetObserver(int32_t type, int32_t watchedId, const char* eventType)
      : EFreeplayObserver(type, watchedId), mEventType(eventType) {}
  EFPStreetObserver(int32_t type, const char* eventType) : EFreeplayObserver(type), mEventType(eventType) {}
  EPerson* Person() const;
  EFreeplayEvent* Event() const;
  // The event finished as failed with announcement.
  void FailEvent();
  // The event announced at the position (nothing when it is running already).
  void Announce(const eng::Vec3& at, EGenericObject* object);
  // Whether the action's report names the watched object as its actor.
  bool IsOwn(const EActionInfo* info) const;
  // 1 when done; 0 while the person is available and still busy; else 1.
  int32_t FollowWhileBusy(bool pathCounts) const;

  const char* mEventType;
  bool mDone = false;
};

// Type 0: the pickpocket. The theft announces the event when it left him fleeing, else fails it;
// the end of his escape path fails it.
class EFPObserverPickpocketing final : public EFPStreetObserver {
 public:
  static constexpr int32_t kType = 0;
  explicit EFPObserverPickpocketing(int32_t pickpocketId) : EFPStreetObserver(kType, pickpocketId, "EFPPickpocketing") {}
  EFPObserverPickpocketing() : EFPStreetObserver(kType, "EFPPickpocketing") {}
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  // A pickpocketing aborted before the theft (the thief still a civilian) would leave the hidden
  // start waiting for ever and the kind could never start again: the start is dropped.
  int32_t OnActionAbort(const char* className, EActionInfo* info) override;
};

// Type 1: the person who wants to drown walks its "drowning" path; at its end it jumps 200 units
// on along the path's last leg and 600 down, into the water, and the event is announced.
class EFPObserverSuicideDrowning final : public EFPStreetObserver {
 public:
  static constexpr int32_t kType = 1;
  static constexpr float kJumpReach = 200.0f;
  static constexpr float kJumpDrop = 600.0f;
  explicit EFPObserverSuicideDrowning(int32_t personId) : EFPStreetObserver(kType, personId, "EFPEventSuicideDrowning") {}
  EFPObserverSuicideDrowning() : EFPStreetObserver(kType, "EFPEventSuicideDrowning") {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  // 3 for the end of a "drowning" path (the person stops following it), 0 for any other.
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
};

// Type 5: a bomb, planted by a bomber or laid by the terrorists. A planted bomb's countdown
// announces the bomber event; a unit's use of the bomb takes 10 seconds and defuses it.
class EFPObserverBomb final : public EFPStreetObserver {
 public:
  static constexpr int32_t kType = 5;
  static constexpr float kDefuseSeconds = 10.0f;
  EFPObserverBomb(int32_t bombId, bool planted) : EFPStreetObserver(kType, bombId, "EFPBomber"), mPlanted(planted) {}
  EFPObserverBomb() : EFPStreetObserver(kType, "EFPBomber") {}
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
class EFPObserverRowdy final : public EFPStreetObserver {
 public:
  static constexpr int32_t kType = 6;
  static constexpr int32_t kEscapeDelayTicks = 20;
  static constexpr float kFightReach = 50.0f;
  explicit EFPObserverRowdy(int32_t rowdyId) : EFPStreetObserver(kType, rowdyId, "EFPRowdy") {}
  EFPObserverRowdy() : EFPStreetObserver(kType, "EFPRowdy") {}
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
class EFPObserverArsonist final : public EFPStreetObserver {
 public:
  static constexpr int32_t kType = 9;
  static constexpr const char* kTag = "arsonist";
  explicit EFPObserverArsonist(int32_t arsonistId) : EFPStreetObserver(kType, arsonistId, "EFPArsonist") {}
  EFPObserverArsonist() : EFPStreetObserver(kType, "EFPArsonist") {}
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
class EFPObserverBomber final : public EFPStreetObserver {
 public:
  static constexpr int32_t kType = 18;
  explicit EFPObserverBomber(int32_t bomberId) : EFPStreetObserver(kType, bomberId, "EFPBomber") {}
  EFPObserverBomber() : EFPStreetObserver(kType, "EFPBomber") {}
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
};

// Type 19: the person running amok; the end of an open path (not a loop) fails the event.
class EFPObserverRunningAmok final : public EFPStreetObserver {
 public:
  static constexpr int32_t kType = 19;
  explicit EFPObserverRunningAmok(int32_t personId) : EFPStreetObserver(kType, personId, "EFPRunningAmok") {}
  EFPObserverRunningAmok() : EFPStreetObserver(kType, "EFPRunningAmok") {}
  int32_t Update() override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
};
