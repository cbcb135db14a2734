// The freeplay kinds of snow and ice. EFPMissedPersonAfterStorm hides injured persons at the
// map's "missingaftersnowstorm" placeholders of one or two search areas ("areaaftersnowstorm"
// zones), each followed by the missing-person observer until a rescue dog finds it.
// EFPCaveIceSkater lets a skater nobody watches break through the ice: a prepared hole (a liquid
// "IceSkater_Hole_" with its zone "IceSkater_VirtualObj_") is moved to it and it drowns.
// EFPSnowChaos (and its multiplayer form EFPSnowStormMP) turns the prepared "AreaSnowChaos" zones
// into pile-ups: copies of hidden crashed cars, injured persons and snow heaps, the heaps of an
// area watched by one snow-chaos observer (EFPObserverSnowChaos) until a wheel loader clears
// them. The drawn kinds run only in the weather state "snowstorm". Every kind and the observer
// hold identifiers and look their objects up on use. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay_observer.h"

class Actor;

namespace fpevents {
// The kinds of this group by type name; null for any other name.
std::unique_ptr<EFreeplayEvent> MakeSnowKind(const char* typeName);
// Enters the snow-chaos observer's load creator (idempotent).
void RegisterSnowObservers();
}  // namespace fpevents

namespace fpsnow {
inline constexpr const char16_t* kSnowstormState = u"snowstorm";
inline constexpr const char16_t* kBreakInSound = u"mod:Audio/FX/destruction/iceskater_breakin.wav";
// Whether the weather manager's current state is the snowstorm (case ignored).
bool IsSnowstorm();
}  // namespace fpsnow

// Injured persons buried in the snow of one or two search areas.
class EFPMissedPersonAfterStorm final : public EFreeplayEvent {
 public:
  static constexpr int32_t kAreaSlots = 4;
  struct Placeholder {
    int32_t id = -1;
    int32_t area = -1;  // slot index 0 … kAreaSlots - 1
  };

  EFPMissedPersonAfterStorm();
  void Init() override;
  float GetAverageFrequency() const override;
  // Always 2: a run that found no placeholder has no person and is solved at its next update.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Lost when a person of the run died, solved once none is injured any more.
  void Update() override;

  const std::vector<int32_t>& GetSearchAreas() const { return mSearchAreas; }
  const std::vector<Placeholder>& GetPlaceholders() const { return mMissingPlaceholders; }
  int32_t GetMinCount() const { return mMinCountMissedPersons; }
  int32_t GetMaxCount() const { return mMaxCountMissedPersons; }

 private:
  std::vector<int32_t> mSearchAreas;
  std::vector<Placeholder> mMissingPlaceholders;
  int32_t mMinCountMissedPersons = 0;
  int32_t mMaxCountMissedPersons = 0;
};

// A skater breaks through the ice where nobody looks.
class EFPCaveIceSkater final : public EFreeplayEvent {
 public:
  static constexpr float kDefaultTimeOnIce = 920.0f;
  // The moved water lies this much above the floor.
  static constexpr float kWaterAboveFloor = 1.0f;
  struct Hole {
    int32_t liquidId = -1;
    int32_t zoneId = -1;
    BLString terrainClass;  // the zone's class as the map had it
  };

  EFPCaveIceSkater();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Hides the holes and makes their zones walkable intact ice ("Freely accessible").
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  // Finish announced, a liquid marker (type 8) for the used hole, the run's identifiers -1.
  void FinishAndRelease(bool solved);

  // Whether a player sees the person: near a player's view in a multiplayer game, else on the
  // local screen.
  static bool IsPersonInView(int32_t personId);
  // A skater free to break in: on the ice, unhurt, free and out of view.
  bool IsCandidate(const EPerson& person) const;

  int32_t GetHoleIndex() const { return mHoleIndex; }
  int32_t GetSkaterId() const { return mSkaterId; }
  float GetTimeOnIce() const { return mTimeOnIce; }
  const std::vector<Hole>& GetHoles() const { return mHoles; }

 private:
  void MoveHoleTo(const Hole& hole, const eng::Vec3& at);
  // Shows the hole's water and gives its zone the map's class again.
  static void ReopenHole(const Hole& hole);

  int32_t mHoleIndex = -1;
  int32_t mSkaterId = -1;
  float mTimeOnIce = kDefaultTimeOnIce;
  std::vector<Hole> mHoles;
};

// A snowstorm pile-up in prepared areas.
class EFPSnowChaos : public EFreeplayEvent {
 public:
  static constexpr int32_t kObserverType = 44;
  struct Area {
    int32_t zoneId = 0;
    std::vector<int32_t> heaps;
    std::vector<int32_t> wrecks;
    std::vector<int32_t> wreckAttachments;
    std::vector<int32_t> persons;
    std::vector<int32_t> particles;
  };

  explicit EFPSnowChaos(const char* typeName = "EFPSnowChaos");
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Collects the areas and hides their templates.
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  // Finish announced; on a loss markers for the crashed-car copies and the dead person copies.
  void FinishAndRelease(bool solved);

  // The first area (in area order) whose zone holds the object's ground position; -1 when none
  // or as soon as an area's zone is gone.
  int32_t AreaOf(const EGenericObject& object) const;
  static bool IsAreaInView(int32_t zoneId);
  // The set-up steps of mCurrentArea.
  bool SpawnWrecks();
  bool SpawnInjured();
  bool CopyHeaps();
  bool AllHeapsGone() const;

  const std::map<int32_t, Area>& GetAreaTemplates() const { return mAreaTemplates; }
  const std::map<int32_t, Area>& GetAreaCopies() const { return mAreaCopies; }
  const std::vector<int32_t>& GetUsedAreas() const { return mUsedAreas; }
  int32_t GetAreasFound() const { return mAreasFound; }
  int32_t GetNumOfAreas() const { return mNumOfAreas; }
  int32_t GetCurrentArea() const { return mCurrentArea; }
  int32_t GetMinCountInjured() const { return mMinCountInjured; }
  int32_t GetMaxCountInjured() const { return mMaxCountInjured; }
  int32_t GetPercentageCarBurn() const { return mPercentageCarBurn; }
  int32_t GetHealthInjured() const { return mHealthInjured; }

 protected:
  EFPSnowChaos(const char* typeName, const char16_t* textId);

 private:
  // Whether an area is out of view and free of other events' persons and vehicles.
  bool IsFreeArea(const Area& area) const;
  // Whether the area's set-up can run to its end: its zone, a person template and every heap
  // template hidden (checked for every chosen area before anything changes).
  bool CanSetUp(const Area& area) const;
  // Takes the civilians, gangsters, animals and civil vehicles out of the zone; the squad's
  // persons and vehicles are set down beside it.
  static void ClearZone(Actor& zone);

  int32_t mMinCountInjured = 2;
  int32_t mMaxCountInjured = 2;
  int32_t mPercentageCarBurn = 30;
  int32_t mHealthInjured = 100;
  int32_t mAreasFound = 0;
  int32_t mReserved = 0;
  int32_t mNumOfAreas = 1;
  int32_t mCurrentArea = -1;
  std::map<int32_t, Area> mAreaTemplates;
  std::map<int32_t, Area> mAreaCopies;
  std::vector<int32_t> mUsedAreas;
};

// The multiplayer snowstorm: the snow chaos with its own text and points.
class EFPSnowStormMP final : public EFPSnowChaos {
 public:
  EFPSnowStormMP();
  int32_t GetPoints() const override;
};

// One area's snow heaps and particle objects: a wheel loader that starts clearing a heap shows
// the particles with their effects running; once it has cleared it, every heap of the group is
// removed and the effects stop. The observer stays until the controller is cleared.
class EFPObserverSnowChaos final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 44;
  EFPObserverSnowChaos(std::vector<int32_t> snowObjects, std::vector<int32_t> effectObjects);
  EFPObserverSnowChaos() : EFreeplayObserver(kType) {}
  int32_t Update() override { return mDone ? 1 : 0; }
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The wheel loader has been clearing the object for a second.
  void OnBulldozed(EGenericObject* vehicle, EGenericObject* object) override;
  // The clearing is done: false for a heap of the group (removed with the whole group here).
  bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) override;

  const std::vector<int32_t>& GetSnowObjects() const { return mSnowObjects; }
  const std::vector<int32_t>& GetEffectObjects() const { return mEffectObjects; }

 private:
  bool IsSnowObject(const EGenericObject* object) const;

  std::vector<int32_t> mSnowObjects;
  std::vector<int32_t> mEffectObjects;
  bool mDone = false;
};
