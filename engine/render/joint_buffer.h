// JointBuffer: the joint matrices of one skinned draw, for the skinned programs. They go to a
// buffer texture (so that a skin may have as many joints as a model may bring) bound on unit
// kJointTextureUnit, named "uJointMatrices" with their count in "uJointCount". The buffer is made
// at the first upload and freed with the object or by Release; nothing happens without the
// drawing device. The deferred renderer and the GUI's view drawer each keep one.
#pragma once

#include <vector>

namespace eng {

class ShaderProgram;
struct Mat4;

// The texture unit of the joint matrices of skinned models.
inline constexpr int kJointTextureUnit = 7;

class JointBuffer {
 public:
  JointBuffer() = default;
  ~JointBuffer();
  JointBuffer(const JointBuffer&) = delete;
  JointBuffer& operator=(const JointBuffer&) = delete;

  // The matrices into the buffer, bound for the program; false (nothing bound) without joints.
  bool Upload(const ShaderProgram& program, const std::vector<Mat4>& joints);
  // Frees the buffer and its texture while the device is there (a later upload makes them anew).
  void Release();

 private:
  unsigned mBuffer = 0;
  unsigned mTexture = 0;
};

}  // namespace eng
