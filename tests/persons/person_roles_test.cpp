// The person roles: flags from the prototype, the replacement of roles with their defaults,
// behaviour numbers, the speed and running rules, the waiting-point stop and the stored forms of
// the role's base part.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actors/stream_bytes.h"
#include "net/netarchive.h"
#include "tests/persons/person_world.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_tree.h"

namespace {

using personworld::MakePrototype;
using personworld::PrototypeTraits;

// A person that counts the injuries its role change gives it.
class CountingPerson : public EPerson {
 public:
  using EPerson::EPerson;
  // Counts the call and then hands it on to EPerson, so a test can check both the number of
  // injuries and the state they leave behind.
  void Injure(int32_t reason, bool lying, int32_t injurer) override {
    ++injured;
    EPerson::Injure(reason, lying, injurer);
  }
  int injured = 0;
};

// Adds nothing to the base world; it gives the tests below their suite name and the same scene,
// console and helpers.
class PersonRoles : public personworld::World {};

// Gives each person one trait and then asks it all eight flags, so a trait that raised a second
// flag would fail as surely as one that raised none.
TEST_F(PersonRoles, TheEightFlagsComeFromThePrototypesAnimationsAndCommands) {
  struct Case {
    std::vector<const char*> animations;
    std::vector<const char*> commands;
    bool (PersonRoleInfo::*flag)() const;
    const char* name;
  };
  // A row fills either the animation list or the command list and leaves the other empty, which
  // shows that the one entry is enough for its flag.
  const Case cases[] = {
      {{"bark"}, {}, &PersonRoleInfo::IsRescueDog, "rescue dog"},
      {{"paramedicput"}, {}, &PersonRoleInfo::IsParamedic, "paramedic"},
      {{}, {"Heal"}, &PersonRoleInfo::IsDoctor, "doctor"},
      {{}, {"AimedShot"}, &PersonRoleInfo::IsSharpShooter, "sharp shooter"},
      {{}, {"GetFlashgrenade"}, &PersonRoleInfo::IsShooter, "shooter"},
      {{}, {"Dive"}, &PersonRoleInfo::IsDiver, "diver"},
      {{}, {"CallDog"}, &PersonRoleInfo::IsDogLeader, "dog leader"},
      {{}, {"Negotiate"}, &PersonRoleInfo::IsNegotiator, "negotiator"},
  };
  std::vector<bool (PersonRoleInfo::*)() const> all;
  for (const Case& c : cases) all.push_back(c.flag);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrototypeTraits traits;
    traits.role = 2;
    traits.animations = c.animations;
    traits.commands = c.commands;
    auto prototype = MakePrototype(traits);
    EPerson person(prototype.get());
    // The right side compares member pointers, so it is true just for the row's own flag. In the
    // "bark" row IsRescueDog must answer true and the other seven false.
    for (auto flag : all) EXPECT_EQ((person.GetRole()->*flag)(), flag == c.flag);
  }
  // A paramedic that may heal is no doctor.
  PrototypeTraits medic;
  medic.role = 2;
  medic.animations = {"paramedicput"};
  medic.commands = {"Heal"};
  auto prototype = MakePrototype(medic);
  EPerson person(prototype.get());
  EXPECT_TRUE(person.IsParamedic());
  EXPECT_FALSE(person.IsDoctor());
}

// Spoils the fields a role sets before installing the role, so that the expected values can only
// come from SetRole.
TEST_F(PersonRoles, SetRoleInstallsTheTypeWithItsDefaults) {
  struct Case {
    int32_t type;
    int32_t terrain;
    int32_t reaction;
    bool classified;
    bool shootable;
    bool controllable;
  };
  const Case cases[] = {
      {PRT_CIVILIAN, 9, 2, false, false, false}, {PRT_SQUAD, 10, 1, true, false, true},
      {PRT_GANGSTER, 9, 1, false, true, false},  {PRT_DROWNING, 9, 2, false, false, false},
      {PRT_ANIMAL, 13, 2, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EPerson person;
    person.SetRole(PRT_GANGSTER, true);  // from a role of another type
    // No row expects terrain class 0 or reaction mode 7, so a value left standing here would show
    // up as a failure.
    person.mTerrainClass = 0;
    person.mReactionMode = 7;
    person.ClearFlag(OF_SHOOTABLE);
    // The person is already a gangster, and setting the type it has would change nothing. The
    // gangster row therefore goes through the civilian role first, which leaves terrain class 9
    // and reaction mode 2; the last SetRole must then bring the reaction mode to 1 and set the
    // shootable flag.
    if (c.type == PRT_GANGSTER) person.SetRole(PRT_CIVILIAN, true);
    // Cleared after the possible detour and right before the tested call, so a true in the squad
    // row comes from that call.
    person.mClassified = false;
    person.SetRole(c.type, true);
    EXPECT_EQ(person.GetRoleType(), c.type);
    EXPECT_EQ(person.mTerrainClass, c.terrain);
    EXPECT_EQ(person.mReactionMode, c.reaction);
    EXPECT_EQ(person.mClassified, c.classified);
    EXPECT_EQ(person.HasFlag(OF_SHOOTABLE), c.shootable);
    EXPECT_EQ(person.IsControllable(), c.controllable);
  }
}

// A person built without a prototype is a civilian, so PRT_CIVILIAN is its own type here.
TEST_F(PersonRoles, TheSameTypeOrZeroLeavesTheRoleUntouched) {
  EPerson person;
  PersonRoleInfo* role = person.GetRole();
  person.mTerrainClass = 5;
  person.SetRole(PRT_CIVILIAN, false);
  person.SetRole(PRT_NONE, false);
  // A number that belongs to no role type is ignored like PRT_NONE. The unchanged pointer shows
  // that the role object was not replaced, and terrain class 5 that the civilian's 9 was not
  // written again.
  person.SetRole(42, false);
  EXPECT_EQ(person.GetRole(), role);
  EXPECT_EQ(person.mTerrainClass, 5);
}

// The second argument of SetRole decides the path: true sets the injured state directly, false
// goes through Injure. Both end with injury state 1 and the reason IR_DROWN.
TEST_F(PersonRoles, DrowningFromAMapIsQuietAndFromAScriptAnInjury) {
  CountingPerson quiet;
  quiet.SetRole(PRT_DROWNING, true);
  EXPECT_EQ(quiet.injured, 0);
  // The state is that of an injured person although Injure was not called: no health left, but the
  // trace box is not turned to lying.
  EXPECT_EQ(quiet.mInjuryState, 1);
  EXPECT_FLOAT_EQ(quiet.mHealth, 0.0f);
  EXPECT_EQ(quiet.mInjuryReason, IR_DROWN);
  EXPECT_FALSE(quiet.mTraceBoxLying);

  CountingPerson scripted;
  scripted.SetRole(PRT_DROWNING, false);
  EXPECT_EQ(scripted.injured, 1);
  EXPECT_EQ(scripted.mInjuryReason, IR_DROWN);
  EXPECT_EQ(scripted.mInjuryState, 1);
}

// With the scene's loading flag set, SetRole holds back the defaults of the new role, so fields
// that already have their values are not overwritten.
TEST_F(PersonRoles, WhileASavegameIsReadOnlyTheGangstersFlagIsSet) {
  EPerson person;
  person.mTerrainClass = 3;
  scene->mLoadingArchive = true;
  person.SetRole(PRT_SQUAD, false);
  // The squad role would otherwise bring terrain class 10 and make the person classified and
  // controllable.
  EXPECT_EQ(person.mTerrainClass, 3);
  EXPECT_FALSE(person.mClassified);
  EXPECT_FALSE(person.IsControllable());
  // The shootable flag is the exception and is set even now, while the terrain class stays 3
  // instead of going to the gangster's 9.
  person.SetRole(PRT_GANGSTER, false);
  EXPECT_TRUE(person.HasFlag(OF_SHOOTABLE));
  EXPECT_EQ(person.mTerrainClass, 3);
  // The flag belongs to the scene and not to the person, so it is put back before the fixture
  // takes the world down.
  scene->mLoadingArchive = false;
}

// The rows sit on both sides of each upper limit: 8 and 9 for civilians, 4 and 5 for the squad, 13
// and 14 for gangsters, 15 and 16 for animals. A drowning person refuses even 0.
TEST_F(PersonRoles, BehaviourNumbersStayWithinTheirRoleRange) {
  struct Case {
    int32_t type;
    int32_t behaviour;
    bool accepted;
  };
  const Case cases[] = {
      {PRT_CIVILIAN, 8, true},   {PRT_CIVILIAN, 9, false}, {PRT_CIVILIAN, -1, false}, {PRT_SQUAD, 4, true},
      {PRT_SQUAD, 5, false},     {PRT_GANGSTER, 13, true}, {PRT_GANGSTER, 14, false}, {PRT_ANIMAL, 15, true},
      {PRT_ANIMAL, 16, false},   {PRT_DROWNING, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + ":" + std::to_string(c.behaviour));
    EPerson person;
    person.SetRole(c.type, true);
    EXPECT_EQ(person.SetBehaviour(c.behaviour), c.accepted);
    // A refused number keeps the role's default (a gangster's is 1, the others' 0).
    const int32_t fallback = c.type == PRT_GANGSTER ? 1 : 0;
    EXPECT_EQ(person.GetRole()->GetBehaviour(), c.accepted ? c.behaviour : fallback);
  }
  EPerson zombie;
  // Behaviour 7 of a civilian is the one that makes IsZombie true, and it brings the flight
  // terrain with it.
  ASSERT_TRUE(zombie.SetBehaviour(7));
  EXPECT_TRUE(zombie.GetRole()->IsZombie());
  EXPECT_TRUE(zombie.GetRole()->UsesFlightTerrain());
}

// The expected speed is 4.0 times the product of the factors that apply. For the diver holding a
// thing that is 0.5 * 0.475 * 0.5 = 0.11875, so a speed of 0.475; for a runner with jaws 0.75, so
// 3.0.
TEST_F(PersonRoles, SpeedFactorsMultiplyInTheirOrder) {
  struct Case {
    const char* name;
    int32_t role;
    std::vector<const char*> commands;
    std::vector<const char*> animations;
    bool escaping;
    int32_t equipment;
    bool inWater;
    int32_t held;
    float factor;
  };
  // A held value of -1 means that nothing is held, and equipment 0 that nothing is carried. The
  // two drowning rows differ only in the water flag, which takes away the factor 0.25.
  const Case cases[] = {
      {"walking civilian", 1, {}, {}, false, 0, false, -1, 0.5f},
      {"escaping civilian", 1, {}, {}, true, 0, false, -1, 1.0f},
      {"runner", 2, {}, {"run"}, false, 0, false, -1, 1.0f},
      {"runner with jaws", 2, {}, {"run"}, false, EQUIP_JAWS, false, -1, 0.75f},
      {"runner with chainsaw", 2, {}, {"run"}, false, EQUIP_CHAINSAW, false, -1, 0.75f},
      {"diver holding a thing", 2, {"Dive"}, {}, false, 0, false, 7, 0.5f * 0.475f * 0.5f},
      {"drowning on land", 4, {}, {}, false, 0, false, -1, 0.5f * 0.25f},
      {"drowning in water", 4, {}, {}, false, 0, true, -1, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrototypeTraits traits;
    traits.role = c.role;
    traits.commands = c.commands;
    traits.animations = c.animations;
    auto prototype = MakePrototype(traits);
    EPerson person(prototype.get());
    // The prototype settles role, commands and animations when the person is built; the state that
    // changes during play is set on the finished person.
    person.GetRole()->SetEscaping(c.escaping);
    person.mEquipment = c.equipment;
    person.mInWater = c.inWater;
    person.mHeldObjectID = c.held;
    EXPECT_FLOAT_EQ(person.GetSpeed(), 4.0f * c.factor);
  }
}

// Changes one condition at a time on a squad member and on a civilian, because the two roles get
// their leave to run from different things.
TEST_F(PersonRoles, RunningDependsOnRoleLoadAndCompanion) {
  PrototypeTraits runner;
  runner.role = 2;
  runner.animations = {"run"};
  auto runnerPrototype = MakePrototype(runner);
  PrototypeTraits carrier = runner;
  carrier.animations = {"run", "paramedicget"};
  carrier.commands = {"SendDog"};
  auto carrierPrototype = MakePrototype(carrier);

  EPerson unit(runnerPrototype.get());
  EXPECT_TRUE(unit.CanRun());
  // An id of 0 or more stands for a linked object, and -1 for none. The link alone stops this
  // runner; it is taken back before the companion is tried, so the second refusal has its own
  // cause.
  unit.mLinkedID1 = 4;
  EXPECT_FALSE(unit.CanRun());
  unit.mLinkedID1 = -1;
  unit.mCompanionID = 9;
  EXPECT_FALSE(unit.CanRun());

  EPerson medic(carrierPrototype.get());
  // The extra animation and command of the carrier prototype lift both limits: with a link and a
  // companion at once this person still runs.
  medic.mLinkedID1 = 4;
  medic.mCompanionID = 9;
  EXPECT_TRUE(medic.CanRun());

  EPerson civilian;
  EXPECT_FALSE(civilian.CanRun());
  // Level 1 is not enough for a civilian to run; the limit lies at 2.
  civilian.mFleeLevel = 1;
  EXPECT_FALSE(civilian.CanRun());
  civilian.mFleeLevel = 2;
  EXPECT_TRUE(civilian.CanRun());
  // Back to level 0, so that following a leader is the only reason left for the next answer.
  civilian.mFleeLevel = 0;
  civilian.mFollowLeaderId = 3;
  EXPECT_TRUE(civilian.CanRun());
}

// Starts from a commandable unit, breaks one condition at a time and repairs it before the next,
// so each refusal has a single cause.
TEST_F(PersonRoles, OnlyAFreeHealthySquadMemberIsCommandable) {
  PrototypeTraits traits;
  traits.role = 2;
  auto prototype = MakePrototype(traits);
  EPerson unit(prototype.get());
  EXPECT_TRUE(unit.IsCommandable());
  EXPECT_TRUE(unit.IsControllable());
  unit.mInjuryState = 1;
  EXPECT_FALSE(unit.IsCommandable());
  unit.mInjuryState = 0;
  unit.mLinked = true;
  EXPECT_FALSE(unit.IsCommandable());
  unit.mLinked = false;
  unit.SetVehicleId(12);
  EXPECT_FALSE(unit.IsCommandable());
  unit.SetVehicleId(-1);
  unit.mContainerID = 5;
  EXPECT_FALSE(unit.IsCommandable());
  unit.mContainerID = -1;
  unit.mRagdoll = true;
  EXPECT_FALSE(unit.IsCommandable());
  // Healthy, free and on foot, this person fails on its role alone.
  EPerson civilian;
  EXPECT_FALSE(civilian.IsCommandable());
}

// ------------------------------------------------------------------------------------------
// Waiting points
// ------------------------------------------------------------------------------------------

TEST_F(PersonRoles, APersonStopsAtAWaitingPointItStandsIn) {
  EPerson* person = AddPerson(nullptr, {1000.0f, 1000.0f, 0.0f});
  // The point is 20 units away and the person already stands in its area, so it turns and waits on
  // the spot: no move is queued.
  WaitingPoint* point = AddWaitingPoint(0, {1020.0f, 1000.0f, 0.0f});
  point->mDirection = {0.0f, 1.0f, 0.0f, 1.0f};
  // The wait is drawn from the duration up to the duration plus the variance, here 5 to 8 seconds,
  // so the test can only check the range.
  point->mDuration = 5.0f;
  point->mDurationVariance = 3.0f;
  ASSERT_TRUE(person->GetRole()->GoToWaitingPoint(0));
  ASSERT_EQ(ActionNames(*person), (std::vector<std::string>{"EActionTurnTo", "EActionWait"}));
  EActionInfo info;
  EAction* turn = person->GetActionList().GetAt(0);
  ASSERT_NE(turn, nullptr);
  turn->GetInfo(info);
  EXPECT_FLOAT_EQ(info.GetFloat(1), 1020.0f);
  EXPECT_FLOAT_EQ(info.GetFloat(2), 1000.0f + 1000.0f);  // the centre plus 1000 along the direction
  const auto* wait = static_cast<const EActionWait*>(person->GetActionList().GetAt(1));
  ASSERT_NE(wait, nullptr);
  EXPECT_GE(wait->GetDuration(), 5.0f);
  EXPECT_LE(wait->GetDuration(), 8.0f);
  EXPECT_EQ(person->GetRole()->mLastWaitingPointId, point->GetId());
  // The remembered position is where the person stood, x 1000, and not the centre of the point at
  // x 1020.
  EXPECT_FLOAT_EQ(person->GetRole()->mLastStopPosition.x, 1000.0f);
}

// Separates two answers of GoToWaitingPoint: the return value tells whether the person could take
// part, the action list whether it made a stop.
TEST_F(PersonRoles, WhoMayStopAndWhichPointsPassTheFilter) {
  struct Case {
    const char* name;
    int32_t role;
    int32_t pointType;
    int32_t callType;
    bool stops;
  };
  const Case cases[] = {
      {"civilian at a civil point", 1, 0, 0, true},  {"civilian at a gazer spot", 1, 1, 0, false},
      {"civilian at an object's point", 1, 9, 0, true}, {"gangster at a civil point", 3, 0, 5, true},
      {"gangster at a gazer spot", 3, 1, 5, false},  {"gangster at a bus stop", 3, 3, 5, true},
      {"animal at a gazer target", 5, 4, 1, false},  {"any type at a gazer target", 1, 4, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* person = AddPerson(nullptr, {2000.0f, 2000.0f, 0.0f});
    person->SetRole(c.role, true);
    WaitingPoint* point = AddWaitingPoint(c.pointType, {2000.0f, 2010.0f, 0.0f});
    // True in the rows without a stop as well: a point that the filter turns down is not a failure
    // of the call.
    EXPECT_TRUE(person->GetRole()->GoToWaitingPoint(c.callType));
    EXPECT_EQ(!person->GetActionList().IsEmpty(), c.stops);
    // Person and point both leave the scene, so the next row, which uses the same place, cannot
    // find this row's point.
    scene->RemoveActor(person);
    scene->RemoveWaitingPoint(point);
  }
  // A person that cannot take part answers false.
  EPerson* busy = AddPerson(nullptr, {2000.0f, 2000.0f, 0.0f});
  AddWaitingPoint(0, {2000.0f, 2010.0f, 0.0f});
  for (auto block : std::vector<void (*)(EPerson&)>{
           [](EPerson& p) { p.mInjuryState = 1; }, [](EPerson& p) { p.mLinked = true; },
           [](EPerson& p) { p.mFleeLevel = 1; }, [](EPerson& p) { p.mKeepPlace = true; },
           [](EPerson& p) { p.mRagdoll = true; }, [](EPerson& p) { p.SetVehicleId(3); },
           [](EPerson& p) { p.GetRole()->SetEscaping(true); }}) {
    EPerson& p = *busy;
    // Undoes the block of the previous round, whichever it was; otherwise the blocks would add up
    // and a later one could pass without having any effect.
    p.mInjuryState = 0;
    p.mLinked = p.mKeepPlace = p.mRagdoll = false;
    p.mFleeLevel = 0;
    p.SetVehicleId(-1);
    p.GetRole()->SetEscaping(false);
    block(p);
    EXPECT_FALSE(p.GetRole()->GoToWaitingPoint(0));
    EXPECT_TRUE(p.GetActionList().IsEmpty());
  }
  busy->GetRole()->SetEscaping(true);
  EXPECT_TRUE(busy->GetRole()->GoToWaitingPoint(5));  // escaping only blocks the civil stop
}

TEST_F(PersonRoles, AWaitingPointOfProbabilityZeroIsRememberedButNeverTaken) {
  EPerson* person = AddPerson(nullptr, {3000.0f, 3000.0f, 0.0f});
  // The last argument is the probability of a stop. The person stands 20 units from the centre, so
  // it is the probability and not the distance that prevents the stop.
  WaitingPoint* point = AddWaitingPoint(0, {3000.0f, 3020.0f, 0.0f}, 100.0f, 0.0f);
  EXPECT_TRUE(person->GetRole()->GoToWaitingPoint(0));
  EXPECT_EQ(person->GetRole()->mLastWaitingPointId, point->GetId());
  // Never taken: no stop is made however often the person passes.
  for (int call = 0; call < 20; ++call) EXPECT_TRUE(person->GetRole()->GoToWaitingPoint(0));
  EXPECT_TRUE(person->GetActionList().IsEmpty());
  // Only a stop that is really made writes the position, so it still has its starting value
  // although the point's id is remembered.
  EXPECT_FLOAT_EQ(person->GetRole()->mLastStopPosition.x, 0.0f);
}

TEST_F(PersonRoles, APersonStopsAgainOnlyAfterMovingMoreThan50Units) {
  EPerson* person = AddPerson(nullptr, {4000.0f, 4000.0f, 0.0f});
  // The wide area of 300 units keeps the person inside both points in all three places of this
  // test, so only the distance moved since the last stop can decide.
  WaitingPoint* first = AddWaitingPoint(0, {4000.0f, 4000.0f, 0.0f}, 300.0f);
  PersonRoleInfo* role = person->GetRole();
  ASSERT_TRUE(role->GoToWaitingPoint(0));
  ASSERT_EQ(role->mLastWaitingPointId, first->GetId());
  // Empties the queue so that actions found in it later must come from a new stop.
  person->GetActionList().Clear();

  // A second point next to the first: within 50 units of the stop nothing happens.
  WaitingPoint* second = AddWaitingPoint(0, {4040.0f, 4000.0f, 0.0f}, 300.0f);
  // 40 units from the stop at x 4000, which is under the limit, although the person now stands
  // right on the second point.
  Stand(*person, {4040.0f, 4000.0f, 0.0f});
  EXPECT_TRUE(role->GoToWaitingPoint(0));
  EXPECT_TRUE(person->GetActionList().IsEmpty());
  EXPECT_EQ(role->mLastWaitingPointId, first->GetId());

  // 60 units away the person leaves the remembered point and can take the other.
  Stand(*person, {4060.0f, 4000.0f, 0.0f});
  EXPECT_TRUE(role->GoToWaitingPoint(0));
  EXPECT_FALSE(person->GetActionList().IsEmpty());
  EXPECT_EQ(role->mLastWaitingPointId, second->GetId());
  EXPECT_FLOAT_EQ(role->mLastStopPosition.x, 4060.0f);
}

// A point of type 8 with an associated object is a seat. The test checks the queued actions, their
// arguments, their recording and replay, and the list of persons that keeps a seat from being
// taken twice.
TEST_F(PersonRoles, SittingDownIsQueuedAsItsSevenActions) {
  EPerson* person = AddPerson(nullptr, {5000.0f, 5000.0f, 0.0f});
  EPerson* bench = AddPerson(nullptr, {5000.0f, 5100.0f, 0.0f});  // any object serves as a seat
  WaitingPoint* point = AddWaitingPoint(8, {5000.0f, 5010.0f, 0.0f});
  point->mDirection = {1.0f, 0.0f, 0.0f, 1.0f};
  point->SetAssociatedObject(bench);
  BLNetArchive record;
  // With the flag and the stream set, each pushed action is also written to the record, so both
  // must be in place before the call that queues them.
  person->mRecordActions = true;
  person->mRecordStream = &record;
  ASSERT_TRUE(person->GetRole()->GoToWaitingPoint(0));
  // Taken off again before the replay, whose own pushes would otherwise be recorded too; the
  // record is also a local that the person must not go on pointing to.
  person->mRecordActions = false;
  person->mRecordStream = nullptr;
  ASSERT_EQ(ActionNames(*person),
            (std::vector<std::string>{"EActionMove", "EActionCheckSeat", "EActionTurnTo", "EActionSwitchAnim",
                                      "EActionWait", "EActionSwitchAnim", "EActionWait"}));
  // A reference to the person's own list, so after the clearing and the replay it shows the
  // replayed actions.
  const EActionList& list = person->GetActionList();
  std::vector<EAction*> queued;
  for (int index = 0; index < 7; ++index) {
    EAction* action = list.GetAt(index);
    ASSERT_NE(action, nullptr);
    queued.push_back(action);
  }
  EActionInfo info;
  queued[0]->GetInfo(info);
  // The move does not aim at the centre but half the person's radius from it along the point's
  // direction, which here is x.
  EXPECT_FLOAT_EQ(info.GetFloat(1), 5000.0f + person->GetRadius() * 0.5f);
  EXPECT_FLOAT_EQ(info.GetFloat(2), 5010.0f);
  queued[1]->GetInfo(info);
  // The seat check carries the id of the point, with which it can find the seat again when its
  // turn comes.
  EXPECT_EQ(info.GetInt(1), point->GetId());
  queued[2]->GetInfo(info);
  // The target of the turn lies 500 units along the direction: 5000 + 500 = 5500.
  EXPECT_FLOAT_EQ(info.GetFloat(1), 5500.0f);
  EXPECT_STREQ(static_cast<const EActionSwitchAnim*>(queued[3])->GetAnimation().GetText(), "sit");
  EXPECT_STREQ(static_cast<const EActionSwitchAnim*>(queued[5])->GetAnimation().GetText(), "standup2");
  const float wait = static_cast<const EActionWait*>(queued[4])->GetDuration();
  EXPECT_GE(wait, 5.0f);
  EXPECT_LE(wait, 8.0f);
  const float rise = static_cast<const EActionWait*>(queued[6])->GetDuration();
  // The last wait follows the standing-up animation and has a short range of its own, 0.2 to 1.2,
  // apart from the time spent sitting.
  EXPECT_GE(rise, 0.2f);
  EXPECT_LE(rise, 1.2f);
  // The person is entered on the point as soon as the actions are queued, before it has walked
  // there, so the seat is reserved from now on.
  EXPECT_EQ(point->GetPersons().size(), 1u);
  // Every push went to the recording, in order: replayed, the records queue the same actions.
  const std::vector<std::string> names = ActionNames(*person);
  // From here on the pointers in queued are not used any more; the names and the drawn wait were
  // copied out before.
  person->GetActionList().Clear();
  BLNetArchive reading(record.GetStream());
  int records = 0;
  for (;;) {
    BLString tag;
    reading.ReadString(tag);
    // Reading a tag behind the last record fails, and that is the normal end of the loop.
    if (reading.HasFailed()) break;
    ASSERT_STREQ(tag.GetText(), "action");
    // The call is static and gets nothing but the archive, so the record itself has to say which
    // person the action belongs to.
    ASSERT_TRUE(EActionList::ReplayActionRecord(reading));
    ++records;
  }
  EXPECT_EQ(records, 7);
  EXPECT_EQ(ActionNames(*person), names);
  // With the arguments they were pushed with.
  std::vector<EAction*> replayed;
  for (int index = 0; index < 7; ++index) {
    EAction* action = list.GetAt(index);
    ASSERT_NE(action, nullptr);
    replayed.push_back(action);
  }
  replayed[1]->GetInfo(info);
  EXPECT_EQ(info.GetInt(1), point->GetId());
  EXPECT_STREQ(static_cast<const EActionSwitchAnim*>(replayed[3])->GetAnimation().GetText(), "sit");
  // The replayed wait has the same length as the first one: the drawn value travels in the record
  // and is not drawn again.
  EXPECT_FLOAT_EQ(static_cast<const EActionWait*>(replayed[4])->GetDuration(), wait);
  // A second person finds the seat taken and queues nothing.
  EPerson* late = AddPerson(nullptr, {5000.0f, 5000.0f, 0.0f});
  EXPECT_TRUE(late->GetRole()->GoToWaitingPoint(0));
  EXPECT_TRUE(late->GetActionList().IsEmpty());

  // Leaving by more than 50 units takes the person off the point.
  Stand(*person, {5000.0f, 5070.0f, 0.0f});
  EXPECT_TRUE(person->GetRole()->GoToWaitingPoint(0));
  EXPECT_EQ(point->GetPersons().size(), 0u);
  EXPECT_EQ(person->GetRole()->mLastWaitingPointId, -1);
}

TEST_F(PersonRoles, ChangingACiviliansBehaviourLeavesItsWaitingPoint) {
  EPerson* person = AddPerson(nullptr, {6000.0f, 6000.0f, 0.0f});
  EPerson* bench = AddPerson(nullptr, {6000.0f, 6100.0f, 0.0f});
  WaitingPoint* point = AddWaitingPoint(8, {6000.0f, 6000.0f, 0.0f});
  point->SetAssociatedObject(bench);
  ASSERT_TRUE(person->GetRole()->GoToWaitingPoint(0));
  ASSERT_EQ(point->GetPersons().size(), 1u);
  // Goes from the civilian's default 0 to 2. The change takes the person off the point's list and
  // clears the remembered id, so the seat becomes free for others.
  ASSERT_TRUE(person->SetBehaviour(2));
  EXPECT_EQ(point->GetPersons().size(), 0u);
  EXPECT_EQ(person->GetRole()->mLastWaitingPointId, -1);
}

// Runs the stop through the world's tick instead of calling the role. The person stands on the
// centre of the point all the time, so the injury alone explains the empty queue after the first
// tick.
TEST_F(PersonRoles, TheTickLetsAHealthyPersonsRoleStop) {
  EPerson* person = AddPerson(nullptr, {7000.0f, 7000.0f, 0.0f});
  AddWaitingPoint(0, {7000.0f, 7000.0f, 0.0f});
  person->mInjuryState = 1;
  Tick();
  EXPECT_TRUE(person->GetActionList().IsEmpty());
  person->mInjuryState = 0;
  Tick();
  EXPECT_FALSE(person->GetActionList().IsEmpty());
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

class PersonRoleRecords : public PersonRoles, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    PersonRoles::SetUp();
    dir_ = testsupport::MakeTempFolder("zun-roles");
    // A fatal failure in SetUp makes gtest skip the test body, so no test writes its files without
    // a folder of its own.
    ASSERT_FALSE(dir_.empty());
    SetRecordFolder(dir_);
    device_ = std::make_unique<FSDeviceLocal>();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the device goes before the folder it was used with,
    // and the world last.
    device_.reset();
    testsupport::RemoveTree(dir_);
    PersonRoles::TearDown();
  }
  // Writes the bytes the lambda writes and reads them back into the reader.
  template <class Writer, class Reader>
  bool RoundTrip(const std::string& file, Writer write, Reader read) {
    // The result is false when an open, the writer or the reader fails. A test that expects a
    // failure can name the cause only by checking something further.
    BLFile* out = BLFileSystem::Open(Name(file).GetText(), BLFM_WRITE, false);
    if (out == nullptr) return false;
    const bool wrote = write(out);
    // Closed before the same name is opened for reading, so that the reader finds the complete
    // file.
    BLFileSystem::Close(out);
    BLFile* in = BLFileSystem::Open(Name(file).GetText(), BLFM_READ, false);
    if (in == nullptr) return false;
    // The reader is skipped when the writer failed, but the file is closed in both cases.
    const bool ok = wrote && read(in);
    BLFileSystem::Close(in);
    return ok;
  }
  std::filesystem::path dir_;
  std::unique_ptr<FSDeviceLocal> device_;
};

TEST_F(PersonRoleRecords, TheRoleRecordHeadCarriesVersionTypeAndEscapeByte) {
  EPerson written;
  written.SetRole(PRT_GANGSTER, true);
  written.GetRole()->SetEscaping(true);
  EPerson read;
  // The 269 handed to the reader is the version of the person record; the version of the role is
  // part of the record itself. The reading person starts as a civilian, so the stored type must
  // replace its role before the rest is read.
  ASSERT_TRUE(RoundTrip(
      "role.bin", [&](BLFile* f) { return written.WriteRoleRecord(f); },
      [&](BLFile* f) { return read.ReadRoleRecord(f, 269); }));
  EXPECT_EQ(read.GetRoleType(), PRT_GANGSTER);
  EXPECT_TRUE(read.GetRole()->IsEscaping());
  // The head (9 bytes) and the gangster's tail: six floats, two integers.
  EXPECT_EQ(FileBytes("role.bin").size(), 41u);
}

TEST_F(PersonRoleRecords, OldAndNewerRoleVersionsReadAsTheirRecordsSay) {
  // Role version 258 or newer fails the person.
  EPerson newer;
  ASSERT_FALSE(RoundTrip(
      "newer.bin",
      [&](BLFile* f) {
        // The rest of the head follows in full, so it is the number 258 that is refused and not a
        // short record.
        const uint32_t version = 258;
        const int32_t type = PRT_CIVILIAN;
        const uint8_t escaping = 0;
        return WriteStreamBytes(f, &version, 4) && WriteStreamBytes(f, &type, 4) && WriteStreamBytes(f, &escaping, 1);
      },
      [&](BLFile* f) { return newer.ReadRoleRecord(f, 269); }));
  // The message shows that the failure came from the version check and not from the file.
  EXPECT_TRUE(console.Printed("?Invalid person RoleInfo version."));

  // A person record before 262 has no role version, and an animal only its escape byte.
  EPerson old;
  ASSERT_TRUE(RoundTrip(
      "old.bin",
      [&](BLFile* f) {
        // The type comes first, since at person version 260 the reader must not expect a role
        // version. The whole record is 5 bytes.
        const int32_t type = PRT_ANIMAL;
        const uint8_t escaping = 1;
        return WriteStreamBytes(f, &type, 4) && WriteStreamBytes(f, &escaping, 1);
      },
      [&](BLFile* f) { return old.ReadRoleRecord(f, 260); }));
  EXPECT_EQ(old.GetRoleType(), PRT_ANIMAL);
  EXPECT_TRUE(old.GetRole()->IsEscaping());

  // A cut record fails.
  EPerson cut;
  EXPECT_FALSE(RoundTrip(
      "cut.bin",
      [&](BLFile* f) {
        // 257 is still an accepted version, so the reading gets past it and fails on the missing
        // type.
        const uint32_t version = 257;
        return WriteStreamBytes(f, &version, 4);
      },
      [&](BLFile* f) { return cut.ReadRoleRecord(f, 269); }));
}

TEST_F(PersonRoles, TheArchiveFormKeepsTheBasePart) {
  EPerson person;
  PersonRoleInfo* role = person.GetRole();
  role->SetEscaping(true);
  role->mLastWaitingPointId = 17;
  role->mLastStopPosition = {1.0f, 2.0f, 3.0f};
  BLNetArchive out;
  ASSERT_TRUE(role->SerializeTo(out));
  EPerson copy;
  // Reads from the stream that was just written, so the fields must come back in the order in
  // which SerializeTo put them.
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(copy.GetRole()->SerializeFrom(in));
  EXPECT_TRUE(copy.GetRole()->IsEscaping());
  EXPECT_EQ(copy.GetRole()->mLastWaitingPointId, 17);
  EXPECT_FLOAT_EQ(copy.GetRole()->mLastStopPosition.z, 3.0f);
  // A short record changes nothing.
  BLNetArchive shortRecord;
  // The record ends after one bool, before the id of the waiting point, so the reading fails and
  // the 17 from above must survive.
  shortRecord.WriteBool(false);
  BLNetArchive shortIn(shortRecord.GetStream());
  EXPECT_FALSE(copy.GetRole()->SerializeFrom(shortIn));
  EXPECT_EQ(copy.GetRole()->mLastWaitingPointId, 17);
}

TEST_F(PersonRoles, TheDeltaSendsTheEscapeByteWhenItChanged) {
  EPerson person;
  EPerson shadow;
  // The shadow holds the state that was last sent; WriteDelta compares the role with it to find
  // what changed.
  person.mNetShadow = &shadow;
  BLNetArchive ask;
  EXPECT_EQ(person.GetRole()->WriteDelta(ask, DM_ASK), 0);
  person.GetRole()->SetEscaping(true);
  // DM_ASK only reports: 0 while role and shadow agree, 2 after the change. The shadow is left as
  // it was, so the write below still finds the difference.
  EXPECT_EQ(person.GetRole()->WriteDelta(ask, DM_ASK), 2);
  person.mSyncAge = 9;
  BLNetArchive out;
  // DM_WRITE puts the change into the archive, brings the shadow up to date and sets the sync age
  // back to 0.
  EXPECT_EQ(person.GetRole()->WriteDelta(out, DM_WRITE), 1);
  EXPECT_TRUE(shadow.GetRole()->IsEscaping());
  EXPECT_EQ(person.mSyncAge, 0);
  // Nothing has changed, yet the call still writes a flag saying so, which the client reads below.
  EXPECT_EQ(person.GetRole()->WriteDelta(out, DM_WRITE), 0);  // unchanged now
  // The shadow is destroyed before the person, being declared after it, so the pointer is removed
  // first.
  person.mNetShadow = nullptr;

  EPerson client;
  // Both deltas lie one after the other in the same stream and must be read in that order: first
  // the change, then the unchanged flag, which leaves the escape state alone.
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(client.GetRole()->ReadDelta(in));
  EXPECT_TRUE(client.GetRole()->IsEscaping());
  ASSERT_TRUE(client.GetRole()->ReadDelta(in));  // the unchanged flag
  EXPECT_TRUE(client.GetRole()->IsEscaping());
}

// What spawn points and waiting points ask of a person: a waiting point switched off sends its
// civilians away, a spawn point names the paths and the behaviour, a flying animal it made
// ignores stimuli.
TEST_F(PersonRoles, SpawnAndWaitingPointsReachPersonsThroughTheirInterface) {
  EPerson* person = AddPerson(nullptr, {6000.0f, 6000.0f, 0.0f});
  EPerson* bench = AddPerson(nullptr, {6000.0f, 6100.0f, 0.0f});
  WaitingPoint* point = AddWaitingPoint(8, {6000.0f, 6000.0f, 0.0f});
  point->SetAssociatedObject(bench);
  // From here on the person is driven through the interface, and the results are checked on the
  // person itself.
  MapLogicPerson* asked = AsMapLogicPerson(person);
  ASSERT_NE(asked, nullptr);
  ASSERT_TRUE(person->GetRole()->GoToWaitingPoint(0));
  ASSERT_EQ(point->GetPersons().size(), 1u);
  // Has the same effect as a change of behaviour: the seat is freed and the remembered id cleared.
  // It comes before SetCivilianBehaviour so that the leaving is not owed to that call.
  asked->LeaveWaitingPoint();
  EXPECT_EQ(point->GetPersons().size(), 0u);
  EXPECT_EQ(person->GetRole()->mLastWaitingPointId, -1);

  asked->SetCivilianBehaviour(3);
  EXPECT_EQ(person->GetRole()->GetBehaviour(), 3);
  // The names go in as wide strings and are compared in their narrow form.
  asked->SetPathNameW(BLWString(u"street"));
  asked->SetEscapePathNameW(BLWString(u"away"));
  EXPECT_STREQ(person->mStandardPath.ToNarrow().GetText(), "street");
  EXPECT_STREQ(person->mEscapePath.ToNarrow().GetText(), "away");
  // The person is a civilian, and for it the animal behaviour is answered with 0.
  EXPECT_EQ(asked->GetAnimalBehaviour(), 0);
  // Sets the counter and the reaction mode to 1; a civilian's own default for the mode is 2.
  asked->MarkSpawnedAnimal();
  EXPECT_EQ(person->mAnimalCounter, 1);
  EXPECT_EQ(person->mReactionMode, 1);
}

}  // namespace
