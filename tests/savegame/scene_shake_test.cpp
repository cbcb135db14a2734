// The running game shaken: "zun -game default" in this process, headless, inside a game session
// (the session the program makes, with a mission, as a played game has), so that the vehicle
// modules install what they carry: the carriers' loads, the tanker's hose connectors, the low
// loader's wheel loader. Beside the map's street come a unit of every person and vehicle
// prototype, fire hoses to fire engines and to the tanker's connectors, two traffic lights of one
// group, selections, selection groups, walks that start route searches and waits. The session
// has no frame of its own yet: the test steps the scene's ticks and the fire turn after each
// frame. Then for many ticks one actor picked by a seeded generator leaves the scene each tick,
// the game is saved and loaded again in between, and the modification is switched once. Under
// the sanitizers a use of anything that left shows at once; after every step the scene's
// registries must agree with one another (ExpectConsistentScene).
//
// The test program starts the game once per process; CTest runs each seed in a process of its
// own. The program lies beside the game's tests ("tests/bin/"); the data tree is found beside
// the game's program (ZUN_BINARY).
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "baselib/command.h"
#include "baselib/system.h"
#include "engine/events.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/actors/firehose.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/scene_annotations.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/vehicle.h"
#include "tests/app/temp_home.h"
#include "tests/savegame/running_game.h"

namespace {

using runninggame::AddEveryUnit;
using runninggame::kGroundZ;
using runninggame::RunFrame;

// Whether the pointer is one of the scene's live game objects (without reading through it).
bool IsLive(const std::set<const Actor*>& live, const void* pointer) {
  return live.count(static_cast<const Actor*>(pointer)) != 0;
}

// The scene's registries agree: every entry resolves to a live actor under its identifier and of
// the registry's kind; the update list holds exactly the game objects that are not static; every
// hose has both its ends among the live objects; the selections and the selection groups name
// only live objects; the traffic-light groups file only live lights that name the group; every
// action in an object's list belongs to that object.
void ExpectConsistentScene(const EScene& scene, const std::string& when) {
  SCOPED_TRACE(when);
  std::set<const Actor*> actors;
  for (auto* node = scene.mActors.First(); node != nullptr; node = scene.mActors.Next(node)) {
    ASSERT_NE(node->mValue, nullptr);
    EXPECT_EQ(node->mValue->GetId(), node->mKey);
    actors.insert(node->mValue);
  }
  const struct {
    const char* name;
    const ActorRegistry* registry;
  } registries[] = {{"game objects", &scene.mGenericObjects}, {"objects", &scene.mObjects},
                    {"vehicles", &scene.mVehicles},           {"squad vehicles", &scene.mSquadVehicles},
                    {"persons", &scene.mPersons},             {"houses", &scene.mHouses},
                    {"fire objects", &scene.mFireObjects},    {"virtual objects", &scene.mVirtualObjects}};
  for (const auto& r : registries) {
    for (auto* node = r.registry->First(); node != nullptr; node = r.registry->Next(node)) {
      EXPECT_TRUE(actors.count(node->mValue) != 0) << r.name << " holds " << node->mKey << " that left the scene";
      if (actors.count(node->mValue) != 0) {
        EXPECT_EQ(node->mValue->GetId(), node->mKey) << r.name;
      }
    }
  }
  std::set<const Actor*> objects;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node))
    if (actors.count(node->mValue) != 0) objects.insert(node->mValue);

  // The update list.
  const ActorList& updated = scene.GetUpdateObjects();
  std::set<const Actor*> onList;
  for (int slot = 0; slot < updated.GetCount(); ++slot) {
    const Actor* actor = updated.Get(slot);
    EXPECT_TRUE(IsLive(objects, actor)) << "the update list holds an object that left the scene";
    EXPECT_TRUE(onList.insert(actor).second) << "the update list holds an object twice";
  }
  for (const Actor* actor : objects) {
    const auto* object = static_cast<const EGenericObject*>(actor);
    EXPECT_EQ(onList.count(actor) != 0, !object->IsStatic())
        << "object " << object->GetId() << " (" << object->GetName().GetText() << ") static " << object->IsStatic();
  }

  // The hoses.
  for (auto* node = scene.mHoses.First(); node != nullptr; node = scene.mHoses.Next(node)) {
    const EFirehose* hose = node->mValue;
    ASSERT_NE(hose, nullptr);
    EXPECT_TRUE(hose->GetCarrier() == nullptr || IsLive(objects, hose->GetCarrier())) << "hose " << node->mKey;
    EXPECT_TRUE(hose->GetConnector() == nullptr || IsLive(objects, hose->GetConnector())) << "hose " << node->mKey;
    EXPECT_TRUE(hose->GetCarrier() != nullptr && hose->GetConnector() != nullptr)
        << "hose " << node->mKey << " has lost an end and stayed in the scene";
  }

  // Selections and selection groups.
  for (int player = 0; player < EScene::kPlayerSlots; ++player) {
    for (auto* node = scene.GetPlayerSelection(player).GetHead(); node != nullptr; node = node->GetNext())
      EXPECT_TRUE(IsLive(objects, node->mValue)) << "player " << player << " has an object selected that left";
  }
  for (const BLList<int32_t>& group : scene.mSelectionGroups) {
    for (auto* node = group.GetHead(); node != nullptr; node = node->mNext)
      EXPECT_NE(scene.FindGenericObject(node->mValue), nullptr) << "a selection group names " << node->mValue;
  }

  // Traffic-light groups.
  for (auto* group = scene.mTrafficLightGroups.First(); group != nullptr; group = scene.mTrafficLightGroups.Next(group)) {
    const auto& phases = group->mValue.mPhases;
    for (auto* phase = phases.First(); phase != nullptr; phase = phases.Next(phase)) {
      ASSERT_TRUE(IsLive(objects, phase->mValue)) << "traffic-light group " << group->mKey << " files a light that left";
      EXPECT_EQ(phase->mValue->mTrafficLightGroup, group->mKey);
    }
  }

  // Every action belongs to the list's owner.
  for (const Actor* actor : objects) {
    const auto* object = static_cast<const EGenericObject*>(actor);
    const EActionList& actions = object->GetActionList();
    EXPECT_EQ(actions.GetOwner(), object);
    for (int i = 0; i < actions.GetCount(); ++i) {
      const EAction* action = actions.GetAt(i);
      if (action != nullptr) {
        EXPECT_EQ(action->GetOwner(), object) << "an action of " << object->GetId();
      }
    }
  }
}

// The shaking of the running game; returns at the first fatal failure (the caller shuts the
// game down either way).
void Shake(GameApp& app, uint32_t seed, const std::string& modification) {
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_GT(scene->GetGenericObjectCount(), 0) << "the default map was not loaded";

  // The units (their modules install their loads in the session), hoses from firefighters to
  // the fire engine and to the tanker's connectors, walks and waits.
  std::vector<EGenericObject*> units = AddEveryUnit(*scene);
  ASSERT_GE(units.size(), 20u) << "too few prototypes";
  std::vector<EGenericObject*> carriers;
  std::vector<EGenericObject*> connectors;
  int moduleLoads = 0;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    if (object->GetName() == "firefighter") carriers.push_back(object);
    if (object->GetName() == "fire engine") connectors.push_back(object);
    const auto* vehicle = dynamic_cast<const EVehicle*>(object);
    const EVehicleFunction* module = vehicle != nullptr ? vehicle->GetFunction() : nullptr;
    if (module == nullptr) continue;
    for (EGenericObject* attached : module->mAttachedObjects)
      if (attached != nullptr && scene->FindGenericObject(attached->GetId()) == attached) ++moduleLoads;
    if (const auto* tanker = dynamic_cast<const EVehicleFunctionGTF*>(module)) {
      for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i)
        if (EGenericObject* connector = tanker->GetConnector(i)) connectors.push_back(connector);
    }
  }
  if (getenv("ZUN_SHAKE_LOG") != nullptr)
    std::cout << carriers.size() << " firefighters, " << connectors.size() << " hose ends, " << moduleLoads
              << " module loads in the scene\n";
  ASSERT_FALSE(carriers.empty());
  ASSERT_GE(connectors.size(), 2u) << "no fire engine or no tanker connector";
  EXPECT_GT(moduleLoads, 0) << "no module installed a load of its own in the session";
  // Up to four hoses, each from a firefighter to another end; the first to the fire engine.
  const size_t hoses = std::min<size_t>(4, connectors.size());
  for (size_t h = 0; h < hoses; ++h) {
    const int32_t id = 9001 + static_cast<int32_t>(h);
    scene->AddHose(carriers[h % carriers.size()], connectors[h], id);
    ASSERT_NE(scene->FindHose(id), nullptr);
  }
  std::mt19937 random(seed);
  for (size_t i = 0; i < units.size(); ++i) {
    EGenericObject* unit = units[i];
    if (i % 3 == 0) {
      const float x = std::uniform_real_distribution<float>(-2500.0f, 2500.0f)(random);
      unit->MoveToPoint(APM_APPEND, eng::Vec4{x, -600.0f, kGroundZ, 1.0f}, false);
    } else if (i % 3 == 1) {
      unit->PushAction<EActionWait>(APM_APPEND, 2.0f);
    }
    if (i % 4 == 0) scene->Select(unit, false);
    if (i % 5 == 0) scene->AddToSelectionGroup(unit, static_cast<int>(i % EScene::kSelectionGroups));
  }

  // Two traffic lights of one group, from a street object's prototype.
  Prototype* lamp = PrototypeManager::Get()->GetPrototype(BLWString(u"mod:Prototypes/Objects/Street/streetlamp01.zqp"));
  ASSERT_NE(lamp, nullptr);
  for (int phase = 1; phase <= 2; ++phase) {
    auto* light = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(lamp, -1));
    ASSERT_NE(light, nullptr);
    light->SetName(phase == 1 ? BLWString(u"traffic_7_1_3") : BLWString(u"traffic_7_2_3"));
    light->mPosition = {-200.0f + 400.0f * static_cast<float>(phase), -650.0f, kGroundZ};
    light->PushTransform();
    light->SetupTrafficLight();
  }
  ExpectConsistentScene(*scene, "after the set-up");

  // The shaking: one actor leaves each tick; saved and loaded every 12 ticks; the modification
  // switched once.
  constexpr int kTicks = 96;
  BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
  for (int tick = 1; tick <= kTicks && !::testing::Test::HasFatalFailure(); ++tick) {
    RunFrame(app);
    if (::testing::Test::HasFatalFailure()) return;
    scene = EScene::Get();
    ASSERT_NE(scene, nullptr);
    std::vector<int32_t> ids;
    for (auto* node = scene->mActors.First(); node != nullptr; node = scene->mActors.Next(node)) {
      const uint32_t kind = node->mValue->GetKind();
      if (IsGameObjectKind(kind) || kind == AK_FIRE_OBJECT) ids.push_back(node->mKey);
    }
    if (!ids.empty()) {
      const int32_t id = ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)];
      if (Actor* actor = scene->FindActor(id)) scene->RemoveActor(actor);
    }
    if (tick % 12 == 0) {
      ASSERT_TRUE(commands->Execute("serto shake"));
      ASSERT_TRUE(commands->Execute("serfrom shake"));
    }
    if (tick == kTicks / 2) {
      EXPECT_TRUE(commands->Execute(("switchmod " + modification).c_str()));
    }
    scene = EScene::Get();
    ASSERT_NE(scene, nullptr);
    ExpectConsistentScene(*scene, "tick " + std::to_string(tick));
  }
  for (int frame = 0; frame < 10 && !::testing::Test::HasFatalFailure(); ++frame) RunFrame(app);
}

class SceneShake : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SceneShake, RemovingSavingLoadingAndSwitchingLeavesTheSceneConsistent) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  // Every frame is a tenth of a second of game time: a seed removes the same actors on any machine.
  runninggame::PrepareRunningGame(home, ZUN_BINARY);

  // The test modification, beside the program's folder under a name of this process.
  const apptest::TempModification modification(
      ZUN_BINARY, std::filesystem::path(ZUN_TEST_FIXTURES) / "mods" / "testmod", "shake");

  GameApp app;
  const bool started = app.Init(LaunchMode::Game, "default");
  EXPECT_TRUE(started) << app.GetLastError();
  // A game is played: the program's session gets a mission.
  Game* game = Game::Get();
  EXPECT_NE(game, nullptr) << "the program made no game session";
  if (started && game != nullptr) {
    game->SetMission(new EMission());
    EXPECT_TRUE(GetSceneGameSession().Exists());
    if (GetSceneGameSession().Exists()) Shake(app, GetParam(), modification.Name());
  }
  app.Shutdown();
  // The game's log tells what a failed command met: its complaints and its last lines.
  if (HasFailure()) {
    const std::vector<std::string> log = home.ReadLog("zun");
    for (size_t i = 0; i < log.size(); ++i) {
      const bool complaint = !log[i].empty() && log[i][0] == '?';
      if (complaint || i + 40 >= log.size() || getenv("ZUN_SHAKE_LOG") != nullptr) std::cout << log[i] << "\n";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SceneShake, ::testing::Values(11u, 2027u, 90210u));

}  // namespace
