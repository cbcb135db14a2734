#include "game/routefinder/route_finder.h"

#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "baselib/cvar.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_world.h"

namespace {

ERouteFinder* gRouteFinder = nullptr;

int32_t StreetTypeOf(const Actor& street) { return GetRouterWorld().GetStreetFacts(street.mID).type; }

}  // namespace

ERouteFinder::ERouteFinder() { gRouteFinder = this; }

ERouteFinder::~ERouteFinder() {
  if (gRouteFinder == this) gRouteFinder = nullptr;
}

ERouteFinder* ERouteFinder::Get() { return gRouteFinder; }

const ShapeList* ERouteFinder::GetObjectShapes(const EGenericObject* object) const {
  return object != nullptr ? mEnvironment.GetObjectShapes(object->mID) : nullptr;
}

bool ERouteFinder::GetObjectDistance(const EGenericObject* object, const eng::Vec3& point, eng::Vec3& offset,
                                     float* distance) const {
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
  return mEnvironment.FindNearestIntersection(a, b, column, kindMask, objectOut, pointOut,
                                              ignore1 != nullptr ? ignore1->mID : -1,
                                              ignore2 != nullptr ? ignore2->mID : -1);
}

void ERouteFinder::AddStreet(Actor* street, bool rebuild) {
  if (street == nullptr) return;
  if (ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(StreetTypeOf(*street))) graph->AddStreet(street->mID, rebuild);
}

void ERouteFinder::UpdateStreet(Actor* street, bool rebuild) {
  if (street == nullptr) return;
  const int32_t type = StreetTypeOf(*street);
  for (int32_t other = 0; other < ERouterEnvironment::kStreetTypeCount; ++other) {
    ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(other);
    if (other != type && graph->HasStreet(street->mID)) graph->RemoveStreet(street->mID, rebuild);
  }
  if (ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(type)) graph->UpdateStreet(street->mID, rebuild);
}

void ERouteFinder::RemoveStreet(Actor* street, bool rebuild) {
  if (street == nullptr) return;
  ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(StreetTypeOf(*street));
  if (graph == nullptr || !graph->HasStreet(street->mID)) {
    graph = nullptr;
    for (int32_t type = 0; type < ERouterEnvironment::kStreetTypeCount && graph == nullptr; ++type)
      if (mEnvironment.GetStreetGraph(type)->HasStreet(street->mID)) graph = mEnvironment.GetStreetGraph(type);
  }
  if (graph != nullptr) graph->RemoveStreet(street->mID, rebuild);
}

void ERouteFinder::BeginStreetBatch() {
  for (int32_t type = 0; type < ERouterEnvironment::kStreetTypeCount; ++type)
    mEnvironment.GetStreetGraph(type)->BeginDeferredRebuilds();
}

void ERouteFinder::EndStreetBatch() {
  for (int32_t type = 0; type < ERouterEnvironment::kStreetTypeCount; ++type)
    mEnvironment.GetStreetGraph(type)->EndDeferredRebuilds();
}

void ERouteFinder::Reset() { mEnvironment.Clear(); }

namespace {

// An object of exactly one box takes its bounds from it (and is marked so); any other count
// clears the mark.
bool TakeBoundsFromShapes(EGenericObject& object, const ShapeList* shapes) {
  const ECollisionBox* box = shapes != nullptr && shapes->size() == 1 ? (*shapes)[0]->AsBox() : nullptr;
  object.mBoundsFromRouter = box != nullptr;
  if (box == nullptr) return false;
  const OrientedBox& b = box->GetBox();
  const eng::Vec3 c = b.GetCentre();
  object.SetBounds({c.x, c.y, c.z, 1.0f}, b.GetRadius(), b.GetRadius2D(), 2.0f * b.GetExtents().z);
  return true;
}

}  // namespace

void ERouteFinder::AddObject(EGenericObject* object) {
  if (object == nullptr) return;
  const ShapeList* shapes = mEnvironment.AddObject(object->mID);
  object->mInRouteFinder = shapes != nullptr;
  TakeBoundsFromShapes(*object, shapes);
}

void ERouteFinder::RemoveObject(EGenericObject* object) {
  if (object == nullptr) return;
  mEnvironment.RemoveObject(object->mID);
  object->mInRouteFinder = false;
  object->mBoundsFromRouter = false;
}

bool ERouteFinder::UpdateObject(EGenericObject* object) {
  if (object == nullptr || !mEnvironment.IsRegistered(object->mID)) return false;
  // The editor builds the shapes anew (an edited object may have changed more than its pose).
  if (GetRouterWorld().EditorExists()) {
    ReregisterObject(object);
    return false;
  }
  return mEnvironment.UpdateObject(object->mID) &&
         TakeBoundsFromShapes(*object, mEnvironment.GetObjectShapes(object->mID));
}

const ShapeList* ERouteFinder::ReregisterObject(EGenericObject* object) {
  if (object == nullptr) return nullptr;
  const ShapeList* shapes = mEnvironment.ReregisterObject(object->mID);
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

// --- Free positions ---
bool ERouteFinder::FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                                    int32_t flags) const {
  return object != nullptr && mEnvironment.FindFreePosition(object->mID, point, radius, margin, flags, nullptr);
}
// --- end of free positions ---

float ERouteFinder::GetSpeedFactor(const EGenericObject* object, const eng::Vec3& point) const {
  return mEnvironment.GetSpeedFactor(object != nullptr ? object->mID : -1, point);
}

bool ERouteFinder::HasBoxCollision(const eng::Vec3& halfExtents, const eng::Vec3& position, const eng::Mat3& rotation,
                                   int column, int flags) const {
  return mEnvironment.HasBoxCollision(halfExtents, ETransform{position, rotation}, column, flags);
}

// --- Followers and path following of game objects ---
bool ERouteFinder::GetCollisionBottom(const EGenericObject* object, float& bottom) const {
  ECollisionObject* shape = object != nullptr ? mEnvironment.GetCollisionObject(object->mID) : nullptr;
  if (shape == nullptr) return false;
  bottom = shape->GetBoundsMin().z;
  return true;
}

// --- end of followers ---

eng::Vec3 ERouteFinder::SnapPointToGround(const eng::Vec3& from) const {
  eng::Vec3 point = from;
  ::SnapPointToGround(point, 0.0f);
  return point;
}

bool ERouteFinder::IsStreetGraphConnected(int32_t streetType) const {
  const ERouterStreetGraph* graph = mEnvironment.GetStreetGraph(streetType);
  return graph != nullptr && graph->GetConnectedFlag();
}

// The route finder's debug drawing; the editor's show menu sets it to 2 (any value but 0 is on).
BLCVar zq_rf_debug("zq_rf_debug", false);

void ERouteFinder::DebugDraw() {
  if (zq_rf_debug.GetBool()) mEnvironment.DebugDraw();
}

