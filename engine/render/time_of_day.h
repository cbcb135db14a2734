// The time of day that the renderer asks for the sun's direction and colour, an ambient colour
// and the linear depth fog. The base computes them from built-in curves over a day; a program
// may derive its own handler and replace the three evaluations.
#pragma once

#include "engine/color.h"
#include "engine/math.h"

namespace eng {

class TimeOfDay {
 public:
  // Day time, sunrise and sunset are fractions of a day (0.5 is noon).
  explicit TimeOfDay(float dayTime = 0.0f, float sunrise = 0.25f, float sunset = 0.75f);
  virtual ~TimeOfDay() = default;

  // Sets the day time, folded once: a value above 1 loses 1, a value below 0 gains 1, anything
  // else (1.0 itself too) stays.
  void SetDayTime(float dayTime);
  float GetDayTime() const { return mDayTime; }
  float GetSunrise() const { return mSunrise; }
  float GetSunset() const { return mSunset; }
  // Sets sunrise and sunset (fractions of a day). Hours that are not finite, lie outside 0..1,
  // are equal or a whole day apart would leave no arc to follow: they are refused (false) and
  // the current ones stay.
  bool SetSunHours(float sunrise, float sunset);
  // Chooses the built-in colour curves (0 is the only set).
  void SetupPreset(int preset);
  int GetPreset() const { return mPreset; }

  // The position of the sun, seen from the origin (w = 1).
  virtual Vec4 GetSunPosition() const;
  // The colour of the time of day (red, green, blue; alpha as the caller gave it unless the
  // curves set it) and three further values of the sky; `weight` blends towards the curves.
  virtual void EvaluateColorValue(float weight, Color& color, float& skyA, float& skyB, float& skyC) const;
  // Colour, start and end of the linear depth fog.
  virtual void EvaluateDepthFog(Color& color, float& start, float& end) const;

  // The direction the sunlight travels: the sun position negated and normalised.
  Vec3 GetSunDirection() const;
  // The colour evaluation scaled by (max(0, -z))^0.65, z being the sun direction's vertical
  // part: the sun fades to black at the horizon and below it.
  Color GetSunColor() const;
  // The colour evaluation unscaled.
  Color GetAmbientColor() const;
  // The colour of the sky where nothing is drawn, from the sun's height: a blue day sky, warm
  // near sunrise and sunset, dark blue-black at night.
  virtual Color GetSkyColor() const;

 private:
  float mDayTime;
  float mSunrise;
  float mSunset;
  int mPreset = 0;
};

// The sun's angle along its daily circle at `dayTime` (all three fractions of a day): 0 at
// sunrise, pi at sunset, 2 pi at the next sunrise; the day arc and the night arc each cover pi
// however long they last. Its sine rises from 0 at sunrise to 1 halfway through the day and falls
// to -1 halfway through the night.
double SunArcAngle(double dayTime, double sunrise, double sunset);

// The colour of the sky for the sun at `height` (the sine of its height above the horizon): a
// blue day sky, warm near the horizon, dark blue-black at night.
Color SkyColorForSunHeight(float height);

}  // namespace eng
