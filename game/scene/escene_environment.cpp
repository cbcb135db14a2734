// The scene's clock and its map-wide environment settings: time of day with catch-up, terrain
// specular, tone mapping, glow, sun intensity, gradients, the terrain texture file, the map
// boundary test and the speed factor of the map's flow.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_streamer.h"

namespace {

// Keeps the scene's time and look in member fields and hands them on to the sun, the editor, the
// application and the terrain streamer. Time enters through the two time setters or AdvanceTime,
// and ApplyTimeOfDay passes it on and raises a flag that ConsumeTimeOfDayChanged reads and clears.
// Most environment setters store their value and send it at once only while the editor exists;
// ApplyEnvironment sends the stored state in one go. File names are checked before they replace
// the stored ones. The boundary and flow queries at the end only read.
constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kHalfDay = 43200;

// A texture name that stays inside its gradient folder: relative, no device, nothing above the
// folder.
bool GradientNameAcceptable(const BLString& name) { return name.IsEmpty() || BLPathStaysInDevice(name.GetText()); }

// The data name of a gradient in its folder; an empty name stays empty (no gradient).
BLString GradientUrl(const char* folder, const BLString& name) {
  return name.IsEmpty() ? BLString() : BLString(folder) + name;
}

// Whether the URL names a file on the data devices "base:" or "mod:" (any case) and stays there.
bool OnDataDevice(const BLWString& url) {
  // The path check comes first; the device test then refuses a name without a colon, so a relative
  // name fails here. "MOD:a.txt" passes, as its device part "MOD" matches without regard to case.
  if (!BLUrlStaysInDevice(url.GetText())) return false;
  const int colon = url.Find(u':');
  if (colon < 0) return false;
  const BLWString device = url.Left(colon);
  return BLWideCompareNoCase(device.GetText(), u"base") == 0 || BLWideCompareNoCase(device.GetText(), u"mod") == 0;
}

}  // namespace

// Expects n of zero or more, since / and % round toward zero and a negative sum would leave
// negative fields. 23:59:50 plus 15 gives 65 seconds, carried to 00:00:05; the day itself is not
// counted.
void SceneTime::AddSeconds(int32_t n) {
  const int32_t s = second + n;
  minute += s / 60;
  second = s % 60;
  hour += minute / 60;
  minute %= 60;
  hour %= 24;
}

// The signed distance by the shorter way round the clock, positive when this time is the later
// one. For 00:00:10 against 23:59:50 the raw difference is -86380, and adding a day gives 20. One
// correction is enough as long as both times lie within a day.
int32_t SceneTime::SecondsAfter(const SceneTime& other) const {
  int32_t d = ((hour - other.hour) * 60 + minute - other.minute) * 60 + second - other.second;
  if (d > kHalfDay) d -= kSecondsPerDay;
  if (d < -kHalfDay) d += kSecondsPerDay;
  return d;
}

// Sets the clock unconditionally, dropping the partial second and any wait begun by
// SetTimeOfDayNoRewind.
void EScene::SetTimeOfDay(int32_t hour, int32_t minute, int32_t second) {
  mTimeOfDay = SceneTime{hour, minute, second};
  mTimeFraction = 0.0f;
  mTimePending = false;
  ApplyTimeOfDay();
}

void EScene::SetTimeOfDayNoRewind(int32_t hour, int32_t minute, int32_t second) {
  const SceneTime requested{hour, minute, second};
  mPendingTime = requested;
  mTimePending = false;
  // "Behind" means by up to half a day: a clock at 00:00:05 asked for 23:59:55 waits 10 seconds
  // instead of jumping forward almost a day.
  if (mTimeOfDay.SecondsAfter(requested) > 0) {
    // The requested time lies behind the clock: the clock waits for it.
    mTimePending = true;
    return;
  }
  mTimeOfDay = requested;
  mTimeFraction = 0.0f;
  ApplyTimeOfDay();
}

void EScene::AdvanceTime(float elapsed) {
  mTimeFraction += static_cast<float>(mTimeSpeed) * elapsed;
  if (!std::isfinite(mTimeFraction)) {
    // A frame time that is not a number must not stop the clock for good.
    mTimeFraction = 0.0f;
    return;
  }
  // Floor, not truncation, keeps the remainder from going negative when time runs backwards: -0.25
  // becomes -1 whole second and a remainder of 0.75.
  const double whole = std::floor(static_cast<double>(mTimeFraction));
  if (whole == 0.0) return;
  mTimeFraction = static_cast<float>(static_cast<double>(mTimeFraction) - whole);
  // Folding into 0 to 86399 keeps the cast to int32_t in range and meets AddSeconds' need for a
  // non-negative count; -1 becomes 86399, one second back on the clock.
  double folded = std::fmod(whole, static_cast<double>(kSecondsPerDay));
  if (folded < 0.0) folded += kSecondsPerDay;
  int32_t n = static_cast<int32_t>(folded);
  if (mTimePending) {
    // While waiting, the requested time moves and the clock stands still. With a wait of 10, a
    // step of 4 leaves 6; a following step of 7 ends the wait and moves the clock by 1.
    const int32_t wait = mTimeOfDay.SecondsAfter(mPendingTime);
    if (wait > n) {
      mPendingTime.AddSeconds(n);
      n = 0;
    } else {
      mTimePending = false;
      n -= wait;
    }
  }
  mTimeOfDay.AddSeconds(n);
  ApplyTimeOfDay();
}

void EScene::ApplyTimeOfDay() {
  if (mSun) mSun->SetTimeOfDay(mTimeOfDay.hour, mTimeOfDay.minute, mTimeOfDay.second);
  mTimeOfDayChanged = true;
  SceneEditor& editor = GetSceneEditor();
  if (editor.Exists()) editor.OfferMapTime(mTimeOfDay.hour, mTimeOfDay.minute, mTimeOfDay.second);
}

// Reading clears the flag, so several changes between two calls are reported once, and a second
// reader would miss them.
bool EScene::ConsumeTimeOfDayChanged() {
  const bool changed = mTimeOfDayChanged;
  mTimeOfDayChanged = false;
  return changed;
}

// --- Environment settings ---

void EScene::PushTerrainShading() {
  char text[96];
  // Four decimals are sent, so a value such as 0.00004 arrives as 0.0000.
  std::snprintf(text, sizeof(text), "specexp=%.4f;specmul=%.4f", static_cast<double>(mTerrainSpecExp),
                static_cast<double>(mTerrainSpecMul));
  GetSceneApplication().SetTerrainShaderParameters(text);
}

void EScene::PushToneMapping() {
  GetSceneApplication().SetToneMapping(mToneSaturation, mToneContrast, mToneBrightness);
}

void EScene::PushGlow() {
  GetSceneApplication().SetGlow(mGlowEnabled, mGlowBias, mGlowExponent, mGlowScale, mGlowBlurOffset);
}

// Without the editor the new value is only stored, and takes effect when PushTerrainShading next
// runs, for instance from ApplyEnvironment. The tone, glow and sun setters below follow the same
// rule.
void EScene::SetTerrainSpecExp(float value) {
  mTerrainSpecExp = value;
  if (GetSceneEditor().Exists()) PushTerrainShading();
}

void EScene::SetTerrainSpecMul(float value) {
  mTerrainSpecMul = value;
  if (GetSceneEditor().Exists()) PushTerrainShading();
}

void EScene::SetToneBrightness(float value) {
  mToneBrightness = value;
  if (GetSceneEditor().Exists()) PushToneMapping();
}

void EScene::SetToneContrast(float value) {
  mToneContrast = value;
  if (GetSceneEditor().Exists()) PushToneMapping();
}

void EScene::SetToneSaturation(float value) {
  mToneSaturation = value;
  if (GetSceneEditor().Exists()) PushToneMapping();
}

void EScene::SetGlowEnabled(bool enabled) {
  mGlowEnabled = enabled;
  if (GetSceneEditor().Exists()) PushGlow();
}

void EScene::SetGlowBias(float value) {
  mGlowBias = value;
  if (GetSceneEditor().Exists()) PushGlow();
}

void EScene::SetGlowExponent(float value) {
  mGlowExponent = value;
  if (GetSceneEditor().Exists()) PushGlow();
}

void EScene::SetGlowScale(float value) {
  mGlowScale = value;
  if (GetSceneEditor().Exists()) PushGlow();
}

void EScene::SetGlowBlurOffset(float value) {
  mGlowBlurOffset = value;
  if (GetSceneEditor().Exists()) PushGlow();
}

void EScene::SetSunIntensity(float value) {
  mSunIntensity = value;
  if (GetSceneEditor().Exists()) GetSceneApplication().SetSunIntensity(value);
}

bool EScene::SetAmbientGradient(const BLString& name) {
  return SetGradient(mAmbientGradient, name, "ambient", "base:textures/ambientgradients/",
                     &SceneApplication::LoadAmbientGradient);
}

bool EScene::SetSunGradient(const BLString& name) {
  return SetGradient(mSunGradient, name, "sun", "base:textures/sungradients/", &SceneApplication::LoadSunGradient);
}

// Shared by both gradients, with the loader passed as a member pointer. A refused name leaves the
// stored one untouched; without a gradient pass the name is stored but nothing is loaded, and the
// answer is still true. ApplyEnvironment passes the member itself as `name`, so `member` must not
// be cleared before `name` is read.
bool EScene::SetGradient(BLString& member, const BLString& name, const char* kind, const char* folder,
                         void (SceneApplication::*load)(const char*)) {
  if (!GradientNameAcceptable(name)) {
    BLConsolePrintf("?Refusing %s gradient '%s': it leaves the gradient folder", kind, name.GetText());
    return false;
  }
  member = name;
  SceneApplication& application = GetSceneApplication();
  if (application.HasGradientPass()) (application.*load)(GradientUrl(folder, name).GetText());
  return true;
}

bool EScene::SetTerrainTextureFile(const BLWString& url) {
  if (!url.IsEmpty() && !OnDataDevice(url)) {
    BLConsolePrintf("?Refusing terrain texture file '%s': only files on base: or mod: are read",
                    url.ToNarrow().GetText());
    return false;
  }
  // An empty URL clears the stored name and loads nothing; GetTerrainTextureUrl then answers with
  // the default set.
  mTerrainTextureFile = url.ToNarrow();
  if (!url.IsEmpty() && mTerrainStreamer) mTerrainStreamer->LoadFloorTextures(url.GetText());
  return true;
}

BLWString EScene::GetTerrainTextureUrl() const {
  return mTerrainTextureFile.IsEmpty() ? BLWString(kDefaultTerrainTextureSet) : BLWString(mTerrainTextureFile.GetText());
}

// Must be called again after mHeights is refilled, as the map reader does; the scene keeps
// ownership of the array.
void EScene::PassHeightsToTerrain() {
  GetSceneApplication().SetTerrainHeights(mHeights.get(), mTerrainWidth, mTerrainHeight);
}

void EScene::ApplyEnvironment() {
  PushTerrainShading();
  PushToneMapping();
  PushGlow();
  GetSceneApplication().SetSunIntensity(mSunIntensity);
  SetAmbientGradient(mAmbientGradient);
  SetSunGradient(mSunGradient);
}

// --- Map boundary and flow ---

bool EScene::IsInsideMapBoundary(float x, float y) const {
  if (!mBoundaryEnabled) return true;
  // An inner boundary of fewer than three points encloses no area, so the outer one is used; if
  // that has no points, every position counts as inside.
  const Polygon& boundary = mMapInnerBoundaries.GetPointCount() >= 3 ? mMapInnerBoundaries : mMapOuterBoundaries;
  if (boundary.GetPointCount() < 1) return true;
  return boundary.Contains(x, y);
}

bool EScene::IsActorInsideMapBoundary(const EGenericObject* object) const {
  if (object == nullptr) return false;
  return IsInsideMapBoundary(object->mPosition.x, object->mPosition.y);
}

float EScene::GetFlowSpeedFactor(const eng::Vec4& heading) const {
  if (mFlowFactorAlong == 1.0f && mFlowFactorAgainst == 1.0f) return 1.0f;
  const eng::Vec3 h{heading.x, heading.y, heading.z};
  const eng::Vec3 flow{mFlowDirection.x, mFlowDirection.y, mFlowDirection.z};
  const float lengths = h.Length() * flow.Length();
  // A heading (or a flow) of no length has no angle: normalising it would give NaN.
  if (!(lengths > 0.0f) || !std::isfinite(lengths)) return 1.0f;
  // Rounding can push the quotient slightly past 1, where acos would give NaN.
  const float cosine = std::clamp((h.x * flow.x + h.y * flow.y + h.z * flow.z) / lengths, -1.0f, 1.0f);
  const float a = std::fabs(std::acos(cosine) * 180.0f / std::numbers::pi_v<float>);
  // Linear from the along factor at 0 degrees to 1 at 90: with 1.5, a heading at 45 degrees gets
  // 1.25.
  if (a <= 90.0f) return mFlowFactorAlong + a * (1.0f - mFlowFactorAlong) / 90.0f;
  // Linear from 1 at 90 degrees to the against factor at 180: with 0.5, 135 degrees gives 2 - 0.75
  // - 0.5 = 0.75. Both branches meet at 1, so the speed does not jump when turning across the
  // flow.
  return 2.0f - a * (1.0f - mFlowFactorAgainst) / 90.0f - mFlowFactorAgainst;
}
