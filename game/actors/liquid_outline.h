// The liquid's outline as its readers and mesh builders see it: the most points a stored
// liquid may bring, and the positions in one walk of the point list (the polygon's indexed
// access walks the list from its head for every point).
#pragma once

#include <vector>

#include "engine/math.h"

class Polygon;

// Most outline points a stored liquid may bring; a record with more is refused before the
// surface is built (editors draw outlines of hundreds of points). The scene grid asks a river
// whether it covers each of its cells, which walks the outline: the cap bounds that work too.
inline constexpr int kLiquidMaxOutlinePoints = 1 << 12;

std::vector<eng::Vec3> LiquidOutlinePositions(const Polygon& outline);
