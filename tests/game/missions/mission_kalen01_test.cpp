// The current edition's first campaign mission (number 16) on a small scene built in code: the
// classification of the scene's objects by name, the supply hints and thresholds at the start and
// after a load, the objectives' counts and the progress steps, the failure reasons and their texts
// (held back during a cut-scene and the achievement popup), the result texts, the new unit's
// help page, the tuning's sound files and the save record.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission_kalen01.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/missions/mission_services.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/session/game.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;

// The mission with its hints, supervisor messages and help pages recorded.
class RecordingKalen01 final : public EMissionKalen01 {
 public:
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  std::vector<std::string> hints;
  std::vector<std::string> helpPages;

 protected:
  void ShowUnitHelp(const char* prototype) override { helpPages.emplace_back(prototype); }
};

// The player's achievements with a popup that stays shown while `popup` is set.
class Kalen01Achievements final : public MissionAchievements {
 public:
  bool IsAchieved(int32_t index) const override {
    for (int32_t unlockedIndex : unlocked)
      if (unlockedIndex == index) return true;
    return false;
  }
  void Unlock(int32_t index) override { unlocked.push_back(index); }
  void ShowPopup(int32_t index) override { popups.push_back(index); }
  bool IsPopupShown() const override { return popup; }
  std::vector<int32_t> unlocked;
  std::vector<int32_t> popups;
  bool popup = false;
};

// Records the derrick page and the progress window the mission asks for.
class Kalen01Host final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return 10.0; }
};

class Kalen01Test : public MissionFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    EPerson::RegisterClass();
    VirtualObject::RegisterClass();
    RegisterMissionScripts();
    MusicPlayer::Create();
    SetMissionAchievements(&achievements);
    device = std::make_unique<FSDeviceLocal>();
    droneHint = zq_showFireDroneHint.GetBool();
  }
  void TearDown() override {
    zq_showFireDroneHint.SetBool(droneHint);
    SetMissionAchievements(nullptr);
    game_.reset();
    scene_.reset();
    RegisterMissionCreator(EMissionKalen01::kMissionNumber, nullptr);
    RegisterMissionCreator(0, nullptr);
    MusicPlayer::Destroy();
    device.reset();
    prototypes.clear();
    MissionFixture::TearDown();
  }

  EPerson* AddPerson(const char* name, int32_t role) {
    auto prototype =
        std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"test"), BLWString(u"test.zqp"));
    prototype->mRole = role;
    auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(prototype.get()), false));
    person->SetName(BLString(name).ToWide());
    prototypes.push_back(std::move(prototype));
    return person;
  }

  RecordingKalen01* Start() {
    // The session owns the mission it is told of.
    auto* mission = new RecordingKalen01();
    mission->StartMission();
    return mission;
  }

  static bool Save(EMission& mission, const std::string& file) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    const bool saved = mission.SerializeTo(out);
    return out.Close() && saved;
  }
  static bool Load(EMission& mission, const std::string& file) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    return mission.SerializeFrom(in);
  }

  // The intro flight ended: the objectives are there and no cut-scene runs.
  static void EndIntro(EMissionKalen01& mission) {
    mission.OnCameraMoveFinished();
    ASSERT_EQ(mission.GetState().cutscenePhase, EMissionKalen01::kPhaseNone);
  }

  Kalen01Host host;
  Kalen01Achievements achievements;
  std::unique_ptr<FSDeviceLocal> device;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
  bool droneHint = true;
};

// --- Classification -------------------------------------------------------------------------

TEST_F(Kalen01Test, ObjectsAreSortedByNameWithCaseSensitivePartsAndCaseBlindEquality) {
  auto* campFire = AddUnit(AK_OBJECT, "tent_fire_camp_01", 0, 0);
  auto* notCamp = AddUnit(AK_OBJECT, "Fire_Camp", 20, 0);
  auto* drilling = AddUnit(AK_OBJECT, "deck_fire_drilling_2", 40, 0);
  auto* platform = AddUnit(AK_OBJECT, "IFBURNLOOSE", 60, 0);
  auto* earlyHotel = AddUnit(AK_OBJECT, "hotel_ani_01_front", 80, 0);
  auto* lateHotel = AddUnit(AK_OBJECT, "roof_hotel_ani_01", 100, 0);
  auto* hotel4 = AddUnit(AK_OBJECT, "hotel_ani_04", 120, 0);
  auto* effect = AddUnit(AK_OBJECT, "fx_action03", 140, 0);
  auto* smoker = AddUnit(AK_OBJECT, "blacksmoker02_a", 160, 0);
  auto* sceneOne = AddUnit(AK_OBJECT, "s1_tent", 180, 0);
  auto* sceneTwo = AddUnit(AK_OBJECT, "s2_rubble", 200, 0);
  auto* burn = AddUnit(AK_OBJECT, "s2_scene2_burn", 220, 0);
  auto* wave2 = AddUnit(AK_OBJECT, "W2", 240, 0);
  auto* wave1 = AddUnit(AK_OBJECT, "w1", 260, 0);
  EPerson* crew = AddPerson("ship_crew_03", PRT_CIVILIAN);
  EPerson* guest = AddPerson("s2_guest", PRT_CIVILIAN);
  guest->mInjuryState = 1;
  guest->mInjuredLifeDrain = 3.5f;
  EPerson* outside = AddPerson("S2_upper", PRT_CIVILIAN);
  Actor* away = scene_->CreateVirtualObject();
  away->SetName(BLString("Teleport_Away").ToWide());
  Actor* to = scene_->CreateVirtualObject();
  to->SetName(BLString("teleport_to").ToWide());

  RecordingKalen01* mission = Start();
  const EMissionKalen01::State& s = mission->GetState();
  EXPECT_EQ(s.campFires, std::vector<int32_t>{campFire->GetId()}) << "\"Fire_Camp\" is no camp fire";
  (void)notCamp;
  EXPECT_EQ(s.drillingFires, std::vector<int32_t>{drilling->GetId()});
  EXPECT_EQ(s.platformId, platform->GetId()) << "equality ignores case";
  EXPECT_EQ(s.hotelAnimations[0], lateHotel->GetId()) << "a later object of the same suffix wins";
  EXPECT_NE(s.hotelAnimations[0], earlyHotel->GetId());
  EXPECT_EQ(s.hotelAnimations[1], -1);
  EXPECT_EQ(s.hotelAnimations[3], hotel4->GetId());
  EXPECT_EQ(s.effects[2], std::vector<int32_t>{effect->GetId()});
  EXPECT_TRUE(effect->IsHidden());
  EXPECT_EQ(s.smokers[1], std::vector<int32_t>{smoker->GetId()});
  EXPECT_EQ(s.sceneOne, std::vector<int32_t>{sceneOne->GetId()});
  EXPECT_FALSE(sceneOne->IsHidden());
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
  ASSERT_EQ(s.frozenGuests.size(), 1u);
  EXPECT_EQ(s.frozenGuests[0].personId, guest->GetId());
  EXPECT_FLOAT_EQ(s.frozenGuests[0].lifeLossRate, 3.5f);
  EXPECT_FALSE(outside->IsHidden()) << "the prefix test is case-sensitive";
}

TEST_F(Kalen01Test, TheStartAddsTheTimersInOrderRunsThreeAndFliesTheIntro) {
  RecordingKalen01* mission = Start();
  ENamedTimers& timers = mission->GetTimers();
  for (int i = 0; i < EMissionKalen01::kTimerCount; ++i) {
    const char* name = EMissionKalen01::kTimerNames[i];
    const bool started = i == EMissionKalen01::kTimerNewUnit || i == EMissionKalen01::kTimerHint02 ||
                         i == EMissionKalen01::kTimerHint05;
    EXPECT_EQ(timers.IsRunning(name), started) << name;
  }
  const EMissionKalen01::State& s = mission->GetState();
  EXPECT_EQ(s.cutscenePhase, EMissionKalen01::kPhaseIntro);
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
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->target, 1);
}

// --- Supply ---------------------------------------------------------------------------------

TEST_F(Kalen01Test, SupplyHintsDispatchAtTheirThresholdAndAreSetAgainAfterALoad) {
  struct Case {
    int32_t key;
    int requestsUntilDispatch;  // 0: never
    const char* hint;
  };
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
    RecordingKalen01* saved = Start();
    ASSERT_TRUE(Save(*saved, file));
  }
  for (bool afterLoad : {false, true}) {
    for (const Case& c : cases) {
      RecordingKalen01* mission = Start();
      if (afterLoad) {
        // A fresh mission without the start's hints takes them from its load.
        mission = new RecordingKalen01();
        ASSERT_TRUE(Load(*mission, file));
      }
      EXPECT_EQ(mission->GetSupplyHint(c.key).ToNarrow(), BLString(c.hint)) << c.key;
      for (int i = 1; i <= 3; ++i) {
        mission->RequestSupply(c.key);
        const bool dispatched = !mission->hints.empty();
        EXPECT_EQ(dispatched, c.requestsUntilDispatch != 0 && i >= c.requestsUntilDispatch)
            << "key " << c.key << " request " << i << (afterLoad ? " after a load" : "");
      }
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
  EXPECT_EQ(objectives.Find(EMissionKalen01::kObjective02)->target, 10) << "injuries + 7 in part one";
  EXPECT_EQ(objectives.Find(EMissionKalen01::kObjective02)->current, 6);
  EXPECT_EQ(s.progress, 0);
  mission->SetCounter("Drowning", 0);
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, EMissionKalen01::kStepNoDrowning);
  mission->SetCounter("Drowning", -1);
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, EMissionKalen01::kStepNoDrowning) << "once";
  // Everyone cared for: solved, +25 once; a new injury takes it back without a second step.
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_TRUE(objectives.IsSolved(EMissionKalen01::kObjective02));
  EXPECT_TRUE(s.objective2MessagePlayed);
  EXPECT_EQ(s.progress, 45);
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen01::kObjective02));
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, 45);
  // Part two: + 13, and with the two remaining steps the progress reaches 100.
  s.partTwoReached = true;
  mission->UpdateObjectives();
  EXPECT_EQ(objectives.Find(EMissionKalen01::kObjective02)->target, 16);
  mission->AddProgress(EMissionKalen01::kStepPartOne);
  mission->AddProgress(EMissionKalen01::kStepObjective1);
  EXPECT_EQ(s.progress, 100);
  EXPECT_EQ(EMissionKalen01::kStepPartOne + EMissionKalen01::kStepObjective1 + EMissionKalen01::kStepObjective2 +
                EMissionKalen01::kStepNoDrowning,
            100);
}

TEST_F(Kalen01Test, AllSolvedInPartTwoUnlocksTheAchievementOpensTheProgressWindowAndWinsOnItsClose) {
  RecordingKalen01* mission = Start();
  EndIntro(*mission);
  EMissionKalen01::State& s = mission->GetState();
  mission->SetCounter("Injured Persons", 0);
  s.partTwoReached = true;
  mission->GetObjectives().SetSolved(EMissionKalen01::kObjective01, true);
  achievements.popup = true;
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(achievements.unlocked, std::vector<int32_t>{EMissionKalen01::kAchievement});
  EXPECT_EQ(achievements.popups, std::vector<int32_t>{EMissionKalen01::kAchievement});
  EXPECT_FALSE(mission->IsProgressWindowOpened()) << "the popup holds the progress window back";
  achievements.popup = false;
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(mission->IsProgressWindowOpened());
  EXPECT_EQ(achievements.unlocked.size(), 1u) << "unlocked once";
  mission->OnKalenProgressClosed();
  EXPECT_EQ(mission->UpdateObjectives(), 1);
}

// --- Failure and results --------------------------------------------------------------------

TEST_F(Kalen01Test, TheFirstSetFlagGivesTheReasonAndItsTextsAfterCutScenesAndThePopup) {
  struct Case {
    std::vector<int> flags;
    int32_t reason;
    const char* failText;
    const char* supervisorText;
  };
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
    for (int flag : c.flags) s.failed[flag] = true;
    // During the intro flight the failure waits.
    EXPECT_EQ(mission->UpdateObjectives(), 0) << c.reason;
    EndIntro(*mission);
    achievements.popup = true;
    EXPECT_EQ(mission->UpdateObjectives(), 0) << "held while the popup shows";
    achievements.popup = false;
    EXPECT_EQ(mission->UpdateObjectives(), 2);
    EXPECT_EQ(s.failureReason, c.reason);
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString(c.failText));
    EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString(c.supervisorText));
  }
  RecordingKalen01* mission = Start();
  mission->GetState().failureReason = 8;
  EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("UNKNOWN"));
  EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString("UNKNOWN"));
}

TEST_F(Kalen01Test, TheResultTextComparesTheRatingInDoublePrecision) {
  RecordingKalen01* mission = Start();
  EMissionKalen01::State& s = mission->GetState();
  auto text = [&](float rating) {
    return std::string(mission->GetSupervisorResultText(1, 1, 1, rating, 1, 1, 1).ToNarrow().GetText());
  };
  EXPECT_EQ(text(0.95f), "M01_tvkalen_superv_end01");
  EXPECT_NE(text(0.9f), "M01_tvkalen_superv_end01") << "a float 0.9 lies below 0.9";
  EXPECT_EQ(text(0.9f).rfind("SUPERV_RES", 0), 0u);
  s.hintPlayed[EMissionKalen01::kHintPlatformIgnited] = true;
  EXPECT_EQ(text(0.9f), "M01_tvkalen_superv_end02");
  s.hintPlayed[EMissionKalen01::kHintPlatformIgnited] = false;
  s.hintPlayed[EMissionKalen01::kHintCampFires] = true;
  EXPECT_EQ(text(0.5f), "M01_tvkalen_superv_end02");
  EXPECT_FLOAT_EQ(mission->GetRatingFactor(), 1.0f);
}

// --- Help page, tuning and save -------------------------------------------------------------

TEST_F(Kalen01Test, TheFireDronePageOpensOnceAfterTheNewUnitHintAndTheSwitchGoesOff) {
  zq_showFireDroneHint.SetBool(true);
  RecordingKalen01* mission = Start();
  mission->Tick();
  EXPECT_TRUE(mission->helpPages.empty()) << "not before the new-unit hint";
  mission->GetState().newUnitHintPlayed = true;
  mission->Tick();
  mission->Tick();
  EXPECT_EQ(mission->helpPages, std::vector<std::string>{EMissionKalen01::kFireDronePrototype});
  EXPECT_FALSE(zq_showFireDroneHint.GetBool());
  EXPECT_TRUE(mission->GetState().newUnitPageShown);
  // The next game does not open it again.
  RecordingKalen01* next = Start();
  next->GetState().newUnitHintPlayed = true;
  next->Tick();
  EXPECT_TRUE(next->helpPages.empty());
}

TEST_F(Kalen01Test, ATuningFileSetsTheFlightsAndSoundsAndASoundLeavingItsDeviceIsRefused) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-kalen01");
  ASSERT_FALSE(folder.empty());
  const testsupport::fs::path data = folder / "data";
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
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen01::kFlightAction1].value2, 0.0f) << "a missing key reads 0";
  EXPECT_FLOAT_EQ(mission->GetShakeStrength(), 3.0f);
  EXPECT_STREQ(s.soundFiles[0].GetText(), "mod:Audio/FX/destruction/hotel01.wav");
  EXPECT_STREQ(s.soundFiles[1].GetText(), EMissionKalen01::kDefaultSound) << "a path out of its device is refused";
  EXPECT_TRUE(Printed("?EMissionKalen01: sound file ../x.wav"));
  EXPECT_STREQ(s.soundFiles[2].GetText(), EMissionKalen01::kDefaultSound);
  ENamedTimers& timers = mission->GetTimers();
  EXPECT_FLOAT_EQ(timers.AddTime("shownewUnitDesciption", 0.0f), 12.0f);
  EXPECT_FLOAT_EQ(timers.AddTime("BurningDrillPlatformTimer", 0.0f), 6.0f);
  EXPECT_FLOAT_EQ(timers.AddTime("TimePlatformBurning", 0.0f), 90.0f);
  testsupport::RemoveTree(folder);
}

TEST_F(Kalen01Test, ASaveRoundTripsToIdenticalBytesAndACutRecordLeavesTheMissionAsItWas) {
  AddUnit(AK_OBJECT, "fire_camp_1", 0, 0);
  AddUnit(AK_OBJECT, "ifburnloose", 20, 0);
  EPerson* guest = AddPerson("s2_guest", PRT_CIVILIAN);
  guest->mInjuredLifeDrain = 1.25f;
  RecordingKalen01* mission = Start();
  EMissionKalen01::State& s = mission->GetState();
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

  auto* loaded = static_cast<EMissionKalen01*>(CreateMission(EMissionKalen01::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMissionKalen01::State& l = loaded->GetState();
  EXPECT_EQ(l.campFires.size(), 1u);
  EXPECT_NE(l.platformId, -1);
  ASSERT_EQ(l.frozenGuests.size(), 1u);
  EXPECT_FLOAT_EQ(l.frozenGuests[0].lifeLossRate, 1.25f);
  EXPECT_TRUE(l.hintPlayed[7]);
  EXPECT_TRUE(l.failed[EMissionKalen01::kFailGuest]);
  EXPECT_EQ(l.progress, 45);
  EXPECT_EQ(l.cutscenePhase, EMissionKalen01::kPhaseIntro);
  EXPECT_TRUE(l.flights[EMissionKalen01::kFlightAction].skip);
  EXPECT_STREQ(l.flights[EMissionKalen01::kFlightAction1].path.GetText(), "action1");
  EXPECT_STREQ(l.soundFiles[3].GetText(), "mod:Audio/FX/destruction/other.wav");
  // The shake is not stored: a loaded game shakes with the construction values.
  EXPECT_FLOAT_EQ(loaded->GetShakeDuration(), 0.1f);
  EXPECT_FLOAT_EQ(loaded->GetShakeStrength(), 20.0f);
  ASSERT_TRUE(Save(*loaded, again));
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  const std::string bytes = testsupport::ReadBytes(first);
  const std::string cut = (folder / "cut").string();
  {
    std::FILE* file = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() - 6, file);
    std::fclose(file);
  }
  loaded->GetState().progress = 70;
  EXPECT_FALSE(Load(*loaded, cut));
  EXPECT_EQ(loaded->GetState().progress, 70);
  EXPECT_EQ(loaded->GetState().frozenGuests.size(), 1u);
  testsupport::RemoveTree(folder);
}

}  // namespace

namespace {

// Every text the mission names is in the shipped string tables, once.
TEST(Kalen01Data, EveryTextIdOfTheMissionIsInTheShippedStringTables) {
  const std::string strings = testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) +
                                                     "/media/Tables/Strings/missionzkq_01.xml") +
                              testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/media/Tables/Strings/campaign.xml");
  std::vector<std::string> ids = {"ID_16", "M16_TIPS", EMissionKalen01::kObjective01, EMissionKalen01::kObjective02,
                                  "M01_tvkalen_hint_new_unit_00", "M01_tvkalen_superv_obj01",
                                  "M01_tvkalen_superv_obj02", "M01_tvkalen_superv_obj02b", "M01_tvkalen_superv_obj03",
                                  "M01_tvkalen_superv_end01", "M01_tvkalen_superv_end02"};
  for (int i = 0; i < 12; ++i) {
    char id[32];
    std::snprintf(id, sizeof(id), "M01_tvkalen_hint%02d", i);
    ids.emplace_back(id);
  }
  for (const EMissionKalen01::SupplyRow& row : EMissionKalen01::kSupplyRows) ids.emplace_back(row.hint);
  RecordingKalen01 mission;
  for (int32_t reason : {1, 2, 3, 34, 4, 5, 6, 7}) {
    mission.GetState().failureReason = reason;
    ids.emplace_back(mission.GetFailReasonText().ToNarrow().GetText());
    ids.emplace_back(mission.GetSupervisorFailText().ToNarrow().GetText());
  }
  for (const std::string& id : ids) {
    const std::string entry = "<string name=\"" + id + "\">";
    const size_t first = strings.find(entry);
    EXPECT_NE(first, std::string::npos) << id;
    if (first != std::string::npos) {
      EXPECT_EQ(strings.find(entry, first + 1), std::string::npos) << id << " twice";
    }
  }
}

}  // namespace
