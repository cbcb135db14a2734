// The smut patch mesh of a fire object: the soot a fire leaves on the surface around it. The
// owner's smut grid (width × height points lying on its surface) is drawn as one triangle strip
// without indices whose vertex alpha is the fire object's smut level. These are the vertex
// layout and the strip building that every fire object's mesh shares; the fire object's smut
// operations are in smut_patch.cpp.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "engine/render/mesh_objects.h"
#include "game/objects/smut_grid_point.h"

// One vertex of a smut mesh (48 bytes).
struct SmutVertex {
  float position[3];
  float normal[3];
  float uv[2];
  float tangent[3];
  uint8_t color[4];  // 255, 255, 255, alpha
};
static_assert(sizeof(SmutVertex) == 48, "a smut vertex is 48 bytes");

// The vertex descriptor of the smut meshes: stride 48, position at 0, normal at 12, texture
// coordinates at 24, colour at 44 (the tangent at 32 is the second texture coordinate set,
// which the engine's descriptor does not name).
eng::VertexDescriptor SmutVertexLayout();

// Vertices of the strip of a grid: (2 × height − 2) × (width + 1) − 1, or 0 for a grid that
// makes no strip (narrower than 1 point or lower than 2 rows).
int SmutStripVertexCount(int width, int height);

// The tangent of a normal: the longer of n × (0, 0, 1) and n × (0, 1, 0) (n normalised),
// normalised.
eng::Vec3 SmutTangent(const eng::Vec3& normal);

// Writes the strip of the grid into `out` (SmutStripVertexCount vertices): for each row pair
// (r, r + 1), after the first a vertex of point (r, 0), then the points (r, c) and (r + 1, c)
// of every column, then a copy of the last vertex written. Answers the vertices written.
int BuildSmutStrip(const SmutGridPoint* grid, int width, int height, uint8_t alpha, SmutVertex* out);
