// Model loading and burn states of a game object: the entity made from the prototype's model
// (or its particle emitter), the empty model in place of one that cannot be loaded, the bounds
// from the model, the fire objects placed with it, the half-burned and fully burned models
// driven by the fire objects' energy, the explosion, the shader techniques of the object's
// state and the host's tick.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/technique.h"
#include "game/actors/ground_spot.h"
#include "game/missions/mission.h"
#include "game/objects/fire_child_data.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_shaders.h"
#include "game/objects/material.h"
#include "game/objects/object_sounds.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_fire_child.h"
#include "game/objects/prototype_models.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"

namespace {

// Null outside the game, so both burn paths (BurnTick and PlayExplosionSound) test the result
// before they report anything to the mission.
EMission* InGameMission() { return EGenericObject::InGame() ? GetSceneGameSession().GetMission() : nullptr; }

// Burnt down, by fire or by an explosion: the mission hears it under both its names.
void ReportBurnedDown(EMission& mission, EGenericObject* object) {
  mission.OnObjectBurnedDown(object);
  mission.OnObjectExploded(object);
}

// A prototype's wide name in the ANSI code page, at most 1024 bytes.
BLString NarrowName(const BLWString& name) {
  BLString narrow = name.ToNarrow();
  if (narrow.GetLength() > 1024) narrow = narrow.Left(1024);
  return narrow;
}

// Stands in for a null text pointer, so the result can go straight to a %s or to a call that
// expects a C string.
const char* Text(const BLString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// The length test keeps the pointer from running in front of a short name. Case does not matter:
// "crate.model" passes, "crate" does not and gets the ending added by LoadModel.
bool EndsWithModel(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 6 && BLAnsiCompareNoCase(name + length - 6, ".MODEL") == 0;
}

// Whether the entity shows a model with vertices.
bool HasVertices(const eng::Entity* entity) {
  const auto* shown = dynamic_cast<const eng::ModelEntity*>(entity);
  return shown != nullptr && shown->HasMesh();
}

// The darkening of a burn state (1, 2, 4); negative for any other state.
float StateDarkening(int32_t state) {
  // These steps lie on the curve BurnTick uses, (1 - mean energy) * 0.8: a mean of 0.5 gives 0.4
  // and a mean of 0 gives 0.8. Change one and the other must follow, or the object jumps in
  // brightness when its state changes. The negative value tells SetBurnState to leave mDarken
  // alone.
  switch (state) {
    case 1: return 0.0f;
    case 2: return 0.4f;
    case 4: return 0.8f;
    default: return -1.0f;
  }
}


// The charred picture of the darkening (shared while some technique holds it).
std::shared_ptr<eng::Texture> DarkenTexture() { return eng::LoadTexture2D(EGenericObject::kDarkenTexture); }

// "glowcolor=r,g,b,a" of a colour packed to eight bits a channel.
BLString GlowColorParameters(float r, float g, float b, float a) {
  // Clamps to 0..1 and rounds to the nearest of 256 steps before printing: 0.5 becomes 128 / 255
  // and prints as 0.50, 1.7 prints as 1.00. The clamp also bounds the text, which stays far below
  // the 96 bytes.
  const auto channel = [](float value) {
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<float>(static_cast<int>(clamped * 255.0f + 0.5f)) / 255.0f;
  };
  char text[96];
  std::snprintf(text, sizeof(text), "glowcolor=%0.2f,%0.2f,%0.2f,%0.2f", static_cast<double>(channel(r)),
                static_cast<double>(channel(g)), static_cast<double>(channel(b)), static_cast<double>(channel(a)));
  return BLString(text);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Entities
// ------------------------------------------------------------------------------------------

eng::Entity* EGenericObject::MakeObjectEntity(int entityClass, const BLString& model, const BLString& parameters,
                                              const eng::Vec3& position) {
  // Class 0 takes a model name, class 1 an emitter in the parameters; whichever is empty reaches
  // the host as null. The result is null without a host or when the model name would leave its
  // device, so callers have to cope with having no entity.
  PrototypeModelHost* host = GetPrototypeModelHost();
  if (host == nullptr) return nullptr;
  if (!model.IsEmpty() && !BLUrlStaysInDevice(model.GetText())) {
    BLConsolePrintf("?Model name leaves its device: %s", model.GetText());
    return nullptr;
  }
  eng::Entity* entity = host->CreateObjectEntity(entityClass, position, model.IsEmpty() ? nullptr : model.GetText(),
                                                 parameters.IsEmpty() ? nullptr : parameters.GetText(), mPrototype);
  ApplyVisibilityTestSetting(entity);
  return entity;
}

// Callers count on mEntity being null afterwards: LoadModel may make no new entity at all and
// still lets CheckModelOrEmpty judge the pointer.
void EGenericObject::RemoveObjectEntity() { ReleaseEngineEntity(mEntity); }

bool EGenericObject::IsParticlePrototype() const { return mPrototype != nullptr && mPrototype->mIsParticle; }

// A particle object passes with any entity, since it has no vertices to look for; the others must
// show a mesh. The replacement is not checked again, so mEntity can still be null on return if the
// host makes nothing, and the code after it tests for that.
void EGenericObject::CheckModelOrEmpty() {
  if (mEntity != nullptr && (IsParticlePrototype() || HasVertices(mEntity))) return;
  BLConsolePrintf("!Model not found: %s", mPrototype != nullptr ? Text(NarrowName(mPrototype->mModelName)) : "");
  RemoveObjectEntity();
  mEntity = MakeObjectEntity(0, BLString(kEmptyModel), BLString(), mPosition);
}

// Brings a freshly made or kept entity in line with the object. burnStateChange tells a change of
// burn state from a first load: the 0.7 scale and the accuracy of 7 for a blocked person apply on
// loading alone.
void EGenericObject::SetUpEntity(bool burnStateChange) {
  // Cleared even when there is no entity, because the animation belonged to the entity shown
  // before.
  mCurrentAnimation = nullptr;
  if (mEntity == nullptr) return;
  mEntity->SetPosition(mPosition);
  mEntity->SetRotationMatrix(mRotation);
  mEntity->SetThinkFunctionStatus(false);
  if (IsParticlePrototype()) {
    // A particle entity needs no more than its transform: it is not traced and skips the
    // prototype's animations.
    mTraceAccuracy = 0;
    return;
  }
  if (mPrototype != nullptr) mPrototype->PrototypeAnimations(mEntity, false);
  if (mKind == AK_PERSON) {
    mTraceAccuracy = !burnStateChange && HasFlag(OF_BLOCKED) ? 7 : 2;
  } else {
    mTraceAccuracy = ShownTraceAccuracy();
  }
  if (!burnStateChange && mKind == AK_PERSON && mPrototype != nullptr && mPrototype->mKind == Prototype::PT_PERSON &&
      static_cast<const PersonPrototype*>(mPrototype)->mGender == 2) {
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(mEntity)) shown->SetScale(0.7f);
  }
}

void EGenericObject::UpdateBoundsFromModel() {
  // A savegame's object keeps the bounds and box it stored: they were measured where and as it
  // stood then, and the grid and the next save take them as they are.
  const EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mLoadingArchive && !scene->mMakingShadow) return;
  UpdateBounds();
}

// Fire object k belongs to fire child k of the prototype, so the two lists must keep the same
// order. A fire object without a matching child, or whose child has no data, gets a zero offset
// and sits at the object's own position.
void EGenericObject::PlaceFireObjects() {
  const size_t children = mPrototype != nullptr ? mPrototype->mFireChildren.size() : 0;
  // Fire objects a savegame restored keep the place and box they stored; only their flames are
  // shown where they are.
  const EScene* scene = EScene::Get();
  const bool restored = scene != nullptr && scene->mLoadingArchive && !scene->mMakingShadow;
  for (size_t k = 0; k < mFireObjects.size(); ++k) {
    EFireObject* fire = ToFireObject(mFireObjects[k]);
    if (fire == nullptr) continue;
    if (restored) {
      fire->PlaceEffectInstances();
      continue;
    }
    eng::Vec3 offset;
    if (k < children && mPrototype->mFireChildren[k] != nullptr && mPrototype->mFireChildren[k]->GetData() != nullptr) {
      const eng::Vec4& local = mPrototype->mFireChildren[k]->GetData()->GetPosition();
      offset = {local.x, local.y, local.z};
    }
    // The offset is in the object's own space and is turned before it is added: with the object at
    // (10, 0, 0) and no rotation, an offset of (1, 2, 0) puts the fire at (11, 2, 0).
    const eng::Vec3 at = mPosition + mRotation * offset;
    fire->mPosition = {at.x, at.y, at.z, 1.0f};
    fire->mRotation = mRotation;
    // Flames already burning move with their fire object: an object whose fire started before
    // it was placed would keep them where it was made.
    fire->PlaceEffectInstances();
    fire->UpdateGridBox();
  }
}

// ------------------------------------------------------------------------------------------
// LoadModel
// ------------------------------------------------------------------------------------------

bool EGenericObject::LoadModel(const char* name) {
  // Rebuilds everything that hangs on the model, in dependency order: entity, bounds, children,
  // fire objects, animations, physics, then the burn state. A given name overrides the
  // prototype's, even for a particle prototype. The result is true in every case, because a model
  // that cannot be shown is replaced by the empty one.
  EScene* scene = EScene::Get();
  const bool particle = IsParticlePrototype();
  RemoveObjectEntity();
  mEntityRemoved = false;
  if (GetSceneEditor().Exists() && mPrototype != nullptr) mPrototype->CreatePersistentModel();

  int entityClass = 0;
  BLString model;
  BLString parameters;
  if (name != nullptr) {
    model = name;
    if (!EndsWithModel(name)) model += ".MODEL";
  } else if (particle) {
    entityClass = 1;
    const BLString emitter = NarrowName(mPrototype->mModelName);
    if (BLUrlStaysInDevice(emitter.GetText())) {
      parameters = BLString("EmitterFile=\"") + emitter + "\"";
    } else {
      BLConsolePrintf("?Emitter name leaves its device: %s", emitter.GetText());
    }
  } else if (mPrototype != nullptr) {
    model = NarrowName(mPrototype->mModelName);
  }
  // An emitter name that was refused leaves the parameters empty. No entity is made then, and
  // CheckModelOrEmpty puts the empty model in its place.
  if (entityClass == 0 || !parameters.IsEmpty()) mEntity = MakeObjectEntity(entityClass, model, parameters, mPosition);
  CheckModelOrEmpty();
  SetUpEntity(false);
  UpdateBoundsFromModel();
  CreateChildObjects();

  const bool shadow = scene != nullptr && scene->mMakingShadow;
  // An object made as a shadow gets no fire objects of its own and, further down, no burn state
  // either.
  if (!shadow) MakeFireObjects();
  PlaceFireObjects();
  for (auto& object : mShadowObjects)
    if (object != nullptr) object->SetVisibleBitmask(0xFFFFFFFFu);

  SetupAnimations();
  if (!particle && mEntity != nullptr) PhysXEntity(mEntity);
  // Forced, because mObjectState already holds the wanted state and SetBurnState would otherwise
  // return at once. State 1 needs no call: the intact model has just been loaded.
  if (mObjectState != 1 && !shadow) SetBurnState(mObjectState, true);
  UpdateShadowCasting();
  if (GetSceneEditor().Exists()) mEntityRemoved = false;
  return true;
}

// ------------------------------------------------------------------------------------------
// Burn states
// ------------------------------------------------------------------------------------------

void EGenericObject::RefreshForModel() {
  // Lights and child entities depend on the model shown, so SetBurnState calls this even when the
  // model stays. The old child entities go first, while their nodes remain in mChildren for
  // CreateChildObjects.
  RebuildLights();
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node)) RemoveChildEntity(*node->mValue);
  CreateChildObjects();
}

void EGenericObject::ChangeFireEnergies(int32_t state) {
  // A savegame being read restores the burn state its fire objects already burned down to: their
  // stored energies and smut stay.
  const EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mLoadingArchive) return;
  for (Actor* actor : mFireObjects) {
    EFireObject* fire = ToFireObject(actor);
    if (fire == nullptr) continue;
    // State 1 clears the smut but does not give energy back. State 2 halves what is there, so a
    // second call would halve it again: 1.0, 0.5, 0.25.
    if (state == 1) {
      fire->SetSmut(0.0f);
    } else if (state == 2) {
      fire->mEnergy *= 0.5f;
    } else if (state == 4) {
      fire->mEnergy = 0.0f;
    }
  }
}

// Switches the object to a burn state: 1 intact, 2 half burned, 4 fully burned. With force it runs
// even if the state is unchanged and also sets the fire objects' energies to match. BurnTick
// passes false, since there the energies caused the change and must burn on undisturbed.
void EGenericObject::SetBurnState(int32_t state, bool force) {
  if ((state == mObjectState && !force) || IsParticlePrototype()) return;
  EScene* scene = EScene::Get();
  // The object is out of the grid while its model and parts change and goes back in on the last
  // line. A return added in between would leave it missing from the grid.
  if (scene != nullptr) scene->mGrid.RemoveObject(this, true);
  SetAnimation("none", false, false, false);
  mObjectState = state;

  bool modelKept = false;
  BLWString newModel;
  bool makeEntity = false;
  // An empty burned model name keeps the current model.
  const auto chooseModel = [&](const BLWString& name) {
    modelKept = name.IsEmpty();
    makeEntity = !modelKept;
    newModel = name;
  };
  switch (state) {
    case 1:
      newModel = mPrototype != nullptr ? mPrototype->mModelName : BLWString();
      makeEntity = true;
      break;
    case 2:
      chooseModel(mPrototype != nullptr ? mPrototype->mHalfBurnedModelName : BLWString());
      break;
    case 4:
      LayBurnedGround();
      chooseModel(mPrototype != nullptr ? mPrototype->mFullBurnedModelName : BLWString());
      break;
    default:
      // Any other state makes no entity: the current one is set up again and the darkening stays
      // as it was.
      break;
  }

  // This path is reached by states 2 and 4 alone, so StateDarkening cannot be negative here. The
  // entity stays, and with it the physics set up for it.
  if (modelKept) {
    RefreshForModel();
    if (state == 4) UpdateShadowCasting();
    if (force) ChangeFireEnergies(state);
    mDarken = StateDarkening(state);
    RebuildTechniques();
  } else {
    if (makeEntity) {
      RemoveObjectEntity();
      // Made at the origin; SetUpEntity moves it to the object's place a few lines on, before the
      // fire objects and children are placed.
      mEntity = MakeObjectEntity(0, NarrowName(newModel), BLString(), eng::Vec3{});
    }
    CheckModelOrEmpty();
    SetUpEntity(true);
    UpdateRouterShapes();
    PlaceFireObjects();
    RefreshForModel();
    const float darkening = StateDarkening(state);
    if (darkening >= 0.0f) {
      mDarken = darkening;
      if (force) ChangeFireEnergies(state);
      RebuildTechniques();
    }
    SetupAnimations();
    if (!IsParticlePrototype() && mEntity != nullptr) PhysXEntity(mEntity);
    UpdateShadowCasting();
  }
  if (WantsBlobShadow()) SetBlobShadow(1.0f);
  if (scene != nullptr) scene->mGrid.AddObject(this);
}

void EGenericObject::LayBurnedGround() { AddBurnedGroundSpot(GetRadius2D(), 180.0f); }

bool EGenericObject::AddBurnedGroundSpot(float size, float duration) {
  // False means no spot was laid: the prototype asks for none or there is no scene. A missing
  // texture name, or one that leaves its device, does not stop the spot; it keeps the texture it
  // was created with. The scene's list holds the spot afterwards, not this object.
  if (mPrototype == nullptr || !mPrototype->mDirtSpot) return false;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  auto* spot = new EDirtSpot();
  const BLString texture = mPrototype->mDirtSpotTexture.ToNarrow();
  if (!texture.IsEmpty() && BLPathStaysInDevice(texture.GetText())) spot->mTexture = texture;
  spot->Init(this, mPosition.x, mPosition.y, mPosition.z, 1.0f, size, duration);
  scene->mDirtSpots.AddTail(spot);
  return true;
}

bool EGenericObject::SwapModelEntity(const BLString& model) {
  // Unlike LoadModel it does not fall back to the empty model. A model without vertices still
  // leaves its entity in place, set up and visible, but returns false; with no entity at all it
  // stops early and MarkChanged is not reached.
  RemoveObjectEntity();
  mEntity = MakeObjectEntity(0, model, BLString(), mPosition);
  const bool made = mEntity != nullptr && HasVertices(mEntity);
  SetUpEntity(false);
  if (mEntity == nullptr) return false;
  PhysXEntity(mEntity);
  // Written again after PhysXEntity, so that the entity ends up at the object's logical transform
  // whatever that call did to it.
  mEntity->SetPosition(mPosition);
  mEntity->SetRotationMatrix(mRotation);
  SetEntityVisibleMask(1u);
  MarkChanged();
  return made;
}

// Turns the state of the fire objects into heat, burn state and darkening, once per tick. At most
// one state change happens per call, so an object that loses all its energy at once still passes
// through state 2.
void EGenericObject::BurnTick() {
  if (mHeatCounter > 0) --mHeatCounter;
  bool indoor = false;
  if (!mFireObjects.empty()) {
    int active = 0;
    float burningTemperatures = 0.0f;
    float energy = 0.0f;
    for (Actor* actor : mFireObjects) {
      const EFireObject* fire = ToFireObject(actor);
      if (fire == nullptr || !fire->mActive) continue;
      ++active;
      if (fire->mBurning) burningTemperatures += fire->mTemperature;
      if (mObjectState != 4) {
        energy += fire->mEnergy;
        if (fire->mBurning && fire->mInHouse) indoor = true;
      }
    }
    // Divides by all fire objects, including the inactive and the unlit ones: one burning at 400
    // among four gives a mean of 100.
    mMeanTemperature = burningTemperatures / static_cast<float>(mFireObjects.size());
    const float count = static_cast<float>(active);
    // The limits are per active fire object. With three active the object turns half burned below
    // a total of 1.5 and fully burned at 0.015 or less. The comparison is strict, so an intact
    // object with no active fire object (0 < 0) stays intact.
    if (mObjectState == 1 && energy < 0.5f * count) {
      SetBurnState(2, false);
      if (EMission* mission = InGameMission()) mission->OnObjectDestroyed(this);
    } else if (mObjectState == 2 && energy <= 0.005f * count) {
      SetBurnState(4, false);
      indoor = false;
      if (EMission* mission = InGameMission()) ReportBurnedDown(*mission, this);
    }
    if (mObjectState == 4) energy = 0.0f;
    // Without an active fire object there is nothing to darken by (and nothing to divide by).
    const float step = mObjectState == 4 ? 0.05f : 0.1f;
    // Techniques are rebuilt only after a noticeable drop in total energy, not on each small loss.
    // Two active fire objects with 1.5 left between them give (1 - 0.75) * 0.8 = 0.2.
    if (active > 0 && mLastFireEnergy - energy > step) {
      mLastFireEnergy = energy;
      mDarken = (1.0f - energy / count) * 0.8f;
      RebuildTechniques();
    }
  }
  // Sent on every tick, also without fire objects, so that a signal for an indoor fire can end. An
  // object that has just burned down reports false.
  FireSignal(indoor);
}

BLString EGenericObject::ExplosionSoundFile(float totalForce, int draw) {
  // Scales the draw to 0, 1 or 2; a draw of exactly kBLRand15Max gives 3. Half the maximum gives
  // 1, which below a force of 9000 selects explosion02.
  const int c = static_cast<int>(3.0f * (static_cast<float>(draw) / static_cast<float>(kBLRand15Max)));
  char file[64];
  if (totalForce < 9000.0f) {
    std::snprintf(file, sizeof(file), "mod:Audio/FX/destruction/explosion0%i.wav", c + 1);
    return BLString(file);
  }
  return BLString(c > 2 ? "mod:Audio/FX/destruction/explosion05.wav" : "mod:Audio/FX/destruction/explosion06.wav");
}

// Carries out the whole explosion, not just its sound: deselection, push, burned state, report to
// the mission. False means the mission forbade it, and nothing has been changed by then.
bool EGenericObject::PlayExplosionSound() {
  EMission* mission = InGameMission();
  if (mission != nullptr && !mission->IsExplosionAllowed(this)) return false;
  EScene* scene = EScene::Get();
  if (mSelectionMask != 0 && scene != nullptr) scene->DeselectForAllPlayers(this);
  float totalForce = 0.0f;
  for (Actor* actor : mFireObjects) {
    EFireObject* fire = ToFireObject(actor);
    if (fire == nullptr) continue;
    // The sum counts every fire object's material, exploding or not, and serves to choose the
    // sound. Two materials of force 5000 pass the 9000 limit together though neither does alone.
    if (fire->mMaterial != nullptr) totalForce += fire->mMaterial->mForce;
    // Exploding materials push their surroundings; the others burn out.
    if (fire->mMaterial != nullptr && fire->mMaterial->mExplode) {
      ApplyExplosionForce(fire->mMaterial->mForce, fire->mMaterial->mForceRadius);
    } else {
      fire->mEnergy = 0.0f;
    }
  }
  SetBurnState(4, false);
  if (mission != nullptr) ReportBurnedDown(*mission, this);
  GetObjectSounds().PlayOnce(ExplosionSoundFile(totalForce, BLRand15()).GetText(), mPosition);
  return true;
}

// ------------------------------------------------------------------------------------------
// Shader techniques
// ------------------------------------------------------------------------------------------

BLString EGenericObject::TutorialGlowParameters() {
  // The settings are read as 0 to 255. Values outside that range are clamped in
  // GlowColorParameters, so 300 shows as 1.00.
  return GlowColorParameters(static_cast<float>(zq_tutorialhl_r.GetInt()) / 255.0f,
                             static_cast<float>(zq_tutorialhl_g.GetInt()) / 255.0f,
                             static_cast<float>(zq_tutorialhl_b.GetInt()) / 255.0f,
                             static_cast<float>(zq_tutorialhl_a.GetInt()) / 255.0f);
}

BLString EGenericObject::OccludedGlowParameters() { return GlowColorParameters(0.2f, 1.0f, 0.2f, 0.4f); }

BLString EGenericObject::DarkenParameters(float darken) {
  char text[32];
  std::snprintf(text, sizeof(text), "darken=%0.2f", static_cast<double>(darken));
  return BLString(text);
}

// Fills out with the techniques for the object's present state and, unless frozen, applies them. A
// hidden object returns false before any member is touched, so mTransparent and
// mCollectedTechniques keep their earlier values.
bool EGenericObject::CollectTechniques(std::vector<std::shared_ptr<eng::Technique>>& out, const char* name) {
  if (mHidden || HasFlag(OF_HIDDEN)) return false;
  mTransparent = false;
  bool highlighted = false;
  eng::TechniqueRegistry& techniques = eng::Techniques();
  const auto add = [&](const char* technique, const BLString& parameters) {
    std::shared_ptr<eng::Technique> made = techniques.CreateTechnique(technique, Text(parameters));
    if (made != nullptr) out.push_back(made);
    // Recorded even when the technique could not be made, in the form "model_darken:darken=0.40".
    mCollectedTechniques.push_back(BLString(technique) + (parameters.IsEmpty() ? "" : ":") + parameters);
    return made;
  };
  mCollectedTechniques.clear();
  if (name != nullptr) {
    mTransparent = std::strstr(name, "fade") != nullptr || std::strstr(name, "alpha") != nullptr;
    add(name, BLString());
  } else if (!mTechniqueName.IsEmpty()) {
    if (BLAnsiCompareNoCase(mTechniqueName.GetText(), "fade2cam") == 0) {
      add("model_fade2cam", BLString());
    } else if (BLAnsiCompareNoCase(mTechniqueName.GetText(), "alphablend") == 0) {
      add("model_alphablend", BLString());
    }
    // Any technique name set on the object makes it transparent, including one that matches
    // neither case above and adds nothing.
    mTransparent = true;
  }
  // A transparent object gets none of the highlights or the darkening. From occlusion level 4 on,
  // the occluded glow replaces them all.
  if (!mTransparent) {
    if (mOcclusionLevel < 4) {
      if (mMouseOver) {
        add("highlite_mouseover", BLString());
        highlighted = true;
      }
      if (mDroneHighlight) {
        mDroneTechnique = add("highlite_fwdrone", BLString("GlowColor=1.0,1.0,1.0,1.0"));
        highlighted = true;
      }
      if (mTutorialHighlight) {
        add("highlite_tutorial", TutorialGlowParameters());
        highlighted = true;
      }
      if (mDarken > 0.0f) {
        if (std::shared_ptr<eng::Technique> darken = add("model_darken", DarkenParameters(mDarken)))
          darken->SetTexture(kDarkenTextureUnit, DarkenTexture());
        highlighted = true;
      }
    } else {
      add("model_occluded", OccludedGlowParameters());
      highlighted = true;
    }
  }
  if (!mTechniquesFrozen) {
    if (mEntity != nullptr) {
      // Read before the mask is overwritten, so that an opaque object visible in shadows gets the
      // mask chosen for that case.
      const bool shadows = (GetEntityVisibleMask() & eng::kVisibleInShadows) != 0;
      SetEntityVisibleMask(mTransparent ? kTransparentEntityMask : (shadows ? 0x80000001u : 1u));
    }
    if (mTransparent) {
      ApplyShaderSetToEntity(mEntity, out, highlighted);
    } else {
      ApplyShaderSet(out, highlighted);
    }
  }
  return true;
}

// ------------------------------------------------------------------------------------------
// The host's tick
// ------------------------------------------------------------------------------------------

bool EGenericObject::Tick() {
  // The entity's transform is taken over first, so the steps below work from it. The order matters
  // further down too: carried, pulled and accompanying objects are updated after FollowPath has
  // moved this one.
  SyncFromEntity();
  if (mWaitForAnimation && IsAnimationDone()) mWaitForAnimation = false;
  // The wait is cleared just above, so the next action can start in the same tick the animation
  // ends. True ends the tick here, and no later step runs for this object.
  if (!mWaitForAnimation && TickActions()) return true;
  UpdateSelectionRing();
  BurnTick();
  // The path it follows by itself (true: it left the scene), then its followers.
  if (FollowPath()) return true;
  UpdateCarriedPerson(mPosition, mRotation);
  UpdatePulledObject(mPosition, mRotation);
  UpdateCompanion(mPosition, mRotation);
  // A blinking light of no group blinks by itself (the groups' lights run from the scene).
  if (mTrafficState == 3 && mTrafficLightGroup == 0) UpdateTrafficLight();
  ContaminateNearbyPersons();
  // Clients see whether the current action may be interrupted.
  mInterruptible = IsInterruptible();
  UpdateSounds();
  // A placement asked for before the model's bounds were known is made once they are.
  ApplyPendingPlacement();
  DrawDebugBox();
  return false;
}

