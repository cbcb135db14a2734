// The two end checks the freeplay kinds share, with a kind of the test's own on a scene built in
// code under the freeplay controller: the tracked-person check (gone solves with the full points,
// or half while the countdown runs; dead starts 0.9 × the "wait" minimum; at 0.0 a body seated,
// contained, hidden or treated waits; a free one fails and gets its delete action, unless its
// head action may not be replaced) and the fire check (waits while a tagged fire burns, then asks
// whether a tagged object survived).
#include <gtest/gtest.h>

#include <memory>

#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"

namespace {

// A kind that follows one person or its fires, worth 10 points.
class ChecksKind final : public EFreeplayEvent {
 public:
  explicit ChecksKind(bool fires) : EFreeplayEvent("EFPTestChecks"), mFires(fires) {}
  float GetAverageFrequency() const override { return 1.0f; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)place;
    (void)object;
    (void)overBudget;
    MarkActive();
    return 2;
  }
  int32_t GetPoints() const override { return 10; }
  void Update() override {
    if (mFires) fpevents::CheckEventFires(*this);
    else state = fpevents::CheckTrackedPerson(*this, personId);
  }
  int32_t personId = -1;
  fpevents::TrackedPersonState state = fpevents::TrackedPersonState::kInactive;

 private:
  bool mFires;
};

class EventChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
  }
  void TearDown() override {
    game.reset();
    scene.reset();
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }
  ChecksKind& Kind(bool fires) {
    auto* kind = new ChecksKind(fires);
    controller->AddEvent(kind);
    kind->Init();
    kind->MarkActive();
    return *kind;
  }
  // A kind following a fresh civilian.
  ChecksKind& Following(EPerson*& person) {
    person = static_cast<EPerson*>(scene->AddActor(new EPerson(&man), false));
    person->SetRole(PRT_CIVILIAN, true);
    ChecksKind& kind = Kind(false);
    kind.personId = person->GetId();
    return kind;
  }
  static void Die(EPerson& person) {
    person.mInjuryState = 3;
    person.mLife = EPerson::kDeadLife;
  }
  // A plain object with one fire object carrying the number, burning or put out with the fuel
  // left.
  void TaggedFire(int32_t number, bool burning, float energyLeft) {
    auto* object = static_cast<EGenericObject*>(scene->AddActor(new EObject(&thing), false));
    auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 20.0f, 1.0f}, 20.0f, 60.0f, "Standard");
    scene->AddActor(fire, true);
    fire->mOwner = object;
    object->mFireObjects.push_back(fire);
    fire->Ignite();
    fire->mEventId = number;
    if (!burning) {
      fire->Extinguish();
      fire->mEnergy = energyLeft;
    }
  }

  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  PersonPrototype man{BLWString(u"Persons"), BLWString(u"mod:Prototypes/Persons/checks_man.zqp")};
  Prototype thing{Prototype::PT_OBJECT, "checks_thing.zqp"};
};

TEST_F(EventChecks, APersonTakenAwaySolvesWithFullPointsOrHalfOnceDeadAndCountingDown) {
  EPerson* person = nullptr;
  ChecksKind& alive = Following(person);
  for (int tick = 0; tick < 3; ++tick) {
    alive.Update();
    EXPECT_EQ(alive.state, fpevents::TrackedPersonState::kWaiting);
  }
  EXPECT_FLOAT_EQ(alive.GetCountdown(), -1.0f);
  scene->RemoveActor(person);
  alive.Update();
  EXPECT_EQ(alive.state, fpevents::TrackedPersonState::kSolved);
  EXPECT_FALSE(alive.IsActive());
  EXPECT_EQ(controller->GetScore(), 10);
  alive.Update();
  EXPECT_EQ(alive.state, fpevents::TrackedPersonState::kInactive) << "an ended event looks at nothing";

  // Dead: the first tick starts 0.9 × the "wait" minimum, and a running countdown waits.
  ChecksKind& dead = Following(person);
  Die(*person);
  dead.Update();
  EXPECT_EQ(dead.state, fpevents::TrackedPersonState::kWaiting);
  EXPECT_FLOAT_EQ(dead.GetCountdown(), 270.0f);
  dead.SetCountdown(0.01f);
  dead.Update();
  EXPECT_TRUE(dead.IsActive());
  EXPECT_EQ(person->GetActionList().GetCount(), 0);
  scene->RemoveActor(person);
  dead.Update();
  EXPECT_EQ(dead.state, fpevents::TrackedPersonState::kSolved);
  EXPECT_EQ(controller->GetScore(), 15) << "half the points while the countdown runs";

  controller->GetCleanupParameters().waitMin = 100.0f;
  EXPECT_FLOAT_EQ(fpevents::DeadBodyCountdown(), 90.0f);
}

TEST_F(EventChecks, AtTheEndOfTheCountdownABodyThatIsNotFreeWaitsAndAFreeOneFailsAndIsRemoved) {
  EPerson* person = nullptr;
  ChecksKind& kind = Following(person);
  Die(*person);
  kind.Update();
  kind.SetCountdown(0.0f);
  struct Row {
    const char* what;
    void (*hold)(EPerson&);
    void (*free)(EPerson&);
  };
  const Row rows[] = {
      {"seated", [](EPerson& p) { p.SetVehicleId(4242); }, [](EPerson& p) { p.SetVehicleId(-1); }},
      {"contained", [](EPerson& p) { p.mContainerID = 4343; }, [](EPerson& p) { p.mContainerID = -1; }},
      {"hidden", [](EPerson& p) { p.mFlags |= OF_HIDDEN; }, [](EPerson& p) { p.mFlags &= ~OF_HIDDEN; }},
      {"treated", [](EPerson& p) { p.mBeingTreated = true; }, [](EPerson& p) { p.mBeingTreated = false; }},
  };
  for (const Row& row : rows) {
    row.hold(*person);
    kind.Update();
    EXPECT_EQ(kind.state, fpevents::TrackedPersonState::kWaiting) << row.what;
    EXPECT_TRUE(kind.IsActive()) << row.what;
    EXPECT_EQ(person->GetActionList().GetCount(), 0) << row.what;
    row.free(*person);
  }
  kind.Update();
  EXPECT_EQ(kind.state, fpevents::TrackedPersonState::kLost);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_EQ(controller->GetScore(), 0);
  ASSERT_EQ(person->GetActionList().GetCount(), 1);
  EXPECT_STREQ(person->GetActionList().GetCurrent()->GetName(), "EActionDeleteOwner");

  // A head action that may not be replaced keeps the body; the event still fails.
  EPerson* held = nullptr;
  ChecksKind& second = Following(held);
  Die(*held);
  second.Update();
  second.SetCountdown(0.0f);
  EActionWait* wait = held->PushAction<EActionWait>(APM_APPEND, 100.0f);
  ASSERT_NE(wait, nullptr);
  wait->SetInterruptible(false);
  second.Update();
  EXPECT_EQ(second.state, fpevents::TrackedPersonState::kLost);
  ASSERT_EQ(held->GetActionList().GetCount(), 1);
  EXPECT_STREQ(held->GetActionList().GetCurrent()->GetName(), "EActionWait");
}

TEST_F(EventChecks, TheFireCheckWaitsWhileATaggedFireBurnsThenAsksWhetherATaggedObjectSurvived) {
  struct Row {
    const char* what;
    bool burning;
    float energyLeft;
    bool finished, success;
  };
  const Row rows[] = {
      {"a tagged fire burns", true, 0.5f, false, false},
      {"out, fuel left", false, 0.5f, true, true},
      {"out, burnt down", false, 0.0f, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ChecksKind& kind = Kind(true);
    TaggedFire(kind.GetEventId(), row.burning, row.energyLeft);
    controller->ForceStatistics();
    controller->UpdateStatistics();
    kind.Update();
    EXPECT_EQ(kind.IsActive(), !row.finished);
    if (row.finished) {
      const EFreeplay::EventEnd end = controller->GetLastEnd(kind);
      EXPECT_TRUE(end.finished);
      EXPECT_EQ(end.success, row.success);
      EXPECT_TRUE(end.announced);
    }
  }
  // Inactive: nothing happens.
  ChecksKind& idle = Kind(true);
  idle.Finish(true, false);
  EXPECT_FALSE(fpevents::CheckEventFires(idle));
}

}  // namespace
