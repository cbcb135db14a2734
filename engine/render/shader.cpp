/*
 * Turns shader files into source text, builds OpenGL programs from such text and sets their
 * uniforms. LoadShaderSource expands includes through the recursive Expand and then adds the
 * defines. Build takes finished text for both stages, compiles and links it. The setters find
 * locations through GetUniform, which caches them until Release clears the cache.
 */
#include "engine/render/shader.h"

#include <set>
#include <sstream>

#include "engine/render/device.h"
#include "engine/render/files.h"
#include "engine/render/gl_internal.h"

namespace eng {

namespace {

// The root file is depth 0, so depth 16 is still read and depth 17 is refused.
constexpr int kMaxIncludeDepth = 16;

// Keeps the trailing slash so that a name can be appended: "shaders/x.vert" gives "shaders/", and
// "x.vert" gives an empty string.
std::string Folder(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Appends the text of the file to out line by line, with included text in place of its #include
// line. On failure out may hold partial text, which LoadShaderSource discards.
bool Expand(const std::string& name, int depth, std::set<std::string>& active, std::string& out, std::string& error) {
  if (depth > kMaxIncludeDepth) {
    error = "includes nest too deeply at \"" + name + "\"";
    return false;
  }
  // active holds the files being expanded at this moment, from the root down to this one, so a
  // repeat means a cycle.
  if (!active.insert(name).second) {
    error = "\"" + name + "\" includes itself";
    return false;
  }
  std::string text;
  if (!ReadEngineTextFile(name, text, error)) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, 8, "#include") == 0) {
      const std::size_t open = line.find('"', start);
      // A missing opening quote carries npos over to close, so one test catches either missing
      // quote.
      const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
      if (close == std::string::npos) {
        error = "broken #include in \"" + name + "\"";
        return false;
      }
      // Paths are relative to the including file: "lib/b.glsl" in "shaders/a.frag" reads
      // "shaders/lib/b.glsl".
      if (!Expand(Folder(name) + line.substr(open + 1, close - open - 1), depth + 1, active, out, error)) return false;
      continue;
    }
    out += line;
    out += '\n';
  }
  // Taking the name out again lets a later line include the same file once more; its text is then
  // pasted twice.
  active.erase(name);
  return true;
}

// Returns 0 on failure, with the driver's message added to log after the stage's name; otherwise
// the caller owns the shader.
GLuint Compile(GLenum stage, const std::string& source, std::string& log) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string words(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, words.data());
    log += (stage == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + std::string(words.c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

bool LoadShaderSource(const std::string& name, const std::vector<std::string>& defines, std::string& source,
                      std::string& error) {
  std::set<std::string> active;
  std::string expanded;
  if (!Expand(name, 0, active, expanded, error)) return false;
  source = InsertDefines(expanded, defines);
  return true;
}

std::string InsertDefines(const std::string& source, const std::vector<std::string>& defines) {
  if (defines.empty()) return source;
  std::string block;
  for (const std::string& define : defines) {
    const std::size_t equals = define.find('=');
    block += "#define " + (equals == std::string::npos ? define : define.substr(0, equals) + " " + define.substr(equals + 1));
    block += '\n';
  }
  // GLSL wants #version ahead of other directives, so the block goes on the line after it, or at
  // the very start when there is none.
  std::size_t at = 0;
  const std::size_t version = source.find("#version");
  if (version != std::string::npos) {
    const std::size_t end = source.find('\n', version);
    at = end == std::string::npos ? source.size() : end + 1;
  }
  std::string out = source.substr(0, at);
  // A #version line that ends the source without a line break gets one here, or the first define
  // would join it.
  if (at > 0 && out.back() != '\n') out += '\n';
  return out + block + source.substr(at);
}

ShaderProgram::~ShaderProgram() { Release(); }

void ShaderProgram::Release() {
  if (mHandle && RenderDevice::IsAvailable()) glDeleteProgram(mHandle);
  mHandle = 0;
  // Locations belong to one linked program, so the cache goes with the handle.
  mUniforms.clear();
}

bool ShaderProgram::Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& log) {
  Release();
  log.clear();
  // mHandle stays 0 here, so IsBuilt is false and the setters do nothing.
  if (!RenderDevice::IsAvailable()) return true;
  const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
  const GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, fragmentSource, log) : 0;
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // The vertex layout of every mesh buffer (engine/render/mesh.h).
  glBindAttribLocation(program, 0, "inPosition");
  glBindAttribLocation(program, 1, "inNormal");
  glBindAttribLocation(program, 2, "inTexCoord");
  glBindAttribLocation(program, 3, "inJoints");
  glBindAttribLocation(program, 4, "inWeights");
  glBindAttribLocation(program, 5, "inColor");
  glBindFragDataLocation(program, 0, "outColor0");
  glBindFragDataLocation(program, 1, "outColor1");
  glBindFragDataLocation(program, 2, "outColor2");
  // The attribute and output bindings above take effect at link time, so they must come before
  // this call.
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string words(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, length, nullptr, words.data());
    log += "link: " + std::string(words.c_str());
    glDeleteProgram(program);
    return false;
  }
  mHandle = program;
  // Samplers named uTexture0..7 read the texture unit of their number.
  glUseProgram(program);
  for (int unit = 0; unit < 8; ++unit) {
    const GLint at = glGetUniformLocation(program, ("uTexture" + std::to_string(unit)).c_str());
    if (at >= 0) glUniform1i(at, unit);
  }
  glUseProgram(0);
  return gl::CheckErrors("ShaderProgram::Build");
}

void ShaderProgram::Use() const {
  if (mHandle) glUseProgram(mHandle);
}

int ShaderProgram::GetUniform(const std::string& name) const {
  if (!mHandle) return -1;
  const auto it = mUniforms.find(name);
  if (it != mUniforms.end()) return it->second;
  const int location = glGetUniformLocation(mHandle, name.c_str());
  // A location of -1 is cached too, so an absent name costs one driver query per build.
  mUniforms.emplace(name, location);
  return location;
}

void ShaderProgram::SetInt(const std::string& name, int value) const {
  const int at = GetUniform(name);
  if (at >= 0) glUniform1i(at, value);
}

void ShaderProgram::SetFloat(const std::string& name, float value) const {
  const int at = GetUniform(name);
  if (at >= 0) glUniform1f(at, value);
}

void ShaderProgram::SetFloats(const std::string& name, const float* values, int count) const {
  const int at = GetUniform(name);
  if (at >= 0 && count > 0) glUniform1fv(at, count, values);
}

void ShaderProgram::SetVec2(const std::string& name, float x, float y) const {
  const int at = GetUniform(name);
  if (at >= 0) glUniform2f(at, x, y);
}

void ShaderProgram::SetVec3(const std::string& name, const Vec3& v) const {
  const int at = GetUniform(name);
  if (at >= 0) glUniform3f(at, v.x, v.y, v.z);
}

void ShaderProgram::SetVec4(const std::string& name, float x, float y, float z, float w) const {
  const int at = GetUniform(name);
  if (at >= 0) glUniform4f(at, x, y, z, w);
}

void ShaderProgram::SetMat4(const std::string& name, const Mat4& m) const {
  const int at = GetUniform(name);
  // Our matrices are stored row by row.
  if (at >= 0) glUniformMatrix4fv(at, 1, GL_TRUE, m.m);
}

// OpenGL reads 16 floats per matrix in one unbroken run from the first, so Mat4 must hold nothing
// besides its elements.
void ShaderProgram::SetMat4Array(const std::string& name, const Mat4* m, int count) const {
  const int at = GetUniform(name);
  if (at >= 0 && count > 0) glUniformMatrix4fv(at, count, GL_TRUE, m[0].m);
}

// The number of components picks the call; an empty vector or one longer than four leaves the
// uniform as it was.
void ShaderProgram::SetVector(const std::string& name, const std::vector<float>& v) const {
  const int at = GetUniform(name);
  if (at < 0) return;
  switch (v.size()) {
    case 1: glUniform1f(at, v[0]); break;
    case 2: glUniform2f(at, v[0], v[1]); break;
    case 3: glUniform3f(at, v[0], v[1], v[2]); break;
    case 4: glUniform4f(at, v[0], v[1], v[2], v[3]); break;
    default: break;
  }
}

}  // namespace eng
