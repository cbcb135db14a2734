// The calls the scene makes upward, into subsystems that sit above it: the game session, the
// multiplayer event queue, the route finder, the editor and the engine-bound world services.
// Each is one small interface with a do-nothing default that is installed from the start; a
// subsystem installs its own object when it exists (and null restores the default), and tests
// install recording fakes. Later work adds its calls to these interfaces, each with a
// do-nothing default.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/scene/undo_step.h"
#include "engine/color.h"
#include "engine/math.h"

class Actor;
class BLArchive;
class BLFile;
class EBloodSpot;
struct ESoundNetEvent;
class EGenericObject;
class EMission;
class Prototype;
namespace eng {
class Entity;
class Texture;
}
class ESceneCamera;

// The running game session, as the scene sees it.
class SceneGameSession {
 public:
  virtual ~SceneGameSession() = default;
  // Whether a game session exists at all.
  virtual bool Exists() const { return false; }
  // The session's kind number (1 and 4 are the kinds without replication).
  virtual int GetSessionKind() const { return 0; }
  virtual bool IsMultiplayerSession() const { return false; }
  // This machine is the host of a multiplayer session.
  virtual bool IsHostSession() const { return false; }
  // The session sends to peers (a host with clients).
  virtual bool IsHostingPeers() const { return false; }
  // A game object leaves the scene: the fire-update cursor moves past its fire objects.
  virtual void OnObjectRemoved(EGenericObject* object) { (void)object; }
  // The share of the way a client's object turns toward the received orientation in one tick
  // (1 turns it at once).
  virtual float GetRotationSmoothing() const { return 1.0f; }
  // Score events a host counts for a player (the multiplayer player records keep them).
  static constexpr int kScoreTransportWreck = 0;
  virtual void AddPlayerScore(int player, int scoreKind) {
    (void)player;
    (void)scoreKind;
  }
  // The scene is emptied: the fire-update cursor is cleared.
  virtual void ClearFireCursor() {}
  // An actor leaves the scene, before its fire objects do: the fire-update cursor moves off them.
  virtual void AdvanceFireCursor(Actor* removed) { (void)removed; }
  // The length of one simulation tick in seconds: the game time a tick simulates, the same at
  // every game speed (0 without a session: nothing fades). Rates per second of game time are
  // multiplied by it.
  virtual float GetTickLength() const { return 0.0f; }
  // The real time between two ticks in seconds: the tick length shortened by the game speed.
  // Drawn objects blend a tick's step over it.
  virtual float GetTickInterval() const { return GetTickLength(); }
  // The running session is paused (weather particles stand still, no new lightning).
  virtual bool IsPaused() const { return false; }
  // The loading screen's progress while a map is read (0 to 1), reported while
  // ReportsLoadingProgress holds (by default while the session exists).
  virtual void SetLoadingProgress(float progress) { (void)progress; }
  virtual bool ReportsLoadingProgress() const { return Exists(); }
  // The running game's clock in seconds (0 without a session).
  virtual float GetGameTime() const { return 0.0f; }
  // --- Ambient sounds and voice responses ---
  // The game ticks run since the current game started (0 when it starts, one more per tick).
  virtual int64_t GetTicksSinceStart() const { return 0; }
  // The tick clock's current tick number (at most one cry of a person per tick).
  virtual int GetTickNumber() const { return 0; }
  // At most three injured persons moan at once in a game: the sound handles of the session's
  // three moan slots (0: free).
  static constexpr int kMoanSlotCount = 3;
  int mMoanSlots[kMoanSlotCount] = {0, 0, 0};
  // The player this machine plays (0 without a session).
  virtual int GetActivePlayer() const { return 0; }
  // --- Facts the enterable houses ask ---
  // Set by starting a game, cleared by loading a campaign mission.
  virtual bool IsFreeplayStyle() const { return false; }
  // The player at this machine's controls in a multiplayer session.
  virtual int GetLocalPlayer() const { return GetActivePlayer(); }
  // The session's special-mode flag: while set, units keep player control when they return and
  // arriving units are not driven in.
  virtual bool IsSpecialMode() const { return false; }
  // The target point of the command being issued, when the session has one of its own: a remote
  // command's while the host executes it. False leaves `position` alone; the handles then take
  // the clicked position the commands read.
  virtual bool GetCommandTargetPosition(eng::Vec4& position) const {
    (void)position;
    return false;
  }
  // The number of players of a multiplayer session (0 outside one).
  virtual int CountPlayers() const { return 0; }
  // The players take turns at one machine (the active player changes).
  virtual bool IsPlayerRotationOn() const { return false; }
  // This machine is a client of a multiplayer session (the host's state arrives by deltas).
  virtual bool IsNetworkClient() const { return false; }
  // The running mission's camera is in cut-scene mode or a camera flight plays: on-screen
  // markers of objects (selection rings, extinguishing bars, highlights) are hidden.
  virtual bool IsCutSceneCamera() const { return false; }
  // The opacity of the target highlights over objects (0: none shown).
  virtual float GetHighlightOpacity() const { return 0.0f; }

  // The running mission, whose hooks the action lists ask; null without one (the callers then
  // skip the hook and go on as with the base answers).
  virtual EMission* GetMission() const { return nullptr; }
  // The session's tick runs the fire turn itself; until then the scene's frame runs fire ticks.
  virtual bool RunsFireTurn() const { return false; }
  // The session's fire-turn counter (0 to zq_firesteps - 1, one step per tick); persons evaluate
  // their stimuli on the ticks where it is 0. Below 0 (no counter of its own): the persons
  // count it from the ticks since the start.
  virtual int GetFireTurnCounter() const { return -1; }

  // --- Camera moves and flights ---
  // The factor by which the game runs faster (1, 2 or 3; 0.001 while paused): queued camera
  // moves scale their frame time by it.
  virtual float GetGameSpeedFactor() const { return 1.0f; }
  // --- Persons ---
  // The campaign upgrade level of the unit catalogue's personnel entry whose prototype has the
  // name; 0 when no entry has it (a map's persons take it when they are read).
  virtual int32_t GetUnitUpgradeLevel(const BLString& prototypeName) const {
    (void)prototypeName;
    return 0;
  }
  // --- Vehicles ---
  // The unit catalogue's speed for the vehicle prototype of that name (the integer speed of the
  // first vehicle unit whose default prototype has the name, divided by 0.9); false when no
  // unit has it.
  virtual bool FindUnitSpeed(const BLString& prototypeName, float& speed) const {
    (void)prototypeName;
    (void)speed;
    return false;
  }
  // The seats of the unit catalogue's variant for the current mission or freeplay quest of the
  // first vehicle unit whose default prototype has the name; false when there is none.
  virtual bool FindUnitSeats(const BLString& prototypeName, int32_t& passengers, int32_t& transports) const {
    (void)prototypeName;
    (void)passengers;
    (void)transports;
    return false;
  }
  // --- Vehicle crews ---
  // The unit catalogue's vehicle unit (its id) whose variant for the running game orders the
  // vehicle prototype of that file; false when no unit orders it.
  virtual bool FindVehicleUnitOfPrototype(const BLWString& prototypeFile, BLString& unitName) const {
    (void)prototypeFile;
    (void)unitName;
    return false;
  }
  // The crew list (personnel unit names, in order) of the unit catalogue's vehicle unit of that
  // name for the running game (freeplay or the current mission's variant); false when the
  // catalogue has no such vehicle unit.
  virtual bool GetVehicleUnitCrew(const BLString& unitName, std::vector<BLString>& crew) const {
    (void)unitName;
    (void)crew;
    return false;
  }
  // The prototype file of the personnel unit's upgrade level 0; false without such a unit.
  virtual bool GetPersonnelPrototype(const BLString& unitName, BLWString& fileName) const {
    (void)unitName;
    (void)fileName;
    return false;
  }
  // What the unit catalogue says of a vehicle unit: its default prototype file, its seats and
  // its speed value (the catalogue's own scale).
  struct VehicleUnitEntry {
    BLWString prototypeFile;
    int32_t passengers = 0;
    int32_t transports = 0;
    float speed = 0.0f;
  };
  // The catalogue's vehicle unit of that name; false when there is none.
  virtual bool FindVehicleUnit(const BLString& unitName, VehicleUnitEntry& entry) const {
    (void)unitName;
    (void)entry;
    return false;
  }
  // The game camera's placement for a camera at `position` with the Euler angles (degrees): the
  // position and angles it would take there. A negative distance takes the distance to the
  // ground along the view within the zoom limits; `clamp` keeps the look-at point inside the map
  // boundary. Without a session the given values are answered unchanged.
  virtual void ComputeCameraPosition(const eng::Vec4& position, const eng::Vec4& angles, eng::Vec4& outPosition,
                                     eng::Vec4& outAngles, float distance, bool clamp) const {
    (void)distance;
    (void)clamp;
    outPosition = position;
    outAngles = angles;
  }
  // --- Selections and vehicle numbers ---
  // The local selection changed: the session offers the commands of the new selection.
  virtual void OnSelectionChanged() {}
  // The game has been started (the started flag); vehicle numbers then go by type group.
  virtual bool IsGameStarted() const { return false; }
  // --- Vehicle damage and wrecks ---
  // The score kinds of the players' records (AddPlayerScore).
  enum ScoreKind : int {
    ECS_AGILITY = 0,
    ECS_TREAT = 1,
    ECS_TRANSPORT_ALIVE = 2,
    ECS_TRANSPORT_DEAD = 3,
    ECS_EXTINGUISH = 4,
    ECS_COOL = 5,
    ECS_GANGSTER_ALIVE = 6,
    ECS_GANGSTER_DEAD = 7,
    ECS_REPAIR = 8,
    ECS_TRANSPORT_WRECK = 9,
    ECS_CHAINSAW = 10,
    ECS_AXE = 11,
    ECS_SHEARS = 12,
    ECS_FGRR = 13,
    ECS_DECON = 14,
    ECS_LF = 15,
    ECS_SQUAD_INJURED = 16,
    ECS_SQUAD_DEAD = 17,
    ECS_VEHICLE_DEFECT = 18,
    ECS_CIVIL_HURT = 19,
    ECS_CIVIL_DESTROYED = 20,
  };
  // Shakes this machine's game camera for the seconds with the strength (not sent to peers).
  virtual void ShakeCamera(float duration, float strength) {
    (void)duration;
    (void)strength;
  }
  // --- Scene savegame archive ---
  // The session's two parts of the scene's savegame: the part before the scene (its first
  // record) and its record after the scene grid. Without a session nothing is written and
  // nothing read. `FinishRestore` runs once a savegame has been read: the session takes up the
  // restored game and the in-game interface refreshes itself.
  virtual bool SerializeStartTo(BLArchive& archive) {
    (void)archive;
    return true;
  }
  virtual bool SerializeStartFrom(BLArchive& archive) {
    (void)archive;
    return true;
  }
  virtual bool SerializeRecordTo(BLArchive& archive) {
    (void)archive;
    return true;
  }
  virtual bool SerializeRecordFrom(BLArchive& archive) {
    (void)archive;
    return true;
  }
  virtual void FinishRestore() {}
  // --- Frame update and render passes ---
  // The session's running flag: its objects take their per-frame step only while it is set.
  virtual bool IsRunning() const { return Exists(); }
  // The second pause flag: while it is set a paused session does not count as standing still.
  virtual bool IsPauseOverridden() const { return false; }
  // Whether the session's own fixed-step loop ticks the objects; else the scene's frame update
  // runs one tick of them per frame while the session runs.
  virtual bool TicksObjects() const { return false; }
  // --- Aiming: the players' cursors ---
  // Whether that player's slot of a multiplayer session is taken.
  virtual bool IsPlayerPresent(int player) const {
    (void)player;
    return false;
  }
  // The ground point under that player's cursor as last reported (false: none).
  virtual bool GetPlayerCursorPoint(int player, eng::Vec3& point) const {
    (void)player;
    (void)point;
    return false;
  }
  // The ground point under the local mouse cursor (false: the cursor is over no ground).
  virtual bool GetLocalCursorPoint(eng::Vec3& point) const {
    (void)point;
    return false;
  }
};

// A multiplayer client's session (kinds 4, 5, 6, 8 and 10): it mirrors what the host decides.
bool IsClientSession(const SceneGameSession& session);

// The in-game HUD: the command panel and the unit information bar.
class SceneHud {
 public:
  virtual ~SceneHud() = default;
  // The command panel rebuilds its buttons at once (a unit's enabled commands changed).
  virtual void RebuildCommandPanel() {}
  // A game object is destroyed: the unit information bar stops showing it.
  virtual void OnObjectDestroyed(EGenericObject* object) { (void)object; }
  // A game object's companion changed: the unit information bar refreshes when it shows it.
  virtual void RefreshUnitInfo(EGenericObject* object) { (void)object; }
  // --- Scene savegame archive ---
  // The radar's record in the scene's savegame: its shown flag, then three bookmarks (three
  // 3-vectors and a set flag each). Without a radar the scene writes the record of a closed
  // radar with empty bookmarks itself and steps over a stored one.
  virtual bool HasRadar() const { return false; }
  virtual bool WriteRadarState(BLArchive& archive) {
    (void)archive;
    return true;
  }
  virtual bool ReadRadarState(BLArchive& archive) {
    (void)archive;
    return true;
  }
  // --- Frame update and render passes ---
  // The minimap's world rectangle: the first and third value bound one axis, the second and
  // fourth the other.
  virtual void SetMinimapArea(float a, float b, float c, float d) {
    (void)a;
    (void)b;
    (void)c;
    (void)d;
  }
  // The radar marks a bridge install point as usable or not, a waiting point as on or off.
  virtual void MarkBridgePoint(Actor* point, bool usable) {
    (void)point;
    (void)usable;
  }
  virtual void MarkWaitingPoint(Actor* point, bool on) {
    (void)point;
    (void)on;
  }
  // The game cursor's screen position in pixels; false without one.
  virtual bool GetCursorPosition(float& x, float& y) const {
    (void)x;
    (void)y;
    return false;
  }
  // --- Camera-under-helicopter icon ---
  // The icon window ("base:gui/CameraUnderHeliIcon/cameraUnderHeli.xml"): whether it is open and
  // hidden, opening it from its layout, showing or hiding it, its screen position and the
  // helicopter it points at (-1 none; a click on the icon goes to that helicopter).
  virtual bool IsHeliIconOpen() const { return false; }
  virtual bool IsHeliIconHidden() const { return true; }
  virtual void OpenHeliIcon(const char* layout) { (void)layout; }
  virtual void SetHeliIconShown(bool shown) { (void)shown; }
  virtual void PlaceHeliIcon(float x, float y) {
    (void)x;
    (void)y;
  }
  virtual void SetHeliIconVehicle(int32_t vehicleId) { (void)vehicleId; }
  // The thermal view shows the camera of this police drone; null: no drone to show.
  virtual void ShowThermalView(EGenericObject* drone) { (void)drone; }
  // --- Evacuation transport ---
  // The transport order window: up to kTransportVehicleOrders vehicle orders and
  // kTransportPersonOrders personnel orders, loaded into the first evacuation transport.
  static constexpr int kTransportVehicleOrders = 8;
  static constexpr int kTransportPersonOrders = 12;
  struct TransportVehicleOrder {
    BLWString prototype;    // default prototype file
    BLWString alternative;  // optional alternative (empty: none)
    int32_t passengers = 0;
    int32_t transports = 0;
    float speed = 0.0f;  // the catalogue's speed value
  };
  struct TransportPersonOrder {
    BLWString prototype;
    BLWString alternative;
    bool known = false;  // the unit catalogue has the unit
  };
  // Whether the window exists at all.
  virtual bool HasTransportOrderWindow() const { return false; }
  // The order in a window slot; false for an empty slot.
  virtual bool GetTransportVehicleOrder(int slot, TransportVehicleOrder& order) const {
    (void)slot;
    (void)order;
    return false;
  }
  virtual bool GetTransportPersonOrder(int slot, TransportPersonOrder& order) const {
    (void)slot;
    (void)order;
    return false;
  }
  // Empties both order lists.
  virtual void ClearTransportOrders() {}
};

// The session's queue of outgoing multiplayer events.
class SceneNetEvents {
 public:
  virtual ~SceneNetEvents() = default;
  // A game object was added: peers create it from the prototype file under the identifier.
  virtual void QueueObjectAdded(int32_t id, const BLString& prototypeFile) {
    (void)id;
    (void)prototypeFile;
  }
  // Another actor was added: peers create an empty actor of the kind and add it the same way.
  virtual void QueueActorAdded(uint32_t kind, int32_t id, bool highRange) {
    (void)kind;
    (void)id;
    (void)highRange;
  }
  // An actor was removed: peers remove theirs.
  virtual void QueueActorRemoved(int32_t id) { (void)id; }
  // A blood spot was added: peers add theirs.
  virtual void QueueBloodSpotAdded(const EBloodSpot& spot) { (void)spot; }
  // A mirrored sound was attached to a game object (event 82) or detached from it (event 83):
  // peers attach or detach the same handle.
  virtual void QueueAttachSound(int32_t objectId, uint32_t handle) {
    (void)objectId;
    (void)handle;
  }
  virtual void QueueUnattachSound(int32_t objectId, uint32_t handle) {
    (void)objectId;
    (void)handle;
  }
  // A particle object's effect was started (34), stopped (35), paused (96) or resumed (97):
  // peers do the same to that object.
  virtual void QueueParticleEffectEvent(int type, int32_t objectId) {
    (void)type;
    (void)objectId;
  }

  // A particle effect started (event 79): peers start the same template at the same place
  // under the same network identifier.
  struct RunParticleEffect {
    int32_t networkId = 0;
    BLString templateName;
    eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
  };
  virtual void QueueRunParticleEffect(const RunParticleEffect& event) { (void)event; }

  // A game sound was started, replayed or stopped under a mirrored handle (events 16 to 20):
  // peers play or stop the same sound under the same handle.
  virtual void QueueSoundEvent(const ESoundNetEvent& event) { (void)event; }

  // A child part of a game object was enabled or disabled (event 100): peers do the same.
  virtual void QueueChildEnabled(int32_t objectId, int32_t childId, bool enabled) {
    (void)objectId;
    (void)childId;
    (void)enabled;
  }

  // A game object's physics was switched on (event 28) or off (event 29) with the object at the
  // position and orientation (quaternion x, y, z, w): peers do the same there.
  struct PhysicsSwitch {
    int32_t objectId = -1;
    eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  };
  virtual void QueueEnablePhysics(const PhysicsSwitch& event) { (void)event; }
  virtual void QueueDisablePhysics(const PhysicsSwitch& event) { (void)event; }
  // An impulse on every body of a game object (event 32), a force on one body at a point (event
  // 33): peers apply the same.
  virtual void QueueApplyForce(int32_t objectId, const eng::Vec4& impulse) {
    (void)objectId;
    (void)impulse;
  }
  virtual void QueueApplyBodyForce(int32_t objectId, uint32_t body, const eng::Vec4& force, const eng::Vec4& point) {
    (void)objectId;
    (void)body;
    (void)force;
    (void)point;
  }
  // The identifiers of the local selection, in selection order, for the host: the event goes to
  // the session's second outgoing queue (the commands to the host).
  virtual void QueueSelection(const std::vector<int32_t>& ids) { (void)ids; }
  // A fire hose was laid from the person to the object under the identifier, or taken up:
  // peers do the same.
  virtual void QueueAddFirehose(int32_t personId, int32_t objectId, int32_t hoseId) {
    (void)personId;
    (void)objectId;
    (void)hoseId;
  }
  virtual void QueueRemoveFirehose(int32_t hoseId) { (void)hoseId; }
  // Event 74: the object took the prototype of that file name.
  virtual void QueueChangePrototype(int32_t objectId, const BLWString& fileName) {
    (void)objectId;
    (void)fileName;
  }
  // Event 55: the vehicle of that identifier exploded; clients show the explosion.
  virtual void QueueExplodeVehicle(int32_t vehicleId) { (void)vehicleId; }
  // --- Vehicle doors ---
  // Events 47 and 48 (a door by its use) and 98 and 99 (by name): clients open or close the
  // same door of the vehicle.
  struct VehicleDoor {
    int32_t type = 0;  // 47 open, 48 close, 98 open by name, 99 close by name
    int32_t vehicleId = -1;
    int32_t doorType = 0;
    BLWString name;
    float seconds = 0.0f;
    int32_t personId = -1;
  };
  virtual void QueueVehicleDoor(const VehicleDoor& event) { (void)event; }
  // Event 46: the helicopter of that identifier starts its downwash dust on the peers.
  virtual void QueueHeliDust(int32_t vehicleId) { (void)vehicleId; }
  // --- Lighting vehicle ---
  // Event 50: the lighting vehicle of that identifier raises (0) or lowers (1) its mast on the
  // peers.
  virtual void QueueRwLightAnimation(int32_t vehicleId, int32_t which) {
    (void)vehicleId;
    (void)which;
  }
  // --- Frame update ---
  // Event 22: the host's time of day, for the peers' clocks.
  virtual void QueueTimeOfDay(int32_t hour, int32_t minute, int32_t second) {
    (void)hour;
    (void)minute;
    (void)second;
  }
  // --- Turntable ladder ---
  // The turntable ladder of that identifier plays the animation on its ladder and basket on
  // the peers (MPPlayDLKBasketAnimEvent).
  virtual void QueuePlayDLKBasketAnim(int32_t vehicleId, const BLString& animation) {
    (void)vehicleId;
    (void)animation;
  }
  // --- Boat transporter and low loader ---
  // Events 37 to 44: a carrier starts or aborts loading or unloading (the other identifier is
  // the vehicle loaded or unloaded, -1 for the aborts).
  virtual void QueueCarrierEvent(int32_t eventType, int32_t carrierId, int32_t otherId) {
    (void)eventType;
    (void)carrierId;
    (void)otherId;
  }
};

// The route finder's knowledge of obstacles and streets.
class SceneRouteFinder {
 public:
  virtual ~SceneRouteFinder() = default;
  virtual void AddObject(EGenericObject* object) { (void)object; }
  virtual void RemoveObject(EGenericObject* object) { (void)object; }
  // The object's route search, if it has one, is dropped (RemoveObject does this too).
  virtual void CancelSearch(EGenericObject* object) { (void)object; }
  // The game objects that `object`, placed at `position` with `rotation`, would collide with.
  virtual void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                                 std::vector<EGenericObject*>& out) const {
    (void)object;
    (void)position;
    (void)rotation;
    (void)out;
  }
  // The game objects overlapping the rectangle (min x, min y)..(max x, max y).
  virtual void CollectObjectsInSquare(float minX, float minY, float maxX, float maxY,
                                      std::vector<EGenericObject*>& out) const {
    (void)minX;
    (void)minY;
    (void)maxX;
    (void)maxY;
    (void)out;
  }
  // The point on the ground or floor below `from` (unchanged without a route finder).
  virtual eng::Vec3 SnapPointToGround(const eng::Vec3& from) const { return from; }
  virtual void AddVirtualObject(Actor* actor) { (void)actor; }
  virtual void RemoveVirtualObject(Actor* actor) { (void)actor; }
  virtual void AddStreet(Actor* street, bool flag) {
    (void)street;
    (void)flag;
  }
  virtual void RemoveStreet(Actor* street, bool flag) {
    (void)street;
    (void)flag;
  }
  // --- Streets: changes and the map reader's batch ---
  // A street changed its points, widths, type or class; `rebuild` moves it between the graphs
  // of the street types and builds them again.
  virtual void UpdateStreet(Actor* street, bool rebuild) {
    (void)street;
    (void)rebuild;
  }
  // While a map is read its streets are entered between these two: the street graphs rebuild
  // once at the end instead of once per street, with the same result.
  virtual void BeginStreetBatch() {}
  virtual void EndStreetBatch() {}
  // --- Zones and streets ---
  // A placed virtual object changed its outline, height or visibility: its areas are built anew.
  virtual void UpdateVirtualObject(Actor* actor) { (void)actor; }
  // A placed virtual object took another terrain class.
  virtual void UpdateTerrainClass(Actor* actor) { (void)actor; }
  // Whether the street graph of the type (0 cars, 1 water) can be used for planning.
  virtual bool IsStreetGraphUsable(int streetType) const {
    (void)streetType;
    return true;
  }

  // --- Street data of the map file ---
  // The route finder's block of the map file (its route test points): a count, then per point
  // its name, whether it has a start pose and that pose (position as 4 floats, rotation as 9),
  // its target points (a count, then 4 floats each) and its selection. Without a route finder an
  // empty list is written, and a read list is checked and dropped.
  virtual bool WriteStreetData(BLFile* file);
  virtual bool ReadStreetData(BLFile* file);
  // The route finder's part of the scene's savegame, after the objects: the environment's record
  // (empty), a reserved value and the searches (a count, then per search the object identifier,
  // its kind and its record). Without a route finder the part is written with no searches, and a
  // part that holds searches fails to read.
  virtual bool SerializeTo(BLArchive& archive);
  virtual bool SerializeFrom(BLArchive& archive);
  // After a map is read: plain objects inside areas that block every mover leave the collision
  // environment, then overlapping boxes are merged (after a savegame, only the merge).
  virtual void RemoveAbsorbedObjects() {}
  virtual void OptimizeBoxes() {}
  // Forgets every search, obstacle and street.
  virtual void Reset() {}
  // Whether a world segment shows in the main view (debug drawing skips the others). Without a
  // route finder every segment counts as shown; the line pass clips what is not.
  virtual bool IsSegmentOnScreen(const eng::Vec3& from, const eng::Vec3& to) const {
    (void)from;
    (void)to;
    return true;
  }

  // Which side traffic keeps to: set, the left lane of a map path runs with its point order;
  // clear (the default), the right lane does.
  virtual bool GetSideFlag() const { return false; }

  // What a game object asks of its own collision shapes. The offset from the nearest point of
  // the object's shapes (shapes of kind 3 left out) to the point; false, offset untouched, when
  // the object has no shapes.
  virtual bool GetNearestShapeOffset(const EGenericObject* object, const eng::Vec3& point, eng::Vec3& offset) const {
    (void)object;
    (void)point;
    (void)offset;
    return false;
  }
  // Whether the object placed there would collide (flags and margin as the route finder takes
  // them).
  virtual bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                            int flags, float margin) const {
    (void)object;
    (void)position;
    (void)rotation;
    (void)flags;
    (void)margin;
    return false;
  }
  // Refreshes the object's shapes after a change of transform or placement; true when they
  // changed.
  virtual bool UpdateObject(EGenericObject* object) {
    (void)object;
    return false;
  }
  // The lowest speed factor of the terrain areas at the point for the object (1 where none).
  virtual float GetSpeedFactor(const EGenericObject* object, const eng::Vec3& point) const {
    (void)object;
    (void)point;
    return 1.0f;
  }

  // --- Box tests (bridge install points, spawn points) ---
  // Whether a box of the half extents, centred at the position and turned by the rotation,
  // collides with the environment for the mover column (flags: the route finder's collision
  // flags).
  virtual bool HasBoxCollision(const eng::Vec3& halfExtents, const eng::Vec3& position, const eng::Mat3& rotation,
                               int32_t column, int32_t flags) const {
    (void)halfExtents;
    (void)position;
    (void)rotation;
    (void)column;
    (void)flags;
    return false;
  }
  // --- Helicopter landing and let-down checks ---
  // The terrain value of the column (the terrain classes' table: 10 "squad", 12 "helilanding")
  // at the point. Without a route finder every place allows everything (1).
  virtual float GetTerrainValue(int32_t column, const eng::Vec3& point) const {
    (void)column;
    (void)point;
    return 1.0f;
  }

  // --- Followers and path following of game objects ---
  // The bottom height of the object's first collision shape; false without one.
  virtual bool GetCollisionBottom(const EGenericObject* object, float& bottom) const {
    (void)object;
    (void)bottom;
    return false;
  }
  // --- Free positions (turning in place, leaving a bridge) ---
  // The first place near `point` within `radius` where the object, its boxes grown by `margin`,
  // overlaps nothing; `point` takes it. False, `point` unchanged, when there is none. Without a
  // route finder every place is free.
  virtual bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                                int32_t flags) const {
    (void)object;
    (void)point;
    (void)radius;
    (void)margin;
    (void)flags;
    return true;
  }
};

// The editor, when it runs.
class SceneEditor {
 public:
  virtual ~SceneEditor() = default;
  // While an editor exists, removed actors are kept alive for its undo.
  virtual bool Exists() const { return false; }
  // The object overview counts an added actor and forgets a removed one.
  virtual void OnActorAdded(Actor* actor) { (void)actor; }
  virtual void OnActorRemoved(Actor* actor) { (void)actor; }
  // The undo history takes the step (the caller checks Exists first); with `clearRedo` the
  // steps that could be redone are dropped. Without an editor the step is dropped at once.
  virtual void AddUndoStep(std::unique_ptr<UndoStep> step, bool clearRedo) {
    (void)step;
    (void)clearRedo;
  }
  // The scene's clock changed: the map-properties panel shows the time unless it is being used.
  virtual void OfferMapTime(int32_t hour, int32_t minute, int32_t second) {
    (void)hour;
    (void)minute;
    (void)second;
  }

  // The map time of the map-properties panel, which a map written in the editor stores; false
  // (time untouched) without an editor.
  virtual bool GetMapTime(int32_t& hour, int32_t& minute, int32_t& second) const {
    (void)hour;
    (void)minute;
    (void)second;
    return false;
  }

  // A map path was read: the path tool lists it.
  virtual void OnPathRead(Actor* path) { (void)path; }
  // An ambient polygon was read: the ambient-polygon tool lists it under its name.
  virtual void OnAmbientPolygonRead(Actor* polygon, const BLWString& name) {
    (void)polygon;
    (void)name;
  }
  // The editor's option bits (bit 29 hides the heat links between fire objects).
  virtual uint32_t GetOptionBits() const { return 0; }

  // A fire object was read from a map: the editor's object list shows it.
  virtual void OnFireObjectRead(Actor* fireObject) { (void)fireObject; }
  // The undo history's gate: whether operations record steps now (false while the history
  // replays or records none).
  virtual bool RecordsUndo() const { return true; }

  // The object the editor works on (the physics drop of a game object starts from its place on
  // the ground); null for none.
  virtual const Actor* GetActiveObject() const { return nullptr; }

  // --- Zones ---
  // A virtual object or a trigger was read from a map: the tool of its kind lists it.
  virtual void OnVirtualObjectRead(Actor* zone) { (void)zone; }
  virtual void OnTriggerRead(Actor* trigger) { (void)trigger; }
  // The virtual object selected in the virtual-object tool (null: none); it may not be hidden.
  virtual const Actor* GetSelectedVirtualObject() const { return nullptr; }
  // A liquid was read from a map: the liquid tool lists it.
  virtual void OnLiquidRead(Actor* liquid) { (void)liquid; }

  // --- Map logic: entry and exit points, start entry points, bridge install points ---
  // The display name of a vehicle type code (the unit's name); "All Squad Vehicles" for a code
  // the editor does not know, such as 500.
  virtual BLString GetVehicleTypeName(uint32_t type) const {
    (void)type;
    return BLString("All Squad Vehicles");
  }
  // A start entry point or a bridge install point was read from a map: its tool lists it.
  virtual void OnStartEntryPointRead(Actor* point) { (void)point; }
  virtual void OnBridgeInstallPointRead(Actor* point) { (void)point; }

  // --- Waiting points and stopping points ---
  // A waiting point or a stopping point was read from a map: the tool of its kind lists it.
  virtual void OnWaitingPointRead(Actor* point) { (void)point; }
  virtual void OnStoppingPointRead(Actor* point) { (void)point; }
  // The waiting-point dialog shows its point's values again (after an undo or redo).
  virtual void RefreshWaitingPointDialog() {}
  // The stopping point the stopping-point tool edits while that tool is active (null: none).
  virtual const Actor* GetEditedStoppingPoint() const { return nullptr; }

  // --- Frame update, autosave and render passes ---
  // The editor's display flag word (which actors and markers it hides, see EScene::Update).
  virtual uint32_t GetDisplayFlags() const { return 0; }
  // The editor's autosave switch.
  virtual bool IsAutosaveOn() const { return false; }
  // The editor's map saving and loading of the whole map at the url; false when it failed (a
  // failed save keeps the previous file).
  virtual bool SaveMap(const char16_t* url) {
    (void)url;
    return false;
  }
  virtual bool LoadMap(const char16_t* url) {
    (void)url;
    return false;
  }
  // The editor's camera steps the scene camera once per frame.
  virtual void UpdateCamera() {}
  // The mouse position of the editor's input state in pixels; false without one.
  virtual bool GetMousePosition(float& x, float& y) const {
    (void)x;
    (void)y;
    return false;
  }
  // The editor's mode value (0x10000 and 2048 are its two polygon modes).
  virtual uint32_t GetMode() const { return 0; }
  // How many times the editor is paused (above 0: the world stands still).
  virtual int GetPauseCount() const { return 0; }
  // The voice panel asks for the voice grid overlay.
  virtual bool IsVoiceGridShown() const { return false; }
  // The path tool's display query: true suppresses the scene's drawing of every path.
  virtual bool IsPathToolDrawing() const { return false; }
  // The prototype persons make their secondary entity from (display flag 0x1000000).
  virtual Prototype* GetShadowEntityPrototype() const { return nullptr; }
};

// The freeplay controller while freeplay runs, as the spawn points ask it.
class SceneFreeplay {
 public:
  virtual ~SceneFreeplay() = default;
  // Whether freeplay runs.
  virtual bool IsRunning() const { return false; }
  // The spawn throttle: whether to skip this spawning attempt of the type (0 persons, 1
  // vehicles), by the counts of civilians and moving vehicles.
  virtual bool ShouldSkipSpawn(int type) {
    (void)type;
    return false;
  }
  // A spawning attempt of the spawn point was blocked (the controller records the point).
  virtual void OnSpawnBlocked(Actor* spawnPoint) { (void)spawnPoint; }
  // The controller's mode value (2 numbers the squad vehicles from one shared pool).
  virtual int GetMode() const { return 0; }
  // --- Persons ---
  // A person was killed by the object of that identifier (-1 none) for the injury reason.
  virtual void OnPersonKilled(EGenericObject* person, int32_t killer, int32_t reason) {
    (void)person;
    (void)killer;
    (void)reason;
  }
  // The identifier of the object the current event follows (-1 none).
  virtual int32_t GetCurrentEventObjectId() const { return -1; }
  // The identifier of the current event (-1 none); persons of that event carry it as their
  // event identifier.
  virtual int32_t GetCurrentEventId() const { return -1; }
  // --- Contaminated persons ---
  // Whether the position is one the event of that identifier allows: -1 no such event, 0 not
  // allowed, 1 allowed.
  virtual int CheckEventPosition(int32_t eventId, const eng::Vec3& position) const {
    (void)eventId;
    (void)position;
    return -1;
  }
  // --- Vehicle damage and wrecks ---
  // A stimulus of the kind with its value reached the vehicle (the controller's own hook, told
  // before the running mission's).
  virtual void OnVehicleHit(EGenericObject* vehicle, float value, int32_t kind) {
    (void)vehicle;
    (void)value;
    (void)kind;
  }
};

// The world services of the engine layer that the scene uses: line traces against the world
// geometry.
class SceneWorld {
 public:
  virtual ~SceneWorld() = default;
  // The first hit of the world geometry on the line from start to end; false (hit untouched)
  // when nothing is hit.
  virtual bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, eng::Vec3& hit) {
    (void)start;
    (void)end;
    (void)hit;
    return false;
  }

  // The first entity of the scene geometry on the line, traced with the collision filter; an
  // emitter entity also names the entity it hangs on (`carrier`). False when nothing is hit.
  struct EntityHit {
    const eng::Entity* entity = nullptr;
    const eng::Entity* carrier = nullptr;
  };
  virtual bool TraceEntity(const eng::Vec3& start, const eng::Vec3& end, int filter, EntityHit& hit) {
    (void)start;
    (void)end;
    (void)filter;
    (void)hit;
    return false;
  }
  // The entities whose physics bodies the line from start to end crosses, nearest first
  // (`entities` is replaced; world geometry of no object is left out); their number. None
  // without a physics world.
  virtual size_t TracePhysicsEntities(const eng::Vec3& start, const eng::Vec3& end,
                                      std::vector<const eng::Entity*>& entities) {
    (void)start;
    (void)end;
    entities.clear();
    return 0;
  }

  // --- Grid visibility ---
  // The ground under a screen position in pixels: the ray from the main camera through it,
  // 100000 units long, traced against the physics scene only. False when it hits nothing.
  virtual bool TraceScreenToGround(float screenX, float screenY, eng::Vec3& hit) {
    (void)screenX;
    (void)screenY;
    (void)hit;
    return false;
  }
};

// The main view as the application sees it: camera position and rotation (columns forward, left
// and up) and the main render context's final field of view in degrees.
struct SceneMainView {
  eng::Vec3 position;
  eng::Mat3 rotation;
  float fovX = 90.0f;
  float fovY = 60.0f;
};

// The application's renderer and clocks, as the scene's weather uses them.
class SceneApplication {
 public:
  virtual ~SceneApplication() = default;
  // The engine timer's frame time in seconds.
  virtual float GetFrameTime() const { return 0.0f; }
  // A monotonic millisecond tick count.
  virtual uint32_t GetTickCount() const { return 0; }
  // The main camera and field of view; false (view untouched) without one.
  virtual bool GetMainView(SceneMainView& view) const {
    (void)view;
    return false;
  }
  // The renderer's global ambient colour, channels 0 to 1.
  virtual eng::Vec3 GetAmbientColor() const { return {0.5f, 0.5f, 0.5f}; }
  // The extra sun brightness of a lightning flash (0 when none).
  virtual void SetLightningBrightness(float brightness) { (void)brightness; }
  // The renderer's linear depth fog.
  virtual void SetDepthFog(bool on, const eng::Color& color, float start, float end) {
    (void)on;
    (void)color;
    (void)start;
    (void)end;
  }
  // A key of the keyboard (game key code) is held down.
  virtual bool IsKeyDown(int keyCode) const {
    (void)keyCode;
    return false;
  }
  // The scene's environment settings, pushed to the renderer and the terrain. The terrain
  // rebuilds its shading with the parameter text ("specexp=...;specmul=...").
  virtual void SetTerrainShaderParameters(const char* parameters) { (void)parameters; }
  virtual void SetToneMapping(float saturation, float contrast, float brightness) {
    (void)saturation;
    (void)contrast;
    (void)brightness;
  }
  // Off, or on with bias, exponent and scale, then the blur offset.
  virtual void SetGlow(bool on, float bias, float exponent, float scale, float blurOffset) {
    (void)on;
    (void)bias;
    (void)exponent;
    (void)scale;
    (void)blurOffset;
  }
  virtual void SetSunIntensity(float intensity) { (void)intensity; }
  // Whether the renderer has its gradient pass (the time of day's gradients); then the two
  // loaders take a full data name ("base:textures/...").
  virtual bool HasGradientPass() const { return false; }
  virtual void LoadAmbientGradient(const char* url) { (void)url; }
  virtual void LoadSunGradient(const char* url) { (void)url; }
  // Whether the sphere lies outside none of the main camera's view planes (true while no planes
  // are set).
  virtual bool IsSphereInMainView(const eng::Vec3& centre, float radius) const {
    (void)centre;
    (void)radius;
    return true;
  }
  // Whether a map is loaded in the game or the editor (live objects point at their prototypes).
  virtual bool IsMapLoaded() const { return false; }
  // The screen size in pixels (the crosshair's vertices); 1024 x 768 without an application.
  virtual void GetScreenSize(float& width, float& height) const {
    width = 1024.0f;
    height = 768.0f;
  }
  // The renderer's scene colour texture that screen overlays may sample, or null.
  virtual std::shared_ptr<eng::Texture> GetSceneColorTexture() const { return nullptr; }
  // The map's height samples for the terrain (row 0 at the high-y edge).
  virtual void SetTerrainHeights(const uint16_t* heights, int width, int height) {
    (void)heights;
    (void)width;
    (void)height;
  }
  // The program is shutting down (its main loop has ended): the ambient sounds stand still.
  virtual bool IsShuttingDown() const { return false; }
  // --- Picking and projection (the selection rectangle) ---
  // The main view's pick ray through a screen position in pixels: the camera position and the
  // unit direction. False without a main view.
  virtual bool GetPickRay(float screenX, float screenY, eng::Vec3& origin, eng::Vec3& direction) const {
    (void)screenX;
    (void)screenY;
    (void)origin;
    (void)direction;
    return false;
  }
  // The screen position in pixels of a world point in the main view; false (outputs untouched)
  // for a point behind the camera or without a main view.
  virtual bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const {
    (void)world;
    (void)x;
    (void)y;
    return false;
  }
  // --- Scene savegame archive and console commands ---
  // Starts a game session on an empty map when none exists (the scene's savegame needs one).
  virtual void StartGameSession() {}
  // Writes or reads a savegame file (header, then the scene's archive); false when it failed.
  virtual bool SaveGameToFile(const char* fileName) {
    (void)fileName;
    return false;
  }
  virtual bool LoadGameFromFile(const char* fileName) {
    (void)fileName;
    return false;
  }
  // --- Frame update and render passes ---
  // Text on the screen at a pixel position (the mouse position display).
  virtual void DrawScreenText(float x, float y, const char* text) {
    (void)x;
    (void)y;
    (void)text;
  }
  // A world line in the colour (0xAARRGGBB) and width (editor markers, the compass).
  virtual void DrawLine(const eng::Vec3& from, const eng::Vec3& to, uint32_t argb, float width) {
    (void)from;
    (void)to;
    (void)argb;
    (void)width;
  }
  // Text at a world point in the colour (object names in the editor).
  virtual void DrawWorldText(const eng::Vec3& at, const char* text, uint32_t argb) {
    (void)at;
    (void)text;
    (void)argb;
  }
  // The renderer's occlusion queries. Whether there is a query pool at all; and the answer for
  // an object's box: true when the box's slot last read back hidden (false outside the view,
  // with every slot taken, or without a pool).
  virtual bool HasOcclusionQueries() const { return false; }
  virtual bool QueryOccluded(const void* owner, const eng::Vec3& boxMin, const eng::Vec3& boxMax) {
    (void)owner;
    (void)boxMin;
    (void)boxMax;
    return false;
  }
};

// The mission the scene's actors ask when no game session runs one (a shown map, the map tool):
// whether fires may start and go out, and whether a cut-scene plays.
class SceneMission {
 public:
  virtual ~SceneMission() = default;
  // Whether a mission runs: fires start and go out only then.
  virtual bool Exists() const { return false; }
  // The mission's cut-scene controller plays a cut-scene (units are not shown as occluded, the
  // game counts as paused).
  virtual bool IsCutSceneRunning() const { return false; }
};

// Installing (null restores the do-nothing default) and reaching the current objects.
void SetSceneGameSession(SceneGameSession* session);
SceneGameSession& GetSceneGameSession();
void SetSceneHud(SceneHud* hud);
SceneHud& GetSceneHud();
void SetSceneNetEvents(SceneNetEvents* events);
SceneNetEvents& GetSceneNetEvents();
void SetSceneRouteFinder(SceneRouteFinder* routeFinder);
SceneRouteFinder& GetSceneRouteFinder();
void SetSceneEditor(SceneEditor* editor);
SceneEditor& GetSceneEditor();
void SetSceneWorld(SceneWorld* world);
SceneWorld& GetSceneWorld();
void SetSceneApplication(SceneApplication* application);
SceneApplication& GetSceneApplication();
void SetSceneMission(SceneMission* mission);
SceneMission& GetSceneMission();
void SetSceneFreeplay(SceneFreeplay* freeplay);
SceneFreeplay& GetSceneFreeplay();

// The game session's running mission, null without one.
inline EMission* RunningMission() { return GetSceneGameSession().GetMission(); }
// One simulation tick in seconds (rates per second are multiplied by it); 0.05 while the
// session gives none.
inline float TickLength() {
  const float tick = GetSceneGameSession().GetTickLength();
  return tick > 0.0f ? tick : 0.05f;
}
