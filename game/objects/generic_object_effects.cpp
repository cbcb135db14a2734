// Particle-effect control of game objects made from particle prototypes: start, stop, pause and
// resume (mirrored to peers by a host), and scaling from the base values captured when the
// object was set up, so that factors never compound.
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/object_sounds.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/effect_desc.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"

namespace {

ParticleEffect* EffectOf(eng::Entity* entity) {
  auto* emitter = dynamic_cast<Emitter_cl*>(entity);
  return emitter != nullptr ? emitter->GetEffect() : nullptr;
}

// Which base value feeds which descriptor field.
enum BaseValue { kBirthRate = 0, kSpeedStart, kSpeedEnd, kSizeStart, kSizeEnd };

}  // namespace

ParticleEffect* EGenericObject::GetParticleEffect() const {
  if (mPrototype == nullptr || !mPrototype->mIsParticle) return nullptr;
  return EffectOf(mEntity);
}

namespace {

void SendEffectEvent(int type, int32_t id) {
  if (GetSceneGameSession().IsHostSession()) GetSceneNetEvents().QueueParticleEffectEvent(type, id);
}

// Fills a descriptor from each layer, lets `change` replace fields, and applies it to the layer.
template <class Change>
void ChangeLayers(ParticleEffect* effect, const std::vector<std::array<float, 5>>& base, Change change) {
  if (effect == nullptr) return;
  for (int i = 0; i < effect->GetLayerCount(); ++i) {
    ParticleLayer* layer = effect->GetLayer(i);
    if (layer == nullptr) continue;
    ParticleEffectDesc desc;
    layer->CopyDescriptor(desc);
    // A layer added after the base values were taken has none: it keeps its own.
    const std::array<float, 5>* values = static_cast<std::size_t>(i) < base.size() ? &base[static_cast<std::size_t>(i)] : nullptr;
    if (!change(desc, values)) continue;
    layer->ApplyParameters(desc);
  }
}

}  // namespace

void EGenericObject::ControlEffect(void (ParticleEffect::*operation)(), int eventType) {
  ParticleEffect* effect = GetParticleEffect();
  if (effect == nullptr) return;
  (effect->*operation)();
  SendEffectEvent(eventType, GetId());
}

void EGenericObject::StartEffects() { ControlEffect(&ParticleEffect::Restart, kNetEventStartParticleEffect); }
void EGenericObject::StopEffects() { ControlEffect(&ParticleEffect::Stop, kNetEventStopParticleEffect); }
void EGenericObject::PauseEffects() { ControlEffect(&ParticleEffect::Freeze, kNetEventPauseParticleEffect); }
void EGenericObject::ResumeEffects() { ControlEffect(&ParticleEffect::Unfreeze, kNetEventResumeParticleEffect); }

void EGenericObject::ScaleEffectBirthRate(float factor) {
  ChangeLayers(GetParticleEffect(), mEffectBaseValues, [factor](ParticleEffectDesc& desc, const std::array<float, 5>* base) {
    if (base == nullptr) return false;
    desc.mBirthRate = (*base)[kBirthRate] * factor;
    return true;
  });
}

namespace {

// The curve a layer draws speeds or sizes from, scaled as its start and end values were: the
// factor times its scale at model load (left alone without a kept scale).
void ScaleLayerCurve(ParticleCurve& curve, const std::vector<std::array<float, 2>>& loaded, size_t layer, int which,
                     float factor) {
  if (layer < loaded.size()) curve.mScale = loaded[layer][static_cast<size_t>(which)] * factor;
}

}  // namespace

void EGenericObject::ScaleEffectSpeed(float factor) {
  ChangeLayers(GetParticleEffect(), mEffectBaseValues, [&](ParticleEffectDesc& desc, const std::array<float, 5>* base) {
    if (base == nullptr) return false;
    const auto index = static_cast<size_t>(base - mEffectBaseValues.data());
    desc.mSpeedStart = (*base)[kSpeedStart] * factor;
    desc.mSpeedEnd = (*base)[kSpeedEnd] * factor;
    ScaleLayerCurve(desc.mSpeedCurve, mEffectCurveScales, index, 0, factor);
    return true;
  });
}

void EGenericObject::ScaleEffectSize(float factor) {
  ChangeLayers(GetParticleEffect(), mEffectBaseValues, [&](ParticleEffectDesc& desc, const std::array<float, 5>* base) {
    if (base == nullptr) return false;
    const auto index = static_cast<size_t>(base - mEffectBaseValues.data());
    desc.mSizeStart = (*base)[kSizeStart] * factor;
    desc.mSizeEnd = (*base)[kSizeEnd] * factor;
    ScaleLayerCurve(desc.mSizeCurve, mEffectCurveScales, index, 1, factor);
    return true;
  });
}

void EGenericObject::SetEffectDirection(const eng::Vec4& direction) {
  // Our descriptor keeps the direction as three numbers; the fourth has no field to go to.
  ChangeLayers(GetParticleEffect(), mEffectBaseValues, [&direction](ParticleEffectDesc& desc, const std::array<float, 5>*) {
    desc.mDirection = {direction.x, direction.y, direction.z};
    return true;
  });
}

bool EGenericObject::IsEffectFinished() const {
  const ParticleEffect* effect = GetParticleEffect();
  if (mPrototype == nullptr || !mPrototype->mIsParticle) return true;
  return effect != nullptr && effect->HasFinishedFlag();
}

bool EGenericObject::HasEffectEnded() const {
  const ParticleEffect* effect = GetParticleEffect();
  return effect != nullptr && effect->IsFinished();
}

void EGenericObject::PauseChildEffects(int32_t childId) {
  EChildPart* const* found = mChildren.FindValue(childId);
  if (found == nullptr || *found == nullptr || !(*found)->emitter) return;
  if (ParticleEffect* effect = EffectOf((*found)->entity)) effect->Freeze();
}

bool EGenericObject::GetChildPartState(int32_t childId) const {
  EChildPart* const* found = mChildren.FindValue(childId);
  return found != nullptr && *found != nullptr && (*found)->enabled;
}

bool ExecuteObjectNetEvent(int type, int32_t objectId, uint32_t handle) {
  EScene* scene = EScene::Get();
  EGenericObject* object = scene != nullptr ? scene->FindGenericObject(objectId) : nullptr;
  if (object == nullptr) return false;
  switch (type) {
    case kNetEventStartParticleEffect: object->StartEffects(); return true;
    case kNetEventStopParticleEffect: object->StopEffects(); return true;
    case kNetEventPauseParticleEffect: object->PauseEffects(); return true;
    case kNetEventResumeParticleEffect: object->ResumeEffects(); return true;
    case kNetEventAttachSound: object->AddSound(handle); return true;
    case kNetEventUnattachSound: object->RemoveSound(handle); return true;
    default: return false;
  }
}
