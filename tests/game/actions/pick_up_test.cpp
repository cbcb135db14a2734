// Picking up and dropping over the unit actions' world: the refusals, a person taking up a
// roadblock, a barrier tape, an object and another person, the jump pad (also when the pick-up is
// aborted), the wheel loader's shovel, the fire boat fishing up flotsam and a drowning person and
// landing them, the equipment set down as an object, and the records.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/pick_up_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/commands/command.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/vehicles/function_crane.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

// Answers prototype lookups from a map the test fills, so no prototype files are needed. An
// unknown name gives null. The map holds plain pointers that it doesn't own, so the prototypes
// must outlive every lookup. Names are narrowed before the search, so the keys must be in that
// same narrow form.
class PickUpPrototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    asked.emplace_back(BLString(fileName).GetText());
    auto found = byName.find(BLString(fileName).GetText());
    return found != byName.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> byName;
  std::vector<std::string> asked;
};

// Keeps the id of every object the mission is told about, in call order, with -1 standing for a
// null object. Comparing the whole list therefore checks which object was reported and also that
// it was reported just once.
class PickUpMission : public unitactiontest::HintMission {
 public:
  void OnPickedUp(EGenericObject* object) override {
    freed.push_back(object != nullptr ? object->GetId() : -1);
  }
  std::vector<int32_t> freed;
};

// Joins the unit world with a prototype lookup and a recording mission, and holds the prototypes
// that the tests' actors point to. The mission and the lookup are members handed out by address,
// so the scene has to be gone before the fixture is.
class PickUpDrop : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    EOpenHouse::RegisterClass();
    cursorSession.mission = &mission;
    SetPrototypeLookup(&prototypes);
    // Two prototypes are put under the names the actions ask for: the person who takes a seat for
    // flotsam on the fire boat, and the roadblock object that a person's roadblock equipment turns
    // into when put down. The roadblock's key must equal what PutDownPrototypeName makes of its
    // model name.
    dummyPrototype = personworld::MakePrototype(personworld::PrototypeTraits{});
    prototypes.byName[BLString(BLWString(pick_up::kDummyPrototype)).GetText()] = dummyPrototype.get();
    roadblockPrototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"roadblock"),
                                                     BLWString(u"mod:Prototypes/Objects/Equipment/roadblock.zqp"));
    prototypes.byName["mod:Prototypes/Objects/Equipment/roadblock.zqp"] = roadblockPrototype.get();
  }
  void TearDown() override {
    // The scene goes first, while the lookup and the prototypes still exist. The prototypes belong
    // to this derived fixture and are destroyed before the inherited members, so actors left until
    // then would point to freed prototypes.
    scene.reset();
    SetPrototypeLookup(nullptr);
    World::TearDown();
  }

  // A plain object of 50 on each side standing at the point.
  EObject* AddThing(const eng::Vec3& at, const char* name = "thing") {
    // The box is centred on the point in x and y and stands on it: at {100, 0, 0} it spans 75 to
    // 125 in x, -25 to 25 in y and 0 to 50 in z. The placement set here differs from the one
    // expected after the wheel loader's drop, so that test can see the change.
    EObject* object = AddObjectAt(at);
    object->SetName(BLString(name).ToWide());
    object->SetBox(at - eng::Vec3{25.0f, 25.0f, 0.0f}, at + eng::Vec3{25.0f, 25.0f, 50.0f});
    object->mPlacement = EGenericObject::kPlaceAlignedCorners;
    object->Show();
    return object;
  }
  EVehicle* AddVehicleOfType(int32_t type, const eng::Vec3& at, int32_t transports = 0) {
    // The fixture owns each vehicle's prototype. When the vector grows it moves the unique
    // pointers and not the prototypes, so the plain pointers given to earlier vehicles stay valid.
    vehiclePrototypes.push_back(
        vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(type).Transports(transports)));
    EVehicle* added = AddVehicle(vehiclePrototypes.back().get(), at);
    // Going through VT_NONE first makes the second call a real change of type, even if the vehicle
    // already got this type from its prototype.
    added->SetFunctionType(VT_NONE);
    added->SetFunctionType(type);
    return added;
  }
  // One tick of the scene; the game clock of the session in use follows.
  void Tick() {
    World::Tick();
    // The clock moves on after the scene has ticked, so the step added here is first seen by the
    // next tick.
    cursorSession.gameTime += cursorSession.GetTickLength();
  }
  // Stops the unit's list as a replacing push does: every started action is told it was aborted.
  static void Abort(EGenericObject& unit) {
    // The list is cleared only if StopAll agrees; otherwise it stays as it is. No tick runs here,
    // so a test that expects an object to leave the scene must tick once afterwards.
    if (unit.GetActionList().StopAll(true)) unit.GetActionList().Clear();
  }
  // Ticks the scene (every list and the removals after the tick) until the unit's list is empty;
  // the count of ticks, or -1 when it does not end.
  int TickUntilIdle(const EGenericObject& unit, int cap = 400) {
    // The tick comes before the check, so the lowest result is 1, even for a list that was empty
    // from the start. A result of 1 means the action ended within its first tick, and a test for
    // more than 0 only says that it ended at all. At 0.05 s a tick, the cap of 400 is 20 s of game
    // time. The unit itself must survive the run, as its list is read after each tick.
    for (int k = 1; k <= cap; ++k) {
      Tick();
      if (unit.GetActionList().IsEmpty()) return k;
    }
    return -1;
  }
  // Looks up by id, since a pointer to an object that has left the scene may no longer be used.
  // Tests save the id before the ticks that may remove the object.
  bool Exists(int32_t id) const { return scene->FindGenericObject(id) != nullptr; }

  PickUpMission mission;
  PickUpPrototypes prototypes;
  std::unique_ptr<PersonPrototype> dummyPrototype;
  std::unique_ptr<Prototype> roadblockPrototype;
  std::vector<std::unique_ptr<VehiclePrototype>> vehiclePrototypes;
};

// --- Refusals --------------------------------------------------------------------------------

TEST_F(PickUpDrop, RefusesMissingTargetsLoadedPersonsOtherOwnersBusyPadsAndInfectedPersons) {
  EPerson* officer = AddPersonAt({0, 0, 0});
  EObject* crate = AddThing({100, 0, 0});
  EPerson* carried = AddPersonAt({0, 100, 0});
  EObject* pad = AddThing({-100, 0, 0}, "pad");
  pad->mIsJumpPad = true;
  // The ten second wait keeps the pad's own action list filled, which is what makes it count as in
  // use. No tick runs in this test, so the wait can't end early.
  pad->PushAction<EActionWait>(APM_APPEND, 10.0f);
  EPerson* infected = AddPersonAt({0, -100, 0});
  infected->mContaminated[pick_up::kBiologicalContamination] = true;
  EPerson* chemical = AddPersonAt({0, -200, 0});
  chemical->mContaminated[1] = true;
  EObject* box = AddThing({300, 0, 0}, "box");

  // PushAction gives null when the action refuses its owner or target. Each push below has one
  // reason to be refused, so a failing line points at one rule.
  EXPECT_EQ(officer->PushAction<EActionPickUp>(APM_APPEND, nullptr), nullptr);
  EXPECT_EQ(officer->PushAction<EActionPickUp>(APM_APPEND, pad), nullptr) << "a pad in use";
  EXPECT_EQ(officer->PushAction<EActionPickUp>(APM_APPEND, infected), nullptr);
  EXPECT_EQ(box->PushAction<EActionPickUp>(APM_APPEND, crate), nullptr) << "an object picks nothing up";
  // Full hands are tried twice, with an object and with a person. Each load is detached again
  // before the next case; if one stayed attached, the last push, for the chemically contaminated
  // person, would be refused for the wrong reason.
  officer->AttachObject(crate);
  EXPECT_EQ(officer->PushAction<EActionPickUp>(APM_APPEND, box), nullptr) << "hands full";
  officer->DetachObject(crate);
  officer->AttachObject(carried);
  EXPECT_EQ(officer->PushAction<EActionPickUp>(APM_APPEND, box), nullptr) << "carrying a person";
  officer->DetachObject(carried);
  EXPECT_NE(officer->PushAction<EActionPickUp>(APM_APPEND, chemical), nullptr) << "only biological keeps back";
  EXPECT_TRUE(officer->GetActionList().GetCurrent()->IsInterruptible());

  EVehicle* loader = AddVehicleOfType(pick_up::kWheelLoaderType, {600, 0, 0});
  auto* shovel = loader->PushAction<EActionPickUp>(APM_APPEND, box);
  ASSERT_NE(shovel, nullptr);
  // Whether a pick-up can be interrupted depends on who does it: the officer's above can be, the
  // wheel loader's can't.
  EXPECT_FALSE(shovel->IsInterruptible());

  // The drop: persons, the wheel loader (not interruptible) and the fire boat; nothing else.
  EXPECT_EQ(box->PushAction<EActionDrop>(APM_APPEND), nullptr);
  EVehicle* crane = AddVehicleOfType(VT_BKF, {1200, 0, 0});
  EXPECT_EQ(crane->PushAction<EActionDrop>(APM_APPEND), nullptr);
  EVehicle* boat = AddVehicleOfType(pick_up::kFireBoatType, {1800, 0, 0});
  ASSERT_NE(boat->PushAction<EActionDrop>(APM_APPEND), nullptr);
  EXPECT_TRUE(boat->GetActionList().GetCurrent()->IsInterruptible());
  // The pick-up pushed above is still in the loader's list. Without this clear the appended drop
  // would wait behind it, and GetCurrent would return the pick-up, which isn't interruptible
  // either, so the check would pass without looking at the drop.
  loader->GetActionList().Clear();
  ASSERT_NE(loader->PushAction<EActionDrop>(APM_APPEND), nullptr);
  EXPECT_FALSE(loader->GetActionList().GetCurrent()->IsInterruptible());
}

// --- A person picks up -----------------------------------------------------------------------

TEST_F(PickUpDrop, APersonTakesRoadblocksTapesAndObjectsIntoItsHands) {
  // One row for each kind of thing a person can take. A roadblock or tape turns into an equipment
  // value and its object leaves the scene, while a plain object stays in the scene, attached to
  // the person, and gives no equipment.
  struct Row {
    const char* what;
    bool roadblock, tape;
    int32_t equipment;
    bool removed;
  };
  const Row rows[] = {{"roadblock", true, false, pick_up::kRoadblockEquipment, true},
                      {"tape", false, true, pick_up::kBarrierTapeEquipment, true},
                      {"crate", false, false, 0, false}};
  // Each row gets its own officer, 1000 further along x, so earlier rows don't get in the way:
  // officers stand at 0, 1000 and 2000, their things at 120, 1120 and 2120.
  float x = 0.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EPerson* officer = AddPersonAt({x, 0, 0});
    EObject* thing = AddThing({x + 120.0f, 0, 0}, row.what);
    thing->mIsRoadBlock = row.roadblock;
    thing->mIsBarrierTape = row.tape;
    // Read before the ticks, because the roadblock and the tape are gone afterwards. From then on
    // the thing itself is touched only in the branch for objects that remain.
    const int32_t id = thing->GetId();
    auto* pickUp = officer->PushAction<EActionPickUp>(APM_APPEND, thing);
    ASSERT_NE(pickUp, nullptr);
    EXPECT_GT(TickUntilIdle(*officer), 0);
    EXPECT_EQ(static_cast<int32_t>(officer->GetEquipment()), row.equipment);
    EXPECT_EQ(Exists(id), !row.removed);
    if (!row.removed) {
      // The object rides hidden in the person's hands.
      ASSERT_EQ(officer->mAttachedObjects.size(), 1u);
      EXPECT_EQ(officer->mAttachedObjects.front(), id);
      EXPECT_EQ(thing->mContainerID, officer->GetId());
      EXPECT_TRUE(thing->IsHidden());
    }
    x += 1000.0f;
  }
}

TEST_F(PickUpDrop, TheRoadblocksPositioningModeEndsOnceItIsTaken) {
  // Only commands the registry doesn't know yet are created, so ones that are already registered
  // are left alone. Those made here live as long as this test body.
  std::vector<std::unique_ptr<personworld::Command>> made;
  for (const char* name : {"PickUseRoadblockPosition", "PickUp", "MoveTo"})
    if (ECommandRegistry::Find(name) == nullptr) made.push_back(std::make_unique<personworld::Command>(name));
  EPerson* officer = AddPersonAt({0, 0, 0});
  for (const char* name : {"PickUseRoadblockPosition", "PickUp", "MoveTo"}) officer->AddCommand(name, true);
  officer->DisableOtherCommands("PickUp", "PickUseRoadblockPosition");
  // Makes sure the mode is really on. If MoveTo were still enabled here, the check at the end
  // would pass even if the pick-up ended nothing.
  ASSERT_FALSE(officer->IsCommandEnabled("MoveTo"));
  EObject* roadblock = AddThing({120, 0, 0}, "roadblock");
  roadblock->mIsRoadBlock = true;
  ASSERT_NE(officer->PushAction<EActionPickUp>(APM_APPEND, roadblock), nullptr);
  EXPECT_GT(TickUntilIdle(*officer), 0);
  EXPECT_TRUE(officer->IsCommandEnabled("MoveTo"));
  // The officer lives until TearDown, but the commands made above are freed when the test body
  // ends, so it has to let go of them first.
  officer->RemoveAllCommands();
}

TEST_F(PickUpDrop, APersonOutOfReachWaitsAndAPickedUpPersonVanishesAfterFiveSeconds) {
  EPerson* officer = AddPersonAt({0, 0, 0});
  EPerson* cat = AddPersonAt({600, 0, 0});
  const int32_t catId = cat->GetId();
  auto* pickUp = officer->PushAction<EActionPickUp>(APM_APPEND, cat);
  ASSERT_NE(pickUp, nullptr);
  // At 600 apart the action neither fails nor walks the officer over: it stays in phase 0 until
  // the target is near. Moving the cat to 150 is enough to let it go on.
  for (int k = 0; k < 5; ++k) Tick();
  EXPECT_EQ(pickUp->GetPhase(), 0) << "nothing happens out of reach";
  EXPECT_FALSE(cat->IsHidden());
  Stand(*cat, {150, 0, 0});
  Tick();
  Tick();
  EXPECT_TRUE(cat->IsHidden());
  // The picked up person is removed by its own list: a wait, then an action that deletes its
  // owner. That is why the officer can be finished while the hidden person still exists.
  EXPECT_EQ(Names(*cat), (std::vector<std::string>{"EActionWait", "EActionDeleteOwner"}));
  EXPECT_GT(TickUntilIdle(*officer), 0);
  int ticks = 0;
  // Five seconds at 0.05 s are 100 ticks. Counting starts only when the officer is idle, and by
  // then part of the wait has already passed, so the lower bound lies a little under 100. The
  // limit of 200 keeps the loop from running on if the person never goes.
  while (Exists(catId) && ticks < 200) {
    Tick();
    ++ticks;
  }
  EXPECT_FALSE(Exists(catId));
  // Five seconds of 0.05 s ticks, give or take the steps around the wait.
  EXPECT_GE(ticks, 95);
  EXPECT_LE(ticks, 102);
}

// --- The jump pad ----------------------------------------------------------------------------

TEST_F(PickUpDrop, AJumpPadIsPackedUpBecomesEquipmentAndFreesItsHouse) {
  EPerson* officer = AddPersonAt({0, 0, 0});
  EObject* pad = AddThing({60, 0, 0}, "pad");
  pad->mIsJumpPad = true;
  auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
  // The house knows its pad by id and state. The pick-up changes the state to packing in its first
  // tick, and sets both fields to 0 once the pad has become equipment.
  house->mJumppadId = pad->GetId();
  house->mJumppadPlaced = 2;
  const int32_t padId = pad->GetId();
  auto* pickUp = officer->PushAction<EActionPickUp>(APM_APPEND, pad);
  ASSERT_NE(pickUp, nullptr);
  Tick();
  EXPECT_TRUE(pickUp->IsJumpPad());
  EXPECT_EQ(house->mJumppadPlaced, pick_up::kPadPackingState);
  EXPECT_GT(TickUntilIdle(*officer), 0);
  EXPECT_EQ(static_cast<int32_t>(officer->GetEquipment()), pick_up::kJumpPadEquipment);
  EXPECT_FALSE(Exists(padId));
  EXPECT_EQ(house->mJumppadId, 0);
  EXPECT_EQ(house->mJumppadPlaced, 0);
}

TEST_F(PickUpDrop, AnAbortedJumpPadPickUpIsCompletedAtOnce) {
  EPerson* officer = AddPersonAt({0, 0, 0});
  EObject* pad = AddThing({60, 0, 0}, "pad");
  pad->mIsJumpPad = true;
  const int32_t padId = pad->GetId();
  auto* pickUp = officer->PushAction<EActionPickUp>(APM_APPEND, pad);
  ASSERT_NE(pickUp, nullptr);
  Tick();
  // Phase 1 shows that the pad has been classified. An abort from here on finishes the job: the
  // officer gets the equipment and the pad goes, so that it is neither lost nor left half packed.
  // The tick after the abort lets the removal take place.
  ASSERT_EQ(pickUp->GetPhase(), 1);
  Abort(*officer);
  Tick();
  EXPECT_EQ(static_cast<int32_t>(officer->GetEquipment()), pick_up::kJumpPadEquipment);
  EXPECT_FALSE(Exists(padId));
  // Aborted before the pad was classified, nothing is completed.
  EPerson* other = AddPersonAt({2000, 0, 0});
  EObject* pad2 = AddThing({2060, 0, 0}, "pad2");
  pad2->mIsJumpPad = true;
  ASSERT_NE(other->PushAction<EActionPickUp>(APM_APPEND, pad2), nullptr);
  // No tick lies between the push and this abort, so the action hasn't yet found out that its
  // target is a jump pad, and both officer and pad stay as they were.
  Abort(*other);
  Tick();
  EXPECT_EQ(other->GetEquipment(), 0u);
  EXPECT_TRUE(Exists(pad2->GetId()));
}

// --- The wheel loader ------------------------------------------------------------------------

TEST_F(PickUpDrop, TheWheelLoaderShovelsRubbleUpFreesItsLinkAndLaysItDownBeside) {
  EVehicle* loader = AddVehicleOfType(pick_up::kWheelLoaderType, {0, 0, 0});
  EObject* rubble = AddThing({200, 0, 0}, "rubble");
  rubble->SetFlag(OF_RECOVERABLE);
  EObject* victim = AddThing({400, 400, 0}, "trapped");
  victim->SetFlag(OF_BLOCKED);
  // The link is by name: it matches the name given to the victim above. Lifting the rubble clears
  // the victim's blocked flag, switches the link off and reports the victim, not the rubble, to
  // the mission.
  rubble->mLinkName = u"trapped";
  rubble->mLinkEnabled = true;
  auto* pickUp = loader->PushAction<EActionPickUp>(APM_APPEND, rubble);
  ASSERT_NE(pickUp, nullptr);
  int ticks = TickUntilIdle(*loader);
  // Just over 0.8 s of shovel work.
  EXPECT_GE(ticks, 17);
  EXPECT_LE(ticks, 20);
  ASSERT_EQ(loader->mAttachedObjects.size(), 1u);
  EXPECT_TRUE(unit_actions::IsPlaying(*loader, "none")) << "the shovel goes down again";
  EXPECT_TRUE(rubble->IsHidden());
  EXPECT_FALSE(rubble->HasFlag(OF_RECOVERABLE));
  EXPECT_FALSE(victim->HasFlag(OF_BLOCKED));
  EXPECT_FALSE(rubble->mLinkEnabled);
  EXPECT_EQ(mission.freed, (std::vector<int32_t>{victim->GetId()}));

  // Forgets the searches made so far, so the check at the end proves that the drop itself asked
  // the route finder for a free place.
  routeFinder.radii.clear();
  ASSERT_NE(loader->PushAction<EActionDrop>(APM_APPEND), nullptr);
  ticks = TickUntilIdle(*loader);
  EXPECT_GE(ticks, 25);
  EXPECT_LE(ticks, 28);
  EXPECT_TRUE(loader->mAttachedObjects.empty());
  EXPECT_FALSE(rubble->IsHidden());
  EXPECT_TRUE(rubble->HasFlag(OF_RECOVERABLE));
  // Beside the loader: along its side axis, by both radii and 50.
  const eng::Vec4 side = loader->GetSideAxis();
  // The loader stands at the origin, so its side axis times this distance is already the expected
  // position; a loader elsewhere would need its own position added.
  const float reach = rubble->GetRadius2D() + loader->GetRadius2D() + 50.0f;
  EXPECT_NEAR(rubble->mPosition.x, side.x * reach, 1.0f);
  EXPECT_NEAR(rubble->mPosition.y, side.y * reach, 1.0f);
  EXPECT_EQ(rubble->mPlacement, EGenericObject::kPlaceBoxEdges);
  EXPECT_FALSE(routeFinder.radii.empty());
}

TEST_F(PickUpDrop, TheWheelLoaderKeepsItsLoadWithoutRoomAndAnAbortedDropRaisesTheShovel) {
  EVehicle* loader = AddVehicleOfType(pick_up::kWheelLoaderType, {0, 0, 0});
  EObject* rubble = AddThing({200, 0, 0}, "rubble");
  loader->AttachObject(rubble);
  rubble->Hide();
  // With no free place the drop is still accepted when pushed. It finds out in its first tick,
  // ends there and leaves the load attached and hidden, so the same load can serve the second
  // attempt.
  routeFinder.found = false;
  ASSERT_NE(loader->PushAction<EActionDrop>(APM_APPEND), nullptr);
  EXPECT_EQ(TickUntilIdle(*loader), 1);
  EXPECT_EQ(loader->mAttachedObjects.size(), 1u);
  EXPECT_TRUE(rubble->IsHidden());
  routeFinder.found = true;
  ASSERT_NE(loader->PushAction<EActionDrop>(APM_APPEND), nullptr);
  Tick();
  // Checked without a further tick: being told of the abort is enough for the drop to put the
  // shovel back into its raised pose, matching the load that is still in it.
  Abort(*loader);
  EXPECT_TRUE(loader->GetActionList().IsEmpty());
  EXPECT_TRUE(unit_actions::IsPlaying(*loader, "pickup")) << "the shovel stands raised";
  EXPECT_EQ(loader->mAttachedObjects.size(), 1u) << "an aborted drop keeps the load";
}

// --- The fire boat ---------------------------------------------------------------------------

TEST_F(PickUpDrop, TheFireBoatFishesUpFlotsamAndADrowningPersonAndLandsTheFlotsam) {
  EVehicle* boat = AddVehicleOfType(pick_up::kFireBoatType, {0, 0, 0}, 3);
  EObject* flotsam = AddThing({200, 0, 0}, "flotsam");
  flotsam->SetFlag(OF_FLOTSAM);
  ASSERT_NE(boat->PushAction<EActionPickUp>(APM_APPEND, flotsam), nullptr);
  EXPECT_EQ(TickUntilIdle(*boat), 1);
  ASSERT_EQ(boat->mAttachedObjects.size(), 1u);
  EXPECT_TRUE(flotsam->IsHidden());
  // Flotsam is attached to the boat and also takes a seat, held by a dummy person created for it.
  // That is how one object raises the transported count to 1.
  ASSERT_EQ(boat->GetTransportedCount(), 1);
  const int32_t dummyId = boat->GetTransported()[0];
  EGenericObject* dummy = scene->FindGenericObject(dummyId);
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(BLString(dummy->GetName()), BLString("fmb_dummy"));

  personworld::PrototypeTraits drowning;
  drowning.role = pick_up::kDrowningRole;
  auto drowningPrototype = personworld::MakePrototype(drowning);
  EPerson* swimmer = AddPerson(drowningPrototype.get(), {0, 200, 0});
  // Gives the swimmer an action far longer than the test, so the empty list seen later can only
  // come from being rescued.
  swimmer->PushAction<EActionWait>(APM_APPEND, 100.0f);
  ASSERT_EQ(swimmer->GetRoleType(), pick_up::kDrowningRole);
  ASSERT_NE(boat->PushAction<EActionPickUp>(APM_APPEND, swimmer), nullptr);
  EXPECT_EQ(TickUntilIdle(*boat), 1);
  EXPECT_EQ(boat->GetTransportedCount(), 2);
  EXPECT_EQ(swimmer->GetRoleType(), pick_up::kCivilianRole);
  EXPECT_TRUE(swimmer->GetActionList().IsEmpty());

  // No landing stage: nothing is put down.
  ASSERT_NE(boat->PushAction<EActionDrop>(APM_APPEND), nullptr);
  EXPECT_EQ(TickUntilIdle(*boat), 1);
  EXPECT_EQ(boat->mAttachedObjects.size(), 1u);
  // At a landing stage: the flotsam goes ashore and its dummy leaves the seats and the scene.
  WaitingPoint* stage = AddWaitingPoint(WaitingPoint::WT_FMB_LANDING, {50, 0, 0}, 300.0f);
  ASSERT_NE(stage, nullptr);
  auto* drop = boat->PushAction<EActionDrop>(APM_APPEND);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(TickUntilIdle(*boat), 1);
  EXPECT_TRUE(boat->mAttachedObjects.empty());
  EXPECT_FALSE(flotsam->IsHidden());
  EXPECT_FALSE(flotsam->HasFlag(OF_FLOTSAM));
  // The landing place: 0.8 of the radius back along the stage's direction, raised by 50.
  EXPECT_NEAR(flotsam->mPosition.x, 50.0f - 0.8f * 300.0f, 1.0f);
  EXPECT_NEAR(flotsam->mPosition.y, 0.0f, 1.0f);
  // The dummy's removal is looked for after one more tick. Of the two seats taken, the dummy's is
  // freed and the swimmer's is kept.
  Tick();
  EXPECT_FALSE(Exists(dummyId));
  EXPECT_EQ(boat->GetTransportedCount(), 1) << "the rescued person stays aboard";
}

// --- Putting down by hand --------------------------------------------------------------------

TEST_F(PickUpDrop, APersonPutsDownWhatItCarriesAndItsEquipmentAsAnObject) {
  EPerson* officer = AddPersonAt({0, 0, 0});
  EObject* crate = AddThing({100, 0, 0}, "crate");
  // Sets up by hand the state a finished pick-up leaves: the object in the person's list and the
  // person as the object's container. The equipment is added as well, to show that a single drop
  // empties both within one tick.
  officer->AttachObject(crate);
  crate->SetContainer(officer, true);
  officer->SetEquipment(pick_up::kRoadblockEquipment);
  auto* drop = officer->PushAction<EActionDrop>(APM_APPEND);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(TickUntilIdle(*officer), 1);
  EXPECT_TRUE(officer->mAttachedObjects.empty());
  EXPECT_EQ(crate->mContainerID, -1);
  EXPECT_FALSE(crate->IsHidden());
  EXPECT_EQ(officer->GetEquipment(), 0u);
  // The roadblock object stands 50 ahead of the person.
  EGenericObject* put = nullptr;
  // The drop creates the roadblock object itself, so the test has no id for it and searches the
  // scene by prototype. The officer stands at the origin, so 50 along its first axis is the
  // expected position.
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && object->GetPrototype() == roadblockPrototype.get()) put = object;
  }
  ASSERT_NE(put, nullptr);
  const eng::Vec3 ahead = officer->mRotation.Column(0) * 50.0f;
  EXPECT_NEAR(put->mPosition.x, ahead.x, 1.0f);
  EXPECT_NEAR(put->mPosition.y, ahead.y, 1.0f);
}

TEST_F(PickUpDrop, ThePutDownPrototypeNameStaysOnItsDevice) {
  struct Row {
    const char16_t* model;
    const char* prototype;
  };
  // The extension is replaced by .zqp and the result put under mod:Prototypes/Objects/, whatever
  // the extension was. Names that are empty, have no extension, contain parent steps, start with a
  // slash or hold a colon give an empty name instead of a path that leaves that folder.
  const Row rows[] = {
      {u"Equipment/roadblock.MODEL", "mod:Prototypes/Objects/Equipment/roadblock.zqp"},
      {u"Equipment/chainsaw.v3o", "mod:Prototypes/Objects/Equipment/chainsaw.zqp"},
      {u"crate.MODEL", "mod:Prototypes/Objects/crate.zqp"},
      {u"", ""},
      {u"noextension", ""},
      {u"../../../etc/passwd.x", ""},
      {u"Equipment/../../../secret.MODEL", ""},
      {u"/abs/path.MODEL", ""},
      {u"C:evil.MODEL", ""},
      {u"save:other.MODEL", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(BLString(BLWString(row.model)).GetText());
    EXPECT_EQ(BLString(pick_up::PutDownPrototypeName(BLWString(row.model))), BLString(row.prototype));
  }
  EXPECT_EQ(BLString(pick_up::EquipmentModelName(pick_up::kRoadblockEquipment)), BLString("Equipment/roadblock.MODEL"));
  EXPECT_TRUE(pick_up::EquipmentModelName(0x200000).GetLength() == 0) << "gloves have no model";
}

// --- Records ---------------------------------------------------------------------------------

TEST_F(PickUpDrop, RecordsRoundTrip) {
  EPerson* officer = AddPersonAt({0, 0, 0});
  EObject* crate = AddThing({500, 0, 0}, "crate");
  EVehicle* loader = AddVehicleOfType(pick_up::kWheelLoaderType, {0, 2000, 0});
  // EActionDrop appears twice because a person and a wheel loader carry it out differently. Each
  // lambda pushes a new action when it is called.
  recordtest::ExpectRecordRows(
      {{"EActionPickUp", [&] { return officer->PushAction<EActionPickUp>(APM_APPEND, crate); }, true},
       {"EActionDrop", [&] { return officer->PushAction<EActionDrop>(APM_APPEND); }},
       {"EActionDrop", [&] { return loader->PushAction<EActionDrop>(APM_APPEND); }}},
      false);
}

// Writes a pick-up record at the archive version and reads it into a new action.
class PickUpRecords : public PickUpDrop {
 protected:
  // The target can be removed between writing and reading, which gives a record whose target is
  // missing at load time. That removal lasts, so later calls in the same test also write without a
  // target.
  std::unique_ptr<EActionPickUp> RoundTrip(EActionPickUp& action, int32_t writeVersion, int32_t readVersion,
                                           bool removeTargetBeforeReading = false) {
    BLNetArchive out;
    out.SetVersion(writeVersion);
    EXPECT_TRUE(action.SerializeTo(out));
    if (removeTargetBeforeReading) scene->RemoveActor(scene->FindGenericObject(action.GetTargetId()));
    BLNetArchive in(out.GetStream());
    in.SetVersion(readVersion);
    auto read = std::make_unique<EActionPickUp>();
    EXPECT_TRUE(read->SerializeFrom(in));
    // Everything written was read.
    bool extra = false;
    // One read beyond the record has to fail. If it succeeds, the reader took less than the writer
    // wrote, and whatever follows in a real archive would be read from the wrong place.
    in.ReadBool(extra);
    EXPECT_TRUE(in.HasFailed()) << "bytes left over";
    return read;
  }
};

TEST_F(PickUpRecords, TheTargetsAnimationTimeFollowsByVersion) {
  EPerson* officer = AddPersonAt({0, 0, 0});
  EObject* crate = AddThing({500, 0, 0}, "crate");
  auto* pickUp = officer->PushAction<EActionPickUp>(APM_APPEND, crate);
  ASSERT_NE(pickUp, nullptr);
  // One tick classifies the target, so the record is written with nothing pending. A loaded time
  // of 0 or more means the record carried one, a negative value that it didn't.
  Tick();
  // Version 292: the flag says whether the time follows, with and without a loaded target.
  auto read = RoundTrip(*pickUp, 292, 292);
  EXPECT_EQ(read->GetTargetId(), crate->GetId());
  EXPECT_FALSE(read->IsClassifyPending());
  EXPECT_GE(read->GetLoadedAnimationTime(), 0.0f);
  // The target not loaded yet when the record is read: the time is still read (and the record
  // stays in step).
  read = RoundTrip(*pickUp, 292, 292, true);
  EXPECT_GE(read->GetLoadedAnimationTime(), 0.0f);
  // Compared with the id the action holds, since the crate has just been removed and its pointer
  // may no longer be used.
  EXPECT_EQ(read->GetTargetId(), pickUp->GetTargetId());
  // Without a target when written: no time.
  read = RoundTrip(*pickUp, 292, 292);
  EXPECT_LT(read->GetLoadedAnimationTime(), 0.0f);
  // Version 277 and the network's records carry no time.
  read = RoundTrip(*pickUp, 277, 277);
  EXPECT_LT(read->GetLoadedAnimationTime(), 0.0f);
  read = RoundTrip(*pickUp, 0, 0);
  EXPECT_LT(read->GetLoadedAnimationTime(), 0.0f);
}

TEST_F(PickUpRecords, OlderRecordsCarryTheTimeWhenTheTargetExistsAndALoadedTimePlaysOn) {
  EPerson* officer = AddPersonAt({0, 0, 0});
  EObject* crate = AddThing({500, 0, 0}, "crate");
  auto* pickUp = officer->PushAction<EActionPickUp>(APM_APPEND, crate);
  ASSERT_NE(pickUp, nullptr);
  // 278 to 291: the time is there while the target exists.
  auto read = RoundTrip(*pickUp, 285, 285);
  EXPECT_GE(read->GetLoadedAnimationTime(), 0.0f);
  // No tick has run in this test, so the action was written before classifying its target, and the
  // reader has to keep it that way.
  EXPECT_TRUE(read->IsClassifyPending());
  // A bad phase or a time that is no number fails the load.
  for (int32_t phase : {-1, EActionPickUp::kLastPhase + 1}) {
    BLNetArchive out;
    pickUp->EAction::SerializeTo(out);
    out.WriteInt32(crate->GetId());
    out.WriteInt32(phase);
    BLNetArchive in(out.GetStream());
    EActionPickUp bad;
    EXPECT_FALSE(bad.SerializeFrom(in));
  }
  // A full record written by hand, so its order must follow what SerializeFrom reads at version
  // 292; a field added there has to be added here. The phase is a valid 0, which leaves the NaN as
  // the odd value. NaN compares false with every number, so a plain range check such as less than
  // zero would let it through.
  BLNetArchive out;
  out.SetVersion(292);
  pickUp->EAction::SerializeTo(out);
  out.WriteInt32(crate->GetId());
  out.WriteInt32(0);
  out.WriteFloat(0.0f);
  out.WriteBool(false);
  out.WriteBool(false);
  out.WriteBool(true);
  out.WriteBool(true);
  out.WriteFloat(std::numeric_limits<float>::quiet_NaN());
  out.WriteBool(false);
  BLNetArchive in(out.GetStream());
  in.SetVersion(292);
  EActionPickUp bad;
  EXPECT_FALSE(bad.SerializeFrom(in));
}

}  // namespace
