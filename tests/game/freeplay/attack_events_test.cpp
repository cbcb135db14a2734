// The attacking kinds on a scene built in code under the freeplay controller: the victims a
// rowdy or a dog may take, the rowdy's attack and its ends, the arsonist's fire check, the rabid
// dog's end, the hydrophobia dogs' radius and distinct victims, the savage dogs' placeholder
// groups, pack size and target codes, the wolf-attack push's refusals and the kinds' records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/animal_actions.h"
#include "game/actions/become_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/events/attack_events.h"
#include "game/freeplay/events/epidemic_events.h"
#include "game/freeplay/events/epidemic_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/pending_kind.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "tests/game/freeplay/crime_scene.h"

namespace {

// Scene fixture for the attacking kinds. A test places persons, loads a kind through the helpers,
// starts it with Fire, then changes injuries, links or countdowns by hand and steps the kind with
// Update. Table tests call TearDown and SetUp themselves at the start of a row, so a row begins
// with a new scene and no persons from the row before.
class AttackScene : public fptest::CrimeScene {
 protected:
  // The base scene has to stand before the observer types are registered. Because table tests run
  // this again for their rows, registration happens repeatedly within one process and has to bear
  // that.
  void SetUp() override {
    fptest::CrimeScene::SetUp();
    fpattack::RegisterAttackObservers();
    // A fixed seed restarts the generator for each scene, so what is drawn from it repeats from
    // run to run.
    BLSeedRand15(7);
  }
  // A person of the named prototype and gender standing at (x, y), filed in the scene grid.
  PersonPrototype* Model(const char16_t* name, int32_t gender) {
    // The key is the name followed by the gender as one digit, so "Civil Man 01" with gender 2
    // becomes "Civil Man 012". This works for genders 0 to 9.
    const std::u16string key = std::u16string(name) + char16_t(u'0' + gender);
    auto& slot = models[key];
    // Indexing the map makes an empty slot on the first request. Later persons of the same name
    // and gender share the prototype, which the map owns and the persons use by raw pointer.
    if (slot == nullptr) {
      slot = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(name), BLWString(key.c_str()));
      slot->mGender = gender;
    }
    return slot.get();
  }
  // Makes a person and gives him a body box 20 units wide and 180 high around (x, y). At (600, 0)
  // the box runs from (590, -10, 0) to (610, 10, 180).
  EPerson* Walker(int32_t role, const char16_t* model, int32_t gender, float x, float y) {
    EPerson* person = Person(role, Model(model, gender), x, y);
    // The person leaves the grid before his box changes and is filed again afterwards, so the grid
    // takes him in with the final box. Keep this order when the box is changed elsewhere.
    scene->mGrid.RemoveObject(person, true);
    person->SetBox({x - 10, y - 10, 0}, {x + 10, y + 10, 180});
    scene->mGrid.AddObject(person);
    return person;
  }
  EPerson* Man(float x, float y, int32_t gender = 0) { return Walker(PRT_CIVILIAN, u"Civil Man 01", gender, x, y); }
  EPerson* Dog(float x, float y) { return Walker(PRT_ANIMAL, u"Dog 01", 3, x, y); }
  // A placeholder is an ordinary dog that a kind recognises by its name. The kinds collect
  // placeholders in Init, so it has to be made before Hydrophobia() or Savage() is called.
  EPerson* Placeholder(const char16_t* name, float x, float y) {
    EPerson* dog = Dog(x, y);
    dog->SetName(BLWString(name));
    return dog;
  }
  // The controller's object of the kind (its roster's, which the observers and the other kinds
  // reach), else one of the test's own, with the keys read and prepared for the map.
  template <class Kind>
  Kind& Loaded(const std::string& keys) {
    // The probe serves to ask the type for its name, which is then looked up in the controller's
    // roster.
    Kind probe;
    // The cast gives null both when the roster has no such kind and when the entry is of another
    // class; either way the test's own object is used.
    auto* listed = dynamic_cast<Kind*>(controller->FindEventByType(probe.GetTypeName().ToNarrow().GetText()));
    Kind& kind = listed != nullptr ? *listed : Own<Kind>();
    // The three keys common to the kinds are put in front, so callers pass just their own. The
    // text is widened character by character below, which is right for plain ASCII only.
    const std::string text =
        "<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>" + keys + "</k>";
    // EXPECT and not ASSERT, because a fatal assertion cannot return from a function with a
    // result. After a failed load the test goes on with the kind as it is.
    EXPECT_TRUE(kind.LoadParameters(Parse(std::u16string(text.begin(), text.end())), true));
    // Init comes after the keys are read and after the persons are placed, since it looks for the
    // placeholders on the map.
    kind.Init();
    return kind;
  }
  // Distances in the keys are metres and the kinds hold them in units, 50 to the metre:
  // MaxDistance 50 becomes 2500, an AttackRadius of 10 becomes 500 and one of 5 becomes 250.
  EFPRowdy& Rowdy() { return Loaded<EFPRowdy>("<MaxDistance value=\"50\"/><Resistance value=\"3\"/>"); }
  EFPArsonist& Arsonist() { return Loaded<EFPArsonist>("<MaxDistance value=\"50\"/><TimeToNextArson value=\"45\"/>"); }
  EFPRabidDog& Rabid() { return Loaded<EFPRabidDog>("<MaxDistance value=\"50\"/><Resistance value=\"100\"/>"); }
  EFPHydrophobia& Hydrophobia() {
    return Loaded<EFPHydrophobia>("<CountSpawnDogs value=\"2\"/><AttackRadius value=\"10\"/><MapType value=\"1\"/>");
  }
  EFPSavageDogs& Savage() { return Loaded<EFPSavageDogs>("<AttackRadius value=\"5\"/>"); }
  // Starts the kind with no place or object suggested. The result is 0 when nothing started, 1
  // when the incident started hidden and waits to be announced, and 2 when it is active at once.
  static int32_t Fire(EFreeplayEvent& kind) {
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    return kind.Trigger(place, object, false);
  }
  // Does by hand what an observer does at the first blow or bite: a hidden start becomes an active
  // event. The assertion inside returns from this helper alone, so the calling test still runs on
  // after a failure.
  void Announce(EFreeplayEvent& kind, EGenericObject& at) {
    controller->AnnounceEvent(kind, eng::Point(at.mPosition), &at);
    ASSERT_TRUE(kind.IsActive());
  }
  // Makes the controller count the map again at once. Call it after injuries or fires were changed
  // by hand and before a kind decides by those counts, as the savage dogs' start and the
  // arsonist's end do.
  void Statistics() {
    controller->ForceStatistics();
    controller->UpdateStatistics();
  }
  // Writes the state directly, without any damage being dealt: 1 is injured and 3, in Die, is
  // dead. The tag makes the person one of the event's, which is how the kind knows whom to wait
  // for or to remove.
  static void Injure(EPerson& person, int32_t tag) {
    person.mInjuryState = 1;
    person.mEventType = tag;
  }
  static void Die(EPerson& person, int32_t tag) {
    person.mInjuryState = 3;
    person.mEventType = tag;
  }
  void Remove(EPerson* person) { scene->RemoveActor(person); }

  // Keeps the prototypes across the TearDown and SetUp pairs within one test, so later rows of a
  // table reuse them.
  std::map<std::u16string, std::unique_ptr<PersonPrototype>> models;
};

// Checks the limits of the victim search for the rowdy and the rabid dog with the same rows: both
// have a distance of 50 m, so both have to accept or refuse the same person.
TEST_F(AttackScene, VictimsAreUninjuredGrownCiviliansWithinTheDistanceMetresIncluded) {
  struct Case {
    const char* what;
    int32_t role;
    int32_t gender;
    bool injured;
    float meters;
    bool taken;
  };
  const Case cases[] = {
      {"a man at 49 m", PRT_CIVILIAN, 0, false, 49.0f, true},
      {"a woman at 50 m (the distance itself)", PRT_CIVILIAN, 1, false, 50.0f, true},
      {"a man at 51 m", PRT_CIVILIAN, 0, false, 51.0f, false},
      {"a kid", PRT_CIVILIAN, 2, false, 10.0f, false},
      {"gender 3", PRT_CIVILIAN, 3, false, 10.0f, false},
      {"an injured man", PRT_CIVILIAN, 0, true, 10.0f, false},
      {"a gangster", PRT_GANGSTER, 0, false, 10.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already called SetUp before the first row, so the row tears that scene
    // down first. The last row's scene is left for the framework's own TearDown.
    TearDown();
    SetUp();
    EFPRowdy& rowdyKind = Rowdy();
    EFPRabidDog& dogKind = Rabid();
    ASSERT_FLOAT_EQ(rowdyKind.GetMaxDistance(), 2500.0f) << "50 m";
    EPerson* rowdy = Man(0, 0);
    EPerson* dog = Dog(0, 100);
    // The row's metres become units on the x axis: 49 m is 2450, 50 m is 2500 and 51 m is 2550,
    // against a limit of 2500 that counts as within reach.
    EPerson* victim = Walker(c.role, u"Civil Man 01", c.gender, c.meters * 50.0f, 0);
    // With y at exactly 0 the distance to the rowdy is the x offset alone, which matters for the
    // row that stands on the limit.
    victim->mPosition.y = 0.0f;
    if (c.injured) victim->mInjuryState = 1;
    EXPECT_EQ(rowdyKind.FindVictim(*rowdy), c.taken ? victim : nullptr);
    // The dog stands at the rowdy's place, who has gone.
    dog->mPosition = rowdy->mPosition;
    // The rowdy has to go before the dog looks around. He is an uninjured grown civilian at
    // distance 0 and would be a valid victim himself.
    Remove(rowdy);
    EXPECT_EQ(dogKind.FindVictim(*dog, dogKind.GetMaxDistance()), c.taken ? victim : nullptr);
    EXPECT_EQ(Fire(dogKind), c.taken ? 1 : 0) << "a dog without a victim is no rabid dog";
  }
}

// Two men 600 units, or 12 m, apart are enough for a start. The order matters: with one man on the
// map there is a possible rowdy but nobody for him to beat, and the start is refused.
TEST_F(AttackScene, RowdyStartsHiddenFightingAVictimWhoStandsStill) {
  EFPRowdy& kind = Rowdy();
  EXPECT_EQ(Fire(kind), 0) << "nobody on the map";
  EPerson* rowdy = Man(0, 0);
  EXPECT_EQ(Fire(kind), 0) << "nobody to beat up";
  EPerson* victim = Man(600, 0);
  // The path's name is what the victim is given as his way to flee, checked below through
  // mEscapePath.
  Path("escapepath_south", 800, 0, 800, -2000);
  ASSERT_EQ(Fire(kind), 1);
  EXPECT_FALSE(kind.IsActive()) << "its observer announces it at the first blow";
  EXPECT_GE(kind.GetEventId(), 0);
  // Either may be the rowdy: each has the other within reach.
  EPerson* culprit = kind.GetRowdyId() == rowdy->GetId() ? rowdy : victim;
  EPerson* beaten = culprit == rowdy ? victim : rowdy;
  EXPECT_EQ(kind.GetVictimId(), beaten->GetId());
  EXPECT_TRUE(culprit->HasAction(EActionBecomeGangster::kClassName));
  EXPECT_TRUE(culprit->HasAction(EActionFightPerson::kClassName));
  // The value is the Resistance key of Rowdy(). That it equals the index is chance: the rabid
  // dog's key of 100 goes into the same slot 3.
  EXPECT_FLOAT_EQ(culprit->mResistance[3], 3.0f);
  EXPECT_EQ(culprit->mEventType, -1) << "the rowdy himself is not tagged";
  EXPECT_TRUE(beaten->mKeepPlace);
  EXPECT_EQ(beaten->mEscapePath, BLWString(u"escapepath_south"));
  EXPECT_NE(controller->GetObservers().FindByType(fpattack::kRowdyObserverType), nullptr);
  // Both men still stand there, so it is the running incident, though not yet announced, that
  // refuses the second start.
  EXPECT_EQ(Fire(kind), 0) << "one rowdy at a time";
}

// Follows two ways out. With the rowdy gone and nobody left injured the event is solved; after a
// death a countdown runs and its end loses the event, whether or not all its persons can be taken
// away.
TEST_F(AttackScene, RowdyEndsSolvedOnceGoneAndNobodyInjuredLostAfterADeath) {
  struct Case {
    const char* what;
    bool rowdyGone;
    bool victimDead;  // else injured
    bool linkedTagged;  // a person of the event that cannot be removed
  };
  const Case cases[] = {
      {"taken away, a victim lying injured", true, false, false},
      {"still there, a victim dead", false, true, false},
      {"a victim dead, a tagged person held by the police", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EFPRowdy& kind = Rowdy();
    EPerson* a = Man(0, 0);
    Man(600, 0);
    ASSERT_EQ(Fire(kind), 1);
    // The kind chooses which of the two men is the rowdy, so both are looked up by the ids it
    // reports and not by the order in which they were made.
    auto* rowdy = dynamic_cast<EPerson*>(scene->FindPerson(kind.GetRowdyId()));
    auto* victim = dynamic_cast<EPerson*>(scene->FindPerson(kind.GetVictimId()));
    ASSERT_NE(rowdy, nullptr);
    ASSERT_NE(victim, nullptr);
    (void)a;
    Announce(kind, *rowdy);
    const int32_t tag = kind.GetEventId();
    if (c.victimDead) {
      Die(*victim, tag);
    } else {
      Injure(*victim, tag);
    }
    EPerson* held = nullptr;
    if (c.linkedTagged) {
      held = Man(-2000, -2000);
      held->mEventType = tag;
      // A linked person cannot be removed. Tagging him as well makes him one of the event's
      // persons that the end has to leave standing.
      held->mLinked = true;
    }
    if (c.rowdyGone) Remove(rowdy);
    // In the rows with a death this update starts the countdown; in the other row it shows that an
    // injured victim keeps the event open although the rowdy is gone.
    kind.Update();
    if (!c.victimDead) {
      EXPECT_TRUE(kind.IsActive()) << "the injured victim is still cared for";
      Remove(victim);
      kind.Update();
      EXPECT_FALSE(kind.IsActive());
      EXPECT_TRUE(controller->GetLastEnd(kind).success);
      EXPECT_EQ(kind.GetRowdyId(), -1);
      continue;
    }
    EXPECT_TRUE(kind.IsActive());
    // The default wait is 300 s, and nine tenths of it give the 270 s.
    EXPECT_FLOAT_EQ(kind.GetCountdown(), 0.9f * EDestructionMarker::Parameters().waitMin) << "270 s by default";
    // Puts the countdown at its end in place of stepping through 270 s of updates; the next Update
    // then closes the event as lost.
    kind.SetCountdown(0.0f);
    kind.Update();
    EXPECT_FALSE(kind.IsActive());
    EXPECT_FALSE(controller->GetLastEnd(kind).success);
    if (c.linkedTagged) {
      // Asks that not both carry the removal action. The line after it settles that the held one
      // does not, and whether the victim has it is left open in this row.
      EXPECT_FALSE(victim->HasAction(EActionDeleteOwner::kClassName) && held->HasAction(EActionDeleteOwner::kClassName))
          << "the held person stays";
      EXPECT_FALSE(held->HasAction(EActionDeleteOwner::kClassName));
    } else {
      EXPECT_TRUE(victim->HasAction(EActionDeleteOwner::kClassName)) << "the event's persons go";
    }
  }
}

// The arsonist is removed in each row, so the outcome hangs on his fire alone: burning keeps the
// event open, and once it is out the energy left decides between solved and lost.
TEST_F(AttackScene, ArsonistIsSolvedOnlyOnceHisFiresAreOutAndAnObjectSurvived) {
  struct Case {
    const char* what;
    bool burning;
    float energyLeft;
    bool ends;
    bool success;
  };
  const Case cases[] = {
      {"a fire still burns", true, 0.5f, false, false},
      {"out, the house damaged but standing", false, 0.5f, true, true},
      {"out, the house burnt down", false, 0.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EFPArsonist& kind = Arsonist();
    EPerson* arsonist = Man(0, 0);
    ASSERT_EQ(Fire(kind), 1);
    EXPECT_EQ(kind.GetArsonistId(), arsonist->GetId());
    // Unlike the rowdy and the rabid dog, who keep -1, the arsonist carries the event's tag from
    // the start.
    EXPECT_EQ(arsonist->mEventType, kind.GetEventId());
    EXPECT_NE(controller->GetObservers().FindByType(fpattack::kArsonistObserverType), nullptr);
    auto* house = static_cast<EHouse*>(scene->AddActor(new EHouse(), false));
    house->mPosition = {500, 0, 0};
    auto* fire = new EFireObject(eng::Vec4{500, 0, 20, 1}, 20.0f, 60.0f, "Standard");
    scene->AddActor(fire, true);
    // House and fire are joined in both directions, the fire to its owner and the house to its
    // list of fires, so the fire can be reached from either side.
    fire->mOwner = house;
    house->mFireObjects.push_back(fire);
    fire->Ignite();
    // The tag ties the fire to this event. Without it the fire would not count as one of the
    // arsonist's.
    fire->mEventId = kind.GetEventId();
    Announce(kind, *arsonist);
    Remove(arsonist);
    if (!c.burning) {
      fire->Extinguish();
      // The energy is written after Extinguish, so that the row's value is the one the check
      // reads: 0.5 leaves the house standing and the event solved, 0.0 means burnt down and lost.
      fire->mEnergy = c.energyLeft;
    }
    // The fires have to be counted anew before Update, which would otherwise decide by the state
    // before the fire was lit or put out.
    Statistics();
    kind.Update();
    EXPECT_EQ(kind.IsActive(), !c.ends);
    if (c.ends) {
      EXPECT_EQ(controller->GetLastEnd(kind).success, c.success);
      EXPECT_EQ(kind.GetArsonistId(), -1);
    }
  }
}

// A dead victim starts the countdown. At its end the rabid dog's event, unlike the rowdy's, does
// not close while one of its persons is linked; it stays active and tries again at the next
// update.
TEST_F(AttackScene, RabidDogHealthyAtTheCountdownsEndIsKilledAndTheEventLostRetriedWhileAPersonStays) {
  EFPRabidDog& kind = Rabid();
  EXPECT_EQ(kind.GetVictimId(), -1) << "no victim before the first run";
  EPerson* dog = Dog(0, 0);
  EPerson* victim = Man(500, 0);
  ASSERT_EQ(Fire(kind), 1);
  EXPECT_EQ(kind.GetDogId(), dog->GetId());
  EXPECT_EQ(kind.GetVictimId(), victim->GetId());
  EXPECT_TRUE(dog->HasFlag(OF_SHOOTABLE));
  EXPECT_TRUE(dog->HasAction(EActionWolfAttack::kClassName));
  EXPECT_FLOAT_EQ(dog->mResistance[3], 100.0f);
  EXPECT_EQ(dog->mEventType, -1) << "the dog is not tagged";
  Announce(kind, *dog);
  Die(*victim, kind.GetEventId());
  EPerson* held = Man(-2000, -2000);
  held->mEventType = kind.GetEventId();
  held->mLinked = true;
  // The first update sees the death and starts the countdown. Setting it to 0 before that update
  // would have no running countdown to end.
  kind.Update();
  kind.SetCountdown(0.0f);
  kind.Update();
  EXPECT_TRUE(kind.IsActive()) << "a person of the event cannot go yet: tried again";
  // The attempt that failed has to leave the dog untouched: it is killed together with the end of
  // the event, not before.
  EXPECT_EQ(dog->GetInjuryState(), 0);
  held->mLinked = false;
  // The countdown is not set again here. It has already run out, so releasing the held person is
  // enough for this update to end the event.
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  EXPECT_GT(dog->GetInjuryState(), 0) << "the healthy dog is killed";
  EXPECT_EQ(kind.GetDogId(), -1);
}

// A dead dog alone does not solve the event. While the tagged victim is injured it stays open, and
// it is solved as soon as he is well again.
TEST_F(AttackScene, RabidDogGoneOrDeadWithNobodyInjuredIsSolved) {
  EFPRabidDog& kind = Rabid();
  EPerson* dog = Dog(0, 0);
  EPerson* victim = Man(500, 0);
  ASSERT_EQ(Fire(kind), 1);
  Announce(kind, *dog);
  Injure(*victim, kind.GetEventId());
  dog->mInjuryState = 3;
  kind.Update();
  EXPECT_TRUE(kind.IsActive()) << "the bitten still lies there";
  victim->mInjuryState = 0;
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).success);
}

// Looks at the conversion on both roads: 10 m from the keys and 10 m from the reset values each
// have to give 500 units. A missed conversion would leave a radius of 10 units.
TEST_F(AttackScene, HydrophobiaRadiusIsTenMetresInUnitsFromTheFileAndFromTheReset) {
  EFPHydrophobia& kind = Hydrophobia();
  EXPECT_FLOAT_EQ(kind.GetAttackRadius(), 500.0f);
  EXPECT_EQ(kind.GetCountSpawnDogs(), 2);
  // The load fails for want of the kind's own keys, yet the reset values stay in place: 4 dogs and
  // 500 units.
  EFPHydrophobia bare;
  EXPECT_FALSE(bare.LoadParameters(
      Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/></k>"), true))
      << "its keys are mandatory";
  EXPECT_FLOAT_EQ(bare.GetAttackRadius(), 500.0f) << "the reset's 10 m are units too";
  EXPECT_EQ(bare.GetCountSpawnDogs(), 4);
  // A MapType of 2 selects the drill's text ids, and its radius of 12 m gives 600 units.
  EFPHydrophobia drill;
  EXPECT_TRUE(drill.LoadParameters(Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>"
                                         u"<CountSpawnDogs value=\"3\"/><AttackRadius value=\"12\"/>"
                                         u"<MapType value=\"2\"/></k>"),
                                   true));
  EXPECT_FLOAT_EQ(drill.GetAttackRadius(), 600.0f);
  EXPECT_EQ(drill.GetTextId(), BLWString(u"ID_MP_EVENT_HYDROPHOBIA_MAP_DRILL"));
  EXPECT_EQ(drill.GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT_108"));
}

// With a placeholder but nobody to bite the start is refused and leaves no dog behind. Two men 200
// units away on either side, within the radius of 500, then give two dogs with a victim each.
TEST_F(AttackScene, HydrophobiaDogsAppearAtTheHiddenPlaceholderEachAfterAnotherVictim) {
  Rabid();
  EPerson* placeholder = Placeholder(u"HydrophobiaDog1", 0, 0);
  EFPHydrophobia& kind = Hydrophobia();
  ASSERT_EQ(kind.GetPlaceholders().size(), 1u);
  EXPECT_TRUE(EGenericObject::IsObjectHidden(*placeholder));
  EXPECT_EQ(Fire(kind), 0) << "nobody to bite";
  EXPECT_TRUE(kind.GetDogs().empty()) << "a dog without a victim is taken off again";
  Man(200, 0);
  Man(-200, 0);
  ASSERT_EQ(Fire(kind), 2);
  EXPECT_TRUE(kind.IsActive());
  ASSERT_EQ(kind.GetDogs().size(), 2u);
  ASSERT_EQ(kind.GetVictims().size(), 2u);
  EXPECT_NE(kind.GetVictims()[0], kind.GetVictims()[1]) << "two dogs, two victims";
  for (int32_t id : kind.GetDogs()) {
    auto* dog = dynamic_cast<EPerson*>(scene->FindPerson(id));
    ASSERT_NE(dog, nullptr);
    EXPECT_TRUE(dog->HasFlag(OF_SHOOTABLE));
    EXPECT_TRUE(dog->HasAction(EActionWolfAttack::kClassName));
  }
  EXPECT_TRUE(kind.IsVictim(kind.GetVictims()[0]));
  // The placeholder marks the place and stays hidden. It is neither one of the dogs nor a victim.
  EXPECT_FALSE(kind.IsVictim(placeholder->GetId()));
}

// The dogs made at a placeholder stand at its height: placed, as the map places persons, by their
// height offset, which a new person has at 0; a dog sunk to height 0 is out of the 3D reach of
// the victims standing around the placeholder on the ground.
TEST_F(AttackScene, DogsMadeAtAPlaceholderStandAtItsHeight) {
  // Well above both attack radii of 500 and 250 units, so a dog left at height 0 would reach
  // nobody who stands at this height.
  constexpr float kGround = 1280.0f;
  // Lifts a person in his position, his height offset and the centre of his bounds together.
  // Changing the position alone would leave the other two at the old height.
  auto raise = [](EPerson& person) {
    person.mPosition.z = kGround;
    person.mHeightOffset = kGround;
    person.mBoundsCentre.z = kGround;
  };
  Rabid();
  EPerson* hydrophobiaPlaceholder = Placeholder(u"hydrophobiadog1", 0, 0);
  raise(*hydrophobiaPlaceholder);
  EPerson* savagePlaceholder = Placeholder(u"savagedog1", -3000, 100);
  raise(*savagePlaceholder);
  raise(*Man(200, 0));
  EPerson* hurt = Man(1000, 1000);
  raise(*hurt);
  hurt->mInjuryState = 1;
  Statistics();
  EFPHydrophobia& hydrophobia = Hydrophobia();
  EFPSavageDogs& savage = Savage();
  ASSERT_EQ(Fire(hydrophobia), 2);
  int32_t savageResult = 0;
  // The pack draws one of four groups and only group 0 has a placeholder here, so an attempt may
  // well make no dog. If the groups are drawn evenly, 40 misses in a row have a chance of about
  // 0.75^40, or 1 in 100000.
  for (int i = 0; i < 40 && savageResult == 0; ++i) savageResult = Fire(savage);
  ASSERT_EQ(savageResult, 2) << "group 0 drawn once in 40";
  std::vector<int32_t> dogs = hydrophobia.GetDogs();
  // The pack's list has four fixed places with -1 in the unused ones, which have to be skipped.
  // Hydrophobia's list holds made dogs only.
  for (int32_t id : savage.GetDogs())
    if (id >= 0) dogs.push_back(id);
  ASSERT_EQ(dogs.size(), 3u) << "two of hydrophobia, one of the pack";
  for (int32_t id : dogs) {
    auto* dog = dynamic_cast<EPerson*>(scene->FindPerson(id));
    ASSERT_NE(dog, nullptr);
    EXPECT_FLOAT_EQ(dog->mPosition.z, kGround);
    EXPECT_EQ(dog->mPlacement, hydrophobiaPlaceholder->mPlacement);
    EXPECT_FLOAT_EQ(dog->mHeightOffset, kGround) << "placed again, it stays on the ground";
  }
}

// The group is the number in the name less one, whatever the case of the letters: "1" gives 0,
// "08" gives 7, "09" gives 8, and a name without a number gives -1. The leading zeros matter, as
// "08" and "09" are no octal numbers and would be lost if the base were guessed from the text.
TEST_F(AttackScene, SavageDogPlaceholdersReadTheirGroupInDecimal) {
  Placeholder(u"savagedog1", -3000, 0);
  Placeholder(u"SavageDog08", -3000, 100);
  Placeholder(u"savagedog09", -3000, 200);
  Placeholder(u"savagedogx", -3000, 300);
  EFPSavageDogs& kind = Savage();
  std::vector<int32_t> groups;
  for (const auto& [id, group] : kind.GetPlaceholders()) groups.push_back(group);
  EXPECT_EQ(groups, (std::vector<int32_t>{0, 7, 8, -1}));
  // Before the first run the four places for dogs are there but empty.
  EXPECT_EQ(kind.GetDogs(), std::vector<int32_t>(4, -1));
  EXPECT_EQ(kind.GetTargetId(), -1) << "no target before the first run";
  EXPECT_FLOAT_EQ(kind.GetAttackRadius(), 250.0f);
}

TEST_F(AttackScene, SavageDogsOfAGroupWithoutPlaceholdersDoNotStart) {
  // Only group 0 has a placeholder: the draws of the other three groups make no dog.
  Placeholder(u"savagedog1", -3000, 100);
  EFPSavageDogs& kind = Savage();
  // The injured man stands several thousand units from the placeholder. The radius of 250 does not
  // limit the choice of the pack's first target.
  EPerson* target = Man(1000, 1000);
  target->mInjuryState = 1;
  Statistics();
  std::set<int32_t> results;
  // Repeats the draw until both outcomes were seen, at most 40 times. The set keeps each result
  // once, so any result other than 0 and 2 would show in the comparison at the end.
  for (int i = 0; i < 40 && results.size() < 2; ++i) {
    const int32_t result = Fire(kind);
    results.insert(result);
    if (result == 0) {
      EXPECT_FALSE(kind.IsActive());
      EXPECT_EQ(kind.GetDogs(), std::vector<int32_t>(4, -1));
    } else {
      // The event is ended after a successful start, so that the next round draws for an idle kind
      // and a 0 means an empty group and not a pack still running.
      kind.Finish(true, false);
    }
  }
  EXPECT_EQ(results, (std::set<int32_t>{0, 2})) << "group 0 starts, the empty groups do not";
}

// One placeholder in each group makes the drawn group irrelevant. The pack wants two to four dogs
// but makes no more than the group has places for, here one.
TEST_F(AttackScene, SavageDogsAreAsManyAsTheGroupHasAndTurnOnATargetTakenAway) {
  // One placeholder in each of the four groups: any draw of two to four dogs makes one.
  for (int i = 1; i <= 4; ++i)
    Placeholder((u"savagedog" + std::u16string(1, char16_t(u'0' + i))).c_str(), -3000.0f, i * 100.0f);
  EFPSavageDogs& kind = Savage();
  EXPECT_EQ(Fire(kind), 0) << "nobody lies injured";
  EPerson* target = Man(1000, 1000);
  target->mInjuryState = 1;
  Statistics();
  ASSERT_EQ(Fire(kind), 2);
  EXPECT_TRUE(kind.IsActive());
  EXPECT_EQ(kind.GetTargetId(), target->GetId());
  int made = 0;
  for (int32_t id : kind.GetDogs()) {
    if (id < 0) continue;
    ++made;
    auto* dog = dynamic_cast<EPerson*>(scene->FindPerson(id));
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->GetRoleType(), PRT_ANIMAL);
    EXPECT_TRUE(dog->HasFlag(OF_SHOOTABLE));
    EXPECT_EQ(dog->mReactionMode, 1);
    EXPECT_TRUE(dog->HasAction(EActionWolfAttack::kClassName));
  }
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(kind.IsAttacking());
  EXPECT_EQ(kind.GetKillCount(), 0);

  target->SetVehicleId(12345);  // loaded into an ambulance before any kill
  kind.Update();
  // The target field holds either a person's id or one of the kTarget codes. A target taken away
  // before any kill turns the pack to flight; the same after a kill, below, makes it look for
  // another.
  EXPECT_EQ(kind.GetTargetId(), fpattack::kTargetFlee);
  target->SetVehicleId(-1);
  // The code has replaced the id, so the target is set again by hand before the second half, this
  // time with one kill counted.
  kind.SetTargetId(target->GetId());
  kind.AddKill();
  target->SetVehicleId(12345);
  kind.Update();
  EXPECT_EQ(kind.GetTargetId(), fpattack::kTargetPickNew) << "after a kill the pack picks another";
  EXPECT_TRUE(kind.IsActive());
  for (int32_t id : kind.GetDogs())
    if (id >= 0) dynamic_cast<EPerson*>(scene->FindPerson(id))->mInjuryState = 3;
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).success) << "every dog dead";
}

// The row table separates the two reasons for a refusal: a ragdoll takes no attack even when it is
// appended, while a locked head refuses just the modes that would push it aside.
TEST_F(AttackScene, WolfAttackPushIsRefusedOnARagdollAndReplacingBehindAnUninterruptibleHead) {
  struct Case {
    const char* what;
    bool ragdoll;
    bool lockedHead;
    EActionPushMode mode;
    bool queued;
  };
  const Case cases[] = {
      {"appended", false, false, APM_APPEND, true},
      {"replacing an interruptible head", false, false, APM_REPLACE, true},
      {"as a ragdoll", true, false, APM_APPEND, false},
      {"replacing a locked head", false, true, APM_REPLACE, false},
      {"aborting a locked head", false, true, APM_ABORT_CURRENT, false},
      {"appended behind a locked head", false, true, APM_APPEND, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EPerson* dog = Dog(0, 0);
    EPerson* victim = Man(50, 0);
    dog->mRagdoll = c.ragdoll;
    // The waiting action is put at the head and made uninterruptible before the push. Replacing
    // and aborting would have to break it off, whereas appending leaves it alone.
    if (c.lockedHead) {
      EAction* wait = dog->PushAction<EActionWait>(APM_APPEND, 10.0f);
      ASSERT_NE(wait, nullptr);
      wait->SetInterruptible(false);
    }
    EAction* attack = fpattack::PushWolfAttack(*dog, c.mode, victim, true, true);
    EXPECT_EQ(attack != nullptr, c.queued);
    // A refused push gives null, and so does the cast, so the details are checked just for the
    // rows that queue the attack.
    if (auto* wolf = dynamic_cast<EActionWolfAttack*>(attack)) {
      EXPECT_FLOAT_EQ(wolf->GetDamageFactor(), 0.25f);
      EXPECT_TRUE(wolf->IsDog());
      EXPECT_TRUE(wolf->IsMauling());
      EXPECT_EQ(wolf->GetTargetId(), victim->GetId());
    }
    // The flag was written by hand with no ragdoll made for it, so it is taken back before the
    // scene is torn down.
    dog->mRagdoll = false;
  }
}

// Each kind is written and read back into a new object at the current record version. Values
// unlike the start values are set where possible, so that a field left out of the record would
// show.
TEST_F(AttackScene, KindsKeepTheirFieldsInTheRecordAndRefuseACutOne) {
  EFPRowdy& rowdy = Rowdy();
  Man(0, 0);
  Man(600, 0);
  ASSERT_EQ(Fire(rowdy), 1);
  EFPRowdy rowdyCopy;
  ASSERT_TRUE(RoundTrip(rowdy, rowdyCopy, fpevents::kKindRecordsVersion));
  EXPECT_EQ(rowdyCopy.GetRowdyId(), rowdy.GetRowdyId());
  EXPECT_EQ(rowdyCopy.GetVictimId(), rowdy.GetVictimId());
  EXPECT_FLOAT_EQ(rowdyCopy.GetMaxDistance(), 2500.0f);

  Placeholder(u"savagedog2", -3000, 0);
  EFPSavageDogs& savage = Savage();
  // The pack was not started, so its target and kill count are set by hand; its four dog places
  // are -1 in both objects.
  savage.SetTargetId(fpattack::kTargetPickNew);
  savage.AddKill();
  // Loaded over a kind prepared for the same map, the placeholders stand once each.
  EFPSavageDogs savageCopy;
  // The copy already has the map's one placeholder when it is loaded. Reading has to replace the
  // list; adding to it would give two.
  savageCopy.Init();
  ASSERT_EQ(savageCopy.GetPlaceholders().size(), 1u);
  ASSERT_TRUE(RoundTrip(savage, savageCopy, fpevents::kKindRecordsVersion));
  EXPECT_EQ(savageCopy.GetPlaceholders(), savage.GetPlaceholders());
  EXPECT_EQ(savageCopy.GetDogs(), savage.GetDogs());
  EXPECT_EQ(savageCopy.GetKillCount(), 1);
  EXPECT_EQ(savageCopy.GetTargetId(), fpattack::kTargetPickNew);

  Placeholder(u"hydrophobiadog1", 3000, 0);
  EFPHydrophobia& hydrophobia = Hydrophobia();
  // The id 42 belongs to nobody on the map. The list keeps bare ids, so it still has to come back
  // as a victim.
  hydrophobia.AddVictim(42);
  EFPHydrophobia hydrophobiaCopy;
  ASSERT_TRUE(RoundTrip(hydrophobia, hydrophobiaCopy, fpevents::kKindRecordsVersion));
  EXPECT_EQ(hydrophobiaCopy.GetPlaceholders(), hydrophobia.GetPlaceholders());
  EXPECT_TRUE(hydrophobiaCopy.IsVictim(42));
  EXPECT_FLOAT_EQ(hydrophobiaCopy.GetAttackRadius(), 500.0f);

  EFPArsonist& arsonist = Arsonist();
  EFPArsonist arsonistCopy;
  ASSERT_TRUE(RoundTrip(arsonist, arsonistCopy, fpevents::kKindRecordsVersion));
  EXPECT_FLOAT_EQ(arsonistCopy.GetTimeToNextArson(), 45.0f);
  EFPRabidDog& dog = Rabid();
  EFPRabidDog dogCopy;
  ASSERT_TRUE(RoundTrip(dog, dogCopy, fpevents::kKindRecordsVersion));
  EXPECT_FLOAT_EQ(dogCopy.GetResistance(), 100.0f);

  // A record cut behind the base record (as a stand-in of the kind wrote it) fails the load.
  EFPPendingKind standIn("EFPRowdy");
  EFPRowdy cut;
  // At the current version the rowdy's own fields are expected behind the base record, and the
  // reading fails as there are none. One version earlier the same bytes are complete, and the ids
  // stay at -1.
  EXPECT_FALSE(RoundTrip(standIn, cut, fpevents::kKindRecordsVersion));
  EFPRowdy older;
  EXPECT_TRUE(RoundTrip(standIn, older, fpevents::kKindRecordsVersion - 1)) << "an older archive has the base only";
  EXPECT_EQ(older.GetRowdyId(), -1);
  EXPECT_EQ(fpevents::MakeAttackKind("EFPRowdy")->GetTypeName(), BLWString(u"EFPRowdy"));
  // A name that is none of the attacking kinds gives null and no default kind, so callers have to
  // check the result.
  EXPECT_EQ(fpevents::MakeAttackKind("EFPSniper"), nullptr);
  EXPECT_EQ(fpevents::MakeBuiltKind("EFPSavageDogs")->GetTypeName(), BLWString(u"EFPSavageDogs"));
}

// The animal incident observers, stepped and told of their dogs' actions by hand: the rabid dog
// (10), the hydrophobia dogs (41), the savage pack's dogs (33) and the animal cadavers (39).
class AnimalObservers : public AttackScene {
 protected:
  // Finds the n-th observer of the type that watches something, counted from 0. Hydrophobia and
  // the savage pack have one per dog, so a second dog's observer is at n = 1.
  EFreeplayObserver* Observer(int32_t type, int32_t n = 0) {
    return controller->GetObservers().FindWatchingByType(type, n);
  }
  // Builds what an action would report about itself: the dog as owner and the bitten person as
  // object 1. With it a test can tell an observer of a bite that was never played.
  static EActionInfo Info(EPerson& owner, EGenericObject* target) {
    EActionInfo info;
    info.owner = &owner;
    info.SetObject(1, target);
    return info;
  }
  static EPerson* Watched(const EFreeplayObserver& observer) {
    return dynamic_cast<EPerson*>(observer.GetWatchedObject());
  }
  // The record the observer writes at the version, as bytes.
  std::string Record(EFreeplayObserver& observer, int32_t version, const char* name) {
    // Writes the observer's record to a file and reads it back as raw bytes. A failure gives an
    // empty string, so callers have to check for that before they compare.
    const std::string file = File(name);
    BLArchive out;
    out.SetVersion(version);
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return {};
    const bool saved = observer.SerializeTo(out);
    // Close stands first in the condition, so the archive is closed even when saving failed, and
    // the bytes are in the file before it is read again.
    if (!out.Close() || !saved) return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Reads the record (of `bytes`, cut to `keep` bytes when given) into a new observer of the
  // type made for loading: null when the read failed.
  std::unique_ptr<EFreeplayObserver> Load(int32_t type, const std::string& bytes, int32_t version,
                                          size_t keep = std::string::npos) {
    const std::string file = File("observer_in.bin");
    {
      // The inner block ends the stream's life, so the bytes are written out before the archive
      // opens the same file.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      // With the default for keep the whole string is written; a smaller value cuts the record to
      // test how the reading fails.
      out << bytes.substr(0, keep);
    }
    std::unique_ptr<EFreeplayObserver> loaded(CreateFreeplayObserverForLoad(type));
    if (loaded == nullptr) return nullptr;
    BLArchive in;
    in.SetVersion(version);
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return nullptr;
    // A failed read destroys the half-filled observer and returns null. Callers see the same null
    // for an unknown type or a file that does not open.
    if (!loaded->SerializeFrom(in)) return nullptr;
    return loaded;
  }
  // The length in seconds of one observer update, used to turn counted updates into time.
  static float Tick() { return GetSceneGameSession().GetTickLength(); }
};

TEST_F(AnimalObservers, ShotRabidDogIsKilledAtOnceRemovedWithinAMinuteAndTheObserverEndsOnceItIsOut) {
  EFPRabidDog& kind = Rabid();
  EPerson* dog = Dog(0, 0);
  Man(500, 0);
  ASSERT_EQ(Fire(kind), 1);
  EFreeplayObserver* observer = Observer(fpattack::kRabidDogObserverType);
  ASSERT_NE(observer, nullptr);
  EXPECT_EQ(observer->Update(), 0);
  dog->mInjuryState = 1;  // shot
  EXPECT_EQ(observer->Update(), 0);
  // The life is set to the dead value while the injury state is still the 1 written above. Nothing
  // moves the state on here, so the test sets 3 itself.
  EXPECT_FLOAT_EQ(dog->mLife, EPerson::kDeadLife) << "killed at once";
  EXPECT_EQ(dog->GetRoleType(), PRT_ANIMAL);
  dog->mInjuryState = 3;  // the killed dog dies: its body is still taken off
  // Counts a little past the minute, so an observer that never ends stops the loop and then fails
  // the upper limit instead of hanging the test.
  const int limit = static_cast<int>(std::ceil(61.0f / Tick()));
  int ticks = 0;
  while (ticks < limit && observer->Update() == 0) ++ticks;
  // The update that ended the loop was not counted, hence the one added. With a tick of 0.1 s, for
  // example, an end at the 600th update leaves ticks at 599 and gives 60 s.
  const float seconds = static_cast<float>(ticks + 1) * Tick();
  EXPECT_LE(seconds, 60.0f + 2.0f * Tick()) << "removed within the minute";
  EXPECT_GE(seconds, 59.0f) << "its body lies a minute";
  EXPECT_TRUE(dog->HasAction("EActionDeleteOwner"));

  // The observer ends as soon as the dog is out: dead (not seen dying), hidden, linked, seated.
  struct Case {
    const char* what;
    // Brings the dog into the state when given true and undoes it when given false, so one dog
    // serves all rows.
    void (*apply)(EPerson&, bool);
  };
  const Case cases[] = {
      {"dead", [](EPerson& d, bool on) { d.mInjuryState = on ? 3 : 0; }},
      {"hidden", [](EPerson& d, bool on) { on ? d.SetFlag(OF_HIDDEN) : d.ClearFlag(OF_HIDDEN); }},
      {"linked", [](EPerson& d, bool on) { d.mLinked = on; }},
      {"seated", [](EPerson& d, bool on) { d.SetVehicleId(on ? 777 : -1); }},
  };
  // The removal queued above and the lost life are undone, so that the rows below start with a
  // healthy dog and an empty action list.
  dog->ClearActions();
  dog->mLife = dog->mMaxLife;
  for (const Case& c : cases) {
    dog->mInjuryState = 0;
    c.apply(*dog, true);
    EXPECT_EQ(observer->Update(), 1) << c.what;
    c.apply(*dog, false);
    // The observer judges the dog's state anew at each update. Once the state is undone it watches
    // on, so the end is not remembered.
    EXPECT_EQ(observer->Update(), 0) << c.what << " undone";
  }
  scene->RemoveActor(dog);
  EXPECT_EQ(observer->Update(), 1) << "gone";
}

TEST_F(AnimalObservers, RabidDogIsAnnouncedOnlyOnceItsVictimLostATenthAndMarkedFromThen) {
  EFPRabidDog& kind = Rabid();
  EPerson* dog = Dog(0, 0);
  EPerson* victim = Man(500, 0);
  EPath* way = Path("walkway", 500, 0, 3000, 0);
  ASSERT_EQ(Fire(kind), 1);
  EFreeplayObserver* observer = Observer(fpattack::kRabidDogObserverType);
  ASSERT_NE(observer, nullptr);
  EXPECT_EQ(dog->GetObserverType(), -1) << "unmarked until announced";
  // Lost health alone does not announce the event; it has to be lost after a bite the observer was
  // told of. The health is restored next, so that the following steps start from full.
  victim->mHealth = 0.5f * victim->mMaxHealth;
  observer->Update();
  EXPECT_FALSE(kind.IsActive()) << "no bite of this incident seen yet";
  victim->mHealth = victim->mMaxHealth;
  victim->SetPath(way, true, 0.0f, false);
  EActionInfo info = Info(*dog, victim);
  observer->OnActionStart(EActionWolfAttack::kClassName, &info);
  EXPECT_EQ(victim->mPath, nullptr) << "the bitten victim stands";
  // 0.91 of the health left is a loss of 9 percent, just short of the tenth; 0.89 below is 11
  // percent and just beyond it.
  victim->mHealth = 0.91f * victim->mMaxHealth;
  observer->Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_EQ(dog->GetObserverType(), -1);
  victim->mHealth = 0.89f * victim->mMaxHealth;
  observer->Update();
  EXPECT_TRUE(kind.IsActive()) << "a tenth of its health lost";
  EXPECT_EQ(dog->GetObserverType(), fpattack::kRabidDogObserverType);

  // The bite ends: an injured victim is the event's, an uninjured one walks its way again.
  victim->mStandardPath = BLWString(u"walkway");
  observer->OnActionEnd(EActionWolfAttack::kClassName, &info);
  EXPECT_EQ(victim->mPath, way);
  EXPECT_EQ(victim->mEventType, -1);
  victim->mInjuryState = 1;
  // The same end of a bite now meets an injured victim, who gets the event's tag, while the unhurt
  // one before kept -1.
  observer->OnActionEnd(EActionWolfAttack::kClassName, &info);
  EXPECT_EQ(victim->mEventType, kind.GetEventId());
}

TEST_F(AnimalObservers, RabidDogShotBeforeAnyBiteTurnsOnTheShooterUnannounced) {
  EFPRabidDog& kind = Rabid();
  EPerson* dog = Dog(0, 0);
  Man(500, 0);
  EPerson* officer = Person(PRT_SQUAD, &squadModel, -400, 0);
  ASSERT_EQ(Fire(kind), 1);
  EFreeplayObserver* observer = Observer(fpattack::kRabidDogObserverType);
  ASSERT_NE(observer, nullptr);
  // This question is also the signal: asking the observers whether the shot may be fired is what
  // turns the dog on the officer, as the next checks show.
  EXPECT_TRUE(controller->GetObservers().IsShotAllowed(officer, dog, nullptr)) << "the shot is allowed";
  EXPECT_EQ(kind.GetVictimId(), officer->GetId()) << "the shooter is its victim now";
  EXPECT_TRUE(dog->HasAction(EActionWolfAttack::kClassName));
  // The loss is far more than a tenth, but no bite on the new victim was reported, so the event
  // has to stay hidden.
  officer->mHealth = 0.5f * officer->mMaxHealth;
  observer->Update();
  EXPECT_FALSE(kind.IsActive()) << "no bite seen since";
  EXPECT_EQ(dog->GetObserverType(), -1);
}

TEST_F(AnimalObservers, RabidDogWithoutVictimEscapesAlongTheNearestEscapePathWhoseEndFailsTheEvent) {
  EFPRabidDog& kind = Rabid();
  EPerson* dog = Dog(0, 0);
  EPerson* victim = Man(500, 0);
  ASSERT_EQ(Fire(kind), 1);
  Announce(kind, *dog);
  EFreeplayObserver* observer = Observer(fpattack::kRabidDogObserverType);
  ASSERT_NE(observer, nullptr);
  // Without any escape path the dog only gets the escaping state, and the observer ends.
  victim->mInjuryState = 1;
  // Two updates are needed. The first notices that the victim is down, the second looks for
  // another, finds nobody and lets the dog escape.
  observer->Update();  // the victim is down: a new one is wanted
  observer->Update();  // nobody left
  ASSERT_NE(dog->GetRole(), nullptr);
  EXPECT_TRUE(dog->GetRole()->IsEscaping());
  EXPECT_EQ(dog->mPath, nullptr);
  EXPECT_EQ(observer->Update(), 1) << "escaped";
  EXPECT_TRUE(kind.IsActive()) << "nobody reported";
  // The test steps the observer itself, so one that has ended stays in the controller's list. It
  // has to be taken out, or the search after the next start could find it again.
  controller->RemoveObserverOfType(fpattack::kRabidDogObserverType);

  // With paths: the nearest "escapepath" is taken, and its end fails the event.
  Path("escapepath1", 3000, 3000, 3900, 3900);
  // From the dog at (0, 0) this path begins about 283 units away, the other about 4243.
  EPath* near = Path("escapepath2", 200, 200, 3900, 200);
  // The hidden start is released and the event finished, and the dog loses its escaping state, so
  // that the same dog can start the kind a second time.
  kind.ReleaseHiddenStart();
  kind.Finish(true, false);
  dog->SetEscaping(false, false, false);
  // The first man is still injured and so no victim. This one makes the second start possible.
  EPerson* second = Man(-500, 0);
  ASSERT_EQ(Fire(kind), 1);
  EXPECT_EQ(kind.GetVictimId(), second->GetId());
  Announce(kind, *dog);
  observer = Observer(fpattack::kRabidDogObserverType);
  ASSERT_NE(observer, nullptr);
  second->mInjuryState = 1;
  observer->Update();
  observer->Update();
  EXPECT_EQ(dog->mPath, near);
  EXPECT_TRUE(dog->GetRole()->IsEscaping());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(observer->Update(), 0) << "it runs along its path";
  EXPECT_TRUE(kind.IsActive());
  // The dog does not really run here; its arrival is reported by hand to the controller, which
  // passes it on so that the event fails.
  controller->OnPathEnd(near, dog);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success) << "the dog got away";
  dog->SetPath(nullptr, true, 0.0f, false);
  EXPECT_EQ(observer->Update(), 1);
  EXPECT_FALSE(dog->GetRole()->IsEscaping());
}

TEST_F(AnimalObservers, HydrophobiaDogsBiteEachPersonOnceInfectTheUnhurtAndNeverReport) {
  Rabid();
  Placeholder(u"hydrophobiadog1", 0, 0);
  EPerson* a = Man(200, 0);
  EPerson* b = Man(-200, 0);
  EFPHydrophobia& kind = Hydrophobia();
  ASSERT_EQ(Fire(kind), 2);
  EFreeplayObserver* first = Observer(fpattack::kHydrophobiaObserverType, 0);
  EFreeplayObserver* second = Observer(fpattack::kHydrophobiaObserverType, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EPerson* dog1 = Watched(*first);
  EPerson* dog2 = Watched(*second);
  ASSERT_NE(dog1, nullptr);
  ASSERT_NE(dog2, nullptr);
  EXPECT_EQ(dog1->GetObserverType(), fpattack::kHydrophobiaObserverType) << "marked from the start";
  // Which man a dog was given is the kind's choice. The victims stand in the order of the dogs, so
  // the first entry belongs to the first observer.
  EPerson* victim1 = kind.GetVictims()[0] == a->GetId() ? a : b;
  EPerson* victim2 = victim1 == a ? b : a;

  EPath* way = Path("walkway", 200, 0, 3000, 0);
  victim1->SetPath(way, true, 0.0f, false);
  EActionInfo bite1 = Info(*dog1, victim1);
  first->OnActionStart(EActionWolfAttack::kClassName, &bite1);
  EXPECT_EQ(victim1->mPath, nullptr) << "the bitten victim stands";
  first->OnActionEnd(EActionWolfAttack::kClassName, &bite1);
  EXPECT_TRUE(victim1->mContaminated[2]) << "an unhurt victim is infected";
  EXPECT_EQ(victim1->GetInjuryState(), 0);
  // The other outcome of a bite: an injured victim is tagged and has his life set to half, but he
  // is not infected as the unhurt one was.
  victim2->mInjuryState = 1;
  EActionInfo bite2 = Info(*dog2, victim2);
  second->OnActionEnd(EActionWolfAttack::kClassName, &bite2);
  EXPECT_EQ(victim2->mEventType, kind.GetEventId());
  EXPECT_FLOAT_EQ(victim2->mLife, 0.5f * victim2->mMaxLife);
  EXPECT_FALSE(victim2->mContaminated[2]);

  // Both dogs want a new victim: nobody bitten already is taken again.
  for (int i = 0; i < 50; ++i) first->Update();
  EXPECT_EQ(kind.GetVictims().size(), 2u) << "no third person yet";
  EPerson* c = Man(0, 200);
  // The search does not have to succeed on a given update, so the loop allows 50 and stops as soon
  // as the third victim is listed.
  for (int i = 0; i < 50 && kind.GetVictims().size() < 3; ++i) first->Update();
  ASSERT_EQ(kind.GetVictims().size(), 3u);
  EXPECT_EQ(kind.GetVictims()[2], c->GetId());
  EXPECT_EQ(c->mEventType, kind.GetEventId());
  for (int i = 0; i < 50; ++i) second->Update();
  EXPECT_EQ(kind.GetVictims().size(), 3u) << "the other dog finds nobody new";

  // A dog out of action ends its observer without a report to the event.
  dog1->mInjuryState = 3;
  EXPECT_EQ(first->Update(), 1);
  EXPECT_TRUE(kind.IsActive());
}

TEST_F(AnimalObservers, SavageDogStuckSixTimesFleesAKillFadesCountsAndRetargetsThePathEndFailsOnlyAfterAKill) {
  // Two placeholders of the same name put two places into group 0, so the pack has two dogs, each
  // with its own observer.
  Placeholder(u"savagedog1", -3000, 0);
  Placeholder(u"savagedog1", -3000, 100);
  EPath* escape = Path("escapepath1", -3000, 300, -3900, 300);
  EPerson* target = Man(-2000, 0);
  target->mInjuryState = 1;
  Statistics();
  EFPSavageDogs& kind = Savage();
  int32_t result = 0;
  for (int i = 0; i < 40 && result == 0; ++i) result = Fire(kind);
  ASSERT_EQ(result, 2) << "group 0 drawn once in 40";
  EFreeplayObserver* first = Observer(fpattack::kSavageDogObserverType, 0);
  EFreeplayObserver* second = Observer(fpattack::kSavageDogObserverType, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EPerson* dog1 = Watched(*first);
  EPerson* dog2 = Watched(*second);

  // Waiting: more than 100 ticks, six times, and the dog runs to the escape path.
  kind.SetTargetId(fpattack::kTargetKilled);
  dog1->ClearActions();
  dog1->PushAction<EActionWait>(APM_APPEND, 1.0e6f);
  // Five rounds of 101 updates are 505 without a flight. The next 101 complete the sixth round and
  // send the dog to the path.
  for (int i = 0; i < 5 * 101; ++i) ASSERT_EQ(first->Update(), 0);
  EXPECT_EQ(dog1->mPath, nullptr) << "five times stuck";
  for (int i = 0; i < 101; ++i) first->Update();
  EXPECT_EQ(dog1->mPath, escape) << "a sixth time";
  EXPECT_TRUE(dog1->GetRole()->IsEscaping());
  controller->OnPathEnd(escape, dog1);
  EXPECT_TRUE(kind.IsActive()) << "no kill yet: the path end does not fail the event";
  EXPECT_EQ(first->Update(), 1) << "that dog is done";

  // A kill: the victim fades in five seconds, the kill counts and the pack looks again.
  kind.SetTargetId(target->GetId());
  target->mInjuryState = 3;
  EActionInfo bite = Info(*dog2, target);
  second->OnActionEnd(EActionWolfAttack::kClassName, &bite);
  EXPECT_EQ(kind.GetKillCount(), 1);
  EXPECT_EQ(kind.GetTargetId(), fpattack::kTargetKilled);
  const EAction* fade = target->GetCurrentAction();
  ASSERT_NE(fade, nullptr);
  EXPECT_STREQ(fade->GetName(), "EActionDisappear");
  EActionInfo fadeInfo;
  // GetInfo is not const, while the current action is handed out as const. The cast serves to read
  // the action's values; float 1 is the duration of the fade.
  const_cast<EAction*>(fade)->GetInfo(fadeInfo);
  EXPECT_FLOAT_EQ(fadeInfo.GetFloat(1), 5.0f);
  // Nobody else lies hurt and nobody is near: the dog flees, and the path end now fails.
  EXPECT_EQ(second->Update(), 0);
  EXPECT_EQ(kind.GetTargetId(), fpattack::kTargetFlee);
  EXPECT_TRUE(dog2->GetRole()->IsEscaping());
  // The same report as for the first dog, which left the event running. Now the kill count is 1,
  // and the escape loses the event.
  controller->OnPathEnd(escape, dog2);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success) << "the pack killed and got away";
}

TEST_F(AnimalObservers, SavageDogShotAtTurnsOnTheShooterAndAnAbortedAttackIsSentAgain) {
  Placeholder(u"savagedog1", -3000, 0);
  EPerson* target = Man(-2000, 0);
  target->mInjuryState = 1;
  EPerson* officer = Person(PRT_SQUAD, &squadModel, -2500, 500);
  Statistics();
  EFPSavageDogs& kind = Savage();
  int32_t result = 0;
  for (int i = 0; i < 40 && result == 0; ++i) result = Fire(kind);
  ASSERT_EQ(result, 2);
  EFreeplayObserver* observer = Observer(fpattack::kSavageDogObserverType);
  ASSERT_NE(observer, nullptr);
  EPerson* dog = Watched(*observer);
  // Searches the whole list, as the attack may wait behind other actions, and gives the target of
  // the first wolf attack or null if there is none. After the shot this shows that no attack on
  // the old target stands before the new one.
  auto attackTarget = [&]() -> EGenericObject* {
    const EActionList& list = dog->GetActionList();
    for (int i = 0; i < list.GetCount(); ++i)
      if (EAction* action = list.GetAt(i); std::string(action->GetName()) == EActionWolfAttack::kClassName) {
        EActionInfo info;
        action->GetInfo(info);
        return FreeplayTargetObject(&info);
      }
    return nullptr;
  };
  EXPECT_EQ(attackTarget(), target);
  // The attack is cleared first and then reported as aborted, so an attack found afterwards can
  // only be one the observer sent.
  dog->ClearActions();
  EActionInfo aborted = Info(*dog, target);
  observer->OnActionAbort(EActionWolfAttack::kClassName, &aborted);
  EXPECT_EQ(attackTarget(), target) << "sent at its target again";
  EXPECT_TRUE(controller->GetObservers().IsShotAllowed(officer, dog, nullptr));
  EXPECT_EQ(attackTarget(), officer) << "it turns on the shooter";
}

TEST_F(AnimalObservers, AnimalCadaverObserverHoldsOnlyTheEventsContaminatedCiviliansAndEndsWithTheEvent) {
  auto* listed = dynamic_cast<EFPAnimalCadaver*>(controller->FindEventByType("EFPAnimalCadaver"));
  EFPAnimalCadaver& kind = listed != nullptr ? *listed : Own<EFPAnimalCadaver>();
  // The kind is made active without a trigger, which gives it an id to tag the persons with and
  // something for the observer to depend on.
  kind.MarkActive();
  const int32_t tag = kind.GetEventId();
  // This observer belongs to the test and watches no single object, hence the watched id of 0. It
  // finds its persons by the event's tag.
  EFPObserverAnimalCadaver observer(tag);
  EXPECT_EQ(observer.GetWatchedId(), 0);
  EPath* way = Path("walkway", 0, 0, 3000, 0);
  EPerson* held = Man(100, 0);
  EPerson* clean = Man(200, 0);
  EPerson* stranger = Man(300, 0);
  // All three get the same path and waiting action and differ only in tag and contamination. One
  // has both, one the tag alone and one the contamination alone, so each condition is tested
  // without the other.
  for (EPerson* person : {held, clean, stranger}) {
    person->SetPath(way, true, 0.0f, false);
    person->PushAction<EActionWait>(APM_APPEND, 100.0f);
  }
  held->mEventType = tag;
  clean->mEventType = tag;
  held->Contaminate(1);
  stranger->Contaminate(1);
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_EQ(observer.Update(), 0);
    EXPECT_EQ(held->GetCurrentAction(), nullptr);
    EXPECT_EQ(held->mPath, nullptr);
    // A new action is given after each update, so that the next round proves the observer clears
    // again and did not do so just once.
    held->PushAction<EActionWait>(APM_APPEND, 100.0f);  // every tick anew
  }
  EXPECT_NE(clean->GetCurrentAction(), nullptr) << "not contaminated";
  EXPECT_EQ(clean->mPath, way);
  EXPECT_NE(stranger->GetCurrentAction(), nullptr) << "of no event of this";
  kind.Finish(true, false);
  EXPECT_EQ(observer.Update(), 1);
}

TEST_F(AnimalObservers, EveryRecordSavesLoadsAndSavesAgainToTheSameBytesAndACutOneFails) {
  // The animal cadaver's observer type belongs to the epidemic observers, which SetUp does not
  // register; without this the type could not be made for loading.
  fpevents::RegisterEpidemicObservers();
  EFPRabidDog& rabid = Rabid();
  EPerson* dog = Dog(0, 0);
  Man(500, 0);
  ASSERT_EQ(Fire(rabid), 1);
  Placeholder(u"hydrophobiadog1", 2000, 2000);
  Man(2200, 2000);
  EFPHydrophobia& hydrophobia = Hydrophobia();
  ASSERT_EQ(Fire(hydrophobia), 2);
  Placeholder(u"savagedog1", -3000, 0);
  Man(-2000, 0)->mInjuryState = 1;
  Statistics();
  EFPSavageDogs& savage = Savage();
  int32_t result = 0;
  for (int i = 0; i < 40 && result == 0; ++i) result = Fire(savage);
  ASSERT_EQ(result, 2);
  EFPObserverAnimalCadaver cadaver(17);
  // Fields away from their start values, so that a swapped field shows.
  dog->mInjuryState = 1;
  // Seeing the dog injured starts its countdown of 60 s, the value looked for in the bytes at the
  // end. The dog is then set healthy again.
  Observer(fpattack::kRabidDogObserverType)->Update();
  dog->mInjuryState = 0;

  struct Case {
    const char* what;
    EFreeplayObserver* observer;
    // A flag takes one byte and a number four, which makes 16 bytes for the rabid dog, 14 for
    // hydrophobia, 19 for the savage dogs and 4 for the cadaver.
    size_t fieldBytes;  // behind the base record's two integers
  };
  const Case cases[] = {
      {"rabid dog", Observer(fpattack::kRabidDogObserverType), 1 + 1 + 4 + 4 + 1 + 1 + 4},
      {"hydrophobia", Observer(fpattack::kHydrophobiaObserverType), 1 + 1 + 4 + 4 + 4},
      {"savage dogs", Observer(fpattack::kSavageDogObserverType), 1 + 1 + 1 + 4 + 4 + 4 + 4},
      {"animal cadaver", &cadaver, 4},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.observer, nullptr) << c.what;
    // The version before has to load as well, so each record makes its round in both layouts.
    for (int32_t version : {fpattack::kAnimalObserversRecordVersion, fpattack::kAnimalObserversRecordVersion - 1}) {
      const std::string bytes = Record(*c.observer, version, "observer_out.bin");
      ASSERT_FALSE(bytes.empty()) << c.what;
      std::unique_ptr<EFreeplayObserver> loaded = Load(c.observer->GetType(), bytes, version);
      ASSERT_NE(loaded, nullptr) << c.what << " loads at " << version;
      EXPECT_EQ(loaded->GetWatchedId(), c.observer->GetWatchedId()) << c.what;
      // Equal bytes after loading and saving again show that no field was dropped or swapped,
      // including those without a getter.
      EXPECT_EQ(Record(*loaded, version, "observer_again.bin"), bytes) << c.what << " at " << version;
      // One byte less cuts into the last field, and the load has to report that and not return a
      // half-read observer.
      EXPECT_EQ(Load(c.observer->GetType(), bytes, version, bytes.size() - 1), nullptr) << c.what << " cut";
    }
    const std::string current = Record(*c.observer, fpattack::kAnimalObserversRecordVersion, "observer_out.bin");
    const std::string bare = Record(cadaver, fpattack::kAnimalObserversRecordVersion, "observer_base.bin");
    // The cadaver's record is the base plus one number of four bytes, so its size less 4 is the
    // base. What remains of the other record is its own fields.
    EXPECT_EQ(current.size() - (bare.size() - 4), c.fieldBytes) << c.what << ": its fields and no more";
  }
  // The rabid dog's new order: escape, retarget, countdown: the countdown of 60 s is the float
  // behind the two flags.
  const std::string rabidBytes = Record(*cases[0].observer, fpattack::kAnimalObserversRecordVersion, "rabid.bin");
  const std::string bare = Record(cadaver, fpattack::kAnimalObserversRecordVersion, "observer_base.bin");
  float countdown = 0.0f;
  // Skips the base and the two one-byte flags. The bytes are copied because the float need not lie
  // at an aligned address there.
  std::memcpy(&countdown, rabidBytes.data() + (bare.size() - 4) + 2, sizeof(float));
  EXPECT_FLOAT_EQ(countdown, 60.0f);
}

}  // namespace
