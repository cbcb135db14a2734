// The program run headless for a few frames scans the bundled units: "Scanning units...", a
// loading line for every unit of the repository's media/Units, their pictures painted beside
// them in the build's media, and no error line in the whole log.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

// The loading line of every unit file below the source's Units folder.
std::vector<std::string> BundledUnitLines(std::vector<fs::path>& folders) {
  const fs::path units = fs::path(ZUN_SOURCE_MEDIA) / "Units";
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(units)) {
    if (!entry.is_regular_file() || entry.path().filename() != "unit.xml") continue;
    const fs::path relative = fs::relative(entry.path().parent_path(), units);
    const std::string kind = relative.begin()->string();
    const char* word = kind == "Equipment" ? "equipment" : kind == "Personnel" ? "personnel" : "vehicle";
    lines.push_back(std::string("Loading ") + word + " mod:/Units/" + relative.generic_string() + "/...");
    folders.push_back(relative);
  }
  return lines;
}

TEST(UnitCatalogueProgram, HeadlessRunScansTheBundledUnits) {
  std::vector<fs::path> folders;
  const std::vector<std::string> expected = BundledUnitLines(folders);
  ASSERT_GE(expected.size(), 8u);

  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> environment = home.Environment();
  environment.insert(environment.end(), {"ZUN_HEADLESS=1", "ZUN_MAX_FRAMES=3"});
  child::Process program(ZUN_BINARY, environment, {});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::vector<std::string> log = home.ReadLog("zun");
  const auto scanning = std::find(log.begin(), log.end(), "Scanning units...");
  ASSERT_NE(scanning, log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), "Scanning units..."), 1);
  for (const std::string& line : expected) {
    const auto found = std::find(scanning, log.end(), line);
    EXPECT_NE(found, log.end()) << line;
  }
  for (const std::string& line : log) EXPECT_NE(line.rfind('?', 0), 0u) << line;
  for (const fs::path& folder : folders)
    for (const char* picture : {"icon.dds", "unit.dds"})
      EXPECT_TRUE(fs::exists(fs::path(ZUN_BUILD_MEDIA) / "Units" / folder / picture)) << folder << " " << picture;
}

}  // namespace
