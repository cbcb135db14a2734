// "zun -game default" in this process, headless with one tick per frame: a test mission on the
// default map with 200 more persons and 20 more vehicles runs a hundred simulation ticks; every
// tick writes the hundred category counters into the mission, and the counters of the last tick
// are printed. The program starts once per process, so this is one test; it lies beside the game
// ("bin/") to read its media.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/game_app.h"
#include "game/commands/person_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/game_objects.h"
#include "tests/app/headless_game.h"
#include "tests/app/temp_home.h"

namespace {

using namespace session_counters;

// Keeps the last value of every counter and counts the passes that wrote them.
class CounterMission final : public EMission {
 public:
  void SetCounter(const char* name, int32_t value) override {
    if (std::string(name) == kNames[0]) ++passes;
    values[name] = value;
  }
  int32_t Count(Counter counter) const {
    auto found = values.find(kNames[static_cast<size_t>(counter)]);
    return found != values.end() ? found->second : -1;
  }
  int passes = 0;
  std::map<std::string, int32_t> values;
};

EGenericObject* SessionTickProgramFind(EScene& scene, const char* name) {
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && std::string(object->GetName().GetText()) == name) return object;
  }
  return nullptr;
}

void RunAHundredTicks(GameApp& app) {
  EScene* scene = EScene::Get();
  Game* game = Game::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->Exists()) << "a map from the command line runs no mission";
  EGenericObject* engine = SessionTickProgramFind(*scene, "fire engine");
  ASSERT_NE(engine, nullptr);
  const eng::Vec3 centre = engine->mPosition;
  // The map's own units, before the test adds its own.
  int mapPersons = 0;
  int mapVehicles = 0;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    mapPersons += node->mValue->GetKind() == AK_PERSON ? 1 : 0;
    mapVehicles += node->mValue->GetKind() == AK_VEHICLE ? 1 : 0;
  }
  auto* mission = new CounterMission();
  game->SetMission(mission);
  ASSERT_TRUE(game->Exists());
  // 200 civilians on a grid around the fire engine, 20 civil cars in a row behind them.
  for (int index = 0; index < 200; ++index) {
    Person person = Game::CreatePerson(index % 2 == 0 ? "mod:Prototypes/Persons/Civil/man01.zqp"
                                                      : "mod:Prototypes/Persons/Civil/woman01.zqp",
                                       ("walker " + std::to_string(index)).c_str());
    ASSERT_TRUE(person.IsValid()) << index;
    person.SetPosition(centre + eng::Vec3{static_cast<float>(index % 20 - 10) * 60.0f,
                                          static_cast<float>(index / 20 + 2) * 60.0f, 0.0f});
  }
  for (int index = 0; index < 20; ++index) {
    Vehicle car = Game::CreateVehicle("mod:Prototypes/Vehicles/Civil/civilcar01.zqp",
                                      ("car " + std::to_string(index)).c_str());
    ASSERT_TRUE(car.IsValid()) << index;
    car.SetPosition(centre + eng::Vec3{static_cast<float>(index - 10) * 500.0f, -1500.0f, 0.0f});
  }
  // One tick a frame (the frame step is one tick long); a few frames more are allowed for the
  // first frame's start.
  const int32_t startTicks = game->GetTickCount();
  for (int frame = 0; frame < 300 && game->GetTickCount() - startTicks < 100; ++frame) ASSERT_TRUE(app.Run());
  const int32_t ticks = game->GetTickCount() - startTicks;
  EXPECT_EQ(ticks, 100);
  ASSERT_EQ(Game::Get()->GetMission(), mission) << "the mission still runs";
  EXPECT_EQ(mission->passes, ticks) << "every tick writes the counters";
  EXPECT_EQ(mission->values.size(), static_cast<size_t>(kCount));
  EXPECT_GE(mission->Count(kPersons), mapPersons + 200);
  EXPECT_GE(mission->Count(kVehicles), mapVehicles + 20);
  EXPECT_GE(mission->Count(kCivils), 200);
  EXPECT_EQ(mission->Count(kCoolableAll), 1);
  EXPECT_EQ(mission->Count(kHiddenNb), 0);
  const int32_t byRole = mission->Count(kCivils) + mission->Count(kSquads) + mission->Count(kGangsters) +
                         mission->Count(kDrowning) + mission->Count(kAnimals);
  EXPECT_LE(byRole, mission->Count(kPersons));
  // The counters after the hundredth tick, for the log.
  std::string printed;
  for (int counter = 0; counter < kCount; ++counter) {
    const int32_t value = mission->Count(static_cast<Counter>(counter));
    if (value != 0) printed += std::string(kNames[static_cast<size_t>(counter)]) + "=" + std::to_string(value) + "; ";
  }
  std::printf("default map after %d ticks: %s\n", ticks, printed.c_str());
}

TEST(SessionTickProgram, AHundredTicksOfATestMissionOnTheDefaultMap) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  apptest::PrepareHeadlessGame(home);
  // Every frame lasts one tick of game time.
  setenv("ZUN_FRAME_STEP", "0.05", 1);

  GameApp app;
  const bool started = app.Init(LaunchMode::Game, "default");
  EXPECT_TRUE(started) << app.GetLastError();
  if (started) RunAHundredTicks(app);
  app.Shutdown();
  unsetenv("ZUN_FRAME_STEP");
}

}  // namespace
