// The world of the person and vehicle handle tests: the vehicle tests' world with the commands of
// the unit classes registered, persons and vehicles made from prototypes built in code (kept by
// the fixture), and the console lines since a mark.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/objects/object.h"
#include "tests/vehicles/vehicle_world.h"

namespace handleworld {

class World : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    // The commands of the classification that the person world does not register.
    static personworld::Command commands[] = {
        personworld::Command("GetShears"),  personworld::Command("Aim"),         personworld::Command("Shoot"),
        personworld::Command("Arrest"),     personworld::Command("ScoutHouse"),  personworld::Command("Repair"),
        personworld::Command("Use"),        personworld::Command("AttachFireHose"),
        personworld::Command("DriveAwayPerson")};
    (void)commands;
    EObject::RegisterClass();
  }

  // A person of a prototype made in code at the position.
  EPerson* AddPersonOf(const personworld::PrototypeTraits& traits, const eng::Vec3& at = {}) {
    prototypes_.push_back(personworld::MakePrototype(traits));
    return AddPerson(prototypes_.back().get(), at);
  }
  // A person of the role (a squad member of the department) offering the commands.
  EPerson* AddRole(int32_t role, int32_t department, std::vector<const char*> commands, const eng::Vec3& at = {},
                   std::vector<const char*> animations = {}) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    traits.squadType = department;
    traits.commands = std::move(commands);
    traits.animations = std::move(animations);
    return AddPersonOf(traits, at);
  }
  EPerson* AddSquad(int32_t department, std::vector<const char*> commands, const eng::Vec3& at = {},
                    std::vector<const char*> animations = {}) {
    return AddRole(PRT_SQUAD, department, std::move(commands), at, std::move(animations));
  }
  EPerson* AddCivilian(const eng::Vec3& at = {}) { return AddRole(PRT_CIVILIAN, 0, {}, at); }
  // A vehicle of the function type and name at the position.
  EVehicle* AddVehicleOfType(int32_t type, const eng::Vec3& at = {}, const char16_t* name = u"testcar") {
    vehiclePrototypes_.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(type)));
    EVehicle* vehicle = AddVehicle(vehiclePrototypes_.back().get(), at);
    vehicle->SetFunctionType(type);
    vehicle->SetName(name);
    return vehicle;
  }
  std::vector<std::string> LinesSince(size_t mark) {
    const auto& lines = console.Lines();
    return std::vector<std::string>(lines.begin() + static_cast<long>(mark), lines.end());
  }

  std::vector<std::unique_ptr<PersonPrototype>> prototypes_;
  std::vector<std::unique_ptr<VehiclePrototype>> vehiclePrototypes_;
};

inline std::string Bool(bool b) { return b ? "true" : "false"; }

}  // namespace handleworld
