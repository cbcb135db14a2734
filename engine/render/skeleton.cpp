/*
 * Turns animation clips into the matrices that place a skinned model's vertices. A pose is sized
 * and filled first, for which GetRestPose serves, since Sample overwrites just the joints its
 * channels name. ComputeJointMatrices then walks the joints in list order and puts each local
 * matrix below its parent's finished one, with custom bone transforms worked in by the second
 * overload. ApplyInverseBind comes last, because it turns model-space matrices into ones that are
 * no longer usable as parents. The walk relies on the order IsValid tests and does not test it
 * itself.
 */
#include "engine/render/skeleton.h"

#include <algorithm>
#include <cmath>

namespace eng {

// On a column vector the scale acts first, then the rotation, then the translation, so the scale
// runs along the joint's own axes and leaves its offset from the parent alone.
Mat4 JointPose::ToMatrix() const {
  return Mat4::FromRotationTranslation(rotation.ToMatrix(), translation) * ScaleMatrix(scale);
}

// The match is case-sensitive and the first joint of that name wins. The -1 for no match must be
// tested before it is used as an index.
int Skeleton::FindJoint(const std::string& name) const {
  for (std::size_t i = 0; i < joints.size(); ++i)
    if (joints[i].name == name) return static_cast<int>(i);
  return -1;
}

// A joint that is its own parent fails too, so a valid list has no cycles. With three joints,
// parents -1, 0, 1 pass, while -1, 2, 0 fail at joint 1. An empty skeleton is valid.
bool Skeleton::IsValid() const {
  for (std::size_t i = 0; i < joints.size(); ++i)
    if (joints[i].parent >= static_cast<int>(i) || joints[i].parent < -1) return false;
  return true;
}

void Skeleton::GetRestPose(std::vector<JointPose>& pose) const {
  pose.resize(joints.size());
  for (std::size_t i = 0; i < joints.size(); ++i) pose[i] = joints[i].rest;
}

// One pass is enough because out[parent] is already final when a child reads it; a parent later in
// the list would give a stale matrix.
void Skeleton::ComputeJointMatrices(const std::vector<JointPose>& pose, std::vector<Mat4>& out) const {
  out.resize(joints.size());
  for (std::size_t i = 0; i < joints.size(); ++i) {
    // A pose shorter than the skeleton is allowed: the joints past its end take their rest
    // transform.
    const Mat4 local = i < pose.size() ? pose[i].ToMatrix() : joints[i].rest.ToMatrix();
    const int parent = joints[i].parent;
    // A top joint hangs below root, so whatever root holds reaches every joint through the chain.
    // For joint 1 below joint 0 the result is root * local0 * local1.
    out[i] = (parent >= 0 ? out[static_cast<std::size_t>(parent)] : root) * local;
  }
}

namespace {

// The rotation part of a matrix without its scale (columns brought to unit length).
Mat3 UnscaledRotation(const Mat4& m, Vec3& scale) {
  // Each column is one axis of the joint multiplied by its scale, so the column's length gives the
  // scale back: (0, 2, 0) yields 2 and the axis (0, 1, 0). Lengths are never negative, so a
  // mirroring stays in the returned matrix.
  Mat3 r = m.Rotation();
  float* lengths[3] = {&scale.x, &scale.y, &scale.z};
  for (int c = 0; c < 3; ++c) {
    const float length = std::sqrt(r(0, c) * r(0, c) + r(1, c) * r(1, c) + r(2, c) * r(2, c));
    *lengths[c] = length;
    // A column of length zero stays zero instead of becoming NaN through the division.
    if (length > 0.0f)
      for (int row = 0; row < 3; ++row) r(row, c) /= length;
  }
  return r;
}

}  // namespace

// Parent-relative values are applied before the joint is put below its parent and model-space
// values after it. Translation and rotation carry separate flags, so one bone can mix the two
// kinds.
void Skeleton::ComputeJointMatrices(const std::vector<JointPose>& pose, const std::vector<CustomBoneTransform>& custom,
                                    std::vector<Mat4>& out) const {
  out.resize(joints.size());
  for (std::size_t i = 0; i < joints.size(); ++i) {
    JointPose local = i < pose.size() ? pose[i] : joints[i].rest;
    const CustomBoneTransform* bone = i < custom.size() ? &custom[i] : nullptr;
    // An entry with neither value counts as no entry, and the joint takes the same path as one
    // past the end of the list.
    if (bone != nullptr && !bone->hasTranslation && !bone->hasRotation) bone = nullptr;
    // Values relative to the parent change the local pose before it is put below the parent.
    Mat3 localRotation = local.rotation.ToMatrix();
    // For a pose offset of (0, 1, 0) and a custom value of (0, 0.5, 0), replacing gives (0, 0.5,
    // 0) and adding gives (0, 1.5, 0).
    if (bone != nullptr && bone->hasTranslation && !(bone->translationFlags & kBoneModifyObjectSpace))
      local.translation = (bone->translationFlags & kBoneModifyReplace) ? bone->translation
                                                                        : local.translation + bone->translation;
    // The custom rotation stands on the left, so it turns the already posed joint about the
    // parent's axes, not about the joint's own.
    if (bone != nullptr && bone->hasRotation && !(bone->rotationFlags & kBoneModifyObjectSpace))
      localRotation = (bone->rotationFlags & kBoneModifyReplace) ? bone->rotation.ToMatrix()
                                                                 : bone->rotation.ToMatrix() * localRotation;
    const Mat4 localMatrix = Mat4::FromRotationTranslation(localRotation, local.translation) * ScaleMatrix(local.scale);
    const int parent = joints[i].parent;
    Mat4 model = (parent >= 0 ? out[static_cast<std::size_t>(parent)] : root) * localMatrix;
    // Values in model space change the joint's model-space frame; its scale stays.
    const bool objectTranslation = bone != nullptr && bone->hasTranslation && (bone->translationFlags & kBoneModifyObjectSpace);
    const bool objectRotation = bone != nullptr && bone->hasRotation && (bone->rotationFlags & kBoneModifyObjectSpace);
    // The matrix is taken apart just when a model-space value needs it; other joints keep the
    // product as computed, without extra rounding.
    if (objectTranslation || objectRotation) {
      Vec3 scale;
      Mat3 rotation = UnscaledRotation(model, scale);
      Vec3 translation = model.Translation();
      if (objectTranslation)
        translation = (bone->translationFlags & kBoneModifyReplace) ? bone->translation : translation + bone->translation;
      // Rotation and translation are changed separately, so a model-space rotation turns the joint
      // in place about its own origin instead of swinging it around the model's.
      if (objectRotation)
        rotation = (bone->rotationFlags & kBoneModifyReplace) ? bone->rotation.ToMatrix() : bone->rotation.ToMatrix() * rotation;
      // The scale goes back on the right, where UnscaledRotation took it from the columns.
      model = Mat4::FromRotationTranslation(rotation, translation) * ScaleMatrix(scale);
    }
    // Children read this entry later in the loop, which is how they follow a customised joint.
    out[i] = model;
  }
}

// The inverse bind matrix acts first and brings a bind-pose vertex into the joint's space; the
// joint matrix then carries it to the posed place. Call it once per set of joint matrices, as a
// second call would multiply the inverse in again.
void Skeleton::ApplyInverseBind(std::vector<Mat4>& matrices) const {
  const std::size_t count = std::min(matrices.size(), joints.size());
  for (std::size_t i = 0; i < count; ++i) matrices[i] = matrices[i] * joints[i].inverseBind;
}

void Skeleton::ComputeSkinningMatrices(const std::vector<JointPose>& pose, std::vector<Mat4>& out) const {
  ComputeJointMatrices(pose, out);
  ApplyInverseBind(out);
}

// Channels are applied in list order, so the later of two with the same joint and path wins.
void AnimationClip::Sample(float time, std::vector<JointPose>& pose) const {
  for (const AnimationChannel& channel : channels) {
    if (channel.joint < 0 || static_cast<std::size_t>(channel.joint) >= pose.size() || channel.times.empty()) continue;
    const std::size_t width = channel.path == AnimationChannel::Path::Rotation ? 4 : 3;
    // Ten rotation keys need 40 numbers. A channel with fewer is skipped whole, which keeps the
    // key reads below inside the array.
    if (channel.values.size() < channel.times.size() * width) continue;
    // The key at or before the time, and the next one.
    const auto upper = std::upper_bound(channel.times.begin(), channel.times.end(), time);
    // With keys at 0, 1 and 2, time 1.5 gives next 2 and key 1. Before the first key both become 0
    // and past the last both become 2, so the end values are held.
    std::size_t next = static_cast<std::size_t>(upper - channel.times.begin());
    std::size_t key = next == 0 ? 0 : next - 1;
    if (next >= channel.times.size()) next = key = channel.times.size() - 1;
    // At t = 0 the result is the earlier key, which is what step channels and held ends need.
    float t = 0.0f;
    if (next != key && channel.interpolation == AnimationChannel::Interpolation::Linear) {
      const float span = channel.times[next] - channel.times[key];
      t = span > 0.0f ? std::clamp((time - channel.times[key]) / span, 0.0f, 1.0f) : 0.0f;
    }
    const float* a = &channel.values[key * width];
    const float* b = &channel.values[next * width];
    JointPose& target = pose[static_cast<std::size_t>(channel.joint)];
    switch (channel.path) {
      case AnimationChannel::Path::Translation:
        target.translation = Vec3{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
        break;
      case AnimationChannel::Path::Scale:
        target.scale = Vec3{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
        break;
      case AnimationChannel::Path::Rotation:
        target.rotation = Quaternion::Slerp(Quaternion{a[0], a[1], a[2], a[3]}, Quaternion{b[0], b[1], b[2], b[3]}, t);
        break;
    }
  }
}

// Divides the adjugate by the determinant, which works for any invertible matrix, not just for
// rotations with a translation. A matrix without a usable inverse gives the identity.
Mat4 Inverse(const Mat4& in) {
  const float* m = in.m;
  float inv[16];
  // Each entry is a signed 3x3 minor. The formulas suit row and column storage alike, since the
  // inverse of a transpose is the transpose of the inverse.
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expands the determinant with four of the minors already computed.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  Mat4 out;
  if (det == 0.0f || !std::isfinite(det)) return Mat4::Identity();
  for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
  return out;
}

Mat4 ScaleMatrix(const Vec3& s) { return Mat4{{s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1}}; }

// All eight corners are transformed because under a rotation any of them can become an extreme.
// The result encloses the turned box and may be looser than its content: a square from -1 to 1
// turned by 45 degrees reaches about 1.41.
BoundingBox TransformBox(const Mat4& m, const BoundingBox& box) {
  BoundingBox out;
  bool first = true;
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of the number choose the side per axis: corner 5 (binary 101) takes max x, min y
    // and max z.
    const Vec3 p{(corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                 (corner & 4) ? box.max.z : box.min.z};
    const Vec3 q = m.TransformPoint(p);
    // The first corner starts the box, so the default values of `out` never widen it.
    if (first) {
      out.min = out.max = q;
      first = false;
    } else {
      out.min = {std::min(out.min.x, q.x), std::min(out.min.y, q.y), std::min(out.min.z, q.z)};
      out.max = {std::max(out.max.x, q.x), std::max(out.max.y, q.y), std::max(out.max.z, q.z)};
    }
  }
  return out;
}

}  // namespace eng
