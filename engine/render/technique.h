// Techniques: named ways of drawing, each a list of passes (a shader program plus its render
// state). Techniques are described in shader libraries, text files below the data directories
// ("shaders/DeferredShading" is read from "shaders/DeferredShading.shaderlib"), and are created
// by name with their parameters given as "key=value;" text. A parameter sets the uniform of the
// same name in every pass; its value is one number or up to four separated by commas.
//
// Library files hold one keyword per line ('#' starts a comment):
//   technique NAME          starts a technique
//   params K=V;K2=V2;       default parameters of the technique
//   pass                    starts a pass of the current technique
//   vertex FILE / fragment FILE   the pass's shader files (relative to the library's folder)
//   define NAME[=VALUE]     a define for both stages
//   depthtest on|off, depthwrite on|off, depthfunc less|lequal|greater|always|equal
//   blend none|alpha|add|multiply, cull back|front|none, colorwrite on|off
//   filter nearest|linear   how the pass samples its source image
//   skinning on|off         the pass can also draw skinned models: its shaders are built a
//                           second time with SKINNED defined (off by default)
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture.h"

namespace eng {

class ShaderProgram;

// Parsed "key=value;" text. Keys keep their case and are unique (a later entry replaces an
// earlier one).
class TechniqueParams {
 public:
  // Parses the text. Entries without '=' or with an empty key are skipped and make the answer
  // false (with the first bad entry named in `error`); the good entries are kept.
  bool Parse(std::string_view text, std::string* error = nullptr);
  // Takes over every entry of `other`, replacing entries of the same key.
  void Merge(const TechniqueParams& other);

  bool Has(const std::string& key) const { return mEntries.count(key) != 0; }
  int GetCount() const { return static_cast<int>(mEntries.size()); }
  // The entry's numbers (empty when the value is not a list of 1 to 4 numbers).
  const std::vector<float>& GetNumbers(const std::string& key) const;
  float GetFloat(const std::string& key, float fallback) const;
  const std::string& GetText(const std::string& key) const;
  // The entries back as text, in key order: "a=1;b=2,3;".
  std::string ToText() const;

  struct Entry {
    std::string text;
    std::vector<float> numbers;
  };
  const std::map<std::string, Entry>& GetEntries() const { return mEntries; }

 private:
  std::map<std::string, Entry> mEntries;
};

enum class BlendMode { None, Alpha, Add, Multiply };
enum class CullMode { None, Back, Front };
enum class DepthFunc { Less, LessEqual, Greater, Always, Equal };

struct RenderState {
  bool depthTest = true;
  bool depthWrite = true;
  DepthFunc depthFunc = DepthFunc::LessEqual;
  BlendMode blend = BlendMode::None;
  CullMode cull = CullMode::Back;
  bool colorWrite = true;

  // Sets the device to this state (nothing without the device).
  void Apply() const;
};

// A pass as a library describes it.
struct PassDesc {
  std::string vertexFile;
  std::string fragmentFile;
  std::vector<std::string> defines;
  RenderState state;
  TextureFilter filter = TextureFilter::Linear;
  bool skinning = false;
};

struct TechniqueDesc {
  std::string name;
  TechniqueParams params;
  std::vector<PassDesc> passes;
};

class ShaderLibrary {
 public:
  // Parses library text; `folder` is where its shader files are ("shaders/"). False with the
  // line number and reason in `error`.
  bool Parse(const std::string& name, const std::string& folder, std::string_view text, std::string& error);

  const std::string& GetName() const { return mName; }
  const std::string& GetFolder() const { return mFolder; }
  // The technique of that name (case ignored), or null.
  const TechniqueDesc* Find(const std::string& technique) const;
  int GetTechniqueCount() const { return static_cast<int>(mTechniques.size()); }

 private:
  std::string mName;
  std::string mFolder;
  std::vector<TechniqueDesc> mTechniques;
};

class TechniquePass {
 public:
  TechniquePass(std::shared_ptr<ShaderProgram> program, const PassDesc& desc)
      : mProgram(std::move(program)), mState(desc.state), mFilter(desc.filter) {}

  // Sets the render state, uses the program (the skinned one with `skinned`) and sets the
  // parameters.
  void Begin(bool skinned = false) const;

  ShaderProgram* GetProgram() const { return mProgram.get(); }
  // The program for skinned models (null when the pass has none): the same shaders built with
  // SKINNED, taking the same parameters and textures.
  ShaderProgram* GetSkinnedProgram() const { return mSkinnedProgram.get(); }
  ShaderProgram* GetProgram(bool skinned) const { return skinned ? GetSkinnedProgram() : GetProgram(); }
  void SetSkinnedProgram(std::shared_ptr<ShaderProgram> program) { mSkinnedProgram = std::move(program); }
  RenderState& GetState() { return mState; }
  const RenderState& GetState() const { return mState; }
  TechniqueParams& GetParams() { return mParams; }
  const TechniqueParams& GetParams() const { return mParams; }
  void SetSamplerFilter(TextureFilter filter) { mFilter = filter; }
  TextureFilter GetSamplerFilter() const { return mFilter; }
  // A texture the pass binds to a unit (0 to kTextureUnits - 1) when it begins; null binds
  // nothing there. Other units are nothing of the pass's.
  static constexpr int kTextureUnits = 8;
  void SetTexture(int unit, std::shared_ptr<Texture> texture);
  const Texture* GetTexture(int unit) const;

 private:
  std::shared_ptr<ShaderProgram> mProgram;
  std::shared_ptr<ShaderProgram> mSkinnedProgram;
  RenderState mState;
  TextureFilter mFilter;
  TechniqueParams mParams;
  std::array<std::shared_ptr<Texture>, kTextureUnits> mTextures;
};

class Technique {
 public:
  explicit Technique(std::string name) : mName(std::move(name)) {}

  const std::string& GetName() const { return mName; }
  int GetPassCount() const { return static_cast<int>(mPasses.size()); }
  TechniquePass& GetPass(int index) { return mPasses[static_cast<std::size_t>(index)]; }
  const TechniquePass& GetPass(int index) const { return mPasses[static_cast<std::size_t>(index)]; }
  // Merges parameter text into every pass; false when the text has bad entries (the good ones
  // still apply).
  bool SetParams(std::string_view text);
  // Gives every pass the texture on that unit (TechniquePass::SetTexture).
  void SetTexture(int unit, const std::shared_ptr<Texture>& texture);
  // True when every pass has a built program (always false without the device); with `skinned`,
  // a built program for skinned models.
  bool IsUsable(bool skinned = false) const;

 private:
  friend class TechniqueRegistry;
  std::string mName;
  std::vector<TechniquePass> mPasses;
};

// The engine's shader libraries and the techniques made from them.
class TechniqueRegistry {
 public:
  TechniqueRegistry();
  ~TechniqueRegistry();
  TechniqueRegistry(const TechniqueRegistry&) = delete;
  TechniqueRegistry& operator=(const TechniqueRegistry&) = delete;

  // Loads a library by name ("shaders/DeferredShading"), or counts one more holder of it when
  // it is loaded already. Null (reported) when it cannot be read or parsed.
  ShaderLibrary* LoadLibrary(const std::string& name);
  // One holder less; the library goes when none is left.
  void ReleaseLibrary(ShaderLibrary* library);
  // Adds a library parsed elsewhere (tests, tools).
  ShaderLibrary* AddLibrary(std::unique_ptr<ShaderLibrary> library);
  ShaderLibrary* FindLibrary(const std::string& name) const;

  // Creates the technique from the loaded library that describes it (the one loaded last wins)
  // and applies the parameters. Null (reported) when no library has it or a pass cannot be
  // built; without the device the passes have no programs and the technique is still made.
  std::shared_ptr<Technique> CreateTechnique(const std::string& name, std::string_view params = {});

  // Forgets compiled programs that no technique uses any more.
  void PurgeUnusedPrograms();
  int GetCachedProgramCount() const;
  // Drops every library and compiled program.
  void Clear();

 private:
  struct LoadedLibrary {
    std::unique_ptr<ShaderLibrary> library;
    int holders = 0;
  };
  std::vector<LoadedLibrary> mLibraries;
  std::map<std::string, std::weak_ptr<ShaderProgram>> mPrograms;
};

// The engine's registry.
TechniqueRegistry& Techniques();

}  // namespace eng
