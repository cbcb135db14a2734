// The engine's animation system: controls (loop, once, backwards, pause, position), the
// normalising mixer's eases and blend, morph weights from clips and from the generated morph
// model, the entity's morphed vertices, and the animation step on the worker pool.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/anim_config.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/threads.h"
#include "tests/render/render_test_support.h"
#include "tests/support/morph_model.h"
#include "tests/support/skinned_model.h"

namespace {

// A one-second clip moving joint 0 along x from 0 to `to`.
eng::AnimationClip Slide(const char* name, float to) {
  eng::AnimationClip clip;
  clip.name = name;
  clip.duration = 1.0f;
  eng::AnimationChannel channel;
  channel.joint = 0;
  channel.times = {0.0f, 1.0f};
  // Two keys of three floats, one for each time: (0, 0, 0) at 0 s and (to, 0, 0) at 1 s. The path
  // keeps its default; the blend test reads translation.x, so these values act as a translation.
  channel.values = {0, 0, 0, to, 0, 0};
  clip.channels.push_back(channel);
  return clip;
}

TEST(AnimControlTest, AdvanceLoopsStopsAtTheEndRunsBackwardsAndPauses) {
  const eng::AnimationClip clip = Slide("slide", 10.0f);  // 1 s
  struct Case {
    const char* what;
    int flags;
    float speed;
    float start;
    float step;
    bool paused;
    float expected;
  };
  // The raw time is start + speed * step, brought back into the clip's 0 to 1 s. Backwards with
  // the loop flag, 0.25 - 0.5 = -0.25 wraps to 0.75; without it, 0.5 - 2 * 1 = -1.5 stops at 0.
  const Case cases[] = {
      {"loop wraps", eng::kAnimPlayLoop, 1.0f, 0.0f, 1.25f, false, 0.25f},
      {"once stops at the end", 0, 1.0f, 0.0f, 1.25f, false, 1.0f},
      {"backwards loop wraps below 0", eng::kAnimPlayLoop, -1.0f, 0.25f, 0.5f, false, 0.75f},
      {"backwards once stops at 0", 0, -2.0f, 0.5f, 1.0f, false, 0.0f},
      {"paused stands", eng::kAnimPlayLoop, 1.0f, 0.5f, 0.3f, true, 0.5f},
      {"speed scales the step", eng::kAnimPlayLoop, 0.5f, 0.0f, 0.5f, false, 0.25f},
  };
  for (const Case& c : cases) {
    eng::SkeletalAnimControl control;
    control.SetSequence(&clip);
    control.SetFlags(c.flags);
    control.SetSpeed(c.speed);
    control.SetCurrentSequenceTime(c.start);
    control.SetPaused(c.paused);
    control.Advance(c.step);
    EXPECT_NEAR(control.GetCurrentSequenceTime(), c.expected, 1e-5f) << c.what;
  }
}

TEST(AnimControlTest, PlayFromStartAndPositionFollowTheSequence) {
  eng::AnimationClip clip = Slide("slide", 10.0f);
  // Two seconds keep a position (a fraction of the clip) apart from a time in seconds: 0.75 * 2 =
  // 1.5 s. With a one-second clip the two would be equal and a mix-up would pass.
  clip.duration = 2.0f;
  eng::SkeletalAnimControl control;
  control.SetSequence(&clip);
  control.SetCurrentSequencePosition(0.75f);
  EXPECT_FLOAT_EQ(control.GetCurrentSequenceTime(), 1.5f);
  control.SetCurrentSequencePosition(3.0f);  // clamped
  EXPECT_FLOAT_EQ(control.GetCurrentSequenceTime(), 2.0f);
  // Paused first, so that the check after Play shows that Play lifts the pause.
  control.SetPaused(true);
  control.Play(true);
  EXPECT_FALSE(control.IsPaused());
  EXPECT_FLOAT_EQ(control.GetCurrentSequenceTime(), 0.0f);
  control.SetSpeed(-1.0f);
  control.Play(true);  // backwards starts at the end
  EXPECT_FLOAT_EQ(control.GetCurrentSequenceTime(), 2.0f);
}

TEST(NormalizeMixerTest, EasesMoveTheWeightOnTheMixerClockAndEndWithoutAnEase) {
  eng::NormalizeMixer mixer;
  // The controls have no sequence, as this test looks at the weights alone. The returned index
  // names the input in later calls.
  const int a = mixer.AddMixerInput(std::make_shared<eng::SkeletalAnimControl>(), 0.0f);
  const int b = mixer.AddMixerInput(std::make_shared<eng::SkeletalAnimControl>(), 1.0f);
  EXPECT_FALSE(mixer.IsEasePending(a));
  mixer.EaseIn(a, 0.4f, false);
  mixer.EaseOut(b, 0.4f, true);
  EXPECT_TRUE(mixer.IsEasePending(a));
  EXPECT_FLOAT_EQ(mixer.GetCurrentEaseValue(a), 0.0f);
  EXPECT_FLOAT_EQ(mixer.GetCurrentEaseValue(b), 1.0f);
  // 0.1 s of a 0.4 s ease is a quarter of the way: a rises to 0.25 and b falls to 0.75.
  mixer.Advance(0.1f);
  EXPECT_NEAR(mixer.GetCurrentEaseValue(a), 0.25f, 1e-5f);
  EXPECT_NEAR(mixer.GetCurrentEaseValue(b), 0.75f, 1e-5f);
  // The steps add up to the full 0.4 s, so the weights must reach their end values and the ease
  // must no longer be pending.
  mixer.Advance(0.3f);
  EXPECT_FLOAT_EQ(mixer.GetCurrentEaseValue(a), 1.0f);
  EXPECT_FLOAT_EQ(mixer.GetCurrentEaseValue(b), 0.0f);
  EXPECT_FALSE(mixer.IsEasePending(a));
  float ease[4];
  mixer.GetEaseParameters(b, ease);
  for (float value : ease) EXPECT_EQ(value, eng::kNoEase);

  // A zero duration switches at once and leaves no ease; an unknown input answers 0.
  mixer.EaseOut(a, 0.0f, true);
  EXPECT_FLOAT_EQ(mixer.GetCurrentEaseValue(a), 0.0f);
  EXPECT_FALSE(mixer.IsEasePending(a));
  EXPECT_FLOAT_EQ(mixer.GetCurrentEaseValue(7), 0.0f);
  EXPECT_FALSE(mixer.IsEasePending(-1));
}

TEST(NormalizeMixerTest, BlendIsNormalisedByTheWeightSum) {
  auto model = testsupport::SkinnedSquareModel(1, 0, 10.0f, 1.0f);
  const eng::AnimationClip left = Slide("left", -10.0f), right = Slide("right", 30.0f);
  struct Case {
    // expectedX is (wa * -10 + wb * 30) / (wa + wb): weights 3 and 1 give (-30 + 30) / 4 = 0, and
    // 0.5 alone gives the full -10. With both weights 0 there is nothing to divide by, and x must
    // come out as 0.
    float wa, wb, expectedX;
  };
  // At time 1 the clips stand at -10 and 30.
  const Case cases[] = {{1.0f, 1.0f, 10.0f}, {3.0f, 1.0f, 0.0f}, {0.5f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    eng::NormalizeMixer mixer;
    for (const eng::AnimationClip* clip : {&left, &right}) {
      auto control = std::make_shared<eng::SkeletalAnimControl>();
      control->SetSequence(clip);
      control->SetCurrentSequenceTime(1.0f);
      mixer.AddMixerInput(control, clip == &left ? c.wa : c.wb);
    }
    std::vector<eng::JointPose> pose;
    mixer.Evaluate(model->GetSkeleton(), pose);
    ASSERT_EQ(pose.size(), 1u);
    EXPECT_NEAR(pose[0].translation.x, c.expectedX, 1e-4f) << c.wa << " " << c.wb;
    // The clips do not turn the joint, so blending must leave a unit rotation whatever the weights
    // are.
    EXPECT_NEAR(pose[0].rotation.w, 1.0f, 1e-5f);
  }
}

// By the checks below, vertex 0 rises 10 in z at full weight and vertex 1 stays where it is.
std::shared_ptr<eng::Model> MorphQuad() { return testsupport::MorphQuadModel(10.0f); }

TEST(AnimConfigTest, VertexAnimationPlaysMorphWeightsOverTimeAndMorphTargetsHoldThem) {
  auto model = MorphQuad();
  eng::ModelEntity entity;
  entity.SetModel(model);
  std::vector<eng::Vertex> vertices;

  auto vertex = eng::AnimConfig::CreateVertexConfig(*model);
  // The control is given a pointer into the model's clip list, so the model has to outlive its
  // use; the local shared_ptr sees to that.
  vertex->AddVertexAnimControl(eng::VertexAnimControl::Create(&model->GetAnimations()[0], eng::kAnimPlayLoop, 1.0f, true), 1.0f);
  entity.SetAnimConfig(vertex);
  EXPECT_TRUE(entity.IsAnimated());
  entity.AdvanceAnimation(0.25f);
  ASSERT_EQ(entity.GetMorphWeights().size(), 1u);
  // A quarter second into the first clip the weight is 0.25, which lifts vertex 0 by 0.25 * 10 =
  // 2.5.
  EXPECT_NEAR(entity.GetMorphWeights()[0], 0.25f, 1e-5f);
  entity.GetMorphedVertices(0, vertices);
  EXPECT_NEAR(vertices[0].position.z, 2.5f, 1e-4f);
  EXPECT_NEAR(vertices[1].position.z, 0.0f, 1e-6f);
  EXPECT_NE(entity.GetDrawBuffer(0), nullptr);

  auto morph = eng::AnimConfig::CreateMorphingConfig(*model);
  morph->AddMorphTarget(&model->GetAnimations()[1], 1.0f);
  entity.SetAnimConfig(morph);
  entity.AdvanceAnimation(5.0f);  // a morph target does not move with time
  entity.GetMorphedVertices(0, vertices);
  EXPECT_NEAR(vertices[0].position.z, 10.0f, 1e-4f);

  // Without a config the weights are dropped and the plain vertices come back. The vector is
  // reused, so the earlier 10 has to be overwritten.
  entity.SetAnimConfig(nullptr);
  EXPECT_TRUE(entity.GetMorphWeights().empty());
  entity.GetMorphedVertices(0, vertices);
  EXPECT_NEAR(vertices[0].position.z, 0.0f, 1e-6f);
}

TEST(AnimConfigTest, SkeletalConfigNeedsASkeletonAndDrivesTheEntityPoseThroughItsMixer) {
  auto plain = MorphQuad();
  EXPECT_EQ(eng::AnimConfig::CreateSkeletalConfig(*plain), nullptr);

  auto model = testsupport::SkinnedSquareModel(1, 0, 10.0f, 4.0f);  // "rise": z 0 to 4 in 1 s
  eng::ModelEntity entity;
  entity.SetModel(model);
  auto config = eng::AnimConfig::CreateSkeletalConfig(*model);
  ASSERT_NE(config, nullptr);
  auto mixer = std::make_shared<eng::NormalizeMixer>();
  auto control = std::make_shared<eng::SkeletalAnimControl>();
  control->SetSequence(&model->GetAnimations()[0]);
  control->SetFlags(eng::kAnimPlayLoop);
  const int input = mixer->AddMixerInput(control, 0.0f);
  config->SetSkeletalAnimInput(mixer);
  entity.SetAnimConfig(config);
  mixer->EaseIn(input, 0.5f, false);
  // One step both finishes the 0.5 s ease and brings the clip to its middle, where z is 2. The
  // input starts at weight 0, so without the ease it would add nothing to the pose.
  entity.AdvanceAnimation(0.5f);
  const std::vector<eng::Mat4>& skin = entity.GetSkinningMatrices();
  ASSERT_EQ(skin.size(), 1u);
  EXPECT_NEAR(skin[0].TransformPoint({0, 0, 0}).z, 2.0f, 1e-4f);
}

TEST(AnimConfigTest, ThreadedConfigurationsAreEvaluatedOnTheWorkerPool) {
  eng::ThreadPool& pool = eng::WorkerThreads();
  // The pool is shared with other code in the process, so its thread count is kept here and put
  // back at the end.
  const int before = pool.GetThreadCount();
  pool.SetThreadCount(2);
  auto model = testsupport::SkinnedSquareModel(1, 0, 10.0f, 4.0f);
  // Declared before the entities, which are built on it, so that it is destroyed after them.
  eng::RenderWorld world;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  for (int i = 0; i < 5; ++i) {
    auto entity = std::make_unique<eng::ModelEntity>(world);
    entity->SetModel(model);
    entity->SetAlwaysAnimate(true);
    auto config = eng::AnimConfig::CreateSkeletalConfig(*model);
    auto control = std::make_shared<eng::SkeletalAnimControl>();
    control->SetSequence(&model->GetAnimations()[0]);
    // Entities 0, 2 and 4 carry the threaded flag, 1 and 3 do not. Each has its own config and
    // control and shares just the model, and both kinds must reach the same pose.
    control->SetFlags(eng::kAnimPlayLoop | (i % 2 == 0 ? eng::kAnimPlayThreaded : 0));
    config->SetSkeletalAnimInput(control);
    entity->SetAnimConfig(config);
    entities.push_back(std::move(entity));
  }
  // The matrices are read straight after this call with no wait, so it may return only when the
  // workers are done. At 0.25 s of the 0 to 4 rise, z is 1.
  EXPECT_EQ(eng::AdvanceAnimations(world, nullptr, 0.25f), 5);
  for (const auto& entity : entities) EXPECT_NEAR(entity->GetSkinningMatrices()[0].TransformPoint({0, 0, 0}).z, 1.0f, 1e-4f);
  pool.SetThreadCount(before);
}

class GeneratedAnimationModels : public ::testing::Test {
 protected:
  // As a member it puts the file manager in place before the test body runs and brings the
  // previous one back when the fixture is destroyed.
  rendertest::ScopedFiles files{{rendertest::BuildMedia()}};
};

TEST_F(GeneratedAnimationModels, MorphModelLoadsItsTargetAndWeightClips) {
  auto box = eng::LoadModel("models/testscene/morphbox.MODEL");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetSequenceType(), 1);
  ASSERT_EQ(box->GetMeshes().size(), 1u);
  const eng::MeshData& mesh = box->GetMeshes()[0];
  ASSERT_EQ(mesh.morphTargets.size(), 1u);
  EXPECT_EQ(mesh.morphTargets[0].positions.size(), mesh.vertices.size());
  const eng::AnimationClip* pulse = box->FindAnimation("pulse");
  const eng::AnimationClip* open = box->FindAnimation("open");
  // An assertion rather than an expectation, since the lines after it dereference both pointers.
  ASSERT_TRUE(pulse && open);
  EXPECT_FLOAT_EQ(pulse->duration, 1.0f);
  EXPECT_FLOAT_EQ(open->duration, 0.0f);
  std::vector<float> weights;
  // AddWeights grows the empty vector to one entry per target. Halfway through its second, the
  // clip stands at full weight.
  pulse->AddWeights(0.5f, 1.0f, weights);
  ASSERT_EQ(weights.size(), 1u);
  EXPECT_FLOAT_EQ(weights[0], 1.0f);
  // At weight 1 the top stands 80 higher (game z is the file's y).
  float top = -1e9f, morphedTop = -1e9f;
  eng::ModelEntity entity;
  entity.SetModel(box);
  auto config = eng::AnimConfig::CreateMorphingConfig(*box);
  config->AddMorphTarget(open, 1.0f);
  entity.SetAnimConfig(config);
  std::vector<eng::Vertex> vertices;
  // No animation step is needed first: the morph target takes effect as soon as the config is set.
  entity.GetMorphedVertices(0, vertices);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    top = std::max(top, mesh.vertices[i].position.z);
    morphedTop = std::max(morphedTop, vertices[i].position.z);
  }
  EXPECT_NEAR(morphedTop - top, 80.0f, 1e-3f);

  auto figure = eng::LoadModel("models/testscene/animfigure.MODEL");
  ASSERT_NE(figure, nullptr);
  EXPECT_TRUE(figure->FindAnimation("idle") && figure->FindAnimation("walk"));
  EXPECT_FLOAT_EQ(figure->FindAnimation("idle")->duration, 2.0f);
}

}  // namespace
