// The move target evaluation on the default map, headless, with the game's route finder over the
// map's objects: the bundled shop is placed beside the street with its cut-away open and a pond
// laid out, and the firefighter in front of the fire engine is ordered to five marked points (the
// street, the shop, the burning house, the pond, and the street again from inside the shop). One
// line per point: its name, the mode and the waypoints.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/actors/virtual_object.h"
#include "game/commands/command_cursor.h"
#include "game/commands/game_script.h"
#include "game/commands/move_target.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/routefinder/game_router_world.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "tests/game/commands/default_map_fixture.h"
#include "tests/support/flat_ground.h"
#include "tests/support/temp_tree.h"

namespace {

class MoveTargetMap : public handlemap::DefaultMapFixture {
 protected:
  void SetUp() override {
    DefaultMapFixture::SetUp();
    if (HasFatalFailure()) return;
    TerrainClassRegistry::Create()->Load();
    SetSceneRouteFinder(&routeFinder_);
    SetRouterWorld(&world_);
  }
  void TearDown() override {
    SetRouterWorld(nullptr);
    SetSceneRouteFinder(nullptr);
    SetCursorPosition({0.0f, 0.0f, 0.0f, 1.0f});
    TerrainClassRegistry::Destroy();
    DefaultMapFixture::TearDown();
  }

  ERouteFinder routeFinder_;
  GameRouterWorld world_;
};

EGenericObject* MoveTargetMapNamed(EScene& scene, const char* name) {
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    EGenericObject* object = AsGameObject(node->mValue);
    if (object != nullptr && std::string(object->GetName().GetText()) == name) return object;
  }
  return nullptr;
}

std::string MoveTargetMapPoint(const eng::Vec3& v) {
  char text[96];
  std::snprintf(text, sizeof(text), "(%.0f %.0f %.0f)", v.x, v.y, v.z);
  return text;
}

TEST_F(MoveTargetMap, AFirefightersMoveToFiveMarkedPoints) {
  // The ground outlives the scene: the scene's clearing traces the vertices under what it removes.
  testsupport::FlatGround ground;
  ground.height = 1280.0f;
  EScene scene(false);
  scene.mGrid.SetRayCaster(&ground);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  auto* firefighter = dynamic_cast<EPerson*>(MoveTargetMapNamed(scene, "firefighter"));
  EGenericObject* burning = MoveTargetMapNamed(scene, "burning house");
  ASSERT_TRUE(firefighter != nullptr && burning != nullptr);

  // The shop on the near side of the street, its cut-away open as when the player looks in.
  Prototype* shopPrototype = PrototypeManager::Get()->GetPrototype(BLWString(u"mod:Prototypes/OpenHouses/Shop/shop01_floor.zqp"));
  ASSERT_NE(shopPrototype, nullptr);
  auto* shop = dynamic_cast<EOpenHouse*>(scene.CreateObjectFromPrototype(shopPrototype, -1));
  ASSERT_NE(shop, nullptr);
  shop->mPosition = {-2600, -2000, 1280};
  ASSERT_NE(scene.AddActor(shop, false), nullptr);
  shop->SetName(u"shop");
  shop->mCutawayOpen = true;
  // A pond south of the street.
  auto* pond = dynamic_cast<VirtualObject*>(scene.CreateActor(AK_VIRTUAL_OBJECT, -1, false));
  ASSERT_NE(pond, nullptr);
  ASSERT_NE(scene.AddActor(pond, false), nullptr);
  pond->mPolygon->mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{0, -2600, 1280}, {800, -2600, 1280}, {800, -2000, 1280}, {0, -2000, 1280}})
    pond->mPolygon->AddPoint(p, false);
  pond->AddTerrainClass("Water");
  pond->Refresh();

  struct Mark {
    const char* name;
    eng::Vec3 at;
    Actor* target;
    bool fromInsideShop;
    int32_t mode;
  };
  const Mark marks[] = {
      {"street", {-1600, -700, 1280}, nullptr, false, MT_DIRECT},
      {"shop", shop->mPosition, shop, false, MT_ENTER},
      {"burning house", burning->mPosition, burning, false, MT_NONE},
      {"pond", {400, -2300, 1280}, nullptr, false, MT_NONE},
      {"street from inside the shop", {-1600, -700, 1280}, nullptr, true, MT_LEAVE},
  };
  for (const Mark& mark : marks) {
    SCOPED_TRACE(mark.name);
    firefighter->SetOpenHouse(mark.fromInsideShop ? shop : nullptr);
    SetCursorPosition({mark.at.x, mark.at.y, mark.at.z, 1.0f});
    const GameObject target(mark.target);
    const MoveTarget result =
        GameScript::EvaluateMoveTarget(GenericObject(firefighter), mark.target != nullptr ? &target : nullptr, 0);
    std::printf("move to %s %s: mode %d", mark.name, MoveTargetMapPoint(result.mTargetPoint).c_str(), result.mMode);
    if (result.mMode >= MT_ENTER) std::printf(" first %s", MoveTargetMapPoint(result.mFirstPoint).c_str());
    if (result.mMode == MT_CHANGE_HOUSE) std::printf(" second %s", MoveTargetMapPoint(result.mSecondPoint).c_str());
    std::printf("\n");
    EXPECT_EQ(result.mMode, mark.mode);
    if (result.mMode >= MT_ENTER) {
      // The entrance of the shop, on the ground.
      const eng::Vec4 entrance = shop->GetEntrancePosition(result.mMode == MT_ENTER);
      EXPECT_NEAR(result.mFirstPoint.x, entrance.x, 0.01f);
      EXPECT_NEAR(result.mFirstPoint.y, entrance.y, 0.01f);
      EXPECT_NEAR(result.mFirstPoint.z, 1280.0f, 0.01f);
    }
  }
  firefighter->SetOpenHouse(nullptr);
}

}  // namespace
