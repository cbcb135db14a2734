// The sixth campaign mission (number 6) on a small square built in code: its failure order and
// the tuning file's limits, the result text, how hooligans count as taken, the fire and the
// injured objectives with their toggles, the reserves with their partner counters, the first
// wave's arrival, and the save record with its camera states, lists and once-flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/devices.h"
#include "game/actions/action.h"
#include "game/mission_scripts/mission06.h"
#include "game/missions/mission_factory.h"
#include "game/missions/objective_list.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;

// Hosts a game with peers, so that every mirrored sound start and stop is reported here.
class Mission06SoundLink final : public ESoundSessionLink {
 public:
  bool IsHostingPeers() const override { return true; }
  bool IsPeer() const override { return false; }
  void QueueNetEvent(const ESoundNetEvent& event) override { events.push_back(event); }
  std::vector<int32_t> Handles(int type) const {
    std::vector<int32_t> handles;
    for (const ESoundNetEvent& event : events)
      if (event.type == type) handles.push_back(event.handle);
    return handles;
  }
  std::vector<ESoundNetEvent> events;
};

// Records the hints and the supervisor messages apart.
// A plain object whose fire the test lights and puts out.
class BurningUnit final : public missiontest::NamedUnit {
 public:
  BurningUnit() : NamedUnit(AK_OBJECT) {}
  bool IsBurning() const override { return burning; }
  bool burning = false;
};

class Mission06Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetUpScripts({"Arrest"});
    SetMissionAchievements(&achievements);
  }
  void TearDown() override {
    SetMissionAchievements(nullptr);
    TearDownScripts(EMission06::kMissionNumber);
    MissionFixture::TearDown();
  }

  // Two hooligans among the demonstrators.
  void BuildSquare() {
    hooligan = AddPerson("rf", PRT_CIVILIAN);
    hooligan2 = AddPerson("rf", PRT_CIVILIAN);
    AddPerson("demo", PRT_CIVILIAN);
    AddPerson("demosign", PRT_CIVILIAN);
  }
  // A hidden vehicle of the type waiting to be sent in as a reserve.
  EVehicle* AddWaiting(int32_t type) {
    EVehicle* vehicle = AddVehicle(("waiting" + std::to_string(type)).c_str(), type);
    vehicle->mNoAutoDeploy = true;
    vehicle->Hide();
    return vehicle;
  }
  static bool Dispatched(EVehicle& vehicle) { return vehicle.GetActionList().GetCount() > 0; }
  BurningUnit* AddBurning(const char* name) {
    auto* unit = static_cast<BurningUnit*>(scene_->AddActor(new BurningUnit(), false));
    unit->SetName(BLString(name).ToWide());
    return unit;
  }

  // The mission started (the session owns it), through its intro flight and the game's start.
  EMission06* Start() {
    auto* mission = new EMission06();
    mission->StartMission();
    mission->OnCameraMoveFinished();
    mission->OnGameStarted();
    return mission;
  }
  // A fresh scene and game for the next row of a table.
  void Renew() {
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
    host.hints.clear();
    host.messages.clear();
  }
  size_t Hints(const std::string& hint) const { return std::count(host.hints.begin(), host.hints.end(), hint); }
  size_t Messages(const std::string& name) const {
    return std::count(host.messages.begin(), host.messages.end(), name);
  }

  missiontest::RecordingHintHost host;
  missiontest::RecordingAchievements achievements;
  EPerson* hooligan = nullptr;
  EPerson* hooligan2 = nullptr;
};

// --- Failure and result --------------------------------------------------------------------

TEST_F(Mission06Test, TheFailuresComeInTheirOrderAndOutrankAWinOnTheSameTick) {
  struct Case {
    const char* what;
    int32_t burningHouses;
    int32_t civilDeaths;
    int32_t squadDeaths;
    bool hooliganEscaped;
    bool plundererEscaped;
    int32_t reason;
    const char* reasonText;
    const char* supervisorText;
  };
  const Case cases[] = {
      {"three burning houses outrank everything", 3, 1, 1, true, true, 1, "TOO_MANY_FIRES", "SUPERV_M06_FAIL01"},
      {"a civil death", 2, 1, 1, true, true, 2, "TOO_MANY_DIED", "SUPERV_M06_FAIL02"},
      {"a squad death", 0, 0, 1, true, true, 2, "TOO_MANY_DIED", "SUPERV_M06_FAIL02"},
      {"a hooligan escaped", 0, 0, 0, true, true, 3, "HINT_M06_FAIL03", "SUPERV_M06_FAIL03"},
      {"a plunderer escaped", 0, 0, 0, false, true, 4, "HINT_M06_FAIL04", "SUPERV_M06_FAIL04"},
      {"nothing lost", 2, 0, 0, false, false, 0, "UNKNOWN", "UNKNOWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildSquare();
    EMission06* mission = Start();
    EMission06::State& s = mission->GetState();
    EXPECT_EQ(s.hooligansAtStart, 2);
    // Both hooligans are taken on this very tick: a limit reached with them still loses.
    s.hooligansTaken = 2;
    mission->SetCounter("Burning Houses", c.burningHouses);
    mission->SetCounter("Civil deaths", c.civilDeaths);
    mission->SetCounter("Squad deaths", c.squadDeaths);
    s.hooliganEscaped = c.hooliganEscaped;
    s.plundererEscaped = c.plundererEscaped;
    EXPECT_EQ(mission->UpdateObjectives(), c.reason == 0 ? 1 : 2);
    EXPECT_TRUE(mission->GetObjectives().IsSolved(EMission06::kObjective01));
    EXPECT_EQ(s.failReason, c.reason);
    EXPECT_EQ(mission->GetFailReasonText(), BLString(c.reasonText).ToWide());
    EXPECT_EQ(mission->GetSupervisorFailText(), BLString(c.supervisorText).ToWide());
    Renew();
  }
}

TEST_F(Mission06Test, ATuningFileWithoutTheBuildingLimitFailsAtTheFirstCheckAndMetresBecomeUnits) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission06");
  ASSERT_FALSE(folder.empty());
  const testsupport::fs::path data = folder / "data";
  testsupport::WriteBytes(data / "specs" / "missions" / "mission06.xml",
                          "<missioninfo><FireRiserThrowDistance value=\"10\"/><NewFlashGranadRadius value=\"2\"/>"
                          "<NumDeadCivilianToMissionFail value=\"4\"/><NumDeadSquadsToMissionFail value=\"4\"/>"
                          "<SupplyCountDoctor value=\"3\"/></missioninfo>");
  FSDeviceBase base;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  BuildSquare();
  EMission06* mission = Start();
  const EMission06::State& s = mission->GetState();
  EXPECT_FLOAT_EQ(s.throwDistance, 500.0f) << "metres times 50";
  EXPECT_FLOAT_EQ(mission->GetFlashRange(), 100.0f);
  EXPECT_FLOAT_EQ(mission->GetPersonRoleRange(), 0.0f) << "a missing distance reads 0";
  EXPECT_EQ(s.maxFireRaisers, 0);
  EXPECT_EQ(s.supply[EMission06::kSupplyDoctor], 3);
  EXPECT_EQ(s.burningBuildingsLimit, 0);
  // No burning house at all reaches a limit of 0.
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(s.failReason, EMission06::kFailFires);
  testsupport::RemoveTree(folder);
}

TEST_F(Mission06Test, TheBestCommentNeedsTheSinglePrecisionNinetyPercent) {
  EMission06* mission = Start();
  EXPECT_EQ(mission->GetSupervisorResultText(0, 0, 0, 0.9f, 0, 0, 0), BLWString(u"SUPERV_M03_RES01"));
  const BLWString below = mission->GetSupervisorResultText(0, 0, 0, 0.89f, 0, 0, 0);
  EXPECT_NE(below, BLWString(u"SUPERV_M03_RES01"));
  EXPECT_EQ(below.ToNarrow().GetText()[0], 'S') << below.ToNarrow().GetText();
}

// --- Taking persons away -------------------------------------------------------------------

TEST_F(Mission06Test, AHooliganCountsOnceHurtAtTheUnloadingAndUnhurtAtTheTransportSeat) {
  BuildSquare();
  EVehicle* transport = AddVehicle("GefKW", 14, 2, 2);
  EMission06* mission = Start();
  const EMission06::State& s = mission->GetState();
  // Hurt: loading counts nothing, the unloading off the map counts him.
  hooligan->Injure(0, true, -1);
  ASSERT_GT(hooligan->GetInjuryState(), 0);
  mission->OnPersonTransported(transport, hooligan);
  EXPECT_EQ(s.hooligansTaken, 0);
  mission->OnUnloaded(transport, hooligan);
  EXPECT_EQ(s.hooligansTaken, 1);
  EXPECT_EQ(Hints("HINT_M06_TUTORIAL_06"), 0u);
  // Unhurt: the transport seat counts him, the unloading does not again.
  mission->OnPersonTransported(transport, hooligan2);
  EXPECT_EQ(s.hooligansTaken, 2);
  mission->OnUnloaded(transport, hooligan2);
  EXPECT_EQ(s.hooligansTaken, 2);
  EXPECT_EQ(Hints("HINT_M06_TUTORIAL_06"), 1u);
  // Only "rf" may be arrested by command, and the van is never sent back.
  EXPECT_TRUE(mission->IsCommandTargetSpecial(hooligan->GetId()));
  EPerson* demonstrator = AddPerson("demo", PRT_CIVILIAN);
  EXPECT_FALSE(mission->IsCommandTargetSpecial(demonstrator->GetId()));
  EXPECT_TRUE(mission->MayRedirect(nullptr, transport));
  // Both taken: objective 1 is solved and the demonstration breaks up; the hurt hooligan brought
  // the injured objective, which is solved once his injury has been checked, and cost the
  // achievement.
  EXPECT_TRUE(s.objective5Added);
  EXPECT_FALSE(s.achievementPossible);
  mission->SetCounter("Injured Persons", 0);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMission06::kObjective01));
  EXPECT_EQ(mission->UpdateObjectives(), 1);
  EXPECT_EQ(Messages("HINT_M06_OBJ_01"), 1u);
  EXPECT_EQ(Hints("HINT_M06_09"), 1u);
  EXPECT_TRUE(achievements.unlocked.empty());
}

// --- Fire and injured objectives -----------------------------------------------------------

TEST_F(Mission06Test, TheFireObjectiveTogglesWithItsMessagesAndNeverCountsTheStandingFire) {
  BurningUnit* standing = AddBurning("ff");
  BurningUnit* car = AddBurning("parked car");
  EMission06* mission = Start();
  const EMission06::State& s = mission->GetState();
  EXPECT_EQ(s.excludedFire, standing->GetId());
  // Fires lit while a map or a savegame is read bring no objective.
  for (bool EScene::*reading : {&EScene::mLoadingMap, &EScene::mLoadingArchive}) {
    scene_.get()->*reading = true;
    EXPECT_TRUE(mission->IsIgnitionAllowed(car, nullptr));
    scene_.get()->*reading = false;
  }
  // Nor does the standing fire.
  EXPECT_TRUE(mission->IsIgnitionAllowed(standing, nullptr));
  EXPECT_FALSE(s.objective4Added);
  EXPECT_EQ(mission->GetObjectives().Find(EMission06::kObjective04), nullptr);
  EXPECT_TRUE(mission->IsIgnitionAllowed(car, nullptr));
  EXPECT_TRUE(mission->IsIgnitionAllowed(car, nullptr));
  EXPECT_TRUE(s.objective4Added);
  EXPECT_EQ(Messages("HINT_M06_OBJ_04a"), 1u);
  struct Step {
    int32_t burningObjects;
    bool carBurns;
    bool solved;
    size_t solvedMessages;
    size_t unsolvedMessages;
  };
  // The standing fire burns throughout and is one of the burning objects.
  standing->burning = true;
  const Step steps[] = {
      {2, true, false, 0, 0}, {1, false, true, 1, 0}, {1, false, true, 1, 0},
      {2, true, false, 1, 1}, {1, false, true, 2, 1},
  };
  for (const Step& step : steps) {
    mission->SetCounter("Burning Objects", step.burningObjects);
    car->burning = step.carBurns;
    mission->UpdateObjectives();
    EXPECT_EQ(s.objective4Solved, step.solved);
    EXPECT_EQ(mission->GetObjectives().IsSolved(EMission06::kObjective04), step.solved);
    EXPECT_EQ(Messages("HINT_M06_OBJ_04b"), step.solvedMessages);
    EXPECT_EQ(Messages("HINT_M06_OBJ_04c"), step.unsolvedMessages);
  }
}

TEST_F(Mission06Test, TheInjuredObjectiveFollowsTheWaitingInjuredAndSkipsTheCheckAfterAnInjury) {
  BuildSquare();
  EMission06* mission = Start();
  const EMission06::State& s = mission->GetState();
  EPerson* civilian = AddPerson("passer-by", PRT_CIVILIAN);
  mission->SetCounter("Person injuries", 1);
  mission->SetCounter("Injured Persons", 1);
  mission->OnPersonInjured(civilian);
  mission->OnPersonInjured(civilian);
  EXPECT_TRUE(s.objective5Added);
  EXPECT_EQ(Hints("HINT_M06_OBJ_05a"), 1u);
  EXPECT_TRUE(s.achievementPossible) << "only a hurt hooligan costs the achievement";
  // The tick of the injury only clears its mark, even once the injured is cared for.
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_FALSE(s.objective5Solved);
  EXPECT_FALSE(s.injurySinceCheck);
  mission->UpdateObjectives();
  EXPECT_TRUE(s.objective5Solved);
  EXPECT_EQ(Messages("HINT_M06_OBJ_05b"), 1u);
  // A hurt hooligan: marked again, the check skipped once, then unsolved.
  mission->SetCounter("Person injuries", 2);
  mission->SetCounter("Injured Persons", 1);
  mission->OnPersonInjured(hooligan);
  EXPECT_FALSE(s.achievementPossible);
  mission->UpdateObjectives();
  EXPECT_TRUE(s.objective5Solved);
  mission->UpdateObjectives();
  EXPECT_FALSE(s.objective5Solved);
  EXPECT_EQ(Messages("HINT_M06_OBJ_05c"), 1u);
  EXPECT_EQ(Hints("HINT_M06_OBJ_05a"), 1u);
}

// --- Reserves and arrivals -----------------------------------------------------------------

TEST_F(Mission06Test, APartnerCounterIsSwitchedOffByTheReserveItsPartnerSent) {
  EPerson* paramedic = AddPerson("paramedic", PRT_SQUAD);
  paramedic->GetRole()->mIsParamedic = true;
  EPerson* paramedic2 = AddPerson("paramedic 2", PRT_SQUAD);
  paramedic2->GetRole()->mIsParamedic = true;
  EVehicle* ambulance = AddVehicle("RTW", EMission06::kTypeRTW);
  EVehicle* reserve = AddWaiting(EMission06::kTypeRTW);
  EVehicle* reserve2 = AddWaiting(EMission06::kTypeRTW);
  EMission06* mission = Start();
  EMission06::State& s = mission->GetState();
  s.supply[EMission06::kSupplyParamedic] = 1;
  s.supply[EMission06::kSupplyDestroyedRTW] = 1;
  mission->OnPersonInjured(paramedic);
  EXPECT_EQ(Hints("HINT_M06_SUPPLY_02"), 1u);
  EXPECT_EQ(Hints("HINT_M06_04"), 1u);
  EXPECT_EQ(Dispatched(*reserve) + Dispatched(*reserve2), 1);
  EXPECT_EQ(s.supply[EMission06::kSupplyDestroyedRTW], -1);
  // Neither a second injured paramedic nor the wrecked ambulance sends another.
  mission->OnPersonInjured(paramedic2);
  mission->OnVehicleWrecked(ambulance);
  EXPECT_EQ(Dispatched(*reserve) + Dispatched(*reserve2), 1);
  EXPECT_EQ(Hints("HINT_M06_SUPPLY_05"), 0u);
  EXPECT_EQ(Hints("HINT_M06_05"), 1u);
  EXPECT_EQ(Hints("HINT_M06_04"), 1u);
}

TEST_F(Mission06Test, EveryReserveIsAnnouncedAndOnlyTheLastOfTheFirstWaveBringsTheTutorialHint) {
  EVehicle* first = AddVehicle("StW", EMission06::kTypeSTW);
  EVehicle* second = AddVehicle("RTW", EMission06::kTypeRTW);
  EVehicle* reserve = AddWaiting(EMission06::kTypeRW);
  AddVehicle("parked", 0);
  EMission06* mission = Start();
  EXPECT_EQ(mission->GetState().firstWaveToArrive, 2) << "the civil car and the reserve are no first wave";
  mission->OnVehicleArrived(reserve);
  mission->OnVehicleArrived(first);
  EXPECT_EQ(Hints("HINT_M06_TUTORIAL_01"), 0u);
  mission->OnVehicleArrived(second);
  mission->OnVehicleArrived(reserve);
  mission->OnVehicleArrived(first);
  EXPECT_EQ(Hints("HINT_M06_TUTORIAL_01"), 1u);
  EXPECT_EQ(Hints("HINT_M06_SUPPLY_07"), 2u);
}

// --- Save data -----------------------------------------------------------------------------

TEST_F(Mission06Test, ASaveRoundTripsToTheSameBytesWithItsCameraStatesListsAndOnceFlags) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission06-save");
  ASSERT_FALSE(folder.empty());
  BuildSquare();
  AddVehicle("molotovcar", 0);
  AddVehicle("pluenderwagen", 0, 2);
  EMission06* mission = Start();
  EMission06::State& s = mission->GetState();
  ASSERT_EQ(s.hooligans.size(), 2u);
  EXPECT_EQ(s.demonstrators.size(), 1u);
  EXPECT_EQ(s.signDemonstrators.size(), 1u);
  EXPECT_EQ(s.molotovCars.size(), 1u);
  ASSERT_NE(s.van, -1);
  EXPECT_EQ(ToVehicle(scene_->FindVehicle(s.van))->mPassengerCapacity, 5);
  s.cameraState = EMission06::kCameraToMolotov;
  s.molotovState = EMission06::kMolotovMoving;
  s.once[EMission06::kHint15] = true;
  s.once[EMission06::kTutorial06] = true;
  s.fireRaisers = {41, 42};
  s.throwers = {{41, 7}, {42, -1}};
  s.supply[EMission06::kSupplyDestroyedSTW] = -1;
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));
  // The session's next mission takes the place of this one.
  const EMission06::State saved = s;

  auto* loaded = static_cast<EMission06*>(CreateMission(EMission06::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMission06::State& l = loaded->GetState();
  EXPECT_EQ(l.cameraState, EMission06::kCameraToMolotov);
  EXPECT_TRUE(loaded->IsCameraResumePending()) << "the scene keeps no camera move: the next tick starts it again";
  EXPECT_EQ(l.molotovState, EMission06::kMolotovMoving);
  EXPECT_EQ(l.hooligans, saved.hooligans);
  EXPECT_EQ(l.fireRaisers, saved.fireRaisers);
  ASSERT_EQ(l.throwers.size(), 2u);
  EXPECT_EQ(l.throwers[0].car, 7);
  EXPECT_EQ(l.throwers[1].fireRaiser, 42);
  EXPECT_EQ(l.supply[EMission06::kSupplyDestroyedSTW], -1);
  EXPECT_EQ(l.van, saved.van);
  EXPECT_TRUE(l.once[EMission06::kHint15]);
  EXPECT_NE(loaded->GetObjectives().Find(EMission06::kObjective01), nullptr);
  ASSERT_TRUE(Save(*loaded, again));
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));
  // No hint repeats after the load.
  EPerson* person = AddPerson("rf", PRT_CIVILIAN);
  host.hints.clear();
  loaded->OnPersonTransported(nullptr, person);
  EXPECT_EQ(Hints("HINT_M06_TUTORIAL_06"), 0u);

  // A record cut short, or one whose thrower count cannot fit, fails and changes nothing.
  const std::string bytes = testsupport::ReadBytes(first);
  testsupport::WriteBytes(folder / "cut", bytes.substr(0, bytes.size() - 4));
  std::string huge = bytes;
  // The thrower count stands before the two pairs and the camera move's seconds.
  const size_t countAt = huge.size() - 4 - 2 * 8 - 4;
  huge[countAt] = '\xff';
  huge[countAt + 1] = '\xff';
  huge[countAt + 2] = '\xff';
  testsupport::WriteBytes(folder / "huge", huge);
  loaded->GetState().shopTrips = 9;
  EXPECT_FALSE(Load(*loaded, (folder / "cut").string()));
  EXPECT_FALSE(Load(*loaded, (folder / "huge").string()));
  EXPECT_EQ(loaded->GetState().shopTrips, 9);
  testsupport::RemoveTree(folder);
}

// --- The riot ------------------------------------------------------------------------------

// An arrest of the target by a police officer, as the action hooks report it.
EActionInfo Mission06Arrest(EGenericObject* officer, const EGenericObject& target) {
  EActionInfo info;
  info.owner = officer;
  info.SetInt(1, target.GetId());
  return info;
}

TEST_F(Mission06Test, AnArrestEscalatesAtItsStartAndReleasesTheFireRaisersAtItsEndWhileAShotDoesBoth) {
  for (const bool shot : {false, true}) {
    SCOPED_TRACE(shot ? "a shot" : "an arrest");
    BuildSquare();
    AddPerson("demo", PRT_CIVILIAN);
    AddPerson("demo", PRT_CIVILIAN);
    AddVehicle("molotovcar01", 0);
    EPerson* officer = AddPerson("officer", PRT_SQUAD);
    EMission06* mission = Start();
    const EMission06::State& s = mission->GetState();
    EActionInfo arrest = Mission06Arrest(officer, *hooligan);
    if (shot) {
      mission->OnPersonHit(hooligan, officer, 2);
    } else {
      EXPECT_EQ(mission->OnActionStart("EActionArrestPerson", &arrest), 0);
      EXPECT_FALSE(s.fireRaisersStarted) << "the start of an arrest only escalates";
      mission->OnActionEnd("EActionArrestPerson", &arrest);
    }
    EXPECT_TRUE(s.once[EMission06::kRiotEscalated]);
    EXPECT_EQ(hooligan->GetRoleType(), PRT_GANGSTER);
    EXPECT_EQ(hooligan2->GetRoleType(), PRT_GANGSTER) << "every unhurt hooligan runs";
    EXPECT_TRUE(s.fireRaisersStarted);
    EXPECT_EQ(s.fireRaisers.size(), 2u);
    EXPECT_EQ(s.demonstrators.size(), 1u);
    EXPECT_EQ(Hints("HINT_M06_TUTORIAL_05"), shot ? 0u : 1u);
    // Another arrest neither escalates again nor picks more fire raisers.
    EActionInfo second = Mission06Arrest(officer, *hooligan2);
    mission->OnActionStart("EActionArrestPerson", &second);
    mission->OnActionEnd("EActionArrestPerson", &second);
    EXPECT_EQ(Hints("HINT_M06_10"), 1u);
    EXPECT_EQ(s.fireRaisers.size(), 2u);
    Renew();
  }
}

TEST_F(Mission06Test, AFlashGrenadeNearARioterBeforeTheRiotPreventsItAndTurnsHimFiveSecondsLater) {
  struct Case {
    const char* what;
    float hooliganDistance;
    float demonstratorDistance;
    int turned;  // 0 none, 1 the hooligan, 2 the demonstrator
  };
  const Case cases[] = {
      {"a hooligan within reach", 200.0f, 100.0f, 1},
      {"only a demonstrator within reach", 500.0f, 250.0f, 2},
      {"nobody within reach", 400.0f, 350.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* rf = AddPerson("rf", PRT_CIVILIAN);
    EPerson* demo = AddPerson("demo", PRT_CIVILIAN);
    rf->mPosition = {c.hooliganDistance, 0.0f, 0.0f};
    demo->mPosition = {0.0f, c.demonstratorDistance, 0.0f};
    EPerson* officer = AddPerson("officer", PRT_SQUAD);
    EMission06* mission = Start();
    const EMission06::State& s = mission->GetState();
    mission->OnFlashExplosion(nullptr, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(s.once[EMission06::kRiotEscalated], c.turned != 0);
    EXPECT_EQ(mission->GetTimers().IsRunning("Timer_FG_Explode"), c.turned != 0);
    EXPECT_EQ(rf->GetRoleType(), PRT_CIVILIAN) << "nobody turns before the timer";
    if (c.turned != 0) mission->OnTimer("Timer_FG_Explode", 5.0f);
    EXPECT_EQ(rf->GetRoleType() == PRT_GANGSTER, c.turned == 1);
    EXPECT_EQ(demo->GetRoleType() == PRT_GANGSTER, c.turned == 2);
    EXPECT_EQ(s.flashTarget, -1);
    // A later arrest starts the riot only when no grenade prevented it.
    EActionInfo arrest = Mission06Arrest(officer, *rf);
    if (rf->GetRoleType() == PRT_CIVILIAN) mission->OnActionStart("EActionArrestPerson", &arrest);
    EXPECT_EQ(Hints("HINT_M06_10"), c.turned == 0 ? 1u : 0u);
    Renew();
  }
}

TEST_F(Mission06Test, TheFireRaisersAreClampedToTheDemonstratorsAndTheChoiceEndsWhenNoneIsEligible) {
  struct Case {
    const char* what;
    int32_t wanted;
    int demonstrators;
    int hurt;
    size_t chosen;
  };
  const Case cases[] = {
      {"more wanted than there are", 5, 3, 0, 3},
      {"every demonstrator hurt", 2, 3, 3, 0},
      {"one left to choose", 2, 3, 2, 1},
      {"no demonstrators at all", 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<EPerson*> demos;
    for (int i = 0; i < c.demonstrators; ++i) demos.push_back(AddPerson("demo", PRT_CIVILIAN));
    AddVehicle("molotovcar", 0);
    EMission06* mission = Start();
    EMission06::State& s = mission->GetState();
    s.maxFireRaisers = c.wanted;
    for (int i = 0; i < c.hurt; ++i) demos[static_cast<size_t>(i)]->Injure(0, true, -1);
    mission->StartFireRaisers();
    EXPECT_EQ(s.fireRaisers.size(), c.chosen);
    EXPECT_EQ(s.maxFireRaisers, std::min(c.wanted, c.demonstrators)) << "objective 2's target";
    for (const int32_t id : s.fireRaisers) {
      const EPerson* raiser = ToPerson(scene_->FindActor(id));
      ASSERT_NE(raiser, nullptr);
      EXPECT_EQ(raiser->GetName(), BLString("FireRiser"));
      EXPECT_EQ(raiser->GetRoleType(), PRT_GANGSTER);
    }
    Renew();
  }
}

TEST_F(Mission06Test, TwoIdleThrowersNeverTakeTheSameCarAndABurntCarLeavesTheList) {
  EPerson* first = AddPerson("FireRiser", PRT_GANGSTER);
  EPerson* second = AddPerson("FireRiser", PRT_GANGSTER);
  EVehicle* car = AddVehicle("molotovcar", 0);
  EVehicle* other = AddVehicle("molotovcar", 0);
  EMission06* mission = Start();
  EMission06::State& s = mission->GetState();
  s.fireRaisersStarted = true;
  s.throwers = {{first->GetId(), -1}, {second->GetId(), -1}};
  // One car left: the first thrower takes it, the second waits for another tick.
  s.molotovCars = {car->GetId()};
  mission->Tick();
  EXPECT_EQ(s.throwers[0].car, car->GetId());
  EXPECT_EQ(s.throwers[1].car, -1);
  EXPECT_TRUE(second->GetActionList().IsEmpty());
  EXPECT_FALSE(first->GetActionList().IsEmpty());
  // A car that caught fire leaves the list once; the fourth burning car would play hint 14.
  mission->IsIgnitionAllowed(car, nullptr);
  mission->IsIgnitionAllowed(car, nullptr);
  EXPECT_TRUE(s.molotovCars.empty());
  EXPECT_EQ(s.burningCars, 1);
  // A wrecked car found on the list is dropped, and with the list empty the throwers stand.
  other->mWreck = true;
  s.molotovCars = {other->GetId()};
  first->GetActionList().Clear();
  mission->Tick();
  EXPECT_TRUE(s.molotovCars.empty());
  mission->Tick();
  EXPECT_TRUE(first->GetActionList().IsEmpty());
  EXPECT_TRUE(second->GetActionList().IsEmpty());
  // An exploding molotov car plays its hint once.
  s.molotovCars = {other->GetId()};
  mission->IsExplosionAllowed(other);
  mission->IsExplosionAllowed(other);
  EXPECT_TRUE(s.molotovCars.empty());
  EXPECT_EQ(Hints("HINT_M06_16"), 1u);
}

TEST_F(Mission06Test, TheMolotovTagHoldsTheThrowerUntilTheCameraArrivesAndOnlyTheFirstThrowHasTheCutscene) {
  EPerson* thrower = AddPerson("FireRiser", PRT_GANGSTER);
  EPerson* other = AddPerson("FireRiser", PRT_GANGSTER);
  EVehicle* car = AddVehicle("molotovcar01", 0);
  car->mPosition = {600.0f, 0.0f, 0.0f};
  EMission06* mission = Start();
  const EMission06::State& s = mission->GetState();
  // A tag not followed by a throw lets the person on at once.
  other->PushAction<EActionTag>(APM_APPEND, "beforeMolotov");
  EXPECT_EQ(mission->OnTag(other, "beforeMolotov"), 1);
  EXPECT_EQ(s.molotovState, EMission06::kMolotovNotYet);
  other->GetActionList().Clear();
  thrower->PushAction<EActionTag>(APM_APPEND, "beforeMolotov");
  ASSERT_NE(thrower->PushActionThrowMolotov(APM_APPEND, eng::Vec4{600.0f, 0.0f, 0.0f, 1.0f}, 10000.0f), nullptr);
  EXPECT_EQ(mission->OnTag(thrower, "beforeMolotov"), 0);
  EXPECT_EQ(s.cameraState, EMission06::kCameraToMolotov);
  EXPECT_EQ(mission->OnTag(thrower, "beforeMolotov"), 0) << "the camera is still on its way";
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.molotovState, EMission06::kMolotovHolding);
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_CutsceneMolotovWaiting"));
  EXPECT_EQ(mission->OnTag(thrower, "beforeMolotov"), 1);
  mission->OnTimer("Timer_CutsceneMolotovWaiting", 5.0f);
  EXPECT_EQ(s.molotovState, EMission06::kMolotovEnded);
  EXPECT_EQ(s.cameraState, EMission06::kCameraMolotovEnded);
  // The next throw goes ahead without a cut-scene.
  other->PushAction<EActionTag>(APM_APPEND, "beforeMolotov");
  other->PushActionThrowMolotov(APM_APPEND, eng::Vec4{600.0f, 0.0f, 0.0f, 1.0f}, 10000.0f);
  EXPECT_EQ(mission->OnTag(other, "beforeMolotov"), 1);
  EXPECT_EQ(s.cameraState, EMission06::kCameraMolotovEnded);
  // The first throw's end shows the thrower's marker and brings objective 2, once.
  EActionInfo thrown;
  thrown.owner = thrower;
  mission->GetState();
  mission->GetState().molotovCars = {car->GetId()};
  mission->OnActionEnd("EActionThrowMolotov", &thrown);
  mission->OnActionEnd("EActionThrowMolotov", &thrown);
  EXPECT_EQ(Hints("HINT_M06_15"), 1u);
  EXPECT_EQ(Messages("HINT_M06_OBJ_02a"), 1u);
  EXPECT_NE(mission->GetObjectives().Find(EMission06::kObjective02), nullptr);
}

TEST_F(Mission06Test, ThePlunderersFleeAfterTheirLastTripAndTheVanGoesWhenTheLastOneIsIn) {
  EPerson* plunderer = AddPerson("plunderer", PRT_GANGSTER);
  EPerson* plunderer2 = AddPerson("plunderer", PRT_GANGSTER);
  AddVehicle("pluenderwagen", 0, 5);
  AddUnit(AK_OBJECT, "shop eingang", 0.0f, -500.0f);
  EMission06* mission = Start();
  EMission06::State& s = mission->GetState();
  s.plunderersInShop = true;
  for (int trip = 1; trip <= 24; ++trip) {
    plunderer->GetActionList().Clear();
    EXPECT_EQ(mission->OnTag(plunderer, "enterHouse"), 1);
    EXPECT_EQ(Hints("HINT_M06_17"), trip >= 6 ? 1u : 0u) << trip;
    plunderer->GetActionList().Clear();
    mission->OnTag(plunderer, "putObjectIntoCar");
    EXPECT_EQ(s.plunderersFled, trip == 24) << trip;
  }
  EXPECT_EQ(Hints("HINT_M06_18"), 1u);
  EXPECT_EQ(s.plunderersHeadingForVan, 2);
  // The first one in arms the flight; the last one in makes the van go at once.
  EActionInfo boarded;
  boarded.owner = plunderer;
  mission->OnActionEnd("EActionEnterCar", &boarded);
  EXPECT_TRUE(s.vanFlightArmed);
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_SPVF"));
  EXPECT_FALSE(s.vanFled);
  boarded.owner = plunderer2;
  mission->OnActionEnd("EActionEnterCar", &boarded);
  EXPECT_TRUE(s.vanFled);
  // The end of the van's escape path loses the mission with reason 4.
  missiontest::NamedUnit* path = AddUnit(AK_PATH, "OutPlundercar", 0.0f, 0.0f);
  EXPECT_EQ(mission->OnPathEnd(path, nullptr), 0);
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetFailReasonText(), BLWString(u"HINT_M06_FAIL04"));
}

TEST_F(Mission06Test, ASaveDuringTheChantStartsTheLoopAnewAndNeverStopsTheStaleHandle) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission06-chant");
  ASSERT_FALSE(folder.empty());
  const bool made = ESoundSystem::Get() == nullptr;
  if (made) ESoundSystem::Create()->Reset();
  Mission06SoundLink link;
  ESoundSystem::SetSessionLink(&link);
  BuildSquare();
  EPerson* officer = AddPerson("officer", PRT_SQUAD);
  EMission06* mission = Start();
  mission->Tick();
  EXPECT_TRUE(mission->GetState().resistanceStarted);
  // The chant was playing under this game's handle when it was saved.
  constexpr int32_t kStale = 4242;
  mission->GetState().resistanceSound = kStale;
  const std::string file = (folder / "chant").string();
  ASSERT_TRUE(Save(*mission, file));
  auto* loaded = static_cast<EMission06*>(CreateMission(EMission06::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, file));
  EXPECT_TRUE(loaded->IsChantRestartPending());
  EXPECT_EQ(loaded->GetState().resistanceSound, -1);
  loaded->Tick();
  EXPECT_FALSE(loaded->IsChantRestartPending());
  EXPECT_TRUE(loaded->GetState().resistanceStarted);
  // The riot stops the chant: never whatever sound now has the stale handle.
  EActionInfo arrest = Mission06Arrest(officer, *hooligan);
  loaded->OnActionStart("EActionArrestPerson", &arrest);
  const std::vector<int32_t> stopped = link.Handles(kMPStopSample);
  EXPECT_EQ(std::find(stopped.begin(), stopped.end(), kStale), stopped.end());
  EXPECT_EQ(loaded->GetState().resistanceSound, -1);
  // A record saved after the riot began starts no chant again.
  const std::string after = (folder / "after").string();
  loaded->GetState().resistanceSound = kStale;
  ASSERT_TRUE(Save(*loaded, after));
  auto* again = static_cast<EMission06*>(CreateMission(EMission06::kMissionNumber));
  ASSERT_TRUE(Load(*again, after));
  again->Tick();
  EXPECT_EQ(again->GetState().resistanceSound, -1);
  EXPECT_TRUE(link.Handles(kMPPlaySample3d).empty()) << "no sound registry in this fixture";
  ESoundSystem::SetSessionLink(nullptr);
  if (made) ESoundSystem::Destroy();
  testsupport::RemoveTree(folder);
}

}  // namespace
