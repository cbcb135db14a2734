// "zun -game default" in this process, headless, with the console line "mission 1" run once the
// map is loaded: the campaign starts its mission 1 (the game's own mission class of that number)
// from the bundled campaign data on the mission's map. The program starts once per process, so
// this is one test.
//
// The test program lies beside the game ("bin/"), so the data tree the build makes is its
// "../media" as for the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "game/mission_scripts/mission01.h"
#include "game/scene/escene.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "tests/app/headless_game.h"
#include "tests/app/temp_home.h"

namespace {

ptrdiff_t LineAt(const std::vector<std::string>& log, const std::string& text) {
  return std::find_if(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }) -
         log.begin();
}

TEST(CampaignProgram, TheMissionCommandStartsCampaignMissionOne) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  apptest::PrepareHeadlessGame(home);
  setenv("ZUN_TEST_EXEC_MAP", "mission 1", 1);

  GameApp app;
  const bool started = app.Init(LaunchMode::Game, "default");
  EXPECT_TRUE(started) << app.GetLastError();
  if (started) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.Run());
    const Game* game = Game::Get();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetMission(), nullptr);
    EXPECT_NE(dynamic_cast<const EMission01*>(game->GetMission()), nullptr);
    EXPECT_EQ(game->GetMission()->GetMissionIndex(), 1);
    const ECampaignProgress* campaign = ECampaignProgress::Get();
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(campaign->GetCurrentMissionIndex(), 1);
    EXPECT_EQ(game->GetMission()->GetMoney(), campaign->FindMission(1)->mBudget);
    const EScene* scene = EScene::Get();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->mGenericObjects.First(), nullptr) << "the mission's map has its objects";
  }
  app.Shutdown();
  unsetenv("ZUN_TEST_EXEC_MAP");

  // The log is named after the executable: this test program.
  const std::vector<std::string> log = home.ReadLog("campaign_program_tests");
  const ptrdiff_t start = LineAt(log, "Starting campaign mission 1");
  ASSERT_LT(start, static_cast<ptrdiff_t>(log.size())) << "no campaign start in the log";
  const ptrdiff_t map = LineAt(log, "Loading Map 'mod:/Maps/Missions/mission01.zqm'");
  EXPECT_LT(start, map) << "the mission's map was not loaded";
  EXPECT_LT(map, static_cast<ptrdiff_t>(log.size()));
  EXPECT_EQ(LineAt(log, "?Not a map file"), static_cast<ptrdiff_t>(log.size()));
  EXPECT_LT(LineAt(log, "Campaign: 17 entries loaded"), start);
}

}  // namespace
