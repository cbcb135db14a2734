// The move checks of the free-terrain search: the search's box is moved along a candidate's
// straight line or curves through the obstacle environment. A move is cut into pieces; a piece
// with no shape near it is crossed in one step, and only in pieces with shapes is the box placed
// point by point. A free move is stored; an obstacle that blocks it gets detour nodes.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/local_search_rules.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_world.h"

using localsearch::Yaw;

namespace {

constexpr int kCarColumn = 1;
constexpr int kBoatColumn = 5;
constexpr int kShipColumn = 6;
constexpr int kDiverColumn = 7;
// A placement may reach this much deeper into a box the start stood in than the start did: a
// move sliding along the box's face keeps its depth but for rounding.
constexpr float kStuckDepthSlack = 0.5f;
// Bounds the adaptive curve stepping of one piece (its step halves and doubles).
constexpr int kMaxTrialsPerPiece = 100000;

LocalSearchRules::Work gWork;

bool IsLocalWaterArea(const ECollisionObject& shape) {
  return shape.GetKind() == ECollisionObject::kArea && !(shape.GetColumn(kCarColumn) > 0.0f) &&
         (shape.GetColumn(kBoatColumn) > 0.0f || shape.GetColumn(kShipColumn) > 0.0f ||
          shape.GetColumn(kDiverColumn) > 0.0f);
}

float ColumnValue(const ERouterLocalSearch& search, const ECollisionObject& shape) {
  const int32_t column = search.GetTerrainClass();
  return column >= 0 && column < ECollisionObject::kColumnCount ? shape.GetColumn(column) : 0.0f;
}

bool Passable(const ERouterLocalSearch& search, const ECollisionObject& shape) {
  return ColumnValue(search, shape) > 0.0f;
}

// The 2D centre and radius of a shape's box (its bounds for any other shape).
void ShapeCircle(ECollisionObject& shape, eng::Vec3& centre, float& radius) {
  if (const ECollisionBox* box = shape.AsBox(); box != nullptr) {
    centre = box->GetBox().GetCentre();
    const eng::Vec3& e = box->GetBox().GetExtents();
    radius = std::hypot(e.x, e.y);
    return;
  }
  const eng::Vec3 lo = shape.GetBoundsMin();
  const eng::Vec3 hi = shape.GetBoundsMax();
  centre = (lo + hi) * 0.5f;
  radius = std::hypot(hi.x - lo.x, hi.y - lo.y) * 0.5f;
}

// The curve with its last control points at the height (the last one for degree 2, the last two
// for degrees 3 and 4).
ECurve WithEndHeight(const ECurve& curve, float z) {
  eng::Vec4 p[5];
  const int degree = curve.GetDegree();
  for (int i = 0; i <= degree && i < 5; ++i) p[i] = curve.GetPoint(i);
  ECurve out = curve;
  if (degree == 2) {
    p[2].z = z;
    out.SetThreePoints(p[0], p[1], p[2]);
  } else if (degree == 3) {
    p[2].z = z;
    p[3].z = z;
    out.SetFourPoints(p[0], p[1], p[2], p[3]);
  } else if (degree == 4) {
    p[3].z = z;
    p[4].z = z;
    out.SetFivePoints(p[0], p[1], p[2], p[3], p[4]);
  }
  return out;
}

// One check of one item: the shapes near the current piece and the box placed along the way.
class MoveCheck {
 public:
  // The lists come from storage kept between checks (main thread only; checks do not nest).
  MoveCheck(ERouterLocalSearch& search, const SearchItem& item)
      : mSearch(search),
        mItem(item),
        mStrict(item.type == SearchItem::kStrict),
        mCollected(Kept().collected),
        mShapes(Kept().shapes),
        mSeen(Kept().seen) {
    const EGenericObject* object = search.GetObject();
    mGroundBound = object != nullptr && object->IsGroundBound();
    mHasStartArea = search.GetStartArea() != -1;
    mCollected.clear();
    mShapes.clear();
    mSeen.clear();
  }
  MoveCheck(const MoveCheck&) = delete;
  MoveCheck& operator=(const MoveCheck&) = delete;

  // Collects the shapes in the xy box of the two points grown by the margin and keeps those the
  // item must test (`near` decides for shapes that are tested only near the way). A shape's class
  // holds for the whole check and its near answer for the whole way being walked (the near-test
  // measures from the whole line or curve, not from the piece), so each is worked out once per
  // shape: the pieces of one way find mostly the same shapes.
  template <class Near>
  bool Collect(const eng::Vec3& p0, const eng::Vec3& p1, float margin, Near near) {
    mShapes.clear();
    ERouteFinder* finder = ERouteFinder::Get();
    if (finder == nullptr) return false;
    ++gWork.queries;
    const eng::Vec3 lo{std::min(p0.x, p1.x) - margin, std::min(p0.y, p1.y) - margin, std::min(p0.z, p1.z) - margin};
    const eng::Vec3 hi{std::max(p0.x, p1.x) + margin, std::max(p0.y, p1.y) + margin, std::max(p0.z, p1.z) + margin};
    finder->GetEnvironment().CollectCollisionObjects(lo, hi, mCollected, mSearch.GetFlags());
    // The collected shapes are ordered by serial and the kept ones stay in that order.
    for (ECollisionObject* shape : mCollected) {
      Seen& seen = Remember(*shape);
      if (seen.shapeClass == LocalSearchRules::kIgnore) continue;
      if (seen.shapeClass == LocalSearchRules::kTestNear) {
        if (seen.near < 0) seen.near = near(*shape) ? 1 : 0;
        if (seen.near == 0) continue;
      }
      mShapes.push_back(shape);
    }
    return !mShapes.empty();
  }

  // A new way (the next curve of a two-curve move) is walked: the near answers are asked again.
  void StartWay() {
    for (Seen& seen : mSeen) seen.near = -1;
  }

  // Places the box at the point and heading and tests it; false when the move is blocked (detours
  // are made unless the item is strict). The pose takes the placed position.
  bool Test(RoutePose& pose, eng::Vec3 point, float heading) {
    if (mGroundBound) point.z = pose.position.z;
    // A move's points mostly share their heading (every point of a straight move does).
    if (!mHeadingKnown || std::bit_cast<uint32_t>(heading) != mHeadingBits) {
      mHeadingKnown = true;
      mHeadingBits = std::bit_cast<uint32_t>(heading);
      mCosine = std::cos(heading);
      mSine = std::sin(heading);
    }
    ETransform transform;
    MakeHeadingTransform(mSearch.GetObjectId(), point, mCosine, mSine, transform);
    pose.position = Point(transform.position);
    pose.heading = heading;
    ECollisionBox& box = mSearch.GetCollisionBox();
    box.SetPoseBoundsLater(transform, true);
    ++gWork.placements;
    if (mHasStartArea && !LocalSearchRules::CheckStartArea(mSearch, mItem, box, mShapes)) return false;
    bool blocked = false;
    for (ECollisionObject* shape : mShapes) {
      if (Passable(mSearch, *shape) || !Overlaps(box, *shape)) continue;
      if (LeavesStuckShape(box, *shape)) continue;
      if (mStrict) return false;
      blocked = true;
      LocalSearchRules::MakeDetours(mSearch, mItem, *shape);
    }
    return !blocked;
  }

  const std::vector<ECollisionObject*>& Shapes() const { return mShapes; }

 private:
  // A box the start already stood in, reaching into it no deeper than the start did; while the
  // placed box still overlaps the start's place (the mover turning out of where it was put, its
  // box swinging about its centre) by up to the clearance margin deeper.
  bool LeavesStuckShape(const ECollisionBox& box, const ECollisionObject& shape) const {
    if (mSearch.GetStuckShapes().empty()) return false;
    const float allowed = mSearch.GetStuckDepth(shape.GetSerial());
    const ECollisionBox* other = shape.AsBox();
    if (allowed < 0.0f || other == nullptr) return false;
    const float depth = GroundOverlapDepth(box.GetBox(), other->GetBox());
    if (depth <= allowed + kStuckDepthSlack) return true;
    return depth <= allowed + mSearch.GetStuckTurnSlack() && box.GetBox().Overlaps(mSearch.GetStartPlace());
  }

  // What the check knows of a shape it met: its class and, for shapes tested only near the way,
  // whether it lies near the way walked now (-1 not asked yet).
  struct Seen {
    const ECollisionObject* shape;
    int shapeClass;
    int near;
  };
  Seen& Remember(const ECollisionObject& shape) {
    for (Seen& seen : mSeen)
      if (seen.shape == &shape) return seen;
    mSeen.push_back({&shape, LocalSearchRules::ClassifyShape(mSearch, shape), -1});
    return mSeen.back();
  }

  ERouterLocalSearch& mSearch;
  const SearchItem& mItem;
  bool mStrict;
  bool mGroundBound = false;
  bool mHasStartArea = false;
  // The heading of the last placement (its bits) and its cosine and sine.
  bool mHeadingKnown = false;
  uint32_t mHeadingBits = 0;
  float mCosine = 1.0f;
  float mSine = 0.0f;
  struct Lists {
    std::vector<ECollisionObject*> collected;
    std::vector<ECollisionObject*> shapes;
    std::vector<Seen> seen;
  };
  static Lists& Kept() {
    static Lists lists;
    return lists;
  }

  std::vector<ECollisionObject*>& mCollected;
  std::vector<ECollisionObject*>& mShapes;
  std::vector<Seen>& mSeen;
};

// The heading of a curve at t for the direction of travel (the reversed tangent backwards).
float CurveHeading(const ECurve& curve, float t, uint8_t direction) {
  const eng::Vec4 d = curve.Derivative(t);
  const eng::Vec3 tangent{d.x, d.y, 0.0f};
  return Yaw(direction == 2 ? tangent * -1.0f : tangent);
}

// The curve flattened to the ground as the polyline its near-test walks: the start and one point
// per 20 units of length, and the points' bounds in x and y. No points when the length is not a
// usable number.
struct CheckFlatCurve {
  std::vector<eng::Vec3> points;
  float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
};

void CheckFlattenCurve(const ECurve& curve, CheckFlatCurve& flat) {
  flat.points.clear();
  const float length = curve.GetCurveLength();
  if (!(length >= 0.0f)) return;
  const int n = 1 + static_cast<int>(std::floor(length / 20.0f));
  if (n < 1) return;
  flat.points.reserve(static_cast<size_t>(n) + 1);
  eng::Vec3 first = Xyz(curve.GetPoint(0));
  first.z = 0.0f;
  flat.points.push_back(first);
  for (int i = 1; i <= n; ++i) {
    eng::Vec3 next = Xyz(curve.Evaluate(static_cast<float>(i) / static_cast<float>(n)));
    next.z = 0.0f;
    flat.points.push_back(next);
  }
  flat.minX = flat.maxX = first.x;
  flat.minY = flat.maxY = first.y;
  for (const eng::Vec3& q : flat.points) {
    flat.minX = std::min(flat.minX, q.x);
    flat.maxX = std::max(flat.maxX, q.x);
    flat.minY = std::min(flat.minY, q.y);
    flat.maxY = std::max(flat.maxY, q.y);
  }
}

// Whether the flattened curve passes within `distance` of the point. A point farther than that
// (with a unit to spare for rounding) from the bounds of the curve, or of a segment, is answered
// without measuring: no point of a segment lies outside them.
bool CheckFlatCurvePassesNear(const CheckFlatCurve& flat, const eng::Vec3& point, float distance) {
  if (flat.points.size() < 2) return false;
  const float reach = distance + 1.0f;
  const float outX = std::max({flat.minX - point.x, point.x - flat.maxX, 0.0f});
  const float outY = std::max({flat.minY - point.y, point.y - flat.maxY, 0.0f});
  if (outX > reach || outY > reach || outX * outX + outY * outY > reach * reach) return false;
  const eng::Vec3 q{point.x, point.y, 0.0f};
  for (size_t i = 1; i < flat.points.size(); ++i) {
    const eng::Vec3& previous = flat.points[i - 1];
    const eng::Vec3& next = flat.points[i];
    const float gapX = std::max({std::min(previous.x, next.x) - point.x, point.x - std::max(previous.x, next.x), 0.0f});
    const float gapY = std::max({std::min(previous.y, next.y) - point.y, point.y - std::max(previous.y, next.y), 0.0f});
    if (gapX * gapX + gapY * gapY > reach * reach) continue;
    // The projection parameter from x and y, the distance in 3D (heights are 0 here).
    const eng::Vec3 d = next - previous;
    const float dd = d.x * d.x + d.y * d.y;
    float t = dd > 0.0f ? ((q.x - previous.x) * d.x + (q.y - previous.y) * d.y) / dd : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    if ((previous + d * t - q).Length() <= distance) return true;
  }
  return false;
}

// Pieces of a curve: a whole number of them, at least one.
int PieceCount(float length, float segmentLength) {
  if (!(length > 0.0f) || !(segmentLength > 0.0f)) return 1;
  return static_cast<int>(std::floor(length / segmentLength)) + 1;
}

// One curve driven from `pose` in `direction`, tested in pieces. `adaptive` walks pieces with
// shapes by the one-curve rule (points 8 to 40 units apart for vehicles, 2 to 10 for others),
// otherwise every step length of arc. On success the pose is at the curve's end.
bool CheckCurvePieces(ERouterLocalSearch& search, MoveCheck& check, const ECurve& curve, uint8_t direction,
                      float margin, bool adaptive, RoutePose& pose) {
  const float length = curve.GetCurveLength();
  const int k = PieceCount(length, search.GetSegmentLength());
  const bool vehicle = search.IsVehicle();
  const float minGap = vehicle ? 8.0f : 2.0f;
  const float maxGap = vehicle ? 40.0f : 10.0f;
  pose.direction = direction;
  float arc = 0.0f;  // the arc length reached, walked only by the stepping rule
  // The curve flattened for the near-test of the shapes found beside its pieces, made when the
  // first shape is found and kept for the rest of the curve (main thread only).
  static CheckFlatCurve flat;
  bool flattened = false;
  check.StartWay();
  CurveArcWalker walker(curve);
  // The box's corners travel further than its centre where the curve turns: on a tight curve a
  // box turned half round moves its centre a few units and its corners a hundred. The points are
  // chosen by the centre's travel, so between two of them as many more are tested as keep the
  // corners' travel (the 2D radius times the turn) within the widest gap.
  const float cornerReach = search.GetRadius2D();
  float testedAt = 0.0f;  // the curve parameter last tested (or the start)
  float testedHeading = 0.0f;
  bool headingKnown = false;  // whether testedHeading is the heading at testedAt
  // Tests the box at parameter `to` (its point `at`), after as many points between the last one
  // tested and it as the turn between them asks for.
  auto testAt = [&](float to, const eng::Vec3& at) {
    const float heading = CurveHeading(curve, to, direction);
    const float from = headingKnown ? testedHeading : CurveHeading(curve, testedAt, direction);
    const float turn = std::fabs(std::remainder(heading - from, eng::kTwoPi));
    const int extra = static_cast<int>(std::ceil(turn * cornerReach / maxGap)) - 1;
    for (int j = 1; j <= extra; ++j) {
      const float t = testedAt + (to - testedAt) * static_cast<float>(j) / static_cast<float>(extra + 1);
      if (!check.Test(pose, Xyz(curve.Evaluate(t)), CurveHeading(curve, t, direction))) return false;
    }
    if (!check.Test(pose, at, heading)) return false;
    testedAt = to;
    testedHeading = heading;
    headingKnown = true;
    return true;
  };
  for (int i = 1; i <= k; ++i) {
    const float t0 = static_cast<float>(i - 1) / static_cast<float>(k);
    const float t1 = static_cast<float>(i) / static_cast<float>(k);
    const eng::Vec3 p0 = Xyz(curve.Evaluate(t0));
    const eng::Vec3 p1 = Xyz(curve.Evaluate(t1));
    const bool shapes = check.Collect(p0, p1, margin, [&](ECollisionObject& shape) {
      eng::Vec3 centre;
      float radius = 0.0f;
      ShapeCircle(shape, centre, radius);
      if (!flattened) {
        CheckFlattenCurve(curve, flat);
        flattened = true;
      }
      return CheckFlatCurvePassesNear(flat, centre, radius + search.GetRadius2D());
    });
    if (!shapes) {
      pose.position = Point(p1);
      if (i == k) pose.heading = CurveHeading(curve, 1.0f, direction);
      if (!adaptive) arc = curve.GetLengthTo(t1);
      testedAt = t1;
      headingKnown = false;
      continue;
    }
    if (!(length > 0.0f)) {
      // A curve of no length is tested once, at its end.
      if (!check.Test(pose, p1, CurveHeading(curve, 1.0f, direction))) return false;
      continue;
    }
    if (!adaptive) {
      float t = t0;
      while (t < t1) {
        arc += search.GetStepLength();
        t = std::min(walker.ParameterAt(arc), t1);
        if (!testAt(t, Xyz(curve.Evaluate(t)))) return false;
      }
      continue;
    }
    float step = (vehicle ? 20.0f : 5.0f) / length;
    float last = t0;
    eng::Vec3 lastPoint = p0;
    bool halved = false;
    for (int trials = 0; trials < kMaxTrialsPerPiece; ++trials) {
      const float trial = last + step;
      if (trial >= t1) {
        if (!testAt(t1, p1)) return false;
        break;
      }
      const eng::Vec3 point = Xyz(curve.Evaluate(trial));
      const float gap = (point - lastPoint).Length();
      if (gap < minGap && !halved) {
        step *= 2.0f;
        continue;
      }
      if (gap > maxGap) {
        step *= 0.5f;
        halved = true;
        continue;
      }
      if (!testAt(trial, point)) return false;
      last = trial;
      lastPoint = point;
      halved = false;
    }
  }
  pose.heading = CurveHeading(curve, 1.0f, direction);
  return true;
}

float QueryHalf(const ERouterLocalSearch& search, const eng::Vec3& s, const eng::Vec3& e) {
  return std::min(search.GetArmLength() / 2.0f, (e - s).Length() / 2.0f);
}

}  // namespace

LocalSearchRules::Work& LocalSearchRules::GetWork() { return gWork; }

int LocalSearchRules::ClassifyShape(const ERouterLocalSearch& search, const ECollisionObject& shape) {
  const int32_t owner = shape.GetOwner();
  if (owner != -1 && owner == search.GetObjectId()) return kIgnore;
  if (Passable(search, shape)) {
    return shape.GetKind() == ECollisionObject::kArea && search.GetStartArea() != -1 && IsLocalWaterArea(shape)
               ? kAlwaysTest
               : kIgnore;
  }
  const RouterWorld& world = GetRouterWorld();
  if (owner != -1 && (world.GetActorKind(owner) & AK_PERSON) != 0 && world.GetPersonFacts(owner).linked)
    return kIgnore;
  // A shape the start stands in is left out when it is not a box (nothing tells how deep a box
  // reaches into it); a box is tested, and MoveCheck::Test lets it pass only as the box leaves.
  if (search.GetStuckShapes().empty() && shape.GetSerial() == search.GetStuckObstacle()) return kIgnore;
  if (search.GetStuckDepth(shape.GetSerial()) >= 0.0f &&
      (shape.GetKind() == ECollisionObject::kArea || shape.AsBox() == nullptr))
    return kIgnore;
  return shape.GetKind() == ECollisionObject::kArea ? kAlwaysTest : kTestNear;
}

bool LocalSearchRules::CurvePassesNear(const ECurve& curve, const eng::Vec3& point, float distance) {
  CheckFlatCurve flat;
  CheckFlattenCurve(curve, flat);
  return CheckFlatCurvePassesNear(flat, point, distance);
}

int32_t LocalSearchRules::CheckMove(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end) {
  switch (item.type) {
    case SearchItem::kStraight:
    case SearchItem::kStrict:
      return CheckStraight(search, item, end);
    case SearchItem::kOneCurve:
      return CheckCurve(search, item, end);
    case SearchItem::kTwoCurves:
      return CheckTwoCurves(search, item, end);
    default:
      return 0;
  }
}

int32_t LocalSearchRules::CheckStraight(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end) {
  const SearchNode* target = search.FindNode(item.mTarget);
  if (target == nullptr) return 0;
  const eng::Vec3 s = Xyz(item.start.position);
  const eng::Vec3 e = Xyz(target->position);
  const eng::Vec3 way = e - s;
  const float length = way.Length();
  const eng::Vec3 unit = length > 0.0f ? way / length : eng::Vec3{};
  const float margin = search.GetRadius2D() + QueryHalf(search, s, e);
  const int k = PieceCount(length, search.GetSegmentLength());

  RoutePose pose = item.start;
  pose.direction = item.direction;
  MoveCheck check(search, item);
  float travelled = 0.0f;
  for (int i = 1; i <= k; ++i) {
    const eng::Vec3 p0 = s + way * (static_cast<float>(i - 1) / static_cast<float>(k));
    const eng::Vec3 p1 = s + way * (static_cast<float>(i) / static_cast<float>(k));
    const float pieceEnd = length * static_cast<float>(i) / static_cast<float>(k);
    const bool shapes = check.Collect(p0, p1, margin, [&](ECollisionObject& shape) {
      return !(shape.SegmentDistance(s, e) > search.GetRadius2D());
    });
    if (!shapes) {
      pose.position = Point(i == k ? e : p1);
      travelled = pieceEnd;
      continue;
    }
    while (travelled < pieceEnd) {
      travelled += search.GetStepLength();
      const eng::Vec3 point = travelled < length ? s + unit * travelled : e;
      if (!check.Test(pose, point, item.start.heading)) return 0;
    }
  }
  if (length <= 0.0f) pose.position = Point(e);

  SearchMove move;
  move.direction = item.direction;
  const eng::Vec3 at = Xyz(pose.position);
  move.curve.SetThreePoints(Point(s), Point((s + at) * 0.5f), Point(at));
  move.start = item.start;
  move.end = pose;
  end = pose;
  return search.StoreMove(move, item.parentMove);
}

int32_t LocalSearchRules::CheckCurve(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end) {
  const SearchNode* target = search.FindNode(item.mTarget);
  if (target == nullptr) return 0;
  const eng::Vec3 s = Xyz(item.start.position);
  const float margin = search.GetRadius2D() + QueryHalf(search, s, Xyz(target->position));
  RoutePose pose = item.start;
  MoveCheck check(search, item);
  if (!CheckCurvePieces(search, check, item.curve1, item.direction, margin, true, pose)) return 0;

  SearchMove move;
  move.direction = item.direction;
  move.curve = WithEndHeight(item.curve1, pose.position.z);
  move.start = item.start;
  move.end = pose;
  end = pose;
  return search.StoreMove(move, item.parentMove);
}

int32_t LocalSearchRules::CheckTwoCurves(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end) {
  const SearchNode* target = search.FindNode(item.mTarget);
  if (target == nullptr) return 0;
  const eng::Vec3 e = Xyz(target->position);
  const uint8_t second = item.direction == 1 ? 2 : 1;
  MoveCheck check(search, item);

  RoutePose middle = item.start;
  float margin = search.GetRadius2D() + QueryHalf(search, Xyz(item.start.position), e);
  if (!CheckCurvePieces(search, check, item.curve1, item.direction, margin, false, middle)) return 0;
  RoutePose last = middle;
  margin = search.GetRadius2D() + QueryHalf(search, Xyz(middle.position), e);
  if (!CheckCurvePieces(search, check, item.curve2, second, margin, false, last)) return 0;

  SearchMove first;
  first.direction = item.direction;
  first.curve = item.curve1;
  first.start = item.start;
  first.end = middle;
  const int32_t firstId = search.StoreMove(first, item.parentMove);
  SearchMove then;
  then.direction = second;
  then.curve = item.curve2;
  then.start = middle;
  then.end = last;
  end = last;
  return search.StoreMove(then, firstId);
}

bool LocalSearchRules::CheckStartArea(ERouterLocalSearch& search, const SearchItem& item, ECollisionBox& box,
                                      const std::vector<ECollisionObject*>& shapes) {
  const ERouterPolygon& outline = box.GetOutline();
  std::vector<ECollisionObject*> noted;
  int inside = 0;
  for (int c = 0; c < outline.GetCount(); ++c) {
    const eng::Vec3& corner = outline.GetPoint(c);
    for (ECollisionObject* shape : shapes) {
      if (!IsLocalWaterArea(*shape) || !Passable(search, *shape)) continue;
      if (!shape->GetOutline().Contains(corner)) continue;
      ++inside;
      if (std::find(noted.begin(), noted.end(), shape) == noted.end()) noted.push_back(shape);
      break;
    }
  }
  const int outside = outline.GetCount() - inside;
  if (outside < inside) return true;
  if ((search.GetFlags() & ERouterLocalSearch::kNoDetours) != 0) return false;

  SearchNode* from = search.FindNode(item.mStart);
  SearchNode* to = search.FindNode(item.mTarget);
  if (from == nullptr || to == nullptr) return false;
  const eng::Vec3 centre = box.GetBox().GetCentre();
  const EGenericObject* object = search.GetObject();
  const eng::Vec3 objectAt = object != nullptr ? object->mPosition : Xyz(search.GetStartPosition());
  for (ECollisionObject* area : noted) {
    const ERouterPolygon& polygon = area->GetOutline();
    if (polygon.GetCount() == 0) continue;
    const int nearest = polygon.GetNearestVertex(centre);
    for (const int vertex : {nearest, polygon.Next(nearest), polygon.Previous(nearest)}) {
      const DetourKey key{item.start.position, item.start.heading, area->GetSerial(), vertex, search.IsVehicle()};
      if (!search.GetDetours().insert(key).second) continue;
      eng::Vec3 point = polygon.GetOffsetCorner(vertex, -search.GetCornerOffset(), false);
      point.z = centre.z;
      SnapPointToGround(point, 150.0f);
      if (localsearch::OutsideMapBoundary(point, Xyz(to->position), objectAt)) continue;
      SearchNode& node =
          MakeWalkNode(search, area->GetSerial(), from->walkReverse, vertex, from->cornersWalked + 1, point);
      LinkDetourNode(search, item, node, *from, *to);
    }
  }
  return false;
}
