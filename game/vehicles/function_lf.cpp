// The fire-fighting aircraft's module: engine sound, water cloud and the water drop.
#include "game/vehicles/function_lf.h"

#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// Vehicle types the water does not hit: the aircraft itself, the helicopters (PHC, RHC, BH,
// SEKHC) and the evacuation transport.
bool IsSparedByDrop(int32_t type) {
  // Drop asks this with a vehicle's function type before damaging it. A type not listed takes the
  // damage, so a new type the water should pass over has to be added here.
  return type == VT_LF || type == VT_PHC || type == VT_RHC || type == VT_BH || type == VT_SEKHC ||
         type == VT_TRANS_EVAC;
}

}  // namespace

EVehicleFunctionLF::~EVehicleFunctionLF() { Release(); }

void EVehicleFunctionLF::ReleaseCloud() {
  // The pointer is cleared even when there is no particle manager, so a second call finds nothing
  // to release.
  if (mCloudEffect != nullptr) {
    if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(mCloudEffect);
    mCloudEffect = nullptr;
  }
}

void EVehicleFunctionLF::StopEngineSound() {
  // Handle 0 means no sound. Update starts the sound again whenever it finds 0 with mEngineOn set,
  // so Release has to clear that flag as well.
  if (mEngineSound != 0) GetVehicleSounds().StopLocal(mEngineSound);
  mEngineSound = 0;
}

void EVehicleFunctionLF::Release() {
  ReleaseCloud();
  StopEngineSound();
  mEngineOn = false;
}

bool EVehicleFunctionLF::OnInstall() {
  mEngineSound = 0;
  mEngineOn = true;
  return true;
}

void EVehicleFunctionLF::OnWrecked() {
  Release();
  mAttachedObjects.clear();
}

void EVehicleFunctionLF::SetDropTarget(const eng::Vec4& point) {
  mDropTarget.x = point.x;
  mDropTarget.y = point.y;
  // The plane's height must not count: DistanceToTarget uses this z directly, so 0 leaves a purely
  // horizontal distance.
  mDropTarget.z = 0.0f;
  // Clears the mark Drop left; otherwise Update would return before its distance test and the next
  // flight would release no water.
  mDropped = false;
}

float EVehicleFunctionLF::DistanceToTarget() const {
  // Without an owner the result is 0, which reads as being at the target, so the callers check the
  // owner first. Example: plane at (1300, 1400, 900), target (1000, 1000, 0) gives the root of
  // 300² + 400², 500: inside the cloud distance, outside the drop distance.
  if (mOwner == nullptr) return 0.0f;
  const float dx = mDropTarget.x - mOwner->mPosition.x;
  const float dy = mDropTarget.y - mOwner->mPosition.y;
  const float dz = mDropTarget.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void EVehicleFunctionLF::SetCloudActive(bool on) {
  // A repeated call changes nothing, so a running cloud is not made anew on each update. The flag
  // is set before the effect is made: if that fails, there is no new try until the cloud has been
  // switched off.
  if (mCloudActive == on) return;
  mCloudActive = on;
  if (!on) {
    // The frozen effect is still owned here; ReleaseCloud gives it back later, for example when
    // the next cloud starts.
    if (mCloudEffect != nullptr) mCloudEffect->Freeze();
    return;
  }
  ReleaseCloud();
  ParticleManager* particles = ParticleManager::Get();
  if (particles == nullptr || mOwner == nullptr) return;
  mCloudEffect = particles->CreateEffect(kCloudEffect);
  if (mCloudEffect == nullptr) return;
  mCloudEffect->SetRotationMatrix(mOwner->mRotation);
  mCloudEffect->SetPosition(mOwner->mPosition);
}

void EVehicleFunctionLF::UpdateEffects() {
  if (mOwner == nullptr) return;
  if (mCloudActive && mCloudEffect != nullptr) mCloudEffect->SetPosition(mOwner->mPosition);
  if (mEngineSound != 0) GetVehicleSounds().Move(mEngineSound, mOwner->mPosition);
  // A target of (0, 0, 0) is none: no cloud.
  if (mDropTarget.x == 0.0f && mDropTarget.y == 0.0f && mDropTarget.z == 0.0f) return;
  const float distance = DistanceToTarget();
  // At 990 the cloud starts, at 1010 it freezes. At exactly 1000 neither branch runs and the state
  // stays as it is.
  if (!mCloudActive && distance < kCloudDistance) {
    SetCloudActive(true);
  } else if (mCloudActive && distance > kCloudDistance) {
    SetCloudActive(false);
  }
}

bool EVehicleFunctionLF::Update() {
  // Drop uses mOwner unchecked and relies on this test. A hidden plane does not start its sound
  // and drops nothing.
  if (mOwner == nullptr || mOwner->IsHidden()) return true;
  if (mEngineSound == 0 && mEngineOn) mEngineSound = GetVehicleSounds().PlayLocal(kEngineSound, mOwner->mPosition, true);
  UpdateEffects();
  if (mDropped) return true;
  if (DistanceToTarget() < kDropDistance) Drop();
  return true;
}

bool EVehicleFunctionLF::UpdateOnClient() {
  if (mOwner != nullptr && !mOwner->IsHidden()) UpdateEffects();
  return true;
}

void EVehicleFunctionLF::Drop() {
  // The objects are collected around the plane, where the water falls, and copied: hitting them
  // may ask the grid again.
  std::vector<Actor*> hit;
  // With no grid the list stays empty, but the mission is still told and the drop still counts as
  // done.
  if (SceneGrid* grid = Actor::GetSceneGrid()) {
    const eng::Vec3& at = mOwner->mPosition;
    if (grid->FindObjects(at.x, at.y, at.z, mDropRadius, AK_VEHICLE | AK_PERSON | AK_FIRE_OBJECT))
      hit = grid->GetResults();
  }
  SceneGameSession& session = GetSceneGameSession();
  const bool countsScore = session.IsMultiplayerSession() && session.IsHostSession();
  const int32_t ownId = mOwner->GetId();
  EScene* scene = EScene::Get();
  for (Actor* found : hit) {
    // A vehicle or person hit earlier in the walk may have left the scene (a wreck that burned
    // its occupants): look each one up by its identifier again.
    const int32_t id = found->GetId();
    const uint32_t kind = found->GetKind();
    Actor* actor = scene != nullptr && kind != AK_FIRE_OBJECT ? scene->FindGenericObject(id) : found;
    if (actor == nullptr) continue;
    if (kind == AK_VEHICLE) {
      auto* vehicle = dynamic_cast<EVehicle*>(actor);
      if (vehicle == nullptr || id == ownId || IsSparedByDrop(vehicle->GetFunctionType())) continue;
      // A share of the maximum, not of what is left: a vehicle with a maximum of 400 is dealt 300
      // whether intact or already damaged.
      vehicle->Damage(kDropDamageShare * vehicle->mMaxEnergy);
    } else if (kind == AK_PERSON) {
      auto* person = dynamic_cast<EPerson*>(actor);
      if (person != nullptr) person->AddInjury(0, kDropDamageShare * person->mMaxHealth, -1, true);
    } else if (kind == AK_FIRE_OBJECT) {
      auto* fire = ToFireObject(actor);
      if (fire == nullptr) continue;
      fire->AddHeat(-kDropCooling, 1.0f, nullptr);
      if (countsScore && fire->IsBurning()) session.AddPlayerScore(mOwner->GetPlayer(), SceneGameSession::ECS_LF);
    }
  }
  // The mission gets the target point, while the search above was centred on the plane; the two
  // can lie nearly 200 apart.
  if (EMission* mission = session.GetMission()) mission->OnFirePlaneDrop(mDropTarget, mDropRadius);
  mDropped = true;
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionLF::SerializeTo(BLArchive& archive) {
  // SerializeFrom reads in exactly this order; a field added here needs its counterpart at the
  // same place there.
  archive.WriteBool(mCloudActive);
  WriteVehicleEffect(archive, mCloudEffect);
  archive.WriteFloat(mDropRadius);
  archive.WriteVec3({mDropTarget.x, mDropTarget.y, mDropTarget.z});
  archive.WriteBool(mDropped);
  archive.WriteBool(mEngineOn);
  // Whether the engine sounds (1) or not (0), never its handle: the reader starts it anew.
  archive.WriteInt32(mEngineSound > 0 ? 1 : 0);
  return !archive.HasFailed();
}

bool EVehicleFunctionLF::SerializeFrom(BLArchive& archive) {
  const bool copy = IsReadingShadowCopy();
  bool cloudActive = false;
  archive.ReadBool(cloudActive);
  if (archive.HasFailed()) return false;
  // The stored cloud is read into a new effect, which replaces the old one only when the whole
  // record is sound.
  ParticleEffect* cloud = nullptr;
  if (!ReadVehicleEffect(archive, BLString(kStoredCloudEffect), cloud, copy)) return false;
  float radius = 0.0f;
  eng::Vec3 target;
  bool dropped = false, engineOn = false;
  int32_t engineSound = 0;
  archive.ReadFloat(radius);
  archive.ReadVec3(target);
  archive.ReadBool(dropped);
  archive.ReadBool(engineOn);
  archive.ReadInt32(engineSound);
  const bool failed = archive.HasFailed();
  if (failed || !std::isfinite(radius) || !Finite(target)) {
    if (!failed) BLConsolePrintf("?Fire-fighting aircraft record holds a value that is not a number");
    // The new effect is not in mCloudEffect yet, so nothing else would release it when the record
    // is refused.
    if (cloud != nullptr) {
      if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(cloud);
    }
    return false;
  }
  ReleaseCloud();
  mCloudEffect = cloud;
  mCloudActive = cloudActive;
  mDropRadius = radius;
  mDropTarget = {target.x, target.y, target.z, mDropTarget.w};
  mDropped = dropped;
  mEngineOn = engineOn;
  // A stored handle names a sound of the run that saved: the sound is started anew (above 0: it
  // was playing) and keeps its new handle. A shadow copy plays nothing.
  StopEngineSound();
  if (engineSound > 0 && !copy && mOwner != nullptr)
    mEngineSound = GetVehicleSounds().PlayLocal(kEngineSound, mOwner->mPosition, true);
  return true;
}

int EVehicleFunctionLF::WriteDelta(BLArchive& archive, int mode) {
  auto* shadow = dynamic_cast<EVehicleFunctionLF*>(GetShadowFunction());
  bool changed = shadow == nullptr;
  if (shadow != nullptr) {
    const float dx = mDropTarget.x - shadow->mDropTarget.x;
    const float dy = mDropTarget.y - shadow->mDropTarget.y;
    const float dz = mDropTarget.z - shadow->mDropTarget.z;
    // The shadow holds the target last written, so small moves add up: after two steps of 0.06
    // along x the distance is 0.12, above 0.1, and the target is sent.
    changed = std::sqrt(dx * dx + dy * dy + dz * dz) > kTargetDeltaThreshold;
  }
  // The other modes only ask for a rating, 2 for a changed target and 0 otherwise, and leave
  // archive and shadow alone.
  if (mode != DM_WRITE) return changed ? 2 : 0;
  CountDeltaField(changed);
  archive.WriteBool(changed);
  if (!changed) return 0;
  archive.WriteVec3({mDropTarget.x, mDropTarget.y, mDropTarget.z});
  if (shadow != nullptr) shadow->mDropTarget = mDropTarget;
  return 1;
}

bool EVehicleFunctionLF::ReadDelta(BLArchive& archive) {
  bool changed = false;
  archive.ReadBool(changed);
  if (archive.HasFailed()) return false;
  // After a false flag nothing more was written, so nothing more may be read.
  if (!changed) return true;
  eng::Vec3 target;
  archive.ReadVec3(target);
  if (archive.HasFailed() || !Finite(target)) return false;
  mDropTarget = {target.x, target.y, target.z, mDropTarget.w};
  return true;
}
