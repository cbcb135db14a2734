// Extinguishing and cooling over the vehicle tests' world: the heat taken per tick, how the
// actions end, the choice of the fire object, the hose carrier's back-off, the cannon's aim, the
// ladder's cannon and its search for the next fire, the switches, the order in which the water
// actions and the lift run what they push, and the records of every class (written, read and
// written again in typed and plain archives; cut records fail).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "game/actions/cannon_actions.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/lift_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/firehose.h"
#include "game/objects/fire_object.h"
#include "game/persons/role_squad.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_rl.h"
#include "net/netarchive.h"
#include "particles/waterjet.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"
#include "tests/support/temp_tree.h"

namespace {

// The squad's jets hit nothing.
class FreeJets : public WaterJetEnvironment {
 public:
  float GetGameTime() override { return 0.0f; }
  bool FindNearestIntersection(const eng::Vec3&, const eng::Vec3&, WaterJetHit&) override { return false; }
};

// Counts the host's scores and the heat hooks.
class WaterSession : public unitactiontest::CursorSession {
 public:
  void AddPlayerScore(int player, int scoreKind) override { scores.push_back({player, scoreKind}); }
  struct Score {
    int player;
    int kind;
  };
  std::vector<Score> scores;
};

class Extinguish : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    waterSession.mission = &hintMission;
    SetSceneGameSession(&waterSession);
    SetSquadJetEnvironment(&jets);
  }
  void TearDown() override {
    hoses.clear();
    scene.reset();
    SetSquadJetEnvironment(nullptr);
    World::TearDown();
  }

  // A firefighter of the squad role with the equipment (a hose carrier gets a laid hose).
  EPerson* Firefighter(const eng::Vec3& at, int32_t equipment) {
    EPerson* person = AddPersonAt(at);
    person->SetRole(PRT_SQUAD, true);
    person->mEquipment = equipment;
    if (equipment == water_actions::kHose) {
      hoses.push_back(std::make_unique<EFirehose>(-1));
      hoses.back()->SetCarrier(person);
    }
    return person;
  }
  // The fixture makes every firefighter a squad member and every truck a cannon vehicle; a test
  // that finds otherwise stops here rather than reading through a null pointer.
  // A squad kind that dives (it offers "Dive" and swims a person in tow).
  Prototype* DiverKind() {
    personworld::PrototypeTraits traits;
    traits.role = PRT_SQUAD;
    traits.commands = {"Dive"};
    traits.animations = {"swimperson"};
    personPrototypes.push_back(personworld::MakePrototype(traits));
    return personPrototypes.back().get();
  }
  static PersonRoleSquad* Squad(EPerson* person) {
    return Present(dynamic_cast<PersonRoleSquad*>(person->GetRole()), "squad role");
  }
  // A fire object of the owner (or none) at the point, burning as asked.
  EFireObject* AddFire(EGenericObject* owner, const eng::Vec3& at, bool burning = true, bool inHouse = false) {
    auto* fire = new EFireObject(eng::Vec4{at.x, at.y, at.z, 1.0f}, 20.0f, 40.0f, "Standard");
    scene->AddActor(fire, true);
    fire->mOwner = owner;
    fire->mBurning = burning;
    fire->mInHouse = inHouse;
    if (owner != nullptr) owner->mFireObjects.push_back(fire);
    return fire;
  }
  // A plain object with one burning fire object at its centre.
  EObject* Burning(const eng::Vec3& at) {
    EObject* object = AddObjectAt(at);
    // The grid finds it where it stands.
    scene->mGrid.RemoveObject(object, true);
    object->SetBox(at - eng::Vec3{50, 50, 50}, at + eng::Vec3{50, 50, 50});
    scene->mGrid.AddObject(object);
    AddFire(object, at);
    return object;
  }
  // A vehicle of the module type, its module installed.
  EVehicle* AddUnitVehicle(int32_t type, const eng::Vec3& at) {
    prototypes.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(type)));
    EVehicle* added = AddVehicle(prototypes.back().get(), at);
    added->SetFunctionType(VT_NONE);
    added->SetFunctionType(type);
    if (EVehicleFunction* module = added->GetFunction()) module->OnInstall();
    return added;
  }
  static EVehicleFunctionCannon* CannonOf(EVehicle* vehicle) {
    return Present(dynamic_cast<EVehicleFunctionCannon*>(vehicle->GetFunction()), "cannon module");
  }
  // The cannon module of a unit that may be a person or a vehicle of another module.
  static EVehicleFunctionCannon* CannonModuleIfAny(EGenericObject* unit) {
    auto* vehicle = dynamic_cast<EVehicle*>(unit);
    return vehicle != nullptr ? dynamic_cast<EVehicleFunctionCannon*>(vehicle->GetFunction()) : nullptr;
  }
  template <class T>
  static T* Present(T* part, const char* what) {
    if (part == nullptr) {
      std::fprintf(stderr, "extinguish fixture: the %s is missing\n", what);
      std::abort();
    }
    return part;
  }

  WaterSession waterSession;
  FreeJets jets;
  std::vector<std::unique_ptr<EFirehose>> hoses;
  std::vector<std::unique_ptr<VehiclePrototype>> prototypes;
  std::vector<std::unique_ptr<PersonPrototype>> personPrototypes;
};

// ---------------------------------------------------------------------------------------------
// Heat

// Strength 12.5 takes 0.625 per tick at 20 ticks a second from the fire object, whether it belongs
// to an object (through the object's heat, outside fire objects only) or to nothing; the host
// counts one extinguishing score per tick of water.
TEST_F(Extinguish, StrengthIsHeatPerSecondOfGameTime) {
  struct Case {
    const char* what;
    bool owned;
    bool host;
  };
  for (const Case& c : {Case{"owned", true, false}, Case{"ownerless", false, false}, Case{"host", true, true}}) {
    SCOPED_TRACE(c.what);
    EVehicle* unit = AddVehicle(nullptr, {0, 0, 0});
    EObject* target = AddObjectAt({400, 0, 0});
    EFireObject* fire = AddFire(c.owned ? target : nullptr, {400, 0, 0});
    EFireObject* inside = AddFire(target, {400, 0, 0}, true, true);
    if (!c.owned) target->mFireObjects.push_back(fire);
    waterSession.host = c.host;
    waterSession.scores.clear();
    auto* action = unit->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(target), 12.5f);
    ASSERT_NE(action, nullptr);
    for (int tick = 1; tick <= 3; ++tick) {
      EXPECT_EQ(Step(*unit), AR_RUNNING);
      EXPECT_NEAR(fire->mHeat, -0.625f * static_cast<float>(tick), 1e-5f);
    }
    EXPECT_EQ(inside->mHeat, 0.0f) << "water from outside leaves the inside fire objects";
    EXPECT_EQ(waterSession.scores.size(), c.host ? 3u : 0u);
    if (c.host && !waterSession.scores.empty()) {
      EXPECT_EQ(waterSession.scores[0].kind, SceneGameSession::ECS_EXTINGUISH);
    }
    unit->ClearActions();
    if (!c.owned) target->mFireObjects.clear();
  }
}

// How the action ends: out after spraying finishes; never sprayed, no fire objects, a vanished
// or attached target and a person without equipment (range 0) fail, which clears the list.
TEST_F(Extinguish, EndsByWhatBecameOfTheTarget) {
  struct Case {
    const char* what;
    int32_t equipment;
    std::function<void(EObject&)> before;  // before the first update
    std::function<void(EObject&)> after;   // after one update with water
    EActionResult expected;
  };
  const auto douse = [](EObject& target) {
    for (Actor* actor : target.mFireObjects) static_cast<EFireObject*>(actor)->mBurning = false;
  };
  const Case cases[] = {
      {"out after spraying", water_actions::kExtinguisher, nullptr, douse, AR_FINISHED},
      {"never sprayed", water_actions::kExtinguisher, douse, nullptr, AR_FAILED},
      {"no fire objects", water_actions::kExtinguisher, [](EObject& t) { t.mFireObjects.clear(); }, nullptr, AR_FAILED},
      {"range 0", 0, nullptr, nullptr, AR_FAILED},
      {"target gone", water_actions::kExtinguisher, nullptr,
       [this](EObject& t) {
         for (Actor* fire : t.mFireObjects) static_cast<EFireObject*>(fire)->mOwner = nullptr;
         t.mFireObjects.clear();
         scene->RemoveActor(&t);
       },
       AR_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* person = Firefighter({0, 0, 0}, c.equipment);
    EObject* target = Burning({150, 0, 0});
    auto* action = person->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(target), 12.5f);
    ASSERT_NE(action, nullptr);
    person->PushAction<EActionWait>(APM_APPEND, 5.0f);
    if (c.before) c.before(*target);
    EActionResult result = Step(*person);
    if (c.after) {
      ASSERT_EQ(result, AR_RUNNING);
      c.after(*target);
      result = Step(*person);
    }
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(person->GetActionList().GetCount(), c.expected == AR_FAILED ? 0 : 1);
    EXPECT_FALSE(Squad(person)->IsSprayOn()) << "the spray stops with the action";
    person->ClearActions();
  }
}

// ---------------------------------------------------------------------------------------------
// The choice of the fire object

// Near choices (within range of their extinguish point) win over far ones, the later of two at
// the same distance; a far one replaces another only when strictly nearer; a fire object that
// does not burn is measured by its position and wins ties. A loaded record with the inside flag
// fights only Inhouse fire objects and finishes once nothing burns inside. A vehicle target's own
// fire object is taken when it lies in range.
TEST_F(Extinguish, FindFireChoosesNearThenFar) {
  struct Fire {
    float x;
    bool burning;
    bool inHouse;
  };
  struct Case {
    const char* what;
    std::vector<Fire> fires;
    bool inside;
    int expectedIndex;  // -1: none
    int expectedResult;
  };
  // The extinguisher reaches 300; the extinguish point lies 20 (the fire's radius) before its
  // centre.
  const Case cases[] = {
      {"near beats far", {{600, true, false}, {250, true, false}}, false, 1, 0},
      {"near tie: the later", {{250, true, false}, {250, true, false}}, false, 1, 0},
      {"far tie: the first", {{600, true, false}, {600, true, false}}, false, 0, 0},
      {"far: the strictly nearer", {{700, true, false}, {600, true, false}}, false, 1, 0},
      {"cold tie: the later", {{500, false, false}, {500, false, false}, {900, true, false}}, false, 1, 0},
      {"inside: Inhouse only", {{100, true, false}, {250, true, true}}, true, 1, 0},
      {"inside: nothing burns inside", {{100, true, false}, {250, false, true}}, true, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* person = Firefighter({0, 0, 0}, water_actions::kExtinguisher);
    EObject* target = AddObjectAt({200, 0, 0});
    target->SetBounds({200, 0, 0, 1}, 1.0f, 1.0f, 0.0f);
    std::vector<EFireObject*> fires;
    for (const Fire& f : c.fires) fires.push_back(AddFire(target, {f.x, 0, 0}, f.burning, f.inHouse));
    EActionExtinguish action;
    ASSERT_TRUE(action.Init(person, target, 12.5f));
    if (c.inside) {
      // The inside flag as a savegame brings it.
      EActionExtinguish writer;
      ASSERT_TRUE(writer.Init(person, target, 12.5f));
      BLNetArchive patched;
      EAction& base = writer;
      base.EAction::SerializeTo(patched);
      patched.WriteInt32(target->GetId());
      patched.WriteBool(false);
      patched.WriteBool(true);
      patched.WriteFloat(12.5f);
      patched.WriteBool(true);
      patched.WriteInt32(-1);
      patched.WriteInt32(0);
      patched.WriteBool(false);
      BLNetArchive in(patched.GetStream());
      ASSERT_TRUE(action.SerializeFrom(in));
      ASSERT_TRUE(action.IsInside());
    }
    EXPECT_EQ(action.FindFire(), c.expectedResult);
    EXPECT_EQ(action.GetFireId(), c.expectedIndex < 0 ? -1 : fires[static_cast<size_t>(c.expectedIndex)]->GetId());
  }

  // A burning vehicle: its own fire object, in range.
  EVehicle* unit = AddVehicle(nullptr, {0, 0, 0}, 50.0f);
  EVehicle* car = AddVehicle(nullptr, {600, 0, 0}, 50.0f);
  EFireObject* own = car->GetFireObject();
  if (own == nullptr) GTEST_SKIP() << "the vehicle got no fire object of its own outside a game";
  own->mBurning = true;
  own->mActive = true;
  car->mOnFire = true;
  EActionExtinguish onCar;
  ASSERT_TRUE(onCar.Init(unit, car, 20.0f));
  EXPECT_EQ(onCar.FindFire(), 0);
  EXPECT_EQ(onCar.GetFireId(), own->GetId());
  car->mWreck = true;
  EXPECT_EQ(onCar.FindFire(), 2) << "an exploded vehicle without water: failed";
}

// ---------------------------------------------------------------------------------------------
// Hose, extinguisher and cannon

// A hose carrier within 200 of the aim point is sent back once, still wetting the fire in that
// tick with the jet off; from then on he sprays from where he stands. Without a hose he stops.
TEST_F(Extinguish, TheHoseCarrierBacksOffOnce) {
  EPerson* person = Firefighter({0, 0, 0}, water_actions::kHose);
  EObject* target = Burning({150, 0, 0});
  EFireObject* fire = static_cast<EFireObject*>(target->mFireObjects[0]);
  auto* action = person->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(target), 20.0f);
  ASSERT_NE(action, nullptr);
  action->Update();
  EXPECT_TRUE(action->IsBackedOff());
  EXPECT_FALSE(Squad(person)->IsHoseJetOn());
  EXPECT_NEAR(fire->mHeat, -1.0f, 1e-5f);
  action->Update();
  EXPECT_TRUE(Squad(person)->IsHoseJetOn());
  EXPECT_NEAR(fire->mHeat, -2.0f, 1e-5f);
  EXPECT_TRUE(unit_actions::IsPlaying(*person, "usehose"));
  hoses.clear();
  EXPECT_EQ(action->Update(), AR_FINISHED) << "no hose any more";
}

// Where the water actions and the lift put what they push: for each push, the action that heads
// the unit's list after the pushing update and the one behind it ("" for none). A walk pushed by
// a running action goes in front of it, so the unit walks first and the action resumes after.
TEST_F(Extinguish, PushedActionsRunInTheirOrder) {
  Prototype* diverKind = DiverKind();
  // A firefighter with the equipment told to extinguish an object burning that far off.
  const auto sprayer = [this](int32_t equipment, float fireAt) {
    EPerson* person = Firefighter({0, 0, 0}, equipment);
    const float strength = equipment == water_actions::kHose ? 20.0f : 12.5f;
    person->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(Burning({fireAt, 0, 0})), strength);
    return person;
  };
  // A diver on land told to lift a drowning person, the walks he made so far finished.
  const auto diver = [&](int walksDone) {
    EPerson* unit = AddPerson(diverKind, {0, 0, 0});
    unit->SetRole(PRT_SQUAD, true);
    EPerson* swimmer = AddPersonAt({100, 0, 0});
    swimmer->SetRole(PRT_DROWNING, true);
    unit->PushAction<EActionLiftPerson>(APM_APPEND, static_cast<EGenericObject*>(swimmer));
    for (int walk = 0; walk < walksDone; ++walk) {
      Step(*unit);
      unit->GetActionList().RemoveCurrent();
    }
    return unit;
  };
  struct Case {
    const char* name;
    // Queues the actions on a new unit and answers it; the list is then stepped once.
    std::function<EPerson*()> arrange;
    const char* head;
    const char* second;
  };
  const Case cases[] = {
      {"a hose carrier too close to the fire backs off before he sprays",
       [&] { return sprayer(water_actions::kHose, 150.0f); }, "EActionFindPath", "EActionExtinguish"},
      {"a hose carrier far enough off sprays at once", [&] { return sprayer(water_actions::kHose, 600.0f); },
       "EActionExtinguish", ""},
      {"an extinguisher carrier sprays at once", [&] { return sprayer(water_actions::kExtinguisher, 150.0f); },
       "EActionExtinguish", ""},
      {"a hose carrier's walk with the hose runs before the extinguishing queued behind it",
       [&] {
         EPerson* person = Firefighter({0, 0, 0}, water_actions::kHose);
         person->PushAction<EActionMoveWithHose>(APM_APPEND, 300.0f, 0.0f, 0.0f);
         person->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(Burning({800, 0, 0})), 20.0f);
         return person;
       },
       "EActionFindPath", "EActionExtinguish"},
      {"a diver on land walks to the person before the lift goes on", [&] { return diver(0); }, "EActionFindPath",
       "EActionLiftPerson"},
      {"so he does a second time", [&] { return diver(1); }, "EActionFindPath", "EActionLiftPerson"},
      {"and a third time", [&] { return diver(2); }, "EActionFindPath", "EActionLiftPerson"},
      {"after the third walk the lift ends", [&] { return diver(3); }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* unit = c.arrange();
    Step(*unit);
    const std::vector<std::string> names = Names(*unit);
    EXPECT_EQ(names.size() > 0 ? names[0] : "", c.head);
    EXPECT_EQ(names.size() > 1 ? names[1] : "", c.second);
    unit->ClearActions();
  }
}

// The extinguisher carrier turns to face the fire it sprays.
TEST_F(Extinguish, TheExtinguisherTurnsToTheFire) {
  EPerson* person = Firefighter({0, 0, 0}, water_actions::kExtinguisher);
  EObject* target = Burning({0, 200, 0});
  auto* action = person->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(target), 12.5f);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(Step(*person), AR_RUNNING);
  const eng::Vec3 facing = person->mRotation.Column(0);
  EXPECT_NEAR(facing.x, 0.0f, 1e-3f);
  EXPECT_NEAR(facing.y, 1.0f, 1e-3f);
  EXPECT_TRUE(Squad(person)->IsSprayOn());
  EXPECT_TRUE(unit_actions::IsPlaying(*person, "useextinguis"));
}

// A cannon that has not finished aiming applies nothing and keeps running; aimed, it wets the
// fire object it was turned to with the action's strength; the end releases it.
TEST_F(Extinguish, AnUnaimedCannonAppliesNothing) {
  EVehicle* truck = AddUnitVehicle(VT_TLF, {0, 0, 0});
  EVehicleFunctionCannon* cannon = CannonOf(truck);
  ASSERT_NE(cannon, nullptr);
  EObject* target = Burning({600, 0, 0});
  EFireObject* fire = static_cast<EFireObject*>(target->mFireObjects[0]);
  auto* action = truck->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(target), 30.0f);
  ASSERT_NE(action, nullptr);
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(Step(*truck), AR_RUNNING);
  EXPECT_EQ(fire->mHeat, 0.0f);
  EXPECT_EQ(cannon->GetTarget(), static_cast<Actor*>(fire));
  EXPECT_EQ(cannon->mPower, 30.0f);
  EXPECT_FALSE(action->IsSprayed());
  cannon->mAimed = true;
  EXPECT_EQ(Step(*truck), AR_RUNNING);
  EXPECT_NEAR(fire->mHeat, -1.5f, 1e-5f);
  fire->mBurning = false;
  EXPECT_EQ(Step(*truck), AR_FINISHED);
  EXPECT_EQ(cannon->GetTargetId(), -1);
  EXPECT_FALSE(cannon->mAimed);
  EXPECT_EQ(cannon->mArcAngle, 25.0f);
}

// ---------------------------------------------------------------------------------------------
// Cooling

// Cooling never finishes while the target stays coolable and in range: -150 a second for the
// extinguisher, -400 for the hose, -10 x the cannon's strength, -250 for the ladder; it finishes
// once the flag goes, or out of range. Init refuses a target that is not coolable.
TEST_F(Extinguish, CoolingRunsWhileCoolable) {
  struct Case {
    const char* what;
    std::function<EGenericObject*()> unit;
    float perTick;
  };
  const Case cases[] = {
      {"extinguisher", [this] { return Firefighter({0, 0, 0}, water_actions::kExtinguisher); }, -150.0f * 0.05f},
      {"hose", [this] { return Firefighter({0, 0, 0}, water_actions::kHose); }, -400.0f * 0.05f},
      {"cannon",
       [this] {
         EVehicle* truck = AddUnitVehicle(VT_TLF, {0, 0, 0});
         CannonOf(truck)->mAimed = true;
         return truck;
       },
       -10.0f * 25.0f * 0.05f},
      {"ladder", [this] { AddLadder({0, 0, 0}); return vehicle; }, -250.0f * 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EGenericObject* unit = c.unit();
    EObject* tank = AddObjectAt({200, 0, 0});
    EFireObject* fire = AddFire(tank, {200, 0, 0}, false);
    EXPECT_EQ(unit->PushAction<EActionCool>(APM_APPEND, static_cast<EGenericObject*>(tank)), nullptr)
        << "not coolable";
    tank->SetFlag(OF_COOLABLE);
    if (auto* cannon = CannonModuleIfAny(unit))
      cannon->mPower = 25.0f;
    auto* action = unit->PushAction<EActionCool>(APM_APPEND, static_cast<EGenericObject*>(tank));
    ASSERT_NE(action, nullptr);
    if (auto* cannon = CannonModuleIfAny(unit)) {
      Step(*unit);  // the cannon turns to the new target first
      cannon->mAimed = true;
      fire->mHeat = 0.0f;
    }
    for (int tick = 1; tick <= 20; ++tick) ASSERT_EQ(Step(*unit), AR_RUNNING);
    EXPECT_NEAR(fire->mHeat, 20.0f * c.perTick, 1e-3f);
    tank->ClearFlag(OF_COOLABLE);
    EXPECT_EQ(Step(*unit), AR_FINISHED);
  }
}

// ---------------------------------------------------------------------------------------------
// The ladder's cannon

// On a burning vehicle the ladder keeps cooling its own fire object, even when it stops burning,
// until the action is replaced.
TEST_F(Extinguish, TheLadderCoolsAVehicleOn) {
  EVehicleFunctionDLK* ladder = AddLadder({0, 0, 0});
  ASSERT_NE(ladder, nullptr);
  EVehicle* ladderVehicle = vehicle;
  EVehicle* car = AddVehicle(nullptr, {500, 0, 0}, 50.0f);
  EFireObject* own = car->GetFireObject();
  if (own == nullptr) GTEST_SKIP() << "the vehicle got no fire object of its own outside a game";
  own->mBurning = true;
  auto* action =
      ladderVehicle->PushAction<EActionCannonExtinguish>(APM_APPEND, static_cast<EGenericObject*>(car), 25.0f, true);
  ASSERT_NE(action, nullptr);
  EXPECT_FLOAT_EQ(action->GetStrength(), 250.0f) << "cooling: ten times";
  EXPECT_EQ(Step(*ladderVehicle), AR_RUNNING);
  EXPECT_TRUE(ladder->mCannonInUse);
  EXPECT_EQ(ladder->GetJetTarget(), static_cast<Actor*>(own));
  own->mBurning = false;
  for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(Step(*ladderVehicle), AR_RUNNING);
  EXPECT_NEAR(own->mHeat, -250.0f * 0.05f * 6.0f, 1e-3f);
  ladderVehicle->ClearActions();
  EXPECT_FALSE(ladder->mCannonInUse);
  EXPECT_EQ(ladder->GetJetTarget(), nullptr);
}

// An extinguishing ladder whose target went out takes the nearest burning object within 750 of
// its head and farther than the least distance; with none it finishes. A cooling one keeps its
// target.
TEST_F(Extinguish, TheLadderRetargetsWithin750) {
  EVehicleFunctionDLK* ladder = AddLadder({0, 0, 0});
  ASSERT_NE(ladder, nullptr);
  EVehicle* ladderVehicle = vehicle;
  const eng::Vec3 head = ladder->GetPart(EVehicleFunctionDLK::kBasket)->mPosition;
  EObject* first = Burning({head.x + 400, head.y, 0});
  EObject* tooNear = Burning({head.x + 50, head.y + 50, 0});
  EObject* farther = Burning({head.x, head.y + 600, 0});
  EObject* beyond = Burning({head.x - 800, head.y, 0});
  (void)tooNear;
  (void)beyond;
  auto* action =
      ladderVehicle->PushAction<EActionCannonExtinguish>(APM_APPEND, static_cast<EGenericObject*>(first), 25.0f, false);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(Step(*ladderVehicle), AR_RUNNING);
  for (Actor* fire : first->mFireObjects) static_cast<EFireObject*>(fire)->mBurning = false;
  ASSERT_EQ(Step(*ladderVehicle), AR_RUNNING);
  EXPECT_EQ(action->GetTargetId(), farther->GetId());
  for (Actor* fire : farther->mFireObjects) static_cast<EFireObject*>(fire)->mBurning = false;
  for (Actor* fire : tooNear->mFireObjects) static_cast<EFireObject*>(fire)->mBurning = false;
  EXPECT_EQ(Step(*ladderVehicle), AR_FINISHED) << "nothing left within 750";

  EObject* tank = Burning({head.x + 300, head.y, 0});
  auto* cooling =
      ladderVehicle->PushAction<EActionCannonExtinguish>(APM_APPEND, static_cast<EGenericObject*>(tank), 25.0f, true);
  ASSERT_NE(cooling, nullptr);
  for (Actor* fire : tank->mFireObjects) static_cast<EFireObject*>(fire)->mBurning = false;
  EXPECT_EQ(Step(*ladderVehicle), AR_RUNNING);
  EXPECT_EQ(cooling->GetTargetId(), tank->GetId());
}

// A firefighter in the basket works the ladder's cannon (the basket's Extinguish and Cool push the
// action on him): the action takes the ladder he stands on and marks its cannon in use. Where the
// ladder is set up at the target, the basket at its window, the cannon fights the fire inside;
// elsewhere the outside fire. A firefighter on foot has no cannon.
TEST_F(Extinguish, TheBasketPersonWorksTheLaddersCannon) {
  EVehicleFunctionDLK* ladder = AddLadder({0, 0, 0});
  ASSERT_NE(ladder, nullptr);
  EVehicle* ladderVehicle = vehicle;
  struct Case {
    const char* what;
    bool setUpAtTarget;
    bool insideFought;
  };
  const Case cases[] = {
      {"a ladder set up where it stands", false, false},
      {"a ladder set up at the target", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* person = Firefighter({0, 0, 300}, 0);
    person->mVehicleId = ladderVehicle->GetId();
    EObject* house = AddObjectAt({400, 0, 0});
    EFireObject* outside = AddFire(house, {400, 0, 0}, true, false);
    EFireObject* inside = AddFire(house, {420, 0, 200}, true, true);
    ladder->SetTarget(c.setUpAtTarget ? house : nullptr);
    auto* action =
        person->PushAction<EActionCannonExtinguish>(APM_APPEND, static_cast<EGenericObject*>(house), 25.0f, false);
    ASSERT_NE(action, nullptr) << "the person in the basket has the ladder's cannon";
    EXPECT_EQ(Step(*person), AR_RUNNING);
    EXPECT_TRUE(ladder->mCannonInUse);
    EXPECT_EQ(ladder->GetJetTarget(), static_cast<Actor*>(c.insideFought ? inside : outside));
    person->ClearActions();
    EXPECT_FALSE(ladder->mCannonInUse) << "the action's end lets the cannon go";
    ladder->SetTarget(nullptr);
  }
  EPerson* walker = Firefighter({0, 0, 0}, 0);
  EObject* fire = Burning({400, 0, 0});
  EXPECT_EQ(walker->PushAction<EActionCannonExtinguish>(APM_APPEND, static_cast<EGenericObject*>(fire), 25.0f, false),
            nullptr)
      << "on foot";
}

// ---------------------------------------------------------------------------------------------
// The switches

// Taking and letting go of the nozzle end with AR_FAILED, which empties the person's queue; the
// water switches act on the water cannon truck only; the bucket is refused a flag it already has.
TEST_F(Extinguish, TheSwitchesDoTheirWork) {
  EVehicleFunctionDLK* ladder = AddLadder({0, 0, 0});
  ASSERT_NE(ladder, nullptr);
  EPerson* person = Firefighter({0, 0, 0}, 0);
  person->mVehicleId = vehicle->GetId();
  person->PushAction<EActionUseCannon>(APM_APPEND);
  person->PushAction<EActionWait>(APM_APPEND, 5.0f);
  EXPECT_EQ(Step(*person), AR_FAILED);
  EXPECT_EQ(person->GetActionList().GetCount(), 0);
  EXPECT_TRUE(ladder->mCannonInUse);
  EXPECT_TRUE(unit_actions::IsPlaying(*person, "holdobj2"));
  ladder->mCannonAim = eng::EulerToMatrix({30.0f, 0.0f, 0.0f});
  person->PushAction<EActionStopUseCannon>(APM_APPEND);
  person->PushAction<EActionWait>(APM_APPEND, 5.0f);
  EXPECT_EQ(Step(*person), AR_FAILED);
  EXPECT_EQ(person->GetActionList().GetCount(), 0);
  EXPECT_FALSE(ladder->mCannonInUse);
  EXPECT_NEAR(ladder->mCannonAim.Column(0).x, 1.0f, 1e-5f);
  person->mVehicleId = -1;
  person->PushAction<EActionUseCannon>(APM_APPEND);
  EXPECT_EQ(Step(*person), AR_FINISHED) << "not aboard";

  EVehicle* truck = AddUnitVehicle(VT_WAW, {1000, 0, 0});
  auto* water = dynamic_cast<EVehicleFunctionWaW*>(truck->GetFunction());
  ASSERT_NE(water, nullptr);
  truck->PushAction<EActionWaterOn>(APM_APPEND);
  EXPECT_EQ(Step(*truck), AR_FINISHED);
  EXPECT_TRUE(water->IsActive());
  truck->PushAction<EActionWaterOff>(APM_APPEND);
  EXPECT_EQ(Step(*truck), AR_FINISHED);
  EXPECT_FALSE(water->IsActive());
  vehicle->PushAction<EActionWaterOn>(APM_APPEND);
  EXPECT_EQ(Step(*vehicle), AR_FAILED) << "a ladder has no water switch";

  EVehicle* loaderVehicle = AddUnitVehicle(VT_RL, {-1000, 0, 0});
  auto* loader = dynamic_cast<EVehicleFunctionRL*>(loaderVehicle->GetFunction());
  ASSERT_NE(loader, nullptr);
  ASSERT_TRUE(loader->IsBucketFlagSet());
  EXPECT_EQ(loaderVehicle->PushAction<EActionMoveBucket>(APM_APPEND, true), nullptr) << "already raised";
  EXPECT_EQ(truck->PushAction<EActionMoveBucket>(APM_APPEND, false), nullptr) << "no wheel loader";
  auto* bucket = loaderVehicle->PushAction<EActionMoveBucket>(APM_APPEND, false);
  ASSERT_NE(bucket, nullptr);
  EXPECT_TRUE(loader->IsBucketBusy());
  EXPECT_FALSE(bucket->IsInterruptible());
  EXPECT_EQ(Step(*loaderVehicle), AR_RUNNING);
  EXPECT_FALSE(loader->IsBucketFlagSet());
  EXPECT_FALSE(loader->IsBucketBusy());
  EXPECT_EQ(Step(*loaderVehicle), AR_RUNNING);
  EXPECT_EQ(Step(*loaderVehicle), AR_FINISHED);
}

// ---------------------------------------------------------------------------------------------
// Records

// One row per class: a started action's record, read into a fresh one and written again, gives
// the same bytes in a typed file archive, a plain one and a network archive; every cut of the
// record fails. A stored bucket phase outside 0 to 2 finishes.
TEST_F(Extinguish, RecordsRoundTripInEveryArchive) {
  AddLadder({0, 0, 0});
  EVehicle* ladderVehicle = vehicle;
  EPerson* person = Firefighter({0, -500, 0}, water_actions::kExtinguisher);
  EObject* target = Burning({300, 0, 0});
  target->SetFlag(OF_COOLABLE);
  EVehicle* loaderVehicle = AddUnitVehicle(VT_RL, {-1000, 0, 0});
  recordtest::ExpectRecordRows({
      {"EActionExtinguish",
       [&] { return person->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(target), 12.5f); },
       true},
      {"EActionCool", [&] { return person->PushAction<EActionCool>(APM_APPEND, static_cast<EGenericObject*>(target)); },
       true},
      {"EActionCannonExtinguish",
       [&] {
         return ladderVehicle->PushAction<EActionCannonExtinguish>(APM_APPEND, static_cast<EGenericObject*>(target),
                                                                   25.0f, false);
       },
       true},
      {"EActionUseCannon", [&] { return person->PushAction<EActionUseCannon>(APM_APPEND); }},
      {"EActionStopUseCannon", [&] { return person->PushAction<EActionStopUseCannon>(APM_APPEND); }},
      {"EActionWaterOn", [&] { return ladderVehicle->PushAction<EActionWaterOn>(APM_APPEND); }},
      {"EActionWaterOff", [&] { return ladderVehicle->PushAction<EActionWaterOff>(APM_APPEND); }},
      {"EActionMoveBucket", [&] { return loaderVehicle->PushAction<EActionMoveBucket>(APM_APPEND, false); }},
  }, false);

  // A stored bucket phase beyond the three finishes.
  EActionMoveBucket bucket;
  BLNetArchive odd;
  static_cast<EAction&>(bucket).EAction::SerializeTo(odd);
  odd.WriteUInt32(7);
  odd.WriteFloat(0.0f);
  odd.WriteBool(true);
  BLNetArchive in(odd.GetStream());
  ASSERT_TRUE(bucket.SerializeFrom(in));
  EXPECT_EQ(bucket.GetPhase(), 7u);
  EXPECT_EQ(bucket.Update(), AR_FINISHED);
}

}  // namespace
