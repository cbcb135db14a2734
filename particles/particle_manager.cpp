#include "particles/particle_manager.h"

#include <functional>

#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "particles/effect_template.h"
#include "particles/particle_effect.h"
#include "particles/particle_host.h"
#include "particles/particle_layer.h"
#include "particles/particle_random.h"

BLCVar start_effectdetail("start_effectdetail", 0, BLCVF_SAVE);

namespace {

// The name of the effect that stands in for effects without a file.
constexpr const char* kMissingEffect = "missing";

}  // namespace

bool ParticleManager::PointerKey::operator<(const PointerKey& other) const {
  return std::less<const ParticleEffect*>()(effect, other.effect);
}

ParticleManager* ParticleManager::Create() {
  struct ExitGuard {
    ~ExitGuard() { ParticleManager::Destroy(); }
  };
  static ExitGuard guard;
  if (sInstance == nullptr) sInstance = new ParticleManager();
  return sInstance;
}

void ParticleManager::Destroy() {
  ParticleManager* instance = sInstance;
  if (instance == nullptr) return;
  delete instance;
  sInstance = nullptr;
}

int ParticleManager::DetailLevelFromSetting(int setting) {
  if (setting == 3) return 2;
  if (setting == 4 || setting == 5) return 4;
  return 1;
}

ParticleManager::ParticleManager() : mFolder("base:Emitters/") {}

ParticleManager::~ParticleManager() {
  // Effects look the manager up while they go (network identifiers), so it stays reachable
  // until they are gone.
  ParticleManager* previous = sInstance;
  sInstance = this;
  DestroyAll();
  mLive.Clear();
  mNetwork.Clear();
  mFolder = "";
  sInstance = previous == this ? nullptr : previous;
}

void ParticleManager::Init() {
  mDetailLevel = DetailLevelFromSetting(start_effectdetail.GetInt());
  mNextNetworkId = 1;
  if (BLCVarManager* vars = BLCVarManager::Peek()) mBounceVar = vars->Find("r_particlebounce");
}

// ---- templates ----------------------------------------------------------------------------

ParticleEffectTemplate* ParticleManager::LoadTemplateFile(const char* name, const char* fileName) {
  ParticleEffectTemplate* effectTemplate = new ParticleEffectTemplate(name);
  // Names reach here from maps, prototypes, peers and the console: one that would leave the
  // data folder is treated as an effect without a file.
  bool loaded = false;
  if (BLPathStaysInDevice(fileName)) {
    const BLString path = BLString::FromFormat("%s%s.xml", mFolder.GetText(), fileName);
    ++mLoadDepth;
    loaded = effectTemplate->Load(path.GetText());
    --mLoadDepth;
  }
  if (loaded) return effectTemplate;
  delete effectTemplate;
  return nullptr;
}

ParticleEffectTemplate* ParticleManager::LoadParticleEffect(const char* name) {
  return LoadParticleEffect(BLString(name));
}

ParticleEffectTemplate* ParticleManager::LoadParticleEffect(const BLString& name) {
  if (auto* node = mTemplates.Find(name)) return node->mValue;

  if (ParticleEffectTemplate* loaded = LoadTemplateFile(name.GetText(), name.GetText())) {
    // A child emitter naming this very effect may have cached it while it loaded.
    if (auto* node = mTemplates.Find(name)) {
      delete loaded;
      return node->mValue;
    }
    mTemplates.Insert(name, loaded);
    return loaded;
  }

  BLConsolePrintf("?ParticleManager::LoadParticleEffect(\"%s\"): can't find effect, replacing with 'missing')",
                  name.GetText());
  if (ParticleEffectTemplate* missing = LoadTemplateFile(name.GetText(), kMissingEffect)) {
    if (auto* node = mTemplates.Find(name)) {
      delete missing;
      return node->mValue;
    }
    mTemplates.Insert(name, missing);
    return missing;
  }

  BLConsolePrintf("?ParticleManager::LoadParticleEffect(\"%s\"): invalid effect name (Unable to load 'missing' effect as well!)",
                  name.GetText());
  // Not cached, so the next request tries both files again; the empty template it gets is
  // kept once per name until DestroyAll.
  if (auto* node = mFailedTemplates.Find(name)) return node->mValue;
  ParticleEffectTemplate* empty = new ParticleEffectTemplate(name.GetText());
  mFailedTemplates.Insert(name, empty);
  return empty;
}

bool ParticleManager::ReloadParticleEffect(const char* name) {
  const BLString key(name);
  auto* node = mTemplates.Find(key);
  if (node == nullptr) return false;
  Retire(node->mValue);
  mTemplates.RemoveNode(node);
  ParticleEffectTemplate* loaded = LoadTemplateFile(name, name);
  if (loaded == nullptr) {
    BLConsoleDebugPrintf("?ParticleManager::LoadParticleEffect(\"%s\"): invalid effect name", name);
    return false;
  }
  if (mTemplates.Find(key) == nullptr) mTemplates.Insert(key, loaded);
  else Retire(loaded);
  return true;
}

void ParticleManager::Retire(ParticleEffectTemplate* effectTemplate) { mRetired.AddTail(effectTemplate); }

// ---- effects ------------------------------------------------------------------------------

ParticleEffect* ParticleManager::CreateEffectFromTemplate(ParticleEffectTemplate* effectTemplate) {
  ParticleEffect* effect = new ParticleEffect();
  mLive.Insert(PointerKey{effect}, effect);
  AssignId(*effect);
  // The effect's own numbers start from the shared sequence, drawn in the order the game makes
  // its effects.
  const uint32_t high = static_cast<uint32_t>(ParticleRand());
  effect->GetRandom().Seed((high << 15) | static_cast<uint32_t>(ParticleRand()));
  if (effectTemplate != nullptr) effect->BuildFromTemplate(*effectTemplate);
  effect->SetDetailLevel(mDetailLevel);
  if (mListener != nullptr) mListener->OnEffectCreated(effect);
  return effect;
}

ParticleEffect* ParticleManager::CreateEffect(const char* name) {
  return CreateEffectFromTemplate(LoadParticleEffect(name));
}

bool ParticleManager::IsLive(const ParticleEffect* effect) const {
  return effect != nullptr && mLive.Find(PointerKey{effect}) != nullptr;
}

ParticleEffect* ParticleManager::FindEffect(ParticleEffectId id) const {
  if (id.IsNone() || id.slot < 0 || static_cast<size_t>(id.slot) >= mSlots.size()) return nullptr;
  const EffectSlot& slot = mSlots[static_cast<size_t>(id.slot)];
  return slot.serial == id.serial ? slot.effect : nullptr;
}

void ParticleManager::AssignId(ParticleEffect& effect) {
  // 0 means "no effect": a wrap of the counter skips it.
  if (++sLastSerial == 0) ++sLastSerial;
  int32_t slot = 0;
  if (!mFreeSlots.empty()) {
    slot = mFreeSlots.back();
    mFreeSlots.pop_back();
  } else {
    slot = static_cast<int32_t>(mSlots.size());
    mSlots.emplace_back();
  }
  mSlots[static_cast<size_t>(slot)] = EffectSlot{&effect, sLastSerial};
  effect.mId = ParticleEffectId{slot, sLastSerial};
}

void ParticleManager::DropId(const ParticleEffect& effect) {
  const ParticleEffectId id = effect.mId;
  if (FindEffect(id) != &effect) return;
  mSlots[static_cast<size_t>(id.slot)] = EffectSlot{};
  mFreeSlots.push_back(id.slot);
}

void ParticleManager::ReleaseEffect(ParticleEffect* effect) {
  if (effect == nullptr) return;
  ReleaseNode(mLive.Find(PointerKey{effect}));
}

void ParticleManager::ReleaseNode(BLMapTree<PointerKey, ParticleEffect*>::Node* node) {
  if (node == nullptr) return;
  ParticleEffect* effect = node->mValue;
  if (mListener != nullptr) mListener->OnEffectReleased(effect);
  mLive.RemoveNode(node);
  DropId(*effect);
  delete effect;
}

// The effects are walked in the order of their identifier slots: one array, read slot after
// slot, instead of the live registry's tree, whose nodes lie wherever they were allocated (with
// thousands of fires the tree's walk alone cost more than a tenth of the frame). An effect made
// during the walk takes a free slot or a new one at the end, and is updated this frame when the
// walk has not passed it yet, as one inserted into the tree was; an effect released during the
// walk leaves its slot empty at once. Each effect's first cache line is asked for a few slots
// ahead, so that the misses overlap.
void ParticleManager::Update() {
  constexpr size_t kAhead = 8;
  for (size_t slot = 0; slot < mSlots.size(); ++slot) {
    if (slot + kAhead < mSlots.size())
      if (const ParticleEffect* ahead = mSlots[slot + kAhead].effect) __builtin_prefetch(ahead);
    ParticleEffect* effect = mSlots[slot].effect;
    if (effect == nullptr || effect->IsSuspended()) continue;
    effect->Update();
    if (effect->GetAutoRelease() && effect->HasFinishedFlag() && mSlots[slot].effect == effect) ReleaseEffect(effect);
  }
}

void ParticleManager::CollectRenderObjects() {
  if (mHost == nullptr) return;
  const bool haze = mHost->HasHazePass();
  const bool deferred = mHost->HasDeferredRenderer();
  if (!haze && !deferred) return;
  for (auto* node = mLive.First(); node != nullptr; node = mLive.Next(node)) {
    const ParticleEffect* effect = node->mValue;
    if (effect->IsSuspended() || effect->HasFinishedFlag()) continue;
    for (auto* layerNode = effect->GetLayers().GetHead(); layerNode != nullptr; layerNode = layerNode->GetNext()) {
      ParticleLayer& layer = *layerNode->mValue;
      if (!layer.WasShownThisFrame()) continue;
      const ParticleEffectDesc& desc = layer.GetDescriptor();
      if (desc.mHaze) {
        if (haze) mHost->AddToHazePass(layer);
      } else if (desc.mLightingType == kParticleLightingDeferred) {
        if (deferred) mHost->AddToDeferredPass(layer);
      }
    }
  }
}

float ParticleManager::GetTimeStep() const {
  if (mHost == nullptr) return 0.0f;
  return mHost->GetFrameTime() * mHost->GetTimeScale();
}

float ParticleManager::GetBounceFactor() const { return mBounceVar != nullptr ? mBounceVar->GetFloat() : 0.3f; }

// ---- network identifiers ------------------------------------------------------------------

ParticleEffect* ParticleManager::FindByNetworkId(int id) const {
  auto* node = mNetwork.Find(id);
  return node != nullptr ? node->mValue : nullptr;
}

void ParticleManager::RegisterNetworkId(int id, ParticleEffect* effect) {
  if (mNetwork.Find(id) == nullptr) mNetwork.Insert(id, effect);
}

void ParticleManager::UnregisterNetworkId(int id, const ParticleEffect* effect) {
  auto* node = mNetwork.Find(id);
  if (node != nullptr && node->mValue == effect) mNetwork.RemoveNode(node);
}

void ParticleManager::ReleaseNetworkEffects() {
  // Every pass takes the first entry away: releasing its effect drops it, and an entry whose
  // effect is not (or no longer) live is dropped directly.
  while (auto* node = mNetwork.First()) {
    const int id = node->mKey;
    ParticleEffect* effect = node->mValue;
    if (IsLive(effect)) ReleaseEffect(effect);
    if (auto* stale = mNetwork.Find(id); stale != nullptr && stale->mValue == effect) mNetwork.RemoveNode(stale);
  }
}

// ---- shut-down and editor -----------------------------------------------------------------

void ParticleManager::DestroyAll() {
  while (auto* node = mLive.First()) {
    ParticleEffect* effect = node->mValue;
    mLive.RemoveNode(node);
    delete effect;
  }
  mSlots.clear();
  mFreeSlots.clear();
  mNetwork.Clear();
  for (auto* node = mTemplates.First(); node != nullptr; node = mTemplates.Next(node)) delete node->mValue;
  mTemplates.Clear();
  for (auto* node = mFailedTemplates.First(); node != nullptr; node = mFailedTemplates.Next(node)) delete node->mValue;
  mFailedTemplates.Clear();
  for (auto* node = mRetired.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mRetired.RemoveAll();
}

void ParticleManager::ShowAllLayers() {
  for (auto* node = mLive.First(); node != nullptr; node = mLive.Next(node)) node->mValue->SetVisible(true);
}

void ParticleManager::HideAllLayers() {
  for (auto* node = mLive.First(); node != nullptr; node = mLive.Next(node)) node->mValue->SetVisible(false);
}
