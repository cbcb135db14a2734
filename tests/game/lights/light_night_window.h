// A window test of lights at night: the renderer's test scene in a window with a faint sun, a
// dark sky and ambient and its own coloured lights off, the light geometry pass drawing a light
// batcher's batches over it, and the scene lighting and light context of 23:00 installed with
// the main camera. The fixture ends all of it again.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/image.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_context.h"
#include "game/scene/light_render.h"
#include "game/scene/scene_lighting.h"
#include "tests/render/test_scene.h"
#include "tests/support/window_test.h"

namespace lighttest {

class NightWindow : public testsupport::WindowTest {
 protected:
  static constexpr float kSunFactor = 0.08f;

  // Opens the window of that size and sets the night up.
  void StartNight(int width, int height) {
    UseWindow(width, height);
    r_gamma.SetFloat(1.0f);
    start_shadowdetail.SetInt(3);
    start_lightingdetail.SetInt(3);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    scene.Build(app, *setup);
    app.SetSunIntensityFactor(kSunFactor);
    setup->GetRendererNode()->SetSkyColor({8, 10, 24, 255});
    setup->GetRendererNode()->SetAmbientColor({18, 20, 30, 255});
    for (auto& light : scene.lights) light->SetEnabled(false);
    pass = setup->GetRendererNode()->AddComponent(std::make_unique<LightGeometryPass>(batcher));
    ASSERT_NE(pass, nullptr);
    lighting.SetTimeOfDay(23, 0, 0);
    context.lighting = &lighting;
    context.batcher = &batcher;
    context.hour = 23;
    context.cameraPosition = app.GetMainCamera().GetPosition();
    context.cameraRotation = app.GetMainCamera().GetRotation();
    SetLightContext(&context);
  }

  // Takes the pass and the context away and closes the window (the lights must be gone).
  void StopNight() {
    SetLightContext(nullptr);
    if (pass != nullptr && setup != nullptr && setup->GetRendererNode() != nullptr)
      setup->GetRendererNode()->RemoveComponent(pass);
    pass = nullptr;
    scene.Clear();
    CloseWindow();
  }

  // A frame of the batches as they are filled now, read back.
  eng::Image NightFrame() {
    batcher.Build();
    setup->UpdateSun(app);
    app.SetSunIntensityFactor(kSunFactor);
    return RenderAndReadBack();
  }

  rendertest::TestScene scene;
  eng::RendererComponent* pass = nullptr;
  ESceneLighting lighting;
  LightBatcher batcher;
  LightContext context;
};

}  // namespace lighttest
