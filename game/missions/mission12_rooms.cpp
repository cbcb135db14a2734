/*
 * Keeps the rooms in a flat list scanned from the front, with at most one entry per door.
 */
#include "game/missions/mission12_rooms.h"

EMission12::EMission12() { SetMissionIndex(kMissionIndex); }

void EMission12::AddRoomDoor(int32_t doorId, const eng::Vec4& entryPoint) {
  for (Room& room : mRooms) {
    if (room.doorId != doorId) continue;
    room.entryPoint = entryPoint;
    return;
  }
  mRooms.push_back(Room{doorId, entryPoint});
}

bool EMission12::IsRoomDoor(int32_t doorId) const {
  for (const Room& room : mRooms)
    if (room.doorId == doorId) return true;
  return false;
}

eng::Vec4 EMission12::GetRoomEntryPoint(int32_t doorId) const {
  for (const Room& room : mRooms)
    if (room.doorId == doorId) return room.entryPoint;
  // A room entered at the origin could give this same answer, so only IsRoomDoor tells the two
  // apart.
  return {0.0f, 0.0f, 0.0f, 1.0f};
}

EMission12* EMission12::FromRunning(EMission* mission) {
  // The index is compared first, so the cast runs only for a non-null mission numbered 12.
  if (mission == nullptr || mission->GetMissionIndex() != kMissionIndex) return nullptr;
  return dynamic_cast<EMission12*>(mission);
}
