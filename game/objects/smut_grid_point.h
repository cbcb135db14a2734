// SmutGridPoint: one point of a fire's smut patch grid, which lies on the owner's surface. The
// record is also the layout of the smut-patch files (40 bytes, little-endian floats): position
// (x, y, z, w), normal (x, y, z, w), texture coordinates (u, v). A grid of width × height
// points is stored row after row: point (row r, column c) is element r × width + c.
#pragma once

#include "engine/math.h"

struct SmutGridPoint {
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 normal{0.0f, 0.0f, 0.0f, 1.0f};
  float u = 0.0f;  // filled by whoever fills the grid
  float v = 0.0f;
};

static_assert(sizeof(SmutGridPoint) == 40, "a smut grid point is the 40-byte record of the smut-patch files");
