// Streets: completing half-widths, edge lines at corners and U-turns, stored forms and version
// refusal, the editor's colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "baselib/archive.h"
#include "baselib/mapstream.h"
#include "game/actors/street.h"
#include "game/scene/actor_classes.h"
#include "game/scene/record_versions.h"
#include "tests/game/zones/zones_test_support.h"

namespace {

// The fixture's routeFinder_ logs each update it is told of as a pair of the street and a number,
// which is how the tests see when a street reports itself. Terrain classes are compared as
// pointers into registry_.
class Streets : public zonetest::ZoneFixture {
 protected:
  static eng::Vec3 P(const Polygon& line, int i) { return line.GetPoint(i)->Position(); }
  // Corners come out of float arithmetic, so they are compared per axis within a thousandth; the
  // label tells which corner failed.
  static void ExpectNear(const eng::Vec3& a, const eng::Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
  }
  // A street through the points, every segment with the half-width.
  static void Build(Street& street, const std::vector<eng::Vec3>& points, float halfWidth) {
    // The points must be in place before any width, because SetWidth takes the point that starts a
    // segment. The loop ends one short of the count: four points get three widths.
    SetPoints(*street.mCenter, points);
    for (int i = 0; i + 1 < street.mCenter->GetPointCount(); ++i)
      street.SetWidth(street.mCenter->GetPoint(i), halfWidth, 0);
  }
};

TEST_F(Streets, AreOpenCarStreetsOfFreelyAccessibleMadeThroughTheTable) {
  // Registration comes first, since MakeActorOfKind can only make a street once the kind has its
  // entry.
  Street::RegisterClass();
  std::unique_ptr<Actor> made(MakeActorOfKind(AK_STREET, false));
  auto* street = dynamic_cast<Street*>(made.get());
  ASSERT_NE(street, nullptr);
  EXPECT_FALSE(street->mCenter->IsClosed());
  EXPECT_EQ(street->GetStreetType(), Street::ST_CARSTREET);
  EXPECT_EQ(street->GetTerrainClass(), registry_->Find("Freely accessible"));
}

TEST_F(Streets, MissingWidthsComeFromTheNeighboursOrTheDefault) {
  Street street;
  // No width has been set anywhere, so there is no neighbour to copy from and the default of 200
  // applies.
  SetPoints(*street.mCenter, {{0, 0, 0}, {1000, 0, 0}});
  street.FillMissingWidths();
  EXPECT_EQ(street.GetWidth(street.mCenter->GetPoint(0)), 200.0f);
  // The last point has no width of its own: it shares its predecessor's.
  EXPECT_EQ(street.mHalfWidths.count(street.mCenter->GetPoint(1)->mPointID), 0u);
  EXPECT_EQ(street.GetWidth(street.mCenter->GetPoint(1)), 200.0f);
  ASSERT_FALSE(routeFinder_.updatedStreets.empty());
  // An edit reports the street with 1 as the second value; reading a record, further down, reports
  // it with 0.
  EXPECT_EQ(routeFinder_.updatedStreets.back().second, 1);

  // Appending after a segment of 150 continues with 150.
  street.SetWidth(street.mCenter->GetPoint(0), 150.0f, 0);
  // Point 1 was the last point and had no entry. With a successor it starts a segment and needs a
  // width of its own, taken from point 0: 150, not the default 200. The new last point gets none,
  // so the map holds two entries for three points.
  street.mCenter->AddPoint({2000, 0, 0}, false);
  street.FillMissingWidths();
  EXPECT_EQ(street.GetWidth(street.mCenter->GetPoint(1)), 150.0f);
  EXPECT_EQ(street.mHalfWidths.size(), 2u);
  // Unchanged centre line: nothing to do.
  const size_t calls = routeFinder_.updatedStreets.size();
  // The equal call count shows that a fill which adds no width also sends no update to the route
  // finder.
  street.FillMissingWidths();
  EXPECT_EQ(routeFinder_.updatedStreets.size(), calls);

  // A point put in front takes its successor's width.
  street.mCenter->AddPoint({-1000, 0, 0}, true);
  // The new first point has no predecessor, so the width comes from the other side: the old first
  // point, now at index 1, still holds 150.
  street.FillMissingWidths();
  EXPECT_EQ(street.GetWidth(street.mCenter->GetPoint(0)), 150.0f);
}

TEST_F(Streets, EdgesRunParallelAndCornersAreMitredUnlessNearlyStraightOrTurningBack) {
  Street street;
  // A single point has no segment and thus no direction to offset from, so both edges must stay
  // empty.
  SetPoints(*street.mCenter, {{0, 0, 5}});
  street.ComputeEdges();
  EXPECT_EQ(street.mLeft->GetPointCount(), 0);
  EXPECT_EQ(street.mRight->GetPointCount(), 0);

  // Straight along +x: left is +y, right is -y.
  Build(street, {{0, 0, 5}, {100, 0, 5}, {200, 0, 5}}, 10.0f);
  // Each centre point has one edge point at the same index on either side. The counts are asserted
  // because the loop below dereferences those points.
  ASSERT_EQ(street.mLeft->GetPointCount(), 3);
  ASSERT_EQ(street.mRight->GetPointCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const eng::Vec3 c = P(*street.mCenter, i);
    EXPECT_NEAR(P(*street.mLeft, i).y, 10.0f, 1e-3f);
    EXPECT_NEAR(P(*street.mRight, i).y, -10.0f, 1e-3f);
    // The offset is taken in the ground plane only; the height is carried over unchanged, so exact
    // equality holds.
    EXPECT_EQ(P(*street.mLeft, i).z, c.z);
  }

  // A right angle (left turn at (100, 0)): both edges meet at the mitred corner.
  Build(street, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, 10.0f);
  // The right offset lines are y = -10 for the first segment and x = 110 for the second, crossing
  // at (110, -10). The left ones, y = 10 and x = 90, cross at (90, 10).
  ExpectNear(P(*street.mRight, 1), {110, -10, 0}, "outer corner");
  ExpectNear(P(*street.mLeft, 1), {90, 10, 0}, "inner corner");

  // A bend of about 8 degrees keeps the plain offsets of the outgoing segment.
  const float a = 8.0f * 3.14159265f / 180.0f;
  Build(street, {{0, 0, 0}, {100, 0, 0}, {100 + 100 * std::cos(a), 100 * std::sin(a), 0}}, 10.0f);
  // The left normal of the outgoing segment is (-sin a, cos a), giving about (98.61, 9.90). A
  // mitre would give about (99.30, 10), far enough off for the tolerance to tell the two apart.
  ExpectNear(P(*street.mLeft, 1), {100 - 10 * std::sin(a), 10 * std::cos(a), 0}, "gentle bend");

  // A U-turn: the offset lines run parallel, the plain offsets stand.
  Build(street, {{0, 0, 0}, {100, 0, 0}, {0, 0.0f, 0}}, 10.0f);
  // The outgoing segment runs along -x, so its left is -y and its right is +y: the sides are
  // swapped compared with the first segment.
  ExpectNear(P(*street.mRight, 1), {100, 10, 0}, "U-turn right");
  ExpectNear(P(*street.mLeft, 1), {100, -10, 0}, "U-turn left");
  // Parallel lines have no crossing, and solving for one would divide by zero. An infinity or NaN
  // would show up here.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::isfinite(P(*street.mRight, i).x) && std::isfinite(P(*street.mLeft, i).x));
  }
}

TEST_F(Streets, TypeChangesMoveTheStreetBetweenGraphsOnce) {
  Street street;
  // A new street already has this type, so setting it again must not reach the route finder; only
  // the real change below does.
  street.SetStreetType(Street::ST_CARSTREET);
  EXPECT_TRUE(routeFinder_.updatedStreets.empty());
  street.SetStreetType(Street::ST_WATERSTREET);
  ASSERT_EQ(routeFinder_.updatedStreets.size(), 1u);
  EXPECT_EQ(routeFinder_.updatedStreets[0], std::make_pair(static_cast<Actor*>(&street), 1));
}

TEST_F(Streets, RecordsHoldOneWidthPerSegmentAndReadBack) {
  Street source;
  Build(source, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, 30.0f);
  // The middle width differs from its neighbours, so widths stored in the wrong order or against
  // the wrong point would be noticed.
  source.SetWidth(source.mCenter->GetPoint(1), 45.0f, 0);
  source.SetStreetType(Street::ST_WATERSTREET);
  source.SetTerrainClassName("Road");
  ASSERT_TRUE(Write(source, "street.bin"));
  const std::string bytes = FileBytes("street.bin");
  // Three widths, the type and the class name "Road" close the record.
  const std::string tail = std::string("\x01\x00\x00\x00", 4) + std::string("\x04\x00\x00\x00Road\0", 9);
  // The tail is 13 bytes: four for the type, four for the length, "Road" and its closing zero. The
  // 12 before it are three floats. Without this check the subtractions below could wrap around on
  // a short file.
  ASSERT_GE(bytes.size(), tail.size() + 12);
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  float widths[3];
  // Copied out rather than cast, as the floats may lie at an unaligned offset in the string.
  std::memcpy(widths, bytes.data() + bytes.size() - tail.size() - 12, 12);
  EXPECT_EQ(widths[0], 30.0f);
  EXPECT_EQ(widths[1], 45.0f);
  EXPECT_EQ(widths[2], 30.0f);

  // Setting up the source has already reported updates; clearing them leaves only what reading
  // causes.
  routeFinder_.updatedStreets.clear();
  Street read;
  ASSERT_TRUE(Read(read, "street.bin"));
  EXPECT_EQ(read.mCenter->GetPointCount(), 4);
  EXPECT_FALSE(read.mCenter->IsClosed());
  EXPECT_EQ(read.GetWidth(read.mCenter->GetPoint(1)), 45.0f);
  // The last point has no stored width, and gets 30 from the segment before it.
  EXPECT_EQ(read.GetWidth(read.mCenter->GetPoint(3)), 30.0f);
  EXPECT_EQ(read.GetStreetType(), Street::ST_WATERSTREET);
  EXPECT_EQ(read.GetTerrainClass(), registry_->Find("Road"));
  // Nobody calls ComputeEdges on this street: reading has to leave the edges built.
  EXPECT_EQ(read.mLeft->GetPointCount(), 4);
  ASSERT_EQ(routeFinder_.updatedStreets.size(), 1u);
  EXPECT_EQ(routeFinder_.updatedStreets[0].second, 0);

  // The archive form keeps the same.
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(source.SerializeTo(out)); });
  Street copy;
  ASSERT_TRUE(copy.SerializeFrom(*in));
  EXPECT_EQ(copy.mCenter->GetPointCount(), 4);
  EXPECT_EQ(copy.GetWidth(copy.mCenter->GetPoint(1)), 45.0f);
  EXPECT_EQ(copy.GetStreetType(), Street::ST_WATERSTREET);
  EXPECT_EQ(copy.GetTerrainClassName(), BLString("Road"));
}

TEST_F(Streets, OlderRecordsTakeDefaultsNewerOnesAndShortOnesAreRefused) {
  Street source;
  Build(source, {{0, 0, 0}, {100, 0, 0}}, 30.0f);
  // Writes a record by hand: the actor part, the version, the centre line, then what each version
  // holds. 256 has the widths, 257 adds the type and 258 the class name. Without `full` it stops
  // after the centre line. 259 gets the complete 258 layout, so only its number can cause the
  // refusal.
  const auto writeVersion = [&](uint32_t version, const std::string& file, bool full) {
    BLFile* f = BLFileSystem::Open(Name(file).GetText(), BLFM_WRITE, false);
    ASSERT_NE(f, nullptr);
    const float w = 30.0f;
    // The qualified call writes the actor part alone; a plain call would run the street's own
    // writer, with its own version.
    bool ok = source.Actor::WriteToStream(f) && WriteStreamUInt32(f, version) && source.mCenter->WriteToStream(f);
    if (full) ok = ok && f->Write(&w, 4) == 4;
    if (full && version >= 257) ok = ok && WriteStreamUInt32(f, 1);
    if (full && version >= 258) ok = ok && WriteStreamString(f, BLString("Road"));
    BLFileSystem::Close(f);
    ASSERT_TRUE(ok);
  };
  writeVersion(256, "v256.bin", true);
  Street old;
  // Set away from the default first, so the check below proves that reading resets the type
  // instead of leaving it alone.
  old.SetStreetType(Street::ST_WATERSTREET);
  ASSERT_TRUE(Read(old, "v256.bin"));
  EXPECT_EQ(old.GetStreetType(), Street::ST_CARSTREET);
  EXPECT_EQ(old.GetTerrainClass(), registry_->Find("Freely accessible"));
  EXPECT_EQ(old.GetWidth(old.mCenter->GetPoint(0)), 30.0f);

  writeVersion(259, "v259.bin", true);
  Street newer;
  EXPECT_FALSE(Read(newer, "v259.bin"));
  EXPECT_TRUE(Printed("newer than this program reads"));
  EXPECT_EQ(newer.mCenter->GetPointCount(), 0);

  // The centre line is complete here and only the widths are missing. The count of 0 below shows
  // that a failed read does not keep the part it could read.
  writeVersion(258, "short.bin", false);
  Street cut;
  EXPECT_FALSE(Read(cut, "short.bin"));
  EXPECT_EQ(cut.mCenter->GetPointCount(), 0);

  // A class the registry lacks leaves the street without one.
  Street unknown;
  SetPoints(*unknown.mCenter, {{0, 0, 0}, {10, 0, 0}});
  unknown.SetTerrainClassName("Lava");
  // Users of GetTerrainClass have to expect null after an unknown name.
  EXPECT_EQ(unknown.GetTerrainClass(), nullptr);
}

TEST_F(Streets, EditorColoursFollowTheGraphAndTheClass) {
  Street street;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(street.GetCenterColor(true), (eng::Color{255, 255, 255, 255}));
  EXPECT_EQ(street.GetCenterColor(false), (eng::Color{160, 160, 160, 255}));
  street.SetTerrainClassName("Road");
  EXPECT_EQ(street.GetCenterColor(false), (eng::Color{80, 160, 80, 255}));
  // The street is still of class "Road", yet red replaces the class colour: a type the route
  // finder cannot use takes precedence.
  routeFinder_.unusableType = Street::ST_CARSTREET;
  EXPECT_EQ(street.GetCenterColor(true), (eng::Color{255, 0, 0, 255}));
  EXPECT_EQ(street.GetCenterColor(false), (eng::Color{160, 0, 0, 255}));
  EXPECT_EQ(Street::GetEdgeColor(true), (eng::Color{160, 255, 255, 255}));
  EXPECT_EQ(Street::GetEdgeColor(false), (eng::Color{60, 160, 160, 255}));
}

}  // namespace
