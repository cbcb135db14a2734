// The records and helpers that mission scripts use beside the EMission services: the end
// statistics with rating, points and medal, the camera flight a mission embeds, the traffic hold
// at a trigger, and the two random helpers on the game's 15-bit generator. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"

class BLArchive;
class BLCVar;
class EGenericObject;

// Whether the current edition's mission with the new fire drone opens the drone's help page once
// (saved; a new campaign of the current edition sets it again).
extern BLCVar zq_showFireDroneHint;

// What the success screen shows, filled by EMission::GetEndStatistics.
struct EMissionEndStatistics {
  // Mean of the injuries and deaths ratings (0 to 1).
  float personsRating = 0.0f;
  // Mean of the burnt houses, vehicles and objects ratings (0 to 1).
  float damageRating = 0.0f;
  float timeRating = 0.0f;
  // Weighted sum of the ratings times the mission's rating factor, rounded to 4 decimals.
  float totalRating = 0.0f;
  // Play time in minutes (ticks / 1200).
  float minutes = 0.0f;
  int32_t points = 0;
  // 0 none, 1 gold, 2 silver, 3 bronze.
  int32_t medal = 0;
};

namespace mission_scoring {

// The map's scoring record, by the editor's index.
inline constexpr int kValues = 26;
inline constexpr int kInjMin = 0, kInjMax = 1, kInjFac = 2;
inline constexpr int kDeathMin = 3, kDeathMax = 4, kDeathFac = 5;
inline constexpr int kBurntHMin = 6, kBurntHMax = 7, kBurntHFac = 8;
inline constexpr int kBurntVMin = 9, kBurntVMax = 10, kBurntVFac = 11;
inline constexpr int kBurntOMin = 12, kBurntOMax = 13, kBurntOFac = 14;
inline constexpr int kTimeMin = 15, kTimeMax = 16, kTimeFac = 17;
inline constexpr int kMedalBr = 21, kMedalSi = 22, kMedalGo = 23;
// Simulation ticks in a minute of play.
inline constexpr float kTicksPerMinute = 1200.0f;

// The counts the statistics rate.
struct Counts {
  int32_t injuries = 0;
  int32_t deaths = 0;
  int32_t burntHouses = 0;
  int32_t burntVehicles = 0;
  int32_t burntObjects = 0;
  float minutes = 0.0f;
};

// One criterion: 1 − (v − lo) / d clamped to 0..1, d = hi − lo (1 when below 1); 1 without weight.
float RateCriterion(float value, int32_t lo, int32_t hi, int32_t weight);
// The whole statistics of the counts under the scoring record and the rating factor.
EMissionEndStatistics Compute(const int32_t (&scoring)[kValues], const Counts& counts, float ratingFactor);
// The comment band of a total rating: 1 (0.9 and above) to 5 (below 0.3).
int32_t CommentBand(float totalRating);

}  // namespace mission_scoring

// A camera flight a mission embeds as a member: the base name of its camera points, a skip
// switch, a free flag and the two flight values in metres.
class EMissionCameraFlight {
 public:
  EMissionCameraFlight() = default;
  virtual ~EMissionCameraFlight() = default;

  // Unless skipped: with `withCutscene` the running mission's BeginCutscene(0), the mouse cursor
  // hidden, and the scene's flight through the points named after `path` with both values in
  // world units (× 50).
  void Start(bool withCutscene);
  // The stored form: string path, float value1, byte skip, byte flag, float value2. Answer
  // whether the archive is still good.
  virtual bool Write(BLArchive& archive);
  virtual bool Read(BLArchive& archive);

  static constexpr float kWorldUnitsPerMetre = 50.0f;

  BLString path;
  bool skip = false;
  bool flag = false;
  float value1 = 1.0f;
  float value2 = 0.0f;
};

// Holds civil vehicles at a trigger: each waits once when it enters, and again only after it
// was away for longer than the hold time (a vehicle inside a trigger is reported every tick).
// Seconds of the application clock. Not saved.
class EMissionTrafficHold {
 public:
  static constexpr float kDefaultHoldTime = 2.5f;

  void OnVehicle(const char* triggerName, EGenericObject* object);
  // Drops the vehicle's entry (a removed vehicle).
  void Forget(int32_t vehicleId);
  void Clear() { mEntries.clear(); }
  float GetHoldTime() const { return mHoldTime; }
  void SetHoldTime(float seconds) { mHoldTime = seconds; }
  size_t GetCount() const { return mEntries.size(); }

 private:
  struct Entry {
    int32_t vehicleId = -1;
    double time = 0.0;
  };
  std::vector<Entry> mEntries;
  float mHoldTime = kDefaultHoldTime;
};

// a + (b − a) × r / 32767 with r the next number of the game's 15-bit generator.
float RandomFloatInRange(float a, float b);
// A camera shake's offset for this frame: amplitude (duration − elapsed) × strength / duration
// while elapsed < duration (else none), each axis (x, y, z in turn) scaled by r × 2 / 32767 − 1.
eng::Vec3 CameraShakeOffset(float elapsed, float duration, float strength);
