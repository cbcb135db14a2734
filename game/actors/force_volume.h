// ForceVolume: a prism on the map, a ground polygon raised by a height, with a force direction
// and strength: the volume-shaped counterpart of the force field (actor kind 1024, "Force
// volume"). Maps and savegames keep force volumes; the editor shows a translucent prism and an
// arrow. In a running game a force volume builds no display, stays out of the scene grid and
// nothing reads it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/scene/polygon.h"
#include "game/scene/undo_step.h"

namespace eng {
class MeshBufferObject;
class VertexMeshBuffer;
}  // namespace eng

class ForceVolume : public Actor {
 public:
  ForceVolume();
  // Leaves the scene grid and releases the display.
  ~ForceVolume() override;
  ForceVolume(const ForceVolume&) = delete;
  ForceVolume& operator=(const ForceVolume&) = delete;

  // Enters the class in the actor class table (kind AK_FORCE_VOLUME).
  static void RegisterClass();

  // The display (prism of 6 × (points + triangles) vertices, arrow at the polygon's centre), the
  // box of the points and the points raised by the height, and the grid entry; nothing in a
  // running game or while the polygon has not changed since the last rebuild.
  void Rebuild();
  // The objects, vehicles and persons whose boxes overlap the prism's heights and whose ground
  // rectangle meets the outline.
  void CollectObjects();
  // The editor's white outline of the prism.
  void DrawEditor();
  // Copies the position, the outline, the height, the direction and the force; rebuilds when
  // asked.
  void CopyFrom(const ForceVolume& other, bool rebuild);

  // Setters: each records an edit step while the editor runs.
  void SetPosition(const eng::Vec4& position);
  void SetPolygon(const Polygon& polygon);
  void SetHeight(float height);
  // Normalised; a zero vector keeps the direction there was.
  void SetDirection(const eng::Vec4& direction);
  void SetForce(float force);

  // Stored forms: the map record (version 256) and the archive (which does not rebuild).
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // --- Fields, in declaration order ---
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  std::unique_ptr<Polygon> mPolygon;
  float mHeight = 50.0f;
  eng::Vec4 mDirection{0.0f, 0.0f, 1.0f, 1.0f};
  float mForce = 0.0f;
  int32_t mChangeCountSeen = 0;  // -1 forces the next rebuild
  bool mDisplay = true;
  std::shared_ptr<eng::VertexMeshBuffer> mPrismMesh;
  std::unique_ptr<eng::MeshBufferObject> mPrismObject;
  std::shared_ptr<eng::VertexMeshBuffer> mArrowMesh;
  std::unique_ptr<eng::MeshBufferObject> mArrowObject;
  std::vector<Actor*> mAffected;

 private:
  void RecordEdit(const char* name);
  void ReleaseDisplay();
};

// The undo step of a force volume's setters: undo and redo swap the live volume's values with
// the snapshot taken before the change.
class ForceVolumeEditStep : public UndoStep {
 public:
  // Label "Edit ForceVolume: <name>", or "Edit ForceVolume" without a name.
  ForceVolumeEditStep(ForceVolume& volume, const char* name);
  bool Undo() override;
  bool Redo() override { return Undo(); }
  int GetSize() const override;
  static BLString MakeLabel(const char* name);

 private:
  ForceVolume* mVolume;  // not owned
  std::unique_ptr<ForceVolume> mSnapshot;
};
