/*
 * Moves an owner in a straight line from the nearer end of an installed bridge to the far one, a
 * step per tick. Init keeps only the bridge's id and a speed; the first Update calls Start, which
 * measures both ends and stores the landing, rotations and finish value that later ticks read.
 * Crossers share the bridge's mOccupied flag, and mHoldsBridge records that this action set it, so
 * OnEnd, the destructor and loading clear only their own mark. Once started, Update tests the
 * landing first, then either waits or moves.
 */
#include "game/actions/cross_bridge.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "engine/entity.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_queries.h"
#include "game/actions/action_route.h"
#include "game/actions/action_reading.h"
#include "game/actors/bridge_install_point.h"
#include "game/objects/actor.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

eng::Vec4 Direction(const eng::Vec3& v) { return {v.x, v.y, v.z, 1.0f}; }

// The simulation's ticks per second (20 when the variable is missing or not positive).
float TicksPerSecond() {
  // Update divides by this rate, so a zero or negative setting must not get through.
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* ticks = manager != nullptr ? manager->Find("zq_tickspersecond") : nullptr;
  const float rate = ticks != nullptr ? ticks->GetFloat() : 0.0f;
  return rate > 0.0f ? rate : 20.0f;
}

// The unit vector in the x-y plane from `from` to `to` (zero when they share x and y).
eng::Vec3 HorizontalDirection(const eng::Vec3& from, const eng::Vec3& to) {
  // The height difference is cleared before normalising, so it takes nothing from the length of
  // the horizontal step.
  return eng::Vec3{to.x - from.x, to.y - from.y, 0.0f}.Normalized();
}

// The pose the owner's entity shows (its own pose without an entity).
void ShownPose(const EGenericObject& owner, eng::Vec3& position, eng::Mat3& rotation) {
  // Stop and the last step of Update write this pose back to the owner, so that it comes to rest
  // where it is shown.
  if (owner.mEntity != nullptr) {
    position = owner.mEntity->GetPosition();
    rotation = owner.mEntity->GetRotationMatrix();
  } else {
    position = owner.mPosition;
    rotation = owner.mRotation;
  }
}

// A partner id of -1 means none; the kind is tested first, so only persons can cross in pairs.
bool HasPartner(const EGenericObject& owner) { return owner.GetKind() == AK_PERSON && owner.GetPartnerId() != -1; }

}  // namespace

EActionCrossBridge::EActionCrossBridge() { SetInterruptible(false); }

EActionCrossBridge::~EActionCrossBridge() { ReleaseBridge(); }

bool EActionCrossBridge::Init(EGenericObject* owner, BridgeInstallPoint* bridge) {
  if (!SetOwner(owner) || owner == nullptr || bridge == nullptr) return false;
  // The id is kept instead of the pointer, so a bridge that leaves the scene is noticed at the
  // next lookup.
  mBridgeId = bridge->GetId();
  if (owner->GetKind() == AK_VEHICLE) {
    mSpeed = kVehicleSpeed;
  } else if (owner->GetKind() == AK_PERSON) {
    mSpeed = owner->CanRun() ? kPersonRunSpeed : kPersonWalkSpeed;
    // A running person with a partner gets 4 × 0.5 = 2, a walking one 2 × 0.5 = 1.
    if (HasPartner(*owner)) mSpeed *= 0.5f;
  } else {
    mSpeed = kOtherSpeed;
  }
  // The ends are not measured here: the owner may still have to walk up before the first Update.
  mNeedsStart = true;
  return true;
}

BridgeInstallPoint* EActionCrossBridge::GetBridge() const {
  if (mBridgeId == -1) return nullptr;
  const EScene* scene = EScene::Get();
  Actor* found = scene != nullptr ? scene->FindBridgeInstallPoint(mBridgeId) : nullptr;
  // The kind is checked before the static cast, which itself checks nothing.
  return found != nullptr && found->GetKind() == AK_BRIDGE_INSTALL_POINT ? static_cast<BridgeInstallPoint*>(found)
                                                                          : nullptr;
}

float EActionCrossBridge::GetCrossingSpeed() const {
  const EGenericObject* owner = mOwner;
  if (owner == nullptr) return mSpeed;
  // The path speed wins for every kind of owner; mSpeed counts only without a path, and for a
  // vehicle only when there is no owner.
  if (owner->mPath != nullptr) return owner->mPathSpeed;
  if (owner->GetKind() == AK_VEHICLE) return owner->GetSpeed();
  return mSpeed;
}

void EActionCrossBridge::ReleaseBridge() {
  if (!mHoldsBridge) return;
  // Cleared before the lookup, so a second call, such as the destructor's after OnEnd, does
  // nothing even if the bridge is gone.
  mHoldsBridge = false;
  if (BridgeInstallPoint* bridge = GetBridge()) bridge->mOccupied = false;
}

// Tries to begin the crossing. Every refusal comes before the first change to the owner or to the
// stored geometry, so Update can call this again each tick while the bridge is in use.
EActionCrossBridge::StartResult EActionCrossBridge::Start() {
  EGenericObject* owner = mOwner;
  BridgeInstallPoint* bridge = GetBridge();
  if (owner == nullptr || bridge == nullptr || !bridge->mInstalled) return StartResult::kRefused;
  if (bridge->mOccupied) return StartResult::kInUse;

  // The two ends at the owner's height, and the bridge's axis.
  eng::Vec4 axis4, a4, b4;
  bridge->GetApproachPoint(a4, owner, BridgeInstallPoint::kApproachBeyondA, &axis4);
  bridge->GetApproachPoint(b4, owner, BridgeInstallPoint::kApproachBeyondB, nullptr);
  const eng::Vec3 position = owner->mPosition;
  // Both ends take the owner's height, which keeps the distances below and the landing level with
  // it.
  const eng::Vec3 a{a4.x, a4.y, position.z};
  const eng::Vec3 b{b4.x, b4.y, position.z};
  const eng::Vec3 axis{axis4.x, axis4.y, axis4.z};

  // The owner must stand at the end it is nearer to.
  const float radius = owner->GetRadius2D();
  // A radius of 30 gives max(36, 50) = 50, a radius of 60 gives max(72, 50) = 72.
  const float reach = std::max(kStartRadiusFactor * radius, kStartMinimumRadius);
  const float toA = (a - position).Length();
  const float toB = (b - position).Length();
  if (toA < toB && toA > reach) return StartResult::kRefused;
  if (toB < toA && toB > reach) return StartResult::kRefused;
  const bool fromA = toA <= toB;

  // The landing is shifted along the axis by half the radius, with opposite signs at the two ends;
  // for a radius of 40 that is 20 times the axis.
  const eng::Vec3 half = axis * (0.5f * radius);
  const eng::Vec3 target = fromA ? b - half : a + half;
  // Turned with the crossing direction, because Update uses this rotation to set the landing box
  // back from the target.
  mBridgeRotation = fromA ? eng::LookAtRotation(b - a) : eng::LookAtRotation(a - b);
  if ((target - position).Length() < kAlreadyThere) return StartResult::kRefused;

  // Face the landing; a person with a partner crosses backwards.
  mOwnerRotation = HasPartner(*owner) ? eng::LookAtRotation(position - target) : eng::LookAtRotation(target - position);
  if (owner->GetKind() == AK_PERSON) {
    owner->UpdateMoveAnim(!owner->CanRun());
  } else {
    owner->StartSiren();
  }
  owner->SetPhysicsMode(true);
  owner->StartPathMotion();
  owner->SetRotation(mOwnerRotation);

  const eng::Vec3 direction = HorizontalDirection(position, target);
  mTarget = Point(target);
  mDirection = Direction(direction);
  // The finish is a plane through the landing, at right angles to the direction of travel; Update
  // compares the owner's projection on that direction with this value.
  mProgressEnd = direction.Dot(target);
  owner->mSteering = 0.0f;
  mNeedsStart = false;
  return StartResult::kStarted;
}

// Undoes the physics mode and path motion that Start switched on. It runs when the landing is
// first found blocked and again from OnEnd.
void EActionCrossBridge::Stop() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  owner->SetPhysicsMode(false);
  owner->mReversing = false;
  owner->StopPathMotion();
  owner->mCurrentSpeed = 0.0f;
  if (zq_smoothmovement.GetBool()) {
    // Where the unit is shown, on the ground; out of anything it would stand in.
    eng::Vec3 position;
    eng::Mat3 rotation;
    ShownPose(*owner, position, rotation);
    owner->PlaceCandidate(position, rotation);
    const SceneRouteFinder& routeFinder = GetSceneRouteFinder();
    if (routeFinder.HasCollision(owner, position, rotation, 0, zq_rf_msd.GetFloat())) {
      routeFinder.FindFreePosition(owner, position, kStopFreeRadius, 0.5f, 0);
      // The free place was searched for the owner's own rotation, so the shown one is given up.
      rotation = owner->mRotation;
    }
    owner->SetTransform(position, rotation);
  }
  owner->PlayIdleAnim();
}

bool EActionCrossBridge::InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) {
  if (args.form != EActionRouteArgs::kBridge) return false;
  // An object of another type becomes null in the cast, and Init then refuses it.
  return Init(owner, dynamic_cast<BridgeInstallPoint*>(args.object));
}

EActionResult EActionCrossBridge::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  const float speed = GetCrossingSpeed();
  // At 20 ticks per second, speed 4 and a tick length of 0.05 the step is 50 × 4 × 0.05 = 10
  // units.
  const float step = (1000.0f / TicksPerSecond()) * speed * GetSceneGameSession().GetTickLength();

  if (mNeedsStart) {
    const StartResult started = Start();
    if (started == StartResult::kStarted) {
      SetInterruptible(false);
      BridgeInstallPoint* bridge = GetBridge();
      // The flag and mHoldsBridge are set together, since ReleaseBridge frees the bridge only on
      // the strength of the latter. Movement begins with the next Update.
      if (bridge != nullptr) bridge->mOccupied = true;
      mHoldsBridge = bridge != nullptr;
      return AR_RUNNING;
    }
    if (started == StartResult::kInUse) {
      // Someone else is on the bridge: wait for it, and let orders interrupt the wait.
      SetInterruptible(true);
      // mNeedsStart is still set, so the next Update calls Start again.
      return AR_RUNNING;
    }
    // On its way back to base the unit goes on without crossing.
    if (owner->HasAction("EActionReturnToBase")) {
      EActionList& list = owner->GetActionList();
      // Drops what stands behind the first entry until EActionReturnToBase is second; the null
      // test ends the loop if the list runs out.
      while (list.GetAt(1) != nullptr && !action_queries::IsNamed(list.GetAt(1), "EActionReturnToBase"))
        list.RemoveSecond();
      return AR_FINISHED;
    }
    return AR_FAILED;
  }

  // On the bridge the unit is no obstacle of the route finder's, and no order stops it.
  SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  // Taken out before the box test so that the owner cannot block its own landing. Both ways on
  // from here must add it back.
  routeFinder.RemoveObject(owner);
  SetInterruptible(false);

  // The landing: a box across the far end, reaching back onto the bridge.
  const float radius = owner->GetRadius2D();
  const eng::Vec3 modelSize = owner->GetModelSize();
  // For a radius of 40 the box is 85 long and its centre lies 15 before the target, so it reaches
  // 57.5 back and 27.5 beyond.
  const eng::Vec3 boxSize{radius * 1.25f + 35.0f, 0.6f * modelSize.y, modelSize.z};
  const eng::Vec3 centre = Xyz(mTarget) - mBridgeRotation * eng::Vec3{0.25f * radius + 5.0f, 0.0f, 0.0f};
  if (routeFinder.HasBoxCollision(boxSize * 0.5f, centre, mBridgeRotation, owner->GetTerrainClass(), 0)) {
    // Only the first blocked tick stops the owner; the bridge stays marked throughout the wait.
    if (!mWaiting) Stop();
    routeFinder.AddObject(owner);
    // Where the unit could walk or drive away, an order may take it off the bridge.
    if (routeFinder.GetSpeedFactor(owner, owner->mPosition) > 0.0f) SetInterruptible(true);
    mWaiting = true;
    return AR_RUNNING;
  }

  // The landing is clear again: switch on what Stop switched off. Target and finish value are
  // still valid, so Start is not repeated.
  if (mWaiting) {
    owner->SetPhysicsMode(true);
    owner->StartPathMotion();
    owner->SetRotation(mOwnerRotation);
    if (owner->GetKind() == AK_PERSON) owner->UpdateMoveAnim(!owner->CanRun());
    mWaiting = false;
  }
  routeFinder.AddObject(owner);
  // The direction is worked out anew from the current position, because Stop may have moved the
  // owner during a wait.
  const eng::Vec3 position = owner->mPosition + HorizontalDirection(owner->mPosition, Xyz(mTarget)) * step;
  owner->MoveStep(position, mOwnerRotation, true);
  owner->mCurrentSpeed = speed;

  // With direction (1, 0, 0) and the landing at x = 200, a step from 195 to 205 finishes: 205 >=
  // 200. Comparing by projection means an overshoot is not missed.
  if (Xyz(mDirection).Dot(position) >= mProgressEnd) {
    eng::Vec3 shownPosition;
    eng::Mat3 shownRotation;
    ShownPose(*owner, shownPosition, shownRotation);
    owner->SetTransform(shownPosition, shownRotation);
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

void EActionCrossBridge::OnEnd(bool aborted) {
  (void)aborted;
  Stop();
  // Only the crosser that marked the bridge frees it: a unit that was still waiting for it
  // leaves the crosser on the bridge its mark.
  ReleaseBridge();
}

EActionInfo& EActionCrossBridge::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mTarget.x);
  out.SetFloat(2, mTarget.y);
  out.SetFloat(3, GetCrossingSpeed());
  return out;
}

// The order of the fields must match SerializeFrom. A bridge that is gone is written as -1.
bool EActionCrossBridge::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3(Xyz(mTarget));
  archive.WriteInt32(GetBridge() != nullptr ? mBridgeId : -1);
  archive.WriteVec3(Xyz(mDirection));
  archive.WriteFloat(mProgressEnd);
  archive.WriteMat3(mOwnerRotation);
  archive.WriteFloat(mSpeed);
  archive.WriteBool(mNeedsStart);
  archive.WriteBool(mWaiting);
  archive.WriteMat3(mBridgeRotation);
  return !archive.HasFailed();
}

// Everything is read into locals first, so a broken record leaves this class's fields as they
// were.
bool EActionCrossBridge::SerializeFrom(BLArchive& archive) {
  using action_reading::ReadFinite;
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec4 target, direction;
  int32_t bridgeId = -1;
  float progressEnd = 0.0f, speed = 0.0f;
  eng::Mat3 ownerRotation, bridgeRotation;
  bool needsStart = false, waiting = false;
  if (!action_reading::ReadFinitePoint(archive, target)) return false;
  archive.ReadInt32(bridgeId);
  if (archive.HasFailed() || !action_reading::ReadFinitePoint(archive, direction) ||
      !ReadFinite(archive, progressEnd) || !ReadFinite(archive, ownerRotation) || !ReadFinite(archive, speed))
    return false;
  archive.ReadBool(needsStart);
  archive.ReadBool(waiting);
  if (archive.HasFailed() || !ReadFinite(archive, bridgeRotation)) return false;
  // Must come before mBridgeId changes, since the release finds the old bridge through it.
  ReleaseBridge();
  mTarget = target;
  mBridgeId = bridgeId;
  if (GetBridge() == nullptr) mBridgeId = -1;
  mDirection = direction;
  mProgressEnd = progressEnd;
  mOwnerRotation = ownerRotation;
  mSpeed = speed;
  mNeedsStart = needsStart;
  mWaiting = waiting;
  mBridgeRotation = bridgeRotation;
  // A crossing that had started holds the bridge it marked.
  const BridgeInstallPoint* bridge = GetBridge();
  // This reads the bridge's own flag, so the bridge's state has to be in place before the action
  // is loaded.
  mHoldsBridge = !mNeedsStart && bridge != nullptr && bridge->mOccupied;
  return true;
}
