// ParticleManager: the process-wide owner of the particle system. It caches effect templates
// by name, creates effects and keeps every live one in a registry, advances them once per
// frame (releasing finished effects that asked for it), hands the layers of the haze and
// deferred passes to the application's renderer, and maps network identifiers to effects so
// that multiplayer events address one effect on every machine.
//
// The application drives it:
//   ParticleManager::Create(); manager->SetHost(...); manager->SetGameMode(game); manager->Init();
//   each frame: Update() while visual updates run, CollectRenderObjects() before rendering;
//   leaving a game: ReleaseNetworkEffects(); shut-down: DestroyAll(), then ParticleManager::Destroy().
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/cvar.h"
#include "baselib/list.h"
#include "baselib/maptree.h"
#include "particles/particle_effect_id.h"

class ParticleEffect;
class ParticleEffectTemplate;
class ParticleHost;

// Effect detail chosen in the graphics options, read once by ParticleManager::Init.
extern BLCVar start_effectdetail;

// Told about every effect the manager creates and releases.
class ParticleEffectListener {
 public:
  virtual ~ParticleEffectListener() = default;
  virtual void OnEffectCreated(ParticleEffect* effect) = 0;
  // Comes before the effect leaves the registry; the listener must not release it here.
  virtual void OnEffectReleased(ParticleEffect* effect) = 0;
};

class ParticleManager {
 public:
  // The one instance: Create makes it when there is none; Destroy deletes it (what is left at
  // program exit is deleted then).
  static ParticleManager* Create();
  static ParticleManager* Get() { return sInstance; }
  static void Destroy();

  // The detail level of a start_effectdetail value: 3 gives 2, 4 or 5 give 4, anything else 1.
  static int DetailLevelFromSetting(int setting);

  ParticleManager();
  // Destroys what DestroyAll has not, and clears the global pointer when it names this one.
  virtual ~ParticleManager();
  ParticleManager(const ParticleManager&) = delete;
  ParticleManager& operator=(const ParticleManager&) = delete;

  // Reads start_effectdetail into the detail level, looks up r_particlebounce and starts the
  // network identifiers at 1.
  void Init();

  // The template of an effect name, loaded on first use from "base:Emitters/<name>.xml". A
  // name without a file (or one that would leave the data folder) gets the 'missing' effect
  // and one console line; never null.
  ParticleEffectTemplate* LoadParticleEffect(const char* name);
  ParticleEffectTemplate* LoadParticleEffect(const BLString& name);
  // Re-reads the file of a cached name; false when it is not cached or does not load.
  bool ReloadParticleEffect(const char* name);

  // A new live effect with one layer per descriptor, at the origin, unrotated.
  ParticleEffect* CreateEffectFromTemplate(ParticleEffectTemplate* effectTemplate);
  ParticleEffect* CreateEffect(const char* name);
  // Tells the listener, then destroys a live effect; anything else is ignored.
  void ReleaseEffect(ParticleEffect* effect);
  // Whether the address is a live effect's now. An address kept from an earlier frame may be a
  // newer effect's by then: what keeps an effect keeps its identifier and asks FindEffect.
  bool IsLive(const ParticleEffect* effect) const;
  // The live effect the identifier names, else null: a released effect's identifier stays
  // unresolved even when a newer effect has its slot or its memory.
  ParticleEffect* FindEffect(ParticleEffectId id) const;

  // One frame of every live effect that is not suspended.
  void Update();
  // Hands the layers drawn by the haze pass and the deferred renderer to the host.
  void CollectRenderObjects();

  // Network identifiers.
  int NextNetworkId() { return mNextNetworkId++; }
  ParticleEffect* FindByNetworkId(int id) const;
  // Releases every effect that has a network identifier (when a game is left).
  void ReleaseNetworkEffects();
  // Used by ParticleEffect::SetNetworkId and the effect's destruction.
  void RegisterNetworkId(int id, ParticleEffect* effect);
  void UnregisterNetworkId(int id, const ParticleEffect* effect);

  // Destroys every effect and template without telling the listener.
  void DestroyAll();

  void SetListener(ParticleEffectListener* listener) { mListener = listener; }
  void ClearListener() { mListener = nullptr; }
  ParticleEffectListener* GetListener() const { return mListener; }

  void SetHost(ParticleHost* host) { mHost = host; }
  ParticleHost* GetHost() const { return mHost; }
  // The frame's time step: the host's frame time times its time scale (0 without a host).
  float GetTimeStep() const;
  // The factor on a particle's direction after a bounce (r_particlebounce, 0.3 without it).
  float GetBounceFactor() const;

  // Editor: show every layer within its effect's detail level, or hide every layer.
  void ShowAllLayers();
  void HideAllLayers();

  int GetDetailLevel() const { return mDetailLevel; }
  void SetDetailLevel(int level) { mDetailLevel = level; }
  bool IsGameMode() const { return mGameMode; }
  void SetGameMode(bool game) { mGameMode = game; }
  const BLString& GetFolder() const { return mFolder; }

  int GetLiveCount() const { return mLive.GetCount(); }
  int GetTemplateCount() const { return mTemplates.GetCount(); }
  int GetNetworkCount() const { return mNetwork.GetCount(); }
  // Nesting of template loads in progress (a child emitter's template loads inside its
  // parent's load).
  int GetLoadDepth() const { return mLoadDepth; }

 private:
  struct PointerKey {
    const ParticleEffect* effect;
    bool operator<(const PointerKey& other) const;
  };

  // One entry of the identifier table: the effect in the slot and the serial it was made with
  // (null and 0 while the slot is free).
  struct EffectSlot {
    ParticleEffect* effect = nullptr;
    uint32_t serial = 0;
  };

  // Releases an effect found in the live registry: listener, registry entry, destruction.
  void ReleaseNode(BLMapTree<PointerKey, ParticleEffect*>::Node* node);
  // Gives a new effect a free slot (the last one freed first) and the next serial.
  void AssignId(ParticleEffect& effect);
  // Frees the effect's slot.
  void DropId(const ParticleEffect& effect);
  // A template loaded from the folder's file of a name, or null (the template is destroyed).
  ParticleEffectTemplate* LoadTemplateFile(const char* name, const char* fileName);
  // Keeps a template alive until DestroyAll without serving a name from it.
  void Retire(ParticleEffectTemplate* effectTemplate);

  static inline ParticleManager* sInstance = nullptr;
  // The last serial given, over every manager of the run, so that an identifier kept past a
  // manager's end names nothing in the next one.
  static inline uint32_t sLastSerial = 0;

  BLMapTree<PointerKey, ParticleEffect*> mLive;
  std::vector<EffectSlot> mSlots;
  std::vector<int32_t> mFreeSlots;
  BLMapTree<BLString, ParticleEffectTemplate*> mTemplates;
  // Empty templates of names for which not even 'missing' loads, one per name.
  BLMapTree<BLString, ParticleEffectTemplate*> mFailedTemplates;
  // Templates replaced by a reload; still alive for whoever holds them.
  BLList<ParticleEffectTemplate*> mRetired;
  BLString mFolder;
  int mDetailLevel = 1;
  int mNextNetworkId = 1;
  BLMapTree<int, ParticleEffect*> mNetwork;
  ParticleEffectListener* mListener = nullptr;
  ParticleHost* mHost = nullptr;
  BLCVar* mBounceVar = nullptr;
  bool mGameMode = false;
  int mLoadDepth = 0;
};
