/*
 * Describes what a route should lead to: a point, a sphere, a set of points, an object, or an
 * object that must also be in sight. A target tells whether a pose has reached it and estimates
 * the distance still to go; the sphere and object kinds also offer a point to head for. Object
 * targets hold an identifier, a position and copies of collision boxes, and look the object up
 * again when they need it. Loading goes through CreateByKind, which makes an empty target of the
 * right type, and then SerializeFrom, which replaces its contents once the whole record has proved
 * valid.
 */
#include "game/routefinder/router_target.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/utility.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"

namespace {

// A pose must be within 10 degrees (exclusive) of a goal's heading.
constexpr float kHeadingTolerance = 0.17453294f;
// Height differences above this count ten times in the estimates (climbing is slow).
constexpr float kSteepHeight = 100.0f;
// The approach factor of the (object, tolerance, mode) form.
constexpr float kModeFactor = 0.75f;

// Left squared to save the root. The point targets compare it directly with their tolerance, so a
// tolerance of 25 admits poses up to 5 units away.
float GroundDistanceSquared(const eng::Vec4& a, const eng::Vec3& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

float Distance3D(const eng::Vec4& a, const eng::Vec4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The moving object's extent: its box height and radii (none without an object).
float BoxHeightOf(const EGenericObject* mover) {
  // Without a mover the height is 0, and the z rule then accepts just the goal's exact height.
  return mover != nullptr ? mover->GetBoxMax().z - mover->GetBoxMin().z : 0.0f;
}
float Radius2DOf(const EGenericObject* mover) { return mover != nullptr ? mover->GetRadius2D() : 0.0f; }
float RadiusOf(const EGenericObject* mover) { return mover != nullptr ? mover->GetRadius() : 0.0f; }
// Where the object's centre lies relative to its position.
eng::Vec3 CentreOffsetOf(const EGenericObject* object) {
  return object != nullptr ? Xyz(object->GetCenter()) - object->mPosition : eng::Vec3{};
}

// A goal point counts only within the moving object's box height above or below the pose.
bool PassesZRule(const eng::Vec4& goal, const ETransform& pose, float boxHeight) {
  // The limit itself still passes: with a box height of 2, a goal 2 above the pose counts and one
  // 2.1 above does not.
  return std::fabs(goal.z - pose.position.z) <= boxHeight;
}

// The pose's heading is less than 10 degrees off the goal's.
bool PassesHeadingRule(float goal, const ETransform& pose) {
  // Headings on either side of the half turn are close although their numbers are not. A goal of
  // 3.1 and a yaw of -3.1 differ by 6.2, which folds to about 0.083 and passes. The single fold
  // presumes angles no more than one full turn apart.
  float difference = std::fabs(goal - MatrixYawAngle(pose.rotation));
  if (difference > eng::kPi) difference = eng::kTwoPi - difference;
  return difference < kHeadingTolerance;
}

// The point rule of the estimates: the 3D distance, plus ten times a large height difference.
float PointEstimate(const eng::Vec4& goal, const eng::Vec4& from) {
  const float d = Distance3D(goal, from);
  const float dz = std::fabs(goal.z - from.z);
  // The penalty sets in at once and counts the whole height. Straight above the goal, a difference
  // of 100 costs 100, while 150 costs 150 + 1500 = 1650.
  return dz > kSteepHeight ? d + 10.0f * dz : d;
}

// The sphere rule: the distance to the sphere, never below 0.
float SphereEstimate(const eng::Vec4& centre, float radius, const eng::Vec4& from) {
  float d = Distance3D(centre, from) - radius;
  const float dz = std::fabs(centre.z - from.z);
  // A sphere that reaches far up or down needs no climb, hence the second condition. With radius
  // 80 a height of 150 is below 160 and costs 150 - 80 = 70; with radius 50 it costs 100 + 1500 =
  // 1600.
  if (dz > kSteepHeight && dz > 2.0f * radius) d += 10.0f * dz;
  // Inside the sphere the difference is negative, and the estimate has to stay usable as a
  // distance.
  return std::max(d, 0.0f);
}

bool AllFinite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Fails the archive with a message naming the record; false.
bool Refuse(BLArchive& archive, const char* what) {
  BLConsolePrintf("?%s", what);
  archive.SetFailed();
  return false;
}

// Counts of stored arrays: refused when negative; the arrays then grow as values arrive, so a
// count beyond the bytes left ends in a short read rather than a large allocation.
constexpr int32_t kReserveCap = 256;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Base

bool ERouterTarget::SerializeTo(BLArchive& archive) const {
  // The kind opens the record of a target, which is why the derived classes call this before
  // writing their own values.
  archive.WriteInt32(mKind);
  return !archive.HasFailed();
}

bool ERouterTarget::SerializeFrom(BLArchive& archive) { return ReadKind(archive); }

// The derived classes call this first when loading. A record of another kind has another layout,
// so nothing behind the number could be read sensibly.
bool ERouterTarget::ReadKind(BLArchive& archive) {
  int32_t kind = 0;
  if (archive.ReadInt32(kind) == 0) return false;
  if (kind != mKind) return Refuse(archive, "ERouterTarget::SerializeFrom: the record is of another kind");
  return true;
}

// The values given here are placeholders that SerializeFrom replaces. An unknown kind gives null,
// and the caller has to stop there because the length of such a record is unknown.
std::unique_ptr<ERouterTarget> ERouterTarget::CreateByKind(int32_t kind) {
  const eng::Vec4 origin{0.0f, 0.0f, 0.0f, 1.0f};
  switch (kind) {
    case kPoint:
      return std::make_unique<EPointTarget>(origin);
    case kRadius:
      return std::make_unique<ERadiusTarget>(origin, 0.0f);
    case kPointSet:
      return std::make_unique<EPointSetTarget>();
    case kObject:
      return std::unique_ptr<ERouterTarget>(new EObjectTarget(kObject));
    case kObjectSight:
      return std::unique_ptr<ERouterTarget>(new EObjectSightTarget());
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Point

EPointTarget::EPointTarget(const eng::Vec4& point) : ERouterTarget(kPoint), mPoint(point) {}

EPointTarget::EPointTarget(const eng::Vec4& point, float heading)
    : ERouterTarget(kPoint), mPoint(point), mHasHeading(true), mHeading(heading) {}

bool EPointTarget::SerializeTo(BLArchive& archive) const {
  ERouterTarget::SerializeTo(archive);
  archive.WriteVec3(Xyz(mPoint));
  archive.WriteBool(mHasHeading);
  archive.WriteFloat(mHeading);
  archive.WriteFloat(mTolerance);
  return !archive.HasFailed();
}

bool EPointTarget::SerializeFrom(BLArchive& archive) {
  if (!ReadKind(archive)) return false;
  eng::Vec3 point;
  bool hasHeading = false;
  float heading = 0.0f, tolerance = 0.0f;
  archive.ReadVec3(point);
  archive.ReadBool(hasHeading);
  archive.ReadFloat(heading);
  archive.ReadFloat(tolerance);
  // One check after the four reads is enough, since the values sit in locals and reach the members
  // further down.
  if (archive.HasFailed()) return false;
  if (!AllFinite({point.x, point.y, point.z, heading, tolerance}))
    return Refuse(archive, "EPointTarget::SerializeFrom: a value is not finite");
  mPoint = Point(point);
  mHasHeading = hasHeading;
  mHeading = heading;
  mTolerance = tolerance;
  return true;
}

std::unique_ptr<ERouterTarget> EPointTarget::Clone() const {
  auto clone = mHasHeading ? std::make_unique<EPointTarget>(mPoint, mHeading) : std::make_unique<EPointTarget>(mPoint);
  // The tolerance is not a constructor argument, so without this line the clone would fall back to
  // the default one.
  clone->SetTolerances(mTolerance);
  return clone;
}

// Height, heading and ground distance must all fit. The heading counts only for a target
// constructed or loaded with one.
bool EPointTarget::IsReached(const EGenericObject* mover, const ETransform& pose) const {
  if (!PassesZRule(mPoint, pose, BoxHeightOf(mover))) return false;
  if (mHasHeading && !PassesHeadingRule(mHeading, pose)) return false;
  return GroundDistanceSquared(mPoint, pose.position) <= mTolerance;
}

float EPointTarget::EstimateDistance(const eng::Vec4& point) const { return PointEstimate(mPoint, point); }

// ---------------------------------------------------------------------------------------------
// Radius

ERadiusTarget::ERadiusTarget(const eng::Vec4& centre, float radius)
    : ERouterTarget(kRadius), mCentre(centre), mRadius(radius) {}

bool ERadiusTarget::SerializeTo(BLArchive& archive) const {
  ERouterTarget::SerializeTo(archive);
  archive.WriteVec3(Xyz(mCentre));
  archive.WriteFloat(mRadius);
  return !archive.HasFailed();
}

bool ERadiusTarget::SerializeFrom(BLArchive& archive) {
  if (!ReadKind(archive)) return false;
  eng::Vec3 centre;
  float radius = 0.0f;
  archive.ReadVec3(centre);
  archive.ReadFloat(radius);
  if (archive.HasFailed()) return false;
  if (!AllFinite({centre.x, centre.y, centre.z, radius}))
    return Refuse(archive, "ERadiusTarget::SerializeFrom: a value is not finite");
  mCentre = Point(centre);
  mRadius = radius;
  return true;
}

std::unique_ptr<ERouterTarget> ERadiusTarget::Clone() const {
  return std::make_unique<ERadiusTarget>(mCentre, mRadius);
}

bool ERadiusTarget::IsReached(const EGenericObject* mover, const ETransform& pose) const {
  // Measured in 3D from centre to pose, so height counts here, unlike in the point targets. The
  // mover's ground radius widens the sphere, which means that touching it with the body is not yet
  // enough but overlapping it is.
  return Distance3D(mCentre, Point(pose.position)) < mRadius + Radius2DOf(mover);
}

float ERadiusTarget::EstimateDistance(const eng::Vec4& point) const {
  return SphereEstimate(mCentre, mRadius, point);
}

eng::Vec4 ERadiusTarget::GetApproachPoint(const eng::Vec4& start, float radius2D) const {
  if (mRadius == 0.0f) return Point(Xyz(mCentre));
  const float e = Distance3D(start, mCentre);
  // f is how far to go from the start towards the centre, stopping 0.8 of the radius plus the
  // mover's radius short of it. With e = 100, radius 20 and mover radius 4, f = 100 - 16 - 4 = 80,
  // which ends 20 from the centre. IsReached accepts less than 24 there, so the stop lies inside
  // with some room.
  const float f = e - 0.8f * mRadius - radius2D;
  // A start that is already this near gets the centre itself. The test on e also keeps the
  // division below from a zero distance.
  if (f <= 0.0f || e <= 0.0f) return Point(Xyz(mCentre));
  const eng::Vec3 s = Xyz(start);
  return Point(s - (s - Xyz(mCentre)) * (f / e));
}

// ---------------------------------------------------------------------------------------------
// Point set

EPointSetTarget::EPointSetTarget(const std::vector<eng::Vec4>& points)
    : ERouterTarget(kPointSet), mPoints(points), mTolerances(points.size(), kDefaultTolerance) {}

EPointSetTarget::EPointSetTarget(const std::vector<eng::Vec4>& points, const std::vector<float>& headings,
                                 const std::vector<bool>& flags)
    : ERouterTarget(kPointSet),
      mPoints(points),
      mHeadings(headings),
      mFlags(flags),
      mTolerances(points.size(), kDefaultTolerance) {}

const eng::Vec4& EPointSetTarget::GetPoint(int32_t index) const {
  // Static, because the function returns a reference that must outlive the call when the index is
  // out of range.
  static const eng::Vec4 kNone{0.0f, 0.0f, 0.0f, 1.0f};
  return index >= 0 && index < GetPointCount() ? mPoints[static_cast<size_t>(index)] : kNone;
}

void EPointSetTarget::SetPoint(int32_t index, const eng::Vec4& point) {
  if (index >= 0 && index < GetPointCount()) mPoints[static_cast<size_t>(index)] = point;
}

bool EPointSetTarget::UsesHeading(size_t index) const {
  // Headings and flags may be shorter than the points, so both sizes are checked before the flag
  // is read. A point without its own entry counts as having no heading.
  return !mHeadings.empty() && index < mHeadings.size() && index < mFlags.size() && mFlags[index];
}

bool EPointSetTarget::HasHeading(int32_t index) const {
  // Stricter than UsesHeading: the set must hold exactly as many headings as points before one is
  // reported.
  return index >= 0 && mHeadings.size() == mPoints.size() && UsesHeading(static_cast<size_t>(index));
}

float EPointSetTarget::GetHeading(int32_t index) const {
  // A result of 0 can be a real heading or a missing one; HasHeading tells them apart.
  return index >= 0 && static_cast<size_t>(index) < mHeadings.size() ? mHeadings[static_cast<size_t>(index)] : 0.0f;
}

void EPointSetTarget::SetTolerance(int32_t index, float tolerance) {
  if (index >= 0 && static_cast<size_t>(index) < mTolerances.size()) mTolerances[static_cast<size_t>(index)] = tolerance;
}

void EPointSetTarget::SetTolerances(float tolerance) { std::fill(mTolerances.begin(), mTolerances.end(), tolerance); }

float EPointSetTarget::GetTolerance(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < mTolerances.size() ? mTolerances[static_cast<size_t>(index)]
                                                                       : 0.0f;
}

bool EPointSetTarget::SerializeTo(BLArchive& archive) const {
  // Four arrays follow the kind, each behind its own count: points, headings, flags, tolerances.
  // SerializeFrom reads them in this same order.
  ERouterTarget::SerializeTo(archive);
  archive.WriteInt32(static_cast<int32_t>(mPoints.size()));
  for (const eng::Vec4& p : mPoints) archive.WriteVec3(Xyz(p));
  archive.WriteInt32(static_cast<int32_t>(mHeadings.size()));
  for (float h : mHeadings) archive.WriteFloat(h);
  archive.WriteInt32(static_cast<int32_t>(mFlags.size()));
  for (bool f : mFlags) archive.WriteBool(f);
  archive.WriteInt32(static_cast<int32_t>(mTolerances.size()));
  for (float t : mTolerances) archive.WriteFloat(t);
  return !archive.HasFailed();
}

bool EPointSetTarget::SerializeFrom(BLArchive& archive) {
  if (!ReadKind(archive)) return false;
  // Reads a count and that many values with `read`; false on a negative count or a short read.
  auto readArray = [&archive](auto& out, auto read) {
    int32_t count = 0;
    if (archive.ReadInt32(count) == 0) return false;
    if (count < 0) return Refuse(archive, "EPointSetTarget::SerializeFrom: a count is negative");
    // The reservation is limited to kReserveCap whatever the count says. A record that claims a
    // million values and holds ten reserves room for 256 and ends at the eleventh read.
    out.reserve(static_cast<size_t>(std::min(count, kReserveCap)));
    for (int32_t i = 0; i < count; ++i)
      if (!read(out)) return false;
    return true;
  };
  std::vector<eng::Vec4> points;
  std::vector<float> headings, tolerances;
  std::vector<bool> flags;
  auto readFloat = [&archive](std::vector<float>& out) {
    float v = 0.0f;
    if (archive.ReadFloat(v) == 0) return false;
    if (!std::isfinite(v)) return Refuse(archive, "EPointSetTarget::SerializeFrom: a value is not finite");
    out.push_back(v);
    return true;
  };
  // The && chain fixes the reading order to that of the record and stops at the first array that
  // fails. The heading and flag counts are not compared with the points, because UsesHeading
  // checks the bounds at each use.
  const bool ok = readArray(points,
                            [&archive](std::vector<eng::Vec4>& out) {
                              eng::Vec3 p;
                              if (archive.ReadVec3(p) == 0) return false;
                              if (!AllFinite({p.x, p.y, p.z}))
                                return Refuse(archive, "EPointSetTarget::SerializeFrom: a point is not finite");
                              out.push_back(Point(p));
                              return true;
                            }) &&
                  readArray(headings, readFloat) &&
                  readArray(flags,
                            [&archive](std::vector<bool>& out) {
                              bool f = false;
                              if (archive.ReadBool(f) == 0) return false;
                              out.push_back(f);
                              return true;
                            }) &&
                  readArray(tolerances, readFloat);
  if (!ok || archive.HasFailed()) return false;
  // Every point has its tolerance: a set without them would be tested against nothing.
  if (tolerances.size() != points.size())
    return Refuse(archive, "EPointSetTarget::SerializeFrom: the tolerance count differs from the point count");
  // Up to here only locals were filled, so a refused record leaves the set as it was.
  mPoints = std::move(points);
  mHeadings = std::move(headings);
  mFlags = std::move(flags);
  mTolerances = std::move(tolerances);
  return true;
}

std::unique_ptr<ERouterTarget> EPointSetTarget::Clone() const {
  // Flags mean nothing without headings, so a set that has no headings is cloned from its points
  // alone.
  auto clone = mHeadings.empty() ? std::make_unique<EPointSetTarget>(mPoints)
                                 : std::make_unique<EPointSetTarget>(mPoints, mHeadings, mFlags);
  // The constructors give the default tolerance to every point, so the real ones are copied over
  // one by one.
  for (int32_t i = 0; i < GetPointCount(); ++i) clone->SetTolerance(i, GetTolerance(i));
  return clone;
}

// One fitting point is enough, and it must satisfy height, heading and distance by itself: a pose
// near one point with the heading of another has not arrived.
bool EPointSetTarget::IsReached(const EGenericObject* mover, const ETransform& pose) const {
  const float height = BoxHeightOf(mover);
  for (size_t i = 0; i < mPoints.size(); ++i) {
    const eng::Vec4& p = mPoints[i];
    if (!PassesZRule(p, pose, height)) continue;
    if (UsesHeading(i) && !PassesHeadingRule(mHeadings[i], pose)) continue;
    if (i < mTolerances.size() && GroundDistanceSquared(p, pose.position) <= mTolerances[i]) return true;
  }
  return false;
}

float EPointSetTarget::EstimateDistance(const eng::Vec4& point) const {
  // The smallest estimate counts, as any of the points will do. An empty set returns 1e30, a goal
  // practically out of reach.
  float best = 1e30f;
  for (const eng::Vec4& p : mPoints) best = std::min(best, PointEstimate(p, point));
  return best;
}

// ---------------------------------------------------------------------------------------------
// Object

EObjectTarget::EObjectTarget(int32_t kind) : ERouterTarget(kind) {}

// Takes a snapshot: position and boxes are those of this moment and do not follow the object
// afterwards. Cloning constructs a new target from the live object and so brings them up to date.
EObjectTarget::EObjectTarget(int32_t kind, const EGenericObject& object, float tolerance, int32_t mode, float factor)
    : ERouterTarget(kind),
      mObjectId(object.mID),
      mPosition(Point(object.mPosition)),
      mTolerance(tolerance),
      mApproachMode(mode),
      mApproachFactor(factor) {
  // Copies of the boxes the route finder has for the object, areas left out; the goal test uses
  // these copies until the target is cloned again.
  if (const ERouteFinder* finder = ERouteFinder::Get()) {
    if (const ShapeList* shapes = finder->GetObjectShapes(&object)) {
      for (const auto& shape : *shapes) {
        // Shapes that are not boxes give null here and are passed over, like areas.
        const ECollisionBox* box = shape->AsBox();
        if (box != nullptr && shape->GetKind() != ECollisionObject::kArea) mBoxes.push_back(*box);
      }
    }
  }
  // Reached without a route finder, without shapes for the object, or when none of them qualified.
  // The small box at the object's position gives IsReached and GetApproachPoint something to
  // measure against.
  if (mBoxes.empty()) {
    const eng::Vec3 half{kFallbackHalfExtent, kFallbackHalfExtent, kFallbackHalfExtent};
    mBoxes.emplace_back(half, object.mPosition, eng::Mat3::Identity(), eng::Vec3{}, eng::Mat3::Identity(), object.mID,
                        false);
  }
}

EObjectTarget::EObjectTarget(const EGenericObject& object, float tolerance, float factor)
    : EObjectTarget(kObject, object, tolerance, 0, factor) {}

EObjectTarget::EObjectTarget(const EGenericObject& object, float tolerance, int32_t mode)
    : EObjectTarget(kObject, object, tolerance, mode, kModeFactor) {}

int32_t EObjectTarget::GetApproachMode(int32_t) const {
  // A mode outside 0 to 2, which a loaded record may contain, is reported as 0.
  return mApproachMode >= 0 && mApproachMode <= 2 ? mApproachMode : 0;
}

EGenericObject* EObjectTarget::GetObject() const {
  const EScene* scene = EScene::Get();
  // Looked up on each call, so an object that has left the scene yields null here instead of a
  // stale pointer.
  return scene != nullptr && mObjectId != -1 ? scene->FindGenericObject(mObjectId) : nullptr;
}

// Combines the stored position with the centre offset of the live object. If the object is gone
// the offset is zero and the stored position serves as the centre.
eng::Vec3 EObjectTarget::CentreOfObject() const { return Xyz(mPosition) + CentreOffsetOf(GetObject()); }

bool EObjectTarget::WriteObjectPart(BLArchive& archive) const {
  archive.WriteInt32(mObjectId);
  archive.WriteInt32(static_cast<int32_t>(mBoxes.size()));
  for (const ECollisionBox& box : mBoxes)
    if (!box.SerializeTo(archive)) return false;
  archive.WriteVec3(Xyz(mPosition));
  archive.WriteFloat(mTolerance);
  archive.WriteInt32(mApproachMode);
  archive.WriteFloat(mApproachFactor);
  return !archive.HasFailed();
}

// Fills a separate part instead of the members. The sight target reads one more value after it and
// can still refuse the record without having changed anything.
bool EObjectTarget::ReadObjectPart(BLArchive& archive, ObjectPart& out) {
  int32_t count = 0;
  if (archive.ReadInt32(out.objectId) == 0 || archive.ReadInt32(count) == 0) return false;
  if (count < 0) return Refuse(archive, "EObjectTarget::SerializeFrom: the box count is negative");
  out.boxes.reserve(static_cast<size_t>(std::min(count, kReserveCap)));
  for (int32_t i = 0; i < count; ++i) {
    // The box is created in place and then loaded. If that fails, the half-filled part stays with
    // the caller, who drops it.
    out.boxes.emplace_back();
    if (!out.boxes.back().SerializeFrom(archive)) {
      BLConsolePrintf("EObjectTarget::SerializeFrom failed (2)");
      archive.SetFailed();
      return false;
    }
  }
  eng::Vec3 position;
  archive.ReadVec3(position);
  archive.ReadFloat(out.tolerance);
  archive.ReadInt32(out.approachMode);
  archive.ReadFloat(out.approachFactor);
  if (archive.HasFailed()) return false;
  if (!AllFinite({position.x, position.y, position.z, out.tolerance, out.approachFactor}))
    return Refuse(archive, "EObjectTarget::SerializeFrom: a value is not finite");
  out.position = Point(position);
  return true;
}

// Cannot refuse anything, so it must be called last, after the complete record has been checked.
void EObjectTarget::TakeObjectPart(ObjectPart&& part) {
  mObjectId = part.objectId;
  mBoxes = std::move(part.boxes);
  mPosition = part.position;
  mTolerance = part.tolerance;
  mApproachMode = part.approachMode;
  mApproachFactor = part.approachFactor;
}

bool EObjectTarget::SerializeTo(BLArchive& archive) const {
  return ERouterTarget::SerializeTo(archive) && WriteObjectPart(archive);
}

bool EObjectTarget::SerializeFrom(BLArchive& archive) {
  ObjectPart part;
  if (!ReadKind(archive) || !ReadObjectPart(archive, part)) return false;
  TakeObjectPart(std::move(part));
  return true;
}

std::unique_ptr<ERouterTarget> EObjectTarget::Clone() const {
  const EGenericObject* object = GetObject();
  // The object is gone: there is nothing to aim at, and the search that wanted it fails.
  if (object == nullptr) return nullptr;
  // A mode other than 0 goes through the constructor that sets kModeFactor itself. Mode 0 passes
  // the stored factor on, so a factor chosen by the caller survives cloning.
  if (GetApproachMode(0) != 0) return std::make_unique<EObjectTarget>(*object, mTolerance, mApproachMode);
  return std::make_unique<EObjectTarget>(*object, mTolerance, mApproachFactor);
}

// Tries the boxes in turn, from the cheapest test to the dearest, and one box within reach is
// enough. The tolerance is a plain length here, not a squared one as in the point targets.
bool EObjectTarget::IsReached(const EGenericObject* mover, const ETransform& pose) const {
  if (mBoxes.empty()) return false;
  const float radius = RadiusOf(mover);
  const float radius2D = Radius2DOf(mover);
  for (const ECollisionBox& shape : mBoxes) {
    const OrientedBox& box = shape.GetBox();
    // The sphere test first: boxes out of reach cost no offset.
    if (!(radius + mTolerance + box.GetRadius() > (box.GetCentre() - pose.position).Length())) continue;
    // v leads from the box to the pose, so pose.position - v further down is the matching point on
    // the box.
    const eng::Vec3 v = box.GetOutsideOffset(pose.position);
    // Height is left out, as the sphere test has already limited it. With ground radius 3 and
    // tolerance 5, a gap of 7 is reached and one of 8 is not.
    const float h = std::sqrt(v.x * v.x + v.y * v.y);
    if (radius2D + mTolerance > h) return true;
    // Close in the box's reach but not by the radius: measure from the mover's own shapes.
    const ERouteFinder* finder = ERouteFinder::Get();
    eng::Vec3 offset;
    float distance = 0.0f;
    // The offset is required by the call but not used; the distance decides, and it must be below
    // the tolerance without adding a radius, since the mover's own shapes already include its
    // extent.
    if (finder != nullptr && finder->GetShapesDistance(mover, pose, pose.position - v, offset, &distance) &&
        mTolerance > distance)
      return true;
  }
  return false;
}

float EObjectTarget::EstimateDistance(const eng::Vec4& point) const {
  // Rough on purpose of speed: the target counts as a sphere of the tolerance's radius around the
  // stored position, and the boxes are not consulted.
  return SphereEstimate(mPosition, mTolerance, point);
}

eng::Vec4 EObjectTarget::GetApproachPoint(const eng::Vec4& start, float radius2D) const {
  const eng::Vec4 position = Point(Xyz(mPosition));
  // A tolerance of 0 asks for the object's very position, so there is no stopping short of it.
  if (mTolerance == 0.0f || mBoxes.empty()) return position;
  const eng::Vec3 s = Xyz(start);
  eng::Vec3 nearest;
  float best = std::numeric_limits<float>::infinity();
  for (const ECollisionBox& box : mBoxes) {
    const eng::Vec3 v = box.GetBox().GetOutsideOffset(s);
    const float length = v.Length();
    // The nearest box is picked by 3D length, while the step below is worked out from the ground
    // part of its offset.
    if (length < best) {
      best = length;
      nearest = v;
    }
  }
  const float g = std::sqrt(nearest.x * nearest.x + nearest.y * nearest.y);
  // f is the way to go along the ground before stopping short of the box. With g = 50, factor
  // 0.75, tolerance 20 and mover radius 5, f = 50 - 15 - 5 = 30 and the point lies 30/50 of the
  // way along the offset. The remaining gap of 20 is below the 25 that IsReached allows.
  const float f = g - mApproachFactor * mTolerance - radius2D;
  if (f <= 0.0f || g <= 0.0f) return position;
  // The whole offset is scaled, so the height changes in the same proportion as the ground
  // position.
  return Point(s - nearest * (f / g));
}

// ---------------------------------------------------------------------------------------------
// Object in sight

EObjectSightTarget::EObjectSightTarget(const EGenericObject& object, uint8_t column, float tolerance)
    : EObjectTarget(kObjectSight, object, tolerance, 0, kSightFactor), mColumn(column) {}

// With an explicit mode the approach factor is kModeFactor, in place of the kSightFactor used by
// the form without one.
EObjectSightTarget::EObjectSightTarget(const EGenericObject& object, uint8_t column, float tolerance, int32_t mode)
    : EObjectTarget(kObjectSight, object, tolerance, mode, kModeFactor), mColumn(column) {}

bool EObjectSightTarget::SerializeTo(BLArchive& archive) const {
  if (!EObjectTarget::SerializeTo(archive)) return false;
  // Written after the object part, so the two records are alike up to this byte except for their
  // kind.
  archive.WriteUInt8(mColumn);
  return !archive.HasFailed();
}

bool EObjectSightTarget::SerializeFrom(BLArchive& archive) {
  // Reads the parts itself instead of calling EObjectTarget::SerializeFrom, which would already
  // have replaced the members before the column could be checked.
  ObjectPart part;
  if (!ReadKind(archive) || !ReadObjectPart(archive, part)) return false;
  uint8_t column = 0;
  if (archive.ReadUInt8(column) == 0) return false;
  // The column indexes the shapes' terrain values.
  if (column >= ECollisionObject::kColumnCount)
    return Refuse(archive, "EObjectSightTarget::SerializeFrom: no such terrain column");
  TakeObjectPart(std::move(part));
  mColumn = column;
  return true;
}

std::unique_ptr<ERouterTarget> EObjectSightTarget::Clone() const {
  const EGenericObject* object = GetObject();
  // As with the plain object target, null tells the search that there is nothing left to aim at.
  if (object == nullptr) return nullptr;
  if (GetApproachMode(0) != 0) return std::make_unique<EObjectSightTarget>(*object, mColumn, mTolerance, mApproachMode);
  return std::make_unique<EObjectSightTarget>(*object, mColumn, mTolerance);
}

bool EObjectSightTarget::IsLineClear(const EGenericObject* mover, const eng::Vec3& from) const {
  const ERouteFinder* finder = ERouteFinder::Get();
  // Without a route finder there is nothing to test the line against, and it counts as clear.
  if (finder == nullptr) return true;
  // The line runs to the object's centre, not to the nearest point of its boxes, so an obstacle in
  // front of the centre blocks it even when an edge of the object is visible.
  return !finder->FindNearestIntersection(from, CentreOfObject(), mColumn, 0, kSightKindMask, nullptr, nullptr, mover,
                                          GetObject());
}

bool EObjectSightTarget::IsReached(const EGenericObject* mover, const ETransform& pose) const {
  // Being near enough is tested first, which spares the line query for poses that are out of
  // range.
  if (!EObjectTarget::IsReached(mover, pose)) return false;
  // Where the mover's centre will be at the pose.
  return IsLineClear(mover, pose.position + CentreOffsetOf(mover));
}

eng::Vec4 EObjectSightTarget::GetApproachPoint(const EGenericObject* mover, const eng::Vec4& start,
                                               float radius2D) const {
  const eng::Vec4 a = EObjectTarget::GetApproachPoint(start, radius2D);
  // The view is tested from where the mover's centre would be at the approach point. If it is
  // blocked, the stored position is returned, so the route leads on towards the object instead of
  // ending behind an obstacle.
  return IsLineClear(mover, Xyz(a) + CentreOffsetOf(mover)) ? a : Point(Xyz(mPosition));
}
