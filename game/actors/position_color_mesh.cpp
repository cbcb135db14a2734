/*
 * Fills vertex buffers with triangles of one colour and computes sphere corners to put in them.
 * Creation and later reallocation take the same layout function, so a resized buffer keeps the
 * format its vertices are written in.
 */
#include "game/actors/position_color_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/technique.h"

// These numbers must match PositionColorVertex, because the writer casts the locked bytes to that
// struct.
eng::VertexDescriptor PositionColorLayout() {
  eng::VertexDescriptor layout;
  layout.stride = 16;
  layout.positionOffset = 0;
  layout.colorOffset = 12;
  return layout;
}

std::shared_ptr<eng::VertexMeshBuffer> MakePositionColorMesh(const std::string& name, int vertices) {
  auto mesh = std::make_shared<eng::VertexMeshBuffer>(name);
  mesh->AllocateVertices(PositionColorLayout(), vertices);
  mesh->SetDefaultTechnique(eng::Techniques().CreateTechnique("PositionColor"));
  return mesh;
}

int WritePositionColorTriangles(eng::VertexMeshBuffer& mesh, const std::vector<eng::Vec3>& corners,
                                const std::uint8_t rgba[4]) {
  const int count = static_cast<int>(corners.size());
  // An unchanged count reuses the buffer, so moving or recolouring the same corners needs no new
  // allocation here.
  if (mesh.GetVertexCount() != count) mesh.AllocateVertices(PositionColorLayout(), count);
  std::uint8_t* bytes = mesh.LockVertices();
  // A failed lock reports 0 vertices written and skips the unlock.
  if (bytes == nullptr) return 0;
  auto* vertices = reinterpret_cast<PositionColorVertex*>(bytes);
  for (int k = 0; k < count; ++k) {
    const eng::Vec3& p = corners[static_cast<size_t>(k)];
    vertices[k].x = p.x;
    vertices[k].y = p.y;
    vertices[k].z = p.z;
    std::copy_n(rgba, 4, vertices[k].color);
  }
  mesh.UnlockVertices();
  return count;
}

std::vector<eng::Vec3> EditorSphereCorners(float radius) {
  constexpr int kSteps = 10;
  std::vector<eng::Vec3> out;
  out.reserve(kEditorSphereCorners);
  auto at = [radius](int ring, int sector) {
    const float polar = static_cast<float>(ring) * std::numbers::pi_v<float> / kSteps;
    const float azimuth = static_cast<float>(sector) * 2.0f * std::numbers::pi_v<float> / kSteps;
    return eng::Vec3{radius * std::sin(polar) * std::cos(azimuth), radius * std::sin(polar) * std::sin(azimuth),
                     radius * std::cos(polar)};
  };
  for (int ring = 0; ring < kSteps; ++ring)
    for (int sector = 0; sector < kSteps; ++sector) {
      // Rings 0 and 10 are the poles, so one triangle of each cell there collapses to no area.
      // They are still emitted, which keeps the count at 10 x 10 x 6 = 600.
      const eng::Vec3 a = at(ring, sector), b = at(ring + 1, sector), c = at(ring + 1, sector + 1),
                      d = at(ring, sector + 1);
      out.insert(out.end(), {a, b, c, a, c, d});
    }
  return out;
}
