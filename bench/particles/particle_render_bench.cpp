// The vertex fill of one full layer (16384 camera-facing particles) per iteration, plain and
// lit layouts, spinning or not, against a reference loop that only copies each particle's
// centre into its four vertices: the fill should stay within a small factor of that one pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "particles/effect_desc.h"
#include "particles/particle_layer.h"
#include "particles/particle_render.h"
#include "bench/support/folder_main.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace particle_render_bench {

namespace {

struct Scene {
  std::vector<Particle> particles;
  std::vector<Particle*> live;
  std::vector<uint8_t> vertices;

  explicit Scene(int count) : particles(static_cast<size_t>(count)), vertices(static_cast<size_t>(count) * 4 * 56) {
    for (int i = 0; i < count; ++i) {
      Particle& p = particles[static_cast<size_t>(i)];
      p.mAlive = 1;
      p.mPosition = {static_cast<float>(i % 128) * 10.0f, static_cast<float>(i / 128) * 10.0f, 5.0f, 1.0f};
      p.mSize = 8.0f + static_cast<float>(i % 7);
      p.mAngle = 0.01f * static_cast<float>(i);
      p.mUB = 1.0f;
      p.mVB = 1.0f;
      live.push_back(&p);
    }
  }
};

void BM_FillParticleQuads(benchmark::State& state) {
  Scene scene(kParticleMaxSlots);
  const auto layout = state.range(0) != 0 ? ParticleVertexLayout::Lit : ParticleVertexLayout::Plain;
  const bool rotate = state.range(1) != 0;
  const ParticleBasis basis = ComputeParticleBasis(0, eng::RotationZ(0.3f), eng::Mat3{});
  for (auto _ : state) {
    const int quads =
        FillParticleQuads(layout, basis, false, rotate, scene.live.data(), kParticleMaxSlots, scene.vertices.data());
    benchmark::DoNotOptimize(quads);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kParticleMaxSlots);
}
BENCHMARK(BM_FillParticleQuads)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"lit", "spin"});

// Reference: one pass that writes only the centre into the four plain vertices.
void BM_ReferenceCentreCopy(benchmark::State& state) {
  Scene scene(kParticleMaxSlots);
  for (auto _ : state) {
    auto* out = reinterpret_cast<ParticleVertex*>(scene.vertices.data());
    for (Particle* p : scene.live) {
      for (int k = 0; k < 4; ++k) {
        out->x = p->mPosition.x;
        out->y = p->mPosition.y;
        out->z = p->mPosition.z;
        ++out;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kParticleMaxSlots);
}
BENCHMARK(BM_ReferenceCentreCopy);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  return benchratio::Run(argc, argv, {
      {"quad fill / centre copy", "BM_FillParticleQuads/lit:0/spin:0", "BM_ReferenceCentreCopy",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
      {"quad fill, lit / centre copy", "BM_FillParticleQuads/lit:1/spin:0", "BM_ReferenceCentreCopy",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
      {"quad fill, spinning / centre copy", "BM_FillParticleQuads/lit:0/spin:1", "BM_ReferenceCentreCopy",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
      {"quad fill, lit, spinning / centre copy", "BM_FillParticleQuads/lit:1/spin:1", "BM_ReferenceCentreCopy",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
  });
}

}  // namespace particle_render_bench
