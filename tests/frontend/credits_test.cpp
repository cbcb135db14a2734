// The credits box's lines and its layout checks, the credits screen on the shipped layout (the
// scroll, the back press, the Escape key), and the campaign progress windows on theirs: the
// derrick page's steps, the two progress windows' points, maps and pause, and the end screen's
// phases up to the main menu with the credits open. Headless on the build tree's media, on a
// stepped clock, with the running game replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "baselib/stringtable.h"
#include "game/missions/mission_host.h"
#include "game/session/session_front_end.h"
#include "game/session/session_mission_host.h"
#include "gui/credits_box.h"
#include "gui/frontend/credits_screen.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/frontend_wiring.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/hud/campaign_windows.h"
#include "gui/hud/hud_wiring.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace credits_test {

namespace ti = TRVInterface;

std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// UTF-16 little-endian bytes of the text.
std::string Utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    // The low byte goes first: u'A' becomes 41 00 and the mark U+FEFF becomes FF FE, whatever the
    // byte order of the machine.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// --- The credits file's lines ---

TEST(CreditsLines, LineEndsMarksAndLongLinesGiveTheLinesOfTheFile) {
  // 255 characters is the longest line SplitLines gives. This text fills a line exactly, while the
  // one of 300 has to be cut into 255 and 45.
  const std::u16string x255(255, u'x');
  const std::u16string y300(300, u'y');
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  // The mark is dropped inside a word as well as at the start. In the row with exactly 255
  // characters the full line is already cut off when its line end arrives, so that line end yields
  // an empty line of its own. The NUL is added as a single character, since a string built from a
  // plain literal would stop there.
  const Case cases[] = {
      {"plain", u"Alpha\nBeta", {u"Alpha", u"Beta"}},
      {"mark and CR LF", u"\uFEFFAlpha\r\nBe\uFEFFta\r\n", {u"Alpha", u"Beta"}},
      {"two line ends leave one empty line", u"Alpha\n\nBeta\n", {u"Alpha", u"", u"Beta"}},
      {"a NUL ends a line", std::u16string(u"Alpha") + u'\0' + u"Beta", {u"Alpha", u"Beta"}},
      {"300 characters", y300 + u"\n", {std::u16string(255, u'y'), std::u16string(45, u'y')}},
      {"exactly 255 and a line end", x255 + u"\nEnd", {x255, u"", u"End"}},
      {"a final line end adds nothing", u"Alpha\n", {u"Alpha"}},
      {"a last line without an end counts", u"Alpha\nOmega", {u"Alpha", u"Omega"}},
      {"nothing", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UITrvCreditsBox::SplitLines(Utf16(c.text)), c.lines);
  }
  // An odd last byte is no character.
  EXPECT_EQ(UITrvCreditsBox::SplitLines(Utf16(u"Ab") + "x"), std::vector<std::u16string>{u"Ab"});
}

// --- The box in a layout ---

class CreditsBoxTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    // The test's name is part of the folder's name, so the tests of this fixture don't find each
    // other's files.
    folder = std::filesystem::temp_directory_path() /
             ("zun_credits_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    UILayoutFixture::TearDown();
  }
  // Binary mode matters: a text stream on Windows would put a 0D before each 0A byte and shift
  // every UTF-16 unit after it. The temporary stream is closed at the end of its statement, so the
  // file is complete when the path is returned.
  std::string Write(const char* name, const std::string& bytes) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // A dialog with one credits box of the attributes and template; false when it fails to load.
  bool Load(const std::string& boxAttributes, const std::string& templateTag) {
    // The attributes and the template go in verbatim, so a case can leave either out or give a bad
    // value.
    const std::string layout = "<dialog id=\"d\" version=\"1\" x=\"0\" y=\"0\" width=\"1024\" height=\"768\">\n<TrvCreditsBox id=\"box\" "
                               "x=\"10\" y=\"20\" width=\"500\" height=\"300\" " +
                               boxAttributes + ">" + templateTag + "</TrvCreditsBox>\n</dialog>\n";
    return dialog->LoadFromFile(Write("layout.xml", layout).c_str());
  }
  // A null height leaves the attribute out altogether, which is a different case from a height
  // that can't be read.
  static std::string Template(const char* height) {
    return std::string("<texttemplate id=\"line\" font=\"base:Fonts/arial_12_bold\" width=\"500\"") +
           (height != nullptr ? std::string(" height=\"") + height + "\"" : std::string()) + " />";
  }
  // Compares whole lines, including the leading question mark; part of a message is not enough.
  bool Printed(const std::string& line) {
    for (const std::string& printed : console.Lines())
      if (printed == line) return true;
    return false;
  }

  std::filesystem::path folder;
};

TEST_F(CreditsBoxTest, EveryLineWithTextIsATextAtItsLineAndEmptyLinesKeepTheirHeight) {
  // The lines are Title, empty, First name, empty, empty, Last. Texts stand at line indices 0, 2
  // and 5, and with a height of 20 their tops are 0, 40 and 100. Empty lines get no child element
  // but count for the total of 6 times 20.
  const std::string file = Write("credits.txt", Utf16(u"\uFEFFTitle\r\n\r\nFirst name\r\n\r\n\r\nLast\r\n"));
  ASSERT_TRUE(Load("creditsfile=\"" + file + "\"", Template("20"))) << (console.Lines().empty() ? "" : console.Lines().front());
  auto* box = Find<UITrvCreditsBox>("box");
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->GetLineHeight(), 20.0f);
  // Six lines, three with text.
  EXPECT_FLOAT_EQ(box->GetTotalHeight(), 120.0f);
  // Fatal, because the loop below takes three children by index.
  ASSERT_EQ(box->GetChildCount(), 3);
  const struct {
    const char16_t* text;
    float top;
  } expected[] = {{u"Title", 0.0f}, {u"First name", 40.0f}, {u"Last", 100.0f}};
  for (int i = 0; i < 3; ++i) {
    auto* line = dynamic_cast<UIStaticText*>(box->GetChild(i));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Narrow(line->GetText()), Narrow(BLWString(expected[i].text)));
    EXPECT_FLOAT_EQ(line->GetTransform().mAnchorY, expected[i].top);
    EXPECT_FLOAT_EQ(line->GetWidth(), 500.0f) << "the template configures the line";
  }
}

TEST_F(CreditsBoxTest, ABadTemplateAMissingNameOrFileAndAnOversizedFileLeaveTheBoxOutWithTheirLine) {
  const std::string file = Write("credits.txt", Utf16(u"Line\n"));
  // One whole UTF-16 unit above the limit, while the next file has exactly the limit and must
  // still load. Together they pin the bound as inclusive.
  const std::string big = Write("big.txt", std::string(UITrvCreditsBox::kMaxFileBytes + 2, 'a'));
  const std::string limit = Write("limit.txt", std::string(UITrvCreditsBox::kMaxFileBytes, 'a'));
  const std::string missing = (folder / "missing.txt").string();
  struct Case {
    const char* name;
    std::string attributes;
    std::string templateTag;
    bool loads;
    std::string line;
  };
  // A height of 1 is accepted and 0.5 is not, and the message quotes the text as it was written.
  // The row above 1 MiB spells the attribute CreditsFile and still expects the message naming the
  // file, so the attribute's name is matched without regard to case.
  const Case cases[] = {
      {"height 1", "creditsfile=\"" + file + "\"", Template("1"), true, ""},
      {"height 0.5", "creditsfile=\"" + file + "\"", Template("0.5"), false,
       "?UITrvCreditsBox::ProcessSubElement(): invalid text height '0.5'"},
      {"height no number", "creditsfile=\"" + file + "\"", Template("tall"), false,
       "?UITrvCreditsBox::ProcessSubElement(): invalid text height 'tall'"},
      {"no height", "creditsfile=\"" + file + "\"", Template(nullptr), false,
       "?UITrvCreditsBox::ProcessSubElement(): missing attribute 'height' for tag 'texttemplate'"},
      {"no template", "creditsfile=\"" + file + "\"", "", false,
       "?UITrvCreditsBox::SetDefaults(): element 'texttemplate' missing"},
      {"no file name", "", Template("20"), false, "?UITrvCreditsBox::SetDefaults(): attribute 'creditsfile' missing"},
      {"no file", "creditsfile=\"" + missing + "\"", Template("20"), false,
       "?UITrvCreditsBox: could not open '" + missing + "'"},
      {"above 1 MiB", "CreditsFile=\"" + big + "\"", Template("20"), false, "?UITrvCreditsBox: could not open '" + big + "'"},
      {"exactly 1 MiB", "creditsfile=\"" + limit + "\"", Template("20"), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise a message printed by an earlier case could satisfy this one.
    console.Clear();
    // A box that fails is left out of the layout.
    Load(c.attributes, c.templateTag);
    // What counts is whether the box is in the dialog. The result of Load isn't used, since the
    // layout can do without a box that failed.
    EXPECT_EQ(Find<UITrvCreditsBox>("box") != nullptr, c.loads);
    if (!c.line.empty()) {
      EXPECT_TRUE(Printed(c.line)) << (console.Lines().empty() ? "" : console.Lines().front());
    }
    // Empties the dialog, so the next case's search can't find this case's box.
    dialog->Clear();
  }
}

// --- The credits screen ---

class QuietNeighbours final : public CTrvMainMenuNeighbours {
 public:
  // The overrides do nothing or give fixed answers: the music reports that it started, the capture
  // reports failure and leaves the image alone, and no single-player game runs. ShowScreen isn't
  // overridden, so a test that calls it goes through the base class's own way to the screens.
  void PauseMusicPlayer() override {}
  void ResumeMusicPlayer() override {}
  bool StartMenuMusic(const char16_t*) override { return true; }
  void StopMenuMusic() override {}
  bool IsCursorShown() const override { return true; }
  void ShowCursor(bool) override {}
  bool IsSinglePlayerGameRunning() const override { return false; }
  bool CaptureScreen(eng::Image&) override { return false; }
  bool IsProgramRunning() const override { return true; }
};

CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }

// The front end's screens of the running program on the shipped layouts, the game replaced.
class FrontEndScreensTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    CTrvMainMenu::SetNeighbours(&neighbours);
    ti::MenuMakers makers;
    // The main menu is the one factory set here; the credits screen is reached through its own
    // Get.
    makers.mainMenu = &MakeMainMenu;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    menu = CTrvMainMenu::Get();
    ASSERT_NE(menu, nullptr);
  }
  // The screens close while the menus and the neighbours still exist, and the menus go before the
  // neighbours are unregistered. The neighbours are a member of the fixture, so the pointer to
  // them has to be cleared before the fixture ends.
  void TearDown() override {
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    ti::SetStaticScreenCloser(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    UILayoutFixture::TearDown();
  }
  CTrvCredits& Credits() { return CTrvCredits::Get(); }
  // Moves the clock, then updates the open screens, credits first. A main menu that opens while
  // the credits update therefore gets its own update in the same step.
  void Step(float seconds) {
    clock.Advance(seconds);
    if (Credits().IsOpen()) Credits().Update();
    if (menu->IsOpen()) menu->Update();
  }
  float BoxTop() { return Credits().GetBox()->GetTransform().mAnchorY; }
  // A position is the sum of anchor and offset, so neither of them alone tells where a panel
  // stands.
  float X(const UIElement* element) { return element->GetTransform().mAnchorX + element->GetTransform().mOffsetX; }
  // Sends a pressed event, not a click, directly to the credits screen and returns whether it was
  // handled.
  bool Press(const char* name) {
    UIEvent event;
    event.code = kUIEventPressed;
    event.sender = Credits().FindElement(name);
    EXPECT_NE(event.sender, nullptr) << name;
    return Credits().HandleEvent(event);
  }

  QuietNeighbours neighbours;
  CTrvMainMenu* menu = nullptr;
};

TEST_F(FrontEndScreensTest, TheMainMenusCreditsButtonLeadsToTheCreditsScreenWhichTheEscapeKeyReaches) {
  EXPECT_EQ(FrontEnd::FindScreen(CTrvMainMenu::kCredits), &Credits());
  EXPECT_FALSE(FrontEnd::IsStandIn(&Credits()));
  ASSERT_TRUE(neighbours.ShowScreen(CTrvMainMenu::kCredits));
  ASSERT_TRUE(Credits().IsOpen()) << (console.Lines().empty() ? "" : console.Lines().front());
  ASSERT_NE(Credits().GetBox(), nullptr);
  EXPECT_GT(Credits().GetBox()->GetChildCount(), 5) << "the shipped credits have their lines";
  EXPECT_TRUE(ti::gMenuBackground->GetUserCount() > 0) << "the video background shows behind";
  // The Escape key while the panels still slide in does nothing; afterwards it goes back.
  EXPECT_TRUE(FrontEnd::OfferEscape());
  // The key counted as taken, yet it started nothing. That is why both the return value and the
  // pending action are checked, here and after the slide.
  EXPECT_FALSE(Credits().IsActionPending());
  // 40 steps of 0.01 s, 0.4 s in all, are enough for the panels to come to rest.
  for (int i = 0; i < 40; ++i) Step(0.01f);
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_TRUE(Credits().IsActionPending());
  for (int i = 0; i < 40 && Credits().IsOpen(); ++i) Step(0.01f);
  EXPECT_FALSE(Credits().IsOpen());
}

TEST_F(FrontEndScreensTest, TheTextScrollsUpTwentyUnitsASecondAndALowBoxStartsAtTheTop) {
  Credits().ShowDialog();
  ASSERT_TRUE(Credits().IsOpen());
  const float start = BoxTop();
  // At a steady 30 frames per second: two thirds of a unit per frame.
  for (int frame = 1; frame <= 30; ++frame) {
    Step(1.0f / 30.0f);
    // Compared with the start each time, not with the frame before, so small errors that add up
    // would show. After 30 frames the text has moved 20 units.
    ASSERT_NEAR(BoxTop(), start - frame * (2.0f / 3.0f), 1e-3f) << frame;
  }
  const float offset = Credits().GetBox()->GetTransform().mOffsetY;
  // A box that stands lower than its own height is at 0 after the next update and goes on up.
  UITrvCreditsBox* box = Credits().GetBox();
  // 50 units beyond the box's own height triggers the jump. The update that makes it doesn't
  // scroll as well, so the anchor is exactly 0 after it; the next 0.1 s moves it by 20 times 0.1,
  // to -2.
  box->SetTop(box->GetHeight() + 50.0f, offset);
  Step(0.1f);
  EXPECT_FLOAT_EQ(BoxTop(), 0.0f);
  EXPECT_FLOAT_EQ(box->GetTransform().mOffsetY, offset) << "the offset stays";
  Step(0.1f);
  EXPECT_NEAR(BoxTop(), -2.0f, 1e-4f);
  // Each opening reads the file again and starts where the layout puts the text.
  Credits().Close();
  Credits().ShowDialog();
  // The same start as on the first opening, although the box had been moved and scrolled before
  // the screen closed.
  EXPECT_FLOAT_EQ(BoxTop(), start);
}

TEST_F(FrontEndScreensTest, TheBackPressWaitsForThePanelsThenTheMainMenuComesIn) {
  // The main menu is opened first, so that it lies under the credits and is there to come in when
  // they leave.
  menu->ShowDialog();
  Credits().ShowDialog();
  ASSERT_TRUE(Credits().IsOpen());
  UIElement* left = Credits().GetLeftSlider();
  UIElement* right = Credits().GetRightSlider();
  // The opening: the left panel from minus its width, the right one from the menu's width.
  Step(0.001f);
  // One millisecond of the slide has already passed, hence the tolerance of 3 units.
  EXPECT_NEAR(X(left), -left->GetWidth(), 3.0f);
  EXPECT_NEAR(X(right), Credits().GetMenuWidth(), 3.0f);
  for (int i = 0; i < 40; ++i) Step(0.01f);
  EXPECT_FLOAT_EQ(X(left), Credits().GetLeftRestX());
  EXPECT_FLOAT_EQ(X(right), Credits().GetRightRestX());
  EXPECT_FLOAT_EQ(Credits().FindElement("btnCreditsBack")->GetWidth(), Credits().GetButtonFullWidth());
  // A press of the caption: the panels leave, the screen stays until the left one has gone.
  EXPECT_TRUE(Press("btnCreditsBack2"));
  EXPECT_TRUE(Credits().IsActionPending());
  // 0.1 s is still within the left panel's wait of 150 ms, so the screen can't have closed yet.
  Step(0.1f);
  EXPECT_TRUE(Credits().IsOpen()) << "the left panel waits 150 ms";
  int frames = 0;
  while (Credits().IsOpen() && frames < 100) {
    Step(0.01f);
    ++frames;
  }
  EXPECT_FALSE(Credits().IsOpen());
  // The wait ends 0.05 s into the loop and the slide takes time after it. At least 15 frames of
  // 0.01 s means the screen stayed for 0.25 s or more after the press.
  EXPECT_GE(frames, 15);
  EXPECT_EQ(menu->GetState(), CTrvMainMenu::kStateOpening) << "the main menu plays its opening";
  // One user is left, so the credits gave up their hold on the background when they closed.
  EXPECT_EQ(ti::gMenuBackground->GetUserCount(), 1) << "only the main menu holds the background";
}

// --- The campaign progress windows ---

class FakeGame final : public CTrvCampaignWindowHost {
 public:
  float GetGameFrameTime() const override { return frameTime; }
  bool IsCutSceneRunning() const override { return cutScene; }
  bool IsMissionLoaded() const override { return mission; }
  bool IsGamePaused() const override { return paused; }
  // Counts every call, also one made while the game is already paused, so a needless pause shows
  // in the count even though the flag doesn't change.
  void PauseGame() override {
    paused = true;
    ++pauses;
  }
  void ResumeGame() override {
    paused = false;
    ++resumes;
  }
  // The two closing hooks write different names into one list, so a test sees which hook ran, how
  // often and in what order.
  void OnKalenProgressClosed() override { hooks.push_back("kalen"); }
  void OnOstrelProgressClosed() override { hooks.push_back("ostrel"); }

  float frameTime = 0.0f;
  // By default a mission is loaded, and neither a cut scene nor a pause is on.
  bool cutScene = false, mission = true, paused = false;
  int pauses = 0, resumes = 0;
  std::vector<std::string> hooks;
};

// Opens the main menu and the credits as the HUD's front end does at a campaign's end.
class CampaignEndFrontEnd final : public SessionFrontEnd {
 public:
  void ShowMainMenu() override { ti::gMainMenu->ShowDialog(); }
  void ShowCredits() override { ti::OpenCredits(); }
};

class CampaignWindowsTest : public FrontEndScreensTest {
 protected:
  void SetUp() override {
    FrontEndScreensTest::SetUp();
    SetCampaignWindowHost(&game);
  }
  // Open windows are closed before they are deleted, and the host is cleared after that, so a
  // window that calls the host while closing still finds it. The menus go last, in the base class.
  void TearDown() override {
    for (CTrvBaseWindow* window : windows) {
      if (window->IsOpen()) window->Close();
      UIDeleteElement(window);
    }
    SetCampaignWindowHost(nullptr);
    FrontEndScreensTest::TearDown();
  }
  // The fixture owns the window: it is put in the list that TearDown closes and deletes, so a test
  // must not delete it. The pointer stays valid to the end of the test.
  template <class T>
  T* Make() {
    T* window = new T();
    windows.push_back(window);
    return window;
  }
  // Frames of the game's and the application's frame time `seconds`.
  void Run(CTrvBaseWindow* window, float seconds, int frames) {
    // Sets both sources of time, because some windows step by the game's frame time and others by
    // the application's clock. The game's value stays set after the call.
    game.frameTime = seconds;
    for (int i = 0; i < frames; ++i) {
      clock.Advance(seconds);
      window->Update();
    }
  }
  // An element that isn't there fails the test and also returns false, so a misspelt name can't
  // pass for a hidden element.
  static bool Shown(CTrvBaseWindow* window, const char* name) {
    const UIElement* element = window->FindElement(name);
    EXPECT_NE(element, nullptr) << name;
    return element != nullptr && !element->IsSleeping();
  }
  // Gives an empty string when the element is missing, is no bitmap or has no picture, which then
  // fails against the expected texture name.
  static std::string Picture(CTrvBaseWindow* window, const char* name) {
    auto* bitmap = dynamic_cast<UIStaticBitmap*>(window->FindElement(name));
    return bitmap != nullptr && bitmap->GetBitmap() != nullptr ? Narrow(bitmap->GetBitmap()->GetTextureName()) : "";
  }
  static std::string Text(CTrvBaseWindow* window, const char* name) {
    auto* text = dynamic_cast<UIStaticText*>(window->FindElement(name));
    return text != nullptr ? Narrow(text->GetText()) : "(none)";
  }
  // Returns false without sending anything when the window has no such button, so no event goes
  // out with a null sender.
  static bool PressContinue(CTrvBaseWindow* window) {
    UIEvent event;
    event.code = kUIEventPressed;
    event.sender = window->FindElement("btnContinue");
    return event.sender != nullptr && window->HandleEvent(event);
  }

  FakeGame game;
  std::vector<CTrvBaseWindow*> windows;
};

TEST_F(CampaignWindowsTest, TheDerrickPageShowsClampedPercentagesAndStepsTowardsItsTargetOutsideCutScenes) {
  auto* derrick = Make<CTrvDerrickWindow>();
  derrick->ShowDialog();
  ASSERT_TRUE(derrick->IsOpen()) << (console.Lines().empty() ? "" : console.Lines().front());
  EXPECT_FALSE(derrick->IsShown()) << "it starts slid closed";
  EXPECT_TRUE(Shown(derrick, "btnOpen"));
  EXPECT_FALSE(Shown(derrick, "btnClose"));
  EXPECT_EQ(Text(derrick, "percent_text"), "0 %");
  const float full = derrick->GetFullBarWidth();
  // The bar is never narrower than 1 unit here, even at 0 percent. The full width must be larger,
  // or an empty and a full bar would look the same to the cases below.
  ASSERT_GT(full, 1.0f);
  // The percentage is held between 0 and 100, and the bar, the text and the getter follow the held
  // value: -5 shows as 0 with a bar of 1 unit, 150 as 100 with the full bar.
  const struct {
    int percent;
    int shown;
    float width;
  } cases[] = {{-5, 0, 1.0f}, {0, 0, 1.0f}, {50, 50, 0.5f * full}, {100, 100, full}, {150, 100, full}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    derrick->SetPercent(c.percent);
    EXPECT_EQ(derrick->GetPercent(), c.shown);
    EXPECT_EQ(Text(derrick, "percent_text"), std::to_string(c.shown) + " %");
    EXPECT_FLOAT_EQ(derrick->GetBar()->GetWidth(), c.width);
  }
  // Ten steps of 0.3 s: not reached after 2.9 s, reached after 3.1 s.
  derrick->SetPercent(20);
  derrick->SetTarget(30);
  // After 2.9 s nine steps of 0.3 s are done, which gives 29. The lower bound of 28 leaves room
  // for rounding in the summed frame times; the tenth step comes at 3.0 s, inside the next two
  // frames.
  Run(derrick, 0.1f, 29);
  EXPECT_LT(derrick->GetPercent(), 30);
  EXPECT_GE(derrick->GetPercent(), 28);
  Run(derrick, 0.1f, 2);
  EXPECT_EQ(derrick->GetPercent(), 30);
  // Downwards as well; nothing moves while the cut-scene camera runs.
  derrick->SetTarget(25);
  game.cutScene = true;
  // Three seconds would be enough for all five steps down to 25, so an unchanged 30 shows that the
  // cut scene holds the counter.
  Run(derrick, 0.1f, 30);
  EXPECT_EQ(derrick->GetPercent(), 30);
  game.cutScene = false;
  // 0.4 s holds one step of 0.3 s, so 30 becomes 29. Had the time of the cut scene been saved up,
  // more steps would follow at once.
  Run(derrick, 0.1f, 4);
  EXPECT_EQ(derrick->GetPercent(), 29);
  // Its buttons slide it open and closed.
  UIEvent click;
  click.code = kUIEventClick;
  click.sender = derrick->FindElement("btnOpen");
  EXPECT_TRUE(derrick->HandleEvent(click));
  EXPECT_FALSE(Shown(derrick, "btnOpen"));
  EXPECT_TRUE(Shown(derrick, "btnClose"));
  // A quarter of a second is enough for the slide in either direction.
  Run(derrick, 0.05f, 5);
  EXPECT_TRUE(derrick->IsShown());
  EXPECT_FLOAT_EQ(derrick->GetPositionX(), 0.0f);
  click.sender = derrick->FindElement("btnClose");
  EXPECT_TRUE(derrick->HandleEvent(click));
  Run(derrick, 0.05f, 5);
  EXPECT_FALSE(derrick->IsShown());
  EXPECT_FLOAT_EQ(derrick->GetPositionX(), CTrvDerrickWindow::kClosedX);
  EXPECT_TRUE(Shown(derrick, "btnOpen"));
}

TEST_F(CampaignWindowsTest, TheCurrentEditionsWindowShowsTheReachedPointsGreenAndTheirShare) {
  auto* window = Make<CTrvKalenProgressWindow>();
  // Stage n has n + 1 points reached, each worth 25 percent: stage 2 turns points 0 to 2 green and
  // shows 75 %. The extra picture belongs to the next point, so stage 2 shows addBg3 and stage 3
  // shows none.
  const struct {
    int stage;
    int green;
    const char* extra;
    const char* total;
  } cases[] = {{0, 1, "addBg1", "25 %"}, {1, 2, "addBg2", "50 %"}, {2, 3, "addBg3", "75 %"}, {3, 4, nullptr, "100 %"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    // The window is shown again while it is still open, so each call has to set every point, text
    // and extra picture anew and leave nothing of the stage before.
    window->Show(c.stage);
    ASSERT_TRUE(window->IsOpen()) << (console.Lines().empty() ? "" : console.Lines().front());
    for (int i = 0; i < 4; ++i) {
      const std::string colour = i < c.green ? "green" : "red";
      const std::string point = "infoBoxPoint" + std::to_string(i), field = "infoBoxField" + std::to_string(i);
      EXPECT_EQ(Picture(window, point.c_str()), "base:gui/Loading/menu_landcard_btn_" + colour + ".dds") << i;
      EXPECT_EQ(Picture(window, field.c_str()), "base:gui/Loading/menu_landcard_btn_field_" + colour + ".dds") << i;
    }
    for (const char* extra : {"addBg1", "addBg2", "addBg3"})
      EXPECT_EQ(Shown(window, extra), c.extra != nullptr && std::string(extra) == c.extra) << extra;
    EXPECT_EQ(Text(window, "textBoxTxtPercent"), c.total);
    EXPECT_EQ(window->GetTotal(), 25 * c.green);
  }
  EXPECT_EQ(Text(window, "infoTextField0"), "Drilling North field\nSurvey state: 100%");
  EXPECT_EQ(Text(window, "textBoxTxt"),
            "Survey state:\nEvery reached drilling site brings the survey a quarter closer to its end.");
  // Back to a stage at which point 3 is not reached, so that its field reads 0% where field 0
  // above read 100%.
  window->Show(1);
  EXPECT_EQ(Text(window, "infoTextField3"), "Drilling Old town\nSurvey state: 0%");
  // The reached points blink: every 1.5 s of game time they fade out or in, the others stay.
  Run(window, 0.1f, 16);
  // 1.6 s have run, just past the first change at 1.5 s. The next 15 frames bring it to 3.1 s,
  // just past the second at 3.0 s.
  EXPECT_TRUE(window->GetBlinkPhase());
  Run(window, 0.1f, 15);
  EXPECT_FALSE(window->GetBlinkPhase());
  Run(window, 0.1f, 1);
  // At stage 1 the points 0 and 1 are reached and blink, so their alpha has gone to 0, while point
  // 2 keeps its full 255. The tolerance of 1 is for rounding to a whole colour value.
  EXPECT_NEAR(window->FindElement("infoBoxPoint0")->GetTransform().mColor.a, 0, 1);
  EXPECT_NEAR(window->FindElement("infoBoxPoint1")->GetTransform().mColor.a, 0, 1);
  EXPECT_NEAR(window->FindElement("infoBoxPoint2")->GetTransform().mColor.a, 255, 1);
  // Continue closes the window and runs the mission's hook.
  EXPECT_TRUE(PressContinue(window));
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(game.hooks, std::vector<std::string>{"kalen"});
}

TEST_F(CampaignWindowsTest, TheExtendedEditionsMapAlternatesBetweenTheOverviewAndTheStageEveryThreeQuarters) {
  auto* window = Make<CTrvOstrelProgressWindow>();
  window->Show(2);
  ASSERT_TRUE(window->IsOpen()) << (console.Lines().empty() ? "" : console.Lines().front());
  EXPECT_EQ(Text(window, "text0"), "The project");
  EXPECT_EQ(Text(window, "text3"), "The last stage is done.");
  // Joins the names of all visible maps. Two maps shown at once give a longer string and none
  // gives an empty one, so the comparison also proves that exactly one is visible.
  const auto shownMaps = [&] {
    std::string maps;
    for (const char* map : {"map0", "map1", "map2", "map3"})
      if (Shown(window, map)) maps += map;
    return maps;
  };
  EXPECT_EQ(shownMaps(), "map0");
  // For stage 2 the overview is map0 and the stage's own map is map3.
  const char* expected[] = {"map3", "map0", "map3", "map0"};
  for (const char* maps : expected) {
    // 14 frames of 0.05 s make 0.70 s, short of the change; one more frame reaches 0.75 s. Each
    // round starts at the change before it, so the interval is measured four times.
    Run(window, 0.05f, 14);
    EXPECT_NE(shownMaps(), maps) << "not before 0.75 s";
    Run(window, 0.05f, 1);
    EXPECT_EQ(shownMaps(), maps);
  }
  EXPECT_TRUE(PressContinue(window));
  EXPECT_EQ(game.hooks, std::vector<std::string>{"ostrel"});
}

TEST_F(CampaignWindowsTest, AProgressWindowResumesOnlyTheGameItsOwnOpeningPaused) {
  auto* kalen = Make<CTrvKalenProgressWindow>();
  auto* ostrel = Make<CTrvOstrelProgressWindow>();
  const struct {
    const char* name;
    bool mission;
    bool pausedBefore;
    bool pausedWhileShown;
    bool pausedAfter;
  } cases[] = {
      {"the window's pause ends with it", true, false, true, false},
      {"the player's pause stays", true, true, true, true},
      {"no mission, nothing paused", false, false, false, false},
  };
  // Both windows go through all three rows, six openings in all.
  for (const auto& c : cases) {
    for (CTrvBaseWindow* window : std::vector<CTrvBaseWindow*>{kalen, ostrel}) {
      SCOPED_TRACE(std::string(c.name) + (window == kalen ? " (current)" : " (extended)"));
      game.mission = c.mission;
      // Sets the flag directly, past PauseGame, so a pause made by the player doesn't count among
      // the pauses the window asked for.
      game.paused = c.pausedBefore;
      if (window == kalen)
        kalen->Show(1);
      else
        ostrel->Show(1);
      EXPECT_EQ(game.paused, c.pausedWhileShown);
      EXPECT_TRUE(PressContinue(window));
      EXPECT_FALSE(window->IsOpen());
      EXPECT_EQ(game.paused, c.pausedAfter);
    }
  }
  // Only the first row lets a window pause the game, once for each of the two windows. A window
  // that paused an already paused game, or resumed one it had not paused, would raise a count even
  // where the flag came out right.
  EXPECT_EQ(game.pauses, 2);
  EXPECT_EQ(game.resumes, 2);
}

TEST_F(CampaignWindowsTest, TheEndScreenRunsItsPhasesInTenSecondsAndEndsAtTheMainMenuWithTheCreditsOpen) {
  CampaignEndFrontEnd frontEnd;
  // The front end is a local object, so it is unregistered at the end of the test, before it goes
  // out of scope.
  SetSessionFrontEnd(&frontEnd);
  FrontEnd::InstallScreenHooks(true);
  auto* screen = Make<CTrvKalenEndScreen>();
  screen->Show();
  ASSERT_TRUE(screen->IsOpen()) << (console.Lines().empty() ? "" : console.Lines().front());
  // The picture takes the largest 16:9 area of the screen, centred; the backing all of it.
  UIStaticBitmap* picture = screen->GetPicture();
  // On the layout of 1024 by 768 the full width gives 1024 times 9 / 16 = 576 units of height, and
  // (768 - 576) / 2 = 96 units remain above and below.
  EXPECT_FLOAT_EQ(picture->GetWidth(), 1024.0f);
  EXPECT_FLOAT_EQ(picture->GetHeight(), 576.0f);
  EXPECT_FLOAT_EQ(X(picture), 0.0f);
  EXPECT_FLOAT_EQ(picture->GetTransform().mAnchorY + picture->GetTransform().mOffsetY, 96.0f);
  EXPECT_FLOAT_EQ(screen->FindElement("bg")->GetHeight(), 768.0f);
  EXPECT_TRUE(picture->IsFading());
  // The phases by the application's time (the game's stands still: the game is paused).
  std::vector<std::pair<int, int>> changes;  // (frame, phase)
  int frame = 0;
  int phase = screen->GetPhase();
  // 400 frames are about 13.3 s, beyond the expected 10 s, so a screen that stays open ends the
  // loop and fails below. The phase is read only while the screen is open, so closing doesn't
  // count as a change.
  for (; frame < 400 && screen->IsOpen(); ++frame) {
    clock.Advance(1.0f / 30.0f);
    screen->Update();
    if (screen->IsOpen() && screen->GetPhase() != phase) {
      phase = screen->GetPhase();
      changes.emplace_back(frame, phase);
      if (phase == 2) {
        EXPECT_TRUE(picture->IsFading()) << "the picture fades out";
      }
    }
  }
  // Fatal, because both entries are read by index next. Two changes mean three phases, lasting
  // about 3, 4 and 3 seconds.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_NEAR(changes[0].first / 30.0f, 3.0f, 0.1f);
  EXPECT_EQ(changes[0].second, 1);
  EXPECT_NEAR(changes[1].first / 30.0f, 7.0f, 0.1f);
  EXPECT_EQ(changes[1].second, 2);
  EXPECT_FALSE(screen->IsOpen());
  // The loop's counter goes up once more after the closing frame, so it equals the number of
  // updates run. The tolerance is four and a half frames.
  EXPECT_NEAR(frame / 30.0f, 10.0f, 0.15f);
  // The main menu is open under the open credits, its panels parked until the credits go back.
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_TRUE(Credits().IsOpen());
  // The menu was opened by the same hand-over as the credits, yet its opening must not be waiting
  // to play while they cover it.
  EXPECT_FALSE(menu->IsOpenAnimationPending());
  FrontEnd::InstallScreenHooks(false);
  SetSessionFrontEnd(nullptr);
}

// --- The running program ---

// The interface of the running program, made by the GUI service with the HUD's and the front
// end's hooks, and the session's mission host.
class CampaignProgramTest : public UILayoutFixture {
 protected:
  // The two Install calls fill `hooks` first, then the GUI service's create function is taken from
  // it, and the mission host follows once the interface exists. The neighbours and the window host
  // are registered before create runs.
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    CTrvMainMenu::SetNeighbours(&neighbours);
    SetCampaignWindowHost(&game);
    InstallHudHooks(hooks);
    InstallFrontEndHooks(hooks);
    ASSERT_NE(hooks.services.gui.create, nullptr);
    hooks.services.gui.create();
    InstallSessionMissionHost(true);
  }
  // Undoes SetUp in reverse order. gtest runs TearDown even after a fatal failure in SetUp, so the
  // destroy function may still be unset and is checked before the call.
  void TearDown() override {
    InstallSessionMissionHost(false);
    if (hooks.services.gui.destroy != nullptr) hooks.services.gui.destroy();
    SetCampaignWindowHost(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    UILayoutFixture::TearDown();
  }

  AppHooks hooks;
  QuietNeighbours neighbours;
  FakeGame game;
};

TEST_F(CampaignProgramTest, TheMissionsAndTheCampaignsEndReachTheWindowsThroughTheSession) {
  CTrvDerrickWindow* derrick = ti::gDerrick;
  // The derrick page exists as soon as the interface is made, so it can be checked before a
  // mission asks for it.
  ASSERT_NE(derrick, nullptr);
  // A mission's start closes the derrick page; a mission that counts opens it with its target.
  MissionHost& missions = GetMissionHost();
  // Closing the page when it isn't open has to be harmless, since a mission's start does this
  // whether or not a page is up.
  missions.CloseDerrickPage();
  EXPECT_FALSE(derrick->IsOpen());
  missions.ShowDerrickProgress(40);
  ASSERT_TRUE(derrick->IsOpen());
  EXPECT_EQ(derrick->GetTarget(), 40);
  EXPECT_EQ(derrick->GetPercent(), 0) << "it counts up from 0";
  // A second call on the open page changes the target without closing it first.
  missions.ShowDerrickProgress(60);
  EXPECT_EQ(derrick->GetTarget(), 60);
  missions.CloseDerrickPage();
  EXPECT_FALSE(derrick->IsOpen());
  // The two progress windows open for the stage.
  missions.ShowKalenProgress(2);
  ASSERT_NE(ti::gCurrentProgress, nullptr);
  EXPECT_TRUE(ti::gCurrentProgress->IsOpen());
  // Stage 2 means three reached points of 25 percent each.
  EXPECT_EQ(ti::gCurrentProgress->GetTotal(), 75);
  missions.ShowOstrelProgress(1);
  ASSERT_NE(ti::gExtendedProgress, nullptr);
  EXPECT_TRUE(ti::gExtendedProgress->IsOpen());
  EXPECT_EQ(ti::gExtendedProgress->GetStage(), 1);
  // The campaign's end opens the end screen; the campaign's hand-over ends at the credits over
  // the main menu.
  GetSessionFrontEnd().ShowCampaignEndScreen();
  ASSERT_NE(ti::gCurrentEndScreen, nullptr);
  EXPECT_TRUE(ti::gCurrentEndScreen->IsOpen());
  // The end screen starts at its first phase, and this test runs no updates, so the menu and the
  // credits below are opened by the direct calls and not by the screen running out.
  EXPECT_EQ(ti::gCurrentEndScreen->GetPhase(), 0);
  GetSessionFrontEnd().ShowMainMenu();
  GetSessionFrontEnd().ShowCredits();
  EXPECT_TRUE(ti::gMainMenu->IsOpen());
  EXPECT_TRUE(CTrvCredits::Get().IsOpen());
}

}  // namespace credits_test
