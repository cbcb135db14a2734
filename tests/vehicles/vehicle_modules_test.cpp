// The function modules: the factory's table of vehicle types, the fresh base module for a type
// without a class of its own, the factory while the scene copies an actor, vehicle numbers, the
// LFKF's animation cycle and the fire boat's wreck.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <utility>

#include "game/commands/command.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_dlk.h"
// Crane.
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/function_lf.h"
// Bridge layer and lighting vehicle.
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_rw.h"
// Decontamination, evacuation transport, hose-connector tanker.
#include "game/vehicles/function_dekon.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/function_transevac.h"
// Boat transporter, low loader and wheel loader.
#include "game/vehicles/function_rl.h"
#include "game/vehicles/function_tfmb.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

class VehicleModules : public vehicleworld::World {};

// The vehicle's module, or a module of type -1 for none (the checks then fail on the type).
const EVehicleFunction& Module(const EVehicle& vehicle) {
  static EVehicleFunction none(nullptr, -1);
  const EVehicleFunction* module = vehicle.GetFunction();
  return module != nullptr ? *module : none;
}

// The dynamic type of the vehicle's module (taken from a reference, so that typeid evaluates
// nothing).
const std::type_info& VehicleModuleType(const EVehicle& vehicle) {
  const EVehicleFunction& module = Module(vehicle);
  return typeid(module);
}

// A vehicle whose animations are recorded, and whose physics switch is counted.
class AnimatedVehicle : public EVehicle {
 public:
  using EVehicle::EVehicle;
  BLString GetPlayingAnimation() const override { return BLString(playing.c_str()); }
  bool IsPlayingAnimationDone() const override { return done; }
  void PlayAnimation(const char* name) override {
    playing = name;
    done = false;
    played.emplace_back(name);
  }
  void EnablePhysics() override { ++physicsOn; }
  std::string playing;
  bool done = false;
  std::vector<std::string> played;
  int physicsOn = 0;
};

TEST_F(VehicleModules, TheTypeTableHasFortyOneTypesAndEachGetsItsModule) {
  std::set<int32_t> ids;
  for (const VehicleTypeInfo& info : kVehicleTypes) {
    SCOPED_TRACE(info.id);
    EXPECT_TRUE(ids.insert(info.id).second);
    ASSERT_NE(info.label, nullptr);
    EXPECT_EQ(FindVehicleType(info.id), &info);
  }
  EXPECT_EQ(ids.size(), 41u);
  for (const auto& [id, label] : {std::pair<int32_t, const char*>{0, "No Squad Vehicle"}, {29, "TV Heli"},
                                   {201, "FireFigthers LFKF"}, {7, "FireFigthers RW"}}) {
    const VehicleTypeInfo* info = FindVehicleType(id);
    ASSERT_NE(info, nullptr) << id;
    EXPECT_STREQ(info->label, label);
  }
  EXPECT_EQ(FindVehicleType(19), nullptr);
  EXPECT_EQ(FindVehicleType(-5), nullptr);

  // Every id of the table, 19 and an unknown id: the module has the type; the types with a class
  // of their own (the fire boat, the LFKF, cannon vehicles, the turntable ladder, the helicopters)
  // have it, every other type the base module until its class exists.
  std::vector<int32_t> all(ids.begin(), ids.end());
  all.push_back(19);
  all.push_back(12345);
  for (int32_t id : all) {
    SCOPED_TRACE(id);
    EVehicle vehicle;
    vehicle.SetFunctionType(id);
    ASSERT_NE(vehicle.GetFunction(), nullptr);
    EXPECT_EQ(vehicle.GetFunctionType(), id);
    EXPECT_EQ(Module(vehicle).GetOwner(), &vehicle);
    const std::type_info& type = VehicleModuleType(vehicle);
    if (id == 12) {
      EXPECT_EQ(type, typeid(EVehicleFunctionFMB));
    } else if (id == 201) {
      EXPECT_EQ(type, typeid(EVehicleFunctionLFKF));
    } else if (id == 8) {
      EXPECT_EQ(type, typeid(EVehicleFunctionTLF));
    } else if (id == 10) {
      EXPECT_EQ(type, typeid(EVehicleFunctionFLB));
    } else if (id == 11) {
      EXPECT_EQ(type, typeid(EVehicleFunctionLPF));
    } else if (id == 18) {
      EXPECT_EQ(type, typeid(EVehicleFunctionWaW));
    } else if (id == 6) {
      EXPECT_EQ(type, typeid(EVehicleFunctionDLK));
    } else if (id == 16 || id == 22 || id == 29) {
      EXPECT_EQ(type, typeid(EVehicleFunctionHeli));
    } else if (id == 102) {
      EXPECT_EQ(type, typeid(EVehicleFunctionBH));
    } else if (id == 301) {
      EXPECT_EQ(type, typeid(EVehicleFunctionSEKHC));
      // --- Fire-fighting aircraft and drones ---
    } else if (id == VT_LF) {
      EXPECT_EQ(type, typeid(EVehicleFunctionLF));
    } else if (id == VT_SEKD) {
      EXPECT_EQ(type, typeid(EVehicleFunctionSEKD));
    } else if (id == VT_FWD) {
      EXPECT_EQ(type, typeid(EVehicleFunctionFWD));
    } else if (id == VT_TAXI) {
      EXPECT_EQ(type, typeid(EVehicleFunctionTaxi));
    } else if (id == VT_BUS) {
      EXPECT_EQ(type, typeid(EVehicleFunctionBus));
    } else if (id == VT_DRIVER_CAR) {
      EXPECT_EQ(type, typeid(EVehicleFunctionDriverCar));
      // Crane.
    } else if (id == VT_BKF) {
      EXPECT_EQ(type, typeid(EVehicleFunctionBKF));
      // Bridge layer and lighting vehicle.
    } else if (id == VT_BLF) {
      EXPECT_EQ(type, typeid(EVehicleFunctionBLF));
    } else if (id == VT_RW) {
      EXPECT_EQ(type, typeid(EVehicleFunctionRW));
      // Decontamination, evacuation transport, hose-connector tanker.
    } else if (id == VT_DEKON) {
      EXPECT_EQ(type, typeid(EVehicleFunctionDeKon));
    } else if (id == VT_TRANS_EVAC) {
      EXPECT_EQ(type, typeid(EVehicleFunctionTransEvac));
    } else if (id == VT_GTF) {
      EXPECT_EQ(type, typeid(EVehicleFunctionGTF));
      // Boat transporter, low loader and wheel loader.
    } else if (id == VT_TFMB) {
      EXPECT_EQ(type, typeid(EVehicleFunctionTFMB));
    } else if (id == VT_TRL) {
      EXPECT_EQ(type, typeid(EVehicleFunctionTRL));
    } else if (id == VT_RL) {
      EXPECT_EQ(type, typeid(EVehicleFunctionRL));
      // Getaway car.
    } else if (id == VT_GETAWAY_CAR) {
      EXPECT_EQ(type, typeid(EVehicleFunctionGetawayCar));
    } else {
      EXPECT_EQ(type, typeid(EVehicleFunction));
    }
  }
}

TEST_F(VehicleModules, TheCurrentTypeChangesNothingAndATypeWithoutClassGetsAFreshBaseModule) {
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(12).LightTypes(std::vector<int32_t>{2}));
  EVehicle vehicle(prototype.get());
  ASSERT_NE(dynamic_cast<EVehicleFunctionFMB*>(vehicle.GetFunction()), nullptr);
  ASSERT_TRUE(vehicle.IsBlueLightOn());
  // The same type: not even the lights are switched.
  vehicle.SetBlueLights(false);
  const EVehicleFunction* before = vehicle.GetFunction();
  vehicle.SetFunctionType(12);
  EXPECT_EQ(vehicle.GetFunction(), before);
  EXPECT_FALSE(vehicle.IsBlueLightOn());
  // Type 14 has no class: the fire boat's module does not go on under type 14 (it would write
  // a fire-boat record that a reader installing a base module for 14 misreads).
  vehicle.SetFunctionType(14);
  EXPECT_EQ(vehicle.GetFunctionType(), 14);
  EXPECT_EQ(VehicleModuleType(vehicle), typeid(EVehicleFunction));
  EXPECT_TRUE(vehicle.IsBlueLightOn());
  EXPECT_TRUE(vehicle.IsControllable());
}

TEST_F(VehicleModules, TheTvHelicopterShowsBlueLightsButIsNotControllable) {
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(25).LightTypes(std::vector<int32_t>{2, 3}));
  EVehicle vehicle(prototype.get());
  EXPECT_FALSE(vehicle.IsBlueLightOn());
  EXPECT_TRUE(vehicle.mParking);
  vehicle.SetFunctionType(29);
  EXPECT_TRUE(vehicle.IsBlueLightOn());
  EXPECT_FALSE(vehicle.mParking);
  EXPECT_FALSE(vehicle.IsControllable());
}

TEST_F(VehicleModules, SquadVehiclesGetANumberOnceAndNothingWhileTheSceneCopiesAnActor) {
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(0).LightTypes(std::vector<int32_t>{2}));
  EVehicle vehicle(prototype.get());
  EXPECT_EQ(numbers.given, 0);
  vehicle.SetFunctionType(24);
  EXPECT_EQ(vehicle.GetNumber(), 1);
  vehicle.SetFunctionType(6);
  EXPECT_EQ(vehicle.GetNumber(), 1);
  EXPECT_EQ(numbers.given, 1);

  EVehicle copy(prototype.get());
  scene->mMakingShadow = true;
  copy.SetFunctionType(12);
  scene->mMakingShadow = false;
  EXPECT_EQ(VehicleModuleType(copy), typeid(EVehicleFunctionFMB));
  EXPECT_FALSE(copy.IsBlueLightOn());
  EXPECT_TRUE(copy.mParking);
  EXPECT_FALSE(copy.IsControllable());
  EXPECT_EQ(copy.GetNumber(), -1);
  EXPECT_EQ(numbers.given, 1);
}

TEST_F(VehicleModules, TheLfkfRaisesIdlesAndLowersWhenItMayMove) {
  static personworld::Command moveTo("MoveTo");
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(201).Commands(std::vector<const char*>{"MoveTo"}));
  auto* vehicle = new AnimatedVehicle(prototype.get());
  scene->AddActor(vehicle, false);
  EVehicleFunction* module = vehicle->GetFunction();
  ASSERT_NE(module, nullptr);
  ASSERT_NE(dynamic_cast<EVehicleFunctionLFKF*>(module), nullptr);
  vehicle->playing = "up";
  vehicle->EnableCommand("MoveTo", false);
  module->Update();
  EXPECT_TRUE(vehicle->played.empty());  // "up" still plays
  vehicle->done = true;
  Tick();
  EXPECT_EQ(vehicle->played, std::vector<std::string>{"idle"});
  Tick();
  EXPECT_EQ(vehicle->played.size(), 1u);  // idles while it may not move
  vehicle->EnableCommand("MoveTo", true);
  Tick();
  EXPECT_EQ(vehicle->played, (std::vector<std::string>{"idle", "down"}));
  // A wreck's module does nothing.
  vehicle->playing = "idle";
  vehicle->mWreck = true;
  module->Update();
  EXPECT_EQ(vehicle->played.size(), 2u);
}

TEST_F(VehicleModules, TheFireBoatsWreckSwitchesPhysicsOnAndForgetsItsAttachedObjects) {
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(12));
  AnimatedVehicle vehicle(prototype.get());
  auto* boat = dynamic_cast<EVehicleFunctionFMB*>(vehicle.GetFunction());
  ASSERT_NE(boat, nullptr);
  EXPECT_FALSE(boat->mFlag);
  EVehicle carried;
  boat->mAttachedObjects.push_back(&carried);
  boat->OnWrecked();
  EXPECT_EQ(vehicle.physicsOn, 1);
  EXPECT_TRUE(boat->mAttachedObjects.empty());
}

}  // namespace
