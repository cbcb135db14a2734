// Route paths as searches, movements and peers use them: the empty path's answers, distances on
// the ground, the advance clamped at reversal points, headings of backwards nodes, appending and
// joining, replacing a stretch by one curve, truncating, the first difference between two paths,
// the archive form byte for byte (tagged and untagged), multiplayer round trips and the range
// form, and damaged or hostile records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "baselib/archive.h"
#include "game/routefinder/router_path.h"
#include "game/scene/scene_seams.h"
#include "tests/game/routefinder/record_bytes.h"

namespace {

using routertest::Record;
using testsupport::Bytes;

eng::Vec4 RouterPathOpsP(float x, float y, float z = 0.0f) { return {x, y, z, 1.0f}; }

void ExpectNear(const eng::Vec4& got, const eng::Vec3& want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

ECurve Straight(const eng::Vec4& a, const eng::Vec4& b) {
  ECurve c;
  c.SetThreePoints(a, RouterPathOpsP((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2), b);
  return c;
}

class Multiplayer : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  bool IsMultiplayerSession() const override { return true; }
};

class RouterPathOps : public routertest::RecordForms {
 protected:
  void TearDown() override {
    SetSceneGameSession(nullptr);
    routertest::RecordForms::TearDown();
  }
};

TEST_F(RouterPathOps, TheEmptyPathAnswersZeroOrForwards) {
  for (int32_t type : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    const ERouterPath path(type);
    const bool forwardOnly = type == 2 || type == 3;
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_EQ(path.GetDistanceAtNode(3), 0.0f);
    EXPECT_EQ(path.GetMoveFlagsAt(5.0f), forwardOnly ? 1 : 0);
    EXPECT_EQ(path.ClampAdvance(10.0f, 4.0f), forwardOnly ? 14.0f : 0.0f);
    const eng::Vec4 p = path.GetPositionAt(10.0f);
    EXPECT_TRUE(p.x == 0 && p.y == 0 && p.z == 0 && p.w == 1);
    EXPECT_EQ(path.FindFirstDifference(ERouterPath(type)), -1);
  }
}

TEST_F(RouterPathOps, StraightDistancesIgnoreHeightAndBackwardNodesTurnByPi) {
  ERouterPath path(ERouterPath::kPolyline);
  path.AddNode(RouterPathOpsP(0, 0, 0), 0.0f, 0);
  path.AddNode(RouterPathOpsP(300, 400, 900), 0.0f, 1);
  path.AddNode(RouterPathOpsP(300, 400, -50), 0.0f, 1);  // straight up or down adds nothing
  EXPECT_EQ(path.GetNode(0).distance, 0.0f);
  EXPECT_FLOAT_EQ(path.GetNode(1).distance, 500.0f);
  EXPECT_FLOAT_EQ(path.GetNode(2).distance, 500.0f);
  EXPECT_FLOAT_EQ(path.GetDistanceAtNode(2), 500.0f);
  EXPECT_EQ(path.GetDistanceAtNode(0), 0.0f);

  struct Case {
    float heading;
    int flags;
    float expected;
  } const cases[] = {{0.5f, 1, 0.5f}, {0.5f, 2, 3.6415927f}, {4.0f, 2, 0.8584073f}, {4.0f, 1, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    ERouterPath curve(ERouterPath::kCurve);
    const eng::Vec4 end = RouterPathOpsP(100 * std::cos(c.heading), 100 * std::sin(c.heading));
    curve.AddCurveNode(end, Straight(RouterPathOpsP(0, 0), end), c.flags);
    EXPECT_NEAR(curve.GetNode(0).direction, c.expected, 2e-5f);
  }
  EXPECT_FLOAT_EQ(TurnByPi(0.5f), 3.6415927f);
  EXPECT_FLOAT_EQ(TurnByPi(4.0f), 0.8584073f);
}

// Nodes at 0, 100, 200, 300, 400 with a reversal after 200: forwards, forwards, backwards, backwards.
ERouterPath Reversing(int32_t type) {
  ERouterPath path(type);
  const int flags[] = {0, 1, 1, 2, 2};
  for (int i = 0; i < 5; ++i) path.AddNode(RouterPathOpsP(100.0f * static_cast<float>(i), 0), 0.0f, flags[i]);
  return path;
}

TEST_F(RouterPathOps, ClampAdvanceStopsJustPastAReversalPoint) {
  const ERouterPath path = Reversing(ERouterPath::kPolyline);
  struct Case {
    float d, step, expected;
  } const cases[] = {
      {0.0f, 350.0f, 350.0f},   // from the start: the step unclamped, even past the reversal
      {-5.0f, 20.0f, 20.0f},    //
      {50.0f, 30.0f, 80.0f},    // within one direction
      {150.0f, 100.0f, 201.0f}, // would cross into the reversing stretch: 1 past node 2
      {150.0f, 50.0f, 200.0f},  // arriving exactly at the reversal point is fine
      {250.0f, 100.0f, 350.0f}, // all backwards
      {350.0f, 100.0f, 400.0f}, // beyond the end: the length
      {400.0f, 5.0f, 400.0f},
      {500.0f, 5.0f, 400.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(path.ClampAdvance(c.d, c.step), c.expected) << c.d << " + " << c.step;
  // Forwards-only types never clamp.
  EXPECT_FLOAT_EQ(Reversing(ERouterPath::kPolylineForward).ClampAdvance(150.0f, 100.0f), 250.0f);
  // The move flags by distance follow the same segments.
  EXPECT_EQ(path.GetMoveFlagsAt(150.0f), 1);
  EXPECT_EQ(path.GetMoveFlagsAt(250.0f), 2);
  EXPECT_EQ(path.GetMoveFlagsAt(400.0f), 0);
}

TEST_F(RouterPathOps, AppendKeepsTypesApartAndJoinDrawsAThreePointCurve) {
  ERouterPath curves(ERouterPath::kCurve);
  curves.AddNode(RouterPathOpsP(0, 0), 0.0f, 0);
  curves.AddCurveNode(RouterPathOpsP(100, 0), Straight(RouterPathOpsP(0, 0), RouterPathOpsP(100, 0)), 1);
  ERouterPath polyline(ERouterPath::kPolyline);
  polyline.AddNode(RouterPathOpsP(500, 0), 0.0f, 0);
  polyline.AddNode(RouterPathOpsP(600, 0), 0.0f, 1);
  ERouterPath a = curves;
  a.Append(polyline);
  EXPECT_EQ(a.GetNodeCount(), 2) << "a polyline adds nothing to a curve path";
  ERouterPath b = polyline;
  b.Append(curves);
  EXPECT_EQ(b.GetNodeCount(), 2) << "nor a curve path to a polyline";

  ERouterPath tail(ERouterPath::kCurve);
  tail.AddNode(RouterPathOpsP(300, 400, 50), 0.0f, 0);
  tail.AddCurveNode(RouterPathOpsP(300, 500, 50), Straight(RouterPathOpsP(300, 400, 50), RouterPathOpsP(300, 500, 50)), 1);
  a.Append(tail, 0, true);
  ASSERT_EQ(a.GetNodeCount(), 4);
  const ECurve& join = a.GetCurve(2);
  EXPECT_EQ(join.GetDegree(), 2);
  ExpectNear(join.GetPoint(0), {100, 0, 0});
  ExpectNear(join.GetPoint(1), {200, 200, 25});
  ExpectNear(join.GetPoint(2), {300, 400, 50});
  EXPECT_NEAR(a.GetNode(2).distance, 100.0f + 447.2136f, 0.05f);
  EXPECT_NEAR(a.GetNode(3).distance, a.GetNode(2).distance + 100.0f, 0.05f);
  // From a later node, without join: the other's own curves.
  ERouterPath c = curves;
  c.Append(tail, 1, false);
  ASSERT_EQ(c.GetNodeCount(), 3);
  EXPECT_TRUE(c.GetCurve(2).Equals(tail.GetCurve(1)));
}

// A curve path along x: nodes at 0, 100, 200, 300, 400 (plain nodes, degenerate curves).
ERouterPath Line() {
  ERouterPath path(ERouterPath::kCurve);
  for (int i = 0; i < 5; ++i) path.AddNode(RouterPathOpsP(100.0f * static_cast<float>(i), 0), 0.0f, 1);
  return path;
}

TEST_F(RouterPathOps, ReplaceWithCurveRefusesTenPercentLongerAndAcceptsShorter) {
  // Nodes 1..3 become one node at node 3 reached by a curve from node 0 (up to node 3: 300 long).
  struct Case {
    const char* what;
    float bulge;  // the middle control point's distance off the line
    bool refuse;
    bool accepted;
  } const cases[] = {
      {"straight, as long", 0.0f, true, true},
      {"5 % longer", 93.0f, true, true},
      {"20 % longer, refused", 200.0f, true, false},
      {"20 % longer, not asked to refuse", 200.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ERouterPath path = Line();
    ECurve curve;
    curve.SetThreePoints(RouterPathOpsP(0, 0), RouterPathOpsP(150, c.bulge), RouterPathOpsP(300, 0));
    path.ClearChanged();
    const float before = path.GetNode(4).distance;
    EXPECT_EQ(path.ReplaceWithCurve(0, 3, curve, 1, c.refuse), c.accepted);
    EXPECT_TRUE(path.IsChanged());
    if (!c.accepted) {
      EXPECT_EQ(path.GetNodeCount(), 5);
      EXPECT_EQ(path.FindFirstDifference(Line()), -1) << "unchanged";
      continue;
    }
    ASSERT_EQ(path.GetNodeCount(), 3);
    ASSERT_EQ(path.GetCurveCount(), 3);
    EXPECT_EQ(path.GetNode(1).position.x, 300.0f);
    EXPECT_FLOAT_EQ(path.GetNode(1).distance, curve.GetCurveLength());
    EXPECT_TRUE(path.GetCurve(1).Equals(curve));
    // The node after moves by the change in length.
    EXPECT_FLOAT_EQ(path.GetNode(2).distance, before + (curve.GetCurveLength() - 300.0f));
    EXPECT_EQ(path.GetNode(2).position.x, 400.0f);
  }
  // A shortcut is taken whatever its shape; backwards flags turn the heading.
  ERouterPath path = Line();
  ECurve shortcut = Straight(RouterPathOpsP(100, 0), RouterPathOpsP(300, 0));
  ASSERT_TRUE(path.ReplaceWithCurve(1, 3, shortcut, 2, true));
  EXPECT_NEAR(path.GetNode(2).direction, 3.1415927f, 1e-5f);
  EXPECT_EQ(path.GetNode(2).moveFlags, 2);
  // Indices that do not name a stretch of a curve path change nothing.
  for (auto [a, b] : {std::pair{-1, 2}, std::pair{2, 2}, std::pair{3, 1}, std::pair{1, 5}}) {
    ERouterPath line = Line();
    EXPECT_FALSE(line.ReplaceWithCurve(a, b, shortcut, 1, false)) << a << ", " << b;
    EXPECT_EQ(line.FindFirstDifference(Line()), -1);
  }
  ERouterPath polyline = Reversing(ERouterPath::kPolyline);
  EXPECT_FALSE(polyline.ReplaceWithCurve(0, 2, shortcut, 1, false));
}

TEST_F(RouterPathOps, TruncateAndFirstDifference) {
  for (int32_t n : {0, -3}) {
    ERouterPath path = Line();
    path.ClearChanged();
    path.Truncate(n);
    EXPECT_EQ(path.GetNodeCount(), 0);
    EXPECT_EQ(path.GetCurveCount(), 0);
    EXPECT_EQ(path.GetType(), ERouterPath::kEmpty);
    EXPECT_TRUE(path.IsChanged());
  }
  ERouterPath longer = Line();
  longer.ClearChanged();
  longer.Truncate(9);
  EXPECT_EQ(longer.GetNodeCount(), 5);
  EXPECT_TRUE(longer.IsChanged()) << "only the flag changes";

  ERouterPath shorter = Line();
  shorter.Truncate(3);
  EXPECT_EQ(Line().FindFirstDifference(shorter), 3);
  EXPECT_EQ(shorter.FindFirstDifference(Line()), 3);
  ERouterPath moved = Line();
  moved.ReplaceWithCurve(1, 2, Straight(RouterPathOpsP(100, 0), RouterPathOpsP(200, 0)), 1, false);  // same node, a new curve
  EXPECT_EQ(moved.FindFirstDifference(Line()), 2);
  ERouterPath turned = Reversing(ERouterPath::kPolyline);
  ERouterPath other = Reversing(ERouterPath::kPolyline);
  EXPECT_EQ(turned.FindFirstDifference(other), -1);
  other.Truncate(1);
  other.AddNode(RouterPathOpsP(100, 0, 7), 0.0f, 1);  // height differs
  EXPECT_EQ(turned.FindFirstDifference(other), 1);
}

// The small path of the golden records: a curve path of two plain nodes (each with its
// degenerate curve), the second driven backwards.
ERouterPath Small() {
  ERouterPath path(ERouterPath::kCurve);
  path.AddNode(RouterPathOpsP(10.5f, 20.5f, 3.5f), 1.239f, 0);
  path.AddNode(RouterPathOpsP(-90.5f, 20.5f, 3.5f), 4.0f, 2);
  return path;
}

Record SmallRecord(bool typed, bool distances) {
  Record r;
  r.typed = typed;
  r.UInt8(4).UInt16(2);
  r.Packed(10, 20, 3).UInt16(123);  // 1.239 in hundredths, truncated
  if (distances) r.FloatBits(0x00000000);
  r.Int8(0);
  r.Packed(-90, 20, 3).UInt16(400);
  if (distances) r.FloatBits(0x42CA0000);  // 101 along the ground
  r.Int8(2);
  r.UInt16(2);
  r.Int8(2).Packed(10, 20, 3).Packed(10, 20, 3).Packed(10, 20, 3);
  r.Int8(2).Packed(-90, 20, 3).Packed(-90, 20, 3).Packed(-90, 20, 3);
  return r;
}

TEST_F(RouterPathOps, GoldenBytesOfASmallPathTaggedAndUntagged) {
  ERouterPath path = Small();
  const float length = path.GetNode(1).distance;
  EXPECT_EQ(length, 101.0f);
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    const Record expected = SmallRecord(typed, true);
    const Bytes body = Body([&](BLArchive& a) { return path.SerializeTo(a); }, typed);
    EXPECT_EQ(body, expected.bytes);
    ERouterPath read;
    ASSERT_TRUE(ReadBody(expected.bytes, typed, [&](BLArchive& a) { return read.SerializeFrom(a); }));
    EXPECT_EQ(read.GetType(), ERouterPath::kCurve);
    ASSERT_EQ(read.GetNodeCount(), 2);
    ASSERT_EQ(read.GetCurveCount(), 2);
    EXPECT_FLOAT_EQ(read.GetNode(0).direction, 1.23f) << "1.239 reads back as 1.23";
    EXPECT_FLOAT_EQ(read.GetNode(1).direction, 4.0f);
    EXPECT_EQ(read.GetNode(1).distance, length);
    EXPECT_EQ(read.GetNode(1).position.x, -90.0f);
    EXPECT_EQ(read.GetNode(1).position.w, 1.0f);
    EXPECT_EQ(read.GetNode(1).moveFlags, 2);
  }
}

// A path read back from its record writes the same record again: every direction in whole
// hundredths, on both sides of zero, survives a second save (cutting off 2.09 x 100 =
// 208.99998 lost a hundredth at every save of a loaded game), while directions between
// hundredths are still cut off towards zero.
TEST_F(RouterPathOps, ADirectionReadBackIsStoredAgainAsTheSameHundredths) {
  ERouterPath path(ERouterPath::kPolyline);
  for (int hundredths = -650; hundredths <= 650; ++hundredths)
    path.AddNode(RouterPathOpsP(static_cast<float>(hundredths), 0.0f), static_cast<float>(hundredths) / 100.0f, 1);
  const Bytes first = Body([&](BLArchive& a) { return path.SerializeTo(a); }, false);
  ERouterPath read;
  ASSERT_TRUE(ReadBody(first, false, [&](BLArchive& a) { return read.SerializeFrom(a); }));
  ASSERT_EQ(read.GetNodeCount(), path.GetNodeCount());
  for (int32_t i = 0; i < read.GetNodeCount(); ++i)
    ASSERT_EQ(read.GetNode(i).direction, path.GetNode(i).direction) << "node " << i;
  EXPECT_EQ(Body([&](BLArchive& a) { return read.SerializeTo(a); }, false), first);

  const struct {
    float direction;
    float readBack;
  } cut[] = {{1.239f, 1.23f}, {-1.239f, -1.23f}, {2.0999f, 2.09f}, {0.005f, 0.0f}, {-0.009f, 0.0f}};
  for (const auto& c : cut) {
    SCOPED_TRACE(c.direction);
    ERouterPath one(ERouterPath::kPolyline);
    one.AddNode(RouterPathOpsP(0, 0), c.direction, 0);
    const Bytes body = Body([&](BLArchive& a) { return one.SerializeTo(a); }, false);
    ERouterPath back;
    ASSERT_TRUE(ReadBody(body, false, [&](BLArchive& a) { return back.SerializeFrom(a); }));
    EXPECT_FLOAT_EQ(back.GetNode(0).direction, c.readBack);
  }
}

// From kExactNodesVersion on, a savegame's path keeps every node's exact position and heading
// and every curve's exact control points (a loaded game's followers walk where the saved game's
// walked); an older archive, and a peer's path in a multiplayer session, keep the rounded form
// byte for byte. A record cut in the exact part, or with a value there that is not finite, is
// refused and leaves the path as it was.
TEST_F(RouterPathOps, ASavegamePathKeepsItsExactNodesFromItsVersionOn) {
  ERouterPath path(ERouterPath::kCurve);
  path.AddNode(RouterPathOpsP(10.4f, 20.7f, 3.25f), 1.2345f, 1);
  path.AddNode(RouterPathOpsP(-90.6f, 20.2f, 3.75f), 5.5746f, 2);
  path.AddCurveNode(RouterPathOpsP(-150.3f, 80.9f, 3.5f),
                    Straight(RouterPathOpsP(-90.6f, 20.2f, 3.75f), RouterPathOpsP(-150.3f, 80.9f, 3.5f)), 1);
  const auto bodyAt = [&](const ERouterPath& from, int32_t version) {
    return Body([&](BLArchive& a) { a.SetVersion(version); return from.SerializeTo(a); }, false);
  };
  const Bytes rounded = Body([&](BLArchive& a) { return path.SerializeTo(a); }, false);
  const struct {
    int32_t version;
    bool multiplayer;
    bool exact;
  } cases[] = {{ERouterPath::kExactNodesVersion - 1, false, false},
               {ERouterPath::kExactNodesVersion, false, true},
               {ERouterPath::kExactNodesVersion, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << (c.multiplayer ? " multiplayer" : ""));
    Multiplayer match;
    SetSceneGameSession(c.multiplayer ? &match : nullptr);
    const Bytes body = bodyAt(path, c.version);
    if (!c.exact && !c.multiplayer) {
      EXPECT_EQ(body, rounded);
    }
    ERouterPath read;
    ASSERT_TRUE(ReadBody(body, false, [&](BLArchive& a) {
      a.SetVersion(c.version);
      return read.SerializeFrom(a);
    }));
    ASSERT_EQ(read.GetNodeCount(), 3);
    ASSERT_EQ(read.GetCurveCount(), 3);
    EXPECT_EQ(read.GetCurve(2).GetPoint(1).x == path.GetCurve(2).GetPoint(1).x, c.exact);
    for (int32_t i = 0; i < 3; ++i) {
      const ERouterPathNode& want = path.GetNode(i);
      const ERouterPathNode& got = read.GetNode(i);
      if (c.exact) {
        EXPECT_EQ(got.position.x, want.position.x);
        EXPECT_EQ(got.position.y, want.position.y);
        EXPECT_EQ(got.position.z, want.position.z);
        EXPECT_EQ(got.direction, want.direction);
      } else {
        EXPECT_NE(got.position.x, want.position.x);
        EXPECT_NEAR(got.position.x, want.position.x, 1.0f);
        EXPECT_NEAR(got.direction, want.direction, 0.01f);
      }
    }
    EXPECT_EQ(bodyAt(read, c.version), body);
  }
  SetSceneGameSession(nullptr);

  // Damaged exact parts: cut short, and a curve point that is not finite.
  const Bytes body = bodyAt(path, ERouterPath::kExactNodesVersion);
  Bytes infinite = body;
  const float inf = INFINITY;
  std::memcpy(&infinite[body.size() - sizeof(float)], &inf, sizeof inf);
  for (const Bytes& damaged : {Bytes(body.begin(), body.end() - 2), infinite}) {
    ERouterPath read = Small();
    EXPECT_FALSE(ReadBody(damaged, false, [&](BLArchive& a) {
      a.SetVersion(ERouterPath::kExactNodesVersion);
      return read.SerializeFrom(a);
    }));
    EXPECT_TRUE(read.FindFirstDifference(Small()) == -1);
  }
}

TEST_F(RouterPathOps, MultiplayerPathsTravelWithoutDistancesAndAppendRecomputesThem) {
  Multiplayer match;
  SetSceneGameSession(&match);
  const ERouterPath path = Small();
  const Bytes body = Body([&](BLArchive& a) { return path.SerializeTo(a); }, false);
  EXPECT_EQ(body, SmallRecord(false, false).bytes);
  ERouterPath received;
  ASSERT_TRUE(ReadBody(body, false, [&](BLArchive& a) { return received.SerializeFrom(a); }));
  EXPECT_EQ(received.GetNode(1).distance, 0.0f);
  EXPECT_EQ(received.GetNode(1).position.x, -90.0f);

  // The range form: a game object's changed tail, appended after truncating to `first`; the
  // distances the nodes did not carry are recomputed from the curves.
  ERouterPath line(ERouterPath::kCurve);
  line.AddNode(RouterPathOpsP(0, 0), 0.0f, 0);
  for (int i = 1; i < 5; ++i)
    line.AddCurveNode(RouterPathOpsP(100.0f * static_cast<float>(i), 0), Straight(RouterPathOpsP(100.0f * static_cast<float>(i - 1), 0),
                                                                    RouterPathOpsP(100.0f * static_cast<float>(i), 0)), 1);
  const Bytes range = Body([&](BLArchive& a) { return line.SerializeRangeTo(a, 3, 5); }, false);
  Record head;
  head.UInt8(4).UInt16(2);
  const Bytes prefix(range.begin(), range.begin() + 3);
  EXPECT_EQ(prefix, head.bytes);
  ERouterPath tail;
  ASSERT_TRUE(ReadBody(range, false, [&](BLArchive& a) { return tail.SerializeFrom(a); }));
  EXPECT_EQ(tail.GetNodeCount(), 2);
  EXPECT_EQ(tail.GetCurveCount(), 2);
  EXPECT_EQ(tail.GetNode(1).distance, 0.0f);
  ERouterPath mine = line;
  mine.Truncate(3);
  mine.Append(tail);
  EXPECT_EQ(mine.FindFirstDifference(line), -1) << "the same path again, distances recomputed";
}

TEST_F(RouterPathOps, DamagedAndHostileRecordsFailTheWholeReadAndKeepThePath) {
  const Bytes good = SmallRecord(false, true).bytes;
  auto expectRefused = [&](const Bytes& body, const char* what) {
    SCOPED_TRACE(what);
    ERouterPath kept = Line();
    EXPECT_FALSE(ReadBody(body, false, [&](BLArchive& a) { return kept.SerializeFrom(a) || !a.HasFailed(); }));
    EXPECT_EQ(kept.FindFirstDifference(Line()), -1) << "the path as it was";
    EXPECT_EQ(kept.GetType(), ERouterPath::kCurve);
  };
  // Cut short anywhere.
  for (size_t keep = 0; keep < good.size(); ++keep) {
    SCOPED_TRACE(keep);
    expectRefused(Bytes(good.begin(), good.begin() + static_cast<long>(keep)), "cut short");
  }
  Bytes negative = good;
  negative[1] = 0xFE;
  negative[2] = 0xFF;
  expectRefused(negative, "node count -2");
  Bytes oversized = good;
  oversized[2] = 0x7F;  // 32514 nodes in a record of two
  expectRefused(oversized, "node count beyond the bytes");
  Bytes curveCount = good;
  const size_t curveAt = 1 + 2 + 2 * (6 + 2 + 4 + 1);
  curveCount[curveAt + 1] = 0x80;
  expectRefused(curveCount, "negative curve count");
  for (int degree : {0, 1, 5, 9}) {
    Bytes bad = good;
    bad[curveAt + 2] = static_cast<uint8_t>(degree);
    expectRefused(bad, "curve degree");
  }
  EXPECT_TRUE(console_.Printed("ERouterPath::SerializeFrom failed at curve 0"));
  Bytes nan = good;
  const size_t distanceAt = 1 + 2 + 6 + 2;
  nan[distanceAt + 2] = 0xC0;
  nan[distanceAt + 3] = 0x7F;
  expectRefused(nan, "distance not finite");
}

TEST_F(RouterPathOps, APathTooLongForItsCountIsNotWritten) {
  ERouterPath path(ERouterPath::kPolyline);
  for (int i = 0; i <= ERouterPath::kMaxStoredNodes; ++i) path.AddNode(RouterPathOpsP(static_cast<float>(i), 0), 0.0f, 1);
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(Path("long.bin").c_str(), nullptr, 0, BLFM_WRITE));
    EXPECT_FALSE(path.SerializeTo(out));
    EXPECT_TRUE(out.HasFailed()) << "the save fails";
    EXPECT_FALSE(out.Close());
  }
  // One node fewer fits.
  path.Truncate(ERouterPath::kMaxStoredNodes);
  ERouterPath read;
  const Bytes fits = Body([&](BLArchive& a) { return path.SerializeTo(a); }, false);
  ASSERT_TRUE(ReadBody(fits, false, [&](BLArchive& a) { return read.SerializeFrom(a); }));
  EXPECT_EQ(read.GetNodeCount(), ERouterPath::kMaxStoredNodes);
}

TEST_F(RouterPathOps, PrintListsTypeNodesAndCurves) {
  Small().Print();
  EXPECT_TRUE(console_.Printed("!pathtype: 4 numNodes: 2 numcurves: 2"));
  EXPECT_TRUE(console_.Printed("!node 1: pos:-90.5 20.5 3.5 dir: 4.0 dist: 101.0 mov: 2"));
  EXPECT_TRUE(console_.Printed("!curve 1:"));
  EXPECT_TRUE(console_.Printed("deg: 2"));
}

}  // namespace
