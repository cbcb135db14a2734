// Polygon: an ordered list of 3D points from which the map's areas and lines are made (the map
// boundaries, trigger and virtual-object areas, detail and ambient polygons, street lines, the
// lines of a path). Closed it is an area, the last point joining the first; open it is a line.
// It keeps a drawing colour, an axis-aligned box and a change counter that owners compare with
// a copy to know when to rebuild what they derive from it.
//
// Questions said to be in 2D work in the ground plane (x, y); z is the height.
//
// The point operations and the editing operations (polygon_edit.cpp) record a PolygonUndoStep
// in the editor's undo history before they change anything, while an editor exists and
// mRecordUndo is set. Main thread only, except polygons that never record (mRecordUndo off),
// which any one thread may own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/array.h"
#include "baselib/list.h"
#include "engine/math.h"
#include "game/scene/undo_step.h"

class BLArchive;
class BLFile;

// One point of a polygon, owned by it.
struct PolygonPoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  bool mSelected = false;  // the editor's selection mark
  int32_t mPointID = 0;    // unique within the polygon; paths key their lane widths by it

  eng::Vec3 Position() const { return {x, y, z}; }
};

// Red, green, blue, alpha.
struct PolygonColor {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;
};

class Polygon {
 public:
  using PointList = BLList<PolygonPoint*>;
  using PointNode = PointList::Node;

  // Largest point count a stored record may bring.
  static constexpr uint32_t kMaxStoredPoints = 1u << 20;
  // The corners of the box of a polygon without points.
  static constexpr float kEmptyBoxCorner = 1e30f;

  // An empty, closed, white polygon that records undo steps.
  Polygon();
  Polygon(const Polygon&) = delete;
  Polygon& operator=(const Polygon&) = delete;
  // Frees the points; undo steps made for this polygon do nothing from then on.
  virtual ~Polygon();

  // Draws the edges in mColor (width 1, raised by 1; the closing edge raised by 2) and each
  // point's index as a 3D message; with markers, a box of half size 20 around each point
  // (selected points wide and blue).
  virtual void DebugDraw(bool markers);

  // Adds a point at the end (or at the front), growing the box ("Add point").
  virtual PolygonPoint* AddPoint(float x, float y, float z, bool atFront);
  virtual PolygonPoint* AddPoint(const eng::Vec3& position, bool atFront);
  // Adds a point after the start of the edge nearest to it ("Insert point"); with fewer than 2
  // points it is AddPoint at the end.
  virtual PolygonPoint* InsertPoint(float x, float y, float z);
  virtual PolygonPoint* InsertPoint(const eng::Vec3& position);
  // Adds a point right after `after` ("Insert point"); null, and nothing but the change
  // counter changed, when `after` is not a point of this polygon.
  virtual PolygonPoint* InsertPointAfter(PolygonPoint* after, float x, float y, float z);
  virtual PolygonPoint* InsertPointAfter(PolygonPoint* after, const eng::Vec3& position);

  // The map-stream record (version 258, 36 + 12n bytes); the box is recomputed first. False
  // when a byte could not be written or a coordinate is not finite.
  virtual bool WriteToStream(BLFile* file);
  // Appends the points of a record. A newer version ("?Invalid polygon version"), a cut or
  // damaged record, a point count beyond the bytes left or beyond kMaxStoredPoints, or a
  // coordinate that is not finite fails the read and changes nothing.
  virtual bool ReadFromStream(BLFile* file);
  // The archive form: count, points, closed flag, colour (no alpha), box as stored.
  virtual bool SerializeTo(BLArchive& archive);
  // Appends the points of the archive form; a bad count or value fails the archive and
  // changes nothing.
  virtual bool SerializeFrom(BLArchive& archive);

  // --- Point list ---
  // Frees every point and resets the box; mNextPointID stays.
  void Clear();
  // The points (position, selection, identifier) and the box of another polygon; the closed
  // flag, the undo switch, the colour and mNextPointID stay.
  void CopyFrom(const Polygon& other);
  void SetPointSelected(PolygonPoint* point, bool selected);
  void DeselectAllPoints();
  // Replaces the points of `out` (which may be this polygon) by this outline moved inwards or
  // outwards by `distance` along each corner's bisector.
  void MakeInnerOutline(float distance, Polygon& out) const;
  void MakeOuterOutline(float distance, Polygon& out) const;

  int GetPointCount() const { return mPoints.GetCount(); }
  bool IsClosed() const { return mClosed; }
  // The point at an index in list order, or null.
  PolygonPoint* GetPoint(int index) const;

  // --- Queries ---
  // Whether the ground point lies inside (crossing number, half-open in y); false for an open
  // polygon or one without points.
  bool Contains(float x, float y) const;
  // Contains for the points (xs[k], y) of one row, 1 or 0 each in `inside`: the same answers,
  // with the edges that cross the row found once for all of them.
  void ContainsRow(float y, const std::vector<float>& xs, std::vector<uint8_t>& inside) const;
  // 2D distance to the outline (the closing edge always counted); 0 inside unless edgesOnly;
  // `nearest` receives the nearest outline point (z 0). 1e30 without points.
  float GetDistance(const eng::Vec3& position, bool edgesOnly, eng::Vec3* nearest = nullptr) const;
  // 2D distance to the edges with the nearest edge's start (z 0), the side of the point (left
  // of the edge's direction or on it) and the edge's index. Without wrap the points are an open
  // line, and a point beyond either open end counts as 1e6 from that end's edge.
  float GetDistanceToEdges(const eng::Vec3& position, eng::Vec3& edgeStart, bool& onLeft, bool edgesOnly,
                           bool wrap, int* edgeIndex = nullptr) const;
  // The edge nearest to the point (the closing edge only when closed); false with fewer than
  // two points. The forms with stopBelow return at the first edge nearer than it.
  bool FindNearestEdge(const eng::Vec3& position, int& first, int& second, float stopBelow) const;
  bool FindNearestEdge(const eng::Vec3& position, float& distance, PolygonPoint& first, PolygonPoint& second) const;
  bool FindNearestEdge(const eng::Vec3& position, PolygonPoint& first, PolygonPoint& second, float stopBelow) const;
  // The point nearest to the segment from-to within maxDistance, the first of equals; or null.
  PolygonPoint* PickPoint(const eng::Vec3& from, const eng::Vec3& to, float maxDistance = 40.0f) const;
  // The point nearest to the position, skipping the given records; null without one.
  PolygonPoint* FindNearestPoint(const eng::Vec3& position, const PolygonPoint* skip,
                                 const PolygonPoint* skipAlso = nullptr) const;
  // The nearest point within 20 units (squared distance at most 400), or null.
  PolygonPoint* FindPointNear(float x, float y, float z) const;
  // The crossing of the segment with an edge nearest to the segment's start: its parameter
  // along the segment and the edge's index.
  bool FindFirstCrossing(float x1, float y1, float x2, float y2, float& t, int& edgeIndex) const;
  // Appends every crossing's parameter and edge index, then sorts both arrays together by
  // parameter (equal parameters keep their order); true when crossings were added.
  bool CollectCrossings(float x1, float y1, float x2, float y2, BLGrowArray<float>& parameters,
                        BLGrowArray<int>& edges) const;
  // The mean of the points; (0, 0, 0) without points.
  eng::Vec3 GetCenter() const;
  // Whether the outline runs counter-clockwise in the ground plane.
  bool IsCounterClockwise() const;
  // Recomputes the box from the points.
  void UpdateBounds();
  // Sum of the 3D distances between consecutive points (no closing edge).
  float GetLength() const;
  // Largest minus smallest x and y over the points.
  void GetExtent2D(float& width, float& depth) const;

  // --- Editing (polygon_edit.cpp); each records its undo step first ---
  void RemovePoint(PolygonPoint* point);
  void RemoveNearestPoint(const eng::Vec3& position);
  void RemoveNearestPoint(float x, float y, float z);
  void Move(const eng::Vec3& delta);
  // Turns the points about their centre by degrees, counter-clockwise seen from above.
  void Rotate(float degrees);
  void MovePoint(PolygonPoint* point, const eng::Vec3& delta);
  // Splits every edge at its middle; smoothed, the new point bulges out with the bends.
  void Subdivide(bool smooth);
  // Drops points within about 5.48 units of the line between their neighbours.
  void Optimize();
  // Puts every point on the scene grid's ground height plus the offset.
  void ToFloor(float offset);
  // Puts every point on the world geometry under it plus the offset; points over nothing keep
  // their height.
  void ToFloorByTrace(float offset);
  // Gives every point the height of the centre.
  void Flatten();

  // --- Fields ---
  PointList mPoints;
  bool mClosed = true;
  bool mRecordUndo = true;
  PolygonColor mColor;
  eng::Vec3 mBoundsMin{kEmptyBoxCorner, kEmptyBoxCorner, kEmptyBoxCorner};
  eng::Vec3 mBoundsMax{-kEmptyBoxCorner, -kEmptyBoxCorner, -kEmptyBoxCorner};
  int32_t mChangeCount = 0;
  int32_t mNextPointID = 0;

 private:
  friend class PolygonUndoStep;

  // Hands an undo step named "Edit Polygon: <name>" to the editor when one exists and this
  // polygon records.
  void RecordUndo(const char* name);
  PolygonPoint* NewPoint(const eng::Vec3& position);
  void GrowBounds(const eng::Vec3& p);
  void GrowBoundsZ(float z);
  void ResetBounds();
  void FreePoint(PointNode* node);
  void MakeOutline(float distance, bool inner, Polygon& out) const;

  // Shared with this polygon's undo steps: points to it while it lives, null afterwards.
  std::shared_ptr<Polygon*> mUndoLink;
};

// The polygon's state before an edit; undo and redo swap it with the live polygon. A step
// whose polygon was destroyed does nothing.
class PolygonUndoStep : public UndoStep {
 public:
  // Copies the polygon as it is now; the name is "Edit Polygon: <operation>" ("Edit Polygon"
  // without one).
  PolygonUndoStep(Polygon& polygon, const char* operation);
  ~PolygonUndoStep() override;

  // Swaps the saved copy with the live polygon's points and box; false when the polygon is gone.
  bool Undo() override;
  bool Redo() override;
  // 20 bytes a saved point plus 96.
  int GetSize() const override;

  // The live polygon, or null once it was destroyed.
  Polygon* GetPolygon() const { return *mPolygon; }
  const Polygon& GetSaved() const { return *mSaved; }

 private:
  std::unique_ptr<Polygon> mSaved;
  std::shared_ptr<Polygon*> mPolygon;
};

// 1 when c lies left of the directed ground line a→b or on it, 0 otherwise or for a null argument.
int IsLeftTurn(const PolygonPoint* a, const PolygonPoint* b, const PolygonPoint* c);

// The positions of the polygon's points, in order.
inline std::vector<eng::Vec3> PointPositions(const Polygon& polygon) {
  std::vector<eng::Vec3> points;
  points.reserve(static_cast<size_t>(polygon.GetPointCount()));
  for (auto* node = polygon.mPoints.GetHead(); node != nullptr; node = node->GetNext())
    points.push_back(node->mValue->Position());
  return points;
}
