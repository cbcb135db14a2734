#include "app/particle_host_app.h"

#include <memory>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/light.h"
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
