// The command tests' world: what the tests of the unit commands share. `commandworld::Orders` reads a
// unit's action list and gives a command as the session issues it (the target test, then the
// pushes); `commandworld::Scene` is the vehicle tests' world with the command registry, the object,
// house and action classes registered, a door part for enterable houses made in code, and the
// persons, vehicles and houses a test adds (their actions cleared before the scene goes, so that
// no action outlives its target's prototype); `commandworld::RowsConsole` catches the missing
// button pictures of rows made without an installation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "baselib/console.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/find_path.h"
#include "game/actions/move_action.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "tests/support/recording_console.h"
#include "tests/vehicles/vehicle_world.h"

namespace commandworld {

using ActionNames = std::vector<std::string>;

// What a command test asks of a unit's action list, and the command given as the session gives
// it. A base of the tests' fixtures, so that the fixtures' own helpers of the same name win.
class Orders {
 protected:
  // The names of the unit's actions in list order.
  static ActionNames NamesOf(const EGenericObject& unit) {
    ActionNames names;
    const EActionList& list = unit.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index)
      if (const EAction* action = list.GetAt(index)) names.emplace_back(action->GetName());
    return names;
  }
  static bool Has(const ActionNames& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // The unit's first action of the class, or null.
  template <class A>
  static A* First(const EGenericObject& unit) {
    const EActionList& list = unit.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index)
      if (auto* action = dynamic_cast<A*>(list.GetAt(index))) return action;
    return nullptr;
  }
  // Every action of the class on the unit, in list order.
  template <class A>
  static std::vector<A*> AllOf(const EGenericObject& unit) {
    std::vector<A*> found;
    const EActionList& list = unit.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index)
      if (auto* action = dynamic_cast<A*>(list.GetAt(index))) found.push_back(action);
    return found;
  }
  // The approach kind of the unit's first walk to an object (-1 without one).
  static int ApproachKindOf(const EGenericObject& unit) {
    const auto* walk = First<EActionFindPath>(unit);
    return walk != nullptr && walk->GetGoalObjectId() > 0 ? static_cast<int>(walk->GetApproachMode()) : -1;
  }
  // Where the unit's first walk goes: its goal, or the move's target; false without a walk.
  static bool WalkGoal(const EGenericObject& unit, eng::Vec3& goal) {
    if (const auto* walk = First<EActionFindPath>(unit)) {
      goal = eng::Xyz(walk->GetGoal());
      return true;
    }
    if (const auto* move = First<EActionMove>(unit)) {
      goal = eng::Xyz(move->GetTarget());
      return true;
    }
    return false;
  }
  static ECommand& Command(const char* name) { return *ECommandRegistry::Find(name); }
  static bool Check(const char* name, EGenericObject* caller, EGenericObject* target) {
    return Command(name).CheckTargetFiltered(caller, target, 0);
  }
  // The target test and then the pushes, as the session issues a command.
  static bool Give(const char* name, EGenericObject* caller, EGenericObject* target) {
    if (!Check(name, caller, target)) return false;
    Command(name).PushActionsDispatch(caller, target, 0);
    return true;
  }
};

// The rows made without an installation report their missing pictures to a console of their own.
class RowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = BLGetConsole();
    BLSetConsole(&console_);
  }
  void TearDown() override { BLSetConsole(previous_); }
  testsupport::RecordingConsole console_;
  BLConsole* previous_ = nullptr;
};

// The prototype of an enterable house a test makes, and how it is made.
struct HouseOptions {
  const char16_t* name = u"Upper";
  const char16_t* file = u"mod:Prototypes/OpenHouses/upper.zqp";
  bool asTheMapMakesIt = false;
};
inline constexpr HouseOptions kUpperHouse{};
inline constexpr HouseOptions kShopHouse{u"Shop", u"mod:Prototypes/OpenHouses/shop.zqp", false};

class Scene : public vehicleworld::World, public Orders {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    registry = std::make_unique<ECommandRegistry>();
    ECommandRegistry::CreateAllCommands();
    EObject::RegisterClass();
    EOpenHouse::RegisterClass();
    EnsureActionClassesRegistered();
    doorPart = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
    SetCursorPosition({0.0f, 0.0f, 0.0f, 1.0f});
  }
  void TearDown() override {
    ReleaseScene();
    vehicleworld::World::TearDown();
  }
  // Clears the units' actions, then drops the scene and the command registry; a fixture that
  // must undo its own set-up after the scene and before the world calls it first.
  void ReleaseScene() {
    for (EGenericObject* unit : made) unit->ClearActions();
    made.clear();
    scene.reset();
    registry.reset();
  }

  // A person of a prototype made from the traits, at the place.
  EPerson* AddPersonOf(const personworld::PrototypeTraits& traits, const eng::Vec3& at) {
    personPrototypes.push_back(personworld::MakePrototype(traits));
    EPerson* person = AddPerson(personPrototypes.back().get(), at);
    made.push_back(person);
    return person;
  }
  // A vehicle of a prototype made from the traits (and completed by `prepare` before the vehicle
  // is made of it), switched to its function type.
  EVehicle* AddVehicleOf(const vehicleworld::VehicleTraits& traits, const eng::Vec3& at, float halfSize = 100.0f,
                         const std::function<void(VehiclePrototype&)>& prepare = {}) {
    vehiclePrototypes.push_back(vehicleworld::MakeVehiclePrototype(traits));
    if (prepare) prepare(*vehiclePrototypes.back());
    EVehicle* vehicle = AddVehicle(vehiclePrototypes.back().get(), at, halfSize);
    vehicle->SetFunctionType(VT_NONE);
    vehicle->SetFunctionType(traits.taskType);
    made.push_back(vehicle);
    return vehicle;
  }
  // An enterable house of the prototype name ("Upper", "Shop") whose entrance door stands at the
  // height (100 and more: no ground entrance). A house made as the map makes it starts its doors
  // in their prototype's states and is accessible; otherwise it is added as a bare actor.
  EOpenHouse* AddEnterableHouse(const eng::Vec3& at, float doorHeight, const HouseOptions& options) {
    auto prototype =
        std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(options.name), BLWString(options.file));
    EPrototypeDoor* door = prototype->AddDoor(doorPart.get());
    door->mEntrance = true;
    door->mPosition = {100.0f, 0.0f, doorHeight, 1.0f};
    EOpenHouse* house = nullptr;
    if (options.asTheMapMakesIt) {
      house = static_cast<EOpenHouse*>(scene->CreateObjectFromPrototype(prototype.get(), -1));
      house->mPosition = at;
      scene->AddActor(house, false);
      house->mFlags |= OF_ACCESSIBLE;
    } else {
      house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(prototype.get()), false));
      house->mPosition = at;
    }
    housePrototypes.push_back(std::move(prototype));
    made.push_back(house);
    return house;
  }

  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<Prototype> doorPart;
  std::vector<std::unique_ptr<PersonPrototype>> personPrototypes;
  std::vector<std::unique_ptr<VehiclePrototype>> vehiclePrototypes;
  std::vector<std::unique_ptr<HousePrototype>> housePrototypes;
  std::vector<EGenericObject*> made;
};

}  // namespace commandworld
