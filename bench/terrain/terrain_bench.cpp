// Floor tiles: compositing one tile (decals and a detail polygon over the base image, DXT5 and
// DXT1 with the full cluster fit) against the quick range fit as a reference in the same run,
// and the whole frame in which 26 new tiles come into view in a game (visibility pass, reads,
// uploads and the display's texture copies), with the worker against the same work on the main
// thread. The counter "worst_ms" holds the longest frame, "tiles_per_frame" the tiles bound.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "bench/support/folder_main.h"
#include "game/scene/terrain.h"
#include "game/scene/terrain_display.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace terrain_bench {

using namespace floortex;

namespace {

TilePictureRef Picture(int w, int h, uint32_t seed) {
  auto p = std::make_shared<TilePicture>();
  p->width = w;
  p->height = h;
  p->pixels.resize(static_cast<size_t>(w * h) * 4);
  for (auto& byte : p->pixels) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return p;
}

std::vector<TileDrawItem> Items() {
  std::vector<TileDrawItem> items;
  for (int i = 0; i < 6; ++i) {
    TileDrawItem decal;
    decal.kind = TileDrawItem::kDecal;
    decal.layer = i;
    decal.colour = Picture(64, 64, 11u + static_cast<uint32_t>(i));
    decal.normal = Picture(64, 64, 99u + static_cast<uint32_t>(i));
    decal.width = 300;
    decal.length = 200;
    decal.angle = 0.3f * static_cast<float>(i);
    decal.centreX = 200.0f + 300.0f * static_cast<float>(i);
    decal.centreY = 1000.0f;
    items.push_back(decal);
  }
  TileDrawItem road;
  road.kind = TileDrawItem::kDetailPolygon;
  road.mode = 1;
  road.points = {{-100, 300, 0}, {900, 900, 0}, {2200, 1700, 0}};
  road.closed = false;
  road.bandWidth = 60;
  road.falloff = 20;
  road.colour = Picture(128, 128, 5);
  road.normal = Picture(128, 128, 6);
  items.push_back(road);
  return items;
}

void Composite(benchmark::State& state, TileCompression compression) {
  FloorImage base(kBaseSize, kBaseSize);
  for (size_t i = 0; i < base.pixels.size(); ++i) base.pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  const std::vector<TileDrawItem> items = Items();
  std::vector<uint8_t> composition(static_cast<size_t>(kTextureSize) * kTextureSize * 4);
  std::vector<uint8_t> transfer(kTransferBytes);
  for (auto _ : state) {
    TileCompositor::Rebuild(8 * 16 + 8, base, items, composition.data(), transfer.data(), compression);
    benchmark::DoNotOptimize(transfer.data());
  }
}

void CompositeTile(benchmark::State& state) { Composite(state, TileCompression::kIterativeClusterFit); }
void CompositeTileRangeFitReference(benchmark::State& state) { Composite(state, TileCompression::kRangeFit); }

std::string gFolder;

// A floor file whose tiles in columns 0 to 8 of rows 0 to 5 carry data.
std::u16string WriteFloorFile() {
  char pattern[] = "/tmp/zun-terrain-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  gFolder = pattern;
  const std::string path = gFolder + "/bench.kft";
  std::vector<int> tiles;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) tiles.push_back(y * 16 + x);
  std::string header(static_cast<size_t>(kHeaderBytes), '\0');
  header[1] = 2;  // 512
  std::ofstream out(path, std::ios::binary);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  std::vector<char> record(static_cast<size_t>(kRecordBytes), 7);
  uint32_t offset = kHeaderBytes;
  std::vector<uint32_t> table(kTileCount, 0);
  for (int tile : tiles) {
    table[static_cast<size_t>(tile)] = offset;
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
    offset += kRecordBytes;
  }
  out.seekp(4);
  for (uint32_t v : table) {
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    out.write(bytes, 4);
  }
  return FSWideFromNative(path.c_str());
}

// Planes keeping sectors x0..x1, y0..y1 in view.
std::vector<eng::Vec4> View(int x0, int y0, int x1, int y1) {
  const float lx = static_cast<float>(x0 * 2048 - 16384) + 24.0f;
  const float hx = static_cast<float>((x1 + 1) * 2048 - 16384) - 24.0f;
  const float ly = static_cast<float>(y0 * 2048 - 16384) + 24.0f;
  const float hy = static_cast<float>((y1 + 1) * 2048 - 16384) - 24.0f;
  return {{1, 0, 0, -hx}, {-1, 0, 0, lx}, {0, 1, 0, -hy}, {0, -1, 0, ly}};
}

// One frame of a game in which 26 new tiles come into view: the visibility pass (slots freed
// and bound), the uploads of what the worker read meanwhile, the wait at the end of the update
// for the rest, and the display's copies of the new textures. The view alternates between two
// sets of 27 sectors with no tile in common, so every frame binds 26 new tiles; a frame that
// binds fewer ends the run with an error instead of counting as fast.
void NewTilesFrame(benchmark::State& state) {
  const std::u16string path = WriteFloorFile();
  BaseTerrain terrain(state.range(0) != 0, nullptr);
  terrain.SetMode(TerrainMode::kGame);
  if (path.empty() || !terrain.LoadFloorTextures(path.c_str())) {
    state.SkipWithError("no floor file");
    return;
  }
  TerrainDisplay display;
  display.Update(terrain);
  const std::vector<eng::Vec4> views[2] = {View(0, 0, 8, 2), View(0, 3, 8, 5)};
  double worst = 0.0;
  int frame = 0;
  int64_t bound = 0;
  for (auto _ : state) {
    const std::vector<eng::Vec4>& view = views[frame++ % 2];
    const auto start = std::chrono::steady_clock::now();
    terrain.UpdateVisibility(view);
    terrain.UploadReadyTiles();
    terrain.FinishPendingTiles();
    display.Update(terrain);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worst = std::max(worst, ms);
    state.SetIterationTime(ms / 1000.0);
    int own = 0;
    for (int y = 0; y < kTilesPerSide; ++y)
      for (int x = 0; x < kTilesPerSide; ++x) {
        const FloorTile& tile = terrain.GetStreamer().GetTile(y * kTilesPerSide + x);
        own += tile.slot != nullptr && tile.slot->state == FloorTextureSlot::kResident &&
                       terrain.GetSector(x, y).diffuse == tile.slot->diffuse ? 1 : 0;
      }
    if (own < TerrainTextureStreamer::kSlotCount || display.GetStats().texturesUploaded < own) {
      state.SkipWithError("a frame did not bind and upload 26 new tiles");
      break;
    }
    bound += own;
  }
  state.counters["worst_ms"] = worst;
  state.counters["tiles_per_frame"] = frame > 0 ? static_cast<double>(bound) / frame : 0.0;
  std::error_code ignored;
  std::filesystem::remove_all(gFolder, ignored);
}

}  // namespace

BENCHMARK(CompositeTile)->Unit(benchmark::kMillisecond);
BENCHMARK(CompositeTileRangeFitReference)->Unit(benchmark::kMillisecond);
BENCHMARK(NewTilesFrame)->Arg(1)->Arg(0)->ArgName("worker")->UseManualTime()->Unit(benchmark::kMillisecond);

ZUN_BENCH_MAIN(int argc, char** argv) {
  FSDeviceLocal local;  // the default device; plain paths go to it
  return benchratio::Run(argc, argv,
                         {
                             {"tile composite, cluster fit / range fit", "CompositeTile",
                              "CompositeTileRangeFitReference", benchratio::Clock::kCpu,
                              benchratio::GoalKind::kAtMost, 0.0},
                         });
}

}  // namespace terrain_bench
