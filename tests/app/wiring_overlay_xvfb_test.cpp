// The game application in a window on a virtual display (ctest starts this test under
// zun_xvfb_run): the renderer draws its frames, the 2D overlay puts text and the application's own
// drawing on top, and a screenshot of the frame lands in the pictures folder with the overlay in
// it. A copy of the picture stays in the test's build folder. A program starts once per process,
// so this is one test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/renderer_setup.h"
#include "app/shell_services.h"
#include "app/text_manager.h"
#include "baselib/system.h"
#include "engine/events.h"
#include "engine/overlay/overlay.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "particles/particle_render_gl.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "tests/support/file_bytes.h"

namespace {

constexpr int kWiringOverlayWidth = 640;
constexpr int kWiringOverlayHeight = 480;

// Adds a red panel to the application's part of the overlay.
class OverlayApp : public GameApp {
 public:
  int drawn = 0;

 protected:
  void RenderOverlay(eng::Overlay& overlay) override {
    GameApp::RenderOverlay(overlay);
    overlay.DrawSolidQuad(40.0f, 40.0f, 200.0f, 120.0f, eng::Color{255, 0, 0, 255}, eng::OverlayState{});
    ++drawn;
  }
};

// The text of this frame (text lasts one frame).
void DrawLabel() {
  TextManager* text = TextManager::Get();
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->SetFont(BLWString(u"base:Fonts/default")), nullptr);
  text->SetColor(BLColor{255, 255, 255, 255});
  text->DrawText(300.0f, 300.0f, 0, u"OVERLAY TEXT");
}

bool IsRed(const eng::Color& c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsWhite(const eng::Color& c) { return c.r > 180 && c.g > 180 && c.b > 180; }

TEST(WiredWindow, FramesCarryTheOverlayIntoTheScreenshot) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kWiringOverlayWidth, kWiringOverlayHeight));

  OverlayApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "")) << app.GetLastError();
  RendererSetup* renderer = RendererSetup::Get();
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(renderer->IsStarted());
  ASSERT_TRUE(eng::RenderDevice::IsAvailable());
  ASSERT_NE(renderer->GetRendererNode(), nullptr);
  EXPECT_NE(renderer->GetRendererNode()->FindComponent<ParticleRenderPass>(), nullptr);
  ASSERT_NE(app.GetWindow(), nullptr);
  EXPECT_EQ(app.GetWindow()->GetWidth(), kWiringOverlayWidth);
  EXPECT_EQ(app.GetWindow()->GetHeight(), kWiringOverlayHeight);

  for (int frame = 0; frame < 3; ++frame) {
    DrawLabel();
    ASSERT_TRUE(app.Run());
  }
  EXPECT_GE(app.drawn, 3);

  // The screenshot is read at the end of the next frame's overlay pass.
  DrawLabel();
  TakeScreenshot(1.0f);
  ASSERT_TRUE(app.Run());
  app.Shutdown();

  eng::Image picture;
  std::string error;
  const std::filesystem::path keep = std::filesystem::path(ZUN_TEST_OUTPUT) / "overlay_screenshot.png";
  ASSERT_TRUE(apptest::LoadScreenshot(home, keep, picture, error)) << error;
  ASSERT_EQ(picture.GetWidth(), kWiringOverlayWidth);
  ASSERT_EQ(picture.GetHeight(), kWiringOverlayHeight);

  // The application's panel (top row first in the picture) and nothing red outside it.
  EXPECT_TRUE(IsRed(picture.GetPixel(120, 80)));
  EXPECT_TRUE(IsRed(picture.GetPixel(45, 45)));
  EXPECT_FALSE(IsRed(picture.GetPixel(220, 80)));
  EXPECT_FALSE(IsRed(picture.GetPixel(120, 140)));
  // The text's glyphs: white pixels on its line, none far below it.
  int textPixels = 0, below = 0;
  for (int y = 295; y < 325; ++y)
    for (int x = 295; x < 500; ++x) textPixels += IsWhite(picture.GetPixel(x, y));
  for (int y = 400; y < 430; ++y)
    for (int x = 295; x < 500; ++x) below += IsWhite(picture.GetPixel(x, y));
  EXPECT_GT(textPixels, 50);
  EXPECT_EQ(below, 0);
}

}  // namespace
