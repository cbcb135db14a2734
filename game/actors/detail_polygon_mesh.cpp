// The detail polygon's mesh builders: the outline is cut by the 128-unit grid, the ground is
// sampled by vertical rays into the physics world at every cell corner and cut point, runs of
// flat full cells along a row are merged, and the cut pieces are fanned. A closed area is filled
// and gets an outward border whose vertices fade out; an open strip is built segment by segment
// as a band of quads with fading borders at both sides.
#include <algorithm>
#include <cmath>

#include "baselib/array.h"
#include "baselib/utility.h"
#include "game/actors/decal.h"
#include "game/actors/detail_polygon.h"
#include "game/scene/scene_seams.h"

namespace {

// What one build of the mesh may spend, so that a damaged record (a polygon spanning far more
// than any map, a million-point outline, thousands of outline points in one cell) cannot stall
// the load. The work is counted in rough steps of a simple loop: a clipped grid cell costs
// kDetailPolygonMeshCellWork for its ground samples and cut points, and
// kDetailPolygonMeshPointWork per outline point for the inside and crossing tests that walk the
// outline; ordering a cell's m cut points costs kDetailPolygonMeshOrderWork times m squared; a
// border vertex costs one step per outline point for its edge distance. The whole world (256 by
// 256 cells) under a 128-point outline stays within the budget, and so does a 4096-unit map
// under thousands of points.
constexpr double kDetailPolygonMeshCellWork = 2048.0;
constexpr double kDetailPolygonMeshPointWork = 16.0;
constexpr double kDetailPolygonMeshOrderWork = 4.0;
constexpr double kDetailPolygonMeshBudget = 268435456.0;  // 2^28

// The 2D distance from q to the nearest edge of the closed outline.
float DetailPolygonEdgeDistance(const std::vector<eng::Vec3>& points, const eng::Vec4& q);

eng::Vec3 Side(const eng::Vec3& a, const eng::Vec3& b) {
  return eng::Vec3{b.x - a.x, b.y - a.y, 0.0f}.Cross({0.0f, 0.0f, 1.0f}).Normalized();
}

float MeshDistance2D(float ax, float ay, float bx, float by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

// The 2D distance from q to the line through a with direction d (a unit vector; zero: to a).
float LineDistance(const eng::Vec3& q, const eng::Vec3& a, const eng::Vec3& d) {
  const float qx = q.x - a.x, qy = q.y - a.y;
  if (d.x == 0.0f && d.y == 0.0f) return std::sqrt(qx * qx + qy * qy);
  return std::fabs(qx * d.y - qy * d.x);
}

}  // namespace

// ---- ground sampling ----

float DetailPolygon::GetGroundHeight(float x, float y) const {
  eng::Vec3 hit, normal;
  if (!GetDecalServices().TraceGroundNormal({x, y, 10000.0f}, {x, y, -30000.0f}, hit, normal)) return 0.0f;
  return hit.z;
}

eng::Vec4 DetailPolygon::GetGroundNormal(float x, float y) const {
  eng::Vec3 hit, normal;
  if (!GetDecalServices().TraceGroundNormal({x, y, 32000.0f}, {x, y, -32000.0f}, hit, normal))
    return {0.0f, 0.0f, 0.0f, 1.0f};
  return {normal.x, normal.y, normal.z, 1.0f};
}

namespace {

float DetailPolygonEdgeDistance(const std::vector<eng::Vec3>& points, const eng::Vec4& q) {
  float best = 1e30f;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const eng::Vec3& p0 = points[i];
    const eng::Vec3& p1 = points[(i + 1) % n];
    const float ex = p1.x - p0.x, ey = p1.y - p0.y;
    const float length2 = ex * ex + ey * ey;
    float distance = 0.0f;
    // An edge of no length is a point.
    const float t = length2 > 0.0f ? -(ex * (p0.x - q.x) + ey * (p0.y - q.y)) / length2 : 0.0f;
    if (t > 0.0f && t < 1.0f) {
      distance = std::fabs(ex * (q.y - p0.y) - ey * (q.x - p0.x)) / std::sqrt(length2);
    } else {
      distance = std::min(MeshDistance2D(q.x, q.y, p0.x, p0.y), MeshDistance2D(q.x, q.y, p1.x, p1.y));
    }
    best = std::min(best, distance);
  }
  return best;
}

}  // namespace

float DetailPolygon::GetEdgeDistance(const eng::Vec4& q) const {
  return DetailPolygonEdgeDistance(PointPositions(mPolygon), q);
}

void DetailPolygon::GetCornerOffset(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, bool counterClockwise,
                                    eng::Vec3& inner, eng::Vec3& outer) const {
  eng::Vec3 na = Side(a, b);
  eng::Vec3 nb = Side(b, c);
  if (!counterClockwise) {
    na = -na;
    nb = -nb;
  }
  const eng::Vec3 m = ((na + nb) * 0.5f).Normalized();
  inner = {b.x, b.y, 0.0f};
  outer = {b.x + mBorderWidth * m.x, b.y + mBorderWidth * m.y, 0.0f};
}

// ---- cutting ----

bool DetailPolygon::OrderPoints(std::vector<DetailCutPoint>& points) {
  const size_t n = points.size();
  if (n < 2) return true;
  std::vector<bool> visited(n, false);
  std::vector<DetailCutPoint> result;
  result.reserve(n);
  result.push_back(points[0]);
  size_t current = 0;
  size_t previous = n - 1;
  for (size_t step = 1; step < n; ++step) {
    const eng::Vec3 c{points[current].x, points[current].y, points[current].z};
    const eng::Vec3 back =
        eng::Vec3{points[previous].x - c.x, points[previous].y - c.y, points[previous].z - c.z}.Normalized();
    size_t chosen = n;
    float widest = -1.0f;
    for (size_t l = 0; l < n; ++l) {
      if (l == previous || l == current || visited[l]) continue;
      const eng::Vec3 to = eng::Vec3{points[l].x - c.x, points[l].y - c.y, points[l].z - c.z}.Normalized();
      const float angle = std::acos(std::clamp(to.Dot(back), -1.0f, 1.0f));
      if (angle > widest) {
        widest = angle;
        chosen = l;
      }
    }
    if (chosen == n) return false;
    visited[current] = true;
    result.push_back(points[chosen]);
    previous = current;
    current = chosen;
  }
  points = std::move(result);
  return true;
}

bool DetailPolygon::ClipToGrid(const Polygon& polygon, std::vector<DetailCutPoint>& output) const {
  if (polygon.GetPointCount() == 0) return true;
  const eng::Vec3& low = polygon.mBoundsMin;
  const eng::Vec3& high = polygon.mBoundsMax;
  auto firstLine = [](float minimum) {
    return (std::trunc(minimum / kCellSize) - (minimum < 0.0f ? 1.0f : 0.0f)) * kCellSize;
  };
  auto endLine = [](float maximum) { return (1.0f - std::trunc(-maximum / kCellSize)) * kCellSize; };
  const float x0 = firstLine(low.x), x1 = endLine(high.x);
  const float y0 = firstLine(low.y), y1 = endLine(high.y);
  // The cells are counted, not stepped through by adding to a coordinate: far from the origin a
  // float plus one cell is the same float, and that loop would never end. A clip that would take
  // the build past its budget is refused before it starts (the build then shows nothing).
  const double columnSpan = std::ceil((static_cast<double>(x1) - x0) / kCellSize);
  const double rowSpan = std::ceil((static_cast<double>(y1) - y0) / kCellSize);
  // A span past the budget on its own is refused too: with no rows its columns cost nothing, but
  // their count would not fit the integer that counts them.
  if (!(columnSpan >= 0.0 && rowSpan >= 0.0) || columnSpan > kDetailPolygonMeshBudget ||
      rowSpan > kDetailPolygonMeshBudget) {
    return false;
  }
  mMeshWork += columnSpan * rowSpan *
               (kDetailPolygonMeshCellWork + kDetailPolygonMeshPointWork * polygon.GetPointCount());
  if (!(mMeshWork <= kDetailPolygonMeshBudget)) return false;
  const int64_t columns = static_cast<int64_t>(columnSpan), rows = static_cast<int64_t>(rowSpan);
  const std::vector<eng::Vec3> outline = PointPositions(polygon);

  auto emit = [&output](float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz) {
    output.push_back({ax, ay, az, 1.0f});
    output.push_back({bx, by, bz, 1.0f});
    output.push_back({cx, cy, cz, 1.0f});
  };
  BLGrowArray<float> parameters;
  BLGrowArray<int> edges;
  auto crossings = [&](float ax, float ay, float bx, float by) {
    parameters.RemoveAll();
    edges.RemoveAll();
    return polygon.CollectCrossings(ax, ay, bx, by, parameters, edges);
  };

  for (int64_t row = 0; row < rows; ++row) {
    const float y = y0 + static_cast<float>(row) * kCellSize;
    bool runOpen = false;
    float runX = 0.0f;
    float runHeight = 1e-30f;
    // Closes the open run at the cell whose left corners are at x, with their heights.
    auto closeRun = [&](float x, float heightBL, float heightTL) {
      emit(runX, y, runHeight, runX, y + kCellSize, runHeight, x, y, heightBL);
      emit(runX, y + kCellSize, runHeight, x, y + kCellSize, heightTL, x, y, heightBL);
      runOpen = false;
    };
    float x = x0;
    for (int64_t column = 0; column < columns; ++column) {
      x = x0 + static_cast<float>(column) * kCellSize;
      const float right = x + kCellSize, top = y + kCellSize;
      const bool bl = polygon.Contains(x, y);
      const bool br = polygon.Contains(right, y);
      const bool tl = polygon.Contains(x, top);
      const bool tr = polygon.Contains(right, top);
      if (br && tl && crossings(right, y, x, top)) return false;
      if (bl && tr && crossings(x, y, right, top)) return false;

      std::vector<DetailCutPoint> points;
      if (br) points.push_back({right, y, 0.0f, 1.0f});
      if (tl) points.push_back({x, top, 0.0f, 1.0f});
      if (bl) points.push_back({x, y, 0.0f, 1.0f});
      if (tr) points.push_back({right, top, 0.0f, 1.0f});
      if (crossings(right, y, x, y))
        for (int k = 0; k < parameters.GetUsed(); ++k) points.push_back({x + (1.0f - parameters[k]) * kCellSize, y, 0.0f, 1.0f});
      if (crossings(x, y, x, top))
        for (int k = 0; k < parameters.GetUsed(); ++k) points.push_back({x, y + parameters[k] * kCellSize, 0.0f, 1.0f});
      if (crossings(x, top, right, top))
        for (int k = 0; k < parameters.GetUsed(); ++k) points.push_back({x + parameters[k] * kCellSize, top, 0.0f, 1.0f});
      if (crossings(right, top, right, y))
        for (int k = 0; k < parameters.GetUsed(); ++k)
          points.push_back({right, y + (1.0f - parameters[k]) * kCellSize, 0.0f, 1.0f});
      for (const eng::Vec3& p : outline)
        if (p.x >= x && p.x <= right && p.y >= y && p.y <= top) points.push_back({p.x, p.y, 0.0f, 1.0f});

      if (points.size() == 4 && bl && br && tl && tr) {
        const float hBL = GetGroundHeight(x, y), hBR = GetGroundHeight(right, y);
        const float hTL = GetGroundHeight(x, top), hTR = GetGroundHeight(right, top);
        const bool flat = hBL == hBR && hBL == hTL && hBL == hTR;
        if (flat && !runOpen) {
          runOpen = true;
          runX = x;
          runHeight = hBL;
          continue;
        }
        if (runOpen && flat && hBL == runHeight) continue;
        if (runOpen) closeRun(x, hBL, hTL);
        emit(x, y, hBL, x, top, hTL, right, y, hBR);
        emit(x, top, hTL, right, top, hTR, right, y, hBR);
        continue;
      }

      if (runOpen) closeRun(x, GetGroundHeight(x, y), GetGroundHeight(x, top));
      if (points.empty()) continue;
      const double cutPoints = static_cast<double>(points.size());
      mMeshWork += kDetailPolygonMeshOrderWork * cutPoints * cutPoints;
      if (!(mMeshWork <= kDetailPolygonMeshBudget) || !OrderPoints(points)) return false;
      for (DetailCutPoint& p : points) p.z = GetGroundHeight(p.x, p.y);
      for (size_t i = 1; i + 1 < points.size(); ++i) {
        const float cx = (points[0].x + points[i].x + points[i + 1].x) / 3.0f;
        const float cy = (points[0].y + points[i].y + points[i + 1].y) / 3.0f;
        if (!polygon.Contains(cx, cy)) return false;
        output.push_back(points[0]);
        output.push_back(points[i]);
        output.push_back(points[i + 1]);
      }
    }
    // A run still open at the row's end ends at its right edge, so that no flat run is lost.
    if (runOpen) closeRun(x0 + static_cast<float>(columns) * kCellSize, runHeight, runHeight);
  }
  return true;
}

bool DetailPolygon::ClipPiece(const std::vector<eng::Vec3>& corners, std::vector<DetailCutPoint>& output) const {
  Polygon work;
  work.mRecordUndo = false;
  for (const eng::Vec3& corner : corners) work.AddPoint(corner.x, corner.y, 0.0f, false);
  return ClipToGrid(work, output);
}

// ---- builders ----

void DetailPolygon::RefuseMesh() {
  mTriangles.clear();
  HideAndFree();
}

void DetailPolygon::BuildClosedArea() {
  if (mPolygon.GetPointCount() < 3 || (GetSceneGameSession().Exists() && GetDetailLevel() < 2)) {
    HideAndFree();
    return;
  }
  mMeshWork = 0.0;
  const std::vector<eng::Vec3> outline = PointPositions(mPolygon);
  std::vector<DetailCutPoint> points;
  if (!ClipToGrid(mPolygon, points) && mMeshWork <= kDetailPolygonMeshBudget) {
    // Pieces that a fan cannot cover: clip the polygon's triangles one by one (their pieces are
    // convex).
    points.clear();
    BLGrowArray<eng::Vec3> triangles;
    TriangulatePolygon(outline.data(), static_cast<int>(outline.size()), triangles);
    for (int i = 0; i + 2 < triangles.GetUsed(); i += 3)
      ClipPiece({triangles[i], triangles[i + 1], triangles[i + 2]}, points);
  }
  const size_t innerCount = points.size();

  if (mBorderWidth > 0.0f && mMeshWork <= kDetailPolygonMeshBudget) {
    const size_t n = outline.size();
    const bool ccw = mPolygon.IsCounterClockwise();
    for (size_t i = 0; i < n; ++i) {
      const eng::Vec3& p0 = outline[(i + n - 1) % n];
      const eng::Vec3& p1 = outline[i];
      const eng::Vec3& p2 = outline[(i + 1) % n];
      const eng::Vec3& p3 = outline[(i + 2) % n];
      eng::Vec3 inner1, outer1, inner2, outer2;
      GetCornerOffset(p0, p1, p2, ccw, inner1, outer1);
      GetCornerOffset(p1, p2, p3, ccw, inner2, outer2);
      ClipPiece({inner1, outer1, outer2, inner2}, points);
      if (!(mMeshWork <= kDetailPolygonMeshBudget)) break;
    }
  }
  mMeshWork += static_cast<double>(points.size() - innerCount) * static_cast<double>(outline.size());
  if (!(mMeshWork <= kDetailPolygonMeshBudget)) {
    RefuseMesh();
    return;
  }

  const float minX = mPolygon.mBoundsMin.x, minY = mPolygon.mBoundsMin.y;
  const float spanX = mPolygon.mBoundsMax.x - minX, spanY = mPolygon.mBoundsMax.y - minY;
  mTriangles.assign(points.size() / 3, DetailPolygonTriangle{});
  for (size_t i = 0; i < mTriangles.size() * 3; ++i) {
    const DetailCutPoint& p = points[i];
    DetailPolygonVertex& v = mTriangles[i / 3].vertices[i % 3];
    v.x = p.x;
    v.y = p.y;
    v.z = p.z + mHeightOffset;
    // A polygon without extent along an axis maps it to 0.
    v.u = spanX > 0.0f ? (p.x - minX) / spanX : 0.0f;
    v.v = spanY > 0.0f ? (p.y - minY) / spanY : 0.0f;
    const eng::Vec4 n = GetGroundNormal(p.x, p.y);
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
    if (i >= innerCount) {
      const float fade = (1.0f - DetailPolygonEdgeDistance(outline, p) / (0.5f * mBorderWidth)) * 255.0f;
      // A fade that is not a number (a damaged outline or border width) leaves the vertex clear.
      v.a = std::isnan(fade) ? uint8_t{0} : static_cast<uint8_t>(std::clamp(std::trunc(fade), 0.0f, 255.0f));
    }
  }
  Upload();
}

void DetailPolygon::BuildOpenStrip() {
  if (mPolygon.GetPointCount() < 2 || (GetSceneGameSession().Exists() && GetDetailLevel() < 2)) {
    HideAndFree();
    return;
  }
  // Segments of no length have no side: a point repeated in a row counts once.
  std::vector<eng::Vec3> line;
  for (const eng::Vec3& p : PointPositions(mPolygon))
    if (line.empty() || p.x != line.back().x || p.y != line.back().y) line.push_back(p);
  if (line.size() < 2) {
    HideAndFree();
    return;
  }
  mMeshWork = 0.0;
  const float w = mWidth, b = mBorderWidth;
  std::vector<DetailPolygonVertex> vertices;
  std::vector<DetailCutPoint> points;
  float travelled = 0.0f;
  eng::Vec3 sideA = Side(line[0], line[1]);
  for (size_t i = 0; i + 1 < line.size() && mMeshWork <= kDetailPolygonMeshBudget; ++i) {
    const eng::Vec3& a = line[i];
    const eng::Vec3& bEnd = line[i + 1];
    const eng::Vec3 sideB = i + 2 < line.size() ? Side(bEnd, line[i + 2]) : Side(a, bEnd);
    const eng::Vec3 k = a - sideA * w, l = a + sideA * w;
    const eng::Vec3 p = a - sideA * (w + b), u = a + sideA * (w + b);
    const eng::Vec3 m = bEnd + sideB * w, n = bEnd - sideB * w;
    const eng::Vec3 v = bEnd + sideB * (w + b), r = bEnd - sideB * (w + b);
    points.clear();
    ClipPiece({k, l, m, n}, points);
    // The borders have an area only with a border width.
    if (b > 0.0f) {
      ClipPiece({k, n, r, p}, points);
      ClipPiece({l, u, v, m}, points);
    }
    const eng::Vec3 along = eng::Vec3{bEnd.x - a.x, bEnd.y - a.y, 0.0f}.Normalized();
    const eng::Vec3 e = eng::Vec3{r.x - p.x, r.y - p.y, 0.0f}.Normalized();
    const eng::Vec3 start = a - e * w;
    for (const DetailCutPoint& q : points) {
      const eng::Vec3 at{q.x, q.y, 0.0f};
      DetailPolygonVertex vertex;
      vertex.x = q.x;
      vertex.y = q.y;
      vertex.z = GetGroundHeight(q.x, q.y);
      const eng::Vec4 normal = GetGroundNormal(q.x, q.y);
      vertex.nx = normal.x;
      vertex.ny = normal.y;
      vertex.nz = normal.z;
      const float d = LineDistance(at, a, along);
      if (d > w) {
        const float fade = b > 0.0f ? (1.0f - (d - w) / b) * 255.0f : 0.0f;
        vertex.a = static_cast<uint8_t>(std::clamp(std::trunc(fade), 0.0f, 255.0f));
      }
      vertex.u = LineDistance(at, p, e) / 2048.0f;
      vertex.v = (std::fabs((at.x - start.x) * e.x + (at.y - start.y) * e.y) + travelled) / 2048.0f;
      vertices.push_back(vertex);
    }
    travelled += (bEnd - a).Length();
    sideA = sideB;
  }
  if (!(mMeshWork <= kDetailPolygonMeshBudget)) {
    RefuseMesh();
    return;
  }
  mTriangles.assign(vertices.size() / 3, DetailPolygonTriangle{});
  for (size_t i = 0; i < mTriangles.size() * 3; ++i) {
    DetailPolygonVertex& vertex = mTriangles[i / 3].vertices[i % 3];
    vertex = vertices[i];
    vertex.z += mHeightOffset;
  }
  Upload();
}
