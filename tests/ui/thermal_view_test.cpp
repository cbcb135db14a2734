// The unit preview's camera and set operations, the drone's thermal view with its page, the
// supervisor window and the tips box, in the whole HUD, headless on the build tree's media.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render_context.h"
#include "game/objects/fire_object.h"
#include "game/scene/camera_registry.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/session/session_supervisor.h"
#include "game/vehicles/function_drones.h"
#include "gui/hud/entity_preview.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/mp_alarm.h"
#include "gui/hud/supervisor_window.h"
#include "gui/hud/tips_box.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/thermal_page.h"
#include "gui/hud/thermal_view.h"
#include "gui/scroll_text.h"
#include "particles/particle_effect.h"
#include "tests/game/scene/scene_test_support.h"
#include "tests/persons/person_world.h"
#include "tests/ui/ui_layout_fixture.h"
#include "tests/vehicles/vehicle_world.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/list.h"
#include "ui/slider.h"
#include "ui/static_video.h"
#include "ui/time.h"
#include "video/video_player.h"

namespace {

namespace ti = TRVInterface;

// --- Unit preview: the camera table ---

struct PreviewCameraCase {
  const char* name;
  UIEntityPreview::Subject subject;
  float distance, target, eye;
};

UIEntityPreview::Subject PreviewObject(uint32_t kind, float edge = 0.0f, bool paramedic = false, bool dog = false) {
  UIEntityPreview::Subject s;
  s.shown = UIEntityPreview::Subject::kGameObject;
  s.actorKind = kind;
  s.largestEdge = edge;
  s.paramedic = paramedic;
  s.rescueDog = dog;
  return s;
}

UIEntityPreview::Subject PreviewModel(int32_t kind, bool rotating, const char* file, bool children = false,
                                      float edge = 0.0f) {
  UIEntityPreview::Subject s;
  s.shown = UIEntityPreview::Subject::kModelSource;
  s.kind = kind;
  s.rotating = rotating;
  s.modelFile = file;
  s.withChildren = children;
  s.largestEdge = edge;
  return s;
}

// A turning person's prototype whose figure stands from `bottom` and is `height` tall.
UIEntityPreview::Subject PreviewFigure(float bottom, float height) {
  UIEntityPreview::Subject s = PreviewModel(0, true, "models/persons/fireman.MODEL", false, height * 1.5f);
  s.figureBottom = bottom;
  s.figureHeight = height;
  return s;
}

TEST(EntityPreviewCamera, TheTableChoosesDistanceTargetAndEyeByWhatIsShown) {
  const PreviewCameraCase cases[] = {
      {"vehicle with a 400 edge", PreviewObject(8, 400.0f), 600.0f, 52.5f, 150.0f},
      {"person", PreviewObject(16), 100.0f, 90.0f, 90.0f},
      {"paramedic", PreviewObject(16, 0.0f, true), 180.0f, 90.0f, 90.0f},
      {"rescue dog", PreviewObject(16, 0.0f, false, true), 120.0f, 45.0f, 45.0f},
      {"house object keeps the defaults", PreviewObject(4), 500.0f, 70.0f, 200.0f},
      {"prototype with children", PreviewModel(0, true, "models/vehicles/rtw.MODEL", true, 300.0f), 480.0f, 40.0f,
       450.0f},
      {"fire boat prototype", PreviewModel(0, true, "models/vehicles/FLB_boat.MODEL", true, 300.0f), 430.0f, 10.0f,
       1120.0f},
      {"kind 0 turning without bounds", PreviewModel(0, true, "models/persons/paramedic.MODEL"), 200.0f, 45.0f, 45.0f},
      // A person 180 tall standing 2 low, seen level from its middle: the 30 degrees span 1.2 times
      // its height.
      {"kind 0 turning, 180 tall", PreviewFigure(-2.0f, 180.0f), 90.0f * 1.2f / std::tan(15.0f * eng::kDegToRad),
       88.0f, 88.0f},
      {"kind 0 still", PreviewModel(0, false, "models/persons/fireman.MODEL"), 135.0f, 60.0f, 200.0f},
      {"kind 0 still paramedic", PreviewModel(0, false, "models\\persons/PARAMEDIC_w.MODEL"), 315.0f, 40.0f, 200.0f},
      {"paramedic only as the base name's start", PreviewModel(0, false, "models/paramedic/medic.MODEL"), 135.0f,
       60.0f, 200.0f},
      {"kind 1", PreviewModel(1, false, "x"), 150.0f, -20.0f, -20.0f},
      {"kind 8", PreviewModel(8, true, "x"), 200.0f, 0.0f, 0.0f},
      {"kind 256", PreviewModel(256, false, "x"), 200.0f, -20.0f, -20.0f},
      {"another kind", PreviewModel(2, false, "x"), 150.0f, 0.0f, 0.0f},
  };
  for (const PreviewCameraCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UIEntityPreview::Camera camera = UIEntityPreview::PreviewCamera(c.subject);
    EXPECT_FLOAT_EQ(camera.distance, c.distance);
    EXPECT_FLOAT_EQ(camera.target, c.target);
    EXPECT_FLOAT_EQ(camera.eye, c.eye);
  }
  // The vehicle's eye at 63 degrees: 600 away and 150 above its position.
  const eng::Vec3 p{10.0f, 20.0f, 30.0f};
  const eng::Vec3 eye =
      UIEntityPreview::EyePosition(p, UIEntityPreview::PreviewCamera(PreviewObject(8, 400.0f)), UIEntityPreview::kModelAngle);
  EXPECT_NEAR(eye.x, 10.0f + std::sin(63.0f * eng::kDegToRad) * 600.0f, 1e-3f);
  EXPECT_NEAR(eye.y, 20.0f + std::cos(63.0f * eng::kDegToRad) * 600.0f, 1e-3f);
  EXPECT_FLOAT_EQ(eye.z, 180.0f);
  EXPECT_NEAR(std::hypot(eye.x - p.x, eye.y - p.y), 600.0f, 1e-3f);
}

// --- Fixture: the whole HUD with a game on a small scene ---

class ThermalHost final : public SessionHost {};

class ThermalHud : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    UISetTimeSource(&time);
    SetSessionHost(&host);
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    game = std::make_unique<Game>();
    game->SetSessionKind(session_kind::kSinglePlayer);
    scene = std::make_unique<EScene>(false);
    ASSERT_TRUE(ti::CreateIngameGui());
    ti::InstallSupervisorWindow(true);
    page = ti::gThermalView;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsLoaded());
    view = page->GetView();
    supervisor = ti::gSupervisor;
    ASSERT_NE(supervisor, nullptr);
    ASSERT_TRUE(supervisor->IsLoaded());
    vehiclePrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Name(u"SEKD"));
    personworld::PrototypeTraits traits;
    personPrototype = personworld::MakePrototype(traits);
  }
  void TearDown() override {
    for (EGenericObject* object : borrowed) object->mEntity = nullptr;
    ti::InstallSupervisorWindow(false);
    ti::DestroyIngameGui();
    scene.reset();
    game.reset();
    SetSessionHost(nullptr);
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }
  // A police drone at the position, launched and filming as asked.
  EVehicle* AddDrone(const eng::Vec3& at, bool launched, bool filming, float stamp = 0.0f) {
    auto* drone = static_cast<EVehicle*>(scene->AddActor(new EVehicle(vehiclePrototype.get()), false));
    drone->SetFunctionType(VT_SEKD);
    drone->mPosition = at;
    auto* module = static_cast<EVehicleFunctionSEKD*>(drone->GetFunction());
    module->mLaunched = launched;
    module->mSearching = filming;
    module->mViewPriority = stamp;
    return drone;
  }
  static EVehicleFunctionSEKD& Module(EVehicle* drone) {
    return *static_cast<EVehicleFunctionSEKD*>(drone->GetFunction());
  }
  // A person at the position whose model the main view shows.
  EPerson* AddPerson(const eng::Vec3& at) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(personPrototype.get()), false));
    person->mPosition = at;
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetVisibleBitmask(eng::kVisibleInMainView);
    person->mEntity = entity.get();
    borrowed.push_back(person);
    entities.push_back(std::move(entity));
    return person;
  }
  // One frame of 1/30 s: the page, then the view's picture when its context renders.
  int Frames(int count) {
    int rendered = 0;
    for (int i = 0; i < count; ++i) {
      time.Advance(1.0f / 30.0f);
      page->Update();
      eng::RenderContext* context = view->GetRenderContext();
      if (!view->IsSleeping() && context != nullptr && context->IsEnabled()) {
        view->RenderContents();
        ++rendered;
      }
    }
    return rendered;
  }
  bool Click(UIElement* window, UIElement* sender) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = sender;
    return window->HandleEvent(event);
  }

  UIManualTimeSource time;
  ThermalHost host;
  std::unique_ptr<Game> game;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<VehiclePrototype> vehiclePrototype;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  std::vector<EGenericObject*> borrowed;
  CTrvThermalViewWindow* page = nullptr;
  UIThermalView* view = nullptr;
  CTrvSupervisorWindow* supervisor = nullptr;
};

// --- Unit preview: set operations ---

TEST_F(ThermalHud, APreviewTurnsDrawsTheBackdropOnlyWhenStillAndKeepsAShownObject) {
  UIEntityPreview preview;
  preview.SetSize(160.0f, 120.0f);
  ASSERT_TRUE(preview.PostLoad());
  ASSERT_NE(preview.GetBackdrop(), nullptr);
  EXPECT_EQ(preview.GetBackdrop()->GetVisibleBitmask(), 0u);
  // A model source: one entity, out of the main view.
  eng::ModelEntity source;
  auto model = std::make_shared<eng::Model>();
  model->SetName("models/persons/Paramedic_m.MODEL");
  source.SetModel(model);
  preview.SetModelObject(&source, false, 0);
  ASSERT_EQ(preview.GetEntityCount(), 1);
  EXPECT_EQ(preview.GetEntity(0)->GetVisibleBitmask(), 0u);
  time.Advance(0.5f);
  preview.Update();
  EXPECT_FLOAT_EQ(preview.GetAngle(), UIEntityPreview::kModelAngle);
  EXPECT_FLOAT_EQ(preview.GetLastCamera().distance, 315.0f);
  preview.RenderContents();
  EXPECT_TRUE(preview.DrewBackdrop());
  EXPECT_EQ(preview.GetDrawnEntities(), 1);
  // Turning: 27 degrees per second of frame time, no backdrop.
  preview.SetRotating(true);
  const float before = preview.GetAngle();
  time.Advance(2.0f);
  preview.Update();
  EXPECT_NEAR(preview.GetAngle() - before, 54.0f * eng::kDegToRad, 1e-5f);
  preview.RenderContents();
  EXPECT_FALSE(preview.DrewBackdrop());
  // A vehicle object shown again keeps its entities and its angle.
  auto* vehicle = new scenetest::FakeObject(AK_VEHICLE, nullptr, 77);
  scene->AddActor(vehicle, false);
  eng::ModelEntity body;
  body.SetModel(model);
  vehicle->mEntity = &body;
  borrowed.push_back(vehicle);
  preview.SetObject(vehicle, true);
  ASSERT_EQ(preview.GetEntityCount(), 1);
  const eng::ModelEntity* first = preview.GetEntity(0);
  time.Advance(1.0f);
  preview.Update();
  const float angle = preview.GetAngle();
  preview.SetObject(vehicle, true);
  EXPECT_EQ(preview.GetEntity(0), first);
  EXPECT_FLOAT_EQ(preview.GetAngle(), angle);
  // Nothing shown: no camera, nothing drawn.
  preview.SetObject(nullptr, false);
  EXPECT_EQ(preview.GetEntityCount(), 0);
  preview.RenderContents();
  EXPECT_EQ(preview.GetDrawnEntities(), 0);
  vehicle->mEntity = nullptr;
}

// --- Thermal view ---

TEST_F(ThermalHud, WithoutADroneTheViewShowsNoiseAndItsShownPageSlidesOutAfterThreeSeconds) {
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsSleeping());
  page->SlideIn(0.0f);
  page->SetOpened();
  ASSERT_TRUE(page->IsShown());
  ASSERT_FALSE(view->IsSleeping());
  // 2.9 s of frames: noise, the page stays. The noise's random offsets leave the game's
  // generator alone: the simulation draws the same numbers whether the picture is drawn or not.
  BLSeedRand15(77);
  const int gameDraw = BLRand15();
  BLSeedRand15(77);
  Frames(87);
  EXPECT_EQ(BLRand15(), gameDraw);
  EXPECT_TRUE(view->DrewNoise());
  EXPECT_TRUE(page->IsShown());
  EXPECT_NEAR(view->GetLostTime(), 2.9f, 0.11f);
  Frames(6);
  EXPECT_FALSE(page->IsShown());
  EXPECT_TRUE(view->IsSleeping());
  EXPECT_FALSE(view->IsClosedByPlayer());
}

TEST_F(ThermalHud, ADroneThatFilmsOpensThePageAndFadesInOverASecondOnEveryThirdFrame) {
  EVehicle* drone = AddDrone({100.0f, 200.0f, 50.0f}, true, false);
  AddPerson({100.0f, 250.0f, 0.0f});
  AddPerson({3000.0f, 200.0f, 0.0f});  // out of range
  // The view's first update: the flag its layout's sleep left goes while no drone may film.
  Module(drone).mLaunched = false;
  Frames(1);
  EXPECT_FALSE(view->IsClosedByPlayer());
  EXPECT_FALSE(page->IsShown());
  // The drone may film: the page opens by itself.
  Module(drone).mLaunched = true;
  Frames(1);
  EXPECT_TRUE(page->IsShown() || page->IsSliding());
  EXPECT_FALSE(view->IsSleeping());
  // Its camera turns on: a second of frames, a picture on every third.
  Module(drone).mSearching = true;
  view->WakeUp();
  EXPECT_EQ(Frames(27), 9);
  EXPECT_NEAR(view->GetVisibility(), 0.9f, 1e-4f);
  EXPECT_EQ(Frames(3), 1);
  EXPECT_FLOAT_EQ(view->GetVisibility(), 1.0f);
  EXPECT_FALSE(view->DrewNoise());
  EXPECT_EQ(view->GetDrawnPersons(), 1);
  EXPECT_EQ(view->GetPostPasses(), 3);
  EXPECT_EQ(view->GetDroneId(), drone->GetId());
  EXPECT_GT(view->GetFlickerTimer(), 2.8f);
  // The camera hangs 500 above the drone and looks down.
  EXPECT_FLOAT_EQ(view->GetCameraPosition().z, 550.0f);
  const eng::Vec3 forward = view->GetCameraRotation().Column(0);
  EXPECT_NEAR(forward.z, -1.0f, 1e-5f);
  // Its camera off: the picture fades out again.
  Module(drone).mSearching = false;
  Frames(3);
  EXPECT_NEAR(view->GetVisibility(), 0.9f, 1e-4f);
}

// A person with a fire object whose two effect lists hold one effect each (with a layer), and
// one effect without geometry; the fire burns as asked.
struct ThermalFireFixture {
  std::unique_ptr<EFireObject> fire = std::make_unique<EFireObject>();
  ParticleEffect small, large, empty;
  explicit ThermalFireFixture(EGenericObject& owner) {
    small.AddLayer();
    large.AddLayer();
    for (auto [list, effect] : {std::pair{&fire->mSmallFires, &small}, std::pair{&fire->mLargeFires, &large},
                                std::pair{&fire->mSmallFires, &empty}}) {
      auto* slot = new FireEffectSlot("fire", eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
      slot->mInstance = effect;
      list->AddTail(slot);
    }
    owner.mFireObjects.push_back(fire.get());
  }
  ~ThermalFireFixture() {
    for (auto* list : {&fire->mSmallFires, &fire->mLargeFires})
      for (auto* node = list->GetHead(); node != nullptr; node = node->GetNext()) node->mValue->mInstance = nullptr;
  }
};

TEST_F(ThermalHud, BurningFireChildrenWithinRangeJoinTheFireBatchOncePerEffect) {
  EVehicle* drone = AddDrone({0.0f, 0.0f, 0.0f}, true, true);
  EPerson* near = AddPerson({100.0f, 0.0f, 0.0f});
  EPerson* far = AddPerson({3000.0f, 0.0f, 0.0f});
  ThermalFireFixture nearFire(*near), farFire(*far);
  nearFire.fire->mBurning = farFire.fire->mBurning = true;
  (void)drone;
  view->WakeUp();
  Frames(33);
  ASSERT_GT(view->GetVisibility(), 0.0f);
  // The near fire's two effects with geometry; the empty one and the far fire stay out.
  EXPECT_EQ(view->GetDrawnFireEffects(), 2);
  // The batch turned the effects to the thermal camera and back to the main one.
  EXPECT_EQ(nearFire.small.GetViewRotationOverride(), nullptr);
  // A fire that no longer burns leaves the batch.
  nearFire.fire->mBurning = false;
  Frames(3);
  EXPECT_EQ(view->GetDrawnFireEffects(), 0);
  std::vector<ParticleEffect*> batch;
  UIThermalView::GatherFireEffects(*far, batch);
  EXPECT_EQ(batch, (std::vector<ParticleEffect*>{&farFire.small, &farFire.large}));
  near->mFireObjects.clear();
  far->mFireObjects.clear();
}

TEST_F(ThermalHud, APageThePlayerClosedStaysClosedUntilNoDroneIsAvailable) {
  EVehicle* drone = AddDrone({0.0f, 0.0f, 0.0f}, false, true);
  Frames(1);
  Module(drone).mLaunched = true;
  Frames(1);
  ASSERT_TRUE(page->IsShown());
  // The player closes it: it does not come back while the drone may film.
  EXPECT_TRUE(Click(page, page->GetCloseButton()));
  EXPECT_TRUE(view->IsClosedByPlayer());
  EXPECT_TRUE(view->IsSleeping());
  for (int i = 0; i < 20; ++i) page->Update();
  Frames(30);
  EXPECT_FALSE(page->IsShown());
  EXPECT_FALSE(page->IsSliding());
  // No drone available any more: the block goes, and the next drone opens the page again.
  Module(drone).mLaunched = false;
  Frames(1);
  EXPECT_FALSE(view->IsClosedByPlayer());
  Module(drone).mLaunched = true;
  Frames(1);
  EXPECT_TRUE(page->IsShown() || page->IsSliding());
  // The open button opens it by hand as well.
  EXPECT_TRUE(Click(page, page->GetCloseButton()));
  EXPECT_TRUE(Click(page, page->GetOpenButton()));
  EXPECT_FALSE(view->IsSleeping());
}

TEST_F(ThermalHud, TheDroneWithTheLargestStampIsShownAndLocatingItMovesTheCameraOnlyWhenNeeded) {
  EXPECT_EQ(UIThermalView::FindDrone(), nullptr);
  AddDrone({0.0f, 0.0f, 0.0f}, true, true, 5.0f);
  EVehicle* best = AddDrone({500.0f, 500.0f, 100.0f}, true, true, 1050.0f);
  AddDrone({900.0f, 0.0f, 0.0f}, true, true, 1050.0f);  // a tie: the first wins
  EXPECT_EQ(UIThermalView::FindDrone(), best);
  ASSERT_NE(scene->mCamera, nullptr);
  scene->mCamera->SetOrientation(30.0f, 40.0f, 0.0f);
  const eng::Vec3 forward = eng::EulerToMatrix({30.0f, 40.0f, 0.0f}).Column(0);
  // Within 50 units of the spot 2000 behind the drone: nothing is queued.
  scene->mCamera->SetPosition(best->mPosition - forward * 2000.0f + eng::Vec3{30.0f, 0.0f, 0.0f});
  EXPECT_TRUE(Click(page, page->GetLocateButton()));
  EXPECT_EQ(scene->mCameraMoves.GetCount(), 0);
  // Farther: one move of half a second.
  scene->mCamera->SetPosition(best->mPosition - forward * 2000.0f + eng::Vec3{60.0f, 0.0f, 0.0f});
  view->LocateDrone();
  EXPECT_EQ(scene->mCameraMoves.GetCount(), 1);
  // A drone still at the scene's invalid position is not looked for.
  scene->ClearCameraMoves();
  best->mPosition = eng::Vec3{-65500.0f, 65500.0f, 0.0f};
  Module(best).mViewPriority = 5000.0f;
  view->LocateDrone();
  EXPECT_EQ(scene->mCameraMoves.GetCount(), 0);
}

TEST_F(ThermalHud, FrameIntervalAndFlickerKeepToTheirRanges) {
  struct IntervalCase {
    int counter, interval, wantInterval, wantCounter;
  } intervals[] = {{0, 0, 1, 0}, {0, -4, 1, 0}, {0, 5, 5, 0}};
  for (const IntervalCase& c : intervals) {
    view->SetFrameInterval(c.interval);
    EXPECT_EQ(view->GetFrameInterval(), c.wantInterval);
    EXPECT_EQ(view->GetFrameCounter(), c.wantCounter);
  }
  // A counter at or above the new interval is lowered to interval - 1.
  view->SetFrameInterval(5);
  view->WakeUp();
  page->Update();  // renders: the counter becomes 4
  ASSERT_EQ(view->GetFrameCounter(), 4);
  view->SetFrameInterval(2);
  EXPECT_EQ(view->GetFrameCounter(), 1);
  const std::pair<float, float> flickers[] = {{1.0f, 0.04f}, {0.5f, 0.02f}, {1.5f, 0.02f}, {0.0f, 0.0f},
                                              {2.0f, 0.0f},  {7.0f, 0.0f},  {-1.0f, 0.0f}};
  for (const auto& [timer, flicker] : flickers) EXPECT_NEAR(UIThermalView::FlickerOf(timer), flicker, 1e-6f) << timer;
}

// --- Supervisor window and tips ---

TEST_F(ThermalHud, AMessageWithoutVoicePlaysItsVideoAndTheWindowClosesWhenItEnds) {
  supervisor->SetClosed();
  EXPECT_TRUE(supervisor->IsSleeping());  // with a game, a closed window sleeps
  // Through the session's supervisor host, as a queued message plays.
  SupervisorWindowHud* hud = GetSupervisorWindowHud();
  ASSERT_NE(hud, nullptr);
  hud->Play(BLWString(u"base:video/international_01.ogv"), 0);
  ASSERT_TRUE(supervisor->IsVideoPlaying());
  EXPECT_TRUE(hud->HasVideo());
  EXPECT_FLOAT_EQ(supervisor->GetVideo()->GetPlayLimit(), 0.0f);
  EXPECT_EQ(supervisor->GetVideo()->GetSoundHandle(), -1);
  EXPECT_FALSE(supervisor->IsSleeping());
  EXPECT_TRUE(supervisor->IsBusy());
  EXPECT_TRUE(supervisor->GetOpenButton()->IsSleeping());
  // The game pauses: so does the video.
  game->Pause(false, false);
  EXPECT_TRUE(supervisor->GetVideo()->GetPlayer().IsPaused());
  game->Resume();
  EXPECT_FALSE(supervisor->GetVideo()->GetPlayer().IsPaused());
  // The 4-second clip ends: the window slides out by itself and sleeps.
  for (int i = 0; i < 200 && supervisor->IsVideoPlaying(); ++i) {
    time.Advance(0.05f);
    supervisor->Update();
  }
  EXPECT_FALSE(supervisor->IsVideoPlaying());
  for (int i = 0; i < 20; ++i) {
    time.Advance(0.05f);
    supervisor->Update();
  }
  EXPECT_FALSE(supervisor->IsShown());
  EXPECT_TRUE(supervisor->IsSleeping());
  EXPECT_FALSE(hud->IsBusy());
}

TEST_F(ThermalHud, TheCloseButtonStopsAPlayingMessageAtOnce) {
  supervisor->Play(BLWString(u"base:video/international_02.ogv"), 0);
  ASSERT_TRUE(supervisor->IsVideoPlaying());
  EXPECT_TRUE(Click(supervisor, supervisor->GetCloseButton()));
  EXPECT_FALSE(supervisor->IsVideoPlaying());
  EXPECT_FALSE(supervisor->GetOpenButton()->IsSleeping());
  EXPECT_TRUE(supervisor->GetCloseButton()->IsSleeping());
  // A file that is missing plays nothing: the session then falls back to a general video.
  supervisor->Play(BLWString(u"base:video/no_such_message.ogv"), 0);
  EXPECT_FALSE(supervisor->IsVideoPlaying());
}

TEST_F(ThermalHud, InMultiplayerAMessageTakesTheShownAlarmWindowsPlaceWithoutASlide) {
  game->SetSessionKind(session_kind::kHostMatch);
  CTrvMPAlarm* alarm = ti::gMPAlarm;
  ASSERT_NE(alarm, nullptr);
  alarm->WakeUp();
  alarm->SetOpened();
  ASSERT_TRUE(alarm->IsShown());
  supervisor->Play(BLWString(u"base:video/international_03.ogv"), 0);
  EXPECT_TRUE(supervisor->IsShown());
  EXPECT_FALSE(supervisor->IsSliding());
  EXPECT_TRUE(alarm->IsSleeping());
  // Closing it brings the alarm window back, again without a slide.
  EXPECT_TRUE(Click(supervisor, supervisor->GetCloseButton()));
  EXPECT_FALSE(supervisor->IsShown());
  EXPECT_FALSE(supervisor->IsSliding());
  EXPECT_FALSE(alarm->IsSleeping());
  EXPECT_TRUE(alarm->IsShown());
}

TEST_F(ThermalHud, ShowTipsScrollsBackToTheTopEvenForTheSameText) {
  ASSERT_NE(ti::gTipsBox, nullptr);
  UITrvScrollText* tips = ti::gTipsBox->GetScrollText();
  ASSERT_NE(tips, nullptr);
  ti::gTipsBox->ShowTips(BLWString(u"FREEPLAY_TIPS"));
  EXPECT_EQ(tips->GetLineCount(), 1);
  for (int i = 0; i < 30; ++i) tips->AddLine(BLWString(u"more"), BLColor(255, 255, 255, 255));
  ASSERT_TRUE(tips->CanScroll());
  tips->ScrollTo(1.0f);
  ASSERT_FLOAT_EQ(tips->GetSlider()->GetValue(), 1.0f);
  ti::gTipsBox->ShowTips(BLWString(u"FREEPLAY_TIPS"));
  EXPECT_EQ(tips->GetLineCount(), 1);
  EXPECT_FLOAT_EQ(tips->GetSlider()->GetValue(), 0.0f);
  EXPECT_FLOAT_EQ(tips->GetContent()->GetTransform().mTop, 0.0f);
  UIElement* scrollbar = ti::gTopPanel->FindElement("bmpScrollbar");
  ASSERT_NE(scrollbar, nullptr);
  EXPECT_TRUE(scrollbar->IsSleeping());
  EXPECT_EQ(ti::gTipsBox->GetTextId(), "FREEPLAY_TIPS");
}

}  // namespace
