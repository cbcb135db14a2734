// The table of the generic object handle's action orders, how their targets are found again, and
// the orders with steps of their own (the moves, the removal of equipment, the release of a
// companion, the glide to a marker and the installation on a bridge install point).
#include "game/commands/action_orders.h"

#include <cstring>

#include "game/actions/anim_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/halt_action.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actors/firehose.h"
#include "game/commands/generic_object_handle.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"

namespace {

// The approach mode of the path finding to an object that an order queues.
constexpr uint32_t kFindPathRouteMode = 25;
// The vehicle function type of the units that install on bridge install points.
constexpr int kBridgeLayerFunctionType = 2;

// The actor as a game object, or null for another kind.
EGenericObject* OrderGameObject(Actor* actor) {
  // The kind mask is tested before the static_cast, so an actor outside kGameObjectKinds, such as
  // a zone, becomes null instead of being read as an EGenericObject. Rows that wrap their target
  // in this call hand the null on to the push, so it does not by itself stop an order.
  return actor != nullptr && (actor->GetKind() & kGameObjectKinds) != 0 ? static_cast<EGenericObject*>(actor)
                                                                         : nullptr;
}

eng::Vec4 OrderPoint(const ActionOrderArgs& args) { return {args.point.x, args.point.y, args.point.z, 1.0f}; }

// The further object an order passes through: the game object of a valid handle, found again.
EGenericObject* OrderOther(const ActionOrderArgs& args) {
  const EScene* scene = EScene::Get();
  // Null here does not refuse the order: the use-equipment order that calls this still makes its
  // push, with a null second object. The handle is tested before its mId is read.
  if (args.other == nullptr || scene == nullptr || !args.other->IsValid()) return nullptr;
  // The lookup goes by identifier, so the answer is what the scene holds under that number now,
  // not what the handle pointed at when it was made.
  return scene->FindGenericObject(args.other->mId);
}

// The object holds a hose: its hose exists and carries an identifier above 0.
bool OrderHoldsHose(const EGenericObject& self) { return self.mHose != nullptr && self.mHose->GetId() > 0; }

// The highest serial among the queued actions (a new action's serial is higher than every one
// made before it).
int32_t OrderNewestSerial(const EGenericObject& self) {
  // The start value is the smallest int32, so an empty list gives a mark that a later action's
  // serial exceeds, and OrderQueuedSince works for an idle object too.
  int32_t newest = INT32_MIN;
  const EActionList& list = self.GetActionList();
  for (int k = 0; k < list.GetCount(); ++k)
    if (list.GetAt(k)->GetSerial() > newest) newest = list.GetAt(k)->GetSerial();
  return newest;
}

// The newest action queued since the mark, or null.
EAction* OrderQueuedSince(const EGenericObject& self, int32_t mark) {
  // Compares serials, not places in the list, so it does not matter where the push mode inserted
  // the action. With serials 4 and 7 queued the mark is 7; if a move then adds 8 and 9, the result
  // is 9. Nothing newer than the mark gives null.
  EAction* newest = nullptr;
  const EActionList& list = self.GetActionList();
  for (int k = 0; k < list.GetCount(); ++k) {
    EAction* action = list.GetAt(k);
    if (action->GetSerial() > mark && (newest == nullptr || action->GetSerial() > newest->GetSerial()))
      newest = action;
  }
  return newest;
}

EAction* OrderMoveToPosition(EGenericObject& self, EActionPushMode mode, const ActionOrderArgs& args) {
  // An object with a hose takes this route whatever args.flag says; the hose move returns its
  // action itself, so no mark is needed.
  if (OrderHoldsHose(self)) return self.PushActionMoveWithHose(mode, OrderPoint(args));
  // MoveTo and MoveToPoint report a bool, not the action. The mark must be taken before the move,
  // because afterwards the new serials would already be counted in it and OrderQueuedSince would
  // find nothing.
  const int32_t mark = OrderNewestSerial(self);
  // The flag picks MoveToPoint, with its last argument fixed to false; without it the order goes
  // through MoveTo. A move that reports failure gives null even if actions were already waiting.
  const bool queued = args.flag ? self.MoveToPoint(mode, OrderPoint(args), false) : self.MoveTo(mode, OrderPoint(args));
  return queued ? OrderQueuedSince(self, mark) : nullptr;
}

// MoveToObject and MoveToActor: the approach kind is the first integer.
EAction* OrderMoveToObject(EGenericObject& self, EActionPushMode mode, Actor* target, const ActionOrderArgs& args) {
  if (target == nullptr) return nullptr;
  // The hose move takes a game object, so the target is narrowed and may arrive as null, and the
  // approach kind in args.d[0] is not used on this branch.
  if (OrderHoldsHose(self)) return self.PushActionMoveWithHose(mode, OrderGameObject(target));
  const int32_t mark = OrderNewestSerial(self);
  // Here the actor is passed unnarrowed, so one that is no game object still reaches MoveToObject.
  // The action is then looked up by serial, as in OrderMoveToPosition.
  if (!self.MoveToObject(mode, target, args.d[0], 0, 50, 200)) return nullptr;
  return OrderQueuedSince(self, mark);
}

// A held hose is taken up first (the scene tells the peers).
EAction* OrderRemoveEquipment(EGenericObject& self, EActionPushMode mode) {
  EScene* scene = EScene::Get();
  // The hose is removed at once, when the order is given, and not when the queued action gets its
  // turn. Without a scene this step is skipped, but the push of the equipment action still
  // follows.
  if (OrderHoldsHose(self) && scene != nullptr) scene->RemoveHose(self.mHose->GetId());
  return self.PushActionRemoveEquipment(mode);
}

// Only with a companion: the companion is released first.
EAction* OrderUnlinkPerson(EGenericObject& self, EActionPushMode mode) {
  // -1 stands for no companion, and the order then queues nothing.
  if (self.mCompanionID == -1) return nullptr;
  const EScene* scene = EScene::Get();
  Actor* companion = scene != nullptr ? scene->FindPerson(self.mCompanionID) : nullptr;
  // dynamic_cast of null gives null, so a companion that the scene no longer finds, or no scene at
  // all, skips the release, and the push of the unlink action still follows. The release takes
  // effect now, ahead of the queue.
  if (auto* person = dynamic_cast<EPerson*>(companion)) person->SetLinked(false, nullptr);
  return self.PushActionUnlinkPerson(mode);
}

// The glide takes the marker's stored pose; a hidden marker is shown while it is read and hidden
// again afterwards.
EAction* OrderMoveToPoint(EGenericObject& self, EActionPushMode mode, Actor* markerActor, const ActionOrderArgs& args) {
  EGenericObject* marker = OrderGameObject(markerActor);
  if (marker == nullptr) return nullptr;
  // The state is remembered so that a marker which was visible is not hidden at the end.
  const bool hidden = marker->IsHidden();
  if (hidden) marker->Show();
  eng::Vec4 position{marker->mPosition.x, marker->mPosition.y, marker->mPosition.z, 1.0f};
  // With kPlaceNone the height comes from mHeightOffset in place of the position's z: a marker at
  // z 120 with an offset of 30 is approached at z 30. x and y stay as stored.
  if (marker->mPlacement == EGenericObject::kPlaceNone) position.z = marker->mHeightOffset;
  const eng::Mat3 rotation = marker->mRotation;
  // The action is created while the marker is shown, and there is no return between Show and Hide,
  // so a marker that was hidden is hidden again even when the push gives null.
  EAction* action = self.PushActionMoveToPoint(mode, marker, position, rotation, args.f[0], args.f[1]);
  if (hidden) marker->Hide();
  return action;
}

EAction* OrderInstallOnBridge(EGenericObject& self, EActionPushMode mode, Actor* bridgePoint) {
  // Refuses with null before anything is queued: a person, or a vehicle of another function type,
  // gets no install action. The kind is tested first, so the function type is asked of vehicles
  // only. kOrderInstallOn reaches the same push without this test.
  if (self.GetKind() != AK_VEHICLE || self.GetVehicleFunctionType() != kBridgeLayerFunctionType) return nullptr;
  return self.PushActionInstall(mode, bridgePoint);
}

// A row holds the order's id, the name FindActionOrder searches for, the class name of the queued
// action, the argument letters, the target rule and the push function. The letters name the fields
// of ActionOrderArgs a row reads: t target, i id, o other, p point, b flag, n name, d and f the
// integers and floats, each counted from 0. RunActionOrder uses the id as the index, so a new row
// goes at the place its ActionOrderId gives it.
constexpr ActionOrder kActionOrderTable[] = {
    {kOrderNOP, "PushActionNOP", "EActionNOP", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The push functions share one signature, hence the unused parameters. They capture
       // nothing, which lets this table of them be a constant. PushAction with a class name queues
       // that class directly; the other rows call the object's own PushAction methods or a
       // function above.
       return s.PushAction<EActionNOP>(m);
     }},
    {kOrderMoveToPosition, "MoveToPosition", nullptr, "pb", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The class column is null for the three moves, because what ends up in the queue depends
       // on the hose and on the object's own move methods.
       return OrderMoveToPosition(s, m, a);
     }},
    {kOrderMoveToObject, "MoveToObject", nullptr, "td", ActionOrderTarget::kDirect,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // MoveToObject and MoveToActor end in the same function and both find their target with
       // FindActor; this one takes the identifier from the target handle, the next one from
       // args.id.
       return OrderMoveToObject(s, m, t, a);
     }},
    {kOrderMoveToActor, "MoveToActor", nullptr, "id", ActionOrderTarget::kActorId,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return OrderMoveToObject(s, m, t, a);
     }},
    {kOrderFindPathTo, "PushActionFindPathTo", "EActionFindPath", "tff", ActionOrderTarget::kDirect,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kDirect accepts an actor of whatever kind, so one that is no game object arrives here as
       // null. The route mode is fixed; the caller sets just the two floats, and the largest
       // approach distance is the action class's constant.
       return s.PushAction<EActionFindPath>(m, OrderGameObject(t), kFindPathRouteMode, a.f[0], a.f[1], EActionFindPath::kObjectMaxApproachDistance);
     }},
    {kOrderSwitchAnim, "PushActionSwitchAnim", "EActionSwitchAnim", "n", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushAction<EActionSwitchAnim>(m, a.name);
     }},
    {kOrderShowHide, "PushActionShowHide", "EActionShowHide", "d", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Integers serve as booleans in several rows: 0 is false and every other value, negative
       // ones included, is true.
       return s.PushAction<EActionShowHide>(m, a.d[0] != 0, false, 0);
     }},
    {kOrderEnterCar, "PushActionEnterCar", "EActionEnterCar", "t", ActionOrderTarget::kVehicle,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kVehicle has compared the kind by the time this runs, so a handle to a person ends the
       // order in FindOrderTarget and no action is made.
       return s.PushActionEnterCar(m, OrderGameObject(t));
     }},
    {kOrderPull, "PushActionPull", "EActionPull", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kAny asks for a game object of no particular kind, but it must still be found: a handle
       // whose object is gone refuses the order.
       return s.PushActionPull(m, OrderGameObject(t));
     }},
    {kOrderStopPulling, "PushActionStopPulling", "EActionStopPulling", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionStopPulling(m);
     }},
    {kOrderLeaveCar, "PushActionLeaveCar", "EActionLeaveCar", "tdd", ActionOrderTarget::kVehicle,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Both integers go on unchanged, d[0] before d[1], so swapping them in the arguments
       // changes the order's meaning.
       return s.PushActionLeaveCar(m, OrderGameObject(t), a.d[0], a.d[1]);
     }},
    {kOrderPickUp, "PushActionPickUp", "EActionPickUp", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionPickUp(m, OrderGameObject(t));
     }},
    {kOrderPush, "PushActionPush", "EActionPush", "tf", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionPush(m, OrderGameObject(t), a.f[0]);
     }},
    {kOrderDrop, "PushActionDrop", "EActionDrop", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionDrop(m);
     }},
    {kOrderGetEquipment, "PushActionGetEquipment", "EActionGetEquipment", "td", ActionOrderTarget::kOptional,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kOptional lets the order run without a target: a missing handle and one whose object is
       // gone both give null here, so null is a regular argument for this push.
       return s.PushActionGetEquipment(m, OrderGameObject(t), a.d[0]);
     }},
    {kOrderRemoveEquipment, "PushActionRemoveEquipment", "EActionRemoveEquipment", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Goes through its own function because a held hose has to leave the scene before the
       // action is queued.
       return OrderRemoveEquipment(s, m);
     }},
    {kOrderExtinguish, "PushActionExtinguish", "EActionExtinguish", "tf", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionExtinguish(m, OrderGameObject(t), a.f[0]);
     }},
    {kOrderTag, "PushActionTag", "EActionTag", "n", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushAction<EActionTag>(m, a.name);
     }},
    {kOrderLoadUp, "PushActionLoadUp", "EActionLoadUp", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionLoadUp(m, OrderGameObject(t));
     }},
    {kOrderUnload, "PushActionUnload", "EActionUnload", "d", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionUnload(m, a.d[0]);
     }},
    {kOrderMoveBucket, "PushActionMoveBucket", "EActionMoveBucket", "td", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionMoveBucket(m, OrderGameObject(t), a.d[0] != 0);
     }},
    {kOrderPlanate, "PushActionPlanate", "EActionPlanate", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionPlanate(m, OrderGameObject(t));
     }},
    {kOrderUnloadPerson, "PushActionUnloadPerson", "EActionUnloadPerson", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionUnloadPerson(m);
     }},
    {kOrderReturnToBase, "PushActionReturnToBase", "EActionReturnToBase", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushAction<EActionReturnToBase>(m);
     }},
    {kOrderTreatPerson, "PushActionTreatPerson", "EActionTreatPerson", "td", ActionOrderTarget::kPerson,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kPerson finds a game object and then compares its kind; kPersonScene, in the arrest order
       // below, asks FindPerson instead. d[0] stays an integer here, while the arrest order turns
       // it into a boolean.
       return s.PushActionTreatPerson(m, OrderGameObject(t), a.d[0]);
     }},
    {kOrderUnlinkPerson, "PushActionUnlinkPerson", "EActionUnlinkPerson", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Can give null even though the rule is kNone: without a companion OrderUnlinkPerson queues
       // nothing.
       return OrderUnlinkPerson(s, m);
     }},
    {kOrderArrestPerson, "PushActionArrestPerson", "EActionArrestPerson", "td", ActionOrderTarget::kPersonScene,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionArrestPerson(m, OrderGameObject(t), a.d[0] != 0);
     }},
    {kOrderAskPerson, "PushActionAskPerson", "EActionAskPerson", "t", ActionOrderTarget::kPerson,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionAskPerson(m, OrderGameObject(t));
     }},
    {kOrderLiftPerson, "PushActionLiftPerson", "EActionLiftPerson", "t", ActionOrderTarget::kPerson,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionLiftPerson(m, OrderGameObject(t));
     }},
    {kOrderUseEquipmentOn, "PushActionUseEquipmentOn", "EActionUseEquipment", "tof", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The one row with the letter o. The target must be found, but the second object may be
       // null, since OrderOther does not refuse the order.
       return s.PushActionUseEquipmentOn(m, OrderGameObject(t), OrderOther(a), a.f[0]);
     }},
    {kOrderUseEquipment, "PushActionUseEquipment", "EActionUseEquipment", "pf", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The counterpart with a point needs no target, so it does not depend on an object being
       // found. Both orders list EActionUseEquipment as their class.
       return s.PushActionUseEquipment(m, OrderPoint(a), a.f[0]);
     }},
    {kOrderWait, "PushActionWait", "EActionWait", "f", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushAction<EActionWait>(m, a.f[0]);
     }},
    {kOrderTurnTo, "PushActionTurnTo", "EActionTurnTo", "tf", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionTurnTo(m, OrderGameObject(t), a.f[0]);
     }},
    {kOrderTurnToPosition, "PushActionTurnToPosition", "EActionTurnTo", "pf", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Queues the action directly from the three coordinates, while the order above leaves the
       // work to the object's PushActionTurnTo; both list the same class.
       return s.PushAction<EActionTurnTo>(m, a.point.x, a.point.y, a.point.z, a.f[0]);
     }},
    {kOrderAim, "PushActionAim", "EActionAim", "tf", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionAim(m, OrderGameObject(t), a.f[0]);
     }},
    {kOrderPrepareAim, "PushActionPrepareAim", "EActionPrepareAim", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionPrepareAim(m);
     }},
    {kOrderAimEnd, "PushActionAimEnd", "EActionAimEnd", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionAimEnd(m);
     }},
    {kOrderThrow, "PushActionThrow", "EActionThrow", "p", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionThrow(m, a.point.x, a.point.y, a.point.z);
     }},
    {kOrderEquipWeapon, "PushActionEquipWeapon", "EActionEquipWeapon", "d", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionEquipWeapon(m, a.d[0]);
     }},
    {kOrderShoot, "PushActionShoot", "EActionShoot", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionShoot(m, OrderGameObject(t));
     }},
    {kOrderShootAt, "PushActionShootAt", "EActionShoot", "i", ActionOrderTarget::kObjectId,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Calls the same push as kOrderShoot. The difference is the rule: kObjectId looks up
       // args.id, so the caller needs no handle, and an id that the scene does not find refuses
       // the order.
       return s.PushActionShoot(m, OrderGameObject(t));
     }},
    {kOrderRedirect, "PushActionRedirect", "EActionRedirect", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionRedirect(m);
     }},
    {kOrderRedirectCar, "PushActionRedirectCar", "EActionRedirectCar", "dd", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionRedirectCar(m, a.d[0], a.d[1]);
     }},
    {kOrderNegotiate, "PushActionNegotiate", "EActionNegotiate", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionNegotiate(m, OrderGameObject(t));
     }},
    {kOrderRepair, "PushActionRepair", "EActionRepair", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionRepair(m, OrderGameObject(t));
     }},
    {kOrderUsePath, "PushActionUsePath", "EActionUsePath", "nfd", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Integers and floats are counted separately, so nfd reads f[0] and d[0], not a second and
       // third slot of one list.
       return s.PushActionUsePath(m, a.name, a.f[0], a.d[0]);
     }},
    {kOrderFlyToPoint, "PushActionFlyToPoint", "EActionFlyTo", "pbf", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushAction<EActionFlyTo>(m, a.point.x, a.point.y, a.point.z, a.flag, a.f[0]);
     }},
    {kOrderFlyTo, "PushActionFlyTo", "EActionFlyTo", "td", ActionOrderTarget::kDirect,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The target comes by FindActor and is then narrowed, so an actor that is no game object
       // makes the push run with null.
       return s.PushActionFlyTo(m, OrderGameObject(t), a.d[0]);
     }},
    {kOrderInstallOn, "PushActionInstallOn", "EActionInstall", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The actor is passed without narrowing because PushActionInstall takes an Actor, which
       // lets the next order give it a bridge install point through the same call.
       return s.PushActionInstall(m, t);
     }},
    {kOrderInstall, "PushActionInstall", "EActionInstall", "i", ActionOrderTarget::kBridgeScene,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The target is found by args.id among the bridge install points. The vehicle test sits in
       // the function, because the rule describes the target and says nothing of the object that
       // is ordered.
       return OrderInstallOnBridge(s, m, t);
     }},
    {kOrderDeinstall, "PushActionDeinstall", "EActionDeinstall", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionDeinstall(m);
     }},
    {kOrderDeleteOwner, "PushActionDeleteOwner", "EActionDeleteOwner", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushAction<EActionDeleteOwner>(m);
     }},
    {kOrderEmitParticles, "PushActionEmitParticles", "EActionEmitParticles", "nf", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionEmitParticles(m, a.name, a.f[0]);
     }},
    {kOrderMoveWithHose, "PushActionMoveWithHose", "EActionMoveWithHose", "p", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Asks for the hose move outright, whereas kOrderMoveToPosition turns to the same push
       // after finding that the object holds a hose.
       return s.PushActionMoveWithHose(m, OrderPoint(a));
     }},
    {kOrderMoveWithDog, "PushActionMoveWithDog", "EActionMoveWithDog", "p", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionMoveWithDog(m, a.point.x, a.point.y, a.point.z);
     }},
    {kOrderPutInCar, "PushActionPutInCar", "EActionPutInCar", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionPutInCar(m, OrderGameObject(t));
     }},
    {kOrderOpenDoor, "PushActionOpenDoor", "EActionOpenDoor", "td", ActionOrderTarget::kOpenHouse,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kOpenHouse compares the kind of the game object found; a handle to another kind ends the
       // order before this line.
       return s.PushActionOpenDoor(m, OrderGameObject(t), a.d[0]);
     }},
    {kOrderEnterBasket, "PushActionEnterBasket", "EActionEnterBasket", "t", ActionOrderTarget::kVehicleScene,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kVehicleScene asks FindVehicle for the handle's identifier, so no kind is compared
       // afterwards.
       return s.PushActionEnterBasket(m, OrderGameObject(t));
     }},
    {kOrderBasketDown, "PushActionBasketDown", "EActionBasketDown", "p", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionBasketDown(m, a.point.x, a.point.y, a.point.z);
     }},
    {kOrderBasketUp, "PushActionBasketUp", "EActionBasketUp", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionBasketUp(m);
     }},
    {kOrderEnterHouse, "PushActionEnterHouse", "EActionEnterHouse", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionEnterHouse(m, OrderGameObject(t));
     }},
    {kOrderEnterHouseById, "PushActionEnterHouseById", "EActionEnterHouse", "i", ActionOrderTarget::kObjectId,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Same push and same class as the row above; only the source of the identifier differs,
       // args.id here and the handle there.
       return s.PushActionEnterHouse(m, OrderGameObject(t));
     }},
    {kOrderLeaveHouse, "PushActionLeaveHouse", "EActionLeaveHouse", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionLeaveHouse(m, OrderGameObject(t));
     }},
    {kOrderUseCannon, "PushActionUseCannon", "EActionUseCannon", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionUseCannon(m);
     }},
    {kOrderStopUseCannon, "PushActionStopUseCannon", "EActionStopUseCannon", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionStopUseCannon(m);
     }},
    {kOrderCannonExtinguish, "PushActionCannonExtinguish", "EActionCannonExtinguish", "tfd", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionCannonExtinguish(m, OrderGameObject(t), a.f[0], a.d[0] != 0);
     }},
    {kOrderTurnBase, "PushActionTurnBase", "EActionTurnBase", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionTurnBase(m, OrderGameObject(t));
     }},
    {kOrderHalt, "PushActionHalt", "EActionHalt", "fd", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // A negative integer wraps in the cast: -1 arrives as 4294967295.
       return s.PushAction<EActionHalt>(m, a.f[0], static_cast<uint32_t>(a.d[0]));
     }},
    {kOrderDive, "PushActionDive", "EActionDive", "f", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionDive(m, a.f[0]);
     }},
    {kOrderInterruptAnim, "PushActionInterruptAnim", "EActionInterruptAnim", "n", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionInterruptAnim(m, a.name);
     }},
    {kOrderInterruptAnimTimed, "PushActionInterruptAnimTimed", "EActionInterruptAnim", "nfd", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionInterruptAnimTimed(m, a.name, a.f[0], a.d[0] != 0);
     }},
    {kOrderCool, "PushActionCool", "EActionCool", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionCool(m, OrderGameObject(t));
     }},
    {kOrderEvacuate, "PushActionEvacuate", "EActionEvacuate", "t", ActionOrderTarget::kOptionalFound,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kOptionalFound separates two kinds of missing target: with no usable handle the push gets
       // null, while a valid handle whose object is gone refuses the order. kOptional would let
       // both through.
       return s.PushActionEvacuate(m, OrderGameObject(t));
     }},
    {kOrderLiftWithRope, "PushActionLiftWithRope", "EActionLiftWithRope", "t", ActionOrderTarget::kPerson,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionLiftWithRope(m, OrderGameObject(t));
     }},
    {kOrderLetDownOnRope, "PushActionLetDownOnRope", "EActionLetDownOnRope", "p", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionLetDownOnRope(m, a.point.x, a.point.y, a.point.z);
     }},
    {kOrderLiftWithCrane, "PushActionLiftWithCrane", "EActionLiftWithCrane", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionLiftWithCrane(m, OrderGameObject(t));
     }},
    {kOrderDropWithCrane, "PushActionDropWithCrane", "EActionDropWithCrane", "p", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionDropWithCrane(m, a.point.x, a.point.y, a.point.z);
     }},
    {kOrderUse, "PushActionUse", "EActionUse", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionUse(m, OrderGameObject(t));
     }},
    {kOrderRotateTarget, "PushActionRotateTarget", "EActionRotateTarget", "tffff", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The one row that uses f[2] and f[3]; the four floats go on in the order given.
       return s.PushActionRotateTarget(m, OrderGameObject(t), a.f[0], a.f[1], a.f[2], a.f[3]);
     }},
    {kOrderHeliFollow, "PushActionHeliFollow", "EActionHeliFollow", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionHeliFollow(m, OrderGameObject(t));
     }},
    {kOrderThrowStone, "PushActionThrowStone", "EActionThrowStone", "pf", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionThrowStone(m, a.point.x, a.point.y, a.point.z, a.f[0]);
     }},
    {kOrderCallDog, "PushActionCallDog", "EActionCallDog", "t", ActionOrderTarget::kPersonScene,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The target is a person found with FindPerson, although the letters say just t: the
       // letters tell which argument is read, the rule tells what it may be.
       return s.PushActionCallDog(m, OrderGameObject(t));
     }},
    {kOrderDogDig, "PushActionDogDig", "EActionDogDig", "f", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionDogDig(m, a.f[0]);
     }},
    {kOrderFistFight, "PushActionFistFight", "EActionFistFight", "td", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionFistFight(m, OrderGameObject(t), a.d[0]);
     }},
    {kOrderJumpOnPad, "PushActionJumpOnPad", "EActionJumpOnPad", "t", ActionOrderTarget::kAny,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionJumpOnPad(m, OrderGameObject(t));
     }},
    {kOrderEmptyBoat, "PushActionEmptyBoat", "EActionEmptyBoat", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionEmptyBoat(m);
     }},
    {kOrderCrossBridge, "PushActionCrossBridge", "EActionCrossBridge", "i", ActionOrderTarget::kBridgeScene,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Passes the install point as it was found, without narrowing. The kind of the object
       // ordered is not tested on this path, unlike in OrderInstallOnBridge.
       return s.PushActionCrossBridge(m, t);
     }},
    {kOrderExamineVehicle, "PushActionExamineVehicle", "EActionExamineVehicle", "t", ActionOrderTarget::kVehicleScene,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionExamineVehicle(m, OrderGameObject(t));
     }},
    {kOrderJump, "PushActionJump", "EActionJump", "pd", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionJump(m, a.point.x, a.point.y, a.point.z, a.d[0]);
     }},
    {kOrderWaterOn, "PushActionWaterOn", "EActionWaterOn", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionWaterOn(m);
     }},
    {kOrderWaterOff, "PushActionWaterOff", "EActionWaterOff", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionWaterOff(m);
     }},
    {kOrderWolfpackWait, "PushActionWolfpackWait", "EActionWolfpackWait", "td", ActionOrderTarget::kDirect,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The gathering place is a zone, which is no game object: it goes to the action as it is.
       return s.PushAction<EActionWolfpackWait>(m, t, a.d[0]);
     }},
    {kOrderDisappear, "PushActionDisappear", "EActionDisappear", "ffd", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushAction<EActionDisappear>(m, a.f[0], a.f[1], a.d[0] != 0);
     }},
    {kOrderPutInBase, "PushActionPutInBase", "EActionPutInBase", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionPutInBase(m);
     }},
    {kOrderLightOn, "PushActionLightOn", "EActionLightOn", "d", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionLightOn(m, a.d[0]);
     }},
    {kOrderExecuteCommand, "PushActionExecuteCommand", "EActionExecuteCommand", "ntdb", ActionOrderTarget::kOptional,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Reads four sorts of argument: name, target, integer and flag. The target is optional, so
       // a command without one, or with one that is gone, is pushed with null.
       return s.PushActionExecuteCommand(m, a.name, OrderGameObject(t), a.d[0], a.flag);
     }},
    {kOrderExecuteCommandEx, "PushActionExecuteCommandEx", "EActionExecuteCommand", "np", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The variant for a command aimed at a place: a point replaces target, integer and flag.
       // Both list EActionExecuteCommand.
       return s.PushActionExecuteCommandEx(m, a.name, OrderPoint(a));
     }},
    {kOrderScout, "PushActionScout", "EActionScout", "t", ActionOrderTarget::kOpenHouseScene,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kOpenHouseScene asks FindOpenHouse and refuses when it gives null; the area order below
       // has no target and lists the same class.
       return s.PushActionScout(m, OrderGameObject(t));
     }},
    {kOrderScoutArea, "PushActionScoutArea", "EActionScout", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionScoutArea(m);
     }},
    {kOrderEvacuatePerson, "PushActionEvacuatePerson", "EActionEvacuatePerson", "t", ActionOrderTarget::kPersonScene,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionEvacuatePerson(m, OrderGameObject(t));
     }},
    {kOrderLetDownEngineer, "PushActionLetDownEngineer", "EActionLetDownEngineer", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionLetDownEngineer(m);
     }},
    {kOrderUnfastenPerson, "PushActionUnfastenPerson", "EActionUnfastenPerson", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionUnfastenPerson(m);
     }},
    {kOrderUnloadTransEvac, "PushActionUnloadTransEvac", "EActionUnloadTransEvac", "", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionUnloadTransEvac(m);
     }},
    {kOrderSendPeople, "PushActionSendPeople", "EActionSendPeople", "fp", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionSendPeople(m, a.f[0], OrderPoint(a));
     }},
    {kOrderEquipmentToObject, "PushActionEquipmentToObject", "EActionEquipmentToObject", "t", ActionOrderTarget::kDirect,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionEquipmentToObject(m, OrderGameObject(t));
     }},
    {kOrderContaminationByObject, "PushActionContaminationByObject", "EActionContaminationByObject", "tdf", ActionOrderTarget::kOptional,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionContaminationByObject(m, OrderGameObject(t), a.d[0], a.f[0]);
     }},
    {kOrderLiftDown, "PushActionLiftDown", "EActionLiftDown", "ffd", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // Here the last integer stays a number; kOrderDisappear, with the same letters ffd, reads
       // it as a yes or no. The letters alone do not tell the two apart.
       return s.PushActionLiftDown(m, a.f[0], a.f[1], a.d[0]);
     }},
    {kOrderAppear, "PushActionAppear", "EActionAppear", "f", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionAppear(m, a.f[0]);
     }},
    {kOrderThrowMolotov, "PushActionThrowMolotov", "EActionThrowMolotov", "pff", ActionOrderTarget::kNone,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionThrowMolotov(m, OrderPoint(a), a.f[0], a.f[1]);
     }},
    {kOrderLinkPerson, "PushActionLinkPerson", "EActionLinkPerson", "t", ActionOrderTarget::kDirect,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // kDirect compares no kind, so the person rules do not apply here: a game object that is no
       // person is handed on as well.
       return s.PushActionLinkPerson(m, OrderGameObject(t));
     }},
    {kOrderCheckFreeConnector, "PushActionCheckFreeConnector", "EActionCheckFreeConnector", "t", ActionOrderTarget::kOptional,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionCheckFreeConnector(m, OrderGameObject(t));
     }},
    {kOrderMoveToPoint, "PushActionMoveToPoint", "EActionMoveToPoint", "tff", ActionOrderTarget::kDirect,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       // The function narrows the marker itself and returns null for an actor that is no game
       // object, where rows that narrow in place would still call their push.
       return OrderMoveToPoint(s, m, t, a);
     }},
    {kOrderCheckVictim, "PushActionCheckVictim", "EActionCheckVictim", "tf", ActionOrderTarget::kDirect,
     [](EGenericObject& s, EActionPushMode m, [[maybe_unused]] Actor* t,
        [[maybe_unused]] const ActionOrderArgs& a) -> EAction* {
       return s.PushActionCheckVictim(m, OrderGameObject(t), a.f[0]);
     }},
};

// Walks the rows once: row n must carry id n, and the total must be kActionOrderCount. Were the
// rows for ids 2 and 3 swapped, the loop would meet 3 at row 2 and return false. The final
// comparison catches a row missing at the end, which the loop alone would pass.
constexpr bool ActionOrderRowsInIdOrder() {
  int row = 0;
  for (const ActionOrder& order : kActionOrderTable)
    if (order.id != row++) return false;
  return row == kActionOrderCount;
}
// Checked while compiling, because RunActionOrder takes the row by index and does not look at its
// id. An id counted in kActionOrderCount but left without a row stops the build.
static_assert(ActionOrderRowsInIdOrder(), "the order table follows ActionOrderId");

bool UsableOrderHandle(const GameObject* handle) { return handle != nullptr && handle->IsValid(); }

// The target of the rule, found again in the scene; false when the order queues nothing.
bool FindOrderTarget(ActionOrderTarget rule, const ActionOrderArgs& args, Actor*& found) {
  // Cleared before the first return, so the caller gets null for the orders without a target and
  // for the optional ones that have none.
  found = nullptr;
  // Answered before the scene is asked for, so orders without a target do not need one at this
  // point.
  if (rule == ActionOrderTarget::kNone) return true;
  const EScene* scene = EScene::Get();
  const bool usable = UsableOrderHandle(args.target);
  // These two rules are settled here because they can succeed with a null target. With no usable
  // handle both return true. With a valid handle to id 57 whose object is gone, kOptional returns
  // true with null and kOptionalFound returns false.
  if (rule == ActionOrderTarget::kOptional || rule == ActionOrderTarget::kOptionalFound) {
    if (!usable) return true;
    found = scene != nullptr ? scene->FindGenericObject(args.target->mId) : nullptr;
    return found != nullptr || rule == ActionOrderTarget::kOptional;
  }
  // From here on every rule needs its target, so a missing scene refuses the order.
  if (scene == nullptr) return false;
  switch (rule) {
    // These three rules read args.id and do not look at the handle, so they work when args.target
    // is null.
    case ActionOrderTarget::kBridgeScene: found = scene->FindBridgeInstallPoint(args.id); break;
    case ActionOrderTarget::kActorId: found = scene->FindActor(args.id); break;
    case ActionOrderTarget::kObjectId: found = scene->FindGenericObject(args.id); break;
    default: {
      // The rules below read the handle's identifier, so an unusable handle has to stop here,
      // before mId is read through it.
      if (!usable) return false;
      const int32_t id = args.target->mId;
      // The first four rules ask a finder of their own and take its answer as it is; the rest
      // share FindGenericObject and compare the kind. A new rule without a case of its own falls
      // into that last group and, as the kind stays 0, accepts a game object of whatever kind.
      switch (rule) {
        case ActionOrderTarget::kPersonScene: found = scene->FindPerson(id); break;
        case ActionOrderTarget::kVehicleScene: found = scene->FindVehicle(id); break;
        case ActionOrderTarget::kOpenHouseScene: found = scene->FindOpenHouse(id); break;
        case ActionOrderTarget::kDirect: found = scene->FindActor(id); break;
        default: {
          found = scene->FindGenericObject(id);
          // 0 means that no kind is asked for, which is the case for kAny.
          const uint32_t kind = rule == ActionOrderTarget::kVehicle  ? AK_VEHICLE
                                : rule == ActionOrderTarget::kPerson ? AK_PERSON
                                : rule == ActionOrderTarget::kOpenHouse ? AK_OPEN_HOUSE
                                                                        : 0u;
          // An exact comparison, not a mask as in OrderGameObject: the kind must equal the one
          // asked for. A mismatch clears the result, so the common return below reports failure: a
          // valid vehicle handle given to kOrderTreatPerson queues nothing.
          if (found != nullptr && kind != 0 && found->GetKind() != kind) found = nullptr;
          break;
        }
      }
    }
  }
  // Optional and untargeted orders have returned already, so null means refusal here.
  return found != nullptr;
}

}  // namespace

// The caller gets the first row and can step through kActionOrderCount of them, a length the
// static_assert guarantees. The table is a constant with static storage, so the pointer stays good
// for the whole run.
const ActionOrder* GetActionOrders() { return kActionOrderTable; }

// Compares the whole name with case, row by row, against the second column. "MoveToObject" finds
// its row, while "EActionNOP" gives null because class names are not searched. The id of the row
// found can then go to RunActionOrder.
const ActionOrder* FindActionOrder(const char* order) {
  if (order == nullptr) return nullptr;
  for (const ActionOrder& row : kActionOrderTable)
    if (std::strcmp(row.order, order) == 0) return &row;
  return nullptr;
}

// Carries out an order on the object behind the handle: picks the row, finds the target again, and
// lets the row's function queue the action. The result is the queued action, or null for a refused
// order or a push that gave none.
EAction* GenericObject::RunActionOrder(int id, EActionPushMode mode, const ActionOrderArgs& args) {
  // IsValid comes first because mGenericObject is dereferenced below; the range test keeps the id
  // inside the table, so -1 and kActionOrderCount both give null.
  if (!IsValid() || id < 0 || id >= kActionOrderCount) return nullptr;
  const ActionOrder& row = kActionOrderTable[id];
  Actor* target = nullptr;
  // The target is settled before the push, so an order refused here has changed nothing: no action
  // is queued and no marker has been shown.
  if (!FindOrderTarget(row.target, args, target)) return nullptr;
  return row.push(*mGenericObject, mode, target, args);
}
