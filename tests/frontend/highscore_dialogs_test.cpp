// The highscore dialogs on the shipped layouts: the local tables' rows, colours, titles,
// buttons and first-place achievements; the two name entries' rules, start names and button
// states; publishing against a fake ranking service on the test's own loopback address (an
// accepted ranking, a refused one, a silent service, no service, a cheat); the publish question;
// and the score record's form. Headless on the build tree's media over a temporary save folder,
// with the running game's steps recorded instead of taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/score_record.h"
#include "game/session/achievements.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/highscores.h"
#include "game/session/session_cvars.h"
#include "gui/frontend/highscore_dialogs.h"
#include "gui/frontend/score_publishing.h"
#include "gui/hud/interface.h"
#include "net/http_request.h"
#include "net/net_startup.h"
#include "tests/support/fake_http_service.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"

namespace highscore_test {
namespace {

namespace ti = TRVInterface;
namespace fs = std::filesystem;

// Copies the text into a std::string, so the expectations compare by content and a failure prints
// something readable.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// What the dialogs asked of the running game, in order.
std::vector<std::string> gSteps;
// Number of waits the publishing code asked for through CountPoll. SetUp zeroes it, and the table
// of publish cases zeroes it again for each case.
int gPolls = 0;
// When false, CountPoll counts but returns at once, so a wait for a service that stays silent runs
// through its whole number of polls without taking real time.
bool gSleepForReal = true;

// Stands in for the publishing code's sleep, installed with SetSleeper. Real sleeping stays on
// where a fake service has to get time to answer.
void CountPoll(int milliseconds) {
  ++gPolls;
  if (gSleepForReal) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Every action appends one text to gSteps, with the mission index where there is one. A test can
// then compare the whole vector, which checks the order and the absence of further steps as well
// as the steps themselves.
TrvHighscoreActions RecordingActions() {
  TrvHighscoreActions actions;
  actions.leaveGame = [] { gSteps.push_back("leave game"); };
  actions.loadMission = [](int32_t index) { gSteps.push_back("load mission " + std::to_string(index)); };
  actions.playCampaignEnd = [](int32_t index) { gSteps.push_back("campaign end " + std::to_string(index)); };
  actions.leaveFreeplayGame = [] { gSteps.push_back("leave freeplay"); };
  actions.leaveFreeplayToMenu = [] { gSteps.push_back("freeplay menu"); };
  actions.cleanUpResult = [] { gSteps.push_back("clean up"); };
  return actions;
}

// Keeps the indices in the order they were shown, so a test can tell an achievement shown twice
// from one shown once.
class CountingPopup final : public AchievementPopupHost {
 public:
  void ShowAchievement(int32_t index) override { shown.push_back(index); }
  std::vector<int32_t> shown;
};

// A constant time gives each new entry the same date, so the date column can be compared with
// FormatDate of this value.
uint64_t FixedClock() { return 133000000000000000ull; }

// A publish makes two requests. The scripts answer the first with this head alone and the second
// with the ranking, which is why the tests look for the record in requests[1].
const std::string kHeadOk = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
// An accepted answer starts with ACK: and holds one brace group per row, the name as the second
// field. The three groups here become three table rows; an answer that starts with NACK: is a
// refusal.
const std::string kRanking = "ACK:{1,Ann,900000,3600,2024-03-07 12:34:56}{2,Bob,800000,3000,2024-03-08 01:02:03}"
                             "{3,Cy,700000,2000,2024-03-09 10:20:30}";

// The query value after "highscore=" with its percent escapes read back.
std::string SentText(const std::string& request) {
  // Gives an empty string when the request has no such query, so the caller's check fails on the
  // text instead of on a bad position.
  const size_t at = request.find("highscore=");
  if (at == std::string::npos) return std::string();
  // The value ends at the blank before the protocol version. Should no blank or line end follow,
  // the length computed from npos is still huge and substr takes the rest. The 10 is the length of
  // "highscore=".
  const size_t end = request.find_first_of(" \r\n", at);
  const std::string value = request.substr(at + 10, end - at - 10);
  std::string decoded;
  for (size_t i = 0; i < value.size(); ++i) {
    // In "a%2Cb" the sign is at 1, the digits "2C" give a comma, and i moves to 3 so that the loop
    // goes on with 'b'. A percent sign without two characters after it is kept as it stands.
    if (value[i] == '%' && i + 2 < value.size() + 0) {
      decoded.push_back(static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      decoded.push_back(value[i]);
    }
  }
  return decoded;
}

// The record of the published text a request sent, its check value checked.
std::string SentRecord(const std::string& request) {
  // The check value is computed again from the decoded record and compared with the one sent.
  // These are EXPECTs because the fatal ASSERT macros need a function that returns void.
  const std::string published = SentText(request);
  BLString check;
  BLString record;
  EXPECT_TRUE(DecodeScoreRecord(BLString(published.c_str()), check, record)) << published;
  EXPECT_EQ(std::string(check.GetText()), std::string(ComputeScoreCheckValue(record).GetText())) << published;
  return record.GetText();
}

// The dialogs work on process-wide state: console variables, the clock, the sleeper, the recorded
// actions and the popup host. SetUp replaces all of these and TearDown puts them back, so that a
// test does not depend on which one ran before it.
class HighscoreDialogsTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so this one has to ask
    // and stop by itself.
    if (HasFatalFailure()) return;
    root = testsupport::MakeTempFolder("zun-highscore");
    ASSERT_FALSE(root.empty());
    // The old path is read before the variable is redirected, as TearDown needs it. The redirect
    // comes before the game objects are created, so they start on the temporary folder.
    savePath = fs_savepath.GetWString();
    fs_savepath.SetWString(FSWideFromNative((root.string() + "/").c_str()).c_str());
    // The name cache is cleared after each change of the save path, here and in TearDown, so that
    // names found under one folder do not answer for the other.
    FSClearNameCache();
    // TearDown releases these four in the reverse order.
    mod = std::make_unique<FSDeviceMod>();
    progress = std::make_unique<ECampaignProgress>();
    achievements = std::make_unique<EAchievements>();
    game = std::make_unique<Game>();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    highscores::SetClock(&FixedClock);
    SetHighscoreActions(RecordingActions());
    SetAchievementPopupHost(&popup);
    gSteps.clear();
    gPolls = 0;
    gSleepForReal = true;
    score_publishing::SetSleeper(&CountPoll);
    // Both names are kept for TearDown. With zq_playername empty and s_username set to Sam, a name
    // entry starts with "Sam" unless the test changes one of them.
    playerName = zq_playername.GetWString();
    userName = s_username.GetWString();
    zq_playername.SetWString(u"");
    s_username.SetWString(u"Sam");
    // The last number runs from 2 to 251: process 1234 gives 1234 % 250 = 234 and so 236. Test
    // processes running side by side therefore rarely share an address.
    own = "127.0.0." + std::to_string(2 + getpid() % 250);
    net_bindip.SetString(own.c_str());
    // No service is configured at the start. A test that wants one calls Service(), which fills
    // this variable.
    zq_rankingservice.SetString("");
    ClearOnlineFreeplayRanking();
  }
  // googletest calls this even after a SetUp that failed. The dialogs are closed first, while the
  // game objects they show are still there.
  void TearDown() override {
    FrontEnd::CloseHighscoreDialogs();
    // The cheat variables outlive the test. One left on would turn publishing off in the tests
    // after it.
    for (const char* cheat : {"cheat_endlessmoney", "cheat_developerkeys"})
      if (BLCVar* variable = BLCVarManager::GetInstance()->Find(cheat)) variable->SetBool(false);
    ClearOnlineFreeplayRanking();
    // Drops the request layer together with any request still open, so that the next test starts
    // with a fresh one.
    GDurOzoLayer::Destroy();
    zq_rankingservice.SetString("");
    net_bindip.SetString("");
    zq_playername.SetWString(playerName);
    s_username.SetWString(userName);
    score_publishing::SetSleeper(nullptr);
    SetAchievementPopupHost(nullptr);
    SetHighscoreActions(TrvDefaultHighscoreActions());
    highscores::SetClock(nullptr);
    game.reset();
    achievements.reset();
    progress.reset();
    mod.reset();
    // The save path leaves the temporary folder before the folder is removed below.
    fs_savepath.SetWString(savePath);
    FSClearNameCache();
    UILayoutFixture::TearDown();
    // The root is still empty when SetUp stopped before making the folder; there is nothing to
    // remove then.
    if (!root.empty()) testsupport::RemoveTree(root);
  }

  // A freeplay controller of the mode, eligible for the ranking, as the running game.
  EFreeplay* Freeplay(int32_t mode) {
    // The controller is not deleted here. Tests that go through several modes call
    // game->SetMission(nullptr) before they ask for the next one.
    auto* freeplay = new EFreeplay(mode);
    freeplay->SetRankingEligible(true);
    // The points a published freeplay record is expected to carry.
    freeplay->SetScore(4321);
    return freeplay;
  }
  // The slots 0 to count - 1 occupied, slot 0 named.
  void Players(int count, const char16_t* hostName = u"Host") {
    // Slots are only switched on, never off. After a game with more players the caller has to call
    // ResetPlayers first, or the old slots would still count.
    for (int slot = 0; slot < count; ++slot) game->GetPlayer(slot)->SetActive(true);
    game->GetPlayer(0)->SetName(BLWString(hostName));
  }
  // The scores rise with the index: List(3) holds P0 with 1000, P1 with 2000 and P2 with 3000
  // points. The table shows the best first, so a new score of 2500 takes second place.
  static EHighscoreList List(int entries) {
    EHighscoreList list;
    for (int i = 0; i < entries; ++i) list.AddEntry(BLWString(u"P") + BLWString::FromFormat(u"%d", i), 1000 * (i + 1), 60 * i);
    return list;
  }
  // Hands the event straight to the screen, without mouse or layout. The result tells whether the
  // screen handled it, which can be true even when the click had no effect. Other codes stand for
  // Enter in the name field or a pressed button.
  static bool Click(CTrvMenuScreen& screen, UIElement* sender, int code = kUIEventClick) {
    UIEvent event;
    event.code = code;
    event.sender = sender;
    return screen.HandleEvent(event);
  }
  // Sets the whole text at once instead of going through OnChar, so it can also place characters
  // the field refuses as keys. The Update call lets the dialog bring its buttons in line with the
  // new name.
  static void Type(CTrvNameDialog& screen, const char16_t* name) {
    screen.GetNameEdit()->SetText(BLWString(name));
    screen.Update();
  }
  // Typed key by key (the first key replaces the name the field started with).
  static void Keys(CTrvNameDialog& screen, const std::u16string& keys) {
    for (const char16_t key : keys) screen.GetNameEdit()->OnChar(key);
    screen.Update();
  }
  // A row counts as visible when its rank text is awake; the rank stands for the other texts of
  // the row.
  static int VisibleRows(const CTrvHighscoreDialog& screen) {
    int visible = 0;
    for (int i = 0; i < CTrvHighscoreDialog::kRows; ++i) visible += screen.GetRow(i).rank->IsSleeping() ? 0 : 1;
    return visible;
  }
  static int HighlightedRows(const CTrvHighscoreDialog& screen) {
    int highlighted = 0;
    for (int i = 0; i < CTrvHighscoreDialog::kRows; ++i) {
      const CTrvHighscoreDialog::Row& row = screen.GetRow(i);
      // Hidden rows are left out, because a colour remaining from an earlier Show must not count
      // as a highlight.
      if (row.rank->IsSleeping()) continue;
      const BLColor& colour = row.name->GetTextColor();
      highlighted += colour == screen.GetHighlightColour() ? 1 : 0;
    }
    return highlighted;
  }
  // The service of the script with its campaign and freeplay paths as zq_rankingservice.
  std::unique_ptr<testsupport::FakeHttpService> Service(std::vector<testsupport::FakeHttpReply> script) {
    // The caller has to hold the returned pointer for as long as the dialogs may send: the fake
    // service ends with it. The variable takes the host, the campaign path and the freeplay path,
    // separated by blanks.
    auto service = std::make_unique<testsupport::FakeHttpService>(std::move(script));
    zq_rankingservice.SetString(BLString((service->Host() + " /campaign/rank.php /freeplay/token/rank.php").c_str()));
    return service;
  }

  // Empty until SetUp has made the folder.
  fs::path root;
  // The variables' values from before the test, written back by TearDown.
  BLWString savePath, playerName, userName;
  std::string own;
  std::unique_ptr<FSDeviceMod> mod;
  std::unique_ptr<ECampaignProgress> progress;
  std::unique_ptr<EAchievements> achievements;
  std::unique_ptr<Game> game;
  CountingPopup popup;
};

// ---------------------------------------------------------------------------------------------
// The local tables

TEST_F(HighscoreDialogsTest, TheFreeplayTableShowsItsRowsFormattedAndColoursOnlyTheHighlightedRank) {
  Freeplay(FPM_CHALLENGE);
  EHighscoreList list;
  list.AddEntry(BLWString(u"Big"), 1200000, 3725);
  list.AddEntry(BLWString(u"Mid"), 5000, 59);
  list.AddEntry(BLWString(u"Low"), 999, 0);
  CTrvShowLocalHighscore& screen = CTrvShowLocalHighscore::Get();
  EXPECT_FALSE(FrontEnd::IsHighscoreDialogShown());
  // Ranks count from 1 and rows from 0, so rank 2 highlights row 1, the entry with 5000 points.
  screen.Show(list, 2, 5000, 59);
  ASSERT_TRUE(screen.IsShowing());
  EXPECT_TRUE(FrontEnd::IsHighscoreDialogShown()) << "the in-game menu stays shut over it";
  ASSERT_EQ(VisibleRows(screen), 3) << "rows 4 to 10 hide their texts";
  for (int i = 3; i < CTrvHighscoreDialog::kRows; ++i) EXPECT_TRUE(screen.GetRow(i).date->IsSleeping()) << i;
  const CTrvHighscoreDialog::Row& first = screen.GetRow(0);
  EXPECT_EQ(Narrow(first.rank->GetText()), "1");
  EXPECT_EQ(Narrow(first.name->GetText()), "Big");
  EXPECT_EQ(Narrow(first.score->GetText()), "1.200.000");
  // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds. Minutes and seconds are padded
  // to two digits, the hour is not.
  EXPECT_EQ(Narrow(first.time->GetText()), "1:02:05");
  EXPECT_EQ(Narrow(first.date->GetText()), Narrow(highscores::FormatDate(FixedClock())));
  EXPECT_EQ(Narrow(screen.GetRow(2).time->GetText()), "0:00:00");
  // If both colours were the same, HighlightedRows would count each visible row and the checks
  // below would say nothing about the rank.
  EXPECT_NE(screen.GetHighlightColour(), screen.GetNormalColour()) << "the layout's defines are read";
  EXPECT_EQ(screen.GetRow(1).score->GetTextColor(), screen.GetHighlightColour());
  EXPECT_EQ(screen.GetRow(0).score->GetTextColor(), screen.GetNormalColour());
  EXPECT_EQ(HighlightedRows(screen), 1);
  // No place, a negative rank and one past the ten rows all show the table without a highlight.
  for (const int rank : {0, -1, 11}) {
    SCOPED_TRACE(rank);
    screen.Show(list, rank, 5000, 59);
    EXPECT_EQ(HighlightedRows(screen), 0);
  }
  // Its buttons leave the game or lead to the freeplay menu.
  EXPECT_TRUE(Click(screen, screen.GetButton("btnNewFPGame")));
  EXPECT_FALSE(screen.IsOpen());
  // The first button closed the table, so it is shown again for the second one.
  screen.Show(list, 0, 5000, 59);
  EXPECT_TRUE(Click(screen, screen.GetButton("btnMainMenu")));
  EXPECT_EQ(gSteps, (std::vector<std::string>{"freeplay menu", "leave freeplay"}));
}

TEST_F(HighscoreDialogsTest, TheFreeplayTitleFollowsTheModeAndThePlayersAndAMultiplayerGameOffersNoNewGame) {
  const struct {
    int32_t mode;
    int players;
    const char* ranking;
    bool multiplayer;
  } cases[] = {
      {FPM_NEVERENDING, 1, "Endless game", false},
      {FPM_CHALLENGE, 1, "Challenge", false},
      {FPM_CHALLENGE_MP, 3, "Challenge, 3 players", true},
      {FPM_CHALLENGE_MP, 1, "Challenge, 2 players", true},
      {FPM_NEVERENDING_MP, 4, "Endless game, 4 players", true},
      {FPM_CAMPAIGN, 1, "", false},
  };
  EXPECT_EQ(highscore_dialogs::RankingTitleId(FPM_CHALLENGE_MP, 3), BLString("ID_MULTIPLAYER_RANKING_CHALLENGE_3"));
  // One player in a multiplayer mode gets the title for two, the smallest one there is.
  EXPECT_EQ(highscore_dialogs::RankingTitleId(FPM_CHALLENGE_MP, 1), BLString("ID_MULTIPLAYER_RANKING_CHALLENGE_2"));
  EXPECT_EQ(highscore_dialogs::MapTitleId(4), BLString("ID_FP_TITLE_MAP_OSTREL_1"));
  // A map number without a title gives an empty id, not an error.
  EXPECT_TRUE(highscore_dialogs::MapTitleId(6).IsEmpty());
  CTrvShowLocalHighscore& screen = CTrvShowLocalHighscore::Get();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " with " + std::to_string(c.players));
    // Without the reset, the case with one player would still have the three slots of the case
    // before it.
    game->ResetPlayers();
    Players(c.players);
    game->SetMission(nullptr);
    Freeplay(c.mode);
    screen.Show(List(2), 0, 1, 1);
    ASSERT_TRUE(screen.IsShowing());
    // The title is the map's title, a blank and the ranking's title. Without a map title the blank
    // comes first, and a campaign game leaves nothing but the blank.
    EXPECT_EQ(Narrow(screen.GetTitle()->GetText()), std::string(" ") + c.ranking) << "no map title off the freeplay maps";
    EXPECT_EQ(screen.GetButton("btnNewFPGame")->IsSleeping(), c.multiplayer);
    EXPECT_FALSE(screen.GetButton("btnMainMenu")->IsSleeping());
    EXPECT_TRUE(screen.GetButton("btnContinue")->IsSleeping());
  }
}

TEST_F(HighscoreDialogsTest, FirstPlaceInASinglePlayerGameUnlocksItsAchievementOnce) {
  // The order of the cases matters. The achievements stay unlocked from one case to the next, so
  // the second case shows nothing only because the first has already unlocked 19.
  const struct {
    int32_t mode;
    int32_t rank;
    std::vector<int32_t> shown;
  } cases[] = {
      {FPM_NEVERENDING, 1, {19}},
      {FPM_NEVERENDING, 1, {}},  // already unlocked
      {FPM_CHALLENGE, 2, {}},
      {FPM_CHALLENGE, 1, {22}},
      {FPM_CHALLENGE_MP, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " rank " + std::to_string(c.rank));
    // Cleared for each case, as the expected list names only what this one Show adds.
    popup.shown.clear();
    game->SetMission(nullptr);
    Freeplay(c.mode);
    CTrvShowLocalHighscore::Get().Show(List(3), c.rank, 1, 1);
    EXPECT_EQ(popup.shown, c.shown);
  }
  EXPECT_TRUE(achievements->IsAchieved(19));
  EXPECT_TRUE(achievements->IsAchieved(22));
}

TEST_F(HighscoreDialogsTest, TheCampaignTableOffersTheNextMissionOrAfterTheFinalMissionOnlyTheMainMenuAndContinue) {
  ASSERT_TRUE(progress->LoadCampaign());
  const ECampaignMissionEntry* last = nullptr;
  const ECampaignMissionEntry* before = nullptr;
  // Picks the mission by its flag, not by a fixed index, so the test follows the shipped campaign.
  // Should several be marked final, the last one counts.
  for (const ECampaignMissionEntry& entry : progress->GetMissions())
    if (entry.mFinal) last = &entry;
  ASSERT_NE(last, nullptr) << "the shipped campaign has a final mission";
  // The neighbour by order, whose next mission is the final one. That is why a click on
  // btnNextMission below has to load last->mIndex.
  before = progress->FindMissionByOrder(last->mOrder - 1);
  ASSERT_NE(before, nullptr);
  EFreeplay* mission = Freeplay(FPM_CAMPAIGN);
  CTrvShowLocalCampaignHighscore& screen = CTrvShowLocalCampaignHighscore::Get();

  // The controller and the progress both hold a current mission index, and the two are moved
  // together here and for the final mission below.
  mission->SetMissionIndex(before->mIndex);
  progress->SetCurrentMissionIndex(before->mIndex);
  progress->GetMissionHighscores().AddEntry(BLWString(u"Kim"), 5000, 0.5f, 2, 12.0f);
  screen.Show(1, false);
  ASSERT_TRUE(screen.IsShowing());
  EXPECT_EQ(Narrow(screen.GetTitle()->GetText()), "Highscores: " + Narrow(before->mName));
  for (const char* name : {"btnMainMenu", "btnNextMission"}) EXPECT_FALSE(screen.GetButton(name)->IsSleeping()) << name;
  for (const char* name : {"btnRerun", "btnContinue"}) EXPECT_TRUE(screen.GetButton(name)->IsSleeping()) << name;
  EXPECT_TRUE(Click(screen, screen.GetButton("btnNextMission")));
  EXPECT_FALSE(screen.IsOpen());

  mission->SetMissionIndex(last->mIndex);
  progress->SetCurrentMissionIndex(last->mIndex);
  // Rank -1 shows the table without a new entry to highlight.
  screen.Show(-1, false);
  for (const char* name : {"btnMainMenu", "btnContinue"}) EXPECT_FALSE(screen.GetButton(name)->IsSleeping()) << name;
  for (const char* name : {"btnRerun", "btnNextMission"}) EXPECT_TRUE(screen.GetButton(name)->IsSleeping()) << name;
  EXPECT_TRUE(Click(screen, screen.GetButton("btnContinue")));
  screen.Show(-1, false);
  EXPECT_TRUE(Click(screen, screen.GetButton("btnMainMenu")));
  // Each button cleans up the result before its own step. After the final mission, btnContinue
  // leads to the campaign's end where btnNextMission had loaded a mission.
  EXPECT_EQ(gSteps, (std::vector<std::string>{"clean up", "load mission " + std::to_string(last->mIndex), "clean up",
                                              "campaign end " + std::to_string(last->mIndex), "clean up", "leave game"}));
}

// ---------------------------------------------------------------------------------------------
// The name entries

TEST_F(HighscoreDialogsTest, ABlankNameTurnsNextAndPublishOffAndOneLetterOn) {
  progress->SetCurrentMissionIndex(3);
  CTrvNewCampaignHighscore& campaign = CTrvNewCampaignHighscore::Get();
  campaign.Show(EMissionResult{0, 0, 0, 0.5f, 10.0f, 1200000, 1});
  ASSERT_TRUE(campaign.IsShowing());
  EXPECT_EQ(Narrow(campaign.GetScoreText()->GetText()), "1.200.000 points");
  EXPECT_EQ(Narrow(campaign.GetName()), "Sam") << "s_username while zq_playername is empty";
  // Blanks and underscores alone do not make a name, in any mixture.
  for (const char16_t* blank : {u"", u"   ", u" _ _"}) {
    Type(campaign, blank);
    EXPECT_TRUE(campaign.GetNext()->IsDisabled()) << Narrow(BLWString(blank));
    EXPECT_TRUE(campaign.GetPublish()->IsDisabled());
  }
  // Their clicks do nothing then: no blank entry enters the list.
  EXPECT_TRUE(Click(campaign, campaign.GetNext()));
  ASSERT_TRUE(campaign.IsShowing());
  EXPECT_TRUE(Click(campaign, campaign.GetPublish()));
  ASSERT_TRUE(campaign.IsShowing());
  EXPECT_EQ(progress->GetMissionHighscores().GetCount(), 0);
  Type(campaign, u"a");
  EXPECT_FALSE(campaign.GetNext()->IsDisabled());
  EXPECT_FALSE(campaign.GetPublish()->IsDisabled());
  // The field refuses the name rules' characters and keeps 17.
  campaign.GetNameEdit()->SetReplaceMark();
  // The literal is split after \x07 because a hex escape takes all the hex digits that follow, and
  // the 'b' would become part of it. With the replace mark set, the first key replaces the old
  // name, and of the rest only 'b' gets through.
  Keys(campaign, u"a\";=_\x07" u"b");
  EXPECT_EQ(Narrow(campaign.GetName()), "ab");
  // 24 more letters after "ab" would make 26; the field stops at the limit.
  Keys(campaign, u"cdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(campaign.GetName().GetLength(), highscore_dialogs::kMaxNameLength);

  Freeplay(FPM_CHALLENGE);
  CTrvNewHighscore& freeplay = CTrvNewHighscore::Get();
  const EHighscoreList list = List(2);
  freeplay.Show(&list, 3000, 100, false);
  ASSERT_TRUE(freeplay.IsShowing());
  Type(freeplay, u"  ");
  EXPECT_TRUE(freeplay.GetNext()->IsDisabled());
  EXPECT_TRUE(freeplay.GetPublish()->IsSleeping());
  Type(freeplay, u"b");
  EXPECT_FALSE(freeplay.GetNext()->IsDisabled());
  EXPECT_FALSE(freeplay.GetPublish()->IsSleeping());
  EXPECT_TRUE(freeplay.GetPublish()->IsBlinking());
  // Without the mark the keys are added to the "b" already there: 1 + 24 letters make 25, more
  // than the campaign entry would keep.
  freeplay.GetNameEdit()->ClearReplaceMark();
  Keys(freeplay, u"cdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(freeplay.GetName().GetLength(), 25) << "the freeplay entry limits the name only when publishing only";
}

TEST_F(HighscoreDialogsTest, TheNameStartsAsSlotZerosAfterAMultiplayerGameElseAsThePlayersOwn) {
  Freeplay(FPM_NEVERENDING);
  CTrvNewHighscore& screen = CTrvNewHighscore::Get();
  const EHighscoreList list = List(1);
  screen.Show(&list, 10, 10, false);
  EXPECT_EQ(Narrow(screen.GetName()), "Sam");
  screen.Close();
  // A name of the player's own is set, so that "Hosting Hal" below can come only from slot 0.
  zq_playername.SetWString(u"Pat");
  game->SetSessionKind(2);
  Players(2, u"Hosting Hal");
  screen.Show(&list, 10, 10, false);
  EXPECT_EQ(Narrow(screen.GetName()), "Hosting Hal");
  EXPECT_EQ(Narrow(screen.GetMessage()->GetText()), Narrow(BLStringTable::GetInstance()->Lookup("ID_MULTIPLAYER_NEWHIGHSCORE_MESSAGE")));
  // A name typed and confirmed stays while the kind of game stays.
  Type(screen, u"Team");
  EXPECT_TRUE(Click(screen, screen.GetNameEdit(), kUIEventReturn));
  screen.Close();
  screen.Show(&list, 10, 10, false);
  EXPECT_EQ(Narrow(screen.GetName()), "Team");
  screen.Close();
  game->SetSessionKind(0);
  // Set once more, so that "Pat" is what the variable holds whatever the confirmed "Team" left in
  // it.
  zq_playername.SetWString(u"Pat");
  screen.Show(&list, 10, 10, false);
  EXPECT_EQ(Narrow(screen.GetName()), "Pat");
}

TEST_F(HighscoreDialogsTest, EnterInAnEndlessGameOnlyStoresTheNameAndNextEntersTheLocalList) {
  // The service is ready to accept a publish, so the zero connections checked below come from the
  // dialog and not from a missing service.
  auto service = Service({{kHeadOk}, {kRanking}});
  Freeplay(FPM_NEVERENDING);
  CTrvNewHighscore& screen = CTrvNewHighscore::Get();
  const EHighscoreList list = List(3);
  screen.Show(&list, 2500, 100, false);
  EXPECT_FALSE(screen.IsPublishable());
  EXPECT_TRUE(screen.GetPublish()->IsSleeping());
  Type(screen, u"Endless Ed");
  EXPECT_TRUE(screen.GetPublish()->IsSleeping()) << "the endless game publishes nothing";
  EXPECT_TRUE(Click(screen, screen.GetNameEdit(), kUIEventReturn));
  EXPECT_TRUE(screen.IsShowing()) << "Enter does only what the hidden button would: nothing";
  EXPECT_EQ(Narrow(zq_playername.GetWString()), "Endless Ed");
  EXPECT_TRUE(Click(screen, screen.GetNext()));
  EXPECT_FALSE(screen.IsOpen());
  EXPECT_EQ(service->Accepted(), 0);
  CTrvShowLocalHighscore& table = CTrvShowLocalHighscore::Get();
  ASSERT_TRUE(table.IsShowing());
  // The three entries of the list and the new one.
  EXPECT_EQ(VisibleRows(table), 4);
  EXPECT_EQ(Narrow(table.GetRow(1).name->GetText()), "Endless Ed") << "2500 is the second best";
  EXPECT_EQ(HighlightedRows(table), 1);
  EXPECT_EQ(table.GetRow(1).name->GetTextColor(), table.GetHighlightColour());
  EHighscoreList stored;
  // Reads the list again from the save folder, where the new entry must not have arrived.
  stored.Load(FPM_NEVERENDING, 1, 0);
  EXPECT_EQ(stored.GetCount(), 0) << "a list without a file stays unsaved";
}

// ---------------------------------------------------------------------------------------------
// Publishing

TEST_F(HighscoreDialogsTest, AnAcceptedRankingIsShownInPlaceOfTheLocalListWithTheNameSentClean) {
  auto service = Service({{kHeadOk}, {kRanking}});
  EFreeplay* freeplay = Freeplay(FPM_CHALLENGE);
  CTrvNewHighscore& screen = CTrvNewHighscore::Get();
  const EHighscoreList list = List(1);
  screen.Show(&list, 4321, 640, false);
  Type(screen, u"a,b{x}");
  ASSERT_TRUE(screen.IsPublishOffered());
  EXPECT_TRUE(Click(screen, screen.GetPublish()));
  EXPECT_FALSE(screen.IsOpen());
  const std::vector<std::string> requests = service->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].rfind("GET ", 0), 0u) << requests[1];
  EXPECT_NE(requests[1].find("/freeplay/token/rank.php?highscore="), std::string::npos) << requests[1];
  const std::string record = SentRecord(requests[1]);
  // The name is the record's last field. Had its comma been sent as typed, the text after the last
  // comma would be just "b{x}"; the cleaned name keeps the fields and brace groups apart.
  EXPECT_EQ(record.substr(record.rfind(',') + 1), "a.b(x)") << record;
  EXPECT_EQ(record.rfind("1,", 0), 0u) << record;
  EXPECT_NE(record.find(",4321,640,"), std::string::npos) << "the controller's points and the seconds: " << record;
  (void)freeplay;
  CTrvShowLocalHighscore& table = CTrvShowLocalHighscore::Get();
  ASSERT_TRUE(table.IsShowing());
  EXPECT_EQ(VisibleRows(table), 3) << "the three online rows";
  EXPECT_EQ(Narrow(table.GetRow(2).name->GetText()), "Cy");
  // The online ranking marks no row as the player's own.
  EXPECT_EQ(HighlightedRows(table), 0);
  ASSERT_NE(GetOnlineFreeplayRanking(), nullptr);
  table.Close();

  // While the layer is busy with another request nothing can start: the earlier ranking is no
  // answer to this result, and the local list shows.
  testsupport::FakeHttpService busy({{"", true}});
  ASSERT_TRUE(GDurOzoLayer::Create()->MakeRequest((busy.Host() + "/busy").c_str()));
  screen.Show(&list, 4321, 640, false);
  Type(screen, u"Again");
  EXPECT_TRUE(Click(screen, screen.GetPublish()));
  EXPECT_EQ(GetOnlineFreeplayRanking(), nullptr);
  ASSERT_TRUE(table.IsShowing());
  // The one entry of the list and the new one, so this is the local table and not the three online
  // rows.
  EXPECT_EQ(VisibleRows(table), 2);
  EXPECT_EQ(HighlightedRows(table), 1);
  EXPECT_EQ(service->Requests().size(), 2u);
  // Gives up the held request while the service it went to still exists.
  GDurOzoLayer::Get()->Cancel();
}

TEST_F(HighscoreDialogsTest, ARefusedASilentOrNoServiceAndACheatShowTheLocalList) {
  const struct {
    const char* name;
    std::vector<testsupport::FakeHttpReply> script;
    bool service;
    bool cheat;
    int requests;  // -1: not looked at (a silent service may not have been reached yet)
    bool sleep;
    int polls;  // -1: not looked at
  } cases[] = {
      {"refused", {{kHeadOk}, {"NACK:{1,Ann,9,9,2024-03-07 12:34:56}"}}, true, false, 2, true, -1},
      {"silent", {{kHeadOk}, {"", true}}, true, false, -1, false, score_publishing::kMaxPolls},
      {"no service", {}, false, false, 0, true, 0},
      {"cheat", {{kHeadOk}, {kRanking}}, true, true, 0, true, 0},
  };
  BLCVar* cheat = BLCVarManager::GetInstance()->Find("cheat_endlessmoney");
  ASSERT_NE(cheat, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The service is created in every case and only its variable is emptied for "no service". The
    // checks below can then ask it for the number of connections.
    auto service = Service(c.script);
    if (!c.service) zq_rankingservice.SetString("");
    // The silent case waits through all its polls, so it does not sleep. The refused case needs
    // real time for its answer to arrive.
    gSleepForReal = c.sleep;
    gPolls = 0;
    game->SetMission(nullptr);
    EFreeplay* freeplay = Freeplay(FPM_CHALLENGE);
    // The controller looks at the cheat variables in CheckCheats, so the variable is set before
    // that call, and both come before the screen is shown.
    cheat->SetBool(c.cheat);
    freeplay->CheckCheats();
    CTrvNewHighscore& screen = CTrvNewHighscore::Get();
    const EHighscoreList list = List(2);
    screen.Show(&list, 2500, 100, false);
    Type(screen, u"Lou");
    EXPECT_EQ(screen.IsPublishOffered(), !c.cheat);
    // Enter publishes when the button is offered; with the cheat it is not, and Next follows.
    EXPECT_TRUE(Click(screen, screen.GetNameEdit(), kUIEventReturn));
    if (c.cheat) {
      EXPECT_TRUE(screen.IsShowing());
      EXPECT_TRUE(Click(screen, screen.GetNext()));
    }
    // -1 meets neither this condition nor the next, so the silent case leaves the requests
    // unchecked.
    if (c.requests > 0) {
      EXPECT_EQ(service->Requests().size(), static_cast<size_t>(c.requests));
    }
    if (c.requests == 0) {
      EXPECT_EQ(service->Accepted(), 0);
    }
    if (c.polls >= 0) {
      EXPECT_EQ(gPolls, c.polls);
    }
    EXPECT_EQ(GetOnlineFreeplayRanking(), nullptr);
    CTrvShowLocalHighscore& table = CTrvShowLocalHighscore::Get();
    ASSERT_TRUE(table.IsShowing());
    EXPECT_EQ(VisibleRows(table), 3) << "the local list with the new entry";
    // 2500 beats the 1000 and 2000 points of List(2), which puts the new entry in the first row.
    EXPECT_EQ(Narrow(table.GetRow(0).name->GetText()), "Lou");
    EXPECT_EQ(HighlightedRows(table), 1);
    table.Close();
    cheat->SetBool(false);
  }
  // A request given up after its polls leaves the layer free for the next.
  auto service = Service({{kHeadOk}, {kRanking}});
  // The silent case may have left sleeping off; this publish needs real time for the answers.
  gSleepForReal = true;
  game->SetMission(nullptr);
  Freeplay(FPM_CHALLENGE);
  PublishFreeplayScore(BLString("1,2,3"));
  EXPECT_NE(GetOnlineFreeplayRanking(), nullptr);
}

TEST_F(HighscoreDialogsTest, TheCampaignPublishShowsTheOnlineTableOrAfterARefusalTheLocalOne) {
  progress->SetCurrentMissionIndex(2);
  // The play time is in minutes: 20.0 becomes the 1200 seconds expected in the record below.
  const EMissionResult result{0, 0, 0, 0.8f, 20.0f, 7000, 1};
  {
    // The block ends this service before the next one starts with its own script.
    auto service = Service({{kHeadOk}, {kRanking}});
    CTrvNewCampaignHighscore& screen = CTrvNewCampaignHighscore::Get();
    screen.Show(result);
    Type(screen, u"Cam");
    EXPECT_TRUE(Click(screen, screen.GetNameEdit(), kUIEventReturn));
    EXPECT_TRUE(screen.WasPublished());
    const std::vector<std::string> requests = service->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("/campaign/rank.php?highscore="), std::string::npos) << requests[1];
    const std::string record = SentRecord(requests[1]);
    EXPECT_EQ(record.rfind("1,2,7000,1200,", 0), 0u) << "mission 2's board, the points, 20 minutes: " << record;
    CTrvShowLocalCampaignHighscore& table = CTrvShowLocalCampaignHighscore::Get();
    ASSERT_TRUE(table.IsShowing());
    EXPECT_EQ(VisibleRows(table), 3);
    EXPECT_EQ(Narrow(table.GetRow(0).name->GetText()), "Ann");
    EXPECT_EQ(HighlightedRows(table), 0);
    table.Close();
    EXPECT_TRUE(zq_playername.GetWString().IsEmpty()) << "a publish keeps the name out of zq_playername";
  }
  {
    auto service = Service({{kHeadOk}, {"NACK:nope"}});
    CTrvNewCampaignHighscore& screen = CTrvNewCampaignHighscore::Get();
    screen.Show(result);
    Type(screen, u"Cam");
    EXPECT_TRUE(Click(screen, screen.GetPublish()));
    CTrvShowLocalCampaignHighscore& table = CTrvShowLocalCampaignHighscore::Get();
    ASSERT_TRUE(table.IsShowing());
    // The first publish showed the online table but also entered its result in the mission's list,
    // so the refused one makes the second row.
    EXPECT_EQ(VisibleRows(table), 2) << "the mission's local table, both publishes entered";
    EXPECT_EQ(Narrow(table.GetRow(0).name->GetText()), "Cam");
    table.Close();
  }
  // A cheat turns the publish button off; Enter then sends nothing and keeps the screen.
  auto service = Service({{kHeadOk}, {kRanking}});
  BLCVar* cheat = BLCVarManager::GetInstance()->Find("cheat_developerkeys");
  ASSERT_NE(cheat, nullptr);
  // Set before Show, so the screen opens with the cheat already on.
  cheat->SetBool(true);
  CTrvNewCampaignHighscore& screen = CTrvNewCampaignHighscore::Get();
  screen.Show(result);
  Type(screen, u"Cam");
  EXPECT_TRUE(screen.GetPublish()->IsDisabled());
  EXPECT_TRUE(Click(screen, screen.GetNameEdit(), kUIEventReturn));
  EXPECT_TRUE(screen.IsShowing());
  EXPECT_FALSE(screen.WasPublished());
  EXPECT_EQ(service->Accepted(), 0);
  EXPECT_TRUE(Click(screen, screen.GetNext()));
  EXPECT_EQ(Narrow(zq_playername.GetWString()), "Cam");
  // The two publishes and this Next have each added one entry.
  EXPECT_EQ(progress->GetMissionHighscores().GetCount(), 3);
}

TEST_F(HighscoreDialogsTest, ThePublishQuestionLeadsToThePublishOnlyEntryOrLeavesTheGame) {
  Freeplay(FPM_CHALLENGE);
  CTrvPublishScore& question = CTrvPublishScore::Get();
  question.Show(9000, 300);
  ASSERT_TRUE(question.IsShowing());
  // The question answers to the pressed event, where the tables and name entries are driven by
  // clicks.
  EXPECT_TRUE(Click(question, question.FindElement("btnYes"), kUIEventPressed));
  EXPECT_FALSE(question.IsOpen());
  CTrvNewHighscore& entry = CTrvNewHighscore::Get();
  ASSERT_TRUE(entry.IsShowing());
  // No list marks the entry as made for publishing only: it shows no highscore message and limits
  // the name.
  EXPECT_EQ(entry.GetList(), nullptr);
  EXPECT_TRUE(entry.GetMessage()->IsSleeping());
  EXPECT_EQ(Narrow(entry.GetScoreText()->GetText()), "9.000 points");
  // 26 letters are typed, and the first ones up to the limit stay.
  Keys(entry, u"abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(entry.GetName().GetLength(), highscore_dialogs::kMaxNameLength);
  // Next without a list to enter: the game ends as after a publish without answer.
  EXPECT_TRUE(Click(entry, entry.GetNext()));
  EXPECT_FALSE(entry.IsOpen());
  EXPECT_FALSE(CTrvShowLocalHighscore::Get().IsOpen());
  question.Show(9000, 300);
  EXPECT_TRUE(Click(question, question.FindElement("btnNo"), kUIEventPressed));
  // The first step comes from Next in the entry, the second from No in the question. Yes itself
  // records nothing.
  EXPECT_EQ(gSteps, (std::vector<std::string>{"leave freeplay", "leave freeplay"}));
}

// ---------------------------------------------------------------------------------------------
// The record and the service's text

TEST(ScoreRecord, TheFormsBoardsAndEncodingFollowTheRules) {
  // Campaign numbers 4 and 15 keep their number as the board while 17 goes to 22, and freeplay
  // number 3 goes to 18, apart from campaign mission 3.
  const struct {
    int32_t number;
    bool freeplay;
    int32_t board;
  } boards[] = {{3, true, 18}, {17, false, 22}, {4, false, 4}, {15, false, 15}};
  for (const auto& b : boards) EXPECT_EQ(ScoreRecordBoard(b.number, b.freeplay), b.board) << b.number;
  // The language is a field of the record, so it is fixed for the comparison and emptied again at
  // once; this test has no fixture to restore it.
  s_language.SetWString(u"english");
  const std::string record = BuildPlainScoreRecord(4, 1, BLString("Zed"), 100, 60, 0x12345678u).GetText();
  s_language.SetWString(u"");
  // Starts at 1 because the commas stand between the fields: ten commas make eleven fields.
  int fields = 1;
  for (const char c : record) fields += c == ',' ? 1 : 0;
  EXPECT_EQ(fields, 11) << record;
  // 0x12345678 cut to its low 24 bits is 0x345678, which is 3430008 in decimal.
  EXPECT_EQ(record.rfind("1,4,100,60,3430008,", 0), 0u) << "the fingerprint's low 24 bits: " << record;
  // ",english,Zed" is 12 characters long; language and name close the record.
  EXPECT_EQ(record.substr(record.size() - 12), ",english,Zed") << record;

  // Letters, digits and the dot stay as they are. The percent sign is escaped too, so that
  // decoding gives back the same text.
  EXPECT_EQ(score_publishing::PercentEncode("a.b(x) 1,2%"), "a.b%28x%29%201%2C2%25");
  // The comma becomes a dot and the braces become round brackets, the tab is dropped and the
  // exclamation mark stays.
  EXPECT_EQ(Narrow(BLWString(score_publishing::CleanName(BLWString(u"a,b{x}\t!")).GetText())), "a.b(x)!");
  const score_publishing::Service full = score_publishing::ParseService(BLString("host:81 /c.php /f/7/r.php"));
  EXPECT_EQ(full.host, "host:81");
  EXPECT_EQ(full.campaignPath, "/c.php");
  EXPECT_EQ(full.freeplayPath, "/f/7/r.php");
  const score_publishing::Service bare = score_publishing::ParseService(BLString("host"));
  // A service given as a host alone gets the default campaign path but no freeplay path.
  EXPECT_EQ(bare.campaignPath, score_publishing::kDefaultCampaignPath);
  EXPECT_TRUE(bare.freeplayPath.empty());
  EXPECT_TRUE(score_publishing::ParseService(BLString("")).host.empty());
}

}  // namespace
}  // namespace highscore_test
