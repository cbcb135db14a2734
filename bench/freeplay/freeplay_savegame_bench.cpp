// The freeplay controller's whole savegame record (base record, 100 destruction markers, the 89
// events' records, 50 observers and the running state) written to a savegame file and read back
// into the controller, against writing the same number of bytes as one block and reading them
// back, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "bench/freeplay/bench_record_objects.h"
#include "bench/support/folder_main.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/scene/escene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace freeplay_savegame_bench {

namespace fs = std::filesystem;

namespace {

constexpr int kSaveBenchMarkers = 100;
constexpr int kSaveBenchObservers = 50;
// The archive version the bench writes (below the weather record's, which needs the service).
constexpr int32_t kSaveBenchVersion = 293;

struct SaveBench {
  SaveBench() {
    folder = fs::temp_directory_path() / ("zun-freeplaysave-" + std::to_string(getpid()));
    fs::create_directories(folder);
    record = FSWideFromNative((folder / "record.ksv").string().c_str());
    bytes = FSWideFromNative((folder / "bytes.ksv").string().c_str());
    scene = std::make_unique<EScene>(false);
    controller = std::make_unique<EFreeplay>();
    controller->EnableDestructionMarkers();
    for (int i = 0; i < kSaveBenchMarkers; ++i) controller->AddDestructionMarker(new benchrecord::Marker(i + 1));
    for (int i = 0; i < kSaveBenchObservers; ++i) controller->AddObserver(new benchrecord::Observer(i + 1));
    for (const char16_t* name : {u"EFPFire", u"EFPCarAccident"}) controller->AddRecentEvent(name);
    controller->AddGate(FreeplayGate{false, false, u"gate_north", -1});
    // The controller made the game's event kinds, and with them entered the creators of the
    // game's observers in place of the stand-in's: loading would make pickpocket observers.
    creators.Enter();
  }
  ~SaveBench() {
    controller.reset();
    scene.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  benchrecord::Creators creators;  // first made, last gone: the objects go before their creators
  FSDeviceLocal device;
  fs::path folder;
  std::u16string record;
  std::u16string bytes;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<EFreeplay> controller;
  std::string payload;  // as many bytes as the record holds
};

SaveBench& TheSaveBench() {
  static SaveBench bench;
  return bench;
}

bool SaveAndLoadRecord() {
  SaveBench& b = TheSaveBench();
  {
    BLArchive out;
    if (!out.OpenWrite(b.record.c_str(), "H", 1, BLFM_WRITE)) return false;
    out.SetVersion(kSaveBenchVersion);
    const bool saved = b.controller->SerializeTo(out);
    if (!out.Close() || !saved) return false;
  }
  BLArchive in;
  if (!in.OpenRead(b.record.c_str(), nullptr, nullptr, BLFM_READ, true)) return false;
  in.SetVersion(kSaveBenchVersion);
  return b.controller->SerializeFrom(in) && b.controller->GetDestructionMarkers().GetCount() == kSaveBenchMarkers &&
         b.controller->GetObservers().Size() == size_t{kSaveBenchObservers};
}

bool SaveAndLoadBytes() {
  const auto& b = TheSaveBench();
  return benchrecord::CopyThroughArchive(b.bytes, b.payload);
}

void BM_Record(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SaveAndLoadRecord());
}
void BM_Bytes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SaveAndLoadBytes());
}
BENCHMARK(BM_Record)->Name("FreeplaySavegame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bytes)->Name("FreeplaySavegame/archive_copy")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  SaveBench& b = TheSaveBench();
  const bool record = SaveAndLoadRecord();
  std::error_code error;
  const auto size = fs::file_size(b.folder / "record.ksv", error);
  benchratio::Check(record && !error && size > 0, "the record is written and read back");
  b.payload.assign(error ? 0 : static_cast<size_t>(size), '\x5a');
  benchratio::Check(SaveAndLoadBytes(), "the same number of bytes is written and read back as one block");
  return benchratio::Run(argc, argv,
                         {{"the record of 100 markers and 50 observers saved and loaded", "FreeplaySavegame/ours",
                           "FreeplaySavegame/archive_copy", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                           0.0}});
}

}  // namespace freeplay_savegame_bench
