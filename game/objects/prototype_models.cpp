// A prototype's persistent model (a hidden entity that keeps the model and its animations
// resident while the prototype lives) and its animation settings, rebuilt from the sequences the
// model really has.
#include "game/objects/prototype_models.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "engine/profiling.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_data_files.h"

namespace {

// Held but not deleted here. It may be null, so each use in these functions is guarded by a null
// test, directly or through an entity that only a host could have made.
PrototypeModelHost* gHost = nullptr;

constexpr const char* kEmptyModel = "mod:Models/Objects/Misc/empty.MODEL";
constexpr const char* kDefaultPersonAnimations = "mod:Models/Persons/adult_anim.anim";
// Far outside every map.
const eng::Vec3 kPersistentPosition{-65500.0f, 65500.0f, -65500.0f};

// The model name in narrow text, at most 1024 bytes.
std::string NarrowModelName(const BLWString& name) {
  std::string narrow = name.ToNarrow().GetText();
  if (narrow.size() > 1024) narrow.resize(1024);
  return narrow;
}

// The scene's default setting of that name, or null.
const AnimationInfo* DefaultSetting(const BLString& name) {
  const EScene* scene = EScene::Get();
  return scene != nullptr ? scene->FindAnimationInfo(name.GetText()) : nullptr;
}

// "none" stands for the absence of an animation, in any letter case. FindAnimation gives null for
// it, while GetAnimateAlways and GetForceUnique answer true.
bool IsNone(const BLString& name) { return BLAnsiCompareNoCase(name.GetText(), "none") == 0; }

// Whether the two skeletons have the same bones, by name, in the same order.
bool SameBones(const eng::Skeleton& a, const eng::Skeleton& b) {
  // Two skeletons without joints do not count as the same. The size test also keeps the index into
  // b within range in the loop below.
  if (a.joints.empty() || a.joints.size() != b.joints.size()) return false;
  for (std::size_t i = 0; i < a.joints.size(); ++i)
    if (a.joints[i].name != b.joints[i].name) return false;
  return true;
}

// Whether the prototype names animations and the entity's own clips (its first sequence set)
// hold every one of them, letter case ignored.
template <typename AnimationMap>
bool OwnClipsCoverPrototypeAnimations(const eng::ModelEntity& entity, const AnimationMap& animations) {
  if (entity.GetSequenceSetCount() < 1 || entity.GetSequenceSet(0) == nullptr) return false;
  const std::vector<eng::AnimationClip>& clips = entity.GetSequenceSet(0)->GetAnimations();
  // Counts the real names, so that a prototype with no animations, or only "none", yields false
  // instead of passing because nothing was missing.
  int named = 0;
  for (const auto& entry : animations) {
    const auto& name = entry.first;
    if (IsNone(name)) continue;
    ++named;
    const bool found = std::any_of(clips.begin(), clips.end(), [&](const eng::AnimationClip& clip) {
      return BLAnsiCompareNoCase(clip.name.c_str(), name.GetText()) == 0;
    });
    if (!found) return false;
  }
  return named > 0;
}

}  // namespace

void SetPrototypeModelHost(PrototypeModelHost* host) { gHost = host; }
PrototypeModelHost* GetPrototypeModelHost() { return gHost; }

// --- The persistent model ---

void Prototype::CreatePersistentModel() {
  // A second call does nothing while the entity exists. Without a host nothing is recorded, so a
  // later call can still make the model.
  if (mPersistentEntity != nullptr || gHost == nullptr) return;
  eng::ProfileScope profile("CreatePersistentModel");
  const std::string model = NarrowModelName(mModelName);
  // A particle effect gets no entity: mPersistentEntity stays null, and RemovePersistentModel then
  // has nothing to remove.
  if (mIsParticle) {
    gHost->CacheParticleEffect(model.c_str());
    return;
  }
  eng::Entity* entity = nullptr;
  {
    eng::ProfileScope create("CreateEntity");
    entity = gHost->CreateModelEntity(kPersistentEntityKind, kPersistentPosition, model.c_str());
  }
  // A missing model is replaced by the empty one, so the prototype still has an entity. If that
  // fails too, mPersistentEntity stays null and the next call tries again.
  if (entity == nullptr) {
    BLConsolePrintf("!Model not found: %s", model.c_str());
    entity = gHost->CreateModelEntity(kPersistentEntityKind, kPersistentPosition, kEmptyModel);
    if (entity == nullptr) return;
  }
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(entity)) shown->SetVisibleBitmask(0);
  entity->SetThinkFunctionStatus(false);
  mPersistentEntity = entity;
  // Forced, because the new entity needs the people's sequence set attached and the settings must
  // index the sets of this very entity, even if they were built before.
  if (mKind == PT_PERSON) PrototypeAnimations(entity, true);
}

void Prototype::RemovePersistentModel() {
  if (mPersistentEntity == nullptr) return;
  if (gHost != nullptr) gHost->RemoveEntity(mPersistentEntity);
  mPersistentEntity = nullptr;
}

// --- The animation settings ---

void Prototype::PrototypeAnimations(eng::Entity* entity, bool force) {
  // After the first build only force rebuilds the settings. A null entity is allowed here: the
  // cast gives null and nothing is attached.
  if (!force && mAnimationsBuilt) {
    // Settings built already: the entity takes the sets they index, unless it has them.
    auto* shown = dynamic_cast<eng::ModelEntity*>(entity);
    // A count of 1 means the entity has only its own clips. The recorded sets are added in their
    // original order, because mSetIndex counts positions: a setting with mSetIndex 1 needs the
    // people's set in second place. An entity that already has more sets is left alone, or they
    // would be attached twice.
    if (shown != nullptr && shown->GetSequenceSetCount() == 1)
      for (const std::shared_ptr<const eng::Model>& set : mAddedSequenceSets) shown->AddSequenceSet(set);
    return;
  }
  mAddedSequenceSets.clear();
  eng::ProfileScope profile("PrototypeAnimations");
  const std::string model = NarrowModelName(mModelName);
  eng::Entity* temporary = nullptr;
  // Without an entity from the caller, a temporary one is made just to read the model's sequences;
  // it is removed again at the end.
  if (entity == nullptr && gHost != nullptr) {
    eng::ProfileScope create("CreateEntity");
    temporary = gHost->CreateModelEntity(2, eng::Vec3{}, model.c_str());
    entity = temporary;
  }
  auto* shown = dynamic_cast<eng::ModelEntity*>(entity);
  if (shown != nullptr && shown->HasAnimationConfig()) {
    bool defaultsApply = false;
    // Animals bring their own rig and clips; the people's default set is for people only.
    const auto* person = dynamic_cast<const PersonPrototype*>(this);
    const bool animal = person != nullptr && person->mRole == 5;  // the animal role
    if (mKind == PT_PERSON && !animal) {
      std::shared_ptr<eng::Model> set = eng::LoadSequenceSet(kDefaultPersonAnimations);
      if (set != nullptr && set->IsSkinned()) {
        if (shown->GetModel()->IsSkinned() && SameBones(shown->GetModel()->GetSkeleton(), set->GetSkeleton())) {
          // The set goes behind the entity's own, so with one own set it gets index 1. It is also
          // remembered in mAddedSequenceSets for entities that come after the settings are built.
          shown->AddSequenceSet(set);
          mAddedSequenceSets.push_back(set);
          defaultsApply = true;
        } else if (!OwnClipsCoverPrototypeAnimations(*shown, mAnimations)) {
          // A model of a rig of its own (the rescue dog, the stretcher pair) that brings every
          // clip its prototype names never needed the people's set; only a person left without
          // clips it names is at fault.
          BLConsolePrintf("?Cannot add default animation set to %s: incompatible bone structure?",
                          mName.ToNarrow().GetText());
        }
      }
    }
    // Every setting is first marked invalid, and each sequence found below puts a valid one in its
    // place. What is still invalid afterwards is erased: with settings "walk" and "wave" and a
    // model that has only "walk", "wave" is reported and dropped.
    for (auto& [name, setting] : mAnimations) setting.mValid = false;
    const bool unique = mKind == PT_PERSON || mKind == PT_VEHICLE;
    for (int s = 0; s < shown->GetSequenceSetCount(); ++s) {
      const eng::Model* set = shown->GetSequenceSet(s);
      const std::vector<eng::AnimationClip>& sequences = set->GetAnimations();
      for (std::size_t q = 0; q < sequences.size(); ++q) {
        AnimationSetting made;
        made.mName = BLString(sequences[q].name.c_str());
        made.mSetIndex = s;
        made.mSequenceIndex = static_cast<int32_t>(q);
        made.mSequenceType = set->GetSequenceType();
        made.mFromDefaults = false;
        made.mValid = true;
        made.mMode = 1;
        made.mSpeed = 1.0f;
        made.mAnimateAlways = unique;
        made.mForceUnique = unique;
        // The scene's defaults are consulted only when the people's set was really attached;
        // otherwise the plain values above stand.
        if (const AnimationInfo* defaults = defaultsApply ? DefaultSetting(made.mName) : nullptr) {
          made.mMode = defaults->mMode;
          made.mSpeed = defaults->mSpeed;
          made.mAnimateAlways = defaults->mAnimateAlways;
          made.mForceUnique = defaults->mForceUnique;
          made.mFromDefaults = true;
        }
        // The prototype's own values override the defaults; a later sequence of the same name
        // takes them over from the earlier one.
        if (auto old = mAnimations.find(made.mName); old != mAnimations.end()) {
          // Only these four values carry over; the set and sequence indices are those of the
          // current sequence. If "walk" is in sets 0 and 1, the setting ends with mSetIndex 1.
          // mFromDefaults is not touched, so a speed of 1.5 kept over a default of 1.0 still
          // counts as based on the defaults and AnimationDiffersFromDefault can compare the two.
          made.mMode = old->second.mMode;
          made.mSpeed = old->second.mSpeed;
          made.mAnimateAlways = old->second.mAnimateAlways;
          made.mForceUnique = old->second.mForceUnique;
          // The old entry must go first, since emplace does not overwrite an existing key, and its
          // values must be copied before that, since erasing invalidates the iterator.
          mAnimations.erase(old);
        }
        mAnimations.emplace(made.mName, made);
      }
    }
  }
  // If no animated model was examined, the marking above did not run and the entries are judged by
  // the flags they already had.
  for (auto it = mAnimations.begin(); it != mAnimations.end();) {
    if (it->second.mValid) {
      ++it;
      continue;
    }
    BLConsolePrintf("!Animation %s is no longer valid", it->first.GetText());
    it = mAnimations.erase(it);
  }
  if (temporary != nullptr) gHost->RemoveEntity(temporary);
  mAnimationsBuilt = true;
}

AnimationSetting* Prototype::FindAnimation(const BLString& name) {
  if (IsNone(name)) return nullptr;
  auto it = mAnimations.find(name);
  // The pointer leads into mAnimations. Do not keep it across a rebuild, which erases and remakes
  // even the settings that survive.
  return it != mAnimations.end() ? &it->second : nullptr;
}

const AnimationSetting* Prototype::FindAnimation(const BLString& name) const {
  return const_cast<Prototype*>(this)->FindAnimation(name);
}

void Prototype::SetAnimationMode(const BLString& name, int32_t mode) {
  // An unknown name is ignored; the setters never add an entry.
  if (AnimationSetting* setting = FindAnimation(name)) setting->mMode = mode;
}
int32_t Prototype::GetAnimationMode(const BLString& name) const {
  const AnimationSetting* setting = FindAnimation(name);
  return setting != nullptr ? setting->mMode : 0;
}
void Prototype::SetAnimationSpeed(const BLString& name, float speed) {
  if (AnimationSetting* setting = FindAnimation(name)) setting->mSpeed = speed;
}
float Prototype::GetAnimationSpeed(const BLString& name) const {
  const AnimationSetting* setting = FindAnimation(name);
  // An unknown name or "none" gives normal speed, the same value a new setting starts with.
  return setting != nullptr ? setting->mSpeed : 1.0f;
}
void Prototype::SetAnimateAlways(const BLString& name, bool on) {
  if (AnimationSetting* setting = FindAnimation(name)) setting->mAnimateAlways = on;
}
bool Prototype::GetAnimateAlways(const BLString& name) const {
  // "none" must be tested first: FindAnimation returns null for it as for an unknown name, but an
  // unknown name gives false here.
  if (IsNone(name)) return true;
  const AnimationSetting* setting = FindAnimation(name);
  return setting != nullptr && setting->mAnimateAlways;
}
void Prototype::SetForceUnique(const BLString& name, bool on) {
  if (AnimationSetting* setting = FindAnimation(name)) setting->mForceUnique = on;
}
bool Prototype::GetForceUnique(const BLString& name) const {
  if (IsNone(name)) return true;
  const AnimationSetting* setting = FindAnimation(name);
  return setting != nullptr && setting->mForceUnique;
}

bool Prototype::HasAnimationOfType(int32_t type) const {
  for (const auto& [name, setting] : mAnimations)
    if (setting.mSequenceType == type) return true;
  return false;
}

bool Prototype::AnimationDiffersFromDefault(const AnimationSetting* setting) const {
  // True also for a null setting, and below when no scene or no default of that name exists:
  // without a default to compare with, the setting counts as its own.
  if (setting == nullptr || !setting->mFromDefaults) return true;
  const AnimationInfo* defaults = DefaultSetting(setting->mName);
  if (defaults == nullptr) return true;
  // Speeds up to 0.05 apart count as equal, and the tiny extra margin absorbs float rounding. With
  // a default of 1.0, 1.05 is no difference but 1.06 is. The other three values must match
  // exactly.
  return std::fabs(defaults->mSpeed - setting->mSpeed) > 0.05f + 1e-6f || defaults->mMode != setting->mMode ||
         defaults->mAnimateAlways != setting->mAnimateAlways || defaults->mForceUnique != setting->mForceUnique;
}

// --- Editor setters of the surface settings ---

void Prototype::ApplyToPreview() {
  // Outside the editor, or without a persistent entity, the setters below only store their value.
  if (gHost != nullptr && mPersistentEntity != nullptr && gHost->EditorExists())
    gHost->ApplyPrototypeToEntity(mPersistentEntity, *this, true);
}

void Prototype::SetSpecExp(float value) {
  // The field is set before the call, because ApplyToPreview hands the whole prototype to the
  // host, which would otherwise get the old value. The same order holds in the setters below.
  mSpecExp = value;
  ApplyToPreview();
}
void Prototype::SetSpecMul(float value) {
  mSpecMul = value;
  ApplyToPreview();
}
void Prototype::SetUseCustomThreshold(bool on) {
  mUseCustomThreshold = on;
  ApplyToPreview();
}
void Prototype::SetCustomThreshold(float value) {
  mCustomThreshold = value;
  ApplyToPreview();
}
