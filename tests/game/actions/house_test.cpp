// Entering and leaving enterable houses, the evacuation order, the rescue helicopter's winch and
// sending people away, over the unit actions' world with a shop whose entrance door is built from
// a panel model, a rescue helicopter of type 102 and a clock for the hints.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/timer.h"
#include "game/actions/find_path.h"
#include "game/actions/action_queries.h"
#include "game/actions/house_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/persons/person_role.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_heli.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"
#include "tests/game/objects/open_house_support.h"
#include "tests/support/model_host_stub.h"

namespace {

// Makes the entities of the door and house models.
class HouseModelHost : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    return CreateObjectEntity(kind, position, modelFile, nullptr, nullptr);
  }
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype* prototype) override {
    (void)parameters;
    (void)prototype;
    const std::string name = modelFile != nullptr ? modelFile : "";
    if (entityClass != 0 || (name != "mod:Models/door.MODEL" && name != "mod:Models/shop.MODEL")) return nullptr;
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(name == "mod:Models/door.MODEL" ? panel : std::make_shared<eng::Model>());
    entity->SetPosition(position);
    entities.push_back(std::move(entity));
    return entities.back().get();
  }
  void RemoveEntity(eng::Entity* entity) override { entity->Remove(); }
  std::shared_ptr<eng::Model> panel = openhouse_test::PanelModel();
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
};

class HouseTicker : public ActionMessageTicker {
 public:
  void AddMessageForPlayer(const BLWString& text, int player, float r, float g, float b) override {
    (void)player;
    (void)r;
    (void)g;
    (void)b;
    messages.push_back(BLString(text).GetText());
  }
  std::vector<std::string> messages;
};

class HouseMission : public unitactiontest::HintMission {
 public:
  const char* GetCampaignMissionName() const override { return name; }
  const char* name = nullptr;
};

// A path step queued after the house action.
inline constexpr const char* kHouseFindPathName = "EActionFindPath";
class HousePathStep : public EActionClass<HousePathStep> {
 public:
  static constexpr const char* kClassName = kHouseFindPathName;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override { return AR_RUNNING; }
};

class Houses : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetPrototypeModelHost(&host);
    EHouse::RegisterClass();
    EOpenHouse::RegisterClass();
    SetActionMessageTicker(&ticker);
    house_actions::SetHintClock(&clock);
    house_actions::ResetHints();
    cursorSession.mission = &mission;
    doorPart = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
    doorPart->mModelName = u"mod:Models/door.MODEL";
    squadKind = Kind(PRT_SQUAD);
    civilianKind = Kind(PRT_CIVILIAN);
  }
  void TearDown() override {
    scene.reset();
    house_actions::SetHintClock(nullptr);
    SetActionMessageTicker(nullptr);
    SetPrototypeModelHost(nullptr);
    World::TearDown();
  }
  PersonPrototype* Kind(int32_t role) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    kinds.push_back(personworld::MakePrototype(traits));
    return kinds.back().get();
  }
  // A shop at the position whose entrance door stands at `door` in its frame (x out of the house).
  EOpenHouse* Shop(const eng::Vec3& at = {1000, 2000, 0}, const eng::Vec4& door = {0, -300, 0, 1}) {
    prototypes.push_back(std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                          BLWString(u"mod:Prototypes/OpenHouses/shop_floor.zqp")));
    HousePrototype* prototype = prototypes.back().get();
    prototype->mModelName = u"mod:Models/shop.MODEL";
    EPrototypeDoor* element = prototype->AddDoor(doorPart.get());
    element->mEntrance = true;
    element->mPosition = door;
    auto* house = static_cast<EOpenHouse*>(scene->CreateObjectFromPrototype(prototype, -1));
    house->mPosition = at;
    scene->AddActor(house, false);
    house->SetBounds({at.x, at.y, at.z, 1.0f}, 400.0f, 400.0f, 0.0f);
    return house;
  }
  static void SetDoorState(EOpenHouse& house, int32_t state) {
    auto* node = house.mDoorStates.Find(house.GetEntranceDoorId());
    ASSERT_NE(node, nullptr);
    node->mValue->state = state;
  }
  static eng::Vec3 Xyz(const eng::Vec4& v) { return {v.x, v.y, v.z}; }
  // A person of the kind whose 2D edge distance to the point is `distance`, on the far side from
  // the house.
  EPerson* PersonAtEdgeDistance(PersonPrototype* kind, const EOpenHouse& house, const eng::Vec3& point, float distance) {
    EPerson* person = AddPerson(kind, point);
    person->SetRole(kind->mRole, true);
    (void)house;
    // Along x only, so that the distances come out exact.
    const eng::Vec3 away{1.0f, 0.0f, 0.0f};
    Stand(*person, point + away * 100.0f);
    const float edge = person->GetEdgeDistance2DToXY(point.x, point.y);
    Stand(*person, point + away * (100.0f + distance - edge));
    return person;
  }
  EPerson* Civilian(const eng::Vec3& at) {
    EPerson* person = AddPerson(civilianKind, at);
    person->SetRole(PRT_CIVILIAN, true);
    return person;
  }
  // One tick of the person's list and of the house's doors; the person's box follows it, as its
  // entity's would.
  EActionResult TickHouse(EPerson& unit, EOpenHouse& house) {
    const EActionResult result = unit.GetActionList().Update();
    house.UpdateDoorAnimators();
    Stand(unit, unit.mPosition);
    return result;
  }
  EActionResult RunHouse(EPerson& unit, EOpenHouse& house, int ticks = 400) {
    EActionResult result = AR_FINISHED;
    for (int k = 0; k < ticks && !unit.GetActionList().IsEmpty(); ++k) result = TickHouse(unit, house);
    return result;
  }
  int CountPrinted(const std::string& line) {
    int count = 0;
    for (const std::string& printed : console.Lines())
      if (printed.find(line) != std::string::npos) ++count;
    return count;
  }

  HouseModelHost host;
  HouseTicker ticker;
  HouseMission mission;
  eng::ManualClock clock{100.0};
  std::unique_ptr<Prototype> doorPart;
  std::vector<std::unique_ptr<HousePrototype>> prototypes;
  std::vector<std::unique_ptr<PersonPrototype>> kinds;
  PersonPrototype* squadKind = nullptr;
  PersonPrototype* civilianKind = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Entering and leaving

// Entry is allowed up to 50 from the outer entrance point, leaving up to 100 from the inner one.
TEST_F(Houses, EntryReachesFiftyAndLeavingAHundred) {
  EOpenHouse* house = Shop();
  ASSERT_NE(house->GetEntranceDoorId(), 0);
  SetDoorState(*house, DS_OPEN);
  struct Case {
    bool enter;
    float distance;
    bool passes;
  };
  for (const Case& c : {Case{true, 50.0f, true}, Case{true, 50.5f, false}, Case{false, 100.0f, true},
                        Case{false, 100.5f, false}}) {
    SCOPED_TRACE(std::to_string(c.enter) + " " + std::to_string(c.distance));
    const eng::Vec3 point = Xyz(house->GetEntrancePosition(c.enter));
    EPerson* person = PersonAtEdgeDistance(squadKind, *house, point, c.distance);
    EXPECT_FLOAT_EQ(person->GetEdgeDistance2DToXY(point.x, point.y), c.distance);
    if (!c.enter) person->SetOpenHouse(house);
    EAction* action = c.enter ? person->PushActionEnterHouse(APM_APPEND, house) : person->PushActionLeaveHouse(APM_APPEND, house);
    ASSERT_NE(action, nullptr);
    console.Clear();
    const EActionResult first = person->GetActionList().Update();
    EXPECT_EQ(first == AR_FAILED, !c.passes);
    EXPECT_EQ(Printed(c.enter ? "?ActionEnterHouse: Entrance door is too far away to enter house at"
                              : "?ActionLeaveHouse: Entrance door is too far away to leave house"),
              !c.passes);
    person->ClearActions();
    person->SetOpenHouse(nullptr);
    scene->RemoveActor(person);
  }
}

// A closed door opens once ("opendoor") and the walk starts only once door and person are done;
// an open door costs no animation. The person ends inside, on its free place, and the queued
// membership update has put it into the house.
TEST_F(Houses, AClosedDoorOpensOnceAndTheWalkWaitsForItsAnimation) {
  for (int32_t state : {DS_CLOSED, DS_OPEN, DS_ALWAYS_OPEN}) {
    SCOPED_TRACE(state);
    EOpenHouse* house = Shop();
    SetDoorState(*house, state);
    EPerson* person = PersonAtEdgeDistance(squadKind, *house, Xyz(house->GetEntrancePosition(true)), 10.0f);
    auto* enter = static_cast<EActionEnterHouse*>(person->PushActionEnterHouse(APM_APPEND, house));
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(TickHouse(*person, *house), AR_RUNNING);
    if (state == DS_CLOSED) {
      EXPECT_TRUE(enter->IsDoorOpening());
      EXPECT_EQ(person->mAnimationName, BLString("opendoor"));
      EXPECT_EQ(house->GetDoorState(house->GetEntranceDoorId()), DS_OPEN);
      EXPECT_FALSE(enter->IsWalking());
      int ticks = 0;
      while (!house->IsDoorIdle(house->GetEntranceDoorId()) && ticks < 100) {
        EXPECT_FALSE(enter->IsWalking());
        TickHouse(*person, *house);
        ++ticks;
      }
      EXPECT_GT(ticks, 5);
    } else {
      EXPECT_FALSE(enter->IsDoorOpening());
      EXPECT_TRUE(enter->IsWalking());
      EXPECT_NE(person->mAnimationName, BLString("opendoor"));
    }
    EXPECT_EQ(RunHouse(*person, *house), AR_FINISHED);
    EXPECT_EQ(person->GetOpenHouse(), house);
    EXPECT_TRUE(person->GetActionList().IsEmpty());
    const eng::Vec4 inside = house->GetEntrancePosition(false);
    EXPECT_NEAR(person->mPosition.x, inside.x, 1e-3f);
    EXPECT_NEAR(person->mPosition.y, inside.y, 1e-3f);
    person->SetOpenHouse(nullptr);
    scene->RemoveActor(person);
    scene->RemoveActor(house);
  }
}

// Leaving walks out to the outer point and takes the person out of the house; a house whose
// entrance is 100 or more above its base is left at once without moving.
TEST_F(Houses, LeavingWalksOutAndAnUpperFloorEntranceLeavesWithoutMoving) {
  EOpenHouse* house = Shop();
  SetDoorState(*house, DS_OPEN);
  EPerson* person = PersonAtEdgeDistance(squadKind, *house, Xyz(house->GetEntrancePosition(false)), 0.0f);
  person->SetOpenHouse(house);
  ASSERT_NE(person->PushActionLeaveHouse(APM_APPEND, house), nullptr);
  EXPECT_EQ(RunHouse(*person, *house), AR_FINISHED);
  EXPECT_EQ(person->GetOpenHouse(), nullptr);
  const eng::Vec4 outside = house->GetEntrancePosition(true);
  EXPECT_NEAR(person->mPosition.x, outside.x, 0.1f);
  EXPECT_NEAR(person->mPosition.y, outside.y, 0.1f);

  EOpenHouse* upper = Shop({4000, 2000, 0}, {0, -300, 150, 1});
  ASSERT_FALSE(upper->HasGroundEntrance());
  EPerson* inside = PersonAtEdgeDistance(squadKind, *upper, Xyz(upper->GetEntrancePosition(false)), 20.0f);
  inside->SetOpenHouse(upper);
  const eng::Vec3 was = inside->mPosition;
  ASSERT_NE(inside->PushActionLeaveHouse(APM_APPEND, upper), nullptr);
  EXPECT_EQ(TickHouse(*inside, *upper), AR_FINISHED);
  EXPECT_EQ(inside->GetOpenHouse(), nullptr);
  EXPECT_EQ(inside->mPosition, was);
}

// Once a jump pad is up, a civilian calling from the upper-floor entrance reserves the pad,
// leaves the house where it stands and jumps onto that pad; stopped before the jump, it gives
// the pad back and the rescue count returns to 0.
TEST_F(Houses, AJumpPadEvacuationLeavesTheHouseAndJumpsOntoThePad) {
  EOpenHouse* upper = Shop({4000, 2000, 0}, {0, -300, 150, 1});
  EPerson* person = Civilian(Xyz(upper->GetEntrancePosition(false)));
  person->SetOpenHouse(upper);
  person->mAnimationName = BLString("hanging1");
  EGenericObject* pad = AddObjectAt({4400, 1500, 0});
  upper->EvacuateByJumppad(pad);
  ASSERT_TRUE(person->IsCurrentAction("EActionLeaveHouseByJumppad"));
  EXPECT_EQ(person->mRescueCount, 1);
  EXPECT_EQ(TickHouse(*person, *upper), AR_RUNNING);
  EXPECT_TRUE(pad->IsCurrentAction("EActionNOP"));
  EXPECT_TRUE(person->IsCurrentAction("EActionLeaveHouse"));
  for (int k = 0; k < 5 && !person->IsCurrentAction("EActionJumpOnPad"); ++k) TickHouse(*person, *upper);
  auto* onPad = dynamic_cast<EActionJumpOnPad*>(person->GetCurrentAction());
  ASSERT_NE(onPad, nullptr);
  EXPECT_EQ(onPad->GetPadId(), pad->GetId());
  EXPECT_EQ(person->GetOpenHouse(), nullptr);
  EXPECT_TRUE(pad->HasActions());
  person->ClearActions();
  EXPECT_FALSE(pad->HasActions());
  EXPECT_EQ(person->mRescueCount, 0);
}

// A civilian standing further inside an upper-floor house first walks over its floor to the
// entrance: the walk is planned in the house he stands in, even where no floor of it lies under
// the entrance's inner point to say so (planned from the point alone it was refused, and he
// waited for good). One standing at the entrance already leaves at once.
TEST_F(Houses, AJumpPadEvacuationFromInsideAnUpperFloorHouseWalksToTheEntranceFirst) {
  EOpenHouse* upper = Shop({4000, 2000, 0}, {0, -300, 150, 1});
  const eng::Vec4 inside = upper->GetEntrancePosition(false);
  EPerson* further = Civilian({4000, 2000, 150});
  further->SetOpenHouse(upper);
  EGenericObject* pad = AddObjectAt({4400, 1500, 0});
  upper->EvacuateByJumppad(pad);
  ASSERT_TRUE(further->IsCurrentAction("EActionLeaveHouseByJumppad"));
  TickHouse(*further, *upper);
  ASSERT_TRUE(further->IsCurrentAction("EActionFindPath"));
  auto* walk = dynamic_cast<EActionFindPath*>(further->GetCurrentAction());
  ASSERT_NE(walk, nullptr);
  EXPECT_NEAR(walk->GetGoal().x, inside.x, 1e-3f);
  EXPECT_NEAR(walk->GetGoal().y, inside.y, 1e-3f);
  further->ClearActions();
  further->SetOpenHouse(nullptr);

  EPerson* atDoor = Civilian(Xyz(inside));
  atDoor->SetOpenHouse(upper);
  upper->EvacuateByJumppad(pad);
  ASSERT_TRUE(atDoor->IsCurrentAction("EActionLeaveHouseByJumppad"));
  bool jumped = false;
  for (int k = 0; k < 10 && !jumped; ++k) {
    TickHouse(*atDoor, *upper);
    jumped = atDoor->IsCurrentAction("EActionJumpOnPad");
  }
  EXPECT_TRUE(jumped);
  EXPECT_EQ(atDoor->GetOpenHouse(), nullptr);
}

// A civilian in an upper-floor house who feels a fire's heat stays to be fetched, while one on
// the open ground runs from it, over a fire turn and at once: inside there is no way down on foot.
TEST_F(Houses, ACivilianInAnUpperFloorHouseDoesNotRunFromAFireWhileOneOutsideDoes) {
  EOpenHouse* upper = Shop({4000, 2000, 0}, {0, -300, 150, 1});
  ASSERT_FALSE(upper->HasGroundEntrance());
  EPerson* trapped = Civilian({4000, 2000, 150});
  trapped->SetOpenHouse(upper);
  EPerson* outside = Civilian({-3000, 0, 0});
  EPersonStimulus heat;
  heat.mType = 1;
  heat.mStrength = 50.0f;
  heat.mDirection = {1.0f, 0.0f, 0.0f, 1.0f};
  for (EPerson* person : {trapped, outside}) {
    person->mStimuli.push_back(heat);
    person->ReactToStimuli();
  }
  EXPECT_NE(outside->mFleeLevel, 0);
  EXPECT_TRUE(outside->HasActions());
  EXPECT_EQ(trapped->mFleeLevel, 0);
  EXPECT_FALSE(trapped->HasActions());
  EXPECT_EQ(trapped->GetOpenHouse(), upper);

  // Nor does the heat of a fire close by send him off at once, as it does the other.
  for (EPerson* person : {trapped, outside}) {
    person->ClearActions();
    person->mStimuli.clear();
    person->mFleeLevel = 0;
    const EGenericObject* fire = AddObjectAt(person->mPosition + eng::Vec3{-100.0f, 0.0f, 0.0f});
    person->OnStimulus(1, 50.0f, fire->GetId());
  }
  EXPECT_TRUE(outside->HasActions());
  EXPECT_FALSE(trapped->HasActions());
}

// Ending normally with a path step next keeps the physics mode (the walk goes on); followed by
// anything else, or aborted, the person goes idle with the physics mode off.
TEST_F(Houses, APathStepKeepsThePhysicsModeAnythingElseGoesIdle) {
  EOpenHouse* house = Shop();
  SetDoorState(*house, DS_OPEN);
  struct Case {
    const char* name;
    bool pathNext;
    bool physics;
  };
  for (const Case& c : {Case{"path step next", true, true}, Case{"a wait next", false, false}}) {
    SCOPED_TRACE(c.name);
    EPerson* person = PersonAtEdgeDistance(squadKind, *house, Xyz(house->GetEntrancePosition(true)), 0.0f);
    ASSERT_NE(person->PushActionEnterHouse(APM_APPEND, house), nullptr);
    if (c.pathNext) {
      ASSERT_NE(person->PushAction<HousePathStep>(APM_APPEND), nullptr);
    } else {
      ASSERT_NE(person->PushAction<EActionWait>(APM_APPEND, 10.0f), nullptr);
    }
    for (int k = 0; k < 400 && (person->IsCurrentAction("EActionEnterHouse") ||
                                person->IsCurrentAction("EActionUpdateEnteredHouse"));
         ++k)
      TickHouse(*person, *house);
    EXPECT_FALSE(person->IsCurrentAction("EActionEnterHouse"));
    EXPECT_EQ(person->mPhysicsMode, c.physics);
    person->ClearActions();
    person->SetOpenHouse(nullptr);
    scene->RemoveActor(person);
  }
}

// The hints of a locked door and a burning house: once in ten seconds for every unit, again
// after ten seconds and at once when the clock went back; the voice plays outside multiplayer.
TEST_F(Houses, HintsComeOnceInTenSecondsForAllUnitsAndAgainAfterTheClockWentBack) {
  EOpenHouse* house = Shop();
  SetDoorState(*house, DS_LOCKED);
  const eng::Vec3 outside = Xyz(house->GetEntrancePosition(true));
  EPerson* first = PersonAtEdgeDistance(squadKind, *house, outside, 0.0f);
  EPerson* second = PersonAtEdgeDistance(squadKind, *house, outside, 10.0f);
  for (EPerson* unit : {first, second}) unit->SetControllable(true, false);
  const auto tryEnter = [&](EPerson* unit) {
    EXPECT_NE(unit->PushActionEnterHouse(APM_APPEND, house), nullptr);
    EXPECT_EQ(TickHouse(*unit, *house), AR_FAILED);
  };
  tryEnter(first);
  tryEnter(second);
  EXPECT_EQ(ticker.messages, (std::vector<std::string>{house_actions::kDoorClosedText}));
  clock.Advance(9.9);
  tryEnter(first);
  EXPECT_EQ(ticker.messages.size(), 1u);
  clock.Advance(0.1);
  tryEnter(second);
  EXPECT_EQ(ticker.messages.size(), 2u);
  clock.Set(50.0);  // back
  tryEnter(first);
  EXPECT_EQ(ticker.messages.size(), 3u);
  // The fire axe opens no door but gives no hint either.
  clock.Advance(20.0);
  first->mEquipment = house_actions::kFireAxe;
  tryEnter(first);
  EXPECT_EQ(ticker.messages.size(), 3u);

  // A burning house: its own throttle.
  SetDoorState(*house, DS_OPEN);
  auto* fire = new EFireObject(house->GetEntrancePosition(false), 20.0f, 40.0f, "Standard");
  scene->AddActor(fire, true);
  fire->mOwner = house;
  fire->mBurning = true;
  house->mFireObjects.push_back(fire);
  ASSERT_TRUE(house->IsBurning());
  tryEnter(second);
  tryEnter(first);
  ASSERT_EQ(ticker.messages.size(), 4u);
  EXPECT_EQ(ticker.messages.back(), house_actions::kBurningText);
}

// An arrival that finds no free place in front of or behind the door gives up after 100 ticks
// and says so once, instead of asking again on every tick for ever.
TEST_F(Houses, AnArrivalWithoutAFreePlaceFailsAfterAHundredTicksLoggedOnce) {
  EOpenHouse* house = Shop();
  SetDoorState(*house, DS_OPEN);
  for (bool enter : {true, false}) {
    SCOPED_TRACE(enter);
    routeFinder.found = true;
    console.Clear();
    EPerson* person = PersonAtEdgeDistance(squadKind, *house, Xyz(house->GetEntrancePosition(enter)), 0.0f);
    if (!enter) person->SetOpenHouse(house);
    auto* walk = static_cast<EActionHouseWalk*>(enter ? person->PushActionEnterHouse(APM_APPEND, house)
                                                      : person->PushActionLeaveHouse(APM_APPEND, house));
    ASSERT_NE(walk, nullptr);
    TickHouse(*person, *house);
    ASSERT_TRUE(walk->IsWalking());
    routeFinder.found = false;
    int ticks = 0;
    EActionResult result = AR_RUNNING;
    while (person->GetCurrentAction() == walk && ticks < 1000) {
      result = TickHouse(*person, *house);
      ++ticks;
    }
    EXPECT_EQ(result, AR_FAILED);
    EXPECT_LT(ticks, 200);
    EXPECT_EQ(CountPrinted(enter ? "?ActionEnterHouse: No free position found before house."
                                 : "?ActionLeaveHouse: No free position found inside house."),
              1);
    person->ClearActions();
    person->SetOpenHouse(nullptr);
    scene->RemoveActor(person);
  }
}

// A firefighter in a turntable ladder's basket climbs in at the house's inner entrance point, or
// at the free place found around it: farther than the membership update's reach of 60 the house
// still takes him in where he was placed, and nothing reports him too far away.
TEST_F(Houses, AnEntryFromTheBasketRegistersThePersonWhereItIsPlaced) {
  EOpenHouse* house = Shop();
  SetDoorState(*house, DS_OPEN);
  for (const float shift : {0.0f, 100.0f}) {
    SCOPED_TRACE(shift);
    EVehicleFunctionDLK* ladder = AddLadder({0.0f, 0.0f, 0.0f});
    ASSERT_NE(ladder, nullptr);
    EPerson* rescuer = PersonAtEdgeDistance(squadKind, *house, Xyz(house->GetEntrancePosition(true)), 0.0f);
    ASSERT_TRUE(vehicle->AddPassenger(rescuer));
    ASSERT_NE(rescuer->GetVehicle(), nullptr);
    routeFinder.step = {shift, 0.0f, 0.0f};
    console.Clear();
    ASSERT_NE(rescuer->PushActionEnterHouse(APM_APPEND, house), nullptr);
    EXPECT_NE(RunHouse(*rescuer, *house), AR_FAILED);
    EXPECT_TRUE(rescuer->GetActionList().IsEmpty());
    EXPECT_EQ(rescuer->GetOpenHouse(), house);
    EXPECT_EQ(rescuer->GetVehicleId(), -1);
    const eng::Vec3 inside = Xyz(house->GetEntrancePosition(false));
    EXPECT_NEAR((rescuer->mPosition - inside).Length(), shift, 0.5f);
    EXPECT_EQ(CountPrinted("?ActionUpdateEnteredHouse: Owner is to far away from desired position."), 0);
    routeFinder.step = {};
    rescuer->ClearActions();
    rescuer->SetOpenHouse(nullptr);
    scene->RemoveActor(rescuer);
    scene->RemoveActor(vehicle);
  }
}

// ---------------------------------------------------------------------------------------------
// Evacuation

// Hostages, injured, linked and carried persons and squad members stay; every other civilian
// walks to its own goal 200 to 399 beyond the entrance within ±90° of the outward direction.
// With the entrance point on the house's centre the door's outward axis is taken (no NaN).
TEST_F(Houses, EvacuationSendsAbleCiviliansOutAndTheCentreEntranceIsMended) {
  for (bool centred : {false, true}) {
    SCOPED_TRACE(centred);
    EOpenHouse* probe = Shop({0, 0, 0});
    const eng::Vec4 offset = probe->GetEntrancePosition(true);
    scene->RemoveActor(probe);
    // A door placed so that its outer entrance point lies on the house's position.
    const eng::Vec4 door = centred ? eng::Vec4{-offset.x, -300.0f - offset.y, 0.0f, 1.0f} : eng::Vec4{0, -300, 0, 1};
    EOpenHouse* house = Shop({1000, 2000, 0}, door);
    const eng::Vec3 entrance = Xyz(house->GetEntrancePosition(true));
    if (centred) {
      EXPECT_NEAR(entrance.x, house->mPosition.x, 1e-3f);
      EXPECT_NEAR(entrance.y, house->mPosition.y, 1e-3f);
    }
    const eng::Vec3 doorAt = Xyz(house->GetDoorPosition(house->GetEntranceDoorId(), {0, 0, 0, 1}));
    const eng::Vec3 doorAhead = Xyz(house->GetDoorPosition(house->GetEntranceDoorId(), {1, 0, 0, 1}));
    eng::Vec3 outward = centred ? doorAhead - doorAt : entrance - house->mPosition;
    outward.z = 0.0f;
    outward = outward.Normalized();

    std::vector<EPerson*> free, staying;
    for (int k = 0; k < 6; ++k) free.push_back(Civilian(house->mPosition));
    EPerson* hostage = Civilian(house->mPosition);
    hostage->SetBehaviour(house_actions::kHostageBehaviour);
    EPerson* injured = Civilian(house->mPosition);
    injured->mInjuryState = 1;
    EPerson* linked = Civilian(house->mPosition);
    linked->mLinked = true;
    EPerson* carried = Civilian(house->mPosition);
    carried->mContainerID = 12345;
    EPerson* squad = AddPerson(squadKind, house->mPosition);
    squad->SetRole(PRT_SQUAD, true);
    staying = {hostage, injured, linked, carried, squad};
    for (EPerson* p : free) p->SetOpenHouse(house);
    for (EPerson* p : staying) p->SetOpenHouse(house);

    EVehicle* truck = AddVehicle(nullptr, {1500, 1000, 0});
    console.Clear();
    ASSERT_NE(truck->PushActionEvacuate(APM_APPEND, house), nullptr);
    EXPECT_EQ(truck->GetActionList().Update(), AR_FINISHED);
    EXPECT_EQ(CountPrinted("Evacuate: Person not civilian"), 4);
    for (EPerson* p : staying) EXPECT_FALSE(p->HasActions());
    std::vector<eng::Vec3> goals;
    for (EPerson* p : free) {
      // The walk's last step ends at the goal.
      eng::Vec4 goal;
      bool found = false;
      const EActionList& list = p->GetActionList();
      for (int k = 0; k < list.GetCount(); ++k) found = list.GetAt(k)->GetRouteTarget(goal) || found;
      ASSERT_TRUE(found);
      ASSERT_TRUE(std::isfinite(goal.x) && std::isfinite(goal.y));
      eng::Vec3 to{goal.x - entrance.x, goal.y - entrance.y, 0.0f};
      const float distance = to.Length();
      EXPECT_GE(distance, 199.0f);
      EXPECT_LT(distance, 400.0f);
      EXPECT_GE(to.Normalized().Dot(outward), -1e-3f);
      goals.push_back({goal.x, goal.y, 0.0f});
    }
    ASSERT_FALSE(goals.empty());
    bool different = false;
    for (const eng::Vec3& g : goals) different = different || (g - goals.front()).Length() > 1.0f;
    EXPECT_TRUE(different);
    for (EPerson* p : free) p->ClearActions();
    for (EPerson* p : staying) p->SetOpenHouse(nullptr);
    for (EPerson* p : free) p->SetOpenHouse(nullptr);
    scene->RemoveActor(house);
  }
}

// The order takes a null house (it does nothing), an enterable house from a vehicle, and a plain
// house only while the campaign plays "MISSION02".
TEST_F(Houses, EvacuationTakesAPlainHouseOnlyInMissionTwo) {
  EVehicle* truck = AddVehicle(nullptr, {0, 0, 0});
  EOpenHouse* shop = Shop();
  auto* plain = static_cast<EGenericObject*>(scene->AddActor(new EHouse(), false));
  EPerson* person = Civilian({0, 500, 0});
  EXPECT_NE(truck->PushActionEvacuate(APM_APPEND, nullptr), nullptr);
  EXPECT_NE(truck->PushActionEvacuate(APM_APPEND, shop), nullptr);
  EXPECT_EQ(person->PushActionEvacuate(APM_APPEND, shop), nullptr);
  EXPECT_EQ(truck->PushActionEvacuate(APM_APPEND, plain), nullptr);
  mission.name = "MISSION03";
  EXPECT_EQ(truck->PushActionEvacuate(APM_APPEND, plain), nullptr);
  mission.name = "MISSION02";
  EXPECT_NE(truck->PushActionEvacuate(APM_APPEND, plain), nullptr);
  truck->ClearActions();
}

// ---------------------------------------------------------------------------------------------
// The rescue helicopter's winch

class Winch : public Houses {
 protected:
  EVehicle* Heli(int32_t transports = 1) {
    heliKinds.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(102).Transports(transports)));
    EVehicle* heli = AddVehicle(heliKinds.back().get(), {0, 0, 500});
    heli->SetControllable(true, false);
    return heli;
  }
  static EVehicleFunctionBH* Module(EVehicle& heli) { return dynamic_cast<EVehicleFunctionBH*>(heli.GetFunction()); }
  // Runs the winch with the module's rope moving; the last result.
  static EActionResult RunWinch(EVehicle& heli, int ticks = 2000) {
    EActionResult result = AR_FINISHED;
    for (int k = 0; k < ticks && !heli.GetActionList().IsEmpty(); ++k) {
      result = heli.GetActionList().Update();
      if (EVehicleFunction* module = heli.GetFunction()) module->Update();
    }
    return result;
  }
  std::vector<std::unique_ptr<VehiclePrototype>> heliKinds;
};

// A helicopter that already transports someone, or has no transport seat, fails at once.
TEST_F(Winch, AnOccupiedOrFullHelicopterFailsAtOnce) {
  for (int32_t seats : {0, 1}) {
    SCOPED_TRACE(seats);
    EVehicle* heli = Heli(seats);
    ASSERT_NE(Module(*heli), nullptr);
    if (seats == 1) heli->AddTransported(Civilian({0, 0, 0}));
    EPerson* person = Civilian({0, 0, 0});
    ASSERT_NE(heli->PushActionEvacuatePerson(APM_APPEND, person), nullptr);
    EXPECT_EQ(heli->GetActionList().Update(), AR_FAILED);
    EXPECT_TRUE(heli->mControllable);
    EXPECT_FALSE(person->HasActions());
  }
}

// A civilian is winched up into the transport seat; an injured person is not hooked: the hook
// comes back up empty, the action ends normally, and the helicopter is controllable again.
TEST_F(Winch, ACivilianIsWinchedUpAndAnInjuredPersonIsNotHooked) {
  for (bool injured : {false, true}) {
    SCOPED_TRACE(injured);
    EVehicle* heli = Heli();
    EPerson* person = Civilian({0, 0, 0});
    // A drowning person lifted out becomes a civilian.
    person->SetRole(PRT_DROWNING, true);
    person->mInjuryState = injured ? 1 : 0;
    ASSERT_NE(heli->PushActionEvacuatePerson(APM_APPEND, person), nullptr);
    auto* winch = static_cast<EActionEvacuatePerson*>(heli->GetCurrentAction());
    heli->GetActionList().Update();
    EXPECT_FALSE(heli->mControllable);
    EXPECT_EQ(winch->GetState(), 2);
    if (!injured) {
      EXPECT_TRUE(person->IsCurrentAction("EActionWait"));
    }
    EXPECT_EQ(RunWinch(*heli), AR_FINISHED);
    EXPECT_TRUE(heli->mControllable);
    const std::vector<int32_t>& transported = heli->GetTransported();
    const bool aboard = std::find(transported.begin(), transported.end(), person->GetId()) != transported.end();
    EXPECT_EQ(aboard, !injured);
    EXPECT_EQ(person->mAirRescueState, injured ? 0 : 2);
    EXPECT_EQ(person->mRescueCount, 0);
    EXPECT_EQ(person->GetRoleType(), injured ? PRT_DROWNING : PRT_CIVILIAN);
    EXPECT_EQ(Module(*heli)->mRopePerson1, -1);
  }
}

// A record of archive version 273 ends after the second person: the sound handle is not read
// (the bytes after it stay unread); from version 274 on the record ends with the second person's
// copy and the sound handle.
TEST_F(Winch, AVersion273RecordEndsWithoutTheWinchSound) {
  EVehicle* heli = Heli();
  EPerson* person = Civilian({0, 0, 0});
  auto* winch = heli->PushAction<EActionEvacuatePerson>(APM_APPEND, static_cast<EGenericObject*>(person));
  ASSERT_NE(winch, nullptr);
  for (int32_t version : {273, 274}) {
    SCOPED_TRACE(version);
    BLNetArchive out;
    ASSERT_TRUE(winch->EAction::SerializeTo(out));
    out.WriteInt32(person->GetId());
    out.WriteInt32(4);
    out.WriteFloat(1.5f);
    out.WriteInt32(-1);
    out.WriteInt32(0);
    out.WriteInt32(77);
    BLNetArchive in(out.GetStream());
    in.SetVersion(version);
    EActionEvacuatePerson loaded;
    loaded.SetOwner(heli);
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_EQ(loaded.GetPersonId(), person->GetId());
    EXPECT_EQ(loaded.GetState(), 4);
    EXPECT_FLOAT_EQ(loaded.GetTimer(), 1.5f);
    int32_t copy = -5, sound = -5;
    in.ReadInt32(copy);
    in.ReadInt32(sound);
    if (version == 273) {
      EXPECT_FALSE(in.HasFailed());
      EXPECT_EQ(copy, 0);
      EXPECT_EQ(sound, 77);
      // Nothing was read as a sound, so nothing plays.
      EXPECT_EQ(loaded.GetWinchSound(), 0);
    } else {
      EXPECT_TRUE(in.HasFailed());
    }
  }
  heli->ClearActions();
}

// ---------------------------------------------------------------------------------------------
// Sending people away

// Only the civilians behind the unit (more than 100° off its facing) walk to the point; those in
// front, injured ones and squad members stay. The unit holds two seconds, then idles.
TEST_F(Houses, SendPeopleSendsOnlyTheCiviliansBehindTheUnit) {
  EPerson* unit = AddPerson(squadKind, {0, 0, 0});
  unit->SetRole(PRT_SQUAD, true);
  unit->SetRotation(eng::LookAtRotation({1, 0, 0}));
  EPerson* behind = Civilian({-150, 20, 0});
  EPerson* side = Civilian({-20, 150, 0});  // about 98° off
  EPerson* ahead = Civilian({150, 0, 0});
  EPerson* hurt = Civilian({-150, -20, 0});
  hurt->mInjuryState = 1;
  EPerson* colleague = AddPerson(squadKind, {-150, 60, 0});
  colleague->SetRole(PRT_SQUAD, true);
  const eng::Vec4 point{-800, 0, 0, 1};
  auto* send = static_cast<EActionSendPeople*>(unit->PushActionSendPeople(APM_REPLACE, 250.0f, point));
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(unit->GetActionList().Update(), AR_RUNNING);
  EXPECT_TRUE(behind->HasActions());
  for (EPerson* p : {side, ahead, hurt, colleague}) EXPECT_FALSE(p->HasActions());
  int ticks = 1;
  while (unit->HasActions() && ticks < 100) {
    unit->GetActionList().Update();
    ++ticks;
  }
  EXPECT_NEAR(ticks, 40, 1);  // two seconds of 0.05, summed in floats
  behind->ClearActions();
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(Winch, RecordsRoundTrip) {
  EOpenHouse* house = Shop();
  SetDoorState(*house, DS_OPEN);
  EVehicle* heli = Heli();
  EVehicle* truck = AddVehicle(nullptr, {1500, 1000, 0});
  const auto outside = [&] { return PersonAtEdgeDistance(squadKind, *house, Xyz(house->GetEntrancePosition(true)), 0.0f); };
  EGenericObject* pad = AddObjectAt({1000, 1500, 0});
  recordtest::ExpectRecordRows(
      {
          {"EActionEnterHouse", [&] { return outside()->PushActionEnterHouse(APM_APPEND, house); }, true},
          {"EActionLeaveHouse",
           [&] {
             EPerson* p = outside();
             p->SetOpenHouse(house);
             return p->PushActionLeaveHouse(APM_APPEND, house);
           }},
          {"EActionUpdateEnteredHouse",
           [&] {
             return outside()->PushAction<EActionUpdateEnteredHouse>(APM_APPEND, eng::Vec4{1, 2, 3, 1},
                                                                     static_cast<EGenericObject*>(house));
           }},
          {"EActionLeaveHouseByJumppad",
           [&] {
             EPerson* p = Civilian(Xyz(house->GetEntrancePosition(false)));
             return p->PushAction<EActionLeaveHouseByJumppad>(APM_APPEND, static_cast<EGenericObject*>(house), pad);
           }},
          {"EActionEvacuate", [&] { return truck->PushActionEvacuate(APM_APPEND, house); }},
          {"EActionEvacuatePerson", [&] { return heli->PushActionEvacuatePerson(APM_APPEND, Civilian({0, 0, 0})); }},
          {"EActionSendPeople",
           [&] { return outside()->PushActionSendPeople(APM_APPEND, 250.0f, eng::Vec4{5, 6, 7, 1}); }},
      },
      false);
}

}  // namespace
