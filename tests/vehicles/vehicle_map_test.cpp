// A map with a vehicle of every bundled family (civil car, taxi, bus, delivery car, fire engine,
// crane truck, LFKF, fire boat, police car, ambulance), written by the map tool over the bundled
// prototypes: it reads back and writes again byte for byte, headless.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/temp_tree.h"

namespace {

// Runs the map tool with the arguments; its exit status and standard output.
int RunTool(const std::string& arguments, std::string* output = nullptr) {
  const std::string command = std::string(ZUN_ZQMTOOL) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    if (output != nullptr) *output += buffer;
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(VehicleRecords, MapToolWritesEveryFamilyByteForByte) {
  const std::filesystem::path dir = testsupport::MakeTempFolder("zun-vehicle-map");
  ASSERT_FALSE(dir.empty());
  const char* prototypes[] = {
      "Civil/car01",  "Civil/taxi01", "Civil/bus01",     "Civil/deliverycar01", "Fire/fireengine01",
      "Fire/lf01",    "Fire/lfkf01",  "Fire/fireboat01", "Police/police01",     "Ambulance/rtw",
  };
  std::string source = "<Map><Terrain height=\"20000\" floor=\"\"/>";
  int x = 0;
  for (const char* prototype : prototypes) {
    source += std::string("<Object prototype=\"mod:Prototypes/Vehicles/") + prototype + ".zqp\" name=\"" + prototype +
              "\" x=\"" + std::to_string(x) + "\" y=\"100\" z=\"1280\" yaw=\"30\"/>";
    x += 700;
  }
  source += "</Map>";
  testsupport::WriteBytes(dir / "vehicles.xml", source);
  const std::string map = (dir / "vehicles.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir / "vehicles.xml").string() + " " + map), 0);
  std::string listing;
  EXPECT_EQ(RunTool("info " + map, &listing), 0);
  EXPECT_NE(listing.find("game objects 10"), std::string::npos) << listing;
  // Read, written again and compared by the tool.
  EXPECT_EQ(RunTool("check " + map), 0);
  // A second build gives the same bytes.
  const std::string again = (dir / "again.zqm").string();
  ASSERT_EQ(RunTool("build " + (dir / "vehicles.xml").string() + " " + again), 0);
  EXPECT_EQ(testsupport::ReadBytes(again), testsupport::ReadBytes(map));
  testsupport::RemoveTree(dir);
}

// --- Crane ---
// The crane's demo map (the crane, a car it can lift and a crate) builds, lists its three game
// objects and reads back byte for byte.
TEST(VehicleRecords, TheCranesDemoMapBuildsAndReadsBack) {
  const std::filesystem::path dir = testsupport::MakeTempFolder("zun-crane-map");
  ASSERT_FALSE(dir.empty());
  const std::string map = (dir / "crane.zqm").string();
  ASSERT_EQ(RunTool(std::string("build ") + ZUN_SOURCE_DIR + "/tools/maps/crane.xml " + map), 0);
  std::string listing;
  EXPECT_EQ(RunTool("info " + map, &listing), 0);
  EXPECT_NE(listing.find("game objects 3"), std::string::npos) << listing;
  EXPECT_EQ(RunTool("check " + map), 0);
  testsupport::RemoveTree(dir);
}

}  // namespace
