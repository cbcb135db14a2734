// The default mission on the default map in this process's window, for the windowed tests that
// give the running game's units orders (the test runs under zun_xvfb_run): the game started with
// "mission default/default" as the program starts it, the pointer resting mid-window (at a
// screen edge the camera would scroll), frames run until the mission runs; and the named objects
// the tests order about.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/game_app.h"
#include "engine/events.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/game.h"

namespace apptest {

// Starts the game in `app` (prepared with PrepareInProcessGame for a window of the size) and runs
// frames until the default mission runs, within 90 s.
inline ::testing::AssertionResult StartDefaultMission(GameApp& app, int width, int height) {
  setenv("ZUN_TEST_EXEC_MAP", "mission default/default", 1);
  const bool started = app.Init(LaunchMode::Game, "default");
  unsetenv("ZUN_TEST_EXEC_MAP");
  if (!started) return ::testing::AssertionFailure() << app.GetLastError();
  eng::PostEvent(eng::Event::Motion(width / 2, height / 2, 0, 0));
  Game* game = Game::Get();
  if (game == nullptr || EScene::Get() == nullptr) return ::testing::AssertionFailure() << "no game or no scene";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!(game->IsGameRunning() && game->GetMission() != nullptr)) {
    if (std::chrono::steady_clock::now() >= deadline) return ::testing::AssertionFailure() << "the mission never ran";
    if (!app.Run()) return ::testing::AssertionFailure() << "a frame failed";
  }
  return ::testing::AssertionSuccess();
}

// Runs frames until the mission's start fade (a white mask over the view for the first seconds
// of the session's clock) has ended, within 60 s: a picture taken before it shows the mask. A
// test whose frames step by a fixed time gets there in a fixed number of frames.
inline ::testing::AssertionResult RunUntilFadedIn(GameApp& app) {
  Game* game = Game::Get();
  if (game == nullptr) return ::testing::AssertionFailure() << "no game";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (game->GetFadeState() != Game::FADE_IDLE) {
    if (std::chrono::steady_clock::now() >= deadline) return ::testing::AssertionFailure() << "the start fade never ended";
    if (!app.Run()) return ::testing::AssertionFailure() << "a frame failed";
  }
  return ::testing::AssertionSuccess();
}

// The first object of the name in the scene, or null.
inline EGenericObject* FindNamedObject(EScene& scene, const char* name) {
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && std::string(object->GetName().GetText()) == name) return object;
  }
  return nullptr;
}

// The person of the name nearest the object's edge, made the player's controllable unit; null
// without one.
inline EPerson* TakeNearestNamedUnit(EScene& scene, const char* name, const EGenericObject& to) {
  EPerson* nearest = nullptr;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || std::string(person->GetName().GetText()) != name) continue;
    if (nearest == nullptr || person->GetEdgeDistance2D(to) < nearest->GetEdgeDistance2D(to)) nearest = person;
  }
  if (nearest != nullptr) {
    nearest->SetControllable(true, false);
    nearest->mPlayerUnit = true;
  }
  return nearest;
}

}  // namespace apptest
