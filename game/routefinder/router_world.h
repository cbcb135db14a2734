// The world as the route finder sees it: one small interface through which the route finder's
// shapes and searches ask about the session, the actors they stand for and the ground. Shapes
// keep their owner as an identifier and ask here, so nothing the route finder computes depends on
// where an object lives in memory.
//
// A do-nothing world is in place from the start (no session, no actors, every point on screen);
// the game installs its own with `SetRouterWorld`, tests install fakes. `SetRouterWorld(nullptr)`
// brings the do-nothing world back.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"

class TerrainClass;

// What the collision shapes need of an object or house when they merge boxes.
struct RouterObjectFacts {
  uint32_t objectFlags = 0;      // the object's flag word
  uint32_t prototypeFlags = 0;   // the prototype's flag word
  bool removed = false;          // flagged for removal
  bool hasFireObjects = false;
  bool stageClassesEqual = true; // "TerrainNameN", "TerrainNameHB" and "TerrainNameFB" name one class
  int32_t groundObjectId = -1;   // the object it stands on, −1 on the ground
  bool hydrant = false;
  bool barrierTape = false;      // marked as barrier tape
  bool jumpPad = false;          // its prototype is a jump pad
};

// A person as the route finder reads it.
struct RouterPersonFacts {
  int roleType = 1;              // 1 civilian, 2 squad, 3 gangster, 4 drowning, 5 animal
  int behaviour = 0;             // the role's behaviour number
  bool linked = false;           // arrested or led by another person
  int32_t carriedId = -1;        // the person it carries
  int32_t leaderId = -1;         // the unit it follows
  bool canBeStartled = false;
  bool drowning = false;
  int jumpCounter = 0;           // non-zero while jumping
  int32_t openHouseId = -1;      // the open house it stands in
  bool companion = false;        // can bark (the companion offset applies)
  bool diver = false;            // its role is a diver's
  int32_t companionId = -1;      // the companion it walks with (a dog handler's dog), −1 for none
};

// A vehicle as the route finder reads it.
struct RouterVehicleFacts {
  int vehicleType = 0;           // vehicle type of its function record, 0 without one
  int moduleType = 0;
  bool helicopter = false;
  bool airborne = false;         // a helicopter more than 15 above the ground under it
  bool destroyed = false;
};

// A part of an open house: a wall or a door with its ground polygon.
struct RouterHousePart {
  std::span<const eng::Vec3> points;
  bool door = false;
};

// The area of a virtual object.
struct RouterAreaFacts {
  std::span<const eng::Vec3> points;
  float height = 0.0f;
  const TerrainClass* terrainClass = nullptr;
  BLString name;
};

// A street of the street graphs.
struct RouterStreetFacts {
  std::span<const eng::Vec3> points;
  std::span<const float> laneOffsets;  // one per point; empty when none is stored
  int type = 0;                        // 0 car street, 1 water street
  const TerrainClass* terrainClass = nullptr;
};

// A collision geom of a physics object: body and geom index, class (1 box, 2 sphere, 3 cylinder,
// 4 capsule), dimensions (a box's three full sizes; for the others x the radius, y the length),
// and its place in the model: the physics object's model offset plus the geom's position, and
// the geom's rotation.
struct RouterGeom {
  int32_t body = 0;
  int32_t geom = 0;
  int geomClass = 0;
  eng::Vec3 dimensions;
  eng::Vec3 position;
  eng::Mat3 rotation;
};

// The physics geometry of a game object's prototype, and of the model children that bring
// collision boxes ("Instantiate" off, "WithCollisionBox" on, a model with physics geometry
// that is no particle effect), each with its placement in the object's frame.
struct RouterPhysicsFacts {
  struct Child {
    eng::Vec3 position;
    eng::Mat3 rotation;
    std::vector<RouterGeom> geoms;
    std::vector<int32_t> routerCollisionsOff;  // body × 1024 + geom of "RouterCollisions" pairs off
  };
  bool collision = false;  // a prototype whose "Collision" flag is on
  std::vector<RouterGeom> geoms;
  std::vector<int32_t> routerCollisionsOff;
  std::vector<Child> children;
  // An open house's walls (their models) and doors (their child records), each with its
  // placement in the house's frame, its model's physics geoms, or else the bounds of its engine
  // entity's model (none: no entity).
  struct HousePart {
    bool door = false;
    bool open = false;  // a door in state 2 or 3
    eng::Vec3 position;
    eng::Mat3 rotation;
    std::vector<RouterGeom> geoms;
    std::vector<int32_t> routerCollisionsOff;
    bool hasEntity = false;
    eng::Vec3 boundsMin, boundsMax;
  };
  std::vector<HousePart> houseParts;
  // The bounds of the object's own engine entity's model, in model space (none: no entity).
  bool hasEntity = false;
  eng::Vec3 boundsMin, boundsMax;
  // The prototype's container volume ("contvol"): position, extents and rotation.
  bool hasContainerVolume = false;
  eng::Vec3 containerPosition;
  eng::Vec3 containerExtents;
  eng::Mat3 containerRotation;
};

class RouterWorld {
 public:
  virtual ~RouterWorld() = default;

  // --- The session ---
  virtual bool GameExists() const { return false; }
  // The editor is running (areas then fill every cell of their bounds in the collision grid).
  virtual bool EditorExists() const { return false; }
  // The game's tick count; 0 without a game.
  virtual uint32_t GetTickCount() const { return 0; }

  // --- Any actor ---
  // The actor kind bit of the identifier (`ActorKind`); 0 when no actor has it.
  virtual uint32_t GetActorKind(int32_t id) const {
    (void)id;
    return 0;
  }
  virtual BLString GetActorName(int32_t id) const {
    (void)id;
    return BLString();
  }
  // Position and rotation; false (outputs untouched) for an unknown identifier.
  virtual bool GetPose(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const {
    (void)id;
    (void)position;
    (void)rotation;
    return false;
  }
  // The mover column (0 to 18) of a game object.
  virtual int GetTerrainColumn(int32_t id) const {
    (void)id;
    return 0;
  }
  // The model stage (1 intact, 2 half burnt, 3 burnt down).
  virtual int GetModelStage(int32_t id) const {
    (void)id;
    return 1;
  }
  // The class its prototype names for a model stage (1 "TerrainNameN", 2 "TerrainNameHB", any
  // other "TerrainNameFB"); null when none.
  virtual const TerrainClass* GetPrototypeTerrainClass(int32_t id, int stage) const {
    (void)id;
    (void)stage;
    return nullptr;
  }
  // The registered class of that name, or null.
  virtual const TerrainClass* FindTerrainClass(const char* name) const {
    (void)name;
    return nullptr;
  }
  // Its physics mode is on or its physics body is not at rest.
  virtual bool IsUnderPhysics(int32_t id) const {
    (void)id;
    return false;
  }
  // Fits a pose to the ground the way the object is placed (vehicles tilt to the terrain).
  // Its physics body is not moving (the at-rest byte).
  virtual bool IsAtRest(int32_t id) const {
    (void)id;
    return true;
  }
  // The ground height under the point's x and y; flat ground at 0 without a world.
  virtual float GetGroundHeight(const eng::Vec3& point) const {
    (void)point;
    return 0.0f;
  }
  // The terrain's height at x, y (floors not counted); flat terrain at 0 without a world.
  virtual float GetTerrainHeight(float x, float y) const {
    (void)x;
    (void)y;
    return 0.0f;
  }
  // Fits a pose to the ground the way the object is placed (vehicles tilt to the terrain).
  virtual void PlaceOnGround(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const {
    (void)id;
    (void)position;
    (void)rotation;
  }
  virtual RouterObjectFacts GetObjectFacts(int32_t id) const {
    (void)id;
    return {};
  }
  // The game object hit by a vertical trace at the point (from 50 above to 100 below; ±500
  // when far); −1 for none.
  virtual int32_t FindObjectBelow(const eng::Vec3& point, bool far) const {
    (void)point;
    (void)far;
    return -1;
  }

  // --- Persons, vehicles, open houses, areas and streets ---
  virtual RouterPersonFacts GetPersonFacts(int32_t id) const {
    (void)id;
    return {};
  }
  virtual RouterVehicleFacts GetVehicleFacts(int32_t id) const {
    (void)id;
    return {};
  }
  // The walls and doors of an open house, then its children's identifiers.
  virtual std::span<const RouterHousePart> GetHouseParts(int32_t id) const {
    (void)id;
    return {};
  }
  virtual std::span<const int32_t> GetHouseChildren(int32_t id) const {
    (void)id;
    return {};
  }
  virtual RouterAreaFacts GetAreaFacts(int32_t id) const {
    (void)id;
    return {};
  }
  virtual RouterStreetFacts GetStreetFacts(int32_t id) const {
    (void)id;
    return {};
  }
  // The identifiers of the scene's streets (its street registry), appended.
  virtual void GetStreetIds(std::vector<int32_t>& out) const { (void)out; }

  // --- Collision environment ---
  virtual RouterPhysicsFacts GetPhysicsFacts(int32_t id) const {
    (void)id;
    return {};
  }
  // Whether the point lies in a water area of the scene grid (2D).
  virtual bool IsInWaterArea(const eng::Vec3& point) const {
    (void)point;
    return false;
  }
  // The running mission's side flag (which side lane traffic uses); false without a mission.
  virtual bool GetMissionSideFlag() const { return false; }
  // An actor's 2D radius and the height of its bounding box.
  virtual float GetRadius2D(int32_t id) const {
    (void)id;
    return 0.0f;
  }
  virtual float GetBoundsHeight(int32_t id) const {
    (void)id;
    return 0.0f;
  }
  // The map boundary that holds placements: the scene's second boundary polygon when it has at
  // least 3 points, else the first; empty without one.
  virtual std::span<const eng::Vec3> GetMapBoundary() const { return {}; }

  // --- The view, for debug drawing ---
  // Projects a world point into the main view: screen coordinates 0..1 when on screen, outside
  // that range when off it; false when behind the viewer. Without a view every point is on
  // screen.
  virtual bool ProjectToScreen(const eng::Vec3& point, float& x, float& y) const {
    (void)point;
    x = 0.5f;
    y = 0.5f;
    return true;
  }
};

void SetRouterWorld(RouterWorld* world);
RouterWorld& GetRouterWorld();
