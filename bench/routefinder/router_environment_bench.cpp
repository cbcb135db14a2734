// The collision environment on a seeded town: 3,000 objects and houses (boxes of their physics
// geoms, some with two geoms), 200 persons, 50 vehicles and 20 areas in ±12,000. Each query runs
// over 10,000 seeded poses, in the same run, against a brute-force version that tests every
// registered shape: HasCollision and FindCollisions (the scan through the grid oracle, which
// applies the grid's filters to every shape) for a vehicle and a person, and both free-position
// searches (the environment told to test every registered shape instead of the grid's
// neighbours). MergeBoxes and OptimizeAvoidance are timed once on a fresh town each, with the
// shape counts before and after. Before timing, both sides' answers are compared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/objects/actor.h"
#include "game/routefinder/router_environment.h"
#include "tests/support/collision_grid_oracle.h"
#include "tests/support/router_scene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace router_environment_bench {

namespace {

// The actor ids follow from these counts: objects and houses take 1 to 3000, persons 3001 to 3200,
// vehicles 3201 to 3250 and areas 3251 to 3270.
constexpr int kObjects = 3000;
constexpr int kPersons = 200;
constexpr int kVehicles = 50;
constexpr int kAreas = 20;
constexpr int kPoses = 10000;
constexpr float kSpread = 12000.0f;
// Both ids lie far above the last town id, 3270, so raising the counts moderately cannot make them
// collide with a registered actor.
constexpr int32_t kVehicle = 100000;  // the vehicle and the person that ask
constexpr int32_t kPerson = 100001;

RouterGeom BoxGeom(const eng::Vec3& size, const eng::Vec3& at) {
  RouterGeom g;
  g.geomClass = 1;
  g.dimensions = size;
  g.position = at;
  return g;
}

// The generator's seed is fixed, so each Town built in one run of the program has the same shapes
// and poses. The scene is declared before the environment, so it is constructed first and
// destroyed last.
struct Town {
  routertest::RouterScene scene;
  ERouterEnvironment env;
  std::vector<eng::Vec3> poses;

  Town() {
    std::mt19937 random(91);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Maps a draw from [0, 1) linearly onto a to b: a draw of 0.5 over 20 to 200 gives 110.
    auto range = [&](float a, float b) { return a + (b - a) * unit(random); };
    const TerrainClass* solid = scene.AddClass("solid", 0.0f);
    const TerrainClass* slow = scene.AddClass("slow", 0.5f);
    const TerrainClass* water = scene.AddClass("water", 0.0f, {{TC_BOAT, 0.5f}, {TC_SHIP, 0.5f}});
    // One id runs on through all four loops, so no two actors share one, and after the last loop
    // it stands one past the last actor.
    int32_t id = 1;
    for (int i = 0; i < kObjects; ++i, ++id) {
      // Each fifth actor is a house, which makes 600 houses and 2,400 objects.
      routertest::SceneActor& a = scene.Add(id, i % 5 == 0 ? AK_HOUSE : AK_OBJECT,
                                            {range(-kSpread, kSpread), range(-kSpread, kSpread), 0.0f},
                                            eng::RotationZ(range(0.0f, 6.2831853f)));
      a.stageClasses[0] = solid;
      a.physics.collision = true;
      const eng::Vec3 size{range(20.0f, 200.0f), range(20.0f, 200.0f), range(20.0f, 200.0f)};
      // The box's centre is raised by half its height, so that it stands on the ground at z 0.
      a.physics.geoms = {BoxGeom(size, {0, 0, size.z * 0.5f})};
      // Gives 429 of the actors a second box of half the size, also standing on the ground but
      // apart from the first. With size.x 100 the first spans -50 to 50 along x and the second 75
      // to 125, so the actor has a gap between its shapes.
      if (i % 7 == 0) a.physics.geoms.push_back(BoxGeom(size * 0.5f, {size.x, 0, size.z * 0.25f}));
    }
    for (int i = 0; i < kPersons; ++i, ++id) {
      routertest::SceneActor& a = scene.Add(id, AK_PERSON, {range(-kSpread, kSpread), range(-kSpread, kSpread), 0.0f});
      a.physics.collision = true;
      a.column = TC_CIVILIAN;
    }
    for (int i = 0; i < kVehicles; ++i, ++id) {
      routertest::SceneActor& a = scene.Add(id, AK_VEHICLE, {range(-kSpread, kSpread), range(-kSpread, kSpread), 0.0f},
                                            eng::RotationZ(range(0.0f, 6.2831853f)));
      a.physics.collision = true;
      a.column = TC_CAR;
      // The two boxes overlap: the first ends at x 200 and the second, 120 long and centred at
      // 250, begins at 190.
      a.physics.geoms = {BoxGeom({400, 180, 150}, {0, 0, 75}), BoxGeom({120, 170, 100}, {250, 0, 60})};
    }
    for (int i = 0; i < kAreas; ++i, ++id) {
      const eng::Vec3 c{range(-kSpread, kSpread), range(-kSpread, kSpread), -50.0f};
      const float r = range(200.0f, 800.0f);
      // The corners run counter-clockwise round a square of side 2r, so 400 to 1,600 units. Five
      // of the 20 areas are water, the other 15 slow ground.
      scene.AddArea(id, {c + eng::Vec3{-r, -r, 0}, c + eng::Vec3{r, -r, 0}, c + eng::Vec3{r, r, 0}, c + eng::Vec3{-r, r, 0}},
                    300.0f, i % 4 == 0 ? water : slow);
    }
    routertest::SceneActor& vehicle = scene.Add(kVehicle, AK_VEHICLE, {0, 0, 0});
    // Id 3201 is the town's first vehicle, so the asking vehicle gets the same two boxes and the
    // collision flag. This relies on the order in which the loops above hand out ids.
    vehicle.physics = scene.Actor(kObjects + kPersons + 1).physics;
    vehicle.column = TC_CAR;
    vehicle.radius2D = 300.0f;  // beyond its grown box's, so the candidates' neighbours are all collected
    vehicle.boundsHeight = 150.0f;
    routertest::SceneActor& person = scene.Add(kPerson, AK_PERSON, {0, 0, 0});
    person.physics.collision = true;
    person.column = TC_CIVILIAN;
    person.radius2D = 30.0f;
    person.boundsHeight = 110.0f;
    // The bound stops at the last town actor, so the asking vehicle and person are known to the
    // scene but never registered as obstacles in the environment.
    for (int32_t a = 1; a < id; ++a) {
      if ((scene.GetActorKind(a) & AK_VIRTUAL_OBJECT) != 0) {
        env.AddVirtualObject(a);
      } else {
        env.AddObject(a);
      }
    }
    // The poses come last from the same generator, so a draw added or removed above shifts them
    // all. Their z is 0, which Near and Free rely on when they mark a failure with z -1.
    for (int i = 0; i < kPoses; ++i) poses.push_back({range(-kSpread, kSpread), range(-kSpread, kSpread), 0.0f});
  }

  // Serials are counted for the whole class, not per environment, so some may have no shape here;
  // those come back null and are skipped. The pointers still belong to the environment.
  std::vector<ECollisionObject*> AllShapes() const {
    std::vector<ECollisionObject*> all;
    for (int32_t serial = 0; serial <= ECollisionObject::GetSerialCounter(); ++serial)
      if (ECollisionObject* s = env.GetShapeBySerial(serial)) all.push_back(s);
    return all;
  }
};

// Built at the first call and shared by the checks and all benchmarks, so nothing may change its
// shapes for good.
Town& GetTown() {
  static Town town;
  return town;
}

// The oracle holds the list of shapes as it was at the first call; shapes added later would be
// missing from it. Building it calls GetTown first, so the town is also destroyed after it.
routertest::GridOracle& GetScan() {
  static routertest::GridOracle oracle(GetTown().AllShapes());
  return oracle;
}

ETransform Pose(int i) { return ETransform{GetTown().poses[static_cast<size_t>(i)], eng::Mat3::Identity()}; }

// The environment's scratch set-up, then the scan instead of the grid.
bool HasScan(int32_t object, const ETransform& pose, float margin) {
  std::vector<ECollisionBox> boxes;
  GetTown().env.CopyObjectShapes(boxes, object, margin);
  for (ECollisionBox& b : boxes) {
    b.SetPose(pose, false);
    // The first hit ends the scan, so a colliding pose can cost much less than a free one, which
    // has every box of the object tested.
    if (GetScan().HasCollision(object, b, 0, false, 0)) return true;
  }
  return false;
}

// The hits of all the object's boxes go into one set, so the result is a count for the whole
// object, comparable with FindGrid's.
size_t FindScan(int32_t object, const ETransform& pose, float margin) {
  std::vector<ECollisionBox> boxes;
  GetTown().env.CopyObjectShapesAll(boxes, object, margin);
  CollisionShapeSet out;
  for (ECollisionBox& b : boxes) {
    b.SetPose(pose, false);
    GetScan().FindCollisions(object, b, out, 0, false, 0);
  }
  return out.size();
}

size_t FindGrid(int32_t object, const ETransform& pose, float margin) {
  CollisionShapeSet out;
  GetTown().env.FindCollisions(object, pose, out, 0, margin);
  return out.size();
}

// Returns the position found, or one with z -1 when there is none; the poses lie at z 0, so the
// two cannot be confused.
eng::Vec3 Near(int32_t object, int i, bool scan) {
  Town& town = GetTown();
  town.env.SetScanAllShapes(scan);
  eng::Vec3 p = town.poses[static_cast<size_t>(i)];
  if (!town.env.FindFreePositionNear(object, p, p, object == kVehicle ? 600.0f : 100.0f, 0)) p.z = -1.0f;
  // The switch belongs to the shared environment: left on, it would make the later grid benchmarks
  // test every shape too.
  town.env.SetScanAllShapes(false);
  return p;
}

// Follows the same steps as Near, including the z -1 mark and the reset of the switch, for the
// search that takes a single position.
eng::Vec3 Free(int32_t object, int i, bool scan) {
  Town& town = GetTown();
  town.env.SetScanAllShapes(scan);
  eng::Vec3 p = town.poses[static_cast<size_t>(i)];
  if (!town.env.FindFreePosition(object, p, object == kVehicle ? 600.0f : 100.0f, 3.0f, 0, nullptr)) p.z = -1.0f;
  town.env.SetScanAllShapes(false);
  return p;
}

template <class Call>
void Loop(benchmark::State& state, Call call) {
  // Town and oracle are built here, before the timed loop, or the first iteration would carry
  // their cost.
  GetTown();
  GetScan();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(i));
    // Goes round the poses, from 9,999 back to 0. Each run starts at pose 0, so one with fewer
    // than 10,000 iterations covers just the first poses.
    if (++i == kPoses) i = 0;
  }
}

// The expression is pasted into a lambda and reads the pose index as i, so that name must stay.
// Commas in it are harmless only inside parentheses, as in the calls below.
#define ZUN_ENV_BENCH(name, expr)                     \
  void name(benchmark::State& state) {                \
    Loop(state, [](int i) { return expr; });          \
  }                                                   \
  BENCHMARK(name)->Unit(benchmark::kMicrosecond)

// Each grid benchmark and its scan partner must get the same object and margin, 10 for the vehicle
// and 3 for the person, or their ratio compares different work.
ZUN_ENV_BENCH(BM_HasCollisionVehicle, GetTown().env.HasCollision(kVehicle, Pose(i), 0, 10.0f));
ZUN_ENV_BENCH(BM_HasCollisionVehicleScan, HasScan(kVehicle, Pose(i), 10.0f));
ZUN_ENV_BENCH(BM_HasCollisionPerson, GetTown().env.HasCollision(kPerson, Pose(i), 0, 3.0f));
ZUN_ENV_BENCH(BM_HasCollisionPersonScan, HasScan(kPerson, Pose(i), 3.0f));
ZUN_ENV_BENCH(BM_FindCollisionsVehicle, FindGrid(kVehicle, Pose(i), 10.0f));
ZUN_ENV_BENCH(BM_FindCollisionsVehicleScan, FindScan(kVehicle, Pose(i), 10.0f));
// The x only gives the loop a value to keep; whether a place was found is not looked at here.
ZUN_ENV_BENCH(BM_FreeNearVehicle, Near(kVehicle, i, false).x);
ZUN_ENV_BENCH(BM_FreeNearVehicleScan, Near(kVehicle, i, true).x);
ZUN_ENV_BENCH(BM_FreeNearPerson, Near(kPerson, i, false).x);
ZUN_ENV_BENCH(BM_FreeNearPersonScan, Near(kPerson, i, true).x);
ZUN_ENV_BENCH(BM_FreeVehicle, Free(kVehicle, i, false).x);
ZUN_ENV_BENCH(BM_FreeVehicleScan, Free(kVehicle, i, true).x);
ZUN_ENV_BENCH(BM_FreePerson, Free(kPerson, i, false).x);
ZUN_ENV_BENCH(BM_FreePersonScan, Free(kPerson, i, true).x);

void CheckAnswers() {
  // The slots count disagreements: 0 and 1 for HasCollision of vehicle and person, 2 for
  // FindCollisions, 3 for Near and 4 for Free.
  int differ[6] = {}, collisions = 0, moved = 0, none = 0;
  for (int i = 0; i < 1000; ++i) {
    const bool has = GetTown().env.HasCollision(kVehicle, Pose(i), 0, 10.0f);
    collisions += has ? 1 : 0;
    differ[0] += has != HasScan(kVehicle, Pose(i), 10.0f) ? 1 : 0;
    differ[1] += GetTown().env.HasCollision(kPerson, Pose(i), 0, 3.0f) != HasScan(kPerson, Pose(i), 3.0f) ? 1 : 0;
    // Compares the numbers of shapes found, not the shapes themselves.
    differ[2] += FindGrid(kVehicle, Pose(i), 10.0f) != FindScan(kVehicle, Pose(i), 10.0f) ? 1 : 0;
    for (const int32_t object : {kVehicle, kPerson}) {
      const eng::Vec3 near = Near(object, i, false), free = Free(object, i, false);
      const eng::Vec3 nearScan = Near(object, i, true);
      // Prints the first three differences only; the count goes up after this test, so it must
      // stay below it.
      if (near != nearScan && differ[3] < 3)
        std::printf("near %d %s: %.1f %.1f %.1f against %.1f %.1f %.1f\n", i, object == kVehicle ? "vehicle" : "person",
                    double(near.x), double(near.y), double(near.z), double(nearScan.x), double(nearScan.y), double(nearScan.z));
      differ[3] += near != nearScan ? 1 : 0;
      differ[4] += free != Free(object, i, true) ? 1 : 0;
      // A failed search also differs from its pose, by its z of -1, so it is excluded here and
      // counted as none found instead. Two objects at 1,000 poses give the 2,000 printed below.
      moved += free != GetTown().poses[static_cast<size_t>(i)] && free.z != -1.0f ? 1 : 0;
      none += free.z == -1.0f ? 1 : 0;
    }
  }
  std::printf("town: %zu shapes; of 1,000 vehicle poses %d collide; free positions moved %d of 2,000, none found %d\n",
              GetTown().env.GetShapeTotal(), collisions, moved, none);
  benchratio::Check(differ[0] == 0 && differ[1] == 0, "HasCollision agrees with the scan");
  benchratio::Check(differ[2] == 0, "FindCollisions agrees with the scan");
  std::printf("free positions differing from testing every shape: near %d, free %d\n", differ[3], differ[4]);
  benchratio::Check(differ[3] == 0 && differ[4] == 0, "the free-position searches agree with testing every shape");
  // If nearly all poses gave the same answer, agreement with the scan would prove little, so
  // between 51 and 949 of the 1,000 must collide.
  benchratio::Check(collisions > 50 && collisions < 950, "the poses mix collisions and free places");
}

// Merging and the avoidance pass change the town: each runs once on a town of its own.
void TimeMaintenance() {
  {
    Town town;
    const size_t before = town.env.GetShapeTotal();
    // The clock starts after the town is built, so only the merging is timed.
    const auto t0 = std::chrono::steady_clock::now();
    town.env.MergeBoxes();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("MergeBoxes: %.1f ms, %zu shapes before, %zu after\n", ms, before, town.env.GetShapeTotal());
    const auto t1 = std::chrono::steady_clock::now();
    // Works on the town as merging left it, so its time depends on the step before.
    town.env.OptimizeAvoidance();
    const double ms2 = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
    std::printf("OptimizeAvoidance (after merging): %.1f ms over %zu shapes\n", ms2, town.env.GetShapeTotal());
  }
  // The fresh town's scene was the router world while it lived: the timed town's is again.
  SetRouterWorld(&GetTown().scene);
}

}  // namespace

// The checks and the maintenance timings run before the arguments are read, so a benchmark filter
// does not skip them.
ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckAnswers();
  TimeMaintenance();
  using benchratio::Clock;
  using benchratio::GoalKind;
  // The names must match the functions registered above letter for letter, the grid's first and
  // the scan's second. The bound of 0.0 is one that any positive speedup meets, so the ratios are
  // there to be reported.
  const std::vector<benchratio::Pair> ratios = {
      {"HasCollision of a vehicle, grid against every shape", "BM_HasCollisionVehicle", "BM_HasCollisionVehicleScan",
       Clock::kCpu, GoalKind::kSpeedupAtLeast, 0.0},
      {"HasCollision of a person, grid against every shape", "BM_HasCollisionPerson", "BM_HasCollisionPersonScan",
       Clock::kCpu, GoalKind::kSpeedupAtLeast, 0.0},
      {"FindCollisions of a vehicle, grid against every shape", "BM_FindCollisionsVehicle",
       "BM_FindCollisionsVehicleScan", Clock::kCpu, GoalKind::kSpeedupAtLeast, 0.0},
      {"FindFreePositionNear of a vehicle, grid against every shape", "BM_FreeNearVehicle", "BM_FreeNearVehicleScan",
       Clock::kCpu, GoalKind::kSpeedupAtLeast, 0.0},
      {"FindFreePositionNear of a person, grid against every shape", "BM_FreeNearPerson", "BM_FreeNearPersonScan",
       Clock::kCpu, GoalKind::kSpeedupAtLeast, 0.0},
      {"FindFreePosition of a vehicle, grid against every shape", "BM_FreeVehicle", "BM_FreeVehicleScan", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
      {"FindFreePosition of a person, grid against every shape", "BM_FreePerson", "BM_FreePersonScan", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
  };
  return benchratio::Run(argc, argv, ratios);
}

}  // namespace router_environment_bench
