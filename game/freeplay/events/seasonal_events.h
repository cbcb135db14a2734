// The freeplay kinds tied to the calendar and the tutorial's opening: on 31 October a zombie
// walks out of one of the map's hidden templates; in the first four minutes of 1 January the
// map's fireworks burn for a while; the training kind, never drawn, opens the guided tutorial
// with a camera flight in cut-scene mode and hands the player to the tutorial observer. The
// local date comes from FreeplayLocalDate (tests and plays fix it). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "game/freeplay/events/freeplay_event.h"

// A zombie walker (a civilian of behaviour 7, shown as escaping) made at a randomly chosen
// hidden "zombie" template; solved once no person carries the event's tag. Only on 31 October
// unless "IgnoreDate".
class EFPZombie final : public EFreeplayEvent {
 public:
  static constexpr const char* kTemplatePrefix = "zombie";
  static constexpr int32_t kZombieBehaviour = 7;

  EFPZombie();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // Whether the day (1 to 31) of the month (1 to 12) is Halloween.
  static bool IsZombieDate(int32_t day, int32_t month) { return day == 31 && month == 10; }

  const std::vector<int32_t>& GetTemplateIds() const { return mTemplates; }
  bool GetIgnoreDate() const { return mIgnoreDate; }

 private:
  std::vector<int32_t> mTemplates;
  bool mIgnoreDate = false;
};

// The map's "firework" objects, dark until the event lights them with a looping sound; the
// finished rockets go up again at random ticks; solved after "Duration" seconds of game time.
// Only on 1 January from 00:00 to 00:03 unless "IgnoreDate".
class EFPSylvester final : public EFreeplayEvent {
 public:
  static constexpr const char* kFireworkPrefix = "firework";
  static constexpr const char16_t* kSound = u"mod:Audio/FX/misc/fireworks01.wav";
  // A finished rocket effect starts again when rand15 is below this (2000 in 32768 a tick).
  static constexpr int32_t kRestartBelow = 2000;

  EFPSylvester();
  ~EFPSylvester() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // Whether the local date and time allow the fireworks: 1 January, 00:00 to 00:03.
  static bool IsFireworkTime(int32_t day, int32_t month, int32_t hour, int32_t minute) {
    return day == 1 && month == 1 && hour == 0 && minute >= 0 && minute < 4;
  }

  const std::vector<int32_t>& GetFireworkIds() const { return mFireworks; }
  bool GetIgnoreDate() const { return mIgnoreDate; }
  float GetDuration() const { return mDuration; }
  float GetElapsed() const { return mElapsed; }
  int32_t GetSoundHandle() const { return mSoundHandle; }
  const eng::Vec3& GetSoundPosition() const { return mSoundPosition; }

 private:
  void StopSound();

  std::vector<int32_t> mFireworks;
  bool mIgnoreDate = false;
  float mElapsed = 0.0f;
  float mDuration = 180.0f;
  int32_t mSoundHandle = -1;
  eng::Vec3 mSoundPosition{0.0f, 0.0f, 0.0f};
};

// The tutorial's opening, kept by the controller apart from the drawn kinds: its Trigger enters
// cut-scene mode, slides the bars in, centres the cursor, flies the camera along "cutscene" and
// adds the tutorial observer; the controller ends the cut-scene when the flight is over.
class EFPTraining final : public EFreeplayEvent {
 public:
  static constexpr const char* kFlight = "cutscene";
  static constexpr float kFlightSpeed = 500.0f;
  static constexpr float kLetterboxHold = 3.0f;

  EFPTraining();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Never drawn, whatever a parameter file says.
  float GetAverageFrequency() const override { return 0.0f; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  // Reads nothing, not even the common keys, and never fails.
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  void Update() override {}

  // Slides the bars out and leaves cut-scene mode, once, while the cut-scene runs.
  void EndCutscene();
  bool IsCutsceneRunning() const { return mCutsceneRunning; }

 private:
  bool mCutsceneRunning = false;
  bool mReserved = false;
};

namespace fpevents {

// The group's maker: the three kinds by type name, null for any other.
std::unique_ptr<EFreeplayEvent> MakeSeasonalKind(const char* typeName);

}  // namespace fpevents
