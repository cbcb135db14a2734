// Drawing of the light batches.
#include "game/scene/light_render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "engine/render/device.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "game/scene/light_batcher.h"

namespace {

// The three effects of light geometry: added to the lit scene, tested against its depth,
// writing no depth, seen from both sides.
constexpr const char* kLibraryName = "shaders/light_geometry";
// Render draws pass 0 only, so a second pass added to one of these techniques would not be drawn.
constexpr const char* kLibraryText =
    "technique fakelight\n"
    "  pass\n"
    "    vertex light_geometry_vs.glsl\n"
    "    fragment light_geometry_fs.glsl\n"
    "    depthtest on\n    depthwrite off\n    blend add\n    cull none\n"
    "technique fakelight_window\n"
    "  pass\n"
    "    vertex light_geometry_vs.glsl\n"
    "    fragment light_geometry_fs.glsl\n"
    "    depthtest on\n    depthwrite off\n    blend add\n    cull none\n"
    "technique light_corona\n"
    "  pass\n"
    "    vertex light_geometry_vs.glsl\n"
    "    fragment light_geometry_fs.glsl\n"
    "    depthtest on\n    depthwrite off\n    blend add\n    cull none\n";

std::string Lower(const std::string& text) {
  std::string out = text;
  // The lambda takes an unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The glow pictures: a soft round spot for lightmaps and coronas, a pane with soft edges for
// window textures ("rectangle..."). White, the shape in the alpha channel.
void MakeGlow(bool pane, std::vector<std::uint8_t>& rgba, int size) {
  // Fills colour and alpha alike with 255; the loop below then overwrites only the alpha bytes.
  rgba.assign(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at pixel centres, which keeps the picture symmetric: with size 64, x = 0 gives
      // -0.984 and x = 63 gives 0.984.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      float a;
      if (pane) {
        const float edge = std::max(std::fabs(u), std::fabs(v));
        // The pane is opaque up to 0.875 from the centre and fades over the last eighth. At size
        // 64 the outermost pixels have edge 0.984, so alpha 0.125, stored as 32.
        a = std::clamp((1.0f - edge) * 8.0f, 0.0f, 1.0f);
      } else {
        const float r = std::sqrt(u * u + v * v);
        // In the corners r exceeds 1, so the clamp must come before the squaring, which would turn
        // a negative value positive again.
        a = std::clamp(1.0f - r, 0.0f, 1.0f);
        // Squaring makes the falloff softer towards the rim: r = 0.5 gives 0.25, stored as 64.
        a = a * a;
      }
      rgba[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
    }
}

}  // namespace

LightGeometryPass::LightGeometryPass(LightBatcher& batcher)
    : eng::RendererComponent("light geometry", kPriority), mBatcher(batcher) {}

LightGeometryPass::~LightGeometryPass() = default;

// The registry is shared, so the library is added only when no earlier attach has done it. A text
// that fails to parse registers nothing.
void LightGeometryPass::OnAttach() {
  eng::TechniqueRegistry& registry = eng::Techniques();
  if (registry.FindLibrary(kLibraryName) != nullptr) return;
  auto library = std::make_unique<eng::ShaderLibrary>();
  std::string error;
  if (library->Parse(kLibraryName, "shaders/", kLibraryText, error)) registry.AddLibrary(std::move(library));
}

// Finds or makes the drawing resources of a texture. Picture and technique are made on the first
// call for a name and reused afterwards, so the effect is read only then. The reference stays
// valid while later calls add entries, because std::map does not move its elements.
LightGeometryPass::DrawBatch& LightGeometryPass::Prepare(const std::string& texture, const std::string& effect) {
  const std::string key = Lower(texture);
  DrawBatch& batch = mBatches[key];
  if (!batch.mesh) {
    batch.mesh = std::make_unique<eng::MeshBuffer>();
    batch.texture = std::make_unique<eng::Texture>(texture);
    std::vector<std::uint8_t> rgba;
    const size_t slash = key.find_last_of('/');
    // Tests the file name after the last slash, or the whole key without one. The key is already
    // in lower case, so "Textures/Rectangle_1" counts as a pane too.
    const bool pane = key.compare(slash == std::string::npos ? 0 : slash + 1, 9, "rectangle") == 0;
    constexpr int kSize = 64;
    MakeGlow(pane, rgba, kSize);
    batch.texture->Create2D(kSize, kSize, eng::TextureFormat::RGBA8, rgba.data());
    batch.texture->SetFilter(eng::TextureFilter::Linear);
    batch.technique = eng::Techniques().CreateTechnique(effect, "uBrightness=1;");
  }
  return batch;
}

void LightGeometryPass::Render() {
  // Reset before the early return, so a frame that cannot draw reports 0 batches.
  mDrawn = 0;
  eng::DeferredRenderer* renderer = GetRenderer();
  if (renderer == nullptr || !eng::RenderDevice::IsAvailable()) return;
  renderer->BindAccumulationTarget();
  for (int b = 0; b < mBatcher.GetBatchCount(); ++b) {
    const LightBatcher::Batch& source = mBatcher.GetBatch(b);
    if (source.vertexCount <= 0) continue;
    DrawBatch& batch = Prepare(source.texture.GetText(), source.effect.GetText());
    if (!batch.technique || !batch.technique->IsUsable()) continue;
    // The scratch vector keeps its capacity between batches and frames, so it allocates only when
    // a batch is larger than those before it.
    mScratch.resize(static_cast<size_t>(source.vertexCount));
    for (int i = 0; i < source.vertexCount; ++i) {
      const LightVertex& in = source.vertices[static_cast<size_t>(i)];
      eng::Vertex& out = mScratch[static_cast<size_t>(i)];
      out.position = {in.x, in.y, in.z};
      out.texCoord = {in.u, in.v};
      out.color = {in.r, in.g, in.b, in.a};
    }
    // The buffer is created with the first vertices and updated afterwards. There are no indices:
    // the vertices are passed in drawing order.
    const bool ready = batch.mesh->IsCreated()
                           ? batch.mesh->Update(mScratch.data(), source.vertexCount, nullptr, 0)
                           : batch.mesh->Create(mScratch.data(), source.vertexCount, nullptr, 0, eng::BufferUsage::Dynamic);
    if (!ready) continue;
    const eng::TechniquePass& pass = batch.technique->GetPass(0);
    pass.Begin();
    pass.GetProgram()->SetMat4("uViewProjection", renderer->GetViewProjection());
    // Must match the unit that the texture is bound to below.
    pass.GetProgram()->SetInt("uTexture", 0);
    batch.texture->Bind(0);
    batch.mesh->Draw(0, source.vertexCount);
    // Counted only here, so batches skipped above for lack of vertices, technique or buffer are
    // left out.
    ++mDrawn;
  }
}
