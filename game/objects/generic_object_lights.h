// What a game object's lights (generic_object_lights.cpp) queue for the network delta
// (generic_object_delta.cpp): one switch of a light type.
#pragma once

#include <cstdint>

// A light switch queued for the network delta: the light type and whether it went on.
struct LightChange {
  uint8_t type = 0;
  uint8_t on = 0;
};
