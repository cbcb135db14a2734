// The common target filters of a command (CheckTargetFiltered) over the vehicle tests' world: the
// target kinds with the ground bit, the pinned and helicopter-only object bits, the self bit, the
// flag tables against targets in the states each bit asks, and that the command's own target test
// runs only for a target that passed them all. Then the keyed decision of a target test: a push
// for another unit, or a push without its target test, decides again for its own unit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/anim_actions.h"
#include "game/actions/small_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_decision.h"
#include "game/commands/object_handle.h"
#include "game/objects/object.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

// A command whose own target test answers `accept` and counts its calls.
class ProbeCommand : public ECommand {
 public:
  ProbeCommand() : ECommand("Probe") {}
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)caller;
    (void)target;
    (void)childId;
    ++tests;
    return accept;
  }
  bool accept = true;
  int tests = 0;
};

class CommandTargets : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    // After the world's own commands, which live in the program's registry.
    registry = std::make_unique<ECommandRegistry>();
    EObject::RegisterClass();
    EnsureActionClassesRegistered();
    personPrototype = personworld::MakePrototype(personworld::PrototypeTraits());
    carPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits());
    person = AddPerson(personPrototype.get(), {0.0f, 0.0f, 0.0f});
    other = AddPerson(personPrototype.get(), {100.0f, 0.0f, 0.0f});
    car = AddVehicle(carPrototype.get(), {500.0f, 0.0f, 0.0f});
    helicopter = AddVehicle(carPrototype.get(), {900.0f, 0.0f, 0.0f});
    helicopter->SetFunctionType(VT_PHC);
    object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
  }
  void TearDown() override {
    for (EGenericObject* unit : {static_cast<EGenericObject*>(person), static_cast<EGenericObject*>(other),
                                 static_cast<EGenericObject*>(object)})
      if (unit != nullptr) unit->ClearActions();
    scene.reset();
    registry.reset();
    vehicleworld::World::TearDown();
  }

  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::unique_ptr<VehiclePrototype> carPrototype;
  EPerson* person = nullptr;
  EPerson* other = nullptr;
  EVehicle* car = nullptr;
  EVehicle* helicopter = nullptr;
  EObject* object = nullptr;
};

TEST_F(CommandTargets, FiltersRunInOrderAndTheOwnTestOnlyForTargetsThatPassThem) {
  ProbeCommand command;
  struct Case {
    const char* what;
    int32_t kinds;
    uint32_t flags;
    uint32_t flags2;
    std::function<EGenericObject*()> caller;
    std::function<EGenericObject*()> target;  // prepares the target's state; null: the ground
    bool expected;
  };
  auto thePerson = [this] { return static_cast<EGenericObject*>(person); };
  auto theHelicopter = [this] { return static_cast<EGenericObject*>(helicopter); };
  auto theCar = [this] { return static_cast<EGenericObject*>(car); };
  auto noTarget = []() -> EGenericObject* { return nullptr; };
  auto objectWith = [this](uint32_t flags) {
    return [this, flags]() -> EGenericObject* {
      object->SetFlags(flags);
      return object;
    };
  };
  const Case cases[] = {
      // Target kinds, and the ground bit for a click without a target object.
      {"kind outside the mask", AK_PERSON, 0, 0, thePerson, theCar, false},
      {"kind in the mask", AK_VEHICLE, 0, 0, thePerson, theCar, true},
      {"ground without bit 1", AK_OBJECT | AK_PERSON, 0, 0, thePerson, noTarget, false},
      {"ground with bit 1", AK_UNKNOWN, 0, 0, thePerson, noTarget, true},
      // Bit 31 pins an object for every caller; bit 30 lets only helicopters at it.
      {"pinned object", -1, 0, 0, theHelicopter, objectWith(0x80000000u), false},
      {"helicopter-only object, person", -1, 0, 0, thePerson, objectWith(0x40000000u), false},
      {"helicopter-only object, car", -1, 0, 0, theCar, objectWith(0x40000000u), false},
      {"helicopter-only object, helicopter", -1, 0, 0, theHelicopter, objectWith(0x40000000u), true},
      // The self bit.
      {"self bit on the caller", -1, CTF_SELF, 0, thePerson, thePerson, true},
      {"self bit on another", -1, CTF_SELF, 0, thePerson, [this] { return static_cast<EGenericObject*>(other); },
       false},
      // mTargetFlags2 0x2: the caller, a hydrant or a hose-connector vehicle.
      {"self-or-hydrant on the caller", -1, 0, CTF2_SELF_OR_HYDRANT, thePerson, thePerson, true},
      {"self-or-hydrant on a plain object", -1, 0, CTF2_SELF_OR_HYDRANT, thePerson, objectWith(0), false},
      {"self-or-hydrant on a hydrant", -1, 0, CTF2_SELF_OR_HYDRANT, thePerson,
       [this] {
         object->mIsHydrant = true;
         return static_cast<EGenericObject*>(object);
       },
       true},
      {"self-or-hydrant on a connector vehicle", -1, 0, CTF2_SELF_OR_HYDRANT, thePerson,
       [this] {
         car->SetFunctionType(200);
         return static_cast<EGenericObject*>(car);
       },
       true},
      {"hydrant bit on a car", -1, 0, CTF2_HYDRANT, thePerson, theCar, false},
      // Object flag bits of the table.
      {"usable wanted, set", -1, CTF_USABLE, 0, thePerson, objectWith(OF_USABLE), true},
      {"usable wanted, clear", -1, CTF_USABLE, 0, thePerson, objectWith(OF_COOLABLE), false},
      {"locked wanted, set", -1, CTF_LOCKED, 0, thePerson, objectWith(OF_LOCKED), true},
      {"fireaxe wanted, clear", -1, CTF_WITH_FIREAXE | CTF_USABLE, 0, thePerson, objectWith(OF_USABLE), false},
      {"pullable wanted, set", -1, CTF_PULLABLE, 0, thePerson, objectWith(OF_PULLABLE), true},
      // Burning: objects by their burning flag.
      {"burning wanted, burning", -1, CTF_BURNING, 0, thePerson,
       [this] {
         object->mBurning = true;
         return static_cast<EGenericObject*>(object);
       },
       true},
      {"burning wanted, cold", -1, CTF_BURNING, 0, thePerson, objectWith(0), false},
      {"not burning wanted, burning", -1, CTF_NOT_BURNING, 0, thePerson,
       [this] {
         object->mBurning = true;
         return static_cast<EGenericObject*>(object);
       },
       false},
      // Companions.
      {"companion wanted, none", -1, CTF_HAS_COMPANION, 0, thePerson, thePerson, false},
      {"companion wanted, one", -1, CTF_HAS_COMPANION, 0, thePerson,
       [this] {
         other->mCompanionID = 7;
         return static_cast<EGenericObject*>(other);
       },
       true},
      {"no companion wanted, none", -1, CTF_NO_COMPANION, 0, thePerson, thePerson, true},
      // Person bits, ignored for other kinds.
      {"injured wanted, injured", -1, CTF_INJURED, 0, thePerson,
       [this] {
         other->mInjuryState = 1;
         return static_cast<EGenericObject*>(other);
       },
       true},
      {"injured wanted, healthy", -1, CTF_INJURED, 0, thePerson, [this] { return static_cast<EGenericObject*>(other); },
       false},
      {"not injured wanted, injured", -1, CTF_NOT_INJURED, 0, thePerson,
       [this] {
         other->mInjuryState = 2;
         return static_cast<EGenericObject*>(other);
       },
       false},
      {"injured wanted, a car", -1, CTF_INJURED, 0, thePerson, theCar, true},
      {"linked wanted, linked", -1, CTF_LINKED, 0, thePerson,
       [this] {
         other->mLinked = true;
         return static_cast<EGenericObject*>(other);
       },
       true},
      {"not linked wanted, linked", -1, CTF_NOT_LINKED, 0, thePerson,
       [this] {
         other->mLinked = true;
         return static_cast<EGenericObject*>(other);
       },
       false},
      // Vehicle bit, ignored for other kinds.
      {"intact vehicle wanted, intact", -1, CTF_VEHICLE_INTACT, 0, thePerson, theCar, true},
      {"intact vehicle wanted, wreck", -1, CTF_VEHICLE_INTACT, 0, thePerson,
       [this] {
         car->mWreck = true;
         return static_cast<EGenericObject*>(car);
       },
       false},
      {"intact vehicle wanted, a person", -1, CTF_VEHICLE_INTACT, 0, thePerson, thePerson, true},
      // Idle: an object with queued actions is busy.
      {"idle wanted, idle", -1, CTF_IDLE, 0, thePerson, objectWith(0), true},
      {"idle wanted, busy", -1, CTF_IDLE, 0, thePerson,
       [this] {
         object->PushAction<EActionWait>(APM_APPEND, 5.0f);
         return static_cast<EGenericObject*>(object);
       },
       false},
      // Something to pick up.
      {"pick-up wanted, roadblock", -1, 0, CTF2_PICKUP, thePerson,
       [this] {
         object->mIsRoadBlock = true;
         return static_cast<EGenericObject*>(object);
       },
       true},
      {"pick-up wanted, barrier tape", -1, 0, CTF2_PICKUP, thePerson,
       [this] {
         object->mIsBarrierTape = true;
         return static_cast<EGenericObject*>(object);
       },
       true},
      {"pick-up wanted, flotsam", -1, 0, CTF2_PICKUP, thePerson, objectWith(OF_FLOTSAM), true},
      {"pick-up wanted, plain object", -1, 0, CTF2_PICKUP, thePerson, objectWith(OF_USABLE), false},
      {"pick-up wanted, a dry person", -1, 0, CTF2_PICKUP, thePerson, [this] { return static_cast<EGenericObject*>(other); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every target back to its plain state.
    object->SetFlags(0);
    object->mIsHydrant = object->mIsRoadBlock = object->mIsBarrierTape = object->mBurning = false;
    object->ClearActions();
    other->mCompanionID = -1;
    other->mInjuryState = 0;
    other->mLinked = false;
    car->mWreck = false;
    car->SetFunctionType(VT_NONE);
    command.mTargetKinds = c.kinds;
    command.mTargetFlags = c.flags;
    command.mTargetFlags2 = c.flags2;
    command.tests = 0;
    EGenericObject* caller = c.caller();
    EGenericObject* target = c.target();
    EXPECT_EQ(command.CheckTargetFiltered(caller, target, 0), c.expected);
    // The own test runs exactly for the targets the filters passed.
    EXPECT_EQ(command.tests, c.expected ? 1 : 0);
  }
}

TEST_F(CommandTargets, TheOwnTestHasTheLastWordAndTheMarkerAsksTheFilters) {
  ProbeCommand command;
  command.accept = false;
  EXPECT_FALSE(command.CheckTargetFiltered(person, car, 0));
  EXPECT_EQ(command.tests, 1);
  command.accept = true;
  command.mTargetKinds = AK_PERSON;
  EXPECT_FALSE(command.CheckTargetForMarker(person, car, 0));
  EXPECT_TRUE(command.CheckTargetForMarker(person, other, 0));
  // A handle to an object that left the scene is invalid.
  GameObject handle(other);
  EXPECT_TRUE(handle.IsValid());
  scene->RemoveActor(other);
  EXPECT_FALSE(handle.IsValid());
  EXPECT_EQ(handle.GetObject(), nullptr);
  other = nullptr;
}

// --- Keyed decisions -------------------------------------------------------------------------

// A command whose target test decides a value for the unit (its id times ten) and whose push
// uses that decision, as a command that picks a landing stage or a coupling plan does.
class PlanCommand : public ECommand {
 public:
  PlanCommand() : ECommand("PlanProbe") {}
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    ++tests;
    if (!caller.IsValid() || refuse) return false;
    plan.Store(CommandDecisionKey::Of(caller, target, childId), caller.GetId() * 10);
    return true;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    int32_t chosen = 0;
    if (!plan.Take(
            CommandDecisionKey::Of(caller, target, childId), [&] { return CheckTarget(caller, target, childId); },
            chosen))
      return;
    pushed.push_back({caller.GetId(), chosen});
  }
  CommandDecision<int32_t> plan;
  bool refuse = false;
  int tests = 0;
  std::vector<std::pair<int32_t, int32_t>> pushed;  // unit and the decision its push used
};

TEST_F(CommandTargets, APushDecidesAgainWhenItsKeyIsNotTheLastTargetTests) {
  PlanCommand command;
  SetCursorPosition({10.0f, 20.0f, 0.0f, 1.0f});
  const int32_t a = person->GetId();
  const int32_t b = other->GetId();
  // The check and the push of one unit: the push uses the stored decision.
  ASSERT_TRUE(command.CheckTargetFiltered(person, car, 0));
  command.PushActionsDispatch(person, car, 0);
  EXPECT_EQ(command.tests, 1);
  // The check of unit A, then a push for unit B without its check (as a script does): B's own.
  ASSERT_TRUE(command.CheckTargetFiltered(person, car, 0));
  command.PushActionsDispatch(other, car, 0);
  EXPECT_EQ(command.tests, 3);
  // The same through the command action told to skip the check.
  ASSERT_TRUE(command.CheckTargetFiltered(person, car, 0));
  ASSERT_NE(other->PushAction<EActionExecuteCommand>(APM_APPEND, "planprobe", car, 0, false), nullptr);
  EXPECT_EQ(other->GetActionList().Update(), AR_FINISHED);
  // Another child id or another position is another key as well.
  ASSERT_TRUE(command.CheckTargetFiltered(person, car, 0));
  command.PushActionsDispatch(person, car, 4);
  ASSERT_TRUE(command.CheckTargetFiltered(person, car, 0));
  SetCursorPosition({11.0f, 20.0f, 0.0f, 1.0f});
  command.PushActionsDispatch(person, car, 0);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{a, a * 10}, {b, b * 10}, {b, b * 10}, {a, a * 10}, {a, a * 10}};
  EXPECT_EQ(command.pushed, expected);
  // A unit whose target test fails now pushes nothing, even after another unit's success.
  ASSERT_TRUE(command.CheckTargetFiltered(person, car, 0));
  command.refuse = true;
  command.PushActionsDispatch(other, car, 0);
  EXPECT_EQ(command.pushed.size(), expected.size());
  SetCursorPosition({0.0f, 0.0f, 0.0f, 1.0f});
}

}  // namespace
