// The collision boxes' overlap test against Bullet's box-box narrow phase (btBoxBoxDetector) on
// the same 100,000 seeded box pairs in one run. Before timing it prints how many pairs overlap
// and how often the two disagree away from touching contact (a pair whose answer changes when
// both boxes grow or shrink by a thousandth is touching, and either answer is right there);
// any such disagreement fails the program.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/routefinder/collision_shape.h"
#include "tests/support/router_scene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace collision_shape_bench {

namespace {

constexpr int kPairs = 100000;
constexpr uint32_t kSeed = 88;

// Counts the contacts Bullet reports.
struct ContactCount : btDiscreteCollisionDetectorInterface::Result {
  int contacts = 0;
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar) override { ++contacts; }
};

btTransform ToBullet(const routertest::BoxPose& pose) {
  const eng::Mat3& r = pose.rotation;
  const btMatrix3x3 basis(r.m[0], r.m[1], r.m[2], r.m[3], r.m[4], r.m[5], r.m[6], r.m[7], r.m[8]);
  return btTransform(basis, btVector3(pose.centre.x, pose.centre.y, pose.centre.z));
}

struct Pairs {
  std::vector<ECollisionBox> a, b;
  std::vector<std::unique_ptr<btBoxShape>> shapesA, shapesB;
  std::vector<btTransform> transformsA, transformsB;
  std::vector<std::pair<routertest::BoxPose, routertest::BoxPose>> poses;

  Pairs() {
    poses = routertest::SeededBoxPairs(kPairs, kSeed);
    a.reserve(kPairs);
    b.reserve(kPairs);
    for (const auto& [pa, pb] : poses) {
      a.emplace_back(pa.halfExtents, pa.centre, pa.rotation, eng::Vec3{}, eng::Mat3{}, -1, false);
      b.emplace_back(pb.halfExtents, pb.centre, pb.rotation, eng::Vec3{}, eng::Mat3{}, -1, false);
      shapesA.push_back(MakeShape(pa));
      shapesB.push_back(MakeShape(pb));
      transformsA.push_back(ToBullet(pa));
      transformsB.push_back(ToBullet(pb));
    }
  }

  static std::unique_ptr<btBoxShape> MakeShape(const routertest::BoxPose& pose) {
    auto shape = std::make_unique<btBoxShape>(btVector3(pose.halfExtents.x, pose.halfExtents.y, pose.halfExtents.z));
    shape->setMargin(0.0f);
    return shape;
  }

  bool Ours(size_t i) const { return Overlaps(a[i], b[i]); }

  bool Bullet(size_t i) const {
    btBoxBoxDetector detector(shapesA[i].get(), shapesB[i].get());
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = transformsA[i];
    input.m_transformB = transformsB[i];
    ContactCount result;
    detector.getClosestPoints(input, result, nullptr);
    return result.contacts > 0;
  }
};

const Pairs& GetPairs() {
  static const Pairs pairs;
  return pairs;
}

// Whether the pair's answer holds when both boxes grow and shrink by a thousandth.
bool AwayFromContact(const std::pair<routertest::BoxPose, routertest::BoxPose>& pair) {
  auto scaled = [](const routertest::BoxPose& p, float s) {
    return ECollisionBox(p.halfExtents * s, p.centre, p.rotation, eng::Vec3{}, eng::Mat3{}, -1, false);
  };
  return Overlaps(scaled(pair.first, 1.001f), scaled(pair.second, 1.001f)) ==
         Overlaps(scaled(pair.first, 0.999f), scaled(pair.second, 0.999f));
}

// Runs one side's test over every pair; reports the time per pair.
template <bool (Pairs::*Test)(size_t) const>
void RunPairs(benchmark::State& state) {
  const Pairs& pairs = GetPairs();
  for (auto _ : state) {
    int hits = 0;
    for (size_t i = 0; i < kPairs; ++i) hits += (pairs.*Test)(i) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["ns_per_pair"] =
      benchmark::Counter(static_cast<double>(kPairs), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

void BM_OverlapsBoxPairs(benchmark::State& state) { RunPairs<&Pairs::Ours>(state); }
BENCHMARK(BM_OverlapsBoxPairs)->Unit(benchmark::kMillisecond);

void BM_BulletBoxBoxPairs(benchmark::State& state) { RunPairs<&Pairs::Bullet>(state); }
BENCHMARK(BM_BulletBoxBoxPairs)->Unit(benchmark::kMillisecond);

void CheckAnswers() {
  const Pairs& pairs = GetPairs();
  int ours = 0, bullet = 0, touching = 0, disagreements = 0;
  for (size_t i = 0; i < kPairs; ++i) {
    const bool o = pairs.Ours(i), b = pairs.Bullet(i);
    ours += o ? 1 : 0;
    bullet += b ? 1 : 0;
    if (o == b) continue;
    if (AwayFromContact(pairs.poses[i])) {
      ++disagreements;
    } else {
      ++touching;
    }
  }
  std::printf("box pairs: %d; overlapping: %d (Overlaps), %d (btBoxBoxDetector); disagreements at touching "
              "contact: %d, away from it: %d\n",
              kPairs, ours, bullet, touching, disagreements);
  benchratio::Check(disagreements == 0, "Overlaps agrees with btBoxBoxDetector away from touching contact");
  benchratio::Check(ours > kPairs / 10 && ours < kPairs - kPairs / 10, "the pairs mix overlapping and apart");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckAnswers();
  const std::vector<benchratio::Pair> ratios = {
      {"collision box Overlaps against btBoxBoxDetector, 100,000 pairs", "BM_OverlapsBoxPairs", "BM_BulletBoxBoxPairs",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.0},
  };
  return benchratio::Run(argc, argv, ratios);
}

}  // namespace collision_shape_bench
