// EGenericObject: the base of every model-bearing object (plain objects, houses, open houses,
// persons and vehicles). It adds to Actor the object's prototype, its engine entity, position and
// rotation, the object flags, the commands the command panel offers for it, the selection by up
// to 32 players and the owning player, the on-screen markers of a unit (selection ring, target
// highlight, extinguishing bar), shader technique state and the links to other objects.
//
// The virtual operations follow Actor's in a fixed slot order that every subclass shares. Slots
// whose behaviour belongs to later work (model loading, physics, fire, paths, animation, lights)
// are declared here with the base behaviour that work replaces; each says what it does now (the
// base bodies are in generic_object.cpp). The push operation of each action class is declared by
// the base EGenericObjectPushes (generic_object_push.h).
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "baselib/ringbuffer.h"
#include "engine/math.h"
#include "game/actions/action_list.h"
#include "game/objects/actor.h"
#include "game/objects/anim_control.h"
#include "game/objects/generic_object_commands.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/generic_object_lights.h"
#include "game/objects/generic_object_push.h"

// What the class only names: the concepts beside it have headers of their own (the child parts
// game/objects/child_part.h, the planned routes game/objects/route_step.h, the route actions'
// arguments game/actions/action_route.h, the fire children's stored states
// game/objects/generic_object_fire.h, the stored forms' helpers generic_object_stored.h, the
// markers' quads generic_object_markers.h, the entities' shader sets generic_object_shaders.h).
class BLArchive;
class BLFile;
class ECommand;
class ELight;
class VirtualObject;
class ParticleEffect;
class EFirehose;
class EScreenMask;
class ESelectionHighlight;
class Prototype;
class StoredOwnership;
class PrototypeChild;
class PhysicsObject;
class PhysicsEntityModel;
class ForceField;
class TvkPhysXEntity;
struct ContactMessage;
class EPath;
class ERouterPath;
struct EActionRouteArgs;
struct EChildPart;
struct ERouteStep;
using ERouteStepList = std::vector<ERouteStep>;

namespace eng {
class Entity;
class MeshBufferObject;
class Technique;
class VertexMeshBuffer;
}  // namespace eng

class EGenericObject : public Actor, public EGenericObjectPushes {
 public:
  // The position of an object that has not been placed.
  static constexpr float kUnplaced = 65500.0f;
  // Half sizes of the selection ring: persons and everything else.
  static constexpr float kPersonRingHalfSize = 64.0f;
  static constexpr float kRingHalfSize = 128.0f;
  static constexpr float kRingLift = 15.0f;          // the ring floats this far above the object
  static constexpr float kRingDegreesPerSecond = 12.0f;
  static constexpr int32_t kRingRenderOrder = 0x100000;  // world pass, after the lit scene
  static constexpr const char* kRingTexture = "base:Textures/selector.dds";
  static constexpr const char* kRingEffect = "selector";
  static constexpr int32_t kDefaultHighlightIcon = 35;
  // The ring's four corners drawn as two triangles.
  static constexpr int kRingVertexCount = 6;

  // Made from a prototype (the prototype's values copied, its commands added).
  EGenericObject(uint32_t kind, Prototype* prototype, uint8_t createFlag = 0);
  // Made empty before a stored record is read (the reader sets the prototype).
  explicit EGenericObject(uint32_t kind, uint8_t createFlag = 0);
  ~EGenericObject() override;

  // ---------------------------------------------------------------------------------------
  // Virtual operations, in slot order. The first twenty-one are Actor's.
  // ---------------------------------------------------------------------------------------
  float GetRadius() const override;
  float GetRadius2D() const override;
  eng::Vec4 GetCenter() const override;
  void Show() override;
  NetSyncState GetObjectSyncState() const override;

  // Completes a new object: its model (when it has no entity), the selection ring of a squad
  // unit, the effect base values of a particle object, a few resets.
  void Initialize() override;
  // LoadModel with a wide name (null stays null).
  virtual bool LoadModelW(const char16_t* name);
  // Builds the entity (the named model, ".MODEL" added when missing; without a name the
  // prototype's model or particle emitter), the empty model in place of one that cannot be
  // loaded, the bounds, the children, the fire objects and the animations; re-applies a stored
  // burn state. True.
  virtual bool LoadModel(const char* name);
  // Re-synchronises the child parts and re-places the fire objects.
  virtual void RefreshChildren();
  // Creates the prototype's children (nothing while there are no parts and no fire objects).
  virtual void CreateChildObjects();
  // Moves the marker entity to the top of the object's box over its centre.
  virtual void UpdateShadowEntity();
  // Binds the animation controller and starts the default (or the pending) animation.
  virtual void SetupAnimations();
  // How far the playing animation has run, seconds into its sequence: the object's first, then
  // each child part's in order (empty while nothing plays); and a loaded object's animation,
  // started again by the set-up, going on from those times.
  std::vector<float> GetAnimationTimes() const;
  void RestoreAnimationTimes(const std::vector<float>& times);
  // False for houses, open houses, and objects inside a container or attached to another.
  virtual bool IsFree() const;
  // Builds the object's physics bodies in the physics entity (an eng::Entity; one that is no
  // physics entity, or null: the one it has) from the prototype's physics description
  // (generic_object_physics.cpp).
  virtual void PhysXEntity(void* physicsEntity);
  // Takes the simulated transform from the physics bodies.
  virtual void SyncFromEntity();
  // Switches the physics bodies to simulation and back; a host tells its peers (events 28, 29).
  virtual void EnablePhysics();
  virtual void DisablePhysics();
  virtual void SetInWater(bool inWater);
  // On: the bodies follow the object (kinematic) and count as resting; off: they simulate.
  virtual void SetPhysicsMode(bool on);
  // Freezes the techniques and hides the entity.
  virtual void HideModel();
  // An offset in the object's own frame at which others attach to it.
  virtual eng::Vec4 GetAnchorOffset() const;
  virtual void SetBounds(const eng::Vec4& centre, float radius, float radius2D, float extra);
  // Removes the engine entity (and the physics bodies' entity), the lights, the blob shadow and
  // the children; the highlight stays when asked (generic_object_lifecycle.cpp).
  virtual void RemoveEntity(bool keepHighlight);
  // The world position of a prototype reference point; (0, 0, 0, 1) without one.
  virtual eng::Vec4 GetPrototypePoint(int32_t id) const;
  // The state byte of the part (0 without one).
  virtual uint8_t GetChildState(int32_t childId) const;
  // The stop point of `other` coming to act on this object with the action type (see
  // generic_object_approach.cpp); `direction` receives the unit direction from `other` to it.
  eng::Vec4 GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const override;
  // Changes the burning flag; a game's mission hears of it and counts burning objects and
  // houses.
  void SetBurning(bool on) override;
  // SetBurning by whether some fire object is active and burning.
  void UpdateBurning() override;
  // Sets bit `player` (modulo 32) of the selection mask.
  virtual void SelectForPlayer(int player);
  // Sets the bit of the active player (bit 0 without a game session).
  virtual void Select();
  // Clears the player's bit and ends the command modes; a running mission may refuse to let a
  // selected object go.
  virtual void DeselectForPlayer(int player);
  // Clears the active player's bit and ends the command modes.
  virtual void Deselect();
  // Clears the whole selection mask and ends the command modes.
  virtual void DeselectAll();
  // The marker entity the editor shows over the object it works on: the prototype's model at the
  // object, kept out of animation and traces (nothing when there is one already).
  virtual void CreateShadowEntity(Prototype* prototype);
  virtual void RemoveShadowEntity();
  // Some fire object is active and burning.
  bool IsBurning() const override;
  // Some active, burning fire object is indoor ("Inhouse"), or is not.
  virtual bool HasBurningMarkedFireObject() const;
  virtual bool HasBurningUnmarkedFireObject() const;
  // The techniques of the given name (null: of the object's state); false while hidden. The
  // base knows no techniques.
  virtual bool CollectTechniques(std::vector<std::shared_ptr<eng::Technique>>& out, const char* name);
  virtual void PlaceCustom(eng::Vec3& position, eng::Mat3& rotation);
  // The host's tick: the heat counter runs down, persons nearby are contaminated, the ring is
  // brought up to date. True when the object hid itself.
  virtual bool Tick();
  // A network client's tick: the motion update, the physics read-back, the ring, the followers,
  // the sounds and the debug box (generic_object_client.cpp). False.
  virtual bool ClientTick();
  // The identifier of the first part whose entity it is (0 for none).
  virtual int32_t GetChildIdOfEntity(const eng::Entity* entity) const;
  // SetLightTypeStatus of the brake lights (generic_object_lights.cpp).
  virtual void SetBrakeLights(bool on);
  virtual void SetAnimation(const BLString& name, bool blend, bool immediate, bool wait);
  virtual void PauseAnimations();
  virtual void ResumeAnimations();
  // Moves the child entities, lights, ring and shadow objects to the entity's present transform.
  virtual void UpdateChildPositions(const eng::Vec3& displacement);
  // One frame of carrying the entity from the last movement step to the logical transform.
  virtual void Interpolate(float frameTime);
  virtual void EmptyOperation();
  virtual bool QueryFalse() const;
  // Hides the object with everything that hangs on it and takes it out of the scene grid and the
  // route finder (without parking it, unlike Hide).
  virtual void HideAll();
  virtual bool HasFireObjects() const;
  // Heat (positive) or cooling (negative) of a kind reaching the object from `source` (or null):
  // kind 3 all fire objects (a burning one a share), 7 the outdoor ones, 8 the indoor ones, 2 and
  // 10 strike the object. Outside the map boundary only kinds 3, 7 and 8 reach it.
  virtual void ApplyHeat(int kind, float amount, Actor* source);
  // The largest temperature ÷ combustion over the active fire objects (0 without any).
  virtual float GetFireLevel() const;
  // Whether some active fire object is being heated (a client answers the synchronised value).
  virtual bool ComputeBurningState();
  // The clean-up before the object leaves the scene (generic_object_lifecycle.cpp).
  virtual void OnRemove();
  // Rebuilds the lights when the prototype's light count changed and updates each; in a game
  // nothing happens to a shown object that is not visible on the grid unless forced.
  virtual void RefreshLights(bool force);
  virtual void StartPathMotion();
  virtual void StopPathMotion();
  // The explosion: burned down at once, with a sound by the fire materials' force; false when
  // the mission refuses it.
  virtual bool PlayExplosionSound();
  // Ignites every fire object that has energy left and does not burn.
  virtual void IgniteHeatedFireObjects();
  virtual bool SetPathByNameW(const char16_t* name, bool mode, float speed);
  virtual bool SetPathByName(const char* name, bool mode, float speed);
  virtual bool SetPath(EPath* path, bool mode, float speed, bool clear);
  // A force field's push at the object's position, from a force of 1000 on.
  virtual void ApplyForceFieldPush(Actor* forceField);
  // A force on one body at a point (event 33), an impulse on every body (event 32).
  virtual void ApplyForce(uint32_t body, const eng::Vec3& force, const eng::Vec3& point);
  virtual void ApplyImpulse(const eng::Vec3& impulse);
  // Gives the object the prototype of that file name (SwitchPrototype).
  virtual void SetPrototype(const char16_t* fileName);
  virtual void UpdateEditorDisplay();
  // Hands a transparently drawn entity to the renderer's transparent collection for this frame.
  virtual void CollectTransparent();
  virtual float GetSpeed() const;
  virtual void SetSpeed(float speed);
  // Once per rendered frame after the motion (a firefighter's water jet advances); the base
  // does nothing.
  virtual void UpdateVisuals(float frameTime);
  // Once per frame after the visuals, for persons: their screen markers and health bars; the
  // base has none.
  virtual void UpdateMarkers();

  // ---------------------------------------------------------------------------------------
  // After a savegame load, and what plain objects, houses and enterable houses add
  // ---------------------------------------------------------------------------------------
  // The pass over an object once a savegame has been read (effects that are not stored are
  // made again); true when the object is finished. The base has nothing to redo.
  virtual bool OnLoaded();
  // The world position of a part by its child identifier: the part entity's position, else the
  // object's transform of the part's offset; the object's position for an unknown identifier.
  virtual eng::Vec4 GetChildPosition(int32_t id) const;
  // The synchronised type id of the current action equals `id` (the byte a client receives).
  bool IsCurrentActionId(uint8_t id) const { return mCurrentActionType == id; }
  // A vehicle's own door flag: while it is set, the door animator keeps turning the vehicle's
  // open doors each tick (the vehicles' work answers; false for the other kinds).
  virtual bool KeepsDoorsTurning() const;
  // The scene's debug pass: an object draws its own debug lines (enterable houses their doors).
  virtual void DrawDebug() const;
  // Once per frame after the objects' visual step: a vehicle draws its number marker and energy
  // bar; the other kinds have none.
  virtual void DrawMarkers();
  // The scene's frame step of an enterable house: its night light, and in the editor its upper
  // floors by the editor's display option.
  virtual void UpdateHouseFrame();

  // ---------------------------------------------------------------------------------------
  // Stored forms: the map record (generic_object_record.cpp), the archive form
  // (generic_object_archive.cpp) and the network delta (generic_object_delta.cpp). Subclasses
  // append their own fields after these.
  // ---------------------------------------------------------------------------------------
  // The map record, always of the newest version; the reader accepts every older one, refuses
  // a newer one, a record cut short and a missing prototype whose dummy cannot be loaded.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  // The archive form of savegames and network shadow copies; false when the physics state or
  // the action list cannot be written, or a read fails.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // What the read record holds as its own (fire objects, attached, carried and pulled objects)
  // claimed in `owners`; false when another object of the savegame holds one of them, the
  // record lists one twice, or an attached object names another holder.
  virtual bool ClaimStoredHoldings(StoredOwnership& owners) const;
  // The network delta against the shadow copy (DM_ASK answers 0, 1 soft or 2 urgent).
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  // The prototype a stored record names (".yqp" read as ".zqp"), or the dummy of the kind
  // whose name then goes into mMissingPrototypeName; null with a line when neither loads.
  Prototype* ResolveStoredPrototype(uint32_t kind, const BLWString& storedFileName);
  // The blob shadow of a read record, by the height above the ground.
  void UpdateRecordShadow();
  // The action recording record of an inserted action ("action", class, mode, identifier,
  // the action's form) into mRecordStream while actions are recorded.
  void RecordInsertedAction(EAction& action, int32_t mode);
  // The route the delta streams: the driven route, else one of the object's own (a shadow
  // copy's holds what was sent, a client's what was received).
  ERouterPath* GetNetRoute();
  std::shared_ptr<ERouterPath> mNetRoute;

  // ---------------------------------------------------------------------------------------
  // Questions the scene and its neighbours ask of particular kinds (answered by subclasses).
  // ---------------------------------------------------------------------------------------
  // Decides mStaticObject: plain, unnamed objects without flags, marks, physics, fire, parts,
  // lights, animations, owner house or path, outside the editor, are static (not ticked).
  virtual void UpdateStaticFlag();
  // A vehicle without a squad function; false for the other kinds.
  virtual bool IsCivil() const;
  // A person inside an open house leaves it; an open house sends out every person inside.
  virtual void LeaveOpenHouses();
  // Once every game object of a map has been read: references the record held by identifier
  // are looked up (a person enters its enterable house). The base has none.
  virtual void ResolveLinks();
  // A vehicle's state as the count of ready squad vehicles reads it.
  virtual bool IsWrecked() const;
  // Switches the object to the prototype of that file name and builds its model anew; false
  // (nothing changed) when no prototype has the name. Persons and vehicles then apply it.
  bool SwitchPrototype(const char16_t* fileName);
  // A vehicle whose energy regenerates (an engineer leaves it alone); false for the other kinds.
  virtual bool IsRecovering() const;
  virtual float GetEnergy() const;
  virtual float GetMaxEnergy() const;
  // A person's carried equipment model (the hose nozzle sits on it); null for the other kinds
  // and for a person who carries nothing.
  virtual eng::Entity* GetEquipmentEntity() const;
  // A vehicle's type code from its type module (200: the tanker with four hose connectors);
  // 0 for the other kinds.
  virtual int GetVehicleTypeCode() const;
  // The number of a vehicle's type module (25 taxi, 26 bus); 0 for the other kinds and for a
  // vehicle without a module.
  virtual int GetVehicleModuleNumber() const;
  // A vehicle's number (its radio call); -1 for the other kinds and a vehicle without one.
  virtual int32_t GetVehicleNumber() const;
  // Whether the object has nothing to do (the ring shows it): on a multiplayer client no
  // synchronised current action; elsewhere an empty list.
  virtual bool IsIdle() const;
  // A person re-checks its health once it is no longer blocked (dies at 0 or less, else its
  // injury state is refreshed); other kinds have nothing to do.
  virtual void OnUnblocked();
  // A person that may be contaminated by this object now (in no vehicle or container, not yet
  // contaminated); the persons' work answers, other kinds never.
  virtual bool CanBeContaminated() const;
  // Tries to contaminate this person (a random draw against its resistance); true when it is
  // contaminated now.
  virtual bool TryContaminate(int kind, int32_t origin);
  // A physics-driven or path-following unit does not count as blocking a place.
  virtual bool IsFollowingPath() const;
  // A bird (crow, dove, gull) that leaves no tracks on the ground; answered by persons.
  virtual bool IsTracklessAnimal() const;

  // ---------------------------------------------------------------------------------------
  // Tracks, attached sounds and shader sets (generic_object_tracks.cpp)
  // ---------------------------------------------------------------------------------------
  // Lays a footprint (persons) or skid mark (vehicles) when due, for a step in the unit
  // direction to the point.
  void UpdateTracks(const eng::Vec4& direction, const eng::Vec4& point);
  // Attaches a sound handle; a host tells its peers about even (mirrored) handles.
  void AddSound(uint32_t handle);
  // Detaches a handle (a host tells its peers about even handles, attached or not).
  void RemoveSound(uint32_t handle);
  // Keeps the attached sounds at the object and drops those that stopped.
  void UpdateSounds();
  // Stops every attached sound and empties the list; the object's destruction does this, so
  // that a looping sound registered here ends with the object.
  void StopAttachedSounds();
  // Applies a technique list to the object's entity and its shown, non-emitter child entities.
  void ApplyShaderSet(const std::vector<std::shared_ptr<eng::Technique>>& techniques, bool add);

  // ---------------------------------------------------------------------------------------
  // Particle-effect control of particle objects (generic_object_effects.cpp)
  // ---------------------------------------------------------------------------------------
  void StartEffects();
  void StopEffects();
  void PauseEffects();
  void ResumeEffects();
  void ScaleEffectBirthRate(float factor);
  void ScaleEffectSpeed(float factor);
  void ScaleEffectSize(float factor);
  void SetEffectDirection(const eng::Vec4& direction);
  bool IsEffectFinished() const;
  bool HasEffectEnded() const;
  void PauseChildEffects(int32_t childId);
  bool GetChildPartState(int32_t childId) const;
  // The particle effect of a particle object's entity (null for other objects).
  ParticleEffect* GetParticleEffect() const;

 private:
  // Runs the operation on a particle object's effect and, on a host, sends the event.
  void ControlEffect(void (ParticleEffect::*operation)(), int eventType);

 public:

  // What the approach points and the position services ask of persons (the persons' work
  // answers): the role type (1 civilian, 2 squad, 3 gangster, 4 drowning, 5 animal; 0 for other
  // kinds) and the carried equipment (1 fire extinguisher, 256 fire hose; 0 for none).
  virtual int GetRoleType() const;
  virtual uint32_t GetEquipment() const;

  // A game runs: a session exists and the editor does not.
  static bool InGame();

  // ---------------------------------------------------------------------------------------
  // Position services (generic_object_position.cpp)
  // ---------------------------------------------------------------------------------------
  // Inside the scene's active map boundary (the inner one with three points or more, else the
  // outer); every position is inside while that boundary has no points.
  bool IsInMapArea() const;
  // Not hidden, and the scene grid's lattice vertex under the object is visible.
  bool IsGridVisible() const;
  // The sphere of 2D radius + 500 lies in the main view; else, unless `strict`, a multiplayer
  // player's view box holds the object.
  bool IsInView(bool strict) const;
  // A squad vehicle (not civil) or a person of the squad role.
  bool IsSquadUnit() const;
  // The enterable house hit by a vertical trace at the point (50 above to 100 below; ±500
  // when `wide`); null for anything else.
  EGenericObject* FindObjectBelow(const eng::Vec3& point, bool wide) const;
  // The same for any point of the scene (the route finder asks it without an object).
  static EGenericObject* FindOpenHouseBelow(const eng::Vec3& point, bool wide);
  // For plain objects and persons not named "notinhouse": the enterable house below; the editor
  // draws both collision boxes as a check.
  EGenericObject* FindEnterableHouseBelow(bool wide) const;
  // Sets the in-water flag from the grid's water marks and the water zones around the object.
  void UpdateWaterFlag();
  // Keeps the point as the last footprint position where the ground takes tracks.
  void RecordFootprintPosition(const eng::Vec4& point);
  // The object's own waiting point (type 9), made on the first call in a game; null elsewhere.
  Actor* GetWaitingPoint();
  // Removes the waiting point from the scene; false when there was none.
  bool ReleaseWaitingPoint();
  // Enters a container (hidden, or shown and out of the route finder) or leaves it (null).
  void SetContainer(EGenericObject* container, bool hide);
  // Attaches the object to another (null: to nothing); true.
  bool SetAttachedTo(const EGenericObject* object);
  EGenericObject* GetAttachedTo() const;
  // Follows the object of that identifier, keeping the current offset and relative rotation.
  void SetFollowTarget(int32_t id);
  void MoveBy(const eng::Vec3& offset);
  // The object's lateral axis (the second column of its rotation), w = 1.
  eng::Vec4 GetSideAxis() const;
  // Takes part in collision (entered in the scene grid) or not; the same value changes nothing.
  void SetCollision(bool on);
  // Whether the object, placed there, would collide in the route finder.
  bool TestCollisionAt(const eng::Vec3& position, const eng::Mat3& rotation) const;
  bool TestCollisionAtOwnRotation(const eng::Vec3& position) const;
  // Refreshes the object's shapes in the route finder; true when they changed.
  bool UpdateRouterShapes();
  float GetSpeedFactorAt(const eng::Vec3& point) const;
  // The own terrain class when not 0, else the prototype's.
  int GetTerrainClass() const;
  // The burn-state terrain class's value in the other object's column (1 while the burn-state
  // classes are not in use for this object; 0 without a class or an object).
  float GetTerrainFactorFor(const EGenericObject* other) const;
  // The burn-state terrain class's value at a column (0 without a class).
  float GetTerrainValue(int index) const;

  // ---------------------------------------------------------------------------------------
  // Fire objects and burning (generic_object_burning.cpp)
  // ---------------------------------------------------------------------------------------
  // The sum of the active fire objects' temperatures over the count of all (0 without any).
  float GetAverageFireTemperature() const;
  // The mean "maxtemp" of the fire objects' materials, 0 when it is 0.1 or less.
  float GetAverageFireMaxTemperature() const;
  // Ignites every fire object of that name (ignoring case).
  void IgniteFireObjectsByName(const char* name);
  bool IsFireObjectBurning(const char* name) const;
  // Builds the fire objects again from the prototype's fire children unless their count
  // already matches.
  void RebuildFireObjects();

  // ---------------------------------------------------------------------------------------
  // Model and burn states (generic_object_model.cpp)
  // ---------------------------------------------------------------------------------------
  static constexpr const char* kEmptyModel = "mod:Models/Objects/Misc/empty.MODEL";
  // The charred picture the darkening technique multiplies with, on the technique's unit 1 (unit
  // 0 holds the surface's own picture).
  static constexpr const char* kDarkenTexture = "base:textures/fullburned.dds";
  static constexpr int kDarkenTextureUnit = 1;
  // Switches to the burn state (1 normal, 2 half burned, 4 fully burned) with its model and
  // darkening; `force` also changes the fire objects and acts on the current state too.
  void SetBurnState(int32_t state, bool force);
  // The burn progress of a tick: the extinguishing bar's counter, the mean temperature, the
  // burn state by the fire objects' energy, the darkening and the fire signal.
  void BurnTick();
  // The sound file of an explosion for the materials' total force and a 15-bit draw.
  static BLString ExplosionSoundFile(float totalForce, int draw);
  // The parameter texts of the tutorial highlight, the occluded highlight and the darkening.
  static BLString TutorialGlowParameters();
  static BLString OccludedGlowParameters();
  static BLString DarkenParameters(float darken);
  // The techniques the last CollectTechniques asked for, as "name" or "name:parameters" (what
  // the tests watch).
  const std::vector<BLString>& GetCollectedTechniques() const { return mCollectedTechniques; }
  bool IsParticlePrototype() const;

  // ---------------------------------------------------------------------------------------
  // Children (generic_object_children.cpp)
  // ---------------------------------------------------------------------------------------
  // Object children become objects of their own (in a game, once); part children get entities.
  void CreateChildren(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts, bool createAll);
  void SyncChildren(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts, bool enabled);
  void CreateChildEntity(const PrototypeChild& child, EChildPart& part);
  void PlaceChildEntity(const PrototypeChild& child, EChildPart& part);
  // The fast placement of every part from its stored offset and rotation.
  void PlaceChildEntities(BLMapTree<int32_t, EChildPart*>& parts);
  void RemoveChildEntity(EChildPart& part);
  // Enables or disables a part (added when missing); a host tells its peers.
  void SetChildState(int32_t childId, bool enabled);
  void SetChildStateFrom(const PrototypeChild* child, bool enabled);
  // Switches the "FireSignal" particle children of an enterable house.
  void FireSignal(bool on);

  // ---------------------------------------------------------------------------------------
  // Set-up and animations (generic_object_setup.cpp)
  // ---------------------------------------------------------------------------------------
  void SetChildAnimation(EChildPart& part, const BLString& name);
  bool HasAnimation(const char* name) const;
  bool IsAnimationDone() const;
  // Every animation sequence of the object and of its children is finished (IsAnimationDone
  // then holds).
  virtual void FinishAnimations();
  // Sets the run flag.
  virtual void SetRunning(bool on);
  // The per-tick dispatch: a multiplayer client's tick or the host's.
  bool TickObject();

  // ---------------------------------------------------------------------------------------
  // Blob shadow, marker entity and the current animation's time (generic_object_display.cpp)
  // ---------------------------------------------------------------------------------------
  static constexpr const char* kBlobShadowTexture = "base:textures/blobshadow.dds";
  static constexpr const char* kBlobShadowEffect = "dirtspot";
  // Builds or updates the soft shadow under the object, sized by its box (or its model's) and
  // the strength (0 to 1); none wider than 1000 half-units.
  void SetBlobShadow(float strength);
  // Puts the blob shadow under the object where it stands now (none shows at x = 0, y = 0 or
  // while the object is hidden).
  void PlaceBlobShadow();
  bool HasBlobShadow() const { return mShadowObjects[0] != nullptr; }
  // The current sequence jumps to the time (then paused or played) / continues at the fraction
  // of its length; nothing without one.
  void SetAnimationTime(float time, bool pause);
  void SetAnimationPosition(float position);
  // The current sequence's time (0 without one) and length (1 without one).
  float GetAnimationTime() const;
  float GetAnimationLength() const;

  // What the traffic-jam count of a map path asks of a vehicle (the vehicle's work answers):
  // its kinematic flag, the mark campaign missions set on some vehicles, its function type.
  virtual bool IsKinematic() const;
  virtual bool HasMissionMark() const;
  virtual int GetVehicleFunctionType() const;
  // --- Civil traffic: what a civilian asks of the vehicle it rides or commutes with (the
  // vehicle answers): whether it smokes, and the path of the stop its module serves. ---
  virtual bool IsSmokingVehicle() const;
  virtual EPath* GetServedStopPath() const;

  // ---------------------------------------------------------------------------------------
  // Actions
  // ---------------------------------------------------------------------------------------
  EActionList& GetActionList() { return mActionList; }
  const EActionList& GetActionList() const { return mActionList; }
  // The push operation of an action class: queues a new Action by the mode and runs its Init
  // with this object and the arguments (EActionList::Push has the rules). The new action, or
  // null when it was refused, not queued or its Init failed.
  template <class Action, class... Args>
  Action* PushAction(EActionPushMode mode, Args&&... args) {
    // Refused before the action is made.
    if (EActionList::Refuses(*this, mode, Action::kRefusedWhileRagdoll)) return nullptr;
    auto init = [&](EAction& action) { return static_cast<Action&>(action).Init(this, std::forward<Args>(args)...); };
    EActionList::Initializer initializer;
    initializer.context = &init;
    initializer.call = [](void* context, EAction& action) { return (*static_cast<decltype(init)*>(context))(action); };
    return static_cast<Action*>(
        EActionList::Push(*this, mode, Action::kRefusedWhileRagdoll, std::make_unique<Action>(), initializer));
  }
  // The push operation of each action class by name (PushActionDrop, ...) is declared by the
  // base EGenericObjectPushes (game/objects/generic_object_push.h).
  // One step of the action list (the per-tick update calls it); an action that answers
  // AR_DONE hides the object, and the answer is true: the object's update ends for this tick.
  bool TickActions();
  // The current action is a wait.
  bool IsWaiting() const;
  // The current action is of that class (name ignoring case).
  bool IsCurrentAction(const char* className) const;
  // True when the physics mode is on or the object's bodies are not simulated.
  bool GetPhysicsMode() const { return mPhysicsMode || !mPhysicsDriven; }

  // ---------------------------------------------------------------------------------------
  // Action list access, paths to follow and recording (generic_object_actions.cpp), route
  // planning and move-to orders (generic_object_route.cpp), followers and path following
  // (generic_object_followers.cpp)
  // ---------------------------------------------------------------------------------------
  // The head action (null for an empty list), the second one (null with fewer than two), the
  // count. Class names compare ignoring case.
  EAction* GetCurrentAction() const;
  EAction* GetNextAction() const;
  int GetActionCount() const { return mActionList.GetCount(); }
  bool HasActions() const { return mActionList.GetCount() != 0; }
  bool IsNextAction(const char* className) const;
  bool HasAction(const char* className) const;
  EAction* FindAction(const char* className) const;
  // Some queued "EActionTag" carries that tag (its label, ignoring case).
  bool HasActionTag(const char* tag) const;
  // On a multiplayer client the synchronised interruptible byte; elsewhere true for an empty
  // list or an interruptible head.
  bool IsInterruptible() const;
  // The head's speed when it moves the object ("EActionFindPath", "EActionMove",
  // "EActionFlyTo", "EActionHeliFollow"); 0 for any other head and an empty list.
  float GetCurrentMoveSpeed() const;
  // Questions on the synchronised type id of the host's current action (what a client has).
  bool HasNoCurrentActionId() const { return mCurrentActionType == 0; }
  bool HasCurrentActionId() const { return mCurrentActionType != 0; }
  bool IsCurrentActionTypeByName(const char* className) const;
  bool IsWaitingById() const;
  // Stops every action with notification, then deletes them (deferred inside the list's step).
  void ClearActions();
  void RemoveAllButCurrentAction();
  // Pushes a new action of that class, made through the action type registry and started with
  // the arguments (EAction::InitRouteStep); null when the class has not been registered, refuses
  // the start or the push is refused.
  EAction* PushRouteAction(const char* className, EActionPushMode mode, const EActionRouteArgs& args);
  // Turns a planned route into actions made by class name: modes 1 and 2 walk the steps from
  // the last to the first keeping the mode, 3 walks forwards keeping it, any other forwards with
  // APM_APPEND after the first. A refused step is skipped. True when walked forwards.
  bool QueueRouteSteps(const ERouteStepList& steps, EActionPushMode mode, bool finalHeading,
                       const eng::Vec4& finalPoint, float heading, bool direct);
  // The path's lanes decide its on-collision mode on first use; a speed below 0.01 takes the
  // path's own. The mode byte is the direction along the path (FollowPath).
  void SetPathMode(bool on);
  // At once with a step of exactly 0, else a ramp of that step towards the speed.
  void SetPathSpeed(float speed, float step);
  // One step of the path speed ramp (nothing while the step is 0).
  void StepPathSpeed();
  // While on, every action pushed onto the list is written to the stream.
  void SetActionRecording(bool on, BLArchive* stream);
  // Position, rotation and "---".
  void WriteRecordingStep(BLArchive& stream) const;

  // Where a route starts: with APM_APPEND and queued actions, the target of the last queued
  // "EActionFindPath" (and, with `withMoves`, "EActionMove"); else the object's position.
  eng::Vec4 GetRouteStartPoint(EActionPushMode mode, bool withMoves) const;
  // The area id of a point (255 outside the grid; 253 and above: no area). For a target
  // outside the active map boundary, the nearest cell's id below 253.
  static uint8_t GetRouteAreaId(const eng::Vec3& point, bool target);
  // Appends the steps from start to target across bridge install points when `steps` is given;
  // true when the target can be reached.
  bool PlanAreaRoute(const eng::Vec4& start, const eng::Vec4& target, ERouteStepList* steps);
  // Clears `steps` and plans the route to the point (on the target object, or none), entering
  // and leaving enterable houses for persons.
  bool PlanRoute(EGenericObject* target, const eng::Vec4& point, EActionPushMode mode, ERouteStepList* steps);
  // The move-to orders of commands, missions and scripts; each queues only a plan with steps.
  // True when steps were queued.
  bool MoveToPoint(EActionPushMode mode, const eng::Vec4& point, bool direct);
  // The route to the point on the object found below it (none: the ground).
  bool MoveTo(EActionPushMode mode, const eng::Vec4& point);
  bool MoveToPointWithHeading(EActionPushMode mode, const eng::Vec4& point, float heading, bool direct);
  bool MoveToOnObject(EActionPushMode mode, EGenericObject* object, const eng::Vec4& point, bool direct);
  bool MoveToObject(EActionPushMode mode, Actor* target, int32_t approachType, int32_t value1 = 0,
                    int32_t value2 = 0, int32_t value3 = 0);

  // A person attaching a person carries it; anything else goes into the attached objects.
  void AttachObject(EGenericObject* object);
  // The reverse; an object that is not attached changes nothing.
  void DetachObject(EGenericObject* object);
  // The accompanying person (-1 none); it moves this object to a free place next to it.
  void SetCompanion(int32_t id);
  // The carried person (mLinkedID1, -1 none) and the pulled object (mPulledObjectID, -1 none;
  // its offset and relative rotation in mAuxPosition and mAuxRotation).
  int32_t GetCarriedPersonID() const { return mLinkedID1; }
  // The type number of the freeplay observer that watches the object (-1 none). Observers set
  // and reset it; it is not part of the object's stored forms.
  int32_t GetObserverType() const { return mObserverType; }
  void SetObserverType(int32_t type) { mObserverType = type; }
  EGenericObject* GetCarriedPerson() const;
  EGenericObject* GetPulledObject() const;
  EGenericObject* GetCompanion() const;
  // Starts pulling an object: its offset and rotation relative to this object now are kept.
  void SetPulledObject(EGenericObject* object);
  // The followers take their places by the carrier's position and rotation (both ticks).
  void UpdateCarriedPerson(const eng::Vec3& position, const eng::Mat3& rotation);
  void UpdatePulledObject(const eng::Vec3& position, const eng::Mat3& rotation);
  void UpdateCompanion(const eng::Vec3& position, const eng::Mat3& rotation);
  // One tick of following the path; true when the object was removed from the scene.
  bool FollowPath();
  // A person in a state that holds it in place does not follow its path (persons answer).
  virtual bool IsHeldInPlace() const;
  int32_t mPulledObjectID = -1;

  // ---------------------------------------------------------------------------------------
  // Transform and placement on the ground (generic_object_placement.cpp)
  // ---------------------------------------------------------------------------------------
  // The placement modes (mPlacement).
  enum PlacementModeValue : int32_t {
    kPlaceNone = 0,            // z is the height offset
    kPlaceAxisAligned = 1,     // on the terrain, rotation reduced to its heading
    kPlaceBoxEdges = 2,        // the lowest box corner on the ground (floors count)
    kPlaceAlignedCorners = 3,  // the resting face tilted onto the terrain
    kPlaceSampled = 4,         // the resting face tilted onto the terrain sampled every 64 units
    kPlaceUsePhysics = 5,      // editor only: the offset goes into z once, physics settles it
    kPlaceCustom = 6,          // the class's PlaceCustom decides
    kPlaceGroundCorners = 7,   // as 3 with ground heights (floors count) at the 3D corners
  };
  // The setters leave a placement pending (ApplyPendingPlacement does it); none of them places.
  void SetPositionVector(const eng::Vec3& position) { SetPosition(position.x, position.y, position.z); }
  void SetPosition(float x, float y, float z);
  void SetRotation(const eng::Mat3& rotation);
  void SetTransform(const eng::Vec3& position, const eng::Mat3& rotation);
  // The transform as given, without placement (the pending placement is dropped).
  void SetTransformNoGrid(const eng::Vec3& position, const eng::Mat3& rotation);
  // Sets the pose and places the object at once.
  void SetTransformAndPlace(const eng::Vec3& position, const eng::Mat3& rotation);
  void SetHeightOffset(float offset);
  // Changes the mode, converting the height offset between absolute (mode 0) and above the
  // ground (the others), and places.
  void SetPlacement(int32_t mode);
  // Fits the object to the ground by its mode while a placement is pending and it shows.
  void ApplyPlacement();
  void ApplyPendingPlacement();
  // One movement step: the logical transform moves at once, the entity is carried after it by
  // Interpolate over the next frames.
  void MoveStep(const eng::Vec3& position, const eng::Mat3& rotation, bool place);
  // The follow-up of a change of the transform: surroundings, entity, grid footprint, enterable
  // house in the editor, blob shadow, waiting point.
  void UpdateAfterTransform();

  // ---------------------------------------------------------------------------------------
  // Bounds, candidate placement and the debug box (generic_object_placement.cpp)
  // ---------------------------------------------------------------------------------------
  // The Actor box and the bounding sphere from the model's box turned and moved with the object.
  void UpdateBounds();
  // Where the object would stand placed by its mode at a candidate transform (the object does
  // not move); modes 0, 5 and 7 leave the candidate as it is.
  void PlaceCandidate(eng::Vec3& position, eng::Mat3& rotation);
  // The Actor box in blue while the "r_debug" variable is on.
  void DrawDebugBox() const;

  // ---------------------------------------------------------------------------------------
  // Transform push and visual interpolation (generic_object_motion.cpp)
  // ---------------------------------------------------------------------------------------
  // The logical transform to the entity (unless the physics moves it), the route finder, the
  // bounds, the lights, the fire objects, the children and the blob shadow.
  void PushTransform();
  // Shows the entity at a transform; a particle prototype's effect, which its emitter leaves
  // where it was started, moves there first.
  void ShowEntityAt(const eng::Vec3& position, const eng::Mat3& rotation);

  // ---------------------------------------------------------------------------------------
  // Physics activity (generic_object_physics.cpp)
  // ---------------------------------------------------------------------------------------
  // Releases the physics bodies; the object is no longer physics-driven.
  void ReleasePhysics();
  // Contact reporting of the bodies: reports go to OnPhysicsContact.
  void SetPhysicsActive(bool report, float threshold);
  // The contact callback: marks the reporting objects and tells the running mission.
  static void OnPhysicsContact(const ContactMessage* report);
  // The physics entity's step counter (restarts when its simulation is switched) and mass.
  int GetPhysicsStepCount() const;
  float GetPhysicsMass() const;
  void SetPhysicsTargetPosition(const eng::Vec4& point) { mPhysicsTargetPosition = point; }
  // Gives a part of a house or an enterable house its own static physics body, built from the
  // part prototype's description at the part's place; its contacts are reported as the
  // object's are. Nothing without the part's entity or a prototype.
  void CreateChildPhysicsBody(EChildPart& part, const Prototype* childPrototype, const eng::Vec3& position,
                              const eng::Mat3& rotation);

  // ---------------------------------------------------------------------------------------
  // Client update, physics bodies and lifecycle (generic_object_client.cpp,
  // generic_object_lifecycle.cpp, generic_object_physics.cpp)
  // ---------------------------------------------------------------------------------------
  // Where a hidden object waits in a game, far outside every map.
  static constexpr eng::Vec3 kParkingPosition{-kUnplaced, kUnplaced, -kUnplaced};
  // Hides the object with everything on it, keeps its position and, in a game, parks it.
  void Hide() override;
  // The change marks, the queued light switches and the animation's delta flags are cleared.
  void ClearChanges() override;
  // The motion of a client's tick: driving along the route, or following the received state;
  // then the progress bar.
  void Update() override;
  // The explosion's push: a one-tick radial field of that force and radius at the bottom of the
  // object, handed to ApplyForceField.
  void ApplyExplosionForce(float force, float radius);
  // Persons and vehicles under the field (persons whose physics does not simulate stop their
  // actions and switch it on), then the other plain objects, are pushed when they simulate.
  void ApplyForceField(ForceField& field);
  // A new model by name (children taken away first) with its animations set up again.
  void ReloadModel(const char* name);
  void ReloadModelW(const char16_t* name);
  // Takes every child part's entity out of the engine and empties the part map.
  void RemoveChildEntities();
  // RemoveChildEntities, and the fire objects leave the scene.
  void RemoveChildren();
  // Ends the wait for the animation once it is done.
  void ClearAnimationWait();
  // A prototype change a peer sent (event 74): only a name that stays in its device and names a
  // file under "mod:Prototypes/" is applied; false (nothing changed, a "?" line) otherwise.
  bool ApplyPeerPrototype(const char16_t* fileName);
  static bool IsPeerPrototypeName(const char16_t* fileName);
  // The route driving's speed factor after a tick of `dt` with the distances rear and front
  // (kept within 0.5 and 2), and an angle in degrees brought into -180..180.
  static float NextSpeedFactor(float factor, float rear, float front, float dt);
  static float FoldDegrees(float degrees);
  // The route the object drives (the received one on a client), or null while it has none.
  ERouterPath* GetDrivenRoute();

  bool mRagdollBodies = false;      // the physics description binds a ragdoll to the skeleton
  bool mEntityRemoved = false;      // editor: RemoveEntity took the entity (model loading clears it)
  bool mOwnsPhysicsEntity = false;  // mPhysicsEntity was made for the object and goes with it
  // The skeleton the ragdoll's bodies bind to (the model entity's).
  std::unique_ptr<PhysicsEntityModel> mPhysicsModel;

 private:
  void DriveRoute(ERouterPath& route);
  void FollowNetShadow();
  void UpdateProgressBar();
  // The hiding shared by Hide and HideAll: entity, parts, lights, fire objects, shadows, waiting
  // point and grid footprint.
  void HideParts();
  void ReleaseOwnPhysicsEntity();
  void ReleaseAttachedForRemoval();
  // A vehicle gives its number back to the numbering on leaving the scene (vehicles answer).
  virtual void ReturnVehicleNumber();
  // Makes the physics entity of an object whose model entity carries no bodies.
  TvkPhysXEntity* MakePhysicsEntity();

 public:
  // What the fire objects ask of the unit that carries them (persons and vehicles answer).
  // The typed damage handler: fire passes type 1 with the heat amount.
  virtual void ApplyDamage(int type, float amount, Actor* source);
  // A person's injury state (0 unhurt, 1 to 3 injured).
  virtual int GetInjuryState() const;
  // The enterable house a person is inside, or null.
  virtual EGenericObject* GetOpenHouse() const;
  // A vehicle that has burned out.
  virtual bool IsBurnedOut() const;
  // A vehicle's type id from its type module (helicopters 16, 22, 29, 102, 301); 0 otherwise.
  virtual int GetVehicleTypeId() const;
  // A helicopter at its flight height.
  virtual bool IsAtFlightHeight() const;
  // --- Movement actions: what the turning, gliding and bridge-crossing actions ask of persons
  // and vehicles (their work answers; the base answers for plain objects) ---
  // A person that may run now; false for other kinds.
  virtual bool CanRun() const;
  // A person's partner (the person it is linked to); -1 for none and for other kinds.
  virtual int32_t GetPartnerId() const;
  // A person chooses its movement animation (walking when set); a person plays the idle
  // animation that fits its state. Nothing for other kinds.
  virtual void UpdateMoveAnim(bool walking);
  virtual void PlayIdleAnim();
  // After a map is read into a game: an object that takes part in the fire simulation through a
  // fire object of its own and came from the map without one gets it now (nothing here).
  virtual void CreateOwnFireObjectAfterLoad() {}
  // A vehicle hands its rotation to its physics and ends its ground alignment; settles on the
  // ground again after a turn or a crossing; starts its siren. Nothing for other kinds.
  virtual void EndGroundAlignment();
  virtual void SettleOnGround();
  virtual void StartSiren();
  // --- Fly-to action: what the flight asks of a helicopter (the vehicle answers through its
  // helicopter module; false and nothing for other objects) ---
  // The helicopter stands on the ground.
  virtual bool IsHelicopterOnGround() const;
  // Plays its type's lift-off sound, or with `landing` its landing sound, once.
  virtual void PlayRotorSound(bool landing);
  // Starts the rotor downwash at the vehicle plus the offset.
  virtual void StartRotorDust(const eng::Vec3& offset);
  // --- Vehicle update, towing and crews ---
  // A class whose PlaceCustom is its ground placement for every placement mode but none and
  // the editor's physics drop (vehicles); false: PlaceCustom only for kPlaceCustom.
  virtual bool PlacesOnGroundItself() const;
  // At mission start a vehicle brings its crew; after a map was loaded a vehicle with a start
  // entry point enters the map there. Nothing for other kinds.
  virtual void SpawnCrew();
  virtual void EnterFromStartEntryPoint();
  // The object explodes with every consequence of its kind; true when it did. Objects without
  // an explosion of their own answer false.
  virtual bool Explode();
  // A stimulus from another object or an action: the kind, its value (negative: cooling) and the
  // identifier of its source (-1 none). Objects that take none ignore it.
  virtual void OnStimulus(int kind, float value, int32_t sourceId);
  // When the prototype asks for one ("DirtSpot"), a burned-ground spot of the size and lifetime
  // (seconds) under the object; false when none was laid.
  bool AddBurnedGroundSpot(float size, float duration);
  // Replaces the model entity by one of the model file, set up at the object's place as every
  // object entity (bound to the physics body, visible mask 1, marked changed); false when no
  // entity with vertices could be made (the object may then be left without one).
  bool SwapModelEntity(const BLString& model);
  // Whether the height follows the ground (any placement mode but "None").
  bool IsGroundBound() const { return mPlacement != kPlaceNone; }
  // The size (x, y, z) of the model's own box, unturned; without a model the size of the
  // object's box; zero when it has neither.
  eng::Vec3 GetModelSize() const;
  // The model's own box, unturned, about the object's position; without a model the object's
  // box less its position. False when it has neither. (The handles' turned box corners.)
  bool GetLocalBox(eng::BoundingBox& box) const;

  // ---------------------------------------------------------------------------------------
  // Flags. Each stores the word, then calls OnFlagsChanged (new word, old word).
  // ---------------------------------------------------------------------------------------
  void SetFlag(uint32_t bits) { StoreFlags(mFlags | bits); }
  void ClearFlag(uint32_t bits) { StoreFlags(mFlags & ~bits); }
  void ToggleFlag(uint32_t bits) { StoreFlags(mFlags ^ bits); }
  void SetFlags(uint32_t word) { StoreFlags(word); }
  void ClearFlags() { StoreFlags(0); }
  bool HasFlag(uint32_t bits) const { return (mFlags & bits) != 0; }
  uint32_t GetFlags() const { return mFlags; }
  // Sets the five default-kind marks (road block, barrier tape, jump pad, hydrant, area light)
  // from the prototype; nothing without one.
  void UpdateDefaultKindMarks();
  // Reacts to OF_HIDDEN becoming set or clear: entity visibility, trace accuracy, shadows,
  // techniques.
  void OnFlagsChanged(uint32_t newFlags, uint32_t oldFlags);
  // How many times OnFlagsChanged ran (what the tests watch).
  int GetFlagNotificationCount() const { return mFlagNotifications; }
  // Clears OF_BLOCKED when set; a person then re-checks its health.
  void ClearBlocked();

  // ---------------------------------------------------------------------------------------
  // Shader techniques
  // ---------------------------------------------------------------------------------------
  // The first technique of that name (null: of the object's state), or null.
  std::shared_ptr<eng::Technique> GetShaderTechnique(const char* name);
  void UpdateShadowCasting();
  // --- Occlusion levels (the scene's occlusion pass): 0 to kMaxOcclusionLevel, one step at a
  // time; the point is the object's centre while it is occluded, else the far point. ---
  static constexpr int32_t kMaxOcclusionLevel = 4;
  void RaiseOcclusionLevel();
  void LowerOcclusionLevel();
  void SetOcclusionPoint(const eng::Vec4& point) { mAuxVector2 = point; }
  void SetTechniqueName(const BLString& name);
  void SetMouseOver(bool on);
  void SetTutorialHighlight(bool on);
  void SetDroneHighlight(bool on);
  void SetDarken(float value);
  // How many times the techniques were rebuilt (what the tests watch).
  int GetTechniqueRebuildCount() const { return mTechniqueRebuilds; }

  // ---------------------------------------------------------------------------------------
  // Small operations of the object
  // ---------------------------------------------------------------------------------------
  // True when the object, placed there, would collide with no blocking unit.
  bool IsPlaceFreeOfUnits(const eng::Vec3& position, const eng::Mat3& rotation) const;
  // Switches the lights of every member of the object's traffic-light group; `usable` also sets
  // or clears OF_USABLE on each. Switched off, the group starts at its first phase again.
  void SwitchTrafficLightGroup(bool on, bool usable);

  // ---------------------------------------------------------------------------------------
  // Lights (generic_object_lights.cpp)
  // ---------------------------------------------------------------------------------------
  // The lights as the prototype defines them for the object's state: the on/off overrides
  // brought in line with the prototype's identifiers, one instance per definition whose state
  // mask covers the burn state, switched off where the override says so, placed at the object.
  void RebuildLights();
  // Switches the instances of that light identifier and remembers the choice.
  void SetLightStatus(int32_t lightId, bool on);
  void SwitchAllLightsOn();
  void SwitchAllLightsOff();
  void SwitchAllLights(bool on);
  // Destroys every instance; every remembered choice becomes off.
  void DestroyLights();
  // Each instance takes the object's position and rotation.
  void PlaceLights();
  // Hidden: every instance off (the choices stay); shown: every instance as its choice says.
  void HideLights();
  void ShowLights();
  // Sets the status of every light of the type (1 brake, 2 blue, 3 head, 4 special); when one
  // matched, a host marks the object changed and queues the switch for its peers.
  void SetLightTypeStatus(int32_t type, bool on);
  void SetBlueLights(bool on);
  void SetHeadlights(bool on);
  void SetSpecialLights(bool on);
  bool IsBrakeLightOn() const;
  bool IsBlueLightOn() const;
  // The special status of the first light of type 4 (false without one).
  bool IsSpecialLightOn() const;
  // The lamp mode (0 dark, 1 green, 2 yellow, 3 red) of every traffic lamp.
  void SetTrafficLamps(int32_t mode);
  // The blinker mode of every blinker; the first blinker's mode (0 without one).
  void SetBlinkers(int32_t mode);
  int32_t GetBlinkers() const;
  // The further flag of every light (the house-light dummy sets it).
  void SetLightsFlag(bool value);
  bool HasContainerVolume() const;
  bool HasLights() const { return mHasLights; }
  const std::vector<ELight*>& GetLights() const { return mLights; }

  // ---------------------------------------------------------------------------------------
  // Traffic lights (traffic_light.cpp)
  // ---------------------------------------------------------------------------------------
  static constexpr float kTrafficYellowTime = 1.5f;
  static constexpr float kTrafficBlinkTime = 0.85f;
  // In a game, an object named "traffic_<group>_<phase>_<seconds>" (any case) becomes a traffic
  // light: group 0 blinks; the others find their stop line "traffic_<group>_<phase>", start
  // green (phase 1) or red, and join their group under their phase.
  void SetupTrafficLight();
  bool HasTrafficStopLine() const;
  // The stop line while it is in the scene, else null.
  VirtualObject* GetTrafficStopLine() const;
  void SwitchTrafficGreen();
  void SwitchTrafficRed();
  void SwitchTrafficBlinking();
  // One tick of the cycle: green held while a vehicle stands in the stop line, yellow for 1.5 s,
  // red handing green to the next phase of the group; blinking every 0.85 s. A multiplayer
  // client only blinks.
  void UpdateTrafficLight();
  // Takes the object out of its traffic-light group (a removed light leaves no member behind).
  void LeaveTrafficLightGroup();
  // Contaminates the persons near a contaminating object (runs in Tick).
  void ContaminateNearbyPersons();

  // ---------------------------------------------------------------------------------------
  // Selection and ownership
  // ---------------------------------------------------------------------------------------
  bool IsSelected() const;
  bool IsSelectedByPlayer(int player) const { return (mSelectionMask & (1u << (player & 31))) != 0; }
  void SetPlayer(int player) { mPlayerIndex = player; }
  int GetPlayer() const { return mPlayerIndex; }
  bool IsControllable() const { return mControllable; }
  // Controllable, and in a multiplayer session owned by the active player.
  bool IsLocalPlayerUnit() const;
  // On: controllable and every command enabled; off: keepRing keeps the selection ring shown.
  void SetControllable(bool on, bool keepRing);

  // ---------------------------------------------------------------------------------------
  // Commands (names compare ignoring case)
  // ---------------------------------------------------------------------------------------
  bool HasCommand(const char* name) const;
  bool HasCommandObject(const ECommand* command) const;
  bool IsCommandEnabled(const char* name) const;
  bool IsCommandObjectEnabled(const ECommand* command) const;
  void EnableCommand(const char* name, bool on);
  void DisableAllCommands();
  // Adds the registered command of that name under its group; an unknown or held name changes
  // nothing.
  void AddCommand(const char* name, bool enabled);
  // Removes the first entry of that name; an emptied group is erased.
  void RemoveCommand(const char* name);
  void RemoveAllCommands();
  // Disables every enabled entry whose name (compared exactly) is none of the given ones and
  // lists it for re-enabling; the command panel rebuilds at once.
  void DisableOtherCommands(const char* first, const char* second = "", const char* third = "");
  // Ends a positioning mode and re-enables the commands DisableOtherCommands switched off.
  void CancelCommandModes(bool force);
  // The entries in visiting order (ascending group, then list order).
  std::vector<CommandEntry> GetCommandEntries() const;
  int GetCommandGroupCount() const { return mCommands.GetCount(); }

  // ---------------------------------------------------------------------------------------
  // Links to partner objects by name
  // ---------------------------------------------------------------------------------------
  EGenericObject* FindLinkedObject() const;
  EGenericObject* FindSecondLinkedObject() const;

  // ---------------------------------------------------------------------------------------
  // Markers: selection ring, target highlight, extinguishing bar
  // ---------------------------------------------------------------------------------------
  void CreateSelectionRing();
  void SetRingColour(float r, float g, float b, float a);
  void PlaceSelectionRing(const eng::Vec3& position);
  void UpdateSelectionRing();
  bool HasSelectionRing() const { return mRingObjects[0] != nullptr; }
  void SetHighlight(int32_t type);
  void RemoveHighlight();
  void UpdateHighlight();
  void UpdateExtinguishBar();
  void RemoveExtinguishBar();
  // The filled share of the bar's 40 pixels: value ÷ maximum within 0..1, a full bar when the
  // maximum is 0.
  static float ExtinguishBarFraction(float value, float maximum);
  // The ring's yaw in degrees (it turns at 12 degrees per second).
  float GetRingYaw() const { return mRingYaw; }

  // ---------------------------------------------------------------------------------------
  // Plain access
  // ---------------------------------------------------------------------------------------
  Prototype* GetPrototype() const { return mPrototype; }
  bool IsStatic() const { return mStaticObject; }
  static bool IsObjectHidden(const EGenericObject& object) { return (object.mFlags & OF_HIDDEN) != 0; }

  // ---------------------------------------------------------------------------------------
  // Fields, in declaration order
  // ---------------------------------------------------------------------------------------
  eng::Entity* mEntity = nullptr;  // the model entity
  Prototype* mPrototype = nullptr;
  const void* mCurrentAnimation = nullptr;  // the prototype's animation entry playing
  EAnimControl mAnimControl;                // the animation controller
  BLString mAnimationName;
  bool mAnimationBlend = true;
  bool mAnimationImmediate = false;
  eng::Vec3 mPosition{-kUnplaced, kUnplaced, -kUnplaced};
  eng::Mat3 mRotation;
  EActionList mActionList{this};  // the object's actions
  uint8_t mCurrentActionType = 0;
  uint32_t mFlags = 0;
  // The player's unit: set where the squad's persons (EPerson::SetRole) and the vehicles are made;
  // only such objects are selected, take part in the squad passes and score agility on their paths.
  bool mPlayerUnit = false;
  int32_t mTerrainClass = 0;
  int32_t mObjectState = 1;  // burn state: 1 normal, 2 half burned, 4 fully burned
  bool mAuxByte2 = false;
  bool mInWater = false;
  bool mPathMoving = false;
  bool mAuxByte3 = false;
  bool mPhysicsMode = false;
  bool mAuxByte4 = false;
  float mSteering = 0.0f;
  uint32_t mSelectionMask = 0;
  int32_t mContainerID = -1;
  std::list<int32_t> mAttachedObjects;
  int32_t mLinkedID1 = -1;
  int32_t mLinkedID2 = -1;
  int32_t mCompanionID = -1;
  int32_t mOwnerHouseID = -1;
  int32_t mAttachedToID = 0;  // 0 or less: attached to nothing
  BLString mTechniqueName;
  BLString mAuxString1;
  BLString mAuxString2;
  int32_t mAuxCount = 1;
  std::vector<ELight*> mLights;  // light instances (owned; generic_object_lights.cpp)
  BLMapTree<int32_t, uint8_t> mLightStates;
  bool mHasLights = false;
  EPath* mPath = nullptr;
  void* mPathPoint = nullptr;
  float mSpeed = 10.0f;
  bool mPathMode = true;
  BLMapTree<int32_t, EChildPart*> mChildren;  // child parts (owned; the set-up work fills them)
  eng::Vec4 mShadowEntityPosition{-kUnplaced, kUnplaced, -kUnplaced, 1.0f};
  int32_t mContaminationOrigin = -1;
  bool mBurningSynced = false;
  BLMapTree<int32_t, std::vector<CommandEntry>> mCommands;
  bool mCommandsChanged = false;
  bool mCommandFlagsChanged = false;
  std::shared_ptr<eng::VertexMeshBuffer> mRingMesh;
  std::unique_ptr<eng::MeshBufferObject> mRingObjects[2];
  std::shared_ptr<eng::VertexMeshBuffer> mShadowMesh;  // the blob shadow's quad
  eng::Entity* mShadowEntity = nullptr;                 // the marker entity
  std::unique_ptr<eng::MeshBufferObject> mShadowObjects[2];
  eng::Vec4 mShadowBox[2] = {{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1.0f},
                             {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1.0f}};
  bool mMouseOver = false;
  bool mTutorialHighlight = false;
  int32_t mHighlightState = -1;
  ESelectionHighlight* mSelectionHighlight = nullptr;
  bool mDroneHighlight = false;
  std::shared_ptr<eng::Technique> mDroneTechnique;
  eng::Vec4 mBoundsCentre{0.0f, 0.0f, 0.0f, 1.0f};
  float mBoundsRadius = 0.0f;
  float mBoundsRadius2D = 0.0f;
  float mCurrentSpeed = 0.0f;
  float mHeightOffset = 0.0f;
  int32_t mPlacement = 0;
  BLWString mMissingPrototypeName;
  eng::Vec4 mSavedPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mSavedRotation;
  // Movement step state.
  eng::Vec3 mMoveDirection;
  float mMoveDistance = 0.0f;
  eng::Vec3 mPreviousPosition;
  eng::Mat3 mStartOrientation;
  eng::Mat3 mTargetOrientation;
  float mInterpolation = 0.0f;
  bool mInterpolating = false;
  bool mStepWithoutMove = false;
  float mPhysicsDropOffset = 0.0f;
  bool mPhysicsDropStarted = false;
  bool mPlacementHold = false;
  bool mAuxByte5 = false;
  bool mControllable = false;
  bool mControllable2 = false;  // shows the ring although not controllable
  int32_t mAuxValue1 = -1;
  eng::Vec4 mHiddenPosition{0.0f, 0.0f, 0.0f, 1.0f};
  float mVerticalSpeed = 0.0f;
  EFirehose* mHose = nullptr;  // the hose attached to the object (carrier or connector)
  int32_t mHoseCoupled = 0;    // 1 while a hose is coupled to the object
  bool mCollision = true;
  bool mChildrenCreated = false;
  bool mPhysicsFlag = true;
  bool mPhysicsResting = true;
  bool mPhysicsBodies = true;
  bool mPhysicsDriven = false;
  bool mContactReport = false;
  bool mContactOccurred = false;
  eng::Vec4 mPhysicsTargetPosition{-kUnplaced, kUnplaced, -kUnplaced, 1.0f};
  bool mAuxByte6 = false;
  std::vector<Actor*> mFireObjects;  // the object's fire objects (not owned here)
  int32_t mAuxValue2 = -1;
  bool mPlacementPending = false;
  bool mStruck = false;
  bool mAuxByte8 = false;  // the footprint takes its terrain class by burn state (GetTerrainFactorFor)
  bool mAuxByte9 = false;
  std::vector<std::array<float, 5>> mEffectBaseValues;
  // Per layer the scales of the speed and size curves at model load: a layer draws its particles'
  // speeds and sizes from these curves, so the scaling operations scale them with the values.
  std::vector<std::array<float, 2>> mEffectCurveScales;
  uint8_t mFootFlag = 0;  // persons: the side of the last footprint
  BLMapTree<int32_t, uint16_t> mFireStates;  // per fire child: burning (low byte), active (high byte)
  float mAnimationValue = -1.0f;
  std::vector<int32_t> mOwnedObjectIDs;
  float mLastFireEnergy = 1.0e30f;
  float mPathSpeed = 5.0f;
  float mPathSpeedStep = 0.0f;
  float mPathSpeedTarget = 0.0f;
  int32_t mPendingPathPointIndex = -1;
  bool mPathFlag = false;
  int32_t mAuxValue4 = 0;
  eng::Vec4 mAuxVector1{-1.0e30f, -1.0e30f, -1.0e30f, 1.0f};
  float mAuxFloat1 = 100.0f;
  BLString mAuxString3;
  eng::Vec4 mAuxPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mAuxRotation;
  std::list<int32_t> mAuxList;
  int32_t mTrafficLightGroup = -1;
  int32_t mTrafficLightPhase = 0;
  // The traffic light's state (traffic_light.cpp): its stop line (a virtual object of the scene,
  // by identifier; -1 for none), the time left in the present state, the length of green and
  // red, the state (0 green, 1 yellow, 2 red, 3 blinking) and the lit half of the blinking.
  int32_t mTrafficStopLineId = -1;
  float mTrafficTimer = 0.0f;
  float mTrafficPhaseDuration = 0.0f;
  int32_t mTrafficState = 0;
  bool mTrafficBlink = false;
  int32_t mOcclusionLevel = 0;
  eng::Vec4 mAuxVector2{-kUnplaced, kUnplaced, -kUnplaced, 1.0f};
  bool mAuxByte10 = false;
  Actor* mApproachTarget = nullptr;  // the bridge install point a laid bridge spans
  bool mLinkFlag = false;
  Actor* mWaitingPoint = nullptr;
  bool mFireSignalOn = false;
  int32_t mRingColour = 0;  // 0 or 1: own selected unit; 2: own unselected unit in multiplayer
  bool mRecordActions = false;
  int32_t mRecordCounter = 0;
  BLArchive* mRecordStream = nullptr;  // the recording archive while the object is recorded
  BLWString mLinkName;
  bool mLinkEnabled = false;
  bool mWaitForAnimation = false;
  BLWString mLinkName2;
  bool mLinkEnabled2 = false;
  bool mContaminating = false;
  int32_t mContaminationKind = 0;
  float mContaminationRadius = 0.0f;
  int32_t mEventType = -1;
  int32_t mObserverType = -1;  // the watching freeplay observer's type (-1 none)
  bool mIsRoadBlock = false;
  bool mIsBarrierTape = false;
  bool mIsJumpPad = false;
  bool mIsHydrant = false;
  bool mIsAreaLight = false;
  std::vector<LightChange> mLightChanges;  // light switches queued for the network delta
  int32_t mPlayerIndex = 0;
  bool mInterruptible = true;
  bool mRagdoll = false;  // the object lies as a physics ragdoll: most pushes are refused
  bool mReversing = false;  // the object drives backwards
  bool mMoveStepped = false;  // a movement step moved the object this tick
  uint8_t mCreateFlag = 0;
  bool mStaticObject = false;
  bool mTransparent = false;
  void* mRoute = nullptr;  // the route being driven (the route finder's work fills it)
  float mRouteRear = -1.0f;
  float mRouteFront = -1.0f;
  float mRouteExtent = -1.0f;
  float mSpeedFactor = 1.0f;
  int32_t mSkippedFrames = 0;
  BLRingBuffer<uint32_t> mSounds;  // attached sound handles, oldest first
  bool mAuxByte13 = false;
  bool mTransportWreck = false;
  int32_t mHeatCounter = 0;
  float mMeanTemperature = 0.0f;
  float mTemperatureScale = 0.0f;
  EScreenMask* mBarFill = nullptr;
  EScreenMask* mBarFrame = nullptr;
  EScreenMask* mProgressFill = nullptr;
  EScreenMask* mProgressBack = nullptr;
  float mProgress = -1.0f;
  int32_t mUseTargetID = 0;
  float mDarken = 0.0f;
  bool mTechniquesFrozen = false;
  std::vector<BLString> mDisabledCommands;  // the re-enable list

  bool mInRouteFinder = false;  // the stored route-finder flag of a saved object
  // The bounds come from the object's one collision box (the route finder sets and clears it).
  bool mBoundsFromRouter = false;

  int32_t mInjurerID = -1;        // the object that hurt it last (-1 none)
  bool mCanDive = false;          // the object has the command "Dive"
  int32_t mHeldObjectID = -1;     // the object it holds in its hands (-1 none)
  int mTraceAccuracy = 0;       // 0 none, 2 persons, 7 full
  bool mRunning = false;         // the unit runs instead of walking
  bool mSelectable = true;       // the player may pick and select the object
  uint8_t mScriptFlag = 0;       // a byte only the scripts use
  bool mOnTransporter = false;   // the object rides on a transporter vehicle ...
  int32_t mTransporterID = -1;   // ... this one (-1 none)

  // The entity of the physics bodies (not owned: the engine's entity manager owns it), apart
  // from the model entity while the model entity is not a physics entity, and the description
  // the bodies were built from (they keep pointing into it).
  TvkPhysXEntity* mPhysicsEntity = nullptr;
  std::unique_ptr<PhysicsObject> mPhysicsDefinition;

 protected:
  // Rebuilds the entity's techniques (not while frozen).
  void RebuildTechniques();

 private:
  void StoreFlags(uint32_t word);
  void InitCommon();
  // The trace accuracy of a shown object: 7 in the editor, for kinds other than plain objects
  // and for colliding prototypes; else 0.
  int ShownTraceAccuracy() const;
  void SetEntityVisibleMask(uint32_t mask);
  uint32_t GetEntityVisibleMask() const;
  void HideRing();

  // Model and burn states (generic_object_model.cpp).
  eng::Entity* MakeObjectEntity(int entityClass, const BLString& model, const BLString& parameters,
                                const eng::Vec3& position);
  void RemoveObjectEntity();
  // The empty model in place of a missing entity or one without vertices (a "!" line).
  void CheckModelOrEmpty();
  void SetUpEntity(bool burnStateChange);
  void UpdateBoundsFromModel();
  // Each fire object at the object's position plus its fire child's offset.
  void PlaceFireObjects();
  // Lights, the part entities and the children again after a change of model.
  void RefreshForModel();
  void ChangeFireEnergies(int32_t state);
  void LayBurnedGround();
  // The part is enabled and exists in the current burn state.
  bool PartShows(const EChildPart& part, uint32_t stateMask) const;
  // Builds the fire objects from the prototype's fire children (generic_object_burning.cpp).
  void MakeFireObjects();
  // Takes an entity of the object out of the engine (through the model host when there is one)
  // and clears the pointer.
  static void ReleaseEngineEntity(eng::Entity*& entity);
  // The blob shadow is wanted: detail above 0, zq_fakeshadow on, a prototype with "FakeShadow"
  // that is no particle prototype (generic_object_setup.cpp).
  bool WantsBlobShadow() const;
  // Keeps a new entity out of the visibility test while zq_novistest is on
  // (generic_object_display.cpp).
  static void ApplyVisibilityTestSetting(eng::Entity* entity);

  // Placement (generic_object_placement.cpp). The placed transform of a mode for a position and
  // rotation; false when the mode leaves them (no model box, or held with `holdApplies`).
  bool ComputePlacement(int32_t mode, eng::Vec3& position, eng::Mat3& rotation, bool holdApplies);
  // Whether the object keeps a footprint in the scene grid (colliding, not a particle object),
  // and its re-filing after a move (only when its cells changed).
  bool HasGridFootprint() const;
  void RefileFootprint();
  // In the editor: the enterable house the object stands in takes it into its owned list.
  void UpdateOwnerHouse();

  std::vector<BLString> mCollectedTechniques;
  int mTechniqueRebuilds = 0;
  int mFlagNotifications = 0;
  float mRingYaw = 0.0f;
};

// The actor as a game object (one of the five model-bearing kinds), null for anything else.
inline EGenericObject* AsGameObject(Actor* actor) {
  return actor != nullptr && IsGameObjectKind(actor->GetKind()) ? dynamic_cast<EGenericObject*>(actor) : nullptr;
}
