// The HUD base: the base window's slides, fades, delays and record; the top panel's three
// states, its waiting for the vehicle information window, its auto-open page, its record and
// the windows it drives; the blinking text; the camera icon's click; the layout binding that
// refuses a layout lacking a required element; and the interface's console variables. Headless,
// on the build tree's media and the game's top panel layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/cvar.h"
#include "baselib/filesystem.h"
#include "game/missions/supervisor.h"
#include "game/session/game.h"
#include "gui/blink_text.h"
#include "gui/hud/base_page.h"
#include "gui/hud/base_window.h"
#include "gui/hud/camera_icon.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/message_ticker.h"
#include "gui/hud/objectives.h"
#include "gui/hud/top_panel.h"
#include "ui/event.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/vehicle_info.h"
#include "tests/game/scene/scene_test_support.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/define.h"

namespace {

// A window of the HUD with nothing to load.
class HudBaseTestWindow final : public CTrvBaseWindow {
 public:
  bool LoadLayout() override { return true; }
};

// A page with nothing to load that counts its layout loads.
class HudBaseTestPage final : public CTrvBasePage {
 public:
  bool LoadLayout() override {
    ++loads;
    return true;
  }
  int loads = 0;
};

class HudBase : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    TRVInterface::InitElementTypes();
    mArchiveFile = std::filesystem::temp_directory_path() / ("zun_hudbase_" + std::to_string(::getpid()) + ".bin");
  }
  void TearDown() override {
    TRVInterface::gVehicleInfo = nullptr;
    TRVInterface::gTopPanel = nullptr;
    delete TRVInterface::gMessageTicker;
    TRVInterface::gMessageTicker = nullptr;
    delete TRVInterface::gObjectives;
    TRVInterface::gObjectives = nullptr;
    TRVInterface::GetTutorialInstruction().Hide();
    for (UIElement* window : mWindows) {
      if (window->GetParent() != nullptr) window->Close();
      UIDeleteElement(window);
    }
    mWindows.clear();
    std::filesystem::remove(mArchiveFile);
    UILayoutFixture::TearDown();
  }

  template <class T>
  T* Own(T* window) {
    mWindows.push_back(window);
    return window;
  }
  // An open window of the test.
  HudBaseTestWindow* OpenWindow() {
    auto* window = Own(new HudBaseTestWindow());
    EXPECT_TRUE(window->OpenDialog(nullptr));
    return window;
  }
  // The game's top panel, opened at the root.
  CTrvTopPanel* OpenPanel() {
    auto* panel = Own(new CTrvTopPanel());
    EXPECT_TRUE(panel->OpenDialog(nullptr));
    TRVInterface::gTopPanel = panel;
    return panel;
  }
  // One frame of `seconds` for the elements, in order.
  void Step(std::initializer_list<UIElement*> elements, float seconds) {
    clock.Advance(seconds);
    for (UIElement* element : elements) element->Update();
  }

  // A typed archive that `write` fills, read back; the values' bytes after the header land in
  // `bytes`.
  template <class W>
  std::unique_ptr<BLArchive> RoundTrip(W write, std::string* bytes = nullptr) {
    const BLWString name(mArchiveFile.u16string().c_str());
    {
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(name.GetText(), "H", 1, BLFM_WRITE));
      write(out);
      EXPECT_TRUE(out.Close());
    }
    if (bytes != nullptr) {
      std::FILE* file = std::fopen(mArchiveFile.c_str(), "rb");
      EXPECT_NE(file, nullptr);
      std::string all;
      char buffer[256];
      std::size_t got = 0;
      while (file != nullptr && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) all.append(buffer, got);
      if (file != nullptr) std::fclose(file);
      // Flag byte, the block's size (4) and the one-byte block.
      *bytes = all.size() >= 6 ? all.substr(6) : std::string();
    }
    auto in = std::make_unique<BLArchive>();
    EXPECT_TRUE(in->OpenRead(name.GetText(), nullptr, nullptr, BLFM_READ, false));
    return in;
  }

 private:
  std::vector<UIElement*> mWindows;
  std::filesystem::path mArchiveFile;
};

// --- The base window ---

TEST_F(HudBase, SlideProgressesOverSmoothedFrameTimesAndEndsAtTheClosedPosition) {
  HudBaseTestWindow* window = OpenWindow();
  window->SetSlide(100.0f, 50.0f, 100.0f, -150.0f, 0.5f, false);
  EXPECT_EQ(window->GetMode(), CTrvBaseWindow::kModeSlide);
  EXPECT_FLOAT_EQ(window->GetPositionY(), 50.0f);
  EXPECT_TRUE(window->IsShown());
  EXPECT_FALSE(window->IsSliding());

  window->SlideOut();
  EXPECT_FALSE(window->IsShown());  // sliding out no longer counts as shown
  EXPECT_TRUE(window->IsSliding());
  // The smoothed frame time drives it, not the raw one.
  UIFrameTimes times = clock.Now();
  times.frameTime = 1.0f;
  times.smoothedFrameTime = 0.1f;
  clock.Set(times);
  window->Update();
  EXPECT_NEAR(window->GetProgress(), 0.8f, 1e-5f);
  EXPECT_NEAR(window->GetPositionY(), 50.0f - 200.0f * 0.2f, 1e-3f);
  EXPECT_FLOAT_EQ(window->GetPositionX(), 100.0f);
  for (int i = 0; i < 5; ++i) Step({window}, 0.1f);
  EXPECT_FALSE(window->IsSliding());
  EXPECT_FLOAT_EQ(window->GetProgress(), 0.0f);
  EXPECT_FLOAT_EQ(window->GetPositionY(), -150.0f);
  EXPECT_FLOAT_EQ(window->GetRate(), -1.0f);
}

TEST_F(HudBase, SlideInWithADelayStandsStillAndIsNotShownUntilTheDelayHasRunOut) {
  HudBaseTestWindow* window = OpenWindow();
  window->SetSlide(0.0f, 0.0f, -400.0f, 0.0f, 0.4f, false);
  window->SetClosed();
  window->SlideIn(0.3f);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(window->IsShown());
    Step({window}, 0.1f);
    EXPECT_FLOAT_EQ(window->GetPositionX(), -400.0f);
  }
  // The delay has run out (within float error): the next frames move it.
  if (window->GetDelay() > 0.0f) Step({window}, 0.1f);
  EXPECT_TRUE(window->IsShown());
  Step({window}, 0.1f);
  EXPECT_GT(window->GetPositionX(), -400.0f);
  EXPECT_LT(window->GetPositionX(), 0.0f);
}

TEST_F(HudBase, SlideOutHalfwayInReversesFromWhereTheWindowStands) {
  HudBaseTestWindow* window = OpenWindow();
  window->SetSlide(0.0f, 0.0f, 0.0f, -200.0f, 1.0f, false);
  window->SetClosed();
  window->SlideIn(0.0f);
  for (int i = 0; i < 5; ++i) Step({window}, 0.1f);
  EXPECT_NEAR(window->GetProgress(), 0.5f, 1e-5f);
  EXPECT_NEAR(window->GetPositionY(), -100.0f, 1e-3f);
  window->SlideOut();
  EXPECT_NEAR(window->GetPositionY(), -100.0f, 1e-3f);  // no jump
  Step({window}, 0.1f);
  EXPECT_NEAR(window->GetProgress(), 0.4f, 1e-5f);
  EXPECT_NEAR(window->GetPositionY(), -120.0f, 1e-3f);
}

TEST_F(HudBase, KeepModeLeavesAWindowOpeningAtOnceButAtItsOpenPosition) {
  HudBaseTestWindow* window = OpenWindow();
  window->SetSlide(300.0f, 200.0f, 300.0f, 0.0f, 0.5f, true);
  EXPECT_EQ(window->GetMode(), CTrvBaseWindow::kModeInstant);
  EXPECT_FLOAT_EQ(window->GetPositionX(), 300.0f);
  EXPECT_FLOAT_EQ(window->GetPositionY(), 200.0f);
  window->SlideOut();
  EXPECT_TRUE(window->IsSleeping());
  EXPECT_FALSE(window->IsShown());
  EXPECT_FALSE(window->IsSliding());
  window->SlideIn(1.0f);  // a delay means nothing at once
  EXPECT_FALSE(window->IsSleeping());
  EXPECT_TRUE(window->IsShown());
  EXPECT_FLOAT_EQ(window->GetPositionY(), 200.0f);
  // Closed, a window of mode 0 is not shown however awake it is.
  window->Close();
  EXPECT_FALSE(window->IsShown());
}

TEST_F(HudBase, FadeSetsTheAlphaToTheProgress) {
  HudBaseTestWindow* window = OpenWindow();
  window->SetFade(0.4f);
  EXPECT_EQ(window->GetColor().a, 255);
  window->SlideOut();
  Step({window}, 0.1f);
  EXPECT_NEAR(window->GetColor().a, 191, 1);
  Step({window}, 0.2f);
  EXPECT_NEAR(window->GetColor().a, 64, 1);
  Step({window}, 0.2f);
  EXPECT_EQ(window->GetColor().a, 0);
  EXPECT_FALSE(window->IsShown());
  window->SlideIn(0.0f);
  EXPECT_TRUE(window->IsShown());
  Step({window}, 0.2f);
  EXPECT_NEAR(window->GetColor().a, 128, 1);
}

TEST_F(HudBase, AZeroDurationJumpsToTheEndInsteadOfDividingByIt) {
  HudBaseTestWindow* window = OpenWindow();
  window->SetSlide(10.0f, 20.0f, 10.0f, -80.0f, 0.0f, false);
  window->SlideOut();
  Step({window}, 0.0f);  // a frame of no time: 0 × ∞ would be no number
  EXPECT_FALSE(window->IsSliding());
  EXPECT_FLOAT_EQ(window->GetProgress(), 0.0f);
  EXPECT_FLOAT_EQ(window->GetPositionY(), -80.0f);
  window->SlideIn(0.0f);
  EXPECT_TRUE(window->IsShown());
  EXPECT_FLOAT_EQ(window->GetPositionY(), 20.0f);
}

TEST_F(HudBase, RecordIsOneBooleanOfIsShownAndRestoresOpenOrClosed) {
  HudBaseTestWindow* open = OpenWindow();
  open->SetSlide(0.0f, 0.0f, 0.0f, -100.0f, 0.3f, false);
  HudBaseTestWindow* closed = OpenWindow();
  closed->SetSlide(0.0f, 0.0f, 0.0f, -100.0f, 0.3f, false);
  closed->SetClosed();
  std::string bytes;
  auto in = RoundTrip(
      [&](BLArchive& out) {
        EXPECT_TRUE(open->WriteState(out));
        EXPECT_TRUE(closed->WriteState(out));
      },
      &bytes);
  EXPECT_EQ(bytes, std::string("\x01\x00", 2));
  // Read crosswise: each window takes the other's state.
  EXPECT_TRUE(closed->ReadState(*in));
  EXPECT_TRUE(open->ReadState(*in));
  EXPECT_TRUE(closed->IsShown());
  EXPECT_FLOAT_EQ(closed->GetPositionY(), 0.0f);
  EXPECT_FALSE(open->IsShown());
  EXPECT_FLOAT_EQ(open->GetPositionY(), -100.0f);
  // A record that ends early fails the read.
  EXPECT_FALSE(open->ReadState(*in));
}

TEST_F(HudBase, ShowDialogOpensOnceAndCentreOnScreenUsesTheLogicalScreen) {
  HudBaseTestWindow* window = Own(new HudBaseTestWindow());
  window->Sleep();
  window->ShowDialog();
  EXPECT_TRUE(window->IsOpen());
  EXPECT_FALSE(window->IsSleeping());
  window->ShowDialog();  // again: stays open, not rebuilt
  EXPECT_TRUE(window->IsShown());
  window->HideDialog();
  EXPECT_FALSE(window->IsOpen());
  float x = 0.0f, y = 0.0f;
  CTrvBaseWindow::CentreOnScreen(200.0f, 100.0f, x, y);
  EXPECT_FLOAT_EQ(x, 412.0f);
  EXPECT_FLOAT_EQ(y, 334.0f);

  auto* basePage = Own(new HudBaseTestPage());
  basePage->Sleep();
  basePage->ShowPage();
  basePage->ShowPage();
  EXPECT_EQ(basePage->loads, 1);
  EXPECT_NE(basePage->GetParent(), nullptr);
  EXPECT_FALSE(basePage->IsSleeping());
  EXPECT_STREQ(basePage->GetTypeName(), "UIPage");
}

// --- The top panel ---

TEST_F(HudBase, PanelLayoutBindsItsButtonsAndCarriesTheNamesOtherWindowsRead) {
  CTrvTopPanel* panel = OpenPanel();
  ASSERT_NE(panel->GetParent(), nullptr);
  ASSERT_NE(panel->GetOpenButton(), nullptr);
  ASSERT_NE(panel->GetCloseButton(), nullptr);
  // The tabs of the quests and the tips open their pages; the others have none and are not
  // shown.
  for (int i = 0; i < CTrvTopPanel::kTabButtons; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(panel->GetTabButton(i), nullptr);
    const bool hasPage = i + 1 == CTrvTopPanel::kQuestsPage || i + 1 == CTrvTopPanel::kTipsPage;
    EXPECT_EQ(panel->GetPageContents(i + 1) != nullptr, hasPage);
    EXPECT_EQ(panel->GetTabButton(i)->IsDisabled(), !hasPage);
    EXPECT_EQ(panel->GetTabButton(i)->IsSleeping(), !hasPage);
  }
  EXPECT_EQ(panel->GetShownPage(), CTrvTopPanel::kQuestsPage);
  ASSERT_NE(panel->GetPageContents(CTrvTopPanel::kQuestsPage), nullptr);
  ASSERT_NE(panel->GetPageContents(CTrvTopPanel::kTipsPage), nullptr);
  EXPECT_NE(panel->GetPageContents(CTrvTopPanel::kQuestsPage)->FindElement("boxQuests"), nullptr);
  EXPECT_NE(panel->GetPageContents(CTrvTopPanel::kTipsPage)->FindElement("scrollTipps"), nullptr);
  EXPECT_FALSE(panel->GetOpenButton()->IsSleeping());
  EXPECT_TRUE(panel->GetCloseButton()->IsSleeping());
  EXPECT_FLOAT_EQ(panel->GetPanelY(), -200.0f);
  for (const char* name : {"defObjectiveColorMission", "defRunningColorNormal", "defRunningColorHighlighted",
                           "defFailedColorNormal", "defFailedColorHighlighted", "defSolvedColorNormal",
                           "defSolvedColorHighlighted", "defQuestColorNormal"})
    EXPECT_NE(panel->FindDefine(name, true), nullptr) << name;
  std::vector<std::string> names = {"boxQuests", "scrollTipps", "bmpScrollbar"};
  for (int k = 0; k < 10; ++k)
    for (const char* row : {"q_button", "q_text", "q_buy"}) names.push_back(row + std::to_string(k));
  for (const std::string& name : names) EXPECT_NE(panel->FindElement(name.c_str()), nullptr) << name;
  EXPECT_NE(dynamic_cast<UIToggleButton*>(panel->FindElement("q_button0")), nullptr);
  EXPECT_TRUE(Printed().empty()) << Printed().front();
}

TEST_F(HudBase, ALayoutLackingARequiredNameFailsWithTheLineAndLeavesThePanelClosed) {
  auto* panel = Own(new CTrvTopPanel("base:layouts/hud_panel_missing.xml"));
  EXPECT_FALSE(panel->OpenDialog(nullptr));
  EXPECT_EQ(panel->GetParent(), nullptr);
  EXPECT_EQ(panel->GetChildCount(), 0);
  EXPECT_EQ(panel->GetOpenButton(), nullptr);
  const std::vector<std::string> lines = Printed();
  // "btn3" has another type, "btn4" is not there at all.
  EXPECT_EQ(lines, (std::vector<std::string>{"?CTrvTopPanel: missing element 'btn3'",
                                             "?CTrvTopPanel: missing element 'btn4'"}));
  // Nothing reaches for the missing buttons.
  panel->OpenPage(1);
  Step({panel}, 0.3f);
  panel->SetButtonsBlinking(true);
  panel->ResetPosition(true);
}

TEST_F(HudBase, PanelSlidesBetweenItsThreeStatesInAFifthOfASecond) {
  CTrvTopPanel* panel = OpenPanel();
  panel->ResetPosition(true);
  EXPECT_FLOAT_EQ(panel->GetPanelY(), -200.0f);

  panel->OpenPage(1);
  EXPECT_TRUE(panel->IsSlidingPanel());
  EXPECT_TRUE(panel->GetOpenButton()->IsSleeping());
  EXPECT_FALSE(panel->GetCloseButton()->IsSleeping());
  Step({panel}, 0.1f);
  EXPECT_NEAR(panel->GetPanelY(), -100.0f, 1e-3f);
  // A request for the state it is sliding to changes nothing but the page.
  panel->OpenPage(2);
  Step({panel}, 0.1f);
  EXPECT_FALSE(panel->IsSlidingPanel());
  EXPECT_FLOAT_EQ(panel->GetPanelY(), 0.0f);
  EXPECT_EQ(panel->GetState(), CTrvTopPanel::kOpen);
  EXPECT_EQ(panel->GetPage(), 2);
  EXPECT_TRUE(panel->GetOpenButton()->IsSleeping());

  // Without a half-open flag Slide(false) closes.
  panel->Slide(false);
  EXPECT_EQ(panel->GetPage(), 0);
  Step({panel}, 0.2f);
  EXPECT_FLOAT_EQ(panel->GetPanelY(), -200.0f);
  EXPECT_FALSE(panel->GetOpenButton()->IsSleeping());
  EXPECT_TRUE(panel->GetCloseButton()->IsSleeping());
  panel->Slide(true);  // already closed: nothing
  EXPECT_FALSE(panel->IsSlidingPanel());

  // The script's flag stops it at half open; a second request is ignored.
  panel->SetScriptHalfOpen(true);
  panel->Slide(false);
  EXPECT_EQ(panel->GetState(), CTrvTopPanel::kHalfOpen);
  Step({panel}, 0.2f);
  EXPECT_FLOAT_EQ(panel->GetPanelY(), -150.0f);
  panel->Slide(false);
  EXPECT_FALSE(panel->IsSlidingPanel());
  // Slide(true) always closes, the flag notwithstanding.
  panel->Slide(true);
  Step({panel}, 0.2f);
  EXPECT_FLOAT_EQ(panel->GetPanelY(), -200.0f);
  EXPECT_EQ(panel->GetState(), CTrvTopPanel::kClosed);
  // From open, Slide(false) with the flag goes to half open.
  panel->OpenPage(3);
  Step({panel}, 0.2f);
  panel->Slide(false);
  Step({panel}, 0.1f);
  EXPECT_NEAR(panel->GetPanelY(), -75.0f, 1e-3f);
  Step({panel}, 0.1f);
  EXPECT_FLOAT_EQ(panel->GetPanelY(), -150.0f);
  // The interface's reset: closed at once, flags off.
  panel->SetAutoOpenPage(1, 150.0f);
  panel->ResetForNewGame();
  EXPECT_FLOAT_EQ(panel->GetPanelY(), -200.0f);
  EXPECT_FALSE(panel->IsScriptHalfOpen());
  EXPECT_EQ(panel->GetAutoOpenPage(), 0);
}

TEST_F(HudBase, OpenPageWaitsUntilAShownVehicleInfoHasSlidAway) {
  auto* info = Own(new CTrvVehicleInfo());
  ASSERT_TRUE(info->OpenDialog(nullptr));
  info->SetSlide(0.0f, 0.0f, -581.0f, 0.0f, 0.15f, false);
  TRVInterface::gVehicleInfo = info;
  CTrvTopPanel* panel = OpenPanel();
  ASSERT_TRUE(info->IsShown());

  panel->OpenPage(1);
  EXPECT_TRUE(panel->IsOpenPending());
  EXPECT_FALSE(panel->IsSlidingPanel());
  EXPECT_TRUE(info->IsSliding());
  EXPECT_EQ(panel->GetPage(), 1);
  for (int i = 0; i < 3; ++i) {
    Step({info, panel}, 0.05f);
    EXPECT_FLOAT_EQ(panel->GetPanelY(), -200.0f) << i;
  }
  // The info window has finished (at the latest on this frame); the panel then slides.
  Step({info, panel}, 0.05f);
  EXPECT_FALSE(info->IsShown());
  if (panel->IsOpenPending()) Step({info, panel}, 0.05f);
  EXPECT_TRUE(panel->IsSlidingPanel());
  Step({info, panel}, 0.2f);
  EXPECT_FLOAT_EQ(panel->GetPanelY(), 0.0f);
  EXPECT_EQ(panel->GetState(), CTrvTopPanel::kOpen);
  EXPECT_EQ(panel->GetPage(), 1);
}

TEST_F(HudBase, AutoOpenPageOpensAtOnceAndAgainAfterItsDelaySinceThePlayerLeftIt) {
  CTrvTopPanel* panel = OpenPanel();
  panel->SetAutoOpenPage(1, 150.0f);
  EXPECT_FLOAT_EQ(panel->GetAutoOpenStart(), -150.0f);
  panel->SetAutoOpenPage(1, 10.0f);  // the same page: ignored
  EXPECT_FLOAT_EQ(panel->GetAutoOpenDelay(), 150.0f);
  Step({panel}, 0.016f);
  EXPECT_TRUE(panel->IsSlidingPanel());
  EXPECT_EQ(panel->GetPage(), 1);
  Step({panel}, 0.2f);
  EXPECT_EQ(panel->GetState(), CTrvTopPanel::kOpen);
  // While the page is open the delay counts from now.
  Step({panel}, 50.0f);
  const float left = clock.Now().runningTime;
  EXPECT_FLOAT_EQ(panel->GetAutoOpenStart(), left);
  panel->Slide(true);
  Step({panel}, 0.2f);
  EXPECT_EQ(panel->GetState(), CTrvTopPanel::kClosed);
  Step({panel}, 149.0f);
  EXPECT_EQ(panel->GetState(), CTrvTopPanel::kClosed);
  EXPECT_FALSE(panel->IsSlidingPanel());
  Step({panel}, 1.0f);
  EXPECT_TRUE(panel->IsSlidingPanel());
  EXPECT_EQ(panel->GetPage(), 1);
  // Closed while it still slides open for the page, it waits the whole delay again.
  Step({panel}, 0.1f);
  panel->Slide(true);
  Step({panel}, 0.2f);
  Step({panel}, 100.0f);
  EXPECT_EQ(panel->GetState(), CTrvTopPanel::kClosed);
  EXPECT_FALSE(panel->IsSlidingPanel());
}

// A click of the open button opens the panel on its quests page; one of the close button slides
// it back to where it rests (half open while a flag holds it there), and from there closed.
TEST_F(HudBase, PanelButtonsOpenItOnTheQuestsAndSlideItBack) {
  CTrvTopPanel* panel = OpenPanel();
  panel->ResetPosition(true);
  auto click = [&](UIElement* button) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = button;
    return panel->HandleEvent(event);
  };
  for (bool halfOpen : {false, true}) {
    SCOPED_TRACE(halfOpen ? "held half open" : "no flag");
    panel->SetScriptHalfOpen(halfOpen);
    panel->ResetPosition(true);
    EXPECT_TRUE(click(panel->GetOpenButton()));
    Step({panel}, 0.25f);
    EXPECT_EQ(panel->GetState(), CTrvTopPanel::kOpen);
    EXPECT_EQ(panel->GetPage(), CTrvTopPanel::kQuestsPage);
    EXPECT_TRUE(click(panel->GetCloseButton()));
    Step({panel}, 0.25f);
    EXPECT_EQ(panel->GetState(), halfOpen ? CTrvTopPanel::kHalfOpen : CTrvTopPanel::kClosed);
    if (halfOpen) {
      EXPECT_TRUE(click(panel->GetCloseButton()));
      Step({panel}, 0.25f);
      EXPECT_EQ(panel->GetState(), CTrvTopPanel::kClosed);
    }
    EXPECT_FLOAT_EQ(panel->GetPanelY(), -200.0f);
  }
  // A press (not a click) and the click of a tab without a page are not the panel's.
  UIEvent press;
  press.code = kUIEventPressed;
  press.sender = panel->GetOpenButton();
  EXPECT_FALSE(panel->HandleEvent(press));
  EXPECT_FALSE(click(panel->GetTabButton(2)));
  EXPECT_EQ(panel->GetState(), CTrvTopPanel::kClosed);
}

// A tab opens the closed panel for its page or turns the open panel to it; only that page's
// contents show.
TEST_F(HudBase, PanelTabsOpenTheirPagesAndShowThemAlone) {
  CTrvTopPanel* panel = OpenPanel();
  auto click = [&](UIGeneralButton* button) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = button;
    return panel->HandleEvent(event);
  };
  struct Case {
    const char* name;
    int tab;
    bool fromOpen;
    int page;
  };
  const Case cases[] = {
      {"tips tab on the closed panel", 1, false, CTrvTopPanel::kTipsPage},
      {"quests tab on the closed panel", 0, false, CTrvTopPanel::kQuestsPage},
      {"tips tab on the open quests page", 1, true, CTrvTopPanel::kTipsPage},
      {"quests tab on the open tips page", 0, true, CTrvTopPanel::kQuestsPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel->ResetPosition(true);
    if (c.fromOpen) {
      panel->OpenPage(c.page == CTrvTopPanel::kQuestsPage ? CTrvTopPanel::kTipsPage : CTrvTopPanel::kQuestsPage);
      Step({panel}, 0.25f);
      ASSERT_EQ(panel->GetState(), CTrvTopPanel::kOpen);
      ASSERT_NE(panel->GetShownPage(), c.page);
    }
    EXPECT_TRUE(click(panel->GetTabButton(c.tab)));
    Step({panel}, 0.25f);
    EXPECT_EQ(panel->GetState(), CTrvTopPanel::kOpen);
    EXPECT_EQ(panel->GetPage(), c.page);
    EXPECT_EQ(panel->GetShownPage(), c.page);
    const int other = c.page == CTrvTopPanel::kQuestsPage ? CTrvTopPanel::kTipsPage : CTrvTopPanel::kQuestsPage;
    EXPECT_TRUE(panel->GetPageContents(other)->IsSleeping());
  }
  // A page the layout lacks shows no contents at all.
  panel->OpenPage(3);
  EXPECT_EQ(panel->GetShownPage(), 0);
}

TEST_F(HudBase, PanelRecordIsTheHalfOpenFlagAndThePage) {
  struct Case {
    const char* name;
    bool scriptHalfOpen;
    int page;
    std::string bytes;
    int state;
    float y;
  };
  const Case cases[] = {
      {"closed", false, 0, std::string("\x00\x00\x00\x00\x00", 5), CTrvTopPanel::kClosed, -200.0f},
      {"held half open by a script", true, 0, std::string("\x01\x00\x00\x00\x00", 5), CTrvTopPanel::kHalfOpen,
       -150.0f},
      {"open for page 2", false, 2, std::string("\x00\x02\x00\x00\x00", 5), CTrvTopPanel::kOpen, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTrvTopPanel* saved = OpenPanel();
    saved->SetScriptHalfOpen(c.scriptHalfOpen);
    if (c.page != 0) {
      saved->OpenPage(c.page);
      Step({saved}, 0.2f);
    } else {
      saved->ResetPosition(false);
    }
    std::string bytes;
    auto in = RoundTrip([&](BLArchive& out) { EXPECT_TRUE(saved->WriteState(out)); }, &bytes);
    EXPECT_EQ(bytes, c.bytes);
    CTrvTopPanel* loaded = OpenPanel();
    ASSERT_TRUE(loaded->ReadState(*in));
    EXPECT_EQ(loaded->GetState(), c.state);
    EXPECT_FLOAT_EQ(loaded->GetPanelY(), c.y);
    EXPECT_EQ(loaded->GetPage(), c.page);
    // A panel restored open shows the page it was open for.
    if (c.page != 0) {
      EXPECT_EQ(loaded->GetShownPage(), c.page);
    }
    EXPECT_EQ(loaded->GetCloseButton()->IsSleeping(), c.state != CTrvTopPanel::kOpen);
    // A record cut short: refused, the panel as it was.
    EXPECT_FALSE(loaded->ReadState(*in));
    EXPECT_EQ(loaded->GetState(), c.state);
  }
}

TEST_F(HudBase, PanelDrivesTheTickerAndObjectivesAndTheTutorialBox) {
  TRVInterface::gMessageTicker = new CTrvMessageTicker();
  TRVInterface::gObjectives = new CTrvObjectives();
  CTrvTopPanel* panel = OpenPanel();
  // The panel's frames run the ticker's state machine: a queued message waits one frame for the
  // objectives window (which has no slide here) and scrolls from the next.
  TRVInterface::gMessageTicker->AddMessageText(BLWString(u"news"), 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(TRVInterface::gMessageTicker->GetState(), CTrvMessageTicker::kStateQueued);
  Step({panel}, 0.016f);
  EXPECT_EQ(TRVInterface::gMessageTicker->GetState(), CTrvMessageTicker::kStateWaitOpen);
  EXPECT_TRUE(TRVInterface::gObjectives->IsKeepOpen());
  Step({panel}, 0.016f);
  EXPECT_EQ(TRVInterface::gMessageTicker->GetState(), CTrvMessageTicker::kStateScrolling);
  EXPECT_TRUE(TRVInterface::gMessageTicker->IsScrolling());

  CTrvTutorialInstruction& tutorial = TRVInterface::GetTutorialInstruction();
  tutorial.Show(BLWString(u"HINT_TUTORIAL_01"), -1.0f, -1.0f);
  ASSERT_TRUE(tutorial.IsActive());
  panel->OpenPage(1);
  EXPECT_TRUE(tutorial.IsSleeping());
  Step({panel}, 0.2f);
  panel->Slide(true);
  EXPECT_FALSE(tutorial.IsSleeping());

  panel->SetButtonsBlinking(true);
  panel->SetButtonsUnfiltered(true);
  EXPECT_TRUE(panel->GetOpenButton()->IsBlinking());
  EXPECT_TRUE(panel->GetCloseButton()->IsUnfiltered());
}

// A supervisor host whose mission has its cut-scene controller, outside a cut-scene: hints queue.
class HudBaseSupervisorHost final : public ESupervisorHost {
 public:
  bool HasMissionController() const override { return true; }
};

TEST_F(HudBase, AutoOpeningTheMapPageInAGameQueuesTheMapHint) {
  auto game = std::make_unique<Game>();
  HudBaseSupervisorHost host;
  SetSupervisorHost(&host);
  ESupervisor* supervisor = ESupervisor::Create();
  ASSERT_NE(supervisor, nullptr);
  supervisor->Clear();
  CTrvTopPanel* panel = OpenPanel();
  // Another auto-open page opens without a hint.
  panel->SetAutoOpenPage(2, 30.0f);
  Step({panel}, 0.016f);
  EXPECT_EQ(panel->GetPage(), 2);
  EXPECT_EQ(supervisor->GetQueuedCount(), 0);
  panel->ResetForNewGame();
  panel->SetAutoOpenPage(1, 150.0f);
  Step({panel}, 0.016f);
  EXPECT_EQ(panel->GetPage(), 1);
  ASSERT_EQ(supervisor->GetQueuedCount(), 1);
  EXPECT_EQ(supervisor->GetQueue().front().textId, BLWString(u"HINT_MAP"));
  EXPECT_TRUE(supervisor->GetQueue().front().voiceFile.IsEmpty());
  supervisor->Clear();
  ESupervisor::Destroy();
  SetSupervisorHost(nullptr);
  game.reset();
}

// --- The blinking text ---

TEST_F(HudBase, BlinkTextMixesItsColoursAtChosenTimesAndReturnsToNormalAtTheEnd) {
  ASSERT_TRUE(LoadDialog("hud_blink.xml"));
  auto* on = Find<UITrvBlinkText>("on");
  auto* text = Find<UITrvBlinkText>("off");
  ASSERT_NE(on, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(on->IsBlinking());
  EXPECT_EQ(on->GetBlinkColor(), BLColor(255, 0, 0, 128));
  EXPECT_FALSE(text->IsBlinking());
  EXPECT_EQ(text->GetBlinkColor(), BLColor(255, 255, 255, 255));

  text->SetTextColor(BLColor(0, 0, 255, 255));
  text->SetBlinkColor(BLColor(255, 255, 0, 255));
  text->SetBlinking(true, 0.35f);
  text->SetBlinking(true, 99.0f);  // already blinking: nothing
  EXPECT_FLOAT_EQ(text->GetRemainingTime(), 0.35f);
  const UITransform screen;
  constexpr float kPi = 3.14159265f;
  struct Sample {
    float runningTime;
    BLColor colour;
  };
  // sin(5t) * 0.5 + 0.5 is 1 at t = π/10, 0 at 3π/10 and ½ at 0.
  const Sample samples[] = {{kPi / 10.0f, BLColor(255, 255, 0, 255)},
                            {3.0f * kPi / 10.0f, BLColor(0, 0, 255, 255)},
                            {0.0f, UITrvBlinkText::MixBlinkColor(BLColor(0, 0, 255, 255), BLColor(255, 255, 0, 255), 0.5f)}};
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.runningTime);
    UIFrameTimes times;
    times.smoothedFrameTime = 0.1f;
    times.smoothedRunningTime = sample.runningTime;
    clock.Set(times);
    text->Draw(screen, kUIFirstOrder);
    EXPECT_TRUE(text->IsBlinking());
    EXPECT_EQ(text->GetTextColor(), sample.colour);
  }
  // The fourth frame uses up the 0.35 s: back to the normal colour.
  text->Draw(screen, kUIFirstOrder);
  EXPECT_FALSE(text->IsBlinking());
  EXPECT_EQ(text->GetTextColor(), BLColor(0, 0, 255, 255));
  // Switching off restores the normal colour too; a duration of 0 blinks without end.
  text->SetBlinking(true, 0.0f);
  for (int i = 0; i < 20; ++i) text->Draw(screen, kUIFirstOrder);
  EXPECT_TRUE(text->IsBlinking());
  text->SetBlinking(false, 0.0f);
  EXPECT_EQ(text->GetTextColor(), BLColor(0, 0, 255, 255));
  EXPECT_EQ(UITrvBlinkText::MixBlinkColor(BLColor(0, 0, 0, 0), BLColor(255, 255, 255, 255), 1.0f),
            BLColor(255, 255, 255, 255));
}

// --- The camera icon ---

class HudBaseCameraIcon : public HudBase {
 protected:
  void SetUp() override {
    HudBase::SetUp();
    scene = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    scene.reset();
    HudBase::TearDown();
  }
  std::vector<EGenericObject*> Selected() const {
    std::vector<EGenericObject*> out;
    for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext())
      out.push_back(node->mValue);
    return out;
  }
  std::unique_ptr<EScene> scene;
};

TEST_F(HudBaseCameraIcon, AClickSelectsItsVehicleAndIsIgnoredWithoutOne) {
  auto* vehicle = new scenetest::FakeObject(AK_VEHICLE, nullptr, 4711);
  scene->AddActor(vehicle, false);
  auto* other = new scenetest::FakeObject(AK_PERSON, nullptr, 12);
  scene->AddActor(other, false);
  auto* icon = Own(new CTrvCameraIcon());
  ASSERT_TRUE(icon->OpenDialog(nullptr));
  ASSERT_NE(icon->GetButton(), nullptr);
  UIEvent click;
  click.code = kUIEventClick;
  click.sender = icon->GetButton();

  EXPECT_EQ(icon->GetVehicle(), CTrvCameraIcon::kNoVehicle);
  EXPECT_FALSE(icon->HandleEvent(click));
  ASSERT_TRUE(scene->Select(other, false));

  icon->SetVehicle(4711);
  UIEvent press = click;
  press.code = kUIEventPressed;
  EXPECT_FALSE(icon->HandleEvent(press));
  UIEvent elsewhere = click;
  elsewhere.sender = icon;
  EXPECT_FALSE(icon->HandleEvent(elsewhere));
  EXPECT_EQ(Selected(), (std::vector<EGenericObject*>{other}));

  EXPECT_TRUE(icon->HandleEvent(click));
  EXPECT_EQ(Selected(), (std::vector<EGenericObject*>{vehicle}));

  // A vehicle that has left the scene: handled, nothing selected anew.
  icon->SetVehicle(999);
  EXPECT_TRUE(icon->HandleEvent(click));
  EXPECT_EQ(Selected(), (std::vector<EGenericObject*>{vehicle}));
}

// --- Console variables and the command ---

TEST(HudBaseInterface, ConsoleVariablesCarryTheirTypesDefaultsAndFlags) {
  struct Var {
    const char* name;
    BLCVar* object;
    const char* type;
    const char* value;
    uint32_t flags;
  };
  const Var vars[] = {
      {"zq_createserver_numplayers", &zq_createserver_numplayers, "i", "4", 0},
      {"zq_createserver_servername", &zq_createserver_servername, "s", "", 0},
      {"zq_createserver_visibility", &zq_createserver_visibility, "i", "1", 0},
      {"zq_createserver_gamemode", &zq_createserver_gamemode, "i", "3", 0},
      {"tpelan_multiplay_map", &tpelan_multiplay_map, "i", "0", BLCVF_SAVE},
      {"zq_poll_selinfo", &zq_poll_selinfo, "b", "1", 0},
      {"zq_highlightnewvehicles", &zq_highlightnewvehicles, "b", "1", BLCVF_SAVE},
      {"zq_chatcolor0", &zq_chatcolor0, "s", "ff8080", BLCVF_SAVE},
      {"zq_chatcolor1", &zq_chatcolor1, "s", "80ff80", BLCVF_SAVE},
      {"zq_chatcolor2", &zq_chatcolor2, "s", "8080ff", BLCVF_SAVE},
      {"zq_chatcolor3", &zq_chatcolor3, "s", "d0d0d0", BLCVF_SAVE},
      {"tvkalen_mode_active", &tvkalen_mode_active, "b", "0", BLCVF_SAVE},
      {"zq_make_screenshot", &zq_make_screenshot, "b", "1", BLCVF_SAVE},
      {"zq_matchmakingmode", &zq_matchmakingmode, "i", "1", 0},
      {"zq_directip", &zq_directip, "s", "", 0},
      {"zq_vehicletext_fd", &zq_vehicletext_fd, "s", "", BLCVF_SAVE},
      {"zq_vehicletext_amb", &zq_vehicletext_amb, "s", "", BLCVF_SAVE},
      {"zq_vehicletext_pol", &zq_vehicletext_pol, "s", "", BLCVF_SAVE},
      {"zq_vehicletext_tec", &zq_vehicletext_tec, "s", "", BLCVF_SAVE},
      {"ui_showvehicleaddinfo", &ui_showvehicleaddinfo, "b", "1", 0},
      {"gcamrot", &gcamrot, "i", "1", 0},
      {"tkalen_freeplay_training", &tkalen_freeplay_training, "b", "0", BLCVF_SAVE},
      {"tpelan_freeplay_training", &tpelan_freeplay_training, "b", "0", BLCVF_SAVE},
      {"tpelan_freeplay_endless", &tpelan_freeplay_endless, "b", "1", BLCVF_SAVE},
      {"ui_voicequestionasked", &ui_voicequestionasked, "b", "0", BLCVF_SAVE},
  };
  for (const Var& var : vars) {
    SCOPED_TRACE(var.name);
    // The registered variable of the name is this very object.
    EXPECT_EQ(BLCVarManager::GetInstance()->Find(var.name), var.object);
    EXPECT_EQ(var.object->GetType(), BLString(var.type));
    EXPECT_EQ(var.object->GetString(), BLString(var.value));
    EXPECT_EQ(var.object->GetFlags(), var.flags);
  }
  // The vehicle texts are wide.
  zq_vehicletext_fd.SetWString(BLWString(u"Löschzug \u20ac"));
  EXPECT_EQ(zq_vehicletext_fd.GetWString(), BLWString(u"Löschzug \u20ac"));
  zq_vehicletext_fd.SetWString(BLWString(u""));
  EXPECT_STREQ(TRVInterface::kGenderNames[3], "Animal");
  EXPECT_STREQ(TRVInterface::kMissionSpecFolder, "base:specs/missions/");
}

TEST_F(HudBase, DestroyInterfaceEndsTheHudAndTheFramework) {
  ASSERT_TRUE(TRVInterface::CreateIngameGui());
  ASSERT_NE(TRVInterface::gTopPanel, nullptr);
  EXPECT_TRUE(TRVInterface::gTopPanel->IsSleeping());
  EXPECT_FALSE(TRVInterface::IsIngameGuiShown());
  TRVInterface::ResetHud();
  TRVInterface::ShowIngameGui(true, false);
  EXPECT_TRUE(TRVInterface::IsIngameGuiShown());
  EXPECT_FLOAT_EQ(TRVInterface::gTopPanel->GetPanelY(), -200.0f);
  EXPECT_TRUE(BLCommandRegistry::GetInstance()->Execute("DestroyInterface"));
  EXPECT_EQ(TRVInterface::gTopPanel, nullptr);
  EXPECT_EQ(TRVInterface::gVehicleInfo, nullptr);
  EXPECT_EQ(TRVInterface::gCameraIcon, nullptr);
  EXPECT_EQ(UIManager::Get(), nullptr);
  // Showing and hiding after the end touch nothing.
  TRVInterface::ShowIngameGui(true, false);
  TRVInterface::HideIngameGui(true);
}

}  // namespace
