// Fire objects and burning of a game object: the burning flag with the mission's hooks and
// counters, heat and cooling handed to the fire objects by kind, the burning questions, the
// fire level and average temperatures, and the fire objects built from the prototype's fire
// children.
#include <cmath>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/missions/mission.h"
#include "game/objects/fire_child_data.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_fire.h"
#include "game/objects/material.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_fire_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {


// How long the extinguishing bar shows after cooling reaches a burning object, in ticks.
constexpr int kCoolingBarTicks = 10;

// Whether the fire object's name equals `name`, ignoring case.
bool NamedAs(const EFireObject& fire, const char* name) {
  const char* own = fire.GetName().GetText();
  return BLAnsiCompareNoCase(own != nullptr ? own : "", name != nullptr ? name : "") == 0;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// The burning flag
// ------------------------------------------------------------------------------------------

void EGenericObject::SetBurning(bool on) {
  if (mBurning == on) return;
  EMission* mission = InGame() ? GetSceneGameSession().GetMission() : nullptr;
  if (mission != nullptr) {
    if (on) {
      mission->OnObjectIgnited(this);
    } else {
      mission->OnObjectExtinguished(this);
    }
  }
  mBurning = on;
  if (!on) mMeanTemperature = 0.0f;
  if (mission == nullptr) return;
  const char* counter = nullptr;
  if (mKind == AK_OBJECT) {
    counter = "Burning Objects";
  } else if (mKind == AK_HOUSE || mKind == AK_OPEN_HOUSE) {
    counter = "Burning Houses";
  }
  if (counter != nullptr) mission->AddToCounterByName(counter, on ? 1 : -1);
}

void EGenericObject::UpdateBurning() { SetBurning(IsBurning()); }

// ------------------------------------------------------------------------------------------
// Burning questions
// ------------------------------------------------------------------------------------------

bool EGenericObject::IsBurning() const {
  for (const Actor* actor : mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire != nullptr && fire->mActive && fire->mBurning) return true;
  }
  return false;
}

bool EGenericObject::HasBurningMarkedFireObject() const {
  for (const Actor* actor : mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire != nullptr && fire->mActive && fire->mBurning && fire->mInHouse) return true;
  }
  return false;
}

bool EGenericObject::HasBurningUnmarkedFireObject() const {
  for (const Actor* actor : mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire != nullptr && fire->mActive && fire->mBurning && !fire->mInHouse) return true;
  }
  return false;
}

float EGenericObject::GetFireLevel() const {
  float level = 0.0f;
  for (const Actor* actor : mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire == nullptr || !fire->mActive) continue;
    const float ratio = fire->GetHeatRatio();
    if (ratio > level) level = ratio;
  }
  return level;
}

bool EGenericObject::ComputeBurningState() {
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession() && !session.IsHostSession()) return mBurningSynced;
  mBurningSynced = false;
  for (const Actor* actor : mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire != nullptr && fire->mActive && fire->mHeat > 0.0f) {
      mBurningSynced = true;
      break;
    }
  }
  return mBurningSynced;
}

float EGenericObject::GetAverageFireTemperature() const {
  if (mFireObjects.empty()) return 0.0f;
  float sum = 0.0f;
  for (const Actor* actor : mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire != nullptr && fire->mActive) sum += fire->mTemperature;
  }
  return sum / static_cast<float>(mFireObjects.size());
}

float EGenericObject::GetAverageFireMaxTemperature() const {
  if (mFireObjects.empty()) return 0.0f;
  float sum = 0.0f;
  for (const Actor* actor : mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire != nullptr && fire->mMaterial != nullptr) sum += fire->mMaterial->mMaxTemp;
  }
  const float mean = sum / static_cast<float>(mFireObjects.size());
  return mean > 0.1f ? mean : 0.0f;
}

// ------------------------------------------------------------------------------------------
// Heat and ignition
// ------------------------------------------------------------------------------------------

void EGenericObject::ApplyHeat(int kind, float amount, Actor* source) {
  // Only heat aimed at the fire objects themselves reaches an object outside the map area.
  if (kind != 3 && kind != 7 && kind != 8 && !IsInMapArea()) return;
  if (InGame()) {
    if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnHeatReceived(this, source, kind);
  }
  if (amount < 0.0f && IsBurning()) mHeatCounter = kCoolingBarTicks;

  const float tick = GetSceneGameSession().GetTickLength();
  const auto heat = [&](EFireObject& fire, float share) { fire.AddHeat(share, tick, nullptr); };
  switch (kind) {
    case 3: {
      const float share = amount / static_cast<float>(mFireObjects.size());
      for (Actor* actor : mFireObjects)
        if (EFireObject* fire = ToFireObject(actor)) heat(*fire, fire->mBurning ? share : amount);
      break;
    }
    case 7:
      for (Actor* actor : mFireObjects)
        if (EFireObject* fire = ToFireObject(actor); fire != nullptr && !fire->mInHouse) heat(*fire, amount);
      break;
    case 8:
      for (Actor* actor : mFireObjects)
        if (EFireObject* fire = ToFireObject(actor); fire != nullptr && fire->mInHouse) heat(*fire, amount);
      break;
    case 2:
    case 10:
      mStruck = true;
      break;
    default:
      break;
  }
}

void EGenericObject::IgniteHeatedFireObjects() {
  for (Actor* actor : mFireObjects) {
    EFireObject* fire = ToFireObject(actor);
    if (fire != nullptr && fire->mEnergy > 0.0f && !fire->mBurning) fire->Ignite();
  }
}

void EGenericObject::IgniteFireObjectsByName(const char* name) {
  for (Actor* actor : mFireObjects) {
    EFireObject* fire = ToFireObject(actor);
    if (fire != nullptr && NamedAs(*fire, name)) fire->Ignite();
  }
}

bool EGenericObject::IsFireObjectBurning(const char* name) const {
  for (const Actor* actor : mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire != nullptr && fire->mBurning && NamedAs(*fire, name)) return true;
  }
  return false;
}

// ------------------------------------------------------------------------------------------
// Fire objects from the prototype
// ------------------------------------------------------------------------------------------

namespace {

// A smut texture name from prototype data stays in the smut folder: a name that would leave it
// keeps the fire object's own texture.
bool SmutTextureAcceptable(const BLString& name) {
  return !name.IsEmpty() && BLPathStaysInDevice(name.GetText());
}

}  // namespace

void EGenericObject::RebuildFireObjects() {
  const size_t children = mPrototype != nullptr ? mPrototype->mFireChildren.size() : 0;
  if (mFireObjects.size() == children) return;
  MakeFireObjects();
}

namespace {

// A fire object a savegame restored for a fire child of the owner: owned again, its smut shown
// again from the prototype's grid.
void KeepRestoredFireObject(EGenericObject& owner, EFireObject& fire, const FireChildData& child) {
  fire.mOwner = &owner;
  // The smut grid is the prototype's; the record kept the smut shown, whose mesh is made again.
  if (child.GetSmutGrid() != nullptr && child.GetSmutGridWidth() * child.GetSmutGridHeight() > 0) {
    fire.SetSmutGrid(const_cast<SmutGridPoint*>(child.GetSmutGrid()), child.GetSmutGridWidth(),
                     child.GetSmutGridHeight());
    const float shown = fire.mSmutShown;
    const float target = fire.mSmut;
    fire.mSmutShown = 0.0f;
    fire.SetSmut(shown);
    fire.mSmutShown = shown;
    fire.mSmut = target;
  }
}

}  // namespace

void EGenericObject::MakeFireObjects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const size_t children = mPrototype != nullptr ? mPrototype->mFireChildren.size() : 0;
  const bool editor = GetSceneEditor().Exists();
  // While a savegame is read the fire objects its records restored (heat, energy, burning
  // state, identifiers) stay: each one of a fire child of the prototype is kept for that child,
  // only those without one go.
  std::vector<EFireObject*> restored(children, nullptr);
  if (scene->mLoadingArchive && !scene->mMakingShadow) {
    for (Actor*& actor : mFireObjects) {
      EFireObject* fire = actor != nullptr ? ToFireObject(actor) : nullptr;
      if (fire == nullptr) continue;
      for (size_t k = 0; k < children; ++k) {
        const PrototypeFireChild* holder = mPrototype->mFireChildren[k];
        const FireChildData* child = holder != nullptr ? holder->GetData() : nullptr;
        if (restored[k] != nullptr || child == nullptr || child->GetId() != fire->mFireChildId) continue;
        restored[k] = fire;
        actor = nullptr;
        break;
      }
    }
  }
  for (Actor* actor : mFireObjects) {
    if (actor == nullptr) continue;
    if (EFireObject* fire = ToFireObject(actor)) fire->mOwner = nullptr;
    scene->RemoveActor(actor);
    // The editor keeps removed actors for its undo; fire objects of an object are made anew.
    if (editor) delete actor;
  }
  mFireObjects.assign(children, nullptr);

  for (size_t k = 0; k < children; ++k) {
    const PrototypeFireChild* holder = mPrototype->mFireChildren[k];
    const FireChildData* child = holder != nullptr ? holder->GetData() : nullptr;
    if (restored[k] != nullptr) {
      KeepRestoredFireObject(*this, *restored[k], *child);
      mFireObjects[k] = restored[k];
      continue;
    }
    EFireObject* fire = ToFireObject(scene->CreateFireObject(true));
    if (fire == nullptr) continue;
    mFireObjects[k] = fire;
    if (child == nullptr) continue;
    fire->mOuterRadius = child->GetOuterRadius();
    fire->mInnerRadius = child->GetInnerRadius();
    fire->SetMaterial(child->GetMaterialName());
    fire->mOwner = this;
    fire->mInHouse = child->mInHouse;
    for (auto* node = child->GetSmallFires().GetHead(); node != nullptr; node = node->GetNext())
      fire->AddSmallFireEffect(node->mValue->mName, node->mValue->mPosition, node->mValue->mRotation);
    for (auto* node = child->GetLargeFires().GetHead(); node != nullptr; node = node->GetNext())
      fire->AddLargeFireEffect(node->mValue->mName, node->mValue->mPosition, node->mValue->mRotation);
    fire->mUnlinked = child->mUnlink;
    fire->mPosition = {mPosition.x, mPosition.y, mPosition.z, 1.0f};
    fire->mRotation = mRotation;
    fire->UpdateGridBox();
    fire->mFireChildId = child->GetId();
    fire->SetName(child->GetName());
    if (child->GetSmutGrid() != nullptr && child->GetSmutGridWidth() * child->GetSmutGridHeight() > 0) {
      fire->SetSmutGrid(const_cast<SmutGridPoint*>(child->GetSmutGrid()), child->GetSmutGridWidth(),
                        child->GetSmutGridHeight());
      // The grid lies in the object's frame: the smut mesh is placed with the object.
      fire->SetSmutOrigin({mPosition.x, mPosition.y, mPosition.z, 1.0f});
      fire->SetSmutRotation(mRotation);
      if (SmutTextureAcceptable(child->mSmutTextureName)) {
        fire->SetSmutTexture(child->mSmutTextureName);
      } else {
        BLConsolePrintf("?Smut texture \"%s\" leaves the smut folder and is not used",
                        child->mSmutTextureName.GetText() != nullptr ? child->mSmutTextureName.GetText() : "");
      }
    }
    // A stored object brings its fire objects' saved state.
    if (const auto* saved = mFireStates.Find(fire->mFireChildId)) ApplyFireChildState(*fire, saved->mValue);
  }
}

void ApplyFireChildState(EFireObject& fire, uint16_t state) {
  fire.mActive = FireChildStateActive(state);
  if (fire.mActive && FireChildStateBurning(state)) fire.Ignite();
}
