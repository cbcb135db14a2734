// The particle update of a busy scene: 200 effects of three layers with 100 live particles each,
// advanced one 60 Hz frame per iteration. Reports the time per particle.
#include <benchmark/benchmark.h>

#include <chrono>

#include "particles/effect_template.h"
#include "particles/particle_effect.h"
#include "particles/particle_host.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"
#include "bench/support/folder_main.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace particles_bench {

namespace {

constexpr int kEffects = 200;
constexpr int kLayers = 3;
constexpr int kParticles = 100;

class FrameHost : public ParticleHost {
 public:
  float GetFrameTime() override { return 1.0f / 60.0f; }
};

// Continuous layers that start full (100 particles in flight) and keep about as many alive.
void FillTemplate(ParticleEffectTemplate& effectTemplate) {
  for (int i = 0; i < kLayers; ++i) {
    ParticleEffectDesc* d = effectTemplate.AddLayer();
    d->mMaxParticles = kParticles;
    d->mLifetime = 2.0f;
    d->mLifetimeVariation = 0.0f;
    d->mBirthRate = kParticles / d->mLifetime;
    d->mFullInit = true;
    d->mRadius = {20.0f, 20.0f, 5.0f};
    d->mGravity = {0.0f, 0.0f, -30.0f};
    d->mRotation = i == 1;
    d->mDistort = i == 2;
    d->mAnimationMode = i == 0 ? kParticleAnimLoop : kParticleAnimNone;
    d->mSubdivisionU = 4;
    d->mSubdivisionV = 4;
    d->mFrameCount = 16;
  }
}

void BM_UpdateParticles(benchmark::State& state) {
  ParticleSeedRandom(7);
  FrameHost host;
  ParticleManager* manager = ParticleManager::Create();
  manager->SetHost(&host);
  manager->Init();
  ParticleEffectTemplate effectTemplate("bench");
  FillTemplate(effectTemplate);
  for (int i = 0; i < kEffects; ++i) {
    ParticleEffect* effect = manager->CreateEffectFromTemplate(&effectTemplate);
    effect->SetPosition({static_cast<float>(i % 20) * 200.0f, static_cast<float>(i / 20) * 200.0f, 0.0f});
  }
  manager->Update();

  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    manager->Update();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  const double particles = static_cast<double>(kEffects) * kLayers * kParticles;
  state.SetItemsProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * particles));
  state.counters["ns_per_particle"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * particles);
  manager->DestroyAll();
  ParticleManager::Destroy();
}
BENCHMARK(BM_UpdateParticles)->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  return benchratio::Run(argc, argv, {});
}

}  // namespace particles_bench
