// The scene lighting: sun path and brightness levels by time of day.
#include "game/scene/scene_lighting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/render/time_of_day.h"
#include "game/scene/light_description.h"

namespace {

// The sun's hours: each an hour from 0 to 24, the two different and not a whole day apart (a
// day arc or a night arc of no time at all would divide by zero).
bool SunHoursValid(double rise, double set) {
  return std::isfinite(rise) && std::isfinite(set) && rise >= 0.0 && rise <= 24.0 && set >= 0.0 && set <= 24.0 &&
         rise != set && std::fabs(set - rise) < 24.0;
}

bool OnSunHourChange(BLCVar* var, int phase, const BLString& text) {
  if (phase != kBLCVarAboutToChange) return true;
  const float value = std::strtof(text.GetText(), nullptr);
  if (!(value >= 0.0f && value <= 24.0f)) {
    BLConsolePrintf("?Sunrise and sunset must be hours from 0 to 24 (%s)", text.GetText());
    return false;
  }
  const BLCVar& other = var == &zq_sunrise ? zq_sunset : zq_sunrise;
  if (value == other.GetFloat()) {
    BLConsolePrintf("?Sunrise and sunset must differ (%s)", text.GetText());
    return false;
  }
  if (std::fabs(value - other.GetFloat()) >= 24.0f) {
    BLConsolePrintf("?Sunrise and sunset must not be a whole day apart (%s)", text.GetText());
    return false;
  }
  return true;
}

// The light factor scales every light's brightness level: a negative one would give negative
// levels, which the lights' 8-bit colours cannot hold.
bool OnLightFactorChange(BLCVar*, int phase, const BLString& text) {
  if (phase != kBLCVarAboutToChange) return true;
  const float value = std::strtof(text.GetText(), nullptr);
  if (!(value >= 0.0f) || !std::isfinite(value)) {
    BLConsolePrintf("?zq_lightfactor must be 0 or more (%s)", text.GetText());
    return false;
  }
  return true;
}

bool AcceptAll(BLCVar*, int, const BLString&) { return true; }

// Brightness by hour: ordinary lamps follow the night table, bright lights the day table.
constexpr float kNightTable[24] = {1.0f,  1.0f, 1.0f, 1.0f, 1.0f,  1.0f,  0.84f, 0.55f, 0.32f, 0.2f,  0.2f, 0.2f,
                                   0.2f,  0.2f, 0.2f, 0.21f, 0.32f, 0.49f, 0.63f, 0.80f, 0.96f, 1.0f, 1.0f, 1.0f};
constexpr float kDayTable[24] = {0.32f, 0.32f, 0.32f, 0.32f, 0.32f, 0.32f, 0.45f, 0.6f,  0.85f, 1.0f,  1.0f,  1.0f,
                                 1.0f,  1.0f,  1.0f,  0.96f, 0.8f,  0.63f, 0.5f,  0.4f,  0.32f, 0.32f, 0.32f, 0.32f};

ESceneLighting::SunHandler gSunHandler = nullptr;

int32_t Level(const float* table, int i, int j, double w, double f) {
  const double level = 255.0 * static_cast<double>(zq_lightfactor.GetFloat()) *
                       (static_cast<double>(table[i]) * w + static_cast<double>(table[j]) * f);
  // Clamped both ways (a factor stored before its check existed may still be negative).
  return static_cast<int32_t>(std::clamp(std::isfinite(level) ? level : 0.0, 0.0, 255.0));
}

}  // namespace

BLCVar zq_sunrise("zq_sunrise", 5.0f, BLCVF_SAVE, OnSunHourChange);
BLCVar zq_sunset("zq_sunset", 21.0f, BLCVF_SAVE, OnSunHourChange);
BLCVar zq_sunx("zq_sunx", 32000.0f, BLCVF_SAVE);
BLCVar zq_suny("zq_suny", 16000.0f, BLCVF_SAVE);
BLCVar zq_sunz("zq_sunz", 4000.0f, BLCVF_SAVE);
BLCVar zq_sunheight("zq_sunheight", 32000, BLCVF_SAVE);
BLCVar zq_lightfactor("zq_lightfactor", 1.0f, BLCVF_SAVE, OnLightFactorChange);
BLCVar zq_shadow("zq_shadow", true, BLCVF_SAVE, AcceptAll);

ESceneLighting::ESceneLighting() { UpdateLevels(); }

void ESceneLighting::SetSunHandler(SunHandler handler) { gSunHandler = handler; }

void ESceneLighting::GetSunHours(double& sunrise, double& sunset) {
  sunrise = zq_sunrise.GetFloat() / 24.0;
  sunset = zq_sunset.GetFloat() / 24.0;
  if (!SunHoursValid(zq_sunrise.GetFloat(), zq_sunset.GetFloat())) {
    // The change handler keeps both hours valid; should they still be out of range, equal or a
    // whole day apart (set before the handler existed), the default day of 05:00 to 21:00
    // stands in.
    sunrise = 5.0 / 24.0;
    sunset = 21.0 / 24.0;
  }
}

void ESceneLighting::SetTimeOfDay(int32_t hour, int32_t minute, int32_t second) {
  dayTime = static_cast<float>(((static_cast<double>(hour) * 60.0 + minute) * 60.0) / 86400.0);
  double rise = 0.0, set = 0.0;
  GetSunHours(rise, set);
  const double angle = eng::SunArcAngle(dayTime, rise, set);
  sunPosition = {static_cast<float>(std::cos(angle) * zq_sunx.GetFloat()), -zq_suny.GetFloat(),
                 static_cast<float>(std::sin(angle) * zq_sunz.GetFloat() + zq_sunheight.GetInt()), 1.0f};
  const eng::Vec3 direction = eng::Vec3{-sunPosition.x, -sunPosition.y, -sunPosition.z}.Normalized();
  sunDirection = {direction.x, direction.y, direction.z, 1.0f};
  UpdateLevels();
  if (gSunHandler != nullptr) gSunHandler(dayTime, sunPosition, sunDirection, hour, minute, second);
}

void ESceneLighting::UpdateLevels() {
  const double x = static_cast<double>(dayTime) * 24.0 + 0.008329999633133411;
  int i = static_cast<int>(x);
  if (i > 23 || i < 0) i = 0;
  const int j = i == 23 ? 0 : i + 1;
  const double f = x - std::floor(x);
  const double w = 1.0 - f;
  nightLevel = Level(kNightTable, i, j, w, f);
  dayLevel = Level(kDayTable, i, j, w, f);
}

bool ESceneLighting::SerializeTo(BLArchive& ar) const {
  WriteLightVector(ar, sunDirection);
  WriteLightVector(ar, sunPosition);
  WriteLightVector(ar, storedVectorA);
  WriteLightVector(ar, storedVectorB);
  ar.WriteFloat(storedValue);
  for (float v : storedMatrix.m) ar.WriteFloat(v);
  ar.WriteFloat(dayTime);
  ar.WriteInt32(nightLevel);
  ar.WriteInt32(dayLevel);
  return !ar.HasFailed();
}

bool ESceneLighting::SerializeFrom(BLArchive& ar) {
  ESceneLighting read(*this);
  ReadLightVector(ar, read.sunDirection);
  ReadLightVector(ar, read.sunPosition);
  ReadLightVector(ar, read.storedVectorA);
  ReadLightVector(ar, read.storedVectorB);
  ar.ReadFloat(read.storedValue);
  for (float& v : read.storedMatrix.m) ar.ReadFloat(v);
  ar.ReadFloat(read.dayTime);
  ar.ReadInt32(read.nightLevel);
  ar.ReadInt32(read.dayLevel);
  if (ar.HasFailed()) {
    BLConsolePrintf("?ESceneLighting::SerializeFrom: the scene lighting record is damaged");
    return false;
  }
  // The levels tint every light through integer arithmetic; the day fraction goes to the
  // renderer.
  if (read.nightLevel < 0 || read.nightLevel > 255 || read.dayLevel < 0 || read.dayLevel > 255 ||
      !(read.dayTime >= 0.0f && read.dayTime <= 1.0f)) {
    ar.SetFailed();
    BLConsolePrintf("?ESceneLighting::SerializeFrom: the scene lighting record holds values out of range");
    return false;
  }
  *this = read;
  return true;
}
