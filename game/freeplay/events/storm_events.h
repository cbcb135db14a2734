// The storm damage of freeplay: debris blown onto passers-by (the storm casualties, only while the
// weather is "storm"), the storm disaster that also sets houses on fire, trees blown down at the
// map's prepared sites onto cars and persons, and a helicopter that crashes at one of the map's
// prepared crash sites. The fallen-tree observer (type 30) keeps a car under a tree from being
// extinguished, towed or recovered until a crane lifts the tree; the chopper-crash observer
// (type 32) flies the helicopter to its site, brings it down and lays out the crash. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay_observer.h"

class EGenericObject;
class EPerson;

// What both storm-casualty kinds share: the injured counts, the debris prototypes of the
// "debrisPart" elements and the debris placed so far (markers at the end of a run).
class EFPStormCasualtyKind : public EFreeplayEvent {
 public:
  // The debris lies this far above the person it covers.
  static constexpr float kDebrisHeight = 50.0f;
  // The person of a run is renamed by this pattern (event number, the person's identifier).
  static constexpr const char* kPersonNamePattern = "EVID%dACID%d";

  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  void Update() override;

  // The free persons a run may hurt now (the casualty kind also leaves linked persons alone).
  std::vector<EPerson*> FindCandidates() const;
  // Hurts one person chosen among the candidates under a piece of debris; null when there is
  // none (nothing changes then).
  EPerson* InjureUnderDebris();
  // Whether every debris prototype of the list loads (an empty list: true, no debris is laid).
  bool DebrisLoads() const;

  int32_t GetMinCountInjured() const { return mMinCountInjured; }
  int32_t GetMaxCountInjured() const { return mMaxCountInjured; }
  const std::vector<int32_t>& GetEventObjectIds() const { return mEventObjectIds; }
  const std::vector<BLWString>& GetDebrisPrototypes() const { return mDebrisPrototypes; }

 protected:
  EFPStormCasualtyKind(const char* typeName, bool disaster);
  // Whether the end check also waits for the event's fires.
  bool mDisaster = false;
  int32_t mMinCountInjured = 4;
  int32_t mMaxCountInjured = 6;
  int32_t mMinCountBurningHouses = 0;
  int32_t mMaxCountBurningHouses = 0;
  std::vector<int32_t> mEventObjectIds;
  std::vector<BLWString> mDebrisPrototypes;
};

// Storm casualties: 4 to 6 passers-by under debris, drawn only while the weather is "storm".
// Nobody is hurt unless every one of them can be found, each with a debris piece.
class EFPInjuredPersonAfterStorm final : public EFPStormCasualtyKind {
 public:
  EFPInjuredPersonAfterStorm();
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  int32_t GetPoints() const override;
};

// The storm disaster: as many passers-by under debris as can be found and a few houses on fire.
class EFPStormDisaster final : public EFPStormCasualtyKind {
 public:
  EFPStormDisaster();
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Sets one house (four in five draws a house, else an enterable house) on fire; whether one
  // could be set on fire.
  bool IgniteHouse();
  int32_t GetMinCountBurningHouses() const { return mMinCountBurningHouses; }
  int32_t GetMaxCountBurningHouses() const { return mMaxCountBurningHouses; }
};

// Tumbled trees: the map's sites "ortreeN" (standing tree), "tutreeN" (the fallen tree), with
// "catreeN" (a car under it), "petreeN" (a person under it) and "detreeN" (debris) as hidden
// templates; a run fells 3 to 6 of the sites whose place is free of units.
class EFPTumbledTree final : public EFreeplayEvent {
 public:
  enum Field : int32_t { kStanding, kFallen, kCar, kPerson, kDebris, kFieldCount };
  struct TreeSite {
    int32_t ids[kFieldCount] = {-1, -1, -1, -1, -1};
  };
  static constexpr int32_t kMaxSites = 1000;
  static constexpr float kWreckSmokeSeconds = 250.0f;

  EFPTumbledTree();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  const std::vector<TreeSite>& GetSites() const { return mTreeSites; }
  const std::vector<int32_t>& GetEventObjectIds() const { return mEventObjectIds; }
  int32_t GetMinCountTrees() const { return mMinCountTrees; }
  int32_t GetMaxCountTrees() const { return mMaxCountTrees; }

 private:
  // Fells the site's tree when its place is free of units; whether it fell.
  bool FellTree(const TreeSite& site, eng::Vec4& place);

  int32_t mMinCountTrees = 3;
  int32_t mMaxCountTrees = 6;
  std::vector<TreeSite> mTreeSites;
  std::vector<int32_t> mEventObjectIds;
};

// The helicopter crash: a helicopter flies along "helipath"; with the chance it crashes at one of
// the sites "choppercockpitN", "chopperrotorN", "chopperrumpN", "choppertailN" (hidden templates).
// Hidden until the crash announces it; never drawn while the weather is "snowstorm".
class EFPChopperCrash final : public EFreeplayEvent {
 public:
  enum Part : int32_t { kCockpit, kRotor, kRump, kTail, kPartCount };
  struct CrashArea {
    int32_t ids[kPartCount] = {-1, -1, -1, -1};
  };
  static constexpr const char* kPartPrefixes[kPartCount] = {"choppercockpit", "chopperrotor", "chopperrump",
                                                            "choppertail"};
  static constexpr const char* kHelicopterPrototype = "mod:Prototypes/Vehicles/Civil Air/stormheli01.zqp";
  static constexpr const char* kPathName = "helipath";
  static constexpr float kPathSpeed = 25.0f;

  EFPChopperCrash();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  // A crash that never happened (its helicopter left before it): the part copies go.
  void ReleaseHiddenStart() override;

  const std::vector<CrashArea>& GetAreas() const { return mCrashAreas; }
  int32_t GetPartCopy(Part part) const { return mPartIds[part]; }
  int32_t GetChance() const { return mChanceChopperCrash; }
  int32_t GetEventFlag() const { return mEventFlag; }
  float GetDestructionRadius() const { return mDestructionRadius; }
  int32_t GetNumDestructionAreas() const { return mNumDestructionAreas; }

 private:
  float mDestructionRadius = 10.0f;
  int32_t mNumDestructionAreas = 4;
  int32_t mChanceChopperCrash = 0;
  std::vector<CrashArea> mCrashAreas;
  int32_t mPartIds[kPartCount] = {-1, -1, -1, -1};
  int32_t mEventFlag = -1;
};

// The fallen-tree observer: watches the fallen tree; the car under it (-1 none) cannot be
// extinguished until the tree is lifted, and gets its towing, recovery and cooling flags back once
// a crane lifted the tree or the tree is gone.
class EFPObserverTumbledTree final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = kTypeTumbledTree;
  EFPObserverTumbledTree(int32_t carId, int32_t treeId);
  EFPObserverTumbledTree() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override;
  bool IsFreed() const { return mFreed; }
  bool IsDone() const { return mDone; }

 private:
  void FreeCar();
  int32_t mCarId = -1;
  int32_t mTreeId = -1;
  bool mDone = false;
  bool mFreed = false;
};

// The chopper-crash observer: phase 0 flies until the helicopter is within 35 m of the cockpit
// part, phase 1 brings it down there, phase 2 lays out the crash (parts shown, fires, wrecks,
// injured persons) and announces the event.
class EFPObserverChopperCrash final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 32;
  static constexpr float kApproachMetres = 35.0f;
  static constexpr const char* kCrashSound = "mod:Audio/FX/destruction/heli_down.wav";
  enum Phase : int32_t { kFlying = 0, kFalling = 1, kImpact = 2 };

  EFPObserverChopperCrash(const int32_t (&partIds)[EFPChopperCrash::kPartCount], int32_t helicopterId,
                          float radiusMetres, int32_t eventId);
  EFPObserverChopperCrash() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  // The helicopter reached the end of its path before its crash site: the crash is called off
  // and the helicopter leaves the map (answer 1).
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;

  int32_t GetHelicopterId() const { return mHelicopterId; }
  int32_t GetPhase() const { return mPhase; }

 private:
  void Impact(EGenericObject& helicopter);

  int32_t mPhase = kFlying;
  float mRadiusMetres = 0.0f;
  int32_t mHelicopterId = -1;
  int32_t mPartIds[EFPChopperCrash::kPartCount] = {-1, -1, -1, -1};
  int32_t mEventId = -1;
  bool mFallStarted = false;
  bool mCalledOff = false;
};

namespace fpevents {

// The maker of the storm group: the kind of the type name, null for a name of another group.
std::unique_ptr<EFreeplayEvent> MakeStormKind(const char* typeName);
// Enters the load creators of the fallen-tree and chopper-crash observers.
void RegisterStormObservers();
// The controller's path-end answer for a helicopter of the crash kind on its path: 1 (leave the
// map) for one that flies over without a crash or whose crash was called off; 0 for any other.
int32_t StormPathEnd(Actor* path, EGenericObject* object);

}  // namespace fpevents
