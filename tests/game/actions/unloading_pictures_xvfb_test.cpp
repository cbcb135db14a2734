// Unloading from the bundled prototypes in a window on a virtual display (ctest starts this
// program under zun_xvfb_run), each picture checked by its pixels and saved beside the test's
// build folder:
// - "transevac_areas.png": the evacuation transport has put the first four of its seven units in
//   the map's four vehicle areas at once; the other three wait inside for the door.
// - "dive_buoy.png": a diver has dived over a car in a diving zone; the red buoy floats above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/actions/unloading_actions.h"
#include "game/actors/virtual_object.h"
#include "game/objects/object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_transevac.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kUnloadWidth = 640;
constexpr int kUnloadHeight = 400;

class UnloadingPicturesWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-unloading-pictures", kUnloadWidth, kUnloadHeight));
    EVehicle::RegisterClass();
    EPerson::RegisterClass();
    EObject::RegisterClass();
    VirtualObject::RegisterClass();
    // The zones read their terrain values from the data's terrain classes.
    if (TerrainClassRegistry::Get() == nullptr) {
      ownsTerrainClasses_ = true;
      TerrainClassRegistry* registry = TerrainClassRegistry::Create();
      ASSERT_NE(registry, nullptr);
      ASSERT_TRUE(registry->Load());
    }
  }
  void TearDown() override {
    StopSceneWindow();
    if (ownsTerrainClasses_) TerrainClassRegistry::Destroy();
  }

  // A zone of the terrain class over the square of the size round the point, from `bottom` up by
  // `height`, with the name.
  VirtualObject* Zone(const char* name, const char* terrain, float x, float y, float size, float bottom, float height) {
    auto* zone = static_cast<VirtualObject*>(scene_->AddActor(new VirtualObject(), false));
    zone->AddTerrainClass(terrain);
    zone->SetName(BLString(name).ToWide());
    zone->mPolygon->mRecordUndo = false;
    const float half = size * 0.5f;
    for (const eng::Vec3& p : {eng::Vec3{x - half, y - half, bottom}, eng::Vec3{x + half, y - half, bottom},
                               eng::Vec3{x + half, y + half, bottom}, eng::Vec3{x - half, y + half, bottom}})
      zone->mPolygon->AddPoint(p, false);
    zone->mHeight = height;
    zone->Refresh();
    return zone;
  }

  static std::string SaveUnloadingPicture(const eng::Image& picture, const char* name) {
    const std::string file = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(picture.SavePng(file));
    return "see " + file;
  }

  bool ownsTerrainClasses_ = false;
};

TEST_F(UnloadingPicturesWindow, TheTransportPutsItsFirstUnitsInTheirAreas) {
  auto* transport = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Ambulance/transevac01.zqp", {0.0f, -600.0f, 0.0f});
  ASSERT_NE(transport, nullptr);
  if (transport == nullptr) return;
  auto* module = dynamic_cast<EVehicleFunctionTransEvac*>(transport->GetFunction());
  ASSERT_NE(module, nullptr);
  if (module == nullptr) return;
  module->OnInstall();
  // The four vehicle areas in a row behind the transport.
  const struct {
    const char* area;
    float x;
    const char* vehicle;
  } areas[] = {{"area_vehicle_amb", -1050.0f, "mod:Prototypes/Vehicles/Ambulance/rtw.zqp"},
               {"area_vehicle_pol", -350.0f, "mod:Prototypes/Vehicles/Police/police01.zqp"},
               {"area_vehicle_tec", 350.0f, "mod:Prototypes/Vehicles/TEC/asf.zqp"},
               {"area_vehicle_fir", 1050.0f, "mod:Prototypes/Vehicles/Fire/dekon01.zqp"}};
  constexpr float kAreaY = 700.0f;
  constexpr float kAreaSize = 600.0f;
  for (const auto& area : areas) Zone(area.area, "Open ground", area.x, kAreaY, kAreaSize, -100.0f, 300.0f);
  std::vector<EVehicle*> vehicles;
  for (const auto& area : areas) {
    auto* vehicle = PlaceNew<EVehicle>(area.vehicle, {0.0f, -600.0f, 0.0f});
    ASSERT_NE(vehicle, nullptr);
    if (vehicle == nullptr) return;
    ASSERT_TRUE(module->AddVehicle(vehicle));
    vehicles.push_back(vehicle);
  }
  // Three more wait for the door: a tanker and two squad members.
  auto* tanker = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/TEC/rl01.zqp", {0.0f, -600.0f, 0.0f});
  ASSERT_NE(tanker, nullptr);
  if (tanker == nullptr) return;
  ASSERT_TRUE(module->AddVehicle(tanker));
  for (const char* file : {"mod:Prototypes/Persons/Squad/ff01.zqp", "mod:Prototypes/Persons/Squad/doctor01.zqp"}) {
    auto* person = PlaceNew<EPerson>(file, {0.0f, -600.0f, 0.0f});
    ASSERT_NE(person, nullptr);
    if (person == nullptr) return;
    ASSERT_TRUE(module->AddPerson(person));
  }
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -2600, 2400}, {0, 300, 0}));
  const eng::Image loaded = DrawScene(0.0f);

  ASSERT_NE(transport->PushActionUnloadTransEvac(APM_APPEND), nullptr);
  transport->TickActions();
  EXPECT_EQ(module->CountVehicles(), 1);
  EXPECT_EQ(module->CountPersons(), 2);
  const eng::Image unloaded = DrawScene(0.05f);
  const std::string see = SaveUnloadingPicture(unloaded, "transevac_areas.png");
  for (size_t k = 0; k < vehicles.size(); ++k) {
    SCOPED_TRACE(areas[k].area);
    EVehicle& vehicle = *vehicles[k];
    EXPECT_FALSE(vehicle.IsHidden());
    EXPECT_NEAR(vehicle.mPosition.x, areas[k].x, kAreaSize * 0.5f) << see;
    EXPECT_NEAR(vehicle.mPosition.y, kAreaY, kAreaSize * 0.5f) << see;
    // The vehicle shows where it stands, and faces away from the transport's front.
    EXPECT_GT(ChangedAround(loaded, unloaded, vehicle.mPosition + eng::Vec3{0.0f, 0.0f, 100.0f}, 6), 30) << see;
    EXPECT_LT(vehicle.mRotation.m[0], -0.9f) << see;
  }
  EXPECT_TRUE(tanker->IsHidden());
}

TEST_F(UnloadingPicturesWindow, TheDiverLeavesABuoyAboveTheSunkenCar) {
  Zone("divingzone", "Diver", 0.0f, 0.0f, 1200.0f, -300.0f, 600.0f);
  auto* car = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Civil/car01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(car, nullptr);
  if (car == nullptr) return;
  // The zone finds what lies in it through the scene's grid, where a map's vehicles are filed.
  if (!scene_->mGrid.ContainsObject(car)) scene_->mGrid.AddObject(car);
  auto* diver = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/diver01.zqp", {300.0f, -250.0f, 0.0f});
  ASSERT_NE(diver, nullptr);
  if (diver == nullptr) return;
  diver->SetRole(PRT_SQUAD, true);
  diver->mInWater = true;
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -900, 700}, {0, 0, 120}));
  const eng::Image before = DrawScene(0.0f);

  auto* dive = dynamic_cast<EActionDive*>(diver->PushActionDive(APM_APPEND, 0.5f));
  ASSERT_NE(dive, nullptr);
  // Going down throws up the water splash of the bundled emitters.
  diver->TickActions();
  EXPECT_EQ(dive->GetState(), 1);
  EXPECT_TRUE(dive->HasEffect());
  for (int tick = 0; tick < 400 && diver->HasActions(); ++tick) {
    diver->TickActions();
    diver->FinishAnimations();
  }
  EXPECT_FALSE(diver->HasActions());
  EXPECT_FALSE(diver->IsHidden());
  auto* buoy = dynamic_cast<EGenericObject*>(scene_->FindObjectByName(unloading::kBuoyName));
  ASSERT_NE(buoy, nullptr);
  if (buoy == nullptr) return;
  EXPECT_TRUE(car->HasFlag(OF_RECOVERABLE));
  const eng::Image marked = DrawScene(0.05f);
  const std::string see = SaveUnloadingPicture(marked, "dive_buoy.png");
  EXPECT_NEAR(buoy->mPosition.x, (car->GetBoxMin().x + car->GetBoxMax().x) * 0.5f, 1.0f) << see;
  EXPECT_NEAR(buoy->mPosition.y, (car->GetBoxMin().y + car->GetBoxMax().y) * 0.5f, 1.0f) << see;
  EXPECT_GE(buoy->mPosition.z, car->GetBoxMax().z) << see;
  // The red float shows above the car.
  EXPECT_GT(ChangedAround(before, marked, buoy->mPosition + eng::Vec3{0.0f, 0.0f, 40.0f}, 4), 20) << see;
}

}  // namespace
