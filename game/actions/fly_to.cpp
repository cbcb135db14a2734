/*
 * Carries a flying vehicle through a state machine: each Update runs the step picked by mState,
 * which moves the owner, waits or switches the state. Init stores the goal, heading and formation
 * slot; the first Update builds mTarget from them and starts a search, whose result fills mRoute.
 * A search that fails or ends far from the goal leads to a fall-back search or to a climb and a
 * new search. Flights along a map path fill mRoute from the path instead. Landing goes from the
 * decision, through a turn if needed, to descent and touchdown or an abort.
 */
#include "game/actions/fly_to.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/utility.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_reading.h"
#include "game/actions/action_route.h"
#include "game/actors/path.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/route_finder_console.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// The rotation about the vertical by the yaw (radians).
eng::Mat3 Upright(float yaw) { return eng::EulerToMatrix({yaw * 180.0f / eng::kPi, 0.0f, 0.0f}); }


}  // namespace

EActionFlyTo::EActionFlyTo() = default;
EActionFlyTo::~EActionFlyTo() = default;

float EActionFlyTo::TickLength() const {
  const float tick = GetSceneGameSession().GetTickLength();
  // The fall-back keeps the result above zero, because UpdateClimbing divides by it.
  return tick > 0.0f ? tick : 0.05f;
}

float EActionFlyTo::GroundHeight(const eng::Vec3& at) const {
  SceneGrid* grid = Actor::GetSceneGrid();
  return grid != nullptr ? grid->GetGroundHeight(at) : 0.0f;
}

float EActionFlyTo::TopGroundHeight(const eng::Vec3& at) const {
  SceneGrid* grid = Actor::GetSceneGrid();
  return grid != nullptr ? grid->GetTopGroundHeight(at) : 0.0f;
}

bool EActionFlyTo::IsAircraft() const {
  if (mOwner == nullptr) return false;
  const int type = mOwner->GetVehicleTypeId();
  return type == kFirePlaneType || type == kEvacuationType;
}

bool EActionFlyTo::IsFlyingVehicle() const {
  return mOwner != nullptr && mOwner->GetKind() == AK_VEHICLE &&
         (IsHelicopterType(mOwner->GetVehicleTypeId()) || IsAircraft());
}

// ---------------------------------------------------------------------------------------------
// Initialisers

bool EActionFlyTo::Init(EGenericObject* owner, float x, float y, float z, bool landing, float headingDegrees) {
  if (!SetOwner(owner) || owner == nullptr || owner->GetKind() != AK_VEHICLE) return false;
  mGoal = {x, y, z, 1.0f};
  mLandingHeading = headingDegrees * eng::kTwoPi / 360.0f;
  mLanding = landing;
  mTurnHeading = 0.0f;
  mState = kStart;
  mBaseSpeed = mSpeedLimit = owner->GetSpeed();
  mTravelled = 0.0f;
  mHovering = mClimbing = mFormationApplied = mFallBackSearch = false;
  const int type = owner->GetVehicleTypeId();
  if (type == kHeavyHelicopterType || type == kSekHelicopterType) mLanding = false;
  const EMission* mission = GetSceneGameSession().GetMission();
  if (mission != nullptr && mission->IsInputLocked()) mLanding = true;
  // Has to follow the lines that settle mLanding, since landing helicopters get a different
  // spacing and slot 0 then keeps the goal itself.
  ComputeFormationOffset();
  return true;
}

bool EActionFlyTo::Init(EGenericObject* owner, const eng::Vec4& point, bool landing, float headingRadians) {
  // The other initialiser takes degrees and turns them back into radians, so pi is passed on as
  // 180 and stored as pi again.
  return Init(owner, point.x, point.y, point.z, landing, headingRadians * 360.0f / eng::kTwoPi);
}

bool EActionFlyTo::InitAlongPath(EGenericObject* owner, Actor* path, bool forward) {
  auto* mapPath = dynamic_cast<EPath*>(path);
  if (mapPath == nullptr || owner == nullptr || owner->GetKind() != AK_VEHICLE || !SetOwner(owner)) return false;
  // Only the ID is kept, which a record can hold. StartMapPathFlight looks the path up at the next
  // Update and fails there if it no longer exists.
  mMapPath = mapPath->mID;
  mMapPathForward = forward;
  mBaseSpeed = mSpeedLimit = mapPath->mSpeed;
  mMapPathPending = true;
  mHovering = mFallBackSearch = false;
  return true;
}

bool EActionFlyTo::InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) {
  if (args.form != EActionRouteArgs::kAlongPath) return false;
  return InitAlongPath(owner, args.path, args.forward);
}

bool EActionFlyTo::GetRouteTarget(eng::Vec4& point) const {
  // An ID of 0 or more marks a flight along a map path, where mGoal was not set by the initialiser
  // and so is not reported.
  if (mMapPath >= 0) return false;
  point = mGoal;
  return true;
}

// Reports 0 in every state but kFlying, even while the vehicle is climbing or descending.
float EActionFlyTo::GetMoveSpeed() const { return mState == kFlying ? GetFlightSpeed() : 0.0f; }

// ---------------------------------------------------------------------------------------------
// Formation

void EActionFlyTo::ComputeFormationOffset() {
  EGenericObject* owner = mOwner;
  const EScene* scene = EScene::Get();
  if (owner == nullptr || scene == nullptr) return;
  // An owner with two or more actions gets no formation slot, nor does one that is not part of a
  // local selection of at least two objects.
  if (owner->GetActionCount() >= 2) return;
  const EScene::Selection& local = scene->GetSelection();
  if (local.GetCount() <= 1) return;
  bool selected = false;
  for (auto* node = local.GetHead(); node != nullptr; node = node->mNext) selected |= node->mValue == owner;
  if (!selected) return;
  mInFormation = true;
  // The helicopters of the owner's player's selection, their centre and the owner's slot.
  const EScene::Selection& group = scene->GetPlayerSelection(owner->GetPlayer());
  int count = 0;
  int slot = 0;
  eng::Vec3 sum{0.0f, 0.0f, 0.0f};
  for (auto* node = group.GetHead(); node != nullptr; node = node->mNext) {
    EGenericObject* member = node->mValue;
    if (member == nullptr || member->GetKind() != AK_VEHICLE || !IsHelicopterType(member->GetVehicleTypeId())) {
      continue;
    }
    // The slot is the owner's rank among the helicopters only; other selected objects take up no
    // place.
    if (member == owner) slot = count;
    sum += member->mPosition;
    ++count;
  }
  if (count > 0) mFormationCentre = Point(sum / static_cast<float>(count));
  float backward = zq_rf_hof.GetFloat();
  float sideways = zq_rf_hos.GetFloat();
  if (mLanding) {
    if (slot == 0) {
      mFormationOffset[0] = mFormationOffset[1] = 0.0f;
      return;
    }
    // On the ground the spacing follows from the size of the owner instead of the console
    // variables: a radius of 50 gives 2 * 50 + 8 = 108 in both directions.
    backward = sideways = 2.0f * owner->GetRadius2D() + 8.0f;
  }
  const int row = slot / 3;
  const int column = slot % 3;
  // A row holds three, and only an unfilled last row holds fewer. With five helicopters, slot 4 is
  // row 1, column 1, and as 5 < 6 its row holds 5 % 3 = 2.
  const int inRow = count < row * 3 + 3 ? count % 3 : 3;
  mFormationOffset[1] = static_cast<float>(row) * backward;
  // Columns up to the middle go to the positive side and the rest to the negative one, counted
  // back from the row's end. A full row thus gets 0, +sideways and -sideways, which keeps it
  // centred on slot 0.
  mFormationOffset[0] = column <= inRow / 2 ? static_cast<float>(column) * sideways
                                            : -static_cast<float>(inRow - column) * sideways;
}

void EActionFlyTo::ApplyFormationPoint() {
  const EScene* scene = EScene::Get();
  if (mFormationApplied || !mInFormation || scene == nullptr || mOwner == nullptr) return;
  const EScene::Selection& local = scene->GetSelection();
  bool selected = false;
  for (auto* node = local.GetHead(); node != nullptr; node = node->mNext) selected |= node->mValue == mOwner;
  if (local.GetCount() <= 1 || !selected) return;
  // Set before the point is tested, so a rejected slot point is not tried again; the flag is also
  // part of the record.
  mFormationApplied = true;
  eng::Vec3 d{mGoal.x - mFormationCentre.x, mGoal.y - mFormationCentre.y, 0.0f};
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // With the goal at the centre there is no direction to fly in. A zero d makes the slot point
  // equal to the goal and avoids a division by zero.
  d = len > 1.0e-6f ? d / len : eng::Vec3{0.0f, 0.0f, 0.0f};
  const eng::Vec3 goal = Xyz(mGoal);
  // Backward runs against the direction of flight and sideways at a right angle to it. From a
  // centre at (0, 0) to a goal at (1000, 0), offsets of 300 backward and 200 sideways give (700,
  // 200).
  const eng::Vec3 point = goal - d * mFormationOffset[1] + eng::Vec3{-d.y, d.x, 0.0f} * mFormationOffset[0];
  ERouteFinder* finder = ERouteFinder::Get();
  // A slot point in another box area than the goal is given up, and the owner flies to the
  // unchanged goal.
  if (finder == nullptr || finder->GetBoxAreaAt(point) != finder->GetBoxAreaAt(goal)) return;
  mGoal = Point(point);
  if (mLanding && finder->GetTerrainValue(kHeliLandingColumn, point) > 0.0f) ChooseLandingHeading(point);
}

// Takes the first of four trial turns whose pose is free of collision. If all four collide, the
// heading from Init stands, and UpdateLandingDecision still tests the ground before the descent.
void EActionFlyTo::ChooseLandingHeading(const eng::Vec3& point) {
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr || mOwner == nullptr) return;
  for (const float degrees : {0.0f, 45.0f, 90.0f, 135.0f}) {
    const eng::Mat3 turn = eng::EulerToMatrix({degrees, 0.0f, 0.0f});
    const ETransform pose{point, turn * mOwner->mRotation};
    if (!finder->HasCollision(mOwner, pose, 0, kLandingMargin, 1, kHeliLandingColumn)) {
      mLandingHeading = degrees * eng::kTwoPi / 360.0f;
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Searches

void EActionFlyTo::StartSearch() {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  if (owner == nullptr) return;
  mSearchTime = GetRouterWorld().GetTickCount();
  owner->SetPhysicsMode(true);
  owner->ClearBlocked();
  owner->EndGroundAlignment();
  mHovering = false;
  int32_t flags = mClimbing ? kClimbOutFlags : 0;
  // For aircraft these flags replace the climb-out flag, whether or not the vehicle has climbed.
  if (IsAircraft()) flags = kAircraftFlags;
  // Without a route finder the state still becomes kSearching. UpdateSearching then reads a
  // failure, so the action climbs once and ends after the second failure.
  if (finder != nullptr)
    finder->StartHeliSearch(owner, ETransform{owner->mPosition, owner->mRotation}, mTarget.get(), flags, -1);
  mTravelled = 0.0f;
  mState = kSearching;
  // The height is stored relative to the top ground below the owner: an offset of 1200 over ground
  // at 200 gives 1000.
  mStartHeight = owner->mHeightOffset - TopGroundHeight(owner->mPosition);
}

// Leaves mState alone: UpdateSearching calls it in kSearching and collects this result in the same
// way. mFallBackSearch is what tells the two searches apart.
void EActionFlyTo::StartFallBackSearch() {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  if (owner == nullptr) return;
  mFallBackSearch = true;
  mSearchTime = GetRouterWorld().GetTickCount();
  if (finder != nullptr) finder->StartLocalSearch(owner, ETransform{owner->mPosition, owner->mRotation}, mTarget.get(), 0);
}

// mClimbing outlasts the climb itself. StartSearch reads it for the search flags, and
// UpdateSearching ends the action if that search fails as well; TakeOff clears it.
void EActionFlyTo::StartClimb() {
  mClimbing = true;
  mClimbHeight = (mOwner != nullptr ? mOwner->mPosition.z : 0.0f) + kClimbRise;
  mState = kClimbing;
}

void EActionFlyTo::TakeOff() {
  EGenericObject* owner = mOwner;
  mClimbing = false;
  if (owner == nullptr) return;
  // Aircraft go straight to flying, without the ground check, rotor dust or animations of LiftOff.
  if (IsAircraft()) {
    mState = kFlying;
    return;
  }
  LiftOff(*owner);
}

void EActionFlyTo::LiftOff(EGenericObject& owner) {
  if (owner.IsHelicopterOnGround()) {
    owner.PlayRotorSound(false);
    owner.StartRotorDust({0.0f, 0.0f, 0.0f});
    owner.SetAnimation("start", true, false, false);
    // Update stays in this state until the "start" animation is done, and only then switches to
    // "fly" and kFlying.
    mState = kTakeOff;
  } else {
    owner.SetAnimation("fly", true, false, false);
    mState = kFlying;
  }
}

EActionResult EActionFlyTo::UpdateSearching() {
  ERouteFinder* finder = ERouteFinder::Get();
  const int32_t result = finder != nullptr ? finder->GetSearchResult(mOwner, mRoute) : ERouterSearch::kFailed;
  switch (result) {
    case ERouterSearch::kFailed:
      // After a climb or in the fall-back search there is nothing left to try, so the action
      // finishes. A first failure leads to the climb instead.
      if (mClimbing || mFallBackSearch) return AR_FINISHED;
      StartClimb();
      return AR_RUNNING;
    case ERouterSearch::kSuccess:
    case ERouterSearch::kSuccessWithLimit: {
      // A route that stops short (4) is judged by where it ends, as a full one.
      eng::Vec4 end = Point(mOwner->mPosition);
      if (mRoute.GetType() != ERouterPath::kEmpty && mRoute.GetNodeCount() > 0)
        end = mRoute.GetNode(mRoute.GetNodeCount() - 1).position;
      const float goalHeight = mTarget != nullptr && mTarget->GetPointCount() > 0 ? mTarget->GetPoint(0).z : end.z;
      // The route's end is put at the height of the target's first point, so that the flying
      // height does not count as distance from the goal.
      end.z = goalHeight;
      const float estimate = mTarget != nullptr ? mTarget->EstimateDistance(end) : 0.0f;
      // An estimate of 800 takes off, even if the route stops short. One of 1200 starts the
      // fall-back search, and if that one also ends too far away, the climb follows.
      if (estimate <= kFarFromGoal) {
        TakeOff();
      } else if (mFallBackSearch) {
        mFallBackSearch = false;
        StartClimb();
      } else {
        StartFallBackSearch();
      }
      return AR_RUNNING;
    }
    case ERouterSearch::kFailedNoFlight:
      StartFallBackSearch();
      return AR_RUNNING;
    // Any other result leaves the state as it is, so the finder is asked again at the next Update.
    default:
      return AR_RUNNING;
  }
}

EActionResult EActionFlyTo::UpdateClimbing() {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  const float tick = TickLength();
  eng::Vec3 position = owner->mPosition;
  position.z += kRisePerTick;
  owner->SetHeightOffset(position.z);
  owner->MoveStep(position, owner->mRotation, false);
  // With a tick of 0.05 this gives 30 / (50 * 0.05) = 12.
  owner->mCurrentSpeed = kRisePerTick / (50.0f * tick);
  const bool free =
      finder == nullptr || !finder->HasCollision(owner, position, owner->mRotation, 0, zq_rf_hsd.GetFloat());
  // Both conditions must hold, so a vehicle that still collides rises on past mClimbHeight.
  // Starting at height 0 the mark is 300; ten steps of 30 only reach it, and the eleventh, at 330,
  // starts the search.
  if (free && position.z > mClimbHeight) StartSearch();
  return AR_RUNNING;
}

EActionResult EActionFlyTo::StartMapPathFlight() {
  EGenericObject* owner = mOwner;
  owner->SetPlacement(0);
  const EScene* scene = EScene::Get();
  auto* path = scene != nullptr ? dynamic_cast<EPath*>(scene->FindPath(mMapPath)) : nullptr;
  if (path == nullptr) return AR_FAILED;
  path->GetRoutePathFrom(mRoute, owner->mPosition, mMapPathForward);
  // From here on Update goes by mState, which LiftOff sets to kTakeOff or kFlying, so a map path
  // flight runs no search at its start. When the path is not found, the flag stays set and the
  // action fails.
  mMapPathPending = false;
  mTravelled = 0.0f;
  mStartHeight = owner->mHeightOffset - TopGroundHeight(owner->mPosition);
  LiftOff(*owner);
  return AR_RUNNING;
}

// ---------------------------------------------------------------------------------------------
// Landing

void EActionFlyTo::SetUpright(float yaw) {
  EGenericObject* owner = mOwner;
  // The rotation is built from the yaw alone, which drops pitch and roll while the position stays.
  owner->MoveStep(owner->mPosition, Upright(yaw), false);
}

EActionResult EActionFlyTo::UpdateLandingDecision() {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  const float yaw = MatrixYawAngle(owner->mRotation);
  SetUpright(yaw);
  eng::Vec3 ground = owner->mPosition;
  ground.z = GroundHeight(ground);
  const float margin = zq_rf_hsd.GetFloat();
  // Tests the pose on the ground below the owner, not at its present height. Without a route
  // finder nothing collides.
  auto collides = [&](float heading) {
    return finder != nullptr &&
           finder->HasCollision(owner, ETransform{ground, Upright(heading)}, 0, margin, 1, kHeliLandingColumn);
  };
  // A present yaw that fits is kept and the turn is skipped. mLandingHeading matters only when the
  // owner can't land as it is.
  if (!collides(yaw)) {
    mState = kDescending;
    return AR_RUNNING;
  }
  const float difference = std::fabs(mLandingHeading - yaw);
  // More than a quarter turn away, the opposite heading is closer. With a yaw of 200 degrees and a
  // heading of 40 the gap is 160; the opposite, 220, is 20 away. It is taken only if it is free of
  // collision on the ground.
  if (difference > eng::kPi / 2.0f && difference < 3.0f * eng::kPi / 2.0f) {
    const float before = mLandingHeading;
    mLandingHeading += mLandingHeading <= eng::kPi ? eng::kPi : -eng::kPi;
    if (collides(mLandingHeading)) mLandingHeading = before;
  }
  // Lifts the target by a full turn so that the stepping passes through 360 degrees. From a yaw of
  // 350 to a heading of 10, the target becomes 370 and the turn is 20 degrees up instead of 340
  // down.
  if (yaw - mLandingHeading > eng::kPi) mLandingHeading += eng::kTwoPi;
  mTurnHeading = yaw;
  mState = kTurning;
  return AR_RUNNING;
}

EActionResult EActionFlyTo::UpdateTurning() {
  // Each tick turns by at most kTurnStep, and min and max stop exactly on the target. That is why
  // the comparison for equality below can end the turn: a gap of 0.5 takes one step of 0.3 and one
  // of 0.2.
  if (mTurnHeading < mLandingHeading) {
    mTurnHeading = std::min(mTurnHeading + kTurnStep, mLandingHeading);
  } else {
    mTurnHeading = std::max(mTurnHeading - kTurnStep, mLandingHeading);
  }
  if (mTurnHeading == mLandingHeading) {
    // The target may lie beyond a full turn, so the final heading is brought back into one: 370
    // degrees becomes 10. fmod keeps the sign of its input, hence the correction for negative
    // values.
    mTurnHeading = std::fmod(mLandingHeading, eng::kTwoPi);
    if (mTurnHeading < 0.0f) mTurnHeading += eng::kTwoPi;
    mState = kDescending;
  }
  SetUpright(mTurnHeading);
  return AR_RUNNING;
}

EActionResult EActionFlyTo::UpdateDescending() {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  const float margin = zq_rf_hsd.GetFloat();
  eng::Vec3 position = owner->mPosition;
  const float g = GroundHeight(position);
  auto collides = [&](const eng::Vec3& at) {
    return finder != nullptr &&
           finder->HasCollision(owner, ETransform{at, owner->mRotation}, 0, margin, 1, kHeliLandingColumn);
  };
  // The landing place is tested anew at each tick, because something may have moved onto it during
  // the descent.
  if (collides({position.x, position.y, g})) {
    mState = kLandingAborted;
    return AR_RUNNING;
  }
  const float above = position.z - g;
  float descent = kRisePerTick;
  // Outside multiplayer the last 500 units are flown ever more slowly: 250 above the ground the
  // step is 15 instead of 30.
  if (!GetSceneGameSession().IsMultiplayerSession() && above < 500.0f) descent = above / 500.0f * kRisePerTick;
  // Without this floor the step would shrink along with the height and the ground would be
  // approached but not passed. At a height of 50 the share gives 3, and 5 is used.
  descent = std::max(descent, kMinDescent);
  position.z -= descent;
  // True only in the tick that crosses the dust height, so the dust starts once per descent. The
  // offset is relative to the owner, which has not been moved yet, and puts the dust at ground
  // level.
  if (above > kDustHeight && position.z - g <= kDustHeight) owner->StartRotorDust({0.0f, 0.0f, g - owner->mPosition.z});
  // Exactly at ground level the descent goes on for one more tick; the minimum step then takes the
  // position below the ground and triggers the touchdown.
  if (position.z < g) {
    // Touchdown: the vehicle is set on the ground.
    position.z = g;
    owner->SetHeightOffset(position.z);
    owner->MoveStep(position, owner->mRotation, false);
    LevelOut(true, true);
    owner->SetSpecialLights(false);
    owner->PlayRotorSound(true);
    owner->SetAnimation("stop", true, false, false);
    mState = kLanded;
    return AR_RUNNING;
  }
  // The step is tested before it is made, so an aborted landing leaves the owner at its last free
  // height.
  if (collides(position)) {
    mState = kLandingAborted;
    return AR_RUNNING;
  }
  owner->SetHeightOffset(position.z);
  owner->MoveStep(position, owner->mRotation, false);
  return AR_RUNNING;
}

EActionResult EActionFlyTo::UpdateLandingAborted() {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  eng::Vec3 position = owner->mPosition;
  const float limit = TopGroundHeight(position) + kFarFromGoal;
  position.z = std::min(position.z + kRisePerTick, limit);
  // An obstacle overhead ends the action where the vehicle is, before the step is made.
  if (finder != nullptr && finder->HasCollision(owner, position, owner->mRotation, 0, zq_rf_hsd.GetFloat()))
    return AR_FINISHED;
  owner->SetHeightOffset(position.z);
  owner->MoveStep(position, owner->mRotation, false);
  return position.z >= limit ? AR_FINISHED : AR_RUNNING;
}

// ---------------------------------------------------------------------------------------------
// Update and end

EActionResult EActionFlyTo::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  // Comes before the states because InitAlongPath does not set mState; the value there says
  // nothing until LiftOff has run.
  if (mMapPathPending) return StartMapPathFlight();
  switch (mState) {
    case kStart:
      owner->SetPlacement(0);
      if (!IsFlyingVehicle()) return AR_FAILED;
      ApplyFormationPoint();
      // The target is built after ApplyFormationPoint, which may have moved mGoal to the owner's
      // slot.
      mTarget = std::make_unique<EPointTarget>(mGoal);
      StartSearch();
      return AR_RUNNING;
    case kSearching:
      return UpdateSearching();
    case kClimbing:
      return UpdateClimbing();
    case kTakeOff:
      if (owner->IsAnimationDone()) {
        owner->SetAnimation("fly", true, false, false);
        mState = kFlying;
      }
      return AR_RUNNING;
    case kFlying:
      if (zq_rf_debug.GetBool()) mRoute.DebugDraw(255, 0, 255, true, false, false, true, false);
      return FlightStep();
    case kLandingDecision:
      return UpdateLandingDecision();
    case kTurning:
      return UpdateTurning();
    case kDescending:
      return UpdateDescending();
    case kLanded:
      if (owner->IsAnimationDone()) {
        owner->SetAnimation("stand", true, false, false);
        // The action finishes only after the "stop" animation has run out, with the "stand"
        // animation set for the time after it.
        LevelOut(true, true);
        return AR_FINISHED;
      }
      return AR_RUNNING;
    case kLandingAborted:
      return UpdateLandingAborted();
    default:
      if (zq_rf_debug.GetBool()) mRoute.DebugDraw(255, 0, 255, true, false, false, true, false);
      // The idle state does nothing and does not end by itself.
      return AR_RUNNING;
  }
}

void EActionFlyTo::OnEnd(bool aborted) {
  (void)aborted;
  // Only in this state can a search of this action still be running in the finder, the fall-back
  // search included.
  if (mState == kSearching && mOwner != nullptr) {
    if (ERouteFinder* finder = ERouteFinder::Get()) finder->CancelSearch(mOwner);
  }
  LevelOut(true, true);
}

// ---------------------------------------------------------------------------------------------
// Record

namespace {

bool WriteFlyToTarget(BLArchive& archive, const ERouterTarget* target) {
  if (target == nullptr) {
    // A kind of 0 stands for no target; ReadFlyToTarget relies on this and reads nothing further
    // after it.
    archive.WriteUInt32(0);
    return !archive.HasFailed();
  }
  archive.WriteUInt32(static_cast<uint32_t>(target->GetKind()));
  return target->SerializeTo(archive) && !archive.HasFailed();
}

bool ReadFlyToTarget(BLArchive& archive, std::unique_ptr<ERouterTarget>& out) {
  uint32_t kind = 0;
  if (archive.ReadUInt32(kind) == 0 || archive.HasFailed()) return false;
  out.reset();
  if (kind == 0) return true;
  // The kind comes from the archive, so values past the last known one are refused before an
  // object is created from them.
  if (kind > static_cast<uint32_t>(ERouterTarget::kObjectSight)) return false;
  out = ERouterTarget::CreateByKind(static_cast<int32_t>(kind));
  return out != nullptr && out->SerializeFrom(archive) && !archive.HasFailed();
}

bool ReadFlyToPoint(BLArchive& archive, eng::Vec4& point) { return action_reading::ReadFinitePoint(archive, point); }

}  // namespace

bool EActionFlyTo::SerializeTo(BLArchive& archive) {
  // The fields carry no names or tags, so SerializeFrom has to read them in exactly this order and
  // with the same types.
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mFormationApplied);
  archive.WriteBool(mFallBackSearch);
  archive.WriteUInt32(mSearchTime);
  archive.WriteVec3(Xyz(mGoal));
  if (!WriteFlyToTarget(archive, mTarget.get())) return false;
  archive.WriteBool(mLanding);
  archive.WriteFloat(mLandingHeading);
  archive.WriteFloat(mTurnHeading);
  archive.WriteFloat(mBaseSpeed);
  archive.WriteFloat(mSpeedLimit);
  archive.WriteInt32(mState);
  if (!mRoute.SerializeTo(archive)) return false;
  archive.WriteFloat(mTravelled);
  archive.WriteFloat(mStartHeight);
  archive.WriteBool(mClimbing);
  archive.WriteFloat(mClimbHeight);
  archive.WriteBool(mHovering);
  archive.WriteFloat(mHoverTime);
  archive.WriteInt32(mMapPath);
  archive.WriteBool(mMapPathForward);
  archive.WriteBool(mMapPathPending);
  archive.WriteVec3(Xyz(mReferencePoint));
  archive.WriteFloat(mReferenceDistance);
  archive.WriteBool(mInFormation);
  archive.WriteFloat(mFormationOffset[0]);
  archive.WriteFloat(mFormationOffset[1]);
  archive.WriteVec3(Xyz(mFormationCentre));
  return !archive.HasFailed();
}

bool EActionFlyTo::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  bool formationApplied = false, fallBack = false, landing = false, climbing = false, hovering = false;
  bool forward = false, pending = false, inFormation = false;
  uint32_t searchTime = 0;
  eng::Vec4 goal{0.0f, 0.0f, 0.0f, 1.0f}, reference{0.0f, 0.0f, 0.0f, 1.0f}, centre{0.0f, 0.0f, 0.0f, 1.0f};
  std::unique_ptr<ERouterTarget> target;
  float heading = 0.0f, turn = 0.0f, base = 0.0f, limit = 0.0f, travelled = 0.0f, startHeight = 0.0f;
  float climbHeight = 0.0f, hoverTime = 0.0f, referenceDistance = 0.0f, sideways = 0.0f, backward = 0.0f;
  int32_t state = 0, mapPath = -1;
  ERouterPath route;
  // The chain stops at the first read that fails. Everything goes into locals, so the members of
  // this class keep their values when a later field turns out to be bad.
  bool ok = archive.ReadBool(formationApplied) != 0 && archive.ReadBool(fallBack) != 0 &&
            archive.ReadUInt32(searchTime) != 0 && ReadFlyToPoint(archive, goal) && ReadFlyToTarget(archive, target) &&
            archive.ReadBool(landing) != 0 && archive.ReadFloat(heading) != 0 && archive.ReadFloat(turn) != 0 &&
            archive.ReadFloat(base) != 0 && archive.ReadFloat(limit) != 0 && archive.ReadInt32(state) != 0 &&
            route.SerializeFrom(archive) && archive.ReadFloat(travelled) != 0 &&
            archive.ReadFloat(startHeight) != 0 && archive.ReadBool(climbing) != 0 &&
            archive.ReadFloat(climbHeight) != 0 && archive.ReadBool(hovering) != 0 &&
            archive.ReadFloat(hoverTime) != 0 && archive.ReadInt32(mapPath) != 0 && archive.ReadBool(forward) != 0 &&
            archive.ReadBool(pending) != 0 && ReadFlyToPoint(archive, reference) &&
            archive.ReadFloat(referenceDistance) != 0 && archive.ReadBool(inFormation) != 0 &&
            archive.ReadFloat(sideways) != 0 && archive.ReadFloat(backward) != 0 && ReadFlyToPoint(archive, centre) &&
            !archive.HasFailed();
  // A NaN or an infinite value would spread into positions and headings, and comparisons with NaN
  // are false, so limits would no longer stop a movement.
  for (float value : {heading, turn, base, limit, travelled, startHeight, climbHeight, hoverTime, referenceDistance,
                      sideways, backward})
    ok = ok && std::isfinite(value);
  ok = ok && state >= kStart && state <= GetLastState();
  if (!ok) {
    // Marks the archive as failed as well, so that a record with readable but invalid values is
    // treated like one that was cut short.
    archive.SetFailed();
    return false;
  }
  mFormationApplied = formationApplied;
  mFallBackSearch = fallBack;
  mSearchTime = searchTime;
  mGoal = goal;
  mTarget = std::move(target);
  mLanding = landing;
  mLandingHeading = heading;
  mTurnHeading = turn;
  mBaseSpeed = base;
  mSpeedLimit = limit;
  mState = state;
  mRoute.Assign(route);
  mTravelled = travelled;
  mStartHeight = startHeight;
  mClimbing = climbing;
  mClimbHeight = climbHeight;
  mHovering = hovering;
  mHoverTime = hoverTime;
  mMapPath = mapPath;
  mMapPathForward = forward;
  mMapPathPending = pending;
  mReferencePoint = reference;
  mReferenceDistance = referenceDistance;
  mInFormation = inFormation;
  mFormationOffset[0] = sideways;
  mFormationOffset[1] = backward;
  mFormationCentre = centre;
  return true;
}
