// Actor: the base of everything placed on a map (game objects, liquids, paths, fire objects,
// force fields and volumes, triggers, streets, spawn points, polygons, points and decals).
//
// It carries what every placed thing has: a kind bit, an identifier, a name, an axis-aligned
// bounding box, the hidden and burning flags, the three stored forms (map-stream record,
// typed-archive form, network delta) and the actor's place in the host's network replication
// (sync state, shadow copy, age, player-area bits). Subclasses pass their kind bit to the
// constructor and override the virtual operations.
//
// After the actor's own virtual operations come the questions the scene grid asks of
// particular kinds (a liquid's area, a virtual object's terrain values, a model's floor
// triangles); each kind answers its own part, the defaults answer for an actor that has none.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/scene/serializable.h"

class BLArchive;
class BLFile;
class Polygon;
class SceneGrid;

// One bit per kind of placed thing.
enum ActorKind : uint32_t {
  AK_UNKNOWN = 0x1,
  AK_OBJECT = 0x2,
  AK_HOUSE = 0x4,
  AK_VEHICLE = 0x8,
  AK_PERSON = 0x10,
  AK_LIQUID = 0x20,
  AK_VIRTUAL_OBJECT = 0x40,
  AK_FIRE_OBJECT = 0x80,
  AK_PATH = 0x100,
  AK_FORCE_FIELD = 0x200,
  AK_FORCE_VOLUME = 0x400,
  AK_TRIGGER = 0x800,
  AK_STREET = 0x1000,
  AK_OPEN_HOUSE = 0x2000,
  AK_SPAWN_POINT = 0x4000,
  AK_DETAIL_POLYGON = 0x8000,
  AK_WAITING_POINT = 0x10000,
  AK_AMBIENT_POLYGON = 0x20000,
  AK_BRIDGE_INSTALL_POINT = 0x40000,
  AK_STOPPING_POINT = 0x80000,
  AK_DECAL = 0x100000,
  AK_START_ENTRY_POINT = 0x200000,
};

// A bit above the kinds that only the scene grid's entries carry (Actor::mGridMarks): a fire
// object that may take heat, that is one not known to burn. The fire turn's neighbour query asks
// for it in place of the fire-object kind, so that cells whose fire objects all burn are passed
// over.
inline constexpr uint32_t kGridHeatTaker = 0x80000000u;

// Whether an actor burns: read and written as a bool, and every change from burning to not
// burning, of any actor, is counted (CooledCount), so that what was set aside because it burned
// can be looked at again exactly when something stopped burning.
class BurningFlag {
 public:
  BurningFlag() = default;
  BurningFlag(bool burning) : mValue(burning) {}  // NOLINT: converts like the bool it stands for
  BurningFlag(const BurningFlag& other) = default;
  BurningFlag& operator=(bool burning) {
    if (mValue && !burning) ++sCooled;
    mValue = burning;
    return *this;
  }
  BurningFlag& operator=(const BurningFlag& other) { return *this = other.mValue; }
  operator bool() const { return mValue; }  // NOLINT: reads like the bool it stands for
  // How many times any actor's flag went from burning to not burning in this process.
  static uint64_t CooledCount() { return sCooled; }

 private:
  bool mValue = false;
  inline static uint64_t sCooled = 0;
};

// The five kinds of model-bearing game objects (EGenericObject and its subclasses).
inline constexpr uint32_t kGameObjectKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE;
inline bool IsGameObjectKind(uint32_t kind) {
  return (kind & kGameObjectKinds) != 0 && (kind & (kind - 1)) == 0;
}

// The vehicle types that are helicopters: 16 police, 22 rescue, 29 television, 102 rope-rescue
// and 301 special-forces helicopter (the vehicle type ids of game/vehicles/vehicle_function.h;
// the route finder, the actions and the objects ask this too, below the vehicles).
inline constexpr bool IsHelicopterType(int32_t type) {
  return type == 16 || type == 22 || type == 29 || type == 102 || type == 301;
}

// The display name of a kind bit ("Object", "Virtual object", ...); "Unknown actor type" for
// anything that is not exactly one known bit.
const char* GetActorKindName(uint32_t kind);

// Whether and how an actor takes part in the host's network replication. The states marked
// "queued" keep the actor in the scene's sync queue.
enum NetSyncState : uint32_t {
  NSS_NONE = 0,              // never replicated (static map content)
  NSS_IDLE = 1,              // replicated on change; nothing pending
  NSS_QUEUED = 2,            // queued: a change is pending, back to idle once sent
  NSS_THRESHOLD_IDLE = 3,    // replicated when a threshold is crossed; nothing pending
  NSS_THRESHOLD_ACTIVE = 4,  // queued: stays queued after each send while its owner keeps it active
  NSS_THRESHOLD_QUEUED = 5,  // queued: pending, back to threshold-idle once sent
  NSS_ALWAYS = 6,            // queued for good (moving units and buildings)
};

// Modes of WriteDelta.
enum DeltaMode : int {
  DM_ASK = 0,    // write nothing; answer 0 (nothing), 1 (soft) or 2 (urgent)
  DM_WRITE = 1,  // write the changed fields and copy them into the shadow copy
};

// The network statistics of written deltas: every field a delta writer tests in DM_WRITE counts
// once, as written or as unchanged. Main thread only.
struct DeltaFieldCounts {
  uint64_t written = 0;
  uint64_t unchanged = 0;
};
void CountDeltaField(bool changed);
DeltaFieldCounts GetDeltaFieldCounts();
void ResetDeltaFieldCounts();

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

class Actor : public ESerializable {
 public:
  explicit Actor(uint32_t kind, int32_t id = -1);
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;
  // Leaves the scene's grid when the actor is still registered there.
  ~Actor() override;

  // --- Virtual operations, in slot order ---
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  virtual void Initialize() {}
  // Half the length of the box diagonal.
  virtual float GetRadius() const;
  // The length of (half the x extent, half the y extent).
  virtual float GetRadius2D() const;
  // The midpoint of the box corners, w = 1.
  virtual eng::Vec4 GetCenter() const;
  // The map-stream record; false for a null file, and from the reader for a version above the
  // current one ("?Invalid actor version") or a short or unacceptable record.
  virtual bool WriteToStream(BLFile* file);
  virtual bool ReadFromStream(BLFile* file);
  virtual void Hide() { mHidden = true; }
  virtual void Show() { mHidden = false; }
  // The point at which `other` touches this actor coming straight from its own centre. The base
  // ignores the action type and leaves `direction` alone.
  virtual eng::Vec4 GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const;
  // Draws the box with the colour (c1 << 16 | c2 << 8 | c3, alpha 255); nothing while empty.
  virtual void DrawBoundingBox(int c1, int c2, int c3) const;
  virtual void SetBurning(bool burning) { mBurning = burning; }
  virtual void UpdateBurning() {}
  virtual void ExtraUpdate() {}
  virtual void ClearChanges() { mNameChanged = false; }
  // DM_ASK: 0 nothing, 2 urgent. DM_WRITE: writes the fields and answers 1 when any was written.
  virtual int WriteDelta(BLArchive& archive, int mode);
  // False when the delta cannot be read (short, or a string the table does not know).
  virtual bool ReadDelta(BLArchive& archive);
  virtual void Update() {}
  // Whether a game object outside a multiplayer match is replicated for good: the game object
  // answers from its flags, physics, fire objects, owner, name, animations and lights.
  virtual NetSyncState GetObjectSyncState() const { return NSS_NONE; }

  // Called by the scene once every actor of a savegame has been read: references to actors that
  // were stored after this one are looked up here. Nothing by default.
  virtual void ResolveReadReferences() {}

  // --- Names ---
  void SetName(const BLWString& name) {
    mName = name;
    mNameChanged = true;
  }
  // The name in the ANSI code page (refreshes mNameNarrow).
  const BLString& GetName() const;
  const BLWString& GetWideName() const { return mName; }

  // --- Plain access ---
  uint32_t GetKind() const { return mKind; }
  int32_t GetId() const { return mID; }
  void SetId(int32_t id) { mID = id; }
  // A number no other actor of this run had: an object made at a freed actor's address, even
  // under the freed actor's identifier, has another serial, so a handle to the old one stays
  // invalid.
  uint64_t GetSerial() const { return mSerial; }
  bool IsHidden() const { return mHidden; }
  void SetHidden(bool hidden) { mHidden = hidden; }
  bool IsNetShadow() const { return mIsNetShadow; }
  void MarkAsNetShadow() { mIsNetShadow = true; }

  // --- Kind-checked casts: the actor itself when its kind is the cast's, else null ---
  static Actor* AsKind(Actor* actor, uint32_t kind) { return actor != nullptr && actor->mKind == kind ? actor : nullptr; }
  Actor* AsObject() { return AsKind(this, AK_OBJECT); }
  Actor* AsHouse() { return AsKind(this, AK_HOUSE); }
  Actor* AsVehicle() { return AsKind(this, AK_VEHICLE); }
  Actor* AsPerson() { return AsKind(this, AK_PERSON); }
  Actor* AsLiquid() { return AsKind(this, AK_LIQUID); }
  Actor* AsVirtualObject() { return AsKind(this, AK_VIRTUAL_OBJECT); }
  Actor* AsFireObject() { return AsKind(this, AK_FIRE_OBJECT); }
  Actor* AsPath() { return AsKind(this, AK_PATH); }
  Actor* AsForceField() { return AsKind(this, AK_FORCE_FIELD); }
  Actor* AsForceVolume() { return AsKind(this, AK_FORCE_VOLUME); }
  Actor* AsTrigger() { return AsKind(this, AK_TRIGGER); }
  Actor* AsStreet() { return AsKind(this, AK_STREET); }
  Actor* AsOpenHouse() { return AsKind(this, AK_OPEN_HOUSE); }
  Actor* AsSpawnPoint() { return AsKind(this, AK_SPAWN_POINT); }
  Actor* AsDetailPolygon() { return AsKind(this, AK_DETAIL_POLYGON); }
  Actor* AsWaitingPoint() { return AsKind(this, AK_WAITING_POINT); }
  Actor* AsAmbientPolygon() { return AsKind(this, AK_AMBIENT_POLYGON); }
  Actor* AsBridgeInstallPoint() { return AsKind(this, AK_BRIDGE_INSTALL_POINT); }
  Actor* AsStoppingPoint() { return AsKind(this, AK_STOPPING_POINT); }
  Actor* AsDecal() { return AsKind(this, AK_DECAL); }
  Actor* AsStartEntryPoint() { return AsKind(this, AK_START_ENTRY_POINT); }

  // --- Box and geometry (world units; "2D" is the x-y plane) ---
  const eng::Vec3& GetBoxMin() const { return mBoxMin; }
  const eng::Vec3& GetBoxMax() const { return mBoxMax; }
  bool IsBoxEmpty() const { return mBoxEmpty; }
  // Sets both corners (the box is then not empty).
  void SetBox(const eng::Vec3& min, const eng::Vec3& max) {
    mBoxMin = min;
    mBoxMax = max;
    mBoxEmpty = false;
  }
  void ExtendBox(float x, float y, float z);
  void ExtendBoxByVector(const eng::Vec3& v) { ExtendBox(v.x, v.y, v.z); }
  void ExtendBoxByBox(const eng::Vec3& min, const eng::Vec3& max) {
    ExtendBoxByVector(min);
    ExtendBoxByVector(max);
  }
  void ClearBox();
  // Centre distance in x-y minus both 2D radii (negative when the footprints overlap).
  float GetEdgeDistance2D(const Actor& other) const;
  float GetEdgeDistance2DToPoint(const eng::Vec3& point) const { return GetEdgeDistance2DToXY(point.x, point.y); }
  float GetEdgeDistance2DToXY(float x, float y) const;

  // --- Replication ---
  // Sets the sync state from the kind and content.
  void InitSyncState();
  // NSS_NONE, NSS_IDLE and NSS_THRESHOLD_IDLE: the actor is not in the sync queue.
  bool IsUnqueued() const { return mSyncState == NSS_NONE || mSyncState == NSS_IDLE || mSyncState == NSS_THRESHOLD_IDLE; }
  void MarkChanged();
  void MarkChangedOnce();
  void EndContinuousSync();
  void OnDeltaSent();
  // Bit `player` of mPlayerAreaBits: set when the box lies inside the area in x and y.
  void UpdatePlayerBoxBit(int player, const eng::Vec3& areaMin, const eng::Vec3& areaMax);

  // --- What the scene grid asks of particular kinds ---

  // The polygon of a liquid, a virtual object or an ambient polygon; null for other actors.
  virtual const Polygon* GetPolygon() const { return nullptr; }
  // Whether (x, y) lies in the actor's area. The default is its polygon's test (false without
  // one); a liquid along an open polyline answers for the band along it.
  virtual bool AreaContains(float x, float y) const;
  // AreaContains for the points (xs[k], y) of one row, 1 or 0 each in `inside` (the scene grid
  // asks for every cell corner an area's box covers). The default asks point by point.
  virtual void AreaContainsRow(float y, const std::vector<float>& xs, std::vector<uint8_t>& inside) const;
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

  // The grid an actor leaves when it is destroyed while still registered: the scene sets its
  // own grid here for its lifetime.
  static void SetSceneGrid(SceneGrid* grid);
  static SceneGrid* GetSceneGrid();

  // --- Fields ---
  BLWString mName;
  mutable BLString mNameNarrow;
  bool mNameChanged = false;
  uint32_t mKind;
  int32_t mID;
  uint64_t mSerial;
  int32_t mExtraIDs[5] = {-1, -1, -1, -1, -1};  // kept by the archive form only
  eng::Vec3 mBoxMin;
  eng::Vec3 mBoxMax;
  bool mBoxEmpty = true;
  bool mHidden = false;
  bool mEntityRemoved = false;
  BurningFlag mBurning;
  int32_t mExtraValue = 0;  // kept by the archive form only
  Actor* mNetShadow = nullptr;  // owned by the scene
  uint32_t mSyncState = NSS_ALWAYS;
  int32_t mSyncAge = 0;
  uint32_t mPlayerAreaBits = 0;
  bool mIsNetShadow = false;  // made by the scene as another actor's shadow copy

  // Owned by the scene grid: the clamped cell rectangle x0, y0, x1, y1 the actor is registered
  // in (all -1 while it is not), and the stamp of the last query that collected it.
  int mGridRect[4] = {-1, -1, -1, -1};
  int mGridStamp = 0;
  // Bits the grid's entries of the actor carry besides its kind (kGridHeatTaker); changed
  // through SceneGrid::SetMarks, so that the listed entries follow.
  uint32_t mGridMarks = 0;
};

// Draws actors' debug boxes; the renderer installs one, the default draws nothing.
class ActorBoxDrawer {
 public:
  virtual ~ActorBoxDrawer() = default;
  virtual void DrawBox(const eng::Vec3& min, const eng::Vec3& max, uint32_t argb, float lineWidth) {
    (void)min;
    (void)max;
    (void)argb;
    (void)lineWidth;
  }
  // --- Vehicle damage ---
  // A line of debug text at a point of the 3D view.
  virtual void DrawText(const eng::Vec3& at, const char* text, uint32_t argb) {
    (void)at;
    (void)text;
    (void)argb;
  }
};
// Null installs the do-nothing default.
void SetActorBoxDrawer(ActorBoxDrawer* drawer);
ActorBoxDrawer& GetActorBoxDrawer();
