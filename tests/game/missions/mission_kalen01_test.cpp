// The current edition's first campaign mission (number 16) on a small scene built in code: the
// classification of the scene's objects by name, the supply hints and thresholds at the start and
// after a load, the objectives' counts and the progress steps, the failure reasons and their texts
// (held back during a cut-scene and the achievement popup), the result texts, the new unit's
// help page, the tuning's sound files and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/actions/action.h"
#include "game/actions/small_actions.h"
#include "game/actors/ambient_polygon.h"
#include "game/actors/virtual_object.h"
#include "game/commands/command.h"
#include "game/mission_scripts/mission_kalen01.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_factory.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_services.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionScriptFixture;

// The mission with its hints, supervisor messages and help pages recorded.
class RecordingKalen01 final : public EMissionKalen01 {
 public:
  // Keeps the text id and plays nothing. Since the base version is not called, this list holds the
  // mission's hints in order, including repeats, and the tests count entries in it to show that a
  // hint comes once.
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  std::vector<std::string> hints;
  std::vector<std::string> helpPages;

 protected:
  // Notes which unit's page was asked for instead of opening it, so a test can count the openings.
  void ShowUnitHelp(const char* prototype) override { helpPages.emplace_back(prototype); }
};

// Records the reinforcements and supervisor messages, and gives the application clock; the
// game owns the missions made, as with the session's own host.
class Kalen01MissionHost final : public MissionHost {
 public:
  // Passes the new mission on to the running game, which then owns it. Without a running game
  // nothing takes it and it stays with its maker.
  void OnMissionCreated(EMission* mission) override {
    if (Game* game = Game::Get()) game->SetMission(mission);
  }
  // Asks the game each time rather than keeping a pointer here, so the answer follows when a test
  // starts another mission.
  EMission* GetCurrentMission() const override {
    const Game* game = Game::Get();
    return game != nullptr ? game->GetMission() : nullptr;
  }
  // Only the type number is noted and no vehicle enters the scene. Checks on reinforcements
  // therefore count numbers in this list, such as 24 or 7.
  void DispatchVehicleOfType(int32_t vehicleType) override { dispatched.push_back(vehicleType); }
  void QueueSupervisorMessage(const BLWString& name) override { messages.emplace_back(name.ToNarrow().GetText()); }
  // The clock stands still at 10 seconds until a test sets it, which lets the shake test choose
  // the exact moment of each camera update.
  double GetApplicationSeconds() const override { return seconds; }
  std::vector<int32_t> dispatched;
  std::vector<std::string> messages;
  double seconds = 10.0;
};

// A camp fire that burns when told.
class CampFire final : public missiontest::NamedUnit {
 public:
  // An ordinary game object whose burning state is a field. The tests can set how many fires burn
  // without building fire objects for them.
  CampFire() : NamedUnit(AK_OBJECT) {}
  bool IsBurning() const override { return burning; }
  bool burning = false;
};

// Joins the shared scene and session with the hosts recorded above. The hosts and the achievements
// are members, so the global pointers set in SetUp refer to this object and have to be taken back
// before it goes.
class Kalen01Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because it makes the scene and the game that the following lines
    // build on.
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetMissionHost(&missionHost);
    AmbientPolygon::RegisterClass();
    SetUpScripts({"Extinguish"});
    SetMissionAchievements(&achievements);
    // This switch is a console variable shared by the whole program and one test turns it off. Its
    // value is kept here and put back in TearDown, so the order of the tests does not matter.
    droneHint = zq_showFireDroneHint.GetBool();
  }
  void TearDown() override {
    // Runs broadly in the reverse order of SetUp: the switch, the achievements, the scripts and
    // the mission host go before the base takes down the game and the scene.
    zq_showFireDroneHint.SetBool(droneHint);
    SetMissionAchievements(nullptr);
    TearDownScripts(EMissionKalen01::kMissionNumber);
    SetMissionHost(nullptr);
    MissionFixture::TearDown();
  }


  // Stands the unit at the point with a 20-unit box, where the zones find it.
  template <typename Unit>
  Unit* Place(Unit* unit, float x, float y, const eng::Mat3& rotation = eng::Mat3{}) {
    // Position, rotation and box are written directly, so the scene grid does not learn of the
    // move by itself.
    unit->mPosition = eng::Vec3{x, y, 0.0f};
    unit->mRotation = rotation;
    SceneGrid* grid = Actor::GetSceneGrid();
    // The grid files an object by its box. The unit is taken out while the old box still stands
    // and is added again after the change; otherwise it would stay filed at its old place and a
    // search of the zone would miss it.
    if (grid != nullptr) grid->RemoveObject(unit, true);
    // The box reaches 10 units to each side of the point: at (100, 100) it covers 90 to 110 on
    // both axes, and 0 to 50 in height.
    unit->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    if (grid != nullptr) grid->AddObject(unit);
    return unit;
  }

  // A zone of the name over the square (x, y, size).
  VirtualObject* AddZone(const char* name, float x, float y, float size) {
    // The scene makes the zone and owns it. The mission finds it by name when it starts, so a zone
    // has to be added before Start.
    auto* zone = static_cast<VirtualObject*>(scene_->CreateVirtualObject());
    zone->SetName(BLString(name).ToWide());
    Polygon square;
    // The corners go round the square in order, each joined to the next. Listed crosswise they
    // would give a polygon that crosses itself.
    square.AddPoint(x, y, 0.0f, false);
    square.AddPoint(x + size, y, 0.0f, false);
    square.AddPoint(x + size, y + size, 0.0f, false);
    square.AddPoint(x, y + size, 0.0f, false);
    zone->SetPolygon(square);
    return zone;
  }

  // The scene must be complete before this call, because StartMission sorts the objects that are
  // there at that moment. Each call makes a new mission the running one, so treat the pointer from
  // an earlier call as gone.
  RecordingKalen01* Start() {
    // The session owns the mission it is told of.
    auto* mission = new RecordingKalen01();
    mission->StartMission();
    return mission;
  }


  // The intro flight ended: the objectives are there and no cut-scene runs.
  static void EndIntro(EMissionKalen01& mission) {
    // Reports the intro flight as finished without moving a camera. A failed fatal check in this
    // helper returns from the helper only, not from the test that called it.
    mission.OnCameraMoveFinished();
    ASSERT_EQ(mission.GetState().cutscenePhase, EMissionKalen01::kPhaseNone);
  }

  missiontest::RecordingSessionHost host;
  Kalen01MissionHost missionHost;
  missiontest::RecordingAchievements achievements;
  bool droneHint = true;
};

// --- Classification -------------------------------------------------------------------------

TEST_F(Kalen01Test, ObjectsAreSortedByNameWithCaseSensitivePartsAndCaseBlindEquality) {
  // The camp fire is found by a part within its name, here "fire_camp" between other words. The
  // next object differs just by its capitals and must stay out of the list.
  auto* campFire = AddUnit(AK_OBJECT, "tent_fire_camp_01", 0, 0);
  auto* notCamp = AddUnit(AK_OBJECT, "Fire_Camp", 20, 0);
  auto* drilling = AddUnit(AK_OBJECT, "deck_fire_drilling_2", 40, 0);
  auto* platform = AddUnit(AK_OBJECT, "IFBURNLOOSE", 60, 0);
  // Both names contain the first hotel part's name, and the one added later takes the slot. The
  // number in the name picks the slot counted from zero: 01 goes to slot 0 and 04 to slot 3.
  auto* earlyHotel = AddUnit(AK_OBJECT, "hotel_ani_01_front", 80, 0);
  auto* lateHotel = AddUnit(AK_OBJECT, "roof_hotel_ani_01", 100, 0);
  auto* hotel4 = AddUnit(AK_OBJECT, "hotel_ani_04", 120, 0);
  auto* effect = AddUnit(AK_OBJECT, "fx_action03", 140, 0);
  auto* smoker = AddUnit(AK_OBJECT, "blacksmoker02_a", 160, 0);
  auto* sceneOne = AddUnit(AK_OBJECT, "s1_tent", 180, 0);
  auto* sceneTwo = AddUnit(AK_OBJECT, "s2_rubble", 200, 0);
  // Carries both the prefix and the fire part of the second scene, so it has to appear in two
  // lists: with the scene's objects and with the scene's fires.
  auto* burn = AddUnit(AK_OBJECT, "s2_scene2_burn", 220, 0);
  auto* wave2 = AddUnit(AK_OBJECT, "W2", 240, 0);
  auto* wave1 = AddUnit(AK_OBJECT, "w1", 260, 0);
  EPerson* crew = AddPerson("ship_crew_03", PRT_CIVILIAN);
  EPerson* guest = AddPerson("s2_guest", PRT_CIVILIAN);
  // An injured guest with a rate of 3.5 gives the mission something to freeze. The same rate must
  // turn up in the frozen list after the start.
  guest->mInjuryState = 1;
  guest->mInjuredLifeDrain = 3.5f;
  EPerson* outside = AddPerson("S2_upper", PRT_CIVILIAN);
  Actor* away = scene_->CreateVirtualObject();
  // The two teleport zones are compared by their whole name, so their capitals do not matter,
  // unlike those in the name parts and prefixes.
  away->SetName(BLString("Teleport_Away").ToWide());
  Actor* to = scene_->CreateVirtualObject();
  to->SetName(BLString("teleport_to").ToWide());

  // The sorting happens inside StartMission, which is why all the objects and persons above are
  // made first.
  RecordingKalen01* mission = Start();
  const EMissionKalen01::State& s = mission->GetState();
  EXPECT_EQ(s.campFires, std::vector<int32_t>{campFire->GetId()}) << "\"Fire_Camp\" is no camp fire";
  (void)notCamp;
  EXPECT_EQ(s.drillingFires, std::vector<int32_t>{drilling->GetId()});
  EXPECT_EQ(s.platformId, platform->GetId()) << "equality ignores case";
  EXPECT_EQ(s.hotelAnimations[0], lateHotel->GetId()) << "a later object of the same suffix wins";
  EXPECT_NE(s.hotelAnimations[0], earlyHotel->GetId());
  // A slot that no object of the scene fills holds -1, so code that uses these ids has to expect
  // it.
  EXPECT_EQ(s.hotelAnimations[1], -1);
  EXPECT_EQ(s.hotelAnimations[3], hotel4->GetId());
  // Effects and smoke plumes are counted from zero as well: "fx_action03" lands in slot 2 and
  // "blacksmoker02_a" in slot 1.
  EXPECT_EQ(s.effects[2], std::vector<int32_t>{effect->GetId()});
  EXPECT_TRUE(effect->IsHidden());
  EXPECT_EQ(s.smokers[1], std::vector<int32_t>{smoker->GetId()});
  EXPECT_EQ(s.sceneOne, std::vector<int32_t>{sceneOne->GetId()});
  EXPECT_FALSE(sceneOne->IsHidden());
  // The list mixes objects and persons in the order they were added. The burn object and the guest
  // are hidden along with the rubble until part two.
  EXPECT_EQ(s.sceneTwo, (std::vector<int32_t>{sceneTwo->GetId(), burn->GetId(), guest->GetId()}));
  EXPECT_TRUE(sceneTwo->IsHidden());
  EXPECT_EQ(s.sceneTwoFires, std::vector<int32_t>{burn->GetId()});
  EXPECT_EQ(s.secondWave, std::vector<int32_t>{wave2->GetId()});
  EXPECT_EQ(s.firstWave, std::vector<int32_t>{wave1->GetId()});
  EXPECT_EQ(s.shipCrew, std::vector<int32_t>{crew->GetId()});
  EXPECT_EQ(s.teleportAwayId, away->GetId());
  EXPECT_EQ(s.teleportToId, to->GetId());
  // The hotel's guests wait hidden, flagged and without losing life until part two.
  EXPECT_TRUE(guest->IsHidden());
  EXPECT_NE(guest->GetFlags() & OF_HIDDEN, 0u);
  EXPECT_FLOAT_EQ(guest->mInjuredLifeDrain, 0.0f);
  // Fatal, because the next lines read the first entry.
  ASSERT_EQ(s.frozenGuests.size(), 1u);
  EXPECT_EQ(s.frozenGuests[0].personId, guest->GetId());
  // The person now loses nothing, so this entry is the only place that still holds the 3.5. Losing
  // it would leave the guest without a rate to go back to in part two.
  EXPECT_FLOAT_EQ(s.frozenGuests[0].lifeLossRate, 3.5f);
  EXPECT_FALSE(outside->IsHidden()) << "the prefix test is case-sensitive";
}

TEST_F(Kalen01Test, TheStartAddsTheTimersInOrderRunsThreeAndFliesTheIntro) {
  RecordingKalen01* mission = Start();
  ENamedTimers& timers = mission->GetTimers();
  // All timers are looked up by their names from the table. Three of them run from the start, and
  // the others have to wait for the event that starts them.
  for (int i = 0; i < EMissionKalen01::kTimerCount; ++i) {
    const char* name = EMissionKalen01::kTimerNames[i];
    const bool started = i == EMissionKalen01::kTimerNewUnit || i == EMissionKalen01::kTimerHint02 ||
                         i == EMissionKalen01::kTimerHint05;
    EXPECT_EQ(timers.IsRunning(name), started) << name;
  }
  const EMissionKalen01::State& s = mission->GetState();
  EXPECT_EQ(s.cutscenePhase, EMissionKalen01::kPhaseIntro);
  // -1 means that no failure has been settled yet; the objectives' step replaces it with a reason
  // number.
  EXPECT_EQ(s.failureReason, -1);
  EXPECT_STREQ(s.flights[EMissionKalen01::kFlightCutscene].path.GetText(), "cutscene");
  EXPECT_STREQ(s.flights[EMissionKalen01::kFlightPlatform].path.GetText(), "ifburnloose");
  // Without its file the defaults stand.
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen01::kFlightAction1].value2, 100.0f);
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen01::kFlightPlatform].value1, 10.0f);
  EXPECT_FLOAT_EQ(mission->GetShakeStrength(), 20.0f);
  for (const BLString& file : s.soundFiles) EXPECT_STREQ(file.GetText(), EMissionKalen01::kDefaultSound);
  EndIntro(*mission);
  EXPECT_NE(mission->GetObjectives().Find(EMissionKalen01::kObjective01), nullptr);
  const EObjective* second = mission->GetObjectives().Find(EMissionKalen01::kObjective02);
  // The pointer comes from a search that gives null for an unknown name, so it is checked fatally
  // before its target is read.
  ASSERT_NE(second, nullptr);
  // The target is 1 as long as UpdateObjectives has not run; from then on it is worked out from
  // the number of injuries.
  EXPECT_EQ(second->target, 1);
}

// --- Supply ---------------------------------------------------------------------------------

TEST_F(Kalen01Test, SupplyHintsDispatchAtTheirThresholdAndAreSetAgainAfterALoad) {
  // The key is the vehicle type that is asked for. The number says at which request the mission
  // sends help, and the hint is the text that goes with it.
  struct Case {
    int32_t key;
    int requestsUntilDispatch;  // 0: never
    const char* hint;
  };
  // Types 10, 8 and 24 need two requests, 13 and 1 need one. Types 12 and 22 carry a hint text but
  // bring nothing however often they are asked for on their own.
  const Case cases[] = {
      {10, 2, "M01_tvkalen_hint_nachschub00"}, {8, 2, "M01_tvkalen_hint_nachschub03"},
      {24, 2, "M01_tvkalen_hint_nachschub05"}, {13, 1, "M01_tvkalen_hint_nachschub01"},
      {1, 1, "M04_tvkalen_hint_nachschub05"},  {12, 0, "M01_tvkalen_hint_nachschub01"},
      {22, 0, "M01_tvkalen_hint_nachschub05"},
  };
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-kalen01");
  ASSERT_FALSE(folder.empty());
  const std::string file = (folder / "supply").string();
  {
    // The record is written by a mission that has just started and has had no requests, so a load
    // from it begins with counts of zero.
    RecordingKalen01* saved = Start();
    ASSERT_TRUE(Save(*saved, file));
  }
  for (bool afterLoad : {false, true}) {
    for (const Case& c : cases) {
      // A new mission for each case keeps requests from adding up across the table and empties the
      // list of hints.
      RecordingKalen01* mission = Start();
      if (afterLoad) {
        // A fresh mission without the start's hints takes them from its load.
        mission = new RecordingKalen01();
        ASSERT_TRUE(Load(*mission, file));
      }
      EXPECT_EQ(mission->GetSupplyHint(c.key).ToNarrow(), BLString(c.hint)) << c.key;
      // For a threshold of 2 the first request leaves the list empty, the second plays the hint
      // and the third finds it played already. The list is not cleared in between, so "dispatched"
      // stays true from the threshold on.
      for (int i = 1; i <= 3; ++i) {
        mission->RequestSupply(c.key);
        const bool dispatched = !mission->hints.empty();
        EXPECT_EQ(dispatched, c.requestsUntilDispatch != 0 && i >= c.requestsUntilDispatch)
            << "key " << c.key << " request " << i << (afterLoad ? " after a load" : "");
      }
      // After three requests exactly one hint may be there, so a type with threshold 1 must not
      // have played it again on the second and third.
      if (c.requestsUntilDispatch != 0) {
        EXPECT_EQ(mission->hints, std::vector<std::string>{c.hint});
      }
    }
  }
  testsupport::RemoveTree(folder);
}

// --- Objectives and progress ----------------------------------------------------------------

TEST_F(Kalen01Test, ObjectiveTwoCountsTheInjuriesAndTheProgressStepsAddUpToOneHundred) {
  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  EMissionKalen01::State& s = mission->GetState();
  EObjectiveList& objectives = mission->GetObjectives();
  // The +20 comes at the first reading of 0 drowning, even before anyone drowned.
  mission->SetCounter("Drowning", 2);
  mission->SetCounter("Person injuries", 3);
  mission->SetCounter("Injured Persons", 4);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  // 3 injuries + 7 = 10 to care for. With 4 persons still injured the current count is 10 - 4 = 6,
  // so the objective is open and no progress is given.
  EXPECT_EQ(objectives.Find(EMissionKalen01::kObjective02)->target, 10) << "injuries + 7 in part one";
  EXPECT_EQ(objectives.Find(EMissionKalen01::kObjective02)->current, 6);
  EXPECT_EQ(s.progress, 0);
  mission->SetCounter("Drowning", 0);
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, EMissionKalen01::kStepNoDrowning);
  // The counter can fall below zero. That must not count as a second chance for the same step.
  mission->SetCounter("Drowning", -1);
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, EMissionKalen01::kStepNoDrowning) << "once";
  // Everyone cared for: solved, +25 once; a new injury takes it back without a second step.
  mission->SetCounter("Injured Persons", 0);
  // Nobody is injured any more, so the current count equals the target of 10 and the objective is
  // solved. The progress becomes 20 + 25 = 45.
  mission->UpdateObjectives();
  EXPECT_TRUE(objectives.IsSolved(EMissionKalen01::kObjective02));
  EXPECT_TRUE(s.objective2MessagePlayed);
  EXPECT_EQ(s.progress, 45);
  // One injured person lowers the count to 9 of 10 and the objective opens again. Solving it a
  // second time leaves the progress at 45, because the step has been given.
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen01::kObjective02));
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, 45);
  // Part two: + 13, and with the two remaining steps the progress reaches 100.
  s.partTwoReached = true;
  mission->UpdateObjectives();
  // Part two adds 13 in place of the 7, so the same 3 injuries now give 3 + 13 = 16.
  EXPECT_EQ(objectives.Find(EMissionKalen01::kObjective02)->target, 16);
  // These two steps are added by hand because the fires that give them are tested elsewhere. They
  // bring the missing 55 to the 45 that are already there.
  mission->AddProgress(EMissionKalen01::kStepPartOne);
  mission->AddProgress(EMissionKalen01::kStepObjective1);
  EXPECT_EQ(s.progress, 100);
  // The four constants are added up as well, so changing one of them without another is noticed
  // even if the flow above stays the same.
  EXPECT_EQ(EMissionKalen01::kStepPartOne + EMissionKalen01::kStepObjective1 + EMissionKalen01::kStepObjective2 +
                EMissionKalen01::kStepNoDrowning,
            100);
}

TEST_F(Kalen01Test, AllSolvedInPartTwoUnlocksTheAchievementOpensTheProgressWindowAndWinsOnItsClose) {
  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  EMissionKalen01::State& s = mission->GetState();
  // With nobody injured the next update solves objective two by itself. Objective one depends on
  // fires, so it is solved by hand below.
  mission->SetCounter("Injured Persons", 0);
  s.partTwoReached = true;
  mission->GetObjectives().SetSolved(EMissionKalen01::kObjective01, true);
  // Makes the popup count as showing from the start. The first update then unlocks the achievement
  // and asks for its popup, but may not open the progress window yet.
  achievements.popup = true;
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(achievements.unlocked, std::vector<int32_t>{EMissionKalen01::kAchievement});
  EXPECT_EQ(achievements.popups, std::vector<int32_t>{EMissionKalen01::kAchievement});
  EXPECT_FALSE(mission->IsProgressWindowOpened()) << "the popup holds the progress window back";
  achievements.popup = false;
  // Opening the window does not end the mission either: the answer is still 0 until the player
  // closes it.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(mission->IsProgressWindowOpened());
  EXPECT_EQ(achievements.unlocked.size(), 1u) << "unlocked once";
  // Closing the window is what turns the solved objectives into a win, so the next update answers
  // 1.
  mission->OnKalenProgressClosed();
  EXPECT_EQ(mission->UpdateObjectives(), 1);
}

// --- Failure and results --------------------------------------------------------------------

TEST_F(Kalen01Test, TheFirstSetFlagGivesTheReasonAndItsTextsAfterCutScenesAndThePopup) {
  // The flags are positions in the mission's list of failures. The reason is the number it settles
  // on, and both texts follow from that reason.
  struct Case {
    std::vector<int> flags;
    int32_t reason;
    const char* failText;
    const char* supervisorText;
  };
  // Where two flags are set, the one with the lower position decides: {1, 4} gives 2, {3, 4} gives
  // 34 and {4, 7} gives 4. The reasons 3 and 34 are the two forms whose texts end in "03a" and
  // "03b". From flag 4 on all share one supervisor text.
  const Case cases[] = {
      {{0}, 1, "M01_tvkalen_fail01", "M01_tvkalen_superv_fail01"},
      {{1, 4}, 2, "M01_tvkalen_fail02", "M01_tvkalen_superv_fail02"},
      {{2}, 3, "M01_tvkalen_fail03a", "M01_tvkalen_superv_fail03a"},
      {{3, 4}, 34, "M01_tvkalen_fail03b", "M01_tvkalen_superv_fail03b"},
      {{4, 7}, 4, "M01_tvkalen_fail04", "M01_tvkalen_superv_fail04"},
      {{5}, 5, "M01_tvkalen_fail05", "M01_tvkalen_superv_fail04"},
      {{6}, 6, "M01_tvkalen_fail06", "M01_tvkalen_superv_fail04"},
      {{7}, 7, "M01_tvkalen_fail07", "M01_tvkalen_superv_fail04"},
  };
  for (const Case& c : cases) {
    RecordingKalen01* mission = Start();
    EMissionKalen01::State& s = mission->GetState();
    // Set directly, since the events that raise these flags have their own tests. The reference
    // stays valid because the mission lives to the end of this round.
    for (int flag : c.flags) s.failed[flag] = true;
    // During the intro flight the failure waits.
    EXPECT_EQ(mission->UpdateObjectives(), 0) << c.reason;
    EndIntro(*mission);
    // The popup is a second reason to wait, apart from the cut-scene. It is switched on after the
    // intro so that the two are checked one at a time.
    achievements.popup = true;
    EXPECT_EQ(mission->UpdateObjectives(), 0) << "held while the popup shows";
    achievements.popup = false;
    EXPECT_EQ(mission->UpdateObjectives(), 2);
    EXPECT_EQ(s.failureReason, c.reason);
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString(c.failText));
    EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString(c.supervisorText));
  }
  RecordingKalen01* mission = Start();
  // No failure has the number 8, so both text hooks have to fall back to a fixed word instead of
  // giving an empty text.
  mission->GetState().failureReason = 8;
  EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("UNKNOWN"));
  EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString("UNKNOWN"));
}

TEST_F(Kalen01Test, TheResultTextComparesTheRatingInDoublePrecision) {
  RecordingKalen01* mission = Start();
  EMissionKalen01::State& s = mission->GetState();
  // Changes the fourth argument, the rating, and keeps the others fixed at 1, so any difference
  // between the answers comes from the rating or from the played hints.
  auto text = [&](float rating) {
    return std::string(mission->GetSupervisorResultText(1, 1, 1, rating, 1, 1, 1).ToNarrow().GetText());
  };
  EXPECT_EQ(text(0.95f), "M01_tvkalen_superv_end01");
  // The nearest float to 0.9 is about 0.89999998. Widened to double it is smaller than the double
  // 0.9, so a limit of 0.9 is not reached and the general result text is used.
  EXPECT_NE(text(0.9f), "M01_tvkalen_superv_end01") << "a float 0.9 lies below 0.9";
  // Searching backwards from position 0 can only match at the very beginning, which makes this a
  // prefix test.
  EXPECT_EQ(text(0.9f).rfind("SUPERV_RES", 0), 0u);
  s.hintPlayed[EMissionKalen01::kHintPlatformIgnited] = true;
  EXPECT_EQ(text(0.9f), "M01_tvkalen_superv_end02");
  // Taken back before the other hint is set, so that the second case shows what the camp fire hint
  // does alone. Either of the two hints is enough for this text, at a rating of 0.9 as well as
  // 0.5.
  s.hintPlayed[EMissionKalen01::kHintPlatformIgnited] = false;
  s.hintPlayed[EMissionKalen01::kHintCampFires] = true;
  EXPECT_EQ(text(0.5f), "M01_tvkalen_superv_end02");
  EXPECT_FLOAT_EQ(mission->GetRatingFactor(), 1.0f);
}

// --- Help page, tuning and save -------------------------------------------------------------

TEST_F(Kalen01Test, TheFireDronePageOpensOnceAfterTheNewUnitHintAndTheSwitchGoesOff) {
  // Set explicitly, because the page depends on this shared switch and its value before the test
  // is not known here.
  zq_showFireDroneHint.SetBool(true);
  RecordingKalen01* mission = Start();
  mission->Tick();
  EXPECT_TRUE(mission->helpPages.empty()) << "not before the new-unit hint";
  // Set by hand in place of the hint itself. Of the two ticks that follow only the first may open
  // the page.
  mission->GetState().newUnitHintPlayed = true;
  mission->Tick();
  mission->Tick();
  EXPECT_EQ(mission->helpPages, std::vector<std::string>{EMissionKalen01::kFireDronePrototype});
  EXPECT_FALSE(zq_showFireDroneHint.GetBool());
  EXPECT_TRUE(mission->GetState().newUnitPageShown);
  // The next game does not open it again.
  RecordingKalen01* next = Start();
  // This mission has its hint flag set but has shown no page of its own, so it is the shared
  // switch, now off, that keeps the page closed.
  next->GetState().newUnitHintPlayed = true;
  next->Tick();
  EXPECT_TRUE(next->helpPages.empty());
}

TEST_F(Kalen01Test, ATuningFileSetsTheFlightsAndSoundsAndASoundLeavingItsDeviceIsRefused) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-kalen01");
  ASSERT_FALSE(folder.empty());
  // The folder is mounted below as the "base:" device, so the paths under it are the ones the
  // mission will look up.
  const testsupport::fs::path data = folder / "data";
  // The file has to be there before Start, as the tuning is read when the mission starts. Several
  // keys are left out on purpose to show what a missing one gives, and the second sound climbs out
  // of its folder.
  testsupport::WriteBytes(data / "specs" / "missions" / "missionzkq_01.xml",
                          "<missioninfo><HintNewUnit value=\"12\"/><MaxCampFireBurning value=\"4\"/>"
                          "<TimePlatformBurning value=\"90\"/><CSH_Goto_CameraStartSpeed value=\"7\"/>"
                          "<CSH_CameraShake_Power value=\"3\"/>"
                          "<CSH_ActionSound1 value=\"2\" soundfile=\"mod:Audio/FX/destruction/hotel01.wav\"/>"
                          "<CSH_ActionSound2 value=\"3\" soundfile=\"../x.wav\"/>"
                          "<CSBDP_CameraWait value=\"6\"/></missioninfo>");
  FSDeviceBase base;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  RecordingKalen01* mission = Start();
  const EMissionKalen01::State& s = mission->GetState();
  EXPECT_EQ(s.campFireLimit, 4);
  EXPECT_FLOAT_EQ(s.platformTime, 90.0f);
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen01::kFlightAction1].value1, 7.0f);
  // Without any file this value is 100. Once the file exists, a key it lacks gives 0 and not the
  // default, so a tuning file has to name each value that matters.
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen01::kFlightAction1].value2, 0.0f) << "a missing key reads 0";
  EXPECT_FLOAT_EQ(mission->GetShakeStrength(), 3.0f);
  EXPECT_STREQ(s.soundFiles[0].GetText(), "mod:Audio/FX/destruction/hotel01.wav");
  // The refused path leaves the default sound in its place and the mission starts all the same.
  // The next check finds the refusal on the console.
  EXPECT_STREQ(s.soundFiles[1].GetText(), EMissionKalen01::kDefaultSound) << "a path out of its device is refused";
  EXPECT_TRUE(Printed("?EMissionKalen01: sound file ../x.wav"));
  // The file names no third sound. Unlike the numbers, a missing sound keeps its default.
  EXPECT_STREQ(s.soundFiles[2].GetText(), EMissionKalen01::kDefaultSound);
  ENamedTimers& timers = mission->GetTimers();
  // Adding 0 seconds changes nothing and returns the timer's length, which makes it a way to read
  // the 12, 6 and 90 from the file.
  EXPECT_FLOAT_EQ(timers.AddTime("shownewUnitDesciption", 0.0f), 12.0f);
  EXPECT_FLOAT_EQ(timers.AddTime("BurningDrillPlatformTimer", 0.0f), 6.0f);
  EXPECT_FLOAT_EQ(timers.AddTime("TimePlatformBurning", 0.0f), 90.0f);
  testsupport::RemoveTree(folder);
}

TEST_F(Kalen01Test, ASaveRoundTripsToIdenticalBytesAndACutRecordLeavesTheMissionAsItWas) {
  AddUnit(AK_OBJECT, "fire_camp_1", 0, 0);
  AddUnit(AK_OBJECT, "ifburnloose", 20, 0);
  EPerson* guest = AddPerson("s2_guest", PRT_CIVILIAN);
  // The guest is frozen at the start, so this rate goes into the save through the frozen list
  // rather than through the person.
  guest->mInjuredLifeDrain = 1.25f;
  RecordingKalen01* mission = Start();
  EMissionKalen01::State& s = mission->GetState();
  // These fields are moved off their starting values. A load that skipped one of them would bring
  // back the starting value and be noticed.
  s.hintPlayed[7] = true;
  s.failed[EMissionKalen01::kFailGuest] = true;
  s.progress = 45;
  s.injuredFirefighters = 2;
  s.soundFiles[3] = BLString("mod:Audio/FX/destruction/other.wav");
  s.flights[EMissionKalen01::kFlightAction].skip = true;
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-kalen01");
  ASSERT_FALSE(folder.empty());
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));

  // The factory makes the mission from its number, as a loading game would. It becomes the running
  // mission, so the first one and the reference into it are not used after this line.
  auto* loaded = static_cast<EMissionKalen01*>(CreateMission(EMissionKalen01::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMissionKalen01::State& l = loaded->GetState();
  EXPECT_EQ(l.campFires.size(), 1u);
  // The platform was found in the scene, so its id must not come back as -1, the mark for none.
  EXPECT_NE(l.platformId, -1);
  ASSERT_EQ(l.frozenGuests.size(), 1u);
  EXPECT_FLOAT_EQ(l.frozenGuests[0].lifeLossRate, 1.25f);
  EXPECT_TRUE(l.hintPlayed[7]);
  EXPECT_TRUE(l.failed[EMissionKalen01::kFailGuest]);
  EXPECT_EQ(l.progress, 45);
  // The save was made during the intro flight, and the loaded mission is still in that phase.
  EXPECT_EQ(l.cutscenePhase, EMissionKalen01::kPhaseIntro);
  EXPECT_TRUE(l.flights[EMissionKalen01::kFlightAction].skip);
  EXPECT_STREQ(l.flights[EMissionKalen01::kFlightAction1].path.GetText(), "action1");
  EXPECT_STREQ(l.soundFiles[3].GetText(), "mod:Audio/FX/destruction/other.wav");
  // The shake is not stored: a loaded game shakes with the construction values.
  EXPECT_FLOAT_EQ(loaded->GetShakeDuration(), 0.1f);
  EXPECT_FLOAT_EQ(loaded->GetShakeStrength(), 20.0f);
  ASSERT_TRUE(Save(*loaded, again));
  // Saving the loaded mission again and comparing all bytes also covers the fields that are not
  // checked one by one: a stored value that the load lost or changed would alter the second file.
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  const std::string bytes = testsupport::ReadBytes(first);
  const std::string cut = (folder / "cut").string();
  {
    std::FILE* file = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Leaves out the last 6 bytes, so most of the record can still be read and the failure comes
    // near its end, when a careless load would already have written many fields.
    std::fwrite(bytes.data(), 1, bytes.size() - 6, file);
    std::fclose(file);
  }
  // Different from the 45 in the record. If the failed load had taken over any progress, the value
  // would no longer be 70.
  loaded->GetState().progress = 70;
  EXPECT_FALSE(Load(*loaded, cut));
  EXPECT_EQ(loaded->GetState().progress, 70);
  EXPECT_EQ(loaded->GetState().frozenGuests.size(), 1u);
  testsupport::RemoveTree(folder);
}


// --- Fires, the hotel and part two ----------------------------------------------------------

TEST_F(Kalen01Test, ThePlatformTimerStopsWhenPutOutRestartsOnlyWhenStoppedAndFailsAfterItsCutScene) {
  auto* platform = AddUnit(AK_OBJECT, "IfBurnLoose", 0, 0);
  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  ENamedTimers& timers = mission->GetTimers();
  const char* timer = "TimePlatformBurning";
  // With three objects burning, putting out the platform is not the end of the last fire, so the
  // hotel sequence stays out of this test.
  mission->SetCounter("Burning Objects", 3);
  // The question itself has an effect: asking whether the platform may be lit starts its timer,
  // plays hint 04 and notes that it has burnt. The answer is still yes.
  EXPECT_TRUE(mission->IsIgnitionAllowed(platform, nullptr));
  EXPECT_TRUE(timers.IsRunning(timer));
  EXPECT_TRUE(mission->PlatformEverIgnited());
  // Lit again while it runs: the time already burnt stands.
  timers.AddTime(timer, 100.0f);
  timers.Update(*mission, 4000);
  ASSERT_TRUE(timers.IsRunning(timer));
  mission->IsIgnitionAllowed(platform, nullptr);
  // Asking again while the timer runs must not restart it: the 4 seconds already burnt remain.
  EXPECT_FLOAT_EQ(timers.GetElapsed(timer), 4.0f);
  EXPECT_EQ(std::count(mission->hints.begin(), mission->hints.end(), "M01_tvkalen_hint04"), 1) << "hint 04 once";
  // Put out: stopped; lit again: from the start.
  EXPECT_TRUE(mission->IsDestructionAllowed(platform));
  EXPECT_FALSE(timers.IsRunning(timer));
  EXPECT_EQ(mission->GetState().cutscenePhase, EMissionKalen01::kPhaseNone) << "other fires still burn";
  mission->IsIgnitionAllowed(platform, nullptr);
  EXPECT_TRUE(timers.IsRunning(timer));
  // Because the timer had been stopped in between, it begins anew and the 4 seconds are gone.
  EXPECT_FLOAT_EQ(timers.GetElapsed(timer), 0.0f);
  // The time runs out: the platform cut-scene, and the failure once it is over.
  mission->OnTimer(timer, 0.0f);
  const EMissionKalen01::State& s = mission->GetState();
  EXPECT_EQ(s.cutscenePhase, EMissionKalen01::kPhasePlatform);
  EXPECT_TRUE(s.failed[EMissionKalen01::kFailPlatform]);
  EXPECT_EQ(mission->UpdateObjectives(), 0) << "held during the cut-scene";
  // The end of the flight does not end the cut-scene. It starts a second timer, and the failure is
  // held back until that one has run out too.
  mission->OnCameraMoveFinished();
  EXPECT_TRUE(timers.IsRunning("BurningDrillPlatformTimer"));
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  // This timer closes the cut-scene, and only then may the objectives answer 2 for lost.
  mission->OnTimer("BurningDrillPlatformTimer", 0.0f);
  EXPECT_EQ(s.cutscenePhase, EMissionKalen01::kPhaseNone);
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("M01_tvkalen_fail01"));
}

// The platform with fire objects of its own, burning as given.
TEST_F(Kalen01Test, ThePlatformTimerStopsOnlyWhenNoneOfThePlatformsFiresBurnsOn) {
  auto* platform = AddUnit(AK_OBJECT, "ifburnloose", 0, 0);
  EFireObject* fires[2] = {};
  for (EFireObject*& fire : fires) {
    fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
    scene_->AddActor(fire, true);
    // Platform and fire are linked in both directions by hand: the fire knows its owner and the
    // platform has it in its list, which is what the check for remaining fires goes through.
    fire->mOwner = platform;
    fire->mBurning = true;
    fire->mTemperature = 100.0f;
    platform->mFireObjects.push_back(fire);
  }
  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  mission->SetCounter("Burning Objects", 3);
  ENamedTimers& timers = mission->GetTimers();
  const char* timer = "TimePlatformBurning";
  mission->IsIgnitionAllowed(platform, fires[0]);
  ASSERT_TRUE(timers.IsRunning(timer));
  struct Case {
    const char* what;
    bool firstBurning;
    float firstTemperature;
    bool secondBurning;
    bool stops;
  };
  // A fire counts as burning on only if its flag is set and it has not cooled below zero. In the
  // second row the first fire is still flagged but has -5 degrees and so is out; the other keeps
  // the timer going. In the last row nothing else burns and the timer stops.
  const Case cases[] = {
      {"one spent, one burns on", false, 100.0f, true, false},
      {"one cooled below zero, one burns on", true, -5.0f, true, false},
      {"the last one spent", false, 0.0f, false, true},
      {"the last one cooled below zero", true, -5.0f, false, true},
  };
  for (const Case& c : cases) {
    // A row may have stopped the timer, so each one begins with it running.
    timers.Restart(timer);
    fires[0]->mBurning = c.firstBurning;
    fires[0]->mTemperature = c.firstTemperature;
    fires[1]->mBurning = c.secondBurning;
    mission->IsDestructionAllowed(platform);
    EXPECT_EQ(timers.IsRunning(timer), !c.stops) << c.what;
  }
  // The links are taken apart by hand before the scene is destroyed, so that neither the platform
  // nor a fire still refers to the other when they go.
  for (EFireObject* fire : fires) fire->mOwner = nullptr;
  platform->mFireObjects.clear();
}

TEST_F(Kalen01Test, FiresTheMapLitBeforeTheStartAreTakenUpOnceTheMissionHasStarted) {
  // The class with the settable burning state serves as the platform here, because the mission has
  // to find it burning at the start.
  auto* platform = static_cast<CampFire*>(scene_->AddActor(new CampFire(), false));
  platform->SetName(BLString("ifburnloose").ToWide());
  platform->burning = true;
  auto* out = static_cast<CampFire*>(scene_->AddActor(new CampFire(), false));
  out->SetName(BLString("fire_drilling_01").ToWide());
  // Made but not started: it is already the running mission, so the game's questions reach it, but
  // it has not sorted any objects.
  auto* mission = new RecordingKalen01();
  // The map loads: its fires light before the mission has its lists and tuning.
  EXPECT_TRUE(mission->IsIgnitionAllowed(platform, nullptr));
  EXPECT_TRUE(mission->IsIgnitionAllowed(out, nullptr));
  EXPECT_TRUE(mission->IsDestructionAllowed(out));
  EXPECT_TRUE(mission->hints.empty());
  EXPECT_FALSE(mission->GetTimers().IsRunning("TimePlatformBurning"));
  // The drilling fire went out again before the start; the platform still burns.
  mission->StartMission();
  EXPECT_EQ(mission->hints, std::vector<std::string>{"M01_tvkalen_hint04"});
  EXPECT_TRUE(mission->GetTimers().IsRunning("TimePlatformBurning"));
  EXPECT_FALSE(mission->GetState().partTwoReached) << "a fire out before the start ends nothing";
}

TEST_F(Kalen01Test, CampFiresCountTowardsTheirHintAndTheirLimit) {
  RecordingKalen01* mission = Start();
  EMissionKalen01::State& s = mission->GetState();
  // Low limits let three fires show both steps: the hint from 2 burning fires on, the failure from
  // 3.
  s.campFireHintThreshold = 2;
  s.campFireLimit = 3;
  CampFire* fires[3] = {};
  for (int i = 0; i < 3; ++i) {
    fires[i] = static_cast<CampFire*>(scene_->AddActor(new CampFire(), false));
    fires[i]->SetName(BLString(("fire_camp_" + std::to_string(i)).c_str()).ToWide());
    // The mission has already sorted its objects, so these late fires have to be entered in its
    // list by hand.
    s.campFires.push_back(fires[i]->GetId());
  }
  struct Step {
    int burning;  // how many camp fires burn when the next one asks to ignite
    bool hint;
    bool failed;
  };
  // One fire does nothing, two play the hint, two again change nothing, and three bring the
  // failure as well. The second step with two is there to show that the hint is not repeated.
  const Step steps[] = {{1, false, false}, {2, true, false}, {2, true, false}, {3, true, true}};
  for (const Step& step : steps) {
    // Lights the first fires up to the number and puts out the rest, so each step sets the state
    // completely.
    for (int i = 0; i < 3; ++i) fires[i]->burning = i < step.burning;
    EXPECT_TRUE(mission->IsIgnitionAllowed(fires[0], nullptr));
    EXPECT_EQ(s.hintPlayed[EMissionKalen01::kHintCampFires], step.hint) << step.burning;
    EXPECT_EQ(s.failed[EMissionKalen01::kFailCampFires], step.failed) << step.burning;
  }
  EXPECT_EQ(std::count(mission->hints.begin(), mission->hints.end(), "M01_tvkalen_hint10"), 1);
}

TEST_F(Kalen01Test, TheHotelSequenceStartsOnceWhenAtMostOneFireBurnsAndPartTwoShowsTheGuests) {
  auto* fire = AddUnit(AK_OBJECT, "fire_drilling_1", 0, 0);
  auto* sceneOne = AddUnit(AK_OBJECT, "s1_tent", 40, 0);
  auto* burn = AddUnit(AK_OBJECT, "scene2_burn01", 80, 0);
  EPerson* guest = AddPerson("s2_guest", PRT_CIVILIAN);
  guest->mInjuryState = 1;
  guest->mInjuredLifeDrain = 2.5f;
  // The second guest lands at position 1 of the frozen list, which is where the rate is changed
  // below.
  EPerson* frozen = AddPerson("s2_frozen", PRT_CIVILIAN);
  frozen->mInjuredLifeDrain = 1.0f;
  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  EMissionKalen01::State& s = mission->GetState();
  // A stored negative rate comes back as none.
  s.frozenGuests[1].lifeLossRate = -4.0f;
  ENamedTimers& timers = mission->GetTimers();
  EObjectiveList& objectives = mission->GetObjectives();
  // Objects and vehicles are counted together: 1 + 1 = 2 is one too many for the sequence to
  // start. With the vehicle out, 1 + 0 = 1 is enough.
  mission->SetCounter("Burning Objects", 1);
  mission->SetCounter("Burning Vehicles", 1);
  mission->IsDestructionAllowed(fire);
  EXPECT_FALSE(s.partTwoReached) << "two fires still count";
  EXPECT_EQ(s.progress, 0);
  mission->SetCounter("Burning Vehicles", 0);
  mission->IsDestructionAllowed(fire);
  EXPECT_TRUE(s.partTwoReached);
  // The first phase is the flight to the hotel. The step for part one is given now, before the
  // hotel scene has been shown.
  EXPECT_EQ(s.cutscenePhase, EMissionKalen01::kPhaseToHotel);
  EXPECT_EQ(s.progress, EMissionKalen01::kStepPartOne);
  // During the flight a fire going out changes nothing.
  mission->IsDestructionAllowed(fire);
  EXPECT_EQ(s.progress, EMissionKalen01::kStepPartOne);
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen01::kObjective01));
  // The flight's end starts the hotel cut-scene and all its timers.
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscenePhase, EMissionKalen01::kPhaseHotel);
  // Goes through a run of neighbouring entries in the timer table, so the order of that table
  // matters: a timer put between these two would be expected to start here as well.
  for (int i = EMissionKalen01::kTimerShowCutscene; i <= EMissionKalen01::kTimerSound4; ++i)
    EXPECT_TRUE(timers.IsRunning(EMissionKalen01::kTimerNames[i])) << EMissionKalen01::kTimerNames[i];
  EXPECT_FALSE(timers.IsRunning("stopblacksmokereffect"));
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscenePhase, EMissionKalen01::kPhaseHotel) << "the hotel flight's end leaves it to its timer";
  // Part two.
  objectives.SetSolved(EMissionKalen01::kObjective02, true);
  // This timer ends the hotel scene and begins part two: the first scene is hidden, the guests and
  // the burn object are shown, and the next timers start.
  mission->OnTimer("showcutscenetimer", 0.0f);
  EXPECT_EQ(s.cutscenePhase, EMissionKalen01::kPhaseNone);
  EXPECT_TRUE(sceneOne->IsHidden());
  for (EPerson* person : {guest, frozen}) {
    EXPECT_FALSE(person->IsHidden());
    EXPECT_EQ(person->GetFlags() & OF_HIDDEN, 0u);
  }
  // The 2.5 stored at the start is given back, so the injured guest begins to lose life only now
  // that the player can reach him.
  EXPECT_FLOAT_EQ(guest->mInjuredLifeDrain, 2.5f);
  EXPECT_FLOAT_EQ(frozen->mInjuredLifeDrain, 0.0f);
  EXPECT_FALSE(burn->IsHidden());
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen01::kObjective02));
  for (const char* name : {"Hint07UseLiftUpWithCrane", "Hint08UsePullWithFF", "stopblacksmokereffect"})
    EXPECT_TRUE(timers.IsRunning(name)) << name;
  EXPECT_EQ(std::count(missionHost.messages.begin(), missionHost.messages.end(), "M01_tvkalen_superv_obj03"), 1);
  // In part two the last fire solves objective 1 (its +25 once); the hotel does not start again.
  mission->IsDestructionAllowed(fire);
  mission->IsDestructionAllowed(fire);
  EXPECT_TRUE(objectives.IsSolved(EMissionKalen01::kObjective01));
  EXPECT_EQ(s.progress, EMissionKalen01::kStepPartOne + EMissionKalen01::kStepObjective1);
  EXPECT_EQ(s.cutscenePhase, EMissionKalen01::kPhaseNone);
  EXPECT_EQ(std::count(missionHost.messages.begin(), missionHost.messages.end(), "M01_tvkalen_superv_obj01"), 1);
  // The smoke timers start once; the last plume takes its ambient polygon.
  Actor* ambient = scene_->CreateAmbientPolygon();
  ASSERT_NE(ambient, nullptr);
  ambient->SetName(BLString("SmokerAmbient").ToWide());
  const int32_t ambientId = ambient->GetId();
  mission->OnTimer("stopblacksmokereffect", 0.0f);
  EXPECT_TRUE(timers.IsRunning("blacksmoker04"));
  // Stopped by hand so that a second start would be visible: if the handler ran again in full,
  // this timer would be running afterwards.
  timers.Stop("blacksmoker04");
  mission->OnTimer("stopblacksmokereffect", 0.0f);
  EXPECT_FALSE(timers.IsRunning("blacksmoker04")) << "once";
  mission->OnTimer("blacksmoker04", 0.0f);
  // Looked up by the id saved above, because the actor itself may be gone and its pointer must not
  // be used.
  EXPECT_EQ(scene_->FindAmbientPolygon(ambientId), nullptr);
}

// Stands in for the route finder: every place is free but for the units named "stuck"; the
// terrain class refreshes are counted.
class ZoneRouteFinder final : public SceneRouteFinder {
 public:
  // Notes each radius it is asked for and moves the point by 30 along x, so a test can tell a
  // position that came from here from the one that went in. For the unit named "stuck" it refuses
  // at any radius, which drives the search out to its limit.
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)flags;
    radii.push_back(radius);
    EXPECT_FLOAT_EQ(margin, kZoneMoveClearance);
    if (std::strcmp(object->GetName().GetText(), "stuck") == 0) return false;
    point.x += 30.0f;
    return true;
  }
  void UpdateTerrainClass(Actor* actor) override { refreshed.push_back(actor->GetId()); }
  // Mutable because the search is a const method and still has to note what it was asked.
  mutable std::vector<float> radii;
  std::vector<int32_t> refreshed;
};

TEST_F(Kalen01Test, TheHotelSetUpMovesUnhurtSquadPersonsAndWorkingVehiclesAndKeepsAUnitWithNoRoom) {
  ZoneRouteFinder finder;
  // The finder in use is kept and put back at the end of the test, since the one installed here is
  // a local object and the setting is global.
  SceneRouteFinder* before = &GetSceneRouteFinder();
  SetSceneRouteFinder(&finder);
  // This square covers 0 to 400 on both axes and holds all the units placed below. The target
  // square covers 1000 to 1200, so its centre is (1100, 1100).
  VirtualObject* away = AddZone("teleport_away", 0.0f, 0.0f, 400.0f);
  AddZone("teleport_to", 1000.0f, 1000.0f, 200.0f);
  // Placed straight above the landing point: the finder moves the centre to (1130, 1100), and from
  // there the hotel part at (1130, 1600) lies exactly along +y. That gives the simple facing
  // checked below.
  auto* face = AddUnit(AK_OBJECT, "hotel_ani_01", 1130.0f, 1600.0f);
  face->mPosition = {1130.0f, 1600.0f, 0.0f};
  EPerson* unhurt = Place(AddPerson("ff", PRT_SQUAD), 100.0f, 100.0f);
  EPerson* hurt = Place(AddPerson("hurt", PRT_SQUAD), 150.0f, 100.0f);
  hurt->mInjuryState = 1;
  EPerson* civilian = Place(AddPerson("walker", PRT_CIVILIAN), 200.0f, 100.0f);
  EPerson* stuck = Place(AddPerson("stuck", PRT_SQUAD), 50.0f, 300.0f);
  EVehicle* wreck = Place(AddVehicle("wreck", 6), 300.0f, 100.0f);
  wreck->mWreck = true;
  // A diagonal heading, so that keeping it can be told apart from being reset or turned towards
  // the hotel.
  const eng::Mat3 engineTurn = eng::LookAtRotation({1.0f, 1.0f, 0.0f});
  EVehicle* engine = Place(AddVehicle("engine", 6), 250.0f, 250.0f, engineTurn);
  EVehicle* civilCar = Place(AddVehicle("civil", 0), 350.0f, 350.0f);
  // These orders last 30 seconds and would still be in the lists afterwards, so an empty list
  // shows that the move cleared them.
  for (EGenericObject* unit : std::initializer_list<EGenericObject*>{unhurt, stuck, engine})
    unit->PushAction<EActionWait>(APM_APPEND, 30.0f);
  // Copied before the mission starts, to have the old places at hand when checking who stayed.
  const eng::Vec3 hurtAt = hurt->mPosition, civilianAt = civilian->mPosition, wreckAt = wreck->mPosition,
                  stuckAt = stuck->mPosition, civilCarAt = civilCar->mPosition, engineAt = engine->mPosition;

  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  mission->SetCounter("Burning Objects", 1);
  // No object is given at all: the sequence starts from the counters, so it does not need to know
  // which fire went out.
  mission->IsDestructionAllowed(nullptr);
  ASSERT_EQ(mission->GetState().cutscenePhase, EMissionKalen01::kPhaseToHotel);
  EXPECT_EQ(finder.refreshed, std::vector<int32_t>{away->GetId()}) << "the zone closed to the route finder";
  // Moved are the unhurt squad person and the working engine. The one kept is the squad person
  // without room; units that never qualify are not part of either number.
  EXPECT_EQ(mission->GetLastZoneMoves().moved, 2);
  EXPECT_EQ(mission->GetLastZoneMoves().kept, 1);
  // The squad person lands by the target's centre, facing the hotel's first animated part.
  EXPECT_NEAR(unhurt->mPosition.x, 1130.0f, 0.01f);
  EXPECT_NEAR(unhurt->mPosition.y, 1100.0f, 0.01f);
  const eng::Mat3 facing = eng::LookAtRotation({0.0f, 1.0f, 0.0f});
  // Compares all nine entries of the rotation, so a wrong roll or a mirrored axis is caught as
  // well as a wrong heading.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(unhurt->mRotation.m[i], facing.m[i], 1e-4f) << i;
  EXPECT_EQ(unhurt->GetActionList().GetCount(), 0) << "its orders are cleared";
  // The vehicle moves from where it stood and keeps its heading.
  EXPECT_NEAR(engine->mPosition.x, engineAt.x + 30.0f, 0.01f);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(engine->mRotation.m[i], engineTurn.m[i], 1e-4f) << i;
  // The injured, the civilians, the wreck and the car without a function stay; the unit with no
  // room stays too, its orders cleared and reported, after the search went out to 1000.
  struct Stays {
    const EGenericObject* unit;
    eng::Vec3 at;
  };
  // The scene is searched for each unit first, because staying means both still existing and not
  // having moved.
  for (const Stays& stays : {Stays{hurt, hurtAt}, Stays{civilian, civilianAt}, Stays{wreck, wreckAt},
                             Stays{stuck, stuckAt}, Stays{civilCar, civilCarAt}}) {
    EXPECT_NE(scene_->FindGenericObject(stays.unit->GetId()), nullptr) << stays.unit->GetName().GetText();
    EXPECT_FLOAT_EQ(stays.unit->mPosition.x, stays.at.x) << stays.unit->GetName().GetText();
    EXPECT_FLOAT_EQ(stays.unit->mPosition.y, stays.at.y) << stays.unit->GetName().GetText();
  }
  EXPECT_EQ(stuck->GetActionList().GetCount(), 0);
  EXPECT_TRUE(Printed("?MoveUnitsOutOfZone: no free place within 1000 for stuck"));
  // The search widens step by step and tries its largest radius a single time before it gives up.
  EXPECT_EQ(std::count(finder.radii.begin(), finder.radii.end(), 1000.0f), 1);
  // Part two opens the zone again.
  mission->OnCameraMoveFinished();
  mission->OnTimer("showcutscenetimer", 0.0f);
  // The same zone appears a second time in the list: once when it was closed and once now that it
  // is open again.
  EXPECT_EQ(finder.refreshed, (std::vector<int32_t>{away->GetId(), away->GetId()}));
  SetSceneRouteFinder(before);
}

// --- Persons and vehicles -------------------------------------------------------------------

TEST_F(Kalen01Test, TheReserveAmbulanceComesOnceThenMissingDoctorsAndParamedicsFail) {
  // One doctor and one paramedic are all the squad has, so injuring either one leaves that job
  // empty.
  EPerson* doctor = AddPerson("doc", PRT_SQUAD);
  doctor->GetRole()->mIsDoctor = true;
  EPerson* paramedic = AddPerson("para", PRT_SQUAD);
  paramedic->GetRole()->mIsParamedic = true;
  EPerson* walker = AddPerson("walker", PRT_CIVILIAN);
  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  const EMissionKalen01::State& s = mission->GetState();
  struct Step {
    EPerson* injured;
    int ambulances;
    bool noDoctor;
    bool noParamedic;
  };
  // Traced in order: an injured civilian changes nothing. Losing the doctor sends vehicle type 24
  // and fails nothing yet. At the next injury there is still no doctor and the reserve is used up,
  // so that flag is set. Losing the paramedic then sets the second flag, and the count of
  // ambulances stays at 1.
  const Step steps[] = {
      {walker, 0, false, false},     // both remain
      {doctor, 1, false, false},     // the doctor is down: the reserve comes
      {walker, 1, true, false},      // still no doctor: now it fails
      {paramedic, 1, true, true},    // and none to carry
  };
  for (const Step& step : steps) {
    // The state is set before the report, because the mission looks for those who can still work
    // while it handles the injury.
    step.injured->mInjuryState = 1;
    mission->OnPersonInjured(step.injured);
    EXPECT_EQ(std::count(missionHost.dispatched.begin(), missionHost.dispatched.end(), 24), step.ambulances)
        << step.injured->GetName().GetText();
    EXPECT_EQ(s.failed[EMissionKalen01::kFailNoDoctor], step.noDoctor) << step.injured->GetName().GetText();
    EXPECT_EQ(s.failed[EMissionKalen01::kFailNoParamedic], step.noParamedic) << step.injured->GetName().GetText();
  }
  EXPECT_EQ(std::count(mission->hints.begin(), mission->hints.end(), "M01_tvkalen_hint_nachschub04"), 1);
  EXPECT_EQ(std::count(mission->hints.begin(), mission->hints.end(), "M01_tvkalen_hint00"), 1)
      << "the first injured squad member's hint, once";
  // Both flags are set by now. The paramedic's lies ahead of the doctor's in the list, so the
  // reason is 6 and not 7.
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(s.failureReason, 6) << "the paramedic's flag comes first";
}

TEST_F(Kalen01Test, EveryFifthInjuredFirefighterBringsAFireEngine) {
  // A healthy doctor and paramedic stay in the scene throughout, so the reserve ambulance has no
  // cause to come and the number of dispatches stays clear.
  EPerson* doctor = AddPerson("doc", PRT_SQUAD);
  doctor->GetRole()->mIsDoctor = true;
  EPerson* paramedic = AddPerson("para", PRT_SQUAD);
  paramedic->GetRole()->mIsParamedic = true;
  EPerson* firefighter = AddPerson("ff", PRT_SQUAD);
  // Being in the squad does not make a person a firefighter by itself. The command does, and the
  // check after it confirms this before the counting starts.
  firefighter->AddCommand("Extinguish", true);
  ASSERT_TRUE(firefighter->IsFirefighter());
  EPerson* walker = AddPerson("walker", PRT_CIVILIAN);
  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  // Report 6 is about the civilian and must not count. After 5 reports there have been 5
  // firefighters, so one engine has come and the count is back at 0. Report 6 leaves this as it
  // is, and report 11 is the tenth firefighter and brings the second engine.
  for (int i = 1; i <= 11; ++i) {
    mission->OnPersonInjured(i == 6 ? walker : firefighter);
    const int firefighters = i < 6 ? i : i - 1;
    EXPECT_EQ(std::count(missionHost.dispatched.begin(), missionHost.dispatched.end(), 7), firefighters / 5) << i;
    // The mission keeps the remainder and not the sum: at the fifth it starts again from 0. The
    // same person is reported each time, so it counts reports and not different people.
    EXPECT_EQ(mission->GetState().injuredFirefighters, firefighters % 5) << i;
  }
  EXPECT_EQ(std::count(mission->hints.begin(), mission->hints.end(), "M01_tvkalen_hint_nachschub02"), 2);
  EXPECT_TRUE(missionHost.dispatched.size() == 2u) << "no reserve ambulance while both remain";
}

TEST_F(Kalen01Test, ObjectiveTwoLostPlaysItsMessageOncePerLoss) {
  EPerson* walker = AddPerson("walker", PRT_CIVILIAN);
  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  EObjectiveList& objectives = mission->GetObjectives();
  // Counts in the host's list, which goes on growing over both rounds, so the expected number
  // equals the round.
  const auto lost = [&] {
    return std::count(missionHost.messages.begin(), missionHost.messages.end(), "M01_tvkalen_superv_obj02b");
  };
  // Each round first solves the objective and then reports two injuries. The first opens it again
  // and plays the message; the second finds it open already and must stay silent.
  for (int round = 1; round <= 2; ++round) {
    mission->SetCounter("Injured Persons", 0);
    mission->UpdateObjectives();
    ASSERT_TRUE(objectives.IsSolved(EMissionKalen01::kObjective02));
    mission->OnPersonInjured(walker);
    mission->OnPersonInjured(walker);
    EXPECT_FALSE(objectives.IsSolved(EMissionKalen01::kObjective02));
    EXPECT_EQ(lost(), round);
  }
  EXPECT_EQ(std::count(missionHost.messages.begin(), missionHost.messages.end(), "M01_tvkalen_superv_obj02"), 2);
}

TEST_F(Kalen01Test, DeathsFailByRoleAndHealthHintsPlayOnce) {
  struct Case {
    const char* name;
    int32_t role;
    bool crew;
    int flag;  // -1: none
  };
  // A lost crew member fails the mission only with the drowning role: the same kind of name with
  // the civilian role sets no flag. A squad member fails by role, and a hotel guest by the prefix
  // of the name.
  const Case cases[] = {
      {"ship_crew_1", PRT_DROWNING, true, EMissionKalen01::kFailShipCrew},
      {"ship_crew_2", PRT_CIVILIAN, true, -1},
      {"ff", PRT_SQUAD, false, EMissionKalen01::kFailSquad},
      {"s2_guest", PRT_CIVILIAN, false, EMissionKalen01::kFailGuest},
      {"walker", PRT_CIVILIAN, false, -1},
  };
  for (const Case& c : cases) {
    EPerson* person = AddPerson(c.name, c.role);
    // Started after the person was added, so that the mission has sorted the person into its lists
    // before the death is reported.
    RecordingKalen01* mission = Start();
    mission->OnPersonDied(person);
    // All flags are compared and not just the expected one, so a death that raised a second flag
    // would be noticed.
    for (int flag = 0; flag < EMissionKalen01::kFailFlagCount; ++flag)
      EXPECT_EQ(mission->GetState().failed[flag], flag == c.flag) << c.name << " flag " << flag;
    // Taken out of the scene so that the next round's mission does not sort this person again.
    scene_->RemoveActor(person);
  }
  EPerson* crew = AddPerson("ship_crew_9", PRT_DROWNING);
  EPerson* guest = AddPerson("s2_guest_9", PRT_CIVILIAN);
  RecordingKalen01* mission = Start();
  // The second pass reports the same two persons and may not add anything: one hint for the crew
  // and one for the guest remain.
  for (int i = 0; i < 2; ++i) {
    mission->OnPersonHealthBelow15(crew);
    mission->OnPersonHealthBelow15(guest);
  }
  EXPECT_EQ(mission->hints, (std::vector<std::string>{"M01_tvkalen_hint06", "M01_tvkalen_hint09"}));
}

TEST_F(Kalen01Test, WrecksRequestReplacementsAndTheTwoAmbulanceTypesShareARepeatingRule) {
  EVehicle* ambulance = AddVehicle("rtw", 24);
  EVehicle* patientTransport = AddVehicle("ktw", 22);
  EVehicle* engine = AddVehicle("lf", 10);
  EVehicle* boat = AddVehicle("boat", 2);
  RecordingKalen01* mission = Start();
  // The two types add to a common count. The wreck of type 24 makes one and sends nothing; the
  // wreck of type 22 makes two and brings a vehicle of type 24. Both counts then go back to 0, so
  // the second round works like the first.
  for (int round = 1; round <= 2; ++round) {
    // Asking for a wreck's label is also what files the request for a replacement. The label
    // itself stays empty, and asking again counts as another request.
    EXPECT_TRUE(mission->GetVehicleLabel(ambulance).IsEmpty());
    EXPECT_EQ(std::count(missionHost.dispatched.begin(), missionHost.dispatched.end(), 24), round - 1);
    mission->GetVehicleLabel(patientTransport);
    EXPECT_EQ(std::count(missionHost.dispatched.begin(), missionHost.dispatched.end(), 24), round) << round;
    EXPECT_EQ(mission->GetSupplyCount(24), 0);
    EXPECT_EQ(mission->GetSupplyCount(22), 0);
  }
  EXPECT_EQ(std::count(mission->hints.begin(), mission->hints.end(), "M01_tvkalen_hint_nachschub05"), 2);
  // The record of its own plays its hint once, however often its vehicles are wrecked.
  for (int i = 0; i < 4; ++i) mission->GetVehicleLabel(engine);
  EXPECT_EQ(std::count(mission->hints.begin(), mission->hints.end(), "M01_tvkalen_hint_nachschub00"), 1);
  // The first wreck of type 2 plays hint 01, once.
  mission->OnVehicleWrecked(engine);
  mission->OnVehicleWrecked(boat);
  mission->OnVehicleWrecked(boat);
  EXPECT_EQ(std::count(mission->hints.begin(), mission->hints.end(), "M01_tvkalen_hint01"), 1);
  // Only reinforcements the mission sent in are greeted on arrival.
  mission->hints.clear();
  mission->OnVehicleArrived(engine);
  // This flag marks the vehicle as sent in by the mission. The arrival before it was set gives no
  // hint, and the one after it gives the greeting.
  engine->mNoAutoDeploy = true;
  mission->OnVehicleArrived(engine);
  EXPECT_EQ(mission->hints, std::vector<std::string>{"HINT_M11_SUPPLY_06"});
}

TEST_F(Kalen01Test, SecondWaveVehiclesWaitForPartTwoAndShowAfterOneMoreWait) {
  EVehicle* second = AddVehicle("w2", 24);
  second->mStartDelay = 7.0f;
  EVehicle* first = AddVehicle("w1", 24);
  RecordingKalen01* mission = Start();
  EMissionKalen01::State& s = mission->GetState();
  // A vehicle of the first wave may show from the beginning, so the hold applies to the second
  // wave's list and not to all late vehicles.
  EXPECT_TRUE(mission->IsShowAllowed(first->GetId()));
  EXPECT_FALSE(mission->IsShowAllowed(second->GetId())) << "before part two";
  s.partTwoReached = true;
  // Part two alone is not enough: a running cut-scene still holds the vehicle back, and no wait is
  // added for it.
  s.cutscenePhase = EMissionKalen01::kPhaseHotel;
  EXPECT_FALSE(mission->IsShowAllowed(second->GetId())) << "during a cut-scene";
  EXPECT_EQ(second->GetActionList().GetCount(), 0);
  s.cutscenePhase = EMissionKalen01::kPhaseNone;
  // This question releases the vehicle: it is taken off the second wave's list and gets a wait
  // action. The answer is still no and becomes yes at the next question.
  EXPECT_FALSE(mission->IsShowAllowed(second->GetId())) << "released with one more wait";
  ASSERT_EQ(second->GetActionList().GetCount(), 1);
  EXPECT_STREQ(second->GetActionList().GetAt(0)->GetName(), "EActionWait");
  EXPECT_TRUE(s.secondWave.empty());
  EXPECT_TRUE(mission->IsShowAllowed(second->GetId()));
  // Asking again must not add another wait, which holds because the vehicle is no longer in the
  // list.
  EXPECT_EQ(second->GetActionList().GetCount(), 1) << "one wait only";
}

TEST_F(Kalen01Test, TheShakeOffsetsTheCameraUntilItsDurationHasPassed) {
  ESceneCamera camera("kalen01");
  RecordingKalen01* idle = Start();
  // Chosen below the shake's length of 0.1 seconds. If the mission took a start time of 0 for a
  // real shake, this moment would lie within it and the camera would move.
  missionHost.seconds = 0.05;
  camera.SetPosition(0.0f, 0.0f, 0.0f);
  idle->OnCameraUpdate(&camera);
  EXPECT_FLOAT_EQ(camera.GetPositionRef().x, 0.0f) << "no offsets before a shake";
  RecordingKalen01* mission = Start();
  missionHost.seconds = 100.0;
  mission->OnTimer("CameraShakeTimer", 0.0f);
  // The start is taken from the mission host's clock, so the times in the table below are counted
  // from 100.
  EXPECT_DOUBLE_EQ(mission->GetShakeStart(), 100.0);
  ASSERT_NE(mission->GetCameraController(), nullptr);
  EXPECT_TRUE(mission->GetCameraController()->IsShaking());
  struct Case {
    double seconds;
    bool moves;
  };
  // The shake lasts 0.1 seconds: at 100.05 it is still on, and at 100.1 it is over, so the end
  // itself no longer belongs to it.
  const Case cases[] = {{100.0, true}, {100.05, true}, {100.1, false}, {101.0, false}};
  for (const Case& c : cases) {
    missionHost.seconds = c.seconds;
    bool moved = false;
    // A random offset may be tiny: a few frames tell.
    for (int frame = 0; frame < 4; ++frame) {
      // Put back before each update, so that the offset measured is that of one frame and does not
      // build up over the four.
      camera.SetPosition(10.0f, 20.0f, 30.0f);
      mission->OnCameraUpdate(&camera);
      const eng::Vec3& at = camera.GetPositionRef();
      // The largest shift along any one axis. The strength limits each axis by itself, not the
      // length of the whole offset.
      const float amplitude = std::max({std::abs(at.x - 10.0f), std::abs(at.y - 20.0f), std::abs(at.z - 30.0f)});
      EXPECT_LE(amplitude, mission->GetShakeStrength()) << c.seconds;
      moved = moved || amplitude > 0.0f;
    }
    EXPECT_EQ(moved, c.moves) << c.seconds;
  }
}

TEST_F(Kalen01Test, CommandsTeachTheirHintsAndTheHintTimersThenStaySilent) {
  struct Case {
    const char* command;
    const char* timer;
    int hint;
    bool partTwo;  // the command counts only in part two
  };
  // The commands for the crane and for pulling belong to part two. Used earlier, they do not count
  // as learnt and their hints can still come.
  const Case cases[] = {
      {"Extinguish", "Hint02StartExtinguish", EMissionKalen01::kHintExtinguish, false},
      {"ShipDropWater", "Hint05ShipDropWater", EMissionKalen01::kHintShipDropWater, false},
      {"LiftWithCrane", "Hint07UseLiftUpWithCrane", EMissionKalen01::kHintLiftWithCrane, true},
      {"Pull", "Hint08UsePullWithFF", EMissionKalen01::kHintPull, true},
  };
  for (const Case& c : cases) {
    RecordingKalen01* mission = Start();
    EMissionKalen01::State& s = mission->GetState();
    mission->OnAfterCommand(c.command, nullptr, nullptr);
    // Before part two the first two commands mark their hints as played and the last two do not.
    // The same command is then sent again with part two reached.
    EXPECT_EQ(s.hintPlayed[c.hint], !c.partTwo) << c.command;
    s.partTwoReached = true;
    mission->OnAfterCommand(c.command, nullptr, nullptr);
    EXPECT_TRUE(s.hintPlayed[c.hint]) << c.command;
    // The timer runs out although its hint is marked, and must play nothing. The mark set by the
    // command is the same one that keeps a hint from being repeated.
    mission->OnTimer(c.timer, 0.0f);
    EXPECT_TRUE(mission->hints.empty()) << c.command << ": the player already knows";
    // Without the command the timer plays it.
    RecordingKalen01* untaught = Start();
    // Part two is not reached in this mission, yet all four timers play their hint: the limit
    // applies to the commands and not to the timers.
    untaught->OnTimer(c.timer, 0.0f);
    char id[32];
    // The hint's number is also the number in its text id, padded to two digits: hint 2 gives
    // "M01_tvkalen_hint02". Renumbering the constants would therefore change the texts that are
    // looked up.
    std::snprintf(id, sizeof(id), "M01_tvkalen_hint%02d", c.hint);
    EXPECT_EQ(untaught->hints, std::vector<std::string>{id});
  }
}

}  // namespace

namespace {

// Every text the mission names is in the shipped string tables, once.
TEST(Kalen01Data, EveryTextIdOfTheMissionIsInTheShippedStringTables) {
  // Both tables are joined into one text, so an id that appears in each of them is found as a
  // duplicate just like one that appears twice in the same table.
  const std::string strings = testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) +
                                                     "/media/Tables/Strings/missionzkq_01.xml") +
                              testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/media/Tables/Strings/campaign.xml");
  std::vector<std::string> ids = {"ID_16", "M16_TIPS", EMissionKalen01::kObjective01, EMissionKalen01::kObjective02,
                                  "M01_tvkalen_hint_new_unit_00", "M01_tvkalen_superv_obj01",
                                  "M01_tvkalen_superv_obj02", "M01_tvkalen_superv_obj02b", "M01_tvkalen_superv_obj03",
                                  "M01_tvkalen_superv_end01", "M01_tvkalen_superv_end02"};
  // The hints are numbered without gaps from 00 to 11, so their ids can be made from the number.
  for (int i = 0; i < 12; ++i) {
    char id[32];
    std::snprintf(id, sizeof(id), "M01_tvkalen_hint%02d", i);
    ids.emplace_back(id);
  }
  for (const EMissionKalen01::SupplyRow& row : EMissionKalen01::kSupplyRows) ids.emplace_back(row.hint);
  // Neither started nor tied to a scene: the text hooks need no more than the failure reason,
  // which is set directly for each round.
  RecordingKalen01 mission;
  // These are all the reasons that the failure flags can give. Several share a supervisor text, so
  // an id may stand in the list more than once. That does no harm, because each one is looked up
  // by itself.
  for (int32_t reason : {1, 2, 3, 34, 4, 5, 6, 7}) {
    mission.GetState().failureReason = reason;
    ids.emplace_back(mission.GetFailReasonText().ToNarrow().GetText());
    ids.emplace_back(mission.GetSupervisorFailText().ToNarrow().GetText());
  }
  for (const std::string& id : ids) {
    // The closing quote and bracket are part of the search, so "M01_tvkalen_superv_obj02" does not
    // also match the entry for "M01_tvkalen_superv_obj02b".
    const std::string entry = "<string name=\"" + id + "\">";
    const size_t first = strings.find(entry);
    EXPECT_NE(first, std::string::npos) << id;
    // Without this check a missing id would carry on with npos, where adding 1 wraps round to 0
    // and the search would start again from the beginning.
    if (first != std::string::npos) {
      EXPECT_EQ(strings.find(entry, first + 1), std::string::npos) << id << " twice";
    }
  }
}

}  // namespace
