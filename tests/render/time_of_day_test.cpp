// The game's time-of-day handler: folding of the day time, the sun from the scene, and the
// colours of the gradient bitmaps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/time_of_day.h"
#include "engine/render/image.h"
#include "tests/render/render_test_support.h"

namespace {

const float kNoon[4] = {0, 0, 1000, 1};
const float kDown[4] = {0, 0, -1, 1};

TEST(TimeOfDayHandler, FoldsTheTimeOnceAndTakesTheSunFromTheScene) {
  struct Case {
    float given, stored;
  } cases[] = {{1.25f, 0.25f}, {-0.25f, 0.75f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.6f, 0.6f}};
  for (const Case& c : cases) {
    TimeOfDayHandler handler;
    handler.SetSunState(c.given, kNoon, kDown, 1, 2, 3);
    EXPECT_FLOAT_EQ(handler.GetDayTime(), c.stored) << c.given;
  }
  TimeOfDayHandler handler;
  EXPECT_FLOAT_EQ(handler.GetSunrise(), 0.25f);
  EXPECT_FLOAT_EQ(handler.GetSunset(), 0.75f);
  // At construction the light points straight down.
  EXPECT_EQ(handler.GetSunDirection(), (eng::Vec3{0, 0, -1}));
  const float slanted[4] = {3, 0, -4, 1};
  handler.SetSunState(0.5f, kNoon, slanted, 0, 0, 0);
  EXPECT_FLOAT_EQ(handler.GetStoredSunPosition()[2], 1000.0f);
  const eng::Vec4 position = handler.GetSunPosition();
  EXPECT_FLOAT_EQ(position.x, -3.0f);
  EXPECT_FLOAT_EQ(position.z, 4.0f);
  EXPECT_FLOAT_EQ(position.w, 1.0f);
  const eng::Vec3 direction = handler.GetSunDirection();
  EXPECT_NEAR(direction.x, 0.6f, 1e-6f);
  EXPECT_NEAR(direction.z, -0.8f, 1e-6f);
}

TEST(TimeOfDayHandler, WithoutGradientsUsesGreyAmbientAndWhiteSun) {
  TimeOfDayHandler handler;
  handler.SetSunState(0.5f, kNoon, kDown, 0, 0, 0);
  EXPECT_EQ(handler.GetAmbientColor(), (eng::Color{128, 128, 128, 255}));
  // The engine's sun colour is the grey scaled by the sun's height: straight down, unscaled.
  EXPECT_EQ(handler.GetSunColor(), (eng::Color{128, 128, 128, 255}));
  eng::Color color;
  float factor = 0.0f;
  handler.GetSunGradientColor(color);
  handler.GetSunGradientFactor(factor);
  EXPECT_EQ(color, (eng::Color{255, 255, 255, 255}));
  EXPECT_FLOAT_EQ(factor, 1.0f);
  // A light pointing upwards: the sun is below the horizon and black.
  const float up[4] = {0.2f, 0, 1, 1};
  handler.SetSunState(0.5f, kNoon, up, 0, 0, 0);
  EXPECT_EQ(handler.GetSunColor(), (eng::Color{0, 0, 0, 255}));
  const float flat[4] = {1, 0, 0, 1};
  handler.SetSunState(0.5f, kNoon, flat, 0, 0, 0);
  EXPECT_EQ(handler.GetSunColor(), (eng::Color{0, 0, 0, 255}));
}

class Gradients : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "zun_gradients_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir + "textures");
    // Four columns across the day, two rows (the middle row is the second).
    eng::Image sun(4, 2);
    eng::Image ambient(4, 2);
    for (int x = 0; x < 4; ++x) {
      const auto v = static_cast<std::uint8_t>(60 * x + 10);
      sun.SetPixel(x, 0, eng::Color{0, 0, 0, 0});
      sun.SetPixel(x, 1, eng::Color{v, static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v + 2),
                                    static_cast<std::uint8_t>(255 - 50 * x)});
      ambient.SetPixel(x, 1, eng::Color{static_cast<std::uint8_t>(x), 20, 30, 40});
    }
    ASSERT_TRUE(sun.SavePng(dir + "textures/sun.png"));
    ASSERT_TRUE(ambient.SavePng(dir + "textures/ambient.png"));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string dir;
};

TEST_F(Gradients, SampleTheMiddleRowAtTheDayTime) {
  rendertest::ScopedFiles files({dir});
  TimeOfDayHandler handler;
  handler.SetSunGradient(u"textures/sun.png");
  handler.SetAmbientGradient(u"textures/ambient.png");
  ASSERT_TRUE(handler.HasSunGradient());
  ASSERT_TRUE(handler.HasAmbientGradient());
  struct Case {
    float time;
    int column;
  } cases[] = {{0.0f, 0}, {0.3f, 1}, {0.5f, 2}, {0.99f, 3}, {1.0f, 3}, {1.25f, 1}};
  for (const Case& c : cases) {
    handler.SetSunState(c.time, kNoon, kDown, 0, 0, 0);
    eng::Color color;
    float factor = 0.0f;
    handler.GetSunGradientColor(color);
    handler.GetSunGradientFactor(factor);
    const auto v = static_cast<std::uint8_t>(60 * c.column + 10);
    EXPECT_EQ(color, (eng::Color{v, static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v + 2), 255})) << c.time;
    EXPECT_FLOAT_EQ(factor, static_cast<float>(255 - 50 * c.column) / 255.0f) << c.time;
    eng::Color ambient{1, 2, 3, 77};  // the alpha is the caller's
    float a = 5, b = 6, d = 7;
    handler.EvaluateColorValue(0.5f, ambient, a, b, d);
    EXPECT_EQ(ambient, (eng::Color{static_cast<std::uint8_t>(c.column), 20, 30, 77})) << c.time;
    EXPECT_FLOAT_EQ(a, 5.0f);
  }
  // An empty name drops the gradient at once.
  handler.SetSunGradient(u"");
  EXPECT_FALSE(handler.HasSunGradient());
  eng::Color color;
  handler.GetSunGradientColor(color);
  EXPECT_EQ(color, (eng::Color{255, 255, 255, 255}));
  handler.SetAmbientGradient(u"");
  EXPECT_EQ(handler.GetAmbientColor(), (eng::Color{128, 128, 128, 255}));
  // A name that does not load leaves the gradient absent.
  handler.SetSunGradient(u"textures/none.png");
  EXPECT_FALSE(handler.HasSunGradient());
}

TEST(TimeOfDayHandler, FogComesFromItsMembers) {
  TimeOfDayHandler handler;
  handler.SetFog(eng::Color{1, 2, 3, 4}, 50.0f, 500.0f);
  eng::Color color;
  float start = 0.0f, end = 0.0f;
  handler.EvaluateDepthFog(color, start, end);
  EXPECT_EQ(color, (eng::Color{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(start, 50.0f);
  EXPECT_FLOAT_EQ(end, 500.0f);
}

// The handler's sky follows the day time between its sun hours, whatever the light direction
// (the scene's sun never drops below the horizon); hours that leave no arc are refused.
TEST(TimeOfDayHandler, TheSkyFollowsTheDayTimeBetweenTheSunHours) {
  TimeOfDayHandler handler;
  ASSERT_TRUE(handler.SetSunHours(5.0f / 24.0f, 21.0f / 24.0f));
  const auto skyAt = [&](float hour) {
    handler.SetSunState(hour / 24.0f, kNoon, kDown, 0, 0, 0);
    return handler.GetSkyColor();
  };
  const auto brightness = [](const eng::Color& c) { return (c.r + c.g + c.b) / 3.0f; };
  EXPECT_EQ(skyAt(13.0f), eng::SkyColorForSunHeight(1.0f)) << "midday between 05:00 and 21:00";
  EXPECT_EQ(skyAt(1.0f), eng::SkyColorForSunHeight(-1.0f)) << "midnight between 21:00 and 05:00";
  EXPECT_EQ(skyAt(21.0f), eng::SkyColorForSunHeight(0.0f)) << "sunset";
  EXPECT_LT(brightness(skyAt(20.5f)), brightness(skyAt(18.0f)));
  EXPECT_LT(brightness(skyAt(23.0f)), 20.0f);
  EXPECT_LT(brightness(skyAt(4.0f)), 20.0f);

  struct Refused {
    const char* what;
    float sunrise, sunset;
  } refused[] = {{"equal", 0.3f, 0.3f},         {"a whole day apart", 0.0f, 1.0f}, {"below 0", -0.1f, 0.5f},
                 {"beyond a day", 0.2f, 1.5f}, {"not a number", NAN, 0.5f},       {"endless", 0.2f, INFINITY}};
  for (const Refused& r : refused) {
    EXPECT_FALSE(handler.SetSunHours(r.sunrise, r.sunset)) << r.what;
    EXPECT_FLOAT_EQ(handler.GetSunrise(), 5.0f / 24.0f) << r.what;
    EXPECT_FLOAT_EQ(handler.GetSunset(), 21.0f / 24.0f) << r.what;
  }
}

// The sun's arc: the day arc and the night arc each cover half the circle.
TEST(SunArcAngle, DayAndNightArcsEachCoverHalfTheCircle) {
  constexpr double pi = 3.14159265358979323846;
  struct Case {
    double hour, angle;
  } cases[] = {{5.0, 0.0}, {13.0, pi / 2}, {21.0, pi}, {1.0, 1.5 * pi}, {0.0, 1.375 * pi}, {24.0, 1.375 * pi},
               {4.0, 1.875 * pi}};
  for (const Case& c : cases)
    EXPECT_NEAR(eng::SunArcAngle(c.hour / 24.0, 5.0 / 24.0, 21.0 / 24.0), c.angle, 1e-9) << c.hour;
}

}  // namespace
