// Polygon questions and the oriented box test against plain references in the same run:
// Contains and GetDistance of a 64-point polygon next to the same loops over a contiguous array
// of points, and Overlaps over 10,000 random box pairs next to their bounding-sphere test alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/scene/oriented_box.h"
#include "game/scene/polygon.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace geometry_bench {

namespace {

constexpr int kPolygonPoints = 64;
constexpr int kQueries = 1024;
constexpr int kBoxPairs = 10000;

// A star of 64 points around the origin (radius alternating 400 and 250) and query points
// around it.
struct PolygonCase {
  Polygon polygon;
  std::vector<eng::Vec3> points;
  std::vector<eng::Vec3> queries;

  PolygonCase() {
    polygon.mRecordUndo = false;
    for (int i = 0; i < kPolygonPoints; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kPolygonPoints;
      const float r = (i % 2 == 0) ? 400.0f : 250.0f;
      const eng::Vec3 p{r * std::cos(a), r * std::sin(a), 0.0f};
      polygon.AddPoint(p, false);
      points.push_back(p);
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-500.0f, 500.0f);
    for (int i = 0; i < kQueries; ++i) queries.push_back({at(random), at(random), 0.0f});
  }
};

PolygonCase& Polygons() {
  static PolygonCase shared;
  return shared;
}

// The reference: the same crossing-number test over a contiguous array.
bool ArrayContains(const std::vector<eng::Vec3>& pts, float x, float y) {
  bool inside = false;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const eng::Vec3& a = pts[i];
    const eng::Vec3& b = pts[i + 1 < n ? i + 1 : 0];
    if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
      if (a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x) inside = !inside;
    }
  }
  return inside;
}

// The reference distance to the edges (the closing edge included), in the plane.
float ArrayDistance(const std::vector<eng::Vec3>& pts, const eng::Vec3& p) {
  float best = 1e30f;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const eng::Vec3& a = pts[i];
    const eng::Vec3& b = pts[i + 1 < n ? i + 1 : 0];
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float len2 = ex * ex + ey * ey;
    const float t = len2 > 0.0f ? -((a.x - p.x) * ex + (a.y - p.y) * ey) / len2 : 2.0f;
    float d;
    if (t >= 0.0f && t <= 1.0f) d = std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey));
    else if (t < 0.0f) d = std::hypot(p.x - a.x, p.y - a.y);
    else d = std::hypot(p.x - b.x, p.y - b.y);
    if (d < best) best = d;
  }
  return best;
}

void BM_PolygonContains(benchmark::State& state) {
  const PolygonCase& c = Polygons();
  for (auto _ : state) {
    int inside = 0;
    for (const eng::Vec3& q : c.queries) inside += c.polygon.Contains(q.x, q.y) ? 1 : 0;
    benchmark::DoNotOptimize(inside);
  }
}
BENCHMARK(BM_PolygonContains);

void BM_ArrayContains(benchmark::State& state) {
  const PolygonCase& c = Polygons();
  for (auto _ : state) {
    int inside = 0;
    for (const eng::Vec3& q : c.queries) inside += ArrayContains(c.points, q.x, q.y) ? 1 : 0;
    benchmark::DoNotOptimize(inside);
  }
}
BENCHMARK(BM_ArrayContains);

void BM_PolygonDistance(benchmark::State& state) {
  const PolygonCase& c = Polygons();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const eng::Vec3& q : c.queries) sum += c.polygon.GetDistance(q, true);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PolygonDistance);

void BM_ArrayDistance(benchmark::State& state) {
  const PolygonCase& c = Polygons();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const eng::Vec3& q : c.queries) sum += ArrayDistance(c.points, q);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ArrayDistance);

// Random box pairs: centres within 300 units, extents 5 to 60, any orientation; about half
// of them are rejected by the spheres.
struct BoxPairs {
  std::vector<OrientedBox> a, b;

  BoxPairs() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(-150.0f, 150.0f), size(5.0f, 60.0f), angle(0.0f, 6.2831853f);
    const auto make = [&] {
      const float yaw = angle(random), pitch = angle(random);
      const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
      // Rz(yaw) · Ry(pitch).
      const eng::Mat3 r{{cy * cp, -sy, cy * sp, sy * cp, cy, sy * sp, -sp, 0.0f, cp}};
      return OrientedBox({size(random), size(random), size(random)}, {at(random), at(random), at(random)}, r);
    };
    for (int i = 0; i < kBoxPairs; ++i) {
      a.push_back(make());
      b.push_back(make());
    }
  }
};

BoxPairs& Boxes() {
  static BoxPairs shared;
  return shared;
}

bool SpheresMeet(const OrientedBox& a, const OrientedBox& b) {
  const eng::Vec3 d = b.GetCentre() - a.GetCentre();
  const float reach = a.GetRadius() + b.GetRadius();
  return d.LengthSquared() <= reach * reach;
}

void BM_BoxOverlaps(benchmark::State& state) {
  const BoxPairs& pairs = Boxes();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kBoxPairs; ++i) hits += pairs.a[static_cast<size_t>(i)].Overlaps(pairs.b[static_cast<size_t>(i)]) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_BoxOverlaps);

void BM_SpherePretest(benchmark::State& state) {
  const BoxPairs& pairs = Boxes();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kBoxPairs; ++i) hits += SpheresMeet(pairs.a[static_cast<size_t>(i)], pairs.b[static_cast<size_t>(i)]) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_SpherePretest);

void CheckAnswers() {
  const PolygonCase& c = Polygons();
  bool sameInside = true, sameDistance = true;
  for (const eng::Vec3& q : c.queries) {
    sameInside = sameInside && c.polygon.Contains(q.x, q.y) == ArrayContains(c.points, q.x, q.y);
    sameDistance = sameDistance && c.polygon.GetDistance(q, true) == ArrayDistance(c.points, q);
  }
  benchratio::Check(sameInside, "Contains agrees with the array loop");
  benchratio::Check(sameDistance, "GetDistance agrees with the array loop");
  // Every overlapping pair passes the sphere test; the box test rejects some of those.
  const BoxPairs& pairs = Boxes();
  bool subset = true;
  int overlaps = 0, spheres = 0;
  for (int i = 0; i < kBoxPairs; ++i) {
    const bool o = pairs.a[static_cast<size_t>(i)].Overlaps(pairs.b[static_cast<size_t>(i)]);
    const bool s = SpheresMeet(pairs.a[static_cast<size_t>(i)], pairs.b[static_cast<size_t>(i)]);
    subset = subset && (!o || s);
    overlaps += o ? 1 : 0;
    spheres += s ? 1 : 0;
  }
  benchratio::Check(subset && overlaps > 0 && overlaps < spheres, "Overlaps refines the sphere test");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckAnswers();
  // The point list is a linked list of point records: the goals allow for the pointer chase.
  const std::vector<benchratio::Pair> pairs = {
      {"polygon Contains, 64 points, against an array", "BM_PolygonContains", "BM_ArrayContains",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 2.0},
      {"polygon GetDistance, 64 points, against an array", "BM_PolygonDistance", "BM_ArrayDistance",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.5},
      {"box Overlaps against the sphere test alone, 10,000 pairs", "BM_BoxOverlaps", "BM_SpherePretest",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
  };
  return benchratio::Run(argc, argv, pairs);
}

}  // namespace geometry_bench
