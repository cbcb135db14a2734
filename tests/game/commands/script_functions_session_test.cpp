// The session's script functions over a game session with a fake freeplay controller and HUD:
// the timed text's length rule, the tick line, the map name check, the freeplay parameters inside
// and outside a freeplay game, and the scripted quests with their refusals, events and points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/console.h"
#include "baselib/moddevice.h"
#include "game/commands/script_services.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_network.h"
#include "tests/support/recording_console.h"

namespace {

class ScriptSessionMission final : public EMission {};

// The freeplay controller's mode, as the scene asks it.
class ScriptSessionFreeplay final : public SceneFreeplay {
 public:
  bool IsRunning() const override { return true; }
  int GetMode() const override { return mode; }
  int mode = 0;
};

// The controller's values and the HUD's calls, recorded.
class ScriptSessionServices final : public ScriptServices {
 public:
  int32_t GetQuestCounter() const override { return questCounter; }
  void SetQuestCounter(int32_t value) override { questCounter = value; }
  int32_t GetPoints() const override { return points; }
  void SetPoints(int32_t value) override { points = value; }
  int32_t GetMaxParkingSpace() const override { return parking; }
  void SetMaxParkingSpace(int32_t value) override { parking = value; }
  float GetGlobalEventFrequencyFactor() const override { return frequency; }
  void SetGlobalEventFrequencyFactor(float value) override { frequency = value; }
  float GetTimeActivePlayerSwitchMP() const override { return switchTime; }
  void SetTimeActivePlayerSwitchMP(float value) override { switchTime = value; }
  bool IsValidEventPosition(const eng::Vec4& point) const override { return point.x > 0.0f; }
  void AddObjectiveEvent(int32_t key, const BLWString& text, const eng::Vec4& point, int32_t objectId) override {
    events.push_back(std::to_string(key) + " " + text.ToNarrow().GetText() + " at " +
                     std::to_string(static_cast<int>(point.x)) + " w " + std::to_string(static_cast<int>(point.w)) +
                     " object " + std::to_string(objectId));
  }
  void FinishObjectiveEvent(int32_t key, bool solved, int32_t given) override {
    finished.push_back(std::to_string(key) + (solved ? " succeeded " : " failed ") + std::to_string(given));
  }
  void SetNavigatorPoints(const char* text) override { navigator.emplace_back(text); }

  int32_t questCounter = 0;
  int32_t points = 100;
  int32_t parking = 30;
  float frequency = 1.0f;
  float switchTime = 30.0f;
  std::vector<std::string> events;
  std::vector<std::string> finished;
  std::vector<std::string> navigator;
};

class ScriptSession : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    game = std::make_unique<Game>();
    game->SetMission(new ScriptSessionMission());
    SetSceneFreeplay(&freeplay);
    SetScriptServices(&services);
  }
  void TearDown() override {
    SetScriptServices(nullptr);
    SetSceneFreeplay(nullptr);
    game.reset();
    zq_mod.SetWString(u"");
    BLSetConsole(nullptr);
  }
  void StartFreeplay(int mode, int kind) {
    game->SetFreeplay(true);
    freeplay.mode = mode;
    game->SetSessionKind(kind);
  }
  std::vector<int32_t> QueuedTypes() {
    std::vector<int32_t> types;
    for (const auto& event : game->GetEventQueue()) types.push_back(event->GetType());
    return types;
  }

  testsupport::RecordingConsole console;
  std::unique_ptr<Game> game;
  ScriptSessionFreeplay freeplay;
  ScriptSessionServices services;
};

// A negative time becomes 5 s plus 0.2 s per character of the text (none for no text); other
// times stay.
TEST_F(ScriptSession, TimedTextOfANegativeTimeLastsByItsLength) {
  struct Row {
    const char* text;
    float seconds;
    float shown;
  } rows[] = {{"ABCDEFGHIJKLMNOPQRST", -1.0f, 9.0f}, {"", -5.0f, 5.0f}, {"ABCDE", 3.0f, 3.0f}, {"ABCDE", 0.0f, 0.0f},
                {nullptr, -1.0f, 5.0f}};
  for (const Row& row : rows) {
    Game::ShowTimedTextFor(row.text, row.seconds);
    EXPECT_EQ(game->GetTimedText().ToNarrow(), BLString(row.text != nullptr ? row.text : ""));
    EXPECT_FLOAT_EQ(game->GetTimedTextTime(), row.shown) << row.text;
  }
}

TEST_F(ScriptSession, TickLineWatchedListAndMapNames) {
  game->SetTickCount(42);
  EXPECT_EQ(Game::GetGameTick(), 42);
  EXPECT_EQ(console.Lines().back(), "Game-Tick: 42");

  Game::SetWatchedListName("Dead Civils");
  Game::SetWatchedListName(nullptr);
  EXPECT_STREQ(Game::GetWatchedListName(), "Dead Civils");

  // A script's map name may not leave its device: refused before anything is opened.
  for (const char* name : {"../outside.zqm", "/etc/passwd", "C:\\maps\\a.zqm", "mod:../../x.zqm", ""}) {
    const size_t before = console.Lines().size();
    EXPECT_FALSE(Game::LoadMapByName(name)) << name;
    ASSERT_EQ(console.Lines().size(), before + 1) << name;
    EXPECT_EQ(console.Lines().back().rfind("?Game::LoadMapByName", 0), 0u) << console.Lines().back();
  }
  EXPECT_FALSE(Game::LoadMapByName(nullptr));
  // An acceptable name goes on to the session's map loading (this one does not exist).
  EXPECT_FALSE(Game::LoadMapByName("mod:Maps/none.zqm"));
  EXPECT_EQ(console.Lines().back(), "Loading Map 'mod:Maps/none.zqm'");

  EXPECT_TRUE(Game::StartsWith("Fire engine", "Fire"));
  EXPECT_TRUE(Game::StartsWith("Fire", ""));
  EXPECT_FALSE(Game::StartsWith("Fir", "Fire"));
  EXPECT_FALSE(Game::StartsWith(nullptr, "F"));
  EXPECT_FLOAT_EQ(Game::ToWorldUnits(2.0f), 100.0f);
  EXPECT_FLOAT_EQ(Game::FromWorldUnits(100.0f), 2.0f);
}

// Outside a freeplay game, and on a campaign map, the getters answer 0 and the setters change
// nothing; in the other freeplay modes they reach the controller.
TEST_F(ScriptSession, FreeplayParametersActOnlyInFreeplayOutsideCampaignMaps) {
  struct Row {
    const char* what;
    bool freeplay;
    int mode;
    bool open;
  } rows[] = {{"scripted mission", false, 0, false}, {"campaign map", true, 2, false},  {"endless", true, 0, true},
              {"challenge", true, 1, true},           {"multiplayer", true, 3, true},    {"multiplayer 2", true, 4, true}};
  for (const Row& row : rows) {
    services = ScriptSessionServices();
    game->SetFreeplay(row.freeplay);
    freeplay.mode = row.mode;
    EXPECT_EQ(Game::GetMaxParkingSpace(), row.open ? 30 : 0) << row.what;
    EXPECT_FLOAT_EQ(Game::GetGlobalEventFrequencyFactor(), row.open ? 1.0f : 0.0f) << row.what;
    EXPECT_FLOAT_EQ(Game::GetTimeActivePlayerSwitchMP(), row.open ? 30.0f : 0.0f) << row.what;
    Game::SetMaxParkingSpace(12);
    Game::SetGlobalEventFrequencyFactor(2.5f);
    Game::SetTimeActivePlayerSwitchMP(7.0f);
    EXPECT_EQ(services.parking, row.open ? 12 : 30) << row.what;
    EXPECT_FLOAT_EQ(services.frequency, row.open ? 2.5f : 1.0f) << row.what;
    EXPECT_FLOAT_EQ(services.switchTime, row.open ? 7.0f : 30.0f) << row.what;
    EXPECT_EQ(Game::IsValidFreeplayEventPosition(10.0f, 0.0f, 0.0f), row.open) << row.what;
    EXPECT_FALSE(Game::IsValidFreeplayEventPosition(-10.0f, 0.0f, 0.0f)) << row.what;
    EXPECT_EQ(Game::IsSinglePlayerFreeplay(), row.freeplay && row.mode <= 1) << row.what;
    EXPECT_EQ(Game::IsCampaignMapFreeplay(), row.freeplay && row.mode == 2) << row.what;
    EXPECT_EQ(Game::IsScriptedMissionGame(), !row.freeplay) << row.what;
  }
  // Without a session nothing is open.
  game.reset();
  EXPECT_EQ(Game::GetMaxParkingSpace(), 0);
  EXPECT_FALSE(Game::IsScriptedMissionGame());
}

// Quests are numbered from 1000000 on; a client, a campaign map, a missing text and a scripted
// mission get -1 and add nothing. A host with peers sends each quest.
TEST_F(ScriptSession, QuestsAreNumberedFromAMillionAndRefusedWhereTheyCannotBeShown) {
  StartFreeplay(0, 0);
  EXPECT_EQ(Game::AddFreeplayQuest("Find the dog", 120.0f, 5.0f, 0.0f, 17), 1000000);
  EXPECT_EQ(Game::AddFreeplayQuest("Cool the tank", 300.0f, 5.0f, 0.0f, -1), 1000001);
  EXPECT_EQ(services.events, (std::vector<std::string>{"1000000 Find the dog at 120 w 1 object 17",
                                                        "1000001 Cool the tank at 300 w 1 object -1"}));
  EXPECT_TRUE(QueuedTypes().empty()) << "a single player sends nothing";

  struct Refusal {
    const char* what;
    bool freeplay;
    int mode;
    int kind;
    const char* text;
  } refusals[] = {{"no text", true, 0, 0, nullptr},         {"campaign map", true, 2, 0, "x"},
                  {"connected client", true, 3, 6, "x"},    {"client in a match", true, 3, 11, "x"},
                  {"scripted mission", false, 0, 0, "x"}};
  for (const Refusal& row : refusals) {
    StartFreeplay(row.mode, row.kind);
    game->SetFreeplay(row.freeplay);
    EXPECT_EQ(Game::AddFreeplayQuest(row.text, 1.0f, 2.0f, 3.0f, 4), -1) << row.what;
    EXPECT_EQ(services.questCounter, 2) << row.what;
    EXPECT_EQ(services.events.size(), 2u) << row.what;
  }

  StartFreeplay(3, 3);  // hosting peers
  EXPECT_EQ(Game::AddFreeplayQuest("Rescue", 1.0f, 2.0f, 3.0f, 9), 1000002);
  ASSERT_EQ(QueuedTypes(), std::vector<int32_t>{MPE_SHOW_FREEPLAY_EVENT});
  const MPEventValues& sent = game->GetEventQueue().back()->GetValues();
  EXPECT_EQ(sent.integer, 1000002);
  EXPECT_EQ(sent.second, 9);
  EXPECT_FLOAT_EQ(sent.position.z, 3.0f);
  EXPECT_FLOAT_EQ(sent.position.w, 1.0f);
  EXPECT_EQ(sent.text.ToNarrow(), BLString("Rescue"));
}

// Without a modification in use the points stay, yet the navigator shows them, the host sends the
// score, the sound starts and the entry is marked. With one, the points are added. Unsolved
// quests are marked failed only. The answer is always false.
TEST_F(ScriptSession, FinishingAQuestShowsSendsAndMarksWithPointsOnlyUnderAModification) {
  StartFreeplay(3, 3);
  ESoundSystem* sound = ESoundSystem::Get();
  ASSERT_NE(sound, nullptr);
  int handles = sound->GetCounter();

  EXPECT_FALSE(Game::FinishFreeplayQuest(1000000, true, 25));
  EXPECT_EQ(services.points, 100) << "no modification in use";
  EXPECT_EQ(services.navigator, std::vector<std::string>{"100"});
  EXPECT_EQ(services.finished, std::vector<std::string>{"1000000 succeeded 25"});
  EXPECT_EQ(sound->GetCounter(), handles + 1) << "the points sound took a local handle";
  ASSERT_EQ(QueuedTypes(), std::vector<int32_t>{MPE_FREEPLAY_SCORE});
  EXPECT_EQ(game->GetEventQueue().back()->GetValues().integer, 100);
  EXPECT_EQ(game->GetEventQueue().back()->GetValues().second, 25);

  zq_mod.SetWString(u"mymod");
  handles = sound->GetCounter();
  EXPECT_FALSE(Game::FinishFreeplayQuest(1000001, true, 25));
  EXPECT_EQ(services.points, 125);
  EXPECT_EQ(services.navigator.back(), "125");
  EXPECT_EQ(sound->GetCounter(), handles + 1);

  EXPECT_FALSE(Game::FinishFreeplayQuest(1000002, false, 40));
  EXPECT_EQ(services.points, 125);
  EXPECT_EQ(services.navigator.size(), 2u);
  EXPECT_EQ(services.finished.back(), "1000002 failed 40");
  EXPECT_EQ(QueuedTypes().size(), 2u);

  // Refused: a number below a million, a client, a campaign map.
  const size_t marked = services.finished.size();
  EXPECT_FALSE(Game::FinishFreeplayQuest(999999, true, 5));
  StartFreeplay(3, 6);
  EXPECT_FALSE(Game::FinishFreeplayQuest(1000000, true, 5));
  StartFreeplay(2, 0);
  EXPECT_FALSE(Game::FinishFreeplayQuest(1000000, true, 5));
  EXPECT_EQ(services.finished.size(), marked);
  EXPECT_EQ(services.points, 125);
}

// A host with peers sends the replay of a mirrored (even) handle; odd handles, other sessions and
// a missing sound registry send nothing.
TEST_F(ScriptSession, ReplaysOfMirroredHandlesGoToThePeers) {
  const eng::Vec4 point{1.0f, 2.0f, 3.0f, 1.0f};
  game->SetSessionKind(3);
  EXPECT_FALSE(Game::ReplaySample3D(4, point, true)) << "no sound registry";
  EXPECT_TRUE(QueuedTypes().empty());
  ASSERT_NE(ASoundRegistry::Create(), nullptr);
  Game::ReplaySample3D(4, point, true);
  ASSERT_EQ(QueuedTypes(), std::vector<int32_t>{MPE_PLAY_SAMPLE_3D_BY_REF});
  const MPEventValues& sent = game->GetEventQueue().back()->GetValues();
  EXPECT_EQ(sent.integer, 4);
  EXPECT_EQ(sent.second, 1);
  EXPECT_FLOAT_EQ(sent.position.y, 2.0f);
  Game::ReplaySample3D(5, point, false);
  game->SetSessionKind(0);
  Game::ReplaySample3D(6, point, false);
  EXPECT_EQ(QueuedTypes().size(), 1u);
  ASoundRegistry::Destroy();
  game.reset();
  EXPECT_FALSE(Game::ReplaySample3D(4, point, false)) << "no session";
}

}  // namespace
