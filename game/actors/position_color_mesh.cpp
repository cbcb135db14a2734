#include "game/actors/position_color_mesh.h"

#include <algorithm>

#include "engine/render/technique.h"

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
  if (mesh.GetVertexCount() != count) mesh.AllocateVertices(PositionColorLayout(), count);
  std::uint8_t* bytes = mesh.LockVertices();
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
