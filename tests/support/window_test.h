// A fixture for the tests that draw in a window on a virtual display (ctest starts them under
// zun_xvfb_run): the application and renderer set-up started in a window of a fixed size, the render
// hooks handed to the renderer, frames read back into pictures, world points projected onto the
// picture, and everything shut down and put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/render/mesh_object_pass.h"
#include "tests/render/render_test_support.h"
#include "tests/support/installed_data.h"

namespace testsupport {

// Hands the render hooks to the renderer set-up, as the application's callback does.
class RenderHookForwarder : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get()) setup->OnRenderHook(data, {});
  }
};

class WindowTest : public ::testing::Test {
 protected:
  // The engine picks a window only when it is not told to run headless.
  static void SetUpTestSuite() { unsetenv("ZUN_HEADLESS"); }

  // Makes this fixture's application the global one and asks for a plain window of the given
  // size, drawn at full scale.
  void UseWindow(int width, int height) {
    mWidth = width;
    mHeight = height;
    previousApp = gApp;
    gApp = &app;
    r_manual_init.SetBool(true);
    r_fullscreen.SetBool(false);
    r_maximize.SetBool(false);
    r_force_xres.SetInt(width);
    r_force_yres.SetInt(height);
    r_upscale.SetFloat(1.0f);
    // The chain without the post effects and the second G-buffer (the light as it is); a test of
    // the post effects asks for them after this.
    start_postdetail.SetInt(2);
    r_second_gbuffer.SetBool(false);
  }

  // Opens the window without vsync and starts the renderer set-up in it.
  void StartRenderer() {
    setup = RendererSetup::Create();
    eng::VideoConfig config;
    config.vsync = false;
    setup->PrepareVideo(app, config);
    config.vsync = false;
    ASSERT_TRUE(app.InitEngine(config)) << app.GetLastError();
    ASSERT_TRUE(setup->Startup(app));
    ASSERT_TRUE(eng::RenderDevice::IsAvailable());
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    app.SetWorldActive(true);
  }

  // Starts a test over a fake installation laid out from the source and build media in a
  // temporary folder named after `prefix`: checks that a virtual display is there and asks for a
  // window of the given size (StartRenderer opens it). CloseInstalledWindow ends both.
  void UseInstalledWindow(const char* prefix, const std::string& sourceMedia, const std::string& buildMedia,
                          int width, int height) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(installed.Start(prefix, sourceMedia, buildMedia));
    UseWindow(width, height);
  }

  // Adds the renderer's world mesh pass, as the program has it (after StartRenderer);
  // CloseInstalledWindow takes it out again.
  eng::MeshObjectPass* AddWorldPass() {
    worldPass = setup->GetRendererNode()->Add(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    return worldPass;
  }

  // Takes the world pass out, closes the window and removes the installation.
  void CloseInstalledWindow() {
    if (worldPass != nullptr && setup != nullptr && setup->GetRendererNode() != nullptr)
      setup->GetRendererNode()->RemoveComponent(worldPass);
    worldPass = nullptr;
    CloseWindow();
    installed.Stop();
  }

  // Shuts the renderer and the engine down and puts the global application and the window
  // variables back.
  void CloseWindow() {
    if (RendererSetup* existing = RendererSetup::Get()) existing->Shutdown();
    RendererSetup::Destroy();
    app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
    eng::RenderDevice::Shutdown();
    app.DeInitEngine();
    gApp = previousApp;
    r_manual_init.SetBool(false);
    r_force_xres.SetInt(0);
    r_force_yres.SetInt(0);
    start_postdetail.SetInt(0);
    r_second_gbuffer.SetBool(true);
  }

  // Draws the scene and reads the frame back before it is shown.
  eng::Image RenderAndReadBack() {
    app.OnRenderScene();
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(app.GetWindow()->ReadPixels(pixels, width, height));
    app.UpdateScreen();
    eng::Image image(width, height);
    if (pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
      std::copy(pixels.begin(), pixels.end(), image.GetPixels());
    return image;
  }

  // One frame with the sun brought up to date, read back before it is shown.
  eng::Image Frame() {
    setup->UpdateSun(app);
    return RenderAndReadBack();
  }

  // Where a world point lands in the picture (top-left origin).
  void Project(const eng::Vec3& p, int& x, int& y) {
    const eng::Vec4 clip = setup->GetRendererNode()->GetViewProjection() * eng::Vec4{p.x, p.y, p.z, 1.0f};
    x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(mWidth));
    y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(mHeight));
  }

  rendertest::ScopedFiles files{{rendertest::SourceMedia(), rendertest::BuildMedia()}};
  EngineApp app;
  EngineApp* previousApp = nullptr;
  RenderHookForwarder forwarder;
  RendererSetup* setup = nullptr;
  // The fake installation of UseInstalledWindow and the world pass of AddWorldPass.
  InstalledData installed;
  eng::MeshObjectPass* worldPass = nullptr;

 private:
  int mWidth = 0;
  int mHeight = 0;
};

// Share of the pixels (every second one in both directions) that differ between two pictures
// of one size by more than `limit` in some channel.
inline double ChangedShare(const eng::Image& a, const eng::Image& b, int limit) {
  int changed = 0, total = 0;
  for (int y = 0; y < a.GetHeight(); y += 2)
    for (int x = 0; x < a.GetWidth(); x += 2) {
      const eng::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      changed += (std::abs(p.r - q.r) > limit || std::abs(p.g - q.g) > limit || std::abs(p.b - q.b) > limit) ? 1 : 0;
      ++total;
    }
  return total > 0 ? static_cast<double>(changed) / total : 0.0;
}

}  // namespace testsupport
