// EHouse: the plain house that units cannot enter. Almost everything is the game object's; a
// house adds its map record's version word and where a unit fighting its fire stands: at the
// house's nearest fire object (a burning one first), when one lies within reach.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/objects/generic_object.h"

class BLFile;

class EHouse : public EGenericObject {
 public:
  explicit EHouse(uint8_t createFlag = 0);
  EHouse(Prototype* prototype, uint8_t createFlag = 0);

  // Enters the house in the scene's class table (prototype type 2).
  static void RegisterClass();

  bool WriteToStream(BLFile* file) override;
  // As the plain object's record (ReadObjectRecordTail).
  bool ReadFromStream(BLFile* file) override;
  // Fire fighting (approach type 26) by the house rule (HouseFireApproach); else the base.
  eng::Vec4 GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const override;
};

// The approach type of fire fighting at a house.
inline constexpr int kApproachFireFighting = 26;
// How near a fire object must be to the unit to be its target.
inline constexpr float kHouseFireReach = 1400.0f;

// The house rule of fire fighting: for a plain object, vehicle or person `other`, the position of
// the house's nearest burning fire object (indoor ones left out) within reach, else of the
// nearest one that does not burn within reach; the first of equal distances wins. False (out
// untouched) when none qualifies and the base rule applies.
bool HouseFireApproach(const EGenericObject& house, const Actor* other, eng::Vec4& out);
