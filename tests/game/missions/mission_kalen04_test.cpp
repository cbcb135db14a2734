// The current edition's fourth campaign mission (number 19) on a small scene built in code: the
// choice of the trapped persons, the objectives, progress steps and result with its fail order
// and limits, the supply rules (also after a load), the crane lifts that free trapped persons,
// and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/ambient_polygon.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission_kalen04.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/missions/mission_host.h"
#include "game/missions/named_timers.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionScriptFixture;
using missiontest::NamedUnit;

// Stands in for the mission under test and keeps what it would have shown. Neither override calls
// the base method, so a hint is only noted as text and a burned-down object gets no further
// handling from the base class here.
class RecordingKalen04 final : public EMissionKalen04 {
 public:
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  // Counts exact matches of the whole identifier. Tests ask for 1 after triggering the same event
  // twice, which shows that a hint plays once and not merely that it plays.
  int Count(const char* hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
  void OnObjectBurnedDown(EGenericObject* object) override { burnedDown.push_back(object); }
  std::vector<std::string> hints;
  // Raw pointers in the order of the calls, kept for comparison. An object reported twice appears
  // twice, so comparing the whole list also proves that nothing was reported more than once.
  std::vector<EGenericObject*> burnedDown;
};

// Joins the mission code to the test's session. A created mission is handed to the Game, which
// owns it from then on, and the current mission is read back from there; without a Game the first
// does nothing and the second answers null. The remaining overrides only record their argument for
// the test to check.
class Kalen04MissionHost final : public MissionHost {
 public:
  void OnMissionCreated(EMission* mission) override {
    if (Game* game = Game::Get()) game->SetMission(mission);
  }
  EMission* GetCurrentMission() const override {
    const Game* game = Game::Get();
    return game != nullptr ? game->GetMission() : nullptr;
  }
  void DispatchVehicleOfType(int32_t vehicleType) override { dispatched.push_back(vehicleType); }
  void QueueSupervisorMessage(const BLWString& name) override { messages.emplace_back(name.ToNarrow().GetText()); }
  void ShowDerrickProgress(int32_t percent) override { derrick = percent; }
  void ShowKalenProgress(int32_t stage) override { progressPages.push_back(stage); }
  double GetApplicationSeconds() const override { return appSeconds; }
  int Dispatched(int32_t type) const {
    return static_cast<int>(std::count(dispatched.begin(), dispatched.end(), type));
  }
  std::vector<int32_t> dispatched;
  std::vector<std::string> messages;
  std::vector<int32_t> progressPages;
  // Starts at -1 so that a test can tell "never reported" from a reported progress of 0.
  int32_t derrick = -1;
  // A clock set by hand. It stands still unless a test moves it, so results that depend on the
  // time are exact.
  double appSeconds = 0.0;
};

// Base of the scene tests. The two hosts and the achievements recorder are members whose addresses
// are handed to the code under test, and TearDown takes back the achievements and the mission host
// before the fixture and these members go away.
class Kalen04Test : public MissionScriptFixture {
 protected:
  // The hosts are in place before the scripts are set up, and everything here runs before a test
  // makes its mission, so the mission can already report to the recorders while it starts.
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetMissionHost(&missionHost);
    AmbientPolygon::RegisterClass();
    SetUpScripts({"Extinguish"});
    SetMissionAchievements(&achievements);
  }
  // Undoes the set-up roughly in reverse. The mission host stays registered until the scripts are
  // torn down, so calls made during that step still have a receiver.
  void TearDown() override {
    SetMissionAchievements(nullptr);
    TearDownScripts(EMissionKalen04::kMissionNumber);
    SetMissionHost(nullptr);
    MissionFixture::TearDown();
  }

  // The mission started with the seed and `blocked` BA persons to choose (the session owns it).
  RecordingKalen04* Start(int32_t blocked = 0, uint32_t seed = 7) {
    auto* mission = new RecordingKalen04();
    // The seed and the wanted number must be set before StartMission, because the trapped persons
    // are chosen inside it. A mounted tuning file overrides the number: the tuned test further
    // down calls this with 0 blocked persons and still gets 2.
    mission->SeedRandom(seed);
    mission->GetState().trappedTotal = blocked;
    mission->StartMission();
    return mission;
  }

  // The intro's two flights ended: the objectives are there and no cut-scene runs.
  static void EndIntro(EMissionKalen04& mission) {
    // A failed ASSERT in a helper leaves only the helper. The failure is recorded, but the calling
    // test goes on with its next line.
    mission.EndIntro();
    ASSERT_EQ(mission.GetState().cutsceneState, EMissionKalen04::kStateNone);
  }

  // Takes an identifier and not a pointer, so it can be asked about a person whom the mission has
  // already removed from the scene.
  bool OnMap(int32_t id) const { return scene_->FindPerson(id) != nullptr; }

  // Every person and vehicle made so far leaves the scene, for the next case of a table.
  void ClearScene() {
    // The actors are gathered first and removed in a second loop, because removing one while
    // walking the registry would change the very list that is being walked.
    std::vector<Actor*> actors;
    for (const ActorRegistry* registry : {&scene_->mPersons, &scene_->mVehicles})
      for (auto* node = registry->First(); node != nullptr; node = registry->Next(node))
        if (node->mValue != nullptr) actors.push_back(node->mValue);
    for (Actor* actor : actors) scene_->RemoveActor(actor);
  }

  missiontest::RecordingSessionHost host;
  Kalen04MissionHost missionHost;
  missiontest::RecordingAchievements achievements;
};

// Persons named "BB" and "BA" with the numbers, in that order; their identifiers.
std::vector<int32_t> Ids(const std::vector<EPerson*>& persons) {
  std::vector<int32_t> ids;
  for (EPerson* person : persons) ids.push_back(person->GetId());
  return ids;
}

// =============================================================================================
// Trapped persons
// =============================================================================================

TEST_F(Kalen04Test, TheChoiceKeepsOneBBAndTheWantedBAPersonsSortedAndRemovesTheRest) {
  // One row: how many persons of each name are made, how many "BA" are wanted, and how many must
  // be kept. The last number is the smaller of the two before it: 5 made and 3 wanted keep 3,
  // while 2 made and 5 wanted keep 2.
  struct Case {
    int bb;
    int ba;
    int32_t blocked;
    size_t chosenBA;
  };
  const Case cases[] = {
      {3, 4, 0, 0},  // no BA kept: every BA and the unchosen BB go
      {2, 5, 3, 3},  {1, 2, 5, 2},  // more wanted than there are: all of them
      {0, 3, 2, 2},  // no BB at all: nobody of them is chosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bb << " BB, " << c.ba << " BA, " << c.blocked << " kept");
    std::vector<EPerson*> bb;
    std::vector<EPerson*> ba;
    // The "bb" names are lower case on purpose and must still be found, while the "BA" names are
    // upper case. The match therefore may not depend on the case of the letters.
    for (int i = 0; i < c.bb; ++i) bb.push_back(AddPerson(BLString::FromFormat("bb%02d", i).GetText(), PRT_CIVILIAN));
    for (int i = 0; i < c.ba; ++i) ba.push_back(AddPerson(BLString::FromFormat("BA%02d", i).GetText(), PRT_CIVILIAN));
    EPerson* bystander = AddPerson("Bbystander", PRT_CIVILIAN);
    // This name holds both "bb" and "ba", but starts with neither. It is set before the mission
    // starts, so the choice sees only this name and has to leave the person on the map.
    bystander->SetName(u"abba");
    // The identifiers are taken before the start, because the mission removes the persons it does
    // not choose and their pointers must not be used afterwards.
    const std::vector<int32_t> bbIds = Ids(bb);
    const std::vector<int32_t> baIds = Ids(ba);
    RecordingKalen04* mission = Start(c.blocked);
    const EMissionKalen04::State& s = mission->GetState();
    // BB.
    if (c.bb == 0) {
      EXPECT_EQ(s.chosenBB, -1);
      EXPECT_TRUE(Printed("?EMissionKalen04: no \"BB\" person on the map"));
    } else {
      EXPECT_NE(std::find(bbIds.begin(), bbIds.end(), s.chosenBB), bbIds.end());
    }
    // Exactly one of these may be left. With no "BB" person the list is empty and the loop checks
    // nothing, which is why the -1 above is checked separately.
    for (int32_t id : bbIds) EXPECT_EQ(OnMap(id), id == s.chosenBB) << id;
    // BA: sorted, and only the chosen stay.
    EXPECT_EQ(s.chosenBA.size(), c.chosenBA);
    // Wanting too many is reported and not treated as an error: the row with 5 wanted and 2
    // present prints the line, and the mission still starts with both persons.
    if (c.blocked > c.ba) {
      EXPECT_TRUE(Printed(BLString::FromFormat("?EMissionKalen04: %d \"BA\" persons wanted, only %d", c.blocked, c.ba)
                              .GetText()));
    }
    EXPECT_TRUE(std::is_sorted(s.chosenBA.begin(), s.chosenBA.end()));
    // The persons kept stay on the map but carry the hidden flag. A crane lift clears it later, so
    // a person must not be lost or shown at this point.
    for (int32_t id : baIds) {
      const bool chosen = std::find(s.chosenBA.begin(), s.chosenBA.end(), id) != s.chosenBA.end();
      EXPECT_EQ(OnMap(id), chosen) << id;
      if (chosen) {
        EXPECT_TRUE(ToPerson(scene_->FindPerson(id))->HasFlag(OF_HIDDEN)) << "hidden until lifted";
      }
    }
    EXPECT_TRUE(OnMap(bystander->GetId())) << "a name that only holds the letters stays";
    // Without this the persons of one row would still be there for the next one and its counts
    // would be wrong.
    ClearScene();
  }
}

// Runs the same scene twice with the same seed. Drawing several persons in one tick must give
// different ones, so the draws have to continue one generator and not begin a new one for each
// pick.
TEST_F(Kalen04Test, OneGeneratorPerMissionMakesTheChoiceRepeatableBySeedAndDistinctWithinATick) {
  // Two picks from one seeded generator; from the same seed the same persons.
  std::vector<int32_t> first;
  for (int run = 0; run < 2; ++run) {
    for (int i = 0; i < 8; ++i) AddPerson(BLString::FromFormat("BA%02d", i).GetText(), PRT_CIVILIAN);
    AddPerson("BB", PRT_CIVILIAN);
    RecordingKalen04* mission = Start(4, 1234);
    // Copied, because the mission that holds the original is replaced by the next run.
    const std::vector<int32_t> chosen = mission->GetState().chosenBA;
    ASSERT_EQ(chosen.size(), 4u);
    // Comparing neighbours finds duplicates only in a sorted list, and the mission keeps this one
    // sorted.
    EXPECT_EQ(std::adjacent_find(chosen.begin(), chosen.end()), chosen.end()) << "four different persons";
    std::vector<int32_t> offsets;
    // The second run has new persons with other identifiers, so the picks are compared by their
    // distance from the first one. Chosen identifiers 11, 13, 14 and 18 would give 0, 2, 3 and 7,
    // and a later run with 21, 23, 24 and 28 gives the same.
    for (int32_t id : chosen) offsets.push_back(id - chosen.front());
    if (run == 0) {
      first = offsets;
    } else {
      EXPECT_EQ(offsets, first) << "the same seed picks the same persons";
    }
    ClearScene();
  }
}

TEST_F(Kalen04Test, ACraneLiftFreesThePersonLinkedToAnyObjectAndShowsOnlyChosenOnes) {
  EPerson* bb = AddPerson("BB01", PRT_CIVILIAN);
  EPerson* other = AddPerson("worker", PRT_CIVILIAN);
  RecordingKalen04* mission = Start();
  EndIntro(*mission);
  EMissionKalen04::State& s = mission->GetState();
  ASSERT_EQ(s.chosenBB, bb->GetId());
  // The flag and the visibility are set separately because they are checked separately. Freeing
  // any linked person clears the flag, but only a chosen person is made visible as well.
  other->SetFlag(OF_HIDDEN);
  other->Hide();
  // Set by hand to leave room for the two rows that free somebody. The rows run in order on one
  // mission, so the count carries over from row to row: 2, 2, 1, 0.
  s.trappedRemaining = 2;
  struct Case {
    const char* link;
    bool linkFlag;
    EPerson* freed;
    bool shown;
    int32_t remaining;
  };
  const Case cases[] = {
      {"worker", false, nullptr, false, 2},  // without the link flag nothing is freed
      {"", true, nullptr, false, 2},         // nor without a link name
      {"worker", true, other, false, 1},     // any linked person is freed, not shown
      {"BB01", true, bb, true, 0},           // a chosen one is shown too
  };
  for (const Case& c : cases) {
    // Each row lifts a new object. The link is enabled in all of them, so a row can fail to free
    // somebody only for want of the flag or of the name.
    auto* debris = AddUnit(AK_OBJECT, "debris", 0, 0);
    debris->mLinkName = BLString(c.link).ToWide();
    debris->mLinkEnabled = true;
    debris->mLinkFlag = c.linkFlag;
    mission->OnLiftedWithCrane(debris);
    EXPECT_EQ(s.trappedRemaining, c.remaining) << c.link;
    if (c.freed != nullptr) {
      EXPECT_FALSE(c.freed->HasFlag(OF_HIDDEN)) << c.link;
      EXPECT_EQ(!c.freed->IsHidden(), c.shown) << c.link;
    }
  }
  // With nobody left trapped the first objective is solved, but the mission goes on, hence the 0.
  // The second update must not send the supervisor's message again.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMissionKalen04::kObjective01));
  mission->UpdateObjectives();
  EXPECT_EQ(std::count(missionHost.messages.begin(), missionHost.messages.end(), "M04_tvkalen_superv_obj01"), 1);
}

// =============================================================================================
// Objectives, progress and result
// =============================================================================================

TEST_F(Kalen04Test, ObjectiveTwoSolvedBeforeTheMagmaPhaseGivesNoProgressAndTheStepsMakeOneHundred) {
  RecordingKalen04* mission = Start();
  // Must come before the intro ends: the second objective is created there and takes its target,
  // 3, from the number of injured at that moment.
  mission->SetCounter("Injured Persons", 3);
  EndIntro(*mission);
  EMissionKalen04::State& s = mission->GetState();
  // A number of transports that this test never reaches, so that the magma cut-scene does not
  // start by itself between the updates.
  s.transportToStartPool = 100;
  // The step for few fires needs the number of fires to be at or below this limit. No count is
  // below zero, so -1 switches the step off until the test sets a real limit.
  s.burningForProgress = -1;
  EObjectiveList& objectives = mission->GetObjectives();
  ASSERT_EQ(objectives.Find(EMissionKalen04::kObjective02)->target, 3);
  mission->SetCounter("Person injuries", 1);
  mission->SetCounter("Injured Persons", 0);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(objectives.IsSolved(EMissionKalen04::kObjective02));
  // Persons cared for are the 3 injured at the start plus 1 injured since, less the 0 who are
  // still injured, which makes 4. New injuries raise the count, so it can pass the target.
  EXPECT_EQ(objectives.Find(EMissionKalen04::kObjective02)->current, 4);
  EXPECT_EQ(s.progress, 0) << "solved before the magma phase";
  // Lost and solved again in the magma phase (a fire burning): 25 once.
  mission->SetCounter("Burning Objects", 1);
  s.magmaPhase = true;
  // One injured person again undoes the solved state, so solving can happen a second time, now
  // inside the magma phase. The extra update after that shows that the 25 points are given once.
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen04::kObjective02));
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, 25);
  // The first fire adds objective 3; every fire out gives its 25, few fires 20, the BB person 30.
  mission->IsIgnitionAllowed(nullptr, nullptr);
  ASSERT_NE(objectives.Find(EMissionKalen04::kObjective03), nullptr);
  // One fire is burning and the limit is now 1, so the step for few fires adds 20 to the 25. The
  // third objective stays open, because it needs no fire at all.
  s.burningForProgress = 1;
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, 45);
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen04::kObjective03));
  // The last fire out adds 25 to 45 and makes 70. Only the 30 points for the chosen "BB" person
  // are missing then.
  mission->SetCounter("Burning Objects", 0);
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, 70);
  EPerson* bb = AddPerson("carried", PRT_CIVILIAN);
  // The scene had no "BB" person when the mission started, so one is put in by hand. The second
  // unloading of the same person must add nothing: 70 and 30 make 100, not 130.
  s.chosenBB = bb->GetId();
  mission->OnUnloaded(nullptr, bb);
  mission->OnUnloaded(nullptr, bb);
  EXPECT_EQ(s.progress, 100);
  EXPECT_EQ(missionHost.derrick, 100);
}

TEST_F(Kalen04Test, TheLaterFailFlagGivesTheReasonAndAFailReasonWinsOverSuccess) {
  using K = EMissionKalen04;
  // The flags to set together and the one reason expected. The order within a row has no effect:
  // too many injuries is listed before the dead civilian and still gives 6, although the dead
  // civilian alone gives 1.
  struct Case {
    std::vector<int> flags;
    int32_t reason;
    const char* text;
  };
  const Case cases[] = {
      {{K::kFailCivilianDied}, 1, "M04_tvkalen_fail01"},
      {{K::kFailCivilianDied, K::kFailSquadDied}, 2, "M04_tvkalen_fail02"},
      {{K::kFailNoMedic, K::kFailNoCrane}, 3, "M04_tvkalen_fail03"},
      {{K::kFailNoAmbulance, K::kFailNoMedic}, 4, "M04_tvkalen_fail04"},
      {{K::kFailTooManyInjuries, K::kFailCivilianDied}, 6, "M04_tvkalen_fail06"},
      {{K::kFailNoCrane, K::kFailTooManyFires}, 5, "M04_tvkalen_fail05"},
      {{}, 0, "UNKNOWN"},
  };
  for (const Case& c : cases) {
    RecordingKalen04* mission = Start();
    EndIntro(*mission);
    EMissionKalen04::State& s = mission->GetState();
    for (int flag : c.flags) s.failed[flag] = true;
    // Set in every row, so each row with a fail flag also has success waiting. The update answers
    // 0 while the mission runs, 1 for success and 2 for failure, and 2 has to win once no popup is
    // open.
    s.success = true;
    achievements.popup = true;
    const int32_t withPopup = mission->UpdateObjectives();
    achievements.popup = false;
    const int32_t result = mission->UpdateObjectives();
    EXPECT_EQ(s.failReason, c.reason);
    EXPECT_EQ(result, c.reason > 0 ? 2 : 1) << c.reason;
    EXPECT_EQ(withPopup, 1) << "the popup holds the failure back; success counts only without one";
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString(c.text));
  }
}

TEST_F(Kalen04Test, FireLimitsUseTheirComparisons) {
  // One row: a number of fires and what must follow from it. The numbers lie on both sides of each
  // limit, so a comparison that is off by one fails a row: 4 fires still keep the achievement and
  // 5 lose it, 5 do not fail the mission and 6 do.
  struct Case {
    int32_t fires;
    bool hint12;      // >= 3
    bool hint13;      // >= 5
    bool achievement; // kept while not > 4
    bool progress;    // <= 2
    bool failed;      // >= 6 at an ignition
  };
  const Case cases[] = {
      {2, false, false, true, true, false},
      {3, true, false, true, false, false},
      {4, true, false, true, false, false},
      {5, true, true, false, false, false},
      {6, true, true, false, false, true},
  };
  // Already unlocked: the completion step leaves the achievement flag alone.
  achievements.unlocked.push_back(EMissionKalen04::kAchievement);
  for (const Case& c : cases) {
    RecordingKalen04* mission = Start();
    EndIntro(*mission);
    EMissionKalen04::State& s = mission->GetState();
    // The limits are set after the start, when the mission has already filled in its own values.
    // All of them differ, so that no two effects begin at the same number.
    s.burningLess = 3;
    s.burningMany = 5;
    s.achievementMaxBurning = 4;
    s.burningForProgress = 2;
    s.failMaxBurning = 6;
    s.magmaPhase = true;
    s.transportToStartPool = 100;
    // The number of fires is the sum of both counters. For the row with 5 fires this is 4 objects
    // and 1 house, and a mission that looked at the objects alone would stay below the limit.
    mission->SetCounter("Burning Objects", c.fires - 1);
    mission->SetCounter("Burning Houses", 1);
    mission->UpdateObjectives();
    EXPECT_FALSE(s.failed[EMissionKalen04::kFailTooManyFires]) << "tested only at an ignition";
    // The fail limit is compared only when something is about to catch fire. The update before it
    // has already seen the same 6 fires without failing.
    mission->IsIgnitionAllowed(nullptr, nullptr);
    EXPECT_EQ(mission->Count("M04_tvkalen_hint12"), c.hint12 ? 1 : 0) << c.fires;
    EXPECT_EQ(mission->Count("M04_tvkalen_hint13"), c.hint13 ? 1 : 0) << c.fires;
    EXPECT_EQ(s.achievementPossible, c.achievement) << c.fires;
    EXPECT_EQ(s.flags[EMissionKalen04::kFlagProgressFewFires], c.progress) << c.fires;
    EXPECT_EQ(s.failed[EMissionKalen04::kFailTooManyFires], c.failed) << c.fires;
  }
}

TEST_F(Kalen04Test, AllSolvedInTheMagmaPhaseUnlocksTheAchievementThenOpensTheProgressWindow) {
  RecordingKalen04* mission = Start();
  EndIntro(*mission);
  EMissionKalen04::State& s = mission->GetState();
  s.magmaPhase = true;
  s.burningForProgress = -1;
  // Nobody is trapped or injured and nothing burns, so every objective is solved at once. The end
  // still takes several calls: the first update unlocks the achievement, the next one opens the
  // progress window, and success is returned only after that window is closed.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(achievements.unlocked, std::vector<int32_t>{EMissionKalen04::kAchievement});
  EXPECT_TRUE(missionHost.progressPages.empty());
  mission->UpdateObjectives();
  // One more update while the window is open must not open it a second time.
  mission->UpdateObjectives();
  EXPECT_EQ(missionHost.progressPages, std::vector<int32_t>{3});
  mission->OnKalenProgressClosed();
  EXPECT_EQ(mission->UpdateObjectives(), 1);
}

TEST_F(Kalen04Test, TheCutSceneStatesLeadFromTheIntroToTheMagmaPhase) {
  RecordingKalen04* mission = Start();
  EMissionKalen04::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  // Two persons cared for are enough to start the magma cut-scene in this test.
  s.transportToStartPool = 2;
  ASSERT_EQ(s.cutsceneState, EMissionKalen04::kStateIntro);
  // The intro: the first flight's end waits at the derrick, then the second flight, then the
  // objectives.
  mission->OnCameraMoveFinished();
  EXPECT_TRUE(timers.IsRunning("CameraWatchAtDrillTower"));
  // Calling OnTimer directly stands for the timer's expiry, so that no time has to pass. The
  // objectives appear only after the second flight, not at this step.
  mission->OnTimer("CameraWatchAtDrillTower", 0.0f);
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStatePlayerStart);
  EXPECT_EQ(mission->GetObjectives().GetCount(), 0);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateNone);
  EXPECT_EQ(mission->GetObjectives().GetCount(), 2);
  // One person cared for is not enough; two start the magma cut-scene.
  mission->SetCounter("Injured Persons", 1);
  // Nobody was injured when the intro ended, so 2 injuries less 1 still injured leave 1 person
  // cared for, below the limit of 2. With the counter at 0 it becomes 2, and the flight to the
  // pool begins.
  mission->SetCounter("Person injuries", 2);
  mission->UpdateObjectives();
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateNone);
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateMagmaPoolGoto);
  // The flight to the pool alone does not begin the magma phase. It begins when that flight ends
  // and the state changes, so code that looks at the phase must not expect it earlier.
  EXPECT_FALSE(s.magmaPhase);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateMagmaPool);
  EXPECT_TRUE(s.magmaPhase);
  mission->OnCameraMoveFinished();
  // The second flight is followed by a wait of the camera. Only when that runs out does control
  // return to the player, with the pool aggressive and the two reminder timers running.
  mission->OnTimer("CutsceneMagmapool_camerawait", 0.0f);
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateNone);
  EXPECT_TRUE(s.poolAggressive);
  EXPECT_TRUE(timers.IsRunning("M04_tvkalen_hint05"));
  EXPECT_TRUE(timers.IsRunning("M04_tvkalen_hint11"));
  EXPECT_EQ(std::count(missionHost.messages.begin(), missionHost.messages.end(), "M04_tvkalen_superv_obj03"), 1);
  // The cooling reminder plays once and waits stopped with its later length.
  mission->OnTimer("M04_tvkalen_hint05", 0.0f);
  mission->OnTimer("M04_tvkalen_hint05", 0.0f);
  EXPECT_EQ(mission->Count("M04_tvkalen_hint05"), 1);
  EXPECT_FALSE(timers.IsRunning("M04_tvkalen_hint05"));
}

TEST_F(Kalen04Test, TheSupervisorTextsFollowTheReasonThePoolAndTheRating) {
  // The number in the text does not follow the reason: 2 and 4 share one text, and 5 has two,
  // depending on whether the pool is aggressive at the end. A reason outside the known ones gives
  // "UNKNOWN".
  struct Case {
    int32_t reason;
    bool aggressive;
    const char* text;
  };
  const Case cases[] = {
      {1, false, "M04_tvkalen_superv_fail01"}, {2, false, "M04_tvkalen_superv_fail02"},
      {4, false, "M04_tvkalen_superv_fail02"}, {5, true, "M04_tvkalen_superv_fail03"},
      {5, false, "M04_tvkalen_superv_fail04"}, {6, false, "M04_tvkalen_superv_fail05"},
      {7, false, "UNKNOWN"},
  };
  RecordingKalen04* mission = Start();
  for (const Case& c : cases) {
    mission->GetState().failReason = c.reason;
    mission->GetState().poolAggressive = c.aggressive;
    EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString(c.text)) << c.reason;
  }
  // The fourth argument is the rating. 0.9 itself still earns the better text and 0.89 does not,
  // so the limit belongs to the better side.
  EXPECT_EQ(mission->GetSupervisorResultText(0, 0, 0, 0.9f, 0, 0, 0).ToNarrow(), BLString("M04_tvkalen_superv_end01"));
  EXPECT_EQ(mission->GetSupervisorResultText(0, 0, 0, 0.89f, 0, 0, 0).ToNarrow(), BLString("M04_tvkalen_superv_end02"));
}

// =============================================================================================
// Supply and casualties
// =============================================================================================

TEST_F(Kalen04Test, LostEnginesTogetherSendOneAndTheRecordsDispatchAgainAfterALoad) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-kalen04");
  ASSERT_FALSE(folder.empty());
  const std::string file = (folder / "supply").string();
  EVehicle* tlf = AddVehicle("tlf", 8);
  EVehicle* gtf = AddVehicle("gtf", 200);
  EVehicle* rw = AddVehicle("rw", 7);
  {
    // A mission that was started but has lost nothing yet goes into the file. The second pass
    // below loads it and must behave like the first pass, which shows that the rules for supply
    // are restored with it.
    RecordingKalen04* saved = Start();
    ASSERT_TRUE(Save(*saved, file));
  }
  for (bool afterLoad : {false, true}) {
    SCOPED_TRACE(afterLoad ? "after a load" : "after the start");
    // The host outlives both passes, so its list has to be emptied. The hints need no such step,
    // since they belong to the mission and each pass has a new one.
    missionHost.dispatched.clear();
    RecordingKalen04* mission = Start();
    if (afterLoad) {
      // Replaces the mission just started in the session and is itself never started, so whatever
      // it knows about supply comes from the file.
      mission = new RecordingKalen04();
      ASSERT_TRUE(Load(*mission, file));
    }
    // This call is how the mission learns here that a vehicle is lost. Types 8 and 200 count
    // towards the same supply: one loss of either sends nothing, the second sends a single vehicle
    // of type 8, and both counts return to 0.
    mission->GetVehicleLabel(tlf);
    EXPECT_EQ(missionHost.Dispatched(8), 0);
    mission->GetVehicleLabel(gtf);
    EXPECT_EQ(missionHost.Dispatched(8), 1) << "1 + 1 lost engines send one";
    EXPECT_EQ(mission->Count("M04_tvkalen_hint_nachschub00"), 1);
    EXPECT_EQ(mission->GetSupplyCount(8) + mission->GetSupplyCount(200), 0);
    mission->GetVehicleLabel(rw);
    EXPECT_EQ(missionHost.Dispatched(7), 1) << "the equipment truck's record dispatches at once";
    EXPECT_EQ(mission->Count("M04_tvkalen_hint_nachschub01"), 1);
  }
  testsupport::RemoveTree(folder);
}

TEST_F(Kalen04Test, InjuredFirefightersNeedFiveMoreAfterASupplyAndHealthyMedicsPreventMedicSupply) {
  EPerson* doctor = AddPerson("doc", PRT_SQUAD);
  // The role flags make these two the medics. The third person has neither flag but the command to
  // extinguish, and his injuries are the ones that count towards the supply.
  doctor->GetRole()->mIsDoctor = true;
  EPerson* paramedic = AddPerson("para", PRT_SQUAD);
  paramedic->GetRole()->mIsParamedic = true;
  EPerson* firefighter = AddPerson("ff", PRT_SQUAD);
  firefighter->AddCommand("Extinguish", true);
  RecordingKalen04* mission = Start();
  EndIntro(*mission);
  EMissionKalen04::State& s = mission->GetState();
  s.supplyInjuredFirefighters = 3;
  // Far above what this test reaches, so the limit on injuries cannot fail the mission before the
  // last part lowers it.
  s.failMaxInjured = 1000;
  mission->SetCounter("Injured Persons", 1);
  // Supplies at 3, then at 3 + 5 = 8.
  for (int i = 1; i <= 8; ++i) {
    mission->OnPersonInjured(firefighter);
    // The expected number of supplies so far: 0 for the first two injuries, 1 from the third to
    // the seventh, and 2 at the eighth, since each supply raises the limit by 5.
    EXPECT_EQ(missionHost.Dispatched(7), i >= 8 ? 2 : (i >= 3 ? 1 : 0)) << i;
  }
  EXPECT_EQ(mission->Count("M04_tvkalen_hint00"), 1);
  EXPECT_FALSE(s.achievementPossible);
  EXPECT_EQ(missionHost.Dispatched(22), 0) << "a healthy doctor and paramedic";
  EXPECT_FALSE(s.failed[EMissionKalen04::kFailNoMedic]);
  // The doctor down: the medic supply once, then the failure.
  doctor->mInjuryState = 1;
  mission->OnPersonInjured(doctor);
  EXPECT_EQ(missionHost.Dispatched(22), 1);
  EXPECT_FALSE(s.failed[EMissionKalen04::kFailNoMedic]);
  mission->OnPersonInjured(firefighter);
  EXPECT_EQ(missionHost.Dispatched(22), 1);
  EXPECT_TRUE(s.failed[EMissionKalen04::kFailNoMedic]);
  // The injury limit is tested at an injury.
  s.failMaxInjured = 2;
  // Reaching the limit through the counter alone does nothing. The next reported injury compares 2
  // with 2 and fails the mission, so the limit itself is already too many.
  mission->SetCounter("Person injuries", 2);
  EXPECT_FALSE(s.failed[EMissionKalen04::kFailTooManyInjuries]);
  mission->OnPersonInjured(firefighter);
  EXPECT_TRUE(s.failed[EMissionKalen04::kFailTooManyInjuries]);
}

TEST_F(Kalen04Test, WrecksFailForWantOfAmbulancesOrCranesOnlyWhileTheyAreNeeded) {
  // One row: the vehicles left beside the wreck, the persons still in need, and the failures
  // expected. Types 24 and 22 can each carry the injured and type 1 is the crane. With type 22
  // alone and 2 persons blocked, only the crane is missed; with nobody injured or blocked, nothing
  // is missed.
  struct Case {
    std::vector<int32_t> others;  // types of the other vehicles
    bool hiddenOthers;
    int32_t injured;
    int32_t blocked;
    bool noAmbulance;
    bool noCrane;
  };
  const Case cases[] = {
      {{24, 1}, false, 2, 2, false, false},
      {{22}, false, 2, 2, false, true},
      {{1}, false, 2, 0, true, false},
      {{24, 1}, true, 2, 2, true, true},  // hidden vehicles do not count
      {{}, false, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    EVehicle* wreck = AddVehicle("wreck", 2);
    for (int32_t type : c.others) {
      EVehicle* other = AddVehicle("other", type);
      // A hidden vehicle is not at the player's disposal, so the same two types that prevent both
      // failures in the first row prevent neither here.
      if (c.hiddenOthers) other->SetFlag(OF_HIDDEN);
    }
    RecordingKalen04* mission = Start();
    mission->SetCounter("Injured Persons", c.injured);
    mission->SetCounter("Injured Persons Blocked", c.blocked);
    mission->OnVehicleWrecked(wreck);
    // The same wreck is reported twice on purpose: the failures stay as they are and the hint is
    // not repeated.
    mission->OnVehicleWrecked(wreck);
    EXPECT_EQ(mission->GetState().failed[EMissionKalen04::kFailNoAmbulance], c.noAmbulance);
    EXPECT_EQ(mission->GetState().failed[EMissionKalen04::kFailNoCrane], c.noCrane);
    EXPECT_EQ(mission->Count("M04_tvkalen_hint01"), 1) << "the equipment truck's wreck, once";
    // The vehicles must go before the next row, or an ambulance left over from this one would
    // satisfy it.
    ClearScene();
  }
}

TEST_F(Kalen04Test, CommandsSilenceTheirRemindersTheTimersPlayThemOtherwiseAndSupplyArrivalsAreAnnounced) {
  RecordingKalen04* mission = Start();
  EndIntro(*mission);
  ENamedTimers& timers = mission->GetTimers();
  EXPECT_TRUE(timers.IsRunning("M04_tvkalen_hint02"));
  EXPECT_TRUE(timers.IsRunning("M04_tvkalen_hint03"));
  EXPECT_FALSE(timers.IsRunning("M04_tvkalen_hint05"));
  // Using the dog stops the reminder about it. The expiry sent afterwards must stay silent too, so
  // the mission has to remember the use and not rely on the stopped timer.
  mission->OnAfterCommand("SendDog", nullptr, nullptr);
  EXPECT_FALSE(timers.IsRunning("M04_tvkalen_hint02"));
  mission->OnTimer("M04_tvkalen_hint02", 0.0f);
  mission->OnTimer("M04_tvkalen_hint03", 0.0f);
  mission->OnTimer("M04_tvkalen_hint03", 0.0f);
  // The whole list is compared, not one count, so this also shows that the silenced reminder and
  // all others stayed quiet, and that the second expiry of the third one played nothing.
  EXPECT_EQ(mission->hints, std::vector<std::string>{"M04_tvkalen_hint03"});
  // Every supply unit's arrival is announced, a vehicle of the squad's own is not.
  EVehicle* supply = AddVehicle("supply", 8);
  // This mark alone tells a supply unit from the squad's own vehicle, as both have type 8. Unlike
  // the reminders, the announcement is repeated for each arrival.
  supply->mNoAutoDeploy = true;
  EVehicle* own = AddVehicle("own", 8);
  mission->OnVehicleArrived(own);
  mission->OnVehicleArrived(supply);
  mission->OnVehicleArrived(supply);
  EXPECT_EQ(mission->Count("HINT_M11_SUPPLY_06"), 2);
}

// =============================================================================================
// Save data
// =============================================================================================

TEST_F(Kalen04Test, ASaveRoundTripsToIdenticalBytesAndACutRecordLeavesTheMissionAsItWas) {
  // These objects are found by their names at the start, so they must be in the scene before it.
  // Each list the save is checked for then holds a known number of entries.
  AddPerson("BB01", PRT_CIVILIAN);
  AddPerson("BA01", PRT_CIVILIAN);
  AddPerson("BA02", PRT_CIVILIAN);
  AddUnit(AK_OBJECT, "obj_magma", 0, 0);
  AddUnit(AK_OBJECT, "magmapool", 100, 0);
  AddUnit(AK_OBJECT, "fx_action3_low", 200, 0);
  RecordingKalen04* mission = Start(2);
  EMissionKalen04::State& s = mission->GetState();
  // The values set from here on differ from those of a newly made mission, so a field that the
  // save leaves out shows up after the load.
  s.flags[EMissionKalen04::kFlagCraneUsed] = true;
  s.failed[EMissionKalen04::kFailNoCrane] = true;
  s.progress = 45;
  s.magmaCooldowns[0] = 3.5f;
  s.magmaPhase = true;
  s.flights[EMissionKalen04::kFlightMagmaPool].skip = true;
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-kalen04");
  ASSERT_FALSE(folder.empty());
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));
  // A copy, as the reference above points into a mission that is gone once the session takes the
  // next one. The cooldown is kept as a number for the same reason.
  const EMissionKalen04::State saved = s;
  const float cooldown = mission->GetIgniteCooldown();

  // The new mission replaces the saved one in the session.
  auto* loaded = static_cast<EMissionKalen04*>(CreateMission(EMissionKalen04::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  // The mission is loaded without being started, so the chosen persons and the object lists come
  // from the record and not from a second choice.
  ASSERT_TRUE(Load(*loaded, first));
  const EMissionKalen04::State& l = loaded->GetState();
  EXPECT_EQ(l.chosenBB, saved.chosenBB);
  EXPECT_EQ(l.chosenBA, saved.chosenBA);
  EXPECT_EQ(l.chosenBA.size(), 2u);
  ASSERT_EQ(l.magmaCooldowns.size(), 1u);
  EXPECT_FLOAT_EQ(l.magmaCooldowns[0], 3.5f);
  // The one effect named "fx_action3_low" is in two lists at once: the third of the eruption's
  // lists, which has index 2, and the low effects.
  EXPECT_EQ(l.eruption[2].size(), 1u);
  EXPECT_EQ(l.lowEffects.size(), 1u);
  EXPECT_TRUE(l.flags[EMissionKalen04::kFlagCraneUsed]);
  EXPECT_TRUE(l.failed[EMissionKalen04::kFailNoCrane]);
  EXPECT_EQ(l.progress, 45);
  EXPECT_EQ(loaded->GetDerrickProgress(), 45);
  EXPECT_TRUE(l.flights[EMissionKalen04::kFlightMagmaPool].skip);
  EXPECT_STREQ(l.flights[EMissionKalen04::kFlightMagmaPoolGoto].path.GetText(), "magmapool0");
  EXPECT_EQ(l.cutsceneState, EMissionKalen04::kStateIntro);
  EXPECT_FLOAT_EQ(loaded->GetIgniteCooldown(), cooldown);
  // The trace detail belongs to the object and not to the mission's state, so it is read from the
  // pool itself. Loading a mission in the magma phase has to leave it at that phase's value.
  EGenericObject* pool = scene_->FindGenericObject(l.magmaPool);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->mTraceAccuracy, 2) << "the magma phase's trace detail";
  ASSERT_TRUE(Save(*loaded, again));
  // Saving the loaded mission must give the same bytes. This catches a written field that was read
  // wrongly even where no check above names it.
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  const std::string bytes = testsupport::ReadBytes(first);
  const std::string cut = (folder / "cut").string();
  {
    std::FILE* out = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Leaves out the last 6 bytes, so that reading goes well for nearly the whole record and fails
    // only near its end. That is the case in which a half-applied load would do the most harm.
    std::fwrite(bytes.data(), 1, bytes.size() - 6, out);
    std::fclose(out);
  }
  // The file holds 45, so 70 can survive only if the failed load has written nothing into the
  // mission. With the value left at 45 a partial load would go unnoticed.
  loaded->GetState().progress = 70;
  EXPECT_FALSE(Load(*loaded, cut));
  EXPECT_EQ(loaded->GetState().progress, 70);
  EXPECT_EQ(loaded->GetState().chosenBA.size(), 2u);
  testsupport::RemoveTree(folder);
}

TEST_F(Kalen04Test, TheTunedReIgnitionCountdownOutlivesALoadAndTheUntunedValuesStartAtZero) {
  {
    // The session owns the mission made (the next one replaces it).
    const EMissionKalen04* fresh = new EMissionKalen04();
    EXPECT_FLOAT_EQ(fresh->GetState().reserved, 0.0f);
    EXPECT_FLOAT_EQ(fresh->GetState().poolStartAction, 0.0f);
    EXPECT_FLOAT_EQ(fresh->GetIgniteCooldown(), 10.0f);
    EXPECT_EQ(fresh->GetState().failMaxBurning, 1000);
  }
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-kalen04");
  ASSERT_FALSE(folder.empty());
  const testsupport::fs::path data = folder / "data";
  // Only four keys are given. The flight's second value and the fire limit are missing on purpose,
  // to show what a missing key does.
  testsupport::WriteBytes(data / "specs" / "missions" / "missionzkq_04.xml",
                          "<missioninfo><NumBlockedPersons value=\"2\"/><TimeMagmapoolIgniteCooldown value=\"25\"/>"
                          "<TimeMagmapoolStartAction value=\"4\"/><CS_MPGoto_CameraEndSpeed value=\"30\"/>"
                          "</missioninfo>");
  FSDeviceBase base;
  // Mounting the temporary folder as the base path must happen before the start, which is when the
  // mission reads its tuning.
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  for (int i = 0; i < 4; ++i) AddPerson(BLString::FromFormat("BA%02d", i).GetText(), PRT_CIVILIAN);
  RecordingKalen04* mission = Start();
  const EMissionKalen04::State& s = mission->GetState();
  EXPECT_EQ(s.chosenBA.size(), 2u);
  EXPECT_FLOAT_EQ(mission->GetIgniteCooldown(), 25.0f);
  EXPECT_FLOAT_EQ(s.poolStartAction, 4.0f);
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen04::kFlightMagmaPoolGoto].value1, 30.0f);
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen04::kFlightMagmaPoolGoto].value2, 0.0f) << "a missing key reads 0";
  // With no file the limit keeps its constructed 1000, but a file that opens without the key sets
  // it to 0. A tuning file therefore has to name each value that should not be 0.
  EXPECT_EQ(s.failMaxBurning, 0) << "a missing key of an opened file reads 0";
  const std::string file = (folder / "tuned").string();
  ASSERT_TRUE(Save(*mission, file));
  auto* loaded = static_cast<EMissionKalen04*>(CreateMission(EMissionKalen04::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, file));
  // The constructor would give 10. Reading 25 without starting the mission shows that the
  // countdown is part of the save and is not taken from the tuning file again.
  EXPECT_FLOAT_EQ(loaded->GetIgniteCooldown(), 25.0f) << "the tuned value, not the construction's";
  testsupport::RemoveTree(folder);
}

// =============================================================================================
// The magma phase
// =============================================================================================

// Counts the ignitions a magma object is asked for.
class IgnitionCounter final : public EGenericObject {
 public:
  IgnitionCounter() : EGenericObject(AK_OBJECT) {}
  // Counts and does not call the base method, so the object does not catch fire through this call.
  // The mission can then ask again after every cooldown, and the count shows how often it did.
  void IgniteHeatedFireObjects() override { ++ignitions; }
  int ignitions = 0;
};

// The pool in the middle of its zone (0..1000 square), the magma phase running outside
// cut-scenes with an aggressive pool.
class Kalen04MagmaTest : public Kalen04Test {
 protected:
  static constexpr float kZoneSize = 1000.0f;

  template <typename Unit>
  static Unit* Place(Unit* unit, float x, float y, float z = 0.0f) {
    unit->mPosition = eng::Vec3{x, y, z};
    SceneGrid* grid = Actor::GetSceneGrid();
    // The unit leaves the grid before its box changes and enters again afterwards, so that the
    // grid files it under the new place and keeps no entry under the old one. The unit is returned
    // so that the call can wrap the one that makes it.
    if (grid != nullptr) grid->RemoveObject(unit, true);
    unit->SetBox({x - 10.0f, y - 10.0f, z}, {x + 10.0f, y + 10.0f, z + 50.0f});
    unit->SetBounds(eng::Vec4{x, y, z + 25.0f, 1.0f}, 30.0f, 15.0f, 0.0f);
    if (grid != nullptr) grid->AddObject(unit);
    return unit;
  }

  // Makes a square with one corner at the origin. With a size of 1000, a unit at (500, 500) is
  // inside and one at (3000, 0) or (2000, 2000) is well outside.
  VirtualObject* AddZone(const char* name, float size) {
    auto* made = static_cast<VirtualObject*>(scene_->CreateVirtualObject());
    made->SetName(BLString(name).ToWide());
    Polygon square;
    square.AddPoint(0.0f, 0.0f, 0.0f, false);
    square.AddPoint(size, 0.0f, 0.0f, false);
    square.AddPoint(size, size, 0.0f, false);
    square.AddPoint(0.0f, size, 0.0f, false);
    made->SetPolygon(square);
    return made;
  }

  IgnitionCounter* AddMagmaObject(float x, float y) {
    auto* object = static_cast<IgnitionCounter*>(scene_->AddActor(new IgnitionCounter(), false));
    // The mission finds its magma objects by this exact name at the start, so this method has to
    // be called before StartMagma. The flag below lets the object be the target of a cool action.
    object->SetName(u"obj_magma");
    object->SetFlag(OF_COOLABLE);
    return Place(object, x, y);
  }

  // Objects made before this call are collected by name; `aggressive` starts the pool so.
  RecordingKalen04* StartMagma(bool aggressive = true) {
    // Pool, zone and ambient sound are made before the start, because the mission looks them up by
    // name there.
    pool = AddUnit(AK_OBJECT, "magmapool", 500.0f, 500.0f);
    pool->SetFlag(OF_COOLABLE);
    zone = AddZone("magmapoolarena", kZoneSize);
    ambient = scene_->CreateAmbientPolygon();
    ambient->SetName(u"Ambient_MagmaPool");
    RecordingKalen04* mission = Start();
    EndIntro(*mission);
    EMissionKalen04::State& s = mission->GetState();
    // The phase is switched on directly, without the cut-scene, so none of the things that the
    // cut-scene starts are running. Calming the pool then takes 1 second and flaring up again
    // takes 2.
    s.magmaPhase = true;
    s.poolAggressive = aggressive;
    s.aggressiveToWeak = 1.0f;
    s.weakToAggressive = 2.0f;
    return mission;
  }

  // A unit outside the zone that cools the pool (announced as the action list would).
  EPerson* AddCooler(EMissionKalen04& mission, const char* name, float x) {
    // The zone ends at 1000, so a unit at a y of 2000 is not hurt by the pool while it cools and
    // cannot drop out of the count that way.
    EPerson* unit = Place(AddPerson(name, PRT_SQUAD), x, 2000.0f);
    EAction* cool = unit->PushAction<EActionCool>(APM_APPEND, pool);
    EXPECT_NE(cool, nullptr);
    if (cool != nullptr) {
      EActionInfo info;
      cool->GetInfo(info);
      EXPECT_EQ(mission.OnActionStart(cool->GetName(), &info), 0);
    }
    return unit;
  }

  // Replaces the cool action by a long wait. The unit stays in the scene and is still busy, so the
  // mission has to notice what it is doing, not only that it is there.
  static void StopCooling(EGenericObject& unit) { unit.PushAction<EActionWait>(APM_REPLACE, 100.0f); }

  // Converts seconds to whole ticks at the current tick rate, cutting off any fraction.
  static int Ticks(float seconds) { return static_cast<int>(seconds * static_cast<float>(zq_tickspersecond.GetInt())); }

  // Ticks until the pool's state flips, at most `limit` ticks; the ticks it took (limit + 1: never).
  static int TicksUntilFlip(EMissionKalen04& mission, int limit) {
    // Works for both directions, since it compares with the state at the call. With a limit of 10,
    // a flip in the third update returns 3 and no flip at all returns 11, so callers can test for
    // "never" with the limit plus 1.
    const bool before = mission.GetState().poolAggressive;
    for (int tick = 1; tick <= limit; ++tick) {
      mission.UpdateMagmaPool();
      if (mission.GetState().poolAggressive != before) return tick;
    }
    return limit + 1;
  }

  // Null when the actor is missing or of another class, so a test asserts this before it reads the
  // sound name.
  const AmbientPolygon* Ambient() const { return dynamic_cast<const AmbientPolygon*>(ambient); }

  NamedUnit* pool = nullptr;
  VirtualObject* zone = nullptr;
  Actor* ambient = nullptr;
};

TEST_F(Kalen04MagmaTest, OnlyTwoUnitsCoolingWithoutABreakCalmThePoolAndACalmPoolWithOneFlaresUpAgain) {
  NamedUnit* low = AddUnit(AK_OBJECT, "fx_magma_low01", 3000.0f, 0.0f);
  RecordingKalen04* mission = StartMagma();
  EMissionKalen04::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  ASSERT_EQ(s.lowEffects.size(), 1u);
  const int calmTicks = Ticks(s.aggressiveToWeak);
  // Nobody cools: the reminder runs.
  mission->UpdateMagmaPool();
  EXPECT_TRUE(timers.IsRunning("M04_tvkalen_hint05"));
  // One unit never calms it; the reminder stops and may play again later.
  s.flags[EMissionKalen04::kFlagCoolingReminder] = true;
  EPerson* first = AddCooler(*mission, "first", 2000.0f);
  // Five times the time that two units would need. The result of limit plus 1 means that the pool
  // never flipped, and the cooling time checked next has not even begun to add up.
  EXPECT_EQ(TicksUntilFlip(*mission, calmTicks * 5), calmTicks * 5 + 1);
  EXPECT_FLOAT_EQ(s.coolingTime, 0.0f);
  EXPECT_FALSE(timers.IsRunning("M04_tvkalen_hint05"));
  EXPECT_FALSE(s.flags[EMissionKalen04::kFlagCoolingReminder]);
  // Two units, but the second stops for one tick just before the end: the time starts anew.
  EPerson* second = AddCooler(*mission, "second", 2100.0f);
  EXPECT_EQ(s.coolingUnits.size(), 2u);
  // Stops two ticks before the pool would calm. The limit is calmTicks - 2, so calmTicks - 1 again
  // means that no flip has happened yet.
  EXPECT_EQ(TicksUntilFlip(*mission, calmTicks - 2), calmTicks - 1);
  StopCooling(*second);
  mission->UpdateMagmaPool();
  EXPECT_EQ(s.coolingUnits.size(), 1u) << "the unit that stopped leaves the list";
  EXPECT_FLOAT_EQ(s.coolingTime, 0.0f);
  EXPECT_TRUE(s.poolAggressive);
  second->ClearActions();
  EXPECT_EQ(s.coolingUnits.size(), 1u);
  // A new person takes over the variable; the earlier one stays in the scene without an action.
  // Two units cool again, but the time before the break does not count, so a full second is needed
  // and one tick more is allowed.
  second = AddCooler(*mission, "second", 2200.0f);
  const int took = TicksUntilFlip(*mission, calmTicks * 2);
  EXPECT_GE(took, calmTicks);
  EXPECT_LE(took, calmTicks + 1);
  EXPECT_FALSE(s.poolAggressive);
  EXPECT_EQ(mission->Count("M04_tvkalen_hint09"), 1);
  EXPECT_TRUE(low->IsHidden()) << "the low effects go out";
  EXPECT_FALSE(timers.IsRunning("startparticlehigh"));
  ASSERT_NE(Ambient(), nullptr);
  EXPECT_EQ(Ambient()->mSoundName.ToNarrow(), BLString("magmapool_cold.wav"));
  EXPECT_FALSE(ambient->IsHidden());
  // Calm with one unit left: it flares up after its time.
  StopCooling(*second);
  const int flareTicks = Ticks(s.weakToAggressive);
  const int flared = TicksUntilFlip(*mission, flareTicks * 2);
  EXPECT_GE(flared, flareTicks);
  EXPECT_LE(flared, flareTicks + 2);
  EXPECT_EQ(s.coolingUnits, std::vector<int32_t>{first->GetId()});
  EXPECT_EQ(mission->Count("M04_tvkalen_hint10"), 1);
  EXPECT_FALSE(low->IsHidden());
  EXPECT_TRUE(timers.IsRunning("startparticlehigh"));
  EXPECT_EQ(Ambient()->mSoundName.ToNarrow(), BLString("magmapool_hot.wav"));
}

TEST_F(Kalen04MagmaTest, ACoolingUnitJoinsOnceAndOnlyForThePoolAndAGoneUnitStaysListed) {
  NamedUnit* other = AddUnit(AK_OBJECT, "shed", 4000.0f, 0.0f);
  other->SetFlag(OF_COOLABLE);
  RecordingKalen04* mission = StartMagma();
  EMissionKalen04::State& s = mission->GetState();
  EPerson* unit = AddCooler(*mission, "cooler", 2000.0f);
  EActionInfo again;
  // Describes the action that has already been announced once, so owner and target are the same.
  // The unit must not be listed twice, or one unit alone would count as the two that calm the
  // pool.
  unit->GetCurrentAction()->GetInfo(again);
  EXPECT_EQ(mission->OnActionStart("EActionCool", &again), 0);
  EXPECT_EQ(s.coolingUnits.size(), 1u) << "listed once";
  EActionInfo shed;
  shed.owner = AddPerson("shedcooler", PRT_SQUAD);
  // Slot 1 of the action's data holds the target's identifier. The first call has the right class
  // with the wrong target and the second has it the other way round; both must be accepted without
  // adding a unit.
  shed.SetInt(1, other->GetId());
  EXPECT_EQ(mission->OnActionStart("EActionCool", &shed), 0);
  shed.SetInt(1, pool->GetId());
  EXPECT_EQ(mission->OnActionStart("EActionExtinguish", &shed), 0);
  EXPECT_EQ(s.coolingUnits.size(), 1u) << "other targets and classes do not count";
  // An identifier that no actor in the scene has. The update must pass over it without taking it
  // out, unlike a unit that is present but has stopped cooling.
  s.coolingUnits.push_back(987654);
  mission->UpdateMagmaPool();
  EXPECT_EQ(s.coolingUnits.size(), 2u) << "a unit that is gone is skipped and stays";
}

TEST_F(Kalen04MagmaTest, AMagmaObjectKeptCooledNeverReignitesAndOneLeftAloneReignitesEveryCooldown) {
  IgnitionCounter* alone = AddMagmaObject(3000.0f, 0.0f);
  IgnitionCounter* cooled = AddMagmaObject(3100.0f, 0.0f);
  IgnitionCounter* extinguished = AddMagmaObject(3200.0f, 0.0f);
  RecordingKalen04* mission = StartMagma();
  ASSERT_EQ(mission->GetState().magmaObjects.size(), 3u);
  EPerson* cooler = Place(AddPerson("cooler", PRT_SQUAD), 2500.0f, 2500.0f);
  // This action is not announced to the mission, whose list of cooling units is for the pool
  // alone. What protects a magma object has to be found from the units' present actions.
  ASSERT_NE(cooler->PushAction<EActionCool>(APM_APPEND, cooled), nullptr);
  EPerson* hose = Place(AddPerson("hose", PRT_SQUAD), 2600.0f, 2500.0f);
  ASSERT_NE(hose->PushAction<EActionExtinguish>(APM_APPEND, extinguished, 1.0f), nullptr);
  const float cooldown = mission->GetIgniteCooldown();
  // One ignition at once (no cooldown yet), then one each cooldown and the tick that finds it
  // run out.
  for (int i = 0; i < Ticks(cooldown) * 3 + 10; ++i) mission->UpdateMagmaPool();
  EXPECT_EQ(cooled->ignitions, 0);
  EXPECT_EQ(extinguished->ignitions, 0);
  // The first tick ignites at once and three cooldowns bring three more, which makes 4. The 10
  // ticks added to the loop leave room for the extra tick of each round and are too few for a
  // fifth ignition.
  EXPECT_EQ(alone->ignitions, 4);
  // Left alone, the cooled object waits one whole cooldown first.
  cooler->ClearActions();
  // Runs to just short of one cooldown. Cooling must have kept the countdown full: had it run on
  // meanwhile, the object would catch fire in the first tick after being left alone.
  for (int i = 0; i < Ticks(cooldown) - 2; ++i) mission->UpdateMagmaPool();
  EXPECT_EQ(cooled->ignitions, 0);
  for (int i = 0; i < 8; ++i) mission->UpdateMagmaPool();
  EXPECT_EQ(cooled->ignitions, 1);
}

TEST_F(Kalen04MagmaTest, ThePoolInjuresUnhurtPersonsOnceAndSparesDogsTheInjuredAndThoseOutside) {
  // One row: a person, where he stands along the middle of the zone, and whether the pool may hurt
  // him. The zone reaches from 0 to 1000, so 700 is inside and only 1500 is outside.
  struct Case {
    const char* name;
    int32_t role;
    bool dog;
    int injury;
    float x;
    bool hurt;
  };
  const Case cases[] = {
      {"worker", PRT_CIVILIAN, false, 0, 300.0f, true},
      {"firefighter", PRT_SQUAD, false, 0, 400.0f, true},
      {"medic", PRT_SQUAD, false, 0, 450.0f, true},
      {"dog", PRT_SQUAD, true, 0, 600.0f, false},
      {"injured", PRT_CIVILIAN, false, 1, 700.0f, false},
      {"outside", PRT_CIVILIAN, false, 0, 1500.0f, false},
  };
  std::vector<EPerson*> persons;
  for (const Case& c : cases) {
    EPerson* person = Place(AddPerson(c.name, c.role), c.x, 500.0f);
    if (c.dog) person->GetRole()->mIsRescueDog = true;
    person->mInjuryState = c.injury;
    // Everyone starts with full life, also the one already injured, so any damage by the pool
    // shows up as a loss.
    person->mLife = person->mMaxLife;
    persons.push_back(person);
  }
  RecordingKalen04* mission = StartMagma();
  // The first tick injures. The two that follow find the same persons injured already and must
  // leave them alone, which is why life ends between half and 70 percent and does not sink
  // further.
  for (int tick = 0; tick < 3; ++tick) mission->UpdateMagmaPool();
  for (size_t i = 0; i < persons.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EPerson* person = persons[i];
    if (c.hurt) {
      EXPECT_GE(person->GetInjuryState(), 1);
      EXPECT_GE(person->mLife, person->mMaxLife * 0.5f);
      EXPECT_LE(person->mLife, person->mMaxLife * 0.7f);
    } else {
      EXPECT_EQ(person->GetInjuryState(), c.injury);
      EXPECT_FLOAT_EQ(person->mLife, person->mMaxLife) << "not hurt again";
    }
  }
  EXPECT_EQ(mission->Count("M04_tvkalen_hint08"), 1) << "two squad members, one hint";
}

TEST_F(Kalen04MagmaTest, VehiclesBurnATenthASecondExceptHighHelicoptersAndTheFourFireEngines) {
  // One row: a vehicle, its height above the ground and whether it must lose energy. Type 22 is
  // listed at three heights, since a helicopter at 0 or 14 is still within reach of the heat and
  // one at 200 is not.
  struct Case {
    const char* name;
    int32_t type;
    float height;
    bool hurt;
  };
  const Case cases[] = {
      {"ambulance", 24, 0.0f, true},       {"crane", 1, 0.0f, true},
      {"heli on the ground", 22, 0.0f, true}, {"heli hovering low", 22, 14.0f, true},
      {"heli up high", 22, 200.0f, false}, {"LF", 9, 0.0f, false},
      {"LPF", 11, 0.0f, false},            {"LFKF", 201, 0.0f, false},
      {"FWD", 411, 0.0f, false},
  };
  std::vector<EVehicle*> vehicles;
  float x = 100.0f;
  for (const Case& c : cases) {
    EVehicle* vehicle = Place(AddVehicle(c.name, c.type), x, 500.0f, c.height);
    // Nine vehicles, 90 apart from 100 on, end at 820. All of them stand inside the zone, and
    // their boxes, 20 wide, do not touch.
    x += 90.0f;
    vehicle->mMaxEnergy = 1000.0f;
    vehicle->mEnergy = 1000.0f;
    vehicles.push_back(vehicle);
  }
  RecordingKalen04* mission = StartMagma();
  const int ticks = zq_tickspersecond.GetInt();
  // Exactly one second of ticks. A tenth of 1000 is 100, so 900 is left; the tolerance takes up
  // the rounding of the small share taken in each tick.
  for (int tick = 0; tick < ticks; ++tick) mission->UpdateMagmaPool();
  for (size_t i = 0; i < vehicles.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(vehicles[i]->IsHelicopter(), cases[i].type == 22);
    if (cases[i].hurt)
      EXPECT_NEAR(vehicles[i]->GetEnergy(), 900.0f, 1.0f) << "a tenth in one second";
    else
      EXPECT_FLOAT_EQ(vehicles[i]->GetEnergy(), 1000.0f);
  }
}

TEST_F(Kalen04MagmaTest, AVehicleBurnedToNothingCountsForSupplyAndExplodesWithOneHint) {
  EVehicle* first = Place(AddVehicle("tlf", 8), 400.0f, 500.0f);
  EVehicle* second = Place(AddVehicle("gtf", 200), 600.0f, 500.0f);
  for (EVehicle* vehicle : {first, second}) {
    vehicle->mMaxEnergy = 1000.0f;
    // The pool takes 100 of 1000 a second, so an energy of 1 lasts a hundredth of a second. The
    // further ticks must neither count the lost vehicle again nor let it explode again.
    vehicle->mEnergy = 1.0f;
  }
  RecordingKalen04* mission = StartMagma();
  for (int tick = 0; tick < 5; ++tick) mission->UpdateMagmaPool();
  EXPECT_EQ(mission->Count("M04_tvkalen_hint07"), 1);
  EXPECT_EQ(missionHost.Dispatched(8), 1) << "both lost engines counted once each, for one supply engine";
  EXPECT_EQ(mission->GetSupplyCount(8) + mission->GetSupplyCount(200), 0);
  // Which of the two is destroyed first does not matter here, so both lists are sorted before they
  // are compared. A double entry would still make them differ.
  std::vector<EGenericObject*> exploded = mission->burnedDown;
  std::sort(exploded.begin(), exploded.end());
  std::vector<EGenericObject*> both{first, second};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(exploded, both) << "each explodes once";
}

TEST_F(Kalen04MagmaTest, DuringACutSceneNeitherTheCoolingNorTheDamageAdvances) {
  EPerson* worker = Place(AddPerson("worker", PRT_CIVILIAN), 300.0f, 500.0f);
  IgnitionCounter* magma = AddMagmaObject(3000.0f, 0.0f);
  RecordingKalen04* mission = StartMagma();
  EMissionKalen04::State& s = mission->GetState();
  AddCooler(*mission, "first", 2000.0f);
  AddCooler(*mission, "second", 2100.0f);
  // Started by hand so that there is something to stop: the update has to silence the flares
  // during a cut-scene and not merely leave the timer alone.
  mission->GetTimers().Restart("startparticlehigh");
  s.cutsceneState = EMissionKalen04::kStateMagmaPool;
  for (int tick = 0; tick < Ticks(s.aggressiveToWeak) * 3; ++tick) mission->UpdateMagmaPool();
  EXPECT_TRUE(s.poolAggressive);
  EXPECT_FLOAT_EQ(s.coolingTime, 0.0f);
  EXPECT_EQ(worker->GetInjuryState(), 0);
  EXPECT_EQ(magma->ignitions, 0);
  EXPECT_FALSE(mission->GetTimers().IsRunning("startparticlehigh")) << "the flares stop";
  // The same scene goes on without the cut-scene. One tick now injures the worker and adds cooling
  // time, which proves that the cut-scene alone had held both back.
  s.cutsceneState = EMissionKalen04::kStateNone;
  mission->UpdateMagmaPool();
  EXPECT_EQ(worker->GetInjuryState(), 1);
  EXPECT_GT(s.coolingTime, 0.0f);
}

TEST_F(Kalen04MagmaTest, TheHookTablesAnswerForThePoolTheMagmaObjectsAndTheZone) {
  IgnitionCounter* magma = AddMagmaObject(300.0f, 300.0f);
  NamedUnit* inZone = Place(AddUnit(AK_OBJECT, "barrel", 0.0f, 0.0f), 600.0f, 600.0f);
  NamedUnit* outside = Place(AddUnit(AK_OBJECT, "shed", 0.0f, 0.0f), 3000.0f, 3000.0f);
  EPerson* person = Place(AddPerson("worker", PRT_CIVILIAN), 700.0f, 700.0f);
  EVehicle* held = AddVehicle("s2", 8);
  // A vehicle with a delay before its start is one that the mission holds back. The delay has to
  // be set before the start, when the list is built.
  held->mStartDelay = 7.0f;
  RecordingKalen04* mission = StartMagma(false);
  EMissionKalen04::State& s = mission->GetState();
  ASSERT_EQ(s.heldBack.size(), 1u);
  // The expected answers for one identifier with a calm and with an aggressive pool. Things in the
  // zone give 1 while it is calm; when it is aggressive objects give 3, but a person gives 0.
  // Things outside and identifiers without an object give 0 in both states.
  struct EntryCase {
    const char* what;
    int32_t id;
    int calm;
    int aggressive;
  };
  const EntryCase entries[] = {
      {"magma object", magma->GetId(), 1, 3}, {"object in the zone", inZone->GetId(), 1, 3},
      {"person in the zone", person->GetId(), 1, 0}, {"object outside", outside->GetId(), 0, 0},
      {"no object", -1, 0, 0}, {"unknown id", 99999, 0, 0},
  };
  for (const EntryCase& c : entries) {
    SCOPED_TRACE(c.what);
    s.poolAggressive = false;
    EXPECT_EQ(mission->GetEntryPointState(c.id), c.calm);
    s.poolAggressive = true;
    EXPECT_EQ(mission->GetEntryPointState(c.id), c.aggressive);
  }
  // Flights to the pool and the pool as a target; nothing else.
  struct TargetCase {
    EGenericObject* object;
    bool pool;
  };
  const TargetCase targets[] = {{pool, true}, {magma, false}, {inZone, false}, {nullptr, false}};
  for (const TargetCase& c : targets) {
    // The tolerance is passed in and may be changed by the call. For the pool it becomes 1200; for
    // other targets and for null the caller's 5 must come back untouched.
    float tolerance = 5.0f;
    EXPECT_EQ(mission->OverrideFlightTarget(c.object, tolerance), c.pool);
    EXPECT_FLOAT_EQ(tolerance, c.pool ? 1200.0f : 5.0f);
    EXPECT_EQ(mission->IsCommandTargetAllowed(person, c.object, 0), c.pool);
  }
  // A held-back vehicle waits for the magma phase outside cut-scenes, then gets its delay first.
  EXPECT_TRUE(mission->IsShowAllowed(inZone->GetId()));
  s.cutsceneState = EMissionKalen04::kStateMagmaPool;
  EXPECT_FALSE(mission->IsShowAllowed(held->GetId()));
  EXPECT_EQ(s.heldBack.size(), 1u);
  s.cutsceneState = EMissionKalen04::kStateNone;
  // The first request outside the cut-scene is still refused, but it has an effect: the vehicle
  // leaves the list and gets a wait for its delay. Later requests no longer find it there and are
  // allowed.
  EXPECT_FALSE(mission->IsShowAllowed(held->GetId()));
  EXPECT_TRUE(s.heldBack.empty());
  EXPECT_TRUE(held->HasAction("EActionWait"));
  EXPECT_TRUE(mission->IsShowAllowed(held->GetId())) << "its next request shows it";
  // The first destroyed magma object of an aggressive pool plays its hint once.
  s.poolAggressive = true;
  // The destruction itself is allowed for any of these objects. Only the hint depends on the
  // object, and the second magma object destroyed does not bring it again.
  EXPECT_TRUE(mission->IsDestructionAllowed(inZone));
  EXPECT_EQ(mission->Count("M04_tvkalen_hint06"), 0);
  EXPECT_TRUE(mission->IsDestructionAllowed(magma));
  EXPECT_TRUE(mission->IsDestructionAllowed(magma));
  EXPECT_EQ(mission->Count("M04_tvkalen_hint06"), 1);
}

TEST_F(Kalen04MagmaTest, RunawayWorkersLeaveOneAtATimeWithDelaysBetweenTheBounds) {
  std::vector<EPerson*> workers;
  for (int i = 0; i < 3; ++i) workers.push_back(Place(AddPerson("runaway", PRT_CIVILIAN), 3000.0f + 50.0f * i, 0.0f));
  RecordingKalen04* mission = StartMagma();
  EMissionKalen04::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  ASSERT_EQ(s.runaway.size(), 3u);
  s.runawayMin = 2.0f;
  s.runawayMax = 5.0f;
  // Each round releases one worker. In the first, 3 are left before it, so afterwards the list
  // holds 2 and 4 - 3 = 1 is escaping; after the third round the list is empty and all 3 are.
  for (size_t left = 3; left > 0; --left) {
    mission->UpdateMagmaPool();
    EXPECT_TRUE(timers.IsRunning("runaway"));
    // Adding zero changes nothing and returns the timer's length, which is how the random delay
    // can be read.
    const float delay = timers.AddTime("runaway", 0.0f);
    EXPECT_GE(delay, 2.0f);
    EXPECT_LE(delay, 5.0f);
    // A running release timer is left alone.
    timers.Update(*mission, 500);
    mission->UpdateMagmaPool();
    EXPECT_FLOAT_EQ(timers.GetElapsed("runaway"), 0.5f);
    // Stopped first, so that the next round's update finds no running timer and has to start a new
    // one with a delay of its own.
    timers.Stop("runaway");
    mission->OnTimer("runaway", 0.0f);
    EXPECT_EQ(s.runaway.size(), left - 1);
    int escaping = 0;
    for (EPerson* worker : workers) escaping += worker->GetRole()->IsEscaping() ? 1 : 0;
    EXPECT_EQ(escaping, static_cast<int>(4 - left));
  }
  mission->UpdateMagmaPool();
  EXPECT_FALSE(timers.IsRunning("runaway")) << "nobody left to release";
}

TEST_F(Kalen04MagmaTest, SeededFlareTriesInOneTickPickDifferentObjectsAndTheShakeWaitsForItsTimer) {
  NamedUnit* flare = AddUnit(AK_OBJECT, "fx_magma_high01", 3000.0f, 0.0f);
  RecordingKalen04* mission = StartMagma();
  EMissionKalen04::State& s = mission->GetState();
  ASSERT_EQ(s.highEffects.size(), 1u);
  // Nine entries of objects that are gone, one that is there: the tries must not all repeat the
  // first draw.
  for (int32_t gone = 0; gone < 9; ++gone) s.highEffects.insert(s.highEffects.begin(), 900000 + gone);
  // One of ten entries exists, so a single draw finds it one time in ten. A hundred independent
  // tries miss it with a chance of about 0.00003, while tries that repeat the first draw would
  // fail for about nine seeds in ten.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    mission->SeedRandom(seed);
    EXPECT_EQ(mission->PickHighEffect(), flare->GetId()) << "seed " << seed;
  }
  // The missing objects were inserted in front, so cutting the list to 9 removes the last entry,
  // the only one that exists.
  s.highEffects.resize(9);
  EXPECT_EQ(mission->PickHighEffect(), -1) << "100 failed tries give up";
  // The shake: before its timer fires the start holds the delay; an earlier clock adds nothing.
  s.shakeStart = 30.0f;
  s.shakeDuration = 4.0f;
  s.shakePower = 20.0f;
  struct ShakeCase {
    // A time and whether the camera must move then. The shake runs from 30 up to but not including
    // 34: 33.9 still moves and 34.0 does not.
    double now;
    bool moves;
  };
  const ShakeCase shakes[] = {{5.0, false}, {29.9, false}, {30.5, true}, {33.9, true}, {34.0, false}, {100.0, false}};
  for (const ShakeCase& c : shakes) {
    const eng::Vec3 offset = mission->ShakeOffsetAt(c.now);
    const float size = std::abs(offset.x) + std::abs(offset.y) + std::abs(offset.z);
    EXPECT_EQ(size > 0.0f, c.moves) << c.now;
    // The strength falls in a straight line from 20 to 0 over the 4 seconds. At 30.5 it is 3.5 *
    // 20 / 4 = 17.5 and at 33.9 only 0.5. The offset is random within that size, so only its upper
    // bound is checked.
    const float amplitude = c.moves ? (4.0f - static_cast<float>(c.now - 30.0)) * 20.0f / 4.0f : 0.0f;
    EXPECT_LE(std::abs(offset.x), amplitude + 1e-3f) << c.now;
  }
  missionHost.appSeconds = 50.0;
  mission->OnTimer("camerashaketimer", 0.0f);
  EXPECT_FLOAT_EQ(s.shakeStart, 50.0f) << "the timer's expiry starts the shake";
}

TEST_F(Kalen04MagmaTest, TheEruptionOpensTheCrackStartsItsTimersAndItsListsComeUpInTurn) {
  NamedUnit* crack = AddUnit(AK_OBJECT, "earthcrack", 3000.0f, 0.0f);
  NamedUnit* effect = AddUnit(AK_OBJECT, "fx_action2", 3100.0f, 0.0f);
  RecordingKalen04* mission = StartMagma();
  EMissionKalen04::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  // Puts the mission back to the moment before the eruption, so that the end of the camera flight
  // sets it off as in play.
  s.magmaPhase = false;
  s.poolAggressive = false;
  s.cutsceneState = EMissionKalen04::kStateMagmaPoolGoto;
  effect->Hide();
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateMagmaPool);
  EXPECT_TRUE(s.magmaPhase);
  // The crack first waits and then changes its animation, and both actions are queued at once. The
  // wait may be running already, so either form is accepted.
  EXPECT_TRUE(crack->IsCurrentAction("EActionWait") || crack->HasAction("EActionWait"));
  EXPECT_TRUE(crack->HasAction("EActionSwitchAnim"));
  for (const char* name : {"action1", "action5", "runaway", "camerashaketimer", "CutsceneMagmapool_Startfountain",
                           "actionsound1", "actionsound4"})
    EXPECT_TRUE(timers.IsRunning(name)) << name;
  // Each of the eruption's timers brings up the effects of its own list. This one was hidden
  // before the eruption and must not be visible until its turn.
  mission->OnTimer("action2", 0.0f);
  EXPECT_FALSE(effect->IsHidden());
  // The magma cut-scene ends: aggressive pool, hot sound, the trace detail of pool and crack.
  mission->OnCameraMoveFinished();
  mission->OnTimer("CutsceneMagmapool_camerawait", 0.0f);
  EXPECT_TRUE(s.poolAggressive);
  EXPECT_EQ(pool->mTraceAccuracy, 2);
  EXPECT_EQ(crack->mTraceAccuracy, 0);
  ASSERT_NE(Ambient(), nullptr);
  EXPECT_FALSE(ambient->IsHidden());
  EXPECT_EQ(Ambient()->mSoundName.ToNarrow(), BLString("magmapool_hot.wav"));
}

}  // namespace

// The shipped drilling site and its tuning must leave the player a way to win.
namespace {

// Reads a file of the source tree, not of a test folder, so the tests below check the real map and
// tuning.
std::string Kalen04Shipped(const std::string& relative) {
  return testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/" + relative);
}

// The value of `attribute="..."` in the text, or "" when it is not there.
std::string Kalen04Attribute(const std::string& text, const std::string& attribute) {
  // The key includes the equals sign and the opening quote, and the value runs to the next quote.
  // A missing attribute and an empty one both give an empty text, so callers cannot tell them
  // apart.
  const std::string key = attribute + "=\"";
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return text.substr(from, text.find('"', from) - from);
}

int Kalen04TuningInt(const std::string& tuning, const std::string& key) {
  // The space after the key keeps it from matching a longer key that begins with the same letters.
  // A missing key gives -1.
  const size_t at = tuning.find("<" + key + " ");
  if (at == std::string::npos) return -1;
  return std::stoi(Kalen04Attribute(tuning.substr(at, tuning.find('>', at) - at), "value"));
}

// The map's object lines, each with its prototype path below media/.
std::vector<std::pair<std::string, std::string>> Kalen04MapObjects(const std::string& map) {
  std::vector<std::pair<std::string, std::string>> objects;
  for (size_t at = map.find("<Object "); at != std::string::npos; at = map.find("<Object ", at + 1)) {
    const std::string line = map.substr(at, map.find('>', at) - at);
    std::string prototype = Kalen04Attribute(line, "prototype");
    // Removes the four characters of the "mod:" prefix, so that the rest can be added to media/ as
    // a path. A prototype without the prefix is left as it is.
    if (prototype.rfind("mod:", 0) == 0) prototype = prototype.substr(4);
    objects.emplace_back(Kalen04Attribute(line, "name"), prototype);
  }
  return objects;
}

TEST(Kalen04Data, TheShippedSiteHasTwoHeatProofCoolersAndLeavesTheLastTrappedPersonAndTheFiresWinnable) {
  const std::string map = Kalen04Shipped("tools/maps/missions/missionzkq_04.xml");
  const std::string tuning = Kalen04Shipped("media/Tables/missions/missionzkq_04.xml");
  int coolers = 0;
  int magmaObjects = 0;
  for (const auto& [name, prototype] : Kalen04MapObjects(map)) {
    if (name == "obj_magma") ++magmaObjects;
    // A squad engine that the pool never hurts and that takes the cool command.
    if (name.rfind("squad_", 0) != 0 || prototype.find("Vehicles/") == std::string::npos) continue;
    const std::string text = Kalen04Shipped("media/" + prototype);
    const int type = std::stoi(Kalen04Attribute(text, "TaskType"));
    // The same four types that the pool spares in the vehicle test above. If that list changes in
    // the mission, both places have to follow.
    const bool heatProof = type == 9 || type == 11 || type == 201 || type == 411;
    if (heatProof && text.find("<command name=\"Cool\" />") != std::string::npos) ++coolers;
  }
  EXPECT_GE(coolers, 2) << "only two units cooling together calm the pool, and others burn in its zone";
  // The magma phase must start while a trapped person is still to be cared for: objective 2's
  // progress step counts only when it is solved during the magma phase.
  const int trapped = Kalen04TuningInt(tuning, "NumBlockedPersons") + 1;
  // The trapped persons are the tuned "BA" number plus the one "BB" person. With 4 blocked persons
  // there are 5, so the phase may start after 4 transports at the latest; at 5 the objective would
  // already be solved before it.
  EXPECT_LT(Kalen04TuningInt(tuning, "NumTransportPersonsToStartMagmapool"), trapped);
  // The rocks all catch fire in the pool's first tick; they alone must not reach the fire limit.
  ASSERT_GT(magmaObjects, 0);
  // Strictly less, because reaching the limit is already a failure: with a limit of 6, six burning
  // rocks would end the mission. A missing limit reads as -1 and fails this check too.
  EXPECT_LT(magmaObjects, Kalen04TuningInt(tuning, "FailMaxBurning"));
}

// The chosen "BB" person's 30 points come only when an ambulance hands him over, which it does
// when it is back at its start entry outside the playing area. Without an entry of its own the
// ambulance found no way off the site, and without an inner boundary that left the entry inside
// it no place counted as off the map: the derrick stopped at 70 %.
TEST(Kalen04Data, TheSquadsAmbulancesLeaveThePlayingAreaThroughTheirEntryToHandOverTheirPatients) {
  const std::string map = Kalen04Shipped("tools/maps/missions/missionzkq_04.xml");
  const size_t inner = map.find("<Inner>");
  ASSERT_NE(inner, std::string::npos) << "the site has no inner boundary";
  const std::string innerText = map.substr(inner, map.find("</Inner>", inner) - inner);
  std::vector<std::pair<double, double>> boundary;
  for (size_t at = innerText.find("<Point "); at != std::string::npos; at = innerText.find("<Point ", at + 1)) {
    const std::string point = innerText.substr(at, innerText.find('>', at) - at);
    boundary.emplace_back(std::stod(Kalen04Attribute(point, "x")), std::stod(Kalen04Attribute(point, "y")));
  }
  ASSERT_GE(boundary.size(), 3u);
  // Tells whether a point lies in the boundary by counting the edges crossed on the way to the
  // right; an odd number means inside. In a square from 0 to 10 the point (5, 5) crosses one edge
  // and (15, 5) none.
  const auto inside = [&](double x, double y) {
    bool in = false;
    // j is the corner before i and starts at the last one, so the edge that closes the outline is
    // tested too.
    for (size_t i = 0, j = boundary.size() - 1; i < boundary.size(); j = i++) {
      const auto [xi, yi] = boundary[i];
      const auto [xj, yj] = boundary[j];
      // The first condition holds only when the edge's ends lie on different sides of y. It also
      // rules out level edges, so the division never has a zero below it.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  int ambulances = 0;
  for (size_t at = map.find("<Object "); at != std::string::npos; at = map.find("<Object ", at + 1)) {
    const std::string line = map.substr(at, map.find('>', at) - at);
    const std::string name = Kalen04Attribute(line, "name");
    if (name.rfind("squad_", 0) != 0) continue;
    std::string prototype = Kalen04Attribute(line, "prototype");
    if (prototype.rfind("mod:", 0) == 0) prototype = prototype.substr(4);
    if (prototype.find("Vehicles/") == std::string::npos) continue;
    const std::string transports = Kalen04Attribute(Kalen04Shipped("media/" + prototype), "Transports");
    // Here a squad vehicle counts as an ambulance when its prototype can transport somebody.
    // Others are skipped, since they hand over no patients and need no way off the site.
    if (transports.empty() || std::stoi(transports) <= 0) continue;
    ++ambulances;
    EXPECT_TRUE(inside(std::stod(Kalen04Attribute(line, "x")), std::stod(Kalen04Attribute(line, "y"))))
        << name << " starts outside the playing area";
    const std::string entry = Kalen04Attribute(line, "entry");
    ASSERT_FALSE(entry.empty()) << name << " has no start entry to go back to";
    // Finds the entry by its kind and name together, so another sort of point with the same name
    // is not taken for it. The two attributes must stand in the map in this order with one space
    // between them.
    const size_t point = map.find("kind=\"StartEntrypoint\" name=\"" + entry + "\"");
    ASSERT_NE(point, std::string::npos) << entry;
    const std::string pointLine = map.substr(point, map.find('>', point) - point);
    EXPECT_FALSE(inside(std::stod(Kalen04Attribute(pointLine, "x")), std::stod(Kalen04Attribute(pointLine, "y"))))
        << name << "'s entry " << entry << " lies inside the playing area";
  }
  // Without a single ambulance the loop would have checked nothing, and the test would pass on a
  // map that cannot be finished.
  EXPECT_GE(ambulances, 1);
}

}  // namespace
