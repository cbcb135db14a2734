// The freeplay kinds that threaten people over an area: the flu epidemic and the swine flu (an
// infection that spreads from person to person through infection observers), the smog (a coloured
// fog that makes civilians cough and stages car accidents), the hail storm (casualties and wrecked
// cars during heavy rain), the radioactive cloud (a contaminating cloud drifting along a map path)
// and the animal cadavers (contaminated dead animals to be pulled away and decontaminated). Each
// tags what it involves with its event number and judges its end by the controller's counts over
// that tag. Their observers are in epidemic_observers.h. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"

class EPerson;

namespace fpepidemic {

// The candidate test both flu kinds and the smog apply to the scene's persons: a person, not
// injured, not contaminated, in no enterable house, not a diver, of no excluded role type (the
// flu kinds exclude squad, drowning and animal; the smog everything but civilians), carried by
// nobody and linked to nobody, in no vehicle, not hidden, named "" or "Unnamed" (case ignored),
// and inside the event's placement area.
enum class RoleRule : uint8_t { kFlu, kSmog };
bool IsFreeCivilian(const EFreeplayEvent& event, const EPerson& person, RoleRule rule);

// The reset defaults of the infection kinds: a radius of 5 m (the reset converts it like the
// key, 250 units) and a chance of 30 %.
inline constexpr float kDefaultInfectionRadiusMeters = 5.0f;
inline constexpr int32_t kDefaultInfectionChance = 30;

}  // namespace fpepidemic

class EFPFluEpidemic final : public EFreeplayEvent {
 public:
  EFPFluEpidemic();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // Infects "NumPersonsInfectedOnStart" persons of a thinned list of free civilians: 2 at the
  // last one's place; 0 when the list is not longer than the number, the number is below 1, or
  // a chosen person vanished (those infected stay infected).
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Lost at the first tagged death; solved once no tagged person is contaminated or injured.
  void Update() override;

  int32_t GetNumPersonsInfectedOnStart() const { return mNumPersonsInfectedOnStart; }
  float GetInfectionRadius() const { return mInfectionRadius; }
  int32_t GetInfectionChance() const { return mInfectionChance; }
  float GetLifeDrain() const { return mLifeDrain; }

 private:
  int32_t mNumPersonsInfectedOnStart = 4;
  float mInfectionRadius = 250.0f;
  int32_t mInfectionChance = fpepidemic::kDefaultInfectionChance;
  float mLifeDrain = 0.0f;
};

class EFPSwineFlu final : public EFreeplayEvent {
 public:
  EFPSwineFlu();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // One free passer-by (any role but squad, drowning and animal) contaminated biologically and
  // tagged, with its infection observer: 2 at its place; 0 without a candidate.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  float GetInfectionRadius() const { return mInfectionRadius; }
  int32_t GetInfectionChance() const { return mInfectionChance; }
  int32_t GetMapType() const { return mMapType; }

 private:
  float mInfectionRadius = 250.0f;
  int32_t mInfectionChance = fpepidemic::kDefaultInfectionChance;
  int32_t mMapType = -1;
};

class EFPSmog final : public EFreeplayEvent {
 public:
  EFPSmog();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // Refused while the weather's special state is held; otherwise the fog observer (type 36)
  // starts and the smog runs hidden until the fog is complete: 1.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  void ReleaseHiddenStart() override;

  // What the fog observer calls once the fog is complete (and, in multiplayer, later on).
  void ChooseAccidents();
  void ChooseCoughingPersons();
  bool CanAddCoughingPerson() const { return mExtraInjured < mMaxInjuredInHouse; }
  void AddCoughingPerson();

  const uint8_t* GetFogColor() const { return mFogColor; }
  float GetFogIntensity() const { return mFogIntensity; }
  float GetFogFadeInOutTime() const { return mFogFadeInOutTime; }
  float GetFogDuration() const { return mFogDuration; }
  int32_t GetMaxInjured() const { return mMaxInjured; }
  int32_t GetMaxInjuredInHouse() const { return mMaxInjuredInHouse; }
  int32_t GetExtraInjured() const { return mExtraInjured; }
  const std::vector<int32_t>& GetCoughingPersons() const { return mCoughingPersons; }
  const std::vector<int32_t>& GetAccidentSets() const { return mAccidentSets; }
  const eng::Vec4& GetPosition() const { return mPosition; }
  int32_t GetMapType() const { return mMapType; }

 private:
  // One free civilian (smog rule) made to cough: contaminated, its actions and path cleared,
  // tagged; null when none.
  EPerson* MakeCoughingPerson();
  // The accident templates that still exist go back to the car accident kind's pool.
  void ReturnAccidentSets();

  uint8_t mFogColor[4] = {255, 255, 255, 255};
  float mFogIntensity = 1.0f;
  float mFogFadeInOutTime = 10.0f;
  float mFogDuration = 120.0f;
  int32_t mMaxInjured = 0;
  int32_t mExtraInjured = 0;
  int32_t mMaxInjuredInHouse = 0;
  std::vector<int32_t> mCoughingPersons;
  std::vector<int32_t> mAccidentSets;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 0.0f};
  int32_t mMapType = -1;
};

class EFPHail final : public EFreeplayEvent {
 public:
  static constexpr const char16_t* kSound = u"mod:Audio/FX/misc/hailstorm.wav";
  static constexpr const char16_t* kHeavyRain = u"heavy rain";

  EFPHail();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The weight only while the weather's current state is "heavy rain" (case ignored).
  float GetAverageFrequency() const override;
  // Refused while a storm runs or the special state is held; otherwise the hail observer
  // (type 20) with the drawn counts, a hidden start: 1.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  void ReleaseHiddenStart() override;

  // A count from the minimum up to one less than the maximum; a maximum not above the minimum
  // gives the minimum.
  static int32_t DrawCount(int32_t min, int32_t max);

  int32_t GetMinVictims() const { return mMinVictims; }
  int32_t GetMaxVictims() const { return mMaxVictims; }

 private:
  int32_t mMaxVictims = 1;
  int32_t mMinVictims = 1;
  int32_t mMaxDamagedVehicles = 1;
  int32_t mMinDamagedVehicles = 1;
};

class EFPRadioactiveCloud final : public EFreeplayEvent {
 public:
  static constexpr const char16_t* kCloudPrototype = u"mod:Prototypes/Objects/Particles/contam4.zqp";
  static constexpr const char* kPathPrefix = "radioactive";
  // The terrain class of the drifting cloud (it passes through everything).
  static constexpr int32_t kCloudTerrainClass = 8;

  EFPRadioactiveCloud();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The base, then the map's "radioactive" paths collected anew.
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // A cloud of "contam4.zqp" along one of the paths, contaminating (kind 2 on a drill map, else
  // 0): 2 at the path's second point; 0 while one drifts, without paths or prototype.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  const std::vector<int32_t>& GetPaths() const { return mPaths; }
  int32_t GetPathId() const { return mPathId; }
  int32_t GetCloudId() const { return mCloudId; }
  float GetContaminationRadius() const { return mContaminationRadius; }
  int32_t GetMapType() const { return mMapType; }

 private:
  std::vector<int32_t> mPaths;
  int32_t mPathId = -1;
  int32_t mCloudId = -1;
  float mContaminationRadius = 1000.0f;
  int32_t mMapType = -1;
};

class EFPAnimalCadaver final : public EFreeplayEvent {
 public:
  static constexpr const char* kTemplatePrefix = "cadaver";

  EFPAnimalCadaver();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The base, then the map's "cadaver" templates grouped by their two-digit number and hidden.
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // One group laid out dead, contaminated and pullable where its templates stand: 2 at the first
  // cadaver; 0 when every group's first template is in view or the drawn group is blocked.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  // Whether the person is in a player's view (the screen widened by 20 % on every side).
  static bool IsCadaverInView(int32_t personId);
  // The group number of a template name: the two characters after the prefix as a decimal
  // number, a non-digit counting 0; -1 when the name does not begin with the prefix.
  static int32_t GroupOfName(const BLWString& name);

  const std::map<int32_t, std::vector<int32_t>>& GetGroups() const { return mGroups; }
  int32_t GetGroup() const { return mGroup; }
  float GetContamRange() const { return mContamRange; }
  int32_t GetMapType() const { return mMapType; }

 private:
  std::map<int32_t, std::vector<int32_t>> mGroups;
  float mContamRange = 250.0f;
  int32_t mGroup = -1;
  int32_t mMapType = -1;
};

namespace fpevents {
// The object of an epidemic kind named by its roster type name; null for any other name.
std::unique_ptr<EFreeplayEvent> MakeEpidemicKind(const char* typeName);
}  // namespace fpevents
