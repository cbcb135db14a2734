// "zun -game default" in this process, headless: the route finder's picture of the default map.
// Its town houses stand in a person's way: a box at a house's wall collides, a box in front of
// it does not, and a person's route from the street to the yard behind a house goes round the
// house, not through it. The program starts once per process, so this is one test.
//
// The test program lies beside the game ("bin/"), so the data tree the build makes is its
// "../media" as for the game.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_path.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/app/headless_game.h"
#include "tests/app/temp_home.h"

namespace {

// The town house of the default map: 800 along the street (x) and 1000 deep (y) about its
// position, its front to the street (low y).
constexpr float kRouteHouseHalfX = 400.0f;
constexpr float kRouteHouseHalfY = 500.0f;
// The squad's terrain column: what stands in a person's way.
constexpr int kRouteSquadColumn = 10;

// Whether the point lies inside the house's ground rectangle, shrunk by the margin.
bool InsideHouse(const eng::Vec3& house, float x, float y, float margin) {
  return std::fabs(x - house.x) < kRouteHouseHalfX - margin && std::fabs(y - house.y) < kRouteHouseHalfY - margin;
}

void CheckTheHouses(EScene& scene);

TEST(DefaultMapRoutes, TheTownHousesBlockBoxesAtTheirWallsAndPersonsWalkRoundThem) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  apptest::PrepareHeadlessGame(home);
  GameApp app;
  const bool started = app.Init(LaunchMode::Game, "default");
  EXPECT_TRUE(started) << app.GetLastError();
  // The checks return at their first fatal failure; the program is shut down either way.
  if (started && EScene::Get() != nullptr) CheckTheHouses(*EScene::Get());
  app.Shutdown();
}

void CheckTheHouses(EScene& scene) {
  ERouteFinder* finder = ERouteFinder::Get();
  ASSERT_NE(finder, nullptr);
  std::vector<EGenericObject*> houses;
  for (auto* node = scene.mHouses.First(); node != nullptr; node = scene.mHouses.Next(node))
    if (EGenericObject* house = AsGameObject(node->mValue)) houses.push_back(house);
  ASSERT_EQ(houses.size(), 3u);

  // Each house is registered, and a small box collides at each of its four walls (just inside)
  // but not just outside them; at the height of a person's knees and of the roof's eaves.
  struct WallProbe {
    const char* wall;
    float x, y;  // the wall's outward direction
  };
  const WallProbe walls[] = {{"front", 0, -1}, {"back", 0, 1}, {"west", -1, 0}, {"east", 1, 0}};
  const eng::Vec3 half{10.0f, 10.0f, 20.0f};
  for (EGenericObject* house : houses) {
    const eng::Vec3 at = house->mPosition;
    EXPECT_TRUE(house->mInRouteFinder) << "house " << house->mID;
    EXPECT_GE(finder->GetShapeCount(house), 1) << "house " << house->mID;
    for (const WallProbe& wall : walls) {
      for (const float height : {50.0f, 550.0f}) {
        const float reach = wall.x != 0.0f ? kRouteHouseHalfX : kRouteHouseHalfY;
        const auto probe = [&](float fromWall) {
          const eng::Vec3 centre{at.x + wall.x * (reach + fromWall), at.y + wall.y * (reach + fromWall), at.z + height};
          return finder->HasBoxCollision(half, centre, eng::Mat3::Identity(), kRouteSquadColumn, 0);
        };
        EXPECT_TRUE(probe(-15.0f)) << "house " << house->mID << " " << wall.wall << " wall at " << height;
        EXPECT_FALSE(probe(40.0f)) << "house " << house->mID << " " << wall.wall << " wall at " << height;
      }
    }
  }

  // A police officer's route from the street in front of the middle house to the yard behind it
  // ends behind the house and never enters it.
  EGenericObject* middle = houses[0];
  for (EGenericObject* house : houses)
    if (std::fabs(house->mPosition.x) < std::fabs(middle->mPosition.x)) middle = house;
  Prototype* police = PrototypeManager::Get()->GetPrototype(BLWString(u"mod:Prototypes/Persons/Squad/police01.zqp"));
  ASSERT_NE(police, nullptr);
  auto* officer = dynamic_cast<EPerson*>(scene.AddObjectFromPrototype(police, -1));
  ASSERT_NE(officer, nullptr);
  const eng::Vec3 house = middle->mPosition;
  const eng::Vec3 from{house.x + 100.0f, house.y - kRouteHouseHalfY - 250.0f, house.z};
  const eng::Vec3 to{house.x - 100.0f, house.y + kRouteHouseHalfY + 250.0f, house.z};
  officer->SetTransform(from, eng::Mat3::Identity());
  finder->UpdateObject(officer);
  EPointTarget target({to.x, to.y, to.z, 1.0f});
  ETransform start;
  start.position = from;
  start.rotation = eng::Mat3::Identity();
  finder->StartLocalSearch(officer, start, &target, 0);
  ERouterPath path;
  int32_t result = ERouterSearch::kComputing;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (result == ERouterSearch::kComputing && std::chrono::steady_clock::now() < deadline) {
    finder->Update();
    result = finder->GetSearchResult(officer, path);
  }
  ASSERT_TRUE(result == ERouterSearch::kSuccess || result == ERouterSearch::kSuccessWithLimit) << "the search ended in state " << result;
  ASSERT_GE(path.GetNodeCount(), 2);
  const eng::Vec4& last = path.GetNode(path.GetNodeCount() - 1).position;
  EXPECT_LT(std::hypot(last.x - to.x, last.y - to.y), 100.0f) << "the route ends at " << last.x << " " << last.y;
  for (int32_t i = 0; i + 1 < path.GetNodeCount(); ++i) {
    const eng::Vec4& a = path.GetNode(i).position;
    const eng::Vec4& b = path.GetNode(i + 1).position;
    for (int step = 0; step <= 50; ++step) {
      const float t = static_cast<float>(step) / 50.0f;
      const float x = a.x + (b.x - a.x) * t;
      const float y = a.y + (b.y - a.y) * t;
      ASSERT_FALSE(InsideHouse(house, x, y, 5.0f))
          << "the route crosses the house at " << x << " " << y << " (segment " << i << " of "
          << path.GetNodeCount() - 1 << ")";
    }
  }
}

}  // namespace
