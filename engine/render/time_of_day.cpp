/*
 * Turns a day time into sun, light, fog and sky values. Sun direction, sun colour and sky colour
 * all start from the virtual GetSunPosition, so a derived handler that moves the sun changes them
 * together. Sun, ambient and fog colours share EvaluateColorValue, while the sky colour comes from
 * the sun's height alone. Nothing is cached: each query computes afresh from the current day time
 * and sun hours.
 */
#include "engine/render/time_of_day.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {

// Clamps first, because converting an out-of-range float to an integer is undefined; the fraction
// is then cut off, so 33.7 gives 33.
std::uint8_t ToByte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace

TimeOfDay::TimeOfDay(float dayTime, float sunrise, float sunset) : mDayTime(0.0f), mSunrise(sunrise), mSunset(sunset) {
  SetDayTime(dayTime);
}

void TimeOfDay::SetDayTime(float dayTime) {
  if (dayTime > 1.0f) {
    dayTime -= 1.0f;
  } else if (dayTime < 0.0f) {
    dayTime += 1.0f;
  }
  mDayTime = dayTime;
}

bool TimeOfDay::SetSunHours(float sunrise, float sunset) {
  const bool valid = std::isfinite(sunrise) && std::isfinite(sunset) && sunrise >= 0.0f && sunrise <= 1.0f &&
                     sunset >= 0.0f && sunset <= 1.0f && sunrise != sunset && std::fabs(sunset - sunrise) < 1.0f;
  if (!valid) return false;
  mSunrise = sunrise;
  mSunset = sunset;
  return true;
}

void TimeOfDay::SetupPreset(int preset) { mPreset = preset; }

Vec4 TimeOfDay::GetSunPosition() const {
  // The sun rises in the east (+x), stands highest halfway between sunrise and sunset and sets
  // in the west; the path leans towards the south (-y).
  const float span = std::max(mSunset - mSunrise, 1e-3f);
  // With sunrise 0.25 and sunset 0.75, day time 0.5 gives phase pi/2 (x 0, z 1) and day time 0
  // gives -pi/2 (z -1). The lower bound on the span keeps the division away from zero.
  const float phase = (mDayTime - mSunrise) / span * kPi;
  return Vec4{std::cos(phase), -0.35f, std::sin(phase), 1.0f};
}

// The weight is ignored here and alpha is left as passed in, which is why callers fill the colour
// first.
void TimeOfDay::EvaluateColorValue(float, Color& color, float& skyA, float& skyB, float& skyC) const {
  // Built-in curve: night blue, warm at sunrise and sunset, white at noon.
  const float height = GetSunPosition().z;
  // Full day is reached at height 0.5, and the warm tint is gone once the height is a third away
  // from the horizon. Height 0 gives (100, 55, 40), height 1 gives (255, 245, 240).
  const float day = std::clamp(height * 2.0f, 0.0f, 1.0f);
  const float warm = std::clamp(1.0f - std::fabs(height) * 3.0f, 0.0f, 1.0f);
  color.r = ToByte(40.0f + 215.0f * day + 60.0f * warm);
  color.g = ToByte(45.0f + 200.0f * day + 10.0f * warm);
  color.b = ToByte(70.0f + 170.0f * day - 30.0f * warm);
  skyA = day;
  skyB = warm;
  skyC = 1.0f - day;
}

void TimeOfDay::EvaluateDepthFog(Color& color, float& start, float& end) const {
  float a = 0.0f, b = 0.0f, c = 0.0f;
  color = Color{255, 255, 255, 255};
  EvaluateColorValue(1.0f, color, a, b, c);
  start = 1000.0f;
  end = 20000.0f;
}

Vec3 TimeOfDay::GetSunDirection() const {
  const Vec4 p = GetSunPosition();
  return Vec3{-p.x, -p.y, -p.z}.Normalized();
}

Color TimeOfDay::GetSunColor() const {
  Color color{255, 255, 255, 255};
  float a = 0.0f, b = 0.0f, c = 0.0f;
  EvaluateColorValue(1.0f, color, a, b, c);
  // The southward lean lengthens the vector, so even at noon the normalised height is about 0.94
  // and the factor about 0.96: red 255 becomes 245.
  const float f = std::pow(std::max(0.0f, -GetSunDirection().z), 0.65f);
  color.r = ToByte(color.r * f);
  color.g = ToByte(color.g * f);
  color.b = ToByte(color.b * f);
  return color;
}

Color TimeOfDay::GetAmbientColor() const {
  Color color{255, 255, 255, 255};
  float a = 0.0f, b = 0.0f, c = 0.0f;
  EvaluateColorValue(1.0f, color, a, b, c);
  return color;
}

Color TimeOfDay::GetSkyColor() const {
  // The sine of the sun's height above the horizon.
  return SkyColorForSunHeight(-GetSunDirection().z);
}

double SunArcAngle(double dayTime, double sunrise, double sunset) {
  constexpr double pi = std::numbers::pi;
  if (sunrise <= dayTime && dayTime <= sunset) return pi * (dayTime - sunrise) / (sunset - sunrise);
  // A time before sunrise belongs to the night that began the evening before, hence the added day.
  // For hours 0.25 and 0.75, day time 0 is 0.25 past sunset in a night of 0.5, giving 1.5 pi.
  const double sinceSunset = (dayTime < sunrise ? dayTime + 1.0 : dayTime) - sunset;
  return pi + pi * sinceSunset / (1.0 + sunrise - sunset);
}

Color SkyColorForSunHeight(float height) {
  // Daylight fades in smoothly from height -0.1 to 0.3. At height 0, t is 0.25 and day about
  // 0.156, so red is about 33.
  const float t = std::clamp((height + 0.1f) / 0.4f, 0.0f, 1.0f);
  const float day = t * t * (3.0f - 2.0f * t);
  // Multiplying by day keeps the warm tint from lighting up the sky while the sun is still well
  // below the horizon.
  const float warm = std::clamp(1.0f - std::fabs(height) * 5.0f, 0.0f, 1.0f) * day;
  const float night[3] = {6.0f, 8.0f, 18.0f};
  const float noon[3] = {120.0f, 160.0f, 215.0f};
  const float dusk[3] = {225.0f, 140.0f, 95.0f};
  float sky[3];
  for (int i = 0; i < 3; ++i) sky[i] = night[i] + (noon[i] - night[i]) * day + (dusk[i] - noon[i]) * warm * 0.6f;
  return Color{ToByte(sky[0]), ToByte(sky[1]), ToByte(sky[2]), 255};
}

}  // namespace eng
