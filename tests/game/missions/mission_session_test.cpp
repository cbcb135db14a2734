// The mission base inside the game session: registration at construction, the session's mission
// step running the base tick and reading the result, the object pass writing its hundred
// counters into the base (the game's counter names hash apart), and the session's mission host.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/missions/mission.h"
#include "game/missions/mission_host.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/game_objects.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"

namespace {

class ResultSessionHost final : public SessionHost {
 public:
  void ShowMissionResult(int result) override { results.push_back(result); }
  void RefreshGameSpeedWindow() override { ++speedRefreshes; }
  std::vector<int> results;
  int speedRefreshes = 0;
};

class CountdownMission final : public EMission {
 public:
  void OnCountdownExpired() override { ++expired; }
  int expired = 0;
};

class MissionSession : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
  }
  void TearDown() override {
    game.reset();
    scene.reset();
    zq_gamespeed.SetFloat(1.0f);
    SetSessionHost(nullptr);
  }

  ResultSessionHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
};

TEST_F(MissionSession, ANewMissionRunsInTheSessionAndTheSessionReadsItsResult) {
  zq_gamespeed.SetFloat(3.0f);
  auto* mission = new CountdownMission();
  EXPECT_EQ(game->GetMission(), mission) << "the constructor registers the mission";
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 1.0f);
  EXPECT_GE(host.speedRefreshes, 1);
  EXPECT_EQ(GetMissionHost().GetCurrentMission(), mission);
  // A second mission replaces (and deletes) the first.
  auto* second = new CountdownMission();
  EXPECT_EQ(game->GetMission(), second);
  mission = second;
  // The session's mission step runs the base tick: a countdown of 1 s expires at its 20th step.
  mission->StartCountdown(1);
  for (int i = 0; i < 19; ++i) game->CheckMissionResult();
  EXPECT_EQ(mission->expired, 0);
  game->CheckMissionResult();
  EXPECT_EQ(mission->expired, 1);
  EXPECT_TRUE(host.results.empty());
  // The base's result reaches the session's result screen once.
  mission->SetSucceeded();
  game->CheckMissionResult();
  game->CheckMissionResult();
  EXPECT_EQ(host.results, (std::vector<int>{1}));
  EXPECT_EQ(game->GetLastMissionResult(), 1);
  game->SetMission(nullptr);
  EXPECT_EQ(GetMissionHost().GetCurrentMission(), nullptr);
  EXPECT_EQ(GetMissionCounter("Objects"), 0);
}

TEST_F(MissionSession, TheGamesCounterNamesHashApart) {
  auto* mission = new EMission();
  ASSERT_EQ(game->GetMission(), mission);
  game->UpdateObjects();
  // Every category counter of the object pass has a value of its own.
  EXPECT_EQ(mission->GetCounterNames().size(), static_cast<size_t>(session_counters::kCount));
  EXPECT_EQ(mission->GetCounterValues().size(), static_cast<size_t>(session_counters::kCount));
  // With the statistics that persons, vehicles and objects add, no two names share a key.
  std::set<uint32_t> keys;
  std::vector<std::string> names(session_counters::kNames.begin(), session_counters::kNames.end());
  for (const char* statistic : {"Person injuries", "Person deaths", "Squad deaths", "Animal injuries",
                                "Animal deaths", "Burnt Houses", "Burnt Vehicles", "Burning Objects"}) {
    names.emplace_back(statistic);
  }
  std::set<std::string> distinct(names.begin(), names.end());
  for (const std::string& name : distinct) keys.insert(EMission::CounterKey(name.c_str()));
  EXPECT_EQ(keys.size(), distinct.size());
  mission->AddToCounterByName("Person deaths", 2);
  EXPECT_EQ(GetMissionCounter("Person deaths"), 2);
  EXPECT_EQ(GetMissionCounter("Objects"), game->GetCategoryCount(session_counters::kObjects));
}

}  // namespace
