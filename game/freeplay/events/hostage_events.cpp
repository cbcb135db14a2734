/*
 * Turns a randomly chosen passer-by into a gangster who walks to a marked spot inside a prepared
 * house, either to take hostages or to rob a bank. Init collects the matching houses by
 * identifier; Trigger picks a civilian and house together, queues his orders and ends in
 * StartHidden, which hands him to an observer. From then on mGangsterId links event, observer and
 * savegame record, with -1 meaning no gangster. Update watches that person and drops the
 * identifier when the event ends. The base class holds the shared choice and record, and mScoreKey
 * tells the two kinds apart where their rules differ.
 */
#include "game/freeplay/events/hostage_events.h"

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
#include "game/actions/turn_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/hostage_observers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/map_placeholder.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/vehicle_function.h"
#include "game/vehicles/vehicle.h"

namespace {

// Already in map units, unlike the "MaxDistance" parameter, which is read in meters and converted.
constexpr float kHostageDefaultMaxDistance = 2500.0f;

bool HostageNameIs(const EGenericObject& object, const char16_t* name) {
  return BLWideCompareNoCase(object.GetWideName().GetText(), name) == 0;
}

// Height counts as well: a difference of 3, 4 and 12 gives 13, not the 5 of the ground plane.
float HostageDistance3D(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// He goes where he is sent: a wanderer's role would give him walks of his own, and a gangster
// nearby would frighten him off; a civilian standing still (behaviour 2) keeps what he is given.
// Before his orders: a new behaviour clears the list.
void HoldCourse(EPerson& gangster) {
  if (gangster.GetRoleType() == PRT_CIVILIAN) gangster.SetBehaviour(2);
  gangster.mKeepPlace = true;
}

// Where a house stands: a house the map keeps hidden until a gangster comes (a placeholder, parked
// off the map) where it was placed.
eng::Vec3 HousePlace(const EOpenHouse& house) {
  return house.IsHidden() ? eng::Xyz(house.mHiddenPosition) : house.mPosition;
}

// A house the map keeps hidden comes out where it was placed, its hidden occupants with it (they
// are parked with it and stay hidden themselves).
void BringOutHouse(EOpenHouse& house) {
  if (!house.IsHidden()) return;
  house.ClearFlag(OF_HIDDEN);
  house.Show();
}

// The gangster walks to the house person's spot: shown for the move's planning, hidden again.
void MoveToHousePerson(EPerson& gangster, EPerson& housePerson) {
  // The move is appended, so it follows the orders already queued, and its target is the spot as
  // it is now. The marker ends up hidden whatever it was before.
  housePerson.Show();
  gangster.MoveTo(APM_APPEND, eng::Point(housePerson.mPosition));
  housePerson.Hide();
}

}  // namespace

namespace fphostage {

// Scans the whole person registry and takes hidden persons too, which is how the house person is
// found. The pointers are borrowed from the scene, so use the list at once and don't keep it.
std::vector<EPerson*> PersonsInside(const EOpenHouse& house) {
  std::vector<EPerson*> inside;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return inside;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person != nullptr && person->GetOpenHouse() == &house) inside.push_back(person);
  }
  return inside;
}

bool IsHousePerson(const EPerson& person) { return HostageNameIs(person, kHousePerson); }

void RegisterHostageObservers() { RegisterHouseObservers(); }

}  // namespace fphostage

std::unique_ptr<EFreeplayEvent> fpevents::MakeHostageKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  // A static initializer runs once, so the observers are registered at the first non-null name,
  // whether or not that name belongs to this group.
  static const bool registered = [] {
    fphostage::RegisterHostageObservers();
    return true;
  }();
  (void)registered;
  const std::string name = typeName;
  if (name == "EFPHostageTaking") return std::make_unique<EFPHostageTaking>();
  if (name == "EFPBankRobbery") return std::make_unique<EFPBankRobbery>();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The gangster in a house

EFPGangsterInHouse::EFPGangsterInHouse(const char* typeName, const char16_t* houseName, float houseTime,
                                       int32_t zoneFactor, int32_t scoreKey, const char* houseTimeKey)
    : EFreeplayEvent(typeName),
      mHouseTime(houseTime),
      mHouseName(houseName),
      mZoneFactor(zoneFactor),
      mScoreKey(scoreKey),
      mHouseTimeKey(houseTimeKey) {}

// The order distance, time, gangster must match SerializeFrom. The house list is left out because
// Init rebuilds it from the scene.
bool EFPGangsterInHouse::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mMaxDistance);
  archive.WriteFloat(mHouseTime);
  archive.WriteInt32(mGangsterId);
  return !archive.HasFailed();
}

bool EFPGangsterInHouse::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  // An older record ends with the base part; the members here keep their present values and
  // loading still succeeds.
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float distance = 0.0f, time = 0.0f;
  int32_t gangster = -1;
  archive.ReadFloat(distance);
  archive.ReadFloat(time);
  archive.ReadInt32(gangster);
  // Values are read into locals first, so a bad record leaves these three members untouched. A NaN
  // distance would fail the comparison in FindHouse for every house, and an infinite one would
  // lift the limit.
  if (archive.HasFailed() || !std::isfinite(distance) || !std::isfinite(time)) return false;
  mMaxDistance = distance;
  mHouseTime = time;
  mGangsterId = gangster;
  return true;
}

// Resets the gangster as well, so a saved record has to be read after this call or its gangster is
// forgotten.
void EFPGangsterInHouse::Init() {
  EFreeplayEvent::Init();
  mHouses.clear();
  if (const EScene* scene = EScene::Get()) {
    for (auto* node = scene->mOpenHouses.First(); node != nullptr; node = scene->mOpenHouses.Next(node)) {
      auto* house = dynamic_cast<EOpenHouse*>(node->mValue);
      if (house == nullptr || !HostageNameIs(*house, mHouseName)) continue;
      // Identifiers are kept instead of pointers, so a house that has since left the scene simply
      // fails the lookup in FindHouse.
      mHouses.push_back(house->GetId());
      bool found = false;
      for (EPerson* person : fphostage::PersonsInside(*house)) {
        if (!HostageNameIs(*person, fphostage::kHousePerson)) continue;
        person->Hide();
        found = true;
      }
      // A warning only: the house stays in the list and is passed over in FindHouse as long as it
      // has no house person.
      if (!found)
        BLConsolePrintf("FreeplayEvent %s: 'house_person' missing in bank",
                        mScoreKey == fpparams::kScoreHostageTaking ? "EFPHostageTaking" : "EFPBankRobbery");
    }
  }
  mGangsterId = -1;
}

// The time zone factor is applied at the call and not stored, so the loaded frequency stays
// unscaled.
float EFPGangsterInHouse::GetAverageFrequency() const {
  return mAverageFrequency * fpevents::TimeZoneFactor(mZoneFactor);
}

bool EFPGangsterInHouse::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  // Defaults go in before the reading, so the values in the element override them. Without a
  // reset, a missing "MaxDistance" leaves the earlier distance in force.
  if (reset) {
    mMaxDistance = kHostageDefaultMaxDistance;
    mHouseTime = mScoreKey == fpparams::kScoreHostageTaking ? 300.0f : 15.0f;
  }
  float meters = 0.0f;
  const bool distance = ReadFloatParameter(element, "MaxDistance", meters);
  if (distance) mMaxDistance = fpevents::MetersToUnits(meters);
  const bool time = ReadFloatParameter(element, mHouseTimeKey, mHouseTime);
  // All three parts are read before the results are combined, so one missing parameter doesn't
  // stop the others from being loaded.
  return common && distance && time;
}

// Without a running controller there is no score table to ask, and the event is worth 0.
int32_t EFPGangsterInHouse::GetPoints() const {
  const EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->GetScoreSetting(static_cast<fpparams::ScoreKey>(mScoreKey)) : 0;
}

bool EFPGangsterInHouse::IsSuitableCivilian(const EPerson& person) const {
  if (person.GetInjuryState() > 0 || person.GetRoleType() != PRT_CIVILIAN || !IsCivilianPrototype(&person)) return false;
  // Someone with a house entry among his actions is passed over, as his orders would clash with
  // the new ones. Leaving a house rules him out for the bank robbery alone; the hostage taking
  // accepts him.
  if (person.HasAction("EActionEnterHouse") || person.HasAction("EActionUpdateEnteredHouse")) return false;
  if (mScoreKey == fpparams::kScoreBankRobbery && person.HasAction("EActionLeaveHouse")) return false;
  if (!IsValidPosition(eng::Point(person.mPosition), false)) return false;
  return person.GetOpenHouse() == nullptr && person.GetVehicleId() == -1 && !person.IsInContainer() &&
         !person.IsLinked();
}

EPerson* EFPGangsterInHouse::FindHousePerson(const EOpenHouse& house) {
  for (EPerson* person : fphostage::PersonsInside(house))
    if (HostageNameIs(*person, fphostage::kHousePerson)) return person;
  return nullptr;
}

// Picks in a single pass without building a list of candidates. The tests go from the house's own
// state to its occupants, whose lookup scans all persons of the scene.
EOpenHouse* EFPGangsterInHouse::FindHouse(const EPerson& civilian) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  EOpenHouse* chosen = nullptr;
  int32_t count = 0;
  for (int32_t id : mHouses) {
    auto* house = dynamic_cast<EOpenHouse*>(scene->FindGenericObject(id));
    if (house == nullptr || !(HostageNameIs(*house, mHouseName))) continue;
    // Hidden houses qualify only as map placeholders, which Trigger can bring out.
    if (house->IsHidden() && !IsMapPlaceholder(*house)) continue;
    // Measured to where a hidden house was placed, not where it is parked. The limit itself is
    // excluded: at exactly 2500 units with the default the house is refused.
    if (!(HostageDistance3D(HousePlace(*house), civilian.mPosition) < mMaxDistance)) continue;
    if (house->IsBurning() || house->mObjectState != 1) continue;
    // Without its house person the gangster would have no spot to walk to: no candidate.
    if (FindHousePerson(*house) == nullptr) continue;
    // The house person is one of the two, so a house holding nobody but him offers no hostage.
    if (mScoreKey == fpparams::kScoreHostageTaking && fphostage::PersonsInside(*house).size() < 2) continue;
    // The n-th candidate replaces the choice with a chance of 1 in n. With three houses the first
    // is taken, survives the second with 1/2 and the third with 2/3, which leaves it 1/3 like the
    // others.
    if (BLRand15() % ++count == 0) chosen = house;
  }
  return chosen;
}

// Both outputs are set to null first and filled as a pair, so on false neither can be used.
bool EFPGangsterInHouse::ChooseGangster(EPerson*& gangster, EOpenHouse*& house) const {
  const EScene* scene = EScene::Get();
  gangster = nullptr;
  house = nullptr;
  if (scene == nullptr || mHouses.empty()) return false;
  int32_t count = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || !IsSuitableCivilian(*person)) continue;
    EOpenHouse* found = FindHouse(*person);
    // Skipped before counting, so civilians with no house in reach don't shift the odds: of three
    // suitable ones with one out of reach, the other two get 1/2 each.
    if (found == nullptr) continue;
    if (BLRand15() % ++count == 0) {
      gangster = person;
      house = found;
    }
  }
  return gangster != nullptr;
}

// Shared last step of both Triggers. The identifier is stored first because the observer is built
// with it. Without a running controller no observer is added, yet the start is still marked.
void EFPGangsterInHouse::StartHidden(EPerson& gangster, int32_t observerType) {
  mGangsterId = gangster.GetId();
  fpcrime::TakeNumberWithoutActivation(*this);
  fpcrime::TagWithEvent(*this, gangster);
  if (EFreeplay* controller = EFreeplay::Running()) {
    if (observerType == fphostage::kHostageObserverType)
      controller->AddObserver(new EFPObserverHostageTaking(mGangsterId));
    else
      controller->AddObserver(new EFPObserverBankRobbery(mGangsterId));
  }
  MarkHiddenStart();
}

// ---------------------------------------------------------------------------------------------
// Hostage taking

EFPHostageTaking::EFPHostageTaking()
    : EFPGangsterInHouse("EFPHostageTaking", u"hostages", 300.0f, FreeplayTimeZone::kHostageTaking,
                         fpparams::kScoreHostageTaking, "TimeFlightCar") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_HOSTAGETAKING");
}

int32_t EFPHostageTaking::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  // One hostage taking at a time: the identifier stays set until FinishAndRelease or Init clears
  // it.
  if (mGangsterId >= 0) return 0;
  EPerson* gangster = nullptr;
  EOpenHouse* house = nullptr;
  if (!ChooseGangster(gangster, house)) return 0;
  place = eng::Point(gangster->mPosition);
  HoldCourse(*gangster);
  // Comes before the entrance is read, since a hidden house is parked off the map and the door
  // position has to be the one he can walk to.
  BringOutHouse(*house);
  const eng::Vec4 door = house->GetEntrancePosition(true);
  const eng::Vec4 inside = house->GetEntrancePosition(false);
  gangster->SetPathNameW(BLWString());
  gangster->SetEscapePathNameW(BLWString());
  gangster->SetPath(nullptr, true, 0.0f, false);
  // Replaces what he was doing if he is idle or can be interrupted. Otherwise this walk is left
  // out and the orders below queue behind the running action.
  if (!gangster->HasActions() || gangster->IsInterruptible()) gangster->MoveTo(APM_REPLACE, door);
  // Turned from the door towards the inner entrance point, so that he faces the house before
  // entering.
  gangster->PushAction<EActionTurnTo>(APM_APPEND, inside.x, inside.y, inside.z, 0.0f);
  gangster->PushActionEnterHouse(APM_APPEND, house);
  for (EPerson* person : fphostage::PersonsInside(*house)) {
    if (HostageNameIs(*person, fphostage::kHousePerson)) {
      // Appended after the entering, so the walk to the spot takes place inside the house. The
      // marker skips the treatment of the hostages below and stays hidden.
      MoveToHousePerson(*gangster, *person);
      continue;
    }
    // A future hostage stays where he is; one the map keeps hidden until a hostage taking needs
    // him (a placeholder, who draws nothing while the game runs without him) comes out now.
    if (person->IsHidden()) {
      person->ClearFlag(OF_HIDDEN);
      person->Show();
    }
    // Old actions and paths are dropped so that the hostage doesn't walk off before the gangster
    // arrives.
    person->ClearActions();
    person->SetPath(nullptr, true, 0.0f, false);
    person->SetPathNameW(BLWString());
    person->mKeepPlace = true;
  }
  // Has to stay the last order: reaching the tag means that the door, the entering and the walk to
  // the spot are behind him.
  gangster->PushAction<EActionTag>(APM_APPEND, fphostage::kHostageTag);
  StartHidden(*gangster, fphostage::kHostageObserverType);
  return 1;
}

void EFPHostageTaking::Update() {
  if (!mActive) return;
  EPerson* gangster = fpevents::FindPersonById(mGangsterId);
  // The person no longer exists in the scene, which counts as solved.
  if (gangster == nullptr) {
    FinishAndRelease(true);
    return;
  }
  // Escaped in his getaway car: once it has left the map the event is lost and the car goes
  // with him (its leaving the scene must not read as his being taken away).
  EScene* scene = EScene::Get();
  auto* car = scene != nullptr && gangster->GetVehicleId() != -1
                  ? dynamic_cast<EVehicle*>(scene->FindVehicle(gangster->GetVehicleId()))
                  : nullptr;
  // The car must have the getaway function, carry this event's number and be off the map. A
  // gangster sitting in another vehicle therefore doesn't lose the event.
  if (car == nullptr || car->GetFunctionType() != VT_GETAWAY_CAR || car->mEventType != mEventId ||
      !EFPObserverHostageTaking::HasLeftMap(*car))
    return;
  FinishAndRelease(false);
  car->OnRemove();
  // The car leaves the scene after the tick, not in the middle of this update.
  scene->RemoveActorAfterTick(car->GetId());
}

void EFPHostageTaking::FinishAndRelease(bool success) {
  // Cleared before Finish, so the event no longer points to the gangster while it is being closed,
  // and a later Trigger gets past its first test.
  mGangsterId = -1;
  Finish(success, true);
}

// ---------------------------------------------------------------------------------------------
// Bank robbery

EFPBankRobbery::EFPBankRobbery()
    : EFPGangsterInHouse("EFPBankRobbery", u"bank", 15.0f, FreeplayTimeZone::kBankRobbery, fpparams::kScoreBankRobbery,
                         "TimeInBank") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_BANKROBBERY");
}

int32_t EFPBankRobbery::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  const EFreeplay* controller = EFreeplay::Running();
  // The guard here is the observer, not mGangsterId: while a bank observer is registered with the
  // controller, no second robbery starts.
  if (controller != nullptr && controller->HasObserverOfType(fphostage::kBankObserverType)) return 0;
  EPerson* gangster = nullptr;
  EOpenHouse* bank = nullptr;
  if (!ChooseGangster(gangster, bank)) return 0;
  // Looked up before the civilian is touched: a bank without one is no candidate anyway.
  EPerson* housePerson = FindHousePerson(*bank);
  if (housePerson == nullptr) return 0;
  place = eng::Point(gangster->mPosition);
  BringOutHouse(*bank);
  gangster->SetPathNameW(BLWString());
  gangster->SetEscapePathNameW(BLWString());
  gangster->SetPath(nullptr, true, 0.0f, false);
  // His old actions go before the new orders are appended, or he would finish them first.
  gangster->ClearActions();
  HoldCourse(*gangster);
  // Unlike the hostage taking, no turn and no house entry are queued: he heads straight for the
  // marked spot, and the other persons in the bank are left alone.
  MoveToHousePerson(*gangster, *housePerson);
  // Queued behind the walk, so it is reached at the house person's spot.
  gangster->PushAction<EActionTag>(APM_APPEND, fphostage::kBankTag);
  gangster->SetRunning(true);
  StartHidden(*gangster, fphostage::kBankObserverType);
  return 1;
}

void EFPBankRobbery::Update() {
  const fpevents::TrackedPersonState state = fpevents::CheckTrackedPerson(*this, mGangsterId);
  // Both outcomes end the tracking; in other states the identifier is kept and he is checked again
  // at the next update.
  if (state == fpevents::TrackedPersonState::kSolved || state == fpevents::TrackedPersonState::kLost) mGangsterId = -1;
}
