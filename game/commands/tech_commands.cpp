/*
 * Decides for the technical commands whether a unit may act on a target, and turns an accepted
 * click into actions on the unit. Group visibility and the caller test look at the unit alone, the
 * target test adds the target or the cursor point, and PushActions queues the work, mostly with a
 * first action that replaces the queue and later ones that are appended. Commands that act on a
 * place derive from TechDecidingCommand, which carries the point found by the target test over to
 * the push. The free functions hold the tests that several commands share.
 */
#include "game/commands/tech_commands.h"

#include "game/actions/basket_actions.h"
#include "game/actors/waiting_point.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_decision.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/commands/hose_coupling.h"
#include "game/commands/open_house_handle.h"
#include "game/commands/person_handle.h"
#include "game/commands/rescue_terms.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

// --- Shared tests of the technical commands ---

// The approach kinds the technical commands pass to the approach points.
enum TechApproach : int32_t {
  // These values choose the approach point in GetApproachPoint and MoveToObject. 6 and 25 are also
  // values of RescueApproach in rescue_terms.h, so a new meaning for either number reaches the
  // rescue commands too.
  kTechApproachPlain = 0,
  kTechApproachHoseEnd = 6,
  kTechApproachLoad = 17,
  kTechApproachLadderHouse = 18,
  kTechApproachUnload = 21,
  kTechApproachBridge = 23,
  kTechApproachBoatPickUp = 25,
  kTechApproachPersonPickUp = 37,
  kTechApproachPull = 38,
  kTechApproachPlanate = 42,
};

// The last argument of PushActionTurnTo for the commands here except Planate, which passes
// kTechPlanateTurn.
constexpr float kTechTurnTime = 0.0f;
// The turn before levelling carries the flag argument 1.
constexpr float kTechPlanateTurn = 1.0f;
// Uncoupling a hose before pulling takes this long.
constexpr float kTechUncoupleSeconds = 10.0f;
// A vehicle counts as broken down at or below this share of its maximum energy.
constexpr float kTechBrokenDownShare = 0.1f;
// Boats anchor this share of a landing stage's radius out along its direction.
constexpr float kTechAnchorShare = 0.7f;
// A carried person is set down only where it collides with nothing within this margin.
constexpr int kTechPutDownFlags = 0x10000;
constexpr float kTechPutDownMargin = 30.0f;
// The role type of animals and the injury state of a dead person.
constexpr int kTechAnimalRole = 5;
constexpr int kTechDeadState = 3;

// An invalid handle gives 0, which the kind tests below do not match, so they can be asked of a
// handle without a validity test first.
uint32_t TechKindOf(const GameObject& object) { return object.IsValid() ? object.GetType() : 0; }
bool TechIsPerson(const GameObject& object) { return TechKindOf(object) == AK_PERSON; }
bool TechIsVehicle(const GameObject& object) { return TechKindOf(object) == AK_VEHICLE; }
bool TechIsOpenHouse(const GameObject& object) { return TechKindOf(object) == AK_OPEN_HOUSE; }

// Identifiers are compared because two handles can stand for one object. An invalid handle fails
// both this test and TechIsSelf, so neither is the plain negation of the other.
bool TechValidAndDifferent(const GameObject& caller, const GameObject& target) {
  return caller.IsValid() && target.IsValid() && caller.GetId() != target.GetId();
}
bool TechIsSelf(const GameObject& caller, const GameObject& target) {
  return caller.IsValid() && target.IsValid() && caller.GetId() == target.GetId();
}

// Anything that is no vehicle gives -1, so comparing the result with a vehicle type is a vehicle
// test as well.
int32_t TechVehicleType(const GameObject& object) { return TechIsVehicle(object) ? Vehicle(object).GetVehicleType() : -1; }

bool TechIsHelicopterType(int32_t type) {
  return type == VT_PHC || type == VT_RHC || type == VT_TV_HELI || type == VT_BH || type == VT_SEKHC;
}

// A unit has attachments when it carries a person or holds attached objects.
bool TechHasAttachments(const GameObject& unit) { return unit.IsValid() && GenericObject(unit).IsCarrying(); }

// Equipment other than none, the hand-held signal and the gloves.
bool TechCarriesRealEquipment(const GameObject& unit) {
  return unit.IsValid() && rescue_terms::IsRealEquipment(GenericObject(unit).GetEquipment());
}

// A vehicle that has broken down far enough to be loaded or lifted: exploded, its lights
// disabled, or at most a tenth of its maximum energy left without being a wreck.
bool TechIsBrokenDown(const Vehicle& vehicle) {
  // Either of these two states decides alone, without a look at the energy. Otherwise, with a
  // maximum of 1000, an energy of 100 counts as broken down and 101 does not. The wreck test
  // belongs to the energy rule only.
  if (vehicle.IsDestroyed() || vehicle.IsParked()) return true;
  return vehicle.GetEnergy() <= kTechBrokenDownShare * vehicle.GetMaxEnergy() && !vehicle.IsWreck();
}

// A person waits at the object for a turntable-ladder basket: its rescue link (the second link
// name, switched on) is set.
bool TechHasRescueLink(const GameObject& target) {
  // The cast gives null for a missing object and for one that is no EGenericObject; both count as
  // nobody waiting.
  const auto* object = dynamic_cast<const EGenericObject*>(target.GetObject());
  return object != nullptr && !object->mLinkName2.IsEmpty() && object->mLinkEnabled2;
}

// A helicopter stands on the ground; any other vehicle always does.
bool TechStandsOnGround(const GameObject& unit) {
  // Persons and objects answer false, so a true result also means that the unit is a vehicle.
  if (!TechIsVehicle(unit)) return false;
  const Vehicle vehicle(unit);
  return TechIsHelicopterType(vehicle.GetVehicleType()) ? rescue_terms::IsHeliLanded(vehicle) : true;
}

// The search light of a helicopter of types 16, 22 and 102: the switch of its first special
// light, the one SetSpecialLights sets (the light shows it from its next update); other vehicles
// count as having it off.
bool TechSearchLightOn(const GameObject& unit) {
  const int32_t type = TechVehicleType(unit);
  if (type != VT_PHC && type != VT_RHC && type != VT_BH) return false;
  const auto* vehicle = dynamic_cast<const EGenericObject*>(unit.GetObject());
  return vehicle != nullptr && vehicle->IsSpecialLightOn();
}

// The person aboard a vehicle (a basket included).
bool TechIsAboard(const Person& person) { return person.GetVehicleId() != -1; }

// A person pulls (carries) an object.
bool TechIsPulling(const GameObject& unit) { return unit.IsValid() && GenericObject(unit).IsPulling(); }

// The placing unit recorded on a placed roadblock or barrier tape.
int32_t TechPlacerOf(const GameObject& object) {
  // PickUpCommand compares this with the caller's identifier, so that a barrier goes back only to
  // the unit that placed it.
  const auto* placed = dynamic_cast<const EGenericObject*>(object.GetObject());
  return placed != nullptr ? placed->mCompanionID : -1;
}

// The running mission's category list of that name is not empty.
bool TechCategoryFilled(const char* name) { return rescue_terms::MissionCounter(name) > 0; }

// The carried person can be set down where it stands: in the house below it (its own) and
// colliding with nothing there.
bool TechCanPutDownCarried(const Person& carried) {
  // PullCommand asks this before it accepts a target, because its push sets the carried person
  // down ahead of the pull.
  if (!carried.IsValid()) return false;
  const EPerson* person = carried.GetPerson();
  const eng::Vec3 at = person->mPosition;
  const EGenericObject* below = person->FindObjectBelow(at, false);
  // With nothing below, the identifier is -1, the same value HouseOf gives for a person in no
  // house, so the two match outdoors. A person in house 12 needs object 12 below it.
  const int32_t belowId = below != nullptr ? below->GetId() : -1;
  if (belowId != rescue_terms::HouseOf(carried)) return false;
  return !GetSceneRouteFinder().HasCollision(person, at, person->mRotation, kTechPutDownFlags, kTechPutDownMargin);
}

// The keyed position of a command that acts on a place (the drop, lift and anchor points).
struct TechPlaceDecision {
  // Only LiftWithCrane uses the flag, to say that the crane has to drive to the point first.
  // DropWithCrane and ShipAnchor use the point alone.
  eng::Vec3 point{};
  bool flag = false;
};

// Base of the commands with a decision: the target test decides and stores the decision for the
// unit; the push takes the stored one, or runs the target test again for a push without it.
template <class Decision>
class TechDecidingCommand : public ECommand {
 public:
  using ECommand::ECommand;
  // Final, so that derived commands put their test into Decide and the storing cannot be bypassed.
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) final {
    Decision decision;
    const bool accepted = Decide(caller, target, decision);
    // Stored under its key whether or not the target was accepted; fields that Decide did not
    // reach keep their defaults.
    mDecision.Store(CommandDecisionKey::Of(caller, target, childId), decision);
    return accepted;
  }
  // Take looks for the decision of the same unit, target and child, and otherwise runs
  // CheckTarget, which stores one. Nothing is pushed when no decision comes back. Reading the
  // cursor afresh in Push instead could send the unit to another place than the one that was
  // tested.
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) final {
    Decision decision;
    const CommandDecisionKey key = CommandDecisionKey::Of(caller, target, childId);
    if (!mDecision.Take(key, [&] { return CheckTarget(caller, target, childId); }, decision)) return;
    Push(caller, target, decision);
  }

 protected:
  // The target test; it fills `decision` for the push of the same unit.
  virtual bool Decide(const GameObject& caller, const GameObject& target, Decision& decision) = 0;
  // Runs only after a decision was taken. Place data must come from the decision and not from the
  // cursor.
  virtual void Push(const GameObject& caller, const GameObject& target, const Decision& decision) = 0;

 private:
  CommandDecision<Decision> mDecision;
};

// --- Install ---
struct TechInstallDecision {
  // Only a VT_BLF fills the point and the bridge point identifier; for a turntable ladder they
  // keep these defaults.
  eng::Vec3 installPoint{};
  int32_t vehicleType = -1;
  int32_t bridgePointId = -1;
};

// Serves two vehicle types in different ways. A VT_DLK sets itself up where it stands or at a
// house where a person waits, and a VT_BLF drives to a bridge install point found from the cursor.
// It shares group 9 with DeinstallCommand, whose visibility is the opposite test, so a vehicle
// shows one of the two.
class InstallCommand : public TechDecidingCommand<TechInstallDecision> {
 public:
  InstallCommand() : TechDecidingCommand("Install") {
    mTargetKinds = AK_UNKNOWN | AK_VEHICLE | AK_OPEN_HOUSE;
    mGroup = 9;
    mGroupLeader = true;
    mHighlightIcon = 2;
    mClickPriority = 50;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    return TechIsVehicle(caller) && !Vehicle(caller).IsInstalled();
  }
  // For a VT_DLK the type is enough, as it can set up on its own place; a VT_BLF also needs a
  // bridge install point that is still free.
  bool CheckCaller(const GameObject& caller) override {
    const int32_t type = TechVehicleType(caller);
    if (type == VT_DLK) return true;
    return type == VT_BLF && GameScript::HasFreeBridgeInstallPoint();
  }
  // A VT_BLF works on a cursor point and not on an object, so no object is marked for it.
  bool CheckTargetForMarker(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    if (caller != nullptr && caller->GetKind() == AK_VEHICLE && TechVehicleType(GenericObject(caller)) == VT_BLF)
      return false;
    return ECommand::CheckTargetForMarker(caller, target, childId);
  }

 protected:
  void Push(const GameObject& caller, const GameObject& target, const TechInstallDecision& decision) override {
    GenericObject unit(caller);
    if (decision.vehicleType == VT_BLF) {
      // Leaves before the first push, so the unit keeps the actions it already has.
      if (decision.bridgePointId == -1) return;
      // The drive goes to the point's approach point of kind 23 found by the target test: a
      // route to the install point as an object queues nothing (it is no game object).
      unit.MoveToPosition(APM_REPLACE, decision.installPoint, true);
      unit.PushActionInstall(APM_APPEND, decision.bridgePointId);
      return;
    }
    if (TechIsOpenHouse(target)) {
      const Vehicle ladder(caller);
      const eng::Vec3 p = target.GetApproachPoint(&unit, kTechApproachLadderHouse);
      // Tracks which push comes first, as that one must replace the old queue and the rest must be
      // appended. A raised and installed ladder gets basket down, deinstall, drive, install. One
      // that is neither gets the drive with APM_REPLACE and then the install.
      EActionPushMode mode = APM_REPLACE;
      if (ladder.IsBasketRaised()) {
        unit.PushActionBasketDown(APM_REPLACE, eng::Vec3{0.0f, 0.0f, 0.0f});
        mode = APM_APPEND;
      }
      // An installed ladder has to be taken back before it drives, so the deinstall goes in ahead
      // of the move.
      if (ladder.IsInstalled()) {
        unit.PushActionDeinstall(mode);
        unit.MoveToPosition(APM_APPEND, p, true);
      } else {
        unit.MoveToPosition(mode, p, true);
      }
      unit.PushActionInstallOn(APM_APPEND, &target);
      return;
    }
    // The ladder is its own target here. Appending lets a drive that is already queued finish, so
    // it sets up where that drive ends.
    unit.PushActionInstallOn(APM_APPEND, &unit);
  }

  bool Decide(const GameObject& caller, const GameObject& target, TechInstallDecision& decision) override {
    if (!TechIsVehicle(caller)) return false;
    const Vehicle vehicle(caller);
    decision.vehicleType = vehicle.GetVehicleType();
    if (decision.vehicleType == VT_DLK) {
      // A busy basket refuses both kinds of target, the house and the ladder itself.
      if (!target.IsValid() || vehicle.IsBasketBusy()) return false;
      if (TechIsOpenHouse(target)) {
        const OpenHouse house(target);
        // The house must lack a ground entrance, be accessible, not be the basket's present target
        // and have a person waiting. An installed or raised ladder is still accepted, because Push
        // lowers and takes it back first.
        return !house.HasGroundEntrance() && house.HasFlag(OF_ACCESSIBLE) &&
               vehicle.GetBasketTargetId() != target.GetId() && TechHasRescueLink(target);
      }
      // On its own place a ladder that is installed or raised has nothing left to set up.
      return target.GetId() == caller.GetId() && !vehicle.IsInstalled() && !vehicle.IsBasketRaised();
    }
    if (decision.vehicleType == VT_BLF) {
      // The target only must not be the vehicle itself; even an invalid one passes, since the
      // place comes from the cursor.
      if (TechIsSelf(caller, target) || vehicle.IsBridgeInstalled()) return false;
      const eng::Vec4 q = GetCursorPosition();
      decision.installPoint = {q.x, q.y, q.z};
      // The point goes in as the cursor position and comes back as the place to drive to, so it
      // has to be set just before this call.
      decision.bridgePointId = vehicle.FindBridgeInstallPoint(decision.installPoint);
      return decision.bridgePointId != -1;
    }
    return false;
  }
};

// --- Deinstall: only a turntable ladder is taken back ---
class DeinstallCommand : public ECommand {
 public:
  DeinstallCommand() : ECommand("Deinstall") {
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_SELF;
    mGroup = 9;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    return TechIsVehicle(caller) && Vehicle(caller).IsInstalled();
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    // Other vehicles can see the command once they are installed, but only a VT_DLK gets past this
    // test.
    if (!TechIsSelf(caller, target) || TechVehicleType(caller) != VT_DLK) return false;
    const Vehicle ladder(caller);
    // The basket has to be down and idle with no lowering under way, because the push replaces the
    // queue and the lowering would be lost with it.
    return ladder.IsInstalled() && !ladder.IsBasketRaised() && !ladder.IsBasketBusy() &&
           !ladder.IsCurrentAction(EActionBasketDown::kClassName);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    GenericObject(caller).PushActionDeinstall(APM_REPLACE);
  }
};

// --- Drop: put down what the unit carries ---
class DropCommand : public ECommand {
 public:
  DropCommand() : ECommand("Drop") {
    mTargetKinds = AK_VEHICLE | AK_PERSON | AK_OBJECT;
    mTargetFlags = CTF_SELF;
    mGroup = 15;
    mHighlightIcon = 20;
    mPreferredByClickScheme = true;
  }
  bool CheckGroupVisibility(const GameObject& caller) override { return TechHasAttachments(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!TechIsSelf(caller, target)) return false;
    // The wheel loader lets go only of what its raised bucket holds.
    if (TechVehicleType(caller) == VT_RL && Vehicle(caller).IsBucketDown()) return false;
    return GenericObject(caller).HasAttachedObjects();
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    GenericObject(caller).PushActionDrop(APM_REPLACE);
  }
};

// --- DropWithCrane ---
class DropWithCraneCommand : public TechDecidingCommand<TechPlaceDecision> {
 public:
  DropWithCraneCommand() : TechDecidingCommand("DropWithCrane") {
    SetIcon(u"drop");
    SetCursor(u"drop");
    // Sets every kind bit, because the place comes from the cursor and the target is not looked
    // at.
    mTargetKinds = -1;
    mGroup = 16;
    mShowHighlight = false;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    return TechIsVehicle(caller) && GenericObject(caller).HasAttachedObjects();
  }

 protected:
  bool Decide(const GameObject& caller, const GameObject& target, TechPlaceDecision& decision) override {
    (void)target;
    const eng::Vec4 q = GetCursorPosition();
    decision.point = {q.x, q.y, q.z};
    // Three conditions must hold: a load on the vehicle, a point that CanDropWithCrane accepts,
    // and no virtual object's area around it.
    return TechIsVehicle(caller) && GenericObject(caller).HasAttachedObjects() &&
           Vehicle(caller).CanDropWithCrane(decision.point) && !InVirtualArea(decision.point);
  }
  void Push(const GameObject& caller, const GameObject& target, const TechPlaceDecision& decision) override {
    (void)target;
    GenericObject(caller).PushActionDropWithCrane(APM_REPLACE, decision.point);
  }

 private:
  // The point lies in a virtual object's area within its height range.
  static bool InVirtualArea(const eng::Vec3& point) {
    // Without a scene no area is found and the point is not refused for it.
    EScene* scene = EScene::Get();
    return scene != nullptr && scene->mGrid.IsInVirtualObjectArea(point.x, point.y, point.z, false);
  }
};

// --- LiftWithCrane ---
class LiftWithCraneCommand : public TechDecidingCommand<TechPlaceDecision> {
 public:
  LiftWithCraneCommand() : TechDecidingCommand("LiftWithCrane") {
    mTargetKinds = AK_OBJECT | AK_VEHICLE;
    mTargetFlags = CTF_RECOVERABLE;
    mGroup = 16;
    mGroupLeader = true;
    mHighlightIcon = 16;
  }
  // Takes turns with DropWithCrane in group 16: this one shows while nothing is attached, the
  // other while something is.
  bool CheckGroupVisibility(const GameObject& caller) override {
    return TechIsVehicle(caller) && !GenericObject(caller).HasAttachedObjects();
  }

 protected:
  // With a stand position the crane takes its supports in, drives there and lifts; without one
  // it lifts from where it stands (the lift refuses a load out of its reach).
  void Push(const GameObject& caller, const GameObject& target, const TechPlaceDecision& decision) override {
    GenericObject crane(caller);
    if (decision.flag) {
      crane.PushActionDeinstall(APM_REPLACE);
      crane.MoveToPosition(APM_APPEND, decision.point, true);
      crane.PushActionLiftWithCrane(APM_APPEND, &target);
    } else {
      crane.PushActionLiftWithCrane(APM_REPLACE, &target);
    }
  }

  // decision.flag: move first (a stand position was found, it is decision.point).
  bool Decide(const GameObject& caller, const GameObject& target, TechPlaceDecision& decision) override {
    if (!TechValidAndDifferent(caller, target)) return false;
    const bool vehicleTarget = TechIsVehicle(target);
    // A vehicle in working order is refused; only a broken-down one may go on the hook.
    if (vehicleTarget && !TechIsBrokenDown(Vehicle(target))) return false;
    const GenericObject load(target);
    if (load.IsBurning() || TechHasAttachments(caller)) return false;
    // A vehicle needs no recoverable flag, as it has already passed the broken-down test. Anything
    // else needs the flag or this name.
    if (!load.HasFlag(OF_RECOVERABLE) && !load.HasName("fgrr_signal") && !vehicleTarget) return false;
    if (!TechIsVehicle(caller)) return false;
    const Vehicle crane(caller);
    if (!crane.IsCraneAtRest()) return false;
    // Finding no stand position is no refusal, so the result is true either way and only the flag
    // differs.
    decision.flag = crane.GetCraneLiftPosition(&load, decision.point);
    return true;
  }
};

// --- LoadUp ---
class LoadUpCommand : public ECommand {
 public:
  LoadUpCommand() : ECommand("LoadUp") {
    SetIcon(u"liftwithcrane");
    SetCursor(u"liftwithcrane");
    mTargetKinds = AK_OBJECT | AK_VEHICLE;
    mTargetFlags = CTF_TRANSPORTABLE;
    mHighlightIcon = 16;
  }
  // The counter keeps the command from being offered while the mission has nothing to load, and a
  // unit that already carries something is left out.
  bool CheckCaller(const GameObject& caller) override {
    return TechIsVehicle(caller) && !TechHasAttachments(caller) && TechCategoryFilled("Transportable Objects");
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!TechValidAndDifferent(caller, target) || !TechIsVehicle(caller)) return false;
    if (GenericObject(caller).HasAttachedObjects()) return false;
    const GenericObject load(target);
    if (load.HasFlag(OF_FLAG_0) || !load.HasFlag(OF_TRANSPORTABLE) || load.IsBurning()) return false;
    // Things need no further test. A vehicle must be broken down, by the same rule the crane uses.
    return !TechIsVehicle(target) || TechIsBrokenDown(Vehicle(target));
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    GenericObject unit(caller);
    // The drive replaces the queue, so it must be pushed first; pushed second, it would throw the
    // loading away.
    unit.MoveToObject(APM_REPLACE, &target, kTechApproachLoad);
    unit.PushActionLoadUp(APM_APPEND, &target);
  }
};

// --- Unload and UnloadVehicle ---
// Every attached object fits at the vehicle's unloading point for it; none attached fails.
bool TechCanUnloadAll(const GameObject& caller) {
  if (!TechIsVehicle(caller)) return false;
  const Vehicle vehicle(caller);
  GenericObjectList attached;
  vehicle.GetAttachedObjects(attached);
  // Tested on its own, because the loop below would run zero times for an empty list and report
  // success.
  if (attached.GetLength() == 0) return false;
  for (int32_t index = 0; index < attached.GetLength(); ++index) {
    const GenericObject* held = attached.Get(index);
    if (held == nullptr || !held->IsValid()) return false;
    const GenericObject& object = *held;
    // Each object gets an unloading point worked out for it and is tested there. One object
    // without room refuses the whole load: with three aboard and two that fit, the result is
    // false.
    const eng::Vec3 at = vehicle.GetApproachPoint(&object, kTechApproachUnload);
    if (!vehicle.CanPlaceUnloaded(&object, at)) return false;
  }
  return true;
}

// Holds the push that both unloading commands share; the derived classes differ in when they allow
// it. The target is ignored because it is the unit itself.
class UnloadCommandBase : public ECommand {
 public:
  using ECommand::ECommand;
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    GenericObject(caller).PushActionUnload(APM_REPLACE, -1);
  }
};

class UnloadCommand : public UnloadCommandBase {
 public:
  UnloadCommand() : UnloadCommandBase("Unload") {
    SetIcon(u"drop");
    SetCursor(u"drop");
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_SELF;
    mClickPriority = -10;
    mPreferredByClickScheme = true;
  }
  // The same room test runs for the offer and again for the target, since the vehicle and the
  // things around it can move in between.
  bool CheckCaller(const GameObject& caller) override { return TechCanUnloadAll(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    return TechIsSelf(caller, target) && TechCanUnloadAll(caller);
  }
};

class UnloadVehicleCommand : public UnloadCommandBase {
 public:
  UnloadVehicleCommand() : UnloadCommandBase("UnloadVehicle") {
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_SELF;
    mGroup = 12;
    mGroupLeader = true;
    mHighlightIcon = 17;
    mClickPriority = 200;
  }
  bool CheckGroupVisibility(const GameObject& caller) override { return LoaderAboard(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    return TechIsSelf(caller, target) && LoaderAboard(caller);
  }

 private:
  // The type test stands first, so the load is asked only of a VT_TRL. Visibility and target test
  // both use this and therefore agree.
  static bool LoaderAboard(const GameObject& caller) {
    return TechVehicleType(caller) == VT_TRL && Vehicle(caller).IsVehicleLoaded();
  }
};

// --- UploadVehicle: the wheel loader drives onto its low loader ---
class UploadVehicleCommand : public ECommand {
 public:
  UploadVehicleCommand() : ECommand("UploadVehicle") {
    mTargetKinds = AK_VEHICLE;
    mGroup = 12;
    mHighlightIcon = 18;
  }
  // A VT_TRL shows this command while it is empty and UnloadVehicle once it is loaded. A VT_RL
  // shows it in either case, as the load is not asked of it.
  bool CheckGroupVisibility(const GameObject& caller) override {
    const int32_t type = TechVehicleType(caller);
    return (type == VT_TRL && !Vehicle(caller).IsVehicleLoaded()) || type == VT_RL;
  }
  // Each of the two types looks for its partner: the running mission must count at least one empty
  // vehicle of the other kind.
  bool CheckCaller(const GameObject& caller) override {
    const int32_t type = TechVehicleType(caller);
    if (type == VT_TRL) return TechCategoryFilled("Empty FGRR_RL");
    if (type == VT_RL) return TechCategoryFilled("Empty FGRR_TRL");
    return false;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!TechValidAndDifferent(caller, target) || !TechIsVehicle(caller) || !TechIsVehicle(target)) return false;
    // Either vehicle may be the selected one. Pair sorts them into their roles, so the tests below
    // need to be written only once.
    const GameObject* lowLoader = nullptr;
    const GameObject* wheelLoader = nullptr;
    if (!Pair(caller, target, lowLoader, wheelLoader)) return false;
    const Vehicle low(*lowLoader);
    const Vehicle wheel(*wheelLoader);
    if (low.IsDestroyed() || wheel.IsDestroyed()) return false;
    // The low loader must be free of both a loaded vehicle and attached objects, and the wheel
    // loader must have nobody aboard and transport nothing.
    if (low.IsVehicleLoaded() || low.HasAttachedObjects()) return false;
    return wheel.GetPassengerCount() == 0 && wheel.GetTransportedCount() == 0;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    const GameObject* lowLoader = nullptr;
    const GameObject* wheelLoader = nullptr;
    // The roles found by the target test are not kept, so they are worked out again; if the two do
    // not fit, nothing is pushed.
    if (!TechValidAndDifferent(caller, target) || !Pair(caller, target, lowLoader, wheelLoader)) return;
    GenericObject low(*lowLoader);
    GenericObject wheel(*wheelLoader);
    // The wheel loader cannot catch up with a low loader on the move: it stops.
    if (wheelLoader == &caller && low.IsMoving()) low.ClearActions();
    // The orders go to the wheel loader whichever of the two was selected; the low loader is given
    // no action of its own.
    wheel.MoveToPosition(APM_REPLACE, MeetingPoint(low, wheel), true);
    wheel.PushActionLoadUp(APM_APPEND, &low);
  }

  // Behind the low loader along its x axis by the sum of the two vehicles' ground radii.
  static eng::Vec3 MeetingPoint(const GenericObject& low, const GenericObject& wheel) {
    const EGenericObject* object = low.mGenericObject;
    if (object == nullptr) return low.GetPosition();
    // With ground radii of 400 and 300 the point lies 700 behind the low loader's position, turned
    // with its rotation, so that the two ground circles just touch. A handle without an object
    // falls back to the plain position above.
    const float back = low.GetRadius2D() + wheel.GetRadius2D();
    return object->mPosition - object->mRotation * eng::Vec3{back, 0.0f, 0.0f};
  }

 private:
  // Writes the two outputs only when it returns true; otherwise they stay null as the callers set
  // them. They point at the arguments themselves, which is why PushActions can compare the wheel
  // loader with &caller to see which one was selected.
  static bool Pair(const GameObject& caller, const GameObject& target, const GameObject*& low, const GameObject*& wheel) {
    const int32_t callerType = TechVehicleType(caller);
    const int32_t targetType = TechVehicleType(target);
    if (callerType == VT_TRL && targetType == VT_RL) {
      low = &caller;
      wheel = &target;
      return true;
    }
    if (callerType == VT_RL && targetType == VT_TRL) {
      low = &target;
      wheel = &caller;
      return true;
    }
    return false;
  }
};

// --- PickUp ---
class PickUpCommand : public ECommand {
 public:
  // Several kinds of unit share this command. A VT_RL takes carryable objects, a VT_FMB takes
  // flotsam and drowning persons, and other units take back jump pads and their own barriers or
  // remove dead animals. The methods therefore branch on the vehicle type.
  PickUpCommand() : ECommand("PickUp") {
    SetIcon(u"liftwithcrane");
    SetCursor(u"liftwithcrane");
    mTargetKinds = AK_OBJECT | AK_VEHICLE | AK_PERSON;
    mTargetFlags2 = CTF2_PICKUP;
    mGroupLeader = true;
    mHighlightIcon = 16;
  }
  bool CheckCaller(const GameObject& caller) override {
    if (!caller.IsValid()) return false;
    const int32_t type = TechVehicleType(caller);
    // The boat needs a free place as well as something in the water; flotsam and drowning persons
    // count alike.
    if (type == VT_FMB)
      return Vehicle(caller).GetFreeTransportPlaces() > 0 &&
             (TechCategoryFilled("Flotsam nb Objects") || TechCategoryFilled("Drowning"));
    if (type == VT_RL) return !TechHasAttachments(caller) && TechCategoryFilled("Carryable by bulldozer nb Objects");
    // A person who leads somebody cannot pick anything up until that companion is gone.
    if (TechIsPerson(caller) && Person(caller).HasCompanion()) return false;
    if (TechHasAttachments(caller)) return false;
    const GenericObject unit(caller);
    // The unit's own commands tell what it can take. One with GetRoadBlock is judged by placed
    // roadblocks and tapes alone; jump pads and animals count only for a unit that lacks it and
    // has Extinguish.
    if (unit.HasCommand("GetRoadBlock"))
      return TechCategoryFilled("Installed Roadblocks") || TechCategoryFilled("Installed Barriertape");
    return unit.HasCommand("Extinguish") && (TechCategoryFilled("Installed Jumppads") || TechCategoryFilled("PickableAnimal"));
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    const int32_t type = TechVehicleType(caller);
    if (type == VT_RL) return !TechHasAttachments(caller);
    if (TechIsVehicle(caller)) return true;
    const GenericObject unit(caller);
    // Such a person keeps the command in view while its MoveTo is disabled, even when it has
    // something attached.
    if (TechIsPerson(caller) && unit.HasCommand("PickUseRoadblockPosition") && !unit.IsCommandEnabled("MoveTo")) return true;
    return !TechHasAttachments(caller);
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (TechCarriesRealEquipment(caller) || !TechValidAndDifferent(caller, target)) return false;
    const int32_t type = TechVehicleType(caller);
    const GenericObject object(target);
    // The two special types return early when they find what they are made for, so the tests
    // further down cannot refuse it. A miss falls through to the tests for all units. A vehicle of
    // another type is refused outright when the target is a vehicle too.
    if (type == VT_RL) {
      if (GenericObject(caller).HasAttachedObjects()) return false;
      if (object.HasFlag(OF_CARRYABLE)) return true;
    } else if (type == VT_FMB) {
      // A full boat stops here and does not reach the shared tests below.
      if (TechIsVehicle(target) || Vehicle(caller).GetFreeTransportPlaces() <= 0) return false;
      if (object.HasFlag(OF_FLOTSAM) || (TechIsPerson(target) && Person(target).IsDrowning())) return true;
    } else if (TechIsVehicle(caller) && TechIsVehicle(target)) {
      return false;
    }
    if (TechHasAttachments(caller)) return false;
    // A jump pad that still has actions is refused here, before the test that would accept it.
    if (object.IsJumpPad() && object.HasActions()) return false;
    const bool thing = !TechIsPerson(target) && !TechIsVehicle(target);
    const GenericObject unit(caller);
    if (thing && object.IsJumpPad() && unit.HasCommand("Extinguish")) return true;
    if (thing && (object.IsRoadBlock() || object.IsBarrierTape()) && TechPlacerOf(target) == caller.GetId() &&
        unit.HasCommand("GetRoadBlock"))
      return true;
    // Among persons only a dead animal with the pullable flag is accepted here. A drowning person
    // was already accepted above for the boat.
    if (TechIsPerson(target) && object.HasFlag(OF_PULLABLE)) {
      const Person animal(target);
      return animal.GetInjuryState() == kTechDeadState && animal.GetRoleType() == kTechAnimalRole;
    }
    return false;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    GenericObject unit(caller);
    const int32_t type = TechVehicleType(caller);
    if (type == VT_FMB) {
      // The order is approach, turn, pick up. The first replaces the queue and the other two wait
      // behind it.
      unit.MoveToObject(APM_REPLACE, &target, kTechApproachBoatPickUp);
      unit.PushActionTurnTo(APM_APPEND, &target, kTechTurnTime);
      unit.PushActionPickUp(APM_APPEND, &target);
      return;
    }
    if (TechIsVehicle(caller)) {
      unit.MoveToPosition(APM_REPLACE, target.GetApproachPoint(&unit, kTechApproachPlain), true);
      unit.PushActionTurnTo(APM_APPEND, &target, kTechTurnTime);
      const bool wheelLoader = type == VT_RL;
      // The bucket has to be down to take the target and goes up again afterwards. One that is
      // already down gets no lowering. The raise at the end matters for DropCommand, which refuses
      // while the bucket is down.
      if (wheelLoader && !Vehicle(caller).IsBucketDown()) unit.PushActionMoveBucket(APM_APPEND, &target, 0);
      unit.PushActionPickUp(APM_APPEND, &target);
      if (wheelLoader) unit.PushActionMoveBucket(APM_APPEND, &target, 1);
      return;
    }
    // The queue is cleared separately because the first push varies: a roadblock or barrier tape
    // gets no walk here, so the turn comes first. All later pushes can then be appended alike.
    unit.ClearActions();
    const GenericObject object(target);
    if (!object.IsRoadBlock() && !object.IsBarrierTape())
      unit.MoveToObject(APM_APPEND, &target, kTechApproachPersonPickUp);
    unit.PushActionTurnTo(APM_APPEND, &target, kTechTurnTime);
    unit.PushActionPickUp(APM_APPEND, &target);
  }
};

// --- Planate: the wheel loader levels debris ---
class PlanateCommand : public ECommand {
 public:
  PlanateCommand() : ECommand("Planate") {
    SetCursor(u"planate");
    mTargetKinds = AK_OBJECT | AK_VEHICLE | AK_PERSON;
    mTargetFlags = CTF_BULLDOZABLE;
    mHighlightIcon = 19;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (TechCarriesRealEquipment(caller) || !TechValidAndDifferent(caller, target)) return false;
    // The wheel loader must hold nothing, as the same bucket does the levelling. The debris itself
    // is not examined here; the flag in mTargetFlags names the kind of target wanted.
    return TechVehicleType(caller) == VT_RL && !GenericObject(caller).HasAttachedObjects();
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    GenericObject unit(caller);
    unit.MoveToObject(APM_REPLACE, &target, kTechApproachPlanate);
    unit.PushActionTurnTo(APM_APPEND, &target, kTechPlanateTurn);
    // The bucket's state is read while the queue is being built, not when this action's turn
    // comes.
    if (!Vehicle(caller).IsBucketDown()) unit.PushActionMoveBucket(APM_APPEND, &target, 0);
    unit.PushActionPlanate(APM_APPEND, &target);
    // Raised at the end in every case, even when the bucket was down from the start.
    unit.PushActionMoveBucket(APM_APPEND, &target, 1);
  }
};

// --- Pull and StopPull ---
// A person that pulls nothing, leads nobody and is not aboard.
bool TechCanStartPulling(const GameObject& caller) {
  // Shared by the caller test and the target test, so that both give the same answer about the
  // unit.
  if (!TechIsPerson(caller)) return false;
  const Person person(caller);
  return !TechIsPulling(caller) && !person.HasCompanion() && !TechIsAboard(person);
}

// Lets a person drag an object or another person. The push first rids the unit of what stands in
// the way, a laid hose and a carried person, and fetches gloves; only then does it walk over and
// pull. In group 4 it shows while the person pulls nothing, and StopPull shows while the person
// does.
class PullCommand : public ECommand {
 public:
  PullCommand() : ECommand("Pull") {
    SetIcon(u"liftwithcrane");
    SetCursor(u"liftwithcrane");
    mTargetKinds = AK_OBJECT | AK_PERSON;
    mTargetFlags = CTF_PULLABLE;
    mGroup = 4;
    mGroupLeader = true;
    mHighlightIcon = 16;
  }
  bool CheckGroupVisibility(const GameObject& caller) override { return TechIsPerson(caller) && !TechIsPulling(caller); }
  bool CheckCaller(const GameObject& caller) override { return TechCanStartPulling(caller); }
  // An object without an enabled first link gets no marker, while persons are marked without one.
  // CheckTarget does not ask for the link, so this rule concerns the markers alone.
  bool CheckTargetForMarker(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    if (target != nullptr && target->GetKind() == AK_OBJECT && (target->mLinkName.IsEmpty() || !target->mLinkEnabled))
      return false;
    return ECommand::CheckTargetForMarker(caller, target, childId);
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!TechValidAndDifferent(caller, target) || !TechCanStartPulling(caller)) return false;
    const Person person(caller);
    // An animal is left to a hazmat firefighter, and only while it is contaminated. Other persons
    // are not asked either question.
    if (TechIsPerson(target) && Person(target).GetRoleType() == kTechAnimalRole) {
      if (!person.IsHazmatFirefighter() || !Person(target).IsContaminated()) return false;
    }
    // The push sets a carried person down on the way, so a spot without room for that person
    // refuses the target already here.
    if (person.IsCarryingPerson() && !TechCanPutDownCarried(person.GetCarriedPerson())) return false;
    // An identifier above 0 means that the target already hangs on something else.
    return target.IsValid() && GenericObject(target).GetAttachedToId() <= 0;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    GenericObject unit(caller);
    // Everything below is appended, because the unit's state decides which step comes first. A
    // unit with a coupled hose, no gloves and a person in its arms gets: walk to the hose end,
    // uncouple, fetch gloves, put the person down, walk to the target, pull.
    unit.ClearActions();
    bool uncoupled = false;
    // The hose is tested as one bit, so it is found beside other equipment as well. DragsLaidHose
    // in rescue_terms asks for the fire hose alone.
    if ((unit.GetEquipment() & EQUIP_FIREHOSE) != 0 && unit.GetHoseId() != 0) {
      const GenericObject end = unit.GetHoseConnection();
      if (end.IsValid()) {
        eng::Vec3 point;
        if (TechIsVehicle(end)) {
          // A vehicle gives the exact place of its connector. If it has none for this unit, the
          // push ends here with no new action queued.
          if (!Vehicle(end).GetHoseConnectorPosition(&unit, point)) return;
        } else {
          point = end.GetApproachPoint(&unit, kTechApproachHoseEnd);
        }
        unit.PushActionMoveWithHose(APM_APPEND, point);
        PushFireUseEquipment(unit, end, childId, kTechUncoupleSeconds, APM_APPEND);
        // The uncoupling is only queued so far and the unit still has its hose record, so the
        // later walk has to know about it.
        uncoupled = true;
      }
    }
    // Only a unit that has the command fetches gloves, and only when the glove bit is not set yet.
    if (unit.HasCommand("GetGloves") && (unit.GetEquipment() & EQUIP_GLOVES) == 0)
      unit.PushActionGetEquipment(APM_APPEND, nullptr, EQUIP_GLOVES);
    // Put down before the walk to the target, at the place the earlier steps have brought the unit
    // to.
    if (TechIsPerson(caller) && Person(caller).IsCarryingPerson()) unit.PushActionUnloadPerson(APM_APPEND);
    if (uncoupled) {
      // The hose stays at the connector: the walk to the target is a plain one.
      const rescue_terms::HoseDetached plain(unit);
      // The hose record returns at the end of this block, before the pull is pushed.
      unit.MoveToObject(APM_APPEND, &target, kTechApproachPull);
    } else {
      unit.MoveToObject(APM_APPEND, &target, kTechApproachPull);
    }
    unit.PushActionPull(APM_APPEND, &target);
  }
};

// The counterpart of PullCommand, given on the pulling person itself. The target test reuses the
// visibility test, so the button and the click follow one rule.
class StopPullCommand : public ECommand {
 public:
  StopPullCommand() : ECommand("StopPull") {
    SetIcon(u"drop");
    SetCursor(u"drop");
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mGroup = 4;
    mClickPriority = 600;
    mShowHighlight = false;
    mPreferredByClickScheme = true;
  }
  bool CheckGroupVisibility(const GameObject& caller) override { return TechIsPerson(caller) && TechIsPulling(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    return TechIsSelf(caller, target) && CheckGroupVisibility(caller);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    // Replaces the queue, so that actions still waiting cannot delay the letting go.
    GenericObject(caller).PushActionStopPulling(APM_REPLACE);
  }
};

// --- Repair: an engineer repairs a damaged squad vehicle ---
class RepairCommand : public ECommand {
 public:
  RepairCommand() : ECommand("Repair") {
    mTargetKinds = AK_VEHICLE;
    mHighlightIcon = 54;
    mClickPriority = 600;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!TechValidAndDifferent(caller, target) || !TechIsVehicle(target)) return false;
    const Vehicle vehicle(target);
    const int32_t type = vehicle.GetVehicleType();
    // This type is refused even on the ground. The other helicopter types only have to be landed.
    if (type == VT_TV_HELI) return false;
    if (TechIsHelicopterType(type) && !rescue_terms::IsHeliLanded(vehicle)) return false;
    if (vehicle.IsCivil()) return false;
    const float energy = vehicle.GetEnergy();
    const float maximum = vehicle.GetMaxEnergy();
    // With a maximum of 1000, energies above 100 and below 1000 can be repaired. At 100 or less
    // TechIsBrokenDown takes over and the vehicle is a case for crane or loader; at 1000 there is
    // nothing to repair.
    return energy > kTechBrokenDownShare * maximum && energy < maximum;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    GenericObject unit(caller);
    // The engineer walks up, turns to the vehicle and then repairs. Only the walk replaces the
    // queue.
    unit.MoveToObject(APM_REPLACE, &target, kTechApproachPlain);
    unit.PushActionTurnTo(APM_APPEND, &target, kTechTurnTime);
    unit.PushActionRepair(APM_APPEND, &target);
  }
};

// --- LightOn and LightOff: the lighting vehicle's mast, from the panel only ---
class LightMastCommand : public ECommand {
 public:
  // One class makes both commands. The flag is the state the command brings about, and only the
  // one that switches on leads the group.
  LightMastCommand(const char* name, const char16_t* cursor, bool on, int32_t highlight) : ECommand(name), mOn(on) {
    SetCursor(cursor);
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_SELF;
    mGroup = 6;
    mGroupLeader = on;
    mHighlightIcon = highlight;
    mClickPriority = 50;
    mPreferredByClickScheme = true;
  }
  int GetCursorPriority() const override { return -1; }
  bool IsPanelOnly() const override { return true; }
  bool CheckGroupVisibility(const GameObject& caller) override { return WantsSwitch(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    return TechIsSelf(caller, target) && WantsSwitch(caller);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    // Replaces the queue, so the vehicle gives up what it was doing, a drive included.
    GenericObject(caller).PushActionLightOn(APM_REPLACE, mOn ? 1 : 0);
  }

 private:
  // The mast's state must differ from the wanted one, so a vehicle fits exactly one of the two
  // commands at a time.
  bool WantsSwitch(const GameObject& caller) const {
    return TechIsVehicle(caller) && Vehicle(caller).IsLightMastOn() != mOn;
  }
  bool mOn;
};

// --- SearchLightOn and SearchLightOff: a helicopter's search light, switched at once ---
class SearchLightCommand : public ECommand {
 public:
  // Works like the mast pair with one flag for both directions, but switching on has the further
  // condition that the helicopter is in the air.
  SearchLightCommand(const char* name, const char16_t* token, bool on, int32_t highlight) : ECommand(name), mOn(on) {
    SetIcon(token);
    SetCursor(token);
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_SELF;
    mGroup = 10;
    mGroupLeader = on;
    mHighlightIcon = highlight;
    mClickPriority = 200;
    mPreferredByClickScheme = true;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    return TechIsVehicle(caller) && TechSearchLightOn(caller) != mOn;
  }
  // Switching off goes to the base test and does not ask about the ground, so a light left on can
  // still be put out after landing.
  bool CheckCaller(const GameObject& caller) override {
    if (!mOn) return ECommand::CheckCaller(caller);
    return CheckGroupVisibility(caller) && !TechStandsOnGround(caller);
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!TechIsSelf(caller, target) || !CheckGroupVisibility(caller)) return false;
    // The same ground rule as in CheckCaller, asked again because the helicopter may have landed
    // since the offer.
    return !mOn || !TechStandsOnGround(caller);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    // Acts on the unit directly and queues nothing, so the helicopter goes on with its current
    // actions.
    GenericObject(caller).SetSpecialLights(mOn);
  }

 private:
  bool mOn;
};

// --- ShipAnchor: a boat anchors at the nearer landing stage ---
class ShipAnchorCommand : public TechDecidingCommand<TechPlaceDecision> {
 public:
  ShipAnchorCommand() : TechDecidingCommand("ShipAnchor") {
    SetCursor(u"shipancor");
    mTargetKinds = -1;
    mHighlightIcon = 7;
    mShowHighlight = false;
  }
  bool CheckCaller(const GameObject& caller) override {
    return TechIsVehicle(caller) && HasActiveStage();
  }

 protected:
  void Push(const GameObject& caller, const GameObject& target, const TechPlaceDecision& decision) override {
    (void)target;
    GenericObject boat(caller);
    // The boat sails first. Emptying it and dropping what it holds are appended, so they happen at
    // the anchor point and not where the boat is now.
    boat.MoveToPosition(APM_REPLACE, decision.point, true);
    boat.PushActionEmptyBoat(APM_APPEND);
    boat.PushActionDrop(APM_APPEND);
  }

 private:
  // A single active waiting point of type 6 or 7 is enough. Its distance is not asked, so the
  // offer does not depend on where the boat is.
  static bool HasActiveStage() {
    const EScene* scene = EScene::Get();
    if (scene == nullptr) return false;
    for (auto* node = scene->mWaitingPoints.First(); node != nullptr; node = scene->mWaitingPoints.Next(node)) {
      const auto* stage = dynamic_cast<const WaitingPoint*>(node->mValue);
      if (stage != nullptr && stage->mActive && (stage->mType == 6 || stage->mType == 7)) return true;
    }
    return false;
  }

  bool Decide(const GameObject& caller, const GameObject& target, TechPlaceDecision& decision) override {
    // Vehicles and persons are refused before the cursor is read; other objects and bare ground
    // may go on.
    if (TechIsVehicle(target) || TechIsPerson(target)) return false;
    const eng::Vec4 q = GetCursorPosition();
    const eng::Vec3 clicked{q.x, q.y, q.z};
    decision.point = clicked;
    if (!TechIsVehicle(caller)) return false;
    // Only a click without a target object is checked against the virtual areas.
    if (!target.IsValid()) {
      EScene* scene = EScene::Get();
      if (scene != nullptr && scene->mGrid.IsInVirtualObjectArea(q.x, q.y, q.z, true)) return false;
    }
    const Vehicle boat(caller);
    eng::Vec3 boatStage = clicked;
    eng::Vec3 transporterStage = clicked;
    // Each search gets its own copy of the clicked point and turns it into an anchor point. For a
    // stage with a radius of 1000 that point lies 700 out along the stage's direction.
    const bool boatFound = boat.FindLandingStageAt(false, boatStage, kTechAnchorShare) != -1;
    const bool transporterFound = boat.FindLandingStageAt(true, transporterStage, kTechAnchorShare) != -1;
    if (!boatFound && !transporterFound) return false;
    // The distances are compared only when both stages were found. The nearer one wins and a tie
    // goes to the transporter's stage: 300 against 300 takes transporterStage, but 300 against 200
    // for the boat's takes boatStage.
    const bool takeTransporter =
        transporterFound && (!boatFound || (transporterStage - clicked).Length() <= (boatStage - clicked).Length());
    decision.point = takeTransporter ? transporterStage : boatStage;
    return true;
  }
};

}  // namespace

// Each maker returns a newly allocated command, which passes to the caller.
ECommand* MakeInstallCommand() { return new InstallCommand(); }
ECommand* MakeDeinstallCommand() { return new DeinstallCommand(); }
ECommand* MakeDropCommand() { return new DropCommand(); }
ECommand* MakeDropWithCraneCommand() { return new DropWithCraneCommand(); }
ECommand* MakeLiftWithCraneCommand() { return new LiftWithCraneCommand(); }
ECommand* MakeLoadUpCommand() { return new LoadUpCommand(); }
ECommand* MakeUnloadCommand() { return new UnloadCommand(); }
ECommand* MakeUnloadVehicleCommand() { return new UnloadVehicleCommand(); }
ECommand* MakeUploadVehicleCommand() { return new UploadVehicleCommand(); }
ECommand* MakePickUpCommand() { return new PickUpCommand(); }
ECommand* MakePlanateCommand() { return new PlanateCommand(); }
ECommand* MakePullCommand() { return new PullCommand(); }
ECommand* MakeStopPullCommand() { return new StopPullCommand(); }
ECommand* MakeRepairCommand() { return new RepairCommand(); }
// Both lines make the same class; the flag, the cursor and the highlight number tell the two
// apart.
ECommand* MakeLightOnCommand() { return new LightMastCommand("LightOn", u"lighton", true, 10); }
ECommand* MakeLightOffCommand() { return new LightMastCommand("LightOff", u"lightoff", false, 11); }
// This pair uses the same tokens and highlight numbers as the mast pair. It sits in group 10
// instead of 6, which keeps the two pairs apart.
ECommand* MakeSearchLightOnCommand() { return new SearchLightCommand("SearchLightOn", u"lighton", true, 10); }
ECommand* MakeSearchLightOffCommand() { return new SearchLightCommand("SearchLightOff", u"lightoff", false, 11); }
ECommand* MakeShipAnchorCommand() { return new ShipAnchorCommand(); }
