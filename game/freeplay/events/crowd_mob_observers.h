// The observers of a crowd that turns violent at a gathering zone: EFPObserverRiotMob (type 12,
// started by EFPRiotMob at a "MOB" zone) and EFPObserverPunchFest (type 13, started by
// EFPPunchFest at a "PUNCHFEST" zone). Both watch the first member, who walks to the zone; every
// tick each member draws in the free civilians within the kind's radius, who walk there too. Once
// the crowd has arrived and is large enough the incident breaks out: the riot's members turn
// gangsters in the zone and now and then throw a molotov at a squad vehicle or a house near them;
// the punch fest's members pick opponents and start fist fights. A member who is hurt, arrested,
// seated or gone leaves the crowd (its event tag stays, so that its rescue counts for the event);
// the observer ends once nobody is left, or when its zone or event is gone (or the brawl is given
// up), and then lets those still standing go home as civilians. The members' observer
// fields carry the type number while they belong to the crowd. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/freeplay/freeplay_observer.h"

class Actor;
class EFPCrowdEvent;
class EPerson;

// What the two crowd observers share: the zone, the arrival of the first member, the outbreak and
// the drawing in of civilians.
class EFPCrowdMobObserver : public EFreeplayObserver {
 public:
  EFPCrowdMobObserver(const EFPCrowdMobObserver&) = delete;
  EFPCrowdMobObserver& operator=(const EFPCrowdMobObserver&) = delete;

  // The end of the first member's path search sets the arrival (once).
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;

  bool IsDone() const { return mDone; }
  int32_t GetZoneId() const { return mZoneId; }
  bool HasArrived() const { return mArrived; }
  bool HasStarted() const { return mStarted; }
  float GetTimer() const { return mTimer; }
  // The members' identifiers in list order.
  virtual std::vector<int32_t> GetMemberIds() const = 0;

 protected:
  EFPCrowdMobObserver(int32_t type, int32_t firstMemberId, int32_t zoneId, float timer);
  explicit EFPCrowdMobObserver(int32_t type) : EFreeplayObserver(type) {}

  // Clears the observer field of each member still in the scene (the kinds' destructors).
  static void ReleaseMembers(const std::vector<int32_t>& ids);
  // Lets go of the members when the crowd ends with them still in it: each one still free and
  // unhurt walks off as a civilian again (a rioter or a brawler no more, its escape marker off).
  void SendMembersHome();
  // The fields after the base record: done, zone, arrived, started; the members are the kind's.
  void WriteHead(BLArchive& archive) const;
  bool ReadHead(BLArchive& archive);
  // Draws in, for each member in list order (newcomers included), the persons within the radius
  // that pass the event's candidate test and are no members yet, until the list holds maxSize.
  void DrawIn(EFPCrowdEvent& event, Actor& zone, int32_t maxSize);
  // Takes the person into the crowd: tagged with the event, its observer field the type, its walk
  // stopped and sent to the zone. The list entry is the caller's.
  void Prepare(EPerson& person, Actor& zone, int32_t eventId) const;
  virtual bool IsMember(int32_t id) const = 0;
  virtual void Append(int32_t id) = 0;
  virtual size_t CountMembers() const = 0;
  // The identifier of the i-th member (i below CountMembers()).
  virtual int32_t MemberIdAt(size_t i) const = 0;

  bool mDone = false;
  int32_t mZoneId = -1;
  bool mArrived = false;
  bool mStarted = false;
  float mTimer = 0.0f;
};

class EFPObserverRiotMob final : public EFPCrowdMobObserver {
 public:
  static constexpr int32_t kType = 12;
  // The first member (already sent to the zone by the event) and the zone; the throw timer starts
  // at -1.
  EFPObserverRiotMob(int32_t firstMemberId, int32_t zoneId);
  // The load form.
  EFPObserverRiotMob() : EFPCrowdMobObserver(kType) {}
  ~EFPObserverRiotMob() override { ReleaseMembers(mMembers); }

  int32_t Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  std::vector<int32_t> GetMemberIds() const override { return mMembers; }

 private:
  bool IsMember(int32_t id) const override;
  void Append(int32_t id) override { mMembers.push_back(id); }
  size_t CountMembers() const override { return mMembers.size(); }
  int32_t MemberIdAt(size_t i) const override { return mMembers[i]; }
  // A member in the zone without work: turned rioter, and, when the timer has run out, sent to
  // throw at a target near it.
  void Riot(EPerson& member, EFPCrowdEvent& event, float chanceMolotovFire, int32_t molotovPause);
  void Throw(EPerson& member, const EGenericObject& target, float chanceMolotovFire, int32_t eventId);

  std::vector<int32_t> mMembers;
};

class EFPObserverPunchFest final : public EFPCrowdMobObserver {
 public:
  static constexpr int32_t kType = 13;
  struct Member {
    int32_t personId = -1;
    float pause = 0.0f;
    int32_t opponentId = -1;
  };

  EFPObserverPunchFest(int32_t firstMemberId, int32_t zoneId);
  EFPObserverPunchFest() : EFPCrowdMobObserver(kType) {}
  ~EFPObserverPunchFest() override { ReleaseMembers(GetMemberIds()); }

  int32_t Update() override;
  // Also: a fist fight's end tags its hurt target with the event; a negotiation with a member
  // pauses it for 60 s and drops its opponent.
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  std::vector<int32_t> GetMemberIds() const override;
  const std::vector<Member>& GetMembers() const { return mMembers; }

  // The opponent the member would choose: among the persons within 1500 units that pass the
  // fighter test, the highest score (2 for one outside this crowd, 1 more for one whose observer
  // field is 13, 2 more for a squad member), the first found on equal scores; null when none.
  EPerson* ChooseOpponent(const EPerson& member) const;

 private:
  bool IsMember(int32_t id) const override;
  void Append(int32_t id) override { mMembers.push_back(Member{id, 0.0f, -1}); }
  size_t CountMembers() const override { return mMembers.size(); }
  int32_t MemberIdAt(size_t i) const override { return mMembers[i].personId; }
  void Fight(Member& record, EPerson& person, Actor& zone);

  std::vector<Member> mMembers;
};
