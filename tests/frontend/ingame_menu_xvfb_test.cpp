// The in-game menu in the running game, in a window on a virtual display (ctest starts this test
// under zun_xvfb_run): "zun -game default/default" with a mission started on the default map;
// Escape opens the menu over the paused game (its clock stands in the log while the menu is up),
// its "savegames" button and the game files screen's "save" write a savegame into the player's
// save folder, the screen in load mode lists it with its thumbnail (the game's picture, not the
// menu's), and "menu" with its question answered OK leaves the mission for the main menu. Every
// wait has a deadline; the program is ended before the test ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/frontend/menu_window_shot.h"
#include "tests/support/program_window.h"

namespace ingame_menu_xvfb_test {

using menutest::CaptureUntil;
using menutest::Click;
using menutest::ClickUntil;

struct Rect {
  int left, top, right, bottom;
};

struct Shot : menutest::MenuShot {
  // The white caption pixels of the rectangle.
  int WhiteIn(const Rect& r) const {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) count += White(x, y) ? 1 : 0;
    return count;
  }
  // The distinct colours of the rectangle (five bits a channel).
  int ColoursIn(const Rect& r) const {
    std::set<int> colours;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const std::uint8_t* p = At(x, y);
        colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      }
    return static_cast<int>(colours.size());
  }
};

// The shipped layouts in a 1024 × 768 window. The in-game menu's box (340 × 488) is centred at
// (342, 140): its title and the captions of "savegames" and "loadgames". The game files
// screen's window (640 × 600) is centred at (192, 84): its title, its first row, its "save"
// (or "load") button and the thumbnail.
constexpr Rect kMenuTitle = {382, 158, 642, 188};
constexpr int kSaveGamesX = 512, kSaveGamesY = 292;
constexpr int kLoadGamesX = 512, kLoadGamesY = 358;
constexpr Rect kSaveGamesCaption = {402, 276, 622, 308};
constexpr Rect kFilesTitle = {212, 100, 612, 130};
constexpr int kFirstRowX = 383, kFirstRowY = 174;
constexpr int kSaveX = 687, kSaveY = 514;
constexpr Rect kThumb = {568, 148, 810, 306};
// The game files screen's "back"; the in-game menu's "menu"; the notice's OK;
// the main menu's upper panel and the caption of its last button.
constexpr int kBackX = 687, kBackY = 634;
constexpr int kMainMenuX = 512, kMainMenuY = 490;
constexpr int kNoticeOkX = 417, kNoticeOkY = 449;
constexpr int kMenuPanelX = 352, kMenuPanelY = 280;
constexpr Rect kModsCaption = {140, 696, 260, 716};
// Where the thumbnail would show the in-game menu's box below the objectives window.
constexpr Rect kThumbMenu = {647, 200, 730, 280};

bool HasLine(const std::vector<std::string>& log, const std::string& text) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The game times the menu's log lines give, in order ("opened" or "closed").
std::vector<std::string> MenuTimes(const std::vector<std::string>& log, const std::string& what) {
  std::vector<std::string> times;
  const std::string key = "CTrvMainMenuInGame: " + what + " at game time ";
  for (const std::string& line : log) {
    const size_t at = line.find(key);
    if (at != std::string::npos) times.push_back(line.substr(at + key.size()));
  }
  return times;
}

std::vector<std::filesystem::path> Savegames(const apptest::TempHome& home) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(home.SaveFolder(), error))
    if (entry.path().extension() == ".ksv" && entry.path().filename() != "autosave.ksv") found.push_back(entry.path());
  return found;
}

bool GameShown(const Shot& s) {
  int amber = 0;
  for (int y = 12; y < 32; ++y)
    for (int x = 482; x < 500; ++x) {
      const std::uint8_t* p = s.At(x, y);
      amber += p[0] > 150 && p[0] > p[1] + 40 && p[2] < 90 ? 1 : 0;
    }
  return amber > 100 && s.ColoursIn({0, 300, 1024, 600}) > 200;
}
// The game files screen's pale window rim at its left edge (the objectives' white text lies
// where its title does).
bool FilesFrame(const Shot& s) {
  const std::uint8_t* p = s.At(198, 400);
  return p[1] > 100 && p[2] > 150;
}
// The notice's window rim left of the in-game menu.
bool NoticeShown(const Shot& s) {
  const std::uint8_t* rim = s.At(288, 380);
  return rim[2] > 170 && rim[2] > rim[0] + 70 && rim[1] > 120;
}
bool MainMenuShown(const Shot& s) { return s.Blue(kMenuPanelX, kMenuPanelY) && s.WhiteIn(kModsCaption) >= 20; }
// The in-game menu: its pale frame's left rim and its white captions (the road's white marks and
// the objectives' text lie where the captions do).
bool MenuShown(const Shot& s) {
  const std::uint8_t* rim = s.At(348, 400);
  return rim[1] > 160 && rim[2] > 200 && s.WhiteIn(kMenuTitle) >= 30 && s.WhiteIn(kSaveGamesCaption) >= 30;
}
bool FilesShown(const Shot& s) { return s.WhiteIn(kFilesTitle) >= 30 && FilesFrame(s) && !MenuShown(s); }

// Presses Escape until the in-game menu shows (the first presses may come while the game still
// starts).
// The in-game menu's logged states in order: true where it opened, false where it closed.
std::vector<bool> MenuStates(const testsupport::ProgramWindow& program) {
  std::vector<bool> states;
  for (const std::string& line : program.Log()) {
    if (line.find("CTrvMainMenuInGame: opened") != std::string::npos) states.push_back(true);
    if (line.find("CTrvMainMenuInGame: closed") != std::string::npos) states.push_back(false);
  }
  return states;
}

// Escape toggles the menu: a press a loaded game takes late must not be followed by one that
// closes it again, so Escape is pressed only while the log says the menu is closed, and each
// press waits for the game to answer before the next.
bool OpenMenu(testsupport::ProgramWindow& program, Shot& shot) {
  std::string error;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const std::vector<bool> states = MenuStates(program);
    if (!states.empty() && states.back()) return CaptureUntil(program, shot, MenuShown, std::chrono::seconds(20));
    if (!x11::Focus(program.Window(), error)) return false;
    if (std::system("xdotool key --delay 50 Escape") != 0) return false;
    for (const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         MenuStates(program).size() == states.size() && std::chrono::steady_clock::now() < wait;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!program.Process().IsRunning()) return false;
  }
  return false;
}

TEST(IngameMenuWindow, EscapeOpensTheMenuOverThePausedGameWhoseSaveTheLoadScreenLists) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_SKIP_INTRO=1");
  env.push_back("ZUN_TEST_EXEC_MAP=mission default/default");
  const std::filesystem::path logFile = home.SaveFolder() / "zun.log";
  testsupport::ProgramWindow program(ZUN_BINARY, env, logFile, {"-game", "default/default"});
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(child::WaitForLines(
      logFile, [](const std::vector<std::string>& lines) { return HasLine(lines, "Loading Map 'mod:/Maps/default/default.zqm'"); },
      child::kDeadline, &program.Process()));

  // The game is drawn: the top panel's amber open button over the map.
  Shot game;
  ASSERT_TRUE(CaptureUntil(program, game, GameShown)) << "the game was never drawn";
  Shot menu;
  ASSERT_TRUE(OpenMenu(program, menu)) << "Escape never opened the in-game menu";
  EXPECT_TRUE(menu.Save("ingame_menu.png"));

  // "savegames", then "save" on the new row, which is selected.
  Shot files;
  std::string error;
  ASSERT_TRUE(x11::Focus(program.Window(), error)) << error;
  ASSERT_TRUE(ClickUntil(program, kSaveGamesX, kSaveGamesY, files, MenuShown, FilesShown))
      << "the game files screen never showed";
  EXPECT_TRUE(files.Save("ingame_game_files_save.png"));
  const auto written = [&] { return !Savegames(home).empty(); };
  ASSERT_TRUE(program.RepeatUntil([&] { (void)Click(program, kSaveX, kSaveY); }, written))
      << "no savegame was written to " << home.SaveFolder();
  const std::vector<std::filesystem::path> saved = Savegames(home);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].filename(), "savegame00.ksv");

  // The menu again, then "loadgames": the row of the save and its thumbnail.
  ASSERT_TRUE(OpenMenu(program, menu)) << "Escape never opened the in-game menu again";
  ASSERT_TRUE(ClickUntil(program, kLoadGamesX, kLoadGamesY, files, MenuShown, FilesShown))
      << "the game files screen never showed in load mode";
  // Clicking the row again only selects it again.
  Shot listed;
  const bool thumbnail = program.RepeatUntil([&] { (void)Click(program, kFirstRowX, kFirstRowY, 0.1); }, [&] {
    return CaptureUntil(
        program, listed, [](const Shot& s) { return FilesShown(s) && s.ColoursIn(kThumb) >= 40; },
        std::chrono::milliseconds(1500));
  });
  EXPECT_TRUE(listed.Save("ingame_game_files_load.png"));
  ASSERT_TRUE(thumbnail) << "the saved game's thumbnail never showed";
  // The picture is the game's, taken as the menu opened: no navy menu box in its middle.
  int navy = 0;
  for (int y = kThumbMenu.top; y < kThumbMenu.bottom; ++y)
    for (int x = kThumbMenu.left; x < kThumbMenu.right; ++x) {
      const std::uint8_t* p = listed.At(x, y);
      navy += p[2] > p[0] + 40 && p[2] > p[1] + 20 && p[0] < 70 ? 1 : 0;
    }
  EXPECT_LT(navy, 200) << "the thumbnail shows the menu over the game";

  // Back to the game, the menu once more, and "menu" with the question answered OK: the mission
  // ends and the main menu shows, the program runs on.
  const bool back = ClickUntil(program, kBackX, kBackY, files, FilesShown,
                               [](const Shot& s) { return !FilesFrame(s) && !MenuShown(s); });
  if (!back) {
    EXPECT_TRUE(files.Save("ingame_game_files_back.png"));
  }
  ASSERT_TRUE(back) << "the game files screen did not go back to the game";
  ASSERT_TRUE(OpenMenu(program, menu)) << "Escape never opened the in-game menu a third time";
  // The question (its window's rim left of the menu); a press that came too early is repeated,
  // and once the question shows the point lies on its window.
  Shot question;
  ASSERT_TRUE(program.RepeatUntil([&] { (void)Click(program, kMainMenuX, kMainMenuY); }, [&] {
    return CaptureUntil(program, question, NoticeShown, std::chrono::milliseconds(50));
  })) << "the leave question never showed";
  EXPECT_TRUE(question.Save("ingame_menu_leave_question.png"));
  Shot mainMenu;
  const bool left = program.RepeatUntil([&] { (void)Click(program, kNoticeOkX, kNoticeOkY); }, [&] {
    return CaptureUntil(program, mainMenu, MainMenuShown, std::chrono::milliseconds(50));
  });
  EXPECT_TRUE(mainMenu.Save("ingame_menu_left.png"));
  if (!left) {
    const std::vector<std::string> lines = program.Log();
    std::string tail;
    for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
    ADD_FAILURE() << "the main menu never showed after leaving the mission; the log ends:\n" << tail;
    return;
  }
  EXPECT_TRUE(program.Process().IsRunning());

  const std::vector<std::string> log = program.Log();
  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The clock stood while the menu was up: each closing gives the time of its opening.
  const std::vector<std::string> opened = MenuTimes(log, "opened");
  const std::vector<std::string> closed = MenuTimes(log, "closed");
  ASSERT_GE(opened.size(), 2u);
  ASSERT_GE(closed.size(), 2u);
  EXPECT_EQ(opened[0], closed[0]);
  EXPECT_EQ(opened[1], closed[1]);
  EXPECT_NE(opened[0], opened[1]) << "the game did not run between the two openings";
  EXPECT_FALSE(HasLine(log, "missing element"));
  EXPECT_FALSE(HasLine(log, "could not be saved"));
}

}  // namespace ingame_menu_xvfb_test
