// The person handle over a scene built in code with real persons and vehicles: the answers of
// empty, removed and non-person handles, the construction rules, the unit classes, the guarded
// setters, the searches around the person at their radius, the limit of a throw, the reach from a
// turntable ladder's basket, the entry into a decontamination vehicle, the gangster settings and
// the escape path's console line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/commands/person_handle.h"
#include "game/objects/object.h"
#include "game/persons/role_gangster.h"
#include "game/vehicles/function_dlk.h"
#include "tests/game/commands/handle_world.h"

namespace {

// A plain object whose approach point is fixed; it records the action type it was asked for.
class ApproachObject : public EObject {
 public:
  // The point is the same whoever asks, so the reach tests depend only on distances. It goes both
  // into out and into the return value, and direction is left unwritten.
  eng::Vec4 GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const override {
    (void)other;
    (void)direction;
    askedType = actionType;
    out = point;
    return out;
  }
  eng::Vec4 point{0.0f, 0.0f, 0.0f, 1.0f};
  // Stays -1 until the approach point is asked for; mutable because the override that records it
  // is const.
  mutable int askedType = -1;
};

// Gives the tests their scene, console and Add helpers under the suite name PersonHandle; the
// handle class under test is Person.
class PersonHandle : public handleworld::World {};

// --- Invalid handles -------------------------------------------------------------------------

struct PersonProbe {
  // Names the calls in a failure message, since one probe covers several of them.
  const char* name;
  // Takes the handle non-const, because some probes call setters to show that they refuse.
  std::function<std::string(Person&)> run;
  std::string answer;
};

// Each probe folds its answers into one string, mostly without separators: three zeros read "000",
// and std::to_string writes a floating-point -1 as "-1.000000". A new getter can join a probe by
// extending both the sum and the expected text.
std::vector<PersonProbe> PersonProbes() {
  using H = Person;
  auto num = [](double value) { return std::to_string(value); };
  return {
      {"GetUnitClass", [](H& h) { return std::to_string(h.GetUnitClass()); }, "1"},
      {"GetRoleType GetBehaviour GetInjuryState",
       [](H& h) {
         return std::to_string(h.GetRoleType()) + std::to_string(h.GetBehaviour()) +
                std::to_string(h.GetInjuryState());
       },
       "000"},
      {"GetInjuredLifeDrain GetMedicateLifeGain GetDogValue",
       [num](H& h) { return num(h.GetInjuredLifeDrain()) + num(h.GetMedicateLifeGain()) + num(h.GetDogValue()); },
       "-1.000000-1.000000-1.000000"},
      {"GetHealth GetLife GetResistance",
       [num](H& h) { return num(h.GetHealth()) + num(h.GetLife()) + num(h.GetResistance(1)); },
       "0.0000000.0000000.000000"},
      {"identifiers -1",
       [](H& h) {
         return std::to_string(h.GetUpgradeLevel()) + std::to_string(h.GetAimTarget()) +
                std::to_string(h.GetCompanionId()) + std::to_string(h.GetVehicleId()) +
                std::to_string(h.GetOpenHouseId()) + std::to_string(h.GetBasketTargetId());
       },
       "-1-1-1-1-1-1"},
      {"GetMessagePool", [](H& h) { return handleworld::Bool(h.GetMessagePool() == nullptr); }, "true"},
      {"GetHouseEntrancePosition",
       [](H& h) {
         const eng::Vec3 at = h.GetHouseEntrancePosition(true);
         // The overload with references must leave its arguments alone on an invalid handle: 7 + 8
         // + 9 stays 24, while the overload that returns a vector gives zeros.
         float x = 7, y = 8, z = 9;
         h.GetHouseEntrancePosition(false, x, y, z);
         return std::to_string(at.x + at.y + at.z) + "," + std::to_string(x + y + z);
       },
       "0.000000,24.000000"},
      {"answers false",
       [](H& h) {
         // A copy of the handle under test, so the calls that need another object get an equally
         // invalid one.
         Person self(h);
         // Farther than a valid person may throw, so an unchanged 5000 shows that LimitThrowTarget
         // did not touch it.
         eng::Vec3 far{5000, 0, 0};
         int32_t id = 42;
         // The chain stops at the first true answer, so the calls behind it run only while the
         // ones before refuse. A failure therefore tells that one call accepted, not which.
         return handleworld::Bool(h.SetResistance(1, 5) || h.HealBy(10) || h.SetOpenHouse(-1) || h.ReactTo(&self) ||
                                 h.PlaceAtEquipment(&self, true) || h.LimitThrowTarget(far) ||
                                 h.IsSquadUnitNear(1e6f) || h.FindVehicleNear(1e6f, "", id) || h.SetDogValue(1) ||
                                 h.IsOnPlayerSide() || h.HasMessagePool() || h.CanEnterDecontamination() ||
                                 h.CanReachFromBasket(&self) || h.IsContaminatedBy(0)) +
                std::to_string(id) + std::to_string(far.x);
       },
       "false425000.000000"},
      {"empty person handles",
       [](H& h) { return handleworld::Bool(h.GetCarriedPerson().IsValid() || h.GetCompanion().IsValid()); }, "false"},
  };
}

// Three ways to be invalid run through the same probes: a handle that never had an actor, one
// whose actor left the scene after the handle was made, and one whose actor is no person.
TEST_F(PersonHandle, EmptyRemovedAndNonPersonHandlesAnswerTheirDefaultsAndChangeNothing) {
  EPerson* removed = AddCivilian();
  Person removedHandle(removed);
  ASSERT_TRUE(removedHandle.IsValid());
  scene->RemoveActor(removed);
  EVehicle* vehicle = AddVehicleOfType(VT_DLK);
  // The braces matter: with parentheses this line would declare a function taking a GameObject
  // instead of a handle.
  Person onVehicle{GameObject(vehicle)};
  EXPECT_EQ(onVehicle.mPerson, nullptr);
  EXPECT_EQ(onVehicle.mId, vehicle->GetId()) << "the identifier and object are kept";
  Person empty;
  // Counted after the scene is set up, so only lines printed by the calls below are compared.
  const size_t mark = console.Lines().size();

  struct Case {
    const char* name;
    Person* handle;
  } cases[] = {{"empty", &empty}, {"removed", &removedHandle}, {"vehicle", &onVehicle}};
  for (const Case& c : cases) {
    EXPECT_FALSE(c.handle->IsValid()) << c.name;
    for (const PersonProbe& probe : PersonProbes()) EXPECT_EQ(probe.run(*c.handle), probe.answer) << c.name << ", " << probe.name;
    // On a valid person this prints an "escapepath" line, which is what gives the check for
    // silence after the loop its meaning.
    c.handle->SetEscapePath(nullptr);
    c.handle->SetInjuredLifeDrain(7.0f);
    c.handle->SetPlayerSide(true);
  }
  EXPECT_TRUE(LinesSince(mark).empty()) << "an invalid handle prints nothing";
  // The generic operations still see the vehicle through the handle's generic part.
  EXPECT_TRUE(onVehicle.GenericObject::IsValid());
}

TEST_F(PersonHandle, AHandleIsAPersonOnlyFromAValidPersonSource) {
  EPerson* person = AddCivilian();
  EVehicle* vehicle = AddVehicleOfType(VT_DLK);

  EXPECT_TRUE(Person(GenericObject(person)).IsValid());
  EXPECT_TRUE(Person(GameObject(person)).IsValid());
  EXPECT_FALSE(Person(GenericObject(vehicle)).IsValid());
  EXPECT_EQ(Person(GenericObject(vehicle)).mPerson, nullptr);
  // The cast gives the null pointer the type of a person, so the constructor for a person pointer
  // is the one tested.
  EXPECT_FALSE(Person(static_cast<EPerson*>(nullptr)).IsValid());
  EXPECT_EQ(Person(static_cast<EPerson*>(nullptr)).mId, 0);

  // SetPersonObject replaces only the person pointer: another person's pointer never makes the
  // handle valid for the actor it names.
  EPerson* other = AddCivilian({100, 0, 0});
  // The handle keeps the identifier of person through the three replacements below. It is valid
  // only while the pointer and that identifier belong to the same actor, which is why setting
  // person again repairs it.
  Person handle(person);
  handle.SetPersonObject(other);
  EXPECT_EQ(handle.mPerson, other);
  EXPECT_FALSE(handle.IsValid());
  // An object that is no person clears the pointer instead of leaving the previous person in
  // place.
  handle.SetPersonObject(vehicle);
  EXPECT_EQ(handle.mPerson, nullptr);
  handle.SetPersonObject(person);
  EXPECT_TRUE(handle.IsValid());

  // A handle copied from a person that has left is not a person any more.
  GenericObject stale(person);
  scene->RemoveActor(person);
  EXPECT_EQ(Person(stale).mPerson, nullptr);
}

// --- Unit classes ----------------------------------------------------------------------------

TEST_F(PersonHandle, TheUnitClassFollowsTheDepartmentsTestOrder) {
  // Rows carry the commands of lower-ranked classes as well, so they prove the order of the tests
  // and not just the commands. With the five other police commands present, Negotiate gives 9;
  // without it Aim gives 8; without both, GetFlashgrenade with Shoot gives 7.
  struct Row {
    const char* name;
    int department;
    std::vector<const char*> commands;
    // Splits units that have equal commands: with Extinguish and GetShears, 3999 gives class 3 and
    // 4000 gives class 4. Without GetShears, 5000 gives class 5.
    float fireResistance;
    int unitClass;
    // Only the paramedic row fills this: the same three commands give 13 with "paramedicput" and
    // 12 without it.
    std::vector<const char*> animations;
  } rows[] = {
      {"diver beats everything", 1, {"Extinguish", "GetShears", "Dive"}, 5000.0f, 6, {}},
      {"firefighter below the mask", 1, {"Extinguish", "GetShears"}, 3999.0f, 3, {}},
      {"firefighter with mask", 1, {"Extinguish", "GetShears"}, 4000.0f, 4, {}},
      {"hazmat", 1, {"Extinguish"}, 5000.0f, 5, {}},
      {"fire brigade plain", 1, {"GetShears"}, 0.0f, 1, {}},
      {"negotiator first", 2, {"Negotiate", "Aim", "GetFlashgrenade", "Shoot", "Arrest", "ScoutHouse"}, 0.0f, 9, {}},
      {"sharp shooter", 2, {"Aim", "GetFlashgrenade", "Shoot", "Arrest", "ScoutHouse"}, 0.0f, 8, {}},
      {"special forces", 2, {"GetFlashgrenade", "Shoot", "Arrest", "ScoutHouse"}, 0.0f, 7, {}},
      {"flash grenade alone is an officer", 2, {"GetFlashgrenade", "Arrest", "ScoutHouse"}, 0.0f, 11, {}},
      {"officer before scout", 2, {"Arrest", "ScoutHouse"}, 0.0f, 11, {}},
      {"scout", 2, {"ScoutHouse"}, 0.0f, 10, {}},
      {"police plain", 2, {"Shoot"}, 0.0f, 1, {}},
      {"paramedic flag first", 3, {"Heal", "CallDog", "SendDog"}, 0.0f, 13, {"paramedicput"}},
      {"doctor", 3, {"Heal", "CallDog", "SendDog"}, 0.0f, 12, {}},
      {"dog leader", 3, {"CallDog", "SendDog"}, 0.0f, 14, {}},
      {"one dog command", 3, {"CallDog"}, 0.0f, 1, {}},
      {"engineer", 4, {"Repair", "Use"}, 0.0f, 2, {}},
      {"repair alone", 4, {"Repair"}, 0.0f, 1, {}},
      {"squad type 0", 0, {"Extinguish", "Heal", "Repair", "Use"}, 0.0f, 1, {}},
  };
  for (const Row& row : rows) {
    // A new person for each row, so commands and animations of one row cannot leak into the next.
    EPerson* person = AddSquad(row.department, row.commands, {}, row.animations);
    person->mResistance[IR_FIRE] = row.fireResistance;
    EXPECT_EQ(Person(person).GetUnitClass(), row.unitClass) << row.name;
  }
  EXPECT_EQ(Person(AddCivilian()).GetUnitClass(), 0);
  Person onVehicle{GameObject(AddVehicleOfType(VT_DLK))};
  // A handle that is no person answers 1, the same as a squad member without a matching command,
  // whereas a civilian answers 0. A caller who has to tell these apart must ask IsValid first.
  EXPECT_EQ(onVehicle.GetUnitClass(), 1);
  EXPECT_EQ(onVehicle.GetRoleType(), 0);
}

// --- Guarded values --------------------------------------------------------------------------

TEST_F(PersonHandle, SettersKeepTheirValuesInRangeAndOutOfRangeIndicesTouchNothing) {
  EPerson* person = AddCivilian();
  Person handle(person);
  // Negative values and NaN are both stored as 0. NaN needs its own row because every ordered
  // comparison with it is false, so a plain test for less than zero would let it through.
  struct Row {
    float given;
    float stored;
  } rows[] = {{-5.0f, 0.0f}, {0.0f, 0.0f}, {3.5f, 3.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const Row& row : rows) {
    handle.SetInjuredLifeDrain(row.given);
    handle.SetMedicateLifeGain(row.given);
    EXPECT_EQ(person->mInjuredLifeDrain, row.stored) << row.given;
    EXPECT_EQ(handle.GetMedicateLifeGain(), row.stored) << row.given;
  }

  EXPECT_EQ(person->mAnimalCounter, 0);
  // A removal without a matching AddProtection must not take the counter below zero, or the next
  // protection would be cancelled in advance. Two additions and one removal then leave 1.
  handle.RemoveProtection();
  EXPECT_EQ(person->mAnimalCounter, 0);
  handle.AddProtection();
  handle.AddProtection();
  handle.RemoveProtection();
  EXPECT_EQ(person->mAnimalCounter, 1);

  handle.SetPlayerSide(false);
  EXPECT_EQ(person->mReactionMode, 2);
  EXPECT_FALSE(handle.IsOnPlayerSide());
  handle.SetPlayerSide(true);
  EXPECT_EQ(person->mReactionMode, 1);
  EXPECT_TRUE(handle.IsOnPlayerSide());

  // Every slot gets its own value, so a write that strays into a neighbouring slot shows up in the
  // comparison after the refused calls.
  for (int index = 0; index < EPerson::kResistanceCount; ++index) person->mResistance[index] = 10.0f + index;
  // The index just below the range, the first one past it (7 is still accepted further down) and
  // one far outside.
  for (int index : {-1, 8, 1000}) {
    EXPECT_EQ(handle.GetResistance(index), 0.0f) << index;
    EXPECT_FALSE(handle.SetResistance(index, 99.0f)) << index;
  }
  for (int index = 0; index < EPerson::kResistanceCount; ++index) EXPECT_EQ(person->mResistance[index], 10.0f + index);
  EXPECT_TRUE(handle.SetResistance(7, 1.0f));
  EXPECT_EQ(handle.GetResistance(7), 1.0f);

  person->mContaminated[2] = true;
  EXPECT_TRUE(handle.IsContaminatedBy(2));
  EXPECT_FALSE(handle.IsContaminatedBy(3));
  EXPECT_FALSE(handle.IsContaminatedBy(-1));

  // The whole name is compared without regard to case, so "victim2" does not count. The vehicle
  // search differs here: it accepts a matching beginning.
  for (const char16_t* name : {u"VICTIM", u"victim", u"Victim"}) {
    person->SetName(name);
    EXPECT_TRUE(handle.IsNamedVictim());
  }
  person->SetName(u"victim2");
  EXPECT_FALSE(handle.IsNamedVictim());

  // Genders 1 to 3 come through unchanged; 0, 4 and -1 are all answered as 0.
  for (int gender : {0, 1, 2, 3, 4, -1}) {
    personworld::PrototypeTraits traits;
    traits.gender = gender;
    EXPECT_EQ(Person(AddPersonOf(traits)).GetGender(), gender >= 1 && gender <= 3 ? gender : 0) << gender;
  }
}

// --- Searches and throwing -------------------------------------------------------------------

TEST_F(PersonHandle, SearchesTakeSquadMembersStrictlyInsideAndVehiclesAtTheRadius) {
  EPerson* self = AddCivilian();
  Person handle(self);
  constexpr float r = 500.0f;
  // Placed exactly 500 away: a person must be nearer than the radius, so 500 finds nobody and 501
  // finds this one. Vehicles already count at exactly 500, as the ladder below shows.
  EPerson* member = AddSquad(2, {"Arrest"}, {r, 0, 0});
  EXPECT_FALSE(handle.IsSquadUnitNear(r)) << "a member exactly at the radius";
  EXPECT_FALSE(handle.IsPoliceUnitNear(r));
  EXPECT_TRUE(handle.IsSquadUnitNear(r + 1.0f));
  EXPECT_TRUE(handle.IsPoliceUnitNear(r + 1.0f));
  // Injury and water are switched on one at a time and undone, so each is shown to exclude the
  // member by itself.
  member->mInjuryState = 1;
  EXPECT_FALSE(handle.IsSquadUnitNear(r + 1.0f)) << "an injured member";
  member->mInjuryState = 0;
  member->SetInWater(true);
  EXPECT_FALSE(handle.IsSquadUnitNear(r + 1.0f)) << "a member in water";
  member->SetInWater(false);
  EPerson* medic = AddSquad(3, {"Heal"}, {0, r - 100.0f, 0});
  // Takes the police member out, so that only the medic 400 away can answer; it counts as a squad
  // unit but not as a police unit.
  member->mInjuryState = 1;
  EXPECT_TRUE(handle.IsSquadUnitNear(r));
  EXPECT_FALSE(handle.IsPoliceUnitNear(r)) << "a member without a police command";
  // With both persons injured, the squad and police searches below can be satisfied by vehicles
  // alone.
  medic->mInjuryState = 1;

  EVehicle* taxi = AddVehicleOfType(VT_TAXI, {0, -r, 0}, u"Taxi01");
  EXPECT_FALSE(handle.IsSquadUnitNear(r)) << "a civil vehicle";
  EXPECT_FALSE(handle.IsSquadVehicleNear(r));
  // A value no search would leave by accident: a hit overwrites it with the vehicle's identifier,
  // and a failed search must leave the caller's variable as it was.
  int32_t id = -7;
  EXPECT_TRUE(handle.FindVehicleNear(r, "tAx", id)) << "the name's beginning, case ignored";
  EXPECT_EQ(id, taxi->GetId());
  id = -7;
  // The searched text is longer than the name "Taxi01", so it cannot be its beginning. A null text
  // is refused too, rather than matching any vehicle.
  EXPECT_FALSE(handle.FindVehicleNear(r, "taxi01x", id));
  EXPECT_FALSE(handle.FindVehicleNear(r, nullptr, id));
  EXPECT_EQ(id, -7);

  EVehicle* ladder = AddVehicleOfType(VT_DLK, {-r, 0, 0});
  EXPECT_TRUE(handle.IsSquadUnitNear(r)) << "a squad vehicle exactly at the radius";
  EXPECT_TRUE(handle.IsSquadVehicleNear(r));
  EXPECT_FALSE(handle.IsSquadVehicleNear(r - 1.0f));
  EXPECT_FALSE(handle.IsPoliceUnitNear(r)) << "a fire engine is no police unit";
  ladder->mWreck = true;
  EXPECT_FALSE(handle.IsSquadVehicleNear(r)) << "a wreck";
  // Each vehicle is removed again before the next type is tried, so a hit can only come from the
  // type of the current round.
  for (int32_t type : {14, 19, 300}) {
    EVehicle* police = AddVehicleOfType(type, {0, r, 0});
    EXPECT_TRUE(handle.IsPoliceUnitNear(r)) << type;
    scene->RemoveActor(police);
  }
  // The searches above ended both with and without a hit, and neither way may leave the list
  // marked as in use.
  EXPECT_FALSE(scene->mGrid.mResultsInUse) << "the grid's list is released";
}

TEST_F(PersonHandle, AThrowFartherThanTheLimitIsPulledBackTowardsThePerson) {
  Person handle(AddCivilian({100, 200, 0}));
  // 1299 from the person is still within the limit, so the call answers false and the target keeps
  // its exact value.
  eng::Vec3 near{100 + 1299.0f, 200, 0};
  EXPECT_FALSE(handle.LimitThrowTarget(near));
  EXPECT_EQ(near.x, 1399.0f);
  // From 1300 on, the target moves 950 back along the line to the person: 1300 becomes 350 and
  // 3000 becomes 2050. The distance is shortened by a fixed amount, not cut to the limit.
  eng::Vec3 far{100 + 1300.0f, 200, 0};
  EXPECT_TRUE(handle.LimitThrowTarget(far));
  EXPECT_FLOAT_EQ(far.x, 100 + 350.0f);
  EXPECT_FLOAT_EQ(far.y, 200.0f);
  float x = 100, y = 200 + 3000.0f, z = 0;
  EXPECT_TRUE(handle.LimitThrowTarget(x, y, z));
  EXPECT_FLOAT_EQ(y, 200 + 2050.0f);
  EXPECT_FLOAT_EQ(x, 100.0f);
}

// --- The basket ------------------------------------------------------------------------------

TEST_F(PersonHandle, TheBasketReachesTheNearRangeHighUpAndTheMiddleRangeBelow) {
  EVehicle* vehicle = AddVehicleOfType(VT_DLK);
  auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction());
  ASSERT_NE(ladder, nullptr);
  // The basket is put in by hand at a height of 900 above the origin; the heights and ground
  // distances in the table are relative to it.
  ladder->mParts[EVehicleFunctionDLK::kBasket] = std::make_unique<EObject>();
  ladder->mParts[EVehicleFunctionDLK::kBasket]->mPosition = {0, 0, 900};
  EPerson* person = AddSquad(1, {"Extinguish"});
  Person handle(person);
  auto* target = static_cast<ApproachObject*>(scene->AddActor(new ApproachObject(), false));
  GenericObject targetHandle(target);

  // Reach has two conditions before any distance counts: the person must be in the vehicle, and
  // the ladder must be raised. They are met one after the other to show each refusal.
  EXPECT_FALSE(handle.CanReachFromBasket(&targetHandle)) << "not in the vehicle";
  person->SetVehicleId(vehicle->GetId());
  EXPECT_FALSE(handle.CanReachFromBasket(&targetHandle)) << "the basket is down";
  ladder->mRaised = true;

  // The target's height chooses the range. At 151, which is 749 below the basket, ground distances
  // from 100 to 1400 are reached. At 150, which is 750 below, 350 and 850 are reached but 100 and
  // 851 are not. The rows sit on both sides of these edges.
  struct Row {
    float height;
    float ground;
    bool reached;
  } rows[] = {{151, 99, false},  {151, 100, true},  {151, 350, true},   {151, 850, true},  {151, 851, true},
              {151, 1400, true}, {151, 1401, false}, {150, 99, false},   {150, 100, false}, {150, 350, true},
              {150, 850, true},  {150, 851, false},  {150, 1400, false}, {150, 1401, false}};
  for (const Row& row : rows) {
    target->point = {row.ground, 0.0f, row.height, 1.0f};
    EXPECT_EQ(handle.CanReachFromBasket(&targetHandle), row.reached) << row.height << " up, " << row.ground;
  }
  // The distance is taken to the approach point the target answers for this action type, not to
  // the object's own position, which the test never sets.
  EXPECT_EQ(target->askedType, 8);
  // With its turntable the ladder measures from there, not from the swung-out basket.
  ladder->mParts[EVehicleFunctionDLK::kBase] = std::make_unique<EObject>();
  ladder->mParts[EVehicleFunctionDLK::kBase]->mPosition = {-600, 0, 200};
  target->point = {200.0f, 0.0f, 0.0f, 1.0f};  // 800 from the turntable, 200 from the basket
  EXPECT_TRUE(handle.CanReachFromBasket(&targetHandle));
  // At height 0 the narrower range applies, ending at 850, so 1200 is refused while 600 from the
  // basket would have been accepted. This is the case that tells the two starting points apart.
  target->point = {600.0f, 0.0f, 0.0f, 1.0f};  // 1200 from the turntable, 600 from the basket
  EXPECT_FALSE(handle.CanReachFromBasket(&targetHandle));
  ladder->mParts[EVehicleFunctionDLK::kBase].reset();

  // A basket that already has a target skips the distance test: 5000 lies beyond both ranges and
  // is still reached. A null target is refused all the same.
  ladder->mTargetId = target->GetId();
  target->point = {5000.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(handle.CanReachFromBasket(&targetHandle)) << "a basket with a target";
  EXPECT_EQ(handle.GetBasketTargetId(), target->GetId());
  EXPECT_TRUE(handle.IsBasketAt(&targetHandle));
  EXPECT_FALSE(handle.CanReachFromBasket(nullptr));

  // Another vehicle type has no basket.
  vehicle->SetFunctionType(VT_TAXI);
  // The person's vehicle identifier is unchanged, so these defaults come from the vehicle's new
  // type and not from a person who has got out.
  EXPECT_FALSE(handle.IsBasketRaised());
  EXPECT_EQ(handle.GetBasketTargetId(), -1);
}

// --- Decontamination -------------------------------------------------------------------------

TEST_F(PersonHandle, DecontaminationTakesHoseUnitsOnlyWhenContaminatedAndAloneAndCompanionsOnlyContaminated) {
  struct Row {
    const char* name;
    bool hoseUnit;
    // Index into mContaminated: 0 atomic, 1 chemical, 2 biological, as the row names use them.
    // Biological contamination alone opens the way neither for a hose unit nor for a companion.
    int ownKind;        // -1 none
    bool carrying;
    int companionKind;  // -2 no companion, -1 a clean one, 3 a companion that has left
    bool enters;
  } rows[] = {
      {"plain unit", false, -1, false, -2, true},
      {"hose unit, clean", true, -1, false, -2, false},
      {"hose unit, biological only", true, 2, false, -2, false},
      {"hose unit, atomic", true, 0, false, -2, true},
      {"hose unit, chemical, carrying", true, 1, true, -2, false},
      {"hose unit, chemical, with companion", true, 1, false, 1, false},
      {"companion chemical", false, -1, false, 1, true},
      {"companion biological", false, -1, false, 2, false},
      {"companion clean", false, -1, false, -1, false},
      {"companion gone", false, -1, false, 3, false},
  };
  for (const Row& row : rows) {
    // Both branches name the vector type because the conditional operator cannot take bare brace
    // lists.
    EPerson* unit = AddSquad(1, row.hoseUnit ? std::vector<const char*>{"AttachFireHose"} : std::vector<const char*>{});
    if (row.ownKind >= 0) unit->mContaminated[row.ownKind] = true;
    if (row.carrying) unit->mLinkedID1 = AddCivilian({50, 0, 0})->GetId();
    if (row.companionKind != -2) {
      EPerson* companion = AddCivilian({0, 50, 0});
      unit->mCompanionID = companion->GetId();
      // Only 0 to 2 are contamination kinds; -1 and 3 are markers of this table and must not be
      // used as an index.
      if (row.companionKind >= 0 && row.companionKind <= 2) companion->mContaminated[row.companionKind] = true;
      // Removed after its identifier was stored, so the unit still names a companion who cannot be
      // found. That refuses the entry, unlike having no companion at all.
      if (row.companionKind == 3) scene->RemoveActor(companion);
    }
    EXPECT_EQ(Person(unit).CanEnterDecontamination(), row.enters) << row.name;
  }
}

// --- Gangsters and paths ---------------------------------------------------------------------

TEST_F(PersonHandle, GangsterSettingsReachOnlyGangstersAndTheTargetComesOnlyFromAValidHandle) {
  personworld::PrototypeTraits traits;
  traits.role = PRT_GANGSTER;
  EPerson* gangster = AddPersonOf(traits);
  auto* role = dynamic_cast<PersonRoleGangster*>(gangster->GetRole());
  ASSERT_NE(role, nullptr);
  Person handle(gangster);
  // The frequency is given as a float and stored as an integer with the fraction cut off towards
  // zero: 2.9 becomes 2 and -2.9 becomes -2, not -3.
  struct Row {
    float given;
    int32_t stored;
  } rows[] = {{2.9f, 2}, {-2.9f, -2}, {1500.0f, 1500}};
  for (const Row& row : rows) {
    handle.SetShootFrequency(row.given);
    EXPECT_EQ(role->mShootFreq, row.stored) << row.given;
  }
  handle.SetSightAngle(90.0f);
  handle.SetCivilsFlee(false);
  handle.SetAttackNegotiators(true);
  handle.SetThrowValue(12.5f);
  EXPECT_EQ(role->mSightAngle, 90.0f);
  EXPECT_EQ(role->mCivilsFlee, 0);
  EXPECT_EQ(role->mAttackNegotiators, 1);
  // The throw value ends up in the role's stone waiting time, as a float and without rounding.
  EXPECT_EQ(role->mStoneWaitTime, 12.5f);

  EPerson* victim = AddCivilian({300, 0, 0});
  Person victimHandle(victim);
  GameObject stale(AddCivilian({400, 0, 0}));
  scene->RemoveActor(stale.mObject);
  // Tried before the valid target, while the role still holds -1; afterwards an ignored call could
  // not be told from one that cleared the target.
  handle.SetGangsterTarget(&stale);
  EXPECT_EQ(role->mTargetId, -1);
  handle.SetGangsterTarget(&victimHandle);
  EXPECT_EQ(role->mTargetId, victim->GetId());

  // A civilian takes none of it.
  Person civilian(victim);
  // The setters find no gangster role here and must neither fail nor turn the person into a
  // gangster.
  civilian.SetShootFrequency(9.0f);
  civilian.SetGangsterTarget(&handle);
  EXPECT_EQ(victim->GetRoleType(), PRT_CIVILIAN);
  EXPECT_FALSE(civilian.CanSee(gangster->GetId()));
}

TEST_F(PersonHandle, TheEscapePathPrintsItsNameOrNone) {
  EPerson* person = AddCivilian();
  Person handle(person);
  const size_t mark = console.Lines().size();
  handle.SetEscapePath("Exit");
  // A null name is a valid request on a living handle: it clears the path set just before and
  // prints "(none)" in place of a name.
  handle.SetEscapePath(nullptr);
  EXPECT_EQ(LinesSince(mark), (std::vector<std::string>{"escapepath Exit", "escapepath (none)"}));
  EXPECT_TRUE(person->mEscapePath.IsEmpty());
  handle.SetStandardPath("Walk");
  // The path is kept as wide text, so it is narrowed before it is compared.
  EXPECT_EQ(person->mStandardPath.ToNarrow(), BLString("Walk"));

  // Naming a pool also switches the default pool off, and UseDefaultMessagePool switches it on
  // again, so the flag and the name have to change together.
  handle.SetMessagePool("gossip");
  EXPECT_FALSE(person->mUseDefaultMessagePool);
  EXPECT_STREQ(handle.GetMessagePool(), "gossip");
  EXPECT_TRUE(handle.HasMessagePool());
  handle.UseDefaultMessagePool();
  EXPECT_TRUE(person->mUseDefaultMessagePool);
  EXPECT_STREQ(handle.GetMessagePool(), "");
}

}  // namespace
