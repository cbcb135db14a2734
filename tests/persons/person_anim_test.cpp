// The person's animation choosers (moving, standing, lying) over a table of situations, the
// explicit animation that ends a pending collapse, the idle variations and the hand positions on
// a posed skeleton with the held model and the equipment turned by their classes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::PrototypeTraits;

// The commands the choosers read that the shared world does not register.
void RegisterChooserCommands() {
  // Nothing uses the array after its construction, so building the Command objects is the whole
  // effect. They are static because SetUp calls this before every test: they are built on the
  // first call and then live until the program ends.
  static personworld::Command commands[] = {personworld::Command("GetShears"), personworld::Command("UseRoadBlock"),
                                            personworld::Command("Repair")};
  (void)commands;
}

// Adds persons with chosen traits to the shared world. The members are public because the table's
// set-up functions, which are not members, receive the fixture and call Partner on it.
class PersonAnimations : public personworld::World {
 public:
  void SetUp() override {
    World::SetUp();
    RegisterChooserCommands();
  }
  // The person gets a raw pointer to its prototype, so the prototype goes into the vector first
  // and stays there. Each call adds a new person; nothing here removes the earlier ones.
  EPerson* MakePerson(const PrototypeTraits& traits, const eng::Vec3& at = {}) {
    prototypes.push_back(personworld::MakePrototype(traits));
    return AddPerson(prototypes.back().get(), at);
  }
  // A second person the first one leads, carries or holds.
  EPerson* Partner(int32_t role = PRT_CIVILIAN, int32_t gender = 0) {
    // Commands and animations keep their defaults; only role and gender vary. The place, 200 units
    // along x, keeps the partner apart from a person made at the default origin.
    PrototypeTraits traits;
    traits.role = role;
    traits.gender = gender;
    return MakePerson(traits, {200.0f, 0.0f, 0.0f});
  }
  // Owns the prototypes of all persons made through MakePerson. Growing the vector moves only the
  // unique_ptrs, so the raw pointers held by earlier persons stay valid.
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
};

// A name without text becomes the empty string, since a std::string must not be built from a null
// pointer. A person that plays nothing then fails a comparison with a readable message.
std::string Name(const EPerson& person) {
  return person.mAnimationName.GetText() != nullptr ? person.mAnimationName.GetText() : "";
}

// A name that ends in '*' matches by its beginning.
void ExpectAnimation(const EPerson& person, const std::string& expected, const char* who) {
  // The empty check has to come first, because back() on an empty string is undefined. rfind with
  // position 0 looks only at the start: "layingwounded0*" is cut to "layingwounded0", so
  // "layingwounded02" gives 0 and passes, while a name with another beginning gives npos and
  // fails.
  if (!expected.empty() && expected.back() == '*') {
    EXPECT_EQ(Name(person).rfind(expected.substr(0, expected.size() - 1), 0), 0u) << who << " plays " << Name(person);
  } else {
    EXPECT_EQ(Name(person), expected) << who;
  }
}

// Which chooser a row calls. The first three all go to UpdateMoveAnim with different arguments,
// kIdle goes to PlayIdleAnim and kLying to PlayLyingAnim.
enum class Call { kRun, kWalk, kOwnGait, kIdle, kLying };

// One situation and the animation it must lead to. The rows are filled by position, so a new field
// or a changed order has to be carried through every row of the table.
struct ChooserRow {
  const char* label;
  int32_t role;
  int32_t gender;
  // The prototype's commands and animations. They are inputs to the choice just like role and
  // equipment: several rows differ mainly in one of these two lists.
  std::vector<const char*> commands;
  std::vector<const char*> animations;
  int32_t equipment;
  // Extra set-up; answers the partner whose animation the row checks too (or null).
  std::function<EPerson*(PersonAnimations&, EPerson&)> setup;
  Call call;
  // May end in '*' where the chooser may pick one of several numbered variants.
  const char* expected;
  // Null means that the partner is not checked; otherwise the row's setup must answer a partner,
  // or the test stops there.
  const char* partnerExpected;
};

// The animation set of a person with no special animations, used by the table and by the later
// tests as well.
const std::vector<const char*> kWalkers = {"run", "walk", "idle"};

// The set-up for rows whose traits and equipment already say everything.
EPerson* Nothing(PersonAnimations&, EPerson&) { return nullptr; }

TEST_F(PersonAnimations, ChoosersPickTheAnimationOfWhatThePersonDoes) {
  auto inWater = [](PersonAnimations&, EPerson& p) -> EPerson* {
    p.mInWater = true;
    return nullptr;
  };
  // Exactly 0 is the boundary value. In water, the same civilian plays "drown1" with its life
  // untouched and "drown3" here, so the limit must count zero as used up.
  auto drowningAtZero = [](PersonAnimations&, EPerson& p) -> EPerson* {
    p.mInWater = true;
    p.mLife = 0.0f;
    return nullptr;
  };
  // Only the leader's side of the link is set. The partner's expected animation therefore shows
  // that the leader's chooser also drives the one it leads, found by its id.
  auto leading = [](PersonAnimations& f, EPerson& p) -> EPerson* {
    EPerson* led = f.Partner();
    p.mCompanionID = led->GetId();
    return led;
  };
  auto leadingDog = [](PersonAnimations& f, EPerson& p) -> EPerson* {
    EPerson* dog = f.Partner(PRT_ANIMAL);
    p.mCompanionID = dog->GetId();
    return dog;
  };
  // The held object is stood in for by a person, because only its id is needed. Null is answered
  // since these rows check the holder alone.
  auto holding = [](PersonAnimations& f, EPerson& p) -> EPerson* {
    p.mHeldObjectID = f.Partner()->GetId();
    return nullptr;
  };
  // Carrying goes through mLinkedID1, leading through mCompanionID. The choosers tell the two
  // apart: the carried partner plays "walkinjured02", a led one plain "walk".
  auto carrying = [](PersonAnimations& f, EPerson& p) -> EPerson* {
    EPerson* carried = f.Partner();
    p.mLinkedID1 = carried->GetId();
    return carried;
  };
  // Gender 1 makes the partner's own choice visible: it walks with "walkfemale" beside a male
  // gangster who plays "walkgun".
  auto femaleHostage = [](PersonAnimations& f, EPerson& p) -> EPerson* {
    EPerson* hostage = f.Partner(PRT_CIVILIAN, 1);
    p.mCompanionID = hostage->GetId();
    return hostage;
  };
  // The link is the same as in leading. What differs in its row is the gangster role and the rifle
  // of the person who holds the link.
  auto maleHostage = [](PersonAnimations& f, EPerson& p) -> EPerson* {
    EPerson* hostage = f.Partner();
    p.mCompanionID = hostage->GetId();
    return hostage;
  };
  auto injured = [](PersonAnimations&, EPerson& p) -> EPerson* {
    p.mInjuryState = 1;
    return nullptr;
  };
  auto injuredContaminated = [](PersonAnimations&, EPerson& p) -> EPerson* {
    p.mInjuryState = 1;
    p.mContaminated[1] = true;
    return nullptr;
  };
  // Behaviour 7 is the one the choosers answer with "zombiewalk" when moving and "drunkenwaiting"
  // when standing.
  auto zombie = [](PersonAnimations&, EPerson& p) -> EPerson* {
    p.SetBehaviour(7);
    return nullptr;
  };
  // Behaviour 8 replaces the plain walk with "iceskating", although the person's own animation
  // list does not name it.
  auto skater = [](PersonAnimations&, EPerson& p) -> EPerson* {
    p.SetBehaviour(8);
    return nullptr;
  };
  // The animation name is written by hand and the row expects the same name back, so it passes
  // only if PlayLyingAnim leaves a pending collapse alone. The injury is set too, because it would
  // otherwise be a reason to choose a lying animation.
  auto collapsing = [](PersonAnimations&, EPerson& p) -> EPerson* {
    p.mInjuryState = 1;
    p.mAnimationName = BLString("becomeunconsc");
    p.mLyingPending = true;
    return nullptr;
  };
  // State 2 leads to the "unconscious0" group, whereas state 1 leads to "layingwounded0".
  auto dying = [](PersonAnimations&, EPerson& p) -> EPerson* {
    p.mInjuryState = 2;
    return nullptr;
  };

  const std::vector<const char*> walkers = kWalkers;
  // Without "idle", unlike the walkers. The rows about arrests and dog handlers that stand still
  // bring their own lists, which do contain it.
  const std::vector<const char*> squad = {"run", "walk"};
  // Many rows are near twins, and the difference is the rule being tested. With the same led
  // partner, a person with "UseRoadBlock" plays "arrest" and one with "SendDog" plays "walk". With
  // the same carried partner, a walker listing only "walk" and "walkinjured" plays "walkinjured",
  // while a runner that also has "run" and "paramedicget" plays "run".
  const ChooserRow rows[] = {
      // Equipment while moving.
      {"jaws of life running", PRT_SQUAD, 0, {}, squad, EQUIP_JAWS, Nothing, Call::kRun, "runequipped5", nullptr},
      {"jaws of life walking", PRT_SQUAD, 0, {}, squad, EQUIP_JAWS, Nothing, Call::kWalk, "walkequipped2", nullptr},
      {"chainsaw running", PRT_SQUAD, 0, {}, squad, EQUIP_CHAINSAW, Nothing, Call::kRun, "runequipped5", nullptr},
      {"extinguisher running", PRT_SQUAD, 0, {}, squad, EQUIP_EXTINGUISHER, Nothing, Call::kRun, "runequipped2", nullptr},
      {"starter flag walking", PRT_SQUAD, 0, {}, squad, EQUIP_STARTERFLAG, Nothing, Call::kWalk, "walkequipped2", nullptr},
      {"jump pad walking", PRT_SQUAD, 0, {}, squad, EQUIP_JUMPPAD, Nothing, Call::kWalk, "walkequipped3", nullptr},
      {"jackhammer running", PRT_SQUAD, 0, {}, squad, EQUIP_JACKHAMMER, Nothing, Call::kRun, "runequipped3", nullptr},
      {"bottle walking", PRT_CIVILIAN, 0, {}, walkers, EQUIP_BOTTLE, Nothing, Call::kWalk, "walkequipped", nullptr},
      {"laptop running", PRT_SQUAD, 0, {}, squad, EQUIP_LAPTOP, Nothing, Call::kRun, "runequipped", nullptr},
      {"hose walking", PRT_SQUAD, 0, {}, squad, EQUIP_FIREHOSE, Nothing, Call::kWalk, "walkequipped", nullptr},
      {"gun with a female hostage", PRT_GANGSTER, 0, {}, walkers, EQUIP_GUN, femaleHostage, Call::kWalk, "walkgun",
       "walkfemale"},
      {"rifle with a hostage running", PRT_GANGSTER, 0, {}, walkers, EQUIP_RIFLE, maleHostage, Call::kRun, "runrifle",
       "run"},
      {"gloves are free hands", PRT_SQUAD, 0, {}, squad, EQUIP_GLOVES, Nothing, Call::kRun, "run", nullptr},
      {"handcuffs are free hands", PRT_SQUAD, 0, {}, squad, EQUIP_HANDCUFFS, Nothing, Call::kWalk, "walk", nullptr},
      // Free hands while moving.
      {"a swimmer in water walks even when told to run", PRT_CIVILIAN, 0, {}, walkers, 0, inWater, Call::kRun,
       "drown1", nullptr},
      {"a drowning non-swimmer at life exactly 0", PRT_CIVILIAN, 0, {}, walkers, 0, drowningAtZero, Call::kWalk,
       "drown3", nullptr},
      {"a diver in water", PRT_SQUAD, 0, {"Dive"}, squad, 0, inWater, Call::kRun, "swim", nullptr},
      {"a diver on land", PRT_SQUAD, 0, {"Dive"}, squad, 0, Nothing, Call::kRun, "diverwalk", nullptr},
      {"a woman running", PRT_CIVILIAN, 1, {}, walkers, 0, Nothing, Call::kRun, "runfemale", nullptr},
      {"a zombie", PRT_CIVILIAN, 0, {}, walkers, 0, zombie, Call::kWalk, "zombiewalk", nullptr},
      {"an ice skater", PRT_CIVILIAN, 0, {}, walkers, 0, skater, Call::kWalk, "iceskating", nullptr},
      {"an officer leading an arrested person", PRT_SQUAD, 0, {"UseRoadBlock"}, squad, 0, leading, Call::kWalk, "arrest",
       "walk"},
      {"a dog handler with his dog", PRT_SQUAD, 0, {"SendDog"}, squad, 0, leading, Call::kWalk, "walk", "walk"},
      {"leading an animal", PRT_SQUAD, 0, {}, squad, 0, leadingDog, Call::kWalk, "walk", "walk"},
      {"dragging a held object", PRT_SQUAD, 0, {}, squad, 0, holding, Call::kWalk, "dragheavyobj", nullptr},
      {"carrying an injured person", PRT_SQUAD, 0, {}, {"walk", "walkinjured"}, 0, carrying, Call::kWalk,
       "walkinjured", "walkinjured02"},
      {"a stretcher team runs as a pair", PRT_SQUAD, 0, {}, {"run", "walk", "walkinjured", "paramedicget"}, 0, carrying,
       Call::kRun, "run", "walkinjured02"},
      {"a civilian walks by its own gait", PRT_CIVILIAN, 0, {}, walkers, 0, Nothing, Call::kOwnGait, "walk", nullptr},
      // Standing.
      {"jaws of life standing", PRT_SQUAD, 0, {}, squad, EQUIP_JAWS, Nothing, Call::kIdle, "idleequipped2", nullptr},
      {"jackhammer standing", PRT_SQUAD, 0, {}, squad, EQUIP_JACKHAMMER, Nothing, Call::kIdle, "idleequipped3", nullptr},
      {"roadblock standing", PRT_SQUAD, 0, {}, squad, EQUIP_ROADBLOCK, Nothing, Call::kIdle, "idleequipped", nullptr},
      {"a bottle stands with idle", PRT_CIVILIAN, 0, {}, walkers, EQUIP_BOTTLE, Nothing, Call::kIdle, "idle", nullptr},
      {"gun standing, the hostage idles", PRT_GANGSTER, 0, {}, walkers, EQUIP_GUN, femaleHostage, Call::kIdle, "idlegun",
       "idle"},
      {"a woman standing", PRT_CIVILIAN, 1, {}, walkers, 0, Nothing, Call::kIdle, "idlefemale", nullptr},
      {"a zombie waits drunk", PRT_CIVILIAN, 0, {}, walkers, 0, zombie, Call::kIdle, "drunkenwaiting", nullptr},
      {"a diver in water idles swimming", PRT_SQUAD, 0, {"Dive"}, squad, 0, inWater, Call::kIdle, "swimidle", nullptr},
      {"a drowning person at life 0 standing", PRT_CIVILIAN, 0, {}, walkers, 0, drowningAtZero, Call::kIdle, "drown3",
       nullptr},
      {"holding an object standing", PRT_SQUAD, 0, {}, squad, 0, holding, Call::kIdle, "idleheavyobj", nullptr},
      {"an officer with his arrested person", PRT_SQUAD, 0, {"UseRoadBlock"}, {"idle", "arrestidle"}, 0, leading,
       Call::kIdle, "arrestidle", "idle"},
      {"a dog handler stands with idle", PRT_SQUAD, 0, {"SendDog"}, {"idle", "arrestidle"}, 0, leading, Call::kIdle,
       "idle", "idle"},
      {"an injured person asked to idle lies down", PRT_CIVILIAN, 0, {}, walkers, 0, injured, Call::kIdle,
       "layingwounded0*", nullptr},
      {"an injured contaminated person lies contaminated", PRT_CIVILIAN, 0, {}, walkers, 0, injuredContaminated,
       Call::kIdle, "layingcont", nullptr},
      // Lying.
      {"a pending collapse is not replaced", PRT_CIVILIAN, 0, {}, walkers, 0, collapsing, Call::kLying, "becomeunconsc",
       nullptr},
      {"a dying person plays the dying animation", PRT_CIVILIAN, 0, {}, walkers, 0, dying, Call::kLying,
       "unconscious0*", nullptr},
      {"an injured person in water", PRT_CIVILIAN, 0, {}, walkers, 0, inWater, Call::kLying, "drown1", nullptr},
      {"the drowning role at life 0", PRT_DROWNING, 0, {}, walkers, 0, drowningAtZero, Call::kLying, "drown3", nullptr},
      {"an animal lying dies", PRT_ANIMAL, 3, {}, walkers, 0, Nothing, Call::kLying, "die", nullptr},
  };
  // Every row gets a new person, so no state carries over from the row before. The trace puts the
  // row's label into each failure message, which is the only way to tell which row failed.
  for (const ChooserRow& row : rows) {
    SCOPED_TRACE(row.label);
    PrototypeTraits traits;
    traits.role = row.role;
    traits.gender = row.gender;
    traits.commands = row.commands;
    traits.animations = row.animations;
    EPerson* person = MakePerson(traits);
    ASSERT_NE(person, nullptr);
    if (person == nullptr) {
      continue;
    }
    person->mEquipment = row.equipment;
    // Runs last before the chooser, so whatever it changes on the person is what the chooser sees.
    // It may also add the partner to the world.
    EPerson* partner = row.setup(*this, *person);
    switch (row.call) {
      // The first argument asks for walking, the second for running. A row may still expect
      // something slower: in water the request to run ends in "drown1".
      case Call::kRun: person->UpdateMoveAnim(false, true); break;
      case Call::kWalk: person->UpdateMoveAnim(true, false); break;
      // With neither gait asked for, the person settles it itself; the civilian of this row walks.
      case Call::kOwnGait: person->UpdateMoveAnim(false); break;
      case Call::kIdle: person->PlayIdleAnim(); break;
      case Call::kLying: person->PlayLyingAnim(); break;
    }
    // No tick runs between the call and this check, so the name is the chooser's immediate result
    // and not that of a later update.
    ExpectAnimation(*person, row.expected, "the person");
    if (row.partnerExpected != nullptr) {
      ASSERT_NE(partner, nullptr);
      if (partner != nullptr) {
        ExpectAnimation(*partner, row.partnerExpected, "the partner");
      }
    }
    // Standing leaves the flag set. Injured persons are left out because for them PlayIdleAnim
    // turns into lying down.
    if (row.call == Call::kIdle && person->mInjuryState == 0) {
      EXPECT_TRUE(person->mNeedsIdleAnim);
    }
    // Moving must clear the flag. Rows that use the person's own gait or lie down make no
    // statement about it.
    if (row.call == Call::kRun || row.call == Call::kWalk) {
      EXPECT_FALSE(person->mNeedsIdleAnim);
    }
  }
}

// The two ways to change an animation differ on purpose here: a chooser respects a pending
// collapse, while PlayAnimation with a name overrides it.
TEST_F(PersonAnimations, AnExplicitAnimationEndsAPendingCollapseAndIdlingButTheChoosersKeepIt) {
  PrototypeTraits traits;
  traits.animations = kWalkers;
  EPerson* person = MakePerson(traits);
  person->mLyingPending = true;
  person->UpdateMoveAnim(true, false);
  EXPECT_TRUE(person->mLyingPending);
  // Set by hand because the move just before clears it; without this line the last check would
  // hold even if PlayAnimation never touched the flag.
  person->mNeedsIdleAnim = true;
  person->PlayAnimation("wave");
  EXPECT_FALSE(person->mLyingPending);
  EXPECT_FALSE(person->mNeedsIdleAnim);
}

// UpdateMoveAnim can also queue an action. The calls follow each other without a tick, so the
// first unload action is still waiting when the second call comes, and that call must not add
// another.
TEST_F(PersonAnimations, ADiverCarryingASwimmerUnloadsItOnce) {
  PrototypeTraits traits;
  traits.role = PRT_SQUAD;
  traits.commands = {"Dive"};
  traits.animations = {"run", "walk"};
  EPerson* diver = MakePerson(traits);
  EPerson* swimmer = Partner();
  diver->mLinkedID1 = swimmer->GetId();
  diver->UpdateMoveAnim(true, false);
  diver->UpdateMoveAnim(true, false);
  EXPECT_EQ(ActionNames(*diver), std::vector<std::string>{"EActionUnloadPerson"});
}

// ---- idle variations ----

TEST_F(PersonAnimations, IdleVariationsWaitAMinuteAndNeverComeWithEquipment) {
  // expectVariation says whether an idle action may come at all once the first minute has passed.
  struct Case {
    const char* label;
    int32_t gender;
    int32_t equipment;
    bool expectVariation;
  };
  const Case cases[] = {{"a man", 0, EQUIP_NONE, true}, {"a woman", 1, EQUIP_NONE, true},
                        {"with a bottle", 0, EQUIP_BOTTLE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PrototypeTraits traits;
    traits.gender = c.gender;
    traits.animations = kWalkers;
    EPerson* person = MakePerson(traits);
    person->mEquipment = c.equipment;
    // Starts the minute from a known point, so that the count of 1,200 ticks below is exact.
    person->mIdleClock = 0.0f;
    // The first minute: 1,200 ticks of 0.05 s never vary.
    for (int tick = 0; tick < 1200; ++tick) person->UpdateIdleVariation();
    EXPECT_TRUE(person->GetActionList().GetCount() == 0);
    // Then 1 % per tick: within 3,000 more ticks one comes (seeded).
    int ticks = 0;
    // At 1 % per tick, the chance that 3,000 ticks bring nothing is 0.99 to the power of 3,000,
    // about 8 in 100 million million. The bound matters for the case with the bottle, which goes
    // through all the ticks.
    while (person->GetActionList().GetCount() == 0 && ticks < 3000) {
      person->UpdateIdleVariation();
      ++ticks;
    }
    if (!c.expectVariation) {
      EXPECT_EQ(person->GetActionList().GetCount(), 0);
      continue;
    }
    // Compares the whole list, so exactly one action may be waiting. The loop stopped at the first
    // one.
    ASSERT_EQ(ActionNames(*person), std::vector<std::string>{"EActionInterruptAnim"});
    // The variation is only queued so far, so its name is read from the action and not from the
    // person.
    const auto* action = dynamic_cast<const EActionInterruptAnim*>(person->GetActionList().GetAt(0));
    ASSERT_NE(action, nullptr);
    if (action != nullptr) {
      const std::string name = action->GetAnimation().GetText();
      // Women's variations carry the suffix "_f": "idle03_f" is cut to "idle03", so both genders
      // go through the same check of the number.
      const std::string base = c.gender == 1 ? name.substr(0, name.size() - 2) : name;
      if (c.gender == 1) {
        EXPECT_EQ(name.substr(name.size() - 2), "_f");
      }
      // Together the two conditions admit idle02 to idle06, idle10 and idle11. The length is
      // tested first, which keeps base[5] inside the string and turns away longer names such as
      // "idle022".
      const bool idle0 = base.size() == 6 && base.rfind("idle0", 0) == 0 && base[5] >= '2' && base[5] <= '6';
      const bool idle1 = base.size() == 6 && base.rfind("idle1", 0) == 0 && (base[5] == '0' || base[5] == '1');
      EXPECT_TRUE(idle0 || idle1) << name;
    }
    EXPECT_TRUE(person->mNeedsIdleAnim);
    // After a variation the clock restarts from a value that may lie up to five seconds on either
    // side of zero, so only the range can be checked.
    EXPECT_GE(person->mIdleClock, -5.0f);
    EXPECT_LE(person->mIdleClock, 5.0f);
    // Busy now: the clock starts again.
    person->UpdateIdleVariation();
    EXPECT_EQ(person->mIdleClock, 0.0f);
  }
}

// Each state alone has to stop the clock. A new person is made for each, so the states never add
// up.
TEST_F(PersonAnimations, NoIdleClockRunsForAHurtLinkedOrHiddenPerson) {
  PrototypeTraits traits;
  traits.animations = kWalkers;
  // The trace below prints only the index, so the order is the key to a failure: 0 injured, 1
  // linked, 2 in water, 3 treated, 4 in a vehicle.
  const std::vector<std::function<void(EPerson&)>> states = {
      [](EPerson& p) { p.mInjuryState = 1; }, [](EPerson& p) { p.mLinked = true; },
      [](EPerson& p) { p.mInWater = true; },  [](EPerson& p) { p.mTreated = true; },
      [](EPerson& p) { p.SetVehicleId(5); },
  };
  for (std::size_t index = 0; index < states.size(); ++index) {
    SCOPED_TRACE(index);
    EPerson* person = MakePerson(traits);
    // Well past the minute, so the waiting time is no reason for the person to stay still. It also
    // makes a reset to zero distinguishable from a clock that was simply not advanced.
    person->mIdleClock = 100.0f;
    states[index](*person);
    person->UpdateIdleVariation();
    EXPECT_EQ(person->mIdleClock, 0.0f);
    EXPECT_EQ(person->GetActionList().GetCount(), 0);
  }
}

// ---- hands on a posed skeleton ----

// A skeleton with the two hands as top joints: the right hand 20 units to the right and 100 up,
// turned a quarter about z (its first axis along +y); the left hand 20 to the left, unturned.
std::shared_ptr<eng::Model> HandsModel() {
  auto model = std::make_shared<eng::Model>();
  eng::Skeleton& skeleton = model->GetSkeleton();
  eng::Joint right;
  right.name = "hand_r";
  // The model looks along +x with z up, so its right side is -y and its left side +y.
  right.rest.translation = {0.0f, -20.0f, 100.0f};
  // The turn differs from the left hand's, so a calculation that ignored a joint's own rotation
  // would give a wrong place for the right hand.
  right.rest.rotation = eng::Quaternion::FromAxisAngle({0.0f, 0.0f, 1.0f}, std::numbers::pi_v<float> / 2.0f);
  eng::Joint left;
  left.name = "hand_l";
  left.rest.translation = {0.0f, 20.0f, 100.0f};
  skeleton.joints = {right, left};
  return model;
}

void ExpectNear(const eng::Vec3& actual, const eng::Vec3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// Rotation elements never exceed 1 in size, so the tolerance can be tighter than for positions.
void ExpectNear(const eng::Mat3& actual, const eng::Mat3& expected, const char* what) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << what << " element " << i;
}

// Gives a person the two-handed skeleton and a known place and facing. The entities belong to the
// fixture; the person only points to them.
class PersonHands : public PersonAnimations {
 protected:
  void SetUp() override {
    PersonAnimations::SetUp();
    PrototypeTraits traits;
    traits.animations = kWalkers;
    person = MakePerson(traits, {1000.0f, 500.0f, 0.0f});
    body.SetModel(HandsModel());
    person->mEntity = &body;
    // The person faces +y (a quarter turn about z).
    person->mRotation = eng::RotationZ(std::numbers::pi_v<float> / 2.0f);
  }
  void TearDown() override {
    // The pointers are cleared before the world is torn down, so that nothing there can reach
    // entities the person does not own. All three are cleared because the tests set different
    // ones.
    person->mEntity = nullptr;
    person->mEquipmentEntity = nullptr;
    person->mAttachedEntity = nullptr;
    PersonAnimations::TearDown();
  }
  // Carries the skeleton from which the hands are read.
  eng::ModelEntity body;
  // Serves as the held model in one test and as the equipment in another.
  eng::ModelEntity held;
  EPerson* person = nullptr;
};

TEST_F(PersonHands, HandsLieTenUnitsAlongTheirBonesTurnedWithThePerson) {
  // No animation was started, so the skeleton stands in its rest pose and the numbers of
  // HandsModel apply directly.
  ASSERT_TRUE(body.HasSkeletalResult());
  eng::Vec3 right;
  eng::Vec3 left;
  eng::Mat3 rightRotation;
  eng::Mat3 leftRotation;
  person->GetRightHandPosition(right, rightRotation);
  person->GetLeftHandPosition(left, leftRotation);
  // Right: (0, -20, 100) + 10 × (0, 1, 0) = (0, -10, 100), turned a quarter: (10, 0, 100).
  ExpectNear(right, {1010.0f, 500.0f, 100.0f}, "right hand");
  // Left: (0, 20, 100) + 10 × (1, 0, 0) = (10, 20, 100), turned: (-20, 10, 100).
  ExpectNear(left, {980.0f, 510.0f, 100.0f}, "left hand");
  // The joint's quarter turn and the person's quarter turn are both about z and add up to a half
  // turn.
  ExpectNear(rightRotation, eng::RotationZ(std::numbers::pi_v<float>), "right rotation");
  // The left joint is unturned, so only the person's rotation remains.
  ExpectNear(leftRotation, person->mRotation, "left rotation");
}

TEST_F(PersonHands, WithoutSkeletonOrBoneTheEntitysTransformIsTheHand) {
  eng::ModelEntity plain;
  plain.SetModel(std::make_shared<eng::Model>());
  // Far from the person's own place at (1000, 500, 0), so the result shows which of the two was
  // used. It also shows that no ten units are added without a bone.
  plain.SetPosition({7.0f, 8.0f, 9.0f});
  person->mEntity = &plain;
  eng::Vec3 right;
  eng::Mat3 rotation;
  person->GetRightHandPosition(right, rotation);
  ExpectNear(right, {7.0f, 8.0f, 9.0f}, "no skeleton");
  // The plain entity is destroyed at the end of this test body, before TearDown runs, so the
  // person must stop pointing to it here.
  person->mEntity = &body;
}

TEST_F(PersonHands, TheHeldModelLiesAlongTheHandsTurnedHalfwayAboutZ) {
  person->mAttachedEntity = &held;
  person->UpdateAttachedModel();
  ExpectNear(held.GetPosition(), {1010.0f, 500.0f, 100.0f}, "at the right hand");
  // From the right hand (1010, 500) to the left (980, 510): (-30, 10, 0) normalised.
  const eng::Vec3 along = eng::Vec3{-30.0f, 10.0f, 0.0f}.Normalized();
  const eng::Mat3& rotation = held.GetRotationMatrix();
  // The half turn about z reverses the first axis to (0.949, -0.316, 0) and leaves the third as it
  // was.
  ExpectNear(rotation.Column(0), along * -1.0f, "first axis turned back");
  ExpectNear(rotation.Column(2), {0.0f, 0.0f, 1.0f}, "up stays up");
}

TEST_F(PersonHands, EquipmentIsTurnedByItsClass) {
  // The right hand's rotation as a fixed value, the same half turn the test of the hands expects,
  // so an error there cannot hide here.
  const eng::Mat3 hand = eng::RotationZ(std::numbers::pi_v<float>);
  // EulerToMatrix takes degrees, whereas RotationZ takes radians.
  const eng::Mat3 tilt = eng::EulerToMatrix({0.0f, -90.0f, 0.0f});
  const eng::Vec3 along = eng::Vec3{-30.0f, 10.0f, 0.0f}.Normalized();
  struct Case {
    int32_t equipment;
    EPerson::EquipmentOrientation orientation;
  };
  // One row for each kind of equipment tested; a kind moved to another class has to be moved here
  // too.
  const Case cases[] = {
      {EQUIP_EXTINGUISHER, EPerson::EO_HAND_LINE}, {EQUIP_JAWS, EPerson::EO_HAND_LINE},
      {EQUIP_CHAINSAW, EPerson::EO_HAND_LINE},     {EQUIP_RIFLE, EPerson::EO_HAND_LINE},
      {EQUIP_FIREAXE, EPerson::EO_HAND_LINE},      {EQUIP_JACKHAMMER, EPerson::EO_HAND_LINE},
      {EQUIP_JUMPPAD, EPerson::EO_HAND},           {EQUIP_ROADBLOCK, EPerson::EO_HAND},
      {EQUIP_FLASHGRENADE, EPerson::EO_HAND},      {EQUIP_GUN, EPerson::EO_HAND},
      {EQUIP_REDIRECTSIGN, EPerson::EO_HAND},      {EQUIP_MEGAPHONE, EPerson::EO_HAND},
      {EQUIP_TVCAMERA, EPerson::EO_HAND},          {EQUIP_TVCAMERA2, EPerson::EO_HAND},
      {EQUIP_FIREHOSE, EPerson::EO_HAND_TILTED},   {EQUIP_MEDICALCASE, EPerson::EO_HAND_TILTED},
      {EQUIP_STARTERFLAG, EPerson::EO_HAND_TILTED}, {EQUIP_BAG, EPerson::EO_HAND_TILTED},
      {EQUIP_BOTTLE, EPerson::EO_HAND_TILTED},     {EQUIP_LAPTOP, EPerson::EO_HAND_TILTED},
      {EQUIP_DEALERBAG, EPerson::EO_HAND_TILTED_TURNED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equipment);
    // Checks the class by itself first, so a wrong class can be told from a wrong matrix further
    // down.
    EXPECT_EQ(EPerson::GetEquipmentOrientation(c.equipment), c.orientation);
    // Both the kind and the entity have to be set before the update, which turns the entity by the
    // kind's class. The same entity serves all cases, so each update must replace the rotation
    // left by the one before.
    person->mEquipment = c.equipment;
    person->mEquipmentEntity = &held;
    person->UpdateEquipmentModel();
    ExpectNear(held.GetPosition(), {1010.0f, 500.0f, 100.0f}, "at the right hand");
    const eng::Mat3& rotation = held.GetRotationMatrix();
    switch (c.orientation) {
      case EPerson::EO_HAND_LINE:
        // The opposite sign to the held model: equipment points from the right hand towards the
        // left.
        ExpectNear(rotation.Column(0), along, "along the hands, not turned");
        ExpectNear(rotation.Column(2), {0.0f, 0.0f, 1.0f}, "up");
        break;
      case EPerson::EO_HAND: ExpectNear(rotation, hand, "the right hand's rotation"); break;
      // The order of the factors matters: the tilt stands on the right, so it applies in the
      // hand's own axes and not in the world's.
      case EPerson::EO_HAND_TILTED: ExpectNear(rotation, hand * tilt, "tilted"); break;
      case EPerson::EO_HAND_TILTED_TURNED:
        // The further quarter turn is again on the right, so it applies within the already tilted
        // axes.
        ExpectNear(rotation, hand * tilt * eng::EulerToMatrix({0.0f, 0.0f, 90.0f}), "tilted and turned");
        break;
    }
  }
}

}  // namespace
