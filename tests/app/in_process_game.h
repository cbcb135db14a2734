// Prepares a windowed test that runs the game inside its own process (ctest starts it under
// zun_xvfb_run, with the program built beside it as ZUN_BINARY): a temporary home, a window of
// a fixed size by configuration, no frame limit or headless switch, silent audio, fresh hooks.
#pragma once

#include <cstdlib>

#include "app/app_hooks.h"
#include "baselib/system.h"
#include "engine/events.h"
#include "tests/app/temp_home.h"

namespace apptest {

// True when the window's configuration was written.
inline bool PrepareInProcessGame(const TempHome& home, int width, int height) {
  home.Apply();
  unsetenv("ZUN_HEADLESS");
  unsetenv("ZUN_MAX_FRAMES");
  unsetenv("ZUN_TEST_EXEC");
  setenv("ZUN_AUDIO_LOOPBACK", "1", 1);
  BLSystem::SetExecutablePath(ZUN_BINARY);  // media/ beside the program's folder
  eng::ClearEvents();
  eng::SetFrameLimit(0);
  ResetAppHooks();
  return home.WriteWindowedConfig(width, height);
}

}  // namespace apptest
