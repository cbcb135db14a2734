// The builder scenes of the route finder's scenario runner and benchmarks: a scene of actors
// answered by the route finder's scene, an EScene holding the game objects, and a route finder
// that registers them. Six layouts. Four are test maps made by the map tool (tools/maps/rf),
// read from the installation's "Maps/rf" folder, so the installation's data must be mounted
// first (InstalledMedia, or a scenario's "media" line before its scene): "rf_field" (open ground
// with scattered boxes), "rf_town" (a block of houses with an open hall whose box area is a
// passage), "rf_carpark" (rows of parked cars with a dead-end bay) and "rf_channel" (an L-shaped
// water channel in land). Two are built in code: "rf_streets" (a city of car streets with a
// T-junction, an overpass, lane offsets, gravel along one street and a water-street channel) and
// "noflight" (no-flight areas and helipads for helicopter flights). The movers stand far away
// from the layouts; searches start them anywhere.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "game/objects/prototype.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "tests/support/router_scene.h"

class EGenericObject;
class EPath;

namespace rfscenario {

// The movers every scene holds.
// The fire drone (vehicle type 411) and its carrier (type 410) take part in drone launches.
enum class Mover { kPerson, kCar, kTruck, kBoat, kHelicopter, kDrone, kCarrier };
bool ParseMover(const std::string& name, Mover& out);
const char* MoverName(Mover mover);

// The route finder's view of a builder scene: the layout's actors as built, and each unit where
// its game object stands now (persons and vehicles), as the game's own world answers it. A unit that drives moves its
// shapes with it, so searches and targets aimed at it see where it is, not where it was placed.
class BuilderWorld : public routertest::RouterScene {
 public:
  bool GetPose(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const override;
  void SetScene(const EScene* scene) { mScene = scene; }

 private:
  const EScene* mScene = nullptr;
};

class BuilderScene {
 public:
  // False when the layout name is unknown or its map cannot be read (GetError says why).
  bool Build(const std::string& layout);
  const std::string& GetError() const { return mError; }
  ~BuilderScene();

  EGenericObject* GetMover(Mover mover) const { return mMovers[static_cast<int>(mover)]; }
  // One more mover of the kind, away from the layout like the first four.
  EGenericObject* AddUnit(Mover mover);
  // The same with an object the caller made (a person of a prototype, say); the scene owns it.
  EGenericObject* AddUnit(Mover mover, EGenericObject* object);
  ERouteFinder& GetFinder() { return mFinder; }
  EScene& GetScene() { return *mScene; }
  BuilderWorld& GetWorld() { return mWorld; }
  const std::string& GetLayout() const { return mLayout; }
  // A two-lane map path of the layout by name, or null.
  EPath* FindTrafficPath(const std::string& name) const;
  // The terrain-work objects of "rf_field" by name ("tree", "sapling", "bush", "wheelloader"), or
  // null.
  EGenericObject* FindFieldObject(const std::string& name) const;
  // A plain object (the scene's from then on) standing at the point, turned by the heading, with
  // a box of the size; its fire objects are made where it stands. Null when the scene refuses it.
  EGenericObject* PlaceObject(EGenericObject* object, const eng::Vec3& at, float heading, const eng::Vec3& size);
  // True when the ground point lies in one of the layout's water areas.
  bool IsOverWater(float x, float y) const;
  // A blocking box standing on the ground at the point, whose scene object is traced by bullets
  // (its box set in the world); null when the scene refuses it.
  EGenericObject* AddWall(const eng::Vec3& at, const eng::Vec3& size);
  // A gap across the ground between the two corners (a ditch no land unit crosses), 200 deep.
  void AddGap(float x0, float y0, float x1, float y1);
  // --- Police commands ---
  // The town's police corner north-west of the block, each made when a scenario first names it
  // (tools/rfscenario/rfscenario_town_police.cpp): "glovesofficer" (an officer offering LeadAway,
  // ReleaseArrested and GetGloves), "witness1" and "witness2" (civilians with answers),
  // "panicking" (a civilian in panic), "megaphonehouse" (an open house usable with the
  // megaphone) and "field_grenade" (the flash grenade's practice target). Null for any other name
  // or layout.
  EGenericObject* FindTownPoliceObject(const std::string& name);

 private:
  EGenericObject* AddUnit(Mover mover, int32_t id, EGenericObject* made = nullptr);
  EGenericObject* AddMover(int32_t id, uint32_t kind, int column, const eng::Vec3& size, int vehicleType,
                           EGenericObject* made);
  // A blocking box standing on the ground (or one open to the class when given).
  void AddBox(const eng::Vec3& at, const eng::Vec3& size, float heading = 0.0f, const TerrainClass* cls = nullptr,
              bool boxArea = false);
  // --- Test maps ---
  // The map's blocks, water and paths, read by ReadMap before the movers join the scene and made
  // by AddMapLayout after them, in the map's order.
  struct MapBlock {
    eng::Vec3 at;
    eng::Vec3 size;
    float heading = 0.0f;
    bool hall = false;
  };
  struct MapPath {
    BLWString name;
    std::vector<eng::Vec3> points;
    int32_t type = 0;
    float speed = 0.0f;
  };
  struct MapLayout {
    std::vector<MapBlock> blocks;
    std::vector<std::vector<eng::Vec3>> water;
    std::vector<MapPath> paths;
  };
  // Reads "base:/Maps/rf/<name>.zqm" into the scene and takes its zones and paths out of it into
  // `out` (the entry and exit points stay). False with `error` set when the map cannot be read or
  // holds a zone that is neither a rectangular "Barricade" block nor "Water".
  bool ReadMap(const std::string& name, MapLayout& out, std::string& error);
  void AddMapLayout(const MapLayout& layout);
  // --- Doors, repairs, inspection and terrain work ---
  // Round the field's open middle: a cutable tree 600 high at (-120, 150), a cutable sapling 200
  // high at (120, 150), a bulldozable bush at (0, -150) and a wheel loader (type 100) beside it
  // at (0, -320).
  void BuildTerrainWork();
  // The object (the scene's from then on) standing at the point with a box of the size.
  EGenericObject* PlaceFieldObject(EGenericObject* object, const eng::Vec3& at, const eng::Vec3& size);
  std::map<std::string, EGenericObject*> mFieldObjects;
  // The open middle of "rf_field" (400 square round the origin) is a zone with "SnowEffects" on.
  void BuildSnowZone();
  void BuildStreets();
  // "noflight": a maze of three "noflight" areas between x = -3000 and x = 3000, a helipad at
  // (3000, 0) whose class allows landing and one at (3000, 1200) whose class does not.
  void BuildNoFlight();
  // --- Traffic paths ---
  // "rf_streets": two-lane map paths (lanes 200 to each side of the centre line) south of the water street, 1000 apart, one of each path
  // type and collision mode, spawn-used and not: "road" (forward, stop, spawn-used, the road
  // officers redirect in the scenarios), "road_back" (backward, ignore), "road_loop" (loop,
  // route finder, spawn-used) and "road_pingpong" (ping-pong, undecided).
  void BuildTrafficPaths();
  std::map<std::string, EPath*> mTrafficPaths;

  std::map<std::string, EGenericObject*> mTownPolice;
  std::vector<std::unique_ptr<Prototype>> mTownPrototypes;  // outlive the scene (destroyed after it)
  std::unique_ptr<Prototype> mTownDoorPart;
  // The layout's water areas (their identifiers in mWorld).
  std::vector<int32_t> mWaterAreas;
  BuilderWorld mWorld;
  ERouteFinder mFinder;
  std::unique_ptr<EScene> mScene;
  EGenericObject* mMovers[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  int32_t mNextId = 1000;      // layout objects
  int32_t mNextUnitId = 100;   // movers added later
  std::string mLayout;
  std::string mError;
};

}  // namespace rfscenario
