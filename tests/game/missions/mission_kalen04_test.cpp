// The current edition's fourth campaign mission (number 19) on a small scene built in code: the
// choice of the trapped persons, the objectives, progress steps and result with its fail order
// and limits, the supply rules (also after a load), the crane lifts that free trapped persons,
// and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/mission_scripts/mission_kalen04.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/missions/mission_host.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionScriptFixture;

class RecordingKalen04 final : public EMissionKalen04 {
 public:
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  int Count(const char* hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
  std::vector<std::string> hints;
};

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
  int Dispatched(int32_t type) const {
    return static_cast<int>(std::count(dispatched.begin(), dispatched.end(), type));
  }
  std::vector<int32_t> dispatched;
  std::vector<std::string> messages;
  std::vector<int32_t> progressPages;
  int32_t derrick = -1;
};

class Kalen04Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetMissionHost(&missionHost);
    SetUpScripts({"Extinguish"});
    SetMissionAchievements(&achievements);
  }
  void TearDown() override {
    SetMissionAchievements(nullptr);
    TearDownScripts(EMissionKalen04::kMissionNumber);
    SetMissionHost(nullptr);
    MissionFixture::TearDown();
  }

  // The mission started with the seed and `blocked` BA persons to choose (the session owns it).
  RecordingKalen04* Start(int32_t blocked = 0, uint32_t seed = 7) {
    auto* mission = new RecordingKalen04();
    mission->SeedRandom(seed);
    mission->GetState().trappedTotal = blocked;
    mission->StartMission();
    return mission;
  }

  // The intro's two flights ended: the objectives are there and no cut-scene runs.
  static void EndIntro(EMissionKalen04& mission) {
    mission.EndIntro();
    ASSERT_EQ(mission.GetState().cutsceneState, EMissionKalen04::kStateNone);
  }

  bool OnMap(int32_t id) const { return scene_->FindPerson(id) != nullptr; }

  // Every person and vehicle made so far leaves the scene, for the next case of a table.
  void ClearScene() {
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
    for (int i = 0; i < c.bb; ++i) bb.push_back(AddPerson(BLString::FromFormat("bb%02d", i).GetText(), PRT_CIVILIAN));
    for (int i = 0; i < c.ba; ++i) ba.push_back(AddPerson(BLString::FromFormat("BA%02d", i).GetText(), PRT_CIVILIAN));
    EPerson* bystander = AddPerson("Bbystander", PRT_CIVILIAN);
    bystander->SetName(u"abba");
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
    for (int32_t id : bbIds) EXPECT_EQ(OnMap(id), id == s.chosenBB) << id;
    // BA: sorted, and only the chosen stay.
    EXPECT_EQ(s.chosenBA.size(), c.chosenBA);
    if (c.blocked > c.ba) {
      EXPECT_TRUE(Printed(BLString::FromFormat("?EMissionKalen04: %d \"BA\" persons wanted, only %d", c.blocked, c.ba)
                              .GetText()));
    }
    EXPECT_TRUE(std::is_sorted(s.chosenBA.begin(), s.chosenBA.end()));
    for (int32_t id : baIds) {
      const bool chosen = std::find(s.chosenBA.begin(), s.chosenBA.end(), id) != s.chosenBA.end();
      EXPECT_EQ(OnMap(id), chosen) << id;
      if (chosen) {
        EXPECT_TRUE(ToPerson(scene_->FindPerson(id))->HasFlag(OF_HIDDEN)) << "hidden until lifted";
      }
    }
    EXPECT_TRUE(OnMap(bystander->GetId())) << "a name that only holds the letters stays";
    ClearScene();
  }
}

TEST_F(Kalen04Test, OneGeneratorPerMissionMakesTheChoiceRepeatableBySeedAndDistinctWithinATick) {
  // Two picks from one seeded generator; from the same seed the same persons.
  std::vector<int32_t> first;
  for (int run = 0; run < 2; ++run) {
    for (int i = 0; i < 8; ++i) AddPerson(BLString::FromFormat("BA%02d", i).GetText(), PRT_CIVILIAN);
    AddPerson("BB", PRT_CIVILIAN);
    RecordingKalen04* mission = Start(4, 1234);
    const std::vector<int32_t> chosen = mission->GetState().chosenBA;
    ASSERT_EQ(chosen.size(), 4u);
    EXPECT_EQ(std::adjacent_find(chosen.begin(), chosen.end()), chosen.end()) << "four different persons";
    std::vector<int32_t> offsets;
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
  other->SetFlag(OF_HIDDEN);
  other->Hide();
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
  mission->SetCounter("Injured Persons", 3);
  EndIntro(*mission);
  EMissionKalen04::State& s = mission->GetState();
  s.transportToStartPool = 100;
  s.burningForProgress = -1;
  EObjectiveList& objectives = mission->GetObjectives();
  ASSERT_EQ(objectives.Find(EMissionKalen04::kObjective02)->target, 3);
  mission->SetCounter("Person injuries", 1);
  mission->SetCounter("Injured Persons", 0);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(objectives.IsSolved(EMissionKalen04::kObjective02));
  EXPECT_EQ(objectives.Find(EMissionKalen04::kObjective02)->current, 4);
  EXPECT_EQ(s.progress, 0) << "solved before the magma phase";
  // Lost and solved again in the magma phase (a fire burning): 25 once.
  mission->SetCounter("Burning Objects", 1);
  s.magmaPhase = true;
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
  s.burningForProgress = 1;
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, 45);
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen04::kObjective03));
  mission->SetCounter("Burning Objects", 0);
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, 70);
  EPerson* bb = AddPerson("carried", PRT_CIVILIAN);
  s.chosenBB = bb->GetId();
  mission->OnUnloaded(nullptr, bb);
  mission->OnUnloaded(nullptr, bb);
  EXPECT_EQ(s.progress, 100);
  EXPECT_EQ(missionHost.derrick, 100);
}

TEST_F(Kalen04Test, TheLaterFailFlagGivesTheReasonAndAFailReasonWinsOverSuccess) {
  using K = EMissionKalen04;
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
    s.burningLess = 3;
    s.burningMany = 5;
    s.achievementMaxBurning = 4;
    s.burningForProgress = 2;
    s.failMaxBurning = 6;
    s.magmaPhase = true;
    s.transportToStartPool = 100;
    mission->SetCounter("Burning Objects", c.fires - 1);
    mission->SetCounter("Burning Houses", 1);
    mission->UpdateObjectives();
    EXPECT_FALSE(s.failed[EMissionKalen04::kFailTooManyFires]) << "tested only at an ignition";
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
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(achievements.unlocked, std::vector<int32_t>{EMissionKalen04::kAchievement});
  EXPECT_TRUE(missionHost.progressPages.empty());
  mission->UpdateObjectives();
  mission->UpdateObjectives();
  EXPECT_EQ(missionHost.progressPages, std::vector<int32_t>{3});
  mission->OnKalenProgressClosed();
  EXPECT_EQ(mission->UpdateObjectives(), 1);
}

TEST_F(Kalen04Test, TheCutSceneStatesLeadFromTheIntroToTheMagmaPhase) {
  RecordingKalen04* mission = Start();
  EMissionKalen04::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  s.transportToStartPool = 2;
  ASSERT_EQ(s.cutsceneState, EMissionKalen04::kStateIntro);
  // The intro: the first flight's end waits at the derrick, then the second flight, then the
  // objectives.
  mission->OnCameraMoveFinished();
  EXPECT_TRUE(timers.IsRunning("CameraWatchAtDrillTower"));
  mission->OnTimer("CameraWatchAtDrillTower", 0.0f);
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStatePlayerStart);
  EXPECT_EQ(mission->GetObjectives().GetCount(), 0);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateNone);
  EXPECT_EQ(mission->GetObjectives().GetCount(), 2);
  // One person cared for is not enough; two start the magma cut-scene.
  mission->SetCounter("Injured Persons", 1);
  mission->SetCounter("Person injuries", 2);
  mission->UpdateObjectives();
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateNone);
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateMagmaPoolGoto);
  EXPECT_FALSE(s.magmaPhase);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutsceneState, EMissionKalen04::kStateMagmaPool);
  EXPECT_TRUE(s.magmaPhase);
  mission->OnCameraMoveFinished();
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
    RecordingKalen04* saved = Start();
    ASSERT_TRUE(Save(*saved, file));
  }
  for (bool afterLoad : {false, true}) {
    SCOPED_TRACE(afterLoad ? "after a load" : "after the start");
    missionHost.dispatched.clear();
    RecordingKalen04* mission = Start();
    if (afterLoad) {
      mission = new RecordingKalen04();
      ASSERT_TRUE(Load(*mission, file));
    }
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
  doctor->GetRole()->mIsDoctor = true;
  EPerson* paramedic = AddPerson("para", PRT_SQUAD);
  paramedic->GetRole()->mIsParamedic = true;
  EPerson* firefighter = AddPerson("ff", PRT_SQUAD);
  firefighter->AddCommand("Extinguish", true);
  RecordingKalen04* mission = Start();
  EndIntro(*mission);
  EMissionKalen04::State& s = mission->GetState();
  s.supplyInjuredFirefighters = 3;
  s.failMaxInjured = 1000;
  mission->SetCounter("Injured Persons", 1);
  // Supplies at 3, then at 3 + 5 = 8.
  for (int i = 1; i <= 8; ++i) {
    mission->OnPersonInjured(firefighter);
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
  mission->SetCounter("Person injuries", 2);
  EXPECT_FALSE(s.failed[EMissionKalen04::kFailTooManyInjuries]);
  mission->OnPersonInjured(firefighter);
  EXPECT_TRUE(s.failed[EMissionKalen04::kFailTooManyInjuries]);
}

TEST_F(Kalen04Test, WrecksFailForWantOfAmbulancesOrCranesOnlyWhileTheyAreNeeded) {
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
      if (c.hiddenOthers) other->SetFlag(OF_HIDDEN);
    }
    RecordingKalen04* mission = Start();
    mission->SetCounter("Injured Persons", c.injured);
    mission->SetCounter("Injured Persons Blocked", c.blocked);
    mission->OnVehicleWrecked(wreck);
    mission->OnVehicleWrecked(wreck);
    EXPECT_EQ(mission->GetState().failed[EMissionKalen04::kFailNoAmbulance], c.noAmbulance);
    EXPECT_EQ(mission->GetState().failed[EMissionKalen04::kFailNoCrane], c.noCrane);
    EXPECT_EQ(mission->Count("M04_tvkalen_hint01"), 1) << "the equipment truck's wreck, once";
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
  mission->OnAfterCommand("SendDog", nullptr, nullptr);
  EXPECT_FALSE(timers.IsRunning("M04_tvkalen_hint02"));
  mission->OnTimer("M04_tvkalen_hint02", 0.0f);
  mission->OnTimer("M04_tvkalen_hint03", 0.0f);
  mission->OnTimer("M04_tvkalen_hint03", 0.0f);
  EXPECT_EQ(mission->hints, std::vector<std::string>{"M04_tvkalen_hint03"});
  // Every supply unit's arrival is announced, a vehicle of the squad's own is not.
  EVehicle* supply = AddVehicle("supply", 8);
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
  AddPerson("BB01", PRT_CIVILIAN);
  AddPerson("BA01", PRT_CIVILIAN);
  AddPerson("BA02", PRT_CIVILIAN);
  AddUnit(AK_OBJECT, "obj_magma", 0, 0);
  AddUnit(AK_OBJECT, "magmapool", 100, 0);
  AddUnit(AK_OBJECT, "fx_action3_low", 200, 0);
  RecordingKalen04* mission = Start(2);
  EMissionKalen04::State& s = mission->GetState();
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
  const EMissionKalen04::State saved = s;
  const float cooldown = mission->GetIgniteCooldown();

  // The new mission replaces the saved one in the session.
  auto* loaded = static_cast<EMissionKalen04*>(CreateMission(EMissionKalen04::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMissionKalen04::State& l = loaded->GetState();
  EXPECT_EQ(l.chosenBB, saved.chosenBB);
  EXPECT_EQ(l.chosenBA, saved.chosenBA);
  EXPECT_EQ(l.chosenBA.size(), 2u);
  ASSERT_EQ(l.magmaCooldowns.size(), 1u);
  EXPECT_FLOAT_EQ(l.magmaCooldowns[0], 3.5f);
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
  EGenericObject* pool = scene_->FindGenericObject(l.magmaPool);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->mTraceAccuracy, 2) << "the magma phase's trace detail";
  ASSERT_TRUE(Save(*loaded, again));
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  const std::string bytes = testsupport::ReadBytes(first);
  const std::string cut = (folder / "cut").string();
  {
    std::FILE* out = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() - 6, out);
    std::fclose(out);
  }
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
  testsupport::WriteBytes(data / "specs" / "missions" / "missionzkq_04.xml",
                          "<missioninfo><NumBlockedPersons value=\"2\"/><TimeMagmapoolIgniteCooldown value=\"25\"/>"
                          "<TimeMagmapoolStartAction value=\"4\"/><CS_MPGoto_CameraEndSpeed value=\"30\"/>"
                          "</missioninfo>");
  FSDeviceBase base;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  for (int i = 0; i < 4; ++i) AddPerson(BLString::FromFormat("BA%02d", i).GetText(), PRT_CIVILIAN);
  RecordingKalen04* mission = Start();
  const EMissionKalen04::State& s = mission->GetState();
  EXPECT_EQ(s.chosenBA.size(), 2u);
  EXPECT_FLOAT_EQ(mission->GetIgniteCooldown(), 25.0f);
  EXPECT_FLOAT_EQ(s.poolStartAction, 4.0f);
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen04::kFlightMagmaPoolGoto].value1, 30.0f);
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen04::kFlightMagmaPoolGoto].value2, 0.0f) << "a missing key reads 0";
  EXPECT_EQ(s.failMaxBurning, 0) << "a missing key of an opened file reads 0";
  const std::string file = (folder / "tuned").string();
  ASSERT_TRUE(Save(*mission, file));
  auto* loaded = static_cast<EMissionKalen04*>(CreateMission(EMissionKalen04::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, file));
  EXPECT_FLOAT_EQ(loaded->GetIgniteCooldown(), 25.0f) << "the tuned value, not the construction's";
  testsupport::RemoveTree(folder);
}

}  // namespace
