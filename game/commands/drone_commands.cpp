/*
 * Implements the commands for drones, catching persons, saving with the turntable ladder, taking
 * equipment and entering mission 12's rooms. Each command first tests the caller, then the target,
 * and finally queues actions on the units; the actions do the work later. The push functions
 * repeat basic null and type tests because a push may come without its target test. Drone commands
 * find their partner through the attachment lists and a nearest-vehicle search, and the catching
 * commands work as a pair through the enabled state of commands. Command objects are shared by the
 * units, so apart from the ladder command's vehicle type they keep no state of a single order.
 */
#include "game/commands/drone_commands.h"

#include <cstring>

#include "baselib/blstring.h"
#include "engine/render/model_entity.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/basket_actions.h"
#include "game/actions/drone_actions.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/install_actions.h"
#include "game/actions/install_save_dlk.h"
#include "game/actions/police_actions.h"
#include "game/actions/towing_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/generic_object_handle.h"
#include "game/missions/mission12_rooms.h"
#include "game/objects/child_part.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace {

using namespace drone_commands;

// --- Shared terms ---

int32_t DroneTypeOf(const EGenericObject* object) {
  // ToVehicle takes a non-const pointer, hence the cast; nothing is changed through it. An object
  // that is no vehicle gives type 0.
  const EVehicle* vehicle = ToVehicle(const_cast<EGenericObject*>(object));
  return vehicle != nullptr ? vehicle->GetFunctionType() : 0;
}

// Compares ids, not addresses, and two null pointers do not count as the same. A true result
// therefore also proves that both pointers can be dereferenced, which the target tests below rely
// on.
bool DroneSame(const EGenericObject* a, const EGenericObject* b) {
  return a != nullptr && b != nullptr && a->GetId() == b->GetId();
}

bool DroneHasAttached(const EGenericObject* object) { return object != nullptr && !object->mAttachedObjects.empty(); }

// Both 0 and negative ids count as not attached.
bool DroneAttachedToNothing(const EGenericObject& object) { return object.mAttachedToID <= 0; }

// The vehicle first in the object's list of attached objects.
EVehicle* DroneFirstAttached(const EGenericObject& object) {
  // The list holds ids, so the vehicle has to be looked up in the scene. The result is null
  // without a scene, with an empty list, or when the first id belongs to no vehicle; later entries
  // are not tried.
  EScene* scene = EScene::Get();
  if (scene == nullptr || object.mAttachedObjects.empty()) return nullptr;
  return ToVehicle(dynamic_cast<EGenericObject*>(scene->FindVehicle(object.mAttachedObjects.front())));
}

// Left squared, since the values are only compared with each other: an offset of (3, 4, 0) gives
// 25, not 5.
float DroneDistanceSquared(const EGenericObject& a, const EGenericObject& b) {
  const eng::Vec3 d = a.mPosition - b.mPosition;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The vehicles of the scene, in ascending identifier order, that pass the test; the nearest to
// `from` (a later one only when strictly nearer).
template <class Test>
EVehicle* DroneNearestVehicle(const EGenericObject& from, Test test) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  EVehicle* best = nullptr;
  float bestDistance = 0.0f;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(dynamic_cast<EGenericObject*>(node->mValue));
    if (vehicle == nullptr || !test(*vehicle)) continue;
    const float distance = DroneDistanceSquared(from, *vehicle);
    // The strict comparison lets the earlier vehicle win a tie. With squared distances 25, 16 and
    // 16, the second vehicle is chosen, so the result does not depend on anything but the scene's
    // order and positions.
    if (best == nullptr || distance < bestDistance) {
      best = vehicle;
      bestDistance = distance;
    }
  }
  return best;
}

// Whether the scene holds a vehicle that passes the test.
template <class Test>
bool DroneAnyVehicle(Test test) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(dynamic_cast<EGenericObject*>(node->mValue));
    if (vehicle != nullptr && test(*vehicle)) return true;
  }
  return false;
}

// An attached fire drone is skipped, since it already sits on a carrier. Wrecks are not excluded
// here; callers that care test for them separately.
bool FreeFireDrone(const EVehicle& vehicle) {
  return vehicle.GetFunctionType() == kFireDrone && DroneAttachedToNothing(vehicle);
}
bool EmptyFireDroneCarrier(const EVehicle& vehicle) {
  return vehicle.GetFunctionType() == kFireDroneCarrier && vehicle.mAttachedObjects.empty();
}

// The carrier's prototype child that shows its drone, or null.
const PrototypeChild* DroneMountChild(const EGenericObject& carrier) {
  // The prototype's child list is searched instead of the carrier's own children, because the name
  // is kept there. The name is lowered first, so its case in the prototype does not matter.
  const Prototype* prototype = carrier.GetPrototype();
  if (prototype == nullptr) return nullptr;
  for (const PrototypeChild* child : prototype->mChildren) {
    if (child == nullptr) continue;
    BLWString name(child->mName);
    name.MakeLower();
    if (name == kDroneChild) return child;
  }
  return nullptr;
}

// The drone shown on the carrier is hidden: not drawn, not traced, its effect's lights off.
void HideDroneMount(EChildPart& part) {
  // A child without an entity is left entirely as it is, including its visible flag.
  if (part.entity == nullptr) return;
  part.visible = false;
  part.traceAccuracy = 0;
  if (auto* model = dynamic_cast<eng::ModelEntity*>(part.entity)) model->SetVisibleBitmask(0);
  if (ParticleEffect* effect = GetChildPartEffect(part)) effect->SetLightsVisible(false);
}

// A person has free hands without an attached person, a companion and a carried object.
bool DroneFreeHands(EPerson& person) {
  // The value -1 stands for no companion and no carried person; the handle covers carried objects.
  // All three must be free.
  const GenericObject handle(&person);
  return person.mCompanionID == -1 && person.GetCarriedPersonID() == -1 && !handle.IsCarrying();
}

bool DroneDragsLaidHose(EGenericObject& person) { return GenericObject(&person).GetHoseId() != 0; }

bool DroneAboard(EGenericObject& unit) {
  // A vehicle id of -1 means that the person is outside. Units that are no persons are never
  // aboard.
  const EPerson* person = ToPerson(&unit);
  return person != nullptr && person->GetVehicleId() != -1;
}

// --- Drones ---

class DroneCommandBase : public ECommand {
 public:
  // The four drone commands are given on the unit itself by default, which is why CTF_SELF is set
  // along with the vehicle kind. Derived classes supply only a name, a cursor and their tests.
  DroneCommandBase(const char* name, const char16_t* cursor) : ECommand(name) {
    SetCursor(cursor);
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_SELF;
    mClickPriority = 700;
  }
};

// Launches the search drone that a carrier holds. The caller test accepts a vehicle with anything
// attached; the target test narrows this to a search drone in first place. The push then detaches
// the drone, places it where the carrier showed it and starts its search.
class SendDroneCommand : public DroneCommandBase {
 public:
  SendDroneCommand() : DroneCommandBase("SendDrone", u"senddrone") {}
  bool CheckCallerDispatch(EGenericObject* caller) override {
    return ToVehicle(caller) != nullptr && DroneHasAttached(caller);
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    // DroneSame has to come first: it rules out a null caller before the caller is dereferenced
    // below.
    if (!DroneSame(caller, target) || !CheckCallerDispatch(caller)) return false;
    return DroneTypeOf(DroneFirstAttached(*caller)) == kSearchDrone;
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    // 1.
    EVehicle* carrier = ToVehicle(caller);
    // Tested again because the attachment may have changed since the target test, or the push may
    // run without one.
    if (carrier == nullptr || !DroneHasAttached(carrier)) return;
    // 2.
    const PrototypeChild* child = DroneMountChild(*carrier);
    if (child == nullptr || child->mId < 0) return;
    // 3.
    eng::Vec3 offset{0.0f, 0.0f, 0.0f};
    // Without an entry for this child the offset stays zero, and the drone starts at the carrier's
    // own position.
    if (auto* node = carrier->mChildren.Find(child->mId); node != nullptr && node->mValue != nullptr) {
      // The child's offset from the carrier: the prototype's (the entry holds it only once its
      // entity was made).
      offset = eng::Xyz(child->mPosition);
      HideDroneMount(*node->mValue);
    }
    // 4.
    EVehicle* drone = DroneFirstAttached(*carrier);
    // Everything below changes the carrier or the drone, so the drone's type is settled before the
    // first action is pushed.
    if (drone == nullptr || drone->GetFunctionType() != kSearchDrone) return;
    // 5. and 6.
    carrier->PushActionUnload(APM_REPLACE, -1);
    carrier->DisableOtherCommands("CallDrone");
    // 7.
    carrier->DetachObject(drone);
    drone->SetPlayer(carrier->GetPlayer());
    // FindFreeDroneFor accepts a search drone only while this flag is 0, so clearing it lets
    // CallDrone find the drone again.
    drone->mScriptFlag = 0;
    drone->SetControllable(false, false);
    drone->SetPlacement(0);
    drone->SetCollision(false);
    if (drone->IsHidden()) drone->Show();
    // 8.
    const eng::Vec3 at = carrier->mPosition + carrier->mRotation * offset;
    drone->SetHeightOffset(at.z);
    drone->SetTransformAndPlace(at, carrier->mRotation);
    // 9.
    drone->PushAction<EActionFindGangster>(APM_REPLACE);
    // 10.
    if (auto* module = dynamic_cast<EVehicleFunctionSEKD*>(drone->GetFunction())) module->SetLaunched(true);
  }
};

// The counterpart of SendDrone: a carrier with nothing attached calls the nearest free drone. The
// orders go to the drone, which comes to the carrier, while the carrier itself gets no action.
class CallDroneCommand : public DroneCommandBase {
 public:
  CallDroneCommand() : DroneCommandBase("CallDrone", u"calldrone") {}
  bool CheckCallerDispatch(EGenericObject* caller) override {
    return ToVehicle(caller) != nullptr && !DroneHasAttached(caller);
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    return DroneSame(caller, target) && CheckCallerDispatch(caller);
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    if (caller == nullptr) return;
    EVehicle* drone = FindFreeDroneFor(*caller);
    // The target test does not look for a drone, so the command can be offered when none is free;
    // the push then does nothing.
    if (drone == nullptr) return;
    // The caller test refuses a carrier that has something attached, so this branch matters only
    // for a push without that test or after a change. The drone then only approaches the mount and
    // is not loaded.
    if (DroneHasAttached(caller)) {
      drone->PushAction<EActionFindPath>(APM_REPLACE, caller, static_cast<uint32_t>(kApproachDroneMount), 0.0f, 10.0f,
                                         250.0f);
    } else {
      drone->PushAction<EActionLoadUpIntoVehicle>(APM_REPLACE, caller);
    }
  }
};

// Differs from SendDrone in the drone type it requires and in its push: the whole launch is left
// to one action on the carrier, so nothing is detached or placed here.
class SendDroneFWCommand : public DroneCommandBase {
 public:
  SendDroneFWCommand() : DroneCommandBase("SendDroneFW", u"senddronefw") {}
  bool CheckCallerDispatch(EGenericObject* caller) override {
    return ToVehicle(caller) != nullptr && DroneHasAttached(caller);
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (!DroneSame(caller, target) || !CheckCallerDispatch(caller)) return false;
    return DroneTypeOf(DroneFirstAttached(*caller)) == kFireDrone;
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    // The push tests only that the caller is a vehicle; whether a fire drone is attached is known
    // from the target test alone.
    if (EVehicle* carrier = ToVehicle(caller)) carrier->PushAction<EActionStartFWDrone>(APM_REPLACE);
  }
};

// Works from both ends: an empty carrier can call a fire drone, and a fire drone can be sent to an
// empty carrier. Given on the unit itself, the partner is searched for; given on another vehicle,
// that vehicle is the partner.
class CallDroneFWCommand : public DroneCommandBase {
 public:
  CallDroneFWCommand() : DroneCommandBase("CallDroneFW", u"calldronefw") {}
  bool CheckCallerDispatch(EGenericObject* caller) override {
    const int32_t type = DroneTypeOf(caller);
    // A fire drone passes even while it is attached; only the carrier has to be empty.
    return type == kFireDrone || (type == kFireDroneCarrier && !DroneHasAttached(caller));
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (caller == nullptr || target == nullptr) return false;
    const int32_t callerType = DroneTypeOf(caller);
    if (DroneSame(caller, target)) {
      // The carrier is accepted without looking for a drone. If none is free, the push finds no
      // partner and returns.
      if (callerType == kFireDroneCarrier) return true;
      // The calling drone can itself be the free drone found here. For a drone the test therefore
      // mainly asks for an empty carrier that is not wrecked.
      return DroneAnyVehicle(FreeFireDrone) && DroneAnyVehicle([](const EVehicle& vehicle) {
               return EmptyFireDroneCarrier(vehicle) && !vehicle.IsWrecked();
             });
    }
    EVehicle* other = ToVehicle(target);
    if (ToVehicle(caller) == nullptr || other == nullptr) return false;
    const int32_t targetType = other->GetFunctionType();
    // A direct click needs one drone and one empty carrier, in either role. Two drones or two
    // carriers fall through to false.
    if (callerType == kFireDroneCarrier && !DroneHasAttached(caller) && targetType == kFireDrone)
      return !other->IsWrecked();
    if (callerType == kFireDrone && targetType == kFireDroneCarrier && !DroneHasAttached(other))
      return !other->IsWrecked();
    return false;
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (caller == nullptr) return;
    const int32_t callerType = DroneTypeOf(caller);
    // 1.
    EGenericObject* partner = target;
    if (DroneSame(caller, target)) {
      // A drone looks for the nearest empty carrier, and any other caller for the nearest free
      // fire drone. The partner is null when the scene has no match.
      partner = callerType == kFireDrone ? DroneNearestVehicle(*caller, EmptyFireDroneCarrier)
                                         : DroneNearestVehicle(*caller, FreeFireDrone);
    }
    if (partner == nullptr) return;
    // 2.
    if (callerType == kFireDroneCarrier && !DroneHasAttached(caller)) {
      // The loading action always belongs to the drone, with the carrier as its argument; here the
      // caller is the carrier, so the partner gets the action.
      partner->PushAction<EActionLoadUpIntoVehicle>(APM_REPLACE, caller);
    } else if (callerType == kFireDrone) {
      // The roles are swapped: the calling drone loads itself into the partner.
      caller->PushAction<EActionLoadUpIntoVehicle>(APM_REPLACE, partner);
    } else {
      // Reached by a carrier that still has something attached, so the partner only approaches the
      // mount.
      partner->PushAction<EActionFindPath>(APM_REPLACE, caller, static_cast<uint32_t>(kApproachDroneMount), 0.0f,
                                           10.0f, 250.0f);
    }
    // 3. Both wait for the stowing, also when the push was refused.
    partner->SetControllable(false, false);
    caller->SetControllable(false, false);
  }
};

// --- Catching persons ---

// A person carrying the megaphone, with free hands, that drags no laid hose.
bool CatchingOfficer(EGenericObject* caller) {
  // Equipment is a set of bits, so the megaphone is tested with a mask and other equipment may be
  // held as well.
  EPerson* person = ToPerson(caller);
  return person != nullptr && (person->GetEquipment() & EQUIP_MEGAPHONE) != 0 && DroneFreeHands(*person) &&
         !DroneDragsLaidHose(*person);
}

// Puts an officer into the catching mode. The push restricts the unit's commands and starts the
// tag action, and UncatchPerson later ends the mode. Its target is the officer, not the person to
// be caught.
class CatchPersonCommand : public ECommand {
 public:
  CatchPersonCommand() : ECommand("CatchPerson") {
    SetCursor(u"sendpeople");
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mHighlightIcon = 45;
    mClickPriority = 700;
  }
  int GetCursorPriority() const override { return 1; }
  bool CheckCallerDispatch(EGenericObject* caller) override { return CatchingOfficer(caller); }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    // Being aboard a vehicle is tested only here, not in the caller test. DroneSame stands first,
    // so the dereference at the end never sees a null caller.
    return DroneSame(caller, target) && CatchingOfficer(caller) && !DroneAboard(*caller);
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    if (ToPerson(caller) == nullptr) return;
    // UncatchPerson accepts a caller only while CatchPerson is disabled for it, so this
    // restriction is also what marks the mode as active.
    caller->DisableOtherCommands("PutInCar", "UncatchPerson", "MoveTo");
    caller->PushAction<EActionTag>(APM_REPLACE, EActionTag::kMagneto);
  }
};

class UncatchPersonCommand : public ECommand {
 public:
  UncatchPersonCommand() : ECommand("UncatchPerson") {
    SetCursor(u"releasearrested");
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mClickPriority = 700;
  }
  int GetCursorPriority() const override { return 3; }
  bool CheckCallerDispatch(EGenericObject* caller) override {
    // A disabled CatchPerson is taken as the sign that catching is under way. The officer must
    // also still hold the megaphone and have free hands.
    return caller != nullptr && !caller->IsCommandEnabled("CatchPerson") && CatchingOfficer(caller);
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    return DroneSame(caller, target) && CheckCallerDispatch(caller) && !DroneAboard(*caller);
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    if (caller == nullptr) return;
    // Done before the scene is needed, so the officer leaves the mode even when no followers can
    // be looked up.
    caller->CancelCommandModes(true);
    EScene* scene = EScene::Get();
    if (scene == nullptr) return;
    // The ids are collected before the loop starts, so clearing a follower's leader does not
    // disturb the search through the scene's persons.
    for (int32_t id : FollowersOf(caller->GetId())) {
      EPerson* follower = ToPerson(dynamic_cast<EGenericObject*>(scene->FindPerson(id)));
      if (follower == nullptr) continue;
      // The leader is cleared for each follower found, whatever that person is doing; only the
      // actions below are treated differently.
      follower->SetFollowLeader(-1);
      const EAction* current = follower->GetCurrentAction();
      // An empty name stands for a person without an action and matches none of the three names,
      // so nothing is cleared.
      const char* name = current != nullptr ? current->GetName() : "";
      // Only walking, path finding and waiting are cut short, as these belong to following. A
      // person in the middle of another action finishes it.
      if (std::strcmp(name, "EActionFindPath") == 0 || std::strcmp(name, "EActionMove") == 0 ||
          std::strcmp(name, "EActionWait") == 0)
        follower->ClearActions();
    }
  }
};

// --- Save ---

// The house's rescue link: the person named by its second link waits at it for a ladder.
bool SaveHasRescueLink(const EGenericObject& house) { return !house.mLinkName2.IsEmpty() && house.mLinkEnabled2; }
EPerson* SaveRescueLinkPerson(const EGenericObject& house) {
  return SaveHasRescueLink(house) ? ToPerson(house.FindSecondLinkedObject()) : nullptr;
}
// Blocked or hidden persons cannot be fetched by the ladder.
bool SaveReachable(const EGenericObject& person) { return !person.HasFlag(OF_BLOCKED) && !person.IsHidden(); }

// Accepts the house itself or a person, who stands for the house that person is in. The result is
// null for any other target and for a person without an open house.
EOpenHouse* SaveHouseOf(EGenericObject* target) {
  if (target == nullptr) return nullptr;
  if (target->GetKind() == AK_OPEN_HOUSE) return dynamic_cast<EOpenHouse*>(target);
  if (EPerson* person = ToPerson(target)) return dynamic_cast<EOpenHouse*>(person->GetOpenHouse());
  return nullptr;
}

// Sends a turntable ladder to a house to fetch persons. The target is either the house or the one
// person its rescue link names. The push first brings the ladder into a state in which it can
// drive, then moves it and appends the action that sets it up and saves.
class SaveCommand : public ECommand {
 public:
  SaveCommand() : ECommand("Save") {
    SetCursor(u"use_basket");
    mTargetKinds = 0x2009;
    mTargetFlags = 0;
    mGroup = 9;
    mHighlightIcon = 56;
    mClickPriority = 350;
  }
  bool CheckGroupVisibilityDispatch(EGenericObject* caller) override { return ToVehicle(caller) != nullptr; }
  bool CheckCallerDispatch(EGenericObject* caller) override {
    EVehicle* ladder = ToVehicle(caller);
    if (ladder == nullptr) return false;
    // The caller test has a side effect: the type it stores here is what the push reads later.
    mVehicleType = ladder->GetFunctionType();
    return mVehicleType == kTurntableLadder;
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    // 1.
    EVehicle* ladder = ToVehicle(caller);
    if (ladder == nullptr) return false;
    mVehicleType = ladder->GetFunctionType();
    if (mVehicleType != kTurntableLadder || target == nullptr) return false;
    // 3. A person: only the one the house's rescue link names.
    if (EPerson* person = ToPerson(target)) {
      auto* house = dynamic_cast<EOpenHouse*>(person->GetOpenHouse());
      // The person must be reachable, and the house must have an enabled rescue link. A person who
      // is merely inside is no valid target; the house has to be clicked instead.
      if (house == nullptr || !SaveReachable(*person) || !SaveHasRescueLink(*house)) return false;
      const EPerson* waiting = SaveRescueLinkPerson(*house);
      return waiting != nullptr && waiting->GetId() == person->GetId();
    }
    // 2. and 4.
    auto* house = target->GetKind() == AK_OPEN_HOUSE ? dynamic_cast<EOpenHouse*>(target) : nullptr;
    // Houses that can be entered from the ground are refused.
    if (house == nullptr || house->HasGroundEntrance()) return false;
    // A waiting person who is blocked or hidden blocks the whole house, even if others are inside.
    // A link whose person cannot be found does not.
    if (SaveHasRescueLink(*house)) {
      const EPerson* waiting = SaveRescueLinkPerson(*house);
      if (waiting != nullptr && !SaveReachable(*waiting)) return false;
    }
    if (house->HasPersonsInside()) return true;
    // Without persons inside, a single reachable other occupant is enough to accept the house.
    for (HouseOccupant* occupant : house->mOthersInside)
      if (occupant != nullptr && SaveReachable(occupant->GetOccupantObject())) return true;
    return false;
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    // 1.
    EVehicle* ladder = ToVehicle(caller);
    // Uses the type stored by the last caller or target test instead of reading it from the
    // ladder, so one of those tests must have run for this ladder before the push.
    if (mVehicleType != kTurntableLadder || ladder == nullptr || target == nullptr) return;
    auto* module = dynamic_cast<EVehicleFunctionDLK*>(ladder->GetFunction());
    if (module == nullptr) return;
    // The target test accepts only houses and persons, so the ladder itself can be the target only
    // in a push made without that test.
    const bool atItself = DroneSame(ladder, target);
    EOpenHouse* house = atItself ? nullptr : SaveHouseOf(target);
    if (!atItself && house == nullptr) return;
    // 2.
    const bool installed = module->mInstalled;
    const bool raised = module->mRaised;
    eng::Vec4 approach{0.0f, 0.0f, 0.0f, 1.0f};
    if (house != nullptr) house->GetApproachPoint(approach, ladder, kApproachLadderSave, nullptr);
    // 3. The ladder given Save on itself has no approach point: it comes down and packs up where
    // it stands, and saves there.
    if (raised) {
      // The first action replaces the running orders and the later ones are appended. Lowering
      // must come before packing up, and packing up before driving.
      ladder->PushActionBasketDown(APM_REPLACE, 0.0f, 0.0f, 0.0f);
      if (installed) ladder->PushActionDeinstall(APM_APPEND);
      if (!atItself) ladder->MoveTo(APM_APPEND, approach);
    } else if (installed) {
      ladder->PushActionDeinstall(APM_REPLACE);
      if (!atItself) ladder->MoveTo(APM_APPEND, approach);
    } else if (!atItself) {
      // A ladder that is neither raised nor installed and is its own target skips this too; its
      // save action is then appended to whatever orders it already has.
      ladder->MoveTo(APM_REPLACE, approach);
    }
    // 4.
    ladder->PushAction<EActionInstallAndSaveWithDLK>(APM_APPEND, atItself ? ladder->GetId() : house->GetId());
  }

  int32_t GetVehicleType() const { return mVehicleType; }

 private:
  // Belongs to the shared command object, so it describes the unit tested last and not a
  // particular ladder.
  int32_t mVehicleType = 0;
};

// --- Equipment out of nothing ---

struct DroneEquipmentRow {
  // Also the key for MakeTakeEquipmentCommand, which compares it exactly, including case.
  const char* name;
  const char16_t* icon;
  // A single equipment bit, tested against the person's set and passed on to the action that hands
  // it out.
  uint32_t kind;
  int32_t targetKinds;
  bool noLaidHose;  // the caller may not drag a laid hose
  bool onlySelf;    // only the unit itself, while the panel has no object under the cursor
  bool hoseAware;   // a coupled hose carrier lays his hose down first
};

constexpr DroneEquipmentRow kDroneEquipmentRows[] = {
    {"GetGloves", u"gloves", EQUIP_GLOVES, -1, false, true, true},
    {"GetHandcuffs", u"Handcuffs", EQUIP_HANDCUFFS, AK_OBJECT | AK_VEHICLE, true, false, false},
    {"GetBarrierTape", u"barrier", EQUIP_BARRIERTAPE, -1, true, false, false},
    {"GetMegaphone", u"megaphone", EQUIP_MEGAPHONE, -1, true, false, false},
    {"GetRedirectSign", u"handheldsignal", EQUIP_REDIRECTSIGN, -1, false, false, false},
};

// One class serves all rows of the table; the row decides icon, target kinds and the extra
// conditions. The equipment is requested with a null source, so it does not come from a vehicle or
// another object.
class TakeEquipmentCommand : public ECommand {
 public:
  explicit TakeEquipmentCommand(const DroneEquipmentRow& row) : ECommand(row.name), mRow(row) {
    SetIcon(BLWString(row.icon));
    mTargetKinds = row.targetKinds;
    mTargetFlags = CTF_NOT_BURNING | CTF_VEHICLE_INTACT;
    mGroup = 100;
  }
  int GetCursorPriority() const override { return -1; }
  bool CheckCallerDispatch(EGenericObject* caller) override {
    EPerson* person = ToPerson(caller);
    // Refuses a person who already holds this equipment or whose hands are not free. The laid hose
    // counts only for rows that ask for it: gloves can be taken while dragging one, handcuffs
    // cannot.
    return person != nullptr && (person->GetEquipment() & mRow.kind) == 0 && DroneFreeHands(*person) &&
           (!mRow.noLaidHose || !DroneDragsLaidHose(*person));
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (mRow.onlySelf && (!DroneSame(caller, target) || IsCommandPanelObjectUnderCursor())) return false;
    // The caller test proves that the caller is a person, so it must stay in front of the
    // dereference.
    return CheckCallerDispatch(caller) && !DroneAboard(*caller);
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    if (ToPerson(caller) == nullptr) return;
    const int32_t kind = static_cast<int32_t>(mRow.kind);
    if (mRow.hoseAware) {
      const GenericObject end = GenericObject(caller).GetHoseConnection();
      // A null connector means that no hose is coupled, and the code falls through to the plain
      // request below.
      if (EGenericObject* connector = end.GetGenericObject()) {
        const eng::Vec3 at = connector->mPosition;
        // The three actions form one chain: walk to the connector with the hose, use the
        // connector, then take the equipment. Only the first replaces the running orders; if the
        // others did so too, the hose would not be laid down first.
        caller->PushActionMoveWithHose(APM_REPLACE, eng::Vec4{at.x, at.y, at.z, 1.0f});
        caller->PushAction<EActionUseEquipment>(APM_APPEND, connector, childId, 1.0f);
        caller->PushActionGetEquipment(APM_APPEND, nullptr, kind);
        return;
      }
    }
    caller->PushActionGetEquipment(APM_REPLACE, nullptr, kind);
  }

 private:
  // A reference, so the row must outlive the command. The rows of kDroneEquipmentRows do, as the
  // table has static storage.
  const DroneEquipmentRow& mRow;
};

// An unknown name gives null instead of a command, so the makers at the end must spell the names
// exactly as the table does.
ECommand* MakeTakeEquipmentCommand(const char* name) {
  for (const DroneEquipmentRow& row : kDroneEquipmentRows)
    if (std::strcmp(row.name, name) == 0) return new TakeEquipmentCommand(row);
  return nullptr;
}

// --- Mission 12's rooms ---

class M12EnterRoomCommand : public ECommand {
 public:
  M12EnterRoomCommand() : ECommand("M12EnterRoom") {
    SetCursor(u"EnterHouse");
    mTargetKinds = AK_OBJECT;
    mTargetFlags = 0;
  }
  bool CheckGroupVisibilityDispatch(EGenericObject* caller) override {
    (void)caller;
    // The command is not shown through its group for any caller.
    return false;
  }
  bool CheckCallerDispatch(EGenericObject* caller) override { return ToPerson(caller) != nullptr; }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    EPerson* person = ToPerson(caller);
    if (person == nullptr || target == nullptr) return false;
    // A person holding a fire hose cannot enter, and only plain objects can be doors.
    if ((person->GetEquipment() & EQUIP_FIREHOSE) != 0 || target->GetKind() != AK_OBJECT) return false;
    // The mission is asked for at each test, since the doors are known only to a running mission
    // 12; without it no target is accepted.
    const EMission12* mission = EMission12::FromRunning(RunningMission());
    return mission != nullptr && mission->IsRoomDoor(target->GetId());
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (caller == nullptr || target == nullptr || target->GetKind() != AK_OBJECT) return;
    const EMission12* mission = EMission12::FromRunning(RunningMission());
    if (mission == nullptr) return;
    // The order is an ordinary move to the entry point that belongs to the clicked door, and it
    // replaces the current orders.
    caller->MoveTo(APM_REPLACE, mission->GetRoomEntryPoint(target->GetId()));
  }
};

}  // namespace

namespace drone_commands {

EVehicle* FindFreeDroneFor(const EGenericObject& caller) {
  return DroneNearestVehicle(caller, [](const EVehicle& vehicle) {
    if (!DroneAttachedToNothing(vehicle)) return false;
    const int32_t type = vehicle.GetFunctionType();
    // A search drone is free only if it is not a unit of the local player and its script flag is
    // 0. A fire drone needs no more than being unattached.
    if (type == kSearchDrone) return !vehicle.IsLocalPlayerUnit() && vehicle.mScriptFlag == 0;
    return type == kFireDrone;
  });
}

std::vector<int32_t> FollowersOf(int32_t leaderId) {
  // Returns ids instead of pointers, so the caller has to look up each person again and handle one
  // that is gone. The list is empty without a scene.
  std::vector<int32_t> ids;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return ids;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    const EPerson* person = ToPerson(dynamic_cast<EGenericObject*>(node->mValue));
    if (person != nullptr && person->mFollowLeaderId == leaderId) ids.push_back(person->GetId());
  }
  return ids;
}

}  // namespace drone_commands

// Each maker takes no arguments and returns a new object, as the maker table requires. The
// equipment makers differ only in the row name they pass on.
ECommand* MakeSaveCommand() { return new SaveCommand(); }
ECommand* MakeGetGlovesCommand() { return MakeTakeEquipmentCommand("GetGloves"); }
ECommand* MakeGetHandcuffsCommand() { return MakeTakeEquipmentCommand("GetHandcuffs"); }
ECommand* MakeGetBarrierTapeCommand() { return MakeTakeEquipmentCommand("GetBarrierTape"); }
ECommand* MakeGetMegaphoneCommand() { return MakeTakeEquipmentCommand("GetMegaphone"); }
ECommand* MakeGetRedirectSignCommand() { return MakeTakeEquipmentCommand("GetRedirectSign"); }
ECommand* MakeCatchPersonCommand() { return new CatchPersonCommand(); }
ECommand* MakeUncatchPersonCommand() { return new UncatchPersonCommand(); }
ECommand* MakeSendDroneCommand() { return new SendDroneCommand(); }
ECommand* MakeSendDroneFWCommand() { return new SendDroneFWCommand(); }
ECommand* MakeCallDroneCommand() { return new CallDroneCommand(); }
ECommand* MakeCallDroneFWCommand() { return new CallDroneFWCommand(); }
ECommand* MakeM12EnterRoomCommand() { return new M12EnterRoomCommand(); }
