// The bundled shop in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): the enterable house made from its prototype through the prototype manager and
// the scene's class table, with its entities made by the application, over the lit test ground.
// Its entrance door is opened with OpenDoor and the house is ticked for one second of game time;
// the door then stands swung out of the doorway. The pictures are saved next to the test's build
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "baselib/command.h"
#include "baselib/moddevice.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/child_part.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_models.h"
#include "tests/support/model_host_stub.h"
#include "game/scene/escene.h"
#include "game/scene/light.h"
#include "game/scene/scene_seams.h"
#include "tests/support/installed_data.h"
#include "tests/support/recording_console.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kHousesWidth = 480;
constexpr int kHousesHeight = 320;
constexpr float kTick = 0.05f;

class GameSession final : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  float GetTickLength() const override { return kTick; }
};

// The objects' entities: model entities of the models the prototypes name, loaded through the
// engine's files as the program loads them.
class Models final : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    return CreateObjectEntity(kind, position, modelFile, nullptr, nullptr);
  }
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype* prototype) override {
    (void)parameters;
    (void)prototype;
    if (entityClass != 0 || modelFile == nullptr) return nullptr;
    auto model = eng::LoadModel(modelFile);
    if (model == nullptr) return nullptr;
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(std::move(model));
    entity->SetPosition(position);
    entities.push_back(std::move(entity));
    return entities.back().get();
  }
  void RemoveEntity(eng::Entity* entity) override {
    for (auto it = entities.begin(); it != entities.end(); ++it)
      if (it->get() == entity) {
        entities.erase(it);
        return;
      }
  }
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
};

class ShopWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UseInstalledWindow("zun-houses", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kHousesWidth, kHousesHeight));
    mod_ = std::make_unique<FSDeviceMod>();
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    BLSetConsole(&console_);
    SetSceneGameSession(&session_);
    SetPrototypeModelHost(&models_);
    EObject::RegisterClass();
    EOpenHouse::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    manager_ = PrototypeManager::Create();
    ASSERT_NE(manager_, nullptr);
    manager_->ScanFolders();
  }

  void TearDown() override {
    scene_.reset();
    PrototypeManager::Destroy();
    models_.entities.clear();
    SetPrototypeModelHost(nullptr);
    SetSceneGameSession(nullptr);
    BLSetConsole(nullptr);
    ground_.reset();
    CloseWindow();
    mod_.reset();
    installed.Stop();
  }

  void Stage(const eng::Vec3& eye, const eng::Vec3& target) {
    ground_ = std::make_unique<eng::ModelEntity>();
    ground_->SetModel(eng::LoadModel("models/testscene/ground.MODEL"));
    ASSERT_NE(ground_->GetModel(), nullptr);
    const float position[4] = {0, 0, 0, 1};
    const float direction[4] = {-0.4f, 0.5f, -0.75f, 1};
    setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
    setup->GetRendererNode()->SetSkyColor({120, 150, 190, 255});
    app.GetMainCamera().Set(eng::LookAtRotation(target - eye), eye);
  }

  eng::Image Shot(const char* name) {
    Frame();
    eng::Image image = Frame();
    EXPECT_TRUE(image.SavePng(std::string(ZUN_TEST_OUTPUT "/") + name + ".png"));
    return image;
  }

  // How many pixels of the square around (x, y) are of the colour `match` accepts.
  template <class Match>
  static int Pixels(const eng::Image& image, int x, int y, int half, Match match) {
    int count = 0;
    for (int py = std::max(0, y - half); py < std::min(kHousesHeight, y + half); ++py)
      for (int px = std::max(0, x - half); px < std::min(kHousesWidth, x + half); ++px)
        if (match(image.GetPixel(px, py))) ++count;
    return count;
  }
  // The door's blue.
  static int DoorPixels(const eng::Image& image, int x, int y, int half) {
    return Pixels(image, x, y, half, [](const eng::Color& c) { return c.b > c.r + 40 && c.b > c.g + 15; });
  }
  // The ceiling's red-brown.
  static int CeilingPixels(const eng::Image& image, int x, int y, int half) {
    return Pixels(image, x, y, half, [](const eng::Color& c) { return c.r > c.g + 40 && c.r > c.b + 40; });
  }
  // The yellow goods on the sales room's shelves.
  static int GoodsPixels(const eng::Image& image, int x, int y, int half) {
    return Pixels(image, x, y, half, [](const eng::Color& c) { return c.r > 140 && c.g > 120 && c.b + 70 < c.g; });
  }
  // The upper storey's slate roof (purple).
  static int RoofPixels(const eng::Image& image, int x, int y, int half) {
    return Pixels(image, x, y, half, [](const eng::Color& c) { return c.r > c.g + 30 && c.b > c.g + 30; });
  }
  // The bundled shop made from its prototype and added to the scene at the origin.
  EOpenHouse* PlaceShop() {
    Prototype* prototype = manager_->GetPrototype(u"mod:Prototypes/OpenHouses/Shop/shop01_floor.zqp");
    EXPECT_NE(prototype, nullptr);
    if (prototype == nullptr) return nullptr;
    auto* made = scene_->CreateObjectFromPrototype(prototype, -1);
    EXPECT_NE(made, nullptr);
    if (made == nullptr) return nullptr;
    made->mPosition = {0.0f, 0.0f, 0.0f};
    return dynamic_cast<EOpenHouse*>(scene_->AddActor(made, false));
  }

  std::unique_ptr<FSDeviceMod> mod_;
  testsupport::RecordingConsole console_;
  GameSession session_;
  Models models_;
  std::unique_ptr<EScene> scene_;
  PrototypeManager* manager_ = nullptr;
  std::unique_ptr<eng::ModelEntity> ground_;
};

TEST_F(ShopWindow, EntranceDoorSwingsOpen) {
  Stage({-650.0f, -1500.0f, 420.0f}, {0.0f, -500.0f, 110.0f});
  Prototype* prototype = manager_->GetPrototype(u"mod:Prototypes/OpenHouses/Shop/shop01_floor.zqp");
  ASSERT_NE(prototype, nullptr);
  auto* made = scene_->CreateObjectFromPrototype(prototype, -1);
  ASSERT_NE(made, nullptr);
  made->mPosition = {0.0f, 0.0f, 0.0f};
  auto* shop = dynamic_cast<EOpenHouse*>(scene_->AddActor(made, false));
  ASSERT_NE(shop, nullptr);
  const int32_t entrance = shop->GetEntranceDoorId();
  ASSERT_NE(entrance, 0);
  const auto* house = dynamic_cast<const HousePrototype*>(prototype);
  ASSERT_NE(house, nullptr);
  const EPrototypeDoor* door = house->FindDoor(entrance);
  ASSERT_NE(door, nullptr);
  ASSERT_NE(door->mPrototype, nullptr) << "the door's part prototype resolves";
  ASSERT_TRUE(shop->HasEntranceDoorPart()) << testing::PrintToString(console_.Lines());
  ASSERT_NE(shop->mEntity, nullptr);
  ASSERT_EQ(shop->GetDoorState(entrance), DS_CLOSED);

  // The closed door fills the doorway; the opened one stands out in front of the wall.
  const eng::Image closed = Shot("shop_door_closed");
  int shutX = 0, shutY = 0, openX = 0, openY = 0;
  Project({0.0f, -500.0f, 110.0f}, shutX, shutY);
  Project({50.0f, -555.0f, 110.0f}, openX, openY);
  EXPECT_GT(DoorPixels(closed, shutX, shutY, 6), 100);

  shop->OpenDoor(entrance);
  const int ticks = static_cast<int>(1.0f / kTick + 0.5f);
  for (int i = 0; i < ticks; ++i) scene_->TickObjects();
  EXPECT_EQ(shop->GetDoorState(entrance), DS_OPEN);
  const DoorStateRecord* record = shop->GetDoorRecord(entrance);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->animator.mState, DoorAnimator::kOpen);
  const eng::Image open = Shot("shop_door_open");
  EXPECT_LT(DoorPixels(open, shutX, shutY, 6), 20);
  EXPECT_GT(DoorPixels(open, openX, openY, 5), 20);
  EXPECT_LT(DoorPixels(closed, openX, openY, 5), 5);
}

// "oh" opens the cut-away: the ceiling, the upper storey (a model child of the house, switched on
// as a map does) and the light up there go; seen from above, the sales room is open. "ch" puts
// them back.
TEST_F(ShopWindow, CutawayCommandsOpenAndCloseTheShop) {
  Stage({-900.0f, -1700.0f, 1500.0f}, {0.0f, 0.0f, 150.0f});
  EOpenHouse* shop = PlaceShop();
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(shop->mCeilingPart.entity, nullptr) << testing::PrintToString(console_.Lines());
  const HousePrototype* house = shop->GetHousePrototype();
  ASSERT_NE(house, nullptr);
  int32_t upperId = -1;
  for (const PrototypeChild* child : house->mChildren)
    if (child != nullptr && child->mName == BLWString(u"Upper storey")) upperId = child->mId;
  ASSERT_GE(upperId, 0);
  shop->SetChildState(upperId, true);
  const auto* upperNode = shop->mChildren.Find(upperId);
  ASSERT_NE(upperNode, nullptr);
  const EChildPart& upper = *upperNode->mValue;
  ASSERT_NE(upper.entity, nullptr) << testing::PrintToString(console_.Lines());
  const auto shown = [](const EChildPart& part) {
    const auto* entity = dynamic_cast<const eng::ModelEntity*>(part.entity);
    return part.visible && entity != nullptr && entity->GetVisibleBitmask() != 0;
  };
  // The shop's lamp hangs in the upper storey (420 above the ground entrance).
  ASSERT_EQ(shop->GetLights().size(), 1u);
  const ELight& lamp = *shop->GetLights()[0];

  // The view's projection is the rendered frame's: the points are projected after the first shot.
  const eng::Image closed = Shot("shop_cutaway_closed");
  int roofX = 0, roofY = 0, ceilingX = 0, ceilingY = 0;
  Project({0.0f, 0.0f, 600.0f}, roofX, roofY);
  Project({0.0f, 0.0f, 320.0f}, ceilingX, ceilingY);
  int shelfX = 0, shelfY = 0;
  Project({-300.0f, 470.0f, 100.0f}, shelfX, shelfY);
  EXPECT_GT(RoofPixels(closed, roofX, roofY, 8), 150);
  EXPECT_EQ(GoodsPixels(closed, shelfX, shelfY, 12), 0);
  EXPECT_TRUE(shown(upper));
  EXPECT_TRUE(lamp.IsEnabled());

  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("oh"));
  EXPECT_TRUE(shop->mCutawayOpen);
  const eng::Image open = Shot("shop_cutaway_open");
  EXPECT_LT(RoofPixels(open, roofX, roofY, 8), 10);
  EXPECT_LT(CeilingPixels(open, ceilingX, ceilingY, 8), 10);
  // The open shop shows its sales room: the goods on the shelf along the back wall.
  EXPECT_GT(GoodsPixels(open, shelfX, shelfY, 12), 20);
  EXPECT_FALSE(shown(upper));
  EXPECT_FALSE(shown(shop->mCeilingPart));
  EXPECT_FALSE(lamp.IsEnabled());

  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("ch"));
  EXPECT_FALSE(shop->mCutawayOpen);
  const eng::Image again = Shot("shop_cutaway_closed_again");
  EXPECT_GT(RoofPixels(again, roofX, roofY, 8), 150);
  EXPECT_TRUE(shown(upper));
  EXPECT_TRUE(shown(shop->mCeilingPart));
  EXPECT_TRUE(lamp.IsEnabled());
}

// The night light of the bundled light objects stands at the entrance raised by 100, its lights
// marked as a house's; the next mode hides it, and the scene's frame keeps it.
TEST_F(ShopWindow, NightLightOfTheBundledLightObjects) {
  Stage({-650.0f, -1500.0f, 420.0f}, {0.0f, -500.0f, 110.0f});
  EOpenHouse* shop = PlaceShop();
  ASSERT_NE(shop, nullptr);
  shop->SetHouseLight(2);
  ASSERT_NE(shop->mHouseLight, nullptr) << testing::PrintToString(console_.Lines());
  eng::Vec4 entrance;
  shop->GetApproachPoint(entrance, nullptr, EOpenHouse::kApproachEntranceOutside, nullptr);
  EXPECT_FLOAT_EQ(shop->mHouseLight->mPosition.z, entrance.z + EOpenHouse::kHouseLightRaise);
  ASSERT_FALSE(shop->mHouseLight->GetLights().empty());
  for (const ELight* light : shop->mHouseLight->GetLights()) EXPECT_TRUE(light->GetHouseFlag());
  scene_->Update();
  EXPECT_EQ(shop->mHouseLightMode, 2);
  EXPECT_FALSE(shop->mHouseLight->IsHidden());
  shop->SetHouseLight(1);
  ASSERT_NE(shop->mHouseLight2, nullptr);
  EXPECT_TRUE(shop->mHouseLight->IsHidden());
  for (const ELight* light : shop->mHouseLight2->GetLights()) EXPECT_TRUE(light->GetHouseFlag());
}

}  // namespace
