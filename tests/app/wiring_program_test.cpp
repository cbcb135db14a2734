// Runs the program itself without a display, with a temporary home, and reads in its log how its
// subsystems start and stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/app/temp_home.h"

namespace {

// The lines of the subsystems' start and end, in the order of the program's start-up and
// shut-down; audio falls back to the loopback device when the machine has no sound card.
const std::vector<std::string> kSubsystemLines = {
    "Init Input...", "Init Audio...",    "init physx",       "physx initialized",
    "Init Network...", "Destroy Network...", "Destroy GFX...", "Destroy Audio...",
    "Destroy Input...", "Destroy Filesystem..."};

std::vector<std::string> SubsystemLines(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& line : log)
    for (const std::string& wanted : kSubsystemLines)
      if (line == wanted) out.push_back(line);
  return out;
}

int RunHeadless(const apptest::TempHome& home, std::vector<std::string> extra) {
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.insert(env.end(), extra.begin(), extra.end());
  return child::RunToExit(ZUN_BINARY, env);
}

TEST(WiredProgram, SubsystemsStartAndStopOnceInOrder) {
  // With the machine's default device and with the loopback device forced.
  for (const char* loopback : {"ZUN_AUDIO_LOOPBACK=0", "ZUN_AUDIO_LOOPBACK=1"}) {
    apptest::TempHome home;
    ASSERT_TRUE(home.IsValid());
    EXPECT_EQ(RunHeadless(home, {"ZUN_MAX_FRAMES=30", loopback}), 0) << loopback;
    EXPECT_EQ(SubsystemLines(home.ReadLog("zun")), kSubsystemLines) << loopback;
  }
}

TEST(WiredProgram, TestStartUpLinesRunWithTheEchoActionKnown) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  // Two commands ("$ " separates them): the first binds, the second names no key and fails.
  ASSERT_EQ(RunHeadless(home, {"ZUN_MAX_FRAMES=5",
                               "ZUN_TEST_EXEC=bind TestEcho Keyboard0.K $ bind TestEcho Keyboard0.Nope"}),
            0);
  const std::vector<std::string> log = home.ReadLog("zun");
  int failed = 0;
  for (const std::string& line : log) {
    EXPECT_NE(line, "?Could not bind action TestEcho to Keyboard0.K");
    failed += line == "?Could not bind action TestEcho to Keyboard0.Nope";
  }
  EXPECT_EQ(failed, 1);
}

TEST(WiredProgram, SceneIsMadeAfterTheNetworkAndGoneBeforeItInOrder) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_EQ(RunHeadless(home, {"ZUN_MAX_FRAMES=5"}), 0);
  std::vector<std::string> seen;
  for (const std::string& line : home.ReadLog("zun"))
    if (line.rfind("Scene:", 0) == 0 || line == "Init Network..." || line == "Destroy Network...")
      seen.push_back(line);
  const std::vector<std::string> expected = {
      "Init Network...", "Scene: create", "Scene: lighting and terrain texture streamer",
      "Scene: camera \"SceneCamera\"", "Scene: ambient sounds", "Scene: actor lists and vehicle numbers", "Scene: height map 513 x 513", "Scene: weather",
      "Scene: created", "Scene: destroy", "Scene: terrain texture streamer and lighting deleted",
      "Scene: height map freed", "Scene: cleared", "Scene: vehicle number lists freed", "Scene: destroyed",
      "Destroy Network..."};
  EXPECT_EQ(seen, expected);
}

}  // namespace

namespace {

// A game start pre-caches every prototype of "mod:Specs/protoprecache.xml", and every one is
// found among the scanned prototype files. The unit catalogue, scanned with the game layer's
// services before, has pre-cached its units' prototypes already, the list's firefighter and fire
// engine among them; the list pre-caches the rest.
TEST(WiredProgram, GameStartPrecachesTheListedPrototypes) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_EQ(RunHeadless(home, {"ZUN_MAX_FRAMES=5"}), 0);
  int precaching = 0;
  std::vector<std::string> byUnits;
  std::vector<std::string> precached;
  for (const std::string& line : home.ReadLog("zun")) {
    precaching += line == "!Precaching prototypes";
    if (line.rfind("Prototype ", 0) == 0 && line.size() > 10 && line.ends_with(" precached"))
      (precaching > 0 ? precached : byUnits).push_back(line);
    EXPECT_EQ(line.rfind("?Prototype", 0), std::string::npos) << line;
    EXPECT_EQ(line.find("Precaching of prototype"), std::string::npos) << line;
  }
  EXPECT_EQ(precaching, 1);
  // The street furniture, the houses and the shop, the street's civilians and animals and the
  // civil traffic (the listed firefighter and fire engine were pre-cached by the units).
  std::vector<std::string> expected;
  for (const char* file :
       {"Objects/Street/hydrant.zqp", "Objects/Street/bench_seat.zqp", "Objects/Street/trashcan.zqp",
        "Objects/Street/streetlamp01.zqp", "Objects/Street/trafficlight01.zqp", "Objects/Trees/tree01.zqp",
        "Objects/Trees/tree02.zqp", "Houses/Town/house01.zqp", "OpenHouses/Shop/shop01_floor.zqp",
        "Persons/Civil/man01.zqp", "Persons/Civil/woman01.zqp", "Persons/Civil/kid01.zqp", "Persons/Animals/dog01.zqp",
        "Persons/Animals/cat01.zqp", "Persons/Animals/pigeon01.zqp", "Vehicles/Civil/civilcar01.zqp",
        "Vehicles/Civil/deliverycar01.zqp", "Vehicles/Civil/taxi01.zqp", "Vehicles/Civil/bus01.zqp"})
    expected.push_back("Prototype mod:Prototypes/" + std::string(file) + " precached");
  EXPECT_EQ(precached, expected);
  for (const char* unitPrototype : {"Prototype mod:Prototypes/Persons/Squad/ff01.zqp precached",
                                    "Prototype mod:Prototypes/Vehicles/Fire/lf01.zqp precached"})
    EXPECT_EQ(std::count(byUnits.begin(), byUnits.end(), unitPrototype), 1) << unitPrototype;
}

}  // namespace
