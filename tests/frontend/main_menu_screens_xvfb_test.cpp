// The main menu's screens in the running game, in a window on a virtual display (ctest starts
// this test under zun_xvfb_run): the options menu's graphics page, whose lighting level a step
// to the right and "Save settings" store before the program ends, and which the next start
// shows again; the achievements screen with the earned icons of the player's store; the mods
// menu, reached from the main menu's own button, whose Cancel brings the main menu back; and the
// campaign menu over a player's progress, whose double-clicked row starts that mission.
// Every wait has a deadline; the program is ended before the test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/temp_home.h"
#include "tests/frontend/menu_window_shot.h"
#include "tests/support/program_window.h"

namespace main_menu_screens_xvfb_test {

using Clock = std::chrono::steady_clock;
using menutest::CaptureUntil;
using menutest::Click;
using menutest::ClickUntil;

// A rectangle of the window, right and bottom edges excluded.
struct Rect {
  int left, top, right, bottom;
};

// A capture of the window.
struct Shot : menutest::MenuShot {
  // The pale blue of the screens' window rims.
  bool Pale(int x, int y) const { return At(x, y)[1] > 100 && At(x, y)[2] > 150; }
  // Pixels of the rectangle that pass the test.
  template <class Test>
  int Count(const Rect& r, Test test) const {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) count += test(At(x, y)) ? 1 : 0;
    return count;
  }
  int WhiteIn(const Rect& r) const {
    return Count(r, [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; });
  }
  // The white pixels of the rectangle, row by row: a text's shape.
  std::vector<bool> WhiteMask(const Rect& r) const {
    std::vector<bool> mask;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) mask.push_back(White(x, y));
    return mask;
  }
};

// Captures until two captures a moment apart both pass `done` and agree on `sample`: the
// screen has come to rest.
template <class Done, class Sample>
bool CaptureSettled(testsupport::ProgramWindow& program, Shot& shot, Done done, Sample sample) {
  bool have = false;
  decltype(sample(shot)) before{};
  return CaptureUntil(program, shot, [&](const Shot& s) {
    if (!done(s)) {
      have = false;
      return false;
    }
    auto now = sample(s);
    const bool same = have && now == before;
    before = std::move(now);
    have = true;
    if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return same;
  });
}

// Points of the shipped layouts in a 1024 × 768 window (the GUI's own size). The main menu: its
// upper panel right of its buttons, the caption of its last button ("Modifications", the last
// to be revealed), the achievements, options and mods buttons.
constexpr int kMenuPanelX = 352, kMenuPanelY = 280;
constexpr Rect kModsCaption = {140, 696, 260, 716};
constexpr int kAchievementsX = 200, kAchievementsY = 370;
constexpr int kOptionsX = 200, kOptionsY = 482;
constexpr int kModsX = 200, kModsY = 706;
// The options menu: the game and the graphics tab (the shown page's tab wears a gold rim), the
// graphics tab's place, the game page's lower rim, the lighting row's value and
// its right button, "Save settings" (its caption), two points of the notice's rim (over the
// page's dark face) and its OK button.
constexpr Rect kGameTab = {70, 180, 330, 224};
constexpr Rect kGraphicsTab = {70, 236, 330, 280};
constexpr int kGraphicsTabX = 200, kGraphicsTabY = 258;
constexpr int kPageRimX = 690, kPageRimY = 610;
constexpr Rect kLightingText = {696, 258, 904, 290};
constexpr int kLightingRightX = 924, kLightingRightY = 274;
constexpr Rect kSaveSettings = {600, 552, 780, 584};
constexpr int kSaveSettingsX = 690, kSaveSettingsY = 568;
constexpr int kNoticeTopRimX = 600, kNoticeTopRimY = 280;
constexpr int kNoticeRightRimX = 736, kNoticeRightRimY = 380;
constexpr int kNoticeOkX = 417, kNoticeOkY = 449;
// The achievements screen: its right panel's lower rim, the first three icons of the classic
// edition's group (earned, not earned, earned in the fixture's store).
constexpr int kAchievementsRimX = 600, kAchievementsRimY = 615;
constexpr Rect kIcon1 = {214, 328, 294, 408};
constexpr Rect kIcon2 = {310, 328, 390, 408};
constexpr Rect kIcon3 = {406, 328, 486, 408};
// The mods menu: its window's right rim, the first row's name and Cancel.
constexpr int kModsRimX = 860, kModsRimY = 400;
constexpr Rect kFirstModName = {250, 184, 450, 244};
constexpr int kModsCancelX = 597, kModsCancelY = 589;

// The campaign menu of the extended edition: its list's first two rows' medals (gold and
// bronze in the fixture's progress), the third row, the first mission without a result, and the
// caption of its last button.
constexpr int kCampaignX = 200, kCampaignY = 202;
constexpr Rect kFirstMedal = {890, 160, 918, 188};
constexpr Rect kSecondMedal = {890, 220, 918, 248};
constexpr int kThirdRowX = 640, kThirdRowY = 294;
constexpr Rect kHighscoresCaption = {140, 472, 280, 492};

// The program's configuration file, its zero bytes dropped (it is UTF-16; the entries read here
// are ASCII).
std::string ReadConfig(const apptest::TempHome& home) {
  std::ifstream file(home.SaveFolder() / "zun.cfg", std::ios::binary);
  std::string config;
  for (auto c = std::istreambuf_iterator<char>(file); c != std::istreambuf_iterator<char>(); ++c)
    if (*c != '\0') config += *c;
  return config;
}

// The program in a window with the home's configuration, without the intro videos.
std::vector<std::string> Environment(const apptest::TempHome& home) {
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=1");
  return environment;
}

// The main menu with its panels in: the screen behind them is blue too, the caption is not.
bool MenuShown(const Shot& s) { return s.Blue(kMenuPanelX, kMenuPanelY) && s.WhiteIn(kModsCaption) >= 20; }

// The gold of the selected tab's rim.
int GoldIn(const Shot& s, const Rect& r) {
  return s.Count(r, [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 170 && p[2] < 180 && p[0] > p[2] + 50; });
}

// The options menu's graphics page is shown: its "Save settings" caption and a lighting level.
bool GraphicsPageShown(const Shot& s) { return s.WhiteIn(kSaveSettings) >= 30 && s.WhiteIn(kLightingText) >= 20; }

// Starts the program, opens the options menu and its graphics page; the settled page's capture.
void OpenGraphicsPage(testsupport::ProgramWindow& program, Shot& page) {
  ASSERT_TRUE(program.Start());
  Shot menu;
  ASSERT_TRUE(CaptureUntil(program, menu, MenuShown)) << "the main menu never showed";
  Shot options;
  const auto gamePage = [](const Shot& s) { return s.Pale(kPageRimX, kPageRimY) && !GraphicsPageShown(s); };
  ASSERT_TRUE(ClickUntil(program, kOptionsX, kOptionsY, options, MenuShown, gamePage))
      << "the options menu never showed its game page";
  EXPECT_TRUE(options.Save("options_game_page.png"));
  EXPECT_EQ(GoldIn(options, kGraphicsTab), 0) << "the graphics tab is marked before its page shows";
  ASSERT_TRUE(ClickUntil(program, kGraphicsTabX, kGraphicsTabY, page, gamePage, GraphicsPageShown))
      << "the graphics tab never showed its page";
  ASSERT_TRUE(CaptureSettled(program, page, GraphicsPageShown, [](const Shot& s) { return s.WhiteMask(kLightingText); }))
      << "the graphics page never came to rest";
  EXPECT_GE(GoldIn(page, kGraphicsTab), 100) << "the graphics tab does not mark its page as shown";
  EXPECT_EQ(GoldIn(page, kGameTab), 0) << "the game tab still marks its page";
}

TEST(MainMenuScreensWindow, TheLightingStepIsSavedWithTheSettingsAndShownAtTheNextStart) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<bool> medium, high;
  {
    testsupport::ProgramWindow program(ZUN_BINARY, Environment(home), home.SaveFolder() / "zun.log");
    Shot page;
    ASSERT_NO_FATAL_FAILURE(OpenGraphicsPage(program, page));
    EXPECT_TRUE(page.Save("options_graphics.png"));
    medium = page.WhiteMask(kLightingText);

    // One step to the right: the row shows another level.
    Shot stepped;
    ASSERT_TRUE(ClickUntil(
        program, kLightingRightX, kLightingRightY, stepped,
        [&](const Shot& s) { return GraphicsPageShown(s) && s.WhiteMask(kLightingText) == medium; },
        [&](const Shot& s) { return GraphicsPageShown(s) && s.WhiteMask(kLightingText) != medium; }))
        << "the lighting row kept its level";
    ASSERT_TRUE(CaptureSettled(program, stepped, GraphicsPageShown,
                               [](const Shot& s) { return s.WhiteMask(kLightingText); }));
    EXPECT_TRUE(stepped.Save("options_graphics_lighting.png"));
    high = stepped.WhiteMask(kLightingText);
    ASSERT_NE(high, medium);
    ASSERT_FALSE(stepped.Pale(kNoticeTopRimX, kNoticeTopRimY) || stepped.Pale(kNoticeRightRimX, kNoticeRightRimY))
        << "the notice's points lie on the page's dark face";

    // "Save settings" asks; its OK stores the settings and ends the program with status 0.
    Shot question;
    const auto noticeShown = [](const Shot& s) {
      return s.Pale(kNoticeTopRimX, kNoticeTopRimY) && s.Pale(kNoticeRightRimX, kNoticeRightRimY);
    };
    ASSERT_TRUE(ClickUntil(
        program, kSaveSettingsX, kSaveSettingsY, question,
        [&](const Shot& s) { return GraphicsPageShown(s) && !noticeShown(s); }, noticeShown))
        << "Save settings asked nothing";
    EXPECT_TRUE(question.Save("options_graphics_save.png"));
    ASSERT_TRUE(Click(program, kNoticeOkX, kNoticeOkY));
    int status = 0;
    ASSERT_TRUE(program.Process().WaitForExit(child::kDeadline, status)) << "OK did not end the program";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // The stored level is the one above the medium level the page read first.
  const std::string config = ReadConfig(home);
  EXPECT_NE(config.find("<var name=\"start_lightingdetail\" value=\"4\""), std::string::npos) << config;

  // The next start shows that level on the page.
  testsupport::ProgramWindow program(ZUN_BINARY, Environment(home), home.SaveFolder() / "zun.log");
  Shot page;
  ASSERT_NO_FATAL_FAILURE(OpenGraphicsPage(program, page));
  EXPECT_TRUE(page.Save("options_graphics_second_start.png"));
  EXPECT_TRUE(page.WhiteMask(kLightingText) == high) << "the page does not show the stored level";
  int status = 0;
  EXPECT_TRUE(program.CloseAndWait(status));
}

TEST(MainMenuScreensWindow, TheAchievementsButtonShowsTheEarnedIconsOfThePlayersStore) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  // The player's store: the first and the third achievement earned.
  std::error_code error;
  std::filesystem::copy_file(ZUN_TEST_FIXTURES "/achievements/achievements.xml", home.SaveFolder() / "achievements.xml",
                             error);
  ASSERT_FALSE(error) << error.message();
  testsupport::ProgramWindow program(ZUN_BINARY, Environment(home), home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());
  Shot menu;
  ASSERT_TRUE(CaptureUntil(program, menu, MenuShown)) << "the main menu never showed";

  // An earned icon stands in its colours (the silver and the bronze medal); where the unearned
  // one would stand the panel's blue shows through.
  const auto silver = [](const std::uint8_t* p) {
    return p[0] > 140 && p[1] > 140 && p[2] > 140 && std::abs(p[0] - p[2]) < 40;
  };
  const auto bronze = [](const std::uint8_t* p) { return p[0] > 130 && p[0] > p[2] + 50; };
  const auto blue = [](const std::uint8_t* p) { return p[2] > p[0] + 30; };
  const auto shown = [&](const Shot& s) {
    return s.Pale(kAchievementsRimX, kAchievementsRimY) && s.Count(kIcon1, silver) >= 400 &&
           s.Count(kIcon3, bronze) >= 400;
  };
  Shot screen;
  ASSERT_TRUE(ClickUntil(program, kAchievementsX, kAchievementsY, screen, MenuShown, shown))
      << "the achievements screen never showed the earned icons";
  ASSERT_TRUE(CaptureSettled(program, screen, shown, [](const Shot& s) { return s.rgb; }));
  EXPECT_TRUE(screen.Save("achievements.png"));
  const int iconPixels = (kIcon2.right - kIcon2.left) * (kIcon2.bottom - kIcon2.top);
  EXPECT_EQ(screen.Count(kIcon2, blue), iconPixels) << "the unearned icon shows";
  EXPECT_EQ(screen.Count(kIcon2, silver) + screen.Count(kIcon2, bronze), 0);
  int status = 0;
  EXPECT_TRUE(program.CloseAndWait(status));
}

TEST(MainMenuScreensWindow, TheModsButtonShowsTheModsMenuAndItsCancelTheMainMenu) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  testsupport::ProgramWindow program(ZUN_BINARY, Environment(home), home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());
  Shot menu;
  ASSERT_TRUE(CaptureUntil(program, menu, MenuShown)) << "the main menu never showed";
  EXPECT_FALSE(menu.Pale(kModsRimX, kModsRimY));

  // The mods menu: its window with the standard game's row.
  const auto shown = [](const Shot& s) { return s.Pale(kModsRimX, kModsRimY) && s.WhiteIn(kFirstModName) >= 30; };
  Shot mods;
  ASSERT_TRUE(ClickUntil(program, kModsX, kModsY, mods, MenuShown, shown)) << "the mods menu never showed";
  ASSERT_TRUE(CaptureSettled(program, mods, shown, [](const Shot& s) { return s.rgb; }));
  EXPECT_TRUE(mods.Save("main_menu_mods.png"));

  // Cancel: the main menu comes in again.
  Shot back;
  ASSERT_TRUE(ClickUntil(program, kModsCancelX, kModsCancelY, back, shown,
                         [](const Shot& s) { return MenuShown(s) && !s.Pale(kModsRimX, kModsRimY); }))
      << "the main menu did not come back";
  EXPECT_TRUE(back.Save("main_menu_mods_back.png"));
  int status = 0;
  EXPECT_TRUE(program.CloseAndWait(status));
}

TEST(MainMenuScreensWindow, TheCampaignButtonShowsTheOpenMissionsAndADoubleClickStartsOne) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  // The player's progress: the first two missions won, the first with gold, the second with
  // bronze.
  std::error_code error;
  std::filesystem::copy_file(ZUN_TEST_FIXTURES "/campaignmenu/progress/campaignprogress.xml",
                             home.SaveFolder() / "campaignprogress.xml", error);
  ASSERT_FALSE(error) << error.message();
  // A double click is two presses within 0.3 s of the game's clock, read once a frame: with a
  // fixed frame step the clock does not depend on how fast this machine draws the frames.
  std::vector<std::string> environment = Environment(home);
  environment.push_back("ZUN_FRAME_STEP=0.05");
  testsupport::ProgramWindow program(ZUN_BINARY, environment, home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());
  Shot menu;
  ASSERT_TRUE(CaptureUntil(program, menu, MenuShown)) << "the main menu never showed";

  // Gold and bronze by the share of green in their red (the medals are shaded from the top).
  const auto gold = [](const std::uint8_t* p) { return p[0] > 150 && p[1] * 100 > p[0] * 72 && p[2] < 80; };
  const auto bronze = [](const std::uint8_t* p) {
    return p[0] > 120 && p[1] * 100 < p[0] * 68 && p[1] * 100 > p[0] * 45 && p[2] < 70;
  };
  const int medalPixels = (kFirstMedal.right - kFirstMedal.left) * (kFirstMedal.bottom - kFirstMedal.top);
  const auto listShown = [&](const Shot& s) {
    return s.Count(kFirstMedal, gold) >= medalPixels / 2 && s.Count(kSecondMedal, bronze) >= medalPixels / 2;
  };
  Shot campaign;
  ASSERT_TRUE(ClickUntil(program, kCampaignX, kCampaignY, campaign, MenuShown, listShown))
      << "the campaign menu never showed its list";
  ASSERT_TRUE(CaptureSettled(program, campaign, listShown, [](const Shot& s) { return s.rgb; }));
  EXPECT_TRUE(campaign.Save("campaign_menu.png"));
  EXPECT_FALSE(MenuShown(campaign)) << "the main menu's panels stay in";

  // Two presses on the third row a moment apart: the mission starts through the session. The
  // game reads the mouse once a frame, so each press is held for a while, and the pair is
  // repeated (at most five times) only while the menu still shows.
  std::string focusError;
  ASSERT_TRUE(x11::Focus(program.Window(), focusError)) << focusError;
  const std::string doubleClick = "xdotool mousemove --window " + std::to_string(program.Window().id) + " " +
                                  std::to_string(kThirdRowX) + " " + std::to_string(kThirdRowY) +
                                  " mousedown 1 sleep 0.06 mouseup 1 sleep 0.08 mousedown 1 sleep 0.06 mouseup 1";
  const auto started = [](const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      if (line.rfind("Load mission ", 0) == 0) return true;
    return false;
  };
  bool loaded = false;
  for (int attempt = 0; attempt < 5 && !loaded; ++attempt) {
    ASSERT_EQ(std::system(doubleClick.c_str()), 0);
    loaded = child::WaitForLines(home.SaveFolder() / "zun.log", started, std::chrono::seconds(8), &program.Process());
    if (loaded) break;
    Shot now;
    if (!CaptureUntil(program, now, [](const Shot&) { return true; }, std::chrono::seconds(2))) break;
    if (!listShown(now)) {
      // The menu has gone: the start was taken and runs; it is waited for to the deadline.
      loaded = child::WaitForLines(home.SaveFolder() / "zun.log", started, child::kDeadline, &program.Process());
      break;
    }
  }
  if (!loaded) {
    Shot after;
    if (CaptureUntil(program, after, [](const Shot&) { return true; }, std::chrono::seconds(5)))
      after.Save("campaign_mission_not_started.png");
    const std::vector<std::string> log = program.Log();
    std::string tail;
    for (size_t i = log.size() > 15 ? log.size() - 15 : 0; i < log.size(); ++i) tail += log[i] + "\n";
    FAIL() << "the double click started no mission; the log ends:\n" << tail;
  }
  // The start's page once the menus have gone, on two pictures in a row. The pictures themselves
  // need not come to rest: once loaded, the mission's map moves (water, smoke, the camera's
  // opening flight), so only the menus' absence is asked to hold.
  const auto menusGone = [&](const Shot& s) {
    return !listShown(s) && !MenuShown(s) && s.WhiteIn(kHighscoresCaption) < 20;
  };
  Shot start;
  ASSERT_TRUE(CaptureSettled(program, start, menusGone, [&](const Shot& s) { return menusGone(s); }))
      << "the campaign menu stayed";
  EXPECT_TRUE(start.Save("campaign_mission_start.png"));
  int status = 0;
  EXPECT_TRUE(program.CloseAndWait(status));
}

}  // namespace main_menu_screens_xvfb_test
