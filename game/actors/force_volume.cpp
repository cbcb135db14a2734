/*
 * Maintains a volume made of a polygon outline raised by a height, with one force direction, and
 * finds the actors whose boxes touch it. Rebuild renews the meshes, the box and the grid entry,
 * but only when the polygon's change count differs from the count last seen; code that changes
 * another displayed value sets the seen count to -1 to bring that about. CollectObjects and
 * DrawEditor compare the counts first, so an outline edited directly is noticed there. Undo steps
 * swap values with a snapshot volume.
 */
#include "game/actors/force_volume.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "baselib/geometry.h"
#include "baselib/array.h"
#include "baselib/mapstream.h"
#include "baselib/utility.h"
#include "engine/profiling.h"
#include "engine/render/line_queue.h"
#include "game/actors/force_common.h"
#include "game/actors/force_field.h"
#include "game/actors/position_color_mesh.h"
#include "game/actors/zone_prism.h"
#include "game/scene/actor_classes.h"
#include "game/scene/game_running.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr uint8_t kVolumeArrowColor[4] = {255, 255, 0, 64};
constexpr uint8_t kVolumePrismColor[4] = {200, 200, 255, 64};

using forces::ReadFloat;
using forces::WriteFloat;

Actor* MakeEmptyForceVolume() { return new ForceVolume(); }

}  // namespace

// The new polygon's count is taken as seen, so an empty volume builds nothing until its outline
// changes.
ForceVolume::ForceVolume() : Actor(AK_FORCE_VOLUME), mPolygon(std::make_unique<Polygon>()) {
  mChangeCountSeen = mPolygon->mChangeCount;
}

ForceVolume::~ForceVolume() {
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(this, true);
  ReleaseDisplay();
}

void ForceVolume::RegisterClass() { RegisterActorClass(AK_FORCE_VOLUME, &MakeEmptyForceVolume); }

void ForceVolume::ReleaseDisplay() {
  mArrowObject.reset();
  mArrowMesh.reset();
  mPrismObject.reset();
  mPrismMesh.reset();
}

// ---------------------------------------------------------------------------------------------
// Display

void ForceVolume::Rebuild() {
  // The seen count is taken over only past this test, so a change met in a running game stays
  // pending.
  if (IsGameRunning() || mPolygon->mChangeCount == mChangeCountSeen) return;
  mChangeCountSeen = mPolygon->mChangeCount;
  SceneGrid* grid = Actor::GetSceneGrid();
  const std::vector<eng::Vec3> points = PointPositions(*mPolygon);
  // Fewer than three points enclose no area, so the volume then gives up its meshes and its place
  // in the grid, just as with the display off.
  if (points.size() <= 2 || !mDisplay) {
    ReleaseDisplay();
    if (grid != nullptr) grid->RemoveObject(this, true);
    return;
  }
  // The arrow at the outline's centre, as long as the force.
  if (mArrowMesh == nullptr) mArrowMesh = MakePositionColorMesh("<ForceVolumeArrow>", 0);
  WritePositionColorTriangles(*mArrowMesh, ForceArrowCorners(Xyz(mDirection), mForce), kVolumeArrowColor);
  if (mArrowObject == nullptr) mArrowObject = std::make_unique<eng::MeshBufferObject>(mArrowMesh, mPolygon->GetCenter());
  mArrowObject->SetPosition(mPolygon->GetCenter());
  mArrowObject->SetVisibleBitmask(0xFFFFFFFFu);

  // The prism: top cap, bottom cap (turned over), then the walls counter-clockwise.
  BLGrowArray<eng::Vec3> triangles;
  // Every three entries form one triangle at the outline's own height. A square outline gives 2
  // triangles, so the caps take 2 * 2 * 3 = 12 corners and the four walls 4 * 2 * 3 = 24, 36 in
  // all.
  TriangulatePolygon(points.data(), static_cast<int>(points.size()), triangles);
  const eng::Vec3 up{0.0f, 0.0f, mHeight};
  std::vector<eng::Vec3> corners;
  const int t = triangles.GetSize() / 3;
  for (int k = 0; k < t; ++k)
    corners.insert(corners.end(), {triangles[3 * k] + up, triangles[3 * k + 1] + up, triangles[3 * k + 2] + up});
  // Exchanging the last two corners reverses the winding, so this cap faces down while the other
  // faces up.
  for (int k = 0; k < t; ++k) corners.insert(corners.end(), {triangles[3 * k], triangles[3 * k + 2], triangles[3 * k + 1]});
  std::vector<eng::Vec3> ring = points;
  // The walls take their winding from the order of the ring, so a clockwise outline is reversed,
  // in a copy.
  if (!mPolygon->IsCounterClockwise()) std::reverse(ring.begin(), ring.end());
  const size_t n = ring.size();
  // Each edge gives two triangles that share the diagonal from ring[k] to the raised next corner;
  // the modulo joins the last point to the first.
  for (size_t k = 0; k < n; ++k) corners.insert(corners.end(), {ring[k] + up, ring[k], ring[(k + 1) % n] + up});
  for (size_t k = 0; k < n; ++k) corners.insert(corners.end(), {ring[(k + 1) % n] + up, ring[k], ring[(k + 1) % n]});
  if (mPrismMesh == nullptr) mPrismMesh = MakePositionColorMesh("<ForceVolumePrism>", 0);
  WritePositionColorTriangles(*mPrismMesh, corners, kVolumePrismColor);
  if (mPrismObject == nullptr) mPrismObject = std::make_unique<eng::MeshBufferObject>(mPrismMesh, Xyz(mPosition));
  mPrismObject->SetPosition(Xyz(mPosition));
  mPrismObject->SetVisibleBitmask(0xFFFFFFFFu);

  // The box takes in floor and lid: points at z 10 with height 50 span z 10 to 60. It has to be
  // complete before the grid entry is renewed below.
  ClearBox();
  for (const eng::Vec3& p : points) {
    ExtendBoxByVector(p);
    ExtendBoxByVector(p + up);
  }
  if (grid != nullptr && grid->RemoveObject(this, false)) grid->AddObject(this);
}

void ForceVolume::CollectObjects() {
  mAffected.clear();
  // The search and the finer test below both use the box, so a changed outline has to reach it
  // first. In a running game the call does nothing.
  if (mPolygon->mChangeCount != mChangeCountSeen) Rebuild();
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr || IsBoxEmpty() || !grid->FindObjectsNearObject(this, 0.0f, AK_OBJECT | AK_VEHICLE | AK_PERSON))
    return;
  // The grid search is the coarse pass; each hit is then tested against the outline itself. The
  // flag stays up while the grid's own result list is being walked.
  grid->mResultsInUse = true;
  for (Actor* actor : grid->GetResults())
    if (ZoneTouchesBox(*mPolygon, GetBoxMin(), GetBoxMax(), actor->GetBoxMin(), actor->GetBoxMax(),
                       ZoneEdgeTest::Segments))
      mAffected.push_back(actor);
  grid->mResultsInUse = false;
}

void ForceVolume::DrawEditor() {
  if (IsGameRunning()) return;
  if (mPolygon->mChangeCount != mChangeCountSeen) Rebuild();
  if (!mDisplay) return;
  const std::vector<eng::Vec3> points = PointPositions(*mPolygon);
  // Two points are enough here, and their one edge is then drawn there and back.
  if (points.size() < 2) return;
  eng::LineQueue& lines = eng::GetLineQueue();
  for (size_t k = 0; k < points.size(); ++k) {
    const eng::Vec3& a = points[k];
    const eng::Vec3& b = points[(k + 1) % points.size()];
    // The lines keep 1 unit below the floor and above the lid, so they do not coincide with the
    // prism's faces. At height 100 an upright runs from -1 to 101 relative to its corner.
    const eng::Vec3 below{0.0f, 0.0f, -1.0f};
    const eng::Vec3 above{0.0f, 0.0f, mHeight + 1.0f};
    lines.Add(a + below, b + below, eng::kWhite, 1.0f);
    lines.Add(a + above, b + above, eng::kWhite, 2.0f);
    lines.Add(a + below, a + above, eng::kWhite, 2.0f);
  }
}

void ForceVolume::CopyFrom(const ForceVolume& other, bool rebuild) {
  mPosition = other.mPosition;
  // The polygon object itself stays and only takes over the other's contents, so each volume keeps
  // sole ownership of its outline.
  mPolygon->CopyFrom(*other.mPolygon);
  mPolygon->mBoundsMin = other.mPolygon->mBoundsMin;
  mPolygon->mBoundsMax = other.mPolygon->mBoundsMax;
  mHeight = other.mHeight;
  mDirection = other.mDirection;
  mForce = other.mForce;
  if (rebuild) {
    // Height, direction or force may differ even where the outline does not, so the rebuild is
    // forced.
    mChangeCountSeen = -1;
    Rebuild();
  }
}

// ---------------------------------------------------------------------------------------------
// Setters

void ForceVolume::RecordEdit(const char* name) {
  // The step copies the volume as it is now, so setters call this before they change anything.
  SceneEditor& editor = GetSceneEditor();
  if (!editor.Exists() || !editor.RecordsUndo()) return;
  editor.AddUndoStep(std::make_unique<ForceVolumeEditStep>(*this, name), true);
}

void ForceVolume::SetPosition(const eng::Vec4& position) {
  RecordEdit("Position");
  mPosition = position;
  // The prism's corners do not depend on the position, so moving its object is enough. The arrow
  // and the box follow the outline instead.
  if (mPrismObject != nullptr) mPrismObject->SetPosition(Xyz(mPosition));
}

void ForceVolume::SetPolygon(const Polygon& polygon) {
  RecordEdit("Polygon");
  // No reset of the seen count here: Rebuild goes by the polygon's own change count.
  mPolygon->CopyFrom(polygon);
  Rebuild();
}

void ForceVolume::SetHeight(float height) {
  RecordEdit("Height");
  mHeight = height;
  // The outline has not changed, so without this Rebuild would return at once and the prism would
  // keep its old height.
  mChangeCountSeen = -1;
  Rebuild();
}

void ForceVolume::SetDirection(const eng::Vec4& direction) {
  RecordEdit("Direction");
  const eng::Vec3 d = Xyz(direction);
  // A zero direction has no way to point: the one there was stays.
  if (!(d.Length() > 0.0f) || !std::isfinite(d.Length())) return;
  // Stored at length 1, so the vector's length carries no strength: (0, 3, 4) becomes (0, 0.6,
  // 0.8).
  mDirection = Point(d.Normalized());
  // The arrow turns at the next DrawEditor or CollectObjects, which rebuild when the counts
  // differ.
  mChangeCountSeen = -1;
}

void ForceVolume::SetForce(float force) {
  RecordEdit("Force");
  mForce = force;
  mChangeCountSeen = -1;
  Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool ForceVolume::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  // The polygon writes a record of its own between the position and the height, and the reader has
  // to take it at the same place.
  return WriteStreamUInt32(file, RecordVersion::kForceVolume) && WriteStreamVector(file, Xyz(mPosition)) &&
         mPolygon->WriteToStream(file) && WriteFloat(file, mHeight) && WriteStreamVector(file, Xyz(mDirection)) &&
         WriteFloat(file, mForce);
}

bool ForceVolume::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("ForceVolume");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version) || version > RecordVersion::kForceVolume) return false;
  eng::Vec3 position, direction;
  if (!ReadStreamVector(file, position)) return false;
  // A damaged outline does not stop the read: the volume keeps what the polygon kept.
  auto polygon = std::make_unique<Polygon>();
  // The outline is read into a scratch polygon with undo recording off, so a failed read does not
  // reach mPolygon.
  polygon->mRecordUndo = false;
  if (polygon->ReadFromStream(file)) mPolygon->CopyFrom(*polygon);
  float height = mHeight, force = mForce;
  if (!ReadFloat(file, height) || !ReadStreamVector(file, direction) || !ReadFloat(file, force)) return false;
  mPosition = Point(position);
  mHeight = height;
  mDirection = Point(direction);
  mForce = force;
  mChangeCountSeen = -1;
  Rebuild();
  return true;
}

bool ForceVolume::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  // The order differs from the map record: the polygon comes before the position, and the display
  // flag is added at the end.
  if (!mPolygon->SerializeTo(archive)) return false;
  archive.WriteVec3(Xyz(mPosition));
  archive.WriteFloat(mHeight);
  archive.WriteVec3(Xyz(mDirection));
  archive.WriteFloat(mForce);
  archive.WriteBool(mDisplay);
  return !archive.HasFailed();
}

bool ForceVolume::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  if (!mPolygon->SerializeFrom(archive)) return false;
  mChangeCountSeen = mPolygon->mChangeCount;
  eng::Vec3 position, direction;
  float height = 0.0f, force = 0.0f;
  bool display = true;
  archive.ReadVec3(position);
  archive.ReadFloat(height);
  archive.ReadVec3(direction);
  archive.ReadFloat(force);
  archive.ReadBool(display);
  if (archive.HasFailed()) return false;
  // Refused before the values below are assigned; marking the archive as failed lets its other
  // users see it too.
  if (!std::isfinite(height) || !std::isfinite(force)) {
    archive.SetFailed();
    return false;
  }
  mPosition = Point(position);
  mHeight = height;
  mDirection = Point(direction);
  mForce = force;
  mDisplay = display;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The edit step

BLString ForceVolumeEditStep::MakeLabel(const char* name) { return forces::EditLabel("ForceVolume", name); }

ForceVolumeEditStep::ForceVolumeEditStep(ForceVolume& volume, const char* name)
    : UndoStep(MakeLabel(name)), mVolume(&volume), mSnapshot(std::make_unique<ForceVolume>()) {
  // Recording is switched off before the copy, so that filling the snapshot's polygon makes no
  // undo steps of its own.
  mSnapshot->mPolygon->mRecordUndo = false;
  mSnapshot->CopyFrom(volume, false);
}

// After a height edit from 50 to 80 the snapshot holds 50; this call leaves 50 in the volume and
// 80 in the snapshot, ready for the way back.
bool ForceVolumeEditStep::Undo() {
  ForceVolume current;
  current.mPolygon->mRecordUndo = false;
  current.CopyFrom(*mVolume, false);
  mVolume->CopyFrom(*mSnapshot, true);
  mSnapshot->CopyFrom(current, false);
  return true;
}

int ForceVolumeEditStep::GetSize() const {
  // sizeof sees only the pointer to the polygon, so its points are added at 20 bytes each: four
  // points add 80.
  return static_cast<int>(sizeof(*this) + sizeof(ForceVolume)) + 20 * mSnapshot->mPolygon->GetPointCount();
}
