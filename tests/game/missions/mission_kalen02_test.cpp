// The current edition's second campaign mission (number 17) on a small scene built in code: the
// failure reasons in their order and texts, the two objectives with their messages and the
// achievement, the clouds' entries and paths with their bounds, the spark sets, the supply
// records, the result text and the save record; and the map's fountains, whose models, clips and
// effects are the ones the scenes work on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/mission_scripts/mission_kalen02.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/missions/mission_record.h"
#include "game/actors/path.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/camera_registry.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/gltf_json.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;

// Replaces the hint output with a list, so a test compares the ids with their order and repeats. A
// hint that comes twice shows up as two elements, which is how the "once" rules are checked.
class RecordingKalen02 final : public EMissionKalen02 {
 public:
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  std::vector<std::string> hints;
};

// Records the supervisor's messages.
class Kalen02Host final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  // The clock stands still unless a test moves it. The shake test sets it by hand to place the
  // moment inside or past a shake's duration.
  double seconds = 10.0;
  void QueueSupervisorMessage(const BLWString& name) override { messages.emplace_back(name.ToNarrow().GetText()); }
  // Grows over the whole test, across all missions started in it. A test that counts per case has
  // to clear it first.
  std::vector<std::string> messages;
};

// Records the derrick page and the progress window.
class Kalen02FrontEnd final : public SessionFrontEnd {
 public:
  void ShowDerrickProgress(int32_t percent) override { derrick.push_back(percent); }
  void ShowKalenProgress(int32_t stage) override { progressWindows.push_back(stage); }
  // The percentages in the order they were reported. Tests mostly look at the last one, since the
  // start already reports 0; the mission's steps then report 30, 70 and 100.
  std::vector<int32_t> derrick;
  std::vector<int32_t> progressWindows;
};

// A vehicle of a function type that a test can wreck.
class TypedVehicle final : public missiontest::NamedUnit {
 public:
  explicit TypedVehicle(int type) : NamedUnit(AK_VEHICLE), functionType(type) {}
  int GetVehicleFunctionType() const override { return functionType; }
  bool IsWrecked() const override { return wrecked; }
  int functionType;
  // Set by the test before it reports the wreck. The mission asks the remaining vehicles for this
  // state when it looks for an ambulance that is left, so the flag has to be true before
  // OnVehicleWrecked is called.
  bool wrecked = false;
};

// A tuning file with ten clouds over three paths and two spark sets, its keys overridable.
std::string Kalen02Tuning(const std::vector<std::pair<std::string, std::string>>& extra) {
  // The values differ from the mission's defaults (40 against 30 seconds for the fire plane, 9
  // against 20 for the lava shake), so a test can tell a value that was read from one that was
  // left alone. The lava shake gets a strength but no duration, which shows what a missing key
  // gives.
  std::vector<std::pair<std::string, std::string>> keys = {
      {"TimeIsFirePlaneReady", "40"},        {"MissionStep1To2", "2"},         {"Fail_MaxDiggingObjBurn", "0"},
      {"Fail_MaxCampObjBurn", "0"},          {"Fail_MaxInjuredCivil", "0"},    {"Hint_04_Time", "60"},
      {"TimeStart3rdPhase", "30"},           {"TimeTruckWaitTime", "4"},       {"CutSceneStart_CameraSpeedInMeters", "6"},
      {"ToxicCloud_NumPath", "3"},           {"ToxicCloud_NumCloud", "10"},    {"ToxicCloud_DelayTimer", "2"},
      {"ToxicCloud_Distance", "10"},         {"ToxicCloud_PersonLife", "0.5"}, {"TreeParticleEffect_Time", "7"},
      {"TreeParticleEffect_Num", "3"},       {"CameraShake_Lava_Strength", "9"},
  };
  // An override replaces the value in place and an unknown key is appended, so a key is written
  // once and the result does not depend on which of two equal elements the reader would take.
  for (const auto& change : extra) {
    auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& row) { return row.first == change.first; });
    if (it != keys.end())
      it->second = change.second;
    else
      keys.push_back(change);
  }
  // Keys and values are pasted in without escaping, so they must not contain characters that mean
  // something in XML.
  std::string xml = "<missioninfo>";
  for (const auto& [key, value] : keys) xml += "<" + key + " value=\"" + value + "\"/>";
  return xml + "</missioninfo>";
}

// Holds the recorders that the session points at and the temporary data folder. The recorders are
// members, so the hooks set in SetUp stay valid for the whole test body.
class Kalen02Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetSessionFrontEnd(&frontEnd);
    // These two command names are given to persons in the contamination test, where they decide
    // who counts as wearing a suit.
    SetUpScripts({"Extinguish", "GetShears"});
    SetMissionAchievements(&achievements);
  }
  // Takes the achievements and the front end out of the session again, because both are members
  // and end with this fixture. The device is released before its folder is deleted; a null device
  // means that the test wrote no tuning file and there is nothing to remove.
  void TearDown() override {
    SetMissionAchievements(nullptr);
    TearDownScripts(EMissionKalen02::kMissionNumber);
    if (base != nullptr) {
      base.reset();
      testsupport::RemoveTree(folder);
    }
    SetSessionFrontEnd(nullptr);
    MissionFixture::TearDown();
  }

  // Mounts a data folder holding the tuning file.
  void WriteTuning(const std::string& xml) {
    // The folder is made and mounted on the first call only. Later calls overwrite the file in the
    // same place, so a test can go through several tunings and start a new mission after each. A
    // failed ASSERT here leaves this helper, not the test that called it.
    if (base == nullptr) {
      folder = testsupport::MakeTempFolder("zun-kalen02");
      ASSERT_FALSE(folder.empty());
      base = std::make_unique<FSDeviceBase>();
      ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16((folder / "data").string() + "/").c_str()));
    }
    testsupport::WriteBytes(folder / "data" / "specs" / "missions" / EMissionKalen02::kTuningFile, xml);
  }

  // A path of two points.
  Actor* AddPath(const std::string& name) {
    // Nothing walks this path in the tests: they compare its id or pointer and call OnPathEnd
    // themselves. Two points are therefore enough.
    auto* path = static_cast<EPath*>(scene_->CreatePath());
    path->SetName(BLString(name.c_str()).ToWide());
    Polygon points;
    points.AddPoint(0.0f, 0.0f, 0.0f, false);
    points.AddPoint(500.0f, 0.0f, 0.0f, false);
    path->SetPoints(points);
    return path;
  }

  // Returns the typed pointer and not the plain actor, so that the test can set the wrecked flag
  // later.
  TypedVehicle* AddTypedVehicle(const char* name, int type) {
    auto* vehicle = static_cast<TypedVehicle*>(scene_->AddActor(new TypedVehicle(type), false));
    vehicle->SetName(BLString(name).ToWide());
    return vehicle;
  }

  // A person standing at the point, listed in the scene grid.
  EPerson* PlacePerson(const char* name, int32_t role, float x, float y) {
    EPerson* person = AddPerson(name, role);
    person->SetPosition(x, y, 0.0f);
    // The person leaves the grid before his box changes and is entered again afterwards, so the
    // grid lists him by the new box. Changing the box while he is listed would leave him filed
    // under the old place, and the cloud's search around itself could miss him. The box is 20 by
    // 20 units around the point and 50 high.
    SceneGrid* grid = Actor::GetSceneGrid();
    if (grid != nullptr) grid->RemoveObject(person, true);
    person->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    if (grid != nullptr) grid->AddObject(person);
    return person;
  }

  // Makes the two calls in the order a game does: StartMission reads the tuning, OnGameStarted
  // adds objective 1. The tuning file and the scene objects must be in place before this. The
  // session owns the mission and replaces it with the next one, so a pointer from an earlier call
  // must not be used after a later one.
  RecordingKalen02* Start() {
    auto* mission = new RecordingKalen02();
    mission->StartMission();
    mission->OnGameStarted();
    return mission;
  }

  // Runs the objectives' update past the injury tick the start leaves set.
  static int32_t Settle(EMissionKalen02& mission) {
    // The first update only uses up the injury tick, on which objectives are not solved, so its
    // result is dropped. The second result is the real one: 0 while the mission runs, 1 when it is
    // won, 2 when it has failed.
    mission.UpdateObjectives();
    return mission.UpdateObjectives();
  }

  // Compares whole ids, so an id that merely begins the same way is not counted.
  size_t Count(const std::string& message) const {
    return static_cast<size_t>(std::count(host.messages.begin(), host.messages.end(), message));
  }

  Kalen02Host host;
  Kalen02FrontEnd frontEnd;
  missiontest::RecordingAchievements achievements;
  // Null until the first WriteTuning; TearDown takes it as the sign that a folder exists.
  std::unique_ptr<FSDeviceBase> base;
  testsupport::fs::path folder;
};

// The start

TEST_F(Kalen02Test, WithoutItsFileTheStartKeepsTheDefaultsAndStillFliesTheIntroAtZeroPercent) {
  AddUnit(AK_OBJECT, "fountain01_lava", 0, 0);
  RecordingKalen02* mission = Start();
  const EMissionKalen02::State& s = mission->GetState();
  EXPECT_TRUE(Printed("missionzkq_02.xml"));
  EXPECT_EQ(s.cutscenePhase, EMissionKalen02::kPhaseIntro);
  EXPECT_EQ(s.stepThreshold, 1);
  EXPECT_FLOAT_EQ(s.firePlaneTime, 30.0f);
  EXPECT_FLOAT_EQ(s.cloudDistance, 1200.0f);
  EXPECT_FLOAT_EQ(s.shakes[EMissionKalen02::kShakeLava].strength, 20.0f);
  EXPECT_TRUE(s.clouds.empty());
  EXPECT_TRUE(s.sparks.empty());
  for (const EMissionKalen02::FlightRecord& flight : s.flights) EXPECT_TRUE(flight.path.IsEmpty());
  EXPECT_FALSE(scene_->FindObjectByName("fountain01_lava")->IsHidden()) << "objects are prepared only with the file";
  EXPECT_TRUE(mission->GetSupplyHint(8).IsEmpty()) << "no supply hint without the file";
  EXPECT_FALSE(mission->GetTimers().IsRunning(EMissionKalen02::kTimerFirePlane));
  // Adding 0 seconds changes nothing and returns the timer's time, which is how these tests read a
  // timer. The timer is there with the default of 30 seconds although it is not running.
  EXPECT_FLOAT_EQ(mission->GetTimers().AddTime(EMissionKalen02::kTimerFirePlane, 0.0f), 30.0f);
  EXPECT_FLOAT_EQ(mission->GetTruckWaitTime(), EMissionTrafficHold::kDefaultHoldTime);
  ASSERT_FALSE(frontEnd.derrick.empty());
  EXPECT_EQ(frontEnd.derrick.back(), 0);
  EXPECT_NE(mission->GetObjectives().Find(EMissionKalen02::kObjective01), nullptr) << "added at the game's start";
  // The start leaves the mission in the intro, and the first finished camera move ends it. Tests
  // that need normal play make this call first.
  mission->OnCameraMoveFinished();
  EXPECT_EQ(mission->GetState().cutscenePhase, EMissionKalen02::kPhaseNone);
  // Before the game's start there is no objective 1 to solve: no message every tick.
  auto* early = new RecordingKalen02();
  // Only the first half of a start: the updates run without objective 1 and must return 0 in
  // silence. After OnGameStarted the first update is the injury tick and the second one solves the
  // objective, so the message comes exactly once.
  early->StartMission();
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(early->UpdateObjectives(), 0);
  EXPECT_EQ(Count("M02_tvkalen_superv_obj04"), 0u);
  early->OnGameStarted();
  early->UpdateObjectives();
  early->UpdateObjectives();
  EXPECT_EQ(Count("M02_tvkalen_superv_obj04"), 1u);
}

// The objects are added before the start because the mission looks them up while it prepares the
// scene; what is added later is not hidden and gets no spark set.
TEST_F(Kalen02Test, TheFileSetsTheTuningHidesTheLavaAndMakesTheSparkSetsWhoseThreeObjectsExist) {
  WriteTuning(Kalen02Tuning({}));
  auto* lava = AddUnit(AK_OBJECT, "fountain02_lava", 0, 0);
  // Differs from the prepared name only by its capital F and stays visible. Fire and spark sources
  // are matched without regard to case, so the two kinds of lookup must not be mixed up.
  auto* lavaOtherCase = AddUnit(AK_OBJECT, "Fountain01_lava", 20, 0);
  for (const char* name : {"funkenflug01", "funkenflug01_target", "funkenflug01_pfx", "funkenflug02",
                           "funkenflug02_pfx", "funkenflug03", "funkenflug03_target", "funkenflug03_pfx"})
    AddUnit(AK_OBJECT, name, 40, 0);
  RecordingKalen02* mission = Start();
  const EMissionKalen02::State& s = mission->GetState();
  EXPECT_TRUE(lava->IsHidden());
  EXPECT_FALSE(lavaOtherCase->IsHidden()) << "the preparation compares names exactly";
  EXPECT_EQ(s.stepThreshold, 2);
  EXPECT_FLOAT_EQ(s.firePlaneTime, 40.0f);
  // The file says 10 and the state holds 500, so one metre is 50 world units. The default of 1200
  // is already in world units.
  EXPECT_FLOAT_EQ(s.cloudDistance, 500.0f) << "metres in world units";
  EXPECT_FLOAT_EQ(s.contaminatedLifeFactor, 0.5f);
  EXPECT_FLOAT_EQ(s.shakes[EMissionKalen02::kShakeLava].strength, 9.0f);
  EXPECT_FLOAT_EQ(s.shakes[EMissionKalen02::kShakeLava].duration, 0.0f) << "a missing key reads 0";
  EXPECT_FLOAT_EQ(s.magmaStartTime, 30.0f);
  EXPECT_FLOAT_EQ(s.sparkTime, 7.0f);
  EXPECT_FLOAT_EQ(mission->GetTruckWaitTime(), 4.0f);
  EXPECT_STREQ(s.flights[EMissionKalen02::kFlightFountains].path.GetText(), "fountain0");
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen02::kFlightCutscene].speed, 6.0f);
  EXPECT_TRUE(mission->GetTimers().IsRunning(EMissionKalen02::kTimerHint04));
  EXPECT_FLOAT_EQ(mission->GetTimers().AddTime(EMissionKalen02::kTimerFirePlane, 0.0f), 40.0f);
  // Of the three sets the tuning asks for, number 2 is left out because one of its three objects
  // is missing. The list closes up: index 1 holds set 03, so an index into it is not the set's
  // number.
  ASSERT_EQ(s.sparks.size(), 2u) << "the second set lacks its target";
  EXPECT_STREQ(s.sparks[0].name.GetText(), "funkenflug01");
  EXPECT_STREQ(s.sparks[0].target.GetText(), "funkenflug01_target");
  EXPECT_STREQ(s.sparks[1].effect.GetText(), "funkenflug03_pfx");
  EXPECT_FALSE(s.sparks[1].active);
}

// Supply

TEST_F(Kalen02Test, SupplyRecordsCarryTheirHintsThresholdsAndTypesAtTheStartAndAfterALoad) {
  struct Case {
    int32_t key;
    int requestsUntilDispatch;  // 0: never
    const char* hint;
    int32_t vehicleType;
  };
  // Key 22 has a record of its own but asks for a vehicle of type 24 and shares that record's
  // hint. Key 200 has a hint and yet does not dispatch, however often it is requested here.
  const Case cases[] = {
      {8, 2, "M02_tvkalen_hint_nachschub00", 8},  {200, 0, "M02_tvkalen_hint_nachschub00", 200},
      {7, 1, "M02_tvkalen_hint_nachschub01", 7},  {24, 1, "M02_tvkalen_hint_nachschub02", 24},
      {22, 1, "M02_tvkalen_hint_nachschub02", 24}, {201, 1, "M02_tvkalen_hint_nachschub04", 201},
  };
  WriteTuning(Kalen02Tuning({}));
  const std::string file = (folder / "supply").string();
  // Saved before the loop, because each Start there replaces the mission that was saved.
  ASSERT_TRUE(Save(*Start(), file));
  for (bool afterLoad : {false, true}) {
    for (const Case& c : cases) {
      RecordingKalen02* mission = Start();
      if (afterLoad) {
        // This mission is loaded without having been started, so its hints, thresholds and types
        // must come from the load itself. A new mission for each case also keeps the request
        // counts of one key out of the next case.
        mission = new RecordingKalen02();
        ASSERT_TRUE(Load(*mission, file));
      }
      EXPECT_EQ(mission->GetSupplyHint(c.key).ToNarrow(), BLString(c.hint)) << c.key;
      const auto& records = mission->GetSupplyRequests();
      auto record = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.key == c.key; });
      ASSERT_NE(record, records.end()) << c.key;
      EXPECT_EQ(record->vehicleType, c.vehicleType) << c.key;
      for (int i = 1; i <= 3; ++i) {
        mission->RequestSupply(c.key);
        // The hint list is not cleared between requests, so it stays filled once the dispatch has
        // happened. For key 8 with a threshold of 2, request 1 leaves it empty and requests 2 and
        // 3 find it filled; for key 200 it is empty after all three.
        EXPECT_EQ(!mission->hints.empty(), c.requestsUntilDispatch != 0 && i >= c.requestsUntilDispatch)
            << "key " << c.key << " request " << i << (afterLoad ? " after a load" : "");
      }
    }
  }
}

// Failures

TEST_F(Kalen02Test, AtLimitsZeroTheFirstFireOrInjuredCivilianFailsInTheOrderOfTheTable) {
  struct Case {
    const char* what;
    std::function<void(RecordingKalen02&, EMissionKalen02::State&)> cause;
    int32_t reason;
    const char* failText;
    const char* supervisorText;
  };
  // Some rows cause two failures at once to show which one wins: digging site before camp (6 over
  // 5), injured civilian before a death (7 over 1), doctor before ambulances (4 over 3), civilian
  // before squad member (1 over 2). The reason numbers are therefore not the order of the checks.
  const Case cases[] = {
      {"a digging site fire",
       [&](RecordingKalen02& m, EMissionKalen02::State&) {
         // Written in capitals on purpose to show that fire objects are recognised whatever their
         // case.
         m.IsIgnitionAllowed(AddUnit(AK_OBJECT, "FIRE_DIGGING", 0, 0), nullptr);
       },
       6, "M02_tvkalen_fail06", "M02_tvkalen_superv_fail03"},
      {"the generator and a camp fire",
       [&](RecordingKalen02& m, EMissionKalen02::State&) {
         // The camp burns first and the generator second, but reason 6 is still reported. The rank
         // of the reason decides, not the time of the event.
         m.IsIgnitionAllowed(AddUnit(AK_OBJECT, "fire_camp", 0, 0), nullptr);
         m.IsIgnitionAllowed(AddUnit(AK_OBJECT, "fire_digging_generator", 0, 0), nullptr);
       },
       6, "M02_tvkalen_fail06", "M02_tvkalen_superv_fail03"},
      {"a camp fire",
       [&](RecordingKalen02& m, EMissionKalen02::State&) {
         m.IsIgnitionAllowed(AddUnit(AK_OBJECT, "fire_camp", 0, 0), nullptr);
       },
       5, "M02_tvkalen_fail05", "M02_tvkalen_superv_fail03"},
      {"an injured civilian before a death",
       [&](RecordingKalen02& m, EMissionKalen02::State& s) {
         s.civilianDied = true;
         m.OnPersonInjured(AddPerson("walker", PRT_CIVILIAN));
       },
       7, "M02_tvkalen_fail07", "M02_tvkalen_superv_fail04"},
      {"the only doctor injured",
       [&](RecordingKalen02& m, EMissionKalen02::State& s) {
         s.ambulanceLost = true;
         EPerson* doctor = AddPerson("doc", PRT_SQUAD);
         doctor->GetRole()->mIsDoctor = true;
         m.OnPersonInjured(doctor);
       },
       4, "M02_tvkalen_fail04", "M02_tvkalen_superv_fail02"},
      {"the ambulances lost", [&](RecordingKalen02&, EMissionKalen02::State& s) { s.ambulanceLost = true; }, 3,
       "M02_tvkalen_fail03", "M02_tvkalen_superv_fail02"},
      {"a civilian died before a squad member",
       [&](RecordingKalen02& m, EMissionKalen02::State&) {
         // The squad member dies first and the civilian second; the civilian's reason 1 is still
         // the one reported.
         m.OnPersonDied(AddPerson("ff", PRT_SQUAD));
         m.OnPersonDied(AddPerson("walker", PRT_CIVILIAN));
       },
       1, "M02_tvkalen_fail01", "M02_tvkalen_superv_fail01"},
      {"a squad member died",
       [&](RecordingKalen02& m, EMissionKalen02::State&) { m.OnPersonDied(AddPerson("ff", PRT_SQUAD)); }, 2,
       "M02_tvkalen_fail02", "M02_tvkalen_superv_fail02"},
  };
  for (const Case& c : cases) {
    RecordingKalen02* mission = Start();
    EMissionKalen02::State& s = mission->GetState();
    // Shows that the mission was running without a failure before the cause, and uses up the
    // injury tick that the start leaves.
    EXPECT_EQ(Settle(*mission), 0) << c.what;
    c.cause(*mission, s);
    // Failures are reported at once, during the intro's cut-scene too.
    ASSERT_EQ(s.cutscenePhase, EMissionKalen02::kPhaseIntro);
    // Several rows injure a person just before this update, so the failure check also works on an
    // injury tick; only solving objectives waits for the next one.
    EXPECT_EQ(mission->UpdateObjectives(), 2) << c.what;
    EXPECT_EQ(s.failureReason, c.reason) << c.what;
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString(c.failText)) << c.what;
    EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString(c.supervisorText)) << c.what;
  }
  // A second doctor still on his feet: nobody is missing.
  RecordingKalen02* mission = Start();
  EPerson* first = AddPerson("doc1", PRT_SQUAD);
  first->GetRole()->mIsDoctor = true;
  EPerson* second = AddPerson("doc2", PRT_SQUAD);
  second->GetRole()->mIsDoctor = true;
  // One of two doctors is hurt. The mission looks for another one who is still fit before it
  // reports the medic as missing.
  mission->OnPersonInjured(first);
  EXPECT_FALSE(mission->GetState().medicMissing);
  // The reasons run from 1 to 7. A number outside them must still give a text for both functions
  // and not read past a table.
  mission->GetState().failureReason = 8;
  EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("UNKNOWN"));
  EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString("UNKNOWN"));
}

// The limit is the number of fires that may burn, and only going above it fails. With a limit of 2
// the count goes 1, 2 (allowed), 3, back to 2 (allowed), then 3 again, which fails with reason 5.
TEST_F(Kalen02Test, TuningLimitsLetFiresBurnUntilTheyAreExceededAndFiresGoingOutCountDown) {
  WriteTuning(Kalen02Tuning({{"Fail_MaxCampObjBurn", "2"}}));
  RecordingKalen02* mission = Start();
  EXPECT_EQ(Settle(*mission), 0);
  auto* camp1 = AddUnit(AK_OBJECT, "fire_camp", 0, 0);
  auto* camp2 = AddUnit(AK_OBJECT, "Fire_Camp", 20, 0);
  auto* camp3 = AddUnit(AK_OBJECT, "fire_camp", 40, 0);
  EXPECT_TRUE(mission->IsIgnitionAllowed(camp1, nullptr));
  EXPECT_TRUE(mission->IsIgnitionAllowed(camp2, nullptr));
  EXPECT_EQ(mission->UpdateObjectives(), 0) << "two of two may burn";
  // The count reaches 3 here, but no update runs before one fire goes out. The limit is checked in
  // UpdateObjectives and not at the ignition, so a short peak between two updates does no harm.
  mission->IsIgnitionAllowed(camp3, nullptr);
  EXPECT_TRUE(mission->IsDestructionAllowed(camp1));
  EXPECT_EQ(mission->UpdateObjectives(), 0) << "one went out";
  mission->IsIgnitionAllowed(camp1, nullptr);
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetState().failureReason, 5);
  EXPECT_EQ(mission->hints, std::vector<std::string>{"M02_tvkalen_hint07"}) << "the camp's hint once";
  // Without an object there is nothing to light, so the answer is no. IsDestructionAllowed, in
  // contrast, answers yes for a null object, as the test of game phase 1 shows.
  EXPECT_FALSE(mission->IsIgnitionAllowed(nullptr, nullptr));
}

// Objectives

TEST_F(Kalen02Test, ObjectiveTwoComesWithTheFirstInjuryAndIsNeverSolvedOnAnInjuryTick) {
  RecordingKalen02* mission = Start();
  EObjectiveList& objectives = mission->GetObjectives();
  // One burning object keeps objective 1 open, so that the updates do not solve it and the test
  // can set its state by hand.
  mission->SetCounter("Burning Objects", 1);
  Settle(*mission);
  objectives.SetSolved(EMissionKalen02::kObjective01, true);
  EXPECT_EQ(objectives.Find(EMissionKalen02::kObjective02), nullptr);
  EXPECT_TRUE(objectives.AllSolved()) << "objective 2 does not exist before the first injury";
  objectives.SetSolved(EMissionKalen02::kObjective01, false);
  // The tick of the injury skips the objective; the next one adds it.
  EPerson* squad = AddPerson("ff", PRT_SQUAD);
  // The call marks this tick as an injury tick and the counters are set by hand, since no real
  // injury happens in the scene. "Person injuries" is the total so far and "Injured Persons" those
  // who still need care.
  mission->OnPersonInjured(squad);
  mission->SetCounter("Person injuries", 1);
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_EQ(objectives.Find(EMissionKalen02::kObjective02), nullptr);
  mission->UpdateObjectives();
  const EObjective* second = objectives.Find(EMissionKalen02::kObjective02);
  ASSERT_NE(second, nullptr);
  // The target is the total number of injuries and the current value is those already cared for: 1
  // injury minus 1 still injured gives 0 of 1.
  EXPECT_EQ(second->target, 1);
  EXPECT_EQ(second->current, 0);
  EXPECT_EQ(Count("M02_tvkalen_superv_obj07"), 1u);
  EXPECT_EQ(mission->hints, std::vector<std::string>{"M02_tvkalen_hint00"});
  // Cared for: solved once with "obj08".
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_TRUE(objectives.IsSolved(EMissionKalen02::kObjective02));
  mission->UpdateObjectives();
  EXPECT_EQ(Count("M02_tvkalen_superv_obj08"), 1u);
  // A later injury plays "obj09", takes the objective back and is not solved on its tick.
  mission->OnPersonInjured(AddPerson("ff2", PRT_SQUAD));
  EXPECT_EQ(Count("M02_tvkalen_superv_obj09"), 1u);
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen02::kObjective02));
  mission->SetCounter("Person injuries", 2);
  mission->UpdateObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen02::kObjective02));
  mission->UpdateObjectives();
  EXPECT_TRUE(objectives.IsSolved(EMissionKalen02::kObjective02));
  EXPECT_EQ(objectives.Find(EMissionKalen02::kObjective02)->target, 2);
  EXPECT_EQ(Count("M02_tvkalen_superv_obj08"), 2u) << "due again after the later injury";
  mission->OnPersonInjured(AddPerson("ff3", PRT_SQUAD));
  // A contaminated person's delivery has its own message, so the usual "obj08" is held back. The
  // new injury before it still plays "obj09", which brings that count to 2.
  mission->GetState().contaminatedDelivered = true;
  mission->UpdateObjectives();
  mission->UpdateObjectives();
  EXPECT_EQ(Count("M02_tvkalen_superv_obj08"), 2u) << "silent after a contaminated delivery";
  EXPECT_EQ(Count("M02_tvkalen_superv_obj09"), 2u);
}

// Each case goes through a whole ending: objective 1 solved, opened again, solved in game phase 2,
// opened once more, then the progress window and the win. The camp fire is the only difference
// between the cases and costs the achievement, not the victory.
TEST_F(Kalen02Test, ObjectiveOneMessagesTheAchievementAndTheProgressWindowInGamePhaseTwo) {
  struct Case {
    const char* what;
    bool blocked;
    bool unlocked;
  };
  const Case cases[] = {{"a clean run", false, true}, {"after a camp fire", true, false}};
  for (const Case& c : cases) {
    // The recorders belong to the fixture and would otherwise carry the first case's messages and
    // achievement into the second.
    host.messages.clear();
    achievements.unlocked.clear();
    frontEnd.progressWindows.clear();
    RecordingKalen02* mission = Start();
    mission->OnCameraMoveFinished();
    EMissionKalen02::State& s = mission->GetState();
    EObjectiveList& objectives = mission->GetObjectives();
    if (c.blocked) {
      auto* camp = AddUnit(AK_OBJECT, "fire_camp", 0, 0);
      // With room for five fires the camp fire does not fail the mission, so what remains of it is
      // the blocked achievement.
      s.failLimits[EMissionKalen02::kLimitCamp] = 5;
      mission->IsIgnitionAllowed(camp, nullptr);
      // Others still burn: game phase 1 does not begin yet.
      mission->SetCounter("Burning Objects", 3);
      mission->IsDestructionAllowed(camp);
      mission->SetCounter("Burning Objects", 0);
      ASSERT_EQ(s.gamePhase, 0);
    }
    // Game phase 0: unsolved again plays "obj05".
    Settle(*mission);
    EXPECT_TRUE(objectives.IsSolved(EMissionKalen02::kObjective01)) << c.what;
    mission->SetCounter("Burning Houses", 1);
    mission->UpdateObjectives();
    EXPECT_EQ(Count("M02_tvkalen_superv_obj05"), 1u) << c.what;
    // Game phase 2: unsolved again plays nothing; solved gives 100 % and the achievement.
    s.gamePhase = 2;
    mission->SetCounter("Burning Houses", 0);
    // Stands for an achievement popup that is on screen. The progress window waits until it has
    // gone, so that the two are not shown together.
    achievements.popup = true;
    mission->UpdateObjectives();
    EXPECT_EQ(frontEnd.derrick.back(), 100) << c.what;
    EXPECT_EQ(!achievements.unlocked.empty(), c.unlocked) << c.what;
    mission->SetCounter("Burning Objects", 1);
    mission->UpdateObjectives();
    EXPECT_EQ(Count("M02_tvkalen_superv_obj05"), 1u) << c.what;
    // One message from the solving in game phase 0 and one from the solving in game phase 2.
    // "obj05" stays at 1, because opening the objective again is announced in game phase 0 only.
    EXPECT_EQ(Count("M02_tvkalen_superv_obj04"), 2u) << c.what;
    mission->SetCounter("Burning Objects", 0);
    mission->UpdateObjectives();
    EXPECT_TRUE(frontEnd.progressWindows.empty()) << "no ignition in game phase 2 yet";
    mission->IsIgnitionAllowed(AddUnit(AK_OBJECT, "shed", 0, 0), nullptr);
    EXPECT_TRUE(s.ignitionInGamePhase2);
    mission->UpdateObjectives();
    EXPECT_TRUE(frontEnd.progressWindows.empty()) << "the popup holds the window back";
    achievements.popup = false;
    // The window opens on this update, but the result is still 0. The mission is won only on an
    // update after OnKalenProgressClosed, so a front end that does not report the closing would
    // keep the mission from ending.
    EXPECT_EQ(mission->UpdateObjectives(), 0);
    EXPECT_EQ(frontEnd.progressWindows, std::vector<int32_t>{1}) << c.what;
    mission->OnKalenProgressClosed();
    EXPECT_EQ(mission->UpdateObjectives(), 1) << c.what;
  }
}

// Clouds

TEST_F(Kalen02Test, TenCloudsTakeTheirPathsInTurnAndTheTenthTakesTheFirstPath) {
  WriteTuning(Kalen02Tuning({}));
  std::vector<Actor*> paths;
  // Path numbers begin at 1 while CloudName counts from 0: CloudName(9) is number 10.
  for (int k = 1; k <= 3; ++k) paths.push_back(AddPath(EMissionKalen02::CloudPathName(k).GetText()));
  std::vector<int32_t> clouds;
  // Registry order differs from the numbering, and one object of an entry's name comes twice.
  for (int i = 9; i >= 0; --i) clouds.insert(clouds.begin(), AddUnit(AK_OBJECT, EMissionKalen02::CloudName(i), 0, 0)->GetId());
  // A second object of an existing name, registered later: the entry must keep the first one. The
  // name in the line after it lacks the leading zero and belongs to no entry.
  AddUnit(AK_OBJECT, "gasfountain03_cloud", 0, 0);
  AddUnit(AK_OBJECT, "gasfountain3_cloud", 0, 0);
  RecordingKalen02* mission = Start();
  const EMissionKalen02::State& s = mission->GetState();
  EXPECT_STREQ(EMissionKalen02::CloudName(9).GetText(), "gasfountain10_cloud");
  ASSERT_EQ(s.clouds.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(s.clouds[i].objectId, clouds[i]) << i;
    // The paths are dealt out in turn, so entry i takes path i modulo 3: entries 0, 3, 6 and 9
    // share the first path.
    EXPECT_EQ(s.clouds[i].pathId, paths[i % 3]->GetId()) << i;
  }
  EXPECT_EQ(s.clouds[9].pathId, paths[0]->GetId()) << "gasfountain10_cloud takes gasfountain01_cloud_path";
}

// The path number comes from a remainder by ToxicCloud_NumPath, so a count of 0 or less has to be
// caught before the division. Object numbers have two digits, which makes 99 the largest usable
// count; 5000 clouds are cut to 99 entries and a negative count gives none.
TEST_F(Kalen02Test, NoPathsLeaveTheCloudsWithoutPathAndOversizedCountsStopAtTheTwoDigitNames) {
  struct Case {
    const char* numPath;
    const char* numCloud;
    const char* numSparks;
    size_t entries;
    bool withPath;
    const char* line;
  };
  const Case cases[] = {
      {"0", "3", "3", 3, false, "?EMissionKalen02: ToxicCloud_NumPath is 0"},
      {"-2", "3", "3", 3, false, "?EMissionKalen02: ToxicCloud_NumPath is -2"},
      {"3", "5000", "3", 99, true, "?EMissionKalen02: ToxicCloud_NumCloud 5000"},
      {"3", "-1", "3", 0, true, ""},
      {"3", "3", "100000", 3, true, "?EMissionKalen02: TreeParticleEffect_Num 100000"},
  };
  // The scene has one path and clouds 1 and 99 only. A count of 3 still gives three entries, so an
  // entry's existence does not mean that its cloud was found.
  AddPath("gasfountain01_cloud_path");
  AddUnit(AK_OBJECT, "gasfountain01_cloud", 0, 0);
  AddUnit(AK_OBJECT, "gasfountain99_cloud", 0, 0);
  for (const Case& c : cases) {
    WriteTuning(
        Kalen02Tuning({{"ToxicCloud_NumPath", c.numPath}, {"ToxicCloud_NumCloud", c.numCloud},
                       {"TreeParticleEffect_Num", c.numSparks}}));
    RecordingKalen02* mission = Start();
    const EMissionKalen02::State& s = mission->GetState();
    ASSERT_EQ(s.clouds.size(), c.entries) << c.numCloud;
    if (c.entries > 0) {
      EXPECT_NE(s.clouds[0].objectId, -1) << c.numPath;
      EXPECT_EQ(s.clouds[0].pathId != -1, c.withPath) << c.numPath;
    }
    if (c.entries == 99) {
      EXPECT_NE(s.clouds[98].objectId, -1) << "the 99th cloud is found";
    }
    if (c.line[0] != 0) {
      EXPECT_TRUE(Printed(c.line)) << c.line;
    }
  }
}

// Result and save

TEST_F(Kalen02Test, TheResultTextComparesTheRatingInDoublePrecision) {
  RecordingKalen02* mission = Start();
  EMissionKalen02::State& s = mission->GetState();
  // Only the rating changes between the calls; the other arguments stay at 1.
  auto text = [&](float rating) {
    return std::string(mission->GetSupervisorResultText(1, 1, 1, rating, 1, 1, 1).ToNarrow().GetText());
  };
  EXPECT_EQ(text(0.95f), "M02_tvkalen_superv_end01");
  // Widened to double, 0.9f is about 0.89999998 and so falls short of the limit 0.9. Comparing in
  // float would make them equal and give the better text. The check looks only at the beginning of
  // the id.
  EXPECT_EQ(text(0.9f).rfind("SUPERV_RES", 0), 0u) << "a float 0.9 lies below 0.9";
  s.diggingIgnited = true;
  EXPECT_EQ(text(0.9f), "M02_tvkalen_superv_end02");
  s.diggingIgnited = false;
  // A camp fire alone is enough for this text, even with a rating as low as 0.2.
  s.campIgnited = true;
  EXPECT_EQ(text(0.2f), "M02_tvkalen_superv_end02");
  EXPECT_FLOAT_EQ(mission->GetRatingFactor(), 1.0f);
}

// Sets members to values that a new mission does not have, saves, loads into a new mission and
// compares. Saving that one again must give the same bytes, which also covers stored members that
// are not compared one by one.
TEST_F(Kalen02Test, ASaveRestoresEveryMemberAndTheFlightsInTheirFormAndACutRecordChangesNothing) {
  WriteTuning(Kalen02Tuning({}));
  AddPath("gasfountain01_cloud_path");
  AddUnit(AK_OBJECT, "gasfountain01_cloud", 0, 0);
  for (const char* name : {"funkenflug01", "funkenflug01_target", "funkenflug01_pfx"}) AddUnit(AK_OBJECT, name, 0, 0);
  RecordingKalen02* mission = Start();
  EMissionKalen02::State& s = mission->GetState();
  s.gamePhase = 1;
  s.burningCamp = 3;
  s.injuredParamedics = 2;
  // In order: duration, strength, start time and whether the shake is active.
  s.shakes[EMissionKalen02::kShakeGasFountain] = {7.0f, 3.0f, 12.5f, true};
  s.firePlaneReady = false;
  s.flights[EMissionKalen02::kFlightGasFountain].skip = true;
  s.flights[EMissionKalen02::kFlightGasFountain].second = true;
  s.cutscenePhase = EMissionKalen02::kPhaseGasFountain;
  s.failureReason = 4;
  s.ambulanceLost = true;
  s.lavaTimes[EMissionKalen02::kLavaSecondSound] = 8.5f;
  // An id appears twice on purpose: the list must come back with its order and repeats, not as a
  // set.
  s.contaminated = {41, 42, 41};
  s.contaminationMessageArmed = true;
  s.contaminatedCount = 3;
  s.objective2Added = true;
  s.injuredCivilians = 2;
  s.ignitionInGamePhase2 = true;
  s.hintPlayed[8] = true;
  s.sparks[0].active = true;
  s.success = true;
  mission->SetInjuredThisTick(false);
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));
  // The session owns one mission: the next one replaces the saved one.
  const std::vector<EMissionKalen02::CloudEntry> savedClouds = s.clouds;
  ASSERT_EQ(savedClouds.size(), 10u);
  EXPECT_NE(savedClouds[0].pathId, -1);

  auto* loaded = static_cast<EMissionKalen02*>(CreateMission(EMissionKalen02::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  // Cleared in the saved mission and in the new one, so the flag found after the load can only
  // have been set by loading.
  loaded->SetInjuredThisTick(false);
  ASSERT_TRUE(Load(*loaded, first));
  const EMissionKalen02::State& l = loaded->GetState();
  EXPECT_TRUE(loaded->IsInjuredThisTick()) << "a load sets the injury tick";
  EXPECT_EQ(l.gamePhase, 1);
  // Comes from the record and not from the tuning file: this mission has not been started, and the
  // default would be 1.
  EXPECT_EQ(l.stepThreshold, 2);
  EXPECT_EQ(l.burningCamp, 3);
  EXPECT_EQ(l.injuredParamedics, 2);
  EXPECT_FLOAT_EQ(l.shakes[EMissionKalen02::kShakeGasFountain].start, 12.5f);
  EXPECT_TRUE(l.shakes[EMissionKalen02::kShakeGasFountain].active);
  EXPECT_FALSE(l.firePlaneReady);
  EXPECT_TRUE(l.flights[EMissionKalen02::kFlightGasFountain].skip);
  EXPECT_TRUE(l.flights[EMissionKalen02::kFlightGasFountain].second);
  EXPECT_STREQ(l.flights[EMissionKalen02::kFlightToFountains].path.GetText(), "fountain01");
  EXPECT_FLOAT_EQ(l.flights[EMissionKalen02::kFlightCutscene].speed, 6.0f);
  EXPECT_EQ(l.cutscenePhase, EMissionKalen02::kPhaseGasFountain);
  EXPECT_EQ(l.failureReason, 4);
  EXPECT_TRUE(l.ambulanceLost);
  EXPECT_FLOAT_EQ(l.lavaTimes[EMissionKalen02::kLavaSecondSound], 8.5f);
  EXPECT_FLOAT_EQ(l.cloudDistance, 500.0f);
  EXPECT_EQ(l.clouds, savedClouds);
  EXPECT_EQ(l.contaminated, (std::vector<int32_t>{41, 42, 41}));
  EXPECT_TRUE(l.contaminationMessageArmed);
  EXPECT_EQ(l.contaminatedCount, 3);
  EXPECT_TRUE(l.objective2Added);
  EXPECT_EQ(l.injuredCivilians, 2);
  EXPECT_TRUE(l.ignitionInGamePhase2);
  EXPECT_TRUE(l.hintPlayed[8]);
  EXPECT_FLOAT_EQ(l.hint04Time, 60.0f);
  EXPECT_FLOAT_EQ(l.sparkTime, 7.0f);
  ASSERT_EQ(l.sparks.size(), 1u);
  EXPECT_STREQ(l.sparks[0].effect.GetText(), "funkenflug01_pfx");
  EXPECT_TRUE(l.sparks[0].active);
  EXPECT_TRUE(l.success);
  EXPECT_EQ(loaded->GetProgress(), 30) << "the derrick stands where game phase 1 put it";
  ASSERT_TRUE(Save(*loaded, again));
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  // The flights' own form after the shakes and the fire plane: skip, second flag, path, speed.
  {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(first.c_str(), nullptr, nullptr, BLFM_READ, false));
    // The version has to be set before anything is read. The base class's record comes first in
    // the file, so it must be read past before the mission's own fields begin.
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    EMission::BaseRecord baseRecord;
    ASSERT_TRUE(EMission::ReadBaseRecord(in, baseRecord));
    MissionRecord record(in, true);
    int32_t value = 0;
    float number = 0.0f;
    bool flag = false;
    // Reads past the fields before the shakes to reach the right place. The numbers and types of
    // these reads must follow the record's layout: a field added to it before the flights needs a
    // read here too, or everything after it is shifted.
    for (int i = 0; i < 2; ++i) record.Int(value);
    record.Float(number);
    for (int i = 0; i < 5; ++i) record.Int(value);
    for (int i = 0; i < EMissionKalen02::kShakeCount; ++i) {
      for (int j = 0; j < 3; ++j) record.Float(number);
      record.Bool(flag);
    }
    record.Bool(flag);
    EXPECT_FALSE(flag) << "the fire plane";
    record.Float(number);
    EXPECT_FLOAT_EQ(number, 40.0f);
    for (int i = 0; i < EMissionKalen02::kFlightCount; ++i) {
      bool skip = false;
      bool second = false;
      BLString path;
      float speed = 0.0f;
      record.Bool(skip);
      record.Bool(second);
      record.String(path);
      record.Float(speed);
      EXPECT_STREQ(path.GetText(), EMissionKalen02::kFlightPaths[i]);
      // Only the gas fountain's flight had its two flags set before the save, so a flag that moved
      // to a neighbouring flight would show.
      EXPECT_EQ(skip, i == EMissionKalen02::kFlightGasFountain);
      EXPECT_EQ(second, i == EMissionKalen02::kFlightGasFountain);
    }
    EXPECT_TRUE(record.IsGood());
  }

  const std::string bytes = testsupport::ReadBytes(first);
  // Cuts off the last byte, the last 12 bytes and a third of the file, so that reading breaks off
  // at different depths.
  for (size_t cutBy : {size_t{1}, size_t{12}, bytes.size() / 3}) {
    const std::string cut = (folder / "cut").string();
    testsupport::WriteBytes(cut, bytes.substr(0, bytes.size() - cutBy));
    // The file holds 3 and the state gets 9. If a failed load had copied anything before noticing
    // the cut, the 9 would be gone; so the load must read everything first and take it over only
    // when all of it is good.
    loaded->GetState().burningCamp = 9;
    EXPECT_FALSE(Load(*loaded, cut)) << cutBy;
    EXPECT_EQ(loaded->GetState().burningCamp, 9) << cutBy;
    EXPECT_EQ(loaded->GetState().sparks.size(), 1u) << cutBy;
  }
}

// Game phase 1, the gas fountain and its clouds

TEST_F(Kalen02Test, AFireGoingOutWithFewBurningStartsGamePhaseOneOnceAndTheCloudsFollowTheirTimers) {
  struct Case {
    const char* delay;
    float expected[4];
  };
  // Cloud n waits (n - 1) times the delay: with a delay of 2, clouds 2 to 4 wait 2, 4 and 6
  // seconds. The first value is not compared, since cloud 1 leaves at once. A delay of 0 still
  // gives each later cloud a running timer.
  const Case cases[] = {{"2", {0.0f, 2.0f, 4.0f, 6.0f}}, {"0", {0.0f, 0.0f, 0.0f, 0.0f}}};
  std::vector<Actor*> paths;
  for (int k = 1; k <= 3; ++k) paths.push_back(AddPath(EMissionKalen02::CloudPathName(k).GetText()));
  std::vector<missiontest::NamedUnit*> clouds;
  for (int i = 0; i < 4; ++i) clouds.push_back(AddUnit(AK_OBJECT, EMissionKalen02::CloudName(i), 0, 0));
  for (const Case& c : cases) {
    WriteTuning(Kalen02Tuning({{"ToxicCloud_NumCloud", "4"}, {"ToxicCloud_DelayTimer", c.delay}}));
    // The same scene objects serve both cases, so the path from the first case has to be taken off
    // them again.
    for (auto* cloud : clouds) cloud->mPath = nullptr;
    frontEnd.derrick.clear();
    RecordingKalen02* mission = Start();
    mission->OnCameraMoveFinished();
    EMissionKalen02::State& s = mission->GetState();
    ENamedTimers& timers = mission->GetTimers();
    // Too many still burn: nothing yet.
    mission->SetCounter("Burning Objects", 3);
    EXPECT_TRUE(mission->IsDestructionAllowed(nullptr));
    EXPECT_EQ(s.gamePhase, 0);
    mission->SetCounter("Burning Objects", 2);
    mission->IsDestructionAllowed(nullptr);
    EXPECT_EQ(s.gamePhase, 1);
    EXPECT_EQ(s.cutscenePhase, EMissionKalen02::kPhaseToGasFountain);
    EXPECT_EQ(frontEnd.derrick.back(), 30);
    EXPECT_TRUE(s.shakes[EMissionKalen02::kShakeToGasFountain].active);
    EXPECT_TRUE(timers.IsRunning("ShakeGoToGasFountainCutScene"));
    // The flight to the fountain ends: the first cloud drifts off, the others wait for their timers.
    mission->OnCameraMoveFinished();
    EXPECT_EQ(s.cutscenePhase, EMissionKalen02::kPhaseGasFountain);
    EXPECT_EQ(clouds[0]->mPath, static_cast<EPath*>(paths[0]));
    for (int n = 2; n <= 4; ++n) {
      const std::string timer = "gasfountain" + std::to_string(n);
      EXPECT_TRUE(timers.IsRunning(timer.c_str())) << timer;
      EXPECT_FLOAT_EQ(timers.AddTime(timer.c_str(), 0.0f), c.expected[n - 1]) << timer << " delay " << c.delay;
      EXPECT_EQ(clouds[static_cast<size_t>(n - 1)]->mPath, nullptr);
    }
    // Later fire-outs do not start game phase 1 again.
    mission->IsDestructionAllowed(nullptr);
    EXPECT_EQ(s.cutscenePhase, EMissionKalen02::kPhaseGasFountain);
    // The second cloud reaches its end before its timer: it leaves, and the third cloud's timer
    // still starts the third cloud, now in the second entry.
    EXPECT_EQ(mission->OnPathEnd(paths[1], clouds[1]), 1);
    EXPECT_TRUE(clouds[1]->IsHidden());
    ASSERT_EQ(s.clouds.size(), 3u);
    EXPECT_EQ(mission->OnPathEnd(paths[1], AddUnit(AK_OBJECT, "walker", 0, 0)), 0) << "not a cloud";
    // The number in a timer's name means the cloud's name and not a place in the list. Taking
    // index 2 after the removal would send cloud 4 in place of cloud 3.
    mission->OnTimer("gasfountain3", 0.0f);
    EXPECT_EQ(clouds[2]->mPath, static_cast<EPath*>(paths[2]));
    EXPECT_EQ(clouds[3]->mPath, nullptr) << "not the cloud that moved into the third entry";
    mission->OnTimer("GASFOUNTAIN4", 0.0f);
    // Cloud 4 keeps the path it was given at the start, (4 - 1) modulo 3 = 0, although its entry
    // has moved. The capitals show that timer names are compared without regard to case.
    EXPECT_EQ(clouds[3]->mPath, static_cast<EPath*>(paths[0]));
    mission->OnTimer("gasfountain2", 0.0f);
    EXPECT_EQ(clouds[1]->mPath, nullptr) << "a cloud that left is not sent again";
    // Clouds that reached their end are hidden; they are shown again for the next case, which uses
    // the same objects.
    for (auto* cloud : clouds) cloud->Show();
  }
}

// Follows the chain step by step: the end of the gas fountain scene starts a timer, the timer
// shows the lava and starts the flight, the end of the flight begins game phase 2, and the end of
// that scene stops the shake. The test triggers each timer and camera move itself.
TEST_F(Kalen02Test, TheMagmaSequenceLeadsIntoGamePhaseTwoWithItsLavaTimers) {
  WriteTuning(Kalen02Tuning({}));
  auto* lava = AddUnit(AK_OBJECT, "fountain01_lava", 0, 0);
  RecordingKalen02* mission = Start();
  EMissionKalen02::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  mission->OnCameraMoveFinished();
  // Puts the mission into the last moment of the gas fountain scene without playing the steps that
  // lead there.
  s.gamePhase = 1;
  s.cutscenePhase = EMissionKalen02::kPhaseGasFountain;
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscenePhase, EMissionKalen02::kPhaseNone);
  EXPECT_EQ(Count("M02_tvkalen_superv_obj01"), 1u);
  EXPECT_TRUE(timers.IsRunning("Start3rdGamePhase"));
  EXPECT_FLOAT_EQ(timers.AddTime("Start3rdGamePhase", 0.0f), 30.0f);
  EXPECT_TRUE(lava->IsHidden());
  mission->OnTimer("start3rdgamephase", 0.0f);
  EXPECT_EQ(s.cutscenePhase, EMissionKalen02::kPhaseToFountains);
  EXPECT_FALSE(lava->IsHidden());
  EXPECT_EQ(frontEnd.derrick.back(), 70);
  // The timer starts the flight but does not change the game phase; that happens when the camera
  // arrives.
  EXPECT_EQ(s.gamePhase, 1);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.gamePhase, 2);
  EXPECT_EQ(s.cutscenePhase, EMissionKalen02::kPhaseFountains);
  for (const char* timer : {"Shake2Lava", "Shake2FireEffect", "Shake2BurnObj", "ShakeStartCamChake"})
    EXPECT_TRUE(timers.IsRunning(timer)) << timer;
  EXPECT_TRUE(s.shakes[EMissionKalen02::kShakeLava].active);
  // This timer starts two more, one that ends the lava and one for the second sound, so they are
  // not running before it fires.
  mission->OnTimer("Shake2Lava", 0.0f);
  EXPECT_TRUE(timers.IsRunning("Shake2LavaStop"));
  EXPECT_TRUE(timers.IsRunning("StartSecoundMagmaFountainSFX"));
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscenePhase, EMissionKalen02::kPhaseNone);
  EXPECT_FALSE(s.shakes[EMissionKalen02::kShakeLava].active);
  EXPECT_EQ(Count("M02_tvkalen_superv_obj06"), 1u);
  EXPECT_TRUE(mission->LooksAlongCameraPath());
}

// Contamination

TEST_F(Kalen02Test, CloudsContaminateUnhurtPersonsWithoutSuitsAndTheLastDeliveryArmsTheMessage) {
  // The cloud stands at (1000, 1000) and reaches 500 units. The walker is 300 units away, the
  // suited person about 141, the one with shears about 224 and the injured one 200, so distance
  // rules out only the far person at 2000.
  WriteTuning(Kalen02Tuning({{"ToxicCloud_NumCloud", "1"}}));
  AddPath("gasfountain01_cloud_path");
  AddUnit(AK_OBJECT, "gasfountain01_cloud", 1000, 1000)->SetPosition(1000.0f, 1000.0f, 0.0f);
  EPerson* walker = PlacePerson("walker", PRT_CIVILIAN, 1300, 1000);
  EPerson* hazmat = PlacePerson("hazmat", PRT_SQUAD, 900, 900);
  hazmat->AddCommand("Extinguish", true);
  EPerson* shears = PlacePerson("ff", PRT_SQUAD, 1100, 800);
  shears->AddCommand("Extinguish", true);
  // Extinguish without GetShears marks a person in a suit. Having both commands makes this one an
  // ordinary squad member, who can be contaminated.
  shears->AddCommand("GetShears", true);
  EPerson* hurt = PlacePerson("hurt", PRT_CIVILIAN, 1000, 1200);
  hurt->mInjuryState = 1;
  EPerson* far = PlacePerson("far", PRT_CIVILIAN, 3000, 1000);
  RecordingKalen02* mission = Start();
  EMissionKalen02::State& s = mission->GetState();
  ASSERT_FLOAT_EQ(s.cloudDistance, 500.0f);
  mission->Tick();
  EXPECT_TRUE(s.contaminated.empty()) << "only in game phase 1";
  s.gamePhase = 1;
  mission->Tick();
  // Both lists are sorted before the comparison, so the test does not depend on the order in which
  // persons are found.
  std::vector<int32_t> expected = {walker->GetId(), shears->GetId()};
  std::sort(expected.begin(), expected.end());
  std::vector<int32_t> listed = s.contaminated;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected) << "not the suited, the injured or the far person";
  EXPECT_GE(walker->GetInjuryState(), 1);
  EXPECT_EQ(walker->mInjuryReason, 7);
  // The life factor of 0.5 from the tuning applies to the person's maximum life.
  EXPECT_FLOAT_EQ(walker->mLife, 0.5f * walker->mMaxLife);
  EXPECT_EQ(hazmat->GetInjuryState(), 0);
  EXPECT_EQ(far->GetInjuryState(), 0);
  EXPECT_EQ(s.contaminatedCount, 2);
  EXPECT_EQ(Count("M02_tvkalen_superv_obj03"), 0u) << "the mission's first contamination plays nothing";
  // The cloud is still over them, but contamination injures and only unhurt persons are taken.
  // Without that rule they would be listed again on every tick.
  mission->Tick();
  EXPECT_EQ(s.contaminated.size(), 2u) << "the contaminated are injured now";
  // Delivery: another cause clears the flag; the last contaminated one plays "obj02" and arms "obj03".
  auto* ambulance = AddTypedVehicle("rtw", 24);
  // This person was hurt before the cloud and is not on the list, so his delivery leaves the flag
  // false. The flag describes the latest delivery.
  mission->OnUnloaded(ambulance, hurt);
  EXPECT_FALSE(s.contaminatedDelivered);
  mission->OnUnloaded(ambulance, walker);
  EXPECT_TRUE(s.contaminatedDelivered);
  EXPECT_EQ(Count("M02_tvkalen_superv_obj02"), 0u);
  mission->OnPersonHealthBelow15(shears);
  mission->OnPersonHealthBelow15(shears);
  EXPECT_EQ(mission->hints, (std::vector<std::string>{"M02_tvkalen_hint00", "M02_tvkalen_hint05"}))
      << "the injured squad member's hint, then the contaminated one's once";
  // The list is empty only now, so the message that everyone is delivered plays here and not for
  // the walker before. It also arms "obj03", which the next contamination plays once and disarms.
  mission->OnUnloaded(ambulance, shears);
  EXPECT_TRUE(s.contaminated.empty());
  EXPECT_EQ(Count("M02_tvkalen_superv_obj02"), 1u);
  EXPECT_TRUE(s.contaminationMessageArmed);
  mission->OnUnloaded(ambulance, walker);
  EXPECT_EQ(Count("M02_tvkalen_superv_obj02"), 1u) << "not listed any more";
  PlacePerson("late", PRT_CIVILIAN, 1000, 1100);
  mission->Tick();
  EXPECT_EQ(Count("M02_tvkalen_superv_obj03"), 1u);
  EXPECT_FALSE(s.contaminationMessageArmed);
}

// Vehicles, fire plane and shakes

TEST_F(Kalen02Test, WreckedVehiclesAskForReplacementsAndTheLastAmbulanceCountsOnlyWithNobodyInjured) {
  WriteTuning(Kalen02Tuning({}));
  RecordingKalen02* mission = Start();
  EMissionKalen02::State& s = mission->GetState();
  // The 8 and 200 rule, twice.
  for (int round = 0; round < 2; ++round) {
    mission->hints.clear();
    EXPECT_TRUE(mission->GetVehicleLabel(AddTypedVehicle("tlf", 8)).IsEmpty());
    EXPECT_TRUE(mission->hints.empty()) << round;
    mission->GetVehicleLabel(AddTypedVehicle("gtf", 200));
    EXPECT_EQ(mission->hints, std::vector<std::string>{"M02_tvkalen_hint_nachschub00"}) << round;
    EXPECT_EQ(mission->GetSupplyCount(8), 0);
    EXPECT_EQ(mission->GetSupplyCount(200), 0);
  }
  // The last ambulance: not counted while someone lies injured.
  auto* rtw = AddTypedVehicle("rtw", 24);
  // Type 22 counts as an ambulance as well as type 24, so both must be wrecked before the
  // ambulances are lost.
  auto* rhc = AddTypedVehicle("rhc", 22);
  EPerson* hurt = AddPerson("hurt", PRT_CIVILIAN);
  hurt->mInjuryState = 1;
  mission->hints.clear();
  rtw->wrecked = true;
  mission->OnVehicleWrecked(rtw);
  EXPECT_FALSE(s.ambulanceLost) << "the helicopter is left";
  EXPECT_EQ(mission->hints, std::vector<std::string>{"M02_tvkalen_hint01"});
  rhc->wrecked = true;
  mission->OnVehicleWrecked(rhc);
  EXPECT_FALSE(s.ambulanceLost) << "somebody is injured";
  // The same wreck is reported again once nobody is injured. The check runs on each report and
  // looks at the scene as it is then, so the loss is noticed this time.
  hurt->mInjuryState = 0;
  mission->OnVehicleWrecked(rhc);
  EXPECT_TRUE(s.ambulanceLost);
  EXPECT_EQ(mission->hints.size(), 1u) << "the wreck hint once";
}

// The fire plane's command does two separate things: it starts the reload if the plane was ready,
// and it ends the reminder in any case. The reminder is marked as played without having been
// shown, which is why the hint list at the end holds only the "ready" hint.
TEST_F(Kalen02Test, TheFirePlaneReloadsOnceAndEveryUseCancelsTheReminders) {
  WriteTuning(Kalen02Tuning({}));
  RecordingKalen02* mission = Start();
  EMissionKalen02::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  EXPECT_TRUE(mission->IsFirePlaneReady());
  mission->OnAfterCommand("Heal", nullptr, nullptr);
  EXPECT_TRUE(timers.IsRunning("HintTimer04")) << "another command changes nothing";
  mission->OnAfterCommand("picksendfireplaneposition", nullptr, nullptr);
  EXPECT_FALSE(mission->IsFirePlaneReady());
  EXPECT_TRUE(timers.IsRunning("IsFirePlaneReadyTime"));
  EXPECT_FALSE(timers.IsRunning("HintTimer04"));
  EXPECT_TRUE(s.hintPlayed[4]);
  // Sent again while it reloads: the reload is not started anew, the reminder still goes.
  timers.Stop("IsFirePlaneReadyTime");
  s.hintPlayed[4] = false;
  timers.Add("HintTimer04", 1, 60.0f);
  timers.Restart("HintTimer04");
  mission->OnAfterCommand("PickSendFirePlanePosition", nullptr, nullptr);
  EXPECT_FALSE(timers.IsRunning("IsFirePlaneReadyTime"));
  EXPECT_FALSE(timers.IsRunning("HintTimer04"));
  EXPECT_TRUE(s.hintPlayed[4]);
  mission->OnTimer("IsFirePlaneReadyTime", 0.0f);
  EXPECT_TRUE(mission->IsFirePlaneReady());
  EXPECT_EQ(mission->hints, std::vector<std::string>{"HINT_FIREFIGHTINGPLANE_ON"});
  // In game phase 2 the extinguish command also ends the second reminder.
  s.gamePhase = 2;
  // The second reminder belongs to game phase 2, so the phase is set first. Firing its timer
  // afterwards must stay silent because it already counts as played.
  mission->OnAfterCommand("Extinguish", nullptr, nullptr);
  EXPECT_TRUE(s.hintPlayed[8]);
  mission->OnTimer("HintTimer08", 0.0f);
  EXPECT_EQ(mission->hints.size(), 1u) << "a played reminder stays silent";
}

// A shake moves the camera while less time than its duration has passed since its start. With a
// start of 10 and a duration of 5, 11.0 is inside and 15.5 is past the end. A -1 as duration,
// strength or start switches the movement off.
TEST_F(Kalen02Test, AShakeMovesTheCameraUntilItsDurationAndAMinusOneAddsNothing) {
  struct Case {
    float duration;
    float strength;
    float start;
    double now;
    bool moves;
  };
  const Case cases[] = {
      {5.0f, 20.0f, 10.0f, 11.0, true},  {5.0f, 20.0f, 10.0f, 15.5, false}, {-1.0f, 20.0f, 10.0f, 11.0, false},
      {5.0f, -1.0f, 10.0f, 11.0, false}, {5.0f, 20.0f, -1.0f, 11.0, false},
  };
  RecordingKalen02* mission = Start();
  EMissionKalen02::State& s = mission->GetState();
  ESceneCamera camera("test");
  for (const Case& c : cases) {
    s.shakes[EMissionKalen02::kShakeGasFountain] = {c.duration, c.strength, c.start, true};
    host.seconds = c.now;
    // The camera serves all cases, so it is put back before each one; the check asks only whether
    // it moved, not how far.
    camera.SetPosition(100.0f, 200.0f, 300.0f);
    mission->OnCameraUpdate(&camera);
    const eng::Vec3 at = camera.GetPositionRef();
    EXPECT_EQ(at.x != 100.0f || at.y != 200.0f || at.z != 300.0f, c.moves)
        << c.duration << " " << c.strength << " " << c.start << " at " << c.now;
  }
  // The first active shake decides: an earlier one at -1 keeps the later one still.
  s.shakes[EMissionKalen02::kShakeToGasFountain] = {-1.0f, 20.0f, 10.0f, true};
  s.shakes[EMissionKalen02::kShakeGasFountain] = {5.0f, 20.0f, 10.0f, true};
  host.seconds = 11.0;
  camera.SetPosition(100.0f, 200.0f, 300.0f);
  mission->OnCameraUpdate(&camera);
  EXPECT_FLOAT_EQ(camera.GetPositionRef().x, 100.0f);
}

// Follows one spark set through lit, lit again while active, put out and lit once more. Only one
// of the three sets asked for has its objects here, so the list holds a single entry.
TEST_F(Kalen02Test, ASparkSetLitAgainRestartsItsTimerAndItsTargetCatchesFireOnce) {
  WriteTuning(Kalen02Tuning({}));
  auto* source = AddUnit(AK_OBJECT, "funkenflug01", 0, 0);
  AddUnit(AK_OBJECT, "funkenflug01_target", 0, 0);
  AddUnit(AK_OBJECT, "funkenflug01_pfx", 0, 0);
  RecordingKalen02* mission = Start();
  EMissionKalen02::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  ASSERT_EQ(s.sparks.size(), 1u);
  // Added after the start and written in capitals, yet it works on the same set: a source is
  // recognised by its name without regard to case, not by its id.
  auto* same = AddUnit(AK_OBJECT, "FUNKENFLUG01", 0, 0);
  mission->IsIgnitionAllowed(source, nullptr);
  EXPECT_TRUE(s.sparks[0].active);
  EXPECT_TRUE(timers.IsRunning("funkenflug01"));
  EXPECT_FLOAT_EQ(timers.AddTime("funkenflug01", 0.0f), 7.0f);
  // Stopped by hand, because a running timer would not show whether the second ignition had
  // started it anew.
  timers.Stop("funkenflug01");
  mission->IsIgnitionAllowed(same, nullptr);
  EXPECT_FALSE(timers.IsRunning("funkenflug01")) << "an active set changes nothing";
  mission->IsDestructionAllowed(same);
  EXPECT_FALSE(s.sparks[0].active);
  // -1 is the answer for a timer that does not exist. Putting the source out removes the timer,
  // where stopping it would still leave its time to be read.
  EXPECT_FLOAT_EQ(timers.AddTime("funkenflug01", 0.0f), -1.0f) << "its timer is removed";
  mission->IsIgnitionAllowed(source, nullptr);
  EXPECT_TRUE(timers.IsRunning("funkenflug01")) << "lit again";
  EXPECT_EQ(mission->hints, std::vector<std::string>{"M02_tvkalen_hint02"}) << "the spark hint once";
  EXPECT_FALSE(s.achievementBlocked) << "a spark source blocks nothing";
}

}  // namespace

namespace {

// Every text the mission names is in the shipped string tables, once.
TEST(Kalen02Data, EveryTextIdOfTheMissionIsInTheShippedStringTables) {
  const std::string root = std::string(ZUN_SOURCE_DIR) + "/media/Tables/Strings/";
  // The two tables are joined, so an id that stands once in each of them counts as a duplicate
  // too.
  const std::string strings = testsupport::ReadBytes(root + "missionzkq_02.xml") +
                              testsupport::ReadBytes(root + "campaign.xml");
  std::vector<std::string> ids = {"ID_17", "M17_TIPS", EMissionKalen02::kObjective01, EMissionKalen02::kObjective02,
                                  "M02_tvkalen_superv_end01", "M02_tvkalen_superv_end02", "M02_tvkalen_hint_nachschub05",
                                  "M02_tvkalen_hint_nachschub07"};
  for (int i = 0; i < EMissionKalen02::kHintCount; ++i) {
    char id[32];
    std::snprintf(id, sizeof(id), "M02_tvkalen_hint%02d", i);
    ids.emplace_back(id);
  }
  for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    char id[40];
    std::snprintf(id, sizeof(id), "M02_tvkalen_superv_obj%02d", i);
    ids.emplace_back(id);
  }
  for (const EMissionKalen02::SupplyRow& row : EMissionKalen02::kSupplyRows) ids.emplace_back(row.hint);
  // The mission is not started. The texts depend only on the failure reason, so setting that
  // number is enough to go through all seven.
  EMissionKalen02 mission;
  for (int32_t reason = 1; reason <= 7; ++reason) {
    mission.GetState().failureReason = reason;
    ids.emplace_back(mission.GetFailReasonText().ToNarrow().GetText());
    ids.emplace_back(mission.GetSupervisorFailText().ToNarrow().GetText());
  }
  // Several reasons and supply rows share a text, for instance "superv_fail02" for reasons 2, 3
  // and 4. Without the repeats each id is looked up once.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (const std::string& id : ids) {
    const std::string entry = "<string name=\"" + id + "\">";
    const size_t first = strings.find(entry);
    EXPECT_NE(first, std::string::npos) << id;
    // The second search begins one character after the first hit, so it can only find another
    // entry.
    if (first != std::string::npos) {
      EXPECT_EQ(strings.find(entry, first + 1), std::string::npos) << id << " twice";
    }
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// An object of the mission's map: its prototype (below "Prototypes/") and its place.
struct Kalen02MapObject {
  std::string prototype;
  // Kept as the text in the file. Places are compared for equality only, so no rounding comes into
  // it.
  std::string x, y;
};

// Objects by name. The pattern needs the attributes prototype, name, x and y next to each other in
// this order; an object written differently is skipped and would then be missed as "not on the
// map". If a name occurs twice, the first object stays, since emplace does not overwrite.
std::map<std::string, Kalen02MapObject> Kalen02MapObjects() {
  const std::string map = testsupport::ReadBytes(fs::path(ZUN_SOURCE_DIR) / "tools/maps/missions/missionzkq_02.xml");
  static const std::regex kObject(
      R"re(<Object prototype="mod:Prototypes/([^"]+)" name="([^"]+)" x="([^"]+)" y="([^"]+)")re");
  std::map<std::string, Kalen02MapObject> objects;
  for (auto it = std::sregex_iterator(map.begin(), map.end(), kObject); it != std::sregex_iterator(); ++it)
    objects.emplace((*it)[2].str(), Kalen02MapObject{(*it)[1].str(), (*it)[3].str(), (*it)[4].str()});
  return objects;
}

// Returns the first value found, or an empty string without the attribute. The space in front of
// the name keeps a longer attribute that ends the same way from matching.
std::string Kalen02Attribute(const std::string& text, const char* name) {
  std::smatch found;
  if (!std::regex_search(text, found, std::regex(std::string(" ") + name + "=\"([^\"]*)\""))) return {};
  return found[1].str();
}

// The largest morph weight a clip of a binary glTF file reaches (-1 without the clip).
float Kalen02ClipPeak(const std::string& bytes, const nlohmann::json& doc, const std::string& clip) {
  // A binary glTF file has a 12-byte header and then chunks with 8 bytes of length and type before
  // their data. The JSON length therefore stands at byte 12 and the JSON at byte 20; a JSON of
  // 1000 bytes puts the binary data at 20 + 1000 + 8 = 1028. Files under 28 bytes cannot hold this
  // frame.
  if (!doc.contains("animations") || bytes.size() < 28) return -1.0f;
  uint32_t jsonLength = 0;
  std::memcpy(&jsonLength, bytes.data() + 12, 4);
  const size_t binary = 20 + static_cast<size_t>(jsonLength) + 8;
  for (const nlohmann::json& animation : doc["animations"]) {
    if (animation["name"] != clip) continue;
    float peak = -1.0f;
    for (const nlohmann::json& sampler : animation["samplers"]) {
      // A sampler's output leads to an accessor and that to a buffer view; both offsets count from
      // the start of the binary data and may be left out, which means 0. The values are read as
      // packed 32-bit floats, the form of morph weights here.
      const nlohmann::json& accessor = doc["accessors"][sampler["output"].get<int>()];
      const nlohmann::json& view = doc["bufferViews"][accessor["bufferView"].get<int>()];
      const size_t start = binary + view.value("byteOffset", 0u) + accessor.value("byteOffset", 0u);
      for (size_t i = 0; i < accessor["count"].get<size_t>(); ++i) {
        float weight = 0.0f;
        // Checks the end of each value before copying it, so a file that is cut short gives -1 and
        // no read past its bytes.
        if (start + 4 * (i + 1) > bytes.size()) return -1.0f;
        std::memcpy(&weight, bytes.data() + start + 4 * i, 4);
        peak = std::max(peak, weight);
      }
    }
    return peak;
  }
  return -1.0f;
}

}  // namespace

// The fountains of the map are what the mission's scenes work on: the magma fountains are rock
// cones whose scrub catches fire, their lava stands in their craters with the clips "idle" (a
// bubbling dome) and "fountain" (the column thrown up high), the lava's spray, the gas jet and the
// flying sparks are effects with emitters of their own; the gas fountain's torn ground lies
// under its jet. A stand-in (a crate, a smoke signal) has none of this.
TEST(Kalen02Data, TheMapsFountainsAreTheFountainModelsWithTheirClipsAndEffects) {
  struct Part {
    const char* object;
    const char* prototype;
    std::vector<std::string> clips;  // each with the lowest peak weight ("fountain") or the highest ("idle")
    // Decides which checks apply: with a name the object is an effect, with null it has a model
    // file, and its clips and fire points are looked at.
    const char* emitter;
    bool burns;
  };
  const Part parts[] = {
      {"fountain01", "Objects/Misc/magmafountain01.zqp", {}, nullptr, true},
      {"fountain02", "Objects/Misc/magmafountain01.zqp", {}, nullptr, true},
      {"fountain01_lava", "Objects/Misc/lavafountain01.zqp", {"idle", "fountain"}, nullptr, false},
      {"fountain02_lava", "Objects/Misc/lavafountain01.zqp", {"idle", "fountain"}, nullptr, false},
      {"fountain01_pfx", "Objects/Effects/lavaspray01.zqp", {}, "lavaspray01", false},
      {"fountain02_pfx", "Objects/Effects/lavaspray01.zqp", {}, "lavaspray01", false},
      {"gas fountain", "Objects/Misc/gasfountain01.zqp", {}, nullptr, false},
      {"gasfountain01_pfx", "Objects/Effects/gasjet01.zqp", {}, "gasjet01", false},
      {"funkenflug01_pfx", "Objects/Effects/flyingsparks01.zqp", {}, "flyingsparks01", false},
      {"funkenflug02_pfx", "Objects/Effects/flyingsparks01.zqp", {}, "flyingsparks01", false},
      {"funkenflug03_pfx", "Objects/Effects/flyingsparks01.zqp", {}, "flyingsparks01", false},
  };
  const std::map<std::string, Kalen02MapObject> objects = Kalen02MapObjects();
  const fs::path source = fs::path(ZUN_SOURCE_DIR) / "media";
  for (const Part& part : parts) {
    // Adds the object's name to each failure message, since all parts run through the same checks.
    SCOPED_TRACE(part.object);
    const auto found = objects.find(part.object);
    ASSERT_NE(found, objects.end()) << "not on the map";
    const Kalen02MapObject& object = found->second;
    EXPECT_EQ(object.prototype, part.prototype);
    const std::string prototype = testsupport::ReadBytes(source / "Prototypes" / part.prototype);
    ASSERT_FALSE(prototype.empty()) << part.prototype;
    const std::string model = Kalen02Attribute(prototype, "ModelName");
    if (part.emitter != nullptr) {
      EXPECT_EQ(Kalen02Attribute(prototype, "isparticle"), "1");
      EXPECT_EQ(model, part.emitter);
      const std::string emitter = testsupport::ReadBytes(source / "Emitters" / (std::string(part.emitter) + ".xml"));
      // Effects end here; the checks below need a model file, which they do not have.
      EXPECT_NE(emitter.find("<layer>"), std::string::npos) << part.emitter << " has no emitter of its own";
      continue;
    }
    // A model of its own, written by the model tool.
    static const std::regex kModel(R"re(mod:Models/(.+)\.model)re");
    std::smatch name;
    ASSERT_TRUE(std::regex_match(model, name, kModel)) << model;
    // Prototypes are read from the source tree but models from the build's media folder, so the
    // models must have been built before this test runs.
    const fs::path glb = fs::path(ZUN_BUILD_MEDIA) / "Models" / (name[1].str() + ".glb");
    const std::string bytes = testsupport::ReadBytes(glb);
    const std::optional<nlohmann::json> doc = testsupport::ReadGltfJson(glb);
    ASSERT_TRUE(doc.has_value() && !doc->is_discarded()) << glb;
    std::set<std::string> listed;
    static const std::regex kAnimation(R"re(<animation name="([^"]+)")re");
    for (auto it = std::sregex_iterator(prototype.begin(), prototype.end(), kAnimation); it != std::sregex_iterator(); ++it)
      listed.insert((*it)[1].str());
    const std::set<std::string> clips = testsupport::GltfClipNames(*doc);
    for (const std::string& clip : part.clips) {
      // A clip needs both: the prototype has to list it and the model has to contain it. Either
      // one alone would leave the mission without the movement.
      EXPECT_TRUE(listed.count(clip)) << "the prototype does not play " << clip;
      EXPECT_TRUE(clips.count(clip)) << glb << " has no clip " << clip;
    }
    if (!part.clips.empty()) {
      // The lava bubbles low in "idle" and stands high in "fountain", both looping.
      EXPECT_LT(Kalen02ClipPeak(bytes, *doc, "idle"), 0.2f);
      EXPECT_GT(Kalen02ClipPeak(bytes, *doc, "fountain"), 0.8f);
      EXPECT_NE(prototype.find(R"(<animation name="fountain" mode="1")"), std::string::npos);
      EXPECT_NE(prototype.find(R"(<animation name="idle" mode="1")"), std::string::npos);
      // In the crater of its fountain.
      const std::string cone = std::string(part.object).substr(0, std::string(part.object).find("_lava"));
      ASSERT_TRUE(objects.count(cone));
      EXPECT_EQ(object.x, objects.at(cone).x);
      EXPECT_EQ(object.y, objects.at(cone).y);
    }
    // The search begins at the first fire point, so a material named earlier in the prototype does
    // not count. Without a fire point, find returns npos, which substr would reject with an
    // exception; the minimum turns it into the length, the rest is empty and so is the material.
    const std::string material = Kalen02Attribute(prototype.substr(std::min(prototype.find("<FireChild"), prototype.size())),
                                                  "Material");
    if (part.burns) {
      EXPECT_FALSE(material.empty()) << "no fire point";
      EXPECT_NE(material, "Concrete") << "its fire points cannot burn";
    } else {
      EXPECT_TRUE(material.empty()) << "has fire points";
    }
  }
}
