// The freeplay results on a scene built in code under the controller in a game session, with fake
// event kinds, a recording HUD and the shipped freeplay texts: points and money of a solved event
// with their halving and the final phase, the concurrency cap, the quest's task, the failure
// message, the challenge's loss with its delay, the penalty's floor, the permanent penalty
// factor (also from a car's shot stimulus), a player's deeds scored by the controller's tables,
// the daily earnings, the rewards and refunds of objects leaving the map, the streak
// achievement, the music level, and texts from a string table that try to act as printf formats
// (the results' and a star's award texts). The network messages have tests of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "audio/music.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/stringtable.h"
#include "baselib/xml.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "net/netarchive.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/session_kind.h"
#include "game/session/achievements.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = testsupport::fs;

// What the results show, written down.
class FrHud final : public FreeplayHud {
 public:
  struct Flash {
    NavigatorElement element;
    int32_t count;
    float seconds;
  };
  struct Result {
    bool failed;
    std::string reason;
    std::string title;
  };
  // Solved is stored as 1 and failed as 2, so a whole entry compares as one array: {4, 1, 100}
  // reads as event 4, solved, worth 100.
  void SetEventEntryState(int32_t number, bool solved, int32_t value) override {
    entries.push_back({number, solved ? 1 : 2, value});
  }
  // Checks the colour here so that a test comparing only the text still notices a coloured
  // message. EXPECT does not stop the call, so the text is recorded even when the colour is wrong.
  void ShowMessage(const BLWString& text, float r, float g, float b) override {
    EXPECT_TRUE(r == 1.0f && g == 1.0f && b == 1.0f) << "messages are white";
    messages.emplace_back(text.ToNarrow().GetText());
  }
  void SetPoints(const BLWString& text) override { points.emplace_back(text.ToNarrow().GetText()); }
  void FlashNavigator(NavigatorElement element, int32_t count, float seconds) override {
    flashes.push_back({element, count, seconds});
  }
  void ShowEarnings(const BLWString& text) override { earnings.emplace_back(text.ToNarrow().GetText()); }
  // Keeps the reason and title as they arrive. Tests that never call LoadTexts have no string
  // table and therefore expect the bare text ids here.
  void ShowResultScreen(bool failed, const BLWString& reason, const BLWString& title) override {
    results.push_back({failed, reason.ToNarrow().GetText(), title.ToNarrow().GetText()});
  }
  std::vector<std::array<int32_t, 3>> entries;
  std::vector<std::string> messages;
  std::vector<std::string> points;
  std::vector<Flash> flashes;
  std::vector<std::string> earnings;
  std::vector<Result> results;
};

// A kind whose points, resolve value and worth the test sets; it starts with a given number.
class FrKind final : public EFreeplayEvent {
 public:
  // The text id resolves to "Cat on a roof" through the event.xml that SetUp writes, but only
  // after LoadTexts has run.
  explicit FrKind(const char* type, int32_t points = 200) : EFreeplayEvent(type), mPoints(points) {
    mTextId = u"ID_FR_EVENT";
  }
  // Frequency 0 and a Trigger that places nothing leave the starting to the test, which calls
  // Start and then Finish itself.
  float GetAverageFrequency() const override { return 0.0f; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)place;
    (void)object;
    (void)overBudget;
    return 0;
  }
  int32_t GetPoints() const override { return mPoints; }
  void Update() override {}
  // Puts the event in its running state without going through Trigger. A countdown of -1 means
  // that none is running; 0 already counts as one, as the challenge row that earns 3 of 7 points
  // shows.
  void Start(int32_t number, float countdown = -1.0f) {
    mEventId = number;
    MarkActive();
    mCountdown = countdown;
  }
  // Gives the event a worth that counts towards the level state while it is unannounced. Both
  // fields are needed: a kind without the flag adds nothing to the sum.
  void Hide(float worth) {
    mWorth = worth;
    mHiddenWorth = true;
  }
  // The resolve value is what a solved event pays in the campaign; the other modes pay
  // GetPoints().
  void SetResolveValue(int32_t value) { mResolveValue = value; }

 private:
  int32_t mPoints;
};

class FreeplayResults : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::MakeTempFolder("zun-fpresults");
    // A failed ASSERT in SetUp skips the test body, so no test runs on a half-built fixture.
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir / "Strings");
    fs::copy_file(fs::path(ZUN_SOURCE_MEDIA) / "Tables" / "Strings" / "freeplay.xml", dir / "Strings" / "freeplay.xml");
    testsupport::WriteBytes(dir / "Strings" / "event.xml",
                            "<strings><string name=\"ID_FR_EVENT\">Cat on a roof</string></strings>");
    BLSetConsole(&console);
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    // Maps "base:" to the temporary folder, so "base:Strings/event.xml" is the file just written.
    // The devices have to exist before the mount, and the trailing slash makes the path a folder
    // prefix.
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(dir.string() + "/").c_str()));
    SetSessionHost(&host);
    SetFreeplayHud(&hud);
    SetAchievementPopupHost(&popup);
    zq_gamespeed.SetFloat(1.0f);
    // The hosts are registered before this point, and the scene is built before the game and the
    // controller that work on it. Keep that order when adding to the set-up.
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    Make(FPM_NEVERENDING);
  }
  // Undoes SetUp roughly backwards: game and scene go while the HUD, popup and host are still
  // registered, so a report made during their destruction still has a receiver. The folder is
  // removed last, after the file devices.
  void TearDown() override {
    zq_gamespeed.SetFloat(1.0f);
    game.reset();
    scene.reset();
    BLStringTable::DestroyInstance();
    SetAchievementPopupHost(nullptr);
    SetFreeplayHud(nullptr);
    SetSessionHost(nullptr);
    base.reset();
    local.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir);
  }

  // The shipped texts (after the files named first, which win).
  void LoadTexts(const std::vector<std::string>& first = {}) {
    // Created on demand, so tests that compare bare ids can do without it; TearDown destroys it.
    // An ASSERT in here leaves this helper but not the calling test.
    BLStringTable* strings = BLStringTable::CreateInstance();
    for (const std::string& file : first) ASSERT_TRUE(strings->AddFile(file.c_str()));
    ASSERT_TRUE(strings->AddFile("base:Strings/freeplay.xml"));
    ASSERT_TRUE(strings->AddFile("base:Strings/event.xml"));
  }
  void Make(int32_t mode) {
    // Constructing a controller makes it the running one, which the next line checks. A test may
    // call this repeatedly; settings, score, money and event kinds set on the previous controller
    // have to be set again, while the game, scene and HUD records carry over.
    controller = new EFreeplay(mode);
    ASSERT_EQ(EFreeplay::Running(), controller);
  }
  FrKind* AddKind(const char* type = "EFPTest", int32_t points = 200) {
    // The kind is handed over as a raw pointer and the fixture never deletes it. Use the returned
    // pointer only with the controller it was added to, so add a new kind after each Make.
    auto* kind = new FrKind(type, points);
    controller->AddEvent(kind);
    return kind;
  }
  // One simulation tick of 0.05 s of game time.
  void Run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      // Time moves before the tick, so the controller sees the new time in the same tick. Twenty
      // ticks make one second of game time, which is what the delay tests count in.
      game->GetClock().gameTime += 0.05f;
      controller->Tick();
    }
  }
  // The defaults describe an unhurt person who belongs to no event. Injury states 1 and 2 earn the
  // rescue reward, 0 and 3 do not, and a tag other than -1 marks somebody an event has claimed,
  // such as 4 in the reward test.
  EPerson* AddPerson(int32_t role, int32_t injury = 0, int32_t tag = -1) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetRole(role, true);
    person->mInjuryState = injury;
    person->mEventType = tag;
    return person;
  }

  fs::path dir;
  testsupport::RecordingConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  fptest::SteppedHost host;
  FrHud hud;
  fptest::RecordingPopup popup;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  // Points at the controller of the latest Make. The fixture does not delete it.
  EFreeplay* controller = nullptr;
};

// ---------------------------------------------------------------------------------------------
// An event's end

TEST_F(FreeplayResults, ASolvedEventEarnsPointsOrMoneyHalvedByACountdownAndTruncated) {
  LoadTexts();
  struct Row {
    int32_t mode;
    int32_t points;
    int32_t resolve;
    float countdown;
    bool finalPhase;
    int32_t earned;
  };
  // The campaign pays the resolve value, the other modes the points. A countdown halves the
  // amount, the final phase leaves a twentieth, and fractions are cut off: 7 / 2 gives 3, 10000 /
  // 20 / 2 gives 250, and 333 / 20 = 16.65 gives 16.
  const Row rows[] = {
      {FPM_NEVERENDING, 200, 0, 5.0f, false, 100},   {FPM_NEVERENDING, 200, 0, -1.0f, false, 200},
      {FPM_CHALLENGE, 7, 0, 0.0f, false, 3},         {FPM_NEVERENDING_MP, 7, 0, -1.0f, false, 7},
      {FPM_CAMPAIGN, 0, 10000, -1.0f, false, 10000}, {FPM_CAMPAIGN, 0, 10000, 3.0f, false, 5000},
      {FPM_CAMPAIGN, 0, 10000, -1.0f, true, 500},    {FPM_CAMPAIGN, 0, 10000, 3.0f, true, 250},
      {FPM_CAMPAIGN, 0, 333, -1.0f, true, 16},
  };
  for (const Row& row : rows) {
    Make(row.mode);
    // Assigning a fresh value empties the records but keeps the object's address, so the
    // registration made in SetUp stays valid.
    hud = FrHud();
    // Nonzero starting values show that the amount is added rather than stored, and that the
    // currency the mode does not use stays as it was.
    controller->SetMoney(1000);
    controller->SetScore(50);
    controller->SetCampaignFinalPhase(row.finalPhase);
    FrKind* kind = AddKind("EFPTest", row.points);
    kind->SetResolveValue(row.resolve);
    kind->Start(4, row.countdown);
    // The first argument tells whether the event was solved, the second whether the player is
    // told. Booking the amount does not depend on the second.
    kind->Finish(true, true);
    const bool campaign = row.mode == FPM_CAMPAIGN;
    const std::string where = std::to_string(row.mode) + " " + std::to_string(row.earned);
    EXPECT_EQ(controller->GetMoney(), campaign ? 1000 + row.earned : 1000) << where;
    EXPECT_EQ(controller->GetScore(), campaign ? 50 : 50 + row.earned) << where;
    ASSERT_EQ(hud.messages.size(), 1u) << where;
    const std::string amount = std::to_string(row.earned);
    EXPECT_EQ(hud.messages[0], campaign ? "+" + amount + " credits: Cat on a roof" : "+" + amount + " points: Cat on a roof");
    // The points display is refreshed with the new total, not with the amount earned: 50 + 100
    // shows "150". In the campaign it is not touched.
    EXPECT_EQ(hud.points, campaign ? std::vector<std::string>{} : std::vector<std::string>{std::to_string(50 + row.earned)});
    ASSERT_EQ(hud.entries.size(), 1u);
    EXPECT_EQ(hud.entries[0], (std::array<int32_t, 3>{4, 1, row.earned}));
    ASSERT_EQ(hud.flashes.size(), 1u);
    EXPECT_EQ(hud.flashes[0].element, campaign ? FreeplayHud::kNavigatorBudget : FreeplayHud::kNavigatorCountdown);
    EXPECT_EQ(hud.flashes[0].count, 1);
    EXPECT_FLOAT_EQ(hud.flashes[0].seconds, 10.0f);
    // Every row has a new controller, so the streak is 1 after its single success.
    EXPECT_EQ(controller->GetSuccessStreak(), 1);
  }
  // Unannounced: booked, but no message.
  hud = FrHud();
  // This still runs on the controller of the last row, a campaign game, and with the texts loaded,
  // so a message would have had its text.
  FrKind* quiet = AddKind("EFPQuiet", 9);
  quiet->Start(5);
  quiet->Finish(true, false);
  EXPECT_TRUE(hud.messages.empty());
}

TEST_F(FreeplayResults, AFailureShowsItsMessageEarnsNothingAndEndsTheStreak) {
  LoadTexts();
  FrKind* kind = AddKind();
  // Three solved events at 200 points each bring the score to 600, the total that the failure
  // below must leave unchanged.
  for (int i = 0; i < 3; ++i) {
    kind->Start(i);
    kind->Finish(true, true);
  }
  EXPECT_EQ(controller->GetSuccessStreak(), 3);
  hud = FrHud();
  // A distinctive time set by hand, without a tick, shows that the finish time is taken from the
  // game clock.
  game->GetClock().gameTime = 77.0f;
  kind->Start(9);
  kind->Finish(false, true);
  EXPECT_EQ(controller->GetSuccessStreak(), 0);
  EXPECT_EQ(controller->GetScore(), 600);
  EXPECT_EQ(hud.messages, std::vector<std::string>{"Failed: Cat on a roof"});
  // A failed entry still reports its number, 9, with state 2 and the value 0.
  EXPECT_EQ(hud.entries.at(0), (std::array<int32_t, 3>{9, 2, 0}));
  EXPECT_TRUE(hud.flashes.empty());
  EXPECT_FLOAT_EQ(controller->GetLastFinishTime(), 77.0f);
}

TEST_F(FreeplayResults, TheCapGrowsAfterEveryEndAndOpensOnlyFromTheThirdNumber) {
  struct Row {
    std::vector<int32_t> numbers;
    std::vector<int32_t> caps;
  };
  // Each row lists the event numbers and the cap after each end. Up to 3 the cap grows at any end;
  // beyond that the ending event needs a number of at least 3. In the last row the third 0 leaves
  // the cap at 3, 9 raises it to 4, and 1 leaves it at 4.
  const Row rows[] = {{{0, 1, 2, 3}, {2, 3, 3, 4}}, {{5, 6, 7}, {2, 3, 4}}, {{0, 0, 0, 9, 1}, {2, 3, 3, 4, 4}}};
  // Failed events must open the cap exactly as solved ones do, so both outcomes share the same
  // expected values.
  for (const bool solved : {true, false}) {
    for (const Row& row : rows) {
      Make(FPM_NEVERENDING);
      FrKind* kind = AddKind();
      std::vector<int32_t> caps;
      for (int32_t number : row.numbers) {
        kind->Start(number);
        kind->Finish(solved, true);
        caps.push_back(controller->GetEventCap());
      }
      EXPECT_EQ(caps, row.caps) << (solved ? "solved" : "failed");
    }
  }
  // The campaign's cap grows up to the quest's final cap, and the quest's first open task of the
  // kind counts down.
  Make(FPM_CAMPAIGN);
  controller->SetQuestEventCap(1);
  controller->SetQuestFinalCap(3);
  // The first task names another kind, the second has nothing left and the third is of another
  // task type, so all three must be passed over. The last two are identical to show that one
  // success counts for one task only.
  controller->SetQuestTasks({{EFreeplay::QuestTask::kQuestTaskEvent, u"EFPFire", 2},
                             {EFreeplay::QuestTask::kQuestTaskEvent, u"EFPTest", 0},
                             {1, u"EFPTest", 5},
                             {EFreeplay::QuestTask::kQuestTaskEvent, u"EFPTest", 2},
                             {EFreeplay::QuestTask::kQuestTaskEvent, u"EFPTest", 2}});
  FrKind* kind = AddKind();
  std::vector<int32_t> caps;
  for (int i = 0; i < 3; ++i) {
    kind->Start(i);
    kind->Finish(true, true);
    caps.push_back(controller->GetQuestEventCap());
  }
  // From 1 the cap rises to 2 and 3, and the third end is held at the final cap of 3.
  EXPECT_EQ(caps, (std::vector<int32_t>{2, 3, 3}));
  std::vector<int32_t> remaining;
  for (const EFreeplay::QuestTask& task : controller->GetQuestTasks()) remaining.push_back(task.remaining);
  // The first two successes take the fourth task from 2 to 0, and the third moves on to the fifth,
  // from 2 to 1. The tasks passed over keep 2, 0 and 5.
  EXPECT_EQ(remaining, (std::vector<int32_t>{2, 0, 5, 0, 1}));
  kind->Start(7);
  kind->Finish(false, true);
  EXPECT_EQ(controller->GetQuestTasks()[4].remaining, 1) << "a failure counts for no task";
}

TEST_F(FreeplayResults, TenSolvedInARowUnlockTheStreakAchievementAndAFailureStartsAgain) {
  EAchievements achievements;
  const int32_t streak = 18;  // the endless game's streak achievement
  FrKind* kind = AddKind();
  // Ticks after each end, so a check the controller makes during its tick is covered as well as
  // one made when the event finishes.
  auto solve = [&](int count, bool success) {
    for (int i = 0; i < count; ++i) {
      kind->Start(i);
      kind->Finish(success, false);
      Run(1);
    }
  };
  // Six and nine make fifteen solved events before the check below, so a counter of the total,
  // instead of the unbroken row, would unlock too early and be caught.
  solve(6, true);
  solve(1, false);
  solve(9, true);
  EXPECT_FALSE(achievements.IsAchieved(streak)) << "nine since the failure";
  solve(1, true);
  EXPECT_TRUE(achievements.IsAchieved(streak));
  EXPECT_NE(std::find(popup.shown.begin(), popup.shown.end(), streak), popup.shown.end());
}

// ---------------------------------------------------------------------------------------------
// Rating, loss and the end

TEST_F(FreeplayResults, TheLevelStateSumsHiddenWorthAndTheNamedCountersFactors) {
  FreeplayRating rating;
  rating.upperLimit = 200.0f;
  rating.timeFactor = 0.5f;
  rating.factors[BLString("Burning Houses")] = 10.0f;
  rating.factors[BLString("Injured")] = -2.0f;
  // No counter of this name is ever raised, so its large factor must add nothing. If it were
  // counted even once, the sum would be far off.
  rating.factors[BLString("Nowhere")] = 1000.0f;
  controller->SetRating(rating);
  // Sets the running limit that the ticks raise, separately from the rating's own figure.
  controller->SetUpperRatingLimit(200.0f);
  AddKind("EFPA")->Hide(30.0f);
  AddKind("EFPB")->Hide(12.5f);
  AddKind("EFPC");  // announced or idle: no hidden worth
  controller->AddToCounter("Burning Houses", 3);
  controller->AddToCounter("Injured", 4);
  Run(2);
  // Hidden worth 30 + 12.5, burning houses 3 x 10 and injured 4 x -2 make 64.5. Two ticks must
  // give the same sum as one, so the level state is computed anew and not accumulated.
  EXPECT_FLOAT_EQ(controller->GetCurrentLevelState(), 30.0f + 12.5f + 30.0f - 8.0f);
  // Two ticks at 0.5 each raise the limit from 200 to 201.
  EXPECT_FLOAT_EQ(controller->GetUpperRatingLimit(), 201.0f) << "TimeFactor once per tick";
}

TEST_F(FreeplayResults, AChallengeIsLostAtTheFirstTickAboveTheAbortValueAndAnEndlessGameNever) {
  FreeplayRating rating;
  // The challenge is lost above the upper limit plus this difference: 200 + 100 = 300. The
  // comparison is strict, so 300 holds and 300.5 loses.
  rating.challengeAbortRatingDifference = 100.0f;
  for (const int32_t mode : {FPM_CHALLENGE, FPM_CHALLENGE_MP, FPM_NEVERENDING, FPM_CAMPAIGN}) {
    Make(mode);
    hud = FrHud();
    // The game outlives the controllers, so the pause left by the previous mode's lost challenge
    // has to be lifted before this mode is tried.
    if (game->IsPaused()) game->Resume();
    controller->SetRating(rating);
    controller->SetUpperRatingLimit(200.0f);
    FrKind* kind = AddKind();
    kind->Hide(300.0f);
    Run(3);
    EXPECT_TRUE(hud.results.empty()) << mode << ": 300 is not above 300";
    kind->Hide(300.5f);
    Run(1);
    const bool challenge = mode == FPM_CHALLENGE || mode == FPM_CHALLENGE_MP;
    ASSERT_EQ(hud.results.size(), challenge ? 1u : 0u) << mode;
    EXPECT_EQ(controller->IsGameEnded(), challenge);
    EXPECT_EQ(game->IsPaused(), challenge);
    if (!challenge) continue;
    EXPECT_TRUE(hud.results[0].failed);
    EXPECT_EQ(hud.results[0].reason, "ID_FREEPLAY_MISSION_FINISHED");
    EXPECT_EQ(hud.results[0].title, "ID_CHALLENGE_LOST_CONTROL");
    // The level state is still above the limit during these ticks, so the ended state alone must
    // keep a second result screen away.
    Run(2);
    EXPECT_EQ(hud.results.size(), 1u) << "a challenge ends once";
  }
}

TEST_F(FreeplayResults, ALossDelayDefersTheEndAndAFallingLevelStateDoesNotUndoIt) {
  Make(FPM_CHALLENGE);
  FreeplayRating rating;
  rating.challengeAbortRatingDifference = 100.0f;
  controller->SetRating(rating);
  controller->SetUpperRatingLimit(200.0f);
  FrKind* kind = AddKind();
  // Set before the limit is exceeded, so that the first tick above it starts the delay instead of
  // ending the game.
  controller->SetLoseDelay(2.0f);
  // 400 is well above the threshold of 200 + 100, so the next tick makes the loss pending.
  kind->Hide(400.0f);
  Run(1);
  EXPECT_TRUE(controller->IsLosePending());
  EXPECT_TRUE(hud.results.empty());
  kind->Finish(true, false);  // the hidden worth goes: the level state falls to 0
  // Starts at 1 for the tick already run when the loss became pending.
  int ticks = 1;
  // The bound of 100 ticks ends the loop if the loss never comes; the checks below then fail
  // instead of the test hanging.
  while (hud.results.empty() && ticks < 100) {
    Run(1);
    ++ticks;
  }
  // 2 s / 0.05 s = 40 ticks. One tick of tolerance covers the rounding of the summed float time
  // and which tick is counted first.
  EXPECT_NEAR(ticks, 40, 1) << "2 s of 0.05 s ticks";
  EXPECT_FLOAT_EQ(controller->GetCurrentLevelState(), 0.0f);
  ASSERT_EQ(hud.results.size(), 1u);
  EXPECT_TRUE(hud.results[0].failed);
}

TEST_F(FreeplayResults, FinishingShowsTheFinishedScreenAndAClientNamesNoUser) {
  controller->FinishFreeplay(u"ID_FREEPLAY_FINISHED_BY_USER", u"ID_FREEPLAY_MISSION_FINISHED");
  ASSERT_EQ(hud.results.size(), 1u);
  EXPECT_FALSE(hud.results[0].failed);
  EXPECT_EQ(hud.results[0].reason, "ID_FREEPLAY_FINISHED_BY_USER");
  EXPECT_TRUE(game->IsPaused());
  // The first end paused the shared game. The HUD is not cleared here, which is why the second end
  // is expected as the second result.
  game->Resume();
  Make(FPM_NEVERENDING_MP);
  game->SetSessionKindValue(session_kind::kClientMatch);
  // The same two ids as above, but a client must show the second one as the reason, since it
  // cannot say that its own user ended the game.
  controller->FinishFreeplay(u"ID_FREEPLAY_FINISHED_BY_USER", u"ID_FREEPLAY_MISSION_FINISHED");
  ASSERT_EQ(hud.results.size(), 2u);
  EXPECT_EQ(hud.results[1].reason, "ID_FREEPLAY_MISSION_FINISHED");
  EXPECT_TRUE(controller->IsGameEnded());
}

// ---------------------------------------------------------------------------------------------
// Earnings, rewards and penalties

TEST_F(FreeplayResults, NoonPaysTheEarningsUpToTheBudgetCapAndAClientOnlyShowsThem) {
  LoadTexts();
  FreeplaySettings settings;
  settings.earnings = 10000;
  settings.maxBudget = 200000;
  struct Row {
    int32_t sessionKind;
    int32_t money;
    int32_t after;
    const char* shown;
    int32_t earnings = 10000;
    int32_t maxBudget = 200000;
  };
  // The payment is cut to the room left under the cap: 195000 + 10000 would be 205000, so 5000 is
  // paid and shown. At or above the cap nothing is shown, and 250000 is not reduced. A client
  // shows the same figure but leaves its money alone.
  const Row rows[] = {{session_kind::kSinglePlayer, 195000, 200000, "5000"},
                      {session_kind::kSinglePlayer, 100000, 110000, "10000"},
                      {session_kind::kSinglePlayer, 200000, 200000, nullptr},
                      {session_kind::kSinglePlayer, 250000, 250000, nullptr},
                      {session_kind::kClientMatch, 195000, 195000, "5000"},
                      // The earning dialog's own figures: 9,500 and 1,000 under 10,000.
                      {session_kind::kSinglePlayer, 9500, 10000, "500", 1000, 10000},
                      {session_kind::kSinglePlayer, 10000, 10000, nullptr, 1000, 10000},
                      {session_kind::kClientMatch, 9500, 9500, "500", 1000, 10000}};
  for (const Row& row : rows) {
    Make(FPM_NEVERENDING);
    hud = FrHud();
    game->SetSessionKindValue(row.sessionKind);
    settings.earnings = row.earnings;
    settings.maxBudget = row.maxBudget;
    controller->SetSettings(settings);
    controller->SetMoney(row.money);
    Run(1);  // the clock starts at 06:00
    // One minute before noon must pay nothing however many ticks pass, so the payment depends on
    // the time of day and not on the ticks.
    scene->SetTimeOfDay(11, 59, 0);
    Run(3);
    EXPECT_TRUE(hud.earnings.empty());
    scene->SetTimeOfDay(12, 0, 0);
    Run(1);
    // Later the same day nothing more may be paid; a second payment would show as a second entry
    // in the earnings.
    scene->SetTimeOfDay(12, 30, 0);
    Run(3);
    EXPECT_EQ(controller->GetMoney(), row.after) << row.money;
    if (row.shown == nullptr) {
      EXPECT_TRUE(hud.earnings.empty()) << row.money;
    } else {
      EXPECT_EQ(hud.earnings, std::vector<std::string>{std::string("Daily earnings: ") + row.shown +
                                                       " credits have been added to your budget."});
    }
  }
  // The campaign has no earnings.
  Make(FPM_CAMPAIGN);
  game->SetSessionKindValue(session_kind::kSinglePlayer);
  hud = FrHud();
  // The settings still hold the last row's 1000 under a cap of 10000, so an endless game would
  // reach 2000 here. Unchanged money is therefore due to the mode and not to a full budget.
  controller->SetSettings(settings);
  controller->SetMoney(1000);
  Run(1);
  scene->SetTimeOfDay(13, 0, 0);
  Run(2);
  EXPECT_EQ(controller->GetMoney(), 1000);
  EXPECT_TRUE(hud.earnings.empty());
}

TEST_F(FreeplayResults, APenaltyNeverLeavesTheScoreBelowTen) {
  FreeplaySettings settings;
  settings.civilInjuredPenalty = 500;
  controller->SetSettings(settings);
  // The penalty is 500 with a floor of 10: 511 - 500 = 11 stays, 510 lands exactly on the floor,
  // and 300 is lifted to it. A score of 0 even rises to 10.
  const int32_t rows[][2] = {{300, 10}, {0, 10}, {510, 10}, {511, 11}, {2000, 1500}};
  for (const auto& row : rows) {
    hud = FrHud();
    controller->SetScore(row[0]);
    controller->ApplyCivilInjuryPenalty();
    EXPECT_EQ(controller->GetScore(), row[1]) << row[0];
    EXPECT_EQ(hud.points, std::vector<std::string>{std::to_string(row[1])});
    ASSERT_EQ(hud.flashes.size(), 1u);
    EXPECT_EQ(hud.flashes[0].element, FreeplayHud::kNavigatorPoints);
    // A penalty flashes the points for 5 s, unlike the 10 s flash of a solved event.
    EXPECT_FLOAT_EQ(hud.flashes[0].seconds, 5.0f);
  }
  Make(FPM_CAMPAIGN);
  controller->SetScore(300);
  controller->ApplyCivilInjuryPenalty();
  EXPECT_EQ(controller->GetScore(), 300) << "not in the campaign";
}

TEST_F(FreeplayResults, SquadShotsAtInnocentsMultiplyThePermanentPenaltyFactor) {
  FreeplaySettings settings;
  // These settings are percentages taken off the factor: 50 multiplies it by 0.5, 75 by 0.25 and
  // 20 by 0.8. The factor starts at 1 and the losses compound.
  settings.innocentPersonWoundedPermanentPenalty = 50.0f;
  settings.innocentPersonKilledPermanentPenalty = 75.0f;
  settings.innocentVehicleShotPermanentPenalty = 20.0f;
  controller->SetSettings(settings);
  EPerson* squad = AddPerson(PRT_SQUAD);
  EPerson* gangster = AddPerson(PRT_GANGSTER);
  EPerson* civilian = AddPerson(PRT_CIVILIAN);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 1.0f);
  // A shot by a gangster: no factor, but the civilian bleeds.
  controller->OnPersonHit(civilian, gangster, 2);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 1.0f);
  EXPECT_TRUE(civilian->mBloodPuddle);
  // Not a shot, or at a gangster: nothing.
  controller->OnPersonHit(civilian, squad, 1);
  controller->OnPersonHit(gangster, squad, 2);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 1.0f);
  // A squad member's shot at a civilian: 1 x 0.5 = 0.5.
  controller->OnPersonHit(civilian, squad, 2);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 0.5f);
  // Killing multiplies what the wound left: 0.5 x 0.25 = 0.125. This hook takes the killer's id,
  // where the hit hook takes the person.
  controller->OnPersonKilled(civilian, squad->GetId(), 2);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 0.125f);
  controller->OnPersonKilled(civilian, gangster->GetId(), 2);
  controller->OnPersonKilled(gangster, squad->GetId(), 2);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 0.125f);
  // A car without gangsters costs the factor; with a gangster aboard it does not.
  auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
  // Back to 1, so the vehicle's factor of 0.8 is checked on its own and not on top of the 0.125.
  controller->SetPenaltyFactor(1.0f);
  controller->OnVehicleAttacked(car, squad, 2);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 0.8f);
  controller->OnVehicleAttacked(car, gangster, 2);
  controller->OnVehicleAttacked(car, squad, 1);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 0.8f);
  // The seats are set before boarding so that the gangster can be taken aboard; the assertion
  // makes sure the last check really has one in the car.
  car->SetPassengerCapacity(2, true);
  ASSERT_TRUE(car->AddPassenger(gangster));
  controller->OnVehicleAttacked(car, squad, 2);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 0.8f);
}

TEST_F(FreeplayResults, AStimulusReachingACarIsJudgedWithTheShooterItsSourceNames) {
  FreeplaySettings settings;
  settings.innocentVehicleShotPermanentPenalty = 20.0f;
  controller->SetSettings(settings);
  EPerson* squad = AddPerson(PRT_SQUAD);
  EPerson* civilian = AddPerson(PRT_CIVILIAN);
  auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
  struct Row {
    int kind;
    int32_t source;
    float factor;
  };
  // Only a squad member's shot costs the factor; other stimuli, other shooters, an identifier no
  // object has and no source at all leave it.
  const Row rows[] = {{EVehicle::kStimulusShot, squad->GetId(), 0.8f},
                      {EVehicle::kStimulusShot, civilian->GetId(), 0.8f},
                      {EVehicle::kStimulusDamage, squad->GetId(), 0.8f},
                      {EVehicle::kStimulusShot, 987654, 0.8f},
                      {EVehicle::kStimulusShot, -1, 0.8f},
                      {EVehicle::kStimulusShot, squad->GetId(), 0.64f}};
  for (const Row& row : rows) {
    // The strength is the same in every row, so differences come from the kind and the source
    // alone.
    car->OnStimulus(row.kind, 5.0f, row.source);
    EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), row.factor) << row.kind << " " << row.source;
  }
}

TEST_F(FreeplayResults, APlayersDeedsScoreByTheIndividualScoreTables) {
  FreeplayScoring scoring;
  scoring.points[SceneGameSession::ECS_TREAT] = 400;
  scoring.points[SceneGameSession::ECS_AGILITY] = 0;
  scoring.starThresholds[0] = 1000.0;
  scoring.starThresholds[1] = 1500.0;
  controller->SetScoring(scoring);
  // A reference to the live record: it is read again after each deed without being fetched anew.
  const MPPlayerInfo& record = *game->GetPlayer(0);
  struct Row {
    int kind;
    double score;
    int32_t stars;
  };
  // 1200 passes the first threshold; 1600 the second; a deed worth nothing still counts.
  const Row rows[] = {{SceneGameSession::ECS_TREAT, 400.0, 0},
                      {SceneGameSession::ECS_TREAT, 800.0, 0},
                      {SceneGameSession::ECS_TREAT, 1200.0, 1},
                      {SceneGameSession::ECS_AGILITY, 1200.0, 1},
                      {SceneGameSession::ECS_TREAT, 1600.0, 2}};
  for (const Row& row : rows) {
    // Score, stars and counters build up over the rows: three treatments give 1200, the agility
    // deed adds 0, and the fourth treatment gives 1600.
    game->AddPlayerScore(0, row.kind);
    EXPECT_DOUBLE_EQ(record.GetScore(), row.score) << row.score;
    EXPECT_EQ(record.GetStars(), row.stars) << row.score;
  }
  EXPECT_EQ(record.GetCounter(SceneGameSession::ECS_TREAT), 4);
  EXPECT_EQ(record.GetCounter(SceneGameSession::ECS_AGILITY), 1);
  // A hook's deed reaches its owner's record on a host: an injured squad member of slot 2.
  game->SetSessionKindValue(session_kind::kHostMatch);
  EPerson* squad = AddPerson(PRT_SQUAD);
  // The owning slot on the person is what links the hook to a player record; the test calls
  // AddPlayerScore nowhere for slot 2.
  squad->SetPlayer(2);
  controller->OnPersonInjured(squad);
  EXPECT_EQ(game->GetPlayer(2)->GetCounter(SceneGameSession::ECS_SQUAD_INJURED), 1);
  EXPECT_DOUBLE_EQ(game->GetPlayer(2)->GetScore(), 1.0) << "the default point of a deed";
}

TEST_F(FreeplayResults, ASavedCivilianEarnsTheRewardAndALeavingVehicleRefundsItsPrice) {
  FreeplaySettings settings;
  settings.injuredSavedReward = 10;
  controller->SetSettings(settings);
  controller->SetScore(100);
  struct Row {
    int32_t role;
    int32_t injury;
    int32_t tag;
    int32_t score;
  };
  // The score builds up over the rows. Civilians in injury states 1 and 2 bring 10 each, 100 to
  // 120; after that an event's tag, an unhurt person, state 3 and a squad member all leave it at
  // 120.
  const Row rows[] = {{PRT_CIVILIAN, 1, -1, 110}, {PRT_CIVILIAN, 2, -1, 120}, {PRT_CIVILIAN, 2, 4, 120},
                      {PRT_CIVILIAN, 0, -1, 120}, {PRT_CIVILIAN, 3, -1, 120}, {PRT_SQUAD, 1, -1, 120}};
  for (const Row& row : rows) {
    controller->OnObjectRemoved(AddPerson(row.role, row.injury, row.tag));
    EXPECT_EQ(controller->GetScore(), row.score) << row.role << " " << row.injury << " " << row.tag;
  }
  // The campaign pays the quest's reward in money.
  Make(FPM_CAMPAIGN);
  controller->SetMoney(1000);
  controller->SetQuestInjuredSavedReward(250);
  controller->OnObjectRemoved(AddPerson(PRT_CIVILIAN, 1));
  EXPECT_EQ(controller->GetMoney(), 1250);

  // A vehicle of a known unit refunds its current variant's price outside the campaign.
  PrototypeManager* prototypes = PrototypeManager::Create();
  Prototype* prototype = prototypes->CreatePrototype(Prototype::PT_VEHICLE, BLWString(u"Vehicles"),
                                                     BLWString(u"mod:Prototypes/Vehicles/Fire Department/lf.zqp"));
  ASSERT_NE(prototype, nullptr);
  EUnitCatalogue catalogue;
  // The prototype name inside the unit repeats the path the prototype was created with. That match
  // is how the vehicle is recognised as this unit and its price of 1800 found.
  const std::string unit =
      "<unit id=\"LF\"><freeplay><missions value=\"0\">"
      "<prototype name=\"mod:Prototypes/Vehicles/Fire Department/lf.zqp\" /><price value=\"1800\" />"
      "</missions></freeplay></unit>";
  BLXmlDocument document;
  ASSERT_TRUE(document.LoadBytes(unit.data(), unit.size()));
  ASSERT_TRUE(catalogue.LoadVehicle(document, BLWString(u"mod:Units/Vehicles/Fire Department/LF/unit.xml"), 0));
  for (const int32_t mode : {FPM_NEVERENDING, FPM_CAMPAIGN}) {
    Make(mode);
    controller->SetMoney(1000);
    auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(prototype), false));
    // A vehicle without a prototype belongs to no known unit and must refund nothing, so the
    // endless game ends at 1000 + 1800 = 2800 from the first vehicle alone.
    auto* stranger = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    controller->OnObjectRemoved(vehicle);
    controller->OnObjectRemoved(stranger);
    EXPECT_EQ(controller->GetMoney(), mode == FPM_CAMPAIGN ? 1000 : 2800) << mode;
  }
  // The scene holds vehicles built from the prototype, so it has to go before the prototype
  // manager. TearDown's own reset then finds an empty pointer, which does nothing.
  scene.reset();
  PrototypeManager::Destroy();
}

// ---------------------------------------------------------------------------------------------
// Music

TEST_F(FreeplayResults, MusicLevelsAreTenthsUpToEightAndApplyAtOnceWhileTheLevelIsZero) {
  // The music level is a global console variable, so its value is put back at the end for the
  // tests that follow.
  const float saved = zq_musiclevel.GetFloat();
  MusicPlayer::Create();
  std::vector<bool> seen(8, false);
  // Any level other than 0 counts as one playing, so the choices in the loop may only fill the
  // pending level.
  zq_musiclevel.SetFloat(0.5f);
  // The level's time comes from the host's clock and not from game time, which this test does not
  // advance before the check.
  host.seconds = 321.0;
  // With eight possible levels, 400 draws make it practically impossible to miss one unless the
  // range is wrong.
  for (int i = 0; i < 400; ++i) {
    controller->ChooseMusicLevel();
    const float level = controller->GetPendingMusicLevel();
    // Adding 0.5 before the cast rounds to the nearest tenth. Otherwise a level stored as slightly
    // less than 0.3 would be counted as 2.
    const int tenth = static_cast<int>(level * 10.0f + 0.5f);
    ASSERT_GE(tenth, 1);
    ASSERT_LE(tenth, 8);
    EXPECT_NEAR(level, 0.1f * static_cast<float>(tenth), 1e-5f);
    // The assertions above keep the index between 0 and 7.
    seen[static_cast<size_t>(tenth - 1)] = true;
  }
  EXPECT_EQ(seen, std::vector<bool>(8, true));
  EXPECT_FLOAT_EQ(controller->GetMusicLevelTime(), 321.0f);
  EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), 0.5f) << "not at once while a level plays";
  // With the level at 0 the new one applies at once.
  zq_musiclevel.SetFloat(0.0f);
  controller->ChooseMusicLevel();
  EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), controller->GetPendingMusicLevel());
  // Without a track playing (nothing left of it) the pending level applies at the next tick.
  controller->SetPendingMusicLevel(0.3f);
  // A new host time, so the stamp checked below must come from applying the level and cannot be
  // the earlier 321.
  host.seconds = 400.0;
  Run(1);
  EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), 0.3f);
  // Zero means that nothing is pending, so the level is applied once.
  EXPECT_FLOAT_EQ(controller->GetPendingMusicLevel(), 0.0f);
  EXPECT_FLOAT_EQ(controller->GetMusicLevelTime(), 400.0f);
  MusicPlayer::Destroy();
  zq_musiclevel.SetFloat(saved);
}

// ---------------------------------------------------------------------------------------------
// Texts that try to act as printf formats

TEST_F(FreeplayResults, StringTableTextsAreFormatsOnlyForTypedArguments) {
  // Replaces shipped texts with conversions of the wrong kind, more conversions than arguments,
  // and %n, which would write through a pointer if the text reached a real printf.
  testsupport::WriteBytes(dir / "Strings" / "hostile.xml",
                          "<strings>"
                          "<string name=\"ID_FREEPLAY_POINTS\">%s%s%n</string>"
                          "<string name=\"ID_FREEPLAY_EVENT_FAILED\">%d%n%x%s%s</string>"
                          "<string name=\"ID_FREEPLAY_EARNING\">%s %.2f %d%%</string>"
                          "</strings>");
  // The file is added first so that its three texts win over the shipped ones; the event's name
  // still comes from event.xml.
  LoadTexts({"base:Strings/hostile.xml"});
  FreeplaySettings settings;
  settings.earnings = 500;
  controller->SetSettings(settings);
  controller->SetMoney(1000);
  FrKind* kind = AddKind("EFPTest", 40);
  kind->Start(1);
  kind->Finish(true, true);
  kind->Start(2);
  kind->Finish(false, true);
  // A tick at the starting hour before the clock jumps to noon, so that noon is crossed between
  // two ticks.
  Run(1);
  scene->SetTimeOfDay(12, 0, 0);
  Run(1);
  // A conversion whose argument is of the other kind stays as written, and so does every
  // sequence that is not one of ours.
  // A mismatched conversion uses up its argument.
  EXPECT_EQ(hud.messages, (std::vector<std::string>{"%sCat on a roof%n", "%d%n%x%s%s"}));
  // The amount is a number, so %s stays as written and uses it up, and the rest finds no argument.
  // Only %% is turned into a single percent sign.
  EXPECT_EQ(hud.earnings, std::vector<std::string>{"%s %.2f %d%"});
  // The broken texts affect the display alone: the earnings of 500 are still paid in full.
  EXPECT_EQ(controller->GetMoney(), 1500);
}

// The HUD's event list, the failure message and the points message show a kind by its text id:
// every built kind of the roster names a text of the shipped table (a missing one showed the
// bare id in the list).
TEST_F(FreeplayResults, EveryBuiltKindNamesAShippedText) {
  // Without the loaded table the instance below would be null and the test would stop there.
  LoadTexts();
  const BLStringTable* strings = BLStringTable::GetInstance();
  ASSERT_NE(strings, nullptr);
  int named = 0;
  // Walks the controller's own roster as the constructor built it; this test adds no kind of its
  // own.
  for (int32_t i = 0; i < controller->GetEventCount(); ++i) {
    const EFreeplayEvent* event = controller->GetEvent(i);
    ASSERT_NE(event, nullptr);
    const BLWString id = event->GetTextId();
    if (id.GetLength() == 0) continue;  // a kind not built yet names nothing
    ++named;
    EXPECT_NE(strings->Find(id), nullptr)
        << event->GetTypeName().ToNarrow().GetText() << ": " << id.ToNarrow().GetText();
  }
  // Guards against an empty pass: if the kinds lost their text ids, the loop would skip them all
  // and check nothing.
  EXPECT_GE(named, 40) << "the built kinds";
}

// What the session shows of a star: the ticker's award states and the chat's award line.
class FrAwardHost final : public SessionHost {
 public:
  void ShowTickerMessage(const BLWString& text) override { ticker.emplace_back(text.ToNarrow().GetText()); }
  void AddChatSystemLine(const BLWString& text) override { chat.emplace_back(text.ToNarrow().GetText()); }
  std::vector<std::string> ticker;
  std::vector<std::string> chat;
};

TEST_F(FreeplayResults, AStarsAwardTextsAreFormatsOnlyForTypedArguments) {
  testsupport::WriteBytes(dir / "Strings" / "awards.xml",
                          "<strings>"
                          "<string name=\"ID_MULTIPLAY_REPORTAWARDSTATE_1\">%s%s%n one star</string>"
                          "<string name=\"ID_MULTIPLAY_REPORTAWARDSTATE_MORE\">%s: %d stars %n%x</string>"
                          "<string name=\"ID_MULTIPLAY_REPORTAWARD\">%s won %s%n</string>"
                          "</strings>");
  LoadTexts({"base:Strings/awards.xml"});
  FrAwardHost awards;
  SetSessionHost(&awards);
  MPPlayerInfo& record = *game->GetPlayer(0);
  record.SetActive(true);
  // The name is the text argument that fills the first %s of the award texts.
  record.SetName(BLWString(u"Ann"));
  FreeplayScoring scoring;
  // Each deed brings 1500, so the score goes from 1500 to 3000 and passes one more star threshold
  // each time.
  scoring.points[SceneGameSession::ECS_TREAT] = 1500;
  controller->SetScoring(scoring);
  // Stars at 0, 1000 and 2000: the first deed gains one, the second the next.
  game->AddPlayerScore(0, SceneGameSession::ECS_TREAT);
  game->AddPlayerScore(0, SceneGameSession::ECS_TREAT);
  // The award host is a local of this test and is gone before TearDown runs, so the fixture's host
  // has to be registered again here. Otherwise the game would be destroyed with a dangling host
  // pointer in place.
  SetSessionHost(&host);
  EXPECT_EQ(record.GetStars(), 2);
  // The first star uses the text for a single star and the second the text for several, where %d
  // takes the count of 2. Conversions without a fitting argument, %n and %x stay as written.
  EXPECT_EQ(awards.ticker, (std::vector<std::string>{"Ann%s%n one star", "Ann: 2 stars %n%x"}));
  EXPECT_EQ(awards.chat, (std::vector<std::string>{"Ann won %s%n", "Ann won %s%n"}));
}

}  // namespace
