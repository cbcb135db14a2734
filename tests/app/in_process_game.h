// Prepares a windowed test that runs the game inside its own process (ctest starts it under
// zun_xvfb_run, with the program built beside it as ZUN_BINARY): a temporary home, a window of
// a fixed size by configuration, no frame limit or headless switch, silent audio, no intro
// videos, fresh hooks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/shell_services.h"
#include "baselib/system.h"
#include "engine/events.h"
#include "engine/render/image.h"
#include "tests/app/temp_home.h"
#include "tests/support/file_bytes.h"

namespace apptest {

// True when the window's configuration was written.
inline bool PrepareInProcessGame(const TempHome& home, int width, int height) {
  home.Apply();
  unsetenv("ZUN_HEADLESS");
  unsetenv("ZUN_MAX_FRAMES");
  unsetenv("ZUN_TEST_EXEC");
  setenv("ZUN_AUDIO_LOOPBACK", "1", 1);
  // No intro videos before the main menu (tests/video tests them); ZUN_SKIP_INTRO=0 in the
  // test's environment keeps them.
  setenv("ZUN_SKIP_INTRO", "1", 0);
  BLSystem::SetExecutablePath(ZUN_BINARY);  // media/ beside the program's folder
  eng::ClearEvents();
  eng::SetFrameLimit(0);
  ResetAppHooks();
  return home.WriteWindowedConfig(width, height);
}

// The one screenshot the game saved into the home's pictures folder, decoded, with a copy kept
// as `keepAs` for the eye; false, with the reason in `error`, when there is not exactly one or
// it does not decode.
inline bool LoadScreenshot(const TempHome& home, const std::filesystem::path& keepAs, eng::Image& picture,
                           std::string& error) {
  const std::vector<std::filesystem::path> found = home.Pictures();
  if (found.size() != 1) {
    error = std::to_string(found.size()) + " pictures saved";
    return false;
  }
  const auto bytes =
      testsupport::ReadFileBytes<std::vector<std::uint8_t>>(found.front()).value_or(std::vector<std::uint8_t>());
  if (!picture.Decode(bytes.data(), bytes.size(), error)) return false;
  std::error_code ignored;
  std::filesystem::copy_file(found.front(), keepAs, std::filesystem::copy_options::overwrite_existing, ignored);
  return true;
}

// Asks for a screenshot, runs frames until one has drawn it (a frame may be left undrawn, as the
// one after the world was switched on or off; at most 60) and loads the picture the game saved
// (kept as `outputDir`/`keepAs` for the eye), then empties the pictures folder so that the next
// one is alone; false, with the reason in `error`, when a frame or the picture fails.
inline bool TakeGamePicture(GameApp& app, const TempHome& home, const char* outputDir, const char* keepAs,
                            eng::Image& picture, std::string& error) {
  TakeScreenshot(1.0f);
  for (int frame = 0; frame == 0 || (IsScreenshotPending() && frame < 60); ++frame) {
    if (!app.Run()) {
      error = "the frame failed";
      return false;
    }
  }
  const bool loaded = LoadScreenshot(home, std::filesystem::path(outputDir) / keepAs, picture, error);
  std::error_code ignored;
  for (const std::filesystem::path& file : home.Pictures()) std::filesystem::remove(file, ignored);
  return loaded;
}

// The pixels of the picture's rectangle [x0, x1) x [y0, y1), clipped to the picture, that pass
// the colour test.
inline int CountPixels(const eng::Image& picture, bool (*test)(const eng::Color&), int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(picture.GetHeight(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(picture.GetWidth(), x1); ++x) n += test(picture.GetPixel(x, y));
  return n;
}

}  // namespace apptest
