// One picture of the drone's thermal camera (the view's clear, 50 persons and 20 vehicles drawn
// by the heat technique, the three post passes) beside the same view's clear alone, on the
// build tree's generated models. With a display (run it as
//   xvfb-run -a -s "-screen 0 1024x768x24" build/rel/bench/thermal_frame_bench
// ) the picture goes through the drawing device; without one the comparison shows the scene
// walks and the state the view keeps. Each iteration is one rendering frame of the view.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/filesystem.h"
#include "bench/support/drawing_device.h"
#include "bench/support/folder_main.h"
#include "engine/application.h"
#include "engine/filestream.h"
#include "engine/render/device.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "gui/hud/thermal_view.h"
#include "ui/render_view.h"
#include "ui/time.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace thermal_frame_bench {

namespace {

constexpr int kThermalBenchPersons = 50;
constexpr int kThermalBenchVehicles = 20;
constexpr float kThermalBenchWidth = 226.0f, kThermalBenchHeight = 170.0f;

// The scene under a filming drone, the thermal view and a plain view of the same size, with the
// drawing device while a display is there.
class ThermalBenchWorld {
 public:
  ThermalBenchWorld() {
    FSCreateCoreDevices();
    eng::SetFileStreamManager(&mFiles);
    // The shader libraries are found through the data directory.
    eng::AddDataDirectory(ZUN_UI_BENCH_MEDIA);
    mMedia = BLWString(ZUN_UI_BENCH_MEDIA "/");
    BLFileSystem::Mount(u"base:", mMedia.GetText());
    mDevice = benchdevice::OpenDrawingDevice(mApp, "thermal_frame_bench");
    UIRenderViewSetApplication(&mApp);
    BitmapManager::Create();
    UISetTimeSource(&mClock);
    mClock.Advance(1.0f / 30.0f);
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    mScene = std::make_unique<EScene>(false);
    mPersonPrototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"Civilian"), BLWString(u"c.zqp"));
    mVehiclePrototype = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"Police"), BLWString(u"p.zqp"));
    const std::shared_ptr<eng::Model> person = eng::LoadModel("base:Models/Persons/Civil/civilian01.MODEL");
    const std::shared_ptr<eng::Model> car = eng::LoadModel("base:Models/Vehicles/Police/police01.MODEL");
    mModels = person != nullptr && car != nullptr;
    // Persons on a ring and vehicles on a grid, all within the camera's range.
    for (int i = 0; i < kThermalBenchPersons; ++i) {
      auto* p = static_cast<EPerson*>(mScene->AddActor(new EPerson(mPersonPrototype.get()), false));
      p->mPosition = eng::Vec3{static_cast<float>(i % 10) * 40.0f - 180.0f, static_cast<float>(i / 10) * 40.0f - 80.0f, 0.0f};
      Borrow(*p, person);
    }
    for (int i = 0; i < kThermalBenchVehicles; ++i) {
      auto* v = static_cast<EVehicle*>(mScene->AddActor(new EVehicle(mVehiclePrototype.get()), false));
      v->mPosition = eng::Vec3{static_cast<float>(i % 5) * 120.0f - 240.0f, static_cast<float>(i / 5) * 120.0f - 180.0f, 0.0f};
      Borrow(*v, car);
    }
    auto* drone = static_cast<EVehicle*>(mScene->AddActor(new EVehicle(mVehiclePrototype.get()), false));
    drone->SetFunctionType(VT_SEKD);
    drone->mPosition = eng::Vec3{0.0f, 0.0f, 300.0f};
    if (auto* module = dynamic_cast<EVehicleFunctionSEKD*>(drone->GetFunction())) {
      module->mLaunched = true;
      module->mSearching = true;
    }
    for (UIRenderView* view : {static_cast<UIRenderView*>(&mThermal), &mPlain}) {
      view->SetRect(0.0f, 0.0f, kThermalBenchWidth, kThermalBenchHeight);
      view->PostLoad();
      view->WakeUp();
    }
    // A second of frames: the picture has faded in.
    for (int i = 0; i < 12; ++i) ThermalFrame();
  }
  ~ThermalBenchWorld() {
    for (EGenericObject* object : mBorrowed) object->mEntity = nullptr;
    mScene.reset();
    mEntities.clear();
    UISetTimeSource(nullptr);
    UIRenderViewSetApplication(nullptr);
    BitmapManager::Destroy();
    if (mDevice) eng::RenderDevice::Shutdown();
    if (mApp.IsInitialized()) mApp.DeInitEngine();
    BLFileSystem::Unmount(u"base:", mMedia.GetText());
    eng::SetFileStreamManager(nullptr);
    FSDestroyCoreDevices();
  }
  bool Ready() const { return mModels && mThermal.GetVisibility() >= 1.0f; }
  int DrawnPersons() const { return mThermal.GetDrawnPersons(); }
  int DrawnVehicles() const { return mThermal.GetDrawnVehicles(); }

  int ThermalFrame() {
    mThermal.RenderFrame(*mThermal.GetRenderContext());
    return mThermal.GetDrawnPersons() + mThermal.GetDrawnVehicles();
  }
  int ClearFrame() {
    mPlain.RenderFrame(*mPlain.GetRenderContext());
    return mPlain.GetRenderedFrames();
  }

 private:
  void Borrow(EGenericObject& object, const std::shared_ptr<eng::Model>& model) {
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(model);
    entity->SetPosition(object.mPosition);
    entity->SetVisibleBitmask(eng::kVisibleInMainView);
    object.mEntity = entity.get();
    mBorrowed.push_back(&object);
    mEntities.push_back(std::move(entity));
  }

  VVFileManager mFiles;
  BLWString mMedia;
  eng::Application mApp;
  bool mDevice = false;
  bool mModels = false;
  UIManualTimeSource mClock;
  std::unique_ptr<EScene> mScene;
  std::unique_ptr<PersonPrototype> mPersonPrototype;
  std::unique_ptr<VehiclePrototype> mVehiclePrototype;
  std::vector<std::unique_ptr<eng::ModelEntity>> mEntities;
  std::vector<EGenericObject*> mBorrowed;
  UIThermalView mThermal;
  UIRenderView mPlain;
};

ThermalBenchWorld& ThermalBench() {
  static ThermalBenchWorld world;
  return world;
}

void BM_ThermalFrame(benchmark::State& state) {
  ThermalBenchWorld& world = ThermalBench();
  for (auto _ : state) benchmark::DoNotOptimize(world.ThermalFrame());
}
BENCHMARK(BM_ThermalFrame);

void BM_ThermalViewClear(benchmark::State& state) {
  ThermalBenchWorld& world = ThermalBench();
  for (auto _ : state) benchmark::DoNotOptimize(world.ClearFrame());
}
BENCHMARK(BM_ThermalViewClear);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  ThermalBenchWorld& world = ThermalBench();
  benchratio::Check(world.Ready(), "the models load and the picture has faded in");
  world.ThermalFrame();
  benchratio::Check(world.DrawnPersons() == kThermalBenchPersons && world.DrawnVehicles() == kThermalBenchVehicles,
                    "every person and vehicle is drawn");
  return benchratio::Run(argc, argv,
                         {{"one thermal picture (50 persons, 20 vehicles) vs the view's clear", "BM_ThermalFrame",
                           "BM_ThermalViewClear", benchratio::Clock::kReal, benchratio::GoalKind::kAtMost, 0.0}});
}

}  // namespace thermal_frame_bench
