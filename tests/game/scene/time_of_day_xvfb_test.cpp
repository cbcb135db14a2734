// The time of day in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): the sample map's ground lit at 07:00, 12:00 and 20:00, each time set through the
// scene's clock, which re-lights the scene and hands the sun to the renderer as the program's
// wiring does, with the default ambient and sun gradients. A picture of each is saved beside the
// test's build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scene_application.h"
#include "engine/render/image.h"
#include "game/scene/escene.h"
#include "game/scene/scene_lighting.h"
#include "tests/game/scene/sample_ground.h"

namespace {

constexpr int kTimeOfDayWidth = 640;
constexpr int kTimeOfDayHeight = 360;

struct Light {
  double level = 0.0;   // mean of the three channels
  double warmth = 0.0;  // mean red over mean green: the grass turns from green to brown in warm light
};

Light Measure(const eng::Image& image) {
  double r = 0.0, g = 0.0, b = 0.0;
  int n = 0;
  for (int y = 0; y < image.GetHeight(); y += 4)
    for (int x = 0; x < image.GetWidth(); x += 4) {
      const eng::Color c = image.GetPixel(x, y);
      r += c.r;
      g += c.g;
      b += c.b;
      ++n;
    }
  return Light{(r + g + b) / (3.0 * n), r / (g + 1.0)};
}

class TimeOfDayRender : public scenetest::SampleGroundWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenGround(kTimeOfDayWidth, kTimeOfDayHeight));
    SetSceneApplication(&application);
    ESceneLighting::SetSunHandler(&AppApplySunState);
    application.SetGround(host.get());
    scene = std::make_unique<EScene>(false);
    const eng::Vec3 eye{-2600.0f, -3400.0f, 2400.0f};
    app.GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{300.0f, 600.0f, -700.0f} - eye), eye);
  }

  void TearDown() override {
    scene.reset();
    application.SetGround(nullptr);
    ESceneLighting::SetSunHandler(nullptr);
    SetSceneApplication(nullptr);
    CloseGround();
  }

  // The clock set through the scene, a few frames drawn, the last one's picture saved.
  eng::Image At(int hour, const char* name) {
    scene->SetTimeOfDay(hour, 0, 0);
    const eng::Image image = GroundPicture();
    const std::string path = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(image.SavePng(path)) << path;
    return image;
  }

  AppSceneApplication application;
  std::unique_ptr<EScene> scene;
};

TEST_F(TimeOfDayRender, MorningNoonAndEveningLightTheGroundAsTheDayGoes) {
  // The map's settings as the map reader applies them: the default gradients of both kinds.
  ASSERT_TRUE(scene->SetAmbientGradient("default.tga"));
  ASSERT_TRUE(scene->SetSunGradient("default.tga"));
  ASSERT_NE(setup->GetTimeOfDay(), nullptr);
  ASSERT_TRUE(setup->GetTimeOfDay()->HasAmbientGradient()) << "the default ambient gradient was not found";
  ASSERT_TRUE(setup->GetTimeOfDay()->HasSunGradient()) << "the default sun gradient was not found";

  const Light morning = Measure(At(7, "time_of_day_0700.png"));
  EXPECT_NEAR(setup->GetTimeOfDay()->GetDayTime(), 7.0f / 24.0f, 1e-4f);
  const Light noon = Measure(At(12, "time_of_day_1200.png"));
  EXPECT_NEAR(setup->GetTimeOfDay()->GetDayTime(), 0.5f, 1e-4f);
  const Light evening = Measure(At(20, "time_of_day_2000.png"));

  // Noon is the brightest, the evening the darkest; morning and evening light is warmer (redder)
  // than the white light of noon, the evening's the warmest.
  EXPECT_GT(noon.level, morning.level + 5.0) << "noon " << noon.level << ", morning " << morning.level;
  EXPECT_GT(morning.level, evening.level + 3.0) << "morning " << morning.level << ", evening " << evening.level;
  EXPECT_GT(morning.warmth, noon.warmth * 1.05) << "morning " << morning.warmth << ", noon " << noon.warmth;
  EXPECT_GT(evening.warmth, morning.warmth * 1.05) << "evening " << evening.warmth << ", morning " << morning.warmth;
}

}  // namespace
