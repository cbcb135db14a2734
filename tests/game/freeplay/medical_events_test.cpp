// The medical freeplay kinds and the tracked-person check on a scene built in code under the
// freeplay controller: the check's table (solved alive, dead countdown, half points, the body
// waiting while seated, contained, hidden or treated, the lost end with the body's removal and
// a head action that may not be replaced), the victim filter of every kind, the life each kind
// leaves, the kinds' own keys with the drill texts, and the kinds' records in the controller's
// save.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/medical_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/record_versions.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Runs medical events directly on a small scene, with no game loop: a test makes an event, puts in
// civilians, calls Trigger to strike one, then moves things on by setting life, countdown or
// actions by hand and calling Update or CheckTrackedPerson. The fixture sets up the console, host,
// terrain, scene, game and controller that the events reach through globals, and the kind table
// lets one test body cover every kind. Trigger picks from whoever is in the scene, so tests remove
// their persons before the next start. This version stamps the archives that must carry the kinds'
// own fields.
constexpr int32_t kMedVersion = static_cast<int32_t>(RecordVersion::kSceneArchive);

// No terrain area anywhere: only the placement box decides.
class MedNoTerrainAreas final : public FreeplayTerrainAreas {
 public:
  bool IsInAreaOutline(const eng::Vec3&) const override { return false; }
  bool IsInArea(const eng::Vec3&) const override { return false; }
};

// One row holds what the loops below expect of a kind. The share is multiplied by the victim's
// maximum life, so 0.35 of 800 leaves 280, and the score key is both the index into the settings
// and the source of a distinct test value.
struct MedKindCase {
  const char* typeName;
  float share;  // of the maximum life; 0 for the kinds that set an absolute life
  bool unnamedOnly;
  bool adultsOnly;
  fpparams::ScoreKey score;
};

// The order matters to the save test, which counts up one countdown per row and expects 500 +
// index after loading. Only the heart attack and pneumonia rows have share 0, and the tests use
// that zero to tell the kinds with a life and drain of their own from the others.
const MedKindCase kMedKinds[] = {
    {"EFPEventHeartAttack", 0.0f, true, true, fpparams::kScoreHeartAttack},
    {"EFPEventFall", 0.75f, false, false, fpparams::kScoreFall},
    {"EFPEventShock", 0.75f, false, false, fpparams::kScoreShock},
    {"EFPEventCirculatoryCollapse", 0.6f, false, true, fpparams::kScoreCirculatoryCollapse},
    {"EFPEventFoodPoisoning", 0.5f, false, false, fpparams::kScoreFoodPoisoning},
    {"EFPEventStroke", 0.25f, false, true, fpparams::kScoreStroke},
    {"EFPCramp", 0.75f, false, false, fpparams::kScoreCramp},
    {"EFPSunStroke", 0.6f, false, false, fpparams::kScoreSunStroke},
    {"EFPHeatStroke", 0.6f, false, false, fpparams::kScoreHeatStroke},
    {"EFPSlippedPerson", 0.6f, false, false, fpparams::kScoreSlippedPerson},
    {"EFPUnderCooling", 0.75f, false, false, fpparams::kScoreUnderCooling},
    {"EFPFrostbite", 0.5f, false, false, fpparams::kScoreFrostbite},
    {"EFPPneumonia", 0.0f, false, false, fpparams::kScorePneumonia},
    {"EFPHitByDebris", 0.35f, false, false, fpparams::kScoreHitByDebris},
};

// Each test gets a fresh scene, game and controller. The console, host, terrain and prototypes are
// members, so they outlive the scene and game that TearDown resets.
class MedicalEvents : public ::testing::Test {
 protected:
  // The globals are set before the scene and game are built. The controller is made last, and the
  // assertion checks that its construction alone made it the running one, since the events find it
  // through EFreeplay::Running rather than through a parameter.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    SetFreeplayTerrainAreas(&terrain);
    scene = std::make_unique<EScene>(false);
    // The placement area is x and y −4000 … 4000.
    for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0},
                               eng::Vec3{-5000, 5000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The events tell a kid by the prototype's gender: 2 is refused by the adults-only kinds,
    // while 0 and 1 pass everywhere.
    man.mGender = 0;
    woman.mGender = 1;
    kid.mGender = 2;
  }
  // The game goes before the scene, and the globals are cleared last because they point at members
  // of this fixture, which are destroyed right after this call. The folder is removed only when
  // File has made one.
  void TearDown() override {
    game.reset();
    scene.reset();
    SetFreeplayTerrainAreas(nullptr);
    if (!folder.empty()) testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // A healthy civilian "Unnamed" of the prototype at the point.
  EPerson* Civilian(float x, float y, PersonPrototype* prototype = nullptr) {
    auto* person = new EPerson();
    person->mPosition = {x, y, 0.0f};
    person->mPrototype = prototype != nullptr ? prototype : &man;
    person->SetName(BLWString(u"Unnamed"));
    // The pointer is replaced by what the scene returns, so the role and every later change go to
    // the actor the scene holds.
    person = static_cast<EPerson*>(scene->AddActor(person, false));
    person->SetRole(PRT_CIVILIAN, true);
    return person;
  }
  // Returns null when the name is no medical kind. Ownership moves over only after the cast has
  // succeeded, so an object that fails the cast is still freed by the first pointer. Init runs
  // here, which means that each event handed out is in its starting state: no victim, no
  // countdown.
  std::unique_ptr<EFPMedicalEmergency> Make(const char* typeName) {
    std::unique_ptr<EFreeplayEvent> made = fpevents::MakeMedicalKind(typeName);
    auto* kind = dynamic_cast<EFPMedicalEmergency*>(made.get());
    if (kind == nullptr) return nullptr;
    made.release();
    std::unique_ptr<EFPMedicalEmergency> event(kind);
    event->Init();
    return event;
  }
  // The returned element lives inside its document, so the document is kept until the fixture
  // ends. The vector holds pointers, which lets it grow without moving a document that an earlier
  // element belongs to.
  const BLXmlElement& Parse(const char16_t* text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text);
    const BLXmlElement* element = documents.back()->FirstChildElement();
    EXPECT_NE(element, nullptr);
    return *element;
  }
  // The folder and the local device are made on the first call and shared by later ones, so one
  // test can write several archives side by side, and tests that save nothing create no folder.
  std::string File(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fpmedical");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  // Changes one entry in a copy of the settings and hands the whole copy back, so the scores set
  // by earlier calls stay.
  void SetScore(fpparams::ScoreKey key, int32_t points) {
    FreeplaySettings settings = controller->GetSettings();
    settings.scores[key] = points;
    controller->SetSettings(settings);
  }
  // A heart attack started on one civilian (a fresh scene person at the origin).
  EPerson* Strike(EFPMedicalEmergency& event) {
    // Works for any kind, but the new civilian has to be the only fit one in the scene, or the
    // draw could take another and the id check would fail. Callers therefore remove the last
    // victim before they strike again.
    EPerson* victim = Civilian(0.0f, 0.0f);
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* object = nullptr;
    // Trigger answers 2 when it has struck somebody and 0 when it has not started.
    EXPECT_EQ(event.Trigger(place, object, false), 2);
    EXPECT_EQ(event.GetVictimId(), victim->GetId());
    return victim;
  }
  // Sets the dead state and life directly, without going through damage. The event learns of it
  // only at its next check, which is what starts the countdown.
  static void Die(EPerson& person) {
    person.mInjuryState = 3;
    person.mLife = EPerson::kDeadLife;
  }

  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  MedNoTerrainAreas terrain;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  // Plain pointer that the fixture does not delete. The save test points it at a second controller
  // halfway through.
  EFreeplay* controller = nullptr;
  PersonPrototype man{BLWString(u"Persons"), BLWString(u"mod:Prototypes/Persons/med_man.zqp")};
  PersonPrototype woman{BLWString(u"Persons"), BLWString(u"mod:Prototypes/Persons/med_woman.zqp")};
  PersonPrototype kid{BLWString(u"Persons"), BLWString(u"mod:Prototypes/Persons/med_kid.zqp")};
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// The tracked-person check

TEST_F(MedicalEvents, APatientTakenAwayAliveSolvesWithFullPointsAndADeadOneStartsTheCountdown) {
  // Full points add 10, and half points later add 5, so the two ways of solving show up as totals
  // of 10 and 15.
  SetScore(fpparams::kScoreFall, 10);
  auto fall = Make("EFPEventFall");
  ASSERT_NE(fall, nullptr);
  // An event that has not started answers inactive before it looks at the person, so even an id
  // nobody has is accepted.
  EXPECT_EQ(fpevents::CheckTrackedPerson(*fall, 12345), fpevents::TrackedPersonState::kInactive);
  EPerson* victim = Strike(*fall);
  ASSERT_TRUE(fall->IsActive());

  // Alive, injured, untreated: nothing changes, however long.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fpevents::CheckTrackedPerson(*fall, victim->GetId()), fpevents::TrackedPersonState::kWaiting);
  // A countdown of −1 means that none is running; it must stay so while the patient lives, because
  // a running countdown is what halves the points.
  EXPECT_FLOAT_EQ(fall->GetCountdown(), -1.0f);
  // Gone (taken to hospital): solved with the full points, the number and countdown reset.
  scene->RemoveActor(victim);
  // The victim's id is no longer found in the scene, and no countdown was started, so the event
  // counts it as a living patient delivered.
  fall->Update();
  EXPECT_FALSE(fall->IsActive());
  EXPECT_EQ(fall->GetEventId(), -1);
  EXPECT_EQ(controller->GetScore(), 10);

  // A second run: the victim dies, the first tick starts 0.9 × the "wait" minimum.
  victim = Strike(*fall);
  Die(*victim);
  EXPECT_EQ(fpevents::CheckTrackedPerson(*fall, victim->GetId()), fpevents::TrackedPersonState::kWaiting);
  // With the default settings the minimum is 300, and 0.9 × 300 gives 270.
  EXPECT_FLOAT_EQ(fall->GetCountdown(), 270.0f);
  EXPECT_FLOAT_EQ(fpevents::DeadBodyCountdown(), 270.0f);
  // Running: nothing until it is exactly 0.0.
  fall->SetCountdown(0.01f);
  // Even 0.01 still counts as running, so the check neither fails the event nor gives the body a
  // delete action.
  EXPECT_EQ(fpevents::CheckTrackedPerson(*fall, victim->GetId()), fpevents::TrackedPersonState::kWaiting);
  EXPECT_TRUE(fall->IsActive());
  EXPECT_EQ(victim->GetActionList().GetCount(), 0);
  // The body taken away while the countdown runs: solved with half the points.
  scene->RemoveActor(victim);
  // The body is gone with the countdown above 0, so the event is solved for a dead person: 10 from
  // the first run plus 10 / 2 makes 15.
  fall->Update();
  EXPECT_FALSE(fall->IsActive());
  EXPECT_EQ(controller->GetScore(), 15);
  EXPECT_FLOAT_EQ(fall->GetCountdown(), -1.0f);

  // A changed "wait" minimum changes the countdown.
  controller->GetCleanupParameters().waitMin = 100.0f;
  // The minimum is read when the countdown starts, not when the event is made: this same event now
  // gets 0.9 × 100 = 90.
  victim = Strike(*fall);
  Die(*victim);
  fall->Update();
  EXPECT_FLOAT_EQ(fall->GetCountdown(), 90.0f);
}

TEST_F(MedicalEvents, AtTheEndOfTheCountdownABodyThatIsNotFreeWaitsAndAFreeOneFailsAndIsRemoved) {
  SetScore(fpparams::kScoreCramp, 10);
  auto cramp = Make("EFPCramp");
  ASSERT_NE(cramp, nullptr);
  EPerson* victim = Strike(*cramp);
  Die(*victim);
  cramp->Update();
  cramp->SetCountdown(0.0f);

  // Each row makes the body not free in one way and then undoes it. The undoing matters, as a
  // condition left over would hide whether the next row's own condition works, and after the last
  // row the body has to be free for the event to be lost.
  struct Row {
    const char* what;
    void (*hold)(EPerson&);
    void (*free)(EPerson&);
  };
  const Row rows[] = {
      {"seated", [](EPerson& p) { p.SetVehicleId(4242); }, [](EPerson& p) { p.SetVehicleId(-1); }},
      {"contained", [](EPerson& p) { p.mContainerID = 4343; }, [](EPerson& p) { p.mContainerID = -1; }},
      {"hidden", [](EPerson& p) { p.mFlags |= OF_HIDDEN; }, [](EPerson& p) { p.mFlags &= ~OF_HIDDEN; }},
      {"treated", [](EPerson& p) { p.mBeingTreated = true; }, [](EPerson& p) { p.mBeingTreated = false; }},
  };
  for (const Row& row : rows) {
    row.hold(*victim);
    // Two ticks show that waiting is a lasting state: the expired countdown is not started anew,
    // which is why the check after the loop can fail the event at once.
    for (int tick = 0; tick < 2; ++tick)
      EXPECT_EQ(fpevents::CheckTrackedPerson(*cramp, victim->GetId()), fpevents::TrackedPersonState::kWaiting)
          << row.what;
    EXPECT_TRUE(cramp->IsActive()) << row.what;
    EXPECT_EQ(victim->GetActionList().GetCount(), 0) << row.what;
    row.free(*victim);
  }
  // Free: lost, nothing earned, the body gets its delete action.
  EXPECT_EQ(fpevents::CheckTrackedPerson(*cramp, victim->GetId()), fpevents::TrackedPersonState::kLost);
  // The loss ends the event in the same call that reports it, without waiting for the body to be
  // gone from the scene.
  EXPECT_FALSE(cramp->IsActive());
  EXPECT_EQ(controller->GetScore(), 0);
  const EAction* head = victim->GetActionList().GetCurrent();
  ASSERT_NE(head, nullptr);
  EXPECT_STREQ(head->GetName(), "EActionDeleteOwner");
  EXPECT_EQ(victim->GetActionList().GetCount(), 1) << "it replaced what the body did";
  // The event is over: a further check looks at nothing.
  EXPECT_EQ(fpevents::CheckTrackedPerson(*cramp, victim->GetId()), fpevents::TrackedPersonState::kInactive);
}

TEST_F(MedicalEvents, AHeadActionThatMayNotBeReplacedKeepsTheBodyButTheEventStillFails) {
  auto stroke = Make("EFPEventStroke");
  ASSERT_NE(stroke, nullptr);
  EPerson* victim = Strike(*stroke);
  Die(*victim);
  stroke->Update();
  stroke->SetCountdown(0.0f);
  // This wait is at the head of the body's list and is marked as not interruptible, so the delete
  // action that replaces the head is turned away.
  EActionWait* held = victim->PushAction<EActionWait>(APM_APPEND, 100.0f);
  ASSERT_NE(held, nullptr);
  held->SetInterruptible(false);
  // Losing the event does not depend on the removal: the state is the same as with a free body,
  // and only the action list shows the difference.
  EXPECT_EQ(fpevents::CheckTrackedPerson(*stroke, victim->GetId()), fpevents::TrackedPersonState::kLost);
  EXPECT_FALSE(stroke->IsActive());
  ASSERT_EQ(victim->GetActionList().GetCount(), 1);
  EXPECT_STREQ(victim->GetActionList().GetCurrent()->GetName(), "EActionWait");
  EXPECT_NE(scene->FindPerson(victim->GetId()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The victim filter and the life

TEST_F(MedicalEvents, EveryKindRefusesTheUnfitCandidatesAndPicksTheOneLeft) {
  for (const MedKindCase& kind : kMedKinds) {
    SCOPED_TRACE(kind.typeName);
    // Each refused person alone: no start, nothing changed.
    struct Row {
      // The table is built anew for each kind because the row "named" takes its expectation from
      // the kind: only the heart attack refuses a person with a real name.
      const char* what;
      bool refused;
      void (*make)(EPerson&);
    };
    // Each row spoils one healthy civilian in a single way, so a refusal can only come from that
    // condition. The position 4000.5 lies half a unit beyond the placement box, and the name in
    // capitals must be accepted, which shows that the comparison with "Unnamed" ignores case.
    const Row rows[] = {
        {"injured", true, [](EPerson& p) { p.mInjuryState = 1; }},
        {"dead", true, [](EPerson& p) { p.mInjuryState = 3; }},
        {"contained", true, [](EPerson& p) { p.mContainerID = 4343; }},
        {"seated", true, [](EPerson& p) { p.SetVehicleId(4242); }},
        {"gangster", true, [](EPerson& p) { p.SetRole(PRT_GANGSTER, true); }},
        {"tagged", true, [](EPerson& p) { p.mEventType = 3; }},
        {"outside the area", true, [](EPerson& p) { p.mPosition.x = 4000.5f; }},
        {"named", kind.unnamedOnly, [](EPerson& p) { p.SetName(BLWString(u"Anna Berg")); }},
        {"unnamed in capitals", false, [](EPerson& p) { p.SetName(BLWString(u"UNNAMED")); }},
    };
    for (const Row& row : rows) {
      auto event = Make(kind.typeName);
      ASSERT_NE(event, nullptr);
      EPerson* person = Civilian(100.0f, 200.0f);
      row.make(*person);
      // Taken after the row's change, so the injured row compares 1 with 1 and the dead row 3 with
      // 3; a refused person must keep whatever state he had.
      const int32_t state = person->GetInjuryState();
      // The sevens are a marker: no candidate stands there, so a place written in spite of the
      // refusal would be noticed.
      eng::Vec4 place{7, 7, 7, 1};
      EGenericObject* object = nullptr;
      EXPECT_EQ(event->Trigger(place, object, false), row.refused ? 0 : 2) << row.what;
      if (row.refused) {
        EXPECT_FALSE(event->IsActive()) << row.what;
        EXPECT_EQ(person->GetInjuryState(), state) << row.what;
        EXPECT_FLOAT_EQ(place.x, 7.0f) << row.what;
      }
      // Removed whether struck or not, as the next row needs its own person to be the only
      // candidate.
      scene->RemoveActor(person);
    }
    // A kid, a man and a woman alone.
    for (PersonPrototype* prototype : {&kid, &man, &woman}) {
      auto event = Make(kind.typeName);
      EPerson* person = Civilian(100.0f, 200.0f, prototype);
      eng::Vec4 place{0, 0, 0, 1};
      EGenericObject* object = nullptr;
      // A kid is refused by the heart attack, the circulatory collapse and the stroke; the other
      // kinds take all three prototypes.
      const bool refused = prototype == &kid && kind.adultsOnly;
      EXPECT_EQ(event->Trigger(place, object, false), refused ? 0 : 2) << "gender " << prototype->mGender;
      scene->RemoveActor(person);
    }

    // All the unfit ones together with one fit candidate: the fit one is struck, tagged, placed.
    auto event = Make(kind.typeName);
    std::vector<EPerson*> unfit;
    // Six civilians stand 50 apart from x −300 to −50, all fit until the lines below spoil one
    // each. The last is moved to y −4100, outside the box.
    for (int i = 0; i < 6; ++i) unfit.push_back(Civilian(-300.0f + 50.0f * i, 0.0f));
    unfit[0]->mInjuryState = 1;
    unfit[1]->mContainerID = 4343;
    unfit[2]->SetVehicleId(4242);
    unfit[3]->SetRole(PRT_SQUAD, true);
    unfit[4]->mEventType = 9;
    unfit[5]->mPosition.y = -4100.0f;
    if (kind.unnamedOnly) {
      unfit.push_back(Civilian(500.0f, 0.0f));
      unfit.back()->SetName(BLWString(u"Karl"));
    }
    if (kind.adultsOnly) unfit.push_back(Civilian(600.0f, 0.0f, &kid));
    EPerson* fit = Civilian(1000.0f, -2000.0f, &woman);
    // A fixed seed makes the draw repeatable, although with one fit candidate any draw has to give
    // the same victim.
    BLSeedRand15(11);
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* object = nullptr;
    ASSERT_EQ(event->Trigger(place, object, false), 2);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(event->GetVictimId(), fit->GetId());
    EXPECT_TRUE(event->IsActive());
    EXPECT_GE(event->GetEventId(), 0);
    // The victim carries the event's number as its tag. The filter refuses tagged persons, as the
    // "tagged" row shows, so two events cannot hold the same victim.
    EXPECT_EQ(fit->mEventType, event->GetEventId());
    EXPECT_GT(fit->GetInjuryState(), 0);
    EXPECT_FLOAT_EQ(place.x, 1000.0f);
    EXPECT_FLOAT_EQ(place.y, -2000.0f);
    for (EPerson* person : unfit) EXPECT_NE(person->GetId(), event->GetVictimId());
    // Over budget nothing starts (the controller would not book it).
    auto again = Make(kind.typeName);
    // A fresh, fit civilian is added so that the refusal can only come from the over-budget flag
    // and not from a lack of candidates. Being in the list, he is removed with the others.
    unfit.push_back(Civilian(0.0f, 0.0f));
    EXPECT_EQ(again->Trigger(place, object, true), 0);
    EXPECT_FALSE(again->IsActive());
    EXPECT_EQ(unfit.back()->GetInjuryState(), 0);
    for (EPerson* person : unfit) scene->RemoveActor(person);
    scene->RemoveActor(fit);
  }
}

TEST_F(MedicalEvents, TheVictimKeepsItsKindsShareOfLifeOrTheKindsLifeAndDrain) {
  for (const MedKindCase& kind : kMedKinds) {
    SCOPED_TRACE(kind.typeName);
    auto event = Make(kind.typeName);
    // Every kind gets the same keys, including a life of 500 and a drain of 2 that the share kinds
    // must ignore. The map type is there because four of the kinds fail to load without it.
    ASSERT_TRUE(event->LoadParameters(
        Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"10\"/><Life value=\"500\"/>"
              u"<LifeDrain value=\"2\"/><MapType value=\"1\"/></k>"),
        true));
    EPerson* victim = Civilian(0.0f, 0.0f);
    // A maximum of 800 keeps the two rules apart: the stroke leaves 800 × 0.25 = 200 and food
    // poisoning 400, while the kinds with their own life set 500 whatever the maximum is.
    victim->mMaxLife = 800.0f;
    victim->mLife = 800.0f;
    victim->mInjuredLifeDrain = 3.0f;
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* object = nullptr;
    ASSERT_EQ(event->Trigger(place, object, false), 2);
    if (kind.share > 0.0f) {
      EXPECT_FLOAT_EQ(victim->mLife, 800.0f * kind.share);
      EXPECT_FLOAT_EQ(victim->mInjuredLifeDrain, 3.0f) << "the person's own drain";
    } else {
      EXPECT_FLOAT_EQ(victim->mLife, 500.0f);
      EXPECT_FLOAT_EQ(victim->mInjuredLifeDrain, 2.0f);
    }
    scene->RemoveActor(victim);
  }
  // A drain of 0 or below leaves none; the kinds' own life and drain are used.
  for (const char* typeName : {"EFPEventHeartAttack", "EFPPneumonia"}) {
    SCOPED_TRACE(typeName);
    auto event = Make(typeName);
    // The drain of −1 must arrive at the victim as 0, since a negative drain would give life back
    // instead of taking it.
    ASSERT_TRUE(event->LoadParameters(Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"4\"/>"
                                            u"<Worth value=\"10\"/><Life value=\"321\"/><LifeDrain value=\"-1\"/></k>"),
                                      true));
    EPerson* victim = Civilian(0.0f, 0.0f);
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* object = nullptr;
    ASSERT_EQ(event->Trigger(place, object, false), 2);
    EXPECT_FLOAT_EQ(victim->mLife, 321.0f);
    EXPECT_FLOAT_EQ(victim->mInjuredLifeDrain, 0.0f);
    scene->RemoveActor(victim);
  }
}

// ---------------------------------------------------------------------------------------------
// Keys, texts, points

TEST_F(MedicalEvents, TheKindsKeysAreMandatoryAndMapTypeTwoSwitchesToTheDrillTexts) {
  struct Row {
    const char* typeName;
    const char16_t* text;
    const char16_t* drillText;
    const char16_t* drillSupervisor;
  };
  const Row rows[] = {
      {"EFPEventFall", u"ID_FREEPLAY_EVENT_FALL", u"ID_FREEPLAY_EVENT_FALL_MAP_DRILL", u"ID_SUPERV_EVENT_92"},
      {"EFPEventShock", u"ID_FREEPLAY_EVENT_CRAMP", u"ID_FREEPLAY_EVENT_SHOCK_MAP_DRILL", u"ID_SUPERV_EVENT_93"},
      {"EFPEventCirculatoryCollapse", u"ID_FREEPLAY_EVENT_CIRCULATORY_COLLAPSE",
       u"ID_FREEPLAY_EVENT_CIRCULATORYCOLLAPSE_MAP_DRILL", u"ID_SUPERV_EVENT_94"},
      {"EFPEventFoodPoisoning", u"ID_FREEPLAY_EVENT_FOOD_POISONING", u"ID_FREEPLAY_EVENT_FOOD_POISONING_MAP_DRILL",
       u"ID_SUPERV_EVENT_95"},
  };
  // The supervisor text is given in the keys so that the drill case can show it being overridden,
  // and the plain case can show it being used.
  const char16_t* common = u"<Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"10\"/>"
                           u"<SupervisorStart value=\"SV_OWN\"/>";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typeName);
    auto event = Make(row.typeName);
    EXPECT_EQ(event->GetMapType(), -1);
    EXPECT_EQ(event->GetTextId(), BLWString(row.text));
    EXPECT_FALSE(event->LoadParameters(Parse((std::u16string(u"<k>") + common + u"</k>").c_str()), true))
        << "MapType is mandatory";
    // The load that failed has reset the map type and found no new one, so it stays at −1.
    EXPECT_EQ(event->GetMapType(), -1);
    ASSERT_TRUE(event->LoadParameters(Parse((std::u16string(u"<k>") + common + u"<MapType value=\"1\"/></k>").c_str()), true));
    EXPECT_EQ(event->GetTextId(), BLWString(row.text));
    EXPECT_EQ(event->GetSupervisorStart(), BLWString(u"SV_OWN"));
    // The same supervisor key is read here as before, yet map type 2 puts the drill's texts over
    // both the text and the supervisor start.
    ASSERT_TRUE(event->LoadParameters(Parse((std::u16string(u"<k>") + common + u"<MapType value=\"2\"/></k>").c_str()), true));
    EXPECT_EQ(event->GetMapType(), 2);
    EXPECT_EQ(event->GetTextId(), BLWString(row.drillText));
    EXPECT_EQ(event->GetSupervisorStart(), BLWString(row.drillSupervisor));
    // The next map's reset brings the plain text back.
    ASSERT_TRUE(event->LoadParameters(Parse((std::u16string(u"<k>") + common + u"<MapType value=\"0\"/></k>").c_str()), true));
    // Loading with the reset flag has to undo the drill texts, or an event reused on the next map
    // would go on showing them.
    EXPECT_EQ(event->GetTextId(), BLWString(row.text));
    EXPECT_EQ(event->GetSupervisorStart(), BLWString(u"SV_OWN"));
  }

  // Life and drain: defaults on reset, mandatory, a missing key keeps the value.
  for (const char* typeName : {"EFPEventHeartAttack", "EFPPneumonia"}) {
    SCOPED_TRACE(typeName);
    auto event = Make(typeName);
    ASSERT_TRUE(event->LoadParameters(
        Parse((std::u16string(u"<k>") + common + u"<Life value=\"10\"/><LifeDrain value=\"4\"/></k>").c_str()), true));
    EXPECT_FLOAT_EQ(event->GetLife(), 10.0f);
    EXPECT_FLOAT_EQ(event->GetLifeDrain(), 4.0f);
    // Without the reset flag, keys that are present are still applied when another is missing: the
    // life becomes 20, the drain stays 4, and the call returns false. A false result therefore
    // does not mean that nothing changed.
    EXPECT_FALSE(event->LoadParameters(Parse((std::u16string(u"<k>") + common + u"<Life value=\"20\"/></k>").c_str()), false));
    EXPECT_FLOAT_EQ(event->GetLife(), 20.0f);
    EXPECT_FLOAT_EQ(event->GetLifeDrain(), 4.0f) << "kept";
    // With the reset flag the defaults are put in first, so two missing keys leave 500 and 2
    // rather than the 20 and 4 from before.
    EXPECT_FALSE(event->LoadParameters(Parse((std::u16string(u"<k>") + common + u"</k>").c_str()), true));
    EXPECT_FLOAT_EQ(event->GetLife(), 500.0f);
    EXPECT_FLOAT_EQ(event->GetLifeDrain(), 2.0f);
  }
  // The others have no keys of their own.
  for (const char* typeName : {"EFPEventStroke", "EFPCramp", "EFPFrostbite"}) {
    auto event = Make(typeName);
    EXPECT_TRUE(event->LoadParameters(Parse((std::u16string(u"<k>") + common + u"</k>").c_str()), true)) << typeName;
  }
}

TEST_F(MedicalEvents, EachKindCreditsItsOwnScoreAndTakesItsRosterSlot) {
  controller->CreateEvents();
  for (const MedKindCase& kind : kMedKinds) {
    SCOPED_TRACE(kind.typeName);
    // Adding the key's own number gives every kind a different score, so a kind that reads another
    // one's entry is caught.
    SetScore(kind.score, 40 + static_cast<int32_t>(kind.score));
    EFreeplayEvent* event = controller->FindEventByType(kind.typeName);
    ASSERT_NE(event, nullptr);
    auto* medical = dynamic_cast<EFPMedicalEmergency*>(event);
    ASSERT_NE(medical, nullptr) << "the roster holds the built kind";
    EXPECT_EQ(medical->GetPoints(), 40 + static_cast<int32_t>(kind.score));
    EXPECT_EQ(medical->GetVictimId(), -1);
  }
  // A name outside the medical kinds, or no name at all, gives null instead of an event.
  EXPECT_EQ(fpevents::MakeMedicalKind("EFPRowdy"), nullptr);
  EXPECT_EQ(fpevents::MakeMedicalKind(nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(MedicalEvents, EveryKindsRecordRoundTripsInTheControllersSave) {
  controller->CreateEvents();
  // One counter serves as position and countdown. It runs from 500 to 513, which puts the
  // civilians at x 1000 to 1130, inside the placement box, and gives each event a countdown that
  // no other has.
  int32_t victim = 500;
  for (const MedKindCase& kind : kMedKinds) {
    auto* event = dynamic_cast<EFPMedicalEmergency*>(controller->FindEventByType(kind.typeName));
    ASSERT_NE(event, nullptr);
    const char16_t* keys = u"<k><Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"10\"/>"
                           u"<Life value=\"123\"/><LifeDrain value=\"0.5\"/><MapType value=\"2\"/></k>";
    event->LoadParameters(Parse(keys), true);
    // Init comes after the keys and leaves them alone: the life of 123 is still there when the
    // record is read back.
    event->Init();
    EPerson* person = Civilian(10.0f * victim - 4000.0f, 0.0f);
    BLSeedRand15(1);
    // Only this civilian is free: the others were struck already.
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* object = nullptr;
    ASSERT_EQ(event->Trigger(place, object, false), 2) << kind.typeName;
    ASSERT_EQ(event->GetVictimId(), person->GetId());
    event->SetCountdown(static_cast<float>(victim));
    ++victim;
  }
  const std::string file = File("medical.ksv");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(kMedVersion);
    ASSERT_TRUE(controller->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  // The ids are copied out now because the events that hold them belong to the controller that is
  // about to be replaced.
  std::vector<int32_t> victims;
  for (const MedKindCase& kind : kMedKinds)
    victims.push_back(dynamic_cast<EFPMedicalEmergency*>(controller->FindEventByType(kind.typeName))->GetVictimId());

  // The old controller is taken out of the game before the second is made, so what is checked
  // below can only come from the file and not from events that were already active.
  game->SetMission(nullptr);
  controller = new EFreeplay();
  controller->CreateEvents();
  BLArchive in;
  ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
  in.SetVersion(kMedVersion);
  ASSERT_TRUE(controller->SerializeFrom(in));
  for (size_t i = 0; i < std::size(kMedKinds); ++i) {
    const MedKindCase& kind = kMedKinds[i];
    SCOPED_TRACE(kind.typeName);
    auto* event = dynamic_cast<EFPMedicalEmergency*>(controller->FindEventByType(kind.typeName));
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->IsActive());
    EXPECT_EQ(event->GetVictimId(), victims[i]);
    EXPECT_FLOAT_EQ(event->GetCountdown(), static_cast<float>(500 + i));
    // The kinds that take a share never read the life and drain keys, so they report the defaults
    // 500 and 2 although their keys said 123 and 0.5.
    const bool ownLife = kind.share == 0.0f;
    EXPECT_FLOAT_EQ(event->GetLife(), ownLife ? 123.0f : 500.0f);
    EXPECT_FLOAT_EQ(event->GetLifeDrain(), ownLife ? 0.5f : 2.0f);
    const std::string name = kind.typeName;
    // Only these four kinds read the map type; for the others the key was in the document but has
    // no effect, and −1 stays.
    const bool mapType = name == "EFPEventFall" || name == "EFPEventShock" || name == "EFPEventCirculatoryCollapse" ||
                         name == "EFPEventFoodPoisoning";
    EXPECT_EQ(event->GetMapType(), mapType ? 2 : -1);
  }
}

TEST_F(MedicalEvents, AnOlderRecordKeepsTheStateAfterInitAndANonFiniteLifeFailsTheLoad) {
  auto heart = Make("EFPEventHeartAttack");
  EPerson* victim = Strike(*heart);
  const std::string file = File("heart.sav");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(kMedVersion);
    ASSERT_TRUE(heart->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  const std::string older = File("heart_older.sav");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(older.c_str(), nullptr, 0, BLFM_WRITE));
    // The version set on the archive decides what is written as well as what is read, so one below
    // the limit leaves out the kind's own fields on both sides.
    out.SetVersion(fpevents::kKindRecordsVersion - 1);
    ASSERT_TRUE(heart->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  {
    // An older savegame holds the base record only: the victim stays as Init left it, and
    // nothing of the record is left over for the next one.
    auto fresh = Make("EFPEventHeartAttack");
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(older.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(fpevents::kKindRecordsVersion - 1);
    ASSERT_TRUE(fresh->SerializeFrom(in));
    EXPECT_TRUE(fresh->IsActive());
    EXPECT_EQ(fresh->GetVictimId(), -1);
    // No bytes left over proves that reader and writer agree on the record's length; in a save
    // where records follow one another, a difference would shift all the later ones.
    EXPECT_EQ(in.GetBytesLeft(), 0);
  }
  {
    // The current version reads the victim back.
    auto fresh = Make("EFPEventHeartAttack");
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(kMedVersion);
    ASSERT_TRUE(fresh->SerializeFrom(in));
    // With the current version the id in the record is the one that the strike gave to the first
    // event.
    EXPECT_EQ(fresh->GetVictimId(), victim->GetId());
    EXPECT_EQ(in.GetBytesLeft(), 0);
  }
  // A life that is not finite is refused, and the event keeps its fields.
  const std::string bad = File("heart_nan.sav");
  {
    auto broken = Make("EFPEventHeartAttack");
    broken->LoadParameters(Parse(u"<k><Life value=\"1\"/><LifeDrain value=\"1\"/></k>"), true);
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(bad.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(kMedVersion);
    // The qualified call writes the base part alone, so that the kind's fields can be added by
    // hand in the order in which they are read: victim, life, drain.
    ASSERT_TRUE(broken->EFreeplayEvent::SerializeTo(out));
    out.WriteInt32(5);
    out.WriteFloat(std::numeric_limits<float>::quiet_NaN());
    out.WriteFloat(1.0f);
    ASSERT_TRUE(out.Close());
  }
  auto target = Make("EFPEventHeartAttack");
  BLArchive in;
  ASSERT_TRUE(in.OpenRead(bad.c_str(), nullptr, nullptr, BLFM_READ, false));
  in.SetVersion(kMedVersion);
  // The victim id 5 is valid and is read before the bad life, yet the event must still show −1 and
  // 500 afterwards. The fields may only be taken over once the whole record has been read and
  // checked.
  EXPECT_FALSE(target->SerializeFrom(in));
  EXPECT_TRUE(in.HasFailed());
  EXPECT_EQ(target->GetVictimId(), -1);
  EXPECT_FLOAT_EQ(target->GetLife(), 500.0f);
  // A record cut short fails too.
  BLArchive cut;
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(bad.c_str(), nullptr, 0, BLFM_WRITE));
    ASSERT_TRUE(target->EFreeplayEvent::SerializeTo(out));
    // The record ends after the victim id, so the life and drain are missing. The load has to fail
    // without keeping the 5 that could still be read.
    out.WriteInt32(5);
    ASSERT_TRUE(out.Close());
  }
  ASSERT_TRUE(cut.OpenRead(bad.c_str(), nullptr, nullptr, BLFM_READ, false));
  cut.SetVersion(kMedVersion);
  EXPECT_FALSE(target->SerializeFrom(cut));
  EXPECT_EQ(target->GetVictimId(), -1);
}

}  // namespace
