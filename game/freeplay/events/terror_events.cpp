/*
 * Runs two terror incidents: an attack whose blast injures, contaminates and ignites its
 * surroundings at once, and a threat whose bombs stand on the map until a countdown runs out. Init
 * scans the scene for named or specially made placeholders, Trigger draws from those lists and
 * creates hidden terrorists and, for the threat, bombs, and Update then checks on each tick
 * whether the run is won or lost. Between ticks actors are held by identifier and looked up again
 * at each use, because one may have left the map meanwhile. The event number ties a run to the
 * controller, which is asked for the dead, injured, contaminated or burning under that number.
 * Trigger refuses to start while the list of sites or bomb places is empty, so Init or a loaded
 * record has to fill it first.
 */
#include "game/freeplay/events/terror_events.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/crime_events.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/fire_events.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"

// The kinds' own fields follow the base record in archives of kKindRecordsVersion and later, both
// ways: an archive of an older version holds the base record only, as the stand-ins wrote it.
namespace {

// Compared with GetInjuryState: a person in this state is passed over by a blast and no longer
// holds up the end of either event.
constexpr int32_t kTerrorDeadState = 3;
// Compared with mObjectState of a bomb; a bomb in this state counts as dealt with and is left to a
// destruction marker at the end.
constexpr int32_t kTerrorBurntDown = 4;
constexpr int32_t kTerrorAtomic = 0;

// Null when no freeplay is running, so every caller tests the result before using it.
EFreeplay* TerrorController() { return EFreeplay::Running(); }

// Takes a number from the controller only when the event has none. A number of 0 or more is kept,
// so a Trigger that was refused after this call does not use up another one on the next try.
// Without a controller the event stays unnumbered.
void TerrorTakeNumber(EFreeplayEvent& event) {
  if (event.GetEventId() >= 0) return;
  if (EFreeplay* controller = TerrorController()) event.SetEventId(controller->TakeEventNumber());
}

// Compares without regard to case. The length test comes first, so that a name shorter than the
// prefix is refused before Left cuts it; a name equal to the prefix matches.
bool TerrorStartsWith(const BLWString& name, const char16_t* prefix) {
  const BLWString wanted(prefix);
  if (name.GetLength() < wanted.GetLength()) return false;
  return BLWideCompareNoCase(name.Left(wanted.GetLength()).GetText(), wanted.GetText()) == 0;
}

// Null without a scene, for a negative identifier and for an object that is gone, so callers need
// only the one test.
EGenericObject* TerrorFind(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

bool TerrorIsHidden(const EGenericObject& object) {
  return object.IsHidden() || EGenericObject::IsObjectHidden(object);
}

// Where a placeholder stands: a hidden object keeps its place in its hidden position (in a game
// it is parked off the map).
eng::Vec3 TerrorStoredPosition(const EGenericObject& object) {
  return object.IsHidden() ? eng::Vec3{object.mHiddenPosition.x, object.mHiddenPosition.y, object.mHiddenPosition.z}
                           : object.mPosition;
}

float TerrorDistance(const eng::Vec3& a, float x, float y, float z) {
  const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The grid's answer within the radius of the centre, copied out (igniting and injuring query the
// grid again) and held by identifier.
std::vector<int32_t> TerrorFindNear(const eng::Vec3& centre, float radius, uint32_t kinds) {
  std::vector<int32_t> found;
  EScene* scene = EScene::Get();
  // Written as a negated comparison so that a radius that is not a number is refused along with
  // zero and negative ones.
  if (scene == nullptr || !(radius > 0.0f)) return found;
  if (!scene->mGrid.FindObjects(centre.x, centre.y, centre.z, radius, kinds)) return found;
  for (Actor* actor : scene->mGrid.GetResults()) {
    if (actor == nullptr) continue;
    // Every hit is measured again from the centre in three dimensions, with the edge included.
    // With the centre at 0, 0, 0 and a radius of 5, an actor at 3, 4, 0 is exactly 5 away and is
    // kept, while one at 3, 4, 1 is about 5.1 away and is dropped.
    if (auto* fire = dynamic_cast<EFireObject*>(actor)) {
      if (TerrorDistance(centre, fire->mPosition.x, fire->mPosition.y, fire->mPosition.z) <= radius)
        found.push_back(fire->GetId());
      continue;
    }
    if (auto* object = dynamic_cast<EGenericObject*>(actor)) {
      if (TerrorDistance(centre, object->mPosition.x, object->mPosition.y, object->mPosition.z) <= radius)
        found.push_back(object->GetId());
    }
  }
  return found;
}

// Sets a fire object alight: it joins the fire simulation first (a fire object that takes no
// part in it would not go on burning); one that burns already or burnt out is left as it is. With
// `tag` 0 or more it carries the event's number.
void TerrorIgnite(EFireObject& fire, int32_t tag) {
  if (fire.IsBurning() || fire.mFinished) return;
  fire.Activate();
  fire.Ignite();
  // The number is set only after the object has really caught fire. An object that was burning
  // before never gets here, so a fire belonging to another event keeps its own number.
  if (tag >= 0 && fire.IsBurning()) fire.mEventId = tag;
}

void TerrorIgniteFires(EGenericObject& object, int32_t tag) {
  // A copy: igniting may change the owner's list.
  const std::vector<Actor*> fires = object.mFireObjects;
  for (Actor* actor : fires) {
    if (auto* fire = dynamic_cast<EFireObject*>(actor)) TerrorIgnite(*fire, tag);
  }
}

// The persons within the radius that a blast reaches: shown, alive. Each is injured; one that no
// other event follows is given the event's tag (a tag is never taken from another event).
void TerrorInjureAround(const eng::Vec3& centre, float radius, int32_t eventId, bool contaminate) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (int32_t id : TerrorFindNear(centre, radius, AK_PERSON)) {
    // Looked up again for each identifier, since injuring an earlier person may have changed the
    // scene. The dead and the hidden are left out, which also keeps terrorists waiting out of
    // sight from being hurt.
    EPerson* person = fpevents::FindPersonById(id);
    if (person == nullptr || TerrorIsHidden(*person) || person->GetInjuryState() == kTerrorDeadState) continue;
    // The number makes this person count in the totals that Update asks the controller for; a
    // person already followed by another event is still injured, but keeps that event's number.
    if (person->mEventType < 0) person->mEventType = eventId;
    person->Injure(0, true, -1);
    if (contaminate && !person->IsContaminated()) person->Contaminate(kTerrorAtomic);
  }
}

// Ignites the fire objects within the radius, with the event's tag when `tag` is 0 or more.
void TerrorIgniteAround(const eng::Vec3& centre, float radius, int32_t tag) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (int32_t id : TerrorFindNear(centre, radius, AK_FIRE_OBJECT)) {
    // Found by identifier at each step rather than from a kept pointer, because igniting one fire
    // object may change what the scene holds.
    auto* fire = dynamic_cast<EFireObject*>(scene->FindActor(id));
    if (fire != nullptr) TerrorIgnite(*fire, tag);
  }
}

// A terrorist at the spawn placeholder: a new person of its prototype at its place, hidden, a
// gangster of behaviour 1. Null when the placeholder has no prototype.
EPerson* TerrorCreateTerrorist(const EGenericObject& spawn) {
  EScene* scene = EScene::Get();
  Prototype* prototype = spawn.GetPrototype();
  if (scene == nullptr || prototype == nullptr) return nullptr;
  auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype), false));
  if (person == nullptr) return nullptr;
  // Placed before it is hidden, since a hidden object's place is read from its hidden position and
  // no longer from its current one. The spawn itself is normally hidden too, which is why its
  // stored position is used here.
  fpevents::PlaceLikePlaceholder(*person, spawn, TerrorStoredPosition(spawn), spawn.mRotation);
  person->Hide();
  person->SetRole(PRT_GANGSTER, false);
  person->SetBehaviour(fpterror::kTerroristBehaviour);
  return person;
}

// Takes over the observer: it is handed to the running controller, or deleted here when there is
// none, so the caller must not use the pointer afterwards.
void TerrorAddObserver(EFreeplayObserver* observer) {
  if (observer == nullptr) return;
  if (EFreeplay* controller = TerrorController()) {
    controller->AddObserver(observer);
  } else {
    delete observer;
  }
}

// The flag is set even on an object that is hidden already, while Hide is called only on one still
// shown.
void TerrorHideFlagged(EGenericObject& object) {
  object.SetFlag(OF_HIDDEN);
  if (!object.IsHidden()) object.Hide();
}

bool TerrorReadIds(BLArchive& archive, std::vector<int32_t>& ids) {
  int32_t count = 0;
  archive.ReadInt32(count);
  if (archive.HasFailed()) return false;
  // The count is checked before the list is allocated, so a damaged record cannot ask for a huge
  // or negative size. The archive is marked as failed, which stops the rest of the load as well.
  if (count < 0 || static_cast<uint32_t>(count) > fpterror::kMaxRecordIds) {
    BLConsolePrintf("?Freeplay terror record: invalid number of identifiers %d", count);
    archive.SetFailed();
    return false;
  }
  // Read into a local list first; the caller's list is replaced only when all identifiers have
  // arrived.
  std::vector<int32_t> read(static_cast<size_t>(count), -1);
  for (int32_t& id : read) archive.ReadInt32(id);
  if (archive.HasFailed()) return false;
  ids = std::move(read);
  return true;
}

// Rebuilds the list from the persons of the scene whose name begins with the spawn prefix, and
// hides them. They serve only as markers: TerrorCreateTerrorist makes a new person from the
// prototype and position of each one chosen.
void TerrorCollectSpawns(std::vector<int32_t>& spawns) {
  spawns.clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EGenericObject*>(node->mValue);
    if (person == nullptr || !TerrorStartsWith(person->GetWideName(), fpterror::kSpawnPrefix)) continue;
    spawns.push_back(person->GetId());
  }
  // Hidden after the walk: hiding takes a person out of the route finder, not the registry.
  for (int32_t id : spawns) {
    if (EGenericObject* person = TerrorFind(id)) TerrorHideFlagged(*person);
  }
}

}  // namespace

namespace fpterror {

// Drops the fraction and shows anything at or below zero as zero. 125.9 seconds become 125, shown
// as "02:05", and -1 is shown as "00:00". Minutes are not wrapped into hours, so 6000 seconds give
// "100:00".
void FormatCountdown(float secondsLeft, char (&text)[16]) {
  const int32_t whole = secondsLeft > 0.0f ? static_cast<int32_t>(secondsLeft) : 0;
  std::snprintf(text, sizeof(text), "%02d:%02d", static_cast<int>(whole / 60), static_cast<int>(whole % 60));
}

// Returns the whole list in its own order when it holds no more than the number wanted, so the
// result may be shorter than asked for; a count of zero or less gives an empty list.
std::vector<int32_t> ChooseDistinct(const std::vector<int32_t>& ids, int32_t count) {
  if (count <= 0) return {};
  if (ids.size() <= static_cast<size_t>(count)) return ids;
  std::vector<int32_t> chosen;
  std::vector<bool> taken(ids.size(), false);
  // An index drawn twice is thrown away and drawn again. With 6 identifiers and 2 wanted, draws of
  // 13, 7 and 10 give indices 1, 1 and 4, so the second is skipped and entries 1 and 4 are chosen.
  // The loop can end because fewer are wanted than the list holds, which the test above ensures.
  while (chosen.size() < static_cast<size_t>(count)) {
    const size_t index = static_cast<size_t>(BLRand15()) % ids.size();
    if (taken[index]) continue;
    taken[index] = true;
    chosen.push_back(ids[index]);
  }
  return chosen;
}

}  // namespace fpterror

// The names are matched exactly, including case, and have to stay the same as the ones the
// constructors pass to the base class. A name of another group gives null.
std::unique_ptr<EFreeplayEvent> fpevents::MakeTerrorKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  const std::string name = typeName;
  if (name == "EFPTerroristAttack") return std::make_unique<EFPTerroristAttack>();
  if (name == "EFPTerrorists") return std::make_unique<EFPTerrorists>();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Bomb attack

EFPTerroristAttack::EFPTerroristAttack() : EFreeplayEvent("EFPTerroristAttack") {
  mTextId = BLWString(u"ID_MP_EVENT_TERRORIST_ATTACK");
  // Both radii are given in metres and kept in map units. LoadParameters sets the same defaults on
  // a reset, so a change here has to be made there too.
  mRadiusInjuredPersons = fpevents::MetersToUnits(500.0f);
  mRadiusBurningHouses = fpevents::MetersToUnits(500.0f);
}

bool EFPTerroristAttack::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The order and types written here have to match SerializeFrom exactly, since the record carries
  // no field names.
  fpevents::WriteIdList(archive, mExplosionSites);
  fpevents::WriteIdList(archive, mSpawnPoints);
  archive.WriteFloat(mRadiusInjuredPersons);
  archive.WriteFloat(mRadiusBurningHouses);
  // The run's terrorists, so that a loaded attack still waits for them.
  fpevents::WriteIdList(archive, mTerrorists);
  return !archive.HasFailed();
}

bool EFPTerroristAttack::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // Everything is read into locals and assigned only after the last read has succeeded, so a
  // broken record leaves this class's own fields as they were. The base class has read its part by
  // then.
  std::vector<int32_t> sites, spawns, terrorists;
  float injured = 0.0f, burning = 0.0f;
  if (!TerrorReadIds(archive, sites) || !TerrorReadIds(archive, spawns) || !fpevents::ReadFiniteFloats(archive, {&injured}) ||
      !fpevents::ReadFiniteFloats(archive, {&burning}) || !TerrorReadIds(archive, terrorists))
    return false;
  mExplosionSites = std::move(sites);
  mSpawnPoints = std::move(spawns);
  mRadiusInjuredPersons = injured;
  mRadiusBurningHouses = burning;
  mTerrorists = std::move(terrorists);
  return true;
}

// An explosion site is a plain object with exactly one fire object, and that one has to be of the
// site material. Without a scene or that material the site list stays empty and Trigger refuses to
// start.
void EFPTerroristAttack::Init() {
  EFreeplayEvent::Init();
  TerrorCollectSpawns(mSpawnPoints);
  mExplosionSites.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const Material* material = scene->FindMaterial(fpterror::kSiteMaterial);
  if (material == nullptr) return;
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || object->GetKind() != AK_OBJECT || object->mFireObjects.size() != 1) continue;
    const auto* fire = dynamic_cast<const EFireObject*>(object->mFireObjects.front());
    if (fire == nullptr || fire->mMaterial != material) continue;
    mExplosionSites.push_back(object->GetId());
    const Prototype* prototype = object->GetPrototype();
    if (prototype != nullptr &&
        BLAnsiCompareNoCase(prototype->mName.ToNarrow().GetText(), fpterror::kSitePrototype) == 0) {
      // Only the marker prototype loses its model; a site of another prototype stays visible. The
      // model alone is hidden, so the object keeps its place for the blast.
      object->HideModel();
    }
  }
}

int32_t EFPTerroristAttack::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  // Over budget the controller would not book the start: nothing goes off.
  if (overBudget || mActive) return 0;
  TerrorTakeNumber(*this);
  mTerrorists.clear();
  if (mExplosionSites.empty()) return 0;
  // One site is drawn for the run: with 3 sites a draw of 7 gives index 1. When the drawn one is
  // no longer on the map the start is refused without a second draw.
  const size_t pick = static_cast<size_t>(BLRand15()) % mExplosionSites.size();
  EGenericObject* site = TerrorFind(mExplosionSites[pick]);
  if (site == nullptr) return 0;
  // The site burns afresh, its fire carrying the event's number.
  const std::vector<Actor*> siteFires = site->mFireObjects;
  for (Actor* actor : siteFires) {
    if (auto* fire = dynamic_cast<EFireObject*>(actor)) fpevents::IgniteFireObjectAfresh(*fire, *this);
  }
  const eng::Vec3 centre = site->mPosition;
  place = eng::Point(centre);
  // This blast contaminates everyone it injures, unlike the bombs of the threat, and the fires it
  // starts carry the event number. Update therefore waits for those people and fires.
  TerrorInjureAround(centre, mRadiusInjuredPersons, mEventId, true);
  TerrorIgniteAround(centre, mRadiusBurningHouses, mEventId);
  // The terrorists are made after the blast, so it cannot injure them. Fewer spawns than wanted
  // give fewer terrorists, and none at all does not stop the attack.
  for (int32_t spawnId : fpterror::ChooseDistinct(mSpawnPoints, fpterror::kAttackTerrorists)) {
    const EGenericObject* spawn = TerrorFind(spawnId);
    if (spawn == nullptr) continue;
    if (EPerson* terrorist = TerrorCreateTerrorist(*spawn)) mTerrorists.push_back(terrorist->GetId());
  }
  // The blast is heard at the site (the object's own explosion would burn the site out at once).
  Game::PlaySample3D(BLRand15() % 2 == 0 ? fpterror::kBlastSoundA : fpterror::kBlastSoundB, place, false);
  // Reached only when the run has started; every refusal above leaves the event inactive and
  // Update idle.
  MarkActive();
  return 2;
}

bool EFPTerroristAttack::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mRadiusInjuredPersons = fpevents::MetersToUnits(500.0f);
    mRadiusBurningHouses = fpevents::MetersToUnits(500.0f);
  }
  bool own = true;
  // Each value is read in metres into a local, so a value that cannot be read leaves the radius at
  // its default or earlier setting and only makes the result false.
  for (auto [key, member] : {std::pair{"RadiusInjuredPersons", &mRadiusInjuredPersons},
                             std::pair{"RadiusBurningHouses", &mRadiusBurningHouses}}) {
    float meters = 0.0f;
    if (ReadFloatParameter(element, key, meters)) {
      *member = fpevents::MetersToUnits(meters);
    } else {
      own = false;
    }
  }
  return common && own;
}

int32_t EFPTerroristAttack::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreTerroristAttack); }

// A terrorist still at large: present and alive, neither linked to a unit (arrested or led) nor
// in a container. A dead one threatens nobody and is no longer waited for.
bool EFPTerroristAttack::HasFreeTerrorist() const {
  for (int32_t id : mTerrorists) {
    const EPerson* terrorist = fpevents::FindPersonById(id);
    if (terrorist == nullptr || terrorist->GetInjuryState() == kTerrorDeadState) continue;
    // One condition is enough to take a terrorist off the list of those at large: linked, in a
    // container or in a vehicle.
    if (!terrorist->IsLinked() && !terrorist->IsInContainer() && terrorist->GetVehicleId() < 0) return true;
  }
  return false;
}

void EFPTerroristAttack::Update() {
  if (!mActive) return;
  const EFreeplay* controller = TerrorController();
  if (controller == nullptr) return;
  // A single death under this event number loses the attack at once, whatever still burns. Only
  // without one do the fires, the injured, the contaminated and finally the free terrorists decide
  // whether it is won or goes on.
  const int32_t dead = controller->CountDeadPersons(mEventId);
  if (dead > 0) {
    mTerrorists.clear();
    Finish(false, true);
    return;
  }
  if (controller->CountBurningObjects(mEventId) > 0 || controller->CountInjuredPersons(mEventId) > 0 ||
      controller->CountContaminatedPersons(mEventId) > 0)
    return;
  if (HasFreeTerrorist()) return;
  mTerrorists.clear();
  Finish(true, true);
}

// ---------------------------------------------------------------------------------------------
// Bomb threat

EFPTerrorists::EFPTerrorists() : EFreeplayEvent("EFPTerrorists") {
  mTextId = BLWString(u"ID_MP_EVENT_TERRORISTS");
  mExplosionRadius = fpevents::MetersToUnits(10.0f);
}

bool EFPTerrorists::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The record also holds the running countdown with its part of a second and the bombs on the
  // map, so a loaded threat goes on where it was saved. SerializeFrom has to read in this same
  // order.
  archive.WriteFloat(mBombTime);
  archive.WriteInt32(mNumOfBombs);
  archive.WriteInt32(mNumOfTerrorists);
  archive.WriteFloat(mBombTimeLeft);
  archive.WriteFloat(mSecondAccumulator);
  archive.WriteBool(mBombTimerRunning);
  archive.WriteBool(mBombsCleared);
  archive.WriteBool(mTerroristsCleared);
  archive.WriteFloat(mExplosionRadius);
  fpevents::WriteIdList(archive, mSpawnPoints);
  fpevents::WriteIdList(archive, mTerrorists);
  fpevents::WriteIdList(archive, mBombPlaces);
  fpevents::WriteIdList(archive, mBombs);
  return !archive.HasFailed();
}

bool EFPTerrorists::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // Locals again, assigned together at the end. The plain integer and bool reads are not tested
  // one by one; the identifier lists that follow test the archive for failure before anything is
  // assigned.
  float bombTime = 0.0f, left = 0.0f, accumulator = 0.0f, radius = 0.0f;
  int32_t bombs = 0, terrorists = 0;
  bool running = true, bombsCleared = false, terroristsCleared = false;
  if (!fpevents::ReadFiniteFloats(archive, {&bombTime})) return false;
  archive.ReadInt32(bombs);
  archive.ReadInt32(terrorists);
  if (!fpevents::ReadFiniteFloats(archive, {&left, &accumulator})) return false;
  archive.ReadBool(running);
  archive.ReadBool(bombsCleared);
  archive.ReadBool(terroristsCleared);
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  std::vector<int32_t> spawnList, terroristList, placeList, bombList;
  if (!TerrorReadIds(archive, spawnList) || !TerrorReadIds(archive, terroristList) ||
      !TerrorReadIds(archive, placeList) || !TerrorReadIds(archive, bombList))
    return false;
  mBombTime = bombTime;
  mNumOfBombs = bombs;
  mNumOfTerrorists = terrorists;
  mBombTimeLeft = left;
  mSecondAccumulator = accumulator;
  mBombTimerRunning = running;
  mBombsCleared = bombsCleared;
  mTerroristsCleared = terroristsCleared;
  mExplosionRadius = radius;
  mSpawnPoints = std::move(spawnList);
  mTerrorists = std::move(terroristList);
  mBombPlaces = std::move(placeList);
  mBombs = std::move(bombList);
  return true;
}

void EFPTerrorists::Init() {
  EFreeplayEvent::Init();
  mBombPlaces.clear();
  EScene* scene = EScene::Get();
  if (scene != nullptr) {
    for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      // The whole name has to match, apart from case; the spawns need only begin with their
      // prefix.
      if (object == nullptr || BLWideCompareNoCase(object->GetWideName().GetText(), fpterror::kBombPlaceName) != 0)
        continue;
      mBombPlaces.push_back(object->GetId());
    }
    // The placeholders are hidden only after the walk over the scene's list has ended. Their
    // positions are read through TerrorStoredPosition from then on.
    for (int32_t id : mBombPlaces) {
      EGenericObject* place = TerrorFind(id);
      if (place != nullptr && !place->IsHidden()) place->Hide();
    }
  }
  TerrorCollectSpawns(mSpawnPoints);
}

int32_t EFPTerrorists::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  if (overBudget || mActive) return 0;
  TerrorTakeNumber(*this);
  // Everything is checked before anything is made: a refused run leaves nothing on the map.
  if (mNumOfBombs <= 0) return 0;
  std::vector<EGenericObject*> places;
  for (int32_t id : mBombPlaces) {
    EGenericObject* bombPlace = TerrorFind(id);
    // Only a plain object with a prototype can serve as a place, because each bomb is built from
    // the prototype of its place.
    if (bombPlace != nullptr && bombPlace->GetKind() == AK_OBJECT && bombPlace->GetPrototype() != nullptr)
      places.push_back(bombPlace);
  }
  // All bombs wanted must find a place: with 4 bombs and 3 usable places the threat does not
  // start. Spawns are not checked, so it may run with fewer terrorists than set, or none.
  if (places.size() < static_cast<size_t>(mNumOfBombs)) return 0;
  std::vector<int32_t> placeIds;
  for (EGenericObject* bombPlace : places) placeIds.push_back(bombPlace->GetId());
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;

  mTerrorists.clear();
  for (int32_t spawnId : fpterror::ChooseDistinct(mSpawnPoints, mNumOfTerrorists)) {
    const EGenericObject* spawn = TerrorFind(spawnId);
    if (spawn == nullptr) continue;
    if (EPerson* terrorist = TerrorCreateTerrorist(*spawn)) mTerrorists.push_back(terrorist->GetId());
  }
  mBombs.clear();
  for (int32_t placeId : fpterror::ChooseDistinct(placeIds, mNumOfBombs)) {
    const EGenericObject* bombPlace = TerrorFind(placeId);
    if (bombPlace == nullptr) continue;
    // Named before it enters the scene: a named object is never static scenery, so it takes its
    // ticks and its flags count (a unit's use of a usable object asks for them).
    auto* made = new EObject(bombPlace->GetPrototype());
    made->SetName(bombPlace->GetWideName());
    auto* bomb = static_cast<EGenericObject*>(scene->AddActor(made, false));
    if (bomb == nullptr) continue;
    bomb->SetTransformAndPlace(TerrorStoredPosition(*bombPlace), bombPlace->mRotation);
    bomb->Hide();
    mBombs.push_back(bomb->GetId());
  }
  // The bombs are made hidden first and then shown, made usable and given an observer each in a
  // second pass.
  for (int32_t bombId : mBombs) {
    EGenericObject* bomb = TerrorFind(bombId);
    if (bomb == nullptr) continue;
    bomb->SetFlag(OF_USABLE);
    bomb->Show();
    // Shown again where it was hidden, and placed there: its box and grid cells follow, so that
    // a unit sent to it reaches it.
    bomb->SetTransformAndPlace(TerrorStoredPosition(*bomb), bomb->mRotation);
    TerrorAddObserver(fpcrime::MakeBombObserver(bombId, false));
  }
  // Taken after the bombs are shown, as a hidden object's current position is not where it
  // belongs. The first bomb stands for the whole threat.
  if (EGenericObject* first = mBombs.empty() ? nullptr : TerrorFind(mBombs.front())) place = eng::Point(first->mPosition);
  mBombTimeLeft = mBombTime;
  mSecondAccumulator = 0.0f;
  mBombTimerRunning = true;
  mBombsCleared = false;
  mTerroristsCleared = false;
  MarkActive();
  return 2;
}

bool EFPTerrorists::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mBombTime = 180.0f;
    mNumOfBombs = 4;
    mNumOfTerrorists = 5;
    mExplosionRadius = fpevents::MetersToUnits(10.0f);
  }
  bool own = ReadFloatParameter(element, "BombTime", mBombTime);
  // The read stands before the test of the earlier result on purpose: the other way round, one
  // missing value would keep the later ones from being read.
  own = ReadIntParameter(element, "NumOfBombs", mNumOfBombs) && own;
  own = ReadIntParameter(element, "NumOfTerrorists", mNumOfTerrorists) && own;
  float meters = 0.0f;
  if (ReadFloatParameter(element, "ExplosionRadius", meters)) {
    mExplosionRadius = fpevents::MetersToUnits(meters);
  } else {
    own = false;
  }
  // The countdown starts from the value just loaded; Trigger sets it again for each run.
  mBombTimeLeft = mBombTime;
  return common && own;
}

int32_t EFPTerrorists::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreTerrorist); }

void EFPTerrorists::Update() {
  if (!mActive) return;
  for (int32_t id : mBombs) {
    const EGenericObject* bomb = TerrorFind(id);
    if (bomb == nullptr) continue;
    // One bomb that is still shown and not burnt down is enough to clear the flag and end the
    // search.
    if (bomb->IsHidden() || bomb->mObjectState == kTerrorBurntDown) {
      mBombsCleared = true;
    } else {
      mBombsCleared = false;
      break;
    }
  }
  // Starts as true and is withdrawn by the first living terrorist found, so a run without
  // terrorists passes. Being linked or in a container makes no difference here, unlike in the
  // attack.
  mTerroristsCleared = true;
  for (int32_t id : mTerrorists) {
    const EPerson* terrorist = fpevents::FindPersonById(id);
    if (terrorist != nullptr && terrorist->GetInjuryState() != kTerrorDeadState) {
      mTerroristsCleared = false;
      break;
    }
  }
  // Runs after both flags are set, so the countdown judges the bombs by this tick's state, and
  // before the controller is asked, so that people hurt by a bomb going off now are already
  // injured when it counts.
  if (mBombTimerRunning) CountDown();
  const EFreeplay* controller = TerrorController();
  if (controller == nullptr) return;
  if (mBombsCleared && mTerroristsCleared && controller->CountInjuredPersons(mEventId) == 0 &&
      controller->CountBurningObjects(mEventId) == 0) {
    FinishAndRelease(true);
    return;
  }
  if (mActive && controller->CountDeadPersons(mEventId) != 0) FinishAndRelease(false);
}

void EFPTerrorists::CountDown() {
  // Whole seconds: the time left falls by one second at a time and the accumulator keeps what
  // the ticks gathered beyond it, so the countdown neither drifts nor skips a second.
  mSecondAccumulator += GetSceneGameSession().GetTickLength();
  // Ticks of 0.4 seconds gather 0.4, 0.8 and 1.2; the third takes one second off and keeps 0.2.
  // The display is thus renewed once per counted second. A tick longer than a second still takes
  // off only one and leaves the rest for the next tick.
  if (mSecondAccumulator < 1.0f) return;
  mBombTimeLeft -= 1.0f;
  mSecondAccumulator = std::fmax(mSecondAccumulator - 1.0f, 0.0f);
  // Zero itself is still shown for a second. With 180 seconds the 180th count leaves 0 and the
  // 181st leaves -1, which sets the bombs off; the display shows that as "00:00".
  if (mBombTimeLeft < 0.0f) {
    mBombTimerRunning = false;
    if (!mBombsCleared) {
      const std::vector<int32_t> bombs = mBombs;
      for (int32_t id : bombs) {
        EGenericObject* bomb = TerrorFind(id);
        if (bomb != nullptr && !bomb->IsHidden()) ExplodeBomb(*bomb);
      }
    } else {
      mBombTimeLeft = fpterror::kStoppedCountdown;
    }
  } else if (mBombsCleared) {
    mBombTimerRunning = false;
    mBombTimeLeft = fpterror::kStoppedCountdown;
  }
  char text[16];
  fpterror::FormatCountdown(mBombTimeLeft, text);
  GetFreeplayHud().SetCountdown(BLString(text).ToWide());
}

void EFPTerrorists::ExplodeBomb(EGenericObject& bomb) {
  // Copied because the bomb leaves the scene in the last step while the injuries and fires are
  // still worked out from its place. The reference must not be used after this method.
  const eng::Vec3 centre = bomb.mPosition;
  BLConsolePrintf("EFPTerrorists: a bomb went off at %.0f %.0f", static_cast<double>(centre.x),
                  static_cast<double>(centre.y));
  bomb.PlayExplosionSound();
  // The tag of -1 means that fires started by a bomb are not given this event's number, while the
  // people it injures are.
  TerrorIgniteFires(bomb, -1);
  TerrorInjureAround(centre, mExplosionRadius, mEventId, false);
  TerrorIgniteAround(centre, mExplosionRadius, -1);
  if (EScene* scene = EScene::Get()) scene->RemoveActor(&bomb);
}

// Ends the run and clears up after it. Burnt-down bombs and dead terrorists pass to destruction
// markers, hidden ones are removed at once, and those still shown stay on the map. Finish comes
// first, and the lists are emptied only after both loops have used them.
void EFPTerrorists::FinishAndRelease(bool solved) {
  Finish(solved, true);
  EFreeplay* controller = TerrorController();
  EScene* scene = EScene::Get();
  for (int32_t id : mBombs) {
    EGenericObject* bomb = TerrorFind(id);
    if (bomb == nullptr) continue;
    if (bomb->mObjectState == kTerrorBurntDown) {
      // The marker is created only when a controller is there to receive it.
      if (controller != nullptr) controller->AddDestructionMarker(new EDestructionMarkerDeleteObject(*bomb));
    } else if (bomb->IsHidden() && scene != nullptr) {
      scene->RemoveActor(bomb);
    }
  }
  for (int32_t id : mTerrorists) {
    EPerson* terrorist = fpevents::FindPersonById(id);
    if (terrorist == nullptr) continue;
    if (terrorist->GetInjuryState() == kTerrorDeadState) {
      if (controller != nullptr) controller->AddDestructionMarker(new EDestructionMarkerKilledPerson(*terrorist));
    } else if (terrorist->IsHidden() && scene != nullptr) {
      scene->RemoveActor(terrorist);
    }
  }
  mTerrorists.clear();
  mBombs.clear();
  // The navigator shows no countdown of a threat that is over (a run lost before the end would
  // leave the last second it showed).
  GetFreeplayHud().SetCountdown(BLWString());
  // Puts the countdown state back to its starting values so that nothing of this run is left for
  // the next one.
  mBombTimeLeft = mBombTime;
  mSecondAccumulator = 0.0f;
  mBombTimerRunning = true;
  mBombsCleared = false;
  mTerroristsCleared = false;
}
