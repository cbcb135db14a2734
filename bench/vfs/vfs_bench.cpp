// Reading a compressed file of 20 MB through BLFile against inflating the same stored stream
// with plain zlib, measured in the same run. The file is written through BLFile into a
// temporary folder when the program starts and removed at the end. After the run one line
// gives the ratio of the times (BLFile / zlib; the target is at most 1.10).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"

namespace {

constexpr int kDataSize = 20 * 1024 * 1024;
constexpr int kChunk = 65536;

std::string gFolder;
std::string gPath;
std::u16string gUrl;

// Map-like data: runs of repeated records mixed with noise, so that it compresses about as
// well as game data does.
std::vector<char> MakeData() {
  std::vector<char> data(kDataSize);
  uint32_t x = 2463534242u;
  for (int i = 0; i < kDataSize; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    data[static_cast<size_t>(i)] = (i / 64) % 3 == 0 ? static_cast<char>(x) : static_cast<char>('A' + (i % 29));
  }
  return data;
}

bool WriteTestFile() {
  char pattern[] = "/tmp/zun-vfs-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  gFolder = pattern;
  gPath = gFolder + "/data.zqm";
  gUrl = FSWideFromNative(gPath.c_str());
  const std::vector<char> data = MakeData();
  BLFile* file = BLFileSystem::Open(gUrl.c_str(), BLFM_WRITE, false, BLFF_COMPRESSED);
  if (file == nullptr) return false;
  for (int at = 0; at < kDataSize; at += 1 << 20) file->Write(data.data() + at, 1 << 20);
  const bool ok = file->Commit();
  delete file;
  return ok;
}

void ReadThroughBLFile(benchmark::State& state) {
  std::vector<char> buffer(kChunk);
  for (auto _ : state) {
    BLFile* file = BLFileSystem::Open(gUrl.c_str(), BLFM_READ, false);
    if (file == nullptr) {
      state.SkipWithError("cannot open the file");
      return;
    }
    int total = 0;
    for (int n; (n = file->Read(buffer.data(), std::min(kChunk, file->GetSize() - total))) > 0;)
      total += n;
    benchmark::DoNotOptimize(buffer.data());
    if (total != kDataSize) state.SkipWithError("short read");
    BLFileSystem::Close(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDataSize));
}

void ReadThroughZlib(benchmark::State& state) {
  std::vector<unsigned char> in(kChunk);
  std::vector<unsigned char> out(kChunk);
  for (auto _ : state) {
    const int fd = open(gPath.c_str(), O_RDONLY);
    if (fd < 0 || lseek(fd, kBLFileHeaderSize, SEEK_SET) != kBLFileHeaderSize) {
      state.SkipWithError("cannot open the file");
      return;
    }
    z_stream z{};
    inflateInit(&z);
    int64_t total = 0;
    int ret = Z_OK;
    while (total < kDataSize && (ret == Z_OK || ret == Z_BUF_ERROR)) {
      if (z.avail_in == 0) {
        const ssize_t n = read(fd, in.data(), kChunk);
        if (n <= 0) break;
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
      }
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(std::min<int64_t>(kChunk, kDataSize - total));
      const uInt wanted = z.avail_out;
      ret = inflate(&z, Z_SYNC_FLUSH);
      total += wanted - z.avail_out;
    }
    inflateEnd(&z);
    close(fd);
    benchmark::DoNotOptimize(out.data());
    if (total != kDataSize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDataSize));
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      if (name.rfind("CompressedRead/BLFile", 0) == 0) mOurs = run.GetAdjustedRealTime();
      if (name.rfind("CompressedRead/zlib", 0) == 0) mZlib = run.GetAdjustedRealTime();
    }
  }
  void PrintRatio() const {
    if (mOurs > 0 && mZlib > 0)
      std::printf("\nCompressed read, BLFile / plain zlib: %.3f (target at most 1.10)\n", mOurs / mZlib);
  }

 private:
  double mOurs = 0;
  double mZlib = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FSDeviceLocal local;  // the default device; plain paths go to it
  if (!WriteTestFile()) {
    std::fprintf(stderr, "cannot write the test file\n");
    return 1;
  }
  benchmark::RegisterBenchmark("CompressedRead/BLFile", ReadThroughBLFile)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CompressedRead/zlib", ReadThroughZlib)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(gFolder, ignored);
  return 0;
}
