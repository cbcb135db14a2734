// Entry and exit points: the map record's versions and refusals, the savegame form, and the
// editor's drawing as a recording line sink receives it.
#include <gtest/gtest.h>

#include "baselib/archive.h"
#include "game/actors/entry_exit_point.h"
#include "tests/game/maplogic/maplogic_test_support.h"

namespace {

using maplogictest::Bytes;
using maplogictest::RecordingSink;

// Takes the entry and exit point through three forms. Hand-made byte records go through ReadBytes,
// which stores them as a file and reads them into the object; a written record is compared byte
// for byte and an archive copy field by field; drawings go into a sink whose lines the checks pick
// by index. The points live on the stack, outside the fixture's scene, so the fixture serves them
// mainly with its folder, device and editor.
class EntryExitTest : public maplogictest::MapLogicFixture {};

// The record's fields after the version: exit, medium, position, direction.
Bytes& Fields(Bytes& b) {
  // The version word must already be in b. Returning the same builder lets the caller append the
  // tail of newer versions: the length from 257, the vehicle type from 258.
  return b.U32(1).U32(2).F32(10).F32(20).F32(30).F32(0).F32(1).F32(0);
}

TEST_F(EntryExitTest, OlderRecordsTakeTheDefaultsTheyLack) {
  struct Case {
    uint32_t version;
    float length;
    uint32_t vehicleType;
  } cases[] = {{256, 0.0f, 500}, {257, 750.0f, 500}, {258, 750.0f, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Bytes b;
    Fields(b.U32(c.version));
    // The record grows with its version: 36 bytes for 256, 40 for 257 and 44 for 258.
    if (c.version >= 257) b.F32(750.0f);
    if (c.version >= 258) b.U32(7);
    EntryExitPoint point;
    // Differs from all three expected values, so a 500 afterwards shows that reading set the
    // default rather than left the field alone.
    point.mVehicleType = 3;
    ASSERT_TRUE(ReadBytes(point, b));
    EXPECT_EQ(point.mExit, 1u);
    EXPECT_EQ(point.mMedium, 2u);
    EXPECT_FLOAT_EQ(point.mPosition.z, 30.0f);
    EXPECT_FLOAT_EQ(point.mDirection.y, 1.0f);
    EXPECT_FLOAT_EQ(point.mPosition.w, 1.0f);
    EXPECT_FLOAT_EQ(point.mLength, c.length);
    EXPECT_EQ(point.mVehicleType, c.vehicleType);
  }
}

TEST_F(EntryExitTest, NewerAndShortRecordsFailAndChangeNothing) {
  EntryExitPoint point;
  Bytes newer;
  // Complete by the layout of 258, so the version number alone causes the refusal.
  Fields(newer.U32(259)).F32(1.0f).U32(7);
  EXPECT_FALSE(ReadBytes(point, newer));
  Bytes cut;
  // Ends 4 bytes short, where the vehicle type belongs. Both bad records carry x = 10, so the zero
  // checked below shows that fields read before the failure are not kept.
  Fields(cut.U32(258)).F32(1.0f);
  EXPECT_FALSE(ReadBytes(point, cut));
  EXPECT_EQ(point.mExit, EntryExitPoint::kEntry);
  EXPECT_FLOAT_EQ(point.mPosition.x, 0.0f);
  // Below 256 nothing is read and the vehicle type is "all squad vehicles".
  point.mVehicleType = 9;
  ASSERT_TRUE(ReadBytes(point, Bytes().U32(200)));
  EXPECT_EQ(point.mVehicleType, EntryExitPoint::kAllSquadVehicles);
}

TEST_F(EntryExitTest, MapRecordAndArchiveRoundTrip) {
  EntryExitPoint point;
  point.mExit = EntryExitPoint::kExit;
  point.mMedium = EntryExitPoint::kMediumSea;
  point.mVehicleType = 12;
  point.mPosition = {1, 2, 3, 1};
  point.mDirection = {0, -1, 0, 1};
  point.mLength = 320.0f;
  ASSERT_TRUE(Write(point, "point.bin"));
  Bytes expected;
  // Eleven words, 44 bytes. The w of position and direction is not written; reading sets the
  // position's w to 1.
  expected.U32(258).U32(1).U32(1).F32(1).F32(2).F32(3).F32(0).F32(-1).F32(0).F32(320).U32(12);
  EXPECT_EQ(FileBytes("point.bin"), expected.Text());
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(point.SerializeTo(out)); });
  EntryExitPoint copy;
  ASSERT_TRUE(copy.SerializeFrom(*in));
  EXPECT_EQ(copy.mExit, 1u);
  EXPECT_EQ(copy.mMedium, 1u);
  EXPECT_EQ(copy.mVehicleType, 12u);
  EXPECT_FLOAT_EQ(copy.mPosition.y, 2.0f);
  EXPECT_FLOAT_EQ(copy.mDirection.y, -1.0f);
  EXPECT_FLOAT_EQ(copy.mLength, 320.0f);
}

// The arrow is the first line after the four circles; the head strokes follow.
const RecordingSink::DrawnLine& Arrow(const RecordingSink& sink) { return sink.lines[4 * kCircle3DSegments]; }

TEST_F(EntryExitTest, UnselectedExitDrawsTranslucentRedWithAFixedArrow) {
  EntryExitPoint exit;
  exit.mExit = EntryExitPoint::kExit;
  exit.mMedium = EntryExitPoint::kMediumAir;
  exit.mPosition = {1000, 500, 20, 1};
  exit.mDirection = {1, 0, 0, 1};
  exit.mLength = 900.0f;  // an exit's arrow ignores it
  RecordingSink sink;
  exit.Draw(false, sink);
  ASSERT_EQ(sink.lines.size(), static_cast<size_t>(4 * kCircle3DSegments + 3));
  for (const auto& line : sink.lines) EXPECT_EQ(line.color, (eng::Color{0xFF, 0x40, 0x40, 0x80}));
  // Circles of radius 150 at 0, 100, 200 and 300 above the point.
  for (int level = 0; level < 4; ++level) {
    const auto& first = sink.lines[static_cast<size_t>(level * kCircle3DSegments)];
    // A circle's first segment starts on its +x side: 1000 + 150.
    EXPECT_FLOAT_EQ(first.from.x, 1150.0f);
    EXPECT_FLOAT_EQ(first.from.z, 20.0f + 100.0f * static_cast<float>(level));
  }
  const auto& arrow = Arrow(sink);
  // The arrow is centred on the point, 140 to each side of x = 1000, so it is 280 long whatever
  // mLength says.
  EXPECT_FLOAT_EQ(arrow.from.x, 860.0f);
  EXPECT_FLOAT_EQ(arrow.to.x, 1140.0f);
  EXPECT_FLOAT_EQ(arrow.width, 2.0f);
  // The head strokes start 20 back and 20 to each side.
  const auto& head = sink.lines.back();
  EXPECT_FLOAT_EQ(head.from.x, 1120.0f);
  // The absolute value leaves open which of the two head strokes comes last.
  EXPECT_FLOAT_EQ(std::abs(head.from.y - 500.0f), 20.0f);
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_EQ(sink.texts[0].text, "Air");
  // The label stands 160 from the point along -y: 500 - 160.
  EXPECT_FLOAT_EQ(sink.texts[0].at.y, 340.0f);
}

TEST_F(EntryExitTest, SelectedEntryDrawsOpaqueGreenWithItsOwnLength) {
  EntryExitPoint entry;
  entry.mPosition = {0, 0, 0, 1};
  entry.mDirection = {0, 1, 0, 1};
  entry.mLength = 600.0f;
  entry.mVehicleType = 7;
  RecordingSink sink;
  entry.Draw(true, sink);
  ASSERT_EQ(sink.lines.size(), static_cast<size_t>(4 * kCircle3DSegments + 3));
  EXPECT_EQ(Arrow(sink).color, (eng::Color{0x80, 0xFF, 0x80, 0xFF}));
  // An entry's arrow starts 140 behind the point and ends mLength ahead of it, here 740 in all.
  EXPECT_FLOAT_EQ(Arrow(sink).from.y, -140.0f);
  EXPECT_FLOAT_EQ(Arrow(sink).to.y, 600.0f);
  ASSERT_EQ(sink.texts.size(), 1u);
  // The name comes from the fixture's editor, which knows type 7 and answers any other with "All
  // Squad Vehicles".
  EXPECT_EQ(sink.texts[0].text, "Land, FireFighters GTF");
  entry.mVehicleType = EntryExitPoint::kAllSquadVehicles;
  // The sink only appends, so without this texts[0] would still be the label of the first drawing.
  sink.texts.clear();
  entry.Draw(false, sink);
  EXPECT_EQ(sink.texts[0].text, "Land, All Squad Vehicles");
  EXPECT_EQ(sink.texts[0].color, (eng::Color{0x40, 0xFF, 0x40, 0x80}));
}

}  // namespace
