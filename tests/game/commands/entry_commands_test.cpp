// The vehicle and house entry commands over the vehicle tests' world with an enterable house:
// EnterCar's boarding matrix by vehicle type, what the caller brings along and contamination,
// the unclassified patient at an ambulance, the click priority of E and Delete for the host's own
// and a peer's orders, the energy refusal, the fire boat at and away from a landing stage and the
// dog handler's order of pushes; EmptyCar's row with a dog aboard; PutInCar's approach kinds by
// case and the followers seated at a type-300 transport; EnterHouse's refusals and its walk out of
// another house first; Evacuate decided by the mission's hook, else only at enterable houses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/return_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_decision.h"
#include "game/commands/command_keys.h"
#include "game/commands/entry_commands.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/object_handle.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person_role.h"
#include "tests/game/commands/command_world.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using EntryNames = commandworld::ActionNames;

// The message ticker's texts by player.
class EntryTicker : public ActionMessageTicker {
 public:
  // Stores just the text, narrowed to bytes, in order of arrival. The player and the three floats
  // are dropped, so tests compare the size and content of `texts`, not who was addressed.
  void AddMessageForPlayer(const BLWString& text, int, float, float, float) override {
    texts.push_back(BLString(text).GetText());
  }
  std::vector<std::string> texts;
};

// The keyboard as the application reports it.
class EntryKeys : public SceneApplication {
 public:
  // Membership test over `held`: order and repeated codes make no difference, and an empty list
  // means that no key is down.
  bool IsKeyDown(int keyCode) const override {
    return std::find(held.begin(), held.end(), keyCode) != held.end();
  }
  std::vector<int> held;
};

// A mission whose hook decides the command checks at houses when `decides` is set.
class EntryMission : public vehicleworld::Mission {
 public:
  // Gives two answers at once: the return value says whether the hook decides, and `result`
  // carries the decision. While `decides` is false, `result` stays untouched, and the command has
  // to fall back on its own house rule.
  bool OverrideCommandCheck(bool& result, EGenericObject*) override {
    if (!decides) return false;
    result = verdict;
    return true;
  }
  bool decides = false;
  bool verdict = false;
};

// Fixture for the entry commands. The ticker, the keyboard and the mission are plain members that
// the game code reaches through pointers, so SetUp installs them after the base world exists, and
// TearDown detaches the ticker and the keyboard before the fixture's members are destroyed.
class EntryCommandScene : public commandworld::Scene {
 protected:
  void SetUp() override {
    commandworld::Scene::SetUp();
    SetActionMessageTicker(&ticker);
    SetSceneApplication(&keys);
    // Set after the base set-up, so this is the mission in place when a test body starts, whatever
    // the base assigned before.
    vehicleSession.mission = &mission;
  }
  void TearDown() override {
    // Queues are emptied while the scene, the ticker and the keyboard are still there. Each
    // pointer in `made` must still be alive at this point, so an object that a test removes from
    // the scene by itself must not be in the list.
    for (EGenericObject* unit : made) unit->ClearActions();
    // The flag is set by a free function and outlives the fixture. A failed assertion in the
    // middle of the click priority cases could leave it on, and the next test would then start as
    // a peer.
    SetIssuingPeerCommand(false);
    SetSceneApplication(nullptr);
    SetActionMessageTicker(nullptr);
    commandworld::Scene::TearDown();
  }

  // Makes a squad member whose trade is told by the commands it knows, for example "Extinguish"
  // for a firefighter or "Repair" for an engineer. An empty list is valid: paramedics get their
  // flag on the role afterwards, and dogs are recognised by the animation "bark".
  EPerson* AddUnit(std::vector<const char*> commands, const eng::Vec3& at, std::vector<const char*> animations = {}) {
    personworld::PrototypeTraits traits;
    traits.role = PRT_SQUAD;
    traits.commands = std::move(commands);
    traits.animations = std::move(animations);
    return AddPersonOf(traits, at);
  }
  // Leaves the traits at their defaults: unlike AddUnit, it sets neither the squad role nor a
  // command. Used for patients, prisoners and other persons who are carried or led.
  EPerson* AddCivilian(const eng::Vec3& at) { return AddPersonOf(personworld::PrototypeTraits(), at); }
  // Passenger and transport seats are counted separately, and a test closes one kind by passing 0.
  // A type-14 transport made with (2, 0) has seats for officers but none for a prisoner.
  EVehicle* AddTyped(int32_t type, const eng::Vec3& at, int32_t passengers = 2, int32_t transports = 2) {
    return AddVehicleOf(vehicleworld::VehicleTraits().TaskType(type).Passengers(passengers).Transports(transports), at);
  }
  // An enterable house with an entrance door at the height (100 and more: no ground entrance),
  // accessible unless told otherwise; without a door when `door` is false.
  EOpenHouse* AddHouse(const eng::Vec3& at, float doorHeight = 0.0f, bool door = true, bool locked = false) {
    auto prototype = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                      BLWString(u"mod:Prototypes/OpenHouses/shop.zqp"));
    if (door) {
      // The door is configured on the prototype before the house is created from it, because the
      // doors take their starting state from there.
      EPrototypeDoor* entrance = prototype->AddDoor(doorPart.get());
      entrance->mEntrance = true;
      entrance->mPosition = {100.0f, 0.0f, doorHeight, 1.0f};
      if (locked) entrance->mActionType = 17;
    }
    // Made as the map makes it, so that its doors start in their prototype's states.
    auto* house = static_cast<EOpenHouse*>(scene->CreateObjectFromPrototype(prototype.get(), -1));
    house->mPosition = at;
    scene->AddActor(house, false);
    // A house without door models keeps no door records: the locked entrance gets one here.
    if (door && locked && house->GetDoorRecord(house->GetEntranceDoorId()) == nullptr) {
      auto* record = new DoorStateRecord();
      // The id is both a field of the record and its key in the map, and the lookup above uses the
      // same entrance id. The state has to be set as well, since a fresh record stands for a
      // closed door that is not locked.
      record->id = house->GetEntranceDoorId();
      record->state = DS_LOCKED;
      house->mDoorStates.Insert(record->id, record);
    }
    house->mFlags |= OF_ACCESSIBLE;
    // The house was created from the raw prototype pointer, so the prototype must outlive it. The
    // fixture takes it over here, after the last use of `prototype`.
    housePrototypes.push_back(std::move(prototype));
    made.push_back(house);
    return house;
  }

  // The approach kinds of the unit's walks to objects, in order.
  static std::vector<int> ApproachKindsOf(const EGenericObject& unit) {
    // Walks whose goal is a bare point have no goal object id above 0 and are left out. An empty
    // result therefore means "no walk to an object", not "no walk": the fire boat test relies on
    // this at the landing stage.
    std::vector<int> kinds;
    for (const EActionFindPath* walk : AllOf<EActionFindPath>(unit))
      if (walk->GetGoalObjectId() > 0) kinds.push_back(static_cast<int>(walk->GetApproachMode()));
    return kinds;
  }
  // Carrying and leading are one-way links by id, set on the carrier or leader alone. They use
  // different fields, and the commands treat them differently: a carried patient goes through
  // `mLinkedID1`, a led prisoner or dog through `mCompanionID`.
  static void Carry(EPerson* carrier, EPerson* carried) { carrier->mLinkedID1 = carried->GetId(); }
  static void Lead(EPerson* leader, EPerson* led) { leader->mCompanionID = led->GetId(); }

  EntryTicker ticker;
  EntryKeys keys;
  EntryMission mission;
};

// --- The rows' settings ---

TEST_F(EntryCommandScene, RowsSettings) {
  struct Row {
    const char* name;
    int32_t kinds;
    uint32_t flags;
    int32_t highlight;
    int cursorPriority;
    int32_t click;
  } const rows[] = {
      {"EmptyCar", 8, 0x80000000u, 0, 2, 100},   {"EnterCar", 8, 0x800u, 22, 1, 200},
      {"EnterHouse", 0x2000, 0, 23, 3, 110},     {"Evacuate", 0x2004, 0, 30, 2, 0},
      {"PutInCar", 8, 0x800u, 42, 2, 0},
  };
  // The kinds are compared as whole masks: Evacuate's 0x2004 is EnterHouse's 0x2000 with one more
  // bit.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ECommand& command = Command(row.name);
    EXPECT_EQ(command.mTargetKinds, row.kinds);
    EXPECT_EQ(command.mTargetFlags, row.flags);
    EXPECT_EQ(command.mHighlightIcon, row.highlight);
    EXPECT_EQ(command.GetCursorPriority(), row.cursorPriority);
    // EnterCar's 200 is its value with neither E nor Delete held. Testing an order rewrites this
    // same field, so it is read here before any order has been tested.
    EXPECT_EQ(command.mClickPriority, row.click);
    EXPECT_EQ(command.mGroup, 0);
  }
}

// --- EnterCar ---

TEST_F(EntryCommandScene, BoardingMatrixByTypeAndWhatTheCallerBrings) {
  enum Role { kNone, kDoctor, kParamedic };
  // One boarding case. `commands` and `role` say who the caller is, the three flags what he brings
  // along, and the two counts how many seats the vehicle has.
  struct Row {
    const char* label;
    int32_t type;
    std::vector<const char*> commands;
    Role role;
    bool carries;
    bool leads;
    bool contaminated;
    int32_t passengers;
    int32_t transports;
    bool accepted;
    int approach;  // the approach kind of the walk to the vehicle (-1: not given)
  };
  // Neighbouring rows differ in few facts, so that each isolates a rule. At type 5 a clean
  // firefighter is refused, a contaminated one boards with kind 5, and one who knows
  // DriveAwayPerson boards with kind 4. With a contaminated patient in his arms that driver needs
  // two transport seats: with 2 he is accepted, with 1 refused.
  const Row rows[] = {
      {"EKW engineer", 3, {"Repair"}, kNone, false, false, false, 2, 2, true, 4},
      {"EKW firefighter", 3, {"Extinguish"}, kNone, false, false, false, 2, 2, false, -1},
      {"rescue heli engineer", 102, {"Repair"}, kNone, false, false, false, 2, 2, true, 5},
      {"ASF firefighter", 4, {"Extinguish"}, kNone, false, false, false, 2, 2, true, 4},
      {"ladder firefighter", 6, {"Extinguish"}, kNone, false, false, false, 2, 2, true, 4},
      {"hose tanker shears", 200, {"GetShears"}, kNone, false, false, false, 2, 2, true, 4},
      {"fire engine diver", 8, {"Dive"}, kNone, false, false, false, 2, 2, true, 4},
      {"fire engine doctor", 8, {"Heal"}, kDoctor, false, false, false, 2, 2, false, -1},
      {"fire engine full", 4, {"Extinguish"}, kNone, false, false, false, 0, 2, false, -1},
      {"decon contaminated ff", 5, {"Extinguish"}, kNone, false, false, true, 2, 2, true, 5},
      {"ASF contaminated ff", 4, {"Extinguish"}, kNone, false, false, true, 2, 2, false, -1},
      {"decon driver", 5, {"DriveAwayPerson"}, kNone, false, false, false, 2, 2, true, 4},
      {"decon plain ff", 5, {"Extinguish"}, kNone, false, false, false, 2, 2, false, -1},
      {"ASF ff carrying", 4, {"Extinguish"}, kNone, true, false, false, 2, 2, false, -1},
      {"decon ff carrying", 5, {"Extinguish", "DriveAwayPerson"}, kNone, true, false, false, 2, 2, true, 5},
      {"decon ff carrying, one seat", 5, {"Extinguish", "DriveAwayPerson"}, kNone, true, false, false, 2, 1, false, -1},
      {"SW aiming officer", 14, {"Aim"}, kNone, false, false, false, 2, 2, true, 4},
      {"SW officer leading, no seat", 14, {"Aim"}, kNone, false, true, false, 2, 0, false, -1},
      {"MTW arresting officer", 15, {"Arrest"}, kNone, false, false, false, 2, 2, true, 4},
      {"MTW aiming only", 15, {"Aim"}, kNone, false, false, false, 2, 2, false, -1},
      {"PHC negotiator", 16, {"Negotiate"}, kNone, false, false, false, 2, 2, true, 4},
      {"StW negotiator", 17, {"Negotiate"}, kNone, false, false, false, 2, 2, true, 4},
      {"StW grenadier", 17, {"Arrest", "GetFlashgrenade"}, kNone, false, false, false, 2, 2, false, -1},
      {"ITW doctor", 20, {"Heal"}, kDoctor, false, false, false, 2, 2, true, 4},
      {"ITW paramedic carrying, no seat", 20, {}, kParamedic, true, false, false, 0, 2, false, -1},
      {"NEF doctor", 21, {"Heal"}, kDoctor, false, false, false, 2, 2, true, 4},
      {"NEF paramedic", 21, {}, kParamedic, false, false, false, 2, 2, false, -1},
      {"RHC paramedic", 22, {}, kParamedic, false, false, false, 2, 2, true, 5},
      {"RHF handler", 23, {"CallDog"}, kNone, false, false, false, 2, 2, true, 4},
      {"RTW paramedic", 24, {}, kParamedic, false, false, false, 2, 2, true, 5},
      {"RTW doctor", 24, {"Heal"}, kDoctor, false, false, false, 2, 2, false, -1},
      {"GTW officer", 300, {"Arrest"}, kNone, false, false, false, 2, 2, false, -1},
      {"search drone carrier", 302, {"Arrest"}, kNone, false, false, false, 2, 2, false, -1},
      {"TransEvac paramedic", 400, {}, kParamedic, false, false, false, 2, 2, false, -1},
      {"drone carrier ff", 410, {"Extinguish"}, kNone, false, false, false, 2, 2, false, -1},
  };
  float x = 0.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // All rows share one scene and nothing is removed between them, so each row gets its own place
    // 1000 further along x.
    x += 1000.0f;
    EVehicle* vehicle = AddTyped(row.type, {x, 0.0f, 0.0f}, row.passengers, row.transports);
    EPerson* unit = AddUnit(row.commands, {x, 400.0f, 0.0f});
    // Doctor and paramedic are flags on the role, independent of the command list: the paramedic
    // rows know no command at all.
    if (row.role == kDoctor) unit->GetRole()->mIsDoctor = true;
    if (row.role == kParamedic) unit->GetRole()->mIsParamedic = true;
    // Contamination is an array, and one set slot is enough. The tests use slot 0, 1 or 2 in turn,
    // so a check that reads a single slot would fail somewhere.
    if (row.contaminated) unit->mContaminated[0] = true;
    if (row.carries) {
      EPerson* patient = AddCivilian({x, 450.0f, 0.0f});
      patient->mContaminated[1] = true;
      // Classified, so that the ambulances' demand for a classification plays no part in these
      // rows. What counts here is the patient's contamination and the seats.
      patient->mClassified = true;
      Carry(unit, patient);
    }
    if (row.leads) Lead(unit, AddCivilian({x, 350.0f, 0.0f}));
    // Refused rows end here, which is why their approach is -1. Being an ASSERT, a mismatch stops
    // the whole test, and the rows after it are not tried.
    ASSERT_EQ(Give("EnterCar", unit, vehicle), row.accepted);
    if (!row.accepted) continue;
    const std::vector<int> kinds = ApproachKindsOf(*unit);
    // Exactly one walk leads to an object, even for the driver with a patient in his arms: he and
    // the patient go aboard by one approach.
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0], row.approach);
    const EntryNames names = NamesOf(*unit);
    // Guards the index below: with fewer than two names, `size() - 2` would wrap around, as the
    // size is unsigned.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "EActionTurnTo");
    EXPECT_EQ(names.back(), "EActionEnterCar");
  }
}

// Shows that acceptance and execution are separate steps: the order passes its target test, and
// the missing classification is noticed only when the actions are pushed. A caller that sees true
// from Give can therefore still end up with an empty queue.
TEST_F(EntryCommandScene, UnclassifiedPatientAtAnAmbulanceIsRefusedWithTheText) {
  EVehicle* itw = AddTyped(20, {0.0f, 0.0f, 0.0f});
  EPerson* medic = AddUnit({}, {0.0f, 400.0f, 0.0f});
  medic->GetRole()->mIsParamedic = true;
  EPerson* patient = AddCivilian({0.0f, 450.0f, 0.0f});
  Carry(medic, patient);
  // Gives the medic something to lose. Without a queued action, the empty queue after the order
  // would not prove that the push cleared it.
  GenericObject(medic).PushActionWait(APM_APPEND, 5.0f);
  ASSERT_FALSE(NamesOf(*medic).empty());
  // The test accepts the order; its pushes stop at the text, after clearing what the unit did.
  ASSERT_TRUE(Give("EnterCar", medic, itw));
  EXPECT_EQ(ticker.texts, std::vector<std::string>{"ALLM_CLASSIFY_FIRST"});
  EXPECT_TRUE(NamesOf(*medic).empty());
  // PutInCar of the same patient is refused the same way.
  ASSERT_TRUE(Give("PutInCar", medic, itw));
  EXPECT_EQ(ticker.texts.size(), 2u);
  EXPECT_TRUE(NamesOf(*medic).empty());
  // Once a doctor has seen it the patient goes aboard.
  patient->mClassified = true;
  // The same medic, patient and vehicle as before, with only the classification changed. The count
  // of texts staying at 2 shows that no third message was sent.
  ASSERT_TRUE(Give("EnterCar", medic, itw));
  EXPECT_EQ(ticker.texts.size(), 2u);
  EXPECT_EQ(NamesOf(*medic).back(), "EActionEnterCar");
}

TEST_F(EntryCommandScene, ClickPriorityFollowsTheKeysOfTheOwnPlayerOnly) {
  EVehicle* asf = AddTyped(4, {0.0f, 0.0f, 0.0f});
  EPerson* ff = AddUnit({"Extinguish"}, {0.0f, 400.0f, 0.0f});
  struct Case {
    std::vector<int> held;
    bool peer;
    int32_t priority;
  } const cases[] = {
      {{}, false, 200},
      {{kCommandKeyE}, false, 2000},
      {{kCommandKeyDelete}, false, 2000},
      {{kCommandKeyE}, true, 200},
      {{kCommandKeyDelete}, true, 200},
      {{kCommandKeyE}, false, 2000},
  };
  ECommand& enter = Command("EnterCar");
  // All cases use the same command object, and their order matters: after 2000 come peer orders
  // that must bring the value back to 200, and then 2000 again. A priority that was raised once
  // and never reset would fail at the fourth case.
  for (const Case& c : cases) {
    keys.held = c.held;
    SetIssuingPeerCommand(c.peer);
    // The priority is refreshed by the target test itself, so keys and peer flag must be set
    // before this call and the field read after it.
    ASSERT_TRUE(Check("EnterCar", ff, asf));
    EXPECT_EQ(enter.mClickPriority, c.priority) << c.held.size() << c.peer;
  }
}

TEST_F(EntryCommandScene, VehicleAtATenthOfItsEnergyIsRefused) {
  EVehicle* asf = AddTyped(4, {0.0f, 0.0f, 0.0f});
  EPerson* ff = AddUnit({"Extinguish"}, {0.0f, 400.0f, 0.0f});
  const float max = asf->GetMaxEnergy();
  // With a maximum of 0, both energies below would be 0 and the two checks could not differ.
  ASSERT_GT(max, 0.0f);
  // Pins the limit as inclusive: with a maximum of 100, energy 10 is refused and 11 is accepted.
  asf->mEnergy = 0.1f * max;
  EXPECT_FALSE(Check("EnterCar", ff, asf));
  asf->mEnergy = 0.11f * max;
  EXPECT_TRUE(Check("EnterCar", ff, asf));
}

TEST_F(EntryCommandScene, AnotherPlayersUnitBoardsOnlyTheDeconUnitWhenContaminated) {
  // Ownership is tested in a multiplayer session, with both vehicles given to player 1 and the
  // firefighter to player 0.
  vehicleSession.multiplayer = true;
  EVehicle* asf = AddTyped(4, {0.0f, 0.0f, 0.0f});
  EVehicle* decon = AddTyped(5, {2000.0f, 0.0f, 0.0f});
  EPerson* ff = AddUnit({"Extinguish"}, {0.0f, 400.0f, 0.0f});
  asf->SetPlayer(1);
  decon->SetPlayer(1);
  ff->SetPlayer(0);
  EXPECT_FALSE(Check("EnterCar", ff, asf));
  EXPECT_FALSE(Check("EnterCar", ff, decon));
  // Contamination alone turns the refusal at the other player's type-5 vehicle into an acceptance.
  // The type-4 vehicle is not asked again in this state, as it refuses contaminated firefighters
  // whoever owns it.
  ff->mContaminated[1] = true;
  EXPECT_TRUE(Check("EnterCar", ff, decon));
  // Counter-check for the first refusal: with the vehicle in his own player's hands and the
  // contamination gone, the same firefighter may board, so the owner was the reason.
  asf->SetPlayer(0);
  ff->mContaminated[1] = false;
  EXPECT_TRUE(Check("EnterCar", ff, asf));
}

TEST_F(EntryCommandScene, FireBoatFromItsLandingStageOrDiversFromTheWater) {
  EVehicle* boat = AddTyped(12, {0.0f, 0.0f, 0.0f});
  EPerson* ff = AddUnit({"Extinguish"}, {0.0f, 600.0f, 0.0f});
  EPerson* diver = AddUnit({"Dive"}, {200.0f, 600.0f, 0.0f});
  // Away from a landing stage only the diver boards, from the water.
  EXPECT_FALSE(Check("EnterCar", ff, boat));
  ASSERT_TRUE(Give("EnterCar", diver, boat));
  // The diver's walk goes to the boat itself with kind 38, which none of the land vehicles' rows
  // uses.
  EXPECT_EQ(ApproachKindsOf(*diver), std::vector<int>{38});
  // Beside a stage anyone the type rule lets through walks to the stage's point and boards.
  AddWaitingPoint(7, {150.0f, 0.0f, 0.0f}, 300.0f);
  ASSERT_TRUE(Give("EnterCar", ff, boat));
  // The walk now ends at the stage's point rather than at an object, so no kind is listed. The
  // names below still have to show at least three actions: the way there, the turn and the
  // boarding.
  EXPECT_TRUE(ApproachKindsOf(*ff).empty());
  const EntryNames names = NamesOf(*ff);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[names.size() - 2], "EActionTurnTo");
  EXPECT_EQ(names.back(), "EActionEnterCar");
  ASSERT_TRUE(Give("EnterCar", diver, boat));
  // The diver still had his kind 38 walk queued from the first order. An empty list shows both
  // that the stage now takes precedence over the water and that the new order replaced the old
  // queue.
  EXPECT_TRUE(ApproachKindsOf(*diver).empty());
}

TEST_F(EntryCommandScene, DogHandlerPutsTheDogInThroughTheRearDoorFirst) {
  EVehicle* van = AddTyped(23, {0.0f, 0.0f, 0.0f});
  EPerson* handler = AddUnit({"CallDog", "SendDog"}, {0.0f, 400.0f, 0.0f});
  // Nothing but the animation "bark" marks this unit as a dog. Without it, he would be an ordinary
  // companion being led.
  EPerson* dog = AddUnit({}, {60.0f, 400.0f, 0.0f}, {"bark"});
  Lead(handler, dog);
  ASSERT_TRUE(Give("EnterCar", handler, van));
  const EntryNames names = NamesOf(*handler);
  // The whole queue is compared, because the order is the point: the handler must put the dog in
  // before he boards, since he could not do it from inside.
  const EntryNames wanted{"EActionFindPath", "EActionTurnTo", "EActionPutInCar",
                          "EActionFindPath", "EActionTurnTo", "EActionEnterCar"};
  EXPECT_EQ(names, wanted);
  // Kind 5 is the rear door for the dog, kind 4 the handler's own way in. A single walk would
  // leave one of the two at the wrong door.
  EXPECT_EQ(ApproachKindsOf(*handler), (std::vector<int>{5, 4}));
}

// --- EmptyCar ---

TEST_F(EntryCommandScene, EmptyCarLinesUpThePersonsAndLeavesTheDogAboard) {
  EVehicle* van = AddTyped(23, {0.0f, 0.0f, 0.0f}, 3, 2);
  EPerson* first = AddUnit({"CallDog"}, {0.0f, 0.0f, 0.0f});
  EPerson* dog = AddUnit({}, {0.0f, 0.0f, 0.0f}, {"bark"});
  EPerson* third = AddUnit({"Extinguish"}, {0.0f, 0.0f, 0.0f});
  // The boarding order fixes the seat index: the first person gets 0, the dog 1 and the third 2.
  ASSERT_TRUE(van->AddPassenger(first));
  ASSERT_TRUE(van->AddPassenger(dog));
  ASSERT_TRUE(van->AddPassenger(third));
  ASSERT_TRUE(Give("EmptyCar", van, van));
  // The vehicle is held by a wait of its own while the actions for getting out are queued on the
  // passengers, not on the vehicle.
  EXPECT_EQ(NamesOf(*van), EntryNames{"EActionWait"});
  EXPECT_TRUE(NamesOf(*dog).empty());
  struct Seat {
    EPerson* person;
    // The dog keeps its place in the count: the row has 3 places, and the persons take 0 and 2,
    // leaving 1 empty. The indices are not closed up around whoever stays aboard.
    int32_t index;
  } const seats[] = {{first, 0}, {third, 2}};
  for (const Seat& seat : seats) {
    const auto leaves = AllOf<EActionLeaveCar>(*seat.person);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0]->GetRowCount(), 3);
    EXPECT_EQ(leaves[0]->GetRowIndex(), seat.index);
    EXPECT_EQ(leaves[0]->GetTargetId(), van->GetId());
  }
  // Only the vehicle itself is a target, and an empty vehicle offers nothing.
  EXPECT_FALSE(Check("EmptyCar", van, first));
  EVehicle* empty = AddTyped(4, {3000.0f, 0.0f, 0.0f});
  // The caller test already fails for an empty vehicle, before a target matters.
  EXPECT_FALSE(Command("EmptyCar").CheckCallerDispatch(empty));
  EXPECT_FALSE(Check("EmptyCar", empty, empty));
}

TEST_F(EntryCommandScene, EmptyCarLetsTheRescueHelicoptersTransportedOutWithoutARow) {
  EVehicle* heli = AddTyped(102, {0.0f, 0.0f, 0.0f}, 2, 2);
  EPerson* engineer = AddUnit({"Repair"}, {0.0f, 0.0f, 0.0f});
  EPerson* rescued = AddCivilian({0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(heli->AddPassenger(engineer));
  // Passengers and transported persons are kept in separate lists. Both leave on the same order,
  // but only the passengers are counted for the row.
  ASSERT_TRUE(heli->AddTransported(rescued));
  ASSERT_TRUE(Give("EmptyCar", heli, heli));
  const auto own = AllOf<EActionLeaveCar>(*engineer);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0]->GetRowCount(), 1);
  const auto carried = AllOf<EActionLeaveCar>(*rescued);
  ASSERT_EQ(carried.size(), 1u);
  // -1 for count and index means "no place in a row". The engineer's count of 1 above shows that
  // the transported person was not added to his row.
  EXPECT_EQ(carried[0]->GetRowCount(), -1);
  EXPECT_EQ(carried[0]->GetRowIndex(), -1);
}

// --- PutInCar ---

TEST(EntryPutInCarCases, ApproachKindByCase) {
  // These cases go straight to the function that picks the approach, without a scene. Facts that a
  // case does not name keep their defaults, so each line shows just what sets it apart.
  struct Case {
    const char* label;
    PutInCarCase facts;
    int32_t kind;
  } const cases[] = {
      {"patient into ITW", {.vehicleType = 20, .carries = true}, 4},
      {"patient into RTW", {.vehicleType = 24, .carries = true}, -1},
      {"officer leading into SW", {.vehicleType = 14, .leads = true, .police = true}, 4},
      {"officer leading into MTW", {.vehicleType = 15, .leads = true, .police = true}, 4},
      {"civilian leading into SW", {.vehicleType = 14, .leads = true}, -1},
      {"officer leading into StW", {.vehicleType = 17, .leads = true, .police = true}, 5},
      {"officer leading into GTW", {.vehicleType = 300, .leads = true, .police = true}, 5},
      {"officer leading into landed PHC", {.vehicleType = 16, .leads = true, .police = true, .heliLanded = true}, 5},
      {"officer leading into flying PHC", {.vehicleType = 16, .leads = true, .police = true}, -1},
      {"carrying into TransEvac", {.vehicleType = 400, .carries = true}, 4},
      {"leading into TransEvac", {.vehicleType = 400, .leads = true}, 4},
      {"megaphone followers into GTW", {.vehicleType = 300, .megaphoneOnly = true, .leadsFollowers = true}, 5},
      {"megaphone without followers", {.vehicleType = 300, .megaphoneOnly = true}, -1},
      {"followers into SW", {.vehicleType = 14, .megaphoneOnly = true, .leadsFollowers = true}, -1},
      // Two cases of the rear door together.
      {"officer with followers leading into GTW",
       {.vehicleType = 300, .leads = true, .police = true, .megaphoneOnly = true, .leadsFollowers = true},
       5},
  };
  // -1 means that no approach fits. Leading alone is not enough at the police vehicles: a civilian
  // leading someone to type 14 gets -1, while an officer gets 4. At type 16 the officer gets 5
  // only when the helicopter has landed.
  for (const Case& c : cases) EXPECT_EQ(ChoosePutInCarApproach(c.facts), c.kind) << c.label;
}

TEST_F(EntryCommandScene, PutInCarSeatsFollowersAtTheGtwAndPrisonersByTheCaseKind) {
  EVehicle* gtw = AddTyped(300, {0.0f, 0.0f, 0.0f});
  EPerson* speaker = AddUnit({"UseRoadBlock"}, {0.0f, 400.0f, 0.0f});
  speaker->mEquipment = EQUIP_MEGAPHONE;
  // The speaker's own id as follow leader is what makes him count as leading followers. No
  // follower is created, so the test covers the order and its queue, not the seating itself.
  speaker->mFollowLeaderId = speaker->GetId();
  ASSERT_TRUE(Command("PutInCar").CheckCallerDispatch(speaker));
  ASSERT_TRUE(Give("PutInCar", speaker, gtw));
  const EntryNames seated = NamesOf(*speaker);
  ASSERT_GE(seated.size(), 2u);
  // Followers are seated by an action of their own, whereas the prisoner further down goes in
  // through EActionPutInCar.
  EXPECT_EQ(seated.back(), "EActionPutFollowerInCar");
  EXPECT_EQ(seated[seated.size() - 2], "EActionTurnTo");

  // An officer leading a prisoner walks to the side door of a type-14 transport and puts it in.
  EVehicle* sw = AddTyped(14, {2000.0f, 0.0f, 0.0f});
  EPerson* officer = AddUnit({"UseRoadBlock"}, {2000.0f, 400.0f, 0.0f});
  EPerson* prisoner = AddCivilian({2000.0f, 450.0f, 0.0f});
  Lead(officer, prisoner);
  ASSERT_TRUE(Give("PutInCar", officer, sw));
  EXPECT_EQ(NamesOf(*officer).back(), "EActionPutInCar");
  // A contaminated prisoner, a full transport and a unit aboard are refused.
  prisoner->mContaminated[2] = true;
  EXPECT_FALSE(Check("PutInCar", officer, sw));
  // Undone before the next check, so that the full transport is refused for its missing transport
  // seat and not for the contamination.
  prisoner->mContaminated[2] = false;
  EVehicle* full = AddTyped(14, {4000.0f, 0.0f, 0.0f}, 2, 0);
  EXPECT_FALSE(Check("PutInCar", officer, full));
  // Someone who neither carries nor leads anybody and holds no megaphone fails at the caller test,
  // whatever the target.
  EXPECT_FALSE(Command("PutInCar").CheckCallerDispatch(AddUnit({}, {5000.0f, 0.0f, 0.0f})));
}

// --- EnterHouse ---

TEST_F(EntryCommandScene, EnterHouseRefusals) {
  struct Case {
    const char* label;
    float doorHeight;
    bool door;
    bool accessible;
    bool cutaway;
    bool locked;
    uint32_t equipment;
    bool accepted;
  } const cases[] = {
      {"closed house at ground level", 0.0f, true, true, false, false, 0, true},
      {"cut-away view open", 0.0f, true, true, true, false, 0, false},
      {"no ground entrance", 300.0f, true, true, false, false, 0, false},
      {"not accessible", 0.0f, true, false, false, false, 0, false},
      {"no door", 0.0f, false, true, false, false, 0, false},
      {"locked, with the axe", 0.0f, true, true, false, true, EQUIP_FIREAXE, false},
      {"locked, without the axe", 0.0f, true, true, false, true, 0, true},
      {"holding the hose", 0.0f, true, true, false, false, EQUIP_FIREHOSE, false},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Houses of earlier cases stay in the scene, so each case moves 2000 along x to keep its own
    // door clear of theirs.
    x += 2000.0f;
    EOpenHouse* house = AddHouse({x, 0.0f, 0.0f}, c.doorHeight, c.door, c.locked);
    // AddHouse sets the flag on every house it makes, so the inaccessible case has to take the bit
    // away again.
    if (!c.accessible) house->mFlags &= ~static_cast<uint32_t>(OF_ACCESSIBLE);
    house->mCutawayOpen = c.cutaway;
    EPerson* ff = AddUnit({"Extinguish"}, {x + 400.0f, 0.0f, 0.0f});
    ff->mEquipment = static_cast<int32_t>(c.equipment);
    // The lock matters only together with the axe: a holder of the axe is refused at a locked
    // door, while the same door accepts an order from someone with empty hands. The door at height
    // 300 is refused because it lies above the limit of 100 for a ground entrance.
    EXPECT_EQ(Check("EnterHouse", ff, house), c.accepted);
  }
}

TEST_F(EntryCommandScene, EnterHouseWalksInThroughTheDoorOrOutOfAnotherHouseFirst) {
  EOpenHouse* shop = AddHouse({0.0f, 0.0f, 0.0f});
  EOpenHouse* other = AddHouse({3000.0f, 0.0f, 0.0f});
  EPerson* ff = AddUnit({"Extinguish"}, {400.0f, 0.0f, 0.0f});
  ASSERT_TRUE(Give("EnterHouse", ff, shop));
  const EntryNames direct = NamesOf(*ff);
  ASSERT_GE(direct.size(), 3u);
  EXPECT_EQ(direct.back(), "EActionEnterHouse");
  EXPECT_EQ(direct[direct.size() - 2], "EActionTurnTo");
  // Standing outside, he has no house to leave. This is the counterpart to the second half, where
  // the same order must contain that action.
  EXPECT_EQ(std::count(direct.begin(), direct.end(), "EActionLeaveHouse"), 0);

  // Inside the other house the unit first walks to its door and out.
  ff->ClearActions();
  // Puts the unit inside by state alone, without walking him there. The position is unchanged, so
  // the difference in the queue comes from the house he belongs to.
  ff->SetOpenHouse(other);
  ASSERT_EQ(ff->GetOpenHouse(), other);
  ASSERT_TRUE(Give("EnterHouse", ff, shop));
  const EntryNames names = NamesOf(*ff);
  const auto leave = std::find(names.begin(), names.end(), "EActionLeaveHouse");
  const auto enter = std::find(names.begin(), names.end(), "EActionEnterHouse");
  ASSERT_NE(leave, names.end());
  ASSERT_NE(enter, names.end());
  // Iterators into the same vector compare by queue position. Both must have been found first, as
  // the end iterator would make the comparison meaningless.
  EXPECT_LT(leave, enter);
  EXPECT_EQ(names.back(), "EActionEnterHouse");
}

// --- Evacuate ---

TEST_F(EntryCommandScene, EvacuateAtOpenHousesUnlessTheMissionDecides) {
  EVehicle* truck = AddTyped(9, {0.0f, 0.0f, 0.0f});
  EOpenHouse* shop = AddHouse({2000.0f, 0.0f, 0.0f});
  EPerson* walker = AddUnit({}, {0.0f, 400.0f, 0.0f});
  // This prototype belongs to the test body and is destroyed when it returns, before TearDown
  // runs. The plain house made from it must therefore be taken out of the scene within the test.
  auto plainPrototype = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/Houses/Town/house01.zqp");
  auto* plain = static_cast<EGenericObject*>(scene->AddActor(new EObject(plainPrototype.get()), false));
  ASSERT_NE(plain, nullptr);
  plain->mPosition = {4000.0f, 0.0f, 0.0f};
  ECommand& evacuate = Command("Evacuate");

  EXPECT_TRUE(evacuate.CheckCallerDispatch(truck));
  EXPECT_TRUE(evacuate.CheckTargetFiltered(truck, shop, 0));
  EXPECT_FALSE(evacuate.CheckTargetFiltered(walker, shop, 0));  // only vehicles give it
  // Asks the command's own rule without the filters for target kinds and flags, so the refusal
  // comes from the house not being enterable.
  EXPECT_FALSE(evacuate.CheckTarget(GameObject(truck), GameObject(plain), 0));
  // The mission's hook answers first: it may allow a plain house and refuse an open one.
  mission.decides = true;
  mission.verdict = true;
  EXPECT_TRUE(evacuate.CheckTarget(GameObject(truck), GameObject(plain), 0));
  mission.verdict = false;
  // The hook's refusal also reaches the filtered test: the same shop that was accepted above is
  // now turned down.
  EXPECT_FALSE(evacuate.CheckTargetFiltered(truck, shop, 0));
  // Hands the decision back to the command's own rule before the order is pushed.
  mission.decides = false;

  evacuate.PushActionsDispatch(truck, shop, 0);
  // The queue is compared in full, which also shows that none of the checks above left an action
  // on the truck.
  EXPECT_EQ(NamesOf(*truck), (EntryNames{"EActionFlyTo", "EActionEvacuate"}));
  // Must come before the end of the body, while `plainPrototype` still exists. The house was never
  // added to `made`, so TearDown does not touch the removed object.
  scene->RemoveActor(plain);
}

}  // namespace
