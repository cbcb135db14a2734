/*
 * Models obstacles and areas for route finding as ground outlines with one terrain value per mover
 * column. The base class asks the router world for the owner's kind and terrain class and numbers
 * each shape from a shared counter; boxes and areas add their geometry. A box derives its world
 * pose from the owner's pose and a local offset and rotation. A pose change may only mark its
 * outline stale, so the outline is to be read through GetOutline, which rebuilds it. Records hold
 * the base part first, and loading must read in the same order.
 */
#include "game/routefinder/collision_shape.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/objects/actor.h"
#include "game/routefinder/router_world.h"
#include "game/scene/terrain_class.h"

namespace {

// Holds the last serial given, not the next one: NextSerial increments before it returns, so the
// first shape of a fresh program gets 1.
int32_t gSerialCounter = 0;

// Vehicles of these types are small units that keep their box's rotation and carry the "No
// helicopter landing" class.
bool IsSmallVehicleType(int type) { return type == 303 || type == 411; }

eng::Color Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) { return eng::Color{r, g, b, a}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// ECollisionObject

int32_t ECollisionObject::GetSerialCounter() { return gSerialCounter; }

void ECollisionObject::SetSerialCounter(int32_t serial) { gSerialCounter = serial; }

int32_t ECollisionObject::NextSerial() { return ++gSerialCounter; }

// Only ever moves the counter up. With the counter at 40, a loaded serial 57 makes the next new
// shape 58, while a loaded serial 12 changes nothing.
void ECollisionObject::RaiseSerialCounter(int32_t serial) {
  if (serial > gSerialCounter) gSerialCounter = serial;
}

// The body relies on mOwner and mFixed being set by the initializer list, since the class and the
// kind are looked up from them. Virtual calls made here reach the base versions. Each construction
// uses up a serial, even for a scratch shape; a copy keeps the serial of its source.
ECollisionObject::ECollisionObject(int32_t owner, bool fixed) : mSerial(NextSerial()), mFixed(fixed), mOwner(owner) {
  SetTerrainClass(nullptr);
  UpdateKind();
  Touch();
}

// Stamps the shape with the current game tick, or with 0 while no game exists.
void ECollisionObject::Touch() {
  const RouterWorld& world = GetRouterWorld();
  mStamp = world.GameExists() ? world.GetTickCount() : 0;
}

// The kind is a snapshot of the owner's state, so it has to be worked out again when the owner
// goes under physics or comes to rest.
void ECollisionObject::UpdateKind() {
  const uint32_t kind = GetRouterWorld().GetActorKind(mOwner);
  // A vehicle or person whose shape is fixed fails this test and ends up as kStatic below.
  if ((kind & (AK_VEHICLE | AK_PERSON)) != 0 && !mFixed) {
    mKind = GetRouterWorld().IsUnderPhysics(mOwner) ? kUnitPhysics : kUnit;
  } else if ((kind & AK_VIRTUAL_OBJECT) != 0) {
    mKind = kArea;
  } else {
    mKind = kStatic;
  }
}

void ECollisionObject::SetTerrainClass(const TerrainClass* terrainClass) {
  Touch();
  // Clearing first means that the early return below leaves zeros and an empty name, not the
  // values of the previous class.
  for (float& v : mTerrain) v = 0.0f;
  mTerrainClassName = "";
  const RouterWorld& world = GetRouterWorld();
  if (terrainClass == nullptr && mOwner != -1) {
    const uint32_t kind = world.GetActorKind(mOwner);
    // This test has to come before the general one, which also accepts vehicles and would give
    // these types their prototype's class.
    if ((kind & AK_VEHICLE) != 0 && IsSmallVehicleType(world.GetVehicleFacts(mOwner).vehicleType)) {
      terrainClass = world.FindTerrainClass("No helicopter landing");
    } else if ((kind & (AK_VEHICLE | AK_OBJECT | AK_HOUSE | AK_PERSON | AK_OPEN_HOUSE)) != 0) {
      terrainClass = world.GetPrototypeTerrainClass(mOwner, world.GetModelStage(mOwner));
    } else if ((kind & AK_VIRTUAL_OBJECT) != 0) {
      terrainClass = world.GetAreaFacts(mOwner).terrainClass;
    }
  }
  if (terrainClass == nullptr) return;
  for (int c = 0; c < kColumnCount; ++c) mTerrain[c] = terrainClass->GetColumn(c);
  mTerrainClassName = terrainClass->GetName();
}

// The column belongs to the mover asked about, the value to this shape. A column outside 0 to 18
// gives 0, the same answer as for an unsuitable object.
float ECollisionObject::GetTerrainValue(int32_t objectId) const {
  if (objectId == -1) return 0.0f;
  const RouterWorld& world = GetRouterWorld();
  if ((world.GetActorKind(objectId) & (AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON)) == 0) return 0.0f;
  const int column = world.GetTerrainColumn(objectId);
  return column >= 0 && column < kColumnCount ? mTerrain[column] : 0.0f;
}

// Compares the numbers exactly and ignores the class names, so two differently named classes with
// equal columns count as the same.
bool ECollisionObject::SameTerrainValues(const ECollisionObject& other) const {
  for (int c = 0; c < kColumnCount; ++c)
    if (mTerrain[c] != other.mTerrain[c]) return false;
  return true;
}

bool ECollisionObject::IntersectSegment(const eng::Vec3& a, const eng::Vec3& b, eng::Vec3* hit) const {
  (void)a;
  (void)b;
  (void)hit;
  return false;
}

bool ECollisionObject::ContainsPoint(const eng::Vec3& p) const {
  (void)p;
  return false;
}

// Goes through the virtual GetOutline, so a box with a stale outline rebuilds it first; that is
// why this method is not const.
float ECollisionObject::GetDistance(const eng::Vec3& point, eng::Vec3* nearest) {
  return GetOutline().GetDistance(point, nearest);
}

float ECollisionObject::SegmentDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const ERouterPolygon& outline = GetOutline();
  // The ends are tested first because a segment lying wholly inside touches no edge and would
  // otherwise get a positive distance.
  if (outline.Contains(a) || outline.Contains(b)) return 0.0f;
  // When neither end is inside and the outline has no edges, this value is returned, which callers
  // see as very far away.
  float best = 1e30f;
  const int n = outline.GetCount();
  for (int i = 0; i < n; ++i) {
    const float d = SegmentDistance2D(a, b, outline.GetPoint(i), outline.GetPoint(outline.Next(i)));
    if (d < best) best = d;
  }
  return best;
}

// The order of the writes is the record format and must match SerializeFrom. The terrain class
// name and the collision grid's fields are not part of the record.
bool ECollisionObject::SerializeTo(BLArchive& archive) const {
  archive.WriteInt32(mSerial);
  archive.WriteInt32(mKind);
  archive.WriteInt32(mOwner);
  mOutline.SerializeTo(archive);
  // The number of values is not written, so a change of kColumnCount changes the record's length
  // and breaks the reading of existing saves.
  for (float v : mTerrain) archive.WriteFloat(v);
  archive.WriteBool(mFixed);
  archive.WriteLong(static_cast<int32_t>(mStamp));
  return !archive.HasFailed();
}

// Reads everything into locals and assigns the members only after the checks, so a failed load
// leaves this object unchanged. Derived classes count on that when their base part fails.
bool ECollisionObject::SerializeFrom(BLArchive& archive) {
  int32_t serial = 0, kind = 0, owner = -1, stamp = 0;
  ERouterPolygon outline;
  float terrain[kColumnCount] = {};
  bool fixed = false;
  archive.ReadInt32(serial);
  archive.ReadInt32(kind);
  archive.ReadInt32(owner);
  bool ok = !archive.HasFailed() && outline.SerializeFrom(archive);
  for (float& v : terrain) archive.ReadFloat(v);
  archive.ReadBool(fixed);
  archive.ReadLong(stamp);
  // The kind must be one of the enum's values, 0 to 3; a stored 4 rejects the record.
  ok = ok && !archive.HasFailed() && kind >= kStatic && kind <= kArea;
  for (float v : terrain) ok = ok && std::isfinite(v);
  if (!ok) {
    // A record can be complete and still hold bad values. Marking the archive as failed lets
    // callers that look only at the archive see this case too.
    if (!archive.HasFailed()) archive.SetFailed();
    BLConsolePrintf("ECollisionObject::SerializeFrom failed");
    return false;
  }
  mSerial = serial;
  RaiseSerialCounter(serial);
  mKind = kind;
  // Actors have to be known to the router world before shapes are loaded, otherwise the owner is
  // dropped here. The kind stays as saved until UpdateKind runs.
  mOwner = owner != -1 && GetRouterWorld().GetActorKind(owner) != 0 ? owner : -1;
  mOutline = std::move(outline);
  for (int c = 0; c < kColumnCount; ++c) mTerrain[c] = terrain[c];
  mFixed = fixed;
  mStamp = static_cast<uint32_t>(stamp);
  return true;
}

void ECollisionObject::DrawLine(const eng::Vec3& a, const eng::Vec3& b, const eng::Color& color, float width) {
  const RouterWorld& world = GetRouterWorld();
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  // Screen coordinates run from 0 to 1. If either end cannot be projected, nothing can be said
  // about the line's place on screen, so it is queued anyway.
  if (world.ProjectToScreen(a, ax, ay) && world.ProjectToScreen(b, bx, by)) {
    // Both ends must be beyond the same edge. A line from x = -0.2 to x = 1.3 is kept, because it
    // may cross the screen.
    if ((ax < 0.0f && bx < 0.0f) || (ax > 1.0f && bx > 1.0f) || (ay < 0.0f && by < 0.0f) || (ay > 1.0f && by > 1.0f))
      return;
  }
  eng::GetLineQueue().Add(a, b, color, width);
}

// Reads mOutline directly instead of calling GetOutline, so debug drawing never rebuilds a stale
// outline and shows it where it was last built.
void ECollisionObject::DrawOutline(const eng::Color& color, float width) {
  const int n = mOutline.GetCount();
  for (int i = 0; i < n && n >= 2; ++i) DrawLine(mOutline.GetPoint(i), mOutline.GetPoint(mOutline.Next(i)), color, width);
}

void ECollisionObject::DrawName(const eng::Vec3& at) const {
  float x = 0.0f, y = 0.0f;
  if (!GetRouterWorld().ProjectToScreen(at, x, y) || x < 0.0f || x > 1.0f || y < 0.0f || y > 1.0f) return;
  eng::GetMessageQueue3D().Add(at, mTerrainClassName.GetText());
}

void ECollisionObject::DebugDraw(bool highlighted) { (void)highlighted; }

// ---------------------------------------------------------------------------------------------
// ECollisionVObject

ECollisionVObject::ECollisionVObject(int32_t virtualObject) : ECollisionObject(virtualObject, false) {
  const RouterAreaFacts area = GetRouterWorld().GetAreaFacts(virtualObject);
  // An area without points keeps an empty outline.
  if (area.points.empty()) return;
  mMin = mMax = area.points.front();
  for (const eng::Vec3& p : area.points) {
    mMin = {std::min(mMin.x, p.x), std::min(mMin.y, p.y), std::min(mMin.z, p.z)};
    mMax = {std::max(mMax.x, p.x), std::max(mMax.y, p.y), std::max(mMax.z, p.z)};
    // Each corner is lifted from its own ground point: at z = 10 with an area height of 4 it lies
    // at 12.
    mOutline.AddPoint({p.x, p.y, p.z + area.height * 0.5f});
  }
  // A negative signed area means clockwise order. The points are copied in reverse before they are
  // set, since SetPoints replaces the list being read.
  if (mOutline.GetArea() < 0.0f) {
    std::vector<eng::Vec3> reversed(mOutline.GetPoints().rbegin(), mOutline.GetPoints().rend());
    mOutline.SetPoints(reversed);
  }
  // Must follow the reversal: in a clockwise outline the ordinary convex corners turn clockwise
  // too, and a convex area would be taken for concave.
  mConcave = mOutline.HasClockwiseTurn();
  // Until here mMax.z was the highest ground point. Ground from 10 to 13 with height 4 gives a
  // range of 10 to 17.
  mMax.z += area.height;
}

bool ECollisionVObject::ContainsPoint(const eng::Vec3& p) const {
  return mOutline.Contains(p) && mMin.z <= p.z && p.z <= mMax.z;
}

bool ECollisionVObject::IntersectSegment(const eng::Vec3& a, const eng::Vec3& b, eng::Vec3* hit) const {
  float x = 0.0f, y = 0.0f;
  if (!mOutline.IntersectSegment(a.x, a.y, b.x, b.y, &x, &y)) return false;
  // The hit's place along the segment, by the longer of its two ground extents, so that a
  // segment parallel to an axis gives a finite height.
  const float dx = b.x - a.x, dy = b.y - a.y;
  // From (0,0,0) to (10,2,5) with a crossing at x = 4, s is 0.4 and the height 2. A segment
  // without ground extent takes the first branch and gets s = 0, so neither branch divides by
  // zero.
  float s = std::fabs(dx) >= std::fabs(dy) ? (dx != 0.0f ? (x - a.x) / dx : 0.0f) : (y - a.y) / dy;
  s = std::clamp(s, 0.0f, 1.0f);
  const float height = a.z + s * (b.z - a.z);
  // The hit is written before the height test, so it may be filled in even when the result is
  // false.
  if (hit != nullptr) *hit = {x, y, height};
  return mMin.z <= height && height <= mMax.z;
}

bool ECollisionVObject::SerializeTo(BLArchive& archive) const {
  ECollisionObject::SerializeTo(archive);
  archive.WriteVec3(mMin);
  archive.WriteVec3(mMax);
  archive.WriteBool(mConcave);
  return !archive.HasFailed();
}

bool ECollisionVObject::SerializeFrom(BLArchive& archive) {
  // A record that fails after its base part leaves the shape as it was.
  const ECollisionVObject before = *this;
  // If the base fails, nothing has been assigned yet and no restore is needed. Restoring from the
  // copy later does not lower the serial counter that the base part raised.
  if (!ECollisionObject::SerializeFrom(archive)) {
    BLConsolePrintf("ECollisionVObject::SerializeFrom failed");
    return false;
  }
  eng::Vec3 min, max;
  bool concave = false;
  archive.ReadVec3(min);
  archive.ReadVec3(max);
  archive.ReadBool(concave);
  if (archive.HasFailed() || !Finite(min) || !Finite(max)) {
    if (!archive.HasFailed()) archive.SetFailed();
    *this = before;
    BLConsolePrintf("ECollisionVObject::SerializeFrom failed");
    return false;
  }
  mMin = min;
  mMax = max;
  mConcave = concave;
  return true;
}

void ECollisionVObject::DebugDraw(bool highlighted) {
  const eng::Color color = highlighted ? Argb(255, 255, 128, 128) : Argb(255, 255, 230, 200);
  const float width = highlighted ? 5.0f : 1.0f;
  const int n = mOutline.GetCount();
  eng::Vec3 centroid;
  for (int i = 0; i < n; ++i) {
    const eng::Vec3& p = mOutline.GetPoint(i);
    const eng::Vec3& q = mOutline.GetPoint(mOutline.Next(i));
    DrawLine({p.x, p.y, mMin.z}, {q.x, q.y, mMin.z}, color, width);
    DrawLine({p.x, p.y, mMax.z}, {q.x, q.y, mMax.z}, color, width);
    DrawLine({p.x, p.y, mMin.z}, {p.x, p.y, mMax.z}, color, width);
    centroid += p;
  }
  DrawOutline(Argb(255, 255, 255, 0), 1.0f);
  if (n > 0) {
    centroid = centroid / static_cast<float>(n);
    // The average of the corners gives the ground position only; the name is placed halfway up the
    // height range.
    centroid.z = (mMin.z + mMax.z) * 0.5f;
    DrawName(centroid);
  }
}

// ---------------------------------------------------------------------------------------------
// ECollisionBox

ECollisionBox::ECollisionBox() : ECollisionObject(-1, false) {}

ECollisionBox::ECollisionBox(const eng::Vec3& halfExtents, const eng::Vec3& centre, const eng::Mat3& rotation,
                             const eng::Vec3& localOffset, const eng::Mat3& localRotation, int32_t owner, bool fixed)
    : ECollisionObject(owner, fixed),
      mBox(halfExtents, centre, rotation),
      mLocalOffset(localOffset),
      mLocalRotation(localRotation) {
  const RouterWorld& world = GetRouterWorld();
  const uint32_t kind = world.GetActorKind(owner);
  // Persons count as small as well as the two vehicle types, so SetPoseFast leaves their box's
  // rotation alone.
  mSmall = (kind & AK_PERSON) != 0 ||
           ((kind & AK_VEHICLE) != 0 && IsSmallVehicleType(world.GetVehicleFacts(owner).vehicleType));
  RebuildOutline();
}

// Passing false does not clear an earlier stale mark; it only keeps this change from setting one,
// and the outline then stays at its former place.
void ECollisionBox::MarkChanged(bool markStale) {
  mBox.UpdateBounds();
  Touch();
  if (markStale) mOutlineStale = true;
}

// Composes the owner's pose with the local one. An owner at (100,50,0), turned a quarter
// counter-clockwise about z, with offset (2,0,0) puts the centre at (100,52,0). A small box
// ignores the given rotation and turns the offset by its own.
void ECollisionBox::SetPoseFast(const eng::Vec3& position, const eng::Mat3& rotation) {
  if (mSmall) {
    mBox.SetPosition(position + mBox.GetRotation() * mLocalOffset);
  } else {
    mBox.SetPositionAndRotation(position + rotation * mLocalOffset, rotation * mLocalRotation);
  }
}

void ECollisionBox::SetPose(const eng::Vec3& position, const eng::Mat3& rotation, bool markStale) {
  SetPoseFast(position, rotation);
  MarkChanged(markStale);
}

void ECollisionBox::SetPoseBoundsLater(const ETransform& pose, bool markStale) {
  // SetPoseFast leaves the box's bounds marked out of date.
  SetPoseFast(pose.position, pose.rotation);
  Touch();
  if (markStale) mOutlineStale = true;
}

void ECollisionBox::SetPositionFromOwner(const eng::Vec3& position, bool markStale) {
  mBox.SetPosition(position + mBox.GetRotation() * mLocalOffset);
  MarkChanged(markStale);
}

void ECollisionBox::SetExtents(const eng::Vec3& halfExtents, bool markStale) {
  mBox.SetExtents(halfExtents);
  MarkChanged(markStale);
}

void ECollisionBox::SetLocalOffset(const eng::Vec3& offset, bool markStale) {
  // Moves the centre by the change in offset, so mLocalOffset must still hold the old value here.
  // Going from (1,0,0) to (3,0,0) shifts the box by 2 along its own x axis.
  mBox.SetPosition(mBox.GetCentre() + mBox.GetRotation() * (offset - mLocalOffset));
  mLocalOffset = offset;
  MarkChanged(markStale);
}

void ECollisionBox::SetLocalRotation(const eng::Mat3& rotation, bool markStale) {
  // The owner pose the box implies: rotation R·L⁻¹ (rotations are orthonormal), position
  // centre − owner rotation · offset.
  const eng::Mat3 ownerRotation = mBox.GetRotation() * mLocalRotation.Transposed();
  const eng::Vec3 ownerPosition = mBox.GetCentre() - ownerRotation * mLocalOffset;
  // Assigned only after the owner's rotation has been recovered, because that step needs the old
  // local rotation.
  mLocalRotation = rotation;
  // The offset is unchanged, so the centre comes out where it was, apart from rounding, and the
  // box only turns in place.
  mBox.SetPositionAndRotation(ownerPosition + ownerRotation * mLocalOffset, ownerRotation * rotation);
  MarkChanged(markStale);
}

void ECollisionBox::GetCorners(eng::Vec3 corners[8]) const {
  const eng::Vec3& e = mBox.GetExtents();
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index choose the sign along x, y and z: corner 5 is (+x, -y, +z).
    const eng::Vec3 local{(i & 1) != 0 ? e.x : -e.x, (i & 2) != 0 ? e.y : -e.y, (i & 4) != 0 ? e.z : -e.z};
    corners[i] = mBox.ToWorld(local);
  }
}

void ECollisionBox::RebuildOutline() {
  eng::Vec3 corners[8];
  // Eight places are enough, since a hull has no more points than its input.
  eng::Vec3 hull[8];
  GetCorners(corners);
  const int n = ConvexHull2D(corners, 8, hull);
  mOutline.SetPoints(hull, n);
  mOutlineStale = false;
}

// The returned reference is to the member itself, so its contents change with the next rebuild.
const ERouterPolygon& ECollisionBox::GetOutline() {
  if (mOutlineStale) RebuildOutline();
  return mOutline;
}

bool ECollisionBox::IntersectSegment(const eng::Vec3& a, const eng::Vec3& b, eng::Vec3* hit) const {
  return mBox.IntersectSegment(a, b, hit);
}

eng::Vec3 ECollisionBox::GetBoundsMin() {
  if (!mBox.AreBoundsValid()) mBox.UpdateBounds();
  return mBox.GetBoundsMin();
}

eng::Vec3 ECollisionBox::GetBoundsMax() {
  if (!mBox.AreBoundsValid()) mBox.UpdateBounds();
  return mBox.GetBoundsMax();
}

bool ECollisionBox::SerializeTo(BLArchive& archive) const {
  ECollisionObject::SerializeTo(archive);
  // Writes from a copy, so this const method leaves mBox as it is whatever the box's own
  // serializing does.
  OrientedBox box = mBox;
  box.SerializeTo(archive);
  archive.WriteVec3(mLocalOffset);
  archive.WriteMat3(mLocalRotation);
  archive.WriteBool(mOutlineStale);
  archive.WriteBool(mSmall);
  archive.WriteInt32(mAreaTestMode);
  return !archive.HasFailed();
}

bool ECollisionBox::SerializeFrom(BLArchive& archive) {
  // A record that fails after its base part leaves the shape as it was.
  const ECollisionBox before = *this;
  if (!ECollisionObject::SerializeFrom(archive)) {
    BLConsolePrintf("ECollisionBox::SerializeFrom failed 1");
    return false;
  }
  OrientedBox box;
  eng::Vec3 offset;
  eng::Mat3 rotation;
  bool stale = false, small = false;
  int32_t areaTestMode = 0;
  bool ok = box.SerializeFrom(archive);
  archive.ReadVec3(offset);
  archive.ReadMat3(rotation);
  archive.ReadBool(stale);
  archive.ReadBool(small);
  archive.ReadInt32(areaTestMode);
  ok = ok && !archive.HasFailed() && Finite(offset) && Finite(rotation);
  if (!ok) {
    if (!archive.HasFailed()) archive.SetFailed();
    *this = before;
    BLConsolePrintf("ECollisionBox::SerializeFrom failed 2");
    return false;
  }
  mBox = box;
  // Works out the bounds from the loaded pose and extents, so they do not depend on the state of
  // the box before loading.
  mBox.UpdateBounds();
  mLocalOffset = offset;
  mLocalRotation = rotation;
  mOutlineStale = stale;
  // Taken from the record rather than worked out from the owner, so it also holds for a shape
  // whose owner was dropped.
  mSmall = small;
  mAreaTestMode = areaTestMode;
  // An outline saved stale stays stale: GetOutline rebuilds it when it is next asked for, as it
  // would have been in the saved game.
  return true;
}

void ECollisionBox::DebugDraw(bool highlighted) {
  if (highlighted) {
    mBox.DebugDraw(255, 0, 0, 5.0f);
  } else {
    // Boxes of units and areas are drawn grey and static ones white.
    const uint8_t c = mKind >= kUnit && mKind <= kArea ? 128 : 255;
    mBox.DebugDraw(c, c, c, 1.0f);
  }
  // A red outline is one still waiting for its rebuild and may lie apart from the box.
  DrawOutline(mOutlineStale ? Argb(255, 255, 0, 0) : Argb(255, 255, 255, 0), 1.0f);
  DrawName(mBox.GetCentre());
}

// ---------------------------------------------------------------------------------------------
// Tests between shapes

bool Overlaps(const ECollisionBox& box, const ECollisionObject& shape) {
  const ECollisionBox* other = shape.AsBox();
  // A box owned by a virtual object has kind kArea and is therefore tested by points, like a
  // polygon area.
  if (shape.GetKind() != ECollisionObject::kArea && other != nullptr) return box.GetBox().Overlaps(other->GetBox());
  eng::Vec3 corners[8];
  box.GetCorners(corners);
  for (const eng::Vec3& c : corners)
    if (shape.ContainsPoint(c)) return true;
  // The centre catches an area that lies in the middle of the box, away from its corners.
  return shape.ContainsPoint(box.GetBox().GetCentre());
}

// On each ground direction the overlap is the sum of both half widths less the distance of the
// centres. Half widths 2 and 1 with centres 2.5 apart give 0.5; centres 4 apart give -1. The
// smallest value over the directions is returned.
float GroundOverlapDepth(const OrientedBox& a, const OrientedBox& b) {
  const eng::Vec3 gap = b.GetCentre() - a.GetCentre();
  // The half width of a box's ground shadow along a horizontal unit axis.
  const auto reach = [](const OrientedBox& box, float ux, float uy) {
    const eng::Mat3& r = box.GetRotation();
    const eng::Vec3& e = box.GetExtents();
    const float half[3] = {e.x, e.y, e.z};
    float sum = 0.0f;
    for (int c = 0; c < 3; ++c) {
      const eng::Vec3 axis = r.Column(c);
      // All three box axes add to the shadow, so a tilted box's height widens it too.
      sum += half[c] * std::fabs(axis.x * ux + axis.y * uy);
    }
    return sum;
  };
  float depth = 1.0e30f;
  for (const OrientedBox* box : {&a, &b}) {
    for (int c = 0; c < 2; ++c) {
      const eng::Vec3 axis = box->GetRotation().Column(c);
      const float length = std::hypot(axis.x, axis.y);
      // An axis standing upright has no ground direction.
      if (!(length > 1.0e-4f)) continue;
      const float ux = axis.x / length;
      const float uy = axis.y / length;
      depth = std::min(depth, reach(a, ux, uy) + reach(b, ux, uy) - std::fabs(gap.x * ux + gap.y * uy));
    }
  }
  // If no side gave a ground direction, depth still holds its start value, and 0 is returned in
  // place of a huge overlap.
  return depth < 1.0e29f ? depth : 0.0f;
}

// For a convex shape the corners settle the matter for the whole box. For a concave area they say
// nothing about the stretch between them.
bool ContainsBox(const ECollisionObject& shape, const ECollisionBox& box) {
  eng::Vec3 corners[8];
  box.GetCorners(corners);
  for (const eng::Vec3& c : corners)
    if (!shape.ContainsPoint(c)) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Merging

namespace {

// One of these bits in objectFlags is enough to keep a box from merging: a value of 0x2 passes,
// 0x3 does not because 0x1 is in the mask.
constexpr uint32_t kUnmergeableFlags = 0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x200 | 0x800 | 0x1000 | 0x8000;

// The box axis of the largest half extent, turned by the box rotation, twice that half extent
// long.
eng::Vec3 LongAxis(const OrientedBox& box) {
  const eng::Vec3& e = box.GetExtents();
  // Ties go to the earlier axis: half extents (1,3,3) choose y and give a vector of length 6.
  const int axis = e.x >= e.y && e.x >= e.z ? 0 : (e.y >= e.z ? 1 : 2);
  const float h = axis == 0 ? e.x : (axis == 1 ? e.y : e.z);
  return box.GetRotation().Column(axis) * (2.0f * h);
}

struct MergeFrame {
  eng::Mat3 axes;  // columns
  eng::Vec3 halfExtents;
  eng::Vec3 centre;
};

// Chooses axes for the joint box from the long axes of the two boxes, then measures the sixteen
// corners along them. The result encloses both boxes, but is not necessarily the smallest box that
// does.
MergeFrame MergedFrame(const ECollisionBox& a, const ECollisionBox& b) {
  const eng::Vec3 la = LongAxis(a.GetBox()), lb = LongAxis(b.GetBox());
  const eng::Vec3 na = la.Normalized(), nb = lb.Normalized();
  MergeFrame frame;
  // Long axes within about 0.26 degrees count as parallel, in either direction. Their cross
  // product would be close to zero and give no dependable second axis, so the rotation of the box
  // with the longer axis is used; equal lengths take b's.
  if (std::fabs(na.Dot(nb)) > 0.99999f) {
    frame.axes = la.Length() <= lb.Length() ? b.GetBox().GetRotation() : a.GetBox().GetRotation();
  } else {
    const eng::Vec3 u = la.Length() >= lb.Length() ? na : nb;
    const eng::Vec3 v = la.Cross(lb).Normalized();
    // v is perpendicular to both long axes, so u, v and their cross product form a right-handed
    // set of perpendicular unit axes.
    frame.axes = eng::Mat3::FromColumns(u, v, u.Cross(v));
  }
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  eng::Vec3 corners[16];
  a.GetCorners(corners);
  b.GetCorners(corners + 8);
  for (const eng::Vec3& c : corners) {
    for (int i = 0; i < 3; ++i) {
      // The projection is a coordinate along the axis, measured from the world origin. Extremes of
      // 2 and 10 give a half extent of 4 and a middle of 6.
      const float d = frame.axes.Column(i).Dot(c);
      lo[i] = std::min(lo[i], d);
      hi[i] = std::max(hi[i], d);
    }
  }
  frame.halfExtents = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
  // The middles are coordinates in the new frame; multiplying by the axes turns them back into a
  // world position.
  frame.centre = frame.axes * eng::Vec3{(hi[0] + lo[0]) * 0.5f, (hi[1] + lo[1]) * 0.5f, (hi[2] + lo[2]) * 0.5f};
  return frame;
}

}  // namespace

bool ECollisionBox::IsMergeable(const ECollisionBox& box) {
  // Merge takes its pose from the owner, so a box without one is refused here, as is one that is
  // not static.
  if (box.mKind != kStatic || box.mOwner == -1) return false;
  const RouterWorld& world = GetRouterWorld();
  if ((world.GetActorKind(box.mOwner) & (AK_OBJECT | AK_HOUSE)) == 0) return false;
  const RouterObjectFacts facts = world.GetObjectFacts(box.mOwner);
  if ((facts.objectFlags & kUnmergeableFlags) != 0 || (facts.prototypeFlags & 0x4000) != 0) return false;
  if (facts.removed || (facts.hasFireObjects && !facts.stageClassesEqual)) return false;
  if (facts.groundObjectId != -1 || facts.hydrant) return false;
  // The comparison ignores case, and an object with a name of its own keeps its own box.
  return BLAnsiCompareNoCase(world.GetActorName(box.mOwner).GetText(), "unnamed") == 0;
}

float ECollisionBox::MergedMeasure(const ECollisionBox& a, const ECollisionBox& b, eng::Vec3& halfExtents,
                                   float* footprint) {
  const MergeFrame frame = MergedFrame(a, b);
  const eng::Vec3& h = frame.halfExtents;
  halfExtents = h;
  if (footprint != nullptr) {
    // The face index tells which axis is vertical, and the footprint is the product of the other
    // two sides. Half extents (4,1,2) with z vertical give 16. In the default case the footprint
    // is not written, so the caller must give it a value beforehand.
    switch (GetTopFaceIndex(frame.axes, 0.0f)) {
      case 1:
      case 3:
        *footprint = 4.0f * h.x * h.z;
        break;
      case 2:
      case 4:
        *footprint = 4.0f * h.y * h.z;
        break;
      case 0:
      case 5:
        *footprint = 4.0f * h.x * h.y;
        break;
      default:
        break;
    }
  }
  return 8.0f * h.x * h.y * h.z;
}

// Requires a to have an owner, as IsMergeable checks. Neither input is changed, and replacing them
// with the result is left to the caller.
ECollisionBox ECollisionBox::Merge(const ECollisionBox& a, const ECollisionBox& b) {
  const MergeFrame frame = MergedFrame(a, b);
  eng::Vec3 ownerPosition;
  eng::Mat3 ownerRotation;
  GetRouterWorld().GetPose(a.mOwner, ownerPosition, ownerRotation);
  const eng::Mat3 inverse = ownerRotation.Transposed();
  // The local offset and rotation are the inverse of what SetPoseFast applies, so setting the
  // owner's present pose again reproduces this same box.
  ECollisionBox merged(frame.halfExtents, frame.centre, frame.axes, inverse * (frame.centre - ownerPosition),
                       inverse * frame.axes, a.mOwner, false);
  // The constructor has already looked up the owner's class. These copies replace it, so values
  // that were set on a individually survive the merge.
  for (int c = 0; c < kColumnCount; ++c) merged.mTerrain[c] = a.mTerrain[c];
  merged.mTerrainClassName = a.mTerrainClassName;
  merged.UpdateKind();
  merged.Touch();
  merged.RebuildOutline();
  return merged;
}
