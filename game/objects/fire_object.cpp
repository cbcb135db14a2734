#include "game/objects/fire_object.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/console.h"
#include "engine/render/line_queue.h"
#include "game/objects/fire_object_internal.h"
#include "game/objects/generic_object.h"
#include "game/objects/material.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_grid.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"

namespace {

using fireobj::AsFire;
using fireobj::CvarFloat;
using fireobj::GameRuns;

// A client mirrors the host's fire objects.
bool IsMirroringClient(const SceneGameSession& session) { return IsClientSession(session); }

bool MissionRuns() { return GameRuns() && (RunningMission() != nullptr || GetSceneMission().Exists()); }

// The running mission's gates; without one (a shown map's stand-in) everything is allowed.
bool FireIgnitionAllowed(EGenericObject* owner, Actor* fire) {
  EMission* mission = RunningMission();
  return mission == nullptr || mission->IsIgnitionAllowed(owner, fire);
}
bool FireDestructionAllowed(EGenericObject* owner) {
  EMission* mission = RunningMission();
  return mission == nullptr || mission->IsDestructionAllowed(owner);
}


float MinFireTemperature() { return zq_minfiretemp.GetFloat(); }

Actor* MakeEmptyFireObject() { return new EFireObject(); }

// The list of fire objects in play refused an entry; one warning until an entry fits again.
bool gInPlayFullWarned = false;

// The fire objects whose grid entries lost kGridHeatTaker because they were found burning (each
// knows its slot), and the count of cooled flags when the list was last looked at.
std::vector<EFireObject*> gSetAsideFires;
uint64_t gSetAsideCooled = 0;

// The neighbours of a radiating fire object that may take its heat: the scene grid's fire
// objects around its box that are not known to burn. Burning ones would be passed over by the
// turn all the same; leaving them out of the query passes over the cells in which everything
// burns.
void GridNeighbours(EFireObject& self, float margin, std::vector<Actor*>& out) {
  out.clear();
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr) return;
  EFireObject::TakeBackCooledFires();
  if (!grid->FindObjectsNearObject(&self, margin, kGridHeatTaker)) return;
  out.assign(grid->GetResults().begin(), grid->GetResults().end());
}

EFireObject::NeighbourFinder gNeighbourFinder = &GridNeighbours;

}  // namespace

// ---- construction ----

EFireObject::EFireObject() : Actor(AK_FIRE_OBJECT) {
  mGridMarks = kGridHeatTaker;
  mShown = GetSceneEditor().Exists();
  mGizmoShown = mShown;
  if (mShown) RebuildGizmo();
}

EFireObject::EFireObject(const eng::Vec4& position, float innerRadius, float outerRadius,
                         const BLString& materialName)
    : EFireObject() {
  mPosition = position;
  mInnerRadius = innerRadius;
  mOuterRadius = outerRadius;
  mMaterialName = materialName;
  mSmutTextureName = "dummysmut.tga";
  UpdateGridBox();
  ResolveMaterial();
  UpdateGizmo();
}

EFireObject::~EFireObject() {
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(this, true);
  LeaveSetAside();
  LeaveInPlay();
  for (auto* node = mSmallFires.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  for (auto* node = mLargeFires.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mSmallFires.RemoveAll();
  mLargeFires.RemoveAll();
  mGizmo.reset();
  ReleaseSmutMesh();
}

void EFireObject::RegisterClass() { RegisterActorClass(AK_FIRE_OBJECT, &MakeEmptyFireObject); }

void EFireObject::SetNeighbourFinder(NeighbourFinder finder) {
  gNeighbourFinder = finder != nullptr ? finder : &GridNeighbours;
}

// ---- placement and material ----

void EFireObject::UpdateGridBox() {
  const eng::Vec3 centre = Xyz(mPosition);
  const eng::Vec3 half{mInnerRadius, mInnerRadius, mInnerRadius};
  SetBox(centre - half, centre + half);
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid != nullptr && grid->RemoveObject(this, false)) grid->AddObject(this);
}

void EFireObject::ResolveMaterial() {
  EScene* scene = EScene::Get();
  mMaterial = nullptr;
  if (scene == nullptr) return;
  mMaterial = scene->FindMaterial(mMaterialName.GetText());
  if (mMaterial == nullptr) mMaterial = scene->FindMaterial("Standard");
}

void EFireObject::SetShown(bool shown) {
  if (shown == mShown && shown == mGizmoShown) return;
  mShown = shown;
  if (shown) {
    if (GetSceneEditor().Exists()) {
      RebuildGizmo();
      mGizmoShown = true;
    }
    SetSmutVisible(true);
  } else {
    mGizmo.reset();
    mGizmoShown = false;
    SetSmutVisible(false);
  }
}

// ---- the list of fire objects in play ----

void EFireObject::EnterInPlay() {
  if (mListed) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (scene->GetActiveFireObjects().GetCount() >= kMaxInPlay) {
    // Refused: the object stays unlisted, so that its next heat offers it again.
    if (!gInPlayFullWarned) {
      BLConsolePrintf("!The list of fire objects in play is full (%d): a fire object is left out", kMaxInPlay);
      gInPlayFullWarned = true;
    }
    return;
  }
  gInPlayFullWarned = false;
  scene->AddActiveFireObject(this);
  mListed = true;
}

void EFireObject::LeaveInPlay() {
  if (!mListed) return;
  if (EScene* scene = EScene::Get()) scene->RemoveActiveFireObject(this);
  mListed = false;
}

// ---- simulation ----

float EFireObject::GetHeatRatio() const {
  if (mMaterial == nullptr || mMaterial->mCombustion < 0.001f) return 0.0f;
  return mTemperature / mMaterial->mCombustion;
}

void EFireObject::UpdateOwnerBurning() {
  if (mOwner != nullptr) mOwner->UpdateBurning();
}

bool EFireObject::Explode() { return mOwner == nullptr || mOwner->PlayExplosionSound(); }

void EFireObject::FadeOutFires() {
  FadeOutSmallFire();
  FadeOutLargeFire();
}

void EFireObject::Update() { RunTurn(GetFireStepSeconds()); }

void EFireObject::RunTurn(float dt) {
  const SceneGameSession& session = GetSceneGameSession();
  if (IsMirroringClient(session)) {
    // The host's deltas carry the state; only the effects follow it here.
    if (!mActive) {
      FinishInactive();
    } else if (mBurning) {
      UpdateEffects();
    } else {
      FadeOutFires();
    }
    return;
  }
  Simulate(dt);
}

void EFireObject::Simulate(float dt) {
  if (!GameRuns()) {
    DrawHeatLinks();
    return;
  }
  // Every step uses the material's values: a fire object without one is left alone.
  if (mMaterial == nullptr) return;
  SimulateGame(dt);
}

void EFireObject::DrawHeatLinks() {
  if ((GetSceneEditor().GetOptionBits() & kHideHeatLinksOption) != 0) return;
  std::vector<Actor*> near;
  gNeighbourFinder(*this, mOuterRadius - mInnerRadius, near);
  eng::LineQueue& lines = eng::GetLineQueue();
  const eng::Vec3 from = Xyz(mPosition);
  for (Actor* actor : near) {
    EFireObject* other = AsFire(actor);
    if (other == nullptr || other == this || FallOff(*other) <= 0.0f) continue;
    const eng::Vec3 to = Xyz(other->mPosition);
    lines.Add(from, to, eng::Color{0, 0, 255, 255}, 1.0f);
    lines.Add(from, (from + to) * 0.5f, eng::Color{0, 255, 255, 255}, 3.0f);
  }
}

void EFireObject::SimulateGame(float dt) {
  // 1. The host sends burning fire objects on.
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession() && session.IsHostSession()) {
    if (mBurning) {
      MarkChanged();
    } else {
      EndContinuousSync();
    }
  }
  // 2. An inactive fire object only waits for its effects to die.
  if (!mActive) {
    FinishInactive();
    return;
  }
  // 3. Spent: it goes out for good.
  if (mEnergy <= 0.0f) {
    mActive = false;
    if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(this, true);
    UpdateOwnerBurning();
    mTemperature = 0.0f;
    FadeOutFires();
    return;
  }
  // 4. A cooled fire object warms back.
  if (mTemperature < 0.0f) mTemperature = std::min(0.0f, mTemperature + kWarmBackPerSecond * dt);
  // 5. The heat taken in.
  if (!TakeHeat(dt)) return;
  // 6.
  mHeat = 0.0f;
  // 7. and 8.
  if (mBurning) {
    Burn(dt);
    return;
  }
  if (mTemperature > 0.0f) {
    mTemperature = std::max(0.0f, mTemperature - mMaterial->mCooling * dt);
    if (mTemperature < MinFireTemperature()) mTemperature = MinFireTemperature();
  }
  FadeOutFires();
}

bool EFireObject::TakeHeat(float dt) {
  float h = mHeat;
  if (h > 0.0f) {
    h = std::max(0.0f, h - mMaterial->mHeatRes * dt);
    mHeat = h;
    mTemperature += h;
    if (mUnit != nullptr && mTemperature > 0.0f) {
      mUnit->ApplyDamage(1, h, this);
      mHeat = 0.0f;
      return false;
    }
    if (mTemperature > mMaterial->mCombustion) {
      bool startSmall = false;
      if (mMaterial->mExplode && !mExploded) {
        mExploded = true;
        if (mOwner != nullptr && !mOwner->PlayExplosionSound()) {
          // Refused: tried again at the next turn with the heat kept.
          mExploded = false;
          return false;
        }
        startSmall = mOwner == nullptr || mOwner->mObjectState == 4;
        RemoveSmallFireEffects();
        RemoveLargeFireEffects();
      }
      mTemperature -= mMaterial->mCombustion;
      if (!MissionRuns()) {
        mBurning = true;
      } else {
        mBurning = FireIgnitionAllowed(mOwner, this);
      }
      if (mBurning) {
        UpdateOwnerBurning();
        if (startSmall) StartSmallFire();
      }
    }
  } else if (h < 0.0f) {
    mTemperature = std::max(MinFireTemperature(), mTemperature + h);
    if (mUnit != nullptr) {
      mUnit->ApplyDamage(1, h, this);
      mHeat = 0.0f;
      return false;
    }
    if (mTemperature < 0.0f && mBurning) {
      if (MissionRuns() && !FireDestructionAllowed(mOwner)) {
        mTemperature = 0.0f;
      } else {
        mBurning = false;
        UpdateOwnerBurning();
        FadeOutFires();
        mTemperature = MinFireTemperature();
      }
    }
  }
  return true;
}

void EFireObject::Burn(float dt) {
  const Material& material = *mMaterial;
  if (material.mExplode && !mExploded) {
    mExploded = true;
    (void)Explode();
  }
  mTemperature = std::min(material.mMaxTemp, mTemperature + material.mMaxTemp / material.mChargeTime * dt);
  UpdateEffects();
  const float share = mTemperature / material.mMaxTemp;
  mEnergy -= dt / material.mBurnTime * share;
  SetSmut(mSmut + 3.0f / material.mBurnTime * dt * share);
  SpreadHeat(dt);

  if (mEnergy > 0.0f) return;
  mBurning = false;
  UpdateOwnerBurning();
  if (mOwner != nullptr) {
    // A sibling with energy left gives half of it, and the fire burns on here.
    EFireObject* richest = nullptr;
    for (Actor* actor : mOwner->mFireObjects) {
      EFireObject* sibling = AsFire(actor);
      if (sibling == nullptr || !sibling->mActive || sibling->mEnergy <= 0.05f) continue;
      if (richest == nullptr || sibling->mEnergy > richest->mEnergy) richest = sibling;
    }
    if (richest != nullptr) {
      const float half = richest->mEnergy / 2.0f;
      mEnergy += half;
      richest->mEnergy = half;
      mBurning = true;
      UpdateOwnerBurning();
    }
  }
  if (!mBurning && MissionRuns() && !FireDestructionAllowed(mOwner)) mBurning = true;
  if (!mBurning) FadeOutFires();
}

float EFireObject::FallOff(const EFireObject& other) const {
  const float d = (Xyz(other.mPosition) - Xyz(mPosition)).Length() - other.mInnerRadius;
  // Without an outer radius (the editor allows 0) the heat reaches only what it stands in.
  if (!(mOuterRadius > 0.0f)) return d < 0.0f ? 1.0f : 0.0f;
  const float f = 1.0f - d / mOuterRadius;
  return f >= 1.0f ? 1.0f : f;
}

void EFireObject::SpreadHeat(float dt) {
  SetAsideWhileBurning();
  // The finder copies the grid's answer (heating a neighbour may query the grid again); the
  // scratch list keeps its room from turn to turn.
  static std::vector<Actor*> near;
  gNeighbourFinder(*this, mOuterRadius - mInnerRadius, near);
  for (Actor* actor : near) {
    EFireObject* other = AsFire(actor);
    if (other == nullptr || other == this) continue;
    if (other->mBurning) {
      other->SetAsideWhileBurning();
      continue;
    }
    if (other->mEnergy <= 0.0f || !other->mActive || !MayHeat(*other)) continue;
    const float f = FallOff(*other);
    if (f <= 0.0f) continue;
    other->AddHeat(mTemperature * f * f, dt, this);
  }
}

void EFireObject::SetAsideWhileBurning() {
  if (mSetAsideSlot >= 0 || !mBurning) return;
  mSetAsideSlot = static_cast<int32_t>(gSetAsideFires.size());
  gSetAsideFires.push_back(this);
  if (SceneGrid* grid = Actor::GetSceneGrid())
    grid->SetMarks(this, mGridMarks & ~kGridHeatTaker);
  else
    mGridMarks &= ~kGridHeatTaker;
}

void EFireObject::LeaveSetAside() {
  if (mSetAsideSlot < 0) return;
  const auto slot = static_cast<size_t>(mSetAsideSlot);
  EFireObject* last = gSetAsideFires.back();
  gSetAsideFires[slot] = last;
  last->mSetAsideSlot = mSetAsideSlot;
  gSetAsideFires.pop_back();
  mSetAsideSlot = -1;
}

void EFireObject::TakeBackCooledFires() {
  if (gSetAsideCooled == BurningFlag::CooledCount()) return;
  gSetAsideCooled = BurningFlag::CooledCount();
  SceneGrid* grid = Actor::GetSceneGrid();
  for (size_t k = 0; k < gSetAsideFires.size();) {
    EFireObject* fire = gSetAsideFires[k];
    if (fire->mBurning) {
      ++k;
      continue;
    }
    // The last entry moves into this slot and is looked at next.
    fire->LeaveSetAside();
    if (grid != nullptr)
      grid->SetMarks(fire, fire->mGridMarks | kGridHeatTaker);
    else
      fire->mGridMarks |= kGridHeatTaker;
  }
}

bool EFireObject::MayHeat(const EFireObject& other) const {
  if (EGenericObject* unit = other.mUnit) {
    if (unit->GetKind() == AK_VEHICLE) {
      if (mInHouse || unit->IsBurnedOut()) return false;
      return !(IsHelicopterType(unit->GetVehicleTypeId()) && !unit->IsAtFlightHeight());
    }
    if (unit->GetKind() == AK_PERSON) {
      if (unit->GetInjuryState() >= 1) return false;
      const EGenericObject* house = unit->GetOpenHouse();
      if (house == nullptr) return !mInHouse && (mOwner == nullptr || mOwner->mOwnerHouseID == -1);
      if (house == mOwner && !mInHouse) return false;
      if (mOwner == nullptr || house == mOwner) return true;
      return mOwner->mOwnerHouseID == house->GetId();
    }
    return true;
  }
  if (other.mOwner == nullptr || mOwner == nullptr) return true;
  const int32_t mine = mOwner->mOwnerHouseID;
  const int32_t theirs = other.mOwner->mOwnerHouseID;
  if (mine != -1) return mine == other.mOwner->GetId() || mine == theirs;
  if (theirs != -1) return theirs == mOwner->GetId();
  if (mOwner == other.mOwner) return true;
  if (mInHouse) return false;
  return !other.mInHouse;
}

void EFireObject::AddHeat(float amount, float factor, EFireObject* source) {
  EnterInPlay();
  if (mBurning && amount > 0.0f) return;
  if (source != nullptr && mEventId < 0 && source->mEventId > -1) mEventId = source->mEventId;
  if (mUnit != nullptr && mUnit->GetKind() == AK_PERSON) {
    mUnit->ApplyDamage(1, amount * factor, source);
    return;
  }
  mHeat += amount * factor;
}

void EFireObject::Ignite() {
  EnterInPlay();
  if (MissionRuns()) {
    mBurning = FireIgnitionAllowed(mOwner, this);
  } else if (GetSceneEditor().Exists()) {
    mBurning = true;
  }
  if (!mBurning) return;
  UpdateOwnerBurning();
  mTemperature = 0.0f;
  mHeat = 0.0f;
  StartSmallFire();
}

void EFireObject::Extinguish() {
  mTemperature = kExtinguishedTemperature;
  mBurning = false;
  mHeat = 0.0f;
  FadeOutFires();
  if (mUnit != nullptr) mUnit->ApplyDamage(1, -5000.0f, this);
  UpdateOwnerBurning();
}

void EFireObject::Activate() {
  if (mActive) return;
  mActive = true;
  UpdateGridBox();
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession() && session.IsHostSession()) MarkChangedOnce();
}

void EFireObject::FinishInactive() {
  if (mFinished) {
    LeaveInPlay();
    return;
  }
  if (CountParticles() > 0) return;
  RemoveSmallFireEffects();
  RemoveLargeFireEffects();
  mFinished = true;
}

// ---- the fire turn ----

int GetFireSteps() {
  const int steps = static_cast<int>(CvarFloat("zq_firesteps", 5.0f));
  return std::max(steps, 1);
}

float GetFireStepSeconds() {
  const float rate = CvarFloat("zq_tickspersecond", 20.0f);
  return rate > 0.0f ? static_cast<float>(GetFireSteps()) / rate : 0.25f;
}

void FireTurn::Tick(EScene& scene) { Tick(scene, GetFireSteps()); }

void FireTurn::Tick(EScene& scene, int steps) {
  steps = std::max(steps, 1);
  if (mPhase >= steps) mPhase = 0;
  const ActorList& list = scene.GetActiveFireObjects();
  // A turn may take its object out of the list (the last entry moves into its place); the walk
  // goes on by index, as the list stands.
  const float dt = GetFireStepSeconds();
  for (int index = mPhase; index < list.GetCount() && index < EFireObject::kMaxInPlay; index += steps) {
    if (EFireObject* fire = AsFire(list.Get(index))) fire->RunTurn(dt);
  }
  mPhase = mPhase + 1 >= steps ? 0 : mPhase + 1;
}

int FireFrameDriver::Update(EScene& scene, float seconds) {
  if (GetSceneEditor().Exists() && !GetSceneGameSession().Exists()) {
    // The editor: every fire object shows its radius gizmo (unless option bit 1 hides them)
    // and its heat links.
    mPending = 0.0f;
    const uint32_t options = GetSceneEditor().GetOptionBits();
    for (auto* node = scene.mFireObjects.First(); node != nullptr; node = scene.mFireObjects.Next(node)) {
      EFireObject* fire = AsFire(node->mValue);
      if (fire == nullptr) continue;
      fire->SetGizmoVisible((options & EFireObject::kHideGizmosOption) == 0);
      if ((options & EFireObject::kHideHeatLinksOption) == 0) fire->Update();
    }
    return 0;
  }
  if (GetSceneGameSession().RunsFireTurn()) {
    mPending = 0.0f;
    return 0;
  }
  const float rate = CvarFloat("zq_tickspersecond", 20.0f);
  if (!(rate > 0.0f) || !(seconds > 0.0f)) return 0;
  mPending += seconds;
  const int ticks = std::min(kMaxTicksPerFrame, static_cast<int>(std::floor(mPending * rate + 1e-3f)));
  for (int k = 0; k < ticks; ++k) mTurn.Tick(scene);
  // A long frame drops what it could not catch up with.
  mPending = ticks == kMaxTicksPerFrame ? 0.0f : std::max(0.0f, mPending - static_cast<float>(ticks) / rate);
  return ticks;
}
