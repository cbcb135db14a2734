// The running life of a vehicle: the per-tick update in its fixed order (host and client) with
// the hop of a fresh wreck, the per-frame visual step (the explosion effect on a physics wreck,
// the wreck's height in its hop, the body rocking after a stop), the parts that follow each
// movement step (doors, rolling and steering wheels, superstructures), the placement on three
// ground points, the physics hand-over, part positions, the path wrappers, the speed in a current
// and the debug drawing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/cvar.h"
#include "engine/entity.h"
#include "engine/profiling.h"
#include "engine/render/line_queue.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/missions/mission.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/escene.h"
#include "game/scene/light.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "physics/physics_entity.h"

namespace {

constexpr float kHalfPi = eng::kPi / 2.0f;
// The drones' vehicle types and heights.
constexpr int32_t kPoliceDroneType = 303;
constexpr int32_t kFireDroneType = 411;
// Terrain classes on which a vehicle never rocks (water and rails).
constexpr int32_t kNoRockTerrainA = 5;
constexpr int32_t kNoRockTerrainB = 6;
// The boats that move in a current and do not rock.
constexpr int32_t kFireBoatType = 10;
constexpr int32_t kBoatType12 = 12;
// Debug axes of the parts.
constexpr float kDebugAxisLength = 50.0f;
constexpr float kDebugAxisWidth = 2.0f;

bool IsDroneType(int32_t type) { return type == kPoliceDroneType || type == kFireDroneType; }

bool IsBoatInCurrent(int32_t type) { return type == kFireBoatType || type == kBoatType12; }

eng::Mat3 PitchMatrix(float degrees) { return eng::EulerToMatrix({0.0f, degrees, 0.0f}); }
eng::Mat3 YawMatrix(float degrees) { return eng::EulerToMatrix({degrees, 0.0f, 0.0f}); }

bool IsMultiplayerClient() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.IsMultiplayerSession() && IsClientSession(session);
}

// The height of the wreck hop above its base after `t` seconds of game time (negative once it
// has landed).
float WreckHopHeight(float t) { return EVehicle::kHopRise * t - EVehicle::kHopFall * t * t; }

// The wreck hop runs on game ticks, so that the wreck lands and its fire starts on the same tick
// whatever the frame rate: one tick of game time; on landing the fire burns as an object of its
// own (the host's part: a client only shows the hop).
void StepWreckHop(EVehicle& vehicle) {
  if (!vehicle.mWreckHopping || !EGenericObject::InGame()) return;
  vehicle.mWreckHopTime += TickLength();
  if (WreckHopHeight(vehicle.mWreckHopTime) >= 0.0f) return;
  vehicle.mWreckHopping = false;
  if (vehicle.mEntity != nullptr) {
    eng::Vec3 at = vehicle.mEntity->GetPosition();
    at.z = vehicle.mWreckBaseHeight;
    vehicle.mEntity->SetPosition(at);
  }
  EFireObject* fire = vehicle.GetFireObject();
  if (!IsMultiplayerClient() && fire != nullptr) {
    fire->mOwner = nullptr;
    fire->mUnit = nullptr;
    fire->Ignite();
  }
}

// The place of a part at an entity pose: position + rotation x offset, rotation x own rotation
// x the extra turn.
void PlacePartAt(EChildPart& part, const eng::Vec3& position, const eng::Mat3& rotation, const eng::Mat3& extra) {
  if (part.entity == nullptr) return;
  part.entity->SetPosition(position + rotation * Xyz(part.offset));
  part.entity->SetRotationMatrix(rotation * part.localRotation * extra);
}

// The local box of an entity's model (the physics box where the physics entity has one).
bool EntityBox(const eng::Entity* entity, eng::BoundingBox& box) {
  const auto* model = dynamic_cast<const eng::ModelEntity*>(entity);
  if (model == nullptr || model->GetModel() == nullptr) return false;
  box = model->GetModel()->GetBounds();
  return box.max.x > box.min.x && box.max.y > box.min.y;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// The per-tick update
// ------------------------------------------------------------------------------------------

bool EVehicle::Tick() {
  static bool registered = false;
  if (!registered) {
    eng::GetProfiler().AddElement("Vehicle update");
    registered = true;
  }
  if (EGenericObject::Tick()) return true;
  StepWreckHop(*this);
  UpdateTowing();
  SyncFireObjectRadius();
  // Smoke towards the explosion.
  UpdateSmoke();
  UpdateBrakeLight();
  UpdateIdleLights();
  if (mWreck) return false;
  if (mRecovering) {
    mEnergy += 2.5f;
    // The charred look goes once a tenth of the energy is back (the techniques are made again).
    if (mEnergy > 0.1f * mMaxEnergy && mDarken > 0.0f) SetDarken(0.0f);
  }
  if (!IsHidden() && mFunction != nullptr) mFunction->Update();
  // The damage of the shots and blasts since the last tick.
  ApplyPendingDamage();
  UpdateSiren();
  return false;
}

bool EVehicle::ClientTick() {
  if (EGenericObject::ClientTick()) return true;
  // The module's values follow the host's after the motion update.
  if (mFunction != nullptr) mFunction->OnOwnerUpdate();
  StepWreckHop(*this);
  UpdateTowing();
  UpdateSmokeEffect();
  if (mWreck) return false;
  if (!IsHidden() && mFunction != nullptr) mFunction->UpdateOnClient();
  UpdateSiren();
  return false;
}

// ------------------------------------------------------------------------------------------
// The per-frame update
// ------------------------------------------------------------------------------------------

float EVehicle::RockingPitch(float height, float t) {
  const float a = height / 100.0f;
  return -a * std::sin((4.0f * t - 2.0f) * kHalfPi) / (a * t * t + 1.0f);
}

void EVehicle::UpdateFrame(float frameTime) {
  // 1. The entity moves towards the simulated pose.
  EGenericObject::Interpolate(frameTime);
  // The module's frame step (a client's rope lengths follow the received ones).
  if (mFunction != nullptr) mFunction->OnOwnerUpdate();
  if (mEntity == nullptr) return;
  // 2. A physics wreck carries its explosion effect along.
  if (mPhysicsDriven) {
    if (mFireEffect != nullptr) {
      const eng::Vec3 at = mEntity->GetPosition();
      const eng::Mat3 rotation = mEntity->GetRotationMatrix();
      mFireEffect->SetPosition(at + rotation * eng::Vec3{0.0f, 0.0f, GetBoxMax().z - at.z});
    }
    return;
  }
  const bool game = InGame();
  // 3. The wreck hop, shown at the height its game clock has reached (the ticks move the clock
  // on and land the wreck).
  if (mWreckHopping && game) {
    eng::Vec3 at = mEntity->GetPosition();
    at.z = mWreckBaseHeight + kHopScale * std::max(0.0f, WreckHopHeight(mWreckHopTime));
    mEntity->SetPosition(at);
  }
  // 4. The body rocks in real time.
  if (mRocking && game) {
    mRockTime += frameTime;
    if (mRockTime > kRockDuration) {
      mRocking = false;
      mEntity->SetRotationMatrix(mRotation);
      ApplyRocking(0.0f);
    } else {
      ApplyRocking(RockingPitch(GetBoxMax().z - GetBoxMin().z, mRockTime));
    }
  }
  // 5. The door animations run on (an open door follows the rocking body).
  UpdateDoorAnimations(frameTime);
}

eng::Mat3 EVehicle::DoorTurn(int32_t id) const {
  const auto found = mDoorAnims.find(id);
  return found != mDoorAnims.end() && found->second != nullptr ? found->second->CurrentTurn() : eng::Mat3::Identity();
}

void EVehicle::ApplyRocking(float pitch) {
  const eng::Mat3 rocked = mRotation * PitchMatrix(pitch);
  mEntity->SetRotationMatrix(rocked);
  const eng::Vec3 at = mEntity->GetPosition();
  const eng::Mat3 none = eng::Mat3::Identity();
  for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node))
    PlacePartAt(*node->mValue, at, rocked, DoorTurn(node->mKey));
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node))
    PlacePartAt(*node->mValue, at, rocked, none);
  for (ELight* light : mLights) {
    light->SetPosition({at.x, at.y, at.z, 1.0f});
    light->SetRotation(rocked);
  }
}

void EVehicle::StartRocking() {
  if (!InGame()) return;
  ApplyPendingPlacement();
  const int32_t type = GetFunctionType();
  if (IsHelicopter() || IsDroneType(type) || IsBoatInCurrent(type)) return;
  mRockTime = 0.0f;
  const int32_t terrain = GetTerrainClass();
  if (!mRocking && terrain != kNoRockTerrainA && terrain != kNoRockTerrainB) mRocking = true;
}

void EVehicle::ApplyPendingRotation() {
  if (!mRocking) return;
  if (mEntity != nullptr) mEntity->SetRotationMatrix(mRotation);
  mRocking = false;
}

void EVehicle::StartPathMotion() {
  EGenericObject::StartPathMotion();
  ApplyPendingRotation();
}

void EVehicle::StopPathMotion() {
  EGenericObject::StopPathMotion();
  StartRocking();
}

// ------------------------------------------------------------------------------------------
// Movement step: parts follow the entity
// ------------------------------------------------------------------------------------------

int32_t EVehicle::WheelKindOf(const eng::Vec4& offset) {
  if (offset.y < 0.0f) return offset.x > 0.0f ? 1 : 2;
  return offset.x > 0.0f ? 3 : 4;
}

void EVehicle::RegisterWheels() {
  mWheelEntities.clear();
  for (auto* node = mWheelStates.First(); node != nullptr; node = mWheelStates.Next(node)) {
    EChildPart& part = *node->mValue;
    if (part.entity == nullptr) continue;
    const int32_t kind = WheelKindOf(part.offset);
    mWheelEntities[part.entity] = kind;
    const eng::Mat3& spin = kind <= 2 ? mWheelSpinRight : mWheelSpinLeft;
    PlacePartAt(part, mPosition, mRotation, spin);
  }
}

void EVehicle::OnMoved(const eng::Vec3& movement) {
  // 1.
  EGenericObject::UpdateChildPositions(movement);
  if (mEntity == nullptr) return;
  const eng::Vec3 at = mEntity->GetPosition();
  const eng::Mat3 rotation = mEntity->GetRotationMatrix();
  const eng::Mat3 none = eng::Mat3::Identity();
  // 2. Doors, each at its current turn (an open door stays open while the vehicle moves).
  for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node))
    PlacePartAt(*node->mValue, at, rotation, DoorTurn(node->mKey));
  // 3. Steering.
  const float turn = mSteering;
  float steering = std::clamp(kSteeringPerTurn * turn, -kMaxSteering, kMaxSteering);
  if (mReversing) steering = -steering;
  // 4. Rolling.
  const float d = movement.Length();
  const float roll = (mReversing ? -1.0f : 1.0f) * kWheelSpinPerUnit * d;
  if (d > 0.0f) {
    mWheelSpinLeft = mWheelSpinLeft * PitchMatrix(roll);
    mWheelSpinRight = mWheelSpinRight * PitchMatrix(-roll);
  }
  // 5. Wheels.
  for (auto* node = mWheelStates.First(); node != nullptr; node = mWheelStates.Next(node)) {
    EChildPart& part = *node->mValue;
    if (part.entity == nullptr) continue;
    const auto found = mWheelEntities.find(part.entity);
    const int32_t kind = found != mWheelEntities.end() ? found->second : WheelKindOf(part.offset);
    eng::Mat3 extra = none;
    if ((kind == 1 || kind == 3) && std::fabs(turn) > 1.0f) extra = YawMatrix(steering);
    extra = extra * (kind <= 2 ? mWheelSpinRight : mWheelSpinLeft);
    PlacePartAt(part, at, rotation, extra);
  }
  // 6. Superstructures.
  for (auto* node = mSuperstructStates.First(); node != nullptr; node = mSuperstructStates.Next(node))
    PlacePartAt(*node->mValue, at, rotation, none);
  // 7.
  if (mFunction != nullptr) mFunction->PlacePartsFromEntity({movement.x, movement.y, movement.z, 0.0f});
}

// ------------------------------------------------------------------------------------------
// Placement on the terrain
// ------------------------------------------------------------------------------------------

void EVehicle::PlaceOnTerrain(eng::Vec3& position, eng::Mat3& rotation) {
  if (mPlacement == kPlaceNone) return;
  static bool registered = false;
  if (!registered) {
    eng::GetProfiler().AddElement("Vehicle placement");
    registered = true;
  }
  SceneGrid* grid = Actor::GetSceneGrid();
  const int32_t type = GetFunctionType();
  if (IsDroneType(type)) {
    const float ground = grid != nullptr ? grid->GetGroundHeight(position) : 0.0f;
    position.z = ground + (type == kPoliceDroneType ? kPoliceDroneHeight : kFireDroneHeight);
    return;
  }
  eng::BoundingBox box;
  const eng::Entity* bodies = mPhysicsEntity != nullptr ? static_cast<const eng::Entity*>(mPhysicsEntity) : nullptr;
  if (!EntityBox(bodies, box) && !EntityBox(mEntity, box)) return;
  PlaceOnThreePoints(box, position, rotation, [grid](const eng::Vec3& point) {
    return grid != nullptr ? grid->GetGroundHeight(point + eng::Vec3{0.0f, 0.0f, kGroundSearchLift}) : 0.0f;
  });
}

// ------------------------------------------------------------------------------------------
// Physics, part positions, paths, speed, fire radius, debug
// ------------------------------------------------------------------------------------------

void EVehicle::SyncFromEntity() {
  if (!mPhysicsDriven) return;
  const bool moving = !mPhysicsResting;
  EGenericObject::SyncFromEntity();
  // Bodies that moved and came to rest hand the vehicle back to the game.
  if (moving && mPhysicsResting) DisablePhysics();
}

void EVehicle::EnablePhysics() {
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession()) {
    const BLCVarManager* manager = BLCVarManager::GetInstance();
    const BLCVar* noPhysics = manager != nullptr ? manager->Find("zq_mp_nophysics") : nullptr;
    if (noPhysics != nullptr && noPhysics->GetBool()) return;
  }
  if (mFunction != nullptr) mFunction->OnPhysicsEnabled();
  EGenericObject::EnablePhysics();
}

void EVehicle::DisablePhysics() {
  if (mFunction != nullptr) mFunction->OnPhysicsDisabled();
  EGenericObject::DisablePhysics();
}

eng::Vec4 EVehicle::GetChildPosition(int32_t id) const {
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  if (vehicle != nullptr) {
    std::vector<const std::vector<PrototypeChild*>*> lists{&vehicle->mDoors, &vehicle->mWheels};
    if (GetSceneEditor().Exists()) lists.push_back(&vehicle->mSuperstructures);
    for (const auto* list : lists) {
      for (const PrototypeChild* child : *list) {
        if (child == nullptr || child->mId != id) continue;
        const eng::Vec3 at = mPosition + mRotation * Xyz(child->mPosition);
        return {at.x, at.y, at.z, child->mPosition.w};
      }
    }
  }
  return EGenericObject::GetChildPosition(id);
}

bool EVehicle::SetPath(EPath* path, bool mode, float speed, bool clear) {
  if (mWreck) return path == nullptr && EGenericObject::SetPath(nullptr, true, 0.0f, false);
  const bool done = EGenericObject::SetPath(path, mode, speed, clear);
  if (path != nullptr) SetLightsDisabled(false);
  return done;
}

bool EVehicle::SetPathByName(const char* name, bool mode, float speed) {
  if (mWreck) return (name == nullptr || name[0] == '\0') && SetPath(nullptr, true, 0.0f, false);
  const bool done = EGenericObject::SetPathByName(name, mode, speed);
  if (name != nullptr && name[0] != '\0') SetLightsDisabled(false);
  return done;
}

bool EVehicle::SetPathByNameW(const char16_t* name, bool mode, float speed) {
  if (mWreck) return (name == nullptr || name[0] == u'\0') && SetPath(nullptr, true, 0.0f, false);
  const bool done = EGenericObject::SetPathByNameW(name, mode, speed);
  if (name != nullptr && name[0] != u'\0') SetLightsDisabled(false);
  return done;
}

float EVehicle::GetSpeed() const {
  float factor = 1.0f;
  if (IsBoatInCurrent(GetFunctionType())) {
    const EScene* scene = EScene::Get();
    const eng::Mat3 rotation = mEntity != nullptr ? mEntity->GetRotationMatrix() : mRotation;
    eng::Vec3 heading = rotation.Column(0);
    if (mReversing) heading = heading * -1.0f;
    if (scene != nullptr) factor = scene->GetFlowSpeedFactor({heading.x, heading.y, heading.z, 0.0f});
  }
  return (mFunction != nullptr ? mFunction->GetSpeed() : mSpeed) * factor;
}

void EVehicle::SyncFireObjectRadius() {
  EFireObject* fire = GetFireObject();
  if (fire == nullptr || fire->mInnerRadius != 0.0f) return;
  fire->SetOuterRadius(3.2f * mBoundsRadius2D);
  fire->SetInnerRadius(0.9f * mBoundsRadius2D);
}

void EVehicle::DrawDebug() const {
  if (!s_debug.GetBool()) return;
  if (EFireObject* fire = GetFireObject()) fire->DrawDebug();
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  if (vehicle == nullptr) return;
  eng::LineQueue& lines = eng::GetLineQueue();
  const eng::Color red{255, 0, 0, 255};
  const eng::Color green{0, 255, 0, 255};
  const eng::Color blue{0, 0, 255, 255};
  for (const auto* list : {&vehicle->mDoors, &vehicle->mWheels, &vehicle->mSuperstructures}) {
    for (const PrototypeChild* child : *list) {
      if (child == nullptr) continue;
      const eng::Vec3 at = mPosition + mRotation * Xyz(child->mPosition);
      const eng::Mat3 axes = mRotation * child->mRotation;
      lines.Add(at, at + axes.Column(0) * kDebugAxisLength, red, kDebugAxisWidth);
      lines.Add(at, at + axes.Column(1) * kDebugAxisLength, green, kDebugAxisWidth);
      lines.Add(at, at + axes.Column(2) * kDebugAxisLength, blue, kDebugAxisWidth);
    }
  }
}
