// EMission12: the least of campaign mission 12 that the room command ("M12EnterRoom") asks: which
// scene objects are the doors of the estate's rooms and where each room is entered. The mission's
// own work (its scripts, timers and events) completes this class; its room list is the mission's
// data, filled with AddRoomDoor when the mission sets up its map.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "game/missions/mission.h"

class EMission12 : public EMission {
 public:
  // The mission index of this mission (EMission::GetMissionIndex).
  static constexpr int32_t kMissionIndex = 12;

  EMission12();

  // Names the object of that identifier a room door, entered at the point (a door listed again
  // gets the new point).
  void AddRoomDoor(int32_t doorId, const eng::Vec4& entryPoint);
  void ClearRoomDoors() { mRooms.clear(); }
  // Whether the object of that identifier is one of the room doors.
  bool IsRoomDoor(int32_t doorId) const;
  // The point inside the room behind the door; (0, 0, 0, 1) for an object that is no room door.
  eng::Vec4 GetRoomEntryPoint(int32_t doorId) const;

  // The running mission as mission 12: the mission's index is 12 and it is this class; else null.
  static EMission12* FromRunning(EMission* mission);

 private:
  struct Room {
    int32_t doorId;
    eng::Vec4 entryPoint;
  };
  std::vector<Room> mRooms;
};
