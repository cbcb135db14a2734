// Brawls and their ends.
//
// EActionFightPerson: a person punches another one repeatedly until it is hurt or gets away, and
// may make it hit back. EActionFistFight: a staged fist or street fight with a looping fight
// sound; after each 3 seconds a squad member may win it. EActionSetStunned: a person dazzled by
// a flash grenade plays "getblended" for 10 seconds after a short random delay. EActionEquipWeapon:
// a person draws the gun or puts its equipment away.
//
// The other person is held by identifier and looked up on each update; the fight sound is local
// to this machine and started again after loading.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "game/actions/action.h"

class EGenericObject;
class EPerson;

namespace brawl {

// Reach of a blow, and of an attacking animal (animal behaviour 12).
inline constexpr float kFightReach = 50.0f;
inline constexpr float kAnimalReach = 20.0f;
inline constexpr int32_t kAttackingAnimal = 12;
// A fight ends this long after the target got out of reach; the attacker turns when it faces
// the target more than this many degrees off.
inline constexpr float kOutOfReachSeconds = 1.0f;
inline constexpr float kFacingTolerance = 5.0f;
// Blows of (rand mod 5) × strength; a target whose resistance exceeds 4 × strength is too strong.
inline constexpr int32_t kBlowSpread = 5;
inline constexpr float kResistanceFactor = 4.0f;
inline constexpr int32_t kBecomeShotEvery = 20;
// Fist fight damage per update as shares of the maximum health, and the decision's period in
// seconds.
inline constexpr float kOpponentShare = 0.005f;
inline constexpr float kSquadOwnShare = 0.0025f;
inline constexpr float kOwnShare = 0.005f;
inline constexpr int32_t kDecisionSeconds = 3;
// The weapon the fist fight reports for the opponent's equipment.
inline constexpr int32_t kWeaponGun = 3;
inline constexpr int32_t kWeaponRifle = 4;
inline constexpr const char* kNopLabel = "fistfight";
inline constexpr const char* kDriveAway = "DriveAwayPerson";
// The fight sound, formatted with the variant 1 or 2.
inline constexpr const char* kFightSound = "mod:Audio/FX/misc/fistFight0%i.wav";
// Stunning: the animation's length, and the stun end's margin after the delay.
inline constexpr float kStunSeconds = 10.0f;
inline constexpr float kStunEndMargin = 10.5f;
// The longest resume animation name a record may carry.
inline constexpr int32_t kMaxAnimationName = 256;
// The weapon drawn.
inline constexpr int32_t kGunEquipment = 64;

// The simulation ticks per second ("zq_tickspersecond", 20 without it).
int32_t TicksPerSecond();

}  // namespace brawl

class EActionFightPerson : public EActionClass<EActionFightPerson> {
 public:
  static constexpr const char* kClassName = "EActionFightPerson";
  // False unless owner and target are persons.
  bool Init(EGenericObject* owner, EGenericObject* target, bool mutual, float strength, bool arrestable);
  // The push operation's form: strength 1 and arrestable.
  bool Init(EGenericObject* owner, EGenericObject* target, bool mutual) { return Init(owner, target, mutual, 1.0f, true); }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    return Init(owner, args.GetObject(1), args.GetInt(2) != 0);
  }
  EActionResult Update() override;
  // The attacker stands idle; an idle, unhurt target too.
  void OnEnd(bool aborted) override;
  // Slot 1 the target's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetCounter() const { return mCounter; }
  float GetStrength() const { return mStrength; }
  bool IsMutual() const { return mMutual; }

 private:
  int32_t mTargetId = -1;
  bool mFirstUpdate = true;
  int32_t mCounter = 0;
  bool mMutual = false;
  bool mArrestable = true;
  float mTimer = 0.0f;
  float mStrength = 1.0f;
};

class EActionFistFight : public EActionClass<EActionFistFight> {
 public:
  static constexpr const char* kClassName = "EActionFistFight";
  EActionFistFight() = default;
  // Stops the fight sound.
  ~EActionFistFight() override;
  EActionFistFight(const EActionFistFight&) = delete;
  EActionFistFight& operator=(const EActionFistFight&) = delete;
  // False unless owner and opponent are persons.
  bool Init(EGenericObject* owner, EGenericObject* opponent, bool streetFight, float strength);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    return Init(owner, args.GetObject(1), args.GetInt(2) != 0, 1.0f);
  }
  EActionResult Update() override;
  // Only when aborted: the fighters stand idle and the opponent's list is cleared.
  void OnEnd(bool aborted) override;
  // Slot 1 the opponent's id, slot 2 a pointer to the float strength (a mission hook that
  // receives the record may change it), slot 3 the opponent's weapon.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Starts the fight sound again at the opponent (at once, or in the next update when the
  // opponent has not been read yet).
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetCounter() const { return mCounter; }
  int32_t GetWeapons() const { return mWeapons; }
  bool IsDecided() const { return mDecided; }
  bool IsStreetFight() const { return mStreetFight; }
  float GetStrength() const { return mStrength; }
  int32_t GetSoundVariant() const { return mSoundVariant; }
  bool IsSoundPlaying() const { return mSound != 0; }
  int GetSoundHandle() const { return mSound; }

 private:
  void StartSound(const EGenericObject& at);
  void StopSound();
  int32_t mTargetId = -1;
  bool mFirstUpdate = true;
  int32_t mCounter = 0;
  float mStrength = 1.0f;
  bool mDecided = false;
  int32_t mWeapons = 0;
  bool mStreetFight = false;
  int mSound = 0;
  int32_t mSoundVariant = 0;
  bool mSoundPending = false;
};

class EActionSetStunned : public EActionClass<EActionSetStunned> {
 public:
  static constexpr const char* kClassName = "EActionSetStunned";
  // The resume animation (the one playing now, or "idle"), a random delay below 1 s, state 0.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetDelay() const { return mDelay; }
  int32_t GetState() const { return mState; }
  const BLString& GetResumeAnimation() const { return mResumeAnimation; }

 private:
  float mDelay = 0.0f;
  BLString mResumeAnimation{"idle"};
  float mTimer = 0.0f;
  int32_t mState = 0;
};

class EActionEquipWeapon : public EActionClass<EActionEquipWeapon> {
 public:
  static constexpr const char* kClassName = "EActionEquipWeapon";
  bool Init(EGenericObject* owner, bool draw);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetInt(1) != 0); }
  // Draws the gun or puts the equipment away, and stands idle; finished at once.
  EActionResult Update() override;
  // Slot 1 the draw flag (1 or 0).
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool IsDrawing() const { return mDraw; }

 private:
  bool mDraw = true;
};
