/*
 * Reads shader libraries from text and makes drawable techniques from them. ShaderLibrary::Parse
 * turns the lines into technique and pass descriptions, and TechniqueRegistry::CreateTechnique
 * looks a name up in the loaded libraries, builds or shares the programs and lays the caller's
 * parameters over the library's. At draw time TechniquePass::Begin applies the render state, then
 * the program, its parameters and its textures. Libraries are counted by holders, while programs
 * are cached by weak pointers and live as long as something else holds them. Creating a technique
 * therefore needs its library loaded first.
 */
#include "engine/render/technique.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "engine/render/device.h"
#include "engine/render/files.h"
#include "engine/render/gl_internal.h"
#include "engine/render/report.h"
#include "engine/render/shader.h"

namespace eng {

namespace {

// The result is a view into the caller's text and must not outlive it. The casts matter because
// std::isspace is undefined for negative char values.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Compares byte by byte, which suits the plain names of libraries and techniques.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A number in the "C" locale, the whole text consumed.
bool ParseNumber(std::string_view text, float& value) {
  // strtof needs a terminated string, which a view into a longer text does not give.
  const std::string copy(Trim(text));
  if (copy.empty()) return false;
  // The locale is made once and kept. It makes "0.5" read the same where the user's locale has a
  // decimal comma; if it cannot be made, plain strtof takes over.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char* end = nullptr;
  value = c ? strtof_l(copy.c_str(), &end, c) : std::strtof(copy.c_str(), &end);
  // Trailing characters make the whole text fail, so "1.5x" is no number. `value` may have been
  // written even then, so callers go by the result.
  return end && *end == '\0';
}

// Gives GetNumbers something lasting to refer to when a key is missing.
const std::vector<float>& NoNumbers() {
  static const std::vector<float> none;
  return none;
}

// `value` stays untouched when the word is not recognised.
bool ParseSwitch(std::string_view word, bool& value) {
  if (EqualNoCase(word, "on") || word == "1" || EqualNoCase(word, "true")) {
    value = true;
    return true;
  }
  if (EqualNoCase(word, "off") || word == "0" || EqualNoCase(word, "false")) {
    value = false;
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool TechniqueParams::Parse(std::string_view text, std::string* error) {
  // A bad entry does not stop the reading: the good ones are still stored, on top of what the
  // object already held, and the result tells that something was wrong. `error` keeps the first
  // complaint.
  bool ok = true;
  while (!text.empty()) {
    const std::size_t semicolon = text.find(';');
    const std::string_view entry = Trim(text.substr(0, semicolon));
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    if (entry.empty()) continue;
    const std::size_t equals = entry.find('=');
    // An entry without '=' gets an empty key and is refused just below, so `equals` is a real
    // position in the code after that.
    const std::string_view key = equals == std::string_view::npos ? std::string_view() : Trim(entry.substr(0, equals));
    if (key.empty()) {
      if (ok && error) *error = "bad parameter \"" + std::string(entry) + "\"";
      ok = false;
      continue;
    }
    Entry value;
    value.text = std::string(Trim(entry.substr(equals + 1)));
    // `rest` looks into value.text, so the text must be set before this and not moved until the
    // loop is done.
    std::string_view rest = value.text;
    while (true) {
      const std::size_t comma = rest.find(',');
      float number = 0.0f;
      // The numbers are all or nothing. "1,0.5,0" gives three, while "1,red" or a fifth number
      // clears the list and leaves just the text. That is no error, since a parameter may be plain
      // text.
      if (!ParseNumber(rest.substr(0, comma), number) || value.numbers.size() == 4) {
        value.numbers.clear();
        break;
      }
      value.numbers.push_back(number);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    // A key given twice keeps its last value.
    mEntries[std::string(key)] = std::move(value);
  }
  return ok;
}

// Entries are replaced whole: a one-number value from `other` displaces a four-number one instead
// of filling its first component.
void TechniqueParams::Merge(const TechniqueParams& other) {
  for (const auto& [key, entry] : other.mEntries) mEntries[key] = entry;
}

const std::vector<float>& TechniqueParams::GetNumbers(const std::string& key) const {
  const auto it = mEntries.find(key);
  return it == mEntries.end() ? NoNumbers() : it->second.numbers;
}

// The fallback also serves a key whose value is text, not just a missing one.
float TechniqueParams::GetFloat(const std::string& key, float fallback) const {
  const std::vector<float>& numbers = GetNumbers(key);
  return numbers.empty() ? fallback : numbers[0];
}

const std::string& TechniqueParams::GetText(const std::string& key) const {
  static const std::string empty;
  const auto it = mEntries.find(key);
  return it == mEntries.end() ? empty : it->second.text;
}

// Writes the form Parse reads. It uses the stored text, not the numbers, so nothing is lost to
// rounding.
std::string TechniqueParams::ToText() const {
  std::string out;
  for (const auto& [key, entry] : mEntries) out += key + "=" + entry.text + ";";
  return out;
}

// ---------------------------------------------------------------------------------------------

void RenderState::Apply() const {
  // Sets both sides of each switch, on and off, so nothing of an earlier pass's choice for them
  // remains.
  if (!RenderDevice::IsAvailable()) return;
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
    GLenum func = GL_LEQUAL;
    switch (depthFunc) {
      case DepthFunc::Less: func = GL_LESS; break;
      case DepthFunc::LessEqual: func = GL_LEQUAL; break;
      case DepthFunc::Greater: func = GL_GREATER; break;
      case DepthFunc::Always: func = GL_ALWAYS; break;
      case DepthFunc::Equal: func = GL_EQUAL; break;
    }
    glDepthFunc(func);
  } else {
    // OpenGL writes no depth while the depth test is disabled, so a pass that must write depth
    // unconditionally needs the test on with the function Always.
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  const GLboolean color = colorWrite ? GL_TRUE : GL_FALSE;
  glColorMask(color, color, color, color);
  // The factors are set but not the blend equation, so the sums described here hold with OpenGL's
  // default, GL_FUNC_ADD.
  switch (blend) {
    case BlendMode::None: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // Expects colour not yet multiplied by alpha: at alpha 0.25 the result is a quarter of the
      // new colour and three quarters of the old.
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Add:
      glEnable(GL_BLEND);
      // Alpha has no say here; a pass that should fade must darken its colour itself.
      glBlendFunc(GL_ONE, GL_ONE);
      break;
    case BlendMode::Multiply:
      glEnable(GL_BLEND);
      // The result is new colour times old, so white leaves the target unchanged and black blacks
      // it out.
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
  }
  switch (cull) {
    case CullMode::None: glDisable(GL_CULL_FACE); break;
    case CullMode::Back:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
    case CullMode::Front:
      glEnable(GL_CULL_FACE);
      // Culling the front leaves the faces turned away from the viewer.
      glCullFace(GL_FRONT);
      break;
  }
}

// ---------------------------------------------------------------------------------------------

bool ShaderLibrary::Parse(const std::string& name, const std::string& folder, std::string_view text,
                          std::string& error) {
  // Reads one keyword per line into the technique and pass opened last. The library ends up whole
  // or without techniques: any failure empties the list, and a new call replaces what was read
  // before.
  mName = name;
  mFolder = folder;
  mTechniques.clear();
  int lineNumber = 0;
  // The message is complete before the list is cleared, so callers may build `why` from a
  // technique that the clearing destroys.
  auto fail = [&](const std::string& why) {
    error = name + " line " + std::to_string(lineNumber) + ": " + why;
    mTechniques.clear();
    return false;
  };
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    // A '#' starts a comment anywhere in the line, so no name or value can contain one.
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    // Trimming also removes the '\r' that Windows line ends leave behind.
    line = Trim(line);
    if (line.empty()) continue;
    std::size_t space = 0;
    while (space < line.size() && !std::isspace(static_cast<unsigned char>(line[space]))) ++space;
    const std::string_view keyword = line.substr(0, space);
    // With a lone keyword `space` equals the length, which substr accepts and answers with an
    // empty value.
    const std::string_view value = Trim(line.substr(space));

    if (keyword == "technique") {
      if (value.empty()) return fail("technique without a name");
      // Find ignores case, so "Glow" and "glow" count as the same name.
      if (Find(std::string(value))) return fail("technique \"" + std::string(value) + "\" twice");
      mTechniques.push_back(TechniqueDesc{std::string(value), {}, {}});
      continue;
    }
    if (mTechniques.empty()) return fail("\"" + std::string(keyword) + "\" outside a technique");
    // Holds for this line only, as a later push_back may move the techniques.
    TechniqueDesc& technique = mTechniques.back();
    if (keyword == "params") {
      std::string why;
      // These belong to the whole technique wherever the line stands among its passes, and several
      // such lines add up. One bad entry fails the library, whereas a caller's bad parameters only
      // draw a warning in CreateTechnique.
      if (!technique.params.Parse(value, &why)) return fail(why);
      continue;
    }
    if (keyword == "pass") {
      // Each pass starts from the defaults and inherits nothing from the one before it.
      technique.passes.emplace_back();
      continue;
    }
    if (technique.passes.empty()) return fail("\"" + std::string(keyword) + "\" outside a pass");
    PassDesc& pass = technique.passes.back();
    bool on = false;
    // The value is tested together with the keyword, so a known keyword with an empty or
    // unreadable value drops to the last branch and is reported as a line that cannot be read.
    if (keyword == "vertex" && !value.empty()) {
      pass.vertexFile = value;
    } else if (keyword == "fragment" && !value.empty()) {
      pass.fragmentFile = value;
    } else if (keyword == "define" && !value.empty()) {
      // Defines pile up in file order, and that order becomes part of the program key in
      // CreateTechnique.
      pass.defines.emplace_back(value);
    } else if (keyword == "depthtest" && ParseSwitch(value, on)) {
      pass.state.depthTest = on;
    } else if (keyword == "depthwrite" && ParseSwitch(value, on)) {
      pass.state.depthWrite = on;
    } else if (keyword == "colorwrite" && ParseSwitch(value, on)) {
      pass.state.colorWrite = on;
    } else if (keyword == "depthfunc") {
      if (value == "less") pass.state.depthFunc = DepthFunc::Less;
      else if (value == "lequal") pass.state.depthFunc = DepthFunc::LessEqual;
      else if (value == "greater") pass.state.depthFunc = DepthFunc::Greater;
      else if (value == "always") pass.state.depthFunc = DepthFunc::Always;
      else if (value == "equal") pass.state.depthFunc = DepthFunc::Equal;
      else return fail("unknown depth function \"" + std::string(value) + "\"");
    } else if (keyword == "blend") {
      if (value == "none") pass.state.blend = BlendMode::None;
      else if (value == "alpha") pass.state.blend = BlendMode::Alpha;
      else if (value == "add") pass.state.blend = BlendMode::Add;
      else if (value == "multiply") pass.state.blend = BlendMode::Multiply;
      else return fail("unknown blend mode \"" + std::string(value) + "\"");
    } else if (keyword == "cull") {
      if (value == "none") pass.state.cull = CullMode::None;
      else if (value == "back") pass.state.cull = CullMode::Back;
      else if (value == "front") pass.state.cull = CullMode::Front;
      else return fail("unknown cull mode \"" + std::string(value) + "\"");
    } else if (keyword == "skinning" && ParseSwitch(value, on)) {
      pass.skinning = on;
    } else if (keyword == "filter") {
      if (value == "nearest") pass.filter = TextureFilter::Nearest;
      else if (value == "linear") pass.filter = TextureFilter::Linear;
      else return fail("unknown filter \"" + std::string(value) + "\"");
    } else {
      return fail("cannot read \"" + std::string(line) + "\"");
    }
  }
  // Completeness can be judged only at the end, since a pass may name its files in any order. The
  // line number in these messages is that of the last line read.
  for (const TechniqueDesc& technique : mTechniques) {
    if (technique.passes.empty()) return fail("technique \"" + technique.name + "\" has no pass");
    for (const PassDesc& pass : technique.passes)
      if (pass.vertexFile.empty() || pass.fragmentFile.empty())
        return fail("a pass of \"" + technique.name + "\" lacks a shader file");
  }
  return true;
}

// The pointer leads into the library's own list and is good until the library is parsed again or
// destroyed.
const TechniqueDesc* ShaderLibrary::Find(const std::string& technique) const {
  for (const TechniqueDesc& desc : mTechniques)
    if (EqualNoCase(desc.name, technique)) return &desc;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------

void TechniquePass::Begin(bool skinned) const {
  // The state is applied even when no built program follows; parameters and textures are then left
  // out.
  mState.Apply();
  const ShaderProgram* program = GetProgram(skinned);
  if (!program || !program->IsBuilt()) return;
  program->Use();
  // The key serves as the uniform's name, and entries that are only text are skipped. Programs are
  // shared between techniques and OpenGL keeps uniform values with the program, so the numbers
  // must be set again at every Begin.
  for (const auto& [key, entry] : mParams.GetEntries())
    if (!entry.numbers.empty()) program->SetVector(key, entry.numbers);
  bool bound = false;
  for (int unit = 0; unit < kTextureUnits; ++unit) {
    // An empty slot is passed over, not unbound, so that unit keeps what was bound before.
    if (const Texture* texture = mTextures[static_cast<std::size_t>(unit)].get()) {
      texture->Bind(unit);
      bound = true;
    }
  }
  // Leaves unit 0 active for later code that binds a texture without choosing a unit.
  if (bound && RenderDevice::IsAvailable()) glActiveTexture(GL_TEXTURE0);
}

// A unit out of range is ignored, and a null texture empties the slot.
void TechniquePass::SetTexture(int unit, std::shared_ptr<Texture> texture) {
  if (unit < 0 || unit >= kTextureUnits) return;
  mTextures[static_cast<std::size_t>(unit)] = std::move(texture);
}

const Texture* TechniquePass::GetTexture(int unit) const {
  return unit >= 0 && unit < kTextureUnits ? mTextures[static_cast<std::size_t>(unit)].get() : nullptr;
}

void Technique::SetTexture(int unit, const std::shared_ptr<Texture>& texture) {
  for (TechniquePass& pass : mPasses) pass.SetTexture(unit, texture);
}

// Good entries reach every pass even when the result is false, and they override values of the
// same key.
bool Technique::SetParams(std::string_view text) {
  TechniqueParams params;
  const bool ok = params.Parse(text);
  for (TechniquePass& pass : mPasses) pass.GetParams().Merge(params);
  return ok;
}

// All passes must have a built program of the asked kind, as drawing only some of them would give
// a partial effect. A technique without passes is not usable.
bool Technique::IsUsable(bool skinned) const {
  if (mPasses.empty()) return false;
  for (const TechniquePass& pass : mPasses) {
    const ShaderProgram* program = pass.GetProgram(skinned);
    if (!program || !program->IsBuilt()) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

TechniqueRegistry::TechniqueRegistry() = default;
TechniqueRegistry::~TechniqueRegistry() = default;

// Each success adds a holder and is to be paired with one ReleaseLibrary; a failure is reported
// and adds nothing.
ShaderLibrary* TechniqueRegistry::LoadLibrary(const std::string& name) {
  for (LoadedLibrary& loaded : mLibraries) {
    // A library already held is not read again. The comparison ignores case, but the file is
    // opened with the name as given.
    if (EqualNoCase(loaded.library->GetName(), name)) {
      ++loaded.holders;
      return loaded.library.get();
    }
  }
  const std::string file = name + ".shaderlib";
  std::string text, error;
  if (!ReadEngineTextFile(file, text, error)) {
    Report(kReportError, "cannot load shader library %s: %s", name.c_str(), error.c_str());
    return nullptr;
  }
  const std::size_t slash = name.find_last_of("/\\");
  auto library = std::make_unique<ShaderLibrary>();
  // The folder keeps its slash because file names are appended to it directly: "fx/water/glow"
  // gives "fx/water/". A bare name gives an empty folder.
  if (!library->Parse(name, slash == std::string::npos ? std::string() : name.substr(0, slash + 1), text, error)) {
    Report(kReportError, "cannot read shader library %s", error.c_str());
    return nullptr;
  }
  return AddLibrary(std::move(library));
}

// Takes ownership with one holder and does not look for a library of the same name. The returned
// pointer survives growth of the list, since each library sits in its own allocation.
ShaderLibrary* TechniqueRegistry::AddLibrary(std::unique_ptr<ShaderLibrary> library) {
  if (!library) return nullptr;
  mLibraries.push_back(LoadedLibrary{std::move(library), 1});
  return mLibraries.back().library.get();
}

void TechniqueRegistry::ReleaseLibrary(ShaderLibrary* library) {
  for (auto it = mLibraries.begin(); it != mLibraries.end(); ++it) {
    if (it->library.get() != library) continue;
    // Erasing invalidates the iterator, so the function must return straight after it. A pointer
    // that is not in the list changes nothing.
    if (--it->holders <= 0) mLibraries.erase(it);
    return;
  }
}

// Adds no holder, so the pointer is good only as long as someone else holds the library.
ShaderLibrary* TechniqueRegistry::FindLibrary(const std::string& name) const {
  for (const LoadedLibrary& loaded : mLibraries)
    if (EqualNoCase(loaded.library->GetName(), name)) return loaded.library.get();
  return nullptr;
}

std::shared_ptr<Technique> TechniqueRegistry::CreateTechnique(const std::string& name, std::string_view params) {
  const TechniqueDesc* desc = nullptr;
  const ShaderLibrary* from = nullptr;
  // Searches from the newest library back, so a later one can override a technique of an earlier
  // one. The loop stops at the match, which leaves `from` at the library that owns `desc`.
  for (auto it = mLibraries.rbegin(); it != mLibraries.rend() && !desc; ++it) {
    desc = it->library->Find(name);
    from = it->library.get();
  }
  if (!desc) {
    Report(kReportError, "no shader library has the technique \"%s\"", name.c_str());
    return nullptr;
  }
  // One program per set of shader files and defines, shared by every technique that uses it.
  const auto program = [&](const PassDesc& passDesc, const std::vector<std::string>& defines) {
    // For folder "fx/", files "a.vert" and "a.frag" and one define the key is
    // "fx/a.vert|a.frag|SKINNED". Both files share the folder, so naming it once is enough; the
    // same defines in another order make another program.
    std::string key = passDesc.vertexFile + "|" + passDesc.fragmentFile;
    for (const std::string& define : defines) key += "|" + define;
    key = from->GetFolder() + key;
    // The map holds weak pointers, so a program goes when its last user does. The lookup adds an
    // empty entry for a new key, which stays after a failed build until PurgeUnusedPrograms.
    std::shared_ptr<ShaderProgram> made = mPrograms[key].lock();
    // A program made while the device was away has nothing compiled; with the device it is
    // made anew.
    if (made && !made->IsBuilt() && RenderDevice::IsAvailable()) made.reset();
    if (!made) {
      made = std::make_shared<ShaderProgram>();
      // Without the device the program is still cached and handed out, but unbuilt, and IsUsable
      // then answers false.
      if (RenderDevice::IsAvailable()) {
        std::string vertex, fragment, error;
        if (!LoadShaderSource(from->GetFolder() + passDesc.vertexFile, defines, vertex, error) ||
            !LoadShaderSource(from->GetFolder() + passDesc.fragmentFile, defines, fragment, error) ||
            !made->Build(vertex, fragment, error)) {
          Report(kReportError, "technique \"%s\" cannot be built: %s", name.c_str(), error.c_str());
          // Returns before the program is cached, so the next request tries the build again.
          return std::shared_ptr<ShaderProgram>();
        }
      }
      mPrograms[key] = made;
    }
    return made;
  };
  auto technique = std::make_shared<Technique>(desc->name);
  for (const PassDesc& passDesc : desc->passes) {
    std::shared_ptr<ShaderProgram> rigid = program(passDesc, passDesc.defines);
    // One pass without its rigid program gives up the whole technique.
    if (!rigid) return nullptr;
    technique->mPasses.emplace_back(std::move(rigid), passDesc);
    // The library's parameters go in first so that the caller's, merged at the end, win:
    // "uColor=1,0,0" here and "uColor=0,1,0" from the caller gives 0,1,0.
    technique->mPasses.back().GetParams().Merge(desc->params);
    if (passDesc.skinning) {
      // The extra define goes into a copy, which leaves the description unchanged for later calls
      // and gives the skinned program its own key.
      std::vector<std::string> defines = passDesc.defines;
      defines.emplace_back("SKINNED");
      // Without it (reported) the technique still draws what is not skinned.
      if (std::shared_ptr<ShaderProgram> skinned = program(passDesc, defines))
        technique->mPasses.back().SetSkinnedProgram(std::move(skinned));
    }
  }
  // Bad parameters do not cost the caller the technique: it is returned with those that could be
  // read.
  if (!params.empty() && !technique->SetParams(params))
    Report(kReportWarning, "technique \"%s\": bad parameters \"%s\"", name.c_str(), std::string(params).c_str());
  return technique;
}

// Drops only entries whose program is already gone, so it can run while techniques are in use.
void TechniqueRegistry::PurgeUnusedPrograms() {
  for (auto it = mPrograms.begin(); it != mPrograms.end();) it = it->second.expired() ? mPrograms.erase(it) : std::next(it);
}

// Expired entries still in the map are not counted, so the number can be smaller than the map.
int TechniqueRegistry::GetCachedProgramCount() const {
  int count = 0;
  for (const auto& [key, program] : mPrograms)
    if (!program.expired()) ++count;
  return count;
}

// Ignores the holder counts, so every library pointer handed out earlier is invalid afterwards.
// Programs held by living techniques survive but are no longer shared with new ones.
void TechniqueRegistry::Clear() {
  mLibraries.clear();
  mPrograms.clear();
}

// The registry is made at the first call and is the same one for every caller.
TechniqueRegistry& Techniques() {
  static TechniqueRegistry registry;
  return registry;
}

}  // namespace eng
