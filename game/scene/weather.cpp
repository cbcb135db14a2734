// The weather effects: setters, visibility, the particle steps that fill the meshes, the fog,
// lightning and wind, and the ambient weather sound channels.
#include "game/scene/weather.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "game/objects/actor.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// Wrap depends on kBoxSize being twice kBoxHalf. ComputeBox writes the same 1500 as a literal, so
// a change of the box size has to be made there too.
constexpr float kBoxHalf = 1500.0f;
constexpr float kBoxSize = 3000.0f;
// Far below any map: the ground height without a grid.
constexpr float kNoGround = -1.0e30f;

// Replaces NaN and infinities by 0 before clamping, since std::clamp hands a NaN back unchanged.
// With a low bound above 0 the result is that bound: the sand storm's layer speed turns NaN into
// 1.
float Clamp(float value, float low, float high) { return std::clamp(WeatherFinite(value), low, high); }

// Uses floor and not truncation, so negative values wrap upwards: -0.25 gives 0.75.
float Frac(float v) { return v - std::floor(v); }

// x or y back into [-1500, 1500) across the box.
float Wrap(float v) {
  // Values already inside return untouched, so drops that stay in the box collect no rounding
  // error.
  if (v >= -kBoxHalf && v < kBoxHalf) return v;
  // For 1600: 1600 / 3000 + 0.5 is 1.033, its fraction 0.033, less 0.5 is -0.467, times 3000 gives
  // -1400, which is 1600 moved by one box width.
  return (Frac(v / kBoxSize + 0.5f) - 0.5f) * kBoxSize;
}

// Without a grid the result lies below every particle, so the ground tests of the callers fail and
// nothing lands.
float GroundHeight(const WeatherFrame& frame, const eng::Vec3& p) {
  return frame.grid != nullptr ? frame.grid->GetGroundHeight(p) : kNoGround;
}

eng::Vec4 Wind(const WeatherFrame& frame) {
  return frame.wind != nullptr ? frame.wind->GetVector() : eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

// Truncates, then clamps while still an int: a direct cast to uint8_t would wrap, turning 256 into
// 0.
uint8_t ColorByte(float value) { return static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255)); }

void SetStreak(StreakVertex& v, const eng::Vec3& p, float u, float t, const uint8_t color[4]) {
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  v.u = u;
  v.v = t;
  v.r = color[0];
  v.g = color[1];
  v.b = color[2];
  v.a = color[3];
}

// Colour of the particles beyond the active count. They are moved and written like the others, so
// they are already spread through the box when the intensity rises.
constexpr uint8_t kClear[4] = {0, 0, 0, 0};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// Streak offsets of a fresh drop: (r & 7) + bias for each of x and y.
void NewOffsets(eng::Vec4& offset, int bias) {
  // The mask gives 0 to 7, so a bias of -4 yields offsets from -4 to 3.
  offset.x = static_cast<float>((BLRand15() & 7) + bias);
  offset.y = static_cast<float>((BLRand15() & 7) + bias);
}

// Positions are relative to the middle of the effect's mesh, not to the world. Only x, y and z are
// set; w keeps its value.
void PlaceInBox(eng::Vec4& p, float zLow, float zHigh) {
  p.x = BLRand15Range(-kBoxHalf, kBoxHalf);
  p.y = BLRand15Range(-kBoxHalf, kBoxHalf);
  p.z = BLRand15Range(zLow, zHigh);
}

// The sound of an ambient weather channel: the rain and hail bands "Rain01" to "Rain03" by their
// band, then the wind, the storm and the snow storm.
void ChannelSoundName(int channel, char16_t (&name)[40]) {
  char narrow[40];
  // Rain channels 0 to 2 and hail channels 3 to 5 share the same three files: channel 4 gives 4 %
  // 3 + 1 = 2, "Rain02".
  if (channel < 6) std::snprintf(narrow, sizeof narrow, "mod:Audio/Ambient/Rain0%i.wav", channel % 3 + 1);
  else if (channel == 6) std::snprintf(narrow, sizeof narrow, "mod:Audio/Ambient/Storm02.wav");
  else if (channel == 7) std::snprintf(narrow, sizeof narrow, "mod:Audio/Ambient/Storm01.wav");
  else std::snprintf(narrow, sizeof narrow, "mod:Audio/Ambient/snowstorm.wav");
  int k = 0;
  // Widening byte by byte is enough because the names are plain ASCII. snprintf stops at 39
  // characters plus the terminator, so the index stays inside the 40 elements of `name`.
  for (; narrow[k] != '\0'; ++k) name[k] = static_cast<char16_t>(narrow[k]);
  name[k] = u'\0';
}

}  // namespace

float WeatherFinite(float value) { return std::isfinite(value) ? value : 0.0f; }

// ---- wind and fog ----------------------------------------------------------------------------

void EWeatherWind::SetStrength(float strength) { mStrength = Clamp(strength, 0.0f, 1.0f); }

// Brings any angle into [0, 360): -90 has a floor of -1 and becomes 270, 725 becomes 5.
void EWeatherWind::SetDirection(float degrees) {
  const float d = WeatherFinite(degrees);
  float wrapped = d - 360.0f * std::floor(d / 360.0f);
  if (wrapped >= 360.0f) wrapped = 0.0f;  // a tiny negative value rounds up to 360
  mDirection = wrapped;
}

// 0 degrees points along +x and 90 along +y. The length of the x, y part is the strength, so
// callers scale it straight into a speed.
eng::Vec4 EWeatherWind::GetVector() const {
  const float a = mDirection * eng::kPi / 180.0f;
  return {mStrength * std::cos(a), mStrength * std::sin(a), 0.0f, 1.0f};
}

// Resets the start, the range and the enabled flag from the intensity, so single values given by
// SetStart, SetRange or SetEnabled must be set after this call to last.
void EWeatherFog::SetIntensity(float intensity) {
  mIntensity = Clamp(intensity, 0.0f, 2.0f);
  mEnabled = mIntensity > 0.005f;
  mStart = 0.0f;
  // Denser fog ends sooner: intensity 1 gives a range of 0.5, intensity 2 gives 0.25. At 0.05 and
  // below the cap of 10 holds, and the inner max keeps an intensity of 0 from dividing by zero.
  mRange = std::min(0.5f / std::max(mIntensity, 0.005f), 10.0f);
  Apply();
}

void EWeatherFog::SetEnabled(bool enabled) {
  mEnabled = enabled;
  Apply();
}

void EWeatherFog::SetStart(float start) {
  mStart = Clamp(start, 0.0f, 10.0f);
  Apply();
}

void EWeatherFog::SetRange(float range) {
  mRange = Clamp(range, 0.0f, 10.0f);
  Apply();
}

// Only the three colour components can be set; another index is ignored, and Apply passes a fixed
// alpha of 255.
void EWeatherFog::SetColorComponent(int index, uint8_t value) {
  if (index < 0 || index > 2) return;
  mColor[index] = value;
  Apply();
}

uint8_t EWeatherFog::GetColorComponent(int index) const { return index >= 0 && index <= 2 ? mColor[index] : 0; }

// Hands the whole fog state over at once, which is why each setter ends here. The far distance is
// start plus range, so it never comes before the near one: start 0 and range 0.5 give 0 and 5000.
void EWeatherFog::Apply() const {
  const eng::Color color{mColor[0], mColor[1], mColor[2], 255};
  GetSceneApplication().SetDepthFog(mEnabled, color, mStart * 10000.0f, (mStart + mRange) * 10000.0f);
}

// ---- the mesh effects ------------------------------------------------------------------------

EWeatherMeshEffect::EWeatherMeshEffect(WeatherMesh::Layout layout, int vertices, const char* technique,
                                       const char* texture0, const char* texture1)
    : mMesh(layout, vertices, technique, texture0, texture1) {}

void EWeatherMeshEffect::SetIntensity(float intensity) {
  mIntensity = Clamp(intensity, 0.0f, 1.0f);
  SetVisible(mIntensity > 0.01f);
}

// The early return means the masks are written only on a change, so mVisible has to agree with
// them from construction on.
void EWeatherMeshEffect::SetVisible(bool visible) {
  if (visible == mVisible) return;
  const uint32_t mask = visible ? kWeatherPassMask : 0u;
  mMesh.SetVisibleMask(mask);
  mMesh.SetNodeMask(mask);
  mVisible = visible;
}

// The box is 3000 on each side and centred 2000 ahead of the camera. It reaches from 1000 below
// that point to 2000 above it, so its middle, the returned mesh position, lies 500 higher.
eng::Vec3 EWeatherBoxEffect::ComputeBox(const WeatherFrame& frame) {
  const eng::Vec3 c = frame.cameraPosition + frame.cameraRotation.Column(0) * 2000.0f;
  mBoxMin = {c.x - 1500.0f, c.y - 1500.0f, c.z - 1000.0f, 1.0f};
  mBoxMax = {c.x + 1500.0f, c.y + 1500.0f, c.z + 2000.0f, 1.0f};
  return {c.x, c.y, c.z + 500.0f};
}

// A false result tells the caller to skip its particle step. The mesh is moved even when particles
// do not run, so the box keeps following the camera; UpdateFall and UpdateMeteors read this
// position and need it set first.
bool EWeatherBoxEffect::ShowInBox(const WeatherFrame& frame) {
  SetVisible(mIntensity >= 0.01f);
  if (!mVisible) return false;
  mMesh.SetPosition(ComputeBox(frame));
  return true;
}

// Particles are stored relative to a mesh that travels with the camera. When the camera moves by
// +10 in x they are shifted by -10, which keeps them in place in the world. Each call stores the
// camera, so call it once per step.
eng::Vec3 EWeatherBoxEffect::CameraDelta(const WeatherFrame& frame, bool first) {
  const eng::Vec3 previous = Xyz(mPreviousCamera);
  mPreviousCamera = {frame.cameraPosition.x, frame.cameraPosition.y, frame.cameraPosition.z, 1.0f};
  // On the first step there is no earlier camera to compare with, so the shift is zero.
  return first ? eng::Vec3{} : previous - frame.cameraPosition;
}

// ---- rain and hail ---------------------------------------------------------------------------

EWeatherPrecipitation::EWeatherPrecipitation(int drops, const char* texture, const char* splashName, int poolSize,
                                             float fallSpeed)
    : EWeatherBoxEffect(WeatherMesh::Layout::Streak, drops * 3, "weather_rain", texture),
      mPoolSize(poolSize),
      mSplashName(splashName),
      mFallSpeed(fallSpeed) {
  // The mesh is made with three vertices per drop, so the drop count and the vertex count must
  // stay in step.
  mDrops.SetSize(drops);
}

EWeatherPrecipitation::~EWeatherPrecipitation() { ReleaseSplashPool(); }

void EWeatherPrecipitation::SetVisible(bool visible) {
  // Has to be tested before the base class call, which changes mVisible. The splash pool then
  // lives as long as the effect is shown.
  if (visible == mVisible) return;
  EWeatherMeshEffect::SetVisible(visible);
  if (visible) EnsureSplashPool();
  else ReleaseSplashPool();
}

// How many pool slots are in use at this intensity: 0.25 of a pool of 100 gives 25. The minimum of
// 1 keeps the modulo in UpdateFall from dividing by zero.
int EWeatherPrecipitation::GetSplashRingLength() const {
  return std::max(1, static_cast<int>(mIntensity * static_cast<float>(mPoolSize)));
}

// Fills the whole pool up front, so a landing drop only restarts an effect. Without a particle
// manager the slots hold null, and UpdateFall checks for that.
void EWeatherPrecipitation::EnsureSplashPool() {
  if (mSplashes != nullptr) return;
  mSplashes = new ParticleEffect*[static_cast<size_t>(mPoolSize)];
  ParticleManager* particles = ParticleManager::Get();
  for (int i = 0; i < mPoolSize; ++i) {
    ParticleEffect* effect = particles != nullptr ? particles->CreateEffect(mSplashName) : nullptr;
    if (effect != nullptr) {
      // New effects are parked at once; UpdateFall activates and restarts one when a drop lands.
      effect->SetActive(false);
      effect->Stop();
    }
    mSplashes[i] = effect;
  }
}

void EWeatherPrecipitation::ReleaseSplashPool() {
  if (mSplashes == nullptr) return;
  // The pool's effects are released even while still playing. A manager already gone has
  // destroyed them with itself.
  if (ParticleManager* particles = ParticleManager::Get())
    for (int i = 0; i < mPoolSize; ++i) particles->ReleaseEffect(mSplashes[i]);
  delete[] mSplashes;
  mSplashes = nullptr;
}

// Moves every drop by one shared delta, restarts from the top those that went under the ground,
// and writes all triangles. It relies on ShowInBox having placed the mesh this frame.
void EWeatherPrecipitation::UpdateFall(const WeatherFrame& frame) {
  EnsureSplashPool();
  const bool first = !mScattered;
  const int count = mDrops.GetSize();
  if (first) {
    for (int i = 0; i < count; ++i) {
      // The first drops are scattered over a tall range and not started at the top, so the rain
      // fills the view at once instead of coming down as one sheet.
      PlaceInBox(mDrops[i].position, -2500.0f, 0.0f);
      mDrops[i].offset.x = 12.0f - static_cast<float>(BLRand15() & 7);
      mDrops[i].offset.y = 12.0f - static_cast<float>(BLRand15() & 7);
    }
    mScattered = true;
  }
  const eng::Vec3 middle = mMesh.GetPosition();
  const int active = GetActiveCount();
  // Runs once per step and before the loop, because WriteTriangle takes the colour from mColor.
  ComputeColor(frame);
  const eng::Vec4 wind = Wind(frame);
  const float dt = frame.frameTime;
  const eng::Vec3 delta =
      CameraDelta(frame, first) + eng::Vec3{wind.x * 2000.0f * dt, wind.y * 2000.0f * dt, -mFallSpeed * dt};
  const int ring = GetSplashRingLength();
  StreakVertex* vertices = mMesh.Streaks();
  for (int i = 0; i < count; ++i) {
    RainDrop& drop = mDrops[i];
    drop.position.x += delta.x;
    drop.position.y += delta.y;
    drop.position.z += delta.z;
    const eng::Vec3 world = Xyz(drop.position) + middle;
    // Drops are compared with the ground in world space, while drop.position stays relative to the
    // mesh.
    if (GroundHeight(frame, world) > world.z) {
      // One step back from the point now under the ground; the splash and the house test use this
      // position.
      const eng::Vec3 previous = world - delta;
      if (i < active && mSplashes != nullptr && mNextSplash < mPoolSize) {
        ParticleEffect* splash = mSplashes[mNextSplash];
        const bool house =
            frame.grid != nullptr && frame.grid->HasObjectInSquare(previous.x, previous.y, previous.z, 1.0f, AK_OPEN_HOUSE);
        // A splash still playing is not cut off: the drop lands without one and mNextSplash stays
        // where it is. Drops landing in an open house make none either.
        if (!house && splash != nullptr && splash->IsFinished()) {
          splash->SetPosition(previous);
          splash->SetActive(true);
          splash->Restart();
          // Also brings the index back when the intensity has dropped: from slot 80 with a ring of
          // 25, 81 % 25 continues at slot 6.
          mNextSplash = (mNextSplash + 1) % ring;
        }
      }
      // Landed drops come back in a band of 500 above the middle of the box, with new streak
      // offsets.
      PlaceInBox(drop.position, 0.0f, 500.0f);
      NewOffsets(drop.offset, -4);
    } else {
      // Only x and y wrap, so drops leaving one side enter at the other; the height is left to the
      // ground test.
      drop.position.x = Wrap(drop.position.x);
      drop.position.y = Wrap(drop.position.y);
    }
    WriteTriangle(frame, drop, vertices + 3 * i, i < active);
  }
  mMesh.SetPrimitiveCount(active);
}

EWeatherRain::EWeatherRain()
    : EWeatherPrecipitation(1000, "base:textures/weather/rainmap.tga", "rainslpash_2emit", 100, 2000.0f) {}

EWeatherRain::~EWeatherRain() {
  // The ambient channels play looped, so the ones still held have to be stopped here.
  ESoundSystem* sounds = ESoundSystem::Get();
  for (int c = 0; c < kChannels; ++c)
    if (mSoundHandles[c] != 0 && sounds != nullptr) sounds->StopLocalSample(mSoundHandles[c]);
}

void EWeatherRain::ComputeColor(const WeatherFrame& frame) {
  const float channels[3] = {frame.ambient.x, frame.ambient.y, frame.ambient.z};
  // Averages the ambient light with white, so rain stays visible in the dark: ambient 0 gives 127,
  // ambient 1 gives 255.
  for (int k = 0; k < 3; ++k) mColor[k] = ColorByte((channels[k] * 255.0f + 255.0f) / 2.0f);
  mColor[3] = 96;
}

void EWeatherRain::WriteTriangle(const WeatherFrame& frame, const RainDrop& drop, StreakVertex* v, bool active) {
  const eng::Vec4 wind = Wind(frame);
  const float x = drop.position.x, y = drop.position.y, z = drop.position.z;
  const float ox = drop.offset.x, oy = drop.offset.y;
  const uint8_t* color = active ? mColor : kClear;
  SetStreak(v[0], {x + ox, y + oy, z + 580.0f}, 0.0f, 0.0f, color);
  SetStreak(v[1], {x - ox + 4.0f, y - oy, z + 580.0f}, 1.0f, 0.0f, color);
  // The two upper corners sit 580 above the drop, and the tip is shifted by the wind over the same
  // length, so the streak leans the way the drop is blown.
  SetStreak(v[2], {x + wind.x * 580.0f, y + wind.y * 580.0f, z}, 0.5f, 1.0f, color);
}

void EWeatherRain::ComputeChannelValues(float rain, float hail, float wind, float storm, float snow,
                                        float values[kChannels]) {
  // The lower bound belongs to the band and the upper one to the next, so at most one channel of
  // the rain and one of the hail is on: 0.33 is the middle band.
  auto band = [](float v, float low, float high) { return v >= low && v < high ? 1.0f : 0.0f; };
  values[0] = band(rain, 0.01f, 0.33f);
  values[1] = band(rain, 0.33f, 0.66f);
  values[2] = rain >= 0.66f ? 1.0f : 0.0f;
  values[3] = band(hail, 0.01f, 0.33f);
  values[4] = band(hail, 0.33f, 0.66f);
  values[5] = hail >= 0.66f ? 1.0f : 0.0f;
  // Ramps from 0 at 0.4 to 1 at 0.8; a wind of 0.6 gives 0.5.
  const float w = std::clamp((wind - 0.4f) / 0.4f, 0.0f, 1.0f);
  const float s = std::clamp((storm - 0.4f) / 0.4f, 0.0f, 1.0f);
  const float n = std::clamp((snow - 0.4f) / 0.4f, 0.0f, 1.0f);
  // These three split the wind's share w between them and always add up to it. With w = 1, storm
  // 0.6 and no snow, they are 0.5, 0.5 and 0. Without wind, storm and snow make no sound.
  values[6] = w * (1.0f - s);
  values[7] = w * s * (1.0f - n);
  values[8] = w * s * n;
}

void EWeatherRain::UpdateSoundChannels(const WeatherFrame& frame) {
  float values[kChannels];
  ComputeChannelValues(mIntensity, frame.hail != nullptr ? frame.hail->GetIntensity() : 0.0f,
                       frame.wind != nullptr ? frame.wind->GetStrength() : 0.0f,
                       frame.storm != nullptr ? frame.storm->GetIntensity() : 0.0f,
                       frame.snow != nullptr ? frame.snow->GetIntensity() : 0.0f, values);
  ESoundSystem* sounds = ESoundSystem::Get();
  ASoundRegistry* registry = ASoundRegistry::Get();
  // Volumes change by 0.3 a second, so a full fade to the highest target of 0.4 takes about 1.3
  // seconds.
  const float step = 0.3f * frame.frameTime;
  for (int c = 0; c < kChannels; ++c) {
    const float target = values[c] * 0.4f;
    float& volume = mSoundVolumes[c];
    int& handle = mSoundHandles[c];
    // The exact comparison works because the fade below is limited by min and max and so lands on
    // the target itself.
    if (target == volume) continue;
    bool started = false;
    if (target > 0.001f && handle == 0) {
      char16_t name[40];
      ChannelSoundName(c, name);
      // A handle of 0 means nothing is playing. After a failed start the volume begins again from
      // 0, and later frames try again while it is short of its target.
      handle = sounds != nullptr ? sounds->PlayLocalSample2D(name, true) : 0;
      volume = 0.0f;
      // Protects a sample in the frame it starts. At a frame time of 2 ms the first step is
      // 0.0006, under the 0.001 limit below, and without the flag the sample would be stopped
      // again at once.
      started = true;
    }
    volume = target > volume ? std::min(target, volume + step) : std::max(target, volume - step);
    if (handle == 0) continue;
    if (volume > 0.001f || started) {
      if (registry != nullptr) {
        registry->SetSampleVolume(handle, volume);
        if (started) registry->UpdateVolume(handle);
      }
    } else {
      // Stopped only once it has faded out. Clearing the handle lets the channel start a new
      // sample when its target rises again.
      if (sounds != nullptr) sounds->StopLocalSample(handle);
      handle = 0;
      volume = 0.0f;
    }
  }
}

void EWeatherRain::Update(const WeatherFrame& frame) {
  // Comes before the visibility test, as these channels also carry hail, wind, storm and snow,
  // which must be heard without rain, and a rain sound has to fade out after the rain is hidden.
  if (frame.sessionExists && !frame.paused) UpdateSoundChannels(frame);
  if (ShowInBox(frame) && frame.ParticlesRun()) UpdateFall(frame);
}

EWeatherHail::EWeatherHail()
    : EWeatherPrecipitation(400, "base:textures/hailmap.tga", "hailsplash_2emit", 200, 5000.0f) {}

void EWeatherHail::ComputeColor(const WeatherFrame& frame) {
  const float channels[3] = {frame.ambient.x, frame.ambient.y, frame.ambient.z};
  const float tint[3] = {0.7f, 0.8f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    const float bright = static_cast<float>(ColorByte((channels[k] * 255.0f + 255.0f) / 2.0f));
    // Shifts the rain's brightness towards blue: full ambient gives 178, 204, 255.
    mColor[k] = ColorByte(bright * tint[k]);
  }
  mColor[3] = 128;
}

void EWeatherHail::WriteTriangle(const WeatherFrame& frame, const RainDrop& drop, StreakVertex* v, bool active) {
  const eng::Vec3 p = Xyz(drop.position);
  const uint8_t* color = active ? mColor : kClear;
  // The triangle is spanned by the camera's own side and up axes, so the hailstone faces the
  // viewer from every angle.
  SetStreak(v[0], p + frame.cameraRotation.Column(1) * 16.0f, 1.0f, 0.0f, color);
  SetStreak(v[1], p + frame.cameraRotation.Column(2) * 16.0f, 0.0f, 1.0f, color);
  SetStreak(v[2], p, 0.0f, 0.0f, color);
}

void EWeatherHail::Update(const WeatherFrame& frame) {
  if (ShowInBox(frame) && frame.ParticlesRun()) UpdateFall(frame);
}

// ---- meteors ---------------------------------------------------------------------------------

EWeatherMeteor::EWeatherMeteor()
    : EWeatherBoxEffect(WeatherMesh::Layout::Streak, kMeteors * 3, "weather_meteor", "base:textures/weather/meteor.tga") {
  mMeteors.SetSize(kMeteors);
}

// The size is drawn before the drift because larger meteors fall faster: size 2 falls at 3600.
// `first` spreads them over the height of the box; later ones start above its middle.
void EWeatherMeteor::Respawn(SnowFlake& meteor, bool first) {
  meteor.position.x = BLRand15Range(-kBoxHalf, kBoxHalf);
  meteor.position.y = BLRand15Range(-kBoxHalf, kBoxHalf);
  meteor.size = BLRand15Range(1.0f, 3.0f);
  meteor.drift.x = BLRand15Range(-1200.0f, 1200.0f);
  meteor.drift.y = BLRand15Range(-1200.0f, 1200.0f);
  meteor.drift.z = -1800.0f * meteor.size;
  meteor.position.z = first ? BLRand15Range(-2500.0f, 0.0f) : BLRand15Range(0.0f, 500.0f);
}

void EWeatherMeteor::UpdateMeteors(const WeatherFrame& frame) {
  const bool first = !mScattered;
  if (first) {
    for (int i = 0; i < kMeteors; ++i) Respawn(mMeteors[i], true);
    mScattered = true;
  }
  const int active = static_cast<int>(mIntensity * static_cast<float>(kMeteors));
  const eng::Vec3 cam = CameraDelta(frame, first);
  const eng::Vec3 middle = mMesh.GetPosition();
  const eng::Vec3 forward = frame.cameraRotation.Column(0);
  StreakVertex* v = mMesh.Streaks();
  for (int i = 0; i < kMeteors; ++i) {
    SnowFlake& m = mMeteors[i];
    const eng::Vec3 velocity = Xyz(m.drift);
    // Each meteor keeps its own velocity from Respawn; the wind has no part in it.
    const eng::Vec3 p = Xyz(m.position) + cam + velocity * frame.frameTime;
    m.position = {p.x, p.y, p.z, 1.0f};
    const eng::Vec3 world = p + middle;
    // A meteor sinks 1000 below the ground before it restarts, so its tail is gone from sight by
    // then: the longest is 8 * 36 * 3 = 864.
    if (GroundHeight(frame, world) - 1000.0f > world.z) {
      Respawn(m, false);
    } else {
      m.position.x = Wrap(m.position.x);
      m.position.y = Wrap(m.position.y);
    }
    const eng::Vec3 at = Xyz(m.position);
    // Points back along the flight. The drift always has a downward part of at least 1800, so
    // there is a length to normalize.
    const eng::Vec3 back = (Xyz(m.drift) * -1.0f).Normalized();
    // At right angles to both the flight and the view direction, which turns the flat of the
    // triangle towards the camera.
    const eng::Vec3 side = back.Cross(forward * -1.0f).Normalized();
    const float length = 36.0f * m.size;
    const uint8_t* color = i < active ? kWhite : kClear;
    SetStreak(v[3 * i], at + side * length, 2.0f, 1.0f, color);
    SetStreak(v[3 * i + 1], at + back * (8.0f * length), 0.0f, -1.0f, color);
    SetStreak(v[3 * i + 2], at, 0.0f, 1.0f, color);
  }
  mMesh.SetPrimitiveCount(active);
}

void EWeatherMeteor::Update(const WeatherFrame& frame) {
  if (ShowInBox(frame) && frame.ParticlesRun()) UpdateMeteors(frame);
}

// ---- snow ------------------------------------------------------------------------------------

EWeatherSnow::EWeatherSnow()
    : EWeatherMeshEffect(WeatherMesh::Layout::Streak, kFlakes * 3, "weather_snow", "base:textures/weather/snowmap.dds") {
  mFlakes.SetSize(kFlakes);
}

void EWeatherSnow::SetDriftSpeed(float speed) { mDriftSpeed = Clamp(speed, 0.0f, 1.0f); }

void EWeatherSnow::UpdateFlakes(const WeatherFrame& frame) {
  if (frame.freezeKey) return;
  if (mIntensity < 0.02f) {
    mMesh.SetVisibleMask(0);
    return;
  }
  if (mMesh.GetVisibleMask() == 0) mMesh.SetVisibleMask(0xFFFFFFFFu);
  const bool first = !mScattered;
  if (first) {
    for (int i = 0; i < kFlakes; ++i) {
      SnowFlake& f = mFlakes[i];
      PlaceInBox(f.position, -4000.0f, 0.0f);
      NewOffsets(f.offset, -3);
      float p = 0.0f, q = 0.0f;
      // Draws again until the pair lies in the unit circle, so the sideways drift favours no
      // direction and its speed stays within 500.
      do {
        p = BLRand15Range(-1.0f, 1.0f);
        q = BLRand15Range(-1.0f, 1.0f);
      } while (p * p + q * q > 1.0f);
      f.drift = {p * 500.0f, q * 500.0f, BLRand15Range(-1.0f, 1.0f), 1.0f};
      f.size = BLRand15Range(1.5f, 3.0f);
    }
    mScattered = true;
  }
  // The same camera shift as in EWeatherBoxEffect::CameraDelta, which this class does not inherit.
  const eng::Vec3 previous = Xyz(mPreviousCamera);
  mPreviousCamera = {frame.cameraPosition.x, frame.cameraPosition.y, frame.cameraPosition.z, 1.0f};
  const eng::Vec3 cam = first ? eng::Vec3{} : previous - frame.cameraPosition;
  const float dt = frame.frameTime;
  const eng::Vec4 wind = Wind(frame);
  const eng::Vec3 delta = cam + eng::Vec3{wind.x * 800.0f * dt, wind.y * 800.0f * dt, -300.0f * dt};
  const int active = static_cast<int>(mIntensity * static_cast<float>(kFlakes));
  StreakVertex* v = mMesh.Streaks();
  for (int i = 0; i < kFlakes; ++i) {
    SnowFlake& f = mFlakes[i];
    // The shared movement comes from camera, wind and fall; the flake's own drift is scaled by
    // mDriftSpeed, so at 0 all flakes move alike.
    const eng::Vec3 p = Xyz(f.position) + delta + Xyz(f.drift) * (dt * mDriftSpeed);
    f.position = {p.x, p.y, p.z, 1.0f};
    // The height relative to the mesh alone decides; snow does not ask for the ground.
    if (f.position.z < -2000.0f) {
      PlaceInBox(f.position, -4000.0f, 0.0f);
      NewOffsets(f.offset, -3);
    } else {
      f.position.x = Wrap(f.position.x);
      f.position.y = Wrap(f.position.y);
    }
    const float s = f.size, x = f.position.x, y = f.position.y, z = f.position.z;
    const float ox = f.offset.x * s, oy = f.offset.y * s;
    const uint8_t* color = i < active ? kWhite : kClear;
    SetStreak(v[3 * i], {x + ox, y + oy, z + 15.0f * s}, 0.0f, 1.0f, color);
    SetStreak(v[3 * i + 1], {x - ox, y - oy, z + 15.0f * s}, 1.0f, 1.0f, color);
    SetStreak(v[3 * i + 2], {x + ox, y + oy, z}, 0.5f, 0.0f, color);
  }
  mMesh.SetPrimitiveCount(active);
}

void EWeatherSnow::Update(const WeatherFrame& frame) {
  SetVisible(mIntensity >= 0.01f);
  if (!mVisible) return;
  if (frame.ParticlesRun()) UpdateFlakes(frame);
  // Set after the flakes, which is possible because UpdateFlakes never reads the mesh position. It
  // also runs while the particles stand still, so the snow stays with the camera.
  mMesh.SetPosition(frame.cameraPosition + frame.cameraRotation.Column(0) * 2000.0f + eng::Vec3{0.0f, 0.0f, 500.0f});
}

// ---- sand storm ------------------------------------------------------------------------------

EWeatherSandStorm::EWeatherSandStorm()
    : EWeatherMeshEffect(WeatherMesh::Layout::Dust, 4, "weather_storm", "base:textures/weather/dustmap_layer0.tga",
                         "base:textures/weather/dustmap_layer1.tga") {
  // Visible from the start: the first update hides it unless it has an intensity.
  mVisible = true;
  // The masks are written directly: with mVisible already true, SetVisible(true) would return
  // without touching them.
  mMesh.SetVisibleMask(kWeatherPassMask);
  mMesh.SetNodeMask(kWeatherPassMask);
  mMesh.SetPrimitiveCount(2);
}

void EWeatherSandStorm::SetLayerSpeed(float speed) { mLayerSpeed = Clamp(speed, 1.0f, 3.0f); }

bool EWeatherSandStorm::SerializeTo(BLArchive& archive) {
  archive.WriteFloat(mIntensity);
  return true;
}

bool EWeatherSandStorm::SerializeFrom(BLArchive& archive) {
  float intensity = 0.0f;
  archive.ReadFloat(intensity);
  // Clamped as the setter does: a stored value above 1 would overflow the vertex alpha.
  mIntensity = Clamp(intensity, 0.0f, 1.0f);
  return true;
}

// Scrolls both dust layers with the wind, then casts the four corners of the view onto the
// horizontal plane at z = -600, so that one quad covers what the camera sees of it.
void EWeatherSandStorm::UpdateQuad(const WeatherFrame& frame) {
  const eng::Vec4 wind = Wind(frame);
  const float wx = wind.x * frame.frameTime, wy = wind.y * frame.frameTime;
  // The texture offset runs against the wind, which makes the pattern drift with it. The second
  // layer moves mLayerSpeed times as fast.
  mLayer0.x -= 0.4f * wx;
  mLayer0.y -= 0.4f * wy;
  mLayer1.x -= 0.4f * mLayerSpeed * wx;
  mLayer1.y -= 0.4f * mLayerSpeed * wy;
  for (eng::Vec4* layer : {&mLayer0, &mLayer1}) {
    // Keeps the offsets small, so a long storm does not wear down their float precision.
    layer->x = Frac(layer->x);
    layer->y = Frac(layer->y);
  }
  // The field of view is a full angle in degrees; dividing by 360 halves it and converts it in one
  // go. 90 degrees gives tan 45 = 1.
  const float tx = std::tan(frame.fovX * eng::kPi / 360.0f);
  const float ty = std::tan(frame.fovY * eng::kPi / 360.0f);
  // The two upper corners come first; the alpha below depends on this order through k < 2.
  const eng::Vec3 corners[4] = {{1.0f, -tx, ty}, {1.0f, tx, ty}, {1.0f, -tx, -ty}, {1.0f, tx, -ty}};
  const eng::Vec3 P = frame.cameraPosition;
  uint8_t color[4];
  const float channels[3] = {frame.ambient.x, frame.ambient.y, frame.ambient.z};
  // Lifts the ambient colour a fifth of the way to white: 0.5 gives 127.5 + 25.5 = 153.
  for (int k = 0; k < 3; ++k) color[k] = ColorByte(channels[k] * 255.0f + (255.0f - channels[k] * 255.0f) * 0.2f);
  DustVertex* v = mMesh.Dust();
  for (int k = 0; k < 4; ++k) {
    eng::Vec3 dir = (frame.cameraRotation * corners[k]).Normalized();
    // A ray at or above the horizon would never meet the plane, so it is bent slightly downwards.
    // This also keeps the division by dir.z away from zero.
    if (dir.z > -0.02f) {
      dir.z = -0.02f;
      dir = dir.Normalized();
    }
    // Solves P.z + t * dir.z = -600 for t: a camera at 400 looking along dir.z = -0.5 gives t =
    // 2000.
    const eng::Vec3 point = P + dir * (-(P.z + 600.0f) / dir.z);
    DustVertex& out = v[k];
    out.x = point.x;
    out.y = point.y;
    out.z = point.z;
    // Texture coordinates come from the world position, so the dust does not slide along with the
    // camera. This layer spans 2000 units per repeat, the second about 1430.
    out.u0 = point.x * 0.0005f + mLayer0.x;
    out.v0 = point.y * 0.0005f + mLayer0.y;
    out.u1 = point.x * 0.0007f + mLayer1.x;
    out.v1 = point.y * 0.0007f + mLayer1.y;
    out.r = color[0];
    out.g = color[1];
    out.b = color[2];
    // The far edge is fainter than the near one: intensity 0.5 gives 100 and 127.
    out.a = static_cast<uint8_t>(static_cast<int>(mIntensity * (k < 2 ? 200.0f : 255.0f)));
  }
  // The vertices are already in world coordinates, so the mesh itself has to sit at the origin.
  mMesh.SetPosition({});
  mMesh.SetPrimitiveCount(2);
}

void EWeatherSandStorm::Update(const WeatherFrame& frame) {
  SetVisible(mIntensity >= 0.01f);
  if (mVisible) UpdateQuad(frame);
}

// ---- lightning -------------------------------------------------------------------------------

EWeatherLightning::EWeatherLightning() { SetBrightness(0.0f); }

bool EWeatherLightning::SerializeTo(BLArchive& archive) {
  archive.WriteFloat(mIntensity);
  archive.WriteBool(mFlashActive);
  // The tick count is stored by its 32 bits and cast back on reading. SerializeFrom must read the
  // four values in this same order.
  archive.WriteInt32(static_cast<int32_t>(mFlashStart));
  archive.WriteInt32(mFlashDuration);
  return true;
}

bool EWeatherLightning::SerializeFrom(BLArchive& archive) {
  float intensity = 0.0f;
  bool active = false;
  int32_t start = 0;
  int32_t duration = 0;
  archive.ReadFloat(intensity);
  archive.ReadBool(active);
  archive.ReadInt32(start);
  archive.ReadInt32(duration);
  mIntensity = WeatherFinite(intensity);
  mFlashActive = active;
  mFlashStart = static_cast<uint32_t>(start);
  mFlashDuration = duration;
  return true;
}

void EWeatherLightning::SetBrightness(float brightness) {
  mBrightness = brightness;
  GetSceneApplication().SetLightningBrightness(brightness);
}

// The default duration is put back because a random flash in Update sets none, and would otherwise
// take over the length last given to Flash.
void EWeatherLightning::EndFlash() {
  mFlashActive = false;
  mFlashDuration = kDefaultFlashDuration;
}

void EWeatherLightning::SetIntensity(float intensity) {
  mIntensity = Clamp(intensity, 0.0f, 1.0f);
  SetEnabled(mIntensity > 0.01f);
}

void EWeatherLightning::SetEnabled(bool enabled) {
  if (enabled == mEnabled) return;
  mEnabled = enabled;
  // A running flash has to be ended here, since Update returns early while disabled and would
  // leave the scene bright.
  if (!enabled) {
    mFlashActive = false;
    SetBrightness(0.0f);
  }
}

// Starts a flash of the given length without thunder. Update derives the enabled state from the
// intensity, so the flash lasts only while that is at least 0.01.
void EWeatherLightning::Flash(int32_t duration) {
  mEnabled = true;
  mFlashActive = true;
  mFlashStart = GetSceneApplication().GetTickCount();
  mFlashDuration = duration;
}

void EWeatherLightning::Update(const WeatherFrame& frame) {
  const bool enabled = mIntensity >= 0.01f;
  if (enabled != mEnabled) {
    mEnabled = enabled;
    if (!enabled) {
      mFlashActive = false;
      SetBrightness(0.0f);
    }
  }
  if (!mEnabled) return;
  if (mFlashActive) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 32. A start later than now, possible after loading, comes out negative and ends the flash.
    const int32_t elapsed = static_cast<int32_t>(frame.now - mFlashStart);
    if (elapsed < 0 || elapsed >= mFlashDuration) EndFlash();
  } else if (mIntensity > 0.01f && frame.ParticlesRun()) {
    const int r = BLRand15();
    // At intensity 1 the limit is 327.67, met by 328 of the 32768 values, so about one frame in a
    // hundred starts a flash. The chance is per frame, not per second.
    if (mIntensity * 32767.0f / 100.0f > static_cast<float>(r)) {
      mFlashActive = true;
      mFlashStart = frame.now;
      ESoundSystem* sounds = ESoundSystem::Get();
      if (frame.sessionExists && sounds != nullptr) {
        const char16_t* thunder =
            BLRand15() % 2 == 0 ? u"mod:Audio/Ambient/Thunder01.wav" : u"mod:Audio/Ambient/Thunder02.wav";
        const int handle = sounds->PlayLocalSample2D(thunder, false);
        if (handle != 0)
          if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->SetSampleVolume(handle, 0.4f);
      }
    }
  }
  // A flash of no length (a damaged savegame) ends instead of dividing by its duration.
  if (mFlashActive && mFlashDuration <= 0) EndFlash();
  if (mFlashActive) {
    const float x = std::clamp(static_cast<float>(static_cast<int32_t>(frame.now - mFlashStart)) /
                                   static_cast<float>(mFlashDuration),
                               0.0f, 1.0f);
    // The flash starts at 10 and fades evenly to 0: 100 ticks into a flash of 400, x is 0.25 and
    // the brightness 7.5.
    SetBrightness((1.0f - x) * 10.0f);
  } else {
    SetBrightness(0.0f);
  }
}
