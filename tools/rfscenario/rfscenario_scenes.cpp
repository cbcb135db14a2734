#include "tools/rfscenario/rfscenario_scenes.h"

#include <cmath>

#include "baselib/codepage.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype_manager.h"
#include "game/routefinder/router_environment.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"

namespace rfscenario {

namespace {

constexpr int kCarColumn = 1;
constexpr int kTruckColumn = 2;
constexpr int kBoatColumn = 5;
constexpr int kCivilianColumn = 9;
constexpr int kShipArmVehicleType = 10;
constexpr int kHelicopterType = 16;
constexpr int kHeliLandingColumn = 12;

// A helicopter of the builder scenes: its vehicle type, standing while within 15 of the ground.
class Helicopter : public EGenericObject {
 public:
  Helicopter() : EGenericObject(AK_VEHICLE) {}
  int GetVehicleTypeId() const override { return kHelicopterType; }
  bool IsHelicopterOnGround() const override { return mPosition.z <= 15.0f; }
};

constexpr int kDroneType = 411;
constexpr int kCarrierType = 410;

// A vehicle of the builder scenes that answers its vehicle type.
class TypedVehicle : public EGenericObject {
 public:
  explicit TypedVehicle(int type) : EGenericObject(AK_VEHICLE), mType(type) {}
  int GetVehicleTypeId() const override { return mType; }

 private:
  int mType;
};

RouterGeom Geom(const eng::Vec3& size) {
  RouterGeom g;
  g.geomClass = 1;
  g.dimensions = size;
  g.position = {0.0f, 0.0f, size.z / 2.0f};
  return g;
}

}  // namespace

bool BuilderWorld::GetPose(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const {
  // Units only: the layout's boxes keep the pose they were built with.
  const EGenericObject* object = mScene != nullptr ? mScene->FindGenericObject(id) : nullptr;
  if (object == nullptr || (object->GetKind() & (AK_PERSON | AK_VEHICLE)) == 0)
    return RouterScene::GetPose(id, position, rotation);
  position = object->mPosition;
  rotation = object->mRotation;
  return true;
}

bool ParseMover(const std::string& name, Mover& out) {
  if (name == "person") out = Mover::kPerson;
  else if (name == "car") out = Mover::kCar;
  else if (name == "truck") out = Mover::kTruck;
  else if (name == "boat") out = Mover::kBoat;
  else if (name == "helicopter") out = Mover::kHelicopter;
  else if (name == "drone") out = Mover::kDrone;
  else if (name == "carrier") out = Mover::kCarrier;
  else return false;
  return true;
}

const char* MoverName(Mover mover) {
  switch (mover) {
    case Mover::kPerson: return "person";
    case Mover::kCar: return "car";
    case Mover::kTruck: return "truck";
    case Mover::kBoat: return "boat";
    case Mover::kHelicopter: return "helicopter";
    case Mover::kDrone: return "drone";
    case Mover::kCarrier: return "carrier";
  }
  return "?";
}

BuilderScene::~BuilderScene() {
  mWorld.SetScene(nullptr);
  mScene.reset();
  SetSceneRouteFinder(nullptr);
}

bool BuilderScene::Build(const std::string& layout) {
  mLayout = layout;
  mError.clear();
  // The map is read before the route finder sees the scene: its zones and paths leave the scene
  // again as they are taken over, and the movers then take their usual identifiers.
  const bool fromMap = layout == "rf_field" || layout == "rf_town" || layout == "rf_carpark" || layout == "rf_channel";
  MapLayout read;
  if (fromMap) {
    SetSceneRouteFinder(nullptr);
    mScene = std::make_unique<EScene>(false);
    mWorld.SetScene(mScene.get());
    if (!ReadMap(layout, read, mError)) return false;
    // The scene's own extras (the town's police corner) know the layout by its plain name.
    mLayout = layout.substr(3);
  }
  SetSceneRouteFinder(&mFinder);
  if (mScene == nullptr) mScene = std::make_unique<EScene>(false);
  mWorld.SetScene(mScene.get());
  for (const Mover mover : {Mover::kPerson, Mover::kCar, Mover::kTruck, Mover::kBoat})
    mMovers[static_cast<int>(mover)] = AddUnit(mover, static_cast<int32_t>(mover) + 1);
  if (fromMap) {
    AddMapLayout(read);
    // The field's snow zone and terrain-work objects are the scenarios' props, not the map's.
    if (mLayout == "field") {
      BuildSnowZone();
      BuildTerrainWork();
    }
    return true;
  }
  if (layout == "rf_streets") BuildStreets();
  else if (layout == "noflight") BuildNoFlight();
  else {
    mError = "unknown scene";
    return false;
  }
  return true;
}

namespace {

// The installation's test map of the name, as the data devices name it.
std::u16string BuilderMapUrl(const std::string& name) {
  std::u16string url = u"base:/Maps/rf/";
  for (const char c : name) url.push_back(static_cast<char16_t>(c));
  return url + u".zqm";
}

// The terrain classes a map's zones name, read for the map when nothing else loaded them and
// let go once the zones have their class.
class BuilderMapClasses {
 public:
  bool Start() {
    if (TerrainClassRegistry::Get() != nullptr) return true;
    TerrainClassRegistry* made = TerrainClassRegistry::Create();
    mMade = made != nullptr;
    return made != nullptr && made->Load();
  }
  ~BuilderMapClasses() {
    if (mMade) TerrainClassRegistry::Destroy();
  }

 private:
  bool mMade = false;
};

}  // namespace

bool BuilderScene::ReadMap(const std::string& name, MapLayout& out, std::string& error) {
  if (PrototypeManager::Get() == nullptr) {
    error = "the test maps need the media line before the scene";
    return false;
  }
  RegisterMapActorClasses();
  // The zones take their class by its name from the registry.
  BuilderMapClasses classes;
  if (!classes.Start()) {
    error = "the terrain classes could not be read";
    return false;
  }
  if (!LoadMapFile(*mScene, BuilderMapUrl(name).c_str())) {
    error = "the map Maps/rf/" + name + ".zqm cannot be read";
    return false;
  }
  std::vector<Actor*> taken;
  for (auto* node = mScene->mVirtualObjects.First(); node != nullptr; node = mScene->mVirtualObjects.Next(node)) {
    auto* zone = dynamic_cast<VirtualObject*>(node->mValue);
    if (zone == nullptr) continue;
    taken.push_back(zone);
    const std::vector<eng::Vec3> points = PointPositions(*zone->GetPolygon());
    const BLString& cls = zone->GetTerrainClass().GetName();
    if (BLAnsiCompareNoCase(cls.GetText(), "Water") == 0) {
      out.water.push_back(points);
      continue;
    }
    if (BLAnsiCompareNoCase(cls.GetText(), "Barricade") != 0 || points.size() != 4) {
      error = "the zone \"" + std::string(zone->GetName().GetText()) + "\" is neither a Barricade rectangle nor Water";
      return false;
    }
    // A rectangle: its middle, its sides and the heading of its first side.
    MapBlock block;
    block.at = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
    block.at.z = 0.0f;
    const eng::Vec3 side = points[1] - points[0];
    const eng::Vec3 across = points[3] - points[0];
    block.size = {std::hypot(side.x, side.y), std::hypot(across.x, across.y), zone->GetHeight()};
    block.heading = std::atan2(side.y, side.x);
    block.hall = BLAnsiCompareNoCase(zone->GetName().GetText(), "hall") == 0;
    out.blocks.push_back(block);
  }
  for (auto* node = mScene->mPaths.First(); node != nullptr; node = mScene->mPaths.Next(node)) {
    auto* path = dynamic_cast<EPath*>(node->mValue);
    if (path == nullptr) continue;
    taken.push_back(path);
    MapPath copy;
    copy.name = path->GetName().ToWide();
    copy.points = PointPositions(path->mPoints);  // the centre line, not a lane
    copy.type = path->mType;
    copy.speed = path->mSpeed;
    out.paths.push_back(std::move(copy));
  }
  for (Actor* actor : taken) mScene->RemoveActor(actor);
  return true;
}

void BuilderScene::AddMapLayout(const MapLayout& layout) {
  const TerrainClass* hall = nullptr;
  for (const MapBlock& block : layout.blocks) {
    if (block.hall && hall == nullptr) hall = mWorld.AddClass("hall", 0.0f, {{kCivilianColumn, 1.0f}});
    AddBox(block.at, block.size, block.heading, block.hall ? hall : nullptr, block.hall);
  }
  // Water as the channel's: boats, ships and divers only.
  const TerrainClass* water =
      layout.water.empty() ? nullptr : mWorld.AddClass("water", 0.0f, {{kBoatColumn, 1.0f}, {6, 1.0f}, {7, 1.0f}});
  int32_t areaId = 500;
  for (const std::vector<eng::Vec3>& outline : layout.water) {
    mWorld.AddArea(areaId, outline, 200.0f, water);
    mFinder.GetEnvironment().AddVirtualObject(areaId);
    mWaterAreas.push_back(areaId);
    ++areaId;
  }
  EPath::RegisterClass();
  for (const MapPath& read : layout.paths) {
    auto* path = new EPath();
    Polygon line;
    for (const eng::Vec3& p : read.points) line.AddPoint(p.x, p.y, p.z, false);
    path->SetPoints(line);
    path->SetType(read.type);
    path->mSpeed = read.speed;
    path->SetName(read.name);
    mScene->AddActor(path, false);
  }
}

EGenericObject* BuilderScene::AddUnit(Mover mover) { return AddUnit(mover, mNextUnitId++); }

EGenericObject* BuilderScene::AddUnit(Mover mover, EGenericObject* object) {
  return AddUnit(mover, mNextUnitId++, object);
}

EGenericObject* BuilderScene::AddUnit(Mover mover, int32_t id, EGenericObject* made) {
  switch (mover) {
    case Mover::kPerson: return AddMover(id, AK_PERSON, kCivilianColumn, {28, 28, 110}, 0, made);
    case Mover::kCar: return AddMover(id, AK_VEHICLE, kCarColumn, {200, 100, 80}, 0, made);
    case Mover::kTruck: return AddMover(id, AK_VEHICLE, kTruckColumn, {400, 120, 150}, kShipArmVehicleType, made);
    case Mover::kBoat: return AddMover(id, AK_VEHICLE, kBoatColumn, {300, 100, 80}, 0, made);
    case Mover::kHelicopter: return AddMover(id, AK_VEHICLE, kCarColumn, {100, 40, 40}, kHelicopterType, made);
    case Mover::kDrone: return AddMover(id, AK_VEHICLE, kCarColumn, {40, 40, 20}, kDroneType, made);
    case Mover::kCarrier: return AddMover(id, AK_VEHICLE, kCarColumn, {400, 120, 150}, kCarrierType, made);
  }
  delete made;
  return nullptr;
}

EGenericObject* BuilderScene::AddMover(int32_t id, uint32_t kind, int column, const eng::Vec3& size, int vehicleType,
                                       EGenericObject* made) {
  // Far from every layout, apart from each other.
  const eng::Vec3 at{-90000.0f - 2000.0f * static_cast<float>(id % 40), -90000.0f - 2000.0f * static_cast<float>(id / 40), 0.0f};
  routertest::SceneActor& actor = mWorld.Add(id, kind, at);
  actor.physics.collision = true;
  actor.column = column;
  actor.vehicle.vehicleType = vehicleType;
  if ((kind & AK_PERSON) == 0) actor.physics.geoms = {Geom(size)};
  actor.vehicle.helicopter = vehicleType == kHelicopterType;
  EGenericObject* object = made;
  if (object != nullptr) {
    // Made by the caller.
  } else if (vehicleType == kHelicopterType) {
    object = new Helicopter();
  } else if (vehicleType == kDroneType || vehicleType == kCarrierType) {
    object = new TypedVehicle(vehicleType);
  } else {
    object = new EGenericObject(kind);
  }
  object->mID = id;
  object->mPosition = at;
  object->mTerrainClass = column;
  object->SetBox({-size.x / 2, -size.y / 2, 0}, {size.x / 2, size.y / 2, size.z});
  return mScene->AddActor(object, false) != nullptr ? object : nullptr;
}

void BuilderScene::AddBox(const eng::Vec3& at, const eng::Vec3& size, float heading, const TerrainClass* cls,
                          bool boxArea) {
  const int32_t id = mNextId++;
  routertest::SceneActor& actor = mWorld.Add(id, AK_OBJECT, at, eng::RotationZ(heading));
  actor.physics.collision = true;
  actor.physics.geoms = {Geom(size)};
  actor.stageClasses[0] = cls;
  if (boxArea) {
    actor.physics.hasContainerVolume = true;
    actor.physics.containerPosition = {0.0f, 0.0f, size.z / 2.0f};
    actor.physics.containerExtents = size * 0.5f;
  }
  auto* object = new EGenericObject(AK_OBJECT);
  object->mID = id;
  object->mPosition = at;
  mScene->AddActor(object, false);
}

// --- Firearms ---
EGenericObject* BuilderScene::AddWall(const eng::Vec3& at, const eng::Vec3& size) {
  const int32_t id = mNextId++;
  routertest::SceneActor& actor = mWorld.Add(id, AK_OBJECT, at, eng::RotationZ(0.0f));
  actor.physics.collision = true;
  actor.physics.geoms = {Geom(size)};
  auto* object = new EGenericObject(AK_OBJECT);
  object->mID = id;
  object->mPosition = at;
  if (mScene->AddActor(object, false) == nullptr) return nullptr;
  mScene->mGrid.RemoveObject(object, true);
  object->SetBox(at - eng::Vec3{size.x / 2, size.y / 2, 0.0f}, at + eng::Vec3{size.x / 2, size.y / 2, size.z});
  object->mTraceAccuracy = 1;
  mScene->mGrid.AddObject(object);
  return object;
}

// --- Doors, repairs, inspection and terrain work ---
EGenericObject* BuilderScene::PlaceFieldObject(EGenericObject* object, const eng::Vec3& at, const eng::Vec3& size) {
  // Not in the route finder's world: the field's searches keep the routes they always had.
  const int32_t id = mNextId++;
  object->mID = id;
  object->mPosition = at;
  if (mScene->AddActor(object, false) == nullptr) return nullptr;
  // The box in the world, where the actions measure their reach and a tree its height.
  mScene->mGrid.RemoveObject(object, true);
  object->SetBox(at - eng::Vec3{size.x / 2, size.y / 2, 0.0f}, at + eng::Vec3{size.x / 2, size.y / 2, size.z});
  mScene->mGrid.AddObject(object);
  return object;
}

void BuilderScene::BuildTerrainWork() {
  struct Placed {
    const char* name;
    eng::Vec3 at;
    eng::Vec3 size;
    uint32_t flags;
  };
  for (const Placed& placed : {Placed{"tree", {-120, 150, 0}, {60, 60, 600}, OF_CUTABLE},
                               Placed{"sapling", {120, 150, 0}, {40, 40, 200}, OF_CUTABLE},
                               Placed{"bush", {0, -150, 0}, {80, 80, 60}, OF_BULLDOZABLE}}) {
    EGenericObject* object = PlaceFieldObject(new EGenericObject(AK_OBJECT), placed.at, placed.size);
    if (object == nullptr) continue;
    object->SetFlag(placed.flags);
    mFieldObjects[placed.name] = object;
  }
  if (EGenericObject* loader = PlaceFieldObject(new TypedVehicle(100), {0, -320, 0}, {400, 200, 150}))
    mFieldObjects["wheelloader"] = loader;
}

EGenericObject* BuilderScene::FindFieldObject(const std::string& name) const {
  const auto found = mFieldObjects.find(name);
  return found != mFieldObjects.end() ? found->second : nullptr;
}

// --- Bundled prototypes and fire ---
EGenericObject* BuilderScene::PlaceObject(EGenericObject* object, const eng::Vec3& at, float heading,
                                          const eng::Vec3& size) {
  object->mRotation = eng::RotationZ(heading);
  return PlaceFieldObject(object, at, size);
}

// --- Snow zone ---
void BuilderScene::BuildSnowZone() {
  auto* zone = new VirtualObject();
  Polygon outline;
  for (const eng::Vec3& corner : {eng::Vec3{-200, -200, 0}, eng::Vec3{200, -200, 0}, eng::Vec3{200, 200, 0},
                                  eng::Vec3{-200, 200, 0}})
    outline.AddPoint(corner, false);
  zone->SetPolygon(outline);
  zone->mSnowEffects = true;
  zone->mID = mNextId++;
  if (mScene->AddActor(zone, false) != nullptr) zone->Refresh();
}

void BuilderScene::AddGap(float x0, float y0, float x1, float y1) {
  // Closed to every mover: persons, cars and boats alike go round it or over a bridge.
  const TerrainClass* gap = mWorld.AddClass("gap", 0.0f);
  const int32_t id = mNextId++;
  mWorld.AddArea(id, {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y1, 0.0f}}, 200.0f, gap);
  mFinder.GetEnvironment().AddVirtualObject(id);
}

bool BuilderScene::IsOverWater(float x, float y) const {
  for (int32_t id : mWaterAreas) {
    const RouterAreaFacts facts = mWorld.GetAreaFacts(id);
    const auto& points = facts.points;
    // Even-odd crossings of a ray towards +x.
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const eng::Vec3& a = points[i];
      const eng::Vec3& b = points[j];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    if (inside) return true;
  }
  return false;
}

void BuilderScene::BuildStreets() {
  // Areas first: the street edges sample the terrain values along them when the graph is built.
  // Gravel (car value 0.3) along the south avenue's middle part, and a water channel in the south.
  const TerrainClass* gravel = mWorld.AddClass("gravel", 1.0f, {{kCarColumn, 0.3f}, {kTruckColumn, 0.3f}});
  mWorld.AddArea(510, {{-3000, -4300, 0}, {3000, -4300, 0}, {3000, -3700, 0}, {-3000, -3700, 0}}, 200.0f, gravel);
  mFinder.GetEnvironment().AddVirtualObject(510);
  const TerrainClass* water =
      mWorld.AddClass("water", 0.0f, {{kBoatColumn, 1.0f}, {6, 1.0f}, {7, 1.0f}});
  mWorld.AddArea(511, {{-6500, -7300, 0}, {6500, -7300, 0}, {6500, -6700, 0}, {-6500, -6700, 0}}, 200.0f, water);
  mFinder.GetEnvironment().AddVirtualObject(511);
  mWaterAreas.push_back(511);

  // The car streets, each with a lane offset of 60: three avenues east-west, two streets
  // north-south crossing them at level (their ends lie 5 beyond the outer avenues, so that they
  // join them), a dead-end street meeting the middle avenue in a T (its
  // end lies 5 beyond the avenue's centre line), and an overpass 400 above the two north-south
  // streets and the dead end, with ramps down to the middle avenue's ends.
  int32_t street = 600;
  const auto add = [&](std::vector<eng::Vec3> points, int type) {
    mWorld.AddStreet(street, points, type, nullptr, std::vector<float>(points.size(), 60.0f));
    mFinder.GetEnvironment().GetStreetGraph(type)->AddStreet(street, true);
    ++street;
  };
  for (int type = 0; type < ERouterEnvironment::kStreetTypeCount; ++type)
    mFinder.GetEnvironment().GetStreetGraph(type)->BeginDeferredRebuilds();
  for (const float y : {-4000.0f, 0.0f, 4000.0f}) add({{-6000, y, 0}, {6000, y, 0}}, ST_CARSTREET);
  for (const float x : {-3000.0f, 3000.0f}) add({{x, -4005, 0}, {x, 4005, 0}}, ST_CARSTREET);
  add({{0, -5, 0}, {0, 2500, 0}}, ST_CARSTREET);
  add({{-6000, 0, 0}, {-4500, 2000, 400}, {4500, 2000, 400}, {6000, 0, 0}}, ST_CARSTREET);
  // The water street along the channel.
  add({{-6000, -7000, 0}, {0, -7000, 0}, {6000, -7000, 0}}, ST_WATERSTREET);
  for (int type = 0; type < ERouterEnvironment::kStreetTypeCount; ++type)
    mFinder.GetEnvironment().GetStreetGraph(type)->EndDeferredRebuilds();
  BuildTrafficPaths();
}
// --- Helicopter flights ---
void BuilderScene::BuildNoFlight() {
  // Three walls of no-flight areas, open at alternate ends, make the flight weave.
  const struct {
    float x0, y0, x1, y1;
  } walls[] = {{-1500, -1000, -1300, 2500}, {-100, -2500, 100, 1000}, {1300, -1000, 1500, 2500}};
  int32_t id = 600;
  for (const auto& w : walls) {
    mWorld.AddArea(id, {{w.x0, w.y0, 0}, {w.x1, w.y0, 0}, {w.x1, w.y1, 0}, {w.x0, w.y1, 0}}, 3000.0f);
    mWorld.Actor(id).name = "noflight";
    mFinder.GetEnvironment().AddVirtualObject(id);
    ++id;
  }
  // The helipads: one whose class allows landing, one closed to it.
  const TerrainClass* open = mWorld.AddClass("helipad", 1.0f);
  const TerrainClass* closed = mWorld.AddClass("helipad_closed", 1.0f, {{kHeliLandingColumn, 0.0f}});
  const struct {
    float y;
    const TerrainClass* cls;
  } pads[] = {{0.0f, open}, {1200.0f, closed}};
  for (const auto& pad : pads) {
    mWorld.AddArea(id, {{2850, pad.y - 150, 0}, {3150, pad.y - 150, 0}, {3150, pad.y + 150, 0}, {2850, pad.y + 150, 0}},
                   10.0f, pad.cls);
    mWorld.Actor(id).name = "helipad";
    mFinder.GetEnvironment().AddVirtualObject(id);
    ++id;
  }
}
// --- Traffic paths ---
void BuilderScene::BuildTrafficPaths() {
  EPath::RegisterClass();
  const struct {
    const char* name;
    int32_t type;
    int32_t collisionMode;
    bool spawnUsed;
  } roads[] = {{"road", EPath::kForward, EPath::kStop, true},
               {"road_back", EPath::kBackward, EPath::kIgnore, false},
               {"road_loop", EPath::kLoop, EPath::kUseRouteFinder, true},
               {"road_pingpong", EPath::kPingPong, EPath::kUndecided, false}};
  float y = -9000.0f;
  for (const auto& road : roads) {
    auto* path = new EPath();
    Polygon line;
    // A point every 250 units, as drawn maps have them: a move along a lane enters it at the
    // start of the segment nearest to the mover.
    for (float x = -6000.0f; x <= 6000.0f; x += 250.0f) line.AddPoint(x, y, 0.0f, false);
    if (road.type == EPath::kLoop) {
      line.AddPoint(6000.0f, y - 600.0f, 0.0f, false);
      line.AddPoint(-6000.0f, y - 600.0f, 0.0f, false);
    }
    path->SetPoints(line);
    path->SetType(road.type);
    path->mCollisionMode = road.collisionMode;
    path->mSpawnPath = road.spawnUsed;
    path->mSpeed = 10.0f;
    if (mScene->AddActor(path, false) != nullptr) mTrafficPaths[road.name] = path;
    y -= 1000.0f + (road.type == EPath::kLoop ? 600.0f : 0.0f);
  }
}

EPath* BuilderScene::FindTrafficPath(const std::string& name) const {
  const auto found = mTrafficPaths.find(name);
  return found != mTrafficPaths.end() ? found->second : nullptr;
}

}  // namespace rfscenario
