/*
 * Builds collision shapes from the facts the router world gives about objects, registers them by
 * owner and by serial, and answers the route searches' collision, water, distance and terrain
 * queries from them. Boxes are entered in the obstacle grid, virtual areas in both the obstacle
 * and the terrain grid. The owner table owns the shapes while the grids and the serial table refer
 * to them, so shapes must leave those before their list is destroyed. Queries about an object
 * place a widened copy of its boxes, often in the shared `mScratch`, and leave the registered
 * shapes where they are. The savegame part stores the shapes with an order of entry, so that
 * loading can fill the grid cells as they were.
 */
#include "game/routefinder/router_environment.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <set>
#include <unordered_map>
#include <utility>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/render/line_queue.h"
#include "game/objects/actor.h"
#include "game/routefinder/router_world.h"
#include "game/scene/terrain_class.h"

namespace {

// Half extents: a person's box is 28 wide, 28 deep and 110 high.
constexpr float kPersonHalfWidth = 14.0f;
constexpr float kPersonHalfHeight = 55.0f;

// An animal's half width by its behaviour; 0 keeps a person's.
float AnimalHalfWidth(int behaviour) {
  switch (behaviour) {
    case 2: return 40.0f;
    case 3: return 70.0f;
    case 5: return 60.0f;
    case 6: return 50.0f;
    case 12: return 30.0f;
    default: return 0.0f;
  }
}

// The offset at which a companion walks beside its person: sideways for animals and persons that
// can bark, ahead for others.
eng::Vec3 CompanionOffset(const RouterPersonFacts& companion) {
  return companion.roleType == 5 || companion.companion ? eng::Vec3{0.0f, -35.0f, 0.0f} : eng::Vec3{35.0f, 0.0f, 0.0f};
}

// The box takes no rotation: it stands upright along the world axes whichever way the person
// faces.
void BuildPersonBox(int32_t person, const eng::Vec3& position, ShapeList& out) {
  const RouterWorld& world = GetRouterWorld();
  const RouterPersonFacts facts = world.GetPersonFacts(person);
  eng::Vec3 half{kPersonHalfWidth, kPersonHalfWidth, kPersonHalfHeight};
  if (facts.roleType == 5) {
    if (const float w = AnimalHalfWidth(facts.behaviour); w > 0.0f) half.x = half.y = w;
  }
  if (facts.companionId != -1 && (world.GetActorKind(facts.companionId) & AK_PERSON) != 0) {
    const eng::Vec3 offset = CompanionOffset(world.GetPersonFacts(facts.companionId));
    // Only a companion at the side widens the box, and the box stays centred on the person. An
    // offset of (0, -35, 0) grows x and y by 0.5 * 35 = 17.5, so a half width of 14 becomes 31.5;
    // a companion ahead at (35, 0, 0) changes nothing.
    if (offset.y != 0.0f) {
      const float grow = 0.5f * std::max(std::fabs(offset.x), std::fabs(offset.y));
      half.x += grow;
      half.y += grow;
      half.z += std::fabs(offset.z);
    }
  }
  const eng::Vec3 lift{0.0f, 0.0f, kPersonHalfHeight};
  // The position is at the person's feet and the box's centre 55 above it. The lift is passed a
  // second time as the box's local position, from which a later SetPose places the box again.
  out.push_back(std::make_unique<ECollisionBox>(half, position + lift, eng::Mat3::Identity(), lift, eng::Mat3::Identity(),
                                                person, false));
}

// One box per counted geom (classes 1 to 4), carried into the object's frame by the child's
// placement when given.
void BuildPhysicsShapes(int32_t object, const eng::Vec3& position, const eng::Mat3& rotation,
                        const std::vector<RouterGeom>& geoms, const std::vector<int32_t>& off,
                        const RouterPhysicsFacts::Child* child, ShapeList& out) {
  for (const RouterGeom& g : geoms) {
    // The list holds body and geom packed in one number: geom 5 of body 2 is 2 * 1024 + 5 = 2053.
    // A listed geom gets no box.
    if (std::find(off.begin(), off.end(), g.body * 1024 + g.geom) != off.end()) continue;
    eng::Vec3 half;
    // Turns each class's dimensions into half extents. Class 1 gives full edge lengths, class 2
    // one half extent for all axes. Classes 3 and 4 give the half width in x and the length in y,
    // and class 4 adds x at both ends: for x 10 and y 60 the half height is 30 in class 3 and 40
    // in class 4. Other classes get no box.
    switch (g.geomClass) {
      case 1: half = g.dimensions * 0.5f; break;
      case 2: half = {g.dimensions.x, g.dimensions.x, g.dimensions.x}; break;
      case 3: half = {g.dimensions.x, g.dimensions.x, 0.5f * g.dimensions.y}; break;
      case 4: half = {g.dimensions.x, g.dimensions.x, 0.5f * g.dimensions.y + g.dimensions.x}; break;
      default: continue;
    }
    eng::Vec3 local = g.position;
    eng::Mat3 localRotation = g.rotation;
    // The child's placement comes first, turning the geom's pose into one in the object's frame;
    // the object's own pose is applied to that below.
    if (child != nullptr) {
      local = child->rotation * local + child->position;
      localRotation = child->rotation * localRotation;
    }
    // Both the world pose and the pose in the object's frame are stored, so that the box can
    // follow the object without its geoms being read again.
    out.push_back(std::make_unique<ECollisionBox>(half, position + rotation * local, rotation * localRotation, local,
                                                  localRotation, object, false));
  }
}

// One box from an engine entity's model bounds: for the object's own entity (at the object's
// pose), or for a model child placed in the object's frame.
void BuildEntityBox(int32_t object, const eng::Vec3& position, const eng::Mat3& rotation, const eng::Vec3& min,
                    const eng::Vec3& max, const RouterPhysicsFacts::HousePart* child, ShapeList& out) {
  // Bounds need not be centred on the entity: -10 to 30 on an axis gives a half extent of 20 and a
  // centre at 10.
  const eng::Vec3 half = (max - min) * 0.5f, c = (max + min) * 0.5f;
  if (child == nullptr) {
    out.push_back(std::make_unique<ECollisionBox>(half, position + rotation * c, rotation, c, eng::Mat3::Identity(),
                                                  object, false));
    return;
  }
  const eng::Mat3 turned = rotation * child->rotation;
  const eng::Vec3 entity = position + rotation * child->position;
  // The local pose handed over must lead to the same place as the world pose: rotation * (child
  // rotation * c + child position) + position equals entity + turned * c. Change one and the other
  // has to follow, or the box jumps at the next pose update.
  out.push_back(std::make_unique<ECollisionBox>(half, entity + turned * c, turned, child->rotation * c + child->position,
                                                child->rotation, object, false));
}

// The house, its walls, its closed doors and its model children. A wall or door whose model has
// physics geometry gives the boxes of those geoms at its own placement; otherwise the box of its
// entity's bounds.
void BuildOpenHouseShapes(int32_t house, const eng::Vec3& position, const eng::Mat3& rotation,
                          const RouterPhysicsFacts& facts, ShapeList& out) {
  // Geoms take precedence over the entity's bounds. The test is whether the house has geoms, not
  // whether they gave boxes: with all of them switched off the entity's box is still not used.
  if (!facts.geoms.empty()) {
    BuildPhysicsShapes(house, position, rotation, facts.geoms, facts.routerCollisionsOff, nullptr, out);
  } else if (facts.hasEntity) {
    BuildEntityBox(house, position, rotation, facts.boundsMin, facts.boundsMax, nullptr, out);
  }
  for (const RouterPhysicsFacts::HousePart& part : facts.houseParts) {
    // An open door gives no box. The state is read here, when the shapes are built, and moving
    // existing boxes does not ask again, so a door's change shows in the shapes after
    // ReregisterObject.
    if (part.door && part.open) continue;
    if (!part.geoms.empty()) {
      // The part is passed on as a child that carries only a placement; its geoms go in as a
      // separate argument.
      RouterPhysicsFacts::Child placed;
      placed.position = part.position;
      placed.rotation = part.rotation;
      BuildPhysicsShapes(house, position, rotation, part.geoms, part.routerCollisionsOff, &placed, out);
    } else if (part.hasEntity) {
      BuildEntityBox(house, position, rotation, part.boundsMin, part.boundsMax, &part, out);
    } else {
      // Not fatal: this part goes without a box and the loop goes on. The position printed is the
      // house's, not the part's.
      BLConsolePrintf(part.door ? "?router add open house: door has no entity! Pos: %.0f/%.0f"
                                : "?router add open house: wall has no entity! Pos: %.0f/%.0f",
                      static_cast<double>(position.x), static_cast<double>(position.y));
    }
  }
  for (const RouterPhysicsFacts::Child& child : facts.children)
    BuildPhysicsShapes(house, position, rotation, child.geoms, child.routerCollisionsOff, &child, out);
}

bool IsVehicleOfOneBoxPerGeom(int vehicleType) { return vehicleType == 400; }
bool IsSquareVehicle(int vehicleType) { return vehicleType == 303 || vehicleType == 411; }

// A class that restricts nobody: every value at least 1 and the virtual floor open.
bool IsFullyFree(const ECollisionObject& area) {
  for (int c = 0; c < ECollisionObject::kColumnCount; ++c)
    if (area.GetColumn(c) < 1.0f) return false;
  return area.GetColumn(TC_VIRTUALFLOOR) > 0.0f;
}

// The upright box of the prototype's container volume at the object's pose: its height that of
// its axis-aligned bounds, turned about z only. False when the prototype has none.
bool BuildBoxArea(int32_t object, OrientedBox& out) {
  const RouterWorld& world = GetRouterWorld();
  const RouterPhysicsFacts facts = world.GetPhysicsFacts(object);
  if (!facts.hasContainerVolume) return false;
  eng::Vec3 position;
  eng::Mat3 rotation = eng::Mat3::Identity();
  world.GetPose(object, position, rotation);
  const eng::Mat3 combined = rotation * facts.containerRotation;
  OrientedBox box(facts.containerExtents, position + rotation * (facts.containerRotation * facts.containerPosition),
                  combined);
  // Read before the extents and rotation are changed below: a tilted container is replaced by an
  // upright box that spans the same height.
  const float halfHeight = 0.5f * (box.GetBoundsMax().z - box.GetBoundsMin().z);
  const eng::Vec3 extents = box.GetExtents();
  box.SetExtents({extents.x, extents.y, halfHeight});
  // The heading is that of the combined rotation's x axis seen from above: an x axis of (0, 1, 0)
  // gives atan2(1, 0), a quarter turn. Pitch and roll are dropped.
  box.SetRotation(eng::RotationZ(std::atan2(combined(1, 0), combined(0, 0))));
  box.UpdateBounds();
  out = box;
  return true;
}

}  // namespace

ERouterEnvironment::ERouterEnvironment() {
  // The edges of both graphs average the terrain values of the areas they pass through.
  for (ERouterStreetGraph& graph : mStreets) graph.SetTerrainGrid(&mTerrain);
}

// Clear also asks the router world for the mission side flag, so the world must still be there
// when the environment is destroyed.
ERouterEnvironment::~ERouterEnvironment() { Clear(); }

// ---------------------------------------------------------------------------------------------
// Shapes

void ERouterEnvironment::BuildShapes(int32_t object, ShapeList& out) {
  // Appends the object's boxes to `out` at its present pose and registers nothing. `out` stays as
  // it was for an object of no counted kind, without a pose or with collision switched off;
  // AddObject takes such an empty result as nothing to register.
  const RouterWorld& world = GetRouterWorld();
  const uint32_t kind = world.GetActorKind(object);
  if ((kind & kGameObjectKinds) == 0) return;
  eng::Vec3 position;
  eng::Mat3 rotation = eng::Mat3::Identity();
  if (!world.GetPose(object, position, rotation)) return;
  const RouterPhysicsFacts facts = world.GetPhysicsFacts(object);
  if (!facts.collision) return;
  if ((kind & AK_PERSON) != 0) {
    BuildPersonBox(object, position, out);
    return;
  }
  if ((kind & AK_OPEN_HOUSE) != 0) {
    BuildOpenHouseShapes(object, position, rotation, facts, out);
    return;
  }
  // `out` may already hold shapes of the caller, so the merging below must touch only those from
  // this index on.
  const size_t first = out.size();
  BuildPhysicsShapes(object, position, rotation, facts.geoms, facts.routerCollisionsOff, nullptr, out);
  for (const RouterPhysicsFacts::Child& child : facts.children)
    BuildPhysicsShapes(object, position, rotation, child.geoms, child.routerCollisionsOff, &child, out);
  // Objects other than vehicles keep one box per geom. A vehicle without any box has to leave here
  // too, because the merge starts from the box at `first`.
  if ((kind & AK_VEHICLE) == 0 || out.size() - first < 1) return;
  const int vehicleType = world.GetVehicleFacts(object).vehicleType;
  if (IsVehicleOfOneBoxPerGeom(vehicleType)) return;
  // A vehicle's boxes merge pairwise from the first into one.
  ECollisionBox merged = *out[first]->AsBox();
  // Every shape from `first` on came from BuildPhysicsShapes, which makes nothing but boxes, so
  // AsBox gives one each time. Three boxes merge as (first with second) with third.
  for (size_t i = first + 1; i < out.size(); ++i) merged = ECollisionBox::Merge(merged, *out[i]->AsBox());
  // `merged` is a copy, so the single boxes can be destroyed before it is appended in their place.
  out.resize(first);
  if (IsSquareVehicle(vehicleType)) {
    const eng::Vec3 half = merged.GetBox().GetExtents();
    // The x half extent is used for y as well: 250, 100, 80 becomes 250, 250, 80.
    merged.SetExtents({half.x, half.x, half.z}, true);
  }
  out.push_back(std::make_unique<ECollisionBox>(merged));
}

// Gives a single box to search with, also for an object whose collision is switched off. The first
// box of the normal build is preferred; failing that a person's box, or the box of the entity's
// bounds. An object without a pose, or one that is neither a person nor has an entity, adds
// nothing.
void ERouterEnvironment::BuildSearchBox(int32_t object, ShapeList& out) {
  ShapeList built;
  BuildShapes(object, built);
  if (!built.empty() && built.front()->AsBox() != nullptr) {
    // Only the first box is handed over; any further ones end with `built`.
    out.push_back(std::move(built.front()));
    return;
  }
  const RouterWorld& world = GetRouterWorld();
  const uint32_t kind = world.GetActorKind(object);
  if ((kind & kGameObjectKinds) == 0) return;
  eng::Vec3 position;
  eng::Mat3 rotation = eng::Mat3::Identity();
  if (!world.GetPose(object, position, rotation)) return;
  // Reached when BuildShapes gave a person nothing, as it does with collision off; the box is made
  // here regardless of that switch.
  if ((kind & AK_PERSON) != 0) {
    BuildPersonBox(object, position, out);
    return;
  }
  const RouterPhysicsFacts facts = world.GetPhysicsFacts(object);
  if (facts.hasEntity) BuildEntityBox(object, position, rotation, facts.boundsMin, facts.boundsMax, nullptr, out);
}

// The grids and the serial table get references to the shapes, not copies. Callers may still move
// the list into the owner table afterwards, since moving a list of unique_ptr leaves the shapes at
// their addresses.
void ERouterEnvironment::Enter(ShapeList& shapes, bool area) {
  for (const auto& shape : shapes) {
    if (area) {
      // An area goes into both grids: as an obstacle for collision queries and as a source of
      // terrain values. Boxes never reach the terrain grid.
      mObstacles.AddShapeExact(*shape);
      mTerrain.AddShapeExact(*shape);
    } else {
      mObstacles.AddShape(*shape);
    }
    mTables.bySerial.emplace(shape->GetSerial(), shape.get());
  }
}

// The reverse of Enter, to be called with the same `area` value and before the list is destroyed;
// otherwise a grid would go on referring to a dead shape.
void ERouterEnvironment::Leave(ShapeList& shapes, bool area) {
  for (const auto& shape : shapes) {
    mObstacles.RemoveShape(*shape);
    if (area) mTerrain.RemoveShape(*shape);
    const auto at = mTables.bySerial.find(shape->GetSerial());
    // Enter's emplace keeps an entry already there under the same serial, so the entry is erased
    // only if it is this very shape.
    if (at != mTables.bySerial.end() && at->second == shape.get()) mTables.bySerial.erase(at);
  }
}

// Registering twice does no harm: the existing list is returned and nothing is rebuilt. Null means
// that the object has no shapes. No empty list is stored, so a registered owner has at least one
// shape.
const ShapeList* ERouterEnvironment::AddObject(int32_t object) {
  if (const auto at = mTables.byOwner.find(object); at != mTables.byOwner.end()) return &at->second;
  ShapeList shapes;
  BuildShapes(object, shapes);
  if (shapes.empty()) return nullptr;
  if (mBoxAreas.count(object) == 0) {
    OrientedBox area;
    if (BuildBoxArea(object, area)) mBoxAreas.emplace(object, area);
  }
  Enter(shapes, false);
  // The pointer leads into the owner table and ends with the object's removal, which includes a
  // ReregisterObject.
  return &(mTables.byOwner[object] = std::move(shapes));
}

// An object that is not registered is left alone. For a registered one its box area goes as well,
// so a later AddObject works it out afresh.
void ERouterEnvironment::RemoveObject(int32_t object) {
  const auto at = mTables.byOwner.find(object);
  if (at == mTables.byOwner.end()) return;
  Leave(at->second, false);
  mTables.byOwner.erase(at);
  mBoxAreas.erase(object);
}

// Areas share the owner table with objects, so their identifiers must differ from those of
// objects: an identifier already in the table returns the list found there. A class that restricts
// nobody is not registered and returns null.
const ShapeList* ERouterEnvironment::AddVirtualObject(int32_t virtualObject) {
  if (const auto at = mTables.byOwner.find(virtualObject); at != mTables.byOwner.end()) return &at->second;
  auto area = std::make_unique<ECollisionVObject>(virtualObject);
  if (IsFullyFree(*area)) return nullptr;
  ShapeList shapes;
  shapes.push_back(std::move(area));
  Enter(shapes, true);
  return &(mTables.byOwner[virtualObject] = std::move(shapes));
}

// Areas must be removed here and not through RemoveObject, which takes shapes out of the obstacle
// grid only.
void ERouterEnvironment::RemoveVirtualObject(int32_t virtualObject) {
  const auto at = mTables.byOwner.find(virtualObject);
  if (at == mTables.byOwner.end()) return;
  Leave(at->second, true);
  mTables.byOwner.erase(at);
}

// The area is made anew, so pointers to its former shape end here. It also disappears if its class
// has become fully free, or appears for the first time if it was.
void ERouterEnvironment::UpdateVirtualObject(int32_t virtualObject) {
  RemoveVirtualObject(virtualObject);
  AddVirtualObject(virtualObject);
}

const ShapeList* ERouterEnvironment::GetObjectShapes(int32_t object) const {
  const auto at = mTables.byOwner.find(object);
  return at != mTables.byOwner.end() ? &at->second : nullptr;
}

ECollisionObject* ERouterEnvironment::GetShapeBySerial(int32_t serial) const {
  const auto at = mTables.bySerial.find(serial);
  return at != mTables.bySerial.end() ? at->second : nullptr;
}

int ERouterEnvironment::GetShapeCount(int32_t object) const {
  const ShapeList* shapes = GetObjectShapes(object);
  return shapes != nullptr ? static_cast<int>(shapes->size()) : 0;
}

ECollisionObject* ERouterEnvironment::GetShape(int32_t object, int i) const {
  const ShapeList* shapes = GetObjectShapes(object);
  if (shapes == nullptr || i < 0 || i >= static_cast<int>(shapes->size())) return nullptr;
  return (*shapes)[static_cast<size_t>(i)].get();
}

// Moves the registered boxes to the object's present pose without rebuilding them. True only for
// that; false for an unregistered object, for one without a pose and in the editor, where the
// shapes are rebuilt instead.
bool ERouterEnvironment::UpdateObject(int32_t object) {
  const auto at = mTables.byOwner.find(object);
  if (at == mTables.byOwner.end()) return false;
  if (GetRouterWorld().EditorExists()) {
    // This erases the list that `at` points to, so nothing below may run after it.
    ReregisterObject(object);
    return false;
  }
  eng::Vec3 position;
  eng::Mat3 rotation = eng::Mat3::Identity();
  if (!GetRouterWorld().GetPose(object, position, rotation)) return false;
  for (const auto& shape : at->second) {
    // The pose is set before the grid is updated, so that the grid sees the shape at its new
    // place. A virtual area is not a box and keeps its place.
    if (ECollisionBox* box = shape->AsBox()) box->SetPose(position, rotation, true);
    shape->UpdateKind();
    mObstacles.UpdateShape(*shape);
  }
  // The box area goes with its object (left where the object was added, a moved container would
  // answer for a place it no longer stands).
  if (const auto area = mBoxAreas.find(object); area != mBoxAreas.end()) BuildBoxArea(object, area->second);
  return true;
}

// Only an object already registered is rebuilt; this never adds a new one. Null is also possible
// for a registered object: if it no longer yields shapes it stays removed.
const ShapeList* ERouterEnvironment::ReregisterObject(int32_t object) {
  if (!IsRegistered(object)) return nullptr;
  RemoveObject(object);
  return AddObject(object);
}

void ERouterEnvironment::RebuildOutlines(int32_t object) {
  if (const ShapeList* shapes = GetObjectShapes(object))
    for (const auto& shape : *shapes)
      if (ECollisionBox* box = shape->AsBox()) box->RebuildOutline();
}

void ERouterEnvironment::SetTerrainClass(int32_t object, const TerrainClass* terrainClass) {
  if (const ShapeList* shapes = GetObjectShapes(object))
    for (const auto& shape : *shapes) shape->SetTerrainClass(terrainClass);
}

void ERouterEnvironment::UpdateKinds() {
  for (auto& [owner, shapes] : mTables.byOwner)
    for (const auto& shape : shapes) {
      shape->UpdateKind();
      shape->Touch();
    }
}

void ERouterEnvironment::RefreshTerrainClasses() {
  for (auto& [owner, shapes] : mTables.byOwner)
    for (const auto& shape : shapes) shape->SetTerrainClass(nullptr);
}

// Lets queries work on unregistered objects too: their shapes are built into `scratch` just for
// the query. The result may be `scratch` itself, so it must start empty and outlive the reference.
const ShapeList& ERouterEnvironment::ShapesFor(int32_t object, ShapeList& scratch) const {
  if (const ShapeList* shapes = GetObjectShapes(object)) return *shapes;
  BuildShapes(object, scratch);
  return scratch;
}

// ---------------------------------------------------------------------------------------------
// Queries

template <class Call>
bool ERouterEnvironment::ForPlacedBoxes(int32_t object, const ETransform& pose, const eng::Vec3& grow, bool all,
                                        Call call) {
  // Tries the object's boxes one after another at `pose`, as if it stood there, each grown by
  // `grow` on its half extents. With `all` false the first hit ends the loop.
  ShapeList built;
  bool any = false;
  for (const auto& shape : ShapesFor(object, built)) {
    const ECollisionBox* box = shape->AsBox();
    if (box == nullptr) continue;
    // The copy keeps the registered box unmoved. `mScratch` is one member shared by the queries,
    // so `call` must not start another query that overwrites it.
    mScratch = *box;
    mScratch.SetExtents(box->GetBox().GetExtents() + grow, false);
    mScratch.SetPose(pose, false);
    // The call stands first on purpose: with `any` first, a hit would skip the remaining calls and
    // FindCollisions would miss what the later boxes touch.
    any = call(mScratch) || any;
    if (any && !all) break;
  }
  return any;
}

bool ERouterEnvironment::HasCollision(int32_t object, const ETransform& pose, int32_t flags, float margin,
                                      bool useColumn, int32_t column) {
  // The margin widens the footprint and leaves the height: half extents 100, 50, 40 with a margin
  // of 10 become 110, 60, 40. One hit is enough, so the remaining boxes are not tried.
  return ForPlacedBoxes(object, pose, {margin, margin, 0.0f}, false, [&](ECollisionBox& box) {
    return mObstacles.HasCollision(object, box, flags, useColumn, column);
  });
}

bool ERouterEnvironment::FindCollisions(int32_t object, const ETransform& pose, CollisionShapeSet& out, int32_t flags,
                                        float margin) {
  // Unlike in HasCollision the margin counts for the height as well, and all boxes are tried so
  // that `out` gathers the shapes of every one.
  return ForPlacedBoxes(object, pose, {margin, margin, margin}, true, [&](ECollisionBox& box) {
    return mObstacles.FindCollisions(object, box, out, flags, false, 0);
  });
}

bool ERouterEnvironment::HasBoxCollision(const eng::Vec3& halfExtents, const ETransform& pose, int32_t column,
                                         int32_t flags) {
  // A loose box that belongs to no object, hence the owner -1. It is never registered and ends
  // with the call.
  ECollisionBox box(halfExtents, pose.position, pose.rotation, {}, eng::Mat3::Identity(), -1, false);
  return mObstacles.HasCollision(-1, box, flags, true, column);
}

bool ERouterEnvironment::FindBoxCollisions(const eng::Vec3& halfExtents, const ETransform& pose, CollisionShapeSet& out,
                                           int32_t column, int32_t flags) {
  ECollisionBox box(halfExtents, pose.position, pose.rotation, {}, eng::Mat3::Identity(), -1, false);
  return mObstacles.FindCollisions(-1, box, out, flags, true, column);
}

bool ERouterEnvironment::HasShapeCollision(int32_t object, ECollisionBox& shape, int32_t flags, bool useColumn,
                                           int32_t column) {
  return mObstacles.HasCollision(object, shape, flags, useColumn, column);
}

bool ERouterEnvironment::FindShapeCollisions(int32_t object, ECollisionBox& shape, CollisionShapeSet& out,
                                             int32_t flags) {
  return mObstacles.FindCollisions(object, shape, out, flags, false, 0);
}

void ERouterEnvironment::CollectCollisionObjects(const eng::Vec3& min, const eng::Vec3& max, CollisionShapeSet& out,
                                                 int32_t flags) {
  mObstacles.CollectInBox(min, max, out, flags);
}

void ERouterEnvironment::CollectCollisionObjects(const eng::Vec3& min, const eng::Vec3& max,
                                                 std::vector<ECollisionObject*>& out, int32_t flags) {
  mObstacles.CollectInBox(min, max, out, flags);
}

// Answered from the terrain grid alone, which holds virtual areas, so boxes of objects have no
// influence here.
float ERouterEnvironment::GetSpeedFactor(int32_t object, const eng::Vec3& point) const {
  return mTerrain.GetSpeedFactor(object, point);
}

float ERouterEnvironment::GetTerrainValue(int32_t column, const eng::Vec3& point) const {
  return mTerrain.GetTerrainValue(column, point);
}

namespace {

// Replaces the content of `out`. Shapes that are not boxes are skipped, so an index in `out` need
// not match the index in the object's list.
void CopyBoxes(const ShapeList& shapes, std::vector<ECollisionBox>& out, float margin, float marginZ) {
  out.clear();
  for (const auto& shape : shapes) {
    const ECollisionBox* box = shape->AsBox();
    if (box == nullptr) continue;
    ECollisionBox copy = *box;
    const eng::Vec3 half = box->GetBox().GetExtents();
    copy.SetExtents({half.x + margin, half.y + margin, half.z + marginZ}, false);
    out.push_back(copy);
  }
}

}  // namespace

void ERouterEnvironment::CopyObjectShapes(std::vector<ECollisionBox>& out, int32_t object, float margin) const {
  ShapeList built;
  // The height stays as it is; CopyObjectShapesAll applies the margin to it as well.
  CopyBoxes(ShapesFor(object, built), out, margin, 0.0f);
}

void ERouterEnvironment::CopyObjectShapesAll(std::vector<ECollisionBox>& out, int32_t object, float margin) const {
  ShapeList built;
  CopyBoxes(ShapesFor(object, built), out, margin, margin);
}

// True as soon as one of the object's boxes, placed at `pose`, has more than half of its outline
// corners in water. An object without boxes is not in water.
bool ERouterEnvironment::IsInWater(int32_t object, const ETransform& pose, float margin, bool square) {
  const RouterWorld& world = GetRouterWorld();
  ShapeList built;
  for (const auto& shape : ShapesFor(object, built)) {
    const ECollisionBox* box = shape->AsBox();
    if (box == nullptr) continue;
    mScratch = *box;
    const eng::Vec3 half = box->GetBox().GetExtents();
    const float r = box->GetBox().GetRadius2D() + margin;
    // With `square` the box reaches as far on each axis as its 2D radius plus the margin: radius
    // 50 and margin 10 give 60, 60, 60. Otherwise the margin is added to the box's own half
    // extents.
    mScratch.SetExtents(square ? eng::Vec3{r, r, r} : half + eng::Vec3{margin, margin, margin}, false);
    mScratch.SetPose(pose, true);
    const std::vector<eng::Vec3>& corners = mScratch.GetOutline().GetPoints();
    int inWater = 0;
    for (const eng::Vec3& c : corners) inWater += world.IsInWaterArea(c) ? 1 : 0;
    // More corners in than out: of four corners three are enough, while two against two is not.
    if (inWater > static_cast<int>(corners.size()) - inWater) return true;
  }
  return false;
}

// The shortest way from `point` to the object's boxes, at the given pose or, with a null pose,
// where they stand. Only registered objects are answered for, as nothing is built here. On false
// `offset` and `distance` are left as they were.
bool ERouterEnvironment::GetObjectDistance(int32_t object, const ETransform* pose, const eng::Vec3& point,
                                           eng::Vec3& offset, float* distance) {
  const ShapeList* shapes = GetObjectShapes(object);
  if (shapes == nullptr) return false;
  float best = std::numeric_limits<float>::max();
  eng::Vec3 bestOffset;
  for (const auto& shape : *shapes) {
    const ECollisionBox* box = shape->AsBox();
    // Areas are no bodies to keep a distance from and do not count.
    if (box == nullptr || shape->GetKind() == ECollisionObject::kArea) continue;
    const OrientedBox* placed = &box->GetBox();
    if (pose != nullptr) {
      mScratch = *box;
      mScratch.SetPoseFast(pose->position, pose->rotation);
      placed = &mScratch.GetBox();
    }
    const eng::Vec3 v = placed->GetOutsideOffset(point);
    const float length = v.Length();
    // On equal lengths the earlier box stays.
    if (length < best) {
      best = length;
      bestOffset = v;
    }
  }
  // Still the starting value: the object had no box that counts.
  if (!(best < std::numeric_limits<float>::max())) return false;
  offset = bestOffset;
  if (distance != nullptr) *distance = best;
  return true;
}

// Of the shapes along the segment from `a` to `b` finds the hit nearest to `a`. The outputs may be
// null and are not written when nothing is hit.
bool ERouterEnvironment::FindNearestIntersection(const eng::Vec3& a, const eng::Vec3& b, int32_t column,
                                                 uint32_t kindMask, int32_t* objectOut, eng::Vec3* pointOut,
                                                 int32_t ignore1, int32_t ignore2) {
  const RouterWorld& world = GetRouterWorld();
  CollisionShapeSet candidates;
  mObstacles.CollectAlongSegment(a, b, candidates, 0);
  float best = std::numeric_limits<float>::max();
  for (ECollisionObject* shape : candidates) {
    const int32_t owner = shape->GetOwner();
    if (owner == ignore1 || owner == ignore2) continue;
    if ((world.GetActorKind(owner) & kindMask) == 0) continue;
    // A value above 0 in the column means that the shape can be passed, so it does not stop the
    // segment.
    if (shape->GetColumn(column) > 0.0f) continue;
    eng::Vec3 hit;
    if (!shape->IntersectSegment(a, b, &hit)) continue;
    const float d = (hit - a).Length();
    // The candidates come in no order of distance, so the outputs are overwritten with each nearer
    // hit and hold the nearest at the end; at equal distance the first one stays.
    if (d >= best) continue;
    best = d;
    if (objectOut != nullptr) *objectOut = owner;
    if (pointOut != nullptr) *pointOut = hit;
  }
  return best < std::numeric_limits<float>::max();
}

// ---------------------------------------------------------------------------------------------
// Box areas

int32_t ERouterEnvironment::GetBoxAreaAt(const eng::Vec3& point) const {
  // Where areas overlap, the first in the container's order answers.
  for (const auto& [actor, box] : mBoxAreas)
    if (box.IsPointInside(point)) return actor;
  return -1;
}

int32_t ERouterEnvironment::GetBoxAreaAt2D(const eng::Vec3& point) const {
  // Leaves height out of account, so a point above or below the volume counts as inside.
  for (const auto& [actor, box] : mBoxAreas)
    if (box.IsPointInside2D(point)) return actor;
  return -1;
}

const OrientedBox* ERouterEnvironment::GetBoxArea(int32_t actor) const {
  const auto at = mBoxAreas.find(actor);
  return at != mBoxAreas.end() ? &at->second : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Maintenance

ERouterStreetGraph* ERouterEnvironment::GetStreetGraph(int32_t streetType) {
  return streetType >= 0 && streetType < kStreetTypeCount ? &mStreets[streetType] : nullptr;
}

const ERouterStreetGraph* ERouterEnvironment::GetStreetGraph(int32_t streetType) const {
  return streetType >= 0 && streetType < kStreetTypeCount ? &mStreets[streetType] : nullptr;
}

// Limits how far the corners of static shapes may be moved outwards where a neighbour stands
// close. A corner is moved out by `kMove` and, if it lands in the outline of a neighbour grown by
// the same amount, gets half its distance to that neighbour as its limit, so that the two do not
// claim the same gap.
void ERouterEnvironment::OptimizeAvoidance() {
  // Twice `kMove`: two outlines that each grow by 493.5 can meet only if they are within 987 of
  // each other.
  constexpr float kReach = 987.0f;
  constexpr float kMove = 493.5f;
  for (auto& [owner, shapes] : mTables.byOwner) {
    for (const auto& shape : shapes) {
      if (shape->GetKind() != ECollisionObject::kStatic) continue;
      CollisionShapeSet near;
      // The search reaches out sideways only, so a neighbour entirely above or below the shape is
      // not considered.
      mObstacles.CollectInBox(shape->GetBoundsMin() - eng::Vec3{kReach, kReach, 0.0f},
                              shape->GetBoundsMax() + eng::Vec3{kReach, kReach, 0.0f}, near, kCollideStaticOnly);
      // A copy, so that the limits set on the shape below do not alter the outline being measured.
      const ERouterPolygon outline = shape->GetOutline();
      std::vector<ERouterPolygon> grown;
      std::vector<ECollisionObject*> others;
      for (ECollisionObject* other : near) {
        if (other == shape.get()) continue;
        // `others` and `grown` are filled together, as the loop below uses one index for both.
        others.push_back(other);
        grown.push_back(other->GetOutline());
        grown.back().Offset(kMove, false);
      }
      for (int i = 0; i < outline.GetCount(); ++i) {
        const eng::Vec3 moved = outline.GetOffsetCorner(i, kMove, false);
        float best = 1e30f;
        // The grown outline decides whether a neighbour matters, but the distance is taken from
        // the unmoved corner to its true outline. With neighbours at 300 and 420 the smaller
        // counts and the limit becomes 150.
        for (size_t k = 0; k < others.size(); ++k)
          if (grown[k].Contains(moved)) best = std::min(best, others[k]->GetOutline().GetDistance(outline.GetPoint(i)));
        // A corner with no neighbour in its way is not touched, so a limit it already has stays.
        if (best < 1e30f) shape->SetOutlineLimit(i, best * 0.5f);
      }
    }
  }
}

void ERouterEnvironment::Clear() {
  // The cells are emptied before the tables, since clearing `byOwner` destroys the shapes the
  // cells refer to.
  mObstacles.ClearCells();
  mTerrain.ClearCells();
  mTables.bySerial.clear();
  mTables.byOwner.clear();
  mBoxAreas.clear();
  for (ERouterStreetGraph& graph : mStreets) graph.Clear();
  mSideFlag = GetRouterWorld().GetMissionSideFlag();
}

// ---------------------------------------------------------------------------------------------
// The shapes' part of the route finder's savegame record

namespace {

// The kind byte before a stored shape's record.
constexpr uint8_t kStoredShapeBox = 1;
constexpr uint8_t kStoredShapeArea = 2;
// A stored shape takes at least its kind byte and its base record (serial, kind, owner, outline
// count and limit count, terrain values, fixed flag, stamp): counts beyond the bytes left that
// many would fill are refused before anything is made.
constexpr int32_t kSmallestStoredShape = 1 + 4 * 5 + 4 * ECollisionObject::kColumnCount + 1 + 4;

bool RefuseStoredShapes(BLArchive& archive, const char* what, int32_t value) {
  BLConsolePrintf("?ERouterEnvironment: stored shapes: %s %d", what, value);
  archive.SetFailed();
  return false;
}

}  // namespace

// Works out one order of all shapes that agrees with the order inside every cell of both grids.
// Sorting by serial would not do: if one cell holds serials 5, 2 and another 2, 3, the result is
// 5, 2, 3.
std::vector<int32_t> ERouterEnvironment::GetEntryOrder() const {
  // The cells' orders as links between neighbours in a cell; the shapes then come in an order
  // that keeps every link, the smallest serial first among those free to come.
  std::vector<const ECollisionObject*> shapes;
  std::unordered_map<const ECollisionObject*, size_t> index;
  shapes.reserve(mTables.bySerial.size());
  // The table runs by rising serial, so a shape's index here also gives its rank by serial.
  for (const auto& [serial, shape] : mTables.bySerial) {
    index.emplace(shape, shapes.size());
    shapes.push_back(shape);
  }
  std::vector<std::vector<size_t>> later(shapes.size());
  std::vector<int32_t> earlier(shapes.size(), 0);
  const auto link = [&](const CollisionGrid& grid) {
    for (int32_t cell = 0; cell < CollisionGrid::kWidth * CollisionGrid::kHeight; ++cell) {
      const int32_t count = grid.GetCellCount(cell);
      // Linking direct neighbours is enough, as the order of the others follows from the chain. A
      // cell with fewer than two shapes gives no link.
      for (int32_t k = 1; k < count; ++k) {
        const auto a = index.find(grid.GetCellShape(cell, k - 1));
        const auto b = index.find(grid.GetCellShape(cell, k));
        if (a == index.end() || b == index.end()) continue;
        later[a->second].push_back(b->second);
        // Two shapes that are neighbours in several cells are linked and counted once per cell.
        // The countdown below runs over the same repeated links, so the count still ends at 0.
        ++earlier[b->second];
      }
    }
  };
  link(mObstacles);
  link(mTerrain);
  // Indices follow the serials, so the smallest index is the smallest serial.
  std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> free;
  // Shapes with nothing before them in any cell can come at once; the others are released when
  // their last forerunner has been placed.
  for (size_t i = 0; i < shapes.size(); ++i)
    if (earlier[i] == 0) free.push(i);
  std::vector<int32_t> order;
  order.reserve(shapes.size());
  std::vector<bool> placed(shapes.size(), false);
  while (!free.empty()) {
    const size_t i = free.top();
    free.pop();
    placed[i] = true;
    order.push_back(shapes[i]->GetSerial());
    for (const size_t next : later[i])
      if (--earlier[next] == 0) free.push(next);
  }
  // Entries in cells cannot link round in a circle; were the links to, the rest follow by serial.
  for (size_t i = 0; i < shapes.size(); ++i)
    if (!placed[i]) order.push_back(shapes[i]->GetSerial());
  return order;
}

// Writes the shapes by owner, then the serials in order of entry, then the serial counter.
// ReadShapes takes the fields in the same order, so the two must be changed together.
bool ERouterEnvironment::WriteShapes(BLArchive& archive) const {
  archive.WriteInt32(static_cast<int32_t>(mTables.byOwner.size()));
  for (const auto& [owner, shapes] : mTables.byOwner) {
    archive.WriteInt32(owner);
    archive.WriteInt32(static_cast<int32_t>(shapes.size()));
    for (const auto& shape : shapes) {
      // The reader has to make an object of the right type before it can read the record, hence
      // the byte in front.
      archive.WriteUInt8(shape->AsBox() != nullptr ? kStoredShapeBox : kStoredShapeArea);
      if (!shape->SerializeTo(archive)) return false;
    }
  }
  const std::vector<int32_t> order = GetEntryOrder();
  archive.WriteInt32(static_cast<int32_t>(order.size()));
  for (const int32_t serial : order) archive.WriteInt32(serial);
  archive.WriteInt32(ECollisionObject::GetSerialCounter());
  return !archive.HasFailed();
}

// On false the registered shapes, the grids and the serial counter are as before, because nothing
// of them is touched until the last check has passed.
bool ERouterEnvironment::ReadShapes(BLArchive& archive) {
  // Everything is read aside first; the registered shapes are replaced only by a whole part.
  const int32_t most = std::max(archive.GetFileSize(), 0) / kSmallestStoredShape;
  int32_t owners = 0;
  if (archive.ReadInt32(owners) == 0) return false;
  if (owners < 0 || owners > most) return RefuseStoredShapes(archive, "owner count", owners);
  CollisionShapeTables read;
  for (int32_t i = 0; i < owners; ++i) {
    int32_t owner = 0;
    int32_t count = 0;
    if (archive.ReadInt32(owner) == 0 || archive.ReadInt32(count) == 0) return false;
    // An owner without shapes is never registered, so a count of 0 is refused like a negative one.
    if (count < 1 || count > most) return RefuseStoredShapes(archive, "shape count", count);
    if (read.byOwner.count(owner) != 0) return RefuseStoredShapes(archive, "owner listed twice", owner);
    ShapeList& list = read.byOwner[owner];
    for (int32_t k = 0; k < count; ++k) {
      uint8_t form = 0;
      if (archive.ReadUInt8(form) == 0) return false;
      std::unique_ptr<ECollisionObject> shape;
      if (form == kStoredShapeBox) {
        shape = std::make_unique<ECollisionBox>();
      } else if (form == kStoredShapeArea) {
        shape = std::make_unique<ECollisionVObject>();
      } else {
        return RefuseStoredShapes(archive, "shape kind", form);
      }
      if (!shape->SerializeFrom(archive)) return false;
      // The pointer is taken before the shape moves into the list below and stays valid, as only
      // the ownership changes hands.
      if (!read.bySerial.emplace(shape->GetSerial(), shape.get()).second)
        return RefuseStoredShapes(archive, "serial listed twice", shape->GetSerial());
      list.push_back(std::move(shape));
    }
  }
  int32_t entries = 0;
  if (archive.ReadInt32(entries) == 0) return false;
  // Together with the checks in the loop this makes the order complete: as many entries as shapes,
  // each serial known and none twice, so no shape can be left out of the grids.
  if (entries != static_cast<int32_t>(read.bySerial.size())) return RefuseStoredShapes(archive, "entry count", entries);
  std::vector<ECollisionObject*> order;
  order.reserve(read.bySerial.size());
  std::set<int32_t> entered;
  for (int32_t i = 0; i < entries; ++i) {
    int32_t serial = 0;
    if (archive.ReadInt32(serial) == 0) return false;
    const auto at = read.bySerial.find(serial);
    if (at == read.bySerial.end() || !entered.insert(serial).second)
      return RefuseStoredShapes(archive, "entry of serial", serial);
    order.push_back(at->second);
  }
  int32_t counter = 0;
  if (archive.ReadInt32(counter) == 0) return false;
  // `rbegin` is the highest stored serial. A counter below it could hand out a serial that a
  // stored shape already has.
  if (!read.bySerial.empty() && counter < read.bySerial.rbegin()->first)
    return RefuseStoredShapes(archive, "serial counter", counter);

  // The stored shapes take the registered ones' place, entered in their order.
  mObstacles.ClearCells();
  // Both grids must be empty before the tables are replaced, because the assignment destroys the
  // shapes they refer to. The box areas are not part of this record and stay as they are.
  mTerrain.ClearCells();
  mTables = std::move(read);
  for (ECollisionObject* shape : order) {
    // The same split as in Enter, which cannot be used here: it goes through one owner's list at a
    // time, while the stored order runs across owners. The serial table is already filled.
    if (shape->AsBox() == nullptr) {
      mObstacles.AddShapeExact(*shape);
      mTerrain.AddShapeExact(*shape);
    } else {
      mObstacles.AddShape(*shape);
    }
  }
  // Set last, so that the counter ends at its saved value whatever making the shapes above did to
  // it.
  ECollisionObject::SetSerialCounter(counter);
  return true;
}

void ERouterEnvironment::DebugDraw() {
  for (auto& [owner, shapes] : mTables.byOwner)
    for (const auto& shape : shapes) shape->DebugDraw(false);
  for (const auto& [actor, box] : mBoxAreas) box.DebugDraw(0, 255, 255, 1.0f);
  for (const ERouterStreetGraph& graph : mStreets) graph.DebugDraw();
}
