// The freeplay kinds that come with the sky: the flood after rain (prepared areas of the map fill
// with water, with drowning persons and wrecks under water), the freezing rain (a short hail that
// hurts a few civilians) and the meteor shower (a darkened sky, then meteors that crush cars into
// wrecks, hit persons and set prepared target areas alight), with the meteor's observer that
// frees the crushed car once a crane lifted the meteor off it. Each tags what it involves with its
// event number and judges its end by the controller's counts over that tag. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay_observer.h"

class EGenericObject;

// One prepared place of a flood area: the spot's person and car-wreck templates with the copies
// made of them, the divers' zone and the effect object.
struct FloodSpot {
  int32_t number = 0;
  int32_t wreckTemplate = -1;
  int32_t wreckCopy = -1;
  int32_t personTemplate = -1;
  int32_t personCopy = -1;
  int32_t diverZone = -1;
  BLString diverTerrainClass;
  int32_t effect = -1;
};

// A flood area: its water surface, its zone (walkable until flooded), the zone's own terrain
// class, its optional landing stage and its spots.
struct FloodArea {
  int32_t liquid = -1;
  int32_t zone = -1;
  BLString zoneTerrainClass;
  int32_t landingStage = -1;
  std::vector<FloodSpot> spots;
};

class EFPOverflowAfterRain final : public EFreeplayEvent {
 public:
  EFPOverflowAfterRain();
  ~EFPOverflowAfterRain() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The base, then the map's "OverAfterRain_" areas collected: liquids hidden, zones and divers'
  // zones walkable, templates hidden, effects stopped.
  void Init() override;
  // The weight while the weather is "light rain", "heavy rain" or "thunderstorm"; else 0.
  float GetAverageFrequency() const override;
  // Floods "NumberOfFloodedAreas" (-1 every) free areas: 2 at the last area's water; 0 when too
  // few areas are free or a template of a chosen area is missing (nothing changed then).
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Lost at the first tagged death, solved once no tagged person is injured.
  void Update() override;
  // Hands the flooded areas (water, zone, landing stage), their wrecks and persons to the
  // destruction markers, then finishes announced.
  void FinishAndRelease(bool solved);

  const std::map<int32_t, FloodArea>& GetAreas() const { return mFloodAreas; }
  const std::vector<int32_t>& GetFloodedAreas() const { return mFloodedAreas; }
  int32_t GetNumAreas() const { return mNumAreas; }
  int32_t GetVariant() const { return mVariant; }
  int32_t GetNumberOfFloodedAreas() const { return mNumberOfFloodedAreas; }
  // The variant the next area takes; -1 (the default) draws it.
  void SetForcedVariant(int32_t variant) { mForcedVariant = variant; }

 private:
  bool IsCandidate(const FloodArea& area) const;
  // Whether every object a flood of the area needs is in the scene.
  bool HasEverything(const FloodArea& area) const;
  bool Flood(FloodArea& area, eng::Vec4& place);

  int32_t mNumAreas = 0;
  int32_t mCurrentArea = -1;
  int32_t mVariant = -1;
  int32_t mNumberOfFloodedAreas = 0;
  std::map<int32_t, FloodArea> mFloodAreas;
  // The areas the running flood filled, in the order it filled them.
  std::vector<int32_t> mFloodedAreas;
  int32_t mForcedVariant = -1;
};

class EFPFreezingRain final : public EFreeplayEvent {
 public:
  static constexpr const char16_t* kSound = u"mod:Audio/FX/misc/hailstorm.wav";
  static constexpr float kHailIntensity = 0.5f;

  EFPFreezingRain();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // A hail observer (type 20) for the drawn number of victims and no cars, the hail shown, a
  // hidden start: 1; 0 while running.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  void ReleaseHiddenStart() override;

  // The victims of a run: from the minimum up to one less than the maximum; a maximum not above
  // the minimum gives the minimum.
  static int32_t DrawVictims(int32_t min, int32_t max);
  int32_t GetMinVictims() const { return mMinVictims; }
  int32_t GetMaxVictims() const { return mMaxVictims; }

 private:
  int32_t mMaxVictims = 1;
  int32_t mMinVictims = 1;
};

class EFPMeteorShower final : public EFreeplayEvent {
 public:
  static constexpr const char16_t* kSound = u"mod:Audio/FX/misc/meteorshower.wav";
  static constexpr float kImpactDelay = 10.0f;
  static constexpr int32_t kWreckCount = 8;
  static constexpr int32_t kEnclosedCount = 6;
  // Seconds per smoke level of the crushed car: its defect fire would otherwise reach the
  // explosion 15 s after the strike and kill the person trapped inside long before a crane can
  // lift the meteor off and the car may be cooled; this way it smokes for some 40 minutes.
  static constexpr float kPinnedWreckSmokeSeconds = 250.0f;
  // The wreck and enclosed-person prototypes, by rand15 modulo their count.
  static const char16_t* const kWrecks[kWreckCount];
  static const char16_t* const kEnclosed[kEnclosedCount];

  struct MeteorObject {
    int32_t id = -1;
    BLString debris;
  };

  EFPMeteorShower();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The base, then the map's "meteorburn" target areas collected and hidden with their
  // "meteordebris" counterparts.
  void Init() override;
  // The weight times the time zone's "meteor" factor while the weather is "fair"; else 0.
  float GetAverageFrequency() const override;
  // Refused while running or while the special weather state is held; otherwise the sky
  // darkens and the meteors strike 10 s later: 1.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  // Solved: finished. Lost: the meteors, the target-area copies and the tagged vehicles are
  // handed to the destruction markers first.
  void FinishAndRelease(bool solved);

  bool HitCar();
  bool HitPerson();
  bool HitTargetArea();
  EGenericObject* CreateMeteor(bool usePrototypePlacement);

  const std::vector<BLWString>& GetMeteorPrototypes() const { return mMeteorPrototypes; }
  const std::vector<std::pair<int32_t, int32_t>>& GetBurnAreas() const { return mBurnAreas; }
  const std::vector<MeteorObject>& GetMeteorObjects() const { return mMeteorObjects; }
  float GetMeteorBurnRadius() const { return mMeteorBurnRadius; }
  float GetChanceBlockedByMeteor() const { return mChanceBlockedByMeteor; }
  bool IsImpactDone() const { return mImpactDone; }
  int32_t GetCarsToHit() const { return mCarsToHit; }
  int32_t GetPersonsToHit() const { return mPersonsToHit; }
  int32_t GetAreasToHit() const { return mAreasToHit; }

 private:
  float mElapsed = 0.0f;
  float mImpactTime = 0.0f;
  int32_t mNumHitPersons = 1;
  int32_t mPersonsToHit = 1;
  int32_t mNumHitCars = 1;
  int32_t mCarsToHit = 1;
  int32_t mNumMeteorTargetAreas = 1;
  int32_t mAreasToHit = 1;
  float mMeteorBurnRadius = 500.0f;
  float mChanceBlockedByMeteor = 0.5f;
  std::vector<BLWString> mMeteorPrototypes;
  std::vector<std::pair<int32_t, int32_t>> mBurnAreas;
  std::vector<MeteorObject> mMeteorObjects;
  bool mStarted = false;
  bool mImpactPending = false;
  bool mImpactDone = false;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
};

// Type 43: the meteor lying on a crushed car. A crane's lift of the meteor gives the car back
// its Recoverable, Coolable and Transportable flags and clears its blocked bit, and makes the
// meteor transportable; the observer ends then.
class EFPObserverMeteorShower final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = kTypeMeteorShower;
  EFPObserverMeteorShower(int32_t meteorId, int32_t carId);
  EFPObserverMeteorShower() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override { return mDone ? 1 : 0; }
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t GetMeteorId() const { return mMeteorId; }
  int32_t GetCarId() const { return mCarId; }
  bool IsDone() const { return mDone; }

 private:
  int32_t mMeteorId = -1;
  int32_t mCarId = -1;
  bool mDone = false;
};

namespace fpevents {
// The object of a rain kind named by its roster type name; null for any other name.
std::unique_ptr<EFreeplayEvent> MakeRainKind(const char* typeName);
// Enters the load creator of the meteor observer (repeated calls change nothing).
void RegisterRainObservers();
}  // namespace fpevents
