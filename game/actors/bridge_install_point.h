// BridgeInstallPoint: a place where a pontoon bridge can be laid over a gap, an oriented box
// with an end on each bank. A game object laid as a bridge spans one (its approach target).
//
// This is the least of the class: the kind and the scene grid's area identifiers of the two
// banks, which the approach points of a laid bridge read; its approach points are Actor's until
// the bridge install points' own work overrides them here (types 23, 32 and 35).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/objects/actor.h"

class BridgeInstallPoint : public Actor {
 public:
  BridgeInstallPoint() : Actor(AK_BRIDGE_INSTALL_POINT) {}

  uint8_t mAreaIdA = 0;  // the bank at end A
  uint8_t mAreaIdB = 0;  // the bank at end B
};
