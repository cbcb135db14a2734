// Route paths: building with plain and curve nodes, length, point and heading at a distance, the
// segment search, appending and truncating, the archive form with the streaming of a node range
// (single player and multiplayer), damaged archives and the console listing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "baselib/archive.h"
#include "game/routefinder/router_path.h"
#include "tests/game/paths/paths_test_support.h"

namespace {

using pathtest::ExpectNear;

class Multiplayer : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  bool IsMultiplayerSession() const override { return true; }
};

class RouterPaths : public pathtest::PathFixture {};

eng::Vec4 RoutePoint(float x, float y, float z = 0.0f) { return {x, y, z, 1.0f}; }

// A straight three-point curve from a to b.
ECurve Straight(const eng::Vec4& a, const eng::Vec4& b) {
  ECurve c;
  c.SetThreePoints(a, RoutePoint((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2), b);
  return c;
}

// A curve path: a start node, then a straight curve 1000 along x, a quarter bend and a curve
// driven backwards.
ERouterPath Sample() {
  ERouterPath path(ERouterPath::kCurve);
  path.AddNode(RoutePoint(0, 0), 0.0f, 0);
  path.AddCurveNode(RoutePoint(1000, 0), Straight(RoutePoint(0, 0), RoutePoint(1000, 0)), 1);
  ECurve bend;
  bend.SetThreePoints(RoutePoint(1000, 0), RoutePoint(1500, 0), RoutePoint(1500, 500, 30));
  path.AddCurveNode(RoutePoint(1500, 500, 30), bend, 1);
  path.AddCurveNode(RoutePoint(1500, 900, 30), Straight(RoutePoint(1500, 500, 30), RoutePoint(1500, 900, 30)), 2);
  return path;
}

TEST_F(RouterPaths, AnEmptyPathAnswersZerosAndForwardOnlyTypesAnswerForwards) {
  for (int32_t type : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    const ERouterPath path(type);
    EXPECT_EQ(path.GetLength(), 0.0f);
    const eng::Vec4 p = path.GetPositionAt(10.0f);
    EXPECT_TRUE(p.x == 0 && p.y == 0 && p.z == 0 && p.w == 1);
    EXPECT_EQ(path.GetDirectionAt(10.0f), 0.0f);
    EXPECT_EQ(path.GetMoveFlagsAt(5.0f), type == 2 || type == 3 ? 1 : 0);
  }
}

TEST_F(RouterPaths, NodesMeasureOnTheGroundAndCurveNodesHeadAlongTheirCurve) {
  ERouterPath polyline(ERouterPath::kPolyline);
  polyline.AddNode(RoutePoint(0, 0, 0), 0.0f, 0);
  polyline.AddNode(RoutePoint(300, 400, 900), 0.0f, 1);  // 500 on the ground, whatever the height
  EXPECT_EQ(polyline.GetNode(0).distance, 0.0f);
  EXPECT_FLOAT_EQ(polyline.GetNode(1).distance, 500.0f);
  EXPECT_EQ(polyline.GetCurveCount(), 0);
  EXPECT_TRUE(polyline.IsChanged());

  // Backwards turns the heading by pi.
  struct Case {
    float heading;
    int flags;
    float expected;
  };
  for (const Case& c : {Case{0.5f, 1, 0.5f}, Case{0.5f, 2, 3.6415927f}, Case{4.0f, 2, 0.8584073f}}) {
    SCOPED_TRACE(c.heading);
    ERouterPath path(ERouterPath::kCurve);
    const eng::Vec4 end = RoutePoint(100 * std::cos(c.heading), 100 * std::sin(c.heading));
    path.AddCurveNode(end, Straight(RoutePoint(0, 0), end), c.flags);
    EXPECT_NEAR(path.GetNode(0).direction, c.expected, 1e-5f);
    EXPECT_NEAR(path.GetNode(0).distance, 100.0f, 0.01f);  // a first curve node has its length
  }
}

TEST_F(RouterPaths, PositionsHeadingsAndSegmentsByDistance) {
  const ERouterPath path = Sample();
  ASSERT_EQ(path.GetNodeCount(), 4);
  ASSERT_EQ(path.GetCurveCount(), 4);
  const float bendEnd = path.GetNode(2).distance;
  struct Case {
    float d;
    int32_t segment;
  };
  for (const Case& c : {Case{-5, 1}, Case{0, 1}, Case{999, 1}, Case{1000, 1}, Case{1001, 2}, Case{bendEnd, 2},
                        Case{bendEnd + 1, 3}, Case{1e9f, 3}}) {
    EXPECT_EQ(path.GetSegmentIndex(c.d), c.segment) << c.d;
  }
  ExpectNear(Xyz(path.GetPositionAt(250.0f)), {250, 0, 0}, 0.5f);
  EXPECT_NEAR(path.GetDirectionAt(250.0f), 0.0f, 1e-4f);
  // The backwards stretch heads against its travel.
  ExpectNear(Xyz(path.GetPositionAt(bendEnd + 200.0f)), {1500, 700, 30}, 0.5f);
  EXPECT_NEAR(path.GetDirectionAt(bendEnd + 200.0f), 1.5707964f + 3.1415927f, 1e-4f);
  EXPECT_EQ(path.GetMoveFlagsAt(bendEnd + 200.0f), 2);
  ExpectNear(Xyz(path.GetPositionAt(path.GetLength() + 50.0f)), {1500, 900, 30}, 0.01f);
  EXPECT_NEAR(path.GetLength(), bendEnd + 400.0f, 0.5f);
}

TEST_F(RouterPaths, AppendTruncateAndJoin) {
  ERouterPath path = Sample();
  ERouterPath polyline(ERouterPath::kPolyline);
  polyline.AddNode(RoutePoint(0, 0), 0, 0);
  polyline.AddNode(RoutePoint(10, 0), 0, 0);
  path.Append(polyline);
  EXPECT_EQ(path.GetNodeCount(), 4);  // a polyline does not go onto a curve path

  ERouterPath tail(ERouterPath::kCurve);
  tail.AddNode(RoutePoint(5000, 0), 0, 0);
  tail.AddCurveNode(RoutePoint(6000, 0), Straight(RoutePoint(5000, 0), RoutePoint(6000, 0)), 1);
  path.Append(tail, 0, true);
  ASSERT_EQ(path.GetNodeCount(), 6);
  // Joined: a straight three-point curve from the last node to the first appended one.
  ExpectNear(Xyz(path.GetCurve(4).GetPoint(0)), {1500, 900, 30});
  ExpectNear(Xyz(path.GetCurve(4).GetPoint(1)), {3250, 450, 15});
  EXPECT_NEAR(path.GetNode(5).distance - path.GetNode(4).distance, 1000.0f, 0.5f);

  path.Truncate(2);
  EXPECT_EQ(path.GetNodeCount(), 2);
  EXPECT_EQ(path.GetCurveCount(), 2);
  path.Truncate(10);
  EXPECT_EQ(path.GetNodeCount(), 2);
  for (int32_t n : {0, -3}) {
    ERouterPath emptied = Sample();
    emptied.Truncate(n);
    EXPECT_EQ(emptied.GetNodeCount(), 0);
    EXPECT_EQ(emptied.GetType(), ERouterPath::kEmpty);
  }
  ERouterPath fresh;
  fresh.Append(tail);
  EXPECT_EQ(fresh.GetType(), ERouterPath::kCurve);
  EXPECT_EQ(fresh.GetNodeCount(), 2);
}

// The rounded form of the archives before the exact nodes (and of every network copy); the
// exact form is RouterPathOps' test.
constexpr uint32_t kRoundedPathVersion = ERouterPath::kExactNodesVersion - 1;

TEST_F(RouterPaths, TheArchiveFormKeepsNodesAndCurvesWithHeadingsInHundredths) {
  ERouterPath path = Sample();
  path.AddNode(RoutePoint(1.9f, -2.7f, 3.2f), 1.239f, 0);  // packed positions truncate toward zero
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(path.SerializeTo(out)); }, kRoundedPathVersion);
  ERouterPath read;
  ASSERT_TRUE(read.SerializeFrom(*in));
  ASSERT_EQ(read.GetNodeCount(), path.GetNodeCount());
  ASSERT_EQ(read.GetCurveCount(), path.GetCurveCount());
  EXPECT_EQ(read.GetType(), ERouterPath::kCurve);
  for (int32_t i = 0; i < path.GetNodeCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.GetNode(i).distance, path.GetNode(i).distance);
    EXPECT_EQ(read.GetNode(i).moveFlags, path.GetNode(i).moveFlags);
    EXPECT_NEAR(read.GetNode(i).direction, std::trunc(path.GetNode(i).direction * 100.0f) / 100.0f, 1e-5f);
  }
  EXPECT_NEAR(read.GetNode(4).direction, 1.23f, 1e-6f);
  ExpectNear(Xyz(read.GetNode(4).position), {1, -2, 3}, 0.0f);
  EXPECT_TRUE(read.GetCurve(2).Equals(path.GetCurve(2)));
}

TEST_F(RouterPaths, AStreamedTailAppendedAfterTruncationRebuildsThePathInMultiplayer) {
  Multiplayer multiplayer;
  SetSceneGameSession(&multiplayer);
  const ERouterPath path = Sample();
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(path.SerializeRangeTo(out, 2, 4)); });
  ERouterPath received;
  ASSERT_TRUE(received.SerializeFrom(*in));
  EXPECT_EQ(received.GetNodeCount(), 2);
  EXPECT_EQ(received.GetNode(1).distance, 0.0f);  // no distances travel in a match
  ERouterPath mine = path;
  mine.Truncate(2);
  mine.Append(received);
  ASSERT_EQ(mine.GetNodeCount(), 4);
  for (int32_t i = 2; i < 4; ++i) EXPECT_NEAR(mine.GetNode(i).distance, path.GetNode(i).distance, 0.01f) << i;
  SetSceneGameSession(&session_);
}

// Hand-written records in the rounded layout.
TEST_F(RouterPaths, DamagedArchivesFailTheRead) {
  {
    auto in = ArchiveOf([](BLArchive& out) {
      out.WriteUInt8(4);
      out.WriteInt16(-2);
    }, kRoundedPathVersion);
    ERouterPath read;
    EXPECT_FALSE(read.SerializeFrom(*in));
  }
  {
    // One node, then a curve whose degree is 9.
    auto in = ArchiveOf([](BLArchive& out) {
      const ERouterPath one = [] {
        ERouterPath p(ERouterPath::kPolyline);
        p.AddNode(RoutePoint(1, 2), 0, 0);
        return p;
      }();
      out.WriteUInt8(4);
      out.WriteUInt16(1);
      out.WritePackedPosition({1, 2, 3});
      out.WriteUInt16(0);
      out.WriteFloat(0.0f);
      out.WriteInt8(0);
      out.WriteUInt16(1);
      out.WriteInt8(9);
      (void)one;
    }, kRoundedPathVersion);
    ERouterPath read;
    EXPECT_FALSE(read.SerializeFrom(*in));
    EXPECT_TRUE(console_.Printed("ERouterPath::SerializeFrom failed at curve 0"));
  }
  {
    // Cut short inside the nodes.
    const ERouterPath path = Sample();
    auto in = ArchiveOf([&](BLArchive& out) {
      out.WriteUInt8(4);
      out.WriteUInt16(40);
      out.WritePackedPosition({1, 2, 3});
    }, kRoundedPathVersion);
    ERouterPath read;
    EXPECT_FALSE(read.SerializeFrom(*in));
  }
}

TEST_F(RouterPaths, PrintListsTheTypeNodesAndCurves) {
  Sample().Print();
  EXPECT_TRUE(console_.Printed("!pathtype: 4 numNodes: 4 numcurves: 4"));
  EXPECT_TRUE(console_.Printed("!node 1: pos:1000.0 0.0 0.0 dir: 0.0 dist: 1000.0 mov: 1"));
  EXPECT_TRUE(console_.Printed("!curve 3:"));
}

}  // namespace
