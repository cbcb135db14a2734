/*
 * Starts and judges six kinds of street crime. A trigger picks qualifying persons at random,
 * queues their actions or changes their role, tags the offender with the event's number and hands
 * back the place; 0 means nothing was started, 1 a start that is not yet active, 2 an event
 * running at once. The offender is kept as an id, not as a pointer, and looked up again on each
 * update, so his removal from the scene shows as a failed lookup. That lookup, his death or his
 * capture then decides how an active event ends. Each record stores the offender's id and the
 * loaded settings behind the base record.
 */
#include "game/freeplay/events/crime_events.h"

#include <cmath>
#include <cstring>
#include <string>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/become_actions.h"
#include "game/actions/bomb_actions.h"
#include "game/actions/chopper_crash.h"
#include "game/actions/fight_actions.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/police_actions.h"
#include "game/actions/rescue_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/use_action.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/shooting_observers.h"
#include "game/freeplay/events/street_observers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_environment.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

// The kinds' own fields follow the base record in archives of kKindRecordsVersion and later, both
// ways: an archive of an older version holds the base record only, as the stand-ins wrote it.
namespace {

// The observer types of the crime kinds.
constexpr int32_t kCrimePickpocketObserver = EFPObserverPickpocketing::kType;
constexpr int32_t kCrimeMurdererObserver = EFPObserverMurderer::kType;
constexpr int32_t kCrimeBomberObserver = EFPObserverBomber::kType;

// Compared with GetInjuryState. The code below takes 0 or less as unhurt and anything above as
// injured, so this value must stay apart from the plain injury tests.
constexpr int32_t kCrimeDeadState = 3;
constexpr int32_t kCrimeBehaviourRunningAmok = 10;
constexpr int32_t kCrimeShopThiefArmed = 4;
constexpr int32_t kCrimeShopThiefUnarmed = 5;
constexpr int32_t kCrimeMurderShotPower = 5000;
constexpr int32_t kCrimeMurderApproach = 36;
constexpr int32_t kCrimeCarApproach = 4;

// The time-zone factor of the running time zone (1 without a controller or zones).

// A hidden start given up: the person it set going, while still a civilian at large, drops the
// crime queued for him and keeps his place no longer; he loses the event's tag, the kind's
// observer goes (type -1: none) and the kind forgets him.
void CrimeCallOff(int32_t& personId, int32_t eventId, int32_t observerType) {
  // The person may be gone by now. The observer and the stored id are cleaned up all the same, so
  // the kind is free again in either case.
  if (EPerson* person = fpevents::FindPersonById(personId)) {
    // Somebody who has already turned gangster, is linked to another person or sits in a vehicle
    // keeps his actions: clearing them would break off what is being done with him.
    if (person->GetRoleType() == PRT_CIVILIAN && !person->IsLinked() && person->GetVehicleId() == -1) {
      person->ClearActions();
      person->mKeepPlace = false;
    }
    // The tag goes only if it still holds this event's number; a tag set by another event since
    // then stays.
    if (eventId >= 0 && person->mEventType == eventId) person->mEventType = -1;
  }
  // The removal goes by type, not by person, so the caller must pass the type of the observer that
  // its own trigger added.
  if (EFreeplay* controller = EFreeplay::Running(); controller != nullptr && observerType >= 0)
    controller->RemoveObserverOfType(observerType);
  // This is a reference to the event's own member. It is reset last because the lookup above needs
  // it, and the -1 lets the triggers that refuse to start while an offender is stored run again.
  personId = -1;
}

// Compares the whole name without regard to case: "Shop" matches "shop", "shop01" does not.
bool CrimeNameIs(const EGenericObject& object, const char16_t* name) {
  return BLWideCompareNoCase(object.GetWideName().GetText(), name) == 0;
}

// Tests the start of a name without regard to case, so "EscapePath03" matches "escapepath". A name
// shorter than the prefix is turned down before its head is taken.
bool CrimeStartsWithNoCase(const BLWString& name, const char16_t* prefix) {
  const BLWString wanted(prefix);
  if (name.GetLength() < wanted.GetLength()) return false;
  const BLWString head = name.Left(wanted.GetLength());
  return BLWideCompareNoCase(head.GetText(), wanted.GetText()) == 0;
}

// Distance in map units with the height included, so persons on different levels count as further
// apart than they look from above.
float CrimeDistance3D(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The random roll of the kinds: rand15 / 32768, in [0, 1).
float CrimeRoll() { return static_cast<float>(BLRand15()) / 32768.0f; }

// A new action replaces what the person does only when nothing forbids it.
bool CrimeMayReplace(const EGenericObject& object) {
  return !fpcrime::IsMarkedForRemoval(object) && object.IsInterruptible();
}

// Reads every key of the table into its member; whether all were there.
struct CrimeKey {
  // One row of a parameter table: the key's name, the event member it fills and the value that
  // member takes on a reset. The pointer refers into the event, so a table is built anew inside
  // each LoadParameters call.
  const char* key;
  float* value;
  float reset;
};
// The table's length N is deduced from the array. A missing key makes the result false but does
// not end the loop, so the keys after it are still read.
template <size_t N>
bool CrimeReadKeys(const BLXmlElement& element, bool reset, const CrimeKey (&keys)[N]) {
  bool all = true;
  for (const CrimeKey& key : keys) {
    // The default is written before the read, so a key that is present overrides it.
    if (reset) *key.value = key.reset;
    if (!EFreeplayEvent::ReadFloatParameter(element, key.key, *key.value)) all = false;
  }
  return all;
}

// Writes and reads the floats of a record in order; a float that is not finite fails the read.
template <size_t N>
bool CrimeReadFloats(BLArchive& archive, float* const (&fields)[N]) {
  // The values are collected here first and copied to the members only when all of them have
  // passed. A damaged record therefore leaves the event's settings as they were.
  float values[N] = {};
  for (size_t i = 0; i < N; ++i) archive.ReadFloat(values[i]);
  if (archive.HasFailed()) return false;
  for (float value : values) {
    // A NaN makes every ordered comparison false, so a distance or chance loaded as NaN would
    // quietly change which persons qualify. Marking the archive as failed also lets the callers
    // further up notice it.
    if (!std::isfinite(value)) {
      archive.SetFailed();
      return false;
    }
  }
  for (size_t i = 0; i < N; ++i) *fields[i] = values[i];
  return true;
}

// Takes ownership of the observer: the controller receives it, and without a running controller it
// is deleted here. The caller must not touch the pointer afterwards.
void CrimeAddObserver(EFreeplayObserver* observer) {
  if (EFreeplay* controller = EFreeplay::Running()) {
    controller->AddObserver(observer);
  } else {
    delete observer;
  }
}

}  // namespace

namespace fpcrime {

void RegisterCrimeObservers() {
  fpevents::RegisterStreetObservers();
  fpevents::RegisterShootingObservers();
}

// The object comes from a plain new, so the caller has to hand it on or delete it.
EFreeplayObserver* MakeBombObserver(int32_t bombId, bool planted) { return new EFPObserverBomb(bombId, planted); }

}  // namespace fpcrime

// Maps a type name to a new event of that kind. The comparison is exact, case included, and any
// other name gives null so that the caller can ask another group's maker.
std::unique_ptr<EFreeplayEvent> fpevents::MakeCrimeKind(const char* typeName) {
  // This has to come before the std::string is built, because constructing one from a null pointer
  // is undefined.
  if (typeName == nullptr) return nullptr;
  // The observers' load creators are entered with the first kind made (before any load needs
  // them), once: a creator entered later in its place is kept.
  static const bool registered = [] {
    fpcrime::RegisterCrimeObservers();
    return true;
  }();
  (void)registered;
  const std::string name = typeName;
  if (name == "EFPRunningAmok") return std::make_unique<EFPRunningAmok>();
  if (name == "EFPBecomingMurderer") return std::make_unique<EFPBecomingMurderer>();
  if (name == "EFPPickpocketing") return std::make_unique<EFPPickpocketing>();
  if (name == "EFPBomber") return std::make_unique<EFPBomber>();
  if (name == "EFPEventShopLifting") return std::make_unique<EFPEventShopLifting>();
  if (name == "EFPEventCarTheft") return std::make_unique<EFPEventCarTheft>();
  return nullptr;
}

namespace fpcrime {

// Gives a point in front of the shop: from the entrance straight on, away from the house's centre.
// With the centre at (0, 0), the entrance at (300, 400) and 4 metres at 50 units each, the
// direction is (0.6, 0.8), the reach 200 units and the target (420, 560).
eng::Vec4 ShopVictimTarget(const eng::Vec4& entrance, const eng::Vec3& centre, float meters) {
  float dx = entrance.x - centre.x;
  float dy = entrance.y - centre.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // With the entrance exactly at the centre there is no direction to take. The division is avoided
  // and the target becomes the entrance itself.
  if (length > 0.0f) {
    dx /= length;
    dy /= length;
  } else {
    dx = 0.0f;
    dy = 0.0f;
  }
  const float reach = fpevents::MetersToUnits(meters);
  // The height is the entrance's; only the ground position is moved outwards.
  return eng::Vec4{entrance.x + dx * reach, entrance.y + dy * reach, entrance.z, 1.0f};
}

}  // namespace fpcrime

// ---------------------------------------------------------------------------------------------
// Running amok

EFPRunningAmok::EFPRunningAmok() : EFreeplayEvent("EFPRunningAmok") { mTextId = BLWString(u"ID_FREEPLAY_EVENT_RUNNINGAMOK"); }

bool EFPRunningAmok::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The id comes first, then the seven floats in the order in which SerializeFrom lists its
  // pointers. The record carries no field names, so a change to one list must be made in the other
  // as well.
  archive.WriteInt32(mRunnerId);
  for (float value : {mReactionRange, mShootRange, mSpread, mShootPower, mShotDuration, mSightAngle, mResistanceShot})
    archive.WriteFloat(value);
  return !archive.HasFailed();
}

bool EFPRunningAmok::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t runner = -1;
  // The id waits in a local. If its read fails, CrimeReadFloats sees the failed archive and
  // returns false, and the member keeps its old value.
  archive.ReadInt32(runner);
  float* const fields[] = {&mReactionRange, &mShootRange, &mSpread,        &mShootPower,
                           &mShotDuration,  &mSightAngle, &mResistanceShot};
  if (!CrimeReadFloats(archive, fields)) return false;
  mRunnerId = runner;
  return true;
}

void EFPRunningAmok::Init() {
  EFreeplayEvent::Init();
  mRunnerId = -1;
}

float EFPRunningAmok::GetAverageFrequency() const {
  // The loaded average is weighted by the factor of the running time zone, so the same setting
  // gives a different rate at different times of day.
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kRunningAmok);
}

// Turns one free civilian outside any house into an armed gangster on the spot and starts the
// event openly. Everything that can fail comes before the first change to the person, so a return
// of 0 leaves him as he was.
int32_t EFPRunningAmok::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  const EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || scene == nullptr) return 0;
  // The cast down to EPerson holds because the predicate accepts nothing else; with no match the
  // result is null and is caught below.
  auto* runner = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    auto* person = dynamic_cast<EPerson*>(&actor);
    return person != nullptr && person->GetOpenHouse() == nullptr && fpcrime::IsFreeCivilian(*this, *person);
  }));
  if (runner == nullptr) return 0;
  const bool multiplayer = controller != nullptr && controller->IsMultiplayerMode();
  EPath* path = fpcrime::FindEscapePath(fpcrime::EscapePathPrefix(multiplayer), runner->mPosition);
  if (path == nullptr) {
    BLConsolePrintf("?EFPRunningAmok: No nearest path found.");
    return 0;
  }
  // The role is changed first because the settings below live in the gangster's role object, which
  // the civilian does not have.
  runner->SetRole(PRT_GANGSTER, false);
  if (auto* role = dynamic_cast<PersonRoleGangster*>(runner->GetRole())) {
    role->SetBehaviour(kCrimeBehaviourRunningAmok);
    role->mReactionRange = mReactionRange;
    role->mShootRange = mShootRange;
    role->mSpread = mSpread;
    role->mShootPower = mShootPower;
    // Seconds become whole milliseconds, rounded to the nearest: 1.0 gives 1000 and 1.2346 gives
    // 1235.
    role->mShootFreq = static_cast<int32_t>(std::floor(mShotDuration * 1000.0f + 0.5f));
    role->mSightAngle = mSightAngle;
  }
  const uint32_t equipment = runner->GetEquipment();
  // A person who already carries a gun or a rifle keeps it; the others equip one, provided their
  // present action may be replaced.
  if ((equipment & (EQUIP_GUN | EQUIP_RIFLE)) == 0 && CrimeMayReplace(*runner))
    runner->PushAction<EActionEquipWeapon>(APM_REPLACE, true);
  runner->mResistance[IR_SHOT] = mResistanceShot;
  runner->SetEscapePathNameW(path->GetWideName());
  runner->SetEscaping(true, true, true);
  place = eng::Point(runner->mPosition);
  object = runner;
  mRunnerId = runner->GetId();
  MarkActive();
  fpcrime::TagWithEvent(*this, *runner);
  CrimeAddObserver(new EFPObserverRunningAmok(mRunnerId));
  return 2;
}

bool EFPRunningAmok::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  // The defaults apply on a reset only. Without one, a later element can override single keys and
  // leave the others at the values loaded before.
  const CrimeKey keys[] = {{"ReactionRange", &mReactionRange, 20.0f}, {"ShootRange", &mShootRange, 18.0f},
                           {"Spread", &mSpread, 30.0f},               {"ShootPower", &mShootPower, 190.0f},
                           {"ShotDuration", &mShotDuration, 1.0f},    {"SightAngle", &mSightAngle, 120.0f},
                           {"ResistanceShot", &mResistanceShot, 0.5f}};
  const bool own = CrimeReadKeys(element, reset, keys);
  // Both reads have already run at this point, so a missing common key does not keep the kind's
  // own keys from being loaded.
  return common && own;
}

int32_t EFPRunningAmok::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreRunningAmok); }

void EFPRunningAmok::Update() {
  if (!mActive) return;
  // The event stays open for as long as the runner can be found, whatever state he is in. Once he
  // is gone it counts as solved.
  if (fpevents::FindPersonById(mRunnerId) != nullptr) return;
  mRunnerId = -1;
  Finish(true, true);
}

// ---------------------------------------------------------------------------------------------
// Becoming a murderer

EFPBecomingMurderer::EFPBecomingMurderer() : EFreeplayEvent("EFPBecomingMurderer") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_MURDER");
}

bool EFPBecomingMurderer::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The order is the id, then the distance; SerializeFrom depends on it.
  archive.WriteInt32(mCulpritId);
  archive.WriteFloat(mMaxDistanceToVictim);
  return !archive.HasFailed();
}

bool EFPBecomingMurderer::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t culprit = -1;
  archive.ReadInt32(culprit);
  float* const fields[] = {&mMaxDistanceToVictim};
  if (!CrimeReadFloats(archive, fields)) return false;
  mCulpritId = culprit;
  return true;
}

void EFPBecomingMurderer::Init() {
  EFreeplayEvent::Init();
  mCulpritId = -1;
}

float EFPBecomingMurderer::GetAverageFrequency() const {
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kMurderer);
}

// Finds a culprit with a civilian close by and queues the murder on him, but leaves the event
// inactive: it has a number and a culprit, while Update does nothing until mActive is set.
int32_t EFPBecomingMurderer::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  const EScene* scene = EScene::Get();
  // A stored culprit from an earlier start blocks a second one, so one id is enough for the whole
  // event.
  if (overBudget || scene == nullptr || mCulpritId >= 0) return 0;
  const float radius = fpevents::MetersToUnits(mMaxDistanceToVictim);
  // Culprit and victim chosen together, uniformly among the pairs (one victim per culprit).
  EPerson* culprit = nullptr;
  EPerson* victim = nullptr;
  int32_t pairs = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || !fpcrime::IsFreePerson(*this, *person)) continue;
    // Culprits may be of either prototype, while the victim search below asks for the civilian
    // role.
    if (!IsCivilianPrototype(person) && !IsGangsterPrototype(person)) continue;
    // A person inside a house qualifies only if the house has an entrance at ground level.
    if (person->GetOpenHouse() != nullptr) {
      const auto* house = dynamic_cast<const EOpenHouse*>(person->GetOpenHouse());
      if (house == nullptr || !house->HasGroundEntrance()) continue;
    }
    EPerson* near = FindPersonNear(person, eng::Point(person->mPosition), radius, PRT_CIVILIAN);
    if (near == nullptr) continue;
    ++pairs;
    // Picks one of an unknown number of pairs in a single pass. The first is taken since any
    // number % 1 is 0, the second replaces it with a chance of 1/2, the third with 1/3, so after
    // three pairs each has about 1/3. The counter must be raised before the draw, or the first one
    // would divide by zero.
    if (BLRand15() % pairs == 0) {
      culprit = person;
      victim = near;
    }
  }
  if (culprit == nullptr) return 0;
  // Looked up before either person is touched, so that giving up here leaves both of them with
  // their paths and actions.
  EPath* path = fpcrime::FindEscapePath(fpcrime::kEscapePathPrefix, culprit->mPosition);
  if (path == nullptr) {
    BLConsolePrintf("?EFPBecomingMurderer: No nearest path found.");
    return 0;
  }
  culprit->SetPath(nullptr, false, 0.0f, true);
  culprit->SetEscapePathNameW(path->GetWideName());
  // The replacing action has to come first: it clears the old list, and the steps after it are
  // appended in the order approach, shot, change of role.
  if (CrimeMayReplace(*culprit)) culprit->PushAction<EActionEquipWeapon>(APM_REPLACE, true);
  culprit->MoveToObject(APM_APPEND, victim, kCrimeMurderApproach, 0, 50, 200);
  // The victim loses both actions and path and so stays where the culprit is heading, instead of
  // walking out of reach.
  victim->ClearActions();
  victim->SetPath(nullptr, false, 0.0f, true);
  culprit->PushAction<EActionShoot>(APM_APPEND, victim, kCrimeMurderShotPower);
  // The culprit remains a civilian until this last step. CrimeCallOff relies on that: it takes
  // back the queued crime from a person who still has the civilian role.
  culprit->PushAction<EActionBecomeGangster>(APM_APPEND, 1u, true, true);
  // Stays set until something resets it; CrimeCallOff does so when the hidden start is given up.
  culprit->mKeepPlace = true;
  place = eng::Point(culprit->mPosition);
  object = culprit;
  fpcrime::TakeNumberWithoutActivation(*this);
  mCulpritId = culprit->GetId();
  fpcrime::TagWithEvent(*this, *culprit);
  CrimeAddObserver(new EFPObserverMurderer(mCulpritId));
  return 1;
}

bool EFPBecomingMurderer::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  // The member stays in metres and Trigger converts it on each call, unlike the distances of the
  // pickpocket and the bomber, which are stored in map units.
  const CrimeKey keys[] = {{"MaxDistanceToVictim", &mMaxDistanceToVictim, 50.0f}};
  const bool own = CrimeReadKeys(element, reset, keys);
  return common && own;
}

int32_t EFPBecomingMurderer::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreBecomingMurderer); }

void EFPBecomingMurderer::FinishAndRelease(bool success) { EFreeplayEvent::FinishAndRelease(success, mCulpritId); }

void EFPBecomingMurderer::ReleaseHiddenStart() { CrimeCallOff(mCulpritId, mEventId, kCrimeMurdererObserver); }

// Judges the murder once it is active. A culprit who is still in the scene is left to
// CheckDeadOffender; one who is gone solves the event as soon as nobody hurt in it is left.
void EFPBecomingMurderer::Update() {
  if (!mActive || mCulpritId < 1) return;
  EPerson* culprit = fpevents::FindPersonById(mCulpritId);
  if (culprit == nullptr) {
    const EFreeplay* controller = EFreeplay::Running();
    // While injured persons of this event remain, the decision is put off to a later tick. Without
    // a controller nothing can be counted and the event ends at once.
    if (controller != nullptr && controller->CountInjuredPersons(mEventId) > 0) return;
    FinishAndRelease(true);
    return;
  }
  fpcrime::CheckDeadOffender(*this, *culprit, mCulpritId);
}

// ---------------------------------------------------------------------------------------------
// Pickpocketing

EFPPickpocketing::EFPPickpocketing() : EFreeplayEvent("EFPPickpocketing") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_PICKPOCKETING");
}

bool EFPPickpocketing::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // Here the floats come before the id, the reverse of the murderer's record.
  archive.WriteFloat(mMaxDistance);
  archive.WriteFloat(mArmed);
  archive.WriteInt32(mThiefId);
  return !archive.HasFailed();
}

bool EFPPickpocketing::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The id is read after the floats, so all three values wait in locals; otherwise a failure at
  // the id would leave the new distances with the old thief.
  float distance = 0.0f, armed = 0.0f;
  float* const fields[] = {&distance, &armed};
  if (!CrimeReadFloats(archive, fields)) return false;
  int32_t thief = -1;
  archive.ReadInt32(thief);
  if (archive.HasFailed()) return false;
  mMaxDistance = distance;
  mArmed = armed;
  mThiefId = thief;
  return true;
}

void EFPPickpocketing::Init() {
  EFreeplayEvent::Init();
  mThiefId = -1;
}

float EFPPickpocketing::GetAverageFrequency() const {
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kPickPocketing);
}

// Draws an unhurt civilian outside any house, at a valid position and within mMaxDistance of the
// thief, who is himself excluded. Null means that nobody fits, and the trigger then passes over
// this thief.
EPerson* EFPPickpocketing::FindVictim(const EPerson& thief) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  return static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [&](Actor& actor) {
    auto* person = dynamic_cast<EPerson*>(&actor);
    return person != nullptr && person != &thief && person->GetRoleType() == PRT_CIVILIAN &&
           person->GetInjuryState() <= 0 && person->GetOpenHouse() == nullptr &&
           CrimeDistance3D(person->mPosition, thief.mPosition) <= mMaxDistance &&
           IsValidPosition(eng::Point(person->mPosition), false);
  }));
}

// Tries every suitable civilian as the thief, with one drawn victim each, and keeps one pair by
// the same running draw as the murderer. Each candidate costs a further pass over all persons, so
// the cheap tests come before FindVictim.
int32_t EFPPickpocketing::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  const EScene* scene = EScene::Get();
  if (overBudget || scene == nullptr || mThiefId >= 0) return 0;
  EPerson* thief = nullptr;
  EPerson* victim = nullptr;
  int32_t pairs = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->GetInjuryState() > 0 || person->GetRoleType() != PRT_CIVILIAN) continue;
    // Somebody who is already picking a pocket cannot be chosen for a second theft.
    if (!IsCivilianPrototype(person) || person->HasAction(EActionPickpocketing::kClassName)) continue;
    if (!IsValidPosition(eng::Point(person->mPosition), false) || person->IsLinked()) continue;
    EPerson* found = FindVictim(*person);
    if (found == nullptr) continue;
    ++pairs;
    if (BLRand15() % pairs == 0) {
      thief = person;
      victim = found;
    }
  }
  if (thief == nullptr) return 0;
  // mArmed is a fraction. At 0.1 the draws 0 to 3276 of the 32768 possible ones arm the thief; 0
  // arms nobody and 1 everybody, because the roll stays below 1.
  const bool armed = CrimeRoll() < mArmed;
  if (CrimeMayReplace(*thief))
    thief->PushAction<EActionPickpocketing>(APM_REPLACE, victim, fpcrime::kEscapePathPrefix, armed);
  place = eng::Point(thief->mPosition);
  object = thief;
  mThiefId = thief->GetId();
  fpcrime::TakeNumberWithoutActivation(*this);
  fpcrime::TagWithEvent(*this, *thief);
  CrimeAddObserver(new EFPObserverPickpocketing(mThiefId));
  return 1;
}

bool EFPPickpocketing::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    // Already in map units: 50 metres at 50 units each.
    mMaxDistance = 2500.0f;
    mArmed = 0.1f;
  }
  // The key is in metres and the member in units, so the value passes through a local and is
  // converted only when the key was found.
  float meters = 0.0f;
  const bool distance = ReadFloatParameter(element, "MaxDistance", meters);
  if (distance) mMaxDistance = fpevents::MetersToUnits(meters);
  float percent = 0.0f;
  if (!ReadFloatParameter(element, "Armed", percent)) return false;
  // The key is a percentage: 10 becomes 0.1, the form that the roll in Trigger expects.
  mArmed = percent * 0.01f;
  return common && distance;
}

int32_t EFPPickpocketing::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScorePickpocketing); }

void EFPPickpocketing::FinishAndRelease(bool success) { EFreeplayEvent::FinishAndRelease(success, mThiefId); }

// Forgets a theft that has not become active, and does nothing once it has. Unlike
// ReleaseHiddenStart it leaves the thief's actions and the observer alone and only takes back the
// tag and the id.
void EFPPickpocketing::DropUnannouncedTheft() {
  if (mActive) return;
  EPerson* thief = fpevents::FindPersonById(mThiefId);
  if (thief != nullptr && thief->mEventType == mEventId) thief->mEventType = -1;
  mThiefId = -1;
}

void EFPPickpocketing::ReleaseHiddenStart() { CrimeCallOff(mThiefId, mEventId, kCrimePickpocketObserver); }

// Decides an active theft in three steps: a thief who is gone means success, a dead one goes to
// CheckDeadOffender, and one at large with nothing left to do means failure.
void EFPPickpocketing::Update() {
  if (!mActive) return;
  EPerson* thief = fpevents::FindPersonById(mThiefId);
  if (thief == nullptr) {
    FinishAndRelease(true);
    return;
  }
  // Death is settled before the test for an empty action list, which would otherwise count a dead
  // thief without actions as one who got away.
  if (thief->GetInjuryState() == kCrimeDeadState) {
    fpcrime::CheckDeadOffender(*this, *thief, mThiefId);
    return;
  }
  // Only a free thief whose list ran out got away or gave up: one held by an officer (the link
  // clears his list), sitting in a car or carried has no actions of his own.
  const bool atLarge = !thief->IsLinked() && thief->GetVehicleId() == -1 && !fpcrime::IsCarried(*thief);
  if (atLarge && !thief->HasActions()) FinishAndRelease(false);
}

// ---------------------------------------------------------------------------------------------
// Bomber

EFPBomber::EFPBomber() : EFreeplayEvent("EFPBomber") { mTextId = BLWString(u"ID_FREEPLAY_EVENT_BOMBER"); }

bool EFPBomber::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The order is distance, minimum, maximum, armed, then the id, and it differs from the order of
  // the keys in LoadParameters. SerializeFrom must follow this one.
  for (float value : {mMaxDistance, mMinBombTime, mMaxBombTime, mArmed}) archive.WriteFloat(value);
  archive.WriteInt32(mBomberId);
  return !archive.HasFailed();
}

bool EFPBomber::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float distance = 0.0f, minTime = 0.0f, maxTime = 0.0f, armed = 0.0f;
  float* const fields[] = {&distance, &minTime, &maxTime, &armed};
  if (!CrimeReadFloats(archive, fields)) return false;
  int32_t bomber = -1;
  archive.ReadInt32(bomber);
  if (archive.HasFailed()) return false;
  mMaxDistance = distance;
  mMinBombTime = minTime;
  mMaxBombTime = maxTime;
  mArmed = armed;
  mBomberId = bomber;
  return true;
}

// Collects the ids of the map's bombs and hides those not in use. The list is not part of the
// saved record, so Trigger has nothing to offer until this has run.
void EFPBomber::Init() {
  EFreeplayEvent::Init();
  // Emptied first, so that a repeated call does not enter the same bomb twice and raise its chance
  // in the draw.
  mBombs.clear();
  if (const EScene* scene = EScene::Get()) {
    for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
      auto* bomb = dynamic_cast<EGenericObject*>(node->mValue);
      if (bomb == nullptr || !CrimeNameIs(*bomb, u"bomb")) continue;
      mBombs.push_back(bomb->GetId());
      // A bomb that already has an observer stays as it is; only the unobserved ones are put away
      // until a bomber is found for them.
      if (bomb->GetObserverType() == -1 && !bomb->IsHidden()) bomb->Hide();
    }
  }
  mBomberId = -1;
}

float EFPBomber::GetAverageFrequency() const { return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kBomber); }

// Draws a free civilian outside any house within mMaxDistance of the bomb who is neither planting
// one already nor on his way along an escape path.
EPerson* EFPBomber::FindBomber(const EGenericObject& bomb) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  // A hidden object is parked off the map: its place is the one it was hidden at.
  const eng::Vec3 at = bomb.IsHidden() ? eng::Xyz(bomb.mHiddenPosition) : bomb.mPosition;
  return static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [&](Actor& actor) {
    auto* person = dynamic_cast<EPerson*>(&actor);
    if (person == nullptr || !fpcrime::IsFreeCivilian(*this, *person) || person->GetOpenHouse() != nullptr) return false;
    if (person->HasAction(EActionPlantBomb::kClassName)) return false;
    const EPath* path = person->mPath;
    // A person walking such a path is already leaving, perhaps after another crime, and is not
    // given a new one.
    if (path != nullptr && person->IsFollowingPath() && CrimeStartsWithNoCase(path->GetWideName(), u"escapepath"))
      return false;
    return CrimeDistance3D(person->mPosition, at) <= mMaxDistance;
  }));
}

float EFPBomber::DrawBombTime() const {
  // Dividing by 32767 rather than 32768 lets the upper end be reached. With 10 and 30 a draw of 0
  // gives 10 and a draw of 32767 gives 30; with equal limits the time is fixed.
  return mMinBombTime + (mMaxBombTime - mMinBombTime) * (static_cast<float>(BLRand15()) / 32767.0f);
}

// Pairs a hidden bomb with a person near it, queues the planting and leaves the event inactive,
// like the murderer's trigger. Without bombs on the map it declines at once.
int32_t EFPBomber::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  const EScene* scene = EScene::Get();
  if (overBudget || scene == nullptr || mBomberId >= 0 || mBombs.empty()) return 0;
  EGenericObject* bomb = nullptr;
  EPerson* bomber = nullptr;
  int32_t pairs = 0;
  for (int32_t id : mBombs) {
    EGenericObject* candidate = scene->FindGenericObject(id);
    // The ids were collected earlier, so the object may be gone by now. A bomb in view is one
    // already in use and is passed over.
    if (candidate == nullptr || !candidate->IsHidden()) continue;
    EPerson* found = FindBomber(*candidate);
    if (found == nullptr) continue;
    ++pairs;
    if (BLRand15() % pairs == 0) {
      bomb = candidate;
      bomber = found;
    }
  }
  if (bomb == nullptr) return 0;
  const int32_t armedRoll = BLRand15();
  // The bomb is brought back from its parking place while the planting action is set up with it
  // and hidden again right after, so the player does not see it lying there beforehand.
  bomb->Show();
  bomb->SetFlag(OF_USABLE);
  // The number must be taken before the action is queued, because the action receives mEventId.
  fpcrime::TakeNumberWithoutActivation(*this);
  const float fuse = DrawBombTime();
  if (CrimeMayReplace(*bomber)) {
    bomber->PushAction<EActionPlantBomb>(APM_REPLACE, bomb, BLWString(u"escapepath"), fuse,
                                         static_cast<float>(armedRoll) / 32768.0f < mArmed, mEventId);
  }
  if (!bomb->IsHidden()) bomb->Hide();
  mBomberId = bomber->GetId();
  fpcrime::TagWithEvent(*this, *bomber);
  CrimeAddObserver(new EFPObserverBomber(mBomberId));
  place = eng::Point(bomber->mPosition);
  object = bomber;
  return 1;
}

bool EFPBomber::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    // Map units, 30 metres at 50 units each. Both times start at 10, so without keys the fuse does
    // not vary.
    mMaxDistance = 1500.0f;
    mMaxBombTime = 10.0f;
    mMinBombTime = 10.0f;
    mArmed = 0.1f;
  }
  float meters = 0.0f;
  const bool distance = ReadFloatParameter(element, "MaxDistance", meters);
  if (distance) mMaxDistance = fpevents::MetersToUnits(meters);
  const bool maxTime = ReadFloatParameter(element, "MaxBombTime", mMaxBombTime);
  const bool minTime = ReadFloatParameter(element, "MinBombTime", mMinBombTime);
  float percent = 0.0f;
  if (!ReadFloatParameter(element, "Armed", percent)) return false;
  mArmed = percent * 0.01f;
  fpevents::CheckRange(mTypeName, "MinBombTime", "MaxBombTime", mMinBombTime, mMaxBombTime);
  return common && distance && maxTime && minTime;
}

int32_t EFPBomber::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreBomber); }

void EFPBomber::FinishAndRelease(bool success) { EFreeplayEvent::FinishAndRelease(success, mBomberId); }

void EFPBomber::ReleaseHiddenStart() { CrimeCallOff(mBomberId, mEventId, kCrimeBomberObserver); }

// Judges an active bombing. While the bomber can be found CheckDeadOffender decides; after that
// the consequences of the bomb do.
void EFPBomber::Update() {
  if (!mActive) return;
  EPerson* bomber = fpevents::FindPersonById(mBomberId);
  if (bomber == nullptr) {
    const EFreeplay* controller = EFreeplay::Running();
    // Without the controller neither fires nor injured can be counted, so the event waits, where
    // the murderer's kind would end.
    if (controller == nullptr) return;
    // Burning objects and injured persons of this event both hold the result back. Once none are
    // left, the controller's judgement of the fire decides between success and failure.
    if (controller->CountBurningObjects(mEventId) > 0 || controller->CountInjuredPersons(mEventId) > 0) return;
    FinishAndRelease(controller->IsFireEventSuccessful(mEventId));
    return;
  }
  fpcrime::CheckDeadOffender(*this, *bomber, mBomberId);
}

// ---------------------------------------------------------------------------------------------
// Shoplifting

EFPEventShopLifting::EFPEventShopLifting() : EFreeplayEvent("EFPEventShopLifting") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_SHOPLIFTING");
}

bool EFPEventShopLifting::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mThiefId);
  // These four follow the id in the same order as the pointer list in SerializeFrom.
  for (float value : {mIsArmed, mVictimWaitTime, mVictimMoveDistance, mVictimWaveTime}) archive.WriteFloat(value);
  return !archive.HasFailed();
}

bool EFPEventShopLifting::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t thief = -1;
  archive.ReadInt32(thief);
  float* const fields[] = {&mIsArmed, &mVictimWaitTime, &mVictimMoveDistance, &mVictimWaveTime};
  if (!CrimeReadFloats(archive, fields)) return false;
  mThiefId = thief;
  return true;
}

float EFPEventShopLifting::GetAverageFrequency() const {
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kShopLifting);
}

// Picks a shop with a thief and a victim inside, makes the thief a gangster at once and sends the
// victim out to wave for help. The draw runs in two stages, persons within a shop and then the
// shop, so a crowded shop is no likelier than one with two people.
int32_t EFPEventShopLifting::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  const EScene* scene = EScene::Get();
  if (overBudget || scene == nullptr) return 0;
  EOpenHouse* shop = nullptr;
  EPerson* thief = nullptr;
  EPerson* victim = nullptr;
  int32_t shops = 0;
  for (auto* node = scene->mOpenHouses.First(); node != nullptr; node = scene->mOpenHouses.Next(node)) {
    auto* house = dynamic_cast<EOpenHouse*>(node->mValue);
    if (house == nullptr || !CrimeNameIs(*house, u"shop")) continue;
    std::vector<EPerson*> inside;
    for (auto* p = scene->mPersons.First(); p != nullptr; p = scene->mPersons.Next(p)) {
      auto* person = dynamic_cast<EPerson*>(p->mValue);
      if (person != nullptr && person->GetOpenHouse() == house) inside.push_back(person);
    }
    // One thief and one victim are needed, so a shop with fewer than two persons cannot serve.
    if (inside.size() < 2) continue;
    // The conditions shared by both roles: unhurt, a civilian, not linked and neither in a vehicle
    // nor in a container.
    auto free = [](const EPerson& person) {
      return person.GetInjuryState() <= 0 && person.GetVehicleId() == -1 && !person.IsInContainer() &&
             !person.IsLinked() && person.GetRoleType() == PRT_CIVILIAN;
    };
    EPerson* houseThief = nullptr;
    int32_t count = 0;
    for (EPerson* person : inside) {
      // The thief must also have a civilian prototype; the victim below need not.
      if (!free(*person) || !IsCivilianPrototype(person)) continue;
      if (BLRand15() % ++count == 0) houseThief = person;
    }
    if (houseThief == nullptr) continue;
    EPerson* houseVictim = nullptr;
    count = 0;
    for (EPerson* person : inside) {
      // Leaving out the drawn thief keeps one person from being both, even when he is the only
      // free one in the shop.
      if (person == houseThief || !free(*person)) continue;
      if (BLRand15() % ++count == 0) houseVictim = person;
    }
    if (houseVictim == nullptr) continue;
    // The counter rises only for shops that produced both persons, so shops without a pair do not
    // distort the draw.
    if (BLRand15() % ++shops == 0) {
      shop = house;
      thief = houseThief;
      victim = houseVictim;
    }
  }
  if (shop == nullptr) return 0;
  EPath* path = fpcrime::FindEscapePath(fpcrime::kEscapePathPrefix, thief->mPosition);
  if (path == nullptr) {
    BLConsolePrintf("?EFPEventShopLifting: No nearest path found.");
    return 0;
  }
  thief->SetRole(PRT_GANGSTER, false);
  const float roll = CrimeRoll();
  // mIsArmed is kept as a percentage, unlike mArmed of the other kinds, and is scaled here. The
  // default 0.5 becomes 0.005, which 164 of the 32768 possible rolls fall below.
  thief->SetBehaviour(mIsArmed * 0.01f > roll ? kCrimeShopThiefArmed : kCrimeShopThiefUnarmed);
  thief->SetEscapePathNameW(path->GetWideName());
  thief->SetEscaping(true, true, true);
  mThiefId = thief->GetId();
  fpcrime::TakeNumberWithoutActivation(*this);
  fpcrime::TagWithEvent(*this, *thief);
  // An idle victim or one who may be interrupted starts afresh with the wait. One who may not
  // keeps his present action, and the steps below line up behind it.
  if (!victim->HasActions() || victim->IsInterruptible()) victim->PushAction<EActionWait>(APM_REPLACE, mVictimWaitTime);
  const eng::Vec4 target = fpcrime::ShopVictimTarget(shop->GetEntrancePosition(true), shop->mPosition, mVictimMoveDistance);
  // Taken now, while the victim is still inside: it is both the end of his way back and the place
  // reported for the event.
  const eng::Vec4 back = eng::Point(victim->mPosition);
  victim->MoveTo(APM_APPEND, target);
  victim->PushAction<EActionWaveHelp>(APM_APPEND, mVictimWaveTime);
  victim->MoveTo(APM_APPEND, back);
  place = back;
  // Unlike the other kinds that take a number without activation, this one becomes active within
  // the same call, hence the 2.
  MarkActive();
  return 2;
}

bool EFPEventShopLifting::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  const CrimeKey keys[] = {{"IsArmed", &mIsArmed, 0.5f},
                           {"VictimWaitTime", &mVictimWaitTime, 5.0f},
                           {"VictimMoveDistance", &mVictimMoveDistance, 4.0f},
                           {"VictimWaveTime", &mVictimWaveTime, 120.0f}};
  const bool own = CrimeReadKeys(element, reset, keys);
  return common && own;
}

int32_t EFPEventShopLifting::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreShopLifting); }

void EFPEventShopLifting::Update() {
  // There is no test of mActive here; the shared check looks at event and thief together and
  // reports the outcome.
  const fpevents::TrackedPersonState state = fpevents::CheckTrackedPerson(*this, mThiefId);
  // The id is dropped only after a final outcome. In any other state the thief is needed again on
  // the next tick.
  if (state == fpevents::TrackedPersonState::kSolved || state == fpevents::TrackedPersonState::kLost) mThiefId = -1;
}

// ---------------------------------------------------------------------------------------------
// Car theft

EFPEventCarTheft::EFPEventCarTheft() : EFreeplayEvent("EFPEventCarTheft") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_CARTHEFT");
}

bool EFPEventCarTheft::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The order is id, caught flag, radius. The flag is saved because it cannot be worked out again
  // once the thief has left the scene.
  archive.WriteInt32(mThiefId);
  archive.WriteBool(mThiefCaught);
  archive.WriteFloat(mMaxRadius);
  return !archive.HasFailed();
}

bool EFPEventCarTheft::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t thief = -1;
  bool caught = false;
  archive.ReadInt32(thief);
  archive.ReadBool(caught);
  float* const fields[] = {&mMaxRadius};
  if (!CrimeReadFloats(archive, fields)) return false;
  mThiefId = thief;
  mThiefCaught = caught;
  return true;
}

// Returns the first parked, empty and visible car named "stolencar" that lies near enough, in the
// order in which the environment lists the shapes. It is neither the nearest nor a random one.
EGenericObject* EFPEventCarTheft::FindCar(const EPerson& thief) const {
  ERouteFinder* finder = ERouteFinder::Get();
  EScene* scene = EScene::Get();
  // Written as a negated comparison so that a NaN radius is turned down along with a negative one.
  if (finder == nullptr || scene == nullptr || !(mMaxRadius >= 0.0f)) return nullptr;
  CollisionShapeSet shapes;
  const eng::Vec3& at = thief.mPosition;
  // The search box is a square around the thief with practically unlimited height. Its corners lie
  // about 1.41 times the radius away, so the real distance is tested again below.
  finder->GetEnvironment().CollectCollisionObjects(eng::Vec3(at.x - mMaxRadius, at.y - mMaxRadius, -1.0e6f),
                                                   eng::Vec3(at.x + mMaxRadius, at.y + mMaxRadius, 1.0e6f), shapes, 0);
  for (ECollisionObject* shape : shapes) {
    const int32_t owner = shape->GetOwner();
    // A shape without an owner belongs to no object and cannot be a car.
    if (owner == -1) continue;
    auto* car = dynamic_cast<EVehicle*>(scene->FindGenericObject(owner));
    if (car == nullptr || car->IsLocalPlayerUnit() || !car->mParking || car->mContainerID != -1) continue;
    if (car->IsHidden() || EGenericObject::IsObjectHidden(*car) || car->GetAttachedTo() != nullptr || car->GetPassengerCount() > 0) continue;
    if (!CrimeNameIs(*car, u"stolencar")) continue;
    // Measured in the plane to the car's edge, not its centre, so a long vehicle counts as near
    // when one end of it is.
    if (car->GetEdgeDistance2D(thief) < mMaxRadius) return car;
  }
  return nullptr;
}

// Sends a person with a gangster's looks but still in the civilian role to a car that FindCar
// offers, and queues the whole theft on him. No observer is added; the flight action gets the
// event's number instead.
int32_t EFPEventCarTheft::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  const EScene* scene = EScene::Get();
  if (overBudget || scene == nullptr || mThiefId >= 0) return 0;
  EPerson* thief = nullptr;
  EGenericObject* car = nullptr;
  int32_t candidates = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->GetInjuryState() >= 1 || person->GetOpenHouse() != nullptr) continue;
    if (person->GetVehicleId() != -1 || person->IsInContainer() || person->IsLinked()) continue;
    if (person->GetRoleType() != PRT_CIVILIAN || !IsGangsterPrototype(person)) continue;
    if (!IsValidPosition(eng::Point(person->mPosition), false)) continue;
    EGenericObject* found = FindCar(*person);
    if (found == nullptr) continue;
    if (BLRand15() % ++candidates == 0) {
      thief = person;
      car = found;
    }
  }
  if (thief == nullptr) return 0;
  // The escape starts where the car stands, so the path is looked up from there and not from the
  // thief.
  EPath* path = fpcrime::FindEscapePath("carthief", car->mPosition);
  if (path == nullptr) {
    BLConsolePrintf("?EFPCarTheft: No nearest path found.");
    return 0;
  }
  if (auto* vehicle = dynamic_cast<EVehicle*>(car)) vehicle->SetPassengerCapacity(1, false);
  // This replaces the old list; turning, getting in, the change of role and the flight are
  // appended after it and run in that order.
  thief->MoveToObject(APM_REPLACE, car, kCrimeCarApproach, 0, 50, 200);
  thief->PushAction<EActionTurnTo>(APM_APPEND, car, 0.0f);
  thief->PushActionEnterCar(APM_APPEND, car);
  thief->PushAction<EActionBecomeGangster>(APM_APPEND, 1u, false, false);
  mThiefId = thief->GetId();
  // Cleared for each new thief, as a flag left from an earlier theft would turn an escape into a
  // success.
  mThiefCaught = false;
  fpcrime::TakeNumberWithoutActivation(*this);
  // Queued last, and only after the number has been taken, since the action is given mEventId.
  thief->PushAction<EActionStartFlightWithCar>(APM_APPEND, car, static_cast<Actor*>(path), mEventId);
  fpcrime::TagWithEvent(*this, *thief);
  MarkHiddenStart();
  place = eng::Point(thief->mPosition);
  object = thief;
  return 1;
}

bool EFPEventCarTheft::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  const CrimeKey keys[] = {{"MaxRadius", &mMaxRadius, 50.0f}};
  const bool own = CrimeReadKeys(element, reset, keys);
  return common && own;
}

int32_t EFPEventCarTheft::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreCarTheft); }

void EFPEventCarTheft::ReleaseHiddenStart() {
  // The -1 says that there is no observer to remove, as this kind's trigger adds none.
  CrimeCallOff(mThiefId, mEventId, -1);
  mThiefCaught = false;
}

void EFPEventCarTheft::Update() {
  if (!mActive) return;
  EPerson* thief = fpevents::FindPersonById(mThiefId);
  if (thief == nullptr) {
    // Kept in a local because the fields are reset before Finish is called. A thief who vanished
    // after being caught means success, one who vanished free means failure.
    const bool caught = mThiefCaught;
    mThiefId = -1;
    mThiefCaught = false;
    Finish(caught, true);
    return;
  }
  if (thief->GetInjuryState() == kCrimeDeadState) {
    // A dead thief goes to the shared check, and the fields are cleared only if it reports the
    // event as lost; until then he is looked at again on each tick.
    if (fpevents::CheckTrackedPerson(*this, mThiefId) == fpevents::TrackedPersonState::kLost) {
      mThiefId = -1;
      mThiefCaught = false;
    }
    return;
  }
  // Noted while the thief can still be examined, because afterwards only his absence is left to
  // see. The flag stays set even if he gets free again, until he is gone or the event is reset.
  if (thief->IsLinked() || thief->IsInContainer()) mThiefCaught = true;
}
