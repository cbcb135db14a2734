// The radar's icon refresh for 500 units (250 vehicles, 250 persons of the four departments)
// and 16,384 objects (one in 16 burning, one in 64 an incident spot) of a freeplay game, beside a
// plain loop computing the same 16,884 map positions. The pair shows what the kind rules, the
// merging search, the pooled icons and the pruning add to the mapping itself. No goal.
#include <cstdio>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/filesystem.h"
#include "bench/support/folder_main.h"
#include "engine/filestream.h"
#include "gui/hud/interface.h"
#include "gui/hud/radar.h"
#include "gui/hud/radar_world.h"
#include "ui/manager.h"
#include "ui/time.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace radar_refresh_bench {

namespace {

namespace ti = TRVInterface;

constexpr int kRadarBenchUnits = 500;
constexpr int kRadarBenchObjects = 16384;
// Side length of the square world centred on the origin, so coordinates run from -8192 up to, but
// not including, 8192.
constexpr float kRadarBenchWorld = 16384.0f;

// A freeplay game with the scene's facts made once.
class RadarBenchWorld final : public ti::RadarWorld {
 public:
  // Each draw advances one shared seed, so the order of the draws fixes the whole scene: adding or
  // removing one shifts every later position and with it, possibly, the number of merged icons.
  RadarBenchWorld() {
    // Spread over the world on a fixed pseudo-random walk, so that some icons merge.
    unsigned seed = 197u;
    // Unsigned arithmetic wraps modulo 2^32. The top 24 bits divided by 2^24 fit a float exactly
    // and give a value from 0 to just under 1. From 197 the first new seed is 1341815648; shifted
    // it is 5241467, about 0.3124, which puts the first vehicle at x = (0.3124 - 0.5) * 16384,
    // about -3073.
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    static constexpr int kTypes[4] = {5, 14, 20, 2};
    for (int i = 0; i < kRadarBenchUnits / 2; ++i) {
      ti::RadarVehicleFacts v;
      v.x = (next() - 0.5f) * kRadarBenchWorld;
      v.y = (next() - 0.5f) * kRadarBenchWorld;
      // The four types take turns; over 250 vehicles the first two come up 63 times each and the
      // other two 62 times.
      v.type = kTypes[i % 4];
      vehicles.push_back(v);
      ti::RadarPersonFacts p;
      p.x = (next() - 0.5f) * kRadarBenchWorld;
      p.y = (next() - 0.5f) * kRadarBenchWorld;
      p.roleType = 2;
      p.behaviour = 1 + i % 4;
      persons.push_back(p);
    }
    for (int i = 0; i < kRadarBenchObjects; ++i) {
      ti::RadarObjectFacts o;
      o.x = (next() - 0.5f) * kRadarBenchWorld;
      o.y = (next() - 0.5f) * kRadarBenchWorld;
      // Burning at i = 0, 16, 32 and so on, 1,024 objects in all, the number that the checks in
      // main expect as fires.
      o.burning = i % 16 == 0;
      // Remainder 1 keeps these 256 objects apart from the burning ones: object 64 burns, object
      // 65 gets type 30, and none is both.
      o.objectType = i % 64 == 1 ? 30 : 0;
      objects.push_back(o);
    }
  }
  // Time stands still, so repeated refreshes see the same moment.
  double Now() const override { return 1000.0; }
  bool IsMissionRunning() const override { return true; }
  bool IsFreeplayRunning() const override { return true; }
  bool IsMultiplayer() const override { return false; }
  int GetSessionKind() const override { return 0; }
  int GetLocalPlayer() const override { return 0; }
  int32_t GetMissionCounter(const char* name) const override {
    (void)name;
    return 1;
  }
  // Replaces whatever out held with a copy of the whole list. The caller pays for that copying,
  // while the plain loop in MapAll reads the vectors directly. Repeated calls with the same vector
  // can reuse its storage.
  void CollectVehicles(std::vector<ti::RadarVehicleFacts>& out) override { out = vehicles; }
  void CollectPersons(std::vector<ti::RadarPersonFacts>& out) override { out = persons; }
  void CollectObjects(std::vector<ti::RadarObjectFacts>& out) override { out = objects; }
  void CollectEventObjects(std::vector<eng::Vec3>& out) override { out.clear(); }
  int GetFirstSelectedVehicleType() const override { return 0; }
  void CollectWaitingPoints(int kind, std::vector<eng::Vec3>& out) override {
    (void)kind;
    out.clear();
  }
  bool GetCameraView(eng::Vec3& lookAt, float& heading) const override {
    lookAt = eng::Vec3{0.0f, 0.0f, 0.0f};
    heading = 0.0f;
    return true;
  }
  bool IsInCameraArea(float x, float y) const override {
    (void)x;
    (void)y;
    return true;
  }
  // The point stays as it came and the result is false, in line with IsInCameraArea accepting
  // every point.
  bool ClampToCameraArea(float& x, float& y) const override {
    (void)x;
    (void)y;
    return false;
  }
  void MoveCameraTo(float x, float y) override {
    (void)x;
    (void)y;
  }
  bool GetCameraPose(eng::Vec3& position, eng::Vec3& lookAt) const override {
    (void)position;
    (void)lookAt;
    return false;
  }
  void QueueCameraMove(const eng::Vec3& position, const eng::Vec3& lookAt) override {
    (void)position;
    (void)lookAt;
  }
  bool GetCursor(float& x, float& y) const override {
    (void)x;
    (void)y;
    return false;
  }
  bool IsCtrlDown() const override { return false; }
  void OrderTo(float x, float y) override {
    (void)x;
    (void)y;
  }
  void QueueReportPing(float x, float y) override {
    (void)x;
    (void)y;
  }
  void QueueAddPing(int player, float x, float y) override {
    (void)player;
    (void)x;
    (void)y;
  }
  void PlayPingSound() override {}

  std::vector<ti::RadarVehicleFacts> vehicles;
  std::vector<ti::RadarPersonFacts> persons;
  std::vector<ti::RadarObjectFacts> objects;
};

// The world is registered by address and the radar is held as a raw pointer, so the destructor
// must release both before the members go.
struct RadarBenchFixture {
  VVFileManager files;
  UIManualTimeSource clock;
  RadarBenchWorld world;
  ti::Radar* radar = nullptr;
  std::vector<float> positions;

  RadarBenchFixture() {
    FSCreateCoreDevices();
    eng::SetFileStreamManager(&files);
    BLFileSystem::Mount(u"base:", BLWString(ZUN_UI_BENCH_MEDIA "/").GetText());
    BitmapManager::Create();
    TextManager::Create();
    UISetTimeSource(&clock);
    TRVInterface::InitElementTypes();
    ti::SetRadarWorld(&world);
    radar = new ti::Radar();
    radar->ShowDialog();
    radar->SetOpened();
    const float half = kRadarBenchWorld * 0.5f;
    // The upper corner comes first: (8192, 8192), then (-8192, -8192). These bounds enclose every
    // position the generator can give.
    radar->SetWorldBounds(half, half, -half, -half);
  }
  // The radar goes first, while its world, the UI and the managers still exist; the world is then
  // unregistered before its member is destroyed.
  ~RadarBenchFixture() {
    // Close runs only while the radar hangs in the UI tree; the deletion follows in either case.
    if (radar->GetParent() != nullptr) radar->Close();
    UIDeleteElement(radar);
    ti::SetRadarWorld(nullptr);
    ShutdownUI();
    UISetTimeSource(nullptr);
    TextManager::Destroy();
    BitmapManager::Destroy();
    eng::SetFileStreamManager(nullptr);
  }

  std::size_t Refresh() {
    radar->RefreshIcons(true);
    return radar->GetIcons().size();
  }
  // The reference: every unit's and object's map position, as the refresh computes them.
  float MapAll() {
    // Two floats for each position: 2 * (250 + 250 + 16384) = 33768. Main calls this once before
    // the benchmarks, so in the timed loop the size already fits and nothing is allocated.
    positions.resize(2u * (world.vehicles.size() + world.persons.size() + world.objects.size()));
    std::size_t k = 0;
    float mx = 0.0f, my = 0.0f;
    for (const ti::RadarVehicleFacts& v : world.vehicles) {
      radar->WorldToMap(v.x, v.y, mx, my);
      positions[k++] = mx;
      positions[k++] = my;
    }
    for (const ti::RadarPersonFacts& p : world.persons) {
      radar->WorldToMap(p.x, p.y, mx, my);
      positions[k++] = mx;
      positions[k++] = my;
    }
    for (const ti::RadarObjectFacts& o : world.objects) {
      radar->WorldToMap(o.x, o.y, mx, my);
      positions[k++] = mx;
      positions[k++] = my;
    }
    // After the loops k equals the vector's size, so this is the map y of the last object. At
    // least one position must exist, or k - 1 would wrap.
    return positions[k - 1];
  }
};

RadarBenchFixture& RadarBench() {
  static RadarBenchFixture fixture;
  return fixture;
}

void BM_RadarRefreshUnitsAndObjects(benchmark::State& state) {
  RadarBenchFixture& f = RadarBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.Refresh());
}
BENCHMARK(BM_RadarRefreshUnitsAndObjects);

void BM_RadarMapPositionsPlain(benchmark::State& state) {
  RadarBenchFixture& f = RadarBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.MapAll());
}
BENCHMARK(BM_RadarMapPositionsPlain);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  RadarBenchFixture& f = RadarBench();
  benchratio::Check(f.radar->IsLoaded() && f.radar->HasWorldBounds(), "the radar's layout loads and has bounds");
  const std::size_t icons = f.Refresh();
  const float last = f.MapAll();
  std::printf("%d units and %d objects: %zu icons (%d fires), the last object at map %.1f\n", kRadarBenchUnits,
              kRadarBenchObjects, icons, f.radar->CountIcons(ti::kRadarFire), static_cast<double>(last));
  // 16384 / 16 = 1024. The exact match shows that fires were neither merged with each other nor
  // pruned.
  benchratio::Check(icons > 0 && f.radar->CountIcons(ti::kRadarFire) == kRadarBenchObjects / 16,
                    "every burning object has its own fire icon");
  // Merged icons move to their closest unit, so the count may shift by a few; the fires stay.
  f.Refresh();
  benchratio::Check(f.radar->CountIcons(ti::kRadarFire) == kRadarBenchObjects / 16, "a second refresh keeps the fires");
  return benchratio::Run(argc, argv,
                         {{"radar refresh of 500 units and 16,384 objects vs their map positions",
                           "BM_RadarRefreshUnitsAndObjects", "BM_RadarMapPositionsPlain", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 0.0}});
}

}  // namespace radar_refresh_bench
