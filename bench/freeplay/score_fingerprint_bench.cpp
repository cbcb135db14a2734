// The data fingerprint of the published score record (EFreeplay::ComputeDataFingerprint: the
// checksum job over every "*.xml" directly in "mod:Specs/" and every "unit.xml" directly in
// "mod:Units/", run to its end, mixed with six console variables) over the build's media mounted
// as the data tree, against a plain read of the same files into memory with the standard library
// in the same run. The start of every game and load waits for it.
// Goal: at most 8 times the plain read. The job reads through the game's file devices in slices
// of 10,000 bytes and hashes every byte with the base library's generator, one step a byte; the
// plain read only copies the bytes (measured 4.3 to 4.6 times; 7.5 before the byte hash kept its
// state in locals).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/data_checksum.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "bench/support/folder_main.h"
#include "game/freeplay/freeplay.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace score_fingerprint_bench {

namespace {

namespace fs = std::filesystem;

// The build's media as the data tree.
struct FingerprintBenchWorld {
  FingerprintBenchWorld() {
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    BLFileSystem::Mount(u"base:", FSWideFromNative(ZUN_BUILD_MEDIA "/").c_str());
    mod = std::make_unique<FSDeviceMod>();
    // The same files, found by the standard library.
    const fs::path media(ZUN_BUILD_MEDIA);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(media / "Specs", error)) {
      if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path());
    }
    if (fs::is_regular_file(media / "Units" / "unit.xml")) files.push_back(media / "Units" / "unit.xml");
  }
  ~FingerprintBenchWorld() {
    mod.reset();
    base.reset();
    local.reset();
  }

  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  std::unique_ptr<FSDeviceMod> mod;
  std::vector<fs::path> files;
};

FingerprintBenchWorld& FingerprintBench() {
  static FingerprintBenchWorld world;
  return world;
}

// Every file's bytes read into one buffer; the bytes read.
size_t PlainRead(const std::vector<fs::path>& files, std::vector<char>& buffer) {
  size_t total = 0;
  for (const fs::path& file : files) {
    std::ifstream stream(file, std::ios::binary);
    while (stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || stream.gcount() > 0)
      total += static_cast<size_t>(stream.gcount());
  }
  return total;
}

void BM_Fingerprint(benchmark::State& state) {
  FingerprintBench();
  for (auto _ : state) benchmark::DoNotOptimize(EFreeplay::ComputeDataFingerprint());
}
BENCHMARK(BM_Fingerprint)->Name("Fingerprint/ours")->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
  const FingerprintBenchWorld& world = FingerprintBench();
  std::vector<char> buffer(DataChecksumScanner::kSliceBytes);
  for (auto _ : state) benchmark::DoNotOptimize(PlainRead(world.files, buffer));
}
BENCHMARK(BM_PlainRead)->Name("Fingerprint/plain_read")->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  {
    const FingerprintBenchWorld& world = FingerprintBench();
    benchratio::Check(world.files.size() >= 10, "the build's media has the data files");
    // The job lists the files the plain read reads.
    DataChecksumScanner job;
    job.Reset();
    job.AddFiles(u"mod:Specs/", u"*.xml", false, 0);
    job.AddFiles(u"mod:Units/", u"unit.xml", false, 0);
    benchratio::Check(static_cast<size_t>(job.GetPendingCount()) == world.files.size(),
                      "the checksum job lists the same files");
    job.Abort();
    benchratio::Check(EFreeplay::ComputeDataFingerprint() == EFreeplay::ComputeDataFingerprint(),
                      "the same data gives the same fingerprint");
  }
  return benchratio::Run(argc, argv,
                         {{"the data fingerprint over the build's media, against a plain read of the same files",
                           "Fingerprint/ours", "Fingerprint/plain_read", benchratio::Clock::kReal,
                           benchratio::GoalKind::kAtMost, 8.0}});
}

}  // namespace score_fingerprint_bench
