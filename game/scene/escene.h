// EScene: the one scene of the program. It owns every actor of the current map and files each in
// registries keyed by identifier: one per actor kind, one of all actors (the owning registry) and
// one of all game objects. It hands out identifiers, adds and removes actors in a fixed order of
// steps (registries, update lists, grid, route finder, editor, peers), creates empty actors and
// game objects through the actor class table, finds actors by identifier, name and entity,
// keeps the network shadow copies, and empties itself for the next map. Besides the actors it
// holds the map-wide state the map file and the savegame store.
//
// Exactly one exists from start-up to shut-down (EScene::Get); everything runs on the main
// thread. The upward calls (game session, route finder, editor, multiplayer events) go through
// the interfaces of game/scene/scene_seams.h.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "baselib/cachedlist.h"
#include "baselib/list.h"
#include "baselib/maptree.h"
#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/objects/material.h"
#include "game/routefinder/router_path.h"
#include "game/scene/actor_id_index.h"
#include "game/scene/actor_list.h"
#include "game/scene/actor_registry.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_annotations.h"
#include "game/scene/scene_data_files.h"
#include "game/scene/scene_grid.h"
#include "game/scene/serializable.h"

class EBloodSpot;
class EDirtSpot;
class EGenericObject;
class EFirehose;
class EVehicle;
class EntryExitPoint;
class TrackMark;
class ESceneCamera;
class ECrosshair;
class DroneScanEffect;
class MeshBatcher;
class EVoiceGrid;
class EAmbientSounds;
class EAmbientSceneView;
class EWeatherComponent;
class ESceneLighting;
class BLFile;
class MapIn;
class SceneApplication;
class Prototype;
class TerrainTextureStreamer;
class EWeatherRain;
class EWeatherHail;
class EWeatherMeteor;
class EWeatherSnow;
class EWeatherFog;
class EWeatherSandStorm;
class EWeatherLightning;
class EWeatherWind;
struct WeatherFrame;

namespace eng {
class Entity;
}

// A time of day in whole seconds: hour 0..23, minute 0..59, second 0..59.
struct SceneTime {
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;

  // Adds n seconds (0 or more), wrapping at midnight.
  void AddSeconds(int32_t n);
  // This time minus the other in seconds, folded into -43200..43200 (the nearer way round the
  // clock).
  int32_t SecondsAfter(const SceneTime& other) const;
  bool operator==(const SceneTime&) const = default;
};

// Where each section of a map began, as the map reader met them (the map tool's listing).
struct SceneMapSection {
  const char* name;
  int64_t offset;
};

class EScene : public ESerializable {
 public:
  // Fire objects a game object makes for itself get identifiers from here up.
  static constexpr int32_t kHighIdRange = 1000000;
  static constexpr int kPlayerSlots = 4;
  static constexpr int kSelectionGroups = 6;
  static constexpr int kVehicleNumberLists = 40;
  static constexpr int kScoringValues = 26;
  static constexpr int kDefaultTerrainSize = 513;
  static constexpr uint16_t kDefaultHeight = 20000;

  // Builds the scene in its fixed order and makes it the one scene (EScene::Get) unless one
  // exists. `terrainWorker` lets the terrain texture streamer start its worker thread.
  explicit EScene(bool terrainWorker = true);
  EScene(const EScene&) = delete;
  EScene& operator=(const EScene&) = delete;
  ~EScene() override;

  // The one scene, or null.
  static EScene* Get();

  // The savegame body is written and read by the scene's archive code.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The archive version from which the body ends with the order of the update objects and of the
  // fire objects in play (the ticks and the fire turns walk those lists as they stand): a loaded
  // game walks them as the saved one did. Older savegames keep the order of the actor list.
  static constexpr int32_t kListOrderVersion = 303;
  // The archive version from which the body ends, after the list order, with the state of the
  // particles' random numbers (section "particle random numbers"): the fire effects of a loaded
  // game draw what those of the saved one would have drawn. Older savegames leave it as it is.
  static constexpr int32_t kParticleRandomVersion = 304;

  // --- Adding, removing and creating ---

  // Gives the actor its identifier (high range: +1000000 below it) and enters it everywhere.
  // Null for null; when the identifier is taken the newcomer is deleted and the registered actor
  // answered, so callers must use the answer.
  Actor* AddActor(Actor* actor, bool highRange);
  // The identifier rule and the registries only (savegame reading). A taken identifier enters
  // nothing and answers null, and the caller keeps the actor.
  Actor* AddActorToRegistries(Actor* actor, bool highRange);
  // The second step for an actor read from a savegame, once all are read.
  bool FinishRestoredActor(Actor* actor);
  // Takes the actor out of the scene and deletes it (with an editor it is kept for undo and
  // the caller owns it).
  void RemoveActor(Actor* actor);
  void RemoveGenericObject(Actor* actor);
  void RemoveDecal(Actor* actor);
  void RemoveLiquid(Actor* actor);
  void RemoveDetailPolygon(Actor* actor);
  void RemoveAmbientPolygon(Actor* actor);
  void RemoveBridgeInstallPoint(Actor* actor);
  void RemoveStoppingPoint(Actor* actor);
  void RemoveVirtualObject(Actor* actor);
  void RemoveTrigger(Actor* actor);
  void RemoveFireObject(Actor* actor);
  void RemovePath(Actor* actor);
  void RemoveForceField(Actor* actor);
  void RemoveForceVolume(Actor* actor);
  void RemoveStreet(Actor* actor);
  void RemoveSpawnPoint(Actor* actor);
  void RemoveWaitingPoint(Actor* actor);
  void RemoveStartEntryPoint(Actor* actor);
  // Removes every game object named in the list (others are skipped), then empties the list.
  void RemoveGenericObjectsById(BLList<int32_t>& ids);

  // An empty actor of the kind with the identifier, a shadow copy when asked; not added. Null for
  // a kind without a class, and with `shadow` for kinds without shadow copies.
  Actor* CreateActor(uint32_t kind, int32_t id, bool shadow);
  // A game object of the prototype's class; an identifier of 0 or more becomes its identifier and
  // the identifier counter (set, not raised). Not added.
  EGenericObject* CreateObjectFromPrototype(Prototype* prototype, int32_t id);
  // CreateObjectFromPrototype, then AddActor in the low range.
  Actor* AddObjectFromPrototype(Prototype* prototype, int32_t id);
  // A default actor of the kind, added in the low range (the fire object in the range asked).
  Actor* CreateDecal();
  Actor* CreateLiquid();
  Actor* CreateDetailPolygon();
  Actor* CreateAmbientPolygon();
  Actor* CreateBridgeInstallPoint();
  Actor* CreateStoppingPoint();
  Actor* CreateVirtualObject();
  Actor* CreateTrigger();
  Actor* CreatePath();
  Actor* CreateForceVolume();
  Actor* CreateStreet();
  Actor* CreateSpawnPoint();
  Actor* CreateWaitingPoint();
  Actor* CreateStartEntryPoint();
  Actor* CreateFireObject(bool highRange);
  // Placed force fields push nothing in play: says so ("!..."), then adds a field of radius 100
  // and force 100 at the position in the low range (null without the force field's class).
  Actor* AddForceField(const eng::Vec4& position);

  // --- Finding by identifier (null when the registry has none) ---
  // One hash lookup: handles test their actor through it on every call.
  Actor* FindActor(int32_t id) const {
    return mActorIndex.Find(id);
  }
  EGenericObject* FindGenericObject(int32_t id) const;
  Actor* FindHouse(int32_t id) const;
  Actor* FindOpenHouse(int32_t id) const;
  Actor* FindPerson(int32_t id) const;
  Actor* FindVehicle(int32_t id) const;
  Actor* FindVehicleInSubset(int32_t id) const;
  Actor* FindDecal(int32_t id) const;
  Actor* FindLiquid(int32_t id) const;
  Actor* FindDetailPolygon(int32_t id) const;
  Actor* FindAmbientPolygon(int32_t id) const;
  Actor* FindBridgeInstallPoint(int32_t id) const;
  Actor* FindStoppingPoint(int32_t id) const;
  Actor* FindVirtualObject(int32_t id) const;
  Actor* FindTrigger(int32_t id) const;
  Actor* FindFireObject(int32_t id) const;
  Actor* FindPath(int32_t id) const;
  Actor* FindForceField(int32_t id) const;
  Actor* FindForceVolume(int32_t id) const;
  Actor* FindStreet(int32_t id) const;
  Actor* FindSpawnPoint(int32_t id) const;
  Actor* FindWaitingPoint(int32_t id) const;
  Actor* FindStartEntryPoint(int32_t id) const;
  // After a map was read in a game: every vehicle enters from its start entry point, then (not
  // on a multiplayer client) brings its crew.
  void StartVehiclesOnMap();

  // --- Finding by name: the first actor in identifier order whose name equals, ignoring case ---
  Actor* FindObjectByName(const char* name) const;
  Actor* FindPersonByName(const char* name) const;
  Actor* FindVehicleByName(const char* name) const;
  Actor* FindTriggerByName(const char* name) const;
  Actor* FindLiquidByName(const char* name) const;
  Actor* FindVirtualObjectByName(const char* name) const;
  Actor* FindSpawnPointByName(const char* name) const;
  Actor* FindWaitingPointByName(const char* name) const;
  Actor* FindStartEntryPointByName(const char* name) const;
  // Paths compare wide names; null names give null, and the last form also an empty name.
  Actor* FindPathByCString(const char* name) const;
  Actor* FindPathByName(const char16_t* name) const;
  Actor* FindPathByNonEmptyName(const char16_t* name) const;

  // --- Other queries ---
  // The game object whose model entity is the entity; null for null or none.
  EGenericObject* FindObjectByEntity(const eng::Entity* entity) const;
  // The identifier under which the registry holds the pointer; -1 for null or when absent.
  int32_t GetActorId(const Actor* actor) const;
  int32_t GetGenericObjectId(const Actor* actor) const;
  // Game objects whose prototype file name equals, ignoring case.
  int CountObjectsOfPrototype(const char* fileName) const;
  // Squad vehicles of the prototype that are not wrecked and have above a tenth of their energy.
  int CountReadySquadVehicles(const char* fileName) const;
  int GetActorCount() const { return mActors.GetCount(); }
  int GetGenericObjectCount() const { return mGenericObjects.GetCount(); }

  // The three actor lists.
  int AddUpdateObject(Actor* actor) { return mUpdateObjects.Add(actor); }
  bool RemoveUpdateObject(const Actor* actor) { return mUpdateObjects.Remove(actor); }
  bool IsUpdateObject(const Actor* actor) const { return mUpdateObjects.Contains(actor); }
  int AddToSyncQueue(Actor* actor) { return mSyncQueue.Add(actor); }
  bool RemoveFromSyncQueue(const Actor* actor) { return mSyncQueue.Remove(actor); }
  bool IsInSyncQueue(const Actor* actor) const { return mSyncQueue.Contains(actor); }
  int AddActiveFireObject(Actor* actor) { return mActiveFireObjects.Add(actor); }
  bool RemoveActiveFireObject(const Actor* actor) { return mActiveFireObjects.Remove(actor); }
  bool IsActiveFireObject(const Actor* actor) const { return mActiveFireObjects.Contains(actor); }
  const ActorList& GetUpdateObjects() const { return mUpdateObjects; }
  const ActorList& GetSyncQueue() const { return mSyncQueue; }
  const ActorList& GetActiveFireObjects() const { return mActiveFireObjects; }

  // --- Network shadow copies ---
  // Builds (or rebuilds) the actor's shadow copy through its archive form.
  void CreateNetShadow(Actor* actor);
  void DropNetShadow(Actor* actor);
  // At the start of a match: every actor's sync state, queue place (host) and shadow copy.
  void CreateAllNetShadows();
  // While a shadow copy is being cloned through the archive form (actors leave out what a
  // shadow does not need, such as particle state).
  bool IsMakingShadow() const { return mMakingShadow; }

  // --- Selections and selection groups (game/scene/escene_selection.cpp) ---
  // A selection list: game objects in selection order, not owned.
  using Selection = BLCachedList<EGenericObject*>;
  // The list of the player slot; an empty list for a slot outside 0..3.
  const Selection& GetPlayerSelection(int player) const;
  // The local selection: the active player's list.
  const Selection& GetSelection() const;
  // The game session's active player, 0 without a session.
  static int GetActivePlayer();
  // Selects the object for the player: during a game only selectable units (not hidden, not
  // blocked, unit flag set, a person or a vehicle that is not wrecked), in the editor any game
  // object. With `acknowledge` the unit answers ("select", or a squad vehicle's radio call while
  // voice control is on); the running mission may refuse a squad unit, which then ends
  // unselected. True when the object's selection callback ran; false for a bad slot, a null or an
  // already selected object.
  bool SelectForPlayer(int player, EGenericObject* object, bool acknowledge);
  bool Select(EGenericObject* object, bool acknowledge);
  // Takes the object out of the player's list (its deselection callback runs); true when it was
  // there. False for a bad slot.
  bool DeselectForPlayer(int player, EGenericObject* object);
  bool Deselect(EGenericObject* object);
  // DeselectForPlayer for slots 0 to 3; true when any of them held the object.
  bool DeselectForAllPlayers(EGenericObject* object);
  // Empties the player's list (every object's deselection callback runs). With `undo` and an
  // editor, a "Deselect:" step holding this list's objects is recorded first. A bad slot changes
  // nothing.
  void DeselectAllForPlayer(int player, bool undo);
  void DeselectAll(bool undo);
  // Selects the visible game objects inside the screen rectangle (pixels, any two corners): the
  // projected position inside, or an edge of the projected box, pulled half-way to its middle,
  // crossing a side. Objects behind the camera are skipped; only the first newly selected unit
  // answers. True when a hit was already selected.
  bool SelectInRectangle(float x1, float y1, float x2, float y2);
  // A squad unit owned by the active player.
  bool IsOwnSquadUnit(const EGenericObject* object) const;
  // When the local selection holds an own squad unit, everything else leaves it.
  void DeselectForeignUnits();
  // After a change, the local selection goes to the host once.
  void SendSelectionIfChanged();
  // The selection groups 0 to 5 of the local player, by identifier. A group number outside
  // 0..5, or a null object, is refused (nothing changes, false).
  void StoreSelectionGroup(int group);
  // Selects the group's objects (the first answers); recalling the same group again without Alt
  // centres the camera on its first object inside the map boundary.
  void RecallSelectionGroup(int group);
  void ClearSelectionGroup(int group);
  void AddToSelectionGroup(const EGenericObject* object, int group);
  bool RemoveFromSelectionGroup(const EGenericObject* object, int group);
  bool IsInSelectionGroup(const EGenericObject* object, int group) const;
  // True for a group without identifiers, and for a group number outside 0..5.
  bool IsSelectionGroupEmpty(int group) const;
  bool HasSelectionGroup(int group) const;
  void RemoveFromAllSelectionGroups(int32_t id);

  // --- Vehicle numbers and fire hoses (game/scene/escene_vehicle_numbers.cpp) ---
  static constexpr int32_t kSharedVehicleNumbers = 50;
  // Makes the scene's numbering the one the vehicles ask (false: none, no vehicle gets a number).
  static void InstallVehicleNumbers(bool install);
  // The free list of the vehicle type code in the per-type mode, -1 for a type without one.
  static int VehicleNumberGroup(int typeCode);
  // Numbers go by type group while the game has been started (when asking for a number, a
  // multiplayer session counts as started) and the freeplay mode is not 2.
  static bool IsPerTypeNumbering(bool asking);
  // Gives the squad vehicle (unit flag set, not civil) a number while a game runs: shared 1 to 50
  // with returned numbers reused, or per type group without a bound. True when one was given.
  bool AssignVehicleNumber(EVehicle* vehicle);
  // Takes a number 1 to 50 back (the vehicle's becomes -1); with `discard` in the shared mode the
  // counter is lowered instead of the number being reused. True only in the shared mode.
  bool ReleaseVehicleNumber(EVehicle* vehicle, bool discard);
  // Lays a hose from the person to the object under the identifier: the object is hose-connected
  // and the person carries the hose; peers are told when hosting.
  void AddHose(EGenericObject* person, EGenericObject* object, int32_t id);
  // Takes the hose up (the person keeps the hose equipment); an unknown identifier changes nothing.
  void RemoveHose(int32_t id);
  EFirehose* FindHose(int32_t id) const;
  // Deletes every hose (the scene is emptied).
  void ClearHoses();

  // --- Map file (game/scene/escene_map.cpp) ---
  using MapSection = SceneMapSection;
  // Writes the scene block of the current map version at the file's position. False for a null
  // file or when an actor record, the grid's section or the street data cannot be written;
  // what was written stays in the file.
  bool WriteMap(BLFile* file);
  // Reads a scene block of the current map version or older. The version and the map size are
  // checked before the scene is cleared, so a file refused there leaves the current map alone;
  // any later failure leaves an empty scene. `sections`, when given, receives the start of every
  // section read.
  bool ReadMap(BLFile* file, std::vector<MapSection>* sections = nullptr);

  // Empties the scene for the next map; the identifier counter stays.
  bool Clear();

  // After a map load: every vehicle with a stored path takes it and moves in the "traffic"
  // column (not on the client side of a multiplayer game). The persons' start step joins here
  // when persons exist.
  void StartObjectsAfterLoad();

  // After every actor of a savegame has been read: each actor looks up the actors its record
  // named, whichever order they were stored in.
  void ResolveReadReferences();

  // --- Data files: fire materials, animation settings, mission overview ---
  MaterialRegistry& GetMaterials() { return mMaterials; }
  const MaterialRegistry& GetMaterials() const { return mMaterials; }
  bool LoadMaterials(const char16_t* url = MaterialRegistry::kDefaultUrl);
  // The material of that name, or null (callers fall back to "Standard").
  Material* FindMaterial(const char* name) const;
  // The editor's material tool: a new material (null for a taken name) and the file written;
  // removing (the material stays alive for the fire objects that point at it); refiling after
  // a rename (false, old name kept, when the new one is taken); writing. Failed writes answer
  // false and keep the old file.
  Material* CreateMaterial(const char* name);
  bool RemoveMaterial(const char* name);
  bool RefileMaterial(Material* material);
  bool WriteMaterials() const;
  // The default play settings of an animation name (prototypes merge them into theirs); null for
  // an empty name or none.
  AnimationInfo* FindAnimationInfo(const char* name) const;
  bool LoadAnimationInfos();
  bool WriteAnimationInfos() const;
  bool LoadMissionInfos();
  bool WriteMissionInfos() const;

  // The per-frame visual step, after the scene's update and the editor's markers: the mesh
  // batcher's refill, the game objects' transparent parts, the liquids' surfaces.
  void UpdateObjectVisuals();
  // The object lights' per-frame step while a game runs (the editor's refresh steps them in the
  // editor): every game object that is shown switches, flashes and places its lights.
  void UpdateObjectLights();

  // --- Ambient sound areas (game/scene/escene_ambient.cpp) ---
  // Forgets the ambient sounds, loads the fire loops again and enters every ambient polygon that
  // is not hidden: its sound is found by name or added, and its bit goes into the grid's ambient
  // layer under the polygon (a polygon whose sound gets no bit gets no area). The map reader runs
  // it once the ambient polygons are read; the savegame reader runs it through
  // ReadAmbientSounds.
  void RebuildAmbientSounds();
  // After ambient polygons were edited: their bits leave the grid, then RebuildAmbientSounds.
  void RebuildAmbientPolygons();
  // When a game starts, ends or is loaded: the ambient sounds are stopped and forgotten, their
  // samples returned, the grid's ambient layer cleared and the music stopped.
  void StopSounds();
  // The grid's visible area from the ground under the four screen corners (1, 1), (W - 1, 0),
  // (W - 1, H - 1), (1, H - 1); when a corner finds no ground the area stays as it was (false).
  bool UpdateGridVisibility();
  // The frame's sound step of the scene: the grid's visible area, then the ambient sounds
  // (stopped while zq_ambientsound is off).
  void UpdateAmbientSounds();
  // The ambient sounds' record of the scene's savegame (their names and volume factors). Reading
  // rebuilds the sounds from the ambient polygons first, so the stored factors reach the sounds
  // the loaded map uses; false for a damaged record.
  bool WriteAmbientSounds(BLArchive& archive) const;
  bool ReadAmbientSounds(BLArchive& archive);

  // --- Map annotations (game/scene/escene_annotations.cpp) ---
  static constexpr int kWaypointLists = 3;
  static constexpr float kVoiceGridCellSize = 1200.0f;
  static constexpr int kVoiceGridCells = 26;
  // Exit points this far away or farther are not offered.
  static constexpr float kExitPointReach = 100000.0f;

  // Camera points: several may share a name; lookups find the first filed.
  CameraPoint* AddCameraPoint(const BLString& name, const eng::Vec4& position, const eng::Vec4& angles);
  CameraPoint* FindCameraPoint(const char* name) const;
  // Deletes the first point of the name; false when there is none.
  bool RemoveCameraPoint(const char* name);
  // Puts the scene camera on the point; "%s not found!" for a name without one.
  void JumpToCameraPoint(const char* name);
  // Message lists: several may share a name; the operations act on the first filed.
  MessageList* CreateMessageList(const BLString& name);
  void DeleteMessageList(const char* name);
  MessageList* FindMessageList(const char* name) const;
  void AddMessage(const char* listName, const BLWString& text);
  // Removes the first text equal to the given one (case ignored); false when there is none.
  bool RemoveMessage(const char* listName, const BLWString& text);
  // Removes the old text and appends the new one at the end; nothing when the old one is absent.
  void ReplaceMessage(const char* listName, const BLWString& oldText, const BLWString& newText);
  void RenameMessageList(const char* oldName, const BLString& newName);
  // Voice locations: several may share a name.
  VoiceLocation* AddVoiceLocation(const BLString& name, const eng::Vec4& position, int32_t number);
  bool RemoveVoiceLocation(const char* name);
  VoiceLocation* FindVoiceLocation(const char* name) const;
  // The first location in name order with the number.
  VoiceLocation* FindVoiceLocationByNumber(int32_t number) const;
  // The centre of a voice grid cell (column and row from 1) on the terrain; false (the output
  // untouched) outside the grid.
  bool GetVoiceCellCentre(int column, int row, eng::Vec4& centre);
  // Rebuilds the voice grid overlay from the grid's origin, cell size, columns and rows on the
  // terrain: after a map or savegame is read and after the editor's voice tool changed the grid.
  void RebuildVoiceGrid();
  // The first entry point of the medium (0 land, 1 sea, 2 air) and vehicle type, or null.
  EntryExitPoint* FindEntryPoint(uint32_t medium, uint32_t vehicleType) const;
  // The exit point of the medium nearest to the position, when nearer than kExitPointReach.
  EntryExitPoint* FindNearestExitPoint(uint32_t medium, const eng::Vec4& position) const;
  // Takes the blood spot over; a host tells its peers.
  void AddSpot(EBloodSpot* spot);
  // Updates every track mark, blood spot and dirt spot once and deletes those that ended.
  void UpdateGroundSpots();
  // The group of that number; a missing one is filed as a copy of `initial`.
  TrafficLightGroup* GetTrafficLightGroup(int32_t number, const TrafficLightGroup& initial);
  // --- Camera moves and flights (game/scene/escene_camera_moves.cpp) ---
  static constexpr float kFlightHandleLimit = 4000.0f;
  static constexpr int kLastFlightPoint = 999;
  // Queues a move of the scene camera to the position and Euler angles (degrees) over the
  // duration in seconds; in a game session the game camera's placement for them is the target.
  // Smooth stop and smooth start each spend min(0.8 / duration, 0.5) of the move easing.
  void AddCameraMove(const eng::Vec4& position, const eng::Vec4& angles, float duration, bool smoothStop,
                     bool smoothStart);
  // Queues a move to the named camera point ("%s not found!" when there is none); the eases are
  // min(1 / duration, 0.5). The queue plays a copy of its own: the map's point keeps its values.
  void PlayCameraPoint(const BLString& name, float duration, bool smoothStop, bool smoothStart);
  // Empties the queue; a move that is half done stops where it is.
  void ClearCameraMoves();
  // Flies the camera from where it is along a smooth curve through the camera points named
  // "<base>0", "<base>1", ... (or from "<base>1" when "<base>0" is missing, or the point "<base>"
  // alone), at a speed in units per second that grows from the start speed by 100 per second.
  void StartCameraFlight(const char* baseName, float speed, float startSpeed);
  // Plays the flight, or the queue when no flight runs, for one frame.
  void UpdateCameraMoves();
  bool IsCameraFlightRunning() const { return mFlightTargetPath.GetNodeCount() > 0; }

  // --- Frame update, autosave, default map and render passes (escene_update.cpp,
  // escene_passes.cpp) ---
  static constexpr float kAutosaveInterval = 600.0f;  // seconds of engine time
  static constexpr int kTimeOfDayEvent = 22;
  static constexpr int kMaxUpdateObjects = 16384;
  static constexpr uint32_t kPickableKinds = 0x201E;
  static constexpr float kDecalGroupMargin = 500.0f;
  static constexpr uint32_t kDecalGroupTestFlags = 0x101;
  static constexpr int kOccludedLevel = 4;
  // The scene's work for one frame, in its fixed order: data files and editor camera, the stop
  // for lobby session kinds, terrain, mouse position, editor display flags and autosave,
  // weather, time of day, the objects' per-frame step, editor refresh, hoses, grid visibility,
  // ambient sounds, ground spots, liquids and drone scans, occlusion, selection hints, editor
  // triggers and compass. While a game session exists (and is not paused) it also runs one
  // simulation tick of the objects (TickObjects), until the session's fixed-step loop takes that
  // call over.
  void Update();
  // The objects' per-frame step: every object of the update list (at most kMaxUpdateObjects)
  // takes its visual step by dt, then its post-step, then its kind's own step.
  void StepObjectFrames(float dt);
  // The longest object step of one frame: one game tick, 1 / (zq_gamespeed x zq_tickspersecond).
  static float MaxObjectStep();
  // Whether the object is hidden by the editor's display flags (kind flags and "s1"/"s2" names).
  static bool IsHiddenByDisplayFlags(const EGenericObject& object, uint32_t flags);
  // Empties the scene to a map of no actors at noon; in the editor the default map is loaded.
  void LoadDefaultMap();
  static constexpr const char16_t* kDefaultMapUrl = u"mod:/maps/default/default.zqm";
  // The editor overlays of the frame: persons', vehicles' and houses' displays, effect markers,
  // stopping points, and the paths (zq_showpaths in a game, the editor's path display).
  void DrawEditorOverlays();
  // The occlusion pass over the squad vehicles and squad persons (see the levels 0..4).
  void UpdateOcclusion();
  // The visible engine entities of the visible game objects (kinds kPickableKinds), appended to
  // the collection, which grows as needed; false when the grid finds no visible object.
  bool CollectPickableEntities(std::vector<eng::Entity*>& entities);
  // The entities of the shown game objects (kinds kPickableKinds) in the grid cells within
  // `radius` of (x, y), seen or not: what a trace of the game's rules may hit there.
  void CollectPickableEntitiesNear(float x, float y, float radius, std::vector<eng::Entity*>& entities);
  // Joins decals within kDecalGroupMargin into one visibility object per group.
  void GroupDecals();
  // The minimap's world rectangle from the terrain streamer's tile counts.
  void UpdateMinimapArea();
  // The minimap rectangle for the tile counts (a, b) in the order the HUD takes it.
  static void MinimapArea(int a, int b, float out[4]);
  // Shows or hides the game objects of the identifiers (unknown ones skipped); the second form
  // also starts or stops their particle effects.
  void SetObjectsVisible(const std::vector<int32_t>& ids, bool show);
  void SetObjectsVisibleWithEffects(const std::vector<int32_t>& ids, bool show);
  // After a map is loaded into a game: persons, then vehicles, take their start-up step; the
  // vehicles are placed.
  void StartUnits();
  void PlaceVehicles();
  // Whether the game stands still (paused session, cut-scene, paused editor).
  bool IsPaused() const;
  // The scene camera's changed flag (the camera's one-shot test reports it).
  void MarkCameraChanged();
  // The state the frame update keeps from frame to frame.
  struct FrameState {
    bool started = false;
    uint32_t lastAutosave = 0;     // milliseconds of the application clock
    uint32_t lastObjectStep = 0;   // milliseconds of the application clock
    SceneTime lastSentTime{0, 0, 0};
  };
  FrameState mFrameState;
  // Game objects the editor's display flags hid (sorted identifiers): only these are shown again.
  std::vector<int32_t> mEditorHiddenIds;
  // The selection's hints for the enterable houses' floor display (a squad vehicle of function
  // type 6, a person of role 8, with at most one unit selected).
  bool mSquadFloorHint = false;
  bool mPersonFloorHint = false;
  // One simulation tick of the game objects that are not static: on a host or in a single
  // player game each runs its tick, in which its action list steps; on a multiplayer client its
  // client tick. Objects removed by an earlier object's tick are skipped. Then every spawn point
  // takes its step (the spawn points themselves do nothing on a client).
  void TickObjects();
  // Removes the actor of that identifier once the objects' tick has ended (an object's own
  // action may ask for its removal while its tick still runs); an identifier that no longer
  // names an actor by then is skipped.
  void RemoveActorAfterTick(int32_t id);
  // Removes the actors asked for (TickObjects ends with it).
  void RemoveActorsAfterTick();
  std::vector<int32_t> mRemoveAfterTick;
  // A new crosshair (the previous one destroyed first) for the application's screen and scene
  // colour texture; it stays the scene's.
  ECrosshair* CreateCrosshair();
  // Lists a drone's scan effect (once) or takes it out of the list.
  void AddDroneScanEffect(DroneScanEffect* effect);
  void RemoveDroneScanEffect(DroneScanEffect* effect);
  // Every listed scan effect's frame: its update, then its sound.
  void UpdateDroneScanEffects();
  // Steps every liquid (render state and camera position), once per frame.
  void UpdateLiquids();
  // The debug pass of the frame: objects draw their debug lines (see EGenericObject::DrawDebug).
  void DrawDebugPass();
  // The enterable houses' frame: their night lights, and in the editor their upper floors (see
  // EGenericObject::UpdateHouseFrame).
  void UpdateOpenHouses();
  // The weather effects in their fixed order: rain, hail, meteors, snow, lightning, sand storm,
  // fog, with the frame's view of the world taken from the application.
  void UpdateWeather();
  // Parts of the frame update (escene_update.cpp).
  void SendTimeOfDayIfMoved();
  void ShowMousePosition();
  void ApplyEditorDisplayFlags(uint32_t flags);
  void RefreshEditorObjects(uint32_t flags);
  void UpdateSelectionHints();
  void DrawCompass();
  // The frame the weather sees: frame time, clock, main view, ambient colour, session and keys.
  WeatherFrame MakeWeatherFrame();

  // --- Time of day and environment settings (game/scene/escene_environment.cpp) ---
  // The clock: set it (the pending catch-up time dropped), set it without letting it run
  // backwards (a time up to 12 hours behind the clock holds the clock until that time has
  // caught up), or advance it by elapsed game seconds times the speed factor. Every change of
  // the clock re-lights the scene (ApplyTimeOfDay).
  void SetTimeOfDay(int32_t hour, int32_t minute, int32_t second);
  void SetTimeOfDayNoRewind(int32_t hour, int32_t minute, int32_t second);
  void AdvanceTime(float elapsed);
  // The lighting follows the clock; the frame update learns of the change (ConsumeTimeOfDayChanged)
  // and the editor's map-time fields are offered the time.
  void ApplyTimeOfDay();
  // Whether the clock changed since the last call; clears the mark.
  bool ConsumeTimeOfDayChanged();
  const SceneTime& GetTimeOfDay() const { return mTimeOfDay; }
  void SetTimeSpeed(int32_t speed) { mTimeSpeed = speed; }
  int32_t GetTimeSpeed() const { return mTimeSpeed; }

  // Environment setters: each stores the value; the renderer and the terrain get it at once only
  // while the editor exists (in a game the map reader applies the settings after loading). The
  // gradients go to the renderer's gradient pass whenever it exists.
  void SetTerrainSpecExp(float value);
  void SetTerrainSpecMul(float value);
  void SetToneBrightness(float value);
  void SetToneContrast(float value);
  void SetToneSaturation(float value);
  void SetGlowEnabled(bool enabled);
  void SetGlowBias(float value);
  void SetGlowExponent(float value);
  void SetGlowScale(float value);
  void SetGlowBlurOffset(float value);
  void SetSunIntensity(float value);
  // Texture names under "base:textures/ambientgradients/" and "base:textures/sungradients/". A
  // name that would leave its folder is refused with a "?" line and changes nothing (false).
  bool SetAmbientGradient(const BLString& name);
  bool SetSunGradient(const BLString& name);
  // The map's terrain texture file on "base:" or "mod:"; any other name is refused with a "?"
  // line and changes nothing (false). The terrain texture streamer reads the file.
  bool SetTerrainTextureFile(const BLWString& url);
  // The texture set a map without a name of its own is drawn with, and the set this map uses
  // (its stored name, or that default when the name is empty).
  static constexpr const char16_t* kDefaultTerrainTextureSet = u"base:/maps/default/default.duz";
  BLWString GetTerrainTextureUrl() const;
  // Hands the height map to the terrain.
  void PassHeightsToTerrain();
  // Pushes every environment setting to the renderer and the terrain, as a map load does.
  void ApplyEnvironment();

  // Whether the point lies inside the map boundary: the inner boundary when it has 3 points or
  // more, else the outer; no boundary (or a disabled one) lets every point in.
  bool IsInsideMapBoundary(float x, float y) const;
  bool IsActorInsideMapBoundary(const EGenericObject* object) const;
  // The speed factor of a movement along the heading: mFlowFactorAlong along the flow, 1.0
  // across it and mFlowFactorAgainst against it, linear in the angle between. A heading of no
  // length moves nowhere and gets 1.0.
  float GetFlowSpeedFactor(const eng::Vec4& heading) const;

  // --- Members, in their fixed order ---
  ActorRegistry mActors;  // owning
  // mActors by identifier in a hash table, kept with it by AddActor, AddActorToRegistries and
  // RemoveActor, for FindActor.
  ActorIdIndex mActorIndex;
  ActorRegistry mDecals;
  ActorRegistry mGenericObjects;
  // Counts the entries and removals of mGenericObjects (EnterKindRegistries, RemoveActor, the
  // scene's clearing), for the lists kept over them.
  uint64_t mGenericObjectsSerial = 0;
  // The identifiers of the game objects the lights pass refreshes (UpdateObjectLights), in the
  // order of mGenericObjects, made again when that registry or the lights' bindings
  // (GetLightBindingSerial) changed since.
  struct LitObjects {
    std::vector<int32_t> ids;
    uint64_t registrySerial = ~uint64_t{0};
    uint64_t bindingSerial = ~uint64_t{0};
  } mLitObjects;
  ActorRegistry mObjects;
  ActorRegistry mVehicles;
  ActorRegistry mSquadVehicles;
  ActorRegistry mPersons;
  ActorRegistry mHouses;
  ActorRegistry mOpenHouses;
  ActorRegistry mLiquids;
  ActorRegistry mDetailPolygons;
  ActorRegistry mAmbientPolygons;
  ActorRegistry mVirtualObjects;
  ActorRegistry mFireObjects;
  ActorRegistry mPaths;
  ActorRegistry mForceFields;
  ActorRegistry mForceVolumes;
  ActorRegistry mTriggers;
  ActorRegistry mStreets;
  ActorRegistry mSpawnPoints;
  ActorRegistry mWaitingPoints;
  SceneGrid mGrid;
  BLCachedList<EGenericObject*> mSelections[kPlayerSlots];
  bool mSelectionChanged = false;
  ActorRegistry mBridgeInstallPoints;
  ActorRegistry mStoppingPoints;
  int32_t mScoring[kScoringValues] = {};
  ActorRegistry mStartEntryPoints;
  BLString mDefaultMessageList;
  ActorList mUpdateObjects;  // game objects that are not static
  ActorRegistry mNetShadows;
  ActorList mSyncQueue;
  ActorList mActiveFireObjects;
  int32_t mLastActorId = 0;
  Polygon mMapOuterBoundaries;
  Polygon mMapInnerBoundaries;
  ESceneCamera* mCamera = nullptr;  // the camera registry's
  // The crosshair of an aiming person, made on first use (CreateCrosshair), destroyed with the
  // scene.
  std::unique_ptr<ECrosshair> mCrosshair;
  // The scan effects of scanning fire drones (owned by the drones' vehicle modules), updated once
  // per frame.
  std::vector<DroneScanEffect*> mDroneScanEffects;
  bool mBoundaryEnabled = false;
  eng::Vec4 mCameraStartPos;
  eng::Vec4 mCameraStartAngles;
  std::unique_ptr<ESceneLighting> mSun;
  std::unique_ptr<MeshBatcher> mMeshBatcher;
  std::unique_ptr<TerrainTextureStreamer> mTerrainStreamer;
  int32_t mTerrainWidth = kDefaultTerrainSize;
  int32_t mTerrainHeight = kDefaultTerrainSize;
  std::unique_ptr<uint16_t[]> mHeights;
  bool mLoadingArchive = false;
  bool mLoadingMap = false;
  bool mMakingShadow = false;
  // Set while Clear empties the scene: objects destroyed with it leave their contents to it.
  bool mClearing = false;
  BLList<int32_t> mSelectionGroups[kSelectionGroups];
  int32_t mLastRecalledGroup = 0;
  eng::Vec4 mFlowDirection;
  float mFlowFactorAgainst = 1.0f;
  float mFlowFactorAlong = 1.0f;
  int32_t mNextVehicleNumber = 1;
  std::unique_ptr<BLList<int32_t>[]> mFreeVehicleNumbers;
  BLMapTree<int32_t, EFirehose*> mHoses;  // the fire hoses by identifier (owned)
  MaterialRegistry mMaterials;  // the fire materials of "mod:/Specs/materials.xml"
  AnimationInfoRegistry mAnimationInfos;  // "mod:/Specs/animationinfo.xml"
  MissionInfoRegistry mMissionInfos;      // "mod:Specs/missioninfos.xml"
  // Map annotations.
  BLMapTree<BLString, CameraPoint*> mCameraPoints;      // owned
  BLMapTree<BLString, MessageList*> mMessageLists;      // owned
  BLList<MapWaypoint> mWaypointLists[kWaypointLists];  // one per path type of the waypoint tool
  MapWaypoint mWaypointBase;
  MapWaypoint mWaypointTarget;
  BLString mWaypointTargetName;
  eng::Vec4 mVoiceGridOrigin{0.0f, 0.0f, 0.0f, 1.0f};
  float mVoiceGridCellSize = kVoiceGridCellSize;
  int32_t mVoiceGridColumns = kVoiceGridCells;
  int32_t mVoiceGridRows = kVoiceGridCells;
  BLMapTree<BLString, VoiceLocation*> mVoiceLocations;  // owned
  std::unique_ptr<EVoiceGrid> mVoiceGrid;  // the grid overlay, hidden unless the editor's voice tool shows it
  BLList<EntryExitPoint*> mEntryExitPoints;             // owned
  BLList<TrackMark*> mPrints;                           // owned
  BLList<EBloodSpot*> mBloodSpots;                      // owned
  BLList<EDirtSpot*> mDirtSpots;                        // owned
  BLMapTree<int32_t, TrafficLightGroup> mTrafficLightGroups;
  // The weather, made in this order and destroyed with the scene.
  std::unique_ptr<EWeatherRain> mRain;
  std::unique_ptr<EWeatherHail> mHail;
  std::unique_ptr<EWeatherMeteor> mMeteor;
  std::unique_ptr<EWeatherSnow> mSnow;
  std::unique_ptr<EWeatherFog> mFog;
  std::unique_ptr<EWeatherSandStorm> mStorm;
  std::unique_ptr<EWeatherLightning> mFlash;
  std::unique_ptr<EWeatherWind> mWind;
  // The weather pass, owned by the renderer that draws it (null headless and in tests).
  EWeatherComponent* mWeather = nullptr;
  // The ambient sound areas: made and initialised with the scene (the pause commands address
  // this one), stepped by the frame update, rebuilt per map; the view lets them count the
  // visible cells of the grid.
  std::unique_ptr<EAmbientSounds> mAmbientSound;
  std::unique_ptr<EAmbientSceneView> mAmbientView;
  // Time of day: the clock, the requested time waiting to catch up, the seconds not yet added,
  // the clock seconds per game second, and the mark of a change for the frame update.
  SceneTime mPendingTime;
  bool mTimePending = false;
  SceneTime mTimeOfDay{12, 0, 0};
  float mTimeFraction = 0.0f;
  int32_t mTimeSpeed = 1;
  bool mTimeOfDayChanged = false;
  // Environment settings.
  float mTerrainSpecExp = 0.0f;
  float mTerrainSpecMul = 0.1f;
  float mToneBrightness = 0.0f;
  float mToneContrast = 1.4f;
  float mToneSaturation = 0.8f;
  float mSunIntensity = 1.0f;
  bool mGlowEnabled = false;
  float mGlowBias = 0.05f;
  float mGlowExponent = 1.5f;
  float mGlowScale = 0.333f;
  float mGlowBlurOffset = 0.0f;
  BLString mAmbientGradient{"default.tga"};
  BLString mSunGradient;
  BLString mTerrainTextureFile;
  // Camera moves: the queue (it owns its records), the move playing (its first entry, or null)
  // and that move's easing, start pose and elapsed time.
  CameraPoint* mActiveCameraMove = nullptr;
  BLList<CameraPoint*> mCameraMoves;
  float mMoveEaseIn = 0.0f;
  float mMoveEaseOut = 0.0f;
  float mMoveAccel = 0.0f;   // k1
  float mMoveDecel = 0.0f;   // k2
  float mMoveCruise = 0.0f;  // the linear phase's factor
  eng::Vec4 mMoveStartPos{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mMoveStartAngles{0.0f, 0.0f, 0.0f, 1.0f};
  float mMoveTime = 0.0f;
  // Camera flight: the camera's path and the path of the point it looks at, the distances
  // travelled along them, the ratio of their lengths and the current and target speeds.
  ERouterPath mFlightPath{ERouterPath::kCurve};
  ERouterPath mFlightTargetPath{ERouterPath::kCurve};
  float mFlightHandleLimit = kFlightHandleLimit;
  float mFlightDistance = 0.0f;
  float mFlightTargetDistance = 0.0f;
  float mFlightRatio = 0.0f;
  float mFlightSpeed = 0.0f;
  float mFlightTargetSpeed = 0.0f;

 private:
  // The ambient sounds and their view, made with the scene; the one scene installs them as the
  // instance the pause commands address and the view every ambient sound reads.
  void CreateAmbientSounds();
  void InstallAmbientSounds(bool install);
  Actor* CreateAndAdd(uint32_t kind, bool highRange);
  // The annotations' start values (construction) and their emptying (Clear).
  void InitAnnotations();
  void ClearAnnotations();
  // The environment pushes of the setters.
  void PushTerrainShading();
  // Stores an acceptable gradient name in `member` and loads "folder + name" when the renderer
  // has its gradient pass; refuses (with a "?" line naming the kind) a name leaving the folder.
  bool SetGradient(BLString& member, const BLString& name, const char* kind, const char* folder,
                   void (SceneApplication::*load)(const char*));
  void PushToneMapping();
  void PushGlow();
  // The identifier rule of AddActor and AddActorToRegistries.
  void AssignId(Actor* actor, bool highRange);
  // The registries of the actor's kind (with or without the squad vehicles).
  void EnterKindRegistries(Actor* actor, bool squadVehicles, bool onlyWhereAbsent);
  static Actor* FindIn(const ActorRegistry& registry, int32_t id);
  static Actor* FindByName(const ActorRegistry& registry, const char* name);
  static int32_t IdIn(const ActorRegistry& registry, const Actor* actor);
  Actor* FindPathWide(const char16_t* name) const;
  // Camera moves: the flight's frame and the queue's frame of UpdateCameraMoves.
  void UpdateCameraFlight();
  void UpdateCameraMoveQueue();
  // The map reader's body after the version and the size (escene_map.cpp).
  bool ReadMapBody(MapIn& in);
  // The registry of a kind other than the vehicle's two and the game objects', or null.
  ActorRegistry* KindRegistry(uint32_t kind);

  // --- Savegame archive (escene_savegame.cpp, escene_savegame_read.cpp) and console commands
  // (escene_commands.cpp) ---
  // The distinct prototype names of the game objects in order of first appearance, each followed
  // by the prototypes it depends on; an object whose prototype was missing stands for the name
  // its record keeps. With `groups`, the objects grouped by those prototypes (map writer).
  void CollectObjectPrototypes(std::vector<BLWString>& names, std::vector<std::vector<Actor*>>* groups) const;
  // Loads the listed prototypes (load names) once each with the prototypes they depend on; in a
  // game the prototypes no longer needed are unloaded first. Progress 0.15 to 0.4 over the list,
  // 0.4 to 0.65 over the loading.
  static void LoadListedPrototypes(const std::vector<BLWString>& names, bool game);
  // The archive body after the version and the mod name, in the writer's order.
  bool WriteArchiveBody(BLArchive& archive);
  bool ReadArchiveBody(BLArchive& archive);
  bool ReadArchiveActors(BLArchive& archive);
  bool ReadArchiveAnnotations(BLArchive& archive);
  bool ReadArchiveEnvironment(BLArchive& archive);
  bool ReadArchiveTail(BLArchive& archive);
  // The scene's console commands exist while the one scene does.
  static void InstallConsoleCommands(bool install);
};

// Whether the scene is drawing its shadow pass (false without a scene).
bool SceneMakingShadow();
