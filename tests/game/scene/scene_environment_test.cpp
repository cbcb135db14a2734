// The scene's clock and environment settings: advancing by game time with the fraction kept,
// wrapping at midnight, holding the clock for a time behind it (no rewind), the speed factor;
// the map boundary; the flow's speed factor; the settings reaching the renderer only while the
// editor exists, and names from outside kept on their devices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/scene/scene_lighting.h"
#include "tests/game/scene/scene_test_support.h"

namespace {

using scenetest::CallLog;

// Every time the lighting re-lights the scene.
int gRelights = 0;
// The arguments are dropped because the tests compare only how often the lighting ran before and
// after a call.
void CountRelight(float, const eng::Vec4&, const eng::Vec4&, int32_t, int32_t, int32_t) { ++gRelights; }

// The renderer and terrain as the scene pushes to them, as "call:arguments" lines.
class RecordingApplication : public SceneApplication {
 public:
  // The log belongs to the fixture and is shared with the editor fake, so a test can check the
  // order of calls across both.
  explicit RecordingApplication(CallLog& log) : log_(log) {}
  void SetTerrainShaderParameters(const char* parameters) override {
    log_.Add(std::string("terrain:") + parameters);
  }
  void SetToneMapping(float saturation, float contrast, float brightness) override {
    log_.Add("tone:" + Text(saturation) + "," + Text(contrast) + "," + Text(brightness));
  }
  void SetGlow(bool on, float bias, float exponent, float scale, float blurOffset) override {
    log_.Add(std::string("glow:") + (on ? "on," : "off,") + Text(bias) + "," + Text(exponent) + "," + Text(scale) +
             "," + Text(blurOffset));
  }
  void SetSunIntensity(float intensity) override { log_.Add("sun:" + Text(intensity)); }
  bool HasGradientPass() const override { return gradientPass; }
  void LoadAmbientGradient(const char* url) override { log_.Add(std::string("ambient:") + url); }
  void LoadSunGradient(const char* url) override { log_.Add(std::string("sungradient:") + url); }
  void SetTerrainHeights(const uint16_t* heights, int width, int height) override {
    // Only the size and the first sample are logged, and a null array is logged as 0 instead of
    // being read.
    log_.Add("heights:" + std::to_string(width) + "x" + std::to_string(height) + ":" +
             std::to_string(heights != nullptr ? heights[0] : 0));
  }
  bool gradientPass = false;

 private:
  // "%g" prints six significant digits without trailing zeros, so 0.1f comes out as "0.1" and not
  // with its float rounding error. The expected strings in the tests depend on this form.
  static std::string Text(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
    return text;
  }
  CallLog& log_;
};

// The editor's map-time fields.
class TimeEditor : public scenetest::FakeEditor {
 public:
  explicit TimeEditor(CallLog& log) : FakeEditor(log), log_(log) {}
  void OfferMapTime(int32_t hour, int32_t minute, int32_t second) override {
    log_.Add("maptime:" + std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second));
  }

 private:
  CallLog& log_;
};

// Puts a logging editor and renderer in place of the base fixture's and counts re-lights. The
// editor does not exist at first, so a test that needs its pushes must set `timeEditor_.exists`
// itself.
class SceneEnvironment : public scenetest::SceneFixture {
 protected:
  // The base set-up runs first because its editor is replaced here. The counter is zeroed last, so
  // a re-light during set-up is not counted.
  void SetUp() override {
    SceneFixture::SetUp();
    SetSceneEditor(&timeEditor_);
    SetSceneApplication(&application_);
    ESceneLighting::SetSunHandler(&CountRelight);
    gRelights = 0;
  }
  // The handler and the two seams are global and would otherwise outlive this fixture's members.
  // They are put back before the base tear-down, which then meets its own `editor_` again.
  void TearDown() override {
    ESceneLighting::SetSunHandler(nullptr);
    SetSceneApplication(nullptr);
    SetSceneEditor(&editor_);
    timeEditor_.exists = false;
    SceneFixture::TearDown();
  }
  std::string Clock() const {
    const SceneTime& t = scene_->GetTimeOfDay();
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
  }
  // `seconds` calls of one second each.
  void Run(int seconds) {
    // Many small steps instead of one large one, so a held clock has to count its waiting time
    // down over many calls.
    for (int i = 0; i < seconds; ++i) scene_->AdvanceTime(1.0f);
  }

  TimeEditor timeEditor_{log_};
  RecordingApplication application_{log_};
};

// ---- clock --------------------------------------------------------------------------------

TEST_F(SceneEnvironment, ClockStartsAtNoonAndKeepsTheFractionUntilAWholeSecond) {
  EXPECT_EQ(Clock(), "12:00:00");
  // Twice 0.4 is 0.8, still short of a second. The third call makes 1.2: one second goes to the
  // clock and 0.2 stays in the fraction.
  scene_->AdvanceTime(0.4f);
  scene_->AdvanceTime(0.4f);
  EXPECT_EQ(Clock(), "12:00:00");
  EXPECT_EQ(gRelights, 0) << "the lighting was touched before a whole second passed";
  scene_->AdvanceTime(0.4f);
  EXPECT_EQ(Clock(), "12:00:01");
  EXPECT_EQ(gRelights, 1);
  EXPECT_NEAR(scene_->mTimeFraction, 0.2f, 1e-5f);
  // Reading the mark also clears it, so the second call must answer false although the clock still
  // shows the new time.
  EXPECT_TRUE(scene_->ConsumeTimeOfDayChanged());
  EXPECT_FALSE(scene_->ConsumeTimeOfDayChanged()) << "the change mark was not cleared";
}

// The cases carry one unit further each time: 10:59:30 plus 45 s passes both the minute and the
// hour, 22:00:00 plus 7200 s lands exactly on midnight and must read 00, not 24. For 86461 s the
// whole day drops out and 61 s remain, which gives 06:01:01.
TEST_F(SceneEnvironment, ClockWrapsAtMidnightAndCarriesMinutesAndHours) {
  struct Case {
    int h, m, s;
    float elapsed;
    const char* expected;
  };
  const Case cases[] = {
      {23, 59, 59, 1.0f, "00:00:00"},
      {10, 59, 30, 45.0f, "11:00:15"},
      {22, 0, 0, 7200.0f, "00:00:00"},
      {6, 0, 0, 86400.0f + 61.0f, "06:01:01"},  // a whole day folds away
  };
  for (const Case& c : cases) {
    scene_->SetTimeOfDay(c.h, c.m, c.s);
    scene_->AdvanceTime(c.elapsed);
    EXPECT_EQ(Clock(), c.expected) << c.h << ":" << c.m << ":" << c.s << " + " << c.elapsed;
  }
}

// The frame time is multiplied by the speed before it is added: 2.5 s at speed 60 are 150 s, so
// 08:00:00 becomes 08:02:30.
TEST_F(SceneEnvironment, SpeedFactorScalesGameTimeAndABadFrameTimeIsDropped) {
  scene_->SetTimeOfDay(8, 0, 0);
  scene_->SetTimeSpeed(60);
  scene_->AdvanceTime(2.5f);
  EXPECT_EQ(Clock(), "08:02:30");
  scene_->SetTimeSpeed(-1);
  scene_->AdvanceTime(1.0f);
  EXPECT_EQ(Clock(), "08:02:29") << "a negative speed runs the clock backwards through the day fold";
  scene_->SetTimeSpeed(1);
  // NaN plus anything is NaN, so a single such frame kept in the fraction would stop the clock for
  // good. The fraction must be a plain 0 afterwards and the next second must count in full.
  scene_->AdvanceTime(std::nanf(""));
  EXPECT_EQ(scene_->mTimeFraction, 0.0f);
  scene_->AdvanceTime(1.0f);
  EXPECT_EQ(Clock(), "08:02:30") << "a frame time that is not a number stopped the clock";
}

// Whether a time lies behind the clock is judged the near way round the day. From 01:00 to 23:00
// is two hours back, not 22 forward, so the clock waits 7200 s, while 14:00 to 15:00 is ahead and
// is taken at once.
TEST_F(SceneEnvironment, NoRewindHoldsTheClockForATimeBehindIt) {
  struct Case {
    int fromH, toH;
    int held;  // seconds the clock stands still; 0: it jumps
    const char* afterJump;
  };
  const Case cases[] = {
      {14, 13, 3600, nullptr},
      {1, 23, 7200, nullptr},  // two hours behind across midnight
      {14, 15, 0, "15:00:00"},
  };
  for (const Case& c : cases) {
    scene_->SetTimeOfDay(c.fromH, 0, 0);
    // Read after SetTimeOfDay, so that only re-lights caused by the no-rewind call are compared.
    const int relights = gRelights;
    scene_->SetTimeOfDayNoRewind(c.toH, 0, 0);
    if (c.held == 0) {
      EXPECT_EQ(Clock(), c.afterJump);
      EXPECT_FALSE(scene_->mTimePending);
      EXPECT_EQ(gRelights, relights + 1);
      continue;
    }
    const std::string from = Clock();
    EXPECT_TRUE(scene_->mTimePending);
    EXPECT_EQ(gRelights, relights) << "a held clock was re-lit at once";
    // The last of these seconds ends the wait without moving the clock. Only the second after it
    // shows, as fromH:00:01.
    Run(c.held);
    EXPECT_EQ(Clock(), from) << "the clock moved while the time behind it caught up (" << c.fromH << " -> " << c.toH
                             << ")";
    EXPECT_FALSE(scene_->mTimePending);
    Run(1);
    char next[16];
    std::snprintf(next, sizeof(next), "%02d:00:01", c.fromH);
    EXPECT_EQ(Clock(), next) << "the clock did not run on after catching up";
  }
}

// The wait takes 3600 of the 3700 seconds and the remaining 100 must not be lost: 14:00:00 plus 1
// min 40 s.
TEST_F(SceneEnvironment, NoRewindCatchUpInOneLargeStepRunsOnByTheRest) {
  scene_->SetTimeOfDay(14, 0, 0);
  scene_->SetTimeOfDayNoRewind(13, 0, 0);
  scene_->AdvanceTime(3700.0f);
  EXPECT_EQ(Clock(), "14:01:40");
  EXPECT_FALSE(scene_->mTimePending);
}

// The first change happens without an editor and must leave no line in the log. The day fraction
// checked at the end counts whole minutes: 1215 / 1440 is 0.84375, and the five seconds would add
// about 0.00006, more than the tolerance allows.
TEST_F(SceneEnvironment, TimeChangesReachTheEditorsMapTimeOnlyWithAnEditor) {
  scene_->SetTimeOfDay(7, 30, 0);
  EXPECT_EQ(log_.Count("maptime:"), 0);
  timeEditor_.exists = true;
  scene_->SetTimeOfDay(20, 15, 5);
  ASSERT_EQ(log_.Count("maptime:"), 1);
  // The editor gets plain numbers, so the seconds read "5" here and not "05" as in Clock().
  EXPECT_EQ(log_.calls[static_cast<size_t>(log_.IndexOf("maptime:"))], "maptime:20:15:5");
  // The lighting follows the clock: 20:15 as a day fraction.
  EXPECT_NEAR(scene_->mSun->dayTime, (20.0f * 60.0f + 15.0f) / 1440.0f, 1e-5f);
}

// ---- boundary and flow --------------------------------------------------------------------

void Square(Polygon& polygon, float half) {
  // The corners run counter-clockwise around the origin, and the sides are twice `half` long.
  polygon.AddPoint(-half, -half, 0.0f, false);
  polygon.AddPoint(half, -half, 0.0f, false);
  polygon.AddPoint(half, half, 0.0f, false);
  polygon.AddPoint(-half, half, 0.0f, false);
}

// The same two points, 5000 and 800 on the x axis, are asked again as the boundary changes, so a
// different answer can come only from the switch or from the polygons.
TEST_F(SceneEnvironment, MapBoundaryTakesTheInnerPolygonOnlyWithThreePoints) {
  Square(scene_->mMapOuterBoundaries, 1000.0f);
  EXPECT_TRUE(scene_->IsInsideMapBoundary(5000.0f, 0.0f)) << "a disabled boundary restricts";
  scene_->mBoundaryEnabled = true;
  EXPECT_FALSE(scene_->IsInsideMapBoundary(5000.0f, 0.0f));
  EXPECT_TRUE(scene_->IsInsideMapBoundary(800.0f, 0.0f));
  // Two inner points: the outer decides.
  scene_->mMapInnerBoundaries.AddPoint(-100.0f, -100.0f, 0.0f, false);
  // Two points enclose no area. If they were already used, 800 would fall outside, so the outer
  // square of 1000 must go on deciding.
  scene_->mMapInnerBoundaries.AddPoint(100.0f, -100.0f, 0.0f, false);
  EXPECT_TRUE(scene_->IsInsideMapBoundary(800.0f, 0.0f));
  // A third: the inner decides.
  scene_->mMapInnerBoundaries.AddPoint(0.0f, 100.0f, 0.0f, false);
  // The triangle reaches only 100 from the origin. It shuts out 800 although the outer square
  // still contains it, so the inner polygon replaces the outer one and is not added to it.
  EXPECT_FALSE(scene_->IsInsideMapBoundary(800.0f, 0.0f));
  EXPECT_TRUE(scene_->IsInsideMapBoundary(0.0f, -50.0f));

  // The actor test must agree with the point test for the same coordinates. The test owns this
  // object and deletes it at the end.
  scenetest::FakeObject* object = MakeObject(AK_OBJECT);
  object->mPosition = eng::Vec3{800.0f, 0.0f, 0.0f};
  EXPECT_FALSE(scene_->IsActorInsideMapBoundary(object));
  object->mPosition = eng::Vec3{0.0f, -50.0f, 0.0f};
  EXPECT_TRUE(scene_->IsActorInsideMapBoundary(object));
  delete object;
}

// An enabled boundary without points in either polygon restricts nothing, so a map that has none
// drawn stays open everywhere.
TEST_F(SceneEnvironment, EmptyBoundaryLetsEveryPointIn) {
  scene_->mBoundaryEnabled = true;
  EXPECT_TRUE(scene_->IsInsideMapBoundary(1e6f, -1e6f));
}

// The factor changes linearly with the angle, not with its cosine: at 45 degrees it is halfway
// between 1.5 and 1, which is 1.25, where the cosine would give about 1.35. Before the factors are
// set, even a heading against the flow gives 1.
TEST_F(SceneEnvironment, FlowSpeedFactorRunsFromAlongThroughAcrossToAgainst) {
  EXPECT_EQ(scene_->GetFlowSpeedFactor(eng::Vec4{-1.0f, 0.0f, 0.0f, 1.0f}), 1.0f);
  scene_->mFlowFactorAlong = 1.5f;
  scene_->mFlowFactorAgainst = 0.5f;
  struct Case {
    eng::Vec4 heading;
    float factor;
  };
  const Case cases[] = {
      {{3.0f, 0.0f, 0.0f, 1.0f}, 1.5f},     // along (any length)
      {{0.0f, 2.0f, 0.0f, 1.0f}, 1.0f},     // across
      {{-1.0f, 0.0f, 0.0f, 1.0f}, 0.5f},    // against
      {{1.0f, 1.0f, 0.0f, 1.0f}, 1.25f},    // 45 degrees
      {{-1.0f, -1.0f, 0.0f, 1.0f}, 0.75f},  // 135 degrees
      {{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f},     // no heading: no angle
  };
  for (const Case& c : cases) {
    const float factor = scene_->GetFlowSpeedFactor(c.heading);
    // Normalising the heading of length zero would be 0 / 0, so this case needs its own answer of
    // 1.
    EXPECT_FALSE(std::isnan(factor));
    EXPECT_NEAR(factor, c.factor, 1e-4f) << c.heading.x << "," << c.heading.y;
  }
  // Exactly along a flow that is not of unit length: the cosine is clamped, no NaN.
  scene_->mFlowDirection = eng::Vec4{0.1f, 0.2f, 0.3f, 1.0f};
  // Rounding can lift the cosine just above 1, where the arc cosine is NaN. The tolerance is wider
  // here because near 1 a tiny error in the cosine becomes a much larger one in the angle.
  EXPECT_NEAR(scene_->GetFlowSpeedFactor(eng::Vec4{0.1f, 0.2f, 0.3f, 1.0f}), 1.5f, 1e-3f);
}

// ---- environment settings -----------------------------------------------------------------

TEST_F(SceneEnvironment, SettersReachTheRendererOnlyWhileTheEditorExists) {
  // The order of these calls is the order of the expected lines below: two for the terrain, three
  // for the tone, five for the glow and one for the sun.
  auto setAll = [this] {
    scene_->SetTerrainSpecExp(12.5f);
    scene_->SetTerrainSpecMul(0.25f);
    scene_->SetToneBrightness(0.1f);
    scene_->SetToneContrast(1.2f);
    scene_->SetToneSaturation(0.9f);
    scene_->SetGlowEnabled(true);
    scene_->SetGlowBias(0.1f);
    scene_->SetGlowExponent(2.0f);
    scene_->SetGlowScale(0.5f);
    scene_->SetGlowBlurOffset(1.0f);
    scene_->SetSunIntensity(0.7f);
  };
  setAll();
  // The message reads calls[0] only when the check fails, and then the list has an entry.
  EXPECT_TRUE(log_.calls.empty()) << "a game pushed a setting before the map reader applied it: " << log_.calls[0];
  EXPECT_EQ(scene_->mTerrainSpecExp, 12.5f);
  EXPECT_EQ(scene_->mGlowBlurOffset, 1.0f);
  EXPECT_EQ(scene_->mSunIntensity, 0.7f);

  // The second round sets values the scene already holds. Setters must therefore push even when
  // nothing changes, and the lines of a group are alike because each push carries the group's full
  // set.
  timeEditor_.exists = true;
  setAll();
  const std::vector<std::string> expected = {
      "terrain:specexp=12.5000;specmul=0.2500",
      "terrain:specexp=12.5000;specmul=0.2500",
      "tone:0.9,1.2,0.1",
      "tone:0.9,1.2,0.1",
      "tone:0.9,1.2,0.1",
      "glow:on,0.1,2,0.5,1",
      "glow:on,0.1,2,0.5,1",
      "glow:on,0.1,2,0.5,1",
      "glow:on,0.1,2,0.5,1",
      "glow:on,0.1,2,0.5,1",
      "sun:0.7",
  };
  EXPECT_EQ(log_.calls, expected);
}

// Without a gradient pass the name is still stored and the setter still answers true; only the
// load is left out. A name may contain a subfolder, which is appended to the gradient folder as it
// stands.
TEST_F(SceneEnvironment, GradientsLoadFromTheirFoldersWhenTheGradientPassExists) {
  EXPECT_EQ(scene_->mAmbientGradient, BLString("default.tga"));
  EXPECT_TRUE(scene_->mSunGradient.IsEmpty());
  EXPECT_TRUE(scene_->SetSunGradient("evening.tga"));
  EXPECT_EQ(log_.Count("sungradient:"), 0) << "loaded without a gradient pass";
  EXPECT_EQ(scene_->mSunGradient, BLString("evening.tga"));
  application_.gradientPass = true;
  EXPECT_TRUE(scene_->SetAmbientGradient("dawn.tga"));
  EXPECT_TRUE(scene_->SetSunGradient("sub/dusk.tga"));
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"ambient:base:textures/ambientgradients/dawn.tga",
                                                  "sungradient:base:textures/sungradients/sub/dusk.tga"}));
}

// Gradient names are relative to their own folder, so climbing out, a leading slash, a drive
// letter and any device prefix are refused, even "mod:". A refusal keeps the previous name, loads
// nothing and is reported on the console.
TEST_F(SceneEnvironment, NamesFromMapsStayOnTheirDevices) {
  application_.gradientPass = true;
  for (const char* bad : {"../../../etc/passwd", "/etc/shadow", "C:\\x.tga", "mod:x.tga"}) {
    EXPECT_FALSE(scene_->SetAmbientGradient(bad)) << bad;
    EXPECT_FALSE(scene_->SetSunGradient(bad)) << bad;
  }
  EXPECT_EQ(scene_->mAmbientGradient, BLString("default.tga"));
  EXPECT_TRUE(scene_->mSunGradient.IsEmpty());
  EXPECT_TRUE(log_.calls.empty());
  EXPECT_TRUE(console_.Printed("?Refusing ambient gradient '../../../etc/passwd'"));

  // Terrain files, unlike gradients, may name a device, but only some are accepted: "save:" is
  // refused, and so is a path on "mod:" that climbs above its root.
  for (const char16_t* bad : {u"/etc/passwd", u"save:zun.cfg", u"mod:../../outside.kft", u"C:\\maps\\x.kft"}) {
    EXPECT_FALSE(scene_->SetTerrainTextureFile(bad)) << BLWString(bad).ToNarrow().GetText();
    EXPECT_TRUE(scene_->mTerrainTextureFile.IsEmpty());
  }
  // A file on "mod:" is kept even when it cannot be read (the streamer reports that).
  EXPECT_TRUE(scene_->SetTerrainTextureFile(u"mod:/maps/missing.kft"));
  EXPECT_EQ(scene_->mTerrainTextureFile, BLString("mod:/maps/missing.kft"));
  EXPECT_EQ(scene_->GetTerrainTextureUrl(), BLWString(u"mod:/maps/missing.kft"));
  // The device name is matched without regard to case, and the path after it needs no leading
  // slash.
  EXPECT_TRUE(scene_->SetTerrainTextureFile(u"BASE:maps/missing.kft"));
  // An empty name is accepted and means no file of the map's own, so the URL falls back to the
  // default set.
  EXPECT_TRUE(scene_->SetTerrainTextureFile(u""));
  EXPECT_TRUE(scene_->mTerrainTextureFile.IsEmpty());
  EXPECT_EQ(scene_->GetTerrainTextureUrl(), BLWString(EScene::kDefaultTerrainTextureSet));
}

// ApplyEnvironment pushes although no editor exists, unlike the setters, and sends one line per
// group instead of one per value. The heights are not part of it. An unset sun gradient is passed
// on as an empty URL without the folder in front.
TEST_F(SceneEnvironment, HeightsGoToTheTerrainAndTheEnvironmentIsAppliedWhole) {
  scene_->PassHeightsToTerrain();
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"heights:513x513:20000"}));
  log_.calls.clear();
  application_.gradientPass = true;
  scene_->ApplyEnvironment();
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"terrain:specexp=0.0000;specmul=0.1000", "tone:0.8,1.4,0",
                                                  "glow:off,0.05,1.5,0.333,0", "sun:1",
                                                  "ambient:base:textures/ambientgradients/default.tga",
                                                  "sungradient:"}));
}

}  // namespace
