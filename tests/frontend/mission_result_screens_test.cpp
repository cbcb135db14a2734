// The mission result screens, the medal reward screen and the campaign highscore screen on the
// shipped layouts, over a test campaign in a temporary save folder, with the running game
// replaced by a fake that records what the screens ask of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/session_app.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "engine/render/model.h"
#include "app/bitmap_manager.h"
#include "game/session/achievements.h"
#include "game/session/campaign_progress.h"
#include "game/session/highscores.h"
#include "game/session/session_host.h"
#include "gui/frontend/campaign_highscore.h"
#include "gui/frontend/frontend_wiring.h"
#include "gui/frontend/highscore_dialogs.h"
#include "gui/frontend/ingame_neighbours.h"
#include "gui/frontend/medal_reward.h"
#include "gui/frontend/result_neighbours.h"
#include "gui/frontend/result_screens.h"
#include "gui/hud/entity_preview.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "particles/game_entities.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/static_video.h"
#include "ui/time.h"

namespace {

namespace fs = std::filesystem;
namespace ti = TRVInterface;

// Drives the screens through the real interface update and click events, and checks them by the
// calls FakeGame records and by the texts, colours and sleep states of the layout's elements. A
// result goes from game.result through RequestShow and a Frame onto the screen, from there into
// the current mission of ECampaignProgress and, on Continue, to the medal screen or a highscore
// dialog. The succeeded, failed and highscore screens are reached through Get() and outlive a
// test, so the fixture closes them and takes back the pointers it registered. Several tests build
// on what an earlier showing stored or displayed, so their steps cannot be reordered freely.
std::string ScreenText(const BLWString& text) { return text.ToNarrow().GetText(); }

// The running game as the screens see it, recording what they ask.
class FakeGame final : public CTrvResultNeighbours {
 public:
  bool HasRunningMission() const override { return running; }
  // Gives -1 while no mission runs, whatever number is set in `mission`.
  int32_t GetRunningMissionNumber() const override { return running ? mission : -1; }
  BLWString GetFailReason() override { return reason; }
  BLWString GetFailMessage() override { return failMessage; }
  EMissionResult EvaluateMission() override { return result; }
  // The result passed in is ignored, so the message tells nothing about the rating that reached
  // the call.
  BLWString GetDebriefingMessage(const EMissionResult&) override { return debriefing; }
  int64_t GetGameTicks() const override { return ticks; }
  void CancelOrderPlacement() override { calls.push_back("cancel order"); }
  // The order is bronze, silver, gold, the reverse of the medal values, where 1 is gold and 3 is
  // bronze.
  void GetMedalThresholds(int32_t& b, int32_t& s, int32_t& g) const override {
    b = bronze;
    s = silver;
    g = gold;
  }
  void SlideTopPanelClosed() override { calls.push_back("slide top panel"); }
  bool IsTopPanelSliding() const override { return sliding; }
  // Remembers the owner besides the call. When one screen follows another, a give-back that came
  // after the new screen's take would leave null here, so the final owner shows the order of the
  // two.
  void TakeOverTicker(UIElement* screen) override {
    tickerOwner = screen;
    calls.push_back("take ticker");
  }
  void GiveBackTicker() override {
    tickerOwner = nullptr;
    calls.push_back("give ticker");
  }
  // Messages go to a list of their own as narrow text ids, so tests can compare the ticker exactly
  // without the other calls in between.
  void AddTickerMessage(const BLWString& textId) override { ticker.push_back(ScreenText(textId)); }
  // This call and the next leave no trace, so the exact call lists compared in the button test do
  // not contain them.
  void ResetCursor() override {}
  void SleepTopPanel() override {}
  void PauseGame(CTrvBaseWindow*) override { calls.push_back("pause"); }
  void ResumeGame() override { calls.push_back("resume"); }
  // The number becomes part of the entry, for example "load 2", so a comparison covers the mission
  // as well as the call.
  void LoadMission(int32_t number) override { calls.push_back("load " + std::to_string(number)); }
  bool RepeatSelectsUnits(int32_t) const override { return selectsUnits; }
  void OpenUnitSelection(int32_t number) override { calls.push_back("units " + std::to_string(number)); }
  void OpenMainMenu() override { calls.push_back("main menu"); }
  void LeaveGame() override { calls.push_back("leave"); }
  void GoToNextMission() override { calls.push_back("next mission"); }

  // Tells whether a call was made since the list was last cleared, not when or how often. Where
  // the order counts, tests compare `calls` itself.
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }

  // The defaults describe mission 2 running with the top panel at rest, so a requested screen
  // comes up at the next frame unless a test changes `sliding`.
  bool running = true;
  int32_t mission = 2;
  BLWString reason = BLWString(u"M02_FAIL_REASON");
  BLWString failMessage = BLWString(u"SUPERV_FAIL_02");
  BLWString debriefing = BLWString(u"SUPERV_RES02A");
  EMissionResult result;
  int64_t ticks = 0;
  // The thresholds are of different lengths so that the grouping is visible on the medal screen:
  // 1000 and 20000 get one dot, 1234567 gets two.
  int32_t bronze = 1000, silver = 20000, gold = 1234567;
  bool sliding = false;
  bool selectsUnits = false;
  // Not owned. It points to the screen that last took the ticker and is null after a give-back.
  UIElement* tickerOwner = nullptr;
  std::vector<std::string> ticker;
  std::vector<std::string> calls;
};

class ScreenPopup final : public AchievementPopupHost {
 public:
  // Keeps repeats, so an achievement announced twice would appear twice in the list.
  void ShowAchievement(int32_t index) override { shown.push_back(index); }
  std::vector<int32_t> shown;
};

// The test campaign (tests/fixtures/missionresult/campaign.xml) as a modification's campaign
// over a temporary save folder, its mission 2 current, the shipped texts, and the
// three screens opened asleep as the front end's start opens them.
class ResultScreensTest : public UILayoutFixture {
 protected:
  // The order matters: the paths come before the device and the campaign that are read through
  // them, and the clock and the fake game come before the screens are prepared.
  void SetUp() override {
    UILayoutFixture::SetUp();
    // A failed ASSERT in the base class returns from that function alone, so it has to be asked
    // for here before going on.
    if (HasFatalFailure()) return;
    root = testsupport::MakeTempFolder("zun-missionresult");
    ASSERT_FALSE(root.empty());
    // The three paths and the mod name are global settings. The former paths are kept so that
    // TearDown can put them back for the tests that follow.
    savePath = fs_savepath.GetWString();
    execDir = fs_execdir.GetWString();
    modPath = fs_modpath.GetWString();
    fs_savepath.SetWString(FSWideFromNative((root.string() + "/").c_str()).c_str());
    const std::u16string url(ECampaignProgress::kCampaignUrl);
    // Cutting "mod:/" off the campaign's address leaves its path inside a modification, so the
    // copy lands below mods/fixture under the name that LoadCampaign asks for.
    const fs::path file = root / "mods" / "fixture" / fs::path(url.substr(std::u16string(u"mod:/").size()));
    std::error_code error;
    // The error of this call is overwritten by the copy, but a folder that could not be made also
    // makes the copy fail, and that is asserted.
    fs::create_directories(file.parent_path(), error);
    fs::copy_file(fs::path(ZUN_UI_TEST_DIR "/../fixtures/missionresult/campaign.xml"), file, error);
    ASSERT_FALSE(error) << error.message();
    // Together with the two settings that follow, this makes root/mods/fixture the active
    // modification, the same folder the campaign was copied to.
    fs_execdir.SetWString(FSWideFromNative((root.string() + "/").c_str()).c_str());
    fs_modpath.SetWString(u"mods/");
    zq_mod.SetWString(u"fixture");
    // Clears cached names after the switch, so that lookups made under the earlier paths do not
    // decide those under the new ones. TearDown does the same after switching back.
    FSClearNameCache();
    // Has to exist before LoadCampaign, as the campaign's address begins with "mod:/".
    mod = std::make_unique<FSDeviceMod>();
    progress = std::make_unique<ECampaignProgress>();
    ASSERT_TRUE(progress->LoadCampaign());
    // Mission 2 matches FakeGame's default number, so the stored score, the highscore table and
    // "load 2" concern the same mission.
    progress->SetCurrentMissionIndex(2);
    achievements = std::make_unique<EAchievements>();
    SetAchievementPopupHost(&popup);
    ASSERT_TRUE(ti::InitElementTypes());
    BLStringTable* strings = BLStringTable::CreateInstance();
    ASSERT_TRUE(strings->LoadFile("base:Specs/Strings/gui.xml"));
    // With a manual clock, time passes only in Frame, which makes the showing independent of the
    // machine's speed.
    UISetTimeSource(&time);
    CTrvResultNeighbours::Set(&game);
    succeeded().Prepare();
    failed().Prepare();
    ASSERT_TRUE(succeeded().IsOpen());
    ASSERT_TRUE(failed().IsOpen());
    medal = new CTrvMedalReward();
    // The global pointer is how the other screens reach this one. It must be set before Continue
    // is clicked on a result with a medal.
    ti::gMedalReward = medal;
    medal->Prepare();
    ASSERT_TRUE(medal->IsOpen());
    // Drops whatever opening the screens recorded, so a test starts with an empty call list.
    game.calls.clear();
  }
  // Also runs when SetUp stopped at a failed ASSERT, hence the checks for a missing medal screen,
  // for screens that never opened and for an empty root.
  void TearDown() override {
    for (CTrvResultScreen* screen : {static_cast<CTrvResultScreen*>(&succeeded()),
                                     static_cast<CTrvResultScreen*>(&failed()), static_cast<CTrvResultScreen*>(medal)})
      if (screen != nullptr && screen->IsOpen()) {
        // Sleep comes before Close, while FakeGame is still registered to receive what a screen
        // gives back, such as the ticker.
        screen->Sleep();
        screen->Close();
      }
    if (CTrvCampaignHighscore::Get().IsOpen()) CTrvCampaignHighscore::Get().Close();
    // Cleared before the element is deleted, so the global never points to a destroyed screen.
    ti::gMedalReward = nullptr;
    UIDeleteElement(medal);
    FrontEnd::CloseHighscoreDialogs();
    // The fake game, the clock and the popup are members of the fixture and die with it, so their
    // registered addresses have to be withdrawn here.
    CTrvResultNeighbours::Set(nullptr);
    UISetTimeSource(nullptr);
    SetAchievementPopupHost(nullptr);
    // Released in the reverse order of creation: the campaign progress goes before the device its
    // campaign was loaded through.
    achievements.reset();
    progress.reset();
    mod.reset();
    zq_mod.SetWString(u"");
    fs_modpath.SetWString(modPath);
    fs_execdir.SetWString(execDir);
    fs_savepath.SetWString(savePath);
    FSClearNameCache();
    UILayoutFixture::TearDown();
    // Last, once the paths no longer lead into the folder and the device on it is gone.
    if (!root.empty()) testsupport::RemoveTree(root);
  }

  static CTrvMissionSucceeded& succeeded() { return CTrvMissionSucceeded::Get(); }
  static CTrvMissionFailed& failed() { return CTrvMissionFailed::Get(); }

  // The clock moves before the update, so the screens see the new time within the same frame. A
  // pending request is looked at in this update, not in RequestShow.
  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    UpdateUI();
  }
  // Hands the event to the screen with the button as sender, without mouse position or hit test.
  // The screen has to report it as handled. A failed ASSERT ends this helper but not the calling
  // test.
  static void Click(UIElement* screen, const char* button) {
    ASSERT_NE(screen, nullptr);
    UIElement* sender = screen->FindElement(button);
    ASSERT_NE(sender, nullptr) << button;
    UIEvent click;
    click.code = kUIEventClick;
    click.sender = sender;
    EXPECT_TRUE(screen->HandleEvent(click)) << button;
  }
  static std::string TextOf(UIElement* screen, const char* name) {
    auto* text = dynamic_cast<UIStaticText*>(screen->FindElement(name));
    return text != nullptr ? ScreenText(text->GetText()) : std::string("<none>");
  }
  // An absent element counts as not awake, so a false answer alone does not tell whether the
  // element is asleep or not there.
  static bool Awake(UIElement* screen, const char* name) {
    UIElement* element = screen->FindElement(name);
    return element != nullptr && !element->IsSleeping();
  }
  // A won mission's result is requested and shown once the top panel rests.
  void ShowWon(const EMissionResult& result, int64_t seconds) {
    // The result and the ticks must be in place before the frame in which the screen comes up and
    // evaluates the mission. `sliding` has to be false, or the final ASSERT fails.
    game.result = result;
    // The parameter is in seconds while the game counts ticks, so 60 seconds become 60 *
    // kTicksPerSecond.
    game.ticks = seconds * CTrvMissionSucceeded::kTicksPerSecond;
    succeeded().RequestShow();
    Frame();
    ASSERT_TRUE(succeeded().IsUp());
  }
  // The campaign's local table shows its rows, none of them in the highlight colour.
  static void ExpectNoRowHighlighted() {
    const CTrvShowLocalCampaignHighscore& table = CTrvShowLocalCampaignHighscore::Get();
    // With equal colours the comparison below could not tell a marked row from a plain one.
    ASSERT_NE(table.GetHighlightColour(), table.GetNormalColour()) << "the layout's defines are read";
    int rows = 0;
    for (int i = 0; i < CTrvHighscoreDialog::kRows; ++i) {
      const CTrvHighscoreDialog::Row& row = table.GetRow(i);
      // A row without a name element or with a sleeping one is not on show and is left out of the
      // count.
      if (row.name == nullptr || row.name->IsSleeping()) continue;
      ++rows;
      EXPECT_NE(row.name->GetTextColor(), table.GetHighlightColour()) << "row " << i;
    }
    // The ten entries come from FillHighscores. The count also keeps an empty table from passing,
    // since the loop would then have compared nothing.
    EXPECT_EQ(rows, 10);
  }
  // The mission's table with `count` entries of `score` points each.
  void FillHighscores(int32_t mission, int count, int32_t score, int32_t medalValue = 0) {
    ECampaignHighscoreTable table;
    // Load ties the table to its mission. Save takes no number and writes for the one loaded here.
    table.Load(mission);
    for (int i = 0; i < count; ++i) table.AddEntry(BLWString(u"Player"), score, 0.875f, medalValue, 10.0f);
    // This failure returns from the helper alone, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(table.Save());
  }

  fs::path root;
  BLWString savePath, execDir, modPath;
  std::unique_ptr<FSDeviceMod> mod;
  std::unique_ptr<ECampaignProgress> progress;
  std::unique_ptr<EAchievements> achievements;
  ScreenPopup popup;
  UIManualTimeSource time;
  FakeGame game;
  CTrvMedalReward* medal = nullptr;
};

// Fills the aggregate by position: person, property, time and efficiency as fractions, then fixed
// play minutes of 10, score and medal. The minutes do not feed the time shown on the screen, which
// comes from the game ticks.
EMissionResult Result(float person, float property, float timeRating, float efficiency, int32_t score, int32_t medalValue) {
  return EMissionResult{person, property, timeRating, efficiency, 10.0f, score, medalValue};
}

// ---------------------------------------------------------------------------------------------
// Mission succeeded

TEST_F(ResultScreensTest, SucceededWaitsForTheTopPanelThenShowsTheEvaluation) {
  // Holds the request back: while the panel slides, the screen stays pending and neither pauses
  // the game nor counts as shown.
  game.sliding = true;
  game.result = Result(0.71f, 0.0f, 0.31f, 0.5f, 5000, 0);
  // 3725 seconds are 1 * 3600 + 2 * 60 + 5, shown as "01:02:05" further down.
  game.ticks = 3725 * CTrvMissionSucceeded::kTicksPerSecond;
  succeeded().RequestShow();
  Frame();
  EXPECT_TRUE(succeeded().IsPending());
  EXPECT_FALSE(succeeded().IsUp());
  EXPECT_FALSE(game.Called("pause"));
  EXPECT_FALSE(CTrvInGameNeighbours::Get().IsResultOrHighscoreScreenShown());
  game.sliding = false;
  Frame();
  ASSERT_TRUE(succeeded().IsUp());
  EXPECT_FALSE(succeeded().IsPending());
  // The in-game menu stays away while the screen is up.
  EXPECT_TRUE(CTrvInGameNeighbours::Get().IsResultOrHighscoreScreenShown());
  EXPECT_TRUE(game.Called("pause"));
  EXPECT_EQ(game.tickerOwner, &succeeded());
  // Compares the whole list, so a message added twice would fail as well.
  EXPECT_EQ(game.ticker, std::vector<std::string>{"SUPERV_RES02A"});
  EXPECT_EQ(TextOf(&succeeded(), "textTime"), "01:02:05");
  EXPECT_EQ(TextOf(&succeeded(), "textEfficiency"), "50.00%");
  // The bars: the full width is the bar picture's; each icon by its rating.
  const float full = succeeded().GetFullBarWidth();
  // Were the full width 0, the expected widths would all be 0 and the comparison would prove
  // little.
  ASSERT_GT(full, 1.0f);
  // `width` is the bar's share of the full width and `drawn` the picture's width in it. They
  // differ for the rating 0.0, where the width is 0 but one pixel is still drawn. The three
  // ratings also give the three icons: 0.31 medium, 0.71 good, 0.0 bad.
  const struct {
    const char* bar;
    const char* icon;
    float width;
    float drawn;
    const char* picture;
  } bars[] = {
      {"bmpTimeScale", "bmpTimeEval", 0.31f * full, 0.31f * full, kTrvEvaluationIconMedium},
      {"bmpPersonDmgScale", "bmpPersonDmgEval", 0.71f * full, 0.71f * full, kTrvEvaluationIconGood},
      {"bmpPropertyDmgScale", "bmpPropertyDmgEval", 0.0f, 1.0f, kTrvEvaluationIconBad},
  };
  for (const auto& b : bars) {
    auto* bar = dynamic_cast<UIStaticBitmap*>(succeeded().GetChild(b.bar));
    auto* icon = dynamic_cast<UIStaticBitmap*>(succeeded().GetChild(b.icon));
    ASSERT_NE(bar, nullptr) << b.bar;
    ASSERT_NE(icon, nullptr) << b.icon;
    EXPECT_FLOAT_EQ(bar->GetWidth(), b.width) << b.bar;
    EXPECT_FLOAT_EQ(bar->GetImageWidth(), b.drawn) << b.bar;
    ASSERT_NE(icon->GetBitmap(), nullptr) << b.icon;
    EXPECT_EQ(ScreenText(icon->GetBitmap()->GetTextureName()), b.picture) << b.icon;
  }
  // Only Continue is offered.
  EXPECT_TRUE(Awake(&succeeded(), "btnContinue"));
  // The medal text sleeps because this result has the medal value 0.
  for (const char* name : {"btnNextMission", "btnMainMenu", "btnRepeat", "textMedal"})
    EXPECT_FALSE(Awake(&succeeded(), name)) << name;
  // A whole efficiency has no places.
  succeeded().ShowResult(Result(1.0f, 1.0f, 1.0f, 1.0f, 5000, 0), 0, BLWString(u"UNKNOWN"));
  EXPECT_EQ(TextOf(&succeeded(), "textEfficiency"), "100%");
  // ShowResult takes the play time as an argument, here 0, so the 3725 seconds still set in the
  // fake game have no part in this text.
  EXPECT_EQ(TextOf(&succeeded(), "textTime"), "00:00:00");
  // "UNKNOWN" adds nothing to the ticker.
  EXPECT_EQ(game.ticker, std::vector<std::string>{"SUPERV_RES02A"});
}

// The cases run in sequence on mission 2, and each meets what the ones before it stored. The equal
// score of 5000 leaves 80 percent and gold untouched, though its own values are 40 percent and
// bronze. The later, higher scores replace score and efficiency while gold stays.
TEST_F(ResultScreensTest, TheShowingStoresOnlyABetterScoreAndKeepsTheBetterMedal) {
  const struct {
    const char* what;
    EMissionResult result;
    int32_t score;
    float percent;
    int32_t medal;
  } cases[] = {
      {"the first result", Result(1, 1, 1, 0.8f, 5000, 1), 5000, 80.0f, 1},
      {"an equal score", Result(1, 1, 1, 0.4f, 5000, 3), 5000, 80.0f, 1},
      {"silver after gold", Result(1, 1, 1, 0.9f, 6000, 2), 6000, 90.0f, 1},
      {"no medal keeps gold", Result(1, 1, 1, 0.95f, 7000, 0), 7000, 95.0f, 1},
  };
  for (const auto& c : cases) {
    ShowWon(c.result, 60);
    EXPECT_EQ(progress->GetScore(2), c.score) << c.what;
    // The result carries a fraction and the campaign keeps percent: 0.8 is stored as 80.
    EXPECT_FLOAT_EQ(progress->GetEfficiency(2), c.percent) << c.what;
    EXPECT_EQ(progress->GetMedal(2), c.medal) << c.what;
    // Puts the screen away so that the next ShowWon sees a fresh showing and not the one still up.
    succeeded().Sleep();
  }
  // Gold after a stored silver stores gold.
  progress->SetCurrentMissionIndex(3);
  // Mission 3 has nothing stored yet, so 100 points and silver go in. The second score must be
  // higher, 200, because a score that is not better would not bring its medal in either.
  ShowWon(Result(1, 1, 1, 0.5f, 100, 2), 60);
  succeeded().Sleep();
  ShowWon(Result(1, 1, 1, 0.5f, 200, 1), 60);
  EXPECT_EQ(progress->GetMedal(3), 1);
}

// Three wins with 900 points take the three ways on from Continue. The last one only equals the
// score already stored, yet it still leads to the medal screen, so the way follows the medal of
// the result at hand and not whether anything was stored.
TEST_F(ResultScreensTest, ContinueLeadsToTheMedalRewardOrStraightToAHighscoreDialog) {
  // A win without a medal: the new-highscore dialog while the score enters the table.
  ShowWon(Result(0.5f, 0.5f, 0.5f, 0.5f, 900, 0), 60);
  EXPECT_FALSE(succeeded().IsMedalNext());
  Click(&succeeded(), "btnContinue");
  EXPECT_FALSE(succeeded().IsUp());
  EXPECT_TRUE(medal->IsSleeping());
  // The save folder is fresh and the table of mission 2 empty, so 900 points get a place.
  EXPECT_TRUE(CTrvNewCampaignHighscore::Get().IsShowing());
  EXPECT_FALSE(CTrvShowLocalCampaignHighscore::Get().IsShowing());
  // Closes the dialog so that the IsShowing checks after the next click speak of that click.
  FrontEnd::CloseHighscoreDialogs();
  // Ten better entries: the local table with no rank highlighted.
  ASSERT_NO_FATAL_FAILURE(FillHighscores(2, 10, 5000));
  ShowWon(Result(0.5f, 0.5f, 0.5f, 0.5f, 900, 0), 60);
  Click(&succeeded(), "btnContinue");
  EXPECT_FALSE(CTrvNewCampaignHighscore::Get().IsShowing());
  ASSERT_TRUE(CTrvShowLocalCampaignHighscore::Get().IsShowing());
  ExpectNoRowHighlighted();
  FrontEnd::CloseHighscoreDialogs();
  // A medal: the medal reward screen with the result, no dialog yet.
  ShowWon(Result(0.5f, 0.5f, 0.5f, 0.5f, 900, 1), 60);
  EXPECT_TRUE(succeeded().IsMedalNext());
  Click(&succeeded(), "btnContinue");
  EXPECT_FALSE(succeeded().IsUp());
  EXPECT_TRUE(medal->IsUp());
  // The reward screen receives the result itself, which it needs for its score text and for the
  // later choice of dialog.
  EXPECT_EQ(medal->GetResult().score, 900);
  EXPECT_FALSE(CTrvNewCampaignHighscore::Get().IsShowing());
  EXPECT_FALSE(CTrvShowLocalCampaignHighscore::Get().IsShowing());
  // The succeeded screen gave the ticker back before the medal reward took it.
  EXPECT_EQ(game.tickerOwner, medal);
}

// The session reports the end by a number, 1 for a win and 2 for a failure, and the installed
// hooks turn it into a request on the matching screen.
TEST_F(ResultScreensTest, TheSessionsMissionEndRequestsItsScreenOnceTheHooksAreInstalled) {
  SessionHost& session = GetAppSessionHost();
  session.ShowMissionResult(1);
  EXPECT_FALSE(succeeded().IsPending()) << "no screen without the front end's hooks";
  FrontEnd::InstallScreenHooks(true);
  session.ShowMissionResult(2);
  // The request alone does not show the screen. It is pending until the next Frame, and the other
  // screen is untouched.
  EXPECT_TRUE(failed().IsPending());
  EXPECT_FALSE(succeeded().IsPending());
  EXPECT_TRUE(game.Called("slide top panel"));
  session.ShowMissionResult(1);
  EXPECT_TRUE(succeeded().IsPending());
  // The hooks are only needed to pass the request on. Both screens are already pending, so they
  // still come up in the frame after the hooks are gone.
  FrontEnd::InstallScreenHooks(false);
  Frame();
  EXPECT_TRUE(succeeded().IsUp());
  EXPECT_TRUE(failed().IsUp());
  // Both screens go to sleep first, so a pending state after the next report could only come from
  // that report.
  succeeded().Sleep();
  failed().Sleep();
  session.ShowMissionResult(2);
  EXPECT_FALSE(failed().IsPending()) << "taken back with the hooks";
}

// ---------------------------------------------------------------------------------------------
// Mission failed

TEST_F(ResultScreensTest, FailedSlidesThePanelAwayThenShowsReasonAndMessage) {
  game.sliding = true;
  failed().RequestShow();
  // The panel is asked to close by RequestShow itself, before any frame has run.
  EXPECT_TRUE(game.Called("slide top panel"));
  Frame();
  EXPECT_FALSE(failed().IsUp());
  game.sliding = false;
  Frame();
  ASSERT_TRUE(failed().IsUp());
  EXPECT_TRUE(game.Called("pause"));
  // The order is cancelled because a mission is running. The next test shows the case without one.
  EXPECT_TRUE(game.Called("cancel order"));
  EXPECT_EQ(game.tickerOwner, &failed());
  EXPECT_EQ(TextOf(&failed(), "textReason"), "M02_FAIL_REASON");
  EXPECT_EQ(game.ticker, std::vector<std::string>{"SUPERV_FAIL_02"});
  // The supervisor's video woke for the message (its file is not shipped: no video plays).
  ASSERT_NE(failed().GetVideo(), nullptr);
  EXPECT_FALSE(failed().GetVideo()->IsSleeping());
  EXPECT_TRUE(CTrvInGameNeighbours::Get().IsResultOrHighscoreScreenShown());
  // The in-game menu's save and load entries put it to sleep: the ticker goes back and the
  // video sleeps again.
  CTrvInGameNeighbours::Get().HideResultScreens();
  // Hiding through the neighbour must have the same effect as Sleep on the screen: the ticker
  // returned and the video asleep.
  EXPECT_FALSE(failed().IsUp());
  EXPECT_EQ(game.tickerOwner, nullptr);
  EXPECT_TRUE(failed().GetVideo()->IsSleeping());
}

TEST_F(ResultScreensTest, FailedWithoutMessageOrMissionShowsLess) {
  // "UNKNOWN" stands for no message: nothing reaches the ticker and the video does not wake.
  game.failMessage = BLWString(u"UNKNOWN");
  failed().RequestShow();
  Frame();
  ASSERT_TRUE(failed().IsUp());
  EXPECT_TRUE(game.ticker.empty());
  EXPECT_TRUE(failed().GetVideo()->IsSleeping());
  failed().Sleep();
  // Without a running mission: no reason, no order cancelled.
  game.running = false;
  // The first showing had a running mission and cancelled an order, so its calls must go before
  // their absence can be checked.
  game.calls.clear();
  ASSERT_NE(failed().GetReason(), nullptr);
  // The label still holds the reason from the first showing. Emptied by hand, it stays empty only
  // if the second showing writes nothing.
  failed().GetReason()->SetText(BLWString(u""));
  failed().RequestShow();
  Frame();
  ASSERT_TRUE(failed().IsUp());
  EXPECT_EQ(TextOf(&failed(), "textReason"), "");
  EXPECT_FALSE(game.Called("cancel order"));
}

// Compares the exact sequence behind a button. After a failure, Repeat resumes the game and loads
// the mission again. After a win it does not resume, and loads the mission or opens the unit
// selection, as RepeatSelectsUnits tells.
TEST_F(ResultScreensTest, TheButtonsLeaveTheFinishedMission) {
  const struct {
    bool won;
    const char* button;
    bool selectsUnits;
    std::vector<std::string> calls;
  } cases[] = {
      {false, "btnRepeat", false, {"resume", "load 2"}},
      {false, "btnMainMenu", false, {"resume", "main menu"}},
      {true, "btnMainMenu", false, {"resume", "leave"}},
      {true, "btnNextMission", false, {"resume", "next mission"}},
      {true, "btnRepeat", false, {"load 2"}},
      {true, "btnRepeat", true, {"units 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    game.selectsUnits = c.selectsUnits;
    // One branch is cast to the base class because the two screens are different types and the
    // conditional needs a common one.
    CTrvResultScreen* screen = c.won ? static_cast<CTrvResultScreen*>(&succeeded()) : &failed();
    if (c.won)
      succeeded().RequestShow();
    else
      failed().RequestShow();
    Frame();
    ASSERT_TRUE(screen->IsUp());
    // Drops what the request and the showing recorded, such as "pause", so the list holds the
    // effects of the click.
    game.calls.clear();
    Click(screen, c.button);
    EXPECT_FALSE(screen->IsUp());
    std::vector<std::string> calls;
    // Giving the ticker back is left out of the sequence, as its place among the calls is not
    // under test. That it happened is checked through the owner.
    for (const std::string& call : game.calls)
      if (call != "give ticker") calls.push_back(call);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(game.tickerOwner, nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// Medal reward

TEST_F(ResultScreensTest, MedalRewardShowsScoreThresholdsModelAndAwardLine) {
  // The score equals the gold threshold of the fake game, so both texts read "1.234.567 points".
  // The medal shown is the value in the result, here 1.
  medal->ShowReward(Result(1, 1, 1, 1, 1234567, 1));
  ASSERT_TRUE(medal->IsUp());
  EXPECT_EQ(game.tickerOwner, medal);
  EXPECT_EQ(TextOf(medal, "textScore"), "1.234.567 points");
  EXPECT_EQ(TextOf(medal, "textRewardDesc"), "Gold");
  EXPECT_EQ(TextOf(medal, "textRequiredScoreGold1"), "Gold:");
  EXPECT_EQ(TextOf(medal, "textRequiredScoreSilver1"), "Silver:");
  EXPECT_EQ(TextOf(medal, "textRequiredScoreBronze1"), "Bronze:");
  EXPECT_EQ(TextOf(medal, "textRequiredScoreGold2"), "1.234.567 points");
  EXPECT_EQ(TextOf(medal, "textRequiredScoreSilver2"), "20.000 points");
  EXPECT_EQ(TextOf(medal, "textRequiredScoreBronze2"), "1.000 points");
  EXPECT_EQ(game.ticker, std::vector<std::string>{"ID_SUPERV_AWARD_GOLD"});
  // The gold model, parked out of the world's sight, in the awake preview.
  const BaseGameEntity_cl* entity = medal->GetMedalEntity();
  ASSERT_NE(entity, nullptr);
  ASSERT_NE(entity->GetModel(), nullptr);
  // Looks for a part of the name, so the folder and the ending of the model file do not matter.
  EXPECT_NE(std::string(entity->GetModel()->GetName()).find("medal_gold"), std::string::npos);
  EXPECT_FLOAT_EQ(entity->GetPosition().x, CTrvMedalReward::kParkedAt);
  EXPECT_FLOAT_EQ(entity->GetPosition().z, CTrvMedalReward::kParkedAt);
  ASSERT_NE(medal->GetPreview(), nullptr);
  EXPECT_FALSE(medal->GetPreview()->IsSleeping());
  // One entity in the preview, so the medal is shown by itself.
  EXPECT_EQ(medal->GetPreview()->GetEntityCount(), 1);
  // Continue: asleep, the preview too, and on to a highscore dialog.
  Click(medal, "btnContinue");
  EXPECT_FALSE(medal->IsUp());
  EXPECT_TRUE(medal->GetPreview()->IsSleeping());
  EXPECT_EQ(game.tickerOwner, nullptr);
  // No scores are stored for mission 2 in this test, so the result gets a place and the dialog for
  // a new entry opens.
  EXPECT_TRUE(CTrvNewCampaignHighscore::Get().IsShowing());
}

// Covers a medal value with no entry in the medal table, a missing campaign mission, and a score
// that gets no place among the ten entries.
TEST_F(ResultScreensTest, MedalRewardOutsideTheTableAndWithoutACampaignMission) {
  // A medal value outside 1 to 3: no model, no name, no award line.
  for (int32_t value : {0, 4, -1}) {
    // Cleared for each value, so the empty list checked below belongs to this showing.
    game.ticker.clear();
    medal->ShowReward(Result(1, 1, 1, 1, 999, value));
    EXPECT_TRUE(medal->GetPreview()->IsSleeping()) << value;
    EXPECT_EQ(TextOf(medal, "textRewardDesc"), "") << value;
    EXPECT_TRUE(game.ticker.empty()) << value;
    // The score is shown even without a medal. The last of these showings leaves "999 points"
    // behind, which the step without a mission relies on.
    EXPECT_EQ(TextOf(medal, "textScore"), "999 points") << value;
    medal->Sleep();
  }
  // Without a current campaign mission the texts of the last showing stay.
  progress->SetCurrentMissionIndex(-1);
  medal->ShowReward(Result(1, 1, 1, 1, 5555, 2));
  EXPECT_TRUE(medal->IsUp());
  // The new score of 5555 does not appear: the screen comes up but skips the filling, so the old
  // text remains and the ticker is not taken either.
  EXPECT_EQ(TextOf(medal, "textScore"), "999 points");
  EXPECT_EQ(game.tickerOwner, nullptr);
  // Continue with a score below the last of ten entries opens the local table.
  medal->Sleep();
  // A current mission is needed again, so that Continue has a highscore table to compare the 900
  // points with.
  progress->SetCurrentMissionIndex(2);
  ASSERT_NO_FATAL_FAILURE(FillHighscores(2, 10, 5000));
  medal->ShowReward(Result(1, 1, 1, 1, 900, 3));
  Click(medal, "btnContinue");
  EXPECT_FALSE(CTrvNewCampaignHighscore::Get().IsShowing());
  ASSERT_TRUE(CTrvShowLocalCampaignHighscore::Get().IsShowing());
  ExpectNoRowHighlighted();
}

// Five golds are not enough and the sixth unlocks achievement 13, which is announced a single time
// even if the same medal is shown again.
TEST_F(ResultScreensTest, TheSixthGoldUnlocksItsAchievementOnce) {
  const int32_t missions[] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 5; ++i) {
    progress->SetCurrentMissionIndex(missions[i]);
    // Score and medal are written straight into the campaign progress, so the succeeded screen
    // plays no part in what is counted here.
    progress->RecordScore(1000);
    progress->SetMedal(1);
  }
  ASSERT_TRUE(progress->SaveProgress());
  // Mission 2 already has one of the five golds. Showing its medal again adds no sixth, so nothing
  // may unlock.
  progress->SetCurrentMissionIndex(2);
  medal->ShowReward(Result(1, 1, 1, 1, 1000, 1));
  EXPECT_TRUE(popup.shown.empty());
  EXPECT_FALSE(achievements->IsAchieved(13));
  medal->Sleep();
  // The mission that still lacked a gold brings the count to six.
  progress->SetCurrentMissionIndex(missions[5]);
  progress->RecordScore(1000);
  progress->SetMedal(1);
  ASSERT_TRUE(progress->SaveProgress());
  medal->ShowReward(Result(1, 1, 1, 1, 1000, 1));
  EXPECT_EQ(popup.shown, std::vector<int32_t>{13});
  EXPECT_TRUE(achievements->IsAchieved(13));
  medal->Sleep();
  medal->ShowReward(Result(1, 1, 1, 1, 1000, 1));
  // Still one entry: the third showing finds the achievement unlocked and does not announce it
  // again.
  EXPECT_EQ(popup.shown, std::vector<int32_t>{13});
}

// ---------------------------------------------------------------------------------------------
// Campaign highscore screen

TEST_F(ResultScreensTest, HighscorePercentTexts) {
  // The input is already in percent. Whole numbers have no places, others two, cut and not
  // rounded: 99.999 gives "99.99%". A value a float's error below a whole number still counts as
  // whole, so 122.99999 gives "123%". Above 100 nothing is capped.
  const struct {
    float percent;
    const char* text;
  } cases[] = {{100.0f, "100%"}, {87.5f, "87.50%"}, {87.0f, "87%"},     {99.999f, "99.99%"},
               {0.0f, "0%"},     {150.0f, "150%"},  {94.45f, "94.45%"}, {122.99999f, "123%"}};
  for (const auto& c : cases) EXPECT_EQ(CTrvCampaignHighscore::PercentText(c.percent), c.text) << c.percent;
}

TEST_F(ResultScreensTest, HighscoreRowsFollowTheMissionsList) {
  CTrvCampaignHighscore& screen = CTrvCampaignHighscore::Get();
  // No file: the title and no rows.
  screen.Show(3);
  ASSERT_TRUE(screen.IsOpen());
  ASSERT_NE(screen.GetTitle(), nullptr);
  // The name comes from the third mission of the test campaign, so the title does not depend on
  // stored scores.
  EXPECT_EQ(ScreenText(screen.GetTitle()->GetText()), "Highscores: Charlie");
  // Goes over the rows the layout has, not the entries, since unused rows must be asleep with
  // their medal pictures as well.
  for (int k = 0; k < CTrvCampaignHighscore::kRows; ++k) {
    const CTrvCampaignHighscore::Row& row = screen.GetRow(k);
    for (UIElement* element : std::initializer_list<UIElement*>{row.rank, row.name, row.score, row.percent, row.medal,
                                                               row.gold, row.silver, row.bronze})
      EXPECT_TRUE(element->IsSleeping()) << k;
  }
  // Closed so that the next Show starts anew and reads the entries saved in between.
  screen.Close();
  // Three entries with medals 1, 0 and 3 and scores of seven and three digits.
  {
    // The table lives in a block of its own and is gone before the screen opens, so the screen can
    // take the entries only from what Save wrote.
    ECampaignHighscoreTable table;
    table.Load(3);
    table.AddEntry(BLWString(u"Anna"), 1234567, 1.0f, 1, 10.0f);
    table.AddEntry(BLWString(u"Ben"), 5000, 0.875f, 0, 10.0f);
    table.AddEntry(BLWString(u"Cleo"), 999, 0.5f, 3, 10.0f);
    ASSERT_TRUE(table.Save());
  }
  screen.Show(3);
  ASSERT_TRUE(screen.IsOpen());
  const struct {
    const char* name;
    const char* score;
    const char* percent;
    bool gold, silver, bronze;
  } rows[] = {{"Anna", "1.234.567", "100%", true, false, false},
              {"Ben", "5.000", "87.50%", false, false, false},
              {"Cleo", "999", "50%", false, false, true}};
  for (int k = 0; k < 3; ++k) {
    const CTrvCampaignHighscore::Row& row = screen.GetRow(k);
    EXPECT_EQ(ScreenText(row.name->GetText()), rows[k].name);
    EXPECT_EQ(ScreenText(row.score->GetText()), rows[k].score);
    EXPECT_EQ(ScreenText(row.percent->GetText()), rows[k].percent);
    // row.medal is awake for Ben too, who has no medal. Which medal was won shows in the gold,
    // silver and bronze elements alone.
    for (UIElement* element : std::initializer_list<UIElement*>{row.rank, row.name, row.score, row.percent, row.medal})
      EXPECT_FALSE(element->IsSleeping()) << k;
    EXPECT_EQ(!row.gold->IsSleeping(), rows[k].gold) << k;
    EXPECT_EQ(!row.silver->IsSleeping(), rows[k].silver) << k;
    EXPECT_EQ(!row.bronze->IsSleeping(), rows[k].bronze) << k;
  }
  // With three entries, the rows from index 3 on stay asleep.
  for (int k = 3; k < CTrvCampaignHighscore::kRows; ++k) {
    const CTrvCampaignHighscore::Row& row = screen.GetRow(k);
    for (UIElement* element : std::initializer_list<UIElement*>{row.rank, row.name, row.score, row.percent, row.medal})
      EXPECT_TRUE(element->IsSleeping()) << k;
  }
  // The normal colour comes from the layout's define.
  EXPECT_EQ(screen.GetNormalColor().ToString(), BLString("ffffff"));
  // The two colours differ, so a highlighted row can be told from a normal one.
  EXPECT_EQ(screen.GetHighlightColor().ToString(), BLString("ffe080"));
}

}  // namespace
