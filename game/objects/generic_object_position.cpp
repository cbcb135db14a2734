// Position services of a game object: the map area, grid visibility and view tests, the
// enterable house below, the in-water flag, the footprint position, the object's own waiting
// point, containers and attachment, the follow target, collision and the route finder's
// questions, and the terrain class by burn state.
#include <algorithm>
#include <cmath>

#include "baselib/codepage.h"
#include "game/actors/waiting_point.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "baselib/rand15.h"

namespace {

// The margin around an object within which its water zones are looked for.
constexpr float kWaterZoneMargin = 64.0f;
// A water zone reaches this far above its polygon's top and its height.
constexpr float kWaterZoneHeadroom = 10.0f;
// The view test widens the object's sphere by this much.
constexpr float kViewMargin = 500.0f;
// The trace filter of the scene geometry that finds the floors of enterable houses.
constexpr int kHouseTraceFilter = 0x2000;

}  // namespace

// ------------------------------------------------------------------------------------------
// Area and visibility
// ------------------------------------------------------------------------------------------

bool EGenericObject::IsInMapArea() const {
  // Without a scene there is no boundary to fail against, so the object counts as inside.
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return true;
  // A polygon needs three corners to enclose anything, so an inner boundary of 0 to 2 points gives
  // way to the outer one.
  const Polygon& boundary =
      scene->mMapInnerBoundaries.GetPointCount() >= 3 ? scene->mMapInnerBoundaries : scene->mMapOuterBoundaries;
  // A boundary without points sets no limit. The test is flat: the object's height plays no part.
  return boundary.GetPointCount() == 0 || boundary.Contains(mPosition.x, mPosition.y);
}

bool EGenericObject::IsGridVisible() const {
  if (mHidden || HasFlag(OF_HIDDEN)) return false;
  const EScene* scene = EScene::Get();
  // Without a scene the answer is false, the opposite of IsInMapArea().
  return scene != nullptr && scene->mGrid.IsVisible(mPosition);
}

bool EGenericObject::IsInView(bool strict) const {
  // An object of radius 100 is tested as a sphere of radius 600, so it counts as in view somewhat
  // before it reaches the picture.
  if (GetSceneApplication().IsSphereInMainView(mPosition, GetRadius2D() + kViewMargin)) return true;
  if (strict) return false;
  // The looser answer also accepts an object with any player area bit set in a multiplayer
  // session, wherever the local camera looks. Strict callers get the camera test alone.
  return GetSceneGameSession().IsMultiplayerSession() && mPlayerAreaBits != 0;
}

bool EGenericObject::IsSquadUnit() const {
  if (mKind == AK_VEHICLE) return !IsCivil();
  if (mKind == AK_PERSON) return GetRoleType() == 2;
  return false;
}

bool EGenericObject::IsFree() const {
  if (mKind == AK_HOUSE || mKind == AK_OPEN_HOUSE) return false;
  // The two links mark "none" differently: SetContainer() writes -1, so container 0 still counts
  // as contained, while SetAttachedTo() writes 0, so only identifiers above 0 count as attached.
  if (mContainerID >= 0) return false;
  return mAttachedToID <= 0;
}

// ------------------------------------------------------------------------------------------
// Ground and water
// ------------------------------------------------------------------------------------------

EGenericObject* EGenericObject::FindOpenHouseBelow(const eng::Vec3& point, bool wide) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  // For a point at height 200 the narrow trace runs from 250 down to 100, the wide one from 700
  // down to -300.
  const float above = wide ? 500.0f : 50.0f;
  const float below = wide ? 500.0f : 100.0f;
  SceneWorld::EntityHit hit;
  if (!GetSceneWorld().TraceEntity(point + eng::Vec3{0.0f, 0.0f, above}, point - eng::Vec3{0.0f, 0.0f, below},
                                   kHouseTraceFilter, hit))
    return nullptr;
  EGenericObject* object = scene->FindObjectByEntity(hit.entity);
  // An effect's emitter stands for the object it hangs on.
  if (object == nullptr && hit.carrier != nullptr) object = scene->FindObjectByEntity(hit.carrier);
  // Only the entity the trace reported is judged. If it belongs to another kind of object the
  // answer is null, and no second trace looks past it.
  return object != nullptr && object->GetKind() == AK_OPEN_HOUSE ? object : nullptr;
}

EGenericObject* EGenericObject::FindEnterableHouseBelow(bool wide) const {
  if (mKind != AK_OBJECT && mKind != AK_PERSON) return nullptr;
  // An object with this name opts out of the house search, in any letter case. A null name text is
  // replaced by an empty one so that the comparison gets a real string.
  if (BLAnsiCompareNoCase(GetName().GetText() != nullptr ? GetName().GetText() : "", "notinhouse") == 0)
    return nullptr;
  EGenericObject* house = FindObjectBelow(mPosition, wide);
  if (house != nullptr && GetSceneEditor().Exists()) {
    // The map maker's check: the house's box (a little inside) in white, this object's in red.
    const eng::Vec3 shrink{15.0f, 15.0f, 0.0f};
    // Drawing happens only while the editor exists and does not change the result. The shrink
    // applies on both sides, so a house box 100 wide is drawn 70 wide.
    GetActorBoxDrawer().DrawBox(house->GetBoxMin() + shrink, house->GetBoxMax() - shrink, 0xFFFFFFFFu, 1.0f);
    GetActorBoxDrawer().DrawBox(GetBoxMin(), GetBoxMax(), 0xFFFF0000u, 1.0f);
  }
  return house;
}

void EGenericObject::UpdateWaterFlag() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  SceneGrid& grid = scene->mGrid;
  // In the game, a class of 0 for the object's circle settles the matter without the zone search.
  // Outside the game the zones are searched regardless.
  if (InGame() && grid.ClassifyWaterArea(mPosition.x, mPosition.y, GetRadius2D()) == 0) {
    SetInWater(false);
    return;
  }
  bool inWater = false;
  if (grid.FindObjectsNearObject(this, kWaterZoneMargin, AK_VIRTUAL_OBJECT)) {
    // The result list belongs to the grid and is shared, so it is marked as in use while the loop
    // walks it. Leave the loop with break, not return, or the mark stays set.
    grid.mResultsInUse = true;
    for (const Actor* zone : grid.GetResults()) {
      const VirtualTerrainValues* terrain = zone->GetVirtualTerrain();
      const Polygon* polygon = zone->GetPolygon();
      if (terrain == nullptr || polygon == nullptr || !terrain->IsWaterType()) continue;
      if (!polygon->Contains(mPosition.x, mPosition.y)) continue;
      const float bottom = polygon->mBoundsMin.z;
      // With a polygon top of 20 and a terrain height of 30, the zone reaches up to 60. Both ends
      // of the range count as in the water.
      const float top = polygon->mBoundsMax.z + terrain->height + kWaterZoneHeadroom;
      if (mPosition.z >= bottom && mPosition.z <= top) {
        inWater = true;
        break;
      }
    }
    grid.mResultsInUse = false;
  }
  // The flag is worked out anew on each full pass, so an object that has left its last zone is
  // cleared here.
  SetInWater(inWater);
}

void EGenericObject::RecordFootprintPosition(const eng::Vec4& point) {
  if (!zq_footprints.GetBool()) return;
  if ((mKind != AK_PERSON && mKind != AK_VEHICLE) || mInWater) return;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The point is kept in mShadowEntityPosition, and only where the grid marks the ground for
  // footprints. Elsewhere the earlier value stays.
  if ((scene->mGrid.GetVertexMarks(point.x, point.y) & GV_FOOTPRINT) != 0) mShadowEntityPosition = point;
}

// ------------------------------------------------------------------------------------------
// Waiting point
// ------------------------------------------------------------------------------------------

Actor* EGenericObject::GetWaitingPoint() {
  if (!InGame()) return nullptr;
  // The point is made on the first request and handed out again afterwards, without renewing the
  // position and radii set below.
  if (mWaitingPoint != nullptr) return mWaitingPoint;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  auto* point = static_cast<WaitingPoint*>(Actor::AsKind(scene->CreateWaitingPoint(), AK_WAITING_POINT));
  // Nothing is remembered on failure, so the next call tries again.
  if (point == nullptr) return nullptr;
  const float radius = GetRadius2D();
  point->SetAssociatedObject(this);
  point->SetType(WaitingPoint::kObjectType);
  point->SetPosition({mPosition.x, mPosition.y, mPosition.z, 1.0f});
  point->SetRadius(3.0f * radius);
  // The catchment radius is capped: an object of radius 40 gets 120 and 400, one of radius 250
  // gets 750 and 2000 instead of 2500.
  point->SetCatchmentRadius(std::min(10.0f * radius, 2000.0f));
  point->SetProbability(0.5f);
  point->SetDurationVariance(BLRand15Range(0.0f, 5.0f));
  mWaitingPoint = point;
  return point;
}

bool EGenericObject::ReleaseWaitingPoint() {
  if (mWaitingPoint == nullptr) return false;
  if (EScene* scene = EScene::Get()) scene->RemoveWaitingPoint(mWaitingPoint);
  // The pointer is cleared even without a scene, so GetWaitingPoint() makes a new point next time
  // instead of returning the removed one.
  mWaitingPoint = nullptr;
  return true;
}

// ------------------------------------------------------------------------------------------
// Containers and attachment
// ------------------------------------------------------------------------------------------

void EGenericObject::SetContainer(EGenericObject* container, bool hide) {
  if (container != nullptr) {
    mContainerID = container->GetId();
    if (hide) {
      Hide();
      return;
    }
    // Contents that stay visible leave the route finder, so that they are not treated as an
    // obstacle of their own while contained.
    GetSceneRouteFinder().RemoveObject(this);
    Show();
    // The member is read directly because GetWaitingPoint() would create a point merely to switch
    // it off.
    if (auto* point = static_cast<WaitingPoint*>(Actor::AsKind(mWaitingPoint, AK_WAITING_POINT)))
      point->SetActive(false);
    return;
  }
  mContainerID = -1;
  // mHidden is tested before Show(), while it still tells how the object was contained. Visible
  // contents were taken out of the route finder above and go back in here; this line does not add
  // hidden ones.
  if (!mHidden) GetSceneRouteFinder().AddObject(this);
  Show();
}

bool EGenericObject::SetAttachedTo(const EGenericObject* object) {
  mAttachedToID = object != nullptr ? object->GetId() : 0;
  return true;
}

EGenericObject* EGenericObject::GetAttachedTo() const {
  // The link is an identifier, looked up on each call, so no pointer to the other object is held.
  if (mAttachedToID == 0) return nullptr;
  const EScene* scene = EScene::Get();
  return scene != nullptr ? scene->FindGenericObject(mAttachedToID) : nullptr;
}

void EGenericObject::SetFollowTarget(int32_t id) {
  // The identifier is stored before the lookup, so it stays set even when no such object is found;
  // the stored offset and rotation then keep their earlier values.
  mLinkedID2 = id;
  const EScene* scene = EScene::Get();
  EGenericObject* target = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
  if (target == nullptr) return;
  // The offset points from this object to the target in world axes: from (100, 0, 0) to a target
  // at (130, 40, 0) it is (30, 40, 0).
  const eng::Vec3 offset = target->mPosition - mPosition;
  mAuxPosition = {offset.x, offset.y, offset.z, 1.0f};
  mAuxRotation = eng::EulerToMatrix(eng::MatrixToEuler(target->mRotation) - eng::MatrixToEuler(mRotation));
  // It is the target whose physics is switched off, not this object's.
  if (target->mPhysicsDriven) target->DisablePhysics();
}

void EGenericObject::MoveBy(const eng::Vec3& offset) { SetTransformAndPlace(mPosition + offset, mRotation); }

eng::Vec4 EGenericObject::GetSideAxis() const {
  const eng::Vec3 side = mRotation.Column(1);
  return {side.x, side.y, side.z, 1.0f};
}

// ------------------------------------------------------------------------------------------
// Collision footprint and route finder
// ------------------------------------------------------------------------------------------

void EGenericObject::SetCollision(bool on) {
  // A repeated setting stops here, so the object is not added to or removed from the grid twice.
  if (on == mCollision) return;
  mCollision = on;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (on) {
    scene->mGrid.AddObject(this);
  } else {
    scene->mGrid.RemoveObject(this, true);
  }
}

bool EGenericObject::TestCollisionAt(const eng::Vec3& position, const eng::Mat3& rotation) const {
  return GetSceneRouteFinder().HasCollision(this, position, rotation, 0, 0.0f);
}

bool EGenericObject::TestCollisionAtOwnRotation(const eng::Vec3& position) const {
  return TestCollisionAt(position, mRotation);
}

bool EGenericObject::UpdateRouterShapes() { return GetSceneRouteFinder().UpdateObject(this); }

float EGenericObject::GetSpeedFactorAt(const eng::Vec3& point) const {
  return GetSceneRouteFinder().GetSpeedFactor(this, point);
}

// ------------------------------------------------------------------------------------------
// Terrain class by burn state
// ------------------------------------------------------------------------------------------

namespace {

// The prototype's terrain class for the burn state (1 normal, 2 half burned, 4 fully burned);
// null for any other state or without one.
const TerrainClass* StateTerrainClass(const Prototype* prototype, int32_t state) {
  if (prototype == nullptr) return nullptr;
  switch (state) {
    case 1: return prototype->mStateTerrainClasses[0].Get();
    case 2: return prototype->mStateTerrainClasses[1].Get();
    case 4: return prototype->mStateTerrainClasses[2].Get();
    default: return nullptr;
  }
}

}  // namespace

int EGenericObject::GetTerrainClass() const {
  // The object's own class, when not 0, takes precedence over the prototype's; 0 means that
  // neither gives one.
  if (mTerrainClass != 0) return mTerrainClass;
  return mPrototype != nullptr ? mPrototype->mTerrainClass : 0;
}

float EGenericObject::GetTerrainFactorFor(const EGenericObject* other) const {
  // Without the mark the factor is neutral at 1. With it, a missing class for the burn state or a
  // missing other object gives 0.
  if (!mAuxByte8) return 1.0f;
  const TerrainClass* terrain = StateTerrainClass(mPrototype, mObjectState);
  if (terrain == nullptr || other == nullptr) return 0.0f;
  // This object's burn state picks the table and the other object's terrain class picks the
  // column.
  return terrain->GetColumn(other->GetTerrainClass());
}

float EGenericObject::GetTerrainValue(int index) const {
  // Unlike GetTerrainFactorFor(), this does not look at mAuxByte8, and a missing class gives 0.
  // The index is handed on as given.
  const TerrainClass* terrain = StateTerrainClass(mPrototype, mObjectState);
  return terrain != nullptr ? terrain->GetColumn(index) : 0.0f;
}
