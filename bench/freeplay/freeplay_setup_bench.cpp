// The freeplay start-up on the demo map: EFreeplay::Setup for an endless game on "Pelan_fp1.zqm"
// (the events made and given their parameters from the map's files, the vehicle allowances, the
// spawn points and traffic triggers switched, the clock, the railway observer with its crossing
// objects, the gate list, the vehicles' lights), against the same map read by the session's map
// load (the scene cleared, the map's objects made over the bundled prototypes, the units started
// and the vehicles placed) in the same run. Both work on the build's media mounted as the data
// tree (a build that makes its data: ZUN_TEST_LINK on), with the map's actor classes and the
// prototypes; the objects' commands are not registered, so the load logs a line for the train's.
// Goal: the start-up within 0.7 of the map load, which keeps it far below the game's 200 ms. It
// was a fifth when the load took 12 ms (0.55 ms against it, a ratio of 0.05); the load has since
// become six times faster while the start-up does the same work (docs/design/build.md), about
// 0.3 of it. Since the start-up takes the data fingerprint of the published score record (the
// checksum job over the 25 data files of "Specs/", about 85 KB, run to its end: the start waits
// for it by design) it adds some 0.75 ms, mostly the file devices' opens and the byte hash,
// measured 0.51 to 0.60 of the load on a busy machine.
// A new controller is made before each start-up outside the timing: the session makes one per
// game, and its constructor makes the events (the start-up makes them again).
#include <benchmark/benchmark.h>

#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "bench/support/folder_main.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"
#include "game/session/game.h"
#include "game/session/session_host.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace freeplay_setup_bench {

namespace {

constexpr const char16_t* kSetupBenchMap = u"Pelan_fp1.zqm";
constexpr const char16_t* kSetupBenchMapUrl = u"mod:Maps/Pelan_fp1.zqm";
// The demo map's game objects (its houses, plain objects, persons and vehicles).
constexpr int32_t kSetupBenchMapObjects = 24;

// A console without a window (the start-up and the map load log their lines into it) that keeps
// the error lines ("?...") for the program's checks.
class SetupBenchConsole final : public BLConsole {
 public:
  void AddLine(const BLString& text) override {
    if (text.GetText()[0] == '?') errors.emplace_back(text.GetText());
    BLConsole::AddLine(text);
  }
  void Redraw() override {}
  void SetInputLine(const BLString&) override {}
  BLString GetInputLine() override { return BLString(); }
  void ScrollUp(int) override {}
  void ScrollDown(int) override {}
  void InputHook(int) override {}
  void Activate() override {}
  std::vector<std::string> errors;
};

// The build's media as the data tree, the prototypes, a scene under a game session with the
// demo map loaded once.
struct SetupBenchWorld {
  SetupBenchWorld() {
    BLSetConsole(&console);
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    BLFileSystem::Mount(u"base:", FSWideFromNative(ZUN_BUILD_MEDIA "/").c_str());
    mod = std::make_unique<FSDeviceMod>();
    SetSessionHost(&host);
    PrototypeManager::Create()->ScanFolders();
    RegisterMapActorClasses();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    loaded = game->LoadMap(BLWString(kSetupBenchMapUrl));
  }
  ~SetupBenchWorld() {
    game.reset();
    scene.reset();
    PrototypeManager::Destroy();
    SetSessionHost(nullptr);
    mod.reset();
    base.reset();
    local.reset();
    BLSetConsole(nullptr);
  }
  // A fresh controller (the game deletes the one before) started on the demo map.
  EFreeplay* Start() {
    auto* controller = new EFreeplay(FPM_NEVERENDING);
    controller->Setup(FPM_NEVERENDING, BLWString(kSetupBenchMap));
    return controller;
  }

  SetupBenchConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  std::unique_ptr<FSDeviceMod> mod;
  SessionHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  bool loaded = false;
};

SetupBenchWorld& SetupBench() {
  static SetupBenchWorld world;
  return world;
}

int32_t SetupBenchObjectCount() {
  int32_t count = 0;
  const EScene* scene = EScene::Get();
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) ++count;
  return count;
}

void BM_Setup(benchmark::State& state) {
  SetupBench();
  for (auto _ : state) {
    state.PauseTiming();
    auto* controller = new EFreeplay(FPM_NEVERENDING);
    state.ResumeTiming();
    controller->Setup(FPM_NEVERENDING, BLWString(kSetupBenchMap));
    benchmark::DoNotOptimize(controller->GetMoney());
  }
}
BENCHMARK(BM_Setup)->Name("Setup/ours")->Unit(benchmark::kMillisecond);

void BM_MapLoad(benchmark::State& state) {
  SetupBenchWorld& world = SetupBench();
  for (auto _ : state) {
    // The controller goes with the game's mission outside the timing, as before each start-up.
    state.PauseTiming();
    world.game->SetMission(nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(world.game->LoadMap(BLWString(kSetupBenchMapUrl)));
  }
}
BENCHMARK(BM_MapLoad)->Name("Setup/map_load")->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  {
    SetupBenchWorld& world = SetupBench();
    const bool loaded = world.loaded && SetupBenchObjectCount() >= kSetupBenchMapObjects;
    benchratio::Check(loaded, "the demo map loads with its objects");
    if (!loaded)
      for (const std::string& line : world.console.errors) std::fprintf(stderr, "%s\n", line.c_str());
    EFreeplay* controller = world.Start();
    benchratio::Check(controller->GetEventCount() == 89 && controller->GetScore() == 100 &&
                          controller->GetParameterReadCount() == 1,
                      "the start-up makes the 89 kinds, reads their parameters and sets the score");
    benchratio::Check(controller->GetObservers().FindWatchingByType(EFreeplayObserver::kTypeRailway, 0) != nullptr,
                      "the start-up watches the demo map's train");
  }
  return benchratio::Run(argc, argv,
                         {{"the freeplay start-up on the demo map, against loading the same map",
                           "Setup/ours", "Setup/map_load", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 0.7}});
}

}  // namespace freeplay_setup_bench
