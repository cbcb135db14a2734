#include "app/particle_host_app.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/engine_app.h"
#include "app/haze_effect.h"
#include "app/renderer_setup.h"
#include "engine/render/device.h"
#include "engine/render/light.h"
#include "engine/render/mesh_objects.h"
#include "particles/particle_layer.h"
#include "physics/physics_manager.h"

namespace {

// A layer's light as a point light of the render world.
class AppParticleLight final : public ParticleLight {
 public:
  explicit AppParticleLight(const ParticleLightSetup& setup) : mLight(eng::LightType::Point) { Setup(setup); }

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
  return new ParticleMeshRenderObject(&mView);
}

bool AppParticleHost::HasDeferredRenderer() { return mView.hasDeferredRenderer; }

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
  if (mHazeMeshes.size() > ParticleMeshRenderObject::GetLiveObjects().size()) PruneHazeMeshes();
  HazeMesh& entry = mHazeMeshes[object->GetSerial()];
  if (!entry.mesh) {
    entry.mesh = std::make_shared<eng::VertexMeshBuffer>("haze layer");
    entry.object = std::make_unique<eng::MeshBufferObject>(entry.mesh, eng::Vec3{});
    // Drawn by the haze only, never by the engine's mesh passes.
    entry.object->SetVisibleBitmask(0);
    entry.revision = object->GetRevision() + 1;
  }
  if (entry.revision != object->GetRevision()) {
    // The quads as a triangle list, split as the particle pass splits them (corners 1 2 3, 0 1 3).
    const int quads = object->GetQuadCount();
    eng::VertexDescriptor layout;
    layout.stride = static_cast<int>(sizeof(ParticleVertex));
    layout.positionOffset = static_cast<int>(offsetof(ParticleVertex, x));
    layout.texCoordOffset = static_cast<int>(offsetof(ParticleVertex, u));
    layout.colorOffset = static_cast<int>(offsetof(ParticleVertex, color));
    if (entry.mesh->GetVertexCount() < quads * 6 || !(entry.mesh->GetDescriptor() == layout))
      entry.mesh->AllocateVertices(layout, quads * 6);
    const std::vector<uint8_t>& in = object->GetVertexBytes();
    if (in.size() < static_cast<size_t>(quads) * 4 * sizeof(ParticleVertex)) return;
    std::uint8_t* out = entry.mesh->LockVertices();
    if (out == nullptr) return;
    constexpr int kCorners[6] = {1, 2, 3, 0, 1, 3};
    for (int q = 0; q < quads; ++q)
      for (int c = 0; c < 6; ++c)
        std::memcpy(out + (static_cast<size_t>(q) * 6 + static_cast<size_t>(c)) * sizeof(ParticleVertex),
                    in.data() + (static_cast<size_t>(q) * 4 + static_cast<size_t>(kCorners[c])) * sizeof(ParticleVertex),
                    sizeof(ParticleVertex));
    entry.mesh->UnlockVertices();
    entry.mesh->SetPrimitiveCount(quads * 2);
    entry.revision = object->GetRevision();
  }
  haze->AddMesh(entry.object.get());
}

void AppParticleHost::PruneHazeMeshes() {
  const std::vector<ParticleMeshRenderObject*>& live = ParticleMeshRenderObject::GetLiveObjects();
  for (auto it = mHazeMeshes.begin(); it != mHazeMeshes.end();) {
    const bool alive = std::any_of(live.begin(), live.end(), [&](const ParticleMeshRenderObject* o) { return o->GetSerial() == it->first; });
    it = alive ? std::next(it) : mHazeMeshes.erase(it);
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
