/*
 * Answers the engine's questions about daylight from state set beforehand: SetSunState gives the
 * day time and light direction, the gradient setters the pictures, SetFog the fog. The queries
 * work from that state on every call, so a new time or picture takes effect at the next query. The
 * gradient queries have fixed fallbacks and therefore also work before a picture is set.
 */
#include "app/time_of_day.h"

#include <cmath>
#include <string>

#include "engine/render/files.h"

namespace {

// The picture through the data devices, else by its name without the device (the engine's own
// data folders).
std::shared_ptr<const eng::Image> LoadGradient(const BLWString& name) {
  if (name.IsEmpty()) return nullptr;
  const std::string narrow = name.ToNarrow().GetText();
  std::shared_ptr<const eng::Image> image = eng::LoadBitmap(narrow);
  // The second attempt is made just for names with a device, as any other name would be the same
  // one again.
  if (!image && narrow.find(':') != std::string::npos) image = eng::LoadBitmap(eng::WithoutDevice(narrow));
  return image;
}

std::uint8_t Truncate(float channel) {
  // Written as a negated comparison so that NaN gives 0 as well; converting NaN or an out-of-range
  // float to an integer is undefined.
  if (!(channel > 0.0f)) return 0;
  return channel >= 255.0f ? 255 : static_cast<std::uint8_t>(channel);
}

}  // namespace

TimeOfDayHandler::TimeOfDayHandler() : eng::TimeOfDay(0.0f, 0.25f, 0.75f) { SetupPreset(0); }

TimeOfDayHandler::~TimeOfDayHandler() {
  mAmbientGradient.reset();
  mSunGradient.reset();
}

void TimeOfDayHandler::SetSunState(float time, const float sunPosition[4], const float lightDirection[4], float a,
                                   float b, float c) {
  SetDayTime(time);
  for (int i = 0; i < 4; ++i) {
    mSunPosition[i] = sunPosition[i];
    mLightDirection[i] = lightDirection[i];
  }
  mExtra[0] = a;
  mExtra[1] = b;
  mExtra[2] = c;
}

void TimeOfDayHandler::SetAmbientGradient(const BLWString& name) { mAmbientGradient = LoadGradient(name); }

void TimeOfDayHandler::SetSunGradient(const BLWString& name) { mSunGradient = LoadGradient(name); }

void TimeOfDayHandler::GetSunGradientColor(eng::Color& color) const {
  if (!mSunGradient) {
    color = eng::Color{255, 255, 255, 255};
    return;
  }
  float texel[4];
  mSunGradient->LookupTexelColor(GetDayTime(), 0.5f, texel);
  color = eng::Color{Truncate(texel[0]), Truncate(texel[1]), Truncate(texel[2]), 255};
}

void TimeOfDayHandler::GetSunGradientFactor(float& factor) const {
  if (!mSunGradient) {
    factor = 1.0f;
    return;
  }
  float texel[4];
  mSunGradient->LookupTexelColor(GetDayTime(), 0.5f, texel);
  // The alpha channel spans 0 to 255, so 51 gives a factor of 0.2.
  factor = texel[3] / 255.0f;
}

void TimeOfDayHandler::SetFog(const eng::Color& color, float start, float end) {
  mFogColor = color;
  mFogStart = start;
  mFogEnd = end;
}

eng::Vec4 TimeOfDayHandler::GetSunPosition() const {
  // Derived from the light direction, not from the stored sun position: light pointing down as (0,
  // 0, -1) puts the sun at (0, 0, 1).
  return eng::Vec4{-mLightDirection[0], -mLightDirection[1], -mLightDirection[2], 1.0f};
}

void TimeOfDayHandler::EvaluateColorValue(float, eng::Color& color, float&, float&, float&) const {
  if (!mAmbientGradient) {
    color = eng::Color{128, 128, 128, 255};
    return;
  }
  float texel[4];
  mAmbientGradient->LookupTexelColor(GetDayTime(), 0.5f, texel);
  // Alpha keeps the caller's value here, so the caller must have set it.
  color.r = Truncate(texel[0]);
  color.g = Truncate(texel[1]);
  color.b = Truncate(texel[2]);
}

void TimeOfDayHandler::EvaluateDepthFog(eng::Color& color, float& start, float& end) const {
  color = mFogColor;
  start = mFogStart;
  end = mFogEnd;
}

eng::Color TimeOfDayHandler::GetSkyColor() const {
  const double angle = eng::SunArcAngle(GetDayTime(), GetSunrise(), GetSunset());
  // The sine turns the arc angle into a height between -1 and 1.
  return eng::SkyColorForSunHeight(static_cast<float>(std::sin(angle)));
}
