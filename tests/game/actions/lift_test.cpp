// Lifting persons and lift platforms over the unit actions' world: the reach edge, who may be
// lifted by whom, the kinds of lifter (a diver on land and in water, the lift-up, the stretcher
// team and its prototype swap), a person gone after the pick-up began, and a platform taking
// along what stands on it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/lift_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person_role.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

// Finds the prototypes the test names by file.
class LiftPrototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = byName.find(BLString(fileName).GetText());
    return found != byName.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> byName;
};

class Lifting : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetPrototypeLookup(&lookup);
  }
  void TearDown() override {
    SetPrototypeLookup(nullptr);
    scene.reset();
    World::TearDown();
  }

  Prototype* Kind(std::vector<const char*> animations, std::vector<const char*> commands = {},
                  const char16_t* fileName = nullptr) {
    personworld::PrototypeTraits traits;
    traits.role = PRT_SQUAD;
    traits.animations = std::move(animations);
    traits.commands = std::move(commands);
    prototypes.push_back(personworld::MakePrototype(traits));
    if (fileName != nullptr) prototypes.back()->mFileName = BLWString(fileName);
    return prototypes.back().get();
  }
  EPerson* Lifter(Prototype* kind, const eng::Vec3& at = {}) {
    EPerson* person = AddPerson(kind, at);
    person->SetRole(PRT_SQUAD, true);
    return person;
  }
  EPerson* Injured(const eng::Vec3& at = {100, 0, 0}) {
    EPerson* person = AddPersonAt(at);
    person->mInjuryState = 1;
    return person;
  }
  static EActionLiftPerson* Lift(EPerson* lifter, EPerson* person) {
    return lifter->PushAction<EActionLiftPerson>(APM_APPEND, static_cast<EGenericObject*>(person));
  }

  // Steps while the lifter's animations are finished off each tick; the last result.
  static EActionResult StepUntilAnimationsDone(EPerson& lifter) {
    EActionResult result = AR_RUNNING;
    for (int tick = 0; tick < 20 && result == AR_RUNNING; ++tick) {
      lifter.FinishAnimations();
      result = Step(lifter);
    }
    return result;
  }

  LiftPrototypes lookup;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
};

// The reach is both 2D radii (30 each here) and 75, measured in 3D; the start only needs a person.
// Beyond the reach the team does not begin: it walks up to the person first.
TEST_F(Lifting, AStretcherTeamReachesTheEdgeAndNoFarther) {
  Prototype* team = Kind({"paramedicput"});
  for (float gap : {135.0f, 135.5f}) {
    SCOPED_TRACE(gap);
    EPerson* lifter = Lifter(team, {0, 1000 * gap, 0});
    EPerson* person = Injured({gap, 1000 * gap, 0});
    person->mTreatMark = true;
    auto* lift = Lift(lifter, person);
    ASSERT_NE(lift, nullptr);
    EXPECT_FALSE(lift->IsInterruptible());
    EXPECT_EQ(Step(*lifter), AR_RUNNING);
    EXPECT_EQ(lift->GetState(), gap <= 135.0f ? 1u : EActionLiftPerson::kReachWalk);
    EXPECT_EQ(unit_actions::IsPlaying(*lifter, "paramedicput"), gap <= 135.0f);
    lifter->ClearActions();
  }
  EPerson* lifter = Lifter(team);
  EXPECT_EQ(lifter->PushAction<EActionLiftPerson>(APM_APPEND, static_cast<EGenericObject*>(nullptr)), nullptr);
}

// A lifter beyond the reach when the lift begins (its walk up ended short, waiting for a passer-by)
// walks up to the person in front of the lift, which begins once he is within the reach; still
// beyond it after the second walk, the lift fails. A diver on land beyond the reach fails at once.
TEST_F(Lifting, ALifterBeyondTheReachWalksUpAgainBeforeTheLiftFails) {
  Prototype* team = Kind({"paramedicput"});
  for (const bool arrives : {true, false}) {
    SCOPED_TRACE(arrives ? "arrives on the first walk" : "never arrives");
    EPerson* lifter = Lifter(team, {0, arrives ? 3000.0f : 4000.0f, 0});
    EPerson* person = Injured({400, arrives ? 3000.0f : 4000.0f, 0});
    person->mTreatMark = true;
    auto* lift = Lift(lifter, person);
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->Update(), AR_RUNNING);
    ASSERT_EQ(Names(*lifter), (std::vector<std::string>{"EActionFindPath", "EActionLiftPerson"}))
        << "the walk goes in front of the lift";
    lifter->GetActionList().RemoveCurrent();
    if (arrives) {
      lifter->SetPositionVector({300, 3000, 0});
      EXPECT_EQ(lift->Update(), AR_RUNNING);
      EXPECT_EQ(lift->GetState(), 1u) << "within the reach the lift begins";
      EXPECT_TRUE(unit_actions::IsPlaying(*lifter, "paramedicput"));
    } else {
      EXPECT_EQ(lift->Update(), AR_RUNNING);
      EXPECT_EQ(Names(*lifter), (std::vector<std::string>{"EActionFindPath", "EActionLiftPerson"})) << "a second walk";
      lifter->GetActionList().RemoveCurrent();
      EXPECT_EQ(lift->Update(), AR_FAILED) << "no third walk";
      EXPECT_FALSE(lift->IsLifting());
    }
    lifter->ClearActions();
  }
  EPerson* diver = Lifter(Kind({"swimperson"}, {"Dive"}), {0, 5000, 0});
  EPerson* swimmer = Injured({400, 5000, 0});
  swimmer->SetRole(PRT_DROWNING, true);
  auto* lift = Lift(diver, swimmer);
  ASSERT_NE(lift, nullptr);
  EXPECT_EQ(lift->Update(), AR_FAILED);
  EXPECT_EQ(Names(*diver), (std::vector<std::string>{"EActionLiftPerson"}));
}

// Before the pick-up: a person gone, carried, led or seated fails the lift; a lifter holding other
// equipment may lift only a person a doctor treats already or one drowning.
TEST_F(Lifting, WhoMayBeLiftedAndByWhom) {
  Prototype* rescuer = Kind({"getinjuredup"});
  struct Case {
    const char* name;
    std::function<void(EPerson& lifter, EPerson& person)> arrange;
    EActionResult result;
  };
  const Case cases[] = {
      {"untreated, bare hands", [](EPerson&, EPerson&) {}, AR_RUNNING},
      {"allowed equipment", [](EPerson& l, EPerson&) { l.mEquipment = 0x800000; }, AR_RUNNING},
      {"extinguisher, untreated", [](EPerson& l, EPerson&) { l.mEquipment = 4; }, AR_FAILED},
      {"extinguisher, a doctor treats it", [](EPerson& l, EPerson& p) { l.mEquipment = 4; p.mTreatMark = true; },
       AR_RUNNING},
      {"extinguisher, drowning", [](EPerson& l, EPerson& p) { l.mEquipment = 4; p.SetRole(PRT_DROWNING, true); },
       AR_RUNNING},
      {"in a container", [](EPerson&, EPerson& p) { p.mContainerID = 4711; }, AR_FAILED},
      {"led", [](EPerson& l, EPerson& p) { p.SetLinked(true, &l); }, AR_FAILED},
      {"seated", [](EPerson&, EPerson& p) { p.SetVehicleId(4711); }, AR_FAILED},
      {"gone", [this](EPerson&, EPerson& p) { scene->RemoveActor(&p); }, AR_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* lifter = Lifter(rescuer);
    EPerson* person = Injured();
    ASSERT_NE(Lift(lifter, person), nullptr);
    c.arrange(*lifter, *person);
    EXPECT_EQ(Step(*lifter), c.result);
    lifter->ClearActions();
    scene->RemoveActor(lifter);
  }
}

// A diver on land walks up three times and ends without lifting; a swimming diver takes the
// drowning person in tow (a civilian now); a rescuer lifts the person up and finishes once both
// animations are done; a lifter with none of the lift animations fails.
TEST_F(Lifting, EachKindOfLifterTakesThePersonItsOwnWay) {
  Prototype* diverKind = Kind({"swimperson"}, {"Dive"});
  EPerson* diver = Lifter(diverKind);
  EPerson* swimmer = Injured();
  swimmer->SetRole(PRT_DROWNING, true);
  auto* walk = Lift(diver, swimmer);
  ASSERT_NE(walk, nullptr);
  std::vector<uint32_t> states;
  EActionResult result = AR_RUNNING;
  for (int k = 0; k < 10 && result == AR_RUNNING; ++k) {
    result = walk->Update();
    states.push_back(walk->GetState());
  }
  EXPECT_EQ(result, AR_FINISHED);
  EXPECT_EQ(states, (std::vector<uint32_t>{3, 4, 5, 5})) << "three walks, then done";
  EXPECT_EQ(diver->GetCarriedPersonID(), -1) << "nothing lifted on land";
  diver->ClearActions();

  diver->mInWater = true;
  ASSERT_NE(Lift(diver, swimmer), nullptr);
  EXPECT_EQ(Step(*diver), AR_FINISHED);
  EXPECT_EQ(diver->GetCarriedPersonID(), swimmer->GetId());
  EXPECT_EQ(swimmer->mContainerID, diver->GetId());
  EXPECT_FALSE(swimmer->IsHidden()) << "towed in sight";
  EXPECT_TRUE(unit_actions::IsPlaying(*swimmer, "swimperson02"));
  EXPECT_EQ(swimmer->GetRoleType(), PRT_CIVILIAN);

  EPerson* rescuer = Lifter(Kind({"getinjuredup"}), {0, 500, 0});
  EPerson* person = Injured({50, 500, 0});
  auto* up = Lift(rescuer, person);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(Step(*rescuer), AR_RUNNING);
  EXPECT_TRUE(up->IsLifting());
  EXPECT_EQ(person->mContainerID, rescuer->GetId());
  EXPECT_TRUE(unit_actions::IsPlaying(*person, "getinjuredup02"));
  // Carried now: the checks that would fail a carried person no longer run.
  EXPECT_EQ(Step(*rescuer), AR_FINISHED);

  // A lifter with none of the lift animations (a single paramedic) fails at once instead of
  // holding the uninterruptible lift, and himself, for ever; the person stays where he lies.
  EPerson* single = Lifter(Kind({"talk"}), {0, 900, 0});
  EPerson* lying = Injured({50, 900, 0});
  auto* none = Lift(single, lying);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Update(), AR_FAILED);
  EXPECT_FALSE(none->IsLifting());
  EXPECT_EQ(lying->mContainerID, -1);
  single->ClearActions();
}

// The stretcher team turns into its carrying variant with the patient hidden inside; a name that
// leaves its device, or one no prototype has, keeps the team as it is and fails the lift.
TEST_F(Lifting, TheStretcherTeamBecomesItsCarryingVariant) {
  Prototype* carrying = Kind({"paramedicget"}, {}, u"mod:Prototypes/Persons/paramedics01_injured.zqp");
  lookup.byName["mod:Prototypes/Persons/paramedics01_injured.zqp"] = carrying;
  struct Case {
    const char16_t* teamFile;
    bool swapped;
  };
  const Case cases[] = {{u"mod:Prototypes/Persons/paramedics01.zqp", true},
                        {u"mod:../../outside/paramedics01.zqp", false},
                        {u"mod:Prototypes/Persons/unknown.zqp", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.teamFile).ToNarrow().GetText());
    Prototype* team = Kind({"paramedicput"}, {}, c.teamFile);
    EPerson* lifter = Lifter(team);
    EPerson* patient = Injured();
    patient->mTreatMark = true;
    auto* lift = Lift(lifter, patient);
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(Step(*lifter), AR_RUNNING);
    lifter->FinishAnimations();
    EXPECT_EQ(Step(*lifter), c.swapped ? AR_RUNNING : AR_FAILED);
    EXPECT_EQ(lifter->GetPrototype(), c.swapped ? carrying : team);
    EXPECT_EQ(patient->mContainerID, c.swapped ? lifter->GetId() : -1);
    EXPECT_EQ(patient->IsHidden(), c.swapped);
    if (c.swapped) {
      EXPECT_TRUE(lift->IsLifting());
      EXPECT_EQ(lift->GetState(), 2u);
      EXPECT_TRUE(unit_actions::IsPlaying(*lifter, "paramedicget"));
      EXPECT_EQ(StepUntilAnimationsDone(*lifter), AR_FINISHED);
    }
    lifter->ClearActions();
  }
}

// A person that vanishes after the pick-up began fails the lift instead of being used.
TEST_F(Lifting, APersonGoneAfterThePickUpFailsTheLift) {
  EPerson* rescuer = Lifter(Kind({"getinjuredup"}));
  EPerson* person = Injured();
  auto* lift = Lift(rescuer, person);
  ASSERT_NE(lift, nullptr);
  EXPECT_EQ(Step(*rescuer), AR_RUNNING);
  ASSERT_TRUE(lift->IsLifting());
  scene->RemoveActor(person);
  EXPECT_EQ(Step(*rescuer), AR_FAILED);
}

// A platform moves at its speed to the height, taking along what stands in its box (its edge
// included) and nothing outside; one at its height already finishes in its first tick.
TEST_F(Lifting, APlatformTakesAlongWhatStandsOnIt) {
  EObject* platform = AddObjectAt({0, 0, 0});
  platform->SetBox({-100, -100, 0}, {100, 100, 100});
  scene->mGrid.RemoveObject(platform, true);
  scene->mGrid.AddObject(platform);
  platform->mHeightOffset = 100.0f;
  EPerson* onEdge = AddPersonAt({100, 0, 100});
  onEdge->mHeightOffset = 100.0f;
  EPerson* beside = AddPersonAt({101, 0, 100});
  beside->mHeightOffset = 100.0f;
  auto* lift = platform->PushAction<EActionLiftDown>(APM_APPEND, 90.0f, 100.0f, true);
  ASSERT_NE(lift, nullptr);
  EXPECT_EQ(Step(*platform), AR_RUNNING);
  EXPECT_FLOAT_EQ(lift->GetAnimationSpeedFactor(), 2.0f) << "a step of 5 over 0.05 x 50";
  EXPECT_FLOAT_EQ(lift_actions::ObjectHeight(*platform), 95.0f);
  EXPECT_FLOAT_EQ(lift_actions::ObjectHeight(*onEdge), 95.0f);
  EXPECT_FLOAT_EQ(onEdge->mPosition.z, 95.0f);
  EXPECT_FLOAT_EQ(lift_actions::ObjectHeight(*beside), 100.0f);
  EXPECT_EQ(Step(*platform), AR_FINISHED);
  EXPECT_FLOAT_EQ(lift_actions::ObjectHeight(*platform), 90.0f);

  for (bool downward : {true, false}) {
    ASSERT_NE(platform->PushAction<EActionLiftDown>(APM_APPEND, 90.0f, 100.0f, downward), nullptr);
    EXPECT_EQ(Step(*platform), AR_FINISHED) << downward;
    EXPECT_FLOAT_EQ(lift_actions::ObjectHeight(*platform), 90.0f);
  }
}

}  // namespace
