// Leading and releasing persons, and the rescue dogs, over the unit actions' world: the link by an
// officer and by a dog handler (the dog's hand-off), its reach and animations; the release and
// its free-place searches; calling a dog, getting it out of a vehicle, digging in snow and walking
// with it; the records of every class.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/dog_actions.h"
#include "game/actions/lift_actions.h"
#include "game/actions/link_actions.h"
#include "game/actions/move_action.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/virtual_object.h"
#include "game/persons/role_squad.h"
#include "game/scene/polygon.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

constexpr float kQuarterTurn = 1.5707963f;

class Dogs : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    dogKind = Kind(PRT_SQUAD, {"bark", "findperson"}, {});
    handlerKind = Kind(PRT_SQUAD, {}, {"CallDog", "SendDog"});
    officerKind = Kind(PRT_SQUAD, {}, {});
  }
  void TearDown() override {
    scene.reset();
    World::TearDown();
  }
  PersonPrototype* Kind(int32_t role, std::vector<const char*> animations, std::vector<const char*> commands) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    traits.animations = std::move(animations);
    traits.commands = std::move(commands);
    kinds.push_back(personworld::MakePrototype(traits));
    return kinds.back().get();
  }
  EPerson* Dog(const eng::Vec3& at) { return AddPerson(dogKind, at); }
  EPerson* Handler(const eng::Vec3& at = {}) { return AddPerson(handlerKind, at); }
  EPerson* Officer(const eng::Vec3& at = {}) { return AddPerson(officerKind, at); }
  static PersonRoleSquad* SquadRole(EPerson& person) { return dynamic_cast<PersonRoleSquad*>(person.GetRole()); }
  // The dog's search state (-1 without the squad role).
  static int32_t DogStateOf(EPerson& dog) {
    const PersonRoleSquad* role = SquadRole(dog);
    return role != nullptr ? role->mDogState : -1;
  }
  static EActionLinkPerson* Link(EPerson* owner, EPerson* person, bool ignoreDistance = false) {
    return owner->PushAction<EActionLinkPerson>(APM_APPEND, static_cast<EGenericObject*>(person), ignoreDistance);
  }
  // The holder leads the person already.
  static void Lead(EPerson& holder, EPerson& person) {
    holder.SetCompanion(person.GetId());
    person.SetLinked(true, &holder);
  }
  static void ExpectAt(const EGenericObject& object, const eng::Vec3& at) {
    EXPECT_NEAR(object.mPosition.x, at.x, 1e-3f);
    EXPECT_NEAR(object.mPosition.y, at.y, 1e-3f);
    EXPECT_NEAR(object.mPosition.z, at.z, 1e-3f);
  }

  PersonPrototype* dogKind = nullptr;
  PersonPrototype* handlerKind = nullptr;
  PersonPrototype* officerKind = nullptr;
  std::vector<std::unique_ptr<PersonPrototype>> kinds;
};

// ---------------------------------------------------------------------------------------------
// Linking

// A dog running the link towards its handler makes the handler link it (replacing what the
// handler did); the handler puts it at (0, -35, 0) turned by his rotation. Farther than 50 the
// dog runs off searching instead.
TEST_F(Dogs, ADogHandsTheLinkToItsHandler) {
  EPerson* handler = Handler({0, 0, 0});
  handler->SetRotation(eng::RotationZ(kQuarterTurn));
  handler->PushAction<EActionWait>(APM_APPEND, 30.0f);
  EPerson* dog = Dog({100, 0, 0});
  ASSERT_NE(Link(dog, handler), nullptr);
  EXPECT_FALSE(dog->GetCurrentAction()->IsInterruptible());
  EXPECT_EQ(Step(*dog), AR_FINISHED);
  EXPECT_FALSE(dog->IsLinked()) << "the dog does not link itself";
  ASSERT_EQ(Names(*handler), std::vector<std::string>{"EActionLinkPerson"});
  const auto* handed = dynamic_cast<EActionLinkPerson*>(handler->GetCurrentAction());
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(handed->GetPersonId(), dog->GetId());
  EXPECT_FALSE(handed->IgnoresDistance());
  EXPECT_EQ(Step(*handler), AR_FINISHED);
  EXPECT_TRUE(dog->IsLinked());
  EXPECT_EQ(handler->mCompanionID, dog->GetId());
  ExpectAt(*dog, {35, 0, 0});
  EXPECT_FALSE(unit_actions::IsPlaying(*handler, "arrestidle")) << "a handler plays nothing";

  EPerson* far = Dog({2000, 0, 0});
  EPerson* other = Handler({2111, 0, 0});
  ASSERT_NE(Link(far, other), nullptr);
  EXPECT_EQ(Step(*far), AR_FAILED) << "edge distance 51";
  EXPECT_EQ(DogStateOf(*far), PersonRoleSquad::kDogSearching);
  EXPECT_TRUE(other->GetActionList().IsEmpty());
}

// An officer links within 75 (edge distance), or from anywhere with the flag; a person already
// led, injured or seated is not linked again.
TEST_F(Dogs, AnOfficerLinksWithinReach) {
  struct Case {
    const char* name;
    float x;
    bool ignoreDistance;
    std::function<void(EPerson& officer, EPerson& person)> arrange;
    EActionResult result;
    bool linkedHere;
  };
  auto nothing = [](EPerson&, EPerson&) {};
  const Case cases[] = {
      {"at 75", 135.0f, false, nothing, AR_FINISHED, true},
      {"at 76", 136.0f, false, nothing, AR_FAILED, false},
      {"far with the flag", 5000.0f, true, nothing, AR_FINISHED, true},
      {"led already", 100.0f, false, [this](EPerson&, EPerson& p) { Lead(*Officer({0, -3000, 0}), p); }, AR_FINISHED,
       false},
      {"injured", 100.0f, false, [](EPerson&, EPerson& p) { p.mInjuryState = 1; }, AR_FAILED, false},
      {"seated", 100.0f, false, [](EPerson&, EPerson& p) { p.SetVehicleId(4711); }, AR_FAILED, false},
  };
  float row = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row += 1000.0f;
    EPerson* officer = Officer({0, row, 0});
    EPerson* person = AddPersonAt({c.x, row, 0});
    c.arrange(*officer, *person);
    ASSERT_NE(Link(officer, person, c.ignoreDistance), nullptr);
    EXPECT_EQ(Step(*officer), c.result);
    EXPECT_EQ(officer->mCompanionID, c.linkedHere ? person->GetId() : -1);
    if (c.linkedHere) {
      ExpectAt(*person, {35, row, 0});
      EXPECT_EQ(person->GetPartnerId(), officer->GetId());
    }
  }
}

// An officer in water plays "swimidle" and leaves the person's pose; on land "arrestidle", and the
// person idles; a gangster puts its weapon away.
TEST_F(Dogs, TheLinkAnimationsFollowTheWater) {
  PersonPrototype* gangsterKind = Kind(PRT_GANGSTER, {}, {});
  for (bool inWater : {true, false}) {
    SCOPED_TRACE(inWater);
    const float row = inWater ? 0.0f : 1000.0f;
    EPerson* officer = Officer({0, row, 0});
    officer->mInWater = inWater;
    EPerson* gangster = AddPerson(gangsterKind, {60, row, 0});
    gangster->mEquipment = 64;
    unit_actions::PlayAnimation(*gangster, "shooting");
    ASSERT_NE(Link(officer, gangster), nullptr);
    EXPECT_EQ(Step(*officer), AR_FINISHED);
    EXPECT_TRUE(unit_actions::IsPlaying(*officer, inWater ? "swimidle" : "arrestidle"));
    EXPECT_EQ(unit_actions::IsPlaying(*gangster, "shooting"), inWater) << "idles only on land";
    EXPECT_EQ(gangster->mEquipment, inWater ? 64 : 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Releasing

// The released person goes 20 farther along the holder-to-person direction at the holder's
// height, after up to three free-place searches of 100, 200 and 300 that each say when they fail.
TEST_F(Dogs, AReleasedPersonGoesTwentyFartherAfterItsSearches) {
  for (bool found : {true, false}) {
    SCOPED_TRACE(found);
    routeFinder.found = found;
    routeFinder.radii.clear();
    const float row = found ? 0.0f : 1000.0f;
    EPerson* officer = Officer({0, row, 10});
    EPerson* suspect = AddPersonAt({30, row + 40, 10});
    Lead(*officer, *suspect);
    routeFinder.radii.clear();
    ASSERT_NE(officer->PushAction<EActionUnlinkPerson>(APM_APPEND), nullptr);
    EXPECT_EQ(Step(*officer), AR_FINISHED);
    EXPECT_FALSE(suspect->IsLinked());
    EXPECT_EQ(officer->mCompanionID, -1);
    ExpectAt(*suspect, {42, row + 56, 10});
    const std::vector<float> searched = found ? std::vector<float>{100.0f} : std::vector<float>{100.0f, 200.0f, 300.0f};
    EXPECT_EQ(routeFinder.radii, searched);
    for (int failure = 1; failure <= 3; ++failure)
      EXPECT_EQ(Printed("FindFreePosition failed " + std::to_string(failure)), !found) << failure;
  }
}

// A person standing on its holder goes along the holder's forward axis (not to a place of NaNs).
TEST_F(Dogs, APersonOnItsHolderGoesForward) {
  EPerson* officer = Officer({0, 0, 0});
  officer->SetRotation(eng::RotationZ(kQuarterTurn));
  EPerson* suspect = AddPersonAt({0, 0, 0});
  Lead(*officer, *suspect);
  suspect->mPosition = officer->mPosition;
  ASSERT_NE(officer->PushAction<EActionUnlinkPerson>(APM_APPEND), nullptr);
  Step(*officer);
  ExpectAt(*suspect, {0, 20, 0});
}

// A handler's released dog searches with the handler's heading; a holder without a companion only
// idles.
TEST_F(Dogs, AReleasedDogSearchesWithTheHandlersHeading) {
  EPerson* handler = Handler({0, 0, 0});
  handler->SetRotation(eng::RotationZ(kQuarterTurn));
  EPerson* dog = Dog({0, -35, 0});
  Lead(*handler, *dog);
  PersonRoleSquad* role = SquadRole(*dog);
  ASSERT_NE(role, nullptr);
  if (role == nullptr) return;
  role->mDogVictimId = 99;
  ASSERT_NE(handler->PushAction<EActionUnlinkPerson>(APM_APPEND), nullptr);
  if (auto* unlink = dynamic_cast<EActionUnlinkPerson*>(handler->GetCurrentAction())) {
    EXPECT_EQ(unlink->GetPersonId(), -1);
  }
  EXPECT_EQ(Step(*handler), AR_FINISHED);
  EXPECT_EQ(role->mDogState, PersonRoleSquad::kDogSearching);
  EXPECT_EQ(role->mDogRunOut, 1);
  EXPECT_EQ(role->mDogVictimId, -1);
  EXPECT_NEAR(role->mReleaseRotation(1, 0), 1.0f, 1e-5f) << "the handler's heading";

  EPerson* alone = Officer({0, 500, 0});
  unit_actions::PlayAnimation(*alone, "walk");
  ASSERT_NE(alone->PushAction<EActionUnlinkPerson>(APM_APPEND), nullptr);
  EXPECT_EQ(Step(*alone), AR_FINISHED);
  EXPECT_FALSE(unit_actions::IsPlaying(*alone, "walk")) << "idles";
  EXPECT_EQ(alone->mCompanionID, -1);
}

// ---------------------------------------------------------------------------------------------
// Calling, getting out, digging, walking with the dog

// A handler naming himself calls the nearest dog that is free and unhurt; it runs to him and, as
// he has no companion yet, links to him; a handler with a companion gets no second link.
TEST_F(Dogs, TheCallPicksTheNearestFreeUninjuredDog) {
  EPerson* handler = Handler({0, 0, 0});
  EPerson* injured = Dog({100, 0, 0});
  injured->mInjuryState = 1;
  EPerson* led = Dog({150, 0, 0});
  Lead(*Officer({150, 500, 0}), *led);
  EPerson* free = Dog({400, 0, 0});
  EPerson* farther = Dog({900, 0, 0});
  auto* call = handler->PushAction<EActionCallDog>(APM_APPEND, static_cast<EGenericObject*>(handler));
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->IsWhistleDue());
  EXPECT_EQ(Step(*handler), AR_FINISHED);
  EXPECT_TRUE(free->HasAction("EActionLinkPerson"));
  EXPECT_EQ(DogStateOf(*free), PersonRoleSquad::kDogSearching);
  for (EPerson* other : {injured, led, farther}) EXPECT_FALSE(other->HasAction("EActionLinkPerson"));

  EPerson* busy = Handler({0, 3000, 0});
  Lead(*busy, *Dog({0, 2965, 0}));
  EPerson* called = Dog({300, 3000, 0});
  ASSERT_NE(busy->PushAction<EActionCallDog>(APM_APPEND, static_cast<EGenericObject*>(called)), nullptr);
  EXPECT_EQ(Step(*busy), AR_FINISHED);
  EXPECT_FALSE(called->HasAction("EActionLinkPerson")) << "no second link";
  EXPECT_EQ(busy->PushAction<EActionCallDog>(APM_APPEND, static_cast<EGenericObject*>(nullptr)), nullptr);
}

// The dog comes out through the special door onto the leash; without a free place it stays
// aboard and the door still closes; without a dog aboard the first update fails.
TEST_F(Dogs, TheHandlerGetsHisDogOutOfTheVehicle) {
  auto carrierKind = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Transports(2));
  struct Case {
    const char* name;
    bool dogAboard;
    bool freePlace;
  };
  for (const Case& c : {Case{"dog out", true, true}, Case{"no free place", true, false}, Case{"no dog", false, true}}) {
    SCOPED_TRACE(c.name);
    routeFinder.found = c.freePlace;
    EVehicle* carrier = AddVehicle(carrierKind.get(), {0, 0, 0});
    EPerson* handler = Handler({0, 200, 0});
    EPerson* dog = Dog({0, 0, 0});
    if (c.dogAboard) {
      ASSERT_TRUE(carrier->AddTransported(dog));
    }
    auto* get = handler->PushAction<EActionGetDog>(APM_APPEND, static_cast<EGenericObject*>(carrier));
    ASSERT_NE(get, nullptr);
    if (!c.dogAboard) {
      unit_actions::PlayAnimation(*handler, "walk");
      EXPECT_EQ(Step(*handler), AR_FAILED);
      EXPECT_FALSE(unit_actions::IsPlaying(*handler, "walk")) << "idles";
      continue;
    }
    int ticks = 0;
    EActionResult result = AR_RUNNING;
    for (; ticks < 100 && result == AR_RUNNING; ++ticks) result = Step(*handler);
    EXPECT_EQ(result, AR_FINISHED);
    EXPECT_GE(ticks, 21) << "open, 0.6 s, out, close, 0.3 s";
    EXPECT_LE(ticks, 23);
    EXPECT_EQ(dog->IsLinked(), c.freePlace);
    EXPECT_EQ(handler->mCompanionID, c.freePlace ? dog->GetId() : -1);
    EXPECT_EQ(carrier->GetTransportedCount(), c.freePlace ? 0 : 1);
    EXPECT_EQ(Printed("?no free position found to leave car"), !c.freePlace);
    if (c.freePlace) {
      EXPECT_FALSE(dog->IsHidden());
      ExpectAt(*dog, {0, 165, 0});
    }
    ASSERT_NE(handler->PushAction<EActionGetDog>(APM_APPEND, static_cast<EGenericObject*>(carrier)), nullptr);
    scene->RemoveActor(carrier);
    EXPECT_EQ(Step(*handler), AR_FAILED) << "a vanished vehicle";
  }
}

// In a snow zone the dig sprays snow along the dog's heading for 3 s of game time and lets the
// spray go at its end; outside one it ends at once.
TEST_F(Dogs, ADogDigsInSnowAlongItsHeading) {
  ParticleManager* created = ParticleManager::Get() == nullptr ? ParticleManager::Create() : nullptr;
  auto* zone = new VirtualObject();
  Polygon outline;
  for (const eng::Vec3& p : {eng::Vec3{-200, -200, 0}, eng::Vec3{200, -200, 0}, eng::Vec3{200, 200, 0},
                             eng::Vec3{-200, 200, 0}})
    outline.AddPoint(p, false);
  zone->SetPolygon(outline);
  zone->mSnowEffects = true;
  ASSERT_NE(scene->AddActor(zone, false), nullptr);
  zone->Refresh();
  EPerson* dog = Dog({50, 50, 0});
  dog->SetRotation(eng::RotationZ(kQuarterTurn));
  auto* dig = dog->PushAction<EActionDogDig>(APM_APPEND, 3.0f);
  ASSERT_NE(dig, nullptr);
  EXPECT_EQ(Step(*dog), AR_RUNNING);
  EXPECT_TRUE(unit_actions::IsPlaying(*dog, "findperson"));
  ParticleEffect* spray = dig->GetEffect();
  if (created != nullptr || ParticleManager::Get() != nullptr) {
    ASSERT_NE(spray, nullptr);
    EXPECT_NEAR(spray->GetOrientation().x, 90.0f, 1.0f) << "along the heading";
    EXPECT_FLOAT_EQ(spray->GetPosition().x, 50.0f);
  }
  int ticks = 1;
  while (!dog->GetActionList().IsEmpty() && ticks < 200) {
    Step(*dog);
    ++ticks;
  }
  EXPECT_NEAR(ticks * 0.05f, 3.0f, 0.051f);
  if (spray != nullptr) {
    EXPECT_FALSE(ParticleManager::Get()->IsLive(spray)) << "released at the end";
  }

  EPerson* outside = Dog({900, 900, 0});
  auto* none = outside->PushAction<EActionDogDig>(APM_APPEND, 3.0f);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(Step(*outside), AR_FINISHED);
  if (created != nullptr) ParticleManager::Destroy();
}

// The handler turns to the point and sends the dog to his side; once the dog stands within 10 of
// it he walks; a dog stopped farther off ends the action with the handler where he is; his own
// position ends it at once; no dog fails it.
TEST_F(Dogs, TheHandlerWalksOnlyWithHisDogBeside) {
  for (bool dogArrives : {true, false}) {
    SCOPED_TRACE(dogArrives);
    const float row = dogArrives ? 0.0f : 1000.0f;
    EPerson* handler = Handler({0, row, 0});
    EPerson* dog = Dog({0, row - 35, 0});
    Lead(*handler, *dog);
    auto* walk = handler->PushAction<EActionMoveWithDog>(APM_APPEND, 0.0f, row + 500.0f, 0.0f);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(Step(*handler), AR_RUNNING);
    EXPECT_NEAR(handler->mRotation(1, 0), 1.0f, 1e-5f) << "faces the point";
    EXPECT_NEAR(walk->GetDogPoint().x, 35.0f, 1e-3f);
    EXPECT_NEAR(walk->GetDogPoint().y, row, 1e-3f);
    ASSERT_EQ(Names(*dog), std::vector<std::string>{"EActionMove"});
    EXPECT_EQ(Step(*handler), AR_RUNNING) << "while the dog moves";
    dog->ClearActions();
    dog->mPosition = dogArrives ? eng::Vec3{40, row, 0} : eng::Vec3{46, row, 0};
    EXPECT_EQ(Step(*handler), AR_FINISHED);
    EXPECT_EQ(handler->HasAction("EActionMove"), dogArrives);
    EXPECT_FLOAT_EQ(handler->mPosition.y, row);
    handler->ClearActions();
  }
  EPerson* handler = Handler({0, 5000, 0});
  ASSERT_NE(handler->PushAction<EActionMoveWithDog>(APM_APPEND, 0.0f, 5000.0f, 0.0f), nullptr);
  EXPECT_EQ(Step(*handler), AR_FAILED) << "no dog";
  Lead(*handler, *Dog({0, 4965, 0}));
  ASSERT_NE(handler->PushAction<EActionMoveWithDog>(APM_APPEND, 0.0f, 5000.0f, 50.0f), nullptr);
  EXPECT_EQ(Step(*handler), AR_FINISHED) << "his own position";
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(Dogs, RecordsRoundTripInEveryArchive) {
  EPerson* handler = Handler({0, 0, 0});
  EPerson* dog = Dog({0, -35, 0});
  EObject* platform = AddObjectAt({0, 500, 0});
  EVehicle* carrier = AddVehicle(nullptr, {0, 900, 0});
  auto* target = static_cast<EGenericObject*>(dog);
  recordtest::ExpectRecordRows({
      {"EActionLiftPerson", [&] { return handler->PushAction<EActionLiftPerson>(APM_APPEND, target); }},
      {"EActionLiftDown", [&] { return platform->PushAction<EActionLiftDown>(APM_APPEND, 20.0f, 15.0f, true); }},
      {"EActionLinkPerson", [&] { return handler->PushAction<EActionLinkPerson>(APM_APPEND, target, true); }},
      {"EActionUnlinkPerson", [&] { return handler->PushAction<EActionUnlinkPerson>(APM_APPEND); }},
      {"EActionCallDog", [&] { return handler->PushAction<EActionCallDog>(APM_APPEND, target); }},
      {"EActionGetDog",
       [&] { return handler->PushAction<EActionGetDog>(APM_APPEND, static_cast<EGenericObject*>(carrier)); }},
      {"EActionDogDig", [&] { return dog->PushAction<EActionDogDig>(APM_APPEND, 3.0f); }},
      {"EActionMoveWithDog", [&] { return handler->PushAction<EActionMoveWithDog>(APM_APPEND, 10.0f, 20.0f, 30.0f); }},
  }, false);
}

}  // namespace
