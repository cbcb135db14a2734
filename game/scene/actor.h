// Actor: the base of everything placed on a map. This holds what the scene grid reads and owns
// of every actor (kind bit, identifier, name, bounding box, hidden flag, the registered cell
// rectangle and the query stamp), and the questions the grid asks of particular kinds (a
// liquid's area, a virtual object's terrain values, a model's floor triangles). Each kind
// answers its own part by overriding; the defaults answer for an actor that has none of it.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"

class Polygon;

// One bit per kind of placed thing.
enum ActorKind : uint32_t {
  AK_UNKNOWN = 1,
  AK_OBJECT = 2,
  AK_HOUSE = 4,
  AK_VEHICLE = 8,
  AK_PERSON = 16,
  AK_LIQUID = 32,
  AK_VIRTUAL_OBJECT = 64,
  AK_FIRE_OBJECT = 128,
  AK_PATH = 256,
  AK_FORCE_FIELD = 512,
  AK_FORCE_VOLUME = 1024,
  AK_TRIGGER = 2048,
  AK_STREET = 4096,
  AK_OPEN_HOUSE = 8192,
  AK_SPAWN = 16384,
  AK_DETAILPOLY = 32768,
  AK_WAITPOINT = 65536,
  AK_AMBIENTPOLY = 131072,
  AK_BRIDGEINSTALL = 262144,
  AK_STOPPINGPOINT = 524288,
  AK_DECAL = 1048576,
  AK_STARTENTRYPOINT = 2097152,
};

// The display name of a kind bit ("Object", "Virtual object", ...); "Unknown actor type" for
// anything that is not exactly one known bit.
const char* GetActorKindName(uint32_t kind);

// The terrain values of a virtual object that the grid reads.
struct VirtualTerrainValues {
  float car = 0.0f;
  float boat = 0.0f;
  float ship = 0.0f;
  float diver = 0.0f;
  float offroad = 0.0f;
  float civilian = 0.0f;
  float virtualFloor = 0.0f;  // "virtualfloor": above 0 lays a virtual floor
  float height = 0.0f;        // height of the virtual floor above the polygon's top
  bool footprints = false;    // cells inside get the footprint mark
  bool dustEffects = false;   // cells inside get the dust mark

  // "car" at most 0 and at least one of "boat", "ship" and "diver" above 0.
  bool IsWaterType() const { return car <= 0.0f && (boat > 0.0f || ship > 0.0f || diver > 0.0f); }
};

// A model's triangles as the floor index takes them: model-space positions, three indices per
// triangle, and the placement that carries them into the world.
struct FloorMesh {
  std::vector<eng::Vec3> vertices;
  std::vector<uint32_t> indices;
  eng::Mat3 rotation;
  eng::Vec3 position;
};

class Actor {
 public:
  explicit Actor(uint32_t kind, int32_t id = 0);
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;
  virtual ~Actor();

  uint32_t GetKind() const { return mKind; }
  int32_t GetId() const { return mId; }
  void SetId(int32_t id) { mId = id; }
  const BLWString& GetName() const { return mName; }
  void SetName(const BLWString& name) { mName = name; }
  bool IsHidden() const { return mHidden; }
  void SetHidden(bool hidden) { mHidden = hidden; }

  // The axis-aligned bounding box in world units.
  const eng::Vec3& GetBoxMin() const { return mBoxMin; }
  const eng::Vec3& GetBoxMax() const { return mBoxMax; }
  void SetBox(const eng::Vec3& min, const eng::Vec3& max) {
    mBoxMin = min;
    mBoxMax = max;
  }

  // --- What the scene grid asks of particular kinds ---

  // The polygon of a liquid, a virtual object or an ambient polygon; null for other actors.
  virtual const Polygon* GetPolygon() const { return nullptr; }
  // Whether (x, y) lies in the actor's area. The default is its polygon's test (false without
  // one); a liquid along an open polyline answers for the band along it.
  virtual bool AreaContains(float x, float y) const;
  // A liquid that raises the terrain under it to its surface ("UpdateHeight").
  virtual bool RaisesTerrain() const { return false; }
  // A virtual object's terrain values; null for other actors.
  virtual const VirtualTerrainValues* GetVirtualTerrain() const { return nullptr; }
  // A fire object that burns.
  virtual bool IsBurning() const { return false; }
  // Whether the actor's model gives walkable floors: an open house always, a plain object when
  // its prototype has a record for its variant and asks for floors.
  virtual bool HasFloors() const { return false; }
  // The model triangles and placement for the floor index; false without a model.
  virtual bool GetFloorMesh(FloorMesh& mesh) const {
    (void)mesh;
    return false;
  }
  // Whether the object blocks the ground under it for the land areas: its grid-blocking flag
  // set, its variant values 3 and 9 both 0, its prototype's no-blocking flag clear.
  virtual bool IsGridBlocking() const { return false; }
  // Whether an upright box (centre, half extents) meets one of the object's collision shapes.
  virtual bool IntersectsCollisionBox(const eng::Vec3& centre, const eng::Vec3& halfExtents) const {
    (void)centre;
    (void)halfExtents;
    return false;
  }

  // Owned by the scene grid: the clamped cell rectangle x0, y0, x1, y1 the actor is registered
  // in (all -1 while it is not), and the stamp of the last query that collected it.
  int mGridRect[4] = {-1, -1, -1, -1};
  int mGridStamp = 0;

 private:
  uint32_t mKind;
  int32_t mId;
  BLWString mName;
  eng::Vec3 mBoxMin;
  eng::Vec3 mBoxMax;
  bool mHidden = false;
};
