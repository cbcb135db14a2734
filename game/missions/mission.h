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
  virtual ~EMission();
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
  virtual void AddToCounterByName(const char* name, int amount);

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
  virtual int32_t GetCounter(const char* name);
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
  virtual bool IsInputLocked() const { return mInputLocked; }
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
  // --- Unloading persons, boats and diving ---
  // A boat at a landing stage puts a transported person ashore (called once for each).
  virtual void OnBoatEmptied(EGenericObject* boat) { (void)boat; }
  // --- end of unloading persons, boats and diving ---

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
  // --- Loading, towing and pulling ---
  // A loader took the object on board; a vehicle off the map delivered what it carried; a person
  // took hold of the object to drag it; a pull freed the object linked to the pulled one. The
  // base does nothing.
  virtual void OnLoadedUp(EGenericObject* object) { (void)object; }
  virtual void OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) {
    (void)vehicle;
    (void)unloaded;
  }
  virtual void OnPulled(EGenericObject* object) { (void)object; }
  virtual void OnPullEnd(EGenericObject* object) { (void)object; }
  // --- end of loading, towing and pulling ---
  // --- Doors, repairs, inspection and terrain work ---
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
  // --- end of doors, repairs, inspection and terrain work ---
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
  virtual void Tick();
  // The mission's per-tick object hook, while it has no forced result.
  virtual void TickObjects() {}
  // A result the mission forces (0 none, 1 won, 2 lost).
  virtual int32_t GetForcedResult() const { return 0; }
  // Its objectives' result this tick: 0 running, 1 won, 2 lost.
  virtual int32_t UpdateObjectives() { return mResult; }
  // The session's object pass writes each category counter ("Burning Houses", ...) by name.
  virtual void SetCounter(const char* name, int32_t value);
  // The mission starts on its loaded map, and play begins right after the first object pass.
  virtual void StartMission();
  virtual void OnGameStarted() {}
  // Deletes the mission's cut-scene camera controller (the session calls it before it deletes
  // the mission).
  virtual void DeleteCameraController();
  // The campaign mission number the factory made it for (-1: the freeplay controller or none).
  int32_t GetMissionIndex() const { return mMissionIndex; }
  void SetMissionIndex(int32_t index) { mMissionIndex = index; }
  // --- end of session tick ---

  // --- Mission base: reset, counters, money, countdown, voices, supply, savegame record ---
  // Result 0, money 999999, countdown cleared, campaign index -1, no voice, input unlocked, and a
  // new cut-scene camera controller (the old one is deleted first).
  virtual void Reset();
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
  virtual void OnCountdownExpired() {}
  // A named timer expired (its name and its duration in seconds).
  virtual void OnTimer(const char* name, float seconds) {
    (void)name;
    (void)seconds;
  }
  void SetNavigatorTarget(float x, float y, float z);
  // Result: 0 running, 1 succeeded, 2 failed.
  void SetSucceeded() { mResult = 1; }
  void SetFailed() { mResult = 2; }
  int32_t GetResult() const { return mResult; }
  virtual void SetInputLock(bool locked) { mInputLocked = locked; }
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
  // The savegame record of the base (a mission's own fields follow it). Reads are bounded: a
  // count that cannot fit the bytes left, more than kMaxSupplyRecords records or a short record
  // fails the whole load with a "?EMission::SerializeFrom: ..." line.
  virtual bool SerializeTo(BLArchive& archive);
  virtual bool SerializeFrom(BLArchive& archive);
  // Vectors in missions' records: uint32 count, then one int32 (or one bool) each.
  virtual void WriteIntVector(BLArchive& archive, const std::vector<int32_t>& values);
  virtual void ReadIntVector(BLArchive& archive, std::vector<int32_t>& values);
  virtual void WriteBoolVector(BLArchive& archive, const std::vector<bool>& values);
  virtual void ReadBoolVector(BLArchive& archive, std::vector<bool>& values);
  EObjectiveList& GetObjectives() { return mObjectives; }
  ENamedTimers& GetTimers() { return mTimers; }
  EMissionInfo& GetInfo() { return mInfo; }
  GameCamera* GetCameraController() const { return mCameraController.get(); }

  static constexpr int32_t kResetMoney = 999999;
  static constexpr int32_t kSupplyRecordVersion = 289;
  static constexpr int32_t kMaxSupplyRecords = 64;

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
  int32_t mDerrickProgress = 0;

 private:
  // Fields 5 to 7 of the base record (index, result, money, supply records, countdown), one
  // description for the save and the load.
  void VisitRecordTail(MissionRecord& record);
  EMissionSupplyRequest* FindSupplyRequest(int32_t key);
  const EMissionSupplyRequest* FindSupplyRequest(int32_t key) const;
  // The key of a name through a small cache by the name's address (the game passes the same
  // constant names every tick); a slot answers only while its text still equals the name.
  uint32_t CachedCounterKey(const char* name);
  struct CounterKeySlot {
    const char* name = nullptr;
    uint32_t key = 0;
    BLString text;
  };
  std::vector<CounterKeySlot> mCounterKeyCache;
  // --- end of mission base ---
 private:
  int32_t mMissionIndex = -1;
};

// The running mission's counter of the name; 0 without a mission.
int32_t GetMissionCounter(const char* name);
