// MoveTarget: how a unit reaches the point or object a move order points at. The move commands
// ("MoveTo", "SendPeople") ask GameScript::EvaluateMoveTarget from their target check, keep the
// record and accept the target when its mode is not MT_NONE; their pushes then walk the unit
// through the recorded waypoints. Enterable houses are its special care: a person inside one leaves
// it through its entrance first, a person sent into one walks to its entrance.
//
// The record is a plain value, copied freely. The houses it names are handles: they are looked up
// again on use, so a record kept across frames never reaches a house that left the scene.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/commands/open_house_handle.h"

enum MoveTargetMode : int32_t {
  MT_NONE = 0,          // the unit cannot go there
  MT_DIRECT = 1,        // walk or drive to mTargetPoint
  MT_ENTER = 2,         // walk to mFirstPoint, the entrance of mEnterHouse, and enter it
  MT_CHANGE_HOUSE = 3,  // leave mLeaveHouse at mFirstPoint, walk to mSecondPoint, enter mEnterHouse
  MT_LEAVE = 4,         // leave mLeaveHouse at mFirstPoint, then go to mTargetPoint
};

struct MoveTarget {
  int32_t mMode = MT_NONE;
  eng::Vec3 mTargetPoint;  // the position the order points at
  eng::Vec3 mFirstPoint;   // an entrance point on the ground (modes 2, 3 and 4)
  eng::Vec3 mSecondPoint;  // the entering entrance of mEnterHouse (mode 3)
  bool mVehicleFlag1 = false;  // a crane with its supports out, a turntable ladder installed
  bool mVehicleFlag2 = false;  // a turntable ladder with its basket raised
  OpenHouse mEnterHouse;   // modes 2 and 3
  OpenHouse mLeaveHouse;   // modes 3 and 4
};
