// The candidate moves of the free-terrain search: from a node reached with a pose, the moves it
// offers towards each node it lists (passage-area ends first, then straight moves, curves,
// two-curve manoeuvres, step-out nodes and turns on the spot, chosen by the heading difference),
// the target's goal nodes and the node makers. Nothing is checked here: every candidate goes onto
// the open list with its cost and is checked when it is taken.
#include <algorithm>
#include <cmath>

#include "baselib/utility.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/local_search_rules.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"

using localsearch::Fold;
using localsearch::N;
using localsearch::U;
using localsearch::Yaw;

namespace {

// Beyond this heading difference a goal beside the mover is also offered a reversing curve.
constexpr float kThirtyDegrees = 0.5235988f;
// The turns round a corner offered as an arc that starts before the corner: 20 to 115 degrees.
constexpr float kCornerTurnMin = 0.34906585f;
constexpr float kCornerTurnMax = 2.0071287f;
// A vehicle's move check tests its first point this far on.
constexpr float kCornerEntryCheckedFrom = 20.0f;

eng::Vec3 Mid(const eng::Vec3& a, const eng::Vec3& b) { return (a + b) * 0.5f; }
eng::Vec3 ExpandUnit(const eng::Vec3& v) { return v.Normalized(); }

ECurve Q(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c) {
  ECurve curve;
  curve.SetThreePoints(Point(a), Point(b), Point(c));
  return curve;
}
ECurve C(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, const eng::Vec3& d) {
  ECurve curve;
  curve.SetFourPoints(Point(a), Point(b), Point(c), Point(d));
  return curve;
}
ECurve F(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, const eng::Vec3& d, const eng::Vec3& e) {
  ECurve curve;
  curve.SetFivePoints(Point(a), Point(b), Point(c), Point(d), Point(e));
  return curve;
}

// The approach point of a target kind that has one (radius, object and sight targets).
eng::Vec4 ApproachPoint(const ERouterTarget& target, const EGenericObject* mover, const eng::Vec4& from, float radius) {
  if (const auto* sight = dynamic_cast<const EObjectSightTarget*>(&target); sight != nullptr)
    return sight->GetApproachPoint(mover, from, radius);
  if (const auto* object = dynamic_cast<const EObjectTarget*>(&target); object != nullptr)
    return object->GetApproachPoint(from, radius);
  if (const auto* sphere = dynamic_cast<const ERadiusTarget*>(&target); sphere != nullptr)
    return sphere->GetApproachPoint(from, radius);
  return target.GetPoint(0);
}

// One expansion: the nodes, the pose and what every candidate shares.
struct Expansion {
  ERouterLocalSearch& search;
  SearchNode& from;
  SearchNode& to;
  const RoutePose& pose;
  int32_t parentMove;
  int32_t depth;  // the depth the candidates get (one more than the given)
  float cost;

  void Straight(uint8_t direction, const RoutePose& start, float extra = 0.0f) const {
    search.PushStraightItem(from, to, start, direction, parentMove, depth, cost + extra);
  }
  void Curve(uint8_t direction, const ECurve& curve) const {
    search.PushCurveItem(from, to, pose, direction, curve, parentMove, depth, cost);
  }
  void Two(uint8_t direction, const ECurve& c1, const ECurve& c2) const {
    search.PushTwoCurveItem(from, to, pose, direction, c1, c2, parentMove, depth, cost);
  }
};

}  // namespace

namespace localsearch {

float Yaw(const eng::Vec3& v) {
  if (v.x * v.x + v.y * v.y < 1.0e-8f) return 0.0f;
  float h = std::atan2(v.y, v.x);
  if (h < 0.0f) h += eng::kTwoPi;
  return h >= eng::kTwoPi ? 0.0f : h;
}

float Fold(float x) {
  float a = std::fabs(x);
  if (a > eng::kTwoPi) a = std::fmod(a, eng::kTwoPi);
  return a > eng::kPi ? eng::kTwoPi - a : a;
}

bool OutsideMapBoundary(const eng::Vec3& point, const eng::Vec3& b, const eng::Vec3& object) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const Polygon& boundary = scene->mMapOuterBoundaries;
  if (boundary.GetPointCount() == 0) return false;
  return !boundary.Contains(point.x, point.y) && boundary.Contains(b.x, b.y) && boundary.Contains(object.x, object.y);
}

float GroundHeight(const eng::Vec3& point) { return GetRouterWorld().GetGroundHeight(point); }

}  // namespace localsearch

// ---------------------------------------------------------------------------------------------
// Node makers

SearchNode& MakePassageNode(ERouterLocalSearch& search, const eng::Vec3& position, int32_t code, int32_t object) {
  SearchNode& node = search.MakeNode(Point(position));
  node.corner = code;
  node.passageObject = object;
  return node;
}

SearchNode& MakeCornerNode(ERouterLocalSearch& search, int32_t obstacle, bool walkReverse, int32_t corner,
                           const eng::Vec3& position) {
  return MakeWalkNode(search, obstacle, walkReverse, corner, 0, position);
}

SearchNode& MakeWalkNode(ERouterLocalSearch& search, int32_t obstacle, bool walkReverse, int32_t corner,
                         int32_t cornersWalked, const eng::Vec3& position) {
  SearchNode& node = search.MakeNode(Point(position));
  node.obstacle = obstacle;
  node.walkReverse = walkReverse;
  node.corner = corner;
  node.cornersWalked = cornersWalked;
  return node;
}

LocalSearchRules& GetLocalSearchRules() {
  static LocalSearchRules rules;
  return rules;
}

// ---------------------------------------------------------------------------------------------
// Goal nodes

void LocalSearchRules::AddGoalNodes(ERouterLocalSearch& search, SearchNode& node, bool expand) {
  const ERouterTarget* target = search.GetTarget();
  if (target == nullptr) return;
  const int32_t kind = target->GetKind();
  const bool approach = kind == ERouterTarget::kRadius || kind == ERouterTarget::kObject ||
                        kind == ERouterTarget::kObjectSight;
  const EGenericObject* mover = search.GetObject();
  const float radius = mover != nullptr ? mover->GetRadius2D() : 0.0f;
  for (int32_t i = 0; i < target->GetPointCount(); ++i) {
    SearchNode* goal = nullptr;
    if (approach) {
      const eng::Vec4 point = ApproachPoint(*target, mover, node.position, radius);
      const eng::Vec3 toGoal = Xyz(target->GetPoint(i)) - Xyz(point);
      switch (target->GetApproachMode(i)) {
        case 1:
          goal = &search.MakeNode(point, Yaw(toGoal));
          break;
        case 2:
          goal = &search.MakeNode(point, Yaw(toGoal * -1.0f));
          break;
        default:
          goal = &search.MakeNode(point);
          break;
      }
    } else if (target->HasHeading(i)) {
      goal = &search.MakeNode(target->GetPoint(i), target->GetHeading(i));
    } else {
      goal = &search.MakeNode(target->GetPoint(i));
    }
    node.neighbours.insert(goal->index);
    if (expand) Expand(search, node, *goal, search.GetStartPose(), 0, 1, 0.0f, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Passage areas

bool LocalSearchRules::ExpandPassages(ERouterLocalSearch& search, SearchNode& from, SearchNode& to,
                                      const RoutePose& pose, int32_t parentMove, int32_t depth, float cost) {
  if ((search.GetFlags() & ERouterLocalSearch::kNoDetours) != 0 || to.passageObject != -1) return false;
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return false;
  const ERouterEnvironment& environment = finder->GetEnvironment();
  const eng::Vec3 p = Xyz(pose.position);
  const eng::Vec3 a = Xyz(from.position);
  const eng::Vec3 b = Xyz(to.position);
  const int32_t ea = environment.GetBoxAreaAt(p);
  const int32_t eb = environment.GetBoxAreaAt(b);
  if (ea == eb && ea != -1) return false;
  const float offset = search.GetCornerOffset();
  const EGenericObject* mover = search.GetObject();
  const eng::Vec3 objectAt = mover != nullptr ? mover->mPosition : Xyz(search.GetStartPosition());

  struct Made {
    eng::Vec3 point;
    int32_t code;
  };
  Made made[2];
  int count = 0;
  int32_t owner = -1;
  // b's place along a box's long axis, in half lengths.
  auto along = [&](const OrientedBox& box) {
    const eng::Vec3 x = box.GetRotation() * eng::Vec3{1, 0, 0};
    const float hx = box.GetExtents().x;
    return hx > 0.0f ? (b - box.GetCentre()).Dot(x * hx) / (hx * hx) : 0.0f;
  };

  if (ea == -1 && eb == -1) {
    const int32_t g = environment.GetBoxAreaAt2D(b);
    const OrientedBox* box = g != -1 ? environment.GetBoxArea(g) : nullptr;
    if (box == nullptr) return false;
    const float r = along(*box);
    if (std::fabs(r) <= 1.0f) return false;
    const float s = r > 0.0f ? 1.0f : -1.0f;
    const eng::Vec3 x = box->GetRotation() * eng::Vec3{1, 0, 0};
    const eng::Vec3 y = box->GetRotation() * eng::Vec3{0, 1, 0};
    const eng::Vec3 end = box->GetCentre() + x * (s * box->GetExtents().x);
    const eng::Vec3 side = y * (box->GetExtents().y + offset);
    eng::Vec3 hit1, hit2;
    if (IntersectSegments2D(a, b, end + side, end - side, hit1, hit2) == 0) return false;
    made[count++] = {end + side, s > 0.0f ? 20 : 22};
    made[count++] = {end - side, s > 0.0f ? 21 : 23};
    owner = g;
  } else {
    // Leaving a box (A inside it) or entering one (B inside it).
    const bool leaving = ea != -1;
    owner = leaving ? ea : eb;
    const OrientedBox* box = environment.GetBoxArea(owner);
    if (box == nullptr) return true;
    const eng::Vec3 x = box->GetRotation() * eng::Vec3{1, 0, 0};
    const eng::Vec3 y = box->GetRotation() * eng::Vec3{0, 1, 0};
    const eng::Vec3 c = box->GetCentre();
    const float hx = box->GetExtents().x + (leaving ? 1.0f : -1.0f);
    const float hy = box->GetExtents().y - offset;
    const int32_t base = leaving ? 0 : 10;
    const float r = along(*box);
    if (std::fabs(r) > 1.0f) {
      const float s = r > 0.0f ? 1.0f : -1.0f;
      const eng::Vec3 end = c + x * (s * hx);
      const eng::Vec3 point = ClipSegmentAtLine(end + y * hy, end - y * hy, a, b);
      made[count++] = {point, base + (s > 0.0f ? 0 : 1)};
    } else {
      const bool positive = (b - c).Dot(y) >= 0.0f;
      const eng::Vec3 lateral = y * (positive ? hy : -hy);
      made[count++] = {c + x * hx + lateral, base + (positive ? 2 : 4)};
      made[count++] = {c - x * hx + lateral, base + (positive ? 3 : 5)};
    }
    // Ends outside the map are not used while B and the object are inside it.
    int kept = 0;
    for (int i = 0; i < count; ++i)
      if (!localsearch::OutsideMapBoundary(made[i].point, b, objectAt)) made[kept++] = made[i];
    count = kept;
  }

  for (int i = 0; i < count; ++i) {
    eng::Vec3 point = made[i].point;
    point.z = localsearch::GroundHeight(point);
    SearchNode& node = MakePassageNode(search, point, made[i].code, owner);
    from.neighbours.erase(to.index);
    from.neighbours.insert(node.index);
    node.neighbours.insert(to.index);
    GetLocalSearchRules().Expand(search, from, node, pose, parentMove, depth, cost, false);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Expand

void LocalSearchRules::Expand(ERouterLocalSearch& search, SearchNode& from, SearchNode& to, const RoutePose& pose,
                              int32_t parentMove, int32_t depth, float cost, bool strict) {
  if (ExpandPassages(search, from, to, pose, parentMove, depth, cost)) return;
  if (!strict) OfferCornerTurn(search, from, to, pose, parentMove, depth, cost);

  const eng::Vec3 p = Xyz(pose.position);
  const eng::Vec3 a = Xyz(from.position);
  const eng::Vec3 b = Xyz(to.position);
  const float h = pose.heading;
  const float l = std::min(search.GetArmLength() / 2.0f, (b - p).Length() / 2.0f);
  if (!(l > 0.0f)) return;

  const ERouterLocalSearch::Tuning& tuning = search.GetTuning();
  const float mad = tuning.maxAngleDifference;
  const float tdtf = tuning.turnDetourFactor * eng::kPi;
  const float htp = tuning.headingTurnPenalty;
  const bool noDetours = (search.GetFlags() & ERouterLocalSearch::kNoDetours) != 0;
  const bool mayReverse = search.MayReverse();
  const bool usesCurves = search.UsesCurves();
  const bool doubles = search.HasTwoSegmentManoeuvres() && !strict;
  const Expansion x{search, from, to, pose, parentMove, depth + 1, cost};

  const float travel = Yaw(b - a);
  const RoutePose along{pose.position, travel, pose.direction};
  auto turnOnSpot = [&] {
    if (search.MayTurnOnSpot()) x.Straight(1, along, htp);
  };
  const eng::Vec3 uh = U(h);
  const eng::Vec3 nh = N(h);
  const bool left = SignedArea2D(p, p + uh * l, b) >= 0.0f;
  const bool ahead = SignedArea2D(p, p - nh * l, b) >= 0.0f;

  const float d0 = Fold(h - travel);
  if (d0 < mad) {
    // Forward candidates: B straight ahead.
    if (!to.hasHeading) {
      x.Straight(1, along);
      return;
    }
    const float beta = to.heading;
    const eng::Vec3 ub = U(beta);
    const float dh = Fold(h - beta);
    if (dh < mad) {
      x.Straight(1, pose);
    } else if (dh < tdtf || noDetours) {
      x.Curve(1, C(p, p + uh * l, b - ub * l, b));
      if (doubles) x.Two(1, C(p, p + uh * l, b, b + ub * l), Q(b + ub * l, Mid(b, b + ub * l), b));
    } else if (doubles) {
      const float sigma = SignedArea2D(p, b, b + ub * l) >= 0.0f ? 1.0f : -1.0f;
      const eng::Vec3 s = p + uh * l + nh * (sigma * l);
      const eng::Vec3 j = s - ExpandUnit(b - s) * l;
      x.Two(1, C(p, p + uh * l, s, j), Q(j, Mid(j, b), b));
    }
    return;
  }

  if (std::fabs(eng::kPi - d0) < mad) {
    // Backward candidates: B straight behind.
    if (mayReverse) {
      if (!to.hasHeading) {
        x.Straight(2, along);
        if (doubles) {
          for (const float sigma : {1.0f, -1.0f}) {
            const eng::Vec3 k = p - uh * l + nh * (sigma * l);
            const eng::Vec3 j = k - ExpandUnit(b - k) * l;
            x.Two(2, C(p, p - uh * l, k, j), Q(j, Mid(j, b), b));
          }
        }
        return;
      }
      const float beta = to.heading;
      const eng::Vec3 ub = U(beta);
      const float dh = Fold(h - beta);
      if (dh < mad) {
        x.Straight(2, along);
      } else if (dh < tdtf) {
        x.Curve(2, C(p, p - uh * l, b + ub * l, b));
        if (doubles) x.Two(2, C(p, p - uh * l, b, b - ub * l), Q(b - ub * l, Mid(b, b - ub * l), b));
      } else if (doubles) {
        const float sigma = SignedArea2D(p, b, b + ub * l) >= 0.0f ? -1.0f : 1.0f;
        const eng::Vec3 s = p - uh * l + nh * (sigma * l);
        const eng::Vec3 j = s - ExpandUnit(b - s) * l;
        x.Two(2, C(p, p - uh * l, s, j), Q(j, Mid(j, b), b));
      }
      return;
    }
    if (usesCurves) {
      // Turning round to either side.
      x.Curve(1, C(p, p + uh * l, p + uh * l + nh * l, b));
      x.Curve(1, C(p, p + uh * l, p + uh * l - nh * l, b));
    }
    turnOnSpot();
    return;
  }

  // Turning candidates: B to the side.
  if (to.hasHeading) {
    const float beta = to.heading;
    const eng::Vec3 ub = U(beta);
    const eng::Vec3 nb = N(beta);
    const float dh = Fold(h - beta);
    if (dh >= tdtf) {
      const float side = left ? 1.0f : -1.0f;
      x.Curve(1, F(p, p + uh * l, p + uh * l + nh * (side * l), b - ub * l, b));
      if (mayReverse) x.Curve(2, F(p, p - uh * l, b + ub * l + nb * (side * l), b + ub * l, b));
      if (mayReverse && doubles) {
        const float sigma = -side;
        eng::Vec3 h1;
        ECurve c1;
        uint8_t direction = 1;
        if (ahead) {
          h1 = p + uh * l + nb * (sigma * l);
          c1 = Q(p, p + uh * l, h1);
        } else {
          h1 = p - uh * l + nb * (sigma * l);
          c1 = Q(p, p - uh * l, h1);
          direction = 2;
        }
        const float l2 = std::min(search.GetArmLength() / 2.0f, (b - h1).Length() / 2.0f);
        const eng::Vec4 d = c1.Derivative(1.0f);
        const eng::Vec3 tau = ExpandUnit(eng::Vec3{d.x, d.y, d.z});
        x.Two(direction, c1, C(h1, h1 - tau * l2, b + ub * l2, b));
      }
    } else if (ahead) {
      x.Curve(1, C(p, p + uh * l, b - ub * l, b));
      if (doubles) x.Two(1, C(p, p + uh * l, b, b + ub * l), Q(b + ub * l, Mid(b, b + ub * l), b));
    } else if (mayReverse) {
      x.Curve(2, C(p, p - uh * l, b + ub * l, b));
      if (doubles) x.Two(2, C(p, p - uh * l, b, b - ub * l), Q(b - ub * l, Mid(b, b - ub * l), b));
    } else {
      turnOnSpot();
    }
    return;
  }

  const float side = left ? 1.0f : -1.0f;
  if (usesCurves) {
    if (ahead)
      x.Curve(1, Q(p, p + uh * l, b));
    else
      x.Curve(1, C(p, p + uh * l, p + uh * l + nh * (side * l), b));
  }
  if (usesCurves && mayReverse) {
    if (!ahead)
      x.Curve(2, Q(p, p - uh * l, b));
    else if (d0 > kThirtyDegrees)
      x.Curve(2, C(p, p - uh * l, p - uh * l + nh * (side * l), b));
  }
  if (usesCurves && mayReverse && doubles) {
    // Swing away, then reverse into B.
    const eng::Vec3 f1 = p + uh * l + nh * (-side * l);
    const eng::Vec3 j1 = f1 - ExpandUnit(b - f1) * l;
    x.Two(1, C(p, p + uh * l, f1, j1), Q(j1, Mid(j1, b), b));
    // Reverse away, then drive into B.
    const eng::Vec3 k = p - uh * l;
    const eng::Vec3 j2 = k - ExpandUnit(b - k) * l;
    x.Two(2, Q(p, k, j2), Q(j2, Mid(j2, b), b));
    if (!search.MayTurnOnSpot()) {
      // Step-out nodes: a short strict step ahead or back from which B may be reached.
      ERouteFinder* finder = ERouteFinder::Get();
      ECollisionObject* obstacle =
          finder != nullptr && to.obstacle != 0 ? finder->GetEnvironment().GetShapeBySerial(to.obstacle) : nullptr;
      bool reach = obstacle == nullptr;
      int32_t corners = 0;
      if (obstacle != nullptr) {
        corners = obstacle->GetOutline().GetCount();
        if (obstacle->GetKind() == ECollisionObject::kArea) {
          reach = obstacle->GetDistance(a) <= search.GetCornerOffset();
        } else {
          const eng::Vec3 lo = obstacle->GetBoundsMin();
          const eng::Vec3 hi = obstacle->GetBoundsMax();
          const eng::Vec3 centre = (lo + hi) * 0.5f;
          const float radius = std::hypot(hi.x - lo.x, hi.y - lo.y) * 0.5f;
          reach = std::hypot(centre.x - a.x, centre.y - a.y) <= radius + search.GetCornerOffset();
        }
      }
      if (reach) {
        const bool vehicle = search.IsVehicle();
        struct Step {
          int32_t code;
          eng::Vec3 at;
          uint8_t direction;
        };
        const Step steps[2] = {
            {obstacle != nullptr ? corners + to.corner : -2, p + uh * l, 5},
            {obstacle != nullptr ? to.corner + 2 * corners : -3, p - uh * l, 6},
        };
        for (const Step& step : steps) {
          const DetourKey key{pose.position, h, to.obstacle, step.code, vehicle};
          if (!search.GetDetours().insert(key).second) continue;
          const int32_t toIndex = to.index;
          SearchNode& made = MakeWalkNode(search, to.obstacle, to.walkReverse, to.corner, to.cornersWalked, step.at);
          SearchNode* target = search.FindNode(toIndex);
          if (target != nullptr && !target->neighbours.empty()) {
            made.neighbours = target->neighbours;
          } else {
            AddGoalNodes(search, made, false);
          }
          search.PushStraightItem(from, made, pose, step.direction, parentMove, depth + 1, cost);
        }
      }
    }
  }
  turnOnSpot();
}

// ---------------------------------------------------------------------------------------------
// A turn round a corner that starts before the corner

// A corner node lies where the offset lines of its corner's two sides meet: in a crossing of
// lanes, in the crossing's middle. A car driving along one lane past it cannot reach the next
// lane from there, since from the node the turn would have to be far tighter than the car's; nor
// can a curve into the node, which arrives turned past the lane. So where the corner lies on the
// inside of a turn of 20 to 115 degrees from the line of travel into the node onto the corner's
// next side (the side the node's walk follows, at least the vehicle's reach long), the arc of the
// corner offset's radius tangent to both lines is offered: its start is an entry node on the line
// into the node, offered the ordinary candidates (a straight move when the vehicle faces along
// the line), and its end an exit node lying along the side, which leads on to where the corner
// node leads. When the arc would start behind the vehicle, the exit alone is offered, to the
// ordinary candidates of a headed node. The corner node keeps its own candidates. Once per place
// and heading cell and corner (a detour key with the corner code 3n + k); the entry and exit
// nodes take the corner codes 3n + k and 4n + k, so that they are reached apart from the corner
// node itself. Where a goal point lies beside the side nearer to it than the vehicle's half length
// (and the node's offset line), the same arc is also offered ending on the goal's line (entry and
// exit codes 5n + k and 6n + k).
void LocalSearchRules::OfferCornerTurn(ERouterLocalSearch& search, SearchNode& from, SearchNode& to,
                                       const RoutePose& pose, int32_t parentMove, int32_t depth, float cost) {
  if (!search.IsVehicle() || search.MayTurnOnSpot() || search.GetStartArea() != -1 || !search.UsesCurves()) return;
  if ((search.GetFlags() & ERouterLocalSearch::kNoDetours) != 0) return;
  if (to.obstacle == 0 || to.hasHeading || to.passageObject != -1 || to.corner < 0) return;
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return;
  ECollisionObject* obstacle = finder->GetEnvironment().GetShapeBySerial(to.obstacle);
  // Only the corners of fixed obstacles (houses, walls, parked rows): a unit's shape moves.
  if (obstacle == nullptr || obstacle->GetKind() != ECollisionObject::kStatic) return;
  const ERouterPolygon& outline = obstacle->GetOutline();
  const int32_t n = outline.GetCount();
  if (n < 3 || to.corner >= n) return;
  const int32_t k = to.corner;
  const eng::Vec3 corner = outline.GetPoint(k);
  eng::Vec3 run = outline.GetPoint(to.walkReverse ? outline.Previous(k) : outline.Next(k)) - corner;
  run.z = 0.0f;
  const float sideLength = run.Length();
  // A side shorter than the vehicle's reach is passed, not followed.
  if (!(sideLength >= search.GetRadius2D())) return;
  const eng::Vec3 s = run / sideLength;
  const float radius = search.GetCornerOffset();
  eng::Vec3 c = outline.GetOffsetCorner(k, radius, true);
  c.z = 0.0f;
  const eng::Vec3 p{pose.position.x, pose.position.y, 0.0f};
  // The line of travel: from the pose into the corner node, which lies on the side's offset line.
  const eng::Vec3 way = c - p;
  const float distance = way.Length();
  if (!(distance > 1.0f)) return;
  const eng::Vec3 u = way / distance;
  const float turn = std::atan2(Cross2D(u, s), u.x * s.x + u.y * s.y);
  const float angle = std::fabs(turn);
  if (!(angle >= kCornerTurnMin && angle <= kCornerTurnMax)) return;
  // The corner on the inside of the turn, seen from both lines.
  const float sigma = turn > 0.0f ? 1.0f : -1.0f;
  const eng::Vec3 k2{corner.x, corner.y, 0.0f};
  if (!(Cross2D(u, k2 - p) * sigma > 0.0f) || !(Cross2D(s, k2 - c) * sigma > 0.0f)) return;

  const DetourKey key{pose.position, pose.heading, to.obstacle, 3 * n + k, true};
  if (!search.GetDetours().insert(key).second) return;
  // The arc's tangent points, either side of the node.
  const float tangent = radius * std::tan(angle / 2.0f);
  const float z = to.position.z;
  eng::Vec3 entryAt = c - u * tangent;
  eng::Vec3 exitAt = c + s * tangent;
  entryAt.z = z;
  exitAt.z = z;
  const EGenericObject* mover = search.GetObject();
  const eng::Vec3 objectAt = mover != nullptr ? mover->mPosition : Xyz(search.GetStartPosition());
  const eng::Vec3 nodeAt = Xyz(to.position);
  if (localsearch::OutsideMapBoundary(exitAt, nodeAt, objectAt)) return;

  const int32_t toIndex = to.index;
  const float mad = search.GetTuning().maxAngleDifference;
  // One turn: the exit node (code `exitCode`) leads on to where the corner node leads; the entry
  // node (`entryCode`) lies `ahead` along the line into the node.
  auto offer = [&](const eng::Vec3& entry, const eng::Vec3& exit, float ahead, int32_t entryCode, int32_t exitCode) {
    SearchNode& out = MakeWalkNode(search, to.obstacle, to.walkReverse, exitCode, to.cornersWalked, exit);
    out.heading = Yaw(s);
    out.hasHeading = true;
    const SearchNode* led = search.FindNode(toIndex);
    if (led != nullptr && !led->neighbours.empty()) {
      out.neighbours = led->neighbours;
    } else {
      GetLocalSearchRules().AddGoalNodes(search, out, false);
    }
    // An entry nearer than the check's first point (20 units on) is tested only where the curve
    // into it ends: from a pose not facing along the line that curve turns the vehicle almost on
    // the spot unchecked, so the exit alone is offered then.
    const bool unchecked = ahead < kCornerEntryCheckedFrom && Fold(pose.heading - Yaw(u)) >= mad;
    if (ahead < 1.0f || unchecked || localsearch::OutsideMapBoundary(entry, nodeAt, objectAt)) {
      from.neighbours.insert(out.index);
      GetLocalSearchRules().Expand(search, from, out, pose, parentMove, depth, cost, false);
      return;
    }
    SearchNode& in = MakeWalkNode(search, to.obstacle, to.walkReverse, entryCode, to.cornersWalked, entry);
    in.neighbours.insert(out.index);
    from.neighbours.insert(in.index);
    GetLocalSearchRules().Expand(search, from, in, pose, parentMove, depth, cost, false);
  };
  offer(entryAt, exitAt, distance - tangent, 3 * n + k, 4 * n + k);

  // A goal point beside the side, nearer to it than the vehicle's half length (a place in a lane
  // that takes the vehicle only lying along it): the same arc also ends on the goal's own line
  // along the side, so that the vehicle drives straight on into the goal instead of having to
  // shift across from the node's offset line in the little room left.
  const ERouterTarget* target = search.GetTarget();
  if (target == nullptr) return;
  const int32_t kind = target->GetKind();
  if (kind == ERouterTarget::kRadius || kind == ERouterTarget::kObject || kind == ERouterTarget::kObjectSight) return;
  eng::Vec3 outward = (c - k2) - s * (c - k2).Dot(s);
  const float offsetLine = outward.Length();
  if (!(offsetLine > 1.0f)) return;
  outward = outward / offsetLine;
  const float rise = u.Dot(outward);
  if (!(rise > 0.1f)) return;
  const float nearer = std::min(offsetLine - 1.0f, search.GetCollisionBox().GetBox().GetExtents().x);
  for (int32_t i = 0; i < target->GetPointCount(); ++i) {
    if (target->HasHeading(i) && Fold(target->GetHeading(i) - Yaw(s)) >= mad) continue;
    const eng::Vec4& point = target->GetPoint(i);
    const eng::Vec3 g{point.x, point.y, 0.0f};
    const float along = (g - k2).Dot(s);
    const float line = (g - k2).Dot(outward);
    if (!(along > 0.0f && along <= sideLength) || !(line > 0.0f && line < nearer)) continue;
    // Where the line into the node meets the goal's line, and the arc's tangent points either side.
    const float back = (offsetLine - line) / rise;
    const eng::Vec3 meet = c - u * back;
    eng::Vec3 goalEntry = meet - u * tangent;
    eng::Vec3 goalExit = meet + s * tangent;
    // The goal must lie on or beyond the arc's end, and the vehicle fit there lying along the
    // side (on the ground below or above the point): a goal it cannot take so is left to the
    // ordinary candidates, which end the search nearest to it.
    if ((g - goalExit).Dot(s) < 0.0f) continue;
    ETransform placed;
    MakeHeadingTransform(search.GetObjectId(), ERouterPlacement{{g.x, g.y, localsearch::GroundHeight(g)}, Yaw(s)}, placed);
    ECollisionBox box = search.GetCollisionBox();
    box.SetPose(placed, true);
    if (finder->GetEnvironment().HasShapeCollision(search.GetObjectId(), box, search.GetFlags(), true,
                                                   search.GetTerrainClass()))
      continue;
    goalEntry.z = z;
    goalExit.z = z;
    if (localsearch::OutsideMapBoundary(goalExit, nodeAt, objectAt)) continue;
    offer(goalEntry, goalExit, distance - back - tangent, 5 * n + k, 6 * n + k);
    return;
  }
}
