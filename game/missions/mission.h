// EMission: the base of every mission script. The rest of the game tells the running mission
// what happens and asks it for permission through its hooks; a mission overrides only the hooks
// its script needs, and every other hook keeps the base answer, with which the game behaves as
// if there were no mission script at all.
//
// This is the least of the class: the action hooks that the action list asks and the camera
// hooks of the scene's camera moves. The mission framework completes it (counters, timers,
// objectives, the other hooks) in this file.
//
// The running mission is the game session's current one (SceneGameSession::GetMission); callers
// skip the call when there is none. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"

class Actor;
class EGenericObject;
class EPerson;
struct EActionInfo;
class ESceneCamera;
class Prototype;

class EMission {
 public:
  EMission() = default;
  virtual ~EMission() = default;
  EMission(const EMission&) = delete;
  EMission& operator=(const EMission&) = delete;

  // Before the head action of a list first runs: 0 start it, 1 count it as finished without
  // running, 2 fail it (the whole list is stopped and cleared). Any other answer lets it run
  // this tick and asks again next tick.
  virtual int32_t OnActionStart(const char* className, EActionInfo* info);
  // When the head action has finished, and when an insertion ends the running one: 1 keeps the
  // action at the head and starts it again, anything else removes it.
  virtual int32_t OnActionEnd(const char* className, EActionInfo* info);
  // For each started action when a whole list is stopped with notification: 1 stops the walk at
  // this action.
  virtual int32_t OnActionAbort(const char* className, EActionInfo* info);

  // Burning of game objects: told before an object's burning flag turns on or off, and when
  // heat or cooling of a kind reaches an object (source: what causes it, or null).
  virtual void OnObjectStartsBurning(EGenericObject* object) { (void)object; }
  virtual void OnObjectStopsBurning(EGenericObject* object) { (void)object; }
  virtual void OnHeatReceived(EGenericObject* object, Actor* source, int kind) {
    (void)object;
    (void)source;
    (void)kind;
  }
  // A unit has used an object for the whole time its use action asked (the use decides nothing
  // itself: the mission does).
  virtual void OnObjectUsed(EGenericObject* user, EGenericObject* object) {
    (void)user;
    (void)object;
  }
  // While true, a unit using an object starts its "disarm_mine" animation again whenever it ends.
  virtual bool IsUseSpecial() { return false; }
  // An object became half burned, or burned down (also by an explosion).
  virtual void OnObjectHalfBurned(EGenericObject* object) { (void)object; }
  virtual void OnObjectBurnedDown(EGenericObject* object) { (void)object; }
  // May the object explode (false refuses: nothing changes).
  virtual bool IsExplosionAllowed(EGenericObject* object) {
    (void)object;
    return true;
  }
  // A state the mission forces on the drone-scan sign of the object (0: none; 1 to 4 as the sign's
  // own states: cool, warming, hot, heating person, burning).
  virtual int32_t GetDroneScanState(int32_t objectId) {
    (void)objectId;
    return 0;
  }
  // --- Vehicle monitors ---
  // May the unit carry out the command or deed (such as "Extinguish") on the target.
  virtual bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
    (void)command;
    (void)unit;
    (void)target;
    return true;
  }
  // --- end of vehicle monitors ---
  // --- Issuing commands ---
  // The game issues a command to a unit: told just before the command pushes the unit's actions
  // and just after (single-player and host games only).
  virtual void OnBeforeCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
    (void)command;
    (void)unit;
    (void)target;
  }
  virtual void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
    (void)command;
    (void)unit;
    (void)target;
  }
  // --- end of issuing commands ---
  // --- Squad role and rescue dog ---
  // A person marked Hidden (pursued or buried) was reached within 200; its mark is already
  // cleared.
  virtual void OnPersonCaught(EPerson* person) { (void)person; }
  // A rescue dog chose its victim and barks at it.
  virtual void OnRescueDogFoundVictim(EPerson* dog, EGenericObject* victim) {
    (void)dog;
    (void)victim;
  }
  // --- end of squad role and rescue dog ---
  // Changes a named counter ("Burning Objects", "Burning Houses") by the amount.
  virtual void AddToCounterByName(const char* name, int amount) {
    (void)name;
    (void)amount;
  }

  // Camera hooks of the scene's camera moves and flights. A queued move or a flight has ended.
  virtual void OnCameraMoveFinished();
  // Every frame of a flight, after the scene placed the camera; a mission may offset it (a shake).
  virtual void OnCameraUpdate(ESceneCamera* camera);
  // Two physics bodies touched: the objects they belong to (either may be null), the contact
  // point, the contact normal scaled to 50 and the pair's normal force.
  virtual void OnPhysicsContact(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                                const eng::Vec4& normal, float force) {
    (void)first;
    (void)second;
    (void)point;
    (void)normal;
    (void)force;
  }
  // A physics-driven object whose bodies had come to rest started to move again.
  virtual void OnPhysicsObjectWoken(EGenericObject* object) { (void)object; }
  // A selected object is about to be deselected for the player: false keeps the selection.
  virtual bool MayDeselect(EGenericObject* object, int player) {
    (void)object;
    (void)player;
    return true;
  }
  // The object is about to leave the scene.
  virtual void OnObjectRemoved(EGenericObject* object) { (void)object; }
  // Every frame of a flight: true turns the camera by the camera points' own angles, false (the
  // base answer) lets it look at the flight's target curve.
  virtual bool LooksAlongCameraPath();

  // --- Spawn points ---
  // Asked before a spawn point places an object of the prototype: true when the mission chose
  // the mover column (written to `column`, which comes in as 20).
  virtual bool IsSpawnBlocked(Actor* spawnPoint, Prototype* prototype, int32_t& column) {
    (void)spawnPoint;
    (void)prototype;
    (void)column;
    return false;
  }
  // A spawn point made a person, a vehicle or another object (path name: the path it follows,
  // null without one).
  virtual void OnPersonSpawned(EGenericObject* person, const char16_t* pathName) {
    (void)person;
    (void)pathName;
  }
  virtual void OnVehicleSpawned(EGenericObject* vehicle, const char16_t* pathName) {
    (void)vehicle;
    (void)pathName;
  }
  virtual void OnObjectSpawned(EGenericObject* object, Actor* spawnPoint, const char16_t* pathName) {
    (void)object;
    (void)spawnPoint;
    (void)pathName;
  }
  // --- end of spawn points ---
  // --- Persons: injuries, deaths and followers ---
  // A person became dead, or a contaminated person left the scene.
  virtual void OnPersonDied(EPerson* person) { (void)person; }
  // A person became injured (after the injury counters).
  virtual void OnPersonInjured(EPerson* person) { (void)person; }
  // A patient under a doctor's treatment reached three quarters of its maximum life (told once per
  // treatment, never for a dead or contaminated patient).
  virtual void OnTreatmentProgress(EPerson* person) { (void)person; }
  // Damage of a cause (an injury reason) reached a person, whether it became injured or not.
  virtual void OnInjuryAdded(EPerson* person, int32_t cause) {
    (void)person;
    (void)cause;
  }
  // An injured person's life fell to 20, 15 and 10 % of its maximum (each once per crossing).
  virtual void OnPersonHealthBelow20(EPerson* person) { (void)person; }
  virtual void OnPersonHealthBelow15(EPerson* person) { (void)person; }
  virtual void OnPersonHealthBelow10(EPerson* person) { (void)person; }
  // A person started following the leader of that identifier, or stopped (-1).
  virtual void OnPersonFollow(EPerson* person, int32_t leaderId) {
    (void)person;
    (void)leaderId;
  }
  // The game placed an object of its own on the map (the stretcher of a split stretcher team).
  virtual void OnObjectPlaced(EGenericObject* object) { (void)object; }
  // The value of a named counter (0 when it has none).
  virtual int32_t GetCounter(const char* name) {
    (void)name;
    return 0;
  }
  // Sends loaded transport vehicles back (kind 1: police transports that carry gangsters).
  virtual void RedeployLoadedTransports(int32_t kind) { (void)kind; }
  // A follower a unit led to a vehicle took its seat.
  virtual void OnFollowerPutInCar(EPerson* follower) { (void)follower; }
  // --- Person stimuli ---
  // A person received a stimulus of the type (0 to 11) from the source (or none), before it
  // reacts; told for every stimulus that reaches the person's area.
  virtual void OnPersonHit(EPerson* person, EGenericObject* source, int32_t type) {
    (void)person;
    (void)source;
    (void)type;
  }
  // The mission's switch that hides the markers over persons (escape and contamination).
  virtual bool HidesMarkers() const { return false; }
  // --- end of person stimuli ---
  // --- end of persons ---
  // --- Contamination ---
  // A person is about to be contaminated with the kind (0 atomic, 1 chemical, 2 biological).
  virtual void OnPersonContaminated(EPerson* person, int32_t kind) {
    (void)person;
    (void)kind;
  }
  // A person lost its last contamination (the kind removed last); not told of hazmat
  // firefighters.
  virtual void OnPersonDecontaminated(EPerson* person, int32_t kind) {
    (void)person;
    (void)kind;
  }
  // --- end of contamination ---
  // --- Vehicles ---
  // A person is about to be put into a transport seat of the vehicle (the seat is not yet
  // taken).
  virtual void OnPersonTransported(EGenericObject* vehicle, EPerson* person) {
    (void)vehicle;
    (void)person;
  }
  // The flag handed to the flight of a helicopter that arrives or is dispatched.
  virtual bool IsVehicleFunctionFlag() { return false; }
  // --- Fly-to action ---
  // The mission has locked the player's input (a cut scene): every flight then lands.
  virtual bool IsInputLocked() const { return false; }
  // --- end of fly-to action ---
  // --- end of vehicles ---
  // --- Vehicle damage and wrecks ---
  // The name of the smoke effect a vehicle shows when it becomes defect; empty keeps the
  // vehicle's own choice ("carburns01" or "SmokeAccidentCar" by its smoke duration).
  virtual BLString GetVehicleLabel(EGenericObject* vehicle) {
    (void)vehicle;
    return BLString();
  }
  // A vehicle took damage (also when it just became defect).
  virtual void OnVehicleDamaged(EGenericObject* vehicle) { (void)vehicle; }
  // A vehicle exploded or burned out into a wreck.
  virtual void OnVehicleWrecked(EGenericObject* vehicle) { (void)vehicle; }
  // A defect vehicle was cooled until its smoke went out.
  virtual void OnVehicleExtinguished(EGenericObject* vehicle) { (void)vehicle; }
  // A stimulus of the kind (1 damage, 2 shot, 3, 7 and 8 heat, 4 traffic stop, 10 blast) with
  // its value reached a vehicle; told before the vehicle acts on it.
  virtual void OnVehicleHit(EGenericObject* vehicle, float value, int32_t kind) {
    (void)vehicle;
    (void)value;
    (void)kind;
  }
  // --- end of vehicle damage and wrecks ---
  // --- Vehicle crews ---
  // A squad vehicle's crew is about to be made at mission start: the mission may change the
  // list of personnel unit names.
  virtual void OnVehicleCreated(EGenericObject* vehicle, std::vector<BLString>& crew) {
    (void)vehicle;
    (void)crew;
  }
  // A crew member was made, seated and equipped in its vehicle.
  virtual void OnVehicleCrewCreated(EPerson* person, EGenericObject* vehicle) {
    (void)person;
    (void)vehicle;
  }
  // --- end of vehicle crews ---

  // --- Route finder ---
  // Which side lane of paths and streets traffic uses (the route finder's side flag, taken when
  // it is cleared for a map).
  virtual bool IsRouterFlagSet() { return false; }
  // --- end of route finder ---

  // --- Path following ---
  // An object following a map path reached its end: 0 as usual, 1 remove the object, 2 move it
  // to the path's start, 3 drop the path.
  virtual int32_t OnPathEnd(Actor* path, EGenericObject* object) {
    (void)path;
    (void)object;
    return 0;
  }
  // --- end of path following ---

  // --- Path-following action ---
  // The arrival tolerance of a vehicle of function type 11 coming to the object: true with
  // `tolerance` written, false (the base) to keep the action's own.
  virtual bool OverrideFlightTarget(EGenericObject* object, float& tolerance) {
    (void)object;
    (void)tolerance;
    return false;
  }
  // Plays a hint's voice and text by its string-table identifier ("HINT_FIRE_NOT_REACHABLE");
  // the base mission has no hints.
  virtual void PlayHint(const char* textId) { (void)textId; }
  // --- end of path-following action ---

  // --- Turntable ladder ---
  // (The command permission is IsCommandAllowed above.)
  // How far water reaches from a monitor or cannon outlet.
  virtual float GetWaterRange() { return 1250.0f; }
  // The special water mode: monitors aim in three dimensions and the ladder's fire search
  // installs and turns the ladder for a fire within the water range.
  virtual bool IsSpecialWaterMode() { return false; }
  // --- end of turntable ladder ---
  // --- Fire-fighting aircraft ---
  // The aircraft dropped its water over the target point within the radius; the base does
  // nothing and answers true.
  virtual bool OnFirePlaneDrop(const eng::Vec4& target, float radius) {
    (void)target;
    (void)radius;
    return true;
  }
  // --- end of fire-fighting aircraft ---
  // --- Evacuation transport ---
  // A unit arrived on the map (the evacuation transport made it inside itself). The base does
  // nothing; the arrival action's work tells the passengers through OnPersonArrived.
  virtual void OnVehicleArrived(EGenericObject* vehicle) { (void)vehicle; }
  virtual void OnPersonArrived(EPerson* person) { (void)person; }
  // --- end of evacuation transport ---
  // --- Gangster role and getaway car ---
  // A hostage guard noticed the police coming near (once per gangster).
  virtual void OnPersonRoleNotice(EPerson* gangster) { (void)gangster; }
  // The fist fights' search radius; -1 keeps the role's own.
  virtual float GetPersonRoleRange() { return -1.0f; }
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
  // --- end of gangster role and getaway car ---
  // --- Boat transporter and low loader ---
  // The boat transporter put its boat into the scene as a new vehicle; the low loader set down
  // its wheel loader.
  virtual void OnBoatUnloaded(EGenericObject* vehicle) { (void)vehicle; }
  virtual void OnLowLoaderUnloaded(EGenericObject* vehicle) { (void)vehicle; }
  // --- end of boat transporter and low loader ---
  // --- Crane lifting and picking up ---
  // The crane hooked the object; the crane freed the object linked to the hooked one; a wheel
  // loader took up an object and freed the object linked to it. The base does nothing.
  virtual void OnLiftedWithCrane(EGenericObject* object) { (void)object; }
  virtual void OnCraneLiftEnd(EGenericObject* object) { (void)object; }
  virtual void OnPickedUp(EGenericObject* object) { (void)object; }
  // --- end of crane lifting and picking up ---
  // --- Return, arrival and halt actions ---
  // Whether the officer may stop the person or vehicle; the base answers true.
  virtual bool MayHalt(EGenericObject* officer, EGenericObject* object) {
    (void)officer;
    (void)object;
    return true;
  }
  // --- end of return, arrival and halt actions ---
  // --- Move action and traffic redirection ---
  // A unit moved by "EActionMove" would collide with `other` at look-ahead step `step`: 0 the
  // default handling, 1 ignore it, 2 stop and finish, 3 move and finish, 4 stop and fail, 5 move
  // and fail (any other value as 1).
  virtual int32_t OnMoveCollision(EGenericObject* owner, EGenericObject* other, int32_t step) {
    (void)owner;
    (void)other;
    (void)step;
    return 0;
  }
  // Whether an officer redirecting traffic may send the vehicle back.
  virtual bool MayRedirect(EGenericObject* officer, EGenericObject* vehicle) {
    (void)officer;
    (void)vehicle;
    return true;
  }
  // --- end of move action and traffic redirection ---
  // --- Helicopter follow and getaway start ---
  // A following helicopter caught up with the object and steers close to it now; the base does
  // nothing.
  virtual void OnHeliFollow(EGenericObject* helicopter, EGenericObject* object) {
    (void)helicopter;
    (void)object;
  }
  // A gangster started the getaway in the car; the base does nothing.
  virtual void OnGetawayStart(EGenericObject* car) { (void)car; }
  // --- end of helicopter follow and getaway start ---
  // --- Visibility and tag actions ---
  // May the hidden object of that identifier appear again now (false: it stays hidden and is
  // asked again next tick).
  virtual bool IsShowAllowed(int32_t objectId) {
    (void)objectId;
    return true;
  }
  // A tag action (its text) runs at the head of the unit's list; the answer is its result:
  // 0 keeps the unit waiting at the tag, 1 releases it, 2 fails the unit's queue.
  virtual int32_t OnTag(EGenericObject* unit, const char* tag) {
    (void)unit;
    (void)tag;
    return 1;
  }
  // --- end of visibility and tag actions ---
  // --- Houses and evacuation ---
  // The name of the campaign mission being played ("MISSION02"); null outside the campaign.
  virtual const char* GetCampaignMissionName() const { return nullptr; }
  // --- end of houses and evacuation ---
  // --- Session tick ---
  // Once per simulation tick while no result is known (and once per frame while paused when the
  // session asks for it).
  virtual void Tick() {}
  // The mission's per-tick object hook, while it has no forced result.
  virtual void TickObjects() {}
  // A result the mission forces (0 none, 1 won, 2 lost).
  virtual int32_t GetForcedResult() const { return 0; }
  // Its objectives' result this tick: 0 running, 1 won, 2 lost.
  virtual int32_t UpdateObjectives() { return 0; }
  // The session's object pass writes each category counter ("Burning Houses", ...) by name.
  virtual void SetCounter(const char* name, int32_t value) {
    (void)name;
    (void)value;
  }
  // The mission starts on its loaded map, and play begins right after the first object pass.
  virtual void StartMission() {}
  virtual void OnGameStarted() {}
  // Deletes the mission's cut-scene camera controller (the session calls it before it deletes
  // the mission).
  virtual void DeleteCameraController() {}
  // The campaign mission number the factory made it for (-1: the freeplay controller or none).
  int32_t GetMissionIndex() const { return mMissionIndex; }
  void SetMissionIndex(int32_t index) { mMissionIndex = index; }
  // --- end of session tick ---
 private:
  int32_t mMissionIndex = -1;
};
