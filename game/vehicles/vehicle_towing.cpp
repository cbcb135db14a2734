// Vehicles that tow: a trailer hitched behind its truck, and the wagons of a train that keep
// their offsets to the locomotive, with the train's start, loop and braking sounds. A burning
// wagon or trailer brings the train to a stop.
#include <cmath>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "engine/entity.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"

namespace {

VehicleSounds gDefaultTowingSounds;
VehicleSounds* gTowingSounds = &gDefaultTowingSounds;

// Speeds are in units per 1/50 s.
constexpr float kTowingSpeedScale = 50.0f;
// A trailer that cannot stand at its hitch looks this far for a free place.
constexpr float kTrailerFreeRadius = 50.0f;
// The braking ramp of a stopping train, per tick.
constexpr float kTrainBrakeStep = 0.5f;
constexpr int32_t kBurnedDown = 4;

bool IsOnFireOrBurnt(const EGenericObject& object) {
  return object.IsBurning() || object.mObjectState == kBurnedDown;
}

// Half the length (x extent) of the object's box: the model's own box, else the world box.
float HalfLength(const EGenericObject& object) {
  if (const auto* model = dynamic_cast<const eng::ModelEntity*>(object.mEntity)) {
    if (model->GetModel() != nullptr) {
      const eng::BoundingBox& box = model->GetModel()->GetBounds();
      if (box.max.x > box.min.x) return 0.5f * (box.max.x - box.min.x);
    }
  }
  return 0.5f * (object.GetBoxMax().x - object.GetBoxMin().x);
}

// A towed object moves with the tow: a movement step, its bodies kinematic, moving at the speed
// that covers `distance` in one tick.
void MoveTowed(EGenericObject& object, const eng::Vec3& position, const eng::Mat3& rotation, float distance) {
  object.MoveStep(position, rotation, true);
  object.SetPhysicsMode(true);
  const float tick = GetSceneGameSession().GetTickLength();
  object.mCurrentSpeed = tick > 0.0f ? distance / (kTowingSpeedScale * tick) : 0.0f;
  object.mMoveStepped = true;
}

// A train already braking to a stop (or standing at path speed 0) is not stopped again: the
// braking sound plays once, not on every tick that its burning wagon is seen.
bool IsBraking(const EGenericObject& train) {
  return train.mPathSpeed <= 0.0f || (train.mPathSpeedStep != 0.0f && train.mPathSpeedTarget == 0.0f);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Sounds
// ------------------------------------------------------------------------------------------

int VehicleSounds::PlayLocal(const char16_t* url, const eng::Vec3& position, bool loop) {
  ESoundSystem* system = ESoundSystem::Get();
  return system != nullptr ? system->PlayLocalSample3D(url, position.x, position.y, position.z, loop) : 0;
}

int VehicleSounds::PlayShared(const char16_t* url, const eng::Vec3& position) {
  ESoundSystem* system = ESoundSystem::Get();
  return system != nullptr ? system->PlaySample3DAtVector(url, position) : 0;
}

bool VehicleSounds::IsAudible(int handle) const {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  return registry != nullptr && handle != 0 && registry->IsSampleAudible(handle, 0.0f, 0.0f, 0.0f);
}

void VehicleSounds::StopLocal(int handle) {
  if (ESoundSystem* system = ESoundSystem::Get()) system->StopLocalSample(handle);
}

void VehicleSounds::Stop(int handle) {
  if (ESoundSystem* system = ESoundSystem::Get()) system->StopSample(handle);
}

// --- Fire-fighting aircraft and drones ---
int VehicleSounds::PlaySharedLoop(const char16_t* url, const eng::Vec3& position) {
  ESoundSystem* system = ESoundSystem::Get();
  return system != nullptr ? system->PlaySample3D(url, position.x, position.y, position.z, true) : 0;
}

void VehicleSounds::Move(int handle, const eng::Vec3& position) {
  if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->SetSamplePosition(handle, position, false);
}

int VehicleSounds::PlaySharedStartThenLoop(const char16_t* start, const char16_t* loop, const eng::Vec3& position) {
  ESoundSystem* system = ESoundSystem::Get();
  return system != nullptr ? system->PlaySample3DAndReplace(start, loop, position.x, position.y, position.z) : 0;
}

void SetVehicleSounds(VehicleSounds* sounds) { gTowingSounds = sounds != nullptr ? sounds : &gDefaultTowingSounds; }
VehicleSounds& GetVehicleSounds() { return *gTowingSounds; }

// ------------------------------------------------------------------------------------------
// Attaching
// ------------------------------------------------------------------------------------------

bool EVehicle::AttachTowedObject(EGenericObject* object) {
  if (object == nullptr || object == this) return false;
  mAttachments.push_back({object->GetId(), {object->mPosition.x - mPosition.x, object->mPosition.y - mPosition.y,
                                            object->mPosition.z - mPosition.z, 0.0f}});
  object->SetAttachedTo(this);
  return true;
}

bool EVehicle::DetachTowedObject(EGenericObject* object) {
  if (object == nullptr) return false;
  for (auto it = mAttachments.begin(); it != mAttachments.end(); ++it) {
    if (it->id != object->GetId()) continue;
    mAttachments.erase(it);
    if (object->mAttachedToID == GetId()) object->SetAttachedTo(nullptr);
    return true;
  }
  return false;
}

// ------------------------------------------------------------------------------------------
// Towing
// ------------------------------------------------------------------------------------------

void EVehicle::UpdateTowing() {
  // 1.
  if (mAttachments.empty()) return;
  VehicleSounds& sounds = GetVehicleSounds();
  // 2. Standing still: silent, the handle kept so that the train resumes with the loop.
  if (!mMoveStepped && !mPathMoving) {
    if (mLoopSound != -1 && sounds.IsAudible(mLoopSound)) sounds.StopLocal(mLoopSound);
    return;
  }
  // 3.
  if (IsOnFireOrBurnt(*this)) return;
  // 4.
  if (mLoopSound == -1) {
    mLoopSound = sounds.PlayLocal(kTrainStartSound, mPosition, false);
    if (mLoopSound > 0) AddSound(static_cast<uint32_t>(mLoopSound));
  } else if (!sounds.IsAudible(mLoopSound)) {
    mLoopSound = sounds.PlayLocal(kTrainLoopSound, mPosition, true);
    if (mLoopSound > 0) AddSound(static_cast<uint32_t>(mLoopSound));
  }
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // 5. A trailer on its hitch.
  if (mAttachments.size() == 1) {
    EGenericObject* trailer = scene->FindGenericObject(mAttachments.front().id);
    if (trailer == nullptr) return;
    const eng::Vec4& stored = mAttachments.front().offset;
    const eng::Vec3 offset{stored.x, stored.y, stored.z};
    const eng::Vec3 n = offset.Normalized();
    const float h = HalfLength(*this);
    const eng::Vec3 hitch = mPosition + mRotation * (offset - n * h);
    const eng::Mat3 rotation = eng::LookAtRotation(hitch - trailer->mPosition);
    // The trailer stands h behind the hitch along its own heading (n points back from the
    // truck): subtracting would pull it forward onto the truck at every tick.
    eng::Vec3 position = hitch + rotation * (n * h);
    const SceneRouteFinder& routes = GetSceneRouteFinder();
    bool free = !routes.HasCollision(trailer, position, rotation, 0, 0.0f);
    if (!free) free = routes.FindFreePosition(trailer, position, kTrailerFreeRadius, 0.0f, 0);
    if (free) MoveTowed(*trailer, position, rotation, h);
    if (IsOnFireOrBurnt(*trailer) && !IsBraking(*this)) StopTrain();
    return;
  }
  // 6. Wagons keep their offsets (not turned with the locomotive).
  for (const Attachment& attachment : mAttachments) {
    EGenericObject* wagon = scene->FindGenericObject(attachment.id);
    if (wagon == nullptr) continue;
    const eng::Vec3 offset{attachment.offset.x, attachment.offset.y, attachment.offset.z};
    MoveTowed(*wagon, mPosition + offset, wagon->mRotation, offset.Length());
    if (IsOnFireOrBurnt(*wagon)) {
      if (!IsBraking(*this)) StopTrain();
      break;
    }
  }
}

void EVehicle::StopTrain() {
  SetPathSpeed(0.0f, mPathSpeed > 0.0f ? -kTrainBrakeStep : kTrainBrakeStep);
  VehicleSounds& sounds = GetVehicleSounds();
  if (mLoopSound != -1 && sounds.IsAudible(mLoopSound)) {
    if (mLoopSound > 0) RemoveSound(static_cast<uint32_t>(mLoopSound));
    sounds.Stop(mLoopSound);
  }
  mLoopSound = sounds.PlayShared(kTrainBrakeSound, mPosition);
}
