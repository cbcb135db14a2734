// The zones' archive readers on damaged records: a record that breaks off after the polygon, or
// whose height is not a number, is refused and leaves the zone's polygon and fields as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "baselib/archive.h"
#include "game/actors/street.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/scene/polygon.h"
#include "tests/game/zones/zones_test_support.h"

namespace {

// Feeds archive records to zones that already hold a known shape and checks what is left of it.
// Source and target always get different shapes, a hexagon and a square, so ExpectSquare can tell
// whose points a zone ends up with. CutAfterPolygon makes a record whose polygon is readable but
// whose remaining fields are absent, which catches a reader that stores the points before the rest
// has been read.
class ZoneArchives : public zonetest::ZoneFixture {
 protected:
  // Six points, so that a polygon that took any of them shows it.
  static std::vector<eng::Vec3> Hexagon() {
    return {{500, 0, 0}, {600, 0, 0}, {650, 80, 0}, {600, 160, 0}, {500, 160, 0}, {450, 80, 0}};
  }
  static void ExpectSquare(const Polygon& polygon, const char* kind) {
    const std::vector<eng::Vec3> square = Square(0, 0, 100);
    // The count is asserted first, since the loop would otherwise ask a shorter polygon for points
    // it lacks. A failure leaves only this helper, not the calling test.
    ASSERT_EQ(polygon.GetPointCount(), 4) << kind;
    for (int i = 0; i < 4; ++i) {
      const eng::Vec3 p = polygon.GetPoint(i)->Position();
      EXPECT_EQ(p.x, square[static_cast<size_t>(i)].x) << kind << " point " << i;
      EXPECT_EQ(p.y, square[static_cast<size_t>(i)].y) << kind << " point " << i;
    }
  }
  // The record of `source` cut right after its polygon (the actor part and the polygon only).
  template <class Zone>
  std::unique_ptr<BLArchive> CutAfterPolygon(Zone& source, Polygon& polygon) {
    return ArchiveOf([&](BLArchive& out) {
      // The qualified call bypasses the zone's own override, so only the actor part is written and
      // none of the zone's fields.
      EXPECT_TRUE(source.Actor::SerializeTo(out));
      EXPECT_TRUE(polygon.SerializeTo(out));
    });
  }
};

TEST_F(ZoneArchives, ARecordCutAfterThePolygonLeavesEveryKindOfZoneAsItWas) {
  {
    VirtualObject source, zone;
    SetPoints(*source.mPolygon, Hexagon());
    SetPoints(*zone.mPolygon, Square(0, 0, 100));
    // Differs from the default height of 512, so a reset to defaults would show as well as an
    // overwrite.
    zone.mHeight = 321.0f;
    auto in = CutAfterPolygon(source, *source.mPolygon);
    EXPECT_FALSE(zone.SerializeFrom(*in));
    ExpectSquare(*zone.mPolygon, "virtual object");
    EXPECT_EQ(zone.GetHeight(), 321.0f);
  }
  {
    Trigger source, zone;
    SetPoints(*source.mPolygon, Hexagon());
    SetPoints(*zone.mPolygon, Square(0, 0, 100));
    zone.mFlags = 5;
    auto in = CutAfterPolygon(source, *source.mPolygon);
    EXPECT_FALSE(zone.SerializeFrom(*in));
    ExpectSquare(*zone.mPolygon, "trigger");
    EXPECT_EQ(zone.mFlags, 5);
  }
  {
    Street source, zone;
    SetPoints(*source.mCenter, Hexagon());
    SetPoints(*zone.mCenter, Square(0, 0, 100));
    // Set by hand so that the check covers the polygon's closed flag too, not just its points.
    zone.mCenter->mClosed = false;
    auto in = CutAfterPolygon(source, *source.mCenter);
    EXPECT_FALSE(zone.SerializeFrom(*in));
    ExpectSquare(*zone.mCenter, "street");
    EXPECT_FALSE(zone.mCenter->IsClosed());
  }
}

TEST_F(ZoneArchives, AHeightThatIsNotANumberIsRefusedAfterThePolygonWasRead) {
  {
    VirtualObject source, zone;
    SetPoints(*source.mPolygon, Hexagon());
    // The record is complete here, so only a check of the value can refuse it. NaN compares false
    // with everything, so a plain range test can let it pass; infinity, used for the trigger
    // below, is the other case.
    source.mHeight = std::numeric_limits<float>::quiet_NaN();
    SetPoints(*zone.mPolygon, Square(0, 0, 100));
    auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(source.SerializeTo(out)); });
    EXPECT_FALSE(zone.SerializeFrom(*in));
    ExpectSquare(*zone.mPolygon, "virtual object");
  }
  {
    Trigger source, zone;
    SetPoints(*source.mPolygon, Hexagon());
    source.mHeight = std::numeric_limits<float>::infinity();
    SetPoints(*zone.mPolygon, Square(0, 0, 100));
    auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(source.SerializeTo(out)); });
    EXPECT_FALSE(zone.SerializeFrom(*in));
    ExpectSquare(*zone.mPolygon, "trigger");
  }
}

TEST_F(ZoneArchives, ASoundRecordReplacesThePointsInsteadOfAddingToThem) {
  VirtualObject source, zone;
  SetPoints(*source.mPolygon, Square(0, 0, 100));
  // The target starts with six points; adding the record's four would leave 10, and ExpectSquare
  // wants exactly 4.
  SetPoints(*zone.mPolygon, Hexagon());
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(source.SerializeTo(out)); });
  ASSERT_TRUE(zone.SerializeFrom(*in));
  ExpectSquare(*zone.mPolygon, "virtual object");
  EXPECT_TRUE(zone.mPolygon->IsClosed());
}

}  // namespace
