// "zun -game default" in this process, headless: a left click on the fire engine of the default
// map picks it through the main view's ray and the model boxes of the visible objects (the
// world's entity trace) and selects it; a click on the sky deselects. The program starts once
// per process, so this is one test; it lies beside the game ("bin/") to read its media.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "engine/events.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "tests/app/headless_game.h"
#include "tests/app/temp_home.h"

namespace {

EGenericObject* SelectionProgramFind(EScene& scene, const char* name) {
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && std::string(object->GetName().GetText()) == name) return object;
  }
  return nullptr;
}

void ClickTheFireEngine(GameApp& app) {
  EScene* scene = EScene::Get();
  Game* game = Game::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(game, nullptr);
  // A few frames, so that the view, the grid's visible area and the physics world stand.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.Run());
  EGenericObject* engine = SelectionProgramFind(*scene, "fire engine");
  ASSERT_NE(engine, nullptr);
  engine->SetControllable(true, false);
  engine->mPlayerUnit = true;
  scene->DeselectAll(false);
  float x = 0.0f;
  float y = 0.0f;
  ASSERT_TRUE(GetSceneApplication().ProjectToScreen(engine->mPosition, x, y));
  // The engine is picked through the main view's ray and its model box.
  EXPECT_EQ(game->PickObjectAt(x, y), engine);
  game->OnLeftClick(x, y);
  ASSERT_EQ(scene->GetSelection().GetCount(), 1);
  EXPECT_EQ(scene->GetSelection().GetHead()->mValue, engine);
  // A click on open sky far above deselects.
  game->OnLeftClick(x, 1.0f);
  EXPECT_EQ(scene->GetSelection().GetCount(), 0);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(app.Run());
}

TEST(SelectionProgram, AClickOnTheFireEngineOfTheDefaultMapSelectsIt) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  apptest::PrepareHeadlessGame(home);

  GameApp app;
  const bool started = app.Init(LaunchMode::Game, "default");
  EXPECT_TRUE(started) << app.GetLastError();
  if (started) ClickTheFireEngine(app);
  app.Shutdown();
}

}  // namespace
