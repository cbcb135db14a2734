// The crowd kinds on scenes built in code under the freeplay controller: the demonstration's
// sites, leader choice, one-at-a-time rule, keys and ends; the riot mob's and the punch fest's
// instigators, gathering points, keys and ends; the copies of placed templates; the plunder's
// crowd, truck and end; and the kinds' records.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/actions/action.h"
#include "game/actions/fight_actions.h"
#include "game/actions/throw_actions.h"
#include "game/actions/small_actions.h"
#include "game/freeplay/events/crowd_events.h"
#include "game/freeplay/events/crowd_mob_observers.h"
#include "game/freeplay/events/demonstration_observer.h"
#include "game/freeplay/events/plunder_observer.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_damage.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/crime_scene.h"

namespace {

// The stage for the four crowd kinds. Zones and things are found by name, so a test sets its scene
// by naming actors first and loading a kind second: the kind collects its sites, gathering points
// or templates when Loaded calls Init. Anything placed after that has to be found by the kind at
// trigger time or not at all.
class CrowdScene : public fptest::CrimeScene {
 protected:
  // The registrations follow the base set-up and are repeated with every rebuilt scene, since
  // tests with a table of cases run TearDown and SetUp once per row.
  void SetUp() override {
    fptest::CrimeScene::SetUp();
    VirtualObject::RegisterClass();
    fpcrowd::RegisterCrowdObservers();
  }
  // The prototype manager goes after the scene, because a truck in the scene may have been made
  // from one of its prototypes. Destroy is also called after tests that never created a manager.
  void TearDown() override {
    fptest::CrimeScene::TearDown();
    PrototypeManager::Destroy();
  }
  // A square of 100 by 100 units around the point: Zone(u"MOB", 500, 0) covers x from 450 to 550
  // and y from -50 to 50. The place is carried by the polygon alone; the object's own position is
  // not set here.
  VirtualObject* Zone(const char16_t* name, float x, float y) {
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->SetName(BLWString(name));
    zone->mPolygon->AddPoint(x - 50.0f, y - 50.0f, 0.0f, false);
    zone->mPolygon->AddPoint(x + 50.0f, y - 50.0f, 0.0f, false);
    zone->mPolygon->AddPoint(x + 50.0f, y + 50.0f, 0.0f, false);
    zone->mPolygon->AddPoint(x - 50.0f, y + 50.0f, 0.0f, false);
    return zone;
  }
  EObject* Thing(const char16_t* name, float x, float y) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(&thingModel), false));
    object->mPosition = {x, y, 0.0f};
    object->SetName(BLWString(name));
    return object;
  }
  // The controller's own instance of the kind (its observers find that one), read from the keys.
  template <class Kind>
  Kind& Loaded(const std::string& keys, bool expectAll = true) {
    // The probe exists only to ask the class for its type name. If the controller already holds
    // that kind, the same object is loaded again instead of adding a second one, so two calls for
    // one class return the same reference, and the later keys overwrite what the earlier ones set.
    const Kind probe;
    auto* held = dynamic_cast<Kind*>(controller->FindEventByType(probe.GetTypeName().ToNarrow().GetText()));
    Kind& kind = held != nullptr ? *held : Own<Kind>();
    const std::string text =
        "<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>" + keys + "</k>";
    // LoadParameters is expected to return false when a key is missing; `expectAll` says which
    // answer the test wants. The keys are widened character by character, which is enough for
    // plain ASCII. Init runs in both cases, after the keys are in.
    EXPECT_EQ(kind.LoadParameters(Parse(std::u16string(text.begin(), text.end())), true), expectAll);
    kind.Init();
    return kind;
  }
  // Distances are given in metres and become units at 50 to the metre: MaxDistance 20 turns into
  // 1000 and MaxAttractRadius 30 into 1500. The burn chance is given in per cent and kept as a
  // fraction, 40 as 0.4.
  static constexpr const char* kDemoKeys =
      "<MaxDistance value=\"20\"/><MaxAttractRadius value=\"30\"/><MaxDemonstrants value=\"20\"/>"
      "<MaxMolCockTime value=\"30\"/><MolCockBurnChance value=\"40\"/><CalmDownTime value=\"60\"/>"
      "<MapType value=\"1\"/>";
  // InfectRadius 4 becomes 200 units, by which the tests choose their spacing: a civilian 150
  // units from a member is drawn in and one at 2500 is not. MinMobSize 3 is why the outbreak tests
  // gather three persons.
  static constexpr const char* kRiotKeys =
      "<InfectRadius value=\"4\"/><ChanceMolotovFire value=\"25\"/><MolotovPause value=\"30\"/>"
      "<MinMobSize value=\"3\"/><MaxMobSize value=\"15\"/><MapType value=\"0\"/>";
  static constexpr const char* kPunchKeys =
      "<InfectRadius value=\"4\"/><MinPunchFestSize value=\"3\"/><MaxPunchFestSize value=\"12\"/>";
  EFPDemonstration& Demonstration() { return Loaded<EFPDemonstration>(kDemoKeys); }
  EFPRiotMob& Riot() { return Loaded<EFPRiotMob>(kRiotKeys); }
  EFPPunchFest& PunchFest() { return Loaded<EFPPunchFest>(kPunchKeys); }
  EFPPlunder& Plunder(int min, int max) {
    const std::string keys = "<minCountPlunderer value=\"" + std::to_string(min) + "\"/><maxCountPlunderer value=\"" +
                             std::to_string(max) + "\"/><MapType value=\"0\"/>";
    return Loaded<EFPPlunder>(keys);
  }
  // Tries to start the kind and returns Trigger's answer, 1 for a start and 0 for none. Place and
  // object are locals, so what the kind writes into them is lost; tests that care about the place
  // call Trigger themselves.
  static int32_t Fire(EFreeplayEvent& kind) {
    eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
    EGenericObject* object = nullptr;
    return kind.Trigger(place, object, false);
  }
  // The ventilation truck's prototype, in a prototype manager of the test's own.
  void TruckPrototype() {
    // The manager is created before the kind fires, since the plunder needs this prototype to make
    // its truck. The assertion returns from this helper only, not from the test that called it.
    PrototypeManager* prototypes = PrototypeManager::Create();
    ASSERT_NE(prototypes->CreatePrototype(Prototype::PT_VEHICLE, BLWString(u"Civil - Trucks"),
                                          BLWString(fpcrowd::kVentilationTruckPrototype)),
              nullptr);
  }
  EPerson* Template(float x, float y) {
    EPerson* person = Civilian(x, y);
    person->SetName(BLWString(u"plunderer"));
    return person;
  }
  // Links the fire both ways, as owner in the fire and as an entry in the object's list, and
  // writes the event number after Ignite so that igniting cannot overwrite it. This is how a
  // burning object comes to count for an event.
  void TaggedFire(EGenericObject& object, int32_t number) {
    auto* fire = new EFireObject(eng::Vec4{object.mPosition.x, object.mPosition.y, 20.0f, 1.0f}, 20.0f, 60.0f,
                                 "Standard");
    scene->AddActor(fire, true);
    fire->mOwner = &object;
    object.mFireObjects.push_back(fire);
    fire->Ignite();
    fire->mEventId = number;
  }

  Prototype thingModel{Prototype::PT_OBJECT, "Bench"};
};

// ---------------------------------------------------------------------------------------------
// Demonstration

TEST_F(CrowdScene, DemonstrationSitesPairTargetsWithAreasIgnoringCaseAndSurviveASecondInit) {
  struct Case {
    const char16_t* target;
    const char16_t* area;  // null: none
    bool site;
  };
  // The first two rows make sites, although target and area differ in upper and lower case. The
  // others fail one by one: a name with two underscores, a target without an area, and a target
  // whose part before the underscore is not exactly the expected word.
  const Case cases[] = {
      {u"DEMOTARGET_Town", u"demoarea_town", true},
      {u"demotarget_hall", u"DemoArea_HALL", true},
      {u"demotarget_a_b", u"demoarea_a_b", false},  // the part up to the last "_" is longer
      {u"demotarget_lonely", nullptr, false},
      {u"demotargetx_c", u"demoarea_c", false},
  };
  std::vector<int32_t> expectedTargets;
  for (const Case& c : cases) {
    EObject* target = Thing(c.target, 0, 0);
    if (c.area != nullptr) Zone(c.area, 500, 0);
    if (c.site) expectedTargets.push_back(target->GetId());
  }
  EFPDemonstration& kind = Demonstration();
  ASSERT_EQ(kind.GetSites().size(), expectedTargets.size());
  // Compared index by index, so the kind has to list its sites in the order in which the targets
  // were added to the scene.
  for (size_t i = 0; i < expectedTargets.size(); ++i) {
    EXPECT_EQ(kind.GetSites()[i].targetId, expectedTargets[i]);
    EXPECT_FALSE(kind.GetSites()[i].inUse);
  }
  // A complete pair that would make a third site if Init searched again. The count has to stay at
  // two, because a site also carries its inUse mark, which a new list would lose.
  Thing(u"demotarget_late", 0, 0);
  Zone(u"demoarea_late", 0, 0);
  kind.Init();
  EXPECT_EQ(kind.GetSites().size(), expectedTargets.size()) << "a second Init keeps the first sites";
  EXPECT_EQ(kind.GetMapType(), -1);
}

TEST_F(CrowdScene, DemonstrationKeysReadPercentAndMetresAndRefuseAMissingKey) {
  EFPDemonstration& kind = Demonstration();
  EXPECT_FLOAT_EQ(kind.GetMolCockBurnChance(), 0.4f) << "40 per cent";
  EXPECT_FLOAT_EQ(kind.GetMaxDistance(), 1000.0f);
  EXPECT_FLOAT_EQ(kind.GetMaxAttractRadius(), 1500.0f);
  EXPECT_EQ(kind.GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT11")) << "MapType 1";
  // This is the same object as `kind`, loaded again with one key. The missing keys fall back to
  // the reset values 0.25 and 5000 instead of keeping 0.4 and 1500 from the first load, and the
  // load as a whole reports failure.
  EFPDemonstration& partial = Loaded<EFPDemonstration>("<MaxDistance value=\"20\"/>", false);
  EXPECT_FLOAT_EQ(partial.GetMolCockBurnChance(), 0.25f) << "the reset default";
  EXPECT_FLOAT_EQ(partial.GetMaxAttractRadius(), 5000.0f);
  std::string drill = kDemoKeys;
  drill.replace(drill.find("<MapType value=\"1\"/>"), std::strlen("<MapType value=\"1\"/>"), "<MapType value=\"2\"/>");
  EXPECT_EQ(Loaded<EFPDemonstration>(drill).GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT_91"));
}

TEST_F(CrowdScene, DemonstrationLeaderIsAFreeCivilianNearTheTargetWithoutSignOrEscapePath) {
  struct Case {
    const char* what;
    int setup;
    bool chosen;
  };
  enum { kPlain, kEscapeWalker, kSign, kFar, kInjured, kSeated, kGangsterModel, kLinked };
  const Case cases[] = {
      {"a plain civilian", kPlain, true},        {"an escape-path walker", kEscapeWalker, false},
      {"a sign carrier", kSign, false},          {"beyond MaxDistance", kFar, false},
      {"injured", kInjured, false},              {"in a vehicle", kSeated, false},
      {"a gangster model", kGangsterModel, false}, {"arrested", kLinked, false},
  };
  // Each row gets a scene of its own with one target, one area and one person, so a refusal of
  // that person leaves nobody else to lead and Fire must return 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Thing(u"demotarget_1", 0, 0);
    Zone(u"demoarea_1", 600, 0);
    // The target lies at the origin and MaxDistance is 1000 units: 300 is well within reach, 1100
    // is just outside. The gangster row keeps the civilian role and changes only the prototype, so
    // it shows that the model counts as well as the role.
    EPerson* person = c.setup == kGangsterModel ? Person(PRT_CIVILIAN, &gangsterModel, 300, 0)
                                                : Civilian(c.setup == kFar ? 1100.0f : 300.0f, 0);
    if (c.setup == kEscapeWalker) person->SetPath(Path("EscapePath7", 300, 0, 900, 0), true, 0.0f, false);
    if (c.setup == kSign) person->mAttachedModel = BLWString(fpcrowd::kDemoSignModel);
    if (c.setup == kInjured) person->mInjuryState = 1;
    if (c.setup == kSeated) person->SetVehicleId(Car(u"car", 2000, 2000)->GetId());
    if (c.setup == kLinked) person->mLinked = true;
    EFPDemonstration& kind = Demonstration();
    ASSERT_EQ(kind.GetSites().size(), 1u);
    // FindDemonstrant only looks. It is asked before the trigger, and Fire can still choose the
    // same person afterwards.
    EXPECT_EQ(kind.FindDemonstrant(kind.GetSites()[0]) == person, c.chosen);
    EXPECT_EQ(Fire(kind), c.chosen ? 1 : 0);
    if (!c.chosen) continue;
    EXPECT_EQ(person->GetWideName(), BLWString(fpcrowd::kDemonstratorName));
    // Firing already gives out the event number, tags the leader and takes the site, while the
    // event itself stays inactive until the observer announces it. Code that treats a valid event
    // number as proof of a running event would be wrong at this stage.
    EXPECT_EQ(person->mEventType, kind.GetEventId());
    EXPECT_GE(kind.GetEventId(), 0);
    EXPECT_FALSE(kind.IsActive()) << "the observer announces it";
    EXPECT_TRUE(kind.GetSites()[0].inUse);
    EXPECT_EQ(kind.GetDemonstrantId(), person->GetId());
    EXPECT_TRUE(controller->HasObserverOfType(fpcrowd::kDemonstrationObserverType));
  }
}

// Both targets have an area and a free civilian 300 units away, so each site could start by
// itself. The second trigger can thus fail only because the first demonstration's observer is
// still there.
TEST_F(CrowdScene, OneDemonstrationAtATimeAndReleaseTargetFreesItsSite) {
  Thing(u"demotarget_1", 0, 0);
  Zone(u"demoarea_1", 600, 0);
  Thing(u"demotarget_2", 2000, 0);
  Zone(u"demoarea_2", 2600, 0);
  Civilian(300, 0);
  Civilian(2300, 0);
  EFPDemonstration& kind = Demonstration();
  ASSERT_EQ(kind.GetSites().size(), 2u);
  ASSERT_EQ(Fire(kind), 1);
  EXPECT_EQ(Fire(kind), 0) << "the first one's observer still runs, though the other site is free";
  const int32_t target = kind.GetTargetId();
  // Releasing clears the mark of the site in use; the other was never taken, so afterwards no site
  // may be marked.
  kind.ReleaseTarget();
  for (const EFPDemonstration::Site& site : kind.GetSites())
    EXPECT_FALSE(site.inUse) << (site.targetId == target ? "released" : "never used");
}

TEST_F(CrowdScene, DemonstrationEndsWhenTheLeaderLeftAndNobodyOfItIsInjured) {
  Thing(u"demotarget_1", 0, 0);
  Zone(u"demoarea_1", 600, 0);
  EPerson* leader = Civilian(300, 0);
  EFPDemonstration& kind = Demonstration();
  ASSERT_EQ(Fire(kind), 1);
  // The test announces the event itself, in place of the observer, because Update's end conditions
  // are to be checked on an active event.
  controller->AnnounceEvent(kind, eng::Point(leader->mPosition), leader);
  ASSERT_TRUE(kind.IsActive());
  EPerson* hurt = Civilian(700, 0);
  hurt->mInjuryState = 1;
  // The number in mEventType is what makes this injured person count for the demonstration. The
  // three updates then show both conditions: leader present keeps it open, leader gone but a
  // tagged person injured keeps it open, both gone ends it with success.
  hurt->mEventType = kind.GetEventId();
  kind.Update();
  EXPECT_TRUE(kind.IsActive()) << "the leader is still there";
  scene->RemoveActor(leader);
  kind.Update();
  EXPECT_TRUE(kind.IsActive()) << "a person of the event lies injured";
  scene->RemoveActor(hurt);
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).success);
  EXPECT_EQ(kind.GetDemonstrantId(), -1);
}

TEST_F(CrowdScene, ADeadLeaderLyingThroughTheCountdownLosesTheDemonstration) {
  Thing(u"demotarget_1", 0, 0);
  Zone(u"demoarea_1", 600, 0);
  EPerson* leader = Civilian(300, 0);
  EFPDemonstration& kind = Demonstration();
  ASSERT_EQ(Fire(kind), 1);
  controller->AnnounceEvent(kind, eng::Point(leader->mPosition), leader);
  // State 3 is the dead state here, state 1 an injury. The first update does not fail the event
  // but starts a countdown; the test sets it to 0 to skip the wait, and the next update books the
  // loss and gives the body the action that deletes it.
  leader->mInjuryState = 3;
  kind.Update();
  EXPECT_GT(kind.GetCountdown(), 0.0f);
  kind.SetCountdown(0.0f);
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  EXPECT_TRUE(leader->HasAction("EActionDeleteOwner"));
}

// ---------------------------------------------------------------------------------------------
// Riot mob and punch fest

TEST_F(CrowdScene, WithoutGatheringPointsTheRiotNeverStartsAndThePunchFestSaysSoEachTime) {
  // A civilian who could lead either event stands ready, so the missing gathering point is the
  // only thing in the way. The zone named "mobile" shows that the whole name is compared and not
  // just its beginning.
  Civilian(100, 0);
  Zone(u"mobile", 300, 0);  // a name that only begins with MOB
  EFPRiotMob& riot = Riot();
  EXPECT_TRUE(riot.GetTargets().empty());
  EXPECT_EQ(Fire(riot), 0);
  EXPECT_FALSE(controller->HasObserverOfType(fpcrowd::kRiotMobObserverType));
  EFPPunchFest& fest = PunchFest();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EQ(Fire(fest), 0);
    // The count has to grow with each attempt, 1 and then 2, so the message may not be suppressed
    // after its first appearance.
    EXPECT_EQ(console.Count(fpcrowd::kNoPunchFestTarget), attempt) << "a line on every attempt";
  }
  EXPECT_FALSE(Logged("?MP: EFPRiotMob")) << "the riot stays silent";
}

TEST_F(CrowdScene, InstigatorsAreFreeUnwatchedCiviliansOfBothKinds) {
  struct Case {
    const char* what;
    int setup;
  };
  enum { kWatched, kSeated, kCarried, kArrested, kHoused, kKid, kInjured, kSquad };
  const Case cases[] = {{"watched by an observer", kWatched}, {"seated in a car", kSeated},
                        {"carried", kCarried},                {"arrested", kArrested},
                        {"inside an enterable house", kHoused}, {"a kid", kKid},
                        {"injured", kInjured},                {"a squad member", kSquad}};
  PersonPrototype kid(BLWString(u"Civil"), BLWString(u"Civil Kid 01"), BLWString(u"kid.zqp"));
  kid.mGender = 2;
  // The child's prototype carries the name of the adult civilian, so the refusal cannot come from
  // that name; what sets it apart is mGender 2.
  kid.mName = BLWString(u"Civil Man 01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Zone(u"MOB", 500, 0);
    Zone(u"punchfest", 500, 0);
    EPerson* person = Civilian(100, 0);
    switch (c.setup) {
      case kWatched: person->SetObserverType(22); break;
      case kSeated: person->SetVehicleId(Car(u"car", 2000, 2000)->GetId()); break;
      // The second civilian becomes the carrier and is itself free to start a riot, which is why
      // Fire is not checked for this row.
      case kCarried: Civilian(100, 50)->AttachObject(person); break;
      case kArrested: person->mLinked = true; break;
      case kHoused: person->SetOpenHouse(House(u"shop", 100, 0)); break;
      case kKid: person->mPrototype = &kid; break;
      case kInjured: person->mInjuryState = 1; break;
      case kSquad: person->SetRole(PRT_SQUAD, true); break;
      default: break;
    }
    EFPRiotMob& riot = Riot();
    EXPECT_FALSE(riot.IsSuitableInstigator(person));
    // The carrier is a free civilian itself; without it nobody may start the riot.
    if (c.setup != kCarried) {
      EXPECT_EQ(Fire(riot), 0);
    }
    EFPPunchFest& fest = PunchFest();
    // Two rows differ between the kinds: a watched person and a squad member may brawl but may not
    // start a riot. The other six are refused by both.
    const bool brawler = c.setup == kWatched || c.setup == kSquad;
    EXPECT_EQ(fest.IsSuitableBrawler(person), brawler) << "a brawler needs neither role nor observer field";
    // The child's prototype is a local of this test, while the last scene is destroyed in TearDown
    // after the test body has returned. Clearing the pointer keeps the person from referring to a
    // prototype that no longer exists.
    person->mPrototype = nullptr;
  }
}

TEST_F(CrowdScene, TheInstigatorWalksBusyToTheNearerPointAndTheObserverTakesOver) {
  // Measured from the instigator at x 100, this point is 2900 units away and the other 900, so the
  // second one has to win although it was added later. The two spellings show that case is
  // ignored.
  Zone(u"MOB", 3000, 0);
  VirtualObject* nearer = Zone(u"mob", -800, 0);
  EPerson* instigator = Civilian(100, 0);
  instigator->SetPathNameW(BLWString(u"walk"));
  EFPRiotMob& riot = Riot();
  ASSERT_EQ(riot.GetTargets().size(), 2u);
  EXPECT_FLOAT_EQ(riot.GetInfectRadius(), 200.0f) << "4 m";
  EXPECT_EQ(riot.FindNearestTarget(instigator->mPosition), nearer);
  // Distinct values show whether Trigger writes to the place. The riot leaves x at 1, whereas the
  // punch fest below replaces x with 900, the centre of its zone.
  eng::Vec4 place{1.0f, 2.0f, 3.0f, 1.0f};
  EGenericObject* object = nullptr;
  ASSERT_EQ(riot.Trigger(place, object, false), 1);
  EXPECT_FLOAT_EQ(place.x, 1.0f) << "the riot leaves the place alone";
  EXPECT_TRUE(instigator->mKeepPlace) << "busy";
  EXPECT_TRUE(instigator->mStandardPath.IsEmpty());
  EXPECT_EQ(instigator->mEventType, riot.GetEventId());
  EXPECT_EQ(instigator->GetObserverType(), fpcrowd::kRiotMobObserverType);
  EXPECT_FALSE(riot.IsActive());
  EXPECT_EQ(Fire(riot), 0) << "one riot at a time";

  Zone(u"PUNCHFEST", 900, 0);
  Civilian(200, 0);
  EFPPunchFest& fest = PunchFest();
  EXPECT_FLOAT_EQ(fest.GetInfectRadius(), 200.0f);
  EXPECT_EQ(fest.GetMaxMobSize(), 12);
  place = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_EQ(fest.Trigger(place, object, false), 1);
  EXPECT_FLOAT_EQ(place.x, 900.0f) << "the punch fest gives its point";
  EXPECT_TRUE(controller->HasObserverOfType(fpcrowd::kPunchFestObserverType));
}

TEST_F(CrowdScene, RiotAndPunchFestEndsByDeathsInjuriesFiresAndTheirObservers) {
  struct Case {
    const char* what;
    bool punch;
    bool observer;  // the crowd's observer still runs
    int tagged;     // 0 none, 1 injured, 2 dead, 3 a burning object
    bool finished;
    bool success;
  };
  // A row names the kind, whether the crowd's observer still runs, what carries the event's
  // number, and the expected end. The rows differ on two points: death overrides a running crowd,
  // and a tagged fire holds a riot open but does not hold a punch fest.
  const Case cases[] = {
      {"riot: a death fails at once, even with the crowd on", false, true, 2, true, false},
      {"riot: the crowd still on", false, true, 0, false, false},
      {"riot: an injured member waits", false, false, 1, false, false},
      {"riot: a tagged fire keeps it open", false, false, 3, false, false},
      {"riot: all over", false, false, 0, true, true},
      {"punch fest: a death fails at once", true, true, 2, true, false},
      {"punch fest: an injured member waits", true, false, 1, false, false},
      {"punch fest: a fire does not count", true, false, 3, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Zone(u"MOB", 500, 0);
    Zone(u"PUNCHFEST", 500, 0);
    EPerson* instigator = Civilian(100, 0);
    EFPCrowdEvent& kind = c.punch ? static_cast<EFPCrowdEvent&>(PunchFest()) : static_cast<EFPCrowdEvent&>(Riot());
    ASSERT_EQ(Fire(kind), 1);
    controller->AnnounceEvent(kind, eng::Point(instigator->mPosition), nullptr);
    // Taking the observer away stands for a crowd that has broken up. As long as it is there, a
    // living crowd keeps the event open whatever else is true.
    if (!c.observer)
      controller->RemoveObserverOfType(c.punch ? fpcrowd::kPunchFestObserverType : fpcrowd::kRiotMobObserverType);
    if (c.tagged == 1) instigator->mInjuryState = 1;
    if (c.tagged == 2) instigator->mInjuryState = 3;
    if (c.tagged == 3) {
      TaggedFire(*House(u"house", 800, 0), kind.GetEventId());
      // The fire has to be in the controller's statistics before the kind is updated, so the
      // collection is forced and run here by hand. Without it the riot could be judged on figures
      // from before the fire.
      controller->ForceStatistics();
      controller->UpdateStatistics();
    }
    kind.Update();
    EXPECT_EQ(kind.IsActive(), !c.finished);
    if (c.finished) {
      EXPECT_EQ(controller->GetLastEnd(kind).success, c.success);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Riot mob and punch fest observers

class CrowdMobScene : public CrowdScene {
 protected:
  // Finds the running observer by its type number and casts it. The result is null when none of
  // that type runs or when it is of another class, so callers check it before use.
  template <class Observer>
  Observer* Running() {
    return dynamic_cast<Observer*>(controller->GetObservers().FindByType(Observer::kType));
  }
  // The end of the first member's walk to the zone, as the action list reports it.
  void Arrive(EFPCrowdMobObserver& observer) {
    // The watched object is the crowd's first member. The message goes through the controller's
    // observer list, the way a real end of a walk would, and the observer notes the arrival
    // without any walk having taken place.
    EActionInfo info;
    info.owner = observer.GetWatchedObject();
    controller->GetObservers().OnActionEnd("EActionFindPath", &info);
  }
  // The walks of a scene without a route finder picture do not run: the members are put in the
  // zone with nothing to do.
  static void Gather(const std::vector<EPerson*>& persons, const eng::Vec3& at) {
    for (EPerson* person : persons) Place(*person, at);
  }
  // Moves the person, its measuring centre with it.
  static void Place(EPerson& person, const eng::Vec3& at) {
    // Both values are needed: distances are taken from the measuring centre, so a person moved by
    // mPosition alone would still be measured at the old spot. Clearing the actions makes the
    // person idle, which the observers read as having arrived.
    person.mPosition = at;
    person.mBoundsCentre = eng::Vec4{at.x, at.y, at.z, 1.0f};
    person.ClearActions();
  }
  // The observer's record at the version, read into `into`; the bytes written.
  std::string SaveObserver(EFreeplayObserver& from, int32_t version) {
    return Write(version, [&from](BLArchive& out) { EXPECT_TRUE(from.SerializeTo(out)); });
  }
  template <class Writer>
  std::string Write(int32_t version, Writer&& writer) {
    // Hands back the bytes and not the path, because every call reuses the same file name. The
    // inner block closes the archive before the file is read. The writer is a parameter so that a
    // test can also lay out a record of an older version by hand.
    const std::string file = File("observer.bin");
    {
      BLArchive out;
      out.SetVersion(version);
      EXPECT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
      writer(out);
      EXPECT_TRUE(out.Close());
    }
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool LoadObserver(EFreeplayObserver& into, const std::string& bytes, int32_t version) {
    const std::string file = File("observer.bin");
    // The stream is a temporary and closes at the end of this statement, so the bytes are on disk
    // before the archive opens the file.
    std::ofstream(file, std::ios::binary) << bytes;
    BLArchive in;
    in.SetVersion(version);
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    // HasFailed is asked as well, so a record that runs out of bytes is refused even if
    // SerializeFrom itself returned true.
    return into.SerializeFrom(in) && !in.HasFailed();
  }
};

TEST_F(CrowdMobScene, TheRiotDrawsInWithinTheRadiusWaitsForTheFirstWalkAndBreaksOutInTheZone) {
  Zone(u"MOB", 0, 0);
  EPerson* first = Civilian(0, 0);
  EPerson* second = Civilian(150, 0);
  EPerson* far = Civilian(2500, 0);
  EFPRiotMob& riot = Riot();
  ASSERT_EQ(Fire(riot), 1);
  auto* observer = Running<EFPObserverRiotMob>();
  ASSERT_NE(observer, nullptr);
  EXPECT_FLOAT_EQ(observer->GetTimer(), -1.0f);
  // Nobody but the instigator belongs to the crowd until the observer's first tick. Then the
  // person 150 units away is drawn in, being within 200 of a member, while the one at 2500 stays
  // out.
  controller->UpdateObservers();
  EXPECT_EQ(observer->GetMemberIds().size(), 2u) << "the other near one is drawn in at the first tick";
  for (EPerson* person : {first, second}) {
    EXPECT_EQ(person->mEventType, riot.GetEventId());
    EXPECT_EQ(person->GetObserverType(), EFPObserverRiotMob::kType);
  }
  EXPECT_EQ(far->mEventType, -1) << "beyond 4 m of every member";
  // About 141 units from the first member and 112 from the second, so within reach of both. With
  // it the crowd has the three persons that MinMobSize asks for.
  EPerson* third = Civilian(100, 100);
  controller->UpdateObservers();
  ASSERT_EQ(observer->GetMemberIds().size(), 3u);
  EXPECT_EQ(observer->GetMemberIds().back(), third->GetId()) << "newcomers are appended";

  Gather({first, second, third}, eng::Vec3{0.0f, 0.0f, 0.0f});
  // Twenty ticks with enough persons in the zone must not start the riot. Only the report that the
  // first member's walk has ended opens the way, and then a single update is enough.
  for (int tick = 0; tick < 20; ++tick) controller->UpdateObservers();
  EXPECT_FALSE(riot.IsActive()) << "three in the zone, but the first one's walk has not ended";
  EXPECT_EQ(first->GetRoleType(), PRT_CIVILIAN);
  Arrive(*observer);
  EXPECT_TRUE(observer->HasArrived());
  controller->UpdateObservers();
  EXPECT_TRUE(observer->HasStarted());
  EXPECT_TRUE(riot.IsActive()) << "announced by the first member turned rioter";
  for (EPerson* person : {first, second, third}) {
    EXPECT_EQ(person->GetRoleType(), PRT_GANGSTER);
    ASSERT_NE(person->GetRole(), nullptr);
    EXPECT_EQ(person->GetRole()->GetBehaviour(), GB_FISTFIGHT);
    EXPECT_FLOAT_EQ(person->mResistance[IR_FIRE], 0.0f);
  }
  EXPECT_GT(observer->GetTimer(), 29.0f) << "the first throw waits MolotovPause";

  // A hurt member leaves the crowd with the tag; arrested ones leave too, and the crowd's end
  // ends the observer without a result.
  third->mInjuryState = 1;
  // The tag is cleared on purpose, so that finding the riot's number again afterwards proves that
  // leaving the crowd hurt is what sets it.
  third->mEventType = -1;
  controller->UpdateObservers();
  EXPECT_EQ(observer->GetMemberIds().size(), 2u);
  EXPECT_EQ(third->GetObserverType(), -1);
  EXPECT_EQ(third->mEventType, riot.GetEventId());
  // With both remaining members arrested the crowd is empty, which removes the observer but leaves
  // the event active. The result is left to the riot kind's own Update, which looks at injuries
  // and fires.
  for (EPerson* person : {first, second}) person->mLinked = true;
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverRiotMob::kType));
  EXPECT_TRUE(riot.IsActive()) << "the riot reports no result of its own";
  for (EPerson* person : {first, second}) EXPECT_EQ(person->GetObserverType(), -1);
}

// A crowd that ends with members still in it (its zone gone, or a brawl given up for want of
// brawlers) lets go of them: each one still standing free walks off as a civilian, no longer busy,
// a rioter or brawler no more and without its escape marker, while a hurt one keeps its state and
// its tag. Left as they were, the rioters went on setting upon the police with no crowd to end
// them, and their event was solved around them.
TEST_F(CrowdMobScene, ACrowdEndingAroundItsMembersSendsThoseStillStandingHomeAsCivilians) {
  struct Case {
    const char* what;
    bool punch;
    bool giveUp;  // the brawl waits out its hour instead of losing its zone
    const char* logged;
  };
  const Case cases[] = {
      {"the riot's zone is gone after the outbreak", false, false, "?MP: EFPObserverRiotMob no target or no mobevent"},
      {"the brawl's zone is gone", true, false, "?MP: EFPObserverPunchFest no target or event"},
      {"the brawl is given up after an hour", true, true,
       "?MP: EFPObserverPunchFest was canceled (after an hour) because not enough persons arrived"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    VirtualObject* zone = Zone(c.punch ? u"PUNCHFEST" : u"MOB", 0, 0);
    EPerson* first = Civilian(0, 0);
    EPerson* hurt = Civilian(100, 0);
    EFPCrowdEvent& kind = c.punch ? static_cast<EFPCrowdEvent&>(PunchFest()) : static_cast<EFPCrowdEvent&>(Riot());
    ASSERT_EQ(Fire(kind), 1);
    const int32_t type = c.punch ? EFPObserverPunchFest::kType : EFPObserverRiotMob::kType;
    // Looked up by number and cast to the common base, since the row decides which of the two
    // observers runs. The checks below use only what the base offers.
    auto* observer = dynamic_cast<EFPCrowdMobObserver*>(controller->GetObservers().FindByType(type));
    ASSERT_NE(observer, nullptr);
    std::vector<EPerson*> members{first, hurt};
    // The row that gives up keeps two members, one below the minimum of three, so its brawl can
    // never begin. The rows that lose their zone get a third member and thus a full crowd.
    if (!c.giveUp) members.push_back(Civilian(0, 100));
    controller->UpdateObservers();
    ASSERT_EQ(observer->GetMemberIds().size(), members.size());
    Gather(members, eng::Vec3{0.0f, 0.0f, 0.0f});
    Arrive(*observer);
    controller->UpdateObservers();
    if (!c.punch) {
      ASSERT_TRUE(observer->HasStarted());
      for (EPerson* member : members) EXPECT_EQ(member->GetRoleType(), PRT_GANGSTER);
    }
    for (EPerson* member : members) EXPECT_TRUE(member->mKeepPlace) << "held for the crowd";
    // The hurt one leaves by the rule for the hurt, on the tick the end comes or before it.
    const int32_t hurtRole = hurt->GetRoleType();
    hurt->mInjuryState = 1;
    if (c.giveUp) {
      // Enough ticks for 6100 s, a margin over the hour; with a tick of 0.05 s that would be
      // 122000. The loop stops as soon as the observer is gone, so the margin costs nothing.
      const int ticks = static_cast<int>(6100.0f / GetSceneGameSession().GetTickLength());
      for (int i = 0; i < ticks && controller->HasObserverOfType(type); ++i) controller->UpdateObservers();
    } else {
      scene->RemoveActor(zone);
      controller->UpdateObservers();
    }
    EXPECT_FALSE(controller->HasObserverOfType(type));
    EXPECT_TRUE(Logged(c.logged));
    for (EPerson* member : members) {
      SCOPED_TRACE(member == hurt ? "the hurt one" : "one still standing");
      EXPECT_EQ(member->GetObserverType(), -1);
      if (member == hurt) {
        EXPECT_EQ(member->GetRoleType(), hurtRole) << "a hurt member is left as it lies";
        EXPECT_EQ(member->mEventType, kind.GetEventId());
        continue;
      }
      EXPECT_EQ(member->GetRoleType(), PRT_CIVILIAN);
      EXPECT_FALSE(member->mKeepPlace);
      EXPECT_FALSE(member->IsEscapeMarkerShown());
      EXPECT_FALSE(member->HasActions());
    }
  }
}

TEST_F(CrowdMobScene, ARioterThrowsAtASquadVehicleNearHimElseAtAHouseAndNothingOutOfReach) {
  struct Case {
    const char* what;
    int32_t vehicleType;  // 0: no vehicle
    float vehicleX;
    bool house;
    int expected;  // 0 nothing, 1 the vehicle, 2 the house
  };
  // The vehicle's function type decides whether it is a target: 5 counts as squad, 30 does not. In
  // the third row the vehicle is of the right type, but 1700 units exceed the reach of 1500, so
  // the house at 900 units is taken instead.
  const Case cases[] = {
      {"a squad vehicle before the house", 5, 800.0f, true, 1},
      {"a civil vehicle is no target", 30, 800.0f, true, 2},
      {"a squad vehicle beyond 1500 units", 5, 1700.0f, true, 2},
      {"nothing within reach", 0, 0.0f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Zone(u"MOB", 0, 0);
    std::vector<EPerson*> crowd = {Civilian(0, 0), Civilian(100, 0), Civilian(0, 100)};
    EVehicle* car = nullptr;
    if (c.vehicleType != 0) {
      car = Car(u"car", c.vehicleX, 0);
      car->SetFunctionType(c.vehicleType);
    }
    EOpenHouse* house = c.house ? House(u"house", -900, 0) : nullptr;
    EFPRiotMob& riot = Riot();
    ASSERT_EQ(Fire(riot), 1);
    auto* observer = Running<EFPObserverRiotMob>();
    ASSERT_NE(observer, nullptr);
    controller->UpdateObservers();
    Gather(crowd, eng::Vec3{0.0f, 0.0f, 0.0f});
    Arrive(*observer);
    const EActionThrowMolotov* thrown = nullptr;
    // MolotovPause 30 s, then one tick in five.
    for (int tick = 0; tick < 4000 && thrown == nullptr; ++tick) {
      controller->UpdateObservers();
      // The first throw action found on any member is kept, and the loop ends with it. In the row
      // without a target all 4000 ticks have to pass without one.
      for (EPerson* person : crowd)
        if (thrown == nullptr)
          thrown = dynamic_cast<const EActionThrowMolotov*>(person->FindAction(EActionThrowMolotov::kClassName));
    }
    ASSERT_TRUE(riot.IsActive());
    if (c.expected == 0) {
      EXPECT_EQ(thrown, nullptr);
      continue;
    }
    ASSERT_NE(thrown, nullptr);
    const EGenericObject* target = c.expected == 1 ? static_cast<EGenericObject*>(car) : house;
    // The x value tells the targets apart: the vehicle stands at a positive x, the house at -900.
    EXPECT_FLOAT_EQ(thrown->GetTargetPoint().x, target->mPosition.x);
    EXPECT_FLOAT_EQ(thrown->GetRadius(), 100.0f);
    EXPECT_TRUE(thrown->GetHeat() == 200000.0f || thrown->GetHeat() == 20.0f) << thrown->GetHeat();
    EXPECT_GT(observer->GetTimer(), 29.0f) << "the timer starts again";
  }
}

TEST_F(CrowdMobScene, BrawlersPreferSquadAndStrangersRunAtTheirOpponentAndFightWithinReach) {
  Zone(u"PUNCHFEST", 0, 0);
  std::vector<EPerson*> crowd = {Civilian(0, 0), Civilian(100, 0), Civilian(0, 100)};
  EFPPunchFest& fest = PunchFest();
  ASSERT_EQ(Fire(fest), 1);
  auto* observer = Running<EFPObserverPunchFest>();
  ASSERT_NE(observer, nullptr);
  controller->UpdateObservers();
  ASSERT_EQ(observer->GetMembers().size(), 3u);
  EPerson* member = crowd[0];
  // Scores: another member 0 + 1 for its observer field 13; a stranger 2; a squad member 4.
  EXPECT_NE(observer->ChooseOpponent(*member), nullptr);
  EXPECT_TRUE(observer->ChooseOpponent(*member) == crowd[1] || observer->ChooseOpponent(*member) == crowd[2]);
  // At 1400 units it is within the 1500 an opponent may be away but far outside the 200 units at
  // which the crowd draws people in. Its score of 2 beats the 1 of a fellow member.
  EPerson* stranger = Civilian(1400, 0);
  stranger->mKeepPlace = true;
  EXPECT_EQ(observer->ChooseOpponent(*member), stranger) << "outside the crowd scores higher";
  EPerson* officer = Person(PRT_SQUAD, &squadModel, -1400, 0);
  EXPECT_EQ(observer->ChooseOpponent(*member), officer) << "a squad member scores highest";
  EPerson* beyond = Person(PRT_SQUAD, &squadModel, 1600, 0);
  (void)beyond;
  EXPECT_EQ(observer->ChooseOpponent(*member), officer) << "1500 units at most";

  Gather(crowd, eng::Vec3{0.0f, 0.0f, 0.0f});
  Arrive(*observer);
  // The brawl takes shape over several ticks: this one chooses the opponents, the next gives out
  // the walks, and a blow follows only once a member is close enough. The event is announced with
  // that blow and not before.
  controller->UpdateObservers();
  EXPECT_FALSE(fest.IsActive()) << "opponents chosen, nobody hit yet";
  for (const EFPObserverPunchFest::Member& record : observer->GetMembers()) EXPECT_EQ(record.opponentId, officer->GetId());
  controller->UpdateObservers();
  EXPECT_NE(member->FindAction("EActionFindPath"), nullptr) << "each runs at its opponent";
  // Brings the member to within 10 units of the officer at -1400. The fields are written directly,
  // since Place would also clear the walk that the member is on.
  member->mPosition = eng::Vec3{-1390.0f, 0.0f, 0.0f};
  member->mBoundsCentre = eng::Vec4{-1390.0f, 0.0f, 0.0f, 1.0f};
  controller->UpdateObservers();
  EXPECT_TRUE(fest.IsActive()) << "the first blow announces the brawl";
  EXPECT_NE(member->FindAction(EActionFightPerson::kClassName), nullptr);
  EXPECT_EQ(member->GetRoleType(), PRT_GANGSTER);
  EXPECT_EQ(crowd[1]->FindAction(EActionFightPerson::kClassName), nullptr) << "the others are still on their way";

  // The officer gone: the brawlers drop him; a dead member fails the brawl at once.
  officer->mLinked = true;
  beyond->mLinked = true;
  stranger->mLinked = true;
  controller->UpdateObservers();
  for (const EFPObserverPunchFest::Member& record : observer->GetMembers()) EXPECT_NE(record.opponentId, officer->GetId());
  const int32_t number = fest.GetEventId();
  // A member's death fails the punch fest in the observer's own update, with no call to the kind's
  // Update. The number was saved beforehand, so the check on the tag does not rely on what the
  // kind returns after its end.
  crowd[2]->mInjuryState = 3;
  controller->UpdateObservers();
  EXPECT_FALSE(fest.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(fest).success);
  EXPECT_EQ(crowd[2]->mEventType, number);
}

TEST_F(CrowdMobScene, ThePunchFestGivesUpAfterAnHourWithoutEnoughBrawlersAndTagsAndCalmsItsMembers) {
  Zone(u"PUNCHFEST", 0, 0);
  EPerson* alone = Civilian(0, 0);
  EFPPunchFest& fest = PunchFest();
  ASSERT_EQ(Fire(fest), 1);
  auto* observer = Running<EFPObserverPunchFest>();
  ASSERT_NE(observer, nullptr);
  Arrive(*observer);
  EPerson* target = Civilian(5000, 0);
  target->mInjuryState = 1;
  EActionInfo info;
  info.owner = alone;
  // The end of a fight names the fighter as owner and the opponent by its id in slot 1. The
  // observer tags that opponent with the event, even though it lies 5000 units off and never was a
  // member.
  info.SetInt(1, target->GetId());
  controller->GetObservers().OnActionEnd(EActionFightPerson::kClassName, &info);
  EXPECT_EQ(target->mEventType, fest.GetEventId());
  // A unit's talk to the member calms it for 60 s: its opponent and its actions go.
  EPerson* officer = Person(PRT_SQUAD, &squadModel, 4000, 0);
  EActionInfo talk;
  // In a talk the roles are the other way round: the officer is the owner, and the member spoken
  // to is the object in slot 1. The wait pushed below gives the member an action, so that its
  // removal can be seen.
  talk.owner = officer;
  talk.SetObject(1, alone);
  alone->PushAction<EActionWait>(APM_APPEND, 30.0f);
  controller->GetObservers().OnActionEnd("EActionNegotiate", &talk);
  ASSERT_EQ(observer->GetMembers().size(), 1u);
  EXPECT_FLOAT_EQ(observer->GetMembers()[0].pause, 60.0f);
  EXPECT_EQ(observer->GetMembers()[0].opponentId, -1);
  EXPECT_FALSE(alone->HasActions());
  const float tick = GetSceneGameSession().GetTickLength();
  // The seconds are summed in single precision: a little more than an hour of ticks.
  const int ticks = static_cast<int>(6100.0f / tick);
  for (int i = 0; i < ticks && controller->HasObserverOfType(EFPObserverPunchFest::kType); ++i)
    controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverPunchFest::kType));
  EXPECT_TRUE(Logged("?MP: EFPObserverPunchFest was canceled (after an hour) because not enough persons arrived"));
}

TEST_F(CrowdMobScene, BothRecordsSaveLoadAndSaveAgainToTheSameBytesAndTheOlderLayoutStillReads) {
  Zone(u"MOB", 0, 0);
  Zone(u"PUNCHFEST", 3000, 0);
  EPerson* a = Civilian(0, 0);
  EPerson* b = Civilian(3000, 0);
  (void)a;
  (void)b;
  EFPRiotMob& riot = Riot();
  EFPPunchFest& fest = PunchFest();
  ASSERT_EQ(Fire(riot), 1);
  ASSERT_EQ(Fire(fest), 1);
  auto* mob = Running<EFPObserverRiotMob>();
  auto* brawl = Running<EFPObserverPunchFest>();
  ASSERT_NE(mob, nullptr);
  ASSERT_NE(brawl, nullptr);
  Arrive(*mob);
  constexpr int32_t kVersion = RecordVersion::kSceneArchive;
  const std::string mobBytes = SaveObserver(*mob, kVersion);
  // The loaded observers are locals that the controller does not know, so reading and writing them
  // cannot disturb the running ones. Comparing the second save with the first covers every stored
  // field at once.
  EFPObserverRiotMob mobLoaded;
  ASSERT_TRUE(LoadObserver(mobLoaded, mobBytes, kVersion));
  EXPECT_EQ(SaveObserver(mobLoaded, kVersion), mobBytes);
  EXPECT_TRUE(mobLoaded.HasArrived());
  EXPECT_EQ(mobLoaded.GetZoneId(), mob->GetZoneId());
  EXPECT_EQ(mobLoaded.GetMemberIds(), mob->GetMemberIds());
  const std::string brawlBytes = SaveObserver(*brawl, kVersion);
  EFPObserverPunchFest brawlLoaded;
  ASSERT_TRUE(LoadObserver(brawlLoaded, brawlBytes, kVersion));
  EXPECT_EQ(SaveObserver(brawlLoaded, kVersion), brawlBytes);
  // A cut record is refused.
  EFPObserverPunchFest cut;
  // Six bytes short: the reader reaches the end in the middle of the record and has to report
  // failure rather than accept a partly filled observer.
  EXPECT_FALSE(LoadObserver(cut, brawlBytes.substr(0, brawlBytes.size() - 6), kVersion));

  // The older layout: base record, target, outbreak, two timers, the member list.
  const int32_t zone = mob->GetZoneId();
  const int32_t member = mob->GetWatchedId();
  // Builds a version 306 record field by field. The call is qualified with the base class to write
  // just the common part, since the plain call would write today's whole layout. Of the two floats
  // the second is the throw timer, which is why 12 comes back from GetTimer.
  const std::string older = Write(306, [&](BLArchive& out) {
    EXPECT_TRUE(mob->EFreeplayObserver::SerializeTo(out));
    out.WriteInt32(zone);
    out.WriteBool(true);
    out.WriteFloat(1.0f);
    out.WriteFloat(12.0f);
    fpevents::WriteIdList(out, {member});
  });
  EFPObserverRiotMob oldLoaded;
  ASSERT_TRUE(LoadObserver(oldLoaded, older, 306));
  EXPECT_EQ(oldLoaded.GetZoneId(), zone);
  EXPECT_TRUE(oldLoaded.HasStarted());
  EXPECT_FLOAT_EQ(oldLoaded.GetTimer(), 12.0f);
  EXPECT_EQ(oldLoaded.GetMemberIds(), std::vector<int32_t>{member});
}

// ---------------------------------------------------------------------------------------------
// Copies of placed templates

TEST_F(CrowdScene, PlacedCopiesAreNamedByKindShownWithoutTheHiddenFlagAndLeaveTheSourceHidden) {
  EPerson* p1 = Civilian(100, 200);
  p1->SetName(BLWString(u"p1"));
  // Two flags are set so that the mask can be checked: the copy has to keep OF_FLAG_0 and lose
  // OF_HIDDEN, while the source keeps both.
  p1->SetFlag(OF_HIDDEN | OF_FLAG_0);
  EOpenHouse* shop = House(u"shop", 100, 200);
  p1->SetOpenHouse(shop);
  p1->Hide();
  p1->mInjuryState = 1;
  p1->mLife = 400.0f;

  EVehicle* wreck = Car(u"wreck", 500, 0);
  EPerson* enclosed = Civilian(500, 0);
  enclosed->SetName(BLWString(u"Driver"));
  enclosed->mLife = 300.0f;
  // The vehicle knows its occupant by name only, written here in lower case although the person is
  // called "Driver". The copy can have an occupant only if that search ignores case.
  wreck->mEnclosedPerson = BLWString(u"driver");
  wreck->SetFlag(OF_FLAG_0);
  wreck->mSmokeLevelDuration = 0.0f;

  EObject* crate = Thing(u"crate", 900, 0);
  crate->SetFlag(OF_HIDDEN);
  crate->Hide();

  struct Case {
    EGenericObject* source;
    const char16_t* name;
    bool sourceHidden;
  };
  // A copy's name is an underscore, the source's name and an ending that depends on the kind of
  // object: "copy" for a person, "accident" for a vehicle, "debris" for another object. The wreck
  // was not hidden, so its source stays visible.
  const Case cases[] = {{p1, u"_p1copy", true}, {wreck, u"_wreckaccident", false}, {crate, u"_cratedebris", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.name).ToNarrow().GetText());
    EGenericObject* copy = fpevents::DuplicatePlacedObject(c.source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWideName(), BLWString(c.name));
    EXPECT_FALSE(copy->IsHidden());
    EXPECT_FALSE(copy->HasFlag(OF_HIDDEN)) << "flags without Hidden";
    EXPECT_EQ(copy->GetFlags(), c.source->GetFlags() & ~static_cast<uint32_t>(OF_HIDDEN));
    EXPECT_EQ(copy->GetPrototype(), c.source->GetPrototype());
    EXPECT_EQ(c.source->IsHidden(), c.sourceHidden) << "the source keeps its state";
    // A hidden source has its real place in mHiddenPosition and not in mPosition, so the expected
    // place has to be read from the field that fits its state.
    const eng::Vec3 sourceAt = c.source->IsHidden() ? eng::Vec3{c.source->mHiddenPosition.x, c.source->mHiddenPosition.y,
                                                                  c.source->mHiddenPosition.z}
                                                    : c.source->mPosition;
    EXPECT_FLOAT_EQ(copy->mPosition.x, sourceAt.x);
    EXPECT_FLOAT_EQ(copy->mPosition.y, sourceAt.y);
  }
  auto* personCopy = dynamic_cast<EPerson*>(scene->FindPersonByName("_p1copy"));
  ASSERT_NE(personCopy, nullptr);
  EXPECT_EQ(personCopy->GetOpenHouse(), shop) << "in the source's house";
  EXPECT_GT(personCopy->GetInjuryState(), 0) << "the source is injured";
  EXPECT_FLOAT_EQ(personCopy->mLife, 400.0f);

  auto* wreckCopy = dynamic_cast<EVehicle*>(scene->FindVehicleByName("_wreckaccident"));
  ASSERT_NE(wreckCopy, nullptr);
  EXPECT_FLOAT_EQ(wreckCopy->mSmokeLevelDuration, 0.01f) << "raised to at least 0.01";
  // The occupant is not placed beside the wreck but linked to the copied vehicle: hidden, injured,
  // with the vehicle's id and the life value of 300 taken over from the original person.
  auto* inside = dynamic_cast<EPerson*>(wreckCopy->FindLinkedObjectInScene());
  ASSERT_NE(inside, nullptr) << "the enclosed person is copied";
  EXPECT_EQ(inside->GetWideName(), BLWString(u"_Driverenclosedperson"));
  EXPECT_TRUE(inside->IsHidden());
  EXPECT_GT(inside->GetInjuryState(), 0);
  EXPECT_EQ(inside->GetVehicleId(), wreckCopy->GetId());
  EXPECT_FLOAT_EQ(inside->mLife, 300.0f);

  EXPECT_EQ(fpevents::DuplicatePlacedObject(nullptr), nullptr);
  EXPECT_EQ(fpevents::DuplicatePlacedObject(shop), nullptr) << "an enterable house is no placed template";
}

// ---------------------------------------------------------------------------------------------
// Plunder

TEST_F(CrowdScene, PlunderTemplatesAreHiddenAndTooFewCiviliansNearbyStartNothing) {
  TruckPrototype();
  Path("ventilationpath", -3000, 0, 3000, 0);
  EPerson* plunderer = Template(0, 0);
  Civilian(200, 0);
  Civilian(300, 0);
  Civilian(20000, 0);  // beyond 10000 units
  // Equal minimum and maximum leave the draw no choice, so the crowd has to be exactly three. Two
  // civilians are near and the third, at 20000, is too far. Loading the kind also hides the
  // template.
  EFPPlunder& kind = Plunder(3, 3);
  ASSERT_EQ(kind.GetPlunderers().size(), 1u);
  EXPECT_TRUE(plunderer->IsHidden());
  EXPECT_TRUE(plunderer->HasFlag(OF_HIDDEN));
  // Persons and vehicles are counted before and after, since the shortage has to be noticed before
  // anything is added to the scene.
  const int persons = scene->mPersons.GetCount();
  EXPECT_EQ(Fire(kind), 0) << "two free civilians for a crowd of three";
  EXPECT_EQ(scene->mPersons.GetCount(), persons) << "no copy made";
  EXPECT_EQ(scene->mVehicles.GetCount(), 0) << "no truck made";
  EXPECT_FALSE(controller->HasObserverOfType(fpcrowd::kPlunderObserverType));
}

TEST_F(CrowdScene, AMaximumBelowTheMinimumDrawsTheMinimumWithoutDividingByZero) {
  TruckPrototype();
  Path("ventilationpath", -3000, 0, 3000, 0);
  Template(0, 0);
  for (int i = 0; i < 3; ++i) Civilian(200.0f + 100.0f * static_cast<float>(i), 0);
  // The reversed pair is reported while the keys are loaded and does not stop the event: the draw
  // gives the minimum of 3, and the three civilians placed above are just enough to start it.
  EFPPlunder& kind = Plunder(3, 1);
  EXPECT_TRUE(Logged("?EFPPlunder: maxCountPlunderer below minCountPlunderer"));
  EXPECT_EQ(Fire(kind), 1);
}

TEST_F(CrowdScene, AMissingPathRemovesTruckAndPlundererAndOldObserversGo) {
  TruckPrototype();
  EPerson* plunderer = Template(0, 0);
  for (int i = 0; i < 2; ++i) Civilian(200.0f + 100.0f * static_cast<float>(i), 0);
  EFPPlunder& kind = Plunder(2, 2);
  // Two observers left from earlier runs. The trigger has to remove both, and does so even though
  // it goes on to fail for want of the path.
  controller->AddObserver(CreateFreeplayObserverForLoad(fpcrowd::kPlunderObserverType));
  controller->AddObserver(CreateFreeplayObserverForLoad(fpcrowd::kPlunderObserverType));
  // The failure comes late, when truck and plunderer already exist, so equal counts here mean that
  // both were taken out of the scene again and not that they were never made.
  const int persons = scene->mPersons.GetCount();
  EXPECT_EQ(Fire(kind), 0);
  EXPECT_FALSE(controller->HasObserverOfType(fpcrowd::kPlunderObserverType)) << "every older plunder observer";
  EXPECT_EQ(scene->mPersons.GetCount(), persons) << "the copy is taken off again";
  EXPECT_EQ(scene->mVehicles.GetCount(), 0) << "the truck is taken off again";
  EXPECT_TRUE(plunderer->IsHidden());
  EXPECT_EQ(kind.GetTruckId(), -1);
}

TEST_F(CrowdScene, ThePlunderTagsItsCrowdAndTheTruckStopsOnceNobodyTaggedIsLeft) {
  TruckPrototype();
  EPath* path = Path("VentilationPath", -3000, 500, 3000, 500);
  Template(0, 0);
  std::vector<EPerson*> crowd;
  for (int i = 0; i < 2; ++i) crowd.push_back(Civilian(200.0f + 100.0f * static_cast<float>(i), 0));
  EFPPlunder& kind = Plunder(2, 2);
  ASSERT_EQ(Fire(kind), 1);
  auto* truck = dynamic_cast<EVehicle*>(scene->FindVehicle(kind.GetTruckId()));
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->mPath, path);
  // The truck begins at the path's first point, x -3000. The path was found although its name is
  // written here with capitals.
  EXPECT_FLOAT_EQ(truck->mPosition.x, -3000.0f) << "at the path's start";
  auto* leader = dynamic_cast<EPerson*>(scene->FindPersonByName("_plunderercopy"));
  ASSERT_NE(leader, nullptr);
  EXPECT_FALSE(leader->IsHidden());
  EXPECT_EQ(leader->mEventType, kind.GetEventId());
  for (EPerson* person : crowd) {
    EXPECT_EQ(person->mEventType, kind.GetEventId());
    EXPECT_TRUE(person->HasActions()) << "walking to the plunderer";
  }
  EXPECT_TRUE(controller->HasObserverOfType(fpcrowd::kPlunderObserverType));
  controller->AnnounceEvent(kind, eng::Point(leader->mPosition), leader);
  // The tagged persons go one after another, two of the crowd and then the copied plunderer. The
  // event may end only when the last of them has left, which shows that the leader counts like the
  // rest.
  scene->RemoveActor(crowd[0]);
  kind.Update();
  EXPECT_TRUE(kind.IsActive());
  scene->RemoveActor(crowd[1]);
  kind.Update();
  EXPECT_TRUE(kind.IsActive()) << "the plunderer is still there";
  scene->RemoveActor(leader);
  // Set to false so that the check below can see the kind turn it on again when it takes the truck
  // off its path.
  truck->mPhysicsMode = false;
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).success);
  EXPECT_FALSE(truck->mPathFlag) << "it no longer follows its path";
  EXPECT_TRUE(truck->mPhysicsMode);
}

// ---------------------------------------------------------------------------------------------
// Demonstration observer

class DemonstrationScene : public CrowdMobScene {
 protected:
  // The observer creates a waiting point once the leader has arrived, so that class has to be
  // registered in addition to those of the crowd scenes.
  void SetUp() override {
    CrowdMobScene::SetUp();
    WaitingPoint::RegisterClass();
  }
  // A demonstration started at a target with its area east of it; the leader's arrival told.
  EFPObserverDemonstration* Start(bool arrive = true) {
    target = Thing(u"demotarget_1", 0, 0);
    Zone(u"demoarea_1", 600, 0);
    leader = Civilian(300, 0);
    kind = &Demonstration();
    EXPECT_EQ(Fire(*kind), 1);
    auto* observer = Running<EFPObserverDemonstration>();
    EXPECT_NE(observer, nullptr);
    if (observer != nullptr && arrive) {
      EActionInfo info;
      info.owner = leader;
      controller->GetObservers().OnActionEnd("EActionFindPath", &info);
    }
    return observer;
  }
  // The civilians around the leader, in a ring inside the attraction radius.
  std::vector<EPerson*> Crowd(int count) {
    std::vector<EPerson*> crowd;
    // The persons stand 20 units apart on one line: 25 of them reach from x 200 to 680. The last
    // is about 484 units from the leader at (300, 0), well inside the attraction radius of 1500.
    for (int i = 0; i < count; ++i) crowd.push_back(Civilian(200.0f + 20.0f * static_cast<float>(i), 300.0f));
    return crowd;
  }
  // Only the message of a finished talk is sent, with the person spoken to in slot 1. No officer
  // has to be present, and no owner is named.
  void Negotiate(const EPerson& with) {
    EActionInfo info;
    info.SetObject(1, const_cast<EPerson*>(&with));
    controller->GetObservers().OnActionEnd("EActionNegotiate", &info);
  }
  // A blow by the unit: the person's damage list names it and the person is hurt a little.
  static void Hit(EPerson& person, const EGenericObject& by) {
    // Two things make a blow of the police: the lost health and the entry in the damage list that
    // names who struck. A person hurt without such an entry counts as hit by nobody in particular.
    person.mHealth = person.mMaxHealth - 10.0f;
    persondamage::Record(person.GetId(), by.GetId());
  }
  static int32_t Ticks(float seconds) {
    // Falls back to 0.05 s when the session gives no usable tick length, which avoids a division
    // by zero. With that value 60 s make 1200 ticks; fractions are cut off.
    const float tick = GetSceneGameSession().GetTickLength();
    return static_cast<int32_t>(seconds / (tick > 0.0f ? tick : 0.05f));
  }

  EObject* target = nullptr;
  EPerson* leader = nullptr;
  EFPDemonstration* kind = nullptr;
};

TEST_F(DemonstrationScene, TheCrowdGrowsToOneBelowTheMaximumWithoutChildrenAndEveryFourthCarriesACountdown) {
  auto* observer = Start();
  ASSERT_NE(observer, nullptr);
  EXPECT_TRUE(observer->IsAttracting());
  EXPECT_GE(observer->GetWaitingPointId(), 0);
  EXPECT_NE(scene->FindWaitingPoint(observer->GetWaitingPointId()), nullptr);
  PersonPrototype child(BLWString(u"Persons"), BLWString(u"Civil Kid 01"), BLWString(u"kid.zqp"));
  child.mGender = 2;
  EPerson* kid = Person(PRT_CIVILIAN, &child, 250, 250);
  EPerson* officer = Person(PRT_SQUAD, &squadModel, 400, -300);
  std::vector<EPerson*> crowd = Crowd(25);
  EXPECT_FALSE(kind->IsActive());
  // One update fills the demonstration: the maximum is 20 with the leader, so 19 of the 25 are
  // recorded and the attraction ends. The child and the officer stand just as near but are passed
  // over.
  controller->UpdateObservers();
  EXPECT_TRUE(kind->IsActive()) << "the first who joined announced it";
  EXPECT_EQ(observer->CountRecords(), 19) << "the leader makes the twentieth";
  EXPECT_TRUE(observer->IsFull());
  EXPECT_FALSE(observer->IsAttracting());
  EXPECT_EQ(observer->FindRecord(kid->GetId()), nullptr);
  EXPECT_EQ(observer->FindRecord(officer->GetId()), nullptr);
  EXPECT_EQ(leader->GetRoleType(), PRT_GANGSTER);
  int joined = 0;
  for (EPerson* person : crowd) {
    const EFPObserverDemonstration::Record* record = observer->FindRecord(person->GetId());
    if (record == nullptr) continue;
    ++joined;
    EXPECT_EQ(person->GetObserverType(), EFPObserverDemonstration::kType);
    EXPECT_EQ(person->GetWideName(), BLWString(fpcrowd::kDemonstratorName));
    EXPECT_EQ(person->mEventType, kind->GetEventId());
    EXPECT_EQ(person->GetRoleType(), PRT_GANGSTER);
    // Inserted in the scene's order: the n-th recruit is the n-th of the crowd.
    const bool fourth = joined % 4 == 0;
    // The update counted every countdown down once (the crowd is larger than ten).
    EXPECT_EQ(record->molotovCountdown < EFPObserverDemonstration::kNever - 1, fourth) << "recruit " << joined;
    if (fourth) {
      EXPECT_GE(record->molotovCountdown, Ticks(15.0f) - 1);
      EXPECT_LE(record->molotovCountdown, Ticks(30.0f));
    }
  }
  EXPECT_EQ(joined, 19);
  EXPECT_FALSE(observer->SawPolice()) << "not full yet when the walk passed the officer";
  // The officer is noticed only while the demonstration is full, and it became full in the course
  // of the first update. It therefore takes a second one to see him.
  controller->UpdateObservers();
  EXPECT_TRUE(observer->SawPolice()) << "a squad member near a full demonstration";
  EXPECT_EQ(observer->CountRecords(), 19);
}

TEST_F(DemonstrationScene, NoMolotovFliesFromTenButFromElevenAndTheTargetIsAimedAt) {
  for (int size : {10, 11}) {
    SCOPED_TRACE(size);
    TearDown();
    SetUp();
    auto* observer = Start();
    ASSERT_NE(observer, nullptr);
    std::vector<EPerson*> crowd = Crowd(size);
    controller->UpdateObservers();
    ASSERT_EQ(observer->CountRecords(), size);
    Gather(crowd, eng::Vec3{600, 0, 0});
    for (EPerson* person : crowd) person->mAnimationName = BLString("curse");
    int thrown = 0;
    // 31 s outlast the longest countdown of 30 s, so every member due to throw gets its turn. With
    // 11 recruits those are the 4th and the 8th, which gives the two throws expected at least.
    for (int tick = 0; tick < Ticks(31.0f); ++tick) {
      controller->UpdateObservers();
      for (EPerson* person : crowd) {
        if (person->HasAction("EActionThrowMolotov")) ++thrown;
        // Clearing the actions after the count keeps one throw from being counted again in the
        // next tick and leaves the member idle, ready for its own throw.
        person->ClearActions();
      }
    }
    if (size == 10) EXPECT_EQ(thrown, 0);
    else EXPECT_GE(thrown, 2) << "the 4th and the 8th throw within their countdown";
  }
}

TEST_F(DemonstrationScene, NegotiationCalmsTheLeaderAgainstHisArrestButNotAgainstAPoliceBlow) {
  auto* observer = Start();
  ASSERT_NE(observer, nullptr);
  std::vector<EPerson*> crowd = Crowd(3);
  EPerson* officer = Person(PRT_SQUAD, &squadModel, 900, 0);
  controller->UpdateObservers();
  ASSERT_EQ(observer->CountRecords(), 3);
  // Talking to the leader calms the whole demonstration: the timer is set to the 60 s of
  // CalmDownTime. While it runs, his arrest leaves everyone unarmed and quiet.
  Negotiate(*leader);
  EXPECT_EQ(observer->GetCalmTimer(), Ticks(60.0f));
  leader->mLinked = true;
  controller->UpdateObservers();
  for (EPerson* person : crowd) {
    EXPECT_FALSE(observer->FindRecord(person->GetId())->raging) << "the arrest of a calm leader provokes nobody";
    EXPECT_EQ(person->GetRole()->GetBehaviour(), GB_CIVIL_UNARMED);
  }
  // The calm timer is still running when the blow lands on an ordinary member. All of them rage
  // nevertheless, the leader included, so the calm covers the arrest but not violence by the
  // police.
  Hit(*crowd[1], *officer);
  controller->UpdateObservers();
  for (EPerson* person : crowd) {
    EXPECT_TRUE(observer->FindRecord(person->GetId())->raging) << "a blow of the police is never calmed";
    EXPECT_EQ(person->GetRole()->GetBehaviour(), GB_FISTFIGHT);
  }
  EXPECT_EQ(leader->GetRole()->GetBehaviour(), GB_FISTFIGHT);
  EXPECT_EQ(observer->FindRecord(crowd[1]->GetId())->damageMark, 0);
}

// An officer's arrest tackles the leader with a fist fight: its blows hurt him but name nobody in
// his damage list, and the hold it puts on him counts as the leader fighting. Talked to first, the
// leader can be tackled and cuffed without a riot; untalked, the tackle starts one.
TEST_F(DemonstrationScene, AnArrestsTackleOfTheCalmedLeaderProvokesNobodyAndOfAnUncalmedOneTheRiot) {
  for (bool calmed : {true, false}) {
    SCOPED_TRACE(calmed ? "calmed" : "not calmed");
    TearDown();
    SetUp();
    auto* observer = Start();
    ASSERT_NE(observer, nullptr);
    std::vector<EPerson*> crowd = Crowd(3);
    controller->UpdateObservers();
    ASSERT_EQ(observer->CountRecords(), 3);
    // Placed 20 units from the leader, so that the fist fight can begin without a walk.
    EPerson* officer = Person(PRT_SQUAD, &squadModel, leader->mPosition.x + 20.0f, leader->mPosition.y);
    if (calmed) Negotiate(*leader);
    leader->ClearActions();
    ASSERT_NE(officer->PushAction<EActionFistFight>(APM_APPEND, leader, false, 1.0f), nullptr);
    bool held = false;
    for (int tick = 0; tick < 40; ++tick) {
      // The officer's list is advanced by hand, because this scene does not run the actions
      // itself. It comes before the observers' update, so the observer sees the blow and the hold
      // in the same tick.
      officer->GetActionList().Update();
      const EAction* head = leader->GetCurrentAction();
      // The leader's turn and half of the fight end at once here: he is left in the hold.
      while (head != nullptr && head->GetLabel() != BLString(brawl::kNopLabel)) {
        leader->GetActionList().RemoveCurrent();
        head = leader->GetCurrentAction();
      }
      held = held || head != nullptr;
      controller->UpdateObservers();
    }
    // These three checks secure the premise: the leader was held and lost health, yet his damage
    // list is empty. Only then does the comparison of the calmed run with the other one say
    // something about the tackle.
    EXPECT_TRUE(held) << "the fight holds the leader";
    EXPECT_LT(leader->mHealth, leader->mMaxHealth) << "the blows landed";
    EXPECT_EQ(persondamage::Count(leader->GetId()), 0) << "a blow of the fist names no source";
    for (EPerson* person : crowd) EXPECT_EQ(observer->FindRecord(person->GetId())->raging, !calmed);
    EXPECT_EQ(leader->GetRole()->GetBehaviour(), calmed ? GB_CIVIL_UNARMED : GB_FISTFIGHT);
  }
}

TEST_F(DemonstrationScene, AnArrestWhileCalmReleasesWhileRagingKeepsAndADeathFailsTheEventOnly) {
  auto* observer = Start();
  ASSERT_NE(observer, nullptr);
  EPath* walk = Path("walk1", 0, 2000, 2000, 2000);
  std::vector<EPerson*> crowd = Crowd(3);
  crowd[0]->SetPath(walk, true, 0.0f, false);
  crowd[0]->SetPathNameW(BLWString(u"walk1"));
  controller->UpdateObservers();
  ASSERT_EQ(observer->CountRecords(), 3);
  EXPECT_EQ(crowd[0]->mPath, nullptr) << "it left its path to demonstrate";
  EXPECT_EQ(observer->FindRecord(crowd[0]->GetId())->formerPath, walk->GetId());
  // Talking to an ordinary member starts that person's own countdown and not the timer of the
  // whole crowd, so only this one can be led away quietly.
  Negotiate(*crowd[0]);
  EXPECT_EQ(observer->FindRecord(crowd[0]->GetId())->calmCountdown, Ticks(60.0f));
  crowd[0]->mLinked = true;
  controller->UpdateObservers();
  EXPECT_EQ(observer->FindRecord(crowd[0]->GetId()), nullptr) << "arrested while calm";
  EXPECT_EQ(crowd[0]->GetRoleType(), PRT_CIVILIAN);
  EXPECT_EQ(crowd[0]->GetObserverType(), -1);
  // This member was not talked to. Its arrest has the opposite effect of the one before: the
  // record stays, and the person starts raging.
  crowd[1]->mLinked = true;
  controller->UpdateObservers();
  ASSERT_NE(observer->FindRecord(crowd[1]->GetId()), nullptr) << "arrested while demonstrating: it stays";
  EXPECT_TRUE(observer->FindRecord(crowd[1]->GetId())->raging) << "and its arrest provoked the riot";
  // A death closes the event as failed, but the observer stays, since there are still
  // demonstrators in its table to look after.
  crowd[2]->mInjuryState = 3;
  controller->UpdateObservers();
  EXPECT_FALSE(kind->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*kind).success);
  EXPECT_TRUE(controller->HasObserverOfType(EFPObserverDemonstration::kType)) << "the observer goes on";
}

TEST_F(DemonstrationScene, TheEndReleasesEveryoneToTheirPathsAndFreesTheTargetAndTheWaitingPoint) {
  auto* observer = Start();
  ASSERT_NE(observer, nullptr);
  Path("walk1", 0, 2000, 2000, 2000);
  std::vector<EPerson*> crowd = Crowd(2);
  // Only the path's name is set, not the path itself. That the person has a path again at the end
  // shows that the observer looks it up by the name it kept in the record.
  crowd[0]->SetPathNameW(BLWString(u"walk1"));
  controller->UpdateObservers();
  ASSERT_EQ(observer->CountRecords(), 2);
  const int32_t point = observer->GetWaitingPointId();
  ASSERT_TRUE(kind->GetSites()[0].inUse);
  // The loss of the target is one of the ways in which a demonstration ends. The next update has
  // to undo everything the start and the recruiting did: roles, observer fields, the sign, the
  // site's mark and the waiting point.
  scene->RemoveActor(target);
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverDemonstration::kType));
  EXPECT_FALSE(kind->GetSites()[0].inUse);
  EXPECT_EQ(scene->FindWaitingPoint(point), nullptr);
  for (EPerson* person : crowd) {
    EXPECT_EQ(person->GetRoleType(), PRT_CIVILIAN);
    EXPECT_EQ(person->GetObserverType(), -1);
  }
  EXPECT_EQ(crowd[0]->mStandardPath, BLWString(u"walk1"));
  EXPECT_NE(crowd[0]->mPath, nullptr) << "back on its former path";
  EXPECT_EQ(leader->GetRoleType(), PRT_CIVILIAN);
  EXPECT_TRUE(leader->mAttachedModel.IsEmpty()) << "the sign is lowered";
}

TEST_F(DemonstrationScene, AWithoutTheLeaderOrAnAbortedFirstWalkTheDemonstrationEndsAtOnce) {
  // The ids belong to nobody in the scene, so the observer finds no leader and is done from its
  // constructor on, before any update.
  EFPObserverDemonstration none(123456, 1, 2);
  EXPECT_TRUE(none.IsDone());
  auto* observer = Start(false);
  ASSERT_NE(observer, nullptr);
  EActionInfo info;
  info.owner = leader;
  // An aborted walk ends the demonstration, whereas the same walk reported as ended would open the
  // attraction. The observer marks itself as done first and is removed by the next update.
  controller->GetObservers().OnActionAbort("EActionFindPath", &info);
  EXPECT_TRUE(observer->IsDone());
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverDemonstration::kType));
}

TEST_F(DemonstrationScene, TheRecordRestoresTheTableAndTheWaitingPointAndTheOlderLayoutStillReads) {
  auto* observer = Start();
  ASSERT_NE(observer, nullptr);
  std::vector<EPerson*> crowd = Crowd(4);
  crowd[2]->SetPathNameW(BLWString(u"walk2"));
  controller->UpdateObservers();
  Negotiate(*crowd[1]);
  constexpr int32_t kVersion = EFPObserverDemonstration::kRecordVersion;
  const std::string bytes = SaveObserver(*observer, kVersion);
  EFPObserverDemonstration loaded;
  ASSERT_TRUE(LoadObserver(loaded, bytes, kVersion));
  EXPECT_EQ(SaveObserver(loaded, kVersion), bytes);
  EXPECT_EQ(loaded.CountRecords(), 4);
  EXPECT_EQ(loaded.GetWaitingPointId(), observer->GetWaitingPointId());
  EXPECT_EQ(loaded.FindRecord(crowd[2]->GetId())->formerPathName, BLWString(u"walk2"));
  EXPECT_EQ(loaded.FindRecord(crowd[1]->GetId())->calmCountdown, observer->FindRecord(crowd[1]->GetId())->calmCountdown);
  // The voices come back as -1: what was playing is not carried over by the record.
  for (int voice = 0; voice < EFPObserverDemonstration::kVoiceCount; ++voice)
    EXPECT_EQ(loaded.GetVoice(static_cast<EFPObserverDemonstration::Voice>(voice)), -1);
  EFPObserverDemonstration cut;
  EXPECT_FALSE(LoadObserver(cut, bytes.substr(0, bytes.size() - 6), kVersion));

  // The layout before the table: area, arrival, two timers, the members with the leader, target.
  const std::string older = Write(kVersion - 1, [&](BLArchive& out) {
    EXPECT_TRUE(observer->EFreeplayObserver::SerializeTo(out));
    out.WriteInt32(observer->GetAreaId());
    out.WriteBool(true);
    out.WriteFloat(0.5f);
    out.WriteFloat(3.0f);
    fpevents::WriteIdList(out, {leader->GetId(), crowd[0]->GetId(), crowd[3]->GetId()});
    out.WriteInt32(observer->GetTargetId());
  });
  EFPObserverDemonstration oldLoaded;
  ASSERT_TRUE(LoadObserver(oldLoaded, older, kVersion - 1));
  EXPECT_EQ(oldLoaded.CountRecords(), 2) << "the leader is no record";
  EXPECT_TRUE(oldLoaded.IsAttracting());
  EXPECT_EQ(oldLoaded.GetTargetId(), observer->GetTargetId());
  EXPECT_EQ(oldLoaded.GetWaitingPointId(), -1);
}

// ---------------------------------------------------------------------------------------------
// Plunder observer

class PlunderScene : public CrowdMobScene {
 protected:
  void SetUp() override {
    CrowdMobScene::SetUp();
    // The kind is loaded without a template or a path in the scene. These tests do not fire it but
    // build its observer by hand in Begin; the kind is there to be announced and to give the
    // event's number.
    kind = &Plunder(2, 2);
  }
  EVehicle* Truck(float x, float y) {
    EVehicle* made = Car(u"truck", x, y);
    made->SetPath(path, true, 0.0f, false);
    return made;
  }
  // An observer of the plunder with a leader at (0, 200), the truck at its stop below him.
  EFPObserverPlunder* Begin(int plunderers) {
    // The path comes first: the truck is set on it, and the observer needs it as soon as it is
    // constructed. The event is announced before the observer is made, because an observer whose
    // event is no longer active ends once the truck stands.
    path = Path("VENTILATIONpath", -3000, 0, 3000, 0);
    leader = Civilian(0, 200);
    truck = Truck(0, 100);
    crowd.clear();
    // The plunderers start at x 300, 600 and so on at y 1500, some 1400 units from the truck, so
    // none of them is at the truck before a test puts it there.
    for (int i = 0; i < plunderers; ++i) crowd.push_back(Civilian(300.0f * static_cast<float>(i + 1), 1500.0f));
    std::vector<int32_t> ids;
    for (EPerson* person : crowd) ids.push_back(person->GetId());
    controller->AnnounceEvent(*kind, eng::Point(leader->mPosition), nullptr);
    auto* observer = new EFPObserverPlunder(leader->GetId(), ids, truck->GetId(), kind->GetEventId());
    controller->AddObserver(observer);
    return observer;
  }
  bool Running() { return controller->HasObserverOfType(EFPObserverPlunder::kType); }
  // The person stands idle at the truck (or elsewhere).
  void Idle(EPerson& person, float x, float y) { Place(person, eng::Vec3{x, y, 0.0f}); }

  EFPPlunder* kind = nullptr;
  EPath* path = nullptr;
  EPerson* leader = nullptr;
  EVehicle* truck = nullptr;
  std::vector<EPerson*> crowd;
};

TEST_F(PlunderScene, WithoutTheVentilationPathTheObserverEndsAndLeavesAnIdlePathModeAlone) {
  leader = Civilian(0, 200);
  truck = Car(u"truck", 0, 100);
  auto* observer = new EFPObserverPlunder(leader->GetId(), {}, truck->GetId(), 7);
  // Without the path the observer is finished on construction, and the controller removes it at
  // the next update. The path flag, off from the start, must not be switched on in the process.
  EXPECT_TRUE(observer->IsFinished());
  controller->AddObserver(observer);
  controller->UpdateObservers();
  EXPECT_FALSE(Running());
  EXPECT_FALSE(truck->mPathFlag);
}

TEST_F(PlunderScene, TheTruckStopsAtTheNearestPointOpensAndWaitsWhileAnyoneWalksOrWaits) {
  auto* observer = Begin(1);
  // The point nearest to the leader of the lane the truck drives.
  const eng::Vec4 lane = path->GetNearestPointOnLane(leader->mPosition, true);
  EXPECT_FLOAT_EQ(observer->GetStopPoint().x, 0.0f);
  EXPECT_FLOAT_EQ(observer->GetStopPoint().y, lane.y);
  EXPECT_LT(std::fabs(lane.y), 300.0f);
  // The truck stands at y 100 and its stop lies less than 300 units from the path's middle line;
  // being within 200 units of the stop is enough to halt in the first update.
  controller->UpdateObservers();
  EXPECT_TRUE(observer->IsTruckStopped()) << "within 200 units of its stop";
  EXPECT_TRUE(truck->mPathFlag);
  ASSERT_EQ(observer->GetWalking().size(), 2u) << "the leader walks to the truck too";
  // A pending action is what counts as being on the way, so the long waits keep both persons in
  // the walking list and the truck at its stop.
  crowd[0]->PushAction<EActionWait>(APM_APPEND, 100.0f);
  leader->PushAction<EActionWait>(APM_APPEND, 100.0f);
  controller->UpdateObservers();
  EXPECT_TRUE(truck->mPathFlag) << "the truck waits for its plunderers";
  scene->RemoveActor(crowd[0]);
  scene->RemoveActor(leader);
  controller->UpdateObservers();
  EXPECT_TRUE(observer->GetWalking().empty()) << "the vanished are dropped";
  EXPECT_FALSE(truck->mPathFlag) << "nobody left: it drives on";
  EXPECT_TRUE(Running());
}

TEST_F(PlunderScene, FromTheThirdArrivalEveryoneWaitingAtTheTruckFleesWithLootAndAFarIdlerIsOnlySentOff) {
  Path("escapepath01", 0, 600, 4000, 600);
  auto* observer = Begin(3);
  controller->UpdateObservers();
  ASSERT_TRUE(observer->IsTruckStopped());
  // The leader is put far from the truck and kept busy, so he counts as walking through the whole
  // test and the arrivals come from the crowd alone.
  Place(*leader, eng::Vec3{0, 1500, 0});
  for (EPerson* person : {leader, crowd[0], crowd[1], crowd[2]}) person->PushAction<EActionWait>(APM_APPEND, 100.0f);
  for (EPerson* person : {crowd[0], crowd[1]}) Idle(*person, 50, 100);
  controller->UpdateObservers();
  EXPECT_EQ(observer->GetArrivedCount(), 2);
  EXPECT_EQ(observer->GetArrived().size(), 2u) << "two are not enough";
  EXPECT_EQ(crowd[0]->GetRoleType(), PRT_CIVILIAN);
  // Idle but nowhere near the truck. It still raises the number of arrivals to three and so sets
  // off the flight, but being too far away it gets neither loot nor the gangster's role.
  Idle(*crowd[2], 2000, 2000);  // idle far from the truck: arrived anyway
  controller->UpdateObservers();
  EXPECT_EQ(observer->GetArrivedCount(), 3);
  for (EPerson* person : {crowd[0], crowd[1]}) {
    EXPECT_EQ(person->GetRoleType(), PRT_GANGSTER) << "the earlier arrivals flee too";
    EXPECT_NE(person->GetEquipment() & static_cast<uint32_t>(EFPObserverPlunder::kLoot), 0u);
    EXPECT_EQ(person->mEventType, kind->GetEventId());
    EXPECT_EQ(person->mEscapePath, BLWString(u"escapepath01"));
  }
  EXPECT_EQ(crowd[2]->GetRoleType(), PRT_CIVILIAN) << "10 m or more away: no role change";
  EXPECT_EQ(crowd[2]->GetEquipment() & static_cast<uint32_t>(EFPObserverPlunder::kLoot), 0u);
  // The count and the list part ways here: the count stays at 3, while the two who fled have left
  // the list and only the far one remains in it.
  ASSERT_EQ(observer->GetArrived().size(), 1u);
  EXPECT_NE(crowd[2]->mPath, nullptr) << "set on the escape path";
  EXPECT_TRUE(truck->mPathFlag) << "one still waits and the leader walks";
}

TEST_F(PlunderScene, TheObserverEndsWithTheEventTheTruckOrALeaderGoneBeforeTheStop) {
  auto* observer = Begin(1);
  controller->UpdateObservers();
  ASSERT_TRUE(observer->IsTruckStopped());
  // The truck has already stopped, and from then on the end of the event also ends the observer.
  // The truck is left as it is, with its path mode on.
  kind->Finish(true, false);
  controller->UpdateObservers();
  EXPECT_FALSE(Running()) << "the event is over once the truck stands";
  EXPECT_TRUE(truck->mPathFlag) << "its path mode stays on";

  TearDown();
  SetUp();
  Begin(1);
  // Far from the stop and moving, so that the truck cannot be taken as stopped in the first
  // update. The leader's disappearance then falls into the phase before the stop, where it ends
  // the observer.
  truck->mPosition = {-2500, 0, 0};
  truck->mSpeed = 5.0f;
  scene->RemoveActor(leader);
  controller->UpdateObservers();
  EXPECT_FALSE(Running()) << "a leader gone before the stop";

  TearDown();
  SetUp();
  Begin(1);
  scene->RemoveActor(truck);
  controller->UpdateObservers();
  EXPECT_FALSE(Running()) << "the truck gone";
}

TEST_F(PlunderScene, TheRecordSavesLoadsAndSavesAgainToTheSameBytesAndFleeingCarriesTheEvent) {
  auto* observer = Begin(3);
  controller->UpdateObservers();
  Place(*leader, eng::Vec3{0, 1500, 0});
  for (EPerson* person : {leader, crowd[0], crowd[1], crowd[2]}) person->PushAction<EActionWait>(APM_APPEND, 100.0f);
  // One person has arrived when the record is written, so the saved state holds both an arrival
  // and people still walking.
  Idle(*crowd[0], 50, 100);
  controller->UpdateObservers();
  constexpr int32_t kVersion = EFPObserverPlunder::kRecordVersion;
  const std::string bytes = SaveObserver(*observer, kVersion);
  // Made with new and not as a local, because it is handed to the controller below in place of the
  // observer it was read from.
  auto* loaded = new EFPObserverPlunder();
  ASSERT_TRUE(LoadObserver(*loaded, bytes, kVersion));
  EXPECT_EQ(SaveObserver(*loaded, kVersion), bytes);
  EXPECT_EQ(loaded->GetArrived(), observer->GetArrived());
  EXPECT_EQ(loaded->GetWalking(), observer->GetWalking());
  EXPECT_TRUE(loaded->IsTruckStopped());
  EXPECT_EQ(loaded->GetEventId(), -1) << "not stored";
  controller->RemoveObserverOfType(EFPObserverPlunder::kType);
  controller->AddObserver(loaded);
  // Two more arrivals make three only if the first one came back with the record. That all three
  // then flee with the event's number shows that the loaded observer finds the event again, though
  // its id is not stored.
  for (EPerson* person : {crowd[1], crowd[2]}) Idle(*person, 60, 100);
  controller->UpdateObservers();
  for (EPerson* person : crowd) EXPECT_EQ(person->mEventType, kind->GetEventId());
  EXPECT_EQ(crowd[2]->GetRoleType(), PRT_GANGSTER);
  EFPObserverPlunder cut;
  EXPECT_FALSE(LoadObserver(cut, bytes.substr(0, bytes.size() - 3), kVersion));
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(CrowdScene, TheRecordsKeepTheRunsAndTheKeys) {
  Thing(u"demotarget_1", 0, 0);
  Zone(u"demoarea_1", 600, 0);
  Civilian(300, 0);
  EFPDemonstration& demo = Demonstration();
  ASSERT_EQ(Fire(demo), 1);
  EFPDemonstration demoLoaded;
  ASSERT_TRUE(RoundTrip(demo, demoLoaded, fpevents::kKindRecordsVersion));
  EXPECT_EQ(demoLoaded.GetDemonstrantId(), demo.GetDemonstrantId());
  EXPECT_EQ(demoLoaded.GetTargetId(), demo.GetTargetId());
  // Compared after the conversion: 40 per cent is stored and read as 0.4 and must not be divided a
  // second time on loading.
  EXPECT_FLOAT_EQ(demoLoaded.GetMolCockBurnChance(), 0.4f);

  // Values different from those in kRiotKeys, so that none of them can pass by matching an earlier
  // load. The 6 m radius comes back as 300 units, and MapType 2 selects the texts checked below.
  EFPRiotMob& riot = Loaded<EFPRiotMob>(
      "<InfectRadius value=\"6\"/><ChanceMolotovFire value=\"40\"/><MolotovPause value=\"12\"/>"
      "<MinMobSize value=\"4\"/><MaxMobSize value=\"9\"/><MapType value=\"2\"/>");
  EXPECT_EQ(riot.GetTextId(), BLWString(u"ID_FREEPLAY_EVENT_RIOT_MOB_MAP_DRILL"));
  EXPECT_EQ(riot.GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT_107"));
  EFPRiotMob riotLoaded;
  ASSERT_TRUE(RoundTrip(riot, riotLoaded, fpevents::kKindRecordsVersion));
  EXPECT_FLOAT_EQ(riotLoaded.GetInfectRadius(), 300.0f);
  EXPECT_FLOAT_EQ(riotLoaded.GetChanceMolotovFire(), 40.0f);
  EXPECT_EQ(riotLoaded.GetMolotovPause(), 12);
  EXPECT_EQ(riotLoaded.GetMinMobSize(), 4);
  EXPECT_EQ(riotLoaded.GetMaxMobSize(), 9);
  EXPECT_EQ(riotLoaded.GetMapType(), 2);

  // Gives the plunder one template to keep, so that the comparison of the two plunderer lists is
  // not between empty ones.
  Template(2000, 2000);
  EFPPlunder& plunder = Plunder(4, 6);
  EFPPlunder plunderLoaded;
  ASSERT_TRUE(RoundTrip(plunder, plunderLoaded, fpevents::kKindRecordsVersion));
  EXPECT_EQ(plunderLoaded.GetPlunderers(), plunder.GetPlunderers());
  EXPECT_EQ(plunderLoaded.GetMinCountPlunderer(), 4);
  EXPECT_EQ(plunderLoaded.GetMaxCountPlunderer(), 6);
}

TEST_F(CrowdScene, TheRosterMakesTheFourKinds) {
  for (const char* name : {"EFPDemonstration", "EFPRiotMob", "EFPPunchFest", "EFPPlunder"}) {
    // The roster is asked by the class name as text, and each object made has to answer to that
    // same name. A kind missing from the roster would come back as null.
    std::unique_ptr<EFreeplayEvent> kind = fpevents::MakeBuiltKind(name);
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_TRUE(kind->HasTypeName(name));
  }
}

}  // namespace
