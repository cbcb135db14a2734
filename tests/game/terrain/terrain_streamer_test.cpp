// The texture streamer: slot binding in a game, loading with and without the worker, pausing,
// read failures, shut-down, the idle worker, editor rebuilds and the changed-tile marks.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>
#include <thread>

#include "baselib/cvar.h"
#include "game/scene/terrain_streamer.h"
#include "tests/game/terrain/terrain_test_support.h"

using namespace floortex;
using terraintest::MakeKft;
using terraintest::TgaPicture;

namespace {

// Runs `work` and fails the test instead of hanging when it does not end in time.
template <typename F>
void WithinSeconds(int seconds, F work) {
  auto done = std::async(std::launch::async, work);
  ASSERT_EQ(done.wait_for(std::chrono::seconds(seconds)), std::future_status::ready) << "did not end";
  done.get();
}

class Streaming : public terraintest::TerrainFiles {
 protected:
  std::unique_ptr<TerrainTextureStreamer> Game(bool worker, const std::vector<int>& tiles) {
    Write("map.kft", MakeKft(tiles));
    auto s = std::make_unique<TerrainTextureStreamer>(worker);
    s->SetMode(TerrainMode::kGame);
    EXPECT_TRUE(s->LoadFloorTextures(Path("map.kft").c_str()));
    return s;
  }
  // One visibility pass over the listed tiles (all others invisible), as the terrain does it.
  static int Request(TerrainTextureStreamer& s, const std::vector<int>& visible, std::vector<FloorTextureRef>* shown = nullptr) {
    s.Pause();
    int changed = 0;
    for (int i = 0; i < kTileCount; ++i) {
      const bool v = std::find(visible.begin(), visible.end(), i) != visible.end();
      FloorTextureRef d, n;
      if (s.RequestTile(i % 16, i / 16, v, d, n)) {
        // Tiles without data answer "changed" on every pass; only count the others.
        if (s.GetTileOffset(i) != 0) ++changed;
        if (shown != nullptr) (*shown)[static_cast<size_t>(i)] = d;
      }
    }
    s.Resume();
    return changed;
  }
};

TEST_F(Streaming, VisibleTilesGetSlotsAndTheirDataBeforeTheFrame) {
  for (bool worker : {false, true}) {
    auto s = Game(worker, {0, 1, 2, 17});
    if (worker && !s->HasWorker()) continue;  // one processor: nothing more to see
    std::vector<FloorTextureRef> shown(kTileCount);
    // Tile 3 has no data: it changes (to the defaults) but takes no slot.
    EXPECT_EQ(Request(*s, {0, 1, 3, 17}, &shown), 3);
    EXPECT_EQ(shown[3], nullptr);
    ASSERT_NE(shown[17], nullptr);
    EXPECT_EQ(s->GetTile(3).slot, nullptr);
    WithinSeconds(20, [&] { s->FinishPendingTiles(); });
    for (int tile : {0, 1, 17}) {
      ASSERT_NE(s->GetTile(tile).slot, nullptr);
      EXPECT_EQ(s->GetTile(tile).slot->state, FloorTextureSlot::kResident);
      EXPECT_EQ(s->GetTile(tile).slot->diffuse->GetData()[77], (tile + 1) & 0xFF);
    }
    EXPECT_EQ(shown[17], s->GetTile(17).slot->diffuse);
    // Without lighting detail 4 a game has no normal textures.
    EXPECT_EQ(s->GetTile(17).slot->normal, nullptr);
    if (worker) {
      EXPECT_TRUE(s->IsPaused());
    }
    // A frame without new requests returns at once; leaving the view frees the slot.
    EXPECT_EQ(Request(*s, {0, 1, 17}), 0);
    EXPECT_EQ(Request(*s, {1, 17}), 1);  // tile 0 leaves
    EXPECT_EQ(s->GetTile(0).slot, nullptr);
    int free = 0;
    for (int i = 0; i < TerrainTextureStreamer::kSlotCount; ++i) free += s->GetSlot(i).state == 0 ? 1 : 0;
    EXPECT_EQ(free, TerrainTextureStreamer::kSlotCount - 2);
    WithinSeconds(20, [&] { s->FinishPendingTiles(); });
    EXPECT_LE(s->GetCacheSlotCount(), TerrainTextureStreamer::kCacheSlotCount);
  }
}

TEST_F(Streaming, The27thVisibleTileFindsNoSlot) {
  std::vector<int> tiles;
  for (int i = 0; i < 27; ++i) tiles.push_back(i);
  auto s = Game(false, tiles);
  std::vector<FloorTextureRef> shown(kTileCount);
  EXPECT_EQ(Request(*s, tiles, &shown), 27);
  for (int i = 0; i < 26; ++i) EXPECT_NE(shown[static_cast<size_t>(i)], nullptr) << i;
  EXPECT_EQ(shown[26], nullptr);
  EXPECT_EQ(s->GetTile(26).slot, nullptr);
  s->FinishPendingTiles();
  // When one leaves, the waiting tile takes its slot in the same pass.
  tiles.erase(tiles.begin());
  EXPECT_EQ(Request(*s, tiles, &shown), 2);
  ASSERT_NE(s->GetTile(26).slot, nullptr);
  s->FinishPendingTiles();
  EXPECT_EQ(s->GetTile(26).slot->state, FloorTextureSlot::kResident);
  EXPECT_EQ(s->GetTile(26).slot->diffuse->GetData()[0], 27);
}

TEST_F(Streaming, AnUnreadableTileIsMarkedEmptyAndNobodyWaits) {
  for (bool worker : {false, true}) {
    std::string bytes = MakeKft({4, 5});
    terraintest::PutU32(bytes, 4 + 4 * 9, static_cast<uint32_t>(bytes.size() - 1000));  // record cut short
    Write("map.kft", bytes);
    TerrainTextureStreamer s(worker);
    s.SetMode(TerrainMode::kGame);
    ASSERT_TRUE(s.LoadFloorTextures(Path("map.kft").c_str()));
    if (worker && !s.HasWorker()) continue;
    Request(s, {4, 5, 9});
    WithinSeconds(20, [&] { s.FinishPendingTiles(); });
    EXPECT_EQ(s.GetTileOffset(9), 0u);
    EXPECT_EQ(s.GetTile(9).slot, nullptr);
    EXPECT_EQ(s.GetTile(5).slot->state, FloorTextureSlot::kResident);
    // The next pass gives the sector the defaults, and the worker still serves other tiles.
    std::vector<FloorTextureRef> shown(kTileCount);
    Request(s, {4, 5, 9, 20}, &shown);
    EXPECT_EQ(shown[9], nullptr);
    WithinSeconds(20, [&] { s.FinishPendingTiles(); });
    EXPECT_EQ(s.GetTileOffset(20), 0u);  // 20 has no data at all
    EXPECT_EQ(s.GetTile(4).slot->state, FloorTextureSlot::kResident);
  }
}

// Offsets that point the record outside the file are refused before anything is read: one
// near 2 GiB (whose end no longer fits a signed 32-bit number), one just below 4 GiB, and one
// whose record would end a byte past the file.
TEST_F(Streaming, OffsetsWhoseRecordLeavesTheFileAreRefused) {
  const std::string good = MakeKft({4});
  const struct {
    const char* name;
    uint32_t offset;
  } cases[] = {
      {"near 2 GiB", 0x7FFFFF00u},
      {"just below 2 GiB minus a record", 0x7FFFFFFFu - static_cast<uint32_t>(kRecordBytes) + 2u},
      {"near 4 GiB", 0xFFFFFFF0u},
      {"one byte past the end", static_cast<uint32_t>(good.size() - kRecordBytes + 1)},
  };
  for (const auto& c : cases) {
    for (bool worker : {false, true}) {
      std::string bytes = good;
      terraintest::PutU32(bytes, 4 + 4 * 9, c.offset);
      Write("map.kft", bytes);
      TerrainTextureStreamer s(worker);
      s.SetMode(TerrainMode::kGame);
      ASSERT_TRUE(s.LoadFloorTextures(Path("map.kft").c_str())) << c.name;
      if (worker && !s.HasWorker()) continue;
      Request(s, {4, 9});
      WithinSeconds(20, [&] { s.FinishPendingTiles(); });
      EXPECT_EQ(s.GetTileOffset(9), 0u) << c.name;
      EXPECT_EQ(s.GetTile(9).slot, nullptr) << c.name;
      ASSERT_NE(s.GetTile(4).slot, nullptr) << c.name;
      EXPECT_EQ(s.GetTile(4).slot->state, FloorTextureSlot::kResident) << c.name;
      EXPECT_EQ(s.GetTile(4).slot->diffuse->GetData()[0], 5) << c.name;
    }
  }
}

TEST_F(Streaming, PauseWaitsForTheLoadInProgressAndStopsTheNext) {
  std::vector<int> tiles;
  for (int i = 0; i < 20; ++i) tiles.push_back(i);
  auto s = Game(true, tiles);
  if (!s->HasWorker()) GTEST_SKIP() << "one processor";
  Request(*s, tiles);
  // Let the worker start, then pause: from then on nothing changes.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  s->Pause();
  std::vector<int> states;
  for (int i = 0; i < 20; ++i) states.push_back(s->GetTile(i).slot->state);
  const int caches = s->GetCacheSlotCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(s->GetTile(i).slot->state, states[static_cast<size_t>(i)]);
  EXPECT_EQ(s->GetCacheSlotCount(), caches);
  EXPECT_FALSE(s->IsWorkerActive());
  // Paused: the end of the frame does not wait.
  WithinSeconds(5, [&] { s->FinishPendingTiles(); });
  s->Resume();
  EXPECT_TRUE(s->IsWorkerActive());
  WithinSeconds(20, [&] { s->FinishPendingTiles(); });
  for (int i = 0; i < 20; ++i) EXPECT_EQ(s->GetTile(i).slot->state, FloorTextureSlot::kResident);
}

TEST_F(Streaming, AnIdleWorkerSleeps) {
  auto s = Game(true, {1});
  if (!s->HasWorker()) GTEST_SKIP() << "one processor";
  s->Resume();  // not paused, nothing requested
  const std::clock_t before = std::clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double cpu = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
  EXPECT_LT(cpu, 0.1);
}

TEST_F(Streaming, TheApplicationsVariablesDecideTheWorkerAndTheNormalMaps) {
  {
    // The application's variables, as the program defines them.
    BLCVar thread("e_terrainthread", false);
    BLCVar detail("start_lightingdetail", 4);
    auto s = Game(true, {2});
    EXPECT_FALSE(s->HasWorker());
    EXPECT_TRUE(s->UseNormalMaps());
    Request(*s, {2});
    s->FinishPendingTiles();  // loads on this thread
    ASSERT_NE(s->GetTile(2).slot, nullptr);
    EXPECT_EQ(s->GetTile(2).slot->state, FloorTextureSlot::kResident);
    ASSERT_NE(s->GetTile(2).slot->normal, nullptr);
    EXPECT_EQ(s->GetTile(2).slot->normal->GetData()[9], 4);
    detail.SetInt(7);  // out of range: counts as 3
    EXPECT_FALSE(s->UseNormalMaps());
  }
  auto s = Game(true, {2});
  EXPECT_EQ(s->HasWorker(), std::thread::hardware_concurrency() >= 2);
}

class Rebuilding : public terraintest::TerrainFiles {};

TEST_F(Rebuilding, TheEditorRebuildsWithAndWithoutAWorker) {
  for (bool worker : {false, true}) {
    TerrainTextureStreamer s(worker);
    s.SetMode(TerrainMode::kEditor);
    s.SetCompression(TileCompression::kRangeFit);
    int collected = 0;
    s.SetDrawItemCollector([&](int, std::vector<TileDrawItem>&) { ++collected; });
    ASSERT_TRUE(s.ImportBaseTexture(Write("pic.tga", TgaPicture(1024, 512)).c_str()));
    EXPECT_EQ(collected, 256);  // every tile flagged, snapshots on this thread
    const FloorTile& tile = s.GetTile(7 * 16 + 8);
    WithinSeconds(60, [&] {
      while (tile.diffuse->GetUploadCount() == 0 || s.HasPendingRebuilds()) {
        s.FinishPendingTiles();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    EXPECT_EQ(s.GetTile(7 * 16 + 7).diffuse->GetUploadCount(), 1);
    EXPECT_EQ(tile.normal->GetUploadCount(), 1);
    EXPECT_EQ(s.GetTile(0).diffuse, nullptr);
    // The deferred marks become rebuild flags only when flushed.
    s.MarkTilesDirty({1000.0f, -100.0f, 0.0f}, {2100.0f, 10.0f, 0.0f});
    EXPECT_TRUE(s.IsTileDirty(7 * 16 + 8));
    EXPECT_TRUE(s.IsTileDirty(8 * 16 + 9));
    EXPECT_FALSE(s.IsTileDirty(7 * 16 + 7));
    s.FlushDirtyTiles();
    EXPECT_FALSE(s.IsTileDirty(7 * 16 + 8));
    EXPECT_EQ(collected, 256 + 4);
    WithinSeconds(60, [&] { ASSERT_TRUE(s.SaveFloorTextures(Path("out.kft").c_str())); });
    EXPECT_FALSE(s.HasPendingRebuilds());
    EXPECT_EQ(tile.diffuse->GetUploadCount(), 2);
  }
}

TEST_F(Rebuilding, SavingWhilePausedStillRebuildsEveryFlaggedTile) {
  TerrainTextureStreamer s(true);
  s.SetMode(TerrainMode::kEditor);
  s.SetCompression(TileCompression::kRangeFit);
  ASSERT_TRUE(s.ImportBaseTexture(Write("pic.tga", TgaPicture(512, 512)).c_str()));
  s.Pause();  // as while the decal tool is active
  s.RequestRebuildAll();
  WithinSeconds(60, [&] { ASSERT_TRUE(s.SaveFloorTextures(Path("out.kft").c_str())); });
  EXPECT_FALSE(s.HasPendingRebuilds());
  EXPECT_GE(s.GetTile(7 * 16 + 8).diffuse->GetUploadCount(), 1);
}

TEST_F(Rebuilding, ShutdownWaitsForARebuildInProgress) {
  auto s = std::make_unique<TerrainTextureStreamer>(true);
  if (!s->HasWorker()) GTEST_SKIP() << "one processor";
  s->SetMode(TerrainMode::kEditor);
  // The full compression keeps the worker busy for a while.
  ASSERT_TRUE(s->ImportBaseTexture(Write("pic.tga", TgaPicture(512, 512)).c_str()));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  WithinSeconds(120, [&] { s.reset(); });
}

TEST(TileMarks, BoxesMarkTheirClampedTileRectangle) {
  TerrainTextureStreamer s(false);
  // Wholly below the grid in y: the clamped edge row.
  s.MarkTilesDirty({-100.0f, -90000.0f, 0.0f}, {100.0f, -80000.0f, 0.0f});
  for (int i = 0; i < kTileCount; ++i) EXPECT_EQ(s.IsTileDirty(i), i == 7 || i == 8) << i;
  s.ClearDirtyTiles();
  // An empty row range marks nothing.
  s.MarkTilesDirty({0.0f, 5000.0f, 0.0f}, {100.0f, -5000.0f, 0.0f});
  for (int i = 0; i < kTileCount; ++i) EXPECT_FALSE(s.IsTileDirty(i));
  s.MarkTilesDirty({-16384.0f, -16384.0f, 0.0f}, {16384.0f, 16384.0f, 0.0f});
  for (int i = 0; i < kTileCount; ++i) EXPECT_TRUE(s.IsTileDirty(i));
  s.ResetTileFlags();
  for (int i = 0; i < kTileCount; ++i) EXPECT_FALSE(s.IsTileDirty(i));
  // Without a worker the switch is off whatever the pause.
  s.Resume();
  EXPECT_FALSE(s.IsWorkerActive());
  EXPECT_TRUE(s.UseNormalMaps());  // not in a game
  s.SetMode(TerrainMode::kGame);
  EXPECT_FALSE(s.UseNormalMaps());  // no lighting detail variable: level 3
}

}  // namespace
