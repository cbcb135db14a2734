// The push operations of a game object, one per action class (PushActionDrop, PushActionPull,
// ...): the base of EGenericObject (game/objects/generic_object.h) that declares them, so that
// the class's header stays readable. Each queues its class through EActionList::Push
// (EGenericObject::PushAction) or, for a class still to come, its stand-in
// (generic_object_push.cpp). Only EGenericObject derives from it.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"

class Actor;
class EAction;
class EGenericObject;
enum EActionPushMode : int32_t;

class EGenericObjectPushes {
 public:
  // One per action class, named after it: the mode first, then the class's arguments in the
  // order its initialisation takes them; the queued action or null (EActionList::Push has the
  // refusals). A class still to come is queued as its stand-in (game/actions/push_stand_ins.h),
  // which keeps these arguments in its record. "point" is x, y, z, w (callers pass w = 1).
  // Without further arguments:
  EAction* PushActionStopPulling(EActionPushMode mode);
  EAction* PushActionDrop(EActionPushMode mode);
  EAction* PushActionRemoveEquipment(EActionPushMode mode);
  // The carried person is put down (refused without one).
  EAction* PushActionUnloadPerson(EActionPushMode mode);
  EAction* PushActionPrepareAim(EActionPushMode mode);
  EAction* PushActionAimEnd(EActionPushMode mode);
  EAction* PushActionRedirect(EActionPushMode mode);
  EAction* PushActionUseCannon(EActionPushMode mode);
  EAction* PushActionStopUseCannon(EActionPushMode mode);
  EAction* PushActionWaterOn(EActionPushMode mode);
  EAction* PushActionWaterOff(EActionPushMode mode);
  EAction* PushActionPutInBase(EActionPushMode mode);
  // "EActionScout" without a target.
  EAction* PushActionScoutArea(EActionPushMode mode);
  EAction* PushActionLetDownEngineer(EActionPushMode mode);
  EAction* PushActionUnfastenPerson(EActionPushMode mode);
  EAction* PushActionLetDownPolice(EActionPushMode mode);
  EAction* PushActionUnloadTransEvac(EActionPushMode mode);
  EAction* PushActionUnlinkPerson(EActionPushMode mode);
  EAction* PushActionDeinstall(EActionPushMode mode);
  EAction* PushActionBasketUp(EActionPushMode mode);
  EAction* PushActionEmptyBoat(EActionPushMode mode);
  // With an object:
  EAction* PushActionMoveWithHose(EActionPushMode mode, EGenericObject* target);
  // The hose carrier's move to a point.
  EAction* PushActionMoveWithHose(EActionPushMode mode, const eng::Vec4& point);
  EAction* PushActionPull(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionPickUp(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionLoadUp(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionPlanate(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionAskPerson(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionNegotiate(EActionPushMode mode, EGenericObject* target);
  // The object to install on, or a bridge install point (kept by identifier).
  EAction* PushActionInstall(EActionPushMode mode, Actor* target);
  EAction* PushActionPutInCar(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionEnterHouse(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionLeaveHouse(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionTurnBase(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionCool(EActionPushMode mode, EGenericObject* target);
  // A null target is allowed: the action then has none.
  EAction* PushActionEvacuate(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionLiftWithRope(EActionPushMode mode, EGenericObject* target);
  // Passes a further 0.
  EAction* PushActionUse(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionHeliFollow(EActionPushMode mode, EGenericObject* target);
  // A bridge install point (anything else is refused).
  EAction* PushActionCrossBridge(EActionPushMode mode, Actor* bridgePoint);
  EAction* PushActionExamineVehicle(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionScout(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionEvacuatePerson(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionEquipmentToObject(EActionPushMode mode, EGenericObject* target);
  // The tanker whose free connector is checked; without one the check fails and nothing is queued.
  EAction* PushActionCheckFreeConnector(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionEnterCar(EActionPushMode mode, EGenericObject* vehicle);
  EAction* PushActionLiftPerson(EActionPushMode mode, EGenericObject* person);
  EAction* PushActionLinkPerson(EActionPushMode mode, EGenericObject* person);
  EAction* PushActionRepair(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionEnterBasket(EActionPushMode mode, EGenericObject* vehicle);
  EAction* PushActionLiftWithCrane(EActionPushMode mode, EGenericObject* target);
  EAction* PushActionCallDog(EActionPushMode mode, EGenericObject* person);
  // The attacker and the attacked must both be persons. The short form: not a dog, no mauling,
  // a quarter of the health a bite.
  EAction* PushActionWolfAttack(EActionPushMode mode, EGenericObject* attacked);
  EAction* PushActionWolfAttack(EActionPushMode mode, EGenericObject* attacked, uint8_t dog, uint8_t maul,
                                float hurtFactor);
  EAction* PushActionJumpOnPad(EActionPushMode mode, EGenericObject* target);
  // The weapon's own power (-1).
  EAction* PushActionShoot(EActionPushMode mode, EGenericObject* target);
  // With an object and numbers:
  EAction* PushActionPush(EActionPushMode mode, EGenericObject* target, float value);
  EAction* PushActionExtinguish(EActionPushMode mode, EGenericObject* target, float strength);
  EAction* PushActionTurnTo(EActionPushMode mode, EGenericObject* target, float turnTime);
  EAction* PushActionAim(EActionPushMode mode, EGenericObject* target, float range);
  EAction* PushActionCheckVictim(EActionPushMode mode, EGenericObject* victim, float duration);
  EAction* PushActionOpenDoor(EActionPushMode mode, EGenericObject* target, int32_t value);
  EAction* PushActionWolfpackWait(EActionPushMode mode, EGenericObject* target, int32_t value);
  // Flies to the object's position, landing when `landing` is not 0, keeping the heading.
  EAction* PushActionFlyTo(EActionPushMode mode, EGenericObject* target, int32_t landing);
  // Passes a further 0 (full care).
  EAction* PushActionTreatPerson(EActionPushMode mode, EGenericObject* patient, int32_t basicCareOnly);
  // Passes a further 1.0.
  EAction* PushActionFistFight(EActionPushMode mode, EGenericObject* opponent, int32_t value);
  EAction* PushActionArrestPerson(EActionPushMode mode, EGenericObject* target, bool fight);
  EAction* PushActionCannonExtinguish(EActionPushMode mode, EGenericObject* target, float strength, bool cooling);
  // The source may be null.
  EAction* PushActionContaminationByObject(EActionPushMode mode, EGenericObject* source, int32_t kind, float radius);
  EAction* PushActionLeaveCar(EActionPushMode mode, EGenericObject* vehicle, int32_t exit, int32_t place);
  EAction* PushActionRotateTarget(EActionPushMode mode, EGenericObject* target, float a, float b, float c,
                                  float duration);
  // The object is not used by the action.
  EAction* PushActionMoveBucket(EActionPushMode mode, EGenericObject* unused, bool wanted);
  // The glide to a marker's stored pose; the only push taken while physics drives the object.
  EAction* PushActionMoveToPoint(EActionPushMode mode, EGenericObject* marker, const eng::Vec4& position,
                                 const eng::Mat3& rotation, float endSpeed, float duration);
  // The further object of the equipment's use passes through.
  EAction* PushActionUseEquipmentOn(EActionPushMode mode, EGenericObject* target, EGenericObject* further, float value);
  // With a point:
  EAction* PushActionThrow(EActionPushMode mode, float x, float y, float z);
  EAction* PushActionMoveWithDog(EActionPushMode mode, float x, float y, float z);
  EAction* PushActionThrowStone(EActionPushMode mode, float x, float y, float z, float waitTime);
  EAction* PushActionUseEquipment(EActionPushMode mode, const eng::Vec4& point, float value);
  EAction* PushActionSendPeople(EActionPushMode mode, float value, const eng::Vec4& point);
  // The burst's value and radius value, and the event the throw belongs to (-1: none).
  EAction* PushActionThrowMolotov(EActionPushMode mode, const eng::Vec4& point, float value, float radius = 250.0f,
                                  int32_t eventId = -1);
  // Turns to face the point, exactly (tolerance 0).
  EAction* PushActionTurnToPosition(EActionPushMode mode, float x, float y, float z);
  EAction* PushActionBasketDown(EActionPushMode mode, float x, float y, float z);
  EAction* PushActionLetDownOnRope(EActionPushMode mode, float x, float y, float z);
  EAction* PushActionDropWithCrane(EActionPushMode mode, float x, float y, float z);
  EAction* PushActionJump(EActionPushMode mode, float x, float y, float z, int32_t value);
  // With numbers:
  EAction* PushActionDogDig(EActionPushMode mode, float value);
  EAction* PushActionAppear(EActionPushMode mode, float speed);
  EAction* PushActionDive(EActionPushMode mode, float value);
  EAction* PushActionUnload(EActionPushMode mode, int32_t value);
  EAction* PushActionLightOn(EActionPushMode mode, int32_t value);
  EAction* PushActionEquipWeapon(EActionPushMode mode, int32_t weapon);
  EAction* PushActionRedirectCar(EActionPushMode mode, int32_t keepLane, int32_t replanFirst);
  EAction* PushActionLiftDown(EActionPushMode mode, float a, float b, int32_t value);
  EAction* PushActionGetEquipment(EActionPushMode mode, EGenericObject* from, int32_t equipment);
  // With a name:
  // Passes false for the flag the timed form takes.
  EAction* PushActionInterruptAnim(EActionPushMode mode, const char* animation);
  EAction* PushActionInterruptAnimTimed(EActionPushMode mode, const char* animation, float duration, bool resumeIdle);
  EAction* PushActionEmitParticles(EActionPushMode mode, const char* effect, float duration);
  EAction* PushActionUsePath(EActionPushMode mode, const char* path, float speed, int32_t laneFlag);
  // The command name is copied before the initialisation, so the caller's text need not last.
  EAction* PushActionExecuteCommand(EActionPushMode mode, const char* command, EGenericObject* target,
                                    int32_t parameter, bool checkTarget);
  EAction* PushActionExecuteCommandEx(EActionPushMode mode, const char* command, const eng::Vec4& point);

 protected:
  EGenericObjectPushes() = default;
  ~EGenericObjectPushes() = default;
  EGenericObjectPushes(const EGenericObjectPushes&) = default;
  EGenericObjectPushes& operator=(const EGenericObjectPushes&) = default;

 private:
  // The game object this base belongs to.
  EGenericObject& Self();
};
