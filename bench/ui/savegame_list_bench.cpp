// The save-game list reading a save folder of 20 savegames (the listing, each file's header
// through the savegame reader, the entries' copies, the date texts and the sort) beside reading
// the same 20 header blocks with plain file reads of the known files, and beside the savegame
// header reader alone over them. The first pair shows what the file system, the archive and the
// list add to the bytes a listing needs anyway; its goal keeps the refresh within four times
// them (about two here; when every refresh made its twenty 122 KiB entries anew, the heap gave
// their pages back and took them again, and the refresh took twelve times the plain reads).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/savegame.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/utility.h"
#include "bench/support/folder_main.h"
#include "engine/render/image.h"
#include "gui/hud/savegame_list.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace savegame_list_bench {

namespace {

constexpr int kSaves = 20;
// The archive's flag and block length before the header block.
constexpr std::size_t kLeading = 5;

struct SaveListBenchFixture {
  std::filesystem::path folder;
  std::vector<std::string> files;
  UITrvSaveGameList* list = nullptr;

  SaveListBenchFixture() {
    FSCreateCoreDevices();
    folder = std::filesystem::temp_directory_path() / ("zun-savelist-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    fs_savepath.SetWString(FSWideFromNative((folder.string() + "/").c_str()).c_str());
    FSClearNameCache();
    GetSaveGameHooks().captureScreenshot = [](eng::Image& picture) {
      picture = eng::Image(250, 166);
      for (int y = 0; y < 166; ++y)
        for (int x = 0; x < 250; ++x)
          picture.SetPixel(x, y, eng::Color{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 40, 255});
      return true;
    };
    for (int n = 0; n < kSaves; ++n) {
      char name[32];
      std::snprintf(name, sizeof(name), "savegame%02d.ksv", n);
      const BLWString url = BLWString(u"save:") + BLWString(name);
      if (SaveGame(url.GetText(), u"A mission in progress")) files.push_back((folder / name).string());
    }
    GetSaveGameHooks() = SaveGameHooks{};
    list = new UITrvSaveGameList();
  }
  ~SaveListBenchFixture() {
    delete list;
    FSDestroyCoreDevices();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }

  int Refresh() {
    list->Refresh();
    return list->GetItemCount();
  }
  // The savegame header reader alone over the same files, by their device URLs.
  int ReadThroughReader(std::vector<uint8_t>& header) {
    int read = 0;
    for (int n = 0; n < kSaves; ++n) {
      const BLWString url = BLWString::FromFormat(u"save:savegame%02d.ksv", n);
      read += ReadSaveGameHeader(url.GetText(), header.data()) ? 1 : 0;
    }
    return read;
  }
  // The reference: each known file opened and its leading bytes and header block read.
  std::size_t ReadPlain(std::vector<uint8_t>& block) {
    std::size_t total = 0;
    for (const std::string& file : files) {
      std::FILE* f = std::fopen(file.c_str(), "rb");
      if (f == nullptr) continue;
      total += std::fread(block.data(), 1, block.size(), f);
      std::fclose(f);
    }
    return total;
  }
};

SaveListBenchFixture& SaveListBench() {
  static SaveListBenchFixture fixture;
  return fixture;
}

void BM_SaveGameListRefreshTwenty(benchmark::State& state) {
  SaveListBenchFixture& f = SaveListBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.Refresh());
}
BENCHMARK(BM_SaveGameListRefreshTwenty);

void BM_ReaderTwentyHeaders(benchmark::State& state) {
  SaveListBenchFixture& f = SaveListBench();
  std::vector<uint8_t> header(kSaveGameHeaderSize);
  for (auto _ : state) benchmark::DoNotOptimize(f.ReadThroughReader(header));
}
BENCHMARK(BM_ReaderTwentyHeaders);

void BM_PlainReadTwentyHeaders(benchmark::State& state) {
  SaveListBenchFixture& f = SaveListBench();
  std::vector<uint8_t> block(kLeading + kSaveGameHeaderSize);
  for (auto _ : state) benchmark::DoNotOptimize(f.ReadPlain(block));
}
BENCHMARK(BM_PlainReadTwentyHeaders);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  SaveListBenchFixture& f = SaveListBench();
  std::vector<uint8_t> block(kLeading + kSaveGameHeaderSize);
  benchratio::Check(f.files.size() == kSaves, "20 savegames are written");
  benchratio::Check(f.ReadPlain(block) == kSaves * block.size(), "the plain reads read 20 header blocks");
  benchratio::Check(f.Refresh() == kSaves, "the list reads 20 savegames");
  return benchratio::Run(argc, argv,
                         {{"20 savegames: list refresh vs plain header reads", "BM_SaveGameListRefreshTwenty",
                           "BM_PlainReadTwentyHeaders", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 4.0},
                          {"20 savegames: list refresh vs the header reader", "BM_SaveGameListRefreshTwenty",
                           "BM_ReaderTwentyHeaders", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0}});
}

}  // namespace savegame_list_bench
