// The action orders of the generic object handle: each runs its row of the order table
// (game/commands/action_orders.cpp).
#include "game/commands/action_orders.h"
#include "game/commands/generic_object_handle.h"

// Gives callers one typed method per action a game object can be ordered to do, and turns the
// typed parameters into one common form. Each method packs its parameters into an ActionOrderArgs,
// names its own kOrder constant and returns the EAction pointer RunActionOrder gives back. Objects
// travel in target, positions in point, ids in id, strings in name, floats in f, and integers in
// d, with bools in flag. The methods keep no state and check nothing, so null pointers and odd
// values reach RunActionOrder unchanged. A slot's meaning depends on the constant, so the packing
// here and the code reading it must change together.
EAction* GenericObject::PushActionNOP(EActionPushMode mode) {
  return RunActionOrder(kOrderNOP, mode, ActionOrderArgs{});
}
// The bool goes into flag, while integer options elsewhere go into d. Code handling this order has
// to look for plan in flag; d keeps its default here.
EAction* GenericObject::MoveToPosition(EActionPushMode mode, const eng::Vec3& point, bool plan) {
  return RunActionOrder(kOrderMoveToPosition, mode, ActionOrderArgs{.point = point, .flag = plan});
}
// The destination is an object pointer, so point stays at its default. approachKind takes d[0],
// the same place MoveToActor uses, which lets both orders be read alike apart from how the
// destination is named.
EAction* GenericObject::MoveToObject(EActionPushMode mode, const GameObject* target, int32_t approachKind) {
  return RunActionOrder(kOrderMoveToObject, mode, ActionOrderArgs{.target = target, .d = {approachKind}});
}
// Takes the destination as a number and leaves target unset. The id is not looked up here, so an
// id that matches nothing is not noticed at this level.
EAction* GenericObject::MoveToActor(EActionPushMode mode, int32_t id, int32_t approachKind) {
  return RunActionOrder(kOrderMoveToActor, mode, ActionOrderArgs{.id = id, .d = {approachKind}});
}
// Both distances are floats, so swapping them still compiles. The order is range in f[0] and
// approachDistance in f[1]: a call with 5.0 and 1.5 sends f = {5.0, 1.5}.
EAction* GenericObject::PushActionFindPathTo(EActionPushMode mode, const GameObject* target, float range, float approachDistance) {
  return RunActionOrder(kOrderFindPathTo, mode, ActionOrderArgs{.target = target, .f = {range, approachDistance}});
}
EAction* GenericObject::PushActionSwitchAnim(EActionPushMode mode, const char* animation) {
  return RunActionOrder(kOrderSwitchAnim, mode, ActionOrderArgs{.name = animation});
}
// hide is passed as the integer it is, not reduced to 0 or 1. A caller that passes 2 has 2
// delivered in d[0], so the value must already be one the order understands.
EAction* GenericObject::PushActionShowHide(EActionPushMode mode, int32_t hide) {
  return RunActionOrder(kOrderShowHide, mode, ActionOrderArgs{.d = {hide}});
}
// The vehicle travels in the general target slot. Parameter names such as vehicle, person or house
// document the expected kind of object, but the type is plain GameObject and nothing here enforces
// it.
EAction* GenericObject::PushActionEnterCar(EActionPushMode mode, const GameObject* vehicle) {
  return RunActionOrder(kOrderEnterCar, mode, ActionOrderArgs{.target = vehicle});
}
EAction* GenericObject::PushActionPull(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderPull, mode, ActionOrderArgs{.target = target});
}
EAction* GenericObject::PushActionStopPulling(EActionPushMode mode) {
  return RunActionOrder(kOrderStopPulling, mode, ActionOrderArgs{});
}
// exit and place share the integer list, in that order. Calling with exit 2 and place 0 sends d =
// {2, 0}; reversing them would compile and silently select something else.
EAction* GenericObject::PushActionLeaveCar(EActionPushMode mode, const GameObject* vehicle, int32_t exit, int32_t place) {
  return RunActionOrder(kOrderLeaveCar, mode, ActionOrderArgs{.target = vehicle, .d = {exit, place}});
}
EAction* GenericObject::PushActionPickUp(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderPickUp, mode, ActionOrderArgs{.target = target});
}
EAction* GenericObject::PushActionPush(EActionPushMode mode, const GameObject* target, float value) {
  return RunActionOrder(kOrderPush, mode, ActionOrderArgs{.target = target, .f = {value}});
}
EAction* GenericObject::PushActionDrop(EActionPushMode mode) {
  return RunActionOrder(kOrderDrop, mode, ActionOrderArgs{});
}
// source fills the target slot, so for this order target is the object named as the source, not
// the one receiving the order. The equipment number goes in d[0].
EAction* GenericObject::PushActionGetEquipment(EActionPushMode mode, const GameObject* source, int32_t equipment) {
  return RunActionOrder(kOrderGetEquipment, mode, ActionOrderArgs{.target = source, .d = {equipment}});
}
EAction* GenericObject::PushActionRemoveEquipment(EActionPushMode mode) {
  return RunActionOrder(kOrderRemoveEquipment, mode, ActionOrderArgs{});
}
// strength sits in f[0], the same position PushActionCannonExtinguish uses for its own strength.
EAction* GenericObject::PushActionExtinguish(EActionPushMode mode, const GameObject* target, float strength) {
  return RunActionOrder(kOrderExtinguish, mode, ActionOrderArgs{.target = target, .f = {strength}});
}
EAction* GenericObject::PushActionTag(EActionPushMode mode, const char* tag) {
  return RunActionOrder(kOrderTag, mode, ActionOrderArgs{.name = tag});
}
EAction* GenericObject::PushActionLoadUp(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderLoadUp, mode, ActionOrderArgs{.target = target});
}
// No object is given with this order; the integer in d[0] is all that the caller can vary besides
// the push mode.
EAction* GenericObject::PushActionUnload(EActionPushMode mode, int32_t value) {
  return RunActionOrder(kOrderUnload, mode, ActionOrderArgs{.d = {value}});
}
EAction* GenericObject::PushActionMoveBucket(EActionPushMode mode, const GameObject* target, int32_t wanted) {
  return RunActionOrder(kOrderMoveBucket, mode, ActionOrderArgs{.target = target, .d = {wanted}});
}
EAction* GenericObject::PushActionPlanate(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderPlanate, mode, ActionOrderArgs{.target = target});
}
EAction* GenericObject::PushActionUnloadPerson(EActionPushMode mode) {
  return RunActionOrder(kOrderUnloadPerson, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionReturnToBase(EActionPushMode mode) {
  return RunActionOrder(kOrderReturnToBase, mode, ActionOrderArgs{});
}
// basicCareOnly reads like a yes or no choice but is an int32_t, so it is stored in d[0]. Looking
// for it in flag would find only the default.
EAction* GenericObject::PushActionTreatPerson(EActionPushMode mode, const GameObject* patient, int32_t basicCareOnly) {
  return RunActionOrder(kOrderTreatPerson, mode, ActionOrderArgs{.target = patient, .d = {basicCareOnly}});
}
EAction* GenericObject::PushActionUnlinkPerson(EActionPushMode mode) {
  return RunActionOrder(kOrderUnlinkPerson, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionArrestPerson(EActionPushMode mode, const GameObject* person, int32_t fight) {
  return RunActionOrder(kOrderArrestPerson, mode, ActionOrderArgs{.target = person, .d = {fight}});
}
EAction* GenericObject::PushActionAskPerson(EActionPushMode mode, const GameObject* person) {
  return RunActionOrder(kOrderAskPerson, mode, ActionOrderArgs{.target = person});
}
EAction* GenericObject::PushActionLiftPerson(EActionPushMode mode, const GameObject* person) {
  return RunActionOrder(kOrderLiftPerson, mode, ActionOrderArgs{.target = person});
}
// The one order here that names two objects, and so the only one to fill other. Both parameters
// have the same pointer type, so the compiler cannot catch a swap: target comes first, further
// second.
EAction* GenericObject::PushActionUseEquipmentOn(EActionPushMode mode, const GameObject* target, const GameObject* further, float value) {
  return RunActionOrder(kOrderUseEquipmentOn, mode, ActionOrderArgs{.target = target, .other = further, .f = {value}});
}
// The counterpart of PushActionUseEquipmentOn for a place instead of an object. target and other
// stay at their defaults, while value keeps its position in f[0].
EAction* GenericObject::PushActionUseEquipment(EActionPushMode mode, const eng::Vec3& point, float value) {
  return RunActionOrder(kOrderUseEquipment, mode, ActionOrderArgs{.point = point, .f = {value}});
}
// The time is forwarded without scaling: 2.5 arrives as 2.5 in f[0]. A caller holding another unit
// has to convert it first.
EAction* GenericObject::PushActionWait(EActionPushMode mode, float seconds) {
  return RunActionOrder(kOrderWait, mode, ActionOrderArgs{.f = {seconds}});
}
EAction* GenericObject::PushActionTurnTo(EActionPushMode mode, const GameObject* target, float turnTime) {
  return RunActionOrder(kOrderTurnTo, mode, ActionOrderArgs{.target = target, .f = {turnTime}});
}
// Differs from PushActionTurnTo only in giving a fixed position in point rather than an object in
// target. turnTime stays in f[0] for both.
EAction* GenericObject::PushActionTurnToPosition(EActionPushMode mode, const eng::Vec3& point, float turnTime) {
  return RunActionOrder(kOrderTurnToPosition, mode, ActionOrderArgs{.point = point, .f = {turnTime}});
}
EAction* GenericObject::PushActionAim(EActionPushMode mode, const GameObject* target, float range) {
  return RunActionOrder(kOrderAim, mode, ActionOrderArgs{.target = target, .f = {range}});
}
EAction* GenericObject::PushActionPrepareAim(EActionPushMode mode) {
  return RunActionOrder(kOrderPrepareAim, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionAimEnd(EActionPushMode mode) {
  return RunActionOrder(kOrderAimEnd, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionThrow(EActionPushMode mode, const eng::Vec3& point) {
  return RunActionOrder(kOrderThrow, mode, ActionOrderArgs{.point = point});
}
EAction* GenericObject::PushActionEquipWeapon(EActionPushMode mode, int32_t weapon) {
  return RunActionOrder(kOrderEquipWeapon, mode, ActionOrderArgs{.d = {weapon}});
}
EAction* GenericObject::PushActionShoot(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderShoot, mode, ActionOrderArgs{.target = target});
}
// Uses an id where PushActionShoot uses a pointer. The two have separate constants because one
// fills id and the other target, and neither sets the slot the other relies on.
EAction* GenericObject::PushActionShootAt(EActionPushMode mode, int32_t id) {
  return RunActionOrder(kOrderShootAt, mode, ActionOrderArgs{.id = id});
}
EAction* GenericObject::PushActionRedirect(EActionPushMode mode) {
  return RunActionOrder(kOrderRedirect, mode, ActionOrderArgs{});
}
// Two integers of the same type, so position is what tells them apart. Passing keepLane 1 and
// replanFirst 0 sends d = {1, 0}.
EAction* GenericObject::PushActionRedirectCar(EActionPushMode mode, int32_t keepLane, int32_t replanFirst) {
  return RunActionOrder(kOrderRedirectCar, mode, ActionOrderArgs{.d = {keepLane, replanFirst}});
}
EAction* GenericObject::PushActionNegotiate(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderNegotiate, mode, ActionOrderArgs{.target = target});
}
EAction* GenericObject::PushActionRepair(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderRepair, mode, ActionOrderArgs{.target = target});
}
// Fills three kinds of slot at once. Designated initializers must follow the order in which the
// struct declares its members, so name, f and d have to stay in this sequence or the code will not
// compile.
EAction* GenericObject::PushActionUsePath(EActionPushMode mode, const char* path, float speed, int32_t laneFlag) {
  return RunActionOrder(kOrderUsePath, mode, ActionOrderArgs{.name = path, .f = {speed}, .d = {laneFlag}});
}
// landing is a bool here and goes into flag, which leaves f[0] for heading and d unused.
EAction* GenericObject::PushActionFlyToPoint(EActionPushMode mode, const eng::Vec3& point, bool landing, float heading) {
  return RunActionOrder(kOrderFlyToPoint, mode, ActionOrderArgs{.point = point, .flag = landing, .f = {heading}});
}
// landing is an int32_t here and goes into d[0], unlike PushActionFlyToPoint, which puts its
// landing in flag. Code shared by the two orders must read each from its own slot.
EAction* GenericObject::PushActionFlyTo(EActionPushMode mode, const GameObject* target, int32_t landing) {
  return RunActionOrder(kOrderFlyTo, mode, ActionOrderArgs{.target = target, .d = {landing}});
}
EAction* GenericObject::PushActionInstallOn(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderInstallOn, mode, ActionOrderArgs{.target = target});
}
// The bridge point is given by number in id, as in PushActionCrossBridge, so the same number can
// be handed to both orders.
EAction* GenericObject::PushActionInstall(EActionPushMode mode, int32_t bridgePointId) {
  return RunActionOrder(kOrderInstall, mode, ActionOrderArgs{.id = bridgePointId});
}
EAction* GenericObject::PushActionDeinstall(EActionPushMode mode) {
  return RunActionOrder(kOrderDeinstall, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionDeleteOwner(EActionPushMode mode) {
  return RunActionOrder(kOrderDeleteOwner, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionEmitParticles(EActionPushMode mode, const char* effect, float duration) {
  return RunActionOrder(kOrderEmitParticles, mode, ActionOrderArgs{.name = effect, .f = {duration}});
}
EAction* GenericObject::PushActionMoveWithHose(EActionPushMode mode, const eng::Vec3& point) {
  return RunActionOrder(kOrderMoveWithHose, mode, ActionOrderArgs{.point = point});
}
EAction* GenericObject::PushActionMoveWithDog(EActionPushMode mode, const eng::Vec3& point) {
  return RunActionOrder(kOrderMoveWithDog, mode, ActionOrderArgs{.point = point});
}
EAction* GenericObject::PushActionPutInCar(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderPutInCar, mode, ActionOrderArgs{.target = target});
}
EAction* GenericObject::PushActionOpenDoor(EActionPushMode mode, const GameObject* house, int32_t value) {
  return RunActionOrder(kOrderOpenDoor, mode, ActionOrderArgs{.target = house, .d = {value}});
}
EAction* GenericObject::PushActionEnterBasket(EActionPushMode mode, const GameObject* vehicle) {
  return RunActionOrder(kOrderEnterBasket, mode, ActionOrderArgs{.target = vehicle});
}
EAction* GenericObject::PushActionBasketDown(EActionPushMode mode, const eng::Vec3& point) {
  return RunActionOrder(kOrderBasketDown, mode, ActionOrderArgs{.point = point});
}
EAction* GenericObject::PushActionBasketUp(EActionPushMode mode) {
  return RunActionOrder(kOrderBasketUp, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionEnterHouse(EActionPushMode mode, const GameObject* house) {
  return RunActionOrder(kOrderEnterHouse, mode, ActionOrderArgs{.target = house});
}
EAction* GenericObject::PushActionEnterHouseById(EActionPushMode mode, int32_t id) {
  return RunActionOrder(kOrderEnterHouseById, mode, ActionOrderArgs{.id = id});
}
EAction* GenericObject::PushActionLeaveHouse(EActionPushMode mode, const GameObject* house) {
  return RunActionOrder(kOrderLeaveHouse, mode, ActionOrderArgs{.target = house});
}
EAction* GenericObject::PushActionUseCannon(EActionPushMode mode) {
  return RunActionOrder(kOrderUseCannon, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionStopUseCannon(EActionPushMode mode) {
  return RunActionOrder(kOrderStopUseCannon, mode, ActionOrderArgs{});
}
// Carries strength in f[0] like PushActionExtinguish and adds cooling in d[0]. The signature and
// the initializer happen to list them in the same order, but they land in separate lists.
EAction* GenericObject::PushActionCannonExtinguish(EActionPushMode mode, const GameObject* target, float strength, int32_t cooling) {
  return RunActionOrder(kOrderCannonExtinguish, mode, ActionOrderArgs{.target = target, .f = {strength}, .d = {cooling}});
}
EAction* GenericObject::PushActionTurnBase(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderTurnBase, mode, ActionOrderArgs{.target = target});
}
// haltMode and mode are unrelated: mode goes to RunActionOrder as its own argument, while haltMode
// is an option of the order itself and travels in d[0].
EAction* GenericObject::PushActionHalt(EActionPushMode mode, float radius, int32_t haltMode) {
  return RunActionOrder(kOrderHalt, mode, ActionOrderArgs{.f = {radius}, .d = {haltMode}});
}
EAction* GenericObject::PushActionDive(EActionPushMode mode, float value) {
  return RunActionOrder(kOrderDive, mode, ActionOrderArgs{.f = {value}});
}
EAction* GenericObject::PushActionInterruptAnim(EActionPushMode mode, const char* animation) {
  return RunActionOrder(kOrderInterruptAnim, mode, ActionOrderArgs{.name = animation});
}
// Extends the plain interrupt with a duration in f[0] and resumeIdle in d[0]. It has its own
// constant, since PushActionInterruptAnim leaves both of those at their defaults.
EAction* GenericObject::PushActionInterruptAnimTimed(EActionPushMode mode, const char* animation, float duration, int32_t resumeIdle) {
  return RunActionOrder(kOrderInterruptAnimTimed, mode, ActionOrderArgs{.name = animation, .f = {duration}, .d = {resumeIdle}});
}
EAction* GenericObject::PushActionCool(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderCool, mode, ActionOrderArgs{.target = target});
}
EAction* GenericObject::PushActionEvacuate(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderEvacuate, mode, ActionOrderArgs{.target = target});
}
EAction* GenericObject::PushActionLiftWithRope(EActionPushMode mode, const GameObject* person) {
  return RunActionOrder(kOrderLiftWithRope, mode, ActionOrderArgs{.target = person});
}
EAction* GenericObject::PushActionLetDownOnRope(EActionPushMode mode, const eng::Vec3& point) {
  return RunActionOrder(kOrderLetDownOnRope, mode, ActionOrderArgs{.point = point});
}
EAction* GenericObject::PushActionLiftWithCrane(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderLiftWithCrane, mode, ActionOrderArgs{.target = target});
}
EAction* GenericObject::PushActionDropWithCrane(EActionPushMode mode, const eng::Vec3& point) {
  return RunActionOrder(kOrderDropWithCrane, mode, ActionOrderArgs{.point = point});
}
EAction* GenericObject::PushActionUse(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderUse, mode, ActionOrderArgs{.target = target});
}
// The longest float list in use, so f must have room for at least four entries. Values 0, 90, 0
// and 3 send f = {0, 90, 0, 3}: duration is last, in f[3], not in f[0] as in
// PushActionEmitParticles.
EAction* GenericObject::PushActionRotateTarget(EActionPushMode mode, const GameObject* target, float a, float b, float c, float duration) {
  return RunActionOrder(kOrderRotateTarget, mode, ActionOrderArgs{.target = target, .f = {a, b, c, duration}});
}
EAction* GenericObject::PushActionHeliFollow(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderHeliFollow, mode, ActionOrderArgs{.target = target});
}
EAction* GenericObject::PushActionThrowStone(EActionPushMode mode, const eng::Vec3& point, float waitTime) {
  return RunActionOrder(kOrderThrowStone, mode, ActionOrderArgs{.point = point, .f = {waitTime}});
}
EAction* GenericObject::PushActionCallDog(EActionPushMode mode, const GameObject* person) {
  return RunActionOrder(kOrderCallDog, mode, ActionOrderArgs{.target = person});
}
EAction* GenericObject::PushActionDogDig(EActionPushMode mode, float value) {
  return RunActionOrder(kOrderDogDig, mode, ActionOrderArgs{.f = {value}});
}
// The opponent goes in target and the integer in d[0], the same layout as PushActionArrestPerson
// uses for person and fight.
EAction* GenericObject::PushActionFistFight(EActionPushMode mode, const GameObject* opponent, int32_t value) {
  return RunActionOrder(kOrderFistFight, mode, ActionOrderArgs{.target = opponent, .d = {value}});
}
EAction* GenericObject::PushActionJumpOnPad(EActionPushMode mode, const GameObject* pad) {
  return RunActionOrder(kOrderJumpOnPad, mode, ActionOrderArgs{.target = pad});
}
EAction* GenericObject::PushActionEmptyBoat(EActionPushMode mode) {
  return RunActionOrder(kOrderEmptyBoat, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionCrossBridge(EActionPushMode mode, int32_t bridgePointId) {
  return RunActionOrder(kOrderCrossBridge, mode, ActionOrderArgs{.id = bridgePointId});
}
EAction* GenericObject::PushActionExamineVehicle(EActionPushMode mode, const GameObject* vehicle) {
  return RunActionOrder(kOrderExamineVehicle, mode, ActionOrderArgs{.target = vehicle});
}
// point and d are filled and f is not, so an order that needs a float as well would require a new
// parameter here.
EAction* GenericObject::PushActionJump(EActionPushMode mode, const eng::Vec3& point, int32_t value) {
  return RunActionOrder(kOrderJump, mode, ActionOrderArgs{.point = point, .d = {value}});
}
EAction* GenericObject::PushActionWaterOn(EActionPushMode mode) {
  return RunActionOrder(kOrderWaterOn, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionWaterOff(EActionPushMode mode) {
  return RunActionOrder(kOrderWaterOff, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionWolfpackWait(EActionPushMode mode, const GameObject* target, int32_t value) {
  return RunActionOrder(kOrderWolfpackWait, mode, ActionOrderArgs{.target = target, .d = {value}});
}
// Duration comes before delay. Passing 2.0, 0.5 and 1 sends f = {2.0, 0.5} and d = {1}; with the
// floats swapped the call would still compile but exchange the two times.
EAction* GenericObject::PushActionDisappear(EActionPushMode mode, float duration, float delay, int32_t fade) {
  return RunActionOrder(kOrderDisappear, mode, ActionOrderArgs{.f = {duration, delay}, .d = {fade}});
}
EAction* GenericObject::PushActionPutInBase(EActionPushMode mode) {
  return RunActionOrder(kOrderPutInBase, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionLightOn(EActionPushMode mode, int32_t value) {
  return RunActionOrder(kOrderLightOn, mode, ActionOrderArgs{.d = {value}});
}
// The signature puts command before target, but the initializer must name target first to match
// the struct's declaration order. checkTarget is a bool and goes into flag, separate from
// parameter in d[0].
EAction* GenericObject::PushActionExecuteCommand(EActionPushMode mode, const char* command, const GameObject* target, int32_t parameter, bool checkTarget) {
  return RunActionOrder(kOrderExecuteCommand, mode, ActionOrderArgs{.target = target, .name = command, .flag = checkTarget, .d = {parameter}});
}
// Sends a position in place of an object. There is no parameter or checkTarget to give, so d and
// flag keep their defaults for this order.
EAction* GenericObject::PushActionExecuteCommandEx(EActionPushMode mode, const char* command, const eng::Vec3& point) {
  return RunActionOrder(kOrderExecuteCommandEx, mode, ActionOrderArgs{.point = point, .name = command});
}
EAction* GenericObject::PushActionScout(EActionPushMode mode, const GameObject* house) {
  return RunActionOrder(kOrderScout, mode, ActionOrderArgs{.target = house});
}
EAction* GenericObject::PushActionScoutArea(EActionPushMode mode) {
  return RunActionOrder(kOrderScoutArea, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionEvacuatePerson(EActionPushMode mode, const GameObject* person) {
  return RunActionOrder(kOrderEvacuatePerson, mode, ActionOrderArgs{.target = person});
}
EAction* GenericObject::PushActionLetDownEngineer(EActionPushMode mode) {
  return RunActionOrder(kOrderLetDownEngineer, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionUnfastenPerson(EActionPushMode mode) {
  return RunActionOrder(kOrderUnfastenPerson, mode, ActionOrderArgs{});
}
EAction* GenericObject::PushActionUnloadTransEvac(EActionPushMode mode) {
  return RunActionOrder(kOrderUnloadTransEvac, mode, ActionOrderArgs{});
}
// value precedes point in the signature, yet point is initialized first because the struct
// declares it before f. Reordering the initializer to match the parameters would not compile.
EAction* GenericObject::PushActionSendPeople(EActionPushMode mode, float value, const eng::Vec3& point) {
  return RunActionOrder(kOrderSendPeople, mode, ActionOrderArgs{.point = point, .f = {value}});
}
EAction* GenericObject::PushActionEquipmentToObject(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderEquipmentToObject, mode, ActionOrderArgs{.target = target});
}
// kind comes before radius in the signature but they go to d[0] and f[0]. Number types convert
// silently at the call, so passing 7.5 and 2 in the wrong order would give kind 7 and radius 2.0.
EAction* GenericObject::PushActionContaminationByObject(EActionPushMode mode, const GameObject* source, int32_t kind, float radius) {
  return RunActionOrder(kOrderContaminationByObject, mode, ActionOrderArgs{.target = source, .f = {radius}, .d = {kind}});
}
// a and b keep their order as f[0] and f[1], and the integer is separate in d[0].
EAction* GenericObject::PushActionLiftDown(EActionPushMode mode, float a, float b, int32_t value) {
  return RunActionOrder(kOrderLiftDown, mode, ActionOrderArgs{.f = {a, b}, .d = {value}});
}
EAction* GenericObject::PushActionAppear(EActionPushMode mode, float speed) {
  return RunActionOrder(kOrderAppear, mode, ActionOrderArgs{.f = {speed}});
}
EAction* GenericObject::PushActionThrowMolotov(EActionPushMode mode, const eng::Vec3& point, float a, float b) {
  return RunActionOrder(kOrderThrowMolotov, mode, ActionOrderArgs{.point = point, .f = {a, b}});
}
EAction* GenericObject::PushActionLinkPerson(EActionPushMode mode, const GameObject* person) {
  return RunActionOrder(kOrderLinkPerson, mode, ActionOrderArgs{.target = person});
}
EAction* GenericObject::PushActionCheckFreeConnector(EActionPushMode mode, const GameObject* target) {
  return RunActionOrder(kOrderCheckFreeConnector, mode, ActionOrderArgs{.target = target});
}
// Despite its name, this order takes its destination as an object in target and leaves point
// unset. A caller with only coordinates needs MoveToPosition. endSpeed is f[0] and duration f[1],
// so 0 and 4 send f = {0, 4}.
EAction* GenericObject::PushActionMoveToPoint(EActionPushMode mode, const GameObject* marker, float endSpeed, float duration) {
  return RunActionOrder(kOrderMoveToPoint, mode, ActionOrderArgs{.target = marker, .f = {endSpeed, duration}});
}
// duration is the only float and therefore sits in f[0], whereas PushActionMoveToPoint has its
// duration in f[1]. The index cannot be carried over from one order to another.
EAction* GenericObject::PushActionCheckVictim(EActionPushMode mode, const GameObject* person, float duration) {
  return RunActionOrder(kOrderCheckVictim, mode, ActionOrderArgs{.target = person, .f = {duration}});
}
