/*
 * Both actions are step machines: an update does one step and answers AR_RUNNING until the work
 * ends. A launch waits for the carrier's start animation, hides the carried model, takes the first
 * attached object and, if that is a large drone, detaches it, places it where the model was and
 * pushes the fly-up onto it. The fly-up then runs on the drone itself, and control is handed over
 * on the update after the climb reaches its height. SetOwner works out what Update depends on
 * (drone size, launch child), so it has to run first; saved records leave both values out.
 */
#include "game/actions/drone_actions.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "engine/render/model_entity.h"
#include "game/actions/action_list.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/actor.h"
#include "game/objects/child_part.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace {

// Lowers a copy of the name but not the wanted text, so the wanted text must already be lower
// case: a child called "Drone" matches u"drone", while u"Drone" as the wanted text would match
// nothing.
bool SameNameNoCase(const BLWString& name, const char16_t* wanted) {
  BLWString lower(name);
  lower.MakeLower();
  return lower == wanted;
}

// A unit takes a new action unless it lies as a ragdoll or its current action may not be
// interrupted.
bool TakesNewAction(const EGenericObject& unit) { return !unit.mRagdoll && unit.IsInterruptible(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionDroneFlyUp

bool EActionDroneFlyUp::SetOwner(EGenericObject* owner) {
  EAction::SetOwner(owner);
  mState = kStart;
  mStartHeight = 0.0f;
  mElapsed = 0.0f;
  // Cached here because Climb picks its ramp, height and step by it on each tick. A null owner
  // counts as a small drone.
  mLargeDrone = owner != nullptr && owner->GetVehicleTypeId() == kLargeDroneType;
  return true;
}

// One tick of climbing. The ramp is measured from the start height, but the ceiling from the
// ground under the drone, so a drone that starts high has less to climb.
void EActionDroneFlyUp::Climb() {
  EGenericObject* drone = mOwner;
  const float ramp = mLargeDrone ? kLargeRamp : kSmallRamp;
  const float height = mLargeDrone ? kLargeHeight : kSmallHeight;
  float step = mLargeDrone ? kLargeStep : kSmallStep;
  // The climb starts at 5 % of the full step and reaches it at the top of the ramp.
  const float climbed = drone->mPosition.z - mStartHeight;
  // For the large drone the first step is 16 * 0.05 = 0.8; after 150 of the 300 ramp units it is
  // 16 * (0.5 * 0.95 + 0.05) = 8.4. Without the fixed 0.05 the first step would be 0 and the drone
  // would stay at its start height.
  if (climbed < ramp) step *= climbed / ramp * 0.95f + 0.05f;
  eng::Vec3 position = drone->mPosition;
  position.z += step;
  SceneGrid* grid = Actor::GetSceneGrid();
  const float top = (grid != nullptr ? grid->GetGroundHeight(position) : 0.0f) + height;
  // The last step is cut to the ceiling exactly. Without a grid the ground counts as 0, so the
  // ceiling is then 1000 or 400.
  if (position.z > top) {
    position.z = top;
    mState = kHandOver;
  }
  drone->SetHeightOffset(position.z);
  drone->MoveStep(position, drone->mRotation, false);
}

EActionResult EActionDroneFlyUp::Update() {
  EGenericObject* drone = mOwner;
  if (drone == nullptr) return AR_FINISHED;
  mElapsed += GetSceneGameSession().GetTickLength();
  switch (mState) {
    case kStart:
      mState = kStartAnimation;
      // Elapsed time counts from this update, so the tick added above is dropped again.
      mElapsed = 0.0f;
      drone->SetPlacement(0);
      drone->SetCollision(false);
      // Read on the first update, not in SetOwner, so whoever pushes the action can still place
      // the drone beforehand. The launch relies on the drone standing at its launch position by
      // now.
      mStartHeight = drone->mPosition.z;
      unit_actions::PlayAnimation(*drone, "start");
      return AR_RUNNING;
    case kStartAnimation:
      if (drone->IsAnimationDone()) {
        unit_actions::PlayAnimation(*drone, "fly");
        mState = kClimb;
      }
      return AR_RUNNING;
    case kClimb:
      Climb();
      return AR_RUNNING;
    // Reached one update after Climb set kHandOver. Until then placement stays 0 and the player
    // gets no control from this action.
    default:
      drone->SetPlacement(kFlyingPlacement);
      drone->SetControllable(true, false);
      return AR_FINISHED;
  }
}

bool EActionDroneFlyUp::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteUInt32(mState);
  archive.WriteFloat(mStartHeight);
  archive.WriteFloat(mElapsed);
  return !archive.HasFailed();
}

bool EActionDroneFlyUp::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  uint32_t state = 0;
  float start = 0.0f, elapsed = 0.0f;
  // Values go into locals first, so a bad record leaves this action's own fields unchanged. A NaN
  // start height would make the ramp test in Climb false and skip the slow start.
  const bool ok = archive.ReadUInt32(state) != 0 && archive.ReadFloat(start) != 0 && archive.ReadFloat(elapsed) != 0 &&
                  !archive.HasFailed() && state <= kHandOver && std::isfinite(start) && std::isfinite(elapsed);
  if (!ok) {
    archive.SetFailed();
    return false;
  }
  mState = state;
  mStartHeight = start;
  mElapsed = elapsed;
  mLargeDrone = mOwner != nullptr && mOwner->GetVehicleTypeId() == kLargeDroneType;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionStartFWDrone

bool EActionStartFWDrone::SetOwner(EGenericObject* owner) {
  EAction::SetOwner(owner);
  mState = 0;
  mLaunchChild = -1;
  const Prototype* prototype = owner != nullptr ? owner->GetPrototype() : nullptr;
  if (prototype != nullptr) {
    for (const PrototypeChild* child : prototype->mChildren) {
      // The first child with the name wins. If there is none, the id stays -1 and HideLaunchChild
      // answers a zero offset.
      if (child != nullptr && SameNameNoCase(child->mName, kLaunchChildName)) {
        mLaunchChild = child->mId;
        break;
      }
    }
  }
  return true;
}

eng::Vec3 EActionStartFWDrone::HideLaunchChild() {
  EGenericObject* carrier = mOwner;
  auto* node = mLaunchChild >= 0 ? carrier->mChildren.Find(mLaunchChild) : nullptr;
  if (node == nullptr || node->mValue == nullptr) return {0.0f, 0.0f, 0.0f};
  EChildPart& part = *node->mValue;
  // The drone model on the carrier goes: not drawn, not traced, its effect's lights off.
  part.visible = false;
  part.traceAccuracy = 0;
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(part.entity)) shown->SetVisibleBitmask(0);
  if (ParticleEffect* effect = GetChildPartEffect(part)) effect->SetLightsVisible(false);
  return {part.offset.x, part.offset.y, part.offset.z};
}

void EActionStartFWDrone::Launch(EGenericObject& drone, const eng::Vec3& offset) {
  EGenericObject* carrier = mOwner;
  // The unload is pushed only if the carrier can take an action now; the drone is launched either
  // way. From here on the method uses the local carrier pointer and not mOwner.
  if (TakesNewAction(*carrier)) {
    EActionInfo args;
    args.SetInt(1, -1);
    unit_actions::PushActionByName(*carrier, kUnloadAction, APM_REPLACE, args);
  }
  carrier->DetachObject(&drone);
  drone.SetPlayer(carrier->GetPlayer());
  drone.SetControllable(false, false);
  drone.SetPlacement(0);
  drone.SetCollision(false);
  if (drone.IsHidden()) drone.Show();
  const eng::Mat3 rotation = carrier->mRotation;
  // The offset is in the carrier's own axes, so it is rotated before it is added. With an
  // unrotated carrier at (100, 200, 0) and an offset of (0, -50, 120) the drone starts at (100,
  // 150, 120), with a height offset of 120.
  const eng::Vec3 position = carrier->mPosition + rotation * offset;
  drone.SetHeightOffset(position.z);
  drone.SetTransformAndPlace(position, rotation);
  if (TakesNewAction(drone)) drone.PushAction<EActionDroneFlyUp>(APM_REPLACE);
  if (EScene* scene = EScene::Get()) {
    scene->DeselectAll(true);
    scene->Select(&drone, false);
  }
  auto* vehicle = dynamic_cast<EVehicle*>(&drone);
  if (auto* module = vehicle != nullptr ? dynamic_cast<EVehicleFunctionFWD*>(vehicle->GetFunction()) : nullptr)
    module->SetLaunched(true);
}

EActionResult EActionStartFWDrone::Update() {
  EGenericObject* carrier = mOwner;
  if (carrier == nullptr) return AR_FINISHED;
  if (mState == 0) {
    mState = 1;
    unit_actions::PlayAnimation(*carrier, kStartAnimation);
    return AR_RUNNING;
  }
  if (!carrier->IsAnimationDone()) return AR_RUNNING;
  unit_actions::PlayAnimation(*carrier, kIdleAnimation);
  // Runs before the attached object is checked, so the carried model is hidden even when the
  // action ends without a launch.
  const eng::Vec3 offset = HideLaunchChild();
  const EScene* scene = EScene::Get();
  EGenericObject* drone = nullptr;
  // The front entry is the one candidate: another kind of object there, or a vehicle of another
  // type, ends the action without looking further down the list.
  if (scene != nullptr && !carrier->mAttachedObjects.empty())
    drone = scene->FindGenericObject(carrier->mAttachedObjects.front());
  if (drone == nullptr || drone->GetKind() != AK_VEHICLE ||
      drone->GetVehicleTypeId() != EActionDroneFlyUp::kLargeDroneType)
    return AR_FINISHED;
  Launch(*drone, offset);
  return AR_FINISHED;
}

bool EActionStartFWDrone::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteUInt32(mState);
  return !archive.HasFailed();
}

bool EActionStartFWDrone::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  uint32_t state = 0;
  if (archive.ReadUInt32(state) == 0 || archive.HasFailed() || state > 1) {
    archive.SetFailed();
    return false;
  }
  mState = state;
  // A loaded launch has no launch child (it is not stored).
  mLaunchChild = -1;
  return true;
}
