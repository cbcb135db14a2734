// The floor texture file: load and save in the editor and the game, refused and truncated files,
// the TGA import's tile mapping, its reading of the picture and its three refusals.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/scene/terrain_streamer.h"
#include "tests/game/terrain/terrain_test_support.h"

using namespace floortex;
using terraintest::MakeKft;
using terraintest::TgaPicture;

namespace {

class FloorFile : public terraintest::TerrainFiles {
 protected:
  // An editor streamer without a worker, compressing quickly.
  std::unique_ptr<TerrainTextureStreamer> Editor() {
    auto s = std::make_unique<TerrainTextureStreamer>(false);
    s->SetMode(TerrainMode::kEditor);
    s->SetCompression(TileCompression::kRangeFit);
    return s;
  }
  static void ExpectReset(const TerrainTextureStreamer& s) {
    EXPECT_FALSE(s.HasOpenFile());
    for (int i = 0; i < kTileCount; ++i) ASSERT_EQ(s.GetTileOffset(i), 0u) << i;
  }
};

TEST(FloorTileGrid, PointsMapToClampedTiles) {
  const std::vector<std::tuple<float, float, int>> cases = {
      {-16384.0f, -16384.0f, 0}, {16384.0f, 16384.0f, 255}, {-99999.0f, 0.0f, 8 * 16}, {0.0f, 1e9f, 15 * 16 + 8},
      {-14337.0f, -16384.0f, 0}, {-14336.0f, -16384.0f, 1}, {2047.0f, 2048.0f, 9 * 16 + 8}, {-16384.5f, -16384.5f, 0},
  };
  for (const auto& [x, y, tile] : cases) EXPECT_EQ(TerrainTextureStreamer::TileIndexAt(x, y), tile) << x << "," << y;
}

TEST(FloorImportPlan, PicturesAreCentredInTheTileSquare) {
  // 512 x 512: only column 8 of band 8, stored as tile (8, 7).
  auto plan = PlanFloorImport(512, 512);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].tileX, 8);
  EXPECT_EQ(plan[0].tileY, 7);
  EXPECT_EQ(plan[0].band, 8);
  EXPECT_EQ(plan[0].srcCol, 0);
  EXPECT_EQ(plan[0].srcRow, 0);

  // 1024 x 512: columns 7 and 8 of band 8, the source column advancing by 512.
  plan = PlanFloorImport(1024, 512);
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(std::tie(plan[0].tileX, plan[0].tileY, plan[0].srcCol), std::make_tuple(7, 7, 0));
  EXPECT_EQ(std::tie(plan[1].tileX, plan[1].tileY, plan[1].srcCol), std::make_tuple(8, 7, 512));

  // 8192 x 8192: all 256 tiles, band b to tile row 15 - b, source rows by band.
  plan = PlanFloorImport(8192, 8192);
  ASSERT_EQ(plan.size(), 256u);
  for (const FloorImportPiece& p : plan) {
    EXPECT_EQ(p.tileY, 15 - p.band);
    EXPECT_EQ(p.srcCol, p.tileX * 512);
    EXPECT_EQ(p.srcRow, p.band * 512);
  }

  // 512 x 1536: one column, three bands; the top band of the picture is the highest tile row.
  plan = PlanFloorImport(512, 1536);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(std::tie(plan[0].tileY, plan[0].srcRow), std::make_tuple(8, 0));
  EXPECT_EQ(std::tie(plan[2].tileY, plan[2].srcRow), std::make_tuple(6, 1024));
}

TEST_F(FloorFile, ImportReadsRowsFromTheTopWhateverTheOrigin) {
  // Bottom-up plain file, and a top-down file with an identification field and a colour map.
  for (bool topDown : {false, true}) {
    const int idLength = topDown ? 7 : 0;
    const int mapLength = topDown ? 3 : 0;
    const std::u16string path = Write("pic.tga", TgaPicture(1024, 512, topDown, idLength, mapLength));
    std::vector<std::unique_ptr<FloorImage>> images;
    std::string error;
    ASSERT_TRUE(ImportFloorTexture(path.c_str(), images, error)) << error;
    ASSERT_EQ(images.size(), 256u);
    int filled = 0;
    for (const auto& image : images) filled += image != nullptr ? 1 : 0;
    EXPECT_EQ(filled, 2);
    const FloorImage* left = images[7 * 16 + 7].get();
    const FloorImage* right = images[7 * 16 + 8].get();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Pixel (col, row) of the picture lands at (col mod 512, row) of its tile, bytes unchanged.
    for (int row : {0, 1, 300, 511}) {
      for (int col : {0, 5, 511}) {
        const uint8_t* p = &left->pixels[static_cast<size_t>(row * 512 + col) * 4];
        EXPECT_EQ(p[0], col & 0xFF) << topDown;
        EXPECT_EQ(p[1], row & 0xFF) << topDown;
        EXPECT_EQ(p[2], (col >> 8) | ((row >> 8) << 4)) << topDown;
        EXPECT_EQ(p[3], 200);
        const uint8_t* q = &right->pixels[static_cast<size_t>(row * 512 + col) * 4];
        EXPECT_EQ(q[0], (col + 512) & 0xFF);
        EXPECT_EQ(q[2], ((col + 512) >> 8) | ((row >> 8) << 4));
      }
    }
  }
}

TEST_F(FloorFile, ImportOfAShortPictureLeavesTheMissingRowsZero) {
  std::string bytes = TgaPicture(512, 512);
  bytes.resize(18 + 4 * 512 * 100 + 8);  // only the 100 bottom rows and two pixels
  const std::u16string path = Write("short.tga", bytes);
  std::vector<std::unique_ptr<FloorImage>> images;
  std::string error;
  ASSERT_TRUE(ImportFloorTexture(path.c_str(), images, error));
  const FloorImage* image = images[7 * 16 + 8].get();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixels[static_cast<size_t>(511 * 512) * 4 + 3], 200);  // bottom row read
  EXPECT_EQ(image->pixels[static_cast<size_t>(0) * 4 + 3], 0);           // top row never came
}

TEST_F(FloorFile, ImportMakesNoTileTheFileHoldsNoRowOf) {
  // A header claiming 8192 x 8192 pixels on a file holding only the first stored row: only the
  // tiles that row falls in get an image (the bottom band, stored first), every other one none.
  for (const bool topDown : {false, true}) {
    std::string bytes = terraintest::TgaHeader(2, 8192, 8192, 32, 0, 0, 0, 0, topDown);
    bytes += std::string(4 * 8192, '\x7f');
    const std::u16string path = Write("huge.tga", bytes);
    std::vector<std::unique_ptr<FloorImage>> images;
    std::string error;
    ASSERT_TRUE(ImportFloorTexture(path.c_str(), images, error)) << error;
    int made = 0;
    for (const auto& image : images) made += image != nullptr;
    EXPECT_EQ(made, 16) << topDown;
    const int band = topDown ? 0 : 15;  // picture rows from the top
    for (int t = 0; t < 16; ++t) EXPECT_NE(images[static_cast<size_t>((15 - band) * 16 + t)], nullptr) << topDown << t;
  }
}

TEST_F(FloorFile, ImportRefusalsShowTheirMessages) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {terraintest::TgaHeader(2, 1000, 512, 32) + std::string(64, '\0'), kImportSizeError},
      {terraintest::TgaHeader(2, 512, 700, 32) + std::string(64, '\0'), kImportSizeError},
      {terraintest::TgaHeader(10, 512, 512, 32) + std::string(64, '\0'), kImportFormatError},
      {terraintest::TgaHeader(2, 512, 512, 24) + std::string(64, '\0'), kImportFormatError},
      {std::string("\x01\x02", 2), kImportSizeError},
  };
  for (const auto& [bytes, text] : cases) {
    auto s = Editor();
    std::vector<std::pair<std::string, std::string>> shown;
    s->SetMessageBox([&](const char* title, const char* message) { shown.emplace_back(title, message); });
    const std::u16string path = Write("bad.tga", bytes);
    EXPECT_FALSE(s->ImportBaseTexture(path.c_str()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, kImportErrorTitle);
    EXPECT_EQ(shown[0].second, text);
    EXPECT_TRUE(s->IsPaused());
    for (int i = 0; i < kTileCount; ++i) ASSERT_EQ(s->GetTile(i).baseImage, nullptr);
  }
  auto s = Editor();
  std::string shown;
  s->SetMessageBox([&](const char*, const char* message) { shown = message; });
  EXPECT_FALSE(s->ImportBaseTexture(Path("missing.tga").c_str()));
  EXPECT_EQ(shown, kImportOpenError);
}

TEST_F(FloorFile, SaveAndLoadGiveIdenticalBytes) {
  auto s = Editor();
  ASSERT_TRUE(s->ImportBaseTexture(Write("pic.tga", TgaPicture(1024, 512)).c_str()));
  EXPECT_FALSE(s->IsPaused());
  ASSERT_TRUE(s->SaveFloorTextures(Path("a.kft").c_str()));
  const std::string a = Read("a.kft");
  ASSERT_EQ(a.size(), static_cast<size_t>(kHeaderBytes + 2 * kRecordBytes));
  // Tiles (7, 7) and (8, 7) in index order, every other entry 0.
  std::string expected = MakeKft({});
  terraintest::PutU32(expected, 4 + 4 * (7 * 16 + 7), kHeaderBytes);
  terraintest::PutU32(expected, 4 + 4 * (7 * 16 + 8), kHeaderBytes + kRecordBytes);
  EXPECT_EQ(a.substr(0, kHeaderBytes), expected);

  auto t = Editor();
  ASSERT_TRUE(t->LoadFloorTextures(Path("a.kft").c_str()));
  EXPECT_NE(t->GetTile(7 * 16 + 7).diffuse, nullptr);
  EXPECT_EQ(t->GetTile(0).diffuse, nullptr);
  EXPECT_EQ(t->GetTile(7 * 16 + 8).baseTexture->GetData().size(), static_cast<size_t>(kBaseBytes));
  ASSERT_TRUE(t->SaveFloorTextures(Path("b.kft").c_str()));
  EXPECT_TRUE(Read("b.kft") == a);
}

TEST_F(FloorFile, SavingOverTheLoadedFileKeepsItOpen) {
  Write("map.kft", MakeKft({3, 40}));
  auto s = Editor();
  ASSERT_TRUE(s->LoadFloorTextures(Path("map.kft").c_str()));
  ASSERT_TRUE(s->HasOpenFile());
  ASSERT_TRUE(s->SaveFloorTextures(Path("map.kft").c_str()));
  EXPECT_TRUE(s->HasOpenFile());
  EXPECT_FALSE(s->IsPaused());
  EXPECT_TRUE(Read("map.kft") == MakeKft({3, 40}));
  // It reads the new file: a reload gives the same tiles.
  s->ReloadFloorTextures();
  EXPECT_TRUE(s->HasOpenFile());
  EXPECT_NE(s->GetTile(40).diffuse, nullptr);
  EXPECT_EQ(s->GetTile(40).diffuse->GetData()[0], 41);
}

TEST_F(FloorFile, BrokenFilesAreRefusedAndLeaveTheTilesReset) {
  std::string wrongSize = MakeKft({5});
  terraintest::PutU32(wrongSize, 0, 256);
  std::string pastEnd = MakeKft({5});
  terraintest::PutU32(pastEnd, 4 + 4 * 9, static_cast<uint32_t>(pastEnd.size() + 100));
  const std::string full = MakeKft({5, 6});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"wrong base size", wrongSize},
      {"offset past the end", pastEnd},
      {"truncated record", full.substr(0, full.size() - 1)},
      {"truncated table", full.substr(0, 600)},
      {"empty", std::string()},
  };
  for (const auto& [what, bytes] : cases) {
    auto s = Editor();
    EXPECT_FALSE(s->LoadFloorTextures(Write("bad.kft", bytes).c_str())) << what;
    ExpectReset(*s);
    EXPECT_TRUE(s->IsPaused()) << what;
  }
  // A game reads only the header: the table is enough, a short header is not.
  TerrainTextureStreamer game(false);
  game.SetMode(TerrainMode::kGame);
  EXPECT_FALSE(game.LoadFloorTextures(Write("bad.kft", full.substr(0, 600)).c_str()));
  ExpectReset(game);
  EXPECT_FALSE(game.LoadFloorTextures(Write("bad.kft", wrongSize).c_str()));
  ExpectReset(game);
  EXPECT_FALSE(game.LoadFloorTextures(Path("missing.kft").c_str()));
}

TEST_F(FloorFile, TilesWithoutDataHaveNoTexturesAndNoRecord) {
  Write("map.kft", MakeKft({17}));
  auto s = Editor();
  ASSERT_TRUE(s->LoadFloorTextures(Path("map.kft").c_str()));
  for (int i = 0; i < kTileCount; ++i) {
    const FloorTile& tile = s->GetTile(i);
    EXPECT_EQ(tile.diffuse != nullptr, i == 17) << i;
    EXPECT_EQ(tile.baseImage != nullptr, i == 17) << i;
  }
  EXPECT_EQ(s->GetTile(17).diffuse->GetData()[100], 18);
  EXPECT_EQ(s->GetTile(17).normal->GetData().size(), static_cast<size_t>(kNormalBytes));
  EXPECT_EQ(s->GetTile(17).normal->GetData()[100], 19);
  EXPECT_EQ(s->CountRowTiles(1), 1);
  EXPECT_EQ(s->CountColumnTiles(1), 1);
  EXPECT_EQ(s->CountRowTiles(0), 0);
  int minC, minR, maxC, maxR, size;
  s->GetTileExtents(minC, minR, maxC, maxR, size);
  EXPECT_EQ(std::make_tuple(minC, minR, maxC, maxR, size), std::make_tuple(1, 1, 1, 1, 16));
  // Saving in a game is refused.
  TerrainTextureStreamer game(false);
  game.SetMode(TerrainMode::kGame);
  EXPECT_FALSE(game.SaveFloorTextures(Path("out.kft").c_str()));
}

}  // namespace
