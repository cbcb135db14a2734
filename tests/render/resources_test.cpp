// The renderer's resources without a drawing device: parameter texts, shader libraries and
// sources, pictures, glTF models with skeletons and clips, and model entities.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include <zlib.h>

#include "engine/render/files.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/report.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "tests/render/render_test_support.h"
#include "tests/support/archive_bytes.h"

namespace {

// Collects the engine's reports for the life of a test.
class ReportCapture {
 public:
  // Clearing the shared list first keeps reports from an earlier test out of this one. The
  // previous handler is read before it is replaced, or the destructor would have nothing to put
  // back.
  ReportCapture() {
    sLines.clear();
    mPrevious = eng::GetReportHandler();
    eng::SetReportHandler(&ReportCapture::Handle);
  }
  // Restores whatever handler was set at construction, so nested captures must end in the reverse
  // order of their making, as locals do.
  ~ReportCapture() { eng::SetReportHandler(mPrevious); }
  const std::vector<std::string>& Lines() const { return sLines; }

 private:
  // Static, because the handler is installed as a plain function pointer that carries no object.
  // The text is copied into a string, so the caller's buffer may go away after the call.
  static int Handle(const char* text, int) {
    sLines.emplace_back(text);
    return 0;
  }
  // One list for all instances, since Handle has no object to write to. Two captures alive
  // together would share it, and the second one's constructor would empty it.
  static inline std::vector<std::string> sLines;
  eng::ReportHandler mPrevious = nullptr;
};

// A fresh folder below the test's temporary folder.
std::string TempFolder(const std::string& tag) {
  // The process id keeps test processes running side by side out of each other's folders. The
  // trailing slash lets callers append a file name directly. Leftovers under the same name are
  // removed before the folder is made, so a test starts with an empty one.
  const std::string path = ::testing::TempDir() + "zun_render_" + tag + "_" + std::to_string(getpid()) + "/";
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

// The parent folders come first because an ofstream does not create them. Binary mode keeps "\r\n"
// and "\n" exactly as given, and the temporary stream closes at the end of its statement, so the
// file is complete on return.
void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// ---- parameter texts --------------------------------------------------------------------------

struct ParamCase {
  const char* text;
  // The result Parse must return. False does not mean that nothing was kept, which is why the
  // canonical text is compared in either case.
  bool ok;
  const char* canonical;  // ToText() of what was kept
};

TEST(TechniqueParams, ParsesKeyValueTextKeepingGoodEntries) {
  // The canonical text has no spaces around names and values and ends each entry with ';'. For
  // example " Gamma = 2 ; Tint=1,0.5,0.25 ;" becomes "Gamma=2;Tint=1,0.5,0.25;". Empty entries
  // between semicolons are no error, but an entry without a name or without '=' is.
  const ParamCase cases[] = {
      {"", true, ""},
      {"Gamma=1.5;", true, "Gamma=1.5;"},
      {" Gamma = 2 ; Tint=1,0.5,0.25 ;", true, "Gamma=2;Tint=1,0.5,0.25;"},
      {"a=1;a=2;", true, "a=2;"},           // a later entry replaces an earlier one
      {"Name=water", true, "Name=water;"},  // text values are kept, a missing ';' is fine
      {"noequals;b=1;", false, "b=1;"},     // the bad entry is skipped, the good one kept
      {"=3;", false, ""},
      {";;;", true, ""},
  };
  for (const ParamCase& c : cases) {
    // A new object for each case, so entries kept from one text cannot show up in the next
    // ToText().
    eng::TechniqueParams params;
    std::string error;
    EXPECT_EQ(params.Parse(c.text, &error), c.ok) << c.text;
    EXPECT_EQ(params.ToText(), c.canonical) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

TEST(TechniqueParams, ReadsNumbersOnlyForOneToFourOfThem) {
  eng::TechniqueParams params;
  // The error pointer may be left out. Parsing succeeds for all five entries, because values are
  // stored as text; whether they are numbers matters only when they are read.
  ASSERT_TRUE(params.Parse("one=0.25;four=1,2,3,4;five=1,2,3,4,5;word=x;mixed=1,x;"));
  EXPECT_EQ(params.GetNumbers("one"), std::vector<float>{0.25f});
  EXPECT_EQ(params.GetNumbers("four"), (std::vector<float>{1, 2, 3, 4}));
  // Five numbers are one too many, and the result is empty rather than the first four. Likewise
  // "1,x" gives nothing at all instead of a lone 1.
  EXPECT_TRUE(params.GetNumbers("five").empty());
  EXPECT_TRUE(params.GetNumbers("word").empty());
  EXPECT_TRUE(params.GetNumbers("mixed").empty());
  EXPECT_EQ(params.GetText("word"), "x");
  // The fallback 9 differs from the stored value, so the two calls tell a value that was found
  // from one that was replaced by the default.
  EXPECT_FLOAT_EQ(params.GetFloat("one", 9.0f), 0.25f);
  EXPECT_FLOAT_EQ(params.GetFloat("missing", 9.0f), 9.0f);
}

// ---- shader libraries -------------------------------------------------------------------------

TEST(ShaderLibrary, ShippedLibrariesParseAndNameExistingSources) {
  // Library names and shader paths in this test are looked up in the source media folder while
  // this object lives, so it has to outlast the loads below.
  rendertest::ScopedFiles files({rendertest::SourceMedia()});
  const char* libraries[] = {"shaders/tvk_base", "shaders/DeferredShading", "shaders/PostProcess",
                             "shaders/FixedFunctionShaders"};
  const char* expected[] = {"DeferredDirectionalLight", "GBuffer",        "GBufferSkinned",      "ShadowDepth",        "ShadowDepthSkinned",
                            "DeferredSun",    "DeferredSun_PCF4",    "DeferredSun_PCF8",   "DeferredSun_PCF16",
                            "DeferredSun_PCSS16", "DeferredPointLight", "DeferredSpotLight", "DepthFog",
                            "ToneMapping",    "Copy",                "upscale_present",    "OcclusionBox"};
  eng::TechniqueRegistry registry;
  // This must stop the test on a missing library: the search below dereferences FindLibrary's
  // result without a check.
  for (const char* name : libraries) ASSERT_NE(registry.LoadLibrary(name), nullptr) << name;
  for (const char* technique : expected) {
    const eng::TechniqueDesc* desc = nullptr;
    // The first library in list order that has the technique supplies it; once desc is set, the
    // remaining libraries are skipped.
    for (const char* name : libraries)
      if (!desc) desc = registry.FindLibrary(name)->Find(technique);
    ASSERT_NE(desc, nullptr) << technique;
    // Both stages of a pass are loaded with that pass's own defines, so a missing include or file
    // is noticed here without a compiler.
    for (const eng::PassDesc& pass : desc->passes) {
      std::string source, error;
      EXPECT_TRUE(eng::LoadShaderSource("shaders/" + pass.vertexFile, pass.defines, source, error)) << error;
      EXPECT_TRUE(eng::LoadShaderSource("shaders/" + pass.fragmentFile, pass.defines, source, error)) << error;
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // The source holds the fragment shader by now, as the second load replaced the vertex
      // shader's text.
      EXPECT_EQ(source.rfind("#version 330 core", 0), 0u) << pass.fragmentFile;
    }
  }
}

TEST(ShaderLibrary, RefusesBrokenTextWithTheLine) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"pass\n", "line 1"},
      {"technique A\nvertex a.vert\n", "line 2"},
      {"technique A\npass\nvertex a.vert\n", "lacks a shader file"},
      {"technique A\n", "has no pass"},
      {"technique A\npass\nvertex a\nfragment b\ntechnique A\n", "twice"},
      {"technique A\npass\nblend sideways\n", "line 3"},
      {"technique A\npass\nvertex a\nfragment b\nshiny on\n", "line 5"},
      {"technique A\npass\nvertex a\nfragment b\nskinning maybe\n", "line 5"},
  };
  for (const Case& c : cases) {
    eng::ShaderLibrary library;
    std::string error;
    EXPECT_FALSE(library.Parse("lib", "", c.text, error)) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    // A failed parse leaves no technique behind, not even one read completely before the bad line:
    // in the "twice" case the first A already had its pass and both files.
    EXPECT_EQ(library.GetTechniqueCount(), 0);
  }
}

TEST(ShaderLibrary, ReadsPassStatesDefinesAndDefaults) {
  eng::ShaderLibrary library;
  std::string error;
  // Indentation and comments are ignored. The params line stands before the pass and belongs to
  // the technique, while the lines after "pass" belong to that pass until the next technique
  // begins.
  ASSERT_TRUE(library.Parse("lib", "shaders/",
                            "# comment\ntechnique Fog  # trailing comment\n params a=1;\n pass\n  vertex v.vert\n"
                            "  fragment f.frag\n  define X=2\n  depthtest off\n  depthwrite off\n  blend add\n"
                            "  cull none\n  colorwrite off\n  depthfunc greater\n  filter nearest\n  skinning on\n"
                            "technique Plain\n pass\n  vertex v.vert\n  fragment f.frag\n",
                            error))
      << error;
  const eng::TechniqueDesc* fog = library.Find("FOG");  // case is ignored
  ASSERT_NE(fog, nullptr);
  ASSERT_EQ(fog->passes.size(), 1u);
  // A reference into the library's own data, so it is good only while the library lives and is not
  // parsed again.
  const eng::PassDesc& pass = fog->passes[0];
  // The define is kept as written, "X=2". Turning it into "#define X 2" is left to
  // LoadShaderSource.
  EXPECT_EQ(pass.defines, std::vector<std::string>{"X=2"});
  EXPECT_FALSE(pass.state.depthTest);
  EXPECT_FALSE(pass.state.depthWrite);
  EXPECT_FALSE(pass.state.colorWrite);
  EXPECT_EQ(pass.state.blend, eng::BlendMode::Add);
  EXPECT_EQ(pass.state.cull, eng::CullMode::None);
  EXPECT_EQ(pass.state.depthFunc, eng::DepthFunc::Greater);
  EXPECT_EQ(pass.filter, eng::TextureFilter::Nearest);
  EXPECT_TRUE(pass.skinning);
  EXPECT_FLOAT_EQ(fog->params.GetFloat("a", 0.0f), 1.0f);
  // The second technique follows one that switched skinning on, so this also shows that a pass
  // does not inherit the state of the technique before it.
  const eng::TechniqueDesc* plain = library.Find("Plain");
  ASSERT_NE(plain, nullptr);
  if (plain != nullptr) {
    ASSERT_EQ(plain->passes.size(), 1u);
    EXPECT_FALSE(plain->passes[0].skinning);  // off unless asked for
  }
}

TEST(TechniqueRegistry, CountsHoldersAndMakesTechniquesWithoutTheDevice) {
  rendertest::ScopedFiles files({rendertest::SourceMedia()});
  ReportCapture reports;
  eng::TechniqueRegistry registry;
  // Each successful LoadLibrary adds a holder, so the two calls here need two ReleaseLibrary calls
  // at the end. The second spelling differs only in case and must lead to the same object.
  eng::ShaderLibrary* first = registry.LoadLibrary("shaders/PostProcess");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(registry.LoadLibrary("shaders/postprocess"), first);  // same library, one more holder

  // The text given here is laid over the library's own parameters: a name in both takes the given
  // value, a name in only one of them is kept from there.
  auto technique = registry.CreateTechnique("ToneMapping", "uSaturation=0.5;uExtra=2;");
  ASSERT_NE(technique, nullptr);
  ASSERT_EQ(technique->GetPassCount(), 1);
  EXPECT_FALSE(technique->IsUsable());  // nothing is compiled headless
  const eng::TechniqueParams& params = technique->GetPass(0).GetParams();
  EXPECT_FLOAT_EQ(params.GetFloat("uSaturation", 0.0f), 0.5f);  // given over the library default
  EXPECT_FLOAT_EQ(params.GetFloat("uContrast", 0.0f), 1.4f);    // library default
  EXPECT_FLOAT_EQ(params.GetFloat("uExtra", 0.0f), 2.0f);
  // Nothing so far may have been reported. With the count at zero here, the sizes 1 and 2 checked
  // below belong to exactly the two failing calls.
  EXPECT_TRUE(reports.Lines().empty());

  EXPECT_EQ(registry.CreateTechnique("NoSuchTechnique"), nullptr);
  ASSERT_EQ(reports.Lines().size(), 1u);
  EXPECT_NE(reports.Lines()[0].find("NoSuchTechnique"), std::string::npos);

  // Gives up one of two holds, so the library must still be found. The next release drops the last
  // hold, after which the pointer is not used again.
  registry.ReleaseLibrary(first);
  EXPECT_NE(registry.FindLibrary("shaders/PostProcess"), nullptr);
  registry.ReleaseLibrary(first);
  EXPECT_EQ(registry.FindLibrary("shaders/PostProcess"), nullptr);
  EXPECT_EQ(registry.LoadLibrary("shaders/Missing"), nullptr);
  // The second report comes from the missing library. FindLibrary's failed lookup just above must
  // therefore have been silent, unlike a failed load.
  EXPECT_EQ(reports.Lines().size(), 2u);
}

// Persons are skinned: the techniques drawn in place of a model (a fade) must be able to skin it,
// or a fading person is not drawn at all. Their passes carry a second program, the same shaders
// with SKINNED, which takes the same parameters; the highlights, drawn over the G-buffer's
// figure, have none.
TEST(TechniqueRegistry, TheTransparentModelTechniquesAlsoSkin) {
  rendertest::ScopedFiles files({rendertest::SourceMedia()});
  ReportCapture reports;
  eng::TechniqueRegistry registry;
  ASSERT_NE(registry.LoadLibrary("shaders/model_techniques"), nullptr);
  struct Case {
    const char* technique;
    bool skins;
  } cases[] = {{"model_alphafade", true},     {"model_fade2cam", true},     {"model_alphablend", true},
               {"highlite_mouseover", false}, {"highlite_tutorial", false}, {"model_darken", false},
               {"model_occluded", false}};
  // Holds the techniques, and with them the programs their passes use, until the program counts
  // have been compared.
  std::vector<std::shared_ptr<eng::Technique>> made;
  for (const Case& c : cases) {
    // Adds the technique's name to any failure in this round, since the checks themselves do not
    // print it.
    SCOPED_TRACE(c.technique);
    std::shared_ptr<eng::Technique> technique = registry.CreateTechnique(c.technique, "gFadeAlpha=0.25,0.25,0.25,0.25;");
    ASSERT_NE(technique, nullptr);
    if (technique == nullptr) {
      continue;
    }
    made.push_back(technique);
    ASSERT_GT(technique->GetPassCount(), 0);
    const eng::TechniquePass& pass = technique->GetPass(0);
    // The program object exists even without a device; it is merely not usable. That is what lets
    // the test compare program pointers headless.
    ASSERT_NE(pass.GetProgram(), nullptr);
    // Asking a pass without a skinned build for one must give null. If it fell back to the rigid
    // program, a skinned figure would be drawn without its joints.
    if (!c.skins) {
      EXPECT_EQ(pass.GetSkinnedProgram(), nullptr);
      EXPECT_EQ(pass.GetProgram(true), nullptr);
      continue;
    }
    ASSERT_NE(pass.GetSkinnedProgram(), nullptr);
    // The two builds must be separate objects, and GetProgram(true) must select the skinned one.
    EXPECT_NE(pass.GetSkinnedProgram(), pass.GetProgram());
    EXPECT_EQ(pass.GetProgram(true), pass.GetSkinnedProgram());
    EXPECT_FALSE(technique->IsUsable(true));  // nothing is compiled headless
    // One parameter list for both programs: the fade's alpha reaches the skinned figure too.
    EXPECT_FLOAT_EQ(pass.GetParams().GetFloat("gFadeAlpha", 0.0f), 0.25f);
  }
  // The skinned program is shared like the rigid one: a second fade compiles nothing new.
  const int programs = registry.GetCachedProgramCount();
  std::shared_ptr<eng::Technique> again = registry.CreateTechnique("model_alphafade");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(registry.GetCachedProgramCount(), programs);
  // The vertex shader blends the joints only in its skinned build.
  const eng::TechniqueDesc* fade = registry.FindLibrary("shaders/model_techniques")->Find("model_alphafade");
  ASSERT_NE(fade, nullptr);
  if (fade != nullptr) {
    // A copy, because SKINNED is appended further down and the description itself belongs to the
    // library.
    std::vector<std::string> defines = fade->passes[0].defines;
    std::string rigid, skinned, error;
    ASSERT_TRUE(eng::LoadShaderSource("shaders/" + fade->passes[0].vertexFile, defines, rigid, error)) << error;
    // Added between the two loads, so the same vertex file is read once without and once with the
    // define.
    defines.emplace_back("SKINNED");
    ASSERT_TRUE(eng::LoadShaderSource("shaders/" + fade->passes[0].vertexFile, defines, skinned, error)) << error;
    EXPECT_NE(skinned.find("uJointMatrices"), std::string::npos);
    EXPECT_NE(skinned.find("#define SKINNED"), std::string::npos);
    // For the rigid build the missing define is what is tested; the joint uniform is looked for
    // only in the skinned text.
    EXPECT_EQ(rigid.find("#define SKINNED"), std::string::npos);
  }
  EXPECT_TRUE(reports.Lines().empty());
}

TEST(ShaderSource, ExpandsIncludesAndPutsDefinesAfterTheVersion) {
  const std::string dir = TempFolder("shadersrc");
  // Includes go two levels deep here: main names part, and part names leaf. The names carry no
  // folder, though the files lie in "s/", so they are found beside the file that includes them.
  WriteText(dir + "s/main.frag", "#version 330 core\n#include \"part.glsl\"\nvoid main() {}\n");
  WriteText(dir + "s/part.glsl", "  #include \"leaf.glsl\"\nfloat part;\n");
  // The Windows line ending must come out as a plain "\n" in the expanded text.
  WriteText(dir + "s/leaf.glsl", "float leaf;\r\n");
  // A file that includes itself has to end in an error; expanding it again and again would never
  // finish.
  WriteText(dir + "s/loop.glsl", "#include \"loop.glsl\"\n");
  WriteText(dir + "s/broken.glsl", "#include \"unterminated\n");
  rendertest::ScopedFiles files({dir});
  std::string source, error;
  ASSERT_TRUE(eng::LoadShaderSource("s/main.frag", {"SKINNED", "COUNT=4"}, source, error)) << error;
  // The version line stays first, as GLSL requires, and the defines follow it directly. "COUNT=4"
  // becomes "#define COUNT 4", while a name without '=' gets no value. Each include line is
  // replaced by the file's text, so leaf comes before part.
  EXPECT_EQ(source, "#version 330 core\n#define SKINNED\n#define COUNT 4\nfloat leaf;\nfloat part;\nvoid main() {}\n");
  EXPECT_FALSE(eng::LoadShaderSource("s/loop.glsl", {}, source, error));
  EXPECT_NE(error.find("includes itself"), std::string::npos);
  EXPECT_FALSE(eng::LoadShaderSource("s/broken.glsl", {}, source, error));
  EXPECT_FALSE(eng::LoadShaderSource("s/missing.glsl", {}, source, error));
}

TEST(EngineFiles, NeedAManagerAndReplaceEndings) {
  eng::FileStreamManager* previous = eng::GetFileStreamManager();
  // The manager is global, so it is taken away only for the one read. The checks up to the restore
  // are EXPECTs, which do not leave the function, so a failure cannot leave later tests without a
  // manager.
  eng::SetFileStreamManager(nullptr);
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(eng::ReadEngineFile("anything", bytes, error));
  EXPECT_NE(error.find("no file manager"), std::string::npos);
  eng::SetFileStreamManager(previous);
  // The old ending is removed whatever its case or length.
  EXPECT_EQ(eng::ReplaceExtension("models/fire_engine.MODEL", ".glb"), "models/fire_engine.glb");
  // The dot belongs to a folder name and not to an ending, so ".glb" is appended. Cutting at the
  // last dot alone would give "models.glb".
  EXPECT_EQ(eng::ReplaceExtension("models.v2/truck", ".glb"), "models.v2/truck.glb");
  EXPECT_EQ(eng::ReplaceExtension("base:x", ".glb"), "base:x.glb");
  EXPECT_EQ(eng::WithoutDevice("base:/textures/x.dds"), "textures/x.dds");
  // The device name goes together with its colon and the one separator behind it, slash or
  // backslash. Separators further on stay as they are, and so does a path without a device.
  EXPECT_EQ(eng::WithoutDevice("mod:\\Models\\a.MODEL"), "Models\\a.MODEL");
  EXPECT_EQ(eng::WithoutDevice("textures/x.dds"), "textures/x.dds");
  EXPECT_EQ(eng::WithoutDevice("base:/"), "");
}

TEST(MeshBuffer, KeepsCountsWithoutTheDeviceAndOnlyDynamicBuffersChange) {
  // Four vertices allow the indices 0 to 3, so the 4 in the second index list is the smallest
  // value that is out of range.
  std::vector<eng::Vertex> vertices(4);
  const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
  const std::uint32_t beyond[3] = {0, 1, 4};
  eng::MeshBuffer fixed, changing;
  // A buffer without vertices is refused, and so is one with an index past its vertices. Neither
  // failure spoils the object: the third Create on it succeeds.
  EXPECT_FALSE(fixed.Create(vertices.data(), 0, indices, 6, eng::BufferUsage::Static));
  EXPECT_FALSE(fixed.Create(vertices.data(), 4, beyond, 3, eng::BufferUsage::Static));
  ASSERT_TRUE(fixed.Create(vertices.data(), 4, indices, 6, eng::BufferUsage::Static));
  EXPECT_EQ(fixed.GetIndexCount(), 6);
  // The data itself is valid, so the refusal can come only from the static usage.
  EXPECT_FALSE(fixed.Update(vertices.data(), 4, indices, 3));
  // A null index pointer is fine with a count of zero; the buffer then has vertices alone.
  ASSERT_TRUE(changing.Create(vertices.data(), 3, nullptr, 0, eng::BufferUsage::Dynamic));
  EXPECT_EQ(changing.GetIndexCount(), 0);
  // Resizing may move the storage, which is why the data pointer is fetched anew for each call.
  vertices.resize(8);
  // An update may outgrow what the buffer was created with: 3 vertices become 8, and 0 indices
  // become 6.
  EXPECT_TRUE(changing.Update(vertices.data(), 8, indices, 6));
  EXPECT_EQ(changing.GetVertexCount(), 8);
  EXPECT_EQ(changing.GetIndexCount(), 6);
  EXPECT_FALSE(changing.Update(vertices.data(), 2, indices, 6));  // an index beyond the vertices
  // The refused update changed nothing; the count is still 8, not the 2 that was asked for.
  EXPECT_EQ(changing.GetVertexCount(), 8);
  changing.Draw();  // nothing to draw with, nothing happens
}

// ---- pictures ---------------------------------------------------------------------------------

TEST(Image, LooksUpTexelsWithoutFilteringAndClampsTheEdges) {
  // Red is 10 times the column, plus 100 in the second row, so the red value alone tells which
  // texel was read.
  eng::Image image(4, 2);
  for (int x = 0; x < 4; ++x) {
    image.SetPixel(x, 0, eng::Color{static_cast<std::uint8_t>(10 * x), 0, 0, 255});
    image.SetPixel(x, 1, eng::Color{static_cast<std::uint8_t>(100 + 10 * x), 7, 8, 9});
  }
  // The column is u times the width, rounded down: 0.2499 * 4 = 0.9996 gives column 0, and 0.25 *
  // 4 = 1 gives column 1 with red 10. Values outside clamp to the edge instead of wrapping, so
  // 1.75 reads column 3. At 0.5, 0.5 it is column 2 of row 1, red 120. Not-a-number lands in
  // column 0.
  struct Case {
    float u, v;
    float red;
  } cases[] = {
      {0.0f, 0.0f, 0},     {0.2499f, 0.0f, 0},   {0.25f, 0.0f, 10},  {0.999f, 0.0f, 30},
      {1.0f, 0.0f, 30},    {1.75f, 0.0f, 30},    {-0.5f, 0.0f, 0},   {0.5f, 0.5f, 120},
      {0.5f, 1.0f, 120},   {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0},
  };
  for (const Case& c : cases) {
    float rgba[4];
    image.LookupTexelColor(c.u, c.v, rgba);
    EXPECT_FLOAT_EQ(rgba[0], c.red) << c.u << "," << c.v;
  }
  float rgba[4];
  image.LookupTexelColor(0.5f, 0.5f, rgba);
  // The channels come back as 0 to 255, not scaled down to 0 to 1.
  EXPECT_FLOAT_EQ(rgba[1], 7.0f);
  EXPECT_FLOAT_EQ(rgba[3], 9.0f);
  eng::Image empty;
  // The array still holds 9 in its last element from the lookup before, so reading 0 proves that
  // an empty picture writes its result instead of leaving the array alone.
  empty.LookupTexelColor(0.5f, 0.5f, rgba);
  EXPECT_FLOAT_EQ(rgba[3], 0.0f);
}

TEST(Image, EncodesAndDecodesPngAndRefusesBrokenData) {
  // Width and height differ, and the one odd pixel sits in the far corner, so swapped sides or
  // rows stored upside down would be noticed.
  eng::Image image(3, 5, eng::Color{1, 2, 3, 4});
  image.SetPixel(2, 4, eng::Color{200, 100, 50, 25});
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(image.EncodePng(png));
  eng::Image back;
  std::string error;
  ASSERT_TRUE(back.Decode(png.data(), png.size(), error)) << error;
  EXPECT_EQ(back.GetWidth(), 3);
  EXPECT_EQ(back.GetHeight(), 5);
  EXPECT_EQ(back.GetPixel(2, 4), (eng::Color{200, 100, 50, 25}));
  EXPECT_EQ(back.GetPixel(0, 0), (eng::Color{1, 2, 3, 4}));
  EXPECT_EQ(back.GetPixel(3, 0), (eng::Color{0, 0, 0, 0}));  // outside

  // Cut short, garbage, and a header that claims an enormous picture.
  std::vector<std::uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  EXPECT_FALSE(back.Decode(cut.data(), cut.size(), error));
  const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(back.Decode(garbage, sizeof(garbage), error));
  std::vector<std::uint8_t> huge = png;
  // The width starts at byte 16, behind the 8-byte signature and the chunk's 4-byte length and
  // 4-byte type, highest byte first. The bytes 0, 1, 0, 3 name a width of 65539.
  huge[16] = 0x00;
  huge[17] = 0x01;  // width 65536 + ...
  EXPECT_FALSE(back.Decode(huge.data(), huge.size(), error));
  EXPECT_EQ(back.GetWidth(), 3);  // a failed decode keeps the picture
}

// A written PNG is one any reader takes: every chunk's CRC is right (a reader that checks them,
// unlike stb's, refuses a file with one wrong), every pixel and alpha comes back, and a picture
// saved to a file holds the encoded bytes. A file that cannot be made fails the save.
TEST(Image, WritesPngsWithValidChunksThatDecodeToTheSamePixels) {
  // Odd sides and four channels that each vary with the position make a shifted row or a swapped
  // channel visible. Red passes 255 from column 52 on and wraps, since 52 * 5 = 260 becomes 4.
  eng::Image image(97, 61);
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      image.SetPixel(x, y,
                     eng::Color{static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 3),
                                static_cast<std::uint8_t>((x * y) & 0xFF), static_cast<std::uint8_t>(255 - x)});
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(image.EncodePng(png));
  // Skips the 8-byte signature. Each chunk then takes 12 bytes besides its data: length, type and
  // CRC, 4 bytes each.
  std::size_t at = 8;
  std::vector<std::string> chunks;
  while (at + 12 <= png.size()) {
    // PNG stores numbers with the highest byte first. Widening each byte to 32 unsigned bits
    // before the shift keeps a top byte of 0x80 or more out of an int's sign bit.
    const std::uint32_t length = (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
                                 (std::uint32_t{png[at + 2]} << 8) | std::uint32_t{png[at + 3]};
    // Must end the test on failure, because the CRC reads below rely on the whole chunk lying
    // inside the buffer.
    ASSERT_LE(at + 12 + length, png.size());
    chunks.emplace_back(reinterpret_cast<const char*>(png.data() + at + 4), 4);
    // The CRC covers the chunk's type and data but not its length field, hence the start at 4 and
    // the size of length + 4.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), png.data() + at + 4, length + 4);
    const std::uint8_t* stored = png.data() + at + 8 + length;
    EXPECT_EQ(static_cast<std::uint32_t>(crc), (std::uint32_t{stored[0]} << 24) | (std::uint32_t{stored[1]} << 16) |
                                                   (std::uint32_t{stored[2]} << 8) | std::uint32_t{stored[3]})
        << "chunk " << chunks.back();
    at += 12 + length;
  }
  // The walk has to end exactly at the end of the file, with no stray bytes after the last chunk.
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  eng::Image back;
  std::string error;
  ASSERT_TRUE(back.Decode(png.data(), png.size(), error)) << error;
  ASSERT_EQ(back.GetWidth(), 97);
  ASSERT_EQ(back.GetHeight(), 61);
  for (int y = 0; y < 61; ++y)
    for (int x = 0; x < 97; ++x) ASSERT_EQ(back.GetPixel(x, y), image.GetPixel(x, y)) << x << "," << y;

  const std::string dir = TempFolder("pngsave");
  ASSERT_TRUE(image.SavePng(dir + "picture.png"));
  std::ifstream in(dir + "picture.png", std::ios::binary);
  // The extra parentheses around the first argument keep this from being read as the declaration
  // of a function.
  const std::vector<std::uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, png);
  // SavePng does not create missing folders. The next line uses a folder that exists, so there the
  // picture without pixels is the reason for failing.
  EXPECT_FALSE(image.SavePng(dir + "no such folder/picture.png"));
  EXPECT_FALSE(eng::Image().SavePng(dir + "empty.png"));
}

// Hostile picture headers: formats the game does not use never reach the decoder, and a header
// naming sides above 8192 or more pixels than its file can hold is refused before any pixel
// memory is taken. Each of these took gigabytes, minutes or overran the heap before.
TEST(Image, RefusesHostileHeadersBeforeDecoding) {
  // Builds a TGA from its 18-byte header and a body of zero bytes. The sides are stored low byte
  // first, and the body size is chosen apart from them, so a header can claim more pixels than
  // follow.
  auto tga = [](int width, int height, int type, int bits, std::size_t body) {
    std::vector<std::uint8_t> bytes(18 + body, 0);
    bytes[2] = static_cast<std::uint8_t>(type);
    bytes[12] = static_cast<std::uint8_t>(width);
    bytes[13] = static_cast<std::uint8_t>(width >> 8);
    bytes[14] = static_cast<std::uint8_t>(height);
    bytes[15] = static_cast<std::uint8_t>(height >> 8);
    bytes[16] = static_cast<std::uint8_t>(bits);
    return bytes;
  };
  auto text = [](const char* t) { return std::vector<std::uint8_t>(t, t + std::strlen(t)); };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool decodes;
  };
  // The numbers behind three cases: 8192 x 8192 at 4 bytes a pixel needs 268435456 bytes but gets
  // 64. A 24-bit run-length packet takes 4 bytes and covers at most 128 pixels, so 16 bytes hold
  // 512 at best, far from 4096 x 4096. The 2 x 2 picture needs 2 * 2 * 4 = 16 bytes and has
  // exactly those.
  const Case cases[] = {
      {"a 16-bit PNM", text("P6 1 1\n65535\n\x01\x02\x03\x04\x05\x06"), false},
      {"an 8-bit PNM", text("P6 1 1\n255\n\x01\x02\x03"), false},
      {"a GIF", text("GIF89a\x01\x00\x01\x00\x00\x00\x00;"), false},
      {"a Radiance HDR", text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n"), false},
      {"a TGA header naming 16384 x 16384", tga(16384, 16384, 2, 32, 0), false},
      {"a TGA header naming 8192 x 8192 without its pixels", tga(8192, 8192, 2, 32, 64), false},
      {"a run-length TGA that cannot hold its pixels", tga(4096, 4096, 10, 24, 16), false},
      {"a 2 x 2 TGA with its pixels", tga(2, 2, 2, 32, 16), true},
      {"a 2 x 1 run-length TGA", tga(2, 1, 10, 24, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a 1 x 1 picture, a size none of the cases names, so a width still at 1 shows that
    // a refusal left it alone.
    eng::Image image(1, 1, eng::Color{9, 9, 9, 9});
    std::string error;
    EXPECT_EQ(image.Decode(c.bytes.data(), c.bytes.size(), error), c.decodes) << error;
    if (!c.decodes) {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(image.GetWidth(), 1);  // a refused picture keeps the old one
    }
  }
  // A run-length TGA whose packets hold the picture decodes: one packet repeating a pixel.
  std::vector<std::uint8_t> runs = tga(4, 1, 10, 24, 4);
  // The high bit marks a run and the low seven bits hold its length less one: 0x83 gives 3 + 1 = 4
  // pixels.
  runs[18] = 0x83;  // a run of four
  runs[19] = 10;
  runs[20] = 20;
  runs[21] = 30;
  eng::Image image;
  std::string error;
  ASSERT_TRUE(image.Decode(runs.data(), runs.size(), error)) << error;
  EXPECT_EQ(image.GetWidth(), 4);
  // TGA stores blue, green, red, so the bytes 10, 20, 30 come back as red 30, green 20, blue 10.
  // With no alpha in 24 bits, the pixel is opaque.
  EXPECT_EQ(image.GetPixel(3, 0), (eng::Color{30, 20, 10, 255}));
}

// A PNG chunk whose stated length reaches past the file is refused before the decoder grows its
// buffer to that length: 48 bytes once took 771 MB. Good pictures with chunks behind the picture
// data still decode.
TEST(Image, RefusesAPngChunkLongerThanTheFileBeforeTakingItsMemory) {
  eng::Image good(2, 2, eng::Color{5, 6, 7, 8});
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(good.EncodePng(png));
  // The IHDR chunk is 4 + 4 + 13 + 4 = 25 bytes, which puts the next chunk's length field at 33.
  const std::size_t idatAt = 8 + 25;  // behind the signature and the 13-byte IHDR chunk
  // Confirms the layout the patching below relies on; with another chunk at this place, the wrong
  // length would be changed.
  ASSERT_EQ(std::memcmp(png.data() + idatAt + 4, "IDAT", 4), 0);
  // Overwrites only the four length bytes in a copy of the good file, highest byte first, leaving
  // everything else valid.
  auto withLength = [&](std::uint32_t length) {
    std::vector<std::uint8_t> bytes = png;
    bytes[idatAt] = static_cast<std::uint8_t>(length >> 24);
    bytes[idatAt + 1] = static_cast<std::uint8_t>(length >> 16);
    bytes[idatAt + 2] = static_cast<std::uint8_t>(length >> 8);
    bytes[idatAt + 3] = static_cast<std::uint8_t>(length);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The second length is the largest 32 bits can hold, so adding an offset to it in 32 bits would
  // wrap round to a small number. The third is the tightest: png.size() - idatAt - 8 bytes follow
  // the chunk's length and type, and it asks for one more.
  const Case cases[] = {
      {"a picture data chunk of 771 MB", withLength(0x2e000013u)},
      {"a picture data chunk of 4 GB", withLength(0xffffffffu)},
      {"a picture data chunk one byte past the file", withLength(static_cast<std::uint32_t>(png.size() - idatAt - 8 + 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Image image(1, 1, eng::Color{9, 9, 9, 9});
    std::string error;
    const bool watched = testsupport::AllocationWatch::Available();  // installs the hooks first
    // Started after the case's bytes were built, so the peak reflects the decoding and not the
    // test's own data.
    testsupport::AllocationWatch watch;
    EXPECT_FALSE(image.Decode(c.bytes.data(), c.bytes.size(), error));
    // The exact message shows that the length check refused the file, not some later step of the
    // decoder.
    EXPECT_EQ(error, "picture chunk longer than the file");
    EXPECT_EQ(image.GetWidth(), 1);
    // The limit is 1 MiB, against the 771751955 bytes the first case's length asks for. Where
    // allocations cannot be watched, just this check is left out.
    if (watched) {
      EXPECT_LT(watch.Peak(), std::size_t{1} << 20);
    }
  }
  eng::Image back;
  std::string error;
  // The unpatched bytes still decode, so it was the altered length alone that was refused above.
  ASSERT_TRUE(back.Decode(png.data(), png.size(), error)) << error;
  EXPECT_EQ(back.GetPixel(1, 1), (eng::Color{5, 6, 7, 8}));
}

TEST(Image, SharesLoadedBitmapsAndReportsMissingOnes) {
  const std::string dir = TempFolder("bitmaps");
  ASSERT_TRUE(eng::Image(2, 2, eng::Color{9, 9, 9, 255}).SavePng(dir + "grey.png"));
  rendertest::ScopedFiles files({dir});
  ReportCapture reports;
  auto first = eng::LoadBitmap("grey.png");
  ASSERT_NE(first, nullptr);
  // Compares pointers: while the first result is held, a second load must give the same picture,
  // not an equal copy.
  EXPECT_EQ(eng::LoadBitmap("grey.png"), first);
  EXPECT_EQ(eng::LoadBitmap("missing.png"), nullptr);
  // One report in total, so the two loads that worked were silent.
  ASSERT_EQ(reports.Lines().size(), 1u);
  EXPECT_NE(reports.Lines()[0].find("missing.png"), std::string::npos);
}

// ---- models -------------------------------------------------------------------------------------

class GeneratedModels : public ::testing::Test {
 protected:
  // A member and not a local, so the build's media folder is available before each test body
  // starts and until it has ended.
  rendertest::ScopedFiles files{{rendertest::BuildMedia()}};
};

// The tolerance is absolute and in model units. It is still wider than the float spacing near
// 2000, the largest coordinate compared here.
void ExpectNear(const eng::Vec3& a, const eng::Vec3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(GeneratedModels, StaticModelsStandOnTheGroundInGameAxes) {
  auto ground = eng::LoadModel("models/testscene/ground.MODEL");
  auto box = eng::LoadModel("models/testscene/box.MODEL");
  // This name ends in lower case, so both spellings of the ending have to be accepted.
  auto block = eng::LoadModel("models/testscene/block.model");
  // The pointers are dereferenced from here on, so a model that failed to load has to end the
  // test.
  ASSERT_TRUE(ground && box && block);
  EXPECT_EQ(eng::LoadModel("models/testscene/box.MODEL"), box);  // shared while held

  ExpectNear(ground->GetBounds().min, {-2000, -2000, 0});
  ExpectNear(ground->GetBounds().max, {2000, 2000, 0});
  EXPECT_EQ(ground->GetTriangleCount(), 128);
  // The file's up (+y) is the game's +z: every ground normal points up.
  for (const eng::Vertex& v : ground->GetMeshes()[0].vertices) ExpectNear(v.normal, {0, 0, 1});
  ASSERT_EQ(ground->GetMaterials().size(), 1u);
  ASSERT_NE(ground->GetMaterials()[0].baseColorImage, nullptr);
  EXPECT_EQ(ground->GetMaterials()[0].baseColorImage->GetWidth(), 64);

  // The box is centred in x and y but starts at z = 0: models stand on the ground, with their
  // origin at the foot.
  ExpectNear(box->GetBounds().min, {-50, -50, 0});
  ExpectNear(box->GetBounds().max, {50, 50, 100});
  // Six faces of two triangles each.
  EXPECT_EQ(box->GetTriangleCount(), 12);
  EXPECT_FALSE(box->IsSkinned());
  ExpectNear(block->GetBounds().max, {30, 30, 180});
  EXPECT_TRUE(box->GetMeshes()[0].IsValid());
}

// The stand-in for models that cannot be loaded is itself a loadable model without meshes.
TEST_F(GeneratedModels, TheEmptyStandInLoadsWithoutMeshes) {
  auto empty = eng::LoadModel("Models/Objects/Misc/empty.glb");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->GetMeshes().empty());
  EXPECT_EQ(empty->GetTriangleCount(), 0);
}

// Every model the model tool writes into the build's media folder loads (a file the loader
// refuses would show the empty stand-in in the game, or nothing when it is the stand-in).
TEST_F(GeneratedModels, EveryGeneratedModelLoads) {
  const std::filesystem::path root(rendertest::BuildMedia());
  int models = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".glb") continue;
    // The name relative to the media folder, with forward slashes on any platform, is the form the
    // other tests pass to LoadModel.
    const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
    // An EXPECT, so the walk goes on and each file that does not load is named in one run.
    EXPECT_NE(eng::LoadModel(name.c_str()), nullptr) << name;
    ++models;
  }
  // The test scene, the equipment, the prototypes' models, the stand-in and the persons.
  EXPECT_GE(models, 20);
}

TEST_F(GeneratedModels, FigureHasASkeletonAndAWalk) {
  auto figure = eng::LoadModel("models/testscene/figure.MODEL");
  ASSERT_NE(figure, nullptr);
  ASSERT_TRUE(figure->IsSkinned());
  const eng::Skeleton& skeleton = figure->GetSkeleton();
  EXPECT_EQ(skeleton.GetJointCount(), 13);
  EXPECT_TRUE(skeleton.IsValid());
  // A parent is stored as an index into the joint list, so it can be compared directly with what
  // FindJoint returns.
  EXPECT_EQ(skeleton.joints[static_cast<std::size_t>(skeleton.FindJoint("shin.l"))].parent, skeleton.FindJoint("thigh.l"));
  EXPECT_EQ(figure->GetMaterials().size(), 2u);
  const eng::AnimationClip* walk = figure->FindAnimation("walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_FLOAT_EQ(walk->duration, 1.0f);

  // At the bind pose every skinning matrix is the change of axes (vertices are in file axes).
  std::vector<eng::JointPose> pose;
  std::vector<eng::Mat4> skin;
  skeleton.GetRestPose(pose);
  // At rest each joint's transform cancels its inverse bind matrix, so what remains of the product
  // is the turn from file axes to game axes.
  skeleton.ComputeSkinningMatrices(pose, skin);
  const eng::Mat4 axes = eng::GltfToGameAxes();
  for (const eng::Mat4& m : skin)
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], axes.m[i], 1e-4f);

  // The figure is 96 units tall, facing +x; its box allows for the swinging limbs.
  EXPECT_LE(figure->GetBounds().min.z, 0.0f);
  EXPECT_GE(figure->GetBounds().max.z, 96.0f);
  EXPECT_LT(figure->GetBounds().max.z, 130.0f);

  // Half a step in: the left thigh swings through the straight pose; at the start it is tilted
  // by -28 degrees about the model's left axis.
  const int thigh = skeleton.FindJoint("thigh.l");
  walk->Sample(0.25f, pose);
  // A rotation's w is the cosine of half its angle, so 1 means no turn at all.
  EXPECT_NEAR(pose[static_cast<std::size_t>(thigh)].rotation.w, 1.0f, 1e-4f);
  walk->Sample(0.0f, pose);
  // For a turn about the x axis, x is the sine of half the angle: -28 degrees gives sin(-14
  // degrees).
  EXPECT_NEAR(pose[static_cast<std::size_t>(thigh)].rotation.x, std::sin(-14.0f * eng::kDegToRad), 1e-4f);
  walk->Sample(0.125f, pose);  // halfway between -28 and 0
  // Halfway between -28 and 0 is -14 degrees, and half of that angle is the -7 used here.
  EXPECT_NEAR(pose[static_cast<std::size_t>(thigh)].rotation.x, std::sin(-7.0f * eng::kDegToRad), 1e-3f);
  walk->Sample(5.0f, pose);  // past the end: the last key
  // The last key equals the pose at time 0, so this joint does not jump when the clip starts over.
  EXPECT_NEAR(pose[static_cast<std::size_t>(thigh)].rotation.x, std::sin(-14.0f * eng::kDegToRad), 1e-4f);
}

TEST_F(GeneratedModels, EntitiesPlaceTheirBoxesAndLoopTheirClips) {
  // Declared before the entities so that it is destroyed after them; they give their slots back to
  // it when they go.
  eng::RenderWorld world;
  auto box = eng::LoadModel("models/testscene/box.MODEL");
  auto figure = eng::LoadModel("models/testscene/figure.MODEL");
  ASSERT_TRUE(box && figure);
  eng::ModelEntity a(world), b(world);
  EXPECT_EQ(a.GetElementIndex(), 0);
  EXPECT_EQ(b.GetElementIndex(), 1);
  EXPECT_FALSE(a.HasMesh());
  a.SetModel(box);
  EXPECT_TRUE(a.HasMesh());
  a.SetPosition({1000, 0, 0});
  a.SetScale(2.0f);
  // Scale is applied before position: -50 to 50 becomes -100 to 100 and then moves to 900 to 1100.
  // In the other order the position would be doubled too.
  ExpectNear(a.GetWorldBoundingBox().min, {900, -100, 0});
  ExpectNear(a.GetWorldBoundingBox().max, {1100, 100, 200});
  a.SetOrientation({45, 0, 0});
  // The first angle turns about the up axis, in degrees. The corner at 100, 100 moves to 100 *
  // sqrt(2) = 141.4 along x, and the box grows to reach it.
  EXPECT_NEAR(a.GetWorldBoundingBox().max.x, 1000 + 100 * std::sqrt(2.0f), 1e-2f);
  {
    // The inner scope ends this entity's life, which frees slot 2 for the next one.
    eng::ModelEntity c(world);
    EXPECT_EQ(c.GetElementIndex(), 2);
  }
  eng::ModelEntity d(world);
  EXPECT_EQ(d.GetElementIndex(), 2);  // the freed slot is reused
  EXPECT_EQ(world.GetEntities().GetUsedCount(), 3);

  b.SetModel(figure);
  // An unknown clip name is refused and leaves the entity without an animation.
  EXPECT_FALSE(b.SetAnimation("run"));
  EXPECT_FALSE(b.IsAnimated());
  ASSERT_TRUE(b.SetAnimation("walk"));
  // The matrices, one for each of the 13 joints, are there as soon as a clip is set, before any
  // time has passed.
  EXPECT_EQ(b.GetSkinningMatrices().size(), 13u);
  b.AdvanceAnimation(2.75f);
  // The clip lasts 1 second, so 2.75 wraps to 0.75.
  EXPECT_NEAR(b.GetAnimationTime(), 0.75f, 1e-5f);
  // A step back by one whole clip length; the time must stay at 0.75 and not drop below zero.
  b.AdvanceAnimation(-1.0f);
  EXPECT_NEAR(b.GetAnimationTime(), 0.75f, 1e-5f);
  ASSERT_TRUE(b.SetAnimation("walk", false));
  b.AdvanceAnimation(3.0f);
  EXPECT_FLOAT_EQ(b.GetAnimationTime(), 1.0f);  // a clip that does not loop stops at its end
}

// A glb file built in the test, to break on purpose.
std::vector<std::uint8_t> MakeGlb(const nlohmann::json& doc, const std::vector<std::uint8_t>& bin) {
  // The JSON is padded with spaces and the data with zeros to a multiple of four, as the container
  // format demands, so a case fails through its changed JSON and not through bad alignment.
  std::string text = doc.dump();
  while (text.size() % 4) text.push_back(' ');
  std::vector<std::uint8_t> data = bin;
  while (data.size() % 4) data.push_back(0);
  std::vector<std::uint8_t> out;
  // Writes a number low byte first, whatever the byte order of the machine.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  u32(0x46546C67u);
  u32(2);
  // The total size is 28 fixed bytes, a 12-byte file header and two 8-byte chunk headers, plus
  // both chunks. It counts the padded sizes, so the padding has to be done before this point.
  u32(static_cast<std::uint32_t>(28 + text.size() + data.size()));
  u32(static_cast<std::uint32_t>(text.size()));
  u32(0x4E4F534Au);
  out.insert(out.end(), text.begin(), text.end());
  u32(static_cast<std::uint32_t>(data.size()));
  u32(0x004E4942u);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// One triangle: three positions and three indices.
nlohmann::json TriangleDoc(std::vector<std::uint8_t>& bin) {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The fourth index is filler that brings the buffer to 36 + 8 = 44 bytes; the accessor below
  // reads just three.
  const std::uint16_t indices[4] = {0, 1, 2, 0};
  bin.resize(sizeof(positions) + sizeof(indices));
  std::memcpy(bin.data(), positions, sizeof(positions));
  std::memcpy(bin.data() + sizeof(positions), indices, sizeof(indices));
  // Accessor 0 holds the positions, 3 * 3 floats = 36 bytes, and accessor 1 the indices, 3 * 2 = 6
  // bytes. The broken cases address these entries by number, so their order matters.
  return nlohmann::json{
      {"asset", {{"version", "2.0"}}},
      {"buffers", {{{"byteLength", bin.size()}}}},
      {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                       {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
      {"accessors", {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                     {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
      {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
      {"nodes", {{{"mesh", 0}}}},
      {"scenes", {{{"nodes", {0}}}}},
      {"scene", 0}};
}

TEST(GltfModel, ReadsAMinimalFileAndRefusesBrokenOnes) {
  std::vector<std::uint8_t> bin;
  // This call also fills bin, so it has to come before the file is put together.
  const nlohmann::json good = TriangleDoc(bin);
  std::vector<std::uint8_t> bytes = MakeGlb(good, bin);
  // The same model serves the broken cases too, which is how the test sees that a failed load
  // keeps the old contents.
  eng::Model model;
  std::string error;
  ASSERT_TRUE(model.LoadGltf(bytes.data(), bytes.size(), "triangle", error)) << error;
  EXPECT_EQ(model.GetTriangleCount(), 1);

  // Each case changes one value of the good document. With a count of 2, just vertices 0 and 1
  // exist and index 2 is too large; an offset of 40 lies past the 36-byte view; the node loop
  // makes node 0 its own child, which must not be followed for ever.
  struct Case {
    const char* what;
    void (*breakIt)(nlohmann::json&);
    const char* why;
  } cases[] = {
      {"count beyond the buffer", [](nlohmann::json& d) { d["accessors"][0]["count"] = 100000; }, "accessor 0"},
      {"offset beyond the view", [](nlohmann::json& d) { d["accessors"][0]["byteOffset"] = 40; }, "accessor 0"},
      {"view beyond the buffer", [](nlohmann::json& d) { d["bufferViews"][0]["byteLength"] = 4000; }, ""},
      {"index beyond the vertices", [](nlohmann::json& d) { d["accessors"][0]["count"] = 2; }, "index beyond"},
      {"wrong element type", [](nlohmann::json& d) { d["accessors"][0]["type"] = "VEC2"; }, "accessor 0"},
      {"node loop", [](nlohmann::json& d) { d["nodes"][0]["children"] = {0}; }, ""},
      {"missing mesh", [](nlohmann::json& d) { d["nodes"][0]["mesh"] = 7; }, ""},
      {"external file", [](nlohmann::json& d) { d["buffers"][0]["uri"] = "/etc/passwd"; }, ""},
  };
  for (const Case& c : cases) {
    // A copy for each case, so the damage of one does not carry over to the next.
    nlohmann::json doc = good;
    c.breakIt(doc);
    const std::vector<std::uint8_t> broken = MakeGlb(doc, bin);
    // Emptied so that the message checked below was written by this load.
    error.clear();
    EXPECT_FALSE(model.LoadGltf(broken.data(), broken.size(), "broken", error)) << c.what;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(model.GetName(), "triangle") << c.what;  // the model keeps what it had
    EXPECT_EQ(model.GetTriangleCount(), 1) << c.what;
  }
  // Cut short and not a glb at all.
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 40);
  EXPECT_FALSE(model.LoadGltf(cut.data(), cut.size(), "cut", error));
  // Eight bytes are fewer than the file header itself, so its fields may not be read without
  // checking the size.
  EXPECT_FALSE(model.LoadGltf(bytes.data(), 8, "tiny", error));
}

TEST(GltfModel, MissingFilesAreReportedByName) {
  rendertest::ScopedFiles files({rendertest::BuildMedia()});
  ReportCapture reports;
  EXPECT_EQ(eng::LoadModel("models/none.MODEL"), nullptr);
  ASSERT_EQ(reports.Lines().size(), 1u);
  EXPECT_NE(reports.Lines()[0].find("models/none.MODEL"), std::string::npos);
}

TEST(Skeleton, SlerpTakesTheShortWayAndInverseUndoes) {
  const eng::Quaternion a = eng::Quaternion::FromAxisAngle({0, 0, 1}, 0.0f);
  const eng::Quaternion b = eng::Quaternion::FromAxisAngle({0, 0, 1}, eng::kPi / 2);
  // Negating all four parts gives the same rotation, but its dot product with the start is
  // negative. Slerp has to flip the sign then, or it would go the long way round and miss the 45
  // degrees expected below.
  const eng::Quaternion negB{-b.x, -b.y, -b.z, -b.w};  // the same turn
  for (const eng::Quaternion& target : {b, negB}) {
    const eng::Mat3 m = eng::Quaternion::Slerp(a, target, 0.5f).ToMatrix();
    const eng::Vec3 turned = m * eng::Vec3{1, 0, 0};
    EXPECT_NEAR(turned.x, std::cos(eng::kPi / 4), 1e-5f);
    EXPECT_NEAR(turned.y, std::sin(eng::kPi / 4), 1e-5f);
  }
  // Moving, turning and scaling together, so an inverse that merely transposes the rotation part
  // would not pass.
  eng::JointPose pose;
  pose.translation = {1, 2, 3};
  pose.rotation = eng::Quaternion::FromAxisAngle({1, 1, 0}, 0.7f);
  pose.scale = {2, 2, 2};
  const eng::Mat4 m = pose.ToMatrix();
  const eng::Mat4 identity = eng::Inverse(m) * m;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity.m[i], eng::Mat4::Identity().m[i], 1e-5f);
  eng::Mat4 singular;
  singular.m[0] = 0;
  singular.m[5] = 0;
  // The input's first element was set to 0, so a 1 here can be neither the input handed back nor
  // the result of dividing by a zero determinant.
  EXPECT_EQ(eng::Inverse(singular).m[0], 1.0f);  // a singular matrix gives the identity
}

}  // namespace
