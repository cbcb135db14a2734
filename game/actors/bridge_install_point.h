// BridgeInstallPoint: a place where the technical relief service can lay a pontoon bridge over a
// gap (a river, a ditch), an oriented box over the gap with an end on each bank (actor kind
// 0x40000). The bridge runs along the box's local x axis; its local +y side holds the approach
// strip. While the bridge is being laid two barricades (virtual objects of the terrain class
// "Barricade") keep units off the install area and the approach strip; once it lies, units cross
// it one at a time. The scene grid's area numbering writes the area ids of the two banks into it,
// and a laid bridge (a game object) asks its approach points.
//
// In the editor (and while the scene shows it) a ground marker around end A shows where the
// circle of the marker radius runs through the zones of the map.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/scene/oriented_box.h"
#include "game/scene/scene_grid.h"

class VirtualObject;
namespace eng {
class MeshBufferObject;
class VertexMeshBuffer;
}  // namespace eng

class BridgeInstallPoint : public Actor, public GridBridgePoint {
 public:
  // The ends lie this far beyond the box's half length and this far to its approach side.
  static constexpr float kEndBeyond = 50.0f;
  static constexpr float kEndSide = 400.0f;
  static constexpr float kBridgeHeight = 39.0f;
  static constexpr float kDefaultMarkerRadius = 200.0f;
  // Approach types: end A, beyond end A on the box axis, beyond end B on the box axis.
  static constexpr int kApproachEndA = 23;
  static constexpr int kApproachBeyondA = 35;
  static constexpr int kApproachBeyondB = 32;
  // The route finder's mover column and collision flags of the area test.
  static constexpr int32_t kAreaTestColumn = 10;
  static constexpr int32_t kAreaTestFlags = 8;
  // The barricades: the install area widened to 1.3 times its half width, 256 below the box's
  // centre, and the approach strip 650 deep beside it.
  static constexpr float kBarricadeWidening = 1.3f;
  static constexpr float kBarricadeDrop = 256.0f;
  static constexpr float kApproachDepth = 650.0f;
  // The marker: squares of 120 × 120, 50 above the highest ground under their corners.
  static constexpr float kMarkerSquare = 120.0f;
  static constexpr float kMarkerLift = 50.0f;
  static constexpr const char* kMarkerTexture = "base:textures/bridgeinstall.tga";
  static constexpr const char* kMarkerTechnique = "hardparticle_alpha";
  // Our engine draws render orders from eng::kScreenRenderOrder (0x200000) on in screen space:
  // the marker draws last of the world pass instead of at 0x800000.
  static constexpr int kMarkerRenderOrder = 0x200000 - 1;

  BridgeInstallPoint();
  // Releases the marker, then leaves the scene grid.
  ~BridgeInstallPoint() override;

  // Enters the class in the actor class table (kind AK_BRIDGE_INSTALL_POINT).
  static void RegisterClass();

  static float GetBridgeHeight() { return kBridgeHeight; }
  // A = c + R·(hx + 50, 400, 0), B = c + R·(−(hx + 50), 400, 0).
  void UpdateEndPoints();
  // Types 23, 35 and 32 (the ends and the points beyond them on the box axis, clear of the
  // approaching object by its 2D radius × 1.05); the direction is the box's x axis.
  eng::Vec4 GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const override;
  // The box that IsAreaFree tests: the install area widened to 1.3·hy and the approach strip.
  OrientedBox GetAreaTestBox() const;
  // True when the route finder finds nothing in the test box.
  bool IsAreaFree() const;
  // Only in a running game and before the bridge lies: makes both barricades and adds them to
  // the scene.
  void CreateBarricades();
  // On: CreateBarricades; off: the approach barricade leaves the scene, the area barricade stays.
  void SetBarricadesActive(bool active);
  // The bridge lies: the area barricade is forgotten (it stays in the scene).
  void MarkBridgeInstalled();
  // Shows or hides the ground marker; `full` marks every tenth degree of the circle, else only
  // those in zones of the map and the chord across the zone the circle enters last.
  void UpdateMarker(bool show, bool full);

  // Editor operations: each re-files the point in the grid and moves its ends.
  void SetArea(const OrientedBox& box);
  void Move(const eng::Vec3& offset);
  // hx never drops below 1.
  void Lengthen(float amount);
  // Turns the box about the vertical axis (R = R × Rz(degrees)).
  void Rotate(float degrees);

  // The map record, version first: version 258, the actor record, the box, the marker radius
  // (257), the two area ids (258). A newer version is refused with "?Invalid EBridgeInstallPoint
  // version".
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The area computation's view: end 0 is A (approach 35), end 1 is B (approach 32).
  eng::Vec3 GetEndPosition(int end) const override;
  void SetEndArea(int end, uint8_t area) override;
  uint8_t GetEndArea(int end) const override;

  // The centres of the marker's squares (empty without a marker).
  const std::vector<eng::Vec3>& GetMarkerPoints() const { return mMarkerPoints; }
  bool HasMarker() const { return mMarkerObject != nullptr; }
  const std::shared_ptr<eng::VertexMeshBuffer>& GetMarkerMesh() const { return mMarkerMesh; }

  OrientedBox mArea;
  bool mInstalled = false;
  eng::Vec4 mEndA{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mEndB{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t mAreaIdA = 0;  // the bank at end A
  uint8_t mAreaIdB = 0;  // the bank at end B
  VirtualObject* mAreaBarricade = nullptr;      // the scene's
  VirtualObject* mApproachBarricade = nullptr;  // the scene's
  bool mOccupied = false;                       // a unit is crossing
  float mMarkerRadius = kDefaultMarkerRadius;
  bool mBarricadesActive = false;
  bool mMarkerShown = false;
  bool mMarkerFull = false;

 private:
  // Leaves the grid, runs the change, moves the ends and enters the grid again.
  template <class Change>
  void Edit(Change change);
  void UpdateBox();
  void ReleaseMarker();
  void BuildMarkerMesh();

  std::vector<eng::Vec3> mMarkerPoints;
  std::shared_ptr<eng::VertexMeshBuffer> mMarkerMesh;
  std::shared_ptr<eng::MeshBufferObject> mMarkerObject;
};

// The scene's frame for the bridge install points: while no game runs every point shows its
// marker of the zones it meets.
void UpdateSceneBridgeInstallPoints();
