// Traffic lights: the set-up from the object's name with its stop line and group, the cycle of
// a group (green, yellow for 1.5 s, red, the hand-over to the next phase that has a light), a
// vehicle holding green, the client that only blinks, the group switched to blinking and back,
// a removed light leaving its group and a green light leaving hands green on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/game/trafficlights/traffic_test_support.h"

namespace {

using traffictest::Fixture;
using traffictest::Standing;

class TrafficLights : public Fixture {};

TEST_F(TrafficLights, NamesParseInAnyCaseWithThreeNumbers) {
  struct Case {
    const char* name;
    bool light;
    int32_t group, phase, duration;
  } cases[] = {{"Traffic_2_1_20", true, 2, 1, 20}, {"TRAFFIC_2_3_20", true, 2, 3, 20},
               {"traffic_0_1_5", true, 0, 1, 5},   {"traffic_2_1", false, 0, 0, 0},
               {"traffic_", false, 0, 0, 0},       {"trafficlight_1_1_1", false, 0, 0, 0},
               {"lamp_2_1_20", false, 0, 0, 0},    {"", false, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrafficLightName parsed;
    ASSERT_EQ(ParseTrafficLightName(c.name, parsed), c.light);
    if (!c.light) continue;
    EXPECT_EQ(parsed.group, c.group);
    EXPECT_EQ(parsed.phase, c.phase);
    EXPECT_EQ(parsed.duration, c.duration);
  }
}

TEST_F(TrafficLights, SetUpStartsPhaseOneGreenAndTheOthersRedOnTheirStopLines) {
  VirtualObject* line1 = AddStopLine("TRAFFIC_2_1", 0, 0);
  VirtualObject* line3 = AddStopLine("traffic_2_3", 1000, 0);
  struct Case {
    const char* name;
    VirtualObject* stopLine;
    int32_t state, lamp;
    const char* terrain;
  } cases[] = {{"Traffic_2_1_20", line1, 0, 1, "Road"}, {"traffic_2_3_20", line3, 2, 3, "TLRed"}};
  std::vector<EGenericObject*> lights;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    routeFinder_.updatedClasses.clear();
    EGenericObject* light = AddObject(TrafficPrototype(), c.name);
    light->SetupTrafficLight();
    lights.push_back(light);
    EXPECT_EQ(light->mTrafficState, c.state);
    EXPECT_EQ(LampMode(*light), c.lamp);
    EXPECT_EQ(light->mTrafficPhaseDuration, 20.0f);
    EXPECT_EQ(light->mTrafficTimer, 20.0f);
    EXPECT_EQ(light->GetTrafficStopLine(), c.stopLine);
    EXPECT_STREQ(ClassOf(c.stopLine).GetText(), c.terrain);
    ASSERT_EQ(routeFinder_.updatedClasses.size(), 1u);
    EXPECT_EQ(routeFinder_.updatedClasses[0], c.stopLine);
  }
  // Both joined group 2 under their phases; the group starts at phase 1.
  const TrafficLightGroup* group = scene_->mTrafficLightGroups.FindValue(2);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->mActivePhase, 1);
  EXPECT_EQ(group->mPhases.GetCount(), 2);
  ASSERT_NE(group->mPhases.Find(1), nullptr);
  EXPECT_EQ(group->mPhases.Find(1)->mValue, lights[0]);
  EXPECT_EQ(group->mPhases.Find(3)->mValue, lights[1]);
  // A second light of a filed phase is not filed again.
  EGenericObject* twin = AddObject(TrafficPrototype(), "traffic_2_3_20");
  twin->SetupTrafficLight();
  EXPECT_EQ(group->mPhases.GetCount(), 2);
  EXPECT_EQ(group->mPhases.Find(3)->mValue, lights[1]);
}

TEST_F(TrafficLights, GroupZeroBlinksWithoutAStopLineAndOtherNamesAreNoLights) {
  EGenericObject* blinker = AddObject(TrafficPrototype(), "traffic_0_1_5");
  blinker->SetupTrafficLight();
  EXPECT_EQ(blinker->mTrafficState, 3);
  EXPECT_TRUE(blinker->mTrafficBlink);
  EXPECT_FLOAT_EQ(blinker->mTrafficTimer, 0.85f);
  EXPECT_EQ(LampMode(*blinker), 2);
  EXPECT_FALSE(blinker->HasTrafficStopLine());
  EXPECT_FALSE(Printed("No virtual object"));
  EXPECT_EQ(scene_->mTrafficLightGroups.GetCount(), 0);

  AddStopLine("traffic_2_1", 0, 0);
  EGenericObject* plain = AddObject(TrafficPrototype(), "traffic_2_1");
  plain->SetupTrafficLight();
  EXPECT_EQ(plain->mTrafficLightGroup, -1);
  EXPECT_EQ(LampMode(*plain), 0);
  EXPECT_FALSE(plain->HasTrafficStopLine());

  // Outside a game (the editor runs) nothing is set up.
  editor_.exists = true;
  EGenericObject* edited = AddObject(TrafficPrototype(), "traffic_2_1_20");
  edited->SetupTrafficLight();
  EXPECT_EQ(edited->mTrafficLightGroup, -1);
  EXPECT_EQ(scene_->mTrafficLightGroups.GetCount(), 0);
}

TEST_F(TrafficLights, AMissingStopLineIsNamedAndTheLightStaysStill) {
  EGenericObject* light = AddObject(TrafficPrototype(), "Traffic_7_1_10");
  light->SetupTrafficLight();
  EXPECT_TRUE(Printed("No virtual object with name traffic_7_1 found for traffic light"));
  EXPECT_FALSE(light->HasTrafficStopLine());
  EXPECT_EQ(LampMode(*light), 1);
  ASSERT_NE(scene_->mTrafficLightGroups.FindValue(7), nullptr);
  // Without a stop line a light that does not blink does not run.
  Run(30.0f);
  EXPECT_EQ(light->mTrafficState, 0);
}

class Cycle : public Fixture {
 protected:
  std::map<int, EGenericObject*> Group(int group, const std::vector<int>& phases, int seconds) {
    std::map<int, EGenericObject*> lights;
    for (int phase : phases) {
      const std::string line = "traffic_" + std::to_string(group) + "_" + std::to_string(phase);
      AddStopLine(line.c_str(), 1000.0f * static_cast<float>(phase), 2000.0f * static_cast<float>(group));
      const std::string name = line + "_" + std::to_string(seconds);
      lights[phase] = AddObject(TrafficPrototype(), name.c_str());
    }
    SetupTrafficLights(*scene_);
    return lights;
  }
  // Steps tick by tick and writes down each time a light turns green or yellow, with the time.
  struct Change {
    int phase;
    int state;
    float time;
  };
  std::vector<Change> Watch(const std::map<int, EGenericObject*>& lights, float seconds) {
    std::vector<Change> changes;
    std::map<int, int> last;
    for (const auto& [phase, light] : lights) last[phase] = light->mTrafficState;
    const int ticks = static_cast<int>(seconds / game_.tick + 0.5f);
    for (int i = 1; i <= ticks; ++i) {
      scene_->TickObjects();
      for (const auto& [phase, light] : lights) {
        if (light->mTrafficState == last[phase]) continue;
        last[phase] = light->mTrafficState;
        if (light->mTrafficState != 2) changes.push_back({phase, light->mTrafficState, static_cast<float>(i) * game_.tick});
      }
    }
    return changes;
  }
  static std::vector<int> GreenOrder(const std::vector<Change>& changes) {
    std::vector<int> order;
    for (const Change& change : changes)
      if (change.state == 0) order.push_back(change.phase);
    return order;
  }
};

TEST_F(Cycle, ThreePhasesRunInTurnWithYellowForOneAndAHalfSeconds) {
  auto lights = Group(4, {1, 2, 3}, 10);
  const std::vector<Change> changes = Watch(lights, 40.0f);
  EXPECT_EQ(GreenOrder(changes), (std::vector<int>{2, 3, 1}));
  // Phase 1 turns yellow after its 10 s, and phase 2 green 1.5 s later; and so on.
  ASSERT_GE(changes.size(), 4u);
  EXPECT_EQ(changes[0].phase, 1);
  EXPECT_EQ(changes[0].state, 1);
  EXPECT_NEAR(changes[0].time, 10.05f, 0.06f);
  EXPECT_EQ(changes[1].phase, 2);
  EXPECT_EQ(changes[1].state, 0);
  EXPECT_NEAR(changes[1].time - changes[0].time, 1.5f, 0.06f);
  // Every stop line follows its light.
  for (const auto& [phase, light] : lights)
    EXPECT_STREQ(ClassOf(light->GetTrafficStopLine()).GetText(), light->mTrafficState == 0 ? "Road" : "TLRed") << phase;
  const TrafficLightGroup* group = scene_->mTrafficLightGroups.FindValue(4);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->mActivePhase, 1);
}

TEST_F(Cycle, PhasesOneAndThreeTakeTurns) {
  auto lights = Group(5, {1, 3}, 10);
  const std::vector<Change> changes = Watch(lights, 40.0f);
  EXPECT_EQ(GreenOrder(changes), (std::vector<int>{3, 1, 3}));
}

TEST_F(Cycle, AVehicleInTheStopLineHoldsGreenAPersonDoesNot) {
  auto lights = Group(6, {1, 2}, 5);
  VirtualObject* line = lights[1]->GetTrafficStopLine();
  ASSERT_NE(line, nullptr);
  const eng::Vec3 min{line->GetBoxMin().x + 100.0f, line->GetBoxMin().y + 100.0f, 0.0f};
  const eng::Vec3 max{min.x + 100.0f, min.y + 100.0f, 150.0f};
  {
    auto vehicle = std::make_unique<Standing>(AK_VEHICLE, min, max);
    Run(30.0f);
    EXPECT_EQ(lights[1]->mTrafficState, 0);
    EXPECT_EQ(lights[2]->mTrafficState, 2);
  }
  {
    // The vehicle drove off: the held light goes yellow at the next tick.
    Run(0.05f);
    EXPECT_EQ(lights[1]->mTrafficState, 1);
  }
  // Phase 2 has green now; a person standing in its stop line does not hold it.
  Run(1.6f);
  ASSERT_EQ(lights[2]->mTrafficState, 0);
  VirtualObject* line2 = lights[2]->GetTrafficStopLine();
  const eng::Vec3 min2{line2->GetBoxMin().x + 100.0f, line2->GetBoxMin().y + 100.0f, 0.0f};
  Standing person(AK_PERSON, min2, {min2.x + 50.0f, min2.y + 50.0f, 180.0f});
  Run(5.1f);
  EXPECT_EQ(lights[2]->mTrafficState, 1);
}

TEST_F(Cycle, AClientOnlyBlinks) {
  auto lights = Group(8, {1, 2}, 5);
  EGenericObject* blinker = AddObject(TrafficPrototype(), "traffic_0_1_5");
  blinker->SetupTrafficLight();
  game_.kind = 4;
  const std::vector<Change> changes = Watch(lights, 20.0f);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(lights[1]->mTrafficState, 0);
  EXPECT_EQ(lights[2]->mTrafficState, 2);
  // The blinking light of group 0 runs from the object's own tick; on a client it does not tick
  // itself, so the scene's groups carry the blinking: a whole group switched to blinking.
  lights[1]->SwitchTrafficLightGroup(true, false);
  std::vector<int> modes;
  int lastMode = LampMode(*lights[2]);
  for (int i = 0; i < 80; ++i) {  // 4 s
    scene_->TickObjects();
    if (LampMode(*lights[2]) != lastMode) modes.push_back(lastMode = LampMode(*lights[2]));
  }
  EXPECT_EQ(modes, (std::vector<int>{0, 2, 0, 2}));
}

TEST_F(Cycle, AGroupOfNoGroupBlinksFromTheObjectsOwnTick) {
  EGenericObject* blinker = AddObject(TrafficPrototype(), "traffic_0_3_20");
  SetupTrafficLights(*scene_);
  std::vector<std::pair<int, float>> modes;
  for (int i = 1; i <= 40; ++i) {  // 2 s
    scene_->TickObjects();
    const int mode = LampMode(*blinker);
    if (modes.empty() || modes.back().first != mode) modes.emplace_back(mode, static_cast<float>(i) * game_.tick);
  }
  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(modes[0].first, 2);
  EXPECT_EQ(modes[1].first, 0);
  EXPECT_NEAR(modes[1].second, 0.9f, 0.06f);
  EXPECT_EQ(modes[2].first, 2);
  EXPECT_NEAR(modes[2].second - modes[1].second, 0.9f, 0.06f);
}

TEST_F(Cycle, SwitchingTheGroupBlinksAndRestartsIt) {
  auto lights = Group(9, {1, 2, 3}, 10);
  Run(12.0f);  // phase 2 green
  ASSERT_EQ(lights[2]->mTrafficState, 0);
  lights[3]->SwitchTrafficLightGroup(true, true);
  for (const auto& [phase, light] : lights) {
    EXPECT_EQ(light->mTrafficState, 3) << phase;
    EXPECT_TRUE(light->HasFlag(OF_USABLE)) << phase;
    EXPECT_STREQ(ClassOf(light->GetTrafficStopLine()).GetText(), "Road") << phase;
  }
  lights[3]->SwitchTrafficLightGroup(false, true);
  const TrafficLightGroup* group = scene_->mTrafficLightGroups.FindValue(9);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->mActivePhase, 1);
  EXPECT_TRUE(group->mChanged);
  EXPECT_EQ(lights[1]->mTrafficState, 0);
  EXPECT_EQ(LampMode(*lights[1]), 1);
  for (int phase : {2, 3}) {
    EXPECT_EQ(lights[phase]->mTrafficState, 2);
    EXPECT_EQ(LampMode(*lights[phase]), 3);
    EXPECT_FALSE(lights[phase]->HasFlag(OF_USABLE));
  }
  const std::vector<Change> changes = Watch(lights, 25.0f);
  EXPECT_EQ(GreenOrder(changes), (std::vector<int>{2, 3}));
}

TEST_F(Cycle, ARemovedLightLeavesItsGroup) {
  auto lights = Group(3, {1, 2}, 5);
  scene_->RemoveActor(lights[2]);
  const TrafficLightGroup* group = scene_->mTrafficLightGroups.FindValue(3);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->mPhases.GetCount(), 1);
  EXPECT_EQ(group->mPhases.Find(2), nullptr);
  const std::vector<Change> changes = Watch({{1, lights[1]}}, 20.0f);
  // Alone in its group it takes green back at once: 5 s green, 1.5 s yellow, again.
  EXPECT_EQ(GreenOrder(changes), (std::vector<int>{1, 1, 1}));
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_NEAR(changes[1].time - changes[0].time, 1.5f, 0.06f);
}

// The light showing green leaves the crossing while the others wait red: removed at once, or
// hidden in any state of its green phase. Green goes on to the next phase that has a light, the
// crossing keeps running (three phases: the two left take turns), and the stop line of the light
// that left lets traffic through.
TEST_F(Cycle, WhenTheGreenLightLeavesTheNextPhaseTakesGreen) {
  struct Case {
    const char* how;
    float after;  // seconds of phase 1 before it leaves
    bool hide;    // hidden rather than removed
  } const cases[] = {{"removed while green", 2.0f, false},
                     {"removed while yellow", 10.5f, false},
                     {"hidden while green", 2.0f, true}};
  int group = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto lights = Group(++group, {1, 2, 3}, 10);
    Run(c.after);
    ASSERT_EQ(lights[1]->mTrafficState, c.after > 10.0f ? 1 : 0);
    EGenericObject* leaving = lights[1];
    const VirtualObject* leavingLine = leaving->GetTrafficStopLine();
    ASSERT_NE(leavingLine, nullptr);
    lights.erase(1);
    if (c.hide) {
      leaving->Hide();
    } else {
      scene_->RemoveActor(leaving);
    }
    // At the next tick phase 2 is green with its stop line open; phase 3 waits.
    Run(0.05f);
    EXPECT_EQ(lights[2]->mTrafficState, 0);
    EXPECT_STREQ(ClassOf(lights[2]->GetTrafficStopLine()).GetText(), "Road");
    EXPECT_EQ(lights[3]->mTrafficState, 2);
    const TrafficLightGroup* crossing = scene_->mTrafficLightGroups.FindValue(group);
    ASSERT_NE(crossing, nullptr);
    EXPECT_EQ(crossing->mActivePhase, 2);
    EXPECT_STREQ(ClassOf(leavingLine).GetText(), "Road");
    // And then the two take turns.
    const std::vector<Change> changes = Watch(lights, 40.0f);
    EXPECT_EQ(GreenOrder(changes), (std::vector<int>{3, 2, 3}));
    if (c.hide) scene_->RemoveActor(leaving);
  }
}

}  // namespace
