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

// Vertices of PositionColorSphere: 10 rings by 10 sectors, two triangles a cell.
inline constexpr int kPositionColorSphereVertices = 600;
// The triangle corners of a sphere of the radius around the origin (the editor's spheres of
// force fields and start entry points).
std::vector<eng::Vec3> PositionColorSphere(float radius);
