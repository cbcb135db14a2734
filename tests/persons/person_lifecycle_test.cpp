// The person class: defaults and the random draws, the set-up from person prototypes, the own
// fire object, blasts and the ragdoll entry, removal counters, the held model and the console
// command "cheat_run".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "engine/entity.h"
#include "game/actions/small_actions.h"
#include "game/objects/prototype_models.h"
#include "tests/support/model_host_stub.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::MakePrototype;
using personworld::PrototypeTraits;

// A person that records the pushes and injuries the blast gives it.
class RecordingPerson : public EPerson {
 public:
  using EPerson::EPerson;
  // Neither this nor AddInjury calls the base class, so the person is neither moved nor hurt, and
  // the test sees the plain values that the blast hands over.
  void ApplyImpulse(const eng::Vec3& impulse) override { impulses.push_back(impulse); }
  void AddInjury(int32_t reason, float damage, int32_t injurer, bool collapse) override {
    injuries.push_back({reason, damage, injurer, collapse});
  }
  struct Injury {
    int32_t reason;
    float damage;
    int32_t injurer;
    bool collapse;
  };
  std::vector<eng::Vec3> impulses;
  std::vector<Injury> injuries;
};

// A model host that makes plain entities and remembers the files it was asked for.
class ModelHost : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    (void)kind;
    (void)position;
    // Noted before the failure check, so a request that fails is remembered too; a null name is
    // stored as an empty string.
    files.emplace_back(modelFile != nullptr ? modelFile : "");
    if (failing) return nullptr;
    entities.push_back(std::make_unique<eng::Entity>());
    return entities.back().get();
  }
  void RemoveEntity(eng::Entity* entity) override {
    (void)entity;
    // Only counted. The entity stays in the vector until the host is destroyed, so a pointer still
    // held by a test does not dangle.
    ++removed;
  }
  std::vector<std::string> files;
  std::vector<std::unique_ptr<eng::Entity>> entities;
  int removed = 0;
  bool failing = false;
};

class PersonLifecycle : public personworld::World {};

TEST_F(PersonLifecycle, APersonWithoutPrototypeIsAHealthyCivilianWithItsDrawsInOrder) {
  // Seeding twice with the same number lets the test draw the values first and then have the
  // constructor draw the same ones. The order is part of the check: the first draw gives the voice
  // interval, 5 to 35, the second the idle clock, -10 to 5.
  BLSeedRand15(11);
  const float first = static_cast<float>(BLRand15()) / 32767.0f;
  const float second = static_cast<float>(BLRand15()) / 32767.0f;
  BLSeedRand15(11);
  EPerson person;
  EXPECT_STREQ(person.mGender.GetText(), "noGender");
  EXPECT_EQ(person.GetRoleType(), PRT_CIVILIAN);
  EXPECT_TRUE(person.mUseDefaultMessagePool);
  EXPECT_FLOAT_EQ(person.mVoiceInterval, 5.0f + 30.0f * first);
  EXPECT_FLOAT_EQ(person.mIdleClock, 15.0f * second - 10.0f);
  EXPECT_FLOAT_EQ(person.mHealth, 1000.0f);
  EXPECT_FLOAT_EQ(person.mLife, 1000.0f);
  EXPECT_FLOAT_EQ(person.mFleeHealth, 700.0f);
  EXPECT_FLOAT_EQ(person.mSpeed, 4.0f);
  EXPECT_EQ(person.mTerrainClass, 9);
  EXPECT_EQ(person.mReactionMode, 2);
  EXPECT_EQ(person.mAimTarget, -1);
  EXPECT_EQ(person.mInjurerID, -1);
  EXPECT_EQ(person.mFleeDirection.w, 1.0f);
  // This is reserved room, not content: at least six stimuli fit before the vector has to allocate
  // again.
  EXPECT_GE(person.mStimuli.capacity(), 6u);
  EXPECT_EQ(person.mFireObject, nullptr);
  EXPECT_EQ(person.mEntity, nullptr);
  EXPECT_FALSE(person.HasFlag(OF_SHOOTABLE));
}

// Unknown values fall back: role 0 gives a civilian and gender 9 gives "noGender". Such a civilian
// still differs from one with role 1, as it does not use the default message pool.
TEST_F(PersonLifecycle, PrototypesSetRoleShootableFlagPoolAndGender) {
  struct Case {
    int32_t role;
    int32_t gender;
    int32_t animalRole;
    int32_t wantRole;
    bool shootable;
    bool defaultPool;
    const char* genderName;
    // What the behaviour means depends on the role. For animals it is the animal role of the
    // prototype, so 12 is kept, while 20 is refused and leaves 0.
    int32_t wantBehaviour;
    int32_t wantInjury;
  };
  const Case cases[] = {
      {1, 0, 0, PRT_CIVILIAN, false, true, "Man", 0, 0},
      {2, 1, 0, PRT_SQUAD, false, false, "Woman", 0, 0},
      {3, 0, 0, PRT_GANGSTER, true, false, "Man", 1, 0},  // a new gangster attacks the units
      {4, 2, 0, PRT_DROWNING, false, false, "Kid", 0, 1},
      {5, 3, 12, PRT_ANIMAL, false, false, "Animal", 12, 0},
      {5, 3, 20, PRT_ANIMAL, false, false, "Animal", 0, 0},  // outside 0..15: ignored
      {0, 9, 0, PRT_CIVILIAN, false, false, "noGender", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("role " + std::to_string(c.role) + " animal " + std::to_string(c.animalRole));
    PrototypeTraits traits;
    traits.role = c.role;
    traits.gender = c.gender;
    traits.animalRole = c.animalRole;
    auto prototype = MakePrototype(traits);
    // The person is not added to the scene, so everything checked here must have been set by the
    // constructor from the prototype.
    EPerson person(prototype.get());
    EXPECT_EQ(person.GetRoleType(), c.wantRole);
    EXPECT_EQ(person.HasFlag(OF_SHOOTABLE), c.shootable);
    EXPECT_EQ(person.mUseDefaultMessagePool, c.defaultPool);
    EXPECT_STREQ(person.mGender.GetText(), c.genderName);
    EXPECT_EQ(person.GetRole()->GetBehaviour(), c.wantBehaviour);
    EXPECT_EQ(person.mInjuryState, c.wantInjury);
    EXPECT_FLOAT_EQ(person.mResistance[7], 0.7f);
  }
}

TEST_F(PersonLifecycle, SquadTypeAndDiveCommandComeFromThePrototype) {
  PrototypeTraits traits;
  traits.role = 2;
  traits.squadType = 3;
  traits.commands = {"Dive"};
  auto prototype = MakePrototype(traits);
  EPerson person(prototype.get());
  // For a squad member the behaviour number is the squad type of the prototype.
  EXPECT_EQ(person.GetRole()->GetBehaviour(), 3);
  EXPECT_TRUE(person.mCanDive);
  EXPECT_TRUE(person.IsDiver());
  // Another kind of prototype changes nothing.
  Prototype plain(Prototype::PT_OBJECT, BLWString(u"Objects"), BLWString(u"box"), BLWString(u"box.zqp"));
  // Only person prototypes are applied. A prototype of another kind, or null, returns without
  // touching the role already set.
  person.ApplyPrototype(&plain);
  EXPECT_EQ(person.GetRoleType(), PRT_SQUAD);
  person.ApplyPrototype(nullptr);
  EXPECT_EQ(person.GetRoleType(), PRT_SQUAD);
}

// Each further row differs from "game" in one field, so each of these conditions alone is enough
// to prevent the fire object.
TEST_F(PersonLifecycle, OnlyAPersonAddedToARunningGameGetsItsFireObject) {
  auto prototype = MakePrototype({});
  struct Case {
    const char* name;
    bool session;
    bool editor;
    bool restoring;
    uint8_t value;
    bool wantFire;
  };
  const Case cases[] = {
      {"game", true, false, false, 0, true},
      {"editor", true, true, false, 0, false},
      {"no session", false, false, false, 0, false},
      {"savegame", true, false, true, 0, false},
      {"value 1", true, false, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.exists = c.session;
    editor.exists = c.editor;
    // Set only around AddActor, because the decision about the fire object is made while the
    // person is being added.
    scene->mLoadingArchive = c.restoring;
    auto* person = new EPerson(prototype.get(), c.value);
    // The position has to be there before the person is added, since the fire object takes it over
    // when it is made.
    person->mPosition = {300.0f, 200.0f, 0.0f};
    scene->AddActor(person, false);
    scene->mLoadingArchive = false;
    ASSERT_EQ(person->mFireObject != nullptr, c.wantFire);
    if (c.wantFire) {
      EFireObject* fire = person->mFireObject;
      EXPECT_EQ(fire->mOwner, person);
      EXPECT_EQ(fire->mUnit, person);
      EXPECT_FLOAT_EQ(fire->mInnerRadius, 50.0f);
      EXPECT_FLOAT_EQ(fire->mOuterRadius, 50.0f);
      EXPECT_FLOAT_EQ(fire->mPosition.x, 300.0f);
      EXPECT_FLOAT_EQ(fire->mPosition.y, 200.0f);
      EXPECT_EQ(person->mSavedValue, 0);
      // It follows the person and leaves the scene with it.
      person->mPosition = {500.0f, 100.0f, 0.0f};
      // The position was written directly into the field, so the fire object moves only with this
      // call.
      person->RefreshChildren();
      EXPECT_FLOAT_EQ(fire->mPosition.x, 500.0f);
      // The id is read before the removal. The pointer must not be used after that, so the scene
      // is asked by id whether the fire object has gone.
      const int32_t fireId = fire->GetId();
      ASSERT_NE(scene->FindFireObject(fireId), nullptr);
      scene->RemoveActor(person);
      EXPECT_EQ(scene->FindFireObject(fireId), nullptr);
    } else if (!c.editor) {
      scene->RemoveActor(person);
    }
    // Puts the world back to a running game for the next row, whatever this one had set.
    editor.exists = false;
    session.exists = true;
  }
}

// Below 1000 there is no ragdoll, no push and no injury. From there on the push is the strength,
// at most 2000, and the damage three tenths of the push: 1500 gives 450, 5000 gives 2000 and 600.
TEST_F(PersonLifecycle, BlastsBelow1000DoNothingAndStrongOnesArePushedAtMost2000) {
  struct Case {
    float strength;
    bool ragdoll;
    float push;
    float damage;
  };
  const Case cases[] = {{900.0f, false, 0.0f, 0.0f}, {1500.0f, true, 1500.0f, 450.0f}, {5000.0f, true, 2000.0f, 600.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    // The recording person takes the place of a real one, so push and damage are seen before
    // resistance or health change them.
    auto* person = static_cast<RecordingPerson*>(scene->AddActor(new RecordingPerson(uint8_t{0}), false));
    // The person stands at +100 on x from the centre of the field, so a push away from it must
    // have a positive x.
    Stand(*person, {100.0f, 0.0f, 0.0f});
    ForceField field;
    field.mPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    field.mRadius = 1000.0f;
    field.mType = ForceField::kRadial;
    field.mForceType = ForceField::kConstant;
    field.mForce = c.strength;
    person->ApplyForceFieldPush(&field);
    EXPECT_EQ(person->IsRagdoll(), c.ragdoll);
    if (c.ragdoll) {
      ASSERT_EQ(person->impulses.size(), 1u);
      EXPECT_NEAR(person->impulses[0].Length(), c.push, 0.01f);
      EXPECT_GT(person->impulses[0].x, 0.0f);  // away from the centre
      ASSERT_EQ(person->injuries.size(), 1u);
      EXPECT_EQ(person->injuries[0].reason, IR_ENERGY);
      EXPECT_NEAR(person->injuries[0].damage, c.damage, 0.01f);
      EXPECT_EQ(person->injuries[0].injurer, -1);
      EXPECT_TRUE(person->injuries[0].collapse);
    } else {
      EXPECT_TRUE(person->impulses.empty());
      EXPECT_TRUE(person->injuries.empty());
    }
    scene->RemoveActor(person);
  }
}

TEST_F(PersonLifecycle, AnimalsIgnoreBlastsAndMultiplayerSwitchesKeepPersonsStanding) {
  PrototypeTraits animal;
  animal.role = 5;
  auto animalPrototype = MakePrototype(animal);
  EPerson deer(animalPrototype.get());
  ForceField field;
  field.mRadius = 1000.0f;
  field.mType = ForceField::kRadial;
  // Far above the 1000 that fells other persons, so only the animal role can explain that the deer
  // stays up.
  field.mForce = 5000.0f;
  deer.mPosition = {100.0f, 0.0f, 0.0f};
  deer.ApplyForceFieldPush(&field);
  EXPECT_FALSE(deer.IsRagdoll());

  // Multiplayer with "zq_mp_noragdolls": no ragdoll.
  session.multiplayer = true;
  BLCVar* noRagdolls = BLCVarManager::Peek()->Find("zq_mp_noragdolls");
  ASSERT_NE(noRagdolls, nullptr);
  noRagdolls->SetBool(true);
  EPerson civilian;
  civilian.EnablePhysics();
  EXPECT_FALSE(civilian.IsRagdoll());
  // The variable lives in the global manager and not in the fixture, so it would stay set for
  // later tests.
  noRagdolls->SetBool(false);
  session.multiplayer = false;

  // A rescue dog is hidden instead.
  PrototypeTraits dog;
  dog.role = 2;
  // A squad member whose prototype has the "bark" animation is treated as a rescue dog.
  dog.animations = {"bark"};
  auto dogPrototype = MakePrototype(dog);
  EPerson rescueDog(dogPrototype.get());
  rescueDog.EnablePhysics();
  EXPECT_FALSE(rescueDog.IsRagdoll());
  EXPECT_TRUE(rescueDog.IsHidden());
}

// A stretcher carrier whose team splits when it falls: it names its partner once.
class Carrier : public EPerson {
 public:
  using EPerson::EPerson;
  bool SplitStretcherTeam(EPerson** second, EPerson* patient) override {
    (void)patient;
    // The partner is handed out once. A second call finds null and answers false, so the same team
    // cannot be split twice.
    EPerson* named = std::exchange(partner, nullptr);
    if (second != nullptr) *second = named;
    return named != nullptr;
  }
  void Injure(int32_t reason, bool lying, int32_t injurer) override {
    // Records the reason and then lets the base class do its work, so the injury state really
    // changes and can be checked.
    injuries.push_back(reason);
    EPerson::Injure(reason, lying, injurer);
  }
  EPerson* partner = nullptr;
  std::vector<int32_t> injuries;
};

// The fall of the first asks its team to split, learns of the second and brings it down too. The
// second has no partner of its own, so the chain ends there. Each list holds exactly one reason,
// which shows that nobody is injured twice.
TEST_F(PersonLifecycle, AFallingStretcherCarrierTakesItsPartnerDownWithIt) {
  auto* first = static_cast<Carrier*>(scene->AddActor(new Carrier(uint8_t{0}), false));
  auto* second = static_cast<Carrier*>(scene->AddActor(new Carrier(uint8_t{0}), false));
  first->partner = second;
  first->EnablePhysics();
  EXPECT_TRUE(first->IsRagdoll());
  EXPECT_TRUE(second->IsRagdoll());
  EXPECT_EQ(first->injuries, std::vector<int32_t>{IR_ENERGY});
  EXPECT_EQ(second->injuries, std::vector<int32_t>{IR_ENERGY});
  // Both lie injured: the lying animation follows the idle one.
  EXPECT_EQ(first->mInjuryState, 1);
  EXPECT_EQ(second->mInjuryState, 1);
  EXPECT_FALSE(first->mNeedsIdleAnim);
  EXPECT_FALSE(second->mNeedsIdleAnim);
  // Without a team nobody is hurt by the fall itself.
  auto* alone = static_cast<Carrier*>(scene->AddActor(new Carrier(uint8_t{0}), false));
  // With no partner to name, the split answers false and the fall gives a ragdoll without any
  // injury.
  alone->EnablePhysics();
  EXPECT_TRUE(alone->IsRagdoll());
  EXPECT_TRUE(alone->injuries.empty());
}

// A contaminated person that leaves the scene counts as dead, first in the counter of its role,
// then in the person total, and last through the killed hook. Animals and rescue dogs skip the
// total, and a clean person causes no call at all.
TEST_F(PersonLifecycle, RemovingAContaminatedPersonCountsItsDeathByRole) {
  struct Case {
    const char* name;
    int32_t role;
    std::vector<const char*> animations;
    bool contaminated;
    std::vector<std::string> counters;
  };
  const Case cases[] = {
      {"civilian", 1, {}, true, {"counter:Civil deaths", "counter:Person deaths"}},
      {"drowning", 4, {}, true, {"counter:Civil deaths", "counter:Person deaths"}},
      {"squad", 2, {}, true, {"counter:Squad deaths", "counter:Person deaths"}},
      {"gangster", 3, {}, true, {"counter:Gangster deaths", "counter:Person deaths"}},
      {"animal", 5, {}, true, {"counter:Animal deaths"}},
      {"rescue dog", 2, {"bark"}, true, {"counter:Animal deaths"}},
      {"clean civilian", 1, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrototypeTraits traits;
    traits.role = c.role;
    traits.animations = c.animations;
    auto prototype = MakePrototype(traits);
    EPerson* person = AddPerson(prototype.get());
    // One entry set is enough for the person to count as contaminated.
    person->mContaminated[1] = c.contaminated;
    mission.calls.clear();
    // Called directly, so that the calls can be compared before the scene removes the person.
    person->OnRemove();
    std::vector<std::string> want = c.counters;
    if (c.contaminated) want.push_back("killed:" + std::to_string(person->GetId()));
    EXPECT_EQ(mission.calls, want);
    scene->RemoveActor(person);
  }
}

TEST_F(PersonLifecycle, HeldModelsStayInTheirFolder) {
  ModelHost host;
  SetPrototypeModelHost(&host);
  EPerson person;
  person.SetAttachedModel(u"Props/box.MODEL");
  ASSERT_EQ(host.files.size(), 1u);
  // The given name is put behind a fixed folder, which is why names that could lead out of it are
  // refused below.
  EXPECT_EQ(host.files[0], "mod:/Models/Objects/Props/box.MODEL");
  EXPECT_NE(person.mAttachedEntity, nullptr);
  EXPECT_EQ(person.mAttachedModel, BLWString(u"Props/box.MODEL"));

  // Names from savegames and peers that leave the folder hold nothing and load nothing.
  for (const char16_t* name : {u"../../Textures/x.MODEL", u"Props/../../x.MODEL", u"base:x.MODEL", u"/etc/x.MODEL",
                               u"C:\\x.MODEL"}) {
    SCOPED_TRACE(BLWString(name).ToNarrow().GetText());
    // The box from above is still held when the first of these names arrives. A refused name
    // therefore also drops the model held so far, and the file count staying at 1 shows that the
    // host was not asked.
    person.SetAttachedModel(name);
    EXPECT_EQ(person.mAttachedEntity, nullptr);
    EXPECT_TRUE(person.mAttachedModel.IsEmpty());
  }
  EXPECT_EQ(host.files.size(), 1u);
  EXPECT_TRUE(console.Printed("?Held model name leaves its folder"));

  // A model that cannot be made leaves no name.
  host.failing = true;
  // Here the host is asked and returns null. The name is emptied as well, so a stored name always
  // goes with an entity.
  person.SetAttachedModel(u"Props/missing.MODEL");
  EXPECT_TRUE(person.mAttachedModel.IsEmpty());
  host.failing = false;
  person.SetAttachedModel(u"Props/box.MODEL");
  person.ClearAttachedModel();
  EXPECT_EQ(person.mAttachedEntity, nullptr);
  EXPECT_TRUE(person.mAttachedModel.IsEmpty());
  // The host is a local of this test, so the global pointer must not keep it.
  SetPrototypeModelHost(nullptr);
}

// The command runs over the persons in the scene. It raises the one still without a level to 1 and
// leaves a level already reached, 3 here, as it is.
TEST_F(PersonLifecycle, CheatRunUpgradesOnlyPersonsWithoutALevel) {
  EPerson* first = AddPerson(nullptr);
  EPerson* second = AddPerson(nullptr);
  second->mUpgradeLevel = 3;
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("cheat_run"));
  EXPECT_EQ(first->mUpgradeLevel, 1);
  EXPECT_EQ(second->mUpgradeLevel, 3);
}

TEST_F(PersonLifecycle, ReferencesToObjectsThatLeftTheSceneComeBackEmpty) {
  EPerson* person = AddPerson(nullptr);
  EPerson* medic = AddPerson(nullptr);
  person->SetTreatedBy(medic);
  EXPECT_EQ(person->GetTreatedBy(), medic);
  // The id is valid but belongs to a person, so the vehicle lookup has to check the kind of the
  // object it finds and answer null.
  person->SetVehicleId(medic->GetId());  // not a vehicle
  EXPECT_EQ(person->GetVehicle(), nullptr);
  scene->RemoveActor(medic);
  // The medic was removed, so the person must not hand out the old pointer; the lookup comes back
  // empty.
  EXPECT_EQ(person->GetTreatedBy(), nullptr);
}

TEST_F(PersonLifecycle, StartOnPathWaitsThenFollowsTheStandardOrEscapePath) {
  EPerson* person = AddPerson(nullptr);
  person->StartOnPath();
  EXPECT_TRUE(person->GetActionList().IsEmpty());  // no path names
  person->mStandardPath = u"walk";
  // A linked person does not start, even with a path name set; the path is taken up only after the
  // link has gone.
  person->mLinked = true;
  person->StartOnPath();
  EXPECT_TRUE(person->GetActionList().IsEmpty());
  person->mLinked = false;
  person->StartOnPath();
  // Only the wait is in the list at first. The check must stop the test on any other action, since
  // the cast below takes the type for granted.
  ASSERT_EQ(ActionNames(*person), std::vector<std::string>{"EActionWait"});
  const auto* wait = static_cast<const EActionWait*>(person->GetActionList().GetCurrent());
  ASSERT_NE(wait, nullptr);
  // The wait is between 0 and 4, so only its limits are checked and not an exact value.
  EXPECT_GE(wait->GetDuration(), 0.0f);
  EXPECT_LE(wait->GetDuration(), 4.0f);
}

}  // namespace
