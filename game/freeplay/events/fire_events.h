// The fire group of the freeplay event kinds: a fire breaking out on a random object, a fire
// started by a passer-by's cigarette (or a like cause), a lightning strike, burning Christmas
// trees, an explosion of a prepared object and a forest fire. Each sets fire objects alight,
// tags them with its event number and leaves the verdict to the controller's fire statistics of
// that number (the lightning that struck a person follows that person instead). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"

class Actor;
class EFireObject;

namespace fpevents {

// Restarts a fire object from its unburnt state for the event: fire objects around it cooled
// below 0.0 by fire fighting are warmed to 0.0, its small effects go, it is reset (temperature
// 0.0, fuel 1.0, not burning), activated, and ignited with the event's number as its tag (the
// event takes the controller's next number first when it has none). Also used by later kinds.
void IgniteFireObjectAfresh(EFireObject& fire, EFreeplayEvent& event);

// The kinds of the fire group by type name; null for a name of another group.
std::unique_ptr<EFreeplayEvent> MakeFireKind(const char* typeName);

// Whether an object may catch fire for an event: it has a fire object, does not burn, is not
// burnt down, and its position lies in the event's placement and event area.
bool IsBurnableForEvent(const EFreeplayEvent& event, const EGenericObject& object);
// A fire object that exists, takes part in the simulation and does not burn yet.
bool IsIgnitableFire(const Actor* fire);

}  // namespace fpevents

// A fire on a random object of the map, houses included; the announced cause is drawn at each
// trigger ("MapType" picks the second variant's text).
class EFPRandomFire : public EFreeplayEvent {
 public:
  EFPRandomFire();
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  int32_t GetMapType() const { return mMapType; }

 protected:
  EFPRandomFire(const char* typeName, bool houses);
  // Assigns the variant's texts (1 to 3); 0 leaves them as they are.
  void AssignVariant(int32_t variant);
  // The variant a trigger announces: 0 keeps the texts.
  virtual int32_t DrawVariant() const;

  BLWString mVariantTextIds[3];
  BLWString mVariantSupervisors[3];
  // "MapType": 1 announces heat and dryness, 2 an open fire as the second variant; -1 none read.
  int32_t mMapType = -1;
  bool mHouses = true;
};

// The same on plain objects only; its three causes are drawn alike.
class EFPRandomFireNoHouses final : public EFPRandomFire {
 public:
  EFPRandomFireNoHouses();
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;

 private:
  int32_t DrawVariant() const override;
};

// A burning object near a man or woman of the placement area: an object within
// "MaxDropDistance" (world units) of one of them catches fire.
class EFPEventCigarette : public EFreeplayEvent {
 public:
  EFPEventCigarette();
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  float GetMaxDropDistance() const { return mMaxDropDistance; }

  static constexpr float kDefaultDropDistance = 2500.0f;

 protected:
  EFPEventCigarette(const char* typeName, bool houses);
  // A burnable object near the person, chosen by reservoir; null when none.
  EGenericObject* FindTarget(const EGenericObject& person) const;

  float mMaxDropDistance = kDefaultDropDistance;
  BLWString mVariantTextIds[4];
  BLWString mVariantSupervisors[4];
  bool mHouses = true;
};

class EFPEventCigaretteNoHouses final : public EFPEventCigarette {
 public:
  EFPEventCigaretteNoHouses();
  int32_t GetPoints() const override;
};

// Lightning: random points of the area are tried until something is struck; struck fire
// objects burn, a struck person is injured. Drawn more often in stormy weather; a bolt and the
// scene's flash show now and then, even when nothing is struck.
class EFPEventFlashStrike final : public EFreeplayEvent {
 public:
  EFPEventFlashStrike();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override;
  bool IgnoresWorthLimit() const override { return true; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  float GetDamageRadius() const { return mDamageRadius; }
  int32_t GetSearchDamageRounds() const { return mSearchDamageRounds; }
  int32_t GetStruckPersonId() const { return mStruckPersonId; }

  static constexpr const char* kBoltPrototype = "mod:Prototypes/Objects/Particles/lightning01.zqp";
  static constexpr const char* kStrikeBoltPrototype = "mod:Prototypes/Objects/Particles/lightning02.zqp";
  // A bolt stands this long before it deletes itself (seconds); the flash lasts kFlashMilliseconds.
  static constexpr float kBoltSeconds = 0.5f;
  static constexpr int32_t kFlashMilliseconds = 250;
  // Percent of the triggers that show a bolt while no flash runs.
  static constexpr int32_t kBoltPercent = 5;

  // The bolt at the point (the struck form when `struck`); the bolt object or null when its
  // prototype is missing.
  static EGenericObject* DrawBolt(float x, float y, bool struck);

 private:
  // One attempt at the point: whether anything was struck.
  bool Strike(float x, float y);

  float mDamageRadius = 250.0f;
  int32_t mSearchDamageRounds = 1;
  int32_t mStruckPersonId = -1;
};

// Christmas trees the map hides until the event lights some of them, in December outside the
// holidays (any day with "IgnoreDate").
class EFPChristmastreeBurn final : public EFreeplayEvent {
 public:
  EFPChristmastreeBurn();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // Whether the day (1 to 31) of the month (1 to 12) allows the event: December but not the
  // 24th to the 26th.
  static bool IsTreeDate(int32_t day, int32_t month);
  // The achievement the first end of the event unlocks.
  static constexpr int32_t kAchievement = 34;

  const std::vector<int32_t>& GetTreeIds() const { return mTreeIds; }
  int32_t GetMinBurnTrees() const { return mMinBurnTrees; }
  int32_t GetMaxBurnTrees() const { return mMaxBurnTrees; }
  bool GetIgnoreDate() const { return mIgnoreDate; }

 private:
  std::vector<int32_t> mTreeIds;
  bool mIgnoreDate = false;
  int32_t mMinBurnTrees = 1;
  int32_t mMaxBurnTrees = 1;
};

// A prepared object explodes and burns: a bomb, a sewer or, on a drill map ("MapType" 2), the
// drill's object.
class EFPBombExplosion final : public EFreeplayEvent {
 public:
  EFPBombExplosion();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  static constexpr const char* kMaterial = "bombexplosion";
  static constexpr const char* kHiddenPrototype = "BOMBEXPLOSION";
  static constexpr float kLoseDelaySeconds = 2.0f;

  const std::vector<int32_t>& GetCandidateIds() const { return mCandidateIds; }
  int32_t GetMapType() const { return mMapType; }

 private:
  std::vector<int32_t> mCandidateIds;
  int32_t mMapType = -1;
};

// A prepared forest object catches fire together with the trees around it.
class EFPForestFire final : public EFreeplayEvent {
 public:
  EFPForestFire();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  static constexpr float kDefaultBurnRange = 10.0f;

  const std::vector<int32_t>& GetForestIds() const { return mForestIds; }
  const std::vector<BLString>& GetTreeMaterials() const { return mTreeMaterials; }
  float GetBurnRange() const { return mBurnRange; }

 private:
  void FindTreeMaterials();

  std::vector<int32_t> mForestIds;
  // The names of the tree materials the scene knows (resolved again on use).
  std::vector<BLString> mTreeMaterials;
  float mBurnRange = kDefaultBurnRange;
};
