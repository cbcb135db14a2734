// The freeplay menus, the freeplay highscore screen, the freeplay result screens and the quit
// dialog on the shipped layouts, with the main menu's neighbours replaced by ones that record
// the freeplay starts, a game session without a map and a temporary save folder for the
// highscore lists.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/fsnative.h"
#include "baselib/stringtable.h"
#include "baselib/text_format.h"
#include "game/session/game.h"
#include "game/session/highscores.h"
#include "game/session/mp_player_info.h"
#include "gui/frontend/freeplay_highscore.h"
#include "gui/frontend/freeplay_menus.h"
#include "gui/frontend/freeplay_results.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/highscore_dialogs.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace freeplay_menu_test {

namespace fs = std::filesystem;
namespace ti = TRVInterface;

// The returned string is built while the temporary from ToNarrow() still lives, so no pointer into
// it leaves the function.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// The main menu's neighbours without music, cursor or running game; freeplay starts recorded.
class StartRecorder final : public CTrvMainMenuNeighbours {
 public:
  void PauseMusicPlayer() override {}
  void ResumeMusicPlayer() override {}
  bool StartMenuMusic(const char16_t* /*url*/) override { return true; }
  void StopMenuMusic() override {}
  bool IsMenuMusicPlaying() const override { return false; }
  bool IsCursorShown() const override { return true; }
  void ShowCursor(bool /*shown*/) override {}
  bool IsSinglePlayerGameRunning() const override { return false; }
  bool IsGamePaused() const override { return false; }
  bool IsPausePageShown() const override { return false; }
  void PauseSupervisorVideo() override {}
  void ResumeSupervisorVideo() override {}
  void SleepTutorialInstruction() override {}
  void WakeTutorialInstruction() override {}
  TrvSaveFacts GetSaveFacts() const override { return {}; }
  bool CaptureScreen(eng::Image& /*picture*/) override { return false; }
  bool IsProgramRunning() const override { return true; }
  // One start becomes one string of kind, blank and map file, such as "1 Pelan_fpx.zqm". Comparing
  // the whole vector therefore checks the number of starts, their order and both arguments at
  // once.
  void StartFreeplay(int32_t startKind, const BLWString& map) override {
    starts.push_back(std::to_string(startKind) + " " + Narrow(map));
  }
  std::vector<std::string> starts;
};

CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }

// Sets up the global state the screens read (settings, save path, time source, neighbours, menu
// makers, hooks) and puts it back afterwards, so that one test's choices don't reach the next.
// Derived fixtures and tests drive the screens through Frame, Settle and Send.
class FreeplayScreensTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    root = testsupport::MakeTempFolder("zun-freeplaymenu");
    ASSERT_FALSE(root.empty());
    savePath = fs_savepath.GetWString();
    fs_savepath.SetWString(FSWideFromNative((root.string() + "/").c_str()).c_str());
    // The name cache is cleared whenever fs_savepath changes, here and again in TearDown.
    FSClearNameCache();
    // The menus write these settings as soon as a switch is clicked, so the values from before the
    // test are kept for TearDown.
    endless = tpelan_freeplay_endless.GetBool();
    trainingPelan = tpelan_freeplay_training.GetBool();
    trainingKalen = tkalen_freeplay_training.GetBool();
    tpelan_freeplay_endless = true;
    tpelan_freeplay_training = false;
    tkalen_freeplay_training = false;
    // The game is there before the menus are created and is dropped only after they are destroyed.
    game = std::make_unique<Game>();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    // UI time now moves only through Frame. The source is a member of this fixture, so TearDown
    // has to take the pointer out again before the fixture goes; the same holds for the neighbours
    // below.
    UISetTimeSource(&time);
    CTrvMainMenu::SetNeighbours(&neighbours);
    ti::MenuMakers makers;
    // The maker has to be registered before CreateMenus runs.
    makers.mainMenu = &MakeMainMenu;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    FrontEnd::InstallFreeplayScreenHooks(true);
  }
  void TearDown() override {
    // Takes things down roughly in reverse: hooks and screens first, then the menus, then the
    // neighbours, time source and game they were built on. GoogleTest also runs this when SetUp
    // stopped at a failed assertion.
    FrontEnd::InstallFreeplayScreenHooks(false);
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    CTrvMainMenu::SetNeighbours(nullptr);
    // No earlier value is kept for this flag; it simply goes back to false, because a test may
    // leave it on.
    tvkalen_mode_active = false;
    tpelan_freeplay_endless = endless;
    tpelan_freeplay_training = trainingPelan;
    tkalen_freeplay_training = trainingKalen;
    UISetTimeSource(nullptr);
    game.reset();
    fs_savepath.SetWString(savePath);
    FSClearNameCache();
    UILayoutFixture::TearDown();
    // The folder goes last, when the save path no longer points into it. The root is empty if
    // SetUp stopped before making the folder, and then there is nothing to remove.
    if (!root.empty()) testsupport::RemoveTree(root);
  }

  // Time advances before the update, so the update already sees the new time. With the default
  // step, 60 calls make 0.6 seconds of UI time, however long they really take.
  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    UpdateUI();
  }
  // Frames until the screen's waiting action has run (at most three seconds).
  void Settle(CTrvMenuScreen& screen) {
    // The limit is 300 frames of 0.01 seconds in UI time. An action still waiting after that is
    // recorded as a failure, but the test goes on.
    for (int i = 0; i < 300 && screen.IsActionPending(); ++i) Frame();
    EXPECT_FALSE(screen.IsActionPending());
  }
  // Passes the event straight to the screen's HandleEvent, with no mouse position involved, and
  // returns whether the screen took it. It doesn't look at whether the button is disabled; tests
  // check that with Disabled. An unknown name fails the test and is not passed on as a null
  // sender.
  static bool Send(CTrvBaseWindow& screen, const char* name, int code = kUIEventClick) {
    UIEvent event;
    event.code = code;
    event.sender = screen.FindElement(name);
    EXPECT_NE(event.sender, nullptr) << name;
    return event.sender != nullptr && screen.HandleEvent(event);
  }
  static std::string Text(CTrvBaseWindow& screen, const char* name) {
    auto* text = dynamic_cast<UIStaticText*>(screen.FindElement(name));
    if (text == nullptr) return "(missing)";
    // A string id wins over plain text, so tests can compare ids such as "ID_TRAINING_OFF"
    // whatever the language, while texts set directly, such as "00:00:00", come back as they are.
    return Narrow(text->GetTextId().IsEmpty() ? text->GetText() : text->GetTextId());
  }
  static bool Disabled(CTrvBaseWindow& screen, const char* name) {
    auto* button = dynamic_cast<UIGeneralButton*>(screen.FindElement(name));
    // The answer is also false for a missing element or one that is not a UIGeneralButton.
    return button != nullptr && button->IsDisabled();
  }
  // The list file of the kind, players and map with entries of these scores.
  void WriteList(int32_t kind, int32_t players, int32_t map, const std::vector<int32_t>& scores) {
    // Loading first means the new scores join those already in the file: writing three scores and
    // later one more gives a list of four. A test that wants a fresh list has to remove the file
    // before.
    EHighscoreList list;
    list.Load(kind, players, map);
    for (size_t i = 0; i < scores.size(); ++i)
      list.AddEntry(BLWString(("player" + std::to_string(i)).c_str()), scores[i], 60);
    // A failed assertion here only leaves this helper; the calling test carries on.
    ASSERT_TRUE(list.Save());
  }

  fs::path root;
  BLWString savePath;
  bool endless = true, trainingPelan = false, trainingKalen = false;
  std::unique_ptr<Game> game;
  // Stands still between calls of Frame.
  UIManualTimeSource time;
  StartRecorder neighbours;
};

// ---------------------------------------------------------------------------------------------
// The freeplay menus

class FreeplayMenuTest : public FreeplayScreensTest {
 protected:
  CTrvFreeplayMenu& Open(bool kalen) {
    CTrvFreeplayMenu& menu = FrontEnd::GetFreeplayMenu(kalen);
    menu.ShowDialog();
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. The last
    // printed line is added as a hint to the cause.
    EXPECT_TRUE(menu.IsOpen()) << (Printed().empty() ? "" : Printed().back());
    // 0.6 seconds of UI time for the panels to come in before a test clicks anything.
    for (int i = 0; i < 60; ++i) Frame();
    return menu;
  }
  // Turns the bitmap's address into text, so two equal results mean the same bitmap object, not
  // merely the same picture. "none" stands for a missing button or a state without an image.
  static std::string NormalImage(CTrvBaseWindow& menu, const char* name) {
    auto* button = dynamic_cast<UIGeneralButton*>(menu.FindElement(name));
    const ScreenBitmap* image = button != nullptr ? button->GetRecord(kUIStateNormal).image : nullptr;
    return image != nullptr ? "image@" + std::to_string(reinterpret_cast<uintptr_t>(image)) : "none";
  }
};

TEST_F(FreeplayMenuTest, OpensEndlessWithoutTrainingAndTheModeChosenInOneMenuShowsInTheOther) {
  CTrvFreeplayMenu& pelan = Open(false);
  ASSERT_TRUE(pelan.IsOpen());
  // These are the values SetUp stored: endless on, training off.
  EXPECT_EQ(Text(pelan, "textGameModeToggle"), "ID_GAMEMODE_FREEPLAY");
  EXPECT_EQ(Text(pelan, "textTrainingToggle"), "ID_TRAINING_OFF");
  EXPECT_TRUE(Disabled(pelan, "btnOk"));
  EXPECT_TRUE(Disabled(pelan, "btnHighscore"));
  // The mode and the training switch, each stored at once.
  EXPECT_TRUE(Send(pelan, "btnToggleRight"));
  EXPECT_EQ(Text(pelan, "textGameModeToggle"), "ID_GAMEMODE_CHALLENGE");
  EXPECT_FALSE(tpelan_freeplay_endless.GetBool());
  EXPECT_TRUE(Send(pelan, "btnTrainingLeft"));
  EXPECT_EQ(Text(pelan, "textTrainingToggle"), "ID_TRAINING_ON");
  EXPECT_TRUE(tpelan_freeplay_training.GetBool());
  // Each of the two menus has a training setting of its own; the click in the Pelan menu must
  // leave the Kalen one alone.
  EXPECT_FALSE(tkalen_freeplay_training.GetBool());
  EXPECT_TRUE(pelan.IsTrainingEnabled());
  pelan.Close();
  // The other menu shares the mode, not the training switch; a map is not remembered.
  CTrvFreeplayMenu& kalen = Open(true);
  EXPECT_EQ(Text(kalen, "textGameModeToggle"), "ID_GAMEMODE_CHALLENGE");
  EXPECT_EQ(Text(kalen, "textTrainingToggle"), "ID_TRAINING_OFF");
  // The Kalen menu can start without a map being chosen, unlike the Pelan menu above.
  EXPECT_FALSE(Disabled(kalen, "btnOk"));
  kalen.Close();
  CTrvFreeplayMenu& again = Open(false);
  EXPECT_EQ(Text(again, "textGameModeToggle"), "ID_GAMEMODE_CHALLENGE");
  EXPECT_EQ(Text(again, "textTrainingToggle"), "ID_TRAINING_ON");
  // 0 means no map is chosen, which is why the start is disabled again below.
  EXPECT_EQ(again.GetChosenMap(), 0);
  EXPECT_TRUE(Disabled(again, "btnOk"));
}

TEST_F(FreeplayMenuTest, ADoubleClickOnAThumbnailOrButtonStartsThatMapOnceThePanelsHaveLeft) {
  struct Case {
    const char* element;
    bool challenge;
    const char* start;
  };
  // The number at the front of the expected start is the mode: 0 for endless, 1 for challenge.
  // Thumbnail 3 in endless mode thus gives "0 Pelan_fp3.zqm".
  const Case cases[] = {
      {"mapThumb3", false, "0 Pelan_fp3.zqm"},
      {"mapButtonOstrel1", true, "1 Pelan_fpx.zqm"},
      {"mapThumb1", true, "1 Pelan_fp1.zqm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // The recorder lives as long as the fixture, so starts from the case before have to go first.
    neighbours.starts.clear();
    tpelan_freeplay_endless = !c.challenge;
    CTrvFreeplayMenu& menu = Open(false);
    EXPECT_TRUE(Send(menu, c.element, kUIEventDoubleClick));
    // The double click only leaves an action waiting; Settle below runs the frames that carry it
    // out.
    EXPECT_TRUE(menu.IsActionPending());
    EXPECT_TRUE(neighbours.starts.empty()) << "nothing starts before the panels have left";
    Settle(menu);
    // Comparing with a one-element vector also catches a second start from the same double click.
    EXPECT_EQ(neighbours.starts, std::vector<std::string>{c.start});
    EXPECT_FALSE(menu.IsOpen());
  }
}

TEST_F(FreeplayMenuTest, ChoosingAMapExchangesOnlyTheChangedButtonsImagesAndEnablesTheStart) {
  CTrvFreeplayMenu& menu = Open(false);
  // Taken before any choice, to compare with after the buttons have changed and changed back.
  const std::string normal2 = NormalImage(menu, "mapButton2");
  const std::string normal3 = NormalImage(menu, "mapButton3");
  EXPECT_TRUE(Send(menu, "mapButton2"));
  const std::string chosen2 = NormalImage(menu, "mapButton2");
  EXPECT_NE(chosen2, normal2);
  EXPECT_EQ(menu.GetChosenMap(), 2);
  // The start comes on in the next frame, and the chosen button shows pressed.
  EXPECT_TRUE(Disabled(menu, "btnOk"));
  // The click itself leaves the start button as it was; the next update enables it.
  Frame();
  EXPECT_FALSE(Disabled(menu, "btnOk"));
  EXPECT_FALSE(Disabled(menu, "btnHighscore"));
  Frame();
  EXPECT_EQ(dynamic_cast<UIGeneralButton*>(menu.FindElement("mapButton2"))->GetState(), kUIStatePressed);
  // The same map again (its thumbnail too) changes nothing.
  EXPECT_TRUE(Send(menu, "mapButton2"));
  EXPECT_TRUE(Send(menu, "mapThumb2"));
  EXPECT_EQ(NormalImage(menu, "mapButton2"), chosen2);
  // Map 3 gives map 2 its images back.
  EXPECT_TRUE(Send(menu, "mapThumb3"));
  // The very same bitmap as before the first click, not just a similar one.
  EXPECT_EQ(NormalImage(menu, "mapButton2"), normal2);
  EXPECT_NE(NormalImage(menu, "mapButton3"), normal3);
  EXPECT_EQ(menu.GetChosenMap(), 3);
  // OK starts the chosen map (a frame after the panels have left).
  Frame();
  EXPECT_TRUE(Send(menu, "btnOk2"));
  // Waits for the recorded start itself and not for IsActionPending, since the start comes a frame
  // after the panels have left. The frame limit keeps a missing start from looping forever.
  for (int i = 0; i < 300 && neighbours.starts.empty(); ++i) Frame();
  EXPECT_EQ(neighbours.starts, std::vector<std::string>{"0 Pelan_fp3.zqm"});
}

TEST_F(FreeplayMenuTest, TheHighscoreButtonOpensTheChosenMapsListOfTheModeAndItsBackReturns) {
  CTrvFreeplayMenu& menu = Open(false);
  // SetUp chose endless, and with two modes the left arrow leads to challenge just as the right
  // one does. That is the kind 1 expected below.
  EXPECT_TRUE(Send(menu, "btnToggleLeft"));
  EXPECT_TRUE(Send(menu, "mapButton3"));
  Frame();
  EXPECT_TRUE(Send(menu, "btnHighscore"));
  Settle(menu);
  EXPECT_FALSE(menu.IsOpen());
  CTrvFreeplayHighscore& screen = FrontEnd::GetFreeplayHighscore();
  ASSERT_TRUE(screen.IsOpen());
  EXPECT_EQ(screen.GetMap(), 3);
  EXPECT_EQ(screen.GetKind(), 1);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_TRUE(Send(screen, "btnMainMenu2"));
  // Settling the highscore screen is what brings the freeplay menu back, since its back button
  // also works through a waiting action.
  Settle(screen);
  EXPECT_FALSE(screen.IsOpen());
  EXPECT_TRUE(menu.IsOpen());
}

TEST_F(FreeplayMenuTest, TrainingNeverAppliesInAMultiplayerState) {
  // Both switches are on, so in the loops below only the session kind can turn training off: kind
  // 0 gives true in either mode, the others false.
  tpelan_freeplay_training = true;
  tkalen_freeplay_training = true;
  for (const bool kalen : {false, true}) {
    tvkalen_mode_active = kalen;
    for (const int kind : {0, 2, 3, 5, 7, 8}) {
      game->SetSessionKindValue(kind);
      EXPECT_EQ(FrontEnd::IsFreeplayTrainingEnabled(), kind == 0) << "kind " << kind << (kalen ? " Kalen" : "");
    }
  }
  // Back in kind 0, with the Pelan switch still on and only the Kalen one off: in Kalen mode the
  // Kalen switch alone decides.
  game->SetSessionKindValue(0);
  tkalen_freeplay_training = false;
  tvkalen_mode_active = true;
  EXPECT_FALSE(FrontEnd::IsFreeplayTrainingEnabled());
}

// ---------------------------------------------------------------------------------------------
// The highscore screen

TEST_F(FreeplayScreensTest, TheHighscoreScreenShowsTheKindsListAndReloadsItAtEachSwitch) {
  WriteList(1, 1, 2, {500, 400, 300});
  // Eleven scores for a list that keeps ten: the lowest, 2, drops out, and the count after the
  // switch to endless is 10.
  WriteList(0, 1, 2, {1234567, 20, 10, 9, 8, 7, 6, 5, 4, 3, 2});
  CTrvFreeplayHighscore& screen = FrontEnd::GetFreeplayHighscore();
  screen.Show(2, 1, 1);
  ASSERT_TRUE(screen.IsOpen()) << (Printed().empty() ? "" : Printed().back());
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_TRUE(Disabled(screen, "btnShowChallenge"));
  EXPECT_FALSE(Disabled(screen, "btnShowEndless"));
  EXPECT_EQ(Text(screen, "textTitle"), Narrow(BLLookupText(BLWString("ID_FP_TITLE_MAP2"))) + " - " +
                                           Narrow(BLLookupText(BLWString("ID_SINGLEPLAYER_RANKING_CHALLENGE"))));
  // A row counts as awake only if its name, rank and score all are, and as hidden only if all
  // three sleep. A half-shown row therefore fails both checks.
  const auto rowAwake = [&](int k) {
    UIElement* row = screen.FindElement(("player" + std::to_string(k)).c_str());
    return row != nullptr && !row->FindElement("textName")->IsSleeping() && !row->FindElement("textRank")->IsSleeping() &&
           !row->FindElement("textScore")->IsSleeping();
  };
  const auto rowHidden = [&](int k) {
    UIElement* row = screen.FindElement(("player" + std::to_string(k)).c_str());
    return row != nullptr && row->FindElement("textName")->IsSleeping() && row->FindElement("textRank")->IsSleeping() &&
           row->FindElement("textScore")->IsSleeping();
  };
  // The challenge list has three entries, so rows 0 to 2 are awake and rows 3 to 9 hidden.
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(k < 3 ? rowAwake(k) : rowHidden(k)) << k;
  // The kind shown already: nothing happens.
  const int32_t fills = screen.GetFillCount();
  EXPECT_TRUE(Send(screen, "btnShowChallenge2"));
  EXPECT_FALSE(screen.IsActionPending());
  // To endless and back: each switch reads the list again.
  EXPECT_TRUE(Send(screen, "btnShowEndless"));
  Settle(screen);
  EXPECT_EQ(screen.GetKind(), 0);
  EXPECT_EQ(screen.GetFillCount(), fills + 1);
  EXPECT_TRUE(Disabled(screen, "btnShowEndless"));
  EXPECT_EQ(screen.GetList().GetCount(), 10);
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(rowAwake(k)) << k;
  auto* best = dynamic_cast<UIStaticText*>(screen.FindElement("player0")->FindElement("textScore"));
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(Narrow(best->GetText()), "1.234.567");
  // Written while the endless list is on show. The file then holds 500, 400, 300 and 900, so a
  // count of 4 below proves that the list was read again.
  WriteList(1, 1, 2, {900});
  EXPECT_TRUE(Send(screen, "btnShowChallenge"));
  Settle(screen);
  EXPECT_EQ(screen.GetFillCount(), fills + 2);
  EXPECT_EQ(screen.GetList().GetCount(), 4);
}

TEST_F(FreeplayScreensTest, AnUnknownMapOrKindLeavesItsPartOfTheTitleEmpty) {
  const std::string challenge = Narrow(BLLookupText(BLWString("ID_SINGLEPLAYER_RANKING_CHALLENGE")));
  // Maps 0 and 6 have no title, yet the separator stays. In the last check it is the other way
  // round: map 5 has a title and kind 2 has none.
  EXPECT_EQ(Narrow(CTrvFreeplayHighscore::MakeTitle(0, 1)), " - " + challenge);
  EXPECT_EQ(Narrow(CTrvFreeplayHighscore::MakeTitle(6, 1)), " - " + challenge);
  EXPECT_EQ(Narrow(CTrvFreeplayHighscore::MakeTitle(5, 2)), Narrow(BLLookupText(BLWString("ID_FP_TITLE_MAP_KALEN"))) + " - ");
}

// ---------------------------------------------------------------------------------------------
// The result screens

TEST(FreeplayPlayTime, ShowsHoursMinutesAndSecondsWithMoreHourDigitsPastNinetyNine) {
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. 3600 * 1000 + 61 shows that the hours grow
  // past two digits while minutes and seconds keep two, and a negative time counts as zero.
  const struct {
    int32_t seconds;
    const char* text;
  } cases[] = {{3725, "01:02:05"}, {0, "00:00:00"}, {59, "00:00:59"}, {360000, "100:00:00"}, {3600 * 1000 + 61, "1000:01:01"}, {-5, "00:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(Narrow(FormatFreeplayPlayTime(c.seconds)), c.text) << c.seconds;
}

TEST_F(FreeplayScreensTest, ContinueLeadsToTheNameEntryOnlyWhenThePointsEnterTheList) {
  struct Case {
    const char* name;
    std::vector<int32_t> scores;
    bool entry;
  };
  // The game has no points. That still enters a list with a free place, such as the one with nine
  // entries, but not a full list of ten whose last score is 1.
  const Case cases[] = {
      {"an empty list", {}, true},
      {"nine entries", {9, 8, 7, 6, 5, 4, 3, 2, 1}, true},
      {"ten entries, the last above the game", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialogs are shared objects, so one left showing by the case before would spoil the
    // checks below.
    FrontEnd::CloseHighscoreDialogs();
    // WriteList adds to an existing file; without this the third case would join its ten scores to
    // the nine of the second.
    testsupport::RemoveTree(root / "highscores");
    // For the empty case no file is written at all, so the screen also has to cope with a missing
    // list.
    if (!c.scores.empty()) WriteList(0, 1, game->GetMapVariant(), c.scores);
    game->SetTickCount(0);
    CTrvFreeplayFinished& finished = FrontEnd::GetFreeplayFinished();
    finished.Show();
    ASSERT_TRUE(finished.IsOpen()) << (Printed().empty() ? "" : Printed().back());
    EXPECT_EQ(Text(finished, "textTime"), "00:00:00");
    EXPECT_EQ(finished.GetList().GetCount(), static_cast<int32_t>(c.scores.size()));
    EXPECT_TRUE(Send(finished, "btnContinue"));
    // The screen counts as gone when it is closed or when it is open but asleep.
    EXPECT_FALSE(finished.IsOpen() && !finished.IsSleeping());
    EXPECT_EQ(CTrvNewHighscore::Get().IsShowing(), c.entry);
    EXPECT_EQ(CTrvShowLocalHighscore::Get().IsShowing(), !c.entry);
    if (!c.entry) {
      // The local list of the game's mode, players and map, with no row highlighted.
      const CTrvShowLocalHighscore& local = CTrvShowLocalHighscore::Get();
      for (int i = 0; i < CTrvHighscoreDialog::kRows; ++i) {
        // Sleeping rows hold no entry, so their colour doesn't matter.
        if (local.GetRow(i).name->IsSleeping()) continue;
        EXPECT_NE(local.GetRow(i).name->GetTextColor(), local.GetHighlightColour()) << "row " << i;
      }
    }
    // The screen may only be asleep at this point; closing it lets the next case start from a
    // closed one.
    finished.Close();
  }
}

TEST_F(FreeplayScreensTest, TheFailedScreenShowsTitleReasonAndTheTicksInWholeSeconds) {
  const float tick = Game::GetClockTickLength();
  ASSERT_GT(tick, 0.0f);
  const auto perSecond = static_cast<int32_t>(std::lround(1.0f / tick));
  // One tick short of the next full second, to show that the time is cut and not rounded. If a
  // tick were 0.05 seconds, this would be 3725 * 20 + 19 = 74519 ticks, or 3725.95 seconds, still
  // shown as 01:02:05.
  game->SetTickCount(3725 * perSecond + perSecond - 1);
  CTrvFreeplayFailed& failed = FrontEnd::GetFreeplayFailed();
  failed.Show(BLWString("ID_CHALLENGE_LOST_CONTROL"), BLWString("ID_FREEPLAY_MISSION_FINISHED"));
  ASSERT_TRUE(failed.IsOpen()) << (Printed().empty() ? "" : Printed().back());
  EXPECT_EQ(Text(failed, "textTitle"), "ID_CHALLENGE_LOST_CONTROL");
  EXPECT_EQ(Text(failed, "textReason"), "ID_FREEPLAY_MISSION_FINISHED");
  EXPECT_EQ(Text(failed, "textTime"), "01:02:05");
  EXPECT_EQ(Text(failed, "textPoints"), "0");
  // The quit dialog does not open over a result screen.
  ti::gFreeplayQuit->OpenQuit();
  ti::gFreeplayQuit->HideDialog();
  EXPECT_TRUE(ti::GetFreeplayScreenHooks().isResultUp());
  EXPECT_TRUE(Send(failed, "btnContinue"));
  // No list file was written in this test, so even 0 points find a place and the name entry comes
  // up.
  EXPECT_TRUE(CTrvNewHighscore::Get().IsShowing());
  EXPECT_FALSE(ti::GetFreeplayScreenHooks().isResultUp());
}

TEST(FreeplayMPScoreRank, TakesTheMostStarsFirstAndTheLowerSlotOnEqualStars) {
  // The order lists slots from best to worst, filled up with -1. For 5, 7, 7 the slots 1 and 2
  // tie, the lower one goes first and slot 0 follows: 1, 2, 0, -1. In the third case slot 1 has
  // the most stars but is inactive, so it is left out.
  const struct {
    const char* name;
    std::array<int32_t, 4> stars;
    std::array<bool, 4> active;
    std::array<int, 4> order;
    int ranked;
  } cases[] = {
      {"5, 7, 7", {5, 7, 7, 0}, {true, true, true, false}, {1, 2, 0, -1}, 3},
      {"all equal", {3, 3, 3, 3}, {true, true, true, true}, {0, 1, 2, 3}, 4},
      {"an inactive best", {1, 9, 2, 0}, {true, false, true, true}, {2, 0, 3, -1}, 3},
      {"nobody", {1, 2, 3, 4}, {false, false, false, false}, {-1, -1, -1, -1}, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value that no case expects, so a count that Rank fails to write is noticed even
    // when nobody is ranked.
    int ranked = -1;
    EXPECT_EQ(CTrvFreeplayMPScore::Rank(c.stars, c.active, ranked), c.order) << c.name;
    EXPECT_EQ(ranked, c.ranked) << c.name;
  }
}

TEST_F(FreeplayScreensTest, TheMultiplayerRankingHidesTheRowsBeyondThePlayers) {
  // Slots 1 and 2 tie with 7 stars ahead of the host's 5, so the rows read second, third, host.
  const int32_t stars[] = {5, 7, 7};
  const char* names[] = {"host", "second", "third"};
  for (int slot = 0; slot < 3; ++slot) {
    MPPlayerInfo* player = game->GetPlayer(slot);
    ASSERT_NE(player, nullptr);
    player->SetActive(true);
    player->SetName(BLWString(names[slot]));
    player->SetStars(stars[slot]);
  }
  CTrvFreeplayMPScore& score = FrontEnd::GetFreeplayMPScore();
  EHighscoreList list;
  score.Show(list, 120, 3725);
  ASSERT_TRUE(score.IsOpen()) << (Printed().empty() ? "" : Printed().back());
  EXPECT_EQ(score.GetRankedCount(), 3);
  // Looks for the text inside its own row, because every row uses the same element names.
  const auto rowText = [&](int r, const char* name) {
    UIElement* row = score.FindElement(("player" + std::to_string(r)).c_str());
    auto* text = row != nullptr ? dynamic_cast<UIStaticText*>(row->FindElement(name)) : nullptr;
    return text != nullptr ? Narrow(text->GetText()) : std::string("(missing)");
  };
  EXPECT_EQ(rowText(0, "textName"), "second");
  EXPECT_EQ(rowText(1, "textName"), "third");
  EXPECT_EQ(rowText(2, "textName"), "host");
  EXPECT_EQ(rowText(0, "textRank"), "1");
  EXPECT_EQ(rowText(0, "textStars"), "7x");
  EXPECT_EQ(rowText(0, "textMedal"), "2x");
  // Three players fill rows 0 to 2, so row 3 is the first to be hidden.
  EXPECT_TRUE(score.FindElement("player3")->IsSleeping());
  EXPECT_FALSE(score.FindElement("player2")->IsSleeping());
  // The local player (slot 0) is third: no win.
  EXPECT_EQ(score.GetLocalRow(), 2);
}

// ---------------------------------------------------------------------------------------------
// The quit dialog

TEST_F(FreeplayScreensTest, TheQuitDialogShowsTheSessionsFinishButtonAndPausesOnlyASinglePlayerGame) {
  struct Case {
    int kind;
    const char* shown;
    bool pauses;
  };
  // Session kinds 0, 3 and 6 each bring up a different finish button; only kind 0 pauses the game.
  const Case cases[] = {{0, "btnFinish", true}, {3, "btnFinishMPServer", false}, {6, "btnFinishMPClient", false}};
  CTrvFreeplayQuit& quit = *ti::gFreeplayQuit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The kind has to be set before OpenQuit, which picks the button and decides on the pause.
    game->SetSessionKindValue(c.kind);
    quit.OpenQuit();
    ASSERT_TRUE(quit.IsOpen());
    // All four buttons are checked in each case, so one shown in addition is noticed as well;
    // btnMainMenu must stay hidden throughout.
    for (const char* name : {"btnFinish", "btnFinishMPServer", "btnFinishMPClient", "btnMainMenu"})
      EXPECT_EQ(!quit.FindElement(name)->IsSleeping(), std::string(name) == c.shown) << name;
    EXPECT_EQ(game->IsPaused(), c.pauses);
    EXPECT_TRUE(Send(quit, "btnContinue"));
    EXPECT_FALSE(quit.IsOpen());
    EXPECT_FALSE(game->IsPaused());
  }
}

TEST_F(FreeplayScreensTest, CancellingTheQuitQuestionLeavesTheDialogOpenOverThePausedGame) {
  CTrvFreeplayQuit& quit = *ti::gFreeplayQuit;
  quit.OpenQuit();
  // The new game is a single-player one, so opening the dialog pauses it; the checks after
  // cancelling rely on that.
  ASSERT_TRUE(game->IsPaused());
  EXPECT_TRUE(Send(quit, "btnFinish"));
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  // The finish button doesn't end anything by itself; it first puts up a question that belongs to
  // the quit dialog.
  ASSERT_TRUE(notice.IsShowing());
  ASSERT_NE(notice.GetMessage(), nullptr);
  EXPECT_EQ(Narrow(notice.GetMessage()->GetText()), Narrow(BLLookupText(BLWString("ID_QUIT_MISSION"))));
  EXPECT_EQ(notice.GetOwner(), &quit);
  UIEvent press;
  press.code = kUIEventClick;
  // The answer goes to the notice, not to the quit dialog, with the notice's own button as the
  // sender.
  press.sender = notice.GetCancel();
  notice.HandleEvent(press);
  Frame();
  EXPECT_FALSE(notice.IsShowing());
  EXPECT_TRUE(quit.IsOpen());
  // The pending question has to be cleared by the cancel, so that the finish button can ask again
  // below.
  EXPECT_FALSE(quit.IsQuestionPending());
  EXPECT_TRUE(game->IsPaused());
  // Asked again and answered OK: the dialog goes (the game's end is the controller's).
  EXPECT_TRUE(Send(quit, "btnFinish"));
  press.sender = notice.GetOk();
  notice.HandleEvent(press);
  Frame();
  EXPECT_FALSE(quit.IsOpen() && !quit.IsSleeping());
}

}  // namespace freeplay_menu_test
