// The street graphs: one per street type (0 car streets, 1 water streets). A graph turns the
// centre lines of its streets into straight pieces of at most 1000 units, cuts them where they
// cross at street level (a sweep over x), merges piece ends that lie close together into nodes
// and links the nodes by edges both ways. An edge carries its length, the street's lane offset
// and terrain class, and the mean terrain values along it (sampled through the terrain-area
// grid), which the street search reads.
//
// Streets are read through the router world by identifier (points, lane offsets, type, class);
// the graph keeps them ordered by identifier, so the pieces, the sweep and the node numbers repeat
// from run to run. Every street operation with the rebuild flag rebuilds the whole graph; while a
// map loads, the rebuilds can be deferred to one at the end, which gives the same graph.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "game/routefinder/street_edge_index.h"
#include "game/scene/terrain_class.h"

class CollisionGrid;

// A straight piece of a street.
struct ERouterStreetSegment {
  eng::Vec3 start;
  eng::Vec3 end;
  float laneOffset = 0.0f;
  const TerrainClass* terrainClass = nullptr;  // not owned
};

// A link from one node to another.
class ERouterStreetEdge {
 public:
  // Length divided by the mean terrain value of the column along the edge.
  float GetTimeCost(int column) const;
  // Whether the street's class lets a mover of the column use the edge (no class: open to all).
  bool Admits(int column) const;
  // The cost of the edge for a search: cost mode 1 its time for the column, 0 and 2 its length.
  float GetCost(int column, int costMode) const { return costMode == 1 ? GetTimeCost(column) : mLength; }

  int32_t mTarget = -1;
  float mLaneOffset = 0.0f;
  float mLength = 0.0f;
  const TerrainClass* mTerrainClass = nullptr;  // the street's; decides who may use the edge
  eng::Vec3 mFrom;
  eng::Vec3 mTo;
  // Per column the mean of the positive terrain values sampled every 50 units from `from` to
  // `to` (the far end not sampled); 1 where no sample was positive.
  TerrainClass mAveraged;
};

class ERouterStreetNode {
 public:
  explicit ERouterStreetNode(const eng::Vec3& position) : mPosition(position) {}

  // Adds an edge to the target node, its terrain values sampled on the grid (1 everywhere
  // without one); an edge to that target already there is kept as it is. Answers the index of
  // the new or the existing edge.
  int AddEdge(int32_t target, float laneOffset, const TerrainClass* terrainClass, const ERouterStreetNode& targetNode,
              const CollisionGrid* terrainGrid);

  const eng::Vec3& GetPosition() const { return mPosition; }
  int GetEdgeCount() const { return static_cast<int>(mEdges.size()); }
  const ERouterStreetEdge& GetEdge(int i) const { return mEdges[static_cast<size_t>(i)]; }

 private:
  eng::Vec3 mPosition;
  std::vector<ERouterStreetEdge> mEdges;
};

// The edges of a graph that admit one mover column, packed node after node in the graph's node
// and edge order with their costs for one cost mode: what the street search walks, so that its
// loop reads two numbers per edge instead of the whole edge behind its node.
class ERouterStreetArcs {
 public:
  struct Arc {
    int32_t target;
    float cost;
  };
  const Arc* Begin(int32_t node) const { return mArcs.data() + mFirst[static_cast<size_t>(node)]; }
  const Arc* End(int32_t node) const { return mArcs.data() + mFirst[static_cast<size_t>(node) + 1]; }

 private:
  friend class ERouterStreetGraph;
  int32_t mColumn = -1;
  int32_t mCostMode = -1;
  uint32_t mClassGeneration = 0;
  std::vector<uint32_t> mFirst;  // per node its first arc; one more at the end
  std::vector<Arc> mArcs;
};

class ERouterStreetGraph {
 public:
  // A piece's crossing found by the sweep: the two pieces (by their index in the work list) and
  // the point on the lower one.
  struct Crossing {
    int32_t lower = -1;
    int32_t upper = -1;
    eng::Vec3 point;
  };

  ERouterStreetGraph() = default;
  ERouterStreetGraph(const ERouterStreetGraph&) = delete;
  ERouterStreetGraph& operator=(const ERouterStreetGraph&) = delete;

  // The terrain-area grid the edges sample (none: every value 1).
  void SetTerrainGrid(const CollisionGrid* grid) { mTerrainGrid = grid; }

  // Enters the street's segments when it is not in the graph yet, then rebuilds when asked.
  void AddStreet(int32_t street, bool rebuild);
  // Replaces the street's segments (or enters it), then rebuilds when asked.
  void UpdateStreet(int32_t street, bool rebuild);
  // Takes the street out and rebuilds when asked; a street not in the graph changes nothing.
  void RemoveStreet(int32_t street, bool rebuild);
  // Splits and cuts the pieces, then builds the nodes and edges. While rebuilds are deferred it
  // only notes that one is due.
  void Rebuild();
  void Clear();
  // Clear, then every street of the world of that type, each with a rebuild.
  void RebuildFromScene(int streetType);

  // Defers the rebuilds of the street operations until the matching End, which rebuilds once
  // when any was asked for (a map being read enters its streets this way).
  void BeginDeferredRebuilds() { ++mDeferDepth; }
  void EndDeferredRebuilds();

  // Every node reachable from node 0 over any edge; true without nodes.
  bool IsConnected() const;
  // The result of the last check (refreshed by rebuilds while the editor runs).
  bool GetConnectedFlag() const { return mConnected; }

  // White posts on the nodes, red edges of the class "Freely accessible", orange others, and
  // the nodes' positions as text while `zq_rf_showstreetpos` is on.
  void DebugDraw() const;

  int GetNodeCount() const { return static_cast<int>(mNodes.size()); }
  const ERouterStreetNode& GetNode(int i) const { return *mNodes[static_cast<size_t>(i)]; }
  const std::vector<ERouterStreetSegment>& GetSegments() const { return mSegments; }
  bool HasStreet(int32_t street) const { return mStreets.count(street) != 0; }
  int GetStreetCount() const { return static_cast<int>(mStreets.size()); }
  // How many rebuilds ran (tests and benchmarks count them).
  int GetRebuildCount() const { return mRebuilds; }
  // The grid of the edges, built when first asked for after the nodes changed.
  const ERouterStreetEdgeIndex& GetEdgeIndex() const;
  // The packed edges of a mover column and cost mode, built when first asked for after the
  // nodes changed or the terrain classes were reloaded; valid until the graph changes.
  const ERouterStreetArcs& GetArcs(int32_t column, int32_t costMode) const;

  // The segments of one street, one per pair of consecutive points.
  static void BuildStreetSegments(int32_t street, std::vector<ERouterStreetSegment>& out);
  // Splits the segments into pieces of at most 1000 units and orients each by x, then y.
  static void SplitIntoPieces(const std::vector<ERouterStreetSegment>& segments, std::vector<ERouterStreetSegment>& pieces);
  // Sweeps the oriented pieces from low to high x and writes the pieces cut at their level
  // crossings; lists the crossings when asked.
  static void SweepPieces(std::vector<ERouterStreetSegment> pieces, std::vector<ERouterStreetSegment>& out,
                          std::vector<Crossing>* crossings = nullptr);
  // Whether two pieces make a junction: one crossing point away from their ends (0.01) with at
  // most 250 between their heights there; the point on the first piece, with its height.
  static bool TestCrossing(const ERouterStreetSegment& lower, const ERouterStreetSegment& upper, eng::Vec3& point);

 private:
  void SplitSegments();
  void BuildNodes();

  std::map<int32_t, std::vector<ERouterStreetSegment>> mStreets;
  std::vector<ERouterStreetSegment> mSegments;
  std::vector<std::unique_ptr<ERouterStreetNode>> mNodes;
  bool mConnected = false;
  const CollisionGrid* mTerrainGrid = nullptr;
  int mDeferDepth = 0;
  bool mRebuildDue = false;
  int mRebuilds = 0;
  mutable ERouterStreetEdgeIndex mEdgeIndex;
  mutable bool mEdgeIndexDue = true;
  mutable std::vector<std::unique_ptr<ERouterStreetArcs>> mArcs;  // emptied when the nodes change
};
