// StartEntryPoint: where the player's vehicles enter the map and where they go back to, a
// position with a direction (actor kind "StartEntrypoint", bit 21). A vehicle keeps the
// identifier of its start entry point, takes its heading from the point's direction and
// measures its distance to the point's position. The editor shows each point as a translucent
// green sphere with an arrow and edits it with undo steps.
//
// Main thread only.
#pragma once

#include <memory>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/scene/undo_step.h"

class EditorLineSink;
namespace eng {
class MeshBufferObject;
class VertexMeshBuffer;
}  // namespace eng

class StartEntryPoint : public Actor {
 public:
  // The editor sphere's radius and the box's half size (not stored, never changed).
  static constexpr float kRadius = 100.0f;
  // How far above the given point the ground is looked for.
  static constexpr float kGroundLift = 150.0f;

  StartEntryPoint() : Actor(AK_START_ENTRY_POINT) {}
  // Leaves the scene grid and releases the display.
  ~StartEntryPoint() override;

  // Enters the class in the actor class table (kind AK_START_ENTRY_POINT).
  static void RegisterClass();

  // Editing: in the editor each first records the undo step "Edit StartEntryPoint : <name>".
  // Stores the direction ("Direction"); no rebuild.
  void SetDirection(const eng::Vec4& direction);
  // Stores the position dropped to the ground below it ("Position") and rebuilds.
  void SetPosition(const eng::Vec4& position);
  // Adds the offset to the position ("Move") and rebuilds.
  void Move(const eng::Vec4& offset);
  // Showing rebuilds, hiding releases the display; nothing when the flag does not change.
  void SetShown(bool shown);
  bool IsShown() const { return mShown; }
  // The editor's lines: the arrow along the direction from the ground under the point, the
  // ring of the radius on the ground and, highlighted, crosses at the ground and at the point.
  void Draw(bool highlighted) const;
  void Draw(bool highlighted, EditorLineSink& sink) const;
  // The display (in the editor, while shown) and the box, the cube of half size the radius
  // around the position, entered in the scene grid again.
  void Rebuild();

  // The map record: the actor record, version 256, direction and position (x, y, z each); a
  // version of 257 or above is refused with "?Invalid startentry point version".
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  // The archive: the actor part, the direction, the position (four floats each).
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  bool HasDisplay() const { return mSphereObject != nullptr; }
  const std::shared_ptr<eng::VertexMeshBuffer>& GetSphereMesh() const { return mSphereMesh; }

  eng::Vec4 mDirection{1.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  float mRadius = kRadius;

 private:
  friend class StartEntryPointEditStep;
  void RecordEdit(const char* name);
  void ReleaseDisplay();

  bool mShown = true;
  std::shared_ptr<eng::VertexMeshBuffer> mSphereMesh;
  std::shared_ptr<eng::MeshBufferObject> mSphereObject;
};

// The undo step of a start entry point's edits: a copy of its direction, position and radius.
// Undo and redo both swap the copy with the live values and rebuild the live point.
class StartEntryPointEditStep : public UndoStep {
 public:
  // The history counts each step as this many bytes.
  static constexpr int kSize = 236;

  // Label "Edit StartEntryPoint : <name>", or "Edit StartEntryPoint " without a name.
  StartEntryPointEditStep(StartEntryPoint& point, const char* name);
  bool Undo() override;
  bool Redo() override { return Undo(); }
  int GetSize() const override { return kSize; }
  static BLString MakeLabel(const char* name);

 private:
  StartEntryPoint* mPoint;  // not owned; the editor keeps removed actors alive for its undo
  eng::Vec4 mDirection;
  eng::Vec4 mPosition;
  float mRadius;
};

// The editor's frame for the start entry points: shows every point of the scene while no game
// runs.
void UpdateSceneStartEntryPoints();
