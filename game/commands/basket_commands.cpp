/*
 * Builds seven orders: three move people and the basket of a turntable ladder, four work a
 * helicopter's rope and winch. Each command answers in steps: a caller or group check decides
 * whether the unit may have it, CheckTarget judges the clicked object, and PushActions turns the
 * click into queued actions. The first action normally replaces the unit's queue and the later
 * ones are appended, so they run in the order written. EnterBasket and LetDownEngineer also keep
 * what CheckTarget worked out, under a key of caller, target and child, for PushActions to take up
 * again. The Make functions at the end hand the commands out as plain ECommand pointers.
 */
#include "game/commands/basket_commands.h"

#include "game/actions/action.h"
#include "game/actions/arrest_action.h"
#include "game/actions/jump_actions.h"
#include "game/actions/lift_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_decision.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/hose_coupling.h"
#include "game/commands/open_house_handle.h"
#include "game/commands/person_handle.h"
#include "game/commands/rescue_terms.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/actor.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

using namespace rescue_terms;

// Picks what must happen before the unit can board. On the ground a raised basket comes down
// first. In a house without a ground entrance it is the reverse: a raised basket is boarded at
// once, a lowered one goes up first.
BasketStep ChooseBasketStep(bool inHouse, bool houseHasGroundEntrance, bool basketRaised) {
  if (!inHouse) return basketRaised ? kBasketStepDownFirst : kBasketStepBoard;
  if (houseHasGroundEntrance) return basketRaised ? kBasketStepUpFirst : kBasketStepBoard;
  return basketRaised ? kBasketStepBoard : kBasketStepUpFirst;
}

namespace {

// Both distances serve the walk to the held house and also the walk to the person waiting inside
// it.
constexpr float kHouseApproachNear = 50.0f;
constexpr float kHouseApproachFar = 200.0f;
constexpr float kBasketHoseUncoupleSeconds = 1.0f;
constexpr float kHeliLandingValue = -1.0f;
constexpr float kRopeTurnTolerance = 3.0f;
// The helicopter turns towards a point this far from the casualty; the distance only has to give a
// clear direction.
constexpr float kRopeTurnAhead = 100.0f;
// Height above the terrain up to which a person over a water area still counts as at ground level.
constexpr float kRoofAboveTerrain = 20.0f;
// Person flag that a VT_BH helicopter requires before it evacuates someone; other vehicle types do
// not ask for it.
constexpr uint32_t kWinchable = 0x1000000;

// --- The ladder's house and the person waiting at its window ---

EOpenHouse* OpenHouseOf(const GameObject& object) {
  return IsOpenHouseObject(object) ? OpenHouse(object).GetOpenHouse() : nullptr;
}

// An id of -1 means no house, so results of HouseOf and GetBasketTargetId can be passed in
// unchecked. An object of another type also gives null.
EOpenHouse* OpenHouseById(int32_t id) {
  EScene* scene = EScene::Get();
  return id != -1 && scene != nullptr ? dynamic_cast<EOpenHouse*>(scene->FindGenericObject(id)) : nullptr;
}

// The house's rescue link: a person named by its second link waits at it for a ladder's basket.
bool HasRescueLink(const EGenericObject& house) { return !house.mLinkName2.IsEmpty() && house.mLinkEnabled2; }
// Null has several causes here: no enabled link, a linked object that is not found, or one that is
// not a person.
EPerson* RescueLinkPerson(const EGenericObject& house) {
  return HasRescueLink(house) ? dynamic_cast<EPerson*>(house.FindSecondLinkedObject()) : nullptr;
}

// The vehicle whose ladder holds the house, null when no ladder holds it.
EVehicle* HoldingLadder(const EOpenHouse& house) {
  // The vehicle id is used only while mLadderAttached is set; without that flag the id is not
  // looked at.
  EScene* scene = EScene::Get();
  if (!house.mLadderAttached || scene == nullptr) return nullptr;
  return dynamic_cast<EVehicle*>(scene->FindVehicle(house.mLadderVehicleId));
}

// --- Turntable ladder: EnterBasket, BasketUp, BasketDown (one panel slot) ---

class EnterBasketCommand : public ECommand {
 public:
  // The three basket commands share group 5, and this one leads it. The target kinds match the
  // three branches of FindWay: the ladder itself, the house it holds, or the person waiting there.
  EnterBasketCommand() : ECommand("EnterBasket") {
    SetCursor(u"enterbasket");
    mTargetKinds = AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE;
    mTargetFlags = CTF_IDLE | CTF_VEHICLE_INTACT;
    mHighlightIcon = 34;
    mGroup = 5;
    mGroupLeader = true;
    mClickPriority = 250;
  }
  // For a person the three group members exclude each other: outside the basket this one shows,
  // inside a raised basket BasketDown, inside a lowered one BasketUp.
  bool CheckGroupVisibility(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && !person.IsInBasket();
  }
  bool CheckCaller(const GameObject& caller) override { return CheckGroupVisibility(caller); }
  // The way is stored even when the target is refused, and may then be only partly filled in, so
  // the return value has to be heeded along with it.
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    BasketWay way;
    const bool accepted = FindWay(caller, target, way);
    mWay.Store(CommandDecisionKey::Of(caller, target, childId), way);
    return accepted;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    BasketWay way;
    // Takes the way found by CheckTarget for this same caller, target and child; the lambda lets
    // the check be run again. If no way comes back, nothing is queued and the unit keeps its
    // present orders.
    if (!mWay.Take(CommandDecisionKey::Of(caller, target, childId),
                   [&] { return CheckTarget(caller, target, childId); }, way))
      return;
    const Person person(caller);
    // The way holds the ladder's id and not a pointer, so a ladder that left the scene since the
    // check is noticed here, before the unit's queue is cleared.
    EVehicle* ladder = EScene::Get() != nullptr ? dynamic_cast<EVehicle*>(EScene::Get()->FindVehicle(way.ladderId)) : nullptr;
    if (!person.IsValid() || ladder == nullptr) return;
    GenericObject unit(caller);
    EPerson* self = person.GetPerson();
    // The walk and boarding below are all appended, so the old orders must go first or the unit
    // would finish them before it starts. A unit dragging a laid hose first carries it to the far
    // end and uses the equipment there.
    unit.ClearActions();
    if (DragsLaidHose(unit)) {
      const GenericObject end = HoseFarEnd(unit);
      if (end.IsValid()) {
        unit.PushActionMoveWithHose(APM_REPLACE, end.GetPosition());
        PushFireUseEquipment(unit, end, childId, kBasketHoseUncoupleSeconds, APM_APPEND);
      }
    }
    // The rest is an ordinary walk: the hose record is off until the pushes are made.
    const HoseDetached detached(unit);
    // Basket and house state are read now and not taken from the check, because the basket may
    // have moved in between.
    const Vehicle ladderHandle(ladder);
    const bool raised = ladderHandle.IsBasketRaised();
    const int32_t houseId = HouseOf(person);
    const bool inHouse = houseId != -1;
    const bool groundEntrance = person.IsInHouseWithGroundEntrance();
    // A unit on the ground, or able to leave its house at ground level, heads for the ladder
    // vehicle. One in a house without a ground entrance heads for the position the house gives for
    // its entrance.
    const eng::Vec3 walkPoint = !inHouse || groundEntrance ? ladderHandle.GetApproachPoint(&unit, kApproachLadder)
                                                           : person.GetHouseEntrancePosition(false);
    const eng::Vec4 walkTo{walkPoint.x, walkPoint.y, walkPoint.z, 1.0f};
    EOpenHouse* held = OpenHouseById(ladderHandle.GetBasketTargetId());
    EPerson* waiting = held != nullptr ? RescueLinkPerson(*held) : nullptr;

    GenericObject ladderUnit(ladderHandle);
    // The ladder and the unit have separate queues. Basket movements replace the ladder's orders,
    // while the walk is appended to the unit's own, so neither push disturbs the other.
    switch (ChooseBasketStep(inHouse, groundEntrance, raised)) {
      case kBasketStepBoard:
        // FindWay let a unit in such a house through only if the ladder holds that same house, so
        // walking to the held house keeps it inside.
        if (inHouse && !groundEntrance && held != nullptr)
          self->MoveToObject(APM_APPEND, held, kApproachHouse, 0, kHouseApproachNear, kHouseApproachFar);
        else
          self->MoveTo(APM_APPEND, walkTo);
        break;
      case kBasketStepUpFirst:
        ladderUnit.PushActionBasketUp(APM_REPLACE);
        self->MoveTo(APM_APPEND, walkTo);
        break;
      case kBasketStepDownFirst:
        // No particular spot is wanted here, so a zero point is passed; the BasketDown command
        // passes the cursor position instead.
        ladderUnit.PushActionBasketDown(APM_REPLACE, eng::Vec3{0.0f, 0.0f, 0.0f});
        self->MoveTo(APM_APPEND, walkTo);
        break;
    }
    self->PushAction<EActionEnterBasket>(APM_APPEND, ladder);
    // A basket that goes up with the unit carries it to the house: it fetches the waiting person
    // and rides down with it.
    if (!raised) {
      // raised is the state from before the switch, so a basket just ordered up still counts as
      // lowered here. The queue then reads: board, enter the house, walk to the waiting person,
      // take them along, board again.
      if (held != nullptr) self->PushActionEnterHouse(APM_APPEND, held);
      if (waiting != nullptr) {
        self->MoveToObject(APM_APPEND, waiting, kApproachPerson, 0, kHouseApproachNear, kHouseApproachFar);
        // An injury state above 0 means the person has to be carried; at 0 they are led along
        // through the arrest action.
        if (waiting->mInjuryState > 0)
          self->PushAction<EActionLiftPerson>(APM_APPEND, waiting);
        else
          self->PushAction<EActionArrestPerson>(APM_APPEND, waiting, false);
      }
      self->PushAction<EActionEnterBasket>(APM_APPEND, ladder);
    }
  }

 private:
  // Works in two stages: the clicked object is resolved to a ladder, then the same conditions are
  // applied to that ladder whichever way it was found.
  bool FindWay(const GameObject& caller, const GameObject& target, BasketWay& way) {
    const Person person(caller);
    if (!person.IsValid() || !target.IsValid()) return false;
    EVehicle* ladder = nullptr;
    if (IsVehicleObject(target)) {
      ladder = Vehicle(target).GetVehicle();
      way.targetIsLadder = true;
    } else if (EOpenHouse* house = OpenHouseOf(target)) {
      if (!house->mLadderAttached) return false;
      ladder = HoldingLadder(*house);
      // Clicking the house the unit already stands in is no way to the basket; the ladder vehicle
      // has to be clicked for that.
      if (ladder == nullptr || HouseOf(person) == house->GetId()) return false;
      way.viaHouse = true;
    } else if (IsPersonObject(target)) {
      const Person clicked(target);
      EOpenHouse* standsIn = OpenHouseById(HouseOf(clicked));
      if (standsIn == nullptr || !standsIn->mLadderAttached || !HasRescueLink(*standsIn)) return false;
      const EPerson* waiting = RescueLinkPerson(*standsIn);
      // Other occupants of the house do not count: the clicked person must be the very one the
      // house's rescue link names.
      if (waiting == nullptr || waiting->GetId() != clicked.GetId()) return false;
      ladder = HoldingLadder(*standsIn);
      if (ladder == nullptr) return false;
      way.viaRescueLink = true;
    } else {
      return false;
    }
    way.ladderId = ladder->GetId();
    const Vehicle handle(ladder);
    // Any vehicle may have been clicked, so its type is tested only here. The ladder must also be
    // installed and its basket not busy.
    if (!handle.IsInstalled() || handle.GetVehicleType() != VT_DLK || handle.IsBasketBusy()) return false;
    const EOpenHouse* held = OpenHouseById(handle.GetBasketTargetId());
    // The basket must stand at a house that still has somebody inside, otherwise there is no
    // reason to board.
    if (held == nullptr || !(held->HasPersonsInside() || held->HasOthersInside())) return false;
    if (IsAboard(person)) return false;
    // A unit in a house without a ground entrance can only use the ladder at that house. In house
    // 12 it is refused a ladder holding house 15; with a ground entrance it could walk over.
    if (InHouseWithoutGroundEntrance(person) && HouseOf(person) != held->GetId()) return false;
    return true;
  }

  // Carries the ladder's id from CheckTarget to PushActions.
  CommandDecision<BasketWay> mWay;
};

// Lowers the basket, ordered either by the ladder vehicle itself or by a person riding in the
// basket.
class BasketDownCommand : public ECommand {
 public:
  BasketDownCommand() : ECommand("BasketDown") {
    SetCursor(u"basketdown");
    mTargetKinds = 1 | AK_VEHICLE;  // the ground or a vehicle
    mGroup = 5;
    mClickPriority = 80;
    mShowHighlight = false;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    if (IsPersonObject(caller)) {
      const Person person(caller);
      return person.IsInBasket() && person.IsBasketRaised();
    }
    return IsVehicleObject(caller) && Vehicle(caller).IsBasketRaised();
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (IsVehicleObject(caller)) {
      const Vehicle ladder(caller);
      if (!ValidAndSame(caller, target)) return false;
      if (!ladder.IsInstalled() || !ladder.IsBasketRaised() || ladder.IsBasketBusy()) return false;
      // Only the combination is refused: at a house with the cannon active the basket stays up,
      // but without a house it may come down even while the cannon is active.
      return !(ladder.GetBasketTargetId() != -1 && ladder.IsBasketCannonActive());
    }
    // A person in the basket gives this order by clicking the ground, which arrives as an invalid
    // target.
    if (IsPersonObject(caller)) return !target.IsValid() && Person(caller).IsBasketRaised();
    return false;
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    // The point under the cursor is read when the order is given and goes along with the action.
    GenericObject(caller).PushActionBasketDown(APM_REPLACE, eng::Xyz(GetCursorPosition()));
  }
};

// Raises the basket; the counterpart of BasketDown, with the opposite basket state required.
class BasketUpCommand : public ECommand {
 public:
  BasketUpCommand() : ECommand("BasketUp") {
    SetCursor(u"basketup");
    mTargetKinds = AK_VEHICLE;
    mGroup = 5;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    if (IsPersonObject(caller)) {
      const Person person(caller);
      return person.IsInBasket() && !person.IsBasketRaised();
    }
    return IsVehicleObject(caller) && !Vehicle(caller).IsBasketRaised();
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndSame(caller, target)) return false;
    const Vehicle ladder(target);
    if (!ladder.IsValid() || !ladder.IsInstalled() || ladder.IsBasketRaised() || ladder.IsBasketBusy()) return false;
    // Stricter than BasketDown: a house must be in place for the basket to go to, and the cannon
    // must be inactive in every case.
    return ladder.GetBasketTargetId() != -1 && !ladder.IsBasketCannonActive();
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionBasketUp(APM_REPLACE);
  }
};

// --- Rescue helicopter: rope and winch ---

// The attachment points of the rope-rescue helicopter's stretcher rope and winch in its frame: the
// module's own, or its defaults when the vehicle has another module.
constexpr eng::Vec3 kDefaultRopeOffset{33.0f, -55.0f, 35.0f};
constexpr eng::Vec3 kDefaultWinchOffset{-10.0f, 80.0f, 35.0f};

// With winch true the second rope attachment is returned, otherwise the first. EvacuatePerson asks
// for the winch, LiftWithRope for the stretcher rope, both only for a VT_BH helicopter.
eng::Vec3 RopeOffset(const Vehicle& heli, bool winch) {
  const auto* module = heli.IsValid() ? dynamic_cast<const EVehicleFunctionBH*>(heli.GetVehicle()->GetFunction()) : nullptr;
  if (module == nullptr) return winch ? kDefaultWinchOffset : kDefaultRopeOffset;
  return eng::Xyz(winch ? module->mRope2Attach : module->mRope1Attach);
}

// Takes an uninjured civilian aboard a helicopter that has a free place; LiftWithRope is the
// counterpart for the injured.
class EvacuatePersonCommand : public ECommand {
 public:
  EvacuatePersonCommand() : ECommand("EvacuatePerson") {
    SetIcon(u"evacuate");
    SetCursor(u"evacuate");
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_NOT_INJURED;
    mHighlightIcon = 12;
  }
  // Offered only while the mission still has somebody uninjured: with 5 persons of whom 5 are
  // injured it is withheld, with 4 injured it appears.
  bool CheckCaller(const GameObject& caller) override {
    const Vehicle heli(caller);
    return heli.IsValid() && heli.GetFreeTransportPlaces() > 0 &&
           MissionCounter("Persons") > MissionCounter("Injured Persons");
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndDifferent(caller, target)) return false;
    const Person person(target);
    const Vehicle heli(caller);
    if (!person.IsValid() || !heli.IsValid()) return false;
    // Inside a water area, a person at ground level is out of the winch's reach; one
    // standing on a roof above it is not.
    EScene* scene = EScene::Get();
    // Worked example inside a water area: over terrain at height 100, a person at 115 is refused
    // because 100 is at least 95, while one at 130 passes because 100 is below 110.
    const eng::Vec3 at = person.GetPerson()->mPosition;
    if (scene != nullptr && scene->mGrid.IsInVirtualObjectArea(at.x, at.y, at.z, true) &&
        scene->mGrid.GetTerrainHeight(at.x, at.y) >= at.z - kRoofAboveTerrain)
      return false;
    // Free places are tested again because they can run out between the caller check and the
    // click.
    if (heli.GetFreeTransportPlaces() <= 0 || person.IsInContainer() || person.IsDrowning() || HouseOf(person) != -1 ||
        person.GetRoleType() != PRT_CIVILIAN || person.IsRescueDog())
      return false;
    return !(heli.GetVehicleType() == VT_BH && !person.HasFlag(kWinchable));
  }
  // A VT_BH helicopter gets a hover point worked out from the person's position, the direction
  // from the helicopter to the person, and the winch offset. Other types fly to the person's own
  // position. The evacuation is appended so that it follows the flight.
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    const Vehicle heli(caller);
    const EGenericObject* person = GenericObject(target).GetGenericObject();
    if (!heli.IsValid() || person == nullptr) return;
    const eng::Vec3 at = person->mPosition;
    eng::Vec3 hover = at;
    if (heli.GetVehicleType() == VT_BH)
      hover = HoverPointFor(at, at - heli.GetVehicle()->mPosition, RopeOffset(heli, true));
    GenericObject unit(caller);
    unit.PushActionFlyToPoint(APM_REPLACE, hover, false, kHeliLandingValue);
    unit.PushActionEvacuatePerson(APM_APPEND, &target);
  }
};

// Flies to a point and lets an engineer down there; needs a helicopter in the air with an engineer
// among its passengers.
class LetDownEngineerCommand : public ECommand {
 public:
  LetDownEngineerCommand() : ECommand("LetDownEngineer") {
    mTargetKinds = 1 | AK_OBJECT | AK_VIRTUAL_OBJECT;  // the ground, objects and virtual objects
    mClickPriority = -100;
    mShowHighlight = false;
  }
  bool CheckCaller(const GameObject& caller) override {
    const Vehicle heli(caller);
    return heli.IsValid() && !IsHeliLanded(heli) && heli.HasEngineerPassenger();
  }
  // An invalid target stands for bare ground and is allowed; the helicopter itself is not.
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    if (!caller.IsValid() || (target.IsValid() && target.mId == caller.GetId())) return false;
    if (!CheckCaller(caller)) return false;
    const eng::Vec3 point = eng::Xyz(GetCursorPosition());
    // The point is kept because the cursor can move on before PushActions runs; the flight must go
    // to the point that was judged here.
    mDropPoint.Store(CommandDecisionKey::Of(caller, target, childId), point);
    const GenericObject ground(target);
    return Vehicle(caller).CanLetDownEngineer(target.IsValid() ? &ground : nullptr, point);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    eng::Vec3 point;
    if (!mDropPoint.Take(CommandDecisionKey::Of(caller, target, childId),
                         [&] { return CheckTarget(caller, target, childId); }, point))
      return;
    GenericObject unit(caller);
    // The helicopter hovers over the point without a landing heading, as every other flight.
    unit.PushActionFlyToPoint(APM_REPLACE, point, false, kHeliLandingValue);
    unit.PushActionLetDownEngineer(APM_APPEND);
  }

 private:
  CommandDecision<eng::Vec3> mDropPoint;
};

// Lifts an injured person on the stretcher rope, with the helicopter lined up to the way the
// casualty lies.
class LiftWithRopeCommand : public ECommand {
 public:
  LiftWithRopeCommand() : ECommand("LiftWithRope") {
    SetIcon(u"liftpersonrope");
    SetCursor(u"liftpersonrope");
    mTargetKinds = AK_PERSON;
    mHighlightIcon = 21;
  }
  // The helicopter must be empty: nobody on the rope and nobody already transported.
  bool CheckCaller(const GameObject& caller) override {
    const Vehicle heli(caller);
    return heli.IsValid() && !HasPersonOnRope(heli) && heli.GetTransportedCount() == 0;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndDifferent(caller, target)) return false;
    const Person person(target);
    EScene* scene = EScene::Get();
    // Inside a virtual object area only a person in injury state 3 can be lifted. Unlike
    // EvacuatePerson there is no exception for roofs.
    if (person.IsValid() && person.GetInjuryState() != 3 && scene != nullptr) {
      const eng::Vec3 at = person.GetPerson()->mPosition;
      if (scene->mGrid.IsInVirtualObjectArea(at.x, at.y, at.z, false)) return false;
    }
    const Vehicle heli(caller);
    if (!heli.IsValid() || HasPersonOnRope(heli)) return false;
    return person.IsValid() && person.IsInjured() && !person.IsInContainer() && !person.IsDrowning() &&
           HouseOf(person) == -1 && person.GetRoleType() != PRT_ANIMAL && !person.IsRescueDog();
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    const Vehicle heli(caller);
    const EGenericObject* object = GenericObject(target).GetGenericObject();
    if (!heli.IsValid() || object == nullptr) return;
    const eng::Vec3 at = object->mPosition;
    // One axis of the casualty's rotation sets both the hover point and the heading, so the result
    // does not depend on where the helicopter comes from.
    const eng::Vec3 side = object->mRotation.Column(1);
    eng::Vec3 hover = at;
    if (heli.GetVehicleType() == VT_BH) hover = HoverPointFor(at, side, RopeOffset(heli, false));
    GenericObject unit(caller);
    unit.PushActionFlyToPoint(APM_REPLACE, hover, false, kHeliLandingValue);
    // With the casualty at (500, 200, 0) and side (0, 1, 0) the point to face is (500, 300, 0).
    // The turn must come after the flight and before the lift, or the heading would not hold when
    // the rope goes down.
    unit.PushActionTurnToPosition(APM_APPEND, at + side * kRopeTurnAhead, kRopeTurnTolerance);
    unit.PushActionLiftWithRope(APM_APPEND, &target);
  }
};

// Releases the person on the rope once the helicopter has landed; the order is given by clicking
// the helicopter itself.
class UnfastenPersonCommand : public ECommand {
 public:
  UnfastenPersonCommand() : ECommand("UnfastenPerson") {
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_SELF;
  }
  bool CheckCaller(const GameObject& caller) override {
    const Vehicle heli(caller);
    return heli.IsValid() && IsHeliLanded(heli) && HasPersonOnRope(heli);
  }
  // The caller's state is checked again, since the helicopter may have taken off or lost its
  // person since the command was offered.
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    return ValidAndSame(caller, target) && CheckCaller(caller);
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionUnfastenPerson(APM_REPLACE);
  }
};

}  // namespace

// The command classes are local to this source, so other code creates them through these
// functions. Each call makes a new object and passes it to the caller as a raw pointer.
ECommand* MakeBasketDownCommand() { return new BasketDownCommand(); }
ECommand* MakeBasketUpCommand() { return new BasketUpCommand(); }
ECommand* MakeEnterBasketCommand() { return new EnterBasketCommand(); }
ECommand* MakeEvacuatePersonCommand() { return new EvacuatePersonCommand(); }
ECommand* MakeLetDownEngineerCommand() { return new LetDownEngineerCommand(); }
ECommand* MakeLiftWithRopeCommand() { return new LiftWithRopeCommand(); }
ECommand* MakeUnfastenPersonCommand() { return new UnfastenPersonCommand(); }
