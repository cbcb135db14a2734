// No allocation per frame: the scene's weather step with every effect on, counted by this
// program's own operator new over 100 frames once the effects are shown.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "baselib/rand15.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "particles/particle_manager.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

// A size of 0 asks for one byte, because malloc(0) may return null, which would be taken for
// exhausted memory here. Only calls made while gCounting is set are counted.
void* Allocate(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Allocate takes its memory from malloc, so every form of delete has to give it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A camera flying over the map with the clock running.
class MovingView : public SceneApplication {
 public:
  float GetFrameTime() const override { return 1.0f / 30.0f; }
  uint32_t GetTickCount() const override { return now; }
  bool GetMainView(SceneMainView& view) const override {
    // The camera moves with the clock: 33 ticks a frame shift it by 16.5 units, so the effects
    // have to follow a moving view.
    view.position = {static_cast<float>(now) * 0.5f, 300.0f, 1500.0f};
    return true;
  }
  uint32_t now = 1000;
};

TEST(WeatherAllocation, AHundredFramesWithEveryEffectAllocateNothing) {
  MovingView view;
  SetSceneApplication(&view);
  BLSeedRand15(3);
  ParticleManager::Create()->Init();
  {
    // The inner block destroys the scene before the particle manager and the view are taken down.
    EScene scene(false);
    scene.mRain->SetIntensity(1.0f);
    scene.mHail->SetIntensity(1.0f);
    scene.mMeteor->SetIntensity(1.0f);
    scene.mSnow->SetIntensity(1.0f);
    scene.mStorm->SetIntensity(1.0f);
    scene.mFlash->SetIntensity(1.0f);
    scene.mFog->SetIntensity(1.0f);
    scene.mWind->SetStrength(0.7f);
    scene.mWind->SetDirection(120.0f);
    // The counter sees this program's allocations.
    gAllocations = 0;
    gCounting = true;
    // One known allocation proves that the counter works; otherwise a count of 0 below would say
    // nothing. The volatile pointer keeps the compiler from dropping the new and delete pair.
    int* volatile probe = new int(1);
    delete probe;
    gCounting = false;
    ASSERT_EQ(gAllocations.load(), 1);
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 100; ++frame) {
      view.now += 33;
      scene.Update();
    }
    // Counting stops before the checks, so that whatever the test framework allocates is left out.
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    // Shows that the effects were really on, since hidden ones could pass the count by doing
    // nothing.
    EXPECT_TRUE(scene.mRain->IsVisible() && scene.mHail->IsVisible() && scene.mMeteor->IsVisible() &&
                scene.mSnow->IsVisible() && scene.mStorm->IsVisible());
    EXPECT_EQ(scene.mRain->GetMesh().GetPrimitiveCount(), 1000);
  }
  ParticleManager::Get()->DestroyAll();
  ParticleManager::Destroy();
  SetSceneApplication(nullptr);
}

}  // namespace
