// One frame of the unit info bar following the selection by itself (zq_poll_selinfo on: the bar
// rebuilds what it shows from the selected vehicle, then refreshes its state) beside the same
// frame with polling off (the state refresh alone), both on an ambulance with all twelve
// passenger and twelve transport seats taken, selected in a scene without a map. No goal: the
// pair shows what the polling costs a frame.
#include <memory>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/filesystem.h"
#include "bench/support/folder_main.h"
#include "engine/filestream.h"
#include "game/actions/action_registry.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/unit_info_bar.h"
#include "ui/manager.h"
#include "ui/time.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace infobar_poll_bench {

namespace {

// Members are destroyed only after the destructor's body has run, so the file manager, clock and
// host, registered below by address, still exist while that body unregisters them.
struct InfoBarBenchFixture {
  VVFileManager files;
  UIManualTimeSource clock;
  SessionHost host;
  Game* game = nullptr;
  // Both prototypes reach the actors as raw pointers. Declared before the scene and not reset by
  // hand, they outlive the vehicle and persons made from them.
  std::unique_ptr<PersonPrototype> person;
  std::unique_ptr<VehiclePrototype> ambulance;
  std::unique_ptr<EScene> scene;
  EVehicle* vehicle = nullptr;
  bool ready = false;

  InfoBarBenchFixture() {
    FSCreateCoreDevices();
    eng::SetFileStreamManager(&files);
    BLFileSystem::Mount(u"base:", BLWString(ZUN_UI_BENCH_MEDIA "/").GetText());
    BLFileSystem::Mount(u"mod:", BLWString(ZUN_UI_BENCH_MEDIA "/").GetText());
    BitmapManager::Create();
    TextManager::Create();
    UISetTimeSource(&clock);
    TRVInterface::InitElementTypes();
    SetSessionHost(&host);
    game = new Game();
    game->SetSessionKind(session_kind::kSinglePlayer);
    game->SetMission(new EMission());
    EFireObject::RegisterClass();
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    EnsureActionClassesRegistered();
    const bool hud = TRVInterface::CreateIngameGui();
    TRVInterface::StartFreeplayHud();
    person = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"Paramedics"), BLWString(u"p.zqp"));
    person->mRole = 2;
    person->mMaterial = "Person";
    ambulance = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"RTW"), BLWString(u"rtw.zqp"));
    ambulance->mMaterial = "Car";
    scene = std::make_unique<EScene>(false);
    vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(ambulance.get()), false));
    vehicle->SetFunctionType(VT_LF);
    vehicle->SetPassengerCapacity(CTrvInfos::kSeats, false);
    vehicle->SetTransportCapacity(CTrvInfos::kSeats, false);
    vehicle->mPlayerUnit = true;
    // The first half of the persons ride as passengers, the second half as transported. With
    // kSeats at 12 the loop runs 24 times: k = 11 takes the last passenger seat, k = 12 the first
    // transport seat.
    for (int k = 0; k < 2 * CTrvInfos::kSeats; ++k) {
      auto* seated = static_cast<EPerson*>(scene->AddActor(new EPerson(person.get()), false));
      seated->mClassified = true;
      if (k < CTrvInfos::kSeats)
        vehicle->AddPassenger(seated);
      else
        vehicle->AddTransported(seated);
    }
    scene->Select(vehicle, false);
    // Gives the bar its vehicle directly, so a frame without polling does not depend on an earlier
    // polled one. If the HUD was not made, the null test lets the constructor finish with ready
    // false.
    if (TRVInterface::gInfos != nullptr) TRVInterface::gInfos->SetObject(vehicle, true);
    // A person who got no seat shows up here as a count below kSeats, so the check in main catches
    // a partly filled vehicle.
    ready = hud && TRVInterface::gInfos != nullptr && vehicle->GetPassengerCount() == CTrvInfos::kSeats &&
            vehicle->GetTransportedCount() == CTrvInfos::kSeats;
  }
  ~InfoBarBenchFixture() {
    // Frame leaves this program-wide switch as its last caller set it, so it is turned on again
    // here.
    zq_poll_selinfo.SetBool(true);
    TRVInterface::Shutdown();
    // Reset by hand because the member's own destructor would run only after this body, when the
    // game, the session host and the managers are already gone.
    scene.reset();
    delete game;
    SetSessionHost(nullptr);
    UISetTimeSource(nullptr);
    TextManager::Destroy();
    BitmapManager::Destroy();
    eng::SetFileStreamManager(nullptr);
  }

  // The switch is set on each call, so the two benchmarks can share the fixture in any order and
  // both pay for setting it. gInfos must not be null, which ready covers. The returned id gives
  // the benchmarks a result to keep and main an object to check.
  int Frame(bool polling) {
    zq_poll_selinfo.SetBool(polling);
    clock.Advance(1.0f / 60.0f);
    TRVInterface::gInfos->Update();
    return TRVInterface::gInfos->GetObjectId();
  }
};

// Built on the first call, which main makes before the benchmarks run, so the setup stays out of
// the timings.
InfoBarBenchFixture& InfoBarBench() {
  static InfoBarBenchFixture fixture;
  return fixture;
}

void BM_InfoBarPolling(benchmark::State& state) {
  InfoBarBenchFixture& f = InfoBarBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.Frame(true));
}
BENCHMARK(BM_InfoBarPolling);

void BM_InfoBarStill(benchmark::State& state) {
  InfoBarBenchFixture& f = InfoBarBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.Frame(false));
}
BENCHMARK(BM_InfoBarStill);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  InfoBarBenchFixture& f = InfoBarBench();
  benchratio::Check(f.ready, "the info bar shows a full ambulance");
  // A bar that polling had emptied or moved to another object would return a different id.
  benchratio::Check(f.Frame(true) == f.vehicle->GetId(), "polling shows the selected ambulance");
  return benchratio::Run(argc, argv,
                         {{"one frame: info bar polling a full vehicle vs the state refresh alone", "BM_InfoBarPolling",
                           "BM_InfoBarStill", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0}});
}

}  // namespace infobar_poll_bench
