// Static texts drawn in multi-line mode (measured, wrapped into a work string, split and drawn a
// line at a time) beside the same texts in single-line mode (one hand-over to the text manager),
// 200 texts of three lines per frame. Both sides queue the same glyphs; each frame's text is
// dropped after it (TextManager::EndFrame), as the frame loop does.
// Measured on the shared eight-core machine (Release, three repetitions): a frame of 200
// multi-line texts 1.58 ms, of the same texts in single-line mode 0.44 ms, 3.6 times (the
// multi-line side measures and wraps each text before drawing it line by line). The goal leaves
// about half again that room.
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/filesystem.h"
#include "bench/support/folder_main.h"
#include "engine/filestream.h"
#include "ui/container.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/time.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace ui_text_bench {

namespace {

constexpr int kUiTextBenchCount = 200;

struct UiTextBenchFixture {
  VVFileManager files;
  UIManualTimeSource clock;
  UIContainer* multi = nullptr;
  UIContainer* single = nullptr;
  std::vector<UIStaticText*> multiTexts, singleTexts;
  UITransform screen;

  UiTextBenchFixture() {
    FSCreateCoreDevices();
    eng::SetFileStreamManager(&files);
    BLFileSystem::Mount(u"base:", BLWString(ZUN_UI_BENCH_MEDIA "/").GetText());
    BitmapManager::Create();
    TextManager::Create();
    UISetTimeSource(&clock);
    UIManager::Initialize();
    screen.mWidth = 1024;
    screen.mHeight = 768;
    multi = Build(false, multiTexts);
    single = Build(true, singleTexts);
  }
  ~UiTextBenchFixture() {
    UIDeleteElement(multi);
    UIDeleteElement(single);
    ShutdownUI();
    UISetTimeSource(nullptr);
    TextManager::Destroy();
    BitmapManager::Destroy();
    eng::SetFileStreamManager(nullptr);
  }

  UIContainer* Build(bool singleLine, std::vector<UIStaticText*>& texts) {
    auto* container = new UIContainer();
    container->SetRect(0, 0, 1024, 768);
    for (int i = 0; i < kUiTextBenchCount; ++i) {
      auto* text = new UIStaticText();
      container->AddChildBack(text);
      text->SetFont(u"base:Fonts/default");
      text->SetRect(0, 0, 300, 60);
      text->SetX(static_cast<float>((i % 3) * 340), false, true);
      text->SetY(static_cast<float>((i / 3) % 12 * 62), false, true);
      text->SetText(BLWString(std::u16string(u"Unit " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                             u" on its way\nArrives in two minutes\nCrew of four").c_str()));
      text->SetVAlign(2);
      text->SetSingleLine(singleLine);
      texts.push_back(text);
    }
    return container;
  }

  int Frame(UIContainer* container) {
    const int order = container->Draw(screen, kUIFirstOrder);
    TextManager::Get()->EndFrame();
    return order;
  }
};

UiTextBenchFixture& UiTextBench() {
  static UiTextBenchFixture fixture;
  return fixture;
}

void BM_UiTextMultiLine(benchmark::State& state) {
  UiTextBenchFixture& f = UiTextBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.Frame(f.multi));
}
BENCHMARK(BM_UiTextMultiLine);

void BM_UiTextSingleLine(benchmark::State& state) {
  UiTextBenchFixture& f = UiTextBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.Frame(f.single));
}
BENCHMARK(BM_UiTextSingleLine);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  UiTextBenchFixture& f = UiTextBench();
  benchratio::Check(TextManager::Get()->GetFont(u"base:Fonts/default") != nullptr, "the font loads");
  f.Frame(f.multi);
  f.Frame(f.single);
  bool threeLines = true, oneCall = true;
  for (UIStaticText* text : f.multiTexts) threeLines = threeLines && text->GetDrawnLines().size() == 3;
  for (UIStaticText* text : f.singleTexts) oneCall = oneCall && text->GetDrawnLines().empty();
  benchratio::Check(threeLines, "every multi-line text drawn as three lines");
  benchratio::Check(oneCall, "every single-line text drawn in one call");
  return benchratio::Run(argc, argv,
                         {{"200 static texts: multi-line vs single-line", "BM_UiTextMultiLine", "BM_UiTextSingleLine",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 6.0}});
}

}  // namespace ui_text_bench
