// Hostile animals over the unit actions' world with the sound system on the loopback device: the
// bee swarm's flight and sting, the wolf's and dog's bites, the wolf pack gathering in its zone and
// the zombie's bite; the records of the four classes. The random generator is seeded per test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "game/actions/animal_actions.h"
#include "game/actions/point_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/objects/object.h"
#include "game/persons/person_role.h"
#include "game/scene/record_versions.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/sound_world.h"

namespace {

// Game time goes on by 0.05 s an update.
class TickingSession : public unitactiontest::CursorSession {
 public:
  float GetTickLength() const override { return 0.05f; }
};

// The animal column's value the test sets, everywhere.
class TerrainRouteFinder : public unitactiontest::FreeRouteFinder {
 public:
  float GetTerrainValue(int32_t column, const eng::Vec3& point) const override {
    (void)point;
    columns.push_back(column);
    return terrainValue;
  }
  float terrainValue = 1.0f;
  mutable std::vector<int32_t> columns;
};

class Animals : public unitactiontest::SoundWorld {
 protected:
  void SetUp() override {
    SoundWorld::SetUp();
    EPath::RegisterClass();
    personworld::RegisterPersonCommands();
    session.mission = &hintMission;
    SetSceneGameSession(&session);
    SetSceneRouteFinder(&terrain);
    BLSeedRand15(149);
    civilianKind = Kind(PRT_CIVILIAN, {});
    squadKind = Kind(PRT_SQUAD, {});
    hazmatKind = Kind(PRT_SQUAD, {"Extinguish"});
    animalKind = Kind(PRT_ANIMAL, {});
  }
  void TearDown() override {
    scene.reset();
    SetSceneRouteFinder(nullptr);
    SoundWorld::TearDown();
  }
  PersonPrototype* Kind(int32_t role, std::vector<const char*> commands) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    traits.commands = std::move(commands);
    kinds.push_back(personworld::MakePrototype(traits));
    return kinds.back().get();
  }
  EPerson* Person(PersonPrototype* kind, const eng::Vec3& at) {
    EPerson* person = AddPerson(kind, at);
    person->SetRole(kind->mRole, true);
    for (const auto& command : kind->mCommands) person->AddCommand(command.GetText(), true);
    return person;
  }
  VirtualObject* Zone(const eng::Vec3& centre, float half) {
    auto* zone = new VirtualObject();
    Polygon outline;
    for (const eng::Vec3& p : {eng::Vec3{-half, -half, 0}, eng::Vec3{half, -half, 0}, eng::Vec3{half, half, 0},
                               eng::Vec3{-half, half, 0}})
      outline.AddPoint(p + centre, false);
    zone->SetPolygon(outline);
    scene->AddActor(zone, false);
    zone->Refresh();
    return zone;
  }
  EPath* Path(const std::vector<eng::Vec3>& points) {
    auto* path = new EPath();
    Polygon line;
    for (const eng::Vec3& p : points) line.AddPoint(p.x, p.y, p.z, false);
    path->SetPoints(line);
    path->SetName(BLWString(u"wolfpath"));
    return static_cast<EPath*>(scene->AddActor(path, false));
  }
  static std::string Animation(const EGenericObject& object) { return object.mAnimationName.GetText(); }
  // Steps until the action is gone from the owner's list, at most `limit` updates; the updates
  // taken, or -1 when it is still there.
  static int UpdatesUntilGone(EGenericObject& owner, const EAction* action, int limit) {
    for (int k = 1; k <= limit; ++k) {
      owner.GetActionList().Update();
      bool present = false;
      for (int i = 0; i < owner.GetActionList().GetCount(); ++i) present |= owner.GetActionList().GetAt(i) == action;
      if (!present) return k;
    }
    return -1;
  }

  TickingSession session;
  TerrainRouteFinder terrain;
  std::vector<std::unique_ptr<PersonPrototype>> kinds;
  PersonPrototype* civilianKind = nullptr;
  PersonPrototype* squadKind = nullptr;
  PersonPrototype* hazmatKind = nullptr;
  PersonPrototype* animalKind = nullptr;
};

// --- The bee swarm ---------------------------------------------------------------------------

// The swarm flies down at its slope, never below the victim; on arrival a victim waits and waves,
// and 51 updates later it is stung into the injured state with 0.7 of its life and credited to
// the event. A hazmat firefighter neither waits nor waves nor is stung, and the action still ends
// after the 51st update.
TEST_F(Animals, TheSwarmSinksToItsVictimAndStingsAfterTheFiftyFirstUpdate) {
  for (const bool hazmat : {false, true}) {
    SCOPED_TRACE(hazmat ? "hazmat firefighter" : "civilian");
    EPerson* victim = Person(hazmat ? hazmatKind : civilianKind, {0, 0, 20});
    ASSERT_EQ(victim->IsHazmatFirefighter(), hazmat);
    EObject* swarm = AddObjectAt({600, 0, 300});
    swarm->SetHeightOffset(300.0f);
    auto* attack = swarm->PushAction<EActionBeeAttack>(APM_REPLACE, static_cast<EGenericObject*>(victim), 10.0f, 42);
    ASSERT_NE(attack, nullptr);
    EXPECT_FLOAT_EQ(attack->GetSlope(), -0.5f);
    int updates = 0;
    while (attack->IsApproaching() && updates < 200) {
      Step(*swarm);
      ++updates;
      ASSERT_GE(swarm->mHeightOffset, victim->mPosition.z) << "after update " << updates;
    }
    ASSERT_TRUE(attack->HasArrived());
    EXPECT_EQ(!Names(*victim).empty() && Names(*victim)[0] == "EActionWait", !hazmat);
    EXPECT_EQ(Animation(*victim) == "wavehelp", !hazmat);
    EXPECT_EQ(UpdatesUntilGone(*swarm, attack, 100), 51);
    EXPECT_EQ(victim->mInjuryState >= 1, !hazmat);
    if (!hazmat) {
      EXPECT_FLOAT_EQ(victim->mLife, 0.7f * victim->mMaxLife);
      EXPECT_EQ(victim->mInjurerID, 42) << "credited to the swarm's event";
    }
    scene->RemoveActor(swarm);
    scene->RemoveActor(victim);
  }
}

// Straight above the victim the horizontal distance is 0: the slope is 0 instead of a division by
// zero, and the swarm still closes in along its flight vector. A victim gone finishes the attack.
TEST_F(Animals, ASwarmStraightAboveItsVictimHasNoSlopeAndStillArrives) {
  EPerson* victim = Person(civilianKind, {100, 100, 0});
  EObject* swarm = AddObjectAt({100, 100, 200});
  auto* attack = swarm->PushAction<EActionBeeAttack>(APM_APPEND, static_cast<EGenericObject*>(victim), 5.0f, -1);
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->GetSlope(), 0.0f);
  for (int k = 0; k < 20 && attack->IsApproaching(); ++k) Step(*swarm);
  EXPECT_TRUE(attack->HasArrived());
  EXPECT_NEAR(swarm->mPosition.z, 200.0f - 19.0f * 20.0f + 0.0f, 200.0f) << "it came down";
  scene->RemoveActor(victim);
  EXPECT_EQ(Step(*swarm), AR_FINISHED);
  EXPECT_FALSE(swarm->HasActions());
  EXPECT_EQ(swarm->PushAction<EActionBeeAttack>(APM_APPEND, nullptr, 5.0f, -1), nullptr) << "a victim is required";
}

// --- Wolves and dogs ---------------------------------------------------------------------------

// Ground where animals may not attack, or a victim beyond 100, ends the attack at once; a victim
// gone fails it.
TEST_F(Animals, AWolfAttackEndsAtOnceOnForbiddenGroundOrBeyondItsReach) {
  const struct {
    const char* what;
    float terrain;
    float x;
    EActionResult result;
  } cases[] = {{"animal ground 0", 0.0f, 80.0f, AR_FINISHED},
               {"beyond 100", 1.0f, 300.0f, AR_FINISHED},
               {"within reach", 1.0f, 80.0f, AR_RUNNING}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    terrain.terrainValue = c.terrain;
    terrain.columns.clear();
    EPerson* wolf = Person(animalKind, {0, 0, 0});
    EPerson* victim = Person(civilianKind, {c.x, 0, 0});
    ASSERT_NE(wolf->PushAction<EActionWolfAttack>(APM_APPEND, static_cast<EGenericObject*>(victim)), nullptr);
    EXPECT_EQ(Step(*wolf), c.result);
    if (c.terrain == 0.0f) {
      EXPECT_EQ(terrain.columns, std::vector<int32_t>{animal_actions::kAnimalColumn});
    }
    EXPECT_EQ(victim->mHealth, victim->mMaxHealth);
    scene->RemoveActor(victim);
    if (wolf->HasActions()) {
      EXPECT_EQ(Step(*wolf), AR_FAILED) << "the victim is gone";
    }
    scene->RemoveActor(wolf);
  }
  EPerson* wolf = Person(animalKind, {0, 0, 0});
  EObject* crate = AddObjectAt({50, 0, 0});
  EXPECT_EQ(wolf->PushAction<EActionWolfAttack>(APM_APPEND, static_cast<EGenericObject*>(crate)), nullptr)
      << "only a person is bitten";
}

// The cycle: grip in the first update (victim held 3 s, uncontrollable, "fistfight01"), the bite
// a second later with its share of the maximum health (a dog 0.0625 whatever it was given, a wolf
// pushed without a factor 0.25), the attacker beside the victim, then the release.
TEST_F(Animals, BitesTakeTheirShareAndTheDogAlwaysASixteenth) {
  const struct {
    const char* what;
    bool dog;
    float given;
    bool byDefault;
    float share;
  } cases[] = {{"dog given a half", true, 0.5f, false, 0.0625f},
               {"wolf by default", false, 0.0f, true, 0.25f},
               {"wolf given a tenth", false, 0.1f, false, 0.1f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* wolf = Person(animalKind, {0, 0, 0});
    EPerson* victim = Person(squadKind, {60, 0, 0});
    victim->SetControllable(true, false);
    EActionWolfAttack* attack =
        c.byDefault ? wolf->PushAction<EActionWolfAttack>(APM_APPEND, static_cast<EGenericObject*>(victim))
                    : wolf->PushAction<EActionWolfAttack>(APM_APPEND, static_cast<EGenericObject*>(victim), c.dog,
                                                          false, c.given);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(Step(*wolf), AR_RUNNING);
    EXPECT_TRUE(attack->IsGripped());
    EXPECT_FALSE(victim->IsControllable());
    EXPECT_TRUE(victim->IsCurrentAction("EActionWait"));
    EXPECT_EQ(Animation(*victim), "fistfight01");
    int updates = 1;
    while (victim->mHealth == victim->mMaxHealth && updates < 40) {
      Step(*wolf);
      ++updates;
    }
    EXPECT_EQ(updates, 21) << "a second after the grip";
    // The injury takes the victim's resistance to bites off the amount, as every injury does.
    const float resistance = victim->mResistance[animal_actions::kBiteCause];
    EXPECT_NEAR(victim->mMaxHealth - victim->mHealth, c.share * victim->mMaxHealth - resistance, 1e-2f);
    EXPECT_EQ(Animation(*wolf), "attack");
    EXPECT_FALSE(attack->IsFirstBite());
    EXPECT_NEAR((wolf->mPosition - victim->mPosition).Length(), 100.0f, 1e-2f) << "placed beside the victim";
    EXPECT_FLOAT_EQ(attack->GetCountdown(), 5.0f - 0.05f);
    // Two seconds later the victim is let go and may be commanded again.
    for (int k = 0; k < 40 && !attack->IsReleased(); ++k) Step(*wolf);
    EXPECT_TRUE(attack->IsReleased());
    EXPECT_TRUE(victim->IsControllable());
    wolf->ClearActions();
    scene->RemoveActor(wolf);
    scene->RemoveActor(victim);
  }
}

// A bite that lowers nothing fails the attack; a mauling one sets the bleed rate to 5 and the
// attack goes on while the victim is injured, until it is dead.
TEST_F(Animals, AHarmlessBiteFailsAndAMaulingGoesOnUntilDeath) {
  EPerson* wolf = Person(animalKind, {0, 0, 0});
  EPerson* tough = Person(civilianKind, {60, 0, 0});
  tough->mResistance[animal_actions::kBiteCause] = 1.0e6f;
  ASSERT_NE(wolf->PushAction<EActionWolfAttack>(APM_APPEND, static_cast<EGenericObject*>(tough)), nullptr);
  EActionResult result = AR_RUNNING;
  for (int k = 0; k < 40 && result == AR_RUNNING; ++k) result = Step(*wolf);
  EXPECT_EQ(result, AR_FAILED);
  EXPECT_EQ(tough->mHealth, tough->mMaxHealth);

  EPerson* mauled = Person(civilianKind, {-60, 0, 0});
  mauled->mInjuryState = 1;
  mauled->mInjuredLifeDrain = 2.0f;
  auto* maul = wolf->PushAction<EActionWolfAttack>(APM_APPEND, static_cast<EGenericObject*>(mauled), false, true, 0.25f);
  ASSERT_NE(maul, nullptr);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(Step(*wolf), AR_RUNNING) << "an injured victim is mauled on";
  EXPECT_FLOAT_EQ(mauled->mInjuredLifeDrain, animal_actions::kMaulBleedRate);
  mauled->mInjuryState = 3;
  EXPECT_EQ(Step(*wolf), AR_FINISHED);
}

// The damage factor rides in records from the version that carries it; an older record gives the
// push operations' quarter, so a loaded attack bites on instead of failing at its next bite.
TEST_F(Animals, ALoadedWolfAttackKeepsItsDamageFactor) {
  EPerson* wolf = Person(animalKind, {0, 0, 0});
  EPerson* victim = Person(civilianKind, {60, 0, 0});
  auto* attack = wolf->PushAction<EActionWolfAttack>(APM_APPEND, static_cast<EGenericObject*>(victim), false, false, 0.1f);
  ASSERT_NE(attack, nullptr);
  for (const int32_t version : {static_cast<int32_t>(RecordVersion::kSceneArchive), animal_actions::kDamageFactorVersion - 1}) {
    SCOPED_TRACE(version);
    BLNetArchive out;
    out.SetVersion(version);
    ASSERT_TRUE(attack->SerializeTo(out));
    BLNetArchive in(out.GetStream());
    in.SetVersion(version);
    EActionWolfAttack loaded;
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_FLOAT_EQ(loaded.GetDamageFactor(), version >= animal_actions::kDamageFactorVersion ? 0.1f : 0.25f);
    EXPECT_EQ(loaded.GetTargetId(), victim->GetId());
  }
}

// --- The wolf pack -----------------------------------------------------------------------------

// A wolf outside its zone walks in first; a pack of one leaves as soon as its wolf is inside (it
// counts itself): to the path's first point, a wait below a second, then along the path. Without
// a path it finishes where it stands. A pack of two waits for the second wolf.
TEST_F(Animals, APackOfOneLeavesAsSoonAsItsWolfIsInTheZone) {
  VirtualObject* zone = Zone({0, 0, 0}, 200.0f);
  EPath* path = Path({{500, 0, 0}, {900, 0, 0}});
  EPerson* outside = Person(animalKind, {1000, 1000, 0});
  ASSERT_NE(outside->PushAction<EActionWolfpackWait>(APM_APPEND, static_cast<Actor*>(zone), 1), nullptr);
  Step(*outside);
  EXPECT_NE(outside->GetCurrentAction(), nullptr);
  EXPECT_FALSE(outside->IsCurrentAction("EActionWolfpackWait")) << "it walks into the zone first";

  EPerson* wolf = Person(animalKind, {20, 20, 0});
  wolf->SetPath(path, true, 0.0f, false);
  wolf->mPathFlag = true;
  auto* wait = wolf->PushAction<EActionWolfpackWait>(APM_APPEND, static_cast<Actor*>(zone), 1);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(Step(*wolf), AR_RUNNING);
  EXPECT_TRUE(wait->IsDone());
  const std::vector<std::string> names = Names(*wolf);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "EActionWolfpackWait");
  EXPECT_EQ(names[2], "EActionWait");
  EXPECT_EQ(names[3], "EActionUsePath");
  EXPECT_EQ(Step(*wolf), AR_FINISHED);

  EPerson* lone = Person(animalKind, {-20, 20, 0});
  ASSERT_NE(lone->PushAction<EActionWolfpackWait>(APM_APPEND, static_cast<Actor*>(zone), 1), nullptr);
  Step(*lone);
  EXPECT_EQ(Names(*lone), std::vector<std::string>{"EActionWolfpackWait"}) << "nothing queued without a path";
  EXPECT_EQ(Step(*lone), AR_FINISHED);
  EXPECT_FALSE(lone->HasActions());

  EPerson* first = Person(animalKind, {0, -20, 0});
  auto* pack = first->PushAction<EActionWolfpackWait>(APM_APPEND, static_cast<Actor*>(zone), 2);
  ASSERT_NE(pack, nullptr);
  Step(*first);
  Step(*first);
  EXPECT_FALSE(pack->IsDone()) << "one of two";
  EPerson* second = Person(animalKind, {0, -40, 0});
  ASSERT_NE(second->PushAction<EActionWolfpackWait>(APM_APPEND, static_cast<Actor*>(zone), 2), nullptr);
  Step(*first);
  EXPECT_TRUE(pack->IsDone());

  scene->RemoveActor(zone);
  EXPECT_EQ(Step(*second), AR_FAILED) << "the zone is gone";
  EXPECT_EQ(first->PushActionWolfpackWait(APM_APPEND, second, 1), nullptr) << "a person is no zone";
}

// --- Zombies ---------------------------------------------------------------------------------

// A bitten civilian turns to the zombie, fights 6 s and becomes a zombie walker five seconds
// later with the zombie's event; a squad or zombie victim fails at once; one injured meanwhile is
// not converted.
TEST_F(Animals, AZombieBiteTurnsACivilianAfterFiveSeconds) {
  EPerson* zombie = Person(civilianKind, {0, 0, 0});
  zombie->SetBehaviour(animal_actions::kZombieWalker);
  zombie->mEventType = 12;
  EPerson* victim = Person(civilianKind, {60, 0, 0});
  auto* bite = zombie->PushAction<EActionZombieBite>(APM_APPEND, static_cast<EGenericObject*>(victim));
  ASSERT_NE(bite, nullptr);
  EXPECT_EQ(Step(*zombie), AR_RUNNING);
  EXPECT_EQ(Animation(*zombie), "fistfight01");
  EXPECT_EQ(Names(*victim), (std::vector<std::string>{"EActionTurnTo", "EActionSwitchAnim", "EActionWait"}));
  const int turned = UpdatesUntilGone(*zombie, bite, 200);
  EXPECT_GE(turned, 100) << "five seconds of 0.05";
  EXPECT_LE(turned, 101);
  ASSERT_NE(victim->GetRole(), nullptr);
  EXPECT_TRUE(victim->GetRole()->IsZombie());
  EXPECT_EQ(victim->mEventType, 12);

  const struct {
    const char* what;
    PersonPrototype** kind;
    bool zombieAlready;
    int injureAfter;  // updates, or -1
  } cases[] = {{"a squad member", &squadKind, false, -1},
               {"a zombie", &civilianKind, true, -1},
               {"injured meanwhile", &civilianKind, false, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* other = Person(*c.kind, {-60, 0, 0});
    if (c.zombieAlready) other->SetBehaviour(animal_actions::kZombieWalker);
    ASSERT_NE(zombie->PushAction<EActionZombieBite>(APM_APPEND, static_cast<EGenericObject*>(other)), nullptr);
    EActionResult result = AR_RUNNING;
    for (int k = 0; k < 200 && result == AR_RUNNING; ++k) {
      if (k == c.injureAfter) other->mInjuryState = 1;
      result = Step(*zombie);
    }
    EXPECT_EQ(result, AR_FAILED);
    if (c.injureAfter >= 0) {
      EXPECT_FALSE(other->GetRole()->IsZombie());
    }
    scene->RemoveActor(other);
  }
}

// Ending a bite whose victim has left the scene only sets the zombie idle.
TEST_F(Animals, EndingABiteWithoutItsVictimOnlyResetsTheZombie) {
  EPerson* zombie = Person(civilianKind, {0, 0, 0});
  zombie->SetBehaviour(animal_actions::kZombieWalker);
  EPerson* victim = Person(civilianKind, {60, 0, 0});
  ASSERT_NE(zombie->PushAction<EActionZombieBite>(APM_APPEND, static_cast<EGenericObject*>(victim)), nullptr);
  Step(*zombie);
  scene->RemoveActor(victim);
  zombie->ClearActions();
  EXPECT_FALSE(zombie->HasActions());
  EXPECT_NE(Animation(*zombie), "fistfight01");
}

// --- Records -----------------------------------------------------------------------------------

TEST_F(Animals, EveryRecordRoundTrips) {
  EPerson* wolf = Person(animalKind, {0, 0, 0});
  EPerson* victim = Person(civilianKind, {60, 0, 0});
  EPerson* zombie = Person(civilianKind, {-60, 0, 0});
  zombie->SetBehaviour(animal_actions::kZombieWalker);
  EObject* swarm = AddObjectAt({300, 0, 200});
  VirtualObject* zone = Zone({0, 0, 0}, 200.0f);
  recordtest::ExpectRecordRows(
      {
          {"EActionBeeAttack",
           [&] { return swarm->PushAction<EActionBeeAttack>(APM_APPEND, static_cast<EGenericObject*>(victim), 2.0f, 7); },
           true},
          {"EActionWolfAttack",
           [&] { return wolf->PushAction<EActionWolfAttack>(APM_APPEND, static_cast<EGenericObject*>(victim), true, true, 0.3f); },
           true},
          {"EActionWolfpackWait",
           [&] { return Person(animalKind, {1000, 0, 0})->PushAction<EActionWolfpackWait>(APM_APPEND, static_cast<Actor*>(zone), 3); },
           true},
          {"EActionZombieBite",
           [&] { return zombie->PushAction<EActionZombieBite>(APM_APPEND, static_cast<EGenericObject*>(victim)); }, true},
      },
      false);
}

}  // namespace
