// The quad meshes of a game object's on-screen markers (the selection ring, the blob shadow):
// their vertex layout and the making and filling of one flat quad (generic_object_display.cpp).
#pragma once

#include <cstdint>
#include <memory>

namespace eng {
class VertexMeshBuffer;
}  // namespace eng

// One vertex of the selection ring: position, texture coordinate, colour as red, green, blue,
// alpha (the engine's byte order for vertex colours); 24 bytes.
struct RingVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
};
static_assert(sizeof(RingVertex) == 24, "ring vertices are 24 bytes");

// A mesh of one flat quad in the ring-vertex layout, drawn as two triangles (the selection ring,
// the blob shadow); null when its vertices cannot be had. WriteQuad writes the four corners as
// the triangles (0, 1, 2), (2, 1, 3).
std::shared_ptr<eng::VertexMeshBuffer> MakeQuadMesh(const char* name);
void WriteQuad(eng::VertexMeshBuffer& mesh, const RingVertex (&corners)[4]);
