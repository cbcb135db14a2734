// The animal role over the persons' small world: speeds and death cries by kind, herds on paths,
// the wander step's refusals, the birds' animation rates, the attacking wolf's prey and the polar
// bear's provocation; the record tails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/path.h"
#include "game/persons/person_role.h"
#include "net/netarchive.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::PrototypeTraits;

// Records the samples animals play.
class Sounds : public PersonSounds {
 public:
  // Reasons are answered with 0 and left out of the record, so `played` holds 3D samples only.
  int PlayReason(const EPerson&, const char16_t*) override { return 0; }
  int PlaySample3D(const char16_t* url, const eng::Vec3&) override {
    std::string name;
    // Each UTF-16 unit is cut down to one char, which keeps the text intact only for ASCII URLs.
    // In return the tests can compare with plain literals.
    for (const char16_t* c = url; *c != 0; ++c) name += static_cast<char>(*c);
    played.push_back(name);
    // The handle is the length of the list after the push: the first sample gets 1, and numbering
    // starts over once a test clears the list.
    return static_cast<int>(played.size());
  }
  bool IsAudible(int) const override { return false; }
  std::vector<std::string> played;
};

class Animals : public personworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    EPath::RegisterClass();
    SetPersonSounds(&sounds);
    PrototypeTraits traits;
    traits.role = PRT_ANIMAL;
    // The bird test counts "flying" and "gliding" by name, so both must stay in this set.
    traits.animations = {"flying", "gliding", "idle", "idle2", "wait1", "wait2"};
    beast = personworld::MakePrototype(traits);
    human = personworld::MakePrototype(PrototypeTraits{});
    PrototypeTraits dog;
    dog.role = PRT_ANIMAL;
    dog.animations = {"bark"};
    rescueDog = personworld::MakePrototype(dog);
  }
  void TearDown() override {
    // The seam holds a raw pointer to a member of this fixture, so it is taken back before the
    // world is torn down.
    SetPersonSounds(nullptr);
    World::TearDown();
  }
  // Without a prototype the animal is made from `beast`. The role is set first because the kind is
  // a behaviour of that role. A refused kind is reported, but the person is still returned.
  EPerson* AddAnimal(int32_t kind, const eng::Vec3& at, Prototype* prototype = nullptr) {
    EPerson* animal = AddPerson(prototype != nullptr ? prototype : beast.get(), at);
    animal->SetRole(PRT_ANIMAL, true);
    EXPECT_TRUE(animal->SetBehaviour(kind));
    return animal;
  }
  EPerson* AddHuman(int32_t role, const eng::Vec3& at) {
    EPerson* person = AddPerson(human.get(), at);
    person->SetRole(role, true);
    return person;
  }
  // The animal role of the person; a failure (and a spare role) when it has none.
  static PersonRoleAnimal& Role(EPerson& person) {
    auto* role = dynamic_cast<PersonRoleAnimal*>(person.GetRole());
    if (role != nullptr) return *role;
    ADD_FAILURE() << "no animal role";
    // Static, so the returned reference stays valid after the call. It is one object shared by all
    // failing calls, and it has no person.
    static PersonRoleAnimal spare(nullptr);
    return spare;
  }
  // Lays a straight path of 5000 units along x and starts the animal on it; the path has to be
  // assigned before the motion starts.
  void PutOnPath(EPerson& animal) {
    auto* path = static_cast<EPath*>(scene->CreatePath());
    path->mPoints.AddPoint(eng::Vec3{0, 0, 0}, false);
    path->mPoints.AddPoint(eng::Vec3{5000, 0, 0}, false);
    animal.mPath = path;
    animal.StartPathMotion();
  }

  Sounds sounds;
  // The fixture owns the prototypes and persons are given raw pointers to them, so they have to
  // outlive the scene's persons. They do: members are destroyed after TearDown has run.
  std::unique_ptr<PersonPrototype> beast;
  std::unique_ptr<PersonPrototype> human;
  std::unique_ptr<PersonPrototype> rescueDog;
};

TEST_F(Animals, SpeedsFollowTheKindTable) {
  struct Case {
    int32_t kind;
    float walking;
  };
  const Case cases[] = {{0, 2.0f},  {1, 1.4f},  {2, 2.0f}, {3, 1.7f},  {5, 3.0f},  {9, 2.8f},
                        {10, 6.0f}, {11, 1.0f}, {13, 2.6f}, {14, 7.0f}, {15, 2.5f}};
  EPerson* animal = AddAnimal(0, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(animal->SetBehaviour(c.kind));
    // The table lists walking speeds. A kind that can run is expected at twice its entry and kind
    // 15 at three times, so 2.5 becomes 7.5. Kind 14 is expected at 7.0 whether it can run or not.
    const float factor = animal->CanRun() && c.kind != 14 ? (c.kind == 15 ? 3.0f : 2.0f) : 1.0f;
    EXPECT_FLOAT_EQ(Role(*animal).GetSpeed(), c.kind == 14 ? 7.0f : c.walking * factor);
  }
  EPerson* dog = AddAnimal(PersonRoleAnimal::kDog, {100, 0, 0}, rescueDog.get());
  EXPECT_FLOAT_EQ(Role(*dog).GetSpeed(), 4.0f);
}

TEST_F(Animals, DeathCriesByKind) {
  struct Case {
    int32_t kind;
    const char* cry;  // null: silent
  };
  const Case cases[] = {{1, "mod:Audio/FX/Animals/Catty03.wav"},   {2, "mod:Audio/FX/Animals/Sheepisch03.wav"},
                        {6, nullptr},                              {12, "mod:Audio/FX/Animals/Polarbear04.wav"},
                        {15, "mod:Audio/FX/Animals/wolf03.wav"},  {0, nullptr}};
  EPerson* animal = AddAnimal(0, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The same animal goes through all the kinds, so the cry of the previous one has to be dropped
    // first.
    sounds.played.clear();
    ASSERT_TRUE(animal->SetBehaviour(c.kind));
    Role(*animal).OnLyingDown();
    if (c.cry == nullptr) {
      EXPECT_TRUE(sounds.played.empty());
    } else {
      // Comparing the whole list also proves that the cry is played just once.
      EXPECT_EQ(sounds.played, std::vector<std::string>{c.cry});
    }
  }
}

TEST_F(Animals, SheepOnAPathBleatsEvery9To33SecondsAndNeverWanders) {
  EPerson* sheep = AddAnimal(PersonRoleAnimal::kSheep, {0, 0, 0});
  PutOnPath(*sheep);
  Role(*sheep).mSoundTimer = 0.0f;
  std::vector<int> bleatTicks;
  // 12000 updates of 0.05 s make 600 seconds. Even with the longest gap of 33 seconds that leaves
  // room for about 18 bleats, so asking for 15 has some slack.
  for (int tick = 0; tick < 20 * 600; ++tick) {
    const size_t before = sounds.played.size();
    Role(*sheep).Update();
    if (sounds.played.size() != before) bleatTicks.push_back(tick);
    ASSERT_FALSE(sheep->HasActions());
  }
  ASSERT_GE(bleatTicks.size(), 15u);
  for (size_t i = 1; i < bleatTicks.size(); ++i) {
    // Ticks become seconds here: a gap of 180 ticks is 9 seconds. The upper limit below allows two
    // ticks beyond 33 seconds.
    const float seconds = static_cast<float>(bleatTicks[i] - bleatTicks[i - 1]) * 0.05f;
    EXPECT_GE(seconds, 9.0f);
    EXPECT_LE(seconds, 33.1f);
  }
  for (const std::string& name : sounds.played)
    EXPECT_TRUE(name == "mod:Audio/FX/Animals/sheepish01.wav" || name == "mod:Audio/FX/Animals/sheepish02.wav") << name;
}

TEST_F(Animals, WanderTargetOutsideTheBoundaryIsRefused) {
  EPerson* cow = AddAnimal(PersonRoleAnimal::kCow, {0, 0, 0});
  // A boundary far away: every target lies outside.
  scene->mMapOuterBoundaries.AddPoint(eng::Vec3{10000, 10000, 0}, false);
  scene->mMapOuterBoundaries.AddPoint(eng::Vec3{11000, 10000, 0}, false);
  scene->mMapOuterBoundaries.AddPoint(eng::Vec3{11000, 11000, 0}, false);
  int walks = 0, pauses = 0;
  for (int i = 0; i < 200; ++i) {
    // Each round starts with an empty action list, so nothing queued by the last one can influence
    // it.
    cow->ClearActions();
    const bool queued = Role(*cow).Wander();
    // A call that returns false counts neither as a walk nor as a pause.
    if (queued && Role(*cow).mWandering == 1) ++walks;
    if (queued && Role(*cow).mWandering == 0) ++pauses;
  }
  EXPECT_EQ(walks, 0);
  // The pauses show that the cow was still making choices, so the zero walks come from refused
  // targets and not from an idle role.
  EXPECT_GT(pauses, 50);
}

TEST_F(Animals, WanderWalksAndPausesInsideTheMap) {
  EPerson* cow = AddAnimal(PersonRoleAnimal::kCow, {0, 0, 0});
  int walks = 0;
  for (int i = 0; i < 200; ++i) {
    cow->ClearActions();
    if (Role(*cow).Wander() && Role(*cow).mWandering == 1) ++walks;
  }
  // Walking or pausing is a matter of chance, so the test accepts a wide band, from a quarter to
  // three quarters of the 200 calls.
  EXPECT_GT(walks, 50);
  EXPECT_LT(walks, 150);
}

TEST_F(Animals, BirdAnimationRatesOverManyTicks) {
  struct Case {
    int32_t kind;
    double perHundredTicks;
  };
  // Two of 100 draws (flying dove) or of 180 draws (crow, seagull) play an animation.
  const Case cases[] = {{PersonRoleAnimal::kFlyingDove, 2.0}, {PersonRoleAnimal::kCrow, 200.0 / 180.0},
                        {PersonRoleAnimal::kSeagull, 200.0 / 180.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EPerson* bird = AddAnimal(c.kind, {0, 0, 0});
    constexpr int kTicks = 200000;
    int plays = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
      // The name stays on the person after a play, so without this reset one play would be counted
      // again on later ticks.
      bird->mAnimationName = "";
      Role(*bird).Update();
      if (bird->mAnimationName == "flying" || bird->mAnimationName == "gliding") ++plays;
    }
    const double rate = 100.0 * plays / kTicks;
    // The dove should play about 4000 times and the others about 2200 times. Random spread is then
    // only a few percent, well inside the 15 percent allowed.
    EXPECT_NEAR(rate, c.perHundredTicks, c.perHundredTicks * 0.15);
    // Removed so that the next kind is not updated with this bird beside it.
    scene->RemoveActor(bird);
  }
}

TEST_F(Animals, AttackingWolvesSpareWolvesAndRescueDogs) {
  EPerson* wolf = AddAnimal(PersonRoleAnimal::kAttackingWolf, {0, 0, 0});
  PutOnPath(*wolf);
  AddAnimal(PersonRoleAnimal::kAttackingWolf, {100, 0, 0});
  AddAnimal(PersonRoleAnimal::kDog, {150, 0, 0}, rescueDog.get());
  // Only another wolf and a rescue dog are near, and both stand closer than the person added
  // later. The wolf must therefore stay on its path.
  Role(*wolf).Update();
  EXPECT_FALSE(wolf->HasAction("EActionWolfAttack"));
  EXPECT_TRUE(wolf->IsFollowingPath());
  EPerson* walker = AddHuman(PRT_CIVILIAN, {200, 0, 0});
  Role(*wolf).Update();
  EXPECT_TRUE(wolf->HasAction("EActionWolfAttack"));
  EXPECT_FALSE(wolf->IsFollowingPath());
  const EAction* attack = wolf->FindAction("EActionWolfAttack");
  ASSERT_NE(attack, nullptr);
  if (attack != nullptr) {
    EActionInfo info;
    const_cast<EAction*>(attack)->GetInfo(info);
    // Slot 1 of the action's info carries the victim's identifier.
    EXPECT_EQ(info.GetInt(1), walker->GetId());
  }
}

TEST_F(Animals, BearTurnsOnAShooterBeyond2500) {
  EPerson* bear = AddAnimal(PersonRoleAnimal::kPolarBear, {0, 0, 0});
  EPerson* near = AddHuman(PRT_CIVILIAN, {400, 0, 0});
  EPerson* shooter = AddHuman(PRT_SQUAD, {4000, 0, 0});
  // With no stimulus yet, the bear picks the civilian 400 away and not the squad member at 4000.
  Role(*bear).Update();
  EXPECT_EQ(Role(*bear).mVictimId, near->GetId());
  // A shot provokes it: the shooter becomes the victim however far it stands.
  EPersonStimulus shot;
  shot.mType = 2;
  shot.mSourceId = shooter->GetId();
  shot.mStrength = 100.0f;
  bear->mStimuli.push_back(shot);
  // Cleared so that the growl looked for below can only come from the provoked update.
  sounds.played.clear();
  Role(*bear).Update();
  EXPECT_EQ(Role(*bear).mVictimId, shooter->GetId());
  EXPECT_NE(std::find(sounds.played.begin(), sounds.played.end(), "mod:Audio/FX/Animals/Polarbear02.wav"),
            sounds.played.end());
  EXPECT_TRUE(bear->HasAction("EActionFindPath"));
  // Beside the victim it fights.
  bear->mStimuli.clear();
  bear->ClearActions();
  // With the stimuli, the actions and the victim all reset, the bear has to choose afresh; -1
  // stands for no victim.
  Role(*bear).mVictimId = -1;
  Stand(*near, {45, 0, 0});
  // Two updates are allowed, since the first one begins without a victim.
  Role(*bear).Update();
  Role(*bear).Update();
  EXPECT_TRUE(bear->HasAction("EActionFistFight"));
}

TEST_F(Animals, WalkingDoveFleesFromPeopleNotFromAnimals) {
  EPerson* dove = AddAnimal(PersonRoleAnimal::kWalkingDove, {0, 0, 0});
  AddAnimal(PersonRoleAnimal::kCat, {30, 0, 0});
  dove->mStimuli.clear();
  Role(*dove).Update();
  EXPECT_FALSE(dove->HasStimulus(5));
  // The person stands about as close as the cat, so distance cannot explain the different
  // reaction.
  EPerson* walker = AddHuman(PRT_CIVILIAN, {20, 0, 0});
  Role(*dove).Update();
  // This has to stop the test: with no stimulus at all, the index below would be -1.
  ASSERT_TRUE(dove->HasStimulus(5));
  EPersonStimulus stimulus;
  dove->GetStimulus(dove->GetStimulusCount() - 1, stimulus);
  EXPECT_EQ(stimulus.mSourceId, walker->GetId());
}

TEST_F(Animals, ArchiveTailRoundTrips) {
  EPerson* bear = AddAnimal(PersonRoleAnimal::kPolarBear, {0, 0, 0});
  PersonRoleAnimal& role = Role(*bear);
  // The values are unusual on purpose, so that a field lost on the way would show.
  role.mWandering = 1;
  role.mSoundTimer = 7.5f;
  role.mVictimId = 99;
  role.mVictimPoint = {1, 2, 3, 1};
  BLNetArchive written;
  ASSERT_TRUE(role.SerializeTo(written));
  // The copy has no person and is given no behaviour, so the kind checked below must come from the
  // record.
  PersonRoleAnimal copy(nullptr);
  BLNetArchive reading(written.GetStream());
  ASSERT_TRUE(copy.SerializeFrom(reading));
  EXPECT_EQ(copy.GetBehaviour(), PersonRoleAnimal::kPolarBear);
  EXPECT_EQ(copy.mWandering, 1);
  EXPECT_FLOAT_EQ(copy.mSoundTimer, 7.5f);
  EXPECT_EQ(copy.mVictimId, 99);
  EXPECT_FLOAT_EQ(copy.mVictimPoint.z, 3.0f);
}

TEST(AnimalSounds, NamesBecomeSampleUrls) {
  EXPECT_TRUE(PersonRoleAnimal::SoundUrl("Catty01") == BLWString(u"mod:Audio/FX/Animals/Catty01.wav"));
  // A name that already has its extension is kept as it is, capitals included, and gets no second
  // one.
  EXPECT_TRUE(PersonRoleAnimal::SoundUrl("wolf04.WAV") == BLWString(u"mod:Audio/FX/Animals/wolf04.WAV"));
}

}  // namespace
