// GameScript: the scene script functions that find the map's named actors (triggers, zones,
// liquids, waiting points, ambient polygons, paths) and a few scene-wide counts and searches.
// They are static members of this empty base, which the session's `Game` derives from, so that
// the built-in commands below the session call them here and scripts write `Game::...`.
//
// Names are compared without regard to case, the narrow text widened first; a null or empty name
// matches nothing. Registries are walked in identifier order. "Every" functions act on each actor
// of the name, "first" functions on the one of the lowest identifier only. Kind masks are actor
// kind bits; 26 is plain objects, vehicles and persons. Without a scene every function answers
// false, 0 or does nothing. Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"

class GameObject;
class GenericObject;
class Person;
struct MoveTarget;
template <class T>
class HandleList;
using GameObjectList = HandleList<GameObject>;
using GenericObjectList = HandleList<GenericObject>;
using PersonList = HandleList<Person>;

// The object flag bits of HasObjectsWithFlag and HasNbObjectsWithFlag, with their category names.
struct ScriptFlagCategory {
  uint32_t flag;
  const char* objects;    // HasObjectsWithFlag
  const char* nbObjects;  // HasNbObjectsWithFlag
};
inline constexpr int kScriptFlagCategoryCount = 21;
extern const ScriptFlagCategory kScriptFlagCategories[kScriptFlagCategoryCount];

class GameScript {
 public:
  // The kinds most queries refresh their areas with: plain objects, vehicles and persons.
  static constexpr uint32_t kQueryKinds = 26;

  // --- Triggers and zones ---
  // Every trigger of the name: its enabled flag set or cleared; true when one matched.
  static bool EnableTriggerByName(const char* name);
  static bool DisableTriggerByName(const char* name);
  // Every trigger of the name: true when one's polygon holds (x, y) in the ground plane.
  static bool IsPointInTrigger(const char* name, float x, float y);
  // Every trigger of the name places area lights named `objectName` every `spacing` units along
  // its edges.
  static void PlaceTriggerLights(const char* triggerName, const char* objectName, float spacing);
  // The first trigger of the name, refreshed with `kinds`: a vehicle that is not civil, or a
  // squad person without the hidden flag bit.
  static bool IsSquadUnitInTrigger(const char* name, uint32_t kinds);
  // The first trigger of the name, refreshed with `kinds`: a civil vehicle, a vehicle with a
  // transport seat, or a civilian person without the hidden flag bit (injured, state 1 or more,
  // when `injuredOnly`).
  static bool IsCivilianInTrigger(const char* name, uint32_t kinds, bool injuredOnly);
  // The first zone of the name, refreshed with kinds 26: a vehicle of function type 1 to 24, or
  // a squad person without the hidden flag bit.
  static bool IsSquadUnitInZone(const char* name);
  // The same: a civil vehicle or a civilian person without the hidden flag bit.
  static bool IsCivilianInZone(const char* name);
  // The same: a game object in it burns.
  static bool IsBurningInZone(const char* name);
  // Some zone's value is above 0: the zone value is the "diver" column of its terrain class (a
  // zone open to divers).
  static bool HasActiveZone();
  // Every trigger (zone) of the name, each refreshed with `kinds`: the list is filled with a new
  // handle per listed object, area by area (an object in two areas is listed twice). False, and
  // the list untouched, when no area matched.
  static bool GetObjectsInTrigger(const char* name, GenericObjectList& list, uint32_t kinds);
  static bool GetObjectsInZone(const char* name, GenericObjectList& list, uint32_t kinds);
  // The first path of the name: the plain objects, vehicles and persons in the squares around
  // the segments of its point list (half-size half the segment + 200 about its middle), plain
  // objects without active physics left out, each once; the list is filled from the last
  // collected to the first when anything was collected. True when the path exists.
  static bool GetObjectsAlongPath(const char* pathName, GenericObjectList& list);

  // --- Other named actors ---
  // Every liquid of the name shown or hidden; true when one matched.
  static bool ShowLiquid(const char* name);
  static bool HideLiquid(const char* name);
  // Every waiting point of the name switched on or off, with the line "WaitingPoint %s
  // activated" ("deactivated") per match; true when one matched.
  static bool ActivateWaitingPoint(const char* name);
  static bool DeactivateWaitingPoint(const char* name);
  // An active waiting point of type 6 (`tfmbLanding`) or 7 exists.
  static bool HasActiveWaitingPoint(bool tfmbLanding);
  // The first ambient polygon of the name leaves the scene and the ambient areas are rebuilt.
  static void RemoveAmbientPolygon(const char* name);
  // The volume factor of the first ambient polygon's sound of the name.
  static void SetAmbientVolume(const char* name, float value);
  static void ExtinguishAllFires();
  // A bridge install point with neither its barricades nor an installed bridge.
  static bool HasFreeBridgeInstallPoint();
  // An enterable house shown, without the hidden flag bit, not smoking, and without a ground
  // entrance.
  static bool HasRaisedEntranceOpenHouse();
  // Game objects whose flag word shares a bit with the mask.
  static int CountObjectsWithFlags(uint32_t mask);
  // Injured persons that are not animals (the dead left out when `leaveOutDead`), on foot or in a
  // civil vehicle; in a squad vehicle only when its function type is 102.
  static int CountInjuredPersons(bool leaveOutDead);
  // Fills the list with every firefighter with gloves ("Extinguish", "GetShears", fire
  // resistance below 4000), in identifier order.
  static PersonList& GetFirefightersWithGloves(PersonList& list);

  // --- Vehicle availability ---
  // A vehicle shown, without the hidden flag bit, not destroyed, of one of the function types,
  // with at least `passengers` free passenger and `transport` free transport seats; the Squad
  // forms search only the vehicles that are not civil.
  static bool HasVehicleOfType(int32_t type, int32_t passengers, int32_t transport);
  static bool HasVehicleOfTypes2(int32_t type1, int32_t type2, int32_t passengers, int32_t transport);
  static bool HasVehicleOfTypes3(int32_t type1, int32_t type2, int32_t type3, int32_t passengers, int32_t transport);
  static bool HasVehicleOfTypes4(int32_t type1, int32_t type2, int32_t type3, int32_t type4, int32_t passengers,
                                 int32_t transport);
  static bool HasSquadVehicleOfType(int32_t type, int32_t passengers, int32_t transport);
  static bool HasSquadVehicleOfTypes2(int32_t type1, int32_t type2, int32_t passengers, int32_t transport);
  static bool HasSquadVehicleOfTypes3(int32_t type1, int32_t type2, int32_t type3, int32_t passengers,
                                      int32_t transport);
  static bool HasSquadVehicleOfTypes4(int32_t type1, int32_t type2, int32_t type3, int32_t type4,
                                      int32_t passengers, int32_t transport);

  // --- Commands by name, category counters and boarding ---
  // Runs the named command's actions on the caller (at the target, none for null) without any
  // check. False for an invalid caller, in a session kind that does not allow it ("Game::
  // ExecuteCommand() not allowed in multiplayer mode") and for an unknown name ("?Unknown
  // GameObject command '%s'") and for a target that stands for no object (removed or not a
  // model-bearing actor).
  static bool ExecuteCommand(const char* command, const GenericObject& caller, const GameObject* target);
  static bool ExecuteCommandOn(const char* command, const GenericObject& caller);
  // The running mission's category counter of the flag's name is above 0; false for a flag
  // without a name (kScriptFlagCategories).
  static bool HasObjectsWithFlag(uint32_t flag);
  static bool HasNbObjectsWithFlag(uint32_t flag);
  // The named category counter is above 0 (0 without a mission).
  static bool HasCategory(const char* category);
  static bool HasFreeTFMB() { return HasCategory("Free TFMB"); }
  static bool HasFreeFMB() { return HasCategory("Free FMB"); }
  static bool HasEmptyFGRRTrailer() { return HasCategory("Empty FGRR_TRL"); }
  static bool HasEmptyFGRR() { return HasCategory("Empty FGRR_RL"); }
  static bool HasCoolableObjects() { return HasCategory("Coolable_Objects"); }
  static bool HasExtinguishableObjects() { return HasCategory("Extinguishable Objects"); }
  static bool HasDrowningPersons() { return HasCategory("Drowning"); }
  static bool HasInjuredPersons() { return HasCategory("Injured Persons"); }
  static bool HasWoundedSquads() { return HasCategory("Wounded Squads"); }
  static bool HasAccessibleHouses() { return HasCategory("Accessible Houses"); }
  static bool HasFreeRescueDogs() { return HasCategory("Free rescue dogs"); }
  static bool HasCarWithEnclosedPerson() { return HasCategory("Car with enclosed person"); }
  static bool HasCutableObjects() { return HasCategory("Cutable_Objects"); }
  static bool HasLockedHouses() { return HasCategory("Locked Houses"); }
  static bool HasFreeHoseConnections() { return HasCategory("Free hose connections"); }
  static bool HasAskablePersons() { return HasCategory("Askable Persons"); }
  static bool HasFreeDLKs() { return HasCategory("Free DLKs"); }
  static bool HasRepairableCars() { return HasCategory("Repairable cars"); }
  static bool HasHousesForJumppad() { return HasCategory("Houses for jumppad"); }
  static bool HasInstalledJumppads() { return HasCategory("Installed Jumppads"); }
  static bool HasInstalledRoadblocks() { return HasCategory("Installed Roadblocks"); }
  static bool HasInstalledBarriertape() { return HasCategory("Installed Barriertape"); }
  static bool HasPickableAnimal() { return HasCategory("PickableAnimal"); }
  // "Persons" counts more than "Injured Persons".
  static bool HasUninjuredPersons();
  // The actors of the scene's registry of one actor kind (2 to 0x80000); 0 for any other value.
  static int CountActors(uint32_t kind);
  // The caller check of "EnterCar": whether some squad vehicle has the seats the person needs.
  static bool CanEnterSomeVehicle(const GameObject& person);
  // The selection of the unit's owner player holds a paramedic who carries a person.
  static bool SelectionHasCarryingParamedic(const GameObject& unit);
  // A freeplay game runs and its parameters enable the victim check ("CheckVictim").
  static bool IsFreeplayVictimCheckEnabled();

  // --- Ground and the command target ---
  // The position of the command being issued: the session's remote command's, else the click's.
  static eng::Vec4 GetTargetPosition();
  // The point's z becomes the ground height found from 150 units above it.
  static void SnapToGround(eng::Vec4& point);
  // A virtual object near the point (a square of half-size 1) with a positive first area value
  // holds the point in the ground plane.
  static bool IsInZoneArea(const eng::Vec4& point);

  // --- Move orders (move_target.cpp) ---
  // How the caller reaches the position of the command being issued, or the target object (null:
  // none) at its picked part `childIndex` (0: the object itself): the route kind, the entrance
  // waypoints and the houses to leave and enter (game/commands/move_target.h). A null or invalid
  // caller gets a fresh record (MT_NONE).
  static MoveTarget EvaluateMoveTarget(const GenericObject& caller, const GameObject* target, int32_t childIndex);
};