// The freeplay parameter passes of a game's start: EFreeplay::LoadStartParameters over the
// shipped files of the demo map (the general file with its 89 kinds, the map file, the
// multiplayer challenge's file and its two players' file: four passes), against a same-run plain
// parse of the same four files into documents that nobody reads. Both open and parse the same
// files; the passes add the lookups of every kind's element, the global keys and the sections,
// the kinds' readers, the climate handed to the weather and a log line per kind. Goal: the
// passes within 3 times the plain parse (about 2.2 measured).
// The files are copied from the repository's media/Tables into a temporary "Specs" folder
// mounted as "mod:", outside the timing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/xml.h"
#include "bench/support/folder_main.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/scene/escene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace freeplay_params_bench {

namespace {

namespace fs = std::filesystem;

// The map the passes run for, the start kind and the players: four files.
constexpr const char16_t* kParamsBenchMap = u"Pelan_fp1.zqm";
constexpr int32_t kParamsBenchPlayers = 2;

// A console without a window (the passes log one line per kind into its lines).
class ParamsBenchConsole final : public BLConsole {
 public:
  void Redraw() override {}
  void SetInputLine(const BLString&) override {}
  BLString GetInputLine() override { return BLString(); }
  void ScrollUp(int) override {}
  void ScrollDown(int) override {}
  void InputHook(int) override {}
  void Activate() override {}
};

struct ParamsBenchWorld {
  ParamsBenchWorld() {
    folder = fs::temp_directory_path() / ("zun-fpparams-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Specs");
    for (const auto& entry : fs::directory_iterator(fs::path(ZUN_SOURCE_MEDIA) / "Tables")) {
      const std::string name = entry.path().filename().string();
      if (name == "freeplayparameters.xml" || name.rfind("fp_params_map1", 0) == 0)
        fs::copy_file(entry.path(), folder / "Specs" / name, fs::copy_options::overwrite_existing);
    }
    BLSetConsole(&console);
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    BLFileSystem::Mount(u"base:", FSWideFromNative((folder.string() + "/").c_str()).c_str());
    mod = std::make_unique<FSDeviceMod>();
    scene = std::make_unique<EScene>(false);
    controller = std::make_unique<EFreeplay>(FPM_CHALLENGE_MP);
    const BLWString map(kParamsBenchMap);
    files = {BLWString(u"mod:Specs/freeplayparameters.xml"), EFreeplay::GetMapParameterFile(map),
             controller->GetModeParameterFile(map), controller->GetPlayerCountParameterFile(map, kParamsBenchPlayers)};
  }
  ~ParamsBenchWorld() {
    controller.reset();
    scene.reset();
    mod.reset();
    base.reset();
    local.reset();
    BLSetConsole(nullptr);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
  ParamsBenchConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  std::unique_ptr<FSDeviceMod> mod;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<EFreeplay> controller;
  std::vector<BLWString> files;
};

ParamsBenchWorld& ParamsBench() {
  static ParamsBenchWorld world;
  return world;
}

void BM_Passes(benchmark::State& state) {
  ParamsBenchWorld& world = ParamsBench();
  for (auto _ : state) {
    world.controller->LoadStartParameters(BLWString(kParamsBenchMap), kParamsBenchPlayers);
    benchmark::DoNotOptimize(world.controller->GetSettings().earnings);
  }
}
BENCHMARK(BM_Passes)->Name("Passes/ours")->Unit(benchmark::kMicrosecond);

// The four documents parsed; the count of root children keeps the parse from being dropped.
long ParamsBenchParse(const std::vector<BLWString>& files) {
  long children = 0;
  for (const BLWString& file : files) {
    BLXmlDocument document;
    if (!BLFileSystem::Exists(file.GetText()) || !document.LoadFile(file.GetText())) continue;
    const BLXmlElement* root = document.FirstChildElement();
    for (const BLXmlElement* e = root != nullptr ? root->FirstChildElement() : nullptr; e != nullptr;
         e = e->NextSiblingElement())
      ++children;
  }
  return children;
}

void BM_PlainParse(benchmark::State& state) {
  ParamsBenchWorld& world = ParamsBench();
  for (auto _ : state) benchmark::DoNotOptimize(ParamsBenchParse(world.files));
}
BENCHMARK(BM_PlainParse)->Name("Passes/plain_parse")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  {
    ParamsBenchWorld& world = ParamsBench();
    const int32_t before = world.controller->GetParameterReadCount();
    world.controller->LoadStartParameters(BLWString(kParamsBenchMap), kParamsBenchPlayers);
    benchratio::Check(world.controller->GetParameterReadCount() == before + 1, "one reset pass per start");
    benchratio::Check(ParamsBenchParse(world.files) > 100 && !world.files[3].IsEmpty(),
                      "four files are parsed, the general one with its keys");
    benchratio::Check(world.controller->GetEventCount() == 89 && world.controller->GetEvent(0)->IsEnabled(),
                      "the passes hand every kind its element");
  }
  return benchratio::Run(argc, argv,
                         {{"the four parameter passes of a start, against parsing the same four files",
                           "Passes/ours", "Passes/plain_parse", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 3.0}});
}

}  // namespace freeplay_params_bench
