// Traffic lights at night in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): two crossings' lights on their generated poles, run by the scene's tick until
// one shows yellow, one red and one green, beside a blinking light of no group. The lamps glow
// in their colours; the blinking one goes dark and lights again. The pictures are saved next to
// the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/image.h"
#include "game/actors/virtual_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/traffic_light.h"
#include "game/scene/escene.h"
#include "game/scene/light.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_context.h"
#include "game/scene/light_render.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "tests/game/lights/light_night_window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// The lamps' heights on the pole, red above yellow above green, in front of the housing.
constexpr float kRedHeight = 310.0f;
constexpr float kYellowHeight = 275.0f;
constexpr float kGreenHeight = 240.0f;
constexpr float kLensFront = 33.0f;

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
};

class TrafficLightsNight : public lighttest::NightWindow {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_NO_FATAL_FAILURE(StartNight(kWidth, kHeight));
    // The sun below the horizon: the sky and the ground go dark too.
    const float position[4] = {0, 0, 0, 1};
    const float upwards[4] = {-0.6f, 0.45f, 0.62f, 1};
    setup->GetTimeOfDay()->SetSunState(0.95f, position, upwards, 0, 0, 0);
    context.gameSession = true;
    SetSceneGameSession(&session);
    gameScene = std::make_unique<EScene>(false);
    MakePrototype();
  }

  void TearDown() override {
    gameScene.reset();
    SetSceneGameSession(nullptr);
    StopNight();
  }

  // Three lamps, each a glowing pane just in front of its lens.
  void MakePrototype() {
    prototype = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/Street/trafficlight.zqp");
    prototype->mName = u"Traffic light";
    const struct {
      int32_t type;
      float height;
      uint32_t color;
    } lamps[] = {{LT_TRAFFIC_RED, kRedHeight, 0xFFFF2818u},
                 {LT_TRAFFIC_YELLOW, kYellowHeight, 0xFFFFB000u},
                 {LT_TRAFFIC_GREEN, kGreenHeight, 0xFF20FF50u}};
    for (const auto& lamp : lamps) {
      PrototypeLight light;
      light.lightType = lamp.type;
      light.color = lamp.color;
      light.radiate = true;
      light.corona = false;
      light.billboard = false;
      const float h = 26.0f;
      light.corners[0] = {kLensFront, -h, lamp.height - h, 1};
      light.corners[1] = {kLensFront, h, lamp.height - h, 1};
      light.corners[2] = {kLensFront, h, lamp.height + h, 1};
      light.corners[3] = {kLensFront, -h, lamp.height + h, 1};
      light.offset = {kLensFront, 0, lamp.height, 1};
      prototype->AddLight(&light);
    }
  }

  // A traffic light on its pole at the spot, its lamps turned towards the camera, with a stop
  // line in front of it when it belongs to a group.
  EGenericObject* AddLight(const char* name, const eng::Vec3& at) {
    const eng::Vec3 eye = app.GetMainCamera().GetPosition();
    const float yaw = std::atan2(eye.y - at.y, eye.x - at.x) * 180.0f / std::numbers::pi_v<float>;
    scene.Add("trafficlight", at, yaw);
    auto* object = new EGenericObject(AK_OBJECT, prototype.get());
    object->SetName(BLString(name).ToWide());
    gameScene->AddActor(object, false);
    object->SetTransformNoGrid(at, eng::EulerToMatrix({yaw, 0.0f, 0.0f}));
    object->PushTransform();
    TrafficLightName parsed;
    if (ParseTrafficLightName(name, parsed) && parsed.group != 0) {
      auto* zone = new VirtualObject();
      zone->SetName(BLString::FromFormat("traffic_%d_%d", parsed.group, parsed.phase).ToWide());
      gameScene->AddActor(zone, false);
      zone->mPolygon->mRecordUndo = false;
      for (const eng::Vec3& p : {eng::Vec3{at.x - 300, at.y - 100, 0}, eng::Vec3{at.x - 100, at.y - 100, 0},
                                 eng::Vec3{at.x - 100, at.y + 100, 0}, eng::Vec3{at.x - 300, at.y + 100, 0}})
        zone->mPolygon->AddPoint(p, false);
      zone->Refresh();
    }
    return object;
  }

  // A frame: each object's lights brought up to date, the batches refilled.
  eng::Image Draw() {
    for (auto* node = gameScene->mGenericObjects.First(); node != nullptr; node = gameScene->mGenericObjects.Next(node))
      if (auto* object = dynamic_cast<EGenericObject*>(node->mValue)) object->RefreshLights(false);
    return NightFrame();
  }

  // The brightest pixel in a small square around the lamp of the light.
  eng::Color Lamp(const eng::Image& image, const EGenericObject& light, float height) {
    const eng::Vec3 lens = light.mRotation * eng::Vec3{kLensFront, 0.0f, height} + light.mPosition;
    int x = 0, y = 0;
    Project(lens, x, y);
    eng::Color best{0, 0, 0, 255};
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int px = std::clamp(x + dx, 0, kWidth - 1), py = std::clamp(y + dy, 0, kHeight - 1);
        const eng::Color c = image.GetPixel(px, py);
        if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
      }
    return best;
  }

  Session session;
  std::unique_ptr<EScene> gameScene;
  std::unique_ptr<Prototype> prototype;
};

int Sum(const eng::Color& c) { return c.r + c.g + c.b; }

TEST_F(TrafficLightsNight, RedYellowGreenAndABlinkingLamp) {
  // Crossing 1 runs 3 s phases, crossing 2 runs 2 s phases; a lone light blinks.
  EGenericObject* yellow = AddLight("traffic_1_1_3", {-420, -60, 0});
  EGenericObject* red = AddLight("traffic_1_2_3", {-140, -260, 0});
  AddLight("traffic_2_1_2", {260, -330, 0});
  EGenericObject* green = AddLight("traffic_2_2_2", {120, 120, 0});
  EGenericObject* blinker = AddLight("Traffic_0_1_5", {-200, 260, 0});
  SetupTrafficLights(*gameScene);
  ASSERT_EQ(gameScene->mTrafficLightGroups.GetCount(), 2);
  ASSERT_TRUE(yellow->HasTrafficStopLine());

  // Crossing 1's first light turns yellow after 3 s; by then crossing 2 has handed green on to
  // its second light. The scene's tick runs them all; the blinker is caught lit.
  for (int tick = 0; tick < 200 && !(yellow->mTrafficState == 1 && green->mTrafficState == 0 && blinker->mTrafficBlink);
       ++tick)
    gameScene->TickObjects();
  ASSERT_EQ(yellow->mTrafficState, 1);
  ASSERT_EQ(red->mTrafficState, 2);
  ASSERT_EQ(green->mTrafficState, 0);
  ASSERT_TRUE(blinker->mTrafficBlink);

  Draw();  // the first frame compiles and uploads
  const eng::Image night = Draw();
  ASSERT_TRUE(night.SavePng(ZUN_TEST_OUTPUT "/trafficlights_night.png"));

  const eng::Color y = Lamp(night, *yellow, kYellowHeight);
  const eng::Color r = Lamp(night, *red, kRedHeight);
  const eng::Color g = Lamp(night, *green, kGreenHeight);
  // Each lit lamp glows in its colour.
  EXPECT_GT(r.r, r.g + 60);
  EXPECT_GT(r.r, r.b + 60);
  EXPECT_GT(g.g, g.r + 60);
  EXPECT_GT(g.g, g.b + 40);
  EXPECT_GT(y.r, y.b + 60);
  EXPECT_GT(y.g, y.b + 40);
  // The dark lenses of the same poles stay dark.
  EXPECT_GT(Sum(r), Sum(Lamp(night, *red, kGreenHeight)) + 120);
  EXPECT_GT(Sum(g), Sum(Lamp(night, *green, kRedHeight)) + 120);
  EXPECT_GT(Sum(y), Sum(Lamp(night, *yellow, kGreenHeight)) + 120);
  const eng::Color blinkOn = Lamp(night, *blinker, kYellowHeight);
  EXPECT_GT(blinkOn.r, blinkOn.b + 60);

  // The blinker goes dark 0.85 s later, and the others hold.
  for (int tick = 0; tick < 40 && blinker->mTrafficBlink; ++tick) gameScene->TickObjects();
  ASSERT_FALSE(blinker->mTrafficBlink);
  const eng::Image dark = Draw();
  ASSERT_TRUE(dark.SavePng(ZUN_TEST_OUTPUT "/trafficlights_night_blink_off.png"));
  EXPECT_GT(Sum(blinkOn), Sum(Lamp(dark, *blinker, kYellowHeight)) + 120);
  EXPECT_GT(Sum(Lamp(dark, *red, kRedHeight)), Sum(Lamp(dark, *red, kGreenHeight)) + 120);
}

}  // namespace
