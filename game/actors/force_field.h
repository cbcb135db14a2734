// ForceField: a sphere of influence that pushes objects and persons, radially away from its
// centre (an explosion's blast) or along a fixed direction (a gust), with a strength that is
// constant or falls off towards the edge (actor kind 512, "Force field").
//
// In play force fields are short-lived descriptions: an exploding object builds one on the stack
// (the default constructor makes no display resources), fills it with the setters and hands it
// to every object hit, which asks GetForceAt for the force at its own position. Placed fields
// are map data: the map and savegames keep them, the editor shows a translucent sphere and, for
// a directional field, an arrow; in a running game they build no display, stay out of the scene
// grid and push nothing.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/scene/undo_step.h"

namespace eng {
class MeshBufferObject;
class VertexMeshBuffer;
}  // namespace eng

class ForceField : public Actor {
 public:
  // The field's shapes: 0 pushes along the direction, anything else away from the centre.
  static constexpr int32_t kDirectional = 0;
  static constexpr int32_t kRadial = 1;
  // Falloffs: 0 constant, 1 linear, 2 quadratic (others behave as 0).
  static constexpr int32_t kConstant = 0;
  static constexpr int32_t kLinear = 1;
  static constexpr int32_t kQuadratic = 2;
  // The users of a force ignore forces shorter than this.
  static constexpr float kLeastForce = 1000.0f;
  // Vertices of the editor's sphere (10 rings by 10 sectors, two triangles a cell).
  static constexpr int kSphereVertices = 600;

  // A field without display resources (it may live on the stack); the display flag is on.
  ForceField();
  // A directional constant field along (0, 0, 1) with the values; rebuilds its display.
  ForceField(const eng::Vec4& position, float radius, float force);
  // Leaves the scene grid and releases the display.
  ~ForceField() override;
  ForceField(const ForceField&) = delete;
  // Copies every value, the actor's name and box, the shared display resources and both lists
  // (not the actor's place in the scene grid).
  ForceField& operator=(const ForceField& other);

  // Enters the class in the actor class table (kind AK_FORCE_FIELD).
  static void RegisterClass();

  // The force at a point: 0 beyond the radius (and, unlike a division by it, for a radius of 0
  // or less, and at the very centre of a radial field); else the direction (stored for a
  // directional field, from the centre to the point for a radial one) times the strength of
  // the falloff. w is 1 when a force is written; beyond the radius it is left alone.
  void GetForceAt(const eng::Vec4& point, eng::Vec4& out) const;

  // Setters: each records an edit step while the editor runs; the marked ones rebuild.
  void SetPosition(const eng::Vec4& position);  // rebuild
  void SetRadius(float radius);                 // rebuild
  void SetType(int32_t type);
  void SetDirection(const eng::Vec4& direction);  // rebuild
  void SetDirectionVariation(float variation);
  void SetForce(float force);  // rebuild
  void SetForceVariation(float variation);
  void SetForceType(int32_t forceType);
  void SetForceFactor(float factor);
  void SetDuration(uint32_t duration);
  void SetForceVolumeName(const BLWString& name);

  // On: rebuilds; off: releases the display and leaves the scene grid.
  void SetDisplay(bool display);
  void ResetElapsed() { mElapsed = 0; }
  void Tick() { ++mElapsed; }
  // A duration above 0 that the elapsed ticks passed.
  bool IsExpired() const { return mDuration > 0 && mElapsed > mDuration; }
  // The objects, vehicles and persons whose boxes reach into the sphere.
  void CollectObjects();
  // The editor's lines: the radius as a yellow ground circle, a directional field's push as a
  // yellow line along the ground, and a white cross through the position.
  void DrawEditor() const;
  // Copies the values (not the display flag, elapsed count, resources or lists); rebuilds when
  // asked.
  void CopyFrom(const ForceField& other, bool rebuild);
  // The editor's display, box and grid entry (nothing with the display off or in a running game).
  void Rebuild();

  // Stored forms: the map record (version 257; 256 keeps a narrow name) and the archive.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // --- Fields, in declaration order ---
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  float mRadius = 0.0f;
  int32_t mType = kDirectional;
  eng::Vec4 mDirection{0.0f, 0.0f, 0.0f, 1.0f};
  float mDirectionVariation = 0.0f;
  float mForce = 0.0f;
  float mForceVariation = 0.0f;
  int32_t mForceType = kConstant;
  float mForceFactor = 0.0f;
  uint32_t mDuration = 0;
  BLWString mForceVolumeName;
  bool mDisplay = true;
  uint32_t mElapsed = 0;
  std::shared_ptr<eng::VertexMeshBuffer> mSphereMesh;
  std::shared_ptr<eng::MeshBufferObject> mSphereObject;
  std::shared_ptr<eng::VertexMeshBuffer> mArrowMesh;
  std::shared_ptr<eng::MeshBufferObject> mArrowObject;
  std::vector<Actor*> mAffected;
  std::vector<Actor*> mSecondList;  // copied and emptied with the field, never filled

 private:
  void RecordEdit(const char* name);
  void ReleaseDisplay();
};

// The corners of a force's arrow: a cone of 10 segments along the direction (a zero direction
// points up), its tip `length` from the origin (the force volume's arrow too).
std::vector<eng::Vec3> ForceArrowCorners(const eng::Vec3& direction, float length);

// The undo step of a force field's setters: a snapshot of the values before the change; undo
// and redo swap the live field's values with the snapshot.
class ForceFieldEditStep : public UndoStep {
 public:
  // Label "Edit ForceField: <name>", or "Edit ForceField" without a name.
  ForceFieldEditStep(ForceField& field, const char* name);
  bool Undo() override;
  bool Redo() override { return Undo(); }
  int GetSize() const override { return static_cast<int>(sizeof(*this) + sizeof(ForceField)); }
  static BLString MakeLabel(const char* name);

 private:
  ForceField* mField;  // not owned
  std::unique_ptr<ForceField> mSnapshot;
};
