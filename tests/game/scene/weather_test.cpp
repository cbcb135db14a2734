// The weather effects headless, on a fake application clock and the seeded 15-bit generator:
// setters and their clamps, visibility with the splash pools, the particle steps and the meshes
// they fill, lightning, the sand storm, the archive forms, the fog command, and the scene's
// weather step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/rand15.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "grid_test_support.h"
#include "weather_test_support.h"
#include "particles/particle_manager.h"
#include "baselib/devices.h"
#include "tests/support/temp_tree.h"

namespace {

// Ordered comparisons with NaN are false, so a clamp built from them alone can let it through. The
// setters have to turn it into a number themselves.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The application as the weather sees it, with a clock the test sets and every fog and
// brightness it was given.
class FakeApplication : public SceneApplication {
 public:
  float GetFrameTime() const override { return frameTime; }
  uint32_t GetTickCount() const override { return now; }
  // Fills in the position alone; the other members of the view keep what the caller had in them.
  bool GetMainView(SceneMainView& view) const override {
    view.position = camera;
    return true;
  }
  // Values are appended, so back() is the latest one and a growing size shows that a call was
  // made.
  void SetLightningBrightness(float value) override { brightness.push_back(value); }
  // Unlike the brightness, the fog keeps just the values of the last call, and fogCalls counts the
  // calls.
  void SetDepthFog(bool on, const eng::Color& color, float start, float end) override {
    fogOn = on;
    fogColor = color;
    fogStart = start;
    fogEnd = end;
    ++fogCalls;
  }
  // The key code is ignored: whichever key is asked for, the answer is insertDown.
  bool IsKeyDown(int) const override { return insertDown; }

  float frameTime = 0.05f;
  uint32_t now = 1000;
  eng::Vec3 camera;
  std::vector<float> brightness;
  bool fogOn = false;
  eng::Color fogColor;
  // No expected fog distance is negative, so -1 cannot be mistaken for a distance that was set,
  // not even for a start of 0.
  float fogStart = -1.0f, fogEnd = -1.0f;
  int fogCalls = 0;
  bool insertDown = false;
};

// The effects are local to each test body, so they are gone before TearDown takes the seams away,
// while app and session live as long as the fixture.
class WeatherTest : public ::testing::Test {
 protected:
  // The fixed seed gives each test the same random sequence whatever ran before it. The
  // application has to be in place before a test builds its effects, since the lightning reports a
  // brightness from its constructor.
  void SetUp() override {
    BLSeedRand15(1234);
    SetSceneApplication(&app);
    SetSceneGameSession(&session);
  }
  // The seams hold plain pointers to members of this fixture, so they are cleared before the
  // fixture is destroyed.
  void TearDown() override {
    SetSceneApplication(nullptr);
    SetSceneGameSession(nullptr);
  }

  // A frame looking along +x from the camera, with the wind and the given grid.
  WeatherFrame Frame(SceneGrid* grid = nullptr) {
    // The clock, camera, session flags and key are copied here, so a test that changes one of them
    // needs a new Frame() before the next update. The wind goes in by pointer, and later changes
    // to it show through an older frame too.
    WeatherFrame frame;
    frame.frameTime = app.frameTime;
    frame.now = app.now;
    frame.cameraPosition = app.camera;
    frame.sessionExists = session.exists;
    frame.paused = session.paused;
    frame.freezeKey = app.insertDown;
    frame.grid = grid;
    frame.wind = &wind;
    frame.ambient = {0.4f, 0.6f, 1.0f};
    return frame;
  }

  FakeApplication app;
  weathertest::FakeSession session;
  EWeatherWind wind;
};

// ---- setters ---------------------------------------------------------------------------------

TEST_F(WeatherTest, IntensitiesClampToTheirRangeAndNonFiniteValuesBecomeZero) {
  EWeatherRain rain;
  EWeatherHail hail;
  EWeatherMeteor meteor;
  EWeatherSnow snow;
  EWeatherSandStorm storm;
  EWeatherLightning lightning;
  struct Case {
    float in;
    float out;
  };
  // An infinite value gives 0 and not the nearer limit: +inf ends at 0 although 2.0 ends at 1. The
  // check for finite values therefore has to come before the clamp.
  const Case cases[] = {{-0.5f, 0.0f}, {2.0f, 1.0f}, {0.3f, 0.3f}, {kNaN, 0.0f}, {kInf, 0.0f}, {-kInf, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    rain.SetIntensity(c.in);
    hail.SetIntensity(c.in);
    meteor.SetIntensity(c.in);
    snow.SetIntensity(c.in);
    storm.SetIntensity(c.in);
    lightning.SetIntensity(c.in);
    for (float got : {rain.GetIntensity(), hail.GetIntensity(), meteor.GetIntensity(), snow.GetIntensity(),
                      storm.GetIntensity(), lightning.GetIntensity()})
      EXPECT_EQ(got, c.out);
    // The setters compare strictly with 0.01. In these cases 0.3 and 1 show the rain and enable
    // the lightning, and 0 does neither.
    EXPECT_EQ(rain.IsVisible(), c.out > 0.01f);
    EXPECT_EQ(lightning.IsEnabled(), c.out > 0.01f);
  }
  snow.SetDriftSpeed(4.0f);
  EXPECT_EQ(snow.GetDriftSpeed(), 1.0f);
  snow.SetDriftSpeed(kNaN);
  EXPECT_EQ(snow.GetDriftSpeed(), 0.0f);
  // The layer speed has a lower limit of 1 instead of 0, so even a speed of 0 leaves the layers at
  // speed 1; the upper limit is 3.
  storm.SetLayerSpeed(0.0f);
  EXPECT_EQ(storm.GetLayerSpeed(), 1.0f);
  storm.SetLayerSpeed(9.0f);
  EXPECT_EQ(storm.GetLayerSpeed(), 3.0f);
}

TEST_F(WeatherTest, FogIntensityGivesTheFogDistances) {
  EWeatherFog fog;
  struct Case {
    float intensity;
    bool on;
    float end;
  };
  // 2 and above: 0 to 2500; 1: 0 to 5000; 0 and nonsense: off, range factor 10.
  const Case cases[] = {{2.0f, true, 2500.0f},  {5.0f, true, 2500.0f}, {1.0f, true, 5000.0f},
                        {0.0f, false, 100000.0f}, {-1.0f, false, 100000.0f}, {kNaN, false, 100000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intensity);
    fog.SetIntensity(c.intensity);
    // The application is read straight after the setter: the fog has no update step here, and each
    // change must reach the application from within the call.
    EXPECT_EQ(app.fogOn, c.on);
    EXPECT_EQ(app.fogStart, 0.0f);
    EXPECT_FLOAT_EQ(app.fogEnd, c.end);
  }
  // The last case was NaN, which left the range factor at 10. One unit is 10000 world units, so 10
  // gives the end of 100000, and intensity 2 with its end of 2500 corresponds to 0.25.
  EXPECT_EQ(fog.GetRange(), 10.0f);
  // Switched on again, the fog of intensity 0 reaches 100000.
  fog.SetEnabled(true);
  EXPECT_TRUE(app.fogOn);
  EXPECT_FLOAT_EQ(app.fogEnd, 100000.0f);
  // The start uses the same unit, so 0.5 becomes 5000. A NaN range adds no distance, and the fog
  // then ends where it starts.
  fog.SetStart(0.5f);
  fog.SetRange(kNaN);
  EXPECT_FLOAT_EQ(app.fogStart, 5000.0f);
  EXPECT_FLOAT_EQ(app.fogEnd, 5000.0f);
  fog.SetColorComponent(1, 40);
  fog.SetColorComponent(3, 7);  // no such component: ignored
  // Components 0 to 2 are red, green and blue. Index 3 does not reach the alpha, which stays at
  // 255 after the attempt to write 7.
  EXPECT_EQ(app.fogColor, (eng::Color{255, 40, 255, 255}));
  EXPECT_EQ(fog.GetColorComponent(1), 40);
  EXPECT_EQ(fog.GetColorComponent(3), 0);
  EXPECT_EQ(fog.GetColorComponent(-1), 0);
}

TEST_F(WeatherTest, WindWrapsItsDirectionAndGivesItsVector) {
  struct Case {
    float in;
    float out;
  };
  // The result lies in the half-open range from 0 to 360: -90 + 360 = 270, 725 - 2 × 360 = 5, and
  // a full 360 becomes 0.
  const Case cases[] = {{-90.0f, 270.0f}, {360.0f, 0.0f}, {725.0f, 5.0f}, {kNaN, 0.0f}, {kInf, 0.0f}};
  for (const Case& c : cases) {
    wind.SetDirection(c.in);
    EXPECT_NEAR(wind.GetDirection(), c.out, 1e-3f) << c.in;
  }
  wind.SetStrength(3.0f);
  EXPECT_EQ(wind.GetStrength(), 1.0f);
  wind.SetStrength(kNaN);
  EXPECT_EQ(wind.GetStrength(), 0.0f);
  wind.SetStrength(0.5f);
  wind.SetDirection(90.0f);
  // The vector is the strength times cosine and sine of the direction, so 0.5 at 90 degrees gives
  // (0, 0.5). The cosine of 90 degrees is not exactly 0 in floats, hence the tolerance. w stays 1
  // and is not scaled by the strength.
  const eng::Vec4 v = wind.GetVector();
  EXPECT_NEAR(v.x, 0.0f, 1e-6f);
  EXPECT_NEAR(v.y, 0.5f, 1e-6f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(v.w, 1.0f);
}

// ---- visibility and the drops ----------------------------------------------------------------

class WeatherParticles : public WeatherTest {
 protected:
  // Visible rain and hail take their splash pools from the particle manager, so it has to exist
  // before a test shows one of them.
  void SetUp() override {
    WeatherTest::SetUp();
    particles = ParticleManager::Create();
    particles->Init();
  }
  // Runs in the reverse order of SetUp: the effects first, then the manager, then the seams of the
  // base fixture.
  void TearDown() override {
    particles->DestroyAll();
    ParticleManager::Destroy();
    WeatherTest::TearDown();
  }
  ParticleManager* particles = nullptr;
};

// Exactly 0.01 separates the two tests of visibility: the setter needs more than 0.01, while the
// update accepts 0.01 itself. The same intensity is thus hidden after SetIntensity and visible
// after Update.
TEST_F(WeatherParticles, TheBoundaryIntensityIsHiddenBySetterAndShownByUpdate) {
  EWeatherRain rain;
  rain.SetIntensity(0.01f);
  EXPECT_FALSE(rain.IsVisible());
  EXPECT_EQ(rain.GetMesh().GetVisibleMask(), 0u);
  EXPECT_EQ(rain.GetSplashPool(), nullptr);
  rain.Update(Frame());
  EXPECT_TRUE(rain.IsVisible());
  EXPECT_EQ(rain.GetMesh().GetVisibleMask(), kWeatherPassMask);
  EXPECT_EQ(rain.GetMesh().GetNodeMask(), kWeatherPassMask);
  ASSERT_NE(rain.GetSplashPool(), nullptr);
  EXPECT_EQ(rain.GetSplashPoolSize(), 100);
  // The ring is the used part of the pool and grows with the intensity: 0.01 × 100 = 1.
  EXPECT_EQ(rain.GetSplashRingLength(), 1);
  // Hiding releases the pool at once.
  const int before = particles->GetLiveCount();
  rain.SetIntensity(0.0f);
  EXPECT_EQ(rain.GetSplashPool(), nullptr);
  // The live count falls by the whole pool of 100, not just by the one effect in the ring, and no
  // Update is needed for it.
  EXPECT_EQ(particles->GetLiveCount(), before - 100);
}

TEST_F(WeatherParticles, ActiveDropsAreColouredAndTheRestTransparent) {
  struct Case {
    bool hail;
    float intensity;
    int active;
    int ring;
    uint8_t alpha;
  };
  // Drops and ring both scale with the intensity. Rain has 1000 drops and a pool of 100, so 0.5
  // gives 500 and 50. Hail has 400 drops and a pool of 200, so 0.25 gives 100 and 50.
  const Case cases[] = {{false, 0.5f, 500, 50, 96}, {true, 1.0f, 400, 200, 128}, {true, 0.25f, 100, 50, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    std::unique_ptr<EWeatherPrecipitation> effect;
    if (c.hail) effect = std::make_unique<EWeatherHail>();
    else effect = std::make_unique<EWeatherRain>();
    effect->SetIntensity(c.intensity);
    const WeatherFrame frame = Frame();
    // Update is called on the concrete type. The same flag chose the type above, so the cast
    // matches the object.
    if (c.hail) static_cast<EWeatherHail&>(*effect).Update(frame);
    else static_cast<EWeatherRain&>(*effect).Update(frame);
    const WeatherMesh& mesh = effect->GetMesh();
    EXPECT_EQ(mesh.GetPrimitiveCount(), c.active);
    EXPECT_EQ(effect->GetSplashRingLength(), c.ring);
    const int drops = mesh.GetVertexCount() / 3;
    int coloured = 0;
    for (int i = 0; i < mesh.GetVertexCount(); ++i) {
      const StreakVertex& v = mesh.Streaks()[i];
      // Three vertices make one drop and the active drops come first. With 500 active drops,
      // vertices 0 to 1499 are coloured and the rest must be clear.
      if (i / 3 < c.active) {
        EXPECT_EQ(v.a, c.alpha);
        ++coloured;
      } else {
        EXPECT_EQ(v.a, 0);
        EXPECT_EQ(v.r, 0);
      }
    }
    // Guards against a mesh with too few vertices, for which the loop above would find nothing
    // wrong.
    EXPECT_EQ(coloured, c.active * 3);
    EXPECT_EQ(drops, c.hail ? 400 : 1000);
  }
}

TEST_F(WeatherParticles, RainColourBrightensTheAmbientAndHailTintsIt) {
  EWeatherRain rain;
  EWeatherHail hail;
  rain.SetIntensity(1.0f);
  hail.SetIntensity(1.0f);
  rain.Update(Frame());
  hail.Update(Frame());
  // (c × 255 + 255) / 2 for ambient (0.4, 0.6, 1.0): 178, 204, 255.
  const StreakVertex& r = rain.GetMesh().Streaks()[0];
  // Red is (102 + 255) / 2 = 178.5, cut to 178. The fraction is dropped, not rounded.
  EXPECT_EQ(r.r, 178);
  EXPECT_EQ(r.g, 204);
  EXPECT_EQ(r.b, 255);
  const StreakVertex& h = hail.GetMesh().Streaks()[0];
  // The hail tint lowers red and green and leaves blue: 178 × 0.7 = 124.6 becomes 124, and 204 ×
  // 0.8 = 163.2 becomes 163.
  EXPECT_EQ(h.r, static_cast<uint8_t>(178 * 0.7f));
  EXPECT_EQ(h.g, static_cast<uint8_t>(204 * 0.8f));
  EXPECT_EQ(h.b, 255);
}

TEST_F(WeatherParticles, DropsRespawnOnFlatGroundAndWrapSideways) {
  // The grid is given a pointer to the caster, so the caster is declared first and outlives it.
  gridtest::FakeRayCaster caster{[](float, float) { return 0.0f; }};
  SceneGrid grid;
  grid.SetRayCaster(&caster);
  EWeatherRain rain;
  rain.SetIntensity(1.0f);
  app.camera = {0.0f, 0.0f, 0.0f};
  rain.Update(Frame(&grid));
  // The box middle is 2000 ahead and 500 up; every drop that was below the ground came back in
  // the top 500 units of the box.
  const eng::Vec3 middle = rain.GetMesh().GetPosition();
  EXPECT_FLOAT_EQ(middle.x, 2000.0f);
  EXPECT_FLOAT_EQ(middle.z, 500.0f);
  // The box reaches 1500 to each side of its middle along x: 2000 - 1500 = 500. The wrap further
  // down uses the same half width.
  EXPECT_FLOAT_EQ(rain.GetBoxMin().x, 500.0f);
  EXPECT_FLOAT_EQ(rain.GetBoxMax().z, 2000.0f);
  for (int i = 0; i < rain.GetDrops().GetSize(); ++i) {
    const eng::Vec4& p = rain.GetDrops()[i].position;
    // Drop positions are relative to the mesh, so its height is added to get the world height. A
    // drop may sink below the ground by one step before it is caught: 2000 × 0.05 = 100, plus 1
    // for rounding.
    EXPECT_GT(p.z + middle.z, 0.0f - 2000.0f * app.frameTime - 1.0f) << i;
    EXPECT_LE(p.z, 500.0f);
  }
  // Splash effects went off, ring index inside the ring.
  EXPECT_GT(rain.GetNextSplash(), 0);
  // The index wraps within the ring, so it could come back to 0 after a full round. The fixed seed
  // keeps the number of splashes the same in every run.
  EXPECT_LT(rain.GetNextSplash(), rain.GetSplashRingLength());
  // The camera jumps 2000 along x: the drops stay in the world and wrap back into the box.
  app.camera = {2000.0f, 0.0f, 0.0f};
  // Relative to the new middle each drop shifts by -2000. Leaving its own motion aside, one at
  // 1000 lands at -1000 and stays, while one at -500 lands at -2500 and wraps by the box width of
  // 3000 to 500.
  rain.Update(Frame(&grid));
  for (int i = 0; i < rain.GetDrops().GetSize(); ++i) {
    const eng::Vec4& p = rain.GetDrops()[i].position;
    EXPECT_GE(p.x, -1500.0f);
    EXPECT_LT(p.x, 1500.0f);
  }
}

TEST_F(WeatherParticles, PausedSessionFreezesParticlesButTheStormScrolls) {
  EWeatherRain rain;
  EWeatherSnow snow;
  EWeatherMeteor meteor;
  EWeatherSandStorm storm;
  rain.SetIntensity(1.0f);
  snow.SetIntensity(1.0f);
  meteor.SetIntensity(1.0f);
  storm.SetIntensity(1.0f);
  wind.SetStrength(1.0f);
  wind.SetDirection(30.0f);
  // Builds a new frame on each call, so the session flags changed between the steps take effect.
  auto step = [&] {
    const WeatherFrame frame = Frame();
    rain.Update(frame);
    snow.Update(frame);
    meteor.Update(frame);
    storm.Update(frame);
  };
  step();
  session.exists = true;
  session.paused = true;
  const eng::Vec4 drop = rain.GetDrops()[3].position;
  const eng::Vec4 flake = snow.GetFlakes()[3].position;
  const eng::Vec4 star = meteor.GetMeteors()[3].position;
  const eng::Vec4 layer = storm.GetLayerOffset(1);
  step();
  EXPECT_EQ(rain.GetDrops()[3].position.z, drop.z);
  EXPECT_EQ(snow.GetFlakes()[3].position.z, flake.z);
  EXPECT_EQ(meteor.GetMeteors()[3].position.z, star.z);
  // The storm ignores the pause: its layer moves in the same step that left the drops, flakes and
  // meteors where they were.
  EXPECT_NE(storm.GetLayerOffset(1).x, layer.x);
  session.paused = false;
  step();
  EXPECT_NE(rain.GetDrops()[3].position.z, drop.z);
  EXPECT_NE(snow.GetFlakes()[3].position.z, flake.z);
}

TEST_F(WeatherTest, SnowStandsStillWhileInsertIsHeldAndHidesBelowItsThreshold) {
  EWeatherSnow snow;
  snow.SetIntensity(0.5f);
  snow.Update(Frame());
  EXPECT_EQ(snow.GetMesh().GetPrimitiveCount(), 500);
  const eng::Vec4 flake = snow.GetFlakes()[10].position;
  app.insertDown = true;
  snow.Update(Frame());
  EXPECT_EQ(snow.GetFlakes()[10].position.z, flake.z);
  app.insertDown = false;
  snow.Update(Frame());
  EXPECT_NE(snow.GetFlakes()[10].position.z, flake.z);
  // 0.015: visible by its flag but the mesh's own mask goes to 0 (the node keeps its bit).
  snow.SetIntensity(0.015f);
  snow.Update(Frame());
  // Two thresholds apply to the snow. 0.015 is above the 0.01 of the visible flag but too low for
  // the mesh, so IsVisible() alone does not tell whether snow is drawn.
  EXPECT_TRUE(snow.IsVisible());
  EXPECT_EQ(snow.GetMesh().GetVisibleMask(), 0u);
  EXPECT_EQ(snow.GetMesh().GetNodeMask(), kWeatherPassMask);
  snow.SetIntensity(0.5f);
  snow.Update(Frame());
  EXPECT_EQ(snow.GetMesh().GetVisibleMask(), 0xFFFFFFFFu);
}

TEST_F(WeatherTest, MeteorsFallFastAndDrawLongTails) {
  EWeatherMeteor meteor;
  meteor.SetIntensity(0.5f);
  meteor.Update(Frame());
  EXPECT_EQ(meteor.GetMesh().GetPrimitiveCount(), 10);
  // Covers the inactive meteors as well: they are moved and given a tail like the others, and only
  // their alpha of 0 hides them.
  for (int i = 0; i < EWeatherMeteor::kMeteors; ++i) {
    const SnowFlake& m = meteor.GetMeteors()[i];
    EXPECT_GE(m.size, 1.0f);
    EXPECT_LE(m.size, 3.0f);
    EXPECT_FLOAT_EQ(m.drift.z, -1800.0f * m.size);
    // The tail reaches 8 × 36 × s back along the path.
    const StreakVertex* v = meteor.GetMesh().Streaks() + 3 * i;
    const float tail = std::sqrt((v[1].x - v[2].x) * (v[1].x - v[2].x) + (v[1].y - v[2].y) * (v[1].y - v[2].y) +
                                 (v[1].z - v[2].z) * (v[1].z - v[2].z));
    // The length grows with the size: a meteor of size 2 has a tail of 576. At the fall speed of
    // 1800 × s, 288 × s is the way of 0.16 seconds. The tolerance is one percent of the tail,
    // since the lengths differ up to threefold.
    EXPECT_NEAR(tail, 288.0f * m.size, 0.01f * tail);
    EXPECT_EQ(v[0].a, i < 10 ? 255 : 0);
  }
}

// ---- sand storm ------------------------------------------------------------------------------

TEST_F(WeatherTest, SandStormSpreadsItsQuadOnThePlaneBelowTheView) {
  EWeatherSandStorm storm;
  storm.SetIntensity(1.0f);
  app.camera = {100.0f, 200.0f, 1000.0f};
  WeatherFrame frame = Frame();
  // Looking along +x and 45 degrees down.
  const float c = std::sqrt(0.5f);
  // The first column is the view direction and the third the up direction. Both have length 1 and
  // are at right angles, as c × c - c × c = 0.
  frame.cameraRotation = eng::Mat3::FromColumns({c, 0.0f, -c}, {0.0f, 1.0f, 0.0f}, {c, 0.0f, c});
  storm.Update(frame);
  const DustVertex* v = storm.GetMesh().Dust();
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(v[k].z, -600.0f, 0.01f) << k;
    // The texture coordinate follows the position plus the layer's scroll. A scale of 0.0005
    // repeats the first layer every 2000 units, and 0.0007 repeats the second about every 1429, so
    // the two patterns do not line up.
    EXPECT_NEAR(v[k].u0, v[k].x * 0.0005f + storm.GetLayerOffset(0).x, 1e-3f);
    EXPECT_NEAR(v[k].u1, v[k].x * 0.0007f + storm.GetLayerOffset(1).x, 1e-3f);
  }
  EXPECT_EQ(v[0].a, 200);
  EXPECT_EQ(v[3].a, 255);
  // Ambient (0.4, 0.6, 1.0): c × 255 + (255 − c × 255) × 0.2.
  EXPECT_EQ(v[0].r, 132);
  // Red above is 102 + 153 × 0.2 = 132.6, cut to 132. Blue is at 255 already, so the brightening
  // has nothing to add.
  EXPECT_EQ(v[0].b, 255);
  // The top corners lie farther away than the bottom ones.
  EXPECT_GT(v[0].x, v[2].x);
}

TEST_F(WeatherTest, SandStormLayersScrollAgainstTheWindAndStayInTheUnitRange) {
  EWeatherSandStorm storm;
  storm.SetIntensity(0.5f);
  storm.SetLayerSpeed(3.0f);
  wind.SetStrength(1.0f);
  wind.SetDirection(0.0f);
  app.frameTime = 0.5f;
  storm.Update(Frame());
  EXPECT_NEAR(storm.GetLayerOffset(0).x, 0.8f, 1e-5f);  // -0.2 wrapped
  EXPECT_NEAR(storm.GetLayerOffset(1).x, 0.4f, 1e-5f);  // -0.6 wrapped
  // Fifty more steps would carry the first layer to -10.2 and the second to -30.6 without the
  // wrap. The range is half-open: 0 may occur, 1 may not.
  for (int i = 0; i < 50; ++i) storm.Update(Frame());
  for (int layer = 0; layer < 2; ++layer) {
    EXPECT_GE(storm.GetLayerOffset(layer).x, 0.0f);
    EXPECT_LT(storm.GetLayerOffset(layer).x, 1.0f);
  }
}

// ---- lightning -------------------------------------------------------------------------------

TEST_F(WeatherTest, FlashEndsAfterItsDurationAndItsBrightnessFades) {
  EWeatherLightning lightning;
  ASSERT_FALSE(app.brightness.empty());
  EXPECT_EQ(app.brightness.back(), 0.0f);  // construction sets it to 0
  lightning.SetIntensity(0.5f);
  lightning.Flash(400);
  EXPECT_TRUE(lightning.IsFlashActive());
  EXPECT_EQ(lightning.GetFlashStart(), 1000u);
  app.now = 1100;
  lightning.Update(Frame());
  // 100 of 400 milliseconds have passed, which leaves three quarters of the peak of 10, so 7.5.
  // The intensity of 0.5 does not scale the brightness.
  EXPECT_FLOAT_EQ(lightning.GetBrightness(), (1.0f - 0.25f) * 10.0f);
  app.now = 1400;
  lightning.Update(Frame());
  // A flash is over as soon as the elapsed time equals its duration. Its end also puts the
  // duration back to 150, which the archive tests use as a sign that a flash has ended.
  EXPECT_FALSE(lightning.IsFlashActive());
  EXPECT_EQ(lightning.GetFlashDuration(), 150);
  EXPECT_EQ(app.brightness.back(), 0.0f);
}

TEST_F(WeatherTest, FlashWithoutIntensityIsClearedByTheNextUpdate) {
  EWeatherLightning lightning;
  lightning.SetIntensity(0.005f);
  lightning.Flash(300);
  // Flash() enables the lightning whatever its intensity. The next update compares 0.005 with the
  // threshold and clears both the flash and the brightness.
  EXPECT_TRUE(lightning.IsEnabled());
  lightning.Update(Frame());
  EXPECT_FALSE(lightning.IsEnabled());
  EXPECT_FALSE(lightning.IsFlashActive());
  EXPECT_EQ(app.brightness.back(), 0.0f);
}

// Archive round trips through a file in a temporary folder.
class WeatherArchive : public WeatherTest {
 protected:
  void SetUp() override {
    WeatherTest::SetUp();
    folder = testsupport::MakeTempFolder("zun-weather");
    ASSERT_FALSE(folder.empty());
    path = (folder / "weather.sav").string();
    device = new FSDeviceLocal();
  }
  void TearDown() override {
    // After a failed assertion in SetUp the device is still null, and deleting a null pointer does
    // nothing.
    delete device;
    testsupport::RemoveTree(folder);
    WeatherTest::TearDown();
  }
  template <class Write>
  void Save(Write write) {
    BLArchive out;
    // A failed ASSERT leaves just this helper and not the calling test, which goes on to its next
    // statement.
    ASSERT_TRUE(out.OpenWrite(path.c_str(), "W", 1, BLFM_WRITE));
    write(out);
    ASSERT_TRUE(out.Close());
  }
  template <class Read>
  void Load(Read read) {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    read(in);
    EXPECT_FALSE(in.HasFailed());
  }

  std::filesystem::path folder;
  std::string path;
  FSDeviceLocal* device = nullptr;
};

TEST_F(WeatherArchive, StormAndLightningRoundTripAndAStoredStormIsClamped) {
  EWeatherSandStorm storm;
  EWeatherLightning lightning;
  storm.SetIntensity(0.75f);
  lightning.SetIntensity(0.6f);
  lightning.Flash(250);
  // The values carry no names, so Load has to read them back in exactly this order. The bare float
  // at the end is read as a whole storm, whose stored form is its intensity alone.
  Save([&](BLArchive& a) {
    EXPECT_TRUE(storm.SerializeTo(a));
    EXPECT_TRUE(lightning.SerializeTo(a));
    a.WriteFloat(5.0f);  // a stored storm of 5
  });
  EWeatherSandStorm storm2, storm3;
  EWeatherLightning lightning2;
  Load([&](BLArchive& a) {
    EXPECT_TRUE(storm2.SerializeFrom(a));
    EXPECT_TRUE(lightning2.SerializeFrom(a));
    EXPECT_TRUE(storm3.SerializeFrom(a));
  });
  EXPECT_EQ(storm2.GetIntensity(), 0.75f);
  EXPECT_EQ(lightning2.GetIntensity(), 0.6f);
  EXPECT_TRUE(lightning2.IsFlashActive());
  EXPECT_EQ(lightning2.GetFlashStart(), 1000u);
  EXPECT_EQ(lightning2.GetFlashDuration(), 250);
  EXPECT_EQ(storm3.GetIntensity(), 1.0f);
  storm3.Update(Frame());
  // The near corner already has the full alpha of 255 at intensity 1, the largest value a byte
  // holds, so the stored 5 has to be clamped before the mesh is filled.
  EXPECT_EQ(storm3.GetMesh().Dust()[3].a, 255);
}

TEST_F(WeatherArchive, AFlashSavedByAnotherRunEndsAtOnce) {
  for (uint32_t savedStart : {5000u, 1u}) {
    SCOPED_TRACE(savedStart);
    EWeatherLightning lightning;
    // A high intensity keeps the lightning enabled, so it is the clock that ends the flash here
    // and not the threshold.
    lightning.SetIntensity(1.0f);
    app.now = savedStart;
    lightning.Flash(300);
    Save([&](BLArchive& a) { lightning.SerializeTo(a); });
    EWeatherLightning loaded;
    Load([&](BLArchive& a) { loaded.SerializeFrom(a); });
    // This run's clock stands at 2000: the start lies in the future, or long past.
    app.now = 2000;
    // The start of 1 is 1999 milliseconds back, well over the 300 of the flash. For 5000 the
    // unsigned difference 2000 - 5000 wraps to 4294964296, which is also past the end.
    loaded.Update(Frame());
    EXPECT_FALSE(loaded.IsFlashActive());
    EXPECT_EQ(loaded.GetFlashDuration(), 150);
  }
}

TEST_F(WeatherArchive, AStoredFlashOfNoLengthEndsInsteadOfDividing) {
  Save([&](BLArchive& a) {
    // The stored order is intensity, flash flag, start and duration. The flag is false, so the
    // duration of 0 waits for the next flash.
    a.WriteFloat(1.0f);
    a.WriteBool(false);
    a.WriteInt32(0);
    a.WriteInt32(0);  // duration 0
  });
  EWeatherLightning lightning;
  Load([&](BLArchive& a) { lightning.SerializeFrom(a); });
  // Run until the random draw starts a flash (about one frame in a hundred at intensity 1).
  bool started = false;
  // At one chance in a hundred per frame, 5000 frames without a flash are practically impossible,
  // and the bound still ends the loop if none starts.
  for (int frame = 0; frame < 5000 && !started; ++frame) {
    app.now += 10;
    const size_t before = app.brightness.size();
    lightning.Update(Frame());
    // Each update must report a brightness; otherwise the next check would look at an old value.
    ASSERT_GT(app.brightness.size(), before);
    EXPECT_TRUE(std::isfinite(app.brightness.back()));
    // With a duration of 0 the flash starts and ends within one Update, so IsFlashActive() cannot
    // reveal it. The duration going from 0 to 150 does. Dividing 0 elapsed by 0 would have given
    // NaN, which the check above would catch.
    started = lightning.GetFlashDuration() == 150;
  }
  EXPECT_TRUE(started);
  EXPECT_FALSE(lightning.IsFlashActive());
  EXPECT_EQ(app.brightness.back(), 0.0f);
}

// ---- the scene's weather ---------------------------------------------------------------------

TEST_F(WeatherTest, SceneMakesTheWeatherAndTheFogCommandSetsIt) {
  EScene scene(false);
  ASSERT_TRUE(scene.mRain && scene.mHail && scene.mMeteor && scene.mSnow && scene.mFog && scene.mStorm &&
              scene.mFlash && scene.mWind);
  // The scene has a wind of its own; the fixture's wind plays no part in this test.
  EXPECT_EQ(scene.mWind->GetStrength(), 0.04f);
  EXPECT_EQ(scene.mStorm->GetLayerSpeed(), 2.0f);
  BLCommandRegistry::GetInstance()->Execute("weather_setfogintensity 2");
  EXPECT_EQ(scene.mFog->GetIntensity(), 2.0f);
  EXPECT_FLOAT_EQ(app.fogEnd, 2500.0f);
  BLCommandRegistry::GetInstance()->Execute("weather_setfogintensity fog");
  // A word that is not a number counts as 0, which switches the fog off instead of keeping the 2
  // set before.
  EXPECT_EQ(scene.mFog->GetIntensity(), 0.0f);
  EXPECT_FALSE(app.fogOn);
  // The frame step: the sand storm starts visible and hides itself without an intensity.
  EXPECT_TRUE(scene.mStorm->IsVisible());
  scene.mRain->SetIntensity(0.3f);
  // The scene gets its frame from the application and session installed in SetUp and not from
  // Frame(). The rain then shows 0.3 × 1000 = 300 drops.
  scene.Update();
  EXPECT_FALSE(scene.mStorm->IsVisible());
  EXPECT_EQ(scene.mRain->GetMesh().GetPrimitiveCount(), 300);
}

}  // namespace
