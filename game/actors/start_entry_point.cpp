/*
 * Keeps a directed, spherical marker on the map: its box in the scene grid, its see-through sphere
 * for editing and its ground arrow, circle and crosses. The setters first record an undo step
 * holding the old values, then change the point; where the position changes, Rebuild brings the
 * sphere and grid box into line with it. The arrow and circle are not stored but drawn anew from
 * the current fields on each Draw call. Loading by either stored form ends in the same Rebuild,
 * except for network shadow copies.
 */
#include "game/actors/start_entry_point.h"

#include <cmath>
#include <utility>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/editor_lines.h"
#include "game/actors/position_color_mesh.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/game_running.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr uint8_t kStartSphereColor[4] = {100, 255, 100, 64};
constexpr float kStartCrossHalf = 30.0f;
constexpr float kArrowBeyond = 20.0f;  // the arrow reaches this far past the radius
constexpr float kStartHead = 20.0f;
constexpr float kBaseLift = 2.0f;
constexpr int kStartCircleSegments = 20;

void DrawCross(EditorLineSink& sink, const eng::Vec3& at, const eng::Color& color) {
  sink.Line(at - eng::Vec3{kStartCrossHalf, 0, 0}, at + eng::Vec3{kStartCrossHalf, 0, 0}, color, 1.0f);
  sink.Line(at - eng::Vec3{0, kStartCrossHalf, 0}, at + eng::Vec3{0, kStartCrossHalf, 0}, color, 1.0f);
  sink.Line(at - eng::Vec3{0, 0, kStartCrossHalf}, at + eng::Vec3{0, 0, kStartCrossHalf}, color, 1.0f);
}

}  // namespace

StartEntryPoint::~StartEntryPoint() {
  // The grid is given this object's raw pointer in Rebuild, so the point has to leave it before
  // its memory goes.
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(this, true);
  ReleaseDisplay();
}

void StartEntryPoint::RegisterClass() {
  RegisterActorClass(AK_START_ENTRY_POINT, []() -> Actor* { return new StartEntryPoint(); });
}

// ---------------------------------------------------------------------------------------------
// Editing

void StartEntryPoint::RecordEdit(const char* name) {
  // Must run before the field changes, because the step copies the point's current values when it
  // is constructed. Without an editor, or while it records no undo, the edit still happens but
  // leaves no step.
  SceneEditor& editor = GetSceneEditor();
  if (!editor.Exists() || !editor.RecordsUndo()) return;
  editor.AddUndoStep(std::make_unique<StartEntryPointEditStep>(*this, name), true);
}

void StartEntryPoint::SetDirection(const eng::Vec4& direction) {
  RecordEdit("Direction");
  // No Rebuild is needed: the sphere and the box depend on position and radius only, and Draw
  // reads the direction afresh.
  mDirection = direction;
}

void StartEntryPoint::SetPosition(const eng::Vec4& position) {
  RecordEdit("Position");
  // The snap starts kGroundLift above the requested position, and the snapped result is what gets
  // stored.
  const eng::Vec3 ground = GetSceneRouteFinder().SnapPointToGround(Xyz(position) + eng::Vec3{0.0f, 0.0f, kGroundLift});
  mPosition = Point(ground);
  Rebuild();
}

void StartEntryPoint::Move(const eng::Vec4& offset) {
  RecordEdit("Move");
  // Unlike SetPosition, this adds the offset as it is, without snapping to the ground, so the
  // point can be left above or below it.
  mPosition.x += offset.x;
  mPosition.y += offset.y;
  mPosition.z += offset.z;
  Rebuild();
}

void StartEntryPoint::SetShown(bool shown) {
  // An unchanged state returns early, so repeated calls, as from UpdateSceneStartEntryPoints, do
  // not rebuild the point each time.
  if (shown == mShown) return;
  mShown = shown;
  if (shown) {
    Rebuild();
  } else {
    ReleaseDisplay();
  }
}

// ---------------------------------------------------------------------------------------------
// Display and box

void StartEntryPoint::ReleaseDisplay() {
  mSphereObject.reset();
  mSphereMesh.reset();
}

void StartEntryPoint::Rebuild() {
  const eng::Vec3 position = Xyz(mPosition);
  // The sphere is made only when shown and outside a running game; the box and grid entry below
  // are refreshed in either case.
  if (mShown && !IsGameRunning()) {
    if (mSphereMesh == nullptr) {
      mSphereMesh = MakePositionColorMesh("<StartEntryPoint>", kPositionColorSphereVertices);
      // The vertices are generated from the radius alone and the object carries the position, so a
      // later move reuses the mesh and only repositions the object.
      WritePositionColorTriangles(*mSphereMesh, PositionColorSphere(mRadius), kStartSphereColor);
    }
    if (mSphereObject == nullptr) mSphereObject = std::make_shared<eng::MeshBufferObject>(mSphereMesh, position);
    mSphereObject->SetPosition(position);
    mSphereObject->SetVisibleBitmask(0xFFFFFFFFu);
  }
  SceneGrid* grid = Actor::GetSceneGrid();
  // The point leaves the grid before its box changes and enters again afterwards, so the grid
  // never holds it during the change. With position (100, 0, 0) and radius 50 the box runs from
  // (50, -50, -50) to (150, 50, 50).
  if (grid != nullptr) grid->RemoveObject(this, true);
  const eng::Vec3 half{mRadius, mRadius, mRadius};
  SetBox(position - half, position + half);
  if (grid != nullptr) grid->AddObject(this);
}

// ---------------------------------------------------------------------------------------------
// The editor's lines

void StartEntryPoint::Draw(bool highlighted) const { Draw(highlighted, GetEngineLineSink()); }

void StartEntryPoint::Draw(bool highlighted, EditorLineSink& sink) const {
  const eng::Vec3 position = Xyz(mPosition);
  // The arrow starts from the ground height under the point, not from the point's own z, so it
  // stays on the ground when Move has raised the point.
  const eng::Vec3 base{position.x, position.y, GroundHeightAt(position) + kBaseLift};
  if (highlighted) DrawCross(sink, base, eng::Color{255, 255, 0, 255});
  const uint8_t h = highlighted ? 255 : 128;
  const eng::Color arrow{h, h, 0, h};
  const eng::Vec3 d = Xyz(mDirection);
  // With a unit direction and a radius of 100 the tip lies 120 from the base, 20 outside the
  // circle.
  const eng::Vec3 tip = base + d * (mRadius + kArrowBeyond);
  sink.Line(base, tip, arrow, 2.0f);
  const eng::Vec3 back = tip - d * kStartHead;
  // The cross product with the up axis gives a horizontal sideways vector: direction (1, 0, 0)
  // yields (0, -20, 0). The two head strokes therefore start 20 behind the tip and 20 to either
  // side.
  const eng::Vec3 side = d.Cross({0.0f, 0.0f, 1.0f}) * kStartHead;
  sink.Line(back + side, tip, arrow, 2.0f);
  sink.Line(back - side, tip, arrow, 2.0f);
  const uint8_t rg = highlighted ? 64 : 128;
  DrawGroundCircle(sink, position, mRadius, kStartCircleSegments, eng::Color{rg, rg, 0, 255}, 2.0f);
  // A highlighted point gets two crosses, yellow at the ground base and white at the stored
  // position; the gap between them shows its height over the ground.
  if (highlighted) DrawCross(sink, position, eng::Color{255, 255, 255, 255});
}

void UpdateSceneStartEntryPoints() {
  EScene* scene = EScene::Get();
  if (scene == nullptr || IsGameRunning()) return;
  for (auto* node = scene->mStartEntryPoints.First(); node != nullptr; node = scene->mStartEntryPoints.Next(node))
    if (auto* point = dynamic_cast<StartEntryPoint*>(node->mValue)) point->SetShown(true);
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool StartEntryPoint::WriteToStream(BLFile* file) {
  // The order is base record, version, direction, position, and ReadFromStream relies on it. The
  // chain stops at the first failed write.
  return Actor::WriteToStream(file) && WriteStreamUInt32(file, RecordVersion::kStartEntryPoint) &&
         WriteStreamVector(file, Xyz(mDirection)) && WriteStreamVector(file, Xyz(mPosition));
}

bool StartEntryPoint::ReadFromStream(BLFile* file) {
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) return false;
  // Newer versions are refused; older ones are read with this same layout.
  if (version > RecordVersion::kStartEntryPoint) {
    BLConsolePrintf("?Invalid startentry point version");
    return false;
  }
  eng::Vec3 direction, position;
  // Both vectors go into locals first, so a failed read leaves the point's direction and position
  // as they were.
  if (!ReadStreamVector(file, direction) || !ReadStreamVector(file, position)) return false;
  mDirection = Point(direction);
  mPosition = Point(position);
  Rebuild();
  if (GetSceneEditor().Exists()) GetSceneEditor().OnStartEntryPointRead(this);
  return true;
}

bool StartEntryPoint::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  archive.WriteVec4(mDirection);
  archive.WriteVec4(mPosition);
  return !archive.HasFailed();
}

bool StartEntryPoint::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  eng::Vec4 direction, position;
  archive.ReadVec4(direction);
  archive.ReadVec4(position);
  if (archive.HasFailed()) return false;
  // A NaN or infinite component marks the whole archive as failed before it can reach the fields
  // and, through Rebuild, the grid box.
  if (!Finite(Xyz(direction)) || !Finite(Xyz(position))) {
    archive.SetFailed();
    return false;
  }
  mDirection = direction;
  mPosition = position;
  // The scene's network shadow copies make no display and stay out of the grid.
  if (!IsNetShadow()) Rebuild();
  return true;
}

// ---------------------------------------------------------------------------------------------
// The edit step

BLString StartEntryPointEditStep::MakeLabel(const char* name) {
  // A null or empty name gives the bare label; "Move" gives "Edit StartEntryPoint : Move".
  const bool named = name != nullptr && name[0] != '\0';
  return BLString::FromFormat("Edit StartEntryPoint %s%s", named ? ": " : "", named ? name : "");
}

StartEntryPointEditStep::StartEntryPointEditStep(StartEntryPoint& point, const char* name)
    : UndoStep(MakeLabel(name)),
      mPoint(&point),
      mDirection(point.mDirection),
      mPosition(point.mPosition),
      mRadius(point.mRadius) {}

bool StartEntryPointEditStep::Undo() {
  // Swapping rather than copying leaves the replaced values in the step, so a second call restores
  // the state before the first.
  std::swap(mDirection, mPoint->mDirection);
  std::swap(mPosition, mPoint->mPosition);
  std::swap(mRadius, mPoint->mRadius);
  // Needed because the swap bypasses the setters, and the box would otherwise still match the old
  // position and radius.
  mPoint->Rebuild();
  return true;
}
