// The move target evaluation over a scene built in code: real persons, vehicles with their
// function modules, plain objects with terrain classes by burn state, and enterable houses with
// and without a ground entrance and a shown cut-away, on sloping ground, with a route finder that
// closes the ground from a line on. A table of modes and waypoints for persons inside and outside
// houses, vehicles and the cases that end at once; the diver's terrain test; the picked parts of
// a house; entrance points on the ground.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "game/actors/firehose.h"
#include "game/actors/path.h"
#include "game/commands/command_cursor.h"
#include "game/commands/game_script.h"
#include "game/commands/move_target.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/child_part.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_gtf.h"
#include "tests/game/commands/handle_world.h"
#include "tests/game/objects/open_house_support.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_tree.h"

namespace {

// Ground rising along x and y, so that a point left at height 0 shows.
float MoveTargetGround(float x, float y) { return 0.02f * x + 0.01f * y; }

class MoveTargetSlope : public GridRayCaster {
 public:
  bool CastRay(const eng::Vec3& from, const eng::Vec3& to, GridRayHit& hit) override {
    (void)to;
    hit.position = {from.x, from.y, MoveTargetGround(from.x, from.y), 1.0f};
    hit.normal = {0.0f, 0.0f, 1.0f, 1.0f};
    return true;
  }
};

// The ground is closed to everyone from x = closedFromX on.
class MoveTargetRoutes : public SceneRouteFinder {
 public:
  float GetSpeedFactor(const EGenericObject* object, const eng::Vec3& point) const override {
    (void)object;
    return point.x >= closedFromX ? 0.0f : 1.0f;
  }
  float closedFromX = 20000.0f;
};

// A virtual object over a square with the terrain values of the shipped classes: "Water" (open
// to boats, ships and divers), "Diver" (open to divers only: a diving zone, where no move goes)
// and "Open ground" (open to every mover).
enum class MoveTargetArea { kWater, kDiver, kOpenGround };
class MoveTargetWater : public Actor {
 public:
  MoveTargetWater(float x0, float y0, float size, MoveTargetArea area) : Actor(AK_VIRTUAL_OBJECT) {
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, 0}, eng::Vec3{x0 + size, y0, 0}, eng::Vec3{x0 + size, y0 + size, 0},
                               eng::Vec3{x0, y0 + size, 0}})
      polygon.AddPoint(p, false);
    terrain.car = area == MoveTargetArea::kOpenGround ? 1.0f : 0.0f;
    terrain.boat = area == MoveTargetArea::kDiver ? 0.0f : 1.0f;
    terrain.ship = terrain.boat;
    terrain.diver = 1.0f;
    SetBox({x0, y0, -500.0f}, {x0 + size, y0 + size, 500.0f});
  }
  const Polygon* GetPolygon() const override { return &polygon; }
  const VirtualTerrainValues* GetVirtualTerrain() const override { return &terrain; }
  Polygon polygon;
  VirtualTerrainValues terrain;
};

std::string MoveTargetText(const eng::Vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

class MoveTargets : public handleworld::World, public testsupport::RecordFiles {
 protected:
  // The places of the scene.
  static constexpr float kClosedFromX = 20000.0f;
  inline static const eng::Vec3 kHouseA{1000, 1000, 0};     // ground entrance
  inline static const eng::Vec3 kHouseB{4000, 1000, 0};     // ground entrance
  inline static const eng::Vec3 kHouseHigh{7000, 1000, 0};  // raised entrance
  inline static const eng::Vec3 kOpenGround{-3000, -3000, 0};

  void SetUp() override {
    handleworld::World::SetUp();
    scene->mGrid.SetRayCaster(&slope_);
    SetSceneRouteFinder(&routes_);
    routes_.closedFromX = kClosedFromX;
    SetPrototypeModelHost(&host_);
    EOpenHouse::RegisterClass();
    host_.models[EGenericObject::kEmptyModel] = std::make_shared<eng::Model>();
    host_.models["mod:Models/shop.MODEL"] = std::make_shared<eng::Model>();
    host_.models["mod:Models/door.MODEL"] = openhouse_test::PanelModel();
    doorPart_ = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
    doorPart_->mModelName = u"mod:Models/door.MODEL";
    groundHouse_ = MakeHouse(u"mod:Prototypes/OpenHouses/ground_floor.zqp", 0.0f);
    raisedHouse_ = MakeHouse(u"mod:Prototypes/OpenHouses/raised_floor.zqp", 300.0f);

    folder_ = testsupport::MakeTempFolder("zun-movetarget");
    SetRecordFolder(folder_);
    device_ = std::make_unique<FSDeviceLocal>();
    terrains_ = TerrainClassRegistry::Create();
    Store("terrain.xml",
          "<terrains><terrain name=\"Open\"><squad value=\"1\"/><car value=\"1\"/><truck value=\"1\"/></terrain>"
          "<terrain name=\"Closed\"><squad value=\"0\"/></terrain>"
          "<terrain name=\"Water\"><car value=\"0\"/><diver value=\"1\"/></terrain>"
          "<terrain name=\"Car park\"><car value=\"1\"/><boat value=\"1\"/></terrain></terrains>");
    ASSERT_TRUE(terrains_->Load(Name("terrain.xml").GetText()));
  }
  void TearDown() override {
    scene.reset();
    TerrainClassRegistry::Destroy();
    device_.reset();
    SetPrototypeModelHost(nullptr);
    SetSceneRouteFinder(nullptr);
    SetCursorPosition({0.0f, 0.0f, 0.0f, 1.0f});
    handleworld::World::TearDown();
    testsupport::RemoveTree(folder_);
  }

  std::unique_ptr<HousePrototype> MakeHouse(const char16_t* file, float entranceHeight) {
    auto prototype = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"), BLWString(file));
    prototype->mModelName = u"mod:Models/shop.MODEL";
    EPrototypeDoor* entrance = prototype->AddDoor(doorPart_.get());
    entrance->mEntrance = true;
    entrance->mPosition = {0.0f, -500.0f, entranceHeight, 1.0f};
    EPrototypeDoor* back = prototype->AddDoor(doorPart_.get());
    back->mPosition = {0.0f, 500.0f, 0.0f, 1.0f};
    return prototype;
  }
  // An enterable house at the place, its cut-away shown or not.
  EOpenHouse* AddHouse(HousePrototype& prototype, const eng::Vec3& at, bool cutaway) {
    auto* house = static_cast<EOpenHouse*>(scene->CreateObjectFromPrototype(&prototype, -1));
    house->mPosition = at;
    house = static_cast<EOpenHouse*>(scene->AddActor(house, false));
    house->mCutawayOpen = cutaway;
    return house;
  }
  // A plain object of a prototype with the flags and the terrain class of the normal state (none:
  // no terrain data), inside the house or not.
  EObject* AddThing(const eng::Vec3& at, uint32_t prototypeFlags = 0, const char* terrain = nullptr,
                    EOpenHouse* house = nullptr) {
    objectPrototypes_.push_back(std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/thing.zqp"));
    Prototype& prototype = *objectPrototypes_.back();
    prototype.mFlags = prototypeFlags;
    if (terrain != nullptr)
      for (TerrainClassRef& ref : prototype.mStateTerrainClasses) ref.SetName(BLString(terrain));
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(&prototype), false));
    object->mPosition = at;
    object->mAuxByte8 = terrain != nullptr;
    if (house != nullptr) object->mOwnerHouseID = house->GetId();
    return object;
  }
  // A firefighter (squad mover column) at the place, in the house when given.
  EPerson* AddFirefighter(const eng::Vec3& at, EOpenHouse* house = nullptr, std::vector<const char*> commands = {}) {
    EPerson* person = AddSquad(1, std::move(commands), at);
    person->mTerrainClass = TC_SQUAD;
    if (house != nullptr) person->SetOpenHouse(house);
    return person;
  }
  // The evaluation of the order given at the point on the target (null: none) and its part.
  static MoveTarget Evaluate(EGenericObject* caller, const eng::Vec3& at, Actor* target = nullptr, int32_t child = 0) {
    SetCursorPosition({at.x, at.y, at.z, 1.0f});
    const GameObject handle(target);
    return GameScript::EvaluateMoveTarget(GenericObject(caller), target != nullptr ? &handle : nullptr, child);
  }
  static eng::Vec3 OnGround(const eng::Vec4& point) {
    return {point.x, point.y, MoveTargetGround(point.x, point.y)};
  }
  static eng::Vec3 Leaving(const EOpenHouse& house) { return OnGround(house.GetEntrancePosition(false)); }
  static eng::Vec3 Entering(const EOpenHouse& house) { return OnGround(house.GetEntrancePosition(true)); }

  MoveTargetSlope slope_;
  MoveTargetRoutes routes_;
  openhouse_test::Host host_;
  std::unique_ptr<Prototype> doorPart_;
  std::unique_ptr<HousePrototype> groundHouse_, raisedHouse_;
  std::vector<std::unique_ptr<Prototype>> objectPrototypes_;
  std::filesystem::path folder_;
  std::unique_ptr<FSDeviceLocal> device_;
  TerrainClassRegistry* terrains_ = nullptr;
};

bool MoveTargetNear(const eng::Vec3& a, const eng::Vec3& b) {
  return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
}

// One row of the mode table: the order and what it must give.
struct MoveTargetRow {
  const char* what;
  EGenericObject* caller;
  eng::Vec3 at;
  Actor* target;
  int32_t child;
  int32_t mode;
  EOpenHouse* leave;  // the house left (modes 3 and 4), else null
  EOpenHouse* enter;  // the house entered (modes 2 and 3), else null
};

TEST_F(MoveTargets, TheModeTableForPersonsVehiclesAndTheCasesThatEndAtOnce) {
  EOpenHouse* houseA = AddHouse(*groundHouse_, kHouseA, true);
  EOpenHouse* houseB = AddHouse(*groundHouse_, kHouseB, true);
  EOpenHouse* hidden = AddHouse(*groundHouse_, {1000, 4000, 0}, false);
  EOpenHouse* raised = AddHouse(*raisedHouse_, kHouseHigh, true);
  ASSERT_TRUE(houseA->HasGroundEntrance() && houseA->HasEntranceDoorPart());
  ASSERT_FALSE(raised->HasGroundEntrance());

  EPerson* insideA = AddFirefighter(kHouseA, houseA);
  EPerson* insideRaised = AddFirefighter(kHouseHigh, raised);
  EPerson* outside = AddFirefighter({0, 0, 0});
  EPerson* hoseHolder = AddFirefighter({100, 0, 0});
  EGenericObject* hydrant = AddThing({600, 0, 0});
  EFirehose hose(-1);
  hose.SetConnector(hydrant);
  hose.SetCarrier(hoseHolder);
  ASSERT_NE(GenericObject(hoseHolder).GetHoseId(), 0);
  EPerson* seated = AddFirefighter({-500, 0, 0});
  vehiclePrototypes_.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(9).Passengers(2)));
  EVehicle* engine = AddVehicle(vehiclePrototypes_.back().get(), {-1000, 0, 0});
  engine->SetFunctionType(9);
  engine->mTerrainClass = TC_TRUCK;
  ASSERT_TRUE(engine->AddPassenger(seated));

  // Plain objects: in the open, inside house A, inside house B, a chair in the hidden house.
  EObject* crate = AddThing({-2000, 0, 0}, 0, "Open");
  EObject* closed = AddThing({-2200, 0, 0}, 0, "Closed");
  EObject* walkable = AddThing({-2400, 0, 0}, 0x4000, "Closed");
  EObject* tableA = AddThing(kHouseA + eng::Vec3{50, 0, 0}, 0, "Open", houseA);
  EObject* tableB = AddThing(kHouseB + eng::Vec3{50, 0, 0}, 0, "Open", houseB);
  EObject* chairHidden = AddThing({1050, 4000, 0}, 0, "Open", hidden);
  EObject* riding = AddThing({-2600, 0, 0}, 0, "Open");
  riding->mOnTransporter = true;
  EObject* roadBlock = AddThing({-2800, 0, 0}, 0, "Open");
  roadBlock->mIsRoadBlock = true;
  EObject* jumpPad = AddThing({-3000, 0, 0}, 0, "Open");
  jumpPad->mIsJumpPad = true;
  // Objects closed to the squad inside house A, one of them walkable; a platform units step into
  // (a container volume), closed to everyone and riding on a transporter.
  EObject* closedA = AddThing(kHouseA + eng::Vec3{-50, 0, 0}, 0, "Closed", houseA);
  EObject* walkableA = AddThing(kHouseA + eng::Vec3{-80, 0, 0}, 0x4000, "Closed", houseA);
  EObject* platform = AddThing({-3200, 0, 0}, 0, "Closed");
  objectPrototypes_.back()->mContainerVolume = std::make_unique<PrototypeContainerVolume>();
  platform->mOnTransporter = true;

  // Vehicles of the function types the evaluation asks.
  EVehicle* crane = AddVehicleOfType(VT_BKF, {-4000, 0, 0});
  EVehicle* busyCrane = AddVehicleOfType(VT_BKF, {-4500, 0, 0});
  auto* busy = dynamic_cast<EVehicleFunctionBKF*>(busyCrane->GetFunction());
  ASSERT_NE(busy, nullptr);
  busy->mMoving = true;
  EVehicle* ladder = AddVehicleOfType(VT_DLK, {-5000, 0, 0});
  EVehicle* fireBoat = AddVehicleOfType(VT_FLB, {-6000, 0, 0});
  EVehicle* tanker = AddVehicleOfType(VT_GTF, {-7000, 0, 0});
  EVehicle* usedTanker = AddVehicleOfType(VT_GTF, {-7500, 0, 0});
  auto* used = dynamic_cast<EVehicleFunctionGTF*>(usedTanker->GetFunction());
  ASSERT_NE(used, nullptr);
  EObject* connector = AddThing({-7500, 100, 0});
  connector->mHoseCoupled = 1;
  used->mConnectorIds[2] = connector->GetId();
  ASSERT_TRUE(Vehicle(crane).IsCraneAtRest());

  // A diving zone in the south, water open to boats (no zone) in the north-west, open ground for
  // every mover in the north-east; the water areas are marked on the grid as the map reader does.
  auto* zone = static_cast<MoveTargetWater*>(
      scene->AddActor(new MoveTargetWater(-1000, -9000, 2000, MoveTargetArea::kDiver), false));
  scene->mGrid.AddObject(zone);
  auto* sea = static_cast<MoveTargetWater*>(
      scene->AddActor(new MoveTargetWater(-12000, 8000, 3000, MoveTargetArea::kWater), false));
  scene->mGrid.AddObject(sea);
  auto* field = static_cast<MoveTargetWater*>(
      scene->AddActor(new MoveTargetWater(8000, 8000, 2000, MoveTargetArea::kOpenGround), false));
  scene->mGrid.AddObject(field);
  for (const auto& [x0, y0, size] : {std::array<float, 3>{-1000, -9000, 2000}, std::array<float, 3>{-12000, 8000, 3000}})
    for (int i = SceneGrid::CellIndex(x0); i <= SceneGrid::CellIndex(x0 + size); ++i)
      for (int j = SceneGrid::CellIndex(y0); j <= SceneGrid::CellIndex(y0 + size); ++j)
        scene->mGrid.GetVertex(i, j).marks |= GV_WATER;
  const eng::Vec3 inZone{0, -8000, 0};
  const eng::Vec3 atSea{-10000, 9000, 0};
  const eng::Vec3 onTheField{9000, 9000, 0};
  const eng::Vec3 closedGround{kClosedFromX + 500, 0, 0};

  const MoveTargetRow rows[] = {
      // A person inside house A.
      {"inside, to open terrain", insideA, kOpenGround, nullptr, 0, MT_LEAVE, houseA, nullptr},
      {"inside, to closed terrain: leaving needs no passable point", insideA, closedGround, nullptr, 0, MT_LEAVE,
       houseA, nullptr},
      {"inside, onto its own house", insideA, kHouseA, houseA, 0, MT_DIRECT, nullptr, nullptr},
      {"inside, onto an object in its own house", insideA, tableA->mPosition, tableA, 0, MT_DIRECT, nullptr, nullptr},
      {"inside, into the other house", insideA, kHouseB, houseB, 0, MT_CHANGE_HOUSE, houseA, houseB},
      {"inside, onto an object in the other house", insideA, tableB->mPosition, tableB, 0, MT_CHANGE_HOUSE, houseA,
       houseB},
      {"inside, into a house without cut-away", insideA, {1000, 4000, 0}, hidden, 0, MT_NONE, nullptr, nullptr},
      {"inside, onto an object in a house without cut-away", insideA, chairHidden->mPosition, chairHidden, 0, MT_NONE,
       nullptr, nullptr},
      {"inside, into a house with a raised entrance", insideA, kHouseHigh, raised, 0, MT_NONE, nullptr, nullptr},
      {"inside, onto a closed object in its own house", insideA, closedA->mPosition, closedA, 0, MT_NONE, nullptr,
       nullptr},
      {"inside, onto a walkable object in its own house", insideA, walkableA->mPosition, walkableA, 0, MT_DIRECT,
       nullptr, nullptr},
      {"inside, onto an object in its own house at a closed point", insideA, {kClosedFromX + 10, 0, 0}, tableA, 0,
       MT_NONE, nullptr, nullptr},
      {"inside, onto a walk-in object outside", insideA, platform->mPosition, platform, 0, MT_LEAVE, houseA, nullptr},
      {"inside, onto a free object outside", insideA, crate->mPosition, crate, 0, MT_LEAVE, houseA, nullptr},
      {"inside, onto an object closed to it", insideA, closed->mPosition, closed, 0, MT_NONE, nullptr, nullptr},
      {"inside, onto a vehicle", insideA, engine->mPosition, engine, 0, MT_NONE, nullptr, nullptr},
      {"inside a house it cannot leave", insideRaised, kOpenGround, nullptr, 0, MT_NONE, nullptr, nullptr},
      // A person outside.
      {"outside, onto a house without cut-away", outside, {1000, 4000, 0}, hidden, 0, MT_NONE, nullptr, nullptr},
      {"outside, onto a house with cut-away", outside, kHouseA, houseA, 0, MT_ENTER, nullptr, houseA},
      {"outside, onto a house with a raised entrance", outside, kHouseHigh, raised, 0, MT_NONE, nullptr, nullptr},
      {"outside, onto an object inside a house", outside, tableA->mPosition, tableA, 0, MT_ENTER, nullptr, houseA},
      {"outside, to open terrain", outside, kOpenGround, nullptr, 0, MT_DIRECT, nullptr, nullptr},
      {"outside, to closed terrain", outside, closedGround, nullptr, 0, MT_NONE, nullptr, nullptr},
      {"outside, onto an object open to it", outside, crate->mPosition, crate, 0, MT_DIRECT, nullptr, nullptr},
      {"outside, onto an object closed to it", outside, closed->mPosition, closed, 0, MT_NONE, nullptr, nullptr},
      {"outside, onto a walkable object closed to it", outside, walkable->mPosition, walkable, 0, MT_DIRECT, nullptr,
       nullptr},
      {"outside, onto an object on a transporter", outside, riding->mPosition, riding, 0, MT_NONE, nullptr, nullptr},
      {"outside, onto a road block", outside, roadBlock->mPosition, roadBlock, 0, MT_NONE, nullptr, nullptr},
      {"outside, onto a jump pad", outside, jumpPad->mPosition, jumpPad, 0, MT_NONE, nullptr, nullptr},
      {"outside, onto a walk-in object", outside, platform->mPosition, platform, 0, MT_DIRECT, nullptr, nullptr},
      {"outside, onto a vehicle", outside, engine->mPosition, engine, 0, MT_NONE, nullptr, nullptr},
      {"hose holder, into a house", hoseHolder, kHouseA, houseA, 0, MT_NONE, nullptr, nullptr},
      {"hose holder, onto an object inside a house", hoseHolder, tableA->mPosition, tableA, 0, MT_NONE, nullptr,
       nullptr},
      {"hose holder, to a point outside", hoseHolder, kOpenGround, nullptr, 0, MT_DIRECT, nullptr, nullptr},
      {"in a vehicle", seated, kOpenGround, nullptr, 0, MT_NONE, nullptr, nullptr},
      // Vehicles.
      {"fire engine to open terrain", engine, kOpenGround, nullptr, 0, MT_DIRECT, nullptr, nullptr},
      {"fire engine to closed terrain", engine, closedGround, nullptr, 0, MT_NONE, nullptr, nullptr},
      {"fire engine onto a road block", engine, roadBlock->mPosition, roadBlock, 0, MT_DIRECT, nullptr, nullptr},
      {"fire engine onto a jump pad", engine, jumpPad->mPosition, jumpPad, 0, MT_NONE, nullptr, nullptr},
      {"fire engine onto an object on a transporter", engine, riding->mPosition, riding, 0, MT_NONE, nullptr, nullptr},
      {"fire engine onto a walk-in object on a transporter", engine, platform->mPosition, platform, 0, MT_NONE,
       nullptr, nullptr},
      {"fire engine onto a house", engine, kHouseA, houseA, 0, MT_NONE, nullptr, nullptr},
      {"crane at rest", crane, kOpenGround, nullptr, 0, MT_DIRECT, nullptr, nullptr},
      {"crane not at rest", busyCrane, kOpenGround, nullptr, 0, MT_NONE, nullptr, nullptr},
      {"turntable ladder", ladder, kOpenGround, nullptr, 0, MT_DIRECT, nullptr, nullptr},
      {"type 10 outside every water area, on passable ground", fireBoat, kOpenGround, nullptr, 0, MT_NONE, nullptr,
       nullptr},
      {"type 10 on the water", fireBoat, atSea, nullptr, 0, MT_DIRECT, nullptr, nullptr},
      {"type 10 into a diving zone", fireBoat, inZone, nullptr, 0, MT_NONE, nullptr, nullptr},
      {"fire engine onto open ground open to boats too", engine, onTheField, nullptr, 0, MT_DIRECT, nullptr, nullptr},
      {"a person onto open ground open to boats too", outside, onTheField, nullptr, 0, MT_DIRECT, nullptr, nullptr},
      {"tanker with free connectors", tanker, kOpenGround, nullptr, 0, MT_DIRECT, nullptr, nullptr},
      {"tanker with a used connector", usedTanker, kOpenGround, nullptr, 0, MT_NONE, nullptr, nullptr},
      // The cases that end at once.
      {"a person to a point in a diving zone", outside, inZone, nullptr, 0, MT_NONE, nullptr, nullptr},
      {"a vehicle to a point in a diving zone", engine, inZone, nullptr, 0, MT_NONE, nullptr, nullptr},
      {"a person inside to a point in a diving zone", insideA, inZone, nullptr, 0, MT_NONE, nullptr, nullptr},
      {"no caller", nullptr, kOpenGround, nullptr, 0, MT_NONE, nullptr, nullptr},
  };
  for (const MoveTargetRow& row : rows) {
    SCOPED_TRACE(row.what);
    const MoveTarget result = Evaluate(row.caller, row.at, row.target, row.child);
    EXPECT_EQ(result.mMode, row.mode);
    EXPECT_EQ(result.mLeaveHouse.GetOpenHouse(), row.leave);
    EXPECT_EQ(result.mEnterHouse.GetOpenHouse(), row.enter);
    if (row.caller != nullptr) {
      EXPECT_TRUE(MoveTargetNear(result.mTargetPoint, row.at)) << MoveTargetText(result.mTargetPoint);
    }
    // The waypoints: the left house's inner entrance first, the entered one's outer entrance
    // first or second.
    if (row.mode == MT_LEAVE || row.mode == MT_CHANGE_HOUSE) {
      EXPECT_TRUE(MoveTargetNear(result.mFirstPoint, Leaving(*row.leave))) << MoveTargetText(result.mFirstPoint);
    }
    if (row.mode == MT_ENTER) {
      EXPECT_TRUE(MoveTargetNear(result.mFirstPoint, Entering(*row.enter))) << MoveTargetText(result.mFirstPoint);
    }
    if (row.mode == MT_CHANGE_HOUSE) {
      EXPECT_TRUE(MoveTargetNear(result.mSecondPoint, Entering(*row.enter))) << MoveTargetText(result.mSecondPoint);
    }
  }
}

// What a vehicle's module reports rides along as the two flags; a ladder on the move, or a crane
// on a path, goes nowhere.
TEST_F(MoveTargets, VehicleModulesSetTheFlagsOrStopTheMove) {
  EVehicle* crane = AddVehicleOfType(VT_BKF, {-4000, 0, 0});
  auto* boom = dynamic_cast<EVehicleFunctionBKF*>(crane->GetFunction());
  EVehicle* ladder = AddVehicleOfType(VT_DLK, {-5000, 0, 0});
  auto* dlk = dynamic_cast<EVehicleFunctionDLK*>(ladder->GetFunction());
  ASSERT_TRUE(boom != nullptr && dlk != nullptr);
  struct Row {
    const char* what;
    EVehicle* vehicle;
    std::function<void()> set;
    int32_t mode;
    bool flag1, flag2;
  };
  EPath path;
  const Row rows[] = {
      {"crane packed up", crane, [&] {}, MT_DIRECT, false, false},
      {"crane with its supports out", crane, [&] { boom->mSupportsOut = true; }, MT_DIRECT, true, false},
      {"crane on a path", crane, [&] { crane->mPath = &path; }, MT_NONE, false, false},
      {"ladder packed up", ladder, [&] {}, MT_DIRECT, false, false},
      {"ladder installed", ladder, [&] { dlk->mInstalled = true; }, MT_DIRECT, true, false},
      {"ladder raised", ladder, [&] { dlk->mRaised = true; }, MT_DIRECT, true, true},
      {"ladder on the move", ladder, [&] { dlk->mMoving = true; }, MT_NONE, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.set();
    const MoveTarget result = Evaluate(row.vehicle, kOpenGround);
    EXPECT_EQ(result.mMode, row.mode);
    EXPECT_EQ(result.mVehicleFlag1, row.flag1);
    EXPECT_EQ(result.mVehicleFlag2, row.flag2);
  }
  crane->mPath = nullptr;
}

// A target in the water that is closed to the squad: only a diver goes, and only where the
// object's terrain class for its burn state is closed to cars and open to a water mover.
TEST_F(MoveTargets, TheDiversTerrainTestOpensATargetInTheWater) {
  EPerson* diver = AddFirefighter({0, 0, 0}, nullptr, {"Dive"});
  EPerson* walker = AddFirefighter({100, 0, 0});
  ASSERT_TRUE(diver->IsDiver());
  ASSERT_FALSE(walker->IsDiver());
  EObject* pond = AddThing({-2000, 0, 0}, 0, "Water");
  EObject* carPark = AddThing({-2500, 0, 0}, 0, "Car park");
  EObject* wall = AddThing({-3000, 0, 0}, 0, "Closed");
  struct Row {
    const char* what;
    EPerson* caller;
    EObject* target;
    int32_t state;
    int32_t mode;
  };
  const Row rows[] = {
      {"diver into the water", diver, pond, 1, MT_DIRECT},
      {"diver into half-burned water", diver, pond, 2, MT_DIRECT},
      {"diver into fully burned water", diver, pond, 4, MT_DIRECT},
      {"diver, an object in no burn state", diver, pond, 3, MT_NONE},
      {"diver onto ground open to cars", diver, carPark, 1, MT_NONE},
      {"diver onto ground open to nobody", diver, wall, 1, MT_NONE},
      {"walker into the water", walker, pond, 1, MT_NONE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.target->mObjectState = row.state;
    EXPECT_EQ(Evaluate(row.caller, row.target->mPosition, row.target).mMode, row.mode);
    // Beyond the closed line the point is not passable either: the diver's test still holds.
    EXPECT_EQ(Evaluate(row.caller, {kClosedFromX + 100, 0, 0}, row.target).mMode, row.mode);
  }
}

// The picked part decides inside the person's own house and at the door of another: a door, a
// wall or a part with a state is no place to go; any other part, and the house itself, is.
TEST_F(MoveTargets, APickedDoorOrWallIsNoPlaceToGo) {
  EOpenHouse* own = AddHouse(*groundHouse_, kHouseA, true);
  EOpenHouse* other = AddHouse(*groundHouse_, kHouseB, true);
  EPerson* inside = AddFirefighter(kHouseA, own);
  EPerson* outside = AddFirefighter({0, 0, 0});
  // A wall part of the house, and a part with a state byte.
  // The door parts (their identifiers are counted program-wide), a wall part of both houses and a
  // part with a state byte; other part identifiers name plain parts.
  ASSERT_EQ(own->mDoorParts.GetCount(), 2);
  const int32_t entrance = own->GetEntranceDoorId();
  int32_t back = 0;
  for (auto* node = own->mDoorParts.First(); node != nullptr; node = own->mDoorParts.Next(node))
    if (node->mKey != entrance) back = node->mKey;
  const int32_t otherDoor = other->GetEntranceDoorId();
  ASSERT_TRUE(own->HasDoorPart(entrance) && own->HasDoorPart(back) && other->HasDoorPart(otherDoor));
  constexpr int32_t kWall = 900040, kStated = 900041, kPlain = 900007;
  own->mWallParts.Insert(kWall, new EChildPart());
  other->mWallParts.Insert(kWall, new EChildPart());
  auto* stated = new EChildPart();
  stated->state = 1;
  own->mChildren.Insert(kStated, stated);
  struct Row {
    const char* what;
    EPerson* caller;
    EOpenHouse* house;
    int32_t child;
    int32_t mode;
  };
  const Row rows[] = {
      {"own house, the entrance door", inside, own, entrance, MT_NONE},
      {"own house, the back door", inside, own, back, MT_NONE},
      {"own house, a wall", inside, own, kWall, MT_NONE},
      {"own house, a part with a state", inside, own, kStated, MT_NONE},
      {"own house, a plain part", inside, own, kPlain, MT_DIRECT},
      {"own house, the house itself", inside, own, 0, MT_DIRECT},
      {"other house, its door", inside, other, otherDoor, MT_NONE},
      {"other house, a wall", inside, other, kWall, MT_NONE},
      {"other house, a plain part", inside, other, kPlain, MT_CHANGE_HOUSE},
      {"from outside, a door", outside, other, otherDoor, MT_NONE},
      {"from outside, a plain part", outside, other, kPlain, MT_ENTER},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Evaluate(row.caller, row.house->mPosition, row.house, row.child).mMode, row.mode);
  }
}

// Entrance points stand on the ground at their place, wherever the house stands and however it is
// turned; a house without an entrance door gives its own position, on the ground.
TEST_F(MoveTargets, EntrancePointsLieOnTheGround) {
  const eng::Mat3 turned = eng::RotationZ(0.7f);
  EOpenHouse* from = AddHouse(*groundHouse_, {2500, -1500, 0}, true);
  EOpenHouse* to = AddHouse(*groundHouse_, {-4000, 3000, 0}, true);
  to->mRotation = turned;
  to->RefreshChildren();
  auto bare = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shed"),
                                              BLWString(u"mod:Prototypes/OpenHouses/shed_floor.zqp"));
  bare->mModelName = u"mod:Models/shop.MODEL";
  EOpenHouse* shed = AddHouse(*bare, {-1500, -2500, 0}, true);
  EPerson* inside = AddFirefighter({2500, -1500, 0}, from);
  EPerson* outside = AddFirefighter({0, 0, 0});

  const MoveTarget change = Evaluate(inside, to->mPosition, to);
  ASSERT_EQ(change.mMode, MT_CHANGE_HOUSE);
  const MoveTarget enterShed = Evaluate(outside, shed->mPosition, shed);
  ASSERT_EQ(enterShed.mMode, MT_ENTER);
  for (const eng::Vec3& point : {change.mFirstPoint, change.mSecondPoint, enterShed.mFirstPoint}) {
    EXPECT_NEAR(point.z, MoveTargetGround(point.x, point.y), 0.01f) << MoveTargetText(point);
    EXPECT_GT(std::fabs(point.z), 1.0f) << "the ground is not at 0 there";
  }
  // The waypoints are the houses' entrance sides, inside for leaving and outside for entering.
  const eng::Vec4 inner = from->GetEntrancePosition(false);
  const eng::Vec4 outer = to->GetEntrancePosition(true);
  EXPECT_TRUE(MoveTargetNear(change.mFirstPoint, {inner.x, inner.y, change.mFirstPoint.z}));
  EXPECT_TRUE(MoveTargetNear(change.mSecondPoint, {outer.x, outer.y, change.mSecondPoint.z}));
  EXPECT_TRUE(MoveTargetNear(enterShed.mFirstPoint, {-1500, -2500, MoveTargetGround(-1500, -2500)}));
}

// A caller that left the scene, an empty handle and a target that left the scene: the record
// stays fresh, or the target counts as none.
TEST_F(MoveTargets, AGoneCallerGetsAFreshRecordAndAGoneTargetCountsAsNone) {
  EPerson* outside = AddFirefighter({0, 0, 0});
  EPerson* gone = AddFirefighter({100, 0, 0});
  const GenericObject goneHandle(gone);
  EObject* crate = AddThing({-2000, 0, 0}, 0, "Closed");
  const GameObject goneTarget(crate);
  scene->RemoveActor(gone);
  scene->RemoveActor(crate);
  SetCursorPosition({kOpenGround.x, kOpenGround.y, kOpenGround.z, 1.0f});
  for (const GenericObject& caller : {goneHandle, GenericObject()}) {
    const MoveTarget fresh = GameScript::EvaluateMoveTarget(caller, nullptr, 0);
    EXPECT_EQ(fresh.mMode, MT_NONE);
    EXPECT_FALSE(fresh.mVehicleFlag1 || fresh.mVehicleFlag2);
    EXPECT_TRUE(MoveTargetNear(fresh.mTargetPoint, {}));
    EXPECT_FALSE(fresh.mEnterHouse.IsValid() || fresh.mLeaveHouse.IsValid());
  }
  // The removed crate was closed to the firefighter; gone, the point alone decides.
  EXPECT_EQ(GameScript::EvaluateMoveTarget(GenericObject(outside), &goneTarget, 0).mMode, MT_DIRECT);
}

}  // namespace
