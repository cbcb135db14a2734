// The weather in a window on a virtual display (ctest starts this program under zun_xvfb_run):
// the sample map's ground with the scene's rain, snow, sand storm in fog, and a lightning flash,
// each stepped as the frame update steps it and drawn by the weather pass. A picture of each is
// saved beside the test's build folder.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_application.h"
#include "baselib/rand15.h"
#include "engine/render/image.h"
#include "game/scene/escene.h"
#include "game/scene/physics_ray_caster.h"
#include "game/scene/weather.h"
#include "game/scene/weather_render.h"
#include "tests/game/scene/sample_ground.h"

namespace {

using testsupport::ChangedShare;

constexpr int kWeatherWidth = 640;
constexpr int kWeatherHeight = 360;

// The program's view of the application with a fixed frame time, so that every run moves the
// particles alike.
class WeatherSteadyFrames final : public SceneApplication {
 public:
  float GetFrameTime() const override { return 1.0f / 30.0f; }
  uint32_t GetTickCount() const override { return now; }
  bool GetMainView(SceneMainView& view) const override { return app.GetMainView(view); }
  eng::Vec3 GetAmbientColor() const override { return app.GetAmbientColor(); }
  void SetLightningBrightness(float brightness) override { app.SetLightningBrightness(brightness); }
  void SetDepthFog(bool on, const eng::Color& color, float start, float end) override {
    app.SetDepthFog(on, color, start, end);
  }
  uint32_t now = 10000;
  AppSceneApplication app;
};

// Mean brightness of the picture.
double MeanLevel(const eng::Image& image) {
  double sum = 0.0;
  for (int y = 0; y < image.GetHeight(); y += 4)
    for (int x = 0; x < image.GetWidth(); x += 4) {
      const eng::Color c = image.GetPixel(x, y);
      sum += (c.r + c.g + c.b) / 3.0;
    }
  return sum / ((image.GetHeight() / 4) * (image.GetWidth() / 4));
}

class WeatherRender : public scenetest::SampleGroundWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenGround(kWeatherWidth, kWeatherHeight));
    BLSeedRand15(5);
    SetSceneApplication(&frames);
    scene = std::make_unique<EScene>(false);
    caster = std::make_unique<PhysicsGridRayCaster>(physics.get());
    scene->mGrid.SetRayCaster(caster.get());
    // The pass joins the renderer as the application's wiring adds it.
    pass = setup->GetRendererNode()->Add(std::make_unique<EWeatherComponent>(std::array<const EWeatherMeshEffect*, 5>{
        scene->mRain.get(), scene->mHail.get(), scene->mMeteor.get(), scene->mSnow.get(), scene->mStorm.get()}));
    LightGround();
    const eng::Vec3 eye{-2600.0f, -3400.0f, 2400.0f};
    app.GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{300.0f, 600.0f, -700.0f} - eye), eye);
  }

  void TearDown() override {
    if (pass != nullptr && setup != nullptr && setup->GetRendererNode() != nullptr)
      setup->GetRendererNode()->RemoveComponent(pass);
    scene.reset();
    caster.reset();
    SetSceneApplication(nullptr);
    CloseGround();
  }

  // `steps` frames of the scene's update, then the picture of the last.
  eng::Image Run(int steps) {
    eng::Image image;
    for (int i = 0; i < steps; ++i) {
      frames.now += 33;
      scene->Update();
      image = GroundFrame();
    }
    return image;
  }

  void Save(const eng::Image& image, const char* name) {
    const std::string path = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    ASSERT_TRUE(image.SavePng(path)) << path;
  }

  WeatherSteadyFrames frames;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PhysicsGridRayCaster> caster;
  EWeatherComponent* pass = nullptr;
};

TEST_F(WeatherRender, RainSnowSandStormInFogAndAFlash) {
  const eng::Image clear = Run(2);
  Save(clear, "weather_clear.png");
  EXPECT_EQ(pass->GetDrawnCount(), 0);

  // Heavy rain with a little wind.
  scene->mWind->SetStrength(0.3f);
  scene->mWind->SetDirection(45.0f);
  scene->mRain->SetIntensity(1.0f);
  const eng::Image rain = Run(20);
  Save(rain, "weather_rain.png");
  EXPECT_EQ(pass->GetDrawnCount(), 1);
  EXPECT_GT(ChangedShare(clear, rain, 6), 0.03) << "the rain left the picture as it was";

  // Snow in its place.
  scene->mRain->SetIntensity(0.0f);
  scene->mSnow->SetIntensity(1.0f);
  const eng::Image snow = Run(20);
  Save(snow, "weather_snow.png");
  EXPECT_EQ(pass->GetDrawnCount(), 1);
  EXPECT_GT(ChangedShare(clear, snow, 6), 0.005) << "the snow left the picture as it was";

  // A sand storm in a brownish fog.
  scene->mSnow->SetIntensity(0.0f);
  scene->mWind->SetStrength(0.8f);
  scene->mStorm->SetIntensity(0.8f);
  scene->mFog->SetIntensity(0.8f);
  scene->mFog->SetColorComponent(0, 190);
  scene->mFog->SetColorComponent(1, 160);
  scene->mFog->SetColorComponent(2, 120);
  const eng::Image storm = Run(10);
  Save(storm, "weather_storm.png");
  EXPECT_EQ(pass->GetDrawnCount(), 1);
  EXPECT_GT(ChangedShare(clear, storm, 12), 0.3) << "the storm and fog left the picture as it was";

  // The storm gone, a flash lights the ground.
  scene->mStorm->SetIntensity(0.0f);
  scene->mFog->SetIntensity(0.0f);
  scene->mFlash->SetIntensity(0.5f);
  const eng::Image before = Run(2);
  scene->mFlash->Flash(1000);
  const eng::Image flash = Run(1);
  Save(flash, "weather_flash.png");
  EXPECT_GT(scene->mFlash->GetBrightness(), 5.0f);
  EXPECT_GT(MeanLevel(flash), MeanLevel(before) + 10.0) << "the flash did not brighten the picture";
}

}  // namespace
