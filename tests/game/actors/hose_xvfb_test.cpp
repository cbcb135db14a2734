// The fire hose drawn by the renderer in a window on a virtual display (ctest starts this program
// under zun_xvfb_run): a hose runs from a connector object over sloped, streamed terrain to a
// stand-in carrier who has walked far enough to lay one knot. The picture is saved beside the
// test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "actors_test_support.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "engine/render/files.h"
#include "engine/render/image.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actors/firehose.h"
#include "game/actors/hose_display.h"
#include "game/scene/camera_registry.h"
#include "game/scene/physics_ray_caster.h"
#include "game/scene/terrain_host.h"
#include "physics/physics_manager.h"
#include "tests/game/terrain/terrain_test_support.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Hose entities as model entities showing the generated equipment models.
class ModelHoseEntities : public FirehoseEntities {
 public:
  eng::Entity* CreateModelEntity(const char* modelName) override {
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(eng::LoadModel(eng::WithoutDevice(modelName)));
    entity->SetScale(2.0f);  // large enough to see from the camera's height
    entities.push_back(std::move(entity));
    return entities.back().get();
  }
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
};

class HoseRender : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    UseWindow(kWidth, kHeight);
    start_shadowdetail.SetInt(2);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    physics = std::make_unique<PhysicsManager>(nullptr);
    host = std::make_unique<TerrainHost>(&app.GetCallbacks().OnRenderHook, true, physics.get());
    SetFirehoseEntities(&hoseEntities);
    ESceneCamera::SetEngineCamera(&app.GetMainCamera());
    scene = std::make_unique<EScene>(false);
    caster = std::make_unique<PhysicsGridRayCaster>(physics.get());
    scene->mGrid.SetRayCaster(caster.get());
    display = std::make_unique<HoseDisplay>(&app.GetCallbacks().OnRenderHook);
  }

  void TearDown() override {
    hose.reset();
    display.reset();
    scene.reset();
    ESceneCamera::SetEngineCamera(nullptr);
    SetFirehoseEntities(nullptr);
    hoseEntities.entities.clear();
    host.reset();
    physics.reset();
    CloseWindow();
  }

  float Ground(float x, float y) { return scene->mGrid.GetGroundHeight(eng::Vec3{x, y, 32000.0f}); }

  eng::Image GameFrame() {
    hose->Update();
    host->Update(&app.GetMainContext());
    host->FinishFrame();
    return Frame();
  }

  FSDeviceLocal local;
  std::unique_ptr<PhysicsManager> physics;
  std::unique_ptr<TerrainHost> host;
  ModelHoseEntities hoseEntities;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PhysicsGridRayCaster> caster;
  std::unique_ptr<HoseDisplay> display;
  std::unique_ptr<EFirehose> hose;
};

TEST_F(HoseRender, HoseWithOneKnotRunsOverSlopedGround) {
  // A slope rising towards +x with waves across it.
  const int n = 257;
  const std::vector<uint16_t> heights =
      terraintest::HeightsOver(n, [](float x, float y) { return 20000.0f + 3.0f * x + 1800.0f * std::sin(y / 600.0f); });
  const std::string floor = rendertest::BuildMedia() + "maps/sample_terrain.kft";
  ASSERT_TRUE(host->SetMap(heights, n, n, FSWideFromNative(floor.c_str()).c_str())) << floor;
  host->GetTerrain().UpdateVisibility({});
  host->GetTerrain().FinishPendingTiles();
  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.4f, 0.5f, -0.75f, 1};
  setup->GetTimeOfDay()->SetSunState(0.5f, position, direction, 0, 0, 0);
  setup->GetRendererNode()->SetSkyColor({120, 160, 215, 255});

  // The connector: a box standing on the slope, facing +x.
  auto* connector = new actorstest::StandInObject();
  connector->mPosition = {-400.0f, -150.0f, Ground(-400.0f, -150.0f)};
  connector->entity.SetModel(eng::LoadModel("models/testscene/box.MODEL"));
  connector->entity.SetScale(0.5f);
  connector->entity.SetPosition(connector->mPosition);
  ASSERT_EQ(scene->AddActor(connector, false), connector);
  // The carrier: a figure holding the nozzle.
  auto* carrier = new actorstest::StandInPerson();
  ASSERT_EQ(scene->AddActor(carrier, false), carrier);
  eng::ModelEntity figure;
  figure.SetModel(eng::LoadModel("models/testscene/figure.MODEL"));

  hose = std::make_unique<EFirehose>(-1);
  hose->SetCarrier(carrier);
  hose->SetConnector(connector);

  // The scene camera drives the view; the strips face it.
  ESceneCamera* camera = scene->mCamera;
  camera->SetActive(true);
  const eng::Vec3 eye{-250.0f, -1350.0f, Ground(-250.0f, -1350.0f) + 900.0f};
  const eng::Vec3 at{150.0f, 0.0f, Ground(150.0f, 0.0f)};
  camera->SetPosition(eye);
  camera->SetRotationMatrix(eng::LookAtRotation(at - eye));

  // The carrier walks from the connector up the slope and round to the side.
  const eng::Vec3 walk[] = {{-150, -150, 0}, {100, -100, 0}, {300, 50, 0}, {450, 250, 0}, {600, 280, 0}};
  eng::Image image;
  for (const eng::Vec3& step : walk) {
    const eng::Vec3 nozzle{step.x, step.y, Ground(step.x, step.y) + 90.0f};
    carrier->HoldNozzleAt(nozzle, 25.0f);
    figure.SetPosition({step.x - 10.0f, step.y - 10.0f, Ground(step.x, step.y)});
    figure.SetOrientation({25.0f, 0.0f, 0.0f});
    image = GameFrame();
  }
  image = GameFrame();
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/hose.png"));
  ASSERT_EQ(hose->GetKnotCount(), 1);
  EXPECT_TRUE(hose->IsCouplingVisible(0));
  EXPECT_EQ(display->GetDrawnCount(), 2);

  // The hose shows red along both used segments.
  int onHose = 0;
  int red = 0;
  for (int segment = 0; segment < 2; ++segment) {
    for (int j = 2; j < EFirehose::kPointsPerSegment - 2; j += 2) {
      const eng::Vec4& p = hose->GetCurvePoint(segment, j);
      int x = 0, y = 0;
      Project({p.x, p.y, p.z}, x, y);
      if (x < 1 || y < 1 || x >= kWidth - 1 || y >= kHeight - 1) continue;
      ++onHose;
      const eng::Color c = image.GetPixel(x, y);
      if (c.r > c.g + 30 && c.r > c.b + 30) ++red;
    }
  }
  EXPECT_GE(onHose, 12);
  EXPECT_GE(red, onHose * 3 / 4) << "see " << ZUN_TEST_OUTPUT "/hose.png";

  // Close to the knot, for the eye: the ribbon turns to the new view, the coupling sits on it.
  const eng::Vec3 knot = {hose->GetKnot(1).x, hose->GetKnot(1).y, hose->GetKnot(1).z};
  const eng::Vec3 near = knot + eng::Vec3{-160.0f, -220.0f, 140.0f};
  camera->SetPosition(near);
  camera->SetRotationMatrix(eng::LookAtRotation(knot - near));
  GameFrame();
  const eng::Image close = GameFrame();
  ASSERT_TRUE(close.SavePng(ZUN_TEST_OUTPUT "/hose_close.png"));
  int x = 0, y = 0;
  const eng::Vec4& before = hose->GetCurvePoint(0, 16);
  Project({before.x, before.y, before.z}, x, y);
  const eng::Color c = close.GetPixel(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
  EXPECT_GT(c.r, c.g + 30) << "see " << ZUN_TEST_OUTPUT "/hose_close.png";
}

}  // namespace
