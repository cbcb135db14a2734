// Meshes of coloured positions without texture, drawn with the technique "PositionColor": the
// editor's displays (radius billboards, force field spheres and arrows, force volume prisms).
// A vertex is 16 bytes: the position as three floats, then the colour bytes red, green, blue,
// alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/mesh_objects.h"

struct PositionColorVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  std::uint8_t color[4] = {0, 0, 0, 0};
};
static_assert(sizeof(PositionColorVertex) == 16, "a position-colour vertex is 16 bytes");

// The 16-byte layout: position at 0, colour at 12.
eng::VertexDescriptor PositionColorLayout();
// A buffer of `vertices` vertices in that layout with the "PositionColor" technique.
std::shared_ptr<eng::VertexMeshBuffer> MakePositionColorMesh(const std::string& name, int vertices);
// Writes the triangle corners (three a triangle) with one colour into the buffer, reallocating
// it when the count differs; answers the vertices written.
int WritePositionColorTriangles(eng::VertexMeshBuffer& mesh, const std::vector<eng::Vec3>& corners,
                                const std::uint8_t rgba[4]);

// The editor's sphere of a radius around the origin: 10 rings (polar steps of pi/10) by 10
// sectors (azimuth steps of 2 pi/10), two triangles a cell: 600 corners (force fields, waiting
// points).
inline constexpr int kEditorSphereCorners = 600;
std::vector<eng::Vec3> EditorSphereCorners(float radius);
