// The fixed tick of a large game: the demo freeplay map the map tools make ("Pelan_fp1.zqm"),
// loaded by the session over the bundled prototypes, with 500 units (100 cars driving the map's
// paths, 150 civilians wandering with their route searches, 250 persons standing) and 2,000
// trees set burning at once, so that the measured ticks include the fire cycle in which every
// fire grows into its large effect. Each frame is what a headless game runs: the session's
// update with one tick (the object pass, the fire turn, the mission), the scene's frame step and
// the particle effects' frame, whose host sees what a camera above the middle of the map sees
// (the effects out of its view are culled as the game culls them). Measured per frame: the process's processor time (workers
// included), its median, 99th percentile and maximum over the frames, against the goals of 5 ms
// at the median and 50 ms at worst, and beside each frame the same fixed reference loop, whose
// median tells how fast the machine ran in that same run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/rand15.h"
#include "bench/support/folder_main.h"
#include "engine/render/technique.h"
#include "game/actors/path.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/polygon.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_host.h"
#include "particles/particle_manager.h"
#include "tests/support/file_bytes.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace tick_at_scale_bench {

namespace {

constexpr const char16_t* kMapUrl = u"mod:Maps/Pelan_fp1.zqm";
constexpr int kCars = 100;
constexpr int kWanderers = 150;
constexpr int kStanding = 250;
constexpr int kBurning = 2000;
constexpr int kFrames = 600;  // 30 s of game time at 20 ticks a second
constexpr double kTick = 0.05;
constexpr double kMedianGoalMs = 5.0;
constexpr double kWorstGoalMs = 50.0;

// A console without a window that keeps nothing.
class QuietConsole final : public BLConsole {
 public:
  void Redraw() override {}
  void SetInputLine(const BLString&) override {}
  BLString GetInputLine() override { return BLString(); }
  void ScrollUp(int) override {}
  void ScrollDown(int) override {}
  void InputHook(int) override {}
  void Activate() override {}
};

// The session's host with a clock the benchmark moves on by one tick a frame.
class SteppedHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 10.0;
};

// The particle effects' host: the frame of one tick, and a view of 4,000 by 3,000 units around a
// point on the ground, as the game's camera above the town sees it.
class ViewHost final : public ParticleHost {
 public:
  float GetFrameTime() override { return static_cast<float>(kTick); }
  bool IsBoxVisible(const eng::BoundingBox& box) override {
    return box.max.x >= centre.x - 2000.0f && box.min.x <= centre.x + 2000.0f && box.max.y >= centre.y - 1500.0f &&
           box.min.y <= centre.y + 1500.0f;
  }
  eng::Vec3 centre{0.0f, 0.0f, 0.0f};
};

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The fixed reference: the same arithmetic every time, about a millisecond on a fast core.
double ReferenceLoop() {
  double sum = 0.0;
  for (int i = 1; i <= 400000; ++i) sum += 1.0 / static_cast<double>(i);
  return sum;
}

// The game's technique libraries, as the game enters them before a map loads (headless: without
// programs), so that the objects and effects get their techniques.
void LoadTechniques() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ZUN_SOURCE_MEDIA "shaders", error)) {
    if (entry.path().extension() != ".shaderlib") continue;
    const auto text = testsupport::ReadFileBytes(entry.path());
    auto library = std::make_unique<eng::ShaderLibrary>();
    std::string problem;
    if (text.has_value() && library->Parse("shaders/" + entry.path().stem().string(), "shaders/", *text, problem))
      eng::Techniques().AddLibrary(std::move(library));
  }
}

struct World {
  World() {
    BLSetConsole(&console);
    LoadTechniques();
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    BLFileSystem::Mount(u"base:", FSWideFromNative(ZUN_BUILD_MEDIA "/").c_str());
    mod = std::make_unique<FSDeviceMod>();
    SetSessionHost(&host);
    PrototypeManager::Create()->ScanFolders();
    RegisterMapActorClasses();
    ParticleManager* particles = ParticleManager::Create();
    particles->SetHost(&view);
    particles->SetGameMode(true);
    particles->Init();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    loaded = game->LoadMap(BLWString(kMapUrl));
    if (!loaded) return;
    game->SetMission(new EMission());
    game->SetSessionKindValue(session_kind::kSinglePlayer);
    BLSeedRand15(7);
    FindBounds();
    view.centre = {0.5f * (minX + maxX), 0.5f * (minY + maxY), groundZ};
    Populate();
  }
  ~World() {
    game.reset();
    scene.reset();
    ParticleManager::Destroy();
    PrototypeManager::Destroy();
    SetSessionHost(nullptr);
    mod.reset();
    base.reset();
    local.reset();
    BLSetConsole(nullptr);
  }

  // The square the map's own objects stand in.
  void FindBounds() {
    for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
      const EGenericObject* object = AsGameObject(node->mValue);
      if (object == nullptr) continue;
      minX = std::min(minX, object->mPosition.x);
      maxX = std::max(maxX, object->mPosition.x);
      minY = std::min(minY, object->mPosition.y);
      maxY = std::max(maxY, object->mPosition.y);
      groundZ = object->mPosition.z;
    }
  }
  eng::Vec3 Somewhere() const {
    const float x = minX + (maxX - minX) * static_cast<float>(BLRand15() % 1000) / 1000.0f;
    const float y = minY + (maxY - minY) * static_cast<float>(BLRand15() % 1000) / 1000.0f;
    return {x, y, groundZ};
  }
  Prototype* PrototypeOf(const char16_t* url) const { return PrototypeManager::Get()->GetPrototype(BLWString(url)); }

  EGenericObject* Add(Prototype* prototype, const eng::Vec3& at) {
    if (prototype == nullptr) return nullptr;
    auto* object = AsGameObject(scene->AddObjectFromPrototype(prototype, -1));
    if (object == nullptr) return nullptr;
    object->SetPositionVector(at);
    return object;
  }

  void Populate() {
    std::vector<EPath*> paths;
    for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node))
      if (auto* path = dynamic_cast<EPath*>(node->mValue); path != nullptr && path->GetPointList()->GetPointCount() > 1)
        paths.push_back(path);
    Prototype* car = PrototypeOf(u"mod:Prototypes/Vehicles/Civil/civilcar01.zqp");
    for (int k = 0; k < kCars && !paths.empty(); ++k) {
      EPath* path = paths[static_cast<size_t>(k) % paths.size()];
      const Polygon& points = *path->GetPointList();
      const eng::Vec3 start = points.GetPoint(k % points.GetPointCount())->Position();
      auto* vehicle = dynamic_cast<EVehicle*>(Add(car, start));
      if (vehicle != nullptr && vehicle->SetPath(path, false, 0.0f, true)) ++cars;
    }
    const char16_t* people[] = {u"mod:Prototypes/Persons/Civil/man01.zqp", u"mod:Prototypes/Persons/Civil/woman01.zqp",
                                u"mod:Prototypes/Persons/Civil/kid01.zqp"};
    for (int k = 0; k < kWanderers + kStanding; ++k) {
      auto* person = dynamic_cast<EPerson*>(Add(PrototypeOf(people[k % 3]), Somewhere()));
      if (person == nullptr) continue;
      if (k < kWanderers && person->SetBehaviour(PersonRoleCivilian::kWanderer)) ++wanderers;
      if (k >= kWanderers) ++standing;
    }
    Prototype* tree = PrototypeOf(u"mod:Prototypes/Objects/Trees/tree01.zqp");
    for (int k = 0; k < kBurning; ++k) {
      EGenericObject* object = Add(tree, Somewhere());
      if (object == nullptr) continue;
      for (Actor* actor : object->mFireObjects)
        if (EFireObject* fire = ToFireObject(actor)) fire->Ignite();
      if (object->IsBurning()) ++burning;
    }
  }

  // One frame of a headless game: the session's update with one tick, the scene's frame step,
  // the particle effects' frame.
  void Frame() {
    host.seconds += kTick;
    game->Update(true);
    scene->Update();
    if (ParticleManager* particles = ParticleManager::Get()) particles->Update();
  }

  QuietConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  std::unique_ptr<FSDeviceMod> mod;
  SteppedHost host;
  ViewHost view;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  bool loaded = false;
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, groundZ = 0.0f;
  int cars = 0, wanderers = 0, standing = 0, burning = 0;
};

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// The frames of the game and the reference loop beside each, in milliseconds of processor time.
void Measure(World& world) {
  std::vector<double> frames;
  std::vector<double> references;
  // The first frame starts the session's clock and runs no tick.
  world.game->SetTickTime(0.0f);
  world.Frame();
  const int32_t ticksBefore = world.game->GetTickCount();
  for (int frame = 0; frame < kFrames; ++frame) {
    const double start = ProcessSeconds();
    world.Frame();
    const double middle = ProcessSeconds();
    benchmark::DoNotOptimize(ReferenceLoop());
    const double end = ProcessSeconds();
    frames.push_back(1000.0 * (middle - start));
    references.push_back(1000.0 * (end - middle));
  }
  const int32_t ticks = world.game->GetTickCount() - ticksBefore;
  benchratio::Check(ticks == kFrames, "every frame runs one tick");
  const double median = Percentile(frames, 0.5);
  const double p99 = Percentile(frames, 0.99);
  const double worst = *std::max_element(frames.begin(), frames.end());
  const double reference = Percentile(references, 0.5);
  std::printf("\nTick at scale: %d cars, %d wanderers, %d standing, %d burning over %.0f by %.0f units, %d frames "
              "(%d ticks)\n",
              world.cars, world.wanderers, world.standing, world.burning, world.maxX - world.minX, world.maxY - world.minY,
              kFrames, ticks);
  std::printf("  fixed reference loop p50 %.3f ms; tick p50 / reference p50 %.2f\n", reference,
              reference > 0.0 ? median / reference : 0.0);
  std::printf("  tick at scale p50 %.3f ms (cpu, goal <= %.2f ms: %s)\n", median, kMedianGoalMs,
              benchratio::Verdict(median <= kMedianGoalMs));
  std::printf("  tick at scale p99 %.3f ms (cpu)\n", p99);
  std::printf("  tick at scale max %.3f ms (cpu, goal <= %.2f ms: %s)\n", worst, kWorstGoalMs,
              benchratio::Verdict(worst <= kWorstGoalMs));
  std::fflush(stdout);
}

void BM_Reference(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReferenceLoop());
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  auto world = std::make_unique<World>();
  benchratio::Check(world->loaded, "the demo map loads");
  benchratio::Check(world->cars == kCars, "the cars drive the map's paths");
  benchratio::Check(world->wanderers == kWanderers && world->standing == kStanding, "the persons stand or wander");
  benchratio::Check(world->burning == kBurning, "every tree burns");
  benchmark::RegisterBenchmark("TickAtScale/reference", BM_Reference)->Unit(benchmark::kMillisecond);
  const int status = benchratio::Run(argc, argv, {}, [&](const benchratio::Reporter&) { Measure(*world); });
  world.reset();
  return status;
}

}  // namespace tick_at_scale_bench
