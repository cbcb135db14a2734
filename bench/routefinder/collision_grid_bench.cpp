// The collision grid's queries on a seeded scene of 5,000 boxes and 50 areas, each measured in
// the same run against (a) a scan of every shape with the same filters and tests and (b) Bullet's
// dynamic AABB tree (btDbvtBroadphase) holding the same shapes' bounds, asked with aabbTest for
// boxes and points and rayTest for segments, the candidates it reports then filtered and tested
// as the grid does.
//
// The speed-factor, collision and collecting timings follow the route finder's timing commands:
// 100,000 points or poses in ±4000 from the 15-bit generator seeded with 100, poses at height
// −780 turned about the vertical, an ambulance-sized box. Before timing, every side's answers are
// compared on the first poses (the line walk collects whole cells, which a ray test cannot: there
// Bullet's answer must lie within the grid's).
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/rand15.h"
#include "bench/support/folder_main.h"
#include "game/objects/actor.h"
#include "game/routefinder/collision_grid.h"
#include "game/routefinder/collision_shape.h"
#include "game/scene/terrain_class.h"
#include "tests/support/collision_grid_oracle.h"
#include "tests/support/router_scene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace collision_grid_bench {

namespace {

// Length of the points, poses and segment ends alike, so one index serves all three. Loop wraps at
// this count, and CheckAnswers reads the first 2,000 entries, so it must not drop below that.
constexpr int kPoses = 100000;
constexpr int kBoxes = 5000;
constexpr int kAreas = 50;
constexpr float kGround = -780.0f;
constexpr int32_t kAmbulance = 800001;
// Half of 400 gives squares 800 units on a side, centred on the pose.
constexpr float kCollectHalf = 400.0f;     // half side of the CollectInBox squares
// Applies to x and y separately, so a segment running diagonally can be as long as about 1,131
// units.
constexpr float kSegmentReach = 800.0f;    // the segments end within this of their start

btVector3 ToBullet(const eng::Vec3& v) { return btVector3(v.x, v.y, v.z); }

// Gathers the shapes behind the proxies Bullet reports.
struct Gather : btBroadphaseAabbCallback {
  // Must point at a vector before the tree is queried, since process writes through it without a
  // test.
  std::vector<ECollisionObject*>* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<ECollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// The ray version has further inputs in its base class: the inverse direction, the signs and the
// greatest distance. SegmentBullet fills them in before each rayTest.
struct RayGather : btBroadphaseRayCallback {
  std::vector<ECollisionObject*>* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<ECollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// Holds one scene in three forms: the grids, the plain scans and the Bullet trees, each once for
// all shapes and once for the areas alone. Every query exists as a Grid, Scan and Bullet method
// taking the same index, so the three answers can be compared and timed on equal input. The Bullet
// methods use the tree only to find candidates and leave the exact tests to the scan object's
// "Among" methods. The trees keep raw pointers to the shapes, which therefore have to live as long
// as the trees do.
struct World {
  routertest::RouterScene scene;
  routertest::GridScene shapes;
  CollisionGrid grid;       // every shape
  CollisionGrid areaGrid;   // the areas
  std::unique_ptr<routertest::GridOracle> scan;
  std::unique_ptr<routertest::GridOracle> areaScan;
  btDbvtBroadphase bullet;
  btDbvtBroadphase bulletAreas;
  // One box shared by all collision queries and moved by Place. It is made after the grids and
  // trees are filled and is not entered in them.
  ECollisionBox ambulance;
  std::vector<eng::Vec3> points;
  std::vector<ETransform> poses;
  std::vector<eng::Vec3> segmentEnds;
  // Scratch list for Bullet's answers, kept between queries so that its storage is reused. It is
  // mutable because BulletBox is const, and each new query overwrites the last result.
  mutable std::vector<ECollisionObject*> candidates;

  World() {
    // The boxes fill the whole grid's square; the areas and the poses lie in its middle.
    shapes = routertest::BuildSeededGridScene(scene, 89, kBoxes, kAreas, 16000.0f, kGround, 4000.0f);
    std::vector<ECollisionObject*> areas;
    for (ECollisionObject* s : shapes.All()) {
      // Areas go into both the full set and the areas-only set, while boxes go into the full set
      // alone. The speed-factor queries use the areas-only set on all three sides, so none of them
      // has to pass over the 5,000 boxes.
      const bool area = s->GetKind() == ECollisionObject::kArea;
      if (area) {
        grid.AddShapeExact(*s);
        areaGrid.AddShapeExact(*s);
        areas.push_back(s);
      } else {
        grid.AddShape(*s);
      }
      const btVector3 lo = ToBullet(s->GetBoundsMin()), hi = ToBullet(s->GetBoundsMax());
      // The shape is handed over as the proxy's client object, which is the pointer Gather and
      // RayGather cast back. Its type must stay ECollisionObject* for that cast to hold.
      bullet.createProxy(lo, hi, 0, s, 1, 1, nullptr);
      if (area) bulletAreas.createProxy(lo, hi, 0, s, 1, 1, nullptr);
    }
    // Rebuilds the trees from the top down once all proxies are in, so the timings don't depend on
    // the shape the trees got from the insertion order. It has to come after the last createProxy.
    bullet.optimize();
    bulletAreas.optimize();
    scan = std::make_unique<routertest::GridOracle>(shapes.All(), true);
    areaScan = std::make_unique<routertest::GridOracle>(areas, true);

    // The ambulance: a car on the ground, its box raised by half its height.
    routertest::SceneActor& car = scene.Add(kAmbulance, AK_VEHICLE, {0.0f, 0.0f, kGround});
    car.column = TC_CAR;
    ambulance = scene.MakeBox(kAmbulance, {300.0f, 110.0f, 130.0f}, {0.0f, 0.0f, 130.0f});

    BLSeedRand15(100);
    points.reserve(kPoses);
    for (int i = 0; i < kPoses; ++i) {
      // The order of the draws is part of the data: x, then y, then the height. Drawing them in
      // another order would give other points from the same seed.
      const float x = BLRand15Range(-4000.0f, 4000.0f), y = BLRand15Range(-4000.0f, 4000.0f);
      points.push_back({x, y, BLRand15Range(-4000.0f, 4000.0f)});
    }
    // Starting again from the same seed puts the first pose at the first point's x and y; the
    // third draw now becomes an angle where it was a height.
    BLSeedRand15(100);
    poses.reserve(kPoses);
    for (int i = 0; i < kPoses; ++i) {
      ETransform pose;
      const float x = BLRand15Range(-4000.0f, 4000.0f), y = BLRand15Range(-4000.0f, 4000.0f);
      pose.position = {x, y, kGround};
      pose.rotation = eng::RotationZ(BLRand15Range(-eng::kPi, eng::kPi));
      poses.push_back(pose);
    }
    // Goes on with the random stream where the poses left it, so one more or one fewer draw in the
    // loop above would change every segment.
    segmentEnds.reserve(kPoses);
    for (int i = 0; i < kPoses; ++i) {
      const eng::Vec3& p = poses[static_cast<size_t>(i)].position;
      segmentEnds.push_back({p.x + BLRand15Range(-kSegmentReach, kSegmentReach),
                             p.y + BLRand15Range(-kSegmentReach, kSegmentReach), kGround});
    }
  }

  // Moves the shared ambulance box to pose i and returns that same box, so a later call changes
  // what an earlier reference shows. All three sides call it inside the timed work and so bear the
  // same cost.
  ECollisionBox& Place(int i) {
    const ETransform& pose = poses[static_cast<size_t>(i)];
    ambulance.SetPose(pose.position, pose.rotation, false);
    return ambulance;
  }

  // Bullet's candidates for a box.
  const std::vector<ECollisionObject*>& BulletBox(btDbvtBroadphase& tree, const eng::Vec3& lo, const eng::Vec3& hi) const {
    // The returned reference is to the shared scratch list, so a caller must finish with it before
    // the next Bullet query.
    candidates.clear();
    Gather gather;
    gather.out = &candidates;
    tree.aabbTest(ToBullet(lo), ToBullet(hi), gather);
    return candidates;
  }

  // The square of the cells a CollectInBox query visits, so that Bullet reports every shape
  // entered there.
  static void CellSquare(const eng::Vec3& min, const eng::Vec3& max, eng::Vec3& lo, eng::Vec3& hi) {
    // Lower edge of a cell in world units: cell 0 begins at -kHalfExtent and each further cell one
    // kPitch higher. The upper edge of a cell is thus the lower edge of the next, hence the + 1
    // for hi. Height is left open at ±1e6 because cells are chosen by x and y only. The square may
    // be too large, as extra candidates are filtered later, but a shape missed here would be lost
    // from Bullet's answer.
    const auto edge = [](int32_t cell) { return static_cast<float>(cell * CollisionGrid::kPitch - CollisionGrid::kHalfExtent); };
    lo = {edge(CollisionGrid::GetColumn(min.x)) - 1.0f, edge(CollisionGrid::GetRow(min.y)) - 1.0f, -1e6f};
    hi = {edge(CollisionGrid::GetColumn(max.x) + 1), edge(CollisionGrid::GetRow(max.y) + 1), 1e6f};
  }

  // --- The three sides of each query ---
  float SpeedGrid(int i) const { return areaGrid.GetSpeedFactor(kAmbulance, points[static_cast<size_t>(i)]); }
  float SpeedScan(int i) const { return areaScan->GetSpeedFactor(kAmbulance, points[static_cast<size_t>(i)]); }
  // A point is asked as a box of no size, with the same corner for low and high.
  float SpeedBullet(int i) {
    const eng::Vec3& p = points[static_cast<size_t>(i)];
    return areaScan->GetSpeedFactorAmong(BulletBox(bulletAreas, p, p), kAmbulance, p);
  }

  bool HasGrid(int i) { return grid.HasCollision(kAmbulance, Place(i), 0, false, 0); }
  bool HasScan(int i) { return scan->HasCollision(kAmbulance, Place(i), 0, false, 0); }
  bool HasBullet(int i) {
    // The box has to be placed before its bounds are read, or the tree would be asked about the
    // previous pose.
    ECollisionBox& box = Place(i);
    return scan->CollideAmong(BulletBox(bullet, box.GetBoundsMin(), box.GetBoundsMax()), kAmbulance, box, 0, false, 0,
                              false, true)
        .Collides();
  }

  size_t FindGrid(int i) {
    CollisionShapeSet set;
    grid.FindCollisions(kAmbulance, Place(i), set, 0, false, 0);
    return set.size();
  }
  size_t FindScan(int i) {
    CollisionShapeSet set;
    scan->FindCollisions(kAmbulance, Place(i), set, 0, false, 0);
    return set.size();
  }
  // Passes the last two flags the other way round from HasBullet and reads the list of overlapping
  // shapes instead of a yes or no. Copying the list into a set gives this side the same kind of
  // result to build as the other two.
  size_t FindBullet(int i) {
    ECollisionBox& box = Place(i);
    CollisionShapeSet set;
    const routertest::OracleCollision found =
        scan->CollideAmong(BulletBox(bullet, box.GetBoundsMin(), box.GetBoundsMax()), kAmbulance, box, 0, false, 0, true, false);
    set.insert(found.overlapping.begin(), found.overlapping.end());
    return set.size();
  }

  // The square is flat: both corners take the pose's own height, -780.
  void Square(int i, eng::Vec3& min, eng::Vec3& max) const {
    const eng::Vec3& p = poses[static_cast<size_t>(i)].position;
    min = {p.x - kCollectHalf, p.y - kCollectHalf, p.z};
    max = {p.x + kCollectHalf, p.y + kCollectHalf, p.z};
  }
  CollisionShapeSet BoxGrid(int i) {
    eng::Vec3 min, max;
    Square(i, min, max);
    CollisionShapeSet set;
    grid.CollectInBox(min, max, set, 0);
    return set;
  }
  CollisionShapeSet BoxScan(int i) {
    eng::Vec3 min, max;
    Square(i, min, max);
    CollisionShapeSet set;
    scan->CollectInBox(min, max, set, 0);
    return set;
  }
  CollisionShapeSet BoxBullet(int i) {
    eng::Vec3 min, max, lo, hi;
    Square(i, min, max);
    // Two boxes are in play: the wider cell square goes to the tree, while the original min and
    // max go to the filter, as in BoxScan.
    CellSquare(min, max, lo, hi);
    CollisionShapeSet set;
    scan->CollectInBoxAmong(BulletBox(bullet, lo, hi), min, max, set, 0);
    return set;
  }

  CollisionShapeSet SegmentGrid(int i) {
    CollisionShapeSet set;
    grid.CollectAlongSegment(poses[static_cast<size_t>(i)].position, segmentEnds[static_cast<size_t>(i)], set, 0);
    return set;
  }
  // Lists the cells on the line from a to b. Only x and y count, so the height of the ends makes
  // no difference.
  static void Walk(const eng::Vec3& a, const eng::Vec3& b, std::vector<int32_t>& cells) {
    cells.clear();
    CollisionGrid::WalkCells(CollisionGrid::GetColumn(a.x), CollisionGrid::GetRow(a.y), CollisionGrid::GetColumn(b.x),
                             CollisionGrid::GetRow(b.y), cells);
  }
  CollisionShapeSet SegmentScan(int i) {
    // Static so that the storage survives between calls and the timing isn't dominated by
    // allocation; Walk clears it first.
    static std::vector<int32_t> cells;
    Walk(poses[static_cast<size_t>(i)].position, segmentEnds[static_cast<size_t>(i)], cells);
    CollisionShapeSet set;
    scan->CollectInCells(cells, set, 0);
    return set;
  }
  CollisionShapeSet SegmentBullet(int i) {
    static std::vector<int32_t> cells;
    // Raises the ray 10 units above the ground, to -770. The cells walked stay the same as in
    // SegmentScan, since x and y don't change.
    const eng::Vec3 a = poses[static_cast<size_t>(i)].position + eng::Vec3{0.0f, 0.0f, 10.0f};
    const eng::Vec3 b = segmentEnds[static_cast<size_t>(i)] + eng::Vec3{0.0f, 0.0f, 10.0f};
    Walk(a, b, cells);
    candidates.clear();
    RayGather gather;
    gather.out = &candidates;
    const btVector3 from = ToBullet(a), to = ToBullet(b);
    const btVector3 dir = (to - from).normalized();
    // Both ends have the same height, so the z part of the direction is zero and takes the large
    // value here instead of a division by zero.
    gather.m_rayDirectionInverse = btVector3(dir.x() == 0 ? BT_LARGE_FLOAT : 1 / dir.x(),
                                             dir.y() == 0 ? BT_LARGE_FLOAT : 1 / dir.y(),
                                             dir.z() == 0 ? BT_LARGE_FLOAT : 1 / dir.z());
    // A sign of 1 tells the box test that the ray runs towards smaller values on that axis and so
    // enters through the box's upper face.
    gather.m_signs[0] = gather.m_rayDirectionInverse[0] < 0.0;
    gather.m_signs[1] = gather.m_rayDirectionInverse[1] < 0.0;
    gather.m_signs[2] = gather.m_rayDirectionInverse[2] < 0.0;
    // The length of the segment, which stops the tree from reporting boxes beyond its end. For an
    // offset of (600, 800) the direction is (0.6, 0.8) and the product 360 + 640 = 1,000.
    gather.m_lambda_max = dir.dot(to - from);
    bullet.rayTest(from, to, gather);
    CollisionShapeSet set;
    scan->CollectInCellsAmong(candidates, cells, set, 0);
    return set;
  }
};

// Built on the first call. CheckAnswers makes that call before any benchmark runs, which keeps the
// construction out of the timings. The queries change the shared world, so they must not run on
// several threads at once.
World& GetWorld() {
  static World world;
  return world;
}

// Runs one query per iteration, moving to the next pose each time and back to pose 0 after the
// last. Each run begins at pose 0, so all sides see the same sequence. DoNotOptimize keeps the
// compiler from dropping a query whose result is not used.
template <class Call>
void Loop(benchmark::State& state, Call call) {
  World& world = GetWorld();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(world, i));
    if (++i == kPoses) i = 0;
  }
}

// The expression is pasted into a lambda and has to use its parameter names, w and i. The function
// name also becomes the benchmark's name, which the ratio table in the main function repeats as a
// string; renaming one means renaming the other.
#define ZUN_GRID_BENCH(name, expr)                                      \
  void name(benchmark::State& state) {                                  \
    Loop(state, [](World& w, int i) { return expr; });                  \
  }                                                                     \
  BENCHMARK(name)->Unit(benchmark::kMicrosecond)

ZUN_GRID_BENCH(BM_SpeedGrid, w.SpeedGrid(i));
ZUN_GRID_BENCH(BM_SpeedScan, w.SpeedScan(i));
ZUN_GRID_BENCH(BM_SpeedBullet, w.SpeedBullet(i));
ZUN_GRID_BENCH(BM_HasCollisionGrid, w.HasGrid(i));
ZUN_GRID_BENCH(BM_HasCollisionScan, w.HasScan(i));
ZUN_GRID_BENCH(BM_HasCollisionBullet, w.HasBullet(i));
ZUN_GRID_BENCH(BM_FindCollisionsGrid, w.FindGrid(i));
ZUN_GRID_BENCH(BM_FindCollisionsScan, w.FindScan(i));
ZUN_GRID_BENCH(BM_FindCollisionsBullet, w.FindBullet(i));
// Only the size is handed on, but the whole set is still built and destroyed within the timed
// iteration.
ZUN_GRID_BENCH(BM_CollectInBoxGrid, w.BoxGrid(i).size());
ZUN_GRID_BENCH(BM_CollectInBoxScan, w.BoxScan(i).size());
ZUN_GRID_BENCH(BM_CollectInBoxBullet, w.BoxBullet(i).size());
ZUN_GRID_BENCH(BM_CollectAlongSegmentGrid, w.SegmentGrid(i).size());
ZUN_GRID_BENCH(BM_CollectAlongSegmentScan, w.SegmentScan(i).size());
ZUN_GRID_BENCH(BM_CollectAlongSegmentBullet, w.SegmentBullet(i).size());

// Asks all three sides for the first 2,000 indices and counts, per query, the indices where either
// rival differs from the grid. An index counts once even if both differ.
void CheckAnswers() {
  World& w = GetWorld();
  int collisions = 0, speedDiffers = 0, hasDiffers = 0, findDiffers = 0, boxDiffers = 0, segmentDiffers = 0;
  int slow = 0;
  size_t collected = 0;
  for (int i = 0; i < 2000; ++i) {
    const float speed = w.SpeedGrid(i);
    slow += speed < 1.0f ? 1 : 0;
    // Compared exactly, with no tolerance: the sides are expected to arrive at the identical
    // float.
    speedDiffers += speed != w.SpeedScan(i) || speed != w.SpeedBullet(i) ? 1 : 0;
    const bool has = w.HasGrid(i);
    collisions += has ? 1 : 0;
    hasDiffers += has != w.HasScan(i) || has != w.HasBullet(i) ? 1 : 0;
    const size_t found = w.FindGrid(i);
    // Compares the number of shapes found, not which ones; the box and segment checks below
    // compare the sets themselves.
    findDiffers += found != w.FindScan(i) || found != w.FindBullet(i) ? 1 : 0;
    const CollisionShapeSet box = w.BoxGrid(i);
    collected += box.size();
    boxDiffers += box != w.BoxScan(i) || box != w.BoxBullet(i) ? 1 : 0;
    const CollisionShapeSet along = w.SegmentGrid(i);
    bool within = true;
    // Tests one direction only: each shape Bullet reports must be in the grid's set, while shapes
    // that only the grid has are accepted. An empty answer from Bullet passes.
    for (ECollisionObject* s : w.SegmentBullet(i)) within = within && along.count(s) != 0;
    segmentDiffers += along != w.SegmentScan(i) || !within ? 1 : 0;
  }
  // The 2,000 in the text and in the average is written out, so it has to change together with the
  // loop bound above.
  std::printf("scene: %d boxes, %d areas; of 2,000 poses %d collide, %d points are slowed, %.1f shapes per square\n",
              kBoxes, kAreas, collisions, slow, static_cast<double>(collected) / 2000.0);
  std::printf("grid memory: obstacle grid %.2f MiB, terrain-area grid %.2f MiB\n",
              static_cast<double>(w.grid.GetMemoryBytes()) / (1024.0 * 1024.0),
              static_cast<double>(w.areaGrid.GetMemoryBytes()) / (1024.0 * 1024.0));
  benchratio::Check(speedDiffers == 0, "speed factors agree");
  benchratio::Check(hasDiffers == 0, "HasCollision agrees");
  benchratio::Check(findDiffers == 0, "FindCollisions agrees");
  benchratio::Check(boxDiffers == 0, "CollectInBox agrees");
  benchratio::Check(segmentDiffers == 0, "CollectAlongSegment agrees with the scan, Bullet's answer within it");
  // Guards against a scene where agreement would mean little because nearly every pose gives the
  // same answer: between 101 and 1,899 of the 2,000 must collide.
  benchratio::Check(collisions > 100 && collisions < 1900, "the poses mix collisions and free places");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckAnswers();
  using benchratio::Clock;
  using benchratio::GoalKind;
  // Each entry names the grid's benchmark first and its rival second. The four queries against the
  // scan of all 5,050 shapes must be at least 10 times faster; a goal of 0.0 is met by any
  // speedup, so those lines serve to report the ratio. The shape counts in the labels are plain
  // text and don't follow kBoxes and kAreas.
  const std::vector<benchratio::Pair> ratios = {
      {"GetSpeedFactor, grid against scan of 50 areas", "BM_SpeedGrid", "BM_SpeedScan", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
      {"GetSpeedFactor, grid against btDbvtBroadphase", "BM_SpeedGrid", "BM_SpeedBullet", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
      {"HasCollision, grid against scan of 5,050", "BM_HasCollisionGrid", "BM_HasCollisionScan", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 10.0},
      {"HasCollision, grid against btDbvtBroadphase", "BM_HasCollisionGrid", "BM_HasCollisionBullet", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
      {"FindCollisions, grid against scan of 5,050", "BM_FindCollisionsGrid", "BM_FindCollisionsScan", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 10.0},
      {"FindCollisions, grid against btDbvtBroadphase", "BM_FindCollisionsGrid", "BM_FindCollisionsBullet", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
      {"CollectInBox, grid against scan of 5,050", "BM_CollectInBoxGrid", "BM_CollectInBoxScan", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 10.0},
      {"CollectInBox, grid against btDbvtBroadphase", "BM_CollectInBoxGrid", "BM_CollectInBoxBullet", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
      {"CollectAlongSegment, grid against scan of 5,050", "BM_CollectAlongSegmentGrid", "BM_CollectAlongSegmentScan",
       Clock::kCpu, GoalKind::kSpeedupAtLeast, 10.0},
      {"CollectAlongSegment, grid against btDbvtBroadphase", "BM_CollectAlongSegmentGrid",
       "BM_CollectAlongSegmentBullet", Clock::kCpu, GoalKind::kSpeedupAtLeast, 0.0},
  };
  return benchratio::Run(argc, argv, ratios);
}

}  // namespace collision_grid_bench
