#include "app/engine_app.h"
#include "app/entry.h"
#include "app/game_clock.h"
#include "app/view_projector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An application on a hand-stepped clock, registered as the application (without a window).
class ClockFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app.SetClock(&clock);
    app.StartCoreTimer();
    ASSERT_TRUE(InitGFX(app));
  }
  void TearDown() override { DestroyGFX(); }

  eng::ManualClock clock{1000.0};
  EngineApp app;
};

TEST_F(ClockFixture, ClockPassesTheApplicationTimeThrough) {
  GameClock* gameClock = GameClock::Get();
  ASSERT_NE(gameClock, nullptr);
  EXPECT_EQ(gApp, &app);
  clock.Advance(2.5);
  EXPECT_DOUBLE_EQ(GetAppTime(), 2.5);
  EXPECT_DOUBLE_EQ(gameClock->GetTime(), 2.5);
  EXPECT_TRUE(gameClock->Update());
  EXPECT_DOUBLE_EQ(gameClock->GetTime(), 2.5);
}

TEST_F(ClockFixture, FixedStepAdvancesOneStepPerFrameWhateverTheRealTime) {
  GameClock* gameClock = GameClock::Get();
  clock.Advance(12.5);
  gameClock->SetFixedStep(30.0);
  EXPECT_TRUE(gameClock->IsFixedStep());
  for (int frame = 0; frame < 3; ++frame) {
    clock.Advance(5.0);  // real time runs away
    gameClock->Update();
  }
  EXPECT_NEAR(gameClock->GetTime(), 12.6, 1e-9);
  // Turning it on again continues from the fixed time; a new rate applies from now on.
  gameClock->SetFixedStep(10.0);
  gameClock->Update();
  EXPECT_NEAR(gameClock->GetTime(), 12.7, 1e-9);
  // Rate 0 returns to the application time at once, and keeps the rate.
  gameClock->SetFixedStep(0.0);
  EXPECT_FALSE(gameClock->IsFixedStep());
  EXPECT_DOUBLE_EQ(gameClock->GetRate(), 0.0);
  EXPECT_DOUBLE_EQ(gameClock->GetTime(), GetAppTime());
  gameClock->SetFixedStep(-1.0);
  EXPECT_FALSE(gameClock->IsFixedStep());
  gameClock->Update();  // off: nothing to step, nothing to divide
  EXPECT_DOUBLE_EQ(gameClock->GetTime(), GetAppTime());
}

TEST_F(ClockFixture, MillisecondAccessorsTruncate) {
  clock.Advance(1.9996);
  EXPECT_EQ(GetAppTimeMs(), 1999);
  app.StartCoreTimer();
  clock.Advance(0.0);
  EXPECT_EQ(GetAppTimeMs(), 0);
  EXPECT_FLOAT_EQ(GetFrameTime(), app.GetTiming().GetSmoothedFrameTime());
  EXPECT_EQ(GetFrameTimeMs(), 0);
}

TEST_F(ClockFixture, RegistrationsAreOwnedByTheClock) {
  GameClock* gameClock = GameClock::Get();
  GameClockHandle* a = gameClock->Register();
  GameClockHandle* b = gameClock->Register();
  gameClock->Register();  // left registered: the clock frees it when it goes
  EXPECT_NE(a, b);
  EXPECT_EQ(gameClock->GetRegistrationCount(), 3);
  gameClock->Unregister(a);
  EXPECT_EQ(gameClock->GetRegistrationCount(), 2);
  GameClockHandle stranger;
  gameClock->Unregister(&stranger);  // not registered: ignored
  gameClock->Unregister(nullptr);
  EXPECT_EQ(gameClock->GetRegistrationCount(), 2);
}

TEST(AppTime, WithoutAnApplicationEverythingIsZero) {
  ASSERT_EQ(gApp, nullptr);
  EXPECT_DOUBLE_EQ(GetAppTime(), 0.0);
  EXPECT_EQ(GetFrameTimeMs(), 0);
}

TEST(AppSingletons, DestroyThenCreateGivesAFreshInstance) {
  GameClock* first = GameClock::Create();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GameClock::Create(), first);  // present: nothing new
  GameClock::Destroy();
  EXPECT_EQ(GameClock::Get(), nullptr);
  GameClock::Destroy();  // nothing left to destroy
  // Created again after a destroy, it is still freed at exit (the leak checker watches).
  EXPECT_NE(GameClock::Create(), nullptr);
}

TEST(ViewProjector, MetresAreFiftyUnits) {
  ViewProjector projector;
  EXPECT_FLOAT_EQ(projector.MetersToUnits(2.5f), 125.0f);
  EXPECT_FLOAT_EQ(projector.UnitsToMeters(125.0f), 2.5f);
}

TEST(ViewProjector, ProjectsIntoTheView) {
  ViewProjector projector;
  const eng::Vec3 camera{100, 200, 300};
  const eng::Mat3 rotation = eng::EulerToMatrix({90, 0, 0});  // looking along +y
  float u = -1, v = -1;
  EXPECT_TRUE(projector.ProjectToView(camera, {100, 700, 300}, rotation, 90, 60, u, v));
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 0.5f);

  struct Case {
    eng::Vec3 point;
    bool inView;
    float u, v;
  };
  const float t30 = std::tan(30.0f * eng::kDegToRad);
  const Case cases[] = {
      {{50, 300, 300}, true, 0.25f, 0.5f},          // left of the middle: smaller u
      {{150, 300, 300}, true, 0.75f, 0.5f},         // right
      // Near the top edge: which side a point computed as "on" the edge lands on depends on the
      // last bit of the tangent (the library's and the compiler's folded value differ in the last bit), so
      // these stay a thousandth inside and outside. The exact edge is checked below.
      {{100, 300, 300 + 99.9f * t30}, true, 0.5f, 0.0005f},     // just inside the top edge
      {{100, 300, 300 + 100.1f * t30}, false, 0.5f, -0.0005f},  // just above it: set, but false
      {{100, 300, 250}, true, 0.5f, 0.5f + 0.25f / t30},  // below the middle: larger v
      {{300, 300, 300}, false, 1.5f, 0.5f},         // outside on the right: set, but false
  };
  for (const Case& c : cases) {
    u = v = -1;
    EXPECT_EQ(projector.ProjectToView(camera, c.point, rotation, 90, 60, u, v), c.inView);
    EXPECT_NEAR(u, c.u, 1e-4f);
    EXPECT_NEAR(v, c.v, 1e-4f);
  }
  // Exactly on the edges is inside. Unrotated and with a right angle of view, the camera-space
  // offsets and the tangent are exact, so u or v comes out exactly 0 or 1.
  const eng::Vec3 origin{0, 0, 0};
  const eng::Mat3 straight = eng::Mat3::Identity();
  const Case edges[] = {
      {{100, 100, 0}, true, 0.0f, 0.5f},   // left edge
      {{100, -100, 0}, true, 1.0f, 0.5f},  // right edge
      {{100, 0, 100}, true, 0.5f, 0.0f},   // top edge
      {{100, 0, -100}, true, 0.5f, 1.0f},  // bottom edge
  };
  for (const Case& c : edges) {
    u = v = -1;
    EXPECT_EQ(projector.ProjectToView(origin, c.point, straight, 90, 90, u, v), c.inView)
        << c.point.y << " " << c.point.z;
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
  }
  // Behind the camera, or not far enough ahead: false, u and v untouched.
  u = v = 7;
  EXPECT_FALSE(projector.ProjectToView(camera, {100, 100, 300}, rotation, 90, 60, u, v));
  EXPECT_FALSE(projector.ProjectToView(camera, {150, 200.0005f, 300}, rotation, 90, 60, u, v));
  EXPECT_EQ(u, 7);
  EXPECT_EQ(v, 7);
}

TEST(ViewProjector, AnglesToEulerGivesTheSameRotation) {
  // The three angles turn about x (a), y (negative, b) and z (c).
  const eng::Vec3 onlyC = AnglesToEuler(0, 0, 0.3f);
  EXPECT_NEAR(onlyC.x, 0.3f, 1e-5f);
  EXPECT_NEAR(onlyC.y, 0.0f, 1e-5f);
  const eng::Vec3 onlyA = AnglesToEuler(0.4f, 0, 0);
  EXPECT_NEAR(onlyA.z, 0.4f, 1e-5f);
  const eng::Vec3 onlyB = AnglesToEuler(0, 0.2f, 0);
  EXPECT_NEAR(onlyB.y, -0.2f, 1e-5f);
  const float a = 0.3f, b = -0.5f, c = 1.2f;
  const eng::Mat3 expected = eng::RotationX(a) * eng::RotationY(-b) * eng::RotationZ(c);
  const eng::Mat3 got = eng::RadEulerToMatrix(AnglesToEuler(a, b, c));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got.m[i], expected.m[i], 1e-5f);
}

TEST(ViewProjector, OrderBoxSwapsPerAxis) {
  eng::BoundingBox box{{5, 0, 0}, {1, 2, 3}};
  OrderBox(box);
  EXPECT_EQ(box.min, (eng::Vec3{1, 0, 0}));
  EXPECT_EQ(box.max, (eng::Vec3{5, 2, 3}));
  eng::BoundingBox inverted{{1, 2, 3}, {-1, -2, -3}};
  OrderBox(inverted);
  EXPECT_EQ(inverted.min, (eng::Vec3{-1, -2, -3}));
  EXPECT_EQ(inverted.max, (eng::Vec3{1, 2, 3}));
}

TEST(CommandLine, ModeAndMapName) {
  struct Case {
    std::vector<const char*> args;
    LaunchMode mode;
    const char* map;
  };
  const Case cases[] = {
      {{"zun"}, LaunchMode::Game, ""},
      {{"zun", "-editor", "ignored"}, LaunchMode::Editor, ""},
      {{"zun", "-EDITOR"}, LaunchMode::Editor, ""},
      {{"zun", "-game", "harbour"}, LaunchMode::Game, "harbour"},
      {{"zun", "-Game"}, LaunchMode::Game, ""},
      {{"zun", "harbour"}, LaunchMode::Game, ""},  // the map name is the second argument
      {{"zun", "x", "y", "z"}, LaunchMode::Game, "y"},
  };
  for (const Case& c : cases) {
    const LaunchOptions options = ParseCommandLine(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(options.mode, c.mode) << c.args.size();
    EXPECT_EQ(options.mapName, c.map);
  }
}

}  // namespace
