// What the particle system needs from the application around it: the frame's time step, the
// main view, scene traces for bouncing particles, dynamic lights and the renderer. The
// application installs one host with ParticleManager::SetHost; without a host the particle
// system runs headless: the time step is 0, everything counts as in view, nothing is hit, no
// lights are made and nothing is drawn.
#pragma once

#include <cstdint>

#include "engine/math.h"

class ParticleLayer;
struct Particle;

// Render mask bits of the layer categories: plain layers go through the engine's visibility
// pass, haze layers to the haze pass, lit layers to the deferred renderer.
inline constexpr uint32_t kParticleMaskPlain = 1u;
inline constexpr uint32_t kParticleMaskLit = 1u << 29;
inline constexpr uint32_t kParticleMaskHaze = 1u << 30;

// What draws one layer (its mesh buffer and render object). The renderer makes one per layer;
// the layer owns it and deletes it with itself.
class ParticleRenderObject {
 public:
  virtual ~ParticleRenderObject() = default;
  // (Re)builds the buffers for the layer's slot count. Called by every ParticleLayer::Init.
  virtual void Build(const ParticleLayer& layer) = 0;
  // Textures and technique for the layer's current descriptor.
  virtual void ApplyParameters(const ParticleLayer& layer) = 0;
  // Render mask (0 hides), the order key, and for plain layers the engine visibility box
  // (null for the other categories).
  virtual void SetRenderState(uint32_t mask, int orderKey, const eng::BoundingBox* visibilityBox) = 0;
  // Writes the quads of the particles (all alive and unexpired) and sets the primitive count;
  // a count of 0 draws nothing.
  virtual void Fill(const ParticleLayer& layer, Particle* const* particles, int count) = 0;
};

// How a layer's dynamic light looks: a point light at `position` with the given radius and
// colour. Animation 0 is steady, kParticleLightFlicker and kParticleLightPulse animate the
// colour along the curve texture named (duration 4 s, phase 0).
struct ParticleLightSetup {
  eng::Vec3 position;
  float radius = 0.0f;
  uint8_t red = 255, green = 255, blue = 255;
  int animation = 0;
  const char* curveTexture = nullptr;
  const char* attenuationTexture = "atten/quad.dds";
  float animationDuration = 4.0f;
};

// A dynamic light in the scene, owned by the layer that made it; deleting it removes it.
class ParticleLight {
 public:
  virtual ~ParticleLight() = default;
  // Reconfigures the light for a re-initialised layer.
  virtual void Setup(const ParticleLightSetup& setup) = 0;
  virtual void SetPosition(const eng::Vec3& position) = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

class ParticleHost {
 public:
  virtual ~ParticleHost() = default;

  // The application's frame time in seconds and its visual time-scale factor; particles
  // advance by their product each frame.
  virtual float GetFrameTime() = 0;
  virtual float GetTimeScale() { return 1.0f; }

  // True when the box may be seen in the main render context's view.
  virtual bool IsBoxVisible(const eng::BoundingBox& /*box*/) { return true; }

  // Traces the segment through the scene. The two masks select what is tested (all ones or
  // 0 each). On a hit answers true and gives the surface normal there.
  virtual bool TraceLine(const eng::Vec3& /*start*/, const eng::Vec3& /*end*/, uint32_t /*firstMask*/,
                         uint32_t /*secondMask*/, eng::Vec3& /*normal*/) {
    return false;
  }

  // A new dynamic light, or null when the scene cannot have one.
  virtual ParticleLight* CreateLight(const ParticleLightSetup& /*setup*/) { return nullptr; }

  // The render object of a layer, or null without a renderer.
  virtual ParticleRenderObject* CreateRenderObject(ParticleLayer& /*layer*/) { return nullptr; }

  // The two passes that take particle layers each frame, when the application has them.
  virtual bool HasDeferredRenderer() { return false; }
  virtual bool HasHazePass() { return false; }
  virtual void AddToHazePass(ParticleLayer& /*layer*/) {}
  virtual void AddToDeferredPass(ParticleLayer& /*layer*/) {}
};
