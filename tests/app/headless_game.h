// Prepares a test that runs the game headless inside its own process.
#pragma once

#include <cstdlib>

#include "app/app_hooks.h"
#include "engine/events.h"
#include "tests/app/temp_home.h"

namespace apptest {

// The temporary home, no window, silent audio, no frame limit and no scripted start, fresh
// hooks. A test program that lies beside the game ("bin/") finds the data tree the build makes
// as its "../media", as the game does.
inline void PrepareHeadlessGame(const TempHome& home) {
  home.Apply();
  setenv("ZUN_HEADLESS", "1", 1);
  setenv("ZUN_AUDIO_LOOPBACK", "1", 1);
  unsetenv("ZUN_MAX_FRAMES");
  unsetenv("ZUN_TEST_EXEC");
  unsetenv("ZUN_TEST_EXEC_MAP");
  eng::ClearEvents();
  eng::SetFrameLimit(0);
  ResetAppHooks();
}

}  // namespace apptest
