// The game's time of day: the sun's direction comes from the scene lighting, and the colours
// from two gradient bitmaps chosen per map, each a picture whose horizontal axis is the time of
// day (0 at the left edge, 1 at the right): the ambient gradient colours the ambient light,
// the sun gradient gives the sun's colour and, in its alpha, a factor of the sun's intensity.
#pragma once

#include <memory>

#include "baselib/blstring.h"
#include "engine/color.h"
#include "engine/math.h"
#include "engine/render/image.h"
#include "engine/render/time_of_day.h"

class TimeOfDayHandler : public eng::TimeOfDay {
 public:
  TimeOfDayHandler();
  ~TimeOfDayHandler() override;

  // Sets the day time (folded once as the base does) and copies the four numbers of the sun
  // position and of the light direction. The scene passes three further numbers that are kept
  // but not used.
  void SetSunState(float time, const float sunPosition[4], const float lightDirection[4], float a, float b, float c);

  // An empty name releases the gradient (the defaults return at once); otherwise the picture of
  // that name replaces the current one. A picture that cannot be loaded leaves the gradient
  // absent (reported by the engine).
  void SetAmbientGradient(const BLWString& name);
  void SetSunGradient(const BLWString& name);
  bool HasAmbientGradient() const { return mAmbientGradient != nullptr; }
  bool HasSunGradient() const { return mSunGradient != nullptr; }

  // The sun gradient's texel at (day time, middle row), channels truncated, alpha 255; white
  // without a sun gradient.
  void GetSunGradientColor(eng::Color& color) const;
  // The sun gradient's texel alpha at (day time, middle row) / 255; 1.0 without a sun gradient.
  void GetSunGradientFactor(float& factor) const;

  // The linear depth fog (set when the weather switches the fog).
  void SetFog(const eng::Color& color, float start, float end);

  // The light direction negated (w = 1).
  eng::Vec4 GetSunPosition() const override;
  // The ambient gradient's colour at the day time (red, green and blue; alpha untouched), or
  // grey (128, 128, 128, 255) without one. The weight and the three sky values are untouched.
  void EvaluateColorValue(float weight, eng::Color& color, float& skyA, float& skyB, float& skyC) const override;
  // The fog members.
  void EvaluateDepthFog(eng::Color& color, float& start, float& end) const override;
  // The sky by the clock: the scene's sun stands high over the map all day and night (its light
  // direction never drops below the horizon), so the sky takes the sun's height along its daily
  // arc from the day time and the sun hours instead (`eng::SunArcAngle`): blue by day, warm and
  // darkening towards sunset, dark at night.
  eng::Color GetSkyColor() const override;

  const float* GetStoredSunPosition() const { return mSunPosition; }
  const float* GetLightDirection() const { return mLightDirection; }

 private:
  std::shared_ptr<const eng::Image> mAmbientGradient;
  std::shared_ptr<const eng::Image> mSunGradient;
  float mSunPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float mLightDirection[4] = {0.0f, 0.0f, -1.0f, 1.0f};
  eng::Color mFogColor{255, 255, 255, 255};
  float mFogStart = 1000.0f;
  float mFogEnd = 8000.0f;
  float mExtra[3] = {0.0f, 0.0f, 0.0f};
};
