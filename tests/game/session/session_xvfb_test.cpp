// The session's screen drawing in a window on a virtual display (ctest starts this program under
// zun_xvfb_run), through the application's text drawing and screen masks over the lit test
// scene: the timed text in white over its black shadow in the small font, and the start fade's
// white mask halfway through fading out. The pictures are saved next to the test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/bitmap_manager.h"
#include "app/session_app.h"
#include "app/text_manager.h"
#include "baselib/cvar.h"
#include "baselib/moddevice.h"
#include "game/actors/screen_mask.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "tests/render/test_scene.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// The application's drawing with a millisecond clock the test steps and the window's size.
class SteppedHost final : public SessionHost {
 public:
  uint32_t GetTickCount() const override { return milliseconds; }
  void GetScreenSize(float& width, float& height) const override {
    width = static_cast<float>(kWidth);
    height = static_cast<float>(kHeight);
  }
  void DrawText(const char* font, int sizeOffset, const BLWString& text, float x1, float y1, float x2, float depth,
                uint32_t argb) override {
    GetAppSessionHost().DrawText(font, sizeOffset, text, x1, y1, x2, depth, argb);
  }
  uint32_t milliseconds = 10000;
};

// The overlay of each frame draws the queued text and the screen masks, as the game's does.
class OverlayForwarder final : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get())
      setup->OnRenderHook(data, [] { DrawScreenOverlay(kWidth, kHeight, [](eng::Overlay& o) { DrawScreenMasks(o); }); });
  }
};

class SessionWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-session", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kWidth, kHeight);
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    ASSERT_NE(BitmapManager::Create(), nullptr);
    ASSERT_NE(TextManager::Create(), nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
    app.GetCallbacks().OnRenderHook.Register(&overlay_);
    scene_.Build(app, *setup);
    mod_ = std::make_unique<FSDeviceMod>();
    SetSessionHost(&host_);
    game_ = std::make_unique<Game>();
  }

  void TearDown() override {
    game_.reset();
    SetSessionHost(nullptr);
    mod_.reset();
    app.GetCallbacks().OnRenderHook.Deregister(&overlay_);
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    scene_.Clear();
    TextManager::Destroy();
    BitmapManager::Destroy();
    CloseWindow();
    data_.Stop();
  }

  // A frame with the session's per-frame drawing (the text is queued anew for every frame).
  eng::Image SessionFrame() {
    game_->StartFade();
    game_->DrawTimedText(0.0f);
    return Frame();
  }

  testsupport::InstalledData data_;
  rendertest::TestScene scene_;
  std::unique_ptr<FSDeviceMod> mod_;
  OverlayForwarder overlay_;
  SteppedHost host_;
  std::unique_ptr<Game> game_;
};

TEST_F(SessionWindow, TimedTextOverItsShadowAndTheStartFadeAtHalfAlpha) {
  SessionFrame();
  const eng::Image plain = SessionFrame();

  // The timed text: white letters with black one pixel below and right of them.
  game_->ShowTimedText("Operation successful", 3.0f);
  SessionFrame();
  const eng::Image text = SessionFrame();
  ASSERT_TRUE(text.SavePng(ZUN_TEST_OUTPUT "/session_timed_text.png"));
  int white = 0, shadowed = 0;
  for (int y = 36; y < 80; ++y)
    for (int x = 46; x < kWidth - 90; ++x) {
      const eng::Color c = text.GetPixel(x, y);
      if (c.r < 230 || c.g < 230 || c.b < 230) continue;
      ++white;
      const eng::Color below = text.GetPixel(x + 1, y + 1);
      const eng::Color before = plain.GetPixel(x + 1, y + 1);
      if (below.r + below.g + below.b + 60 < before.r + before.g + before.b || below.r + below.g + below.b < 60)
        ++shadowed;
    }
  EXPECT_GT(white, 40) << "the text's white letters";
  EXPECT_GT(shadowed, 5) << "the black shadow beside them";
  for (int y = 0; y < 30; y += 4) {
    const eng::Color above = text.GetPixel(kWidth / 2, y);
    const eng::Color was = plain.GetPixel(kWidth / 2, y);
    EXPECT_LT(std::abs(above.g - was.g), 8) << "nothing drawn above the text box at y " << y;
  }

  // The start fade halfway out: the white mask at alpha 127 over everything.
  game_->ShowTimedText("Operation successful", 0.0f);
  game_->SetFadeState(Game::FADE_START_OUT);
  game_->StartFade();
  host_.milliseconds += 1000;
  SessionFrame();
  const eng::Image faded = SessionFrame();
  ASSERT_TRUE(faded.SavePng(ZUN_TEST_OUTPUT "/session_start_fade.png"));
  ASSERT_NE(game_->GetFadeMask(), nullptr);
  EXPECT_EQ(game_->GetFadeMask()->GetColor().a, 127);
  for (const int y : {20, kHeight / 2, kHeight - 20})
    for (const int x : {20, kWidth / 2, kWidth - 20}) {
      const eng::Color before = plain.GetPixel(x, y);
      const eng::Color after = faded.GetPixel(x, y);
      EXPECT_NEAR(after.g, (before.g * 128 + 255 * 127) / 255, 10) << x << "," << y;
      EXPECT_NEAR(after.r, (before.r * 128 + 255 * 127) / 255, 10) << x << "," << y;
    }

  // The fade ends and the mask is gone.
  host_.milliseconds += 1000;
  const eng::Image after = SessionFrame();
  EXPECT_EQ(game_->GetFadeState(), Game::FADE_IDLE);
  EXPECT_LT(std::abs(after.GetPixel(kWidth / 2, kHeight / 2).g - plain.GetPixel(kWidth / 2, kHeight / 2).g), 8);
}

}  // namespace
