// Clearing a zone before a mission's scene takes place in it: the zone is closed to the route
// finder and the squad's units standing in it are set down elsewhere. Main thread only.
#pragma once

#include <cstdint>

// What MoveUnitsOutOfZone did.
struct MissionZoneMoves {
  // Units set down at a free place.
  int32_t moved = 0;
  // Units with no free place within the last search radius: they stay where they are, their
  // actions cleared, each reported by a "?" line.
  int32_t kept = 0;
};

// The zone's terrain class while the scene uses it, and the free-place search around the target.
inline constexpr const char* kZoneMoveClosedClass = "Barricade";
inline constexpr float kZoneMoveClearance = 50.0f;
inline constexpr float kZoneMoveRadii[3] = {200.0f, 700.0f, 1000.0f};

// When both zones exist: gives the zone `awayZoneId` the class "Barricade" (the route finder is
// told), then, for the persons and vehicles standing in it, in the zone's order:
// - an unhurt squad person (injury state below 1) loses its actions and is set down at the first
//   free place around the centre of zone `targetZoneId` (radius 200, then 700, then 1000),
//   facing the object `faceObjectId` (upright), or keeping its rotation when that is gone;
// - a vehicle that is not wrecked and has a function type loses its actions and is set down at
//   the first free place around its own position the same way, keeping its rotation;
// - everything else is left alone.
// Nothing is removed from the map.
MissionZoneMoves MoveUnitsOutOfZone(int32_t awayZoneId, int32_t targetZoneId, int32_t faceObjectId);

// Opens the zone again: the class "Freely accessible", the route finder told.
void ReopenZone(int32_t zoneId);
