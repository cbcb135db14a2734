// The first campaign mission in a window on a virtual display, played to its win with
// play/mission01_win.play and the pictures and clicks a player sees and gives on the way: the
// crash at the crossing in cinema bars (the smashed car standing in the crossing), then, once the
// mission is won, the succeeded screen with its three bars, a click on its Continue to the medal
// reward with the gold medal, a click on that Continue to the campaign's new-highscore dialog, and
// its Next to the local highscore list with the new row in the highlight colour. The clicks are
// the play's mouse steps, posted into the program's input. The won mission's progress is kept:
// the program started again shows in its campaign menu the mission with its gold medal and the
// next mission open below it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/app/temp_home.h"
#include "tests/frontend/menu_window_shot.h"
#include "tests/support/program_window.h"

namespace mission01_play_xvfb_test {

// A rectangle of the picture, right and bottom edges excluded.
struct Rect {
  int left, top, right, bottom;
};

// The pixels of the rectangle that pass the test.
template <class Test>
int CountIn(const eng::Image& picture, const Rect& r, Test test) {
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) count += test(picture.GetPixel(x, y)) ? 1 : 0;
  return count;
}
int AreaOf(const Rect& r) { return (r.right - r.left) * (r.bottom - r.top); }

bool Dark(const eng::Color& c) { return c.r < 24 && c.g < 24 && c.b < 24; }
// The light grey of the crashed car's body, lit.
bool CarGrey(const eng::Color& c) {
  return c.r > 150 && c.g > 150 && c.b > 140 && std::abs(c.r - c.g) < 24 && std::abs(c.g - c.b) < 40;
}
// The evaluation bars' blue.
bool BarBlue(const eng::Color& c) { return c.b > 180 && c.g > 120 && c.r < 120; }
// The gold of the medal's plate.
bool MedalGold(const eng::Color& c) { return c.r > 150 && c.r > c.g + 40 && c.b < 90; }
// The yellow of titles and of the highlighted highscore row.
bool TitleYellow(const eng::Color& c) { return c.r > 200 && c.g > 170 && c.b < 150 && c.r > c.b + 80; }

// The crash picture (1024 x 768): the cinema bars over the top and the bottom sixth, the smashed
// car in the crossing in the middle of the picture.
constexpr Rect kTopBar = {0, 0, 1024, 110};
constexpr Rect kBottomBar = {0, 660, 1024, 768};
constexpr Rect kSmashedCar = {470, 300, 560, 440};
// The succeeded screen: the starts of its three bars (time, persons, property) and its title.
constexpr Rect kBarStarts[] = {{374, 376, 420, 388}, {374, 412, 420, 424}, {374, 448, 420, 460}};
constexpr Rect kSucceededTitle = {420, 152, 604, 172};
// The medal reward: the medal's plate in its preview.
constexpr Rect kMedalPlate = {290, 275, 410, 400};
// The new-highscore dialog's title and the local list's first row (the new one).
constexpr Rect kHighscoreTitle = {370, 286, 654, 306};
constexpr Rect kFirstRow = {220, 240, 810, 258};
constexpr Rect kSecondRow = {220, 272, 810, 290};

// The play's script: the win, with the crash picture 38.5 s into the crossing's cut-scene (its
// camera has arrived over the crossing, state 7, and holds there), and the result screens.
std::string WinWithScreens() {
  std::ifstream file(std::string(ZUN_PLAY_DIR) + "/mission01_win.play");
  std::stringstream text;
  text << file.rdbuf();
  std::string script = text.str();
  const std::string crossing = "until cutscene on within 240\n";
  const size_t at = script.find(crossing);
  if (at == std::string::npos) return "";
  script.insert(at + crossing.size(), "run 38.5\nshot crash\n");
  script +=
      "run 4\nshot succeeded\nmouse click left gui MissionSucceededDialog btnContinue\n"
      "run 4\nshot medal\nmouse click left gui MedalRewardDialog btnContinue\n"
      "run 4\nshot highscore\nmouse click left gui NewCampaignHighscoreDialog btnNext\n"
      "run 4\nshot list\n";
  return script;
}

// The save folder's file as text, its zero bytes dropped (the progress is UTF-16; the entries
// read here are ASCII).
std::string ReadWide(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text;
  for (auto c = std::istreambuf_iterator<char>(file); c != std::istreambuf_iterator<char>(); ++c)
    if (*c != '\0') text += *c;
  return text;
}

// The main menu in a 1024 x 768 window: its upper panel right of the buttons and the caption of
// its last button; its campaign button; the campaign menu's rows (the first one's medal, the
// second one's name, the third row).
struct Shot : menutest::MenuShot {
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
};
constexpr int kMenuPanelX = 352, kMenuPanelY = 280;
constexpr Rect kModsCaption = {140, 696, 260, 716};
constexpr int kCampaignX = 200, kCampaignY = 202;
constexpr Rect kFirstMedal = {890, 160, 918, 188};
constexpr Rect kSecondName = {560, 214, 860, 252};
constexpr Rect kThirdName = {560, 278, 860, 312};
bool MenuShown(const Shot& s) { return s.Blue(kMenuPanelX, kMenuPanelY) && s.WhiteIn(kModsCaption) >= 20; }

TEST(Mission01PlayWindow, TheWonMissionLeadsThroughItsResultScreensAndOpensTheNextMission) {
  const std::string script = WinWithScreens();
  ASSERT_FALSE(script.empty()) << "the win play has no crossing cut-scene to wait for";
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission01_shots";
  const std::filesystem::path scriptPath = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission01_win_screens.play";
  std::ofstream(scriptPath) << script;
  apptest::TempHome home;
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindowAt(home, child::GameProgram(ZUN_BINARY), scriptPath.string(), output,
                                    8 * child::kDeadline, apptest::kPlayDrawInterval, 9000, 1024, 768);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;

  const eng::Image crash = apptest::ReadPlayPicture(output / "crash.png");
  ASSERT_EQ(crash.GetWidth(), 1024);
  ASSERT_EQ(crash.GetHeight(), 768);
  EXPECT_GT(CountIn(crash, kTopBar, Dark), AreaOf(kTopBar) * 95 / 100) << "the upper cinema bar";
  EXPECT_GT(CountIn(crash, kBottomBar, Dark), AreaOf(kBottomBar) * 95 / 100) << "the lower cinema bar";
  EXPECT_LT(CountIn(crash, {0, 200, 1024, 600}, Dark), 1024 * 400 / 10) << "the scene between the bars";
  EXPECT_GT(CountIn(crash, kSmashedCar, CarGrey), AreaOf(kSmashedCar) / 3) << "the smashed car in the crossing";

  const eng::Image succeeded = apptest::ReadPlayPicture(output / "succeeded.png");
  ASSERT_EQ(succeeded.GetWidth(), 1024);
  for (const Rect& bar : kBarStarts) EXPECT_GT(CountIn(succeeded, bar, BarBlue), AreaOf(bar) * 8 / 10) << bar.top;
  EXPECT_GT(CountIn(succeeded, kSucceededTitle, TitleYellow), 40) << "the succeeded screen's title";

  const eng::Image medal = apptest::ReadPlayPicture(output / "medal.png");
  ASSERT_EQ(medal.GetWidth(), 1024);
  EXPECT_GT(CountIn(medal, kMedalPlate, MedalGold), AreaOf(kMedalPlate) / 2) << "the gold medal";
  EXPECT_LT(CountIn(succeeded, kMedalPlate, MedalGold), AreaOf(kMedalPlate) / 10) << "not on the screen before";

  const eng::Image highscore = apptest::ReadPlayPicture(output / "highscore.png");
  ASSERT_EQ(highscore.GetWidth(), 1024);
  EXPECT_GT(CountIn(highscore, kHighscoreTitle, TitleYellow), 60) << "the new-highscore dialog's title";
  EXPECT_LT(CountIn(highscore, kMedalPlate, MedalGold), AreaOf(kMedalPlate) / 10) << "the medal reward has gone";

  const eng::Image list = apptest::ReadPlayPicture(output / "list.png");
  ASSERT_EQ(list.GetWidth(), 1024);
  EXPECT_GT(CountIn(list, kFirstRow, TitleYellow), 80) << "the new row in the highlight colour";
  EXPECT_EQ(CountIn(list, kSecondRow, TitleYellow), 0) << "one row only";

  // The campaign stored the win: mission 1 with its gold medal.
  const std::string progress = ReadWide(home.SaveFolder() / "campaignprogress.xml");
  EXPECT_NE(progress.find("<mission index=\"1\" score=\""), std::string::npos) << progress;
  EXPECT_NE(progress.find("missionmedal=\"1\""), std::string::npos) << progress;

  // Started again, the campaign menu lists the won mission with its medal and the next one.
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=1");
  environment.push_back("ZUN_FRAME_STEP=0.05");
  testsupport::ProgramWindow program(ZUN_BINARY, environment, home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());
  Shot menu;
  ASSERT_TRUE(menutest::CaptureUntil(program, menu, MenuShown)) << "the main menu never showed";
  const auto gold = [](const std::uint8_t* p) { return p[0] > 150 && p[1] * 100 > p[0] * 72 && p[2] < 80; };
  const int medalPixels = AreaOf(kFirstMedal);
  const auto listShown = [&](const Shot& s) { return s.Count(kFirstMedal, gold) >= medalPixels / 2; };
  Shot campaign;
  ASSERT_TRUE(menutest::ClickUntil(program, kCampaignX, kCampaignY, campaign, MenuShown, listShown))
      << "the campaign menu never showed the won mission's medal";
  EXPECT_TRUE(campaign.Save("mission01_campaign_menu.png"));
  EXPECT_GT(campaign.WhiteIn(kSecondName), 20) << "the next mission is open";
  EXPECT_LT(campaign.WhiteIn(kThirdName), 5) << "and none after it";
  int status = 0;
  EXPECT_TRUE(program.CloseAndWait(status));
}

}  // namespace mission01_play_xvfb_test
