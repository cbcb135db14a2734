// The fly-to action's flight: the speed profile, one flight step per tick, the traffic rules,
// holding position and levelling out.
#include <algorithm>
#include <cmath>

#include "baselib/rand15.h"
#include "baselib/utility.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_queries.h"
#include "game/actions/fly_to.h"
#include "game/objects/actor.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_target.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Also the distance below which FlightStep switches its pitch rule, so a change here moves the
// braking and the nose together.
constexpr float kSlowDistance = 200.0f;
constexpr float kTakeOffDistance = 400.0f;
constexpr float kPitchDegrees = 15.0f;
constexpr float kSameDirection = 0.7853982f;  // 45 degrees
constexpr float kSameDirectionShare = 0.98f;
constexpr float kRiseInFallBack = 10.0f;

float FlyHorizontal(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// The speed rules: low start heights fly slowly, the first 400 units build up and the last 200
// units before the goal brake.
float EActionFlyTo::GetFlightSpeed() const {
  if (GetSceneGameSession().IsMultiplayerSession() || IsAircraft()) return mSpeedLimit;
  // This case returns first, so neither the build-up nor the braking below applies at low start
  // heights. A start height of 500 gives 0.25 * 0.9 + 0.1 = 32.5 % of the limit; the 0.1 keeps the
  // speed above zero at height 0.
  if (mMapPath < 0 && mStartHeight < kLowFlight) {
    const float share = mStartHeight / 1000.0f;
    return mSpeedLimit * (share * share * 0.9f + 0.1f);
  }
  // The 0.2 is what gets the flight going: with nothing travelled the share would be 0 and no step
  // would ever follow. At 200 units it is 60 %. Tested before the brake, so the first 400 units
  // never slow down for a near goal.
  if (mTravelled < kTakeOffDistance) return mSpeedLimit * ((mTravelled / kTakeOffDistance) * 0.8f + 0.2f);
  if (mReferenceDistance < kSlowDistance) return mSpeedLimit * ((mReferenceDistance / kSlowDistance) * 0.9f + 0.1f);
  return mSpeedLimit;
}

// The same curves as GetFlightSpeed on the base speed, without the brake and without limits set by
// traffic. FlightStep compares the two to find the pitch.
float EActionFlyTo::GetCruiseSpeed() const {
  if (GetSceneGameSession().IsMultiplayerSession() || IsAircraft()) return mBaseSpeed;
  if (mMapPath < 0 && mStartHeight < kLowFlight) {
    const float share = mStartHeight / 1000.0f;
    return mBaseSpeed * (share * share * 0.9f + 0.1f);
  }
  if (mMapPath < 0 && mTravelled < kTakeOffDistance) {
    return mBaseSpeed * ((mTravelled / kTakeOffDistance) * 0.8f + 0.2f);
  }
  return mBaseSpeed;
}

// `height` is the value before the ground is added and `position.z` the one after it; on map paths
// both stay the route's own height.
void EActionFlyTo::PoseAt(float d, float pitch, eng::Vec3& position, eng::Mat3& rotation, float& height) {
  EGenericObject* owner = mOwner;
  position = Xyz(mRoute.GetPositionAt(d));
  const float yaw = mRoute.GetDirectionAt(d);
  rotation = eng::EulerToMatrix({yaw * 180.0f / eng::kPi, pitch, 0.0f});
  if (mFallBackSearch) {
    // The fall-back route lies on the ground: the flight keeps its height and rises to 1000.
    height = mStartHeight < 1000.0f ? mStartHeight + kRiseInFallBack : mStartHeight;
    // FlightStep stores `height` in mStartHeight after each free step, so the climb is 10 a step:
    // 995 becomes 1005 and then stays.
    position.z = height;
  } else {
    height = position.z;
  }
  if (mMapPath < 0) {
    // Route heights are above the ground under the nose.
    const eng::Vec3 forward{rotation.m[0], rotation.m[3], rotation.m[6]};
    const float length = owner->GetBoxMax().x - owner->GetBoxMin().x;
    // Measured half a box length ahead of the centre, so rising ground lifts the helicopter before
    // its middle gets there.
    const eng::Vec3 nose = position + forward * (0.5f * length);
    SceneGrid* grid = Actor::GetSceneGrid();
    position.z += grid != nullptr ? grid->GetTopGroundHeight(nose) : 0.0f;
  }
}

// The pose is worked out first and applied only when the traffic checks find nothing. A blocked
// tick returns before mTravelled and mStartHeight change, so the flight later resumes from the
// same place on the route.
EActionResult EActionFlyTo::FlightStep() {
  EGenericObject* owner = mOwner;
  // 1. No route: arrived, or landing where it is.
  if (mRoute.GetType() == ERouterPath::kEmpty || mRoute.GetNodeCount() == 0) {
    if (!mLanding || mTarget == nullptr) return AR_FINISHED;
    eng::Vec3 at = owner->mPosition;
    at.z = mGoal.z;
    // The test uses the goal's height instead of the owner's, so a helicopter still in the air
    // above its target counts as there.
    if (mTarget->IsReached(owner, ETransform{at, owner->mRotation})) {
      mState = kLandingDecision;
      return AR_RUNNING;
    }
    return AR_FINISHED;
  }
  // 2. The step along the route; the brake distance is measured to the goal.
  const float speed = GetFlightSpeed();
  const float step = speed * 50.0f * TickLength();
  mReferencePoint = mGoal;
  mReferenceDistance = FlyHorizontal(owner->mPosition, Xyz(mReferencePoint));
  const float ahead = mRoute.ClampAdvance(mTravelled, 10.0f * step);
  const float next = mRoute.ClampAdvance(mTravelled, step);
  // 3 and 4. Height and attitude.
  const float cruise = GetCruiseSpeed();
  float pitch = 0.0f;
  if (!IsAircraft() && mBaseSpeed > 0.0f) {
    // Near the goal the nose levels with the braking: at 55 % of cruise speed the pitch is 8.25
    // degrees. Farther out it follows the build-up, and both divisions are guarded against a zero
    // speed.
    const float share = mReferenceDistance < kSlowDistance ? (cruise > 0.0f ? speed / cruise : 0.0f) : cruise / mBaseSpeed;
    pitch = kPitchDegrees * share;
  }
  eng::Vec3 position, aheadPosition;
  eng::Mat3 rotation, aheadRotation;
  float height = 0.0f, aheadHeight = 0.0f;
  PoseAt(next, pitch, position, rotation, height);
  PoseAt(ahead, pitch, aheadPosition, aheadRotation, aheadHeight);
  if (IsAircraft()) {
    // The aircraft approach their height smoothly over the tick.
    const float current = owner->mHeightOffset;
    const float target = position.z;
    if (std::fabs(target - current) > 0.001f) {
      // The share left over is 0.8 to the power of ten times the tick, so the approach does not
      // depend on the tick rate: a tick of 0.1 closes 20 of a gap of 100.
      const float change = (1.0f - std::pow(0.8f, 10.0f * TickLength())) * (target - current);
      position.z = std::fabs(change) < 0.001f ? current : current + change;
    }
  }
  // 5. Traffic.
  if (mMapPath < 0 && !IsAircraft()) {
    // A plain | runs both checks in every case; the look-ahead one must not be skipped, since it
    // alone can lift a lowered speed limit.
    const int32_t flags = CheckTraffic(aheadPosition, aheadRotation, true) | CheckTraffic(position, rotation, false);
    if (flags != 0) {
      // Blocked within two radii of the target's first point counts as arrived, unless the
      // helicopter is hovering already.
      if (!mHovering && mTarget != nullptr && mTarget->GetPointCount() > 0 &&
          FlyHorizontal(owner->mPosition, Xyz(mTarget->GetPoint(0))) < 2.0f * owner->GetRadius2D()) {
        LevelOut(true, true);
        return AR_FINISHED;
      }
      // Replanning outranks holding, and holding outranks slowing. Without a target one is made
      // from the goal before the search starts.
      if ((flags & kTrafficReplan) != 0) {
        LevelOut(true, true);
        if (mTarget == nullptr) mTarget = std::make_unique<EPointTarget>(mGoal);
        StartSearch();
      } else if ((flags & kTrafficHold) != 0) {
        // Holding here keeps physics mode on, while the case below switches it off and then waits
        // without running the hover timer.
        HoldPosition(false);
      } else if (!(mHovering && !owner->GetPhysicsMode())) {
        HoldPosition(true);
      }
      return AR_RUNNING;
    }
  }
  // 6. Free: fly on.
  if (mHovering) {
    mHovering = false;
    owner->SetPhysicsMode(true);
    owner->ClearBlocked();
    owner->EndGroundAlignment();
  }
  // The height without the ground: storing position.z would add the ground again at each step of a
  // fall-back flight.
  mStartHeight = height;
  owner->SetHeightOffset(position.z);
  owner->MoveStep(position, rotation, false);
  owner->mCurrentSpeed = speed;
  mTravelled = next;
  const float length = mRoute.GetLength();
  // A route without length counts as flown, which also avoids dividing by zero.
  if (length <= 0.0f || mTravelled / length >= 1.0f) {
    if (!mLanding) {
      LevelOut(true, true);
      return AR_FINISHED;
    }
    mState = kLandingDecision;
  }
  return AR_RUNNING;
}

// Returns the traffic flags for one pose and may lower mSpeedLimit on the way. `adjust` marks the
// look-ahead pose, where slower traffic going the same way only costs speed; at the next pose it
// also raises a flag.
int32_t EActionFlyTo::CheckTraffic(const eng::Vec3& position, const eng::Mat3& rotation, bool adjust) {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  const EScene* scene = EScene::Get();
  if (owner == nullptr || finder == nullptr) return 0;
  CollisionShapeSet shapes;
  finder->FindCollisions(owner, ETransform{position, rotation}, shapes, 32, zq_rf_hsd.GetFloat());
  if (shapes.empty()) {
    // The limit comes back only when the look-ahead finds no shape at all; even one older than the
    // route keeps it as it is.
    if (adjust) mSpeedLimit = mBaseSpeed;
    return 0;
  }
  const float heading = MatrixYawAngle(rotation);
  int32_t flags = 0;
  for (ECollisionObject* shape : shapes) {
    // Only what changed since the route was planned counts.
    if (shape == nullptr || shape->GetStamp() < mSearchTime) continue;
    Actor* actor = scene != nullptr ? scene->FindActor(shape->GetOwner()) : nullptr;
    auto* other = dynamic_cast<EGenericObject*>(actor);
    if (other == nullptr || other->GetKind() != AK_VEHICLE) {
      if (actor != nullptr && actor->GetKind() == AK_VIRTUAL_OBJECT) continue;
      // Anything that is neither a vehicle nor a virtual object, a shape without a known actor
      // included, asks for a new route.
      flags |= kTrafficReplan;
      continue;
    }
    if (!other->GetPhysicsMode()) {
      flags |= action_queries::AvoidsByItself(*other) ? kTrafficHold : kTrafficReplan;
      continue;
    }
    // Takes the short way round: headings of 3.0 and -3.0 differ by 6.0, which becomes 0.28 and
    // counts as the same direction.
    float difference = std::fabs(MatrixYawAngle(other->mRotation) - heading);
    if (difference > eng::kPi) difference = 2.0f * eng::kPi - difference;
    if (difference < kSameDirection) {
      // Behind a vehicle at 10 the limit drops to 9.8. The next check finds 10 no longer below the
      // limit, so it does not sink further.
      if (other->mCurrentSpeed < mSpeedLimit) mSpeedLimit = other->mCurrentSpeed * kSameDirectionShare;
      if (!adjust) flags |= kTrafficSlowOrHold;
      continue;
    }
    flags |= kTrafficSlowOrHold;
  }
  return flags;
}

// The first call levels out and starts the timer; later calls only count time until a new search
// begins.
void EActionFlyTo::HoldPosition(bool physics) {
  if (!mHovering) {
    LevelOut(physics, true);
    mHovering = true;
    mHoverTime = 0.0f;
    return;
  }
  mHoverTime += TickLength();
  // A random wait of 0, 0.5, 1 or 1.5 seconds keeps waiting helicopters from searching in step.
  if (mHoverTime > static_cast<float>(BLRand15() % 4) * 0.5f) StartSearch();
}

// Does nothing outside physics mode, so repeating it after physics was switched off is harmless.
void EActionFlyTo::LevelOut(bool physicsOff, bool upright) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr || !owner->GetPhysicsMode()) return;
  if (physicsOff) owner->SetPhysicsMode(false);
  owner->ClearBlocked();
  owner->SettleOnGround();
  // Asked after settling, when the ground contact is known; a kept pose retains its tilt,
  // otherwise only the yaw survives.
  const bool keepPose = owner->IsHelicopterOnGround() && zq_smoothmovement.GetBool();
  if (!keepPose && upright) SetUpright(MatrixYawAngle(owner->mRotation));
  owner->mCurrentSpeed = 0.0f;
}
