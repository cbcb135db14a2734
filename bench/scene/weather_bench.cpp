// One frame of the weather's particle steps at full intensity (rain, hail, snow and meteors over
// flat ground, the camera moving) against a plain loop writing as many streak vertices into an
// array in the same run. Target: a frame under 0.5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/flat_ground.h"
#include "bench/support/folder_main.h"
#include "baselib/rand15.h"
#include "game/scene/scene_grid.h"
#include "game/scene/weather.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace weather_bench {

namespace {

struct WeatherWorld {
  WeatherWorld() {
    BLSeedRand15(7);
    grid.SetRayCaster(&ground);
    wind.SetStrength(0.5f);
    wind.SetDirection(30.0f);
    rain.SetIntensity(1.0f);
    hail.SetIntensity(1.0f);
    snow.SetIntensity(1.0f);
    meteor.SetIntensity(1.0f);
    frame.frameTime = 1.0f / 30.0f;
    frame.grid = &grid;
    frame.wind = &wind;
    frame.cameraPosition = {0.0f, 0.0f, 1500.0f};
    Step();  // the first step scatters the particles
  }
  void Step() {
    frame.cameraPosition.x += 10.0f;
    rain.Update(frame);
    hail.Update(frame);
    meteor.Update(frame);
    snow.Update(frame);
  }
  int VertexCount() const {
    return 3 * (rain.GetMesh().GetPrimitiveCount() + hail.GetMesh().GetPrimitiveCount() +
                meteor.GetMesh().GetPrimitiveCount() + snow.GetMesh().GetPrimitiveCount());
  }

  benchsupport::FlatGround ground;
  SceneGrid grid;
  EWeatherWind wind;
  EWeatherRain rain;
  EWeatherHail hail;
  EWeatherMeteor meteor;
  EWeatherSnow snow;
  WeatherFrame frame;
};

void BM_WeatherFrame(benchmark::State& state) {
  WeatherWorld world;
  for (auto _ : state) {
    world.Step();
    benchmark::DoNotOptimize(world.rain.GetMesh().Streaks());
  }
  state.counters["vertices"] = world.VertexCount();
}
BENCHMARK(BM_WeatherFrame)->Unit(benchmark::kMicrosecond);

// Reference: as many streak vertices written into an array, with no arithmetic.
void BM_PlainStreakWrite(benchmark::State& state) {
  int count = 0;
  {
    WeatherWorld world;
    count = world.VertexCount();
  }
  std::vector<StreakVertex> out(static_cast<size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      out[static_cast<size_t>(i)] = StreakVertex{static_cast<float>(i), 0.0f, 0.0f, 0.0f, 1.0f, 255, 255, 255, 96};
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["vertices"] = count;
}
BENCHMARK(BM_PlainStreakWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  {
    WeatherWorld world;
    benchratio::Check(world.VertexCount() == 3 * (1000 + 400 + 20 + 1000), "every particle of the four effects is drawn");
  }
  return benchratio::Run(argc, argv, {
      {"weather frame / plain streak write", "BM_WeatherFrame", "BM_PlainStreakWrite", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 0.0},
  });
}

}  // namespace weather_bench
