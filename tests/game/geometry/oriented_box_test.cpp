// OrientedBox: point, segment and box questions, the top face, and the two stored forms.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "game/scene/oriented_box.h"
#include "tests/game/geometry/geometry_test_support.h"

namespace {

using geomtest::Bytes;

// The rotation by `degrees` about z.
eng::Mat3 TurnZ(float degrees) {
  // The standard functions take radians, so the angle is converted first: 90 degrees gives a
  // little over 1.5707.
  const float a = degrees * 3.14159265f / 180.0f;
  // The nine values run row by row, so each column is one local axis of the box seen in the world.
  // At 90 degrees the first column is about (0, 1, 0): local x points along world y. The float
  // cosine of a right angle is not exactly zero, hence the tolerances in checks on turned boxes.
  return eng::Mat3{{std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}};
}

// Compares by component, so a failure names the axis that is off. The default tolerance takes up
// the rounding of sine and cosine.
void OrientedBoxExpectNear(const eng::Vec3& a, const eng::Vec3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Follows the derived values through the setters: SetExtents refreshes both radii at once, while
// the bounds stay stale until UpdateBounds is called.
TEST(OrientedBoxShape, ConstructionSettersAndBounds) {
  OrientedBox none;
  EXPECT_TRUE(none.IsPointInside({0.00005f, -0.00005f, 0}));
  EXPECT_FALSE(none.IsPointInside({0.001f, 0, 0}));
  // A box without size still has a top face, of area 0. That differs from the -1 answered when no
  // face passes the threshold.
  EXPECT_EQ(none.GetTopFaceArea(0.5f), 0.0f);
  EXPECT_FALSE(none.AreBoundsValid());

  OrientedBox box({2, 1, 3}, {10, 20, 30}, TurnZ(90));
  EXPECT_TRUE(box.AreBoundsValid());
  // The radius is the length of the extents, √(4 + 1 + 9); the 2D radius leaves out z, √(4 + 1).
  EXPECT_FLOAT_EQ(box.GetRadius(), std::sqrt(14.0f));
  EXPECT_FLOAT_EQ(box.GetRadius2D(), std::sqrt(5.0f));
  // Half sizes 2 and 1 change places in the quarter turn, so x spans 10 ± 1 and y spans 20 ± 2.
  OrientedBoxExpectNear(box.GetBoundsMin(), {9, 18, 27});  // turned: the long side along y
  OrientedBoxExpectNear(box.GetBoundsMax(), {11, 22, 33});
  box.SetPosition({0, 0, 0});
  EXPECT_FALSE(box.AreBoundsValid());
  // The bounds are made valid again before each further setter; otherwise the next check would
  // pass on staleness left by the previous one.
  box.UpdateBounds();
  box.SetRotation(eng::Mat3::Identity());
  EXPECT_FALSE(box.AreBoundsValid());
  box.UpdateBounds();
  box.SetPositionAndRotation({1, 1, 1}, TurnZ(45));
  EXPECT_FALSE(box.AreBoundsValid());
  box.SetExtents({3, 4, 0});
  EXPECT_FLOAT_EQ(box.GetRadius(), 5.0f);
  EXPECT_FLOAT_EQ(box.GetRadius2D(), 5.0f);
  box.UpdateBounds();
  EXPECT_TRUE(box.AreBoundsValid());
  // At 45 degrees the half width along world x is (3 + 4) · √0.5, about 4.95, added to the centre
  // at 1.
  EXPECT_NEAR(box.GetBoundsMax().x, 1.0f + 7.0f * std::sqrt(0.5f), 1e-5f);
}

TEST(OrientedBoxShape, PointQueriesWithTheirTolerances) {
  // In the world the box covers x 4 to 6, y 3 to 7 and z -1 to 1.
  const OrientedBox box({2, 1, 1}, {5, 5, 0}, TurnZ(90));  // local x runs along world y
  struct Case {
    eng::Vec3 p;
    bool inside, inside2D, surface;
  } cases[] = {
      {{5, 5, 0}, true, true, false},
      {{5, 7.00005f, 0}, true, true, true},   // within 0.0001 of the end face
      {{5, 7.001f, 0}, false, false, true},   // outside, still within 0.01 of the face
      {{5, 7.02f, 0}, false, false, false},
      {{6, 6, 0}, true, true, true},          // on a side face
      {{6.5f, 5, 0}, false, false, false},
      {{5, 5, 50}, false, true, false},       // 2D ignores the height
      {{5, 5, 1.005f}, false, true, true},    // just above the top
  };
  // Three answers with two tolerances: 0.0001 for being inside, 0.01 for lying on the surface. At
  // z = 1.005 the point is 0.005 above the top, too far to be inside but near enough for the
  // surface, and the 2D question does not see the height at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
    EXPECT_EQ(box.IsPointInside(c.p), c.inside);
    EXPECT_EQ(box.IsPointInside2D(c.p), c.inside2D);
    EXPECT_EQ(box.IsPointOnSurface(c.p), c.surface);
  }
}

TEST(OrientedBoxShape, DistanceEqualsTheOutsideOffsetsLength) {
  // Two of the points below, (5, 5, 0) and (6, 5.5, 0.5), lie in the turned box. Their offset is
  // zero, so the surface check further down is skipped for them: the point itself is in the
  // interior, not on a face.
  const OrientedBox box({2, 1, 1}, {5, 5, 0}, TurnZ(30));
  for (const eng::Vec3& p : {eng::Vec3{5, 5, 0}, eng::Vec3{20, 5, 0}, eng::Vec3{-3, 12, 7}, eng::Vec3{5, 5, -4},
                             eng::Vec3{6, 5.5f, 0.5f}}) {
    SCOPED_TRACE(p.x);
    const eng::Vec3 offset = box.GetOutsideOffset(p);
    EXPECT_NEAR(offset.Length(), box.GetDistance(p), 1e-4f);
    // The offset leads from the box's nearest point to p: that point lies on the box.
    if (box.GetDistance(p) > 0.0f) {
      EXPECT_TRUE(box.IsPointOnSurface(p - offset));
    }
  }
  EXPECT_EQ(box.GetDistance({5, 5, 0}), 0.0f);
  // The point exceeds the half size by 3 in x and 4 in y and lies level with the top face in z, so
  // the distance is √(9 + 16) = 5.
  EXPECT_FLOAT_EQ(OrientedBox({1, 1, 1}, {}, eng::Mat3::Identity()).GetDistance({4, 5, 1}), 5.0f);
}

TEST(OrientedBoxShape, SeparatingAxisTable) {
  // The columns are (0.71, 0.5, 0.5), (-0.71, 0.5, 0.5) and (0, -0.71, 0.71). With the centre at
  // (0, 1.75, 2.5) no face axis separates the cubes, but the cross axis (0, 0.71, 0.71) does: the
  // centres are 3.005 apart along it and each cube reaches 1.414, together 2.828. At (0, 1.5, 2.0)
  // the distance falls to 2.475 and they overlap.
  const eng::Mat3 skew{{0.7071068f, -0.7071068f, 0.0f, 0.5f, 0.5f, -0.7071068f, 0.5f, 0.5f, 0.7071068f}};
  struct Case {
    const char* what;
    // Each box is given as extents, centre and rotation; empty braces stand for the origin and for
    // no turn.
    OrientedBox a, b;
    bool overlap;
  } cases[] = {
      {"the same place", {{1, 1, 1}, {}, {}}, {{1, 1, 1}, {}, {}}, true},
      {"touching faces", {{1, 1, 1}, {}, {}}, {{1, 1, 1}, {2, 0, 0}, {}}, true},
      {"a gap between faces", {{1, 1, 1}, {}, {}}, {{1, 1, 1}, {2.01f, 0, 0}, {}}, false},
      {"distant centres, rejected by the spheres", {{1, 1, 1}, {}, {}}, {{1, 1, 1}, {100, 100, 100}, {}}, false},
      {"separated on a face axis of the turned box", {{1, 1, 1}, {}, {}}, {{3, 0.2f, 1}, {2.5f, 2.5f, 0}, TurnZ(-45)},
       false},
      {"a turned box reaching in", {{1, 1, 1}, {}, {}}, {{3, 0.2f, 1}, {2.5f, 2.5f, 0}, TurnZ(45)}, true},
      {"separated only by a cross axis", {{1, 1, 1}, {}, {}}, {{1, 1, 1}, {0, 1.75f, 2.5f}, skew}, false},
      {"the cross-axis pair pushed together", {{1, 1, 1}, {}, {}}, {{1, 1, 1}, {0, 1.5f, 2.0f}, skew}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.Overlaps(c.b), c.overlap);
    // The answer must not depend on which box is asked, so every pair is tried both ways.
    EXPECT_EQ(c.b.Overlaps(c.a), c.overlap);
  }
}

TEST(OrientedBoxShape, SegmentsAndTheirEntryPoints) {
  const OrientedBox box({1, 1, 1}, {}, {});
  eng::Vec3 entry;
  // Starting inside: the start itself.
  ASSERT_TRUE(box.IntersectSegment({0.5f, 0, 0}, {5, 0, 0}, &entry));
  // Exact equality is right here: the start is handed back without passing through any face
  // computation.
  EXPECT_EQ(entry, (eng::Vec3{0.5f, 0, 0}));
  // From outside into the box: the point on the crossed face.
  ASSERT_TRUE(box.IntersectSegment({-5, 0.5f, 0}, {0, 0.5f, 0}, &entry));
  OrientedBoxExpectNear(entry, {-1, 0.5f, 0});
  // Through the box: the nearer face.
  ASSERT_TRUE(box.IntersectSegment({0, 0, 9}, {0.1f, 0.1f, -9}, &entry));
  EXPECT_FLOAT_EQ(entry.z, 1.0f);
  // Ending on a face plane: no crossing there, so false when the point is asked for.
  EXPECT_TRUE(box.IntersectSegment({-5, 0, 0}, {-1, 0, 0}));
  EXPECT_FALSE(box.IntersectSegment({-5, 0, 0}, {-1, 0, 0}, &entry));
  // Passing by.
  EXPECT_FALSE(box.IntersectSegment({-5, 3, 0}, {5, 3, 0}));
  // The segment is over the box's square for parameters 0.4 to 0.6, where its height is already 4
  // to 6, well above the top at 1.
  EXPECT_FALSE(box.IntersectSegment({-5, -5, 0}, {5, 5, 10}));
  // A turned box: the entry is given in the world.
  const OrientedBox turned({2, 1, 1}, {10, 0, 0}, TurnZ(90));
  ASSERT_TRUE(turned.IntersectSegment({0, 0, 0}, {10, 0, 0}, &entry));
  // The quarter turn leaves a half size of 1 along world x, so the segment meets the face at 10 -
  // 1 = 9.
  OrientedBoxExpectNear(entry, {9, 0, 0});
}

TEST(OrientedBoxShape, TopFacesWithTiesAndNone) {
  struct Case {
    const char* what;
    // The bottom row of the rotation holds the world z part of each local axis, which is all the
    // choice of the top face depends on.
    eng::Vec3 bottomRow;
    float threshold;
    int face;
  } cases[] = {
      {"+z up", {0, 0, 1}, 0.5f, 0},   {"-z up", {0, 0, -1}, 0.5f, 5},  {"+y up", {0, 1, 0}, 0.5f, 1},
      {"-y up", {0, -1, 0}, 0.5f, 3},  {"-x up", {-1, 0, 0}, 0.5f, 2},  {"+x up", {1, 0, 0}, 0.5f, 4},
      {"x wins a tie with y", {-0.6f, 0.6f, 0.5f}, 0.5f, 2},
      {"y wins a tie with z", {0.1f, -0.7f, 0.7f}, 0.5f, 3},
      {"none above the threshold", {0.5f, 0.5f, 0.5f}, 0.6f, -1},
      {"at the threshold is not above", {0, 0, 1}, 1.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Just the bottom row is filled in, so the matrix need not be a true rotation. This allows
    // exact ties such as (-0.6, 0.6, 0.5), where -x and +y both rise by 0.6 and x is taken.
    eng::Mat3 r;
    r(2, 0) = c.bottomRow.x;
    r(2, 1) = c.bottomRow.y;
    r(2, 2) = c.bottomRow.z;
    EXPECT_EQ(GetTopFaceIndex(r, c.threshold), c.face);
  }
  OrientedBox box({1, 2, 3}, {}, {});
  EXPECT_EQ(box.GetTopFace(0.5f), 0);
  // The area comes from full sizes, not half sizes: with z up it is 2 · 4 = 8, with y up 2 · 6 =
  // 12, with x up 4 · 6 = 24.
  EXPECT_EQ(box.GetTopFaceArea(0.5f), 8.0f);
  box.SetRotation(eng::Mat3{{1, 0, 0, 0, 0, -1, 0, 1, 0}});  // local +y up
  EXPECT_EQ(box.GetTopFace(0.5f), 1);
  EXPECT_EQ(box.GetTopFaceArea(0.5f), 12.0f);
  box.SetRotation(eng::Mat3{{0, 0, 1, 0, 1, 0, -1, 0, 0}});  // local -x up
  EXPECT_EQ(box.GetTopFace(0.5f), 2);
  EXPECT_EQ(box.GetTopFaceArea(0.5f), 24.0f);
  // The threshold has to be exceeded, and an axis pointing straight up reaches exactly 1, so no
  // face qualifies and the area is -1.
  EXPECT_EQ(box.GetTopFaceArea(1.0f), -1.0f);
}

class OrientedBoxRecord : public geomtest::StoredForms {};

TEST_F(OrientedBoxRecord, MapFormIs88BytesAndReadsBackStale) {
  OrientedBox box({1, 2, 3}, {4, 5, 6}, TurnZ(30));
  box.SetPosition({7, 8, 9});  // stale bounds are written as they are
  const Bytes bytes = WriteStream([&](BLFile* f) { return box.Write(f); });
  // Extents 12, centre 12, rotation 36, two bounds corners 24 and radius 4 make 88 bytes.
  ASSERT_EQ(bytes.size(), 88u);
  const auto floatAt = [&](size_t offset) {
    uint32_t bits = 0;
    // Builds the value from the highest byte down, since the record stores the lowest byte first.
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | bytes[offset + static_cast<size_t>(i)];
    return std::bit_cast<float>(bits);
  };
  EXPECT_EQ(floatAt(0), 1.0f);
  EXPECT_EQ(floatAt(12), 7.0f);
  EXPECT_EQ(floatAt(24), box.GetRotation().m[0]);
  EXPECT_EQ(floatAt(60), box.GetBoundsMin().x);
  // At 30 degrees the half width is 1 · 0.866 + 2 · 0.5 = 1.866, so the old minimum is about 2.13;
  // around the new centre it would be about 5.13.
  EXPECT_LT(floatAt(60), 4.0f);  // still the bounds around (4, 5, 6)
  EXPECT_FLOAT_EQ(floatAt(84), std::sqrt(14.0f));

  OrientedBox read;
  ASSERT_TRUE(ReadStream(bytes, [&](BLFile* f) { return read.Read(f); }));
  EXPECT_EQ(read.GetCentre(), (eng::Vec3{7, 8, 9}));
  EXPECT_EQ(read.GetExtents(), (eng::Vec3{1, 2, 3}));
  EXPECT_EQ(read.GetBoundsMin(), box.GetBoundsMin());
  EXPECT_FALSE(read.AreBoundsValid());
  // The 2D radius has no place in the 88 bytes and has to be derived from the extents on reading.
  EXPECT_FLOAT_EQ(read.GetRadius2D(), std::sqrt(5.0f));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(read.GetRotation().m[i], box.GetRotation().m[i]);
  // A radius stored otherwise is taken as it is.
  Bytes other = bytes;
  const uint32_t four = std::bit_cast<uint32_t>(4.0f);
  // The extents would give √14, about 3.74, so reading 4 shows that the radius is not recomputed.
  for (int i = 0; i < 4; ++i) other[84 + static_cast<size_t>(i)] = static_cast<uint8_t>(four >> (8 * i));
  ASSERT_TRUE(ReadStream(other, [&](BLFile* f) { return read.Read(f); }));
  EXPECT_EQ(read.GetRadius(), 4.0f);
}

TEST_F(OrientedBoxRecord, DamagedMapFormFailsWithoutChanges) {
  const OrientedBox box({1, 2, 3}, {4, 5, 6}, TurnZ(30));
  const Bytes bytes = WriteStream([&](BLFile* f) { return box.Write(f); });
  std::vector<Bytes> damaged;
  // An empty file, a cut in the first vector, a cut just before the bounds, and a record one byte
  // short.
  for (size_t cut : {size_t{0}, size_t{11}, size_t{60}, size_t{87}}) damaged.emplace_back(bytes.begin(), bytes.begin() + static_cast<long>(cut));
  for (size_t offset : {size_t{4}, size_t{40}, size_t{84}}) {
    Bytes nan = bytes;
    // The two highest bytes become 0x7F 0xC0, which makes a NaN of any stored float. The offsets
    // hit an extent, a rotation value and the radius.
    nan[offset + 3] = 0x7F;
    nan[offset + 2] = 0xC0;
    damaged.push_back(nan);
  }
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    // Starts with values and valid bounds of its own, so a partial read would show in either
    // check.
    OrientedBox read({9, 9, 9}, {1, 1, 1}, {});
    EXPECT_FALSE(ReadStream(damaged[i], [&](BLFile* f) { return read.Read(f); }));
    EXPECT_EQ(read.GetExtents(), (eng::Vec3{9, 9, 9}));
    EXPECT_TRUE(read.AreBoundsValid());
  }
  OrientedBox read;
  EXPECT_FALSE(read.Read(nullptr));
  EXPECT_FALSE(box.Write(nullptr));
}

TEST_F(OrientedBoxRecord, ArchiveFormRoundTripAndDamage) {
  OrientedBox box({1, 2, 3}, {4, 5, 6}, TurnZ(60));
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    const Bytes bytes = WriteArchive([&](BLArchive& a) { return box.SerializeTo(a); }, typed);
    OrientedBox read;
    ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return read.SerializeFrom(a); }));
    EXPECT_EQ(read.GetCentre(), box.GetCentre());
    EXPECT_EQ(read.GetBoundsMax(), box.GetBoundsMax());
    EXPECT_EQ(read.GetRotation().m[1], box.GetRotation().m[1]);
    EXPECT_EQ(read.GetRadius(), box.GetRadius());
    EXPECT_FLOAT_EQ(read.GetRadius2D(), std::sqrt(5.0f));
    // The bounds arrive equal to the stored ones and are still marked stale, as in the map form.
    EXPECT_FALSE(read.AreBoundsValid());
    const Bytes cut(bytes.begin(), bytes.end() - 2);
    OrientedBox refused({9, 9, 9}, {}, {});
    EXPECT_FALSE(ReadArchive(cut, [&](BLArchive& a) { return refused.SerializeFrom(a); }));
    EXPECT_EQ(refused.GetExtents(), (eng::Vec3{9, 9, 9}));
  }
  // Neither the setter nor the writer rejects an infinite extent; the reader is where it is
  // refused.
  box.SetExtents({std::numeric_limits<float>::infinity(), 1, 1});
  const Bytes bytes = WriteArchive([&](BLArchive& a) { return box.SerializeTo(a); });
  OrientedBox refused;
  EXPECT_FALSE(ReadArchive(bytes, [&](BLArchive& a) { return refused.SerializeFrom(a); }));
}

}  // namespace
