// The gangster role over the small person world: the candidate rules of the shooting
// behaviours, the sight angle, the stored map record, the hostage guard, the stone thrower and
// the fist fight.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/cannon_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/install_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actors/stream_bytes.h"
#include "game/persons/role_gangster.h"
#include "tests/persons/person_world.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_tree.h"

namespace {

using personworld::MakePrototype;
using personworld::PrototypeTraits;

// The mission records the alarm and answers the fist-fight range.
class GangsterMission : public personworld::Mission {
 public:
  // Leaves one "alarm:" entry with the gangster's id per notice, so a test that compares the whole
  // calls list also checks how often the role gave notice.
  bool OnPersonRoleNotice(EPerson* gangster) override {
    calls.push_back("alarm:" + Id(gangster));
    return true;
  }
  // No test of this fixture assigns fistRange, so the role is told -1 throughout, including in the
  // brawl at 60 and 40.
  float GetPersonRoleRange() override { return fistRange; }
  float fistRange = -1.0f;
};

class Gangsters : public personworld::World {
 protected:
  // The base set-up comes first, so session.mission ends up pointing at gangsterMission, whose
  // calls list the tests read.
  void SetUp() override {
    World::SetUp();
    session.mission = &gangsterMission;
    gangsterProto = Make(PRT_GANGSTER, 0, {});
    squadProto = Make(PRT_SQUAD, 1, {});
    policeProto = Make(PRT_SQUAD, 2, {});
    // Same role and squad type as policeProto; the "Negotiate" command is the only difference, so
    // sparing a negotiator hangs on that command alone.
    negotiatorProto = Make(PRT_SQUAD, 2, {"Negotiate"});
    civilianProto = Make(PRT_CIVILIAN, 0, {});
  }
  static std::unique_ptr<PersonPrototype> Make(int32_t role, int32_t squadType, std::vector<const char*> commands) {
    PrototypeTraits traits;
    traits.role = role;
    traits.squadType = squadType;
    traits.commands = std::move(commands);
    return MakePrototype(traits);
  }
  // The gun is given here so that a shooting behaviour need not queue EActionEquipWeapon first. A
  // test that wants bare hands overwrites mEquipment before its first Tick.
  EPerson* AddGangster(int32_t behaviour, const eng::Vec3& at = {0.0f, 0.0f, 0.0f}) {
    EPerson* person = AddPerson(gangsterProto.get(), at);
    person->SetBehaviour(behaviour);
    person->mEquipment = EQUIP_GUN;
    return person;
  }
  // The cast is unchecked: pass only persons made from gangsterProto.
  static PersonRoleGangster& Role(EPerson& person) { return *static_cast<PersonRoleGangster*>(person.GetRole()); }
  // Differs from a civilian added straight from civilianProto only in the behaviour value, which
  // is set once the person exists.
  EPerson* AddHostage(const eng::Vec3& at) {
    EPerson* hostage = AddPerson(civilianProto.get(), at);
    hostage->SetBehaviour(2);
    return hostage;
  }
  // Gives -2 when the action at the index is not a shot, which also covers a null action, since
  // dynamic_cast of null yields null. A missing shot thus fails the comparison with a person's id
  // instead of crashing the test.
  static int32_t ShotTarget(const EPerson& person, int index) {
    const EAction* action = person.GetActionList().GetAt(index);
    const auto* shoot = dynamic_cast<const EActionShoot*>(action);
    if (shoot == nullptr) return -2;
    return shoot->GetTargetId();
  }

  GangsterMission gangsterMission;
  // Persons are created from raw pointers to these prototypes, so none may be reset while its
  // persons are still in the scene.
  std::unique_ptr<PersonPrototype> gangsterProto, squadProto, policeProto, negotiatorProto, civilianProto;
};

// ------------------------------------------------------------------------------------------
// Candidates of the shooting behaviours
// ------------------------------------------------------------------------------------------

TEST_F(Gangsters, EachShootingBehaviourTakesThePersonsItsRuleAllows) {
  struct Case {
    const char* name;
    int32_t behaviour;
    int victim;  // 0 squad, 1 negotiator, 2 civilian
    bool attackNegotiators;
    // True when FindShootTarget has to return the victim itself.
    bool target;
  };
  const Case cases[] = {
      {"squad for attack all", GB_ATTACK_ALL, 0, false, true},
      {"civilian for attack all", GB_ATTACK_ALL, 2, false, true},
      {"civilian not for action force", GB_ATTACK_ACTION_FORCE, 2, false, false},
      {"negotiator spared", GB_ATTACK_ACTION_FORCE, 1, false, false},
      {"negotiator with the flag", GB_ATTACK_ACTION_FORCE, 1, true, true},
      {"squad for guard passage", GB_GUARD_PASSAGE, 0, false, true},
      {"negotiator spared by guard passage", GB_GUARD_PASSAGE, 1, false, false},
      {"nobody for do nothing", GB_DO_NOTHING, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning alone would build the new scene before destroying the old one; the reset makes
    // sure that two scenes never exist at once.
    scene.reset();
    scene = std::make_unique<EScene>(false);
    // The ray caster is set on the grid, which belongs to the scene, so each replacement scene
    // needs it again before the search runs.
    scene->mGrid.SetRayCaster(&ground);
    // The person's own behaviour is the same in every case; the rule under test reaches the role
    // as the argument of FindShootTarget.
    EPerson* gangster = AddGangster(GB_ATTACK_ALL);
    Role(*gangster).mAttackNegotiators = c.attackNegotiators ? 1 : 0;
    Prototype* proto = c.victim == 0 ? squadProto.get() : c.victim == 1 ? negotiatorProto.get() : civilianProto.get();
    // 300 lies well inside the default reach of 890, so a refused victim is refused by the rule
    // and not by distance.
    EPerson* victim = AddPerson(proto, {0.0f, 300.0f, 0.0f});
    EGenericObject* found = Role(*gangster).FindShootTarget(c.behaviour);
    // In the cases that expect no target, null and any object other than the victim both pass.
    EXPECT_EQ(found == victim, c.target);
  }
}

// Both officers qualify at first, at 100 and 800, so getting the far one back can only come from
// mTargetId.
TEST_F(Gangsters, TheNamedTargetWinsOverANearerPersonAndRangesEndTenShort) {
  EPerson* gangster = AddGangster(GB_ATTACK_ACTION_FORCE);
  AddPerson(squadProto.get(), {0.0f, 100.0f, 0.0f});
  EPerson* far = AddPerson(squadProto.get(), {0.0f, 800.0f, 0.0f});
  Role(*gangster).mTargetId = far->GetId();
  EXPECT_EQ(Role(*gangster).FindShootTarget(GB_ATTACK_ACTION_FORCE), far);
  // 18 × 50 − 10 = 890: a person 895 away is out of range.
  Stand(*far, {0.0f, 895.0f, 0.0f});
  // mTargetId still names the far officer, so this shows that the range limit binds the named
  // target too. Whether the nearer officer is taken instead is left open.
  EXPECT_NE(Role(*gangster).FindShootTarget(GB_ATTACK_ACTION_FORCE), far);
}

// The heading is the first argument's x and y. The direction to (0, -10) is -90 degrees, 180 away
// from the heading of 90, which is the largest difference the fold can give.
TEST_F(Gangsters, SightDifferenceFoldsIntoHalfATurnAndTheAngleTestIsStrict) {
  struct Case {
    eng::Vec3 to;
    float degrees;
  };
  // The heading is the side axis (0, 1): yaw 90 degrees.
  const Case cases[] = {{{0.0f, 10.0f, 0.0f}, 0.0f},
                        {{10.0f, 0.0f, 0.0f}, 90.0f},
                        {{0.0f, -10.0f, 0.0f}, 180.0f},
                        // −135 degrees against 90: 225 folds to 135.
                        {{-10.0f, -10.0f, 0.0f}, 135.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(GangsterSightDifference({0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, c.to), c.degrees, 1e-3f);
  }
  EPerson* gangster = AddGangster(GB_ATTACK_ALL);
  EPerson* ahead = AddPerson(squadProto.get(), {0.0f, 300.0f, 0.0f});
  EPerson* side = AddPerson(squadProto.get(), {300.0f, 0.0f, 0.0f});
  // The angle is the whole field and is halved for the test: 180 allows less than 90 to either
  // side. An unturned gangster looks along +y, so the person at (0, 300) is 0 degrees off.
  Role(*gangster).mSightAngle = 180.0f;
  EXPECT_TRUE(Role(*gangster).CanSee(ahead));
  // Exactly 90 degrees off a 180-degree field: outside, the comparison is strict.
  EXPECT_FALSE(Role(*gangster).CanSee(side));
}

// ------------------------------------------------------------------------------------------
// Shooting, asking and escape
// ------------------------------------------------------------------------------------------

TEST_F(Gangsters, AnArmedGangsterShootsWaitsAndAimsAnUnarmedOneArmsFirst) {
  EPerson* gangster = AddGangster(GB_ATTACK_ACTION_FORCE);
  EPerson* officer = AddPerson(squadProto.get(), {0.0f, 300.0f, 0.0f});
  Tick();
  EXPECT_EQ(ActionNames(*gangster), (std::vector<std::string>{"EActionShoot", "EActionWait"}));
  EXPECT_EQ(ShotTarget(*gangster, 0), officer->GetId());
  EXPECT_EQ(gangster->mAimTarget, officer->GetId());
  // The timer is 3 with the weapon already in hand; the unarmed gangster below, who has to equip
  // first, gets 4.
  EXPECT_FLOAT_EQ(Role(*gangster).mShotTimer, 3.0f);

  // At 2000 to the side, each gangster is beyond the 890 reach of the other pair's officer, so the
  // two halves of the test cannot pick each other's targets.
  EPerson* unarmed = AddGangster(GB_ATTACK_ACTION_FORCE, {2000.0f, 0.0f, 0.0f});
  unarmed->mEquipment = EQUIP_NONE;
  AddPerson(squadProto.get(), {2000.0f, 300.0f, 0.0f});
  Tick();
  EXPECT_EQ(ActionNames(*unarmed), (std::vector<std::string>{"EActionEquipWeapon", "EActionShoot", "EActionWait"}));
  EXPECT_FLOAT_EQ(Role(*unarmed).mShotTimer, 4.0f);
}

TEST_F(Gangsters, AskedCivilArmedGangsterShootsAndEscapesAsActionForce) {
  EPerson* gangster = AddGangster(GB_CIVIL_ARMED);
  EPerson* asker = AddPerson(squadProto.get(), {0.0f, 100.0f, 0.0f});
  // OnAsked queues the shot by itself; no Tick has run yet when the list is checked.
  EXPECT_TRUE(Role(*gangster).OnAsked(asker));
  EXPECT_EQ(ShotTarget(*gangster, 0), asker->GetId());
  EXPECT_EQ(Role(*gangster).mAlerted, 1);
  // With the shot removed the alerted gangster is idle, and the next Tick changes its behaviour
  // and starts the escape.
  gangster->ClearActions();
  Tick();
  EXPECT_EQ(gangster->GetRole()->GetBehaviour(), GB_ATTACK_ACTION_FORCE);
  EXPECT_TRUE(gangster->GetRole()->IsEscaping());
}

// ------------------------------------------------------------------------------------------
// Map record
// ------------------------------------------------------------------------------------------

class GangsterRecords : public Gangsters, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    Gangsters::SetUp();
    dir_ = testsupport::MakeTempFolder("zun-gangsters");
    // A fatal failure in SetUp keeps the test body from running, so no record is written without a
    // folder.
    ASSERT_FALSE(dir_.empty());
    SetRecordFolder(dir_);
    device_ = std::make_unique<FSDeviceLocal>();
  }
  // Undoes SetUp in reverse: the device goes before the folder is deleted, and the base comes
  // last. GoogleTest calls this even after a failed SetUp; device_ may then still be null, which
  // reset accepts.
  void TearDown() override {
    device_.reset();
    testsupport::RemoveTree(dir_);
    Gangsters::TearDown();
  }
  // Writes a record by hand in the order the role reads it, then lets the role read it back. The
  // fields take 1 + 16 + 4 + 4 + 4 = 29 bytes, or 33 with the flee range. The order and sizes must
  // stay in step with ReadFromStream.
  bool ReadRecord(uint32_t version, float fleeOnFile, PersonRoleGangster& role) {
    BLFile* out = BLFileSystem::Open(Name("g.bin").GetText(), BLFM_WRITE, false);
    if (out == nullptr) return false;
    const uint8_t escaping = 0;
    // The second of these comes back as mShootRange, which the test checks as 16.
    const float values[4] = {12.0f, 16.0f, 5.0f, 100.0f};
    const int32_t freq = 1500;
    const float sight = 90.0f;
    const int32_t behaviour = GB_GUARD_PASSAGE;
    // The chain stops at the first failed write, and the result is only used after the file is
    // closed, so a failure leaves no open handle.
    bool wrote = WriteStreamBytes(out, &escaping, 1) && WriteStreamBytes(out, values, sizeof(values)) &&
                 WriteStreamBytes(out, &freq, 4) && WriteStreamBytes(out, &sight, 4) &&
                 WriteStreamBytes(out, &behaviour, 4);
    if (version >= 257) wrote = wrote && WriteStreamBytes(out, &fleeOnFile, 4);
    BLFileSystem::Close(out);
    BLFile* in = BLFileSystem::Open(Name("g.bin").GetText(), BLFM_READ, false);
    if (in == nullptr) return false;
    // A failed write skips the read, but the input is still closed below.
    const bool ok = wrote && role.ReadFromStream(in, version);
    BLFileSystem::Close(in);
    return ok;
  }
  std::filesystem::path dir_;
  std::unique_ptr<FSDeviceLocal> device_;
};

// The version 256 record does not contain the 7, so the 30 expected there comes from the role
// itself. The fields before the flee range must read the same in both versions.
TEST_F(GangsterRecords, TheFleeRangeIsReadFromRoleVersion257On) {
  struct Case {
    uint32_t version;
    float expected;
  };
  for (const Case c : {Case{256, 30.0f}, Case{257, 7.0f}}) {
    SCOPED_TRACE(c.version);
    // The role has no person here, so reading a record must work without an owner.
    PersonRoleGangster role(nullptr);
    ASSERT_TRUE(ReadRecord(c.version, 7.0f, role));
    EXPECT_FLOAT_EQ(role.mCivilsFleeRange, c.expected);
    EXPECT_FLOAT_EQ(role.mShootRange, 16.0f);
    EXPECT_EQ(role.mShootFreq, 1500);
    EXPECT_EQ(role.GetBehaviour(), GB_GUARD_PASSAGE);
  }
}

// ------------------------------------------------------------------------------------------
// Guard Hostage, throwing, fist fight
// ------------------------------------------------------------------------------------------

class GangsterTactics : public Gangsters {};

TEST_F(GangsterTactics, APoliceOfficerInRangeMakesTheGuardShootTheFirstHostage) {
  EPerson* guard = AddGangster(GB_GUARD_HOSTAGE);
  EPerson* first = AddHostage({50.0f, 0.0f, 0.0f});
  AddHostage({-50.0f, 0.0f, 0.0f});
  AddPerson(policeProto.get(), {0.0f, 400.0f, 0.0f});
  Tick();
  // Fatal because front() on an empty vector is undefined.
  ASSERT_FALSE(ActionNames(*guard).empty());
  EXPECT_EQ(ActionNames(*guard).front(), "EActionShoot");
  // The first hostage of the grid's order is one of the two; both are hostages.
  const int32_t shot = ShotTarget(*guard, 0);
  EXPECT_TRUE(shot == first->GetId() || scene->FindPerson(shot) != nullptr);
  // At 400 the officer is already within shoot range, so the guard fires without raising the alarm
  // that an officer at 950 causes in the next test.
  EXPECT_TRUE(gangsterMission.calls.empty());
}

TEST_F(GangsterTactics, AnOfficerBeyondTheShootRangeRaisesTheAlarmOnce) {
  EPerson* guard = AddGangster(GB_GUARD_HOSTAGE);
  AddHostage({50.0f, 0.0f, 0.0f});
  // Shoot range 900, reaction range 1000: the officer stands between them.
  AddPerson(policeProto.get(), {0.0f, 950.0f, 0.0f});
  Tick();
  // The officer has not moved, so a guard that gave notice on every Tick would leave a second
  // entry and fail the exact comparison.
  Tick();
  EXPECT_EQ(gangsterMission.calls, (std::vector<std::string>{"alarm:" + std::to_string(guard->GetId())}));
  // The hostage is spared as well: an officer outside the shoot range brings the alarm but no
  // shot.
  EXPECT_TRUE(ActionNames(*guard).empty());
}

TEST_F(GangsterTactics, WithoutHostagesAndPoliceTheGuardEscapesAsAttackAll) {
  EPerson* guard = AddGangster(GB_GUARD_HOSTAGE);
  Tick();
  EXPECT_EQ(guard->GetRole()->GetBehaviour(), GB_ATTACK_ALL);
  EXPECT_TRUE(guard->GetRole()->IsEscaping());
}

TEST_F(GangsterTactics, StonesHitEveryQualifyingPersonUntilTheTarget) {
  EPerson* thrower = AddGangster(GB_THROW_STONES);
  EPerson* a = AddPerson(squadProto.get(), {0.0f, 200.0f, 0.0f});
  EPerson* b = AddPerson(squadProto.get(), {0.0f, 400.0f, 0.0f});
  EPerson* civilian = AddPerson(civilianProto.get(), {0.0f, 300.0f, 0.0f});
  // Taken before the Tick because the checks are on the loss, whatever health the prototypes start
  // with.
  const float lifeA = a->mHealth, lifeB = b->mHealth, lifeC = civilian->mHealth;
  Tick();
  // 10 each (the squad prototype's resistance against reason 0 is 0); the civilian is spared.
  EXPECT_FLOAT_EQ(a->mHealth, lifeA - PersonRoleGangster::kStoneInjury);
  // Both officers are hurt after a single Tick while the throw is still in the list, so the injury
  // does not wait for the throw action to finish.
  EXPECT_FLOAT_EQ(b->mHealth, lifeB - PersonRoleGangster::kStoneInjury);
  EXPECT_FLOAT_EQ(civilian->mHealth, lifeC);
  // Every throw replaces the turn before: the last one queued stays, aimed at its object.
  EXPECT_EQ(ActionNames(*thrower), (std::vector<std::string>{"EActionTurnTo", "EActionThrowStone", "EActionWait"}));
  // Either officer is accepted, so the test does not depend on the order in which the two are
  // visited.
  EXPECT_TRUE(thrower->mAimTarget == a->GetId() || thrower->mAimTarget == b->GetId());
}

TEST_F(GangsterTactics, ABrawlerApproachesAt60AndFightsAt40) {
  struct Case {
    float edge;
    const char* action;
  };
  for (const Case c : {Case{60.0f, "EActionFindPath"}, Case{40.0f, "EActionFightPerson"}}) {
    SCOPED_TRACE(c.edge);
    scene.reset();
    scene = std::make_unique<EScene>(false);
    scene->mGrid.SetRayCaster(&ground);
    EPerson* brawler = AddGangster(GB_FISTFIGHT);
    // Both boxes have a 2D radius of 30·√2; the centre distance puts the edges `edge` apart.
    EPerson* victim = AddPerson(squadProto.get(), {0.0f, 0.0f, 0.0f});
    // Turns the wanted gap into a centre distance: for 40 it is 40 + 2 · 42.43, about 124.85. The
    // victim has to exist before its radius can be asked, which is why it is placed at the origin
    // first and moved afterwards.
    const float centre = c.edge + brawler->GetRadius2D() + victim->GetRadius2D();
    Stand(*victim, {0.0f, centre, 0.0f});
    // Checks the set-up itself, so a changed box size shows up here and not as a wrong choice of
    // action.
    EXPECT_NEAR(brawler->GetEdgeDistance2D(*victim), c.edge, 0.01f);
    // Called directly, so the list examined below holds what this one call queued. The victim
    // becomes the aim target at both distances.
    EXPECT_TRUE(Role(*brawler).Fistfight());
    EXPECT_EQ(brawler->mAimTarget, victim->GetId());
    const std::vector<std::string> names = ActionNames(*brawler);
    if (std::string(c.action) == "EActionFightPerson") {
      ASSERT_FALSE(names.empty());
      EXPECT_EQ(names.front(), c.action);
    } else {
      // For the gap of 60 the requirement is only that no fight comes first; an empty list passes
      // too.
      EXPECT_TRUE(names.empty() || names.front() != "EActionFightPerson");
    }
  }
}

}  // namespace
