// The route finder's collision shapes. Every obstacle and area the route finder knows is one: a
// box around an object, a house, a vehicle, a person, a wall or a door (ECollisionBox), or the
// ground polygon of a virtual object's area (ECollisionVObject). A shape carries the terrain
// class of what it stands for (one value per mover column: 0 or less blocks, a positive value is
// a speed factor), a ground outline and, for boxes, an oriented box that follows its owner.
//
// Shapes keep their owner as an actor identifier (−1 for none) and ask the router world about
// it (game/routefinder/router_world.h). Serials come from one program-wide counter; a loaded
// shape raises the counter to its serial, so shapes made later never reuse one.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_polygon.h"
#include "game/scene/oriented_box.h"

class BLArchive;
class ECollisionBox;
class TerrainClass;

class ECollisionObject {
 public:
  static constexpr int kColumnCount = 19;

  enum Kind : int32_t {
    kStatic = 0,       // an obstacle that does not move
    kUnit = 1,         // a vehicle or a person
    kUnitPhysics = 2,  // a unit under physics (mode on, or its body not at rest)
    kArea = 3,         // the area of a virtual object
  };

  ECollisionObject(int32_t owner, bool fixed);
  ECollisionObject(const ECollisionObject&) = default;
  ECollisionObject& operator=(const ECollisionObject&) = default;
  virtual ~ECollisionObject() = default;

  // Serial, kind, owner identifier, outline, terrain values, fixed flag, stamp (as a long).
  virtual bool SerializeTo(BLArchive& archive) const;
  // Prints "ECollisionObject::SerializeFrom failed" when the record is cut short or damaged.
  // An owner identifier no actor has leaves the shape without owner.
  virtual bool SerializeFrom(BLArchive& archive);
  virtual void Refresh() { UpdateKind(); }
  virtual void UpdateKind();
  virtual const ERouterPolygon& GetOutline() { return mOutline; }
  virtual bool IsConcave() const = 0;
  virtual bool IntersectSegment(const eng::Vec3& a, const eng::Vec3& b, eng::Vec3* hit) const;
  virtual bool ContainsPoint(const eng::Vec3& p) const;
  virtual eng::Vec3 GetBoundsMin() = 0;
  virtual eng::Vec3 GetBoundsMax() = 0;
  virtual void Touch();
  virtual uint32_t GetStamp() const { return mStamp; }
  virtual void DebugDraw(bool highlighted);
  // The box behind the shape; null for areas.
  virtual ECollisionBox* AsBox() { return nullptr; }
  virtual const ECollisionBox* AsBox() const { return nullptr; }

  // Takes a terrain class: the given one, else the owner's by its kind (see the source); the
  // name "" and all values 0 when there is none.
  void SetTerrainClass(const TerrainClass* terrainClass = nullptr);
  // The value in the object's mover column, for objects, houses, vehicles and persons; 0 for
  // no object (−1) or any other kind.
  float GetTerrainValue(int32_t objectId) const;
  bool SameTerrainValues(const ECollisionObject& other) const;
  float GetColumn(int column) const { return mTerrain[column]; }
  void SetColumn(int column, float value) { mTerrain[column] = value; }

  // 3D distance from the outline to the point, 0 inside.
  float GetDistance(const eng::Vec3& point, eng::Vec3* nearest = nullptr);
  // 0 when a or b lies inside the outline, else the smallest 2D distance between the segment
  // and the outline's edges.
  float SegmentDistance(const eng::Vec3& a, const eng::Vec3& b);

  // How far detours may move the outline's corner out (the avoidance pass sets it; rebuilding a
  // box's outline resets it to 0).
  void SetOutlineLimit(int corner, float limit) { mOutline.SetLimit(corner, limit); }
  int32_t GetSerial() const { return mSerial; }
  int32_t GetKind() const { return mKind; }
  int32_t GetOwner() const { return mOwner; }
  bool IsFixed() const { return mFixed; }
  const BLString& GetTerrainClassName() const { return mTerrainClassName; }

  // The program-wide serial counter (the last serial given).
  static int32_t GetSerialCounter();
  // Sets the counter: a loaded game's route environment goes on from the saved game's counter,
  // so that the shapes it makes from then on get the serials the saved game's would have got.
  static void SetSerialCounter(int32_t serial);
  // Queues a line unless both ends lie off screen on the same side (the route finder's debug
  // drawing).
  static void DrawLine(const eng::Vec3& a, const eng::Vec3& b, const eng::Color& color, float width);

  // Written only by the collision grid.
  int32_t mVisitStamp = 0;
  int32_t mCells[4] = {0, 0, 0, 0};  // first column, first row, last column, last row

 protected:
  static int32_t NextSerial();
  static void RaiseSerialCounter(int32_t serial);
  // Queues the outline's edges as engine lines.
  void DrawOutline(const eng::Color& color, float width);
  // Queues the class name as 3D text at the point.
  void DrawName(const eng::Vec3& at) const;

  uint32_t mStamp = 0;
  int32_t mSerial = 0;
  int32_t mKind = kStatic;
  bool mFixed = false;
  int32_t mOwner = -1;
  ERouterPolygon mOutline;
  float mTerrain[kColumnCount] = {};
  BLString mTerrainClassName;
};

// The area of a virtual object: its ground polygon with a height range.
class ECollisionVObject : public ECollisionObject {
 public:
  // Builds the outline (counter-clockwise, at half the height) and the range from the area.
  explicit ECollisionVObject(int32_t virtualObject);
  ECollisionVObject() : ECollisionObject(-1, false) {}

  bool SerializeTo(BLArchive& archive) const override;
  // Prints "ECollisionVObject::SerializeFrom failed" when the base fails.
  bool SerializeFrom(BLArchive& archive) override;
  bool IsConcave() const override { return mConcave; }
  // The first outline edge the ground segment crosses, the hit's height interpolated along the
  // segment; true when that height lies in the range.
  bool IntersectSegment(const eng::Vec3& a, const eng::Vec3& b, eng::Vec3* hit) const override;
  bool ContainsPoint(const eng::Vec3& p) const override;
  eng::Vec3 GetBoundsMin() override { return mMin; }
  eng::Vec3 GetBoundsMax() override { return mMax; }
  void DebugDraw(bool highlighted) override;

 private:
  eng::Vec3 mMin;
  eng::Vec3 mMax;
  bool mConcave = false;
};

// An oriented box that follows its owner.
class ECollisionBox : public ECollisionObject {
 public:
  // Identity rotations, zero offset, outline stale: for loading and scratch copies.
  ECollisionBox();
  ECollisionBox(const eng::Vec3& halfExtents, const eng::Vec3& centre, const eng::Mat3& rotation,
                const eng::Vec3& localOffset, const eng::Mat3& localRotation, int32_t owner, bool fixed);

  bool SerializeTo(BLArchive& archive) const override;
  // Prints "ECollisionBox::SerializeFrom failed 1" when the base fails and "... failed 2" when
  // the box does; an outline saved stale stays stale until it is asked for.
  bool SerializeFrom(BLArchive& archive) override;
  const ERouterPolygon& GetOutline() override;
  bool IsConcave() const override { return false; }
  bool IntersectSegment(const eng::Vec3& a, const eng::Vec3& b, eng::Vec3* hit) const override;
  bool ContainsPoint(const eng::Vec3& p) const override { return mBox.IsPointInside(p); }
  eng::Vec3 GetBoundsMin() override;
  eng::Vec3 GetBoundsMax() override;
  void DebugDraw(bool highlighted) override;
  ECollisionBox* AsBox() override { return this; }
  const ECollisionBox* AsBox() const override { return this; }

  // The owner's pose: a small box moves and keeps its rotation, any other turns with the owner.
  void SetPose(const eng::Vec3& position, const eng::Mat3& rotation, bool markStale);
  void SetPose(const ETransform& pose, bool markStale) { SetPose(pose.position, pose.rotation, markStale); }
  // As SetPose, but the world bounds are worked out when first asked (GetBoundsMin, GetBoundsMax)
  // instead of at once: a search moves its own box to many points and tests it there by its
  // corners and axes only.
  void SetPoseBoundsLater(const ETransform& pose, bool markStale);
  // Centre and rotation as SetPose, without stamp, stale mark or corner refresh (searches test
  // many poses in a row).
  void SetPoseFast(const eng::Vec3& position, const eng::Mat3& rotation);
  void SetPositionFromOwner(const eng::Vec3& position, bool markStale);
  void SetExtents(const eng::Vec3& halfExtents, bool markStale);
  void SetLocalOffset(const eng::Vec3& offset, bool markStale);
  void SetLocalRotation(const eng::Mat3& rotation, bool markStale);
  // The ground convex hull of the eight corners becomes the outline.
  void RebuildOutline();
  // The eight world corners.
  void GetCorners(eng::Vec3 corners[8]) const;

  const OrientedBox& GetBox() const { return mBox; }
  const eng::Vec3& GetLocalOffset() const { return mLocalOffset; }
  const eng::Mat3& GetLocalRotation() const { return mLocalRotation; }
  bool IsOutlineStale() const { return mOutlineStale; }
  bool IsSmall() const { return mSmall; }
  int32_t GetAreaTestMode() const { return mAreaTestMode; }

  // Merging of static boxes of unnamed objects and houses.
  static bool IsMergeable(const ECollisionBox& box);
  // The volume of the box both fit in; its footprint (on the face of the frame's most vertical
  // axis) when one axis is vertical.
  static float MergedMeasure(const ECollisionBox& a, const ECollisionBox& b, eng::Vec3& halfExtents,
                             float* footprint);
  // The box both fit in, owned by a's owner, with a's terrain values and a new serial.
  static ECollisionBox Merge(const ECollisionBox& a, const ECollisionBox& b);

 private:
  void MarkChanged(bool markStale);

  OrientedBox mBox;
  eng::Vec3 mLocalOffset;
  eng::Mat3 mLocalRotation;
  bool mOutlineStale = true;
  int32_t mAreaTestMode = 0;
  bool mSmall = false;
};

// Whether box B overlaps shape S: two boxes by the separating-axis test; a box and an area when
// one of the box's corners or its centre lies inside the area.
bool Overlaps(const ECollisionBox& box, const ECollisionObject& shape);
// How far two boxes reach into each other on the ground: the smallest overlap of their ground
// shadows along the horizontal directions of their sides (how far one must move in the plane to
// come free of the other); 0 or less when the shadows lie apart.
float GroundOverlapDepth(const OrientedBox& a, const OrientedBox& b);
// All eight corners of the box lie inside the shape.
bool ContainsBox(const ECollisionObject& shape, const ECollisionBox& box);
