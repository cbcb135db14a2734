// The squad role over the persons' small world: the rescue dog's choice of victims, its release,
// roam and victim walk, its find with the bark and search sounds (RescueDog); the units' jets,
// returning fire, automatic extinguishing, leading civilians, the delta's ratings and the stored
// forms with their visuals (SquadRole).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/find_path.h"
#include "game/actions/action_cvars.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/cannon_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/install_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/fight_actions.h"
#include "game/objects/object.h"
#include "game/persons/role_squad.h"
#include "net/netarchive.h"
#include "particles/waterjet.h"
#include "tests/persons/person_world.h"

int EnsureActionClassesRegistered();

namespace {

using personworld::PrototypeTraits;

std::string Narrow(const char16_t* url) {
  std::string name;
  for (const char16_t* c = url; *c != 0; ++c) name += static_cast<char>(*c);
  return name;
}

// Records the role's sounds; a started sound plays until it is stopped.
class RoleSquadSounds : public SquadSounds {
 public:
  int Play(const char16_t* url, const eng::Vec3&, bool loop) override {
    played.push_back(Narrow(url) + (loop ? " loop" : ""));
    playing.push_back(next);
    return next++;
  }
  void Stop(int handle) override {
    stopped.push_back(handle);
    std::erase(playing, handle);
  }
  bool IsPlaying(int handle) const override { return std::find(playing.begin(), playing.end(), handle) != playing.end(); }
  bool IsMuted() const override { return muted; }
  int Count(const std::string& name) const { return static_cast<int>(std::count(played.begin(), played.end(), name)); }

  std::vector<std::string> played;
  std::vector<int> playing;
  std::vector<int> stopped;
  int next = 100;
  bool muted = false;
};

// The jets' world: a steady clock, and every segment hits the object set here (none: free).
class JetWorld : public WaterJetEnvironment {
 public:
  float GetGameTime() override { return 0.0f; }
  bool FindNearestIntersection(const eng::Vec3& from, const eng::Vec3& to, WaterJetHit& hit) override {
    (void)to;
    if (hitObject == nullptr) return false;
    hit.point = from;
    hit.object = hitObject;
    hit.entityOwner = hitObject;
    return true;
  }
  Actor* hitObject = nullptr;
};

// An object whose burning the test decides.
class TestObject : public EObject {
 public:
  explicit TestObject(bool burning) : EObject(uint8_t{0}), burning_(burning) {}
  bool IsBurning() const override { return burning_; }
  bool burning_;
};

// Refuses "Extinguish" on one object.
class Mission : public personworld::Mission {
 public:
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override {
    (void)unit;
    return !(std::string(command) == "Extinguish" && target != nullptr && target->GetId() == refusedId);
  }
  void OnPersonCaught(EPerson* person) override { calls.push_back("caught:" + Id(person)); }
  void OnRescueDogFoundVictim(EPerson* dog, EGenericObject* victim) override {
    calls.push_back("dogfound:" + Id(dog) + ":" + std::to_string(victim != nullptr ? victim->GetId() : -1));
  }
  int32_t refusedId = -1;
};

// A tag in a person's list (the name the tag queries look for).
class TagAction : public EActionClass<TagAction> {
 public:
  static constexpr const char* kClassName = "EActionTag";
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override { return AR_RUNNING; }
};

class Squad : public personworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    EnsureActionClassesRegistered();
    static personworld::Command shoot("Shoot");
    (void)shoot;
    session.mission = &squadMission;
    SetSquadSounds(&sounds);
    SetSquadJetEnvironment(&jets);
    PrototypeTraits dog;
    dog.role = PRT_SQUAD;
    dog.animations = {"bark", "snif", "idle"};
    dogPrototype = personworld::MakePrototype(dog);
    PrototypeTraits unit;
    unit.role = PRT_SQUAD;
    unit.squadType = 1;
    unit.commands = {"Extinguish", "Shoot"};
    unitPrototype = personworld::MakePrototype(unit);
    civilianPrototype = personworld::MakePrototype(PrototypeTraits{});
  }
  void TearDown() override {
    scene.reset();
    SetSquadJetEnvironment(nullptr);
    SetSquadSounds(nullptr);
    World::TearDown();
  }
  EPerson* AddSquad(Prototype* prototype, const eng::Vec3& at) {
    EPerson* person = AddPerson(prototype, at);
    person->SetRole(PRT_SQUAD, true);
    return person;
  }
  EPerson* AddInjured(const eng::Vec3& at, uint32_t flags = 0) {
    EPerson* person = AddPerson(civilianPrototype.get(), at);
    person->mInjuryState = 1;
    if (flags != 0) person->SetFlag(flags);
    return person;
  }
  static std::vector<std::string> ActionNames(const EGenericObject& object) {
    std::vector<std::string> names;
    const EActionList& list = object.GetActionList();
    for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(list.GetAt(i)->GetName());
    return names;
  }
  static PersonRoleSquad& Role(EPerson& person) {
    auto* role = dynamic_cast<PersonRoleSquad*>(person.GetRole());
    if (role != nullptr) return *role;
    ADD_FAILURE() << "no squad role";
    static PersonRoleSquad spare(nullptr);
    return spare;
  }
  void SetBoundary(float cx, float cy, float half) {
    Polygon& boundary = scene->mMapOuterBoundaries;
    boundary.AddPoint(cx - half, cy - half, 0.0f, false);
    boundary.AddPoint(cx + half, cy - half, 0.0f, false);
    boundary.AddPoint(cx + half, cy + half, 0.0f, false);
    boundary.AddPoint(cx - half, cy + half, 0.0f, false);
  }
  // The point the last queued walk leads to.
  static bool WalkTarget(const EGenericObject& object, eng::Vec3& target) {
    const EActionList& list = object.GetActionList();
    for (int i = list.GetCount() - 1; i >= 0; --i) {
      eng::Vec4 point;
      if (list.GetAt(i)->GetRouteTarget(point)) {
        target = {point.x, point.y, point.z};
        return true;
      }
    }
    return false;
  }
  TestObject* AddObject(const eng::Vec3& at, bool burning, float halfSize = 10.0f) {
    auto* object = static_cast<TestObject*>(scene->AddActor(new TestObject(burning), false));
    object->mPosition = at;
    object->SetBounds({at.x, at.y, at.z, 1.0f}, halfSize, halfSize, 0.0f);
    scene->mGrid.RemoveObject(object, true);
    object->SetBox(at - eng::Vec3{halfSize, halfSize, halfSize}, at + eng::Vec3{halfSize, halfSize, halfSize});
    scene->mGrid.AddObject(object);
    return object;
  }

  Mission squadMission;
  RoleSquadSounds sounds;
  JetWorld jets;
  std::unique_ptr<PersonPrototype> dogPrototype;
  std::unique_ptr<PersonPrototype> unitPrototype;
  std::unique_ptr<PersonPrototype> civilianPrototype;
};

using RescueDog = Squad;
using SquadRole = Squad;

// ------------------------------------------------------------------------------------------
// The rescue dog
// ------------------------------------------------------------------------------------------

// Buried (Hidden) or blocked victims come first however far; ordinary ones only when there is no
// buried one; the dog barks (and the mission hears of it) only within 100.
TEST_F(RescueDog, BuriedVictimsComeFirstAndTheDogBarksOnlyWithin100) {
  struct Case {
    const char* name;
    uint32_t farFlags;
    float farDistance;
    bool expectFar;
    int expectState;
  };
  const Case cases[] = {
      {"hidden far", OF_HIDDEN, 800.0f, true, PersonRoleSquad::kDogSearching},
      {"blocked far", OF_BLOCKED, 800.0f, true, PersonRoleSquad::kDogSearching},
      {"hidden near", OF_HIDDEN, 90.0f, true, PersonRoleSquad::kDogGoingToFind},
      {"ordinary far", 0, 800.0f, false, PersonRoleSquad::kDogGoingToFind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    squadMission.calls.clear();
    EPerson* dog = AddSquad(dogPrototype.get(), {0, 0, 0});
    EPerson* near = AddInjured({50, 0, 0});
    EPerson* far = AddInjured({c.farDistance, 0, 0}, c.farFlags);
    PersonRoleSquad& role = Role(*dog);
    EXPECT_EQ(role.DogFindVictim(), c.expectState);
    EXPECT_EQ(role.mDogVictimId, (c.expectFar ? far : near)->GetId());
    const bool barked = c.expectState == PersonRoleSquad::kDogGoingToFind;
    EXPECT_EQ(dog->mAnimationName == "bark", barked);
    EXPECT_EQ(squadMission.CallsStartingWith("dogfound:").size(), barked ? 1u : 0u);
    scene->RemoveActor(dog);
    scene->RemoveActor(near);
    scene->RemoveActor(far);
  }
}

// Healthy, carried, seated, hidden and marked persons are no victims.
TEST_F(RescueDog, ExcludedPersonsAreNeverChosen) {
  EPerson* dog = AddSquad(dogPrototype.get(), {0, 0, 0});
  EPerson* healthy = AddPerson(civilianPrototype.get(), {20, 0, 0});
  (void)healthy;
  EPerson* seated = AddInjured({30, 0, 0});
  seated->SetVehicleId(77);
  EPerson* hiddenActor = AddInjured({40, 0, 0});
  hiddenActor->SetHidden(true);
  EPerson* marked = AddInjured({50, 0, 0}, OF_FLAG_30);
  (void)marked;
  EPerson* carried = AddInjured({60, 0, 0});
  EPerson* carrier = AddSquad(unitPrototype.get(), {60, 0, 0});
  carrier->AttachObject(carried);
  EXPECT_EQ(Role(*dog).DogFindVictim(), PersonRoleSquad::kDogSearching);
  EXPECT_EQ(Role(*dog).mDogVictimId, -1);
  EPerson* victim = AddInjured({900, 0, 0});
  EXPECT_EQ(Role(*dog).DogFindVictim(), PersonRoleSquad::kDogSearching);
  EXPECT_EQ(Role(*dog).mDogVictimId, victim->GetId());
}

// The pushed victim walk runs bark, wait, walk, turn, dig.
TEST_F(RescueDog, TheVictimWalkRunsBarkWaitWalkTurnDig) {
  EPerson* dog = AddSquad(dogPrototype.get(), {0, 0, 0});
  EPerson* victim = AddInjured({400, 0, 0}, OF_HIDDEN);
  dog->PushAction<EActionWait>(APM_APPEND, 30.0f);
  Role(*dog).mDogVictimId = victim->GetId();
  Role(*dog).DogSearch();
  const std::vector<std::string> names = ActionNames(*dog);
  std::string listed;
  for (const std::string& name : names) listed += name + " ";
  SCOPED_TRACE(listed);
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(names.front(), "EActionSwitchAnim");
  EXPECT_EQ(names[1], "EActionWait");
  EXPECT_EQ(names[names.size() - 2], "EActionTurnTo");
  EXPECT_EQ(names.back(), "EActionDogDig");
  // The old wait was cleared; what lies between the wait and the turn is the walk.
  const auto* wait = dynamic_cast<const EActionWait*>(dog->GetActionList().GetAt(1));
  ASSERT_NE(wait, nullptr);
  if (wait != nullptr) {
    EXPECT_FLOAT_EQ(wait->GetDuration(), 1.0f);
  }
  eng::Vec3 target;
  ASSERT_TRUE(WalkTarget(*dog, target));
  // The walk ends at the victim's approach point, beside it.
  EXPECT_LT(std::hypot(target.x - 400.0f, target.y), 150.0f);
  const auto* dig = dynamic_cast<const EActionDogDig*>(dog->GetActionList().GetAt(dog->GetActionCount() - 1));
  ASSERT_NE(dig, nullptr);
  if (dig != nullptr) {
    EXPECT_FLOAT_EQ(dig->GetTimeLeft(), 3.0f);
  }
}

// A release sends the dog 50 along the handler's facing before any roam.
TEST_F(RescueDog, AReleaseRunsOutAlongTheHandlersFacingFirst) {
  const float headings[] = {0.0f, 90.0f, 225.0f};
  for (float heading : headings) {
    SCOPED_TRACE(heading);
    EPerson* dog = AddSquad(dogPrototype.get(), {100, 200, 0});
    PersonRoleSquad& role = Role(*dog);
    role.ReleaseDog(eng::EulerToMatrix({heading, 0.0f, 0.0f}));
    role.Update();
    EXPECT_EQ(role.mDogState, PersonRoleSquad::kDogSearching);
    EXPECT_EQ(role.mDogRunOut, 0);
    ASSERT_GE(dog->GetActionCount(), 2);
    EXPECT_STREQ(dog->GetActionList().GetAt(0)->GetName(), "EActionWait");
    eng::Vec3 target;
    ASSERT_TRUE(WalkTarget(*dog, target));
    const float a = heading * eng::kDegToRad;
    EXPECT_NEAR(target.x, 100.0f + 50.0f * std::cos(a), 1.0f);
    EXPECT_NEAR(target.y, 200.0f + 50.0f * std::sin(a), 1.0f);
    scene->RemoveActor(dog);
  }
}

// Roam targets lie 200 to 600 away inside the boundary, for several seeds.
TEST_F(RescueDog, RoamTargetsLieInTheRingInsideTheBoundary) {
  SetBoundary(0.0f, 0.0f, 700.0f);
  for (uint32_t seed : {1u, 2u, 3u, 42u, 1234u, 99999u}) {
    SCOPED_TRACE(seed);
    BLSeedRand15(seed);
    EPerson* dog = AddSquad(dogPrototype.get(), {300, -200, 0});
    Role(*dog).mDogState = PersonRoleSquad::kDogSearching;
    Role(*dog).DogSearch();
    eng::Vec3 target;
    ASSERT_TRUE(WalkTarget(*dog, target));
    const float d = std::hypot(target.x - 300.0f, target.y + 200.0f);
    EXPECT_GE(d, 199.0f);
    EXPECT_LE(d, 601.0f);
    EXPECT_TRUE(scene->mMapOuterBoundaries.Contains(target.x, target.y));
    scene->RemoveActor(dog);
  }
}

// A boundary too small for any roam target (the dog stands inside it) ends after 32 draws with
// no walk, instead of drawing forever.
TEST_F(RescueDog, ATinyBoundaryEndsTheRoamDraws) {
  SetBoundary(0.0f, 0.0f, 20.0f);
  EPerson* dog = AddSquad(dogPrototype.get(), {0, 0, 0});
  BLSeedRand15(5);
  Role(*dog).DogSearch();
  EXPECT_EQ(dog->GetActionCount(), 0);
  // Two draws a target, 32 targets.
  const uint32_t after = BLRand15();
  BLSeedRand15(5);
  for (int k = 0; k < 2 * PersonRoleSquad::kMaxRoamDraws; ++k) (void)BLRand15();
  EXPECT_EQ(after, BLRand15());
}

// The find: the victim is marked and loses Hidden, the mission hears of it, the dog barks every
// 5 s; the search loop plays only while searching, and no sound starts while muted.
TEST_F(RescueDog, TheFindMarksTheVictimAndTheDogBarksEveryFiveSeconds) {
  EPerson* dog = AddSquad(dogPrototype.get(), {0, 0, 0});
  EPerson* victim = AddInjured({60, 0, 0}, OF_HIDDEN);
  PersonRoleSquad& role = Role(*dog);
  role.mDogState = PersonRoleSquad::kDogSearching;
  role.Update();
  EXPECT_FALSE(dog->IsControllable());
  EXPECT_TRUE(dog->mSquadFlag2);
  EXPECT_EQ(sounds.Count("mod:Audio/FX/misc/rescuedog_snow.wav loop"), 1);
  const int snow = role.mSnowSound;
  EXPECT_TRUE(sounds.IsPlaying(snow));
  EXPECT_EQ(role.mDogState, PersonRoleSquad::kDogGoingToFind);
  dog->ClearActions();
  role.Update();  // 4 -> 5 with the list empty; the loop stops outside searching
  EXPECT_FALSE(sounds.IsPlaying(snow));
  EXPECT_EQ(role.mSnowSound, -1);
  EXPECT_EQ(role.mDogState, PersonRoleSquad::kDogCheckingFind);
  role.Update();  // 5 -> 6
  EXPECT_EQ(role.mDogState, PersonRoleSquad::kDogBarking);
  EXPECT_TRUE(victim->mSquadFlag);
  EXPECT_EQ(victim->GetFlags() & OF_HIDDEN, 0u);
  EXPECT_EQ(squadMission.CallsStartingWith("caught:").size(), 1u);
  // 10 s at the find: barks at 0 and 5 s.
  for (int tick = 0; tick < 200; ++tick) role.Update();
  EXPECT_EQ(sounds.Count("mod:Audio/FX/animals/doggy01.wav"), 2);
  // Muted: no new bark.
  sounds.muted = true;
  for (int tick = 0; tick < 200; ++tick) role.Update();
  EXPECT_EQ(sounds.Count("mod:Audio/FX/animals/doggy01.wav"), 2);
  // The victim taken away: back to searching; the bark stops and no search loop starts muted.
  sounds.muted = false;
  role.Update();
  const int bark = role.mBarkSound;
  ASSERT_GT(bark, 0);
  Stand(*victim, {900, 0, 0});
  role.Update();
  EXPECT_EQ(role.mDogState, PersonRoleSquad::kDogSearching);
  sounds.muted = true;
  role.Update();
  EXPECT_FALSE(sounds.IsPlaying(bark));
  EXPECT_EQ(role.mSnowSound, -1);
}

// ------------------------------------------------------------------------------------------
// Jets, spray and paddles
// ------------------------------------------------------------------------------------------

// A jet blocked by another object raises its ramp from 20 to 60 and then fades out; a jet that
// hits its target, or nothing, stays at 20 and visible.
TEST_F(SquadRole, ABlockedJetFadesOutAfterTheRampReaches60) {
  struct Case {
    const char* name;
    int hit;  // 0 nothing, 1 the target, 2 a blocker
    float rampAfter40;
    bool visibleAtEnd;
  };
  const Case cases[] = {{"free", 0, 20.0f, true}, {"target", 1, 20.0f, true}, {"blocked", 2, 60.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* unit = AddSquad(unitPrototype.get(), {0, 0, 0});
    TestObject* target = AddObject({600, 0, 0}, true);
    TestObject* blocker = AddObject({300, 0, 0}, false);
    jets.hitObject = c.hit == 0 ? nullptr : c.hit == 1 ? static_cast<Actor*>(target) : static_cast<Actor*>(blocker);
    PersonRoleSquad& role = Role(*unit);
    role.SetJet({600, 0, 0, 1}, target->GetId());
    ASSERT_NE(role.GetJet(), nullptr);
    EXPECT_FLOAT_EQ(role.mJetRamp, 20.0f);
    for (int tick = 0; tick < 40; ++tick) role.Tick();
    EXPECT_FLOAT_EQ(role.mJetRamp, c.rampAfter40);
    for (int tick = 0; tick < 5; ++tick) role.Tick();
    WaterJetRenderer* jet = role.GetJet();
    ASSERT_NE(jet, nullptr);
    if (jet != nullptr) {
      EXPECT_EQ(jet->IsVisible(), c.visibleAtEnd);
      EXPECT_TRUE(jet->IsActive());
    }
    // A new aim starts the ramp again and shows the jet.
    role.SetJet({0, 600, 0, 1}, target->GetId());
    EXPECT_FLOAT_EQ(role.mJetRamp, 20.0f);
    if (role.GetJet() != nullptr) {
      EXPECT_TRUE(role.GetJet()->IsVisible());
    }
    role.StopJet();
    EXPECT_EQ(role.GetJet(), nullptr);
    EXPECT_FALSE(role.IsJetActive());
    EXPECT_EQ(role.mJetTargetId, -1);
    scene->RemoveActor(unit);
    scene->RemoveActor(target);
    scene->RemoveActor(blocker);
  }
}

// The unit turns to face the target across the ground while its jet runs.
TEST_F(SquadRole, TheJetTurnsTheUnitToItsTarget) {
  EPerson* unit = AddSquad(unitPrototype.get(), {0, 0, 0});
  Role(*unit).SetJet({0, 500, 80, 1}, -1);
  Role(*unit).Tick();
  const eng::Vec3 forward = unit->mRotation.Column(0);
  EXPECT_NEAR(forward.x, 0.0f, 1e-3f);
  EXPECT_NEAR(forward.y, 1.0f, 1e-3f);
  EXPECT_NEAR(forward.z, 0.0f, 1e-3f);
}

// The paddles' sound loops while they are shown and stops with them; no sound while muted.
TEST_F(SquadRole, ThePaddlesSoundLoopsWhileShown) {
  EPerson* doctor = AddSquad(unitPrototype.get(), {0, 0, 0});
  PersonRoleSquad& role = Role(*doctor);
  role.StartDefib();
  EXPECT_TRUE(role.IsDefibOn());
  EXPECT_EQ(sounds.Count("mod:Audio/FX/misc/reanimation01.wav loop"), 1);
  const int handle = role.mDefibSound;
  role.StopDefib();
  EXPECT_FALSE(role.IsDefibOn());
  EXPECT_FALSE(sounds.IsPlaying(handle));
  EXPECT_EQ(role.mDefibSound, 0);
  sounds.muted = true;
  role.StartDefib();
  EXPECT_TRUE(role.IsDefibOn());
  EXPECT_EQ(role.mDefibSound, 0);
}

// ------------------------------------------------------------------------------------------
// Returning fire, extinguishing, leading
// ------------------------------------------------------------------------------------------

// A police officer returns fire only when idle, waiting or playing a single interrupting
// animation, and not hindered; with a gun or rifle it shoots at once, else it first draws.
TEST_F(SquadRole, AnOfficerReturnsFireOnlyWhenFree) {
  struct Case {
    const char* name;
    const char* busyWith;  // the action it is busy with (null: none)
    int32_t equipment;
    bool injured;
    bool squadShooter;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"idle, bare hands", nullptr, 0, false, false, {"EActionEquipWeapon", "EActionShoot"}},
      {"idle, gun", nullptr, EQUIP_GUN, false, false, {"EActionShoot"}},
      {"idle, rifle", nullptr, EQUIP_RIFLE, false, false, {"EActionShoot"}},
      {"waiting", "EActionWait", EQUIP_GUN, false, false, {"EActionShoot"}},
      {"interrupting animation", "EActionInterruptAnim", EQUIP_GUN, false, false, {"EActionShoot"}},
      {"walking", "EActionMove", EQUIP_GUN, false, false, {"EActionMove"}},
      {"flash grenade", nullptr, EQUIP_FLASHGRENADE, false, false, {}},
      {"injured", nullptr, EQUIP_GUN, true, false, {}},
      {"shot by a squad member", nullptr, EQUIP_GUN, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* officer = AddSquad(unitPrototype.get(), {0, 0, 0});
    EPerson* shooter = AddPerson(civilianPrototype.get(), {300, 0, 0});
    if (c.squadShooter) shooter->SetRole(PRT_SQUAD, true);
    officer->mEquipment = c.equipment;
    officer->mInjuryState = c.injured ? 1 : 0;
    if (c.busyWith != nullptr) {
      if (std::string(c.busyWith) == "EActionWait") officer->PushAction<EActionWait>(APM_APPEND, 5.0f);
      if (std::string(c.busyWith) == "EActionInterruptAnim")
        officer->PushAction<EActionInterruptAnim>(APM_APPEND, "flinch", false);
      if (std::string(c.busyWith) == "EActionMove") officer->PushAction<EActionMove>(APM_APPEND, eng::Vec3{500, 0, 0});
    }
    const bool answer = Role(*officer).OnShotAt(shooter);
    EXPECT_EQ(answer, !c.squadShooter);
    EXPECT_EQ(ActionNames(*officer), c.expected);
    if (!c.expected.empty() && c.expected.back() == "EActionShoot") {
      const auto* shot = dynamic_cast<EActionShoot*>(officer->GetActionList().GetAt(officer->GetActionCount() - 1));
      ASSERT_NE(shot, nullptr);
      if (shot != nullptr) {
        EXPECT_EQ(shot->GetTargetId(), shooter->GetId());
        EXPECT_EQ(shot->GetPower(), zq_shooter_power.GetFloat());  // the weapon's own
      }
    }
    scene->RemoveActor(officer);
    scene->RemoveActor(shooter);
  }
}

// An idle unit with a hose or an extinguisher goes for the nearest burning object whose approach
// point lies within 700 (275 with an extinguisher), where the mission allows it.
TEST_F(SquadRole, AutomaticExtinguishingPicksTheNearestAllowedFireInRange) {
  struct Case {
    const char* name;
    int32_t equipment;
    bool holdsHose;
    bool refuseNearest;
    int expected;  // index of the fire chosen, -1 none
    float value;
  };
  // Fires at approach distances of about 200, 500 and 800; one object nearer does not burn.
  const Case cases[] = {
      {"hose", 0, true, false, 0, 20.0f},
      {"hose, nearest refused", 0, true, true, 1, 20.0f},
      {"extinguisher", EQUIP_EXTINGUISHER, false, false, 0, 12.0f},
      {"extinguisher, nearest refused", EQUIP_EXTINGUISHER, false, true, -1, 12.0f},
      {"neither", 0, false, false, -1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* unit = AddSquad(unitPrototype.get(), {0, 0, 0});
    unit->mEquipment = c.equipment;
    unit->mHeldObjectID = c.holdsHose ? 12345 : -1;
    TestObject* cold = AddObject({100, 0, 0}, false);
    TestObject* fires[3] = {AddObject({0, 210, 0}, true), AddObject({-510, 0, 0}, true),
                            AddObject({0, -810, 0}, true)};
    squadMission.refusedId = c.refuseNearest ? fires[0]->GetId() : -1;
    Role(*unit).Update();
    if (c.expected < 0) {
      EXPECT_EQ(unit->GetActionCount(), 0);
    } else {
      ASSERT_EQ(ActionNames(*unit), std::vector<std::string>{"EActionExtinguish"});
      const auto* action = dynamic_cast<EActionExtinguish*>(unit->GetCurrentAction());
      ASSERT_NE(action, nullptr);
      if (action != nullptr) {
        EXPECT_EQ(action->GetTargetId(), fires[c.expected]->GetId());
        EXPECT_FLOAT_EQ(action->GetStrength(), c.value);
      }
    }
    // A busy unit looks for nothing.
    unit->ClearActions();
    unit->PushAction<EActionWait>(APM_APPEND, 9.0f);
    Role(*unit).Update();
    EXPECT_EQ(ActionNames(*unit), std::vector<std::string>{"EActionWait"});
    squadMission.refusedId = -1;
    for (EGenericObject* object : {static_cast<EGenericObject*>(unit), static_cast<EGenericObject*>(cold),
                                   static_cast<EGenericObject*>(fires[0]), static_cast<EGenericObject*>(fires[1]),
                                   static_cast<EGenericObject*>(fires[2])})
      scene->RemoveActor(object);
  }
}

// A leading unit gathers the qualifying civilians within 300 that follow nobody; the others stay.
TEST_F(SquadRole, LeadingGathersOnlyQualifyingCivilians) {
  struct Case {
    const char* name;
    void (*prepare)(EPerson& civilian);
    bool follows;
  };
  const Case cases[] = {
      {"plain", [](EPerson&) {}, true},
      {"injured", [](EPerson& p) { p.mInjuryState = 1; }, false},
      {"linked", [](EPerson& p) { p.mLinked = true; }, false},
      {"in a vehicle", [](EPerson& p) { p.SetVehicleId(5); }, false},
      {"escaping", [](EPerson& p) { p.GetRole()->SetEscaping(true); }, false},
      {"animal counter", [](EPerson& p) { p.mAnimalCounter = 1; }, false},
      {"reaction bit 0", [](EPerson& p) { p.mReactionMode = 1; }, false},
      {"reaction bits 0 and 2", [](EPerson& p) { p.mReactionMode = 5; }, true},
      {"blocked", [](EPerson& p) { p.SetFlag(OF_BLOCKED); }, false},
      {"hidden flag", [](EPerson& p) { p.SetFlag(OF_HIDDEN); }, false},
      {"hidden actor", [](EPerson& p) { p.SetHidden(true); }, false},
      {"flag 24", [](EPerson& p) { p.SetFlag(OF_FLAG_24); }, false},
      {"tagged for the car", [](EPerson&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* unit = AddSquad(unitPrototype.get(), {0, 0, 0});
    unit->mFollowLeaderId = unit->GetId();
    EPerson* civilian = AddPerson(civilianPrototype.get(), {150, 0, 0});
    EPerson* far = AddPerson(civilianPrototype.get(), {450, 0, 0});
    EPerson* high = AddPerson(civilianPrototype.get(), {100, 0, 250});
    c.prepare(*civilian);
    if (std::string(c.name) == "tagged for the car") {
      TagAction* tag = civilian->PushAction<TagAction>(APM_APPEND);
      ASSERT_NE(tag, nullptr);
      if (tag != nullptr) tag->SetLabel(BLString("putFollowInCar"));
    }
    Role(*unit).Tick();
    EXPECT_EQ(civilian->mFollowLeaderId == unit->GetId(), c.follows);
    EXPECT_EQ(far->mFollowLeaderId, -1);
    EXPECT_EQ(high->mFollowLeaderId, -1);
    if (c.follows) {
      EXPECT_TRUE(civilian->IsCurrentAction("EActionFindPath"));
    }
    for (EPerson* p : {unit, civilian, far, high}) scene->RemoveActor(p);
  }
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

// The delta's ratings: a jet point moved by more than 100 or a changed byte or target rates 2; a
// point moved by more than 1.0 or a ramp off by more than 1.0 rates 1; otherwise nothing.
TEST_F(SquadRole, DeltaRatingsFollowTheJetPointAndBytes) {
  struct Case {
    const char* name;
    void (*change)(PersonRoleSquad& role);
    int rating;
  };
  const Case cases[] = {
      {"unchanged", [](PersonRoleSquad&) {}, 0},
      {"point moved 0.5", [](PersonRoleSquad& r) { r.mJetTarget.x += 0.5f; }, 0},
      {"point moved 50", [](PersonRoleSquad& r) { r.mJetTarget.x += 50.0f; }, 1},
      {"point moved 150", [](PersonRoleSquad& r) { r.mJetTarget.y += 150.0f; }, 2},
      {"ramp off by 0.5", [](PersonRoleSquad& r) { r.mJetRamp += 0.5f; }, 0},
      {"ramp off by 3", [](PersonRoleSquad& r) { r.mJetRamp += 3.0f; }, 1},
      {"target id", [](PersonRoleSquad& r) { r.mJetTargetId = 9; }, 2},
      {"jet byte", [](PersonRoleSquad& r) { r.mJetActive = 1; }, 2},
      {"spray byte", [](PersonRoleSquad& r) { r.mExtinguishEffectOn = 1; }, 2},
      {"paddle byte", [](PersonRoleSquad& r) { r.mDefibOn = 1; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson person(unitPrototype.get());
    EPerson shadow(unitPrototype.get());
    person.SetRole(PRT_SQUAD, true);
    shadow.SetRole(PRT_SQUAD, true);
    person.mNetShadow = &shadow;
    PersonRoleSquad& role = Role(person);
    c.change(role);
    BLNetArchive ask;
    EXPECT_EQ(role.WriteDelta(ask, DM_ASK), c.rating);
    // Written, the values reach a client and the baseline; then nothing is left to send.
    BLNetArchive out;
    role.WriteDelta(out, DM_WRITE);
    EXPECT_EQ(role.WriteDelta(ask, DM_ASK), 0);
    EPerson client(unitPrototype.get());
    client.SetRole(PRT_SQUAD, true);
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(Role(client).ReadDelta(in));
    if (c.rating != 0 && std::string(c.name).rfind("ramp", 0) != 0) {
      EXPECT_EQ(Role(client).mJetTargetId, role.mJetTargetId);
      EXPECT_EQ(Role(client).IsJetActive(), role.IsJetActive());
      EXPECT_EQ(Role(client).IsExtinguisherEffectOn(), role.IsExtinguisherEffectOn());
      EXPECT_EQ(Role(client).IsDefibOn(), role.IsDefibOn());
    }
    person.mNetShadow = nullptr;
  }
}

// A received ramp is approached step by step from the previous one.
TEST_F(SquadRole, AReceivedRampIsSmoothedTowardsTheNewValue) {
  EPerson client(unitPrototype.get());
  EPerson baseline(unitPrototype.get());
  client.SetRole(PRT_SQUAD, true);
  baseline.SetRole(PRT_SQUAD, true);
  client.mNetShadow = &baseline;
  Role(baseline).mJetRamp = 30.0f;
  BLNetArchive out;
  out.WriteBool(false);  // escape byte unchanged
  for (int item = 0; item < 5; ++item) out.WriteBool(false);
  out.WriteBool(true);
  out.WriteFloat(50.0f);
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(Role(client).ReadDelta(in));
  EXPECT_FLOAT_EQ(Role(client).mJetRamp, 30.0f);
  EXPECT_FLOAT_EQ(Role(baseline).mJetRamp, 50.0f);
  float previous = Role(client).mJetRamp;
  for (int step = 0; step < 40; ++step) {
    Role(client).SmoothDelta();
    EXPECT_GE(Role(client).mJetRamp, previous);
    previous = Role(client).mJetRamp;
  }
  EXPECT_FLOAT_EQ(Role(client).mJetRamp, 50.0f);
  client.mNetShadow = nullptr;
}

// A savegame round trip restores jet, spray and paddles and restarts the bark under a new handle;
// a network copy restores the bytes without visuals or sounds; a short record fails.
TEST_F(SquadRole, ASavegameRoundTripRestoresTheVisualsAndRestartsTheBark) {
  EPerson* unit = AddSquad(unitPrototype.get(), {0, 0, 0});
  PersonRoleSquad& role = Role(*unit);
  role.SetJet({300, 40, 0, 1}, 17);
  role.mJetRamp = 33.0f;
  role.StartExtinguisherEffect();
  role.StartDefib();
  role.mBarkSound = 4711;  // a handle of the session that saved
  role.mDogState = PersonRoleSquad::kDogBarking;
  role.mDogVictimId = 8;
  role.mReleaseRotation = eng::EulerToMatrix({30.0f, 0.0f, 0.0f});
  role.mAutoExtinguish = 0;
  BLNetArchive out;
  ASSERT_TRUE(role.SerializeTo(out));
  // The record says that the dog barks, never with the bark's handle: another handle writes the
  // same record.
  {
    role.mBarkSound = 12;
    BLNetArchive other;
    ASSERT_TRUE(role.SerializeTo(other));
    role.mBarkSound = 4711;
    NetBitStream a = out.GetStream();
    NetBitStream b = other.GetStream();
    ASSERT_EQ(a.GetBitLength(), b.GetBitLength());
    std::vector<uint8_t> bytesA((a.GetBitLength() + 7) / 8), bytesB(bytesA.size());
    a.SetReadPosition(0);
    b.SetReadPosition(0);
    if (!bytesA.empty()) {
      a.ReadBits(bytesA.data(), a.GetBitLength());
      b.ReadBits(bytesB.data(), b.GetBitLength());
    }
    EXPECT_EQ(bytesA, bytesB);
  }

  EPerson* loaded = AddSquad(unitPrototype.get(), {0, 0, 0});
  const int barksBefore = sounds.Count("mod:Audio/FX/animals/doggy01.wav");
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(Role(*loaded).SerializeFrom(in));
  PersonRoleSquad& back = Role(*loaded);
  EXPECT_TRUE(back.IsJetActive());
  EXPECT_NE(back.GetJet(), nullptr);
  EXPECT_EQ(back.mJetTargetId, 17);
  EXPECT_FLOAT_EQ(back.mJetTarget.x, 300.0f);
  EXPECT_FLOAT_EQ(back.mJetRamp, 33.0f);
  EXPECT_TRUE(back.IsExtinguisherEffectOn());
  EXPECT_TRUE(back.IsDefibOn());
  EXPECT_EQ(back.mDogState, PersonRoleSquad::kDogBarking);
  EXPECT_EQ(back.mDogVictimId, 8);
  EXPECT_EQ(back.mAutoExtinguish, 0);
  EXPECT_NEAR(back.mReleaseRotation.Column(0).y, std::sin(30.0f * eng::kDegToRad), 1e-5f);
  EXPECT_EQ(sounds.Count("mod:Audio/FX/animals/doggy01.wav"), barksBefore + 1);
  EXPECT_NE(back.mBarkSound, 4711);
  EXPECT_TRUE(sounds.IsPlaying(back.mBarkSound));

  // A record cut short fails and leaves the role as it was.
  BLNetArchive shortRecord;
  shortRecord.WriteBool(false);
  shortRecord.WriteInt32(-1);
  BLNetArchive shortIn(shortRecord.GetStream());
  EXPECT_FALSE(back.SerializeFrom(shortIn));
  EXPECT_TRUE(back.IsJetActive());
}

// A copy takes the on/off bytes and builds visuals of its own: the two roles never share (and
// so never free twice) a jet, spray or sound.
TEST_F(SquadRole, ACopyBuildsItsOwnVisuals) {
  EPerson* unit = AddSquad(unitPrototype.get(), {0, 0, 0});
  PersonRoleSquad& role = Role(*unit);
  role.SetJet({300, 0, 0, 1}, 3);
  role.StartDefib();
  {
    PersonRoleSquad copy(unit);
    copy.CopyFrom(role);
    EXPECT_TRUE(copy.IsJetActive());
    EXPECT_NE(copy.GetJet(), nullptr);
    EXPECT_NE(copy.GetJet(), role.GetJet());
    EXPECT_TRUE(copy.IsDefibOn());
    EXPECT_NE(copy.mDefibSound, role.mDefibSound);
  }
  // The original's visuals outlive the copy.
  EXPECT_NE(role.GetJet(), nullptr);
  EXPECT_TRUE(sounds.IsPlaying(role.mDefibSound));
}

}  // namespace
