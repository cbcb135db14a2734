// The disasters of the multiplayer freeplay maps, both set off on objects the map designer placed
// and hid by name: a forest fire at a marked tree group ("mp_forestfire" and a group number) that
// spreads to the trees around it and shows the injured persons hidden beside that group, and
// avalanches ("aval_virtual" zones with their "aval_block" passages, "aval_obj" snow objects,
// "aval_particle" effects and hidden "aval" persons) that come down out of every player's sight,
// clear their zone, bury persons injured and close their passage. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "game/freeplay/events/freeplay_event.h"

class Actor;

namespace fpevents {

// The kinds of this group by type name; null for a name of another group.
std::unique_ptr<EFreeplayEvent> MakeMpDisasterKind(const char* typeName);

}  // namespace fpevents

// A marked tree group catches fire with the trees of the four tree materials within
// "BurnRange"; with "NumPersonsInjuredOnStart" 1 or more every hidden person of that group is
// shown as an injured copy. Solved once nothing tagged burns, the fire verdict holds and nobody
// tagged is injured; lost when the verdict fails or a tagged person died.
class EFPForestFireMP final : public EFreeplayEvent {
 public:
  // (identifier, group number) of a placed object or hidden person.
  using GroupEntry = std::pair<int32_t, int32_t>;
  static constexpr const char* kPrefix = "mp_forestfire";
  // The reset default of "BurnRange" in metres.
  static constexpr float kDefaultBurnRangeMeters = 10.0f;

  EFPForestFireMP();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  const std::vector<GroupEntry>& GetForestObjects() const { return mForestObjects; }
  const std::vector<GroupEntry>& GetForestPersons() const { return mForestPersons; }
  const std::vector<BLString>& GetForestMaterials() const { return mForestMaterials; }
  float GetBurnRange() const { return mBurnRange; }
  int32_t GetNumPersonsInjuredOnStart() const { return mNumPersonsInjuredOnStart; }
  int32_t GetMapType() const { return mMapType; }

 private:
  void FindForestMaterials();

  std::vector<GroupEntry> mForestObjects;
  // The names of the tree materials the scene knows (the scene owns the materials; resolved on use).
  std::vector<BLString> mForestMaterials;
  std::vector<GroupEntry> mForestPersons;
  // World units.
  float mBurnRange = kDefaultBurnRangeMeters * 50.0f;
  int32_t mNumPersonsInjuredOnStart = 2;
  int32_t mMapType = -1;
};

// Prepared avalanches set off out of sight of all players ("NumOfAvalanches" per run, -1 all):
// the zone's vehicles and persons go, its snow objects and effects appear, four of its persons
// lie buried injured and its passage closes. Solved once no tagged person is injured any more;
// lost at the first dead one.
class EFPAvalancheMP final : public EFreeplayEvent {
 public:
  struct Avalanche {
    int32_t virtualZoneId = -1;
    int32_t blockZoneId = -1;
    // The passage's terrain class as placed on the map; it is "Freely accessible" until the
    // avalanche comes down.
    BLString blockTerrainClass;
    std::vector<int32_t> persons;
    std::vector<int32_t> buried;
    std::vector<int32_t> particles;
    std::vector<int32_t> objects;
  };
  static constexpr const char* kSound = "mod:Audio/FX/destruction/avalanche.wav";
  static constexpr float kShakeStrength = 6.0f;
  static constexpr float kShakeSeconds = 15.0f;
  // The persons an avalanche buries (all it has when it has fewer).
  static constexpr size_t kBuriedPerAvalanche = 4;
  // The test points lie this far beyond the zone's radius.
  static constexpr float kViewMargin = 40.0f;

  EFPAvalancheMP();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // The number of the avalanche whose zone holds the object (a hidden object at its placed
  // position); -1 when none does or a zone of an earlier record is gone.
  int32_t FindAvalancheOfObject(const EGenericObject& object) const;
  // Whether the zone is near any player's view (multiplayer) or projects onto the local screen;
  // true for a zone that no longer exists, so that nothing comes down there.
  static bool IsAvalancheAreaVisible(int32_t zoneId);

  const std::map<int32_t, Avalanche>& GetAvalanches() const { return mAvalanches; }
  const std::vector<int32_t>& GetTriggeredAvalanches() const { return mTriggeredAvalanches; }
  int32_t GetCurrentAvalanche() const { return mCurrentAvalanche; }
  int32_t GetAvalancheCount() const { return mAvalancheCount; }
  int32_t GetNumOfAvalanches() const { return mNumOfAvalanches; }

 private:
  // Ends the run (Finish announced) and hands what it left to destruction markers: the snow
  // objects (hide), the passages (free area) and, on a loss, the buried dead (killed person).
  void FinishAndRelease(bool success);
  // Whether everything an avalanche needs still exists: its zones, objects, effects and at
  // least one template person.
  bool IsComplete(const Avalanche& avalanche) const;
  // Sets off one avalanche (IsComplete held).
  void SetOff(int32_t number, Avalanche& avalanche);

  int32_t mCurrentAvalanche = -1;
  int32_t mAvalancheCount = 0;
  int32_t mNumOfAvalanches = 1;
  std::map<int32_t, Avalanche> mAvalanches;
  std::vector<int32_t> mTriggeredAvalanches;
};
