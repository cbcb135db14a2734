// The animal role: each kind's speed and death cry, the grazing animals and pets, the birds, the
// walking dove that flees from people, the attacking wolf and the polar bear; the record tails.
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "engine/profiling.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actors/stream_bytes.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"

using personimpl::RandomFloat;

namespace {

// Length of kKinds and the upper bound for a kind. Kinds index that table directly, so its rows
// must stay in the order of the kind numbers, and ReadFromStream and SerializeFrom let in just 0
// to 15.
constexpr int32_t kKindCount = 16;

// What a kind does and how it sounds.
struct AnimalKind {
  float speedFactor;     // times s (2 running, 1 walking)
  const char* deathCry;  // null: none
  bool grazes;
  const char* sounds[2];  // the wander sounds, played at rand() mod chance equal to 2 and 4
  // A divisor, so at least 1. With 18, each of the two sounds comes in 1 of 18 draws; with 1 the
  // remainder is 0 and neither can play.
  int soundChance;
  const char* pathSounds[2];  // on a path, half each (one: that one)
  float pathSoundBase;
  // Also a divisor. The next path sound follows after the base plus 0 to span - 1 seconds: base 10
  // and span 30 give 10 to 39 seconds.
  int pathSoundSpan;
  const char* idles[2];  // the idle animations, half each (one: that one)
};

// Kinds 14 and 15 have speeds of their own (GetSpeed).
const AnimalKind kKinds[kKindCount] = {
    {2.0f, nullptr, false, {nullptr, nullptr}, 1, {nullptr, nullptr}, 0, 1, {nullptr, nullptr}},
    {1.4f, "Catty03", true, {"Catty01", "Catty02"}, 18, {"Catty01", "Catty02"}, 10, 30, {"wait1", "wait2"}},
    {2.0f, "Sheepisch03", true, {"sheepish01", "sheepish02"}, 20, {"sheepish01", "sheepish02"}, 9, 25, {"idle", "idle2"}},
    {1.7f, "Cowish03", true, {"Cowish01", "Cowish02"}, 20, {"Cowish01", "Cowish02"}, 14, 27, {"idle", "idle2"}},
    {2.5f, nullptr, false, {nullptr, nullptr}, 1, {nullptr, nullptr}, 0, 1, {nullptr, nullptr}},
    {3.0f, "Horsey04", true, {"Horsey02", "Horsey03"}, 24, {"Horsey02", "Horsey03"}, 12, 31, {"idle", nullptr}},
    {1.9f, nullptr, true, {nullptr, nullptr}, 1, {nullptr, nullptr}, 0, 1, {"idle", "idle2"}},
    {3.0f, nullptr, false, {nullptr, nullptr}, 1, {"Crowish01", "Crowish02"}, 14, 24, {nullptr, nullptr}},
    {3.0f, nullptr, false, {nullptr, nullptr}, 1, {"Dovey02", nullptr}, 20, 60, {nullptr, nullptr}},
    {2.8f, nullptr, false, {nullptr, nullptr}, 1, {"seagull01", nullptr}, 10, 18, {nullptr, nullptr}},
    {6.0f, nullptr, false, {nullptr, nullptr}, 1, {nullptr, nullptr}, 15, 25, {nullptr, nullptr}},
    {1.0f, nullptr, true, {"Dovey02", nullptr}, 18, {"Dovey02", nullptr}, 20, 60, {"idle", "idle2"}},
    {2.0f, "Polarbear04", false, {nullptr, nullptr}, 1, {"Polarbear01", nullptr}, 8, 25, {nullptr, nullptr}},
    {2.6f, "Dog03", true, {"Dog01", "Dog04"}, 25, {"Dog04", nullptr}, 10, 28, {"idle", nullptr}},
    {1.0f, nullptr, false, {nullptr, nullptr}, 1, {nullptr, nullptr}, 0, 1, {nullptr, nullptr}},
    {1.0f, "wolf03", false, {nullptr, nullptr}, 1, {nullptr, nullptr}, 0, 1, {nullptr, nullptr}},
};

bool IsBird(int32_t kind) {
  return kind == PersonRoleAnimal::kCrow || kind == PersonRoleAnimal::kFlyingDove || kind == PersonRoleAnimal::kSeagull;
}

// One of one or two names: half each by the parity of a draw.
const char* PickOfTwo(const char* const names[2]) {
  // A missing second name costs no draw. If both are null the result is null, which PlaySound and
  // PlayAnimalAnimation ignore.
  if (names[1] == nullptr) return names[0];
  return BLRand15() % 2 == 0 ? names[0] : names[1];
}

// Plays the animation and remembers it as the animal's current one (as the person's own
// animation choosers do), so the tick's checks and the tests see what plays.
void PlayAnimalAnimation(EPerson& animal, const char* name) {
  if (name == nullptr) return;
  animal.mAnimationName = BLString(name);
  animal.PlayAnimation(name);
}

using personimpl::MayReplace;

// Fills a list of the caller's own, empty without a scene. Callers loop over it while stimuli and
// actions are started, which may query the grid again. The searching animal can be in the list
// itself, so each caller skips its owner.
std::vector<Actor*> PersonsAround(const eng::Vec3& at, float radius) {
  std::vector<Actor*> found;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return found;
  if (scene->mGrid.FindObjects(at.x, at.y, at.z, radius, AK_PERSON)) found = scene->mGrid.GetResults();
  return found;
}

// The prey of a wolf must stand on ground that the terrain-class column allows; without a route
// finder every place does.
bool StandsOnWolfGround(const EPerson& prey) {
  const ERouteFinder* routes = ERouteFinder::Get();
  return routes == nullptr || routes->GetTerrainValue(PersonRoleAnimal::kWolfPreyColumn, prey.mPosition) != 0.0f;
}

}  // namespace

// The first sound is due 5 to 29 seconds of counted time after creation, which spreads out the
// calls of animals placed together.
PersonRoleAnimal::PersonRoleAnimal(EPerson* owner)
    : PersonRoleInfo(PRT_ANIMAL, owner), mSoundTimer(5.0f + static_cast<float>(BLRand15() % 25)) {}

// Builds the full sample address from a bare name: "Dog01" gets ".wav" appended, while
// "wolf04.WAV" has its dot fourth from the end and stays as it is.
BLWString PersonRoleAnimal::SoundUrl(const char* name) {
  BLWString url(u"mod:Audio/FX/Animals/");
  BLString file(name);
  // The attacking wolf's growls carry an upper-case extension of their own.
  const bool hasExtension = file.GetLength() > 4 && file.GetText()[file.GetLength() - 4] == '.';
  if (!hasExtension) file += ".wav";
  for (const char* c = file.GetText(); *c != 0; ++c) {
    // The step through unsigned char keeps bytes above 127 from being sign-extended into wrong
    // wide characters.
    const char16_t wide[2] = {static_cast<char16_t>(static_cast<unsigned char>(*c)), 0};
    url += wide;
  }
  return url;
}

void PersonRoleAnimal::PlaySound(const char* name) const {
  if (name == nullptr || mOwner == nullptr) return;
  GetPersonSounds().PlaySample3D(SoundUrl(name).GetText(), mOwner->mPosition);
}

void PersonRoleAnimal::CopyFrom(const PersonRoleInfo& other) {
  PersonRoleInfo::CopyFrom(other);
  // Any role may be passed in. The cast gives null for one that is not an animal, and then the
  // base part is all that is copied.
  const auto* animal = dynamic_cast<const PersonRoleAnimal*>(&other);
  if (animal == nullptr || animal == this) return;
  mWandering = animal->mWandering;
  mSoundTimer = animal->mSoundTimer;
  mVictimId = animal->mVictimId;
  mVictimPoint = animal->mVictimPoint;
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool PersonRoleAnimal::WriteToStream(BLFile* file) {
  // The stream form holds the base record and then the kind, in the order ReadFromStream expects.
  // Wandering state, sound timer and victim are stored by SerializeTo.
  return PersonRoleInfo::WriteToStream(file) && WriteStreamBytes(file, &mBehaviour, sizeof(mBehaviour));
}

bool PersonRoleAnimal::ReadFromStream(BLFile* file, uint32_t version) {
  eng::ProfileScope profile("PersonRoleAnimal");
  if (!PersonRoleInfo::ReadFromStream(file, version)) return false;
  int32_t kind = 0;
  if (!ReadStreamBytes(file, &kind, sizeof(kind))) return false;
  // An unknown kind, say -1 or 16, becomes kNormal instead of failing the load, so later lookups
  // in kKinds stay within the table.
  mBehaviour = kind >= 0 && kind < kKindCount ? kind : kNormal;
  if (IsBird(mBehaviour) && mOwner != nullptr) {
    // Birds fly on their paths and ignore stimuli. (The person's record counts the bird.)
    mOwner->SetPlacement(6);
    mOwner->mTerrainClass = 8;
    // With bit 0 set, EPerson::OnStimulus still records a stimulus but starts no flight at once,
    // except for the energy type.
    mOwner->mReactionMode = 1;
  }
  return true;
}

bool PersonRoleAnimal::SerializeTo(BLArchive& archive) {
  if (!PersonRoleInfo::SerializeTo(archive)) return false;
  // SerializeFrom reads these seven values in exactly this order, so a change here needs the same
  // change there. The point's fourth component is not stored; reading sets it to 1.
  archive.WriteInt32(mWandering);
  archive.WriteInt32(mBehaviour);
  archive.WriteFloat(mSoundTimer);
  archive.WriteInt32(mVictimId);
  archive.WriteFloat(mVictimPoint.x);
  archive.WriteFloat(mVictimPoint.y);
  archive.WriteFloat(mVictimPoint.z);
  return !archive.HasFailed();
}

bool PersonRoleAnimal::SerializeFrom(BLArchive& archive) {
  if (!PersonRoleInfo::SerializeFrom(archive)) return false;
  // The values are read into locals first, so a failed or refused archive leaves the animal's own
  // fields untouched. The base part has been read by then.
  int32_t wandering = 0, kind = 0, victim = -1;
  float timer = 0.0f;
  eng::Vec4 point{0.0f, 0.0f, 0.0f, 1.0f};
  archive.ReadInt32(wandering);
  archive.ReadInt32(kind);
  archive.ReadFloat(timer);
  archive.ReadInt32(victim);
  archive.ReadFloat(point.x);
  archive.ReadFloat(point.y);
  archive.ReadFloat(point.z);
  // A timer that is not a number or is infinite would never fall below zero, and the animal would
  // stay silent for good.
  if (archive.HasFailed() || !std::isfinite(timer) || !std::isfinite(point.x) || !std::isfinite(point.y) ||
      !std::isfinite(point.z))
    return false;
  mWandering = wandering;
  mBehaviour = kind >= 0 && kind < kKindCount ? kind : kNormal;
  mSoundTimer = timer;
  mVictimId = victim;
  mVictimPoint = point;
  return true;
}

// ------------------------------------------------------------------------------------------
// Speed and death cry
// ------------------------------------------------------------------------------------------

float PersonRoleAnimal::GetSpeed() const {
  // Comes before the owner and kind checks: a rescue dog has this speed whatever its kind and
  // whether or not it can run.
  if (mIsRescueDog) return 4.0f;
  if (mOwner == nullptr) return 0.0f;
  if (mBehaviour < 0 || mBehaviour >= kKindCount) return PersonRoleInfo::GetSpeed();
  const bool run = mOwner->CanRun();
  if (mBehaviour == 14) return 7.0f;
  if (mBehaviour == 15) return 2.5f * (run ? 3.0f : 1.0f);
  // Kind 1, for example, has factor 1.4 and moves at 2.8 when it can run, otherwise at 1.4.
  return kKinds[mBehaviour].speedFactor * (run ? 2.0f : 1.0f);
}

void PersonRoleAnimal::OnLyingDown() {
  if (mBehaviour < 1 || mBehaviour >= kKindCount) return;
  PlaySound(kKinds[mBehaviour].deathCry);
}

// ------------------------------------------------------------------------------------------
// The kinds' steps
// ------------------------------------------------------------------------------------------

void PersonRoleAnimal::Update() {
  if (mOwner == nullptr) return;
  switch (mBehaviour) {
    case kCat:
    case kSheep:
    case kCow:
    case kHorse:
    case kDeer:
    case kDog: Graze(); break;
    case kWalkingDove:
      // Flight comes first: once OnStimulus has queued the escape, Wander finds actions in the
      // list and leaves them alone. The other way round, a stroll or idle animation would start
      // just to be replaced.
      FleeFromPersons();
      Graze();
      break;
    case kCrow:
    case kFlyingDove:
    case kSeagull: UpdateBird(); break;
    case kAttackingWolf: UpdateWolf(); break;
    case kPolarBear: UpdateBear(); break;
    default: break;
  }
}

// Takes one tick off per call, so it may be called at most once per update. It does not rewind:
// the caller must set mSoundTimer again, or it returns true on every following tick.
bool PersonRoleAnimal::SoundTimerRanOut() {
  mSoundTimer -= TickLength();
  return mSoundTimer < 0.0f;
}

// Starts a rest or a walk for an animal with nothing to do and returns true if it chose one. After
// false with an empty action list, the next update tries again with new draws.
bool PersonRoleAnimal::Wander() {
  EPerson* owner = mOwner;
  if (owner->HasActions()) return false;
  // Half the draws give a rest of 0 to 14 seconds.
  if (BLRand15() % 2 == 0) {
    if (MayReplace(*owner)) owner->PushAction<EActionWait>(APM_REPLACE, static_cast<float>(BLRand15() % 15));
    mWandering = 0;
    return true;
  }
  // Each axis is shifted on its own: a draw of 0.9 moves the target 400 units, one of 0.5 not at
  // all. The height stays the owner's until the route finder is asked.
  eng::Vec3 target{owner->mPosition.x + (RandomFloat() - 0.5f) * 1000.0f,
                   owner->mPosition.y + (RandomFloat() - 0.5f) * 1000.0f, owner->mPosition.z};
  SceneRouteFinder& routes = GetSceneRouteFinder();
  // The search widens step by step and stops at the first radius that succeeds, so a near place is
  // preferred to a far one.
  if (!routes.FindFreePosition(owner, target, 200.0f, 0.5f, 0) && !routes.FindFreePosition(owner, target, 500.0f, 0.5f, 0) &&
      !routes.FindFreePosition(owner, target, 2000.0f, 0.5f, 0))
    return false;
  EScene* scene = EScene::Get();
  // A map without outer boundary points sets no limit here.
  if (scene != nullptr && scene->mMapOuterBoundaries.GetPointCount() > 0 &&
      !scene->mMapOuterBoundaries.Contains(target.x, target.y))
    return false;
  if (!routes.FindFreePosition(owner, target, 50.0f, 0.5f, 0)) return false;
  // No walk into the heat of a fire.
  if (owner->GetHeatAt(target) > 0.0f) return false;
  if (!MayReplace(*owner)) return false;
  owner->MoveToPoint(APM_REPLACE, eng::Vec4{target.x, target.y, target.z, 1.0f}, false);
  owner->PushAction<EActionWait>(APM_APPEND, RandomFloat());
  // Tells Graze that the animal is walking, so it does not play a standing idle animation over the
  // walk.
  mWandering = 1;
  return true;
}

bool PersonRoleAnimal::Graze() {
  EPerson* owner = mOwner;
  // There is no range check here: Update calls this just for the kinds named in its switch.
  const AnimalKind& kind = kKinds[mBehaviour];
  // Deer skip this branch, so their path does not keep them from reaching Wander.
  if (mBehaviour != kDeer && owner->IsFollowingPath()) {
    // A herd led along a path: only its sounds.
    if (SoundTimerRanOut()) {
      PlaySound(PickOfTwo(kind.pathSounds));
      mSoundTimer = kind.pathSoundBase + static_cast<float>(BLRand15() % kind.pathSoundSpan);
    }
    return false;
  }
  // Sounds and idle animations are drawn once per newly chosen rest or walk, not on every tick.
  if (!Wander()) return false;
  if (kind.sounds[0] != nullptr) {
    const int r = BLRand15() % kind.soundChance;
    if (r == 2) PlaySound(kind.sounds[0]);
    if (r == 4 && kind.sounds[1] != nullptr) PlaySound(kind.sounds[1]);
  }
  if (mWandering == 0 && kind.idles[0] != nullptr) PlayAnimalAnimation(*owner, PickOfTwo(kind.idles));
  return true;
}

void PersonRoleAnimal::FleeFromPersons() {
  EPerson* owner = mOwner;
  // The reach is drawn anew on each update, so the dove does not react at one fixed distance.
  const float reach = 40.0f + RandomFloat() * 70.0f;
  for (Actor* actor : PersonsAround(owner->mPosition, reach)) {
    EPerson* person = ToPerson(actor);
    if (person == nullptr || person == owner || person->IsAnimal()) continue;
    // Type 5 is the vehicle stimulus, so the dove dodges sideways out of the person's path. A
    // strength of at least 100 is far above the flight threshold of 3. From rest, the flight
    // distance is capped at 70 and, with no new stimulus, loses 7 per fire turn, ending on the
    // tenth.
    owner->OnStimulus(5, 100.0f + RandomFloat() * 70.0f, person->GetId());
    return;
  }
}

void PersonRoleAnimal::UpdateBird() {
  EPerson* owner = mOwner;
  const int ticksPerSecond = static_cast<int>(std::lround(1.0f / TickLength()));
  const int m = mBehaviour == kFlyingDove ? 5 : 9;
  // Each animation has one hit among m seconds' worth of ticks. With 20 ticks a second a flying
  // dove draws from 100 numbers, so each starts about every 5 seconds on average, and every 9 for
  // other birds.
  const int n = BLRand15() % (m * ticksPerSecond);
  if (n == 4) PlayAnimalAnimation(*owner, "flying");
  if (n == 9) PlayAnimalAnimation(*owner, "gliding");
  if (SoundTimerRanOut()) {
    const AnimalKind& kind = kKinds[mBehaviour];
    PlaySound(PickOfTwo(kind.pathSounds));
    mSoundTimer = kind.pathSoundBase + static_cast<float>(BLRand15() % kind.pathSoundSpan);
  }
}

void PersonRoleAnimal::UpdateWolf() {
  EPerson* owner = mOwner;
  if (!owner->IsFollowingPath()) {
    // Brings the wolf back to its path once the queued attack and wait are over.
    if (!owner->HasActions()) owner->SetPathByNameW(owner->mStandardPath.GetText(), true, 0.0f);
    return;
  }
  if (SoundTimerRanOut()) {
    PlaySound(BLRand15() % 2 == 0 ? "wolf04.WAV" : "wolf05.WAV");
    mSoundTimer = 15.0f + static_cast<float>(BLRand15() % 25);
  }
  if (owner->IsWaiting()) return;
  for (Actor* actor : PersonsAround(owner->mPosition, kWolfReach)) {
    EPerson* prey = ToPerson(actor);
    // The injured are passed over. The first person in the list that passes all checks is taken,
    // not the nearest.
    if (prey == nullptr || prey == owner || prey->mInjuryState >= 1) continue;
    const PersonRoleInfo* role = prey->GetRole();
    // Wolves never hunt each other, nor rescue dogs.
    if (prey->IsAnimal() && role != nullptr && role->GetBehaviour() == kAttackingWolf) continue;
    if (prey->IsRescueDog()) continue;
    if (!StandsOnWolfGround(*prey)) continue;
    // Dropping the path also marks the hunt: until the path is set again, updates end at the first
    // check and choose no second prey.
    owner->SetPath(nullptr, true, 0.0f, false);
    if (MayReplace(*owner)) owner->MoveToObject(APM_REPLACE, prey, 0, 0, 50, 200);
    // Appended behind the approach, so the wolf attacks after its move and then pauses for 2
    // seconds.
    owner->PushAction<EActionWolfAttack>(APM_APPEND, prey, 0, 0, 0.25f);
    owner->PushAction<EActionWait>(APM_APPEND, 2.0f);
    if (BLRand15() % 6 == 1) PlaySound("wolf01");
    return;
  }
}

void PersonRoleAnimal::UpdateBear() {
  EPerson* owner = mOwner;
  EPerson* victim = nullptr;
  // 1. A shot provokes the bear, however far the shooter stands.
  for (const EPersonStimulus& stimulus : owner->mStimuli) {
    // The stimuli are still there because EPerson::Tick runs the role before it clears them on a
    // fire turn. A source id of -1 means OnStimulus found no source actor.
    if (stimulus.mType != 2 || stimulus.mSourceId < 0) continue;
    victim = personimpl::FindScenePerson(stimulus.mSourceId);
    if (victim != nullptr) {
      PlaySound("Polarbear02");
      break;
    }
  }
  // 2. The search for the nearest squad member or civilian.
  if (victim == nullptr && mVictimId == -1) {
    const float boxHeight = owner->GetBoxMax().z - owner->GetBoxMin().z;
    float best = 0.0f;
    for (Actor* actor : PersonsAround(owner->mPosition, kBearReach)) {
      EPerson* person = ToPerson(actor);
      if (person == nullptr || person == owner || person->mInjuryState >= 1) continue;
      const int role = person->GetRoleType();
      if (role != PRT_SQUAD && role != PRT_CIVILIAN) continue;
      const eng::Vec3 offset = person->mPosition - owner->mPosition;
      if (std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) > kBearReach) continue;
      // Anyone more than the bear's own height above or below is out of the question, however near
      // on the map.
      if (std::fabs(offset.z) > boxHeight) continue;
      // Both must be in the same house, or both in none.
      if (person->GetOpenHouse() != owner->GetOpenHouse()) continue;
      const float d = owner->GetEdgeDistance2D(*person);
      // The first candidate is taken whatever its distance, so the starting value of best is never
      // compared.
      if (victim == nullptr || d < best) {
        victim = person;
        best = d;
      }
    }
  }
  // 3.
  if (!owner->HasActions()) mVictimId = -1;
  // An idle bear has just forgotten its victim, so the same person can be taken up again. While
  // actions run, repeated shots from the current victim change nothing and do not restart the
  // chase.
  if (victim != nullptr && victim->GetId() != mVictimId) {
    owner->ClearActions();
    owner->SetPath(nullptr, true, 0.0f, false);
    mVictimId = victim->GetId();
  }
  // 4. No victim: the bear walks its path.
  EPerson* current = personimpl::FindScenePerson(mVictimId);
  if (mVictimId == -1) {
    if (!owner->IsFollowingPath()) owner->SetPathByNameW(owner->mStandardPath.GetText(), true, 0.0f);
    if (SoundTimerRanOut()) {
      PlaySound("Polarbear01");
      mSoundTimer = 8.0f + static_cast<float>(BLRand15() % 25);
    }
    return;
  }
  // The victim is no longer in the scene. The id is dropped, and the next update may search again.
  if (current == nullptr) {
    mVictimId = -1;
    return;
  }
  // 5. Close enough to fight.
  if (owner->GetEdgeDistance2D(*current) < kBearFistReach) {
    // Without the check for a running fight, each tick in reach would replace the fight with a new
    // one and repeat the growl.
    if (!owner->HasAction("EActionFistFight") && MayReplace(*owner)) {
      owner->PushAction<EActionFistFight>(APM_REPLACE, current, 0, 1.0f);
      PlaySound("Polarbear03");
    }
    return;
  }
  // 6. The chase.
  if (!owner->HasActions() && MayReplace(*owner)) {
    // Notes where the victim stood when this chase began. A new route is queued when the action
    // list is empty, not on every tick.
    mVictimPoint = {current->mPosition.x, current->mPosition.y, current->mPosition.z, 1.0f};
    owner->PushAction<EActionFindPath>(APM_REPLACE, current, 25u, 0.0f, 20.0f, 20.0f);
  }
}
