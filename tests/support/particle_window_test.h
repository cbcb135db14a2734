// A fixture for windowed tests of game scenes with particles (ctest starts them under
// zun_xvfb_run): the installation's data devices ("mod:" over the base data, as the program
// mounts them), a window of a fixed size with the renderer and its particle pass, the particle
// manager with a fixed frame time, the ground model, and a sunlit view from a point at a target.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/particle_host_app.h"
#include "baselib/moddevice.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"
#include "particles/particle_render_gl.h"
#include "tests/support/fixed_step_particle_host.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace testsupport {

class ParticleWindowTest : public WindowTest {
 protected:
  static constexpr float kParticleStep = 1.0f / 30.0f;

  // Everything up to the particle manager, for a window of the size; `prefix` names the
  // temporary installation.
  void StartParticleWindow(const char* prefix, const char* sourceMedia, const char* buildMedia, int width, int height) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start(prefix, sourceMedia, buildMedia));
    mod_ = std::make_unique<FSDeviceMod>();
    mViewWidth = width;
    mViewHeight = height;
    UseWindow(width, height);
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    particlePass_ = setup->GetRendererNode()->AddComponent(std::make_unique<ParticleRenderPass>());
    ASSERT_NE(particlePass_, nullptr);
    ParticleSeedRandom(2026);
    manager_ = ParticleManager::Create();
    manager_->SetHost(&host_);
    manager_->Init();
  }

  // Everything the start made, and the components the test added (`added`, may hold nulls).
  void StopParticleWindow(std::initializer_list<eng::RendererComponent*> added = {}) {
    if (manager_ != nullptr) manager_->DestroyAll();
    ParticleManager::Destroy();
    manager_ = nullptr;
    if (setup != nullptr && setup->GetRendererNode() != nullptr) {
      if (particlePass_ != nullptr) setup->GetRendererNode()->RemoveComponent(particlePass_);
      for (eng::RendererComponent* component : added)
        if (component != nullptr) setup->GetRendererNode()->RemoveComponent(component);
    }
    ground_.reset();
    CloseWindow();
    mod_.reset();
    data_.Stop();
  }

  // The test scene's ground, the afternoon sun, the sky and the camera at `eye` looking at
  // `target`; the particle host sees what the camera sees.
  void LookAt(const eng::Vec3& eye, const eng::Vec3& target) {
    ground_ = std::make_unique<eng::ModelEntity>();
    ground_->SetModel(eng::LoadModel("models/testscene/ground.MODEL"));
    ASSERT_NE(ground_->GetModel(), nullptr);
    const float position[4] = {0, 0, 0, 1};
    const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
    setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
    setup->GetRendererNode()->SetSkyColor({120, 150, 190, 255});
    app.GetMainCamera().Set(eng::LookAtRotation(target - eye), eye);
    eng::Frustum frustum;
    appHost_.SetView(app.GetMainCamera().GetRotation(), nullptr, mViewWidth, mViewHeight);
    if (app.GetMainContext().GetViewFrustum(frustum))
      appHost_.SetView(app.GetMainCamera().GetRotation(), &frustum, mViewWidth, mViewHeight);
  }

  InstalledData data_;
  std::unique_ptr<FSDeviceMod> mod_;
  eng::RendererComponent* particlePass_ = nullptr;
  AppParticleHost appHost_;
  FixedStepParticleHost host_{appHost_, kParticleStep};
  ParticleManager* manager_ = nullptr;
  std::unique_ptr<eng::ModelEntity> ground_;

 private:
  int mViewWidth = 0;
  int mViewHeight = 0;
};

}  // namespace testsupport
