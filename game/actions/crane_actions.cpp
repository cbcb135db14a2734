// Lifting an object with the crane and setting the hanging load down at a point.
#include "game/actions/crane_actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "game/actions/action_reading.h"
#include "game/actions/anim_actions.h"
#include "game/actions/install_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/virtual_object.h"
#include "game/missions/mission.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace {

// Gives null for a missing scene, a negative identifier or an object that is not found, so callers
// need only one check.
EGenericObject* CraneActionObject(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

// The comparison ignores case, and zero means equal.
bool CraneIsSignalName(const EGenericObject& object) {
  return BLAnsiCompareNoCase(object.GetName().GetText(), EActionLiftWithCrane::kSignalName) == 0;
}

// The first plain object named as a signal near the target (its box grown by the range).
EGenericObject* CraneFindSignalNear(EGenericObject& target) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  if (!scene->mGrid.FindObjectsNearObject(&target, EActionLiftWithCrane::kSignalRange, AK_OBJECT)) return nullptr;
  // Takes the first match in the grid's order, not the nearest. The target itself is passed over,
  // so it cannot count as its own signal.
  for (Actor* actor : scene->mGrid.GetResults()) {
    auto* object = dynamic_cast<EGenericObject*>(actor);
    if (object != nullptr && object != &target && CraneIsSignalName(*object)) return object;
  }
  return nullptr;
}

// The greatest height among the corners of the actor's box.
float CraneZoneTop(const Actor& zone) { return std::max(zone.GetBoxMin().z, zone.GetBoxMax().z); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionLiftWithCrane

EActionLiftWithCrane::~EActionLiftWithCrane() { ReleaseSplash(); }

// Resets the progress of an earlier run. The signal is not searched for here but in Start, once
// the supports are out.
bool EActionLiftWithCrane::Init(EGenericObject* owner, EGenericObject* target) {
  SetOwner(owner);
  if (target == nullptr) return false;
  mTargetId = target->GetId();
  mPhase = 0;
  mSignalId = -1;
  mSignal = false;
  mSplashDone = false;
  mTopHeight = 0.0f;
  mTouched = 0;
  return true;
}

// Phases 0 to 3 are the normal way: check, aim, hook, raise; success ends in phase 3 with the load
// still on the hook. Phases 4 to 6 give up: lower the load, fold, wait until folded. The target
// and the crane are needed in every phase, so losing either ends the action with AR_FAILED.
EActionResult EActionLiftWithCrane::Update() {
  EGenericObject* target = CraneActionObject(mTargetId);
  EVehicleFunctionBKF* crane = install_actions::CraneOf(mOwner);
  if (target == nullptr || crane == nullptr) return AR_FAILED;
  switch (mPhase) {
    case 0: return Start(*mOwner, *crane, *target);
    case 1:
      if (crane->AimAt(target, mSignal)) mPhase = 2;
      return AR_RUNNING;
    case 2: return Hook(*mOwner, *crane, *target);
    case 3: return Raise(*crane, *target);
    case 4:
      SetInterruptible(false);
      if (crane->LowerLoadStep()) {
        // The load is let go only once it has been lowered all the way; until then the crane still
        // carries it.
        crane->SetLoad(nullptr);
        mPhase = 5;
      }
      return AR_RUNNING;
    case 5:
      if (crane->Fold()) mPhase = 6;
      return AR_RUNNING;
    // AR_FINISHED from here means the arm is folded and nothing was lifted, unlike the AR_FINISHED
    // of Raise.
    case 6: return crane->IsFolded() ? AR_FINISHED : AR_RUNNING;
    default: return AR_FAILED;
  }
}

// Runs again on each tick until the supports are out, so the load and reach checks are repeated
// after the installation.
EActionResult EActionLiftWithCrane::Start(EGenericObject& owner, EVehicleFunctionBKF& crane, EGenericObject& target) {
  if (crane.GetLoad() != nullptr) return AR_FAILED;
  if (!crane.CanReach(owner.mPosition, &target)) return AR_FAILED;
  if (!crane.mSupportsOut) {
    // The installation goes in front of the lifting, which resumes in phase 0 once it is done
    // (right behind the current action it would wait forever behind a lift that waits for it).
    owner.PushAction<EActionInstall>(APM_NEXT, &owner);
    return AR_RUNNING;
  }
  mPhase = 1;
  if (CraneIsSignalName(target)) {
    mSignalId = target.GetId();
    // The buoy was the target; from here on the object found under it is. When none is found the
    // identifier becomes -1, and the next Update ends with AR_FAILED.
    mTargetId = FindSignalObject(target.mPosition);
  } else if (EGenericObject* signal = CraneFindSignalNear(target)) {
    mSignalId = signal->GetId();
    mSignal = true;
  }
  return AR_RUNNING;
}

// Repeats every tick until the hook is down, asking for the hook height anew each time, and then
// attaches the load exactly once before moving to phase 3.
EActionResult EActionLiftWithCrane::Hook(EGenericObject& owner, EVehicleFunctionBKF& crane, EGenericObject& target) {
  if (target.HasFlag(OF_BLOCKED | OF_FLAG_30)) return AR_FAILED;
  GetSceneRouteFinder().UpdateObject(&target);
  eng::Vec3 hook;
  crane.GetHookTarget(1, &target, hook);
  if (!crane.MoveHookToHeight(hook.z)) return AR_RUNNING;
  // A true result from a crane step means it is over, not that it succeeded; mStepBlocked tells
  // the two apart. Nothing hangs on the hook yet, so phase 4, which lowers a load, is skipped.
  if (crane.mStepBlocked) {
    mPhase = 5;
    return AR_RUNNING;
  }
  crane.SetLoad(&target);
  EMission* mission = RunningMission();
  if (mission != nullptr) mission->OnLiftedWithCrane(&target);
  // An object linked to the load is freed as well: its block is lifted and the link is switched
  // off, now that the load is leaving.
  if (EGenericObject* linked = target.FindLinkedObject()) {
    if (mission != nullptr) mission->OnCraneLiftEnd(linked);
    linked->ClearBlocked();
    target.mLinkEnabled = false;
  }
  // Physics must stop driving the load before Raise begins to move it with the crane.
  if (target.mPhysicsDriven) target.DisablePhysics();
  mPhase = 3;
  if (!mSignal) {
    eng::Vec3 lift;
    // If the crane gives no lift point, the previous one stays. Raise uses only its height.
    if (crane.GetHookTarget(2, &target, lift)) mLiftPoint = {lift.x, lift.y, lift.z, 1.0f};
    return AR_RUNNING;
  }
  if (EGenericObject* signal = CraneActionObject(mSignalId)) {
    const EAction* head = signal->GetActionList().GetCurrent();
    // The buoy is removed only when it is idle or its current action may be interrupted; otherwise
    // it stays in the scene. Its identifier is forgotten either way.
    if (head == nullptr || head->IsInterruptible()) signal->PushAction<EActionDeleteOwner>(APM_REPLACE);
  }
  mSignalId = -1;
  // Only the height matters here: a crane standing at 40 raises the load to 40 + 220 = 260.
  mLiftPoint.z = owner.mPosition.z + kSignalLiftHeight;
  return AR_RUNNING;
}

EActionResult EActionLiftWithCrane::Raise(EVehicleFunctionBKF& crane, EGenericObject& target) {
  // The flag is written from outside through the address handed out by GetInfo, so it is tested
  // before each step of the raising.
  if (mTouched == 1) {
    SetInterruptible(false);
    mPhase = 4;
    const EAction* head = target.GetActionList().GetCurrent();
    if (head == nullptr || head->IsInterruptible()) target.PushAction<EActionTag>(APM_REPLACE, kTouchedTag);
    // Without a target identifier the next Update finds no object and ends the action with
    // AR_FAILED.
    mTargetId = -1;
    crane.SetLoad(nullptr);
    return AR_RUNNING;
  }
  if (crane.RaiseLoadStep(mLiftPoint.z)) {
    // An unblocked end leaves the load hanging for a following drop; a blocked one sends it back
    // down through phase 4.
    if (!crane.mStepBlocked) return AR_FINISHED;
    mPhase = 4;
    return AR_RUNNING;
  }
  // With a zone top of 100 the splash appears once the load reaches 70. It is tested only on ticks
  // where the load is still rising.
  if (mSignal && !mSplashDone && target.mPosition.z + kSplashMargin >= mTopHeight) ShowSplash(target);
  return AR_RUNNING;
}

void EActionLiftWithCrane::ShowSplash(const EGenericObject& load) {
  // Marked as done before the effect is created, so a failed creation is not tried again on every
  // tick.
  mSplashDone = true;
  ParticleEffect* splash = mSplash.Create();
  if (splash == nullptr) return;
  splash->SetPosition(load.mPosition);
  BroadcastParticleEffect(*splash);
}

void EActionLiftWithCrane::ReleaseSplash() { mSplash.Release(); }

// Works in two steps: choose a diving zone near the point, then the nearest recoverable object
// inside that zone. The members mSignal and mTopHeight are changed along the way.
int32_t EActionLiftWithCrane::FindSignalObject(const eng::Vec3& point) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return -1;
  const eng::Vec3 at{point.x, point.y, point.z - 10.0f};
  if (!scene->mGrid.FindObjects(at.x, at.y, at.z, kSignalRange, AK_VIRTUAL_OBJECT)) return -1;
  // A copy of the grid's results, so the loop does not depend on the grid's own list staying
  // unchanged.
  const std::vector<Actor*> zones = scene->mGrid.GetResults();
  VirtualObject* found = nullptr;
  float nearest = std::numeric_limits<float>::max();
  for (Actor* actor : zones) {
    auto* zone = dynamic_cast<VirtualObject*>(actor);
    if (zone == nullptr || zone->GetTerrainClass().GetName() != kDiverZone) continue;
    const eng::Vec3 centre = (zone->GetBoxMin() + zone->GetBoxMax()) * 0.5f;
    const float distance = (centre - at).Length();
    // Zones are compared by the distance of their box centres. One that is no nearer than the best
    // so far is skipped before its polygon is looked at.
    if (distance >= nearest) continue;
    nearest = distance;
    found = zone;
    mTopHeight = CraneZoneTop(*zone);
    // A nearer zone whose outline holds the point settles the search at once, even if a later one
    // had a closer centre.
    if (zone->mPolygon != nullptr && zone->mPolygon->Contains(at.x, at.y)) break;
  }
  if (found == nullptr) return -1;
  found->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
  EGenericObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (Actor* actor : found->GetFoundObjects()) {
    auto* object = dynamic_cast<EGenericObject*>(actor);
    // Persons are asked for in the zone check but are never lifted. Vehicles of type VT_FMB,
    // objects without the recoverable flag and other signal buoys drop out as well.
    if (object == nullptr || object->GetKind() == AK_PERSON) continue;
    if (object->GetKind() == AK_VEHICLE && object->GetVehicleFunctionType() == VT_FMB) continue;
    if (!object->HasFlag(OF_RECOVERABLE) || CraneIsSignalName(*object)) continue;
    const float distance = (object->mPosition - at).Length();
    // The strict comparison keeps the first of two objects at equal distance.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = object;
    }
  }
  if (best == nullptr) return -1;
  // Set only on success, so a search without a result does not switch the lift to signal
  // behaviour.
  mSignal = true;
  return best->GetId();
}

EActionInfo& EActionLiftWithCrane::GetInfo(EActionInfo& out) {
  out.Clear();
  out.owner = mOwner;
  out.SetInt(1, mTargetId);
  // The address points into this action and is valid only while the action exists; it must not be
  // kept beyond that.
  out.SetPointer(2, &mTouched);
  return out;
}

bool EActionLiftWithCrane::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteUInt32(mPhase);
  archive.WriteInt32(mSignalId);
  archive.WriteBool(mSignal);
  archive.WriteBool(mSplashDone);
  archive.WriteFloat(mTopHeight);
  // The fourth component is left out, since it is 1 wherever this class sets the point; loading
  // starts from 1 again.
  archive.WriteVec3({mLiftPoint.x, mLiftPoint.y, mLiftPoint.z});
  archive.WriteInt32(mTouched);
  return !archive.HasFailed();
}

bool EActionLiftWithCrane::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1;
  uint32_t phase = 0;
  int32_t signal = -1;
  bool signalled = false;
  bool splash = false;
  float top = 0.0f;
  eng::Vec4 lift{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t touched = 0;
  archive.ReadInt32(target);
  archive.ReadUInt32(phase);
  archive.ReadInt32(signal);
  archive.ReadBool(signalled);
  archive.ReadBool(splash);
  if (!action_reading::ReadFinite(archive, top) || !action_reading::ReadFinitePoint(archive, lift)) return false;
  archive.ReadInt32(touched);
  if (archive.HasFailed()) return false;
  // The phase is unsigned, so a stored negative number turns into a huge one and is refused by the
  // same test.
  if (phase > static_cast<uint32_t>(kLastPhase)) {
    archive.SetFailed();
    return false;
  }
  mTargetId = target;
  mPhase = phase;
  mSignalId = signal;
  mSignal = signalled;
  // Restored so that a lift loaded after its splash does not show it a second time.
  mSplashDone = splash;
  mTopHeight = top;
  mLiftPoint = lift;
  mTouched = touched;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionDropWithCrane

bool EActionDropWithCrane::Init(EGenericObject* owner, float x, float y, float z) {
  SetOwner(owner);
  mDropPoint = {x, y, z, 1.0f};
  mPhase = 0;
  return true;
}

// Carries the load over the point, lowers it, waits one tick, folds the arm and scores once it is
// folded. The load is required only in phases 0 and 1.
EActionResult EActionDropWithCrane::Update() {
  EVehicleFunctionBKF* crane = install_actions::CraneOf(mOwner);
  if (crane == nullptr) return AR_FAILED;
  eng::Vec3 point{mDropPoint.x, mDropPoint.y, mDropPoint.z};
  switch (mPhase) {
    case 0:
      // Both conditions are checked before the crane moves, so a drop without a load or out of
      // reach fails with the arm untouched.
      if (crane->GetLoad() == nullptr || !crane->ReachCheck(mOwner->mPosition, point)) return AR_FAILED;
      mPhase = 1;
      return AR_RUNNING;
    case 1: {
      // Checked on every tick of the carrying, because the load may be gone since the last one.
      if (crane->GetLoad() == nullptr) return AR_FAILED;
      const bool there = crane->MoveLoadTo(point);
      // The load may have to pass higher than asked: the point keeps the raised height.
      mDropPoint.z = point.z;
      if (!there) return AR_RUNNING;
      // When the way is blocked the action makes one more move and ends. It neither lowers the
      // load nor folds the arm, and no score is given.
      if (crane->mStepBlocked) {
        crane->MoveLoadTo(point);
        mDropPoint.z = point.z;
        return AR_FINISHED;
      }
      mPhase = 2;
      return AR_RUNNING;
    }
    case 2:
      if (!crane->LowerLoadStep()) return AR_RUNNING;
      // A blocked lowering also ends with AR_FINISHED, so that result alone does not prove the
      // whole sequence was run.
      if (crane->mStepBlocked) return AR_FINISHED;
      mPhase = 3;
      return AR_RUNNING;
    case 3: mPhase = 4; return AR_RUNNING;
    case 4:
      if (crane->Fold()) mPhase = 5;
      return AR_RUNNING;
    case 5: {
      if (!crane->IsFolded()) return AR_RUNNING;
      SceneGameSession& session = GetSceneGameSession();
      // Only the host counts the score, so that a shared game does not count one drop several
      // times. It is reached only through the complete sequence.
      if (session.IsHostSession()) session.AddPlayerScore(mOwner->GetPlayer(), SceneGameSession::ECS_FGRR);
      return AR_FINISHED;
    }
    default: return AR_FAILED;
  }
}

EActionInfo& EActionDropWithCrane::GetInfo(EActionInfo& out) {
  out.Clear();
  out.owner = mOwner;
  out.SetFloat(1, mDropPoint.x);
  out.SetFloat(2, mDropPoint.y);
  // This is the current height, which may be above the one given to Init once the carrying has
  // raised it.
  out.SetFloat(3, mDropPoint.z);
  return out;
}

bool EActionDropWithCrane::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteUInt32(mPhase);
  // The raised height is stored too, so a loaded drop continues with it.
  archive.WriteVec3({mDropPoint.x, mDropPoint.y, mDropPoint.z});
  return !archive.HasFailed();
}

bool EActionDropWithCrane::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  uint32_t phase = 0;
  eng::Vec4 point{0.0f, 0.0f, 0.0f, 1.0f};
  archive.ReadUInt32(phase);
  if (!action_reading::ReadFinitePoint(archive, point)) return false;
  // Checked before anything is taken over, so a refused phase leaves the action's own phase and
  // point unchanged.
  if (phase > static_cast<uint32_t>(kLastPhase)) {
    archive.SetFailed();
    return false;
  }
  mPhase = phase;
  mDropPoint = point;
  return true;
}
