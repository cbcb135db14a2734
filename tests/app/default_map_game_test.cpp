// "zun -game default" in this process, headless: the game application starts with the default map
// the build makes and runs its frames, which tick the map's objects as a game would. The start
// view is the map's camera, the burning house burns, civilians walk about by themselves, the
// car on the street holds its path and the delivery car, with its driver aboard, drives over the
// map's street to its halt. The program starts once per process, so this is one test.
//
// The test program lies beside the game ("bin/"), so the data tree the build makes is its
// "../media" as for the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "engine/entity.h"
#include "engine/events.h"
#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actors/path.h"
#include "game/actors/stopping_point.h"
#include "game/actors/street.h"
#include "game/persons/person.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/street_graph.h"
#include "game/scene/escene.h"
#include "game/scene/scene_annotations.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "engine/render/model_entity.h"
#include "game/objects/fire_object.h"
#include "particles/particle_effect.h"
#include "tests/app/headless_game.h"
#include "tests/app/temp_home.h"

namespace {

float Distance2D(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Tracked {
  EGenericObject* object = nullptr;
  eng::Vec3 start;
};

void CheckTheRunningMap(GameApp& app);

// Every running fire effect of the object's fire objects: placed at its fire object plus its
// offset, and not inside the object's model box.
void ExpectFlamesOutsideTheHouse(EGenericObject& house) {
  const auto* shown = dynamic_cast<const eng::ModelEntity*>(house.mEntity);
  ASSERT_NE(shown, nullptr);
  if (shown == nullptr) return;
  const eng::BoundingBox box = shown->GetWorldBoundingBox();
  int running = 0;
  for (Actor* actor : house.mFireObjects) {
    EFireObject* fire = ToFireObject(actor);
    if (fire == nullptr) continue;
    for (const BLList<FireEffectSlot*>* slots : {&fire->mSmallFires, &fire->mLargeFires}) {
      for (auto* node = slots->GetHead(); node != nullptr; node = node->GetNext()) {
        const FireEffectSlot* slot = node->mValue;
        if (slot->mInstance == nullptr) continue;
        ++running;
        const eng::Vec3 at = slot->mInstance->GetPosition();
        const eng::Vec3 expected = eng::Vec3{fire->mPosition.x, fire->mPosition.y, fire->mPosition.z} +
                                   fire->mRotation * eng::Vec3{slot->mOffset.x, slot->mOffset.y, slot->mOffset.z};
        EXPECT_NEAR(at.x, expected.x, 0.5f) << slot->mName.GetText();
        EXPECT_NEAR(at.y, expected.y, 0.5f) << slot->mName.GetText();
        EXPECT_NEAR(at.z, expected.z, 0.5f) << slot->mName.GetText();
        const bool inside = at.x > box.min.x + 1.0f && at.x < box.max.x - 1.0f && at.y > box.min.y + 1.0f &&
                            at.y < box.max.y - 1.0f && at.z > box.min.z + 1.0f && at.z < box.max.z - 1.0f;
        EXPECT_FALSE(inside) << slot->mName.GetText() << " at " << at.x << " " << at.y << " " << at.z
                             << " inside the house " << box.min.x << " " << box.min.y << " " << box.min.z << " - "
                             << box.max.x << " " << box.max.y << " " << box.max.z;
      }
    }
  }
  EXPECT_GE(running, 2);
}

TEST(DefaultMapGame, StartsAtTheMapsCameraWithAFireAndMovingPeopleAndTraffic) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  apptest::PrepareHeadlessGame(home);

  GameApp app;
  const bool started = app.Init(LaunchMode::Game, "default");
  EXPECT_TRUE(started) << app.GetLastError();
  // The checks return at their first fatal failure; the program is shut down either way.
  if (started) CheckTheRunningMap(app);
  app.Shutdown();
  // The map starts without a fault line: the traffic lights found the stop lines it gives them.
  for (const std::string& line : home.ReadLog("zun")) EXPECT_EQ(line.find("No virtual object"), std::string::npos) << line;
}

void CheckTheRunningMap(GameApp& app) {
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_GE(scene->GetGenericObjectCount(), 18);

  // The start view is the map's camera (not the ground's stand-in view).
  const eng::Vec3 eye = app.GetMainCamera().GetPosition();
  EXPECT_NEAR(eye.x, scene->mCameraStartPos.x, 0.5f);
  EXPECT_NEAR(eye.y, scene->mCameraStartPos.y, 0.5f);
  EXPECT_NEAR(eye.z, scene->mCameraStartPos.z, 0.5f);
  const eng::Vec3 forward = eng::EulerToMatrix({scene->mCameraStartAngles.x, scene->mCameraStartAngles.y,
                                                scene->mCameraStartAngles.z})
                                .Column(0);
  EXPECT_GT(app.GetMainCamera().GetDirection().Dot(forward), 0.999f);
  EXPECT_NEAR(scene->mCameraStartPos.y, -4400.0f, 0.5f);  // the map's own, not the scene's default

  // What moves and what burns, by name.
  std::map<std::string, std::vector<Tracked>> named;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    const eng::Vec3 at{object->mPosition.x, object->mPosition.y, object->mPosition.z};
    named[object->GetName().GetText()].push_back({object, at});
  }
  ASSERT_EQ(named["burning house"].size(), 1u);
  ASSERT_EQ(named["delivery car"].size(), 1u);
  ASSERT_EQ(named["car"].size(), 1u);
  ASSERT_EQ(named["civilian"].size(), 4u);
  ASSERT_EQ(named["firefighter"].size(), 2u);
  EGenericObject* house = named["burning house"].front().object;
  ASSERT_NE(house, nullptr);
  if (house != nullptr) {
    EXPECT_TRUE(house->IsBurning());
  }

  // The car on the street took its stored path when the map started.
  EGenericObject* car = named["car"].front().object;
  ASSERT_NE(car, nullptr);
  if (car != nullptr) {
    ASSERT_NE(car->mPath, nullptr);
    if (car->mPath != nullptr) {
      EXPECT_EQ(std::string(car->mPath->GetName().GetText()), "main street");
    }
  }

  // The delivery car carries its driver from the start, and the map's street is in the route
  // finder's car street graph.
  auto* delivery = dynamic_cast<EVehicle*>(named["delivery car"].front().object);
  ASSERT_NE(delivery, nullptr);
  auto* deliveryFunction =
      delivery != nullptr ? dynamic_cast<EVehicleFunctionDriverCar*>(delivery->GetFunction()) : nullptr;
  ASSERT_NE(deliveryFunction, nullptr);
  const ERouteFinder* finder = ERouteFinder::Get();
  ASSERT_NE(finder, nullptr);
  if (finder != nullptr) {
    const ERouterStreetGraph* streets = finder->GetEnvironment().GetStreetGraph(Street::ST_CARSTREET);
    ASSERT_NE(streets, nullptr);
    if (streets != nullptr) {
      EXPECT_EQ(streets->GetStreetCount(), 1);
      EXPECT_GE(streets->GetNodeCount(), 2);
    }
  }
  StoppingPoint* halt = nullptr;
  for (auto* node = scene->mStoppingPoints.First(); node != nullptr; node = scene->mStoppingPoints.Next(node)) {
    auto* stop = static_cast<StoppingPoint*>(Actor::AsKind(node->mValue, AK_STOPPING_POINT));
    if (stop != nullptr && std::string(stop->GetName().GetText()) == "delivery halt") halt = stop;
  }
  ASSERT_NE(halt, nullptr);
  if (deliveryFunction != nullptr) {
    EPerson* driver = deliveryFunction->GetDriver();
    ASSERT_NE(driver, nullptr) << "the delivery car has no driver (id " << deliveryFunction->mDriverId << ")";
    if (driver != nullptr && delivery != nullptr) {
      EXPECT_EQ(delivery->GetPassengerCount(), 1);
    }
  }

  // The crossing's two traffic lights are set up on the shown map as in a game: one group, the
  // first phase green with its stop line open, the second red with its stop line closed.
  ASSERT_EQ(named["traffic_1_1_15"].size(), 1u);
  ASSERT_EQ(named["traffic_1_2_15"].size(), 1u);
  EGenericObject* firstLight = named["traffic_1_1_15"].front().object;
  EGenericObject* secondLight = named["traffic_1_2_15"].front().object;
  const TrafficLightGroup* crossing = scene->mTrafficLightGroups.FindValue(1);
  ASSERT_NE(crossing, nullptr) << "the traffic lights of the shown map were not set up";
  EXPECT_EQ(crossing->mPhases.GetCount(), 2);
  EXPECT_EQ(firstLight->mTrafficLightGroup, 1);
  EXPECT_EQ(firstLight->mTrafficState, 0);   // green
  EXPECT_EQ(secondLight->mTrafficState, 2);  // red
  EXPECT_GE(firstLight->mTrafficStopLineId, 0);
  EXPECT_GE(secondLight->mTrafficStopLineId, 0);

  // Frames until a civilian has walked and the car has driven along its street path, within a
  // deadline of real time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  float walked = 0.0f;
  float driven = 0.0f;
  int frames = 0;
  std::vector<Tracked>& civilians = named["civilian"];
  const Tracked street = named["car"].front();
  const auto movedFrom = [](const Tracked& tracked) {
    return Distance2D({tracked.object->mPosition.x, tracked.object->mPosition.y, tracked.object->mPosition.z},
                      tracked.start);
  };
  // The drawn car glides between its movement steps: on frames without a tick (its logical
  // position unchanged) its entity still moves on towards that position.
  int glidingFrames = 0;
  eng::Vec3 lastLogical{street.object->mPosition.x, street.object->mPosition.y, street.object->mPosition.z};
  eng::Vec3 lastDrawn = street.object->mEntity != nullptr ? street.object->mEntity->GetPosition() : lastLogical;
  // The delivery car has arrived when it stands at its halt with no move left.
  const Tracked deliveryStart = named["delivery car"].front();
  const auto atHalt = [&] {
    return delivery != nullptr && halt != nullptr && !delivery->HasActions() &&
           Distance2D(delivery->mPosition, {halt->mPosition.x, halt->mPosition.y, halt->mPosition.z}) < 150.0f;
  };
  float delivered = 0.0f;
  bool arrived = false;
  while (std::chrono::steady_clock::now() < deadline &&
         (walked < 100.0f || driven < 400.0f || glidingFrames < 3 || !arrived)) {
    ASSERT_TRUE(app.Run());
    ++frames;
    for (Tracked& tracked : civilians) walked = std::max(walked, movedFrom(tracked));
    driven = std::max(driven, movedFrom(street));
    const eng::Vec3 logical{street.object->mPosition.x, street.object->mPosition.y, street.object->mPosition.z};
    const eng::Vec3 drawn = street.object->mEntity != nullptr ? street.object->mEntity->GetPosition() : logical;
    if (logical == lastLogical && Distance2D(drawn, lastDrawn) > 0.01f) ++glidingFrames;
    lastLogical = logical;
    lastDrawn = drawn;
    delivered = std::max(delivered, movedFrom(deliveryStart));
    arrived = arrived || atHalt();
  }
  EXPECT_GE(glidingFrames, 3) << "the car is drawn in jumps from tick to tick, after " << frames << " frames";
  EXPECT_GE(walked, 100.0f) << "after " << frames << " frames";
  EXPECT_GE(driven, 400.0f) << "the car on the street path, after " << frames << " frames";
  // The delivery car drove from behind its halt into it (about 500 units away).
  EXPECT_GE(delivered, 300.0f) << "the delivery car, after " << frames << " frames";
  EXPECT_TRUE(arrived) << "the delivery car stands at (" << (delivery != nullptr ? delivery->mPosition.x : 0.0f)
                       << ", " << (delivery != nullptr ? delivery->mPosition.y : 0.0f) << ") after " << frames
                       << " frames, state " << (deliveryFunction != nullptr ? deliveryFunction->mState : -1);
  // The crossing runs on the shown map's ticks: the green light's time counts down (or it has
  // turned yellow or red since).
  EXPECT_TRUE(firstLight->mTrafficTimer < 15.0f || firstLight->mTrafficState != 0)
      << "the traffic light at green stands still, timer " << firstLight->mTrafficTimer;
  // The car keeps to its street: it drives along the path's line, not off across the map.
  if (car != nullptr) {
    EXPECT_NEAR(car->mPosition.y, street.start.y, 300.0f);
  }

  // The burning house's flames stand where its fire objects burn: each running effect at its
  // fire object plus the effect's offset, and none buried inside the house's walls or roof,
  // where the house would hide it from every camera.
  if (house != nullptr) {
    ExpectFlamesOutsideTheHouse(*house);
  }
  // The fire still burns.
  if (house != nullptr) {
    EXPECT_TRUE(house->IsBurning());
  }
}

}  // namespace
