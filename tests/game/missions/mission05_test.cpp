// The fifth campaign mission (number 5) on a small harbour built in code: its failure table, the
// end check with achievement 5, the shared diver reserve, the drowning persons at the hint
// trigger, the objectives' counts with the removal correction, the new-unit hints by language,
// the rain's fade, and the save record with its two splash effects made again after a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission05.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/missions/objective_list.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;

// Records the hints and the supervisor messages apart.
class Mission05Test : public MissionScriptFixture {
 protected:
  // The recorders are registered before any mission starts, so every hint, message and popup lands
  // in `host` or `achievements`. A test that replaces `game_` halfway registers `host` again by
  // hand.
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetUpScripts({"Dive", "UseShears"});
    SetMissionAchievements(&achievements);
    ParticleManager::Create();
  }
  // The particle manager goes first and the base fixture last. The achievements pointer is cleared
  // because the recorder is a member of this fixture and dies with it.
  void TearDown() override {
    ParticleManager::Destroy();
    SetMissionAchievements(nullptr);
    TearDownScripts(EMission05::kMissionNumber);
    MissionFixture::TearDown();
  }

  // A diver (unless left out), one multi-purpose boat and a sunken car that nobody recovers.
  void BuildHarbour(bool withDiver = true) {
    // The role's `mIsDiver` flag makes the diver, not the squad role alone. Without a diver the
    // `diver` pointer keeps its previous value, so use it only after a call that adds one.
    if (withDiver) {
      diver = AddPerson("diver", PRT_SQUAD);
      diver->GetRole()->mIsDiver = true;
    }
    fmb = AddVehicle("FMB", EMission05::kTypeFMB);
    // The mission lists this car by itself when it starts: the save test finds it as the first
    // entry of `sunkenCars`, ahead of the one it pushes. Changing the name or dropping the car
    // shifts that count.
    AddVehicle("sunkencar1", 30);
  }
  // A hidden vehicle of the type waiting to be sent in as a reserve.
  EVehicle* AddWaiting(int32_t type) {
    // The name is built from the type alone, so two waiting vehicles of one type share a name and
    // can be told apart only by their pointers or ids.
    EVehicle* vehicle = AddVehicle(("waiting" + std::to_string(type)).c_str(), type);
    vehicle->mNoAutoDeploy = true;
    vehicle->Hide();
    return vehicle;
  }
  // A vehicle from `AddWaiting` has no actions, so any entry in its action list means that it was
  // sent in. This tells nothing about a vehicle that was given actions in another way.
  static bool Dispatched(EVehicle& vehicle) { return vehicle.GetActionList().GetCount() > 0; }

  // The mission started (the session owns it), and with `throughIntro` its intro flight ended
  // (the objectives added).
  EMission05* Start(bool throughIntro = true) {
    auto* mission = new EMission05();
    mission->StartMission();
    // Calling the handler directly ends the intro without flying the camera. Until then
    // `UpdateObjectives` answers 0 whatever the state, so a test of the end check must come past
    // this point.
    if (throughIntro) mission->OnCameraMoveFinished();
    return mission;
  }
  // Looks at the hints only and compares whole, case-sensitive names. Supervisor messages are kept
  // in `host.messages` and the tests count them there.
  size_t Count(const std::string& hint) const { return std::count(host.hints.begin(), host.hints.end(), hint); }

  // Builds a square whose lower corner is (x0, y0), not its centre: 4900, 4900 with size 200 is
  // centred on (5000, 5000). The zone must stand before the mission starts, as the mission looks
  // up its whirlpool by name and stores the id.
  VirtualObject* AddZone(const char* name, float x0, float y0, float size) {
    auto* zone = static_cast<VirtualObject*>(scene_->AddActor(new VirtualObject(), false));
    zone->SetName(BLString(name).ToWide());
    zone->mPolygon->mRecordUndo = false;
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, 0.0f}, eng::Vec3{x0 + size, y0, 0.0f},
                               eng::Vec3{x0 + size, y0 + size, 0.0f}, eng::Vec3{x0, y0 + size, 0.0f}})
      zone->mPolygon->AddPoint(p, false);
    zone->mHeight = 400.0f;
    zone->Refresh();
    return zone;
  }

  // Both recorders collect over the whole test, so a loop over cases clears whichever lists it
  // counts before the next case.
  missiontest::RecordingHintHost host;
  missiontest::RecordingAchievements achievements;
  // Borrowed pointers into the current scene. They dangle once `scene_` is reset, until
  // `BuildHarbour` sets them again.
  EPerson* diver = nullptr;
  EVehicle* fmb = nullptr;
};

// --- Failure and success -------------------------------------------------------------------

TEST_F(Mission05Test, TheFailuresComeInTheirOrderAndAWreckedLastBoatFailsThoughItsTransporterIsSent) {
  // One row sets up up to three causes of failure at once and names the one that must win. A
  // `reason` of 0 stands for a mission that goes on.
  struct Case {
    const char* what;
    bool diver;
    int32_t civilDeaths;
    bool wreckBoat;
    int32_t reason;
    const char* reasonText;
  };
  // The rows fix the rank and the limit. With no diver, eight deaths and a wrecked boat the answer
  // is reason 1; with a diver it is 2; with seven deaths the boat's loss gives 3. Seven deaths
  // alone fail nothing, so the limit lies at eight.
  const Case cases[] = {
      {"no diver on the map", false, 0, false, 1, "TOO_MANY_UNITS_INJURED"},
      {"no diver outranks the deaths", false, 8, true, 1, "TOO_MANY_UNITS_INJURED"},
      {"eight civilians dead", true, 8, true, 2, "TOO_MANY_DIED"},
      {"seven civilians dead and the boat wrecked", true, 7, true, 3, "TOO_MANY_SQUAD_VEHICLES_DESTROYED"},
      {"seven civilians dead", true, 7, false, 0, "UNKNOWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildHarbour(c.diver);
    // The reserve stands ready so that the wreck can send it. The boat's loss must fail the
    // mission even though this transporter is already on its way.
    EVehicle* transporter = AddWaiting(EMission05::kTypeTFMB);
    EMission05* mission = Start(false);
    // Nothing is decided before the intro has ended.
    EXPECT_EQ(mission->UpdateObjectives(), 0);
    mission->OnCameraMoveFinished();
    mission->SetCounter("Civil deaths", c.civilDeaths);
    if (c.wreckBoat) {
      // The handler is called without really destroying the boat, which is enough for the mission
      // to send the reserve, give its hint and count the boat as lost.
      mission->OnVehicleWrecked(fmb);
      EXPECT_TRUE(Dispatched(*transporter));
      EXPECT_EQ(Count("HINT_M05_SUPPLY_02"), 1u);
    }
    // The result is 0 while the mission goes on, 1 when it is won and 2 when it has failed.
    EXPECT_EQ(mission->UpdateObjectives(), c.reason == 0 ? 0 : 2);
    EXPECT_EQ(mission->GetState().failReason, c.reason);
    EXPECT_EQ(mission->GetFailReasonText(), BLString(c.reasonText).ToWide());
    // Each case gets a fresh world. The game, which owns the mission, goes before the scene its
    // actors live in, and the new scene is made before the new game. The hints are cleared because
    // each case expects exactly one supply hint.
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
    host.hints.clear();
  }
}

// Losses in the whirlpool decide whether the achievement is due. Only when it is due and not yet
// held does the win wait, so that the popup can be shown first.
TEST_F(Mission05Test, TheEndCheckWinsAtOnceAfterALossOrWithTheAchievementHeldElseWaitsForItsPopup) {
  struct Case {
    const char* what;
    int32_t personsLost;
    int32_t diversLost;
    bool achievedBefore;
    bool waitsForPopup;
  };
  const Case cases[] = {
      {"a person lost in the whirlpool", 1, 0, false, false},
      {"a diver lost in the whirlpool", 0, 1, false, false},
      {"nobody lost, achievement 5 new", 0, 0, false, true},
      {"nobody lost, achievement 5 held", 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    achievements.unlocked.clear();
    achievements.popups.clear();
    // An achievement held from before is simulated by listing it as unlocked before the mission
    // starts. The popup list stays empty, so a later entry there can come only from this mission.
    if (c.achievedBefore) achievements.unlocked.push_back(EMission05::kAchievement);
    BuildHarbour();
    EMission05* mission = Start();
    // The losses are written straight into the state. One lost person or one lost diver is enough
    // to forfeit the achievement, and the two are counted apart.
    mission->GetState().personsLost = c.personsLost;
    mission->GetState().diversLostInWhirlpool = c.diversLost;
    // The sunken car stays in the water: objectives 01 and 03 are not required.
    if (!c.waitsForPopup) {
      EXPECT_EQ(mission->UpdateObjectives(), 1);
      EXPECT_TRUE(achievements.popups.empty());
    } else {
      // The first update unlocks the achievement and asks for the popup, the second must only
      // wait. The lists compared below hold exactly one entry each, so a second request would show
      // up there.
      EXPECT_EQ(mission->UpdateObjectives(), 0);
      EXPECT_EQ(mission->UpdateObjectives(), 0);
      EXPECT_EQ(achievements.unlocked, std::vector<int32_t>{EMission05::kAchievement});
      EXPECT_EQ(achievements.popups, std::vector<int32_t>{EMission05::kAchievement});
      // This callback releases the win. Without it the mission would keep answering 0, as the two
      // updates before show.
      mission->OnAchievementsShown();
      EXPECT_EQ(mission->UpdateObjectives(), 1);
    }
    EXPECT_FALSE(mission->GetObjectives().IsSolved(EMission05::kObjective01));
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
  }
}

// --- Reserves ------------------------------------------------------------------------------

TEST_F(Mission05Test, DiverInjuriesAndDeathsShareOneReserveThatComesOnce) {
  // The shared reserve must react to whichever comes first, so both orders are played against the
  // same expectations.
  struct Case {
    const char* what;
    bool firstDies;
  };
  for (const Case& c : {Case{"injured first", false}, Case{"dead first", true}}) {
    SCOPED_TRACE(c.what);
    BuildHarbour();
    EPerson* second = AddPerson("diver 2", PRT_SQUAD);
    second->GetRole()->mIsDiver = true;
    // Two identical reserves wait, so that a second dispatch would have a vehicle to send. With
    // only one waiting, the check on `rw2` could not tell a reserve that comes once from one that
    // has run out.
    EVehicle* rw = AddWaiting(EMission05::kTypeRW);
    EVehicle* rw2 = AddWaiting(EMission05::kTypeRW);
    EMission05* mission = Start();
    if (c.firstDies)
      mission->OnPersonDied(diver);
    else
      mission->OnPersonInjured(diver);
    EXPECT_EQ(Count("HINT_M03D_SUPPLY_11"), 1u);
    EXPECT_TRUE(Dispatched(*rw));
    // The first diver's hook ends with the reserve: no squad-injury hint yet.
    EXPECT_EQ(Count("HINT_M05_00"), 0u);
    // The second diver is hurt and then dies. Neither event may call the reserve again, and the
    // two together give the ordinary squad hint once.
    mission->OnPersonInjured(second);
    mission->OnPersonDied(second);
    EXPECT_EQ(Count("HINT_M03D_SUPPLY_11"), 1u);
    EXPECT_FALSE(Dispatched(*rw2));
    EXPECT_EQ(Count("HINT_M05_00"), 1u);
    // Each handler lowers only its own count, starting from two divers. Injured first: two
    // injuries and one death leave 0 unhurt and 1 alive. Dead first: one injury and two deaths
    // leave 1 unhurt and 0 alive, so a death does not lower the unhurt count.
    EXPECT_EQ(mission->GetState().diversUnhurt, c.firstDies ? 1 : 0);
    EXPECT_EQ(mission->GetState().diversAlive, c.firstDies ? 0 : 1);
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
    host.hints.clear();
  }
}

// --- Triggers and hints --------------------------------------------------------------------

TEST_F(Mission05Test, ADrowningPersonAtTheHintTriggerIsListedOnceAndOnlyDrowningPersonsCount) {
  BuildHarbour();
  EPerson* first = AddPerson("drifting", PRT_DROWNING);
  EPerson* second = AddPerson("drifting 2", PRT_DROWNING);
  // The civilian differs from the other two in role only, so his absence from the list shows that
  // the trigger filters by role.
  EPerson* swimmer = AddPerson("civilian", PRT_CIVILIAN);
  EMission05* mission = Start();
  for (int i = 0; i < 2; ++i) mission->OnTrigger("hint_08a_trigger", first);
  mission->OnTrigger("HINT_08A_TRIGGER", swimmer);
  mission->OnTrigger("hint_08a_trigger", second);
  mission->OnTrigger("hint_08a_trigger", second);
  // The list holds ids in the order of the first arrival. Five trigger calls leave two entries:
  // the repeats are dropped by id and the civilian by role.
  EXPECT_EQ(mission->GetState().triggeredDrowning, (std::vector<int32_t>{first->GetId(), second->GetId()}));
  // The first listed person gives the `08a` hint and the next one `08b`. Repeated entries give
  // neither, so a person who stays in the zone does not use up the second hint.
  EXPECT_EQ(Count("HINT_M05_08a"), 1u);
  EXPECT_EQ(Count("HINT_M05_08b"), 1u);
}

// German gets one supervisor message, English three hints. Comparing the whole lists also proves
// that the start itself adds no other hint or message.
TEST_F(Mission05Test, TheNewUnitHintsFollowTheLanguageAndComeOnce) {
  struct Case {
    const char16_t* language;
    std::vector<std::string> hints;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {u"de", {}, {"HINT_M05_NEW_UNIT_01"}},
      {u"en", {"HINT_M05_NEW_UNIT_01", "HINT_M05_NEW_UNIT_02", "HINT_M05_NEW_UNIT_03"}, {}},
  };
  // The language is a global variable that outlives the test, so its value is put back at the end;
  // otherwise later tests would run in the last case's language.
  const BLWString before = s_language.GetWString();
  for (const Case& c : cases) {
    s_language.SetWString(BLWString(c.language));
    host.hints.clear();
    host.messages.clear();
    EMission05* mission = Start();
    // The end of a cut-scene is reported twice, as a mission may have more than one. The second
    // report must add nothing to either list.
    mission->OnCutsceneEnd();
    mission->OnCutsceneEnd();
    EXPECT_EQ(host.hints, c.hints);
    EXPECT_EQ(host.messages, c.messages);
  }
  s_language.SetWString(before);
}

// --- Objectives ----------------------------------------------------------------------------

TEST_F(Mission05Test, TheInjuredObjectiveCountsTheRemovalCorrectionOnceAndTheDrowningObjectiveCloses) {
  BuildHarbour();
  AddPerson("ertrunkener01", PRT_DROWNING);
  EMission05* mission = Start(false);
  // A new mission starts without a correction.
  EXPECT_EQ(mission->GetRemovalCorrection(), 0);
  mission->OnCameraMoveFinished();
  // A reference into the mission's own state: values written through it are seen by the next
  // update, and changes the mission makes show up here.
  EMission05::State& s = mission->GetState();
  EXPECT_EQ(s.personsToRescue, 1);
  EObjectiveList& objectives = mission->GetObjectives();
  // One hurt person waits, but the mission itself hurt him: the objective counts him cared for.
  mission->SetCounter("Person injuries", 1);
  // The injured counter says one person still waits. The correction of 1 added next cancels him
  // out, so the first update sees nobody left to care for and solves the objective.
  mission->SetCounter("Injured Persons", 1);
  mission->AddRemovalCorrection(1);
  mission->UpdateObjectives();
  EXPECT_TRUE(objectives.IsSolved(EMission05::kObjective04));
  // The update uses the correction up. It counts for a single update only, which is why the next
  // one, with the same counters, opens the objective again.
  EXPECT_EQ(mission->GetRemovalCorrection(), 0);
  EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), "HINT_M05_OBJ_02a"), 1);
  // Without the correction he is one to care for again.
  mission->UpdateObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMission05::kObjective04));
  EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), "HINT_M05_OBJ_02b"), 1);
  // The drowning objective stays while someone is to be rescued, and goes once everyone to
  // rescue is lost.
  mission->SetCounter("Drowning", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(s.drowningClosed);
  mission->SetCounter("Drowning", 0);
  // One person was to be rescued and one is now lost, with nobody left in the water: 1 - 1 leaves
  // no one to save. The objective is then taken off the list, not marked as solved, so `Find`
  // returns null.
  s.personsLost = 1;
  mission->UpdateObjectives();
  EXPECT_TRUE(s.drowningClosed);
  EXPECT_EQ(objectives.Find(EMission05::kObjective06), nullptr);
}

// --- Rain ----------------------------------------------------------------------------------

TEST_F(Mission05Test, TheRainFadesOverItsDurationAndADurationOfZeroEndsItAtOnce) {
  // Zero is the edge case of a fade measured against its duration: it must end in the first tick
  // with the rain fully off.
  struct Case {
    float duration;
    bool finished;
  };
  for (const Case& c : {Case{0.0f, true}, Case{60.0f, false}}) {
    SCOPED_TRACE(c.duration);
    // Set before the start because the mission takes the rain's strength at that moment as the
    // fade's starting point. It is set again for each case, since the first one leaves the rain at
    // 0.
    scene_->mRain->SetIntensity(0.8f);
    EMission05* mission = Start();
    EMission05::State& s = mission->GetState();
    EXPECT_FLOAT_EQ(s.rainStart, 0.8f);
    s.rainDuration = c.duration;
    // One tick is a twentieth of a second, so a fade of 60 seconds takes 1200 ticks. A single tick
    // may lower the rain only a little, and the test asks just for a value strictly between 0 and
    // 0.8.
    mission->Tick();
    EXPECT_EQ(s.rainFinished, c.finished);
    if (c.finished) {
      EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.0f);
    } else {
      EXPECT_GT(scene_->mRain->GetIntensity(), 0.0f);
      EXPECT_LT(scene_->mRain->GetIntensity(), 0.8f);
    }
  }
}

// --- Save data -----------------------------------------------------------------------------

TEST_F(Mission05Test, ASaveWithBothSplashesLoadsWithTwoNewEffectsAndSavesAgainToTheSameBytes) {
  // A splash effect that keeps running, in a data folder of its own.
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission05");
  ASSERT_FALSE(folder.empty());
  const testsupport::fs::path data = folder / "data";
  // The effect's file must be in place, and its folder mounted as `base:`, before the splashes are
  // created below.
  testsupport::WriteBytes(data / "Emitters" / "splash.xml",
                          "<?xml version=\"1.0\" ?><effect version=\"0.1\"><layer><birthrate value=\"10.0\" />"
                          "<lifetime time=\"1.0\" variation=\"0.0\" /><Type Type=\"1\" /><Enabled Enabled=\"1\" />"
                          "</layer></effect>");
  FSDeviceBase base;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  BuildHarbour();
  // The square runs from (1000, 2000) with a side of 400, so its centre is (1200, 2200). The
  // captured boat's splash must come back there after the load.
  VirtualObject* whirlpool = AddZone("strudel", 1000.0f, 2000.0f, 400.0f);
  EVehicle* boat = AddVehicle("FLB", EMission05::kTypeFLB);
  boat->mPosition = {300.0f, 400.0f, 0.0f};
  EMission05* mission = Start();
  EMission05::State& s = mission->GetState();
  EXPECT_EQ(s.whirlpool, whirlpool->GetId());
  // The collision splash is placed at this boat when the game is loaded, so the record needs the
  // boat's id as well as the note that a splash was running. The position 300, 400 is checked
  // below.
  s.collisionBoat = boat->GetId();
  s.collisionBoatRecorded = true;
  // The entries are written by hand with distinct values, so that a field stored in the wrong
  // order or left out would show after the load.
  s.sunkenCars.push_back({77, BLWString(u"sunkencar9"), 78, true});
  s.shipPersons.push_back({79, BLWString(u"SCHIFFertrunkener2")});
  s.highrisePersons.push_back({80, 81});
  s.rainIntensity = 0.25f;
  ASSERT_NE(mission->GetCapturedSplash().Create(), nullptr);
  ASSERT_NE(mission->GetCollisionSplash().Create(), nullptr);
  // A correction belongs to the next update only and is not part of the record: the loaded mission
  // starts at 0. The byte comparison below agrees, as the first save was made with 2 pending and
  // the second with none.
  mission->AddRemovalCorrection(2);

  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));
  EXPECT_TRUE(s.capturedSplashRunning);
  EXPECT_TRUE(s.collisionSplashRunning);

  // The session's next mission takes the place of this one.
  auto* loaded = static_cast<EMission05*>(CreateMission(EMission05::kMissionNumber));
  // From here on `mission` and its state reference `s` must not be used: the session has put the
  // new mission in their place.
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  EXPECT_EQ(loaded->GetRemovalCorrection(), 0);
  EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.25f);
  const ParticleEffect* captured = loaded->GetCapturedSplash().Get();
  const ParticleEffect* collision = loaded->GetCollisionSplash().Get();
  ASSERT_NE(captured, nullptr);
  ASSERT_NE(collision, nullptr);
  // Both effects are new objects; only their places are derived again, one from the zone's centre
  // and one from the boat's position.
  const eng::Vec4 centre = whirlpool->GetCenter();
  EXPECT_FLOAT_EQ(captured->GetPosition().x, centre.x);
  EXPECT_FLOAT_EQ(captured->GetPosition().y, centre.y);
  EXPECT_FLOAT_EQ(collision->GetPosition().x, 300.0f);
  EXPECT_FLOAT_EQ(collision->GetPosition().y, 400.0f);
  const EMission05::State& l = loaded->GetState();
  // One car comes from the harbour and one was pushed by hand, in that order, which is why the
  // hand-written one is read at index 1.
  ASSERT_EQ(l.sunkenCars.size(), 2u);
  EXPECT_EQ(l.sunkenCars[1].name, BLWString(u"sunkencar9"));
  EXPECT_TRUE(l.sunkenCars[1].ashore);
  ASSERT_EQ(l.shipPersons.size(), 1u);
  EXPECT_EQ(l.shipPersons[0].name, BLWString(u"SCHIFFertrunkener2"));
  EXPECT_EQ(l.highrisePersons.size(), 1u);
  EXPECT_TRUE(l.objectivesCreated);
  ASSERT_TRUE(Save(*loaded, again));
  // Saving the loaded mission must reproduce the record byte for byte. This also covers the fields
  // that are not compared one by one above.
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  // A record cut short fails and leaves the running mission as it was.
  const std::string bytes = testsupport::ReadBytes(first);
  // Dropping the last four bytes lets nearly the whole record be read before the failure. That is
  // the hard case for a load that must leave the mission untouched.
  testsupport::WriteBytes(folder / "cut", bytes.substr(0, bytes.size() - 4));
  // A mark set after the good load. If the failing load wrote its values straight into the running
  // mission, the 9 would be overwritten.
  loaded->GetState().carDives = 9;
  EXPECT_FALSE(Load(*loaded, (folder / "cut").string()));
  EXPECT_EQ(loaded->GetState().carDives, 9);
  testsupport::RemoveTree(folder);
}

// A game saved in the ship's cut-scene, in the camera's move to the ship or in the hold there: the
// camera's cut-scene mode and the list of timers it paused are not stored, so the timers came back
// paused for good and the hold's end found no cut-scene to end. Loaded, the cut-scene begins
// again in the first tick, holding the timers, the move is played again, the hold runs, and its
// end plays the ship's hints and lets the timers run again.
TEST_F(Mission05Test, ALoadInTheShipsCutsceneBeginsItAgainAndTheTimersItHeldRunAfterIt) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission05-cutscene");
  ASSERT_FALSE(folder.empty());
  // An application clock the test moves on, so that the cinema bars slide out.
  struct SteppedClock : GameCameraHost {
    // The camera measures its bars by the application's time and not by mission ticks, so the test
    // needs a clock of its own to get past them.
    double GetAppTime() const override { return now; }
    double now = 100.0;
  } steppedClock;
  SetGameCameraHost(&steppedClock);
  BuildHarbour();
  struct Case {
    const char* what;
    bool inHold;
  };
  const Case cases[] = {{"saved in the move to the ship", false}, {"saved in the hold at the ship", true}};
  for (const Case& c : cases) {
    EMission05* mission = Start();
    // This timer is the witness for all that were held: it runs before the cut-scene, is paused
    // within it and stored so, and must run again at the end.
    ASSERT_TRUE(mission->GetTimers().IsRunning("Hint02Time")) << c.what;
    mission->BeginShipCutscene();
    ASSERT_TRUE(mission->GetCameraController()->IsActive()) << c.what;
    EXPECT_TRUE(mission->GetTimers().IsPaused("Hint02Time")) << c.what;
    // The same callback that ended the intro now ends the move to the ship and starts the hold.
    if (c.inHold) mission->OnCameraMoveFinished();
    const std::string file = (folder / (c.inHold ? "hold" : "move")).string();
    ASSERT_TRUE(Save(*mission, file)) << c.what;

    auto* loaded = static_cast<EMission05*>(CreateMission(EMission05::kMissionNumber));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(Load(*loaded, file)) << c.what;
    GameCamera* camera = loaded->GetCameraController();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->IsActive()) << c.what << ": a loaded camera is in no cut-scene";
    EXPECT_TRUE(loaded->GetTimers().IsPaused("Hint02Time")) << c.what << ": stored paused";
    // The load itself leaves the camera idle; the first tick begins the cut-scene again. Only then
    // is there something whose end can release the paused timers.
    loaded->Tick();
    EXPECT_TRUE(camera->IsActive()) << c.what;
    EXPECT_TRUE(loaded->GetTimers().IsPaused("Hint02Time")) << c.what << ": held by the cut-scene";
    // Saved during the move, the hold has not begun, so the move must end once more before its
    // timer runs. Saved during the hold, the timer already runs after the tick and no callback is
    // needed.
    if (!c.inHold) {
      EXPECT_FALSE(loaded->GetTimers().IsRunning("Timer_Cutscene01Waiting")) << c.what;
      loaded->OnCameraMoveFinished();
    }
    EXPECT_TRUE(loaded->GetTimers().IsRunning("Timer_Cutscene01Waiting")) << c.what;
    // The cut-scene pauses the other timers but must leave this one running, because its end is
    // what finishes the cut-scene.
    EXPECT_FALSE(loaded->GetTimers().IsPaused("Timer_Cutscene01Waiting")) << c.what << ": the hold runs";
    // Both cases share one hint list that is not cleared, so the check asks for one more than
    // before and not for a total of one.
    const size_t before = Count("HINT_M05_13");
    // The hold's end; the bars gone, the cut-scene is over.
    loaded->OnTimer("Timer_Cutscene01Waiting", 12.0f);
    EXPECT_EQ(Count("HINT_M05_13"), before + 1) << c.what;
    // Thirty seconds pass at once, enough for the bars to leave. The camera notices this only in
    // its own `Update`, and it is there that the cut-scene ends and the timers are released.
    steppedClock.now += 30.0;
    camera->Update();
    EXPECT_FALSE(camera->IsActive()) << c.what;
    EXPECT_FALSE(loaded->GetTimers().IsPaused("Hint02Time")) << c.what << ": runs again";
    EXPECT_TRUE(loaded->GetTimers().IsRunning("Hint02Time")) << c.what;
  }
  // The clock is a local object, so the global pointer to it must be cleared before the test
  // returns.
  SetGameCameraHost(nullptr);
  testsupport::RemoveTree(folder);
}

// --- Incidents -----------------------------------------------------------------------------

TEST_F(Mission05Test, TheShipSinksByItsSpeedStopsItsSmokeAndTakesTheObjectiveAtItsDepth) {
  BuildHarbour();
  missiontest::NamedUnit* ship = AddUnit(AK_OBJECT, "sinkingShip", 1000.0f, 1000.0f);
  missiontest::NamedUnit* smoke = AddUnit(AK_OBJECT, "schiffeffekt", 1000.0f, 1000.0f);
  EPerson* aboard = AddPerson("SCHIFFertrunkener2", PRT_CIVILIAN);
  EPerson* lifted = AddPerson("SCHIFFertrunkener1", PRT_CIVILIAN);
  EPerson* drowning = AddPerson("SCHIFFertrunkener3", PRT_DROWNING);
  // All three stand at the ship's own place, so position cannot explain why they are treated
  // differently below; only the role and the rope rescue can.
  for (EPerson* person : {aboard, lifted, drowning}) person->mPosition = {1000.0f, 1000.0f, 0.0f};
  EMission05* mission = Start();
  EMission05::State& s = mission->GetState();
  EXPECT_EQ(s.sinkingShip, ship->GetId());
  EXPECT_EQ(s.shipEffects, std::vector<int32_t>{smoke->GetId()});
  ASSERT_NE(mission->GetObjectives().Find(EMission05::kObjective05), nullptr);
  // Marks this person as the one last taken up by the rope, without playing the helicopter's
  // action. He must neither sink with the ship nor get the order to jump.
  s.lastRopeLifted = lifted->GetId();
  mission->OnTimer("SinkingShipTime", 0.0f);
  // The expected depth is taken relative to this value, since the timer's handler has already run
  // and the ship need not be at 0.
  const float start = ship->mHeightOffset;
  // Twenty ticks are one second of game time: the ship goes down by its speed.
  for (int i = 0; i < 20; ++i) mission->Tick();
  EXPECT_NEAR(ship->mHeightOffset, start - s.shipSinkingSpeed, 0.01f);
  EXPECT_TRUE(s.jumpPhaseStarted);
  // The persons on board wait, then jump; the one lifted off does not. The one already in the
  // water is not taken down with the ship.
  EXPECT_TRUE(aboard->HasActionTag("jumpIntoWater"));
  EXPECT_FALSE(lifted->HasActionTag("jumpIntoWater"));
  EXPECT_FLOAT_EQ(drowning->mHeightOffset, 0.0f);
  EXPECT_FLOAT_EQ(lifted->mHeightOffset, 0.0f);
  EXPECT_LT(aboard->mHeightOffset, 0.0f);
  // The depth is set by hand to save hundreds of ticks. One tick from -1099.5 stops the smoke, and
  // one from -1250 declares the ship sunk and drops its objective, so the two events have depths
  // of their own.
  ship->SetHeightOffset(-1099.5f);
  mission->Tick();
  EXPECT_TRUE(s.shipEffectsStopped);
  ship->SetHeightOffset(-1250.0f);
  mission->Tick();
  EXPECT_TRUE(s.shipSunk);
  EXPECT_FALSE(s.shipSinking);
  EXPECT_EQ(mission->GetObjectives().Find(EMission05::kObjective05), nullptr);
}

// A diver is booked as a squad death and in a count of his own; a drowning person as a civil
// death, a lost person and a removal correction. Boats are not killed at the path's end but passed
// to the list of caught boats.
TEST_F(Mission05Test, TheWhirlpoolsPathEndsBookDiversAndOthersApartAndHandCaughtBoatsOn) {
  struct Case {
    const char* what;
    bool diver;
    int32_t lost;
    int32_t diversLost;
    int32_t correction;
  };
  for (const Case& c : {Case{"a diver", true, 0, 1, 0}, Case{"a drowning person", false, 1, 0, 1}}) {
    SCOPED_TRACE(c.what);
    BuildHarbour();
    EPerson* victim = c.diver ? diver : AddPerson("ertrunkener01", PRT_DROWNING);
    missiontest::NamedUnit* path = AddUnit(AK_OBJECT, "strudel", 0.0f, 0.0f);
    EMission05* mission = Start();
    // The answer differs by what arrived: 1 for a person, 3 for a boat known as unloaded, and 0
    // for a boat the mission does not know.
    EXPECT_EQ(mission->OnPathEnd(path, victim), 1);
    const EMission05::State& s = mission->GetState();
    EXPECT_EQ(s.personsLost, c.lost);
    EXPECT_EQ(s.diversLostInWhirlpool, c.diversLost);
    EXPECT_EQ(mission->GetRemovalCorrection(), c.correction);
    // A lost diver leaves the mission's list of divers. In the other case the harbour's diver is
    // unharmed and must still be listed.
    EXPECT_EQ(s.divers.empty(), c.diver);
    EXPECT_LE(victim->mLife, 0.0f);
    EXPECT_EQ(mission->GetCounter(c.diver ? "Squad deaths" : "Civil deaths"), 1);
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
  }
  BuildHarbour();
  EVehicle* unloaded = AddVehicle("unloaded", EMission05::kTypeFMB);
  EVehicle* other = AddVehicle("other", EMission05::kTypeFMB);
  missiontest::NamedUnit* boatPath = AddUnit(AK_OBJECT, "STRUDEL_FMB", 0.0f, 0.0f);
  EMission05* mission = Start();
  mission->OnBoatUnloaded(unloaded);
  // A boat may be reported as unloaded more than once, but is listed once. A second entry would
  // stay behind after the hand-over checked below.
  mission->OnBoatUnloaded(unloaded);
  EXPECT_EQ(mission->GetState().unloadedBoats, std::vector<int32_t>{unloaded->GetId()});
  // `other` has the same type and ends the same path, but was never reported as unloaded. The list
  // decides, not the type.
  EXPECT_EQ(mission->OnPathEnd(boatPath, other), 0);
  EXPECT_EQ(mission->OnPathEnd(boatPath, unloaded), 3);
  EXPECT_TRUE(mission->GetState().unloadedBoats.empty());
  EXPECT_EQ(mission->GetState().caughtBoats, std::vector<int32_t>{unloaded->GetId()});
}

// Before the collision the ship gets answer 1 for a plain object or a boat and 0 for a car.
// Afterwards even a plain object gets 4. A rammed boat also starts a timer, and the collision
// itself happens only when that runs out.
TEST_F(Mission05Test, TheCollidingShipPassesUntilItRamsABoatAndStopsAfterwards) {
  struct Case {
    const char* what;
    int32_t obstacleType;  // -1: a plain object
    int32_t answer;
    float timer;           // the collision timer's seconds, 0 for none
  };
  const Case cases[] = {
      {"a plain object before the collision", -1, 1, 0.0f},
      {"a car", 30, 0, 0.0f},
      {"a fire-fighting boat", EMission05::kTypeFLB, 1, 3.0f},
      {"a multi-purpose boat", EMission05::kTypeFMB, 1, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildHarbour();
    EVehicle* ship = AddVehicle("collidingShip", 0);
    EGenericObject* obstacle =
        c.obstacleType < 0 ? static_cast<EGenericObject*>(AddUnit(AK_OBJECT, "rock", 0.0f, 0.0f))
                           : AddVehicle("obstacle", c.obstacleType);
    EMission05* mission = Start();
    EXPECT_EQ(mission->OnMoveCollision(ship, obstacle, 0), c.answer);
    // Only the ship as the mover is handled. The same obstacle met by the harbour's boat gets 0
    // and must not disturb what the first call recorded.
    EXPECT_EQ(mission->OnMoveCollision(fmb, obstacle, 0), 0) << "any other mover";
    const EMission05::State& s = mission->GetState();
    EXPECT_EQ(s.collisionBoatRecorded, c.timer > 0.0f);
    // Adding zero seconds serves to read the timer: the call returns its time, or -1 when there is
    // no such timer.
    EXPECT_FLOAT_EQ(mission->GetTimers().AddTime("CSCWB", 0.0f), c.timer > 0.0f ? c.timer : -1.0f);
    if (c.timer > 0.0f) {
      mission->OnTimer("CSCWB", c.timer);
      EXPECT_TRUE(s.collisionHappened);
      EXPECT_TRUE(s.explosionDone);
      // The same kind of object that was passed with answer 1 before the collision is now answered
      // with 4.
      EXPECT_EQ(mission->OnMoveCollision(ship, AddUnit(AK_OBJECT, "quay", 0.0f, 0.0f), 0), 4);
      // The explosion trigger stays quiet after the collision.
      mission->OnTrigger("explosion01", ship);
      EXPECT_FALSE(mission->GetCameraController()->IsShaking());
    } else {
      mission->OnTrigger("explosion01", ship);
      EXPECT_TRUE(mission->GetCameraController()->IsShaking());
    }
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
  }
}

// A rammed boat goes down by a twentieth of its speed each tick until it reaches the depth of its
// type. Then the mission books the people aboard and removes the boat.
TEST_F(Mission05Test, ACollisionBoatSinksToTheDepthOfItsTypeAndItsCrewIsBookedByRole) {
  struct Case {
    int32_t type;
    float depth;
    float speed;
  };
  for (const Case& c : {Case{EMission05::kTypeFLB, -1350.0f, 15.0f}, Case{EMission05::kTypeFMB, -1150.0f, 10.0f}}) {
    SCOPED_TRACE(c.type);
    BuildHarbour();
    EVehicle* boat = AddVehicle("rammed", c.type, 2);
    // The id is taken now because the boat is destroyed during the test, and the pointer cannot be
    // used for the lookup afterwards.
    const int32_t boatId = boat->GetId();
    EPerson* crew = AddPerson("crew", PRT_SQUAD);
    EPerson* guest = AddPerson("guest", PRT_CIVILIAN);
    boat->mPassengers = {crew->GetId(), guest->GetId()};
    EMission05* mission = Start();
    EMission05::State& s = mission->GetState();
    // The collision is written into the state by hand, so the sinking starts without the ship, the
    // timer or the explosion.
    s.collisionHappened = true;
    s.collisionBoat = boat->GetId();
    boat->SetHeightOffset(c.depth + 1.0f);
    mission->Tick();
    // The fire-fighting boat goes from -1349 by 15 / 20 = 0.75 to -1349.75, the multi-purpose boat
    // from -1149 by 10 / 20 = 0.5 to -1149.5. Both are still above their depth.
    EXPECT_NEAR(boat->mHeightOffset, c.depth + 1.0f - c.speed / 20.0f, 0.001f);
    EXPECT_NE(mission->GetCollisionSplash().Get(), nullptr);
    // Under the depth the next tick books the boat and takes it away (the boat is gone then).
    int ticks = 0;
    // One more tick brings the boats to -1350.5 and -1150, and the one after that books them, so
    // both cases count 2. The limit of ten keeps a boat that never finishes from hanging the test.
    for (; ticks < 10 && s.collisionBoat != -1; ++ticks) mission->Tick();
    EXPECT_EQ(ticks, c.speed / 20.0f >= 1.0f ? 1 : 2);
    EXPECT_EQ(s.collisionBoat, -1);
    EXPECT_EQ(scene_->FindVehicle(boatId), nullptr);
    // The two people are booked by role: the squad member as a squad death, the guest as a civil
    // one, together two deaths and two lost persons.
    EXPECT_EQ(mission->GetCounter("Squad deaths"), 1);
    EXPECT_EQ(mission->GetCounter("Civil deaths"), 1);
    EXPECT_EQ(mission->GetCounter("Person deaths"), 2);
    EXPECT_EQ(s.personsLost, 2);
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
  }
}

TEST_F(Mission05Test, TheHighRiseWavesComeOncePerPartSpareTheEvacuatedAndBothPartsDownTakeTheObjective) {
  BuildHarbour();
  missiontest::NamedUnit* a3 = AddUnit(AK_HOUSE, "hochhausapart3", 0.0f, 0.0f);
  missiontest::NamedUnit* b3 = AddUnit(AK_HOUSE, "hochhausbpart3", 100.0f, 0.0f);
  EPerson* inA = AddPerson("highriseAp", PRT_CIVILIAN);
  EPerson* inB = AddPerson("highriseBp", PRT_CIVILIAN);
  // This person shares the name of `inB`, so the evacuation can be told from the name only by the
  // id.
  EPerson* fetched = AddPerson("highriseBp", PRT_CIVILIAN);
  EMission05* mission = Start();
  EMission05::State& s = mission->GetState();
  ASSERT_EQ(s.highrisePersons.size(), 3u);
  EActionInfo rope;
  // Slot 1 of the action's data carries the id of the person being lifted. The start of the lift
  // already counts as the evacuation, before anyone is set down.
  rope.SetInt(1, fetched->GetId());
  EXPECT_EQ(mission->OnActionStart("EActionLiftWithRope", &rope), 0);
  EXPECT_EQ(s.evacuatedPerson, fetched->GetId());
  // The ignition is allowed both times; asking is merely the moment at which the wave starts. The
  // second question must not queue the wait and the tag again.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(mission->IsIgnitionAllowed(b3, nullptr));
  EXPECT_TRUE(s.highriseB3WaveStarted);
  EXPECT_FALSE(s.highriseA3WaveStarted);
  EXPECT_EQ(inB->GetActionList().GetCount(), 2) << "one wait and one tag, once";
  EXPECT_TRUE(inB->HasActionTag("becomeInjured"));
  EXPECT_FALSE(inA->HasActionTag("becomeInjured"));
  EXPECT_FALSE(fetched->HasActionTag("becomeInjured"));
  // The tag hurts the person once, counted as the mission's own doing.
  EXPECT_EQ(mission->OnTag(inB, "becomeInjured"), 1);
  EXPECT_EQ(mission->GetRemovalCorrection(), 1);
  // The repeated tag is still answered with 1, but the person is already hurt, so the correction
  // must not grow to 2. Otherwise one injured person too many would be subtracted.
  EXPECT_EQ(mission->OnTag(inB, "becomeInjured"), 1);
  EXPECT_EQ(mission->GetRemovalCorrection(), 1);
  // Burned down: the death waves, their hint once, and objective 07 goes with both parts.
  mission->OnObjectBurnedDown(b3);
  EXPECT_TRUE(inB->HasActionTag("becomeDead"));
  EXPECT_FALSE(fetched->HasActionTag("becomeDead"));
  ASSERT_NE(mission->GetObjectives().Find(EMission05::kObjective07), nullptr);
  // This part never had its ignition wave, yet burning down still brings its death wave. With both
  // parts gone the objective is dropped, while the hint given for the first part is not repeated.
  mission->OnObjectBurnedDown(a3);
  EXPECT_TRUE(inA->HasActionTag("becomeDead"));
  EXPECT_EQ(Count("HINT_M05_15"), 1u);
  EXPECT_EQ(mission->GetObjectives().Find(EMission05::kObjective07), nullptr);
  // The fetched person let down by the rope helicopter leaves the list.
  EActionInfo letDown;
  letDown.owner = AddVehicle("BH", EMission05::kTypeRopeHelicopter);
  // The end of the lift notes the rescue; only letting down by the helicopter takes the person off
  // the list, from 3 to 2, and sets the last lifted person back to -1.
  mission->OnActionEnd("EActionLiftWithRope", &rope);
  EXPECT_TRUE(s.ropeRescue);
  mission->OnActionEnd("EActionLetDownOnRope", &letDown);
  EXPECT_EQ(s.highrisePersons.size(), 2u);
  EXPECT_EQ(s.lastRopeLifted, -1);
}

TEST_F(Mission05Test, TheWhirlpoolCapturesNearBoatsPullsDiversAndSinksOneCaughtBoatATick) {
  BuildHarbour();
  AddZone("strudel", 4900.0f, 4900.0f, 200.0f);
  EVehicle* near = AddVehicle("near", EMission05::kTypeFMB);
  // The whirlpool's centre is (5000, 5000), so the boat lies 500 away and the diver, at y 4000,
  // lies 1000 away. One is inside the inner radius, the other only in the reach of the pull.
  near->mPosition = {5000.0f, 4500.0f, 0.0f};
  near->mPlacement = 3;
  diver->mPosition = {5000.0f, 4000.0f, 0.0f};
  diver->mPlacement = 3;
  EVehicle* first = AddVehicle("caught 1", EMission05::kTypeFMB);
  EVehicle* second = AddVehicle("caught 2", EMission05::kTypeFMB);
  const int32_t firstId = first->GetId();
  const int32_t secondId = second->GetId();
  EMission05* mission = Start();
  EMission05::State& s = mission->GetState();
  // Only a boat reported as unloaded is handed on by the whirlpool's path, so the boat to be
  // captured is reported here as well.
  mission->OnBoatUnloaded(near);
  s.caughtBoats = {firstId, secondId};
  // A tenth above the -1150 at which this type of boat is done, so that both pass it in the same
  // first tick and compete for the next one.
  for (EVehicle* boat : {first, second}) boat->SetHeightOffset(-1149.9f);
  mission->Tick();
  // Within the inner radius the boat is captured, the diver (outside it) drifts a step closer.
  EXPECT_EQ(near->mPlacement, 0);
  EXPECT_EQ(Count("HINT_M05_11"), 1u);
  // The diver is south of the centre, so the pull raises his y by one step of the drift speed,
  // here a distance per tick.
  EXPECT_NEAR(diver->mPosition.y, 4000.0f + s.driftSpeedFMB, 0.01f);
  // Both caught boats went below the depth; one finishes per tick.
  EXPECT_EQ(s.caughtBoats.size(), 2u);
  // The boats finish in list order: the second tick removes the first boat from list and scene,
  // the third tick the other. Each is booked as a burnt vehicle, which makes 2 at the end.
  mission->Tick();
  EXPECT_EQ(s.caughtBoats, std::vector<int32_t>{secondId});
  EXPECT_EQ(scene_->FindVehicle(firstId), nullptr);
  mission->Tick();
  EXPECT_TRUE(s.caughtBoats.empty());
  EXPECT_EQ(mission->GetCounter("Burnt Vehicles"), 2);
}

}  // namespace
