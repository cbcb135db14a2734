// The program in a window (800 x 600 unless asked otherwise; the test runs under zun_xvfb_run)
// playing a script with ZUN_PLAY_SCRIPT: the script's "shot" pictures go into a fresh folder, and
// the run answers how the program ended with the last lines of its log. For the window tests of
// play scripts.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace apptest {

// A windowed play draws one frame in this many (200 frames of 0.05 s: one in ten game seconds),
// besides the frames its shots and GUI waits need.
inline constexpr int kPlayDrawInterval = 200;
// One frame a game second, for a play whose shot shows what the HUD's pages drew over the frames
// before it (the thermal page's snow builds up over the frames it draws).
inline constexpr int kPlayDrawIntervalForPages = 20;

struct PlayWindowRun {
  bool exited = false;  // ended by itself, not by a signal or the deadline
  int code = -1;
  std::string logTail;  // the log's last 20 lines
};

// Plays `script` with the program `binary` on the default map, 0.05 s a frame and at most
// `maxFrames` frames (one in `drawInterval` drawn, and those of shots and GUI waits), writing its
// shots into `shots` (emptied first); a run still going after `deadline` is ended and counts as
// not exited (a long play passes a longer one and more frames). The last frame ends the program
// as a quit does, so a play cut off by the limit does not pass. The window is `width` × `height`
// pixels.
// The program runs in `home`, which the caller may read afterwards (the save folder the play left).
inline PlayWindowRun PlayScriptInWindowAt(const TempHome& home, const char* binary, const std::string& script,
                                          const std::filesystem::path& shots,
                                          std::chrono::milliseconds deadline = 4 * child::kDeadline,
                                          int drawInterval = kPlayDrawInterval, int maxFrames = 4000,
                                          int width = 800, int height = 600) {
  PlayWindowRun run;
  EXPECT_TRUE(home.IsValid());
  EXPECT_TRUE(home.WriteWindowedConfig(width, height));
  std::error_code ignored;
  std::filesystem::remove_all(shots, ignored);
  std::filesystem::create_directories(shots);
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(maxFrames));
  // One frame in `drawInterval` drawn, and every frame a shot or a wait for a GUI value needs:
  // the software GL drew each frame in about a third of a processor second, nearly all of a
  // play's cost, for pictures of a few frames. The undrawn frames play as drawn ones do. A
  // developer watching a play whole sets ZUN_PLAY_DRAW_EVERY=1 for the test.
  const char* every = std::getenv("ZUN_PLAY_DRAW_EVERY");
  env.push_back(std::string("ZUN_PLAY_DRAW_EVERY=") +
                (every != nullptr && *every != '\0' ? std::string(every) : std::to_string(drawInterval)));
  // The game starts without its intro videos (tests/video tests them) unless the test's own
  // environment sets ZUN_SKIP_INTRO.
  const char* skipIntro = std::getenv("ZUN_SKIP_INTRO");
  env.push_back(std::string("ZUN_SKIP_INTRO=") + (skipIntro != nullptr ? skipIntro : "1"));
  env.push_back("ZUN_PLAY_SHOTS=" + shots.string());
  env.push_back("ZUN_PLAY_SCRIPT=" + script);
  child::Process program(binary, env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  int status = 0;
  // The start, the map and some hundred drawn frames under the sanitizers.
  if (!program.WaitForExit(deadline, status)) return run;
  run.exited = WIFEXITED(status);
  if (run.exited) run.code = WEXITSTATUS(status);
  const std::vector<std::string> log = home.ReadLog("zun");
  for (size_t i = log.size() > 20 ? log.size() - 20 : 0; i < log.size(); ++i) run.logTail += log[i] + "\n";
  return run;
}

// The same in a home of its own.
inline PlayWindowRun PlayScriptInWindow(const char* binary, const std::string& script,
                                        const std::filesystem::path& shots,
                                        std::chrono::milliseconds deadline = 4 * child::kDeadline,
                                        int drawInterval = kPlayDrawInterval, int maxFrames = 4000,
                                        int width = 800, int height = 600) {
  TempHome home;
  return PlayScriptInWindowAt(home, binary, script, shots, deadline, drawInterval, maxFrames, width, height);
}

// A PNG picture the play wrote; empty (with a failure) when it cannot be read.
inline eng::Image ReadPlayPicture(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes =
      testsupport::ReadFileBytes<std::vector<std::uint8_t>>(path).value_or(std::vector<std::uint8_t>());
  eng::Image picture;
  std::string error;
  EXPECT_TRUE(picture.Decode(bytes.data(), bytes.size(), error)) << path << ": " << error;
  return picture;
}

}  // namespace apptest
