// The weather of the scene: rain with its splashes and the ambient weather sounds, hail, a
// meteor shower, snow, the sand storm's dust layer, the depth fog's settings, lightning with
// thunder, and the wind that drives them. Each effect follows one intensity; rain, hail, meteors
// and snow are particle clouds in a box that follows the camera, written into their dynamic
// meshes (game/scene/weather_mesh.h) every frame and drawn by the weather pass.
//
// The scene owns one of each and advances them once per frame with a WeatherFrame it fills from
// the application (game/scene/scene_seams.h). Everything runs on the main thread.
#pragma once

#include <cstdint>

#include "baselib/array.h"
#include "engine/color.h"
#include "engine/math.h"
#include "game/scene/weather_mesh.h"

class BLArchive;
class ParticleEffect;
class SceneGrid;
class EWeatherHail;
class EWeatherSnow;
class EWeatherSandStorm;
class EWeatherWind;

// What one frame of the weather sees of the world.
struct WeatherFrame {
  float frameTime = 0.0f;      // seconds
  uint32_t now = 0;            // monotonic milliseconds
  eng::Vec3 cameraPosition;
  eng::Mat3 cameraRotation;    // columns forward, left, up
  float fovX = 90.0f;          // the main view's final field of view, degrees
  float fovY = 60.0f;
  eng::Vec3 ambient{0.5f, 0.5f, 0.5f};  // the renderer's global ambient colour, 0..1
  bool sessionExists = false;  // a game session runs
  bool paused = false;         // ... and is paused
  bool freezeKey = false;      // the Insert key is held (the snow stands still)
  SceneGrid* grid = nullptr;   // ground heights and houses; none: the ground is far below
  const EWeatherWind* wind = nullptr;
  // The other effects the rain's sound channels listen to.
  const EWeatherHail* hail = nullptr;
  const EWeatherSnow* snow = nullptr;
  const EWeatherSandStorm* storm = nullptr;

  // Particles move unless a paused session holds them.
  bool ParticlesRun() const { return !sessionExists || !paused; }
};

// A value from outside (maps, savegames, scripts): not a number or infinite becomes 0.
float WeatherFinite(float value);

// Rain drops and hail stones.
struct RainDrop {
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};  // streak offset x, y
};

// Snow flakes and meteors (drift is a meteor's velocity, size its speed factor).
struct SnowFlake {
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 drift{0.0f, 0.0f, 0.0f, 1.0f};
  float size = 0.0f;
};

class EWeatherWind {
 public:
  // Clamped to [0, 1].
  void SetStrength(float strength);
  // Wrapped into [0, 360).
  void SetDirection(float degrees);
  float GetStrength() const { return mStrength; }
  float GetDirection() const { return mDirection; }
  // (s cos a, s sin a, 0, 1).
  eng::Vec4 GetVector() const;

 private:
  float mStrength = 0.04f;
  float mDirection = 0.0f;
};

// The settings of the renderer's linear depth fog; every change is applied at once.
class EWeatherFog {
 public:
  // Clamped to [0, 2]: on above 0.005, start 0, range 0.5 / intensity (at most 10).
  void SetIntensity(float intensity);
  void SetEnabled(bool enabled);
  void SetStart(float start);  // [0, 10]
  void SetRange(float range);  // [0, 10]
  // Index 0 to 2 (R, G, B); others are ignored / read 0.
  void SetColorComponent(int index, uint8_t value);
  uint8_t GetColorComponent(int index) const;
  // Passes the values to the renderer: start and end are the factors × 10000.
  void Apply() const;
  void Update() {}

  float GetIntensity() const { return mIntensity; }
  bool IsEnabled() const { return mEnabled; }
  float GetStart() const { return mStart; }
  float GetRange() const { return mRange; }

 private:
  float mIntensity = 0.0f;
  uint8_t mColor[3] = {255, 255, 255};
  float mStart = 0.0f;
  float mRange = 1.0f;
  bool mEnabled = false;
};

// The part every mesh effect shares: its mesh, intensity and visible flag.
class EWeatherMeshEffect {
 public:
  EWeatherMeshEffect(WeatherMesh::Layout layout, int vertices, const char* technique, const char* texture0,
                     const char* texture1 = "");
  virtual ~EWeatherMeshEffect() = default;
  EWeatherMeshEffect(const EWeatherMeshEffect&) = delete;
  EWeatherMeshEffect& operator=(const EWeatherMeshEffect&) = delete;

  // Clamped to [0, 1]; shows the effect above 0.01.
  void SetIntensity(float intensity);
  float GetIntensity() const { return mIntensity; }
  // Shows (mask of the weather pass) or hides (mask 0) the mesh; nothing when already so.
  virtual void SetVisible(bool visible);
  bool IsVisible() const { return mVisible; }
  WeatherMesh& GetMesh() { return mMesh; }
  const WeatherMesh& GetMesh() const { return mMesh; }

 protected:
  WeatherMesh mMesh;
  float mIntensity = 0.0f;
  bool mVisible = false;
};

// The box of rain, hail and meteors around the point 2000 units ahead of the camera, and the
// camera compensation that keeps a cloud in place in the world.
class EWeatherBoxEffect : public EWeatherMeshEffect {
 public:
  using EWeatherMeshEffect::EWeatherMeshEffect;
  const eng::Vec4& GetBoxMin() const { return mBoxMin; }
  const eng::Vec4& GetBoxMax() const { return mBoxMax; }

 protected:
  // Box corners from the camera; answers the box middle.
  eng::Vec3 ComputeBox(const WeatherFrame& frame);
  // previous camera − camera (0 on the first step), and the camera becomes the previous one.
  eng::Vec3 CameraDelta(const WeatherFrame& frame, bool first);
  // Visibility from the intensity (at least 0.01), then the box and the mesh at its middle;
  // answers whether the effect is shown.
  bool ShowInBox(const WeatherFrame& frame);

  eng::Vec4 mBoxMin{3.402823466e+38f, 3.402823466e+38f, 3.402823466e+38f, 1.0f};
  eng::Vec4 mBoxMax{-3.402823466e+38f, -3.402823466e+38f, -3.402823466e+38f, 1.0f};
  eng::Vec4 mPreviousCamera{0.0f, 0.0f, 0.0f, 1.0f};
  bool mScattered = false;
};

// Rain and hail: drops falling in the box with splash effects where they land.
class EWeatherPrecipitation : public EWeatherBoxEffect {
 public:
  ~EWeatherPrecipitation() override;
  void SetVisible(bool visible) override;
  // The splash pool (null while hidden) and its ring.
  ParticleEffect* const* GetSplashPool() const { return mSplashes; }
  int GetSplashPoolSize() const { return mPoolSize; }
  int GetNextSplash() const { return mNextSplash; }
  // The ring's length for the current intensity.
  int GetSplashRingLength() const;
  const BLArray<RainDrop>& GetDrops() const { return mDrops; }
  // Active drops for the current intensity.
  int GetActiveCount() const { return static_cast<int>(mIntensity * static_cast<float>(mDrops.GetSize())); }

 protected:
  EWeatherPrecipitation(int drops, const char* texture, const char* splashName, int poolSize, float fallSpeed);
  void UpdateFall(const WeatherFrame& frame);
  void EnsureSplashPool();
  void ReleaseSplashPool();
  // The drop's triangle relative to the box middle.
  virtual void WriteTriangle(const WeatherFrame& frame, const RainDrop& drop, StreakVertex* v, bool active) = 0;
  // The colour of active drops from the ambient colour.
  virtual void ComputeColor(const WeatherFrame& frame) = 0;

  BLArray<RainDrop> mDrops;
  ParticleEffect** mSplashes = nullptr;
  int mPoolSize;
  int mNextSplash = 0;
  const char* mSplashName;
  float mFallSpeed;
  uint8_t mColor[4] = {0, 0, 0, 0};
};

class EWeatherRain : public EWeatherPrecipitation {
 public:
  static constexpr int kChannels = 9;
  EWeatherRain();
  ~EWeatherRain() override;
  // The sound channels, then visibility, the box and the drop step.
  void Update(const WeatherFrame& frame);

  // The value (0 to 1) of each ambient weather channel for these intensities.
  static void ComputeChannelValues(float rain, float hail, float wind, float storm, float snow,
                                   float values[kChannels]);
  int GetSoundHandle(int channel) const { return mSoundHandles[channel]; }
  float GetSoundVolume(int channel) const { return mSoundVolumes[channel]; }

 private:
  void UpdateSoundChannels(const WeatherFrame& frame);
  void WriteTriangle(const WeatherFrame& frame, const RainDrop& drop, StreakVertex* v, bool active) override;
  void ComputeColor(const WeatherFrame& frame) override;

  int mSoundHandles[kChannels] = {};
  float mSoundVolumes[kChannels] = {};
};

class EWeatherHail : public EWeatherPrecipitation {
 public:
  EWeatherHail();
  void Update(const WeatherFrame& frame);

 private:
  void WriteTriangle(const WeatherFrame& frame, const RainDrop& drop, StreakVertex* v, bool active) override;
  void ComputeColor(const WeatherFrame& frame) override;
};

class EWeatherMeteor : public EWeatherBoxEffect {
 public:
  static constexpr int kMeteors = 20;
  EWeatherMeteor();
  void Update(const WeatherFrame& frame);
  const BLArray<SnowFlake>& GetMeteors() const { return mMeteors; }

 private:
  void Respawn(SnowFlake& meteor, bool first);
  void UpdateMeteors(const WeatherFrame& frame);

  BLArray<SnowFlake> mMeteors;
};

class EWeatherSnow : public EWeatherMeshEffect {
 public:
  static constexpr int kFlakes = 1000;
  EWeatherSnow();
  void Update(const WeatherFrame& frame);
  // Clamped to [0, 1].
  void SetDriftSpeed(float speed);
  float GetDriftSpeed() const { return mDriftSpeed; }
  const BLArray<SnowFlake>& GetFlakes() const { return mFlakes; }

 private:
  void UpdateFlakes(const WeatherFrame& frame);

  float mDriftSpeed = 0.2f;
  BLArray<SnowFlake> mFlakes;
  eng::Vec4 mPreviousCamera{0.0f, 0.0f, 0.0f, 1.0f};
  bool mScattered = false;
};

class EWeatherSandStorm : public EWeatherMeshEffect {
 public:
  EWeatherSandStorm();
  virtual bool SerializeTo(BLArchive& archive);
  // Reads the intensity, clamped as the setter clamps it.
  virtual bool SerializeFrom(BLArchive& archive);
  void Update(const WeatherFrame& frame);
  // Clamped to [1, 3].
  void SetLayerSpeed(float speed);
  float GetLayerSpeed() const { return mLayerSpeed; }
  const eng::Vec4& GetLayerOffset(int layer) const { return layer == 0 ? mLayer0 : mLayer1; }

 private:
  void UpdateQuad(const WeatherFrame& frame);

  float mLayerSpeed = 2.0f;
  eng::Vec4 mLayer0{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mLayer1{0.0f, 0.0f, 0.0f, 1.0f};
};

class EWeatherLightning {
 public:
  static constexpr int32_t kDefaultFlashDuration = 150;
  EWeatherLightning();
  virtual ~EWeatherLightning() = default;
  virtual bool SerializeTo(BLArchive& archive);
  virtual bool SerializeFrom(BLArchive& archive);

  // Clamped to [0, 1]; enabled above 0.01.
  void SetIntensity(float intensity);
  void SetEnabled(bool enabled);
  // A flash of this many milliseconds starting now, by the application's tick count (no thunder).
  void Flash(int32_t duration);
  void Update(const WeatherFrame& frame);

  float GetIntensity() const { return mIntensity; }
  bool IsEnabled() const { return mEnabled; }
  bool IsFlashActive() const { return mFlashActive; }
  uint32_t GetFlashStart() const { return mFlashStart; }
  int32_t GetFlashDuration() const { return mFlashDuration; }
  // The brightness the last update gave the application.
  float GetBrightness() const { return mBrightness; }

 private:
  void SetBrightness(float brightness);
  void EndFlash();

  float mIntensity = 0.0f;
  bool mFlashActive = false;
  uint32_t mFlashStart = 0;
  bool mEnabled = false;
  int32_t mFlashDuration = kDefaultFlashDuration;
  float mBrightness = 0.0f;
};
