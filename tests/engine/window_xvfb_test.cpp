// Runs the windowed back end on a real (virtual) display: ctest starts this program under
// zun_xvfb_run.
#include "engine/application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/x11_display.h"

namespace {

// Keeps a copy of each event in the order of arrival and never forgets one, so Saw answers whether
// a type has occurred at any time since the recorder was added, not whether it has just occurred.
class WindowRecorder : public eng::EventListener {
 public:
  void OnEvent(const eng::Event& event) override { events.push_back(event); }
  bool Saw(eng::EventType type) const {
    for (const eng::Event& e : events)
      if (e.type == type) return true;
    return false;
  }
  std::vector<eng::Event> events;
};

class WindowedApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both variables are removed before InitEngine so that values inherited from the calling shell
    // can't reach the engine; the first test relies on a window that isn't headless.
    unsetenv("ZUN_HEADLESS");
    unsetenv("ZUN_MAX_FRAMES");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    eng::ClearEvents();
    eng::VideoConfig config;
    config.width = 320;
    config.height = 240;
    config.vsync = false;
    config.title = "engine window test";
    ASSERT_TRUE(app.InitEngine(config)) << app.GetLastError();
    // The listener is registered by address, so TearDown must remove it before the fixture and its
    // recorder are destroyed.
    eng::AddEventListener(&recorder);
  }
  void TearDown() override {
    eng::RemoveEventListener(&recorder);
    app.DeInitEngine();
  }

  // Renders one frame and reads it back before it is shown.
  std::vector<std::uint8_t> RenderAndRead(int& width, int& height) {
    std::vector<std::uint8_t> pixels;
    app.OnRenderScene();
    // The read has to come before UpdateScreen, since the contents of a back buffer are in general
    // undefined once it has been presented.
    EXPECT_TRUE(app.GetWindow()->ReadPixels(pixels, width, height));
    app.UpdateScreen();
    return pixels;
  }

  // Pumps until `done` holds or the deadline has passed.
  template <class Pred>
  bool PumpUntil(Pred done, std::chrono::milliseconds timeout = child::kDeadline) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the first pump, so one that already holds costs no wait, and
    // once more on return, so a change made by the last pump still counts.
    while (!done() && std::chrono::steady_clock::now() < end) {
      eng::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  eng::Application app;
  WindowRecorder recorder;
};

TEST_F(WindowedApplication, OpensAWindowThatClearsToTheClearColour) {
  eng::Window* window = app.GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsHeadless());
  EXPECT_EQ(window->GetWidth(), 320);
  EXPECT_EQ(window->GetHeight(), 240);
  app.SetClearColor({200, 40, 10, 255});
  int width = 0, height = 0;
  const std::vector<std::uint8_t> pixels = RenderAndRead(width, height);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * height * 4));
  // Samples the first, middle and last pixel. At 320 by 240 the buffer has 307200 bytes, so the
  // offsets are 0, 153600 and 307196; the mask rounds the middle down to the start of a four-byte
  // pixel.
  for (std::size_t at : {std::size_t{0}, pixels.size() / 2 & ~std::size_t{3}, pixels.size() - 4}) {
    EXPECT_EQ(pixels[at + 0], 200);
    EXPECT_EQ(pixels[at + 1], 40);
    EXPECT_EQ(pixels[at + 2], 10);
  }
}

TEST_F(WindowedApplication, ResizesAndChangesModeAndIcon) {
  eng::Window* window = app.GetWindow();
  window->SetTitle("Torvek Kalen");
  EXPECT_EQ(window->GetTitle(), "Torvek Kalen");
  std::vector<std::uint8_t> icon(32 * 32 * 4, 0x80);
  EXPECT_TRUE(window->SetIcon(32, 32, icon.data()));
  EXPECT_FALSE(window->SetIcon(0, 0, icon.data()));

  ASSERT_TRUE(window->SetSize(400, 300));
  // The new size reaches the context only while messages are pumped, so the width is waited for
  // and the height is then expected to have changed with it.
  EXPECT_TRUE(PumpUntil([&] { return app.GetMainContext().GetWidth() == 400; }));
  EXPECT_EQ(app.GetMainContext().GetHeight(), 300);
  EXPECT_TRUE(recorder.Saw(eng::EventType::Resized));
  int width = 0, height = 0;
  RenderAndRead(width, height);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 300);

  int desktopWidth = 0, desktopHeight = 0;
  ASSERT_TRUE(window->GetDesktopSize(desktopWidth, desktopHeight));
  ASSERT_TRUE(window->SetFullscreen(true));
  EXPECT_TRUE(window->IsFullscreen());
  EXPECT_TRUE(PumpUntil([&] { return app.GetMainContext().GetWidth() == desktopWidth; }));
  ASSERT_TRUE(window->SetFullscreen(false));
  EXPECT_FALSE(window->IsFullscreen());
  for (const eng::DisplayMode& mode : window->EnumDisplayModes(0)) EXPECT_GT(mode.height, 0);
  EXPECT_TRUE(window->EnumDisplayModes(100000).empty());
}

TEST_F(WindowedApplication, MouseMotionArrivesAsEvents) {
  // Wait for the window to be shown, then move the pointer over it with the XTEST extension,
  // to a new place each round, until the motion arrives.
  x11::FoundWindow window;
  std::string error;
  bool shown = false;
  // The search itself gets no time to wait, so that PumpUntil does the waiting and the window's
  // messages are handled between two tries.
  PumpUntil([&] { return shown = x11::WaitForWindowOf(getpid(), std::chrono::milliseconds(0), window, error); });
  ASSERT_TRUE(shown) << error;
  const std::string id = std::to_string(window.id);
  int round = 0;
  EXPECT_TRUE(PumpUntil([&] {
    if (recorder.Saw(eng::EventType::MouseMotion)) return true;
    // A move is sent about every 250 ms. As round is already incremented, x runs 21, 46, 71 up to
    // 196 and then starts over, which stays inside the 320 wide window.
    if (round++ % 25 == 0) {
      const std::string move = "xdotool mousemove --window " + id + " " + std::to_string(20 + round % 200) + " 60";
      (void)std::system(move.c_str());
    }
    return false;
  }));
}

}  // namespace
