// OrientedBox: a box of any orientation in the world, the shape behind box-shaped collision
// objects, bridge install points, object footprints and prototype boxes. It answers point,
// segment and box-against-box questions, keeps a world axis-aligned box that is recomputed on
// request, draws itself for debugging and is stored inside its owners' records.
//
// The rotation's columns are the box's local x, y and z axes in world coordinates: a local
// point l is the world point R·l + c. In local coordinates the box is |x| ≤ hx, |y| ≤ hy,
// |z| ≤ hz.
#pragma once

#include <cstdint>

#include "engine/color.h"
#include "engine/math.h"
#include "game/scene/serializable.h"

class BLArchive;
class BLFile;

// Which face of a box with this rotation looks up: 0 local +z, 1 +y, 2 −x, 3 −y, 4 +x, 5 −z;
// −1 when no axis's upward part is above the threshold. Ties prefer x over y over z.
int GetTopFaceIndex(const eng::Mat3& rotation, float threshold);

// Queues the twelve edges of the axis-aligned box as engine lines.
void DrawAxisBox(const eng::Vec3& min, const eng::Vec3& max, const eng::Color& color, float width);

class OrientedBox : public ESerializable {
 public:
  // Bytes of the map-stream form.
  static constexpr int kStoredSize = 88;

  OrientedBox() = default;
  // Computes both radii and the bounds (valid afterwards).
  OrientedBox(const eng::Vec3& extents, const eng::Vec3& centre, const eng::Mat3& rotation);
  ~OrientedBox() override = default;

  bool SerializeTo(BLArchive& archive) override;
  // Takes the 3D radius as stored, recomputes the 2D one, leaves the bounds stale. A damaged
  // archive or a value that is not finite fails.
  bool SerializeFrom(BLArchive& archive) override;
  // The 88-byte map-stream form: extents, centre, rotation, bounds min and max, radius. A short
  // read or a value that is not finite fails and changes nothing.
  virtual bool Read(BLFile* file);
  // Writes the bounds as they are, valid or not. False when a byte could not be written.
  virtual bool Write(BLFile* file) const;

  void SetPosition(const eng::Vec3& centre);
  void SetRotation(const eng::Mat3& rotation);
  void SetPositionAndRotation(const eng::Vec3& centre, const eng::Mat3& rotation);
  // Also recomputes both radii.
  void SetExtents(const eng::Vec3& extents);
  // Recomputes the world axis-aligned box from the eight corners.
  void UpdateBounds();

  bool IsPointInside(const eng::Vec3& p) const;
  // The same test on the local x and y axes only.
  bool IsPointInside2D(const eng::Vec3& p) const;
  bool IsPointOnSurface(const eng::Vec3& p) const;
  // Distance from p to the box, 0 inside.
  float GetDistance(const eng::Vec3& p) const;
  // The vector from the box's nearest point to p, in world orientation (zero inside).
  eng::Vec3 GetOutsideOffset(const eng::Vec3& p) const;
  // Separating-axis test after a test of the bounding spheres; touching boxes overlap.
  bool Overlaps(const OrientedBox& other) const;
  // Whether the segment meets the box; `entry` (optional) receives the point where it enters
  // (p0 itself when p0 lies inside). With `entry` given, a segment that meets the box without
  // crossing a face's inside gives false.
  bool IntersectSegment(const eng::Vec3& p0, const eng::Vec3& p1, eng::Vec3* entry = nullptr) const;
  int GetTopFace(float threshold) const { return GetTopFaceIndex(mRotation, threshold); }
  // Area of the top face; −1 without one.
  float GetTopFaceArea(float threshold) const;
  // Queues the twelve edges as engine lines in the colour (c1, c2, c3) (red, green, blue).
  void DebugDraw(uint8_t c1, uint8_t c2, uint8_t c3, float width) const;

  // The world position of a local point, and the reverse.
  eng::Vec3 ToWorld(const eng::Vec3& local) const { return mRotation * local + mCentre; }
  eng::Vec3 ToLocal(const eng::Vec3& world) const { return mRotation.Transposed() * (world - mCentre); }

  const eng::Vec3& GetExtents() const { return mExtents; }
  const eng::Vec3& GetCentre() const { return mCentre; }
  const eng::Mat3& GetRotation() const { return mRotation; }
  const eng::Vec3& GetBoundsMin() const { return mBoundsMin; }
  const eng::Vec3& GetBoundsMax() const { return mBoundsMax; }
  bool AreBoundsValid() const { return mBoundsValid; }
  float GetRadius() const { return mRadius; }
  float GetRadius2D() const { return mRadius2D; }

 private:
  void ComputeRadii();
  // Takes a stored box: the 3D radius as stored, the 2D radius recomputed, the bounds stale.
  void AssignStored(const eng::Vec3& extents, const eng::Vec3& centre, const eng::Mat3& rotation,
                    const eng::Vec3& boundsMin, const eng::Vec3& boundsMax, float radius);
  // The crossing of the segment a-b (local) with a face plane, given the signed distances of
  // its ends; only for ends strictly on opposite sides.
  static bool IntersectSegmentPlane(float s0, float s1, const eng::Vec3& a, const eng::Vec3& b, eng::Vec3& out);

  eng::Vec3 mExtents;
  eng::Vec3 mCentre;
  eng::Mat3 mRotation;
  eng::Vec3 mBoundsMin;
  eng::Vec3 mBoundsMax;
  bool mBoundsValid = false;
  float mRadius = 0.0f;
  float mRadius2D = 0.0f;
};
