// Editing fire objects: the operations that place, size and re-material a fire object (each
// records an undo step while the editor runs), the copy operations, and the editor's radius
// gizmo and debug drawing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/line_queue.h"
#include "game/objects/fire_object.h"
#include "game/objects/fire_object_internal.h"
#include "game/objects/generic_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"

namespace {

using fireobj::GameRuns;

// Half the length of the debug axes.
constexpr float kAxisHalf = 30.0f;
// Twenty chords step 18 degrees each, and DrawGroundCircle uses this count both as its loop limit
// and as the divisor of the angle.
constexpr int kFireCircleSegments = 20;
// The gizmo's segment argument.
constexpr int kGizmoSegments = 10;

void DrawAxes(eng::LineQueue& lines, const eng::Vec3& at, const eng::Color& color) {
  lines.Add(at - eng::Vec3{kAxisHalf, 0, 0}, at + eng::Vec3{kAxisHalf, 0, 0}, color);
  lines.Add(at - eng::Vec3{0, kAxisHalf, 0}, at + eng::Vec3{0, kAxisHalf, 0}, color);
  lines.Add(at - eng::Vec3{0, 0, kAxisHalf}, at + eng::Vec3{0, 0, kAxisHalf}, color);
}

// Queues a closed ring lying flat at the centre's z. The last chord runs from point 19 to point
// 20, whose angle is a full turn, so it ends where point 0 began.
void DrawGroundCircle(eng::LineQueue& lines, const eng::Vec3& centre, float radius) {
  auto point = [&](int i) {
    const float a = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / kFireCircleSegments;
    return centre + eng::Vec3{std::cos(a) * radius, std::sin(a) * radius, 0.0f};
  };
  for (int i = 0; i < kFireCircleSegments; ++i) lines.Add(point(i), point(i + 1), eng::kYellow);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The undo step

BLString FireObjectUndoStep::MakeLabel(const char* name) {
  // A null name and an empty one both give the bare "Edit Fire-Object", while "Move" gives "Edit
  // Fire-Object: Move".
  const bool named = name != nullptr && name[0] != '\0';
  return BLString::FromFormat("Edit Fire-Object%s%s", named ? ": " : "", named ? name : "");
}

// Captures the values as they are at construction, so a step has to be built before the operation
// changes anything.
FireObjectUndoStep::FireObjectUndoStep(EFireObject& fire, const char* name)
    : UndoStep(MakeLabel(name)),
      mFire(&fire),
      mPosition(fire.mPosition),
      mInnerRadius(fire.mInnerRadius),
      mOuterRadius(fire.mOuterRadius),
      mMaterialName(fire.mMaterialName) {}

// Works as a swap: the current values go into locals, the saved ones into the fire object, and the
// locals back into the step. If the step holds inner radius 50 and the object has 80, the object
// gets 50 and the step keeps 80 for the way back.
bool FireObjectUndoStep::Undo() {
  EFireObject& fire = *mFire;
  const eng::Vec4 position = fire.mPosition;
  const float inner = fire.mInnerRadius;
  const float outer = fire.mOuterRadius;
  const BLString material = fire.mMaterialName;
  // Only the four saved values are exchanged: the owner, unit, effects, smut and energy stay.
  fire.mPosition = mPosition;
  fire.mInnerRadius = mInnerRadius;
  fire.mOuterRadius = mOuterRadius;
  fire.mMaterialName = mMaterialName;
  // The material is looked up from the name, so this has to follow the name's assignment. The grid
  // box and the gizmo likewise need the restored position and radii.
  fire.ResolveMaterial();
  fire.UpdateGridBox();
  fire.UpdateGizmo();
  mPosition = position;
  mInnerRadius = inner;
  mOuterRadius = outer;
  mMaterialName = material;
  return true;
}

// After an undo the step holds the undone values, so the same swap puts them back, and the pair
// can alternate any number of times.
bool FireObjectUndoStep::Redo() { return Undo(); }

// Call it before changing a field, since the step reads the object's present values. Does nothing
// without an editor or while the editor is not recording.
void EFireObject::RecordUndo(const char* name) {
  SceneEditor& editor = GetSceneEditor();
  if (!editor.Exists() || !editor.RecordsUndo()) return;
  editor.AddUndoStep(std::make_unique<FireObjectUndoStep>(*this, name), true);
}

// Skips the RecordsUndo check that RecordUndo makes, so the step is added whenever an editor
// exists.
void EFireObject::RecordUndoAlways(const char* name) {
  SceneEditor& editor = GetSceneEditor();
  if (!editor.Exists()) return;
  editor.AddUndoStep(std::make_unique<FireObjectUndoStep>(*this, name), true);
}

// ---------------------------------------------------------------------------------------------
// Operations

void EFireObject::SetMaterial(const BLString& name) {
  RecordUndo("Material");
  mMaterialName = name;
  ResolveMaterial();
}

// Both early returns come before the undo step and before any write, so a refused call leaves no
// trace.
void EFireObject::SetTransform(const eng::Vec4& position, const eng::Mat3& rotation) {
  if (GameRuns() && !mActive) return;
  // While a savegame is read the fire object keeps the place it stored, whatever its owner's
  // set-up would put it at (a vehicle's own fire object is placed with its parts).
  const EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mLoadingArchive && !scene->mMakingShadow) return;
  RecordUndo("Position");
  mPosition = position;
  mRotation = rotation;
  PlaceEffectInstances();
  UpdateGridBox();
  if (GetSceneEditor().Exists()) UpdateGizmo();
}

// Puts each running effect at its slot's offset, turned by the fire object's rotation. With no
// rotation, a base of x 100 and an offset of x 10 place it at x 110.
void EFireObject::PlaceEffectInstances() {
  // An unlinked fire object takes its owner's position as the base, or its own when it has no
  // owner. The rotation is its own in both cases.
  const eng::Vec3 base = mUnlinked && mOwner != nullptr ? mOwner->mPosition : Xyz(mPosition);
  for (const BLList<FireEffectSlot*>* slots : {&mSmallFires, &mLargeFires}) {
    for (auto* node = slots->GetHead(); node != nullptr; node = node->GetNext()) {
      FireEffectSlot& slot = *node->mValue;
      if (slot.mInstance == nullptr) continue;
      slot.mInstance->SetPosition(base + mRotation * Xyz(slot.mOffset));
      // The slot's own angles apply first and the fire object's rotation second, so an effect
      // keeps its tilt relative to the fire object.
      slot.mInstance->SetRotationMatrix(mRotation * eng::EulerToMatrix(Xyz(slot.mAngles)));
    }
  }
}

void EFireObject::SetInnerRadius(float radius) {
  RecordUndo("Inner-Radius");
  // Clamped to the range from 0 to the outer radius: with an outer radius of 100, a request for
  // 150 gives 100 and one for -5 gives 0.
  mInnerRadius = std::min(std::max(radius, 0.0f), mOuterRadius);
  UpdateGridBox();
  UpdateGizmo();
}

void EFireObject::SetOuterRadius(float radius) {
  RecordUndo("Outer-Radius");
  // Raised to the inner radius if smaller, so with an inner radius of 40 a request for 25 gives
  // 40. The inner radius is never pushed down by this call.
  mOuterRadius = std::max(radius, mInnerRadius);
  UpdateGridBox();
  UpdateGizmo();
}

void EFireObject::Move(const eng::Vec4& offset) {
  RecordUndo("Move");
  mPosition.x += offset.x;
  mPosition.y += offset.y;
  mPosition.z += offset.z;
  UpdateGridBox();
  UpdateGizmo();
}

// Without a scene grid the object's own height stands in, so MoveCenterToFloor then leaves z as it
// was.
float EFireObject::GroundHeightBelow() const {
  SceneGrid* grid = Actor::GetSceneGrid();
  return grid != nullptr ? grid->GetGroundHeight(Xyz(mPosition)) : mPosition.z;
}

void EFireObject::MoveToFloor() {
  RecordUndoAlways("Move To Floor");
  // Lifts the centre by the inner radius so that the inner sphere rests on the ground: ground at
  // 12 and a radius of 50 give z 62.
  mPosition.z = GroundHeightBelow() + mInnerRadius;
  UpdateGridBox();
  UpdateGizmo();
}

void EFireObject::MoveCenterToFloor() {
  RecordUndoAlways("Move Center To Floor");
  mPosition.z = GroundHeightBelow();
  UpdateGridBox();
  UpdateGizmo();
}

void EFireObject::SetDefaultSize() {
  RecordUndoAlways("Default Size");
  // Doubling an inner radius that is not negative keeps the outer one from falling below it; an
  // inner radius of 0 makes both 0.
  mOuterRadius = mInnerRadius * 2.0f;
  UpdateGridBox();
  UpdateGizmo();
}

// ---------------------------------------------------------------------------------------------
// Copies

void EFireObject::CopySmutGrid(const EFireObject& other) {
  mOwnedSmutGrid.clear();
  const int width = std::max(0, other.mSmutGridWidth);
  const int height = std::max(0, other.mSmutGridHeight);
  if (other.mSmutGrid != nullptr && width > 0 && height > 0)
    mOwnedSmutGrid.assign(other.mSmutGrid, other.mSmutGrid + static_cast<size_t>(width) * static_cast<size_t>(height));
  // Points at this object's own copy of the cells, not at the other's memory. An absent or empty
  // grid becomes null with both sizes 0, so pointer and sizes agree.
  mSmutGrid = mOwnedSmutGrid.empty() ? nullptr : mOwnedSmutGrid.data();
  mSmutGridWidth = mSmutGrid != nullptr ? width : 0;
  mSmutGridHeight = mSmutGrid != nullptr ? height : 0;
}

void EFireObject::CopyEffectSlots(const EFireObject& other) {
  for (BLList<FireEffectSlot*>* slots : {&mSmallFires, &mLargeFires}) {
    for (auto* node = slots->GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
    slots->RemoveAll();
  }
  // Only name, offset and angles are carried over. The new slots get no particle instance from the
  // source, which is why both states restart at none below.
  auto copy = [](const BLList<FireEffectSlot*>& from, BLList<FireEffectSlot*>& to) {
    for (auto* node = from.GetHead(); node != nullptr; node = node->GetNext()) {
      const FireEffectSlot& slot = *node->mValue;
      to.AddTail(new FireEffectSlot(slot.mName, slot.mOffset, slot.mAngles));
    }
  };
  copy(other.mSmallFires, mSmallFires);
  copy(other.mLargeFires, mLargeFires);
  mSmallFireState = kEffectsNone;
  mLargeFireState = kEffectsNone;
}

// Shared by the copy constructor and CopyFrom. Temperature, heat, energy and the burning flag are
// left out, because the constructor starts cold while CopyFrom copies them itself.
void EFireObject::CopyCommon(const EFireObject& other) {
  mPosition = other.mPosition;
  mRotation = other.mRotation;
  mInnerRadius = other.mInnerRadius;
  mOuterRadius = other.mOuterRadius;
  mMaterialName = other.mMaterialName;
  ResolveMaterial();
  mInHouse = other.mInHouse;
  mOwner = other.mOwner;
  mUnit = other.mUnit;
  CopySmutGrid(other);
  SetSmutTexture(other.mSmutTextureName);
  mSmutShown = other.mSmutShown;
  mSmut = other.mSmut;
  CopyEffectSlots(other);
  mFireChildId = other.mFireChildId;
  mActive = other.mActive;
  mUnlinked = other.mUnlinked;
  mFinished = other.mFinished;
  mEventId = other.mEventId;
  // A shadow copy for the network is never in play.
  const EScene* scene = EScene::Get();
  if (other.mListed && !(scene != nullptr && scene->IsMakingShadow())) EnterInPlay();
}

EFireObject::EFireObject(const EFireObject& other) : Actor(AK_FIRE_OBJECT) {
  mGridMarks = kGridHeatTaker;
  // Cold: temperature 0, heat 0, energy 1, not burning.
  CopyCommon(other);
  // Enters the grid with its box (an actor not yet listed is filed by UpdateGridBox).
  UpdateGridBox();
  if (GetSceneEditor().Exists()) {
    mShown = mGizmoShown = true;
    RebuildGizmo();
    // Recorded after the copy, so the step holds the copied values.
    RecordUndo("Create");
  }
}

void EFireObject::CopyFrom(const EFireObject& other) {
  CopyCommon(other);
  // Replaces the result of the name lookup in CopyCommon with the very material the other object
  // uses.
  mMaterial = other.mMaterial;
  mTemperature = other.mTemperature;
  mEnergy = other.mEnergy;
  mHeat = other.mHeat;
  mBurning = other.mBurning;
  ReleaseSmutMesh();
  UpdateGridBox();
  if (GetSceneEditor().Exists()) {
    mShown = mGizmoShown = true;
    RebuildGizmo();
  } else {
    mGizmo.reset();
    mShown = mGizmoShown = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Gizmo and debug drawing

void EFireObject::RebuildGizmo() {
  // Dropped before the check, so an inactive fire object, or one outside the editor, ends up
  // without a gizmo.
  mGizmo.reset();
  if (!GetSceneEditor().Exists() || !mActive) return;
  mGizmo = std::make_unique<CircleBillboardMesh>(mPosition, mInnerRadius, mOuterRadius, kGizmoSegments);
  UpdateGizmo();
}

void EFireObject::SetGizmoVisible(bool visible) {
  if (visible == mGizmoShown) return;
  mGizmoShown = visible;
  mGizmo.reset();
  if (visible && GetSceneEditor().Exists() && mActive) {
    RebuildGizmo();
  } else {
    // A request to show that cannot be met leaves the flag false, so a later call with true gets
    // past the first check and tries again.
    mGizmoShown = false;
  }
}

void EFireObject::UpdateGizmo() {
  // Having no gizmo is normal, which lets the operations above call this unconditionally.
  if (mGizmo == nullptr) return;
  mGizmo->SetCenter(mPosition);
  // The inner radius may never exceed the outer one: it is lowered first.
  mGizmo->SetInnerRadius(0.0f);
  // Going from radii 60 and 100 to 20 and 40, setting 40 first would put the outer radius below
  // the old inner 60.
  mGizmo->SetOuterRadius(mOuterRadius);
  mGizmo->SetInnerRadius(mInnerRadius);
}

void EFireObject::DrawDebug() const {
  eng::LineQueue& lines = eng::GetLineQueue();
  const eng::Vec3 position = Xyz(mPosition);
  const eng::Vec3 ground{position.x, position.y, GroundHeightBelow()};
  DrawAxes(lines, ground, eng::kYellow);
  DrawGroundCircle(lines, ground, mInnerRadius);
  DrawGroundCircle(lines, ground, mOuterRadius);
  DrawAxes(lines, position, eng::kWhite);
  if (mGizmo != nullptr) {
    const int n = mGizmo->GetSegments();
    // The last pass asks for the outer point at index n to close the ring.
    for (int i = 0; i < n; ++i) lines.Add(mGizmo->GetOuterPoint(i), mGizmo->GetOuterPoint(i + 1), eng::kWhite);
  }
}
