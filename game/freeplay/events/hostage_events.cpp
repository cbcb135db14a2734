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
#include "game/vehicles/vehicle.h"

namespace {

constexpr float kHostageDefaultMaxDistance = 2500.0f;

bool HostageNameIs(const EGenericObject& object, const char16_t* name) {
  return BLWideCompareNoCase(object.GetWideName().GetText(), name) == 0;
}

float HostageDistance3D(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The persons inside the house, in the order of the scene's person registry.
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
  housePerson.Show();
  gangster.MoveTo(APM_APPEND, eng::Point(housePerson.mPosition));
  housePerson.Hide();
}

// ---------------------------------------------------------------------------------------------
// Observers

// Types 7 and 14: follow the gangster of the kind; once he stands inside the house (he reached
// the house person's spot, or the house holds him) the event is announced and the kind's time
// runs. What follows is the kind's own (`Inside`).
class GangsterInHouseObserver : public EFreeplayObserver {
 public:
  GangsterInHouseObserver(int32_t type, int32_t gangsterId, int32_t eventNumber, const char* tag)
      : EFreeplayObserver(type, gangsterId), mEventNumber(eventNumber), mTag(tag) {}
  bool SerializeTo(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeTo(archive)) return false;
    archive.WriteInt32(mEventNumber);
    archive.WriteBool(mInside);
    archive.WriteFloat(mTimeLeft);
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeFrom(archive)) return false;
    int32_t number = -1;
    bool inside = false;
    float left = 0.0f;
    archive.ReadInt32(number);
    archive.ReadBool(inside);
    archive.ReadFloat(left);
    if (archive.HasFailed() || !std::isfinite(left)) return false;
    mEventNumber = number;
    mInside = inside;
    mTimeLeft = left;
    return true;
  }
  int32_t Update() override {
    auto* gangster = dynamic_cast<EPerson*>(GetWatchedObject());
    EFPGangsterInHouse* event = Event();
    if (gangster == nullptr) return Gone(event);
    if (!mInside) {
      EFreeplay* controller = EFreeplay::Running();
      if (event == nullptr || controller == nullptr) return 1;
      const bool atSpot = gangster->IsCurrentAction(EActionTag::kClassName) && gangster->HasActionTag(mTag);
      if (!atSpot && gangster->GetOpenHouse() == nullptr) return 0;
      mInside = true;
      mTimeLeft = event->GetHouseTime();
      TakeOverHouse(*gangster);
      controller->ActivateEvent(event, eng::Point(gangster->mPosition), gangster);
      return 0;
    }
    return Inside(*gangster, event);
  }

 protected:
  // The event while it runs under the number it gave the gangster (null once it has ended).
  EFPGangsterInHouse* Event() const {
    EFreeplay* controller = EFreeplay::Running();
    EFPGangsterInHouse* event = nullptr;
    if (controller != nullptr && mEventNumber >= 0)
      event = dynamic_cast<EFPGangsterInHouse*>(controller->FindEventByNumber(mEventNumber));
    if (event != nullptr && event->GetGangsterId() != mWatchedId) event = nullptr;
    return event;
  }
  // The gangster left the scene; 1 ends the observer.
  virtual int32_t Gone(EFPGangsterInHouse* event) {
    (void)event;
    return 1;
  }
  // A tick once he has taken the house over; `event` is null once the event has ended. 1 ends
  // the observer.
  virtual int32_t Inside(EPerson& gangster, EFPGangsterInHouse* event) = 0;
  // Counts the kind's time down by a tick; true once it is up.
  bool CountDown() {
    if (mTimeLeft <= 0.0f) return false;
    mTimeLeft -= GetSceneGameSession().GetTickLength();
    return mTimeLeft <= 0.0f;
  }

  // The gangster takes the house over: the others inside (but the hidden house person; a map's
  // hidden occupant is shown) become hostages (civilians of behaviour 2), he becomes a gangster
  // guarding them with a drawn pistol aimed at the first of them, and units may talk to the
  // house through the megaphone.
  static void TakeOverHouse(EPerson& gangster) {
    auto* house = dynamic_cast<EOpenHouse*>(gangster.GetOpenHouse());
    EPerson* first = nullptr;
    if (house != nullptr) {
      for (EPerson* person : PersonsInside(*house)) {
        if (person == &gangster || person->GetRoleType() == PRT_GANGSTER) continue;
        if (HostageNameIs(*person, fphostage::kHousePerson)) continue;
        if (IsMapPlaceholder(*person)) person->Show();
        person->SetRole(PRT_CIVILIAN, false);
        person->SetBehaviour(kHostageBehaviour);
        if (first == nullptr) first = person;
      }
      house->SetFlag(OF_MEGAPHONE);
    }
    gangster.SetRole(PRT_GANGSTER, false);
    gangster.SetBehaviour(GB_GUARD_HOSTAGE);
    gangster.SetEquipment(static_cast<int32_t>(gangster.GetEquipment() | EQUIP_GUN));
    gangster.PlayAnimation(kAimAnimation);
    if (first != nullptr) gangster.PushAction<EActionTurnTo>(APM_NEXT, static_cast<EGenericObject*>(first), 0.0f);
  }
  // The hostages of the house go free (civilians of behaviour 0 again).
  static void FreeHostages(const EGenericObject* house, const EPerson* gangster) {
    const auto* open = dynamic_cast<const EOpenHouse*>(house);
    if (open == nullptr) return;
    for (EPerson* person : PersonsInside(*open)) {
      if (person == gangster || !person->IsCivilianBehaviour2()) continue;
      if (HostageNameIs(*person, fphostage::kHousePerson)) continue;
      person->SetBehaviour(0);
    }
  }
  static constexpr int32_t kHostageBehaviour = 2;
  static constexpr const char* kAimAnimation = "pistoltarget";

  int32_t mEventNumber;
  float mTimeLeft = 0.0f;

 private:
  const char* mTag;
  bool mInside = false;
};

// Type 7. While the gangster holds the house his time ("TimeFlightCar") runs; a negotiation
// (at him, or through the megaphone at the house) shows "ID_FLIGHT_CAR" and starts it afresh.
// When it is up he shoots the hostages and the event is lost. A flight car (vehicle type 19)
// brought within reach of him before then becomes his getaway car: the player loses it, he
// leaves the house, gets in and drives off along the nearest "carescapepath"; the event is lost
// once the car has left the map (outside its outer boundary, or at its route's end at the map's
// edge), and the car goes with him. He arrested, hurt or gone ends the observer.
class HostageTakingObserver final : public GangsterInHouseObserver {
 public:
  explicit HostageTakingObserver(int32_t gangsterId = 0, int32_t eventNumber = -1)
      : GangsterInHouseObserver(fphostage::kHostageObserverType, gangsterId, eventNumber, fphostage::kHostageTag) {}

  // A negotiation through the megaphone is aimed at the house he holds.
  int32_t GetNegotiationPersonId() const override {
    const EGenericObject* gangster = GetWatchedObject();
    const EGenericObject* house = gangster != nullptr ? gangster->GetOpenHouse() : nullptr;
    return house != nullptr ? house->GetId() : -1;
  }

  int32_t OnActionEnd(const char* className, EActionInfo* info) override {
    if (className == nullptr) return 0;
    EFPGangsterInHouse* event = Event();
    if (std::strcmp(className, "EActionNegotiate") == 0) {
      if (event == nullptr || !event->IsActive() || GetawayCar() != nullptr) return 0;
      Game::AddTickerMessage(kFlightCarMessage, 1.0f, 1.0f, 1.0f);
      mTimeLeft = event->GetHouseTime();
      return 0;
    }
    if (std::strcmp(className, "EActionEnterCar") == 0 && info != nullptr && info->owner != nullptr &&
        info->owner->GetId() == mWatchedId) {
      EVehicle* car = GetawayCar();
      auto* gangster = dynamic_cast<EPerson*>(GetWatchedObject());
      if (car == nullptr || gangster == nullptr || gangster->GetVehicleId() != car->GetId()) return 0;
      // Seated, he is parked off the map with the car's other passengers: the car's place counts.
      if (EPath* path = fpcrime::FindEscapePath(kCarEscapePrefix, car->mPosition))
        car->SetPath(path, true, 0.0f, false);
    }
    return 0;
  }

  // The house's hostages and the car of the observer's event.
  static constexpr const char* kFlightCarMessage = "ID_FLIGHT_CAR";
  static constexpr const char* kCarEscapePrefix = "carescapepath";
  // The vehicle type a player brings as the flight car, and how near it must come.
  static constexpr int32_t kFlightCarType = 19;
  static constexpr float kFlightCarReach = 1250.0f;
  static constexpr int32_t kGetawayCarType = 28;
  static constexpr float kExecutionPower = 5000.0f;
  // How near the route's last point the car counts as gone off the map.
  static constexpr float kRouteEndReach = 200.0f;

 private:
  int32_t Gone(EFPGangsterInHouse*) override {
    Release(nullptr);
    return 1;
  }

  int32_t Inside(EPerson& gangster, EFPGangsterInHouse* event) override {
    EVehicle* car = GetawayCar();
    const bool seated = car != nullptr && gangster.GetVehicleId() == car->GetId();
    if (gangster.IsLinked() || (gangster.IsInContainer() && !seated) || gangster.GetInjuryState() > 0) {
      Release(&gangster);
      return 1;
    }
    if (car != nullptr) {
      if (HasLeftMap(*car)) {
        if (event != nullptr && event->IsActive()) event->Finish(false, true);
        car->OnRemove();
        if (EScene* scene = EScene::Get()) scene->RemoveActorAfterTick(car->GetId());
        return 1;
      }
      if (gangster.GetVehicleId() == -1 && !gangster.HasActions() && !gangster.IsLinked()) SendToCar(gangster, *car);
      return 0;
    }
    if (event == nullptr) {
      Release(&gangster);
      return 1;
    }
    if (CountDown()) {
      // Time is up: he shoots his hostages, and the event is lost.
      if (auto* role = dynamic_cast<PersonRoleGangster*>(gangster.GetRole())) {
        role->mAttackNegotiators = 1;
        role->ExecuteHostages(kExecutionPower);
      }
      if (event->IsActive()) event->Finish(false, true);
      return 1;
    }
    if (mTimeLeft > 0.0f) {
      if (EVehicle* flight = FindFlightCar(gangster)) TakeCar(gangster, *flight, *event);
    }
    return 0;
  }

  // The getaway car: the vehicle of the event's number turned getaway car.
  EVehicle* GetawayCar() const {
    const EScene* scene = EScene::Get();
    if (scene == nullptr || mEventNumber < 0) return nullptr;
    for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
      auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
      if (vehicle != nullptr && vehicle->mEventType == mEventNumber && vehicle->GetFunctionType() == kGetawayCarType)
        return vehicle;
    }
    return nullptr;
  }

  // The first flight car within reach of him whose body stands.
  static EVehicle* FindFlightCar(const EPerson& gangster) {
    const EScene* scene = EScene::Get();
    if (scene == nullptr) return nullptr;
    const EGenericObject* house = gangster.GetOpenHouse();
    const eng::Vec3 from = house != nullptr ? house->mPosition : gangster.mPosition;
    for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
      auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
      if (vehicle == nullptr || vehicle->GetFunctionType() != kFlightCarType || vehicle->IsWrecked() ||
          vehicle->IsHidden() || vehicle->mObjectState == 4)
        continue;
      if (HostageDistance3D(vehicle->mPosition, from) <= kFlightCarReach) return vehicle;
    }
    return nullptr;
  }

  // The flight car becomes his getaway car, out of the player's hands; he goes to it.
  void TakeCar(EPerson& gangster, EVehicle& car, EFPGangsterInHouse& event) {
    fpcrime::TagWithEvent(event, car);
    car.SetFunctionType(kGetawayCarType);
    if (auto* getaway = dynamic_cast<EVehicleFunctionGetawayCar*>(car.GetFunction())) getaway->AttachRifle();
    car.SetPassengerCapacity(1, false);
    car.Deselect();
    car.SetControllable(false, false);
    car.SetPath(nullptr, true, 0.0f, false);
    car.ClearActions();
    FreeHostages(gangster.GetOpenHouse(), &gangster);
    if (auto* house = gangster.GetOpenHouse()) house->ClearFlag(OF_MEGAPHONE);
    gangster.SetBehaviour(GB_ATTACK_ACTION_FORCE);
    if (auto* role = dynamic_cast<PersonRoleGangster*>(gangster.GetRole())) role->mAttackNegotiators = 0;
    mTimeLeft = 0.0f;
    SendToCar(gangster, car);
  }

  // Out of the house (when he is in it), to the car and in.
  static void SendToCar(EPerson& gangster, EVehicle& car) {
    if (EGenericObject* house = gangster.GetOpenHouse()) {
      if (!gangster.mRagdoll && gangster.IsInterruptible()) gangster.PushActionLeaveHouse(APM_REPLACE, house);
    } else {
      gangster.ClearActions();
    }
    gangster.MoveToObject(APM_APPEND, &car, kCarApproach, 0, 50, 200);
    gangster.PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(&car), 0.0f);
    gangster.PushActionEnterCar(APM_APPEND, &car);
  }

  // Outside the map's outer boundary, or at the end of its escape route at the map's edge.
  static bool HasLeftMap(const EVehicle& car) {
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

  // He is arrested, hurt or gone: the hostages go free while his time still ran, the house
  // takes no more negotiations; a getaway car left behind goes dark.
  void Release(const EPerson* gangster) {
    if (gangster != nullptr && mTimeLeft > 0.0f) FreeHostages(gangster->GetOpenHouse(), gangster);
    if (gangster != nullptr) {
      if (EGenericObject* house = gangster->GetOpenHouse()) house->ClearFlag(OF_MEGAPHONE);
    }
    if (EVehicle* car = GetawayCar()) car->SetLightsDisabled(true);
  }

  static constexpr int32_t kCarApproach = 4;
};

// Type 14: once his time in the bank is up, the hostages go free, and he leaves the bank and
// runs for the nearest escape path. He arrested, hurt or gone ends the observer.
class BankRobberyObserver final : public GangsterInHouseObserver {
 public:
  explicit BankRobberyObserver(int32_t gangsterId = 0, int32_t eventNumber = -1)
      : GangsterInHouseObserver(fphostage::kBankObserverType, gangsterId, eventNumber, fphostage::kBankTag) {}

 private:
  int32_t Inside(EPerson& robber, EFPGangsterInHouse*) override {
    if (!CountDown()) return 0;
    EGenericObject* bank = robber.GetOpenHouse();
    FreeHostages(bank, &robber);
    if (bank != nullptr && !robber.mRagdoll && robber.IsInterruptible()) robber.PushActionLeaveHouse(APM_REPLACE, bank);
    robber.SetBehaviour(GB_ATTACK_ACTION_FORCE);
    if (EPath* path = fpcrime::FindEscapePath(fpcrime::kEscapePathPrefix, robber.mPosition)) {
      robber.SetEscapePathNameW(path->GetWideName());
      robber.SetPath(path, true, 0.0f, false);
    }
    robber.SetEscaping(true, false, true);
    return 1;
  }
};

}  // namespace

namespace fphostage {

void RegisterHostageObservers() {
  RegisterFreeplayObserverCreator(kHostageObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new HostageTakingObserver()); });
  RegisterFreeplayObserverCreator(kBankObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new BankRobberyObserver()); });
}

}  // namespace fphostage

std::unique_ptr<EFreeplayEvent> fpevents::MakeHostageKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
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
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float distance = 0.0f, time = 0.0f;
  int32_t gangster = -1;
  archive.ReadFloat(distance);
  archive.ReadFloat(time);
  archive.ReadInt32(gangster);
  if (archive.HasFailed() || !std::isfinite(distance) || !std::isfinite(time)) return false;
  mMaxDistance = distance;
  mHouseTime = time;
  mGangsterId = gangster;
  return true;
}

void EFPGangsterInHouse::Init() {
  EFreeplayEvent::Init();
  mHouses.clear();
  if (const EScene* scene = EScene::Get()) {
    for (auto* node = scene->mOpenHouses.First(); node != nullptr; node = scene->mOpenHouses.Next(node)) {
      auto* house = dynamic_cast<EOpenHouse*>(node->mValue);
      if (house == nullptr || !HostageNameIs(*house, mHouseName)) continue;
      mHouses.push_back(house->GetId());
      bool found = false;
      for (EPerson* person : PersonsInside(*house)) {
        if (!HostageNameIs(*person, fphostage::kHousePerson)) continue;
        person->Hide();
        found = true;
      }
      if (!found)
        BLConsolePrintf("FreeplayEvent %s: 'house_person' missing in bank",
                        mScoreKey == fpparams::kScoreHostageTaking ? "EFPHostageTaking" : "EFPBankRobbery");
    }
  }
  mGangsterId = -1;
}

float EFPGangsterInHouse::GetAverageFrequency() const {
  return mAverageFrequency * fpevents::TimeZoneFactor(mZoneFactor);
}

bool EFPGangsterInHouse::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mMaxDistance = kHostageDefaultMaxDistance;
    mHouseTime = mScoreKey == fpparams::kScoreHostageTaking ? 300.0f : 15.0f;
  }
  float meters = 0.0f;
  const bool distance = ReadFloatParameter(element, "MaxDistance", meters);
  if (distance) mMaxDistance = fpevents::MetersToUnits(meters);
  const bool time = ReadFloatParameter(element, mHouseTimeKey, mHouseTime);
  return common && distance && time;
}

int32_t EFPGangsterInHouse::GetPoints() const {
  const EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->GetScoreSetting(static_cast<fpparams::ScoreKey>(mScoreKey)) : 0;
}

bool EFPGangsterInHouse::IsSuitableCivilian(const EPerson& person) const {
  if (person.GetInjuryState() > 0 || person.GetRoleType() != PRT_CIVILIAN || !IsCivilianPrototype(&person)) return false;
  if (person.HasAction("EActionEnterHouse") || person.HasAction("EActionUpdateEnteredHouse")) return false;
  if (mScoreKey == fpparams::kScoreBankRobbery && person.HasAction("EActionLeaveHouse")) return false;
  if (!IsValidPosition(eng::Point(person.mPosition), false)) return false;
  return person.GetOpenHouse() == nullptr && person.GetVehicleId() == -1 && !person.IsInContainer() &&
         !person.IsLinked();
}

EPerson* EFPGangsterInHouse::FindHousePerson(const EOpenHouse& house) {
  for (EPerson* person : PersonsInside(house))
    if (HostageNameIs(*person, fphostage::kHousePerson)) return person;
  return nullptr;
}

EOpenHouse* EFPGangsterInHouse::FindHouse(const EPerson& civilian) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  EOpenHouse* chosen = nullptr;
  int32_t count = 0;
  for (int32_t id : mHouses) {
    auto* house = dynamic_cast<EOpenHouse*>(scene->FindGenericObject(id));
    if (house == nullptr || !(HostageNameIs(*house, mHouseName))) continue;
    if (house->IsHidden() && !IsMapPlaceholder(*house)) continue;
    if (!(HostageDistance3D(HousePlace(*house), civilian.mPosition) < mMaxDistance)) continue;
    if (house->IsBurning() || house->mObjectState != 1) continue;
    // Without its house person the gangster would have no spot to walk to: no candidate.
    if (FindHousePerson(*house) == nullptr) continue;
    if (mScoreKey == fpparams::kScoreHostageTaking && PersonsInside(*house).size() < 2) continue;
    if (BLRand15() % ++count == 0) chosen = house;
  }
  return chosen;
}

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
    if (found == nullptr) continue;
    if (BLRand15() % ++count == 0) {
      gangster = person;
      house = found;
    }
  }
  return gangster != nullptr;
}

void EFPGangsterInHouse::StartHidden(EPerson& gangster, int32_t observerType) {
  mGangsterId = gangster.GetId();
  fpcrime::TakeNumberWithoutActivation(*this);
  fpcrime::TagWithEvent(*this, gangster);
  if (EFreeplay* controller = EFreeplay::Running()) {
    if (observerType == fphostage::kHostageObserverType)
      controller->AddObserver(new HostageTakingObserver(mGangsterId, mEventId));
    else
      controller->AddObserver(new BankRobberyObserver(mGangsterId, mEventId));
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
  if (mGangsterId >= 0) return 0;
  EPerson* gangster = nullptr;
  EOpenHouse* house = nullptr;
  if (!ChooseGangster(gangster, house)) return 0;
  place = eng::Point(gangster->mPosition);
  HoldCourse(*gangster);
  BringOutHouse(*house);
  const eng::Vec4 door = house->GetEntrancePosition(true);
  const eng::Vec4 inside = house->GetEntrancePosition(false);
  gangster->SetPathNameW(BLWString());
  gangster->SetEscapePathNameW(BLWString());
  gangster->SetPath(nullptr, true, 0.0f, false);
  if (!gangster->HasActions() || gangster->IsInterruptible()) gangster->MoveTo(APM_REPLACE, door);
  gangster->PushAction<EActionTurnTo>(APM_APPEND, inside.x, inside.y, inside.z, 0.0f);
  gangster->PushActionEnterHouse(APM_APPEND, house);
  for (EPerson* person : PersonsInside(*house)) {
    if (HostageNameIs(*person, fphostage::kHousePerson)) {
      MoveToHousePerson(*gangster, *person);
      continue;
    }
    // A future hostage stays where he is; one the map keeps hidden until a hostage taking needs
    // him (a placeholder, who draws nothing while the game runs without him) comes out now.
    if (person->IsHidden()) {
      person->ClearFlag(OF_HIDDEN);
      person->Show();
    }
    person->ClearActions();
    person->SetPath(nullptr, true, 0.0f, false);
    person->SetPathNameW(BLWString());
    person->mKeepPlace = true;
  }
  gangster->PushAction<EActionTag>(APM_APPEND, fphostage::kHostageTag);
  StartHidden(*gangster, fphostage::kHostageObserverType);
  return 1;
}

void EFPHostageTaking::Update() {
  if (!mActive) return;
  if (fpevents::FindPersonById(mGangsterId) == nullptr) FinishAndRelease(true);
}

void EFPHostageTaking::FinishAndRelease(bool success) {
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
  gangster->ClearActions();
  HoldCourse(*gangster);
  MoveToHousePerson(*gangster, *housePerson);
  gangster->PushAction<EActionTag>(APM_APPEND, fphostage::kBankTag);
  gangster->SetRunning(true);
  StartHidden(*gangster, fphostage::kBankObserverType);
  return 1;
}

void EFPBankRobbery::Update() {
  const fpevents::TrackedPersonState state = fpevents::CheckTrackedPerson(*this, mGangsterId);
  if (state == fpevents::TrackedPersonState::kSolved || state == fpevents::TrackedPersonState::kLost) mGangsterId = -1;
}
