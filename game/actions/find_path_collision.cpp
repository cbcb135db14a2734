// The look-ahead collision check of the path-following step: which units and areas the owner
// would touch at a pose, and what that means for it (follow a slower unit, wait, plan again, wait
// for an obstacle that avoids by itself); civil vehicles and startled persons are made to step
// aside.
#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/utility.h"
#include "engine/profiling.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_queries.h"
#include "game/actions/find_path.h"
#include "game/actions/small_actions.h"
#include "game/routefinder/collision_grid.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"

namespace {

// A water area: closed to cars, open to boats, ships or divers.
bool IsPathWaterArea(const ECollisionObject& shape) {
  return shape.GetColumn(1) <= 0.0f &&
         (shape.GetColumn(5) > 0.0f || shape.GetColumn(6) > 0.0f || shape.GetColumn(7) > 0.0f);
}

// The vehicle type of the escape cars, which never step aside.
constexpr int kCollisionEscapeCarType = 28;
// The vehicle type that may push bulldozable objects out of its way.
constexpr int kBulldozerType = 100;
constexpr int32_t kBulldozeSearchFlag = 0x800;

using action_queries::AvoidsByItself;

}  // namespace

int32_t EActionFindPath::CheckCollision(const ETransform& pose, int32_t step, bool sincePlan) {
  eng::ProfileScope profile("EActionFindPath::CheckCollision()");
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  if (owner == nullptr || finder == nullptr) return 0;
  const int32_t lastStep = zq_rf_stepsinadvance.GetInt();
  CollisionShapeSet shapes;
  finder->FindCollisions(owner, pose, shapes, 0, zq_rf_msd.GetFloat());
  if (shapes.empty()) {
    // A free look-ahead: full speed again, and a walking person runs.
    if (step == lastStep) {
      mTargetSpeed = OwnerSpeed();
      if (mWalking && owner->GetKind() == AK_PERSON) {
        mWalking = false;
        owner->UpdateMoveAnim(false);
      }
    }
    return 0;
  }
  float h = VectorYawAngle(pose.rotation.Column(0));
  if (owner->mReversing) h = TurnByPi(h);
  const RouterWorld& world = GetRouterWorld();
  const EScene* scene = EScene::Get();
  const bool ownerIsPerson = owner->GetKind() == AK_PERSON;
  const RouterPersonFacts ownerFacts = ownerIsPerson ? world.GetPersonFacts(owner->mID) : RouterPersonFacts{};
  int32_t bits = 0;
  // An object of several shapes counts once. The owners seen are few: they go in an array on
  // the stack (a vector, allocated only then, takes any beyond it) instead of a tree per check.
  constexpr int kSeenOnStack = 32;
  int32_t seenFew[kSeenOnStack];
  int seenCount = 0;
  std::vector<int32_t> seenMore;
  const auto firstSighting = [&](int32_t id) {
    if (std::find(seenFew, seenFew + seenCount, id) != seenFew + seenCount) return false;
    if (std::find(seenMore.begin(), seenMore.end(), id) != seenMore.end()) return false;
    if (seenCount < kSeenOnStack) seenFew[seenCount++] = id;
    else seenMore.push_back(id);
    return true;
  };

  // A unit moved by actions that waits for the owner in turn (it stands, and its own collision
  // check noted the owner as the unit in its way): the owner goes on. Two such units would
  // otherwise wait for each other for good, each planning the same way again (a walker and an
  // ambulance meeting head-on); the first of the two to look goes, the other waits for it to pass.
  const auto waitsForOwner = [&](const EGenericObject& other) {
    const auto* path = dynamic_cast<const EActionFindPath*>(other.GetCurrentAction());
    return path != nullptr && path != this && path->IsWaiting() && path->GetWaitingFor() == owner->mID;
  };
  // The owner waits for the unit; the first one it waits for is noted.
  const auto waitFor = [&](const EGenericObject& other) {
    if (mWaitingFor < 0) mWaitingFor = other.mID;
    return kCollisionWait;
  };

  // A unit moved by actions (or without an active physics body) on the way.
  const auto movingUnit = [&](EGenericObject& other, int32_t waitBelowStep) -> int32_t {
    int32_t unitBits = 0;
    if (waitsForOwner(other)) return 0;
    if (HeadingDifference(VectorYawAngle(other.mRotation.Column(0)), h) >= kCrossingAngle) return waitFor(other);
    if (step < lastStep) {
      float s = other.mCurrentSpeed;
      if (owner->mReversing) s *= 2.0f;
      if (s > 0.05f && s < mTargetSpeed) {
        mTargetSpeed = s;
        if (ownerIsPerson) {
          const bool walking = s < 3.0f;
          if (walking != mWalking) {
            mWalking = walking;
            owner->UpdateMoveAnim(walking);
          }
        }
      }
      if (step < waitBelowStep || s < 0.05f) unitBits |= waitFor(other);
    }
    return unitBits;
  };

  for (ECollisionObject* shape : shapes) {
    const int32_t id = shape->GetOwner();
    if (shape->GetKind() == ECollisionObject::kArea) {
      if (ownerIsPerson && (ownerFacts.diver || ownerFacts.drowning) && IsPathWaterArea(*shape)) continue;
      if (!sincePlan || shape->GetStamp() >= mPlanTime) bits |= kCollisionReplan;
      continue;
    }
    if (!firstSighting(id)) continue;
    EGenericObject* other = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
    if (other == nullptr || other == owner) continue;
    // A bulldozer clears bulldozable objects out of its way.
    if ((mSearchFlags & kBulldozeSearchFlag) != 0 && other->HasFlag(OF_BULLDOZABLE) &&
        owner->GetVehicleTypeId() == kBulldozerType) {
      continue;
    }
    const uint32_t kind = other->GetKind();
    if (kind == AK_VEHICLE) {
      if (other->GetPhysicsMode()) {
        if (waitsForOwner(*other)) continue;
        if (HeadingDifference(VectorYawAngle(other->mRotation.Column(0)), h) >= kCrossingAngle) {
          bits |= waitFor(*other);
          continue;
        }
        const int32_t unitBits = movingUnit(*other, 2);
        // A civil vehicle steps aside for a squad vehicle and is then no obstacle.
        if (mEvadeEnabled && other->IsCivil() && !other->HasAction(EActionEvade::kClassName) &&
            other->GetVehicleTypeId() != kCollisionEscapeCarType) {
          other->PushAction<EActionEvade>(APM_NEXT, owner);
          continue;
        }
        bits |= unitBits;
        continue;
      }
      // Left to the physics simulation.
      if (sincePlan && shape->GetStamp() < mPlanTime) continue;
      bits |= AvoidsByItself(*other) ? kCollisionAvoid : kCollisionReplan;
      continue;
    }
    if (kind == AK_PERSON) {
      const RouterPersonFacts facts = world.GetPersonFacts(id);
      bool startled = false;
      if (mEvadeEnabled || facts.leaderId == owner->mID || owner->GetRoleType() == 5) {
        if (facts.canBeStartled) {
          other->OnStimulus(kStartleEvent, kStartleValue, owner->mID);
          startled = true;
          if (step >= 1) continue;
        }
      }
      if (other->GetPhysicsMode()) {
        bits |= movingUnit(*other, 3);
        continue;
      }
      if (sincePlan && !startled && shape->GetStamp() < mPlanTime) continue;
      if (startled && step == 0) {
        bits |= kCollisionWait;
      } else {
        bits |= AvoidsByItself(*other) ? kCollisionAvoid : kCollisionReplan;
      }
      continue;
    }
    // Objects, houses and open houses: the search planned around them.
  }
  return bits;
}
