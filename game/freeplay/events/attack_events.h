// The freeplay kinds in which a figure of the map attacks passers-by: EFPRowdy turns a civilian
// into a rowdy who beats up one passer-by after another, EFPArsonist one who sets houses on fire
// one after another, EFPRabidDog lets a dog walking about bite people (these three start hidden:
// their observers announce them at the first fight, fire or bite); EFPHydrophobia spawns rabid
// dogs around a hidden "hydrophobiadog" placeholder, each sent at a different civilian, and
// EFPSavageDogs a pack of two to four dogs from the hidden "savagedog" placeholders of one group
// that goes for a person lying injured on the map. Each kind follows its culprits by identifier;
// the observers of this file steer them (types 6, 9, 10, 33 and 41). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"

class EAction;
class EHouse;
enum EActionPushMode : int32_t;

namespace fpevents {
// The maker of the group: the kind of one of the five type names, null for any other.
std::unique_ptr<EFreeplayEvent> MakeAttackKind(const char* typeName);
}  // namespace fpevents

namespace fpattack {
inline constexpr int32_t kRowdyObserverType = 6;
inline constexpr int32_t kArsonistObserverType = 9;
inline constexpr int32_t kRabidDogObserverType = 10;
inline constexpr int32_t kSavageDogObserverType = 33;
inline constexpr int32_t kHydrophobiaObserverType = 41;
// The placeholder name prefixes (case ignored).
inline constexpr const char16_t* kHydrophobiaPlaceholder = u"hydrophobiadog";
inline constexpr const char16_t* kSavageDogPlaceholder = u"savagedog";
// The savage dogs' target codes (a person's identifier otherwise).
inline constexpr int32_t kTargetKilled = -1;       // none after a kill
inline constexpr int32_t kTargetNoInjured = -2;    // no injured person found
inline constexpr int32_t kTargetFlee = -3;         // nobody near the asking dog, or taken away before a kill
inline constexpr int32_t kTargetPickNew = -4;      // taken away after a kill: pick a new one
inline constexpr int32_t kSavageDogSlots = 4;
// Archives from this version on hold the dog observers' fields in their present order (escape,
// retarget or need-victim flag before the death countdown); older ones are read in theirs.
inline constexpr int32_t kAnimalObserversRecordVersion = 310;

// Enters the load creators of the observers of the group; repeatable.
void RegisterAttackObservers();

// An animal's attack on a person as the freeplay kinds queue it: EActionWolfAttack with the two
// flags and a quarter of the victim's health a bite. Refused (null) while the person lies as a
// ragdoll, and for APM_REPLACE and APM_ABORT_CURRENT while its current action may not be
// interrupted; a failed start takes the action out again; a recorded person records the push.
EAction* PushWolfAttack(EPerson& person, EActionPushMode mode, EGenericObject* target, bool dog, bool maul);

// The persons a culprit of these kinds may attack: not the culprit, civilian role, uninjured, in
// no enterable house, neither a kid (gender 2) nor gender 3, within `radius` (3D, the radius
// itself included) and inside the placement area; one of the scene grid's persons in the square
// of that half-size, chosen by reservoir. Null when none.
EPerson* FindVictimAround(const EFreeplayEvent& event, const EPerson& culprit, float radius);
}  // namespace fpattack

// A civilian beats up one passer-by after another until the police take him away.
class EFPRowdy final : public EFreeplayEvent {
 public:
  EFPRowdy();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Solved once the rowdy is gone and nobody of the event lies injured; a dead rowdy or victim
  // starts the countdown, at whose end the event's persons go and the event is lost.
  void Update() override;
  void ReleaseHiddenStart() override;
  void FinishAndRelease(bool success);

  // The rowdy's next victim within "MaxDistance"; null when none.
  EPerson* FindVictim(const EPerson& rowdy) const;
  // The old victim flees, the rowdy turns gangster and fights the new one, who stands still.
  void StartAttack(EPerson& rowdy, EPerson& victim);

  int32_t GetRowdyId() const { return mRowdyId; }
  int32_t GetVictimId() const { return mVictimId; }
  void SetVictimId(int32_t id) { mVictimId = id; }
  float GetMaxDistance() const { return mMaxDistance; }
  float GetResistance() const { return mResistance; }

 private:
  float mMaxDistance = 50.0f;
  float mResistance = 3.0f;
  int32_t mRowdyId = -1;
  int32_t mVictimId = -1;
};

// A civilian sets one house after another on fire.
class EFPArsonist final : public EFreeplayEvent {
 public:
  EFPArsonist();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  // Not scaled by the time zone.
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Once the arsonist is gone: the fire check (solved when the fires are out and an object
  // survived); a dead arsonist: the countdown, then lost.
  void Update() override;
  void ReleaseHiddenStart() override;

  // A house or enterable house near the arsonist that does not burn and has fire objects.
  EGenericObject* FindTarget(const EPerson& arsonist) const;

  int32_t GetArsonistId() const { return mArsonistId; }
  float GetMaxDistance() const { return mMaxDistance; }
  float GetTimeToNextArson() const { return mTimeToNextArson; }

 private:
  float mMaxDistance = 50.0f;
  float mTimeToNextArson = 45.0f;
  int32_t mArsonistId = -1;
};

// A dog walking about turns rabid and bites passers-by.
class EFPRabidDog final : public EFreeplayEvent {
 public:
  EFPRabidDog();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Solved once the dog is gone or dead and nobody of the event is injured; a dead person
  // starts the countdown, at whose end the event's persons go (retried each tick while one
  // cannot), a dog still healthy is killed and the event is lost.
  void Update() override;
  void ReleaseHiddenStart() override;
  void FinishAndRelease(bool success);

  // A victim within the radius of the animal (the rowdy's rules); null when none. The rabid dog's
  // and the hydrophobia dogs' observers search with it.
  EPerson* FindVictim(const EPerson& dog, float radius) const;
  // The animal, an escaping attacker again, runs at the victim and bites it; the victim becomes
  // the event's victim.
  void StartAttack(EPerson& dog, EPerson& victim);

  int32_t GetDogId() const { return mDogId; }
  int32_t GetVictimId() const { return mVictimId; }
  float GetMaxDistance() const { return mMaxDistance; }
  float GetResistance() const { return mResistance; }

 private:
  float mMaxDistance = 50.0f;
  float mResistance = 100.0f;
  int32_t mDogId = -1;
  int32_t mVictimId = -1;
};

// Rabid dogs around a hidden placeholder, each sent at a different civilian.
class EFPHydrophobia final : public EFreeplayEvent {
 public:
  EFPHydrophobia();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Also collects and hides the "hydrophobiadog" placeholders.
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Lost when somebody of the event died; solved once every dog is out of action and nobody of
  // the event is infected, injured or dead.
  void Update() override;

  bool IsVictim(int32_t id) const;
  void AddVictim(int32_t id) { mVictims.push_back(id); }

  const std::vector<int32_t>& GetPlaceholders() const { return mDogPlaceholders; }
  const std::vector<int32_t>& GetDogs() const { return mDogs; }
  const std::vector<int32_t>& GetVictims() const { return mVictims; }
  int32_t GetCountSpawnDogs() const { return mCountSpawnDogs; }
  float GetAttackRadius() const { return mAttackRadius; }
  int32_t GetMapType() const { return mMapType; }

 private:
  std::vector<int32_t> mDogPlaceholders;
  std::vector<int32_t> mDogs;
  std::vector<int32_t> mVictims;
  int32_t mCountSpawnDogs = 4;
  float mAttackRadius = 500.0f;
  int32_t mMapType = -1;
};

// A pack of two to four dogs of one placeholder group goes for a person lying injured.
class EFPSavageDogs final : public EFreeplayEvent {
 public:
  EFPSavageDogs();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Also collects and hides the "savagedog<group>" placeholders (group = number − 1).
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // A target taken away gives -3 before any kill, -4 after; solved once every dog is dead or
  // gone. Lost through the dog observers once the pack killed somebody.
  void Update() override;

  // An injured (not dead) person lying free in the placement area, or -2; stored and answered.
  int32_t PickInjuredTarget();
  // A person near the dog (no animal, free, within "AttackRadius"), or -3; stored and answered.
  int32_t PickTargetNear(const EPerson& dog);

  // The observers' part: a kill, and the hunting flag.
  void AddKill() { ++mKillCount; }
  int32_t GetKillCount() const { return mKillCount; }
  int32_t GetTargetId() const { return mTargetId; }
  void SetTargetId(int32_t id) { mTargetId = id; }
  bool IsAttacking() const { return mAttacking; }
  void SetAttacking(bool attacking) { mAttacking = attacking; }

  // (identifier, group) per placeholder.
  const std::vector<std::pair<int32_t, int32_t>>& GetPlaceholders() const { return mDogPlaceholders; }
  const std::vector<int32_t>& GetDogs() const { return mDogs; }
  float GetAttackRadius() const { return mAttackRadius; }

 private:
  std::vector<std::pair<int32_t, int32_t>> mDogPlaceholders;
  std::vector<int32_t> mDogs;
  int32_t mKillCount = 0;
  int32_t mTargetId = -1;
  float mAttackRadius = 250.0f;
  bool mAttacking = false;
};
