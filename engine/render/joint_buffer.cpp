/*
 * Streams the joint matrices of one draw into a GL buffer that the shader program reads through a
 * texture of RGBA32F texels, four to a matrix. Upload makes both objects on first use, refills the
 * buffer on each call and leaves the texture bound for the draw that follows.
 */
#include "engine/render/joint_buffer.h"

#include "engine/math.h"
#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/shader.h"

namespace eng {

JointBuffer::~JointBuffer() { Release(); }

void JointBuffer::Release() {
  if (RenderDevice::IsAvailable()) {
    GLuint texture = mTexture, buffer = mBuffer;
    if (texture) glDeleteTextures(1, &texture);
    if (buffer) glDeleteBuffers(1, &buffer);
  }
  mTexture = 0;
  mBuffer = 0;
}

bool JointBuffer::Upload(const ShaderProgram& program, const std::vector<Mat4>& joints) {
  static_assert(sizeof(Mat4) == 16 * sizeof(float), "joint matrices go to the buffer as 16 floats each");
  if (joints.empty() || !RenderDevice::IsAvailable()) return false;
  if (!mBuffer) {
    GLuint buffer = 0, texture = 0;
    glGenBuffers(1, &buffer);
    glGenTextures(1, &texture);
    mBuffer = buffer;
    mTexture = texture;
    glBindBuffer(GL_TEXTURE_BUFFER, buffer);
    // The texture refers to the buffer object and not to this small first store, so the refill
    // below may change the size without attaching it again.
    glBufferData(GL_TEXTURE_BUFFER, sizeof(Mat4), nullptr, GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_BUFFER, texture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, buffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
  }
  glBindBuffer(GL_TEXTURE_BUFFER, mBuffer);
  glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(joints.size() * sizeof(Mat4)), joints.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0 + kJointTextureUnit);
  glBindTexture(GL_TEXTURE_BUFFER, mTexture);
  // Later texture binds that choose no unit would otherwise land on the joint unit.
  glActiveTexture(GL_TEXTURE0);
  program.SetInt("uJointMatrices", kJointTextureUnit);
  program.SetInt("uJointCount", static_cast<int>(joints.size()));
  return true;
}

}  // namespace eng
