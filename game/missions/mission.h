// EMission: the base of every mission script. The rest of the game tells the running mission
// what happens and asks it for permission through its hooks; a mission overrides only the hooks
// its script needs, and every other hook keeps the base answer, with which the game behaves as
// if there were no mission script at all.
//
// The base holds what every mission shares: the named counters (keyed by the string hash that
// savegames store), objectives, named timers, the countdown, money, input lock, supply requests,
// the voice queue and the cut-scene camera controller, with the base start, tick and savegame
// record. What it asks of the game goes through the installed MissionHost (mission_host.h).
//
// The running mission is the game session's current one (SceneGameSession::GetMission); callers
// skip the call when there is none. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/stringless.h"
#include "engine/math.h"
#include "game/missions/mission_info.h"
#include "game/missions/mission_services.h"
#include "game/missions/named_timers.h"
#include "game/missions/objective_list.h"

class Actor;
class BLArchive;
class EGenericObject;
class EPerson;
struct EActionInfo;
class ESceneCamera;
class GameCamera;
class MissionRecord;
class Prototype;
class EMission;

// One supply request record: the vehicle function type code a mission may have to send as
// reinforcement, counted per request until its threshold dispatches it once.
struct EMissionSupplyRequest {
  // The vehicle function type code the record stands for; 0 never dispatches.
  int32_t key = 0;
  // The function type of the vehicle that is dispatched.
  int32_t vehicleType = 0;
  int32_t count = 0;
  // Requests that dispatch; -1 never.
  int32_t threshold = 1;
  // The hint played at the dispatch; empty: no dispatch. Not stored in savegames.
  BLWString hint;
  bool played = false;

  // One request for `requestKey`: counted when it is this record's key (not 0); at the threshold
  // with a hint, and only once, the hint plays and the first waiting vehicle of the type comes.
  void Request(int32_t requestKey, EMission* mission);
};

class EMission {
 public:
  EMission();
  EMission(const EMission&) = delete;
  EMission& operator=(const EMission&) = delete;

  // =============================================================================================
  // The hook interface, in its fixed order. Gates answer as if there were no mission; each line
  // says who calls the hook and when. Objects passed in belong to the caller: a hook never
  // deletes them.
  // =============================================================================================

  // 1. The constructor: result 0, money 999999, countdown cleared, campaign index -1, no voice,
  // input unlocked, and a new cut-scene camera controller (the old one is deleted first).
  virtual void Reset();
  // 2. The session, when the mission ends and when the game object goes.
  virtual ~EMission();
  // 3. The session, when the mission ends, before it deletes the mission.
  virtual void DeleteCameraController();
  // 4. The session, every tick while the result member is 0: reports the objects inside the
  // enabled triggers through OnTrigger (the walk is the host's ReportTriggers).
  virtual void UpdateTriggers();
  // 5. The session, every tick (and every paused frame when its pause allows mission ticks):
  // voice queue, countdown, named timers.
  virtual void Tick();
  // 6. The freeplay controller's own tick on a multiplayer client, in place of its tick.
  virtual void TickClient() {}
  // 7. Mission scripts around scripted scenes: stores the input-lock flag.
  virtual void SetInputLock(bool locked) { mInputLocked = locked; }
  // 8. The session's mission step, every tick right after Tick: 0 running, 1 won, 2 lost.
  virtual int32_t UpdateObjectives() { return mResult; }
  // 9. The failure screen, for its reason text.
  virtual BLWString GetFailReasonText() { return BLWString(); }
  // 10. The failure screen, for the supervisor's text.
  virtual BLWString GetSupervisorFailText() { return BLWString(); }
  // 11. The success screen, after the end statistics, with their seven fields.
  virtual BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                            float totalRating, float minutes, int32_t points, int32_t medal);
  // 12. The end statistics, as the factor of the total rating.
  virtual float GetRatingFactor() { return 1.0f; }
  // 13. UpdateTriggers, every tick, for every matching object inside an enabled trigger.
  virtual void OnTrigger(const char* triggerName, EGenericObject* object) {
    (void)triggerName;
    (void)object;
  }
  // 14. The physics contact report, for every reported pair: the objects the bodies belong to
  // (either may be null), the contact point, the contact normal scaled to 50 and the force.
  virtual void OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                           const eng::Vec4& normal, float force) {
    (void)first;
    (void)second;
    (void)point;
    (void)normal;
    (void)force;
  }
  // 15. The move action ("EActionMove"), for the first object in the mover's way at look-ahead
  // step `step`: 0 the default handling, 1 ignore it, 2 stop and finish, 3 move and finish,
  // 4 stop and fail, 5 move and fail (any other value as 1).
  virtual int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
    (void)mover;
    (void)obstacle;
    (void)step;
    return 0;
  }
  // 16. An object following a map path came near the path's end: 0 nothing, 1 remove the
  // object, 2 restart it at the path's start, 3 drop the path. The base answers 1 for a path with
  // its end flag and of type 0 or 1, else 0 (the host reads the path).
  virtual int32_t OnPathEnd(Actor* path, EGenericObject* object);
  // 17. The scene, when a scripted camera move or a camera flight has ended.
  virtual void OnCameraMoveFinished();
  // 18. The scene, every frame of a flight after it placed the camera; may offset it (a shake).
  virtual void OnCameraUpdate(ESceneCamera* camera);
  // 19. The scene, every frame of a camera-path flight: true turns the camera by the camera
  // points' own angles, false lets it look at the flight's target curve.
  virtual bool LooksAlongCameraPath();
  // 20. The action list, before its head action first runs: 0 start it, 1 count it as finished
  // without running (no OnActionEnd), 2 fail it (the whole list is stopped and cleared). Any
  // other answer lets it run this tick and asks again next tick.
  virtual int32_t OnActionStart(const char* className, EActionInfo* info);
  // 21. The action list, when the head action has finished and when an insertion ends the
  // running one: 1 keeps the action at the head and starts it again, anything else removes it.
  virtual int32_t OnActionEnd(const char* className, EActionInfo* info);
  // 22. The action list, for each started action when a whole list is stopped with
  // notification: 1 stops the walk at this action.
  virtual int32_t OnActionAbort(const char* className, EActionInfo* info);
  // 23. The tag action at the head of the unit's list: 0 keeps the unit waiting at the tag,
  // 1 releases it, 2 fails the unit's queue.
  virtual int32_t OnTag(EGenericObject* unit, const char* tag) {
    (void)unit;
    (void)tag;
    return 1;
  }
  // 24. The session, every frame while the cut-scene controller is active, after its update.
  virtual void UpdateCutscene() {}
  // 25. The game camera, when its cinema bars have finished their fade.
  virtual void OnLetterboxEnd() {}
  // 26. The game camera's EndCutscene, which answers what this answers.
  virtual bool OnCutsceneEnd() { return true; }
  // 27. Tick, once, when the countdown reaches 0 or passes it.
  virtual void OnCountdownExpired() {}
  // 28. A command's target check for open-house targets: true (handled) makes the check answer
  // `result`.
  virtual bool OverrideCommandCheck(bool& result, EGenericObject* target) {
    (void)result;
    (void)target;
    return false;
  }
  // 29. The session and the order page, just before an issued command pushes its actions
  // (single-player and host games only).
  virtual void OnBeforeCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
    (void)command;
    (void)unit;
    (void)target;
  }
  // 30. The same, right after the command pushed its actions.
  virtual void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
    (void)command;
    (void)unit;
    (void)target;
  }
  // 31. The session, the command panel, the order page, person roles and vehicle functions,
  // before a command (or a deed such as "Extinguish") is issued or shown as usable.
  virtual bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
    (void)command;
    (void)unit;
    (void)target;
    return true;
  }
  // 32. The command panel, when it collects the buttons of the selection.
  virtual bool IsCommandOffered(const char* command, EGenericObject* unit) {
    (void)command;
    (void)unit;
    return true;
  }
  // 33. Order placement, before ordered vehicles are sent to a clicked position.
  virtual bool IsOrderPositionAllowed(const eng::Vec4& position) {
    (void)position;
    return true;
  }
  // Whether the mouse cursor shows its unit and command modes outside a match.
  virtual bool UsesCursorModes() const { return false; }
  // 34. The named timers, when a timer expires (its name and its time in seconds).
  virtual void OnTimer(const char* name, float seconds) {
    (void)name;
    (void)seconds;
  }
  // 35. An object, just before it leaves the scene.
  virtual void OnObjectRemoved(EGenericObject* object) { (void)object; }
  // The HUD's achievement popup, once the last queued achievement has been shown and the popup
  // closed. Nothing in the base mission.
  virtual void OnAchievementsShown() {}
  // 36. The arrival action, the unit catalogue's arrivals and vehicle functions, when a vehicle
  // reaches its destination; the base tells OnPersonArrived of every passenger the scene finds
  // as a person.
  virtual void OnVehicleArrived(EGenericObject* vehicle);
  // 37. OnVehicleArrived's base and vehicle functions, for an arrived person.
  virtual void OnPersonArrived(EPerson* person) { (void)person; }
  // 38. A spawn point, after it made a person (path name: the path it follows, or null).
  virtual void OnPersonSpawned(EGenericObject* person, const char16_t* pathName) {
    (void)person;
    (void)pathName;
  }
  // 39. A spawn point, after it made a vehicle.
  virtual void OnVehicleSpawned(EGenericObject* vehicle, const char16_t* pathName) {
    (void)vehicle;
    (void)pathName;
  }
  // 40. The boat transporter's function, after it put its boat into the scene.
  virtual void OnBoatUnloaded(EGenericObject* vehicle) { (void)vehicle; }
  // 41. The shooting action, before the hit is applied to the target.
  virtual bool IsShotEffective(EGenericObject* shooter, EGenericObject* target) {
    (void)shooter;
    (void)target;
    return true;
  }
  // 42. The person-role update, when a person marked as pursued (or buried) is reached within
  // 200 units; its mark is already cleared.
  virtual void OnPersonCaught(EPerson* person) { (void)person; }
  // 43. A command's target check.
  virtual bool IsCommandTargetSpecial(int32_t targetId) {
    (void)targetId;
    return false;
  }
  // 44. The shooting action, for person targets.
  virtual float GetShotHitValue(EGenericObject* shooter, EPerson* person) {
    (void)shooter;
    (void)person;
    return 0.0f;
  }
  // 45. A command's target check: 0 keeps the command's own range.
  virtual float GetCommandRange(int32_t unitId, int32_t targetId) {
    (void)unitId;
    (void)targetId;
    return 0.0f;
  }
  // 46. The unload action: a vehicle off the map delivered what it carried.
  virtual void OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) {
    (void)vehicle;
    (void)unloaded;
  }
  // 47. The action that puts a follower into a car, when the follower took its seat.
  virtual void OnFollowerPutInCar(EPerson* follower) { (void)follower; }
  // 48. A spawn point, after it made an object of another kind.
  virtual void OnObjectSpawned(EGenericObject* object, Actor* spawnPoint, const char16_t* pathName) {
    (void)object;
    (void)spawnPoint;
    (void)pathName;
  }
  // 49. The redirect action: may the officer send the vehicle back.
  virtual bool MayRedirect(EGenericObject* officer, EGenericObject* vehicle) {
    (void)officer;
    (void)vehicle;
    return true;
  }
  // 50. The halt action ("stopvehicle", "stopperson"): may the officer stop the object.
  virtual bool MayHalt(EGenericObject* officer, EGenericObject* object) {
    (void)officer;
    (void)object;
    return true;
  }
  // 51. The person roles, once per role object: a hostage guard noticed the police coming near.
  virtual bool OnPersonRoleNotice(EPerson* gangster) {
    (void)gangster;
    return true;
  }
  // 52. Not called by the game; a mission may use it for its own ends.
  virtual bool SpareCheckA(int32_t first, int32_t second) {
    (void)first;
    (void)second;
    return true;
  }
  // 53. The fire-fighting plane's function, once: it dropped its water over the target within
  // the radius.
  virtual bool OnFirePlaneDrop(const eng::Vec4& target, float radius) {
    (void)target;
    (void)radius;
    return true;
  }
  // 54. An object or vehicle, before it explodes: false cancels the explosion.
  virtual bool IsExplosionAllowed(EGenericObject* object) {
    (void)object;
    return true;
  }
  // 55. A fire object, before it sets its owner (or, owner null, itself) burning.
  virtual bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
    (void)object;
    (void)fireObject;
    return true;
  }
  // 56. A fire object, before a burning fire of the object (owner null: a free-standing fire)
  // goes out: false keeps it burning; also the vehicle damage when a wreck's burn-out time ran
  // out, which ignores the answer.
  virtual bool IsDestructionAllowed(EGenericObject* object) {
    (void)object;
    return true;
  }
  // 57. SetBurning, just before an object's burning flag turns on (the answer is ignored).
  virtual bool OnObjectIgnited(EGenericObject* object) {
    (void)object;
    return true;
  }
  // 58. SetBurning, just before it turns off (the answer is ignored).
  virtual bool OnObjectExtinguished(EGenericObject* object) {
    (void)object;
    return true;
  }
  // 59. Not called by the game.
  virtual void SpareNotifyC() {}
  // 60. The scene, when a squad person or vehicle is to be added to a player's selection.
  virtual bool IsSelectionAllowed(EGenericObject* unit) {
    (void)unit;
    return true;
  }
  // 61. An object, when a selected unit is to be removed from the player's selection.
  virtual bool IsDeselectionAllowed(EGenericObject* unit, int player) {
    (void)unit;
    (void)player;
    return true;
  }
  // 62. The order menu, when one of its four pages (0 to 3) is opened.
  virtual void OnOrderMenuPage(int32_t page) { (void)page; }
  // 63. The vehicle browser.
  virtual void OnVehicleBrowserSelect(int32_t value) { (void)value; }
  // 64. The vehicle, when it becomes a wreck: the name of the wreck's smoke effect; empty keeps
  // the vehicle's own ("carburns01" or "SmokeAccidentCar").
  virtual BLString GetVehicleLabel(EGenericObject* vehicle) {
    (void)vehicle;
    return BLString();
  }
  // 65. Not called by the game.
  virtual void SpareNotifyD() {}
  // 66. The extended edition's progress window, closed with "btnContinue".
  virtual void OnOstrelProgressClosed() {}
  // 67. The current edition's progress window, closed with "btnContinue".
  virtual void OnKalenProgressClosed() {}
  // 68. The find-gangster action, when the searcher is within 100 units of the target.
  virtual void OnGangsterFound(EPerson* person) { (void)person; }
  // 69. The empty-boat action: a boat at a landing stage puts a transported person ashore.
  virtual void OnBoatEmptied(EGenericObject* boat) { (void)boat; }
  // 70. The let-down-on-rope action.
  virtual void OnRopeLetDown(EGenericObject* object) { (void)object; }
  // 71. The find-gangster action, when its search ends.
  virtual void OnGangsterSearchEnd() {}
  // 72. The flash-grenade action, with three values of the flash.
  virtual void OnFlashExplosion(EGenericObject* object, float first, float second, float third) {
    (void)object;
    (void)first;
    (void)second;
    (void)third;
  }
  // 73. The show-if-not-colliding action, before it shows its owner again (false: it stays
  // hidden and is asked again next tick).
  virtual bool IsShowAllowed(int32_t objectId) {
    (void)objectId;
    return true;
  }
  // 74. The person-role update, for each nearby person it may draw along.
  virtual bool IsPersonAttractable(EPerson* person) {
    (void)person;
    return true;
  }
  // 75. Entry and exit points, on each update.
  virtual int32_t GetEntryPointState(int32_t id) {
    (void)id;
    return 0;
  }
  // 76. The path-finding action, for vehicles of function type 11: true with the arrival
  // tolerance written, false keeps the action's own.
  virtual bool OverrideFlightTarget(EGenericObject* object, float& tolerance) {
    (void)object;
    (void)tolerance;
    return false;
  }
  // 77. The check of "PickSendFirePlanePosition" while an idle fire-fighting plane is on the map:
  // true makes the command usable.
  virtual bool IsFirePlaneReady() { return false; }
  // 78. The shooting actions, before a shot (position: where it goes, or null).
  virtual bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) {
    (void)shooter;
    (void)target;
    (void)position;
    return true;
  }
  // 79. The machine-gun shooting action.
  virtual bool OnShot(EGenericObject* shooter, int32_t value) {
    (void)shooter;
    (void)value;
    return true;
  }
  // 80. The save-game list.
  virtual void OnSaveGameListEvent(int32_t first, int32_t second) {
    (void)first;
    (void)second;
  }
  // 81. Not called by the game.
  virtual void SpareNotifyE(int32_t first, int32_t second) {
    (void)first;
    (void)second;
  }
  // 82 and 83 (OnTreeChopped, OnTreeFallen) stand in the tree-felling and bulldozing block
  // below, with 95 and 96.
  // 84. A person is removed as dead, a vehicle explosion kills one, or a contaminated person
  // leaves the scene.
  virtual void OnPersonDied(EPerson* person) { (void)person; }
  // 85. EPerson::AddInjury and vehicle explosions, when a person became injured (after the
  // injury counters).
  virtual void OnPersonInjured(EPerson* person) { (void)person; }
  // 86. The person update, for every stimulus of the type (0 to 11) from the source (or none)
  // that reaches the person, before it reacts.
  virtual void OnPersonHit(EPerson* person, EGenericObject* source, int32_t type) {
    (void)person;
    (void)source;
    (void)type;
  }
  // 87. The vehicle update, before the vehicle acts on a stimulus of the kind (1 damage, 2 shot,
  // 3, 7 and 8 heat, 4 traffic stop, 10 blast) with its value.
  virtual void OnVehicleHit(EGenericObject* vehicle, float value, int32_t kind) {
    (void)vehicle;
    (void)value;
    (void)kind;
  }
  // 88. The object update, when an object is hit.
  virtual void OnObjectHit(EGenericObject* object, float value, int32_t kind) {
    (void)object;
    (void)value;
    (void)kind;
  }
  // 89. EPerson::AddInjury: damage of the cause reached the person, injured or not.
  virtual void OnInjuryAdded(EPerson* person, int32_t cause) {
    (void)person;
    (void)cause;
  }
  // 90 to 92. The person, when its life energy falls below 10, 15 and 20 % of its maximum
  // (each once per crossing).
  virtual void OnPersonHealthBelow10(EPerson* person) { (void)person; }
  virtual void OnPersonHealthBelow15(EPerson* person) { (void)person; }
  virtual void OnPersonHealthBelow20(EPerson* person) { (void)person; }
  // 93. The treatment action, when the patient passes 75 % (once per treatment).
  virtual void OnTreatmentProgress(EPerson* person) { (void)person; }
  // 94. A person started following the leader of that identifier, escaping, or stopped (-1).
  virtual void OnPersonFollow(EPerson* person, int32_t leaderId) {
    (void)person;
    (void)leaderId;
  }
  // 97. A paramedic put a patient down.
  virtual void OnPatientPutDown(EPerson* person) { (void)person; }
  // 98. A vehicle exploded or burned out into a wreck.
  virtual void OnVehicleWrecked(EGenericObject* vehicle) { (void)vehicle; }
  // 99. EVehicle::Damage: a vehicle took damage (also when it just became defect).
  virtual void OnVehicleDamaged(EGenericObject* vehicle) { (void)vehicle; }
  // 100. The helicopter lift action and the freeplay tree event.
  virtual void OnCarLifted(EGenericObject* object) { (void)object; }
  // 101. An object's burn state became 2 (half burnt).
  virtual void OnObjectDestroyed(EGenericObject* object) { (void)object; }
  // 102. An object's burn state became 4: it burnt down or exploded. OnObjectBurnedDown comes
  // first, at the same moment.
  virtual void OnObjectExploded(EGenericObject* object) { (void)object; }
  // 103. The load-up action: a loader took the object on board.
  virtual void OnLoadedUp(EGenericObject* object) { (void)object; }
  // 104. A physics-driven object came to rest.
  virtual void OnPhysicsRest(EGenericObject* object) { (void)object; }
  // 105. The pull action: a person took hold of the object to drag it.
  virtual void OnPulled(EGenericObject* object) { (void)object; }
  // 106. The crane-lift action: the crane hooked the object.
  virtual void OnLiftedWithCrane(EGenericObject* object) { (void)object; }
  // 107. The helicopter-follow action: the helicopter caught up and steers close to the object.
  virtual void OnHeliFollow(EGenericObject* helicopter, EGenericObject* object) {
    (void)helicopter;
    (void)object;
  }
  // 108. A vehicle function for gangsters caught one.
  virtual void OnGangsterCaught(EPerson* gangster, int32_t value) {
    (void)gangster;
    (void)value;
  }
  // 109. The pull action freed the object linked to the pulled one.
  virtual void OnPullEnd(EGenericObject* object) { (void)object; }
  // 110. The crane-lift action freed the object linked to the hooked one.
  virtual void OnCraneLiftEnd(EGenericObject* object) { (void)object; }
  // 111. The load-up and pick-up actions: a loader took up an object (and freed its link).
  virtual void OnPickedUp(EGenericObject* object) { (void)object; }
  // 112. EVehicle::AddTransported, before the person takes a transport seat of the vehicle.
  virtual void OnPersonTransported(EGenericObject* vehicle, EPerson* person) {
    (void)vehicle;
    (void)person;
  }
  // 113. A spawn point, before it places an object of the prototype: true when the mission chose
  // the mover column (written to `column`, which comes in as 20).
  virtual bool IsSpawnBlocked(Actor* spawnPoint, Prototype* prototype, int32_t& column) {
    (void)spawnPoint;
    (void)prototype;
    (void)column;
    return false;
  }
  // 114. EPerson::Contaminate, before a person is contaminated with the kind (0 atomic,
  // 1 chemical, 2 biological).
  virtual void OnPersonContaminated(EPerson* person, int32_t kind) {
    (void)person;
    (void)kind;
  }
  // 115. EPerson::Decontaminate, when a person lost its last contamination (not told of hazmat
  // firefighters).
  virtual void OnPersonDecontaminated(EPerson* person, int32_t kind) {
    (void)person;
    (void)kind;
  }
  // 116. The jump-pad action.
  virtual bool IsJumpPadHandled(EGenericObject* object, int32_t value) {
    (void)object;
    (void)value;
    return false;
  }
  // 117. The vehicle set-up, before a squad vehicle's crew is made: the mission may change the
  // list of personnel unit names.
  virtual void OnVehicleCreated(EGenericObject* vehicle, std::vector<BLString>& crew) {
    (void)vehicle;
    (void)crew;
  }
  // 118. The vehicle set-up, for each crew member it made, seated and equipped.
  virtual void OnVehicleCrewCreated(EPerson* person, EGenericObject* vehicle) {
    (void)person;
    (void)vehicle;
  }
  // 119. The transport menu.
  virtual bool IsTransportHandled(EGenericObject* object) {
    (void)object;
    return false;
  }
  // 120. The person roles: the fist fights' search radius; -1 keeps the role's own.
  virtual float GetPersonRoleRange() { return -1.0f; }
  // 121. The flash-grenade action: its range; -1 keeps the action's own.
  virtual float GetFlashRange() { return -1.0f; }
  // 122. The person roles.
  virtual void OnPersonRoleEvent(int32_t first, int32_t second) {
    (void)first;
    (void)second;
  }
  // 123. The water-cannon and cooling actions, commands and vehicle functions: how far water
  // reaches from a monitor or cannon outlet.
  virtual float GetWaterRange() { return 1250.0f; }
  // 124. The turntable-base action, commands and vehicle functions: monitors aim in three
  // dimensions and the ladder's fire search installs for a fire within the water range.
  virtual bool IsSpecialWaterMode() { return false; }
  // 125. The use action: a unit used the object for the whole time it asked.
  virtual void OnObjectUsed(EGenericObject* user, EGenericObject* object) {
    (void)user;
    (void)object;
  }
  // 126. The use action, when it ends: true makes the user play its animation again.
  virtual bool IsUseSpecial() { return false; }
  // 127. Not called by the game; a mission may use it for its own ends.
  virtual void SpareNotifyF(int32_t value) { (void)value; }
  // 128. The low loader's function, after it set down its load.
  virtual void OnLowLoaderUnloaded(EGenericObject* vehicle) { (void)vehicle; }
  // 129. The route finder's obstacle environment: which side lane traffic uses (taken when the
  // environment is cleared for a map).
  virtual bool IsRouterFlagSet() { return false; }
  // 130. A helicopter that arrives or is dispatched: the flag of the fly-to action pushed for it.
  virtual bool IsVehicleFunctionFlag() { return false; }
  // 131. A command's target check while input is not locked: true accepts a target the command
  // would refuse.
  virtual bool IsCommandTargetAllowed(EGenericObject* unit, EGenericObject* target, int32_t value) {
    (void)unit;
    (void)target;
    (void)value;
    return false;
  }
  // 132. Hot keys, quick save, command checks, the fly-to and shooting actions, the info bar,
  // the vehicle browser, voice commands and the session's mission step: the input-lock flag.
  virtual bool IsInputLocked() const { return mInputLocked; }
  // 133. Order placement outside multiplayer match sessions: handed to the order window.
  virtual bool IsOrderPlacementSpecial() { return false; }
  // 134. The session, after the map is loaded: the 37 supply records and the squad vehicles'
  // set-up (every mission reads its tuning file here, after the base).
  virtual void StartMission();
  // 135. The session, after StartMission and the start of the game.
  virtual void OnGameStarted() {}
  // 136. The savegame writer: the base record (a mission's own fields follow it).
  virtual bool SerializeTo(BLArchive& archive);
  // 137. The savegame reader. Reads are bounded: a count that cannot fit the bytes left, more
  // than kMaxSupplyRecords records or a short record fails the whole load with a
  // "?EMission::SerializeFrom: ..." line.
  virtual bool SerializeFrom(BLArchive& archive);
  // The whole savegame has been read and the session holds its restored state (its tick count
  // comes after the mission's record): what the record measured against the session is set up.
  virtual void FinishRestore() {}
  // 138 to 141. Missions' saves and loads and the rocket action: uint32 count, then one int32
  // (or one bool) each.
  virtual void WriteIntVector(BLArchive& archive, const std::vector<int32_t>& values);
  virtual void ReadIntVector(BLArchive& archive, std::vector<int32_t>& values);
  virtual void WriteBoolVector(BLArchive& archive, const std::vector<bool>& values);
  virtual void ReadBoolVector(BLArchive& archive, std::vector<bool>& values);

  // =============================================================================================
  // Hooks after the 141.
  // =============================================================================================

  // The number-key hot keys 7, 8, 9 and 0 (on release, not blocked, with Shift and Ctrl held);
  // 7's base steps the derrick progress.
  virtual void OnKey7(bool shift, bool ctrl) { StepDerrickProgress(shift, ctrl); }
  virtual void OnKey8(bool shift, bool ctrl) {
    (void)shift;
    (void)ctrl;
  }
  virtual void OnKey9(bool shift, bool ctrl) {
    (void)shift;
    (void)ctrl;
  }
  virtual void OnKey0(bool shift, bool ctrl) {
    (void)shift;
    (void)ctrl;
  }
  // The player's camera jumped to an entry point (the "Entry" key).
  virtual void OnCameraJumped() {}
  // Heat or cooling of a kind reached an object (source: what causes it, or null).
  virtual void OnHeatReceived(EGenericObject* object, Actor* source, int kind) {
    (void)object;
    (void)source;
    (void)kind;
  }
  // An object burned down (also by an explosion); OnObjectExploded follows it.
  virtual void OnObjectBurnedDown(EGenericObject* object) { (void)object; }
  // A state the mission forces on the drone-scan sign of the object (0: none; 1 to 4 as the sign's
  // own states: cool, warming, hot, heating person, burning).
  virtual int32_t GetDroneScanState(int32_t objectId) {
    (void)objectId;
    return 0;
  }
  // A rescue dog chose its victim and barks at it.
  virtual void OnRescueDogFoundVictim(EPerson* dog, EGenericObject* victim) {
    (void)dog;
    (void)victim;
  }
  // A physics-driven object whose bodies had come to rest started to move again.
  virtual void OnPhysicsObjectWoken(EGenericObject* object) { (void)object; }
  // The game placed an object of its own on the map (the stretcher of a split stretcher team).
  virtual void OnObjectPlaced(EGenericObject* object) { (void)object; }
  // Sends loaded transport vehicles back: every shown vehicle carrying someone, with kind 0 of
  // the types 20, 22 and 24, with kind 1 of the types 300, 15, 17 and 14 carrying a gangster.
  virtual void RedeployLoadedTransports(int32_t kind);
  // The mission's switch that hides the markers over persons (escape and contamination).
  virtual bool HidesMarkers() const { return false; }
  // A defect vehicle was cooled until its smoke went out.
  virtual void OnVehicleExtinguished(EGenericObject* vehicle) { (void)vehicle; }
  // Whether a gangster of behaviour 12 may attack the person; the base allows every one.
  virtual bool MayGangsterAttack(EPerson* gangster, EPerson* person) {
    (void)gangster;
    (void)person;
    return true;
  }
  // A gangster leaves its getaway car.
  virtual void OnGangsterLeftCar(EPerson* gangster, EGenericObject* car) {
    (void)gangster;
    (void)car;
  }
  // The wheel loader starts flattening the object (the dust rises); whether it may flatten it
  // (the base answers true; false keeps the object).
  virtual void OnBulldozed(EGenericObject* vehicle, EGenericObject* object) {
    (void)vehicle;
    (void)object;
  }
  virtual bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) {
    (void)vehicle;
    (void)object;
    return true;
  }
  // A sawn tree has fallen (where it stood and how it was turned); the log it left lies. The base
  // does nothing.
  virtual void OnTreeChopped(EGenericObject* tree, const eng::Vec4& position, const eng::Mat3& rotation) {
    (void)tree;
    (void)position;
    (void)rotation;
  }
  virtual void OnTreeFallen(EGenericObject* object) { (void)object; }
  // A gangster started the getaway in the car.
  virtual void OnGetawayStart(EGenericObject* car) { (void)car; }
  // The name of the campaign mission being played ("MISSION02"); null outside the campaign.
  virtual const char* GetCampaignMissionName() const { return nullptr; }
  // Whether the radar shows the person as a casualty ("injured" icon) whatever its injury; the
  // base declares none.
  virtual bool IsRadarCasualty(EPerson* person) {
    (void)person;
    return false;
  }

  // =============================================================================================
  // Services of the base (not hooks of the game's callers).
  // =============================================================================================

  // Plays a hint's text by its string-table identifier ("HINT_FIRE_NOT_REACHABLE") with the voice
  // "lang:Audio/FX/Voices/Hints/<id>.wav" through the supervisor's hint queue. Ignored, with one
  // "?" line, while the mission has no cut-scene controller.
  virtual void PlayHint(const char* textId);
  // Changes a named counter ("Burning Objects", "Burning Houses") by the amount.
  virtual void AddToCounterByName(const char* name, int amount);
  // Takes the amount off a named counter (created when absent); the new value.
  int32_t SubtractFromCounterByName(const char* name, int32_t amount) { return SubtractFromCounter(name, amount); }
  // The value of a named counter (0 when it has none).
  virtual int32_t GetCounter(const char* name);
  // The session's object pass writes each category counter ("Burning Houses", ...) by name.
  virtual void SetCounter(const char* name, int32_t value);
  // Asks the session to end the mission once the current step has returned (the object whose
  // code runs must not be deleted under it), and then to load the default map when asked.
  void RequestEnd(bool loadDefaultMap);
  bool IsEndRequested() const { return mEndRequested; }
  bool EndLoadsDefaultMap() const { return mEndLoadsDefaultMap; }
  // The campaign mission number the factory made it for (-1: the freeplay controller or none).
  int32_t GetMissionIndex() const { return mMissionIndex; }
  void SetMissionIndex(int32_t index) { mMissionIndex = index; }

  // --- Mission services ---
  // The hint with a voice file of its own ("%s" of the name), and a voice alone (empty text).
  void PlayHintFile(const char* textId, const char* voiceFile);
  void PlayHintVoice(const char* name);
  bool IsHintPlaying() const;
  // Queues the supervisor message; while the cut-scene controller is active the supervisor
  // switches into its cut-scene form. Needs the controller ("?" line without it).
  void PlaySupervisorMessage(const char* name);
  // One of "SUPERV_RES01A" to "SUPERV_RES05B" by the rating's band, A or B at random, never the
  // id last chosen (s_lastDefaultSuccessVideo, which keeps the chosen one).
  BLWString GetResultComment(float totalRating);
  // The statistics of the map's scoring record over the counters and the play time.
  void GetEndStatistics(EMissionEndStatistics& out);
  // Hides the HUD, slides the cinema bars in over the seconds (0 or less: the default) and
  // centres the mouse cursor; EndLetterbox slides them out (hold 3 s), and OnLetterboxEnd
  // follows when they are gone. Both need the controller ("?" line without it).
  void BeginCutscene(float seconds);
  void EndLetterbox(float seconds);
  static constexpr float kLetterboxHold = 3.0f;
  // Sends in a hidden supply unit (wait its start delay, show when its place is free, fly or
  // drive to its own place with its heading, arrive); nothing for anything else.
  void DispatchVehicle(EGenericObject* vehicle);
  void DispatchVehicleById(int32_t vehicleId);
  void DispatchVehicleByName(const char* name);
  bool IsVehicleTypeWaiting(int32_t vehicleType) const;
  // Prints "name: value" of every counter in name order.
  void PrintCounters() const;
  EMissionTrafficHold& GetTrafficHold() { return mTrafficHold; }

  // --- Mission base: reset, counters, money, countdown, voices, supply, savegame record ---
  // Counters: the value is kept under the name's string hash, the name in name order. Adding to
  // an absent counter creates it with the delta; answers the new value.
  int32_t AddToCounter(const char* name, int32_t delta);
  int32_t SubtractFromCounter(const char* name, int32_t amount) { return AddToCounter(name, -amount); }
  void ClearCounters();
  // The key of a counter name (BLRandom's string hash, which savegames store).
  static uint32_t CounterKey(const char* name);
  const std::map<BLString, int32_t, BLStringLess>& GetCounterNames() const { return mCounterNames; }
  const std::map<uint32_t, int32_t>& GetCounterValues() const { return mCounterValues; }
  // Money: SpendMoney changes nothing and answers 0 while cheat_endlessmoney is on; otherwise it
  // subtracts and answers what the money display answers.
  void SetMoney(int32_t money);
  int32_t SpendMoney(int32_t amount);
  int32_t GetMoney() const { return mMoney; }
  // Countdown in simulation ticks (zq_tickspersecond a second); Tick counts it down, shows it on
  // the navigator and calls OnCountdownExpired once when it reaches 0 or passes it.
  void StartCountdown(int32_t seconds);
  int32_t GetCountdownSeconds() const;
  void StopCountdown() { mCountdownActive = false; }
  void ResumeCountdown() { mCountdownActive = true; }
  void ClearCountdown();
  bool IsCountdownActive() const { return mCountdownActive; }
  int32_t GetCountdownTicks() const { return mCountdownTicks; }
  void SetNavigatorTarget(float x, float y, float z);
  // Result: 0 running, 1 succeeded, 2 failed.
  void SetSucceeded() { mResult = 1; }
  void SetFailed() { mResult = 2; }
  int32_t GetResult() const { return mResult; }
  int32_t GetCampaignIndex() const { return mCampaignIndex; }
  void SetCampaignIndex(int32_t index) { mCampaignIndex = index; }
  // The derrick hot key: with ctrl, shows the percentage, then adds 10 (above 100 back to 0).
  void StepDerrickProgress(bool shift, bool ctrl);
  int32_t GetDerrickProgress() const { return mDerrickProgress; }
  // Voice queue: each file plays as a 2D sample once the one before is no longer audible.
  void QueueVoice(const BLWString& file);
  void UpdateVoiceQueue();
  int32_t GetQueuedVoiceCount() const { return static_cast<int32_t>(mVoiceQueue.size()); }
  int32_t GetVoiceSample() const { return mVoiceSample; }
  // Three script-API queries the object handles forward; the base answers with constants.
  virtual bool ScriptQueryA() { return true; }
  virtual bool ScriptQueryB() { return true; }
  virtual bool ScriptQueryC() { return false; }
  // Supply requests: the operations work on the first record of the key; a key without a record
  // changes nothing, counts 0 and has no hint.
  void AddSupplyRequest(int32_t key, const BLWString& hint, int32_t threshold);
  void RequestSupply(int32_t key);
  void SetSupplyHint(int32_t key, const BLWString& hint);
  void SetSupplyThreshold(int32_t key, int32_t threshold);
  void SetSupplyVehicleType(int32_t key, int32_t vehicleType);
  int32_t GetSupplyCount(int32_t key) const;
  BLWString GetSupplyHint(int32_t key) const;
  void ResetSupplyCount(int32_t key);
  const std::vector<EMissionSupplyRequest>& GetSupplyRequests() const { return mSupplyRequests; }
  // Sets the hints (and thresholds and types) of the supply keys the mission uses. The base
  // start calls it after it made the records, and the load after it read them, so that
  // reinforcements still come after a savegame is loaded (hints are not stored).
  virtual void SetSupplyHints() {}
  // Sends the first waiting supply vehicle of the function type.
  void DispatchVehicleOfType(int32_t vehicleType);
  // The keys of the start's 37 supply records, in their order.
  static const std::vector<int32_t>& GetSupplyKeys();
  EObjectiveList& GetObjectives() { return mObjectives; }
  ENamedTimers& GetTimers() { return mTimers; }
  EMissionInfo& GetInfo() { return mInfo; }
  GameCamera* GetCameraController() const { return mCameraController.get(); }
  // Set only by the hidden developer mode: the end of a cut-scene keeps the supervisor held.
  void SetFinishFlag(bool on) { mFinishFlag = on; }
  bool IsFinishFlagSet() const { return mFinishFlag; }

  static constexpr int32_t kResetMoney = 999999;
  static constexpr int32_t kSupplyRecordVersion = 289;
  static constexpr int32_t kMaxSupplyRecords = 64;

  // The base record read aside. A reader that reads more after the base record reads it with
  // ReadBaseRecord and puts it in place with TakeBaseRecord only once all of its own record was
  // read, so that a load failing later leaves the mission as it was.
  struct BaseRecord {
    // Index, result, money, supply records, countdown: one description for the save and the load.
    struct Tail {
      int32_t campaignIndex = -1;
      int32_t result = 0;
      int32_t money = kResetMoney;
      // False for records older than kSupplyRecordVersion: the running records stay.
      bool hasSupplyRequests = false;
      std::vector<EMissionSupplyRequest> supplyRequests;
      int32_t countdownTicks = 0;
      bool countdownActive = false;
    };
    std::map<BLString, int32_t, BLStringLess> counterNames;
    std::map<uint32_t, int32_t> counterValues;
    EObjectiveList objectives;
    ENamedTimers timers;
    Tail tail;
  };
  // The same reads and refusals as SerializeFrom, into `record` only.
  static bool ReadBaseRecord(BLArchive& archive, BaseRecord& record);
  // Counter names, counters, objectives and timers already present keep theirs (as a load in
  // place would); the rest of the record replaces the mission's. `record` is left empty.
  void TakeBaseRecord(BaseRecord& record);

 protected:
  std::map<BLString, int32_t, BLStringLess> mCounterNames;
  std::map<uint32_t, int32_t> mCounterValues;
  EObjectiveList mObjectives;
  ENamedTimers mTimers;
  int32_t mCampaignIndex = -1;
  int32_t mResult = 0;
  bool mInputLocked = false;
  EMissionInfo mInfo;
  std::unique_ptr<GameCamera> mCameraController;
  int32_t mMoney = kResetMoney;
  int32_t mCountdownTicks = 0;
  bool mCountdownActive = false;
  std::deque<BLWString> mVoiceQueue;
  int32_t mVoiceSample = 0;
  std::vector<EMissionSupplyRequest> mSupplyRequests;
  EMissionTrafficHold mTrafficHold;
  int32_t mDerrickProgress = 0;
  bool mEndRequested = false;
  bool mEndLoadsDefaultMap = false;
  bool mFinishFlag = false;

 private:
  EMissionSupplyRequest* FindSupplyRequest(int32_t key);
  const EMissionSupplyRequest* FindSupplyRequest(int32_t key) const;
  struct CounterKeySlot {
    const char* name = nullptr;
    uint32_t key = 0;
    BLString text;
    int32_t* value = nullptr;  // the counter of the key once it exists (map nodes stay put)
  };
  // The slot of a name's key in a small cache by the name's address (the game passes the same
  // constant names every tick); a slot answers only while its text still equals the name.
  CounterKeySlot& CachedCounterSlot(const char* name);
  // The counter of a name, made with `initial` when it is new (the answer's `second` tells).
  std::pair<int32_t*, bool> FindOrAddCounter(const char* name, int32_t initial);
  std::vector<CounterKeySlot> mCounterKeyCache;
 private:
  int32_t mMissionIndex = -1;
};

// The running mission's counter of the name; 0 without a mission.
int32_t GetMissionCounter(const char* name);
