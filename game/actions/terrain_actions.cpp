// The wheel loader flattening a bush (or any bulldozable object) and the fall of a sawn tree.
#include <cmath>

#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_reading.h"
#include "game/actions/technical_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/missions/mission.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_rl.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace {

// Runs two timed actions that change the ground's objects. The wheel loader's levelling checks its
// reach once, plays its animation, raises dust and then turns the target into a flattened bush
// that the scene grid and the route finder no longer hold. The sawn tree's fall first lays a log
// as a probe to find a free heading, then turns the tree about the matching axis and finally swaps
// it for the log. Both are driven by a timer that grows by the tick length on each working update,
// and both archive their progress. Target and log are held by identifier and looked up again when
// needed.
constexpr float kTerrainDegreesPerRadian = 57.29578f;

bool TerrainIsWheelLoader(const EGenericObject* object) {
  return object != nullptr && object->GetKind() == AK_VEHICLE &&
         object->GetVehicleTypeId() == technical_actions::kWheelLoaderType;
}

// A plain object of the prototype added to the scene as debris: terrain class 10, not cutable.
EGenericObject* TerrainAddDebris(const char16_t* prototypeName) {
  // Null comes back without a scene, a prototype lookup or the prototype itself, so callers must
  // cope with no debris being made.
  EScene* scene = EScene::Get();
  PrototypeLookup* prototypes = GetPrototypeLookup();
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(BLWString(prototypeName)) : nullptr;
  if (scene == nullptr || prototype == nullptr) return nullptr;
  auto* debris = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
  if (debris == nullptr) return nullptr;
  debris->mTerrainClass = technical_actions::kDebrisTerrainClass;
  debris->ClearFlag(OF_CUTABLE);
  return debris;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionPlanate

bool EActionPlanate::Init(EGenericObject* owner, EGenericObject* target) {
  SetOwner(owner);
  if (target == nullptr || !TerrainIsWheelLoader(owner)) return false;
  SetInterruptible(false);
  mFirstUpdate = true;
  mTargetId = target->GetId();
  return true;
}

EActionResult EActionPlanate::Update() {
  EScene* scene = EScene::Get();
  EGenericObject* target = scene != nullptr && mTargetId >= 0 ? scene->FindGenericObject(mTargetId) : nullptr;
  if (target == nullptr || mOwner == nullptr) return AR_FAILED;
  // The distance counts only here; later updates go on even if the target is then out of reach.
  if (mFirstUpdate) {
    mFirstUpdate = false;
    return mOwner->GetEdgeDistance2D(*target) > technical_actions::kPlanateReach ? AR_FAILED : AR_RUNNING;
  }
  if (!TerrainIsWheelLoader(mOwner)) return AR_RUNNING;
  EGenericObject* loader = mOwner;
  // A negative timer means the work has not begun. An action read back with a timer of 0 or more
  // does not start the animation and sound again.
  if (mTimer < 0.0f) {
    unit_actions::PlayAnimation(*loader, "none");
    unit_actions::PlayAnimation(*loader, "bulldoze");
    mTimer = 0.0f;
    unit_actions::PlaySoundAt(technical_actions::kBulldozeSound, loader->mPosition);
  }
  mTimer += GetSceneGameSession().GetTickLength();
  EMission* mission = RunningMission();
  if (mTimer > technical_actions::kDustSeconds && mDustStarted == 0) {
    const auto* vehicle = dynamic_cast<const EVehicle*>(loader);
    auto* module = vehicle != nullptr ? dynamic_cast<EVehicleFunctionRL*>(vehicle->GetFunction()) : nullptr;
    ParticleEffect* dust = module != nullptr ? module->GetBucketEffect() : nullptr;
    if (dust != nullptr) {
      dust->SetPosition(target->mPosition + eng::Vec3{0.0f, 0.0f, technical_actions::kDustRise});
      dust->Restart();
      BroadcastParticleEffect(*dust);
    }
    // Set even when the loader has no bucket effect, so that the mission hears of the bulldozing
    // once and the next update can go on to the levelling.
    mDustStarted = 1;
    if (mission != nullptr) mission->OnBulldozed(loader, target);
    return AR_RUNNING;
  }
  if (mTimer <= technical_actions::kLevelSeconds) return AR_RUNNING;
  // Cleared before the mission is asked: a target whose levelling the mission refuses keeps its
  // model but is no longer bulldozable, and the action still counts as finished.
  target->ClearFlag(OF_BULLDOZABLE);
  if (mission != nullptr && !mission->IsBulldozeAllowed(loader, target)) return AR_FINISHED;
  // The scene's tick looks objects up by identifier, so the flattened object needs no cursor
  // moved past it; it becomes a destroyed bush that nothing walks around.
  target->ReloadModel(technical_actions::kDestroyedBushModel);
  target->mTerrainClass = technical_actions::kDebrisTerrainClass;
  target->ReleasePhysics();
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(target, true);
  GetSceneRouteFinder().RemoveObject(target);
  return AR_FINISHED;
}

EActionInfo& EActionPlanate::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetInt(2, mDustStarted);
  return out;
}

bool EActionPlanate::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mDustStarted);
  archive.WriteFloat(mTimer);
  archive.WriteBool(mFirstUpdate);
  return !archive.HasFailed();
}

// The action's own fields are read into locals and assigned at the end, so a failed read does not
// leave them half replaced. The order must match SerializeTo.
bool EActionPlanate::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1, dust = 0;
  float timer = -1.0f;
  bool first = true;
  archive.ReadInt32(target);
  archive.ReadInt32(dust);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadBool(first);
  if (archive.HasFailed()) return false;
  mTargetId = target;
  mDustStarted = dust;
  mTimer = timer;
  mFirstUpdate = first;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionTreeChopped

bool EActionTreeChopped::Init(EGenericObject* tree, const eng::Vec3& direction) {
  if (!SetOwner(tree) || tree == nullptr) return false;
  mStartPosition = tree->mPosition;
  mHookPosition = mStartPosition;
  // Taken once per fall and archived with it, so a later change of the console variable does not
  // alter a fall under way.
  mDuration = zq_chop_time.GetFloat();
  mTimer = 0.0f;
  mFallen = false;
  // Only the horizontal direction counts, and its length does not matter: (0, 1) and (0, 5) both
  // give 90 degrees, for which FallAxis returns (-1, 0, 0).
  mFallDirection = std::atan2(direction.y, direction.x) * kTerrainDegreesPerRadian;
  mFallAxis = technical_actions::FallAxis(mFallDirection);
  mStartRotation = tree->mRotation;
  mFirstUpdate = true;
  tree->SetPlacement(EGenericObject::kPlaceNone);
  tree->SetHeightOffset(tree->mPosition.z);
  return true;
}

EGenericObject* EActionTreeChopped::FindLog() const {
  const EScene* scene = EScene::Get();
  return mLogId >= 0 && scene != nullptr ? scene->FindGenericObject(mLogId) : nullptr;
}

// Makes the log at the start of the fall because its shape decides where the tree can go. Without
// a log there is no search and the tree falls along the heading asked for.
void EActionTreeChopped::PrepareFall(EGenericObject& tree) {
  EGenericObject* log = TerrainAddDebris(technical_actions::kLogPrototype);
  tree.ClearFlag(OF_CUTABLE);
  tree.Hide();
  float heading = mFallDirection;
  if (log != nullptr) {
    mLogId = log->GetId();
    log->SetPlacement(EGenericObject::kPlaceSampled);
    log->SetHeightOffset(0.0f);
    const SceneRouteFinder& routeFinder = GetSceneRouteFinder();
    bool free = false;
    for (int attempt = 0; !free; ++attempt) {
      const float tried = technical_actions::FallSearchHeading(mFallDirection, attempt);
      // This is the search's only end besides a free heading, so FallSearchHeading must move
      // beyond the limit sooner or later. The tried heading is not wrapped to a full circle, which
      // lets the plain difference be compared.
      if (std::fabs(tried - mFallDirection) > technical_actions::kFallSearchLimit) break;
      log->SetTransformAndPlace(mStartPosition, eng::RotationZ(tried / kTerrainDegreesPerRadian));
      // The test uses the position the log has after being placed, which need not be the start
      // position as its height is sampled.
      if (!routeFinder.HasCollision(log, log->mPosition, log->mRotation, 0, 0.0f)) {
        free = true;
        heading = tried;
      }
    }
    eng::Vec3 at = mStartPosition;
    // No heading within reach is free: the tree falls as asked and its log goes to free ground.
    if (!free)
      routeFinder.FindFreePosition(log, at, technical_actions::kLogFreeRadius, technical_actions::kLogFreeClearance, 0);
    // After a search without success the log still has the last heading tried, so it is set again
    // with the chosen one. It then stays hidden until Land shows it.
    log->SetTransformAndPlace(at, eng::RotationZ(heading / kTerrainDegreesPerRadian));
    log->Hide();
  }
  // From here on the direction is the one really taken, and the axis must be derived from it again
  // or the tree would fall away from its log.
  mFallDirection = heading;
  mFallAxis = technical_actions::FallAxis(heading);
  tree.Show();
  // The random number runs from 0 to 32767, so 384 of 32768 values, about 1.2 percent, choose the
  // second sound.
  unit_actions::PlaySoundAt(BLRand15() >= technical_actions::kSecondFallSoundFrom ? technical_actions::kTreeFallSound2
                                                                          : technical_actions::kTreeFallSound1,
                   tree.mPosition);
}

// Runs once per fall, guarded by mFallen. The mission is told of the chopped tree before the log
// is shown, and of the fallen log only if one remains.
void EActionTreeChopped::Land(EGenericObject& tree) {
  if (ParticleEffect* dust = mDust.Create()) {
    const eng::Vec4 centre = tree.GetCenter();
    dust->SetPosition({centre.x, centre.y, centre.z});
    // Undoes FallAxis: (-sin a, cos a) becomes atan2(sin a, cos a), which is a. The axis (-1, 0,
    // 0) gives 90 degrees again.
    const float heading = std::atan2(-mFallAxis.x, mFallAxis.y) * kTerrainDegreesPerRadian;
    dust->SetOrientation({heading, 0.0f, 0.0f});
    BroadcastParticleEffect(*dust);
  }
  EMission* mission = RunningMission();
  // The tree has been turned by now, so the mission gets the rotation it had before the fall.
  if (mission != nullptr) mission->OnTreeChopped(&tree, eng::Point(mHookPosition), mStartRotation);
  tree.Hide();
  EGenericObject* log = FindLog();
  if (log != nullptr) {
    log->Show();
    const SceneRouteFinder& routeFinder = GetSceneRouteFinder();
    // Tested again because objects may have moved into the place while the tree was falling, or
    // PrepareFall may have found no free ground.
    if (routeFinder.HasCollision(log, log->mPosition, log->mRotation, 0, 0.0f)) {
      eng::Vec3 place = log->mPosition;
      if (routeFinder.FindFreePosition(log, place, technical_actions::kLogFreeRadius,
                                       technical_actions::kLogFreeClearance, 0)) {
        log->SetTransformAndPlace(place, log->mRotation);
      } else {
        // Nowhere to lie: the log leaves the scene once this tick is over.
        if (EScene* scene = EScene::Get()) scene->RemoveActorAfterTick(log->GetId());
        log->Hide();
        // Forgetting the identifier keeps FindLog from returning the log that is about to go, and
        // the null pointer skips the call to OnTreeFallen below.
        mLogId = -1;
        log = nullptr;
      }
    }
  }
  if (log != nullptr && mission != nullptr) mission->OnTreeFallen(log);
  mFallen = true;
}

EActionResult EActionTreeChopped::Update() {
  EGenericObject* tree = mOwner;
  if (tree == nullptr) return AR_DONE;
  if (mFirstUpdate) {
    mFirstUpdate = false;
    // The height comes from the object's box, so it is the model's own extent that decides, not
    // where the tree stands.
    if (tree->GetBoxMax().z - tree->GetBoxMin().z < technical_actions::kFallingTreeHeight) {
      // A small tree does not fall: a destroyed bush takes its place at once.
      tree->Hide();
      if (EGenericObject* bush = TerrainAddDebris(technical_actions::kDestroyedBushPrototype)) {
        bush->SetPlacement(EGenericObject::kPlaceNone);
        bush->SetTransform(mStartPosition, mStartRotation);
        bush->SetHeightOffset(mStartPosition.z);
        bush->ApplyPendingPlacement();
      }
      return AR_DONE;
    }
  }
  // A timer of exactly 0 marks a fall not yet prepared. An action read back in the middle of a
  // fall has a larger timer, so it makes no second log and finds the first by its identifier.
  if (mTimer == 0.0f) PrepareFall(*tree);
  mTimer += GetSceneGameSession().GetTickLength();
  if (mTimer < mDuration) {
    // The fall starts slowly and speeds up: with a duration of 4 s the tree leans 5.6 degrees
    // after 2 s and 28.5 after 3 s. A duration of 0 never gets here, so FallShare does not divide
    // by zero.
    const float degrees = technical_actions::FallShare(mTimer, mDuration) * 90.0f;
    // The whole angle is applied to the start rotation on each update instead of adding to the
    // last one, so rounding errors do not build up.
    tree->SetRotation(technical_actions::AxisRotation(mFallAxis, degrees) * mStartRotation);
    tree->ApplyPendingPlacement();
    return AR_RUNNING;
  }
  if (!mFallen) Land(*tree);
  // The action lives on after the landing, which keeps the dust effect it owns. With a duration of
  // 4 s it ends once the timer passes 9 s.
  return mTimer > mDuration + technical_actions::kAfterFallSeconds ? AR_DONE : AR_RUNNING;
}

EActionInfo& EActionTreeChopped::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mDuration);
  out.SetFloat(2, mTimer);
  return out;
}

bool EActionTreeChopped::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3(mStartPosition);
  archive.WriteVec3(mFallAxis);
  archive.WriteMat3(mStartRotation);
  archive.WriteVec3(mHookPosition);
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mTimer);
  archive.WriteBool(mFallen);
  archive.WriteFloat(mFallDirection);
  archive.WriteInt32(mLogId);
  mDust.Write(archive);
  archive.WriteBool(mFirstUpdate);
  return !archive.HasFailed();
}

bool EActionTreeChopped::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec3 start, axis, hook;
  eng::Mat3 rotation;
  float duration = 0.0f, timer = 0.0f, direction = 0.0f;
  bool fallen = false, first = true;
  int32_t log = -1;
  if (!action_reading::ReadFinite(archive, start) || !action_reading::ReadFinite(archive, axis) ||
      !action_reading::ReadFinite(archive, rotation) || !action_reading::ReadFinite(archive, hook) ||
      !action_reading::ReadFinite(archive, duration) || !action_reading::ReadFinite(archive, timer))
    return false;
  archive.ReadBool(fallen);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, direction)) return false;
  archive.ReadInt32(log);
  // The dust reads into its own member in the middle of the record; the other fields wait in
  // locals until the last read has succeeded.
  if (archive.HasFailed() || !mDust.Read(archive)) return false;
  archive.ReadBool(first);
  if (archive.HasFailed()) return false;
  mStartPosition = start;
  mFallAxis = axis;
  mStartRotation = rotation;
  mHookPosition = hook;
  mDuration = duration;
  mTimer = timer;
  mFallen = fallen;
  mFallDirection = direction;
  mLogId = log;
  mFirstUpdate = first;
  return true;
}
