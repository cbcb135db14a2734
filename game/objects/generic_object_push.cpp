// The push operations of a game object (EGenericObjectPushes, generic_object_push.h): one per
// action class, each queuing its class through EActionList::Push (EGenericObject::PushAction) or,
// for a class still to come, its stand-in, which keeps the arguments in the order given here.
#include <cmath>
#include <initializer_list>
#include <memory>

#include "baselib/blstring.h"
#include "game/actions/aim_actions.h"
#include "game/actions/anim_actions.h"
#include "game/actions/arrest_action.h"
#include "game/actions/basket_actions.h"
#include "game/actions/become_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/cannon_actions.h"
#include "game/actions/crane_actions.h"
#include "game/actions/cross_bridge.h"
#include "game/actions/dog_actions.h"
#include "game/actions/equipment_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/fly_to.h"
#include "game/actions/follow_actions.h"
#include "game/actions/house_actions.h"
#include "game/actions/install_actions.h"
#include "game/actions/lift_actions.h"
#include "game/actions/link_actions.h"
#include "game/actions/pick_up_actions.h"
#include "game/actions/point_actions.h"
#include "game/actions/redirect_actions.h"
#include "game/actions/rescue_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/action.h"
#include "engine/math.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/treat_actions.h"
#include "game/actions/throw_actions.h"
#include "game/actions/pull_actions.h"
#include "game/actions/towing_actions.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actions/rope_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/police_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/use_action.h"
#include "game/actors/bridge_install_point.h"
#include "game/objects/generic_object.h"

namespace {

// Queues the action and starts it with `start` (the class's own Init form).
template <class Start>
EAction* PushObjectActionWith(EGenericObject& owner, EActionPushMode mode, bool refusedWhileRagdoll,
                              std::unique_ptr<EAction> action, Start start) {
  // The context points at this function's own copy of the starter, which ends with the function.
  // The initializer may therefore be used only while Push() runs and must not be stored for later.
  EActionList::Initializer init;
  init.context = &start;
  // The lambda captures nothing and recovers the starter's type from the untyped context. This
  // lets one plain initializer carry a different starter type for each caller.
  init.call = [](void* context, EAction& queued) { return (*static_cast<Start*>(context))(queued); };
  // Ownership of the action passes to the list here, so callers work only with the returned
  // pointer. The ragdoll flag is handed over explicitly because this helper knows just the base
  // class and cannot read the constant of the concrete one.
  return EActionList::Push(owner, mode, refusedWhileRagdoll, std::move(action), init);
}

}  // namespace

// The cast is unchecked: it holds only because this class is used as a base of EGenericObject. An
// instance that stood alone would make each push below undefined behaviour.
EGenericObject& EGenericObjectPushes::Self() { return static_cast<EGenericObject&>(*this); }

// --- Without further arguments ---
EAction* EGenericObjectPushes::PushActionStopPulling(EActionPushMode mode) {
  // The pushes in this group hand over nothing but the mode, so the action starts with its owner
  // alone.
  return Self().PushAction<EActionStopPulling>(mode);
}
EAction* EGenericObjectPushes::PushActionDrop(EActionPushMode mode) { return Self().PushAction<EActionDrop>(mode); }
EAction* EGenericObjectPushes::PushActionRemoveEquipment(EActionPushMode mode) {
  return Self().PushAction<EActionRemoveEquipment>(mode);
}
EAction* EGenericObjectPushes::PushActionUnloadPerson(EActionPushMode mode) { return Self().PushAction<EActionUnloadPerson>(mode); }
EAction* EGenericObjectPushes::PushActionPrepareAim(EActionPushMode mode) { return Self().PushAction<EActionPrepareAim>(mode); }
EAction* EGenericObjectPushes::PushActionAimEnd(EActionPushMode mode) { return Self().PushAction<EActionAimEnd>(mode); }
EAction* EGenericObjectPushes::PushActionRedirect(EActionPushMode mode) { return Self().PushAction<EActionRedirect>(mode); }
EAction* EGenericObjectPushes::PushActionUseCannon(EActionPushMode mode) { return Self().PushAction<EActionUseCannon>(mode); }
EAction* EGenericObjectPushes::PushActionStopUseCannon(EActionPushMode mode) {
  return Self().PushAction<EActionStopUseCannon>(mode);
}
EAction* EGenericObjectPushes::PushActionWaterOn(EActionPushMode mode) { return Self().PushAction<EActionWaterOn>(mode); }
EAction* EGenericObjectPushes::PushActionWaterOff(EActionPushMode mode) { return Self().PushAction<EActionWaterOff>(mode); }
EAction* EGenericObjectPushes::PushActionPutInBase(EActionPushMode mode) {
  return Self().PushAction<EActionPutInBase>(mode);
}
EAction* EGenericObjectPushes::PushActionScoutArea(EActionPushMode mode) {
  // --- Doors, repairs, inspection and terrain work: the area scan takes its start in SetOwner ---
  EGenericObject* self = &Self();
  // This queues the same class as PushActionScout(), but without a target. As it goes round
  // PushAction(), the ragdoll constant of the class has to be named here; another action class
  // would need its own constant in this place.
  return PushObjectActionWith(*self, mode, EActionScout::kRefusedWhileRagdoll, std::make_unique<EActionScout>(),
                              [self](EAction& queued) { return queued.SetOwner(self); });
}
// --- Rescue from heights ---
EAction* EGenericObjectPushes::PushActionLetDownEngineer(EActionPushMode mode) {
  return Self().PushAction<EActionLetDownEngineer>(mode);
}
EAction* EGenericObjectPushes::PushActionUnfastenPerson(EActionPushMode mode) {
  return Self().PushAction<EActionUnfastenPerson>(mode);
}
EAction* EGenericObjectPushes::PushActionLetDownPolice(EActionPushMode mode) { return Self().PushAction<EActionLetDownPolice>(mode); }
EAction* EGenericObjectPushes::PushActionUnloadTransEvac(EActionPushMode mode) {
  return Self().PushAction<EActionUnloadTransEvac>(mode);
}
EAction* EGenericObjectPushes::PushActionUnlinkPerson(EActionPushMode mode) {
  return Self().PushAction<EActionUnlinkPerson>(mode);
}
EAction* EGenericObjectPushes::PushActionDeinstall(EActionPushMode mode) {
  return Self().PushAction<EActionDeinstall>(mode);
}
EAction* EGenericObjectPushes::PushActionBasketUp(EActionPushMode mode) { return Self().PushAction<EActionBasketUp>(mode); }
EAction* EGenericObjectPushes::PushActionEmptyBoat(EActionPushMode mode) { return Self().PushAction<EActionEmptyBoat>(mode); }

// --- With an object ---
EAction* EGenericObjectPushes::PushActionMoveWithHose(EActionPushMode mode, EGenericObject* target) {
  // The two overloads queue one class, and the arguments choose between its start forms: an object
  // here, three coordinates below.
  return Self().PushAction<EActionMoveWithHose>(mode, target);
}
EAction* EGenericObjectPushes::PushActionMoveWithHose(EActionPushMode mode, const eng::Vec4& point) {
  // The point's w is dropped; only x, y and z reach the action.
  return Self().PushAction<EActionMoveWithHose>(mode, point.x, point.y, point.z);
}
EAction* EGenericObjectPushes::PushActionPull(EActionPushMode mode, EGenericObject* target) {
  // The target goes on as given, null included. Pushes in this group that turn null away do so
  // with a test of their own.
  return Self().PushAction<EActionPull>(mode, target);
}
EAction* EGenericObjectPushes::PushActionPickUp(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionPickUp>(mode, target);
}
EAction* EGenericObjectPushes::PushActionLoadUp(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionLoadUp>(mode, target);
}
EAction* EGenericObjectPushes::PushActionPlanate(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionPlanate>(mode, target);
}
EAction* EGenericObjectPushes::PushActionAskPerson(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionAskPerson>(mode, target);
}
EAction* EGenericObjectPushes::PushActionNegotiate(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionNegotiate>(mode, target);
}
EAction* EGenericObjectPushes::PushActionInstall(EActionPushMode mode, Actor* target) {
  // A game object is what the turntable ladder installs on; the bridge layer installs at a bridge
  // install point.
  if (target == nullptr) return nullptr;
  // Only null is turned away at this level. The parameter is an Actor, wider than the game objects
  // most pushes take, and its kind is not tested before the action gets it.
  return Self().PushAction<EActionInstall>(mode, target);
}
EAction* EGenericObjectPushes::PushActionPutInCar(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionPutInCar>(mode, target);
}
EAction* EGenericObjectPushes::PushActionEnterHouse(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionEnterHouse>(mode, target);
}
EAction* EGenericObjectPushes::PushActionLeaveHouse(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionLeaveHouse>(mode, target);
}
EAction* EGenericObjectPushes::PushActionTurnBase(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionTurnBase>(mode, target);
}
EAction* EGenericObjectPushes::PushActionCool(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionCool>(mode, target);
}
EAction* EGenericObjectPushes::PushActionEvacuate(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionEvacuate>(mode, target);
}
EAction* EGenericObjectPushes::PushActionLiftWithRope(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionLiftWithRope>(mode, target);
}
EAction* EGenericObjectPushes::PushActionUse(EActionPushMode mode, EGenericObject* target) {
  // The trailing 0 is a constant of this push; callers cannot choose another value through it.
  return Self().PushAction<EActionUse>(mode, target, 0.0f);
}
EAction* EGenericObjectPushes::PushActionHeliFollow(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionHeliFollow>(mode, target);
}
EAction* EGenericObjectPushes::PushActionCrossBridge(EActionPushMode mode, Actor* bridgePoint) {
  // The kind must be tested before the unchecked cast below, and null before the kind is read. Any
  // other actor gives null, and nothing is queued.
  if (bridgePoint == nullptr || bridgePoint->GetKind() != AK_BRIDGE_INSTALL_POINT) return nullptr;
  return Self().PushAction<EActionCrossBridge>(mode, static_cast<BridgeInstallPoint*>(bridgePoint));
}
EAction* EGenericObjectPushes::PushActionExamineVehicle(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionExamineVehicle>(mode, target);
}
EAction* EGenericObjectPushes::PushActionScout(EActionPushMode mode, EGenericObject* target) {
  // With a target the ordinary start form is used; PushActionScoutArea() is the way to queue this
  // class without one.
  return Self().PushAction<EActionScout>(mode, target);
}
EAction* EGenericObjectPushes::PushActionEvacuatePerson(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionEvacuatePerson>(mode, target);
}
EAction* EGenericObjectPushes::PushActionEquipmentToObject(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionEquipmentToObject>(mode, target);
}
EAction* EGenericObjectPushes::PushActionCheckFreeConnector(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionCheckFreeConnector>(mode, target);
}
EAction* EGenericObjectPushes::PushActionEnterCar(EActionPushMode mode, EGenericObject* vehicle) {
  return Self().PushAction<EActionEnterCar>(mode, vehicle);
}
EAction* EGenericObjectPushes::PushActionLiftPerson(EActionPushMode mode, EGenericObject* person) {
  return Self().PushAction<EActionLiftPerson>(mode, person);
}
EAction* EGenericObjectPushes::PushActionLinkPerson(EActionPushMode mode, EGenericObject* person) {
  return Self().PushAction<EActionLinkPerson>(mode, person);
}
EAction* EGenericObjectPushes::PushActionRepair(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionRepair>(mode, target);
}
EAction* EGenericObjectPushes::PushActionEnterBasket(EActionPushMode mode, EGenericObject* vehicle) {
  return Self().PushAction<EActionEnterBasket>(mode, vehicle);
}
EAction* EGenericObjectPushes::PushActionLiftWithCrane(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionLiftWithCrane>(mode, target);
}
EAction* EGenericObjectPushes::PushActionCallDog(EActionPushMode mode, EGenericObject* person) {
  return Self().PushAction<EActionCallDog>(mode, person);
}
EAction* EGenericObjectPushes::PushActionWolfAttack(EActionPushMode mode, EGenericObject* attacked) {
  // The short form fills in both switches as off and the default bite share, then goes through the
  // full form, so that the conversion of the switches stays in one place.
  return PushActionWolfAttack(mode, attacked, 0, 0, animal_actions::kDefaultBiteShare);
}
EAction* EGenericObjectPushes::PushActionWolfAttack(EActionPushMode mode, EGenericObject* attacked, uint8_t dog,
                                                   uint8_t maul, float hurtFactor) {
  // The byte switches become bool here, so any value other than 0 counts as on: 2 starts the same
  // attack as 1.
  return Self().PushAction<EActionWolfAttack>(mode, attacked, dog != 0, maul != 0, hurtFactor);
}
EAction* EGenericObjectPushes::PushActionJumpOnPad(EActionPushMode mode, EGenericObject* target) {
  return Self().PushAction<EActionJumpOnPad>(mode, target);
}
EAction* EGenericObjectPushes::PushActionShoot(EActionPushMode mode, EGenericObject* target) {
  // The last argument is always -1 from here; this push offers no way to pass another.
  return Self().PushAction<EActionShoot>(mode, target, -1);
}

// --- With an object and numbers ---
EAction* EGenericObjectPushes::PushActionPush(EActionPushMode mode, EGenericObject* target, float value) {
  return Self().PushAction<EActionPush>(mode, target, value);
}
EAction* EGenericObjectPushes::PushActionExtinguish(EActionPushMode mode, EGenericObject* target, float strength) {
  return Self().PushAction<EActionExtinguish>(mode, target, strength);
}
EAction* EGenericObjectPushes::PushActionTurnTo(EActionPushMode mode, EGenericObject* target, float turnTime) {
  // The time is the caller's here, whereas PushActionTurnToPosition() queues the same class with a
  // time of 0.
  return Self().PushAction<EActionTurnTo>(mode, target, turnTime);
}
EAction* EGenericObjectPushes::PushActionAim(EActionPushMode mode, EGenericObject* target, float range) {
  return Self().PushAction<EActionAim>(mode, target, range);
}
EAction* EGenericObjectPushes::PushActionCheckVictim(EActionPushMode mode, EGenericObject* victim, float duration) {
  return Self().PushAction<EActionCheckVictim>(mode, victim, duration);
}
EAction* EGenericObjectPushes::PushActionOpenDoor(EActionPushMode mode, EGenericObject* target, int32_t value) {
  // The value stays a full integer, unlike the switches of several pushes below that are reduced
  // to on or off, so 1 and 2 remain different for the action.
  return Self().PushAction<EActionOpenDoor>(mode, target, value);
}
EAction* EGenericObjectPushes::PushActionWolfpackWait(EActionPushMode mode, EGenericObject* target, int32_t value) {
  // Only a zone (a virtual object) takes a pack; a game object is refused by the action.
  return Self().PushAction<EActionWolfpackWait>(mode, target, value);
}
EAction* EGenericObjectPushes::PushActionFlyTo(EActionPushMode mode, EGenericObject* target, int32_t landing) {
  // The target's position is read below, so null has to be refused before that; nothing is queued
  // then.
  if (target == nullptr) return nullptr;
  // The flight keeps the heading the object has now (radians, as vehicles keep it).
  const eng::Vec3 forward = Self().mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
  // The angle is measured from the x axis towards the y axis: a forward direction of (0, 1) gives
  // about 1.571, and (-1, 0) about 3.142. The height part of the direction is ignored.
  const float heading = std::atan2(forward.y, forward.x);
  // The position is copied at the moment of the push. The action receives a point and not the
  // object, so a target that moves afterwards does not shift this destination.
  const eng::Vec4 point{target->mPosition.x, target->mPosition.y, target->mPosition.z, 1.0f};
  // Any landing value other than 0 asks for a landing.
  return Self().PushAction<EActionFlyTo>(mode, point, landing != 0, heading);
}
EAction* EGenericObjectPushes::PushActionTreatPerson(EActionPushMode mode, EGenericObject* patient, int32_t basicCareOnly) {
  // Any value other than 0 limits the treatment to basic care. The final false is constant for
  // this push.
  return Self().PushAction<EActionTreatPerson>(mode, patient, basicCareOnly != 0, false);
}
EAction* EGenericObjectPushes::PushActionFistFight(EActionPushMode mode, EGenericObject* opponent, int32_t value) {
  // The integer is reduced to on or off, and the factor at the end is always 1 from here.
  return Self().PushAction<EActionFistFight>(mode, opponent, value != 0, 1.0f);
}
EAction* EGenericObjectPushes::PushActionArrestPerson(EActionPushMode mode, EGenericObject* target, bool fight) {
  return Self().PushAction<EActionArrestPerson>(mode, target, fight);
}
EAction* EGenericObjectPushes::PushActionCannonExtinguish(EActionPushMode mode, EGenericObject* target, float strength,
                                                    bool cooling) {
  return Self().PushAction<EActionCannonExtinguish>(mode, target, strength, cooling);
}
EAction* EGenericObjectPushes::PushActionContaminationByObject(EActionPushMode mode, EGenericObject* source, int32_t kind,
                                                         float radius) {
  // The cast keeps the bits, so a negative kind arrives as a large unsigned number: -1 becomes
  // 4294967295.
  return Self().PushAction<EActionContaminationByObject>(mode, source, static_cast<uint32_t>(kind), radius);
}
EAction* EGenericObjectPushes::PushActionLeaveCar(EActionPushMode mode, EGenericObject* vehicle, int32_t exit,
                                            int32_t place) {
  // Exit and place are both plain integers, so swapping them would compile without complaint; keep
  // this order, exit first.
  return Self().PushAction<EActionLeaveCar>(mode, vehicle, exit, place);
}
EAction* EGenericObjectPushes::PushActionRotateTarget(EActionPushMode mode, EGenericObject* target, float a, float b,
                                                float c, float duration) {
  // Four floats follow each other here, and the compiler cannot tell them apart. The duration has
  // to stay last.
  return Self().PushAction<EActionRotateTarget>(mode, target, a, b, c, duration);
}
EAction* EGenericObjectPushes::PushActionMoveBucket(EActionPushMode mode, EGenericObject* unused, bool wanted) {
  (void)unused;
  // Only the switch reaches the action. The object parameter has no effect, so passing null for it
  // changes nothing.
  return Self().PushAction<EActionMoveBucket>(mode, wanted);
}
EAction* EGenericObjectPushes::PushActionMoveToPoint(EActionPushMode mode, EGenericObject* marker,
                                               const eng::Vec4& position, const eng::Mat3& rotation, float endSpeed,
                                               float duration) {
  (void)marker;
  // The marker is not handed on: the destination comes wholly from the given position and
  // rotation, even if the marker stands elsewhere. End speed comes before duration, and both are
  // floats.
  return Self().PushAction<EActionMoveToPoint>(mode, position, rotation, endSpeed, duration);
}
// --- Hoses and equipment ---
// The further object (a door, a connector) is the use's data value by its identifier, 0 without.
EAction* EGenericObjectPushes::PushActionUseEquipmentOn(EActionPushMode mode, EGenericObject* target,
                                                  EGenericObject* further, float value) {
  // The further object may be null, as 0 stands for it. Passing its identifier instead of a
  // pointer means the queued action does not depend on that pointer staying valid.
  return Self().PushAction<EActionUseEquipment>(mode, target, further != nullptr ? further->GetId() : 0, value);
}

// --- With a point ---
EAction* EGenericObjectPushes::PushActionThrow(EActionPushMode mode, float x, float y, float z) {
  // The coordinates go on as three separate floats, the form this action is started with;
  // PushActionThrowStone() below packs them into a vector instead.
  return Self().PushAction<EActionThrow>(mode, x, y, z);
}
EAction* EGenericObjectPushes::PushActionMoveWithDog(EActionPushMode mode, float x, float y, float z) {
  return Self().PushAction<EActionMoveWithDog>(mode, x, y, z);
}
EAction* EGenericObjectPushes::PushActionThrowStone(EActionPushMode mode, float x, float y, float z, float waitTime) {
  // The coordinates are joined into one vector, so the waiting time is the only loose number and
  // cannot be mistaken for a coordinate.
  return Self().PushAction<EActionThrowStone>(mode, eng::Vec3{x, y, z}, waitTime);
}
EAction* EGenericObjectPushes::PushActionUseEquipment(EActionPushMode mode, const eng::Vec4& point, float value) {
  // This queues the same class as PushActionUseEquipmentOn(); a vector in place of the object
  // selects the start form for a point. The point's w is left out.
  return Self().PushAction<EActionUseEquipment>(mode, eng::Vec3{point.x, point.y, point.z}, value);
}
EAction* EGenericObjectPushes::PushActionSendPeople(EActionPushMode mode, float value, const eng::Vec4& point) {
  // The value comes before the point, the reverse of the neighbouring pushes, and the point keeps
  // all four components.
  return Self().PushAction<EActionSendPeople>(mode, value, point);
}
EAction* EGenericObjectPushes::PushActionThrowMolotov(EActionPushMode mode, const eng::Vec4& point, float value,
                                                     float radius, int32_t eventId) {
  // The point loses its w here, while value, radius and event identifier go on unchanged. Value
  // and radius are both floats, so their order matters.
  return Self().PushAction<EActionThrowMolotov>(mode, eng::Vec3{point.x, point.y, point.z}, value, radius, eventId);
}
EAction* EGenericObjectPushes::PushActionTurnToPosition(EActionPushMode mode, float x, float y, float z) {
  // The class is shared with PushActionTurnTo(), and the three coordinates select its other start
  // form. The 0 at the end fills the place that the turn time has there.
  return Self().PushAction<EActionTurnTo>(mode, x, y, z, 0.0f);
}
EAction* EGenericObjectPushes::PushActionBasketDown(EActionPushMode mode, float x, float y, float z) {
  return Self().PushAction<EActionBasketDown>(mode, x, y, z);
}
EAction* EGenericObjectPushes::PushActionLetDownOnRope(EActionPushMode mode, float x, float y, float z) {
  return Self().PushAction<EActionLetDownOnRope>(mode, x, y, z);
}
EAction* EGenericObjectPushes::PushActionDropWithCrane(EActionPushMode mode, float x, float y, float z) {
  return Self().PushAction<EActionDropWithCrane>(mode, x, y, z);
}
EAction* EGenericObjectPushes::PushActionJump(EActionPushMode mode, float x, float y, float z, int32_t value) {
  // The last argument is a switch: 0 is off, and any other value, negative ones included, is on.
  return Self().PushAction<EActionJump>(mode, x, y, z, value != 0);
}

// --- With numbers ---
EAction* EGenericObjectPushes::PushActionDogDig(EActionPushMode mode, float value) {
  return Self().PushAction<EActionDogDig>(mode, value);
}
EAction* EGenericObjectPushes::PushActionAppear(EActionPushMode mode, float speed) {
  return Self().PushAction<EActionAppear>(mode, speed);
}
EAction* EGenericObjectPushes::PushActionDive(EActionPushMode mode, float value) {
  return Self().PushAction<EActionDive>(mode, value);
}
EAction* EGenericObjectPushes::PushActionUnload(EActionPushMode mode, int32_t value) {
  // The integer is handed on whole and not reduced to a switch, so its exact value reaches the
  // action.
  return Self().PushAction<EActionUnload>(mode, value);
}
EAction* EGenericObjectPushes::PushActionLightOn(EActionPushMode mode, int32_t value) {
  // Any value other than 0 becomes true, so -1 works like 1.
  return Self().PushAction<EActionLightOn>(mode, value != 0);
}
EAction* EGenericObjectPushes::PushActionEquipWeapon(EActionPushMode mode, int32_t weapon) {
  // Only whether the number is 0 reaches the action, not which weapon was named: 3 and 7 start the
  // same action, and 0 starts the opposite case.
  return Self().PushAction<EActionEquipWeapon>(mode, weapon != 0);
}
EAction* EGenericObjectPushes::PushActionRedirectCar(EActionPushMode mode, int32_t keepLane, int32_t replanFirst) {
  // Both numbers are reduced to switches separately, and once they are bool the compiler cannot
  // notice a swap. Keep the lane switch first.
  return Self().PushAction<EActionRedirectCar>(mode, keepLane != 0, replanFirst != 0);
}
EAction* EGenericObjectPushes::PushActionLiftDown(EActionPushMode mode, float a, float b, int32_t value) {
  // The two floats pass unchanged and in order; just the trailing integer is reduced to on or off.
  return Self().PushAction<EActionLiftDown>(mode, a, b, value != 0);
}
// The source object may be null and is handed on as it is. The equipment kind is cast to unsigned
// with its bits kept, and the final false is constant for this push.
EAction* EGenericObjectPushes::PushActionGetEquipment(EActionPushMode mode, EGenericObject* from, int32_t equipment) {
  // Without a source object only the kinds not kept in a vehicle can be fetched.
  return Self().PushAction<EActionGetEquipment>(mode, from, static_cast<uint32_t>(equipment), false);
}

// --- With a name ---
EAction* EGenericObjectPushes::PushActionInterruptAnim(EActionPushMode mode, const char* animation) {
  // This form has no duration and leaves the last switch off; PushActionInterruptAnimTimed()
  // queues the same class with a duration. The name pointer is passed on as received, without
  // replacing null.
  return Self().PushAction<EActionInterruptAnim>(mode, animation, false);
}
EAction* EGenericObjectPushes::PushActionInterruptAnimTimed(EActionPushMode mode, const char* animation, float duration,
                                                      bool resumeIdle) {
  EGenericObject* self = &Self();
  // The class is started through InitTimed(), which PushAction() is not told about, so the action
  // is built here and given its own starter. That starter captures this function's variables by
  // reference and is valid only until Push() returns.
  return PushObjectActionWith(*self, mode, EActionInterruptAnim::kRefusedWhileRagdoll,
                              std::make_unique<EActionInterruptAnim>(), [&](EAction& queued) {
                                // The list hands the starter the base type. The unchecked cast
                                // holds because the queued action is the one built just above;
                                // changing the class there means changing it here too.
                                return static_cast<EActionInterruptAnim&>(queued).InitTimed(self, animation, duration,
                                                                                            resumeIdle);
                              });
}
EAction* EGenericObjectPushes::PushActionEmitParticles(EActionPushMode mode, const char* effect, float duration) {
  // The effect name goes on as the caller's pointer, with no replacement for null as the command
  // pushes below make.
  return Self().PushAction<EActionEmitParticles>(mode, effect, duration);
}
EAction* EGenericObjectPushes::PushActionUsePath(EActionPushMode mode, const char* path, float speed, int32_t laneFlag) {
  // The lane number is used as a switch: any value other than 0 is on. Path and speed are passed
  // as given.
  return Self().PushAction<EActionUsePath>(mode, path, speed, laneFlag != 0);
}
EAction* EGenericObjectPushes::PushActionExecuteCommand(EActionPushMode mode, const char* command, EGenericObject* target,
                                                  int32_t parameter, bool checkTarget) {
  // A null command becomes an empty name, so the action is started with a real string. The local
  // string lives until the function returns, which covers the whole push, but its text pointer
  // must not be kept beyond that.
  const BLString name(command != nullptr ? command : "");
  // The parameter goes on as a full integer and the target as given, null included.
  return Self().PushAction<EActionExecuteCommand>(mode, name.GetText(), target, parameter, checkTarget);
}
EAction* EGenericObjectPushes::PushActionExecuteCommandEx(EActionPushMode mode, const char* command,
                                                    const eng::Vec4& point) {
  // Null is replaced as in PushActionExecuteCommand(). The string has to be declared outside the
  // starter, which reads it by reference during the push.
  const BLString name(command != nullptr ? command : "");
  EGenericObject* self = &Self();
  // The command is started at a point through InitAtPosition() instead of on a target object,
  // which is why the helper with its own starter is used. The ragdoll constant must belong to the
  // same class as the action built here.
  return PushObjectActionWith(*self, mode, EActionExecuteCommand::kRefusedWhileRagdoll,
                              std::make_unique<EActionExecuteCommand>(), [&](EAction& queued) {
                                // The starter returns the result of InitAtPosition() to the list,
                                // as the other starters do with theirs, so the outcome of the
                                // start is not lost.
                                return static_cast<EActionExecuteCommand&>(queued).InitAtPosition(self, name.GetText(),
                                                                                                  point);
                              });
}
