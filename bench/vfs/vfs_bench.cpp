// Reading a compressed file of 20 MB through BLFile against inflating the same stored stream
// with plain zlib, opening and reading 1,000 compressed files of 1 KB each through BLFile
// against opening, reading and inflating them by hand, and saving a map as 200,000 small writes
// through BLFile against gathering the same bytes by hand, measured in the same run. The files are
// written through BLFile into a temporary folder when the program starts and removed at the end.
// Before timing, both sides must read the same bytes; after the run the ratio lines compare
// medians of CPU time (the process's, system calls included).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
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
#include "bench/support/folder_main.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace vfs_bench {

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

// ---- 1,000 small compressed files ----------------------------------------------------------

constexpr int kSmallFiles = 1000;
constexpr int kSmallSize = 1024;

std::vector<std::string> gSmallPaths;
std::vector<std::u16string> gSmallUrls;

bool WriteSmallFiles() {
  const std::string folder = gFolder + "/small";
  if (mkdir(folder.c_str(), 0755) != 0) return false;
  std::vector<char> data(kSmallSize);
  for (int f = 0; f < kSmallFiles; ++f) {
    for (int i = 0; i < kSmallSize; ++i) data[static_cast<size_t>(i)] = static_cast<char>('a' + (i * 7 + f) % 23);
    gSmallPaths.push_back(folder + "/f" + std::to_string(f) + ".bin");
    gSmallUrls.push_back(FSWideFromNative(gSmallPaths.back().c_str()));
    BLFile* file = BLFileSystem::Open(gSmallUrls.back().c_str(), BLFM_WRITE, false, BLFF_COMPRESSED);
    if (file == nullptr) return false;
    file->Write(data.data(), kSmallSize);
    const bool ok = file->Commit();
    delete file;
    if (!ok) return false;
  }
  return true;
}

// Sum of every byte read, so that both sides can be compared.
uint64_t SmallFilesOurs() {
  char buffer[kSmallSize];
  uint64_t sum = 0;
  for (const std::u16string& url : gSmallUrls) {
    BLFile* file = BLFileSystem::Open(url.c_str(), BLFM_READ, false);
    if (file == nullptr) return 0;
    const int n = file->Read(buffer, kSmallSize);
    for (int i = 0; i < n; ++i) sum += static_cast<unsigned char>(buffer[i]);
    BLFileSystem::Close(file);
  }
  return sum;
}

uint64_t SmallFilesByHand() {
  unsigned char in[4096];
  unsigned char out[kSmallSize];
  uint64_t sum = 0;
  for (const std::string& path : gSmallPaths) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t n = read(fd, in, sizeof in);
    close(fd);
    if (n <= kBLFileHeaderSize) return 0;
    z_stream z{};
    inflateInit(&z);
    z.next_in = in + kBLFileHeaderSize;
    z.avail_in = static_cast<uInt>(n - kBLFileHeaderSize);
    z.next_out = out;
    z.avail_out = kSmallSize;
    inflate(&z, Z_SYNC_FLUSH);
    const uInt produced = kSmallSize - z.avail_out;
    inflateEnd(&z);
    for (uInt i = 0; i < produced; ++i) sum += out[i];
  }
  return sum;
}

void SmallFilesThroughBLFile(benchmark::State& state) {
  for (auto _ : state) {
    uint64_t sum = SmallFilesOurs();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSmallFiles);
}

void SmallFilesThroughZlib(benchmark::State& state) {
  for (auto _ : state) {
    uint64_t sum = SmallFilesByHand();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSmallFiles);
}

// ---- A map save: many small writes -------------------------------------------------------------

// A map's fields are written one by one: 200,000 four-byte values (800 KB).
constexpr int kFields = 200000;

std::string gSavePath;
std::u16string gSaveUrl;

uint32_t Field(int i) { return static_cast<uint32_t>(i) * 2654435761u; }

bool SaveThroughBLFile() {
  BLFile* file = BLFileSystem::Open(gSaveUrl.c_str(), BLFM_WRITE, false);
  if (file == nullptr) return false;
  bool ok = true;
  for (int i = 0; i < kFields; ++i) {
    const uint32_t value = Field(i);
    ok = file->Write(&value, 4) == 4 && ok;
  }
  ok = !file->HasError() && ok;
  BLFileSystem::Close(file);
  return ok;
}

// The same bytes gathered by hand into pieces of 64 KB, one system call each.
bool SaveByHand() {
  const int fd = open(gSavePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::vector<char> gather;
  gather.reserve(kChunk);
  bool ok = true;
  const auto flush = [&] {
    ok = write(fd, gather.data(), gather.size()) == static_cast<ssize_t>(gather.size()) && ok;
    gather.clear();
  };
  for (int i = 0; i < kFields; ++i) {
    if (gather.size() + 4 > static_cast<size_t>(kChunk)) flush();
    const uint32_t value = Field(i);
    const auto* bytes = reinterpret_cast<const char*>(&value);
    gather.insert(gather.end(), bytes, bytes + 4);
  }
  flush();
  return close(fd) == 0 && ok;
}

void MapSaveThroughBLFile(benchmark::State& state) {
  for (auto _ : state) {
    if (!SaveThroughBLFile()) state.SkipWithError("cannot write the file");
  }
  state.SetBytesProcessed(state.iterations() * kFields * 4);
}

void MapSaveByHand(benchmark::State& state) {
  for (auto _ : state) {
    if (!SaveByHand()) state.SkipWithError("cannot write the file");
  }
  state.SetBytesProcessed(state.iterations() * kFields * 4);
}

// Both writers leave the same bytes.
bool SavesAgree() {
  const auto bytes = [] {
    std::string out;
    const int fd = open(gSavePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buffer[kChunk];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    close(fd);
    return out;
  };
  if (!SaveThroughBLFile()) return false;
  const std::string ours = bytes();
  if (!SaveByHand()) return false;
  return ours.size() == static_cast<size_t>(kFields) * 4 && ours == bytes();
}

// The first bytes of the large file through both readers.
bool LargeFileAgrees() {
  BLFile* file = BLFileSystem::Open(gUrl.c_str(), BLFM_READ, false);
  if (file == nullptr) return false;
  std::vector<char> ours(kChunk);
  const int n = file->Read(ours.data(), kChunk);
  BLFileSystem::Close(file);
  const std::vector<char> data = MakeData();
  return n == kChunk && std::equal(ours.begin(), ours.end(), data.begin());
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  FSDeviceLocal local;  // the default device; plain paths go to it
  if (!WriteTestFile() || !WriteSmallFiles()) {
    std::fprintf(stderr, "cannot write the test files\n");
    return 1;
  }
  benchratio::Check(LargeFileAgrees(), "the large file reads back as written");
  const uint64_t ours = SmallFilesOurs();
  benchratio::Check(ours != 0 && ours == SmallFilesByHand(), "both sides read the same small files");
  gSavePath = gFolder + "/save.zqm";
  gSaveUrl = FSWideFromNative(gSavePath.c_str());
  benchratio::Check(SavesAgree(), "both map savers write the same bytes");
  benchmark::RegisterBenchmark("CompressedRead/BLFile", ReadThroughBLFile)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CompressedRead/zlib", ReadThroughZlib)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SmallFiles/BLFile", SmallFilesThroughBLFile)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SmallFiles/byhand", SmallFilesThroughZlib)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MapSave/BLFile", MapSaveThroughBLFile)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MapSave/byhand", MapSaveByHand)->Unit(benchmark::kMillisecond);
  const int status = benchratio::Run(
      argc, argv,
      {
          {"compressed read, 20 MB", "CompressedRead/BLFile", "CompressedRead/zlib", benchratio::Clock::kCpu,
           benchratio::GoalKind::kAtMost, 1.10},
          {"1,000 compressed 1 KB files", "SmallFiles/BLFile", "SmallFiles/byhand", benchratio::Clock::kCpu,
           benchratio::GoalKind::kAtMost, 1.30},
          // One system call per write made this 400 times the reference; the gathered writes
          // leave the calls through the file and its device.
          {"map save, 200,000 four-byte writes", "MapSave/BLFile", "MapSave/byhand", benchratio::Clock::kCpu,
           benchratio::GoalKind::kAtMost, 4.0},
      });
  std::error_code ignored;
  std::filesystem::remove_all(gFolder, ignored);
  return status;
}

}  // namespace vfs_bench
