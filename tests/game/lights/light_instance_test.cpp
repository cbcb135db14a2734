// Light instances: switching by type, time and chance, flashing, colour, engine lights by
// detail level, registration with the batcher, Refresh and the stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/render/light.h"
#include "light_fixture.h"
#include "light_test_support.h"

namespace {

using lighttest::LightScene;

// Checks how a light turns a shared PrototypeLight, the clock and its own switches into a lit
// state, an alpha, batcher entries and an engine light. The tests edit the description or the
// fixture's context, then call Update() to re-evaluate the state or Refresh() to take over edited
// description values. The light holds a pointer to the description it is made with, so the
// description is declared first and outlives it. The stored-form tests write a light to bytes,
// read them into an empty light and compare the two. The batcher, context and lighting detail
// setting are shared by the lights of a test, so their order of change matters.
class LightInstance : public LightScene {};

// Builds a new light per row, so a switch set in one row cannot leak into the next. The rows pair
// a switch with both a matching and a non-matching state where a type reads a shared value, as
// traffic lights and blinkers do.
TEST_F(LightInstance, SwitchingByLightType) {
  struct Case {
    const char* what;
    int32_t type;
    int32_t visibility;
    int hour;
    // A plain function pointer is enough because the setup lambdas capture nothing; the light
    // reaches them as an argument.
    void (*setup)(ELight&);
    bool lit;
  };
  auto none = [](ELight&) {};
  // Traffic state is one value out of 1 green, 2 yellow, 3 red, so a lamp compares for equality.
  // Blinker state adds up instead: 1 is left, 2 is right and 3 is both, which is why 3 lights
  // either side. Visibility 7 and type 12 stand for values with no known meaning and must leave
  // the light dark, even at night or with the brake on. Headlights follow the clock and start
  // switched on, so the row at hour 2 needs no setup.
  const Case cases[] = {
      {"standard always by day", LT_STANDARD, LV_ALWAYS, 12, none, true},
      {"standard at night by day", LT_STANDARD, LV_AT_NIGHT, 12, none, false},
      {"standard at night at night", LT_STANDARD, LV_AT_NIGHT, 23, none, true},
      {"random at night by day", LT_STANDARD, LV_RANDOM_AT_NIGHT, 12, none, false},
      {"unknown visibility", LT_STANDARD, 7, 23, none, false},
      {"brake off", LT_BRAKELIGHT, 0, 12, none, false},
      {"brake on", LT_BRAKELIGHT, 0, 12, [](ELight& l) { l.SetBrakeOn(true); }, true},
      {"blue on", LT_BLUELIGHT, 0, 12, [](ELight& l) { l.SetBlueOn(true); }, true},
      {"special on", LT_SPECIAL, 0, 12, [](ELight& l) { l.SetSpecialOn(true); }, true},
      {"headlight by day", LT_HEADLIGHT, 0, 12, none, false},
      {"headlight at night", LT_HEADLIGHT, 0, 2, none, true},
      {"headlight switched off at night", LT_HEADLIGHT, 0, 2, [](ELight& l) { l.SetHeadlightsOn(false); }, false},
      {"green on green", LT_TRAFFIC_GREEN, 0, 12, [](ELight& l) { l.SetTrafficState(1); }, true},
      {"yellow on green", LT_TRAFFIC_YELLOW, 0, 12, [](ELight& l) { l.SetTrafficState(1); }, false},
      {"yellow on yellow", LT_TRAFFIC_YELLOW, 0, 12, [](ELight& l) { l.SetTrafficState(2); }, true},
      {"red on red", LT_TRAFFIC_RED, 0, 12, [](ELight& l) { l.SetTrafficState(3); }, true},
      {"left blinker on left", LT_BLINKER_LEFT, 0, 12, [](ELight& l) { l.SetBlinkerState(1); }, true},
      {"left blinker on right", LT_BLINKER_LEFT, 0, 12, [](ELight& l) { l.SetBlinkerState(2); }, false},
      {"left blinker on both", LT_BLINKER_LEFT, 0, 12, [](ELight& l) { l.SetBlinkerState(3); }, true},
      {"right blinker on both", LT_BLINKER_RIGHT, 0, 12, [](ELight& l) { l.SetBlinkerState(3); }, true},
      {"right blinker on left", LT_BLINKER_RIGHT, 0, 12, [](ELight& l) { l.SetBlinkerState(1); }, false},
      {"unknown type", 12, 0, 12, [](ELight& l) { l.SetBrakeOn(true); }, false},
  };
  // The switch is set before Update(), which evaluates it against the type. The name of the row
  // goes into the failure text, since the line number is the same for the whole table.
  for (const Case& c : cases) {
    SetClock(c.hour, 0, 0);
    PrototypeLight description;
    description.lightType = c.type;
    description.visibility = c.visibility;
    ELight light(&owner, &description);
    c.setup(light);
    light.Update();
    EXPECT_EQ(light.IsLit(), c.lit) << c.what;
  }
  // A lit light goes dark when its switch goes off, and switching it off makes it unlit.
  PrototypeLight brake;
  brake.lightType = LT_BRAKELIGHT;
  ELight light(&owner, &brake);
  light.SetBrakeOn(true);
  light.Update();
  EXPECT_TRUE(light.IsLit());
  // SetOn() acts at once: the light is unlit before another Update(), and lit again right after
  // SetOn(true) because the brake switch is still on. The brake change further down is followed by
  // Update() before the lit state is checked.
  light.SetOn(false);
  EXPECT_FALSE(light.IsLit());
  light.Update();  // a disabled light does nothing
  EXPECT_FALSE(light.IsLit());
  light.SetOn(true);
  EXPECT_TRUE(light.IsLit());
  light.SetBrakeOn(false);
  light.Update();
  EXPECT_FALSE(light.IsLit());
}

// Night runs from 20:00:00 to 08:00:00 with both ends included. A test on the hour alone would
// fail here: 8:00:00 is still night while 8:00:01 is day, so minutes and seconds must count. One
// light goes through the rows in turn, which also shows that Update() changes the state in both
// directions.
TEST_F(LightInstance, NightBoundariesCountAsNight) {
  PrototypeLight description;
  description.visibility = LV_AT_NIGHT;
  ELight light(&owner, &description);
  struct Case {
    int h, m, s;
    bool lit;
  };
  const Case cases[] = {{7, 59, 59, true}, {8, 0, 0, true},   {8, 0, 1, false},  {12, 0, 0, false},
                        {19, 59, 59, false}, {20, 0, 0, true}, {20, 0, 1, true}, {0, 0, 0, true}};
  for (const Case& c : cases) {
    SetClock(c.h, c.m, c.s);
    light.Update();
    EXPECT_EQ(light.IsLit(), c.lit) << c.h << ":" << c.m << ":" << c.s;
  }
}

// Covers the random start state first, over many lights, and then the countdown of a single light
// down to its first toggle.
TEST_F(LightInstance, RandomAtNightStartsAndToggles) {
  SetClock(23, 0, 0);
  PrototypeLight description;
  description.visibility = LV_RANDOM_AT_NIGHT;
  int litAtStart = 0;
  // The countdown is in range from construction on, and still is after Refresh(), before a single
  // Update() has run.
  for (int k = 0; k < 200; ++k) {
    ELight light(&owner, &description);
    EXPECT_GE(light.GetSwitchCountdown(), 60.0f);
    EXPECT_LE(light.GetSwitchCountdown(), 159.0f);
    light.Refresh();  // draws the start state
    EXPECT_GE(light.GetSwitchCountdown(), 60.0f);
    EXPECT_LE(light.GetSwitchCountdown(), 159.0f);
    litAtStart += light.IsLit() ? 1 : 0;
  }
  // With an even chance, 200 draws give about 100 lit lights with a standard deviation near 7. The
  // limits lie 40 away, more than five deviations, so a fair generator practically stays inside
  // while a constant or strongly biased one fails.
  EXPECT_GT(litAtStart, 60);
  EXPECT_LT(litAtStart, 140);

  // One tick per update: 1 / zq_tickspersecond, or the session's tick.
  context.gameSession = true;
  // A tick of 1 makes the countdown equal to a number of updates, which the count below relies on.
  context.sessionTickLength = 1.0f;
  ELight light(&owner, &description);
  light.Refresh();
  const bool start = light.IsLit();
  // The toggle comes when the countdown has been used up, not when it reaches zero. With a
  // countdown of 60, updates is 61: after 60 calls the state is unchanged and the 61st flips it.
  // For a fractional 60.5 the result is 61 as well, as 60 calls leave 0.5.
  const int updates = static_cast<int>(light.GetSwitchCountdown()) + 1;
  for (int k = 0; k < updates - 1; ++k) light.Update();
  EXPECT_EQ(light.IsLit(), start);
  light.Update();
  EXPECT_NE(light.IsLit(), start);
  // The toggle also draws a new countdown, so the value is back at 60 or more instead of near
  // zero.
  EXPECT_GE(light.GetSwitchCountdown(), 60.0f);
  // By day it is dark.
  SetClock(12, 0, 0);
  light.Update();
  EXPECT_FALSE(light.IsLit());
}

// Alpha is the level times 255, cut to a whole number. The light keeps reading the description it
// was given, so the cap and frequency edits below work on the same light without Refresh().
TEST_F(LightInstance, FlashingWithAndWithoutCap) {
  PrototypeLight description;
  description.flashFrequency = 1.0f;  // level = sin(t·π)·0.5 + 0.5
  ELight light(&owner, &description);
  struct Case {
    double time;
    int alpha;
  };
  // At time 0 the level is 0.5 and 127.5 becomes 127. At 1/6 the sine of 30 degrees gives 0.75,
  // and 191.25 becomes 191. At 1.5 the alpha is 0, yet the light still counts as lit: without a
  // cap the level changes the brightness, not the lit state.
  for (const Case& c : {Case{0.0, 127}, Case{0.5, 255}, Case{1.5, 0}, Case{1.0 / 6.0, 191}}) {
    context.runningTime = c.time;
    light.Update();
    EXPECT_TRUE(light.IsLit());
    EXPECT_EQ(light.GetAlpha(), c.alpha) << c.time;
  }
  description.capIntensity = true;
  // With the cap on, a level below this limit makes the light unlit. At 1.25 the sine is -0.707
  // and the level 0.146, under 0.3; at 0.5 the level is 1 and the light returns at full alpha.
  description.intensityLimit = 0.3f;
  context.runningTime = 1.5;  // level 0: dark
  light.Update();
  EXPECT_FALSE(light.IsLit());
  context.runningTime = 1.25;  // level 0.146: still dark
  light.Update();
  EXPECT_FALSE(light.IsLit());
  context.runningTime = 0.5;  // level 1: lit again
  light.Update();
  EXPECT_TRUE(light.IsLit());
  EXPECT_EQ(light.GetAlpha(), 255);
  // At a frequency of 0.001 the light does not flash.
  description.flashFrequency = 0.001f;
  // The same time gave alpha 0 at frequency 1, so a full 255 here shows that the flash is skipped
  // altogether and not just slowed down.
  context.runningTime = 1.5;
  light.Update();
  EXPECT_TRUE(light.IsLit());
  EXPECT_EQ(light.GetAlpha(), 255);
}

// The first part checks when an engine light exists, the second where it stands and how it follows
// Update() and Refresh().
TEST_F(LightInstance, EngineLightsByDetailLevel) {
  struct Case {
    int detail;
    int32_t type;
    float intensity;
    bool dynamic;
    bool expected;
  };
  // At level 5 a dynamic standard light gets an engine light; at 4 and 3 a blue light does and at
  // 4 a standard one does not; at 2 even blue gets none. Level 5 also refuses a light that is not
  // dynamic or whose intensity is 1. Levels 0 and 6 behave like 3: blue gets one, standard does
  // not.
  const Case cases[] = {
      {5, LT_STANDARD, 1200.0f, true, true},   {5, LT_STANDARD, 1200.0f, false, false},
      {5, LT_STANDARD, 1.0f, true, false},     {4, LT_STANDARD, 1200.0f, true, false},
      {4, LT_BLUELIGHT, 1200.0f, true, true},  {3, LT_BLUELIGHT, 1200.0f, true, true},
      {2, LT_BLUELIGHT, 1200.0f, true, false}, {1, LT_STANDARD, 1200.0f, true, false},
      {0, LT_BLUELIGHT, 1200.0f, true, true},  {6, LT_STANDARD, 1200.0f, true, false},
      {6, LT_BLUELIGHT, 1200.0f, true, true},
  };
  for (const Case& c : cases) {
    // The level must be set before the light is made, because the engine light is looked up
    // without an Update() in between.
    lighttest::LightingDetail().SetInt(c.detail);
    PrototypeLight description;
    description.lightType = c.type;
    description.dynamic = c.dynamic;
    description.dynamicIntensity = c.intensity;
    ELight light(&owner, &description);
    EXPECT_EQ(light.GetEngineLight() != nullptr, c.expected) << c.detail << " " << c.type << " " << c.intensity;
    // An out-of-range level is not just read as 3, it is written back to the setting as 3.
    if (c.detail < 1 || c.detail > 5) {
      EXPECT_EQ(lighttest::LightingDetail().GetInt(), 3);
    }
  }

  // Placement, colour and status of the engine light.
  lighttest::LightingDetail().SetInt(5);
  SetClock(0, 0, 0);  // night level 255
  PrototypeLight description;
  description.dynamic = true;
  description.dynamicIntensity = 800.0f;
  // The light height adds to the z of the offset: 0 + 10 + 40 gives the engine light's z of 50.
  // The corona offset itself does not need to change for this.
  description.lightHeight = 40.0f;
  description.offset = {100.0f, 0.0f, 10.0f, 1.0f};
  description.color = 0xFF804020u;
  description.visibility = LV_AT_NIGHT;
  ELight light(&owner, &description);
  light.SetPosition({1000.0f, 2000.0f, 0.0f, 1.0f});
  // A turn of 90 degrees moves the offset (100, 0) to (0, 100), so x stays at 1000 and y becomes
  // 2000 + 100. The tolerance absorbs the rounding of the rotation.
  light.SetOrientation({90.0f, 0.0f, 0.0f, 1.0f});  // turns the offset to +y
  light.Update();
  // This pointer stays in use across the Update() calls, where the engine light is enabled and
  // disabled in place. After Refresh() it is fetched again, since Refresh() can remove the engine
  // light, as the end of the test shows.
  const eng::Light* engine = light.GetEngineLight();
  ASSERT_NE(engine, nullptr);
  EXPECT_NEAR(engine->GetPosition().x, 1000.0f, 1e-3f);
  EXPECT_NEAR(engine->GetPosition().y, 2100.0f, 1e-3f);
  EXPECT_NEAR(engine->GetPosition().z, 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(engine->GetRadius(), 800.0f);
  EXPECT_TRUE(engine->IsEnabled());
  // The description's colour has alpha in the top byte, then red, green and blue: 0xFF804020 gives
  // 0x80, 0x40, 0x20. At night level 255 the channels come through undimmed.
  EXPECT_EQ(engine->GetColor(), (eng::Color{0x80, 0x40, 0x20, 255}));
  // By day the lamp goes out and its engine light with it; the colour follows the night level.
  SetClock(12, 0, 0);
  light.Update();
  EXPECT_FALSE(engine->IsEnabled());
  SetClock(21, 0, 0);
  light.Update();
  EXPECT_TRUE(engine->IsEnabled());
  // Refresh follows the description's engine values.
  description.dynamicIntensity = 500.0f;
  description.lightHeight = 0.0f;
  // With the height at 0, z falls from 50 to the bare offset of 10. The radius and the height are
  // read anew here, and clearing dynamic drops the engine light.
  light.Refresh();
  EXPECT_FLOAT_EQ(light.GetEngineLight()->GetRadius(), 500.0f);
  EXPECT_NEAR(light.GetEngineLight()->GetPosition().z, 10.0f, 1e-3f);
  description.dynamic = false;
  light.Refresh();
  EXPECT_EQ(light.GetEngineLight(), nullptr);
}

// Suppression takes a game session, detail level 5 and a suitable owner together; the blocks below
// take away one condition at a time. A new light is made for each combination.
TEST_F(LightInstance, FakeLightSuppressedForObjectsAtFullDetailInAGame) {
  lighttest::LightingDetail().SetInt(5);
  PrototypeLight description;
  description.dynamic = true;
  {
    ELight light(&owner, &description);
    EXPECT_FALSE(light.IsFakeLightSuppressed());  // no game session
  }
  context.gameSession = true;
  ELight light(&owner, &description);
  EXPECT_TRUE(light.IsFakeLightSuppressed());
  // Suppression leaves out the lightmap piece but keeps the corona, so the two pieces must be
  // registered independently.
  EXPECT_EQ(batcher.CountEntries(&light, "Lightmaps/lightmap0_nos3tc.tga"), 0);
  EXPECT_EQ(batcher.CountEntries(&light, "Coronas/corona0.tga"), 1);
  Actor house(AK_HOUSE, 3);
  ELight houseLight(&house, &description);
  EXPECT_FALSE(houseLight.IsFakeLightSuppressed());
  lighttest::LightingDetail().SetInt(4);
  ELight lowDetail(&owner, &description);
  EXPECT_FALSE(lowDetail.IsFakeLightSuppressed());
}

// Follows one light through construction, repeated registration, two refreshes and destruction,
// and counts its pieces in the batcher after the steps.
TEST_F(LightInstance, RegistrationWithTheBatcher) {
  PrototypeLight description;
  description.polygon = true;
  description.litPolygons.resize(2);
  description.litPolygons[1].texture = "pool.tga";
  {
    ELight light(&owner, &description);
    EXPECT_STREQ(light.GetLightmapName().GetText(), "Lightmaps/lightmap0_nos3tc.tga");
    EXPECT_STREQ(light.GetCoronaName().GetText(), "Coronas/corona0.tga");
    // Four textures give four batches: the default rectangle for polygon 0, pool.tga for polygon
    // 1, the lightmap and the corona.
    EXPECT_EQ(batcher.GetBatchCount(), 4);
    // The null check comes first because the lines below dereference the result of FindBatch().
    // The next lookup uses another case on purpose: batch names are matched without regard to
    // case. A polygon without a texture gets the window effect, one with its own texture the plain
    // one.
    ASSERT_NE(batcher.FindBatch("Lightmaps/rectangle2.tga"), nullptr);
    EXPECT_STREQ(batcher.FindBatch("lightmaps/RECTANGLE2.tga")->effect.GetText(), "fakelight_window");
    EXPECT_STREQ(batcher.FindBatch("Lightmaps/pool.tga")->effect.GetText(), "fakelight");
    EXPECT_STREQ(batcher.FindBatch("Coronas/corona0.tga")->effect.GetText(), "light_corona");
    EXPECT_STREQ(batcher.FindBatch("Lightmaps/lightmap0_nos3tc.tga")->effect.GetText(), "fakelight");
    EXPECT_EQ(batcher.FindBatch("Coronas/corona0.tga")->sortOrder, 32768);
    // Registering again does not double the pieces.
    light.Register();
    EXPECT_EQ(batcher.CountEntries(&light, "Coronas/corona0.tga"), 1);
    EXPECT_EQ(light.GetPolygonBoxes().size(), 2u);

    // A polygon set rebuilt by Refresh registers every polygon as "fakelight".
    description.changeCount = 1;
    description.litPolygons[1].texture = "other.tga";
    // The texture edit comes with a raised changeCount. The old batch disappears once its last
    // piece has moved, and the rebuilt names carry the prefix in lower case, which still finds the
    // same batch because case is ignored.
    light.Refresh();
    EXPECT_EQ(batcher.FindBatch("Lightmaps/pool.tga"), nullptr);
    EXPECT_EQ(batcher.CountEntries(&light, "lightmaps/other.tga"), 1);
    EXPECT_EQ(batcher.CountEntries(&light, "lightmaps/rectangle2.tga"), 1);
    EXPECT_STREQ(light.GetPolygonNames()[0].GetText(), "lightmaps/rectangle2.tga");
    // A new lightmap moves the fake light to its batch.
    description.lightmap = "spot.tga";
    // changeCount stays at 1 for this edit, so Refresh() picks up a changed lightmap name without
    // it.
    light.Refresh();
    EXPECT_STREQ(light.GetLightmapName().GetText(), "lightmaps/spot.tga");
    EXPECT_EQ(batcher.FindBatch("Lightmaps/lightmap0_nos3tc.tga"), nullptr);
    EXPECT_EQ(batcher.CountEntries(&light, "Lightmaps/spot.tga"), 1);
    // The scene's list loses the light when it registers again.
    context.listedLights.push_back(&light);
    light.Register();
    EXPECT_TRUE(context.listedLights.empty());
    // Listed a second time so that the destructor, which runs at the end of this block, has an
    // entry to remove. The list holds bare pointers, and one left behind would dangle.
    context.listedLights.push_back(&light);
  }
  // Destruction removes every piece and the list entry.
  EXPECT_EQ(batcher.GetBatchCount(), 0);
  EXPECT_TRUE(context.listedLights.empty());
  // A disabled light and a light without description register nothing.
  ELight empty(&owner);
  EXPECT_EQ(batcher.GetBatchCount(), 0);
}

// The corona offset is the description's offset turned by the light's rotation. It starts
// unturned, and SetOrientation() and SetRotation() replace the earlier rotation rather than add to
// it: 180 after 90 gives x = -100, not a turn of 270.
TEST_F(LightInstance, OrientationTurnsTheCoronaOffset) {
  PrototypeLight description;
  description.offset = {100.0f, 0.0f, 20.0f, 1.0f};
  ELight light(&owner, &description);
  EXPECT_FLOAT_EQ(light.GetCoronaOffset().x, 100.0f);
  light.SetOrientation({90.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(light.GetCoronaOffset().x, 0.0f, 1e-3f);
  EXPECT_NEAR(light.GetCoronaOffset().y, 100.0f, 1e-3f);
  EXPECT_NEAR(light.GetCoronaOffset().z, 20.0f, 1e-3f);
  light.SetRotation(eng::EulerToMatrix({180.0f, 0.0f, 0.0f}));
  EXPECT_NEAR(light.GetCoronaOffset().x, -100.0f, 1e-3f);
  // 180 and -180 degrees are the same rotation, and the angle recovered from the matrix may come
  // out as either, hence the absolute value.
  EXPECT_NEAR(std::fabs(light.GetOrientation().x), 180.0f, 1e-3f);
  // Refresh follows an edited offset.
  description.offset = {0.0f, 0.0f, 50.0f, 1.0f};
  light.Refresh();
  // An offset along z is unchanged by a turn about z, so the value holds although the light is
  // still turned by 180 degrees.
  EXPECT_NEAR(light.GetCoronaOffset().z, 50.0f, 1e-3f);
}

class LightStoredForm : public LightScene {
 protected:
  lighttest::ArchiveFiles files;
};

// Checks the values after reading, then the batcher entries, and last that writing the copy again
// gives the same bytes, which also covers fields without a check of their own.
TEST_F(LightStoredForm, RoundTripIntoAnEmptyInstance) {
  PrototypeLight description;
  description.lightType = LT_BLUELIGHT;
  description.color = 0xFF2040FFu;
  description.polygon = true;
  description.litPolygons.resize(1);
  description.litPolygons[0].points = {{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}};
  ELight written(&owner, &description);
  written.SetPosition({5.0f, 6.0f, 7.0f, 1.0f});
  written.SetOrientation({45.0f, 0.0f, 0.0f, 1.0f});
  written.SetBlueOn(true);
  written.SetBlinkerState(2);
  written.SetFakeLightOffset({0, 0, 50, 1});
  written.Update();
  ASSERT_TRUE(written.IsLit());
  const auto bytes = files.Write("light.bin", [&](BLArchive& ar) { EXPECT_TRUE(written.SerializeTo(ar)); });

  ELight read(nullptr);
  EXPECT_EQ(read.GetDescription(), nullptr);
  auto in = files.Open("light.bin", bytes);
  ASSERT_TRUE(read.SerializeFrom(*in));
  ASSERT_NE(read.GetDescription(), nullptr);
  // The reader owns a copy of the description built from the record; it does not point at the
  // writer's. The owner, in contrast, is resolved to the same live object. The lit state is there
  // without an Update().
  EXPECT_NE(read.GetDescription(), &description);
  EXPECT_EQ(read.GetDescription()->lightType, LT_BLUELIGHT);
  EXPECT_EQ(read.GetDescription()->color, 0xFF2040FFu);
  EXPECT_EQ(read.GetOwner(), &owner);
  EXPECT_TRUE(read.IsLit());
  EXPECT_FLOAT_EQ(read.GetPosition().y, 6.0f);
  EXPECT_NEAR(read.GetOrientation().x, 45.0f, 1e-3f);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(read.GetRotation().m[k], written.GetRotation().m[k], 1e-6f);
  EXPECT_STREQ(read.GetPolygonNames()[0].GetText(), "Lightmaps/rectangle2.tga");
  // Reading also registers the light. Its polygon gets the window effect and the capitalised
  // prefix, as after construction and unlike after a rebuild by Refresh().
  EXPECT_EQ(batcher.CountEntries(&read, "Lightmaps/rectangle2.tga"), 1);
  EXPECT_STREQ(batcher.FindBatch("Lightmaps/rectangle2.tga")->effect.GetText(), "fakelight_window");
  // Written again, the record is the same bytes.
  const auto again = files.Write("again.bin", [&](BLArchive& ar) { EXPECT_TRUE(read.SerializeTo(ar)); });
  EXPECT_EQ(again, bytes);

  // A light stored without description drops the one it holds.
  ELight bare(nullptr);
  const auto bareBytes = files.Write("bare.bin", [&](BLArchive& ar) { bare.SerializeTo(ar); });
  auto bareIn = files.Open("bare.bin", bareBytes);
  // Reading into a light that is already filled replaces its state: the old description, owner and
  // batcher pieces must go, or the batcher would keep drawing a light that no longer has a
  // description.
  ASSERT_TRUE(read.SerializeFrom(*bareIn));
  EXPECT_EQ(read.GetDescription(), nullptr);
  EXPECT_EQ(read.GetOwner(), nullptr);
  EXPECT_EQ(batcher.CountEntries(&read, "Lightmaps/rectangle2.tga"), 0);
}

// A light read from a save takes its prototype's description in place of its own copy only when
// the two are equal as stored; its own switching times and flash offset stay as read.
TEST_F(LightStoredForm, AReadLightSharesAnEqualDescriptionOnly) {
  PrototypeLight description;
  description.id = 4;
  description.lightType = LT_HEADLIGHT;
  description.color = 0xFF8040FFu;
  description.litPolygons.resize(1);
  description.litPolygons[0].points = {{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}};
  ELight written(&owner, &description);
  // These times and the offset are set on the light, not on its description, so the checks after
  // sharing can tell whether they survive. 0.625 is exact in binary, which allows an exact
  // comparison.
  const int32_t off[3] = {7, 41, 0};
  const int32_t on[3] = {19, 13, 0};
  written.SetSwitchTimes(off, on);
  written.SetTimeOffset(0.625f);
  const auto bytes = files.Write("shared.bin", [&](BLArchive& ar) { EXPECT_TRUE(written.SerializeTo(ar)); });

  struct Case {
    const char* what;
    void (*change)(PrototypeLight&);
  } cases[] = {
      {"another identifier", [](PrototypeLight& d) { d.id = 5; }},
      {"another colour", [](PrototypeLight& d) { d.color = 0xFF8040FEu; }},
      {"another light type", [](PrototypeLight& d) { d.lightType = LT_STANDARD; }},
      {"a lit polygon's point moved", [](PrototypeLight& d) { d.litPolygons[0].points[2].y = 10.5f; }},
      {"one lit polygon more", [](PrototypeLight& d) { d.litPolygons.emplace_back(); }},
      {"another corona texture", [](PrototypeLight& d) { d.coronaTexture = "corona1.tga"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrototypeLight other = description;
    c.change(other);
    ELight read(nullptr);
    auto in = files.Open("shared.bin", bytes);
    ASSERT_TRUE(read.SerializeFrom(*in));
    EXPECT_FALSE(read.ShareDescription(&other));
    EXPECT_NE(read.GetDescription(), &other);
    EXPECT_EQ(read.GetDescription()->color, 0xFF8040FFu);
  }
  // Fields that are no part of the stored form do not count.
  PrototypeLight equal = description;
  equal.burnStatus = 4;
  equal.lightHeight = 30.0f;
  ELight read(nullptr);
  auto in = files.Open("shared.bin", bytes);
  ASSERT_TRUE(read.SerializeFrom(*in));
  // A null prototype is refused and leaves the light able to share afterwards. The record is
  // written before sharing so that the last check can compare both states byte for byte.
  EXPECT_FALSE(read.ShareDescription(nullptr));
  const auto unshared = files.Write("unshared.bin", [&](BLArchive& ar) { EXPECT_TRUE(read.SerializeTo(ar)); });
  ASSERT_TRUE(read.ShareDescription(&equal));
  EXPECT_EQ(read.GetDescription(), &equal);
  EXPECT_EQ(read.GetOffTime()[1], 41);
  EXPECT_EQ(read.GetOnTime()[1], 13);
  EXPECT_EQ(read.GetTimeOffset(), 0.625f);
  // Shared once, it holds no copy of its own to give up again; a light made from its
  // prototype has none either.
  EXPECT_FALSE(read.ShareDescription(&description));
  EXPECT_FALSE(written.ShareDescription(&equal));
  EXPECT_EQ(written.GetDescription(), &description);
  // Its record is the one it wrote before it shared the description.
  const auto again = files.Write("shared_again.bin", [&](BLArchive& ar) { EXPECT_TRUE(read.SerializeTo(ar)); });
  EXPECT_EQ(again, unshared);
}

// A light switched off, stored, read back and switched on is drawn: its fake light and corona
// join the batcher and fill geometry. Switching off and on again (that light, and one made on
// and switched off) keeps one registration per piece and the engine light.
TEST_F(LightStoredForm, ALightStoredWhileOffIsDrawnOnceSwitchedOn) {
  lighttest::LightingDetail().SetInt(5);
  PrototypeLight description;  // fake light and corona, always on
  description.dynamic = true;
  description.dynamicIntensity = 300.0f;
  // With no owner here, the fake light is not suppressed despite detail level 5, so both pieces
  // are expected once the light is on.
  ELight written(nullptr, &description);
  written.SetOn(false);
  const auto bytes = files.Write("off.bin", [&](BLArchive& ar) { EXPECT_TRUE(written.SerializeTo(ar)); });

  ELight read(nullptr);
  auto in = files.Open("off.bin", bytes);
  ASSERT_TRUE(read.SerializeFrom(*in));
  ELight fresh(nullptr, &description);
  fresh.SetOn(false);
  EXPECT_EQ(batcher.CountEntries(&read, "Coronas/corona0.tga"), 0);
  // Runs the read light and a freshly made one through the same steps. A light read while off
  // holds no entries yet, so SetOn(true) has to register it; the second cycle shows that doing so
  // again adds no duplicate.
  for (ELight* light : {&read, &fresh}) {
    light->SetOn(true);
    light->Update();
    EXPECT_TRUE(light->IsLit());
    EXPECT_EQ(batcher.CountEntries(light, "Coronas/corona0.tga"), 1);
    EXPECT_EQ(batcher.CountEntries(light, "Lightmaps/lightmap0_nos3tc.tga"), 1);
    light->SetOn(false);
    light->SetOn(true);
    EXPECT_EQ(batcher.CountEntries(light, "Coronas/corona0.tga"), 1);
  }
  EXPECT_NE(fresh.GetEngineLight(), nullptr);
  // Vertex counts are filled in by Build(), so it must run before the check. A quad is two
  // triangles, 6 vertices, which makes 12 for two lights; the writer is still off and adds none.
  batcher.Build();
  const LightBatcher::Batch* fake = batcher.FindBatch("Lightmaps/lightmap0_nos3tc.tga");
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(fake->vertexCount, 2 * 6);  // both lights' quads
  lighttest::LightingDetail().SetInt(3);
}

// A record cut short must be refused as a whole. The light starts at x = 9 while the record holds
// 1, so a position copied before the rest was read would show up, as would a description or
// polygon piece left behind.
TEST_F(LightStoredForm, CutRecordsAreRefused) {
  PrototypeLight description;
  description.polygon = true;
  description.litPolygons.resize(1);
  ELight written(&owner, &description);
  written.SetPosition({1.0f, 2.0f, 3.0f, 1.0f});
  const auto bytes = files.Write("light.bin", [&](BLArchive& ar) { written.SerializeTo(ar); });
  for (size_t cut : lighttest::CutLengths(files.HeaderSize(), bytes.size())) {
    auto in = files.Open("cut.bin", lighttest::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    ELight read(nullptr);
    read.SetPosition({9.0f, 9.0f, 9.0f, 1.0f});
    EXPECT_FALSE(read.SerializeFrom(*in)) << cut;
    EXPECT_EQ(read.GetDescription(), nullptr) << cut;
    EXPECT_FLOAT_EQ(read.GetPosition().x, 9.0f) << cut;
    EXPECT_EQ(batcher.CountEntries(&read, "Lightmaps/rectangle2.tga"), 0) << cut;
  }
  EXPECT_TRUE(files.console.Has("?ELight::SerializeFrom"));
}

TEST_F(LightStoredForm, OutOfRangeValuesAreRefused) {
  ELight bare(nullptr);
  const auto bytes = files.Write("bare.bin", [&](BLArchive& ar) { bare.SerializeTo(ar); });
  const size_t header = files.HeaderSize();
  // Offsets in the record of a light without description.
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  // The values are 4 bytes wide. The off time starts at 174 and the on time follows at 186, so its
  // third value lies at 174 + 5 * 4 = 194. Negative numbers are given in two's complement, and
  // 0x7FC00000 is the bit pattern of a float NaN, which passes no ordinary range comparison and so
  // needs to be caught as well.
  const Case cases[] = {
      {"intensity 256", 2, 256},          {"intensity -1", 2, 0xFFFFFFFFu},  {"alpha 100000", 6, 100000},
      {"off hour 25", 174, 25},           {"off minute 60", 178, 60},        {"on second -5", 194, 0xFFFFFFFBu},
      {"flash phase NaN", 208, 0x7FC00000u},
  };
  for (const Case& c : cases) {
    lighttest::Bytes patched = bytes;
    // Writes the value with its lowest byte first: 256 becomes 0, 1, 0, 0.
    for (int k = 0; k < 4; ++k)
      patched[header + c.offset + static_cast<size_t>(k)] = static_cast<char>((c.value >> (8 * k)) & 0xFFu);
    auto in = files.Open("bad.bin", patched);
    ELight read(nullptr);
    read.SetPosition({9.0f, 9.0f, 9.0f, 1.0f});
    EXPECT_FALSE(read.SerializeFrom(*in)) << c.what;
    // The refusal also marks the archive as failed, so whoever reads on from it can tell. The
    // position of 9 shows that the light was not touched.
    EXPECT_TRUE(in->HasFailed()) << c.what;
    EXPECT_FLOAT_EQ(read.GetPosition().x, 9.0f) << c.what;
  }
  EXPECT_TRUE(files.console.Has("?ELight::SerializeFrom: the light record holds values out of range"));
  // The untouched record reads.
  auto in = files.Open("good.bin", bytes);
  // Proves that the refusals above come from the patched values and not from the bare record
  // itself.
  ELight read(nullptr);
  EXPECT_TRUE(read.SerializeFrom(*in));
}

// The sine of infinity is NaN, and converting NaN to an integer is undefined in C++, so the level
// has to be replaced before alpha is computed. As no cap is set, level 0 leaves the light lit with
// alpha 0.
TEST_F(LightInstance, FlashValuesWithoutANumberCountAsLevelZero) {
  PrototypeLight description;
  description.flashFrequency = std::numeric_limits<float>::infinity();
  ELight light(&owner, &description);
  context.runningTime = 1.0;
  light.Update();
  EXPECT_TRUE(light.IsLit());
  EXPECT_EQ(light.GetAlpha(), 0);
}

}  // namespace
