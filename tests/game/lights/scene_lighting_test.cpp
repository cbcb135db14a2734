// Scene lighting: the sun's path, the two brightness levels by hour, the refused equal sunrise
// and sunset, the sun handler and the stored form.
#include <gtest/gtest.h>

#include <cmath>

#include "game/scene/scene_lighting.h"
#include "light_test_support.h"

namespace {

// Restores the sun variables that a test changes.
class SceneLightingTest : public ::testing::Test {
 protected:
  // The sun variables and the handler outlive a test, so a value left behind would reach the next
  // one. SetFloat refuses a pair that clashes, but the tests here leave the sunset at 21 or 24, so
  // a sunrise of 5 is taken first and a sunset of 21 after it.
  void TearDown() override {
    zq_lightfactor.SetFloat(1.0f);
    zq_sunrise.SetFloat(5.0f);
    zq_sunset.SetFloat(21.0f);
    ESceneLighting::SetSunHandler(nullptr);
  }
};

TEST_F(SceneLightingTest, SunPathThroughTheDay) {
  struct Case {
    int hour;
    float x, z;
  };
  // With sunrise at 5 and sunset at 21, hour 13 is the middle of the 16-hour day: x is 0 and z is
  // 32000 + 4000. Hour 1 is the middle of the 8-hour night from 21 to 5: x is 0 again and z is
  // 32000 - 4000.
  const Case cases[] = {{5, 32000, 32000}, {13, 0, 36000}, {21, -32000, 32000}, {1, 0, 28000}};
  for (const Case& c : cases) {
    ESceneLighting sun;
    sun.SetTimeOfDay(c.hour, 0, 0);
    // An absolute tolerance, because the expected x can be 0 and rounding grows with coordinates
    // of this size.
    EXPECT_NEAR(sun.sunPosition.x, c.x, 0.05f) << c.hour;
    EXPECT_FLOAT_EQ(sun.sunPosition.y, -16000.0f) << c.hour;
    EXPECT_NEAR(sun.sunPosition.z, c.z, 0.05f) << c.hour;
    EXPECT_FLOAT_EQ(sun.sunPosition.w, 1.0f);
    // Only x, y and z are measured: w is 1, and counting it would make the length of a unit
    // direction about 1.41.
    const eng::Vec3 dir{sun.sunDirection.x, sun.sunDirection.y, sun.sunDirection.z};
    EXPECT_NEAR(dir.Length(), 1.0f, 1e-5f);
    EXPECT_GT(dir.y, 0.0f);  // from the sun (at -y) towards the origin
    EXPECT_LT(dir.z, 0.0f);
    EXPECT_FLOAT_EQ(sun.sunDirection.w, 1.0f);
  }
  // Seconds do not move the sun.
  ESceneLighting a, b;
  a.SetTimeOfDay(12, 0, 0);
  b.SetTimeOfDay(12, 0, 59);
  // Compared exactly: both calls name the same minute, so not even a rounding difference is
  // accepted.
  EXPECT_EQ(a.sunPosition.x, b.sunPosition.x);
  EXPECT_EQ(a.dayTime, b.dayTime);
  EXPECT_FLOAT_EQ(a.dayTime, 0.5f);
}

TEST_F(SceneLightingTest, LevelsByHour) {
  ESceneLighting fresh;  // the constructor gives the noon levels
  EXPECT_EQ(fresh.nightLevel, 51);
  EXPECT_EQ(fresh.dayLevel, 255);
  struct Case {
    int hour, minute, night, day;
  };
  // 7:30 is the one case off the full hour, so it checks a level between two hours.
  const Case cases[] = {{12, 0, 51, 255}, {0, 0, 255, 81}, {7, 30, 111, 184}, {18, 0, 161, 127}};
  for (const Case& c : cases) {
    ESceneLighting sun;
    sun.SetTimeOfDay(c.hour, c.minute, 0);
    EXPECT_NEAR(sun.nightLevel, c.night, 1) << c.hour << ":" << c.minute;
    EXPECT_NEAR(sun.dayLevel, c.day, 1) << c.hour << ":" << c.minute;
  }
  // Continuous across the hours, and 23:59 runs towards hour 0.
  ESceneLighting sun;
  // -1 cannot be a level, so it marks that there is no earlier minute to compare with.
  int lastNight = -1, lastDay = -1;
  for (int minute = 0; minute < 24 * 60; ++minute) {
    sun.SetTimeOfDay(minute / 60, minute % 60, 0);
    if (lastNight >= 0) {
      EXPECT_LE(std::abs(sun.nightLevel - lastNight), 2) << minute;
      EXPECT_LE(std::abs(sun.dayLevel - lastDay), 2) << minute;
    }
    lastNight = sun.nightLevel;
    lastDay = sun.dayLevel;
  }
  // The loop ends at 23:59 and never steps on to 0:00, so the wrap is checked here against the
  // levels of hour 0, 255 and 81.
  sun.SetTimeOfDay(23, 59, 0);
  EXPECT_EQ(sun.nightLevel, 255);
  EXPECT_EQ(sun.dayLevel, 81);
  // The light factor scales both levels and saturates at 255.
  zq_lightfactor.SetFloat(2.0f);
  sun.SetTimeOfDay(0, 0, 0);
  EXPECT_EQ(sun.nightLevel, 255);
  // 163 and not 2 * 81 = 162: the factor is applied before the fraction is dropped, so the
  // unscaled level lies between 81.5 and 82.
  EXPECT_EQ(sun.dayLevel, 163);
  zq_lightfactor.SetFloat(0.5f);
  sun.SetTimeOfDay(12, 0, 0);
  // Fractions are cut off, not rounded: 51 * 0.5 = 25.5 gives 25, and 255 * 0.5 = 127.5 gives 127.
  EXPECT_EQ(sun.nightLevel, 25);
  EXPECT_EQ(sun.dayLevel, 127);
}

TEST_F(SceneLightingTest, EqualSunriseAndSunsetRefused) {
  lighttest::CaptureConsole console;
  BLSetConsole(&console);
  // 21 is the sunset in force, so this would make the two equal; the sunset of 5 below meets the
  // sunrise in the same way.
  EXPECT_FALSE(zq_sunrise.SetFloat(21.0f));
  EXPECT_FLOAT_EQ(zq_sunrise.GetFloat(), 5.0f);
  EXPECT_TRUE(console.Has("?Sunrise and sunset must differ"));
  EXPECT_FALSE(zq_sunset.SetFloat(5.0f));
  EXPECT_FLOAT_EQ(zq_sunset.GetFloat(), 21.0f);
  // Other hours are taken; every time of day still gives a finite sun.
  EXPECT_TRUE(zq_sunrise.SetFloat(6.0f));
  for (int hour = 0; hour < 24; ++hour) {
    ESceneLighting sun;
    sun.SetTimeOfDay(hour, 0, 0);
    EXPECT_TRUE(std::isfinite(sun.sunPosition.x) && std::isfinite(sun.sunDirection.z)) << hour;
  }
  // The console is a local object, so it has to be taken out before it goes out of scope. Only
  // EXPECT checks stand above, so a failed one still gets here.
  BLSetConsole(nullptr);
}

// Hours that would give a sun of no arc or lie outside the day are refused with a message and
// leave both variables as they were; every hour of the day then still gives a finite sun.
TEST_F(SceneLightingTest, SunHoursOutsideTheDayOrADayApartRefused) {
  // Each value is judged against the other variable as it stands. In the first case a sunset of 24
  // is taken beside the sunrise of 5, and then a sunrise of 0 is refused because 24 - 0 is a whole
  // day. Where the sunset is refused, the sunrise meets the old 21.
  const struct {
    const char* name;
    float rise, set;      // set first: the sunset (5 -> 21 default), then the sunrise
    bool setTaken, riseTaken;
    const char* message;
  } cases[] = {
      {"whole day apart", 0.0f, 24.0f, true, false, "?Sunrise and sunset must not be a whole day apart"},
      {"sunset past midnight", 5.0f, 26.0f, false, true, "?Sunrise and sunset must be hours from 0 to 24"},
      {"negative sunrise", -2.0f, 21.0f, true, false, "?Sunrise and sunset must be hours from 0 to 24"},
      {"not a number", std::nanf(""), 21.0f, true, false, "?Sunrise and sunset must be hours from 0 to 24"},
      {"sunrise at midnight, sunset at noon", 0.0f, 12.0f, true, true, nullptr},
      {"sunset at 24", 2.0f, 24.0f, true, true, nullptr},
  };
  for (const auto& c : cases) {
    // A new console for each case, so a message printed by an earlier case cannot satisfy this
    // one.
    lighttest::CaptureConsole console;
    BLSetConsole(&console);
    zq_sunrise.SetFloat(5.0f);
    zq_sunset.SetFloat(21.0f);
    EXPECT_EQ(zq_sunset.SetFloat(c.set), c.setTaken) << c.name;
    // Read before the sunrise is set, so it shows what the sunset call alone did.
    const float setAfter = zq_sunset.GetFloat();
    EXPECT_EQ(zq_sunrise.SetFloat(c.rise), c.riseTaken) << c.name;
    if (!c.setTaken) {
      EXPECT_FLOAT_EQ(setAfter, 21.0f) << c.name;
    }
    if (!c.riseTaken) {
      EXPECT_FLOAT_EQ(zq_sunrise.GetFloat(), 5.0f) << c.name;
    }
    if (c.message != nullptr) {
      EXPECT_TRUE(console.Has(c.message)) << c.name;
    }
    for (int hour = 0; hour < 24; ++hour) {
      ESceneLighting sun;
      sun.SetTimeOfDay(hour, 30, 0);
      EXPECT_TRUE(std::isfinite(sun.sunPosition.x) && std::isfinite(sun.sunPosition.z) &&
                  std::isfinite(sun.sunDirection.x) && std::isfinite(sun.sunDirection.z))
          << c.name << " at " << hour;
    }
    BLSetConsole(nullptr);
  }
}

// A negative light factor is refused; levels never leave 0..255 whatever the factor.
TEST_F(SceneLightingTest, NegativeLightFactorRefusedAndLevelsClamped) {
  lighttest::CaptureConsole console;
  BLSetConsole(&console);
  EXPECT_FALSE(zq_lightfactor.SetFloat(-0.5f));
  EXPECT_TRUE(console.Has("?zq_lightfactor must be 0 or more"));
  EXPECT_FLOAT_EQ(zq_lightfactor.GetFloat(), 1.0f);
  // 0 is the lowest factor taken; 1000 would lift a level of 255 to 255000 without the clamp.
  for (const float factor : {0.0f, 3.0f, 1000.0f}) {
    ASSERT_TRUE(zq_lightfactor.SetFloat(factor));
    for (int hour = 0; hour < 24; ++hour) {
      ESceneLighting sun;
      sun.SetTimeOfDay(hour, 0, 0);
      EXPECT_GE(sun.nightLevel, 0);
      EXPECT_LE(sun.nightLevel, 255);
      EXPECT_GE(sun.dayLevel, 0);
      EXPECT_LE(sun.dayLevel, 255);
    }
  }
  BLSetConsole(nullptr);
}

// What the sun handler was last given. The handler is a lambda without captures, so it records
// into the global below.
struct SunCall {
  int count = 0;
  float dayFraction = 0.0f;
  eng::Vec4 position, direction;
  int h = 0, m = 0, s = 0;
};
SunCall gSunCall;

TEST_F(SceneLightingTest, SunHandlerReceivesTheResult) {
  gSunCall = SunCall();
  ESceneLighting::SetSunHandler([](float day, const eng::Vec4& pos, const eng::Vec4& dir, int32_t h, int32_t m,
                                   int32_t s) {
    ++gSunCall.count;
    gSunCall.dayFraction = day;
    gSunCall.position = pos;
    gSunCall.direction = dir;
    gSunCall.h = h;
    gSunCall.m = m;
    gSunCall.s = s;
  });
  ESceneLighting sun;
  // Constructing a scene lighting sets levels but does not call the handler; only SetTimeOfDay
  // does here.
  EXPECT_EQ(gSunCall.count, 0);
  sun.SetTimeOfDay(18, 30, 12);
  EXPECT_EQ(gSunCall.count, 1);
  EXPECT_FLOAT_EQ(gSunCall.dayFraction, sun.dayTime);
  EXPECT_EQ(gSunCall.position.z, sun.sunPosition.z);
  EXPECT_EQ(gSunCall.direction.x, sun.sunDirection.x);
  // Packs the time into one number: 18 * 10000 + 30 * 100 + 12 = 183012. The seconds arrive
  // although they do not move the sun.
  EXPECT_EQ(gSunCall.h * 10000 + gSunCall.m * 100 + gSunCall.s, 183012);
}

TEST_F(SceneLightingTest, StoredFormRoundTripAndCutRecords) {
  lighttest::ArchiveFiles files;
  ESceneLighting written;
  written.SetTimeOfDay(22, 15, 0);
  written.storedVectorA = {1, 2, 3, 1};
  written.storedVectorB = {-4, 5, -6, 1};
  written.storedValue = 77.5f;
  written.storedMatrix = eng::EulerToMatrix({30.0f, 10.0f, 5.0f});
  written.nightLevel = 200;  // read back as stored, not recomputed
  const auto bytes = files.Write("sun.bin", [&](BLArchive& ar) { EXPECT_TRUE(written.SerializeTo(ar)); });
  // 100 bytes after the header: four vectors of three floats (w is not stored), a float, nine
  // matrix floats, the day time and the two levels.
  EXPECT_EQ(bytes.size(), files.HeaderSize() + 4 * 12 + 4 + 36 + 4 + 4 + 4);

  ESceneLighting read;
  auto in = files.Open("sun.bin", bytes);
  ASSERT_TRUE(read.SerializeFrom(*in));
  EXPECT_EQ(read.sunPosition.x, written.sunPosition.x);
  EXPECT_EQ(read.sunDirection.z, written.sunDirection.z);
  EXPECT_EQ(read.storedVectorB.z, -6.0f);
  EXPECT_EQ(read.storedValue, 77.5f);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(read.storedMatrix.m[k], written.storedMatrix.m[k]);
  EXPECT_EQ(read.dayTime, written.dayTime);
  EXPECT_EQ(read.nightLevel, 200);
  EXPECT_EQ(read.dayLevel, written.dayLevel);

  // The cuts leave 99, 96, 50, 1 and 0 of the 100 bytes. Even at 99, where only the last field is
  // incomplete, the target must keep its constructor values, so nothing may be assigned before the
  // whole record has been read.
  for (size_t cut : lighttest::CutLengths(files.HeaderSize(), bytes.size())) {
    auto part = files.Open("cut.bin", lighttest::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    ESceneLighting target;
    EXPECT_FALSE(target.SerializeFrom(*part)) << cut;
    EXPECT_EQ(target.nightLevel, 51) << cut;
    EXPECT_EQ(target.dayTime, 0.5f) << cut;
    EXPECT_EQ(target.sunPosition.z, 0.0f) << cut;
  }
  EXPECT_TRUE(files.console.Has("?ESceneLighting::SerializeFrom"));

  // Levels outside 0 to 255 and day fractions outside 0 to 1 are refused.
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  // The day time starts at 48 + 4 + 36 = 88, and the levels follow at 92 and 96. 0x40000000 is the
  // float 2.0, and 0xFFFFFFFF is -1 as a signed integer.
  const Case cases[] = {{"day time NaN", 88, 0x7FC00000u}, {"day time 2", 88, 0x40000000u},
                        {"night level 256", 92, 256},     {"day level -1", 96, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    // A fresh copy each time, so exactly one field is bad.
    lighttest::Bytes patched = bytes;
    // Lowest byte first: 256 is written as 0, 1, 0, 0.
    for (int k = 0; k < 4; ++k)
      patched[files.HeaderSize() + c.offset + static_cast<size_t>(k)] = static_cast<char>((c.value >> (8 * k)) & 0xFFu);
    auto part = files.Open("bad.bin", patched);
    ESceneLighting target;
    EXPECT_FALSE(target.SerializeFrom(*part)) << c.what;
    // The record holds a night level of 200. In the day level case that field is valid, and still
    // it must not reach the target.
    EXPECT_EQ(target.nightLevel, 51) << c.what;
  }
  EXPECT_TRUE(files.console.Has("?ESceneLighting::SerializeFrom: the scene lighting record holds values out of range"));
}

}  // namespace
