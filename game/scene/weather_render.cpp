// Drawing of the weather meshes.
#include "game/scene/weather_render.h"

#include <algorithm>

#include "engine/overlay/texture_loader.h"
#include "engine/render/device.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "game/scene/weather.h"

namespace {

constexpr const char* kWeatherLibraryName = "shaders/weather";
// The most vertices one mesh sends to the device (rain's 3000; the dust strip becomes 6).
constexpr size_t kMaxVertices = 3000;

// A texture that cannot be read: plain white, so the vertex colours still show.
std::shared_ptr<eng::Texture> WhiteTexture(const std::string& name) {
  // The name passed in stays on the substitute, while its 4 × 4 opaque white pixels leave a vertex
  // colour unchanged when multiplied with it.
  auto texture = std::make_shared<eng::Texture>(name);
  const uint8_t white[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  texture->Create2D(4, 4, eng::TextureFormat::RGBA8, white);
  return texture;
}

std::shared_ptr<eng::Texture> LoadWeatherTexture(const std::string& name) {
  if (name.empty()) return WhiteTexture("weather white");
  // Through the data devices ("base:textures/..."), then without the device from the engine's
  // data directories.
  std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D(name);
  // The second attempt strips everything up to the first colon, so "base:textures/..." is tried
  // again as "textures/...". A name without a colon gets one attempt.
  const size_t colon = name.find(':');
  if (!texture && colon != std::string::npos) texture = eng::LoadTexture2D(name.substr(colon + 1));
  if (!texture) texture = WhiteTexture(name);
  texture->SetFilter(eng::TextureFilter::Linear);
  texture->SetWrap(eng::TextureWrap::Repeat);
  return texture;
}

}  // namespace

EWeatherComponent::EWeatherComponent(const std::array<const EWeatherMeshEffect*, kEffects>& effects)
    : eng::RendererComponent("weather", kPriority), mEffects(effects) {
  // Two entries are reserved at first. With all five effects and the crosshair visible the
  // capacity steps from 2 to 4 to 6, and later frames allocate nothing.
  mCollection.reserve(2);
  mScratch.reserve(kMaxVertices);
}

EWeatherComponent::~EWeatherComponent() {
  if (mLibrary != nullptr) eng::Techniques().ReleaseLibrary(mLibrary);
}

// Runs on attach and again at the start of every Render, because the main view's camera, field of
// view or size may change between frames. Without a renderer the context keeps its last values.
void EWeatherComponent::FollowReferenceContext() {
  eng::DeferredRenderer* renderer = GetRenderer();
  if (renderer == nullptr) return;
  const eng::RenderContext& reference = renderer->GetReferenceContext();
  eng::RenderContext& context = GetContext();
  context.SetCamera(reference.GetCamera());
  float fovX = 0.0f, fovY = 0.0f;
  reference.GetFinalFieldOfView(fovX, fovY);
  context.SetFieldOfView(fovX, fovY);
  context.SetSize(reference.GetWidth(), reference.GetHeight());
  context.SetClipPlanes(reference.GetNearClip(), reference.GetFarClip());
}

void EWeatherComponent::OnAttach() { FollowReferenceContext(); }

// Only the collected pointers are dropped. The device buffers, textures and techniques stay in
// mDevice for a later attach.
void EWeatherComponent::OnDetach() { mCollection.clear(); }

int EWeatherComponent::CollectVisible() {
  mCollection.clear();
  auto append = [this](const WeatherMesh* mesh) {
    // Grows by a quarter (at least 2) when full, as the engine's collections do.
    if (mCollection.size() == mCollection.capacity())
      mCollection.reserve(mCollection.capacity() + std::max<size_t>(mCollection.capacity() / 4, 2));
    mCollection.push_back(mesh);
  };
  // The array order is the drawing order, and null slots are skipped, which is what makes
  // SetEffects({}) a valid way to take the effects out.
  for (const EWeatherMeshEffect* effect : mEffects)
    if (effect != nullptr && effect->IsVisible()) append(&effect->GetMesh());
  if (mCrosshair != nullptr && mCrosshair->GetVisibleMask() != 0) append(mCrosshair);
  return static_cast<int>(mCollection.size());
}

// Finds the device objects by the mesh's address and creates them on first use. mDevice and
// mDeviceOwners grow together, so an index means the same mesh in both. The returned reference
// lasts only until the next new mesh is added, since that may move the vector's elements; Render
// uses it within one loop step.
EWeatherComponent::DeviceMesh& EWeatherComponent::Prepare(const WeatherMesh& mesh) {
  for (size_t i = 0; i < mDeviceOwners.size(); ++i)
    if (mDeviceOwners[i] == &mesh) return mDevice[i];
  mDeviceOwners.push_back(&mesh);
  DeviceMesh& device = mDevice.emplace_back();
  device.buffer = std::make_unique<eng::MeshBuffer>();
  device.textures[0] = LoadWeatherTexture(mesh.GetTexture(0));
  device.textures[1] = LoadWeatherTexture(mesh.GetTexture(1));
  device.technique = eng::Techniques().CreateTechnique(mesh.GetTechnique(), "");
  return device;
}

// Rebuilds the mesh as an unindexed triangle list in mScratch and sends it to the device. The
// count comes back in vertices; false means there is nothing to draw for this mesh in this frame.
bool EWeatherComponent::Upload(const WeatherMesh& mesh, DeviceMesh& device, int& vertices) {
  const eng::Vec3 at = mesh.GetPosition();
  mScratch.clear();
  if (mesh.GetLayout() == WeatherMesh::Layout::Streak) {
    // The primitive count is capped by the vertices that exist, so the loop cannot read past the
    // streak array.
    vertices = std::min(mesh.GetPrimitiveCount() * 3, mesh.GetVertexCount());
    const StreakVertex* in = mesh.Streaks();
    for (int i = 0; i < vertices; ++i) {
      eng::Vertex& out = mScratch.emplace_back();
      // The mesh position is added here because the shader is given only the view projection and
      // no world matrix.
      out.position = eng::Vec3{in[i].x, in[i].y, in[i].z} + at;
      out.texCoord = {in[i].u, in[i].v};
      out.color = {in[i].r, in[i].g, in[i].b, in[i].a};
    }
  } else {
    // The strip 0 1 2 3 as the triangles 0 1 2 and 2 1 3; the second layer's coordinates travel
    // in the normal, which the weather does not light with.
    const DustVertex* in = mesh.Dust();
    vertices = mesh.GetVertexCount() >= 4 ? 6 : 0;
    for (int i = 0; i < vertices; ++i) {
      // The steps 0 to 5 read the vertices 0, 1, 2, 2, 1, 3. Starting the second triangle with 2,
      // 1 gives both the same winding, as a strip does.
      const DustVertex& v = in[(i < 3) ? i : (i == 3 ? 2 : i == 4 ? 1 : 3)];
      eng::Vertex& out = mScratch.emplace_back();
      out.position = eng::Vec3{v.x, v.y, v.z} + at;
      out.texCoord = {v.u0, v.v0};
      out.normal = {v.u1, v.v1, 0.0f};
      out.color = {v.r, v.g, v.b, v.a};
    }
  }
  if (vertices <= 0) return false;
  return device.buffer->IsCreated() ? device.buffer->Update(mScratch.data(), vertices, nullptr, 0)
                                    : device.buffer->Create(mScratch.data(), vertices, nullptr, 0, eng::BufferUsage::Dynamic);
}

// Collects before it checks for a device, so the collection is filled even when nothing can be
// drawn. mDrawn is reset first, so each early return leaves a count of 0.
void EWeatherComponent::Render() {
  mDrawn = 0;
  FollowReferenceContext();
  if (CollectVisible() == 0) return;
  eng::DeferredRenderer* renderer = GetRenderer();
  if (renderer == nullptr || !eng::RenderDevice::IsAvailable()) return;
  // The library is tried once; after a failure the pass stays empty instead of loading again every
  // frame. It comes before Prepare, which creates each mesh's technique by name a single time.
  if (!mLibraryTried) {
    mLibraryTried = true;
    mLibrary = eng::Techniques().LoadLibrary(kWeatherLibraryName);
  }
  if (mLibrary == nullptr) return;
  renderer->BindAccumulationTarget();
  for (const WeatherMesh* mesh : mCollection) {
    DeviceMesh& device = Prepare(*mesh);
    // An unusable technique or a failed upload skips this mesh only; the ones after it are still
    // drawn.
    if (!device.technique || !device.technique->IsUsable()) continue;
    int vertices = 0;
    if (!Upload(*mesh, device, vertices)) continue;
    const eng::TechniquePass& pass = device.technique->GetPass(0);
    pass.Begin();
    pass.GetProgram()->SetMat4("uViewProjection", renderer->GetViewProjection());
    pass.GetProgram()->SetInt("uTexture0", 0);
    pass.GetProgram()->SetInt("uTexture1", 1);
    // The units 0 and 1 must match the values given to uTexture0 and uTexture1 above.
    device.textures[0]->Bind(0);
    device.textures[1]->Bind(1);
    device.buffer->Draw(0, vertices);
    ++mDrawn;
  }
}
