// The freeplay kinds of a crowd: EFPDemonstration sends a civilian to one of the map's
// demonstration sites ("demotarget_" objects with their "demoarea_" virtual objects) where
// observer 11 gathers demonstrators round the leader's sign; EFPRiotMob and EFPPunchFest send an
// instigator to the nearest "MOB" or "PUNCHFEST" virtual object, where observers 12 and 13 grow
// the crowd and let it riot or brawl; EFPPlunder brings the ventilation truck along
// "ventilationpath" while a copy of a hidden "plunderer" template draws civilians to it, and
// observer 29 stops the truck by him and lets them load and flee. Every kind starts hidden: its
// observer announces it. The kinds and observers hold identifiers only and find their objects on
// use. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"

class EPerson;

namespace fpevents {
// The maker of the group: the kind of one of the four type names, null for any other.
std::unique_ptr<EFreeplayEvent> MakeCrowdKind(const char* typeName);
}  // namespace fpevents

namespace fpcrowd {
inline constexpr int32_t kDemonstrationObserverType = 11;
inline constexpr int32_t kRiotMobObserverType = 12;
inline constexpr int32_t kPunchFestObserverType = 13;
inline constexpr int32_t kPlunderObserverType = 29;
// The name every demonstrator is given, and the sign the leader raises (a model of the held
// models' folder).
inline constexpr const char16_t* kDemonstratorName = u"person_demonstrant";
inline constexpr const char16_t* kDemoSignModel = u"Equipment/demosign02.model";
inline constexpr const char16_t* kVentilationTruckPrototype =
    u"mod:Prototypes/Vehicles/Civil - Trucks/ventilationtruck_fp.zqp";
inline constexpr const char* kNoPunchFestTarget = "?MP: EFPPunchFest - no target (PUNCHFEST) is defined";

// Enters the load creators of the four observers; repeatable.
void RegisterCrowdObservers();
}  // namespace fpcrowd

// A demonstration in front of a prepared building.
class EFPDemonstration final : public EFreeplayEvent {
 public:
  // One site: the target object, its gathering area (identifiers) and whether a demonstration
  // holds it.
  struct Site {
    int32_t targetId = -1;
    int32_t areaId = -1;
    bool inUse = false;
  };

  EFPDemonstration();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Collects the sites once per map: a second call keeps the first list.
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Solved once the first demonstrator left the map with nobody of the event injured; lost when
  // it dies and its body lies through the countdown.
  void Update() override;
  void ReleaseHiddenStart() override;

  // A civilian free to lead a demonstration at the site, chosen at random; null when none.
  EPerson* FindDemonstrant(const Site& site) const;
  // Frees the site of the running demonstration's target for later runs.
  void ReleaseTarget();

  const std::vector<Site>& GetSites() const { return mTargets; }
  int32_t GetDemonstrantId() const { return mDemonstrantId; }
  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetMapType() const { return mMapType; }
  float GetMaxDistance() const { return mMaxDistance; }
  float GetMaxAttractRadius() const { return mMaxAttractRadius; }
  int32_t GetMaxDemonstrants() const { return mMaxDemonstrants; }
  float GetMaxMolCockTime() const { return mMaxMolCockTime; }
  float GetMolCockBurnChance() const { return mMolCockBurnChance; }
  float GetCalmDownTime() const { return mCalmDownTime; }

 private:
  float mMaxDistance = 50.0f;
  float mMaxAttractRadius = 100.0f;
  int32_t mMaxDemonstrants = 20;
  float mMaxMolCockTime = 30.0f;
  float mMolCockBurnChance = 0.25f;
  float mCalmDownTime = 60.0f;
  std::vector<Site> mTargets;
  int32_t mDemonstrantId = -1;
  int32_t mTargetId = -1;
  int32_t mMapType = -1;
};

// What the riot mob and the punch fest share: the gathering points, the instigator's choice and
// the walk to the nearest point.
class EFPCrowdEvent : public EFreeplayEvent {
 public:
  // The civilian who may start a crowd: unhurt, watched by no observer, in no house or vehicle,
  // not carried or linked, civilian role and prototype, a man or a woman, in the placement area.
  bool IsSuitableInstigator(const EPerson* person) const;
  // The one chosen at random among the scene's persons; null when none.
  EPerson* FindInstigator() const;
  // The gathering point nearest to the position (the first of equal distances); null when none.
  Actor* FindNearestTarget(const eng::Vec3& position) const;
  // Collects the map's gathering points (appended; the controller calls it once per map).
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  void ReleaseHiddenStart() override;

  const std::vector<int32_t>& GetTargets() const { return mTargets; }
  int32_t GetInstigatorId() const { return mInstigatorId; }
  float GetInfectRadius() const { return mInfectRadius; }
  int32_t GetMinMobSize() const { return mMinMobSize; }
  int32_t GetMaxMobSize() const { return mMaxMobSize; }

 protected:
  EFPCrowdEvent(const char* typeName, const char16_t* targetName, int32_t observerType);
  // The common start: one crowd of the kind at a time, an instigator, the nearest point; the
  // instigator is sent there and the observer made. 0 or 1.
  int32_t StartCrowd(eng::Vec4& place, bool writePlace);
  // The kind's observer for the instigator and the gathering point.
  virtual EFreeplayObserver* MakeObserver(int32_t instigatorId, int32_t targetId) const = 0;

  const char16_t* mTargetName;
  int32_t mObserverType;
  std::vector<int32_t> mTargets;
  int32_t mInstigatorId = -1;
  float mInfectRadius = 200.0f;
  int32_t mMinMobSize = 3;
  int32_t mMaxMobSize = 15;
};

// A riot that spreads to passers-by and throws incendiaries.
class EFPRiotMob final : public EFPCrowdEvent {
 public:
  EFPRiotMob();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Lost at once when a tagged person died; solved once the observer ended, nobody tagged is
  // injured and nothing tagged burns.
  void Update() override;

  float GetChanceMolotovFire() const { return mChanceMolotovFire; }
  int32_t GetMolotovPause() const { return mMolotovPause; }
  int32_t GetMapType() const { return mMapType; }

 private:
  EFreeplayObserver* MakeObserver(int32_t instigatorId, int32_t targetId) const override;

  float mChanceMolotovFire = 25.0f;
  int32_t mMolotovPause = 30;
  int32_t mMapType = -1;
};

// A fist fight that draws in bystanders.
class EFPPunchFest final : public EFPCrowdEvent {
 public:
  EFPPunchFest();
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Lost at once when a tagged person died; solved once the observer ended and nobody tagged is
  // injured.
  void Update() override;
  // A bystander the fight may draw in: unhurt, in no house or vehicle, not carried or linked, a
  // man or a woman, in the placement area (any role or prototype).
  bool IsSuitableBrawler(const EPerson* person) const;

 private:
  EFreeplayObserver* MakeObserver(int32_t instigatorId, int32_t targetId) const override;
};

// A plunderer draws a crowd while the ventilation truck drives up.
class EFPPlunder final : public EFreeplayEvent {
 public:
  // How far a civilian may stand from the plunderer to join the crowd.
  static constexpr float kCrowdRadius = 10000.0f;
  // The draws of a template and the searches for a civilian of one start.
  static constexpr int32_t kTemplateDraws = 20;
  static constexpr int32_t kCivilianSearches = 30;

  EFPPlunder();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Collects and hides the "plunderer" templates.
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Solved once nobody tagged is left; the truck then closes its door and drives on.
  void Update() override;

  // A free civilian within kCrowdRadius of the point, chosen at random; -1 when none.
  int32_t FindCivilianNear(const eng::Vec3& point) const;

  int32_t GetTruckId() const { return mTruckId; }
  const std::vector<int32_t>& GetPlunderers() const { return mPlunderers; }
  int32_t GetMinCountPlunderer() const { return mMinCountPlunderer; }
  int32_t GetMaxCountPlunderer() const { return mMaxCountPlunderer; }
  int32_t GetMapType() const { return mMapType; }

 private:
  int32_t mTruckId = -1;
  int32_t mMinCountPlunderer = 5;
  int32_t mMaxCountPlunderer = 10;
  std::vector<int32_t> mPlunderers;
  int32_t mMapType = -1;
};
