// The freeplay controller's record: the marker block of 1,000 destruction markers and the
// observer block of 100 observers written to a savegame file and read back (each marker and
// observer made by its load creator and reading its own record), against writing the same bytes
// as one block and reading them back, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "bench/freeplay/bench_record_objects.h"
#include "bench/support/folder_main.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_observers.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace freeplay_record_bench {

namespace fs = std::filesystem;

namespace {

constexpr int kRecordBenchMarkers = 1000;
constexpr int kRecordBenchObservers = 100;

struct RecordBench {
  RecordBench() {
    folder = fs::temp_directory_path() / ("zun-freeplayrecord-" + std::to_string(getpid()));
    fs::create_directories(folder);
    blocks = FSWideFromNative((folder / "blocks.ksv").string().c_str());
    bytes = FSWideFromNative((folder / "bytes.ksv").string().c_str());
    markers.SetAccepting(true);
    for (int i = 0; i < kRecordBenchMarkers; ++i) markers.Add(new benchrecord::Marker(i + 1));
    for (int i = 0; i < kRecordBenchObservers; ++i) observers.Add(new benchrecord::Observer(i + 1));
  }
  ~RecordBench() {
    markers.Clear();
    observers.Clear();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  benchrecord::Creators creators;  // first made, last gone: the objects go before their creators
  FSDeviceLocal device;
  fs::path folder;
  std::u16string blocks;
  std::u16string bytes;
  EDestructionMarkerQueue markers;
  EFreeplayObservers observers;
  std::string payload;  // the two blocks' bytes as the archive wrote them
};

RecordBench& TheRecordBench() {
  static RecordBench bench;
  return bench;
}

bool SaveAndLoadBlocks() {
  RecordBench& b = TheRecordBench();
  {
    BLArchive out;
    if (!out.OpenWrite(b.blocks.c_str(), "H", 1, BLFM_WRITE)) return false;
    const bool saved = b.markers.SerializeTo(out) && b.observers.SerializeTo(out);
    if (!out.Close() || !saved) return false;
  }
  BLArchive in;
  if (!in.OpenRead(b.blocks.c_str(), nullptr, nullptr, BLFM_READ, true)) return false;
  return b.markers.SerializeFrom(in) && b.observers.SerializeFrom(in) &&
         b.markers.GetCount() == kRecordBenchMarkers && b.observers.Size() == size_t{kRecordBenchObservers};
}

bool SaveAndLoadBytes() {
  const auto& b = TheRecordBench();
  return benchrecord::CopyThroughArchive(b.bytes, b.payload);
}

void BM_Blocks(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SaveAndLoadBlocks());
}
void BM_Bytes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SaveAndLoadBytes());
}
BENCHMARK(BM_Blocks)->Name("FreeplayRecord/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bytes)->Name("FreeplayRecord/one_block")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  RecordBench& b = TheRecordBench();
  const bool blocks = SaveAndLoadBlocks();
  // The blocks' bytes after the archive's header, as the reference writes them.
  std::ifstream file(fs::path(b.folder / "blocks.ksv"), std::ios::binary | std::ios::ate);
  std::string whole(file ? static_cast<size_t>(file.tellg()) : 0, '\0');
  file.seekg(0);
  file.read(whole.data(), static_cast<std::streamsize>(whole.size()));
  if (!file) whole.clear();
  const size_t blockBytes = 4 + static_cast<size_t>(kRecordBenchMarkers) * 40 + 4 + kRecordBenchObservers * 12;
  benchratio::Check(blocks && whole.size() >= blockBytes, "the blocks are written and read back");
  b.payload = whole.substr(whole.size() - blockBytes);
  benchratio::Check(SaveAndLoadBytes(), "the same bytes are written and read back as one block");
  return benchratio::Run(argc, argv,
                         {{"1,000 markers and 100 observers saved and loaded", "FreeplayRecord/ours",
                           "FreeplayRecord/one_block", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0}});
}

}  // namespace freeplay_record_bench
