// The injury model over the small person world: damage against resistance, blasts, the shot at
// full life, killing, treatment of the dying, the life drain by where the injured lies, the
// threshold hooks, the three moan slots, injured animals, the counters and hooks by role, the
// stretcher team's split and the release of followers.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actors/ground_spot.h"
#include "game/objects/object.h"
#include "game/objects/prototype_manager.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::MakePrototype;
using personworld::PrototypeTraits;

// Records the cries and samples; a cry's handle counts up, and stays audible until silenced.
class RecordingSounds : public PersonSounds {
 public:
  // Stores the cry as "id:reason", so person 12 crying "shot" gives "12:shot"; Count relies on
  // that colon. The handle enters audible before it is returned, so the caller finds the cry
  // sounding until a test erases it.
  int PlayReason(const EPerson& person, const char16_t* reason) override {
    reasons.push_back(std::to_string(person.GetId()) + ":" + BLWString(reason).ToNarrow().GetText());
    audible.insert(++lastHandle);
    return lastHandle;
  }
  // Samples draw on the same handle counter as cries but do not enter audible, so IsAudible
  // answers false for them from the start.
  int PlaySample3D(const char16_t* url, const eng::Vec3& position) override {
    (void)position;
    samples.push_back(BLWString(url).ToNarrow().GetText());
    return ++lastHandle;
  }
  bool IsAudible(int handle) const override { return audible.count(handle) != 0; }
  // The reason must fill the whole tail after the colon: "12:shot" counts for "shot", while
  // "12:becomeshot" does not, because an 'e' stands where the colon should be. The strict size
  // comparison has to come first, since an entry no longer than the reason would make the index of
  // the colon wrap below zero.
  int Count(const std::string& reason) const {
    int count = 0;
    for (const std::string& entry : reasons)
      if (entry.size() > reason.size() && entry.compare(entry.size() - reason.size(), reason.size(), reason) == 0 &&
          entry[entry.size() - reason.size() - 1] == ':')
        ++count;
    return count;
  }

  std::vector<std::string> reasons;
  std::vector<std::string> samples;
  std::set<int> audible;
  // Incremented before use, so the first handle is 1 and 0 is not handed out.
  int lastHandle = 0;
};

// A vehicle of the scene as an injured passenger sees it: civil or not, and its function type.
class TestVehicle : public EGenericObject {
 public:
  // Both answers are fixed at construction, so one object serves one row of the drain table.
  TestVehicle(bool civil, int functionType) : EGenericObject(AK_VEHICLE, uint8_t{0}), civil_(civil), type_(functionType) {}
  bool IsCivil() const override { return civil_; }
  int GetVehicleFunctionType() const override { return type_; }

 private:
  bool civil_;
  int type_;
};

// The fixture owns the sound recorder and the prototypes. Members are destroyed only after
// TearDown has run, so both still exist while the world is taken down.
class PersonInjury : public personworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetPersonSounds(&sounds);
    // The whole map is in view, so that the injured may moan.
    const float h = 16000.0f;
    // The corners run round the square in order, from (-16000, -16000) by way of (16000, 16000) to
    // (-16000, 16000), at height 0 with w 1.
    scene->mGrid.UpdateVisibleArea({-h, -h, 0, 1}, {h, -h, 0, 1}, {h, h, 0, 1}, {-h, h, 0, 1});
  }
  void TearDown() override {
    // The global sound pointer refers to a member of this fixture. Without the reset it would
    // still point there after the fixture is destroyed.
    SetPersonSounds(nullptr);
    World::TearDown();
  }
  // A person of the traits, its resistances all `resistance`.
  EPerson* Make(const PrototypeTraits& traits, float resistance = 0.0f, const eng::Vec3& at = {}) {
    // The person is handed a raw pointer, so the vector must keep the prototype for the rest of
    // the test. When the vector grows it moves the owning pointers and not the prototypes, so
    // earlier persons keep a valid one.
    prototypes.push_back(MakePrototype(traits));
    EPerson* person = AddPerson(prototypes.back().get(), at);
    // Overwrites the resistance to every reason, so the tests can count exactly: at the default 0
    // the whole damage is lost, at 50 a hit of 51 costs 1.
    for (float& value : person->mResistance) value = resistance;
    return person;
  }
  EPerson* Civilian(float resistance = 0.0f, const eng::Vec3& at = {}) {
    PrototypeTraits traits;
    traits.role = PRT_CIVILIAN;
    return Make(traits, resistance, at);
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }

  RecordingSounds sounds;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
};

// A hit costs its damage less the resistance: with 50, damage 250 takes 200 and leaves 800 of 1000
// health. Health stays above zero in all rows, so the injury state stays 0, and the mission is
// told only when health was really lost.
TEST_F(PersonInjury, DamageCountsOnlyAboveTheResistance) {
  struct Case {
    int32_t reason;
    float damage;
    float health;
    bool told;
  };
  const Case cases[] = {
      {IR_FIRE, 50.0f, 1000.0f, false},   // equal to the resistance: nothing
      {IR_FIRE, 51.0f, 999.0f, true},     // one more costs one
      {IR_SHOT, 10.0f, 1000.0f, false},   // below it
      {IR_UNKNOWN, 250.0f, 800.0f, true},
      {-1, 5000.0f, 1000.0f, false},      // no such reason: nobody is hurt
      {8, 5000.0f, 1000.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reason " << c.reason << " damage " << c.damage);
    // A fresh person for each row, so that losses do not add up from one row to the next.
    EPerson* person = Civilian(50.0f);
    // Cleared once the person stands in the scene, so that only calls caused by the hit are
    // counted.
    mission.calls.clear();
    person->AddInjury(c.reason, c.damage, -1, true);
    EXPECT_FLOAT_EQ(person->mHealth, c.health);
    EXPECT_EQ(person->mInjuryState, 0);
    EXPECT_EQ(mission.CallsStartingWith("damaged:").size(), c.told ? 1u : 0u);
    scene->RemoveActor(person);
  }
}

// The strength is capped at 2000 and three tenths of it become damage. 1500 stays below the cap
// and costs 450; 5000 is cut to 2000 and costs 600. With resistance 0 all of it comes off the
// health.
TEST_F(PersonInjury, BlastsInjureByAShareOfTheirCappedStrength) {
  struct Case {
    float strength;
    float loss;
  };
  for (const Case& c : {Case{1500.0f, 450.0f}, Case{5000.0f, 600.0f}}) {
    SCOPED_TRACE(c.strength);
    EPerson* person = Civilian(0.0f, {100.0f, 0.0f, 0.0f});
    ForceField field;
    field.mRadius = 1000.0f;
    field.mType = ForceField::kRadial;
    // The expected losses are worked out from the full strength although the person is 100 units
    // off the origin, so no falloff with distance enters the figures.
    field.mForceType = ForceField::kConstant;
    field.mForce = c.strength;
    person->ApplyForceFieldPush(&field);
    EXPECT_TRUE(person->IsRagdoll());
    EXPECT_NEAR(person->mHealth, 1000.0f - c.loss, 0.01f);
    EXPECT_EQ(person->mInjuryReason, IR_ENERGY);
    scene->RemoveActor(person);
  }
}

TEST_F(PersonInjury, ASecondInjuryChangesNothingOutsideTheEditor) {
  EPerson* person = Civilian();
  person->AddInjury(IR_FIRE, 2000.0f, 7, true);
  ASSERT_EQ(person->mInjuryState, 1);
  EXPECT_EQ(person->mInjurerID, 7);
  // Fire leaves life at its full 1000. That makes the shot below a sharp check: if it were handled
  // as a first injury, it would find full life and cut it to 750.
  const float life = person->mLife;
  person->AddInjury(IR_SHOT, 2000.0f, 9, true);
  EXPECT_EQ(person->mInjuryReason, IR_FIRE);
  EXPECT_EQ(person->mInjurerID, 7);
  EXPECT_FLOAT_EQ(person->mLife, life);
  // The editor takes the new reason and nothing else.
  editor.exists = true;
  person->AddInjury(IR_SHOT, 2000.0f, 9, true);
  EXPECT_EQ(person->mInjuryReason, IR_SHOT);
  EXPECT_EQ(person->mInjurerID, 7);
  editor.exists = false;
}

// A shot that fells a person at full life takes a quarter of it, 1000 to 750. The 5000 damage is
// far more than the health, which stops at 0 and does not go negative.
TEST_F(PersonInjury, AShotAtFullLifeLeavesThreeQuarters) {
  EPerson* full = Civilian();
  full->AddInjury(IR_SHOT, 5000.0f, -1, true);
  EXPECT_EQ(full->mInjuryState, 1);
  EXPECT_FLOAT_EQ(full->mLife, 750.0f);
  EXPECT_FLOAT_EQ(full->mHealth, 0.0f);
  // Below full life the life stays; fire never takes a share.
  EPerson* hurt = Civilian();
  hurt->mLife = 900.0f;
  hurt->AddInjury(IR_SHOT, 5000.0f, -1, true);
  EXPECT_FLOAT_EQ(hurt->mLife, 900.0f);
  EPerson* burnt = Civilian();
  burnt->AddInjury(IR_FIRE, 5000.0f, -1, true);
  EXPECT_FLOAT_EQ(burnt->mLife, 1000.0f);
  // A shot that does not injure makes the person flinch and cry out; a dog yelps.
  EPerson* grazed = Civilian();
  // prototypes.back() belongs to the person made last, here the grazed one, so this line must come
  // before the dog is made. The flinch checked below relies on the "becomeshot" entry.
  prototypes.back()->mAnimations[BLString("becomeshot")] = AnimationSetting();
  // Drops the cries of the three persons felled above, so that the count below comes from the
  // graze alone.
  sounds.reasons.clear();
  // 100 of 1000 health at resistance 0 leaves the person on its feet, which is the case that leads
  // to a flinch instead of a collapse.
  grazed->AddInjury(IR_SHOT, 100.0f, -1, true);
  EXPECT_EQ(sounds.Count("shot"), 1);
  EXPECT_EQ(ActionNames(*grazed), std::vector<std::string>{"EActionInterruptAnim"});
  PrototypeTraits dog;
  dog.role = PRT_ANIMAL;
  dog.animalRole = EPerson::kDogAnimalKind;
  EPerson* barker = Make(dog);
  barker->AddInjury(IR_SHOT, 100.0f, -1, true);
  EXPECT_EQ(sounds.samples, std::vector<std::string>{"mod:/Audio/FX/Animals/dog03.wav"});
  // Still the one cry of the grazed person: the dog is heard through a sample and adds no spoken
  // reason.
  EXPECT_EQ(sounds.Count("shot"), 1);
}

// The injury state runs 0 healthy, 1 injured, 2 dying, 3 dead. Kill drops life to -30, the end of
// the dying range, but leaves the state at 1. UpdateInjury then moves it to 2 and UpdateDying to
// 3, so death still passes through the usual steps.
TEST_F(PersonInjury, KillingAnInjuredPersonEndsItAtItsNextDyingStep) {
  EPerson* person = Civilian();
  person->AddInjury(IR_FIRE, 5000.0f, -1, true);
  ASSERT_EQ(person->mInjuryState, 1);
  person->Kill(IR_SHOT, -1);
  EXPECT_FLOAT_EQ(person->mLife, -30.0f);
  // The person was already down from the fire, so the reason given to Kill does not replace the
  // first one. The healthy person further down has none yet and takes IR_ENERGY.
  EXPECT_EQ(person->mInjuryReason, IR_FIRE);
  person->UpdateInjury();
  EXPECT_EQ(person->mInjuryState, 2);
  person->UpdateDying();
  EXPECT_EQ(person->mInjuryState, 3);
  EXPECT_FLOAT_EQ(person->mLife, -30.0f);
  // The dead stay dead.
  person->Kill(IR_FIRE, -1);
  person->Revive();
  EXPECT_EQ(person->mInjuryState, 0);  // revival is the one way back
  EPerson* healthy = Civilian();
  // Killing somebody healthy injures first: the state becomes 1, not 3, with life already at -30,
  // so the same two steps still lie ahead.
  healthy->Kill(IR_ENERGY, -1);
  EXPECT_EQ(healthy->mInjuryState, 1);
  EXPECT_EQ(healthy->mInjuryReason, IR_ENERGY);
  EXPECT_FLOAT_EQ(healthy->mLife, -30.0f);
}

// Treatment leads from dying back to injured only when life ends above 2, which is what an injured
// person on the street loses in a second. At exactly 2 the person goes on dying.
TEST_F(PersonInjury, TreatmentBringsTheDyingBackOnlyAboveTheDrain) {
  struct Case {
    float life;
    int state;
  };
  for (const Case& c : {Case{1.5f, 2}, Case{2.0f, 2}, Case{2.5f, 1}}) {
    SCOPED_TRACE(c.life);
    EPerson* person = Civilian();
    person->AddInjury(IR_FIRE, 5000.0f, -1, true);
    person->mInjuryState = 2;
    person->mLife = -1.0f;
    // Life starts at -1, so the dose is one more than the wanted result: 3.5 on -1 gives 2.5.
    EXPECT_TRUE(person->Medicate(c.life + 1.0f));
    EXPECT_FLOAT_EQ(person->mLife, c.life);
    EXPECT_EQ(person->mInjuryState, c.state);
  }
  // Life is capped at its maximum; the dead take no treatment.
  EPerson* person = Civilian();
  person->AddInjury(IR_FIRE, 5000.0f, -1, true);
  // Fire left life at 1000, so even 5000 can add nothing, and the answer is false.
  EXPECT_FALSE(person->Medicate(5000.0f));
  EXPECT_FLOAT_EQ(person->mLife, 1000.0f);
  person->mInjuryState = 3;
  EXPECT_FALSE(person->Medicate(10.0f));
  // A healthy civilian gains no health; a squad member does.
  EPerson* civilian = Civilian();
  civilian->mHealth = 500.0f;
  civilian->Medicate(100.0f);
  EXPECT_FLOAT_EQ(civilian->mHealth, 500.0f);
  PrototypeTraits squad;
  squad.role = PRT_SQUAD;
  // Somebody who is not injured is treated on health, not on life. Both persons start at 500, and
  // the role decides: the civilian stays at 500, the squad member goes to 600.
  EPerson* firefighter = Make(squad);
  firefighter->mHealth = 500.0f;
  EXPECT_TRUE(firefighter->Medicate(100.0f));
  EXPECT_FLOAT_EQ(firefighter->mHealth, 600.0f);
}

// An injured person loses 2 life a second. A ride in the non-civil police car or a place in a
// container stops the loss, the taxi does not, and intensive care adds 5 a second against it, so
// 500 becomes 503.
TEST_F(PersonInjury, LifeDrainsByWhereTheInjuredLies) {
  auto* police = static_cast<TestVehicle*>(scene->AddActor(new TestVehicle(false, 3), false));
  auto* taxi = static_cast<TestVehicle*>(scene->AddActor(new TestVehicle(true, 25), false));
  auto* icu = static_cast<TestVehicle*>(scene->AddActor(new TestVehicle(true, 20), false));
  auto* box = static_cast<TestVehicle*>(scene->AddActor(new TestVehicle(true, 0), false));
  struct Case {
    const char* where;
    TestVehicle* vehicle;
    bool container;
    float change;  // after one second
  };
  const Case cases[] = {
      {"on the street", nullptr, false, -2.0f},
      {"police car", police, false, 0.0f},
      {"taxi", taxi, false, -2.0f},
      {"intensive care", icu, false, -2.0f + 5.0f},
      {"container", box, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EPerson* person = Civilian();
    person->AddInjury(IR_FIRE, 5000.0f, -1, true);
    // Half life leaves room in both directions. From the full 1000 the gain in intensive care
    // would run into the cap and not show.
    person->mLife = 500.0f;
    if (c.vehicle != nullptr) person->SetVehicleId(c.vehicle->GetId());
    // The container row sets both the vehicle id and the container. The vehicle is a civil one,
    // like the taxi that does not stop the drain, yet no life is lost here.
    if (c.container) person->SetContainer(c.vehicle, true);
    // Twenty steps of a twentieth of a second make one second, so a drain of 2 takes 0.1 a step.
    // The tolerance below covers the rounding of these small sums.
    for (int i = 0; i < 20; ++i) person->UpdateInjury();
    EXPECT_NEAR(person->mLife, 500.0f + c.change, 0.01f);
    scene->RemoveActor(person);
  }
}

// The three hooks belong to 200, 150 and 100 of the 1000 life, that is 20, 15 and 10 percent.
TEST_F(PersonInjury, EachThresholdIsToldOnceAsLifeFalls) {
  EPerson* person = Civilian();
  person->AddInjury(IR_FIRE, 5000.0f, -1, true);
  person->mInjuredLifeDrain = 200.0f;  // 10 a tick
  mission.calls.clear();
  const std::string id = std::to_string(person->GetId());
  person->mLife = 215.0f;
  std::vector<std::string> told;
  // From 215 at 10 a step, life is 195 after step 2, 145 after step 7 and 95 after step 12, so one
  // hook falls due at each of these. The last three steps, down to 65, would show a hook that is
  // told again.
  for (int i = 0; i < 15; ++i) {
    person->UpdateInjury();
    for (const std::string& call : mission.calls)
      if (call.rfind("below", 0) == 0) told.push_back(call);
    mission.calls.clear();
  }
  EXPECT_EQ(told, (std::vector<std::string>{"below20:" + id, "below15:" + id, "below10:" + id}));
  // A jump across all three tells them in order in one step.
  EPerson* second = Civilian();
  second->AddInjury(IR_FIRE, 5000.0f, -1, true);
  // 201 lies just above the first threshold, and a drain of 3000 takes 150 in one step, so 200,
  // 150 and 100 are all crossed together.
  second->mLife = 201.0f;
  second->mInjuredLifeDrain = 3000.0f;  // to 51 in one step
  mission.calls.clear();
  second->UpdateInjury();
  const std::string other = std::to_string(second->GetId());
  EXPECT_EQ(mission.CallsStartingWith("below"),
            (std::vector<std::string>{"below20:" + other, "below15:" + other, "below10:" + other}));
}

// The session keeps three slots holding sound handles. A slot counts as taken while its handle is
// audible, so a fourth person has to wait until one of the sounds has ended.
TEST_F(PersonInjury, AtMostThreeMoansAreHeardAtOnce) {
  std::vector<EPerson*> injured;
  for (int i = 0; i < 4; ++i) {
    EPerson* person = Civilian(0.0f, {100.0f * static_cast<float>(i), 0.0f, 0.0f});
    person->AddInjury(IR_FIRE, 5000.0f, -1, true);
    // With an interval this short, one step of 0.05 on the voice clock makes the person due, so
    // all four ask for a slot in the same round.
    person->mVoiceInterval = 0.01f;
    injured.push_back(person);
  }
  // Leaves out whatever the injuring itself made the persons cry.
  sounds.reasons.clear();
  // Each step follows the tick's step of the voice clock.
  for (EPerson* person : injured) {
    person->mVoiceClock += 0.05f;
    person->UpdateInjury();
  }
  EXPECT_EQ(sounds.Count("injured"), 3);
  EXPECT_EQ(injured[3]->mVoiceClock, 0.05f);  // still waiting for a free slot
  // One moan fades: the fourth is heard at its next step.
  sounds.audible.erase(session.mMoanSlots[1]);
  injured[3]->mVoiceClock += 0.05f;
  injured[3]->UpdateInjury();
  EXPECT_EQ(sounds.Count("injured"), 4);
  // The clock goes back to zero only when the moan is really played, together with a new interval
  // drawn from 30 to 50. While the person waited for a slot, the clock kept its value, so it could
  // try again at its next step.
  EXPECT_EQ(injured[3]->mVoiceClock, 0.0f);
  EXPECT_GE(injured[3]->mVoiceInterval, 30.0f);
  EXPECT_LE(injured[3]->mVoiceInterval, 50.0f);
  // The treated say so instead, and take no slot.
  injured[0]->mTreated = true;
  // 100 is beyond any interval drawn after a moan, so the person is due at once. All three slots
  // are taken again by now, and the "treated" cry is still heard.
  injured[0]->mVoiceClock = 100.0f;
  injured[0]->UpdateInjury();
  EXPECT_EQ(sounds.Count("treated"), 1);
  EXPECT_LE(injured[0]->mVoiceInterval, 40.0f);
}

TEST_F(PersonInjury, AnInjuredAnimalIsDeadAboutASecondLater) {
  PrototypeTraits deer;
  deer.role = PRT_ANIMAL;
  EPerson* animal = Make(deer);
  animal->AddInjury(IR_SHOT, 5000.0f, -1, true);
  ASSERT_EQ(animal->mInjuryState, 1);
  // The drain is set to the whole life per second, which is 1000 here and so 50 a tick. That
  // brings death quickly without a separate path for animals.
  EXPECT_FLOAT_EQ(animal->mInjuredLifeDrain, animal->mMaxLife);
  int ticks = 0;
  // The limit of 100 ends the loop if the animal does not die, so the test fails on the checks
  // below and does not hang.
  while (animal->mInjuryState != 3 && ticks < 100) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(animal->mInjuryState, 3);
  // 750 of life at 50 a tick: 15 ticks to fall, one more to die (no cry of death for animals).
  EXPECT_EQ(ticks, 16);
  EXPECT_EQ(sounds.Count("death"), 0);
  EXPECT_EQ(sounds.Count("collapse"), 0);
}

// Calls are compared as whole sequences, so their order counts too: the counter of the role, the
// total for persons, then the hooks. Animals appear in a counter of their own and not in the
// person totals. The "bark" animation makes a squad member count as an animal.
TEST_F(PersonInjury, CountersAndHooksFollowTheRole) {
  struct Case {
    const char* name;
    int32_t role;
    std::vector<const char*> animations;
    std::vector<std::string> injury;
    std::vector<std::string> death;
  };
  const Case cases[] = {
      {"civilian", PRT_CIVILIAN, {}, {"Civil injuries", "Person injuries"}, {"Civil deaths", "Person deaths"}},
      {"drowning", PRT_DROWNING, {}, {"Civil injuries", "Person injuries"}, {"Civil deaths", "Person deaths"}},
      {"squad", PRT_SQUAD, {}, {"Squad injuries", "Person injuries"}, {"Squad deaths", "Person deaths"}},
      {"gangster", PRT_GANGSTER, {}, {"Gangster injuries", "Person injuries"}, {"Gangster deaths", "Person deaths"}},
      {"animal", PRT_ANIMAL, {}, {"Animal injuries"}, {"Animal deaths"}},
      {"rescue dog", PRT_SQUAD, {"bark"}, {"Animal injuries"}, {"Animal deaths"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrototypeTraits traits;
    // The drowning row starts from a civilian prototype and gets its role afterwards through
    // SetRole.
    traits.role = c.role == PRT_DROWNING ? PRT_CIVILIAN : c.role;
    traits.animations = c.animations;
    EPerson* person = Make(traits);
    if (c.role == PRT_DROWNING) {
      person->SetRole(PRT_DROWNING, true);
      // Drowning persons begin in injury state 1. State and health are put back here, because
      // AddInjury on somebody already injured would change nothing and report no new injury.
      person->mInjuryState = 0;
      person->mHealth = 1000.0f;
    }
    const std::string id = std::to_string(person->GetId());
    mission.calls.clear();
    person->AddInjury(IR_UNKNOWN, 5000.0f, -1, true);
    std::vector<std::string> want;
    for (const std::string& counter : c.injury) want.push_back("counter:" + counter);
    if (c.role == PRT_GANGSTER) want.push_back("redeploy:1");  // no gangster left at large
    want.push_back("injured:" + id);
    want.push_back("damaged:" + id + ":0");
    std::vector<std::string> got;
    // Calls about following are left out, since this test is about counters and injury hooks;
    // everything else must match exactly.
    for (const std::string& call : mission.calls)
      if (call.rfind("follow:", 0) != 0) got.push_back(call);
    EXPECT_EQ(got, want);

    mission.calls.clear();
    // Life at 0 is the border to dying, so a single step is enough to reach state 2.
    person->mLife = 0.0f;
    person->UpdateInjury();
    ASSERT_EQ(person->mInjuryState, 2);
    // Just short of the end at -30, so one more step of drain is enough for death.
    person->mLife = -29.99f;
    person->UpdateDying();
    ASSERT_EQ(person->mInjuryState, 3);
    want.clear();
    for (const std::string& counter : c.death) want.push_back("counter:" + counter);
    want.push_back("killed:" + id);
    EXPECT_EQ(mission.calls, want);
    scene->RemoveActor(person);
  }
}

// Following takes over the leader's speed once, at the start, and switches keep-place on. When the
// leader falls, each follower must get back its own former keep-place and the walking speed, and
// lose only the movement that served the following.
TEST_F(PersonInjury, InjuriesReleaseFollowersAndTheirSpeed) {
  EPerson* leader = Civilian();
  leader->mSpeed = 9.0f;
  EPerson* walker = Civilian(0.0f, {200.0f, 0.0f, 0.0f});
  EPerson* runner = Civilian(0.0f, {400.0f, 0.0f, 0.0f});
  // The two followers start with opposite values. Following makes both true, so a release that
  // simply wrote a fixed value would fail for one of them.
  walker->mKeepPlace = false;
  runner->mKeepPlace = true;
  walker->SetFollowLeader(leader->GetId());
  runner->SetFollowLeader(leader->GetId());
  EXPECT_FLOAT_EQ(walker->mSpeed, 9.0f);
  EXPECT_TRUE(walker->mKeepPlace);
  // The leader's later pace is not taken over.
  leader->mSpeed = 2.0f;
  EXPECT_FLOAT_EQ(walker->mSpeed, 9.0f);
  walker->PushAction<EActionMove>(APM_APPEND, eng::Vec3{0.0f, 0.0f, 0.0f});
  runner->PushAction<EActionSwitchAnim>(APM_APPEND, "wave");
  mission.calls.clear();
  // The leader follows nobody: its own keep-place stays as it is.
  leader->mKeepPlace = true;
  leader->AddInjury(IR_FIRE, 5000.0f, -1, true);
  EXPECT_TRUE(leader->mKeepPlace);
  for (EPerson* follower : {walker, runner}) {
    EXPECT_EQ(follower->mFollowLeaderId, -1);
    EXPECT_FLOAT_EQ(follower->mSpeed, EPerson::kWalkingSpeed);
  }
  EXPECT_FALSE(walker->mKeepPlace);
  EXPECT_TRUE(runner->mKeepPlace);
  // A follower on its way stops; one doing something else goes on.
  EXPECT_TRUE(ActionNames(*walker).empty());
  EXPECT_EQ(ActionNames(*runner), std::vector<std::string>{"EActionSwitchAnim"});
  // One call for each of the two released followers; the calls made when they began to follow were
  // cleared above.
  EXPECT_EQ(mission.CallsStartingWith("follow:").size(), 2u);
  // A follower that is injured itself stops following and gets its own pace back.
  EPerson* again = Civilian(0.0f, {600.0f, 0.0f, 0.0f});
  EPerson* guide = Civilian(0.0f, {800.0f, 0.0f, 0.0f});
  guide->mSpeed = 11.0f;
  again->SetFollowLeader(guide->GetId());
  again->AddInjury(IR_FIRE, 5000.0f, -1, true);
  EXPECT_EQ(again->mFollowLeaderId, -1);
  EXPECT_FLOAT_EQ(again->mSpeed, EPerson::kWalkingSpeed);
  EXPECT_FALSE(again->mKeepPlace);
}

TEST_F(PersonInjury, InjuredBleedersLeaveABloodSpotOfTheirSize) {
  EPerson* bleeder = Civilian();
  bleeder->mBloodPuddle = true;
  EPerson* dry = Civilian();
  // Counted beforehand, so the checks speak only of spots added by these injuries: one for the
  // bleeder, none for the dry person hit by the same shot.
  const int before = scene->mBloodSpots.GetCount();
  bleeder->AddInjury(IR_SHOT, 5000.0f, -1, true);
  dry->AddInjury(IR_SHOT, 5000.0f, -1, true);
  ASSERT_EQ(scene->mBloodSpots.GetCount(), before + 1);
  // The newest spot stands at the tail of the list, so this is the bleeder's.
  const EBloodSpot* spot = scene->mBloodSpots.GetTail()->mValue;
  ASSERT_NE(spot, nullptr);
  if (spot != nullptr) {
    // The largest size is a draw from 24 to 32 times 2.5, which means 60 to 80.
    EXPECT_GE(spot->mMaxSize, 2.5f * 24.0f);
    EXPECT_LE(spot->mMaxSize, 2.5f * 32.0f);
    EXPECT_EQ(spot->mOwnerId, bleeder->GetId());
  }
  // Drowning does not bleed.
  EPerson* swimmer = Civilian();
  swimmer->mBloodPuddle = true;
  swimmer->AddInjury(IR_DROWN, 5000.0f, -1, true);
  EXPECT_EQ(scene->mBloodSpots.GetCount(), before + 1);
}

// Above zero the fraction is life over the maximum, 250 / 1000 = 0.25. Below zero it is what
// remains of the 30 dying points: (-15 + 30) / 30 = 0.5. It therefore reaches 0 at life 0, starts
// again near 1 just below, and reaches 0 a second time at -30.
TEST_F(PersonInjury, LifeFractionRunsOnThroughTheDyingRange) {
  EPerson* person = Civilian();
  struct Case {
    float life;
    float fraction;
  };
  for (const Case& c : {Case{1000.0f, 1.0f}, Case{250.0f, 0.25f}, Case{0.0f, 0.0f}, Case{-15.0f, 0.5f},
                        Case{-30.0f, 0.0f}}) {
    person->mLife = c.life;
    EXPECT_FLOAT_EQ(person->GetLifeFraction(), c.fraction) << c.life;
  }
}

// The name is built from the pair's own: the extension goes, then an ending "injured" with its
// underscore if there is one, and "_single.zqp" is added. "Squad/pairinjured.zqp" thus becomes
// "Squad/pair" and then "Squad/pair_single.zqp". A name without an extension gets the same ending.
TEST_F(PersonInjury, TheSingleParamedicBelongsToThePair) {
  struct Case {
    const char* pair;
    const char* single;
  };
  const Case cases[] = {
      {"mod:Prototypes/Persons/Squad/paramedics01.zqp", "mod:Prototypes/Persons/Squad/paramedics01_single.zqp"},
      {"mod:Prototypes/Persons/Squad/paramedics01_injured.zqp", "mod:Prototypes/Persons/Squad/paramedics01_single.zqp"},
      {"Squad/pairinjured.zqp", "Squad/pair_single.zqp"},
      {"pair", "pair_single.zqp"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(EPerson::SingleParamedicFileName(BLString(c.pair)).GetText(), c.single) << c.pair;
}

// A prototype lookup over prototypes made in code.
class Lookup : public PrototypeLookup {
 public:
  // Compares the full file name exactly and answers null for one that is not listed. The vector
  // keeps ownership, so a returned pointer is good only as long as the lookup lives.
  Prototype* GetPrototype(const BLWString& fileName) override {
    for (auto& prototype : prototypes)
      if (prototype->mFileName == fileName) return prototype.get();
    return nullptr;
  }
  std::vector<std::unique_ptr<Prototype>> prototypes;
};

// A route finder whose free-position search fails after spoiling the point.
class FailingRouteFinder : public SceneRouteFinder {
 public:
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float clearance,
                        int32_t flags) const override {
    (void)object;
    (void)radius;
    (void)clearance;
    (void)flags;
    // A caller that used the point without heeding the result would put its object at 99999, which
    // no position check here would accept.
    point = {99999.0f, 99999.0f, 99999.0f};
    ++asked;
    return false;
  }
  // Mutable because the search is a const method but still has to count its calls.
  mutable int asked = 0;
};

TEST_F(PersonInjury, AnInjuredStretcherPairBecomesTwoInjuredParamedicsAndAStretcher) {
  Lookup lookup;
  // The file names matter: the single prototype is looked up under the name derived from the
  // pair's, so "paramedics01.zqp" needs a prototype registered as "paramedics01_single.zqp".
  auto pair = std::make_unique<PersonPrototype>(BLWString(u"Squad"), BLWString(u"pair"),
                                                BLWString(u"mod:Prototypes/Persons/Squad/paramedics01.zqp"));
  pair->mRole = PRT_SQUAD;
  // Only the pair has this animation. The single prototype lacks it, which goes with the refused
  // second split at the end.
  pair->mAnimations[BLString("paramedicput")] = AnimationSetting();
  auto single = std::make_unique<PersonPrototype>(BLWString(u"Squad"), BLWString(u"single"),
                                                  BLWString(u"mod:Prototypes/Persons/Squad/paramedics01_single.zqp"));
  single->mRole = PRT_SQUAD;
  auto stretcher = std::make_unique<Prototype>(Prototype::PT_OBJECT, BLWString(u"Equipment"), BLWString(u"stretcher"),
                                               BLWString(EPerson::kStretcherPrototype));
  // Taken before the moves below, which leave the unique pointers empty. The prototypes themselves
  // stay where they are, so these addresses remain good.
  Prototype* pairPrototype = pair.get();
  Prototype* singlePrototype = single.get();
  lookup.prototypes.push_back(std::move(pair));
  lookup.prototypes.push_back(std::move(single));
  lookup.prototypes.push_back(std::move(stretcher));
  EObject::RegisterClass();
  // Both are put back when the test ends, however it ends.
  struct Installed {
    // Read when the guard is made, before the new lookup goes in. A failed ASSERT returns from the
    // test early, and only a destructor still puts things back then.
    PrototypeLookup* previous = GetPrototypeLookup();
    ~Installed() {
      SetSceneRouteFinder(nullptr);
      SetPrototypeLookup(previous);
    }
  } installed;
  SetPrototypeLookup(&lookup);
  FailingRouteFinder router;
  SetSceneRouteFinder(&router);

  EPerson* carrier = AddPerson(pairPrototype, {1000.0f, 500.0f, 0.0f});
  carrier->mBloodPuddle = false;
  const int persons = scene->mPersons.GetCount();
  const int objects = scene->mGenericObjects.GetCount();
  mission.calls.clear();
  carrier->AddInjury(IR_ENERGY, 5000.0f, -1, true);

  // The carrier is not replaced: it turns into one of the two paramedics by changing its
  // prototype, so the scene gains one person and not two.
  EXPECT_EQ(carrier->GetPrototype(), singlePrototype);
  EXPECT_EQ(carrier->mInjuryState, 1);
  ASSERT_EQ(scene->mPersons.GetCount(), persons + 1);
  EPerson* second = nullptr;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node))
    if (EPerson* person = ToPerson(node->mValue); person != nullptr && person != carrier) second = person;
  ASSERT_NE(second, nullptr);
  if (second != nullptr) {
    EXPECT_EQ(second->GetPrototype(), singlePrototype);
    EXPECT_EQ(second->mInjuryState, 1);
    EXPECT_EQ(second->mInjuryReason, IR_ENERGY);
    // Placed at its offset: the failed search left the point it was given.
    EXPECT_NEAR(second->mPosition.x, 1000.0f - 65.0f, 0.01f);
    EXPECT_NEAR(second->mPosition.y, 500.0f, 0.01f);
  }
  // The two end up on either side of the old place, at +75 and -65 along x, so 140 units apart.
  EXPECT_NEAR(carrier->mPosition.x, 1000.0f + 75.0f, 0.01f);
  EXPECT_GE(router.asked, 2);
  // The stretcher stands 50 units ahead, and the mission heard it was placed.
  EXPECT_GT(scene->mGenericObjects.GetCount(), objects);
  const std::vector<std::string> placed = mission.CallsStartingWith("placed:");
  ASSERT_EQ(placed.size(), 1u);
  // Skips the seven characters of "placed:" and reads the id that follows.
  const int32_t stretcherId = std::stoi(placed[0].substr(7));
  EGenericObject* placedStretcher = scene->FindGenericObject(stretcherId);
  ASSERT_NE(placedStretcher, nullptr);
  if (placedStretcher != nullptr) {
    EXPECT_NEAR(placedStretcher->mPosition.x, 1000.0f, 0.01f);
    EXPECT_NEAR(placedStretcher->mPosition.y, 500.0f, 0.01f);
    // The 50 units lie along z; x and y are still those of the pair before the split.
    EXPECT_NEAR(placedStretcher->mPosition.z, 50.0f, 0.01f);
  }
  // Splitting again does nothing: the single paramedic has no stretcher.
  EPerson* none = nullptr;
  EXPECT_FALSE(carrier->SplitStretcherTeam(&none, nullptr));
  EXPECT_EQ(none, nullptr);
}

TEST_F(PersonInjury, ACarriedPersonIsPutDownWhereItWasWhenNoFreePlaceIsFound) {
  FailingRouteFinder router;
  SetSceneRouteFinder(&router);
  struct Restore {
    // Runs on an early return as well. The guard is declared after the router, so it is destroyed
    // first and the global pointer is cleared while the router still exists.
    ~Restore() { SetSceneRouteFinder(nullptr); }
  } restore;
  PrototypeTraits squad;
  squad.role = PRT_SQUAD;
  EPerson* carrier = Make(squad, 0.0f, {300.0f, 200.0f, 0.0f});
  EPerson* patient = Civilian(0.0f, {300.0f, 200.0f, 0.0f});
  patient->AddInjury(IR_FIRE, 5000.0f, -1, true);
  // Carrying is linked from both sides: the patient has the carrier as its container, and the
  // carrier keeps the patient's id. Injuring the carrier must undo both, as checked below.
  patient->SetContainer(carrier, false);
  carrier->mLinkedID1 = patient->GetId();
  carrier->AddInjury(IR_SHOT, 5000.0f, -1, true);
  EXPECT_EQ(router.asked, 1);
  EXPECT_EQ(carrier->GetCarriedPersonID(), -1);
  EXPECT_FALSE(patient->IsInContainer());
  // The spoiled point of the failed search is not taken.
  EXPECT_FLOAT_EQ(patient->mPosition.x, 300.0f);
  EXPECT_FLOAT_EQ(patient->mPosition.y, 200.0f);
  // The patient is still injured after being put down, so its trace box must be the lying one.
  EXPECT_TRUE(patient->mTraceBoxLying);
}

}  // namespace
