// The message ticker scrolling 20 queued long messages through the objectives window's box (one
// iteration queues them, measuring each once, and runs the frames until the last has left)
// beside measuring the same 20 texts once in the text element's font. The pair shows what the
// scroll's per-frame measuring of the line and its splitting add to the widths a queue needs
// anyway. No goal.
#include <cstdio>
#include <string>
#include <vector>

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
#include "gui/hud/message_ticker.h"
#include "gui/hud/objectives.h"
#include "ui/time.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace ticker_scroll_bench {

namespace {

constexpr int kMessages = 20;

struct TickerBenchFixture {
  VVFileManager files;
  UIManualTimeSource clock;
  SessionHost host;
  Game* game = nullptr;
  bool hud = false;
  std::vector<BLWString> texts;

  TickerBenchFixture() {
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
    game->SetMission(new EMission());
    hud = TRVInterface::CreateIngameGui();
    TRVInterface::StartMissionHud();
    // Long reports, each wider than the ticker's text element, so that they arrive in pieces.
    for (int i = 0; i < kMessages; ++i) {
      std::u16string text = u"Control centre, report " + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u":";
      for (int w = 0; w < 40; ++w) text += u" units on their way to the market square";
      texts.emplace_back(text.c_str());
    }
  }
  ~TickerBenchFixture() {
    TRVInterface::Shutdown();
    delete game;
    SetSessionHost(nullptr);
    UISetTimeSource(nullptr);
    TextManager::Destroy();
    BitmapManager::Destroy();
    eng::SetFileStreamManager(nullptr);
  }

  // Queues the 20 messages and scrolls until the queue is empty; answers the frames it took.
  int ScrollAll() {
    CTrvMessageTicker& ticker = *TRVInterface::gMessageTicker;
    ticker.Clear();
    for (const BLWString& text : texts) ticker.AddMessageText(text, 1.0f, 1.0f, 1.0f);
    int frames = 0;
    // Large frames keep the iteration short; the scroll's work per frame is the same.
    while (ticker.GetMessageCount() > 0 && frames < 1000000) {
      clock.Advance(2.0f);
      // The window's slide (the ticker waits for it), then the ticker as the top panel runs it.
      TRVInterface::gObjectives->Update();
      ticker.Update();
      ++frames;
    }
    return frames;
  }
  float MeasureAll() {
    float total = 0.0f;
    for (const BLWString& text : texts) total += TRVInterface::gMessageTicker->MeasureText(text);
    return total;
  }
};

TickerBenchFixture& TickerBench() {
  static TickerBenchFixture fixture;
  return fixture;
}

void BM_TickerScrollTwentyMessages(benchmark::State& state) {
  TickerBenchFixture& f = TickerBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.ScrollAll());
}
BENCHMARK(BM_TickerScrollTwentyMessages);

void BM_MeasureTwentyMessages(benchmark::State& state) {
  TickerBenchFixture& f = TickerBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.MeasureAll());
}
BENCHMARK(BM_MeasureTwentyMessages);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  TickerBenchFixture& f = TickerBench();
  benchratio::Check(f.hud && TRVInterface::gMessageTicker != nullptr && TRVInterface::gMessageTicker->GetText() != nullptr,
                    "the ticker is bound to the objectives window");
  const float widths = f.MeasureAll();
  const int frames = f.ScrollAll();
  std::printf("20 messages, %.0f pixels wide together, scrolled out in %d frames\n", widths, frames);
  benchratio::Check(widths > 0.0f && frames > 1 && TRVInterface::gMessageTicker->GetMessageCount() == 0,
                    "the messages scroll out");
  return benchratio::Run(argc, argv,
                         {{"20 long messages: scrolled out vs measured once", "BM_TickerScrollTwentyMessages",
                           "BM_MeasureTwentyMessages", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0}});
}

}  // namespace ticker_scroll_bench
