// The mission services that scripts call, over a recording mission host: hints and supervisor
// messages, the result comment's bands and variants, the end statistics table, the cinema bars
// of a cut-scene, the camera flight with its stored form, the traffic hold, the console variables
// and command of the mission framework, the random helpers, and the services that need the
// cut-scene controller when it is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/rand15.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_services.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

extern BLCVar cheat_endlessmoney;
extern BLCVar s_lastDefaultSuccessVideo;
extern BLCVar zq_maxvideotextures;

namespace {

// Stands for the game: records what the services ask of it, answers what the test sets.
class ServicesHost final : public MissionHost {
 public:
  EMission* GetCurrentMission() const override { return current; }
  int32_t RefreshMoneyDisplay(int32_t money) override {
    shownMoney.push_back(money);
    return 0;
  }
  void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) override {
    calls.push_back("hint:" + std::string(textId.ToNarrow().GetText()) + "|" + voiceFile.ToNarrow().GetText());
  }
  bool IsSupervisorHintPlaying() const override { return hintPlaying; }
  void QueueSupervisorMessage(const BLWString& name) override {
    calls.push_back("message:" + std::string(name.ToNarrow().GetText()));
  }
  void SetSupervisorCutsceneMode() override { calls.emplace_back("supervisor-cutscene"); }
  void HideHudForCutscene() override { calls.emplace_back("hide-hud"); }
  void CenterMouseCursor() override { calls.emplace_back("center-cursor"); }
  void HideMouseCursor() override { calls.emplace_back("hide-cursor"); }
  void StartCameraFlight(const char* baseName, float speed, float startSpeed) override {
    calls.push_back("flight:" + std::string(baseName) + ":" + std::to_string(static_cast<int>(speed)) + ":" +
                    std::to_string(static_cast<int>(startSpeed)));
  }
  bool GetScoringRecord(int32_t (&values)[26]) const override {
    for (int i = 0; i < 26; ++i) values[i] = scoring[i];
    return true;
  }
  int32_t GetGameTicks() const override { return ticks; }
  double GetApplicationSeconds() const override { return now; }
  void DispatchVehicle(EGenericObject* vehicle) override { dispatched.push_back(vehicle); }
  EGenericObject* FindVehicleById(int32_t id) const override { return id == 7 ? known : nullptr; }
  EGenericObject* FindVehicleByName(const char* name) const override {
    return std::string(name) == "supply" ? known : nullptr;
  }
  bool IsVehicleTypeWaiting(int32_t vehicleType) const override { return vehicleType == 3; }
  void RedeployLoadedTransports(int32_t kind) override { redeployed.push_back(kind); }
  bool IsCivilVehicle(EGenericObject* object) const override { return object == civil || object == civil2; }
  int32_t GetObjectId(EGenericObject* object) const override {
    return object == civil ? 1 : object == civil2 ? 2 : object == squad ? 3 : -1;
  }
  void HoldVehicle(EGenericObject* vehicle, float seconds) override {
    holds.push_back({GetObjectId(vehicle), seconds});
  }

  EMission* current = nullptr;
  std::vector<int32_t> shownMoney;
  std::vector<std::string> calls;
  bool hintPlaying = false;
  int32_t scoring[26] = {};
  int32_t ticks = 0;
  double now = 0.0;
  EGenericObject* known = nullptr;
  std::vector<EGenericObject*> dispatched;
  std::vector<int32_t> redeployed;
  // Stand-ins for objects; the host tells them apart by address only.
  EGenericObject* civil = nullptr;
  EGenericObject* civil2 = nullptr;
  EGenericObject* squad = nullptr;
  struct Hold {
    int32_t id;
    float seconds;
  };
  std::vector<Hold> holds;
};

class PlainMission final : public EMission {
 public:
  void OnLetterboxEnd() override { ++letterboxEnds; }
  float GetRatingFactor() override { return factor; }
  int letterboxEnds = 0;
  float factor = 1.0f;
};

// Three distinct addresses that stand for scene objects the host knows.
EGenericObject* FakeObject(int which) {
  static char cells[4];
  return reinterpret_cast<EGenericObject*>(&cells[which]);
}

class MissionServices : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMissionHost(&host);
    BLSetConsole(&console);
    host.current = &mission;
    cheat_endlessmoney.SetBool(false);
    s_lastDefaultSuccessVideo.SetWString(BLWString(u"Unnamed"));
  }
  void TearDown() override {
    cheat_endlessmoney.SetBool(false);
    s_lastDefaultSuccessVideo.SetWString(BLWString(u"Unnamed"));
    BLSetConsole(nullptr);
    SetMissionHost(nullptr);
  }

  testsupport::RecordingConsole console;
  ServicesHost host;
  PlainMission mission;
};

TEST_F(MissionServices, HintsAndMessagesGoToTheSupervisorWithTheirVoiceFiles) {
  mission.PlayHint("HINT_M02_05");
  mission.PlayHintFile("HINT_X", "lang:Audio/own.wav");
  mission.PlayHintVoice("VOICE_ONLY");
  mission.PlaySupervisorMessage("SUPERV_M01D_FAIL01");
  // While a cut-scene runs the supervisor also takes its cut-scene form.
  mission.GetCameraController()->SetActive(true);
  mission.PlaySupervisorMessage("SUPERV_IN_CUTSCENE");
  const std::vector<std::string> expected = {
      "hint:HINT_M02_05|lang:Audio/FX/Voices/Hints/HINT_M02_05.wav",
      "hint:HINT_X|lang:Audio/own.wav",
      "hint:|lang:Audio/FX/Voices/Hints/VOICE_ONLY.wav",
      "message:SUPERV_M01D_FAIL01",
      "message:SUPERV_IN_CUTSCENE",
      "supervisor-cutscene",
  };
  EXPECT_EQ(host.calls, expected);
  EXPECT_FALSE(mission.IsHintPlaying());
  host.hintPlaying = true;
  EXPECT_TRUE(mission.IsHintPlaying());
}

// Without a controller the services that need it change nothing and say so once per call.
TEST_F(MissionServices, WithoutACameraControllerTheCutsceneServicesDoNothingAndPrintOneLine) {
  mission.DeleteCameraController();
  struct Case {
    const char* name;
    void (*call)(EMission&);
  };
  const Case cases[] = {
      {"EMission::BeginCutscene", [](EMission& m) { m.BeginCutscene(1.0f); }},
      {"EMission::EndLetterbox", [](EMission& m) { m.EndLetterbox(1.0f); }},
      {"EMission::PlaySupervisorMessage", [](EMission& m) { m.PlaySupervisorMessage("SUPERV_X"); }},
      {"EMission::PlayHint", [](EMission& m) { m.PlayHint("HINT_X"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t lines = console.Lines().size();
    c.call(mission);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(console.Lines().size(), lines + 1);
    EXPECT_EQ(console.Lines().back().rfind("?" + std::string(c.name), 0), 0u) << console.Lines().back();
  }
}

TEST_F(MissionServices, TheResultCommentFollowsTheSinglePrecisionBands) {
  struct Case {
    float rating;
    int band;
  };
  const Case cases[] = {{1.5f, 1}, {0.9f, 1}, {0.89f, 2}, {0.7f, 2}, {0.69f, 3}, {0.5f, 3},
                        {0.49f, 4}, {0.3f, 4}, {0.29f, 5}, {0.0f, 5}, {-1.0f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rating);
    EXPECT_EQ(mission_scoring::CommentBand(c.rating), c.band);
    const std::string id = mission.GetResultComment(c.rating).ToNarrow().GetText();
    char band[16];
    std::snprintf(band, sizeof(band), "SUPERV_RES%02d", c.band);
    ASSERT_EQ(id.size(), 13u);
    EXPECT_EQ(id.substr(0, 12), band);
    EXPECT_TRUE(id[12] == 'A' || id[12] == 'B');
    // The chosen id is kept for the next choice.
    EXPECT_EQ(std::string(s_lastDefaultSuccessVideo.GetWString().ToNarrow().GetText()), id);
  }
}

TEST_F(MissionServices, TwoResultsOfOneBandInARowNeverRepeatTheStoredId) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    BLSeedRand15(seed);
    const BLWString first = mission.GetResultComment(0.95f);
    const BLWString second = mission.GetResultComment(0.92f);
    EXPECT_FALSE(first == second) << "seed " << seed;
  }
  // Whatever the draw, a stored id of the band turns the choice to the other variant.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    BLSeedRand15(seed);
    s_lastDefaultSuccessVideo.SetWString(BLWString(u"SUPERV_RES03A"));
    EXPECT_TRUE(mission.GetResultComment(0.6f) == BLWString(u"SUPERV_RES03B"));
  }
}

TEST_F(MissionServices, EndStatisticsTable) {
  using namespace mission_scoring;
  struct Case {
    const char* name;
    std::vector<std::pair<int, int32_t>> scoring;
    Counts counts;
    float factor;
    EMissionEndStatistics expected;
  };
  auto counts = [](int32_t inj, int32_t death, int32_t h, int32_t v, int32_t o, float minutes) {
    Counts c;
    c.injuries = inj;
    c.deaths = death;
    c.burntHouses = h;
    c.burntVehicles = v;
    c.burntObjects = o;
    c.minutes = minutes;
    return c;
  };
  auto stats = [](float persons, float damage, float time, float total, float minutes, int32_t points,
                  int32_t medal) {
    EMissionEndStatistics s;
    s.personsRating = persons;
    s.damageRating = damage;
    s.timeRating = time;
    s.totalRating = total;
    s.minutes = minutes;
    s.points = points;
    s.medal = medal;
    return s;
  };
  const Case cases[] = {
      // Every weight 0: each rating counts as 1, the total is 0 and the medal is the one of 0
      // points (bronze from 0, silver from 10, gold from 20).
      {"all weights 0", {{kMedalBr, 0}, {kMedalSi, 10}, {kMedalGo, 20}}, counts(5, 5, 5, 5, 5, 3.0f), 1.0f,
       stats(1, 1, 1, 0, 3.0f, 0, 3)},
      {"all weights 0, no medal", {{kMedalBr, 1}, {kMedalSi, 10}, {kMedalGo, 20}}, counts(0, 0, 0, 0, 0, 0), 1.0f,
       stats(1, 1, 1, 0, 0, 0, 0)},
      // A full total with 10 of its 30 minutes left: 100000 + 10 × 60000.
      {"time bonus",
       {{kTimeMin, 30}, {kTimeMax, 60}, {kTimeFac, 100}, {kMedalBr, 1}, {kMedalSi, 2}, {kMedalGo, 700000}},
       counts(0, 0, 0, 0, 0, 20.0f), 1.0f, stats(1, 1, 1, 1.0f, 20.0f, 700000, 1)},
      // No bonus once TimeMin has passed; the time rates 1 − (40 − 30) / 30.
      {"no bonus late", {{kTimeMin, 30}, {kTimeMax, 60}, {kTimeFac, 100}, {kMedalBr, 1}, {kMedalSi, 2}, {kMedalGo, 3}},
       counts(0, 0, 0, 0, 0, 40.0f), 1.0f, stats(1, 1, 0.6667f, 0.6667f, 40.0f, 66670, 1)},
      // hi − lo below 1 divides by 1: two deaths over a minimum of 1 rate 0, one death rates 1.
      {"divisor 1", {{kDeathMin, 1}, {kDeathMax, 1}, {kDeathFac, 50}, {kInjMin, 0}, {kInjMax, 0}, {kInjFac, 50}},
       counts(0, 2, 0, 0, 0, 0), 1.0f, stats(0.5f, 1, 1, 0.5f, 0, 50000, 1)},
      // Rounding to 4 decimals: a third of the weight gives 0.3333.
      {"rounding", {{kBurntHMin, 0}, {kBurntHMax, 3}, {kBurntHFac, 100}, {kMedalBr, 40000}, {kMedalSi, 50000}, {kMedalGo, 60000}},
       counts(0, 0, 2, 0, 0, 0), 1.0f, stats(1, (1 + 1.0f / 3 + 1) / 3, 1, 0.3333f, 0, 33330, 0)},
      // The mission's rating factor scales the total.
      {"rating factor 0.5",
       {{kBurntVMin, 0}, {kBurntVMax, 10}, {kBurntVFac, 40}, {kBurntOMin, 0}, {kBurntOMax, 10}, {kBurntOFac, 60},
        {kMedalBr, 10000}, {kMedalSi, 40000}, {kMedalGo, 90000}},
       counts(0, 0, 0, 5, 0, 0), 0.5f, stats(1, (1 + 0.5f + 1) / 3, 1, 0.4f, 0, 40000, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t scoring[kValues] = {};
    for (const auto& [index, value] : c.scoring) scoring[index] = value;
    const EMissionEndStatistics got = Compute(scoring, c.counts, c.factor);
    EXPECT_NEAR(got.personsRating, c.expected.personsRating, 1e-4f);
    EXPECT_NEAR(got.damageRating, c.expected.damageRating, 1e-4f);
    EXPECT_NEAR(got.timeRating, c.expected.timeRating, 1e-4f);
    EXPECT_NEAR(got.totalRating, c.expected.totalRating, 1e-6f);
    EXPECT_FLOAT_EQ(got.minutes, c.expected.minutes);
    EXPECT_NEAR(got.points, c.expected.points, 1);
    EXPECT_EQ(got.medal, c.expected.medal);
  }
}

// The mission reads the map's record, its counters and the game's ticks.
TEST_F(MissionServices, EndStatisticsReadTheCountersAndTheGameTicks) {
  using namespace mission_scoring;
  host.scoring[kInjMin] = 0;
  host.scoring[kInjMax] = 4;
  host.scoring[kInjFac] = 50;
  host.scoring[kTimeMin] = 10;
  host.scoring[kTimeMax] = 20;
  host.scoring[kTimeFac] = 50;
  host.ticks = 15 * 1200;  // 15 minutes
  mission.SetCounter("Person injuries", 1);
  mission.SetCounter("Person deaths", 9);  // weight 0: not rated
  mission.factor = 1.0f;
  EMissionEndStatistics out;
  mission.GetEndStatistics(out);
  EXPECT_FLOAT_EQ(out.minutes, 15.0f);
  EXPECT_NEAR(out.personsRating, (0.75f + 1.0f) / 2.0f, 1e-6f);
  EXPECT_NEAR(out.timeRating, 0.5f, 1e-6f);
  EXPECT_NEAR(out.totalRating, 0.625f, 1e-6f);
  EXPECT_EQ(out.points, 62500);
}

// The game camera's clock and HUD for the letterbox wrappers.
class ServicesCameraHost final : public GameCameraHost {
 public:
  double GetAppTime() const override { return now; }
  void ShowHud(bool) override { ++hudShows; }
  double now = 10.0;
  int hudShows = 0;
};

TEST_F(MissionServices, TheCinemaBarsSlideInAndOutAndGiveBackTheHudWhenGone) {
  ServicesCameraHost clock;
  SetGameCameraHost(&clock);
  GameCamera& camera = *mission.GetCameraController();
  mission.BeginCutscene(2.0f);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"hide-hud", "center-cursor"}));
  EXPECT_TRUE(camera.AreBarsSlidingIn());
  clock.now += 1.0;
  camera.Update();
  EXPECT_TRUE(camera.AreBarsShown());
  EXPECT_EQ(camera.GetBarHeight(), 64);
  clock.now += 1.5;
  camera.Update();
  EXPECT_EQ(camera.GetBarHeight(), 128);
  EXPECT_FALSE(camera.AreBarsSlidingIn());
  // Out over the default time (0 given): the bars shrink, and the frame they are gone gives the
  // HUD back (the letterbox hook belongs to the close to black).
  mission.EndLetterbox(0.0f);
  EXPECT_FLOAT_EQ(camera.GetLetterboxHold(), EMission::kLetterboxHold);
  const float fade = GameCamera::DefaultFadeTime();
  clock.now += fade / 4.0f;
  camera.Update();
  EXPECT_EQ(camera.GetBarHeight(), 96);
  EXPECT_EQ(clock.hudShows, 0);
  clock.now += fade;
  camera.Update();
  EXPECT_FALSE(camera.AreBarsShown());
  EXPECT_EQ(clock.hudShows, 1);
  EXPECT_EQ(mission.letterboxEnds, 0);
  clock.now += 1.0;
  camera.Update();
  EXPECT_EQ(clock.hudShows, 1);
  SetGameCameraHost(nullptr);
}

TEST_F(MissionServices, ACameraFlightWithSkipChangesNothingOtherwiseBeginsTheCutsceneAndFlies) {
  EMissionCameraFlight flight;
  flight.path = "intro_cam";
  flight.value1 = 20.0f;
  flight.value2 = 3.0f;
  flight.skip = true;
  flight.Start(true);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(mission.GetCameraController()->AreBarsSlidingIn());

  flight.skip = false;
  flight.Start(true);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"hide-hud", "center-cursor", "hide-cursor", "flight:intro_cam:1000:150"}));
  EXPECT_TRUE(mission.GetCameraController()->AreBarsSlidingIn());
  host.calls.clear();
  flight.Start(false);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"hide-cursor", "flight:intro_cam:1000:150"}));
}

TEST_F(MissionServices, TheCameraFlightRecordRoundTripsInItsOrderAndAShortOneKeepsTheFlight) {
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-missionflight");
  ASSERT_FALSE(folder.empty());
  auto device = std::make_unique<FSDeviceLocal>();
  const std::string file = (folder / "flight.bin").string();
  EMissionCameraFlight flight;
  flight.path = "outro";
  flight.skip = true;
  flight.flag = false;
  flight.value1 = 2.5f;
  flight.value2 = -4.0f;
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    EXPECT_TRUE(flight.Write(out));
    ASSERT_TRUE(out.Close());
  }
  // The order: string, float value1, byte skip, byte flag, float value2.
  {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    BLString path;
    float v1 = 0.0f, v2 = 0.0f;
    uint8_t skip = 9, flag = 9;
    in.ReadString(path);
    in.ReadFloat(v1);
    in.ReadUInt8(skip);
    in.ReadUInt8(flag);
    in.ReadFloat(v2);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_STREQ(path.GetText(), "outro");
    EXPECT_FLOAT_EQ(v1, 2.5f);
    EXPECT_EQ(skip, 1);
    EXPECT_EQ(flag, 0);
    EXPECT_FLOAT_EQ(v2, -4.0f);
  }
  {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    EMissionCameraFlight back;
    EXPECT_TRUE(back.Read(in));
    EXPECT_STREQ(back.path.GetText(), "outro");
    EXPECT_TRUE(back.skip);
    EXPECT_FALSE(back.flag);
    EXPECT_FLOAT_EQ(back.value1, 2.5f);
    EXPECT_FLOAT_EQ(back.value2, -4.0f);
  }
  // A record cut after the first float leaves the flight as it was.
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    out.WriteString("cut");
    out.WriteFloat(9.0f);
    ASSERT_TRUE(out.Close());
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    EMissionCameraFlight kept;
    EXPECT_FALSE(kept.Read(in));
    EXPECT_STREQ(kept.path.GetText(), "");
    EXPECT_FLOAT_EQ(kept.value1, 1.0f);
  }
  testsupport::RemoveTree(folder);
}

TEST_F(MissionServices, SupplyDispatchFormsAndTransportsGoThroughTheGame) {
  host.known = FakeObject(0);
  mission.DispatchVehicle(nullptr);
  mission.DispatchVehicleById(5);          // unknown id
  mission.DispatchVehicleByName("nobody");  // unknown name
  mission.DispatchVehicleByName(nullptr);
  EXPECT_TRUE(host.dispatched.empty());
  mission.DispatchVehicleById(7);
  mission.DispatchVehicleByName("supply");
  EXPECT_EQ(host.dispatched, (std::vector<EGenericObject*>{FakeObject(0), FakeObject(0)}));
  EXPECT_TRUE(mission.IsVehicleTypeWaiting(3));
  EXPECT_FALSE(mission.IsVehicleTypeWaiting(4));
  mission.RedeployLoadedTransports(1);
  mission.RedeployLoadedTransports(0);
  EXPECT_EQ(host.redeployed, (std::vector<int32_t>{1, 0}));
}

TEST_F(MissionServices, TheTrafficHoldStopsACivilVehicleOnceAndAgainOnlyAfterItWasAway) {
  host.civil = FakeObject(0);
  host.civil2 = FakeObject(1);
  host.squad = FakeObject(2);
  EMissionTrafficHold& hold = mission.GetTrafficHold();
  EXPECT_FLOAT_EQ(hold.GetHoldTime(), 2.5f);
  struct Step {
    double now;
    EGenericObject* object;
    bool waits;
  };
  const Step steps[] = {
      {10.0, host.civil, true},    // enters
      {10.05, host.civil, false},  // reported every tick while inside
      {12.0, host.civil, false},
      {14.4, host.civil, false},   // 2.4 s after the last report
      {16.9, host.civil, false},   // exactly 2.5 s away: not more
      {19.5, host.civil, true},    // more than 2.5 s away
      {19.5, host.squad, false},   // not civil
      {19.5, nullptr, false},
      {19.6, host.civil2, true},   // another civil vehicle has its own entry
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.now);
    host.now = step.now;
    const size_t before = host.holds.size();
    hold.OnVehicle("stop", step.object);
    ASSERT_EQ(host.holds.size(), before + (step.waits ? 1 : 0));
    if (step.waits) {
      EXPECT_FLOAT_EQ(host.holds.back().seconds, 2.5f);
    }
  }
  EXPECT_EQ(hold.GetCount(), 2u);
  // A forgotten vehicle waits again at once.
  hold.Forget(1);
  EXPECT_EQ(hold.GetCount(), 1u);
  host.now = 19.7;
  hold.OnVehicle("stop", host.civil);
  EXPECT_EQ(host.holds.back().id, 1);
  EXPECT_EQ(host.holds.size(), 4u);
}

TEST_F(MissionServices, ConsoleVariablesAndPrintCounters) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  const BLCVar* maxTextures = manager->Find("zq_maxvideotextures");
  ASSERT_NE(maxTextures, nullptr);
  EXPECT_EQ(maxTextures->GetInt(), 4);
  EXPECT_NE(maxTextures->GetFlags() & BLCVF_READONLY, 0u);
  EXPECT_NE(maxTextures->GetFlags() & BLCVF_SAVE, 0u);
  const BLCVar* lastVideo = manager->Find("s_lastDefaultSuccessVideo");
  ASSERT_NE(lastVideo, nullptr);
  EXPECT_NE(lastVideo->GetFlags() & BLCVF_SAVE, 0u);

  // Switching endless money on fills the running mission's budget and shows it.
  mission.SetMoney(100);
  host.shownMoney.clear();
  cheat_endlessmoney.SetBool(true);
  EXPECT_EQ(mission.GetMoney(), 999999);
  EXPECT_EQ(host.shownMoney, (std::vector<int32_t>{999999}));
  EXPECT_EQ(mission.SpendMoney(500), 0);
  EXPECT_EQ(mission.GetMoney(), 999999);
  cheat_endlessmoney.SetBool(false);
  EXPECT_EQ(mission.GetMoney(), 999999);

  // The counters in name order; a name with format characters prints as it is.
  mission.SetCounter("b counter", 2);
  mission.SetCounter("a %s%n counter", -3);
  BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
  ASSERT_NE(commands, nullptr);
  commands->Execute("printcounters");
  const std::vector<std::string> lines = console.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "a %s%n counter: -3");
  EXPECT_EQ(lines[lines.size() - 1], "b counter: 2");
  host.current = nullptr;
  commands->Execute("printcounters");
  EXPECT_EQ(console.Lines().back(), "?No mission loaded");
  // Without a mission endless money changes nothing but itself.
  cheat_endlessmoney.SetBool(true);
  EXPECT_TRUE(cheat_endlessmoney.GetBool());
}

TEST_F(MissionServices, RandomHelpersDrawFromTheFifteenBitGenerator) {
  BLSeedRand15(77);
  const int r1 = BLRand15();
  const int r2 = BLRand15();
  const int r3 = BLRand15();
  const int r4 = BLRand15();
  BLSeedRand15(77);
  EXPECT_FLOAT_EQ(RandomFloatInRange(2.0f, 6.0f), 2.0f + 4.0f * static_cast<float>(r1) / 32767.0f);
  // The shake: amplitude (4 − 1) × 10 / 4, each axis r × 2 / 32767 − 1 in turn.
  const eng::Vec3 offset = CameraShakeOffset(1.0f, 4.0f, 10.0f);
  const float amplitude = 7.5f;
  EXPECT_NEAR(offset.x, amplitude * (static_cast<float>(r2) * (2.0f / 32767.0f) - 1.0f), 1e-4f);
  EXPECT_NEAR(offset.y, amplitude * (static_cast<float>(r3) * (2.0f / 32767.0f) - 1.0f), 1e-4f);
  EXPECT_NEAR(offset.z, amplitude * (static_cast<float>(r4) * (2.0f / 32767.0f) - 1.0f), 1e-4f);
  // Past its duration a shake adds nothing and draws nothing.
  BLSeedRand15(77);
  const eng::Vec3 none = CameraShakeOffset(4.0f, 4.0f, 10.0f);
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
  EXPECT_EQ(none.z, 0.0f);
  EXPECT_EQ(BLRand15(), r1);
}

}  // namespace
