// "zun -game default" in this process, headless: with the fire engine and a firefighter selected,
// a right click on the open ground in front of the start camera gives both "MoveTo" (picked
// through the main view's ray and the world trace), queues both units' route searches there and
// starts the vehicles' move marker. The program starts once per process, so this is one test.
//
// The test program lies beside the game ("bin/"), so the data tree the build makes is its
// "../media" as for the game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "engine/events.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/commands/command.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "tests/app/headless_game.h"
#include "tests/app/temp_home.h"

namespace {

// The class names of the unit's queued actions.
std::vector<std::string> QueuedActions(const EGenericObject& unit) {
  std::vector<std::string> names;
  const EActionList& list = unit.GetActionList();
  for (int index = 0; index < list.GetCount(); ++index)
    if (const EAction* action = list.GetAt(index)) names.emplace_back(action->GetName());
  return names;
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
  ECommand* move = ECommandRegistry::Find("MoveTo");
  ASSERT_NE(move, nullptr);
  ASSERT_EQ(ECommandRegistry::Get().GetDefaultMoveTo(), move);
  engine->ClearActions();
  firefighter->ClearActions();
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

  // Both walk or drive there: the move plan's route search heads each unit's list.
  for (EGenericObject* unit : {engine, firefighter}) {
    const std::vector<std::string> queued = QueuedActions(*unit);
    ASSERT_FALSE(queued.empty()) << unit->GetName().GetText() << " was not moved";
    EXPECT_EQ(queued.front(), "EActionFindPath") << unit->GetName().GetText();
  }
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
