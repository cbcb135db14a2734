// The vehicle's explosion and wreck: the explosion with all its consequences (the host's event
// to the clients, the mission's notice, the wreck model, the death of the persons inside, the
// burned ground, the blast, the sound and the camera shake), the client's visible share of it,
// the burn-out without explosion, and the wreck model with its fallback.
#include <algorithm>
#include <vector>

#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/missions/mission.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/objects/object_sounds.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
// Hose-connector tanker.
#include "game/actors/firehose.h"
#include "game/vehicles/function_gtf.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

EMission* ExplosionSessionMission() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.Exists() ? session.GetMission() : nullptr;
}

// The counter names of a person's family: civil (roles 1 and 4, and persons without a role),
// squad, gangster, animal. The animal family has no share in the person-wide counters.
struct CounterFamily {
  const char* injuries;
  const char* deaths;
  bool personWide;
};

CounterFamily FamilyOf(int role) {
  switch (role) {
    case PRT_SQUAD: return {"Squad injuries", "Squad deaths", true};
    case PRT_GANGSTER: return {"Gangster injuries", "Gangster deaths", true};
    case PRT_ANIMAL: return {"Animal injuries", "Animal deaths", false};
    default: return {"Civil injuries", "Civil deaths", true};
  }
}

void CountInjury(EMission& mission, const CounterFamily& family) {
  mission.AddToCounterByName(family.injuries, 1);
  if (family.personWide) mission.AddToCounterByName("Person injuries", 1);
}

void CountDeath(EMission& mission, const CounterFamily& family) {
  mission.AddToCounterByName(family.deaths, 1);
  if (family.personWide) mission.AddToCounterByName("Person deaths", 1);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Explosion
// ------------------------------------------------------------------------------------------

bool EVehicle::Explode() {
  // 1.
  EMission* mission = ExplosionSessionMission();
  if (mission != nullptr && !mission->IsExplosionAllowed(this)) return false;
  if (mWreck) return false;
  // 2. The host tells the clients; a client only shows the explosion.
  SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession() && session.IsHostSession()) GetSceneNetEvents().QueueExplodeVehicle(GetId());
  if (IsClientSession(session)) return ShowExplosion();
  // 3.
  if (mission != nullptr) mission->OnVehicleWrecked(this);
  ReturnVehicleNumber();
  EScene* scene = EScene::Get();
  if (scene != nullptr && mSelectionMask != 0) scene->DeselectForAllPlayers(this);
  GetSceneHud().OnObjectDestroyed(this);
  // 4.
  const bool visible = IsGridVisible();
  // 5.
  mWreck = true;
  DestroyLights();
  RemoveConnectorHoses();
  mEnergy = 0.0f;
  StopSmoking();
  if (mFunction != nullptr) mFunction->OnWrecked();
  // 6-7.
  StartExplosionEffect();
  LoadWreckModel(true);
  ShowWreckState(true, true);
  // 8.
  KillOccupants(true);
  // 9.
  StopForGood();
  // 10.
  AddBurnedGroundSpot(kBurnedGroundScale * GetRadius2D(), kBurnedGroundSeconds);
  // 12.
  StartWreckHop();
  // 13. The blast of the vehicle's fire material.
  const EFireObject* fire = GetFireObject();
  if (fire != nullptr && fire->mMaterial != nullptr) ApplyExplosionForce(fire->mMaterial->mForce, fire->mMaterial->mForceRadius);
  // 14. One of "explosion01.wav" to "explosion03.wav" (the highest draw would name a fourth
  // file that is not there: it takes the third).
  const int draw = std::min(BLRand15(), kBLRand15Max - 1);
  GetObjectSounds().PlayOnce(ExplosionSoundFile(0.0f, draw).GetText(), mPosition);
  // 15.
  if (visible) ShakeCameraForExplosion();
  // 16. A chain explosion of the object this one is attached to.
  if (mAttachedToID > 0 && scene != nullptr) {
    if (EGenericObject* attached = scene->FindGenericObject(mAttachedToID)) {
      if (attached != this) attached->Explode();
    }
  }
  return true;
}

bool EVehicle::ShowExplosion() {
  // 1.
  if (mWreck) return false;
  const bool visible = IsGridVisible();
  // 2.
  mWreck = true;
  DestroyLights();
  mEnergy = 0.0f;
  StopSmoking();
  if (mFunction != nullptr) mFunction->Reset();
  // 3. The Transportable flag and the superstructures are the host's business.
  StartExplosionEffect();
  LoadWreckModel(true);
  ShowWreckState(false, false);
  // 4.
  SetControllable(false, false);
  StartWreckHop();
  // 5-6.
  if (visible) ShakeCameraForExplosion();
  AddBurnedGroundSpot(kBurnedGroundScale * GetRadius2D(), kBurnedGroundSeconds);
  return true;
}

bool EVehicle::ShowPeerExplosion(int32_t vehicleId) {
  EScene* scene = EScene::Get();
  EVehicle* vehicle = scene != nullptr ? ToVehicle(scene->FindActor(vehicleId)) : nullptr;
  // A peer's identifier is checked: anything but a vehicle is refused.
  if (vehicle == nullptr) {
    BLConsolePrintf("?Explosion event: %d names no vehicle", vehicleId);
    return false;
  }
  return vehicle->ShowExplosion();
}

void EVehicle::StartExplosionEffect() {
  ParticleManager* particles = ParticleManager::Get();
  if (particles == nullptr) return;
  BLString name;
  if (mPrototype != nullptr) name = mPrototype->GetExplosionEffectName().ToNarrow();
  if (name.IsEmpty()) name = VehiclePrototype::kDefaultExplosion;
  if (mFireEffect != nullptr) particles->ReleaseEffect(mFireEffect);
  mFireEffect = particles->CreateEffect(name.GetText());
  if (mFireEffect == nullptr) return;
  mFireEffect->SetPosition({mPosition.x, mPosition.y, GetBoxMax().z});
  mFireEffect->SetRotationMatrix(mRotation);
}

void EVehicle::ShowWreckState(bool transportable, bool superstructures) {
  if (transportable) SetFlag(OF_TRANSPORTABLE);
  SetBurnState(4, false);
  UpdateShadowCasting();
  RemoveChildEntities();
  // The door animations turn the door parts: they go with them.
  mDoorAnims.clear();
  ClearPartMap(mDoorStates);
  ClearPartMap(mWheelStates);
  if (superstructures && GetSceneEditor().Exists()) ClearPartMap(mSuperstructStates);
}

void EVehicle::ClearPartMap(BLMapTree<int32_t, EChildPart*>& parts) {
  for (auto* node = parts.First(); node != nullptr; node = parts.Next(node)) {
    RemoveChildEntity(*node->mValue);
    delete node->mValue;
  }
  parts.Clear();
}

void EVehicle::StartWreckHop() {
  mWreckBaseHeight = mPosition.z;
  mPathMoving = false;
  mReversing = false;
  mMoveStepped = false;
  mWreckHopTime = 0.0f;
  mWreckHopping = true;
  mOnFire = false;
  SetTransform(mPosition, mRotation);
}

void EVehicle::ShakeCameraForExplosion() const {
  const float strength = 30.0f + 10.0f * BLRand15Range(-1.0f, 1.0f);
  const float duration = 1.0f + BLRand15Range(0.0f, 1.0f);
  GetSceneGameSession().ShakeCamera(duration, strength);
}

void EVehicle::StopForGood() {
  SetControllable(false, false);
  ClearActions();
  mPathMoving = false;
  mReversing = false;
  mMoveStepped = false;
  SetPath(nullptr, true, 0.0f, false);
}

namespace {
EVehicle::HoseRemover gHoseRemover = nullptr;
}  // namespace

void EVehicle::SetHoseRemover(HoseRemover remover) { gHoseRemover = remover; }

void EVehicle::RemoveConnectorHoses() {
  // Only the hose-connector tanker (type 200) has connectors: the hose coupled to each used one
  // leaves the scene.
  const auto* tanker = dynamic_cast<const EVehicleFunctionGTF*>(mFunction.get());
  EScene* scene = EScene::Get();
  if (tanker == nullptr || tanker->mType != VT_GTF || scene == nullptr || gHoseRemover == nullptr) return;
  for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
    if (!tanker->IsConnectorUsed(i)) continue;
    const EGenericObject* connector = tanker->GetConnector(i);
    std::vector<int32_t> hoses;
    for (auto* node = scene->mHoses.First(); node != nullptr; node = scene->mHoses.Next(node))
      if (node->mValue != nullptr && node->mValue->GetConnector() == connector) hoses.push_back(node->mKey);
    for (int32_t id : hoses) gHoseRemover(id);
  }
}

// ------------------------------------------------------------------------------------------
// Wreck model and burn-out
// ------------------------------------------------------------------------------------------

void EVehicle::LoadWreckModel(bool fallback) {
  BLString model(kWreckModel);
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  PrototypeLookup* lookup = GetPrototypeLookup();
  if (vehicle != nullptr && !vehicle->mWreck.IsEmpty() && lookup != nullptr) {
    if (const Prototype* wreck = lookup->GetPrototype(vehicle->mWreck)) {
      if (!wreck->mModelName.IsEmpty()) model = wreck->mModelName.ToNarrow();
    }
  }
  if (!SwapModelEntity(model) && fallback && model != BLString(kWreckModel)) SwapModelEntity(BLString(kWreckModel));
}

void EVehicle::TurnIntoWreck() {
  // 1.
  if (mWreck) return;
  // 2.
  if (EMission* mission = ExplosionSessionMission()) mission->OnVehicleWrecked(this);
  ReturnVehicleNumber();
  if (EScene* scene = EScene::Get(); scene != nullptr && mSelectionMask != 0) scene->DeselectForAllPlayers(this);
  GetSceneHud().OnObjectDestroyed(this);
  // 3.
  mWreck = true;
  DestroyLights();
  RemoveConnectorHoses();
  mEnergy = 0.0f;
  StopSmoking();
  if (mFunction != nullptr) mFunction->OnWrecked();
  // 4. One attempt at the model.
  LoadWreckModel(false);
  ShowWreckState(true, true);
  // 5.
  KillOccupants(false);
  // 6.
  StopForGood();
  SetTransform(mPosition, mRotation);
}

// ------------------------------------------------------------------------------------------
// The persons inside
// ------------------------------------------------------------------------------------------

void EVehicle::KillOccupants(bool explosion) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const auto killSeats = [&](std::vector<int32_t>& seats) {
    for (int32_t& seat : seats) {
      EPerson* person = seat > 0 ? ToPerson(scene->FindPerson(seat)) : nullptr;
      if (person == nullptr) continue;
      seat = 0;
      KillOccupant(*person, explosion);
    }
  };
  killSeats(mTransported);
  killSeats(mPassengers);
  if (HasEnclosedPerson()) {
    if (EPerson* enclosed = ToPerson(FindLinkedObjectInScene())) {
      KillOccupant(*enclosed, explosion);
      mEnclosedPerson = BLWString();
      ClearFlag(OF_FLAG_0);
    }
  }
}

void EVehicle::KillOccupant(EPerson& person, bool explosion) {
  EMission* mission = ExplosionSessionMission();
  const int role = person.GetRoleType();
  const CounterFamily family = FamilyOf(role);
  if (mission != nullptr && !explosion) {
    // A burn-out counts every person as injured and dead, whatever its state.
    CountInjury(*mission, family);
    CountDeath(*mission, family);
  } else if (mission != nullptr) {
    const int state = person.GetInjuryState();
    if (state == 0) {
      mission->OnPersonInjured(&person);
      CountInjury(*mission, family);
      // The last gangster at large dies in a civil car: the police transports drive off.
      const SceneGameSession& session = GetSceneGameSession();
      if (role == PRT_GANGSTER && !GetSceneFreeplay().IsRunning() && !session.IsMultiplayerSession() &&
          IsCivilVehicleType(GetFunctionType()) && mission->GetCounter("Gangsters NotInCar") <= 1)
        mission->RedeployLoadedTransports(1);
    }
    if (state != 3) {
      mission->OnPersonDied(&person);
      CountDeath(*mission, family);
    }
  }
  if (EScene* scene = EScene::Get()) scene->RemoveActor(&person);
}
