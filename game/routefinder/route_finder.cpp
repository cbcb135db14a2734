/*
 * Stands between the scene's actors and objects and the router environment: callers pass pointers,
 * and the environment is addressed by their IDs. A street goes to the graph of its street type, an
 * object to the shape tables, and the marks and bounds on the object are kept in step with what
 * the environment holds for it. Queries pass straight through; depending on the call, a null
 * object either ends the query or goes on as ID -1. The finder made last is the one Get returns,
 * which is how the saved search records reach the environment.
 */
#include "game/routefinder/route_finder.h"

#include <algorithm>

#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "baselib/cvar.h"
#include "game/routefinder/route_finder_console.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"
#include "game/scene/terrain_class.h"

namespace {

// Not owned: the constructor sets it and the destructor clears it. Get returns null before the
// first finder exists and after the active one is gone, so callers have to test it.
ERouteFinder* gActiveRouteFinder = nullptr;

// The type is asked of the world on each call and may differ from the one the street was entered
// under. UpdateStreet and RemoveStreet look into the other graphs for that reason.
int32_t StreetTypeOf(const Actor& street) { return GetRouterWorld().GetStreetFacts(street.mID).type; }

}  // namespace

ERouteFinder::ERouteFinder() {
  gActiveRouteFinder = this;
  RegisterRouteFinderCommands();
}

ERouteFinder::~ERouteFinder() {
  Clear();
  // Only the active finder clears the pointer. If A is made and then B, destroying A leaves B
  // active; destroying B leaves none, even while A still lives.
  if (gActiveRouteFinder == this) gActiveRouteFinder = nullptr;
}

// Empties the finder for reuse. It stays the active one, since gActiveRouteFinder is not touched
// here.
void ERouteFinder::Clear() {
  mRouteTests.clear();
  mReserved = 0;
  mShapesRead = false;
  mEnvironment.Clear();
  mActive.RemoveAll();
  mSearches.clear();
}

ERouteFinder* ERouteFinder::Get() { return gActiveRouteFinder; }

void ERouteFinder::OptimizeBoxes() {
  // The mark holds back one merge and is used up by doing so: with it set, the first call only
  // clears it and the second one merges.
  if (mShapesRead) {
    mShapesRead = false;
    return;
  }
  mEnvironment.MergeBoxes();
}

const ShapeList* ERouteFinder::GetObjectShapes(const EGenericObject* object) const {
  return object != nullptr ? mEnvironment.GetObjectShapes(object->mID) : nullptr;
}

bool ERouteFinder::GetObjectDistance(const EGenericObject* object, const eng::Vec3& point, eng::Vec3& offset,
                                     float* distance) const {
  // The null stands where GetShapesDistance passes the caller's pose; that argument is the whole
  // difference between the two calls.
  return object != nullptr && mEnvironment.GetObjectDistance(object->mID, nullptr, point, offset, distance);
}

bool ERouteFinder::GetShapesDistance(const EGenericObject* object, const ETransform& pose, const eng::Vec3& point,
                                     eng::Vec3& offset, float* distance) const {
  return object != nullptr && mEnvironment.GetObjectDistance(object->mID, &pose, point, offset, distance);
}

bool ERouteFinder::FindNearestIntersection(const eng::Vec3& a, const eng::Vec3& b, int32_t column, int32_t unused,
                                           uint32_t kindMask, int32_t* objectOut, eng::Vec3* pointOut,
                                           const Actor* ignore1, const Actor* ignore2) const {
  (void)unused;
  // An actor that is not given becomes -1, the ID used in this code for no object.
  return mEnvironment.FindNearestIntersection(a, b, column, kindMask, objectOut, pointOut,
                                              ignore1 != nullptr ? ignore1->mID : -1,
                                              ignore2 != nullptr ? ignore2->mID : -1);
}

void ERouteFinder::AddStreet(Actor* street, bool rebuild) {
  if (street == nullptr) return;
  // The scene adds a street once it holds it. A map or savegame reader has entered the street
  // already, from its record, before the world could show the street's points (an entry without
  // segments), so the segments are built afresh now; a street not entered yet is entered.
  if (ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(StreetTypeOf(*street)))
    graph->UpdateStreet(street->mID, rebuild);
}

void ERouteFinder::UpdateStreet(Actor* street, bool rebuild) {
  if (street == nullptr) return;
  const int32_t type = StreetTypeOf(*street);
  // The street leaves any other graph before it enters the one for its present type, so it is not
  // held under two types. A street entered as type 0 that is now type 1 is removed from graph 0
  // and then updated in graph 1.
  for (int32_t other = 0; other < ERouterEnvironment::kStreetTypeCount; ++other) {
    ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(other);
    if (other != type && graph->HasStreet(street->mID)) graph->RemoveStreet(street->mID, rebuild);
  }
  if (ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(type)) graph->UpdateStreet(street->mID, rebuild);
}

void ERouteFinder::RemoveStreet(Actor* street, bool rebuild) {
  if (street == nullptr) return;
  ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(StreetTypeOf(*street));
  // The present type's graph is tried first. If it does not hold the street, because the type has
  // changed since it was entered, the graphs are searched in turn until one does; if none does,
  // nothing happens.
  if (graph == nullptr || !graph->HasStreet(street->mID)) {
    graph = nullptr;
    for (int32_t type = 0; type < ERouterEnvironment::kStreetTypeCount && graph == nullptr; ++type)
      if (mEnvironment.GetStreetGraph(type)->HasStreet(street->mID)) graph = mEnvironment.GetStreetGraph(type);
  }
  if (graph != nullptr) graph->RemoveStreet(street->mID, rebuild);
}

// Every graph is put into the deferred state, since the batch may bring streets of any type. Each
// call needs its EndStreetBatch, which goes over the same graphs.
void ERouteFinder::BeginStreetBatch() {
  for (int32_t type = 0; type < ERouterEnvironment::kStreetTypeCount; ++type)
    mEnvironment.GetStreetGraph(type)->BeginDeferredRebuilds();
}

void ERouteFinder::EndStreetBatch() {
  for (int32_t type = 0; type < ERouterEnvironment::kStreetTypeCount; ++type)
    mEnvironment.GetStreetGraph(type)->EndDeferredRebuilds();
}

namespace {

// An object of exactly one box takes its bounds from it (and is marked so); any other count
// clears the mark.
bool TakeBoundsFromShapes(EGenericObject& object, const ShapeList* shapes) {
  const ECollisionBox* box = shapes != nullptr && shapes->size() == 1 ? (*shapes)[0]->AsBox() : nullptr;
  // The mark is written before the early return, so an object that goes from one box to two shapes
  // loses it. Its bounds then stay at the values set last, as nothing resets them here.
  object.mBoundsFromRouter = box != nullptr;
  if (box == nullptr) return false;
  const OrientedBox& b = box->GetBox();
  const eng::Vec3 c = b.GetCentre();
  // The extents are half sizes, so the vertical one is doubled for the full height: 1.5 gives 3.
  object.SetBounds({c.x, c.y, c.z, 1.0f}, b.GetRadius(), b.GetRadius2D(), 2.0f * b.GetExtents().z);
  return true;
}

}  // namespace

void ERouteFinder::AddObject(EGenericObject* object) {
  if (object == nullptr) return;
  const ShapeList* shapes = mEnvironment.AddObject(object->mID);
  // The environment may return no shape list for an object. The mark records which case it was,
  // and the null list then clears the bounds mark in the next call.
  object->mInRouteFinder = shapes != nullptr;
  TakeBoundsFromShapes(*object, shapes);
}

void ERouteFinder::RemoveObject(EGenericObject* object) {
  if (object == nullptr) return;
  mEnvironment.RemoveObject(object->mID);
  object->mInRouteFinder = false;
  object->mBoundsFromRouter = false;
  // A search still running for the object is cancelled along with its shapes. The bounds last set
  // on the object are left alone.
  CancelSearch(object);
}

bool ERouteFinder::UpdateObject(EGenericObject* object) {
  if (object == nullptr || !mEnvironment.IsRegistered(object->mID)) return false;
  // The editor builds the shapes anew (an edited object may have changed more than its pose).
  if (GetRouterWorld().EditorExists()) {
    // In the editor the answer is false even though the shapes were rebuilt and the bounds may
    // have been taken anew.
    ReregisterObject(object);
    return false;
  }
  // The environment has to update first, because the bounds are read from the shapes it has just
  // moved. True means both that the update worked and that the object consists of exactly one box;
  // an object of several shapes gives false after a good update.
  return mEnvironment.UpdateObject(object->mID) &&
         TakeBoundsFromShapes(*object, mEnvironment.GetObjectShapes(object->mID));
}

const ShapeList* ERouteFinder::ReregisterObject(EGenericObject* object) {
  if (object == nullptr) return nullptr;
  const ShapeList* shapes = mEnvironment.ReregisterObject(object->mID);
  // Registration decides here, not the returned list. An object the environment no longer knows
  // loses both marks, so they cannot claim shapes that are gone.
  if (!mEnvironment.IsRegistered(object->mID)) {
    object->mInRouteFinder = false;
    object->mBoundsFromRouter = false;
    return nullptr;
  }
  TakeBoundsFromShapes(*object, shapes);
  return shapes;
}

void ERouteFinder::RebuildOutlines(EGenericObject* object) {
  if (object != nullptr) mEnvironment.RebuildOutlines(object->mID);
}

void ERouteFinder::AddVirtualObject(Actor* actor) {
  if (actor != nullptr) mEnvironment.AddVirtualObject(actor->mID);
}

void ERouteFinder::RemoveVirtualObject(Actor* actor) {
  if (actor != nullptr) mEnvironment.RemoveVirtualObject(actor->mID);
}

void ERouteFinder::UpdateVirtualObject(Actor* actor) {
  if (actor != nullptr) mEnvironment.UpdateVirtualObject(actor->mID);
}

bool ERouteFinder::HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                                int flags, float margin) const {
  return object != nullptr && mEnvironment.HasCollision(object->mID, ETransform{position, rotation}, flags, margin);
}

bool ERouteFinder::FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                                    int32_t flags) const {
  return object != nullptr && mEnvironment.FindFreePosition(object->mID, point, radius, margin, flags, nullptr);
}

float ERouteFinder::GetSpeedFactor(const EGenericObject* object, const eng::Vec3& point) const {
  return mEnvironment.GetSpeedFactor(object != nullptr ? object->mID : -1, point);
}

bool ERouteFinder::HasBoxCollision(const eng::Vec3& halfExtents, const eng::Vec3& position, const eng::Mat3& rotation,
                                   int column, int flags) const {
  return mEnvironment.HasBoxCollision(halfExtents, ETransform{position, rotation}, column, flags);
}

bool ERouteFinder::GetCollisionBottom(const EGenericObject* object, float& bottom) const {
  ECollisionObject* shape = object != nullptr ? mEnvironment.GetCollisionObject(object->mID) : nullptr;
  // `bottom` is written only on success; on false the caller still has its own value.
  if (shape == nullptr) return false;
  bottom = shape->GetBoundsMin().z;
  return true;
}

void ERouteFinder::CollectObjectsInSquare(float minX, float minY, float maxX, float maxY,
                                          std::vector<EGenericObject*>& out) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // Any height: the rectangle's column from far below to far above the map.
  constexpr float kColumnReach = 1.0e6f;
  CollisionShapeSet shapes;
  // The collecting call is not const on the environment, so this const query has to cast. Objects
  // found are appended to `out`, which is not cleared first.
  const_cast<ERouterEnvironment&>(mEnvironment)
      .CollectCollisionObjects(eng::Vec3{minX, minY, -kColumnReach}, eng::Vec3{maxX, maxY, kColumnReach}, shapes, 0);
  std::vector<int32_t> seen;
  for (const ECollisionObject* shape : shapes) {
    if (shape->GetKind() == ECollisionObject::kArea) continue;
    const int32_t id = shape->GetOwner();
    // An object with several shapes in the square is listed once, at its first shape. The ID is
    // noted before the scene is asked, so an owner the scene does not know is looked up a single
    // time. The search through `seen` is linear, so the cost grows with the number of objects
    // found.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    if (EGenericObject* object = scene->FindGenericObject(id)) out.push_back(object);
  }
}

eng::Vec3 ERouteFinder::SnapPointToGround(const eng::Vec3& from) const {
  // Works on a copy because the free function changes its argument in place. The `::` is needed:
  // without it the name would find this member function.
  eng::Vec3 point = from;
  ::SnapPointToGround(point, 0.0f);
  return point;
}

bool ERouteFinder::IsStreetGraphConnected(int32_t streetType) const {
  const ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(streetType);
  return graph != nullptr && graph->GetConnectedFlag();
}

void ERouteFinder::DebugDraw() {
  // The editor's show menu sets the variable to 2 as an integer: any value but 0 is on.
  if (zq_rf_debug.GetInt() == 0 && !zq_rf_debug.GetBool()) return;
  mEnvironment.DebugDraw();
  for (auto& [id, entry] : mSearches) entry.search->DebugDraw();
}

void ERouteFinder::UpdateTerrainClass(Actor* actor) {
  if (actor == nullptr) return;
  if (actor->GetKind() == AK_VIRTUAL_OBJECT) {
    UpdateVirtualObject(actor);
    return;
  }
  mEnvironment.SetTerrainClass(actor->mID, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool ERouteFinder::HasCollision(const EGenericObject* object, const ETransform& pose, int32_t flags, float margin,
                                int32_t useColumn, int32_t column) const {
  return object != nullptr && mEnvironment.HasCollision(object->mID, pose, flags, margin, useColumn != 0, column);
}

bool ERouteFinder::FindCollisions(const EGenericObject* object, const ETransform& pose, CollisionShapeSet& out,
                                  int32_t flags, float margin) const {
  return object != nullptr && mEnvironment.FindCollisions(object->mID, pose, out, flags, margin);
}

bool ERouteFinder::HasShapeCollision(const EGenericObject* object, ECollisionBox& shape, int32_t flags, bool useColumn,
                                     int32_t column) const {
  return mEnvironment.HasShapeCollision(object != nullptr ? object->mID : -1, shape, flags, useColumn, column);
}

bool ERouteFinder::FindShapeCollisions(const EGenericObject* object, ECollisionBox& shape, CollisionShapeSet& out,
                                       int32_t flags) const {
  return mEnvironment.FindShapeCollisions(object != nullptr ? object->mID : -1, shape, out, flags);
}

namespace {

// Turns an area query's ID into an actor. A negative ID and a missing scene both give null.
Actor* ActorOf(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? scene->FindActor(id) : nullptr;
}

}  // namespace

Actor* ERouteFinder::GetBoxAreaAt(const eng::Vec3& point) const { return ActorOf(mEnvironment.GetBoxAreaAt(point)); }

Actor* ERouteFinder::GetBoxAreaAt2D(const eng::Vec3& point) const {
  return ActorOf(mEnvironment.GetBoxAreaAt2D(point));
}

const OrientedBox* ERouteFinder::GetBoxArea(const Actor* actor) const {
  return actor != nullptr ? mEnvironment.GetBoxArea(actor->mID) : nullptr;
}

bool ERouteFinder::FindFreePositionNear(const EGenericObject* object, eng::Vec3& point, float radius,
                                        int32_t flags) const {
  // The copy matters: `point` is both input and result, and passing it as `approach` too would let
  // the reference change while the environment writes the new position.
  const eng::Vec3 approach = point;
  return FindFreePositionNear(object, point, approach, radius, flags);
}

bool ERouteFinder::FindFreePositionNear(const EGenericObject* object, eng::Vec3& point, const eng::Vec3& approach,
                                        float radius, int32_t flags) const {
  return mEnvironment.FindFreePositionNear(object != nullptr ? object->mID : -1, point, approach, radius, flags);
}

bool ERouteFinder::FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                                    int32_t flags, const OrientedBox* boxArea) const {
  // Here a null object goes on as -1, whereas the overload without a box area returns false for
  // it. Adding the last argument to a call therefore changes what null means.
  return mEnvironment.FindFreePosition(object != nullptr ? object->mID : -1, point, radius, margin, flags, boxArea);
}

// ---------------------------------------------------------------------------------------------
// Shape access

ECollisionObject* ERouteFinder::GetCollisionObject(const EGenericObject* object) const {
  ECollisionObject* shape = object != nullptr ? mEnvironment.GetShape(object->mID, 0) : nullptr;
  return shape != nullptr && shape->GetKind() != ECollisionObject::kArea ? shape : nullptr;
}

int32_t ERouteFinder::GetShapeCount(const EGenericObject* object) const {
  return object != nullptr ? mEnvironment.GetShapeCount(object->mID) : 0;
}

ECollisionObject* ERouteFinder::GetShape(const EGenericObject* object, int32_t i) const {
  // Null is also the answer for a valid index whose shape is an area, so a loop up to
  // GetShapeCount must test each result.
  if (object == nullptr || i < 0 || i >= GetShapeCount(object)) return nullptr;
  ECollisionObject* shape = mEnvironment.GetShape(object->mID, i);
  return shape != nullptr && shape->GetKind() != ECollisionObject::kArea ? shape : nullptr;
}

void ERouteFinder::CopyObjectShapes(std::vector<ECollisionBox>& out, const EGenericObject* object,
                                    float margin) const {
  if (object == nullptr) {
    // Without an object the list is emptied, so shapes from an earlier call cannot be taken for
    // this one's.
    out.clear();
    return;
  }
  mEnvironment.CopyObjectShapes(out, object->mID, margin);
}

// ---------------------------------------------------------------------------------------------
// Maintenance

namespace {

// An area that blocks every mover: every value at most 0, but for the virtual-floor, shootable,
// see-through and force-street columns.
bool BlocksEveryMover(const ECollisionObject& area) {
  for (int column = 0; column < ECollisionObject::kColumnCount; ++column) {
    if (column == TC_VIRTUALFLOOR || column == TC_SHOOTABLE || column == TC_SEETHROUGH || column == TC_FORCESTREET)
      continue;
    // One positive value in a remaining column means some mover gets through, and the area does
    // not count as blocking.
    if (area.GetColumn(column) > 0.0f) return false;
  }
  return true;
}

// The area lets through what the box does not (shots or sight): the box still matters.
bool MoreOpenThan(const ECollisionObject& area, const ECollisionObject& box, int column) {
  // An area value of 1 over a box value of 0 gives true and the box is kept. Equal values give
  // false, and so does any area value of 0 or less, whatever the box has.
  return area.GetColumn(column) > 0.0f && area.GetColumn(column) > box.GetColumn(column);
}

}  // namespace

void ERouteFinder::RemoveAbsorbedObjects() {
  // Works in three passes: gather the blocking areas, note the owners whose box lies inside one,
  // then remove them. `areas` holds plain pointers into these tables, so nothing may be removed
  // while the first two passes run.
  const CollisionShapeTables& tables = mEnvironment.GetTables();
  std::vector<const ECollisionObject*> areas;
  for (const auto& [owner, shapes] : tables.byOwner)
    for (const auto& shape : shapes)
      if (shape->GetKind() == ECollisionObject::kArea && BlocksEveryMover(*shape)) areas.push_back(shape.get());
  if (areas.empty()) return;
  const RouterWorld& world = GetRouterWorld();
  std::vector<int32_t> absorbed;
  for (const auto& [owner, shapes] : tables.byOwner) {
    // Only an object that consists of a single static box qualifies, and below it must also be a
    // plain object without flags. An object of several shapes is kept even if every one of them
    // lies in an area.
    if (shapes.size() != 1 || shapes[0]->GetKind() != ECollisionObject::kStatic) continue;
    const ECollisionBox* box = shapes[0]->AsBox();
    if (box == nullptr || world.GetActorKind(owner) != AK_OBJECT || world.GetObjectFacts(owner).objectFlags != 0)
      continue;
    for (const ECollisionObject* area : areas) {
      if (!ContainsBox(*area, *box) || MoreOpenThan(*area, *box, TC_SHOOTABLE) || MoreOpenThan(*area, *box, TC_SEETHROUGH))
        continue;
      absorbed.push_back(owner);
      // One area is enough, and stopping here also keeps the owner from being listed twice when
      // areas overlap.
      break;
    }
  }
  // Removal waits until the walk over byOwner is done, since it changes the table being walked. It
  // goes to the environment directly, so the marks on the scene's object are not touched.
  for (const int32_t owner : absorbed) mEnvironment.RemoveObject(owner);
}
