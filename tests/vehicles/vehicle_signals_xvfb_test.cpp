// Vehicle signals at night in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): a police car, a fire engine and an ambulance from the bundled prototypes, lit by
// the light geometry pass at 21:00. The pictures are saved beside the test's build folder:
// "vehicle_signals_blue_lights.png" (the squad vehicles' blue lights on), "vehicle_signals_doors.png"
// (the police car's doors opened through the door operations), "vehicle_signals_numbers.png"
// (number markers 7 and 42 with voice control on) and "vehicle_signals_energy.png" (the energy
// bars of the selected fire engine at 40 % and the smoking ambulance). The markers come from the
// scene's per-frame object step, as in the game.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/scene_application.h"
#include "app/text_manager.h"
#include "baselib/cvar.h"
#include "engine/render/model_entity.h"
#include "game/actors/screen_mask.h"
#include "game/objects/selection_highlight.h"
#include "game/scene/escene.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_context.h"
#include "game/scene/light_render.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_dekon.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"
#include "tests/support/reference_picture.h"

namespace {

constexpr int kVehicleSignalsWidth = 900;
constexpr int kVehicleSignalsHeight = 420;

class VehicleSignalsSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
};

// The overlay of each frame draws the screen masks (the markers), as the game's overlay does.
class MaskForwarder final : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get())
      setup->OnRenderHook(data, [] { DrawScreenOverlay(kVehicleSignalsWidth, kVehicleSignalsHeight, [](eng::Overlay& o) { DrawScreenMasks(o); }); });
  }
};

// The markers' projection through the test window's camera.
class WindowView : public HighlightView {
 public:
  explicit WindowView(std::function<void(const eng::Vec3&, int&, int&)> project) : mProject(std::move(project)) {}
  void GetScreenSize(int& width, int& height) const override {
    width = kVehicleSignalsWidth;
    height = kVehicleSignalsHeight;
  }
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    int px = 0, py = 0;
    mProject(world, px, py);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    return true;
  }

 private:
  std::function<void(const eng::Vec3&, int&, int&)> mProject;
};

// Voice control on or off ("zq_voiceactive").
void SetVoiceActive(bool on) {
  static BLCVar fallback("zq_voiceactive", false);
  BLCVarManager* manager = BLCVarManager::GetInstance();
  BLCVar* voice = manager != nullptr ? manager->Find("zq_voiceactive") : nullptr;
  (voice != nullptr ? voice : &fallback)->SetBool(on);
}

class VehicleSignalsWindow : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPrototypeWindow("zun-vehicle-signals", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kVehicleSignalsWidth, kVehicleSignalsHeight));
    ASSERT_NE(BitmapManager::Create(), nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
    app.GetCallbacks().OnRenderHook.Register(&masks_);
    EVehicle::RegisterClass();
    SetSceneGameSession(&session_);
    SetHighlightView(&view_);
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadAnimationInfos();
    lightPass_ = setup->GetRendererNode()->AddComponent(std::make_unique<LightGeometryPass>(batcher_));
    ASSERT_NE(lightPass_, nullptr);
    lighting_.SetTimeOfDay(21, 0, 0);
    context_.lighting = &lighting_;
    context_.batcher = &batcher_;
    context_.hour = 21;
    context_.gameSession = true;
    SetLightContext(&context_);
    SetVoiceActive(false);
  }

  void TearDown() override {
    SetVoiceActive(false);
    scene_.reset();
    SetLightContext(nullptr);
    SetHighlightView(nullptr);
    SetSceneGameSession(nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&masks_);
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    BitmapManager::Destroy();
    StopPrototypeWindow({lightPass_});
  }

  EVehicle* Place(const char* file, float x, float y) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString(file));
    EXPECT_NE(prototype, nullptr) << file;
    if (prototype == nullptr) return nullptr;
    auto* vehicle = new EVehicle(prototype);
    vehicle->mPosition = {x, y, 0.0f};
    scene_->AddActor(vehicle, false);
    EXPECT_NE(vehicle->mEntity, nullptr) << file;
    vehicle->PushTransform();
    // The markers show over vehicles the scene's grid sees.
    scene_->mGrid.GetVertex(SceneGrid::CellIndex(x), SceneGrid::CellIndex(y)).marks |= GV_VISIBLE;
    return vehicle;
  }

  // The scene's per-frame object step over `seconds` (doors, markers), then the picture.
  eng::Image Step(float seconds) {
    clock_.Advance(seconds);
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, seconds);
    app.GetEntities().FreeRemovedEntities();
    context_.cameraPosition = app.GetMainCamera().GetPosition();
    context_.cameraRotation = app.GetMainCamera().GetRotation();
    for (auto* node = scene_->mVehicles.First(); node != nullptr; node = scene_->mVehicles.Next(node))
      if (auto* vehicle = ToVehicle(node->mValue)) vehicle->RefreshLights(true);
    scene_->StepObjectFrames(seconds);
    scene_->UpdateObjectVisuals();
    batcher_.Build();
    setup->UpdateSun(app);
    app.SetSunIntensityFactor(0.45f);
    Frame();
    return Frame();
  }

  std::string Save(const eng::Image& picture, const char* name) {
    const std::string file = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(picture.SavePng(file));
    return "see " + file;
  }

  int Changed(const eng::Image& before, const eng::Image& after, int x0, int y0, int x1, int y1) {
    return testsupport::CountChangedPixels(before, after, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                           std::max(y0, y1));
  }
  int ChangedAround(const eng::Image& before, const eng::Image& after, const eng::Vec3& low, const eng::Vec3& high) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project(low, x0, y0);
    Project(high, x1, y1);
    return Changed(before, after, x0, y0, x1, y1);
  }
  // The screen anchor of a vehicle's markers.
  void Anchor(const EVehicle& vehicle, int& x, int& y) {
    const eng::Vec4 centre = vehicle.GetCenter();
    Project({centre.x, centre.y, centre.z}, x, y);
  }

  VehicleSignalsSession session_;
  MaskForwarder masks_;
  WindowView view_{[this](const eng::Vec3& p, int& x, int& y) { Project(p, x, y); }};
  std::unique_ptr<EScene> scene_;
  eng::RendererComponent* lightPass_ = nullptr;
  ESceneLighting lighting_;
  LightBatcher batcher_;
  LightContext context_;
};

TEST_F(VehicleSignalsWindow, BlueLightsOpenDoorsNumberMarkersAndEnergyBarsAtNight) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -1900, 700}, {0, 150, 80}));
  EVehicle* police = Place("mod:Prototypes/Vehicles/Police/police01.zqp", -650.0f, 0.0f);
  EVehicle* engine = Place("mod:Prototypes/Vehicles/Fire/fireengine01.zqp", 0.0f, 150.0f);
  EVehicle* ambulance = Place("mod:Prototypes/Vehicles/Ambulance/ambulance01.zqp", 650.0f, 0.0f);
  ASSERT_NE(police, nullptr);
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(ambulance, nullptr);
  const std::vector<EVehicle*> vehicles{police, engine, ambulance};

  // Blue lights: off, then on.
  for (EVehicle* vehicle : vehicles) vehicle->SetBlueLights(false);
  Step(0.0f);
  const eng::Image dark = Step(0.5f);
  for (EVehicle* vehicle : vehicles) vehicle->SetBlueLights(true);
  Step(0.0f);
  const eng::Image blue = Step(0.5f);
  std::string see = Save(blue, "vehicle_signals_blue_lights.png");
  for (EVehicle* vehicle : vehicles) {
    EXPECT_TRUE(vehicle->IsBlueLightOn());
    const eng::Vec3& at = vehicle->mPosition;
    EXPECT_GT(ChangedAround(dark, blue, {at.x - 250.0f, at.y, 400.0f}, {at.x + 250.0f, at.y, 0.0f}), 30) << see;
  }

  // The police car's doors: the front left one by name, the rear pair as a group.
  police->OpenDoorByName(BLWString(u"Left door 1"), 0.8f, nullptr);
  police->OpenDoorByName(BLWString(u"Right door 2"), 0.8f, nullptr);
  ASSERT_EQ(police->mDoorAnims.size(), 3u);
  for (int i = 0; i < 5; ++i) Step(0.25f);
  const eng::Image doors = Step(0.25f);
  see = Save(doors, "vehicle_signals_doors.png");
  for (const auto& [id, animator] : police->mDoorAnims) EXPECT_EQ(animator->mState, DoorAnimator::kOpen) << id;
  EXPECT_GT(ChangedAround(blue, doors, {-900.0f, 0.0f, 250.0f}, {-400.0f, 0.0f, 0.0f}), 150) << see;

  // Number markers with voice control.
  engine->SetNumber(7);
  police->SetNumber(42);
  SetVoiceActive(true);
  Step(0.0f);
  const eng::Image numbers = Step(0.1f);
  see = Save(numbers, "vehicle_signals_numbers.png");
  for (EVehicle* vehicle : {engine, police}) {
    int x = 0, y = 0;
    Anchor(*vehicle, x, y);
    EXPECT_GT(Changed(doors, numbers, x - 39, y - 24, x + 40, y - 6), 600) << see;
    EXPECT_TRUE(vehicle->mNumberTextures[3] != nullptr && vehicle->mNumberTextures[3]->IsShown()) << see;
    EXPECT_TRUE(vehicle->mNumberLine != nullptr && vehicle->mNumberLine->IsShown()) << see;
  }

  // Energy bars: the fire engine at 40 % and the smoking ambulance, both selected.
  SetVoiceActive(false);
  engine->mEnergy = 0.4f * engine->mMaxEnergy;
  ambulance->mSmoking = true;
  ambulance->mSmokeLevel = 2.5f;
  Step(0.0f);
  const eng::Image unselected = Step(0.1f);
  engine->mSelectionMask = 1;
  ambulance->mSelectionMask = 1;
  Step(0.0f);
  const eng::Image bars = Step(0.1f);
  see = Save(bars, "vehicle_signals_energy.png");
  for (EVehicle* vehicle : {engine, ambulance}) {
    ASSERT_NE(vehicle->mEnergyBar, nullptr);
    int x = 0, y = 0;
    Anchor(*vehicle, x, y);
    EXPECT_GT(Changed(unselected, bars, x - 21, y - 5, x + 21, y), 120) << see;
  }
  EXPECT_EQ(engine->mEnergyBar->GetWidth(), 16);
  EXPECT_EQ(ambulance->mEnergyBar->GetWidth(), 30);
  EXPECT_EQ(ambulance->mEnergyBar->GetColor().r, 250);
}

// The scene's view of the window's camera while a test lives (the decontamination bar projects
// through it).
struct VehicleSignalsViewGuard {
  VehicleSignalsViewGuard() { SetSceneApplication(&application); }
  ~VehicleSignalsViewGuard() { SetSceneApplication(nullptr); }
  VehicleSignalsViewGuard(const VehicleSignalsViewGuard&) = delete;
  VehicleSignalsViewGuard& operator=(const VehicleSignalsViewGuard&) = delete;
  AppSceneApplication application;
};

// The decontamination vehicle at work: a run started as the entering person's action starts it
// shows its progress bar above the vehicle, its blue fill half across after half the run's time;
// the vehicle takes no orders meanwhile.
TEST_F(VehicleSignalsWindow, TheDecontaminationVehicleShowsItsProgressAtWork) {
  VehicleSignalsViewGuard view;
  ASSERT_NO_FATAL_FAILURE(LookAt({700, -1300, 700}, {0, 0, 120}));
  EVehicle* dekon = Place("mod:Prototypes/Vehicles/Fire/dekon01.zqp", 0.0f, 0.0f);
  ASSERT_NE(dekon, nullptr);
  auto* module = dekon != nullptr ? dynamic_cast<EVehicleFunctionDeKon*>(dekon->GetFunction()) : nullptr;
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  Step(0.0f);
  const eng::Image idle = Step(0.1f);
  module->StartDecontamination();
  EXPECT_FALSE(dekon->IsControllable());
  // Half the run at the game's tick.
  const int ticks = static_cast<int>(EVehicleFunctionDeKon::kDeconSeconds / 2.0f / session_.GetTickLength() + 0.5f);
  for (int tick = 0; tick < ticks; ++tick) module->Update();
  Step(0.0f);
  const eng::Image working = Step(0.1f);
  const std::string see = Save(working, "decontamination_at_work.png");
  EXPECT_NEAR(module->GetProgress(), 0.5f, 0.01f) << see;
  ASSERT_NE(module->GetBarMask(), nullptr);
  ASSERT_NE(module->GetFrameMask(), nullptr);
  EXPECT_TRUE(module->GetBarMask()->IsShown()) << see;
  EXPECT_TRUE(module->GetFrameMask()->IsShown()) << see;
  // The bar above the vehicle's centre: the blue fill's pixels in its left half, none in its
  // right half, where the frame's lighter blue shows.
  const eng::Vec4 centre = dekon->GetCenter();
  const float height = dekon->GetBoxMax().z - dekon->GetBoxMin().z;
  int x = 0, y = 0;
  Project({centre.x, centre.y, centre.z + EVehicleFunctionDeKon::kAnchorHeightShare * height}, x, y);
  const auto fill = [&](int x0, int x1) {
    int n = 0;
    for (int py = y - 3; py <= y + 3; ++py)
      for (int px = x0; px < x1; ++px) {
        const eng::Color c = working.GetPixel(px, py);
        n += c.b > 180 && c.r < 60 && c.g < 60 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(fill(x - 19, x - 1), 90) << see;
  EXPECT_LT(fill(x + 2, x + 19), 10) << see;
  EXPECT_GT(Changed(idle, working, x - 21, y - 5, x + 21, y + 5), 300) << see;
  testsupport::ExpectMatchesReference(working, ZUN_SOURCE_DIR "/tests/vehicles/reference/decontamination_at_work.png", see);
}

}  // namespace
