// The move action's initialisers, the plan of its route, starting and stopping the owner, its end
// and its saved record.
#include "game/actions/move_action.h"

#include <cmath>
#include <memory>

#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/actions/action_route.h"
#include "game/actions/stored_effect.h"
#include "game/actors/curve.h"
#include "game/actors/path.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

namespace {

// The vehicle type of escape cars, whose collisions are rammed through.
constexpr int kEscapeCarType = 28;
// Animals (role 5) with these behaviours fly.
constexpr int kAnimalRole = 5;

// Kind and role are tested first, so the router facts are fetched only for animals.
bool IsFlyingBird(const EGenericObject& owner) {
  if (owner.GetKind() != AK_PERSON || owner.GetRoleType() != kAnimalRole) return false;
  const int behaviour = GetRouterWorld().GetPersonFacts(owner.mID).behaviour;
  return behaviour == 7 || behaviour == 8 || behaviour == 9;
}

EPath* FindScenePath(int32_t id) {
  const EScene* scene = EScene::Get();
  Actor* found = scene != nullptr && id >= 0 ? scene->FindPath(id) : nullptr;
  // The kind is checked before the static cast, which would not notice an object of another type.
  return found != nullptr && found->GetKind() == AK_PATH ? static_cast<EPath*>(found) : nullptr;
}

// The last point of a path's lane (false without one).
bool LaneEnd(EPath& path, bool laneFlag, eng::Vec4& end) {
  // A missing lane and an empty one both give false and leave the output untouched; InitPath
  // relies on that for its default target.
  const Polygon* lane = path.GetLane(laneFlag);
  const PolygonPoint* last = lane != nullptr && lane->GetPointCount() > 0 ? lane->GetPoint(lane->GetPointCount() - 1)
                                                                         : nullptr;
  if (last == nullptr) return false;
  end = {last->x, last->y, last->z, 1.0f};
  return true;
}

}  // namespace

EActionMove::EActionMove() = default;

// The dust may outlive the action: the destructor only lets go of it, so that its remaining
// particles can fade.
EActionMove::~EActionMove() { ReleaseDust(); }

bool EActionMove::Init(EGenericObject* owner, float x, float y, float z, int collisionMode, uint32_t arrivalMode) {
  return InitPoint(owner, {x, y, z, 1.0f}, collisionMode, arrivalMode);
}

// Resets all progress but computes no route. Plan does that later, from wherever the owner stands
// by then, which matters for a move that has waited in a queue.
bool EActionMove::InitPoint(EGenericObject* owner, const eng::Vec4& point, int collisionMode, uint32_t arrivalMode) {
  if (!SetOwner(owner) || owner == nullptr) return false;
  mNeedsPlan = true;
  mArrivalMode = arrivalMode;
  // A negative path id marks a move to a point. Plan and GetRouteTarget tell the two forms apart
  // by this sign alone.
  mPathId = -1;
  mRoute.Clear();
  mLaneFlag = true;
  mTarget = {point.x, point.y, point.z, 1.0f};
  mCurrentSpeed = 0.0f;
  mDistance = 0.0f;
  mWaitTime = 0.0f;
  mWaiting = false;
  mSkippedTicks = 0;
  // A negative mode leaves the choice to the kind of owner: vehicles get kStop, persons
  // kUseRouteFinder, everything else kIgnore. InitRouteStep passes -1, so a person sent to a point
  // that way uses the route finder.
  if (collisionMode < 0) {
    const uint32_t kind = owner->GetKind();
    mCollisionMode = kind == AK_VEHICLE ? kStop : (kind == AK_PERSON ? kUseRouteFinder : kIgnore);
  } else {
    mCollisionMode = static_cast<uint32_t>(collisionMode);
  }
  owner->StartPathMotion();
  mIndicatorSide = 0;
  mIndicatorMark = 0.0f;
  return true;
}

bool EActionMove::InitPath(EGenericObject* owner, EPath* path, bool laneFlag) {
  if (!SetOwner(owner) || owner == nullptr || path == nullptr) return false;
  mNeedsPlan = true;
  mArrivalMode = 0;
  mPathId = path->GetId();
  mRoute.Clear();
  // The path decides the mode here, whatever the owner is; a negative value on the path means
  // kStop. Plan reads it again, so a change made to the path before planning still counts.
  mCollisionMode = path->mCollisionMode < 0 ? kStop : static_cast<uint32_t>(path->mCollisionMode);
  mLaneFlag = laneFlag;
  // Stays as the target when the lane has no points, because LaneEnd then writes nothing.
  mTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  LaneEnd(*path, laneFlag, mTarget);
  mCurrentSpeed = 0.0f;
  mDistance = 0.0f;
  mWaitTime = 0.0f;
  mWaiting = false;
  mSkippedTicks = 0;
  owner->StartPathMotion();
  mIndicatorSide = 0;
  mIndicatorMark = 0.0f;
  return true;
}

// A null path is refused before an action is created.
EActionMove* EActionMove::PushActionMoveAlongPath(EGenericObject& owner, EActionPushMode mode, EPath* path,
                                                  bool laneFlag) {
  if (path == nullptr) return nullptr;
  auto init = [&](EAction& action) { return static_cast<EActionMove&>(action).InitPath(&owner, path, laneFlag); };
  EActionList::Initializer initializer;
  // The context points to a local lambda, so the initializer is valid only during the Push call
  // and must not be kept beyond it.
  initializer.context = &init;
  // The captureless lambda converts to a plain function pointer and casts the context back to the
  // type of the local one, which holds the captured arguments.
  initializer.call = [](void* context, EAction& action) { return (*static_cast<decltype(init)*>(context))(action); };
  return static_cast<EActionMove*>(
      EActionList::Push(owner, mode, kRefusedWhileRagdoll, std::make_unique<EActionMove>(), initializer));
}

// Accepts two forms of step, a point or a path, and refuses others. The path comes as a general
// object, so its kind is checked before the cast.
bool EActionMove::InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) {
  if (args.form == EActionRouteArgs::kToPoint) return InitPoint(owner, args.point, -1, 0);
  if (args.form != EActionRouteArgs::kAlongPath || args.path == nullptr || args.path->GetKind() != AK_PATH)
    return false;
  return InitPath(owner, static_cast<EPath*>(args.path), args.forward);
}

bool EActionMove::GetRouteTarget(eng::Vec4& point) const {
  // A move along a path reports no target and leaves the output as it was, even though mTarget
  // holds the end of the lane.
  if (mPathId >= 0) return false;
  point = mTarget;
  return true;
}

float EActionMove::GetSpeed(bool withTerrain) const {
  const EGenericObject* owner = mOwner;
  if (owner == nullptr) return 0.0f;
  const uint32_t kind = owner->GetKind();
  const bool unit = kind == AK_PERSON || kind == AK_VEHICLE;
  // An owner with a path uses its path speed; without one, persons and vehicles use their own
  // speed and other objects a fixed 5.0.
  float speed = owner->mPath != nullptr ? owner->mPathSpeed : (unit ? owner->GetSpeed() : 5.0f);
  if (withTerrain && mCollisionMode != kIgnore && unit) {
    const float factor = GetSceneRouteFinder().GetSpeedFactor(owner, owner->mPosition);
    // A factor of zero or less is ignored, so it cannot bring the owner to a halt: a speed of 10
    // becomes 5 with a factor of 0.5 and stays 10 with a factor of 0.
    if (factor > 0.0f) speed *= factor;
  }
  return speed;
}

void EActionMove::BrakeLightsOn() {
  if (mOwner != nullptr && mOwner->GetKind() == AK_VEHICLE) mOwner->SetBrakeLights(true);
}

void EActionMove::StartMoving() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  // Stop returns early while this mode is off, so a move has to switch it on for the later stop to
  // take effect.
  owner->SetPhysicsMode(true);
  owner->mReversing = false;
  owner->StartPathMotion();
  if (owner->GetKind() == AK_PERSON) {
    owner->UpdateMoveAnim(!owner->CanRun());
  } else if (owner->GetKind() == AK_VEHICLE) {
    owner->SetBrakeLights(false);
    if (IsHelicopterType(owner->GetVehicleTypeId())) owner->SetAnimation(BLString("fly"), true, false, false);
  }
}

void EActionMove::Stop() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  // Left to the physics simulation: nothing to stop.
  if (!owner->GetPhysicsMode()) return;
  // Switching the mode off also makes a second Stop return at the check above, so repeated calls
  // do no further work.
  owner->SetPhysicsMode(false);
  owner->mReversing = false;
  owner->SetTransformAndPlace(owner->mPosition, owner->mRotation);
  // The speed is kept both in the action and in the owner; both are cleared so that neither goes
  // on with the old value.
  mCurrentSpeed = 0.0f;
  owner->mCurrentSpeed = 0.0f;
  owner->StopPathMotion();
  if (owner->GetKind() == AK_PERSON) {
    owner->PlayIdleAnim();
  } else if (owner->GetKind() == AK_VEHICLE && mIndicatorSide != 0) {
    mIndicatorSide = 0;
    owner->SetBlinkers(0);
  }
}

// Builds the route, publishes it in a host session and sets the owner moving. False means there is
// no owner or the path is gone.
bool EActionMove::Plan() {
  EGenericObject* owner = mOwner;
  // Cleared before anything can fail, so a failed plan is not marked for another attempt.
  mNeedsPlan = false;
  if (owner == nullptr) return false;
  if (IsHelicopterType(owner->GetVehicleTypeId()) || IsFlyingBird(*owner))
    owner->SetPlacement(EGenericObject::kPlaceNone);
  if (owner->GetKind() == AK_VEHICLE && owner->GetVehicleTypeId() == kEscapeCarType) mRamming = true;
  const eng::Vec3 here = owner->mPosition;
  if (mPathId >= 0) {
    EPath* path = FindScenePath(mPathId);
    if (path == nullptr) return false;
    mRoute.Clear();
    path->GetRoutePathFrom(mRoute, here, mLaneFlag);
    mCollisionMode = path->mCollisionMode < 0 ? kStop : static_cast<uint32_t>(path->mCollisionMode);
  } else {
    mRoute.Clear();
    // A move to a point becomes a route of two nodes: the present position, and the target reached
    // over a curve.
    mRoute.SetType(ERouterPath::kCurve);
    const eng::Vec4 start{here.x, here.y, here.z, 1.0f};
    // The middle point is halfway between both ends, from (0, 0) to (10, 4) it is (5, 2), so the
    // three points lie on one line.
    const eng::Vec4 mid{(mTarget.x + here.x) * 0.5f, (mTarget.y + here.y) * 0.5f, (mTarget.z + here.z) * 0.5f, 1.0f};
    ECurve curve;
    curve.SetThreePoints(start, mid, mTarget);
    // The angle runs from the target back to the start, not in the direction of travel: from (0,
    // 0) to (10, 0) it is atan2(0, -10), which is pi.
    mRoute.AddNode(start, std::atan2(here.y - mTarget.y, here.x - mTarget.x), 0);
    mRoute.AddCurveNode(mTarget, curve, 1);
  }
  // The host copies the route into the owner's net route, if it has one, and sets both route marks
  // to 0. OnEnd undoes this by clearing the route and setting the marks to -1.
  if (GetSceneGameSession().IsHostSession()) {
    if (ERouterPath* net = owner->GetNetRoute()) net->Assign(mRoute);
    owner->mRouteRear = 0.0f;
    owner->mRouteFront = 0.0f;
  }
  mCurrentSpeed = 0.0f;
  mDistance = 0.0f;
  mSkippedTicks = 0;
  // Called only after the route is in place and the progress counters are reset.
  StartMoving();
  if (owner->GetKind() == AK_VEHICLE) owner->StartSiren();
  return true;
}

// Cleans up in the same way whether the move was aborted or completed.
void EActionMove::OnEnd(bool aborted) {
  (void)aborted;
  EGenericObject* owner = mOwner;
  // May come before the null test, because Stop checks the owner itself.
  Stop();
  if (owner == nullptr) return;
  // Stop does nothing when the physics mode is already off, so the brake lights and the path
  // motion are dealt with here in any case.
  if (owner->GetKind() == AK_VEHICLE) owner->SetBrakeLights(false);
  owner->StopPathMotion();
  if (GetSceneGameSession().IsHostSession()) {
    if (ERouterPath* net = owner->GetNetRoute()) net->Clear();
    owner->mRouteRear = -1.0f;
    owner->mRouteFront = -1.0f;
  }
}

// The slots are not in coordinate order: x and y are in 1 and 2, the speed without terrain in 3,
// and z in 4.
EActionInfo& EActionMove::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mTarget.x);
  out.SetFloat(2, mTarget.y);
  out.SetFloat(3, GetSpeed(false));
  out.SetFloat(4, mTarget.z);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Dust

void EActionMove::FreezeDust() {
  // An effect that is already frozen is left alone, so this can be called repeatedly.
  if (ParticleEffect* dust = mDustEffect.Get(); dust != nullptr && !dust->IsFrozen()) dust->Freeze();
}

void EActionMove::ReleaseDust() {
  // Frozen, then finished and released by the particle manager once its particles are gone.
  mDustEffect.LetGo(true);
}

// ---------------------------------------------------------------------------------------------
// Record

bool EActionMove::SerializeTo(BLArchive& archive) {
  // The order of the fields here is the format of the record; SerializeFrom has to read them in
  // exactly this order.
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mNeedsPlan);
  archive.WriteUInt32(mArrivalMode);
  // If the path is gone, -1 is stored and the loaded action is a move to a point. Its target is
  // then mTarget, which InitPath set to the end of the lane if the lane had points.
  archive.WriteInt32(FindScenePath(mPathId) != nullptr ? mPathId : -1);
  if (!mRoute.SerializeTo(archive)) return false;
  archive.WriteUInt32(mCollisionMode);
  archive.WriteBool(mLaneFlag);
  archive.WriteVec3({mTarget.x, mTarget.y, mTarget.z});
  archive.WriteFloat(mCurrentSpeed);
  archive.WriteFloat(mDistance);
  archive.WriteBool(mWaiting);
  archive.WriteFloat(mWaitTime);
  archive.WriteBool(mRamming);
  archive.WriteInt32(mSkippedTicks);
  mDustEffect.Write(archive);
  archive.WriteString(mDustEffectName);
  archive.WriteFloat(mIndicatorMark);
  archive.WriteUInt32(mIndicatorSide);
  return !archive.HasFailed();
}

// Reads everything into locals and assigns the members only after the last check, so a rejected
// record leaves the fields of this class unchanged.
bool EActionMove::SerializeFrom(BLArchive& archive) {
  using action_reading::ReadFinite;
  if (!EAction::SerializeFrom(archive)) return false;
  bool needsPlan = false, laneFlag = true, waiting = false, ramming = false, hasEffect = false;
  uint32_t arrivalMode = 0, collisionMode = 0, indicatorSide = 0;
  int32_t pathId = -1, skippedTicks = 0;
  ERouterPath route;
  eng::Vec4 target;
  float currentSpeed = 0.0f, distance = 0.0f, waitTime = 0.0f, indicatorMark = 0.0f;
  archive.ReadBool(needsPlan);
  archive.ReadUInt32(arrivalMode);
  archive.ReadInt32(pathId);
  if (archive.HasFailed() || !route.SerializeFrom(archive)) return false;
  archive.ReadUInt32(collisionMode);
  archive.ReadBool(laneFlag);
  // Values outside the known modes are refused: kUseRouteFinder is the highest collision mode, and
  // the arrival mode is 0 or 1. Marking the archive failed also lets callers that look only at the
  // archive notice it.
  if (archive.HasFailed() || collisionMode > kUseRouteFinder || arrivalMode > 1) {
    archive.SetFailed();
    return false;
  }
  if (!action_reading::ReadFinitePoint(archive, target) || !ReadFinite(archive, currentSpeed) ||
      !ReadFinite(archive, distance))
    return false;
  archive.ReadBool(waiting);
  if (archive.HasFailed() || !ReadFinite(archive, waitTime)) return false;
  archive.ReadBool(ramming);
  archive.ReadInt32(skippedTicks);
  archive.ReadBool(hasEffect);
  // Only 0 to 2 skipped ticks are accepted.
  if (archive.HasFailed() || skippedTicks < 0 || skippedTicks > 2) {
    archive.SetFailed();
    return false;
  }
  // Once read, the effect belongs to this function until Adopt takes it over. Each failure in
  // between therefore has to release it, or it would stay behind without an owner.
  ParticleEffect* effect = nullptr;
  BLString name;
  if (!action_reading::ReadStoredEffect(archive, hasEffect, kMaxEffectNameLength, effect, name)) return false;
  ParticleManager* manager = ParticleManager::Get();
  if (!ReadFinite(archive, indicatorMark)) {
    archive.SetFailed();
    if (effect != nullptr && manager != nullptr) manager->ReleaseEffect(effect);
    return false;
  }
  archive.ReadUInt32(indicatorSide);
  // The side is 0 when no indicator is in use, otherwise 1 or 2.
  if (archive.HasFailed() || indicatorSide > 2) {
    archive.SetFailed();
    if (effect != nullptr && manager != nullptr) manager->ReleaseEffect(effect);
    return false;
  }
  // The dust of the current state is let go only now that the record is accepted, and before the
  // loaded effect takes its place.
  ReleaseDust();
  mNeedsPlan = needsPlan;
  mArrivalMode = arrivalMode;
  // A path that no longer exists resolves to none: the plan then fails the move.
  mPathId = pathId;
  mRoute.Assign(route);
  mCollisionMode = collisionMode;
  mLaneFlag = laneFlag;
  mTarget = target;
  mCurrentSpeed = currentSpeed;
  mDistance = distance;
  mWaiting = waiting;
  mWaitTime = waitTime;
  mRamming = ramming;
  mSkippedTicks = skippedTicks;
  // From here the action holds the effect, and ReleaseDust lets go of it.
  mDustEffect.Adopt(effect);
  mDustEffectName = name;
  mIndicatorMark = indicatorMark;
  mIndicatorSide = indicatorSide;
  return true;
}
