// The program itself, headless, on the default map: the scene is saved with "serto demo", wiped,
// loaded back with "serfrom demo", and the restored actors are logged ("sceneinfo" and the
// savegame writer's line per actor when it is saved again).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

TEST(SceneSaveProgram, DefaultMapSavedWipedAndRestored) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_MAX_FRAMES=5");
  env.push_back("ZUN_TEST_EXEC_MAP=sceneinfo $ serto demo $ wipescene $ sceneinfo $ serfrom demo $ sceneinfo $ "
                "serto again");
  child::Process program(ZUN_BINARY, env, {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_TRUE(std::filesystem::exists(home.SaveFolder() / "demo.ksv"));
  EXPECT_TRUE(std::filesystem::exists(home.SaveFolder() / "again.ksv"));
  const std::vector<std::string> log = home.ReadLog("zun");
  std::vector<std::string> infos;
  std::vector<std::string> saved;
  std::vector<std::string> restored;
  for (const std::string& line : log) {
    EXPECT_NE(line, "Serialization failed");
    EXPECT_EQ(line.find("SerializeFrom failed"), std::string::npos) << line;
    if (line.rfind("GeneriObjects:", 0) == 0) infos.push_back(line);
    // The first save follows the first scene information, the second the third.
    if (line.rfind("EScene::SerializeTo()", 0) == 0) (infos.size() >= 3 ? restored : saved).push_back(line);
  }
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_NE(infos[0], "GeneriObjects:0 persons:0 vehicles:0 houses:0 openhouses:0") << "the map has no objects";
  EXPECT_EQ(infos[1], "GeneriObjects:0 persons:0 vehicles:0 houses:0 openhouses:0");
  EXPECT_EQ(infos[2], infos[0]);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.size(), restored.size());
  // Every actor comes back under its identifier, the objects' fire objects among them.
  EXPECT_EQ(restored, saved);
}

}  // namespace
