// The start of the windowed tests that run the whole game inside their own process (ctest starts
// them under zun_xvfb_run): a prepared temporary home, the application started in game mode with
// its renderer in a window of the given size, and one run of the frame loop so that the camera
// takes its place. Every step is checked; call it through ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/game_app.h"
#include "app/renderer_setup.h"
#include "engine/render/device.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace testsupport {

inline void StartInProcessGame(apptest::TempHome& home, GameApp& app, int width, int height) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, width, height));
  ASSERT_TRUE(app.Init(LaunchMode::Game, "")) << app.GetLastError();
  ASSERT_NE(RendererSetup::Get(), nullptr);
  ASSERT_TRUE(eng::RenderDevice::IsAvailable());
  ASSERT_TRUE(app.Run());  // the camera takes its place
}

}  // namespace testsupport
