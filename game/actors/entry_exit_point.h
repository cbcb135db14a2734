// EntryExitPoint: where units arrive on a map (entry) or leave it (exit): a position with a
// heading, the medium the units travel in and, on land, the vehicle type that may use it. A plain
// record the scene keeps in its list (its lookups are the scene's), not an actor: no identifier,
// no model, no kind bit. It has a map-file record, a savegame record and the editor's drawing,
// which the entries/exits dialog shows for every point while it is open.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"

class BLArchive;
class BLFile;
class EditorLineSink;

class EntryExitPoint {
 public:
  static constexpr uint32_t kEntry = 0;
  static constexpr uint32_t kExit = 1;
  static constexpr uint32_t kMediumLand = 0;
  static constexpr uint32_t kMediumSea = 1;
  static constexpr uint32_t kMediumAir = 2;
  // The vehicle type that stands for every squad vehicle (and the one of older records).
  static constexpr uint32_t kAllSquadVehicles = 500;
  // The record versions that added the fields, and the length of an exit's arrow.
  static constexpr uint32_t kFieldsVersion = 256;
  static constexpr uint32_t kLengthVersion = 257;
  static constexpr uint32_t kVehicleTypeVersion = 258;
  static constexpr float kExitArrowLength = 140.0f;
  static constexpr float kCircleRadius = 150.0f;

  // The map-file record (version 258): version, exit, medium, position, direction, length,
  // vehicle type. The reader refuses a version above 258; a record below 256 reads no fields and
  // sets the vehicle type to 500. A short record fails and changes nothing.
  bool WriteToStream(BLFile* file) const;
  bool ReadFromStream(BLFile* file);
  // The savegame record: exit, medium, position, direction, length, vehicle type. Not virtual:
  // the scene deletes its points in a library below this one.
  bool SerializeTo(BLArchive& archive) const;
  bool SerializeFrom(BLArchive& archive);

  // The editor's drawing: four circles of radius 150 at the point and 100, 200 and 300 above
  // it, the heading's arrow and the label "Land, <vehicle type>", "Sea" or "Air"; exits red,
  // entries green, opaque when selected and translucent otherwise. Without a sink, into the
  // engine's queues.
  void Draw(bool selected) const;
  void Draw(bool selected, EditorLineSink& sink) const;

  uint32_t mExit = kEntry;
  uint32_t mMedium = kMediumLand;
  uint32_t mVehicleType = kAllSquadVehicles;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mDirection{0.0f, 0.0f, 0.0f, 1.0f};  // heading of the units passing the point
  float mLength = 0.0f;                          // an entry's approach lane (0 for a new point)
};
