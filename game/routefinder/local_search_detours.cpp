// Detours of the free-terrain search: when a move is blocked by an obstacle, nodes are made beside
// the obstacle's corners (its silhouette corners as seen from the move's start, the ends of its
// nearest edge when it is concave, or the next corner of a walk already going round it) and
// linked between the move's start and end nodes, so that later candidates go round it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/objects/generic_object.h"
#include "game/routefinder/local_search_rules.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_target.h"

using localsearch::Fold;
using localsearch::Yaw;

namespace {

constexpr float kTangentTolerance = 0.001f;
constexpr float kSnapHeight = 150.0f;
constexpr float kFarAway = 1000000.0f;
// The detour code of a goal offered lying along a side (corner codes are 0 and up, the step-out
// nodes' codes without an obstacle -2 and -3).
constexpr int32_t kGoalAlongSideCode = -4;

// What every detour of one blocked item shares.
struct DetourContext {
  ERouterLocalSearch& search;
  const SearchItem& item;
  ECollisionObject& obstacle;
  eng::Vec3 s;
  float centreZ;
  eng::Vec3 objectAt;

  // The corner pushed out by the corner offset, at the box centre's height, snapped to the ground.
  eng::Vec3 CornerPoint(int corner) {
    eng::Vec3 point = obstacle.GetOutline().GetOffsetCorner(corner, search.GetCornerOffset(), true);
    point.z = centreZ;
    SnapPointToGround(point, kSnapHeight);
    return point;
  }
  // Whether the corner is tried for the first time from here.
  bool FirstTry(int corner) {
    const DetourKey key{item.start.position, item.start.heading, obstacle.GetSerial(), corner, search.IsVehicle()};
    return search.GetDetours().insert(key).second;
  }
};

eng::Vec3 ObjectPosition(const ERouterLocalSearch& search) {
  const EGenericObject* object = search.GetObject();
  return object != nullptr ? object->mPosition : Xyz(search.GetStartPosition());
}

// The perpendicular distance from the point to the segment when its foot lies strictly inside it.
float InteriorDistance2D(const eng::Vec3& point, const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float dd = dx * dx + dy * dy;
  if (!(dd > 0.0f)) return kFarAway;
  const float t = ((point.x - a.x) * dx + (point.y - a.y) * dy) / dd;
  if (!(t > 0.0f && t < 1.0f)) return kFarAway;
  return std::fabs(dx * (point.y - a.y) - dy * (point.x - a.x)) / std::sqrt(dd);
}

float AngleBetween(const eng::Vec3& a, const eng::Vec3& b) {
  const float la = a.Length(), lb = b.Length();
  if (!(la > 0.0f) || !(lb > 0.0f)) return 0.0f;
  return std::acos(std::clamp(a.Dot(b) / (la * lb), -1.0f, 1.0f));
}

}  // namespace

void LocalSearchRules::MakeDetours(ERouterLocalSearch& search, const SearchItem& item, ECollisionObject& blocking) {
  if ((search.GetFlags() & ERouterLocalSearch::kNoDetours) != 0) return;
  SearchNode* a = search.FindNode(item.mStart);
  SearchNode* b = search.FindNode(item.mTarget);
  if (a == nullptr || b == nullptr) return;
  a->neighbours.erase(b->index);
  const ERouterPolygon& outline = blocking.GetOutline();
  const int n = outline.GetCount();
  if (n == 0) return;
  DetourContext context{search, item, blocking, Xyz(item.start.position), search.GetCollisionBox().GetBox().GetCentre().z,
                        ObjectPosition(search)};
  const eng::Vec3 bAt = Xyz(b->position);
  const int32_t serial = blocking.GetSerial();
  OfferGoalAlongSide(search, item, *a, *b, blocking);

  if (a->obstacle == serial) {
    // A lies beside a corner of this obstacle already: walk on to the next corner. The exit node
    // of a turn round corner c (code 4n + c, or 6n + c for the turn onto a goal's line) lies
    // along c's next side and walks on from c.
    if (a->cornersWalked >= n - 1) return;
    const bool exit = (a->corner >= 4 * n && a->corner < 5 * n) || (a->corner >= 6 * n && a->corner < 7 * n);
    const int at = exit ? a->corner % n : a->corner;
    if (at < 0 || at >= n) return;
    const int k = a->walkReverse ? outline.Previous(at) : outline.Next(at);
    if (!context.FirstTry(k)) return;
    const eng::Vec3 point = context.CornerPoint(k);
    if (localsearch::OutsideMapBoundary(point, bAt, context.objectAt)) return;
    SearchNode& walk = MakeWalkNode(search, serial, a->walkReverse, k, a->cornersWalked + 1, point);
    LinkDetourNode(search, item, walk, *a, *b);
    return;
  }

  // The silhouette corners as seen from s: where the side of s changes between the edges
  // arriving at and leaving a corner.
  const eng::Vec3& s = context.s;
  struct Kept {
    int corner = -1;
    bool walk = false;
  };
  Kept kept[2];  // [0] walk direction false, [1] true
  for (int i = 0; i < n; ++i) {
    const eng::Vec3 toCorner = outline.GetPoint(i) - s;
    const float leaving = Cross2D(toCorner, outline.GetEdge(i));
    const float arriving = Cross2D(toCorner, outline.GetEdge(outline.Previous(i)));
    bool walk = false;
    if (arriving > kTangentTolerance && leaving < -kTangentTolerance) {
      walk = true;
    } else if (!(arriving < -kTangentTolerance && leaving > kTangentTolerance)) {
      continue;
    }
    Kept& slot = kept[walk ? 1 : 0];
    if (slot.corner == -1) {
      slot = {i, walk};
      continue;
    }
    const float turn = Cross2D(outline.GetPoint(i) - s, outline.GetPoint(slot.corner) - s);
    if (!outline.IsClockwiseTurn(i) && (walk ? turn < 0.0f : turn > 0.0f)) slot.corner = i;
  }
  std::vector<Kept> chosen;
  for (const Kept& k : kept)
    if (k.corner != -1) chosen.push_back(k);
  if (chosen.empty()) {
    // No tangent corner: the corners beyond B, nearest to B first, at most two. They walk with
    // direction false, so that the chain of detours they start stays defined.
    std::vector<int> beyond;
    for (int i = 0; i < n; ++i)
      if (IsBehindPoint(s, bAt, outline.GetPoint(i))) beyond.push_back(i);
    std::stable_sort(beyond.begin(), beyond.end(), [&](int x, int y) {
      return (outline.GetPoint(x) - bAt).LengthSquared() < (outline.GetPoint(y) - bAt).LengthSquared();
    });
    for (std::size_t i = 0; i < beyond.size() && i < 2; ++i) chosen.push_back({beyond[i], false});
  }

  for (std::size_t index = 0; index < chosen.size(); ++index) {
    const Kept& c = chosen[index];
    if (!context.FirstTry(c.corner)) continue;
    eng::Vec3 point = blocking.GetOutline().GetOffsetCorner(c.corner, search.GetCornerOffset(), true);
    if (localsearch::OutsideMapBoundary(point, bAt, context.objectAt)) continue;
    point.z = context.centreZ;
    SnapPointToGround(point, kSnapHeight);
    if (chosen.size() == 2) {
      // Between the two corners: the first corner on the way that stands close to the line from
      // s to this corner's point gets a node too.
      const int other = chosen[1 - index].corner;
      int m = c.walk ? outline.Next(c.corner) : outline.Previous(c.corner);
      for (int steps = 0; m != other && steps < n; ++steps) {
        if (InteriorDistance2D(outline.GetPoint(m), point, s) < search.GetLineClearance()) {
          SearchNode& near = MakeCornerNode(search, serial, c.walk, m, context.CornerPoint(m));
          LinkDetourNode(search, item, near, *a, *b);
          break;
        }
        m = c.walk ? outline.Next(m) : outline.Previous(m);
      }
    }
    SearchNode& node = MakeCornerNode(search, serial, c.walk, c.corner, point);
    LinkDetourNode(search, item, node, *a, *b);
  }

  if (blocking.IsConcave()) {
    // A concave outline: both ends of its edge nearest to s.
    const int edge = blocking.GetOutline().GetNearestEdge(s);
    if (edge < 0 || edge >= n) return;
    const Kept ends[2] = {{edge, true}, {outline.Next(edge), false}};
    for (const Kept& c : ends) {
      if (!context.FirstTry(c.corner)) continue;
      eng::Vec3 point = blocking.GetOutline().GetOffsetCorner(c.corner, search.GetCornerOffset(), true);
      if (localsearch::OutsideMapBoundary(point, bAt, context.objectAt)) continue;
      point.z = context.centreZ;
      SnapPointToGround(point, kSnapHeight);
      SearchNode& node = MakeCornerNode(search, serial, c.walk, c.corner, point);
      LinkDetourNode(search, item, node, *a, *b);
    }
  }
}

// A land vehicle blocked on its way into a goal point without a heading, by a shape beside that
// point, is offered the goal lying along the shape's nearest side: a car parks along the kerb, not
// nose first into it, and a goal in a gap narrower than the car's length is taken only lying along
// the gap. The one of the side's two directions nearer the way from the move's start is offered,
// once per start place and shape.
void LocalSearchRules::OfferGoalAlongSide(ERouterLocalSearch& search, const SearchItem& item, SearchNode& a,
                                          SearchNode& b, ECollisionObject& blocking) {
  if (!search.IsVehicle() || search.MayTurnOnSpot() || search.GetStartArea() != -1) return;
  if (b.hasHeading || b.obstacle != 0 || b.corner != -1 || b.passageObject != -1) return;
  const ERouterTarget* target = search.GetTarget();
  if (target == nullptr) return;
  const int32_t kind = target->GetKind();
  if (kind == ERouterTarget::kRadius || kind == ERouterTarget::kObject || kind == ERouterTarget::kObjectSight) return;
  const eng::Vec3 goal = Xyz(b.position);
  bool isGoal = false;
  for (int32_t i = 0; i < target->GetPointCount() && !isGoal; ++i) {
    const eng::Vec3 point = Xyz(target->GetPoint(i));
    isGoal = !target->HasHeading(i) && std::hypot(point.x - goal.x, point.y - goal.y) < 0.5f;
  }
  if (!isGoal) return;
  const ERouterPolygon& outline = blocking.GetOutline();
  if (outline.GetCount() < 2) return;
  const float distance = outline.GetDistanceAtBase(goal);
  // A goal inside the shape has no side to lie along; a shape farther than the vehicle's reach
  // blocks the way, not the goal.
  if (!(distance > 0.0f) || !(distance < search.GetRadius2D())) return;
  const int edge = outline.GetNearestEdge(goal);
  if (edge < 0 || edge >= outline.GetCount()) return;
  const float side = Yaw(outline.GetEdge(edge));
  const float way = Yaw(goal - Xyz(item.start.position));
  const float heading = Fold(side - way) <= eng::kPi / 2.0f ? side : std::fmod(side + eng::kPi, eng::kTwoPi);
  const DetourKey key{item.start.position, heading, blocking.GetSerial(), kGoalAlongSideCode, true};
  if (!search.GetDetours().insert(key).second) return;
  // Only where the vehicle fits lying so: a goal it cannot take along the side either is left to
  // the search as it was.
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return;
  ETransform placed;
  MakeHeadingTransform(search.GetObjectId(), ERouterPlacement{goal, heading}, placed);
  ECollisionBox box = search.GetCollisionBox();
  box.SetPose(placed, true);
  if (finder->GetEnvironment().HasShapeCollision(search.GetObjectId(), box, search.GetFlags(), true,
                                                 search.GetTerrainClass()))
    return;
  SearchNode& along = search.MakeNode(b.position, heading);
  a.neighbours.insert(along.index);
  GetLocalSearchRules().Expand(search, a, along, item.start, item.parentMove, item.depth, item.baseCost, false);
}

void LocalSearchRules::LinkDetourNode(ERouterLocalSearch& search, const SearchItem& item, SearchNode& n, SearchNode& a,
                                      SearchNode& b) {
  if (a.neighbours.count(n.index) != 0 || search.GetReached().count(n.GetKey()) != 0) return;
  a.neighbours.insert(n.index);

  ERouteFinder* finder = ERouteFinder::Get();
  ECollisionObject* obstacle =
      finder != nullptr && n.obstacle != 0 ? finder->GetEnvironment().GetShapeBySerial(n.obstacle) : nullptr;
  bool walked = false;
  if (obstacle != nullptr && n.obstacle != search.GetStartArea() && obstacle->GetOutline().GetCount() > 0 &&
      n.corner >= 0 && n.corner < obstacle->GetOutline().GetCount()) {
    const ERouterPolygon& outline = obstacle->GetOutline();
    const int next = n.walkReverse ? outline.Previous(n.corner) : outline.Next(n.corner);
    eng::Vec3 q = outline.GetOffsetCorner(next, search.GetCornerOffset(), true);
    q.z = search.GetCollisionBox().GetBox().GetCentre().z;
    SnapPointToGround(q, kSnapHeight);
    const SearchNode* goal = search.FindNode(item.mTarget);
    const eng::Vec3 goalAt = goal != nullptr ? Xyz(goal->position) : Xyz(b.position);
    const eng::Vec3 at = Xyz(n.position);
    const eng::Vec3 fromA = Xyz(a.position) - at;
    if (!localsearch::OutsideMapBoundary(q, goalAt, ObjectPosition(search)) && (q - at).Length() < (Xyz(b.position) - at).Length() &&
        AngleBetween(q - at, fromA) > AngleBetween(Xyz(b.position) - at, fromA)) {
      eng::Vec3 mAt = q;
      eng::Vec3 nAt = at;
      if (obstacle->GetKind() != ECollisionObject::kArea) {
        const eng::Vec3 run = q - at;
        const float w = std::sin(Fold(Yaw(run) - Yaw(at - Xyz(a.position)))) *
                        std::min(search.GetArmLength() / 2.0f, run.Length() / 2.0f) / 2.0f;
        const eng::Vec3 nu = eng::Vec3{-run.y, run.x, 0.0f}.Normalized();
        if (IsBehindPoint(outline.GetPoint(n.corner), outline.GetPoint(next), Xyz(a.position))) {
          mAt = mAt + nu * (n.walkReverse ? w : -w);
        } else {
          nAt = nAt + nu * (n.walkReverse ? -w : w);
        }
      }
      n.position = Point(nAt);
      SearchNode& m = MakeWalkNode(search, n.obstacle, n.walkReverse, next, n.cornersWalked + 1, mAt);
      search.GetCornerNodes()[m.GetKey()] = m.index;
      n.neighbours.insert(m.index);
      GetLocalSearchRules().AddGoalNodes(search, m, false);
      m.neighbours.insert(b.index);
      walked = true;
    }
  }
  if (!walked) {
    GetLocalSearchRules().AddGoalNodes(search, n, false);
    n.neighbours.insert(b.index);
  }
  GetLocalSearchRules().Expand(search, a, n, item.start, item.parentMove, item.depth, item.baseCost, false);
  search.GetCornerNodes()[n.GetKey()] = n.index;
}
