// The street-crime kinds on a scene built in code under the freeplay controller: the shared rules
// (the free civilian, the escape path by prefix, the number taken for a hidden start, the removal
// of a dead offender), then the kinds themselves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/support/recording_console.h"

namespace {

// A kind with nothing of its own: the rules are tried on it.
class CrimeRulesKind final : public EFreeplayEvent {
 public:
  CrimeRulesKind() : EFreeplayEvent("EFPCrimeRulesKind") {}
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4&, EGenericObject*&, bool) override { return 0; }
  void Update() override {}
  void Start() { MarkActive(); }
};

// Every game object is a box of 100 units at its position in the route finder's picture.
class CrimeRouterWorld final : public RouterWorld {
 public:
  CrimeRouterWorld() { SetRouterWorld(this); }
  ~CrimeRouterWorld() override { SetRouterWorld(nullptr); }
  uint32_t GetActorKind(int32_t id) const override {
    const EGenericObject* object = Find(id);
    return object != nullptr ? object->GetKind() : 0u;
  }
  bool GetPose(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const override {
    const EGenericObject* object = Find(id);
    if (object == nullptr) return false;
    position = object->mPosition;
    rotation = eng::Mat3::Identity();
    return true;
  }
  RouterPhysicsFacts GetPhysicsFacts(int32_t id) const override {
    RouterPhysicsFacts facts;
    facts.collision = Find(id) != nullptr;
    RouterGeom box;
    box.geomClass = 1;
    box.dimensions = {100.0f, 100.0f, 100.0f};
    box.position = {0.0f, 0.0f, 50.0f};
    facts.geoms.push_back(box);
    return facts;
  }

 private:
  static EGenericObject* Find(int32_t id) {
    return EScene::Get() != nullptr ? EScene::Get()->FindGenericObject(id) : nullptr;
  }
};

class CrimeSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return 10.0; }
};

// A map of 10000 units square (placement area −4000…4000) under a running controller, with
// civilian and gangster prototypes and the route finder's picture.
class CrimeScene : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0},
                               eng::Vec3{-5000, 5000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    Name(civilianModel, u"Civil Man 01");
    Name(gangsterModel, u"Gangster 02");
    Name(squadModel, u"Police Officer");
    router = std::make_unique<CrimeRouterWorld>();
    finder = std::make_unique<ERouteFinder>();
  }
  static void Name(Prototype& prototype, const char16_t* name) { prototype.mName = BLWString(name); }
  void TearDown() override {
    game.reset();
    scene.reset();
    finder.reset();
    router.reset();
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }
  EPerson* Person(int32_t role, Prototype* prototype, float x, float y, float z = 0.0f) {
    auto* person = new EPerson();
    person->mPosition = {x, y, z};
    scene->AddActor(person, false);
    person->SetRole(role, true);
    person->mPrototype = prototype;
    finder->AddObject(person);
    return person;
  }
  EPerson* Civilian(float x, float y) { return Person(PRT_CIVILIAN, &civilianModel, x, y); }
  EPath* Path(const char* name, float x0, float y0, float x1, float y1) {
    auto* path = new EPath();
    Polygon line;
    line.AddPoint(x0, y0, 0.0f, false);
    line.AddPoint(x1, y1, 0.0f, false);
    path->SetPoints(line);
    path->mCollisionMode = EPath::kIgnore;
    scene->AddActor(path, false);
    path->SetName(BLWString(name));
    return path;
  }
  bool Logged(const std::string& text) { return console.Printed(text); }

  testsupport::RecordingConsole console;
  CrimeSessionHost host;
  Prototype civilianModel{Prototype::PT_PERSON, "Civil Man 01"};
  Prototype gangsterModel{Prototype::PT_PERSON, "Gangster 02"};
  Prototype squadModel{Prototype::PT_PERSON, "Police Officer"};
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<CrimeRouterWorld> router;
  std::unique_ptr<ERouteFinder> finder;
  EFreeplay* controller = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Shared rules

TEST_F(CrimeScene, TheFreeCivilianIsUninjuredCivilianInTheAreaAndNotSeatedCarriedOrLinked) {
  CrimeRulesKind kind;
  kind.Init();
  EPerson* free = Civilian(0, 0);
  EPerson* injured = Civilian(100, 0);
  injured->mInjuryState = 1;
  EPerson* gangsterRole = Person(PRT_GANGSTER, &civilianModel, 200, 0);
  EPerson* otherModel = Person(PRT_CIVILIAN, &squadModel, 300, 0);
  EPerson* outside = Civilian(4500, 0);
  EPerson* seated = Civilian(400, 0);
  seated->SetVehicleId(9999);
  EPerson* carried = Civilian(500, 0);
  EPerson* carrier = Person(PRT_SQUAD, &squadModel, 600, 0);
  carrier->mLinkedID1 = carried->GetId();
  EPerson* linked = Civilian(700, 0);
  linked->SetLinked(true, carrier);
  struct Row {
    EPerson* person;
    bool free;
    const char* what;
  };
  const Row rows[] = {{free, true, "free"},          {injured, false, "injured"},   {gangsterRole, false, "role"},
                      {otherModel, false, "model"},  {outside, false, "outside"},   {seated, false, "seated"},
                      {carried, false, "carried"},   {linked, false, "linked"}};
  for (const Row& row : rows) EXPECT_EQ(fpcrime::IsFreeCivilian(kind, *row.person), row.free) << row.what;
  EXPECT_TRUE(fpcrime::IsCarried(*carried));
  EXPECT_FALSE(fpcrime::IsCarried(*free));
}

TEST_F(CrimeScene, TheEscapePrefixFollowsTheModeAndTheNearestPathOfThePrefixWins) {
  EXPECT_STREQ(fpcrime::EscapePathPrefix(false), "escapepath");
  EXPECT_STREQ(fpcrime::EscapePathPrefix(true), "amokpath");
  EPath* nearAmok = Path("AmokPath1", 0, 100, 100, 100);
  EPath* farEscape = Path("escapepath1", 0, 2000, 100, 2000);
  EPath* nearEscape = Path("EscapePath2", 0, 500, 100, 500);
  Path("escapeway", 0, 10, 100, 10);
  const eng::Vec3 at{50, 0, 0};
  EXPECT_EQ(fpcrime::FindEscapePath(fpcrime::EscapePathPrefix(false), at), nearEscape);
  EXPECT_EQ(fpcrime::FindEscapePath(fpcrime::EscapePathPrefix(true), at), nearAmok);
  EXPECT_EQ(fpcrime::FindEscapePath("escapepath", eng::Vec3{50, 2100, 0}), farEscape);
  EXPECT_EQ(fpcrime::FindEscapePath("nopath", at), nullptr);
}

TEST_F(CrimeScene, AHiddenStartTakesANumberOnceWithoutBecomingActiveAndTagsTheOffender) {
  CrimeRulesKind kind;
  kind.Init();
  EPerson* offender = Civilian(0, 0);
  const int32_t number = fpcrime::TakeNumberWithoutActivation(kind);
  EXPECT_GE(number, 0);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_EQ(fpcrime::TakeNumberWithoutActivation(kind), number) << "a number is kept";
  fpcrime::TagWithEvent(kind, *offender);
  EXPECT_EQ(offender->mEventType, number);
  EXPECT_EQ(controller->CountPersons(number), 1);
}

TEST_F(CrimeScene, ADeadOffenderCarriedAwayBeforeTheCountdownDoesNotFailOneLyingAtZeroIsRemoved) {
  // Carried away (and gone) before the countdown ends: the rule waits and never fails.
  CrimeRulesKind kind;
  kind.Init();
  kind.Start();
  EPerson* offender = Civilian(0, 0);
  int32_t offenderId = offender->GetId();
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kAlive);
  EXPECT_EQ(kind.GetCountdown(), -1.0f);
  offender->mInjuryState = 3;
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kCounting);
  EXPECT_FLOAT_EQ(kind.GetCountdown(), fpevents::DeadBodyCountdown());
  EXPECT_FLOAT_EQ(fpevents::DeadBodyCountdown(), 270.0f) << "0.9 x the wait minimum of 300 s";
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kCounting);
  EPerson* carrier = Person(PRT_SQUAD, &squadModel, 50, 0);
  carrier->mLinkedID1 = offender->GetId();
  kind.SetCountdown(0.0f);
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kWaiting);
  EXPECT_TRUE(kind.IsActive());
  EXPECT_EQ(offenderId, offender->GetId());
  EXPECT_FALSE(offender->HasActions());

  // The body in a vehicle, hidden or linked waits too; lying free at exactly 0.0 it fails.
  carrier->mLinkedID1 = -1;
  offender->SetVehicleId(77);
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kWaiting);
  offender->SetVehicleId(-1);
  offender->SetLinked(true, carrier);
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kWaiting);
  offender->SetLinked(false, nullptr);
  kind.SetCountdown(0.5f);
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kCounting);
  kind.SetCountdown(0.0f);
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kRemoved);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_EQ(offenderId, -1);
  ASSERT_NE(offender->GetActionList().GetCurrent(), nullptr);
  EXPECT_STREQ(offender->GetActionList().GetCurrent()->GetName(), "EActionDeleteOwner");
  EXPECT_TRUE(fpcrime::IsMarkedForRemoval(*offender));
}

}  // namespace
