/*
 * Turns a click on the map into orders for a unit, usually in two steps: an arming command
 * disables the unit's other commands except a position command, which then takes the click as its
 * place. Nothing but the disabled state of the arming command links the two, so their names must
 * match on both sides. When issued, a position command ends this mode first and then queues
 * actions for the unit, its dog or an idle fire plane. The placement commands also keep a preview
 * object between tests, which has to be taken out of the scene structures whenever the mode ends.
 */
#include "game/commands/pick_commands.h"

#include <cmath>
#include <memory>

#include "baselib/blstring.h"
#include "game/actions/anim_actions.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/fly_to.h"
#include "game/actions/halt_action.h"
#include "game/actions/link_actions.h"
#include "game/actions/move_action.h"
#include "game/actions/placement_actions.h"
#include "game/actions/rope_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/function_lf.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

// --- Shared tests of the picking commands ---

// Where the place is picked: the session's position while the host runs a peer's command, else
// the clicked point.
eng::Vec3 PickPlace() {
  // The cursor position is filled in first, so that it stands when the session does not replace
  // it.
  eng::Vec4 position = GetCursorPosition();
  GetSceneGameSession().GetCommandTargetPosition(position);
  return eng::Xyz(position);
}

// The unit's arming command is disabled: the unit is in the picking mode it armed.
bool PickArmed(const EGenericObject* unit, const char* arming) {
  // A null unit counts as not armed, so callers may pass the caller on unchecked.
  return unit != nullptr && !unit->IsCommandEnabled(arming);
}

bool PickIsPerson(const EGenericObject* unit) { return unit != nullptr && unit->GetKind() == AK_PERSON; }

EVehicle* PickVehicleOfType(EGenericObject* unit, int32_t type) {
  if (unit == nullptr || unit->GetKind() != AK_VEHICLE) return nullptr;
  // The kind test above is what permits the static cast.
  auto* vehicle = static_cast<EVehicle*>(unit);
  return vehicle->GetFunctionType() == type ? vehicle : nullptr;
}

// Compares identifiers and not pointers. Two nulls are not the same, so a click on open ground is
// never taken for a click on the unit.
bool PickSame(const EGenericObject* a, const EGenericObject* b) {
  return a != nullptr && b != nullptr && a->GetId() == b->GetId();
}

EPerson* PickFindPerson(int32_t id) {
  EScene* scene = EScene::Get();
  // Zero and negative identifiers mean nobody, which lets callers pass an empty seat or a missing
  // companion straight in.
  if (scene == nullptr || id <= 0) return nullptr;
  return dynamic_cast<EPerson*>(scene->FindPerson(id));
}

// Null goes through, so the lookups of vehicle and module can be chained with one test at the end.
EVehicleFunctionHeli* PickHeliModule(EVehicle* vehicle) {
  return vehicle != nullptr ? dynamic_cast<EVehicleFunctionHeli*>(vehicle->GetFunction()) : nullptr;
}

// The first seat of the list holding a person.
EPerson* PickFirstSeated(const std::vector<int32_t>& seats) {
  // Entries of 0 or below are empty seats: {0, -1, 12, 15} gives person 12. If the scene does not
  // know person 12 the result is null; the later seats are not tried.
  for (int32_t id : seats)
    if (id > 0) return PickFindPerson(id);
  return nullptr;
}

// The first fire plane (type 9) of the scene, by ascending identifier, with nothing to do.
EVehicle* FirstIdleFirePlane() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
    // One queued action makes a plane busy. A plane that has been sent holds its three actions, so
    // a second order takes another plane until they are done.
    if (vehicle != nullptr && vehicle->GetFunctionType() == VT_LF && vehicle->GetActionList().GetCount() == 0)
      return vehicle;
  }
  return nullptr;
}

// A heading (atan2 (y, x)) mapped into [0, 2 pi).
float PickYawAngle(const eng::Vec3& v) {
  // The result of atan2 runs from -pi to pi: a heading of -pi / 2 comes back as 3 pi / 2.
  float angle = std::atan2(v.y, v.x);
  if (angle < 0.0f) angle += eng::kTwoPi;
  return angle;
}

// --- The arming commands ---

// The rescue helicopter with a person on its rope or exactly one transported person.
EVehicle* RopeHelicopter(EGenericObject* unit) {
  EVehicle* vehicle = PickVehicleOfType(unit, VT_BH);
  if (vehicle == nullptr) return nullptr;
  const EVehicleFunctionHeli* heli = PickHeliModule(vehicle);
  const bool ropePerson = heli != nullptr && heli->HasStretcherPerson();
  // A person on the rope is enough by itself. Without one, two transported persons are refused, as
  // it would be open which of them to let down.
  return ropePerson || vehicle->GetTransportedCount() == 1 ? vehicle : nullptr;
}

// The special-forces helicopter with passengers.
EVehicle* PoliceHelicopter(EGenericObject* unit) {
  EVehicle* vehicle = PickVehicleOfType(unit, VT_SEKHC);
  // Passengers are counted here, whereas RopeHelicopter counts transported persons; the two lists
  // are separate on the vehicle.
  return vehicle != nullptr && vehicle->GetPassengerCount() > 0 ? vehicle : nullptr;
}

// Gives the test the signature that LetDownCommand stores as its readiness check.
bool RopeHelicopterReady(EGenericObject* unit) { return RopeHelicopter(unit) != nullptr; }

// Stricter than PoliceHelicopter: the helicopter must also have left the ground. This is asked
// when arming; the position command does not ask it again.
bool PoliceHelicopterAirborne(EGenericObject* unit) {
  EVehicle* vehicle = PoliceHelicopter(unit);
  const EVehicleFunction* module = vehicle != nullptr ? vehicle->GetFunction() : nullptr;
  return module != nullptr && !module->IsOnGround();
}

// The common settings: the icon of the command's name, cursor, target kinds and flags.
class PickCommandBase : public ECommand {
 public:
  PickCommandBase(const char* name, const char16_t* cursor, int32_t kinds, uint32_t flags, int32_t highlight)
      : ECommand(name) {
    // The name goes to ECommand. The cursor, the accepted target kinds, the flags and the
    // highlight icon are fixed per command by the derived constructors.
    SetCursor(cursor);
    mTargetKinds = kinds;
    mTargetFlags = flags;
    mHighlightIcon = highlight;
  }
  // Refuses by default; PlacementCommand overrides it with true.
  bool CheckGroupVisibilityDispatch(EGenericObject* caller) override {
    (void)caller;
    return false;
  }
};

// A let-down command: offered on the helicopter itself while `ready` holds for it, it switches
// the unit's other commands off but its position command, which then picks the place.
class LetDownCommand : public PickCommandBase {
 public:
  // The name of the position command is kept as a pointer and not copied, so it must outlive the
  // command. The string literals passed by the Make functions do.
  LetDownCommand(const char* name, int32_t kinds, int32_t highlight, const char* positionCommand,
                 bool (*ready)(EGenericObject*))
      : PickCommandBase(name, u"letdown", kinds, CTF_SELF, highlight), mPositionCommand(positionCommand), mReady(ready) {}
  // Both readiness checks accept a null caller and answer false.
  bool CheckCallerDispatch(EGenericObject* caller) override { return mReady(caller); }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    // The unit has to be its own target: the order is given by clicking the helicopter itself.
    return PickSame(caller, target) && mReady(caller);
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    // The conditions are tested again, because they can have changed since the command was
    // offered. The test also covers a null caller, for which PickSame is false.
    if (CheckTargetFiltered(caller, target, 0)) caller->DisableOtherCommands(mPositionCommand);
  }

 private:
  const char* mPositionCommand;
  bool (*mReady)(EGenericObject*);
};

// Second step of LetDownOnRope: flies the helicopter to the picked place and lets its person down
// there. The person on the rope goes first; otherwise the one transported person is meant.
class PickLetDownOnRopePositionCommand : public PickCommandBase {
 public:
  PickLetDownOnRopePositionCommand() : PickCommandBase("PickLetDownOnRopePosition", u"aim", 3, 0, -1) {}
  bool CheckCallerDispatch(EGenericObject* caller) override {
    return PickArmed(caller, "LetDownOnRope") && RopeHelicopter(caller) != nullptr;
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (!PickArmed(caller, "LetDownOnRope")) return false;
    // A null target is open ground and goes straight on to the test of the place.
    if (target != nullptr) {
      const uint32_t kind = target->GetKind();
      if (kind != AK_OBJECT && kind != AK_HOUSE && kind != AK_VEHICLE && kind != AK_PERSON && kind != AK_OPEN_HOUSE)
        return false;
    }
    // Asked again rather than taken from the caller check. When the helicopter no longer
    // qualifies, the null passes through PickHeliModule and ends at the test below, so vehicle can
    // be used freely after it.
    EVehicle* vehicle = RopeHelicopter(caller);
    const EVehicleFunctionHeli* heli = PickHeliModule(vehicle);
    if (heli == nullptr) return false;
    const eng::Vec3 place = PickPlace();
    // With somebody on the rope the transported persons do not matter, whatever their number.
    if (heli->HasStretcherPerson()) return heli->CanLetDownStretcherPersonAt(nullptr, place);
    if (vehicle->GetTransportedCount() != 1) return false;
    // The seated person is the one set down (its shapes are tested at the place); the clicked
    // person, when there is one, is what the place lies on, and without one the ground there
    // must be open to the squad.
    const EPerson* person = PickFirstSeated(vehicle->GetTransported());
    return person != nullptr && heli->CanLetDownAt(ToPerson(target), person, place);
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (caller == nullptr) return;
    // The mode ends before the target is looked at, so a click on the helicopter itself just
    // cancels the picking.
    caller->CancelCommandModes(false);
    if (PickSame(caller, target)) return;
    const eng::Vec3 place = PickPlace();
    // Flies at the present height and uses only x and y of the place; the height of the place goes
    // to the rope action. Replacing drops what the helicopter was doing, and appending makes the
    // rope wait for the arrival.
    caller->PushAction<EActionFlyTo>(APM_REPLACE, place.x, place.y, caller->mPosition.z, false, -1.0f);
    caller->PushAction<EActionLetDownOnRope>(APM_APPEND, place.x, place.y, place.z);
  }
};

// Second step of LetDownPolice. In contrast to the rope command it accepts open ground only and
// tests the place for the first seated officer.
class PickLetDownPolicePositionCommand : public PickCommandBase {
 public:
  PickLetDownPolicePositionCommand() : PickCommandBase("PickLetDownPolicePosition", u"aim", 1, 0, -1) {}
  bool CheckCallerDispatch(EGenericObject* caller) override {
    return PickArmed(caller, "LetDownPolice") && PoliceHelicopter(caller) != nullptr;
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (!PickArmed(caller, "LetDownPolice") || target != nullptr) return false;
    // The passenger count is not asked here, because an empty helicopter gives no seated person
    // and fails below.
    EVehicle* vehicle = PickVehicleOfType(caller, VT_SEKHC);
    const EVehicleFunctionHeli* heli = PickHeliModule(vehicle);
    if (heli == nullptr) return false;
    const EPerson* person = PickFirstSeated(vehicle->GetPassengers());
    // No object is clicked; the officer on the first seat is the one set down at the place.
    return person != nullptr && heli->CanLetDownAt(nullptr, person, PickPlace());
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (caller == nullptr) return;
    caller->CancelCommandModes(false);
    if (PickSame(caller, target)) return;
    const eng::Vec3 place = PickPlace();
    // The flight goes to the height of the place, not to the present height as with the rope. The
    // let-down action gets no position and so depends on the flight before it in the queue.
    caller->PushAction<EActionFlyTo>(APM_REPLACE, place.x, place.y, place.z, false, 0.0f);
    caller->PushAction<EActionLetDownPolice>(APM_APPEND);
  }
};

// Second step of SendDog: parts the handler from its dog, lets the handler play its gesture and
// sends the dog to the place.
class PickSendDogPositionCommand : public PickCommandBase {
 public:
  PickSendDogPositionCommand() : PickCommandBase("PickSendDogPosition", u"aim", 1, 0, -1) {}
  bool CheckCallerDispatch(EGenericObject* caller) override {
    // A handler without a companion is not offered the command at all.
    return PickArmed(caller, "SendDog") && caller->mCompanionID != -1;
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    // Any place or target is accepted while the mode is on; the clicks that should do nothing are
    // sorted out when the order is issued.
    return PickArmed(caller, "SendDog");
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (caller == nullptr) return;
    // The dog is looked up at the start, while the handler still holds its identifier; the unlink
    // action queued below ends that link.
    EPerson* dog = PickFindPerson(caller->mCompanionID);
    caller->CancelCommandModes(false);
    // A handler whose companion is gone has no dog to send: the mode ends and nothing is pushed.
    if (dog == nullptr) return;
    // A click on the handler or on the dog only ends the mode, and the pair stays linked.
    if (PickSame(caller, target) || PickSame(dog, target)) return;
    caller->ClearActions();
    // The unlinking comes first in the handler's queue. The gesture runs during the wait of 2.0
    // and the last step returns the handler to its idle animation.
    caller->PushAction<EActionUnlinkPerson>(APM_REPLACE);
    caller->PushAction<EActionSwitchAnim>(APM_APPEND, "senddog");
    caller->PushAction<EActionWait>(APM_APPEND, 2.0f);
    caller->PushAction<EActionSwitchAnim>(APM_APPEND, "Idle");
    const eng::Vec3 place = PickPlace();
    // The dog has its own queue and starts at once; it does not wait for the handler's gesture to
    // finish.
    dog->MoveTo(APM_NOW, eng::Vec4{place.x, place.y, place.z, 1.0f});
  }
};

// --- The fire plane ---

class SendFirePlaneCommand : public PickCommandBase {
 public:
  SendFirePlaneCommand() : PickCommandBase("SendFirePlane", u"wateron", AK_VEHICLE, CTF_SELF, 14) {}
  // The caller is not the plane: the order is given on a vehicle of type VT_LFKF, while the plane
  // that flies is a VT_LF found in the scene.
  bool CheckCallerDispatch(EGenericObject* caller) override { return PickVehicleOfType(caller, VT_LFKF) != nullptr; }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (!PickSame(caller, target) || PickVehicleOfType(caller, VT_LFKF) == nullptr) return false;
    // An idle plane must exist and the mission must report the plane as ready; having one of the
    // two is not enough.
    if (FirstIdleFirePlane() == nullptr) return false;
    EMission* mission = GetSceneGameSession().GetMission();
    return mission != nullptr && mission->IsFirePlaneReady();
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    // Only the caller's type is tested here. Whether a plane is free is asked again when the place
    // is picked, as this can change in between.
    if (PickVehicleOfType(caller, VT_LFKF) == nullptr) return;
    caller->SetAnimation(BLString("up"), true, false, false);
    caller->DisableOtherCommands("PickSendFirePlanePosition");
  }
};

// Second step of SendFirePlane: sends the idle plane in a straight line over the picked place and
// out of the map, and then puts it back where it started.
class PickSendFirePlanePositionCommand : public PickCommandBase {
 public:
  // Added to the plane's own radius when the map outline is widened, so the exit lies well outside
  // the map.
  static constexpr float kBoundaryMargin = 2200.0f;

  PickSendFirePlanePositionCommand() : PickCommandBase("PickSendFirePlanePosition", u"aim", 1, 0, -1) {}
  bool CheckCallerDispatch(EGenericObject* caller) override {
    return PickArmed(caller, "SendFirePlane") && PickVehicleOfType(caller, VT_LFKF) != nullptr;
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    // No test of the place and none of the plane: an order without a free plane just ends the
    // mode.
    return PickArmed(caller, "SendFirePlane");
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    if (caller == nullptr) return;
    caller->CancelCommandModes(false);
    if (PickSame(caller, target)) return;
    EVehicle* plane = FirstIdleFirePlane();
    // The mode is already over at this point, so without a plane the caller gets its commands back
    // and nothing flies.
    if (plane == nullptr) return;
    eng::Vec3 place = PickPlace();
    // The pass is worked out on the ground plane, so the height of the click is dropped.
    place.z = 0.0f;
    const bool hidden = plane->IsHidden();
    // A hidden plane keeps its place in mHiddenPosition, so this must be read according to the
    // state before Show.
    const eng::Vec3 start = hidden ? eng::Xyz(plane->mHiddenPosition) : plane->mPosition;
    const EScene* scene = EScene::Get();
    const Polygon* boundary = scene != nullptr ? &scene->mMapOuterBoundaries : nullptr;
    const FirePlanePass pass = ComputeFirePlanePass(start, place, plane->mRotation.Column(0), boundary,
                                                    plane->GetRadius2D() + kBoundaryMargin);
    // The heading is set at once instead of by a turn, so the plane is already on its line when it
    // appears.
    plane->SetRotation(eng::RotationZ(PickYawAngle(pass.direction)));
    if (hidden) plane->Show();
    if (auto* module = dynamic_cast<EVehicleFunctionLF*>(plane->GetFunction()))
      module->SetDropTarget(eng::Vec4{place.x, place.y, 0.0f, 1.0f});
    // Read after Show, when mPosition is the plane's place in either case; the last action brings
    // it back here.
    const eng::Vec3 from = plane->mPosition;
    // The flight goes to the exit and not to the target. The target lies on that line, and the
    // plane's module has been told above where to drop.
    plane->PushAction<EActionFlyTo>(APM_REPLACE, pass.exit.x, pass.exit.y, 0.0f, false, -1.0f);
    plane->PushAction<EActionShowHide>(APM_APPEND, true, false, 0);
    plane->PushAction<EActionSetInitialPosition>(APM_APPEND, eng::Vec4{from.x, from.y, from.z, 1.0f});
  }
};

// --- Placement previews ---

// PickHaltPosition and PickUseRoadblockPosition: the preview, its colour by the route finder's
// collision test, the caller's facing and the placing pushes.
class PlacementCommand : public PickCommandBase {
 public:
  // The strings are kept as pointers and must outlive the command. The free and the blocked
  // preview may be the same model.
  PlacementCommand(const char* name, const char* arming, uint32_t equipment, const char16_t* freePreview,
                   const char16_t* blockedPreview, bool facesAlong)
      : PickCommandBase(name, u"aim", 1, 0, -1),
        mArming(arming),
        mEquipment(equipment),
        mFreePreview(freePreview),
        mBlockedPreview(blockedPreview),
        mFacesAlong(facesAlong) {}
  // The route finder and the grid must not be left with a pointer to a preview that dies with the
  // command.
  ~PlacementCommand() override { RemovePreview(); }

  bool CheckGroupVisibilityDispatch(EGenericObject* caller) override {
    (void)caller;
    return true;
  }
  // Repeated calls do no harm, since RemovePreview returns when there is no preview.
  void CancelPlacement() override { RemovePreview(); }

  bool CheckCallerDispatch(EGenericObject* caller) override {
    const EScene* scene = EScene::Get();
    const int selected = scene != nullptr ? scene->GetSelection().GetCount() : 0;
    // The order of the tests matters: Carries uses the caller without a null check and relies on
    // PickIsPerson before it. More than one selected unit rules the command out.
    if (PickArmed(caller, mArming) && PickIsPerson(caller) && selected <= 1 && Carries(caller)) return true;
    // This check has a side effect: as soon as the command is no longer possible, a preview still
    // standing in the scene goes away.
    RemovePreview();
    return false;
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    if (!PickArmed(caller, mArming) || !PickIsPerson(caller) || !Carries(caller)) {
      RemovePreview();
      return false;
    }
    if (mPreview == nullptr) {
      CreatePreview(false, caller);
      // Without its prototype the equipment is placed without a room check.
      if (mPreview == nullptr) return true;
    }
    // The preview has to follow the cursor before the collision test, which reads its position and
    // rotation.
    PlacePreview(caller);
    if (PreviewCollides()) {
      // The model is exchanged only when the state changes, so a cursor moving over blocked ground
      // does not rebuild the preview at each test.
      if (!mPreviewBlocked) CreatePreview(true, caller);
      return false;
    }
    if (mPreviewBlocked) CreatePreview(false, caller);
    // Needed besides the call above: CreatePreview returns before setting the flag when the
    // prototype is missing.
    mPreviewBlocked = false;
    return true;
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    if (!PickIsPerson(caller)) return;
    caller->CancelCommandModes(false);
    // Using the equipment replaces the present actions; the steps below are appended and wait for
    // it.
    caller->PushAction<EActionUseEquipment>(APM_REPLACE, caller, childId, 3.0f);
    if (mFacesAlong) {
      // The officer steps beside the tape, faces along it and holds persons back.
      const eng::Vec3 side = eng::Xyz(caller->GetSideAxis());
      const eng::Vec3 back = eng::RadEulerToMatrix({-eng::kPi / 2.0f, 0.0f, 0.0f}) * side;
      // The points are worked out from where the caller stands now, not from where it is when the
      // actions begin.
      const eng::Vec3 at = caller->mPosition;
      caller->PushAction<EActionMove>(APM_APPEND, at + back * 150.0f - side * 50.0f);
      // The point is far off, so the step aside hardly turns the view: from the new place it lies
      // 5050 along and 150 across, about 1.7 degrees off the line of the tape.
      const eng::Vec3 along = at + side * 5000.0f;
      caller->PushAction<EActionTurnTo>(APM_APPEND, along.x, along.y, along.z, 0.0f);
      caller->PushAction<EActionHalt>(APM_APPEND, 250.0f, 0u);
    }
    // Comes after the picking mode was cancelled above, so this new restriction, which leaves
    // PickUp, is the one that stands.
    caller->DisableOtherCommands("PickUp");
  }
  void OnIssued(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    RemovePreview();
    // A client ends the picking mode here as well, not just through the push.
    if (caller != nullptr && IsClientSession(GetSceneGameSession())) caller->CancelCommandModes(false);
  }

  // What the tests read.
  const EGenericObject* GetPreview() const { return mPreview.get(); }
  bool IsPreviewBlocked() const { return mPreviewBlocked; }

 private:
  // A bit test: other equipment carried at the same time does not matter.
  bool Carries(const EGenericObject* caller) const { return (caller->GetEquipment() & mEquipment) != 0; }

  void RemovePreview() {
    if (mPreview == nullptr) return;
    // The preview leaves the route finder and the grid before it is destroyed, because both are
    // handed its plain pointer. Freeing it first would leave them with a dangling one.
    GetSceneRouteFinder().RemoveObject(mPreview.get());
    if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(mPreview.get(), true);
    mPreview.reset();
  }

  void CreatePreview(bool blocked, EGenericObject* caller) {
    // The old preview goes before the new prototype is looked up. If that lookup fails there is no
    // preview at all, which CheckTargetFiltered tests for.
    RemovePreview();
    PrototypeLookup* prototypes = GetPrototypeLookup();
    Prototype* prototype =
        prototypes != nullptr ? prototypes->GetPrototype(BLWString(blocked ? mBlockedPreview : mFreePreview)) : nullptr;
    if (prototype == nullptr) return;
    mPreview = std::make_unique<EObject>(prototype);
    mPreview->Initialize();
    mPreview->SetPlacement(EGenericObject::kPlaceBoxEdges);
    mPreview->SetHeightOffset(10.0f);
    // Set only once the new preview exists, so it describes the model really shown.
    mPreviewBlocked = blocked;
    PlacePreview(caller);
  }

  void PlacePreview(EGenericObject* caller) {
    // The preview's own rotation serves as the present one, so it keeps its direction while the
    // cursor is close to the caller.
    const eng::Mat3 rotation = PreviewRotation(caller->mPosition, PickPlace(), mPreview->mRotation);
    // The offset turns with the preview: facing along x it stands at the caller + (40, 0, 50),
    // facing along y at the caller + (0, 40, 50).
    mPreview->SetTransformAndPlace(caller->mPosition + rotation * eng::Vec3{40.0f, 0.0f, 50.0f}, rotation);
    mPreview->Show();
    // A client moves its preview only; the person itself is turned where the session is not a
    // client.
    if (IsClientSession(GetSceneGameSession())) return;
    const eng::Mat3 quarter = eng::RadEulerToMatrix({eng::kPi / 2.0f, 0.0f, 0.0f});
    caller->SetRotation(mFacesAlong ? rotation * quarter : rotation);
  }

  // The route finder's obstacles against the preview's model box, turned with it (the route
  // finder knows the shapes of scene objects only, and the preview is none): anything in the way
  // of a person (the squad column) counts, with no margin.
  bool PreviewCollides() {
    eng::BoundingBox box{};
    // Without a model box the test shrinks to the single point at the preview's position.
    if (!mPreview->GetLocalBox(box)) box = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    // The box need not be centred on the object's origin. A box from (0, -100, 0) to (40, 100, 80)
    // has the half size (20, 100, 40), and its centre lies at (20, 0, 40), turned with the
    // preview.
    const eng::Vec3 centre = mPreview->mPosition + mPreview->mRotation * ((box.min + box.max) * 0.5f);
    const eng::Vec3 half = (box.max - box.min) * 0.5f;
    return GetSceneRouteFinder().HasBoxCollision(half, centre, mPreview->mRotation, kPreviewColumn, 0);
  }
  static constexpr int32_t kPreviewColumn = 10;

  const char* mArming;
  uint32_t mEquipment;
  const char16_t* mFreePreview;
  const char16_t* mBlockedPreview;
  bool mFacesAlong;  // the caller faces along the tape (R x Q) rather than towards it (R)
  std::unique_ptr<EObject> mPreview;
  bool mPreviewBlocked = false;
};

}  // namespace

// Returns the direction of the flight, whose length is 50000 and not 1, and the point where the
// plane leaves. The exit is the widened outline if the line crosses it, else a limit on x or y,
// else the far point itself.
FirePlanePass ComputeFirePlanePass(const eng::Vec3& start, const eng::Vec3& target, const eng::Vec3& forward,
                                   const Polygon* boundary, float inflate) {
  constexpr float kFar = 50000.0f;
  constexpr float kEdge = 32768.0f;
  constexpr float kExit = 32000.0f;
  const eng::Vec3 t{target.x, target.y, 0.0f};
  eng::Vec3 d{t.x - start.x, t.y - start.y, 0.0f};
  float length = std::sqrt(d.x * d.x + d.y * d.y);
  // The negation also catches a NaN length, which a plain comparison with zero would let through.
  if (!(length > 0.0f)) {
    // A plane standing on the target has no direction to it: it flies on along its nose.
    d = {forward.x, forward.y, 0.0f};
    length = std::sqrt(d.x * d.x + d.y * d.y);
    // A nose pointing straight up or down has no direction on the ground either, so the x axis is
    // taken and the division below stays valid.
    if (!(length > 0.0f)) {
      d = {1.0f, 0.0f, 0.0f};
      length = 1.0f;
    }
  }
  // From (0, 0) over the target (4000, 3000) the length is 5000, d becomes (40000, 30000) and the
  // far point is (44000, 33000).
  d = d * (kFar / length);
  const eng::Vec3 f = t + d;
  FirePlanePass pass{d, f};
  if (boundary != nullptr && boundary->GetPointCount() > 0) {
    Polygon inflated;
    // The outline is a temporary helper, so its changes are not recorded for undo.
    inflated.mRecordUndo = false;
    boundary->MakeOuterOutline(inflate, inflated);
    float along = 0.0f;
    int edge = -1;
    if (inflated.FindFirstCrossing(t.x, t.y, f.x, f.y, along, edge)) {
      // The crossing is given as a fraction of the way from the target to the far point: 0.2 puts
      // the exit 10000 beyond the target.
      pass.exit = t + (f - t) * along;
      return pass;
    }
  }
  // Reached without a boundary or without a crossing. The far point (44000, 33000) from above is
  // drawn back along the line to x = 32000, which gives y = 3000 + 30000 * 28000 / 40000 = 24000.
  if (std::fabs(f.x) >= kEdge) {
    pass.exit.x = std::copysign(kExit, f.x);
    pass.exit.y = t.y + d.y * (pass.exit.x - t.x) / d.x;
  } else if (std::fabs(f.y) >= kEdge) {
    // The limit on y is asked only when x stayed inside. If both did, the far point remains the
    // exit: due east from x = -20000 it is x = 30000.
    pass.exit.y = std::copysign(kExit, f.y);
    pass.exit.x = t.x + d.x * (pass.exit.y - t.y) / d.y;
  }
  return pass;
}

eng::Mat3 PreviewRotation(const eng::Vec3& unit, const eng::Vec3& cursor, const eng::Mat3& current) {
  const eng::Vec3 d = cursor - unit;
  // Within 30 the old rotation is kept, as the direction would jump about with small moves of the
  // cursor. A difference in height counts towards the 30 but not in the heading.
  if (d.Length() > 30.0f) return eng::RotationZ(std::atan2(d.y, d.x));
  return current;
}

// Each Make function creates a new command and keeps no pointer to it, so the caller has to take
// it over.
ECommand* MakePickSendDogPositionCommand() { return new PickSendDogPositionCommand(); }
ECommand* MakeLetDownOnRopeCommand() {
  return new LetDownCommand("LetDownOnRope", -1, 13, "PickLetDownOnRopePosition", &RopeHelicopterReady);
}
ECommand* MakePickLetDownOnRopePositionCommand() { return new PickLetDownOnRopePositionCommand(); }
ECommand* MakeLetDownPoliceCommand() {
  // Arming needs the helicopter in the air, unlike the rope variant, whose readiness check does
  // not ask for it.
  return new LetDownCommand("LetDownPolice", AK_VEHICLE, -1, "PickLetDownPolicePosition", &PoliceHelicopterAirborne);
}
ECommand* MakePickLetDownPolicePositionCommand() { return new PickLetDownPolicePositionCommand(); }
ECommand* MakeSendFirePlaneCommand() { return new SendFirePlaneCommand(); }
ECommand* MakePickSendFirePlanePositionCommand() { return new PickSendFirePlanePositionCommand(); }
ECommand* MakePickUseRoadblockPositionCommand() {
  // Free and blocked use the same preview model, so a refused place shows in the result of the
  // test and not in the preview. The person faces the roadblock and gets no steps after placing
  // it.
  return new PlacementCommand("PickUseRoadblockPosition", "UseRoadblock", EQUIP_ROADBLOCK, kRoadblockPreview,
                              kRoadblockPreview, false);
}
ECommand* MakePickHaltPositionCommand() {
  // Here the two previews differ, and the last argument makes the person step aside, face along
  // the tape and halt others.
  return new PlacementCommand("PickHaltPosition", "Halt", EQUIP_BARRIERTAPE, kBarrierTapeFreePreview,
                              kBarrierTapeBlockedPreview, true);
}

const EGenericObject* GetPlacementPreview(const ECommand& command, bool* blocked) {
  // Commands of other classes give null and leave blocked unwritten.
  const auto* placement = dynamic_cast<const PlacementCommand*>(&command);
  if (placement == nullptr) return nullptr;
  if (blocked != nullptr) *blocked = placement->IsPreviewBlocked();
  // The preview still belongs to the command and is destroyed at its next exchange or removal, so
  // do not keep the pointer.
  return placement->GetPreview();
}
