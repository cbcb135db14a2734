#include "game/freeplay/events/hostage_observers.h"

#include <cmath>
#include <cstring>
#include <string>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/actors/waiting_point.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/hostage_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/generic_object_push.h"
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

constexpr int32_t kHostageBehaviour = 2;
constexpr int32_t kCalmBehaviour = 0;
constexpr int32_t kRoleChangeState = 2;
constexpr const char* kAimAnimation = "pistoltarget";
// The spawn points a record may list: more than any house holds.
constexpr int32_t kMaxListedSpawnPoints = 4096;
// How near the last point of its escape route the getaway car counts as gone off the map.
constexpr float kRouteEndReach = 200.0f;
// A house is left by its door from this near the inner side of its entrance.
constexpr float kLeaveReach = 100.0f;
// The vehicle's approach a gangster walks to before getting in.
constexpr int32_t kCarApproach = 4;

EFreeplayEvent* HouseEvent(const char* typeName) {
  EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->FindEventByType(typeName) : nullptr;
}

const char* TagOf(const EActionInfo* info) { return static_cast<const char*>(info->GetPointer(1)); }

bool IsWatchedTagEnd(const char* className, const EActionInfo* info, int32_t watchedId, const char* tag) {
  if (className == nullptr || std::strcmp(className, EActionTag::kClassName) != 0) return false;
  if (info == nullptr || info->owner == nullptr || info->owner->GetId() != watchedId) return false;
  const char* label = TagOf(info);
  return label != nullptr && std::strcmp(label, tag) == 0;
}

PersonRoleGangster* GangsterRole(EPerson& person) { return dynamic_cast<PersonRoleGangster*>(person.GetRole()); }

// Out of the house he stands in, before what the caller appends: by its door (the leaving
// action) when he stands at the inner side of its entrance, from where a house is left; a
// gangster further off, who holds a house whose rooms he could not walk into (a house without
// walkable floors leaves him on the ground by its walls), just stops counting as inside, so
// that his walk starts where he stands.
void WalkOutOfHouse(EPerson& person, EGenericObject& house) {
  auto* open = dynamic_cast<EOpenHouse*>(&house);
  if (open != nullptr) {
    const eng::Vec4 inside = open->GetEntrancePosition(false);
    if (person.GetEdgeDistance2DToXY(inside.x, inside.y) > kLeaveReach) {
      person.ClearActions();
      person.SetOpenHouse(nullptr);
      return;
    }
  }
  person.PushActionLeaveHouse(APM_REPLACE, &house);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The shared part

EFPGangsterHouseObserver::EFPGangsterHouseObserver(int32_t type, int32_t gangsterId, float timer)
    : EFreeplayObserver(type, gangsterId), mTimer(timer) {}

EPerson* EFPGangsterHouseObserver::Gangster() const { return dynamic_cast<EPerson*>(GetWatchedObject()); }

bool EFPGangsterHouseObserver::IsOutOfAction(const EPerson* gangster) {
  return gangster == nullptr || gangster->GetVehicleId() != -1 || gangster->IsInContainer() || gangster->IsLinked() ||
         gangster->GetInjuryState() > 0;
}

bool EFPGangsterHouseObserver::TakeOver(EPerson& gangster, bool bank) {
  // The house he stands in: the one he entered, else the enterable house below his spot (the
  // robber walks in to his spot without an entering of his own, and holds the bank from there).
  EGenericObject* standing = gangster.GetOpenHouse();
  if (standing == nullptr) standing = gangster.FindEnterableHouseBelow(false);
  auto* house = dynamic_cast<EOpenHouse*>(standing);
  if (house == nullptr || gangster.GetRoleType() == PRT_GANGSTER) return false;
  // The others inside but gangsters become hostages. The hidden "house_person" marks the
  // gangster's spot: it counts as someone inside (a bank holding only its marker is robbed)
  // but is no hostage to hold or turn to.
  bool anyone = false;
  EPerson* first = nullptr;
  for (EPerson* person : fphostage::PersonsInside(*house)) {
    if (person == &gangster || person->GetRoleType() == PRT_GANGSTER) continue;
    anyone = true;
    if (fphostage::IsHousePerson(*person)) continue;
    person->SetRole(PRT_CIVILIAN, false);
    person->SetBehaviour(kHostageBehaviour);
    if (first == nullptr) first = person;
  }
  if (!anyone) return false;

  EFreeplay* controller = EFreeplay::Running();
  EFreeplayEvent* event = HouseEvent(bank ? "EFPBankRobbery" : "EFPHostageTaking");
  if (controller != nullptr && event != nullptr)
    controller->AnnounceEvent(*event, eng::Point(gangster.mPosition), &gangster);
  mHouseId = house->GetId();

  // No newcomers walk into the held house.
  if (EScene* scene = EScene::Get()) {
    for (auto* node = scene->mSpawnPoints.First(); node != nullptr; node = scene->mSpawnPoints.Next(node)) {
      auto* point = dynamic_cast<SpawnPoint*>(node->mValue);
      if (point == nullptr || !point->mActive) continue;
      if (!point->mHouseLookupDone) point->FindHouse();
      if (point->mHouse != mHouseId) continue;
      point->SetActive(false, true);
      mSpawnPoints.push_back(point->GetId());
    }
  }

  gangster.SetRole(PRT_GANGSTER, false);
  gangster.SetBehaviour(GB_GUARD_HOSTAGE);
  if (PersonRoleGangster* role = GangsterRole(gangster)) {
    role->mAttackNegotiators = 0;
    if (!bank) role->mSightAngle = fphostage::kHoldingSightAngle;
    role->mReactionRange = fphostage::kHoldingReactionRange;
  }
  gangster.SetEquipment(static_cast<int32_t>(gangster.GetEquipment() | EQUIP_GUN));
  gangster.PlayAnimation(kAimAnimation);
  if (first != nullptr) gangster.PushAction<EActionTurnTo>(APM_NEXT, static_cast<EGenericObject*>(first), 0.0f);

  // Units talk to the house through the megaphone from its waiting point's catchment.
  if (auto* point = dynamic_cast<WaitingPoint*>(house->GetWaitingPoint())) {
    const float radius = house->GetRadius();
    point->SetRadius(radius);
    point->SetCatchmentRadius(1.5f * radius);
  }
  house->SetFlag(OF_MEGAPHONE);
  return true;
}

void EFPGangsterHouseObserver::ReleaseUnheld(EPerson* gangster) {
  if (gangster == nullptr || gangster->GetRoleType() != PRT_CIVILIAN) return;
  gangster->SetBehaviour(kCalmBehaviour);
  gangster->mKeepPlace = false;
}

void EFPGangsterHouseObserver::RestoreSpawnPoints() {
  if (EScene* scene = EScene::Get()) {
    for (int32_t id : mSpawnPoints) {
      if (auto* point = dynamic_cast<SpawnPoint*>(scene->FindActor(id))) point->SetActive(true, false);
    }
  }
  mSpawnPoints.clear();
}

void EFPGangsterHouseObserver::CalmHostages(const EPerson* gangster) const {
  const EScene* scene = EScene::Get();
  const auto* house = scene != nullptr ? dynamic_cast<const EOpenHouse*>(scene->FindGenericObject(mHouseId)) : nullptr;
  if (house == nullptr) return;
  for (EPerson* person : fphostage::PersonsInside(*house)) {
    if (person == gangster || !person->IsCivilianBehaviour2()) continue;
    if (fphostage::IsHousePerson(*person)) continue;
    person->SetBehaviour(kCalmBehaviour);
    person->mReactionMode = kRoleChangeState;
  }
}

namespace {

// The older layout of both: event number, held, time. The house held is the gangster's.
bool ReadOlderHouseRecord(BLArchive& archive, int32_t watchedId, int32_t& house, float& timer) {
  int32_t number = -1;
  bool inside = false;
  float left = 0.0f;
  archive.ReadInt32(number);
  archive.ReadBool(inside);
  archive.ReadFloat(left);
  if (archive.HasFailed() || !std::isfinite(left)) return false;
  house = 0;
  if (inside) {
    const EScene* scene = EScene::Get();
    const EGenericObject* gangster = scene != nullptr ? scene->FindGenericObject(watchedId) : nullptr;
    const EGenericObject* held = gangster != nullptr ? gangster->GetOpenHouse() : nullptr;
    if (held != nullptr) house = held->GetId();
  }
  timer = left;
  return true;
}

}  // namespace

bool EFPGangsterHouseObserver::WriteHouseRecord(BLArchive& archive, const char* eventType, const int32_t* car) {
  if (archive.GetVersion() < fphostage::kHouseObserverRecordVersion) {
    // The older layout: the event's number, whether he held the house, his time.
    EFreeplayEvent* event = HouseEvent(eventType);
    archive.WriteInt32(event != nullptr ? event->GetEventId() : -1);
    archive.WriteBool(mHouseId != 0);
    archive.WriteFloat(mTimer);
    return !archive.HasFailed();
  }
  archive.WriteBool(mDone);
  archive.WriteInt32(mHouseId);
  if (car != nullptr) archive.WriteInt32(*car);
  WriteSpawnPoints(archive);
  archive.WriteFloat(mTimer);
  return !archive.HasFailed();
}

bool EFPGangsterHouseObserver::ReadHouseRecord(BLArchive& archive, int32_t* car) {
  if (archive.GetVersion() < fphostage::kHouseObserverRecordVersion)
    return ReadOlderHouseRecord(archive, mWatchedId, mHouseId, mTimer);
  bool done = false;
  int32_t house = 0, flightCar = 0;
  archive.ReadBool(done);
  archive.ReadInt32(house);
  if (car != nullptr) archive.ReadInt32(flightCar);
  if (archive.HasFailed() || !ReadSpawnPoints(archive)) return false;
  float timer = 0.0f;
  archive.ReadFloat(timer);
  if (archive.HasFailed() || !std::isfinite(timer)) return false;
  mDone = done;
  mHouseId = house;
  if (car != nullptr) *car = flightCar;
  mTimer = timer;
  return true;
}

void EFPGangsterHouseObserver::WriteSpawnPoints(BLArchive& archive) const {
  archive.WriteInt32(static_cast<int32_t>(mSpawnPoints.size()));
  for (int32_t id : mSpawnPoints) archive.WriteInt32(id);
}

bool EFPGangsterHouseObserver::ReadSpawnPoints(BLArchive& archive) {
  int32_t count = -1;
  archive.ReadInt32(count);
  if (archive.HasFailed() || count < 0 || count > kMaxListedSpawnPoints ||
      static_cast<int64_t>(count) * 4 > archive.GetBytesLeft())
    return false;
  std::vector<int32_t> ids(static_cast<size_t>(count));
  for (int32_t& id : ids) archive.ReadInt32(id);
  if (archive.HasFailed()) return false;
  mSpawnPoints = std::move(ids);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Hostage taking

EFPObserverHostageTaking::EFPObserverHostageTaking(int32_t gangsterId)
    : EFPGangsterHouseObserver(kType, gangsterId, kStartTime) {}

int32_t EFPObserverHostageTaking::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr) return 0;
  if (IsWatchedTagEnd(className, info, mWatchedId, fphostage::kHostageTag)) {
    EPerson* gangster = Gangster();
    if (gangster != nullptr && mHouseId == 0 && !mDone && !TakeOver(*gangster, false) &&
        gangster->GetOpenHouse() != nullptr && gangster->GetRoleType() != PRT_GANGSTER)
      mDone = true;  // nobody inside to hold
    return 0;
  }
  if (std::strcmp(className, "EActionNegotiate") == 0) {
    // Talk counts while he holds the house; once he has his car a new countdown would make him
    // attack hostages he has left.
    if (mHouseId == 0 || mCarId != 0 || mDone) return 0;
    auto* event = dynamic_cast<EFPHostageTaking*>(HouseEvent("EFPHostageTaking"));
    Game::AddTickerMessage(kFlightCarMessage, 1.0f, 1.0f, 1.0f);
    mTimer = event != nullptr ? event->GetTimeFlightCar() : kStartTime;
    return 0;
  }
  if (std::strcmp(className, "EActionEnterCar") == 0 && info != nullptr && info->owner != nullptr &&
      info->owner->GetId() == mWatchedId) {
    if (EPerson* gangster = Gangster()) DriveOff(*gangster);
  }
  return 0;
}

void EFPObserverHostageTaking::DriveOff(EPerson& gangster) const {
  EScene* scene = EScene::Get();
  if (scene == nullptr || gangster.GetVehicleId() == -1 || gangster.GetVehicleId() != mCarId) return;
  auto* car = dynamic_cast<EVehicle*>(scene->FindVehicle(mCarId));
  if (car == nullptr || car->mPath != nullptr) return;
  // Seated, he is parked off the map with the car's passengers: the car's place counts.
  if (EPath* path = fpcrime::FindEscapePath(kCarEscapePrefix, car->mPosition)) car->SetPath(path, true, 0.0f, false);
}

bool EFPObserverHostageTaking::HasLeftMap(const EVehicle& car) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const Polygon& outer = scene->mMapOuterBoundaries;
  if (outer.GetPointCount() >= 3 && !outer.Contains(car.mPosition.x, car.mPosition.y)) return true;
  auto* route = dynamic_cast<EPath*>(car.mPath);
  if (route == nullptr || BLWideCompareNoCase(route->GetWideName().Left(13).GetText(), u"carescapepath") != 0)
    return false;
  const eng::Vec4 end = route->GetEndPoint();
  const float dx = car.mPosition.x - end.x, dy = car.mPosition.y - end.y;
  return dx * dx + dy * dy <= kRouteEndReach * kRouteEndReach;
}

EVehicle* EFPObserverHostageTaking::FindFlightCar(EPerson& gangster) {
  // The scene's vehicles in their registry's order (what the grid around him would give, without
  // depending on each car's cells).
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
    if (vehicle == nullptr || vehicle->GetFunctionType() != kFlightCarType || vehicle->IsWrecked() ||
        vehicle->IsHidden() || vehicle->mObjectState == 4)
      continue;
    const float dx = vehicle->mPosition.x - gangster.mPosition.x, dy = vehicle->mPosition.y - gangster.mPosition.y;
    if (std::sqrt(dx * dx + dy * dy) <= kFlightCarReach) return vehicle;
  }
  return nullptr;
}

void EFPObserverHostageTaking::SendToCar(EPerson& gangster, EVehicle& car) {
  // Out of the house first: the walk to the car starts at its door.
  if (EGenericObject* house = gangster.GetOpenHouse()) {
    if (!gangster.mRagdoll && gangster.IsInterruptible()) WalkOutOfHouse(gangster, *house);
  }
  gangster.MoveToObject(APM_APPEND, &car, kCarApproach, 0, 50, 200);
  gangster.PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(&car), 0.0f);
  gangster.PushActionEnterCar(APM_APPEND, &car);
}

void EFPObserverHostageTaking::TakeCar(EPerson& gangster, EVehicle& car) {
  mCarId = car.GetId();
  if (EFreeplayEvent* event = HouseEvent("EFPHostageTaking")) fpcrime::TagWithEvent(*event, car);
  gangster.SetBehaviour(GB_ATTACK_ACTION_FORCE);
  if (PersonRoleGangster* role = GangsterRole(gangster)) {
    role->mAttackNegotiators = 0;
    role->mReactionRange = fphostage::kLeavingReactionRange;
  }
  car.SetFunctionType(VT_GETAWAY_CAR);
  if (auto* getaway = dynamic_cast<EVehicleFunctionGetawayCar*>(car.GetFunction())) getaway->AttachRifle();
  car.SetPassengerCapacity(1, false);
  car.Deselect();
  car.SetControllable(false, false);
  // The player's last order to it ends here.
  car.SetPath(nullptr, true, 0.0f, false);
  car.ClearActions();
  SendToCar(gangster, car);
  mTimer = 0.0f;
}

void EFPObserverHostageTaking::End(EPerson* gangster) {
  RestoreSpawnPoints();
  // The hostages go free unless his time ran out on them; once he left them for the car he
  // holds nobody either.
  if (mTimer > 0.0f || mCarId != 0) CalmHostages(gangster);
  EScene* scene = EScene::Get();
  if (scene != nullptr) {
    if (EGenericObject* house = scene->FindGenericObject(mHouseId)) house->ClearFlag(OF_MEGAPHONE);
  }
  mHouseId = 0;
  auto* car = scene != nullptr && mCarId != 0 ? dynamic_cast<EVehicle*>(scene->FindVehicle(mCarId)) : nullptr;
  if (car == nullptr) return;
  if (!HasLeftMap(*car)) {
    car->SetLightsDisabled(true);
  } else {
    car->OnRemove();
    scene->RemoveActorAfterTick(car->GetId());
  }
}

int32_t EFPObserverHostageTaking::Update() {
  EPerson* gangster = Gangster();
  if (mDone) {
    if (mHouseId == 0) ReleaseUnheld(gangster);
    End(gangster);
    return 1;
  }
  // Seated in his car he is off along the escape route (when the entering's end did not send it
  // already, the car's seat being taken after it).
  if (gangster != nullptr) DriveOff(*gangster);
  if (IsOutOfAction(gangster)) mDone = true;
  // Until the tag's end he is on his way in: nothing is held, no time runs.
  if (mHouseId == 0) return 0;
  EScene* scene = EScene::Get();
  auto* car = scene != nullptr && mCarId != 0 ? dynamic_cast<EVehicle*>(scene->FindVehicle(mCarId)) : nullptr;
  if (car != nullptr) {
    if (HasLeftMap(*car)) {
      if (EFreeplayEvent* event = HouseEvent("EFPHostageTaking"); event != nullptr && event->IsActive())
        event->Finish(false, true);
      mDone = true;
    } else if (gangster != nullptr && !gangster->HasActions() && gangster->GetVehicleId() == -1 &&
               gangster->GetInjuryState() <= 0 && !gangster->IsLinked()) {
      SendToCar(*gangster, *car);
    }
  }
  // An arrested, hurt or seated gangster neither attacks nor takes a car.
  if (mTimer > 0.0f && gangster != nullptr && !mDone) {
    mTimer -= GetSceneGameSession().GetTickLength();
    if (mTimer <= 0.0f) {
      if (PersonRoleGangster* role = GangsterRole(*gangster)) {
        role->mAttackNegotiators = 1;
        role->ExecuteHostages(kAttackReach);
      }
      if (EFreeplayEvent* event = HouseEvent("EFPHostageTaking"); event != nullptr && event->IsActive())
        event->Finish(false, true);
      mDone = true;
      return 0;
    }
    if (mCarId == 0) {
      if (EVehicle* flight = FindFlightCar(*gangster)) TakeCar(*gangster, *flight);
    }
  }
  return 0;
}

bool EFPObserverHostageTaking::SerializeTo(BLArchive& archive) {
  return EFreeplayObserver::SerializeTo(archive) && WriteHouseRecord(archive, "EFPHostageTaking", &mCarId);
}


bool EFPObserverHostageTaking::SerializeFrom(BLArchive& archive) {
  return EFreeplayObserver::SerializeFrom(archive) && ReadHouseRecord(archive, &mCarId);
}

// ---------------------------------------------------------------------------------------------
// Bank robbery

EFPObserverBankRobbery::EFPObserverBankRobbery(int32_t robberId) : EFPGangsterHouseObserver(kType, robberId, 0.0f) {}

int32_t EFPObserverBankRobbery::OnActionEnd(const char* className, EActionInfo* info) {
  if (!IsWatchedTagEnd(className, info, mWatchedId, fphostage::kBankTag)) return 0;
  EPerson* robber = Gangster();
  if (robber == nullptr || mHouseId != 0 || mDone) return 0;
  if (!TakeOver(*robber, true)) {
    mDone = true;
    return 0;
  }
  auto* event = dynamic_cast<EFPBankRobbery*>(HouseEvent("EFPBankRobbery"));
  mTimer = event != nullptr ? event->GetTimeInBank() : 15.0f;
  return 0;
}

void EFPObserverBankRobbery::Leave(EPerson& robber) {
  RestoreSpawnPoints();
  CalmHostages(&robber);
  EScene* scene = EScene::Get();
  EGenericObject* bank = scene != nullptr ? scene->FindGenericObject(mHouseId) : nullptr;
  if (bank != nullptr) bank->ClearFlag(OF_MEGAPHONE);
  if (PersonRoleGangster* role = GangsterRole(robber)) role->mReactionRange = fphostage::kLeavingReactionRange;
  if (bank != nullptr && !robber.mRagdoll && robber.IsInterruptible()) WalkOutOfHouse(robber, *bank);
  robber.SetBehaviour(GB_ATTACK_ACTION_FORCE);
  if (EPath* path = fpcrime::FindEscapePath(fpcrime::kEscapePathPrefix, robber.mPosition)) {
    robber.SetEscapePathNameW(path->GetWideName());
    robber.SetPath(path, true, 0.0f, false);
  }
  // Escaping keeps the way out of the bank queued before the run.
  robber.SetEscaping(true, false, true);
  robber.mKeepPlace = false;
  mHouseId = 0;
}

int32_t EFPObserverBankRobbery::Update() {
  EPerson* robber = Gangster();
  if (mDone) {
    if (mHouseId == 0)
      ReleaseUnheld(robber);
    else if (robber != nullptr)
      Leave(*robber);
    return 1;
  }
  if (IsOutOfAction(robber)) {
    // Arrested or gone in the bank: nobody holds its people or keeps its doors shut any more.
    RestoreSpawnPoints();
    if (mHouseId != 0) {
      CalmHostages(robber);
      if (EScene* scene = EScene::Get()) {
        if (EGenericObject* bank = scene->FindGenericObject(mHouseId)) bank->ClearFlag(OF_MEGAPHONE);
      }
    }
    return 1;
  }
  if (mTimer > 0.0f) {
    mTimer -= GetSceneGameSession().GetTickLength();
    if (mTimer <= 0.0f) mDone = true;
  }
  return 0;
}

bool EFPObserverBankRobbery::SerializeTo(BLArchive& archive) {
  return EFreeplayObserver::SerializeTo(archive) && WriteHouseRecord(archive, "EFPBankRobbery", nullptr);
}

bool EFPObserverBankRobbery::SerializeFrom(BLArchive& archive) {
  return EFreeplayObserver::SerializeFrom(archive) && ReadHouseRecord(archive, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace {

// What a play script's "observer" step says when the person is missing, and the step's maker.
template <class Observer>
constexpr const char* kHousePlayUsage = nullptr;
template <>
constexpr const char* kHousePlayUsage<EFPObserverHostageTaking> = "EFPObserverHostageTaking takes the hostage taker";
template <>
constexpr const char* kHousePlayUsage<EFPObserverBankRobbery> = "EFPObserverBankRobbery takes the robber";

template <class Observer>
EFreeplayObserver* MakeHousePlayObserver(const std::vector<std::string>& args, std::string& error) {
  if (args.size() != 1) {
    error = kHousePlayUsage<Observer>;
    return nullptr;
  }
  const int32_t id = FreeplayPlayObjectId(args[0], error);
  return id >= 0 ? new Observer(id) : nullptr;
}

}  // namespace

namespace fphostage {

void RegisterHouseObservers() {
  RegisterFreeplayObserverCreator(EFPObserverHostageTaking::kType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverHostageTaking()); });
  RegisterFreeplayObserverCreator(EFPObserverBankRobbery::kType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverBankRobbery()); });
  // Play scripts: "observer EFPObserverHostageTaking PERSON" (or EFPObserverBankRobbery) follows
  // that person; the take-over waits for the end of his tag, as the events queue it.
  RegisterFreeplayPlayObserver("EFPObserverHostageTaking", EFPObserverHostageTaking::kType,
                               &MakeHousePlayObserver<EFPObserverHostageTaking>);
  RegisterFreeplayPlayObserver("EFPObserverBankRobbery", EFPObserverBankRobbery::kType,
                               &MakeHousePlayObserver<EFPObserverBankRobbery>);
}

}  // namespace fphostage
