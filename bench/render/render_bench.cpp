// Frame times of the renderer: the test scene at 640 x 360 for 200 frames under each quality
// preset (1 to 5 for shadows, lighting, post-processing, effects and render scale at once), with
// the device finishing each frame so that the time is the frame's own. Needs a display
// (xvfb-run gives Mesa's llvmpipe).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstdio>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/device.h"
#include "tests/render/render_test_support.h"
#include "tests/render/test_scene.h"
#include "bench/support/folder_main.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace render_bench {

namespace {

class HookForwarder : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get()) setup->OnRenderHook(data, {});
  }
};

void BM_SceneFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  unsetenv("ZUN_HEADLESS");
  const int preset = static_cast<int>(state.range(0));
  rendertest::ScopedFiles files({rendertest::SourceMedia(), rendertest::BuildMedia()});
  EngineApp app;
  EngineApp* previous = gApp;
  gApp = &app;
  for (BLCVar* var : {&start_shadowdetail, &start_lightingdetail, &start_postdetail, &start_effectdetail, &start_upscale})
    var->SetInt(preset);
  r_manual_init.SetBool(true);
  r_fullscreen.SetBool(false);
  r_maximize.SetBool(false);
  r_force_xres.SetInt(640);
  r_force_yres.SetInt(360);
  // Manual start-up takes the scale by hand: the one the preset would give.
  r_upscale.SetFloat(ChooseRenderScale(false, 1.0f, preset, 1.0f));
  RendererSetup* setup = RendererSetup::Create();
  eng::VideoConfig config;
  setup->PrepareVideo(app, config);
  config.vsync = false;
  if (!app.InitEngine(config) || !setup->Startup(app)) {
    state.SkipWithError("cannot start the renderer");
    RendererSetup::Destroy();
    gApp = previous;
    return;
  }
  HookForwarder forwarder;
  app.GetCallbacks().OnRenderHook.Register(&forwarder);
  app.SetWorldActive(true);
  {
    rendertest::TestScene scene;
    scene.Build(app, *setup);
    // Warm-up: shaders compile and buffers upload on the first frames.
    for (int i = 0; i < 3; ++i) {
      setup->UpdateSun(app);
      app.OnRenderScene();
      app.UpdateScreen();
    }
    eng::RenderDevice::Finish();
    for (auto _ : state) {
      scene.figure->AdvanceAnimation(1.0f / 60.0f);
      setup->UpdateSun(app);
      app.OnRenderScene();
      app.UpdateScreen();
      eng::RenderDevice::Finish();
    }
    const auto& stats = setup->GetRendererNode()->GetStats();
    state.counters["entities"] = stats.entitiesDrawn;
    state.counters["casters"] = stats.shadowCastersDrawn;
    state.counters["lights"] = stats.lightsDrawn;
    state.counters["scale"] = setup->GetRenderScale();
  }
  app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
  setup->Shutdown();
  RendererSetup::Destroy();
  eng::RenderDevice::Shutdown();
  app.DeInitEngine();
  gApp = previous;
  r_manual_init.SetBool(false);
}

BENCHMARK(BM_SceneFrame)->DenseRange(1, 5)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  return benchratio::Run(argc, argv, {});
}

}  // namespace render_bench
