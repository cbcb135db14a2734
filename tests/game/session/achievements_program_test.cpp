// The program run headless twice in one home: the first start writes "achievements.xml" in the
// save folder, the second reads it and leaves it as it was (the same file, not a rewritten one);
// neither logs a fault about it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

void RunAchievementsProgram(const apptest::TempHome& home) {
  std::vector<std::string> environment = home.Environment();
  environment.insert(environment.end(), {"ZUN_HEADLESS=1", "ZUN_MAX_FRAMES=3"});
  child::Process program(ZUN_BINARY, environment, {});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The start reports no fault about the achievements.
  for (const std::string& line : home.ReadLog("zun"))
    EXPECT_FALSE(line.rfind('?', 0) == 0 && line.find("achievements") != std::string::npos) << line;
}

TEST(AchievementsProgram, TheFirstStartWritesTheFileAndTheSecondReadsIt) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  const fs::path file = home.SaveFolder() / "achievements.xml";
  RunAchievementsProgram(home);
  ASSERT_TRUE(fs::exists(file));
  const std::string bytes = testsupport::ReadFileBytes(file).value_or(std::string());
  EXPECT_GT(bytes.size(), 100u);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  RunAchievementsProgram(home);
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "a replace would give the name a new file";
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(testsupport::ReadFileBytes(file).value_or(std::string()), bytes);
  EXPECT_FALSE(fs::exists(home.SaveFolder() / "achievements.xml.damaged"));

}

}  // namespace
