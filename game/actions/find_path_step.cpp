// The per-tick following step of the path-following action: speed build-up and braking,
// reversing, the poses along the route, the look-ahead for collisions, the blocked handling,
// the approach-mode 24 and 25 rules, tracks, the movement score and the dust effect.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "baselib/utility.h"
#include "engine/profiling.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_route.h"
#include "game/actions/find_path.h"
#include "game/actions/small_actions.h"
#include "game/actors/virtual_object.h"
#include "game/objects/open_house.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/route_finder_console.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// The yaw of a rotation (its x axis), in [0, 2pi).
float YawOf(const eng::Mat3& rotation) { return VectorYawAngle(rotation.Column(0)); }

// A heading difference in degrees brought into -180..180.
float SignedDegrees(float radians) {
  // Headings run from 0 to 2pi, so a small turn across zero shows up as a large difference: 10
  // minus 350 degrees is -340 and becomes 20. fmod leaves a value between -360 and 360 with its
  // sign kept, which is why one correction by 360 is enough. Exactly 180 and -180 stay as they
  // are.
  float degrees = radians * 180.0f / eng::kPi;
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees < -180.0f) degrees += 360.0f;
  return degrees;
}

// The vehicle types whose body tilts back with speed.
bool TiltsWithSpeed(const EGenericObject& owner) {
  const int type = owner.GetVehicleTypeId();
  return owner.GetKind() == AK_VEHICLE && (type == 303 || type == 411);
}

}  // namespace

// The plain speed, before the ground factor and the cap of CappedSpeed. UpdateSpeed takes its
// acceleration from it and LookAhead its step length, so neither shrinks when the unit is slowed.
float EActionFindPath::OwnerSpeed() const {
  const EGenericObject* owner = mOwner;
  if (owner == nullptr) return 0.0f;
  return owner->IsFollowingPath() ? owner->mPathSpeed : owner->GetSpeed();
}

float EActionFindPath::CappedSpeed() const {
  const EGenericObject* owner = mOwner;
  if (owner == nullptr) return 0.0f;
  float speed = OwnerSpeed();
  const float factor = owner->GetSpeedFactorAt(owner->mPosition);
  // A factor of 0 or less is ignored and does not halt the unit. With a speed of 10 and a target
  // speed of 8, a factor of 0.5 gives 5, while a factor of 0 gives 8.
  if (factor > 0.0f) speed *= factor;
  return std::min(speed, mTargetSpeed);
}

// ---------------------------------------------------------------------------------------------
// Stop and StartMoving

void EActionFindPath::Stop(bool physicsOff) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  // Left to the physics simulation: nothing to stop.
  if (!owner->GetPhysicsMode()) return;
  // With physicsOff the mode is cleared, so a second Stop before StartMoving returns at the test
  // above and does not restart the idle animation. HandleBlocked also reads the cleared mode as a
  // sign that the unit already stands.
  if (physicsOff) owner->SetPhysicsMode(false);
  owner->mReversing = false;
  owner->MoveStep(owner->mPosition, owner->mRotation, false);
  owner->mCurrentSpeed = 0.0f;
  if (owner->GetKind() == AK_PERSON) {
    owner->PlayIdleAnim();
  } else if (owner->GetKind() == AK_VEHICLE) {
    owner->mSteering = 0.0f;
    // The blinkers and mIndicatorSide are cleared together, so the stored side keeps matching what
    // the vehicle shows.
    if (mIndicatorSide != 0) {
      owner->SetBlinkers(0);
      mIndicatorSide = 0;
    }
    owner->SetBrakeLights(true);
  }
  mCurrentSpeed = 0.0f;
}

// Undoes what Stop did: physics mode on, brake lights off, steering straight. It does not touch
// mDistance, so a unit that had to wait goes on from where it stood.
void EActionFindPath::StartMoving() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  mWalking = false;
  if (owner->GetKind() == AK_PERSON) owner->UpdateMoveAnim(false);
  owner->SetPhysicsMode(true);
  if (owner->GetKind() == AK_VEHICLE) {
    owner->mSteering = 0.0f;
    owner->SetBrakeLights(false);
  }
  owner->mReversing = false;
  // With smoothing the speed builds up from zero in UpdateSpeed; without it the unit sets off at
  // its plain speed.
  mCurrentSpeed = mSmoothSpeed ? 0.0f : OwnerSpeed();
  // The replicated route distance: how far along the combined route the owner is.
  float along = mDistance;
  // In street mode the lengths of the routes already behind the unit are added. With mCurrentRoute
  // 2, routes 0 and 1 of lengths 10 and 40 and mDistance 5, the result is 55. Outside street mode
  // it is mDistance alone.
  for (int i = 0; i < mCurrentRoute && mStreetMode; ++i) along += mRoutes[i].GetLength();
  owner->mRouteRear = along;
}

// ---------------------------------------------------------------------------------------------
// ProcessNormal

void EActionFindPath::UpdateSpeed(int moveFlags, float left, float length, bool brake, bool& steady,
                                  float& nextSpeed) {
  // The speed starts over when bit 0 of the move flags differs from that of the last step taken,
  // or while the unit is waiting. The second case keeps speed from building up over the ticks in
  // which a blocked unit stands still.
  if ((mSmoothSpeed && (moveFlags & 1) != (mMoveFlagsHere & 1)) || mWaiting) {
    mCurrentSpeed = mSmoothSpeed ? 0.0f : OwnerSpeed();
  }
  float cap = CappedSpeed();
  if ((moveFlags & 2) != 0) cap *= 0.5f;
  const float plain = OwnerSpeed();
  steady = false;
  nextSpeed = mCurrentSpeed;
  if (mSmoothSpeed && brake && left < kBrakeDistance) {
    // On a route shorter than kBrakeDistance the curve is spread over the whole route, so it
    // begins at the full cap and not partway down.
    const float span = std::min(length, kBrakeDistance);
    // The square root gives an even deceleration: with a quarter of the span left the share is
    // 0.5. At the very end it is 0, and kMinBrakeShare then keeps the unit moving so that it does
    // not stall short of the last point.
    const float share = span > 0.0f ? std::sqrt(std::max(left, 0.0f) / span) : 0.0f;
    mCurrentSpeed = (share * (1.0f - kMinBrakeShare) + kMinBrakeShare) * cap;
    steady = true;
  } else if (cap > mCurrentSpeed) {
    // The gain is counted per call, and nextSpeed looks one call further. With a plain speed of
    // 10, zq_rf_acf at 0.1, a cap of 5.5 and a current speed of 4, this tick gets 5 and the next
    // 5.5.
    mCurrentSpeed = std::min(mCurrentSpeed + plain * zq_rf_acf.GetFloat(), cap);
    nextSpeed = std::min(mCurrentSpeed + plain * zq_rf_acf.GetFloat(), cap);
  } else {
    // A lowered cap takes effect at once, with no braking phase. nextSpeed is not updated here or
    // in the braking branch; the caller ignores it when steady is set.
    mCurrentSpeed = cap;
    steady = true;
  }
}

// Runs one tick along mRoutes[1]: it picks the speed, works out the new pose and one further
// ahead, tests for collisions and moves only if the way is clear. A blocked tick returns before
// mDistance is changed, so the next tick tries again from the same place. An empty route counts as
// finished.
EActionResult EActionFindPath::ProcessNormal() {
  eng::ProfileScope profile("EActionFindPath::ProcessNormal()");
  EGenericObject* owner = mOwner;
  ERouterPath& route = mRoutes[1];
  if (owner == nullptr || route.GetNodeCount() == 0) return AR_FINISHED;
  if (zq_rf_debug.GetBool()) route.DebugDraw(255, 0, 255, false, false, false, false, false);
  const float length = route.GetLength();

  // 2. The start of the route: already there, or set off.
  if (mDistance == 0.0f && !mWaiting) {
    bool arrived = false;
    const ETransform here{owner->mPosition, owner->mRotation};
    // A target with a heading needs both the place and the direction: within the owner's radius of
    // the last node and within kArrivalAngle of its heading. Other targets decide for themselves,
    // and without a target the route is always followed.
    if (mTarget != nullptr && mTarget->HasHeading(0)) {
      const ERouterPathNode& end = route.GetNode(route.GetNodeCount() - 1);
      arrived = (owner->mPosition - Xyz(end.position)).Length() < owner->GetRadius2D() &&
                HeadingDifference(YawOf(owner->mRotation), end.direction) < kArrivalAngle;
    } else if (mTarget != nullptr) {
      arrived = mTarget->IsReached(owner, here);
    }
    if (arrived) return AR_FINISHED;
    StartMoving();
    if (mSmoothSpeed) mCurrentSpeed = 0.0f;
    // Taken at the start so that UpdateSpeed does not see a change of bit 0 on the first tick.
    mMoveFlagsHere = static_cast<int8_t>(route.GetMoveFlagsAt(0.0f));
  }

  // 3. A person following its leader waits near the goal object.
  if (mWaiting && owner->GetKind() == AK_PERSON && GetRouterWorld().GetPersonFacts(owner->mID).leaderId >= 0) {
    // mWaiting stays set here, so the same test is made again when this action is next processed.
    if (EGenericObject* goal = FindGoalObject()) {
      if (owner->GetEdgeDistance2D(*goal) < mApproachDistance) {
        owner->PushAction<EActionWait>(APM_NEXT, 2.0f);
        return AR_RUNNING;
      }
    }
  }

  // 4-6. The speed of this tick.
  const int moveFlags = route.GetMoveFlagsAt(mDistance);
  const float plain = OwnerSpeed();
  const float tick = GetSceneGameSession().GetTickLength();
  bool steady = false;  // braking or at full speed: the next tick advances as far
  float nextSpeed = mCurrentSpeed;
  UpdateSpeed(moveFlags, length - mDistance, length, true, steady, nextSpeed);

  // 7. The poses at the new and the look-ahead distance.
  const float advance = tick * mCurrentSpeed * 50.0f;
  // When steady, the next tick covers the same distance again; otherwise it is a little longer.
  // With a tick of 0.1, a speed of 4 and a next speed of 5, the advance is 20 and the look-ahead
  // 45; a steady speed of 4 would give 40.
  const float look = steady ? 2.0f * advance : advance + tick * nextSpeed * 50.0f;
  const float newDistance = std::min(route.ClampAdvance(mDistance, advance), length);
  const float lookDistance = std::min(route.ClampAdvance(mDistance, look), length);
  eng::Vec4 p4{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 q4{0.0f, 0.0f, 0.0f, 1.0f};
  float headingP = 0.0f;
  float headingQ = 0.0f;
  route.GetPoseAt(newDistance, p4, headingP);
  route.GetPoseAt(lookDistance, q4, headingQ);
  eng::Vec3 p = Xyz(p4);
  eng::Vec3 q{q4.x, q4.y, owner->mPosition.z};
  eng::Mat3 rotationP = eng::RotationZ(headingP);
  eng::Mat3 rotationQ = eng::RotationZ(headingQ);
  if (TiltsWithSpeed(*owner) && plain > 0.0f) {
    // The tilt grows with the share of the plain speed, so half speed gives half of kTiltDegrees.
    // The test above keeps a plain speed of 0 out of the division.
    const float pitch = mCurrentSpeed / plain * kTiltDegrees * eng::kPi / 180.0f;
    rotationP = rotationP * eng::RotationY(-pitch);
    rotationQ = rotationQ * eng::RotationY(-pitch);
  }
  owner->PlaceCandidate(p, rotationP);
  owner->PlaceCandidate(q, rotationQ);
  // The steering angle is the turn between the two poses. From 6.2 to 0.1 radians the raw
  // difference is about -349.5 degrees, which SignedDegrees turns into 10.5.
  owner->mSteering = SignedDegrees(headingQ - headingP);

  // 8. The look-ahead.
  const ETransform poseP{p, rotationP};
  // Cleared before the collision checks so that a unit noted in an earlier tick does not linger
  // once the way is free.
  mWaitingFor = -1;
  // Index 0 is the pose the unit would take now; the poses further along are tested only if this
  // one is clear.
  int32_t bits = CheckCollision(poseP, 0, true);
  if (bits == 0) bits = LookAhead(poseP, newDistance);

  // 9. Blocked.
  if (bits != 0) return HandleBlocked(bits, p);

  // 10. The movement step.
  if (mWaiting) {
    mWaiting = false;
    StartMoving();
  }
  if (!CheckHoseRange(p, q)) {
    mLimitReached = false;
    return AR_FINISHED;
  }
  owner->MoveStep(p, rotationP, false);
  owner->mCurrentSpeed = mCurrentSpeed;
  SceneGameSession& session = GetSceneGameSession();
  if (session.IsHostSession() && owner->mPlayerUnit) session.AddPlayerScore(owner->GetPlayer(), SceneGameSession::ECS_AGILITY);
  if (owner->GetKind() == AK_VEHICLE) UpdateDust(p);
  const bool backwards = (moveFlags & 2) != 0;
  eng::Vec3 travel = rotationP.Column(0);
  // The x axis of the pose points to the front of the vehicle, so for the tracks the direction of
  // travel is its opposite when driving backwards.
  if (backwards) travel = travel * -1.0f;
  owner->mReversing = backwards;
  owner->UpdateTracks({travel.x, travel.y, travel.z, 0.0f}, {p.x, p.y, p.z, 1.0f});
  mMoveFlagsHere = static_cast<int8_t>(moveFlags);
  // Written only after the step was made; together with mMoveFlagsHere it describes the place the
  // unit really reached.
  mDistance = newDistance;

  // 11. Approach modes 24 and 25 while moving.
  if (mApproachMode == 24 || mApproachMode == 25) {
    EActionResult result = AR_RUNNING;
    if (ApproachRulesWhileMoving(result)) return result;
  }
  // 12. On, or at the end.
  if (mDistance < length) return AR_RUNNING;
  if (mApproachMode != 24 && mApproachMode != 25) return AR_FINISHED;
  return ApproachRulesAtEnd();
}

int32_t EActionFindPath::LookAhead(const ETransform& pose, float distance) {
  const float tick = GetSceneGameSession().GetTickLength();
  // A step is what the owner covers in three ticks if a person, in two otherwise, at plain speed:
  // with speed 4 and a tick of 0.1 that is 60 or 40. mOwner must be set, which ProcessNormal has
  // checked.
  const float step = OwnerSpeed() * tick * 50.0f * (mOwner->GetKind() == AK_PERSON ? 3.0f : 2.0f);
  return LookAhead(pose, distance, 1, step, true);
}

int32_t EActionFindPath::LookAhead(const ETransform& pose, float distance, int routeIndex, float step,
                                   bool sincePlan) {
  EGenericObject* owner = mOwner;
  const ERouterPath& route = mRoutes[routeIndex];
  const int32_t steps = zq_rf_stepsinadvance.GetInt();
  const float nearGoal = owner->GetRadius2D() * zq_rf_hsiadf.GetFloat();
  const float length = route.GetLength();
  // The last step counts as one past the look-ahead, or as the look-ahead's own last when a
  // further movement follows this action.
  const EAction* next = owner->GetActionCount() > 1 ? owner->GetNextAction() : nullptr;
  const bool movesOn = next != nullptr && (std::string_view(next->GetName()) == "EActionFindPath" ||
                                           std::string_view(next->GetName()) == "EActionMove");
  eng::Vec3 previous = pose.position;
  int32_t bits = 0;
  for (int32_t i = 1; i <= steps && bits == 0; ++i) {
    int32_t index = i;
    bool last = false;
    // The test uses the position of the step before, so the pose that follows a point near the
    // goal is still checked and ends the loop. With five steps, a third step flagged this way is
    // passed on as 6, or as 5 when another movement follows.
    if (mTarget != nullptr &&
        mTarget->GetDistanceEstimate({previous.x, previous.y, previous.z, 1.0f}) < nearGoal) {
      index = movesOn ? steps : steps + 1;
      last = true;
    }
    distance = std::min(distance + step, length);
    eng::Vec4 at{0.0f, 0.0f, 0.0f, 1.0f};
    float heading = 0.0f;
    route.GetPoseAt(distance, at, heading);
    const eng::Vec3 position{at.x, at.y, pose.position.z};
    bits |= CheckCollision(ETransform{position, eng::RotationZ(heading)}, index, sincePlan);
    previous = position;
    // Once the distance is clamped to the route's length, further rounds would test the same end
    // pose again.
    if (last || distance >= length) break;
  }
  return bits;
}

// ---------------------------------------------------------------------------------------------
// Blocked handling

EActionResult EActionFindPath::HandleBlocked(int32_t bits, const eng::Vec3& blockedAt) {
  EGenericObject* owner = mOwner;
  // Close enough to the goal: the unit stops there.
  if (!mWaiting && bits != kCollisionWait && mTarget != nullptr) {
    float factor = zq_rf_hrrdf.GetFloat();
    // With a street target and no wait bit the radius is scaled a second time: an owner radius of
    // 100 with factors 2 and 1.5 gives 300 instead of 200.
    if (mStreetTargetMode && (bits & kCollisionWait) == 0) factor *= zq_rf_hsrrdf.GetFloat();
    if (mTarget->GetDistanceEstimate({blockedAt.x, blockedAt.y, blockedAt.z, 1.0f}) < owner->GetRadius2D() * factor) {
      Stop(false);
      return AR_FINISHED;
    }
  }
  // Replanning comes before waiting when both bits are set; the wait branch below needs the wait
  // bit on its own.
  if ((bits & kCollisionReplan) != 0) {
    if (mRedirectQueued) return AR_FINISHED;
    Stop(false);
    // ProcessNormal skips its start branch while mWaiting is set, so a new route could not set off
    // properly if the flag stayed on.
    mWaiting = false;
    StartSearch();
    return AR_RUNNING;
  }
  if (bits == kCollisionWait) {
    if (mWaiting && !owner->GetPhysicsMode()) return AR_RUNNING;
    // Near the goal the owner gives up waiting and the action ends, as it does for an obstacle
    // that avoids by itself. The unit in the way may itself be waiting for the owner (two
    // walkers crossing, a walker and an ambulance): both would otherwise stand there for good.
    if (WaitBlocked(true) == kGiveUp) {
      Stop(false);
      return AR_FINISHED;
    }
    return AR_RUNNING;
  }
  // An obstacle that avoids by itself: wait for it, and give up when that is the answer.
  if (WaitBlocked(false) == kGiveUp) return AR_FINISHED;
  return AR_RUNNING;
}

// ---------------------------------------------------------------------------------------------
// Approach modes 24 and 25

bool EActionFindPath::ApproachRulesWhileMoving(EActionResult& result) {
  // A true return means that result holds the outcome of the tick; on false the caller ignores it
  // and goes on to its test for the route's end.
  EGenericObject* owner = mOwner;
  EGenericObject* goal = FindGoalObject();
  if (goal == nullptr) {
    result = AR_FINISHED;
    return true;
  }
  const EGenericObject* ownerHouse = owner->GetOpenHouse();
  const EGenericObject* goalHouse = goal->GetOpenHouse();
  // Two persons who are both outdoors also pass, because both house pointers are then null and
  // equal.
  if (owner->GetKind() == AK_PERSON && goal->GetKind() == AK_PERSON && ownerHouse == goalHouse) {
    // The flag dates from a plan made while the two were in different houses. Now that they share
    // one, the route has to be planned again.
    if (mInsideHouseGoal) {
      mInsideHouseGoal = false;
      mState = kPlan;
      result = AR_RUNNING;
      return true;
    }
    if (owner->GetEdgeDistance2D(*goal) < mApproachDistance) {
      // A person with a leader waits near the goal and stays in this action, ready to follow on;
      // one without a leader is done.
      if (GetRouterWorld().GetPersonFacts(owner->mID).leaderId >= 0) {
        WaitBlocked(true);
        owner->PushAction<EActionWait>(APM_NEXT, 2.0f);
        result = AR_RUNNING;
        return true;
      }
      result = AR_FINISHED;
      return true;
    }
    if (mApproachMode == 25 && owner->GetEdgeDistance2D(*goal) < mMaxApproachDistance &&
        goal->GetRoleType() != 2 && goal->IsInterruptible()) {
      // The role's idle behaviour takes over once the wait ends.
      goal->PushAction<EActionWait>(APM_REPLACE, 10.0f);
    }
    if (const EScene* scene = EScene::Get()) {
      if (!scene->IsInsideMapBoundary(goal->mPosition.x, goal->mPosition.y)) {
        result = AR_FINISHED;
        return true;
      }
    }
    const eng::Vec3 d = goal->mPosition - Xyz(mGoal);
    // mGoal is the point the route was planned for. A goal object that has moved more than 250
    // from it, height included, calls for a new plan; at exactly 250 the old route is kept.
    if (d.Length() > 250.0f) {
      mState = kPlan;
      result = AR_RUNNING;
      return true;
    }
    return false;
  }
  if (ownerHouse != goalHouse) {
    mInsideHouseGoal = true;
    mState = kPlan;
    result = AR_RUNNING;
    return true;
  }
  return false;
}

EActionResult EActionFindPath::ApproachRulesAtEnd() {
  EGenericObject* owner = mOwner;
  EGenericObject* goal = FindGoalObject();
  if (goal == nullptr) return AR_FINISHED;
  if (mInsideHouseGoal && owner->GetKind() == AK_PERSON) {
    auto* ownerHouse = dynamic_cast<EOpenHouse*>(owner->GetOpenHouse());
    auto* goalHouse = goal->GetKind() == AK_PERSON ? dynamic_cast<EOpenHouse*>(goal->GetOpenHouse()) : nullptr;
    EActionRouteArgs args;
    args.form = EActionRouteArgs::kHouse;
    // Leaving comes before entering: an owner inside a house is first sent out, even if the goal
    // is in another one. A house without a ground entrance ends the action.
    if (ownerHouse != nullptr) {
      if (!ownerHouse->HasGroundEntrance()) return AR_FINISHED;
      args.object = ownerHouse;
      owner->PushRouteAction("EActionLeaveHouse", APM_NEXT, args);
    } else if (goalHouse != nullptr) {
      if (!goalHouse->HasGroundEntrance()) return AR_FINISHED;
      args.object = goalHouse;
      owner->PushRouteAction("EActionEnterHouse", APM_NEXT, args);
    }
  }
  if (const EScene* scene = EScene::Get()) {
    if (!scene->IsInsideMapBoundary(goal->mPosition.x, goal->mPosition.y)) return AR_FINISHED;
  }
  // In modes 24 and 25 the end of the route does not end the action; it plans again and so keeps
  // after a goal that may have moved.
  mState = kPlan;
  return AR_RUNNING;
}

// ---------------------------------------------------------------------------------------------
// Dust

void EActionFindPath::UpdateDust(const eng::Vec3& position) {
  EScene* scene = EScene::Get();
  ParticleManager* particles = ParticleManager::Get();
  if (scene == nullptr || particles == nullptr) return;
  SceneGrid& grid = scene->mGrid;
  // The mark on the grid is tested first, which spares the object search for vehicles on unmarked
  // ground.
  if ((grid.GetVertexMarks(position.x, position.y) & GV_DUST) == 0) return;
  const VirtualObject* source = nullptr;
  if (grid.FindObjects(position.x, position.y, position.z, kDustRadius, AK_VIRTUAL_OBJECT)) {
    for (Actor* actor : grid.GetResults()) {
      const auto* zone = dynamic_cast<const VirtualObject*>(actor);
      if (zone != nullptr && zone->mDustEffects) {
        source = zone;
        break;
      }
    }
  }
  // Without a zone the present effect is left where it is; it is a zone with an empty name that
  // releases it.
  if (source == nullptr) return;
  const BLString& name = source->mDustEffectFile;
  if (name.IsEmpty()) {
    ReleaseDustEffect();
    return;
  }
  // The dust of the zone's name, made anew when the name changed or the manager let it go.
  ParticleEffect* dust = name == mDustEffectName ? mDustEffect.Get() : nullptr;
  if (dust == nullptr) {
    ReleaseDustEffect();
    ParticleEffect* effect = mDustEffect.Use(name.GetText());
    if (effect == nullptr) return;
    effect->SetPosition(position);
    // The name is stored only once the effect exists, because the next tick relies on it to find
    // that effect again.
    mDustEffectName = name;
    // Sent when the effect is created; later ticks reach the line below and just move it.
    BroadcastParticleEffect(*effect);
    return;
  }
  dust->SetPosition(position);
}
