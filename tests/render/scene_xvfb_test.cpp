// The whole render chain in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): a small scene of our own models lit by the sun with cascaded shadows and by point
// and spot lights, read back and compared with the reference picture in tests/render/reference.
// Set ZUN_UPDATE_REFERENCE=1 to write a new reference instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/postprocess.h"
#include "engine/render/report.h"
#include "tests/render/render_test_support.h"
#include "tests/render/test_scene.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

int gReports = 0;

int CountReports(const char*, int) {
  ++gReports;
  return 0;
}

class SceneRender : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    gReports = 0;
    UseWindow(kWidth, kHeight);
    r_hdr.SetBool(true);
    r_tonemap.SetBool(true);
    r_occlusion_test.SetBool(true);
    r_gamma.SetFloat(1.0f);
    start_shadowdetail.SetInt(4);
  }

  void TearDown() override {
    scene.Clear();
    CloseWindow();
  }

  // Starts the engine in a window and builds the chain for the shadow preset.
  void Start(int shadowDetail = 4) {
    start_shadowdetail.SetInt(shadowDetail);
    setup = RendererSetup::Create();
    eng::VideoConfig config;
    config.vsync = false;
    setup->PrepareVideo(app, config);
    config.vsync = false;
    ASSERT_TRUE(app.InitEngine(config)) << app.GetLastError();
    ASSERT_EQ(app.GetWindow()->GetWidth(), kWidth);
    eng::SetReportHandler(CountReports);
    ASSERT_TRUE(setup->Startup(app));
    eng::SetReportHandler(CountReports);
    ASSERT_TRUE(eng::RenderDevice::IsAvailable());
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    app.SetWorldActive(true);
    BuildScene();
  }

  void BuildScene() {
    scene.Build(app, *setup);
    for (const auto& entity : scene.entities) EXPECT_TRUE(entity->HasMesh());
    EXPECT_TRUE(scene.figure->IsAnimated());
  }

  // Mean brightness of a 5 x 5 patch around a world point.
  float Brightness(const eng::Image& image, const eng::Vec3& p) {
    int cx = 0, cy = 0;
    Project(p, cx, cy);
    float sum = 0.0f;
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) {
        const eng::Color c = image.GetPixel(x, y);
        sum += (c.r + c.g + c.b) / 3.0f;
      }
    return sum / 25.0f;
  }

  eng::Color Patch(const eng::Image& image, const eng::Vec3& p) {
    int x = 0, y = 0;
    Project(p, x, y);
    return image.GetPixel(x, y);
  }

  rendertest::TestScene scene;
};

// Per-pixel comparison: the share of pixels whose largest channel difference exceeds 32, and
// the mean difference over all channels.
void Compare(const eng::Image& a, const eng::Image& b, double& badShare, double& meanDifference) {
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  std::size_t bad = 0;
  double total = 0.0;
  const std::size_t count = static_cast<std::size_t>(a.GetWidth()) * static_cast<std::size_t>(a.GetHeight());
  for (std::size_t i = 0; i < count; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(static_cast<int>(a.GetPixels()[i * 4 + static_cast<std::size_t>(c)]) -
                             static_cast<int>(b.GetPixels()[i * 4 + static_cast<std::size_t>(c)]));
      worst = std::max(worst, d);
      total += d;
    }
    if (worst > 32) ++bad;
  }
  badShare = static_cast<double>(bad) / static_cast<double>(count);
  meanDifference = total / static_cast<double>(count * 3);
}

TEST_F(SceneRender, MatchesTheReferencePicture) {
  Start(4);
  Frame();  // the first frame compiles and uploads
  const eng::Image image = Frame();
  EXPECT_EQ(gReports, 0) << "the renderer reported problems";
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/scene.png"));
  const std::string reference = ZUN_SOURCE_DIR "/reference/scene.png";
  if (std::getenv("ZUN_UPDATE_REFERENCE")) {
    ASSERT_TRUE(image.SavePng(reference));
    GTEST_SKIP() << "reference written to " << reference;
  }
  rendertest::ScopedFiles disk({"/"});
  eng::Image expected;
  std::string error;
  ASSERT_TRUE(expected.Load(reference, error)) << error;
  double badShare = 1.0, mean = 255.0;
  Compare(image, expected, badShare, mean);
  EXPECT_LT(badShare, 0.01) << "see " << ZUN_TEST_OUTPUT "/scene.png";
  EXPECT_LT(mean, 3.0) << "see " << ZUN_TEST_OUTPUT "/scene.png";
}

TEST_F(SceneRender, SunCastsShadowsAndLightsLightTheGround) {
  Start(4);
  Frame();
  const eng::Image lit = Frame();
  // The shadow of the first box: the ground beyond it, away from the sun.
  const eng::Vec3 sun = setup->GetRendererNode()->GetSunDirection();
  const eng::Vec3 away = eng::Vec3{sun.x, sun.y, 0}.Normalized();
  const eng::Vec3 inShadow = away * 85.0f;
  const eng::Vec3 inSun = away * -160.0f + eng::Vec3{0, 0, 0};
  EXPECT_LT(Brightness(lit, inShadow), 0.75f * Brightness(lit, inSun));

  // The red light: its ground gains far more red than green, and loses it without the light.
  const eng::Vec3 nearRed{-140, 120, 0};
  const eng::Color withRed = Patch(lit, nearRed);
  scene.red->SetEnabled(false);
  const eng::Image unlit = Frame();
  const eng::Color withoutRed = Patch(unlit, nearRed);
  EXPECT_GT(withRed.r - withoutRed.r, 25);
  EXPECT_GT(withRed.r - withoutRed.r, 2 * (withRed.g - withoutRed.g));

  // The figure moves between frames.
  scene.figure->AdvanceAnimation(0.4f);
  const eng::Image moved = Frame();
  double badShare = 0.0, mean = 0.0;
  Compare(unlit, moved, badShare, mean);
  EXPECT_GT(badShare, 0.0002);
  EXPECT_LT(badShare, 0.05);
}

TEST_F(SceneRender, EveryShadowFilterShadows) {
  for (int preset : {2, 3, 4, 5}) {
    SCOPED_TRACE(preset);
    Start(preset);
    Frame();
    const eng::Image image = Frame();
    const eng::Vec3 sun = setup->GetRendererNode()->GetSunDirection();
    const eng::Vec3 away = eng::Vec3{sun.x, sun.y, 0}.Normalized();
    EXPECT_LT(Brightness(image, away * 85.0f), 0.75f * Brightness(image, away * -160.0f));
    EXPECT_EQ(gReports, 0);
    image.SavePng(ZUN_TEST_OUTPUT "/scene_shadow" + std::to_string(preset) + ".png");
    TearDown();
    SetUp();
  }
}

TEST_F(SceneRender, OcclusionQueriesSeeWhatIsInFrontOnly) {
  Start(3);
  OcclusionTestTable* tests = setup->GetOcclusionTests();
  ASSERT_NE(tests, nullptr);
  int open = 0, buried = 0;
  const eng::BoundingBox inView{{-20, -20, 100}, {20, 20, 140}};      // on top of the first box
  const eng::BoundingBox underground{{-20, -20, -300}, {20, 20, -200}};  // below the ground
  bool openHidden = true, buriedHidden = false;
  for (int frame = 0; frame < 4; ++frame) {
    setup->CaptureCullingFrustum();
    openHidden = tests->Test(&open, inView);
    buriedHidden = tests->Test(&buried, underground);
    Frame();
    setup->FinishScene();
  }
  EXPECT_FALSE(openHidden);
  EXPECT_TRUE(buriedHidden);
}

TEST_F(SceneRender, DirectionalLightsLightEverythingTheyReach) {
  Start(3);
  Frame();
  const eng::Image before = Frame();
  eng::Light* sky = scene.AddLight(eng::LightType::Directional, {0, 0, 0}, {80, 80, 255, 255}, 100000.0f, 1.0f);
  sky->SetDirection({0, 0, -1});
  const eng::Image after = Frame();
  EXPECT_EQ(gReports, 0);
  const eng::Vec3 open{600, -600, 0};
  const eng::Color a = Patch(before, open), b = Patch(after, open);
  EXPECT_GT(b.b - a.b, 15);
  EXPECT_GT(b.b - a.b, b.r - a.r);
}

TEST_F(SceneRender, DepthFogAndGammaChangeThePicture) {
  Start(3);
  Frame();
  const eng::Image plain = Frame();
  setup->SetDepthFog(true, {200, 200, 210, 255}, 200.0f, 1500.0f);
  const eng::Image foggy = Frame();
  const eng::Vec3 far{1500, 1500, 0};
  const eng::Color before = Patch(plain, far), after = Patch(foggy, far);
  EXPECT_GT(after.r + after.g + after.b, before.r + before.g + before.b + 60);
  setup->SetDepthFog(false, {}, 0, 0);
  r_gamma.SetFloat(2.0f);
  const eng::Image bright = Frame();
  EXPECT_GT(Brightness(bright, {0, -300, 0}), Brightness(plain, {0, -300, 0}) + 10.0f);
  r_gamma.SetFloat(1.0f);
}

}  // namespace
