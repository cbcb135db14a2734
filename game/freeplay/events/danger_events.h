// The freeplay kinds of persons in danger: the earthquake, the drowning suicide, the suicide
// attempts on a railway track and at a window, the missing person and the homicide that a missing
// person found dead hands its body to. Each starts a person (or the quake) and hands the visible
// part to its observer (danger_observers.h); its Update watches the person or the event's tagged
// persons and fires and reports the end to the controller. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"

namespace fpevents {

// The kinds of this group by type name; null for any other name.
std::unique_ptr<EFreeplayEvent> MakeDangerKind(const char* typeName);

// The window jumper's prototypes, under kWindowPersonFolder.
inline constexpr int32_t kWindowPersonPrototypeCount = 22;
extern const char* const kWindowPersonPrototypes[kWindowPersonPrototypeCount];
inline constexpr const char* kWindowPersonFolder = "mod:Prototypes/Persons/Civil/";

}  // namespace fpevents

// The quake: a sound, the camera shake (sent to peers), then its observer sets houses on fire and
// injures persons over the shake; solved once the fires are out and nobody of it is injured.
class EFPEarthquake final : public EFreeplayEvent {
 public:
  static constexpr const char16_t* kSound = u"mod:Audio/FX/misc/earthquake.wav";
  EFPEarthquake();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // An average drawn between 0.75 and 1.25 of itself (rand15), truncated.
  static int32_t DrawAroundAverage(float average);

  float mAverageNumberOfBurningHouses = 3.0f;
  float mAverageNumberOfInjuredPersons = 8.0f;
  float mCameraShakeDuration = 5.0f;
  float mCameraShakeStrength = 20.0f;
};

// A civilian walks along the nearest "drowning" path into the water.
class EFPEventSuicideDrowning final : public EFreeplayEvent {
 public:
  EFPEventSuicideDrowning();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  void ReleaseHiddenStart() override;

  int32_t mPersonId = -1;
  float mMaxDistance = 50.0f;  // world units
};

// A civilian walks along the nearest "path_suicide_track" path and lies down on the rails.
class EFPEventSuicideTrack final : public EFreeplayEvent {
 public:
  // The longest way back of a person that gave up before it leaves the map where it is.
  static constexpr float kWalkBackSeconds = 30.0f;
  EFPEventSuicideTrack();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  void ReleaseHiddenStart() override;

  int32_t mVictimId = -1;
  float mChanceChangeMind = 25.0f;  // per cent
  float mMaxDistance = 50.0f;       // world units
  // Not stored: the way back left to a person that gave up (-1 none yet; a load starts it anew).
  float mWalkBackLeft = -1.0f;
};

// A new person waves at a window of an enterable house, where a hidden marker person stands.
class EFPEventSuicideWindow final : public EFreeplayEvent {
 public:
  static constexpr const char* kMarkerName = "person_suicide_window";
  static constexpr const char* kPersonName = "person_comitts_suicide";
  static constexpr const char* kWaveAnimation = "wavehelp_window";
  EFPEventSuicideWindow();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  // Solved (announced), then the person is let go.
  void ReleaseSolved() { FinishAndRelease(true, mVictimId); }

  int32_t mVictimId = -1;
  float mChanceChangeMind = 25.0f;      // per cent
  float mWaitingTime = 120.0f;          // seconds
  float mWaitingTimeIncrease = 300.0f;  // seconds
};

// A hidden person, injured or dead, at one of the map's "missing" templates.
class EFPMissingPerson final : public EFreeplayEvent {
 public:
  EFPMissingPerson();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  BLWString GetSupervisorStart() const override { return mPersonalSupervisorStart; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  std::vector<int32_t> mTemplates;  // hidden template persons
  std::vector<int32_t> mSpots;      // virtual objects of the announcement
  int32_t mVictimId = -1;
  float mInjureFactor = 0.5f;
  BLWString mPersonalSupervisorStart;

 private:
  // The found-dead hand-over: the body becomes the homicide's victim.
  void HandOverToHomicide(EGenericObject& body);
};

// A passer-by turned murderer walks to the nearest "homicide" spot; started only by a missing
// person found dead, never drawn.
class EFPHomicide final : public EFreeplayEvent {
 public:
  static constexpr const char* kTag = "homicide";
  EFPHomicide();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  std::vector<int32_t> mSpots;
  int32_t mMurdererId = -1;
  float mAttractorRadius = 1000.0f;
  int32_t mVictimId = -1;
};
