/*
 * Runs one effect as a list of heap-allocated layers that it owns, passing position, rotation and
 * control calls down to them and merging their boxes and stopped states in Update. A template
 * supplies the descriptors from which layers are built or re-initialised. The control methods
 * store the new value where the effect keeps one, then forward it to the layers. They also clear
 * mDormant, because Update may otherwise skip the layers for several frames. mLayerCount has to
 * change together with the list, since GetLayer trusts it as the bound for its walk.
 */
#include "particles/particle_effect.h"

#include <algorithm>
#include <optional>

#include "particles/effect_template.h"
#include "particles/particle_host.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"

ParticleEffect::ParticleEffect() = default;

ParticleEffect::~ParticleEffect() {
  // Only identifiers above 0 are ever registered, so the default of -1 has nothing to drop.
  if (mNetworkId > 0) {
    if (ParticleManager* manager = ParticleManager::Get()) manager->UnregisterNetworkId(mNetworkId, this);
  }
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mLayers.RemoveAll();
  mLayerCount = 0;
}

void ParticleEffect::BuildFromTemplate(const ParticleEffectTemplate& effectTemplate) {
  mDormant = false;
  // The name is taken only on this path; a rebuild of existing layers leaves it as it was.
  mName = effectTemplate.GetName();
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mLayers.RemoveAll();
  mLayerCount = 0;
  mSoft = effectTemplate.IsSoft();
  for (auto* node = effectTemplate.GetLayers().GetHead(); node != nullptr; node = node->GetNext())
    AddLayer()->Init(*node->mValue);
}

void ParticleEffect::RebuildFromTemplate(const ParticleEffectTemplate& effectTemplate) {
  mDormant = false;
  // With no layers to reuse this is a full build, which also takes over the template's name.
  if (mLayerCount == 0) {
    BuildFromTemplate(effectTemplate);
    return;
  }
  mSoft = effectTemplate.IsSoft();
  const int wanted = effectTemplate.GetLayerCount();
  while (mLayerCount > wanted) RemoveLayer(mLayers.GetHead()->mValue);
  // `desc` outlives the first loop on purpose. With 2 layers and 4 descriptors, the loop
  // re-initialises both layers and leaves `desc` at the third, and the last loop appends layers
  // for the third and fourth. With 3 layers and 2 descriptors, the head layer has gone already and
  // the other two take descriptors 0 and 1.
  auto* desc = effectTemplate.GetLayers().GetHead();
  for (auto* node = mLayers.GetHead(); node != nullptr && desc != nullptr; node = node->GetNext()) {
    node->mValue->Init(*desc->mValue);
    desc = desc->GetNext();
  }
  for (; desc != nullptr; desc = desc->GetNext()) AddLayer()->Init(*desc->mValue);
}

ParticleLayer* ParticleEffect::AddLayer() {
  mDormant = false;
  ParticleLayer* layer = new ParticleLayer();
  mLayers.AddTail(layer);
  // The layer gets its position, active flag and owner here, before the callers above run Init on
  // it.
  layer->SetPosition(mPosition);
  layer->SetActive(mActive);
  layer->SetOwner(this);
  ++mLayerCount;
  return layer;
}

void ParticleEffect::RemoveLayer(ParticleLayer* layer) {
  mDormant = false;
  auto* node = mLayers.Find(layer);
  // A layer that is not in this effect's list is left alone; one that is gets deleted, so the
  // caller's pointer is dead afterwards.
  if (node == nullptr) return;
  mLayers.RemoveNode(node);
  delete layer;
  --mLayerCount;
}

ParticleLayer* ParticleEffect::GetLayer(int index) const {
  if (index < 0 || index >= mLayerCount) return nullptr;
  auto* node = mLayers.GetHead();
  for (int i = 0; i < index; ++i) node = node->GetNext();
  return node->mValue;
}

void ParticleEffect::SetPosition(const eng::Vec3& position) {
  mDormant = false;
  mPosition = position;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->SetPosition(position);
}

void ParticleEffect::SetOrientation(const eng::Vec3& angles) {
  mDormant = false;
  mAngles = angles;
  mRotation = eng::EulerToMatrix(angles);
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext())
    node->mValue->SetOrientation(mAngles, mRotation);
}

void ParticleEffect::SetRotationMatrix(const eng::Mat3& rotation) {
  mDormant = false;
  mRotation = rotation;
  // Angles and matrix are kept in step whichever one is set. Several angle triples can describe
  // one rotation, so GetOrientation may answer other numbers than an earlier SetOrientation was
  // given.
  mAngles = eng::MatrixToEuler(rotation);
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->SetRotation(rotation);
}

void ParticleEffect::SetActive(bool active) {
  mDormant = false;
  mActive = active;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->SetActive(active);
}

void ParticleEffect::SetVisible(bool visible) {
  mDormant = false;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    ParticleLayer* layer = node->mValue;
    // Hiding reaches every layer, but showing leaves out those above the detail level: at level 1
    // a layer with mDetail 2 stays hidden, as Update would not advance it.
    if (!visible) layer->Hide();
    else if (layer->GetDescriptor().mDetail <= mDetailLevel) layer->Show();
  }
}

void ParticleEffect::Stop() {
  mDormant = false;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Stop();
}

void ParticleEffect::Freeze() {
  mDormant = false;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Freeze();
  mFrozen = true;
}

void ParticleEffect::Unfreeze() {
  mDormant = false;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Unfreeze();
  // Without this, Update would return at its first line and the thawed layers would never advance.
  mFinished = false;
  mFrozen = false;
}

void ParticleEffect::Restart() {
  mDormant = false;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Restart();
  mFinished = false;
}

void ParticleEffect::Reset() {
  mDormant = false;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    node->mValue->ResetParticles();
    node->mValue->Restart();
  }
  mFinished = false;
}

void ParticleEffect::Update() {
  if (mFinished) return;
  // A dormant effect that stayed in place and out of view would only walk layers that wait:
  // their memory is not touched (with thousands of fires out of view, that walk is most of the
  // frame). Its box from the last update holds every layer's, so a layer that comes into view
  // brings the box into view first.
  // Every change through the effect wakes it; a change made to a layer directly is taken up at
  // the latest by the walk every kDormantWalk-th frame.
  if (mDormant) {
    // Without a manager or host nothing can say that the box is out of view, so the full walk
    // below is done.
    const ParticleManager* manager = ParticleManager::Get();
    ParticleHost* host = manager != nullptr ? manager->GetHost() : nullptr;
    // SetPosition already wakes the effect; the comparison also catches a position written
    // directly by a friend class.
    const bool moved = mPosition.x != mDormantAt.x || mPosition.y != mDormantAt.y || mPosition.z != mDormantAt.z;
    // The count is raised first, so it covers each dormant frame: after a walk sets it to 0,
    // frames 1 to 7 may be skipped and the 8th walks the layers whatever the view says.
    if (++mDormantFrames < kDormantWalk && !moved && host != nullptr && !host->IsBoxVisible(mBounds)) return;
    mDormant = false;
  }
  mDormantFrames = 0;
  // Held in an optional so that the scope, when made, lasts to the end of the function and covers
  // every layer's update. A child effect makes none and so leaves the generator of its parent in
  // place.
  std::optional<ParticleRandomScope> ownNumbers;
  if (mDepth == 0) ownNumbers.emplace(mRandom);
  // The box starts as a point, so it always contains the effect's position: at the origin, a layer
  // box from (1,1,1) to (2,2,2) gives (0,0,0) to (2,2,2).
  mBounds = {mPosition, mPosition};
  bool allStopped = true;
  bool allDormant = true;
  int walked = 0;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    ParticleLayer* layer = node->mValue;
    if (layer->GetDescriptor().mDetail > mDetailLevel) continue;
    // The call must stay outside any short-circuit on allStopped, because it is what advances the
    // layer.
    if (!layer->Update()) allStopped = false;
    allDormant = allDormant && layer->IsDormantOutOfView();
    ++walked;
    GrowBox(mBounds, layer->GetBounds().min);
    GrowBox(mBounds, layer->GetBounds().max);
  }
  // With no layer within the detail level allStopped is still true, so such an effect finishes at
  // its first walk instead of going dormant.
  if (allStopped) mFinished = true;
  mDormant = !mFinished && walked > 0 && allDormant;
  mDormantAt = mPosition;
}

// Finished once no layer within the detail level can emit again: every such layer is stopped
// and none is continuous or restarts itself. An effect with such a layer never counts as
// finished here, even when stopped; the manager's auto-release looks at the stopped flags only.
bool ParticleEffect::IsFinished() const {
  if (mFinished || mLayerCount == 0) return true;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    const ParticleLayer* layer = node->mValue;
    const ParticleEffectDesc& desc = layer->GetDescriptor();
    if (desc.mDetail > mDetailLevel) continue;
    if (!layer->IsStopped() || desc.mType == kParticleContinuous || desc.mRestart) return false;
  }
  return true;
}

void ParticleEffect::SetDetailLevel(int level) {
  // Comes before the early return, so even a call with the current level wakes the effect.
  mDormant = false;
  if (level == mDetailLevel) return;
  mDetailLevel = level;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    ParticleLayer* layer = node->mValue;
    // A child slot can be empty, hence the null test; each child passes the level on to its own
    // layers in the same way.
    for (int i = 0; i < layer->GetChildSlotCount(); ++i)
      if (ParticleEffect* child = layer->GetChild(i)) child->SetDetailLevel(level);
    // Going from level 2 to 1 hides a layer with mDetail 2, while one with mDetail 1 is shown
    // unless it is stopped or frozen.
    if (layer->GetDescriptor().mDetail > level) layer->Hide();
    else if (!layer->IsStopped() && !layer->IsFrozen()) layer->Show();
  }
}

int ParticleEffect::GetRenderedCount() const {
  int count = 0;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) count += node->mValue->GetRenderedCount();
  return count;
}

int ParticleEffect::CountLiveParticles() const {
  int count = 0;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) count += node->mValue->GetLiveCount();
  return count;
}

void ParticleEffect::SetLightsVisible(bool visible) {
  mDormant = false;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    // A layer need not have a light, so null is skipped.
    if (ParticleLight* light = node->mValue->GetLight()) light->SetEnabled(visible);
  }
}

void ParticleEffect::SetNetworkId(int id) {
  ParticleManager* manager = ParticleManager::Get();
  // A new identifier replaces the old registration, so no entry is left pointing here.
  if (manager != nullptr && mNetworkId > 0 && mNetworkId != id) manager->UnregisterNetworkId(mNetworkId, this);
  // Changing 5 to 7 drops entry 5 and registers 7; changing 5 to -1 only drops entry 5. Without a
  // manager the number is stored but not registered.
  mNetworkId = id;
  if (manager != nullptr && id > 0) manager->RegisterNetworkId(id, this);
}
