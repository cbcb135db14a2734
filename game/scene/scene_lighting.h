// The scene lighting: turns the scene's clock into the sun's position and direction and into
// the two brightness levels that tint every light (the night level, which ordinary lamps
// follow, and the day level, which bright lights follow).
#pragma once

#include <cstdint>

#include "baselib/cvar.h"
#include "engine/math.h"

class BLArchive;

extern BLCVar zq_sunrise;
extern BLCVar zq_sunset;
extern BLCVar zq_sunx;
extern BLCVar zq_suny;
extern BLCVar zq_sunz;
extern BLCVar zq_sunheight;
extern BLCVar zq_lightfactor;
extern BLCVar zq_shadow;

class ESceneLighting {
 public:
  // Receives the day fraction, sun position and direction and the clock for the renderer's
  // time-of-day handler.
  using SunHandler = void (*)(float dayFraction, const eng::Vec4& sunPosition, const eng::Vec4& sunDirection,
                              int32_t hour, int32_t minute, int32_t second);

  // Defaults, then the levels of noon.
  ESceneLighting();
  virtual ~ESceneLighting() = default;

  // The stored form; the reader sets the fields as stored and recomputes nothing. A failed
  // read changes nothing and answers false.
  virtual bool SerializeTo(BLArchive& ar) const;
  virtual bool SerializeFrom(BLArchive& ar);

  // Sets the day fraction from hour and minute (seconds are ignored), places the sun,
  // recomputes the levels and tells the sun handler, when one is set.
  void SetTimeOfDay(int32_t hour, int32_t minute, int32_t second);
  // The sun's hours as fractions of a day: "zq_sunrise" and "zq_sunset", or 05:00 and 21:00
  // while those are not a valid pair.
  static void GetSunHours(double& sunrise, double& sunset);
  // The two levels from `dayTime`.
  void UpdateLevels();

  // The application installs the renderer's time-of-day handler here (null: none).
  static void SetSunHandler(SunHandler handler);

  eng::Vec4 sunDirection{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 sunPosition{0.0f, 0.0f, 0.0f, 1.0f};
  // Stored and loaded only.
  eng::Vec4 storedVectorA{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 storedVectorB{0.0f, 0.0f, 0.0f, 1.0f};
  float storedValue = 1000.0f;
  eng::Mat3 storedMatrix;
  float dayTime = 0.5f;
  int32_t nightLevel = 0;
  int32_t dayLevel = 0;
};
