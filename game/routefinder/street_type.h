// The street types: one street graph each in the route finder, one per street actor. Kept apart
// so that the street actor and the route finder's environment name the same enumeration without
// either taking in the other's header.
#pragma once

#include <cstdint>

enum RouterStreetType : int32_t { ST_CARSTREET = 0, ST_WATERSTREET = 1 };
