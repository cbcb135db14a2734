// The renderer's test scene of our own generated models (ground, boxes, blocks, a walking
// figure) with three coloured lights and a late-afternoon sun, used by the windowed tests and
// the benchmark. The models are read from "models/testscene/" through the engine's file manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/light.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"

namespace rendertest {

class TestScene {
 public:
  // Places everything and points the main camera at it.
  void Build(EngineApp& app, RendererSetup& setup) {
    Add("ground", {0, 0, 0});
    Add("box", {0, 0, 0}, 20.0f);
    Add("box", {260, -220, 0}, -35.0f, 0.7f);
    Add("box", {-60, 320, 0}, 10.0f, 1.4f);
    Add("block", {220, 200, 0}, 15.0f);
    Add("block", {-320, -120, 0}, 0.0f, 0.8f);
    figure = Add("figure", {40, -330, 0}, 60.0f, 1.8f);
    figure->SetAnimation("walk");
    figure->AdvanceAnimation(0.3f);
    red = AddLight(eng::LightType::Point, {-260, 120, 60}, {255, 60, 40, 255}, 260.0f, 1.6f);
    AddLight(eng::LightType::Point, {120, -380, 50}, {60, 120, 255, 255}, 240.0f, 1.5f);
    eng::Light* spot = AddLight(eng::LightType::Spot, {380, 40, 300}, {255, 230, 120, 255}, 500.0f, 1.4f);
    spot->SetDirection({-0.3f, 0.1f, -1.0f});
    spot->SetConeAngle(50.0f);

    // Afternoon: the light comes from the right of the view, a little from behind the scene,
    // so that the shadows fall to the left where the camera sees them.
    const float position[4] = {0, 0, 0, 1};
    const float direction[4] = {-0.6f, 0.45f, -0.62f, 1};
    setup.GetTimeOfDay()->SetSunState(0.65f, position, direction, 0, 0, 0);
    const eng::Vec3 eye{-900, -650, 620};
    app.GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{0, 20, 40} - eye), eye);
  }

  void Clear() {
    entities.clear();
    lights.clear();
    figure = nullptr;
    red = nullptr;
  }

  eng::ModelEntity* Add(const char* model, const eng::Vec3& at, float yaw = 0.0f, float scale = 1.0f) {
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(eng::LoadModel(std::string("models/testscene/") + model + ".MODEL"));
    entity->SetPosition(at);
    entity->SetOrientation({yaw, 0, 0});
    entity->SetScale(scale);
    entities.push_back(std::move(entity));
    return entities.back().get();
  }

  eng::Light* AddLight(eng::LightType type, const eng::Vec3& at, eng::Color color, float radius, float intensity) {
    auto light = std::make_unique<eng::Light>(type);
    light->SetPosition(at);
    light->SetColor(color);
    light->SetRadius(radius);
    light->SetIntensity(intensity);
    lights.push_back(std::move(light));
    return lights.back().get();
  }

  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  std::vector<std::unique_ptr<eng::Light>> lights;
  eng::ModelEntity* figure = nullptr;
  eng::Light* red = nullptr;
};

}  // namespace rendertest
