// ERouterStreetSearch: the route search (kind 2) that takes a vehicle or a boat along one street
// graph. It snaps the start and the target onto the graph (to a node, or onto an edge between two
// nodes), finds the cheapest node chain with Dijkstra's algorithm over the edges whose street
// class admits the object's terrain column, moves each node sideways onto the driving lane by the
// street's lane offset (the corner rule is chosen by `zq_rf_streetmode`) and turns the lane points
// into a curved route path (type 3). Unlike the free-terrain search it does its whole work in the
// first Compute, whatever the time slice.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/routefinder/router_search.h"

class ERouterStreetGraph;

// Dijkstra over a street graph's packed edges of the mover column (`ERouterStreetGraph::GetArcs`)
// with the best known cost per node and lazy deletion: a node is pushed only when its cost
// improves, and entries made stale by a later improvement are skipped when they come out. Nodes
// come out by cost, equal costs by the lower node number, so ties do not hang on the heap's shape.
struct StreetDijkstra {
  // The edge costs: 0 and 2 the edge length, 1 the edge's time for the terrain column.
  static float EdgeCost(const class ERouterStreetEdge& edge, int32_t column, int32_t costMode);
  // Whether the edge's street class lets a mover of the column use it (no class: open).
  static bool Admits(const class ERouterStreetEdge& edge, int32_t column);
  // From the start nodes (each at cost 0) to the first target node taken from the heap. The chain
  // lists the nodes from that end node back to a start node; the end node's cost goes to `cost`.
  // False (chain empty) when no target node can be reached.
  static bool Run(const ERouterStreetGraph& graph, const std::vector<int32_t>& starts,
                  const std::vector<int32_t>& targets, int32_t column, int32_t costMode, std::vector<int32_t>& chain,
                  float* cost = nullptr);
};

class ERouterStreetSearch : public ERouterSearch {
 public:
  // How a point matched the graph.
  enum Match : int32_t { kNoMatch = 0, kAtNode = 1, kOnEdge = 2 };
  // Height differences above this count ten-fold when a point is matched to the graph.
  static constexpr float kHeightTolerance = 100.0f;
  // Lane points are put onto the ground from this far above.
  static constexpr float kGroundLift = 150.0f;
  // Corners of the built path are rounded over at most this distance.
  static constexpr float kMaxCornerRadius = 200.0f;
  // Search flag bits read here.
  static constexpr int32_t kExactEnds = 0x20000;
  static constexpr int32_t kPathCost = 0x40000;

  // An empty search, before its record is read.
  ERouterStreetSearch();
  // Matches the start and the target's first goal point onto the graph of the street type; the
  // search starts failed when either cannot be matched.
  ERouterStreetSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target, int32_t flags,
                      int32_t streetType, int32_t costMode);
  ~ERouterStreetSearch() override;

  // Common part, then start match and nodes, target match and nodes, street type, cost mode and
  // path cost.
  bool SerializeTo(BLArchive& archive) const override;
  // A failing common part prints "ERouterStreetSearch::SerializeFrom failed "; a short record, a
  // match outside 0..2, a street type outside 0..1, a cost mode outside 0..2 or a path cost that
  // is not finite fails the load too.
  bool SerializeFrom(BLArchive& archive) override;
  // The whole search, when computing: state 0 (no route, or start and target share a node),
  // 1 (object gone) or 3 (success).
  void Compute(double seconds) override;
  int32_t GetResult(ERouterPath& out) override;
  // The path in yellow and the state's text at the start.
  void DebugDraw() override;

  // The match of the point onto the graph: 0 none, 1 at node A, 2 on the edge A→B.
  int32_t FindStreetPosition(const eng::Vec4& point, int32_t& nodeA, int32_t& nodeB) const;
  // The nearest place of the graph to a point, scored by 3D distance with height differences
  // above 100 counted ten-fold; of equal scores the first edge in node order wins. FindNearest
  // looks through the graph's edge grid, FindNearestByScan at every edge (the same answer).
  struct Nearest {
    int32_t match = kNoMatch;
    int32_t nodeA = -1;
    int32_t nodeB = -1;
    int32_t edgeFrom = -1;  // the edge the point lies on
    int32_t edgeTo = -1;
    eng::Vec3 point;
  };
  static Nearest FindNearest(const ERouterStreetGraph& graph, const eng::Vec3& q);
  static Nearest FindNearestByScan(const ERouterStreetGraph& graph, const eng::Vec3& q);
  // The nearest place moved sideways onto the lane of its edge; false without edges.
  static bool FindNearestLanePoint(const ERouterStreetGraph& graph, const eng::Vec3& q, bool sideFlag,
                                   eng::Vec3& out);
  // The lane offset of the edge from→to ("?no street segment found between nodes %d and %d"
  // and 0 without one).
  float GetEdgeWidth(int32_t from, int32_t to) const;
  // The edge's time cost for the object's column (the same message and 0 without one).
  float GetEdgeTimeCost(int32_t from, int32_t to) const;

  // The sideways direction of the lane: to the left of v with the side flag, else to the right.
  static eng::Vec3 Perp(const eng::Vec3& v, bool sideFlag);
  // The offset of an inner lane point from its node K (P before, N after; a, b, c the lane
  // offsets of P→K, K→N and the edge after N) by the corner mode.
  static eng::Vec3 GetCornerOffset(int mode, const eng::Vec3& p, const eng::Vec3& k, const eng::Vec3& n, float a,
                                   float b, float c, bool sideFlag);
  // The curved path (type 3) through the lane points; fewer than two leave the path as it is.
  static void BuildPath(const std::vector<eng::Vec4>& points, ERouterPath& path);

  int32_t GetStartMatch() const { return mStartMatch; }
  int32_t GetStartNodeA() const { return mStartNodeA; }
  int32_t GetStartNodeB() const { return mStartNodeB; }
  int32_t GetTargetMatch() const { return mTargetMatch; }
  int32_t GetTargetNodeA() const { return mTargetNodeA; }
  int32_t GetTargetNodeB() const { return mTargetNodeB; }
  int32_t GetStreetType() const { return mStreetType; }
  int32_t GetCostMode() const { return mCostMode; }
  float GetPathCost() const { return mPathCost; }
  // The node chain from the start node to the end node and the lane points of the last Compute.
  const std::vector<int32_t>& GetNodeChain() const { return mChain; }
  const std::vector<eng::Vec4>& GetLanePoints() const { return mLanePoints; }

 private:
  const ERouterStreetGraph* Graph() const;
  bool ObjectGone() const;
  // The lane points of the node chain (with the exact ends under flag 0x20000), on the ground.
  void BuildLanePoints();

  int32_t mStartMatch = kNoMatch;
  int32_t mStartNodeA = -1;
  int32_t mStartNodeB = -1;
  int32_t mTargetMatch = kNoMatch;
  int32_t mTargetNodeA = -1;
  int32_t mTargetNodeB = -1;
  int32_t mStreetType = 0;
  int32_t mCostMode = 0;
  float mPathCost = 0.0f;
  // Not saved: what the last Compute found.
  std::vector<int32_t> mChain;
  std::vector<eng::Vec4> mLanePoints;
};

// The debug command "rss" (x1 y1 x2 y2): an ambulance at the first point searches its way over the
// car streets to the second.
bool StreetSearchCommand(const class BLString& args);
