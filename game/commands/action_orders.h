// The action orders of the generic object handle as one table: per order its name, the class of
// the action it queues, the kinds of its arguments after the mode, the rule by which its target
// is found again in the scene, and the push operation it ends in. GenericObject's order
// operations (PushActionPull and the rest, game/commands/generic_object_handle.h) each run their
// row through RunActionOrder; commands and scripts call those.
//
// Target rules: the handle layer looks every target up again by its identifier (the handle's
// pointer is never used as such), so a target removed since the command's check queues nothing.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action_list.h"

class Actor;
class EAction;
class EGenericObject;
class GameObject;

// How an order's target is found (the handle's identifier, or the identifier argument).
enum class ActionOrderTarget : uint8_t {
  kNone,             // no target
  kAny,              // a valid handle; any game object of that identifier
  kVehicle,          // as kAny, and the object is a vehicle (kind 8)
  kPerson,           // as kAny, and a person (kind 16)
  kOpenHouse,        // as kAny, and an enterable house (kind 8192)
  kPersonScene,      // a valid handle; the scene's person of that identifier
  kVehicleScene,     // a valid handle; the scene's vehicle of that identifier
  kOpenHouseScene,   // a valid handle; the scene's enterable house of that identifier
  kBridgeScene,      // the identifier argument; the scene's bridge install point
  kOptional,         // null or invalid: no target; valid: the game object found, or none
  kOptionalFound,    // as kOptional, but a valid handle whose object is not found queues nothing
  kDirect,           // a valid handle; any actor of that identifier
  kActorId,          // the identifier argument; any actor of that identifier
  kObjectId,         // the identifier argument; the game object of that identifier
};

// The arguments of one order. Kind letters of ActionOrder::arguments, in the order the order
// takes them: t target, o a further object passed through, i identifier, p point, n name,
// f float (f[0], f[1], ... in turn), d integer (d[0], d[1]), b flag.
struct ActionOrderArgs {
  const GameObject* target = nullptr;
  const GameObject* other = nullptr;
  int32_t id = 0;
  eng::Vec3 point{0.0f, 0.0f, 0.0f};
  const char* name = nullptr;
  bool flag = false;
  float f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int32_t d[2] = {0, 0};
};

enum ActionOrderId : int {
  kOrderNOP,
  kOrderMoveToPosition,
  kOrderMoveToObject,
  kOrderMoveToActor,
  kOrderFindPathTo,
  kOrderSwitchAnim,
  kOrderShowHide,
  kOrderEnterCar,
  kOrderPull,
  kOrderStopPulling,
  kOrderLeaveCar,
  kOrderPickUp,
  kOrderPush,
  kOrderDrop,
  kOrderGetEquipment,
  kOrderRemoveEquipment,
  kOrderExtinguish,
  kOrderTag,
  kOrderLoadUp,
  kOrderUnload,
  kOrderMoveBucket,
  kOrderPlanate,
  kOrderUnloadPerson,
  kOrderReturnToBase,
  kOrderTreatPerson,
  kOrderUnlinkPerson,
  kOrderArrestPerson,
  kOrderAskPerson,
  kOrderLiftPerson,
  kOrderUseEquipmentOn,
  kOrderUseEquipment,
  kOrderWait,
  kOrderTurnTo,
  kOrderTurnToPosition,
  kOrderAim,
  kOrderPrepareAim,
  kOrderAimEnd,
  kOrderThrow,
  kOrderEquipWeapon,
  kOrderShoot,
  kOrderShootAt,
  kOrderRedirect,
  kOrderRedirectCar,
  kOrderNegotiate,
  kOrderRepair,
  kOrderUsePath,
  kOrderFlyToPoint,
  kOrderFlyTo,
  kOrderInstallOn,
  kOrderInstall,
  kOrderDeinstall,
  kOrderDeleteOwner,
  kOrderEmitParticles,
  kOrderMoveWithHose,
  kOrderMoveWithDog,
  kOrderPutInCar,
  kOrderOpenDoor,
  kOrderEnterBasket,
  kOrderBasketDown,
  kOrderBasketUp,
  kOrderEnterHouse,
  kOrderEnterHouseById,
  kOrderLeaveHouse,
  kOrderUseCannon,
  kOrderStopUseCannon,
  kOrderCannonExtinguish,
  kOrderTurnBase,
  kOrderHalt,
  kOrderDive,
  kOrderInterruptAnim,
  kOrderInterruptAnimTimed,
  kOrderCool,
  kOrderEvacuate,
  kOrderLiftWithRope,
  kOrderLetDownOnRope,
  kOrderLiftWithCrane,
  kOrderDropWithCrane,
  kOrderUse,
  kOrderRotateTarget,
  kOrderHeliFollow,
  kOrderThrowStone,
  kOrderCallDog,
  kOrderDogDig,
  kOrderFistFight,
  kOrderJumpOnPad,
  kOrderEmptyBoat,
  kOrderCrossBridge,
  kOrderExamineVehicle,
  kOrderJump,
  kOrderWaterOn,
  kOrderWaterOff,
  kOrderWolfpackWait,
  kOrderDisappear,
  kOrderPutInBase,
  kOrderLightOn,
  kOrderExecuteCommand,
  kOrderExecuteCommandEx,
  kOrderScout,
  kOrderScoutArea,
  kOrderEvacuatePerson,
  kOrderLetDownEngineer,
  kOrderUnfastenPerson,
  kOrderUnloadTransEvac,
  kOrderSendPeople,
  kOrderEquipmentToObject,
  kOrderContaminationByObject,
  kOrderLiftDown,
  kOrderAppear,
  kOrderThrowMolotov,
  kOrderLinkPerson,
  kOrderCheckFreeConnector,
  kOrderMoveToPoint,
  kOrderCheckVictim,
  kActionOrderCount
};

struct ActionOrder {
  using Push = EAction* (*)(EGenericObject& self, EActionPushMode mode, Actor* target, const ActionOrderArgs& args);
  ActionOrderId id;
  const char* order;      // the operation's name ("PushActionPull")
  const char* action;     // the class it queues; null for the moves, which choose
  const char* arguments;  // the kind letters after the mode
  ActionOrderTarget target;
  Push push;              // the object layer's push with the target found
};

// The table, kActionOrderCount rows in ActionOrderId order.
const ActionOrder* GetActionOrders();
// The row of that order name (exact), or null.
const ActionOrder* FindActionOrder(const char* order);
