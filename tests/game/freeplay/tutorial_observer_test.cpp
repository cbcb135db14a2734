// The freeplay tutorial observer under a running freeplay controller with a recording HUD and a
// car accident of the test's own: the notices' text ids and places in step order, the pauses,
// the accident step's asking and looking, the order windows' steps, the vehicle that moves, the
// end at step 12, the dialog closed by the destructor and the restart after a load.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "game/actions/action.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/seasonal_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/tutorial_observer.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// What the tutorial asked of the windows.
class TutorialHudLog final : public FreeplayTutorialHud {
 public:
  // One opened notice as it was asked for. The text is the id, not the shown wording, narrowed so
  // that it compares with plain literals; x and y are pixels on the screen that GetScreenSize
  // reports.
  struct Notice {
    std::string text;
    bool button;
    float x, y;
  };
  void OpenNotice(const BLWString& textId, bool button, float x, float y) override {
    notices.push_back(Notice{textId.ToNarrow().GetText(), button, x, y});
    shown = true;
  }
  // Counts every call, even with no notice open, so the tests compare the count before and after a
  // step rather than its absolute value.
  void CloseNotice() override {
    shown = false;
    ++closes;
  }
  // The same flag is written by OpenNotice, by CloseNotice and by the tests themselves; clearing
  // it from outside is how a player's click on the button is played.
  bool IsNoticeShown() const override { return shown; }
  void SetSupervisorTutorial() override { ++supervisor; }
  void SetEventListTutorial() override { ++eventList; }
  void SetMinimapTutorial() override { ++minimap; }
  void RaiseOrderMenu() override { ++orderMenu; }
  bool IsVehiclePageShown() const override { return vehiclePage; }
  // Keeps the argument of each call in order, so one comparison with a one-element list proves
  // both the value and that there was a single call.
  void LockVehicleEntries(bool allButFirst) override { locks.push_back(allButFirst); }
  BLWString GetSelectedVehicleEntry() const override { return BLString(selected.c_str()).ToWide(); }
  void SetVehicleInfoTutorial(int32_t state) override { infoStates.push_back(state); }
  int32_t GetVehicleInfoState() const override { return infoState; }
  bool WasVehicleOrdered() const override { return ordered; }
  void UnlockOrderWindows() override { ++unlocks; }
  // The point is ignored: the test alone decides when the camera counts as looking at the
  // accident.
  bool IsInCameraView(const eng::Vec4& point) const override {
    (void)point;
    return inView;
  }
  // A fixed size gives round numbers to check against: the centre is 512, 384, and a notice 280
  // pixels lower stands at y 664.
  void GetScreenSize(float& width, float& height) const override {
    width = 1024.0f;
    height = 768.0f;
  }

  std::vector<Notice> notices;
  bool shown = false;
  int closes = 0, supervisor = 0, eventList = 0, minimap = 0, orderMenu = 0, unlocks = 0;
  // These flags, like selected and infoState below, are answers the tests set; no method here
  // changes them. They start as "nothing done yet", so a waiting step holds until a test flips its
  // flag.
  bool vehiclePage = false, ordered = false, inView = false;
  std::string selected;
  std::vector<bool> locks;
  std::vector<int32_t> infoStates;
  int32_t infoState = 0;
};

// The car accident the tutorial asks for: it answers what the test says, at (700, 800).
int gAccidentAnswer = 0;
// The answer and this count are globals because the accident is built by the maker registered in
// SetUp and the tests hold no pointer to it. SetUp zeroes both, so no test inherits the values of
// the one before.
int gAccidentTries = 0;
class TutorialAccident final : public EFreeplayEvent {
 public:
  explicit TutorialAccident(const char* type) : EFreeplayEvent(type) {}
  float GetAverageFrequency() const override { return 0.0f; }
  // Each try is counted before the answer is looked at, so refused tries count too. The place is
  // written only with answer 2; on any other answer the caller's place and object stay as they
  // were.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)object;
    (void)overBudget;
    ++gAccidentTries;
    if (gAccidentAnswer != 2) return gAccidentAnswer;
    place = eng::Vec4{700.0f, 800.0f, 0.0f, 1.0f};
    return 2;
  }
  void Update() override {}
};

class TutorialObserver : public ::testing::Test {
 protected:
  // The order matters: the console, host and windows are registered before the scene, game and
  // controller are built, and the accident's maker is replaced before CreateEvents so that the
  // controller's events are made with it.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    SetFreeplayTutorialHud(&windows);
    zq_gamespeed.SetFloat(1.0f);
    ESoundSystem::Create()->Reset();
    gAccidentAnswer = 0;
    gAccidentTries = 0;
    fpevents::SetEventMaker("EFPEventCarAccident", [](const char* type) {
      return std::unique_ptr<EFreeplayEvent>(new TutorialAccident(type));
    });
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    controller->CreateEvents();
    RegisterTutorialObserver();
  }
  // The game goes before the scene, and both go before the global hooks they ran under are taken
  // back. The hooks point into this fixture, so each is cleared here, before its members are
  // destroyed.
  void TearDown() override {
    game.reset();
    scene.reset();
    fpevents::SetEventMaker("EFPEventCarAccident", nullptr);
    ESoundSystem::Destroy();
    SetFreeplayTutorialHud(nullptr);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
    if (!folder.empty()) testsupport::RemoveTree(folder);
  }
  // The observer past its reset: the opening's cut-scene is over.
  EFPObserverTraining& Started() {
    // The controller's list takes the observer over; removing it there runs its destructor. The
    // returned reference is therefore valid only until the observer is removed.
    auto* observer = new EFPObserverTraining(5);
    controller->AddObserver(observer);
    // No opening cut-scene runs here, so this first tick just ends the reset. It opens no page;
    // the notice of step 0 comes with the next Update.
    EXPECT_EQ(observer->Update(), 0);
    EXPECT_FALSE(observer->IsRestartPending());
    return *observer;
  }
  // The player confirms the notice; the next tick counts up.
  static void Confirm(TutorialHudLog& hud, EFPObserverTraining& observer) {
    // Clears the flag directly instead of calling CloseNotice, so the confirmation does not raise
    // the close count. The Update then finds the notice gone and moves the step on; the next page
    // opens only one Update later.
    hud.shown = false;
    EXPECT_EQ(observer.Update(), 0);
  }
  EVehicle* Vehicle(int32_t type) {
    auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    vehicle->SetFunctionType(type);
    return vehicle;
  }
  // The folder and the file device are made on the first call only. A test that writes no file
  // leaves the folder path empty, and TearDown then has nothing to remove.
  std::string File(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fptutorial");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }

  // The console, the host and the windows are registered globally by address, so they are members
  // that live through the whole test and are unregistered in TearDown.
  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  TutorialHudLog windows;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

TEST_F(TutorialObserver, TextIdsAndHintsNameTheStepPlusOneInTwoDigits) {
  // Steps 8 and 9 give 09 and 10, the border where the leading zero has to go; 0 and 12 are the
  // first step and the one at which the tutorial ends.
  struct Row {
    int32_t step;
    const char* id;
  } rows[] = {{0, "ID_FREEPLAY_TUTORIAL_01"}, {8, "ID_FREEPLAY_TUTORIAL_09"}, {9, "ID_FREEPLAY_TUTORIAL_10"},
              {12, "ID_FREEPLAY_TUTORIAL_13"}};
  for (const Row& row : rows) {
    EXPECT_STREQ(EFPObserverTraining::StepTextId(row.step).GetText(), row.id);
    EXPECT_EQ(std::string(EFPObserverTraining::StepHintUrl(row.step).GetText()),
              std::string("lang:Audio/FX/Voices/Hints/") + row.id + ".wav");
  }
}

TEST_F(TutorialObserver, WaitsForTheOpeningThenLeadsThroughEveryStepToTheEnd) {
  auto& training = *dynamic_cast<EFPTraining*>(controller->GetTrainingEvent());
  eng::Vec4 place{};
  EGenericObject* none = nullptr;
  ASSERT_EQ(training.Trigger(place, none, false), 2);
  // The test adds no observer itself: handing the triggered training event to the controller is
  // what puts one in its list, where the next line finds it.
  controller->OnEventTriggered(&training, place, nullptr);
  auto* observer = dynamic_cast<EFPObserverTraining*>(controller->GetObservers().FindByType(EFPObserverTraining::kType));
  ASSERT_NE(observer, nullptr);
  // While the opening flight runs nothing is shown; the supervisor keeps its tutorial state.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(observer->Update(), 0);
  EXPECT_TRUE(observer->IsRestartPending());
  EXPECT_TRUE(windows.notices.empty());
  // One call for each of the three waiting ticks, so the state is set anew every tick, not once.
  EXPECT_EQ(windows.supervisor, 3);
  training.EndCutscene();
  EXPECT_EQ(observer->Update(), 0);
  ASSERT_FALSE(observer->IsRestartPending());
  EXPECT_EQ(observer->GetStep(), 0);

  // Steps 0 to 2: a paused notice each, with its button, at the screen's centre.
  for (int32_t step = 0; step < 3; ++step) {
    EXPECT_EQ(observer->Update(), 0);
    // The count is exact: the waiting Update further down must not open the same page again, or
    // the next round would find one notice too many.
    ASSERT_EQ(windows.notices.size(), static_cast<size_t>(step + 1));
    EXPECT_EQ(windows.notices.back().text, EFPObserverTraining::StepTextId(step).GetText());
    EXPECT_TRUE(windows.notices.back().button);
    EXPECT_FLOAT_EQ(windows.notices.back().x, 512.0f);
    EXPECT_FLOAT_EQ(windows.notices.back().y, 384.0f);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_TRUE(game->IsTickMissionWhilePaused()) << "the tutorial still ticks while the game waits";
    EXPECT_EQ(observer->Update(), 0);
    EXPECT_EQ(observer->GetStep(), step) << "waits for the confirmation";
    Confirm(windows, *observer);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->IsTickMissionWhilePaused()) << "a pause of the player's own stops the tick again";
    EXPECT_EQ(observer->GetStep(), step + 1);
  }

  // Step 3: the accident is asked every tick, without a page, until it answers 2.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(observer->Update(), 0);
    EXPECT_EQ(gAccidentTries, i);
  }
  EXPECT_EQ(windows.notices.size(), 3u);
  EXPECT_EQ(observer->GetStep(), 3);
  gAccidentAnswer = 2;
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_TRUE(observer->IsAccidentPlaced());
  ASSERT_EQ(windows.notices.size(), 4u);
  EXPECT_EQ(windows.notices.back().text, "ID_FREEPLAY_TUTORIAL_04");
  EXPECT_FALSE(windows.notices.back().button);
  EXPECT_EQ(windows.eventList, 1);
  EXPECT_EQ(windows.minimap, 1);
  EXPECT_TRUE(controller->GetEventRef(fpevents::kRefCarAccident)->IsActive()) << "handed to the controller";
  // Until the camera looks at the accident the step stays, asking no more.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(observer->GetStep(), 3);
  // Four refused tries and the one that succeeded make five; the three ticks spent waiting for the
  // camera added none.
  EXPECT_EQ(gAccidentTries, 5);
  windows.inView = true;
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(observer->GetStep(), 4);
  const int closes = windows.closes;
  EXPECT_EQ(observer->Update(), 0);  // the close flag, then step 4's page
  EXPECT_EQ(windows.closes, closes + 1);
  EXPECT_EQ(windows.notices.back().text, "ID_FREEPLAY_TUTORIAL_05");
  Confirm(windows, *observer);
  ASSERT_EQ(observer->GetStep(), 5);

  // Step 5: the order menu, until the vehicle page shows.
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(windows.notices.back().text, "ID_FREEPLAY_TUTORIAL_06");
  EXPECT_FALSE(game->IsPaused());
  EXPECT_EQ(windows.orderMenu, 1);
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(observer->GetStep(), 5);
  windows.vehiclePage = true;
  EXPECT_EQ(observer->Update(), 0);
  ASSERT_EQ(observer->GetStep(), 6);

  // Steps 6 to 9 appear 280 pixels lower.
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(windows.notices.back().text, "ID_FREEPLAY_TUTORIAL_07");
  EXPECT_FLOAT_EQ(windows.notices.back().y, 384.0f + 280.0f);
  EXPECT_EQ(windows.locks, std::vector<bool>{true}) << "all entries but the first locked";
  // A wrong choice first: the step must hold for an entry other than "RW", not end as soon as
  // anything is selected.
  windows.selected = "RTW";
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(observer->GetStep(), 6);
  windows.selected = "RW";
  EXPECT_EQ(observer->Update(), 0);
  ASSERT_EQ(observer->GetStep(), 7);
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(windows.notices.back().text, "ID_FREEPLAY_TUTORIAL_08");
  EXPECT_FLOAT_EQ(windows.notices.back().y, 664.0f);
  Confirm(windows, *observer);
  ASSERT_EQ(observer->GetStep(), 8);
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(windows.notices.back().text, "ID_FREEPLAY_TUTORIAL_09");
  EXPECT_FLOAT_EQ(windows.notices.back().y, 664.0f);
  // The page sets state 1 when it opens; the step then waits until the window itself reports 3,
  // which the test supplies below.
  EXPECT_EQ(windows.infoStates, std::vector<int32_t>{1});
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(observer->GetStep(), 8);
  windows.infoState = 3;
  EXPECT_EQ(observer->Update(), 0);
  ASSERT_EQ(observer->GetStep(), 9);

  // Step 9 stays, the order gone out and the windows unlocked, until a type-7 vehicle moves.
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_EQ(windows.notices.back().text, "ID_FREEPLAY_TUTORIAL_10");
  EXPECT_FLOAT_EQ(windows.notices.back().y, 664.0f);
  windows.ordered = true;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(observer->Update(), 0);
  // Three ticks with the order given unlock the windows once, and the order alone does not end the
  // step.
  EXPECT_EQ(windows.unlocks, 1);
  EXPECT_EQ(observer->GetStep(), 9);
  EActionInfo move;
  move.owner = Vehicle(3);
  EXPECT_EQ(controller->GetObservers().OnActionStart("EActionMove", &move, true), 0);
  EXPECT_EQ(observer->GetStep(), 9) << "another vehicle type";
  move.owner = Vehicle(EFPObserverTraining::kVehicleType);
  EXPECT_EQ(controller->GetObservers().OnActionStart("EActionMove", &move, false), 0);
  EXPECT_EQ(observer->GetStep(), 9) << "outside the tutorial the move is not delivered";
  EXPECT_EQ(controller->GetObservers().OnActionStart("EActionMove", &move, true), 0);
  ASSERT_EQ(observer->GetStep(), 10);

  // Steps 10 and 11, then the end.
  for (int32_t step = 10; step < 12; ++step) {
    EXPECT_EQ(observer->Update(), 0);
    EXPECT_EQ(windows.notices.back().text, EFPObserverTraining::StepTextId(step).GetText());
    EXPECT_FLOAT_EQ(windows.notices.back().y, 384.0f);
    Confirm(windows, *observer);
  }
  ASSERT_EQ(observer->GetStep(), 12);
  EXPECT_TRUE(training.IsActive());
  // The only Update here that returns 1 instead of 0. Reaching step 12 leaves the training event
  // active; it is this next tick that finishes it.
  EXPECT_EQ(observer->Update(), 1);
  EXPECT_FALSE(controller->IsTrainingRunning());
  EXPECT_FALSE(training.IsActive()) << "the training event is finished";
}

TEST_F(TutorialObserver, AMovingSquadVehicleSkipsAStepAndTheEndClosesTheDialog) {
  EFPObserverTraining& observer = Started();
  EXPECT_EQ(observer.Update(), 0);
  ASSERT_TRUE(windows.shown);
  EActionInfo move;
  move.owner = Vehicle(EFPObserverTraining::kVehicleType);
  // The same action info as for the move below, so only the action's name can make the difference.
  EXPECT_EQ(observer.OnActionStart("EActionTurnTo", &move), 0);
  EXPECT_EQ(observer.GetStep(), 0) << "only moves count";
  EXPECT_EQ(observer.OnActionStart("EActionMove", &move), 0);
  EXPECT_EQ(observer.GetStep(), 1);
  EXPECT_FALSE(windows.shown) << "the notice closes";
  // A move without info must be survived and must not count: the step stays at 1.
  EXPECT_EQ(observer.OnActionStart("EActionMove", nullptr), 0);
  EXPECT_EQ(observer.GetStep(), 1);
  const int closes = windows.closes;
  controller->GetObservers().RemoveByType(EFPObserverTraining::kType);
  EXPECT_EQ(windows.closes, closes + 1) << "the destructor closes the dialog";
}

TEST_F(TutorialObserver, ALoadedGameStartsTheTutorialAgainFromItsReset) {
  EFPObserverTraining& observer = Started();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(observer.Update(), 0);
    Confirm(windows, observer);
  }
  ASSERT_EQ(observer.GetStep(), 2);
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(File("observers.rec").c_str(), nullptr, 0, BLFM_WRITE));
    // The version is set by hand after opening and before any record is written; the reading
    // archive below gets the same one, so both sides agree on the layout.
    out.SetVersion(fpevents::kKindRecordsVersion);
    ASSERT_TRUE(controller->GetObservers().SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  // A list of its own, so the observer found in it was built from the file and is not the one
  // still held by the controller.
  EFreeplayObservers loaded;
  BLArchive in;
  ASSERT_TRUE(in.OpenRead(File("observers.rec").c_str(), nullptr, nullptr, BLFM_READ, false));
  in.SetVersion(fpevents::kKindRecordsVersion);
  ASSERT_TRUE(loaded.SerializeFrom(in));
  auto* back = dynamic_cast<EFPObserverTraining*>(loaded.FindByType(EFPObserverTraining::kType));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsRestartPending());
  EXPECT_EQ(back->Update(), 0);
  EXPECT_EQ(back->GetStep(), 0);
  // Both observers write to the same windows, which already hold the two pages of the first run;
  // only the growth by one belongs to the loaded observer.
  const size_t before = windows.notices.size();
  EXPECT_EQ(back->Update(), 0);
  ASSERT_EQ(windows.notices.size(), before + 1);
  EXPECT_EQ(windows.notices.back().text, "ID_FREEPLAY_TUTORIAL_01") << "from the first page again";
}

}  // namespace
