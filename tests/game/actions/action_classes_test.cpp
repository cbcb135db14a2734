// The action base and its registries (type ids by the fixed table, the action factory), the
// information record, the particle broadcast, the actions' console variables, and the four small
// actions: wait, NOP, evade and bus wait.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/actions/action_cvars.h"
#include "game/actions/small_actions.h"
#include "game/scene/polygon.h"
#include "particles/particle_effect.h"
#include "tests/game/actions/actions_test_support.h"

namespace {

using actiontest::ActionFixture;
using actiontest::TestAction;
using actiontest::Unit;

// --- Type ids and the factory ------------------------------------------------------------------

TEST(ActionTypeRegistry, IdsComeFromTheFixedTableIgnoringCase) {
  EActionTypeRegistry& registry = EActionTypeRegistry::Get();
  // An id is the class's row in the table, counted from 1, which leaves 0 free to mean "not
  // found". The name in lower case must lead to the same row as the proper spelling.
  struct Case {
    const char* name;
    uint8_t id;
  } cases[] = {{"EActionPrepareAim", 1},
               {"EActionBusWait", 13},
               {"EActionEvade", 45},
               {"EActionFindPath", 51},
               {"eactionfindpath", 51},
               {"EActionNOP", 85},
               {"SetPositionAndRotationAndInterpolate", 105},
               {"EActionWait", 137},
               {"EActionInstallAndSaveWithDLK", 144},
               {"EActionNoSuchThing", 0},
               {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(registry.FindByName(c.name), c.id) << c.name;
  // A null name gets the same answer as an unknown one, so callers need no check of their own.
  EXPECT_EQ(registry.FindByName(nullptr), 0);
  EXPECT_STREQ(registry.GetName(51), "EActionFindPath");
  // The way back is closed for 0 as well: the "not found" id has no name.
  EXPECT_EQ(registry.GetName(0), nullptr);
  // Every registered class has its creator on its row.
  EXPECT_NE(registry.GetCreator(11), nullptr);  // "EActionBeeAttack"
  EXPECT_NE(registry.GetCreator(137), nullptr);
}

TEST(ActionTypeRegistry, ClassesAnswerTheirRowsId) {
  // The id can be asked of the class without an object; the instance must report the same number
  // through GetTypeId().
  EXPECT_EQ(EActionWait::StaticTypeId(), 137);
  EXPECT_EQ(EActionWait().GetTypeId(), 137);
  EXPECT_EQ(EActionNOP().GetTypeId(), 85);
  EXPECT_EQ(EActionEvade().GetTypeId(), 45);
  EXPECT_EQ(EActionBusWait().GetTypeId(), 13);
  // A class outside the table takes an id after it.
  EXPECT_GT(TestAction::StaticTypeId(), EActionTypeRegistry::kTableSize);
  // Late classes are found by name like those in the table, again in any letter case.
  EXPECT_EQ(EActionTypeRegistry::Get().FindByName("etestaction"), TestAction::StaticTypeId());
}

TEST(ActionTypeRegistry, ASecondRegistrationKeepsTheFirstCreator) {
  BLFactory* first = GetActionFactory().Find("EActionWait");
  ASSERT_NE(first, nullptr);
  // A creator that makes NOPs but claims the name of the wait. It is a local object, so a registry
  // that took it over would keep a dangling pointer once this test ends.
  EActionCreatorOf<EActionNOP> impostor("EActionWait");
  // Register() answers with the creator that holds the name, not with the one passed in, so a
  // caller can tell that its own was not taken.
  EXPECT_EQ(GetActionFactory().Register(&impostor), first);
  // The id still comes back as 137, because the name has that row whoever asks for it.
  EXPECT_EQ(EActionTypeRegistry::Get().Add(&impostor), 137);
  EXPECT_EQ(EActionTypeRegistry::Get().GetCreator(137), first);
  // The caller owns the new action, hence the unique_ptr. The result must still be a wait, which
  // proves that the impostor is not used.
  std::unique_ptr<EAction> made(CreateActionByName("eactionwait"));
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetName(), "EActionWait");
  // GetName() on the action gives the class name; the object's own name needs the qualified call.
  // The factory fills it with the registered spelling, not with the lower case that was asked for.
  EXPECT_EQ(made->BLNamedObject::GetName(), BLString("EActionWait"));  // the factory names it
  EXPECT_EQ(CreateActionByName("EActionNoSuchThing"), nullptr);  // no such class
  EXPECT_EQ(CreateActionByName(nullptr), nullptr);
}

TEST(ActionBase, SerialsCountUpAndConstructionDefaults) {
  EActionNOP first;
  EActionNOP second;
  EXPECT_GT(first.GetSerial(), 0);
  // Nothing else is constructed between the two, so the serials must be neighbours. The absolute
  // value depends on the tests run before, so it is merely checked to be positive.
  EXPECT_EQ(second.GetSerial(), first.GetSerial() + 1);
  EXPECT_TRUE(first.IsInterruptible());
  EXPECT_FALSE(first.IsStarted());
  EXPECT_EQ(first.GetOwner(), nullptr);
  EXPECT_TRUE(first.GetLabel().IsEmpty());
  EXPECT_TRUE(first.BLNamedObject::GetName().IsEmpty());  // made directly, not by the factory
  // An action that offers no numbers of its own answers 0 instead of failing.
  EXPECT_EQ(first.GetFloat(1, 2), 0.0f);
}

TEST(ActionInfo, SlotsHoldObjectsNumbersAndPointersAtFullSize) {
  EActionInfo info;
  Unit unit(AK_VEHICLE);
  const int marker = 0;
  info.SetObject(1, &unit);
  info.SetInt(2, -7);
  info.SetFloat(3, 2.5f);
  info.SetPointer(8, &marker);
  // Slots run from 1 to 8. Writing to 9 must be ignored without touching a neighbour, and reading
  // it later reports it as empty.
  info.SetInt(9, 1);  // no such slot
  EXPECT_EQ(info.GetObject(1), &unit);
  EXPECT_EQ(info.GetInt(2), -7);
  EXPECT_EQ(info.GetFloat(3), 2.5f);
  EXPECT_EQ(info.GetPointer(8), &marker);
  // Asked for another kind, a slot answers nothing.
  EXPECT_EQ(info.GetInt(1), 0);
  // Each slot remembers the kind it was filled with, so the number -7 is not handed out as an
  // object pointer.
  EXPECT_EQ(info.GetObject(2), nullptr);
  EXPECT_TRUE(info.IsEmpty(4));
  EXPECT_TRUE(info.IsEmpty(9));
  EActionNOP nop;
  nop.SetOwner(&unit);
  // The record still holds the four values set above. GetInfo() must clear them before it fills in
  // the owner, or stale slots would pass for this action's data.
  nop.GetInfo(info);
  EXPECT_EQ(info.owner, &unit);
  for (int slot = 1; slot <= EActionInfo::kSlots; ++slot) EXPECT_TRUE(info.IsEmpty(slot)) << slot;
}

// --- Particle broadcast -------------------------------------------------------------------------

TEST_F(ActionFixture, AParticleEffectIsBroadcastOnlyWhileHostingPeers) {
  ParticleEffect effect;
  effect.SetNetworkId(12);
  effect.SetPosition({10.0f, 20.0f, 30.0f});
  EAction::BroadcastParticleEffect(effect);
  // The session hosts no peers yet, so the call has to do nothing, even with a valid network id.
  EXPECT_TRUE(particles_.events.empty());
  session_.hostingPeers = true;
  EAction::BroadcastParticleEffect(effect);
  // Exactly one event, from the second call. An ASSERT, because the element is accessed next.
  ASSERT_EQ(particles_.events.size(), 1u);
  const SceneNetEvents::RunParticleEffect& event = particles_.events[0];
  EXPECT_EQ(event.networkId, 12);
  EXPECT_FLOAT_EQ(event.position.x, 10.0f);
  EXPECT_FLOAT_EQ(event.position.z, 30.0f);
  EXPECT_FLOAT_EQ(event.rotation[3], 1.0f);  // the identity turn
}

// --- Console variables -------------------------------------------------------------------------

TEST(ActionVariables, ExistWithTheirDefaultsAndFlags) {
  // The default is a float for all three types, so the integer 5 is listed as 5.0 and a
  // switched-on flag as 1.0.
  struct Case {
    const char* name;
    const char* type;
    float value;
    bool saved;
  } cases[] = {{"zq_rf_acf", "f", 0.05f, false},        {"zq_rf_minstreetdist", "f", 2500.0f, false},
               {"zq_rf_pof", "f", 80.0f, false},         {"zq_rf_smoothsteps", "i", 5.0f, false},
               {"zq_rf_stepsinadvance_move", "i", 3.0f, false}, {"cheat_rizavo", "b", 0.0f, false},
               {"zq_smoothmovement", "b", 1.0f, true},   {"zq_smoothdistance", "f", 150.0f, true},
               {"zq_shooter_range", "f", 750.0f, true},  {"zq_sharpshooter_idletime", "f", 2.0f, true},
               {"zq_chop_time", "f", 3.5f, false},       {"zq_chop_h1", "f", 0.99f, false}};
  BLCVarManager* manager = BLCVarManager::GetInstance();
  for (const Case& c : cases) {
    const BLCVar* variable = manager->Find(c.name);
    // Stops at a missing variable, as the checks after it dereference the pointer.
    ASSERT_NE(variable, nullptr) << c.name;
    EXPECT_EQ(variable->GetType(), BLString(c.type)) << c.name;
    EXPECT_FLOAT_EQ(variable->GetFloat(), c.value) << c.name;
    // Compared in both directions: a tuning value that started to be saved would fail just like a
    // setting that stopped being saved.
    EXPECT_EQ(variable->HasFlags(BLCVF_SAVE), c.saved) << c.name;
    EXPECT_FALSE(variable->HasFlags(BLCVF_READONLY)) << c.name;
  }
  EXPECT_STREQ(RocketLauncherNames::kPersonFire, "rocketlauncher_fire");
}

// --- EActionWait ---------------------------------------------------------------------------------

TEST_F(ActionFixture, AWaitEndsInTheTickItsSummedTickLengthsReachTheDuration) {
  session_.tickLength = 0.05f;
  // Negative and zero durations still take one tick, because the wait is first examined in an
  // update.
  for (float duration : {-1.0f, 0.0f, 0.05f, 0.2f, 0.3f, 1.0f}) {
    // The tick at which float sums of the tick length first reach the duration.
    int expected = 1;
    // Repeats the additions in float instead of dividing, since rounding in the sum can move the
    // end by a tick. For 0.05 the first sum already reaches the duration and the result is 1.
    for (float sum = session_.tickLength; sum < duration; sum += session_.tickLength) ++expected;
    Unit* unit = AddUnit();
    ASSERT_NE(unit->PushAction<EActionWait>(APM_APPEND, duration), nullptr);
    // The unit counts as waiting from the push on, before any tick has run.
    EXPECT_TRUE(unit->IsWaiting());
    int ticks = 0;
    // The longest duration needs about 20 ticks, so the cap of 100 is reached only by a wait that
    // does not end, and turns a hang into a failure.
    while (!unit->GetActionList().IsEmpty() && ticks < 100) {
      unit->GetActionList().Update();
      ++ticks;
    }
    EXPECT_EQ(ticks, expected) << duration;
    EXPECT_FALSE(unit->IsWaiting());
  }
}

// --- EActionNOP ------------------------------------------------------------------------------------

TEST_F(ActionFixture, ANopHoldsTheHeadUntilReplaced) {
  Unit* unit = AddUnit();
  EActionNOP* nop = unit->PushAction<EActionNOP>(APM_APPEND);
  nop->SetLabel("fistfight");
  for (int k = 0; k < 5; ++k) EXPECT_EQ(unit->GetActionList().Update(), AR_RUNNING);
  EXPECT_EQ(unit->GetActionList().GetCurrent(), nop);
  // Replacing is what removes an action that does not finish by itself. The count of 1 below shows
  // that the NOP has gone and was not merely pushed back in the list.
  ASSERT_NE(unit->PushAction<EActionWait>(APM_REPLACE, 0.0f), nullptr);
  EXPECT_TRUE(unit->IsWaiting());
  EXPECT_EQ(unit->GetActionList().GetCount(), 1);
}

// --- EActionEvade ----------------------------------------------------------------------------------

struct EvadeCase {
  const char* name;
  float otherDistance;
  float runningAt;   // game time at which it still runs
  float finishedAt;  // game time at which it has finished
};

// Found by googletest through the argument's namespace, so failures show the case's name instead
// of its raw bytes.
void PrintTo(const EvadeCase& c, std::ostream* os) { *os << c.name; }

class EvadeTest : public ActionFixture, public ::testing::WithParamInterface<EvadeCase> {};

TEST_P(EvadeTest, EndsByDistanceAfterSixSecondsOrAfterTwentyFive) {
  const EvadeCase& c = GetParam();
  // Starts at 100 and not at 0, so an action that measured from zero instead of from its own start
  // would end at once.
  session_.gameTime = 100.0f;
  Unit* owner = AddUnit(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  Unit* other = AddUnit(AK_VEHICLE, {c.otherDistance, 0.0f, 0.0f});
  // Each of these is set away from its resting value, so that both the parking and the later
  // restoring make a visible difference.
  owner->SetPhysicsMode(true);
  owner->mReversing = true;
  owner->mCurrentSpeed = 12.0f;
  owner->StartPathMotion();
  EActionEvade* evade = owner->PushAction<EActionEvade>(APM_APPEND, other);
  ASSERT_NE(evade, nullptr);
  // The action reports the other vehicle by id, and the information record below carries the same
  // id in slot 1.
  EXPECT_EQ(evade->GetOtherId(), other->GetId());
  // Parked.
  EXPECT_FALSE(owner->mPhysicsMode);
  EXPECT_FALSE(owner->mReversing);
  EXPECT_FALSE(owner->mPathMoving);
  EXPECT_EQ(owner->mCurrentSpeed, 0.0f);
  EActionInfo info;
  EXPECT_EQ(evade->GetInfo(info).GetInt(1), other->GetId());

  // One update just before the limit and one just after. With the other 100 away these fall at
  // 124.9 and 125.1; with it 400 away, at 105.9 and 106.1, so even a distant vehicle does not end
  // the evade before six seconds.
  session_.gameTime = 100.0f + c.runningAt;
  EXPECT_EQ(owner->GetActionList().Update(), AR_RUNNING);
  session_.gameTime = 100.0f + c.finishedAt;
  EXPECT_EQ(owner->GetActionList().Update(), AR_FINISHED);
  // Restored.
  EXPECT_TRUE(owner->mPhysicsMode);
  EXPECT_TRUE(owner->mReversing);
  EXPECT_TRUE(owner->mPathMoving);
}

// The name of each case becomes part of the test's name, so it must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Distances, EvadeTest,
                         ::testing::Values(EvadeCase{"OtherStaysClose", 100.0f, 24.9f, 25.1f},
                                           EvadeCase{"OtherFarAway", 400.0f, 5.9f, 6.1f}),
                         [](const ::testing::TestParamInfo<EvadeCase>& p) { return std::string(p.param.name); });

TEST_F(ActionFixture, AnEvadeEndsWhenTheOtherVehicleIsGoneAndNeedsTwoVehicles) {
  Unit* owner = AddUnit();
  Unit* other = AddUnit();
  Unit* person = AddUnit(AK_PERSON);
  // PushAction() answers null when an action cannot start. The three refusals cover a person as
  // the other side, a person as the owner, and no other side at all.
  EXPECT_EQ(owner->PushAction<EActionEvade>(APM_APPEND, person), nullptr);
  EXPECT_EQ(person->PushAction<EActionEvade>(APM_APPEND, owner), nullptr);
  EXPECT_EQ(owner->PushAction<EActionEvade>(APM_APPEND, nullptr), nullptr);
  ASSERT_NE(owner->PushAction<EActionEvade>(APM_APPEND, other), nullptr);
  // No time has passed, so the end comes from the missing vehicle alone. It counts as finished,
  // not as failed.
  scene_->RemoveActor(other);
  EXPECT_EQ(owner->GetActionList().Update(), AR_FINISHED);
}

// --- EActionBusWait --------------------------------------------------------------------------------

// A stopping point's area: a square polygon around its centre.
class FakeStoppingPoint : public Actor {
 public:
  explicit FakeStoppingPoint(float half) : Actor(AK_STOPPING_POINT) {
    // The corners go round the square in order; in another order its edges would cross and the
    // area would no longer be the whole square.
    for (auto [x, y] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}})
      mPolygon.AddPoint(eng::Vec3(x, y, 0.0f), false);
  }
  // Points into the actor itself, so the polygon is valid only as long as the stopping point
  // exists.
  const Polygon* GetPolygon() const override { return &mPolygon; }
  // Open to the tests, which replace the corners to move the area away from the origin.
  Polygon mPolygon;
};

TEST_F(ActionFixture, ABusWaitFailsWithoutItsStoppingPointOrForOtherVehicles) {
  Unit* bus = AddUnit();
  EXPECT_EQ(bus->PushAction<EActionBusWait>(APM_APPEND, nullptr), nullptr);
  auto* point = new FakeStoppingPoint(100.0f);
  ASSERT_NE(Add(point), nullptr);
  EActionBusWait* wait = bus->PushAction<EActionBusWait>(APM_APPEND, point);
  ASSERT_NE(wait, nullptr);
  EActionInfo info;
  EXPECT_EQ(wait->GetInfo(info).GetInt(1), point->GetId());
  // Changed after the push was accepted, so the failure has to come from the check made in the
  // update.
  bus->module = 7;  // neither bus nor taxi
  EXPECT_EQ(bus->GetActionList().Update(), AR_FAILED);
  bus->module = EActionBusWait::kBusModule;
  ASSERT_NE(bus->PushAction<EActionBusWait>(APM_APPEND, point), nullptr);
  // The stopping point disappears while the wait is pending. Unlike an evade whose other vehicle
  // is gone, this ends as a failure.
  scene_->RemoveActor(point);
  EXPECT_EQ(bus->GetActionList().Update(), AR_FAILED);
}

}  // namespace

namespace {

// Puts the actor's box around the point and lists it in the scene's grid again.
void PlaceInGrid(EScene& scene, Actor& actor, const eng::Vec3& at) {
  // The actor leaves the grid before its box changes and returns afterwards, so that the grid does
  // not go on listing it at the old place.
  scene.mGrid.RemoveObject(&actor, true);
  actor.SetBox({at.x - 10.0f, at.y - 10.0f, at.z}, {at.x + 10.0f, at.y + 10.0f, at.z + 20.0f});
  // The box and the position are separate data. For an object that has a position it is moved
  // along, so that the two agree.
  if (auto* object = dynamic_cast<EGenericObject*>(&actor)) object->mPosition = at;
  scene.mGrid.AddObject(&actor);
}

TEST_F(ActionFixture, ABusWaitsWhileAnyoneButItselfStandsInTheStoppingArea) {
  const eng::Vec3 centre{1000.0f, 1000.0f, 0.0f};
  auto* point = new FakeStoppingPoint(100.0f);
  ASSERT_NE(Add(point), nullptr);
  // Corners are world coordinates, so the square around the origin is replaced by one from 900 to
  // 1100 on both axes.
  point->mPolygon.Clear();
  for (auto [x, y] : {std::pair{-100.0f, -100.0f}, {100.0f, -100.0f}, {100.0f, 100.0f}, {-100.0f, 100.0f}})
    point->mPolygon.AddPoint(eng::Vec3(centre.x + x, centre.y + y, 0.0f), false);
  // The box is brought in line with the new corners, since replacing the polygon's points does not
  // change it.
  point->SetBox({centre.x - 100.0f, centre.y - 100.0f, 0.0f}, {centre.x + 100.0f, centre.y + 100.0f, 0.0f});
  Unit* bus = AddUnit();
  bus->module = EActionBusWait::kBusModule;
  PlaceInGrid(*scene_, *bus, centre);
  ASSERT_NE(bus->PushAction<EActionBusWait>(APM_APPEND, point), nullptr);
  // Only the bus itself in the area.
  EXPECT_EQ(bus->GetActionList().Update(), AR_FINISHED);

  ASSERT_NE(bus->PushAction<EActionBusWait>(APM_APPEND, point), nullptr);
  Unit* passenger = AddUnit(AK_PERSON);
  // 50 from the centre along x, well inside the half width of 100.
  PlaceInGrid(*scene_, *passenger, {centre.x + 50.0f, centre.y, 0.0f});
  EXPECT_EQ(bus->GetActionList().Update(), AR_RUNNING);
  // Asked twice, as the wait has to last for as long as the person stays, not for a single tick.
  EXPECT_EQ(bus->GetActionList().Update(), AR_RUNNING);
  // Near, but out of the area.
  PlaceInGrid(*scene_, *passenger, {centre.x + 300.0f, centre.y, 0.0f});
  // At x = 1300 the person is 200 beyond the edge, and the same action that was running now ends.
  EXPECT_EQ(bus->GetActionList().Update(), AR_FINISHED);
  // The grid's results must be given back after the search, whether it found someone or not.
  EXPECT_FALSE(scene_->mGrid.mResultsInUse);

  // A taxi waits the same way.
  bus->module = EActionBusWait::kTaxiModule;
  ASSERT_NE(bus->PushAction<EActionBusWait>(APM_APPEND, point), nullptr);
  PlaceInGrid(*scene_, *passenger, {centre.x, centre.y + 20.0f, 0.0f});
  EXPECT_EQ(bus->GetActionList().Update(), AR_RUNNING);
  // The taxi's wait is still running here, so both units are taken out of the grid by hand before
  // the fixture clears up.
  scene_->mGrid.RemoveObject(bus, true);
  scene_->mGrid.RemoveObject(passenger, true);
}

}  // namespace
