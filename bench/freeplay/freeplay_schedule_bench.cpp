// The freeplay scheduler and the counts by tag.
// 1. The worst-case draw: one EFreeplay::ChooseEvent with 89 enabled kinds that are all drawn
//    into the bag and all fail, each walking the scene's 2,000 objects in its Trigger, against a
//    same-run loop doing the 89 bare walks. Goal: the draw within 1.5 times the bare walks (and
//    below 2 ms, printed in the table).
// 2. 30 running events each asking five counts by tag over 500 persons (the controller walks the
//    person registry on every call), against a same-run index by tag built once per tick and read
//    30 × 5 times. The ratio is printed (the counts keep no index: they must stay linear and
//    allocation-free).
// 3. The car accident's failing draw over 20 setups: each is shown, placed, tested against its
//    safety square, the view and its collisions (one blocks every setup) and hidden again,
//    against a same-run loop asking the same square and collision queries bare. Goal: within six
//    times the bare queries (showing, placing on the ground and hiding each setup costs about as
//    much as its queries again, three times over).
// 4. The traffic jam's failing draw over a traffic path with 60 queued cars (one short of its
//    start), against a same-run bare count of the path's longest queue. Goal: within 1.2 times.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/xml.h"
#include "bench/support/folder_main.h"
#include "game/actors/path.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace freeplay_schedule_bench {

namespace {

constexpr int kScheduleBenchKinds = 89;
constexpr int kScheduleBenchObjects = 2000;
constexpr int kScheduleBenchPersons = 500;
constexpr int kScheduleBenchEvents = 30;

// The walk every failing kind does: the scene's game objects, counting the burning ones.
int ScheduleBenchWalk(const EScene& scene) {
  int burning = 0;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    const auto* object = static_cast<const EGenericObject*>(node->mValue);
    if (object->mEventType == -1 && !object->IsHidden()) ++burning;
  }
  return burning;
}

// A kind that is always a candidate and never finds its place.
class ScheduleBenchKind final : public EFreeplayEvent {
 public:
  explicit ScheduleBenchKind(const char* type) : EFreeplayEvent(type) {
    mEnabled = true;
    mMayAppearAsFirstEvent = true;
    mAverageFrequency = 1.0e6f;
    mWorth = -1.0f;
  }
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)place;
    (void)object;
    (void)overBudget;
    walked += ScheduleBenchWalk(*EScene::Get());
    return 0;
  }
  void Update() override {}
  long walked = 0;
};

struct ScheduleBenchWorld {
  ScheduleBenchWorld() {
    scene = std::make_unique<EScene>(false);
    for (int i = 0; i < kScheduleBenchObjects; ++i) scene->AddActor(new EGenericObject(AK_OBJECT), false);
    for (int i = 0; i < kScheduleBenchPersons; ++i) {
      auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
      person->SetRole(i % 9 == 0 ? PRT_ANIMAL : PRT_CIVILIAN, true);
      person->mEventType = i % (kScheduleBenchEvents + 5) - 5;
      person->mInjuryState = i % 4;
      person->mContaminated[i % 3] = i % 5 == 0;
    }
    controller = std::make_unique<EFreeplay>();
    FreeplayScheduleSettings settings;
    settings.initialEventWaitDuration = 0.0f;
    settings.minDurationBetweenEvents = -1.0f;
    controller->SetScheduleSettings(settings);
    for (int i = 0; i < kScheduleBenchKinds; ++i) {
      names.push_back("EFPBench" + std::to_string(i));
      auto* kind = new ScheduleBenchKind(names.back().c_str());
      kinds.push_back(kind);
      controller->AddEvent(kind);
    }
  }
  std::unique_ptr<EScene> scene;
  std::unique_ptr<EFreeplay> controller;
  std::vector<std::string> names;
  std::vector<ScheduleBenchKind*> kinds;
};

ScheduleBenchWorld& ScheduleBenchScene() {
  static ScheduleBenchWorld world;
  return world;
}

long ScheduleBenchWalked() {
  long walked = 0;
  for (const ScheduleBenchKind* kind : ScheduleBenchScene().kinds) walked += kind->walked;
  return walked;
}

void BM_WorstCaseDraw(benchmark::State& state) {
  ScheduleBenchWorld& world = ScheduleBenchScene();
  for (auto _ : state) {
    world.controller->ChooseEvent();
    benchmark::DoNotOptimize(world.kinds.front()->walked);
  }
}
BENCHMARK(BM_WorstCaseDraw)->Name("Draw/ours")->Unit(benchmark::kMicrosecond);

void BM_BareWalks(benchmark::State& state) {
  ScheduleBenchWorld& world = ScheduleBenchScene();
  for (auto _ : state) {
    long walked = 0;
    for (int i = 0; i < kScheduleBenchKinds; ++i) {
      // Each walk is done anew, as each kind's Trigger does it (the compiler may not keep one).
      EScene* scene = world.scene.get();
      benchmark::DoNotOptimize(scene);
      benchmark::ClobberMemory();
      walked += ScheduleBenchWalk(*scene);
    }
    benchmark::DoNotOptimize(walked);
  }
}
BENCHMARK(BM_BareWalks)->Name("Draw/bare_walks")->Unit(benchmark::kMicrosecond);

// The five counts of one event.
long ScheduleBenchCounts(const EFreeplay& controller, int32_t tag) {
  return controller.CountPersons(tag) + controller.CountInjuredPersons(tag) + controller.CountDeadPersons(tag) +
         controller.CountContaminatedPersons(tag) + controller.CountWrecks(tag);
}

void BM_CountsByWalk(benchmark::State& state) {
  ScheduleBenchWorld& world = ScheduleBenchScene();
  for (auto _ : state) {
    long total = 0;
    for (int32_t tag = 0; tag < kScheduleBenchEvents; ++tag) total += ScheduleBenchCounts(*world.controller, tag);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_CountsByWalk)->Name("Counts/ours")->Unit(benchmark::kMicrosecond);

// The index: one pass per tick over persons and vehicles into five counts per tag.
struct ScheduleBenchIndex {
  long persons = 0, injured = 0, dead = 0, contaminated = 0, wrecks = 0;
};

long ScheduleBenchIndexed(const EScene& scene) {
  std::vector<ScheduleBenchIndex> index(kScheduleBenchEvents);
  for (auto* node = scene.mPersons.First(); node != nullptr; node = scene.mPersons.Next(node)) {
    const auto& person = *static_cast<const EPerson*>(node->mValue);
    const int32_t tag = person.mEventType;
    if (tag < 0 || tag >= kScheduleBenchEvents) continue;
    ScheduleBenchIndex& entry = index[static_cast<size_t>(tag)];
    ++entry.persons;
    if (person.GetInjuryState() > 0) ++entry.injured;
    if (person.GetInjuryState() == 3 && person.GetRoleType() != PRT_ANIMAL) ++entry.dead;
    if (person.IsContaminated()) ++entry.contaminated;
  }
  for (auto* node = scene.mVehicles.First(); node != nullptr; node = scene.mVehicles.Next(node)) {
    const auto& vehicle = *static_cast<const EGenericObject*>(node->mValue);
    const int32_t tag = vehicle.mEventType;
    if (tag >= 0 && tag < kScheduleBenchEvents && vehicle.IsWrecked()) ++index[static_cast<size_t>(tag)].wrecks;
  }
  long total = 0;
  for (int32_t tag = 0; tag < kScheduleBenchEvents; ++tag) {
    const ScheduleBenchIndex& entry = index[static_cast<size_t>(tag)];
    total += entry.persons + entry.injured + entry.dead + entry.contaminated + entry.wrecks;
  }
  return total;
}

void BM_CountsByIndex(benchmark::State& state) {
  ScheduleBenchWorld& world = ScheduleBenchScene();
  for (auto _ : state) benchmark::DoNotOptimize(ScheduleBenchIndexed(*world.scene));
}
BENCHMARK(BM_CountsByIndex)->Name("Counts/index_by_tag")->Unit(benchmark::kMicrosecond);

// The traffic kinds on the scheduler's scene: 20 accident setups, each blocked by a parked car in
// its place (the collision query finds it), and a traffic path with 60 queued civil cars.
constexpr int kTrafficBenchSetups = 20;
constexpr int kTrafficBenchQueue = 60;

class TrafficBenchCollisions final : public SceneRouteFinder {
 public:
  void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                         std::vector<EGenericObject*>& out) const override {
    (void)object;
    (void)rotation;
    const int index = static_cast<int>((position.x + 4000.0f) / 400.0f);
    if (index >= 0 && index < static_cast<int>(blockers.size())) out.push_back(blockers[static_cast<size_t>(index)]);
  }
  std::vector<EGenericObject*> blockers;
};

struct TrafficBenchWorld {
  TrafficBenchWorld() : scene(ScheduleBenchScene().scene.get()) {
    EPath::RegisterClass();
    // The kinds ask the running controller: one of a game session's own (the game owns it).
    SetSessionHost(&host);
    game = std::make_unique<Game>();
    new EFreeplay();
    SetSceneRouteFinder(&collisions);
    auto add = [this](EGenericObject* object, const eng::Vec3& at) {
      scene->AddActor(object, false);
      object->mPosition = at;
      object->SetBox(at - eng::Vec3{100, 50, 50}, at + eng::Vec3{100, 50, 50});
      scene->mGrid.AddObject(object);
      return object;
    };
    for (int i = 0; i < kTrafficBenchSetups; ++i) {
      const eng::Vec3 at{-4000.0f + 400.0f * static_cast<float>(i), 3000.0f, 0.0f};
      EGenericObject* car = add(new EVehicle(), at);
      car->SetName((BLString("ccar") + BLString(std::to_string(i).c_str())).ToWide());
      setups.push_back(car);
      places.push_back(at);
      EGenericObject* blocker = add(new EVehicle(), at);
      blocker->SetName(u"parked");
      blocker->Hide();  // out of the safety square's test, found by the collision query
      collisions.blockers.push_back(blocker);
    }
    accident.Init();
    path = static_cast<EPath*>(scene->CreatePath());
    path->SetName(u"traffic_car1");
    path->mPoints.mRecordUndo = false;
    for (const eng::Vec3& p : {eng::Vec3{-10000, -3000, 0}, eng::Vec3{10000, -3000, 0}}) path->mPoints.AddPoint(p, false);
    path->mType = EPath::kForward;
    path->Refresh(true);
    for (int i = 0; i < kTrafficBenchQueue; ++i) {
      auto* car = static_cast<EVehicle*>(add(new EVehicle(), {9000.0f - 300.0f * static_cast<float>(i), -3000.0f, 0.0f}));
      car->mPath = path;
    }
    // One car short of the start: the draw counts the queue and fails.
    BLXmlDocument parameters;
    parameters.Parse(u"<e><NumCarsStart value=\"61\"/></e>");
    jam.LoadParameters(*parameters.FirstChildElement(), true);
  }
  ~TrafficBenchWorld() {
    SetSceneRouteFinder(nullptr);
    game.reset();
    SetSessionHost(nullptr);
  }
  TrafficBenchWorld(const TrafficBenchWorld&) = delete;
  TrafficBenchWorld& operator=(const TrafficBenchWorld&) = delete;
  EScene* scene;
  SessionHost host;
  std::unique_ptr<Game> game;
  TrafficBenchCollisions collisions;
  std::vector<EGenericObject*> setups;
  std::vector<eng::Vec3> places;  // where the setups stand when shown
  EFPEventCarAccident accident;
  EFPTrafficJam jam;
  EPath* path = nullptr;
};

TrafficBenchWorld& TrafficBenchScene() {
  static TrafficBenchWorld world;
  return world;
}

int TrafficBenchAccidentDraw() {
  TrafficBenchWorld& world = TrafficBenchScene();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  return world.accident.Trigger(place, object, false);
}

// The bare queries of the same draw: each setup's square and its collisions.
long TrafficBenchBareQueries() {
  TrafficBenchWorld& world = TrafficBenchScene();
  long found = 0;
  for (size_t i = 0; i < world.setups.size(); ++i) {
    const eng::Vec3& p = world.places[i];
    if (world.scene->mGrid.FindObjects(p.x, p.y, p.z, 600.0f, AK_PERSON | AK_VEHICLE))
      found += static_cast<long>(world.scene->mGrid.GetResults().size());
    std::vector<EGenericObject*> hits;
    GetSceneRouteFinder().CollectCollisions(world.setups[i], p, world.setups[i]->mRotation, hits);
    found += static_cast<long>(hits.size());
  }
  return found;
}

void BM_AccidentDraw(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TrafficBenchAccidentDraw());
}
BENCHMARK(BM_AccidentDraw)->Name("Accident/ours")->Unit(benchmark::kMicrosecond);

void BM_AccidentBare(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TrafficBenchBareQueries());
}
BENCHMARK(BM_AccidentBare)->Name("Accident/bare_queries")->Unit(benchmark::kMicrosecond);

void BM_JamDraw(benchmark::State& state) {
  TrafficBenchWorld& world = TrafficBenchScene();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  for (auto _ : state) benchmark::DoNotOptimize(world.jam.Trigger(place, object, false));
}
BENCHMARK(BM_JamDraw)->Name("Jam/ours")->Unit(benchmark::kMicrosecond);

void BM_JamBare(benchmark::State& state) {
  TrafficBenchWorld& world = TrafficBenchScene();
  eng::Vec4 front;
  for (auto _ : state) benchmark::DoNotOptimize(world.path->FindLongestQueue(front));
}
BENCHMARK(BM_JamBare)->Name("Jam/bare_queue")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  {
    ScheduleBenchWorld& world = ScheduleBenchScene();
    const long before = ScheduleBenchWalked();
    world.controller->ChooseEvent();
    const long walked = ScheduleBenchWalked() - before;
    long bare = 0;
    for (int i = 0; i < kScheduleBenchKinds; ++i) bare += ScheduleBenchWalk(*world.scene);
    benchratio::Check(walked == bare && walked > 0, "one draw tries all 89 kinds, each walking every object");
    long counted = 0;
    for (int32_t tag = 0; tag < kScheduleBenchEvents; ++tag) counted += ScheduleBenchCounts(*world.controller, tag);
    benchratio::Check(counted == ScheduleBenchIndexed(*world.scene) && counted > 0,
                      "the counts by walk give what the index gives");
  }
  {
    TrafficBenchWorld& traffic = TrafficBenchScene();
    benchratio::Check(traffic.accident.GetSetups().size() == kTrafficBenchSetups, "the 20 setups are collected");
    benchratio::Check(TrafficBenchAccidentDraw() == 0, "every setup is blocked");
    benchratio::Check(TrafficBenchBareQueries() >= kTrafficBenchSetups, "the bare queries find every blocker");
    eng::Vec4 front;
    benchratio::Check(traffic.path->FindLongestQueue(front) == kTrafficBenchQueue, "the path holds a queue of 60 cars");
  }
  return benchratio::Run(argc, argv,
                         {{"worst-case draw: 89 failing kinds over 2,000 objects", "Draw/ours", "Draw/bare_walks",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.5},
                          {"30 events x 5 counts over 500 persons, against an index by tag per tick",
                           "Counts/ours", "Counts/index_by_tag", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 0.0},
                          {"car accident: 20 blocked setups, against their bare queries", "Accident/ours",
                           "Accident/bare_queries", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 6.0},
                          {"traffic jam: a queue of 60 cars, against its bare count", "Jam/ours", "Jam/bare_queue",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.2}});
}

}  // namespace freeplay_schedule_bench
