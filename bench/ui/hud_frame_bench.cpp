// One headless frame of the whole in-game HUD (the element tree's update and draw, with the
// frame's text dropped after it, as the frame loop does) beside the same frame of an empty UI
// tree, both on the same managers. The HUD stands as a campaign mission starts it, on a session
// with a mission of 12,345 in its budget; before timing the program prints how many quads
// (pictures and button faces) and texts the HUD's awake windows draw. No goal: the pair shows
// what the HUD costs a frame while its windows are built one by one.
#include <cstdio>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/filesystem.h"
#include "bench/support/folder_main.h"
#include "engine/filestream.h"
#include "game/missions/mission.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/time.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace hud_frame_bench {

namespace {

struct HudFrameBenchFixture {
  VVFileManager files;
  UIManualTimeSource clock;
  SessionHost host;
  Game* game = nullptr;
  UIContainer empty;
  UITransform screen;
  bool hud = false;

  HudFrameBenchFixture() {
    FSCreateCoreDevices();
    eng::SetFileStreamManager(&files);
    BLFileSystem::Mount(u"base:", BLWString(ZUN_UI_BENCH_MEDIA "/").GetText());
    BitmapManager::Create();
    TextManager::Create();
    UISetTimeSource(&clock);
    TRVInterface::InitElementTypes();
    SetSessionHost(&host);
    game = new Game();
    game->SetSessionKind(session_kind::kSinglePlayer);
    auto* mission = new EMission();
    mission->SetMoney(12345);
    game->SetMission(mission);
    hud = TRVInterface::CreateIngameGui();
    TRVInterface::StartMissionHud();
    screen.mWidth = 1024;
    screen.mHeight = 768;
    empty.SetRect(0, 0, 1024, 768);
  }
  ~HudFrameBenchFixture() {
    TRVInterface::Shutdown();
    delete game;
    SetSessionHost(nullptr);
    UISetTimeSource(nullptr);
    TextManager::Destroy();
    BitmapManager::Destroy();
    eng::SetFileStreamManager(nullptr);
  }

  int Frame(UIContainer& root) {
    clock.Advance(1.0f / 60.0f);
    root.Update();
    const int order = root.Draw(screen, kUIFirstOrder);
    TextManager::Get()->EndFrame();
    return order;
  }
};

HudFrameBenchFixture& HudFrameBench() {
  static HudFrameBenchFixture fixture;
  return fixture;
}

// The quads and texts that the awake part of the tree draws.
void HudFrameCount(const UIElement& element, int& quads, int& texts) {
  if (element.IsSleeping()) return;
  if (const auto* text = dynamic_cast<const UIStaticText*>(&element)) {
    if (!text->GetText().IsEmpty()) ++texts;
  } else if (const auto* bitmap = dynamic_cast<const UIStaticBitmap*>(&element)) {
    if (bitmap->GetBitmap() != nullptr) ++quads;
  } else if (dynamic_cast<const UIGeneralButton*>(&element) != nullptr) {
    ++quads;
  }
  if (const auto* container = dynamic_cast<const UIContainer*>(&element))
    for (int i = 0; i < container->GetChildCount(); ++i) HudFrameCount(*container->GetChild(i), quads, texts);
}

void BM_HudFrame(benchmark::State& state) {
  HudFrameBenchFixture& f = HudFrameBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.Frame(UIManager::Get()->GetRoot()));
}
BENCHMARK(BM_HudFrame);

void BM_EmptyUiFrame(benchmark::State& state) {
  HudFrameBenchFixture& f = HudFrameBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.Frame(f.empty));
}
BENCHMARK(BM_EmptyUiFrame);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  HudFrameBenchFixture& f = HudFrameBench();
  benchratio::Check(f.hud && UIManager::Get() != nullptr, "the HUD is made");
  const int order = f.Frame(UIManager::Get()->GetRoot());
  int quads = 0, texts = 0;
  HudFrameCount(UIManager::Get()->GetRoot(), quads, texts);
  std::printf("HUD frame: %d elements drawn, %d quads, %d texts\n", order - kUIFirstOrder, quads, texts);
  benchratio::Check(order > kUIFirstOrder && quads > 0, "the HUD draws");
  return benchratio::Run(argc, argv,
                         {{"one frame: whole HUD vs empty UI", "BM_HudFrame", "BM_EmptyUiFrame",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0}});
}

}  // namespace hud_frame_bench
