// 200 skinned figures of 13 joints evaluated each frame: blending two clips through the
// normalising mixer (the animation controller's two slots, both with weight) against the same
// figures playing one clip straight, without a mixer. Both sides advance the clips and compute
// the skinning matrices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "engine/render/anim_config.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "tests/support/skinned_model.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace animation_bench {

namespace {

constexpr int kFigures = 200;
constexpr int kJoints = 13;
constexpr float kFrame = 1.0f / 60.0f;

// A clip turning every joint about its own axis with five keys over `duration` seconds.
eng::AnimationClip Swing(const char* name, float degrees, float duration) {
  eng::AnimationClip clip;
  clip.name = name;
  clip.duration = duration;
  for (int j = 0; j < kJoints; ++j) {
    eng::AnimationChannel channel;
    channel.joint = j;
    channel.path = eng::AnimationChannel::Path::Rotation;
    for (int k = 0; k < 5; ++k) {
      channel.times.push_back(duration * static_cast<float>(k) / 4.0f);
      const float a = degrees * std::sin(static_cast<float>(k + j) * 1.5708f) * 0.0174533f * 0.5f;
      channel.values.insert(channel.values.end(), {std::sin(a), 0.0f, 0.0f, std::cos(a)});
    }
    clip.channels.push_back(channel);
  }
  return clip;
}

std::shared_ptr<eng::Model> Figure() {
  auto model = testsupport::SkinnedSquareModel(kJoints, 5, 40.0f, 1.0f);
  model->GetAnimations() = {Swing("idle", 6.0f, 2.0f), Swing("walk", 30.0f, 1.0f)};
  return model;
}

struct Figures {
  eng::RenderWorld world;
  std::shared_ptr<eng::Model> model = Figure();
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;

  // With a mixer: both clips with weight, as halfway through a blend.
  void MakeMixed(float walkWeight) {
    for (int i = 0; i < kFigures; ++i) {
      auto entity = std::make_unique<eng::ModelEntity>(world);
      entity->SetModel(model);
      auto config = eng::AnimConfig::CreateSkeletalConfig(*model);
      auto mixer = std::make_shared<eng::NormalizeMixer>();
      for (int clip = 0; clip < 2; ++clip) {
        auto control = std::make_shared<eng::SkeletalAnimControl>();
        control->SetSequence(&model->GetAnimations()[static_cast<std::size_t>(clip)]);
        control->SetFlags(eng::kAnimPlayLoop);
        mixer->AddMixerInput(control, clip == 1 ? walkWeight : 1.0f - walkWeight);
      }
      config->SetSkeletalAnimInput(mixer);
      entity->SetAnimConfig(config);
      entities.push_back(std::move(entity));
    }
  }
  // Without a mixer: the walk alone.
  void MakeSingle() {
    for (int i = 0; i < kFigures; ++i) {
      auto entity = std::make_unique<eng::ModelEntity>(world);
      entity->SetModel(model);
      entity->SetAnimation("walk");
      entities.push_back(std::move(entity));
    }
  }
  float Step() {
    float sum = 0.0f;
    for (auto& entity : entities) {
      entity->AdvanceAnimation(kFrame);
      sum += entity->GetSkinningMatrices()[5].m[7];
    }
    return sum;
  }
};

void BM_TwoSlotBlend(benchmark::State& state) {
  Figures figures;
  figures.MakeMixed(0.5f);
  for (auto _ : state) benchmark::DoNotOptimize(figures.Step());
  state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_TwoSlotBlend);

void BM_SingleClip(benchmark::State& state) {
  Figures figures;
  figures.MakeSingle();
  for (auto _ : state) benchmark::DoNotOptimize(figures.Step());
  state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_SingleClip);

// The mixer with all weight on the walk gives the single clip's pose.
bool SamePose() {
  Figures mixed, single;
  mixed.MakeMixed(1.0f);
  single.MakeSingle();
  for (int frame = 0; frame < 10; ++frame) {
    mixed.Step();
    single.Step();
  }
  const auto& a = mixed.entities[0]->GetSkinningMatrices();
  const auto& b = single.entities[0]->GetSkinningMatrices();
  if (a.size() != b.size()) return false;
  for (std::size_t j = 0; j < a.size(); ++j)
    for (int k = 0; k < 16; ++k)
      if (std::fabs(a[j].m[k] - b[j].m[k]) > 1e-4f) return false;
  return true;
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SamePose(), "a mixer with one weighted input poses like the clip alone");
  // Two clips sampled and blended against one sampled: about twice the work.
  return benchratio::Run(argc, argv,
                         {{"200 figures, two-slot blend / one clip without mixer", "BM_TwoSlotBlend", "BM_SingleClip",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 3.0}});
}

}  // namespace animation_bench
