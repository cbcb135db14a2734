// Animals and zombies attacking persons.
//
// EActionBeeAttack: a bee swarm flies down onto a person, who waits and waves for help, and stings
// it into the injured state 51 updates after arriving. EActionWolfAttack: a wolf or a dog grips a
// person, bites it and lets it go again, once every five seconds. EActionWolfpackWait: a wolf walks
// into a zone and waits there for its pack, then leaves along its path. EActionZombieBite: a zombie
// bites a civilian, who turns into a zombie five seconds later.
//
// Victims and zones are held by identifier and looked up on each update; the blood effects are
// owned by the action and released with it.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"
#include "game/actions/owned_effect.h"

class Actor;
class EGenericObject;
class EPath;
class EPerson;
class ParticleEffect;

namespace animal_actions {

// The swarm closes in this many units per update and unit of speed; it has arrived within
// kArrivedDistance, and stings after kStingUpdates further updates.
inline constexpr float kSwarmStep = 4.0f;
inline constexpr float kArrivedDistance = 10.0f;
inline constexpr int32_t kStingUpdates = 50;
inline constexpr float kWaveSeconds = 4.0f;
inline constexpr float kStungLifeShare = 0.7f;
// The bite cycle: a bite when the countdown runs out, the grip within its last second, the
// release two seconds after the bite.
inline constexpr float kBitePeriod = 5.0f;
inline constexpr float kGripWindow = 1.0f;
inline constexpr float kReleaseWindow = 3.0f;
inline constexpr float kHeldSeconds = 3.0f;
inline constexpr float kMaulBleedRate = 5.0f;
inline constexpr float kDogBiteShare = 0.0625f;
inline constexpr float kDefaultBiteShare = 0.25f;
inline constexpr int32_t kBiteCause = 3;
inline constexpr float kReach = 100.0f;
// The animal column of the terrain classes: 0 where animals may not attack.
inline constexpr int32_t kAnimalColumn = 13;
inline constexpr const char* kBloodEffect = "bloodsplash01";
// The zombie's bite: the victim turns this long after it; the blood hangs at this height.
inline constexpr float kTurnSeconds = 5.0f;
inline constexpr float kVictimFightSeconds = 6.0f;
inline constexpr float kBloodHeight = 65.0f;
inline constexpr float kBloodRadiusShare = 0.6f;
inline constexpr int32_t kZombieWalker = 7;
// The kinds a gathering zone looks for: objects, vehicles and persons.
inline constexpr uint32_t kZoneKinds = 26;
// Records of this scene archive version and later store the wolf attack's damage factor.
inline constexpr int32_t kDamageFactorVersion = 292;

}  // namespace animal_actions

class EActionBeeAttack : public EActionClass<EActionBeeAttack> {
 public:
  static constexpr const char* kClassName = "EActionBeeAttack";
  // False without a victim or when the owner is refused. The slope comes from the swarm's
  // height over its horizontal distance to the victim (0 straight above it).
  bool Init(EGenericObject* owner, EGenericObject* victim, float speed, int32_t eventId);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    return Init(owner, args.GetObject(1), args.GetFloat(2), args.GetInt(3));
  }
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool IsApproaching() const { return mApproaching; }
  bool HasArrived() const { return mArrived; }
  float GetSlope() const { return mSlope; }
  float GetSpeed() const { return mSpeed; }
  int32_t GetCounter() const { return mCounter; }
  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetEventId() const { return mEventId; }

 private:
  bool mApproaching = true;
  bool mArrived = false;
  float mReserved = 0.0f;
  float mSpeed = 0.0f;
  float mSlope = 0.0f;
  int32_t mEventId = -1;
  int32_t mCounter = 0;
  int32_t mTargetId = -1;
  bool mFirstUpdate = true;
};

class EActionWolfAttack : public EActionClass<EActionWolfAttack> {
 public:
  static constexpr const char* kClassName = "EActionWolfAttack";
  EActionWolfAttack();
  // False unless owner and victim are persons, or when the owner is refused.
  bool Init(EGenericObject* owner, EGenericObject* victim, bool dog, bool maul, float damageFactor);
  // The push operation's form: not a dog, no mauling, a quarter of the health a bite.
  bool Init(EGenericObject* owner, EGenericObject* victim) {
    return Init(owner, victim, false, false, animal_actions::kDefaultBiteShare);
  }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // The attacker stands idle; a victim still there is freed and, when near, stands idle too.
  void OnEnd(bool aborted) override;
  // Slot 1 the victim's id, slot 2 the countdown, slot 3 1 when the victim is a squad member.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetTargetId() const { return mTargetId; }
  float GetCountdown() const { return mCountdown; }
  float GetDamageFactor() const { return mDamageFactor; }
  bool IsDog() const { return mIsDog; }
  bool IsMauling() const { return mMaul; }
  bool IsGripped() const { return mGripped; }
  bool IsReleased() const { return mReleased; }
  bool IsFirstBite() const { return mFirstBite; }
  ParticleEffect* GetBloodEffect() const { return mBlood.Get(); }

 private:
  void Grip(EGenericObject& attacker, EPerson& victim);
  EActionResult Bite(EGenericObject& attacker, EPerson& victim);
  void Release(EGenericObject& attacker, EPerson& victim);

  int32_t mTargetId = -1;
  float mCountdown = 0.0f;
  bool mFirstBite = true;
  bool mGripped = false;
  bool mReleased = false;
  OwnedEffect mBlood{animal_actions::kBloodEffect};
  bool mIsDog = false;
  bool mMaul = false;
  float mDamageFactor = 0.0f;
};

class EActionWolfpackWait : public EActionClass<EActionWolfpackWait> {
 public:
  static constexpr const char* kClassName = "EActionWolfpackWait";
  // False unless the owner is a person and the zone a virtual object.
  bool Init(EGenericObject* owner, Actor* zone, int32_t packSize);
  bool Init(EGenericObject* owner, EGenericObject* zone, int32_t packSize);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // Slot 1 the zone's id, slot 2 the pack size.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetZoneId() const { return mZoneId; }
  int32_t GetPackSize() const { return mPackSize; }
  bool IsDone() const { return mDone; }
  bool IsWalkingIn() const { return mWalkingIn; }

 private:
  int32_t mZoneId = -1;
  int32_t mPackSize = 0;
  bool mDone = false;
  bool mWalkingIn = true;
};

class EActionZombieBite : public EActionClass<EActionZombieBite> {
 public:
  static constexpr const char* kClassName = "EActionZombieBite";
  EActionZombieBite();
  // False unless owner and victim are persons, or when the owner is refused.
  bool Init(EGenericObject* owner, EGenericObject* victim);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // The zombie stands idle, and so does the victim when it is still there.
  void OnEnd(bool aborted) override;
  // Slot 1 the victim's id, slot 2 the countdown.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetTargetId() const { return mTargetId; }
  float GetCountdown() const { return mCountdown; }
  bool IsFirstUpdate() const { return mFirstUpdate; }
  ParticleEffect* GetBloodEffect() const { return mBlood.Get(); }

 private:
  void Open(EGenericObject& zombie, EPerson& victim);

  int32_t mTargetId = -1;
  float mCountdown = 0.0f;
  OwnedEffect mBlood{animal_actions::kBloodEffect};
  bool mFirstUpdate = true;
};
