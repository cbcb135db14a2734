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
#include <vector>

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/scene/scene_cvars.h"  // zq_minfiretemp: where cooling puts a fire out

class EGenericObject;
class EScene;
class Material;
class ParticleEffect;
struct SmutGridPoint;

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
  // Leaves the grid and the list of fire objects in play; releases the effects.
  ~EFireObject() override;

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
  // Resolves the material by name, falling back to "Standard".
  void SetMaterial(const BLString& name);
  void ResolveMaterial();
  // The owner's Hide and Show (the gizmo and the smut mesh follow with fire-object editing).
  void SetShown(bool shown);
  // The smut level, clamped to 0..1 (the smut mesh follows with the smut patch).
  void SetSmut(float smut);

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
  void* mSmutMesh = nullptr;        // the smut patch mesh fills these
  void* mSmutMeshObject = nullptr;
  eng::Vec4 mSmutBox[2] = {{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1.0f},
                           {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1.0f}};
  void* mSmutTexture = nullptr;
  void* mGizmo = nullptr;  // the radius gizmo (fire-object editing fills it)
  bool mExploded = false;
  int32_t mFireChildId = -1;
  bool mActive = true;
  bool mListed = false;
  bool mUnlinked = false;
  bool mFinished = false;
  int32_t mEventId = -1;

 private:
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
  // The owner's explosion; true without an owner.
  bool Explode();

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
