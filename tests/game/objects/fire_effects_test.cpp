// The particle fire effects of a fire object over emitter files of a fake installation: adding
// and removing slots, which lists run by the temperature, fading out until the particles have
// died, and the extinguishing position.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/particles/particles_test_support.h"

namespace {

class EffectsSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
};

// A plain actor with a box, as the target of the extinguishing position.
class Target : public Actor {
 public:
  Target(const eng::Vec3& min, const eng::Vec3& max) : Actor(AK_OBJECT) { SetBox(min, max); }
};

const char* const kFlame =
    "<birthrate value=\"40\"/><maxparticles count=\"16\"/><lifetime time=\"0.5\" variation=\"0\"/>";

class FireEffectsTest : public ptest::ParticleFixture {
 protected:
  void SetUp() override {
    ptest::ParticleFixture::SetUp();
    WriteEmitter("fire_small", ptest::EffectXml({kFlame}));
    WriteEmitter("fire_large", ptest::EffectXml({kFlame, kFlame}));
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    fire_ = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
    scene_->AddActor(fire_, false);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneGameSession(nullptr);
    ptest::ParticleFixture::TearDown();
  }
  // Particle frames until the fire object's effects have particles (or the deadline passes).
  void RunFrames(int frames) {
    for (int k = 0; k < frames; ++k) manager->Update();
  }

  EffectsSession session_;
  std::unique_ptr<EScene> scene_;
  EFireObject* fire_ = nullptr;
};

TEST_F(FireEffectsTest, SlotsLoadTheirTemplateAndRemovingTheLastClearsTheState) {
  const int templates = manager->GetTemplateCount();
  FireEffectSlot* small = fire_->AddSmallFireEffect("fire_small", {0, 0, 10, 1}, {0, 0, 0, 1});
  EXPECT_EQ(manager->GetTemplateCount(), templates + 1);
  EXPECT_EQ(small->mInstance, nullptr);
  fire_->StartSmallFire();
  EXPECT_EQ(fire_->mSmallFireState, EFireObject::kEffectsRunning);
  ASSERT_NE(small->mInstance, nullptr);
  // A slot added to a running list gets its instance at once; the old one carries on.
  ParticleEffect* first = small->mInstance;
  FireEffectSlot* second = fire_->AddSmallFireEffect("fire_small", {20, 0, 0, 1}, {90, 0, 0, 1});
  EXPECT_EQ(small->mInstance, first);
  EXPECT_FALSE(first->IsFrozen());
  ASSERT_NE(second->mInstance, nullptr);
  EXPECT_EQ(second->mInstance->GetPosition(), (eng::Vec3{20.0f, 0.0f, 0.0f}));
  EXPECT_EQ(manager->GetLiveCount(), 2);

  EXPECT_TRUE(fire_->RemoveSmallFireEffect(small));
  EXPECT_EQ(manager->GetLiveCount(), 1);
  EXPECT_EQ(fire_->mSmallFireState, EFireObject::kEffectsRunning);
  EXPECT_FALSE(fire_->RemoveLargeFireEffect(second));
  EXPECT_TRUE(fire_->RemoveSmallFireEffect(second));
  EXPECT_EQ(fire_->mSmallFireState, EFireObject::kEffectsNone);
  EXPECT_EQ(manager->GetLiveCount(), 0);
}

TEST_F(FireEffectsTest, TemperatureChoosesTheLists) {
  fire_->AddSmallFireEffect("fire_small", {0, 0, 0, 1}, {0, 0, 0, 1});
  fire_->AddLargeFireEffect("fire_large", {0, 0, 0, 1}, {0, 0, 0, 1});
  struct Case {
    float temperature;
    int small;
    int large;
  };
  // Small below 0.9 × maxtemp, both between, the large alone at maxtemp exactly.
  const Case cases[] = {{100.0f, 2, 0}, {185.0f, 2, 2}, {199.0f, 2, 2}, {200.0f, 0, 2}};
  for (const Case& c : cases) {
    fire_->RemoveSmallFireEffects();
    fire_->RemoveLargeFireEffects();
    fire_->mTemperature = c.temperature;
    for (int k = 0; k < 4; ++k) fire_->UpdateEffects();
    EXPECT_EQ(fire_->mSmallFireState, c.small) << c.temperature;
    EXPECT_EQ(fire_->mLargeFireState, c.large) << c.temperature;
  }
  // Reaching maxtemp fades the running small effects out.
  fire_->RemoveLargeFireEffects();
  fire_->StartSmallFire();
  for (int k = 0; k < 2; ++k) fire_->UpdateEffects();
  EXPECT_EQ(fire_->mSmallFireState, EFireObject::kEffectsFading);
  EXPECT_EQ(fire_->mLargeFireState, EFireObject::kEffectsRunning);
  // Falling below 0.9 × maxtemp fades the large effects out.
  fire_->mTemperature = 100.0f;
  fire_->StartSmallFire();
  fire_->UpdateEffects();
  EXPECT_EQ(fire_->mLargeFireState, EFireObject::kEffectsFading);
}

TEST_F(FireEffectsTest, FrozenInstancesAreReleasedOnceTheirParticlesAreGone) {
  fire_->AddSmallFireEffect("fire_small", {0, 0, 0, 1}, {0, 0, 0, 1});
  fire_->StartSmallFire();
  RunFrames(5);
  ASSERT_GT(fire_->CountParticles(), 0);
  fire_->FadeOutSmallFire();
  EXPECT_EQ(fire_->mSmallFireState, EFireObject::kEffectsFading);
  fire_->FadeOutSmallFire();  // particles still alive: kept
  EXPECT_EQ(fire_->mSmallFireState, EFireObject::kEffectsFading);
  EXPECT_EQ(manager->GetLiveCount(), 1);
  for (int k = 0; k < 200 && fire_->CountParticles() > 0; ++k) RunFrames(1);
  ASSERT_EQ(fire_->CountParticles(), 0);
  fire_->FadeOutSmallFire();
  EXPECT_EQ(fire_->mSmallFireState, EFireObject::kEffectsNone);
  EXPECT_EQ(manager->GetLiveCount(), 0);

  // Starting again after a fade-out unfreezes the same instances.
  fire_->StartSmallFire();
  ParticleEffect* instance = fire_->mSmallFires.GetHead()->mValue->mInstance;
  fire_->FadeOutSmallFire();
  EXPECT_TRUE(instance->IsFrozen());
  fire_->StartSmallFire();
  EXPECT_EQ(fire_->mSmallFires.GetHead()->mValue->mInstance, instance);
  EXPECT_FALSE(instance->IsFrozen());
}

TEST_F(FireEffectsTest, InactiveObjectFinishesAfterItsParticles) {
  fire_->AddSmallFireEffect("fire_small", {0, 0, 0, 1}, {0, 0, 0, 1});
  fire_->Ignite();
  fire_->mBurning = true;
  fire_->StartSmallFire();
  RunFrames(5);
  fire_->mEnergy = 0.0f;
  fire_->Update();  // spent: effects frozen
  EXPECT_FALSE(fire_->mActive);
  fire_->Update();
  EXPECT_FALSE(fire_->mFinished);
  for (int k = 0; k < 200 && fire_->CountParticles() > 0; ++k) RunFrames(1);
  fire_->Update();
  EXPECT_TRUE(fire_->mFinished);
  EXPECT_EQ(manager->GetLiveCount(), 0);
}

TEST_F(FireEffectsTest, ExtinguishPosition) {
  eng::Vec4 point;
  EXPECT_EQ(fire_->GetExtinguishPosition(point, nullptr, 28, nullptr).x, 0.0f);
  EXPECT_EQ(point.y, 0.0f);

  // Without running effects: the centre moved by the 2D radius towards the target.
  Target target({990.0f, -10.0f, -10.0f}, {1010.0f, 10.0f, 10.0f});
  eng::Vec4 direction;
  fire_->GetExtinguishPosition(point, &target, 28, &direction);
  EXPECT_NEAR(point.x, std::sqrt(2.0f) * 50.0f, 1e-3f);
  EXPECT_NEAR(direction.x, 1.0f, 1e-6f);

  // Type 28 with running large effects: the one nearest to the target's edge.
  fire_->AddLargeFireEffect("fire_large", {-40, 0, 0, 1}, {0, 0, 0, 1});
  fire_->AddLargeFireEffect("fire_large", {0, 40, 0, 1}, {0, 0, 0, 1});
  fire_->AddLargeFireEffect("fire_large", {40, 0, 0, 1}, {0, 0, 0, 1});
  fire_->AddSmallFireEffect("fire_small", {45, 0, 0, 1}, {0, 0, 0, 1});
  fire_->StartLargeFire();
  fire_->StartSmallFire();
  fire_->GetExtinguishPosition(point, &target, 28, &direction);
  EXPECT_FLOAT_EQ(point.x, 40.0f);
  EXPECT_FLOAT_EQ(point.y, 0.0f);
  // Other approach types keep the plain point.
  fire_->GetExtinguishPosition(point, &target, 26, nullptr);
  EXPECT_NEAR(point.x, std::sqrt(2.0f) * 50.0f, 1e-3f);
  // Frozen large effects leave the small ones.
  fire_->FadeOutLargeFire();
  fire_->GetExtinguishPosition(point, &target, 28, nullptr);
  EXPECT_FLOAT_EQ(point.x, 45.0f);
}

}  // namespace
