// The animation controller over model entities built in code: skeletal slots on the mixer
// (reuse, choice of the third slot, fade times), play modes, the morph target of a zero-length
// vertex sequence, unbound and mismatched controllers, and the sequence queries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "engine/render/anim_config.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/timer.h"
#include "game/objects/anim_control.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_data_files.h"
#include "tests/support/morph_model.h"
#include "tests/support/skinned_model.h"

namespace {

// A skinned model with clips of the given lengths (named c0, c1, ...).
std::shared_ptr<eng::Model> SkinnedWith(const std::vector<float>& lengths) {
  auto model = testsupport::SkinnedSquareModel(1, 0, 10.0f, 1.0f);
  std::vector<eng::AnimationClip> clips;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    eng::AnimationClip clip = model->GetAnimations().front();
    clip.name = "c" + std::to_string(i);
    clip.duration = lengths[i];
    clip.channels[0].times = {0.0f, lengths[i]};
    clips.push_back(clip);
  }
  model->GetAnimations() = clips;
  return model;
}

std::shared_ptr<eng::Model> Morphing() { return testsupport::MorphQuadModel(5.0f); }

AnimationInfo Entry(int sequence, int kind, int mode = 1, float speed = 1.0f) {
  AnimationInfo info;
  info.mName = BLString(("e" + std::to_string(sequence)).c_str());
  info.mSetIndex = 0;
  info.mSequenceIndex = sequence;
  info.mSequenceType = kind;
  info.mMode = mode;
  info.mSpeed = speed;
  return info;
}

class AnimControlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EAnimControl::SetClock(&clock_);
    zq_animspeed.SetFloat(1.0f);
  }
  void TearDown() override { EAnimControl::SetClock(nullptr); }
  // Moves the clock and the entity's animation on.
  void Step(float seconds) {
    clock_.Advance(seconds);
    entity_.AdvanceAnimation(seconds);
  }
  float Weight(int slot) const {
    return control_.GetMixer()->GetCurrentEaseValue(control_.GetSlots()[static_cast<std::size_t>(slot)].mixerInput);
  }

  eng::ManualClock clock_{100.0};
  eng::ModelEntity entity_;
  EAnimControl control_;
};

TEST_F(AnimControlFixture, SkeletalSetupMakesTwoSlotsOnTheMixer) {
  entity_.SetModel(SkinnedWith({1.0f}));
  control_.Setup(&entity_, false, true);
  ASSERT_TRUE(control_.IsBound());
  ASSERT_EQ(control_.GetSlots().size(), 2u);
  ASSERT_NE(control_.GetMixer(), nullptr);
  EXPECT_EQ(entity_.GetAnimConfig(), control_.GetConfig());
  for (const EAnimControl::Slot& slot : control_.GetSlots()) {
    EXPECT_NE(slot.skeletal, nullptr);
    EXPECT_EQ(slot.control, slot.skeletal.get());
    EXPECT_FLOAT_EQ(control_.GetMixer()->GetCurrentEaseValue(slot.mixerInput), 0.0f);
  }
  EXPECT_FALSE(control_.IsPlaying());

  // Both flags, or none, bind nothing; a model without a skeleton stays unbound.
  EAnimControl both, none, flat;
  both.Setup(&entity_, true, true);
  none.Setup(&entity_, false, false);
  EXPECT_TRUE(both.GetSlots().empty());
  EXPECT_TRUE(none.GetSlots().empty());
  eng::ModelEntity plain;
  plain.SetModel(Morphing());
  flat.SetupSkeletal(&plain);
  EXPECT_TRUE(flat.GetSlots().empty());
  flat.Reset();
  EXPECT_FALSE(flat.IsBound());
}

TEST_F(AnimControlFixture, PlayingOneEntryTwiceReusesItsSlotAndEasesTheOtherOutOnce) {
  entity_.SetModel(SkinnedWith({1.0f, 1.0f}));
  control_.Setup(&entity_, false, true);
  const AnimationInfo a = Entry(0, 2), b = Entry(1, 2);
  control_.Play(&a, true, 0.0f);
  EXPECT_EQ(control_.GetCurrentSlot(), 0);
  Step(0.5f);
  control_.Play(&b, true, 0.0f);
  EXPECT_EQ(control_.GetCurrentSlot(), 1);
  Step(0.2f);  // halfway through the fade
  EXPECT_NEAR(Weight(0), 0.5f, 1e-4f);
  control_.Play(&b, true, 0.0f);  // the same entry again
  EXPECT_EQ(control_.GetCurrentSlot(), 1);
  EXPECT_EQ(control_.FindSlot(&b), 1);
  EXPECT_FLOAT_EQ(control_.GetSlots()[1].control->GetCurrentSequenceTime(), 0.0f);
  EXPECT_FLOAT_EQ(Weight(1), 0.0f);  // eases in again from 0
  EXPECT_TRUE(control_.GetSlots()[0].easedOut);
  // Slot 0 was not told again: its fade out goes on from where it was, not from the start.
  Step(0.1f);
  EXPECT_NEAR(Weight(0), 0.25f, 1e-4f);
  EXPECT_NEAR(Weight(1), 0.25f, 1e-4f);
  EXPECT_TRUE(control_.IsPlaying());
  EXPECT_EQ(control_.GetCurrentAnimation(), &b);
}

TEST_F(AnimControlFixture, ThirdEntryTakesTheSilentSlotElseTheOneStartedEarlier) {
  entity_.SetModel(SkinnedWith({1.0f, 1.0f, 1.0f, 1.0f}));
  const AnimationInfo a = Entry(0, 2), b = Entry(1, 2), c = Entry(2, 2), d = Entry(3, 2);
  struct Case {
    const char* what;
    float waitAfterB;
    int expectedSlot;
  };
  // a plays in slot 0, b in slot 1. Once the fade (0.4 s) is over slot 0 is silent and taken;
  // during the fade both have weight and slot 0, started earlier, is taken.
  const Case cases[] = {{"after the fade", 0.5f, 0}, {"during the fade", 0.1f, 0}};
  for (const Case& cs : cases) {
    control_.Reset();
    control_.Setup(&entity_, false, true);
    control_.Play(&a, true, 0.0f);
    Step(0.5f);
    control_.Play(&b, true, 0.0f);
    Step(cs.waitAfterB);
    if (std::string(cs.what) == "during the fade") {
      ASSERT_GT(Weight(0), EAnimControl::kSilentWeight);
      ASSERT_GT(Weight(1), EAnimControl::kSilentWeight);
    }
    control_.Play(&c, true, 0.0f);
    EXPECT_EQ(control_.GetCurrentSlot(), cs.expectedSlot) << cs.what;
    EXPECT_EQ(control_.FindSlot(&a), -1) << cs.what;
    EXPECT_EQ(control_.FindSlot(&b), 1) << cs.what;
  }
  // Now c (slot 0) started after b (slot 1): a fourth entry during the fade takes slot 1.
  Step(0.1f);
  ASSERT_GT(Weight(0), EAnimControl::kSilentWeight);
  ASSERT_GT(Weight(1), EAnimControl::kSilentWeight);
  control_.Play(&d, true, 0.0f);
  EXPECT_EQ(control_.FindSlot(&d), 1);
  EXPECT_EQ(control_.FindSlot(&c), 0);
}

TEST_F(AnimControlFixture, FadeTimeIsCappedByTheSequenceAndZeroWithoutBlend) {
  struct Case {
    const char* what;
    float length;
    bool blend;
    float checkAt;
    float expectedNew;
  };
  const Case cases[] = {
      {"blend off switches at once", 1.0f, false, 0.0f, 1.0f},
      {"a 0.25 s sequence fades in 0.25 s", 0.25f, true, 0.125f, 0.5f},
      {"a long sequence fades in 0.4 s", 2.0f, true, 0.2f, 0.5f},
  };
  for (const Case& cs : cases) {
    entity_.SetModel(SkinnedWith({2.0f, cs.length}));
    control_.Reset();
    control_.Setup(&entity_, false, true);
    const AnimationInfo a = Entry(0, 2), b = Entry(1, 2, 0);
    control_.Play(&a, false, 0.0f);
    control_.Play(&b, cs.blend, 0.0f);
    Step(cs.checkAt);
    EXPECT_NEAR(Weight(1), cs.expectedNew, 1e-4f) << cs.what;
    EXPECT_NEAR(Weight(0), 1.0f - cs.expectedNew, 1e-4f) << cs.what;
  }
}

TEST_F(AnimControlFixture, ModeZeroPlaysOnceAndOneAndTwoLoopAlike) {
  entity_.SetModel(SkinnedWith({1.0f}));
  for (int mode : {0, 1, 2, 3}) {
    control_.Reset();
    control_.Setup(&entity_, false, true);
    const AnimationInfo entry = Entry(0, 2, mode);
    control_.Play(&entry, false, 0.0f);
    const bool loops = mode == 1 || mode == 2;
    EXPECT_EQ((control_.GetSlots()[0].control->GetFlags() & eng::kAnimPlayLoop) != 0, loops) << mode;
    Step(0.5f);
    EXPECT_TRUE(control_.IsPlaying()) << mode;
    Step(0.75f);
    EXPECT_NEAR(control_.GetSequenceTime(), loops ? 0.25f : 1.0f, 1e-4f) << mode;
    // Played once to its end, the clip holds its last pose and plays no more, so that whoever
    // waits for it goes on; a loop plays on.
    EXPECT_EQ(control_.IsPlaying(), loops) << mode;
    EXPECT_EQ(control_.GetCurrentAnimation() != nullptr, loops) << mode;
  }
  control_.StopLooping();
  EXPECT_EQ(control_.GetSlots()[0].control->GetFlags() & eng::kAnimPlayLoop, 0);
}

TEST_F(AnimControlFixture, SpeedIsScaledByTheAnimationSpeedVariable) {
  entity_.SetModel(SkinnedWith({4.0f}));
  control_.Setup(&entity_, false, true);
  zq_animspeed.SetFloat(2.0f);
  const AnimationInfo entry = Entry(0, 2, 1, 0.5f);
  control_.Play(&entry, false, 0.0f);
  EXPECT_FLOAT_EQ(control_.GetSlots()[0].control->GetSpeed(), 1.0f);
}

TEST_F(AnimControlFixture, VertexSequencesReplaceAtOnceAndAZeroLengthOneBecomesAMorphTarget) {
  entity_.SetModel(Morphing());
  control_.Setup(&entity_, true, false);
  ASSERT_EQ(control_.GetSlots().size(), 1u);
  EXPECT_EQ(control_.GetSlots()[0].mixerInput, 0);
  EXPECT_EQ(control_.GetMixer(), nullptr);
  EXPECT_EQ(entity_.GetAnimConfig(), nullptr);  // nothing made until something plays

  const AnimationInfo pulse = Entry(0, 1), open = Entry(1, 1);
  control_.Play(&pulse, true, 0.5f);
  ASSERT_NE(entity_.GetAnimConfig(), nullptr);
  EXPECT_EQ(entity_.GetAnimConfig()->GetKind(), eng::AnimConfig::Kind::Vertex);
  EXPECT_TRUE(control_.IsPlaying());
  EXPECT_NEAR(entity_.GetMorphWeights().at(0), 0.5f, 1e-5f);
  eng::AnimControl* played = control_.GetSlots()[0].control;
  auto keep = control_.GetSlots()[0].vertex;  // to see what became of it

  control_.Play(&open, true, 0.0f);
  EXPECT_EQ(control_.GetSlots()[0].control, nullptr);
  EXPECT_TRUE(played->IsPaused());
  EXPECT_FALSE(control_.IsPlaying());
  EXPECT_EQ(control_.GetCurrentAnimation(), nullptr);
  ASSERT_NE(entity_.GetAnimConfig(), nullptr);
  EXPECT_EQ(entity_.GetAnimConfig()->GetKind(), eng::AnimConfig::Kind::Morphing);
  EXPECT_FLOAT_EQ(entity_.GetMorphWeights().at(0), 1.0f);
  // Queries of a slot without a control answer their neutral values.
  EXPECT_FLOAT_EQ(control_.GetSequenceLength(), 1.0f);
  EXPECT_FLOAT_EQ(control_.GetSequencePosition(), 0.0f);
  EXPECT_FLOAT_EQ(control_.GetSequenceProgress(), 1.0f);
  EXPECT_FLOAT_EQ(control_.GetElapsedTime(), 0.0f);
}

TEST_F(AnimControlFixture, UnboundOrMismatchedControllersPlayNothing) {
  entity_.SetModel(SkinnedWith({1.0f}));
  const AnimationInfo skeletal = Entry(0, 2);
  control_.Play(&skeletal, true, 0.0f);  // never set up
  EXPECT_FALSE(control_.IsPlaying());
  EXPECT_EQ(entity_.GetAnimConfig(), nullptr);
  EXPECT_EQ(control_.GetCurrentSlot(), -1);

  // A skeletal entry on a controller bound for vertex animation changes nothing.
  control_.SetupVertex(&entity_);
  control_.Play(&skeletal, true, 0.0f);
  EXPECT_EQ(control_.GetSlots()[0].entry, nullptr);
  EXPECT_EQ(control_.GetSlots()[0].control, nullptr);
  EXPECT_FALSE(control_.IsPlaying());

  // An entry whose sequence the model lacks plays nothing.
  control_.Reset();
  control_.Setup(&entity_, false, true);
  const AnimationInfo missing = Entry(5, 2);
  control_.Play(&missing, true, 0.0f);
  EXPECT_EQ(control_.FindSlot(&missing), -1);
  EXPECT_FALSE(control_.IsPlaying());
}

TEST_F(AnimControlFixture, SequenceQueriesFollowTheCurrentControl) {
  entity_.SetModel(SkinnedWith({2.0f}));
  control_.Setup(&entity_, false, true);
  const AnimationInfo forward = Entry(0, 2, 1, 1.0f);
  control_.Play(&forward, false, 0.0f);
  control_.SetSequenceTime(1.5f, true);
  EXPECT_FLOAT_EQ(control_.GetSequencePosition(), 0.75f);
  EXPECT_TRUE(control_.GetSlots()[0].control->IsPaused());
  EXPECT_FALSE(control_.IsPlaying());
  control_.GetSlots()[0].control->SetSpeed(-1.0f);
  EXPECT_FLOAT_EQ(control_.GetSequencePosition(), 0.25f);
  control_.GetSlots()[0].control->SetSpeed(1.0f);
  control_.SetSequenceTime(0.5f, false);
  EXPECT_FALSE(control_.GetSlots()[0].control->IsPaused());
  EXPECT_FLOAT_EQ(control_.GetSequenceLength(), 2.0f);
  clock_.Advance(0.5f);
  EXPECT_NEAR(control_.GetElapsedTime(), 0.5f, 1e-4f);
  EXPECT_NEAR(control_.GetSequenceProgress(), 0.25f, 1e-4f);
  clock_.Advance(10.0f);
  EXPECT_FLOAT_EQ(control_.GetSequenceProgress(), 1.0f);
  control_.SetSequencePosition(0.5f);
  EXPECT_FLOAT_EQ(control_.GetSequenceTime(), 1.0f);

  control_.PauseAll();
  EXPECT_FALSE(control_.IsPlaying());
  control_.ResumeAll();
  EXPECT_TRUE(control_.IsPlaying());
  EXPECT_FLOAT_EQ(control_.GetSequenceTime(), 1.0f);  // plays on from where it stood

  // The start position is a fraction of the sequence.
  const AnimationInfo again = Entry(0, 2, 1, 1.0f);
  control_.Play(&again, false, 0.25f);
  EXPECT_FLOAT_EQ(control_.GetSequenceTime(), 0.5f);
}

}  // namespace
