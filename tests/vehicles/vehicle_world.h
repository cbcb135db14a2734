// The vehicle tests' world: the persons' test world (one scene over flat ground, a stepping game
// session, a recording mission) with the vehicle class registered, a mission that also records
// the transport hook with the vehicle's seats as it saw them, a session that answers the unit
// catalogue, a recording numbering, and vehicle prototypes made in code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/objects/vehicle_prototype.h"
#include "game/scene/light_description.h"
#include "game/vehicles/vehicle.h"
#include "net/netarchive.h"
#include "tests/persons/person_world.h"

namespace vehicleworld {

class Mission : public personworld::Mission {
 public:
  void OnPersonTransported(EGenericObject* vehicle, EPerson* person) override {
    auto* seated = dynamic_cast<EVehicle*>(vehicle);
    transported.push_back({person != nullptr ? person->GetId() : -1,
                           seated != nullptr ? seated->GetTransportedCount() : -1});
  }
  struct Transport {
    int32_t person;
    int32_t seatedBefore;  // the vehicle's transported count the hook saw
  };
  std::vector<Transport> transported;
};

class Session : public personworld::Session {
 public:
  bool IsFreeplayStyle() const override { return freeplay; }
  bool IsNetworkClient() const override { return networkClient; }
  bool FindUnitSpeed(const BLString& name, float& speed) const override {
    auto found = unitSpeeds.find(name.GetText() != nullptr ? name.GetText() : "");
    if (found == unitSpeeds.end()) return false;
    speed = found->second;
    return true;
  }
  bool freeplay = false;
  bool networkClient = false;  // this machine plays as a multiplayer client
  std::map<std::string, float> unitSpeeds;
};

// Counts the numbers asked for and hands out 1, 2, 3...
class Numbers : public VehicleNumbers {
 public:
  bool Assign(EVehicle& vehicle) override {
    vehicle.SetNumber(++given);
    return true;
  }
  int given = 0;
};

// What a vehicle prototype made in code has.
struct VehicleTraits {
  int32_t taskType = 0;
  int32_t passengers = 0;
  int32_t transports = 0;
  float resistanceShot = 0.0f;
  float smokeLevelDuration = 2.5f;
  std::vector<int32_t> lightTypes;  // one light of each type
  std::vector<const char*> commands;
  const char16_t* name = u"testcar";

  VehicleTraits& TaskType(int32_t value) { taskType = value; return *this; }
  VehicleTraits& Passengers(int32_t value) { passengers = value; return *this; }
  VehicleTraits& Transports(int32_t value) { transports = value; return *this; }
  VehicleTraits& ResistanceShot(float value) { resistanceShot = value; return *this; }
  VehicleTraits& LightTypes(std::vector<int32_t> value) { lightTypes = std::move(value); return *this; }
  VehicleTraits& Commands(std::vector<const char*> value) { commands = std::move(value); return *this; }
  VehicleTraits& Name(const char16_t* value) { name = value; return *this; }
};

// A written message's bit count followed by its bytes, so that two messages compare exactly.
inline std::vector<uint8_t> MessageBits(const BLNetArchive& message) {
  const uint32_t bits = message.GetStream().GetBitLength();
  std::vector<uint8_t> out{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                           static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  std::vector<uint8_t> bytes((bits + 7) / 8 + 1);
  const int copied = message.CopyBytes(bytes.data(), static_cast<int>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.begin() + copied);
  return out;
}

inline std::unique_ptr<VehiclePrototype> MakeVehiclePrototype(const VehicleTraits& traits) {
  auto prototype = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(traits.name),
                                                      BLWString(u"testcar.zqp"));
  prototype->mTaskType = traits.taskType;
  prototype->mNumPassengers = traits.passengers;
  prototype->mNumTransports = traits.transports;
  prototype->mResistanceShot = traits.resistanceShot;
  prototype->mSmokeLevelDuration = traits.smokeLevelDuration;
  prototype->mMaterial = "Car";
  int32_t id = 1;
  for (int32_t type : traits.lightTypes) {
    auto* light = new PrototypeLight();
    light->id = id++;
    light->lightType = type;
    prototype->mLights.push_back(light);
  }
  for (const char* command : traits.commands) prototype->mCommands.emplace_back(command);
  return prototype;
}

class World : public personworld::World {
 protected:
  void SetUp() override {
    personworld::World::SetUp();
    SetSceneGameSession(&vehicleSession);
    vehicleSession.mission = &vehicleMission;
    SetVehicleNumbers(&numbers);
    EVehicle::RegisterClass();
  }
  void TearDown() override {
    scene.reset();
    SetVehicleNumbers(nullptr);
    personworld::World::TearDown();
  }
  // A vehicle of the prototype (or none) added to the scene at the position.
  EVehicle* AddVehicle(Prototype* prototype, const eng::Vec3& position = {}, float halfSize = 100.0f) {
    auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(prototype), false));
    vehicle->mPosition = position;
    vehicle->SetBounds({position.x, position.y, position.z, 1.0f}, halfSize, halfSize, 0.0f);
    scene->mGrid.RemoveObject(vehicle, true);
    vehicle->SetBox(position - eng::Vec3{halfSize, halfSize, halfSize},
                    position + eng::Vec3{halfSize, halfSize, halfSize});
    scene->mGrid.AddObject(vehicle);
    return vehicle;
  }

  Session vehicleSession;
  Mission vehicleMission;
  Numbers numbers;
};

}  // namespace vehicleworld
