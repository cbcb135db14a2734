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
  if (mNetworkId > 0) {
    if (ParticleManager* manager = ParticleManager::Get()) manager->UnregisterNetworkId(mNetworkId, this);
  }
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mLayers.RemoveAll();
  mLayerCount = 0;
}

void ParticleEffect::BuildFromTemplate(const ParticleEffectTemplate& effectTemplate) {
  mName = effectTemplate.GetName();
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mLayers.RemoveAll();
  mLayerCount = 0;
  mSoft = effectTemplate.IsSoft();
  for (auto* node = effectTemplate.GetLayers().GetHead(); node != nullptr; node = node->GetNext())
    AddLayer()->Init(*node->mValue);
}

void ParticleEffect::RebuildFromTemplate(const ParticleEffectTemplate& effectTemplate) {
  if (mLayerCount == 0) {
    BuildFromTemplate(effectTemplate);
    return;
  }
  mSoft = effectTemplate.IsSoft();
  const int wanted = effectTemplate.GetLayerCount();
  while (mLayerCount > wanted) RemoveLayer(mLayers.GetHead()->mValue);
  auto* desc = effectTemplate.GetLayers().GetHead();
  for (auto* node = mLayers.GetHead(); node != nullptr && desc != nullptr; node = node->GetNext()) {
    node->mValue->Init(*desc->mValue);
    desc = desc->GetNext();
  }
  for (; desc != nullptr; desc = desc->GetNext()) AddLayer()->Init(*desc->mValue);
}

ParticleLayer* ParticleEffect::AddLayer() {
  ParticleLayer* layer = new ParticleLayer();
  mLayers.AddTail(layer);
  layer->SetPosition(mPosition);
  layer->SetActive(mActive);
  layer->SetOwner(this);
  ++mLayerCount;
  return layer;
}

void ParticleEffect::RemoveLayer(ParticleLayer* layer) {
  auto* node = mLayers.Find(layer);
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
  mPosition = position;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->SetPosition(position);
}

void ParticleEffect::SetOrientation(const eng::Vec3& angles) {
  mAngles = angles;
  mRotation = eng::EulerToMatrix(angles);
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext())
    node->mValue->SetOrientation(mAngles, mRotation);
}

void ParticleEffect::SetRotationMatrix(const eng::Mat3& rotation) {
  mRotation = rotation;
  mAngles = eng::MatrixToEuler(rotation);
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->SetRotation(rotation);
}

void ParticleEffect::SetActive(bool active) {
  mActive = active;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->SetActive(active);
}

void ParticleEffect::SetVisible(bool visible) {
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    ParticleLayer* layer = node->mValue;
    if (!visible) layer->Hide();
    else if (layer->GetDescriptor().mDetail <= mDetailLevel) layer->Show();
  }
}

void ParticleEffect::Stop() {
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Stop();
}

void ParticleEffect::Freeze() {
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Freeze();
  mFrozen = true;
}

void ParticleEffect::Unfreeze() {
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Unfreeze();
  mFinished = false;
  mFrozen = false;
}

void ParticleEffect::Restart() {
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Restart();
  mFinished = false;
}

void ParticleEffect::Reset() {
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    node->mValue->ResetParticles();
    node->mValue->Restart();
  }
  mFinished = false;
}

void ParticleEffect::Update() {
  if (mFinished) return;
  std::optional<ParticleRandomScope> ownNumbers;
  if (mDepth == 0) ownNumbers.emplace(mRandom);
  mBounds = {mPosition, mPosition};
  bool allStopped = true;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    ParticleLayer* layer = node->mValue;
    if (layer->GetDescriptor().mDetail > mDetailLevel) continue;
    if (!layer->Update()) allStopped = false;
    GrowBox(mBounds, layer->GetBounds().min);
    GrowBox(mBounds, layer->GetBounds().max);
  }
  if (allStopped) mFinished = true;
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
  if (level == mDetailLevel) return;
  mDetailLevel = level;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    ParticleLayer* layer = node->mValue;
    for (int i = 0; i < layer->GetChildSlotCount(); ++i)
      if (ParticleEffect* child = layer->GetChild(i)) child->SetDetailLevel(level);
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
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    if (ParticleLight* light = node->mValue->GetLight()) light->SetEnabled(visible);
  }
}

void ParticleEffect::SetNetworkId(int id) {
  ParticleManager* manager = ParticleManager::Get();
  // A new identifier replaces the old registration, so no entry is left pointing here.
  if (manager != nullptr && mNetworkId > 0 && mNetworkId != id) manager->UnregisterNetworkId(mNetworkId, this);
  mNetworkId = id;
  if (manager != nullptr && id > 0) manager->RegisterNetworkId(id, this);
}
