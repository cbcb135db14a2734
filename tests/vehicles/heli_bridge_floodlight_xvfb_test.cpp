// The bridge layer, the floodlight vehicle and the evacuation transport from the bundled prototypes in a window on a
// virtual display (ctest starts this program under zun_xvfb_run), lit by the light geometry pass
// at the hour a test sets. The pictures are saved beside the test's build folder:
// "bridge_layer.png" (the bridge layer beside the three segments it laid, driven through the
// launch states in the order of the install action), "floodlight_night.png" (the floodlight
// vehicle at night with its mast raised and lit) and "evacuation_at_work.png" (the evacuation
// transport lifted off with a fire engine taken in as cargo, its turbine on its roof). Each is compared with its reference in
// tests/vehicles/reference; after a deliberate change of the drawing, run the test with
// ZUN_UPDATE_REFERENCES=1, look at the new pictures and commit them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_application.h"
#include "app/time_of_day.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/model_entity.h"
#include "game/actors/bridge_install_point.h"
#include "game/objects/object.h"
#include "game/scene/escene.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_context.h"
#include "game/scene/light_render.h"
#include "game/scene/oriented_box.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_rw.h"
#include "game/vehicles/function_transevac.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"
#include "tests/support/reference_picture.h"

namespace {

constexpr int kHeliBridgeFloodlightWidth = 900;
constexpr int kHeliBridgeFloodlightHeight = 500;

class HeliBridgeFloodlightSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
};

class HeliBridgeFloodlightWindow : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        StartPrototypeWindow("zun-heli-bridge-floodlight", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kHeliBridgeFloodlightWidth, kHeliBridgeFloodlightHeight));
    EVehicle::RegisterClass();
    EObject::RegisterClass();
    BridgeInstallPoint::RegisterClass();
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadAnimationInfos();
    // The world pass draws the ropes' meshes.
    world_ = AddWorldPass();
    lightPass_ = setup->GetRendererNode()->AddComponent(std::make_unique<LightGeometryPass>(batcher_));
    ASSERT_NE(lightPass_, nullptr);
    context_.lighting = &lighting_;
    context_.batcher = &batcher_;
    context_.gameSession = true;
    SetLightContext(&context_);
    // The sky, the sun and the ambient light follow the hour a test sets, along the installation's
    // default gradients as a map without its own has them.
    ESceneLighting::SetSunHandler(&AppApplySunState);
    ASSERT_NE(setup->GetTimeOfDay(), nullptr);
    setup->GetTimeOfDay()->SetAmbientGradient(BLWString(u"base:textures/ambientgradients/default.tga"));
    setup->GetTimeOfDay()->SetSunGradient(BLWString(u"base:textures/sungradients/default.tga"));
    ASSERT_TRUE(setup->GetTimeOfDay()->HasAmbientGradient());
    ASSERT_TRUE(setup->GetTimeOfDay()->HasSunGradient());
  }

  void TearDown() override {
    scene_.reset();
    ESceneLighting::SetSunHandler(nullptr);
    SetLightContext(nullptr);
    SetSceneGameSession(nullptr);
    StopPrototypeWindow({world_, lightPass_});
    worldPass = nullptr;
  }

  void SetHour(int hour) {
    lighting_.SetTimeOfDay(hour, 0, 0);
    context_.hour = hour;
  }

  EVehicle* Place(const char* file, const eng::Vec3& at) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString(file));
    EXPECT_NE(prototype, nullptr) << file;
    if (prototype == nullptr) return nullptr;
    auto* vehicle = new EVehicle(prototype);
    vehicle->mPosition = at;
    scene_->AddActor(vehicle, false);
    EXPECT_NE(vehicle->mEntity, nullptr) << file;
    vehicle->PushTransform();
    return vehicle;
  }

  // The animation clock, the frame's animation step (what the view saw last) and the lights over
  // `seconds`, then the picture.
  eng::Image Step(float seconds) {
    Advance(seconds);
    Frame();
    return Frame();
  }
  // The same frame undrawn: the frames between the pictures.
  void Advance(float seconds) {
    clock_.Advance(seconds);
    eng::AdvanceAnimations(eng::GetRenderWorld(), setup->GetRendererNode()->GetReferenceCollector(), seconds);
    app.GetEntities().FreeRemovedEntities();
    context_.cameraPosition = app.GetMainCamera().GetPosition();
    context_.cameraRotation = app.GetMainCamera().GetRotation();
    for (auto* node = scene_->mVehicles.First(); node != nullptr; node = scene_->mVehicles.Next(node))
      if (auto* vehicle = ToVehicle(node->mValue)) vehicle->RefreshLights(true);
    scene_->StepObjectFrames(seconds);
    scene_->UpdateObjectVisuals();
    batcher_.Build();
    setup->UpdateSun(app);
    if (context_.hour >= 20) app.SetSunIntensityFactor(0.45f);
  }

  std::string Save(const eng::Image& picture, const char* name) {
    const std::string file = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(picture.SavePng(file));
    return "see " + file;
  }

  // Compares the picture with its reference in tests/vehicles/reference.
  void CheckReference(const eng::Image& picture, const char* name, const std::string& see) {
    testsupport::ExpectMatchesReference(picture, std::string(ZUN_SOURCE_DIR "/tests/vehicles/reference/") + name, see);
  }

  // The mean brightness (0..255) of a square of the picture around a point of the world.
  float BrightnessAround(const eng::Image& picture, const eng::Vec3& at, int half) {
    int cx = 0, cy = 0;
    Project(at, cx, cy);
    double sum = 0.0;
    int n = 0;
    for (int y = std::max(0, cy - half); y <= std::min(kHeliBridgeFloodlightHeight - 1, cy + half); ++y)
      for (int x = std::max(0, cx - half); x <= std::min(kHeliBridgeFloodlightWidth - 1, cx + half); ++x) {
        const eng::Color c = picture.GetPixel(x, y);
        sum += (c.r + c.g + c.b) / 3.0;
        ++n;
      }
    return n > 0 ? static_cast<float>(sum / n) : 0.0f;
  }

  int ChangedAround(const eng::Image& before, const eng::Image& after, const eng::Vec3& at, int half) {
    int x = 0, y = 0;
    Project(at, x, y);
    return testsupport::CountChangedPixels(before, after, std::max(0, x - half), std::max(0, y - half),
                                           std::min(kHeliBridgeFloodlightWidth - 1, x + half), std::min(kHeliBridgeFloodlightHeight - 1, y + half));
  }

  HeliBridgeFloodlightSession session_;
  std::unique_ptr<EScene> scene_;
  eng::RendererComponent* lightPass_ = nullptr;
  eng::MeshObjectPass* world_ = nullptr;
  ESceneLighting lighting_;
  LightBatcher batcher_;
  LightContext context_;
};

template <class Module>
Module* ModuleOf(EVehicle* vehicle) {
  return vehicle != nullptr ? dynamic_cast<Module*>(vehicle->GetFunction()) : nullptr;
}

TEST_F(HeliBridgeFloodlightWindow, TheBridgeLayerBesideTheBridgeItLaid) {
  SetHour(13);
  ASSERT_NO_FATAL_FAILURE(LookAt({2600, 3600, 2200}, {-100, 900, 0}));
  EVehicle* truck = Place("mod:Prototypes/Vehicles/TEC/blf01.zqp", {-300.0f, 1600.0f, 0.0f});
  auto* blf = ModuleOf<EVehicleFunctionBLF>(truck);
  ASSERT_NE(blf, nullptr);
  if (blf == nullptr) {
    return;
  }
  EXPECT_NE(blf->GetBoat(), nullptr);
  EXPECT_NE(blf->GetSupport(0), nullptr);
  EXPECT_NE(blf->GetSupport(1), nullptr);
  // The river's install point along x at y = 1000, its bottom on the ground.
  auto* point = static_cast<BridgeInstallPoint*>(scene_->CreateBridgeInstallPoint());
  ASSERT_NE(point, nullptr);
  point->SetArea(OrientedBox({400.0f, 200.0f, 50.0f}, {0.0f, 1000.0f, 50.0f}, eng::Mat3::Identity()));
  const eng::Image before = Step(0.1f);

  const auto until = [&](auto condition) {
    for (int tick = 0; tick < 4000 && !condition(); ++tick) blf->Update();
    return condition();
  };
  const auto length = [&] { return blf->GetCurrentRopeLength(); };
  // The install action's order: the supports out, the boat into the water, three segments.
  blf->SetSupportsOut(true);
  blf->SetInstallPoint(point);
  blf->SetRopeLength(200.0f);
  ASSERT_TRUE(until([&] { return length() >= 195.0f; }));
  blf->SetRopeLength(30.0f);
  blf->mLaunchState = 1;
  ASSERT_TRUE(until([&] { return length() <= 35.0f; }));
  blf->SetRopeLength(100.0f);
  ASSERT_TRUE(until([&] { return length() >= 95.0f; }));
  blf->SetRopeLength(10.0f);
  blf->PrepareLaunch();
  blf->mLaunchState = 2;
  ASSERT_TRUE(until([&] { return blf->mLaunchState == 3 && length() <= 15.0f; }));
  std::vector<EGenericObject*> segments;
  for (int laid = 0; laid < 3; ++laid) {
    SCOPED_TRACE(laid);
    blf->SetRopeLength(200.0f);
    ASSERT_TRUE(until([&] { return length() >= 195.0f; }));
    blf->SetRopeLength(10.0f);
    blf->CreateSegment();
    EGenericObject* segment = blf->GetSegment();
    ASSERT_NE(segment, nullptr);
    if (segment == nullptr) {
      return;
    }
    segments.push_back(segment);
    blf->mSegmentOnRope = true;
    blf->mLaunchState = 4;
    ASSERT_TRUE(until([&] { return length() <= 15.0f; }));
    blf->SetRopeLength(100.0f);
    ASSERT_TRUE(until([&] { return blf->mLaunchState != 4 && blf->mLaunchState != 5; }));
    ASSERT_TRUE(until([&] { return length() >= 95.0f; }));
    blf->mSegmentOnRope = false;
    blf->DropSegment();
    blf->SetRopeLength(10.0f);
    ASSERT_TRUE(until([&] { return blf->mLaunchState == 3; }));
    blf->mLaunchState = 7;
    ASSERT_TRUE(until([&] { return blf->mLaunchState != 7; }));
    blf->mLaunchState = 8;
    ASSERT_TRUE(until([&] { return blf->mLaunchState < 8 || blf->mLaunchState > 10; }));
  }
  blf->mLaunchState = 11;
  blf->SetRopeLength(0.0f);
  ASSERT_TRUE(until([&] { return blf->mLaunchState != 11; }));
  blf->mBridgeBuilt = true;
  blf->SetInstallPoint(nullptr);
  const eng::Image picture = Step(0.1f);
  const std::string see = Save(picture, "bridge_layer.png");
  // The segments lie end to end, 500 apart (the pontoon model's length less the overlap of 12).
  ASSERT_EQ(segments.size(), 3u);
  if (segments.size() == 3u) {
    EXPECT_NEAR(segments[1]->mPosition.x - segments[0]->mPosition.x, 488.0f, 1.0f) << see;
    EXPECT_NEAR(segments[2]->mPosition.x - segments[1]->mPosition.x, 488.0f, 1.0f) << see;
  }
  CheckReference(picture, "bridge_layer.png", see);
  for (EGenericObject* segment : segments) {
    EXPECT_GT(ChangedAround(before, picture, segment->mPosition + eng::Vec3{0.0f, 0.0f, 30.0f}, 10), 30) << see;
  }
  EGenericObject* boat = blf->GetBoat();
  ASSERT_NE(boat, nullptr);
  if (boat != nullptr) {
    EXPECT_GT(ChangedAround(before, picture, boat->mPosition + eng::Vec3{0.0f, 0.0f, 40.0f}, 8), 20) << see;
  }
}

// The floodlight vehicle at night: the mast rises with "Light_on", and once it is up and the
// light is on, the lamps on top of the mast glow in the dark where the dark picture taken before
// had nothing.
TEST_F(HeliBridgeFloodlightWindow, TheRaisedMastGlowsAtNight) {
  ASSERT_NO_FATAL_FAILURE(LookAt({1500, -1700, 1100}, {0, 0, 100}));
  // After the view, whose afternoon sun the hour replaces.
  SetHour(21);
  EVehicle* truck = Place("mod:Prototypes/Vehicles/Fire/rw01.zqp", {0.0f, 0.0f, 0.0f});
  auto* rw = ModuleOf<EVehicleFunctionRW>(truck);
  ASSERT_NE(rw, nullptr);
  if (rw == nullptr) {
    return;
  }
  ASSERT_NE(rw->GetSpotlight(), nullptr);
  rw->Update();
  const eng::Image dark = Step(0.1f);
  // The light action's order: the mast rises, then the lights go on.
  rw->PlayLightAnimation(EVehicleFunctionRW::kRaise);
  EXPECT_TRUE(rw->IsLightAnimationPlaying());
  for (int tick = 0; tick < 200 && rw->IsLightAnimationPlaying(); ++tick) {
    rw->Update();
    Advance(0.05f);
  }
  EXPECT_FALSE(rw->IsLightAnimationPlaying());
  rw->SetLightOn(true);
  rw->Update();
  const eng::Image lit = Step(0.1f);
  const std::string see = Save(lit, "floodlight_night.png");
  Save(dark, "floodlight_dark.png");
  EXPECT_TRUE(truck->IsSpecialLightOn()) << see;
  EXPECT_TRUE(rw->GetSpotlight()->IsSpecialLightOn()) << see;
  // The lamps on the raised mast: bright, with a glow around them, where the lowered mast left
  // the night sky dark.
  const eng::Vec3 lamps = rw->GetSpotlight()->mPosition + eng::Vec3{40.0f, 0.0f, 380.0f};
  EXPECT_GT(BrightnessAround(lit, lamps, 6), BrightnessAround(dark, lamps, 6) + 60.0f) << see;
  EXPECT_GT(ChangedAround(dark, lit, lamps, 25), 400) << see;
  CheckReference(lit, "floodlight_night.png", see);
}

// The evacuation transport at work: a fire engine ordered into it goes inside (hidden, in the
// first vehicle slot), and the transport lifts off with its turbine kept on its roof.
TEST_F(HeliBridgeFloodlightWindow, TheEvacuationTransportLiftsOffWithItsCargo) {
  SetHour(13);
  ASSERT_NO_FATAL_FAILURE(LookAt({2600, -2600, 1800}, {0, 0, 300}));
  EVehicle* engine = Place("mod:Prototypes/Vehicles/Fire/fireengine01.zqp", {0.0f, 900.0f, 0.0f});
  EVehicle* transport = Place("mod:Prototypes/Vehicles/Ambulance/transevac01.zqp", {0.0f, -300.0f, 0.0f});
  auto* evac = ModuleOf<EVehicleFunctionTransEvac>(transport);
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(evac, nullptr);
  if (engine == nullptr || evac == nullptr) {
    return;
  }
  ASSERT_NE(evac->GetTurbine(), nullptr);
  evac->Update();
  const eng::Image before = Step(0.1f);

  ASSERT_TRUE(evac->AddVehicle(engine));
  EXPECT_EQ(evac->CountVehicles(), 1);
  EXPECT_EQ(evac->GetVehicle(0), engine);
  EXPECT_TRUE(engine->IsHidden());
  // Lifted off: the body 700 up, the turbine placed on its roof by the module's update.
  transport->mPosition.z = 700.0f;
  transport->PushTransform();
  evac->Update();
  const eng::Image flying = Step(0.1f);
  const std::string see = Save(flying, "evacuation_at_work.png");
  const eng::Vec3 turbine = evac->GetTurbine()->mPosition;
  EXPECT_NEAR(turbine.x, -300.0f, 1.0f) << see;
  EXPECT_NEAR(turbine.y, -300.0f, 1.0f) << see;
  EXPECT_NEAR(turbine.z, 700.0f + 420.0f, 1.0f) << see;
  // The fire engine's place shows the ground now; the raised body and turbine show where the
  // picture before had sky or ground.
  EXPECT_GT(ChangedAround(before, flying, {0.0f, 900.0f, 100.0f}, 12), 200) << see;
  EXPECT_GT(ChangedAround(before, flying, turbine + eng::Vec3{0.0f, 0.0f, 20.0f}, 6), 40) << see;
  EXPECT_GT(ChangedAround(before, flying, {0.0f, -300.0f, 40.0f}, 10), 150) << see;
  CheckReference(flying, "evacuation_at_work.png", see);
}

}  // namespace
