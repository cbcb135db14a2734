// The light geometry drawn by the renderer in a window on a virtual display (ctest starts this
// program under zun_xvfb_run): a night scene with street lamps (fake light and corona), a lit window
// and a flashing blue light. The picture is saved next to the test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/render/report.h"
#include "game/scene/light.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_context.h"
#include "game/scene/light_render.h"
#include "game/scene/scene_lighting.h"
#include "tests/render/render_test_support.h"
#include "tests/game/lights/light_night_window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

class LightRender : public lighttest::NightWindow {
 protected:
  void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run"; }

  void TearDown() override {
    lights.clear();
    StopNight();
  }

  void Start() {
    ASSERT_NO_FATAL_FAILURE(StartNight(kWidth, kHeight));

    // Street lamps: a warm fake light on the ground and a corona at the lamp head.
    lamp.visibility = LV_AT_NIGHT;
    lamp.color = 0xFFFFC070u;
    lamp.billboard = false;
    lamp.corners[0] = {-140, -140, 2, 1};
    lamp.corners[1] = {140, -140, 2, 1};
    lamp.corners[2] = {140, 140, 2, 1};
    lamp.corners[3] = {-140, 140, 2, 1};
    lamp.offset = {0, 0, 220, 1};
    lamp.coronaSize = 160.0f;
    for (const eng::Vec3& at : {eng::Vec3{-400, -300, 0}, eng::Vec3{100, -450, 0}, eng::Vec3{500, 350, 0}})
      AddLight(lamp, at);
    // A lit window on the wall of the block at (220, 200).
    window.radiate = false;
    window.corona = false;
    window.polygon = true;
    window.darkLight = true;
    LitPolygon pane;
    pane.points = {{0, 0, 20, 1}, {0, 70, 20, 1}, {0, 70, 90, 1}, {0, 0, 90, 1}};
    pane.color = 0x00FFD080u;
    pane.textured = true;
    window.litPolygons.push_back(pane);
    AddLight(window, {120, 150, 0});
    // A flashing blue light.
    blue.lightType = LT_BLUELIGHT;
    blue.color = 0xFF3050FFu;
    blue.flashFrequency = 2.0f;
    blue.offset = {0, 0, 120, 1};
    blue.coronaSize = 220.0f;
    blue.billboard = false;
    for (eng::Vec4& corner : blue.corners) corner.z = 2.0f;
    AddLight(blue, {-250, 60, 0})->SetBlueOn(true);
  }

  ELight* AddLight(const PrototypeLight& description, const eng::Vec3& at) {
    lights.push_back(std::make_unique<ELight>(nullptr, &description));
    lights.back()->SetPosition({at.x, at.y, at.z, 1.0f});
    return lights.back().get();
  }

  eng::Image Frame(double time) {
    context.runningTime = time;
    for (auto& light : lights) light->Update();
    return NightFrame();
  }

  eng::Color At(const eng::Image& image, const eng::Vec3& p) {
    int x = 0, y = 0;
    Project(p, x, y);
    return image.GetPixel(x, y);
  }

  PrototypeLight lamp, window, blue;
  std::vector<std::unique_ptr<ELight>> lights;
};

int Sum(const eng::Color& c) { return c.r + c.g + c.b; }

TEST_F(LightRender, NightSceneWithLampsWindowAndFlashingLight) {
  Start();
  Frame(0.25);  // the first frame compiles and uploads
  const eng::Image bright = Frame(0.25);  // the blue light at full level
  ASSERT_TRUE(bright.SavePng(ZUN_TEST_OUTPUT "/lights_night.png"));
  EXPECT_GT(static_cast<LightGeometryPass*>(pass)->GetDrawnBatchCount(), 2);

  // The lamps light the ground around them, and their coronas glow at the lamp heads.
  lamp.radiate = false;
  lamp.corona = false;
  for (auto& light : lights) light->Refresh();
  const eng::Image dark = Frame(0.25);
  EXPECT_GT(Sum(At(bright, {-400, -300, 0})), Sum(At(dark, {-400, -300, 0})) + 60);
  EXPECT_GT(Sum(At(bright, {100, -450, 220})), Sum(At(dark, {100, -450, 220})) + 60);
  // The blue light flashes: its corona and its blue pool on the ground are gone at its low point.
  const eng::Image off = Frame(0.75);
  EXPECT_GT(Sum(At(bright, {-250, 60, 120})), Sum(At(off, {-250, 60, 120})) + 60);
  const eng::Color poolOn = At(bright, {-250, 0, 2});
  const eng::Color poolOff = At(off, {-250, 0, 2});
  EXPECT_GT(poolOn.b, poolOff.b + 30);
  EXPECT_GT(poolOn.b, poolOn.r + 20);
  ASSERT_TRUE(off.SavePng(ZUN_TEST_OUTPUT "/lights_night_flash_off.png"));
}

}  // namespace
