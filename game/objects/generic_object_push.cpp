// The push operations of a game object: one per action class, each queuing its class through
// EActionList::Push (PushAction<Class>) or, for a class still to come, its stand-in, which keeps
// the arguments in the order given here.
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
  EActionList::Initializer init;
  init.context = &start;
  init.call = [](void* context, EAction& queued) { return (*static_cast<Start*>(context))(queued); };
  return EActionList::Push(owner, mode, refusedWhileRagdoll, std::move(action), init);
}

}  // namespace

// --- Without further arguments ---
EAction* EGenericObject::PushActionStopPulling(EActionPushMode mode) {
  return PushAction<EActionStopPulling>(mode);
}
EAction* EGenericObject::PushActionDrop(EActionPushMode mode) { return PushAction<EActionDrop>(mode); }
EAction* EGenericObject::PushActionRemoveEquipment(EActionPushMode mode) {
  return PushAction<EActionRemoveEquipment>(mode);
}
EAction* EGenericObject::PushActionUnloadPerson(EActionPushMode mode) { return PushAction<EActionUnloadPerson>(mode); }
EAction* EGenericObject::PushActionPrepareAim(EActionPushMode mode) { return PushAction<EActionPrepareAim>(mode); }
EAction* EGenericObject::PushActionAimEnd(EActionPushMode mode) { return PushAction<EActionAimEnd>(mode); }
EAction* EGenericObject::PushActionRedirect(EActionPushMode mode) { return PushAction<EActionRedirect>(mode); }
EAction* EGenericObject::PushActionUseCannon(EActionPushMode mode) { return PushAction<EActionUseCannon>(mode); }
EAction* EGenericObject::PushActionStopUseCannon(EActionPushMode mode) {
  return PushAction<EActionStopUseCannon>(mode);
}
EAction* EGenericObject::PushActionWaterOn(EActionPushMode mode) { return PushAction<EActionWaterOn>(mode); }
EAction* EGenericObject::PushActionWaterOff(EActionPushMode mode) { return PushAction<EActionWaterOff>(mode); }
EAction* EGenericObject::PushActionPutInBase(EActionPushMode mode) {
  return PushAction<EActionPutInBase>(mode);
}
EAction* EGenericObject::PushActionScoutArea(EActionPushMode mode) {
  // --- Doors, repairs, inspection and terrain work: the area scan takes its start in SetOwner ---
  return PushObjectActionWith(*this, mode, EActionScout::kRefusedWhileRagdoll, std::make_unique<EActionScout>(),
                              [this](EAction& queued) { return queued.SetOwner(this); });
}
// --- Rescue from heights ---
EAction* EGenericObject::PushActionLetDownEngineer(EActionPushMode mode) {
  return PushAction<EActionLetDownEngineer>(mode);
}
EAction* EGenericObject::PushActionUnfastenPerson(EActionPushMode mode) {
  return PushAction<EActionUnfastenPerson>(mode);
}
EAction* EGenericObject::PushActionLetDownPolice(EActionPushMode mode) { return PushAction<EActionLetDownPolice>(mode); }
EAction* EGenericObject::PushActionUnloadTransEvac(EActionPushMode mode) {
  return PushAction<EActionUnloadTransEvac>(mode);
}
EAction* EGenericObject::PushActionUnlinkPerson(EActionPushMode mode) {
  return PushAction<EActionUnlinkPerson>(mode);
}
EAction* EGenericObject::PushActionDeinstall(EActionPushMode mode) {
  return PushAction<EActionDeinstall>(mode);
}
EAction* EGenericObject::PushActionBasketUp(EActionPushMode mode) { return PushAction<EActionBasketUp>(mode); }
EAction* EGenericObject::PushActionEmptyBoat(EActionPushMode mode) { return PushAction<EActionEmptyBoat>(mode); }

// --- With an object ---
EAction* EGenericObject::PushActionMoveWithHose(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionMoveWithHose>(mode, target);
}
EAction* EGenericObject::PushActionMoveWithHose(EActionPushMode mode, const eng::Vec4& point) {
  return PushAction<EActionMoveWithHose>(mode, point.x, point.y, point.z);
}
EAction* EGenericObject::PushActionPull(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionPull>(mode, target);
}
EAction* EGenericObject::PushActionPickUp(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionPickUp>(mode, target);
}
EAction* EGenericObject::PushActionLoadUp(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionLoadUp>(mode, target);
}
EAction* EGenericObject::PushActionPlanate(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionPlanate>(mode, target);
}
EAction* EGenericObject::PushActionAskPerson(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionAskPerson>(mode, target);
}
EAction* EGenericObject::PushActionNegotiate(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionNegotiate>(mode, target);
}
EAction* EGenericObject::PushActionInstall(EActionPushMode mode, Actor* target) {
  // A game object is what the turntable ladder installs on; the bridge layer installs at a bridge
  // install point.
  if (target == nullptr) return nullptr;
  return PushAction<EActionInstall>(mode, target);
}
EAction* EGenericObject::PushActionPutInCar(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionPutInCar>(mode, target);
}
EAction* EGenericObject::PushActionEnterHouse(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionEnterHouse>(mode, target);
}
EAction* EGenericObject::PushActionLeaveHouse(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionLeaveHouse>(mode, target);
}
EAction* EGenericObject::PushActionTurnBase(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionTurnBase>(mode, target);
}
EAction* EGenericObject::PushActionCool(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionCool>(mode, target);
}
EAction* EGenericObject::PushActionEvacuate(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionEvacuate>(mode, target);
}
EAction* EGenericObject::PushActionLiftWithRope(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionLiftWithRope>(mode, target);
}
EAction* EGenericObject::PushActionUse(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionUse>(mode, target, 0.0f);
}
EAction* EGenericObject::PushActionHeliFollow(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionHeliFollow>(mode, target);
}
EAction* EGenericObject::PushActionCrossBridge(EActionPushMode mode, Actor* bridgePoint) {
  if (bridgePoint == nullptr || bridgePoint->GetKind() != AK_BRIDGE_INSTALL_POINT) return nullptr;
  return PushAction<EActionCrossBridge>(mode, static_cast<BridgeInstallPoint*>(bridgePoint));
}
EAction* EGenericObject::PushActionExamineVehicle(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionExamineVehicle>(mode, target);
}
EAction* EGenericObject::PushActionScout(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionScout>(mode, target);
}
EAction* EGenericObject::PushActionEvacuatePerson(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionEvacuatePerson>(mode, target);
}
EAction* EGenericObject::PushActionEquipmentToObject(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionEquipmentToObject>(mode, target);
}
EAction* EGenericObject::PushActionCheckFreeConnector(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionCheckFreeConnector>(mode, target);
}
EAction* EGenericObject::PushActionEnterCar(EActionPushMode mode, EGenericObject* vehicle) {
  return PushAction<EActionEnterCar>(mode, vehicle);
}
EAction* EGenericObject::PushActionLiftPerson(EActionPushMode mode, EGenericObject* person) {
  return PushAction<EActionLiftPerson>(mode, person);
}
EAction* EGenericObject::PushActionLinkPerson(EActionPushMode mode, EGenericObject* person) {
  return PushAction<EActionLinkPerson>(mode, person);
}
EAction* EGenericObject::PushActionRepair(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionRepair>(mode, target);
}
EAction* EGenericObject::PushActionEnterBasket(EActionPushMode mode, EGenericObject* vehicle) {
  return PushAction<EActionEnterBasket>(mode, vehicle);
}
EAction* EGenericObject::PushActionLiftWithCrane(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionLiftWithCrane>(mode, target);
}
EAction* EGenericObject::PushActionCallDog(EActionPushMode mode, EGenericObject* person) {
  return PushAction<EActionCallDog>(mode, person);
}
EAction* EGenericObject::PushActionJumpOnPad(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionJumpOnPad>(mode, target);
}
EAction* EGenericObject::PushActionShoot(EActionPushMode mode, EGenericObject* target) {
  return PushAction<EActionShoot>(mode, target, -1);
}

// --- With an object and numbers ---
EAction* EGenericObject::PushActionPush(EActionPushMode mode, EGenericObject* target, float value) {
  return PushAction<EActionPush>(mode, target, value);
}
EAction* EGenericObject::PushActionExtinguish(EActionPushMode mode, EGenericObject* target, float strength) {
  return PushAction<EActionExtinguish>(mode, target, strength);
}
EAction* EGenericObject::PushActionTurnTo(EActionPushMode mode, EGenericObject* target, float turnTime) {
  return PushAction<EActionTurnTo>(mode, target, turnTime);
}
EAction* EGenericObject::PushActionAim(EActionPushMode mode, EGenericObject* target, float range) {
  return PushAction<EActionAim>(mode, target, range);
}
EAction* EGenericObject::PushActionCheckVictim(EActionPushMode mode, EGenericObject* victim, float duration) {
  return PushAction<EActionCheckVictim>(mode, victim, duration);
}
EAction* EGenericObject::PushActionOpenDoor(EActionPushMode mode, EGenericObject* target, int32_t value) {
  return PushAction<EActionOpenDoor>(mode, target, value);
}
EAction* EGenericObject::PushActionWolfpackWait(EActionPushMode mode, EGenericObject* target, int32_t value) {
  // Only a zone (a virtual object) takes a pack; a game object is refused by the action.
  return PushAction<EActionWolfpackWait>(mode, target, value);
}
EAction* EGenericObject::PushActionFlyTo(EActionPushMode mode, EGenericObject* target, int32_t landing) {
  if (target == nullptr) return nullptr;
  // The flight keeps the heading the object has now (radians, as vehicles keep it).
  const eng::Vec3 forward = mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
  const float heading = std::atan2(forward.y, forward.x);
  const eng::Vec4 point{target->mPosition.x, target->mPosition.y, target->mPosition.z, 1.0f};
  return PushAction<EActionFlyTo>(mode, point, landing != 0, heading);
}
EAction* EGenericObject::PushActionTreatPerson(EActionPushMode mode, EGenericObject* patient, int32_t basicCareOnly) {
  return PushAction<EActionTreatPerson>(mode, patient, basicCareOnly != 0, false);
}
EAction* EGenericObject::PushActionFistFight(EActionPushMode mode, EGenericObject* opponent, int32_t value) {
  return PushAction<EActionFistFight>(mode, opponent, value != 0, 1.0f);
}
EAction* EGenericObject::PushActionArrestPerson(EActionPushMode mode, EGenericObject* target, bool fight) {
  return PushAction<EActionArrestPerson>(mode, target, fight);
}
EAction* EGenericObject::PushActionCannonExtinguish(EActionPushMode mode, EGenericObject* target, float strength,
                                                    bool cooling) {
  return PushAction<EActionCannonExtinguish>(mode, target, strength, cooling);
}
EAction* EGenericObject::PushActionContaminationByObject(EActionPushMode mode, EGenericObject* source, int32_t kind,
                                                         float radius) {
  return PushAction<EActionContaminationByObject>(mode, source, static_cast<uint32_t>(kind), radius);
}
EAction* EGenericObject::PushActionLeaveCar(EActionPushMode mode, EGenericObject* vehicle, int32_t exit,
                                            int32_t place) {
  return PushAction<EActionLeaveCar>(mode, vehicle, exit, place);
}
EAction* EGenericObject::PushActionRotateTarget(EActionPushMode mode, EGenericObject* target, float a, float b,
                                                float c, float duration) {
  return PushAction<EActionRotateTarget>(mode, target, a, b, c, duration);
}
EAction* EGenericObject::PushActionMoveBucket(EActionPushMode mode, EGenericObject* unused, bool wanted) {
  (void)unused;
  return PushAction<EActionMoveBucket>(mode, wanted);
}
EAction* EGenericObject::PushActionMoveToPoint(EActionPushMode mode, EGenericObject* marker,
                                               const eng::Vec4& position, const eng::Mat3& rotation, float endSpeed,
                                               float duration) {
  (void)marker;
  return PushAction<EActionMoveToPoint>(mode, position, rotation, endSpeed, duration);
}
// --- Hoses and equipment ---
// The further object (a door, a connector) is the use's data value by its identifier, 0 without.
EAction* EGenericObject::PushActionUseEquipmentOn(EActionPushMode mode, EGenericObject* target,
                                                  EGenericObject* further, float value) {
  return PushAction<EActionUseEquipment>(mode, target, further != nullptr ? further->GetId() : 0, value);
}

// --- With a point ---
EAction* EGenericObject::PushActionThrow(EActionPushMode mode, float x, float y, float z) {
  return PushAction<EActionThrow>(mode, x, y, z);
}
EAction* EGenericObject::PushActionMoveWithDog(EActionPushMode mode, float x, float y, float z) {
  return PushAction<EActionMoveWithDog>(mode, x, y, z);
}
EAction* EGenericObject::PushActionThrowStone(EActionPushMode mode, float x, float y, float z, float waitTime) {
  return PushAction<EActionThrowStone>(mode, eng::Vec3{x, y, z}, waitTime);
}
EAction* EGenericObject::PushActionUseEquipment(EActionPushMode mode, const eng::Vec4& point, float value) {
  return PushAction<EActionUseEquipment>(mode, eng::Vec3{point.x, point.y, point.z}, value);
}
EAction* EGenericObject::PushActionSendPeople(EActionPushMode mode, float value, const eng::Vec4& point) {
  return PushAction<EActionSendPeople>(mode, value, point);
}
EAction* EGenericObject::PushActionThrowMolotov(EActionPushMode mode, const eng::Vec4& point, float a, float b) {
  // The heat and the reach of the burst; a handle's throw names no causer.
  return PushAction<EActionThrowMolotov>(mode, eng::Vec3{point.x, point.y, point.z}, a, b, -1);
}
EAction* EGenericObject::PushActionBasketDown(EActionPushMode mode, float x, float y, float z) {
  return PushAction<EActionBasketDown>(mode, x, y, z);
}
EAction* EGenericObject::PushActionLetDownOnRope(EActionPushMode mode, float x, float y, float z) {
  return PushAction<EActionLetDownOnRope>(mode, x, y, z);
}
EAction* EGenericObject::PushActionDropWithCrane(EActionPushMode mode, float x, float y, float z) {
  return PushAction<EActionDropWithCrane>(mode, x, y, z);
}
EAction* EGenericObject::PushActionJump(EActionPushMode mode, float x, float y, float z, int32_t value) {
  return PushAction<EActionJump>(mode, x, y, z, value != 0);
}

// --- With numbers ---
EAction* EGenericObject::PushActionDogDig(EActionPushMode mode, float value) {
  return PushAction<EActionDogDig>(mode, value);
}
EAction* EGenericObject::PushActionAppear(EActionPushMode mode, float speed) {
  return PushAction<EActionAppear>(mode, speed);
}
EAction* EGenericObject::PushActionDive(EActionPushMode mode, float value) {
  return PushAction<EActionDive>(mode, value);
}
EAction* EGenericObject::PushActionUnload(EActionPushMode mode, int32_t value) {
  return PushAction<EActionUnload>(mode, value);
}
EAction* EGenericObject::PushActionLightOn(EActionPushMode mode, int32_t value) {
  return PushAction<EActionLightOn>(mode, value != 0);
}
EAction* EGenericObject::PushActionEquipWeapon(EActionPushMode mode, int32_t weapon) {
  return PushAction<EActionEquipWeapon>(mode, weapon != 0);
}
EAction* EGenericObject::PushActionRedirectCar(EActionPushMode mode, int32_t keepLane, int32_t replanFirst) {
  return PushAction<EActionRedirectCar>(mode, keepLane != 0, replanFirst != 0);
}
EAction* EGenericObject::PushActionLiftDown(EActionPushMode mode, float a, float b, int32_t value) {
  return PushAction<EActionLiftDown>(mode, a, b, value != 0);
}
EAction* EGenericObject::PushActionGetEquipment(EActionPushMode mode, EGenericObject* from, int32_t equipment) {
  // Without a source object only the kinds not kept in a vehicle can be fetched.
  return PushAction<EActionGetEquipment>(mode, from, static_cast<uint32_t>(equipment), false);
}

// --- With a name ---
EAction* EGenericObject::PushActionInterruptAnim(EActionPushMode mode, const char* animation) {
  return PushAction<EActionInterruptAnim>(mode, animation, false);
}
EAction* EGenericObject::PushActionInterruptAnimTimed(EActionPushMode mode, const char* animation, float duration,
                                                      bool resumeIdle) {
  return PushObjectActionWith(*this, mode, EActionInterruptAnim::kRefusedWhileRagdoll,
                              std::make_unique<EActionInterruptAnim>(), [&](EAction& queued) {
                                return static_cast<EActionInterruptAnim&>(queued).InitTimed(this, animation, duration,
                                                                                            resumeIdle);
                              });
}
EAction* EGenericObject::PushActionEmitParticles(EActionPushMode mode, const char* effect, float duration) {
  return PushAction<EActionEmitParticles>(mode, effect, duration);
}
EAction* EGenericObject::PushActionUsePath(EActionPushMode mode, const char* path, float speed, int32_t laneFlag) {
  return PushAction<EActionUsePath>(mode, path, speed, laneFlag != 0);
}
EAction* EGenericObject::PushActionExecuteCommand(EActionPushMode mode, const char* command, EGenericObject* target,
                                                  int32_t parameter, bool checkTarget) {
  const BLString name(command != nullptr ? command : "");
  return PushAction<EActionExecuteCommand>(mode, name.GetText(), target, parameter, checkTarget);
}
EAction* EGenericObject::PushActionExecuteCommandEx(EActionPushMode mode, const char* command,
                                                    const eng::Vec4& point) {
  const BLString name(command != nullptr ? command : "");
  return PushObjectActionWith(*this, mode, EActionExecuteCommand::kRefusedWhileRagdoll,
                              std::make_unique<EActionExecuteCommand>(), [&](EAction& queued) {
                                return static_cast<EActionExecuteCommand&>(queued).InitAtPosition(this, name.GetText(),
                                                                                                  point);
                              });
}
