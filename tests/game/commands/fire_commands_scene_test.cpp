// The fire-fighting and equipment commands over the vehicle tests' world: the hose coupling plan
// choosing among the scene's hydrants (free, blocked, occupied) and a hose-connector vehicle;
// a coupled carrier moving over to a source not farther from the fire, and walking back to uncouple
// before fetching other equipment; Cool's refusals and the single cooling action of a vehicle; the Get commands' caller test with
// the category lists and their pushes; UseRoadBlock's picking mode; RemoveEquipment and Use;
// ShipUpWater given to the fire boat.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/equipment_use_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/hose_coupling.h"
#include "game/commands/object_handle.h"
#include "game/actors/firehose.h"
#include "game/objects/fire_object.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using FireNames = std::vector<std::string>;

class FireCommandScene : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    registry = std::make_unique<ECommandRegistry>();
    ECommandRegistry::CreateAllCommands();
    EObject::RegisterClass();
    EnsureActionClassesRegistered();
    personworld::PrototypeTraits traits;
    traits.commands = {"Extinguish", "GetShears", "UseRoadBlock", "MoveTo", "GetExtinguisher",
                       "PickUseRoadblockPosition"};
    personPrototype = personworld::MakePrototype(traits);
    carPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits());
    person = AddPerson(personPrototype.get(), {1000.0f, 0.0f, 0.0f});
    car = AddVehicle(carPrototype.get(), {3000.0f, 3000.0f, 0.0f});
    SetCursorPosition({0.0f, 0.0f, 0.0f, 1.0f});
    SetCommandPanelObjectUnderCursor(false);
  }
  void TearDown() override {
    for (EGenericObject* unit : units) unit->ClearActions();
    person->ClearActions();
    car->ClearActions();
    scene.reset();
    registry.reset();
    vehicleworld::World::TearDown();
  }
  EObject* AddObject(const eng::Vec3& at) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    object->mPosition = at;
    units.push_back(object);
    return object;
  }
  EObject* AddHydrant(const eng::Vec3& at) {
    EObject* hydrant = AddObject(at);
    hydrant->mIsHydrant = true;
    return hydrant;
  }
  static FireNames Names(const EGenericObject& unit) {
    FireNames names;
    const EActionList& list = unit.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index)
      if (const EAction* action = list.GetAt(index)) names.emplace_back(action->GetName());
    return names;
  }
  // The object the unit's queued action of the class works on (its first slot), -1 when none.
  static int32_t TargetOf(const EGenericObject& unit, const char* className) {
    const EActionList& list = unit.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index) {
      EAction* action = list.GetAt(index);
      if (action == nullptr || std::string(action->GetName()) != className) continue;
      EActionInfo info;
      action->GetInfo(info);
      if (const EGenericObject* target = info.GetObject(1)) return target->GetId();
      return info.GetInt(1) != 0 ? info.GetInt(1) : -1;
    }
    return -1;
  }
  // The objects every queued action of the class works on, in queue order.
  static std::vector<int32_t> TargetsOf(const EGenericObject& unit, const char* className) {
    std::vector<int32_t> ids;
    const EActionList& list = unit.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index) {
      EAction* action = list.GetAt(index);
      if (action == nullptr || std::string(action->GetName()) != className) continue;
      EActionInfo info;
      action->GetInfo(info);
      if (const EGenericObject* target = info.GetObject(1))
        ids.push_back(target->GetId());
      else
        ids.push_back(info.GetInt(1) != 0 ? info.GetInt(1) : -1);
    }
    return ids;
  }
  // A fire hose laid from the person to the hydrant, as a coupling leaves it.
  void Couple(EPerson* carrier, EObject* hydrant) {
    carrier->SetEquipment(EQUIP_FIREHOSE);
    scene->AddHose(carrier, hydrant, -1);
    ASSERT_EQ(GenericObject(carrier).GetHoseConnection().GetId(), hydrant->GetId());
  }
  bool Check(const char* name, EGenericObject* caller, EGenericObject* target) {
    return ECommandRegistry::Find(name)->CheckTargetFiltered(caller, target, 0);
  }
  void Give(const char* name, EGenericObject* caller, EGenericObject* target) {
    ECommand* command = ECommandRegistry::Find(name);
    ASSERT_TRUE(command->CheckTargetFiltered(caller, target, 0)) << name;
    command->PushActionsDispatch(caller, target, 0);
  }

  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::unique_ptr<VehiclePrototype> carPrototype;
  std::unique_ptr<Prototype> doorPart;             // an enterable house's door part
  std::unique_ptr<HousePrototype> shopPrototype;   // and the house it belongs to
  EPerson* person = nullptr;
  EVehicle* car = nullptr;
  std::vector<EGenericObject*> units;
};

TEST_F(FireCommandScene, HoseCouplingWalksToTheBestFreeHydrantAndCouples) {
  EObject* fire = AddObject({0.0f, 0.0f, 0.0f});
  // Scores with the fire at the origin and the carrier at (1000, 0): 1500 for the near one,
  // which is blocked; 1900 for the free one behind the fire; the occupied one scores best.
  EObject* blocked = AddHydrant({500.0f, 0.0f, 0.0f});
  blocked->SetFlag(OF_BLOCKED);
  EObject* free = AddHydrant({-300.0f, 0.0f, 0.0f});
  EObject* occupied = AddHydrant({900.0f, 0.0f, 0.0f});
  occupied->mHoseCoupled = 1;
  EObject* helicopterOnly = AddHydrant({600.0f, 0.0f, 0.0f});
  helicopterOnly->SetFlag(OF_FLAG_30);
  person->SetEquipment(EQUIP_FIREHOSE);
  std::vector<HoseSourceCandidate> objects;
  std::vector<HoseSourceCandidate> vehicles;
  GatherHoseSources(objects, vehicles);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].id, free->GetId());
  EXPECT_TRUE(vehicles.empty());

  ASSERT_TRUE(PushHoseCoupling(GenericObject(person), GenericObject(fire), 0));
  const FireNames names = Names(*person);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "EActionUseEquipment");
  EXPECT_EQ(TargetOf(*person, "EActionUseEquipment"), free->GetId());

  // Without any free source nothing is pushed (the cleared coupling gave its reservation back).
  person->ClearActions();
  for (EObject* hydrant : {blocked, free, occupied, helicopterOnly}) hydrant->mHoseCoupled = 1;
  EXPECT_FALSE(PushHoseCoupling(GenericObject(person), GenericObject(fire), 0));
  EXPECT_TRUE(Names(*person).empty());
}

// At a long hose-connector tanker, whose connectors sit at its rear far from its middle, the carrier
// walks to the connector its queued coupling reserved, close enough for the coupling to reach it
// (a walk to the middle leaves it out of reach, and the coupling sends the carrier back there).
TEST_F(FireCommandScene, HoseCouplingAtATankerWalksToTheReservedConnector) {
  EObject* fire = AddObject({-2000.0f, 0.0f, 0.0f});
  auto connectorPart = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"connector"),
                                                   BLWString(u"connector.zqp"));
  std::unique_ptr<VehiclePrototype> tankerPrototype =
      vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_GTF));
  const eng::Vec4 places[] = {{-380, 125, 20, 1}, {-380, -125, 20, 1}, {380, 125, 20, 1}, {380, -125, 20, 1}};
  for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
    auto* child = new PrototypeChild();
    child->mName = BLString(("connector" + std::to_string(i)).c_str()).ToWide();
    child->mPrototype = connectorPart.get();
    child->mPosition = places[i];
    tankerPrototype->mChildren.push_back(child);
  }
  EVehicle* tanker = AddVehicle(tankerPrototype.get(), {0.0f, 0.0f, 0.0f}, 420.0f);
  units.push_back(tanker);
  tanker->SetFunctionType(VT_NONE);
  tanker->SetFunctionType(VT_GTF);
  auto* module = dynamic_cast<EVehicleFunctionGTF*>(tanker->GetFunction());
  ASSERT_NE(module, nullptr);
  module->Update();
  for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
    EGenericObject* connector = module->GetConnector(i);
    ASSERT_NE(connector, nullptr);
    const eng::Vec3 c = connector->mPosition;
    connector->SetBounds({c.x, c.y, c.z, 1.0f}, 10.0f, 10.0f, 0.0f);
  }
  // Two carriers in turn: the second one's coupling reserves the next free connector.
  EPerson* second = AddPerson(personPrototype.get(), {1000.0f, 200.0f, 0.0f});
  units.push_back(second);
  for (EPerson* carrier : {person, second}) {
    SCOPED_TRACE(carrier == person ? "first carrier" : "second carrier");
    carrier->SetEquipment(EQUIP_FIREHOSE);
    ASSERT_TRUE(PushHoseCoupling(GenericObject(carrier), GenericObject(fire), 0));
    EXPECT_EQ(TargetOf(*carrier, "EActionUseEquipment"), tanker->GetId());
    const EGenericObject* reserved = nullptr;
    for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i)
      if (module->GetConnector(i)->mHoseCoupled == carrier->GetId()) reserved = module->GetConnector(i);
    ASSERT_NE(reserved, nullptr);
    EAction* walk = carrier->GetActionList().GetAt(0);
    ASSERT_NE(walk, nullptr);
    EActionInfo info;
    walk->GetInfo(info);
    const eng::Vec3 goal{info.GetFloat(1), info.GetFloat(2), info.GetFloat(3)};
    const float gap = std::hypot(goal.x - reserved->mPosition.x, goal.y - reserved->mPosition.y) -
                      carrier->GetRadius2D() - reserved->GetRadius2D();
    EXPECT_LE(gap, equipment_use::kTankerCouplingReach) << walk->GetName();
  }
  person->ClearActions();
  second->ClearActions();
}

// A carrier whose hose is coupled 1600 or more from the new fire moves over only to a source that
// is not farther from the fire than its own; within 1600 it keeps its source. Fire at the origin.
TEST_F(FireCommandScene, ACoupledCarrierRecouplesOnlyToASourceNotFartherFromTheFire) {
  EObject* fire = AddObject({0.0f, 0.0f, 0.0f});
  struct Case {
    const char* what;
    eng::Vec3 coupledAt;
    eng::Vec3 freeAt;
    bool recouples;
  };
  const Case cases[] = {
      {"the end within 1600 stays", {1500.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, false},
      {"a nearer source is taken", {2000.0f, 0.0f, 0.0f}, {-1800.0f, 0.0f, 0.0f}, true},
      {"a source as far as the end is taken", {2000.0f, 0.0f, 0.0f}, {0.0f, 2000.0f, 0.0f}, true},
      {"a farther source is not taken", {2000.0f, 0.0f, 0.0f}, {0.0f, 2500.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* carrier = AddPerson(personPrototype.get(), {c.coupledAt.x, 100.0f, 0.0f});
    units.push_back(carrier);
    EObject* coupled = AddHydrant(c.coupledAt);
    EObject* free = AddHydrant(c.freeAt);
    Couple(carrier, coupled);
    const bool pushed = PushHoseCoupling(GenericObject(carrier), GenericObject(fire), 0);
    EXPECT_EQ(pushed, c.recouples);
    if (c.recouples) {
      // Back to the coupled end, uncouple, over to the new source, couple.
      EXPECT_EQ(TargetsOf(*carrier, "EActionUseEquipment"), (std::vector<int32_t>{coupled->GetId(), free->GetId()}));
      EXPECT_EQ(Names(*carrier).back(), "EActionUseEquipment");
    } else {
      EXPECT_TRUE(Names(*carrier).empty());
    }
    // This case's hydrants take no part in the next one.
    carrier->ClearActions();
    scene->RemoveHose(carrier->mHose != nullptr ? carrier->mHose->GetId() : -1);
    coupled->SetFlag(OF_BLOCKED);
    free->SetFlag(OF_BLOCKED);
  }
}

// Told to fetch other equipment, a carrier whose hose is coupled carries it back, uncouples it,
// takes the gloves and only then walks to the source; GetFirehose and GetRoadBlock refuse him.
TEST_F(FireCommandScene, AGetCommandGivenToACoupledCarrierWalksBackAndUncouplesFirst) {
  EObject* hydrant = AddHydrant({1500.0f, 0.0f, 0.0f});
  Couple(person, hydrant);
  for (const char* counter : {"nb Objects with fireextinguisher", "nb Objects with hose", "nb Objects with roadblock"})
    vehicleMission.AddToCounterByName(counter, 1);
  car->SetFlag(OF_WITH_FIREEXTINGUISHER | OF_WITH_HOSE | OF_WITH_ROADBLOCK);
  EXPECT_FALSE(ECommandRegistry::Find("GetFirehose")->CheckCallerDispatch(person));
  EXPECT_FALSE(ECommandRegistry::Find("GetRoadBlock")->CheckCallerDispatch(person));
  EXPECT_FALSE(Check("GetRoadBlock", person, car));
  ASSERT_TRUE(ECommandRegistry::Find("GetExtinguisher")->CheckCallerDispatch(person));

  Give("GetExtinguisher", person, car);
  const FireNames names = Names(*person);
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(names.front(), "EActionMoveWithHose");
  EXPECT_EQ(TargetsOf(*person, "EActionUseEquipment"), std::vector<int32_t>{hydrant->GetId()});
  // The gloves come without a source, the extinguisher from the car.
  EXPECT_EQ(TargetsOf(*person, "EActionGetEquipment"), (std::vector<int32_t>{-1, car->GetId()}));
  EXPECT_EQ(FireNames(names.end() - 2, names.end()), (FireNames{"EActionTurnTo", "EActionGetEquipment"}));
  person->ClearActions();
  scene->RemoveHose(person->mHose != nullptr ? person->mHose->GetId() : -1);
}

TEST_F(FireCommandScene, CoolRefusesHomeBaseHelicoptersSquadVehiclesAndBurningTargets) {
  EObject* target = AddObject({200.0f, 0.0f, 0.0f});
  person->SetEquipment(EQUIP_EXTINGUISHER);
  // No fire point: nothing to cool.
  EXPECT_FALSE(Check("Cool", person, target));

  EVehicle* helicopter = AddVehicle(carPrototype.get(), {0.0f, 500.0f, 0.0f});
  helicopter->SetFunctionType(VT_PHC);
  helicopter->SetFlag(OF_COOLABLE);
  EXPECT_FALSE(Check("Cool", person, helicopter));
  EVehicle* tanker = AddVehicle(carPrototype.get(), {0.0f, -500.0f, 0.0f});
  tanker->SetFunctionType(VT_TLF);
  tanker->SetFlag(OF_COOLABLE);
  EXPECT_FALSE(Check("Cool", person, tanker));

  // A civil car is cooled by the extinguisher carrier, not by a person with empty hands.
  car->SetFlag(OF_COOLABLE);
  EXPECT_TRUE(Check("Cool", person, car));
  person->SetEquipment(0);
  EXPECT_FALSE(Check("Cool", person, car));
  person->SetEquipment(EQUIP_EXTINGUISHER);
  car->SetName(u"home_base");
  EXPECT_FALSE(Check("Cool", person, car));
  car->SetName(u"parked");
  // Cool wants a target that does not burn, Extinguish one that burns (the table's filters).
  EObject* crate = AddObject({0.0f, 800.0f, 0.0f});
  crate->SetFlag(OF_COOLABLE);
  EXPECT_FALSE(Check("Extinguish", person, crate));
  auto* fire = static_cast<EFireObject*>(scene->AddActor(new EFireObject(), false));
  crate->mFireObjects.push_back(fire);
  EXPECT_TRUE(Check("Cool", person, crate));
  crate->mBurning = true;
  fire->mBurning = true;
  EXPECT_FALSE(Check("Cool", person, crate));
  EXPECT_TRUE(Check("Extinguish", person, crate));
  crate->mBurning = false;
  fire->mBurning = false;
  crate->mFireObjects.clear();  // the scene owns the fire object
}

TEST_F(FireCommandScene, AVehicleToldToCoolGetsExactlyOneCoolingAction) {
  EVehicle* engine = AddVehicle(carPrototype.get(), {0.0f, 0.0f, 0.0f});
  engine->SetFunctionType(VT_LPF);
  units.push_back(engine);
  car->SetFlag(OF_COOLABLE);
  Give("Cool", engine, car);
  const FireNames names = Names(*engine);
  EXPECT_EQ(std::count(names.begin(), names.end(), "EActionCool"), 1);
  EXPECT_EQ(names.back(), "EActionCool");
}

TEST_F(FireCommandScene, GetCommandsAskTheCategoryListsAndFetchFromTheSource) {
  ECommand* get = ECommandRegistry::Find("GetExtinguisher");
  EXPECT_EQ(get->GetCursorPriority(), -1);
  // Without sources on the map the button hides.
  EXPECT_FALSE(get->CheckCallerDispatch(person));
  vehicleMission.AddToCounterByName("nb Objects with fireextinguisher", 1);
  EXPECT_TRUE(get->CheckCallerDispatch(person));
  // Not for a person who already has one, nor for a vehicle.
  person->SetEquipment(EQUIP_EXTINGUISHER);
  EXPECT_FALSE(get->CheckCallerDispatch(person));
  EXPECT_FALSE(get->CheckCallerDispatch(car));
  person->SetEquipment(0);

  // The source needs the equipment flag, and a click on the panel fetches nothing.
  EXPECT_FALSE(Check("GetExtinguisher", person, car));
  car->SetFlag(OF_WITH_FIREEXTINGUISHER);
  SetCommandPanelObjectUnderCursor(true);
  EXPECT_FALSE(Check("GetExtinguisher", person, car));
  SetCommandPanelObjectUnderCursor(false);
  Give("GetExtinguisher", person, car);
  const FireNames names = Names(*person);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "EActionGetEquipment");
  EXPECT_EQ(TargetOf(*person, "EActionGetEquipment"), car->GetId());
}

// UseShears takes a car that holds a trapped person, as the wreck of a crash or an event holds
// him: its enclosed person with the link flag. A car without him, a wrecked one and a caller
// without the jaws of life are refused; the cut walks up to the car and works on it.
TEST_F(FireCommandScene, UseShearsCutsACarThatHoldsATrappedPerson) {
  ECommand* shears = ECommandRegistry::Find("UseShears");
  person->SetEquipment(EQUIP_JAWS);
  EXPECT_FALSE(shears->CheckCallerDispatch(person)) << "no car with an enclosed person on the map";
  vehicleMission.AddToCounterByName("Car with enclosed person", 1);
  EXPECT_TRUE(shears->CheckCallerDispatch(person));
  EXPECT_FALSE(Check("UseShears", person, car)) << "nobody trapped in it";
  car->mEnclosedPerson = BLWString(u"driver");
  EXPECT_FALSE(Check("UseShears", person, car)) << "a name without the link flag holds nobody";
  car->SetFlag(OF_FLAG_0);
  ASSERT_TRUE(car->HasEnclosedPerson());
  person->SetEquipment(EQUIP_EXTINGUISHER);
  EXPECT_FALSE(Check("UseShears", person, car)) << "no jaws of life";
  person->SetEquipment(EQUIP_JAWS);
  Give("UseShears", person, car);
  const FireNames names = Names(*person);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "EActionUseEquipment");
  EXPECT_EQ(TargetOf(*person, "EActionUseEquipment"), car->GetId());
  person->ClearActions();
  // A defect car is cut open only once it has been cooled down; the command's own test refuses
  // it as the flag filter does.
  car->SetDestroyed(true);
  EXPECT_FALSE(Check("UseShears", person, car)) << "smoking";
  EXPECT_FALSE(shears->CheckTarget(GenericObject(person), GenericObject(car), 0)) << "smoking";
  car->SetDestroyed(false);
  EXPECT_TRUE(Check("UseShears", person, car)) << "cooled down";
  car->mWreck = true;
  EXPECT_FALSE(Check("UseShears", person, car)) << "a wreck";
}

// The seven Get commands are button commands: the panel shows a button only while every selected
// unit passes its group visibility, which is the caller test (a person who may fetch that kind).
TEST_F(FireCommandScene, GetButtonsAreVisibleExactlyForCallersThatMayFetch) {
  struct Row {
    const char* name;
    uint32_t kind;
    const char* counter;  // empty: no category list asked
  };
  const Row rows[] = {
      {"GetChainsaw", EQUIP_CHAINSAW, "nb Objects with chainsaw"},
      {"GetExtinguisher", EQUIP_EXTINGUISHER, "nb Objects with fireextinguisher"},
      {"GetFirehose", EQUIP_FIREHOSE, "nb Objects with hose"},
      {"GetJumppad", EQUIP_JUMPPAD, "nb Objects with jumppad"},
      {"GetRoadBlock", EQUIP_ROADBLOCK, "nb Objects with roadblock"},
      {"GetShears", EQUIP_JAWS, "nb Objects with shears"},
      {"GetFlashgrenade", EQUIP_FLASHGRENADE, ""},
  };
  EPerson* other = AddPerson(personPrototype.get(), {1200.0f, 0.0f, 0.0f});
  units.push_back(other);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ECommand* get = ECommandRegistry::Find(row.name);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->GetCursorPriority(), -1);
    if (row.counter[0] != '\0') {
      // No source on the map: hidden for everyone.
      EXPECT_FALSE(get->CheckGroupVisibilityDispatch(person));
      vehicleMission.AddToCounterByName(row.counter, 1);
    }
    EXPECT_TRUE(get->CheckGroupVisibilityDispatch(person));
    EXPECT_TRUE(get->CheckGroupVisibilityDispatch(other));
    // One who carries the kind already hides the button for a selection with him in it.
    other->SetEquipment(row.kind);
    EXPECT_FALSE(get->CheckGroupVisibilityDispatch(other));
    EXPECT_TRUE(get->CheckGroupVisibilityDispatch(person));
    other->SetEquipment(0);
    // A vehicle never fetches.
    EXPECT_FALSE(get->CheckGroupVisibilityDispatch(car));
  }
}

TEST_F(FireCommandScene, UseRoadBlockLeavesOnlyThePickingCommand) {
  person->SetEquipment(EQUIP_ROADBLOCK);
  ECommand* use = ECommandRegistry::Find("UseRoadBlock");
  ASSERT_TRUE(use->CheckCallerDispatch(person));
  Give("UseRoadBlock", person, person);
  int enabled = 0;
  for (const char* name : {"Extinguish", "GetShears", "UseRoadBlock", "MoveTo", "GetExtinguisher",
                           "PickUseRoadblockPosition"})
    if (person->IsCommandEnabled(name)) ++enabled;
  EXPECT_EQ(enabled, 1);
  EXPECT_TRUE(person->IsCommandEnabled("PickUseRoadblockPosition"));
  EXPECT_TRUE(Names(*person).empty());  // the person does not move
  person->CancelCommandModes(true);
  EXPECT_TRUE(person->IsCommandEnabled("MoveTo"));
}

TEST_F(FireCommandScene, RemoveEquipmentAndUseAskTheirCallers) {
  ECommand* remove = ECommandRegistry::Find("RemoveEquipment");
  EXPECT_FALSE(remove->CheckCallerDispatch(person));
  person->SetEquipment(EQUIP_REDIRECTSIGN);
  EXPECT_FALSE(remove->CheckCallerDispatch(person));
  person->SetEquipment(EQUIP_CHAINSAW);
  EXPECT_TRUE(remove->CheckCallerDispatch(person));
  Give("RemoveEquipment", person, person);
  EXPECT_EQ(Names(*person), FireNames{"EActionRemoveEquipment"});

  ECommand* use = ECommandRegistry::Find("Use");
  EXPECT_FALSE(use->CheckCallerDispatch(person));
  vehicleMission.AddToCounterByName("Usable Objects", 1);
  EXPECT_TRUE(use->CheckCallerDispatch(person));
  EObject* box = AddObject({300.0f, 0.0f, 0.0f});
  EXPECT_FALSE(Check("Use", person, box));
  box->SetFlag(OF_USABLE);
  Give("Use", person, box);
  const FireNames names = Names(*person);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "EActionUse");
}

// An enterable house with a fire point, without rooms or doors.
class CoolableHouse : public EOpenHouse {
 public:
  bool HasFireObjects() const override { return true; }
};

// A turntable ladder does not cool a house while someone waits at it for the basket or anyone is
// inside; a person with an extinguisher cools it all the same.
TEST_F(FireCommandScene, ALadderRefusesToCoolAHouseSomeoneWaitsAtOrIsInside) {
  EVehicle* ladder = AddVehicle(carPrototype.get(), {0.0f, 0.0f, 0.0f});
  ladder->SetFunctionType(VT_DLK);
  units.push_back(ladder);
  auto* house = static_cast<CoolableHouse*>(scene->AddActor(new CoolableHouse(), false));
  house->SetFlag(OF_COOLABLE);
  units.push_back(house);
  EPerson* inside = AddPerson(personPrototype.get(), {-500.0f, 0.0f, 0.0f});
  person->SetEquipment(EQUIP_EXTINGUISHER);
  struct Case {
    const char* what;
    const char16_t* rescueName;
    bool rescueOn;
    bool squadInside;
    bool otherInside;
    bool ladderCools;
  };
  const Case cases[] = {
      {"nobody there", u"", false, false, false, true},
      {"a rescue name switched off", u"waiter", false, false, false, true},
      {"a rescue flag without a name", u"", true, false, false, true},
      {"someone waits for the basket", u"waiter", true, false, false, false},
      {"a squad member inside", u"", false, true, false, false},
      {"another person inside", u"", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    house->mLinkName2 = BLWString(c.rescueName);
    house->mLinkEnabled2 = c.rescueOn;
    house->mSquadInside.clear();
    house->mOthersInside.clear();
    if (c.squadInside) house->mSquadInside.push_back(inside);
    if (c.otherInside) house->mOthersInside.push_back(inside);
    EXPECT_EQ(Check("Cool", ladder, house), c.ladderCools);
    EXPECT_TRUE(Check("Cool", person, house));
  }
  house->mSquadInside.clear();
  house->mOthersInside.clear();
}

// A firefighter with breathing mask and extinguisher walks into an Accessible house with an
// unlocked ground-floor entrance to fight a fire inside; a house burning only outside is refused
// him, and he does not cool such a house from outside either.
TEST_F(FireCommandScene, AMaskedFirefighterEntersAHouseBurningInsideOnly) {
  doorPart = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
  shopPrototype = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                   BLWString(u"mod:Prototypes/OpenHouses/shop.zqp"));
  EPrototypeDoor* entrance = shopPrototype->AddDoor(doorPart.get());
  entrance->mEntrance = true;
  entrance->mPosition = {0.0f, -500.0f, 0.0f, 1.0f};
  auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(shopPrototype.get()), false));
  house->mPosition = {0.0f, 2000.0f, 0.0f};
  house->SetFlag(OF_ACCESSIBLE | OF_COOLABLE);
  units.push_back(house);
  // The entrance door's state, as the house keeps it once its parts are built: closed, not locked.
  auto* record = new DoorStateRecord();
  record->id = entrance->mId;
  house->mDoorStates.Insert(entrance->mId, record);
  auto* fire = static_cast<EFireObject*>(scene->AddActor(new EFireObject(), false));
  fire->mInHouse = true;
  house->mFireObjects.push_back(fire);

  person->SetEquipment(EQUIP_EXTINGUISHER);
  person->mResistance[IR_FIRE] = 5000.0f;  // with the traits' Extinguish and GetShears: the mask
  ASSERT_TRUE(person->IsFirefighterWithMask());
  // Not burning, it is not cooled by him from outside while its door lets him in.
  EXPECT_FALSE(Check("Cool", person, house));
  record->state = DS_LOCKED;
  EXPECT_TRUE(Check("Cool", person, house));
  record->state = DS_CLOSED;

  fire->mBurning = true;
  house->mBurning = true;
  ASSERT_TRUE(Check("Extinguish", person, house));
  ECommandRegistry::Find("Extinguish")->PushActionsDispatch(person, house, 0);
  const FireNames names = Names(*person);
  EXPECT_NE(std::find(names.begin(), names.end(), "EActionEnterHouse"), names.end());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "EActionExtinguish");
  person->ClearActions();

  // The same house burning only outside: no walking in with an extinguisher.
  fire->mInHouse = false;
  EXPECT_FALSE(Check("Extinguish", person, house));
  // With its entrance locked the house is no walk-in one: he fights it from outside.
  record->state = DS_LOCKED;
  EXPECT_TRUE(Check("Extinguish", person, house));
  fire->mBurning = false;
  house->mBurning = false;
  house->mFireObjects.clear();  // the scene owns the fire object
}

// A mission whose ladders aim freely (the base reach of 1250).
class FreeAimMission : public personworld::Mission {
 public:
  bool IsSpecialWaterMode() override { return true; }
};

TEST_F(FireCommandScene, ALadderBeyondReachDrivesInstallsAndTurnsWithinReachOnlyTurns) {
  FreeAimMission freeAim;
  vehicleSession.mission = &freeAim;
  EVehicle* ladder = AddVehicle(carPrototype.get(), {0.0f, 0.0f, 0.0f});
  ladder->SetFunctionType(VT_DLK);
  units.push_back(ladder);
  EVehicle* other = AddVehicle(carPrototype.get(), {600.0f, 0.0f, 0.0f});
  // The ladder measures from its position to the target's ladder approach point (kind 9).
  const auto reachOf = [&](EVehicle* target) {
    const GenericObject self(ladder);
    return (GameObject(target).GetApproachPoint(&self, 9) - self.GetPosition()).Length();
  };
  EVehicle* within = reachOf(car) <= 1250.0f ? car : other;
  EVehicle* beyond = within == car ? other : car;
  ASSERT_LE(reachOf(within), 1250.0f);
  ASSERT_GT(reachOf(beyond), 1250.0f);
  within->SetFlag(OF_COOLABLE);
  beyond->SetFlag(OF_COOLABLE);

  Give("Cool", ladder, beyond);
  FireNames names = Names(*ladder);
  ASSERT_GT(names.size(), 3u);  // the drive comes first
  EXPECT_EQ(FireNames(names.end() - 3, names.end()), (FireNames{"EActionInstall", "EActionTurnBase", "EActionCool"}));

  ladder->ClearActions();
  Give("Cool", ladder, within);
  EXPECT_EQ(Names(*ladder), (FireNames{"EActionInstall", "EActionTurnBase", "EActionCool"}));
  // Installed already, the ladder only turns.
  ladder->ClearActions();
  auto* module = dynamic_cast<EVehicleFunctionDLK*>(ladder->GetFunction());
  ASSERT_NE(module, nullptr);
  module->SetInstalled(true);
  Give("Cool", ladder, within);
  EXPECT_EQ(Names(*ladder), (FireNames{"EActionTurnBase", "EActionCool"}));
  vehicleSession.mission = &vehicleMission;
}

TEST_F(FireCommandScene, ShipUpWaterFromTheBoatMovesTheTransporterToTheStage) {
  EVehicle* boat = AddVehicle(carPrototype.get(), {0.0f, 0.0f, 0.0f});
  boat->SetFunctionType(VT_FMB);
  EVehicle* transporter = AddVehicle(carPrototype.get(), {2000.0f, 0.0f, 0.0f});
  transporter->SetFunctionType(13);
  units.push_back(boat);
  units.push_back(transporter);
  ECommand* up = ECommandRegistry::Find("ShipUpWater");
  EXPECT_FALSE(up->CheckCallerDispatch(boat));
  vehicleMission.AddToCounterByName("Free TFMB", 1);
  EXPECT_TRUE(up->CheckCallerDispatch(boat));
  EXPECT_TRUE(up->CheckGroupVisibilityDispatch(boat));
  // No landing stage of the transporters reaches the boat yet.
  EXPECT_FALSE(Check("ShipUpWater", boat, transporter));
  AddWaitingPoint(6, {100.0f, 0.0f, 0.0f}, 500.0f);
  // The transporter drives and loads; the boat itself gets nothing.
  Give("ShipUpWater", boat, transporter);
  EXPECT_TRUE(Names(*boat).empty());
  const FireNames names = Names(*transporter);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "EActionLoadUp");
}

}  // namespace
