/*
 * Turns fire hose strips into meshes and draws them during the opaque-geometry pass. The render
 * hook's callback works out the view-projection matrix and hands it to Draw, which loads the
 * technique on first use, rebuilds the meshes whose strip has changed and issues the draw calls.
 * Device objects are made lazily and kept between frames: one mesh per live strip, found by the
 * strip's address, and one texture per slot. ReleaseGpu puts all of this back to the unloaded
 * state, from which the next Draw starts again.
 */
#include "game/actors/hose_display.h"

#include <algorithm>
#include <cstring>

#include "engine/camera.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/device.h"
#include "engine/render/files.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "engine/render_context.h"
#include "game/actors/firehose.h"

namespace {

// The index is the slot throughout: it picks the fallback texel, the cached texture, the sampler
// uniform and the texture unit, so the order must stay the same in all of them.
constexpr const char* kTextureNames[3] = {kHoseTextureColour, kHoseTextureNormal, kHoseTextureSpecular};

// A plain picture for a texture that cannot be read: canvas red, a flat normal, a faint sheen.
std::shared_ptr<eng::Texture> FallbackTexture(int slot) {
  static const uint8_t kTexels[3][4] = {{180, 30, 20, 255}, {128, 128, 255, 255}, {60, 60, 60, 90}};
  auto texture = std::make_shared<eng::Texture>(kTextureNames[slot]);
  texture->Create2D(1, 1, eng::TextureFormat::RGBA8, kTexels[slot]);
  return texture;
}

}  // namespace

// The hook is kept as a plain pointer and used again in the destructor, so it must outlive this
// object.
HoseDisplay::HoseDisplay(eng::Callback* renderHook) : mRenderHook(renderHook) {
  if (mRenderHook != nullptr) mRenderHook->Register(this);
}

HoseDisplay::~HoseDisplay() {
  if (mRenderHook != nullptr) mRenderHook->Deregister(this);
  ReleaseGpu();
}

// Clearing mTried lets Prepare load the library again, and with mBuffers empty each visible strip
// is rebuilt on the next Draw.
void HoseDisplay::ReleaseGpu() {
  mBuffers.clear();
  mTechnique.reset();
  for (auto& texture : mTextures) texture.reset();
  if (mLibrary != nullptr) eng::Techniques().ReleaseLibrary(mLibrary);
  mLibrary = nullptr;
  mTried = false;
}

const std::vector<std::uint32_t>& HoseDisplay::StripIndices() {
  static const std::vector<std::uint32_t> indices = [] {
    std::vector<std::uint32_t> list;
    // Two triangles join each vertex pair to the next: j = 0 gives 0,1,2 and 1,3,2. The last pair
    // starts no quad, so 40 vertices make 19 quads and 114 indices.
    for (std::uint32_t j = 0; j + 1 < HoseStrip::kVertexCount / 2; ++j) {
      const std::uint32_t a = 2 * j;
      list.insert(list.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    return list;
  }();
  return indices;
}

void HoseDisplay::BuildMesh(const HoseStrip& strip, std::vector<eng::Vertex>& vertices) {
  constexpr int kPairs = HoseStrip::kVertexCount / 2;
  vertices.resize(HoseStrip::kVertexCount);
  const auto position = [&strip](int k) {
    const HoseVertex& v = strip.vertices[k];
    return eng::Vec3{v.x, v.y, v.z};
  };
  const auto middle = [&position](int j) { return (position(2 * j) + position(2 * j + 1)) * 0.5f; };
  for (int j = 0; j < kPairs; ++j) {
    const eng::Vec3 side = (position(2 * j + 1) - position(2 * j)).Normalized();
    // The direction runs between the neighbouring pairs' middles; clamping the index makes the
    // first and last pair use themselves and their single neighbour.
    const eng::Vec3 along = (middle(std::min(j + 1, kPairs - 1)) - middle(std::max(j - 1, 0))).Normalized();
    // The ribbon faces the camera: side × along points towards it.
    eng::Vec3 normal = side.Cross(along).Normalized();
    // A zero normal, as from a pair whose side is parallel to the strip's direction, is replaced
    // by straight up.
    if (normal == eng::Vec3{}) normal = {0.0f, 0.0f, 1.0f};
    for (int e = 0; e < 2; ++e) {
      const HoseVertex& in = strip.vertices[2 * j + e];
      eng::Vertex& out = vertices[static_cast<size_t>(2 * j + e)];
      out = eng::Vertex{};
      out.position = {in.x, in.y, in.z};
      out.normal = normal;
      out.texCoord = {in.u, in.v};
      // The weights carry the tangent, the unit vector from the pair's even vertex to its odd one.
      out.weights[0] = side.x;
      out.weights[1] = side.y;
      out.weights[2] = side.z;
      out.color = eng::Color{in.color[2], in.color[1], in.color[0], in.color[3]};  // stored B, G, R, A
    }
  }
}

bool HoseDisplay::Prepare() {
  if (!mTried) {
    // Tried once: a missing library is reported once, and the hoses are then not drawn.
    mTried = true;
    mLibrary = eng::Techniques().LoadLibrary(kLibraryName);
    if (mLibrary != nullptr) mTechnique = eng::Techniques().CreateTechnique(kHoseTechnique);
  }
  return mTechnique && mTechnique->IsUsable();
}

eng::Texture* HoseDisplay::Texture(int slot) {
  if (!mTextures[slot]) {
    std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D(kTextureNames[slot]);
    // A second try uses the name without its device prefix; the fallback then ensures that callers
    // get a texture. Whichever is found stays cached until ReleaseGpu.
    if (!texture) texture = eng::LoadTexture2D(eng::WithoutDevice(kTextureNames[slot]));
    if (!texture) texture = FallbackTexture(slot);
    texture->SetWrap(eng::TextureWrap::Repeat);
    texture->SetFilter(eng::TextureFilter::Linear);
    mTextures[slot] = std::move(texture);
  }
  return mTextures[slot].get();
}

int HoseDisplay::Draw(const eng::Mat4& viewProjection) {
  // Reset first, so that an early return also leaves a count of 0.
  mDrawn = 0;
  if (!eng::RenderDevice::IsAvailable() || !Prepare()) return 0;
  const std::vector<const HoseStrip*>& strips = GetLiveHoseStrips();
  // Buffers of strips that are gone are dropped.
  std::erase_if(mBuffers, [&strips](const Buffer& buffer) {
    // Only addresses are compared, because a strip that has left the live list may no longer
    // exist.
    return std::find(strips.begin(), strips.end(), buffer.strip) == strips.end();
  });
  const eng::TechniquePass& pass = mTechnique->GetPass(0);
  bool begun = false;
  int drawn = 0;
  for (const HoseStrip* strip : strips) {
    if (!strip->visible) continue;
    auto found = std::find_if(mBuffers.begin(), mBuffers.end(), [strip](const Buffer& b) { return b.strip == strip; });
    if (found == mBuffers.end()) {
      mBuffers.push_back(Buffer{strip, 0, std::make_unique<eng::MeshBuffer>()});
      found = std::prev(mBuffers.end());
    }
    // A new buffer starts at revision 0, which a strip could also have, so IsCreated is what
    // forces the first build.
    if (!found->mesh->IsCreated() || found->revision != strip->revision) {
      // mScratch is shared by all strips and overwritten here, so its contents must be uploaded
      // before the next strip is built.
      BuildMesh(*strip, mScratch);
      const std::vector<std::uint32_t>& indices = StripIndices();
      const bool ok = found->mesh->IsCreated()
                          ? found->mesh->Update(mScratch.data(), static_cast<int>(mScratch.size()), indices.data(),
                                                static_cast<int>(indices.size()))
                          : found->mesh->Create(mScratch.data(), static_cast<int>(mScratch.size()), indices.data(),
                                                static_cast<int>(indices.size()), eng::BufferUsage::Dynamic);
      // The revision stays unchanged on failure, so the next Draw tries this strip again.
      if (!ok) continue;
      found->revision = strip->revision;
    }
    // The pass is begun once, at the first strip with a usable mesh; without one, no shader or
    // texture is bound.
    if (!begun) {
      begun = true;
      pass.Begin();
      eng::ShaderProgram* program = pass.GetProgram();
      program->SetMat4("uViewProjection", viewProjection);
      // BuildMesh copies the strip's positions unchanged, so no world transform is applied.
      program->SetMat4("uWorld", eng::Mat4::Identity());
      for (int slot = 0; slot < 3; ++slot) {
        program->SetInt(slot == 0 ? "uTexture0" : slot == 1 ? "uTexture1" : "uTexture2", slot);
        Texture(slot)->Bind(slot);
      }
    }
    found->mesh->Draw();
    ++drawn;
  }
  mDrawn = drawn;
  return drawn;
}

void HoseDisplay::OnHandleCallback(eng::CallbackData& data) {
  if (data.renderHook != eng::kRenderHookOpaqueGeometry || data.context == nullptr) return;
  const eng::Camera* camera = data.context->GetCamera();
  if (camera == nullptr) return;
  // The view matrix is applied first, then the projection.
  Draw(data.context->GetProjectionMatrix() * camera->GetViewMatrix());
}
