// The game's router world over a fake installation holding the bundled prototypes and terrain
// classes: objects, an enterable house, virtual objects and streets placed in a real scene enter
// the collision environment with the shapes their prototypes give (physics geoms by class,
// "RouterCollisions" pairs off, model children, walls and doors, container volumes), follow their
// objects, and leave with them; the vehicle prototype's geoms merge into one box.
#include "game/routefinder/game_router_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "game/actors/street.h"
#include "game/actors/virtual_object.h"
#include "game/missions/mission.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/prototype_models.h"
#include "tests/support/model_host_stub.h"
#include "game/routefinder/collision_grid.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/persons/person.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/routefinder/routefinder_test_support.h"
#include "tests/support/box_model.h"
#include "tests/support/install_fixture.h"
#include "tests/support/router_scene.h"

namespace {

namespace fs = std::filesystem;
using routertest::ExpectNear;

const fs::path kSourceMedia = ZUN_SOURCE_MEDIA;
const fs::path kBuildMedia = ZUN_BUILD_MEDIA;

// Every model is a box of 100 × 100 × 200 standing on its origin, so every part gets an entity
// (doors get their records) and entity bounds are known.
class BoxModels final : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    return CreateObjectEntity(kind, position, modelFile, nullptr, nullptr);
  }
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype* prototype) override {
    (void)parameters;
    (void)prototype;
    if (entityClass != 0 || modelFile == nullptr) return nullptr;
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(testsupport::BoxModel({-50, -50, 0}, {50, 50, 200}));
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

class SideMission final : public EMission {
 public:
  bool IsRouterFlagSet() override { return side; }
  bool side = false;
};

class Session final : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  EMission* GetMission() const override { return mission; }
  bool exists = false;
  EMission* mission = nullptr;
};

class Editor final : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  bool exists = false;
};

class GameWorld : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    InstallBundledPrototypes(kSourceMedia, kBuildMedia);
    TerrainClassRegistry::Create()->Load();
    SetPrototypeModelHost(&models_);
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    SetSceneRouteFinder(&routeFinder_);
    SetRouterWorld(&world_);
    EObject::RegisterClass();
    EOpenHouse::RegisterClass();
    VirtualObject::RegisterClass();
    Street::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadMaterials();
    manager_ = std::make_unique<PrototypeManager>();
    manager_->ScanFolders();
  }
  void TearDown() override {
    scene_.reset();
    manager_.reset();
    SetRouterWorld(nullptr);
    SetSceneRouteFinder(nullptr);
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    SetPrototypeModelHost(nullptr);
    models_.entities.clear();
    TerrainClassRegistry::Destroy();
    ModDeviceFixture::TearDown();
  }

  Prototype* Load(const char16_t* file) { return manager_->GetPrototype(BLWString(file)); }

  EGenericObject* Place(const char16_t* file, const eng::Vec3& at, const eng::Mat3& rotation = eng::Mat3::Identity()) {
    return routertest::PlacePrototypeObject(*scene_, *manager_, file, at, rotation);
  }

  ERouterEnvironment& Environment() { return routeFinder_.GetEnvironment(); }
  const ShapeList* Shapes(const EGenericObject& object) { return Environment().GetObjectShapes(object.GetId()); }

  // The half extents of the object's boxes, sorted by their x, y and z.
  std::vector<eng::Vec3> HalfExtents(const EGenericObject& object) {
    std::vector<eng::Vec3> out;
    if (const ShapeList* shapes = Shapes(object))
      for (const auto& shape : *shapes) out.push_back(shape->AsBox()->GetBox().GetExtents());
    std::sort(out.begin(), out.end(), [](const eng::Vec3& a, const eng::Vec3& b) {
      return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    return out;
  }

  BoxModels models_;
  Session session_;
  Editor editor_;
  ERouteFinder routeFinder_;
  GameRouterWorld world_;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PrototypeManager> manager_;
};

// ---------------------------------------------------------------------------------------------
// Objects

TEST_F(GameWorld, GeomsGiveOneBoxEachByClassAndAListedOffGeomNone) {
  const eng::Mat3 turned = eng::RotationZ(eng::kPi / 2.0f);
  EGenericObject* roadworks = Place(u"mod:Prototypes/Objects/Street/roadworks.zqp", {1000, 2000, 0}, turned);
  ASSERT_NE(roadworks, nullptr);
  const ShapeList* shapes = Shapes(*roadworks);
  ASSERT_NE(shapes, nullptr);
  // Box, sphere, cylinder and capsule; the lamp (body 0, geom 4) is listed off.
  ASSERT_EQ(shapes->size(), 4u);
  const std::vector<eng::Vec3> halves = HalfExtents(*roadworks);
  const eng::Vec3 expected[] = {{8, 8, 40}, {15, 15, 15}, {25, 25, 35}, {60, 10, 40}};
  for (size_t i = 0; i < 4; ++i) ExpectNear(halves[i], expected[i]);
  // The barrier panel: the model offset (0, 0, 10) plus its place, turned with the object.
  const OrientedBox& panel = (*shapes)[0]->AsBox()->GetBox();
  ExpectNear(panel.GetCentre(), eng::Vec3{1000, 2000, 0} + turned * eng::Vec3{0, 0, 50}, 1e-3f);
  const OrientedBox& bollard = (*shapes)[1]->AsBox()->GetBox();
  ExpectNear(bollard.GetCentre(), eng::Vec3{1000, 2100, 25}, 1e-3f);
  EXPECT_TRUE(roadworks->mInRouteFinder);
  EXPECT_FALSE(roadworks->mBoundsFromRouter);
  // The prototype's terrain class ("Barricade") closes the shapes to cars.
  EXPECT_EQ((*shapes)[0]->GetColumn(TC_CAR), 0.0f);
  EXPECT_EQ((*shapes)[0]->GetTerrainClassName(), BLString("Barricade"));
}

// The street furniture and the trees are obstacles: a car or a person standing on one collides,
// beside it not. Each stands at its own place, well apart from the others.
TEST_F(GameWorld, StreetFurnitureAndTreesStandInTheWayOfCarsAndWalkers) {
  EPerson::RegisterClass();
  EVehicle::RegisterClass();
  const char16_t* const obstacles[] = {u"mod:Prototypes/Objects/Street/hydrant.zqp",
                                       u"mod:Prototypes/Objects/Street/trashcan.zqp",
                                       u"mod:Prototypes/Objects/Street/streetlamp01.zqp",
                                       u"mod:Prototypes/Objects/Misc/crate.zqp",
                                       u"mod:Prototypes/Objects/Trees/tree01.zqp",
                                       u"mod:Prototypes/Objects/Trees/tree02.zqp"};
  struct Case {
    const char16_t* file;
    eng::Vec3 clear;  // a place beside the obstacle, from the obstacle
  } const movers[] = {{u"mod:Prototypes/Vehicles/Civil/civilcar01.zqp", {0, 300, 0}},
                      {u"mod:Prototypes/Persons/Civil/man01.zqp", {0, 100, 0}}};
  float x = 0.0f;
  for (const char16_t* file : obstacles) {
    SCOPED_TRACE(BLWString(file).ToNarrow().GetText());
    const eng::Vec3 at{x, 0, 0};
    x += 2000.0f;
    EGenericObject* obstacle = Place(file, at);
    ASSERT_NE(obstacle, nullptr);
    if (obstacle == nullptr) continue;
    EXPECT_TRUE(obstacle->mInRouteFinder);
    EXPECT_EQ(Environment().GetShapeCount(obstacle->GetId()), 1);
    for (const Case& c : movers) {
      SCOPED_TRACE(BLWString(c.file).ToNarrow().GetText());
      EGenericObject* mover = Place(c.file, {-5000, 5000, 0});
      ASSERT_NE(mover, nullptr);
      if (mover == nullptr) continue;
      EXPECT_TRUE(mover->TestCollisionAt(at, eng::Mat3::Identity()));
      EXPECT_FALSE(mover->TestCollisionAt({at.x + c.clear.x, at.y + c.clear.y, at.z + c.clear.z}, eng::Mat3::Identity()));
    }
  }
}

// The roadblock an officer sets down is one board across the way, 200 long: a car or a walker on
// the board, or at its end, runs into it; one beyond its end passes. Without its box the set-down
// roadblock stopped nobody, and a getaway car raced through it.
TEST_F(GameWorld, TheSetDownRoadblockStandsAcrossTheWayOfCarsAndWalkers) {
  EPerson::RegisterClass();
  EVehicle::RegisterClass();
  EGenericObject* roadblock = Place(u"mod:Prototypes/Objects/Equipment/roadblock02.zqp", {0, 0, 0});
  ASSERT_NE(roadblock, nullptr);
  EXPECT_TRUE(roadblock->mInRouteFinder);
  ASSERT_EQ(Environment().GetShapeCount(roadblock->GetId()), 1);
  const std::vector<eng::Vec3> halves = HalfExtents(*roadblock);
  ASSERT_EQ(halves.size(), 1u);
  ExpectNear(halves[0], {10, 100, 45});
  struct Case {
    const char16_t* file;
    eng::Vec3 at;
    bool collides;
  } const cases[] = {{u"mod:Prototypes/Vehicles/Civil/civilcar01.zqp", {0, 0, 0}, true},
                     {u"mod:Prototypes/Vehicles/Civil/civilcar01.zqp", {0, 150, 0}, true},
                     {u"mod:Prototypes/Vehicles/Civil/civilcar01.zqp", {0, 400, 0}, false},
                     {u"mod:Prototypes/Persons/Civil/man01.zqp", {0, 0, 0}, true},
                     {u"mod:Prototypes/Persons/Civil/man01.zqp", {0, 90, 0}, true},
                     {u"mod:Prototypes/Persons/Civil/man01.zqp", {0, 200, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.file).ToNarrow().GetText());
    SCOPED_TRACE(c.at.y);
    EGenericObject* mover = Place(c.file, {-5000, 5000, 0});
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->TestCollisionAt(c.at, eng::Mat3::Identity()), c.collides);
  }
}

TEST_F(GameWorld, AnObjectOfOneBoxTakesItsBoundsFollowsItsObjectAndLeavesWithIt) {
  EGenericObject* skip = Place(u"mod:Prototypes/Objects/Misc/skip01.zqp", {0, 0, 0});
  ASSERT_NE(skip, nullptr);
  ASSERT_EQ(Environment().GetShapeCount(skip->GetId()), 1);
  EXPECT_TRUE(skip->mInRouteFinder);
  EXPECT_TRUE(skip->mBoundsFromRouter);

  // Moved, its box moves with it: the old place is free, the new one taken.
  EGenericObject* probe = Place(u"mod:Prototypes/Objects/Street/roadworks.zqp", {5000, 5000, 0});
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->TestCollisionAt({0, 0, 0}, eng::Mat3::Identity()));
  skip->SetTransform({3000, 0, 0}, eng::Mat3::Identity());
  EXPECT_FALSE(probe->TestCollisionAt({0, 0, 0}, eng::Mat3::Identity()));
  EXPECT_TRUE(probe->TestCollisionAt({3000, 0, 0}, eng::Mat3::Identity()));
  ExpectNear(Environment().GetShape(skip->GetId(), 0)->AsBox()->GetBox().GetCentre(), {3000, 0, 60}, 1e-3f);
  // While the editor exists the shapes are built anew from the object instead of moved.
  editor_.exists = true;
  const int32_t serial = Environment().GetShape(skip->GetId(), 0)->GetSerial();
  skip->SetTransform({-3000, 0, 0}, eng::Mat3::Identity());
  EXPECT_NE(Environment().GetShape(skip->GetId(), 0)->GetSerial(), serial);
  EXPECT_TRUE(probe->TestCollisionAt({-3000, 0, 0}, eng::Mat3::Identity()));
  editor_.exists = false;

  // Hidden, it leaves the environment and its marks are cleared; removed, it stays out.
  const int32_t id = skip->GetId();
  skip->HideAll();
  EXPECT_FALSE(Environment().IsRegistered(id));
  EXPECT_FALSE(skip->mInRouteFinder);
  EXPECT_FALSE(skip->mBoundsFromRouter);
  EXPECT_FALSE(probe->TestCollisionAt({-3000, 0, 0}, eng::Mat3::Identity()));
  skip->Show();
  EXPECT_TRUE(Environment().IsRegistered(id));
  scene_->RemoveActor(skip);
  EXPECT_FALSE(Environment().IsRegistered(id));
  EXPECT_FALSE(probe->TestCollisionAt({-3000, 0, 0}, eng::Mat3::Identity()));
}

TEST_F(GameWorld, AContainerVolumeGivesTheObjectABoxArea) {
  EGenericObject* skip = Place(u"mod:Prototypes/Objects/Misc/skip01.zqp", {0, 0, 0});
  ASSERT_NE(skip, nullptr);
  const OrientedBox* area = Environment().GetBoxArea(skip->GetId());
  ASSERT_NE(area, nullptr);
  // The volume turned a quarter about z: (0, 50) of the volume lies at (50, 0) in the object, and
  // its long side runs along x.
  ExpectNear(area->GetCentre(), {50, 0, 60}, 1e-3f);
  EXPECT_EQ(Environment().GetBoxAreaAt({150, 0, 60}), skip->GetId());
  EXPECT_EQ(Environment().GetBoxAreaAt({50, 100, 60}), -1);
  EXPECT_EQ(Environment().GetBoxAreaAt({150, 0, 500}), -1);
  EXPECT_EQ(Environment().GetBoxAreaAt2D({150, 0, 500}), skip->GetId());
  // The area goes with its object (it was added before it was put here, and moves again now).
  skip->SetTransform({0, 1000, 0}, eng::RotationZ(eng::kPi / 2.0f));
  EXPECT_EQ(Environment().GetBoxAreaAt({150, 0, 60}), -1);
  EXPECT_EQ(Environment().GetBoxAreaAt({0, 1150, 60}), skip->GetId());
}

TEST_F(GameWorld, AnObjectWithoutGeomsOrWithCollisionOffStaysUnregistered) {
  // The bundled bench seat has no physics geoms.
  EGenericObject* crate = Place(u"mod:Prototypes/Objects/Street/bench_seat.zqp", {0, 0, 0});
  ASSERT_NE(crate, nullptr);
  EXPECT_FALSE(Environment().IsRegistered(crate->GetId()));
  EXPECT_FALSE(crate->mInRouteFinder);
  Prototype* roadworks = Load(u"mod:Prototypes/Objects/Street/roadworks.zqp");
  ASSERT_NE(roadworks, nullptr);
  roadworks->mCollision = false;
  EGenericObject* off = Place(u"mod:Prototypes/Objects/Street/roadworks.zqp", {500, 0, 0});
  roadworks->mCollision = true;
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(Environment().IsRegistered(off->GetId()));
}

// ---------------------------------------------------------------------------------------------
// Enterable houses

TEST_F(GameWorld, AnEnterableHouseGivesItsFloorWallsClosedDoorsAndChildOnce) {
  auto* kiosk = dynamic_cast<EOpenHouse*>(Place(u"mod:Prototypes/OpenHouses/Town/kiosk01_floor.zqp", {0, 0, 0}));
  ASSERT_NE(kiosk, nullptr);
  ASSERT_FALSE(kiosk->IsDoorOpen(904));
  ASSERT_TRUE(kiosk->IsDoorOpen(905));
  // The floor slab, two walls, the closed entrance (the open hatch gives none) and the counter's
  // four counted geoms.
  ASSERT_EQ(Environment().GetShapeCount(kiosk->GetId()), 8);
  const std::vector<eng::Vec3> halves = HalfExtents(*kiosk);
  EXPECT_EQ(std::count_if(halves.begin(), halves.end(), [](const eng::Vec3& h) { return h.x == 500 && h.y == 20; }),
            2);
  // The side wall stands at its own placement, turned a quarter: its long side runs along y.
  bool sideWall = false;
  for (const auto& shape : *Shapes(*kiosk)) {
    const OrientedBox& box = shape->AsBox()->GetBox();
    const eng::Vec3 c = box.GetCentre();
    if (std::fabs(c.x - 480) < 1e-3f && std::fabs(c.y) < 1e-3f && std::fabs(c.z - 150) < 1e-3f) {
      sideWall = true;
      EXPECT_NEAR(box.GetBoundsMax().y - box.GetBoundsMin().y, 1000.0f, 1e-2f);
      EXPECT_NEAR(box.GetBoundsMax().x - box.GetBoundsMin().x, 40.0f, 1e-2f);
    }
  }
  EXPECT_TRUE(sideWall);

  // Opening the entrance and building the shapes anew leaves it out; closing brings it back.
  kiosk->OpenDoor(904);
  ASSERT_TRUE(kiosk->IsDoorOpen(904));
  ASSERT_NE(routeFinder_.ReregisterObject(kiosk), nullptr);
  EXPECT_EQ(Environment().GetShapeCount(kiosk->GetId()), 7);
  kiosk->CloseDoor(904);
  routeFinder_.ReregisterObject(kiosk);
  EXPECT_EQ(Environment().GetShapeCount(kiosk->GetId()), 8);
}

TEST_F(GameWorld, TheBundledShopGivesEntityBoxesForItsHouseWallsAndClosedDoor) {
  auto* shop = dynamic_cast<EOpenHouse*>(Place(u"mod:Prototypes/OpenHouses/Shop/shop01_floor.zqp", {0, 0, 0}));
  ASSERT_NE(shop, nullptr);
  // No physics geometry anywhere: the house's, the wall's and the closed entrance's entities give
  // one box each (the back door is locked, which is closed too).
  ASSERT_EQ(Environment().GetShapeCount(shop->GetId()), 4);
  // The wall's entity box (100 × 100 × 200 on its origin) stands at the wall's placement.
  bool wall = false;
  for (const auto& shape : *Shapes(*shop)) {
    const eng::Vec3 c = shape->AsBox()->GetBox().GetCentre();
    wall = wall || (std::fabs(c.x) < 1e-3f && std::fabs(c.y + 500) < 1e-3f && std::fabs(c.z - 100) < 1e-3f);
  }
  EXPECT_TRUE(wall);
}

// ---------------------------------------------------------------------------------------------
// Vehicles (their prototype; the vehicle class comes later)

// The bundled prototypes of the civil traffic and of the units that drive or sail give the route
// finder one box over the whole vehicle, standing on the ground (without it a vehicle's searches
// have nothing to plan with and are cancelled); their physics stays off and massless, so they are
// neither simulated nor pushed. What flies and the models a carrier holds have none.
TEST_F(GameWorld, DrivingVehiclePrototypesGiveOneBoxOverTheWholeVehicle) {
  const struct {
    const char16_t* file;
    eng::Vec3 size;  // length, width, height
  } cases[] = {
      {u"mod:Prototypes/Vehicles/Civil/civilcar01.zqp", {420, 180, 150}},
      {u"mod:Prototypes/Vehicles/Civil/deliverycar01.zqp", {520, 200, 230}},
      {u"mod:Prototypes/Vehicles/Civil/taxi01.zqp", {440, 180, 150}},
      {u"mod:Prototypes/Vehicles/Civil/bus01.zqp", {1100, 250, 300}},
      {u"mod:Prototypes/Vehicles/Fire/fireengine01.zqp", {800, 250, 300}},
      {u"mod:Prototypes/Vehicles/Police/police01.zqp", {460, 185, 155}},
      {u"mod:Prototypes/Vehicles/Fire/fireboat01.zqp", {700, 240, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(BLWString(c.file).ToNarrow().GetText());
    Prototype* prototype = Load(c.file);
    ASSERT_NE(prototype, nullptr);
    if (prototype == nullptr) continue;
    EXPECT_TRUE(prototype->HasPhysicsGeometry());
    EXPECT_FALSE(prototype->mPhysicsObject.enabled);
    EXPECT_TRUE(prototype->mPhysicsObject.isStatic);
    std::vector<RouterGeom> geoms;
    std::vector<int32_t> off;
    AppendRouterGeoms(prototype->mPhysicsObject, geoms, off);
    ASSERT_EQ(geoms.size(), 1u);
    EXPECT_TRUE(off.empty());
    EXPECT_EQ(geoms[0].geomClass, 1);
    ExpectNear(geoms[0].dimensions, c.size);
    ExpectNear(geoms[0].position, {0, 0, c.size.z / 2});
    float mass = 0.0f;
    for (const auto& body : prototype->mPhysicsObject.bodies)
      if (body != nullptr) mass += body->mass;
    EXPECT_EQ(mass, 0.0f);
  }
}

TEST_F(GameWorld, FlyingAndCarriedVehiclePrototypesHaveNoRouteBox) {
  for (const char16_t* file : {u"mod:Prototypes/Vehicles/Police/phc01.zqp", u"mod:Prototypes/Vehicles/Fire Department/FWD.zqp",
                               u"mod:Prototypes/Vehicles/Fire Department/fmb_anim.zqp"}) {
    SCOPED_TRACE(BLWString(file).ToNarrow().GetText());
    Prototype* prototype = Load(file);
    ASSERT_NE(prototype, nullptr);
    if (prototype != nullptr) {
      EXPECT_FALSE(prototype->HasPhysicsGeometry());
    }
  }
}

TEST_F(GameWorld, TheVanPrototypesGeomsMergeIntoOneBoxAndType400KeepsThemApart) {
  Prototype* van = Load(u"mod:Prototypes/Vehicles/Civil/van01.zqp");
  ASSERT_NE(van, nullptr);
  std::vector<RouterGeom> geoms;
  std::vector<int32_t> off;
  AppendRouterGeoms(van->mPhysicsObject, geoms, off);
  ASSERT_EQ(geoms.size(), 3u);
  EXPECT_TRUE(off.empty());
  EXPECT_EQ(geoms[2].geomClass, 3);
  ExpectNear(geoms[2].dimensions, {35, 160, 0});

  for (const int type : {0, 400}) {
    SCOPED_TRACE(type);
    routertest::RouterScene scene;
    routertest::SceneActor& vehicle = scene.Add(7, AK_VEHICLE, {100, 0, 0});
    vehicle.physics.collision = true;
    vehicle.physics.geoms = geoms;
    vehicle.vehicle.vehicleType = type;
    ShapeList shapes;
    ERouterEnvironment::BuildShapes(7, shapes);
    if (type == 400) {
      EXPECT_EQ(shapes.size(), 3u);
      continue;
    }
    ASSERT_EQ(shapes.size(), 1u);
    // The merged box holds the cargo box, the cab and the axle.
    const OrientedBox& box = shapes[0]->AsBox()->GetBox();
    EXPECT_LE(box.GetBoundsMin().y, -200.0f + 1e-2f);
    EXPECT_GE(box.GetBoundsMax().y, 230.0f - 1e-2f);
    EXPECT_LE(box.GetBoundsMin().z, 0.0f + 1e-2f);
    EXPECT_GE(box.GetBoundsMax().z, 210.0f - 1e-2f);
  }
  SetRouterWorld(&world_);
}

// ---------------------------------------------------------------------------------------------
// Zones, streets and the mission

TEST_F(GameWorld, VirtualObjectsEnterWithTheirClassAndStreetsTheirGraph) {
  auto* zone = dynamic_cast<VirtualObject*>(scene_->CreateActor(AK_VIRTUAL_OBJECT, -1, false));
  ASSERT_NE(zone, nullptr);
  ASSERT_NE(scene_->AddActor(zone, false), nullptr);
  zone->mPolygon->mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}}) zone->mPolygon->AddPoint(p, false);
  // Every named value of "Open ground" is 1, but a class read from the file has column 11 at 0:
  // the zone restricts someone in principle and is entered.
  zone->AddTerrainClass("Open ground");
  zone->Refresh();
  ASSERT_TRUE(Environment().IsRegistered(zone->GetId()));
  EXPECT_EQ(Environment().GetShape(zone->GetId(), 0)->GetKind(), ECollisionObject::kArea);
  EXPECT_EQ(Environment().GetTerrainValue(TC_CAR, {200, 200, 10}), 1.0f);
  zone->AddTerrainClass("Water");
  zone->Refresh();
  EXPECT_EQ(Environment().GetTerrainValue(TC_CAR, {200, 200, 10}), 0.0f);
  EXPECT_EQ(Environment().GetTerrainValue(TC_BOAT, {200, 200, 10}), 1.0f);

  auto* street = dynamic_cast<Street*>(scene_->CreateActor(AK_STREET, -1, false));
  ASSERT_NE(street, nullptr);
  street->mCenter->mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{-1000, -2000, 0}, {1000, -2000, 0}, {1000, 0, 0}})
    street->mCenter->AddPoint(p, false);
  street->FillMissingWidths();
  ASSERT_NE(scene_->AddActor(street, false), nullptr);
  const ERouterStreetGraph* cars = Environment().GetStreetGraph(ST_CARSTREET);
  ASSERT_NE(cars, nullptr);
  EXPECT_TRUE(cars->HasStreet(street->GetId()));
  EXPECT_GT(cars->GetNodeCount(), 0);
  EXPECT_FALSE(Environment().GetStreetGraph(ST_WATERSTREET)->HasStreet(street->GetId()));
}

// A map or savegame reader reads a street's record, identifier included, and the record tells
// the route finder before the scene holds the street, when the world cannot show its points yet.
// Added to the scene, the street then enters its graph with its segments all the same.
TEST_F(GameWorld, AStreetReadBeforeItJoinsTheSceneEntersTheGraphWithItsSegments) {
  auto* street = dynamic_cast<Street*>(scene_->CreateActor(AK_STREET, -1, false));
  ASSERT_NE(street, nullptr);
  if (street == nullptr) return;
  street->mID = 77;  // the record's identifier
  street->mCenter->mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{-3000, 0, 0}, {0, 0, 0}, {3000, 0, 0}}) street->mCenter->AddPoint(p, false);
  street->FillMissingWidths();  // as the reader's update: not in the scene yet
  const ERouterStreetGraph* cars = Environment().GetStreetGraph(ST_CARSTREET);
  ASSERT_NE(cars, nullptr);
  if (cars == nullptr) return;
  EXPECT_TRUE(cars->HasStreet(77));
  EXPECT_TRUE(cars->GetSegments().empty());
  ASSERT_NE(scene_->AddActor(street, false), nullptr);
  EXPECT_EQ(street->GetId(), 77);
  EXPECT_EQ(cars->GetStreetCount(), 1);
  // Pieces of at most 1000 units (six or more), their ends made nodes and linked.
  EXPECT_GE(cars->GetSegments().size(), 6u);
  EXPECT_GE(cars->GetNodeCount(), 7);
  EXPECT_TRUE(cars->IsConnected());
}

TEST_F(GameWorld, TheSideFlagFollowsTheRunningMissionWhenCleared) {
  SideMission mission;
  struct Case {
    bool game, side, expected;
  } const cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    session_.exists = c.game;
    session_.mission = &mission;
    mission.side = c.side;
    routeFinder_.Reset();
    EXPECT_EQ(routeFinder_.GetSideFlag(), c.expected) << c.game << c.side;
  }
  session_.exists = false;
  session_.mission = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Persons and vehicles

TEST_F(GameWorld, PersonsAndVehiclesAnswerFromTheirOwnClasses) {
  auto* led = static_cast<EPerson*>(scene_->AddActor(new EPerson(), false));
  auto* leader = static_cast<EPerson*>(scene_->AddActor(new EPerson(), false));
  auto* vehicle = static_cast<EVehicle*>(scene_->AddActor(new EVehicle(), false));
  ASSERT_NE(led, nullptr);
  ASSERT_NE(leader, nullptr);
  ASSERT_NE(vehicle, nullptr);
  if (led == nullptr || leader == nullptr || vehicle == nullptr) return;
  EXPECT_FALSE(world_.GetPersonFacts(led->GetId()).linked);
  led->SetLinked(true, leader);
  const RouterPersonFacts facts = world_.GetPersonFacts(led->GetId());
  EXPECT_TRUE(facts.linked);
  EXPECT_EQ(facts.roleType, led->GetRoleType());
  EXPECT_EQ(facts.openHouseId, -1);
  const RouterVehicleFacts car = world_.GetVehicleFacts(vehicle->GetId());
  EXPECT_EQ(car.vehicleType, vehicle->GetFunctionType());
  EXPECT_FALSE(car.helicopter);
  EXPECT_FALSE(car.airborne);
  // An identifier that is no person or vehicle answers the defaults.
  EXPECT_EQ(world_.GetVehicleFacts(led->GetId()).vehicleType, 0);
  EXPECT_FALSE(world_.GetPersonFacts(vehicle->GetId()).linked);
}

// What the collision queries ask of persons and vehicles comes from the game objects: the person a
// unit carries, a person jumping (leaving a house by the jump pad), a person that can bark and a
// wrecked vehicle. In the scene's queries the carried person passes through its carrier, and a
// jumping person through the jump pad it lands on; both meet them again once that ends.
TEST_F(GameWorld, PersonAndVehicleFactsComeFromTheObjectsAndActInTheQueries) {
  EPerson::RegisterClass();
  EVehicle::RegisterClass();
  const auto place = [&](const char16_t* file, const eng::Vec3& at) { return Place(file, at); };
  auto* carrier = ToPerson(place(u"mod:Prototypes/Persons/Squad/paramedics01_single.zqp", {0, 0, 0}));
  auto* carried = ToPerson(place(u"mod:Prototypes/Persons/Civil/man01.zqp", {4000, 4000, 0}));
  auto* dog = ToPerson(place(u"mod:Prototypes/Persons/Ambulance/rescuedog.zqp", {-4000, 4000, 0}));
  // The box models bring no clips, so the dog's prototype gets its "bark" as its real model
  // gives it.
  if (dog != nullptr && dog->mPrototype != nullptr) {
    AnimationSetting bark;
    bark.mName = BLString("bark");
    bark.mValid = true;
    dog->mPrototype->mAnimations.emplace(bark.mName, bark);
  }
  auto* car = dynamic_cast<EVehicle*>(place(u"mod:Prototypes/Vehicles/Civil/civilcar01.zqp", {-4000, -4000, 0}));
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(carried, nullptr);
  ASSERT_NE(dog, nullptr);
  ASSERT_NE(car, nullptr);
  if (carrier == nullptr || carried == nullptr || dog == nullptr || car == nullptr) return;

  // The facts as the objects hold them.
  EXPECT_EQ(world_.GetPersonFacts(carrier->GetId()).carriedId, -1);
  carrier->AttachObject(carried);
  EXPECT_EQ(world_.GetPersonFacts(carrier->GetId()).carriedId, carried->GetId());
  EXPECT_EQ(world_.GetPersonFacts(carried->GetId()).carriedId, -1);
  EXPECT_TRUE(world_.GetPersonFacts(dog->GetId()).companion);
  EXPECT_FALSE(world_.GetPersonFacts(carrier->GetId()).companion);
  EXPECT_FALSE(world_.GetVehicleFacts(car->GetId()).destroyed);
  car->mWreck = true;
  EXPECT_TRUE(world_.GetVehicleFacts(car->GetId()).destroyed);
  car->mWreck = false;

  // The carrier filter: at the carrier's place the carried person meets it unless the query
  // skips carriers.
  const ETransform atCarrier{carrier->mPosition, carrier->mRotation};
  ASSERT_TRUE(carrier->mInRouteFinder);
  EXPECT_TRUE(routeFinder_.HasCollision(carried, atCarrier, 0, 0.0f, 0, 0));
  EXPECT_FALSE(routeFinder_.HasCollision(carried, atCarrier, kCollideIgnoreCarriers, 0.0f, 0, 0));
  // Anyone else meets the carrier either way.
  EXPECT_TRUE(routeFinder_.HasCollision(dog, atCarrier, kCollideIgnoreCarriers, 0.0f, 0, 0));

  // The jump-pad rule: a civilian in an enterable house leaves it by the jump pad; while that
  // jump is its action the pad is not among what its box meets.
  auto* house = dynamic_cast<EOpenHouse*>(place(u"mod:Prototypes/OpenHouses/Town/kiosk01_floor.zqp", {3000, -3000, 0}));
  auto* jumper = ToPerson(place(u"mod:Prototypes/Persons/Civil/woman01.zqp", {3000, -3000, 0}));
  EGenericObject* pad = place(u"mod:Prototypes/Objects/Misc/skip01.zqp", {0, -3000, 0});
  ASSERT_NE(house, nullptr);
  ASSERT_NE(jumper, nullptr);
  ASSERT_NE(pad, nullptr);
  if (house == nullptr || jumper == nullptr || pad == nullptr) return;
  pad->mIsJumpPad = true;  // as a prototype named "Jump Pad 02" marks it
  ASSERT_TRUE(pad->mInRouteFinder);
  jumper->SetOpenHouse(house);
  const ETransform onPad{pad->mPosition, pad->mRotation};
  const auto meetsPad = [&] {
    CollisionShapeSet found;
    routeFinder_.FindCollisions(jumper, onPad, found, 0, 0.0f);
    return std::any_of(found.begin(), found.end(), [&](const ECollisionObject* shape) {
      return shape->GetOwner() == pad->GetId();
    });
  };
  EXPECT_EQ(world_.GetPersonFacts(jumper->GetId()).jumpCounter, 0);
  EXPECT_TRUE(meetsPad());
  house->EvacuateByJumppad(pad);
  ASSERT_TRUE(jumper->IsCurrentAction("EActionLeaveHouseByJumppad"));
  EXPECT_NE(world_.GetPersonFacts(jumper->GetId()).jumpCounter, 0);
  EXPECT_FALSE(meetsPad());
  // The jump ends (the stand-in action takes its one step): the pad counts again.
  jumper->GetActionList().Update();
  EXPECT_FALSE(jumper->IsCurrentAction("EActionLeaveHouseByJumppad"));
  EXPECT_EQ(world_.GetPersonFacts(jumper->GetId()).jumpCounter, 0);
  EXPECT_TRUE(meetsPad());
}

// The shapes a real scene gives its objects are those a faked world gives their twins: the same
// pose and the physics facts the game reads from the object.
TEST_F(GameWorld, ARealSceneGivesTheShapesOfItsFakedTwin) {
  const eng::Mat3 turned = eng::RotationZ(0.7f);
  struct Case {
    const char16_t* file;
    eng::Vec3 at;
  };
  const Case cases[] = {{u"mod:Prototypes/Objects/Street/roadworks.zqp", {1000, 2000, 0}},
                        {u"mod:Prototypes/Objects/Misc/skip01.zqp", {-500, 300, 0}},
                        {u"mod:Prototypes/OpenHouses/Town/kiosk01_floor.zqp", {3000, -1000, 0}}};
  for (const Case& c : cases) {
    EGenericObject* object = Place(c.file, c.at, turned);
    ASSERT_NE(object, nullptr);
    if (object == nullptr) continue;
    const ShapeList* real = Shapes(*object);
    ASSERT_NE(real, nullptr);
    if (real == nullptr) continue;
    const uint32_t kind = world_.GetActorKind(object->GetId());
    const RouterPhysicsFacts facts = BuildRouterPhysicsFacts(*object);
    ShapeList twin;
    {
      routertest::RouterScene faked;
      routertest::SceneActor& actor = faked.Add(object->GetId(), kind, c.at, turned);
      actor.physics = facts;
      actor.object = world_.GetObjectFacts(object->GetId());
      ERouterEnvironment::BuildShapes(object->GetId(), twin);
    }
    SetRouterWorld(&world_);
    ASSERT_EQ(twin.size(), real->size());
    for (std::size_t i = 0; i < twin.size() && i < real->size(); ++i) {
      const ECollisionBox* a = (*real)[i]->AsBox();
      const ECollisionBox* b = twin[i]->AsBox();
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      if (a != nullptr && b != nullptr) {
        ExpectNear(a->GetBox().GetCentre(), b->GetBox().GetCentre());
        ExpectNear(a->GetBox().GetExtents(), b->GetBox().GetExtents());
      }
    }
  }
}

}  // namespace
