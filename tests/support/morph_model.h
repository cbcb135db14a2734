// An unskinned quad built in code for the tests of vertex animation: one morph target lifts
// vertex 0 by `lift`; the clip "pulse" moves its weight from 0 to 1 over one second and the
// zero-length clip "open" holds it at 1 (a morph target).
#pragma once

#include <memory>

#include "engine/render/model.h"

namespace testsupport {

inline std::shared_ptr<eng::Model> MorphQuadModel(float lift) {
  auto model = std::make_shared<eng::Model>();
  eng::MeshData mesh;
  for (int i = 0; i < 4; ++i) {
    eng::Vertex v;
    v.position = {static_cast<float>(i % 2) * 10.0f, static_cast<float>(i / 2) * 10.0f, 0.0f};
    mesh.vertices.push_back(v);
  }
  mesh.indices = {0, 1, 2, 1, 3, 2};
  mesh.subMeshes.push_back(eng::SubMesh{0, 6, -1});
  eng::MorphTarget target;
  target.positions.assign(4, eng::Vec3{});
  target.positions[0] = {0.0f, 0.0f, lift};
  mesh.morphTargets.push_back(target);
  mesh.ComputeBounds();
  model->GetMeshes().push_back(mesh);
  eng::AnimationClip pulse;
  pulse.name = "pulse";
  pulse.duration = 1.0f;
  pulse.weightCount = 1;
  pulse.weightTimes = {0.0f, 1.0f};
  pulse.weightValues = {0.0f, 1.0f};
  eng::AnimationClip open;
  open.name = "open";
  open.weightCount = 1;
  open.weightTimes = {0.0f};
  open.weightValues = {1.0f};
  model->GetAnimations() = {pulse, open};
  model->UpdateBounds();
  return model;
}

}  // namespace testsupport
