// Every action class of the program registers here, in the order of the type table
// (EActionTypeRegistry::kClassNames), together with the actions' console variables. A class's
// registrar makes its creator, enters it in the action factory and attaches it to its row.
#include "game/actions/action_cvars.h"
#include "game/actions/aim_actions.h"
#include "game/actions/anim_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/become_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/cannon_actions.h"
#include "game/actions/action_registry.h"
#include "game/actions/arrest_action.h"
#include "game/actions/basket_actions.h"
#include "game/actions/chopper_crash.h"
#include "game/actions/drone_actions.h"
#include "game/actions/equipment_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/follow_actions.h"
#include "game/actions/crane_actions.h"
#include "game/actions/cross_bridge.h"
#include "game/actions/dog_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/placement_actions.h"
#include "game/actions/install_actions.h"
#include "game/actions/install_save_dlk.h"
#include "game/actions/lift_actions.h"
#include "game/actions/link_actions.h"
#include "game/actions/move_action.h"
#include "game/actions/redirect_actions.h"
#include "game/actions/fly_to.h"
#include "game/actions/halt_action.h"
#include "game/actions/house_actions.h"
#include "game/actions/rescue_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/point_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/treat_actions.h"
#include "game/actions/action.h"
#include "engine/math.h"
#include "game/actions/turn_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/use_action.h"
#include "game/actions/bomb_actions.h"
#include "game/actions/throw_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/police_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/pull_actions.h"
#include "game/actions/towing_actions.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actions/rope_actions.h"
#include "game/actions/pick_up_actions.h"

namespace {

// Each of these objects does its work in its constructor: it builds a static creator for the
// class, hands that to the action factory and to EActionTypeRegistry::Add, and keeps the id that
// Add answers. No action is made at this point; that waits until something calls the creator. The
// name EActionBusWait is at index 12 of kClassNames, so FindByName answers 13 for it.
const EActionRegistrar<EActionBusWait> gBusWait;       // 13
// The objects are constructed from top to bottom, but a class named in the table gets its id from
// its row, not from this order. EActionEvade comes second here and its name still leads to 45,
// because it is at index 44. Lines for table classes can be moved or regrouped without changing an
// id.
const EActionRegistrar<EActionEvade> gEvade;           // 45
// The number at the end of a line is a note for the reader and no code uses it. The id in force is
// the one FindByName computes, the name's index in kClassNames plus one: for EActionNOP that is
// index 84 and id 85. Look in the table when an exact id matters.
const EActionRegistrar<EActionNOP> gNop;               // 85
// The unnamed namespace gives the object internal linkage, so no other file can refer to it. Other
// files reach these registrars through EnsureActionClassesRegistered, which can read them because
// it is defined in the same file.
const EActionRegistrar<EActionWait> gWait;             // 137
// Seat checks, moves and animation switches.
const EActionRegistrar<EActionCheckSeat> gCheckSeat;   // 18
// The registrar needs the complete class, which is why the class's header has to be included
// above: the creator calls new Action() and returns the result as an EAction pointer. A class
// registered here must therefore derive from EAction, be constructible without arguments, leave no
// pure virtual method open and provide kClassName.
const EActionRegistrar<EActionMove> gMove;             // 79
// The creator is a static local of the registrar's constructor, so there is one per class. A
// second registrar of the same class, here or in another file, would hand over the same creator
// again and get the same id back.
const EActionRegistrar<EActionSwitchAnim> gSwitchAnim; // 116
// Vehicles: the actions of a redeployment.
const EActionRegistrar<EActionFindPath> gFindPath;                   // 51
const EActionRegistrar<EActionFlyTo> gFlyTo;                         // 54
// The class name is the key in both registries. If a class's kClassName changes and its row in
// kClassNames does not, Add no longer finds the row and gives the class an id above 144, and a
// savegame that holds the old name finds no creator for it.
const EActionRegistrar<EActionReturnToBase> gReturnToBase;           // 99
const EActionRegistrar<EActionShowIfNotColliding> gShowIfNotColliding;  // 110
const EActionRegistrar<EActionUnitArrived> gUnitArrived;             // 127
// Return to base, arrival and halt.
const EActionRegistrar<EActionHalt> gHalt;  // 58
// Persons: injuries and the end of a ragdoll.
const EActionRegistrar<EActionDisappear> gDisappear;          // 35
// Ids by table row for the persons' group: EActionDisappear is at index 26 and gets 27,
// EActionInterruptAnim is at index 60 and gets 61, EActionStandUp is at index 110 and gets 111.
const EActionRegistrar<EActionInterruptAnim> gInterruptAnim;  // 69
const EActionRegistrar<EActionStandUp> gStandUp;              // 119
// Persons: the idle units' own work and divers carrying swimmers.
const EActionRegistrar<EActionRepair> gRepair;                // 106
// EActionRepair is at index 97 of the table, which gives id 98, and EActionTreatPerson is at index
// 121, which gives id 122.
const EActionRegistrar<EActionTreatPerson> gTreatPerson;      // 130
// Point and path movement, turning and bridge crossing.
const EActionRegistrar<EActionCrossBridge> gCrossBridge;             // 24
const EActionRegistrar<EActionMoveToPoint> gMoveToPoint;             // 81
const EActionRegistrar<EActionRotateTarget> gRotateTarget;           // 100
const EActionRegistrar<EActionTurnTo> gTurnTo;                       // 125
const EActionRegistrar<EActionUsePath> gUsePath;                     // 136
// Vehicle damage: occupants leaving a defect vehicle, the removal after a blast.
const EActionRegistrar<EActionDeleteOwner> gDeleteOwner;  // 26
const EActionRegistrar<EActionLeaveCar> gLeaveCar;        // 65
// Installing, turning and the light mast: turntable ladder, crane supports, bridge laying.
const EActionRegistrar<EActionDeinstall> gDeinstall;  // 25
// The lookup needs a match of the whole name. EActionInstall at index 59 gets id 60 and is not
// confused with EActionInstallAndSaveWithDLK, which begins with the same letters but has its own
// row at index 143.
const EActionRegistrar<EActionInstall> gInstall;      // 60
const EActionRegistrar<EActionLightOn> gLightOn;      // 75
const EActionRegistrar<EActionTurnBase> gTurnBase;    // 124
// Street life: civilians, animals and civil traffic.
const EActionRegistrar<EActionEnterCar> gEnterCar;        // 39
const EActionRegistrar<EActionFistFight> gFistFight;      // 52
const EActionRegistrar<EActionRedirectCar> gRedirectCar;  // 97
const EActionRegistrar<EActionWolfAttack> gWolfAttack;    // 141
const EActionRegistrar<EActionZombieBite> gZombieBite;    // 143
// Hostile animals: the bee swarm and the wolf pack (the wolf and the zombie are above).
const EActionRegistrar<EActionBeeAttack> gBeeAttack;        // 11
const EActionRegistrar<EActionWolfpackWait> gWolfpackWait;  // 142
// Aiming, arresting, the turntable ladder's basket and its install-and-save order.
const EActionRegistrar<EActionPrepareAim> gPrepareAim;                        // 1
// The table starts with the aiming classes: EActionPrepareAim at index 0 gets id 1 and EActionAim
// at index 1 gets id 2. Adding one to the index is what keeps 0 free to mean that there is no
// action.
const EActionRegistrar<EActionAim> gAim;                                      // 2
const EActionRegistrar<EActionAimEnd> gAimEnd;                                // 3
const EActionRegistrar<EActionArrestPerson> gArrestPerson;                    // 5
const EActionRegistrar<EActionBasketDown> gBasketDown;                        // 6
const EActionRegistrar<EActionBasketUp> gBasketUp;                            // 7
// This is the last row of the table: index 143, id 144, equal to kTableSize. The first registered
// name that is not in the table gets 145.
const EActionRegistrar<EActionInstallAndSaveWithDLK> gInstallAndSaveWithDLK;  // 144
// Gangster role: throwing and fist fights.
const EActionRegistrar<EActionFightPerson> gFightPerson;    // 57
// By table row, EActionFightPerson at index 48 gets id 49, EActionThrowMolotov at index 119 gets
// 120 and EActionThrowStone at index 120 gets 121.
const EActionRegistrar<EActionThrowMolotov> gThrowMolotov;  // 128
const EActionRegistrar<EActionThrowStone> gThrowStone;      // 129
// The ids of this and the next four classes also follow from their rows: EActionBomb 12,
// EActionCheckMolotov 17, EActionFlashExplosion 53, EActionPlantBomb 90 and EActionThrow 119.
const EActionRegistrar<EActionBomb> gBomb;
const EActionRegistrar<EActionCheckMolotov> gCheckMolotov;
const EActionRegistrar<EActionFlashExplosion> gFlashExplosion;
const EActionRegistrar<EActionPlantBomb> gPlantBomb;
const EActionRegistrar<EActionThrow> gThrow;
// Squad role (the rescue dog's dig is registered with the dog's actions).
const EActionRegistrar<EActionEquipWeapon> gEquipWeapon;    // 42
const EActionRegistrar<EActionShoot> gShoot;                // 107
// Firearms: the scripted rocket launch (the shooting itself is registered above).
const EActionRegistrar<EActionShootRocket> gShootRocket;  // 108
// Traffic redirection by an officer (the move action and the car's turn are registered above).
const EActionRegistrar<EActionRedirect> gRedirect;  // 96
// Following, helicopter pursuit, drone launch and climb, chopper crash and getaway start.
const EActionRegistrar<EActionChopperCrash> gChopperCrash;              // 20
const EActionRegistrar<EActionDroneFlyUp> gDroneFlyUp;                  // 32
const EActionRegistrar<EActionFollow> gFollow;                          // 55
const EActionRegistrar<EActionHeliFollow> gHeliFollow;                  // 59
const EActionRegistrar<EActionStartFlightWithCar> gStartFlightWithCar;  // 112
const EActionRegistrar<EActionStartFWDrone> gStartFWDrone;              // 113
// Placement, visibility, appear and become, animation, tag, particle and command actions.
const EActionRegistrar<EActionAppear> gAppear;                                        // 4
const EActionRegistrar<EActionBecomeDead> gBecomeDead;                                // 8
const EActionRegistrar<EActionBecomeGangster> gBecomeGangster;                        // 9
const EActionRegistrar<EActionBecomeInjured> gBecomeInjured;                          // 10
const EActionRegistrar<EActionEmitParticles> gEmitParticles;                          // 35
const EActionRegistrar<EActionEnablePhysXActor> gEnablePhysXActor;                    // 37
const EActionRegistrar<EActionExecuteCommand> gExecuteCommand;                        // 47
const EActionRegistrar<EActionSetInitialPosition> gSetInitialPosition;                // 103
const EActionRegistrar<EActionSetPlacement> gSetPlacement;                            // 104
// This class has no EAction prefix, and its row in kClassNames is spelled without one too. The two
// spellings have to stay alike, apart from letter case: with a prefix added on one side only, the
// name would miss index 104 and the class would lose id 105.
const EActionRegistrar<SetPositionAndRotationAndInterpolate> gSetPositionAndRotation;  // 105
const EActionRegistrar<EActionShowHide> gShowHide;                                    // 109
const EActionRegistrar<EActionTag> gTag;                                              // 117
// Extinguishing and cooling, the turntable ladder's cannon and the vehicle water switches.
const EActionRegistrar<EActionCannonExtinguish> gCannonExtinguish;  // 15
const EActionRegistrar<EActionCool> gCool;                          // 23
const EActionRegistrar<EActionExtinguish> gExtinguish;              // 48
const EActionRegistrar<EActionMoveBucket> gMoveBucket;              // 80
const EActionRegistrar<EActionStopUseCannon> gStopUseCannon;        // 115
const EActionRegistrar<EActionUseCannon> gUseCannon;                // 134
const EActionRegistrar<EActionWaterOff> gWaterOff;                  // 138
const EActionRegistrar<EActionWaterOn> gWaterOn;                    // 139
// Fetching, putting down and handing over equipment, and using objects.
const EActionRegistrar<EActionRemoveEquipment> gRemoveEquipment;      // 28
const EActionRegistrar<EActionEquipmentToObject> gEquipmentToObject;  // 41
const EActionRegistrar<EActionGetEquipment> gGetEquipment;            // 57
const EActionRegistrar<EActionUse> gUse;                              // 133
// Treatment, examination, standing up, waving for help and contamination (EActionStandUp and
// EActionTreatPerson are registered above with the persons' actions).
const EActionRegistrar<EActionCheckVictim> gCheckVictim;                        // 27
// The rows give EActionCheckVictim id 19 (index 18), EActionContaminationByObject 21 (index 20),
// EActionContaminationByVehicle 22 (index 21) and EActionWaveHelp 140 (index 139).
const EActionRegistrar<EActionContaminationByObject> gContaminationByObject;    // 29
const EActionRegistrar<EActionContaminationByVehicle> gContaminationByVehicle;  // 30
const EActionRegistrar<EActionWaveHelp> gWaveHelp;                              // 148
// Lifting persons and lift platforms.
const EActionRegistrar<EActionLiftDown> gLiftDown;      // 71
const EActionRegistrar<EActionLiftPerson> gLiftPerson;  // 72
// Leading and releasing persons, and the rescue dogs.
const EActionRegistrar<EActionCallDog> gCallDog;          // 14
const EActionRegistrar<EActionDogDig> gDogDig;            // 30
const EActionRegistrar<EActionGetDog> gGetDog;            // 56
const EActionRegistrar<EActionLinkPerson> gLinkPerson;    // 76
const EActionRegistrar<EActionMoveWithDog> gMoveWithDog;  // 82
// EActionUnlinkPerson is at index 127, so its id of 128 is the first that does not fit a signed
// byte. Code that stores or sends an id has to keep it unsigned, as uint8_t does here, or the ids
// from 128 to 255 turn negative.
const EActionRegistrar<EActionUnlinkPerson> gUnlinkPerson;  // 128
// Crane lifting and dropping.
const EActionRegistrar<EActionDropWithCrane> gDropWithCrane;  // 34
const EActionRegistrar<EActionLiftWithCrane> gLiftWithCrane;  // 73
// Loading persons into vehicles (getting in and out is registered above).
const EActionRegistrar<EActionPutFollowerInCar> gPutFollowerInCar;  // 102
// The three loading classes sit in neighbouring rows, at indexes 92 to 94: EActionPutFollowerInCar
// gets 93, EActionPutInBase 94 and EActionPutInCar 95. Ids 102 to 104 belong to EActionSendPeople,
// EActionSetInitialPosition and EActionSetPlacement.
const EActionRegistrar<EActionPutInBase> gPutInBase;                // 103
const EActionRegistrar<EActionPutInCar> gPutInCar;                  // 104
// --- Unloading persons, the evacuation transport, landing boats and diving ---
const EActionRegistrar<EActionDive> gDive;                        // 29
const EActionRegistrar<EActionEmptyBoat> gEmptyBoat;              // 36
const EActionRegistrar<EActionUnloadPerson> gUnloadPerson;        // 130
const EActionRegistrar<EActionUnloadTransEvac> gUnloadTransEvac;  // 131
// --- Loading, towing and pushing ---
const EActionRegistrar<EActionLoadUp> gLoadUp;                        // 77
const EActionRegistrar<EActionLoadUpIntoVehicle> gLoadUpIntoVehicle;  // 78
// A registrar would hold id 0 if Add had no id left to give. The class would still have been
// passed to the action factory first, so the two registrations do not depend on each other. Table
// classes cannot run into this, since their rows exist from the start.
const EActionRegistrar<EActionPull> gPull;                            // 91
const EActionRegistrar<EActionPush> gPush;                            // 92
const EActionRegistrar<EActionStopPulling> gStopPulling;              // 114
const EActionRegistrar<EActionUnload> gUnload;                        // 129
// --- Houses and evacuation ---
const EActionRegistrar<EActionEnterHouse> gEnterHouse;                    // 40
const EActionRegistrar<EActionEvacuate> gEvacuate;                        // 43
const EActionRegistrar<EActionEvacuatePerson> gEvacuatePerson;            // 44
const EActionRegistrar<EActionLeaveHouse> gLeaveHouse;                    // 66
const EActionRegistrar<EActionLeaveHouseByJumppad> gLeaveHouseByJumppad;  // 67
const EActionRegistrar<EActionSendPeople> gSendPeople;                    // 102
const EActionRegistrar<EActionUpdateEnteredHouse> gUpdateEnteredHouse;    // 132
// --- Doors, repairs, inspection and terrain work ---
const EActionRegistrar<EActionDoorSplinter> gDoorSplinter;      // 31
const EActionRegistrar<EActionExamineVehicle> gExamineVehicle;  // 46
const EActionRegistrar<EActionOpenDoor> gOpenDoor;              // 86
const EActionRegistrar<EActionPlanate> gPlanate;                // 89
const EActionRegistrar<EActionScout> gScout;                    // 101
const EActionRegistrar<EActionTreeChopped> gTreeChopped;        // 123
// --- Hoses and equipment ---
const EActionRegistrar<EActionCheckFreeConnector> gCheckFreeConnector;  // 16
const EActionRegistrar<EActionJumppadBlowup> gJumppadBlowup;            // 64
const EActionRegistrar<EActionMoveWithHose> gMoveWithHose;              // 83
// EActionUseEquipment is at index 134 and gets id 135; id 134 belongs to EActionUseCannon in the
// row before it. Two different table names cannot share an id, because each row has its own.
const EActionRegistrar<EActionUseEquipment> gUseEquipment;              // 134
// --- Rescue from heights ---
const EActionRegistrar<EActionEnterBasket> gEnterBasket;          // 38
const EActionRegistrar<EActionJump> gJump;                        // 62
const EActionRegistrar<EActionJumpOnPad> gJumpOnPad;              // 63
const EActionRegistrar<EActionLetDownEngineer> gLetDownEngineer;  // 68
const EActionRegistrar<EActionLetDownOnRope> gLetDownOnRope;      // 69
const EActionRegistrar<EActionLetDownPolice> gLetDownPolice;      // 70
const EActionRegistrar<EActionLiftWithRope> gLiftWithRope;        // 74
const EActionRegistrar<EActionUnfastenPerson> gUnfastenPerson;    // 126
// --- Police interaction ---
// The fist fight, the fight with a person and the gun are registered above.
const EActionRegistrar<EActionAskPerson> gAskPerson;          // 118
const EActionRegistrar<EActionFindGangster> gFindGangster;    // 50
const EActionRegistrar<EActionNegotiate> gNegotiate;          // 84
const EActionRegistrar<EActionPickpocketing> gPickpocketing;  // 87
const EActionRegistrar<EActionSetStunned> gSetStunned;        // 106
const EActionRegistrar<EActionDrop> gDrop;      // 33
// A further action class needs its header included above and a registrar in this namespace. If its
// name is not in kClassNames, its id depends on how many such names were added before it, so with
// several of them the order of construction decides the ids.
const EActionRegistrar<EActionPickUp> gPickUp;  // 88

}  // namespace

// Calling this function makes the linker keep this file's object code when it comes from a static
// library, and with it the registrars. The call itself registers nothing, as the constructors do
// that during static initialisation. Calls made while other files are still initialising their
// statics may come too early, since the order between files is not fixed.
int EnsureActionClassesRegistered() {
  // The sum has no meaning of its own; it only gives the function a result that uses the
  // registrars, and CreateActionByName ignores it. With table ids of at most 144 it stays far
  // inside the range of int. A registrar need not appear here to take effect: gDeinstall,
  // gShootRocket and gNegotiate do not, and they are constructed with the others because a static
  // object whose constructor has side effects may not be dropped.
  return gBusWait.GetId() + gEvade.GetId() + gNop.GetId() + gWait.GetId() + gCheckSeat.GetId() + gMove.GetId() +
         gSwitchAnim.GetId() + gTurnTo.GetId() + gFindPath.GetId() + gFlyTo.GetId() + gReturnToBase.GetId() +
         gShowIfNotColliding.GetId() + gUnitArrived.GetId() + gDisappear.GetId() + gInterruptAnim.GetId() +
         gStandUp.GetId() + gCrossBridge.GetId() + gMoveToPoint.GetId() + gRotateTarget.GetId() + gUsePath.GetId() +
         gDeleteOwner.GetId() + gLeaveCar.GetId() + gRepair.GetId() + gTreatPerson.GetId() +
         gCannonExtinguish.GetId() + gInstall.GetId() + gTurnBase.GetId() +
         gEnterCar.GetId() + gFistFight.GetId() + gRedirectCar.GetId() + gWolfAttack.GetId() + gZombieBite.GetId() + gBeeAttack.GetId() + gWolfpackWait.GetId() +
         gPrepareAim.GetId() + gAim.GetId() + gAimEnd.GetId() + gArrestPerson.GetId() + gBasketDown.GetId() +
         gBasketUp.GetId() + gInstallAndSaveWithDLK.GetId() +
         gDogDig.GetId() + gEquipWeapon.GetId() + gExtinguish.GetId() + gShoot.GetId() +
         gHalt.GetId() +
         gRedirect.GetId() +
         gChopperCrash.GetId() + gDroneFlyUp.GetId() + gFollow.GetId() + gHeliFollow.GetId() +
         gStartFlightWithCar.GetId() + gStartFWDrone.GetId() +
         gAppear.GetId() + gBecomeDead.GetId() + gBecomeGangster.GetId() + gBecomeInjured.GetId() +
         gEmitParticles.GetId() + gEnablePhysXActor.GetId() + gExecuteCommand.GetId() + gSetInitialPosition.GetId() +
         gSetPlacement.GetId() + gSetPositionAndRotation.GetId() + gShowHide.GetId() + gTag.GetId() +
         gFightPerson.GetId() + gThrowMolotov.GetId() + gThrowStone.GetId() +
         gCool.GetId() + gMoveBucket.GetId() + gStopUseCannon.GetId() + gUseCannon.GetId() + gWaterOff.GetId() +
         gWaterOn.GetId() + gCheckVictim.GetId() + gContaminationByObject.GetId() + gContaminationByVehicle.GetId() +
         gWaveHelp.GetId() + gEquipmentToObject.GetId() + gGetEquipment.GetId() + gRemoveEquipment.GetId() +
         gUse.GetId() + gLiftDown.GetId() + gLiftPerson.GetId() + gCallDog.GetId() + gGetDog.GetId() +
         gLinkPerson.GetId() + gMoveWithDog.GetId() + gUnlinkPerson.GetId() +
         gDropWithCrane.GetId() + gLiftWithCrane.GetId() +
         gPutFollowerInCar.GetId() + gPutInBase.GetId() + gPutInCar.GetId() +
         // --- Unloading persons, boats and diving ---
         gDive.GetId() + gEmptyBoat.GetId() + gUnloadPerson.GetId() + gUnloadTransEvac.GetId() +
         gLoadUp.GetId() + gLoadUpIntoVehicle.GetId() + gPull.GetId() + gPush.GetId() + gStopPulling.GetId() +
         gUnload.GetId() +
         gEnterHouse.GetId() + gEvacuate.GetId() + gEvacuatePerson.GetId() + gLeaveHouse.GetId() +
         gLeaveHouseByJumppad.GetId() + gSendPeople.GetId() + gUpdateEnteredHouse.GetId() +
         gDoorSplinter.GetId() + gExamineVehicle.GetId() + gOpenDoor.GetId() + gPlanate.GetId() + gScout.GetId() +
         gTreeChopped.GetId() +
         gCheckFreeConnector.GetId() + gJumppadBlowup.GetId() + gMoveWithHose.GetId() + gUseEquipment.GetId() +
         gEnterBasket.GetId() + gJump.GetId() + gJumpOnPad.GetId() + gLetDownEngineer.GetId() +
         gLetDownOnRope.GetId() + gLetDownPolice.GetId() + gLiftWithRope.GetId() + gUnfastenPerson.GetId() +
         // --- Picking up and dropping objects ---
         gDrop.GetId() + gPickUp.GetId() +
         gBomb.GetId() + gCheckMolotov.GetId() + gFlashExplosion.GetId() + gPlantBomb.GetId() + gThrow.GetId();
}

// Unlike the registrars, these variables are outside the unnamed namespace and not const, so other
// files can use them through an extern declaration. They are constructed after every registrar
// above, which works because registering a class does not construct an action. Static initialisers
// in other files must not count on them being ready. The identifier and the string are separate,
// so a rename has to change both to keep them alike.
BLCVar zq_rf_acf("zq_rf_acf", 0.05f);
BLCVar zq_rf_hrrt("zq_rf_hrrt", 0.7f);
BLCVar zq_rf_hrrtuc("zq_rf_hrrtuc", 2.0f);
BLCVar zq_rf_hrrdf("zq_rf_hrrdf", 3.0f);
BLCVar zq_rf_hsrrdf("zq_rf_hsrrdf", 10.0f);
BLCVar zq_rf_hsiadf("zq_rf_hsiadf", 5.0f);
BLCVar zq_rf_msd("zq_rf_msd", 0.0f);
BLCVar zq_rf_minstreetdist("zq_rf_minstreetdist", 2500.0f);
BLCVar zq_rf_groupstreettargetdist("zq_rf_groupstreettargetdist", 500.0f);
BLCVar zq_rf_pof("zq_rf_pof", 80.0f);
BLCVar zq_rf_pos("zq_rf_pos", 90.0f);
BLCVar zq_rf_vof("zq_rf_vof", 350.0f);
BLCVar zq_rf_vos("zq_rf_vos", 250.0f);
// The default here is an int, where the lines above pass floats. The type of the literal takes
// part in choosing the BLCVar constructor, so keep it when changing the value: 6 rather than 6.0f.
// The same goes for the bool defaults further down.
BLCVar zq_rf_smoothsteps("zq_rf_smoothsteps", 5);
BLCVar zq_rf_stepsinadvance("zq_rf_stepsinadvance", 5);
BLCVar cheat_rizavo("cheat_rizavo", false);
BLCVar zq_rf_hsd("zq_rf_hsd", 5.0f);
BLCVar zq_rf_hof("zq_rf_hof", 500.0f);
BLCVar zq_rf_hos("zq_rf_hos", 400.0f);
// Seven of these variables pass BLCVF_SAVE as a third argument: the two zq_smooth ones,
// zq_sharpshooter_idletime and the four that start with zq_shooter. Dropping the argument would
// still compile, as the two-argument lines show, but the flag would be gone.
BLCVar zq_smoothmovement("zq_smoothmovement", true, BLCVF_SAVE);
BLCVar zq_smoothdistance("zq_smoothdistance", 150.0f, BLCVF_SAVE);
// This is a variable of its own with default 3; changing zq_rf_stepsinadvance, whose default is 5,
// does not affect it.
BLCVar zq_rf_stepsinadvance_move("zq_rf_stepsinadvance_move", 3);
BLCVar cheat_sharpshooterphysic("cheat_sharpshooterphysic", false);
BLCVar zq_sharpshooter_idletime("zq_sharpshooter_idletime", 2.0f, BLCVF_SAVE);
BLCVar zq_shooter_range("zq_shooter_range", 750.0f, BLCVF_SAVE);
BLCVar zq_shooter_power("zq_shooter_power", 200.0f, BLCVF_SAVE);
BLCVar zq_shooter_spread("zq_shooter_spread", 9.0f, BLCVF_SAVE);
BLCVar zq_shooter_idletime("zq_shooter_idletime", 1.0f, BLCVF_SAVE);
// The zq_chop variables are independent of each other here: nothing in these definitions checks a
// range or keeps one value in step with another.
BLCVar zq_chop_two("zq_chop_two", true);
BLCVar zq_chop_time("zq_chop_time", 3.5f);
BLCVar zq_chop_t0("zq_chop_t0", 1.3f);
BLCVar zq_chop_h0("zq_chop_h0", 0.96f);
BLCVar zq_chop_t1("zq_chop_t1", 1.0f);
BLCVar zq_chop_h1("zq_chop_h1", 0.99f);
