// The land-area layer on synthetic maps (a river with bridges, a wall between two districts),
// and the grid's two stored forms: the map section and the savegame record, with their
// refusals of damaged input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "grid_test_support.h"
#include "tests/support/temp_tree.h"
#include "tests/support/file_bytes.h"

namespace {

using gridtest::Corner;
using gridtest::SetPolygonPoints;
using gridtest::Square;
using gridtest::TestActor;

// A bridge install point whose two ends lie in given cells.
class FakeBridge : public GridBridgePoint {
 public:
  // Each end sits at the centre of its cell (64 is half of a 128-unit cell), so looking up the
  // cell from the position cannot land on a neighbour. The first pair of indices becomes end 0,
  // the second end 1.
  FakeBridge(int i35, int j35, int i32, int j32)
      : ends_{eng::Vec3{Corner(i35) + 64.0f, Corner(j35) + 64.0f, 0.0f},
              eng::Vec3{Corner(i32) + 64.0f, Corner(j32) + 64.0f, 0.0f}} {}
  // `end` indexes a two-element array without a check, so it must be 0 or 1.
  eng::Vec3 GetEndPosition(int end) const override { return ends_[end]; }
  void SetEndArea(int end, uint8_t area) override { areas[end] = area; }
  // 0xEE marks an end that SetEndArea never reached. It equals 238, which is also an id the grid
  // can hand out, so it proves "untouched" only where 238 is not a possible result.
  uint8_t areas[2] = {0xEE, 0xEE};

 private:
  eng::Vec3 ends_[2];
};

// A blocking object over the cells (i0, j0) .. (i1, j1).
std::unique_ptr<TestActor> Blocker(uint32_t kind, int i0, int j0, int i1, int j1) {
  // The box is drawn in by one unit on each side so that it does not touch the next cells: 50 to
  // 52 runs from Corner(50) + 1 to Corner(53) - 1. The caller keeps ownership and adds the actor
  // to the grid itself.
  auto actor = std::make_unique<TestActor>(kind, eng::Vec3{Corner(i0) + 1.0f, Corner(j0) + 1.0f, 0.0f},
                                           eng::Vec3{Corner(i1 + 1) - 1.0f, Corner(j1 + 1) - 1.0f, 300.0f});
  actor->blocking = true;
  return actor;
}

// Every test starts from a map that a river divides into a west and an east bank; a test that
// needs undivided land has to remove river_ first.
class GridAreas : public ::testing::Test {
 protected:
  // The side edges are shifted one unit to the left, so the corners of column 100 fall inside and
  // those of column 105 outside. The ends at 17000 pass the map edge at 16384, which leaves no
  // land above or below for a fill to go round the river.
  void SetUp() override {
    // A river over vertex columns 100 to 104 from top to bottom.
    river_.SetPolygon(Square(Corner(100) - 1.0f, -17000.0f, Corner(105) - 1.0f, 17000.0f));
    // The ship value is what makes these cells water; a terrain with its default values blocks
    // them instead, as the strips in GridAreaIds do.
    VirtualTerrainValues water;
    water.ship = 1.0f;
    river_.terrain = water;
    grid_.AddObject(&river_);
  }
  uint8_t At(int i, int j) const { return grid_.GetArea(i, j); }

  SceneGrid grid_;
  // A member and not a local of SetUp, because the grid is given its address and ComputeAreas runs
  // later, in the test body.
  TestActor river_{AK_VIRTUAL_OBJECT, {}, {}};
};

TEST_F(GridAreas, RiverWithBridgesGivesOneAreaPerBank) {
  FakeBridge north(90, 50, 110, 50);
  FakeBridge south(95, 200, 108, 200);
  FakeBridge wet(102, 80, 60, 80);  // the 35 end stands in the river
  // This house has the west bank on all its sides, so it borders a single id and can take that id
  // over.
  auto house = Blocker(AK_HOUSE, 50, 50, 52, 52);
  auto ignored = Blocker(AK_HOUSE, 60, 60, 60, 60);
  ignored->SetName(u"IGN_AREA_shed");
  grid_.AddObject(house.get());
  grid_.AddObject(ignored.get());
  Polygon boundary;
  SetPolygonPoints(boundary, Square(Corner(10), Corner(10), Corner(240), Corner(240)));

  GridAreaSources sources;
  sources.outerBoundary = &boundary;
  // North is handled first: its end 0 gives the west bank id 1 and its end 1 gives the east bank
  // id 2. South's ends then stand on land that already has an id, so no third one is used.
  sources.bridgePoints = {&north, &south, &wet};
  ASSERT_TRUE(grid_.ComputeAreas(sources));

  EXPECT_EQ(north.areas[0], 1);
  EXPECT_EQ(north.areas[1], 2);
  EXPECT_EQ(south.areas[0], 1);  // the same banks share the ids
  EXPECT_EQ(south.areas[1], 2);
  EXPECT_EQ(wet.areas[0], 0xEE);  // skipped: left as it was
  EXPECT_EQ(wet.areas[1], 1);
  EXPECT_EQ(At(20, 20), 1);
  EXPECT_EQ(At(102, 120), AREA_WATER);
  EXPECT_EQ(At(200, 120), 2);
  EXPECT_EQ(At(51, 51), 1);   // the house inside the west bank is absorbed
  EXPECT_EQ(At(5, 120), AREA_OUTSIDE);
  EXPECT_EQ(At(245, 245), AREA_OUTSIDE);
  EXPECT_EQ(At(-1, 0), AREA_OUTSIDE);
  EXPECT_EQ(At(0, 256), AREA_OUTSIDE);
  EXPECT_EQ(grid_.GetAreaAt({Corner(200), Corner(120), 0.0f}), 2);
  EXPECT_EQ(grid_.GetAreaAt({20000.0f, 0.0f, 0.0f}), AREA_OUTSIDE);
  // No cell may remain AREA_BLOCKED here, since the blocking actors each stand inside one bank and
  // none separates two areas.
  for (int j = 0; j < SceneGrid::kWidth; ++j) {
    for (int i = 0; i < SceneGrid::kWidth; ++i) {
      const uint8_t v = At(i, j);
      ASSERT_TRUE(v == 1 || v == 2 || v == AREA_WATER || v == AREA_OUTSIDE) << i << "," << j << " " << int(v);
    }
  }
}

// Ids spread only from bridge ends. With no bridge points the land gets none and ends as
// AREA_BLOCKED, yet the computation still counts as successful.
TEST_F(GridAreas, WithoutBridgesEveryCellIsWaterOrBlocked) {
  ASSERT_TRUE(grid_.ComputeAreas(GridAreaSources{}));
  for (int j = 0; j < SceneGrid::kWidth; j += 5) {
    // Steps of 3 visit columns 99, 102 and 105, so both banks are checked right beside the river
    // as well as the river itself.
    for (int i = 0; i < SceneGrid::kWidth; i += 3) {
      const uint8_t v = At(i, j);
      EXPECT_EQ(v, (i >= 100 && i <= 104) ? AREA_WATER : AREA_BLOCKED) << i << "," << j;
    }
  }
}

TEST_F(GridAreas, WallBetweenTwoAreasStaysBlocked) {
  // With the river gone, the wall is the only thing that divides the land.
  grid_.RemoveObject(&river_, true);
  // The wall fills column 128 from the first row to the last; a gap at either end would let the
  // first fill run round it and give both sides id 1. It touches ids 1 and 2, so unlike the house
  // it is not absorbed.
  auto wall = Blocker(AK_OBJECT, 128, 0, 128, 255);
  grid_.AddObject(wall.get());
  FakeBridge bridge(60, 60, 200, 60);
  GridAreaSources sources;
  sources.bridgePoints = {&bridge};
  ASSERT_TRUE(grid_.ComputeAreas(sources));
  EXPECT_EQ(At(60, 60), 1);
  EXPECT_EQ(At(200, 60), 2);
  EXPECT_EQ(At(128, 60), AREA_BLOCKED);
  // From the wall the nearest id is looked up along the eight directions: east first.
  EXPECT_EQ(grid_.GetAreaNear({Corner(128) + 64.0f, Corner(60) + 64.0f, 0.0f}), 2);
  EXPECT_EQ(grid_.GetAreaNear({Corner(60), Corner(60), 0.0f}), 1);
  // Just beyond the edge the search still reaches into the grid; far away it finds nothing.
  EXPECT_EQ(grid_.GetAreaNear({16500.0f, Corner(60), 0.0f}), 2);
  // The point at 16500 is only 116 units past the edge at 16384, so column 255 is its direct
  // neighbour. This one lies more than 100 cells out, where one step in any direction still misses
  // the grid.
  EXPECT_EQ(grid_.GetAreaNear({30000.0f, 0.0f, 0.0f}), AREA_OUTSIDE);
}

// There are 16384 separate land cells, far more than the ids available, and 260 bridges ask for
// one each, so the ids must run out while bridges are still waiting.
TEST(GridAreaIds, StopAfterTwoHundredFiftyAreas) {
  // Blocking strips over every odd column and row leave 128 x 128 single land cells apart.
  SceneGrid grid;
  // Owns the strips, as the grid is only given raw pointers and needs the actors when the areas
  // are computed.
  std::vector<std::unique_ptr<TestActor>> strips;
  VirtualTerrainValues blocked;  // offroad and civilian 0, not water: blocks
  for (int k = 1; k < SceneGrid::kWidth; k += 2) {
    for (bool column : {true, false}) {
      auto strip = std::make_unique<TestActor>(AK_VIRTUAL_OBJECT, eng::Vec3{}, eng::Vec3{});
      if (column) {
        strip->SetPolygon(Square(Corner(k) - 1.0f, -17000.0f, Corner(k + 1) - 1.0f, 17000.0f));
      } else {
        strip->SetPolygon(Square(-17000.0f, Corner(k) - 1.0f, 17000.0f, Corner(k + 1) - 1.0f));
      }
      strip->terrain = blocked;
      grid.AddObject(strip.get());
      strips.push_back(std::move(strip));
    }
  }
  std::vector<std::unique_ptr<FakeBridge>> bridges;
  GridAreaSources sources;
  for (int n = 0; n < 260; ++n) {
    // Walks the free cells, which have even indices, row by row. Bridge 249 gives 249 % 128 = 121
    // and 249 / 128 = 1, so cell (242, 2); bridge 250 gives cell (244, 2). The checks below use
    // these two cells.
    const int i = 2 * (n % 128), j = 2 * (n / 128);
    // Both ends share one cell, so a bridge uses up one id and its second end finds the id its
    // first end was just given.
    bridges.push_back(std::make_unique<FakeBridge>(i, j, i, j));
    sources.bridgePoints.push_back(bridges.back().get());
  }
  // Running out of ids is not a failure: the call still returns true and the remaining land stays
  // blocked.
  ASSERT_TRUE(grid.ComputeAreas(sources));
  EXPECT_EQ(bridges[0]->areas[0], 1);
  EXPECT_EQ(bridges[0]->areas[1], 1);
  EXPECT_EQ(bridges[249]->areas[0], 250);
  EXPECT_EQ(bridges[249]->areas[1], 0xEE);  // the step ended when id 250 was handed out
  EXPECT_EQ(bridges[250]->areas[0], 0xEE);
  EXPECT_EQ(grid.GetArea(2 * 121, 2 * 1), 250);
  EXPECT_EQ(grid.GetArea(2 * 122, 2 * 1), AREA_BLOCKED);  // never reached
  // Cell (1, 0) lies between (0, 0) with id 1 and (2, 0) with id 2, so it borders two areas and
  // cannot be absorbed.
  EXPECT_EQ(grid.GetArea(1, 0), AREA_BLOCKED);            // touches many areas
}

TEST(GridAreaFill, FillsTheWholeMapWithoutRecursion) {
  // One region of all 65536 cells: the fill and the blocked-region walk both cover it.
  SceneGrid grid;
  // The ends stand in opposite corners of an empty map, so the second finds id 1 only if the fill
  // from the first has crossed the whole grid. A recursive fill could nest as deep as the number
  // of cells.
  FakeBridge bridge(0, 0, 255, 255);
  GridAreaSources sources;
  sources.bridgePoints = {&bridge};
  ASSERT_TRUE(grid.ComputeAreas(sources));
  EXPECT_EQ(bridge.areas[0], 1);
  EXPECT_EQ(bridge.areas[1], 1);
  EXPECT_EQ(grid.GetArea(255, 0), 1);

  // A blocked region of all cells but one bordering one land cell is walked to its end and
  // absorbed.
  SceneGrid blocked;
  for (int j = 0; j < SceneGrid::kWidth; ++j)
    for (int i = 0; i < SceneGrid::kWidth; ++i) blocked.SetArea(i, j, AREA_BLOCKED);
  blocked.SetArea(0, 0, 7);
  // One byte per cell, all zero before a walk; the same mask is then handed on to the fill.
  std::vector<uint8_t> mask(SceneGrid::kCellCount, 0);
  // An id of -1 stands for no area met yet. The walk reports the area it meets in `id` and the
  // number of sightings that matter in `count`.
  int id = -1, count = 0;
  blocked.ExploreBlockedRegion(mask, 255, 255, id, count);
  EXPECT_EQ(id, 7);
  // Both (1, 0) and (0, 1) border the land cell, yet the count stays 1: seeing the same id again
  // does not raise it. A count of 1 is what allows the region to be absorbed.
  EXPECT_EQ(count, 1);
  blocked.FloodFillAreaMasked(mask, 7, AREA_BLOCKED, 255, 255);
  EXPECT_EQ(blocked.GetArea(128, 128), 7);

  // The same region with a second area in the far corner: the walk reaches both, so the
  // region borders two areas and is not absorbed.
  SceneGrid two;
  for (int j = 0; j < SceneGrid::kWidth; ++j)
    for (int i = 0; i < SceneGrid::kWidth; ++i) two.SetArea(i, j, AREA_BLOCKED);
  two.SetArea(0, 0, 7);
  two.SetArea(255, 255, 9);
  // The mask has been through the first walk and fill, so it is zeroed together with `id` and
  // `count` before it serves another region.
  std::fill(mask.begin(), mask.end(), 0);
  id = -1;
  count = 0;
  two.ExploreBlockedRegion(mask, 128, 128, id, count);
  EXPECT_GT(count, 1);  // each sighting of another id counts
}

TEST(GridCellStack, HoldsAllCellsButOne) {
  SceneGrid grid;
  int pushed = 0;
  while (grid.PushCell(pushed % 256, pushed / 256)) ++pushed;
  // The push of cell 65535 is the one refused, so 65535 cells (0 to 65534) are held.
  EXPECT_EQ(pushed, SceneGrid::kCellCount - 1);
  int i = -1, j = -1;
  ASSERT_TRUE(grid.PopCell(i, j));
  // The last cell accepted comes out first: 65534 gives column 254 and row 255. The refused push
  // must have left the stack as it was.
  EXPECT_EQ(i, (pushed - 1) % 256);
  EXPECT_EQ(j, (pushed - 1) / 256);
  grid.ClearCellStack();
  EXPECT_FALSE(grid.PopCell(i, j));
}

// ---------------------------------------------------------------------------------------------
// Stored forms

using Bytes = std::vector<uint8_t>;

// Collects the console lines so that a test can check which refusal was reported, not just that
// reading failed.
class CaptureConsole : public BLGameConsole {
 public:
  void AddLine(const BLString& text) override { lines.emplace_back(text.GetText()); }
  // Matches part of a line, so a case may give only the start of a message and leave out details
  // that follow it.
  bool Has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// Lowest byte first, whatever the byte order of the machine: 256 becomes 00 01 00 00.
void PutLE32(Bytes& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// Turns each byte into one UTF-16 unit without decoding, which is right for ASCII paths only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class GridStoredForms : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-grid").string();
    ASSERT_FALSE(dir_.empty());
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    // The pattern differs when row and column are swapped: cell (5, 3) holds 35 + 9 = 44, cell (3,
    // 5) holds 21 + 15 = 36. A transposed layer would therefore not pass as equal.
    for (int j = 0; j < SceneGrid::kWidth; ++j)
      for (int i = 0; i < SceneGrid::kWidth; ++i) grid_.SetArea(i, j, static_cast<uint8_t>((i * 7 + j * 3) % 256));
  }
  void TearDown() override {
    device_.reset();
    // The console is a member of the fixture and dies with it, so it is unregistered before that.
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // An unreadable file gives an empty vector, which then fails the caller's size check.
  Bytes ReadBytes(const std::string& path) const { return testsupport::ReadFileBytes<Bytes>(path).value_or(Bytes()); }
  void WriteBytes(const std::string& path, const Bytes& bytes) const {
    // Truncation matters because the damaged cases reuse one file name: the 1008-byte file follows
    // one of 65544 bytes and must not keep its tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Reads a section file into `target`.
  bool ReadSectionFile(const std::string& path, SceneGrid& target) {
    BLFile* file = BLFileSystem::Open(Wide(path).c_str(), BLFM_READ, false);
    EXPECT_NE(file, nullptr);
    // The result is held back until the file is closed, so a refused section leaves no file open.
    const bool ok = target.ReadSection(file);
    BLFileSystem::Close(file);
    return ok;
  }
  bool AreasEqual(const SceneGrid& a, const SceneGrid& b) const {
    for (int j = 0; j < SceneGrid::kWidth; ++j)
      for (int i = 0; i < SceneGrid::kWidth; ++i)
        if (a.GetArea(i, j) != b.GetArea(i, j)) return false;
    return true;
  }
  // Builds a section by hand, with the header and the number of area bytes independent of each
  // other so that they can disagree. Since 251 does not divide 256, rows start with shifted
  // values: index 256 holds 5, not 0.
  Bytes Section(uint32_t version, uint32_t width, size_t areaBytes) const {
    Bytes bytes;
    PutLE32(bytes, version);
    PutLE32(bytes, width);
    for (size_t k = 0; k < areaBytes; ++k) bytes.push_back(static_cast<uint8_t>(k % 251));
    return bytes;
  }

  std::string dir_;
  CaptureConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  SceneGrid grid_;
};

TEST_F(GridStoredForms, MapSectionBytesAndRoundTrip) {
  const std::string path = Path("grid.bin");
  BLFile* file = BLFileSystem::Open(Wide(path).c_str(), BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(grid_.WriteSection(file));
  BLFileSystem::Close(file);

  const Bytes bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 8u + 65536u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0x00, 0x01, 0, 0, 0x00, 0x01, 0, 0}));
  EXPECT_EQ(bytes[8 + 3 * 256 + 5], grid_.GetArea(5, 3));  // index j * 256 + i

  SceneGrid loaded;
  ASSERT_TRUE(ReadSectionFile(path, loaded));
  EXPECT_TRUE(AreasEqual(grid_, loaded));

  // Older versions read the same way.
  WriteBytes(path, Section(255, 256, 65536));
  EXPECT_TRUE(ReadSectionFile(path, loaded));
  EXPECT_EQ(loaded.GetArea(1, 0), 1);
}

TEST_F(GridStoredForms, MapSectionRefusesDamagedInputAndKeepsTheLayer) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  };
  const Case cases[] = {
      {"newer version", Section(257, 256, 65536), "?Invalid grid version."},
      {"other width", Section(256, 512, 65536), "?Invalid grid size."},
      {"cut in the areas", Section(256, 256, 1000), "?SceneGrid::ReadSection"},
      {"cut in the header", Bytes{0x00, 0x01}, "?SceneGrid::ReadSection"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, otherwise a message from the previous one could satisfy the check.
    console_.lines.clear();
    const std::string path = Path("bad.bin");
    WriteBytes(path, c.bytes);
    SceneGrid target;
    target.SetArea(3, 4, 77);
    EXPECT_FALSE(ReadSectionFile(path, target)) << c.what;
    EXPECT_TRUE(console_.Has(c.message)) << c.what;
    EXPECT_EQ(target.GetArea(3, 4), 77) << c.what;
  }
  EXPECT_FALSE(grid_.ReadSection(nullptr));
  EXPECT_FALSE(grid_.WriteSection(nullptr));
}

TEST_F(GridStoredForms, SavegameRecordRoundTripTypedAndUntyped) {
  TestActor actor(AK_PERSON, {1, 1, 0}, {2, 2, 1});
  grid_.AddObject(&actor);
  // Each query takes a new stamp, so two of them bring the counter to 2, the value expected back
  // after loading.
  grid_.FindObjects(0, 0, 0, 10, AK_PERSON);
  grid_.FindObjects(0, 0, 0, 10, AK_PERSON);
  // The untyped record takes 5 + 4 + 4 + 65536 + 4 = 65553 bytes; the typed one adds 4 bytes for
  // each of its three items, 65565 in all.
  for (bool typed : {false, true}) {
    const std::string path = Path(typed ? "typed.sav" : "plain.sav");
    {
      BLArchive out;
      out.SetTyped(typed);
      ASSERT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
      EXPECT_TRUE(grid_.SerializeTo(out));
      ASSERT_TRUE(out.Close());
    }
    // Untyped: width, block size, areas, stamp.
    EXPECT_EQ(ReadBytes(path).size(), 5u + (typed ? 3u * 4u : 0u) + 4u + 4u + 65536u + 4u);
    // The reader is not told which form it gets; the same calls must load both files.
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    SceneGrid loaded;
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_TRUE(AreasEqual(grid_, loaded));
    EXPECT_EQ(loaded.GetQueryStamp(), 2);
  }
}

TEST_F(GridStoredForms, SavegameRecordRefusesDamagedInput) {
  struct Case {
    const char* what;
    int32_t width;
    int blockSize;  // -1: file ends after the width
    bool stamp;
    const char* message;
  };
  const Case cases[] = {
      {"width 128", 128, 65536, true, "?Invalid grid size: 128"},
      {"short block", 256, 65535, true, "?SceneGrid::SerializeFrom"},
      {"long block", 256, 65537, true, "?SceneGrid::SerializeFrom"},
      {"empty block", 256, 0, true, "?SceneGrid::SerializeFrom"},
      {"no block", 256, -1, false, "?SceneGrid::SerializeFrom"},
      {"no stamp", 256, 65536, false, "?SceneGrid::SerializeFrom"},
  };
  for (const Case& c : cases) {
    console_.lines.clear();
    const std::string path = Path("bad.sav");
    {
      BLArchive out;
      ASSERT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
      out.WriteInt32(c.width);
      if (c.blockSize >= 0) {
        const Bytes block(static_cast<size_t>(c.blockSize), 9);
        // A stored block is its size followed by its bytes, so a lone zero is the record of an
        // empty block.
        if (c.blockSize == 0) {
          out.WriteInt32(0);
        } else {
          out.WriteBlock(block.data(), c.blockSize);
        }
      }
      if (c.stamp) out.WriteInt32(5);
      ASSERT_TRUE(out.Close());
    }
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    SceneGrid target;
    target.SetArea(3, 4, 77);
    EXPECT_FALSE(target.SerializeFrom(in)) << c.what;
    // Width 128 is read without any error, so in that case it is the grid's refusal that must put
    // the archive into its failed state.
    EXPECT_TRUE(in.HasFailed()) << c.what;
    EXPECT_TRUE(console_.Has(c.message)) << c.what;
    // The stored block is full of 9s, and cell (3, 4) is byte 4 * 256 + 3 = 1027 of it, so an
    // early copy would replace the 77. In the "no stamp" case the block is complete, yet the layer
    // may change only once the stamp has been read too.
    EXPECT_EQ(target.GetArea(3, 4), 77) << c.what;
    EXPECT_EQ(target.GetQueryStamp(), 0) << c.what;
  }
}

// INT32_MAX cannot be raised without overflow and -7 is no stamp a running counter gives. Both are
// restored as stored, and the next query restarts the counter at 1.
TEST_F(GridStoredForms, RestoredStampAtItsLimitRestartsWithoutReuse) {
  for (int32_t stored : {INT32_MAX, -7}) {
    const std::string path = Path("stamp.sav");
    {
      BLArchive out;
      ASSERT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
      out.WriteInt32(256);
      const Bytes block(65536, 0);
      out.WriteBlock(block.data(), 65536);
      out.WriteInt32(stored);
      ASSERT_TRUE(out.Close());
    }
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    SceneGrid grid;
    ASSERT_TRUE(grid.SerializeFrom(in));
    EXPECT_EQ(grid.GetQueryStamp(), stored);
    TestActor a(AK_PERSON, {1, 1, 0}, {2, 2, 1});
    TestActor b(AK_PERSON, {1, 1, 0}, {2, 2, 1});
    grid.AddObject(&a);
    grid.AddObject(&b);
    // Without a reset of the actors' stamps at the restart, b would look already collected by
    // query 1 and the result would hold one actor instead of two.
    b.mGridStamp = 1;  // collected long ago under the stamp the counter restarts with
    ASSERT_TRUE(grid.FindObjects(0, 0, 0, 10, AK_PERSON));
    EXPECT_EQ(grid.GetResultCount(), 2) << stored;
    EXPECT_EQ(grid.GetQueryStamp(), 1);
    // A further query takes the next stamp, so actors marked by the query before it are found
    // again.
    ASSERT_TRUE(grid.FindObjects(0, 0, 0, 10, AK_PERSON));
    EXPECT_EQ(grid.GetResultCount(), 2);
  }
}

}  // namespace
