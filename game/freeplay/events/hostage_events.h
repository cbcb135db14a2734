// The freeplay kinds of a gangster inside a prepared building: EFPHostageTaking sends a passer-by
// into a house named "hostages" where he holds its occupants, EFPBankRobbery sends one into a
// house named "bank". The map maker marks the spot inside each house with a hidden person named
// "house_person", which the gangster walks to. Both start hidden: an observer (7 or 14,
// hostage_observers.h) follows the gangster, announces the event once he holds the house and may
// end it as lost; the event itself is solved once the gangster has left the map, and the hostage
// taking lost once his getaway car has. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"

class EOpenHouse;
class EPerson;

namespace fpevents {
// The maker of the group: the kind of one of the two type names, null for any other.
std::unique_ptr<EFreeplayEvent> MakeHostageKind(const char* typeName);
}  // namespace fpevents

namespace fphostage {
// The observer types of the two kinds.
inline constexpr int32_t kHostageObserverType = 7;
inline constexpr int32_t kBankObserverType = 14;
// The tags the gangster reaches at the house person's spot.
inline constexpr const char* kHostageTag = "gangster_in_house_HT";
inline constexpr const char* kBankTag = "gangster_in_house_BR";
// The name of the hidden person that marks the gangster's spot inside.
inline constexpr const char16_t* kHousePerson = u"house_person";

// Enters the load creators of the two observers; repeatable.
void RegisterHostageObservers();
// The persons inside the house, in the order of the scene's person registry.
std::vector<EPerson*> PersonsInside(const EOpenHouse& house);
// Whether the person is the hidden marker of the gangster's spot ("house_person", any case).
bool IsHousePerson(const EPerson& person);
}  // namespace fphostage

// What the two kinds share: the houses by name, the civilian and house choice, the record.
class EFPGangsterInHouse : public EFreeplayEvent {
 public:
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Collects the houses of the kind's name and hides their house persons; warns of a house
  // without one.
  void Init() override;
  float GetAverageFrequency() const override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;

  int32_t GetGangsterId() const { return mGangsterId; }
  float GetMaxDistance() const { return mMaxDistance; }
  // "TimeFlightCar" of the hostage taking, "TimeInBank" of the bank robbery.
  float GetHouseTime() const { return mHouseTime; }
  size_t GetHouseCount() const { return mHouses.size(); }
  // Whether the person may turn gangster (uninjured civilian outside houses, vehicles and
  // carriers, not on its way into or out of a house, in the placement area).
  bool IsSuitableCivilian(const EPerson& person) const;
  // A house of the kind for the civilian, chosen uniformly among the suitable ones (nearer than
  // "MaxDistance", not burning, burn state normal, a house person inside, and for the hostage
  // taking at least one future hostage too); null when none.
  EOpenHouse* FindHouse(const EPerson& civilian) const;
  // The first person inside the house named "house_person", null when none.
  static EPerson* FindHousePerson(const EOpenHouse& house);

 protected:
  EFPGangsterInHouse(const char* typeName, const char16_t* houseName, float houseTime, int32_t zoneFactor,
                     int32_t scoreKey, const char* houseTimeKey);
  // The suitable civilian with a house, chosen uniformly among those that have one.
  bool ChooseGangster(EPerson*& gangster, EOpenHouse*& house) const;
  // The gangster's number and tag, and the kind's observer for him.
  void StartHidden(EPerson& gangster, int32_t observerType);

  float mMaxDistance = 50.0f;
  float mHouseTime;
  // The houses of the kind by identifier (rebuilt by Init, never saved).
  std::vector<int32_t> mHouses;
  int32_t mGangsterId = -1;

 private:
  const char16_t* mHouseName;
  int32_t mZoneFactor;
  int32_t mScoreKey;
  const char* mHouseTimeKey;
};

// A passer-by walks into a "hostages" house and holds its occupants.
class EFPHostageTaking final : public EFPGangsterInHouse {
 public:
  EFPHostageTaking();
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  // Solved once the gangster is gone, lost once the getaway car he sits in has left the map;
  // the observer also ends it as lost.
  void Update() override;
  void FinishAndRelease(bool success);
  float GetTimeFlightCar() const { return mHouseTime; }
};

// A passer-by walks into a "bank" and robs it.
class EFPBankRobbery final : public EFPGangsterInHouse {
 public:
  EFPBankRobbery();
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  // The tracked-person check on the gangster: gone solves, dead and left lying fails.
  void Update() override;
  float GetTimeInBank() const { return mHouseTime; }
};
