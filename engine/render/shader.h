// GLSL shader programs. Sources are files below the engine's data directories ("shaders/x.vert");
// a line `#include "name"` pulls in another file of the same folder, and defines are inserted
// after the `#version` line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng {

// Reads a shader source and expands its includes (at most 16 deep; a file including itself is
// refused). False with the reason in `error`.
bool LoadShaderSource(const std::string& name, const std::vector<std::string>& defines, std::string& source,
                      std::string& error);

// Inserts "#define X" (or "#define X value" for "X=value") lines after the #version line.
std::string InsertDefines(const std::string& source, const std::vector<std::string>& defines);

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links the two stages. Without the device nothing is compiled and the answer is
  // true. On failure `log` holds the compiler's words.
  bool Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& log);
  void Release();
  bool IsBuilt() const { return mHandle != 0; }

  void Use() const;
  // -1 when the program has no such uniform (or nothing is built).
  int GetUniform(const std::string& name) const;

  // Setters on the program in use; unknown names are ignored.
  void SetInt(const std::string& name, int value) const;
  void SetFloat(const std::string& name, float value) const;
  void SetFloats(const std::string& name, const float* values, int count) const;  // float[count]
  void SetVec2(const std::string& name, float x, float y) const;
  void SetVec3(const std::string& name, const Vec3& v) const;
  void SetVec4(const std::string& name, float x, float y, float z, float w) const;
  void SetMat4(const std::string& name, const Mat4& m) const;
  void SetMat4Array(const std::string& name, const Mat4* m, int count) const;
  // A vector of 1 to 4 components, as the parameter text gives it.
  void SetVector(const std::string& name, const std::vector<float>& values) const;

 private:
  unsigned mHandle = 0;
  mutable std::map<std::string, int> mUniforms;
};

}  // namespace eng
