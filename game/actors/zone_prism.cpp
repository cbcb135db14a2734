/*
 * Turns a zone's polygon and height into triangles, a bounding box and an overlap answer, and
 * keeps the two meshes that display the zone. The constructor creates the buffers before the
 * render objects that use them, and Rebuild then fills both: the faces come from
 * BuildPrismTriangles, the outline bands from the same polygon points. Visibility is separate
 * state, so a rebuild leaves it alone. The free functions work on the polygon they are given and
 * need no ZonePrism.
 */
#include "game/actors/zone_prism.h"

#include <algorithm>
#include <cmath>

#include "baselib/array.h"
#include "baselib/geometry.h"
#include "baselib/utility.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "game/actors/position_color_mesh.h"
#include "game/objects/actor.h"
#include "game/scene/polygon.h"

namespace {

// Half the width of an outline band.
constexpr float kLineHalfWidth = 2.0f;

// Whether segment a-b and segment c-d meet, ends included; parallel segments do not.
bool LinesMeetWithin(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  // Solves a + t*r = c + u*s with cross products. For (0,0)-(4,0) and (2,-1)-(2,1), denom is 8 and
  // t and u are both 0.5, so the segments meet at (2,0).
  const double rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
  const double denom = rx * sy - ry * sx;
  // Zero for parallel directions, and also for a segment of no length; the return keeps the
  // divisions below from dividing by zero.
  if (denom == 0.0) return false;
  const double qx = cx - ax, qy = cy - ay;
  const double t = (qx * sy - qy * sx) / denom;
  const double u = (qx * ry - qy * rx) / denom;
  return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

std::shared_ptr<eng::VertexMeshBuffer> MakeZoneMesh(const char* name, const char* technique) {
  auto mesh = MakePositionColorMesh(name, 0);
  mesh->SetDefaultTechnique(eng::Techniques().CreateTechnique(technique));
  return mesh;
}

}  // namespace

std::vector<eng::Vec3> BuildPrismTriangles(const Polygon& polygon, float height) {
  std::vector<eng::Vec3> out;
  const std::vector<eng::Vec3> points = PointPositions(polygon);
  const int n = static_cast<int>(points.size());
  if (n < 3) return out;
  BLGrowArray<eng::Vec3> cap;
  TriangulatePolygon(points.data(), n, cap);
  const eng::Vec3 up{0.0f, 0.0f, height};
  for (int i = 0; i + 2 < cap.GetUsed(); i += 3) {
    out.push_back(cap[i] + up);
    out.push_back(cap[i + 1] + up);
    out.push_back(cap[i + 2] + up);
  }
  // The same triangles with their corners in reverse order, so the bottom cap faces the opposite
  // way to the top one.
  for (int i = 0; i + 2 < cap.GetUsed(); i += 3) {
    out.push_back(cap[i + 2]);
    out.push_back(cap[i + 1]);
    out.push_back(cap[i]);
  }
  // The modulo joins the last point to the first: with 4 points, i = 3 makes the wall from point 3
  // to point 0, whatever mClosed says.
  for (int i = 0; i < n; ++i) {
    const eng::Vec3& a = points[static_cast<size_t>(i)];
    const eng::Vec3& b = points[static_cast<size_t>((i + 1) % n)];
    out.insert(out.end(), {a, b, b + up, a, b + up, a + up});
  }
  return out;
}

void AdoptReadPolygon(Polygon& into, const Polygon& read) {
  into.CopyFrom(read);
  into.mClosed = read.mClosed;
  into.mColor = read.mColor;
  into.mNextPointID = read.mNextPointID;
}

// Clearing first keeps old extents out of the new box; a polygon without points leaves the box
// cleared.
void SetBoxFromPrism(Actor& actor, const Polygon& polygon, float height) {
  actor.ClearBox();
  for (int i = 0; i < polygon.GetPointCount(); ++i) {
    const eng::Vec3 p = polygon.GetPoint(i)->Position();
    actor.ExtendBoxByVector(p);
    actor.ExtendBox(p.x, p.y, p.z + height);
  }
}

bool ZoneTouchesBox(const Polygon& polygon, const eng::Vec3& zoneMin, const eng::Vec3& zoneMax,
                    const eng::Vec3& boxMin, const eng::Vec3& boxMax, ZoneEdgeTest test) {
  // Both comparisons are strict, so a box that starts at z 100 does not touch a zone that ends at
  // 100.
  if (!(boxMin.z < zoneMax.z && zoneMin.z < boxMax.z)) return false;
  const double rect[4][2] = {{boxMin.x, boxMin.y}, {boxMax.x, boxMin.y}, {boxMax.x, boxMax.y}, {boxMin.x, boxMax.y}};
  const int n = polygon.GetPointCount();
  for (int i = 0; i < n; ++i) {
    const PolygonPoint* a = polygon.GetPoint(i);
    const PolygonPoint* b = polygon.GetPoint((i + 1) % n);
    for (int k = 0; k < 4; ++k) {
      const double* c = rect[k];
      const double* d = rect[(k + 1) % 4];
      bool crosses = false;
      if (test == ZoneEdgeTest::Lines) {
        crosses = LinesMeetWithin(a->x, a->y, b->x, b->y, c[0], c[1], d[0], d[1]);
      } else {
        double t = 0.0, x = 0.0, y = 0.0;
        crosses = SegmentsIntersect2D(a->x, a->y, b->x, b->y, c[0], c[1], d[0], d[1], t, x, y);
      }
      if (crosses) return true;
    }
  }
  // No edges cross: either one shape holds the other whole, or they lie apart. The box lies in
  // the zone when its first corner does; the zone lies in the box (a large object enclosing a
  // small zone) when its first point does.
  if (polygon.Contains(boxMin.x, boxMin.y)) return true;
  // Contains has already been asked; without a first point there is nothing left to test, and
  // GetPoint(0) would have no point to give.
  if (n == 0) return false;
  const PolygonPoint* first = polygon.GetPoint(0);
  return first->x >= boxMin.x && first->x <= boxMax.x && first->y >= boxMin.y && first->y <= boxMax.y;
}

ZonePrism::ZonePrism(const std::uint8_t rgba[4]) {
  std::copy_n(rgba, 4, mColor);
  mFill = MakeZoneMesh("<ZonePrism>", "editor_vobject");
  mLine = MakeZoneMesh("<ZoneOutline>", "editor_line");
  mFillObject = std::make_unique<eng::MeshBufferObject>(mFill, eng::Vec3{0.0f, 0.0f, 0.0f});
  mLineObject = std::make_unique<eng::MeshBufferObject>(mLine, eng::Vec3{0.0f, 0.0f, 0.0f});
  mFillObject->SetOrder(kRenderOrder, 0);
  mLineObject->SetOrder(kRenderOrder, 1);
}

ZonePrism::~ZonePrism() {
  // The objects leave the engine's list before their buffers go.
  mFillObject.reset();
  mLineObject.reset();
}

void ZonePrism::Rebuild(const Polygon& polygon, float height) {
  const std::vector<eng::Vec3> triangles = BuildPrismTriangles(polygon, height);
  mFillVertices = WritePositionColorTriangles(*mFill, triangles, mColor);
  // The count comes from the vertices written, three to a triangle, so an empty list sets 0
  // primitives.
  mFill->SetPrimitiveCount(mFillVertices / 3);
  // The outline: the bottom and top edges and the vertical corners as thin upright bands.
  std::vector<eng::Vec3> bands;
  const int n = polygon.GetPointCount();
  if (n >= 3) {
    const eng::Vec3 up{0.0f, 0.0f, height};
    const eng::Vec3 w{0.0f, 0.0f, kLineHalfWidth};
    for (int i = 0; i < n; ++i) {
      const eng::Vec3 a = polygon.GetPoint(i)->Position();
      const eng::Vec3 b = polygon.GetPoint((i + 1) % n)->Position();
      // Each polygon edge gives two bands from z - 2 to z + 2, one at the bottom and one raised by
      // the height. With the corner band below that is 18 vertices a point.
      for (const eng::Vec3& lift : {eng::Vec3{0.0f, 0.0f, 0.0f}, up})
        bands.insert(bands.end(), {a + lift - w, b + lift - w, b + lift + w, a + lift - w, b + lift + w, a + lift + w});
      const eng::Vec3 side{kLineHalfWidth, kLineHalfWidth, 0.0f};
      bands.insert(bands.end(), {a - side, a + side, a + side + up, a - side, a + side + up, a - side + up});
    }
  }
  const std::uint8_t opaque[4] = {mColor[0], mColor[1], mColor[2], 255};
  const int lineVertices = WritePositionColorTriangles(*mLine, bands, opaque);
  mLine->SetPrimitiveCount(lineVertices / 3);
}

void ZonePrism::SetVisible(bool visible) {
  mVisible = visible;
  mFillObject->SetVisibleBitmask(visible ? 0xFFFFFFFFu : 0u);
  mLineObject->SetVisibleBitmask(visible ? 0xFFFFFFFFu : 0u);
}
