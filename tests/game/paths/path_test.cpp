// Map paths headless: the side lanes built from the centre line and the widths, the width
// fill-in, the lane directions by the route finder's side flag, measures and point queries, the
// curved route paths with their corner cuts, the map record and the archive form (versions,
// hostile records, splitting of long segments in a game), the lookups by name and the queue
// count over stand-in vehicles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/utility.h"
#include "game/actors/path.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/router_path.h"
#include "tests/game/paths/paths_test_support.h"

namespace {

using pathtest::ExpectNear;
using pathtest::PathFixture;

class Paths : public PathFixture {};

// --- lanes ------------------------------------------------------------------------------------

TEST_F(Paths, FewerThanTwoPointsGiveNoLanesAndOnePointOneRouteNode) {
  EPath path;
  ERouterPath route;
  path.GetRoutePath(route, EPath::kCentreLine);
  EXPECT_EQ(route.GetNodeCount(), 0);
  EXPECT_EQ(route.GetType(), ERouterPath::kCurve);

  Shape(path, {{300, 400, 5}});
  path.Refresh(true);
  EXPECT_EQ(path.mLaneA.GetPointCount(), 0);
  EXPECT_EQ(path.mLaneB.GetPointCount(), 0);
  path.GetRoutePath(route, EPath::kCentreLine);
  ASSERT_EQ(route.GetNodeCount(), 1);
  ExpectNear(Xyz(route.GetNode(0).position), {300, 400, 5});
  EXPECT_EQ(route.GetNode(0).direction, 0.0f);
}

TEST_F(Paths, TwoPointsGiveOneStraightCurve) {
  EPath path;
  Shape(path, {{0, 0, 0}, {0, 1000, 0}});
  ERouterPath route;
  path.GetRoutePath(route, EPath::kCentreLine);
  ASSERT_EQ(route.GetNodeCount(), 2);
  EXPECT_NEAR(route.GetNode(0).direction, 1.5707964f, 1e-5f);
  const ECurve& curve = route.GetCurve(1);
  ExpectNear(Xyz(curve.GetPoint(0)), {0, 0, 0});
  ExpectNear(Xyz(curve.GetPoint(1)), {0, 500, 0});
  ExpectNear(Xyz(curve.GetPoint(2)), {0, 1000, 0});
  EXPECT_NEAR(route.GetLength(), 1000.0f, 0.5f);
}

TEST_F(Paths, ANearlyStraightMiddlePointIsOffsetAlongItsOwnSegmentNotIntersected) {
  EPath path;
  Shape(path, {{0, 0, 0}, {500, 0, 0}, {1000, 50, 0}});  // a bend of 5.7 degrees: dot 0.995
  path.Refresh(true);
  const std::vector<eng::Vec3> right = Points(path.mLaneB);
  const std::vector<eng::Vec3> left = Points(path.mLaneA);
  ASSERT_EQ(right.size(), 3u);
  ASSERT_EQ(left.size(), 3u);
  const eng::Vec3 d2 = eng::Vec3{500, 50, 0}.Normalized();
  ExpectNear(right[1], eng::Vec3{500, 0, 0} - eng::Vec3{-d2.y, d2.x, 0} * 100.0f);
  ExpectNear(left[1], eng::Vec3{500, 0, 0} + eng::Vec3{-d2.y, d2.x, 0} * 100.0f);
  ExpectNear(right[0], {0, -100, 0});
  // The reverse lane holds its points in the opposite order.
  ExpectNear(left[2], {0, 100, 0});
}

TEST_F(Paths, ARightAngleGetsItsOuterLanePointWhereTheOffsetLinesCross) {
  EPath path;
  Shape(path, {{0, 0, 7}, {1000, 0, 7}, {1000, 1000, 7}});
  path.Refresh(true);
  const std::vector<eng::Vec3> right = Points(path.mLaneB);
  const std::vector<eng::Vec3> left = Points(path.mLaneA);
  ASSERT_EQ(right.size(), 3u);
  // 100 from the first segment (y = 0) and from the second (x = 1000), at the point's height.
  ExpectNear(right[1], {1100, -100, 7});
  ExpectNear(left[1], {900, 100, 7});
}

TEST_F(Paths, TheSideFlagDecidesWhichLaneRunsWithThePointsAndWhereTravelStarts) {
  EPath path;
  Shape(path, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}});
  struct Case {
    bool side;
    int32_t type;
    eng::Vec3 start;
    eng::Vec3 end;
  };
  // Clear: the right lane (mLaneB) runs with the points; a Backward path travels the left lane
  // (mLaneA), whose first point lies at the far end of the centre line.
  const Case cases[] = {
      {false, EPath::kForward, {0, -100, 0}, {1100, 1000, 0}},
      {false, EPath::kBackward, {900, 1000, 0}, {0, 100, 0}},
      {true, EPath::kForward, {0, 100, 0}, {900, 1000, 0}},
      {true, EPath::kBackward, {1100, 1000, 0}, {0, -100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " type " << c.type);
    routeFinder_.side = c.side;
    path.SetType(c.type);
    EXPECT_EQ(path.GetPointList(), c.side ? &path.mLaneA : &path.mLaneB);
    EXPECT_EQ(path.GetOtherPointList(), c.side ? &path.mLaneB : &path.mLaneA);
    ExpectNear(Xyz(path.GetStartPoint()), c.start);
    ExpectNear(Xyz(path.GetEndPoint()), c.end);
    ExpectNear(Xyz(path.GetLanePoint(1)), c.start);
    ExpectNear(Xyz(path.GetLanePoint(99)), c.end);
  }
  path.SetType(7);
  EXPECT_EQ(path.GetLane(true), nullptr);
  ExpectNear(Xyz(path.GetStartPoint()), {0, 0, 0});
  EXPECT_EQ(path.GetLanePoint(0).w, 1.0f);
}

TEST_F(Paths, RefreshFillsMissingWidthsFromTheNeighboursOr200) {
  EPath path;
  path.mPoints.mRecordUndo = false;
  for (float x : {0.0f, 1000.0f, 2000.0f, 3000.0f}) path.mPoints.AddPoint({x, 0, 0}, false);
  std::vector<PolygonPoint*> p;
  for (int i = 0; i < 4; ++i) p.push_back(path.mPoints.GetPoint(i));
  path.Refresh(false);  // nothing stored anywhere: 200
  for (int i = 0; i < 3; ++i) EXPECT_EQ(path.GetLaneWidth(p[static_cast<size_t>(i)]), 200.0f);
  // The last point of an open path takes the width of the one before it.
  EXPECT_EQ(path.mLaneWidths.Find(p[3]->mPointID), nullptr);

  EPath second;
  second.mPoints.mRecordUndo = false;
  for (float x : {0.0f, 1000.0f, 2000.0f}) second.mPoints.AddPoint({x, 0, 0}, false);
  second.SetLaneWidth(second.mPoints.GetPoint(1), 50.0f);
  second.Refresh(false);
  EXPECT_EQ(second.GetLaneWidth(second.mPoints.GetPoint(0)), 50.0f);  // from the point after
  EXPECT_EQ(second.GetLaneWidth(second.mPoints.GetPoint(2)), 50.0f);
  // No change since: nothing is rebuilt.
  second.mLaneB.Clear();
  second.Refresh(false);
  EXPECT_EQ(second.mLaneB.GetPointCount(), 0);
  second.mPoints.AddPoint({3000, 0, 0}, false);
  second.Refresh(false);
  EXPECT_EQ(second.mLaneB.GetPointCount(), 4);
  EXPECT_EQ(second.GetLaneWidth(second.mPoints.GetPoint(2)), 50.0f);  // from the point before
}

// --- measures -----------------------------------------------------------------------------------

TEST_F(Paths, DistancesByLaneKindAndTheNearestPoints) {
  EPath path;
  Shape(path, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}});
  path.Refresh(true);
  eng::Vec3 direction;
  PolygonPoint* entry = nullptr;
  EXPECT_NEAR(path.GetDistance({500, 300, 0}, EPath::kCentreLine, &direction, &entry), 300.0f, 1e-3f);
  ExpectNear(direction, {1000, 0, 0});
  EXPECT_EQ(entry, path.mPoints.GetPoint(1));
  EXPECT_NEAR(path.GetDistance({500, 300, 0}, EPath::kForwardLane), 400.0f, 1e-3f);  // right lane at y = -100
  EXPECT_NEAR(path.GetDistance({500, 300, 0}, EPath::kReverseLane), 200.0f, 1e-3f);
  EXPECT_EQ(path.GetDistance({500, 300, 0}, 3), EPath::kNoDistance);
  // 3D: the height counts.
  EXPECT_NEAR(path.GetDistance({500, 0, 400}, EPath::kCentreLine), 400.0f, 1e-3f);
  ExpectNear(Xyz(path.GetNearestPointOnPath({1300, 500, 0})), {1000, 500, 0});
  ExpectNear(Xyz(path.GetNearestPointOnLane({1300, 500, 0}, true)), {1100, 500, 0});
  EXPECT_EQ(path.GetNearestPointIndex({990, 900, 0}), 2);
  // A Loop also measures its closing segment.
  path.SetType(EPath::kLoop);
  EXPECT_NEAR(path.GetDistance({400, 500, 0}, EPath::kCentreLine), std::sqrt(2.0f) * 50.0f, 1e-2f);
}

TEST_F(Paths, ALineWithoutPointsSaysSoAndAnswersItsNoPointsResult) {
  EPath path;
  path.SetName(u"Empty road");
  EXPECT_EQ(path.GetDistance({1, 2, 3}, EPath::kCentreLine), EPath::kNoDistance);
  const eng::Vec4 none = path.GetNearestPointOnPath({1, 2, 3});
  EXPECT_TRUE(none.x == 0 && none.y == 0 && none.z == 0 && none.w == 1);
  EXPECT_EQ(path.GetNearestPointIndex({1, 2, 3}), -1);
  EXPECT_EQ(console_.Count("path \"Empty road\" has no points."), 3);
}

// --- route paths -----------------------------------------------------------------------------------

TEST_F(Paths, ALoopOfFourCutsEveryCornerBy200AndClosesBeforeTheFirstPoint) {
  EPath path;
  const std::vector<eng::Vec3> corners = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
  Shape(path, corners, EPath::kLoop);
  ERouterPath route;
  path.GetRoutePath(route, EPath::kCentreLine);
  ASSERT_EQ(route.GetNodeCount(), 9);
  ExpectNear(Xyz(route.GetNode(0).position), {0, 200, 0});
  ExpectNear(Xyz(route.GetNode(8).position), {0, 200, 0});
  EXPECT_NEAR(route.GetNode(0).direction, 4.712389f, 1e-4f);  // heading down the closing side
  int cornerCurves = 0;
  for (int i = 1; i < route.GetNodeCount(); ++i) {
    const ECurve& curve = route.GetCurve(i);
    const eng::Vec3 control = Xyz(curve.GetPoint(1));
    for (const eng::Vec3& corner : corners) {
      if ((control - corner).Length() > 0.01f) continue;
      ++cornerCurves;
      EXPECT_NEAR((Xyz(curve.GetPoint(0)) - corner).Length(), 200.0f, 0.01f) << i;
      EXPECT_NEAR((Xyz(curve.GetPoint(2)) - corner).Length(), 200.0f, 0.01f) << i;
    }
  }
  EXPECT_EQ(cornerCurves, 4);
  // Straight pieces of 600 and quarter curves between them.
  EXPECT_NEAR(route.GetLength(), 4 * 600.0f + 4 * route.GetCurve(1).GetCurveLength(), 0.5f);
  ExpectNear(Xyz(route.GetPositionAt(route.GetLength())), {0, 200, 0}, 0.05f);
}

TEST_F(Paths, ASegmentShorterThan500IsCutByFourTenthsOfItsLength) {
  EPath path;
  Shape(path, {{0, 0, 0}, {400, 0, 0}, {400, 1000, 0}});
  ERouterPath route;
  path.GetRoutePath(route, EPath::kCentreLine);
  ASSERT_EQ(route.GetNodeCount(), 5);
  ExpectNear(Xyz(route.GetNode(1).position), {240, 0, 0});  // 400 - 0.4 x 400
  ExpectNear(Xyz(route.GetNode(2).position), {400, 200, 0});  // the long side: 200
  ExpectNear(Xyz(route.GetNode(3).position), {400, 800, 0});
  ExpectNear(Xyz(route.GetCurve(4).GetPoint(1)), {400, 900, 0});  // the last piece runs straight
  ExpectNear(Xyz(route.GetNode(4).position), {400, 1000, 0});
  EXPECT_EQ(route.GetNode(4).moveFlags, 1);
}

TEST_F(Paths, AStartNearTheLanesFirstPointEntersTheLoop) {
  EPath path;
  Shape(path, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, EPath::kLoop);
  path.Refresh(true);
  const std::vector<eng::Vec3> lane = Points(*path.GetLane(true));
  ASSERT_EQ(lane.size(), 4u);
  ERouterPath route;
  const eng::Vec3 near = lane[0] + eng::Vec3{-150, 0, 0};
  path.GetRoutePathFrom(route, near, true);
  ASSERT_GE(route.GetNodeCount(), 3);
  ExpectNear(Xyz(route.GetNode(0).position), near);
  // The first curve turns into the lane at its first point...
  ExpectNear(Xyz(route.GetCurve(1).GetPoint(1)), lane[0]);
  // ... and the route stops before coming round to it again.
  const eng::Vec3 last = Xyz(route.GetNode(route.GetNodeCount() - 1).position);
  EXPECT_NEAR((last - lane[0]).Length(), 200.0f, 0.01f);

  // From far away the route starts at the nearest edge with a straight piece.
  const eng::Vec3 far{2500, 500, 0};
  path.GetRoutePathFrom(route, far, true);
  ExpectNear(Xyz(route.GetNode(0).position), far);
  const ECurve& first = route.GetCurve(1);
  EXPECT_GT((Xyz(first.GetPoint(1)) - lane[0]).Length(), 500.0f);

  // A lane of fewer than two points, or an unknown type, leaves the route alone.
  ERouterPath untouched(ERouterPath::kPolyline);
  path.SetType(9);
  path.GetRoutePathFrom(untouched, far, true);
  EXPECT_EQ(untouched.GetType(), ERouterPath::kPolyline);
}

// --- stored forms --------------------------------------------------------------------------------

// A Loop with its own last width, odd settings, written as a map record.
void Settle(EPath& path) {
  path.SetName(u"Harbour loop");
  path.mSpeed = 12.5f;
  path.mBezierOffset = 150.0f;
  path.mDeleteAtEnd = false;
  path.mCollisionMode = EPath::kStop;
  path.SetLaneWidth(path.mPoints.GetPoint(3), 75.0f);
}

TEST_F(Paths, Version263RoundTripsByteForByte) {
  EPath path;
  Shape(path, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, EPath::kLoop, 120.0f);
  Settle(path);
  ASSERT_TRUE(Write(path, "a.bin"));
  EPath read;
  ASSERT_TRUE(Read(read, "a.bin"));
  EXPECT_EQ(read.mType, EPath::kLoop);
  EXPECT_TRUE(read.mPoints.mClosed);
  EXPECT_EQ(read.mSpeed, 12.5f);
  EXPECT_EQ(read.mBezierOffset, 150.0f);
  EXPECT_FALSE(read.mDeleteAtEnd);
  EXPECT_EQ(read.mCollisionMode, EPath::kStop);
  EXPECT_EQ(read.GetLaneWidth(read.mPoints.GetPoint(0)), 120.0f);
  EXPECT_EQ(read.GetLaneWidth(read.mPoints.GetPoint(3)), 75.0f);
  EXPECT_EQ(read.mLaneB.GetPointCount(), 4);
  ASSERT_TRUE(Write(read, "b.bin"));
  EXPECT_EQ(FileBytes("a.bin"), FileBytes("b.bin"));
  // New points do not reuse the identifiers of the points read.
  PolygonPoint* added = read.mPoints.AddPoint({5, 5, 0}, false);
  for (int i = 0; i < 4; ++i) EXPECT_NE(added->mPointID, read.mPoints.GetPoint(i)->mPointID);
}

void PutVersion(std::string& bytes, size_t at, uint32_t version) {
  for (size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((version >> (8 * k)) & 0xFF);
}

TEST_F(Paths, OlderVersionsFillDefaultsAndANewerOneIsRefused) {
  EPath path;
  Shape(path, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}});
  Settle(path);
  ASSERT_TRUE(Write(path, "a.bin"));
  const std::string good = FileBytes("a.bin");
  const size_t at = ActorRecordSize(path);

  std::string old = good.substr(0, good.size() - 4);  // 262: no collision mode
  PutVersion(old, at, 262);
  Store("old.bin", old);
  EPath read;
  ASSERT_TRUE(Read(read, "old.bin"));
  EXPECT_EQ(read.mCollisionMode, EPath::kUndecided);
  EXPECT_EQ(read.mBezierOffset, 150.0f);

  std::string older = good.substr(0, good.size() - 8);  // 261: no corner distance either
  PutVersion(older, at, 261);
  Store("older.bin", older);
  EPath readOlder;
  ASSERT_TRUE(Read(readOlder, "older.bin"));
  EXPECT_EQ(readOlder.mBezierOffset, 200.0f);
  EXPECT_FALSE(readOlder.mDeleteAtEnd);

  std::string newer = good;
  PutVersion(newer, at, 264);
  Store("newer.bin", newer);
  EPath refused;
  EXPECT_FALSE(Read(refused, "newer.bin"));
  EXPECT_EQ(refused.mPoints.GetPointCount(), 0);
  EXPECT_TRUE(console_.Printed("newer than this program reads"));
}

TEST_F(Paths, ShortOrDamagedRecordsFailAndChangeNothing) {
  EPath path;
  Shape(path, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, EPath::kLoop);
  Settle(path);
  ASSERT_TRUE(Write(path, "a.bin"));
  const std::string good = FileBytes("a.bin");
  const size_t at = ActorRecordSize(path);
  // Every cut after the actor record.
  for (size_t length = at; length < good.size(); ++length) {
    Store("cut.bin", good.substr(0, length));
    EPath read;
    EXPECT_FALSE(Read(read, "cut.bin")) << length;
    EXPECT_EQ(read.mPoints.GetPointCount(), 0) << length;
    EXPECT_EQ(read.mSpeed, 5.0f) << length;
  }
  // A corner distance, a speed and a width that are no numbers.
  for (size_t from : {good.size() - 8, good.size() - 13, good.size() - 17, good.size() - 21}) {
    std::string nan = good;
    for (size_t k = 0; k < 4; ++k) nan[from + k] = static_cast<char>(0xFF);
    Store("nan.bin", nan);
    EPath read;
    EXPECT_FALSE(Read(read, "nan.bin")) << from;
    EXPECT_EQ(read.mPoints.GetPointCount(), 0) << from;
  }
}

TEST_F(Paths, InAGameLongSegmentsAreHalvedUntilNoneExceeds4000) {
  EPath path;
  Shape(path, {{0, 0, 0}, {9000, 0, 0}, {9000, 3000, 0}});
  ASSERT_TRUE(Write(path, "a.bin"));

  session_.exists = true;
  EPath read;
  ASSERT_TRUE(Read(read, "a.bin"));
  const std::vector<eng::Vec3> points = Points(read.mPoints);
  ASSERT_EQ(points.size(), 6u);
  for (size_t i = 0; i < 4; ++i) ExpectNear(points[i], {2250.0f * static_cast<float>(i), 0, 0});
  // The new points take the width of the point before them.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(read.GetLaneWidth(read.mPoints.GetPoint(i)), 100.0f) << i;
  EXPECT_EQ(read.mLaneB.GetPointCount(), 6);

  // The editor keeps the points as drawn, and its path tool hears of the path.
  editor_.exists = true;
  EPath inEditor;
  ASSERT_TRUE(Read(inEditor, "a.bin"));
  EXPECT_EQ(inEditor.mPoints.GetPointCount(), 3);
  ASSERT_EQ(editor_.readPaths.size(), 1u);
  EXPECT_EQ(editor_.readPaths[0], &inEditor);
}

TEST_F(Paths, SplittingAHugeSegmentStopsAtItsCap) {
  EPath path;
  Shape(path, {{0, 0, 0}, {1e30f, 0, 0}});
  ASSERT_TRUE(Write(path, "a.bin"));
  session_.exists = true;
  EPath read;
  ASSERT_TRUE(Read(read, "a.bin"));
  EXPECT_EQ(read.mPoints.GetPointCount(), 2 + EPath::kMaxSplitPoints);
  EXPECT_TRUE(console_.Printed("stopped splitting"));
}

TEST_F(Paths, TheArchiveFormPutsTheCollisionModeBeforeTheCornerDistanceAndTheSpawnFlagLast) {
  EPath path;
  Shape(path, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, EPath::kLoop, 120.0f);
  Settle(path);
  path.mSpawnPath = true;
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(path.SerializeTo(out)); });
  {
    // Read field by field.
    Actor actor(AK_PATH);
    Polygon points;
    points.mRecordUndo = false;
    ASSERT_TRUE(actor.SerializeFrom(*in));
    ASSERT_TRUE(points.SerializeFrom(*in));
    EXPECT_EQ(points.GetPointCount(), 4);
    int32_t type = 0, collision = 0;
    float width = 0, speed = 0, last = 0, offset = 0;
    bool deleteAtEnd = true, spawn = false;
    in->ReadInt32(type);
    for (int i = 0; i < 3; ++i) {
      in->ReadFloat(width);
      EXPECT_EQ(width, 120.0f);
    }
    in->ReadFloat(speed);
    in->ReadFloat(last);
    in->ReadBool(deleteAtEnd);
    in->ReadInt32(collision);
    in->ReadFloat(offset);
    in->ReadBool(spawn);
    ASSERT_FALSE(in->HasFailed());
    EXPECT_EQ(type, EPath::kLoop);
    EXPECT_EQ(speed, 12.5f);
    EXPECT_EQ(last, 75.0f);
    EXPECT_FALSE(deleteAtEnd);
    EXPECT_EQ(collision, EPath::kStop);
    EXPECT_EQ(offset, 150.0f);
    EXPECT_TRUE(spawn);
  }
  in.reset();
  auto again = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(path.SerializeTo(out)); });
  EPath read;
  ASSERT_TRUE(read.SerializeFrom(*again));
  EXPECT_TRUE(read.mSpawnPath);
  EXPECT_EQ(read.mCollisionMode, EPath::kStop);
  EXPECT_EQ(read.GetLaneWidth(read.mPoints.GetPoint(3)), 75.0f);
  EXPECT_EQ(read.mLaneA.GetPointCount(), 4);
}

// --- lookups -----------------------------------------------------------------------------------------

TEST_F(Paths, FindNearestPathMatchesNamesIgnoringCaseOrByPrefix) {
  struct Named {
    const char16_t* name;
    float x;
  };
  const Named named[] = {{u"EscapePath1", 5000}, {u"escapepath2", 3000}, {u"ESCAPE", 9000}, {u"Convoy", 0}};
  std::vector<EPath*> paths;
  for (const Named& n : named) {
    auto* path = dynamic_cast<EPath*>(scene_->CreatePath());
    ASSERT_NE(path, nullptr);
    path->SetName(n.name);
    Shape(*path, {{n.x, 0, 0}, {n.x, 1000, 0}});
    paths.push_back(path);
  }
  const eng::Vec3 origin{0, 0, 0};
  EXPECT_EQ(FindNearestPath("escape", origin, true), paths[1]);
  EXPECT_EQ(FindNearestPath(u"escape", {5100, 0, 0}, true), paths[0]);
  EXPECT_EQ(FindNearestPath("escape", origin, false), paths[2]);
  EXPECT_EQ(FindNearestPath(u"Escape", origin, false), paths[2]);
  EXPECT_EQ(console_.Count("No nearest path found"), 0);
  EXPECT_EQ(FindNearestPath("escapepath", origin, false), nullptr);
  EXPECT_EQ(FindNearestPath(u"Tunnel", origin, true), nullptr);
  EXPECT_EQ(console_.Count("?FindNearestPath: No nearest path found."), 2);
  // A path of the name without points is no candidate.
  auto* empty = dynamic_cast<EPath*>(scene_->CreatePath());
  empty->SetName(u"Ferry");
  EXPECT_EQ(FindNearestPath("ferry", origin, false), nullptr);
  EXPECT_TRUE(console_.Printed("path \"Ferry\" has no points."));
}

// --- queues -----------------------------------------------------------------------------------------

// A vehicle that answers the traffic questions; a unit box around its position.
class FakeVehicle : public EGenericObject {
 public:
  FakeVehicle(EPath* path, const eng::Vec3& position) : EGenericObject(AK_VEHICLE, nullptr) {
    mPath = path;
    mPosition = position;
    SetBox(position - eng::Vec3{100, 50, 50}, position + eng::Vec3{100, 50, 50});
  }
  bool IsKinematic() const override { return kinematic; }
  bool HasMissionMark() const override { return marked; }
  int GetVehicleFunctionType() const override { return function; }
  bool kinematic = true;
  bool marked = false;
  int function = 0;
};

TEST_F(Paths, TheLongestQueueCountsVehiclesBehindTheirLeader) {
  auto* path = dynamic_cast<EPath*>(scene_->CreatePath());
  ASSERT_NE(path, nullptr);
  Shape(*path, {{0, 0, 0}, {4000, 0, 0}});
  path->Refresh(true);
  // Facing +x along the right lane (y = -100): two behind a leader at 2000 make a queue of
  // three; one more stands alone.
  const float xs[] = {2000, 1600, 1200, 3600};
  std::vector<FakeVehicle*> vehicles;
  for (float x : xs) {
    auto* vehicle = new FakeVehicle(path, {x, -100, 0});
    ASSERT_EQ(scene_->AddActor(vehicle, false), vehicle);
    scene_->mGrid.AddObject(vehicle);
    vehicles.push_back(vehicle);
  }
  // Vehicles that do not count: on another path, physics driven, not kinematic, marked, or of
  // another function.
  for (int k = 0; k < 5; ++k) {
    auto* other = new FakeVehicle(path, {400.0f - 1.0f * static_cast<float>(k), -100, 0});
    if (k == 0) other->mPath = nullptr;
    if (k == 1) other->mPhysicsMode = true;
    if (k == 2) other->kinematic = false;
    if (k == 3) other->marked = true;
    if (k == 4) other->function = 3;
    scene_->AddActor(other, false);
    scene_->mGrid.AddObject(other);
  }
  eng::Vec4 front{};
  EXPECT_EQ(path->FindLongestQueue(front), 3);
  ExpectNear(Xyz(front), {2000, -100, 0});

  // One vehicle alone is a queue of one.
  auto* lone = dynamic_cast<EPath*>(scene_->CreatePath());
  Shape(*lone, {{0, 5000, 0}, {4000, 5000, 0}});
  lone->Refresh(true);
  auto* single = new FakeVehicle(lone, {1000, 4900, 0});
  scene_->AddActor(single, false);
  scene_->mGrid.AddObject(single);
  eng::Vec4 at{};
  EXPECT_EQ(lone->FindLongestQueue(at), 1);
  ExpectNear(Xyz(at), {1000, 4900, 0});
}

}  // namespace
