// Aiming and arresting over the vehicle tests' world: the aim ends with a stand-up when its
// target leaves range or stops being valid, fails when the target is deleted, turns only
// towards cursors far enough away and never into a collision, and only persons may aim; the
// arrest walks through its states, queues gloves only when needed, gives up on a suspect it
// cannot reach and fails on an injured or missing one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "net/netarchive.h"
#include "game/actions/aim_actions.h"
#include "game/actions/arrest_action.h"
#include "game/actions/equipment_actions.h"
#include "game/actions/link_actions.h"
#include "game/persons/person.h"
#include "game/scene/record_versions.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

using unitactiontest::World;

float Heading(const EGenericObject& object) { return std::atan2(object.mRotation.Column(0).y, object.mRotation.Column(0).x); }

class Aim : public World {};

// A target that becomes invalid ends the aim at once; the appended EActionAimEnd stands the
// rifleman up and clears its aim target.
TEST_F(Aim, AnInvalidTargetEndsTheAimAndTheAppendedEndStandsUp) {
  struct Case {
    const char* name;
    std::function<void(EPerson&)> spoil;
  };
  const Case cases[] = {
      {"beyond 2500", [](EPerson& target) { target.mPosition = {2600.0f, 0.0f, 0.0f}; }},
      {"hidden", [](EPerson& target) { target.Actor::Hide(); }},
      {"injured", [](EPerson& target) { target.mInjuryState = 1; }},
      {"in a vehicle", [](EPerson& target) { target.SetVehicleId(99); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* rifleman = AddPersonAt({0.0f, 0.0f, 0.0f});
    EPerson* target = AddPersonAt({1000.0f, 0.0f, 0.0f});
    ASSERT_NE(rifleman->PushAction<EActionAim>(APM_APPEND, target, EActionAim::kDefaultRange), nullptr);
    EXPECT_EQ(Step(*rifleman), AR_RUNNING);  // kneels
    EXPECT_STREQ(rifleman->mAnimationName.GetText(), "kneelrifle");
    EXPECT_EQ(rifleman->mAimTarget, target->GetId());
    EXPECT_EQ(Step(*rifleman), AR_RUNNING);  // aims
    EXPECT_STREQ(rifleman->mAnimationName.GetText(), "targetrifle");
    EXPECT_EQ(Step(*rifleman), AR_RUNNING);  // still valid
    c.spoil(*target);
    Step(*rifleman);
    EXPECT_EQ(Names(*rifleman), std::vector<std::string>{"EActionAimEnd"});
    EXPECT_EQ(Step(*rifleman), AR_FINISHED);
    EXPECT_STREQ(rifleman->mAnimationName.GetText(), "standrifle");
    EXPECT_EQ(rifleman->mAimTarget, -1);
    EXPECT_TRUE(rifleman->GetActionList().IsEmpty());
    scene->RemoveActor(rifleman);
    scene->RemoveActor(target);
  }
}

TEST_F(Aim, ADeletedTargetFailsWithTheIdleAnimationAndNoAimTarget) {
  EPerson* rifleman = AddPersonAt({0.0f, 0.0f, 0.0f});
  EPerson* target = AddPersonAt({500.0f, 0.0f, 0.0f});
  ASSERT_NE(rifleman->PushAction<EActionAim>(APM_APPEND, target, EActionAim::kDefaultRange), nullptr);
  Step(*rifleman, 2);
  ASSERT_EQ(rifleman->mAimTarget, target->GetId());
  scene->RemoveActor(target);
  EXPECT_EQ(Step(*rifleman), AR_FAILED);
  EXPECT_EQ(rifleman->mAimTarget, -1);
  EXPECT_STRNE(rifleman->mAnimationName.GetText(), "targetrifle");
  EXPECT_TRUE(rifleman->GetActionList().IsEmpty());
}

// An aim that finds its person already aiming resumes by the animation it plays.
TEST_F(Aim, AnInterruptedAimResumesByTheCurrentAnimation) {
  struct Case {
    const char* animation;
    int32_t state;
    bool keepsTarget;
  };
  const Case cases[] = {{"targetrifle", EActionAim::kAiming, true},
                        {"kneelrifle", EActionAim::kKneeling, true},
                        {"walk", EActionAim::kStart, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animation);
    EPerson* rifleman = AddPersonAt({0.0f, 0.0f, 0.0f});
    EPerson* target = AddPersonAt({500.0f, 0.0f, 0.0f});
    rifleman->SetAimTarget(target);
    rifleman->mAnimationName = BLString(c.animation);
    auto* aim = rifleman->PushAction<EActionAim>(APM_APPEND, target, EActionAim::kDefaultRange);
    ASSERT_NE(aim, nullptr);
    if (aim != nullptr) {
      EXPECT_EQ(Step(*rifleman), AR_RUNNING);
      EXPECT_EQ(aim->GetState(), c.state);
      EXPECT_EQ(rifleman->mAimTarget != -1, c.keepsTarget);
    }
    rifleman->ClearActions();
    scene->RemoveActor(rifleman);
    scene->RemoveActor(target);
  }
}

// The kneeling rifleman turns towards the local cursor only when it lies 50 or more away, and
// a turn without a free position is undone.
TEST_F(Aim, TheCursorTurnsTheRiflemanOnlyWhenFarAndFree) {
  struct Case {
    const char* name;
    eng::Vec3 cursor;
    bool free;
    bool turns;
  };
  const Case cases[] = {{"closer than 50", {0.0f, 49.0f, 0.0f}, true, false},
                        {"far and free", {0.0f, 300.0f, 0.0f}, true, true},
                        {"far without a free position", {0.0f, 300.0f, 0.0f}, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* rifleman = AddPersonAt({0.0f, 0.0f, 0.0f});
    rifleman->mSelectionMask = 1;
    cursorSession.localCursor = true;
    cursorSession.localPoint = c.cursor;
    routeFinder.found = c.free;
    auto* prepare = rifleman->PushAction<EActionPrepareAim>(APM_APPEND);
    ASSERT_NE(prepare, nullptr);
    Step(*rifleman, 2);  // kneels, aims
    if (prepare != nullptr) {
      EXPECT_EQ(prepare->GetState(), EActionPrepareAim::kAiming);
      EXPECT_TRUE(prepare->IsAiming());
    }
    Step(*rifleman);
    EXPECT_NEAR(Heading(*rifleman), c.turns ? 1.5707963f : 0.0f, 1e-4f);
    rifleman->ClearActions();
    scene->RemoveActor(rifleman);
  }
}

// While not selected the rifleman kneels idle instead of aiming, and aims again when selected.
TEST_F(Aim, SelectionSwitchesBetweenAimingAndKneelingIdle) {
  EPerson* rifleman = AddPersonAt({0.0f, 0.0f, 0.0f});
  ASSERT_NE(rifleman->PushAction<EActionPrepareAim>(APM_APPEND), nullptr);
  Step(*rifleman, 3);
  EXPECT_STREQ(rifleman->mAnimationName.GetText(), "kneelrifleidle");
  rifleman->mSelectionMask = 1;
  Step(*rifleman);
  EXPECT_STREQ(rifleman->mAnimationName.GetText(), "targetrifle");
}

TEST_F(Aim, OnlyPersonsMayAimOrStandUp) {
  AddLadder();
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->PushAction<EActionPrepareAim>(APM_APPEND), nullptr);
  EXPECT_EQ(vehicle->PushAction<EActionAimEnd>(APM_APPEND), nullptr);
  EXPECT_TRUE(vehicle->GetActionList().IsEmpty());
  EPerson* rifleman = AddPersonAt({0.0f, 0.0f, 0.0f});
  EXPECT_NE(rifleman->PushAction<EActionAimEnd>(APM_APPEND), nullptr);
}

TEST_F(Aim, TheSavedFormsRoundTrip) {
  EPerson* rifleman = AddPersonAt({0.0f, 0.0f, 0.0f});
  EPerson* target = AddPersonAt({500.0f, 0.0f, 0.0f});
  EActionAim aim;
  ASSERT_TRUE(aim.Init(rifleman, target, 1200.0f));
  BLNetArchive out;
  ASSERT_TRUE(aim.SerializeTo(out));
  BLNetArchive in(out.GetStream());
  EActionAim read;
  ASSERT_TRUE(read.SerializeFrom(in));
  EXPECT_EQ(read.GetTargetId(), target->GetId());
  EXPECT_FLOAT_EQ(read.GetRange(), 1200.0f);
  EXPECT_EQ(read.GetState(), EActionAim::kStart);
}

// ---------------------------------------------------------------------------------------------
// Arrest

class Arrest : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    static personworld::Command gloves("GetGloves");
    (void)gloves;
    personworld::PrototypeTraits traits;
    traits.commands = {"GetGloves"};
    officerPrototype = personworld::MakePrototype(traits);
  }
  EPerson* AddOfficer(const eng::Vec3& at = {}) { return AddPerson(officerPrototype.get(), at); }
  std::unique_ptr<PersonPrototype> officerPrototype;
};

TEST_F(Arrest, NextToTheSuspectItFacesInTheFirstTickAndQueuesInTheSecond) {
  EPerson* officer = AddOfficer();
  EPerson* suspect = AddPersonAt({0.0f, 40.0f, 0.0f});
  auto* arrest = officer->PushAction<EActionArrestPerson>(APM_APPEND, suspect, false);
  ASSERT_NE(arrest, nullptr);
  if (arrest == nullptr) {
    return;
  }
  EXPECT_EQ(Step(*officer), AR_RUNNING);
  EXPECT_EQ(arrest->GetState(), EActionArrestPerson::kFace);
  EXPECT_EQ(Names(*officer), std::vector<std::string>{"EActionArrestPerson"});  // no path action
  EXPECT_EQ(Step(*officer), AR_RUNNING);
  EXPECT_EQ(arrest->GetState(), EActionArrestPerson::kQueueLinking);
  EXPECT_NEAR(Heading(*officer), 1.5707963f, 1e-4f);  // faces the suspect
}

// Gloves go on first unless they are worn already; the fight comes before both.
TEST_F(Arrest, GlovesAreQueuedOnlyWhenNotWorn) {
  struct Case {
    const char* name;
    bool wearsGloves;
    bool fight;
    std::vector<std::string> queued;
  };
  const Case cases[] = {
      {"bare hands", false, false, {"EActionGetEquipment", "EActionLinkPerson", "EActionArrestPerson"}},
      {"gloves worn", true, false, {"EActionLinkPerson", "EActionArrestPerson"}},
      {"with a fight", true, true, {"EActionLinkPerson", "EActionFistFight", "EActionArrestPerson"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* officer = AddOfficer();
    if (c.wearsGloves) officer->mEquipment = EQUIP_GLOVES;
    EPerson* suspect = AddPersonAt({0.0f, 40.0f, 0.0f});
    ASSERT_NE(officer->PushAction<EActionArrestPerson>(APM_APPEND, suspect, c.fight), nullptr);
    Step(*officer, 2);
    // The fight runs first; the linking is queued behind it when the arrest comes back.
    if (c.fight) {
      EXPECT_EQ(Names(*officer), (std::vector<std::string>{"EActionFistFight", "EActionArrestPerson"}));
      officer->GetActionList().RemoveCurrent();
      EXPECT_EQ(Step(*officer), AR_RUNNING);
      EXPECT_EQ(Names(*officer), (std::vector<std::string>{"EActionLinkPerson", "EActionArrestPerson"}));
    } else {
      EXPECT_EQ(Step(*officer), AR_RUNNING);
      EXPECT_EQ(Names(*officer), c.queued);
    }
    auto* link = dynamic_cast<EActionLinkPerson*>(officer->GetCurrentAction());
    if (!c.wearsGloves) {
      auto* gloves = dynamic_cast<EActionGetEquipment*>(officer->GetCurrentAction());
      ASSERT_NE(gloves, nullptr);
      if (gloves != nullptr) {
        EXPECT_EQ(gloves->GetKind(), static_cast<uint32_t>(EActionArrestPerson::kGloves));
        EXPECT_EQ(gloves->GetSourceId(), -1) << "gloves are put on directly";
      }
    } else {
      ASSERT_NE(link, nullptr);
      if (link != nullptr) {
        EXPECT_EQ(link->GetPersonId(), suspect->GetId());
        EXPECT_FALSE(link->IgnoresDistance());
      }
    }
    officer->ClearActions();
    scene->RemoveActor(officer);
    scene->RemoveActor(suspect);
  }
}

// A suspect on the floor above is never within reach: after three approaches the arrest fails
// instead of walking at it for ever.
TEST_F(Arrest, ASuspectOnTheFloorAboveFailsTheArrestAfterThreeApproaches) {
  EPerson* officer = AddOfficer();
  EPerson* suspect = AddPersonAt({0.0f, 0.0f, 400.0f});
  auto* arrest = officer->PushAction<EActionArrestPerson>(APM_APPEND, suspect, false);
  ASSERT_NE(arrest, nullptr);
  int ticks = 0;
  EActionResult result = AR_RUNNING;
  while (!officer->GetActionList().IsEmpty() && ticks < 100) {
    result = officer->GetActionList().Update();
    ++ticks;
  }
  EXPECT_EQ(result, AR_FAILED);
  EXPECT_EQ(ticks, 2 * EActionArrestPerson::kMaxMissedApproaches);
}

// A savegame keeps the missed approaches: a loaded arrest of a suspect on the floor above still
// gives up after three in all; an older savegame's arrest counts anew, and a count out of range
// starts anew.
TEST_F(Arrest, TheSavedFormKeepsTheMissedApproaches) {
  EPerson* officer = AddOfficer();
  EPerson* suspect = AddPersonAt({0.0f, 0.0f, 400.0f});
  auto* arrest = officer->PushAction<EActionArrestPerson>(APM_APPEND, suspect, false);
  ASSERT_NE(arrest, nullptr);
  for (int i = 0; i < 4; ++i) officer->GetActionList().Update();
  ASSERT_EQ(arrest->GetMissedApproaches(), 2);
  struct Case {
    int32_t version;
    int32_t stored;  // -1: the arrest writes its own record
    int32_t read;
  };
  for (const Case c : {Case{static_cast<int32_t>(RecordVersion::kSceneArchive), -1, 2},
                       Case{EActionArrestPerson::kMissedApproachesVersion - 1, -1, 0},
                       Case{static_cast<int32_t>(RecordVersion::kSceneArchive), 7, 0},
                       Case{static_cast<int32_t>(RecordVersion::kSceneArchive), -3, 0}}) {
    BLNetArchive out;
    out.SetVersion(c.version);
    if (c.stored == -1) {
      ASSERT_TRUE(arrest->SerializeTo(out));
    } else {
      // A damaged record: the arrest's fields by hand with a count it never reaches.
      ASSERT_TRUE(arrest->EAction::SerializeTo(out));
      out.WriteInt32(suspect->GetId());
      out.WriteBool(false);
      out.WriteInt32(EActionArrestPerson::kApproach);
      out.WriteInt32(c.stored);
    }
    BLNetArchive in(out.GetStream());
    in.SetVersion(c.version);
    EActionArrestPerson read;
    ASSERT_TRUE(read.SerializeFrom(in)) << c.version;
    EXPECT_EQ(read.GetMissedApproaches(), c.read) << c.version << " " << c.stored;
    EXPECT_EQ(read.GetTargetId(), suspect->GetId());
  }
}

TEST_F(Arrest, AnInjuredOrMissingSuspectFailsIt) {
  EPerson* officer = AddOfficer();
  EPerson* suspect = AddPersonAt({0.0f, 40.0f, 0.0f});
  ASSERT_NE(officer->PushAction<EActionArrestPerson>(APM_APPEND, suspect, false), nullptr);
  Step(*officer);
  suspect->mInjuryState = 1;
  EXPECT_EQ(Step(*officer), AR_FAILED);
  EXPECT_FALSE(Printed("?target to arrest not found."));

  EPerson* other = AddPersonAt({0.0f, 40.0f, 0.0f});
  ASSERT_NE(officer->PushAction<EActionArrestPerson>(APM_APPEND, other, false), nullptr);
  scene->RemoveActor(other);
  EXPECT_EQ(Step(*officer), AR_FAILED);
  EXPECT_TRUE(Printed("?target to arrest not found."));
}

}  // namespace
