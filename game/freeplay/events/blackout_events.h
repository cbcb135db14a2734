// The power failures of freeplay: a blackout darkens the placement area for a while (the lamps of
// the map go out, the crossings' traffic lights fail) and the darkness sets off a fixed sequence
// of street crimes; a storm breaks a power line at one of the map's prepared sites, whose
// sparking wire end injures passers-by until an engineer repairs the line at its junction box.
// The crossing observer (type 37) makes the vehicles that move through a failed crossing collide;
// the power-line observer (type 34) runs the sparks and the repair. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay_observer.h"

class EGenericObject;

// The blackout: from its start every lamp of the map is off and the crossings of the placement
// area blink, each watched by a crossing observer; every "TimeBetweenEvents" seconds (± the
// "TimeVariance" per cent) the next kind of the crime sequence is tried, the first at once; after
// "BlackoutDuration" seconds the lamps and the crossings come back and the event is solved
// unannounced. It never fails: the crimes are judged on their own.
class EFPBlackout final : public EFreeplayEvent {
 public:
  // The kinds of the crime sequence, in their order.
  static constexpr int32_t kChainLength = 9;
  static const char* const kChainKinds[kChainLength];
  // The archive version from which the record also holds the lit objects with the switch states
  // of their lamps before the blackout, the countdown to the next crime and the position in the
  // sequence: a game loaded in the dark gets its lamps back at the end and tries no crime twice.
  static constexpr int32_t kLitRecordVersion = 305;
  // Lamps of one object and their switch states before the blackout (1 on).
  struct LitObject {
    int32_t objectId = -1;
    std::vector<int32_t> lightIds;
    std::vector<uint8_t> states;
  };
  struct Crossing {
    int32_t lightId = -1;
    int32_t triggerId = -1;
  };

  EFPBlackout();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // Every paired crossing back to normal operation, its trigger switched off again.
  void RestoreTrafficLights();
  // The time to the next crime for a draw: (draw % (2 v) − v + 100) % of the mean; with a
  // variance of 0 or less exactly the mean.
  static float Spacing(float between, int32_t variance, int32_t draw);

  float GetDuration() const { return mBlackoutDuration; }
  float GetElapsed() const { return mElapsed; }
  float GetNextEventTimer() const { return mNextEventTimer; }
  int32_t GetChainIndex() const { return mChainIndex; }
  const std::vector<LitObject>& GetLitObjects() const { return mLitObjects; }
  const std::vector<Crossing>& GetCrossings() const { return mTrafficLights; }

 private:
  // Tries the kind of the current position (a step of Update); whether the tick ends there (the
  // kind could not start, or started hidden).
  bool TryNextCrime();

  float mBlackoutDuration = 900.0f;
  float mElapsed = 0.0f;
  float mTimeBetweenEvents = 10.0f;
  float mNextEventTimer = 0.0f;
  int32_t mChainIndex = 0;
  int32_t mTimeVariance = 10;
  std::vector<LitObject> mLitObjects;
  std::vector<Crossing> mTrafficLights;
};

// The broken power line: at one of "CountAreas" sites (map objects "origwireN", "openwireN",
// "wirecaseN", "wiresparksN") the intact wire is swapped for the broken one and the sparks start;
// drawn only in a storm. Lost at the first death among the event's persons; solved once the line
// is repaired and none of them lies injured.
class EFPBrokenPowerLine final : public EFreeplayEvent {
 public:
  // The site prefixes, in the order of the site arrays.
  enum Part : int32_t { kIntactWire, kBrokenWire, kWireCase, kSparks, kPartCount };
  static const char* const kPartPrefixes[kPartCount];
  // The radius without the key, in metres, converted like the key (500 units).
  static constexpr float kDefaultInjureMetres = 10.0f;

  EFPBrokenPowerLine();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // The observer's report: the junction box has been used.
  void SetRepaired() { mRepaired = true; }
  bool IsRepaired() const { return mRepaired; }
  float GetInjureRadius() const { return mInjureRadius; }
  int32_t GetCountAreas() const { return mCountAreas; }
  int32_t GetCurrentArea() const { return mCurrentArea; }
  // The site's object of the part, -1 none.
  int32_t GetSiteObject(Part part, int32_t site) const;

 private:
  // The site whose broken wire is out of every view, each tried once in random order; -1 none.
  int32_t DrawSite() const;

  float mInjureRadius = kDefaultInjureMetres * 50.0f;
  int32_t mCountAreas = 1;
  int32_t mCurrentArea = -1;
  bool mRepaired = false;
  std::vector<int32_t> mBrokenWireIds;
  std::vector<int32_t> mIntactWireIds;
  std::vector<int32_t> mWireCaseIds;
  std::vector<int32_t> mSparksIds;
};

// The crossing observer (type 37) is the traffic chaos's (traffic_events.h): while the event
// whose number it holds runs, its crossing's trigger is dangerous.

// The power-line observer (it watches no object): the sparks and their sound at the start; once a
// second every unhurt person other than an engineer inside the event's area and within the radius
// of the sparking cable is injured and tagged; a use of the switch takes 10 seconds and repairs
// the line (wires swapped back, sparks stopped and hidden, switch no longer usable), which it
// reports to the power-line event.
class EFPObserverBrokenPowerLine final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 34;
  static constexpr float kRepairSeconds = 10.0f;
  static constexpr const char* kSparksSound = "mod:Audio/FX/misc/electricity01.wav";
  EFPObserverBrokenPowerLine(int32_t intactId, int32_t brokenId, int32_t switchId, int32_t sparksId, int32_t eventId,
                             float radius);
  EFPObserverBrokenPowerLine() : EFreeplayObserver(kType) {}
  ~EFPObserverBrokenPowerLine() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;
  bool IsDone() const { return mDone; }
  int32_t GetSwitchId() const { return mSwitchId; }
  float GetShockTimer() const { return mShockTimer; }

  // Injures the persons the sparks reach now (the once-a-second step).
  void StrikeNearby();

 private:
  bool mDone = false;
  int32_t mIntactId = -1;
  int32_t mBrokenId = -1;
  int32_t mSwitchId = -1;
  int32_t mSparksId = -1;
  int32_t mEventId = -1;
  float mShockTimer = 0.0f;
  float mRadius = 0.0f;
  int32_t mSoundHandle = -1;
};

namespace fpevents {

// The maker of the power group: the kind of the type name, null for a name of another group.
std::unique_ptr<EFreeplayEvent> MakePowerKind(const char* typeName);
// Enters the load creators of the crossing and power-line observers.
void RegisterPowerObservers();

}  // namespace fpevents
