// Smoothing of the route ahead of a unit that follows it: a few join attempts per tick, each a
// tiny one-shot free-terrain search from one node to a later one; a join whose search reaches
// its target with one curve replaces the nodes between by that curve.
#include <algorithm>
#include <memory>

#include "engine/profiling.h"
#include "game/actions/action_cvars.h"
#include "game/actions/find_path.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "game/scene/scene_seams.h"

namespace {

// The searches of a join stop within this many slices, whatever they report.
constexpr int kMaxJoinSlices = 50;
constexpr int32_t kJoinBackwardFlags = 0x200;
constexpr int32_t kJoinForwardFlags = 0x1200;

}  // namespace

void EActionFindPath::DoSmoothing() {
  eng::ProfileScope profile("EActionFindPath::DoSmoothing");
  if (mOwner == nullptr) return;
  // Outside street mode route 1; in street mode the entry route, then the exit route.
  if (mStreetMode && mSmoothRoute != 0 && mSmoothRoute != 2) mSmoothRoute = 0;
  const int routeIndex = mStreetMode ? mSmoothRoute : 1;
  ERouterPath* route = &mRoutes[routeIndex];
  const int currentIndex = mStreetMode ? mCurrentRoute : 1;
  if (routeIndex == currentIndex && mDistance > 0.0f) {
    mSmoothFrom = std::max(mSmoothFrom, route->GetSegmentIndex(mDistance));
  }
  const int budget = zq_rf_smoothsteps.GetInt();
  int attempts = 0;
  while (attempts < budget) {
    const int32_t count = route->GetNodeCount();
    if (mSmoothFrom >= count) {
      if (!mStreetMode || mSmoothRoute != 0) break;
      // The entry route is done: on to the exit route.
      mSmoothRoute = 2;
      mSmoothFrom = 0;
      route = &mRoutes[2];
      mSmoothTo = std::max(0, route->GetNodeCount() - 1);
      continue;
    }
    // One sweep from the start node, to its end.
    while (mSmoothTo > mSmoothFrom + 1) {
      ++attempts;
      if (TryJoin(*route, mSmoothFrom, mSmoothTo)) {
        mSmoothTo = mSmoothFrom;
        if (routeIndex == 1) PublishRoute();
        break;
      }
      --mSmoothTo;
    }
    ++mSmoothFrom;
    mSmoothTo = route->GetNodeCount() - 1;
  }
}

bool EActionFindPath::TryJoin(ERouterPath& route, int32_t i, int32_t j) {
  EGenericObject* owner = mOwner;
  ERouteFinder* finder = ERouteFinder::Get();
  if (owner == nullptr || finder == nullptr || i < 0 || j <= i || j >= route.GetNodeCount()) return false;
  const ERouterPathNode& from = route.GetNode(i);
  const ERouterPathNode& to = route.GetNode(j);
  // Both ends in the same area of the route finder.
  if (finder->GetBoxAreaAt(Xyz(from.position)) != finder->GetBoxAreaAt(Xyz(to.position))) return false;
  // A backward join only over nodes that are all driven backwards.
  const bool backward = (to.moveFlags & 2) != 0;
  if (backward) {
    for (int32_t k = i + 1; k < j; ++k) {
      if ((route.GetNode(k).moveFlags & 2) == 0) return false;
    }
  }
  const ERouteFinder::SearchKind* kind = ERouteFinder::FindSearchKind(ERouterSearch::kLocal);
  if (kind == nullptr || kind->start == nullptr) return false;
  const EPointTarget target(to.position, to.direction);
  const ETransform start{Xyz(from.position), i == 0 ? owner->mRotation : eng::RotationZ(from.direction)};
  const int32_t flags = mSearchFlags | (backward ? kJoinBackwardFlags : kJoinForwardFlags);
  std::unique_ptr<ERouterSearch> search = kind->start(owner, start, &target, flags, 0, 0);
  if (search == nullptr) return false;
  for (int slice = 0; slice < kMaxJoinSlices && search->GetState() == ERouterSearch::kComputing; ++slice) {
    search->Compute(kJoinSlice);
  }
  ERouterPath joined;
  // Only a search that reached its target joins: one that stopped short (state 4) hands back a
  // route that ends somewhere else.
  if (search->GetResult(joined) != ERouterSearch::kSuccess) return false;
  if (joined.GetNodeCount() != 2 || !joined.IsCurvePath() || joined.GetCurveCount() < 2) return false;
  return route.ReplaceWithCurve(i, j, joined.GetCurve(1), joined.GetNode(1).moveFlags, true);
}
