// Skeletons and skeletal animation, as far as drawing skinned models needs them: joint
// hierarchies, key-framed clips, sampling a clip into a pose and turning a pose into the
// matrices the skinning shader uses.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/quaternion.h"

namespace eng {

// A joint's transform relative to its parent.
struct JointPose {
  Vec3 translation;
  Quaternion rotation;
  Vec3 scale{1.0f, 1.0f, 1.0f};

  Mat4 ToMatrix() const;
};

// Flags of a custom bone transform. With `kBoneModifyReplace` the value replaces the pose's,
// otherwise it is added to it (translations add, rotations turn the pose's further). With
// `kBoneModifyObjectSpace` the value is given in model space, otherwise relative to the bone's
// parent.
inline constexpr int kBoneModifyReplace = 0x1;
inline constexpr int kBoneModifyObjectSpace = 0x8;

// A bone's custom translation and rotation, used in place of (or on top of) the animated pose.
struct CustomBoneTransform {
  Vec3 translation;
  Quaternion rotation;
  int translationFlags = 0;
  int rotationFlags = 0;
  bool hasTranslation = false;
  bool hasRotation = false;
};

struct Joint {
  std::string name;
  int parent = -1;  // an earlier joint, or -1 for a top joint
  JointPose rest;
  Mat4 inverseBind;  // model space into the joint's space at the bind pose
};

class Skeleton {
 public:
  std::vector<Joint> joints;
  // Model space of the top joints' parent (what lies above them in the file).
  Mat4 root;

  int GetJointCount() const { return static_cast<int>(joints.size()); }
  int FindJoint(const std::string& name) const;
  // True when every parent comes before its child.
  bool IsValid() const;
  void GetRestPose(std::vector<JointPose>& pose) const;
  // Model-space matrix of every joint for a pose.
  void ComputeJointMatrices(const std::vector<JointPose>& pose, std::vector<Mat4>& out) const;
  // The same with custom bone transforms (one per joint, or fewer: joints past the list have
  // none); children of a customised joint follow it.
  void ComputeJointMatrices(const std::vector<JointPose>& pose, const std::vector<CustomBoneTransform>& custom,
                            std::vector<Mat4>& out) const;
  // Matrices that move bind-pose vertices into the pose (joint matrix × inverse bind matrix).
  void ComputeSkinningMatrices(const std::vector<JointPose>& pose, std::vector<Mat4>& out) const;
  // Turns model-space joint matrices into skinning matrices in place.
  void ApplyInverseBind(std::vector<Mat4>& matrices) const;
};

struct AnimationChannel {
  enum class Path { Translation, Rotation, Scale };
  enum class Interpolation { Step, Linear };

  int joint = -1;
  Path path = Path::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;   // ascending, seconds
  std::vector<float> values;  // 3 numbers per key (4 for rotations)
};

class AnimationClip {
 public:
  std::string name;
  float duration = 0.0f;
  std::vector<AnimationChannel> channels;

  // Overwrites the joints that the clip animates with their values at `time` (clamped to the
  // clip). Joints outside the pose are skipped.
  void Sample(float time, std::vector<JointPose>& pose) const;

  // Morph-weight animation: `weightCount` weights per key at `weightTimes` (ascending).
  int weightCount = 0;
  std::vector<float> weightTimes;
  std::vector<float> weightValues;
  bool HasWeights() const { return weightCount > 0 && !weightTimes.empty(); }
  // The clip's morph weights at `time` (clamped to its keys, linear between them), scaled by
  // `scale` and added to `weights` (grown to the clip's weight count when shorter).
  void AddWeights(float time, float scale, std::vector<float>& weights) const;
};

// Shortest 4x4 helpers the renderer needs beyond engine/math.h.
Mat4 Inverse(const Mat4& m);
Mat4 ScaleMatrix(const Vec3& scale);
// Transforms a box and answers the box around the result.
BoundingBox TransformBox(const Mat4& m, const BoundingBox& box);

}  // namespace eng
