// The freeplay kinds that set something loose on the map along prepared paths: EFPJailbreak
// releases prisoners from the hidden "prisoner" templates of a walled yard, some of them armed,
// who hide until the police drone uncovers them and then flee along the nearest "escapepath";
// EFPKillerBees sends one bee swarm along one of the paths "killerbeepath1" to "killerbeepath4",
// EMPKillerBees (the multiplayer form) several at once along "killerbeepath0" to
// "killerbeepath3", each swarm stinging the persons it passes. The escape observer (type 28)
// follows one prisoner, the swarm observer (type 35) steers one swarm. Kinds and observers hold
// persons, swarms and paths by identifier, looked up on use. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay_observer.h"

class EPath;

namespace fpevents {
// The maker of the group: the kind of one of the three type names, null for any other.
std::unique_ptr<EFreeplayEvent> MakeSwarmKind(const char* typeName);
}  // namespace fpevents

namespace fpswarm {
inline constexpr int32_t kEscapeObserverType = 28;
inline constexpr int32_t kSwarmObserverType = 35;
inline constexpr const char16_t* kPrisonerName = u"prisoner";
inline constexpr const char* kEscapePrefix = "escapepath";
inline constexpr const char* kSwarmPrototype = "mod:Prototypes/Objects/Misc/bees01.zqp";
inline constexpr const char* kSwarmSound = "mod:Audio/FX/animals/freeplay_killerbees.wav";
inline constexpr const char* kSwarmPathPrefix = "killerbeepath";
inline constexpr int32_t kPathSlots = 4;
// Draws of a path slot before a swarm gives up.
inline constexpr int32_t kPathDraws = 100;
// The gangster behaviours of a released prisoner: armed, and fleeing unarmed.
inline constexpr int32_t kArmedBehaviour = 1;
inline constexpr int32_t kUnarmedBehaviour = 5;

// Enters the load creators of the two observers; repeatable.
void RegisterSwarmObservers();

// The swarm object made from the swarm prototype at the path's start, following the path; null
// when the prototype or the object cannot be had (nothing is left on the map then).
EGenericObject* MakeSwarm(EPath& path);
}  // namespace fpswarm

// Prisoners break out and hide; the police must catch them before the time runs out.
class EFPJailbreak final : public EFreeplayEvent {
 public:
  EFPJailbreak();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Also collects and hides the "prisoner" templates.
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // The timer runs while a released prisoner is free; at "timeToFail" the free ones show and
  // flee and the event is lost. Solved once every remaining prisoner sits in a vehicle, or none
  // is left.
  void Update() override;

  const std::vector<int32_t>& GetPrisoners() const { return mPrisoners; }
  const std::vector<int32_t>& GetReleased() const { return mReleased; }
  int32_t GetReleasedCount() const { return mReleasedCount; }
  int32_t GetMinCount() const { return mMinCountPrisoner; }
  int32_t GetMaxCount() const { return mMaxCountPrisoner; }
  int32_t GetMaxArmed() const { return mMaxCountArmedPrisoner; }
  float GetDroneRadius() const { return mDroneRadius; }
  float GetTimeToFail() const { return mTimeToFail; }
  float GetElapsed() const { return mElapsed; }
  int32_t GetMapType() const { return mMapType; }

 private:
  int32_t mMinCountPrisoner = 2;
  int32_t mMaxCountPrisoner = 2;
  int32_t mMaxCountArmedPrisoner = 0;
  int32_t mArmedLeft = 0;
  float mDroneRadius = 250.0f;
  int32_t mReleasedCount = 0;
  float mTimeToFail = 600.0f;
  float mElapsed = 0.0f;
  std::vector<int32_t> mPrisoners;
  std::vector<int32_t> mReleased;
  int32_t mMapType = -1;
};

// One bee swarm along one of four prepared paths.
class EFPKillerBees final : public EFreeplayEvent {
 public:
  EFPKillerBees();
  bool SerializeTo(BLArchive& archive) override;
  // The slots close up over stored names the scene does not have; a stored sound plays again
  // at the swarm.
  bool SerializeFrom(BLArchive& archive) override;
  // Four slots for "killerbeepath1" to "killerbeepath4" (-1 where the map lacks one).
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Once the swarm is done: solved when nobody of the event is injured or dead, lost at a death,
  // otherwise waiting for the injured to be taken away.
  void Update() override;
  void FinishAndRelease(bool success);

  // The swarm observer's report of the path's end: the swarm's sound stops.
  void OnSwarmFinished();

  // The path slots by identifier (-1 an empty slot).
  const std::vector<int32_t>& GetPaths() const { return mPaths; }
  float GetAttackRadius() const { return mAttackRadius; }
  bool IsSwarmDone() const { return mSwarmDone; }
  int32_t GetSwarmId() const { return mSwarmId; }
  int32_t GetSoundHandle() const { return mSoundHandle; }

 private:
  float mAttackRadius = 5000.0f;
  bool mSwarmDone = false;
  std::vector<int32_t> mPaths;
  int32_t mSwarmId = -1;
  int32_t mSoundHandle = -1;
};

// Several bee swarms at once, each along a path of its own.
class EMPKillerBees final : public EFreeplayEvent {
 public:
  EMPKillerBees();
  bool SerializeTo(BLArchive& archive) override;
  // The slots keep their indices (-1 where a stored name names no path); the used paths are
  // not stored, so every path is free after a load.
  bool SerializeFrom(BLArchive& archive) override;
  // Four slots for "killerbeepath0" to "killerbeepath3".
  void Init() override;
  float GetAverageFrequency() const override;
  // Every swarm's path and the prototype are settled before the first swarm is made, so a run
  // that cannot make all its swarms leaves nothing on the map.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Once every swarm has finished: solved when nobody of the event is injured or dead, lost at
  // a death, otherwise waiting.
  void Update() override;

  // A swarm reached its path's end: one swarm fewer, its sounds stop.
  void OnSwarmFinished(EGenericObject* swarm);
  bool IsPathUsed(int32_t index) const;

  const std::vector<int32_t>& GetPaths() const { return mPaths; }
  const std::vector<int32_t>& GetUsedPaths() const { return mUsedPaths; }
  float GetAttackRadius() const { return mAttackRadius; }
  int32_t GetNumOfSwarms() const { return mNumOfSwarms; }
  int32_t GetActiveSwarms() const { return mActiveSwarms; }

 private:
  float mAttackRadius = 5000.0f;
  int32_t mNumOfSwarms = 2;
  int32_t mActiveSwarms = 0;
  std::vector<int32_t> mUsedPaths;
  std::vector<int32_t> mPaths;
};

// Type 28: one released prisoner. Once the prisoner shows, it flees along the nearest
// "escapepath"; at that path's end the jailbreak is lost. A helicopter following the prisoner
// holds its path motion while it follows.
class EFPObserverJailbreak final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = fpswarm::kEscapeObserverType;
  explicit EFPObserverJailbreak(int32_t prisonerId);
  EFPObserverJailbreak() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;

  bool IsDone() const { return mDone; }
  bool IsEscapePending() const { return mEscapePending; }
  int32_t GetPrisonerId() const { return mPrisonerId; }

 private:
  bool mDone = false;
  int32_t mPrisonerId = -1;
  bool mEscapePending = true;
};

// Type 35: one bee swarm along its path. While idle between attacks it picks a person within the
// attack radius and stings it; a hazmat firefighter is stung once and then spared. At the path's
// end it tells its event and the swarm leaves the map.
class EFPObserverKillerBees final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = fpswarm::kSwarmObserverType;
  EFPObserverKillerBees(EPath& path, float attackRadius, EGenericObject& swarm, int32_t eventId, bool singleSwarm);
  EFPObserverKillerBees() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  // Fails when the stored path is not on the map.
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;

  // The person the swarm would attack now (uniform among the candidates), null when none.
  EPerson* ChooseVictim(const EGenericObject& swarm) const;

  bool IsDone() const { return mDone; }
  bool IsSingleSwarm() const { return mSingleSwarm; }
  const BLWString& GetPathName() const { return mPathName; }
  float GetAttackRadius() const { return mAttackRadius; }
  int32_t GetSwarmId() const { return mSwarmId; }
  int32_t GetEventNumber() const { return mEventId; }
  const std::vector<int32_t>& GetSpared() const { return mSpared; }

 private:
  bool mDone = false;
  bool mSingleSwarm = false;
  BLWString mPathName;
  float mAttackRadius = 5000.0f;
  int32_t mSwarmId = -1;
  int32_t mEventId = -1;
  std::vector<int32_t> mSpared;
};
