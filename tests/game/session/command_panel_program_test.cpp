// "zun -game default" in this process, headless: with the fire engine and a firefighter selected,
// a right click on the open ground in front of the start camera gives both "MoveTo" (picked
// through the main view's ray and the world trace) and starts the vehicles' move marker. The
// table's "MoveTo" has no command class of its own yet, so the test puts in one that accepts the
// ground and records whom it moves. The program starts once per process, so this is one test.
//
// The test program lies beside the game ("bin/"), so the data tree the build makes is its
// "../media" as for the game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "engine/events.h"
#include "game/commands/command.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "tests/app/headless_game.h"
#include "tests/app/temp_home.h"

namespace {

// "MoveTo" on the ground, recording the units it is given to.
class GroundMoveTo final : public ECommand {
 public:
  GroundMoveTo() : ECommand("MoveTo") {}
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)caller;
    (void)childId;
    return target == nullptr;
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    moved.insert(caller->GetId());
  }
  int GetCursorPriority() const override { return 1; }
  std::set<int32_t> moved;
};

// The registry's "MoveTo" replaced by the ground command, in every object's command list.
GroundMoveTo* ReplaceMoveTo(EScene& scene) {
  ECommand* plain = ECommandRegistry::Find("MoveTo");
  if (plain == nullptr) return nullptr;
  const int32_t group = plain->mGroup;
  std::vector<CommandEntry*> entries;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    for (auto* list = object->mCommands.First(); list != nullptr; list = object->mCommands.Next(list))
      for (CommandEntry& entry : list->mValue)
        if (entry.mCommand == plain) entries.push_back(&entry);
  }
  // The plain one leaves the registry and its defaults first, so that the new one becomes the
  // remembered "MoveTo"; the registry deletes the new one at shut-down.
  delete plain;
  auto* ground = new GroundMoveTo();
  ground->mGroup = group;
  for (CommandEntry* entry : entries) entry->mCommand = ground;
  return ground;
}

EGenericObject* FindNamed(EScene& scene, const char* name) {
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && std::string(object->GetName().GetText()) == name) return object;
  }
  return nullptr;
}

void RightClickTheGround(GameApp& app) {
  EScene* scene = EScene::Get();
  Game* game = Game::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(game, nullptr);
  // A few frames, so that the view and the physics world stand.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.Run());
  EGenericObject* engine = FindNamed(*scene, "fire engine");
  EGenericObject* firefighter = FindNamed(*scene, "firefighter");
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(firefighter, nullptr);
  GroundMoveTo* move = ReplaceMoveTo(*scene);
  ASSERT_NE(move, nullptr);
  ASSERT_EQ(ECommandRegistry::Get().GetDefaultMoveTo(), move);
  engine->SetControllable(true, false);
  firefighter->SetControllable(true, false);
  scene->DeselectAll(false);
  ASSERT_TRUE(scene->Select(engine, false));
  ASSERT_TRUE(scene->Select(firefighter, false));

  // Open ground in front of the fire engine, towards the camera (the map's units stand where the
  // map put them, above the ground, until a game settles them).
  const float groundX = engine->mPosition.x + 600.0f;
  const float groundY = engine->mPosition.y - 900.0f;
  const eng::Vec3 ground{groundX, groundY, scene->mGrid.GetTerrainHeight(groundX, groundY)};
  float x = 0.0f;
  float y = 0.0f;
  ASSERT_TRUE(GetSceneApplication().ProjectToScreen(ground, x, y));
  const int effects = game->GetEffectCount();
  game->OnRightClick(x, y);

  EXPECT_EQ(move->moved, (std::set<int32_t>{engine->GetId(), firefighter->GetId()}));
  EXPECT_TRUE(game->WasCommandIssued());
  EXPECT_EQ(game->GetEffectCount(), effects + 1) << "the move marker did not start";
  const eng::Vec4 picked = game->GetCommandPanel().GetTargetPosition();
  EXPECT_LT(std::hypot(picked.x - ground.x, picked.y - ground.y), 50.0f)
      << "picked (" << picked.x << ", " << picked.y << ", " << picked.z << ")";
  // The marker runs in the frames after the click and ends by itself.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(app.Run());
}

TEST(CommandPanelProgram, ARightClickOnTheGroundMovesTheFireEngineAndAFirefighter) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  apptest::PrepareHeadlessGame(home);

  GameApp app;
  const bool started = app.Init(LaunchMode::Game, "default");
  EXPECT_TRUE(started) << app.GetLastError();
  if (started) RightClickTheGround(app);
  app.Shutdown();
}

}  // namespace
