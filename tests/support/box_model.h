// A model that is a solid box between two corners (24 vertices, a normal per face), for tests
// that place, draw or push game objects without model files.
#pragma once

#include <memory>
#include <utility>

#include "engine/render/mesh.h"
#include "engine/render/model.h"

namespace testsupport {

// A model of one mesh (its triangles drawn as one part) in one colour.
inline std::shared_ptr<eng::Model> SingleColourModel(const char* name, eng::MeshData mesh, float red, float green,
                                                     float blue) {
  auto model = std::make_shared<eng::Model>();
  model->SetName(name);
  eng::Material material;
  material.name = name;
  material.baseColor[0] = red;
  material.baseColor[1] = green;
  material.baseColor[2] = blue;
  model->GetMaterials().push_back(material);
  mesh.subMeshes.push_back(eng::SubMesh{0, static_cast<int>(mesh.indices.size()), 0});
  mesh.ComputeBounds();
  model->GetMeshes().push_back(std::move(mesh));
  model->UpdateBounds();
  return model;
}

// Coloured like wood unless told otherwise.
inline std::shared_ptr<eng::Model> BoxModel(const eng::Vec3& min, const eng::Vec3& max, float red = 0.65f,
                                            float green = 0.45f, float blue = 0.25f) {
  eng::MeshData mesh;
  // Each face: its outward normal and its four corners counter-clockwise seen from outside.
  const eng::Vec3 a = min, b = max;
  const struct {
    eng::Vec3 normal;
    eng::Vec3 corners[4];
  } faces[6] = {
      {{0, 0, 1}, {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}},
      {{0, 0, -1}, {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}}},
      {{1, 0, 0}, {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}}},
      {{-1, 0, 0}, {{a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}}},
      {{0, 1, 0}, {{a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}}},
      {{0, -1, 0}, {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}}},
  };
  for (const auto& face : faces) {
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const eng::Vec3& corner : face.corners) {
      eng::Vertex vertex;
      vertex.position = corner;
      vertex.normal = face.normal;
      mesh.vertices.push_back(vertex);
    }
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + k);
  }
  return SingleColourModel("box", std::move(mesh), red, green, blue);
}

}  // namespace testsupport
