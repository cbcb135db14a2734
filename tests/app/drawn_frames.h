// Which frames a windowed test that runs the game in its own process draws. The software
// renderer's pixels are nearly all of such a test's processor time, and a test waits through
// many frames (a walk, a hose laid, a light's flash) whose picture nothing looks at. While a
// DrawnFrames lives, the game draws one frame in `every` and each frame a screenshot waits for;
// the others run everything but the render and the present (EngineApp::Run), so the game plays
// exactly as when it draws them all. Install it once the game is up (app.Init installs the
// session's hooks); it puts back the hook it found when it ends.
#pragma once

#include <cstdint>

#include "app/app_hooks.h"
#include "app/shell_services.h"

namespace apptest {

class DrawnFrames {
 public:
  explicit DrawnFrames(int every) : mPrevious(GetAppHooks().game.drawsFrame) {
    Every() = every < 1 ? 1 : every;
    Count() = 0;
    GetAppHooks().game.drawsFrame = &Draws;
  }
  ~DrawnFrames() { GetAppHooks().game.drawsFrame = mPrevious; }
  DrawnFrames(const DrawnFrames&) = delete;
  DrawnFrames& operator=(const DrawnFrames&) = delete;

 private:
  static int& Every() {
    static int every = 1;
    return every;
  }
  static std::int64_t& Count() {
    static std::int64_t count = 0;
    return count;
  }
  static bool Draws() { return IsScreenshotPending() || ++Count() % Every() == 0; }

  bool (*mPrevious)();
};

// The game's frames step by a fixed time from the next app.Init on (ZUN_FRAME_STEP): with the
// frames a test leaves undrawn taking a few milliseconds, a real-time clock would cut the
// waits into many short frames, each with its full update. A twentieth of a second is the
// session's tick and the scene objects' longest step, so a frame runs one tick of game time
// whatever the machine's load, as a drawn frame of the software renderer did.
inline constexpr const char* kTickFrameStep = "0.05";
// A frame as long as a drawn frame of the software renderer took: still one tick and one object
// step (the session never runs more in a frame), while what follows the application's clock (the
// mission's start fade of four seconds, the particles, timed texts) moves on as it did between
// the drawn frames of a windowed test.
inline constexpr const char* kDrawnFrameStep = "0.2";

}  // namespace apptest
