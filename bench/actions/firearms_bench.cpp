// Firearms in the same run:
// - 20 shooters' bullets, each through a lane of 9 boxes in the physics world, traced with every
//   hit (TraceLineAll, what a bullet that may pass colleagues needs) beside the first-hit trace
//   (TraceLine) of the same lines;
// - saving and loading 2,000 shooting actions whose four effect slots (muzzle flash, blood, two
//   impacts) are present, beside 2,000 waits saved and loaded the same way.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/utility_engine.h"
#include "bench/support/folder_main.h"
#include "game/actions/action_registry.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/small_actions.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "net/netarchive.h"
#include "particles/particle_manager.h"
#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace firearms_bench {

namespace {

constexpr int kShooters = 20;
constexpr int kBoxesPerLane = 9;
constexpr float kLaneSpacing = 200.0f;
constexpr float kLaneLength = 5000.0f;
constexpr int kRecords = 2000;

// ---------------------------------------------------------------------------------------------
// The bullets

// Static boxes of 40 units standing in 20 lanes, 500 apart along each lane, in the program's
// physics world (the one TraceLine and TraceLineAll ask).
struct BulletWorld {
  BulletWorld() {
    PhysicsManager::CreateInstance();
    manager = PhysicsManager::GetInstance();
    shape = std::make_unique<btBoxShape>(ToPhysics(eng::Vec3{20.0f, 20.0f, 20.0f}));
    for (int lane = 0; lane < kShooters; ++lane) {
      for (int k = 1; k <= kBoxesPerLane; ++k) {
        const eng::Vec3 at{500.0f * static_cast<float>(k), kLaneSpacing * static_cast<float>(lane), 100.0f};
        motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), ToPhysics(at))));
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, motions.back().get(), shape.get(), btVector3(0, 0, 0));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        manager->GetWorld()->addRigidBody(bodies.back().get());
      }
    }
  }
  ~BulletWorld() {
    for (auto& body : bodies) manager->GetWorld()->removeRigidBody(body.get());
    bodies.clear();
    PhysicsManager::DestroyInstance();
  }
  static eng::Vec3 Start(int lane) { return {0.0f, kLaneSpacing * static_cast<float>(lane), 100.0f}; }
  static eng::Vec3 End(int lane) { return {kLaneLength, kLaneSpacing * static_cast<float>(lane), 100.0f}; }

  PhysicsManager* manager = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

BulletWorld& SharedBulletWorld() {
  static BulletWorld world;
  return world;
}

size_t AllHits(std::vector<TraceLineHit>& hits) {
  size_t total = 0;
  for (int lane = 0; lane < kShooters; ++lane)
    total += TraceLineAll(BulletWorld::Start(lane), BulletWorld::End(lane), hits, nullptr);
  return total;
}

int FirstHits() {
  int total = 0;
  TraceHit hit;
  for (int lane = 0; lane < kShooters; ++lane)
    total += TraceLine(BulletWorld::Start(lane), BulletWorld::End(lane), kTracePhysics, &hit, 0, nullptr) ? 1 : 0;
  return total;
}

void BM_BulletsAllHits(benchmark::State& state) {
  SharedBulletWorld();
  std::vector<TraceLineHit> hits;
  for (auto _ : state) benchmark::DoNotOptimize(AllHits(hits));
  state.counters["bullets"] = kShooters;
}
BENCHMARK(BM_BulletsAllHits);

void BM_BulletsFirstHit(benchmark::State& state) {
  SharedBulletWorld();
  for (auto _ : state) benchmark::DoNotOptimize(FirstHits());
  state.counters["bullets"] = kShooters;
}
BENCHMARK(BM_BulletsFirstHit);

// Every lane gives all its boxes nearest first, and the first-hit trace the nearest of them.
bool TracesAgree() {
  SharedBulletWorld();
  std::vector<TraceLineHit> hits;
  bool ordered = true;
  for (int lane = 0; lane < kShooters; ++lane) {
    TraceLineAll(BulletWorld::Start(lane), BulletWorld::End(lane), hits, nullptr);
    TraceHit first;
    const bool any = TraceLine(BulletWorld::Start(lane), BulletWorld::End(lane), kTracePhysics, &first, 0, nullptr);
    ordered = ordered && any && hits.size() == kBoxesPerLane && std::abs(hits.front().distance - first.distance) < 0.5f;
    for (size_t k = 1; k < hits.size(); ++k) ordered = ordered && hits[k - 1].distance <= hits[k].distance;
  }
  return ordered;
}

// ---------------------------------------------------------------------------------------------
// The records

class FirearmsBenchSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  float GetTickLength() const override { return 0.05f; }
};

// An officer who has fired at a gangster once: his shooting action's record carries the four
// effect states; 2,000 shooting actions read from it, and 2,000 waits.
struct RecordWorld {
  RecordWorld() {
    SetSceneGameSession(&session);
    EnsureActionClassesRegistered();
    EPerson::RegisterClass();
    particles = ParticleManager::Get() == nullptr ? ParticleManager::Create() : nullptr;
    scene = std::make_unique<EScene>(false);
    prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    EPerson* officer = AddPerson({0.0f, 0.0f, 0.0f});
    officer->SetRole(PRT_SQUAD, true);
    officer->SetEquipment(static_cast<int32_t>(firearms::kGun));
    EPerson* gangster = AddPerson({300.0f, 0.0f, 0.0f});
    gangster->SetRole(PRT_GANGSTER, true);
    EActionShoot* shot = officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
    for (int tick = 0; tick < 40 && shot != nullptr && shot->GetEffect(0) == nullptr; ++tick)
      officer->GetActionList().Update();
    BLNetArchive written;
    if (shot != nullptr) shot->SerializeTo(written);
    for (int k = 0; k < kRecords; ++k) {
      shots.push_back(std::make_unique<EActionShoot>());
      BLNetArchive in(written.GetStream());
      shots.back()->SerializeFrom(in);
      waits.push_back(std::make_unique<EActionWait>());
      waits.back()->Init(officer, 5.0f);
    }
    officer->GetActionList().Clear();
  }
  ~RecordWorld() {
    shots.clear();
    waits.clear();
    scene.reset();
    if (particles != nullptr) ParticleManager::Destroy();
    SetSceneGameSession(nullptr);
  }
  EPerson* AddPerson(const eng::Vec3& at) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype.get()), false));
    person->mPosition = at;
    person->SetBounds({at.x, at.y, at.z, 1.0f}, 30.0f, 30.0f, 0.0f);
    person->SetBox(at - eng::Vec3{15.0f, 15.0f, 0.0f}, at + eng::Vec3{15.0f, 15.0f, 180.0f});
    return person;
  }
  // Saves every action of the list into one archive and reads each back into a fresh action.
  template <class Action>
  static bool RoundTrip(const std::vector<std::unique_ptr<Action>>& actions) {
    BLNetArchive written;
    for (const auto& action : actions) action->SerializeTo(written);
    BLNetArchive in(written.GetStream());
    bool read = true;
    for (size_t k = 0; k < actions.size(); ++k) {
      Action loaded;
      read = loaded.SerializeFrom(in) && read;
    }
    return read && !in.HasFailed();
  }

  FirearmsBenchSession session;
  ParticleManager* particles = nullptr;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PersonPrototype> prototype;
  std::vector<std::unique_ptr<EActionShoot>> shots;
  std::vector<std::unique_ptr<EActionWait>> waits;
};

RecordWorld& SharedRecordWorld() {
  static RecordWorld world;
  return world;
}

void BM_ShootRecords(benchmark::State& state) {
  RecordWorld& world = SharedRecordWorld();
  for (auto _ : state) benchmark::DoNotOptimize(RecordWorld::RoundTrip(world.shots));
  state.counters["records"] = kRecords;
}
BENCHMARK(BM_ShootRecords);

void BM_WaitRecords(benchmark::State& state) {
  RecordWorld& world = SharedRecordWorld();
  for (auto _ : state) benchmark::DoNotOptimize(RecordWorld::RoundTrip(world.waits));
  state.counters["records"] = kRecords;
}
BENCHMARK(BM_WaitRecords);

// Every shooting record carries its four effects and both lists read back whole.
bool RecordsCarryTheirEffects() {
  RecordWorld& world = SharedRecordWorld();
  bool effects = world.shots.size() == kRecords;
  for (const auto& shot : world.shots)
    for (int slot = 0; slot < 4; ++slot) effects = effects && shot->GetEffect(slot) != nullptr;
  return effects && RecordWorld::RoundTrip(world.shots) && RecordWorld::RoundTrip(world.waits);
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(TracesAgree(), "every lane's hits nearest first, the first one where TraceLine hits");
  benchratio::Check(RecordsCarryTheirEffects(), "2,000 shooting records with four effect states read back");
  const std::vector<benchratio::Pair> pairs = {
      {"20 bullets, every hit vs the first hit", "BM_BulletsAllHits", "BM_BulletsFirstHit"},
      {"2,000 shooting records vs 2,000 waits, saved and loaded", "BM_ShootRecords", "BM_WaitRecords"}};
  return benchratio::Run(argc, argv, pairs);
}

}  // namespace firearms_bench
