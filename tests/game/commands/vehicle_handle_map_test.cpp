// The default map's vehicles listed through a VehicleList, headless, with their type, service and
// free seats, one line each ("vehicle <prototype> type <t> service <s> free seats <n>").
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "game/commands/handle_list.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/commands/default_map_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using VehicleHandleMap = handlemap::DefaultMapFixture;

// The service a vehicle's handle reports.
std::string VehicleHandleService(const Vehicle& vehicle) {
  if (vehicle.IsFireBrigadeVehicle()) return "fire";
  if (vehicle.IsPoliceVehicle()) return "police";
  if (vehicle.IsMedicalVehicle()) return "medical";
  if (vehicle.IsTechnicalVehicle()) return "technical";
  return "civil";
}

TEST_F(VehicleHandleMap, TheDefaultMapsVehiclesListWithTypeServiceAndFreeSeats) {
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  VehicleList vehicles(static_cast<const char*>(nullptr));
  std::map<std::string, std::string> listed;
  int32_t lastId = -1;
  for (int32_t index = 0; index < vehicles.GetLength(); ++index) {
    const Vehicle* vehicle = vehicles.Get(index);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_TRUE(vehicle->IsValid());
    EXPECT_GT(vehicle->GetId(), lastId) << "identifier order";
    lastId = vehicle->GetId();
    const Prototype* prototype = vehicle->mVehicle->GetPrototype();
    const std::string file = prototype != nullptr ? prototype->mFileName.ToNarrow().GetText() : "(none)";
    const std::string line = "type " + std::to_string(vehicle->GetVehicleType()) + " service " +
                             VehicleHandleService(*vehicle) + " free seats " +
                             std::to_string(vehicle->GetFreePassengerSeats());
    std::printf("vehicle %s %s\n", file.c_str(), line.c_str());
    listed[file] = line;
  }
  // The map's fire engine has the vehicle type 7, the fire brigade's equipment truck (the tow
  // truck's type 4 would count as technical relief); the delivery car (27) and the plain civil
  // car (0) belong to no service.
  const std::map<std::string, std::string> expected = {
      {"mod:Prototypes/Vehicles/Fire/fireengine01.zqp", "type 7 service fire free seats 6"},
      {"mod:Prototypes/Vehicles/Civil/deliverycar01.zqp", "type 27 service civil free seats 1"},
      {"mod:Prototypes/Vehicles/Civil/civilcar01.zqp", "type 0 service civil free seats 3"}};
  EXPECT_EQ(listed, expected);
}

}  // namespace
