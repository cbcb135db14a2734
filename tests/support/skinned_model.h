// A skinned model built in code for the tests of animation and skinning: `jointCount` joints in
// a flat skeleton (all children of joint 0, at the origin), and a square of `size` units in
// the xy plane around the origin whose four corners all follow joint `boundJoint`. Its clip
// "rise" lifts that joint from z = 0 to z = `rise` over one second (looping).
#pragma once

#include <memory>
#include <vector>

#include "engine/render/model.h"
#include "engine/render/skeleton.h"

namespace testsupport {

inline std::shared_ptr<eng::Model> SkinnedSquareModel(int jointCount, int boundJoint, float size, float rise) {
  auto model = std::make_shared<eng::Model>();
  model->SetName("skinned square");
  eng::Skeleton& skeleton = model->GetSkeleton();
  for (int i = 0; i < jointCount; ++i) {
    eng::Joint joint;
    joint.name = "joint" + std::to_string(i);
    joint.parent = i == 0 ? -1 : 0;
    skeleton.joints.push_back(joint);  // rest pose and inverse bind: identity
  }
  eng::MeshData mesh;
  const float h = size * 0.5f;
  const eng::Vec3 corners[4] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
  for (const eng::Vec3& corner : corners) {
    eng::Vertex vertex;
    vertex.position = corner;
    vertex.normal = {0, 0, 1};
    vertex.joints[0] = static_cast<std::uint16_t>(boundJoint);
    vertex.weights[0] = 1.0f;
    mesh.vertices.push_back(vertex);
  }
  mesh.indices = {0, 1, 2, 0, 2, 3};
  mesh.subMeshes.push_back(eng::SubMesh{0, 6, -1});
  mesh.skinned = true;
  mesh.ComputeBounds();
  model->GetMeshes().push_back(mesh);

  eng::AnimationClip clip;
  clip.name = "rise";
  clip.duration = 1.0f;
  eng::AnimationChannel channel;
  channel.joint = boundJoint;
  channel.path = eng::AnimationChannel::Path::Translation;
  channel.times = {0.0f, 1.0f};
  channel.values = {0, 0, 0, 0, 0, rise};
  clip.channels.push_back(channel);
  model->GetAnimations().push_back(clip);
  model->UpdateBounds();
  return model;
}

}  // namespace testsupport
