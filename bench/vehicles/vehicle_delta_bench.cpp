// The network deltas of 500 vehicles: each round changes every vehicle's energy (every fifth one
// by more than 50, the others by a little) and moves its smoke level, rates each vehicle against
// its shadow copy and writes the delta of each one that asks to be sent, into one network
// archive. The reference writes the full archive record of the same vehicles in the same round,
// which is what sending whole vehicles would cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/scene/record_versions.h"
#include "game/vehicles/vehicle.h"
#include "net/netarchive.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace vehicle_delta_bench {

namespace {

constexpr int kVehicles = 500;

struct Vehicles {
  std::vector<std::unique_ptr<EVehicle>> vehicles;
  std::vector<std::unique_ptr<EVehicle>> shadows;
};

Vehicles& Shared() {
  static Vehicles all = [] {
    Vehicles made;
    for (int i = 0; i < kVehicles; ++i) {
      made.vehicles.push_back(std::make_unique<EVehicle>());
      made.shadows.push_back(std::make_unique<EVehicle>());
      EVehicle& vehicle = *made.vehicles.back();
      vehicle.mID = i + 1;
      vehicle.mPosition = {static_cast<float>(i) * 10.0f, 0.0f, 0.0f};
      vehicle.SetPassengerCapacity(4, true);
      vehicle.SetTransportCapacity(2, true);
      vehicle.mPassengers = {i + 1000, 0, 0, 0};
      vehicle.mNetShadow = made.shadows.back().get();
      BLNetArchive first;
      vehicle.WriteDelta(first, DM_WRITE);
    }
    return made;
  }();
  return all;
}

void Change(EVehicle& vehicle, int index) {
  vehicle.mEnergy += index % 5 == 0 ? 60.0f : 1.0f;
  if (vehicle.mEnergy > 4000.0f) vehicle.mEnergy = 0.0f;
  vehicle.mSmokeLevel += 0.2f;
  if (vehicle.mSmokeLevel > 10.0f) vehicle.mSmokeLevel = 0.0f;
}

// One round of the delta pass; answers how many vehicles were sent.
int DeltaRound(Vehicles& all, BLNetArchive& out) {
  int sent = 0;
  for (int i = 0; i < kVehicles; ++i) {
    EVehicle& vehicle = *all.vehicles[static_cast<size_t>(i)];
    Change(vehicle, i);
    BLNetArchive none;
    if (vehicle.WriteDelta(none, DM_ASK) > 0) {
      ++sent;
      vehicle.WriteDelta(out, DM_WRITE);
    }
  }
  return sent;
}

int ArchiveRound(Vehicles& all, BLNetArchive& out) {
  int written = 0;
  for (int i = 0; i < kVehicles; ++i) {
    EVehicle& vehicle = *all.vehicles[static_cast<size_t>(i)];
    Change(vehicle, i);
    if (vehicle.SerializeTo(out)) ++written;
  }
  return written;
}

void BM_VehicleDeltas(benchmark::State& state) {
  Vehicles& all = Shared();
  for (auto _ : state) {
    BLNetArchive out;
    benchmark::DoNotOptimize(DeltaRound(all, out));
  }
}
BENCHMARK(BM_VehicleDeltas);

void BM_VehicleArchive(benchmark::State& state) {
  Vehicles& all = Shared();
  for (auto _ : state) {
    BLNetArchive out;
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    benchmark::DoNotOptimize(ArchiveRound(all, out));
  }
}
BENCHMARK(BM_VehicleArchive);

// Every vehicle changed its energy, so every one is sent; each delta is shorter than the
// vehicle's full record.
bool SameWork() {
  Vehicles& all = Shared();
  BLNetArchive delta;
  BLNetArchive full;
  full.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
  const int sent = DeltaRound(all, delta);
  const int written = ArchiveRound(all, full);
  return sent == kVehicles && written == kVehicles &&
         delta.GetStream().GetBitLength() < full.GetStream().GetBitLength();
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameWork(), "every vehicle sends a delta, shorter than its full record");
  return benchratio::Run(argc, argv,
                         {{"vehicle deltas vs full archive (500 vehicles)", "BM_VehicleDeltas", "BM_VehicleArchive",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.0}});
}

}  // namespace vehicle_delta_bench
