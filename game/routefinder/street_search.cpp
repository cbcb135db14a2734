// The street search: matching points onto the graph, Dijkstra, the saved form, debug drawing and
// the "rss" debug command. The lane points and the path are built in street_search_lanes.cpp.
#include "game/routefinder/street_search.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <limits>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/render/messages3d.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype_manager.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/route_finder_console.h"
#include "game/routefinder/street_graph.h"
#include "game/scene/escene.h"

namespace {

// The point of the segment a–b nearest to q, measured by the projection in the xy plane; at or
// before the start a, at or beyond the end b, else interpolated in x, y and z.
eng::Vec3 ClosestPointOnSegment2D(const eng::Vec3& q, const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  if (len2 <= 0.0f) return a;
  const float t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2;
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  return a + (b - a) * t;
}

bool RefuseStreetSearch(BLArchive& archive, const char* what) {
  BLConsolePrintf("?ERouterStreetSearch::SerializeFrom: %s", what);
  archive.SetFailed();
  return false;
}

const ERouterStreetEdge* FindEdge(const ERouterStreetGraph* graph, int32_t from, int32_t to) {
  if (graph == nullptr || from < 0 || from >= graph->GetNodeCount()) return nullptr;
  const ERouterStreetNode& node = graph->GetNode(from);
  for (int e = 0; e < node.GetEdgeCount(); ++e)
    if (node.GetEdge(e).mTarget == to) return &node.GetEdge(e);
  return nullptr;
}


// The search's open list: a 4-ary min-heap of keys that hold a node's cost in the high half and
// the node in the low half. Costs are never negative, so the bits of a cost order as the cost
// does and the keys order by cost, then by node: equal costs come out in a fixed order whatever
// the heap's shape.
uint64_t StreetHeapKey(float cost, int32_t node) {
  const float positive = cost + 0.0f;  // -0 becomes +0
  uint32_t bits = 0;
  std::memcpy(&bits, &positive, sizeof(bits));
  return (static_cast<uint64_t>(bits) << 32) | static_cast<uint32_t>(node);
}

void StreetHeapPush(std::vector<uint64_t>& heap, uint64_t key) {
  size_t i = heap.size();
  heap.push_back(key);
  while (i > 0) {
    const size_t parent = (i - 1) / 4;
    if (heap[parent] <= key) break;
    heap[i] = heap[parent];
    i = parent;
  }
  heap[i] = key;
}

uint64_t StreetHeapPop(std::vector<uint64_t>& heap) {
  uint64_t* const keys = heap.data();
  const uint64_t top = keys[0];
  const uint64_t last = heap.back();
  heap.pop_back();
  const size_t n = heap.size();
  if (n == 0) return top;
  size_t i = 0;
  for (;;) {
    const size_t first = 4 * i + 1;
    if (first >= n) break;
    // The least child, chosen without branches: which child wins is unpredictable.
    size_t least = first;
    uint64_t leastKey = keys[first];
    const size_t end = std::min(first + 4, n);
    for (size_t c = first + 1; c < end; ++c) {
      const uint64_t key = keys[c];
      const bool lower = key < leastKey;
      leastKey = lower ? key : leastKey;
      least = lower ? c : least;
    }
    if (last <= leastKey) break;
    keys[i] = leastKey;
    i = least;
  }
  keys[i] = last;
  return top;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Dijkstra

bool StreetDijkstra::Admits(const ERouterStreetEdge& edge, int32_t column) { return edge.Admits(column); }

float StreetDijkstra::EdgeCost(const ERouterStreetEdge& edge, int32_t column, int32_t costMode) {
  return edge.GetCost(column, costMode);
}

bool StreetDijkstra::Run(const ERouterStreetGraph& graph, const std::vector<int32_t>& starts,
                         const std::vector<int32_t>& targets, int32_t column, int32_t costMode,
                         std::vector<int32_t>& chain, float* cost) {
  chain.clear();
  const int32_t count = graph.GetNodeCount();
  // The edges open to the column with their costs, packed per node in the graph's edge order.
  const ERouterStreetArcs& arcs = graph.GetArcs(column, costMode);
  // Per node what this run knows of it. A node's entry counts only when its stamp is the run's,
  // so a run starts without clearing the array; the stamps start again from 1 when they wrap.
  // The previous node is the first one that reached the best cost (only a strict improvement
  // replaces it).
  struct Known {
    uint32_t stamp;
    float best;
    int32_t previous;
    uint8_t closed;
    uint8_t target;
  };
  // The scratch of the main thread's searches, kept between calls.
  static std::vector<uint64_t> heapScratch;
  static std::vector<Known> knownScratch;
  static uint32_t stampScratch = 0;
  if (knownScratch.size() < static_cast<size_t>(count))
    knownScratch.resize(static_cast<size_t>(count), Known{0, 0.0f, -1, 0, 0});
  if (++stampScratch == 0) {
    for (Known& k : knownScratch) k.stamp = 0;
    stampScratch = 1;
  }
  // Worked on through locals, so the loop keeps them in registers.
  std::vector<uint64_t> heap;
  heap.swap(heapScratch);
  heap.clear();
  Known* const known = knownScratch.data();
  const uint32_t stamp = stampScratch;
  const auto at = [known, stamp](int32_t node) -> Known& {
    Known& k = known[node];
    if (k.stamp != stamp) k = Known{stamp, std::numeric_limits<float>::infinity(), -1, 0, 0};
    return k;
  };
  bool found = false;
  for (int32_t t : targets)
    if (t >= 0 && t < count) at(t).target = 1;
  for (int32_t s : starts) {
    if (s < 0 || s >= count) continue;
    Known& k = at(s);
    if (!(0.0f < k.best)) continue;
    k.best = 0.0f;
    StreetHeapPush(heap, StreetHeapKey(0.0f, s));
  }
  // The cheapest node first, among equal costs the lower node. A node is pushed only when its
  // cost improves on the best known one; the entries an improvement made stale come out after
  // the node was closed and are skipped.
  while (!heap.empty()) {
    const int32_t node = static_cast<int32_t>(static_cast<uint32_t>(StreetHeapPop(heap)));
    Known& closed = known[node];
    if (closed.closed != 0) continue;
    closed.closed = 1;
    if (closed.target != 0) {
      for (int32_t n = node; n != -1; n = known[n].previous) chain.push_back(n);
      if (cost != nullptr) *cost = closed.best;
      found = true;
      break;
    }
    const float reached = closed.best;
    for (const ERouterStreetArcs::Arc* arc = arcs.Begin(node); arc != arcs.End(node); ++arc) {
      Known& next = at(arc->target);
      if (next.closed != 0) continue;
      const float c = reached + arc->cost;
      if (!(c < next.best)) continue;
      next.best = c;
      next.previous = node;
      StreetHeapPush(heap, StreetHeapKey(c, arc->target));
    }
  }
  heapScratch.swap(heap);
  return found;
}

// ---------------------------------------------------------------------------------------------
// Construction

ERouterStreetSearch::ERouterStreetSearch() : ERouterSearch(kStreet) {}

ERouterStreetSearch::ERouterStreetSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                         int32_t flags, int32_t streetType, int32_t costMode)
    : ERouterSearch(kStreet, object, start, target, flags), mStreetType(streetType), mCostMode(costMode) {
  if (mState != kComputing) return;
  mStartMatch = FindStreetPosition(mStartPosition, mStartNodeA, mStartNodeB);
  if (mStartMatch == kNoMatch) {
    mState = kFailed;
    return;
  }
  mTargetMatch = FindStreetPosition(mTarget->GetPoint(0), mTargetNodeA, mTargetNodeB);
  if (mTargetMatch == kNoMatch) mState = kFailed;
}

ERouterStreetSearch::~ERouterStreetSearch() = default;

const ERouterStreetGraph* ERouterStreetSearch::Graph() const {
  const ERouteFinder* finder = ERouteFinder::Get();
  return finder != nullptr ? finder->GetEnvironment().GetStreetGraph(mStreetType) : nullptr;
}

namespace {

// The score of the edge node→target for the point (3D distance to the point of the edge nearest
// in the xy plane, height differences above the tolerance ten-fold) and that point.
float StreetNearestScore(const eng::Vec3& q, const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& c) {
  c = ClosestPointOnSegment2D(q, from, to);
  float score = (q - c).Length();
  const float dz = std::fabs(q.z - c.z);
  // A street far above or below counts as far away.
  if (dz > ERouterStreetSearch::kHeightTolerance) score += 10.0f * dz;
  return score;
}

ERouterStreetSearch::Nearest StreetNearestOf(int32_t i, int32_t t, const eng::Vec3& from, const eng::Vec3& to,
                                             const eng::Vec3& c) {
  using Search = ERouterStreetSearch;
  if (c == from) return {Search::kAtNode, i, -1, i, t, c};
  if (!(c == to)) return {Search::kOnEdge, i, t, i, t, c};
  return {Search::kAtNode, t, -1, i, t, c};
}

// Scores above this match nothing.
constexpr float kStreetNoMatchScore = 1e30f;

}  // namespace

ERouterStreetSearch::Nearest ERouterStreetSearch::FindNearestByScan(const ERouterStreetGraph& graph,
                                                                    const eng::Vec3& q) {
  Nearest best;
  float bestScore = kStreetNoMatchScore;
  for (int32_t i = 0; i < graph.GetNodeCount(); ++i) {
    const ERouterStreetNode& node = graph.GetNode(i);
    for (int e = 0; e < node.GetEdgeCount(); ++e) {
      const int32_t t = node.GetEdge(e).mTarget;
      const eng::Vec3& target = graph.GetNode(t).GetPosition();
      eng::Vec3 c;
      const float score = StreetNearestScore(q, node.GetPosition(), target, c);
      if (!(score < bestScore)) continue;
      bestScore = score;
      best = StreetNearestOf(i, t, node.GetPosition(), target, c);
    }
  }
  return best;
}

ERouterStreetSearch::Nearest ERouterStreetSearch::FindNearest(const ERouterStreetGraph& graph, const eng::Vec3& q) {
  const ERouterStreetEdgeIndex& index = graph.GetEdgeIndex();
  Nearest best;
  if (index.IsEmpty()) return best;
  float bestScore = kStreetNoMatchScore;
  int32_t bestOrder = -1;
  // A score is at least the distance in the xy plane, so the cells are visited in square rings
  // round the point's cell until every cell not visited yet lies farther than the best score.
  // Equal scores go to the edge a scan over every edge would meet first.
  const int32_t cx = index.CellX(q.x);
  const int32_t cy = index.CellY(q.y);
  const int32_t lastX = index.GetCellsX() - 1;
  const int32_t lastY = index.GetCellsY() - 1;
  const float size = index.GetCellSize();
  const auto visit = [&](int32_t x, int32_t y) {
    for (const ERouterStreetEdgeIndex::EdgeRef* ref = index.CellBegin(x, y); ref != index.CellEnd(x, y); ++ref) {
      if (bestOrder >= 0 && ref->order == bestOrder) continue;
      const ERouterStreetNode& node = graph.GetNode(ref->node);
      const int32_t t = node.GetEdge(ref->edge).mTarget;
      const eng::Vec3& target = graph.GetNode(t).GetPosition();
      eng::Vec3 c;
      const float score = StreetNearestScore(q, node.GetPosition(), target, c);
      if (!(score < bestScore || (score == bestScore && ref->order < bestOrder))) continue;
      bestScore = score;
      bestOrder = ref->order;
      best = StreetNearestOf(ref->node, t, node.GetPosition(), target, c);
    }
  };
  for (int32_t ring = 0;; ++ring) {
    const int32_t x0 = cx - ring, x1 = cx + ring, y0 = cy - ring, y1 = cy + ring;
    for (int32_t x = std::max(x0, 0); x <= std::min(x1, lastX); ++x) {
      if (y0 >= 0) visit(x, y0);
      if (y1 <= lastY && y1 != y0) visit(x, y1);
    }
    for (int32_t y = std::max(y0 + 1, 0); y <= std::min(y1 - 1, lastY); ++y) {
      if (x0 >= 0) visit(x0, y);
      if (x1 <= lastX && x1 != x0) visit(x1, y);
    }
    // The nearest a cell outside the rings visited can be, on each side the grid goes on.
    constexpr float kBeyond = std::numeric_limits<float>::infinity();
    float bound = kBeyond;
    if (x0 > 0) bound = std::min(bound, std::max(0.0f, q.x - index.CellMinX(x0)));
    if (x1 < lastX) bound = std::min(bound, std::max(0.0f, index.CellMinX(x1) + size - q.x));
    if (y0 > 0) bound = std::min(bound, std::max(0.0f, q.y - index.CellMinY(y0)));
    if (y1 < lastY) bound = std::min(bound, std::max(0.0f, index.CellMinY(y1) + size - q.y));
    // A little short of the bound, so that rounding in the scores cannot hide an equal one.
    if (bound == kBeyond || bestScore < bound * 0.9999f) break;
  }
  return best;
}

bool ERouterStreetSearch::FindNearestLanePoint(const ERouterStreetGraph& graph, const eng::Vec3& q, bool sideFlag,
                                               eng::Vec3& out) {
  const Nearest nearest = FindNearest(graph, q);
  if (nearest.match == kNoMatch) return false;
  const ERouterStreetEdge* edge = FindEdge(&graph, nearest.edgeFrom, nearest.edgeTo);
  const eng::Vec3 d = graph.GetNode(nearest.edgeTo).GetPosition() - graph.GetNode(nearest.edgeFrom).GetPosition();
  const float length = d.Length();
  out = nearest.point;
  if (edge != nullptr && length > 0.0f) out = out + Perp(d * (1.0f / length), sideFlag) * edge->mLaneOffset;
  return true;
}

int32_t ERouterStreetSearch::FindStreetPosition(const eng::Vec4& point, int32_t& nodeA, int32_t& nodeB) const {
  const ERouterStreetGraph* graph = Graph();
  if (graph == nullptr) return kNoMatch;
  const Nearest nearest = FindNearest(*graph, Xyz(point));
  if (nearest.match != kNoMatch) {
    nodeA = nearest.nodeA;
    nodeB = nearest.nodeB;
  }
  return nearest.match;
}

float ERouterStreetSearch::GetEdgeWidth(int32_t from, int32_t to) const {
  const ERouterStreetEdge* edge = FindEdge(Graph(), from, to);
  if (edge == nullptr) {
    BLConsolePrintf("?no street segment found between nodes %d and %d", from, to);
    return 0.0f;
  }
  return edge->mLaneOffset;
}

float ERouterStreetSearch::GetEdgeTimeCost(int32_t from, int32_t to) const {
  const ERouterStreetEdge* edge = FindEdge(Graph(), from, to);
  if (edge == nullptr) {
    BLConsolePrintf("?no street segment found between nodes %d and %d", from, to);
    return 0.0f;
  }
  return edge->GetTimeCost(mTerrainClass);
}

bool ERouterStreetSearch::ObjectGone() const {
  if (mObject == nullptr) return true;
  const EScene* scene = EScene::Get();
  return scene == nullptr || scene->FindGenericObject(mObjectId) != mObject;
}

// ---------------------------------------------------------------------------------------------
// The search

void ERouterStreetSearch::Compute(double /*seconds*/) {
  if (mState != kComputing) return;
  if (ObjectGone()) {
    mState = kFailedCanceled;
    return;
  }
  const ERouterStreetGraph* graph = Graph();
  std::vector<int32_t> starts{mStartNodeA};
  if (mStartMatch == kOnEdge) starts.push_back(mStartNodeB);
  std::vector<int32_t> targets{mTargetNodeA};
  if (mTargetMatch == kOnEdge) targets.push_back(mTargetNodeB);
  // A loaded search whose nodes the graph no longer has finds nothing.
  const int32_t count = graph != nullptr ? graph->GetNodeCount() : 0;
  for (const std::vector<int32_t>* set : {&starts, &targets}) {
    for (int32_t n : *set) {
      if (n < 0 || n >= count) {
        mState = kFailed;
        return;
      }
    }
  }
  // Start and target touching the same node: there is no street route between them.
  for (int32_t s : starts) {
    for (int32_t t : targets) {
      if (s == t) {
        mState = kFailed;
        return;
      }
    }
  }
  std::vector<int32_t> back;
  if (!StreetDijkstra::Run(*graph, starts, targets, mTerrainClass, mCostMode, back) || back.size() <= 1) {
    mState = kFailed;
    return;
  }
  // From the start node to the end node.
  mChain.assign(back.rbegin(), back.rend());
  BuildLanePoints();
  if ((mFlags & kPathCost) != 0) {
    float cost = 0.0f;
    for (size_t i = 0; i + 1 < mChain.size(); ++i) cost += GetEdgeTimeCost(mChain[i], mChain[i + 1]);
    if ((mFlags & kExactEnds) != 0 && mLanePoints.size() >= 2) {
      const size_t n = mLanePoints.size();
      cost += (Xyz(mLanePoints[1]) - Xyz(mLanePoints[0])).Length();
      cost += (Xyz(mLanePoints[n - 1]) - Xyz(mLanePoints[n - 2])).Length();
    }
    mPathCost = cost;
  }
  BuildPath(mLanePoints, mPath);
  mState = kSuccess;
}

int32_t ERouterStreetSearch::GetResult(ERouterPath& out) {
  if (mState == kSuccess || mState == kSuccessWithLimit) out.Assign(mPath);
  return mState;
}

void ERouterStreetSearch::DebugDraw() {
  mPath.DebugDraw(255, 255, 0, false, false, false, false, false);
  const char* text = GetStateText(mState);
  if (text[0] != '\0') eng::GetMessageQueue3D().Add(Xyz(mStartPosition), text);
}

// ---------------------------------------------------------------------------------------------
// The saved form

bool ERouterStreetSearch::SerializeTo(BLArchive& archive) const {
  if (!ERouterSearch::SerializeTo(archive)) return false;
  archive.WriteInt32(mStartMatch);
  archive.WriteInt32(mStartNodeA);
  archive.WriteInt32(mStartNodeB);
  archive.WriteInt32(mTargetMatch);
  archive.WriteInt32(mTargetNodeA);
  archive.WriteInt32(mTargetNodeB);
  archive.WriteInt32(mStreetType);
  archive.WriteInt32(mCostMode);
  archive.WriteFloat(mPathCost);
  return !archive.HasFailed();
}

bool ERouterStreetSearch::SerializeFrom(BLArchive& archive) {
  if (!ERouterSearch::SerializeFrom(archive)) {
    BLConsolePrintf("ERouterStreetSearch::SerializeFrom failed ");
    return false;
  }
  int32_t values[8] = {0, -1, -1, 0, -1, -1, 0, 0};
  float pathCost = 0.0f;
  for (int32_t& v : values) {
    if (archive.ReadInt32(v) == 0) return RefuseStreetSearch(archive, "the record is cut short");
  }
  if (archive.ReadFloat(pathCost) == 0) return RefuseStreetSearch(archive, "the record is cut short");
  const auto inRange = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
  if (!inRange(values[0], kNoMatch, kOnEdge) || !inRange(values[3], kNoMatch, kOnEdge))
    return RefuseStreetSearch(archive, "no such match");
  for (int i : {1, 2, 4, 5}) {
    if (values[i] < -1) return RefuseStreetSearch(archive, "a node index below -1");
  }
  if (!inRange(values[6], 0, ERouterEnvironment::kStreetTypeCount - 1)) return RefuseStreetSearch(archive, "no such street type");
  if (!inRange(values[7], 0, 2)) return RefuseStreetSearch(archive, "no such cost mode");
  if (!std::isfinite(pathCost)) return RefuseStreetSearch(archive, "the path cost is not finite");
  mStartMatch = values[0];
  mStartNodeA = values[1];
  mStartNodeB = values[2];
  mTargetMatch = values[3];
  mTargetNodeA = values[4];
  mTargetNodeB = values[5];
  mStreetType = values[6];
  mCostMode = values[7];
  mPathCost = pathCost;
  mChain.clear();
  mLanePoints.clear();
  return true;
}

// ---------------------------------------------------------------------------------------------
// The debug command

bool StreetSearchCommand(const BLString& args) {
  float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  char extra = 0;
  const bool four = std::sscanf(args.GetText(), "%f %f %f %f %c", &v[0], &v[1], &v[2], &v[3], &extra) == 4;
  if (!four) v[0] = v[1] = v[2] = v[3] = 0.0f;
  const eng::Vec3 start{v[0], v[1], -780.0f};
  const eng::Vec3 goal{v[2], v[3], -780.0f};
  PrototypeManager* manager = PrototypeManager::Get();
  Prototype* prototype = manager != nullptr ? manager->GetPrototype(BLWString(kRouteTimingPrototype)) : nullptr;
  if (prototype == nullptr) {
    BLConsolePrintf("?no prototype found");
    return false;
  }
  EScene* scene = EScene::Get();
  ERouteFinder* finder = ERouteFinder::Get();
  if (scene == nullptr || finder == nullptr) return false;
  EGenericObject* made = scene->CreateObjectFromPrototype(prototype, -1);
  if (made == nullptr) return false;
  auto* vehicle = dynamic_cast<EGenericObject*>(scene->AddActor(made, false));
  if (vehicle == nullptr) return false;
  vehicle->SetPositionVector(start);
  const EPointTarget target({goal.x, goal.y, goal.z, 1.0f});
  finder->StartStreetSearch(vehicle, ETransform{vehicle->mPosition, vehicle->mRotation}, &target, 0,
                            ST_CARSTREET, 0);
  finder->Update();
  return true;
}
