// The attacking kinds on a scene built in code under the freeplay controller: the victims a
// rowdy or a dog may take, the rowdy's attack and its ends, the arsonist's fire check, the rabid
// dog's end, the hydrophobia dogs' radius and distinct victims, the savage dogs' placeholder
// groups, pack size and target codes, the wolf-attack push's refusals and the kinds' records.
#include <gtest/gtest.h>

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
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/events/attack_events.h"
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

class AttackScene : public fptest::CrimeScene {
 protected:
  void SetUp() override {
    fptest::CrimeScene::SetUp();
    fpattack::RegisterAttackObservers();
    BLSeedRand15(7);
  }
  // A person of the named prototype and gender standing at (x, y), filed in the scene grid.
  PersonPrototype* Model(const char16_t* name, int32_t gender) {
    const std::u16string key = std::u16string(name) + char16_t(u'0' + gender);
    auto& slot = models[key];
    if (slot == nullptr) {
      slot = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(name), BLWString(key.c_str()));
      slot->mGender = gender;
    }
    return slot.get();
  }
  EPerson* Walker(int32_t role, const char16_t* model, int32_t gender, float x, float y) {
    EPerson* person = Person(role, Model(model, gender), x, y);
    scene->mGrid.RemoveObject(person, true);
    person->SetBox({x - 10, y - 10, 0}, {x + 10, y + 10, 180});
    scene->mGrid.AddObject(person);
    return person;
  }
  EPerson* Man(float x, float y, int32_t gender = 0) { return Walker(PRT_CIVILIAN, u"Civil Man 01", gender, x, y); }
  EPerson* Dog(float x, float y) { return Walker(PRT_ANIMAL, u"Dog 01", 3, x, y); }
  EPerson* Placeholder(const char16_t* name, float x, float y) {
    EPerson* dog = Dog(x, y);
    dog->SetName(BLWString(name));
    return dog;
  }
  // The controller's object of the kind (its roster's, which the observers and the other kinds
  // reach), else one of the test's own, with the keys read and prepared for the map.
  template <class Kind>
  Kind& Loaded(const std::string& keys) {
    Kind probe;
    auto* listed = dynamic_cast<Kind*>(controller->FindEventByType(probe.GetTypeName().ToNarrow().GetText()));
    Kind& kind = listed != nullptr ? *listed : Own<Kind>();
    const std::string text =
        "<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>" + keys + "</k>";
    EXPECT_TRUE(kind.LoadParameters(Parse(std::u16string(text.begin(), text.end())), true));
    kind.Init();
    return kind;
  }
  EFPRowdy& Rowdy() { return Loaded<EFPRowdy>("<MaxDistance value=\"50\"/><Resistance value=\"3\"/>"); }
  EFPArsonist& Arsonist() { return Loaded<EFPArsonist>("<MaxDistance value=\"50\"/><TimeToNextArson value=\"45\"/>"); }
  EFPRabidDog& Rabid() { return Loaded<EFPRabidDog>("<MaxDistance value=\"50\"/><Resistance value=\"100\"/>"); }
  EFPHydrophobia& Hydrophobia() {
    return Loaded<EFPHydrophobia>("<CountSpawnDogs value=\"2\"/><AttackRadius value=\"10\"/><MapType value=\"1\"/>");
  }
  EFPSavageDogs& Savage() { return Loaded<EFPSavageDogs>("<AttackRadius value=\"5\"/>"); }
  static int32_t Fire(EFreeplayEvent& kind) {
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    return kind.Trigger(place, object, false);
  }
  void Announce(EFreeplayEvent& kind, EGenericObject& at) {
    controller->AnnounceEvent(kind, eng::Point(at.mPosition), &at);
    ASSERT_TRUE(kind.IsActive());
  }
  void Statistics() {
    controller->ForceStatistics();
    controller->UpdateStatistics();
  }
  static void Injure(EPerson& person, int32_t tag) {
    person.mInjuryState = 1;
    person.mEventType = tag;
  }
  static void Die(EPerson& person, int32_t tag) {
    person.mInjuryState = 3;
    person.mEventType = tag;
  }
  void Remove(EPerson* person) { scene->RemoveActor(person); }

  std::map<std::u16string, std::unique_ptr<PersonPrototype>> models;
};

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
    TearDown();
    SetUp();
    EFPRowdy& rowdyKind = Rowdy();
    EFPRabidDog& dogKind = Rabid();
    ASSERT_FLOAT_EQ(rowdyKind.GetMaxDistance(), 2500.0f) << "50 m";
    EPerson* rowdy = Man(0, 0);
    EPerson* dog = Dog(0, 100);
    EPerson* victim = Walker(c.role, u"Civil Man 01", c.gender, c.meters * 50.0f, 0);
    victim->mPosition.y = 0.0f;
    if (c.injured) victim->mInjuryState = 1;
    EXPECT_EQ(rowdyKind.FindVictim(*rowdy), c.taken ? victim : nullptr);
    // The dog stands at the rowdy's place, who has gone.
    dog->mPosition = rowdy->mPosition;
    Remove(rowdy);
    EXPECT_EQ(dogKind.FindVictimNear(*dog, dogKind.GetMaxDistance()), c.taken ? victim : nullptr);
    EXPECT_EQ(Fire(dogKind), c.taken ? 1 : 0) << "a dog without a victim is no rabid dog";
  }
}

TEST_F(AttackScene, RowdyStartsHiddenFightingAVictimWhoStandsStill) {
  EFPRowdy& kind = Rowdy();
  EXPECT_EQ(Fire(kind), 0) << "nobody on the map";
  EPerson* rowdy = Man(0, 0);
  EXPECT_EQ(Fire(kind), 0) << "nobody to beat up";
  EPerson* victim = Man(600, 0);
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
  EXPECT_FLOAT_EQ(culprit->mResistance[3], 3.0f);
  EXPECT_EQ(culprit->mEventType, -1) << "the rowdy himself is not tagged";
  EXPECT_TRUE(beaten->mKeepPlace);
  EXPECT_EQ(beaten->mEscapePath, BLWString(u"escapepath_south"));
  EXPECT_NE(controller->GetObservers().FindByType(fpattack::kRowdyObserverType), nullptr);
  EXPECT_EQ(Fire(kind), 0) << "one rowdy at a time";
}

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
      held->mLinked = true;
    }
    if (c.rowdyGone) Remove(rowdy);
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
    EXPECT_FLOAT_EQ(kind.GetCountdown(), 0.9f * EDestructionMarker::Parameters().waitMin) << "270 s by default";
    kind.SetCountdown(0.0f);
    kind.Update();
    EXPECT_FALSE(kind.IsActive());
    EXPECT_FALSE(controller->GetLastEnd(kind).success);
    if (c.linkedTagged) {
      EXPECT_FALSE(victim->HasAction(EActionDeleteOwner::kClassName) && held->HasAction(EActionDeleteOwner::kClassName))
          << "the held person stays";
      EXPECT_FALSE(held->HasAction(EActionDeleteOwner::kClassName));
    } else {
      EXPECT_TRUE(victim->HasAction(EActionDeleteOwner::kClassName)) << "the event's persons go";
    }
  }
}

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
    EXPECT_EQ(arsonist->mEventType, kind.GetEventId());
    EXPECT_NE(controller->GetObservers().FindByType(fpattack::kArsonistObserverType), nullptr);
    auto* house = static_cast<EHouse*>(scene->AddActor(new EHouse(), false));
    house->mPosition = {500, 0, 0};
    auto* fire = new EFireObject(eng::Vec4{500, 0, 20, 1}, 20.0f, 60.0f, "Standard");
    scene->AddActor(fire, true);
    fire->mOwner = house;
    house->mFireObjects.push_back(fire);
    fire->Ignite();
    fire->mEventId = kind.GetEventId();
    Announce(kind, *arsonist);
    Remove(arsonist);
    if (!c.burning) {
      fire->Extinguish();
      fire->mEnergy = c.energyLeft;
    }
    Statistics();
    kind.Update();
    EXPECT_EQ(kind.IsActive(), !c.ends);
    if (c.ends) {
      EXPECT_EQ(controller->GetLastEnd(kind).success, c.success);
      EXPECT_EQ(kind.GetArsonistId(), -1);
    }
  }
}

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
  kind.Update();
  kind.SetCountdown(0.0f);
  kind.Update();
  EXPECT_TRUE(kind.IsActive()) << "a person of the event cannot go yet: tried again";
  EXPECT_EQ(dog->GetInjuryState(), 0);
  held->mLinked = false;
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  EXPECT_GT(dog->GetInjuryState(), 0) << "the healthy dog is killed";
  EXPECT_EQ(kind.GetDogId(), -1);
}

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

TEST_F(AttackScene, HydrophobiaRadiusIsTenMetresInUnitsFromTheFileAndFromTheReset) {
  EFPHydrophobia& kind = Hydrophobia();
  EXPECT_FLOAT_EQ(kind.GetAttackRadius(), 500.0f);
  EXPECT_EQ(kind.GetCountSpawnDogs(), 2);
  EFPHydrophobia bare;
  EXPECT_FALSE(bare.LoadParameters(
      Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/></k>"), true))
      << "its keys are mandatory";
  EXPECT_FLOAT_EQ(bare.GetAttackRadius(), 500.0f) << "the reset's 10 m are units too";
  EXPECT_EQ(bare.GetCountSpawnDogs(), 4);
  EFPHydrophobia drill;
  EXPECT_TRUE(drill.LoadParameters(Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>"
                                         u"<CountSpawnDogs value=\"3\"/><AttackRadius value=\"12\"/>"
                                         u"<MapType value=\"2\"/></k>"),
                                   true));
  EXPECT_FLOAT_EQ(drill.GetAttackRadius(), 600.0f);
  EXPECT_EQ(drill.GetTextId(), BLWString(u"ID_MP_EVENT_HYDROPHOBIA_MAP_DRILL"));
  EXPECT_EQ(drill.GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT_108"));
}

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
  EXPECT_FALSE(kind.IsVictim(placeholder->GetId()));
}

// The dogs made at a placeholder stand at its height: placed, as the map places persons, by their
// height offset, which a new person has at 0; a dog sunk to height 0 is out of the 3D reach of
// the victims standing around the placeholder on the ground.
TEST_F(AttackScene, DogsMadeAtAPlaceholderStandAtItsHeight) {
  constexpr float kGround = 1280.0f;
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
  for (int i = 0; i < 40 && savageResult == 0; ++i) savageResult = Fire(savage);
  ASSERT_EQ(savageResult, 2) << "group 0 drawn once in 40";
  std::vector<int32_t> dogs = hydrophobia.GetDogs();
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

TEST_F(AttackScene, SavageDogPlaceholdersReadTheirGroupInDecimal) {
  Placeholder(u"savagedog1", -3000, 0);
  Placeholder(u"SavageDog08", -3000, 100);
  Placeholder(u"savagedog09", -3000, 200);
  Placeholder(u"savagedogx", -3000, 300);
  EFPSavageDogs& kind = Savage();
  std::vector<int32_t> groups;
  for (const auto& [id, group] : kind.GetPlaceholders()) groups.push_back(group);
  EXPECT_EQ(groups, (std::vector<int32_t>{0, 7, 8, -1}));
  EXPECT_EQ(kind.GetDogs(), std::vector<int32_t>(4, -1));
  EXPECT_EQ(kind.GetTargetId(), -1) << "no target before the first run";
  EXPECT_FLOAT_EQ(kind.GetAttackRadius(), 250.0f);
}

TEST_F(AttackScene, SavageDogsOfAGroupWithoutPlaceholdersDoNotStart) {
  // Only group 0 has a placeholder: the draws of the other three groups make no dog.
  Placeholder(u"savagedog1", -3000, 100);
  EFPSavageDogs& kind = Savage();
  EPerson* target = Man(1000, 1000);
  target->mInjuryState = 1;
  Statistics();
  std::set<int32_t> results;
  for (int i = 0; i < 40 && results.size() < 2; ++i) {
    const int32_t result = Fire(kind);
    results.insert(result);
    if (result == 0) {
      EXPECT_FALSE(kind.IsActive());
      EXPECT_EQ(kind.GetDogs(), std::vector<int32_t>(4, -1));
    } else {
      kind.Finish(true, false);
    }
  }
  EXPECT_EQ(results, (std::set<int32_t>{0, 2})) << "group 0 starts, the empty groups do not";
}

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
  EXPECT_EQ(kind.GetTargetId(), fpattack::kTargetFlee);
  target->SetVehicleId(-1);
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
    if (c.lockedHead) {
      EAction* wait = dog->PushAction<EActionWait>(APM_APPEND, 10.0f);
      ASSERT_NE(wait, nullptr);
      wait->SetInterruptible(false);
    }
    EAction* attack = fpattack::PushWolfAttack(*dog, c.mode, victim, true, true);
    EXPECT_EQ(attack != nullptr, c.queued);
    if (auto* wolf = dynamic_cast<EActionWolfAttack*>(attack)) {
      EXPECT_FLOAT_EQ(wolf->GetDamageFactor(), 0.25f);
      EXPECT_TRUE(wolf->IsDog());
      EXPECT_TRUE(wolf->IsMauling());
      EXPECT_EQ(wolf->GetTargetId(), victim->GetId());
    }
    dog->mRagdoll = false;
  }
}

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
  savage.SetTargetId(fpattack::kTargetPickNew);
  savage.AddKill();
  // Loaded over a kind prepared for the same map, the placeholders stand once each.
  EFPSavageDogs savageCopy;
  savageCopy.Init();
  ASSERT_EQ(savageCopy.GetPlaceholders().size(), 1u);
  ASSERT_TRUE(RoundTrip(savage, savageCopy, fpevents::kKindRecordsVersion));
  EXPECT_EQ(savageCopy.GetPlaceholders(), savage.GetPlaceholders());
  EXPECT_EQ(savageCopy.GetDogs(), savage.GetDogs());
  EXPECT_EQ(savageCopy.GetKillCount(), 1);
  EXPECT_EQ(savageCopy.GetTargetId(), fpattack::kTargetPickNew);

  Placeholder(u"hydrophobiadog1", 3000, 0);
  EFPHydrophobia& hydrophobia = Hydrophobia();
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
  EXPECT_FALSE(RoundTrip(standIn, cut, fpevents::kKindRecordsVersion));
  EFPRowdy older;
  EXPECT_TRUE(RoundTrip(standIn, older, fpevents::kKindRecordsVersion - 1)) << "an older archive has the base only";
  EXPECT_EQ(older.GetRowdyId(), -1);
  EXPECT_EQ(fpevents::MakeAttackKind("EFPRowdy")->GetTypeName(), BLWString(u"EFPRowdy"));
  EXPECT_EQ(fpevents::MakeAttackKind("EFPSniper"), nullptr);
  EXPECT_EQ(fpevents::MakeBuiltKind("EFPSavageDogs")->GetTypeName(), BLWString(u"EFPSavageDogs"));
}

}  // namespace
