#include "game/routefinder/street_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>
#include <tuple>
#include <unordered_set>

#include "baselib/cvar.h"
#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/routefinder/collision_grid.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_world.h"

BLCVar zq_rf_showstreetpos("zq_rf_showstreetpos", false);

namespace {

constexpr float kMaxPieceLength = 1000.0f;
constexpr float kTerrainFollow = 10.0f;     // ends this close to the terrain make inner ends follow it
constexpr float kMaxJunctionStep = 250.0f;  // a larger height difference at a crossing is an overpass
constexpr float kClusterXY = 50.0f;
constexpr float kClusterZ = 250.0f;
constexpr float kStreetSampleStep = 50.0f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Edges and nodes

float ERouterStreetEdge::GetTimeCost(int column) const { return mLength / mAveraged.GetColumn(column); }

bool ERouterStreetEdge::Admits(int column) const {
  return mTerrainClass == nullptr || mTerrainClass->GetColumn(column) > 0.0f;
}

int ERouterStreetNode::AddEdge(int32_t target, float laneOffset, const TerrainClass* terrainClass,
                               const ERouterStreetNode& targetNode, const CollisionGrid* terrainGrid) {
  for (size_t i = 0; i < mEdges.size(); ++i)
    if (mEdges[i].mTarget == target) return static_cast<int>(i);
  ERouterStreetEdge edge;
  edge.mTarget = target;
  edge.mLaneOffset = laneOffset;
  edge.mTerrainClass = terrainClass;
  edge.mFrom = mPosition;
  edge.mTo = targetNode.mPosition;
  edge.mLength = (edge.mTo - edge.mFrom).Length();
  const int samples = 1 + static_cast<int>(edge.mLength / kStreetSampleStep);
  for (int column = 0; column < TerrainClass::kColumnCount; ++column) {
    float sum = 0.0f;
    int count = 0;
    for (int k = 0; k < samples; ++k) {
      const eng::Vec3 p = edge.mFrom + (edge.mTo - edge.mFrom) * (static_cast<float>(k) / static_cast<float>(samples));
      const float v = terrainGrid != nullptr ? terrainGrid->GetTerrainValue(column, p) : 1.0f;
      if (v > 0.0f) {
        sum += v;
        ++count;
      }
    }
    edge.mAveraged.SetColumn(column, count > 0 ? sum / static_cast<float>(count) : 1.0f);
  }
  mEdges.push_back(std::move(edge));
  return static_cast<int>(mEdges.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// Streets

void ERouterStreetGraph::BuildStreetSegments(int32_t street, std::vector<ERouterStreetSegment>& out) {
  const RouterStreetFacts facts = GetRouterWorld().GetStreetFacts(street);
  const size_t n = facts.points.size();
  if (n < 2) return;
  // A street with a point that is no number is left out whole: its pieces could not be ordered.
  for (const eng::Vec3& p : facts.points)
    if (!Finite(p)) return;
  auto laneOffset = [&](size_t k) {
    if (facts.laneOffsets.size() != n) return 0.0f;
    return facts.laneOffsets[k == 0 ? 1 : k];  // the first point reads the second's offset
  };
  for (size_t k = 0; k + 1 < n; ++k)
    out.push_back(ERouterStreetSegment{facts.points[k], facts.points[k + 1], laneOffset(k), facts.terrainClass});
}

void ERouterStreetGraph::AddStreet(int32_t street, bool rebuild) {
  if (mStreets.count(street) == 0) {
    std::vector<ERouterStreetSegment> segments;
    BuildStreetSegments(street, segments);
    mStreets.emplace(street, std::move(segments));
  }
  if (rebuild) Rebuild();
}

void ERouterStreetGraph::UpdateStreet(int32_t street, bool rebuild) {
  std::vector<ERouterStreetSegment> segments;
  BuildStreetSegments(street, segments);
  mStreets[street] = std::move(segments);
  if (rebuild) Rebuild();
}

void ERouterStreetGraph::RemoveStreet(int32_t street, bool rebuild) {
  if (mStreets.erase(street) == 0) return;
  if (rebuild) Rebuild();
}

void ERouterStreetGraph::Clear() {
  mStreets.clear();
  mSegments.clear();
  mNodes.clear();
  mEdgeIndexDue = true;
  mArcs.clear();
}

const ERouterStreetEdgeIndex& ERouterStreetGraph::GetEdgeIndex() const {
  if (mEdgeIndexDue) {
    mEdgeIndex.Build(*this);
    mEdgeIndexDue = false;
  }
  return mEdgeIndex;
}

const ERouterStreetArcs& ERouterStreetGraph::GetArcs(int32_t column, int32_t costMode) const {
  const uint32_t generation = TerrainClassRegistry::GetGeneration();
  ERouterStreetArcs* arcs = nullptr;
  for (const std::unique_ptr<ERouterStreetArcs>& known : mArcs) {
    if (known->mColumn == column && known->mCostMode == costMode) arcs = known.get();
  }
  if (arcs != nullptr && arcs->mClassGeneration == generation) return *arcs;
  if (arcs == nullptr) arcs = mArcs.emplace_back(std::make_unique<ERouterStreetArcs>()).get();
  arcs->mColumn = column;
  arcs->mCostMode = costMode;
  arcs->mClassGeneration = generation;
  arcs->mFirst.clear();
  arcs->mArcs.clear();
  const int32_t count = GetNodeCount();
  arcs->mFirst.reserve(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i < count; ++i) {
    arcs->mFirst.push_back(static_cast<uint32_t>(arcs->mArcs.size()));
    const ERouterStreetNode& node = GetNode(i);
    for (int e = 0; e < node.GetEdgeCount(); ++e) {
      const ERouterStreetEdge& edge = node.GetEdge(e);
      if (!edge.Admits(column) || edge.mTarget < 0 || edge.mTarget >= count) continue;
      arcs->mArcs.push_back({edge.mTarget, edge.GetCost(column, costMode)});
    }
  }
  arcs->mFirst.push_back(static_cast<uint32_t>(arcs->mArcs.size()));
  return *arcs;
}

void ERouterStreetGraph::RebuildFromScene(int streetType) {
  Clear();
  std::vector<int32_t> streets;
  GetRouterWorld().GetStreetIds(streets);
  for (const int32_t street : streets)
    if (GetRouterWorld().GetStreetFacts(street).type == streetType) AddStreet(street, true);
}

void ERouterStreetGraph::Rebuild() {
  if (mDeferDepth > 0) {
    mRebuildDue = true;
    return;
  }
  ++mRebuilds;
  SplitSegments();
  BuildNodes();
}

void ERouterStreetGraph::EndDeferredRebuilds() {
  if (mDeferDepth == 0 || --mDeferDepth > 0 || !mRebuildDue) return;
  mRebuildDue = false;
  Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Splitting and the sweep

void ERouterStreetGraph::SplitIntoPieces(const std::vector<ERouterStreetSegment>& segments,
                                         std::vector<ERouterStreetSegment>& pieces) {
  const RouterWorld& world = GetRouterWorld();
  for (const ERouterStreetSegment& s : segments) {
    const float length = (s.end - s.start).Length();
    if (length <= kMaxPieceLength) {
      pieces.push_back(s);
    } else {
      const int n = static_cast<int>(length / kMaxPieceLength) + 1;
      const bool onTerrain = std::fabs(s.start.z - world.GetTerrainHeight(s.start.x, s.start.y)) < kTerrainFollow &&
                             std::fabs(s.end.z - world.GetTerrainHeight(s.end.x, s.end.y)) < kTerrainFollow;
      eng::Vec3 from = s.start;
      for (int k = 1; k <= n; ++k) {
        eng::Vec3 to = k == n ? s.end : s.start + (s.end - s.start) * (static_cast<float>(k) / static_cast<float>(n));
        if (k < n && onTerrain) to.z = world.GetTerrainHeight(to.x, to.y);
        pieces.push_back(ERouterStreetSegment{from, to, s.laneOffset, s.terrainClass});
        from = to;
      }
    }
  }
  for (ERouterStreetSegment& p : pieces)
    if (p.start.x > p.end.x || (p.start.x == p.end.x && p.start.y > p.end.y)) std::swap(p.start, p.end);
}

namespace {

// Where two pieces cross in the ground plane away from their ends (0.01): the point on the
// lower one with its height, and the upper one's height there. False for no crossing, an
// overlap, or a crossing at an end.
bool CrossInPlane(const ERouterStreetSegment& lower, const ERouterStreetSegment& upper, eng::Vec3& point, float& upperZ) {
  eng::Vec3 a, b;
  if (IntersectSegments2D(lower.start, lower.end, upper.start, upper.end, a, b) != 1) return false;
  if (IsNearSegmentEnd(lower.start, lower.end, a) || IsNearSegmentEnd(upper.start, upper.end, a)) return false;
  // The upper piece's height at the crossing.
  const float dx = upper.end.x - upper.start.x, dy = upper.end.y - upper.start.y;
  float s = std::fabs(dx) >= std::fabs(dy) ? (dx != 0.0f ? (a.x - upper.start.x) / dx : 0.0f) : (a.y - upper.start.y) / dy;
  s = std::clamp(s, 0.0f, 1.0f);
  upperZ = upper.start.z + s * (upper.end.z - upper.start.z);
  point = a;
  return true;
}

// Which side of the line through a piece (in its direction) the point lies on, in double
// precision: 1 left (above, for a piece running towards larger x), −1 right, 0 on it.
int SideOf(const ERouterStreetSegment& piece, const eng::Vec3& point) {
  const double dx = double(piece.end.x) - piece.start.x, dy = double(piece.end.y) - piece.start.y;
  const double c = dx * (double(point.y) - piece.start.y) - dy * (double(point.x) - piece.start.x);
  return c > 0.0 ? 1 : (c < 0.0 ? -1 : 0);
}

// Whether the lower piece passes strictly from below the upper piece to above it (touching ends
// do not count), and where. This decides only the order of the sweep's status, not where pieces
// are cut: a pair that lies the other way round already is past its crossing.
bool CrossesUpward(const ERouterStreetSegment& lower, const ERouterStreetSegment& upper, eng::Vec3& point) {
  if (SideOf(lower, upper.start) <= 0 || SideOf(lower, upper.end) >= 0) return false;
  if (SideOf(upper, lower.start) >= 0 || SideOf(upper, lower.end) <= 0) return false;
  const double px = lower.start.x, py = lower.start.y, ux = double(lower.end.x) - px, uy = double(lower.end.y) - py;
  const double qx = upper.start.x, qy = upper.start.y, vx = double(upper.end.x) - qx, vy = double(upper.end.y) - qy;
  const double t = (vx * (py - qy) - vy * (px - qx)) / (ux * vy - uy * vx);
  point = eng::Vec3{static_cast<float>(px + t * ux), static_cast<float>(py + t * uy),
                    static_cast<float>(lower.start.z + t * (double(lower.end.z) - lower.start.z))};
  return true;
}

}  // namespace

bool ERouterStreetGraph::TestCrossing(const ERouterStreetSegment& lower, const ERouterStreetSegment& upper,
                                      eng::Vec3& point) {
  float upperZ = 0.0f;
  eng::Vec3 at;
  if (!CrossInPlane(lower, upper, at, upperZ) || std::fabs(at.z - upperZ) > kMaxJunctionStep) return false;
  point = at;
  return true;
}

namespace {

struct SweepEvent {
  int kind = 0;  // 0 a piece starts, 1 a piece ends, 2 two pieces cross at a junction, 3 they cross without one
  eng::Vec3 point;
  int32_t piece = -1;
  int32_t upper = -1;  // the other piece of a crossing
  // Where the event stands in the sweep: its point, except that a crossing never comes before
  // the later start nor after the earlier end of its two pieces (by x, then y). A crossing
  // computed in floats can land a rounding step outside a nearly upright piece, and would
  // otherwise come after that piece has left the status.
  eng::Vec3 key;
};

// Whether a comes before b in the sweep: by x, then y.
bool SweepsBefore(const eng::Vec3& a, const eng::Vec3& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

SweepEvent CrossingEvent(int kind, const eng::Vec3& point, int32_t lower, int32_t upper,
                         const ERouterStreetSegment& a, const ERouterStreetSegment& b) {
  const eng::Vec3& first = SweepsBefore(a.start, b.start) ? b.start : a.start;
  const eng::Vec3& last = SweepsBefore(a.end, b.end) ? a.end : b.end;
  eng::Vec3 key = point;
  if (SweepsBefore(key, first)) key = first;
  if (SweepsBefore(last, key)) key = last;
  return SweepEvent{kind, point, lower, upper, key};
}

// The heap's order: by x, then y, then crossings before ends before starts (a crossing at a
// piece's end happened while the piece was still there, and a street's next piece starts where
// its last one ends); the first out is the smallest.
struct EventAfter {
  static int Rank(int kind) { return kind == 0 ? 2 : (kind == 1 ? 1 : 0); }
  bool operator()(const SweepEvent& a, const SweepEvent& b) const {
    if (a.key.x != b.key.x) return a.key.x > b.key.x;
    if (a.key.y != b.key.y) return a.key.y > b.key.y;
    return Rank(a.kind) > Rank(b.kind);
  }
};

}  // namespace

void ERouterStreetGraph::SweepPieces(std::vector<ERouterStreetSegment> pieces, std::vector<ERouterStreetSegment>& out,
                                     std::vector<Crossing>* crossings) {
  std::priority_queue<SweepEvent, std::vector<SweepEvent>, EventAfter> queue;
  for (size_t i = 0; i < pieces.size(); ++i) {
    queue.push(SweepEvent{0, pieces[i].start, static_cast<int32_t>(i), -1, pieces[i].start});
    queue.push(SweepEvent{1, pieces[i].end, static_cast<int32_t>(i), -1, pieces[i].end});
  }
  std::vector<int32_t> status;
  std::vector<bool> dropped(pieces.size(), false);
  std::unordered_set<uint64_t> tested;
  float sweepX = 0.0f;
  auto yAt = [&](int32_t piece) {
    const ERouterStreetSegment& p = pieces[static_cast<size_t>(piece)];
    if (p.start.x == p.end.x) return p.start.y;
    return p.start.y + (sweepX - p.start.x) / (p.end.x - p.start.x) * (p.end.y - p.start.y);
  };
  // The slope in the plane, to order pieces that start at one point (upright pieces rise).
  auto slope = [&](int32_t piece) {
    const ERouterStreetSegment& p = pieces[static_cast<size_t>(piece)];
    const float dx = p.end.x - p.start.x;
    return dx > 0.0f ? (p.end.y - p.start.y) / dx : 1e30f;
  };
  // Every crossing in the plane swaps the two pieces in the status, also where it makes no
  // junction (one passes more than 250 over the other, or the crossing lies within 0.01 of a
  // piece end or outside the junction test's parameter range): only a junction cuts them, but
  // every crossing changes which piece lies below, and the later neighbours depend on that.
  auto test = [&](int32_t lower, int32_t upper) {
    // Keyed without order: after a crossing without a cut the pair lies the other way round and
    // would find its crossing again, behind the sweep line.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(std::min(lower, upper))) << 32) |
                         static_cast<uint32_t>(std::max(lower, upper));
    if (!tested.insert(key).second) return;
    const ERouterStreetSegment& a = pieces[static_cast<size_t>(lower)];
    const ERouterStreetSegment& b = pieces[static_cast<size_t>(upper)];
    eng::Vec3 point;
    if (TestCrossing(a, b, point)) {
      queue.push(CrossingEvent(2, point, lower, upper, a, b));
    } else if (CrossesUpward(a, b, point)) {
      queue.push(CrossingEvent(3, point, lower, upper, a, b));
    }
  };
  auto find = [&](int32_t piece) {
    return static_cast<size_t>(std::find(status.begin(), status.end(), piece) - status.begin());
  };
  while (!queue.empty()) {
    const SweepEvent event = queue.top();
    queue.pop();
    if (event.kind == 0) {
      // A zero-length piece whose end came first is left out.
      if (dropped[static_cast<size_t>(event.piece)]) continue;
      sweepX = event.point.x;
      const float y = yAt(event.piece), rise = slope(event.piece);
      // Pieces through one point at the sweep line are ordered by where they go.
      const auto at = std::partition_point(status.begin(), status.end(), [&](int32_t s) {
        const float ys = yAt(s);
        return std::fabs(ys - y) <= 1e-3f ? slope(s) < rise : ys < y;
      });
      const size_t i = static_cast<size_t>(at - status.begin());
      status.insert(at, event.piece);
      if (i > 0) test(status[i - 1], event.piece);
      if (i + 1 < status.size()) test(event.piece, status[i + 1]);
    } else if (event.kind == 1) {
      const size_t i = find(event.piece);
      if (i == status.size()) {
        dropped[static_cast<size_t>(event.piece)] = true;
        continue;
      }
      status.erase(status.begin() + static_cast<std::ptrdiff_t>(i));
      if (i > 0 && i < status.size()) test(status[i - 1], status[i]);
      out.push_back(pieces[static_cast<size_t>(event.piece)]);
    } else {
      // A crossing whose pieces are no longer neighbours cannot come from a consistent sweep:
      // it is dropped.
      const size_t i = find(event.piece);
      if (i + 1 >= status.size() || status[i + 1] != event.upper) continue;
      ERouterStreetSegment& a = pieces[static_cast<size_t>(event.piece)];
      ERouterStreetSegment& b = pieces[static_cast<size_t>(event.upper)];
      if (event.kind == 3) {
        std::swap(status[i], status[i + 1]);
        if (i > 0) test(status[i - 1], status[i]);
        if (i + 2 < status.size()) test(status[i + 1], status[i + 2]);
        continue;
      }
      out.push_back(ERouterStreetSegment{a.start, event.point, a.laneOffset, a.terrainClass});
      out.push_back(ERouterStreetSegment{b.start, event.point, b.laneOffset, b.terrainClass});
      if (crossings != nullptr) crossings->push_back(Crossing{event.piece, event.upper, event.point});
      a.start = event.point;
      b.start = event.point;
      // From the crossing on, the lower piece runs above the upper one (a pair that left its
      // start already the other way round, within the insertion's tolerance, keeps its order).
      if (SideOf(b, a.end) > 0) std::swap(status[i], status[i + 1]);
      if (i > 0) test(status[i - 1], status[i]);
      if (i + 2 < status.size()) test(status[i + 1], status[i + 2]);
    }
  }
}

void ERouterStreetGraph::SplitSegments() {
  mSegments.clear();
  std::vector<ERouterStreetSegment> all, pieces;
  for (const auto& [street, segments] : mStreets) all.insert(all.end(), segments.begin(), segments.end());
  SplitIntoPieces(all, pieces);
  SweepPieces(std::move(pieces), mSegments);
}

// ---------------------------------------------------------------------------------------------
// Nodes and edges

void ERouterStreetGraph::BuildNodes() {
  mNodes.clear();
  mEdgeIndexDue = true;
  mArcs.clear();
  // The ends as the segments had them; the segments' own ends move to their clusters.
  const size_t count = mSegments.size() * 2;
  std::vector<eng::Vec3> ends(count);
  for (size_t s = 0; s < mSegments.size(); ++s) {
    ends[2 * s] = mSegments[s].start;
    ends[2 * s + 1] = mSegments[s].end;
  }
  auto segmentEnd = [&](size_t entry) -> eng::Vec3& {
    return entry % 2 == 0 ? mSegments[entry / 2].start : mSegments[entry / 2].end;
  };
  using Key = std::tuple<float, float, float>;
  std::map<Key, int32_t> byPosition;
  std::vector<eng::Vec3> positions;
  auto nodeAt = [&](const eng::Vec3& p) {
    if (byPosition.emplace(Key{p.x, p.y, p.z}, static_cast<int32_t>(positions.size())).second) positions.push_back(p);
  };
  // The ends by x, so that an end's neighbours are looked for among those within twice the
  // cluster's reach in x and not among all (a city's twelve thousand ends would otherwise compare
  // pairwise). The exact test below decides as before, and the members are taken in the order of
  // their ends, so that the centres are summed alike. An end without a number for x never
  // clusters (every comparison with it fails) and is left out.
  std::vector<size_t> byX;
  byX.reserve(count);
  for (size_t k = 0; k < count; ++k)
    if (!std::isnan(ends[k].x)) byX.push_back(k);
  std::stable_sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return ends[a].x < ends[b].x; });
  std::vector<char> absorbed(count, 0);
  std::vector<size_t> members;
  for (size_t i = 0; i < count; ++i) {
    if (absorbed[i] != 0) continue;
    const eng::Vec3& e = ends[i];
    members.clear();
    if (!std::isnan(e.x)) {
      const float low = e.x - 2.0f * kClusterXY;
      const float high = e.x + 2.0f * kClusterXY;
      auto it = std::lower_bound(byX.begin(), byX.end(), low, [&](size_t k, float x) { return ends[k].x < x; });
      for (; it != byX.end() && !(ends[*it].x > high); ++it) {
        const size_t j = *it;
        if (j <= i || absorbed[j] != 0) continue;
        const eng::Vec3& f = ends[j];
        if (std::fabs(f.x - e.x) < kClusterXY && std::fabs(f.y - e.y) < kClusterXY && std::fabs(f.z - e.z) < kClusterZ)
          members.push_back(j);
      }
      std::sort(members.begin(), members.end());
    }
    if (members.empty()) {
      nodeAt(e);
      continue;
    }
    eng::Vec3 sum = e;
    for (const size_t j : members) sum += ends[j];
    const eng::Vec3 centre = sum / static_cast<float>(members.size() + 1);
    nodeAt(centre);
    segmentEnd(i) = centre;
    for (const size_t j : members) {
      absorbed[j] = 1;
      segmentEnd(j) = centre;
    }
  }
  mNodes.reserve(positions.size());
  for (const eng::Vec3& p : positions) mNodes.push_back(std::make_unique<ERouterStreetNode>(p));
  for (const ERouterStreetSegment& s : mSegments) {
    const int32_t a = byPosition.at(Key{s.start.x, s.start.y, s.start.z});
    const int32_t b = byPosition.at(Key{s.end.x, s.end.y, s.end.z});
    mNodes[static_cast<size_t>(a)]->AddEdge(b, s.laneOffset, s.terrainClass, *mNodes[static_cast<size_t>(b)], mTerrainGrid);
    mNodes[static_cast<size_t>(b)]->AddEdge(a, s.laneOffset, s.terrainClass, *mNodes[static_cast<size_t>(a)], mTerrainGrid);
  }
  if (GetRouterWorld().EditorExists()) mConnected = IsConnected();
}

bool ERouterStreetGraph::IsConnected() const {
  if (mNodes.empty()) return true;
  std::vector<bool> seen(mNodes.size(), false);
  std::vector<int32_t> open{0};
  seen[0] = true;
  size_t reached = 1;
  while (!open.empty()) {
    const int32_t n = open.back();
    open.pop_back();
    const ERouterStreetNode& node = *mNodes[static_cast<size_t>(n)];
    for (int e = 0; e < node.GetEdgeCount(); ++e) {
      const int32_t t = node.GetEdge(e).mTarget;
      if (seen[static_cast<size_t>(t)]) continue;
      seen[static_cast<size_t>(t)] = true;
      ++reached;
      open.push_back(t);
    }
  }
  return reached == mNodes.size();
}

// ---------------------------------------------------------------------------------------------
// Debug drawing

namespace {

// The point lifted to 2 above the terrain when it lies within 10 of it.
eng::Vec3 DrawnPosition(eng::Vec3 p) {
  const float h = GetRouterWorld().GetTerrainHeight(p.x, p.y);
  if (std::fabs(p.z - h) < kTerrainFollow) p.z = h + 2.0f;
  return p;
}

bool Inside(float x, float y) { return x >= 0.0f && x < 1.0f && y >= 0.0f && y < 1.0f; }

// Both ends project and lie not beyond one border, or only one projects and lies on screen.
bool SegmentShown(const eng::Vec3& a, const eng::Vec3& b) {
  const RouterWorld& world = GetRouterWorld();
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  const bool pa = world.ProjectToScreen(a, ax, ay), pb = world.ProjectToScreen(b, bx, by);
  if (pa && pb)
    return !((ax < 0.0f && bx < 0.0f) || (ax >= 1.0f && bx >= 1.0f) || (ay < 0.0f && by < 0.0f) ||
             (ay >= 1.0f && by >= 1.0f));
  if (pa) return Inside(ax, ay);
  if (pb) return Inside(bx, by);
  return false;
}

}  // namespace

void ERouterStreetGraph::DebugDraw() const {
  const RouterWorld& world = GetRouterWorld();
  const bool labels = zq_rf_showstreetpos.GetBool();
  const TerrainClass* freelyAccessible = world.FindTerrainClass("Freely accessible");
  const eng::Color white{255, 255, 255, 255}, red{255, 0, 0, 255}, orange{255, 160, 0, 255};
  for (size_t i = 0; i < mNodes.size(); ++i) {
    const ERouterStreetNode& node = *mNodes[i];
    const eng::Vec3 p = DrawnPosition(node.GetPosition());
    float x = 0.0f, y = 0.0f;
    if (world.ProjectToScreen(p, x, y) && Inside(x, y)) {
      eng::GetLineQueue().Add(p, p + eng::Vec3{0.0f, 0.0f, 50.0f}, white, 2.0f);
      if (labels) {
        char text[96];
        std::snprintf(text, sizeof(text), "%d: %.1f, %.1f, %.1f,", static_cast<int>(i), static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z));
        eng::GetMessageQueue3D().Add(p, text);
      }
    }
    for (int e = 0; e < node.GetEdgeCount(); ++e) {
      const ERouterStreetEdge& edge = node.GetEdge(e);
      const eng::Vec3 q = DrawnPosition(mNodes[static_cast<size_t>(edge.mTarget)]->GetPosition());
      if (!SegmentShown(p, q)) continue;
      const bool free = freelyAccessible != nullptr && edge.mTerrainClass == freelyAccessible;
      eng::GetLineQueue().Add(p, q, free ? red : orange, 2.0f);
    }
  }
}
