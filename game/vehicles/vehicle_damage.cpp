// The vehicle's damage model: energy under damage, the defect state in which a damaged vehicle
// smokes and counts as burning, the smoke level that rises towards the explosion unless the
// vehicle is cooled, the stimuli other objects and actions send (damage, shots, heat, traffic
// stops, blasts), the removal of a vehicle with the persons inside and the editor's settings.
// The explosion and the wreck are in vehicle_explosion.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "baselib/cvar.h"
#include "game/actions/small_actions.h"
#include "game/actions/point_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_attack_hook.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"

namespace vehicle_attack {

namespace {
Hook gVehicleAttackHook = nullptr;
}  // namespace

void SetHook(Hook hook) { gVehicleAttackHook = hook; }
Hook GetHook() { return gVehicleAttackHook; }

}  // namespace vehicle_attack

namespace {

// The drone vehicles' type (the fire drone takes no damage).
constexpr int32_t kDroneType = 411;
// The ambulance and rescue types whose patients may die on the way out.
bool IsAmbulanceType(int32_t type) { return type == 20 || type == 22 || type == 24 || type == VT_BH; }

EMission* SessionMission() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.Exists() ? session.GetMission() : nullptr;
}

// One simulation tick in seconds.
EPerson* FindPerson(int32_t id) {
  EScene* scene = EScene::Get();
  return id <= 0 || scene == nullptr ? nullptr : ToPerson(scene->FindPerson(id));
}

// The action list is empty or its head may be interrupted.
bool AcceptsReplacement(const EGenericObject& object) {
  const EAction* head = object.GetActionList().GetCurrent();
  return head == nullptr || head->IsInterruptible();
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Damage and the defect state
// ------------------------------------------------------------------------------------------

void EVehicle::Damage(float amount) {
  if (mWreck || GetFunctionType() == kDroneType) return;
  if (!(amount > 0.0f)) {
    // Cooling: only a smoking vehicle, only a negative amount. Once per fire turn it cancels the
    // rise of the turn's ticks and takes kCoolingPerSecond off per second.
    if (!mSmoking || !(amount < 0.0f)) return;
    const float turn = TickLength() * static_cast<float>(GetFireSteps());
    const float rise = mSmokeLevelDuration > 0.0f ? turn / mSmokeLevelDuration : kExplosionSmokeLevel;
    mSmokeLevel -= rise + turn * kCoolingPerSecond;
    if (mSmokeLevel < 0.0f) {
      if (EMission* mission = SessionMission()) mission->OnVehicleExtinguished(this);
      if (mSmoking) {
        mOnFire = false;
        StopSmoking();
      }
      mEnergy = 0.0f;
    }
    return;
  }
  if (mSmoking) return;
  mEnergy -= amount;
  if (kDefectEnergyShare * mMaxEnergy > mEnergy) SetDestroyed(true);
  mEnergy = std::max(mEnergy, 0.0f);
  if (EMission* mission = SessionMission()) mission->OnVehicleDamaged(this);
}

void EVehicle::SetDestroyed(bool defect) {
  if (defect == mSmoking) return;
  mOnFire = defect;
  if (!defect) {
    StopSmoking();
    return;
  }
  // 1-2.
  StartSmoking();
  RemoveConnectorHoses();
  // 3. A squad vehicle's owner is scored for losing it.
  SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession() && session.IsHostSession() && IsControllable() &&
      (mFunction == nullptr || !IsCivilVehicleType(mFunction->mType)))
    session.AddPlayerScore(GetPlayer(), SceneGameSession::ECS_VEHICLE_DEFECT);
  // 4.
  SetControllable(false, false);
  RemoveAllCommands();
  ClearActions();
  ClearFlag(0xFF0000u);
  mEnergy = 0.0f;
  if (mPath != nullptr) SetPath(nullptr, true, 0.0f, false);
  // 5. The persons inside get out (the host's deltas move a client's).
  if (!IsClientSession(session)) {
    std::vector<int32_t> seated = mPassengers;
    seated.insert(seated.end(), mTransported.begin(), mTransported.end());
    for (int32_t id : seated) {
      EPerson* person = FindPerson(id);
      if (person == nullptr || person->mRagdoll || !AcceptsReplacement(*person)) continue;
      person->PushAction<EActionLeaveCar>(APM_REPLACE, static_cast<EGenericObject*>(this), int32_t{-1}, int32_t{-1});
    }
  }
  // 6.
  SwitchAllLightsOff();
}

// ------------------------------------------------------------------------------------------
// Smoke
// ------------------------------------------------------------------------------------------

eng::Vec3 EVehicle::SmokeEffectPosition() const {
  const eng::Vec3 ahead = mRotation * eng::Vec3{kSmokeForwardShare * (GetBoxMax().x - GetBoxMin().x), 0.0f, 0.0f};
  return {mPosition.x + ahead.x, mPosition.y + ahead.y, GetBoxMax().z + ahead.z};
}

void EVehicle::StartSmoking() {
  if (mSmoking) return;
  // 2-3. The mission may name the effect; else the smoke duration chooses it.
  if (EMission* mission = SessionMission()) mSmokeEffectName = mission->GetVehicleLabel(this);
  if (mSmokeEffectName.IsEmpty())
    mSmokeEffectName = mSmokeLevelDuration <= kSmallSmokeDurationLimit ? kSmallSmokeEffect : kLargeSmokeEffect;
  // 4.
  mSmokeLayerIntensity.clear();
  if (ParticleManager* particles = ParticleManager::Get()) {
    if (mSmokeEffect != nullptr) particles->ReleaseEffect(mSmokeEffect);
    mSmokeEffect = particles->CreateEffect(mSmokeEffectName.GetText());
  }
  if (mSmokeEffect != nullptr) {
    for (int index = 0; index < mSmokeEffect->GetLayerCount(); ++index) {
      ParticleEffectDesc desc;
      if (const ParticleLayer* layer = mSmokeEffect->GetLayer(index)) layer->CopyDescriptor(desc);
      mSmokeLayerIntensity.push_back(desc.mBirthRate);
    }
    // 5.
    mSmokeEffect->SetPosition(SmokeEffectPosition());
    mSmokeEffect->SetRotationMatrix(mRotation);
  }
  // 6. The charred look.
  mSmokeLevel = 0.0f;
  mEnergy = 0.0f;
  mSmoking = true;
  mDarken = 1.0f;
  UpdateShadowCasting();
}

void EVehicle::StopSmoking() {
  if (!mSmoking) return;
  if (mSmokeEffect != nullptr) {
    if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(mSmokeEffect);
    mSmokeEffect = nullptr;
  }
  mSmokeLayerIntensity.clear();
  mSmokeLevel = 0.0f;
  mSmoking = false;
  // The normal look again.
  mDarken = 0.0f;
  RebuildTechniques();
}

void EVehicle::UpdateSmoke() {
  mCoolingTicks = std::max(mCoolingTicks - 1, 0);
  if (!mSmoking) return;
  mSmokeLevel += mSmokeLevelDuration > 0.0f ? TickLength() / mSmokeLevelDuration : kExplosionSmokeLevel;
  if (s_debug.GetBool()) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(mSmokeLevel));
    GetActorBoxDrawer().DrawText({mPosition.x, mPosition.y, mPosition.z + 150.0f}, text, 0xFFFFFFFFu);
  }
  if (mSmokeLevel < kExplosionSmokeLevel) {
    UpdateSmokeEffect();
    return;
  }
  if (!Explode()) {
    // Refused: held at the explosion level and tried again next tick.
    mSmokeLevel = kExplosionSmokeLevel;
    UpdateSmokeEffect();
    return;
  }
  mEnergy = 0.0f;
  StopSmoking();
  SetControllable(false, false);
  // A vehicle that a blast made defect goes soon after its explosion.
  if (mRemoveAfterExplosion) {
    mRemoveAfterExplosion = false;
    if (AcceptsReplacement(*this)) PushAction<EActionWait>(APM_REPLACE, kBlastRemovalDelay);
    PushAction<EActionDeleteOwner>(APM_APPEND);
  }
}

void EVehicle::UpdateSmokeEffect() {
  if (mSmokeEffect == nullptr) return;
  mSmokeEffect->SetPosition(SmokeEffectPosition());
  mSmokeEffect->SetRotationMatrix(mRotation);
  const int count = std::min(mSmokeEffect->GetLayerCount(), static_cast<int>(mSmokeLayerIntensity.size()));
  for (int index = 0; index < count; ++index) {
    ParticleLayer* layer = mSmokeEffect->GetLayer(index);
    if (layer == nullptr) continue;
    ParticleEffectDesc desc;
    layer->CopyDescriptor(desc);
    desc.mBirthRate = mSmokeLayerIntensity[static_cast<size_t>(index)] * mSmokeLevel * 0.1f;
    layer->ApplyParameters(desc);
  }
}

// ------------------------------------------------------------------------------------------
// Stimuli and pending damage
// ------------------------------------------------------------------------------------------

void EVehicle::OnStimulus(int kind, float value, int32_t sourceId) {
  // 1. Outside the map nothing but heat reaches a vehicle.
  const bool heat = kind == kStimulusHeat || kind == kStimulusGroupHeat || kind == kStimulusGroupHeat2;
  if (!heat && !IsInMapArea()) return;
  // 2.
  if (GetSceneFreeplay().IsRunning()) GetSceneFreeplay().OnVehicleHit(this, value, kind);
  if (EMission* mission = SessionMission()) mission->OnVehicleHit(this, value, kind);
  if (vehicle_attack::Hook hook = vehicle_attack::GetHook()) {
    // The sender is looked up now: the identifier may name an object that has left the scene.
    EScene* scene = EScene::Get();
    Actor* source = scene != nullptr && sourceId >= 0 ? scene->FindActor(sourceId) : nullptr;
    hook(this, dynamic_cast<EGenericObject*>(source), kind);
  }
  // 3.
  if (value < 0.0f && IsBurning()) mCoolingTicks = kCoolingTicks;
  // 4.
  switch (kind) {
    case kStimulusDamage: {
      // A helicopter in the air takes no damage from below.
      if (IsHelicopter() && mFunction != nullptr && !mFunction->IsOnGround()) break;
      Damage(value);
      break;
    }
    case kStimulusShot:
      if (value - mShotResistance > 0.0f) mPendingDamage += value - mShotResistance;
      break;
    case kStimulusHeat:
    case kStimulusGroupHeat:
      if (EFireObject* fire = GetFireObject()) fire->AddHeat(value, TickLength(), nullptr);
      break;
    case kStimulusTrafficStop: {
      if (!IsCivil() || mPath == nullptr) break;
      if (IsWaiting()) break;
      if (AcceptsReplacement(*this)) PushAction<EActionWait>(APM_REPLACE, 5.0f);
      PushAction<EActionUsePath>(APM_APPEND, mPath, mPathFlag, mPathSpeed);
      // The body stops rocking; the car stands, then drives on along the same path.
      mRocking = false;
      mRockTime = 3.0f;
      SetPath(nullptr, true, 0.0f, false);
      break;
    }
    case kStimulusBlast:
      // Only a blast that gets through the resistance marks the vehicle: one that does no damage
      // would otherwise stay marked, and a later defect from fire would delete the wreck.
      if (value - mShotResistance > 0.0f) {
        mRemoveAfterExplosion = true;
        mPendingDamage += value - mShotResistance;
      }
      break;
    default:
      break;
  }
}

void EVehicle::ApplyDamage(int type, float amount, Actor* source) {
  OnStimulus(type, amount, source != nullptr ? source->GetId() : -1);
}

void EVehicle::ApplyHeat(int kind, float amount, Actor* source) {
  EGenericObject::ApplyHeat(kind, amount, source);
  // Only water: heat from outside reaches the vehicle through its stimuli.
  if ((kind != 3 && kind != 7) || !(amount < 0.0f)) return;
  EFireObject* own = GetFireObject();
  if (own == nullptr || std::find(mFireObjects.begin(), mFireObjects.end(), own) != mFireObjects.end()) return;
  own->AddHeat(amount, TickLength(), nullptr);
}

void EVehicle::ApplyPendingDamage() {
  if (!(mPendingDamage > 0.0f)) return;
  Damage(mPendingDamage);
  mPendingDamage = 0.0f;
  if (mEnergy > 0.0f) mRemoveAfterExplosion = false;
}

// ------------------------------------------------------------------------------------------
// Leaving the scene
// ------------------------------------------------------------------------------------------

void EVehicle::OnRemove() {
  EScene* scene = EScene::Get();
  // 1. The passengers go with the vehicle.
  for (int32_t& seat : mPassengers) {
    EPerson* person = FindPerson(seat);
    if (person == nullptr) continue;
    person->OnRemove();
    seat = 0;
    if (scene != nullptr) scene->RemoveActor(person);
  }
  // 2. The transported persons, judged first.
  EMission* mission = SessionMission();
  SceneGameSession& session = GetSceneGameSession();
  const int32_t type = GetFunctionType();
  for (int32_t& seat : mTransported) {
    if (seat < 0) continue;
    EPerson* person = FindPerson(seat);
    if (person == nullptr) continue;
    const int role = person->GetRoleType();
    const int state = person->GetInjuryState();
    bool died = false;
    if (mission != nullptr && state >= 1 && person->mLife > 0.0f && IsAmbulanceType(type) && person->mMaxLife > 0.0f &&
        person->mLife / person->mMaxLife < kPatientSurvivalShare) {
      const char* counter = role == PRT_SQUAD      ? "Squad deaths"
                            : role == PRT_GANGSTER ? "Gangster deaths"
                            : role == PRT_ANIMAL   ? "Animal deaths"
                                                   : "Civil deaths";
      mission->AddToCounterByName(counter, 1);
      died = true;
    }
    if (session.IsMultiplayerSession() && session.IsHostSession() && type != VT_GETAWAY_CAR) {
      const bool gangster = role == PRT_GANGSTER;
      if (died || state == 3) {
        session.AddPlayerScore(GetPlayer(), gangster ? SceneGameSession::ECS_GANGSTER_DEAD
                                                     : SceneGameSession::ECS_TRANSPORT_DEAD);
      } else if (state >= 1) {
        session.AddPlayerScore(GetPlayer(), gangster ? SceneGameSession::ECS_GANGSTER_ALIVE
                                                     : SceneGameSession::ECS_TRANSPORT_ALIVE);
      } else if (gangster) {
        session.AddPlayerScore(GetPlayer(), SceneGameSession::ECS_GANGSTER_ALIVE);
      }
    }
    person->OnRemove();
    seat = 0;
    if (scene != nullptr) scene->RemoveActor(person);
  }
  // 3.
  EGenericObject::OnRemove();
}

// ------------------------------------------------------------------------------------------
// The editor's settings
// ------------------------------------------------------------------------------------------

void EVehicle::SetWrecked(bool wrecked) {
  if (wrecked == mWreck) return;
  mWreck = wrecked;
  if (mWreck) AddBurnedGroundSpot(kBurnedGroundScale * GetRadius2D(), kBurnedGroundSeconds);
}

void EVehicle::MakeUsable() {
  if (mEnergy == 0.0f) mEnergy = 1.0f;
  if (mFunction != nullptr && !IsCivilVehicleType(mFunction->mType)) SetControllable(true, false);
}
