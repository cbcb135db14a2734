/*
 * Finds action classes by name or by one-byte id and creates actions from them. Registrars fill
 * two function-local singletons during static initialisation: the factory, which
 * CreateActionByName searches, and the type registry, which turns names into ids and ids into
 * creators or names. In the type registry, ids up to 144 refer to the constant name table and
 * higher ones to mExtraNames, while mCreators covers both ranges at index id - 1. Rows are never
 * removed, so an id stays valid once given.
 */
#include "game/actions/action_registry.h"

#include <memory>

#include "baselib/codepage.h"
#include "baselib/console.h"

// The position of a name is its id minus one, so inserting, removing or sorting rows changes the
// ids of the rows that move, and peers with different tables would read each other's ids wrongly.
// The order is not fully alphabetical: EActionRemoveEquipment is at index 27 and EActionAskPerson
// at index 117. The array holds only constant addresses, so it is ready before any registrar runs.
const char* const EActionTypeRegistry::kClassNames[kTableSize] = {
    "EActionPrepareAim",
    "EActionAim",
    "EActionAimEnd",
    "EActionAppear",
    "EActionArrestPerson",
    "EActionBasketDown",
    "EActionBasketUp",
    "EActionBecomeDead",
    "EActionBecomeGangster",
    "EActionBecomeInjured",
    "EActionBeeAttack",
    "EActionBomb",
    "EActionBusWait",
    "EActionCallDog",
    "EActionCannonExtinguish",
    "EActionCheckFreeConnector",
    "EActionCheckMolotov",
    "EActionCheckSeat",
    "EActionCheckVictim",
    "EActionChopperCrash",
    "EActionContaminationByObject",
    "EActionContaminationByVehicle",
    "EActionCool",
    "EActionCrossBridge",
    "EActionDeinstall",
    "EActionDeleteOwner",
    "EActionDisappear",
    "EActionRemoveEquipment",
    "EActionDive",
    "EActionDogDig",
    "EActionDoorSplinter",
    "EActionDroneFlyUp",
    "EActionDrop",
    "EActionDropWithCrane",
    "EActionEmitParticles",
    "EActionEmptyBoat",
    "EActionEnablePhysXActor",
    "EActionEnterBasket",
    "EActionEnterCar",
    "EActionEnterHouse",
    "EActionEquipmentToObject",
    "EActionEquipWeapon",
    "EActionEvacuate",
    "EActionEvacuatePerson",
    "EActionEvade",
    "EActionExamineVehicle",
    "EActionExecuteCommand",
    "EActionExtinguish",
    "EActionFightPerson",
    "EActionFindGangster",
    "EActionFindPath",
    "EActionFistFight",
    "EActionFlashExplosion",
    "EActionFlyTo",
    "EActionFollow",
    "EActionGetDog",
    "EActionGetEquipment",
    "EActionHalt",
    "EActionHeliFollow",
    "EActionInstall",
    "EActionInterruptAnim",
    "EActionJump",
    "EActionJumpOnPad",
    "EActionJumppadBlowup",
    "EActionLeaveCar",
    "EActionLeaveHouse",
    "EActionLeaveHouseByJumppad",
    "EActionLetDownEngineer",
    "EActionLetDownOnRope",
    "EActionLetDownPolice",
    "EActionLiftDown",
    "EActionLiftPerson",
    "EActionLiftWithCrane",
    "EActionLiftWithRope",
    "EActionLightOn",
    "EActionLinkPerson",
    "EActionLoadUp",
    "EActionLoadUpIntoVehicle",
    "EActionMove",
    "EActionMoveBucket",
    "EActionMoveToPoint",
    "EActionMoveWithDog",
    "EActionMoveWithHose",
    "EActionNegotiate",
    "EActionNOP",
    "EActionOpenDoor",
    "EActionPickpocketing",
    "EActionPickUp",
    "EActionPlanate",
    "EActionPlantBomb",
    "EActionPull",
    "EActionPush",
    "EActionPutFollowerInCar",
    "EActionPutInBase",
    "EActionPutInCar",
    "EActionRedirect",
    "EActionRedirectCar",
    "EActionRepair",
    "EActionReturnToBase",
    "EActionRotateTarget",
    "EActionScout",
    "EActionSendPeople",
    "EActionSetInitialPosition",
    "EActionSetPlacement",
    "SetPositionAndRotationAndInterpolate",
    "EActionSetStunned",
    "EActionShoot",
    "EActionShootRocket",
    "EActionShowHide",
    "EActionShowIfNotColliding",
    "EActionStandUp",
    "EActionStartFlightWithCar",
    "EActionStartFWDrone",
    "EActionStopPulling",
    "EActionStopUseCannon",
    "EActionSwitchAnim",
    "EActionTag",
    "EActionAskPerson",
    "EActionThrow",
    "EActionThrowMolotov",
    "EActionThrowStone",
    "EActionTreatPerson",
    "EActionTreeChopped",
    "EActionTurnBase",
    "EActionTurnTo",
    "EActionUnfastenPerson",
    "EActionUnitArrived",
    "EActionUnlinkPerson",
    "EActionUnload",
    "EActionUnloadPerson",
    "EActionUnloadTransEvac",
    "EActionUpdateEnteredHouse",
    "EActionUse",
    "EActionUseCannon",
    "EActionUseEquipment",
    "EActionUsePath",
    "EActionWait",
    "EActionWaterOff",
    "EActionWaterOn",
    "EActionWaveHelp",
    "EActionWolfAttack",
    "EActionWolfpackWait",
    "EActionZombieBite",
    "EActionInstallAndSaveWithDLK",
};

// The function-local static lets a registrar in any file use the factory, whichever file is
// initialised first. Creators built after the factory are destroyed before it at exit, so nothing
// may create actions by name during static destruction.
BLFactoryRegistry& GetActionFactory() {
  // Made on first use (static initialisation registers the classes), destroyed at exit; the
  // creators are static objects that need not leave it.
  static BLFactoryRegistry factory;
  return factory;
}

// The action comes from new and no pointer to it is kept here, so it belongs to the caller.
EAction* CreateActionByName(const char* className) {
  EnsureActionClassesRegistered();
  if (className == nullptr) return nullptr;
  BLFactory* factory = GetActionFactory().Find(className);
  // Only action creators are registered in the action factory.
  return factory != nullptr ? static_cast<EActionCreator*>(factory)->CreateAction() : nullptr;
}

// Private, so only Get can make the registry; it starts with null creators and no extra names.
EActionTypeRegistry::EActionTypeRegistry() = default;

EActionTypeRegistry& EActionTypeRegistry::Get() {
  static EActionTypeRegistry registry;
  return registry;
}

// Registering a known name again answers the same id and adds no row.
uint8_t EActionTypeRegistry::Add(EActionCreator* creator) {
  if (creator == nullptr) return 0;
  const char* name = creator->GetName().GetText();
  uint8_t id = FindByName(name);
  if (id == 0) {
    // With 254 rows in use the next name still fits and gets 255, the largest uint8_t; with 255 it
    // is refused, so the cast below cannot wrap.
    if (GetCount() >= kMaxIds) {
      BLConsolePrintf("?EActionTypeRegistry: no type id left for %s", name);
      return 0;
    }
    mExtraNames.emplace_back(name);
    // GetCount already includes the name just added: the first extra name makes it 145, which
    // becomes the id and leads to mCreators[144].
    id = static_cast<uint8_t>(GetCount());
  }
  // A reference to the slot, so that the assignment below changes the array itself.
  EActionCreator*& row = mCreators[id - 1];
  if (row == nullptr) row = creator;
  return id;
}

uint8_t EActionTypeRegistry::FindByName(const char* className) const {
  if (className == nullptr) return 0;
  for (int row = 0; row < kTableSize; ++row)
    if (BLAnsiCompareNoCase(kClassNames[row], className) == 0) return static_cast<uint8_t>(row + 1);
  // Extra names continue the numbering: index 0 gives 144 + 1 + 0 = 145.
  for (size_t extra = 0; extra < mExtraNames.size(); ++extra)
    if (BLAnsiCompareNoCase(mExtraNames[extra].GetText(), className) == 0)
      return static_cast<uint8_t>(kTableSize + 1 + static_cast<int>(extra));
  return 0;
}

EActionCreator* EActionTypeRegistry::GetCreator(uint8_t id) const {
  // The range check comes first because id 0 would index -1.
  return id >= 1 && id <= GetCount() ? mCreators[id - 1] : nullptr;
}

const char* EActionTypeRegistry::GetName(uint8_t id) const {
  if (id < 1 || id > GetCount()) return nullptr;
  if (id <= kTableSize) return kClassNames[id - 1];
  // Reverses FindByName: id 145 gives index 0. The text belongs to an element of mExtraNames, and
  // a later Add may move the elements, so do not keep the pointer.
  return mExtraNames[static_cast<size_t>(id - kTableSize - 1)].GetText();
}
