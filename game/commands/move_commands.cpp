#include "game/commands/move_commands.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "baselib/blstring.h"
#include "baselib/console.h"
#include "baselib/codepage.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/link_actions.h"
#include "game/actions/move_action.h"
#include "game/actions/return_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_decision.h"
#include "game/commands/command_keys.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/hose_coupling.h"
#include "game/commands/move_target.h"
#include "game/commands/person_handle.h"
#include "game/commands/rescue_terms.h"
#include "game/commands/vehicle_handle.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

using namespace rescue_terms;

namespace {

// The vehicle types the movement rules name.
enum MoveVehicleType : int32_t {
  kMoveTypeCrane = 1,
  kMoveTypeDekon = 5,
  kMoveTypeLadder = 6,
  kMoveTypeLighting = 7,
  kMoveTypePoliceHeli = 16,
  kMoveTypeItw = 20,
  kMoveTypeRescueHeli = 22,
  kMoveTypeRtw = 24,
  kMoveTypeGetawayCar = 28,
  kMoveTypeTvHeli = 29,
  kMoveTypeWinchHeli = 102,
  kMoveTypeHoseConnector = 200,
  kMoveTypeSekHeli = 301,
  kMoveTypeDrone = 410,
};

// Squad classes 3 to 5: the fire fighters with extinguishing gear.
constexpr int kMoveFirstExtinguishingClass = 3;
constexpr int kMoveLastExtinguishingClass = 5;
// The uncoupling of a hose at its far end takes a second.
constexpr float kMoveUncoupleSeconds = 1.0f;
// A drone flies at 1000; a target taller than that less 25 is in its way.
constexpr float kMoveDroneTallest = 975.0f;
// The click priority of GoHome and GoHomeButton for an ambulance with patients aboard.
constexpr int32_t kMoveAmbulancePriority = 105;
// The radius of the traffic halt and its mode.
constexpr float kMoveHaltRadius = 250.0f;
constexpr int32_t kMoveHaltMode = 1;
// The tutorial's house exercise stands the unit a little further south when it aims.
constexpr float kMoveFieldHouseAimShift = 120.0f;
constexpr const char16_t* kMoveNoBackToBaseText = u"HINT_FGRT_NOBACKTOBASE";
constexpr const char16_t* kMoveHomeBaseName = u"home_base";

// Vehicle types of the department tests (fire, ambulance, police, technical).
bool MoveIsDepartmentVehicle(const Vehicle& vehicle) {
  return vehicle.IsFireBrigadeVehicle() || vehicle.IsMedicalVehicle() || vehicle.IsPoliceVehicle() ||
         vehicle.IsTechnicalVehicle();
}

bool MoveIsHelicopterType(int32_t type) {
  return type == kMoveTypePoliceHeli || type == kMoveTypeRescueHeli || type == kMoveTypeTvHeli ||
         type == kMoveTypeWinchHeli || type == kMoveTypeSekHeli;
}

bool MoveIsAmbulanceWithPatients(const Vehicle& vehicle) {
  const int32_t type = vehicle.GetVehicleType();
  return (type == kMoveTypeItw || type == kMoveTypeRescueHeli || type == kMoveTypeRtw) &&
         vehicle.GetTransportedCount() >= 1;
}

bool MoveIsFreeplay() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.Exists() && session.IsFreeplayStyle();
}

bool MoveIsMultiplayer() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.Exists() && session.IsMultiplayerSession();
}

// The route finder lets aircraft over the point.
bool MoveAirOpen(const eng::Vec3& point) { return GetSceneRouteFinder().GetTerrainValue(TC_AIRPLANE, point) > 0.0f; }

// The mission lets the ladder aim freely (its basket is then lowered before the ladder drives).
bool MoveLadderAimFree() {
  EMission* mission = GetSceneGameSession().GetMission();
  return mission != nullptr && mission->IsSpecialWaterMode();
}

// The helicopter's landing value at the point beside the target (none: at the point): the heading
// it sets down with, -1 where it cannot land.
float MoveLandingValue(const Vehicle& vehicle, const GameObject& target, const eng::Vec3& point) {
  const int32_t type = vehicle.GetVehicleType();
  if (type != kMoveTypePoliceHeli && type != kMoveTypeRescueHeli && type != kMoveTypeWinchHeli) return -1.0f;
  const auto* heli = dynamic_cast<const EVehicleFunctionHeli*>(vehicle.GetVehicle()->GetFunction());
  if (heli == nullptr) return -1.0f;
  const EGenericObject* object = target.IsValid() ? AsGameObject(target.GetObject()) : nullptr;
  return heli->FindLandingHeading(object, point);
}

// A crane carrying something: objects attached to it or a load on its hook.
bool MoveCraneHoldsLoad(const Vehicle& vehicle) {
  if (vehicle.GetVehicleType() != kMoveTypeCrane) return false;
  const auto* crane = dynamic_cast<const EVehicleFunctionBKF*>(vehicle.GetVehicle()->GetFunction());
  return !vehicle.GetVehicle()->mAttachedObjects.empty() || (crane != nullptr && crane->GetLoad() != nullptr);
}

// The deployed-parts rule of GoHome: false when the vehicle cannot go home now; `undeployFirst`
// is set when its parts must be taken in first.
bool MoveDeployedPartsAllowHome(const Vehicle& vehicle, bool& undeployFirst) {
  if (vehicle.IsDecontaminating()) return false;
  if (!vehicle.IsInstalled()) return true;
  switch (vehicle.GetVehicleType()) {
    case kMoveTypeCrane:
      if (!vehicle.IsCraneAtRest() || MoveCraneHoldsLoad(vehicle)) return false;
      break;
    case kMoveTypeLadder:
      if (vehicle.IsBasketBusy()) return false;
      break;
    case kMoveTypeHoseConnector: return false;
    default: break;
  }
  undeployFirst = true;
  return true;
}

// The unit's parts must be taken in before it goes home.
bool MoveUndeployFirst(const GameObject& caller) {
  const Vehicle vehicle(caller);
  bool undeploy = false;
  return vehicle.IsValid() && MoveDeployedPartsAllowHome(vehicle, undeploy) && undeploy;
}

// GoHome's caller test, shared by both commands (GoHomeButton keeps the undeploy flag it finds).
bool MoveGoHomeCaller(const GameObject& caller, bool& undeployFirst) {
  if (!MoveIsFreeplay() || !caller.IsValid()) return false;
  if (Person(caller).IsValid()) return true;
  const Vehicle vehicle(caller);
  if (!vehicle.IsValid()) return false;
  if (!MoveDeployedPartsAllowHome(vehicle, undeployFirst)) return false;
  return !HasPersonOnRope(vehicle);
}

// The push of both GoHome commands.
void MovePushGoHome(const GameObject& caller, bool undeployFirst) {
  GenericObject unit(caller);
  if (!unit.IsValid()) return;
  const Vehicle vehicle(caller);
  if (undeployFirst) {
    const bool basket = vehicle.IsValid() && vehicle.GetVehicleType() == kMoveTypeLadder && vehicle.IsBasketRaised();
    if (basket) unit.PushActionBasketDown(APM_REPLACE, eng::Vec3{0.0f, 0.0f, 0.0f});
    unit.PushActionDeinstall(basket ? APM_APPEND : APM_REPLACE);
    unit.PushActionReturnToBase(APM_APPEND);
    return;
  }
  if (vehicle.IsValid() && vehicle.GetVehicleType() == kMoveTypeLighting && vehicle.IsLightMastOn()) {
    unit.PushActionLightOn(APM_REPLACE, 0);
    unit.PushActionReturnToBase(APM_APPEND);
    return;
  }
  if (vehicle.IsValid() && vehicle.GetVehicleType() == kMoveTypeWinchHeli && HasPersonOnRope(vehicle)) {
    GetActionMessageTicker().AddMessageForPlayer(BLWString(kMoveNoBackToBaseText), unit.GetGenericObject()->GetPlayer(),
                                                 1.0f, 1.0f, 1.0f);
    return;
  }
  unit.PushActionReturnToBase(APM_REPLACE);
}

// A person free for a traffic duty: no companion, nobody carried, not aboard.
bool MoveFreeOfficer(const Person& person) {
  return person.IsValid() && !person.HasCompanion() && !person.GetCarriedPerson().IsValid() && !IsAboard(person);
}

// --- MoveTo ---

// The mode 1 walk of a unit dragging a laid hose: with the hose while the far end is near the
// point, else back to the far end, uncouple there and walk on without it.
void MovePushHoseWalk(GenericObject& unit, const eng::Vec3& point, int32_t clicked) {
  const GenericObject end = unit.GetHoseConnection();
  if (!end.IsValid() || (end.GetPosition() - point).Length() < kMoveHoseReach) {
    unit.PushActionMoveWithHose(APM_REPLACE, point);
    return;
  }
  unit.PushActionMoveWithHose(APM_REPLACE, end.GetPosition());
  PushFireUseEquipment(unit, end, clicked, kMoveUncoupleSeconds, APM_APPEND);
  unit.GetGenericObject()->PushAction<EActionMove>(APM_APPEND, point);
}

// The fire fighter's clean-up before it goes: stop pulling, put down a carried injured person or
// let go of a linked companion (the first that applies).
void MovePushCleanUp(GenericObject& unit) {
  const Person person(unit);
  if (!person.IsValid()) return;
  const int squadClass = person.GetUnitClass();
  if (squadClass < kMoveFirstExtinguishingClass || squadClass > kMoveLastExtinguishingClass) return;
  if ((person.GetEquipment() & static_cast<uint32_t>(EQUIP_GLOVES)) != 0 && person.IsPulling()) {
    unit.PushActionStopPulling(APM_APPEND);
    return;
  }
  const Person carried = person.GetCarriedPerson();
  if (carried.IsValid() && carried.GetInjuryState() >= 1) {
    unit.PushActionUnloadPerson(APM_APPEND);
    return;
  }
  // The led person walks along until the move ends and is let go there: the handle's unlink order
  // would release him at once, leave him standing in the mover's way and hold the mover still.
  const Person companion = person.GetCompanion();
  if (companion.IsValid() && companion.IsLinked())
    unit.GetGenericObject()->PushAction<EActionUnlinkPerson>(APM_APPEND);
}

class MoveToCommand : public ECommand {
 public:
  MoveToCommand() : ECommand("MoveTo") {
    mTargetKinds = 1 | AK_OBJECT | AK_HOUSE | AK_VIRTUAL_OBJECT | AK_OPEN_HOUSE;
    mShowHighlight = false;
  }
  int GetCursorPriority() const override { return 1; }
  bool CheckCaller(const GameObject& caller) override {
    const Person person(caller);
    return !person.IsValid() || person.IsCommandEnabled("MoveTo");
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    const MoveTarget plan = GameScript::EvaluateMoveTarget(GenericObject(caller), &target, childId);
    mMovePlan.Store(CommandDecisionKey::Of(caller, target, childId), plan);
    return plan.mMode != MT_NONE;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    MoveTarget plan;
    if (!mMovePlan.Take(CommandDecisionKey::Of(caller, target, childId),
                        [&] { return CheckTarget(caller, target, childId); }, plan))
      return;
    GenericObject unit(caller);
    PushMovePlan(unit, plan, childId);
  }

 private:
  CommandDecision<MoveTarget> mMovePlan;
};

// --- FlyTo and DroneFlyTo ---

class FlyToCommand : public ECommand {
 public:
  FlyToCommand() : ECommand("FlyTo") {
    mTargetKinds = -1;
    mShowHighlight = false;
    SetIcon(u"moveto");
    SetCursor(u"moveto");
  }
  int GetCursorPriority() const override { return 1; }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    const Vehicle heli(caller);
    if (!heli.IsValid() || (target.IsValid() && target.mId == caller.GetId())) return false;
    const Person person(target);
    if (person.IsValid()) {
      if (person.GetRoleType() == PRT_SQUAD) return false;
      const bool looseInjured = person.IsInjured() && !IsAboard(person) && HouseOf(person) < 0;
      const bool canTake = heli.GetFreeTransportPlaces() > 0 ||
                           (heli.GetVehicleType() == kMoveTypeWinchHeli && !HasPersonOnRope(heli));
      if (looseInjured && canTake) return false;
      if (heli.GetVehicleType() == kMoveTypeWinchHeli && heli.HasEngineerPassenger() && !person.IsInjured())
        return false;
    }
    const Vehicle vehicle(target);
    if (vehicle.IsValid() && MoveIsDepartmentVehicle(vehicle)) return false;
    return MoveAirOpen(eng::Xyz(GetCursorPosition()));
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionFlyToPoint(APM_REPLACE, eng::Xyz(GetCursorPosition()), false, -1.0f);
  }
};

class DroneFlyToCommand : public ECommand {
 public:
  DroneFlyToCommand() : ECommand("DroneFlyTo") {
    mTargetKinds = -1;
    mShowHighlight = false;
    SetIcon(u"moveto");
    SetCursor(u"moveto");
  }
  int GetCursorPriority() const override { return 1; }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!Vehicle(caller).IsValid() || (target.IsValid() && target.mId == caller.GetId())) return false;
    if (target.IsValid() && target.GetHeight() > kMoveDroneTallest) return false;
    const Vehicle vehicle(target);
    if (vehicle.IsValid() && vehicle.GetVehicleType() == kMoveTypeDrone) return false;
    return MoveAirOpen(eng::Xyz(GetCursorPosition()));
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).MoveToPosition(APM_REPLACE, eng::Xyz(GetCursorPosition()), true);
  }
};

// --- FlyToLanding ---

class FlyToLandingCommand : public ECommand {
 public:
  FlyToLandingCommand() : ECommand("FlyToLanding") {
    mTargetKinds = 1 | AK_OBJECT | AK_VIRTUAL_OBJECT;
    mShowHighlight = false;
    SetCursor(u"flytolanding");
  }
  bool CheckCaller(const GameObject& caller) override { return Vehicle(caller).IsValid(); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    const Vehicle heli(caller);
    if (!heli.IsValid() || (target.IsValid() && target.mId == caller.GetId())) return false;
    // E and Delete held ask for the other orders of the click (FlyTo then takes it).
    if (IsCommandKeyHeld(kCommandKeyE) || IsCommandKeyHeld(kCommandKeyDelete)) return false;
    const int32_t type = heli.GetVehicleType();
    if (type == kMoveTypeWinchHeli || type == kMoveTypeSekHeli || HasPersonOnRope(heli)) return false;
    const eng::Vec3 point = eng::Xyz(GetCursorPosition());
    const eng::Vec4 landing{point.x, point.y, point.z, MoveLandingValue(heli, target, point)};
    mLandingPoint.Store(CommandDecisionKey::Of(caller, target, childId), landing);
    return landing.w >= 0.0f;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    eng::Vec4 landing;
    if (!mLandingPoint.Take(CommandDecisionKey::Of(caller, target, childId),
                            [&] { return CheckTarget(caller, target, childId); }, landing))
      return;
    GenericObject(caller).PushActionFlyToPoint(APM_REPLACE, eng::Xyz(landing), true, landing.w);
  }

 private:
  CommandDecision<eng::Vec4> mLandingPoint;
};

// --- Follow ---

class FollowCommand : public ECommand {
 public:
  FollowCommand() : ECommand("Follow") {
    mTargetKinds = AK_VEHICLE | AK_PERSON;
    mTargetFlags = CTF_NOT_INJURED | CTF_VEHICLE_INTACT;
    mHighlightIcon = 9;
  }
  bool CheckCaller(const GameObject& caller) override { return Vehicle(caller).IsValid(); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!Vehicle(caller).IsValid()) return false;
    if (Person(target).IsValid()) return true;
    const Vehicle vehicle(target);
    return vehicle.IsValid() && !vehicle.IsDestroyed() && !MoveIsHelicopterType(vehicle.GetVehicleType());
  }
  // The marker shows only over those a helicopter pursues: gangsters and getaway cars.
  bool CheckTargetForMarker(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    const GameObject handle(target);
    const Person person(handle);
    const Vehicle vehicle(handle);
    if (person.IsValid() && person.GetRoleType() != PRT_GANGSTER) return false;
    if (vehicle.IsValid() && vehicle.GetVehicleType() != kMoveTypeGetawayCar) return false;
    return CheckTargetFiltered(caller, target, childId);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject(caller).PushActionHeliFollow(APM_REPLACE, &target);
  }
};

// --- GoHome and GoHomeButton ---

class GoHomeCommand : public ECommand {
 public:
  GoHomeCommand() : ECommand("GoHome") {
    mTargetKinds = AK_HOUSE;
    mHighlightIcon = 1;
  }
  bool CheckCaller(const GameObject& caller) override {
    bool undeploy = false;
    return MoveGoHomeCaller(caller, undeploy);
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    mUndeployFirst = false;
    mClickPriority = 0;
    if (!ValidAndDifferent(caller, target)) return false;
    if (std::u16string_view(target.GetName().GetText()) != std::u16string_view(kMoveHomeBaseName)) return false;
    const Vehicle vehicle(caller);
    if (!vehicle.IsValid()) return true;
    if (MoveIsAmbulanceWithPatients(vehicle)) mClickPriority = kMoveAmbulancePriority;
    bool undeploy = false;
    if (!MoveDeployedPartsAllowHome(vehicle, undeploy)) return false;
    mUndeployFirst = undeploy;
    return !HasPersonOnRope(vehicle);
  }
  // The undeploy flag is found again for the pushed unit: the key of GoHome ("Home") and a
  // script's order push without a target test for that unit.
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    MovePushGoHome(caller, MoveUndeployFirst(caller));
  }

 private:
  bool mUndeployFirst = false;  // the target test's answer for the unit it tested last
};

class GoHomeButtonCommand : public ECommand {
 public:
  GoHomeButtonCommand() : ECommand("GoHomeButton") {
    mTargetKinds = AK_VEHICLE;
    mShowHighlight = false;
    SetIcon(u"HQ");
  }
  int GetCursorPriority() const override { return -1; }
  bool CheckCaller(const GameObject& caller) override {
    mUndeployFirst = false;
    return MoveGoHomeCaller(caller, mUndeployFirst);
  }
  bool CheckTarget(const GameObject& caller, const GameObject&, int32_t) override {
    if (!caller.IsValid() || IsCommandPanelObjectUnderCursor()) return false;
    const Vehicle vehicle(caller);
    mClickPriority = vehicle.IsValid() && MoveIsAmbulanceWithPatients(vehicle) ? kMoveAmbulancePriority : 0;
    return true;
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    if (MoveIsMultiplayer() && !MoveIsFreeplay()) return;
    // The caller test of every selected unit may have run before this push: the flag is found
    // again for this unit (it depends on nothing but the unit's parts).
    MovePushGoHome(caller, MoveUndeployFirst(caller));
  }

 private:
  bool mUndeployFirst = false;  // the caller test's answer for the unit it tested last
};

// --- Halt, HaltVehicle and Stop ---

class HaltCommand : public ECommand {
 public:
  HaltCommand() : ECommand("Halt") {
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mHighlightIcon = 43;
  }
  bool CheckCaller(const GameObject& caller) override { return Holds(Person(caller)); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    return ValidAndSame(caller, target) && Holds(Person(caller));
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    const GenericObject unit(caller);
    if (unit.IsValid()) unit.GetGenericObject()->DisableOtherCommands("PickHaltPosition");
  }

 private:
  static bool Holds(const Person& person) {
    return MoveFreeOfficer(person) && person.GetEquipment() == static_cast<uint32_t>(EQUIP_BARRIERTAPE);
  }
};

class HaltVehicleCommand : public ECommand {
 public:
  HaltVehicleCommand() : ECommand("HaltVehicle") {
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mHighlightIcon = 38;
    mPreferredByClickScheme = true;
  }
  bool CheckCaller(const GameObject& caller) override { return Free(Person(caller)); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    return ValidAndSame(caller, target) && Free(Person(caller));
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionHalt(APM_REPLACE, kMoveHaltRadius, kMoveHaltMode);
  }

 private:
  // Empty hands count: no equipment, the redirect sign or the gloves.
  static bool Free(const Person& person) {
    if (!MoveFreeOfficer(person)) return false;
    const uint32_t equipment = person.GetEquipment();
    return equipment == 0 || equipment == static_cast<uint32_t>(EQUIP_REDIRECTSIGN) ||
           equipment == static_cast<uint32_t>(EQUIP_GLOVES);
  }
};

class StopCommand : public ECommand {
 public:
  StopCommand() : ECommand("Stop") {
    mTargetKinds = -1;
    mTargetFlags = CTF_SELF;
    mShowHighlight = false;
  }
  bool CheckCaller(const GameObject& caller) override {
    const GenericObject unit(caller);
    if (!unit.IsValid() || unit.GetEquipment() != static_cast<uint32_t>(EQUIP_REDIRECTSIGN)) return false;
    const EGenericObject* object = unit.GetGenericObject();
    return object->HasAction("EActionRedirect") || object->HasAction("EActionHalt");
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    return ValidAndSame(caller, target) && GenericObject(caller).CanInterrupt();
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionTag(APM_REPLACE, "stopped");
  }
};

// --- The tutorial's exercise fields ---

class MoveToFieldCommand : public ECommand {
 public:
  MoveToFieldCommand(const char* name, const char* field, const char* consoleLine, bool house)
      : ECommand(name), mField(field), mConsoleLine(consoleLine), mHouse(house) {
    mTargetKinds = -1;
    SetIcon(u"moveto");
    SetCursor(u"moveto");
  }
  bool CheckTarget(const GameObject&, const GameObject& target, int32_t) override {
    if (!target.IsValid() || !target.HasName(mField)) return false;
    const GenericObject object(target);
    mFieldPosition = object.IsValid() ? object.GetPosition() : target.GetPosition();
    return true;
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject unit(caller);
    if (mConsoleLine != nullptr) BLConsolePrintf("%s", mConsoleLine);
    if (!mHouse) {
      unit.MoveToPosition(APM_REPLACE, mFieldPosition, true);
      return;
    }
    if (unit.HasCommand("AimEnd")) mFieldPosition.y -= kMoveFieldHouseAimShift;
    BLConsolePrintf("TargetPos: %d %d %d", static_cast<int>(mFieldPosition.x), static_cast<int>(mFieldPosition.y),
                    static_cast<int>(mFieldPosition.z));
    if (EScene* scene = EScene::Get()) {
      GenericObject house(AsGameObject(scene->FindObjectByName(mField)));
      house.SetTraceAccuracy0();
    }
    unit.MoveToPosition(APM_REPLACE, mFieldPosition, false);
  }

 private:
  const char* mField;
  const char* mConsoleLine;
  bool mHouse;
  eng::Vec3 mFieldPosition{};
};

}  // namespace

void PushMovePlan(GenericObject& unit, const MoveTarget& plan, int32_t clicked) {
  if (!unit.IsValid()) return;
  const OpenHouse enter = plan.mEnterHouse;
  const OpenHouse leave = plan.mLeaveHouse;
  switch (plan.mMode) {
    case MT_NONE: return;
    case MT_DIRECT:
      if (unit.GetHoseId() > 0) {
        MovePushHoseWalk(unit, plan.mTargetPoint, clicked);
        return;
      }
      unit.MoveToPosition(APM_REPLACE, plan.mTargetPoint, true);
      break;
    case MT_ENTER:
      unit.MoveToPosition(APM_REPLACE, plan.mFirstPoint, true);
      unit.PushActionEnterHouse(APM_APPEND, &enter);
      unit.MoveToPosition(APM_APPEND, plan.mTargetPoint, true);
      break;
    case MT_CHANGE_HOUSE:
      unit.MoveToPosition(APM_REPLACE, plan.mFirstPoint, true);
      unit.PushActionLeaveHouse(APM_APPEND, &leave);
      unit.MoveToPosition(APM_APPEND, plan.mSecondPoint, true);
      unit.PushActionEnterHouse(APM_APPEND, &enter);
      unit.MoveToPosition(APM_APPEND, plan.mTargetPoint, true);
      break;
    case MT_LEAVE:
      unit.MoveToPosition(APM_REPLACE, plan.mFirstPoint, true);
      unit.PushActionLeaveHouse(APM_APPEND, &leave);
      unit.MoveToPosition(APM_APPEND, plan.mTargetPoint, true);
      break;
    default: break;
  }
  // Parts to take in before the unit goes: each goes in front of the running action, so the one
  // pushed last runs first (the basket comes down, the supports come in, then the lights go off).
  const Vehicle vehicle(unit);
  if (vehicle.IsValid()) {
    const int32_t type = vehicle.GetVehicleType();
    if (type == kMoveTypeLighting && vehicle.IsLightMastOn()) unit.PushActionLightOn(APM_NEXT, 0);
    if (plan.mVehicleFlag1 && type == kMoveTypeCrane) unit.PushActionDeinstall(APM_NEXT);
    if (plan.mVehicleFlag1 && type == kMoveTypeLadder) {
      unit.PushActionDeinstall(APM_NEXT);
      if (plan.mVehicleFlag2 || MoveLadderAimFree()) unit.PushActionBasketDown(APM_NEXT, eng::Vec3{0.0f, 0.0f, 0.0f});
    }
  }
  MovePushCleanUp(unit);
}

ECommand* MakeMoveToCommand() { return new MoveToCommand(); }
ECommand* MakeFlyToCommand() { return new FlyToCommand(); }
ECommand* MakeFlyToLandingCommand() { return new FlyToLandingCommand(); }
ECommand* MakeDroneFlyToCommand() { return new DroneFlyToCommand(); }
ECommand* MakeFollowCommand() { return new FollowCommand(); }
ECommand* MakeGoHomeCommand() { return new GoHomeCommand(); }
ECommand* MakeGoHomeButtonCommand() { return new GoHomeButtonCommand(); }
ECommand* MakeHaltCommand() { return new HaltCommand(); }
ECommand* MakeHaltVehicleCommand() { return new HaltVehicleCommand(); }
ECommand* MakeStopCommand() { return new StopCommand(); }
ECommand* MakeMoveToFieldFireCommand() {
  return new MoveToFieldCommand("MoveToFieldFire", "field_fire", nullptr, false);
}
ECommand* MakeMoveToFieldSmokeCommand() {
  return new MoveToFieldCommand("MoveToFieldSmoke", "field_smoke", "fieldsmoke", false);
}
ECommand* MakeMoveToFieldDummyCommand() {
  return new MoveToFieldCommand("MoveToFieldDummy", "field_dummy", "fielddummy", false);
}
ECommand* MakeMoveToFieldHouseCommand() {
  return new MoveToFieldCommand("MoveToFieldHouse", "field_house", nullptr, true);
}
