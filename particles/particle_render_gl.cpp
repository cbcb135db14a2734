/*
 * Draws the live particle layers and water streams into the deferred renderer's accumulation
 * target, through vertex buffers cached per object. Streams register themselves in a shared list
 * when constructed and leave it when destroyed; a frame walks that list and the layers' own one.
 * Each frame first collects the scene's lights, then draws the layers by order key and last the
 * streams, so streams blend over layers. An object's serial finds its buffer and its revision
 * decides whether the vertices are converted and uploaded again. Buffers no object used during the
 * frame are dropped at its end.
 */
#include "particles/particle_render_gl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/overlay/texture_loader.h"
#include "engine/render/files.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "particles/particle_render.h"

namespace {

// The particle techniques: added or blended over the lit scene, tested against its depth,
// writing no depth, seen from both sides. The soft ones also read the scene's depth.
constexpr const char* kLibraryName = "shaders/particles";
// The names must match what ParticleTechniqueName and kWaterJetTechnique ask for. Hard and soft
// variants have the same shaders and state here; what sets them apart while drawing is the uSoft
// value and the bound depth texture.
constexpr const char* kLibraryText =
    "technique hardparticle_add\n"
    "  pass\n"
    "    vertex particle_vs.glsl\n    fragment particle_fs.glsl\n"
    "    depthtest on\n    depthwrite off\n    blend add\n    cull none\n"
    "technique hardparticle_alpha\n"
    "  pass\n"
    "    vertex particle_vs.glsl\n    fragment particle_fs.glsl\n"
    "    depthtest on\n    depthwrite off\n    blend alpha\n    cull none\n"
    "technique softparticle_add\n"
    "  pass\n"
    "    vertex particle_vs.glsl\n    fragment particle_fs.glsl\n"
    "    depthtest on\n    depthwrite off\n    blend add\n    cull none\n"
    "technique softparticle_alpha\n"
    "  pass\n"
    "    vertex particle_vs.glsl\n    fragment particle_fs.glsl\n"
    "    depthtest on\n    depthwrite off\n    blend alpha\n    cull none\n"
    "technique waterstream\n"
    "  pass\n"
    "    vertex particle_vs.glsl\n    fragment particle_fs.glsl\n"
    "    depthtest on\n    depthwrite off\n    blend alpha\n    cull none\n";

// The list is a function-local static, so it exists by the time the first stream registers, even
// one constructed during static initialisation.
std::vector<WaterJetStreamMesh*>& LiveStreams() {
  static std::vector<WaterJetStreamMesh*> meshes;
  return meshes;
}
uint64_t gNextStreamSerial = 1;

// A sprite for a texture that cannot be read: a soft round spot, or for the water stream a
// streak that fades towards its edges (v = 0 and 1). White, the shape in the alpha channel.
void MakeSprite(bool streak, std::vector<std::uint8_t>& rgba, int size) {
  // Fills all four channels with 255, so the loop below only has to write alpha.
  rgba.assign(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Texel centres mapped to -1..1. With size 64 the first column gives -0.984 and the last
      // 0.984, which keeps the shape symmetrical.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      float a;
      if (streak) {
        a = std::clamp(1.0f - std::fabs(v), 0.0f, 1.0f);
        // The ripple factor runs from 0.5 to 1, so alpha stays within 0..1 and the byte conversion
        // below can't overflow.
        a *= 0.75f + 0.25f * std::sin(static_cast<float>(x) * 0.8f);
      } else {
        // The clamp matters in the corners, where the distance from the centre exceeds 1. Squaring
        // softens the rim: halfway out, 0.5 becomes 0.25, stored as 64.
        a = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
        a = a * a;
      }
      rgba[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
    }
}

// Replaces the contents of `indices` with a triangle list, two triangles per quad: quad 1 gives 5,
// 6, 7 and 4, 5, 7. The layer's own 16-bit indices, strip or list, aren't used by this pass, and
// 32-bit ones don't limit the quad count to what 16 bits can address.
void AppendQuadIndices(int quads, std::vector<uint32_t>& indices) {
  indices.clear();
  indices.reserve(static_cast<size_t>(quads) * 6);
  for (int i = 0; i < quads; ++i) {
    const auto v = static_cast<uint32_t>(4 * i);
    const uint32_t quad[6] = {v + 1, v + 2, v + 3, v, v + 1, v + 3};
    indices.insert(indices.end(), quad, quad + 6);
  }
}

}  // namespace

// ---- WaterJetStreamMesh --------------------------------------------------------------------

WaterJetStreamMesh::WaterJetStreamMesh() : mSerial(gNextStreamSerial++) { LiveStreams().push_back(this); }

WaterJetStreamMesh::~WaterJetStreamMesh() {
  std::vector<WaterJetStreamMesh*>& meshes = LiveStreams();
  // Removes this stream and keeps the others in order, which is also the order they are drawn in.
  meshes.erase(std::remove(meshes.begin(), meshes.end(), this), meshes.end());
}

const std::vector<WaterJetStreamMesh*>& WaterJetStreamMesh::GetLiveMeshes() { return LiveStreams(); }

// Copies the vertices, so the caller's array may go away afterwards. A null array counts as empty,
// and the count must be zeroed before the range is formed from the pointer. Primitives are limited
// to whole triangles present: 8 vertices allow at most 2, so drawing never reads past the copy.
void WaterJetStreamMesh::Upload(const WaterJetVertex* vertices, int vertexCount, int primitiveCount) {
  if (vertices == nullptr || vertexCount < 0) vertexCount = 0;
  mVertices.assign(vertices, vertices + vertexCount);
  mPrimitives = std::min(primitiveCount, vertexCount / 3);
  // Bumped even for an empty upload; Render compares it with the revision its buffer was made
  // from.
  ++mRevision;
}

// ---- ParticleRenderPass --------------------------------------------------------------------

ParticleRenderPass::ParticleRenderPass() : eng::RendererComponent("particles", kPriority) {}
ParticleRenderPass::~ParticleRenderPass() = default;

void ParticleRenderPass::OnAttach() {
  eng::TechniqueRegistry& registry = eng::Techniques();
  // The registry is shared, so attaching again must not add the library twice.
  if (registry.FindLibrary(kLibraryName) != nullptr) return;
  auto library = std::make_unique<eng::ShaderLibrary>();
  std::string error;
  if (library->Parse(kLibraryName, "shaders/", kLibraryText, error)) registry.AddLibrary(std::move(library));
}

// Techniques are cached by name and parameter text together, so a new screen size gets its own
// entry. A null creation result is cached too and isn't tried again. Usability is checked on each
// call; null tells the caller to skip the draw. The cache owns the result.
eng::Technique* ParticleRenderPass::GetTechnique(const std::string& name, const std::string& params) {
  const std::string key = name + "|" + params;
  auto found = mTechniques.find(key);
  if (found == mTechniques.end()) found = mTechniques.emplace(key, eng::Techniques().CreateTechnique(name, params)).first;
  eng::Technique* technique = found->second.get();
  return technique != nullptr && technique->IsUsable() ? technique : nullptr;
}

// Cached by name alone, so `streak` only counts on the first request for a name. The result is
// never null, and the cache keeps it alive.
eng::Texture* ParticleRenderPass::GetTexture(const std::string& name, bool streak) {
  auto found = mTextures.find(name);
  if (found != mTextures.end()) return found->second.get();
  // The name through the data devices ("base:/textures/..."), then without its device in the
  // engine's data directories; a sprite of our own when neither can be read.
  std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D(name);
  if (!texture) texture = eng::LoadTexture2D(eng::WithoutDevice(name));
  if (!texture) {
    texture = std::make_shared<eng::Texture>(name);
    std::vector<std::uint8_t> rgba;
    constexpr int kSize = 64;
    MakeSprite(streak, rgba, kSize);
    texture->Create2D(kSize, kSize, eng::TextureFormat::RGBA8, rgba.data());
  }
  texture->SetFilter(eng::TextureFilter::Linear);
  return mTextures.emplace(name, std::move(texture)).first->second.get();
}

namespace {

// A display (sRGB) channel of the renderer (0..255) in linear light.
float LinearChannel(uint8_t value) {
  const float c = static_cast<float>(value) / 255.0f;
  // The sRGB decoding curve: values 0 to 10 fall on its linear part, 128 gives about 0.216 and 255
  // gives 1.
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// A colour of the renderer (0..255) as linear light times the intensity, as the scene's lights
// take it.
eng::Vec3 LightVector(const eng::Color& color, float intensity = 1.0f) {
  // The intensity is applied after decoding, so doubling it doubles the light; results may exceed
  // 1. Alpha plays no part.
  return eng::Vec3{LinearChannel(color.r), LinearChannel(color.g), LinearChannel(color.b)} * intensity;
}

// Distance from a point to a box (0 inside).
float DistanceToBox(const eng::Vec3& p, const eng::BoundingBox& box) {
  // At most one of the two differences is positive, and neither is inside the box. For a box from
  // 0 to 2 and a point at 5 this is max(-5, 0, 3) = 3.
  const float dx = std::max({box.min.x - p.x, 0.0f, p.x - box.max.x});
  const float dy = std::max({box.min.y - p.y, 0.0f, p.y - box.max.y});
  const float dz = std::max({box.min.z - p.z, 0.0f, p.z - box.max.z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Ready-made uniform names, so none are built per draw. Raising kMaxLights needs more entries here
// and below, or the added ones would be null.
const char* const kLightPositionNames[ParticleRenderPass::kMaxLights] = {
    "uLightPosition[0]", "uLightPosition[1]", "uLightPosition[2]", "uLightPosition[3]",
    "uLightPosition[4]", "uLightPosition[5]", "uLightPosition[6]", "uLightPosition[7]"};
const char* const kLightColorNames[ParticleRenderPass::kMaxLights] = {
    "uLightColor[0]", "uLightColor[1]", "uLightColor[2]", "uLightColor[3]",
    "uLightColor[4]", "uLightColor[5]", "uLightColor[6]", "uLightColor[7]"};

}  // namespace

// Runs once per frame before any layer is drawn, since SetLights picks from this list. Directional
// lights are left out because they have no position to measure from; the sun is passed on its own.
// The negated radius test also rejects NaN.
void ParticleRenderPass::GatherLights() {
  mSceneLights.clear();
  const eng::ElementTable<eng::Light>& lights = GetRenderer()->GetWorld().GetLights();
  for (int i = 0; i < lights.GetCount(); ++i) {
    const eng::Light* light = lights.Get(i);
    if (light == nullptr || !light->IsEnabled() || light->GetType() == eng::LightType::Directional ||
        !(light->GetRadius() > 0.0f))
      continue;
    mSceneLights.push_back({light->GetPosition(), LightVector(light->GetColor(), light->GetIntensity()), light->GetRadius()});
  }
}

// Chooses the lights for one layer: those whose radius reaches its box, nearest first, cut at
// kMaxLights. A light whose distance equals its radius is left out. The program must already be in
// use, as the values are set on it directly.
void ParticleRenderPass::SetLights(const eng::ShaderProgram& program, const eng::BoundingBox& box) {
  mNearLights.clear();
  for (size_t i = 0; i < mSceneLights.size(); ++i) {
    const float distance = DistanceToBox(mSceneLights[i].position, box);
    if (distance < mSceneLights[i].radius) mNearLights.emplace_back(distance, static_cast<int>(i));
  }
  // Pairs sort by distance and then by index, so equally distant lights keep the same order from
  // frame to frame.
  std::sort(mNearLights.begin(), mNearLights.end());
  const int count = std::min(static_cast<int>(mNearLights.size()), kMaxLights);
  float radii[kMaxLights] = {};
  for (int i = 0; i < count; ++i) {
    const SceneLight& light = mSceneLights[static_cast<size_t>(mNearLights[static_cast<size_t>(i)].second)];
    program.SetVec3(kLightPositionNames[i], light.position);
    program.SetVec3(kLightColorNames[i], light.color);
    radii[i] = light.radius;
  }
  // The whole array is sent, with zeros past the count. Positions and colours past it keep older
  // values, so uLightCount has to be set with them.
  program.SetFloats("uLightRadius", radii, kMaxLights);
  program.SetInt("uLightCount", count);
}

void ParticleRenderPass::Render() {
  // Reset before the early return, so a frame that can't draw reports zero.
  mDrawn = 0;
  eng::DeferredRenderer* renderer = GetRenderer();
  if (renderer == nullptr || !eng::RenderDevice::IsAvailable()) return;
  renderer->BindAccumulationTarget();
  GatherLights();
  // Marks every cached buffer unused; drawing sets the mark again and the sweep at the end erases
  // the rest.
  for (auto& entry : mLayerMeshes) entry.second.used = false;
  for (auto& entry : mStreamMeshes) entry.second.used = false;

  // Shading 0 leaves the colours as they are, 1 lights them by the ambient light and the sun, 2
  // by the nearby lights as well.
  auto begin = [&](eng::Technique& technique, eng::Texture& texture, bool additive, bool soft, int shading,
                   const eng::BoundingBox& box, bool water) -> eng::ShaderProgram* {
    // Begin comes first, so the pass's program is the current one when the uniforms below are set.
    const eng::TechniquePass& pass = technique.GetPass(0);
    pass.Begin();
    eng::ShaderProgram* program = pass.GetProgram();
    program->SetInt("uShading", shading);
    program->SetVec3("uAmbientColor", LightVector(renderer->GetAmbientColor()));
    program->SetVec3("uSunColor", renderer->HasSun() ? LightVector(renderer->GetSunColor(), renderer->GetSunIntensity())
                                                     : eng::Vec3{});
    program->SetVec3("uSunDirection", renderer->GetSunDirection());
    if (shading == 2)
      SetLights(*program, box);
    else
      program->SetInt("uLightCount", 0);
    program->SetInt("uWater", water ? 1 : 0);
    program->SetVec4("uTint", kWaterTint[0], kWaterTint[1], kWaterTint[2], kWaterTint[3]);
    program->SetFloat("uGlint", kWaterGlint);
    program->SetMat4("uViewProjection", renderer->GetViewProjection());
    program->SetInt("uTexture", 0);
    program->SetInt("uDepth", 1);
    program->SetInt("uAdditive", additive ? 1 : 0);
    program->SetInt("uSoft", soft ? 1 : 0);
    program->SetVec2("uScreenSize", static_cast<float>(renderer->GetWidth()), static_cast<float>(renderer->GetHeight()));
    program->SetVec2("uClipPlanes", renderer->GetTargetContext().GetNearClip(), renderer->GetTargetContext().GetFarClip());
    program->SetFloat("uSoftRange", kSoftRange);
    texture.Bind(0);
    // Unit 1 matches uDepth above; hard layers leave it alone.
    if (soft) renderer->GetDepthTexture().Bind(1);
    return program;
  };

  // Layers in render order: lower keys first, later ones over them.
  std::vector<const ParticleMeshRenderObject*> layers;
  // Layers with no mask or no quads are skipped, as are haze layers while mHazeTaken is set. With
  // mLitTaken only blended lit layers are left out; additive ones are still drawn here.
  for (const ParticleMeshRenderObject* object : ParticleMeshRenderObject::GetLiveObjects())
    if (object->GetRenderMask() != 0 && object->GetQuadCount() > 0 &&
        !(mHazeTaken && (object->GetRenderMask() & kParticleMaskHaze) != 0) &&
        !(mLitTaken && (object->GetRenderMask() & kParticleMaskLit) != 0 &&
          object->GetLayout() == ParticleVertexLayout::Lit && !object->IsAdditive()))
      layers.push_back(object);
  // The sort must be stable: layers with equal keys keep their list order, and blended layers
  // would otherwise flicker as they swapped.
  std::stable_sort(layers.begin(), layers.end(),
                   [](const auto* a, const auto* b) { return a->GetOrderKey() < b->GetOrderKey(); });
  for (const ParticleMeshRenderObject* object : layers) {
    // Haze and lit layers carry no technique name, so they fall back to a hard one matching their
    // blending.
    const std::string technique = object->GetTechnique().empty()
                                      ? std::string(ParticleTechniqueName(false, object->IsAdditive() ? 0 : 1))
                                      : object->GetTechnique();
    eng::Technique* drawn = GetTechnique(technique, object->GetTechniqueParams());
    if (drawn == nullptr) continue;
    GpuMesh& gpu = mLayerMeshes[object->GetSerial()];
    gpu.used = true;
    const int quads = object->GetQuadCount();
    // An unchanged revision means the buffer already holds this fill, so conversion and upload are
    // skipped.
    if (!gpu.mesh || gpu.revision != object->GetRevision()) {
      const int stride = ParticleVertexStride(object->GetLayout());
      const uint8_t* bytes = object->GetVertexBytes().data();
      // Sized by the quads of the last fill, not by the layer's slots, so stale vertices behind
      // them aren't uploaded.
      mScratch.resize(static_cast<size_t>(quads) * 4);
      for (size_t i = 0; i < mScratch.size(); ++i) {
        eng::Vertex& out = mScratch[i];
        out = eng::Vertex{};
        if (object->GetLayout() == ParticleVertexLayout::Lit) {
          ParticleLitVertex in;
          // Copied out with memcpy because the layer stores raw bytes, which may not be read
          // through a vertex pointer.
          std::memcpy(&in, bytes + i * static_cast<size_t>(stride), sizeof(in));
          out.position = {in.x, in.y, in.z};
          out.normal = {in.nx, in.ny, in.nz};
          out.texCoord = {in.u, in.v};
          out.color = {in.color[0], in.color[1], in.color[2], in.color[3]};
        } else {
          ParticleVertex in;
          std::memcpy(&in, bytes + i * static_cast<size_t>(stride), sizeof(in));
          out.position = {in.x, in.y, in.z};
          out.texCoord = {in.u, in.v};
          out.color = {in.color[0], in.color[1], in.color[2], in.color[3]};
        }
      }
      AppendQuadIndices(quads, mIndices);
      if (!gpu.mesh) gpu.mesh = std::make_unique<eng::MeshBuffer>();
      const int vertexCount = static_cast<int>(mScratch.size());
      const int indexCount = static_cast<int>(mIndices.size());
      const bool ready = gpu.mesh->IsCreated()
                             ? gpu.mesh->Update(mScratch.data(), vertexCount, mIndices.data(), indexCount)
                             : gpu.mesh->Create(mScratch.data(), vertexCount, mIndices.data(), indexCount, eng::BufferUsage::Dynamic);
      if (!ready) continue;
      // Recorded only after a successful upload; any earlier, a failed one would pass for current
      // and old contents would be drawn.
      gpu.revision = object->GetRevision();
      gpu.indexCount = indexCount;
    }
    // Out-of-range lighting types are pulled to the nearest known one, such as 5 to 2.
    const int shading = std::clamp(object->GetLightingType(), 0, 2);
    begin(*drawn, *GetTexture(object->GetTexture(), false), object->IsAdditive(), object->UsesSceneDepth(), shading,
          object->GetBounds(), false);
    gpu.mesh->Draw(0, gpu.indexCount);
    ++mDrawn;
  }

  for (const WaterJetStreamMesh* stream : WaterJetStreamMesh::GetLiveMeshes()) {
    if (stream->GetVisibleBitmask() == 0 || stream->GetPrimitiveCount() <= 0) continue;
    eng::Technique* drawn = GetTechnique(kWaterJetTechnique, WaterJetTechniqueParams(renderer->GetWidth(), renderer->GetHeight()));
    if (drawn == nullptr) continue;
    GpuMesh& gpu = mStreamMeshes[stream->GetSerial()];
    gpu.used = true;
    // Streams are unindexed triangles, three vertices each, so leftovers beyond the last whole
    // triangle aren't converted.
    const int vertexCount = stream->GetPrimitiveCount() * 3;
    if (!gpu.mesh || gpu.revision != stream->GetRevision()) {
      mScratch.resize(static_cast<size_t>(vertexCount));
      for (int i = 0; i < vertexCount; ++i) {
        const WaterJetVertex& in = stream->GetVertices()[static_cast<size_t>(i)];
        eng::Vertex& out = mScratch[static_cast<size_t>(i)];
        out = eng::Vertex{};
        out.position = {in.x, in.y, in.z};
        out.texCoord = {in.u, in.v};
        out.color = {in.color[0], in.color[1], in.color[2], in.color[3]};
      }
      if (!gpu.mesh) gpu.mesh = std::make_unique<eng::MeshBuffer>();
      const bool ready = gpu.mesh->IsCreated() ? gpu.mesh->Update(mScratch.data(), vertexCount, nullptr, 0)
                                               : gpu.mesh->Create(mScratch.data(), vertexCount, nullptr, 0, eng::BufferUsage::Dynamic);
      if (!ready) continue;
      gpu.revision = stream->GetRevision();
      // Without indices this field holds the vertex count, which Draw receives below.
      gpu.indexCount = vertexCount;
    }
    // Shading 1 never reaches SetLights, so the empty box is not read.
    begin(*drawn, *GetTexture(kWaterJetTexture, true), false, false, 1, eng::BoundingBox{}, true);
    gpu.mesh->Draw(0, gpu.indexCount);
    ++mDrawn;
  }

  // Buffers of objects that are gone.
  for (auto it = mLayerMeshes.begin(); it != mLayerMeshes.end();) it = it->second.used ? std::next(it) : mLayerMeshes.erase(it);
  // Erase returns the next iterator, so the loop advances only once per entry. Objects that were
  // merely hidden or empty this frame lose their buffers too and get new ones when drawn again.
  for (auto it = mStreamMeshes.begin(); it != mStreamMeshes.end();) it = it->second.used ? std::next(it) : mStreamMeshes.erase(it);
}
