/*
 * Computes the push of a spherical force field, keeps its editor display in step with its values,
 * and stores it in map records and archives. A setter records an undo step and then changes its
 * value; where the value shapes the display it ends in Rebuild, which rewrites the meshes and the
 * box. Both readers collect the field's values in locals and commit them only once the record has
 * been read without failure, then rebuild too. The undo step keeps a second field as its snapshot
 * and swaps values with the live one through CopyFrom.
 */
#include "game/actors/force_field.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "baselib/archive.h"
#include "baselib/array.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "baselib/utility.h"
#include "engine/profiling.h"
#include "engine/render/line_queue.h"
#include "game/actors/force_common.h"
#include "game/actors/position_color_mesh.h"
#include "game/scene/actor_classes.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/game_running.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr uint8_t kFieldArrowColor[4] = {255, 255, 0, 64};
constexpr uint8_t kFieldSphereColor[4] = {200, 200, 255, 64};
constexpr int kArrowSegments = 10;
constexpr int kFieldCircleSegments = 20;
constexpr float kGroundCircleLift = 2.5f;
constexpr float kFieldCrossHalf = 30.0f;
// The record version that stores the name as wide text.
constexpr uint32_t kWideNameVersion = 257;

using forces::ReadFloat;
using forces::WriteFloat;

// Both makers return a new heap object, so whoever calls them through the class tables takes it
// over.
Actor* MakeEmptyForceField() { return new ForceField(); }
Actor* MakeSizedForceField(const eng::Vec4& position, float radius, float force) {
  return new ForceField(position, radius, force);
}


}  // namespace

// The arrow of a force: a cone of 10 segments along the direction, its tip `length` from the
// origin (the force volume's arrow too).
std::vector<eng::Vec3> ForceArrowCorners(const eng::Vec3& direction, float length) {
  // A zero vector has no direction to normalize. A default-constructed field, whose direction is
  // (0, 0, 0), takes the upward fallback.
  const eng::Vec3 unit = direction.LengthSquared() > 0.0f ? direction.Normalized() : eng::Vec3{0.0f, 0.0f, 1.0f};
  BLArray<eng::Vec3> cone;
  BuildConeTriangles(unit, length, kArrowSegments, cone);
  std::vector<eng::Vec3> out;
  for (int k = 0; k < cone.GetSize(); ++k) out.push_back(cone[k]);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Construction

ForceField::ForceField() : Actor(AK_FORCE_FIELD) {}

// Starts from the default constructor, so the type stays directional and the force type constant.
// The factor of 1 adds no extra weakening if a linear or quadratic force type is set later.
ForceField::ForceField(const eng::Vec4& position, float radius, float force) : ForceField() {
  mPosition = position;
  mRadius = radius;
  mDirection = eng::Vec4{0.0f, 0.0f, 1.0f, 1.0f};
  mForce = force;
  mForceFactor = 1.0f;
  Rebuild();
}

// The grid works with plain actor pointers, so the field has to leave it before its memory goes.
ForceField::~ForceField() {
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(this, true);
  ReleaseDisplay();
}

// The values are copied without a rebuild because the meshes come along as shared pointers.
// Afterwards both fields hold the same mesh objects, and a resource lives until its last holder
// lets go.
ForceField& ForceField::operator=(const ForceField& other) {
  if (this == &other) return *this;
  mName = other.mName;
  mNameChanged = other.mNameChanged;
  mHidden = other.mHidden;
  mBurning = other.mBurning;
  if (other.IsBoxEmpty()) {
    ClearBox();
  } else {
    SetBox(other.GetBoxMin(), other.GetBoxMax());
  }
  CopyFrom(other, false);
  mDisplay = other.mDisplay;
  mElapsed = other.mElapsed;
  mSphereMesh = other.mSphereMesh;
  mSphereObject = other.mSphereObject;
  mArrowMesh = other.mArrowMesh;
  mArrowObject = other.mArrowObject;
  mAffected = other.mAffected;
  mSecondList = other.mSecondList;
  return *this;
}

// Two makers are entered: the one for the actor kind takes no values, the other takes position,
// radius and force.
void ForceField::RegisterClass() {
  RegisterActorClass(AK_FORCE_FIELD, &MakeEmptyForceField);
  RegisterForceFieldMaker(&MakeSizedForceField);
}

// ---------------------------------------------------------------------------------------------
// The force

void ForceField::GetForceAt(const eng::Vec4& point, eng::Vec4& out) const {
  // The offset runs from the centre to the point, so a positive force pushes a radial field's
  // targets outwards and a negative one pulls them in.
  const eng::Vec3 offset = Xyz(point) - Xyz(mPosition);
  // The range test below is written as !(d <= mRadius) so that a distance or radius that is not a
  // number also ends as no push.
  const float d = offset.Length();
  // A field without reach, or the centre of a radial one (no way away from it), pushes nothing.
  if (!(d <= mRadius) || !(mRadius > 0.0f) || (mType != kDirectional && d == 0.0f)) {
    out.x = out.y = out.z = 0.0f;
    return;
  }
  // t runs from 0 at the centre to 1 at the rim, e runs the other way, and s slides from 1 at the
  // centre to mForceFactor at the rim. With radius 200, distance 50 and factor 0.5: t = 0.25, e =
  // 0.75 and s = 1 - 0.25 * 0.5 = 0.875.
  const float t = d / mRadius;
  const float e = 1.0f - t;
  const float s = 1.0f - t * (1.0f - mForceFactor);
  // With those numbers and a force of 8000, constant gives 8000, linear 8000 * 0.75 * 0.875 = 5250
  // and quadratic 3937.5. The factor plays no part in a constant field, and both falloffs reach 0
  // at the rim whatever the factor is.
  float strength = mForce;
  if (mForceType == kLinear) {
    strength = mForce * e * s;
  } else if (mForceType == kQuadratic) {
    strength = mForce * e * e * s;
  }
  // The division is sound because a radial field's centre has already returned above. The stored
  // direction is used at its own length, so a directional vector of length 2 doubles the push.
  const eng::Vec3 direction = mType == kDirectional ? Xyz(mDirection) : offset / d;
  const eng::Vec3 force = direction * strength;
  out = eng::Vec4{force.x, force.y, force.z, 1.0f};
}

// ---------------------------------------------------------------------------------------------
// Setters

void ForceField::RecordEdit(const char* name) {
  // Has to run before the setter assigns, since the step takes its snapshot of the field right
  // here. Without an editor, or while it records no undo, no step is made.
  SceneEditor& editor = GetSceneEditor();
  if (!editor.Exists() || !editor.RecordsUndo()) return;
  editor.AddUndoStep(std::make_unique<ForceFieldEditStep>(*this, name), true);
}

// The order matters: the snapshot needs the old position, and Rebuild reads the new one from the
// field.
void ForceField::SetPosition(const eng::Vec4& position) {
  RecordEdit("Position");
  mPosition = position;
  Rebuild();
}
void ForceField::SetRadius(float radius) {
  RecordEdit("Radius");
  mRadius = radius;
  Rebuild();
}
void ForceField::SetType(int32_t type) {
  RecordEdit("Type");
  mType = type;
}
void ForceField::SetDirection(const eng::Vec4& direction) {
  RecordEdit("Direction");
  mDirection = direction;
  Rebuild();
}
void ForceField::SetDirectionVariation(float variation) {
  RecordEdit("Direction Variation");
  mDirectionVariation = variation;
}
void ForceField::SetForce(float force) {
  RecordEdit("Force");
  mForce = force;
  Rebuild();
}
void ForceField::SetForceVariation(float variation) {
  RecordEdit("Force Variation");
  mForceVariation = variation;
}
void ForceField::SetForceType(int32_t forceType) {
  RecordEdit("Force Type");
  mForceType = forceType;
}
// Scales the two falloffs towards the rim. A factor of 1 leaves the plain curve; 0 makes s equal
// to e, so that a linear field falls off like a quadratic one with factor 1.
void ForceField::SetForceFactor(float factor) {
  RecordEdit("Force Factor");
  mForceFactor = factor;
}
// Counted in calls of Tick, with 0 for a field that does not expire. A duration of 3 still holds
// after three ticks and is over at the fourth.
void ForceField::SetDuration(uint32_t duration) {
  RecordEdit("Duration");
  mDuration = duration;
}
void ForceField::SetForceVolumeName(const BLWString& name) {
  RecordEdit("ForceVolume");
  mForceVolumeName = name;
}

// Assigns the fields directly instead of through the setters, so an undo does not record new
// steps. A value added to the field has to be added here as well, or undo and assignment would
// lose it.
void ForceField::CopyFrom(const ForceField& other, bool rebuild) {
  mPosition = other.mPosition;
  mRadius = other.mRadius;
  mType = other.mType;
  mDirection = other.mDirection;
  mDirectionVariation = other.mDirectionVariation;
  mForce = other.mForce;
  mForceVariation = other.mForceVariation;
  mForceType = other.mForceType;
  mForceFactor = other.mForceFactor;
  mDuration = other.mDuration;
  mForceVolumeName = other.mForceVolumeName;
  if (rebuild) Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Display

void ForceField::ReleaseDisplay() {
  // Each object is let go before the mesh it draws.
  mArrowObject.reset();
  mArrowMesh.reset();
  mSphereObject.reset();
  mSphereMesh.reset();
}

// The flag is set first because Rebuild returns at once while it is off.
void ForceField::SetDisplay(bool display) {
  mDisplay = display;
  if (display) {
    Rebuild();
    return;
  }
  ReleaseDisplay();
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(this, true);
}

void ForceField::Rebuild() {
  if (!mDisplay || IsGameRunning()) return;
  const eng::Vec3 position = Xyz(mPosition);
  // The arrow: a cone along the direction, as long as the force; shown for directional fields.
  if (mArrowMesh == nullptr) mArrowMesh = MakePositionColorMesh("<ForceFieldArrow>", 0);
  // The corners lie around the origin and the object carries the position, so a move needs no new
  // corners. The direction is normalized for the cone, which leaves its length to the force alone:
  // a force of 1500 gives an arrow 1500 units long.
  WritePositionColorTriangles(*mArrowMesh, ForceArrowCorners(Xyz(mDirection), mForce), kFieldArrowColor);
  if (mArrowObject == nullptr) mArrowObject = std::make_shared<eng::MeshBufferObject>(mArrowMesh, position);
  mArrowObject->SetPosition(position);
  // A radial field's arrow is kept up to date as well and merely hidden by the empty mask.
  mArrowObject->SetVisibleBitmask(mType == kDirectional ? 0xFFFFFFFFu : 0u);
  // The sphere of the radius.
  if (mSphereMesh == nullptr) mSphereMesh = MakePositionColorMesh("<ForceFieldSphere>", kSphereVertices);
  WritePositionColorTriangles(*mSphereMesh, PositionColorSphere(mRadius), kFieldSphereColor);
  if (mSphereObject == nullptr) mSphereObject = std::make_shared<eng::MeshBufferObject>(mSphereMesh, position);
  mSphereObject->SetPosition(position);
  mSphereObject->SetVisibleBitmask(0xFFFFFFFFu);
  // The box of the sphere; re-filed in the grid when it left its cells.
  ClearBox();
  ExtendBoxByVector(position);
  const eng::Vec3 half{mRadius, mRadius, mRadius};
  // The box is the cube around the sphere: centre (100, 0, 0) and radius 50 give (50, -50, -50) to
  // (150, 50, 50). It is set before the grid is touched, so that AddObject meets the new bounds.
  SetBox(position - half, position + half);
  SceneGrid* grid = Actor::GetSceneGrid();
  // AddObject runs only after RemoveObject answered true, so a rebuild renews an entry and does
  // not make a first one.
  if (grid != nullptr && grid->RemoveObject(this, false)) grid->AddObject(this);
}

// ---------------------------------------------------------------------------------------------
// Objects in reach and the editor's lines

void ForceField::CollectObjects() {
  // Cleared before the early returns, so that a missing grid or a search without result leaves no
  // pointers from the last call. The list does not own its actors and goes stale when one is
  // destroyed.
  mAffected.clear();
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr) return;
  const float x = mPosition.x, y = mPosition.y, z = mPosition.z, r = mRadius;
  if (!grid->FindObjects(x, y, z, r, AK_OBJECT | AK_VEHICLE | AK_PERSON)) return;
  // The results are walked in place in the grid, with the flag raised for the length of the loop.
  // A way out added to the loop must still reach the line that lowers it.
  grid->mResultsInUse = true;
  for (Actor* actor : grid->GetResults()) {
    const eng::Vec3& lo = actor->GetBoxMin();
    const eng::Vec3& hi = actor->GetBoxMax();
    // Drops boxes that miss the cube around the sphere on some axis: with x = 0 and r = 50, a box
    // starting at x = 60 is out.
    if (lo.x > x + r || x - r > hi.x || lo.y > y + r || y - r > hi.y || lo.z > z + r || z - r > hi.z) continue;
    // Each of these three tests takes a box that spans the centre on two axes and comes within r
    // on the third. With the centre at the origin and r = 50, a box from x 40 to 80 and from -100
    // to 100 in y and z is taken by the first, although its corners are all more than 140 away.
    bool taken = lo.x < x + r && x - r < hi.x && lo.y < y && y < hi.y && lo.z < z && z < hi.z;
    taken = taken || (lo.x < x && x < hi.x && lo.y < y + r && hi.y > y - r && lo.z < z && z < hi.z);
    taken = taken || (lo.x < x && x < hi.x && lo.y < y && y < hi.y && lo.z < z + r && hi.z > z - r);
    // Otherwise one corner inside the sphere is enough. The bits of the counter choose the low or
    // high side per axis: corner 5 is (hi.x, lo.y, hi.z).
    for (int corner = 0; !taken && corner < 8; ++corner) {
      const eng::Vec3 c{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z};
      taken = (c - eng::Vec3{x, y, z}).Length() < r;
    }
    if (taken) mAffected.push_back(actor);
  }
  grid->mResultsInUse = false;
}

void ForceField::DrawEditor() const {
  eng::LineQueue& lines = eng::GetLineQueue();
  SceneGrid* grid = Actor::GetSceneGrid();
  // Without a grid a point keeps its own height, so the lines can still be drawn.
  auto ground = [grid](float px, float py, float pz) {
    return eng::Vec3{px, py, grid != nullptr ? grid->GetGroundHeight({px, py, pz}) : pz};
  };
  const eng::Vec3 centre = ground(mPosition.x, mPosition.y, mPosition.z);
  for (int i = 0; i < kFieldCircleSegments; ++i) {
    // The 20 segments are 18 degrees each, and at(20) comes round to at(0), which closes the ring.
    // Every corner asks for its own ground height, so the ring follows slopes.
    auto at = [&](int k) {
      const float a = static_cast<float>(k) * 2.0f * std::numbers::pi_v<float> / kFieldCircleSegments;
      // The ring hugs the ground a little above it, so that the ground does not hide it.
      return ground(mPosition.x + std::cos(a) * mRadius, mPosition.y + std::sin(a) * mRadius, mPosition.z) +
             eng::Vec3{0.0f, 0.0f, kGroundCircleLift};
    };
    lines.Add(at(i), at(i + 1), eng::kYellow);
  }
  if (mType == kDirectional) {
    // From (0, 0, 0) along (1, 0, 0) a force of 1500 ends at (1500, 0, 0); that point is then set
    // on the ground like the centre.
    const eng::Vec3 end = Xyz(mPosition) + Xyz(mDirection) * mForce;
    lines.Add(centre, ground(end.x, end.y, end.z), eng::kYellow);
  }
  const eng::Vec3 p = Xyz(mPosition);
  // Unlike the ring, the cross stays at the stored height, which shows how far the centre is from
  // the ground.
  lines.Add(p - eng::Vec3{kFieldCrossHalf, 0, 0}, p + eng::Vec3{kFieldCrossHalf, 0, 0}, eng::kWhite);
  lines.Add(p - eng::Vec3{0, kFieldCrossHalf, 0}, p + eng::Vec3{0, kFieldCrossHalf, 0}, eng::kWhite);
  lines.Add(p - eng::Vec3{0, 0, kFieldCrossHalf}, p + eng::Vec3{0, 0, kFieldCrossHalf}, eng::kWhite);
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool ForceField::WriteToStream(BLFile* file) {
  // After the base record come the version and the values, in the order ReadFromStream takes them,
  // so the two must change together. The chain stops at the first failure, a float that is not
  // finite included, and what was written before it stays in the file.
  if (!Actor::WriteToStream(file)) return false;
  return WriteStreamUInt32(file, RecordVersion::kForceField) && WriteStreamVector(file, Xyz(mPosition)) &&
         WriteFloat(file, mRadius) && WriteStreamUInt32(file, static_cast<uint32_t>(mType)) &&
         WriteStreamVector(file, Xyz(mDirection)) && WriteFloat(file, mDirectionVariation) &&
         WriteFloat(file, mForce) && WriteFloat(file, mForceVariation) &&
         WriteStreamUInt32(file, static_cast<uint32_t>(mForceType)) && WriteFloat(file, mForceFactor) &&
         WriteStreamUInt32(file, mDuration) && WriteStreamWString(file, mForceVolumeName);
}

bool ForceField::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("ForceField");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  // A newer version is refused because its layout is unknown here; older ones pass and are told
  // apart at the name.
  if (!ReadStreamUInt32(file, version) || version > RecordVersion::kForceField) return false;
  eng::Vec3 position, direction;
  float radius = 0.0f, directionVariation = 0.0f, force = 0.0f, forceVariation = 0.0f, factor = 0.0f;
  uint32_t type = 0, forceType = 0, duration = 0;
  BLWString name;
  bool ok = ReadStreamVector(file, position) && ReadFloat(file, radius) && ReadStreamUInt32(file, type) &&
            ReadStreamVector(file, direction) && ReadFloat(file, directionVariation) && ReadFloat(file, force) &&
            ReadFloat(file, forceVariation) && ReadStreamUInt32(file, forceType) && ReadFloat(file, factor) &&
            ReadStreamUInt32(file, duration);
  // The narrow text of an older record is widened at once, so the rest of the class deals with one
  // form of the name.
  if (ok && version >= kWideNameVersion) {
    ok = ReadStreamWString(file, name);
  } else if (ok) {
    BLString narrow;
    ok = ReadStreamString(file, narrow);
    name = narrow.ToWide();
  }
  // The field's own values are still untouched here; only the base class has read its part.
  if (!ok) return false;
  mPosition = Point(position);
  mRadius = radius;
  mType = static_cast<int32_t>(type);
  mDirection = Point(direction);
  mDirectionVariation = directionVariation;
  mForce = force;
  mForceVariation = forceVariation;
  mForceType = static_cast<int32_t>(forceType);
  mForceFactor = factor;
  mDuration = duration;
  mForceVolumeName = name;
  Rebuild();
  return true;
}

// Unlike the map record, the archive also keeps the display flag and the elapsed ticks, so a
// restored field goes on with what was left of its duration. The writes are not checked one by
// one; the archive's failure state answers for all of them at the end.
bool ForceField::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  archive.WriteVec3(Xyz(mPosition));
  archive.WriteFloat(mRadius);
  archive.WriteInt32(mType);
  archive.WriteVec3(Xyz(mDirection));
  archive.WriteFloat(mDirectionVariation);
  archive.WriteFloat(mForce);
  archive.WriteFloat(mForceVariation);
  archive.WriteInt32(mForceType);
  archive.WriteFloat(mForceFactor);
  archive.WriteUInt32(mDuration);
  archive.WriteWString(mForceVolumeName);
  archive.WriteBool(mDisplay);
  archive.WriteUInt32(mElapsed);
  return !archive.HasFailed();
}

bool ForceField::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  eng::Vec3 position, direction;
  float radius = 0.0f, directionVariation = 0.0f, force = 0.0f, forceVariation = 0.0f, factor = 0.0f;
  int32_t type = 0, forceType = 0;
  uint32_t duration = 0, elapsed = 0;
  BLWString name;
  bool display = true;
  // The reads must follow the order of SerializeTo exactly. Their results are not looked at until
  // HasFailed has been asked.
  archive.ReadVec3(position);
  archive.ReadFloat(radius);
  archive.ReadInt32(type);
  archive.ReadVec3(direction);
  archive.ReadFloat(directionVariation);
  archive.ReadFloat(force);
  archive.ReadFloat(forceVariation);
  archive.ReadInt32(forceType);
  archive.ReadFloat(factor);
  archive.ReadUInt32(duration);
  archive.ReadWString(name);
  archive.ReadBool(display);
  archive.ReadUInt32(elapsed);
  if (archive.HasFailed()) return false;
  // The map record's float helper refuses such values itself; archive floats are tested here. A
  // radius or position that is not finite would otherwise reach the box and the grid through
  // Rebuild.
  const bool finite = std::isfinite(radius) && std::isfinite(directionVariation) && std::isfinite(force) &&
                      std::isfinite(forceVariation) && std::isfinite(factor) && std::isfinite(position.x) &&
                      std::isfinite(position.y) && std::isfinite(position.z) && std::isfinite(direction.x) &&
                      std::isfinite(direction.y) && std::isfinite(direction.z);
  if (!finite) {
    archive.SetFailed();
    return false;
  }
  mPosition = Point(position);
  mRadius = radius;
  mType = type;
  mDirection = Point(direction);
  mDirectionVariation = directionVariation;
  mForce = force;
  mForceVariation = forceVariation;
  mForceType = forceType;
  mForceFactor = factor;
  mDuration = duration;
  mForceVolumeName = name;
  mDisplay = display;
  mElapsed = elapsed;
  Rebuild();
  return true;
}

// ---------------------------------------------------------------------------------------------
// The edit step

BLString ForceFieldEditStep::MakeLabel(const char* name) { return forces::EditLabel("ForceField", name); }

// The snapshot is a complete field used for its values alone; copying without a rebuild gives it
// no meshes. The step points at the live field, which therefore has to exist whenever Undo or Redo
// runs.
ForceFieldEditStep::ForceFieldEditStep(ForceField& field, const char* name)
    : UndoStep(MakeLabel(name)), mField(&field), mSnapshot(std::make_unique<ForceField>()) {
  mSnapshot->CopyFrom(field, false);
}

// Swaps the two sets of values through a temporary. After a radius edit from 100 to 200 the
// snapshot holds 100; the first call gives the field 100 and the snapshot 200, and the next call
// turns that round, which is why Redo can be the same call. Only the live field rebuilds.
bool ForceFieldEditStep::Undo() {
  ForceField current;
  current.CopyFrom(*mField, false);
  mField->CopyFrom(*mSnapshot, true);
  mSnapshot->CopyFrom(current, false);
  return true;
}
