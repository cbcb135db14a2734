// The layer simulation and the effect instance, seeded: emission, recycling, delays, pre-fill,
// bounces, time scale, freeze and stop, detail levels, culling, placement, child effects,
// lights and the routing of layers to the render passes.
#include <atomic>
#include <cmath>
#include <set>

#include "particles_test_support.h"
#include "tests/support/address_sanitizer.h"

#if ZUN_TEST_ADDRESS_SANITIZER
// The sanitizer runtime calls these hooks on every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                          void (*freeHook)(const volatile void*));
#endif

using namespace ptest;

namespace {

// Drives a particle manager frame by frame through a fake host and checks slots, ages, masks and
// counters after each step. A test fills a descriptor, turns it into a template and an effect
// through Create, then calls Run or Update and reads the layer back. Time passes through those
// updates, 0.1 s each unless a test changes host.frameTime, so lifetimes and delays translate into
// frame counts. The host's fields (visible, timeScale, trace, deferred, haze) are the levers and
// its counters the evidence. The two atomics serve the allocation test at the end, which counts
// heap use in a window it opens and closes itself.
std::atomic<bool> gCounting{false};
// Meaningful only for the window in which gCounting is true; it has to be zeroed before a new
// window opens.
std::atomic<int> gAllocations{0};

// Runs inside the allocator, so it must not allocate itself or it would call itself again. It does
// nothing but touch two atomics, which also keeps the count correct if another thread allocates.
// The attribute silences the unused warning in builds without the sanitizer, where nothing
// installs it.
[[maybe_unused]] void CountAllocation(const volatile void*, std::size_t) {
  if (gCounting.load()) gAllocations.fetch_add(1);
}
// Fills the second argument of the hook installer, which takes a pair; releases do not matter to
// the count.
[[maybe_unused]] void IgnoreRelease(const volatile void*) {}

// Adds short helpers to the fixture. Effects made here belong to the manager and their templates
// to the fixture's list, so a test may drop the pointers; it calls ReleaseEffect when an old
// effect would disturb a later check.
class SimulationTest : public ParticleFixture {
 protected:
  // MakeTemplate copies the descriptor into a new template, so a caller may change the same
  // descriptor and pass it again for the next effect without altering the earlier one.
  ParticleEffect* Create(const ParticleEffectDesc& desc) {
    return manager->CreateEffectFromTemplate(MakeTemplate(desc));
  }
  // Updates the whole manager, so every effect a test has created and not released takes part, not
  // just the latest one.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) manager->Update();
  }
  // Catches NaN and infinity, which float division by zero produces without any trap. The w
  // component is not looked at.
  static bool Finite(const eng::Vec4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

TEST_F(SimulationTest, OneShotLayerEmitsItsFiftySlotsOnceThenFinishes) {
  ParticleEffectDesc d = PlainDesc();
  d.mType = kParticleOneShot;
  d.mBirthRate = 100.0f;
  d.mMaxParticles = 50;
  d.mLifetime = 1.0f;
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);

  // 10 particles per frame of 0.1 s, at most one per free slot.
  for (int frame = 1; frame <= 5; ++frame) {
    // Birth rate 100 per second times 0.1 s gives 10 births a frame, so the counts go 10, 20, 30,
    // 40, 50 and the slots are full after frame 5.
    manager->Update();
    EXPECT_EQ(Alive(*layer), 10 * frame);
  }
  int finishedAt = 0;
  for (int frame = 6; frame <= 40 && finishedAt == 0; ++frame) {
    manager->Update();
    // Alive looks at mAlive and not at mExpired. In a one-shot layer an expired particle keeps its
    // slot marked, so the count stays at 50 right up to the finishing frame instead of falling to
    // 0.
    EXPECT_EQ(Alive(*layer), 50) << "frame " << frame;  // no slot is used twice
    if (effect->HasFinishedFlag()) finishedAt = frame;
  }
  // The last particles were born in frame 5 and live 1 s; the layer stops once they expired and
  // reports it on the update after.
  EXPECT_GE(finishedAt, 16);
  // Ten frames of life after frame 5 end at frame 15. The range of three frames leaves room for
  // the later report and for 0.1 not being exact in binary, which can move an expiry by a frame.
  EXPECT_LE(finishedAt, 18);
  EXPECT_TRUE(layer->IsStopped());
  EXPECT_TRUE(effect->IsFinished());
  EXPECT_EQ(effect->GetRenderedCount(), 0);
  EXPECT_EQ(layer->GetRenderMask(), 0u);
  // A finished effect stays in the manager's count until it is released, which is what keeps the
  // effect and layer pointers usable in the checks above.
  EXPECT_EQ(manager->GetLiveCount(), 1);  // no auto-release asked for
}

TEST_F(SimulationTest, ContinuousLayerRecyclesExpiredSlotsAndNeverStops) {
  ParticleEffectDesc d = PlainDesc();
  d.mType = kParticleContinuous;
  d.mBirthRate = 100.0f;
  d.mMaxParticles = 50;
  d.mLifetime = 0.5f;
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);
  int recycled = 0;
  // Remembers for each slot whether it held an expired particle after the previous frame, as a
  // recycling shows only as a change between two frames.
  std::vector<bool> expired(50, false);
  for (int frame = 0; frame < 100; ++frame) {
    manager->Update();
    ASSERT_FALSE(layer->IsStopped());
    ASSERT_LE(Alive(*layer), 50);
    for (int i = 0; i < 50; ++i) {
      const Particle& p = layer->GetParticle(i);
      // A slot counts as recycled when it was expired last frame and is now either reborn or
      // cleared. The old state has to be read before the next line overwrites it.
      if (expired[i] && !(p.mAlive && p.mExpired)) ++recycled;
      expired[i] = p.mAlive && p.mExpired;
    }
  }
  // More than 50 changes over 50 slots means at least one slot was used again more than once. The
  // run covers 10 s, twenty times the 0.5 s lifetime, so there is ample time for it.
  EXPECT_GT(recycled, 50);
  EXPECT_GT(Alive(*layer), 0);
  EXPECT_GT(effect->GetRenderedCount(), 0);
  EXPECT_FALSE(effect->HasFinishedFlag());
  EXPECT_FALSE(effect->IsFinished());
}

TEST_F(SimulationTest, StartDelayHoldsTheLayerBack) {
  ParticleEffectDesc d = PlainDesc();
  d.mStartDelay = 2.0f;
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);
  // Nineteen frames make 1.9 s, just short of the 2 s delay; the three frames after the loop reach
  // 2.2 s and so pass it with a margin for rounding.
  for (int frame = 1; frame <= 19; ++frame) {
    manager->Update();
    ASSERT_EQ(Alive(*layer), 0) << "frame " << frame;
    // Emission credit must not build up during the delay, or the layer would release a burst of
    // saved-up particles the moment the delay ends.
    ASSERT_FLOAT_EQ(layer->GetCredit(), 0.0f);
    ASSERT_FALSE(layer->WasShownThisFrame());
  }
  Run(3);
  EXPECT_GT(Alive(*layer), 0);
  // A restart without full init waits again.
  effect->Restart();
  EXPECT_FLOAT_EQ(layer->GetAge(), 0.0f);
  // A copy and not a reference, because a reference would follow the slot and the comparison below
  // would hold whatever happened.
  const Particle first = layer->GetParticle(0);
  // Half a second lies well within the renewed 2 s delay. The old particles are still in their
  // slots, so an unchanged age shows that the delay holds back their movement as well as new
  // births.
  Run(5);
  EXPECT_EQ(layer->GetParticle(0).mAge, first.mAge);  // nothing moves during the delay
}

TEST_F(SimulationTest, FullInitStartsWithTwentyFiveParticlesOfRandomAge) {
  ParticleEffectDesc d = PlainDesc();
  d.mFullInit = true;
  d.mLifetime = 2.0f;
  d.mLifetimeVariation = 1.0f;
  d.mBirthRate = 10.0f;
  d.mMaxParticles = 50;
  // With no time passing, the update adds neither age nor births of its own, so the count and the
  // ages checked below come from the pre-fill alone.
  host.frameTime = 0.0f;
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);
  manager->Update();
  EXPECT_EQ(Alive(*layer), 25);
  EXPECT_EQ(layer->GetLiveCount(), 25);
  EXPECT_EQ(layer->GetRenderedCount(), 25);
  // A set drops equal values, so its size tells how many different ages there are. Asking for more
  // than 20 out of 25 tolerates a few coincidences but fails if the particles share one age.
  std::set<float> ages;
  for (int i = 0; i < 25; ++i) {
    const Particle& p = layer->GetParticle(i);
    EXPECT_GE(p.mAge, 0.0f);
    // The lifetime variation gives particles different lifetimes, so each age is held against the
    // particle's own lifetime and not against the descriptor's 2 s.
    EXPECT_LE(p.mAge, p.mLifetime);
    EXPECT_TRUE(Finite(p.mPosition));
    ages.insert(p.mAge);
  }
  EXPECT_GT(ages.size(), 20u);
  for (int i = 25; i < 50; ++i) EXPECT_FALSE(layer->GetParticle(i).mAlive);
}

TEST_F(SimulationTest, BounceReflectsTheDirectionAndKeepsThirtyPercent) {
  // With an upward normal the reflection flips z, and the result is scaled by 0.3. The second
  // direction is first brought to unit length: (1, 0, -1) becomes (0.707, 0, -0.707), reflects to
  // (0.707, 0, 0.707) and ends as (0.212, 0, 0.212).
  const struct {
    eng::Vec3 direction;
    eng::Vec3 expected;
  } cases[] = {
      {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.3f}},
      {{1.0f, 0.0f, -1.0f}, {0.3f * 0.70710678f, 0.0f, 0.3f * 0.70710678f}},
  };
  // A floor at z = 0: a move that ends below it is a hit, and the normal points straight up. The
  // normal is written even on a miss, so the return value alone decides.
  host.trace = [](const eng::Vec3&, const eng::Vec3& end, eng::Vec3& normal) {
    normal = {0.0f, 0.0f, 1.0f};
    return end.z < 0.0f;
  };
  for (const auto& c : cases) {
    ParticleEffectDesc d = PlainDesc();
    d.mDirection = c.direction;
    d.mCollision = 1;
    d.mLifetime = 10.0f;
    d.mBirthRate = 10.0f;
    // One slot makes sure that particle 0 is the one that was emitted and bounced; 10 births per
    // second give exactly one in the first frame.
    d.mMaxParticles = 1;
    ParticleEffect* effect = Create(d);
    effect->SetPosition({0.0f, 0.0f, 5.0f});
    manager->Update();  // emits
    // Speed 100 for 0.1 s moves the particle 10 units. Straight down that is from z = 5 to -5, and
    // on the diagonal 7.07 units down to about -2.07, so both cases cross the floor in this single
    // step.
    manager->Update();  // falls 10 units through the ground
    const Particle& p = effect->GetLayer(0)->GetParticle(0);
    EXPECT_NEAR(p.mDirection.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(p.mDirection.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(p.mDirection.z, c.expected.z, 1e-5f);
    EXPECT_LT(p.mPosition.z, 0.0f);  // the position is not corrected
    // The host remembers the masks of the last trace. Releasing the effect keeps it from tracing
    // in later rounds and overwriting the masks of the kind under test.
    manager->ReleaseEffect(effect);
  }
  // These are the masks for collision kind 1, which both cases above use; kinds 2 and 3 follow in
  // the table.
  EXPECT_EQ(host.firstMask, 0u);
  EXPECT_EQ(host.secondMask, 0xFFFFFFFFu);

  // The trace kinds pass their masks.
  const struct {
    int kind;
    uint32_t first, second;
  } kinds[] = {{2, 0xFFFFFFFFu, 0u}, {3, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const auto& k : kinds) {
    ParticleEffectDesc d = PlainDesc();
    d.mCollision = k.kind;
    d.mMaxParticles = 1;
    ParticleEffect* effect = Create(d);
    Run(2);
    EXPECT_EQ(host.firstMask, k.first) << k.kind;
    EXPECT_EQ(host.secondMask, k.second) << k.kind;
    manager->ReleaseEffect(effect);
  }

  // No collision, no trace.
  const int traces = host.traces;
  ParticleEffectDesc d = PlainDesc();
  Create(d);
  Run(3);
  EXPECT_EQ(host.traces, traces);
}

TEST_F(SimulationTest, TimeScaleZeroFreezesMotionAndKeepsParticlesDrawn) {
  ParticleEffectDesc d = PlainDesc();
  // Gravity makes the check stronger: if time leaked through, the z coordinates would change
  // through acceleration as well as speed.
  d.mGravity = {0.0f, 0.0f, -50.0f};
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);
  Run(10);
  const int rendered = layer->GetRenderedCount();
  ASSERT_GT(rendered, 0);
  // Full copies of the particles, taken before time stops, since the layer goes on using the same
  // slots.
  std::vector<Particle> before(layer->GetSlotCount());
  for (int i = 0; i < layer->GetSlotCount(); ++i) before[i] = layer->GetParticle(i);
  // The host still reports 0.1 s per frame, so it is the scale and not a missing frame time that
  // holds the particles.
  host.timeScale = 0.0f;
  Run(10);
  for (int i = 0; i < layer->GetSlotCount(); ++i) {
    const Particle& p = layer->GetParticle(i);
    EXPECT_EQ(p.mAlive, before[i].mAlive);
    EXPECT_EQ(p.mAge, before[i].mAge);
    EXPECT_EQ(p.mPosition.z, before[i].mPosition.z);
  }
  EXPECT_EQ(layer->GetRenderedCount(), rendered);
  EXPECT_TRUE(layer->WasShownThisFrame());
  EXPECT_NE(layer->GetRenderMask(), 0u);
}

TEST_F(SimulationTest, FrozenEffectFinishesWhenItsLastParticleExpires) {
  ParticleEffectDesc d = PlainDesc();
  d.mLifetime = 0.5f;
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);
  Run(10);
  effect->Freeze();
  EXPECT_TRUE(effect->IsFrozen());
  EXPECT_TRUE(layer->IsFrozen());
  // Serves as a ceiling that is lowered each frame: the count may stay or fall, and one new birth
  // that raised it would fail the check.
  int alive = Alive(*layer);
  int frames = 0;
  // The limit of 50 frames ends the loop if the flag never comes, so a broken freeze shows as a
  // failed check and not as a hanging test.
  while (!effect->HasFinishedFlag() && frames < 50) {
    manager->Update();
    EXPECT_LE(Alive(*layer), alive);  // nothing new is emitted
    alive = Alive(*layer);
    ++frames;
  }
  EXPECT_TRUE(effect->HasFinishedFlag());
  // The youngest particle at the freeze has 0.5 s to live, which is 5 frames; up to 3 more are
  // allowed for rounding and for the flag being raised on a later update.
  EXPECT_LE(frames, 8);
  EXPECT_TRUE(layer->IsStopped());
  EXPECT_TRUE(effect->IsFinished());

  // Unfreezing clears the finished flag; the stopped layer stays stopped until a restart.
  effect->Unfreeze();
  EXPECT_FALSE(effect->HasFinishedFlag());
  EXPECT_FALSE(layer->IsFrozen());
  // The flag is worked out again on each update from the state of the layers, so clearing it does
  // not revive an effect whose only layer has stopped.
  manager->Update();
  EXPECT_TRUE(effect->HasFinishedFlag());
  effect->Restart();
  Run(3);
  EXPECT_FALSE(effect->HasFinishedFlag());
  EXPECT_GT(Alive(*layer), 0);
}

// The live list follows the slots on every update, whether the layer is drawn or not: a frozen
// effect out of view (every effect of a game without a view) has no live particle once its last
// particle expired, so a fading fire that waits for its live count to reach 0 ends.
TEST_F(SimulationTest, ExpiredParticlesLeaveTheLiveListInViewOrNot) {
  for (const bool visible : {true, false}) {
    SCOPED_TRACE(visible ? "in view" : "out of view");
    // The second round follows a round that may have changed visibility, and both must start in
    // view so that particles exist before the view is taken away.
    host.visible = true;
    ParticleEffectDesc d = PlainDesc();
    d.mLifetime = 0.5f;
    ParticleEffect* effect = Create(d);
    ParticleLayer* layer = effect->GetLayer(0);
    Run(10);
    EXPECT_GT(effect->CountLiveParticles(), 0);
    host.visible = visible;
    effect->Freeze();
    for (int frames = 0; !effect->HasFinishedFlag() && frames < 50; ++frames) {
      manager->Update();
      // Recounted from the slots each frame as the reference for GetLiveCount. Unlike Alive, it
      // leaves out slots that are marked alive but already expired.
      int unexpired = 0;
      for (int i = 0; i < layer->GetSlotCount(); ++i)
        if (layer->GetParticle(i).mAlive && !layer->GetParticle(i).mExpired) ++unexpired;
      EXPECT_EQ(layer->GetLiveCount(), unexpired);
    }
    EXPECT_TRUE(effect->HasFinishedFlag());
    EXPECT_EQ(Alive(*layer), 0);
    EXPECT_EQ(effect->CountLiveParticles(), 0);
  }
  host.visible = true;
}

TEST_F(SimulationTest, FreezingBeforeTheFirstUpdateStopsAtOnce) {
  ParticleEffect* effect = Create(PlainDesc());
  // Freezing starts a layer that has not yet been updated. With no particle to wait for, the next
  // update can finish the effect straight away.
  effect->Freeze();
  EXPECT_TRUE(effect->GetLayer(0)->IsStarted());
  manager->Update();
  EXPECT_TRUE(effect->HasFinishedFlag());
  EXPECT_EQ(Alive(*effect->GetLayer(0)), 0);
}

TEST_F(SimulationTest, StoppedEffectsFinishAtTheNextUpdate) {
  const struct {
    const char* name;
    int type;
    bool restart;
    // Separates two questions. IsFinished can turn true inside Stop, as it does for a one-shot
    // that does not restart itself, while the finished flag is raised by the next update for all
    // three kinds.
    bool finishedBeforeUpdate;
  } cases[] = {
      {"continuous", kParticleContinuous, false, false},
      {"one-shot", kParticleOneShot, false, true},
      {"self-restarting one-shot", kParticleOneShot, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleEffectDesc d = PlainDesc();
    d.mType = c.type;
    d.mRestart = c.restart;
    d.mRestartDelay = 1.0f;
    ParticleEffect* effect = Create(d);
    Run(5);
    // Something has to be drawn before the stop, or the count of 0 checked after it would prove
    // nothing.
    ASSERT_GT(effect->GetRenderedCount(), 0);
    effect->Stop();
    EXPECT_EQ(effect->IsFinished(), c.finishedBeforeUpdate);
    EXPECT_FALSE(effect->HasFinishedFlag());
    manager->Update();
    EXPECT_TRUE(effect->HasFinishedFlag());
    EXPECT_EQ(effect->GetRenderedCount(), 0);
    EXPECT_EQ(effect->GetLayer(0)->GetRenderMask(), 0u);
    manager->ReleaseEffect(effect);
  }
}

TEST_F(SimulationTest, ResetAndRestartRunAFinishedEffectAgain) {
  ParticleEffectDesc d = PlainDesc();
  d.mType = kParticleOneShot;
  d.mMaxParticles = 5;
  d.mLifetime = 0.3f;
  ParticleEffect* effect = Create(d);
  // Two seconds, far longer than the 0.3 s lifetime, so the effect has certainly run out before
  // Reset is tried.
  Run(20);
  ASSERT_TRUE(effect->HasFinishedFlag());
  effect->Reset();
  EXPECT_FALSE(effect->HasFinishedFlag());
  // Reset empties the slots at once, without waiting for an update. Without that the later check
  // for living particles could pass on leftovers of the first run.
  EXPECT_EQ(Alive(*effect->GetLayer(0)), 0);
  Run(2);
  EXPECT_GT(Alive(*effect->GetLayer(0)), 0);
}

TEST_F(SimulationTest, SelfRestartingOneShotRunsAgainAfterItsPause) {
  ParticleEffectDesc d = PlainDesc();
  d.mType = kParticleOneShot;
  d.mMaxParticles = 5;
  d.mLifetime = 0.2f;
  d.mRestart = true;
  d.mRestartDelay = 1.0f;
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);
  int restarts = 0;
  float previous = layer->GetRestartCountdown();
  for (int frame = 0; frame < 60; ++frame) {
    manager->Update();
    // A countdown otherwise falls or stands still, so a rise means it was loaded again, which
    // marks one restart. Comparing with the previous frame catches this without knowing the exact
    // frame.
    if (layer->GetRestartCountdown() > previous) ++restarts;
    previous = layer->GetRestartCountdown();
  }
  // Sixty frames are 6 s. A cycle takes the 0.2 s lifetime and the 1 s pause plus the time to
  // emit, so four cycles fit with some time to spare.
  EXPECT_GE(restarts, 4);
  EXPECT_FALSE(effect->HasFinishedFlag());
  EXPECT_FALSE(effect->IsFinished());
}

TEST_F(SimulationTest, DetailLevelsHideAndShowLayers) {
  // The steps are uneven: settings 0 to 2 share level 1, 3 gives level 2, and 4 and 5 give level
  // 4. Values outside the range, here 6 and -1, fall back to level 1.
  const struct {
    int setting, level;
  } settings[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 4}, {5, 4}, {6, 1}, {-1, 1}};
  for (const auto& s : settings) EXPECT_EQ(ParticleManager::DetailLevelFromSetting(s.setting), s.level) << s.setting;

  start_effectdetail.SetInt(3);
  // The fixture's SetUp already ran Init with setting 0; the new setting reaches the manager
  // through this second call.
  manager->Init();
  EXPECT_EQ(manager->GetDetailLevel(), 2);

  ParticleEffectDesc low = PlainDesc();
  ParticleEffectDesc high = PlainDesc();
  // Detail 3 lies between the two levels used below, so the layer is hidden at level 2 and shown
  // at level 4.
  high.mDetail = 3;
  ParticleEffectTemplate* t = MakeTemplate(low, "detail");
  *t->AddLayer() = high;
  ParticleEffect* effect = manager->CreateEffectFromTemplate(t);
  EXPECT_EQ(effect->GetDetailLevel(), 2);
  Run(3);
  ParticleLayer* shown = effect->GetLayer(0);
  ParticleLayer* hidden = effect->GetLayer(1);
  EXPECT_TRUE(shown->IsStarted());
  EXPECT_FALSE(hidden->IsStarted());  // above the level: not updated
  EXPECT_GT(shown->GetRenderedCount(), 0);

  effect->SetDetailLevel(4);
  // The mask changes inside SetDetailLevel, before any update, so a layer can be drawn in the same
  // frame in which the level is raised.
  EXPECT_EQ(hidden->GetRenderMask(), kParticleMaskPlain);
  Run(2);
  EXPECT_TRUE(hidden->IsStarted());
  effect->SetDetailLevel(2);
  EXPECT_EQ(hidden->GetRenderMask(), 0u);
  // Raising the level again shows the layer only while it is neither stopped nor frozen.
  hidden->Stop();
  effect->SetDetailLevel(4);
  EXPECT_EQ(hidden->GetRenderMask(), 0u);
  hidden->Restart();
  hidden->Freeze();
  // Lowering first and raising again makes the layer pass through the change that would show it;
  // calling with the current level 4 might not exercise that path.
  effect->SetDetailLevel(2);
  EXPECT_EQ(hidden->GetRenderMask(), 0u);
  effect->SetDetailLevel(4);
  EXPECT_EQ(hidden->GetRenderMask(), 0u);
  EXPECT_EQ(shown->GetRenderMask(), kParticleMaskPlain);
  // The setting is not a member of the fixture and outlives this test, so it is put back to the
  // value the other tests start from.
  start_effectdetail.SetInt(0);
}

TEST_F(SimulationTest, VisibilityOfWholeEffects) {
  ParticleEffect* effect = Create(PlainDesc());
  Run(3);
  effect->SetVisible(false);
  EXPECT_EQ(effect->GetLayer(0)->GetRenderMask(), 0u);
  // Hiding the effect also takes its particles out of the rendered count, although nothing has
  // been updated in between.
  EXPECT_EQ(effect->GetRenderedCount(), 0);
  effect->SetVisible(true);
  EXPECT_EQ(effect->GetLayer(0)->GetRenderMask(), kParticleMaskPlain);
  manager->HideAllLayers();
  EXPECT_EQ(effect->GetLayer(0)->GetRenderMask(), 0u);
  manager->Update();  // a hidden layer that is updated shows again
  EXPECT_EQ(effect->GetLayer(0)->GetRenderMask(), kParticleMaskPlain);
  manager->HideAllLayers();
  // No update runs between the two calls, so it is ShowAllLayers itself that brings the mask back
  // here.
  manager->ShowAllLayers();
  EXPECT_EQ(effect->GetLayer(0)->GetRenderMask(), kParticleMaskPlain);
}

TEST_F(SimulationTest, CullingStopsSimulationOutsideTheView) {
  host.visible = false;
  ParticleEffectDesc d = PlainDesc();
  d.mComputeAlways = false;
  // No grace time at all: the layer waits from the first update out of view. This explains why the
  // continuous effect has not emitted a single particle after four frames.
  d.mStayAlive = 0.0f;
  ParticleEffect* continuous = Create(d);
  d.mType = kParticleOneShot;
  d.mLifetime = 1.0f;
  ParticleEffect* oneShot = Create(d);
  d.mType = kParticleContinuous;
  // A grace time of 5 frames. The layer is still simulated after the 4 frames below and has gone
  // past its limit after 2 more.
  d.mStayAlive = 0.5f;
  ParticleEffect* lingering = Create(d);
  d.mComputeAlways = true;
  ParticleEffect* always = Create(d);

  Run(4);
  EXPECT_EQ(Alive(*continuous->GetLayer(0)), 0);
  EXPECT_FALSE(continuous->GetLayer(0)->IsStopped());
  // Out of view for less than its stay-alive time, a layer is still simulated.
  EXPECT_GT(Alive(*lingering->GetLayer(0)), 0);
  EXPECT_GT(Alive(*always->GetLayer(0)), 0);
  Run(2);
  // Taken after 0.6 s out of view, beyond the 0.5 s grace time, so the six frames that follow must
  // leave it as it is.
  const float age = lingering->GetLayer(0)->GetParticle(0).mAge;
  Run(6);
  EXPECT_EQ(lingering->GetLayer(0)->GetParticle(0).mAge, age);  // waits once it has been away long enough
  EXPECT_TRUE(oneShot->GetLayer(0)->IsStopped());               // away longer than its particles live
  EXPECT_FALSE(continuous->GetLayer(0)->IsStopped());
  EXPECT_GT(Alive(*always->GetLayer(0)), 0);

  host.visible = true;
  Run(3);
  EXPECT_GT(Alive(*continuous->GetLayer(0)), 0);
  // Slot 0 cannot have been recycled to a younger particle here: it has lived through at most 6
  // frames before the wait and 3 after it, 0.9 s in all, less than its 1 s lifetime.
  EXPECT_GT(lingering->GetLayer(0)->GetParticle(0).mAge, age);
  EXPECT_FLOAT_EQ(lingering->GetLayer(0)->GetOutOfViewTime(), 0.0f);

  // Inactive effects take no part in culling.
  host.visible = false;
  ParticleEffectDesc e = PlainDesc();
  e.mComputeAlways = false;
  ParticleEffect* inactive = Create(e);
  inactive->SetActive(false);
  Run(3);
  EXPECT_GT(Alive(*inactive->GetLayer(0)), 0);
}

// An effect whose continuous layers all wait out of view is not walked again (the layers' age
// stands) until it is changed through the effect, comes into view, or eight frames passed; a
// one-shot layer out of view keeps counting down, so its effect is walked every frame.
TEST_F(SimulationTest, AnEffectWaitingOutOfViewIsWalkedOnlyWhenItCanChange) {
  host.visible = false;
  ParticleEffectDesc d = PlainDesc();
  d.mComputeAlways = false;
  d.mStayAlive = 0.0f;
  ParticleEffect* waiting = Create(d);
  ParticleEffect* stopped = Create(d);
  stopped->SetAutoRelease(true);
  ParticleEffect* seen = Create(d);
  d.mType = kParticleOneShot;
  // Long enough for the one-shot layer to keep counting through the whole test; with a short
  // lifetime it would stop out of view and its age would no longer tell anything.
  d.mLifetime = 100.0f;
  ParticleEffect* oneShot = Create(d);
  const auto age = [](ParticleEffect* effect) { return effect->GetLayer(0)->GetAge(); };

  Run(2);  // the first update finds the layers out of view and leaves them waiting
  // Read after the second update, when the effect is already being skipped, so it serves as the
  // resting value for the checks that follow.
  const float waited = age(waiting);
  const float counted = age(oneShot);
  Run(3);
  EXPECT_FLOAT_EQ(age(waiting), waited);
  EXPECT_FLOAT_EQ(age(oneShot), counted + 3 * host.frameTime);
  // The eighth frame without a walk walks the effect once, and it waits again.
  Run(5);
  // Frame 1 was a walk and frames 2 to 8 were skipped, so the eighth frame after it, frame 9,
  // walks again and frame 10 is skipped. The age grows by one frame time and not by the eight that
  // passed: skipped time is not made up.
  EXPECT_FLOAT_EQ(age(waiting), waited + host.frameTime);
  Run(3);
  EXPECT_FLOAT_EQ(age(waiting), waited + host.frameTime);

  // Stopped through the effect, it finishes at the next update and goes (auto-release).
  const int live = manager->GetLiveCount();
  stopped->Stop();
  manager->Update();
  // The effect is gone after this update, so the pointer must not be used any more.
  EXPECT_EQ(manager->GetLiveCount(), live - 1);

  // Moved into view, an effect simulates again at once.
  const float before = age(seen);
  host.visible = true;
  Run(3);
  EXPECT_FLOAT_EQ(age(seen), before + 3 * host.frameTime);
  EXPECT_GT(Alive(*seen->GetLayer(0)), 0);
  EXPECT_FLOAT_EQ(seen->GetLayer(0)->GetOutOfViewTime(), 0.0f);
}

TEST_F(SimulationTest, MovingAnEffectLeavesEmittedParticlesInPlace) {
  ParticleEffectDesc d = PlainDesc();
  // With no speed a particle stays exactly where it was born, so the x coordinate tells which side
  // of the move it belongs to and can be compared without a tolerance.
  d.mSpeedCurve.Set(0.0f, {0.0f});
  d.mBirthRate = 30.0f;
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);
  manager->Update();
  // Birth rate 30 over 0.1 s gives about 3 particles at the origin.
  const int first = Alive(*layer);
  ASSERT_GT(first, 0);
  effect->SetPosition({100.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(layer->GetBounds().min.x, 95.0f);  // the box moved along
  manager->Update();
  int atOrigin = 0, moved = 0;
  for (int i = 0; i < layer->GetSlotCount(); ++i) {
    const Particle& p = layer->GetParticle(i);
    if (!p.mAlive) continue;
    if (p.mPosition.x == 0.0f) ++atOrigin;
    if (p.mPosition.x == 100.0f) ++moved;
  }
  EXPECT_EQ(atOrigin, first);
  EXPECT_GT(moved, 0);
  // The effect's box holds both groups.
  EXPECT_LE(effect->GetBounds().min.x, -5.0f);
  EXPECT_GE(effect->GetBounds().max.x, 105.0f);
}

TEST_F(SimulationTest, UnsafeCountsLifetimesAndRatesAreMadeSafe) {
  ParticleEffectDesc d = PlainDesc();
  d.mLifetime = 0.0f;
  d.mMaxParticles = 0;
  d.mAnimationMode = kParticleAnimLoop;
  d.mAnimationRate = 0.0f;
  d.mFrameCount = 0;
  d.mSubdivisionU = 0;
  d.mRandomFirstFrame = true;
  d.mFullInit = true;
  d.mSpeedCurve.Set(0.0f, {0.0f});
  d.mRedCurve.mCount = 0;
  d.mAlphaCurve.mCount = 40;
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);
  // A count of 0 is raised to one slot, so GetParticle(0) below has something to refer to.
  EXPECT_EQ(layer->GetSlotCount(), 1);
  EXPECT_EQ(layer->GetDescriptor().mFrameCount, 1);
  Run(10);
  const Particle& p = layer->GetParticle(0);
  EXPECT_TRUE(Finite(p.mPosition));
  EXPECT_TRUE(Finite(p.mDirection));
  EXPECT_LT(p.mFrameTimer, 0.0f);

  ParticleEffectDesc e = PlainDesc();
  // More than a billion slots are asked for; the layer must cap the count before it reserves
  // memory for them.
  e.mMaxParticles = 1 << 30;
  e.mAnimationMode = kParticleAnimLife;
  e.mLifetime = -1.0f;
  ParticleEffect* big = Create(e);
  EXPECT_EQ(big->GetLayer(0)->GetSlotCount(), kParticleMaxSlots);
  Run(3);
  EXPECT_TRUE(Finite(big->GetLayer(0)->GetParticle(0).mPosition));
}

TEST_F(SimulationTest, TextureAnimationStepsThroughTheFrames) {
  ParticleEffectDesc d = PlainDesc();
  d.mSubdivisionU = 2;
  d.mSubdivisionV = 2;
  d.mFrameCount = 3;
  d.mAnimationMode = kParticleAnimLoop;
  d.mAnimationRate = 10.0f;  // one frame per 0.1 s
  d.mMaxParticles = 1;
  d.mLifetime = 10.0f;
  ParticleEffect* effect = Create(d);
  // The reference is kept across the updates and relies on the layer leaving its slots where they
  // are in memory.
  const Particle& p = effect->GetLayer(0)->GetParticle(0);
  manager->Update();
  EXPECT_EQ(p.mFrame, 0);
  // Two columns make a cell 0.5 wide, so frame 0 covers u from 0 to 0.5.
  EXPECT_FLOAT_EQ(p.mUB, 0.5f);
  std::vector<int> frames;
  for (int i = 0; i < 4; ++i) {
    manager->Update();
    frames.push_back(p.mFrame);
  }
  // One step per update, and after frame 2 comes frame 0, because the three frames and not the
  // four cells of the 2 x 2 grid set the length of the loop.
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1}));
  manager->Update();  // frame 2: second row
  // Frame 2 in a grid of two columns lies in column 2 % 2 = 0 and row 2 / 2 = 1, hence u starts at
  // 0 and v at 0.5.
  EXPECT_FLOAT_EQ(p.mVA, 0.5f);
  EXPECT_FLOAT_EQ(p.mUA, 0.0f);

  d.mAnimationMode = kParticleAnimLife;
  d.mType = kParticleOneShot;
  d.mLifetime = 0.3f;
  d.mFlipU = true;
  ParticleEffect* once = Create(d);
  const Particle& q = once->GetLayer(0)->GetParticle(0);
  Run(6);
  // The three frames are spread over a life of 0.3 s, and 0.6 s have passed. The one-shot slot is
  // not used again, so its last state can still be read.
  EXPECT_EQ(q.mFrame, 2);  // stays on the last frame
  // Flipping swaps the two edges: column 0 normally runs from 0 to 0.5 and now runs from 0.5 to 0.
  EXPECT_FLOAT_EQ(q.mUA, 0.5f);  // flipped
  EXPECT_FLOAT_EQ(q.mUB, 0.0f);
}

TEST_F(SimulationTest, ChildEffectsFlyAsParticles) {
  WriteEmitter("puff", EffectXml({"<birthrate value=\"20\"/><lifetime time=\"0.5\" variation=\"0\"/>"
                                  "<maxparticles count=\"10\"/>"}));
  WriteEmitter("debris", EffectXml({"<birthrate value=\"10\"/><maxparticles count=\"8\"/><priority value=\"2\"/>"
                                    "<lifetime time=\"1\" variation=\"0\"/><emitter name=\"puff\"/>"
                                    "<direction x=\"0\" y=\"0\" z=\"1\" vx=\"0\" vy=\"0\" vz=\"0\"/>"}));
  ParticleEffect* effect = manager->CreateEffect("debris");
  ParticleLayer* layer = effect->GetLayer(0);
  manager->Update();
  ASSERT_EQ(layer->GetChildSlotCount(), 8);
  // A layer that names an emitter uses its child slots in place of particle slots, so maxparticles
  // sets the number of children and no plain particles exist.
  EXPECT_EQ(layer->GetSlotCount(), 0);
  int spawned = 0;
  for (int i = 0; i < 8; ++i) {
    const ParticleEffect* child = layer->GetChild(i);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetDepth(), 1);
    EXPECT_FLOAT_EQ(child->GetOrderScale(), 10.0f);
    // The child's bias is the parent layer's own order key: priority 2 times 100 is 200. The
    // smaller scale of 10 then spreads the child's layers around that value.
    EXPECT_EQ(child->GetOrderBias(), 200);
    EXPECT_EQ(child->GetName(), "puff");
    spawned += child->IsChildSpawned() ? 1 : 0;
  }
  // All eight children exist after the first update, but 10 births per second over 0.1 s launch
  // just one of them; the others wait for their turn.
  EXPECT_EQ(spawned, 1);
  Run(4);
  EXPECT_GT(effect->GetRenderedCount(), 0);
  EXPECT_EQ(effect->GetRenderedCount(), layer->GetRenderedCount());

  // Moving the effect takes the idle children along, not the flying ones.
  std::vector<eng::Vec3> before;
  // Positions are copied before the move so that the flying children can be checked for not having
  // been shifted by it. With one launch per frame, five updates leave about three of the eight
  // idle.
  for (int i = 0; i < 8; ++i) before.push_back(layer->GetChild(i)->GetPosition());
  effect->SetPosition({500.0f, 0.0f, 0.0f});
  int idle = 0;
  for (int i = 0; i < 8; ++i) {
    const ParticleEffect* child = layer->GetChild(i);
    if (child->IsChildSpawned()) {
      EXPECT_EQ(child->GetPosition(), before[i]);
    } else {
      EXPECT_EQ(child->GetPosition(), eng::Vec3(500.0f, 0.0f, 0.0f));
      ++idle;
    }
  }
  // Makes sure the idle branch above was reached at all; with every child in flight its check
  // would pass without testing anything.
  EXPECT_GT(idle, 0);

  // SetOrientation leaves the children alone; SetRotationMatrix turns them.
  const eng::Mat3 childBefore = layer->GetChild(0)->GetRotationMatrix();
  effect->SetOrientation({90.0f, 0.0f, 0.0f});
  EXPECT_NEAR(layer->GetRotation()(1, 0), 1.0f, 1e-6f);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(layer->GetChild(0)->GetRotationMatrix().m[k], childBefore.m[k]);
  const eng::Mat3 tilt = eng::EulerToMatrix({0.0f, 45.0f, 0.0f});
  effect->SetRotationMatrix(tilt);
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(layer->GetChild(0)->GetRotationMatrix().m[k], tilt.m[k]);

  // Children that lived out their life are used again (continuous layer).
  Run(30);
  // Thirty frames are 3 s. At one launch per frame and 1 s of life, eight slots run out before the
  // first child has finished, so the layer depends on using them again.
  EXPECT_FALSE(effect->HasFinishedFlag());
  EXPECT_GT(effect->GetRenderedCount(), 0);
  effect->Stop();
  manager->Update();
  EXPECT_TRUE(effect->HasFinishedFlag());
  // Stopping the parent has to reach the layers of each child, flying or idle, or children would
  // go on emitting after their parent has finished.
  for (int i = 0; i < 8; ++i)
    for (int l = 0; l < layer->GetChild(i)->GetLayerCount(); ++l)
      EXPECT_TRUE(layer->GetChild(i)->GetLayer(l)->IsStopped());
}

TEST_F(SimulationTest, ChildEffectsNestOneLevelEvenWhenAFileNamesItself) {
  // Covers a file that names itself; the next two name each other. Without a limit on the depth,
  // creating either effect would go on making children without end.
  WriteEmitter("loop", EffectXml({"<birthrate value=\"10\"/><maxparticles count=\"3\"/><emitter name=\"loop\"/>"}));
  WriteEmitter("ping", EffectXml({"<maxparticles count=\"2\"/><emitter name=\"pong\"/>"}));
  WriteEmitter("pong", EffectXml({"<maxparticles count=\"2\"/><emitter name=\"ping\"/>"}));
  for (const char* name : {"loop", "ping"}) {
    SCOPED_TRACE(name);
    ParticleEffect* effect = manager->CreateEffect(name);
    Run(5);
    ParticleLayer* layer = effect->GetLayer(0);
    ASSERT_NE(layer->GetChild(0), nullptr);
    for (int i = 0; i < layer->GetChildSlotCount(); ++i) {
      const ParticleEffect* child = layer->GetChild(i);
      ASSERT_NE(child, nullptr);
      const ParticleLayer* inner = child->GetLayer(0);
      // The inner layer may report child slots, yet each must be empty: the limit is reached by
      // leaving the slots null, so code that walks them has to check for null.
      for (int k = 0; k < inner->GetChildSlotCount(); ++k) EXPECT_EQ(inner->GetChild(k), nullptr);
    }
  }
  // The nesting must end because of the depth limit and not because a name failed to resolve,
  // which would leave a message on the console.
  EXPECT_EQ(console.Count("can't find effect"), 0);
}

TEST_F(SimulationTest, LayerLightsFollowTheLayer) {
  ParticleEffectDesc d = PlainDesc();
  d.mLightType = kParticleLightFlicker;
  // The light's radius is 100 times the length of this vector: the square root of 9 + 16 is 5,
  // which gives the 500 checked below.
  d.mRadius = {3.0f, 0.0f, 4.0f};
  d.mCenter = {0.0f, 0.0f, 10.0f};
  d.mLightColor.r = 200;
  ParticleEffect* effect = Create(d);
  ParticleLayer* layer = effect->GetLayer(0);
  // The cast holds because TestHost makes a TestLight for every light it is asked for.
  auto* light = static_cast<TestLight*>(layer->GetLight());
  ASSERT_NE(light, nullptr);
  EXPECT_FLOAT_EQ(light->setup.radius, 500.0f);
  EXPECT_EQ(light->setup.red, 200);
  EXPECT_STREQ(light->setup.curveTexture, "fire_light_flicker00.dds");
  EXPECT_FALSE(light->enabled);
  Run(3);
  EXPECT_TRUE(light->enabled);
  effect->SetPosition({7.0f, 0.0f, 0.0f});
  // The light sits at the effect's position plus the layer's centre, (7, 0, 0) + (0, 0, 10), and
  // follows the move without waiting for an update.
  EXPECT_EQ(light->position, eng::Vec3(7.0f, 0.0f, 10.0f));
  EXPECT_EQ(host.lightsAlive, 1);
  manager->ReleaseEffect(effect);
  // TestLight lowers this counter in its destructor, so 0 shows that releasing the effect
  // destroyed the light. The light pointer is dead from here on.
  EXPECT_EQ(host.lightsAlive, 0);
}

TEST_F(SimulationTest, LayersAreRoutedToTheirRenderPasses) {
  host.haze = true;
  host.deferred = true;
  ParticleEffectDesc plain = PlainDesc();
  ParticleEffectDesc haze = PlainDesc();
  haze.mHaze = true;
  haze.mPriority = -1;
  // The haze layer also carries the lighting type of the lit layer, so the test shows that haze
  // wins when both apply.
  haze.mLightingType = 2;
  ParticleEffectDesc lit = PlainDesc();
  lit.mLightingType = 2;
  ParticleEffectTemplate* t = MakeTemplate(plain, "passes");
  *t->AddLayer() = haze;
  *t->AddLayer() = lit;
  ParticleEffect* effect = manager->CreateEffectFromTemplate(t);
  ParticleEffect* suspended = manager->CreateEffectFromTemplate(t);
  manager->Update();
  // Suspended after the update, when its layers are ready to be drawn. It shares the template, so
  // without the suspension each list would hold two layers.
  suspended->SetSuspended(true);
  manager->CollectRenderObjects();
  ASSERT_EQ(host.hazeLayers.size(), 1u);
  ASSERT_EQ(host.deferredLayers.size(), 1u);
  EXPECT_EQ(host.hazeLayers[0], effect->GetLayer(1));
  EXPECT_EQ(host.deferredLayers[0], effect->GetLayer(2));
  EXPECT_EQ(effect->GetLayer(0)->GetRenderMask(), kParticleMaskPlain);
  EXPECT_EQ(effect->GetLayer(1)->GetRenderMask(), kParticleMaskHaze);
  EXPECT_EQ(effect->GetLayer(2)->GetRenderMask(), kParticleMaskLit);

  host.deferred = false;
  // The host only appends to its lists, so they are emptied before the second collection.
  host.hazeLayers.clear();
  host.deferredLayers.clear();
  manager->Update();
  manager->CollectRenderObjects();
  EXPECT_TRUE(host.deferredLayers.empty());
  // Without a deferred renderer a lit layer falls back to the plain mask on the next update, so it
  // is still drawn and does not vanish.
  EXPECT_EQ(effect->GetLayer(2)->GetRenderMask(), kParticleMaskPlain);
  // Render order: priority times the effect's order scale plus its bias.
  EXPECT_EQ(effect->GetLayer(1)->GetOrderKey(), -100);
}

// After the first updates (and the first use of every child slot) the simulation allocates
// nothing: slots, live lists, child effects and their layers are all reused - headless, and with
// the render objects the game draws, whose buffers, indices, texture names and technique texts
// a child effect rebuilds on every spawn.
class AllocationTest : public SimulationTest, public ::testing::WithParamInterface<bool> {};

// Runs once without render objects and once with them. The work is split into a warm-up, where
// allocating is allowed, and a measured stretch, where it is not.
TEST_P(AllocationTest, UpdatesAllocateNothingOnceRunning) {
#if !ZUN_TEST_ADDRESS_SANITIZER
  GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#else
  // Static, so both parameter runs share one installation in the process; installing the hooks
  // twice would count each allocation twice. They stay installed, and gCounting keeps them quiet
  // outside the measured stretch.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreRelease) != 0;
  ASSERT_TRUE(installed);
  host.renderObjects = GetParam();
  WriteEmitter("puff", EffectXml({"<birthrate value=\"20\"/><lifetime time=\"0.3\" variation=\"0\"/>"
                                  "<maxparticles count=\"6\"/><luminance type=\"2\"/><radius x=\"1\"/>"}));
  WriteEmitter("debris", EffectXml({"<birthrate value=\"30\"/><maxparticles count=\"4\"/>"
                                    "<lifetime time=\"0.4\" variation=\"0.1\"/><emitter name=\"puff\"/>"}));
  manager->CreateEffect("debris");
  ParticleEffectDesc d = PlainDesc();
  d.mLifetime = 0.3f;
  d.mLifetimeVariation = 0.1f;
  d.mRotation = true;
  d.mAnimationMode = kParticleAnimLoop;
  d.mSubdivisionU = 2;
  d.mFrameCount = 2;
  d.mCollision = 1;
  manager->CreateEffectFromTemplate(MakeTemplate(d));
  d.mType = kParticleOneShot;
  d.mRestart = true;
  d.mRestartDelay = 0.5f;
  d.mFullInit = true;
  manager->CreateEffectFromTemplate(MakeTemplate(d));
  // Assigned before the measured stretch, since storing a callable in a std::function may
  // allocate.
  host.trace = [](const eng::Vec3&, const eng::Vec3& end, eng::Vec3& normal) {
    normal = {0.0f, 0.0f, 1.0f};
    return end.z > 150.0f;
  };
  // Three seconds of warm-up at 3 launches per frame for 4 child slots, so each child is used and
  // released several times and buffers can reach their working size.
  Run(30);
  if (GetParam()) {
    ASSERT_GT(ParticleMeshRenderObject::GetLiveObjects().size(), 3u);
  }
  // Cleared before the switch is turned on, so nothing from the setup is counted.
  gAllocations = 0;
  gCounting = true;
  Run(100);
  // Switched off before the first check, because the test framework's own macros may allocate.
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  if (GetParam()) {
    int drawn = 0;
    for (const ParticleMeshRenderObject* object : ParticleMeshRenderObject::GetLiveObjects())
      drawn += object->GetQuadCount();
    EXPECT_GT(drawn, 0);  // the render objects were filled all along
  }
#endif
}

// Bool yields false and true, and the function below turns them into the readable suffixes None
// and Real.
INSTANTIATE_TEST_SUITE_P(RenderObjects, AllocationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? std::string("Real") : std::string("None");
                         });

}  // namespace
