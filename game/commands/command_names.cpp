#include "game/commands/command_names.h"

// Row i: id i + 1.
const char* const kCommandNames[kCommandCount] = {
    "Aim",  // 1
    "AimedShot",  // 2
    "AimEnd",  // 3
    "Arrest",  // 4
    "AskPerson",  // 5
    "AttachFireHose",  // 6
    "BasketDown",  // 7
    "BasketUp",  // 8
    "CallDog",  // 9
    "CheckVictim",  // 10
    "Cool",  // 11
    "Deinstall",  // 12
    "Dive",  // 13
    "DrawWeapon",  // 14
    "DriveAwayPerson",  // 15
    "DroneFlyTo",  // 16
    "Drop",  // 17
    "DropWithCrane",  // 18
    "EmptyCar",  // 19
    "EnterBasket",  // 20
    "EnterCar",  // 21
    "EnterHouse",  // 22
    "Evacuate",  // 23
    "EvacuatePerson",  // 24
    "Extinguish",  // 25
    "FlyTo",  // 26
    "FlyToLanding",  // 27
    "Follow",  // 28
    "GetChainsaw",  // 29
    "GetExtinguisher",  // 30
    "GetFirehose",  // 31
    "GetFlashgrenade",  // 32
    "GetJumppad",  // 33
    "GetRoadBlock",  // 34
    "GetShears",  // 35
    "GoHome",  // 36
    "GoHomeButton",  // 37
    "Halt",  // 38
    "HaltVehicle",  // 39
    "Heal",  // 40
    "HolsterWeapon",  // 41
    "Install",  // 42
    "LeadAway",  // 43
    "LetDownEngineer",  // 44
    "Lift",  // 45
    "LiftWithCrane",  // 46
    "LiftWithRope",  // 47
    "LightOff",  // 48
    "LightOn",  // 49
    "LoadUp",  // 50
    "MoveTo",  // 51
    "Negotiate",  // 52
    "PickUp",  // 53
    "Planate",  // 54
    "Pull",  // 55
    "PutInCar",  // 56
    "Redirect",  // 57
    "ReleaseArrested",  // 58
    "RemoveEquipment",  // 59
    "Repair",  // 60
    "SearchLightOff",  // 61
    "SearchLightOn",  // 62
    "SendDog",  // 63
    "SendPeople",  // 64
    "ShipAnchor",  // 65
    "ShipDropWater",  // 66
    "ShipUpWater",  // 67
    "Shoot",  // 68
    "Stop",  // 69
    "StopPull",  // 70
    "StopUseCannon",  // 71
    "Throw",  // 72
    "MoveToFieldFire",  // 73
    "MoveToFieldSmoke",  // 74
    "MoveToFieldDummy",  // 75
    "MoveToFieldHouse",  // 76
    "TutThrow",  // 77
    "UnfastenPerson",  // 78
    "Unload",  // 79
    "UnloadPerson",  // 80
    "UnloadVehicle",  // 81
    "UploadVehicle",  // 82
    "Use",  // 83
    "UseChainSaw",  // 84
    "UseJumppad",  // 85
    "UseRoadBlock",  // 86
    "UseShears",  // 87
    "WaterOff",  // 88
    "WaterOn",  // 89
    // The further command classes.
    "Save",  // 90
    "GetGloves",  // 91
    "PickSendDogPosition",  // 92
    "LetDownOnRope",  // 93
    "PickLetDownOnRopePosition",  // 94
    "LetDownPolice",  // 95
    "PickLetDownPolicePosition",  // 96
    "GetHandcuffs",  // 97
    "GetBarrierTape",  // 98
    "GetMegaphone",  // 99
    "SendFirePlane",  // 100
    "PickSendFirePlanePosition",  // 101
    "GetRedirectSign",  // 102
    "PickUseRoadblockPosition",  // 103
    "PickHaltPosition",  // 104
    "CatchPerson",  // 105
    "UncatchPerson",  // 106
    "SendDrone",  // 107
    "SendDroneFW",  // 108
    "CallDrone",  // 109
    "CallDroneFW",  // 110
    "M12EnterRoom",  // 111
};

// The tutorial's exercise ground and mission 12's rooms.
const MissionOnlyCommand kMissionOnlyCommands[kMissionOnlyCommandCount] = {
    {"MoveToFieldFire", 20}, {"MoveToFieldSmoke", 20}, {"MoveToFieldDummy", 20},
    {"MoveToFieldHouse", 20}, {"M12EnterRoom", 12},
};
