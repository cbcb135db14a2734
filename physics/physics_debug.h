// Debug drawing of the physics: lines in game units, handed to whoever draws them (the
// renderer's debug lines, the prototype editor, a test).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/math.h"

// Draws one line from `start` to `end` (game units) in an ARGB colour with a width in pixels.
using PhysicsLineFunc =
    std::function<void(const eng::Vec3& start, const eng::Vec3& end, uint32_t argb, float width)>;

// Draws one filled triangle (game units) in an ARGB colour.
using PhysicsTriangleFunc =
    std::function<void(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, uint32_t argb)>;
