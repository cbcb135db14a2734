// The data checksum scanner listing and reading the whole bundled data tree of the build ("mod:"
// over the build tree's media, every file in every folder) in slices of 10000 bytes, against a
// plain walk of the same folder (std::filesystem) and plain POSIX reads of its files in
// 10000-byte pieces hashed the same way, measured in the same run; and the scanner's reading
// alone (lists filled before the clock runs) against the plain reads alone. Before timing, both
// sides must give the same sum. The ratio lines compare medians of CPU time. Measured: about 2.2
// both ways for the 84 files of the bundled data; the difference is the file system's opening of
// each file (a folder-by-folder resolution without regard to case, stat calls), not the slices.
//
// "mod:" reaches the bundled data and the language folder (data/lang/...), and the build's data
// tree holds files whose names differ only in case, which the data devices resolve as one file.
// The plain walk lists both folders and reads the listed files the scanner reads (a set look-up
// per listed file), each once; it checks that it found every one of them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/cvar.h"
#include "baselib/data_checksum.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/random.h"
#include "bench/support/folder_main.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace checksums_bench {

namespace {

std::vector<std::string> gPaths;  // the native names of the scanned files, in scan order
std::unordered_set<std::string> gScanned;  // the same names, resolved to canonical paths
std::vector<std::string> gFolders;  // the native folders "mod:" reaches: the bundled data, the languages
size_t gBytes = 0;

void Queue(DataChecksumScanner& scanner) {
  scanner.Reset();
  scanner.AddFiles(u"mod:", u"*.*", true, 0);
}

uint32_t ScanThroughScanner() {
  DataChecksumScanner scanner;
  Queue(scanner);
  return scanner.GetValue(2);
}

// The scanner over lists filled beforehand: reading and hashing only.
uint32_t ReadThroughScanner(DataChecksumScanner& scanner) { return scanner.GetValue(2); }

uint32_t ReadByHand(const std::vector<std::string>& paths) {
  std::vector<uint8_t> buffer(DataChecksumScanner::kSliceBytes);
  BLRandom hash;
  uint32_t sum = 0;
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    hash.Seed(DataChecksumScanner::kSeed);
    for (;;) {
      const ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      hash.MixBytes(buffer.data(), static_cast<size_t>(n));
    }
    close(fd);
    sum += hash.Next();
  }
  return sum;
}

// The regular files below the media folder that the scanner reads too; `found` counts them.
std::vector<std::string> WalkByHand(size_t* found = nullptr) {
  std::vector<std::string> paths;
  for (const std::string& folder : gFolders) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_regular_file(error)) continue;
      std::string path = it->path().string();
      if (gScanned.count(path) != 0) paths.push_back(std::move(path));
    }
  }
  if (found != nullptr) *found = paths.size();
  return paths;
}

uint32_t ScanByHand() { return ReadByHand(WalkByHand()); }

void Scanner(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ScanThroughScanner());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gBytes));
}

void PlainReads(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ScanByHand());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gBytes));
}

void ScannerReadsOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    DataChecksumScanner scanner;
    Queue(scanner);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ReadThroughScanner(scanner));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gBytes));
}

void PlainReadsOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadByHand(gPaths));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gBytes));
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  // A home of its own, so that the save device's folder is not made in the user's.
  char pattern[] = "/tmp/zun-checksums-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string home = pattern;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/xdg").c_str(), 1);
  std::filesystem::current_path(ZUN_BUILD_BIN);
  fs_execdir.SetWString(BLWString(FSWideFromNative(ZUN_BUILD_BIN).c_str()));
  FSCreateCoreDevices();
  auto* mod = new FSDeviceMod();

  DataChecksumScanner listing;
  Queue(listing);
  for (int level = 0; level < DataChecksumScanner::kLevelCount; ++level)
    for (auto* node = listing.GetQueue(level).GetHead(); node != nullptr; node = node->GetNext()) {
      const char16_t* native = BLFileSystem::GetNativePath(node->mValue.GetText());
      if (native == nullptr) continue;
      gPaths.push_back(FSNativeFromWide(native));
      std::error_code error;
      gBytes += static_cast<size_t>(std::filesystem::file_size(gPaths.back(), error));
    }
  std::error_code canonical;
  // The walk starts at the folders' resolved paths, so that its names are canonical too (the trees
  // hold no links of their own).
  for (const char* folder : {"../media", "../data"}) {
    gFolders.push_back(std::filesystem::canonical(std::string(ZUN_BUILD_BIN) + folder, canonical).string());
  }
  std::vector<std::string> once;  // the scanned files, each once
  for (const std::string& path : gPaths) {
    std::string resolved = std::filesystem::canonical(path, canonical).string();
    if (gScanned.insert(resolved).second) once.push_back(std::move(resolved));
  }
  size_t found = 0;
  WalkByHand(&found);
  std::printf("%zu files, %zu bytes\n", gPaths.size(), gBytes);
  benchratio::Check(found == gScanned.size(), "the plain walk of the media folder finds every scanned file");
  const uint32_t ours = ScanThroughScanner();
  benchratio::Check(!gPaths.empty() && ours == ReadByHand(gPaths), "the scanner and the plain reads give the same sum");
  benchratio::Check(ReadByHand(once) == ScanByHand(), "the plain walk reads the scanned files, each once");

  benchmark::RegisterBenchmark("DataTree/scanner", Scanner)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DataTree/plainreads", PlainReads)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Reading/scanner", ScannerReadsOnly)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Reading/plainreads", PlainReadsOnly)->Unit(benchmark::kMillisecond);
  const int status = benchratio::Run(
      argc, argv,
      {{"bundled data tree, listed and read", "DataTree/scanner", "DataTree/plainreads", benchratio::Clock::kCpu,
        benchratio::GoalKind::kAtMost, 2.5},
       {"bundled data tree, read", "Reading/scanner", "Reading/plainreads", benchratio::Clock::kCpu,
        benchratio::GoalKind::kAtMost, 2.5}});
  DataDigest::Abandon();
  delete mod;
  FSDestroyCoreDevices();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return status;
}

}  // namespace checksums_bench
