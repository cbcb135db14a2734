// The person's tick over the small person world: the order of its steps, what a dead person
// still does, the end of a ragdoll and the lying step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actors/crosshair.h"
#include "particles/particle_manager.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::MakePrototype;
using personworld::PrototypeTraits;

using Log = std::vector<std::string>;

// A head action that notes each step of the action list.
class NotingAction : public EActionClass<NotingAction> {
 public:
  static constexpr const char* kClassName = "EActionNoting";
  bool Init(EGenericObject* owner, Log* log) {
    mLog = log;
    return SetOwner(owner);
  }
  EActionResult Update() override {
    mLog->push_back("actions");
    return AR_RUNNING;
  }

 private:
  Log* mLog = nullptr;
};

// A civilian role that notes its update.
class NotingRole : public PersonRoleInfo {
 public:
  NotingRole(EPerson* owner, Log* log) : PersonRoleInfo(PRT_CIVILIAN, owner), mLog(log) {}
  void Update() override { mLog->push_back("role"); }

 private:
  Log* mLog;
};

// A person that notes the evaluation of its stimuli (with how many it holds then).
class NotingPerson : public EPerson {
 public:
  NotingPerson(Prototype* prototype, Log* log) : EPerson(prototype), mLog(log) {}
  void ReactToStimuli() override {
    mLog->push_back("stimuli:" + std::to_string(GetStimulusCount()));
    EPerson::ReactToStimuli();
  }

 private:
  Log* mLog;
};

// Cries and samples noted by reason.
class NotingSounds : public PersonSounds {
 public:
  explicit NotingSounds(Log* log) : mLog(log) {}
  int PlayReason(const EPerson& person, const char16_t* reason) override {
    (void)person;
    mLog->push_back(std::string("cry:") + BLWString(reason).ToNarrow().GetText());
    return 1;
  }
  int PlaySample3D(const char16_t* url, const eng::Vec3& position) override {
    (void)url;
    (void)position;
    return 0;
  }

 private:
  Log* mLog;
};

class PersonUpdate : public personworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetPersonSounds(&sounds);
    prototype = MakePrototype(PrototypeTraits{});
  }
  void TearDown() override {
    SetPersonSounds(nullptr);
    World::TearDown();
  }
  NotingPerson* AddNoting(const eng::Vec3& position) {
    auto* person = static_cast<NotingPerson*>(scene->AddActor(new NotingPerson(prototype.get(), &log), false));
    Stand(*person, position);
    person->mRole = std::make_unique<NotingRole>(person, &log);
    return person;
  }
  static EPersonStimulus Stimulus(int32_t type, float strength) {
    EPersonStimulus stimulus;
    stimulus.mType = type;
    stimulus.mStrength = strength;
    return stimulus;
  }

  Log log;
  NotingSounds sounds{&log};
  std::unique_ptr<PersonPrototype> prototype;
};

TEST_F(PersonUpdate, ATickRunsItsStepsInOrderAndEmptiesTheStimuliOnTheFireTurn) {
  NotingPerson* person = AddNoting({0.0f, 0.0f, 0.0f});
  ASSERT_NE(person->PushAction<NotingAction>(APM_APPEND, &log), nullptr);
  // A carried person cries when its voice clock has run past its interval.
  person->mContainerID = 4711;
  person->mVoiceInterval = 0.0f;
  person->mAiming = true;
  person->mStimuli.push_back(Stimulus(11, 0.0f));
  session.fireTurn = 1;
  Tick();
  EXPECT_EQ(log, (Log{"actions", "cry:carried", "role", "stimuli:1"}));
  // Not a fire turn: the stimulus is kept; the aiming flag is cleared each tick.
  EXPECT_EQ(person->GetStimulusCount(), 1);
  EXPECT_FALSE(person->mAiming);
  EXPECT_FLOAT_EQ(person->mVoiceClock, 0.0f);
  EXPECT_GE(person->mVoiceInterval, 10.0f);

  log.clear();
  session.fireTurn = 0;
  const size_t room = person->mStimuli.capacity();
  Tick();
  EXPECT_EQ(log, (Log{"actions", "role", "stimuli:1"}));
  EXPECT_EQ(person->GetStimulusCount(), 0);
  // Emptied, the array keeps its room for the next turn.
  EXPECT_EQ(person->mStimuli.capacity(), room);
}

TEST_F(PersonUpdate, TheClocksRunWithTheTickAndTheRunClockOnlyOnceStarted) {
  EPerson* person = AddPerson(prototype.get());
  person->mVoiceInterval = 1000.0f;
  person->mRunClock = -1.0f;
  Tick();
  EXPECT_FLOAT_EQ(person->mVoiceClock, 0.05f);
  EXPECT_FLOAT_EQ(person->mRunClock, -1.0f);
  person->mRunClock = 0.0f;
  Tick();
  Tick();
  EXPECT_FLOAT_EQ(person->mVoiceClock, 0.15f);
  EXPECT_FLOAT_EQ(person->mRunClock, 0.1f);
}

TEST_F(PersonUpdate, ADeadPersonOnlySpreadsAtomicContamination) {
  NotingPerson* dead = AddNoting({0.0f, 0.0f, 0.0f});
  EPerson* near = AddPerson(prototype.get(), {100.0f, 0.0f, 0.0f});
  EPerson* far = AddPerson(prototype.get(), {-130.0f, 0.0f, 0.0f});
  near->mResistance[IR_ATOMIC] = 0.0f;
  far->mResistance[IR_ATOMIC] = 0.0f;
  dead->mInjuryState = 3;
  dead->mContaminated[0] = true;
  dead->mStimuli.push_back(Stimulus(1, 5.0f));
  session.fireTurn = 0;
  Tick();
  // Neither the role nor the stimuli: the stimulus stays where it was.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(dead->GetStimulusCount(), 1);
  EXPECT_TRUE(near->mContaminated[0]);
  EXPECT_FALSE(far->mContaminated[0]);
}

TEST_F(PersonUpdate, OnlyAFirstAtomicContaminationSpreadsFromTheDead) {
  struct Case {
    bool atomic;
    bool chemical;
    bool spreads;
  };
  const Case cases[] = {{true, false, true}, {false, true, false}, {false, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    EPerson* dead = AddPerson(prototype.get(), {0.0f, 0.0f, 0.0f});
    EPerson* near = AddPerson(prototype.get(), {50.0f, 0.0f, 0.0f});
    near->mResistance[IR_ATOMIC] = 0.0f;
    dead->mInjuryState = 3;
    dead->mContaminated[0] = c.atomic;
    dead->mContaminated[1] = c.chemical;
    dead->SpreadAtomicContamination();
    EXPECT_EQ(near->mContaminated[0], c.spreads) << c.atomic << c.chemical;
    scene->RemoveActor(dead);
    scene->RemoveActor(near);
  }
}

TEST_F(PersonUpdate, ARagdollAtRestStandsUpWhenHealthyAndBleedsOnceWhenInjured) {
  EPerson* healthy = AddPerson(prototype.get(), {0.0f, 0.0f, 0.0f});
  healthy->mRagdoll = true;
  healthy->DisablePhysics();
  EXPECT_FALSE(healthy->IsRagdoll());
  EXPECT_EQ(ActionNames(*healthy), (std::vector<std::string>{"EActionStandUp"}));

  EPerson* injured = AddPerson(prototype.get(), {200.0f, 0.0f, 0.0f});
  injured->mInjuryState = 1;
  injured->mBloodPuddle = true;
  const int before = scene->mBloodSpots.GetCount();
  for (int round = 0; round < 2; ++round) {
    injured->mRagdoll = true;
    injured->DisablePhysics();
  }
  EXPECT_EQ(scene->mBloodSpots.GetCount(), before + 1);
  EXPECT_TRUE(injured->mRagdollBloodPlaced);
  EXPECT_TRUE(ActionNames(*injured).empty());

  // Not a ragdoll: nothing happens.
  EPerson* standing = AddPerson(prototype.get(), {400.0f, 0.0f, 0.0f});
  standing->DisablePhysics();
  EXPECT_TRUE(ActionNames(*standing).empty());
}

TEST_F(PersonUpdate, ARagdollOnlyDropsItsPendingLyingAndAStandingPersonLiesOnceItsAnimationEnded) {
  EPerson* ragdoll = AddPerson(prototype.get());
  ragdoll->mLyingPending = true;
  ragdoll->mRagdoll = true;
  ragdoll->CheckLyingPending();
  EXPECT_FALSE(ragdoll->mLyingPending);
  EXPECT_FALSE(ragdoll->mTraceBoxLying);

  EPerson* collapsing = AddPerson(prototype.get(), {200.0f, 0.0f, 0.0f});
  collapsing->mLyingPending = true;
  collapsing->CheckLyingPending();
  // Without an animation playing, the collapse has ended: the person lies.
  EXPECT_EQ(collapsing->mLyingPending, !collapsing->IsAnimationDone());
}

TEST_F(PersonUpdate, AClientTickLeavesTheStimuliAndTheRoleUpdateToTheHost) {
  NotingPerson* person = AddNoting({0.0f, 0.0f, 0.0f});
  person->mStimuli.push_back(Stimulus(4, 10.0f));
  EXPECT_FALSE(person->ClientTick());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(person->GetStimulusCount(), 1);
}

// The aiming action's class name on a head action that keeps running.
class Aiming : public EActionClass<Aiming> {
 public:
  static constexpr const char* kClassName = "EActionAim";
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override { return AR_RUNNING; }
};

// The game cursor at a fixed point.
class Cursor : public SceneHud {
 public:
  bool GetCursorPosition(float& x, float& y) const override {
    x = 300.0f;
    y = 200.0f;
    return true;
  }
};

TEST_F(PersonUpdate, TheLocalPlayersAimingPersonShowsTheCrosshairAtTheCursor) {
  Cursor cursor;
  SetSceneHud(&cursor);
  EPerson* person = AddPerson(prototype.get());
  ASSERT_NE(person->PushAction<Aiming>(APM_APPEND), nullptr);
  // Not selected: the flag only.
  Tick();
  EXPECT_TRUE(person->mAiming);
  EXPECT_TRUE(scene->mCrosshair == nullptr || !scene->mCrosshair->IsShown());
  person->Select();
  Tick();
  ASSERT_NE(scene->mCrosshair, nullptr);
  if (scene->mCrosshair != nullptr) {
    EXPECT_TRUE(scene->mCrosshair->IsShown());
    EXPECT_FLOAT_EQ(scene->mCrosshair->GetCentre().x, 300.0f);
    EXPECT_FLOAT_EQ(scene->mCrosshair->GetCentre().y, 200.0f);
    // The aim ends: the next tick leaves the crosshair hidden.
    person->ClearActions();
    Tick();
    EXPECT_FALSE(person->mAiming);
    EXPECT_FALSE(scene->mCrosshair->IsShown());
  }
  SetSceneHud(nullptr);
}

TEST_F(PersonUpdate, APersonInWaterKeepsOneWaterEffectOfItsKindUntilItLeavesTheWater) {
  ParticleManager* particles = ParticleManager::Create();
  ASSERT_NE(particles, nullptr);
  struct Case {
    bool diver;
    const char* effect;
  };
  const Case cases[] = {{true, "waves01"}, {false, "watersplashes01"}};
  for (const Case& c : cases) {
    PrototypeTraits traits;
    if (c.diver) traits.commands = {"Dive"};
    auto kind = MakePrototype(traits);
    EPerson* swimmer = AddPerson(kind.get());
    swimmer->mInWater = true;
    swimmer->UpdateWaterEffect();
    ParticleEffect* effect = swimmer->mWaterEffect;
    ASSERT_NE(effect, nullptr) << c.effect;
    // The template is asked for by its name (the test installation has none: a console line).
    bool asked = false;
    for (const std::string& line : console.Lines()) asked = asked || line.find(c.effect) != std::string::npos;
    EXPECT_TRUE(asked) << c.effect;
    const int live = particles->GetLiveCount();
    swimmer->UpdateWaterEffect();
    EXPECT_EQ(swimmer->mWaterEffect, effect);
    EXPECT_EQ(particles->GetLiveCount(), live);
    // Dying in the water, or out of it: the effect goes.
    swimmer->mInjuryState = 2;
    swimmer->UpdateWaterEffect();
    EXPECT_EQ(swimmer->mWaterEffect, nullptr);
    EXPECT_EQ(particles->GetLiveCount(), live - 1);
    scene->RemoveActor(swimmer);
  }
  ParticleManager::Destroy();
}

}  // namespace
