// The street-route mode of the path-following action: a vehicle far from its goal drives over
// the street graph. The street route (route 1) is split into an entry route over free terrain onto
// it (route 0, state 2), the street itself from the join node on, and an exit route from its end
// to the goal (route 2, state 3); the following step then runs over the three routes, with the
// turn indicators on while the street turns ahead.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "baselib/geometry.h"
#include "engine/profiling.h"
#include "game/actions/action_cvars.h"
#include "game/actions/find_path.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/route_finder_console.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/street_search.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr float kQuarterPi = 0.78539816f;

float StreetHorizontal(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Splitting the street route and the entry and exit searches

void EActionFindPath::StartFreeTerrainSearch() {
  EGenericObject* owner = mOwner;
  mStreetMode = false;
  mLimitReached = false;
  mState = kSearching;
  mRoutes[0].Clear();
  mRoutes[2].Clear();
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder != nullptr && mTarget != nullptr)
    finder->StartLocalSearch(owner, ETransform{owner->mPosition, owner->mRotation}, mTarget.get(), mSearchFlags);
}

void EActionFindPath::SplitStreetRoute() {
  EGenericObject* owner = mOwner;
  const ERouterPath& street = mRoutes[1];
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr || mTarget == nullptr || street.GetNodeCount() == 0) {
    StartFreeTerrainSearch();
    return;
  }
  // 1. Up to three nodes beyond the look-ahead's reach where the owner would stand free.
  const float tick = GetSceneGameSession().GetTickLength();
  const float reach = tick * 50.0f * OwnerSpeed() * static_cast<float>(zq_rf_stepsinadvance.GetInt()) * 2.0f;
  mCandidateNodes.clear();
  for (int32_t i = 0; i < street.GetNodeCount() && static_cast<int32_t>(mCandidateNodes.size()) < kMaxCandidates;
       ++i) {
    const ERouterPathNode& node = street.GetNode(i);
    const eng::Vec3 at = Xyz(node.position);
    if ((at - owner->mPosition).Length() <= reach) continue;
    if (finder->HasCollision(owner, at, eng::RotationZ(node.direction), 2, 50.0f)) continue;
    mCandidateNodes.push_back(i);
  }
  // 2-3. None, or only ones that make the trip longer than going straight: free terrain.
  if (!mAreaOnLine && !mCandidateNodes.empty()) {
    const eng::Vec3 end = Xyz(street.GetNode(street.GetNodeCount() - 1).position);
    const float fromEnd = mTarget->GetDistanceEstimate(Point(end));
    const float direct = mTarget->GetDistanceEstimate(Point(owner->mPosition));
    for (size_t k = mCandidateNodes.size(); k-- > 0;) {
      const eng::Vec3 at = Xyz(street.GetNode(mCandidateNodes[k]).position);
      const float toJoin = (at - owner->mPosition).Length();
      if (toJoin >= kStreetLegLimit || fromEnd >= kStreetLegLimit || toJoin + fromEnd > direct)
        mCandidateNodes.erase(mCandidateNodes.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  if (mCandidateNodes.empty()) {
    StartFreeTerrainSearch();
    return;
  }
  // 4. The entry search to any candidate, or to the goal itself.
  std::vector<eng::Vec4> points;
  std::vector<float> headings;
  std::vector<bool> flags;
  for (int32_t i : mCandidateNodes) {
    const ERouterPathNode& node = street.GetNode(i);
    eng::Vec3 at = Xyz(node.position);
    SnapPointToGround(at, kStreetPointLift);
    points.push_back(Point(at));
    headings.push_back(node.direction);
    flags.push_back(true);
  }
  points.push_back(mTarget->GetPoint(0));
  headings.push_back(mTarget->HasHeading(0) ? mTarget->GetHeading(0) : 0.0f);
  flags.push_back(mTarget->HasHeading(0));
  mEntryTarget = std::make_unique<EPointSetTarget>(points, headings, flags);
  mState = kEntrySearch;
  finder->StartLocalSearch(owner, ETransform{owner->mPosition, owner->mRotation}, mEntryTarget.get(), mSearchFlags);
}

EActionResult EActionFindPath::PollEntrySearch() {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  const int32_t result = finder != nullptr ? finder->GetSearchResult(owner, mRoutes[0]) : ERouterSearch::kFailed;
  if (result == ERouterSearch::kComputing) return AR_RUNNING;
  if (result != ERouterSearch::kSuccess && result != ERouterSearch::kSuccessWithLimit) {
    // No way onto the street: streets are off for the rest of the action.
    mNoStreet = true;
    StartSearch();
    return AR_RUNNING;
  }
  const ERouterPath& street = mRoutes[1];
  const ERouterPath& entry = mRoutes[0];
  float nearest = std::numeric_limits<float>::max();
  mChosenNode = -1;
  if (entry.GetNodeCount() > 0) {
    const eng::Vec3 end = Xyz(entry.GetNode(entry.GetNodeCount() - 1).position);
    for (int32_t i : mCandidateNodes) {
      if (i < 0 || i >= street.GetNodeCount()) continue;
      const float d = StreetHorizontal(Xyz(street.GetNode(i).position), end);
      if (d < nearest) {
        nearest = d;
        mChosenNode = i;
      }
    }
  }
  if (mChosenNode >= 0 && nearest < owner->GetRadius2D() * 0.5f && finder != nullptr && mTarget != nullptr) {
    // On the street: the exit search runs from its end to the goal.
    if (mStreetTargetMode) ApplyGroupStreetTarget();
    const ERouterPathNode& last = street.GetNode(street.GetNodeCount() - 1);
    eng::Vec3 from = Xyz(last.position);
    SnapPointToGround(from, kStreetPointLift);
    mLimitReached = false;
    mState = kExitSearch;
    finder->StartLocalSearch(owner, ETransform{from, eng::RotationZ(last.direction)}, mTarget.get(), mSearchFlags);
    return AR_RUNNING;
  }
  // The entry route led to the goal itself: a plain free-terrain move.
  mRoutes[1].Assign(mRoutes[0]);
  mRoutes[0].Clear();
  mStreetMode = false;
  BeginFollowing();
  return ProcessNormal();
}

EActionResult EActionFindPath::PollExitSearch() {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  const int32_t result = finder != nullptr ? finder->GetSearchResult(owner, mRoutes[2]) : ERouterSearch::kFailed;
  if (result == ERouterSearch::kComputing) return AR_RUNNING;
  if (result == ERouterSearch::kSuccess || result == ERouterSearch::kSuccessWithLimit) {
    const float legs = mRoutes[2].GetLength() + mRoutes[0].GetLength();
    if (!mAreaOnLine && mTarget != nullptr && legs > mTarget->GetDistanceEstimate(Point(owner->mPosition))) {
      StartFreeTerrainSearch();
      return AR_RUNNING;
    }
  } else {
    // No way from the street's end: the owner drives what there is.
    mRoutes[2].Clear();
  }
  StartStreetFollowing();
  return ProcessStreet();
}

void EActionFindPath::ApplyGroupStreetTarget() {
  const ERouteFinder* finder = ERouteFinder::Get();
  const ERouterStreetGraph* graph =
      finder != nullptr ? finder->GetEnvironment().GetStreetGraph(mWaterStreets != 0 ? ST_WATERSTREET : ST_CARSTREET)
                        : nullptr;
  if (mStreetTarget == nullptr || mTarget == nullptr || graph == nullptr) {
    mStreetTargetMode = false;
    return;
  }
  const eng::Vec3 wanted = Xyz(mStreetTarget->GetPoint(0));
  eng::Vec3 lane;
  if (ERouterStreetSearch::FindNearestLanePoint(*graph, wanted, finder->GetSideFlag(), lane) &&
      (lane - wanted).Length() <= zq_rf_groupstreettargetdist.GetFloat()) {
    mTarget->SetPoint(0, Point(lane));
    mStreetTarget->SetPoint(0, Point(lane));
  } else {
    mStreetTargetMode = false;
  }
}

void EActionFindPath::StartStreetFollowing() {
  PublishRoute();
  mCurrentRoute = 0;
  mDistance = 0.0f;
  mSmoothRoute = 0;
  mSmoothFrom = 0;
  mSmoothTo = std::max(0, mRoutes[0].GetNodeCount() - 1);
  mState = kFollowing;
}

// ---------------------------------------------------------------------------------------------
// Following over the three routes

void EActionFindPath::UpdateIndicators(float d) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr || owner->GetKind() != AK_VEHICLE) return;
  const ERouterPath& street = mRoutes[1];
  const float now = street.GetDirectionAt(d);
  const float ahead = street.GetDirectionAt(d + kIndicatorLookAhead);
  const float turn = NormalizeAnglePi(ahead - now);
  if (std::fabs(turn) > kQuarterPi) {
    const uint32_t side = turn < 0.0f ? 2u : 1u;
    mIndicatorMark = d + kIndicatorHold;
    if (side != mIndicatorSide) {
      owner->SetBlinkers(static_cast<int32_t>(side));
      mIndicatorSide = side;
    }
  } else if (mIndicatorSide != 0 && d > mIndicatorMark) {
    owner->SetBlinkers(0);
    mIndicatorSide = 0;
  }
}

EActionResult EActionFindPath::ProcessStreet() {
  eng::ProfileScope profile("EActionFindPath::ProcessStreet()");
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FINISHED;
  // 1. The three routes.
  if (zq_rf_debug.GetBool()) {
    mRoutes[0].DebugDraw(255, 0, 128, false, false, false, false, false);
    mRoutes[1].DebugDraw(255, 0, 255, false, false, false, false, false);
    mRoutes[2].DebugDraw(128, 0, 255, false, false, false, false, false);
  }
  // The last route that exists: the action ends at its end.
  int lastRoute = 0;
  for (int r = 2; r > 0 && lastRoute == 0; --r)
    if (mRoutes[r].GetNodeCount() > 0) lastRoute = r;
  const ERouterPath& last = mRoutes[lastRoute];

  // 2. The very start: already there, or set off.
  if (mCurrentRoute == 0 && mDistance == 0.0f && !mWaiting) {
    const bool there = last.GetNodeCount() > 0 &&
                       StreetHorizontal(owner->mPosition, Xyz(last.GetNode(last.GetNodeCount() - 1).position)) <
                           owner->GetRadius2D();
    if (there || mRoutes[0].GetNodeCount() == 0) {
      mState = kGivenUp;
      return AR_FINISHED;
    }
    StartMoving();
    if (mSmoothSpeed) mCurrentSpeed = 0.0f;
    mMoveFlagsHere = static_cast<int8_t>(mRoutes[0].GetMoveFlagsAt(0.0f));
  }
  // Where the street route is joined.
  const ERouterPath& street = mRoutes[1];
  const float join = mChosenNode >= 0 && mChosenNode < street.GetNodeCount() ? street.GetNode(mChosenNode).distance
                                                                               : 0.0f;
  // Advancing past a route's end carries the rest into the next route that exists.
  const auto carry = [&](int route, float d, int& outRoute, float& outDistance) {
    outRoute = route;
    outDistance = d;
    while (outRoute < lastRoute && outDistance > mRoutes[outRoute].GetLength()) {
      const float rest = outDistance - mRoutes[outRoute].GetLength();
      ++outRoute;
      outDistance = (outRoute == 1 ? join : 0.0f) + rest;
    }
    outDistance = std::min(outDistance, mRoutes[outRoute].GetLength());
  };

  // 3. The speed of this tick; braking only towards the end of the exit route.
  ERouterPath& route = mRoutes[mCurrentRoute];
  const int moveFlags = route.GetMoveFlagsAt(mDistance);
  bool steady = false;
  float nextSpeed = mCurrentSpeed;
  UpdateSpeed(moveFlags, route.GetLength() - mDistance, route.GetLength(), mCurrentRoute == 2, steady, nextSpeed);

  // 4-5. The poses at the new and the look-ahead distance, each on its own route.
  const float tick = GetSceneGameSession().GetTickLength();
  const float advance = tick * mCurrentSpeed * 50.0f;
  const float look = steady ? 2.0f * advance : advance + tick * nextSpeed * 50.0f;
  const auto advanced = [&](float step) {
    const float clamped = route.ClampAdvance(mDistance, step);
    // Clamped only by the route's end: the rest goes on into the next route.
    return clamped >= route.GetLength() ? mDistance + step : clamped;
  };
  int routeP = mCurrentRoute;
  int routeQ = mCurrentRoute;
  float newDistance = 0.0f;
  float lookDistance = 0.0f;
  carry(mCurrentRoute, advanced(advance), routeP, newDistance);
  carry(mCurrentRoute, advanced(look), routeQ, lookDistance);
  eng::Vec4 p4{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 q4{0.0f, 0.0f, 0.0f, 1.0f};
  float headingP = 0.0f;
  float headingQ = 0.0f;
  mRoutes[routeP].GetPoseAt(newDistance, p4, headingP);
  mRoutes[routeQ].GetPoseAt(lookDistance, q4, headingQ);
  eng::Vec3 p = Xyz(p4);
  eng::Vec3 q{q4.x, q4.y, owner->mPosition.z};
  eng::Mat3 rotationP = eng::RotationZ(headingP);
  eng::Mat3 rotationQ = eng::RotationZ(headingQ);
  owner->PlaceCandidate(p, rotationP);
  owner->PlaceCandidate(q, rotationQ);
  owner->mSteering = NormalizeAngle180((headingQ - headingP) * 180.0f / 3.14159265f);

  // 6. The look-ahead: on the street every obstacle counts.
  const bool sincePlan = routeP != 1;
  const ETransform poseP{p, rotationP};
  mWaitingFor = -1;
  int32_t bits = CheckCollision(poseP, 0, sincePlan);
  if (bits == 0) bits = LookAhead(poseP, newDistance, routeP, 2.0f * OwnerSpeed() * tick * 50.0f, sincePlan);
  if (bits != 0) return HandleBlocked(bits, p);

  // 7. The movement step.
  if (mWaiting) {
    mWaiting = false;
    StartMoving();
  }
  owner->MoveStep(p, rotationP, false);
  owner->mCurrentSpeed = mCurrentSpeed;
  SceneGameSession& session = GetSceneGameSession();
  if (session.IsHostSession() && owner->mPlayerUnit) session.AddPlayerScore(owner->GetPlayer(), SceneGameSession::ECS_AGILITY);
  if (owner->GetKind() == AK_VEHICLE) UpdateDust(p);
  owner->mReversing = (moveFlags & 2) != 0;
  eng::Vec3 travel = rotationP.Column(0);
  if (owner->mReversing) travel = travel * -1.0f;
  owner->UpdateTracks({travel.x, travel.y, travel.z, 0.0f}, {p.x, p.y, p.z, 1.0f});
  mMoveFlagsHere = static_cast<int8_t>(moveFlags);
  mCurrentRoute = routeP;
  mDistance = newDistance;
  if (mCurrentRoute == 1) {
    UpdateIndicators(mDistance);
  } else if (mIndicatorSide != 0 && mCurrentRoute == 2) {
    owner->SetBlinkers(0);
    mIndicatorSide = 0;
  }

  // 8. At the end of the last route.
  return mCurrentRoute == lastRoute && mDistance >= mRoutes[lastRoute].GetLength() ? AR_FINISHED : AR_RUNNING;
}
