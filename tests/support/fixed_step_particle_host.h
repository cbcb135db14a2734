// The program's particle host (app/particle_host_app.h) with a fixed frame time, so that every run
// of a windowed test draws the same particles: everything else is asked of the program's host.
#pragma once

#include <cstdint>

#include "app/particle_host_app.h"

namespace testsupport {

class FixedStepParticleHost : public ParticleHost {
 public:
  FixedStepParticleHost(AppParticleHost& host, float step) : mHost(host), mStep(step) {}
  float GetFrameTime() override { return mStep; }
  bool IsBoxVisible(const eng::BoundingBox& box) override { return mHost.IsBoxVisible(box); }
  bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, uint32_t first, uint32_t second,
                 eng::Vec3& normal) override {
    return mHost.TraceLine(start, end, first, second, normal);
  }
  ParticleLight* CreateLight(const ParticleLightSetup& setup) override { return mHost.CreateLight(setup); }
  ParticleRenderObject* CreateRenderObject(ParticleLayer& layer) override { return mHost.CreateRenderObject(layer); }
  bool HasDeferredRenderer() override { return mHost.HasDeferredRenderer(); }

 private:
  AppParticleHost& mHost;
  float mStep;
};

}  // namespace testsupport
