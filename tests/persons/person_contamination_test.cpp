// Contamination of persons over the small world: the draw against the resistance (seeded), the
// markers and the mission's hooks, atomic spreading within reach and house, the damage of the
// agent and the cough.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/objects/open_house.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::PrototypeTraits;

// The shared mission with the contamination hooks recorded too.
class ContaminationMission : public personworld::Mission {
 public:
  // Both hooks append one line to calls, such as "contaminated:7:2" for person 7 and kind 2, and
  // the tests pick them out by prefix. The prefix "contaminated:" does not catch the
  // decontamination lines, because those begin with "de".
  void OnPersonContaminated(EPerson* person, int32_t kind) override {
    calls.push_back("contaminated:" + Id(person) + ":" + std::to_string(kind));
  }
  void OnPersonDecontaminated(EPerson* person, int32_t kind) override {
    calls.push_back("decontaminated:" + Id(person) + ":" + std::to_string(kind));
  }
};

// The commands sit in a function-local static array, so they are built at the first call and last
// until the program ends, however many tests run SetUp. The function itself never reads the array;
// the cast to void keeps the compiler from warning about that.
void RegisterFirefighterCommands() {
  static personworld::Command commands[] = {personworld::Command("GetShears")};
  (void)commands;
}

class PersonContamination : public personworld::World {
 protected:
  // The mission is set after the base's SetUp, so nothing done there can replace the recording
  // one.
  void SetUp() override {
    World::SetUp();
    RegisterFirefighterCommands();
    session.mission = &hooks;
  }
  // The prototype goes into the fixture's list first and the person gets a raw pointer to it. Each
  // prototype has its own heap block, so growth of the vector moves the owners but leaves the
  // pointers held by earlier persons valid.
  EPerson* MakePerson(const PrototypeTraits& traits, const eng::Vec3& at = {}) {
    prototypes.push_back(personworld::MakePrototype(traits));
    return AddPerson(prototypes.back().get(), at);
  }
  EPerson* Civilian(const eng::Vec3& at = {}) { return MakePerson(PrototypeTraits(), at); }
  ContaminationMission hooks;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
};

// Estimates the chance from the share of successful draws. At resistance 0.25 the expected share
// is 0.75; over 4,000 draws its standard deviation is about 0.007, so the bounds 0.72 and 0.78 lie
// more than four deviations away. Resistance 0 may lose up to 4 draws, while 1.0 and 1.5 must not
// let a single one through.
TEST_F(PersonContamination, TheChanceIsOneLessTheResistanceAndFullResistanceIsImmune) {
  struct Case {
    float resistance;
    double low;
    double high;
  };
  // 4,000 seeded draws each.
  const Case cases[] = {{0.25f, 0.72, 0.78}, {0.0f, 0.999, 1.0}, {1.0f, 0.0, 0.0}, {1.5f, 0.0, 0.0}};
  EPerson* person = Civilian();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resistance);
    person->mResistance[IR_ATOMIC] = c.resistance;
    int contaminated = 0;
    const int draws = 4000;
    for (int draw = 0; draw < draws; ++draw) {
      if (person->TryContaminate(0, -1)) {
        ++contaminated;
        // A person who already has the kind refuses another draw, so without this reset the count
        // would stop at 1.
        person->mContaminated[0] = false;
      }
    }
    const double share = static_cast<double>(contaminated) / draws;
    EXPECT_GE(share, c.low);
    EXPECT_LE(share, c.high);
  }
}

TEST_F(PersonContamination, TheInjurerIsKeptAndRefusalsChangeNothing) {
  EPerson* person = Civilian();
  person->mResistance[IR_CHEMICAL] = 0.0f;
  person->mInjurerID = -1;
  // Kinds run from 0 to 2, so 3 and -1 are just outside at either end and are refused before any
  // array entry could be touched.
  EXPECT_FALSE(person->TryContaminate(3, 12));
  EXPECT_FALSE(person->TryContaminate(-1, 12));
  // With resistance 0 a draw fails only when it is exactly 0, so a second try covers that case.
  // The || stops after a success; a further call would be refused because the kind is then set.
  ASSERT_TRUE(person->TryContaminate(1, 12) || person->TryContaminate(1, 12));
  EXPECT_EQ(person->mInjurerID, 12);
  // A second draw of the same kind is refused.
  EXPECT_FALSE(person->TryContaminate(1, 40));
  // The refused call named 40 as the injurer, and the first one is still on record.
  EXPECT_EQ(person->mInjurerID, 12);

  PrototypeTraits animal;
  animal.role = PRT_ANIMAL;
  EPerson* dog = MakePerson(animal);
  dog->mResistance[IR_ATOMIC] = 0.0f;
  // The resistance is 0, so fifty refusals in a row can come only from the animal role and not
  // from luck.
  for (int draw = 0; draw < 50; ++draw) EXPECT_FALSE(dog->TryContaminate(0, -1));
  EXPECT_FALSE(dog->IsContaminated());
}

TEST_F(PersonContamination, TheMarkerStaysUntilTheLastKindGoesAndTheMissionHearsOfIt) {
  EPerson* person = Civilian();
  const std::string id = std::to_string(person->GetId());
  // Contaminate sets the kind directly, without the draw that TryContaminate makes, so no
  // resistance has to be prepared here.
  person->Contaminate(0);
  person->Contaminate(2);
  EXPECT_NE(person->mContamMarker, nullptr);
  person->Decontaminate(0);
  EXPECT_NE(person->mContamMarker, nullptr);
  EXPECT_TRUE(hooks.CallsStartingWith("decontaminated:").empty());
  // A kind that is not set changes nothing.
  person->Decontaminate(1);
  EXPECT_TRUE(hooks.CallsStartingWith("decontaminated:").empty());
  person->Decontaminate(2);
  EXPECT_EQ(person->mContamMarker, nullptr);
  EXPECT_FALSE(person->IsContaminated());
  // The two hooks are not symmetrical: contamination is reported for each kind as it is set,
  // decontamination once, with the kind that went last.
  EXPECT_EQ(hooks.CallsStartingWith("contaminated:"),
            (std::vector<std::string>{"contaminated:" + id + ":0", "contaminated:" + id + ":2"}));
  EXPECT_EQ(hooks.CallsStartingWith("decontaminated:"), std::vector<std::string>{"decontaminated:" + id + ":2"});
}

TEST_F(PersonContamination, AHazmatFirefightersLastKindTellsNoHook) {
  struct Case {
    const char* label;
    std::vector<const char*> commands;
    bool told;
  };
  // "Extinguish" without "GetShears" is what makes a hazmat firefighter, so the added command in
  // the second row turns the same person into an ordinary one and the hook is called again.
  const Case cases[] = {{"hazmat firefighter", {"Extinguish"}, false},
                        {"firefighter with shears", {"Extinguish", "GetShears"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    hooks.calls.clear();
    PrototypeTraits traits;
    traits.role = PRT_SQUAD;
    traits.commands = c.commands;
    EPerson* person = MakePerson(traits);
    person->Contaminate(1);
    person->Decontaminate(1);
    // The marker goes in both cases; the exception concerns the hook alone.
    EXPECT_EQ(person->mContamMarker, nullptr);
    EXPECT_EQ(hooks.CallsStartingWith("decontaminated:").size(), c.told ? 1u : 0u);
  }
}

TEST_F(PersonContamination, TheSpecialMarkerComesAndGoes) {
  EPerson* person = Civilian();
  person->ShowSpecialContamMarker(true);
  EScreenImage* marker = person->mSpecialContamMarker;
  ASSERT_NE(marker, nullptr);
  person->ShowSpecialContamMarker(true);
  // The same pointer shows that a repeated request keeps the existing image and does not build a
  // second one.
  EXPECT_EQ(person->mSpecialContamMarker, marker);
  person->ShowSpecialContamMarker(false);
  EXPECT_EQ(person->mSpecialContamMarker, nullptr);
}

TEST_F(PersonContamination, AtomicContaminationSpreadsWithinReachButNotIntoAnotherHouse) {
  EPerson* source = Civilian({0.0f, 0.0f, 0.0f});
  EPerson* near = Civilian({100.0f, 0.0f, 0.0f});
  EPerson* far = Civilian({200.0f, 0.0f, 0.0f});
  // As far from the source as near is, 100 units, so the house is the one thing that can keep this
  // person clean. The person at 200 units tests the distance instead.
  EPerson* housed = Civilian({0.0f, 100.0f, 0.0f});
  auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
  ASSERT_NE(house, nullptr);
  housed->SetOpenHouse(house);
  ASSERT_NE(housed->GetOpenHouse(), nullptr);
  for (EPerson* person : {near, far, housed}) person->mResistance[IR_ATOMIC] = 0.0f;
  source->Contaminate(0);
  // Resistance 0 loses only to a draw of exactly 0: a few updates make sure.
  for (int update = 0; update < 3; ++update) source->UpdateContamination();
  EXPECT_TRUE(near->mContaminated[0]);
  EXPECT_FALSE(far->mContaminated[0]);
  EXPECT_FALSE(housed->mContaminated[0]);
  // Chemical contamination does not spread.
  EPerson* chemical = Civilian({0.0f, -300.0f, 0.0f});
  // At 50 units this neighbour is closer than the one who caught the atomic kind, so distance
  // cannot explain the result.
  EPerson* neighbour = Civilian({0.0f, -250.0f, 0.0f});
  neighbour->mResistance[IR_ATOMIC] = 0.0f;
  chemical->Contaminate(1);
  chemical->UpdateContamination();
  EXPECT_FALSE(neighbour->IsContaminated());
  housed->SetOpenHouse(nullptr);
}

TEST_F(PersonContamination, TheAgentHurtsEachUpdateByItsReason) {
  struct Case {
    int kind;
    int reason;
  };
  const Case cases[] = {{0, IR_ATOMIC}, {1, IR_CHEMICAL}, {2, IR_BIOLOGICAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Persons of earlier cases stay in the scene. Spacing them 1000 units apart (y = 1000, 2000,
    // 3000) keeps the atomic one out of reach of the others.
    EPerson* person = Civilian({0.0f, 1000.0f * static_cast<float>(c.kind + 1), 0.0f});
    person->mResistance[c.reason] = 0.0f;
    person->Contaminate(c.kind);
    const float before = person->mHealth;
    // Drops the lines of the previous case, so that exactly one "damaged:" line is expected below.
    hooks.calls.clear();
    person->UpdateContamination();
    EXPECT_LT(person->mHealth, before);
    EXPECT_EQ(hooks.CallsStartingWith("damaged:"),
              std::vector<std::string>{"damaged:" + std::to_string(person->GetId()) + ":" + std::to_string(c.reason)});
  }
}

TEST_F(PersonContamination, AWeakenedPersonCoughsInterruptingItsWalk) {
  struct Case {
    const char* label;
    bool walking;
    std::vector<std::string> expected;
  };
  // Standing it comes next (before the head, APM_NEXT); walking right behind the walk it
  // interrupts (APM_NOW).
  const Case cases[] = {{"standing", false, {"EActionInterruptAnim"}},
                        {"walking", true, {"EActionMove", "EActionInterruptAnim"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EPerson* person = Civilian();
    person->mResistance[IR_CHEMICAL] = 1.0e9f;  // no damage: the cough alone
    person->Contaminate(1);
    person->mHealth = 0.5f * person->mMaxHealth;
    // The clock at 0.05 has passed the interval of 0.01, so a cough is due in this update.
    // Afterwards the clock is back at 0 and a new interval between 10 and 30 has been drawn.
    person->mVoiceClock = 0.05f;  // the tick's step of the voice clock
    person->mVoiceInterval = 0.01f;
    if (c.walking) {
      person->PushAction<EActionMove>(APM_APPEND, eng::Vec3{500.0f, 0.0f, 0.0f});
    }
    person->UpdateContamination();
    EXPECT_EQ(ActionNames(*person), c.expected);
    EXPECT_EQ(person->mVoiceClock, 0.0f);
    EXPECT_GE(person->mVoiceInterval, 10.0f);
    EXPECT_LE(person->mVoiceInterval, 30.0f);
    // The cough is entry 0 when standing and entry 1 behind the walk.
    const auto* cough = dynamic_cast<const EActionInterruptAnim*>(person->GetActionList().GetAt(c.walking ? 1 : 0));
    ASSERT_NE(cough, nullptr);
    if (cough != nullptr) {
      EXPECT_STREQ(cough->GetAnimation().GetText(), "cough");
    }
  }
  // A healthy-looking person does not cough.
  EPerson* strong = Civilian({0.0f, 500.0f, 0.0f});
  strong->mResistance[IR_CHEMICAL] = 1.0e9f;
  strong->Contaminate(1);
  strong->mVoiceInterval = 0.01f;
  strong->UpdateContamination();
  EXPECT_EQ(strong->GetActionList().GetCount(), 0);
}

}  // namespace
