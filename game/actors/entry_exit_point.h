// EntryExitPoint: where units arrive on a map (entry) or leave it (exit): a position with a
// heading, the medium the units travel in and, on land, the vehicle type that may use it. A plain
// record the scene keeps in its list, not an actor. For now it holds its fields; the map-file
// and savegame records and the editor's drawing come with the entry and exit points' own work,
// which completes this class.
#pragma once

#include <cstdint>

#include "engine/math.h"

class EntryExitPoint {
 public:
  static constexpr uint32_t kEntry = 0;
  static constexpr uint32_t kExit = 1;
  static constexpr uint32_t kMediumLand = 0;
  static constexpr uint32_t kMediumSea = 1;
  static constexpr uint32_t kMediumAir = 2;
  // The vehicle type that stands for every squad vehicle (and the one of older records).
  static constexpr uint32_t kAllSquadVehicles = 500;

  uint32_t mExit = kEntry;
  uint32_t mMedium = kMediumLand;
  uint32_t mVehicleType = kAllSquadVehicles;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mDirection{0.0f, 0.0f, 0.0f, 1.0f};  // heading of the units passing the point
  float mLength = 0.0f;                          // an entry's approach lane
};
