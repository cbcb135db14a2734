// A headless game on a test crossing: two groups of traffic lights with their stop lines, set up
// as a map load does, run by the scene's frame step for 120 s of game time. The phase changes
// are logged (trafficlights_crossing.log beside the test); no group ever shows green or yellow
// on two phases at once, and every stop line follows its light.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/game/trafficlights/traffic_test_support.h"

namespace {

class CrossingRun : public traffictest::Fixture {};

TEST_F(CrossingRun, TwoGroupsCycleForTwoMinutesOfGameTime) {
  struct Light {
    int group, phase;
    EGenericObject* object;
  };
  std::vector<Light> lights;
  // Group 1: the main road and the side road, 20 s each. Group 2: three approaches, 15 s each.
  const struct {
    int group, phase, seconds;
  } plan[] = {{1, 1, 20}, {1, 2, 20}, {2, 1, 15}, {2, 2, 15}, {2, 3, 15}};
  for (const auto& p : plan) {
    const std::string line = "traffic_" + std::to_string(p.group) + "_" + std::to_string(p.phase);
    AddStopLine(line.c_str(), 600.0f * static_cast<float>(p.phase), 3000.0f * static_cast<float>(p.group));
    const std::string name = "Traffic_" + std::to_string(p.group) + "_" + std::to_string(p.phase) + "_" +
                             std::to_string(p.seconds);
    lights.push_back({p.group, p.phase, AddObject(TrafficPrototype(), name.c_str())});
  }
  SetupTrafficLights(*scene_);

  const char* names[] = {"green", "yellow", "red", "blinking"};
  std::FILE* log = std::fopen(ZUN_TEST_OUTPUT "/trafficlights_crossing.log", "w");
  ASSERT_NE(log, nullptr);
  std::map<EGenericObject*, int> last;
  std::map<int, int> handOvers;
  for (const Light& light : lights) last[light.object] = light.object->mTrafficState;
  const int ticks = static_cast<int>(120.0f / game_.tick + 0.5f);
  for (int i = 1; i <= ticks; ++i) {
    scene_->Update();
    const float time = static_cast<float>(i) * game_.tick;
    std::map<int, int> moving;  // per group: lights green or yellow
    for (const Light& light : lights) {
      const int state = light.object->mTrafficState;
      if (state == 0 || state == 1) ++moving[light.group];
      EXPECT_STREQ(ClassOf(light.object->GetTrafficStopLine()).GetText(), state == 0 ? "Road" : "TLRed")
          << "group " << light.group << " phase " << light.phase << " at " << time;
      if (state == last[light.object]) continue;
      last[light.object] = state;
      if (state == 0) ++handOvers[light.group];
      std::fprintf(log, "%7.2f s  group %d phase %d  %s\n", static_cast<double>(time), light.group, light.phase,
                   names[state]);
    }
    for (const auto& [group, count] : moving) ASSERT_LE(count, 1) << "group " << group << " at " << time;
  }
  std::fclose(log);
  // Group 1 hands green over every 21.5 s, group 2 every 16.5 s.
  EXPECT_EQ(handOvers[1], 5);
  EXPECT_EQ(handOvers[2], 7);
}

}  // namespace
