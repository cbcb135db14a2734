// EFireObject: a seat of fire, the actor through which everything in the game burns. A sphere
// with a position, a rotation, an inner radius (the fire itself) and an outer radius (the reach
// of its heat) and a fire material. It collects heat, ignites when the heat passes the
// material's combustion value, grows to the material's maximum temperature, spends its energy
// while it burns, radiates heat into the fire objects around it and shows small and large
// particle fire effects by its temperature. Cooling is negative heat.
//
// Most fire objects belong to a game object (its owner), which is told when they start or stop
// burning; a person's or vehicle's fire object (its unit) hands the heat to the unit's damage
// model instead of burning by itself.
//
// Only fire objects that got heat or fire are simulated: they enter the scene's list of fire
// objects in play, which the fire turn (FireTurn below) walks once per simulation tick, each
// object every `zq_firesteps` ticks with the step dt = zq_firesteps ÷ zq_tickspersecond seconds.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "engine/math.h"
#include "game/actors/circle_billboard.h"
#include "game/objects/actor.h"
#include "game/objects/smut_grid_point.h"
#include "game/scene/scene_cvars.h"  // zq_minfiretemp: where cooling puts a fire out
#include "game/scene/undo_step.h"

class EGenericObject;
class EScene;
class Material;
class ParticleEffect;

namespace eng {
class MeshBufferObject;
class Texture;
class VertexMeshBuffer;
}  // namespace eng

// One particle fire effect of a fire object: the effect template's name, its offset in the fire
// object's frame and its Euler angles; the instance while one runs (owned: destroying the slot
// releases it through the particle manager).
struct FireEffectSlot {
  FireEffectSlot(const BLString& name, const eng::Vec4& offset, const eng::Vec4& angles);
  ~FireEffectSlot();
  FireEffectSlot(const FireEffectSlot&) = delete;
  FireEffectSlot& operator=(const FireEffectSlot&) = delete;
  // Releases the instance (when any) and clears it.
  void ReleaseInstance();

  BLString mName;
  eng::Vec4 mOffset{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mAngles{0.0f, 0.0f, 0.0f, 1.0f};
  ParticleEffect* mInstance = nullptr;
};

class EFireObject : public Actor {
 public:
  // Room of the scene's list of fire objects in play.
  static constexpr int kMaxInPlay = 16384;
  // The temperature an extinguished fire object is left at.
  static constexpr float kExtinguishedTemperature = -3000.0f;
  // How far a cooled fire object warms back per second.
  static constexpr float kWarmBackPerSecond = 10.0f;
  // The editor option bit that hides the heat links between fire objects.
  static constexpr uint32_t kHideHeatLinksOption = 1u << 29;

  // The states of an effect list.
  enum EffectState : int32_t { kEffectsNone = 0, kEffectsFading = 1, kEffectsRunning = 2 };

  // The map reader's and the scene's empty fire object: defaults, no material, not in the grid.
  EFireObject();
  // The defaults, then the values; enters the grid and resolves the material.
  EFireObject(const eng::Vec4& position, float innerRadius, float outerRadius, const BLString& materialName);
  // A copy of the other's placement, material, owner, unit, smut grid (a deep copy), smut
  // levels, effect slots (no instances), identifiers and flags; cold (temperature 0, energy 1,
  // not burning). It enters the grid; in the editor it gets a gizmo and records "Create".
  EFireObject(const EFireObject& other);
  EFireObject& operator=(const EFireObject&) = delete;
  // Leaves the grid and the list of fire objects in play; releases the effects, the smut mesh
  // and the gizmo.
  ~EFireObject() override;

  // --- Stored forms (fire_object_record.cpp) ---
  // The map record: the actor's, then version 260, position, radii, material, smut level and
  // the two counted effect lists. Versions 256 to 259 are read; a newer one is refused with
  // "Invalid fire-object version".
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  // The typed archive (savegames, network shadow copies: while the scene clones a shadow copy
  // no particle state is written or read and mListed is left out).
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The network delta against the shadow copy: temperature (on crossing its thresholds),
  // energy (reaching or leaving 0), burning, active, smut level (steps above 0.02) and the
  // material through the network string table. DM_ASK answers 0, 1 or 2 and writes nothing.
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  // Most effect slots a stored list may hold.
  static constexpr int kMaxStoredSlots = 4096;

  // Enters the class in the actor class table (kind AK_FIRE_OBJECT).
  static void RegisterClass();
  // How a radiating fire object finds the fire objects around it (its box widened by the
  // margin): the scene grid's query, unless a benchmark installs another (null: the grid).
  using NeighbourFinder = void (*)(EFireObject& self, float margin, std::vector<Actor*>& out);
  static void SetNeighbourFinder(NeighbourFinder finder);

  // --- Simulation ---
  // One turn of the fire object (the fire turn in a game; the per-frame update in the editor).
  void Update() override;
  // The same turn with the fire step in seconds (the fire turn looks it up once per tick).
  void RunTurn(float dt);
  // Adds amount × factor to the heat taken in (ignored while burning when positive).
  void AddHeat(float amount, float factor, EFireObject* source);
  // Burns at once (the mission may refuse).
  void Ignite();
  // Puts the fire out at once, at -3000.
  void Extinguish();
  // Takes part in the simulation again.
  void Activate();
  // The turn of an inactive fire object: waits for its particles to die, then leaves the list.
  void FinishInactive();
  // mTemperature ÷ combustion; 0 without a material or with a combustion below 0.001.
  float GetHeatRatio() const;
  bool IsBurning() const override { return mBurning; }
  // Whether this fire object's heat reaches the other (the in-house and unit rules).
  bool MayHeat(const EFireObject& other) const;
  // The fall-off factor of this object's heat at the other: 1 − (distance − its inner radius) ÷
  // this outer radius, at most 1 (0 or less: no heat).
  float FallOff(const EFireObject& other) const;

  // --- Placement and material ---
  // Box := mPosition ± mInnerRadius; re-filed in the grid when the box left its cells.
  void UpdateGridBox();
  void ResolveMaterial();
  // The owner's Hide and Show and the editor: the gizmo and the smut mesh follow.
  void SetShown(bool shown);

  // --- Editing (fire_object_edit.cpp). Each records a FireObjectUndoStep first while the
  // editor runs and its history takes steps. ---
  // "Material": the name, resolved with the "Standard" fallback.
  void SetMaterial(const BLString& name);
  // "Position": in a running game an inactive fire object ignores the call. The effect
  // instances are placed and turned again.
  void SetTransform(const eng::Vec4& position, const eng::Mat3& rotation);
  // Places and turns every running effect instance again at mPosition and mRotation (the owner
  // object calls it when it places its fire objects).
  void PlaceEffectInstances();
  // "Inner-Radius": kept within 0..mOuterRadius.
  void SetInnerRadius(float radius);
  // "Outer-Radius": at least mInnerRadius.
  void SetOuterRadius(float radius);
  // "Move": by the offset; running effect instances stay where they are.
  void Move(const eng::Vec4& offset);
  // Editor only: "Move To Floor" (the ground under the position plus the inner radius), "Move
  // Center To Floor" (the ground itself), "Default Size" (outer radius twice the inner).
  void MoveToFloor();
  void MoveCenterToFloor();
  void SetDefaultSize();
  // Overwrites this fire object with the other's state (slots copied without instances, the
  // smut mesh released; the gizmo rebuilt in the editor, deleted outside it).
  void CopyFrom(const EFireObject& other);
  // Shows or deletes the radius gizmo (made only in the editor and while active).
  void SetGizmoVisible(bool visible);
  // The gizmo follows the position and the radii.
  void UpdateGizmo();
  // The fire-object tool's drawing: yellow axes through the ground point below, the two radii
  // as yellow ground circles, white axes through the position and the gizmo's outline.
  void DrawDebug() const;
  // The editor option bit that hides every gizmo.
  static constexpr uint32_t kHideGizmosOption = 1u << 1;

  // --- Smut patch (smut_patch.cpp) ---
  // The owner's grid (not copied, not owned); in the editor a mesh object goes to the origin.
  void SetSmutGrid(SmutGridPoint* points, int width, int height);
  // Loads "mod:/Textures/Smut/" + name (a name that would leave the device loads nothing).
  void SetSmutTexture(const BLString& name);
  void SetSmutOrigin(const eng::Vec4& origin);
  void SetSmutRotation(const eng::Mat3& rotation);
  // The smut level, clamped to 0..1; the mesh follows when the shown level moves by 0.02 or
  // more (made at the first such move when a grid is set).
  void SetSmut(float smut);
  void CreateSmutMesh();
  void UpdateSmutMesh();
  void SetSmutVisible(bool visible);
  void SubmitSmutMesh();
  void ReleaseSmutMesh();

  // --- Fire effects ---
  FireEffectSlot* AddSmallFireEffect(const BLString& name, const eng::Vec4& offset, const eng::Vec4& angles);
  FireEffectSlot* AddLargeFireEffect(const BLString& name, const eng::Vec4& offset, const eng::Vec4& angles);
  bool RemoveSmallFireEffect(FireEffectSlot* slot);
  bool RemoveLargeFireEffect(FireEffectSlot* slot);
  void StartSmallFire();
  void StartLargeFire();
  void FadeOutSmallFire();
  void FadeOutLargeFire();
  void RemoveSmallFireEffects();
  void RemoveLargeFireEffects();
  // Fades out both lists.
  void FadeOutFires();
  // Chooses the lists that run by the temperature.
  void UpdateEffects();
  // Live particles of every instance of both lists.
  int CountParticles() const;
  // Where a unit stands or aims to fight this fire (approach type 28: the running effect
  // nearest to the target's edge).
  eng::Vec4 GetExtinguishPosition(eng::Vec4& out, const Actor* target, int approachType, eng::Vec4* direction) const;

  // --- Fields, in declaration order ---
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mRotation;
  float mInnerRadius = 50.0f;
  float mOuterRadius = 100.0f;
  BLString mMaterialName;
  Material* mMaterial = nullptr;  // not owned
  bool mShown = false;
  bool mGizmoShown = false;
  float mTemperature = 0.0f;
  float mHeat = 0.0f;
  float mEnergy = 1.0f;
  // mBurning is Actor's.
  float mSmutShown = 0.0f;
  float mSmut = 0.0f;
  eng::Vec4 mSmutOrigin{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mSmutRotation;
  bool mInHouse = false;
  EGenericObject* mOwner = nullptr;  // not owned
  BLList<FireEffectSlot*> mSmallFires;  // owned
  BLList<FireEffectSlot*> mLargeFires;  // owned
  int32_t mSmallFireState = kEffectsNone;
  int32_t mLargeFireState = kEffectsNone;
  EGenericObject* mUnit = nullptr;  // not owned
  SmutGridPoint* mSmutGrid = nullptr;  // the fire child's grid (fire-object editing copies its own)
  int32_t mSmutGridWidth = 0;
  int32_t mSmutGridHeight = 0;
  BLString mSmutTextureName{"black.dds"};
  std::shared_ptr<eng::VertexMeshBuffer> mSmutMesh;
  std::unique_ptr<eng::MeshBufferObject> mSmutMeshObject;
  eng::Vec4 mSmutBox[2] = {{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1.0f},
                           {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1.0f}};
  std::shared_ptr<eng::Texture> mSmutTexture;
  std::unique_ptr<CircleBillboardMesh> mGizmo;  // the editor's radius gizmo
  bool mExploded = false;
  int32_t mFireChildId = -1;
  bool mActive = true;
  bool mListed = false;
  bool mUnlinked = false;
  bool mFinished = false;
  int32_t mEventId = -1;
  // The smut grid's own copy, made by the copy operations (mSmutGrid then points into it).
  std::vector<SmutGridPoint> mOwnedSmutGrid;
  // The place in the list of fire objects set aside from the grid's heat takers (-1: not set
  // aside, its entries carry kGridHeatTaker).
  int32_t mSetAsideSlot = -1;

  // A burning fire object takes no heat: its grid entries lose kGridHeatTaker and it is listed
  // as set aside. Nothing while it does not burn or is set aside already.
  void SetAsideWhileBurning();
  // After any actor stopped burning (BurningFlag::CooledCount moved on), every set-aside fire
  // object that no longer burns gets its mark back, before the next neighbour query reads them.
  static void TakeBackCooledFires();

 private:
  // Records a step with the operation's name (editor, history taking steps).
  void RecordUndo(const char* name);
  // The same without asking the history's gate (the editor-only operations).
  void RecordUndoAlways(const char* name);
  // Deep copy of the other's grid into mOwnedSmutGrid.
  void CopySmutGrid(const EFireObject& other);
  // Copies the other's slots without instances; both states 0.
  void CopyEffectSlots(const EFireObject& other);
  // What both copy operations take: placement, radii, material, owner, unit, smut grid, texture
  // and levels, slots, identifiers and flags (entering the list in play with the other).
  void CopyCommon(const EFireObject& other);
  // The gizmo rebuilt (editor, active) or deleted.
  void RebuildGizmo();
  // The strip of the grid written into the mesh buffer, and mSmutBox from it.
  void WriteSmutVertices();
  // The ground height under the position (terrain or floor).
  float GroundHeightBelow() const;

  // The simulation step of a running game (steps 1 to 8) and of the editor (heat links).
  void Simulate(float dt);
  void SimulateGame(float dt);
  void DrawHeatLinks();
  // Step 5 (heat taken in); false when the turn stops there.
  bool TakeHeat(float dt);
  // Step 7 (burning).
  void Burn(float dt);
  // Step 7f: heat into the fire objects around.
  void SpreadHeat(float dt);
  // Enters the scene's list of fire objects in play (refused when it is full).
  void EnterInPlay();
  void LeaveInPlay();
  void StartFires(BLList<FireEffectSlot*>& slots, int32_t& state);
  void FadeOut(BLList<FireEffectSlot*>& slots, int32_t& state);
  void RemoveInstances(BLList<FireEffectSlot*>& slots, int32_t& state);
  FireEffectSlot* AddEffect(BLList<FireEffectSlot*>& slots, int32_t& state, const BLString& name,
                            const eng::Vec4& offset, const eng::Vec4& angles);
  bool RemoveEffect(BLList<FireEffectSlot*>& slots, int32_t& state, FireEffectSlot* slot);
  void UpdateOwnerBurning();
  // Leaves the list of set-aside fire objects (the grid marks are left as they are).
  void LeaveSetAside();
  // The owner's explosion; true without an owner.
  bool Explode();

};

// The undo step of a fire object's editing: the position, radii and material saved before the
// change; undo and redo exchange those four values with the fire object's current ones, and
// nothing else of its state.
class FireObjectUndoStep : public UndoStep {
 public:
  // Label "Edit Fire-Object: <name>", or "Edit Fire-Object" without a name.
  FireObjectUndoStep(EFireObject& fire, const char* name);
  bool Undo() override;
  bool Redo() override;
  // The history's memory accounting.
  int GetSize() const override { return 68; }
  static BLString MakeLabel(const char* name);

  EFireObject* mFire;  // not owned
  eng::Vec4 mPosition;
  float mInnerRadius;
  float mOuterRadius;
  BLString mMaterialName;
};
// The fire object behind an actor pointer (a game object's list of fire objects); null for any
// other actor.
inline EFireObject* ToFireObject(Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_FIRE_OBJECT ? static_cast<EFireObject*>(actor) : nullptr;
}
inline const EFireObject* ToFireObject(const Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_FIRE_OBJECT ? static_cast<const EFireObject*>(actor) : nullptr;
}

// The fire turn of the running game: once per simulation tick, the fire objects in play at
// indices p, p + steps, p + 2 × steps, ... (p the phase, advancing by one each tick and wrapping
// after steps − 1) take their turn.
class FireTurn {
 public:
  // One simulation tick over the scene's list of fire objects in play.
  void Tick(EScene& scene);
  // The same with an explicit number of steps per turn (at least 1).
  void Tick(EScene& scene, int steps);
  int GetPhase() const { return mPhase; }
  void Reset() { mPhase = 0; }

 private:
  int mPhase = 0;
};

// zq_firesteps of the running game (5 without it) and the fire step in seconds,
// zq_firesteps ÷ zq_tickspersecond (0.25 without them).
int GetFireSteps();
float GetFireStepSeconds();

// The fire objects as a frame sees them, without a game session's tick: while no session runs
// its own fire turn, the scene's frame runs fire ticks by the frame time (at the rate of
// zq_tickspersecond, at most a few per frame); in the editor every fire object draws its heat
// links instead.
class FireFrameDriver {
 public:
  static constexpr int kMaxTicksPerFrame = 4;
  // One frame of `seconds`; answers the fire ticks run.
  int Update(EScene& scene, float seconds);
  FireTurn& GetTurn() { return mTurn; }

 private:
  FireTurn mTurn;
  float mPending = 0.0f;
};
