/*
 * Runs four small actions whose Update reports through its result whether the owner must go on
 * waiting. A plain wait adds up tick lengths, an evading vehicle stands parked until another one
 * is far enough away or time runs out, and a bus or taxi waits until a stopping point's area is
 * empty. The last action takes its owner out of the scene. Other objects are held by identifier
 * and looked up again on each update, so a record needs to store only numbers and flags.
 */
#include "game/actions/small_actions.h"

#include <cmath>

#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// A stored time that is not a finite number is refused (a wait would never end).
bool ReadFiniteFloat(BLArchive& archive, float& value) { return action_reading::ReadFinite(archive, value); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionWait

bool EActionWait::Init(EGenericObject* owner, float seconds) {
  if (!SetOwner(owner)) return false;
  mDuration = seconds;
  return true;
}

EActionResult EActionWait::Update() {
  // Time counts in whole ticks, so the wait can overrun: with a duration of 1.0 and ticks of 0.4,
  // the sums are 0.4, 0.8 and 1.2, and the third update finishes. A duration of zero ends on the
  // first update.
  mElapsed += GetSceneGameSession().GetTickLength();
  return mElapsed >= mDuration ? AR_FINISHED : AR_RUNNING;
}

bool EActionWait::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mElapsed);
  return !archive.HasFailed();
}

bool EActionWait::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float duration = 0.0f;
  float elapsed = 0.0f;
  // Both values go into locals first, so a refused record leaves the duration and elapsed time as
  // they were.
  if (!ReadFiniteFloat(archive, duration) || !ReadFiniteFloat(archive, elapsed)) return false;
  mDuration = duration;
  mElapsed = elapsed;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionEvade

bool EActionEvade::Init(EGenericObject* owner, EGenericObject* other) {
  if (!SetOwner(owner) || owner == nullptr || other == nullptr) return false;
  if (owner->GetKind() != AK_VEHICLE || other->GetKind() != AK_VEHICLE) return false;
  mOtherId = other->GetId();
  mStartTime = GetSceneGameSession().GetGameTime();
  // Both values must be saved before the parking below overwrites them; Update hands them back
  // when the distance or time condition ends the evasion.
  mSavedPhysicsMode = owner->GetPhysicsMode();
  mSavedReversing = owner->mReversing;
  // Parked where it stands.
  owner->SetPhysicsMode(false);
  owner->mReversing = false;
  owner->mMoveStepped = false;
  owner->SetTransformAndPlace(owner->mPosition, owner->mRotation);
  owner->StopPathMotion();
  owner->mCurrentSpeed = 0.0f;
  return true;
}

EActionResult EActionEvade::Update() {
  const EScene* scene = EScene::Get();
  const EGenericObject* other = scene != nullptr ? scene->FindGenericObject(mOtherId) : nullptr;
  if (other == nullptr || mOwner == nullptr) return AR_FINISHED;
  const float now = GetSceneGameSession().GetGameTime();
  const eng::Vec3 apart = other->mPosition - mOwner->mPosition;
  const float distance = std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);
  // Distance counts only after the minimum time, while the maximum ends the evasion however close
  // the other vehicle still is. Started at 50, at time 53 the distance matters only if
  // kMinimumSeconds is below 3. The distance is measured in 3D between the two positions, not
  // between edges.
  if ((distance > kClearDistance && now - kMinimumSeconds > mStartTime) || now - kMaximumSeconds > mStartTime) {
    mOwner->SetPhysicsMode(mSavedPhysicsMode);
    mOwner->mReversing = mSavedReversing;
    mOwner->StartPathMotion();
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

EActionInfo& EActionEvade::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mOtherId);
  return out;
}

bool EActionEvade::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mOtherId);
  archive.WriteBool(mSavedPhysicsMode);
  archive.WriteBool(mSavedReversing);
  // This is the game time at the start, not the seconds elapsed, so Update can compare it directly
  // with the clock.
  archive.WriteFloat(mStartTime);
  return !archive.HasFailed();
}

bool EActionEvade::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t otherId = -1;
  bool physicsMode = false;
  bool reversing = false;
  float startTime = 0.0f;
  // The order must match SerializeTo: identifier, physics mode, reversing, start time.
  archive.ReadInt32(otherId);
  archive.ReadBool(physicsMode);
  archive.ReadBool(reversing);
  if (!ReadFiniteFloat(archive, startTime)) return false;
  mOtherId = otherId;
  mSavedPhysicsMode = physicsMode;
  mSavedReversing = reversing;
  mStartTime = startTime;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionBusWait

bool EActionBusWait::Init(EGenericObject* owner, Actor* stoppingPoint) {
  if (!SetOwner(owner) || stoppingPoint == nullptr) return false;
  mStoppingPointId = stoppingPoint->GetId();
  return true;
}

EActionResult EActionBusWait::Update() {
  const EScene* scene = EScene::Get();
  const Actor* stoppingPoint = scene != nullptr ? scene->FindStoppingPoint(mStoppingPointId) : nullptr;
  // A stopping point that can't be found is a failure, unlike an empty one, which finishes the
  // action.
  if (stoppingPoint == nullptr) return AR_FAILED;
  if (mOwner == nullptr || mOwner->GetKind() != AK_VEHICLE) return AR_FAILED;
  const int module = mOwner->GetVehicleModuleNumber();
  if (module != kBusModule && module != kTaxiModule) return AR_FAILED;
  SceneGrid* grid = Actor::GetSceneGrid();
  const eng::Vec4 centre = stoppingPoint->GetCenter();
  // The radius search only gathers candidates around the centre; the area test below decides who
  // really occupies the stop.
  if (grid == nullptr || !grid->FindObjects(centre.x, centre.y, centre.z, kSearchRadius, AK_VEHICLE | AK_PERSON))
    return AR_FINISHED;
  EActionResult result = AR_FINISHED;
  // Marks the grid's result list as in use while it is walked. The loop leaves by break, not
  // return, so that the flag is cleared on both outcomes.
  grid->mResultsInUse = true;
  for (Actor* found : grid->GetResults()) {
    // Without skipping the owner, a bus standing in the area would wait for itself. The kind check
    // must come before the cast below.
    if (found == mOwner || !IsGameObjectKind(found->GetKind())) continue;
    const eng::Vec3& position = static_cast<const EGenericObject*>(found)->mPosition;
    // Only x and y are tested, so height plays no part, and one occupant is enough to keep
    // waiting.
    if (stoppingPoint->AreaContains(position.x, position.y)) {
      result = AR_RUNNING;
      break;
    }
  }
  grid->mResultsInUse = false;
  return result;
}

EActionInfo& EActionBusWait::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mStoppingPointId);
  return out;
}

bool EActionBusWait::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mStoppingPointId);
  return !archive.HasFailed();
}

bool EActionBusWait::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t id = -1;
  archive.ReadInt32(id);
  if (archive.HasFailed()) return false;
  mStoppingPointId = id;
  return true;
}

// --- Vehicle damage ---
EActionResult EActionDeleteOwner::Update() {
  EGenericObject* owner = GetOwner();
  EScene* scene = EScene::Get();
  if (owner == nullptr || scene == nullptr) return AR_FINISHED;
  owner->OnRemove();
  // The owner is still needed here for its identifier, after OnRemove has run.
  scene->RemoveActorAfterTick(owner->GetId());
  // Done: the owner is hidden and its tick ends here.
  return AR_DONE;
}
