// The rules of the free-terrain search: which candidate moves a reached node offers towards its
// neighbours (straight moves, curves, two-curve manoeuvres, turns on the spot, step-out nodes and
// passage-area ends), how a candidate's move is checked by moving the search's box along it
// through the obstacle environment, and how a blocked move makes detour nodes beside the corners
// of what blocked it.
//
// Expansion lives in local_search_expand.cpp, the checks in local_search_checks.cpp and the
// detours in local_search_detours.cpp. These are the rules every local search uses unless a test
// installs others (`SetLocalSearchMoves`).
//
// Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/routefinder/collision_grid.h"
#include "game/routefinder/local_search.h"

class ECollisionObject;

class LocalSearchRules final : public LocalSearchMoves {
 public:
  // How a shape near a move is treated.
  enum ShapeClass : int {
    kTestNear = 0,    // tested only when it lies near the way
    kIgnore = 1,      // never blocks
    kAlwaysTest = 2,  // tested at every step (areas)
  };

  void AddGoalNodes(ERouterLocalSearch& search, SearchNode& node, bool expand) override;
  void Expand(ERouterLocalSearch& search, SearchNode& from, SearchNode& to, const RoutePose& pose, int32_t parentMove,
              int32_t depth, float cost, bool strict) override;
  int32_t CheckMove(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end) override;
  // A land vehicle that turns only by driving, when nothing left its start: the start's
  // candidates are offered again from the start turned on the spot by eighths of a half turn to
  // either side, as far as its box turns there free (local_search_start.cpp).
  bool TurnOutOfBoxedInStart(ERouterLocalSearch& search) override;

  static int ClassifyShape(const ERouterLocalSearch& search, const ECollisionObject& shape);
  // Whether the curve, flattened to the ground, passes within `distance` of the point.
  static bool CurvePassesNear(const ECurve& curve, const eng::Vec3& point, float distance);
  // Detour nodes round the shape that blocked the item's move.
  static void MakeDetours(ERouterLocalSearch& search, const SearchItem& item, ECollisionObject& blocking);
  // A land vehicle's goal `b` without a heading, blocked by a shape beside it: the goal lying along
  // the shape's nearest side is offered from `a`.
  static void OfferGoalAlongSide(ERouterLocalSearch& search, const SearchItem& item, SearchNode& a, SearchNode& b,
                                 ECollisionObject& blocking);
  // A land vehicle at `pose` heading for the corner node `to`, whose corner lies on the inside of
  // a turn from that line onto the corner's next side: the turn is offered as an arc round the
  // corner that starts before the node (an entry node on the line, an exit node lying along the
  // side, leading on to where `to` leads; and, for a goal point nearer the side than the
  // vehicle's half length, one ending on the goal's line along the side).
  static void OfferCornerTurn(ERouterLocalSearch& search, SearchNode& from, SearchNode& to, const RoutePose& pose,
                              int32_t parentMove, int32_t depth, float cost);
  // Lists the new detour node `n` between `a` and `b` (with a walk node beyond it where that
  // helps) and offers the candidates from `a` to it.
  static void LinkDetourNode(ERouterLocalSearch& search, const SearchItem& item, SearchNode& n, SearchNode& a,
                             SearchNode& b);
  // A boat's or ship's box must keep more corners in open water than outside it; a box that does
  // not makes walk nodes back into the water and fails.
  static bool CheckStartArea(ERouterLocalSearch& search, const SearchItem& item, ECollisionBox& box,
                             const std::vector<ECollisionObject*>& shapes);

  // Work the checks did since the last reset (tests and benchmarks watch it).
  struct Work {
    int64_t queries = 0;     // obstacle queries (one per piece of a move)
    int64_t placements = 0;  // box placements (one per tested point)
  };
  static Work& GetWork();

 private:
  static int32_t CheckStraight(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end);
  static int32_t CheckCurve(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end);
  static int32_t CheckTwoCurves(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end);
  // Whether the passage-area rules handled the pair (they may make passage nodes).
  static bool ExpandPassages(ERouterLocalSearch& search, SearchNode& from, SearchNode& to, const RoutePose& pose,
                             int32_t parentMove, int32_t depth, float cost);
};

// The rules object the local search uses by default.
LocalSearchRules& GetLocalSearchRules();

// --- Node makers: each node comes from the pool with the next index and enters the node map ---
SearchNode& MakePassageNode(ERouterLocalSearch& search, const eng::Vec3& position, int32_t code, int32_t object);
SearchNode& MakeCornerNode(ERouterLocalSearch& search, int32_t obstacle, bool walkReverse, int32_t corner,
                           const eng::Vec3& position);
SearchNode& MakeWalkNode(ERouterLocalSearch& search, int32_t obstacle, bool walkReverse, int32_t corner,
                         int32_t cornersWalked, const eng::Vec3& position);

namespace localsearch {
// Small geometry shared by the three rule files.
// The heading of a plane direction in [0, 2 pi); 0 for a direction shorter than 0.0001.
float Yaw(const eng::Vec3& v);
// |x| folded into [0, pi].
float Fold(float x);
// The unit direction of a heading, and that direction turned left by a right angle.
inline eng::Vec3 U(float heading) { return {std::cos(heading), std::sin(heading), 0.0f}; }
inline eng::Vec3 N(float heading) { return {-std::sin(heading), std::cos(heading), 0.0f}; }
// The scene's outer map boundary rule: a point outside it is refused while `b` and `object` both
// lie inside (no boundary: nothing is refused).
bool OutsideMapBoundary(const eng::Vec3& point, const eng::Vec3& b, const eng::Vec3& object);
// The ground height at a point.
float GroundHeight(const eng::Vec3& point);
}  // namespace localsearch
