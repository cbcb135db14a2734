#include "app/particle_host_app.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "app/deferred_particle_pass.h"
#include "app/engine_app.h"
#include "app/haze_effect.h"
#include "app/renderer_setup.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/device.h"
#include "engine/render/files.h"
#include "engine/render/light.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/texture.h"
#include "engine/window.h"
#include "particles/particle_layer.h"
#include "physics/physics_manager.h"

namespace {

// A layer's light as a point light of the render world.
class AppParticleLight final : public ParticleLight {
 public:
  explicit AppParticleLight(const ParticleLightSetup& setup) : mLight(eng::LightType::Point) {
    // The layers' lights fade by the quadratic attenuation curve ("atten/quad.dds"): their radius
    // is a hundred times the emitter's, and the smooth curve would light far beyond the flames.
    mLight.SetFalloff(eng::LightFalloff::Quadratic);
    Setup(setup);
  }

  void Setup(const ParticleLightSetup& setup) override {
    mLight.SetPosition(setup.position);
    mLight.SetRadius(setup.radius);
    mLight.SetColor(eng::Color{setup.red, setup.green, setup.blue, 255});
    mLight.SetIntensity(1.0f);
  }
  void SetPosition(const eng::Vec3& position) override { mLight.SetPosition(position); }
  void SetEnabled(bool enabled) override { mLight.SetEnabled(enabled); }

 private:
  eng::Light mLight;
};

}  // namespace

float AppParticleHost::GetFrameTime() { return gApp != nullptr ? gApp->GetTiming().GetFrameTime() : 0.0f; }

float AppParticleHost::GetTimeScale() { return gApp != nullptr ? gApp->GetAnimationSpeed() : 1.0f; }

bool AppParticleHost::IsBoxVisible(const eng::BoundingBox& box) {
  return !mHasFrustum || mFrustum.OverlapsBox(box);
}

PhysicsManager* AppParticleHost::Physics() const {
  return mPhysics != nullptr ? mPhysics : PhysicsManager::GetInstance();
}

bool AppParticleHost::TraceLine(const eng::Vec3& start, const eng::Vec3& end, uint32_t firstMask,
                                uint32_t secondMask, eng::Vec3& normal) {
  if (firstMask == 0 && secondMask == 0) return false;
  PhysicsManager* physics = Physics();
  if (physics == nullptr || physics->IsStepRunning()) return false;
  PhysicsRayHit hit;
  if (!physics->RayCast(start, end, hit)) return false;
  normal = {hit.normal.x, hit.normal.y, hit.normal.z};
  return true;
}

ParticleLight* AppParticleHost::CreateLight(const ParticleLightSetup& setup) {
  if (setup.radius <= 0.0f) return nullptr;
  return new AppParticleLight(setup);
}

ParticleRenderObject* AppParticleHost::CreateRenderObject(ParticleLayer&) {
  // A headless game draws nothing: its layers keep no vertex and index buffers (sized for every
  // slot of the layer, about 120 KiB for each burning object's effects). Before there is a
  // window the buffers are made, as the window that comes may draw them.
  const eng::Window* window = gApp != nullptr ? gApp->GetWindow() : nullptr;
  if (window != nullptr && window->IsHeadless()) return nullptr;
  return new ParticleMeshRenderObject(&mView);
}

bool AppParticleHost::HasDeferredRenderer() {
  // Asked from the renderer itself: effects made before the first frame's view (a map read at
  // start) take their layout by this answer.
  mView.hasDeferredRenderer = RendererSetup::Get() != nullptr;
  return mView.hasDeferredRenderer;
}

bool AppParticleHost::HasHazePass() {
  const RendererSetup* setup = RendererSetup::Get();
  return setup != nullptr && setup->GetHaze() != nullptr && eng::RenderDevice::IsAvailable();
}

void AppParticleHost::AddToHazePass(ParticleLayer& layer) {
  RendererSetup* setup = RendererSetup::Get();
  HazeEffect* haze = setup != nullptr ? setup->GetHaze() : nullptr;
  auto* object = dynamic_cast<ParticleMeshRenderObject*>(layer.GetRenderObject());
  if (haze == nullptr || object == nullptr || object->GetQuadCount() <= 0 ||
      object->GetLayout() != ParticleVertexLayout::Haze)
    return;
  if (mHazeMeshes.size() > ParticleMeshRenderObject::GetLiveObjects().size()) PruneMeshes(mHazeMeshes);
  eng::VertexDescriptor layout;
  layout.stride = static_cast<int>(sizeof(ParticleVertex));
  layout.positionOffset = static_cast<int>(offsetof(ParticleVertex, x));
  layout.texCoordOffset = static_cast<int>(offsetof(ParticleVertex, u));
  layout.colorOffset = static_cast<int>(offsetof(ParticleVertex, color));
  if (const eng::MeshBufferObject* mesh =
          UpdateMesh(mHazeMeshes[object->GetSerial()], *object, layout, sizeof(ParticleVertex)))
    haze->AddMesh(mesh);
}

void AppParticleHost::AddToDeferredPass(ParticleLayer& layer) {
  RendererSetup* setup = RendererSetup::Get();
  DeferredParticlePass* pass = setup != nullptr ? setup->GetParticlePass() : nullptr;
  auto* object = dynamic_cast<ParticleMeshRenderObject*>(layer.GetRenderObject());
  // Additive layers (flames, glows) stay with the particle pass: the second G-buffer keeps one
  // albedo per pixel, clamped at white, where their sums would lose their colour.
  if (pass == nullptr || object == nullptr || object->GetQuadCount() <= 0 ||
      object->GetLayout() != ParticleVertexLayout::Lit || object->IsAdditive())
    return;
  if (mLitMeshes.size() > ParticleMeshRenderObject::GetLiveObjects().size()) PruneMeshes(mLitMeshes);
  eng::VertexDescriptor layout;
  layout.stride = static_cast<int>(sizeof(ParticleLitVertex));
  layout.positionOffset = static_cast<int>(offsetof(ParticleLitVertex, x));
  layout.normalOffset = static_cast<int>(offsetof(ParticleLitVertex, nx));
  layout.texCoordOffset = static_cast<int>(offsetof(ParticleLitVertex, u));
  layout.colorOffset = static_cast<int>(offsetof(ParticleLitVertex, color));
  LayerMesh& entry = mLitMeshes[object->GetSerial()];
  const eng::MeshBufferObject* mesh = UpdateMesh(entry, *object, layout, sizeof(ParticleLitVertex));
  if (mesh == nullptr) return;
  if (!entry.mesh->GetChannelTexture(0)) entry.mesh->SetChannelTexture(0, LitTexture(object->GetTexture()));
  pass->AddParticleMesh(mesh);
}

const eng::MeshBufferObject* AppParticleHost::UpdateMesh(LayerMesh& entry, const ParticleMeshRenderObject& object,
                                                         const eng::VertexDescriptor& layout, size_t vertexSize) {
  if (!entry.mesh) {
    entry.mesh = std::make_shared<eng::VertexMeshBuffer>("particle layer");
    entry.object = std::make_unique<eng::MeshBufferObject>(entry.mesh, eng::Vec3{});
    // Drawn by its pass only, never by the engine's mesh passes.
    entry.object->SetVisibleBitmask(0);
    entry.revision = object.GetRevision() + 1;
  }
  if (entry.revision != object.GetRevision()) {
    // The quads as a triangle list, split as the particle pass splits them (corners 1 2 3, 0 1 3).
    const int quads = object.GetQuadCount();
    if (entry.mesh->GetVertexCount() < quads * 6 || !(entry.mesh->GetDescriptor() == layout))
      entry.mesh->AllocateVertices(layout, quads * 6);
    const std::vector<uint8_t>& in = object.GetVertexBytes();
    if (in.size() < static_cast<size_t>(quads) * 4 * vertexSize) return nullptr;
    std::uint8_t* out = entry.mesh->LockVertices();
    if (out == nullptr) return nullptr;
    constexpr int kCorners[6] = {1, 2, 3, 0, 1, 3};
    for (int q = 0; q < quads; ++q)
      for (int c = 0; c < 6; ++c)
        std::memcpy(out + (static_cast<size_t>(q) * 6 + static_cast<size_t>(c)) * vertexSize,
                    in.data() + (static_cast<size_t>(q) * 4 + static_cast<size_t>(kCorners[c])) * vertexSize,
                    vertexSize);
    entry.mesh->UnlockVertices();
    entry.mesh->SetPrimitiveCount(quads * 2);
    entry.revision = object.GetRevision();
  }
  return entry.object.get();
}

std::shared_ptr<eng::Texture> AppParticleHost::LitTexture(const std::string& name) {
  auto found = mLitTextures.find(name);
  if (found != mLitTextures.end()) return found->second;
  // The name through the data devices, then without its device, as the particle pass reads it.
  std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D(name);
  if (!texture) texture = eng::LoadTexture2D(eng::WithoutDevice(name));
  if (!texture) {
    // A soft round spot, white, its shape in the alpha channel.
    constexpr int kSize = 32;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
        const float v = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
        const float a = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
        rgba[static_cast<size_t>((y * kSize + x) * 4 + 3)] = static_cast<std::uint8_t>(a * a * 255.0f + 0.5f);
      }
    texture = std::make_shared<eng::Texture>(name);
    texture->Create2D(kSize, kSize, eng::TextureFormat::RGBA8, rgba.data());
  }
  texture->SetFilter(eng::TextureFilter::Linear);
  return mLitTextures.emplace(name, texture).first->second;
}

void AppParticleHost::ReleaseMeshes() {
  mHazeMeshes.clear();
  mLitMeshes.clear();
  mLitTextures.clear();
}

void AppParticleHost::PruneMeshes(std::map<uint64_t, LayerMesh>& meshes) {
  const std::vector<ParticleMeshRenderObject*>& live = ParticleMeshRenderObject::GetLiveObjects();
  for (auto it = meshes.begin(); it != meshes.end();) {
    const bool alive = std::any_of(live.begin(), live.end(), [&](const ParticleMeshRenderObject* o) { return o->GetSerial() == it->first; });
    it = alive ? std::next(it) : meshes.erase(it);
  }
}

void AppParticleHost::UpdateView() {
  mView.hasDeferredRenderer = RendererSetup::Get() != nullptr;
  if (gApp == nullptr) return;
  const eng::RenderContext& context = gApp->GetMainContext();
  mView.cameraRotation = context.GetCamera() != nullptr ? context.GetCamera()->GetRotation()
                                                         : gApp->GetMainCamera().GetRotation();
  mHasFrustum = context.GetViewFrustum(mFrustum);
  if (r_xres.GetInt() > 0 && r_yres.GetInt() > 0) {
    mView.screenWidth = r_xres.GetInt();
    mView.screenHeight = r_yres.GetInt();
  }
}

void AppParticleHost::SetView(const eng::Mat3& cameraRotation, const eng::Frustum* frustum, int width, int height) {
  mView.cameraRotation = cameraRotation;
  mHasFrustum = frustum != nullptr;
  if (frustum != nullptr) mFrustum = *frustum;
  mView.screenWidth = width;
  mView.screenHeight = height;
}
