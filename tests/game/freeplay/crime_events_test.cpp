// The street-crime kinds on a scene built in code under the freeplay controller: the shared rules
// (the free civilian, the escape path by prefix, the number taken for a hidden start, the removal
// of a dead offender), then the kinds themselves.
#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/firearm_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_events.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_world.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/crime_scene.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// A kind with nothing of its own: the rules are tried on it.
class CrimeRulesKind final : public EFreeplayEvent {
 public:
  // The constructor passes the base the type name; roster kinds are later found by such a name
  // through FindEventByType.
  CrimeRulesKind() : EFreeplayEvent("EFPCrimeRulesKind") {}
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // Returns 0, which the tests below read as "nothing started". The real kinds answer 1 for a
  // hidden start, where the event has a number but is not active yet, and 2 for one that is active
  // at once.
  int32_t Trigger(eng::Vec4&, EGenericObject*&, bool) override { return 0; }
  void Update() override {}
  // Puts the kind straight into the active state, with no Trigger and no controller announcement,
  // so that a rule can be tried on a running event.
  void Start() { MarkActive(); }
};

using fptest::CrimeScene;

// ---------------------------------------------------------------------------------------------
// Shared rules

TEST_F(CrimeScene, TheFreeCivilianIsUninjuredCivilianInTheAreaAndNotSeatedCarriedOrLinked) {
  // One person passes, and each of the others breaks a single condition, so a wrong row points at
  // the rule that failed.
  CrimeRulesKind kind;
  kind.Init();
  EPerson* free = Civilian(0, 0);
  EPerson* injured = Civilian(100, 0);
  injured->mInjuryState = 1;
  // Role and model are checked separately: this one looks like a civilian but has the gangster
  // role, and the next has the civilian role with a squad model.
  EPerson* gangsterRole = Person(PRT_GANGSTER, &civilianModel, 200, 0);
  EPerson* otherModel = Person(PRT_CIVILIAN, &squadModel, 300, 0);
  EPerson* outside = Civilian(4500, 0);
  EPerson* seated = Civilian(400, 0);
  // Being seated is read from the vehicle id on the person; no vehicle is built for this test.
  seated->SetVehicleId(9999);
  EPerson* carried = Civilian(500, 0);
  EPerson* carrier = Person(PRT_SQUAD, &squadModel, 600, 0);
  // Carrying is recorded on the carrier, whose mLinkedID1 holds the id of the carried person.
  // Nothing on the carried person changes, so his own fields cannot tell that he is carried.
  carrier->mLinkedID1 = carried->GetId();
  EPerson* linked = Civilian(700, 0);
  // A link, unlike carrying, is set on the led person himself, so it makes a case of its own.
  linked->SetLinked(true, carrier);
  struct Row {
    EPerson* person;
    bool free;
    const char* what;
  };
  const Row rows[] = {{free, true, "free"},          {injured, false, "injured"},   {gangsterRole, false, "role"},
                      {otherModel, false, "model"},  {outside, false, "outside"},   {seated, false, "seated"},
                      {carried, false, "carried"},   {linked, false, "linked"}};
  // The rows run after everybody is set up, so each answer is given with the carrier and the
  // linked person already in the scene.
  for (const Row& row : rows) EXPECT_EQ(fpcrime::IsFreeCivilian(kind, *row.person), row.free) << row.what;
  EXPECT_TRUE(fpcrime::IsCarried(*carried));
  EXPECT_FALSE(fpcrime::IsCarried(*free));
}

TEST_F(CrimeScene, TheEscapePrefixFollowsTheModeAndTheNearestPathOfThePrefixWins) {
  // The flag chooses between the two prefixes. They are written in lower case, while the paths
  // below mix cases, so the lookup has to ignore case.
  EXPECT_STREQ(fpcrime::EscapePathPrefix(false), "escapepath");
  EXPECT_STREQ(fpcrime::EscapePathPrefix(true), "amokpath");
  EPath* nearAmok = Path("AmokPath1", 0, 100, 100, 100);
  EPath* farEscape = Path("escapepath1", 0, 2000, 100, 2000);
  EPath* nearEscape = Path("EscapePath2", 0, 500, 100, 500);
  // This path runs at y = 10 and is the nearest to the point asked about, but "escapeway" does not
  // begin with "escapepath". A lookup by distance alone, or by a shorter prefix, would return it.
  Path("escapeway", 0, 10, 100, 10);
  const eng::Vec3 at{50, 0, 0};
  // From y = 0 the escape paths lie at y = 500 and y = 2000, so the first wins. The amok path at y
  // = 100 is nearer still but has the other prefix.
  EXPECT_EQ(fpcrime::FindEscapePath(fpcrime::EscapePathPrefix(false), at), nearEscape);
  EXPECT_EQ(fpcrime::FindEscapePath(fpcrime::EscapePathPrefix(true), at), nearAmok);
  // Asked from y = 2100, the path at y = 2000 is about 100 away and the one at y = 500 about 1600,
  // so the answer changes with the place and not with the order of creation.
  EXPECT_EQ(fpcrime::FindEscapePath("escapepath", eng::Vec3{50, 2100, 0}), farEscape);
  EXPECT_EQ(fpcrime::FindEscapePath("nopath", at), nullptr);
}

TEST_F(CrimeScene, AHiddenStartTakesANumberOnceWithoutBecomingActiveAndTagsTheOffender) {
  CrimeRulesKind kind;
  kind.Init();
  EPerson* offender = Civilian(0, 0);
  // A hidden start needs its number before it is announced, because the offender is tagged with
  // that number while the event is still inactive.
  const int32_t number = fpcrime::TakeNumberWithoutActivation(kind);
  EXPECT_GE(number, 0);
  EXPECT_FALSE(kind.IsActive());
  // Asking twice must not hand out a second number, or persons tagged after the first call would
  // no longer belong to the event.
  EXPECT_EQ(fpcrime::TakeNumberWithoutActivation(kind), number) << "a number is kept";
  fpcrime::TagWithEvent(kind, *offender);
  // The tag is the event number stored on the person, and the controller counts an event's persons
  // by it.
  EXPECT_EQ(offender->mEventType, number);
  EXPECT_EQ(controller->CountPersons(number), 1);
}

TEST_F(CrimeScene, ADeadOffenderCarriedAwayBeforeTheCountdownDoesNotFailOneLyingAtZeroIsRemoved) {
  // Carried away (and gone) before the countdown ends: the rule waits and never fails.
  CrimeRulesKind kind;
  kind.Init();
  kind.Start();
  EPerson* offender = Civilian(0, 0);
  // The id is kept in a variable of its own because CheckDeadOffender changes it: it is set to -1
  // once the body is removed, which tells the caller that there is no offender any more.
  int32_t offenderId = offender->GetId();
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kAlive);
  // A countdown of -1 means that none is running; a live offender does not start one.
  EXPECT_EQ(kind.GetCountdown(), -1.0f);
  // Injury state 3 is the dead state here; 1 is used throughout these tests for a person who is
  // only hurt.
  offender->mInjuryState = 3;
  // The first check that finds him dead starts the countdown. Later checks see it running and
  // leave it to elapse, so the same call can be made on every tick.
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kCounting);
  EXPECT_FLOAT_EQ(kind.GetCountdown(), fpevents::DeadBodyCountdown());
  EXPECT_FLOAT_EQ(fpevents::DeadBodyCountdown(), 270.0f) << "0.9 x the wait minimum of 300 s";
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kCounting);
  EPerson* carrier = Person(PRT_SQUAD, &squadModel, 50, 0);
  carrier->mLinkedID1 = offender->GetId();
  // Zero is reached while the body is being carried. The rule answers kWaiting, and the event, the
  // offender's id and his empty action list all stay as they were.
  kind.SetCountdown(0.0f);
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kWaiting);
  EXPECT_TRUE(kind.IsActive());
  EXPECT_EQ(offenderId, offender->GetId());
  EXPECT_FALSE(offender->HasActions());

  // The body in a vehicle, hidden or linked waits too; lying free at exactly 0.0 it fails.
  carrier->mLinkedID1 = -1;
  // The carrier has let go by now, so each check from here on has a single reason to wait: first
  // the vehicle id, then the link.
  offender->SetVehicleId(77);
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kWaiting);
  offender->SetVehicleId(-1);
  offender->SetLinked(true, carrier);
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kWaiting);
  offender->SetLinked(false, nullptr);
  // Lying free is not enough by itself: with 0.5 s left the answer is still kCounting, and only at
  // 0.0 does the removal happen.
  kind.SetCountdown(0.5f);
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kCounting);
  kind.SetCountdown(0.0f);
  // Removal does four things in one call: it ends the event, clears the caller's id, gives the
  // body the action that deletes its owner, and so makes IsMarkedForRemoval true. The body is
  // still in the scene at this moment, which is why it can be examined below.
  EXPECT_EQ(fpcrime::CheckDeadOffender(kind, *offender, offenderId), fpcrime::OffenderState::kRemoved);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_EQ(offenderId, -1);
  ASSERT_NE(offender->GetActionList().GetCurrent(), nullptr);
  EXPECT_STREQ(offender->GetActionList().GetCurrent()->GetName(), "EActionDeleteOwner");
  EXPECT_TRUE(fpcrime::IsMarkedForRemoval(*offender));
}

// ---------------------------------------------------------------------------------------------
// The kinds

TEST_F(CrimeScene, TheGroupMakesItsSixKindsAndNoOther) {
  // The names go through the general factory, MakeBuiltKind, which shows that the group is joined
  // to it and not only reachable through MakeCrimeKind.
  for (const char* name : {"EFPRunningAmok", "EFPBecomingMurderer", "EFPPickpocketing", "EFPBomber",
                           "EFPEventShopLifting", "EFPEventCarTheft"}) {
    std::unique_ptr<EFreeplayEvent> kind = fpevents::MakeBuiltKind(name);
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_TRUE(kind->HasTypeName(name));
  }
  // The group's own factory answers null for a name that is not one of its kinds and also for a
  // null name, so a caller can pass either and test the result.
  EXPECT_EQ(fpevents::MakeCrimeKind("EFPRowdy"), nullptr);
  EXPECT_EQ(fpevents::MakeCrimeKind(nullptr), nullptr);
}

TEST_F(CrimeScene, TheRunningAmokFleesAlongThePathOfItsModeAndWithoutOneNothingChanges) {
  EPerson* runner = Civilian(0, 0);
  EPath* escape = Path("escapepath1", 0, 300, 3000, 300);
  EPath* amok = Path("AMOKPATH1", 0, 600, 3000, 600);
  // Each row pairs a game mode with the path that must be chosen in it. Both paths exist in both
  // rounds, so only the prefix can decide.
  struct Row {
    int32_t mode;
    EPath* path;
  };
  for (const Row& row : {Row{FPM_NEVERENDING, escape}, Row{FPM_NEVERENDING_MP, amok}}) {
    controller->SetMode(row.mode);
    // The same person serves both rounds. The first one leaves him a gangster, and a gangster is
    // not a free civilian, so without this reset the second Trigger would find nobody.
    runner->SetRole(PRT_CIVILIAN, true);
    EFPRunningAmok kind;
    ASSERT_TRUE(kind.LoadParameters(Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>"
                                          u"<ReactionRange value=\"20\"/><ShootRange value=\"18\"/><Spread value=\"30\"/>"
                                          u"<ShootPower value=\"190\"/><ShotDuration value=\"1.2345\"/>"
                                          u"<SightAngle value=\"120\"/><ResistanceShot value=\"0.75\"/></k>"),
                                    true));
    kind.Init();
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    // Running amok has no hidden phase: Trigger answers 2, and the event is active and the runner
    // tagged when it returns.
    ASSERT_EQ(kind.Trigger(place, object, false), 2);
    EXPECT_EQ(object, runner);
    EXPECT_EQ(kind.GetRunnerId(), runner->GetId());
    EXPECT_TRUE(kind.IsActive());
    EXPECT_EQ(runner->mEventType, kind.GetEventId());
    EXPECT_EQ(runner->GetRoleType(), PRT_GANGSTER);
    // The role works with the path's name and not with a pointer, so the name stored on the person
    // is what shows which path was picked.
    EXPECT_EQ(runner->mEscapePath, row.path->GetWideName());
    auto* role = dynamic_cast<PersonRoleGangster*>(runner->GetRole());
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->GetBehaviour(), 10);
    // 1.2345 s is 1234.5 ms, which rounds to 1235; cutting off the fraction would give 1234.
    EXPECT_EQ(role->mShootFreq, 1235) << "whole milliseconds, rounded";
    EXPECT_FLOAT_EQ(runner->mResistance[IR_SHOT], 0.75f);
    // Observer type 19 belongs to the amok runner. The other types met in this suite are 17 for
    // the murderer, 18 for the bomber, 0 for the pickpocket and 5 for a planted bomb.
    EXPECT_EQ(runner->GetObserverType(), 19);
    // Gone from the map: solved.
    kind.Finish(false, false);
  }
  // No path of the prefix: 0, the line, and the person is left as it was.
  controller->SetMode(FPM_NEVERENDING_MP);
  // Only the amok path goes. The escape path is still there, so the failure below also shows that
  // the mode does not fall back on the other prefix.
  scene->RemoveActor(amok);
  EPerson* other = Civilian(100, 0);
  // An injured person is not free, which leaves the newcomer as the only candidate, and his state
  // can then be checked for traces.
  runner->mInjuryState = 1;
  EFPRunningAmok kind;
  kind.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  // The path has to be found before the person is touched. Were the role changed or the tag set
  // first, a failed Trigger would leave a gangster behind with no event to watch him.
  EXPECT_EQ(kind.Trigger(place, object, false), 0);
  EXPECT_TRUE(Logged("?EFPRunningAmok: No nearest path found."));
  EXPECT_EQ(other->GetRoleType(), PRT_CIVILIAN);
  EXPECT_FALSE(other->HasActions());
  EXPECT_EQ(other->mEventType, -1);
  EXPECT_FALSE(kind.IsActive());
}

TEST_F(CrimeScene, TheMurdererTakesOnlyPairsWithinRangeAndWaitsForTheInjuredAfterTheArrest) {
  Path("escapepath1", 0, 3000, 3000, 3000);
  EPerson* culprit = Civilian(0, 0);
  EPerson* victim = Civilian(0, 2600);  // 52 m away: beyond the default 50 m
  EFPBecomingMurderer kind;
  // No parameters are loaded, so the kind runs on its built-in range of 50 m. The world has 50
  // units to a metre: 2600 units are 52 m, and the 2400 set below are 48 m.
  kind.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  EXPECT_EQ(kind.Trigger(place, object, false), 0) << "no pair within 50 m";
  EXPECT_FALSE(culprit->HasActions());
  victim->mPosition = {0, 2400, 0};
  // The position was written directly into the person, so the route finder has to be told of the
  // move before the next search.
  finder->UpdateObject(victim);
  // Answer 1 is the hidden start: a culprit is chosen, tagged and given his actions, but the event
  // stays inactive until it is announced.
  ASSERT_EQ(kind.Trigger(place, object, false), 1);
  EXPECT_FALSE(kind.IsActive()) << "a hidden start";
  EXPECT_GE(kind.GetEventId(), 0);
  // Either of the two may be drawn as the culprit. The test accepts both and sorts out who is the
  // shooter and who is shot, so it does not hang on the random sequence.
  const int32_t culpritId = kind.GetCulpritId();
  ASSERT_TRUE(culpritId == culprit->GetId() || culpritId == victim->GetId());
  EPerson* shooter = culpritId == culprit->GetId() ? culprit : victim;
  EPerson* shot = shooter == culprit ? victim : culprit;
  EXPECT_EQ(shooter->mEventType, kind.GetEventId());
  EXPECT_TRUE(shooter->HasAction("EActionShoot"));
  EXPECT_TRUE(shooter->HasAction("EActionBecomeGangster"));
  EXPECT_EQ(shooter->GetObserverType(), 17);
  // The waiting culprit blocks the kind even though the event is inactive, so being busy is not
  // the same as being active.
  EXPECT_EQ(kind.Trigger(place, object, false), 0) << "one culprit at a time";

  // Announced, shot victim injured and tagged, culprit taken away: active until nobody is injured.
  controller->AnnounceEvent(kind, place, shooter);
  shot->mEventType = kind.GetEventId();
  shot->mInjuryState = 1;
  // With the culprit gone the event would be over, were it not for the tagged person who is still
  // hurt.
  scene->RemoveActor(shooter);
  kind.Update();
  EXPECT_TRUE(kind.IsActive());
  // Healing the last tagged victim ends it at the next Update, which also clears the culprit's id.
  shot->mInjuryState = 0;
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_EQ(kind.GetCulpritId(), -1);
}

// The murderer's shot as the action reports it (its target by identifier in slot 1): the victim
// standing in the area takes the event's tag and the shot goes ahead; turning gangster then
// announces the event. A victim outside the area stops the shot and ends the watch.
TEST_F(CrimeScene, TheMurderersShotTagsItsVictimAndTurningGangsterAnnouncesTheEvent) {
  // The observers look their event up by type in the controller's roster, so this test must use
  // the roster's kind; a local object would never hear of the reports.
  auto* kind = dynamic_cast<EFPBecomingMurderer*>(controller->FindEventByType("EFPBecomingMurderer"));
  ASSERT_NE(kind, nullptr);
  Path("escapepath1", 0, 3000, 3000, 3000);
  EPerson* culprit = Civilian(0, 0);
  EPerson* victim = Civilian(500, 0);
  kind->Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(kind->Trigger(place, object, false), 1);
  EPerson* shooter = kind->GetCulpritId() == culprit->GetId() ? culprit : victim;
  EPerson* shot = shooter == culprit ? victim : culprit;
  EFreeplayObservers& observers = controller->GetObservers();
  ASSERT_NE(observers.FindByType(17), nullptr);

  // The action is never queued or run. It is built only to fill a report with the same slots that
  // a real shot would send.
  EActionShoot shoot;
  ASSERT_TRUE(shoot.Init(shooter, shot, 5000));
  EActionInfo report;
  shoot.GetInfo(report);
  // The return value is a veto: 0 lets the action start and 1 stops it. The tag is set during this
  // same call, before the shot is carried out.
  EXPECT_EQ(observers.OnActionStart(EActionShoot::kClassName, &report, false), 0) << "the shot goes ahead";
  EXPECT_EQ(shot->mEventType, kind->GetEventId()) << "the victim carries the event's tag";
  // An observer that has ended is looked for only after this pass, so finding type 17 here shows
  // that the shot did not end the watch.
  controller->UpdateObservers();
  ASSERT_NE(observers.FindByType(17), nullptr) << "still watching";
  EXPECT_FALSE(kind->IsActive());
  EActionInfo turn;
  // The owner alone is filled in: the observer needs to know who turns gangster, and this action
  // has no target.
  turn.owner = shooter;
  observers.OnActionStart("EActionBecomeGangster", &turn, false);
  EXPECT_TRUE(kind->IsActive()) << "announced when he turns gangster";

  // Another shot at a person outside the placement area (beyond 4000) is stopped.
  EPerson* outside = Civilian(4500, 0);
  EActionShoot away;
  ASSERT_TRUE(away.Init(shooter, outside, 5000));
  // The same report object is filled again, now with the person outside as its target.
  away.GetInfo(report);
  EXPECT_EQ(observers.OnActionStart(EActionShoot::kClassName, &report, false), 1) << "the shot does not start";
  // A stopped shot leaves no tag, so the person outside is not counted among the event's victims.
  EXPECT_EQ(outside->mEventType, -1);
  controller->UpdateObservers();
  EXPECT_EQ(observers.FindByType(17), nullptr);
}

// A murderer and the person he shot carry one tag: play scripts tell them apart as "offender of"
// (the one turned gangster) and "injured of" (the hurt one), while "victim of" takes the first
// tagged person, here the one shot; "offender of KIND arrested" holds once an officer holds him.
TEST_F(CrimeScene, PlayScriptsTellTheMurdererFromThePersonHeShot) {
  auto* found = dynamic_cast<EFPBecomingMurderer*>(controller->FindEventByType("EFPBecomingMurderer"));
  ASSERT_NE(found, nullptr);
  EFPBecomingMurderer& kind = *found;
  // The event is set up by hand, with a number and then the active state, instead of through
  // Trigger. The test can so decide for itself who is culprit and who is victim.
  fpcrime::TakeNumberWithoutActivation(kind);
  kind.MarkActive();
  ASSERT_GE(kind.GetEventId(), 0);
  // He is created first and stays untagged, so a selector that simply took the first person in the
  // scene would return him and fail.
  EPerson* bystander = Civilian(-300, 0);
  EPerson* shot = Civilian(0, 0);
  // He is created after the person shot, and this order matters: "victim of" takes the first
  // tagged person, which must be the one shot and not the culprit.
  EPerson* culprit = Person(PRT_GANGSTER, &civilianModel, 200, 0);
  EPerson* officer = Person(PRT_SQUAD, &squadModel, 300, 0);
  shot->mEventType = culprit->mEventType = kind.GetEventId();
  shot->mInjuryState = 1;
  using Words = std::vector<std::string>;
  struct Row {
    const char* word;
    EPerson* found;
  };
  for (const Row& row : {Row{"victim", shot}, Row{"offender", culprit}, Row{"injured", shot}}) {
    const Words selector{row.word, "of", "EFPBecomingMurderer"};
    EXPECT_TRUE(FreeplayPlaySelectorKnown(selector)) << row.word;
    EXPECT_EQ(FreeplayPlayFindTagged(selector), row.found) << row.word;
  }
  // A word outside the known set is refused when the selector is checked, which differs from a
  // known selector that finds nobody.
  EXPECT_FALSE(FreeplayPlaySelectorKnown(Words{"bystander", "of", "EFPBecomingMurderer"}));
  EXPECT_EQ(bystander->mEventType, -1);
  // The tag stays and only the injury goes, so "injured of" depends on the present state and not
  // on the tag alone.
  shot->mInjuryState = 0;
  EXPECT_EQ(FreeplayPlayFindTagged(Words{"injured", "of", "EFPBecomingMurderer"}), nullptr) << "nobody hurt";

  const Words arrested{"offender", "of", "EFPBecomingMurderer", "arrested"};
  ASSERT_TRUE(FreeplayPlayConditionKnown(arrested));
  // The condition also fills in a reason, both when it fails and when it holds, so its text is
  // checked along with the result.
  std::string why;
  EXPECT_FALSE(FreeplayPlayHolds(arrested, why));
  EXPECT_EQ(why, "not arrested");
  // The arrest is read from the link to the officer; no arrest action is run here.
  culprit->SetLinked(true, officer);
  EXPECT_TRUE(FreeplayPlayHolds(arrested, why));
  EXPECT_EQ(why, "arrested");
}

// An event that hurts several persons: "injured of" names the first hurt one still lying where it
// fell, never one already aboard an ambulance (a script would send a second crew to a patient on
// its way out), while "victim N of" names each tagged person by its place in the scene's list,
// aboard or not, so that a script can follow every one of them.
TEST_F(CrimeScene, PlayScriptsNameEachHurtPersonAndSkipThoseAboard) {
  auto* found = dynamic_cast<EFPBecomingMurderer*>(controller->FindEventByType("EFPBecomingMurderer"));
  ASSERT_NE(found, nullptr);
  fpcrime::TakeNumberWithoutActivation(*found);
  found->MarkActive();
  ASSERT_GE(found->GetEventId(), 0);
  EPerson* aboard = Civilian(0, 0);
  EPerson* lying = Civilian(300, 0);
  // Hurt but without a tag: an injury alone must not bring a person into the event.
  EPerson* untagged = Civilian(600, 0);
  for (EPerson* hurt : {aboard, lying, untagged}) hurt->mInjuryState = 1;
  aboard->mEventType = lying->mEventType = found->GetEventId();
  // The "victim" rows rest on this order. The one aboard comes first in the list, so "victim 1"
  // names him while "injured" has to pass him over.
  ASSERT_LT(aboard->GetId(), lying->GetId());
  // The untagged person was created last, so a number 100 above his id cannot be the id of one of
  // these three.
  aboard->SetVehicleId(untagged->GetId() + 100);
  using Words = std::vector<std::string>;
  struct Row {
    Words selector;
    bool known;
    EPerson* found;
  };
  // Numbers count from 1. "victim 3" is well formed and merely finds nobody, since two persons are
  // tagged, while "0" and "x" are refused as selectors, and so is a number after "injured".
  const Row rows[] = {
      {{"injured", "of", "EFPBecomingMurderer"}, true, lying},
      {{"victim", "of", "EFPBecomingMurderer"}, true, aboard},
      {{"victim", "1", "of", "EFPBecomingMurderer"}, true, aboard},
      {{"victim", "2", "of", "EFPBecomingMurderer"}, true, lying},
      {{"victim", "3", "of", "EFPBecomingMurderer"}, true, nullptr},
      {{"victim", "0", "of", "EFPBecomingMurderer"}, false, nullptr},
      {{"victim", "x", "of", "EFPBecomingMurderer"}, false, nullptr},
      {{"injured", "2", "of", "EFPBecomingMurderer"}, false, nullptr},
  };
  for (const Row& row : rows) {
    const std::string text = ::testing::PrintToString(row.selector);
    EXPECT_EQ(FreeplayPlaySelectorKnown(row.selector), row.known) << text;
    // A refused selector is not looked up; what a search would return for it is no part of the
    // rule tested here.
    if (row.known) {
      EXPECT_EQ(FreeplayPlayFindTagged(row.selector), row.found) << text;
    }
  }
  lying->SetVehicleId(untagged->GetId() + 101);
  EXPECT_EQ(FreeplayPlayFindTagged(Words{"injured", "of", "EFPBecomingMurderer"}), nullptr) << "both aboard";
}

TEST_F(CrimeScene, APickpocketWhoseActionsRunOutWhileFreeFailsOnTheNextTick) {
  EPerson* thief = Civilian(0, 0);
  Civilian(500, 0);
  EFPPickpocketing& kind = Own<EFPPickpocketing>();
  kind.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(kind.Trigger(place, object, false), 1);
  // Either civilian may be the thief. The object handed back by Trigger must be the same person as
  // the stored thief id, and the next line checks this.
  EPerson* chosen = kind.GetThiefId() == thief->GetId() ? thief : static_cast<EPerson*>(object);
  ASSERT_EQ(object, chosen);
  EXPECT_TRUE(chosen->HasAction("EActionPickpocketing"));
  EXPECT_EQ(chosen->GetObserverType(), 0);
  controller->AnnounceEvent(kind, place, chosen);
  kind.Update();
  EXPECT_TRUE(kind.IsActive()) << "still at work";
  // He is neither linked, seated nor carried, so an empty action list means that he got away. The
  // test that follows covers the three states in which the same empty list must not count so.
  chosen->ClearActions();
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_EQ(kind.GetThiefId(), -1);
  // The end is read from the controller's record, because the kind itself shows only that it is no
  // longer active and not how it ended.
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
}

// An officer's arrest links the thief and clears his list, and a thief in a patrol car or carried
// has no actions of his own either: none of them got away, so the event stays open until the
// thief has left the map, and then ends solved.
TEST_F(CrimeScene, AnArrestedPickpocketWithoutActionsStaysOpenUntilTakenAwayAndIsSolved) {
  EPerson* officer = Person(PRT_SQUAD, &squadModel, 900, 0);
  enum Held { kLinked, kSeated, kCarried };
  // The three ways of being held are stored in different places: the link and the vehicle id on
  // the thief, the carrying on the officer. Each round sets one of them.
  for (const Held held : {kLinked, kSeated, kCarried}) {
    EPerson* thief = Civilian(0, 0);
    EPerson* victim = Civilian(500, 0);
    EFPPickpocketing& kind = Own<EFPPickpocketing>();
    kind.Init();
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    ASSERT_EQ(kind.Trigger(place, object, false), 1) << held;
    auto* chosen = static_cast<EPerson*>(object);
    controller->AnnounceEvent(kind, place, chosen);
    chosen->ClearActions();
    if (held == kLinked) chosen->SetLinked(true, officer);
    if (held == kSeated) chosen->SetVehicleId(9999);
    if (held == kCarried) officer->mLinkedID1 = chosen->GetId();
    kind.Update();
    // With an empty action list and no hold this same Update would fail the event, as in the test
    // above.
    EXPECT_TRUE(kind.IsActive()) << held;
    EXPECT_EQ(kind.GetThiefId(), chosen->GetId()) << held;
    // The officer serves all three rounds, so his hold is undone before the carried person leaves
    // the scene and before the next round starts.
    officer->mLinkedID1 = -1;
    // Both leave, whichever of them was the thief. That also clears the scene, so the next round
    // can only draw its own pair.
    scene->RemoveActor(thief);
    scene->RemoveActor(victim);
    kind.Update();
    EXPECT_FALSE(kind.IsActive()) << held;
    EXPECT_TRUE(controller->GetLastEnd(kind).success) << held;
  }
}

TEST_F(CrimeScene, ADeadPickpocketCarriedAwayBeforeTheCountdownSolvesOneLyingAtZeroFails) {
  Civilian(0, 0);
  Civilian(500, 0);
  // The two rounds differ only in what happens to the body after the countdown has started: gone
  // before zero is a success, still lying at zero is a failure.
  for (bool carriedAway : {true, false}) {
    EFPPickpocketing& kind = Own<EFPPickpocketing>();
    kind.Init();
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    ASSERT_EQ(kind.Trigger(place, object, false), 1);
    auto* thief = static_cast<EPerson*>(object);
    controller->AnnounceEvent(kind, place, thief);
    // The empty action list must not be taken for an escape here: for a dead thief the rule for
    // bodies decides, and the Update below starts the countdown instead of failing.
    thief->ClearActions();  // a dying person drops what it did
    thief->mInjuryState = 3;
    kind.Update();
    EXPECT_GT(kind.GetCountdown(), 0.0f);
    if (carriedAway) {
      scene->RemoveActor(thief);
      kind.Update();
      EXPECT_FALSE(kind.IsActive());
      EXPECT_TRUE(controller->GetLastEnd(kind).success);
      // Takes the place of the thief just removed; a theft needs two persons, so the second round
      // could not start without him.
      Civilian(0, 0);
    } else {
      // Sets the time directly instead of running the full countdown of several minutes.
      kind.SetCountdown(0.0f);
      kind.Update();
      EXPECT_FALSE(kind.IsActive());
      EXPECT_FALSE(controller->GetLastEnd(kind).success);
      EXPECT_TRUE(thief->HasAction("EActionDeleteOwner"));
    }
  }
}

TEST_F(CrimeScene, TheBomberUsesEachHiddenBombOnceAndDrawsTheFuseWithinItsBounds) {
  auto bombAt = [&](float x) {
    auto* bomb = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
    bomb->mPosition = {x, 0, 0};
    // The name is capitalised here and written in lower case in the next test, and both are found,
    // so the match ignores case.
    bomb->SetName(BLWString(u"Bomb"));
    return bomb;
  };
  EGenericObject* first = bombAt(0);
  EGenericObject* second = bombAt(2000);
  EGenericObject* watched = bombAt(4000);
  // The mark is set before Init, which hides the bombs it finds except one that already has an
  // observer.
  watched->SetObserverType(5);
  // Each of the first two bombs gets a civilian 100 units away, which is 2 m and well within the
  // MaxDistance of 10 m (500 units). The third has nobody near it.
  for (float x : {100.0f, 2100.0f}) Civilian(x, 0);
  EFPBomber kind;
  ASSERT_TRUE(kind.LoadParameters(Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>"
                                        u"<MaxDistance value=\"10\"/><MinBombTime value=\"30\"/>"
                                        u"<MaxBombTime value=\"60\"/><Armed value=\"0\"/></k>"),
                                  true));
  kind.Init();
  // The watched bomb is listed with the others, so the list by itself does not say which bombs may
  // still be used.
  ASSERT_EQ(kind.GetBombIds().size(), 3u);
  EXPECT_TRUE(first->IsHidden());
  EXPECT_TRUE(second->IsHidden());
  EXPECT_FALSE(watched->IsHidden()) << "a watched bomb is left as it is";
  // The fuse is random, so many draws are checked against both bounds, which are themselves
  // allowed values.
  for (int i = 0; i < 200; ++i) {
    const float fuse = kind.DrawBombTime();
    EXPECT_GE(fuse, 30.0f);
    EXPECT_LE(fuse, 60.0f);
  }
  // Only a hidden bomb is used: once shown (planted) it never takes part again.
  second->Show();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(kind.Trigger(place, object, false), 1);
  EXPECT_NEAR(object->mPosition.x, 100.0f, 0.1f) << "the bomber near the hidden bomb";
  // Either the queued action or a line on the console that names it is accepted as proof that the
  // planting was ordered.
  EXPECT_TRUE(object->HasAction("EActionPlantBomb") || console.Printed("EActionPlantBomb"));
  EXPECT_EQ(object->GetObserverType(), 18);
  // Ends the running start, so the last Trigger is tried with no bomber at work and its 0 comes
  // from the lack of a hidden bomb.
  kind.FinishAndRelease(true);
  first->Show();
  EXPECT_EQ(kind.Trigger(place, object, false), 0) << "no hidden bomb left";
}

// The planted bomb gets its own observer (type 5) and announces the event; a unit's use of it
// takes 10 seconds and defuses it: the shown bomb is hidden (its fuse stops) and the observer
// ends. Another object's use changes nothing.
TEST_F(CrimeScene, APlantedBombIsWatchedAndAUseOfItDefusesIt) {
  // The roster's kind again, since both the bomber's and the bomb's observers report to the event
  // they find by type.
  auto* kind = dynamic_cast<EFPBomber*>(controller->FindEventByType("EFPBomber"));
  ASSERT_NE(kind, nullptr);
  auto* bomb = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
  bomb->mPosition = {0, 0, 0};
  bomb->SetName(BLWString(u"bomb"));
  // An object without the bomb's name, used below to show that the observer compares the target
  // and does not react to every use.
  auto* other = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
  Civilian(10, 0);
  EPerson* engineer = Person(PRT_SQUAD, &squadModel, 500, 0);
  kind->Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(kind->Trigger(place, object, false), 1);
  EFreeplayObservers& observers = controller->GetObservers();
  EXPECT_EQ(observers.FindByType(5), nullptr) << "nothing planted yet";
  // The planting ends: the bomb stands shown (the action showed it) and is watched.
  bomb->Show();
  EActionInfo plant;
  plant.owner = object;
  // The report names the planted bomb by id in slot 1; from this the observer knows which object
  // to watch from now on.
  plant.SetInt(1, bomb->GetId());
  observers.OnActionEnd("EActionPlantBomb", &plant);
  ASSERT_NE(observers.FindByType(5), nullptr);
  EXPECT_EQ(bomb->GetObserverType(), 5);
  EXPECT_FALSE(kind->IsActive()) << "the bomb's countdown announces, not the planting";
  EActionInfo fuse;
  // The owner of the countdown is the bomb itself and not the bomber.
  fuse.owner = bomb;
  observers.OnActionStart("EActionBomb", &fuse, false);
  EXPECT_TRUE(kind->IsActive()) << "announced by the countdown";
  // The use's duration becomes the defusing time, for this bomb only.
  float duration = 30.0f;
  EActionInfo use;
  use.owner = engineer;
  use.SetInt(1, other->GetId());
  // Slot 3 carries a pointer to the duration, so the observer can change the time in place before
  // the action uses it. The variable must outlive the report.
  use.SetPointer(3, &duration);
  observers.OnActionStart("EActionUse", &use, false);
  EXPECT_EQ(duration, 30.0f);
  use.SetInt(1, bomb->GetId());
  observers.OnActionStart("EActionUse", &use, false);
  EXPECT_EQ(duration, 10.0f);
  // Using the other object neither hides the bomb nor ends the observer, even though a unit did
  // it.
  observers.OnObjectUsed(engineer, other);
  EXPECT_FALSE(bomb->IsHidden());
  controller->UpdateObservers();
  EXPECT_NE(observers.FindByType(5), nullptr);
  observers.OnObjectUsed(engineer, bomb);
  EXPECT_TRUE(bomb->IsHidden()) << "defused";
  // The observer is gone after this pass; the defusing above only ends its work.
  controller->UpdateObservers();
  EXPECT_EQ(observers.FindByType(5), nullptr);
}

TEST_F(CrimeScene, ShopliftingNeedsTwoCustomersArmsByIsArmedAndSendsTheVictimOut) {
  Path("escapepath1", 0, 3000, 3000, 3000);
  EOpenHouse* shop = House(u"Shop", 0, 0);
  EPerson* first = Civilian(0, 0);
  // Customers are known by the house they are in, not by standing near it, so the position alone
  // would not count.
  first->SetOpenHouse(shop);
  EFPEventShopLifting& kind = Own<EFPEventShopLifting>();
  // An IsArmed of 100 makes the random choice of arming certain, so the behaviour can be checked
  // for an exact value below.
  ASSERT_TRUE(kind.LoadParameters(Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>"
                                        u"<IsArmed value=\"100\"/><VictimWaitTime value=\"5\"/>"
                                        u"<VictimMoveDistance value=\"4\"/><VictimWaveTime value=\"120\"/></k>"),
                                  true));
  kind.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  EXPECT_EQ(kind.Trigger(place, object, false), 0) << "one customer is no shoplifting";
  // The refused start must leave the single customer a civilian, as with the amok runner without a
  // path.
  EXPECT_EQ(first->GetRoleType(), PRT_CIVILIAN);
  EPerson* second = Civilian(10, 0);
  second->SetOpenHouse(shop);
  // Shoplifting is active at once, like running amok, and so answers 2 and needs no announcement.
  ASSERT_EQ(kind.Trigger(place, object, false), 2);
  EXPECT_TRUE(kind.IsActive());
  EPerson* thief = kind.GetThiefId() == first->GetId() ? first : second;
  EPerson* victim = thief == first ? second : first;
  EXPECT_EQ(thief->GetRoleType(), PRT_GANGSTER);
  EXPECT_EQ(thief->GetRole()->GetBehaviour(), 4) << "IsArmed 100 always arms";
  EXPECT_EQ(thief->mEventType, kind.GetEventId());
  EXPECT_TRUE(victim->HasAction("EActionWait"));
  EXPECT_TRUE(victim->HasAction("EActionWaveHelp"));
  // 4 m are 200 units straight out from the entrance, away from the centre.
  const eng::Vec4 target = fpcrime::ShopVictimTarget(eng::Vec4{300, 400, 7, 1}, eng::Vec3{0, 0, 0}, 4.0f);
  EXPECT_FLOAT_EQ(target.x, 420.0f);
  EXPECT_FLOAT_EQ(target.y, 560.0f);
  EXPECT_FLOAT_EQ(target.z, 7.0f);
  // The thief gone: solved.
  scene->RemoveActor(thief);
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).success);
}

TEST_F(CrimeScene, TheCarThiefTakesOnlyAParkedEmptyStolencarWithinTheRadiusAndIsSolvedOnlyWhenCaught) {
  Path("carthief1", 0, 3000, 3000, 3000);
  // The car thief has the civilian role with the gangster model, so the civilians of the other
  // kinds, who have the civilian model, are not taken for him.
  EPerson* thief = Person(PRT_CIVILIAN, &gangsterModel, 0, 0);
  EPerson* passenger = Civilian(3000, -3000);
  struct Row {
    const char* what;
    const char16_t* name;
    float distance;
    bool lightsOn;
    bool withPassenger;
    bool taken;
  };
  // The first row also shows that the name ignores case. The radius is a strict bound in plain
  // world units: 49 is taken and exactly 50 is not.
  const Row rows[] = {{"parked", u"StolenCar", 49.0f, false, false, true},
                      {"exactly MaxRadius away", u"stolencar", 50.0f, false, false, false},
                      {"lights on", u"stolencar", 10.0f, true, false, false},
                      {"a passenger", u"stolencar", 10.0f, false, true, false},
                      {"another name", u"car", 10.0f, false, false, false}};
  for (const Row& row : rows) {
    EVehicle* car = Car(row.name, row.distance, 0);
    // The car from the helper counts as parked because its lights are disabled; switching them on
    // is the only difference in this row.
    if (row.lightsOn) car->SetLightsDisabled(false);
    if (row.withPassenger) {
      // The seats must exist before somebody can be put in one.
      car->SetPassengerCapacity(2, false);
      car->AddPassenger(passenger);
    }
    EFPEventCarTheft& kind = Own<EFPEventCarTheft>();
    kind.Init();
    // Makes sure that the measured edge distance really is the row's value; otherwise the row at
    // the exact bound would prove nothing.
    ASSERT_FLOAT_EQ(car->GetEdgeDistance2D(*thief), row.distance) << row.what;
    EXPECT_EQ(kind.FindCar(*thief) == car, row.taken) << row.what;
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    EXPECT_EQ(kind.Trigger(place, object, false), row.taken ? 1 : 0) << row.what;
    // The passenger leaves before the car is removed, so he is not left inside a vehicle that is
    // gone. The thief's actions are cleared too, which frees him for the next row.
    if (row.withPassenger) car->RemovePassenger(passenger);
    thief->ClearActions();
    scene->RemoveActor(car);
  }
  // Caught once, then taken away: solved; gone uncaught: lost.
  for (bool caught : {true, false}) {
    // The thief of the first part is still in the scene but about 1400 units away, far beyond the
    // radius, so only this one, 30 units from the car, can be chosen.
    EPerson* gangster = Person(PRT_CIVILIAN, &gangsterModel, 1000, 1000);
    Car(u"stolencar", 1030, 1000);
    EFPEventCarTheft& kind = Own<EFPEventCarTheft>();
    kind.Init();
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    ASSERT_EQ(kind.Trigger(place, object, false), 1);
    ASSERT_EQ(object, gangster);
    controller->AnnounceEvent(kind, place, gangster);
    if (caught) {
      EPerson* officer = Person(PRT_SQUAD, &squadModel, 1100, 1000);
      gangster->SetLinked(true, officer);
      // The arrest has to be seen by an Update while he is still in the scene. The kind remembers
      // it, because after his removal there is nothing left to tell an arrest from an escape.
      kind.Update();
      EXPECT_TRUE(kind.IsThiefCaught());
    }
    scene->RemoveActor(gangster);
    kind.Update();
    EXPECT_FALSE(kind.IsActive());
    // Both rounds end with the thief missing; the remembered arrest alone decides between success
    // and failure.
    EXPECT_EQ(controller->GetLastEnd(kind).success, caught);
    EXPECT_EQ(kind.GetThiefId(), -1);
  }
}

TEST_F(CrimeScene, TheObserversFailTheirEventWhenTheOffenderGetsAwayAndTheTheftAnnouncesThePickpocket) {
  // The roster's own kinds, which the observers look up by type.
  auto* amok = dynamic_cast<EFPRunningAmok*>(controller->FindEventByType("EFPRunningAmok"));
  auto* pickpocket = dynamic_cast<EFPPickpocketing*>(controller->FindEventByType("EFPPickpocketing"));
  ASSERT_NE(amok, nullptr);
  ASSERT_NE(pickpocket, nullptr);
  amok->Init();
  pickpocket->Init();
  EPath* loop = Path("amokloop", -500, -500, 500, -500);
  // The type is set by hand, because the same report that he reached the end of a path must be
  // ignored for a loop and fail the event for an open path.
  loop->mType = EPath::kLoop;
  EPath* open = Path("escapepath1", 0, 3000, 3000, 3000);
  Civilian(0, 0);
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(amok->Trigger(place, object, false), 2);
  EFreeplayObservers& observers = controller->GetObservers();
  ASSERT_NE(observers.FindByType(19), nullptr);
  observers.OnPathEnd(loop, object);
  EXPECT_TRUE(amok->IsActive()) << "a loop has no end to escape by";
  observers.OnPathEnd(open, object);
  EXPECT_FALSE(amok->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*amok).success);

  // The pickpocket: a theft that left him fleeing announces; reaching the path's end fails.
  EPerson* thief = Civilian(1000, 1000);
  // The person at the origin is a gangster by now and no longer free, so the theft needs this new
  // pair.
  Civilian(1100, 1000);
  ASSERT_EQ(pickpocket->Trigger(place, object, false), 1);
  auto* chosen = static_cast<EPerson*>(object);
  EXPECT_FALSE(pickpocket->IsActive());
  // Stands in for what a successful theft does to the thief. The end of the action is reported
  // next, and the observer announces because it finds him escaping.
  chosen->GetRole()->SetEscaping(true);
  EActionInfo info;
  info.owner = chosen;
  observers.OnActionEnd("EActionPickpocketing", &info);
  EXPECT_TRUE(pickpocket->IsActive()) << "announced by the theft";
  // Until the announcement the pickpocket was a hidden start; now that he is active, the end of an
  // open path counts as his escape.
  observers.OnPathEnd(open, chosen);
  EXPECT_FALSE(pickpocket->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*pickpocket).success);
  (void)thief;
}

// A thief whose pickpocketing is aborted before the theft (a fright sends him running) would
// leave the hidden start waiting for ever, blocking the kind: the start is dropped, the thief
// untagged, and the kind starts again under the same number. An abort after the theft (the thief
// a gangster by then) changes nothing.
TEST_F(CrimeScene, APickpocketingAbortedBeforeTheTheftDropsTheHiddenStartAndTheKindStartsAgain) {
  auto* pickpocket = dynamic_cast<EFPPickpocketing*>(controller->FindEventByType("EFPPickpocketing"));
  ASSERT_NE(pickpocket, nullptr);
  pickpocket->Init();
  Civilian(0, 0);
  Civilian(100, 0);
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(pickpocket->Trigger(place, object, false), 1);
  auto* thief = static_cast<EPerson*>(object);
  // Kept for later: after the dropped start the kind must come back with this same number.
  const int32_t number = pickpocket->GetEventId();
  EXPECT_EQ(thief->mEventType, number);
  EXPECT_EQ(pickpocket->Trigger(place, object, false), 0) << "one thief at a time";
  EFreeplayObservers& observers = controller->GetObservers();
  EActionInfo info;
  info.owner = thief;
  // The observer hears of every abort by its owner, so it has to look at the action's name before
  // it drops anything.
  observers.OnActionAbort("EActionWait", &info);
  EXPECT_EQ(pickpocket->GetThiefId(), thief->GetId()) << "another action's abort";
  observers.OnActionAbort("EActionPickpocketing", &info);
  EXPECT_EQ(pickpocket->GetThiefId(), -1);
  EXPECT_EQ(thief->mEventType, -1);
  EXPECT_FALSE(pickpocket->IsActive());
  // The pass clears the observer of the dropped start before the kind is triggered anew.
  controller->UpdateObservers();
  ASSERT_EQ(pickpocket->Trigger(place, object, false), 1) << "the kind starts again";
  EXPECT_EQ(pickpocket->GetEventId(), number);
  auto* second = static_cast<EPerson*>(object);
  // The gangster role is the sign that the theft has already happened, so the same abort report
  // must now leave the thief in place.
  second->SetRole(PRT_GANGSTER, false);
  info.owner = second;
  observers.OnActionAbort("EActionPickpocketing", &info);
  EXPECT_EQ(pickpocket->GetThiefId(), second->GetId()) << "robbed already";
}

// A murderer who never reaches his victim (nothing here carries out his queued walk and shot)
// holds the kind and its worth only for the bound: then the hidden start ends unannounced, he
// drops the crime and the tag, the observer goes, the worth leaves the rating and the kind is
// drawn again.
TEST_F(CrimeScene, AHiddenStartThatIsNeverAnnouncedEndsAfterTheBoundAndTheKindIsDrawnAgain) {
  auto* kind = dynamic_cast<EFPBecomingMurderer*>(controller->FindEventByType("EFPBecomingMurderer"));
  ASSERT_NE(kind, nullptr);
  // The controller would otherwise draw events of its own during the many ticks below, and these
  // would change the rating and use up the two civilians.
  controller->SetDrawsEnabled(false);
  Path("escapepath1", 0, 3000, 3000, 3000);
  Civilian(0, 0);
  Civilian(500, 0);
  kind->Init();
  // The start goes through the controller and not directly through Trigger, because the worth of a
  // hidden start is booked into the rating there.
  ASSERT_EQ(controller->TryCandidate(kind), 1);
  const int32_t culpritId = kind->GetCulpritId();
  auto* culprit = dynamic_cast<EPerson*>(scene->FindPerson(culpritId));
  ASSERT_NE(culprit, nullptr);
  EXPECT_TRUE(culprit->HasActions());
  EXPECT_EQ(culprit->mEventType, kind->GetEventId());
  EFreeplayObservers& observers = controller->GetObservers();
  ASSERT_NE(observers.FindByType(17), nullptr);
  const float worth = kind->GetWorth();
  ASSERT_GT(worth, 0.0f);
  // One tick of game time at a time, as the session runs them.
  const float tick = GetSceneGameSession().GetTickLength();
  ASSERT_GT(tick, 0.0f);
  const auto run = [&](float seconds) {
    // Rounds to the nearest whole number of ticks, since a plain cut could lose one when the
    // division comes out slightly too small.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / tick)); i < n; ++i) {
      // The clock is moved by hand before each Tick, because nothing else advances the game time
      // here.
      game->GetClock().gameTime += tick;
      controller->Tick();
    }
  };
  // Stops one second short of the bound; the 2 s run below then ends one second past it, so the
  // end must fall between the two.
  run(EFreeplay::kHiddenStartBound - 1.0f);
  EXPECT_TRUE(kind->HasHiddenWorth()) << "still waiting just before the bound";
  EXPECT_EQ(kind->GetCulpritId(), culpritId);
  // The rating counts the worth from the hidden start on and not only from the announcement.
  EXPECT_GE(controller->GetCurrentLevelState(), worth);
  EXPECT_EQ(controller->TryCandidate(kind), 0) << "the kind is held while its start waits";
  run(2.0f);
  EXPECT_FALSE(kind->HasHiddenWorth());
  EXPECT_FALSE(kind->IsActive());
  EXPECT_EQ(kind->GetCulpritId(), -1);
  // The number is given up as well, unlike in the aborted pickpocketing above, where the kind
  // keeps it.
  EXPECT_EQ(kind->GetEventId(), -1);
  EXPECT_EQ(observers.FindByType(17), nullptr);
  EXPECT_FALSE(culprit->HasActions()) << "the queued walk and shot are called off";
  EXPECT_EQ(culprit->mEventType, -1);
  EXPECT_LT(controller->GetCurrentLevelState(), worth) << "the worth left the rating";
  EXPECT_FALSE(controller->GetLastEnd(*kind).finished) << "ended unannounced: nothing booked";
  EXPECT_EQ(controller->TryCandidate(kind), 1) << "drawn again";
  EXPECT_GE(kind->GetCulpritId(), 0);
}

TEST_F(CrimeScene, RecordsRoundTripAndAnOlderArchiveKeepsTheParametersReadFromTheFiles) {
  const std::u16string common = u"<Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>";
  // Each parameter has a different value in the two kinds, so a loaded value shows whether it came
  // from the record or from the file.
  EFPEventShopLifting saved;
  ASSERT_TRUE(saved.LoadParameters(Parse(u"<k>" + common + u"<IsArmed value=\"7\"/><VictimWaitTime value=\"8\"/>"
                                         u"<VictimMoveDistance value=\"9\"/><VictimWaveTime value=\"10\"/></k>"),
                                   true));
  EFPEventShopLifting loaded;
  ASSERT_TRUE(loaded.LoadParameters(Parse(u"<k>" + common + u"<IsArmed value=\"1\"/><VictimWaitTime value=\"2\"/>"
                                          u"<VictimMoveDistance value=\"3\"/><VictimWaveTime value=\"4\"/></k>"),
                                    true));
  // An archive of version 275 carries no such records, so reading it must leave the parameters as
  // the file gave them.
  ASSERT_TRUE(RoundTrip(saved, loaded, 275));
  EXPECT_FLOAT_EQ(loaded.GetIsArmed(), 1.0f) << "version 275 keeps the file's values";
  EXPECT_FLOAT_EQ(loaded.GetVictimWaveTime(), 4.0f);
  // The same two objects go through again at the version that introduced the records, and now the
  // saved values replace the file's.
  ASSERT_TRUE(RoundTrip(saved, loaded, fpevents::kKindRecordsVersion));
  EXPECT_FLOAT_EQ(loaded.GetIsArmed(), 7.0f);
  EXPECT_FLOAT_EQ(loaded.GetVictimWaveTime(), 10.0f);

  EFPRunningAmok amokSaved;
  ASSERT_TRUE(amokSaved.LoadParameters(Parse(u"<k>" + common + u"<ReactionRange value=\"1\"/><ShootRange value=\"2\"/>"
                                             u"<Spread value=\"3\"/><ShootPower value=\"4\"/><ShotDuration value=\"5\"/>"
                                             u"<SightAngle value=\"6\"/><ResistanceShot value=\"0.25\"/></k>"),
                                       true));
  EFPRunningAmok amokLoaded;
  // Only Init is run here and no parameters are loaded, so the 1.0 s checked after the old archive
  // is the kind's own default.
  amokLoaded.Init();
  ASSERT_TRUE(RoundTrip(amokSaved, amokLoaded, 275));
  EXPECT_FLOAT_EQ(amokLoaded.GetShotDuration(), 1.0f);
  ASSERT_TRUE(RoundTrip(amokSaved, amokLoaded, fpevents::kKindRecordsVersion));
  EXPECT_FLOAT_EQ(amokLoaded.GetShotDuration(), 5.0f);
  EXPECT_FLOAT_EQ(amokLoaded.GetResistanceShot(), 0.25f);

  // Every kind's record reads back at the current version.
  for (const char* name : {"EFPBecomingMurderer", "EFPPickpocketing", "EFPBomber", "EFPEventCarTheft"}) {
    std::unique_ptr<EFreeplayEvent> from = fpevents::MakeCrimeKind(name);
    std::unique_ptr<EFreeplayEvent> into = fpevents::MakeCrimeKind(name);
    // These kinds hold their defaults; the check is that writing and reading agree on the layout
    // of the record, not on particular values.
    EXPECT_TRUE(RoundTrip(*from, *into, fpevents::kKindRecordsVersion)) << name;
  }
  // A missing key fails the parameters (a missing "Armed" at once).
  EFPPickpocketing pickpocket;
  // The same text without "Armed" is refused and with it accepted, so the missing key alone is the
  // cause.
  EXPECT_FALSE(pickpocket.LoadParameters(Parse(u"<k>" + common + u"<MaxDistance value=\"10\"/></k>"), true));
  EXPECT_TRUE(pickpocket.LoadParameters(Parse(u"<k>" + common + u"<MaxDistance value=\"10\"/><Armed value=\"50\"/></k>"), true));
  // The values are converted on loading: 10 m become 500 units, and 50 per cent becomes 0.5. The
  // shoplifter's IsArmed above is kept as written instead, so the two are not on the same scale.
  EXPECT_FLOAT_EQ(pickpocket.GetMaxDistance(), 500.0f);
  EXPECT_FLOAT_EQ(pickpocket.GetArmed(), 0.5f);
}

}  // namespace
