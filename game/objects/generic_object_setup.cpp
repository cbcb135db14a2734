// Set-up and animations of a game object: the completion of a new object (model, selection
// ring, effect base values), the animation controller with the default animation, animations by
// name with the step phase carried between walking and running, the animations of child parts,
// the static-object mark and the per-tick dispatch.
#include <cstring>

#include "baselib/codepage.h"
#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "engine/profiling.h"
#include "engine/render/model_entity.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_stored.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "particles/effect_desc.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"

namespace {

// zq_detaillevel of the program (2 where it has none).
int DetailLevel() {
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* level = manager != nullptr ? manager->Find("zq_detaillevel") : nullptr;
  return level != nullptr ? level->GetInt() : 2;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  return std::strlen(text) >= length && BLAnsiCompareNoCase(BLString(text).Left(static_cast<int>(length)).GetText(), prefix) == 0;
}

// A walking or running animation, whose step phase carries over.
bool IsStepAnimation(const char* name) {
  return name != nullptr && (StartsWithNoCase(name, "run") || StartsWithNoCase(name, "walk"));
}

// The prototype's animation entry of that name (null for none).
const AnimationSetting* FindAnimation(const Prototype* prototype, const char* name) {
  return prototype != nullptr && name != nullptr ? prototype->GetAnimationSetting(name) : nullptr;
}

// Whether the animation set has entries of the vertex (1) and the skeletal (2) kind.
void AnimationKinds(const Prototype& prototype, bool& vertex, bool& skeletal) {
  vertex = prototype.HasAnimationOfType(1);
  skeletal = prototype.HasAnimationOfType(2);
}

// The start position of a new animation: 0, or a random point for plain objects whose animation
// loops in mode 1 (so that a row of trees does not sway in step).
float StartPosition(uint32_t kind, const AnimationSetting& entry) {
  return kind == AK_OBJECT && entry.mMode == 1 ? BLRand15Range(0.0f, 1.0f) : 0.0f;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Set-up
// ------------------------------------------------------------------------------------------

void EGenericObject::Initialize() {
  if (mEntity == nullptr) LoadModel(nullptr);
  const EScene* scene = EScene::Get();
  const bool readingSave = scene != nullptr && scene->mLoadingArchive;
  if (WantsBlobShadow() && !readingSave) SetBlobShadow(1.0f);
  if (GetSceneGameSession().Exists() && IsSquadUnit()) CreateSelectionRing();
  if (IsParticlePrototype() && mEntity != nullptr) {
    if (ParticleEffect* effect = GetParticleEffect()) {
      mEffectBaseValues.clear();
      mEffectCurveScales.clear();
      for (int index = 0; index < effect->GetLayerCount(); ++index) {
        ParticleEffectDesc desc;
        if (ParticleLayer* layer = effect->GetLayer(index)) layer->CopyDescriptor(desc);
        mEffectBaseValues.push_back({desc.mBirthRate, desc.mSpeedStart, desc.mSpeedEnd, desc.mSizeStart, desc.mSizeEnd});
        mEffectCurveScales.push_back({desc.mSpeedCurve.mScale, desc.mSizeCurve.mScale});
      }
      if (!effect->IsFinished()) effect->Restart();
    }
  }
  if (HasFlag(OF_HIDDEN)) SetEntityVisibleMask(0);
  mPhysicsDropOffset = 0.0f;
  mRingColour = 0;
  mTransportWreck = false;
  if (!readingSave) mTemperatureScale = GetAverageFireMaxTemperature();
  // A restored object stands where its record put it, which no move filed in the scene grid:
  // without this a loaded house, car or person is missing from every grid query (heat, sight,
  // collisions) until it moves, and a house never does.
  if (readingSave && !scene->mMakingShadow) RefileFootprint();
}

bool EGenericObject::WantsBlobShadow() const {
  return DetailLevel() > 0 && zq_fakeshadow.GetBool() && mPrototype != nullptr && mPrototype->mFakeShadow &&
         !mPrototype->mIsParticle;
}

void EGenericObject::UpdateStaticFlag() {
  const EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mLoadingArchive) return;
  const SceneGameSession& session = GetSceneGameSession();
  const int sessionKind = session.GetSessionKind();
  const bool clientInMatch =
      session.Exists() && session.IsMultiplayerSession() && !session.IsHostSession() &&
      (sessionKind == 6 || sessionKind == 10 || sessionKind == 11);
  const bool unnamed = mName.IsEmpty() || BLWideCompareNoCase(mName.GetText(), u"Unnamed") == 0;
  const bool animated = mPrototype != nullptr && (!mPrototype->mAnimations.empty() || mPrototype->mIsParticle);
  mStaticObject = !GetSceneEditor().Exists() && !clientInMatch &&
                  (mKind & (AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE)) == 0 && mFlags == 0 && !mIsRoadBlock &&
                  !mIsBarrierTape && !mIsJumpPad && !mIsHydrant && !mIsAreaLight && !mPhysicsDriven &&
                  mFireObjects.empty() && mChildren.GetCount() == 0 && mLights.empty() && mOwnerHouseID == -1 &&
                  unnamed && !animated && !mLinkEnabled && mPath == nullptr;
}

// ------------------------------------------------------------------------------------------
// Animations
// ------------------------------------------------------------------------------------------

void EGenericObject::SetupAnimations() {
  mAnimControl.Reset();
  auto* shown = dynamic_cast<eng::ModelEntity*>(mEntity);
  if (shown != nullptr && mPrototype != nullptr && !mPrototype->mAnimations.empty()) {
    bool vertex = false;
    bool skeletal = false;
    AnimationKinds(*mPrototype, vertex, skeletal);
    mAnimControl.Setup(shown, vertex, skeletal);
  }
  if (InGame() && mPrototype != nullptr && DetailLevel() <= 1) {
    const char16_t* folder = mPrototype->mFolder.GetText() != nullptr ? mPrototype->mFolder.GetText() : u"";
    if (BLWideCompareNoCase(folder, u"Trees") == 0 || BLWideCompareNoCase(folder, u"Bushes") == 0 ||
        BLWideCompareNoCase(folder, u"Plants") == 0) {
      SetAnimation("none", false, false, false);
      return;
    }
  }
  const EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mLoadingArchive && !scene->mMakingShadow) {
    // A savegame's object plays again what was playing, and keeps the animation name it stored.
    // It plays at once, without easing in over what the set-up played first: the saved game's
    // object had long left that behind, and an animation still easing out keeps the object's
    // animation from ending when the saved one's did.
    const BLString playing = RestoredAnimationOf(*this);
    if (!playing.IsEmpty()) {
      SetAnimation(playing, false, false, false);
    } else if (!mAnimationName.IsEmpty()) {
      SetAnimation(mAnimationName, true, false, false);
    } else {
      SetAnimation(mPrototype != nullptr ? mPrototype->mDefaultAnimation : BLString("none"), true, false, false);
    }
  } else if (mAnimationName.IsEmpty()) {
    SetAnimation(mPrototype != nullptr ? mPrototype->mDefaultAnimation : BLString("none"), true, false, false);
  } else {
    const BLString name = mAnimationName;
    mAnimationName = BLString();
    SetAnimation(name, true, false, false);
  }
}

void EGenericObject::SetAnimation(const BLString& name, bool blend, bool immediate, bool wait) {
  mAnimationBlend = blend;
  mAnimationImmediate = immediate;
  if (mKind == AK_PERSON && mPhysicsDriven) {
    mAuxString3 = name;
    return;
  }
  auto* shown = dynamic_cast<eng::ModelEntity*>(mEntity);
  if (shown == nullptr || !shown->HasAnimationConfig()) return;
  const auto* current = static_cast<const AnimationSetting*>(mCurrentAnimation);
  if (current != nullptr && IsStepAnimation(current->mName.GetText())) {
    const float length = mAnimControl.GetSequenceLength();
    mAnimationValue = length > 0.0f ? mAnimControl.GetSequencePosition() : 0.0f;
  }
  const char* text = name.GetText() != nullptr ? name.GetText() : "";
  if (BLAnsiCompareNoCase(text, "none") == 0) {
    if (current != nullptr) {
      mAnimControl.PauseAll();
      mCurrentAnimation = nullptr;
    }
  } else {
    const AnimationSetting* entry = FindAnimation(mPrototype, text);
    if (entry == nullptr) {
      mCurrentAnimation = nullptr;
    } else if (entry != current) {
      mAnimControl.Play(entry, blend, StartPosition(mKind, *entry));
      if (immediate) shown->AdvanceAnimation(0.0f);
      if (mAnimationValue > -1.0f && IsStepAnimation(text)) mAnimControl.SetSequencePosition(mAnimationValue);
      mCurrentAnimation = entry;
      mWaitForAnimation = wait && entry->mMode == 0;
    }
  }
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node))
    SetChildAnimation(*node->mValue, BLString());
}

void EGenericObject::SetChildAnimation(EChildPart& part, const BLString& name) {
  auto* shown = dynamic_cast<eng::ModelEntity*>(part.entity);
  if (!part.enabled) {
    if (shown != nullptr) shown->SetAnimConfig(nullptr);
    return;
  }
  if (mPrototype == nullptr || shown == nullptr) return;
  const PrototypeChild* child = nullptr;
  for (const PrototypeChild* candidate : mPrototype->mChildren)
    if (candidate != nullptr && candidate->mId == part.id) child = candidate;
  if (child == nullptr || child->mPrototype == nullptr || child->mNoAnimation) return;
  Prototype& childPrototype = *child->mPrototype;
  if (!part.animControl.IsBound()) {
    childPrototype.PrototypeAnimations(part.entity, false);
    part.animControl.Reset();
    if (!childPrototype.mAnimations.empty()) {
      bool vertex = false;
      bool skeletal = false;
      AnimationKinds(childPrototype, vertex, skeletal);
      part.animControl.Setup(shown, vertex, skeletal);
    }
  }
  BLString chosen = name;
  if (chosen.IsEmpty()) {
    const auto* current = static_cast<const AnimationSetting*>(mCurrentAnimation);
    chosen = current != nullptr ? current->mName : childPrototype.mDefaultAnimation;
  }
  const AnimationSetting* entry = FindAnimation(&childPrototype, chosen.GetText());
  if (entry != nullptr) part.animControl.Play(entry, false, StartPosition(mKind, *entry));
}

std::vector<float> EGenericObject::GetAnimationTimes() const {
  std::vector<float> times;
  if (mCurrentAnimation == nullptr) return times;
  times.push_back(mAnimControl.GetSequenceTime());
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node))
    times.push_back(node->mValue->animControl.GetSequenceTime());
  return times;
}

void EGenericObject::RestoreAnimationTimes(const std::vector<float>& times) {
  // The set-up played the animation again from its start, the children's with it; each goes on
  // from where it stood (a control clamps a time past the end of its sequence to that end).
  if (mCurrentAnimation == nullptr || times.empty()) return;
  mAnimControl.SetSequenceTime(times[0], false);
  size_t index = 1;
  for (auto* node = mChildren.First(); node != nullptr && index < times.size(); node = mChildren.Next(node), ++index) {
    EAnimControl& child = node->mValue->animControl;
    if (child.IsBound() && child.GetCurrentSlot() >= 0) child.SetSequenceTime(times[index], false);
  }
}

bool EGenericObject::HasAnimation(const char* name) const { return FindAnimation(mPrototype, name) != nullptr; }

bool EGenericObject::IsAnimationDone() const {
  if (mCurrentAnimation == nullptr) return true;
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node))
    if (node->mValue->animControl.IsPlaying()) return false;
  return !mAnimControl.IsPlaying();
}

void EGenericObject::FinishAnimations() {
  mAnimControl.FinishAll();
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node)) node->mValue->animControl.FinishAll();
}

// ------------------------------------------------------------------------------------------
// The per-tick dispatch
// ------------------------------------------------------------------------------------------

bool EGenericObject::TickObject() {
  static bool registered = false;
  if (!registered) {
    eng::GetProfiler().AddElement("GenericObject update");
    registered = true;
  }
  return IsClientSession(GetSceneGameSession()) ? ClientTick() : Tick();
}
