/*
 * Runs three freeplay incidents built round one offender: a new gangster driving a parked car, a
 * civilian turned saboteur, and a gangster posted at a sniper spot. MakeCulpritKind builds them by
 * type name and registers their observers beforehand. Each Trigger finds everything it needs
 * before it changes the scene, then keeps identifiers instead of pointers; the saboteur and the
 * sniper are handed to an observer that carries on the work. Update looks the objects up again and
 * decides between won, lost and still running. The offender's id has to go back to -1 before
 * Trigger accepts another run.
 */
#include "game/freeplay/events/culprit_events.h"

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
#include "game/actions/anim_actions.h"
#include "game/actions/become_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/shooting_observers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/map_placeholder.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/vehicle.h"

// The kinds' own fields follow the base record in archives of kKindRecordsVersion and later.
namespace {

// Injury state of a dead person. The choices below take a state of 0 or less as unhurt, so 1 and 2
// are neither eligible nor dead.
constexpr int32_t kCulpritDeadState = 3;
// The vehicle function type under which the car's function object can be an
// EVehicleFunctionGetawayCar; IsAmokCar refuses cars that already have it.
constexpr int32_t kCulpritGetawayType = 28;
constexpr int32_t kCulpritDriverBehaviour = GB_CIVIL_UNARMED;
constexpr int32_t kCulpritSniperBehaviour = GB_ATTACK_ALL_PERSONS;

// Compares without regard to case, so "Sniper_03" matches the prefix "sniper" while "snip" fails
// on its length.
bool CulpritStartsWith(const BLWString& name, const char16_t* prefix) {
  const BLWString wanted(prefix);
  if (name.GetLength() < wanted.GetLength()) return false;
  return BLWideCompareNoCase(name.Left(wanted.GetLength()).GetText(), wanted.GetText()) == 0;
}

// Gives null for a negative id, the "none" value of the event's fields, as well as for a vehicle
// that has left the scene, so callers need a single null test.
EVehicle* CulpritFindVehicle(int32_t id) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || id < 0) return nullptr;
  return dynamic_cast<EVehicle*>(scene->FindVehicle(id));
}

// The path whose name begins with the prefix nearest to the position by its own point list, and
// that distance; null when none.
EPath* CulpritNearestPath(const char16_t* prefix, const eng::Vec3& position, float& distance) {
  distance = EPath::kNoDistance;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  EPath* nearest = nullptr;
  for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node)) {
    auto* path = dynamic_cast<EPath*>(node->mValue);
    if (path == nullptr || !CulpritStartsWith(path->GetWideName(), prefix)) continue;
    const float d = path->GetDistance(position, EPath::kCentreLine);
    // The strict comparison keeps the first path found when two are equally far. The null test
    // lets the first match in whatever its distance is, so a returned path never comes with the
    // initial kNoDistance left unexamined.
    if (nearest == nullptr || d < distance) {
      nearest = path;
      distance = d;
    }
  }
  return nearest;
}

// Persons free to turn culprit: in no house or vehicle, not carried, not linked.
bool CulpritIsFree(const EPerson& person) {
  return person.GetOpenHouse() == nullptr && person.GetVehicleId() == -1 && !person.IsInContainer() &&
         !fpcrime::IsCarried(person) && !person.IsLinked();
}

// A person whose prototype is no PersonPrototype also yields 0 and so passes a test for gender 0;
// the caller has to check the prototype separately.
int32_t CulpritGender(const EPerson& person) {
  const auto* prototype = dynamic_cast<const PersonPrototype*>(person.GetPrototype());
  return prototype != nullptr ? prototype->mGender : 0;
}

// Takes ownership of the observer: it goes to the running controller or, when there is none, is
// deleted here. The caller must not touch the pointer afterwards.
void CulpritAddObserver(EFreeplayObserver* observer) {
  if (EFreeplay* controller = EFreeplay::Running()) {
    controller->AddObserver(observer);
  } else {
    delete observer;
  }
}

struct CulpritKey {
  const char* key;
  float* value;
};
// Reads every key even after one has failed, so the parameters behind a missing one still get
// their values; the result is true only if all were read.
template <size_t N>
bool CulpritReadKeys(const BLXmlElement& element, const CulpritKey (&keys)[N]) {
  bool all = true;
  for (const CulpritKey& key : keys)
    if (!EFreeplayEvent::ReadFloatParameter(element, key.key, *key.value)) all = false;
  return all;
}

// Where a sniper spot (a zone) lies: the mean of its outline's points, the actor's centre
// without an outline.
eng::Vec3 CulpritSpotPosition(const Actor& spot) {
  const Polygon* outline = spot.GetPolygon();
  if (outline != nullptr && outline->GetPointCount() > 0) return outline->GetCenter();
  const eng::Vec4 centre = spot.GetCenter();
  return eng::Vec3{centre.x, centre.y, centre.z};
}

// Where a car stands: a car the map keeps hidden (a placeholder) where it was parked.
eng::Vec3 CulpritCarPlace(const EVehicle& car) {
  // Choice, validity test and path distances must all use this place, because mPosition is not
  // where a hidden car was parked.
  return car.IsHidden() ? eng::Xyz(car.mHiddenPosition) : car.mPosition;
}

}  // namespace

namespace fpculprit {

void RegisterCulpritObservers() { fpevents::RegisterShootingObservers(); }

}  // namespace fpculprit

std::unique_ptr<EFreeplayEvent> fpevents::MakeCulpritKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  // The static makes the registration run once, on the first call with a non-null name, even if
  // that name matches no kind here.
  static const bool registered = [] {
    fpculprit::RegisterCulpritObservers();
    return true;
  }();
  (void)registered;
  const std::string name = typeName;
  if (name == "EFPAmokDrive") return std::make_unique<EFPAmokDrive>();
  if (name == "EFPSaboteur") return std::make_unique<EFPSaboteur>();
  if (name == "EFPSniper") return std::make_unique<EFPSniper>();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Amok driver

EFPAmokDrive::EFPAmokDrive() : EFreeplayEvent("EFPAmokDrive") {
  mTextId = BLWString(u"ID_FREEPLAYOSTREL_EVENT_AMOKDRIVER");
}

bool EFPAmokDrive::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  // An archive of an older version holds the base record only. Leaving the own fields out is then
  // a success, and SerializeFrom makes the same test so that both stay in step. The order of the
  // fields must match there too.
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mMaxPathDistance);
  archive.WriteInt32(mVehicleId);
  archive.WriteInt32(mDriverId);
  archive.WriteBool(mDriverCaught);
  return !archive.HasFailed();
}

bool EFPAmokDrive::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The values go through locals, so a failed read or a non-finite distance leaves this kind's own
  // fields as they were.
  float distance = 0.0f;
  int32_t vehicle = -1, driver = -1;
  bool caught = false;
  archive.ReadFloat(distance);
  archive.ReadInt32(vehicle);
  archive.ReadInt32(driver);
  archive.ReadBool(caught);
  if (archive.HasFailed() || !std::isfinite(distance)) return false;
  mMaxPathDistance = distance;
  mVehicleId = vehicle;
  mDriverId = driver;
  mDriverCaught = caught;
  return true;
}

// Accepts a civil car that follows no path and whose whole name is "amok" in any case; "amok2" is
// refused. Function types 25 to 28 are excluded, and since Trigger gives its car type 28, a car
// already taken is not chosen again while it keeps that type. A hidden car qualifies only as a map
// placeholder.
bool EFPAmokDrive::IsAmokCar(const EVehicle& car) const {
  if (!car.IsCivil() || car.mPath != nullptr || car.IsFollowingPath()) return false;
  const int32_t type = car.GetFunctionType();
  if (type >= 25 && type <= 28) return false;
  if (car.IsHidden() && !IsMapPlaceholder(car)) return false;
  if (!IsValidPosition(eng::Point(CulpritCarPlace(car)), false)) return false;
  return BLWideCompareNoCase(car.GetWideName().GetText(), u"amok") == 0;
}

EPath* EFPAmokDrive::FindAmokRoute(const eng::Vec3& position) const {
  float distance = 0.0f;
  EPath* route = CulpritNearestPath(u"amokdrivepath", position, distance);
  // The limit itself is excluded: with a maximum of 500 units a route at 499 is taken and one at
  // exactly 500 is not.
  return route != nullptr && distance < mMaxPathDistance ? route : nullptr;
}

int32_t EFPAmokDrive::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  EScene* scene = EScene::Get();
  // A driver id of 0 or more means a run is still going on; one amok drive at a time.
  if (mDriverId >= 0 || scene == nullptr) return 0;
  // The cast to EVehicle holds because the filter accepts only actors that are vehicles.
  auto* car = static_cast<EVehicle*>(fpevents::ChooseInRegistry(scene->mVehicles, [this](Actor& actor) {
    auto* vehicle = dynamic_cast<EVehicle*>(&actor);
    return vehicle != nullptr && IsAmokCar(*vehicle);
  }));
  if (car == nullptr) return 0;
  // Taken before the car is shown: CulpritCarPlace reads the hidden position only while the car is
  // hidden. Route and escape path are both measured from here.
  const eng::Vec3 parked = CulpritCarPlace(*car);
  EPath* route = FindAmokRoute(parked);
  if (route == nullptr) return 0;
  float escapeDistance = 0.0f;
  EPath* escape = CulpritNearestPath(u"escapepath", parked, escapeDistance);
  if (escape == nullptr) return 0;
  // Last of the lookups that can fail. Up to this point nothing has been changed, so each return
  // of 0 leaves car, scene and event untouched.
  PrototypeManager* prototypes = PrototypeManager::Get();
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(BLWString(fpculprit::kAmokDriverPrototype)) : nullptr;
  if (prototype == nullptr) return 0;
  // A car the map keeps hidden until a driver takes it comes out where it was parked.
  if (car->IsHidden()) {
    car->ClearFlag(OF_HIDDEN);
    car->Show();
  }
  auto* driver = new EPerson(prototype);
  // Read after Show, so that the driver starts at the position of the visible car.
  driver->mPosition = car->mPosition;
  scene->AddActor(driver, false);
  // The event needs its number before the car and the driver are tagged with it, since Update
  // later counts injured persons by that number.
  fpcrime::TakeNumberWithoutActivation(*this);
  car->ClearActions();
  if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnGetawayStart(car);
  fpcrime::TagWithEvent(*this, *car);
  // The seat has to exist before AddPassenger puts the driver in.
  car->SetPassengerCapacity(1, true);
  car->SetFunctionType(kCulpritGetawayType);
  // Works only after SetFunctionType, because the cast looks at the function object the car has at
  // this moment.
  if (auto* getaway = dynamic_cast<EVehicleFunctionGetawayCar*>(car->GetFunction())) getaway->mLeaveWhenStopped = true;
  driver->SetRole(PRT_GANGSTER, false);
  driver->SetBehaviour(kCulpritDriverBehaviour);
  driver->ShowEscapeMarker(true);
  // Only the name of the escape path is given to the driver; the car itself is put on the amok
  // route below.
  driver->SetEscapePathNameW(escape->GetWideName());
  fpcrime::TagWithEvent(*this, *driver);
  car->AddPassenger(driver);
  car->SetPath(route, true, 0.0f, false);
  // Changes the map's path object itself, so the route stays a loop for whatever uses it later.
  route->SetType(EPath::kLoop);
  mDriverId = driver->GetId();
  mVehicleId = car->GetId();
  mDriverCaught = false;
  place = eng::Point(car->mPosition);
  object = car;
  MarkActive();
  // This kind is active at once and returns 2, whereas the saboteur and the sniper start hidden
  // and return 1.
  return 2;
}

bool EFPAmokDrive::LoadParameters(const BLXmlElement& element, bool reset) {
  float meters = 0.0f;
  // A missing distance ends the load before the base parameters are read, and the old limit stays.
  if (!ReadFloatParameter(element, "MaxPathDistance", meters)) return false;
  // The parameter is in metres, while path distances are compared in map units.
  mMaxPathDistance = fpevents::MetersToUnits(meters);
  return EFreeplayEvent::LoadParameters(element, reset);
}

int32_t EFPAmokDrive::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreAmokDrive); }

// Ends in one of two ways. With the driver gone from the scene, the event waits until the car is
// gone too and no tagged person is injured, then counts as won only if he had been caught. With
// the driver dead, CheckDeadOffender decides when it is over. Otherwise it only watches for his
// arrest.
void EFPAmokDrive::Update() {
  if (!mActive) return;
  EVehicle* car = CulpritFindVehicle(mVehicleId);
  EPerson* driver = fpevents::FindPersonById(mDriverId);
  if (driver == nullptr) {
    if (car != nullptr) return;
    const EFreeplay* controller = EFreeplay::Running();
    if (controller != nullptr && controller->CountInjuredPersons(mEventId) > 0) return;
    // Copied first, because the reset below clears the flag that Finish needs as its result.
    const bool caught = mDriverCaught;
    mDriverId = -1;
    mVehicleId = -1;
    mDriverCaught = false;
    Finish(caught, true);
    return;
  }
  if (driver->GetInjuryState() == kCulpritDeadState) {
    // The driver id is passed along to the helper; the car id and the caught flag are cleared
    // here, and only once the body has been removed.
    if (fpcrime::CheckDeadOffender(*this, *driver, mDriverId) == fpcrime::OffenderState::kRemoved) {
      mVehicleId = -1;
      mDriverCaught = false;
    }
    return;
  }
  // Being linked or carried even once is enough: the flag is not withdrawn here, so it still holds
  // when he has left the map and can no longer be asked.
  if (driver->IsLinked() || fpcrime::IsCarried(*driver)) mDriverCaught = true;
}

// ---------------------------------------------------------------------------------------------
// Saboteur

EFPSaboteur::EFPSaboteur() : EFreeplayEvent("EFPSaboteur") {
  mTextId = BLWString(u"ID_FREEPLAYOSTREL_EVENT_SABOTEUR");
}

bool EFPSaboteur::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mSaboteurId);
  archive.WriteFloat(mSaboteurTime);
  archive.WriteFloat(mWaitTime);
  archive.WriteFloat(mAverageTimeTillExplode);
  return !archive.HasFailed();
}

bool EFPSaboteur::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t saboteur = -1;
  archive.ReadInt32(saboteur);
  // The id is taken over only after the three times have been read, so a failed read does not
  // leave the event pointing at a new saboteur.
  if (!fpevents::ReadFiniteFloats(archive, {&mSaboteurTime, &mWaitTime, &mAverageTimeTillExplode})) return false;
  mSaboteurId = saboteur;
  return true;
}

// Spreads the time evenly from 75 % up to just under 125 % of the average. With an average of 60
// the result starts at 45, and a draw of 16384 gives u = 0.5 and 45 + 15 = 60.
float EFPSaboteur::DrawExplosionTime() const {
  const float u = static_cast<float>(BLRand15()) / 32768.0f;
  return mAverageTimeTillExplode * 0.75f + mAverageTimeTillExplode * 0.5f * u;
}

int32_t EFPSaboteur::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  const EScene* scene = EScene::Get();
  if (mSaboteurId >= 0 || scene == nullptr) return 0;
  // Picks an unhurt person with both civilian prototype and civilian role, of gender 0, free and
  // in the valid area. The prototype test matters beside the gender, which is also 0 for a person
  // without a person prototype.
  auto* saboteur = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    auto* person = dynamic_cast<EPerson*>(&actor);
    return person != nullptr && IsCivilianPrototype(person) && person->GetInjuryState() <= 0 &&
           person->GetRoleType() == PRT_CIVILIAN && CulpritGender(*person) == 0 &&
           IsValidPosition(eng::Point(person->mPosition), false) && CulpritIsFree(*person);
  }));
  if (saboteur == nullptr) return 0;
  place = eng::Point(saboteur->mPosition);
  object = saboteur;
  mSaboteurId = saboteur->GetId();
  // He keeps to the work his observer gives him: a wanderer's role would replace a walk that
  // halts with walks of its own, and a gangster nearby would frighten him off; a civilian
  // standing still (behaviour 2) keeps his list. A new behaviour clears the list, so it comes
  // first.
  saboteur->SetBehaviour(2);
  saboteur->mKeepPlace = true;
  if (PersonRoleInfo* role = saboteur->GetRole()) role->SetEscaping(true);
  // Takes him off any path he was walking, so that the observer's orders start from a person
  // standing still.
  saboteur->SetPath(nullptr, true, 0.0f, false);
  fpcrime::TakeNumberWithoutActivation(*this);
  fpcrime::TagWithEvent(*this, *saboteur);
  // The explosion time is drawn once per run and handed to the observer; it is not among the
  // fields this event saves.
  const float strength = DrawExplosionTime();
  CulpritAddObserver(new EFPObserverSaboteur(mSaboteurId, mSaboteurTime, mWaitTime, strength));
  MarkHiddenStart();
  return 1;
}

bool EFPSaboteur::LoadParameters(const BLXmlElement& element, bool reset) {
  // Common and own parameters are both read whatever the other gives, so one missing key does not
  // keep the rest from loading.
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  const CulpritKey keys[] = {{"SaboteurTime", &mSaboteurTime},
                             {"WaitTime", &mWaitTime},
                             {"AverageTimeTillExplode", &mAverageTimeTillExplode}};
  const bool own = CulpritReadKeys(element, keys);
  return common && own;
}

int32_t EFPSaboteur::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSaboteur); }

// Won when the saboteur is gone and no wreck or destroyed vehicle of the event is left. More than
// two wrecks lose it, as does his death. If he is gone while one or two wrecks remain, no case
// applies and the event runs on until the counts change; destroyed vehicles delay the win but do
// not lose the event by themselves.
void EFPSaboteur::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EFreeplay::Running();
  // Without a running controller both counts are 0, so the saboteur's absence alone then decides.
  const int32_t wrecks = controller != nullptr ? controller->CountWrecks(mEventId) : 0;
  const int32_t destroyed = controller != nullptr ? controller->CountDestroyedVehicles(mEventId) : 0;
  EPerson* saboteur = fpevents::FindPersonById(mSaboteurId);
  if (saboteur == nullptr && wrecks == 0 && destroyed == 0) {
    FinishAndRelease(true);
    return;
  }
  if (wrecks > 2) {
    Flee();
    return;
  }
  if (saboteur != nullptr && saboteur->GetInjuryState() == kCulpritDeadState) FinishAndRelease(false);
}

void EFPSaboteur::Flee() {
  // The observer goes first, so that it cannot give him new work after his action list is cleared.
  if (EFreeplay* controller = EFreeplay::Running()) controller->RemoveObserverOfType(fpculprit::kSaboteurObserverType);
  if (EPerson* saboteur = fpevents::FindPersonById(mSaboteurId)) {
    saboteur->ClearActions();
    float distance = 0.0f;
    // Without an "escapepath" he just stays where he is with an empty list; the event is lost
    // either way.
    if (EPath* path = CulpritNearestPath(u"escapepath", saboteur->mPosition, distance)) {
      saboteur->SetEscapePathNameW(path->GetWideName());
      saboteur->SetPath(path, true, 0.0f, false);
    }
  }
  FinishAndRelease(false);
}

void EFPSaboteur::FinishAndRelease(bool success) {
  // Must come after the last use of the id, which is why Flee calls this at its end; -1 lets
  // Trigger start a new saboteur.
  mSaboteurId = -1;
  Finish(success, true);
}

// ---------------------------------------------------------------------------------------------
// Sniper

EFPSniper::EFPSniper() : EFreeplayEvent("EFPSniper") { mTextId = BLWString(u"ID_FREEPLAYOSTREL_EVENT_SNIPER"); }

bool EFPSniper::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mSniperId);
  // The number of spots goes before their ids, since the reader has no other way to know where the
  // list ends and the ranges begin.
  archive.WriteUInt32(static_cast<uint32_t>(mSniperSpots.size()));
  for (int32_t id : mSniperSpots) archive.WriteInt32(id);
  archive.WriteFloat(mActionRange);
  archive.WriteFloat(mShootRange);
  archive.WriteFloat(mCivilsFleeRange);
  return !archive.HasFailed();
}

bool EFPSniper::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t sniper = -1;
  uint32_t count = 0;
  archive.ReadInt32(sniper);
  archive.ReadUInt32(count);
  // No map holds more spots than its virtual objects; a count beyond what is left is a broken file.
  if (archive.HasFailed() || count > (1u << 20)) {
    archive.SetFailed();
    return false;
  }
  std::vector<int32_t> spots;
  const EScene* scene = EScene::Get();
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = -1;
    archive.ReadInt32(id);
    if (archive.HasFailed()) return false;
    // An id without a virtual object in the scene is dropped, but it is still read so that the
    // following fields stay aligned. The map's virtual objects must therefore be in the scene
    // before the event is loaded, or the list comes out empty.
    if (scene != nullptr && scene->FindVirtualObject(id) != nullptr) spots.push_back(id);
  }
  if (!fpevents::ReadFiniteFloats(archive, {&mActionRange, &mShootRange, &mCivilsFleeRange})) return false;
  mSniperId = sniper;
  mSniperSpots = std::move(spots);
  return true;
}

void EFPSniper::Init() {
  EFreeplayEvent::Init();
  // Cleared first, so a repeated call rebuilds the list instead of doubling it.
  mSniperSpots.clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    Actor* spot = node->mValue;
    if (spot != nullptr && CulpritStartsWith(spot->GetWideName(), u"sniper")) mSniperSpots.push_back(spot->GetId());
  }
}

int32_t EFPSniper::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  (void)object;
  const EScene* scene = EScene::Get();
  if (mSniperId >= 0 || scene == nullptr) return 0;
  // Looks for someone with a gangster's prototype who still plays the civilian role: he passes as
  // a passer-by until he reaches his spot.
  auto* sniper = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    auto* person = dynamic_cast<EPerson*>(&actor);
    return person != nullptr && person->GetInjuryState() < 1 && person->GetRoleType() == PRT_CIVILIAN &&
           IsGangsterPrototype(person) && IsValidPosition(eng::Point(person->mPosition), false) &&
           CulpritIsFree(*person);
  }));
  if (sniper == nullptr) return 0;
  Actor* spot = nullptr;
  float nearest = 0.0f;
  // Finds the spot nearest to the chosen sniper, the first one on equal distances. Spots that no
  // longer exist are skipped; if none is left, the start fails with nothing changed.
  for (int32_t id : mSniperSpots) {
    Actor* candidate = scene->FindVirtualObject(id);
    if (candidate == nullptr) continue;
    const float d = sniper->GetEdgeDistance2DToPoint(CulpritSpotPosition(*candidate));
    if (spot == nullptr || d < nearest) {
      spot = candidate;
      nearest = d;
    }
  }
  if (spot == nullptr) return 0;
  const eng::Vec3 at = CulpritSpotPosition(*spot);
  // The reported place is the sniper spot, not where he stands now, and the object is left as the
  // caller passed it.
  place = eng::Point(at);
  mSniperId = sniper->GetId();
  fpcrime::TakeNumberWithoutActivation(*this);
  sniper->SetPathNameW(BLWString());
  sniper->SetEscapePathNameW(BLWString());
  sniper->SetPath(nullptr, true, 0.0f, false);
  sniper->SetEscaping(true, true, false);
  // The order of these two actions matters: the walk replaces his list and the change of role is
  // appended, so he turns gangster after the walk. Appended first, the change would be thrown away
  // by the replacing walk.
  sniper->MoveTo(APM_REPLACE, eng::Point(at));
  sniper->PushAction<EActionBecomeGangster>(APM_APPEND, static_cast<uint32_t>(kCulpritSniperBehaviour), false, false);
  CulpritAddObserver(new EFPObserverSniper(mSniperId, mActionRange, mShootRange, mCivilsFleeRange));
  MarkHiddenStart();
  return 1;
}

bool EFPSniper::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  // The ranges are stored as they are read, without the conversion from metres that the amok
  // driver's distance gets.
  const CulpritKey keys[] = {
      {"ActionRange", &mActionRange}, {"ShootRange", &mShootRange}, {"CivilsFleeRange", &mCivilsFleeRange}};
  const bool own = CulpritReadKeys(element, keys);
  return common && own;
}

int32_t EFPSniper::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSniper); }

void EFPSniper::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  const EScene* scene = EScene::Get();
  const bool present = scene != nullptr && mSniperId >= 0 && scene->FindGenericObject(mSniperId) != nullptr;
  // As long as the sniper is in the scene, alive or dead, or a tagged person is injured, the event
  // cannot be won.
  const bool busy = present || (controller != nullptr && controller->CountInjuredPersons(mEventId) > 0);
  // The sniper himself carries no tag: shot dead (a sharp shooter's aimed shot kills), he counts
  // as a dead person of his event, else he would keep it running for good where he lies.
  auto* sniper = present ? dynamic_cast<EPerson*>(scene->FindPerson(mSniperId)) : nullptr;
  const bool sniperDead = sniper != nullptr && sniper->GetInjuryState() == kCulpritDeadState;
  bool solved = true;
  if (busy) {
    // With nobody dead there is nothing to lose yet, so the event simply goes on.
    if (controller == nullptr || (controller->CountDeadPersons(mEventId) < 1 && !sniperDead)) return;
    // A negative countdown means it has not been started. The first pass with a dead person sets
    // it, and later passes wait for it to reach 0; this method does not count it down itself.
    if (mCountdown < 0.0f) {
      mCountdown = fpevents::DeadBodyCountdown();
      return;
    }
    if (mCountdown != 0.0f) return;
    // Loss after the countdown: the observer is removed before the persons it may refer to are
    // deleted.
    controller->RemoveObserverOfType(fpculprit::kSniperObserverType);
    controller->DeleteEventPersons(mEventId);
    // DeleteEventPersons goes by the event's number and so passes over the untagged sniper; his
    // body is removed separately, and only if he is not in a vehicle, carried, hidden, being
    // treated or busy with something that can't be interrupted.
    if (sniperDead && sniper->GetVehicleId() == -1 && !fpcrime::IsCarried(*sniper) &&
        !EGenericObject::IsObjectHidden(*sniper) && !sniper->mBeingTreated && sniper->IsInterruptible())
      fpevents::RemoveBody(*sniper);
    solved = false;
  }
  // Reached with solved still true when the sniper is gone and nobody is injured, or with false
  // after the countdown; both free the event for another sniper.
  mSniperId = -1;
  Finish(solved, true);
}
