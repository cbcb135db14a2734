// The one-culprit kinds on a scene built in code under the freeplay controller: the amok driver's
// car, route and driver and its ends, the saboteur's choice, explosion time and wreck count, the
// sniper's spot, gangster turn and dead-person countdown, and the three records.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/become_actions.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/events/culprit_events.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/crime_scene.h"

namespace {

// Fixture for the three one-culprit kinds: the helpers place cars, paths, zones and people in the
// scene, load a kind from XML text and trigger it. The tests then set injury, link and wreck
// fields by hand and call Update, so no game time has to pass. Place the scene objects before
// asking for a kind, because the sniper's spot list is already filled when Sniper() returns.
class CulpritScene : public fptest::CrimeScene {
 protected:
  // The base scene is built first, then the class and observer registrations are added. Several
  // tests call TearDown and SetUp again inside a loop, so both must stand being run many times
  // within one test.
  void SetUp() override {
    fptest::CrimeScene::SetUp();
    VirtualObject::RegisterClass();
    fpculprit::RegisterCulpritObservers();
  }
  // The scene goes before the prototype manager, so persons made from a prototype do not outlive
  // it. Destroy also runs after tests that never called DriverPrototype.
  void TearDown() override {
    fptest::CrimeScene::TearDown();
    PrototypeManager::Destroy();
  }
  // The amok driver's prototype, in a prototype manager of the test's own.
  void DriverPrototype() {
    // A failed ASSERT returns from this helper only; the calling test goes on, already marked as
    // failed.
    PrototypeManager* prototypes = PrototypeManager::Create();
    ASSERT_NE(prototypes->CreatePrototype(Prototype::PT_PERSON, BLWString(u"Civil"),
                                          BLWString(fpculprit::kAmokDriverPrototype)),
              nullptr);
    ASSERT_NE(prototypes->GetPrototype(BLWString(fpculprit::kAmokDriverPrototype)), nullptr);
  }
  // Type 0 is the one function type the amok driver accepts in these tests; the refusal cases pass
  // other types.
  EVehicle* CivilCar(const char16_t* name, float x, float y, int32_t type = 0) {
    EVehicle* car = Car(name, x, y);
    car->SetFunctionType(type);
    return car;
  }
  // A straight path 500 units long in x. It starts out as kForward, so finding kLoop on it later
  // proves that the event changed the type.
  EPath* ClosedPath(const char* name, float x, float y) {
    EPath* path = Path(name, x, y, x + 500, y);
    path->SetType(EPath::kForward);
    return path;
  }
  // Adds a zone that is a square of 100 by 100 units centred on the given point: x 600 gives
  // corners at 550 and 650. The sniper test relies on that centre when it expects place.x to be
  // 600.
  VirtualObject* Spot(const char16_t* name, float x, float y) {
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->SetName(BLWString(name));
    zone->mPolygon->AddPoint(x - 50.0f, y - 50.0f, 0.0f, false);
    zone->mPolygon->AddPoint(x + 50.0f, y - 50.0f, 0.0f, false);
    zone->mPolygon->AddPoint(x + 50.0f, y + 50.0f, 0.0f, false);
    zone->mPolygon->AddPoint(x - 50.0f, y + 50.0f, 0.0f, false);
    return zone;
  }
  // Puts the keys all three kinds share before the kind's own, loads them and then calls Init. The
  // text is widened character by character, so the keys must be plain ASCII.
  template <class Kind>
  Kind& Loaded(const std::string& keys) {
    Kind& kind = Own<Kind>();
    const std::string text =
        "<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>" + keys + "</k>";
    EXPECT_TRUE(kind.LoadParameters(Parse(std::u16string(text.begin(), text.end())), true));
    kind.Init();
    return kind;
  }
  // The 20 is in metres and reads back as 1000 map units, 50 to the metre. The sniper's ranges
  // below are not converted by their getters: 36 and 13 read back as they are.
  EFPAmokDrive& Amok() { return Loaded<EFPAmokDrive>("<MaxPathDistance value=\"20\"/>"); }
  // The average of 60 is what puts the drawn explosion times between 45 and 75.
  EFPSaboteur& Saboteur() {
    return Loaded<EFPSaboteur>(
        "<SaboteurTime value=\"15\"/><WaitTime value=\"20\"/><AverageTimeTillExplode value=\"60\"/>");
  }
  EFPSniper& Sniper() {
    return Loaded<EFPSniper>("<ActionRange value=\"31\"/><ShootRange value=\"36\"/><CivilsFleeRange value=\"13\"/>");
  }
  // A body lies: the dead-person countdown starts and holds the event until it reads 0; then the
  // event is lost, its observer goes and the body (`bodyId`) is deleted.
  void ExpectSniperLostThroughTheCountdown(EFPSniper& kind, int32_t bodyId) {
    // The first Update finds the body and starts the countdown, and the second shows that a
    // running countdown keeps the event alive. Setting it to 0 replaces the wait, and the next
    // Update ends the event.
    kind.Update();
    EXPECT_GT(kind.GetCountdown(), 0.0f) << "the countdown starts";
    kind.Update();
    EXPECT_TRUE(kind.IsActive());
    kind.SetCountdown(0.0f);
    kind.Update();
    EXPECT_FALSE(kind.IsActive());
    EXPECT_FALSE(controller->GetLastEnd(kind).success);
    EXPECT_FALSE(controller->HasObserverOfType(fpculprit::kSniperObserverType));
    // The body can still be found after the loss, because its removal is queued as an action on it
    // and not carried out within Update.
    auto* body = dynamic_cast<EPerson*>(scene->FindPerson(bodyId));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->HasAction("EActionDeleteOwner")) << "the body is taken off the map";
    EXPECT_EQ(kind.GetSniperId(), -1);
  }
  // Returns Trigger's result and drops the place and object it fills in. In these tests 0 means
  // refused, 1 means started but left to an observer to announce, and 2 means announced at once.
  static int32_t Fire(EFreeplayEvent& kind) {
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    return kind.Trigger(place, object, false);
  }
  // A wrecked vehicle counts towards an event through mEventType, so the tag must be that event's
  // id. Type 1 is a squad vehicle, not a civil one.
  EVehicle* Wreck(int32_t tag, float x) {
    EVehicle* wreck = Car(u"lf", x, 3000);
    wreck->SetFunctionType(1);
    wreck->SetWrecked(true);
    wreck->mEventType = tag;
    return wreck;
  }
};

// ---------------------------------------------------------------------------------------------
// Amok driver

TEST_F(CulpritScene, AmokDriveRefusesCarsOnAPathOfTheExcludedTypesAndRoutesOutOfReach) {
  // One row describes the scene before the trigger and the result expected from it; 2 is the only
  // accepted outcome.
  struct Case {
    const char* what;
    const char16_t* carName;
    int32_t type;
    bool onPath;
    float routeX;  // the amok route's start; the car stands at 0
    bool escape;
    bool prototype;
    int32_t expected;
  };
  // Letter case aside, a refused row differs from the first row in one point, so its 0 can be put
  // down to that point. "Amok" and "amok" are both accepted, so the name match ignores case. The
  // limit itself is outside the range: with the car at 0, a route at 999 is taken and one at 1000
  // is not.
  const Case cases[] = {
      {"a parked amok car", u"Amok", 0, false, 200, true, true, 2},
      {"a car of another name", u"parked", 0, false, 200, true, true, 0},
      {"an amok car on a path", u"amok", 0, true, 200, true, true, 0},
      {"a taxi", u"amok", 25, false, 200, true, true, 0},
      {"a bus", u"amok", 26, false, 200, true, true, 0},
      {"a driver car", u"amok", 27, false, 200, true, true, 0},
      {"a getaway car", u"amok", 28, false, 200, true, true, 0},
      {"a squad vehicle (not civil)", u"amok", 1, false, 200, true, true, 0},
      {"the route just inside MaxPathDistance", u"amok", 0, false, 999, true, true, 2},
      {"the route exactly MaxPathDistance away", u"amok", 0, false, 1000, true, true, 0},
      {"no escape path", u"amok", 0, false, 200, false, true, 0},
      {"no driver prototype", u"amok", 0, false, 200, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp once and will run TearDown after the last case, so
    // tearing down first keeps the calls paired. Every case gets a new scene and controller, and
    // no pointer from an earlier case may be used.
    TearDown();
    SetUp();
    if (c.prototype) DriverPrototype();
    EVehicle* car = CivilCar(c.carName, 0, 0, c.type);
    EPath* route = ClosedPath("amokdrivepath1", c.routeX, 0);
    // This path lies about 4243 units from the car, far beyond the 1000 allowed for the route, so
    // an accepted case also shows that the limit does not apply to the escape path.
    if (c.escape) Path("escapepath_far", 3000, 3000, 3500, 3000);
    if (c.onPath) car->SetPath(Path("street", 0, 100, 500, 100), true, 0.0f, false);
    EFPAmokDrive& kind = Amok();
    ASSERT_FLOAT_EQ(kind.GetMaxPathDistance(), 1000.0f) << "20 m";
    // Counted before the trigger, so that a refusal which had already created a driver would show
    // up.
    const int persons = scene->mPersons.GetCount();
    EXPECT_EQ(Fire(kind), c.expected);
    EXPECT_EQ(kind.IsActive(), c.expected == 2) << "announced at once";
    if (c.expected != 2) {
      EXPECT_EQ(kind.GetDriverId(), -1);
      EXPECT_EQ(scene->mPersons.GetCount(), persons) << "no driver made";
      EXPECT_EQ(car->mEventType, -1) << "the car is left alone";
      continue;
    }
    // The route is made a loop, the car gets one seat with the new driver and turns getaway car.
    EXPECT_EQ(route->mType, EPath::kLoop);
    EXPECT_EQ(car->mPath, route);
    EXPECT_EQ(car->GetFunctionType(), 28);
    auto* getaway = dynamic_cast<EVehicleFunctionGetawayCar*>(car->GetFunction());
    ASSERT_NE(getaway, nullptr);
    EXPECT_TRUE(getaway->mLeaveWhenStopped);
    EXPECT_EQ(car->mPassengerCapacity, 1);
    ASSERT_EQ(car->GetPassengerCount(), 1);
    auto* driver = dynamic_cast<EPerson*>(scene->FindPerson(kind.GetDriverId()));
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetVehicleId(), car->GetId());
    EXPECT_EQ(driver->GetRoleType(), PRT_GANGSTER);
    EXPECT_EQ(driver->mEscapePath, BLWString(u"escapepath_far")) << "the escape path has no distance limit";
    EXPECT_EQ(car->mEventType, kind.GetEventId());
    EXPECT_EQ(kind.GetVehicleId(), car->GetId());
    EXPECT_EQ(Fire(kind), 0) << "one amok driver at a time";
  }
}

// The event ends only once both driver and car have left the scene and no tagged person is
// injured. Whether he was caught then decides between solved and lost.
TEST_F(CulpritScene, AmokDriveIsSolvedOnlyWhenDriverAndCarAreGoneWithTheDriverCaughtAndNobodyInjured) {
  struct Case {
    const char* what;
    bool caught;
    bool removeCar;
    bool injuredTagged;
    bool ends;
    bool success;
  };
  // In the rows where ends is false the event must still be running, and the success column is not
  // looked at.
  const Case cases[] = {
      {"caught, both gone", true, true, false, true, true},
      {"never caught, both gone", false, true, false, true, false},
      {"caught, the car still there", true, false, false, false, false},
      {"caught, both gone, a tagged person injured", true, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    DriverPrototype();
    EVehicle* car = CivilCar(u"amok", 0, 0);
    ClosedPath("amokdrivepath1", 200, 0);
    Path("escapepath1", 3000, 3000, 3500, 3000);
    EFPAmokDrive& kind = Amok();
    ASSERT_EQ(Fire(kind), 2);
    auto* driver = dynamic_cast<EPerson*>(scene->FindPerson(kind.GetDriverId()));
    ASSERT_NE(driver, nullptr);
    // He is taken out of his seat so that driver and car can leave the scene separately, as the
    // third case needs.
    car->RemovePassenger(driver);
    if (c.caught) {
      // Being linked is what Update reads as caught. It has to run while he is still in the scene,
      // because the event must remember the capture after he has been removed.
      driver->mLinked = true;
      kind.Update();
      EXPECT_TRUE(kind.IsDriverCaught());
    }
    if (c.injuredTagged) {
      EPerson* victim = Civilian(900, 900);
      victim->mInjuryState = 1;
      victim->mEventType = kind.GetEventId();
    }
    scene->RemoveActor(driver);
    if (c.removeCar) scene->RemoveActor(car);
    kind.Update();
    EXPECT_EQ(kind.IsActive(), !c.ends);
    if (c.ends) {
      EXPECT_EQ(controller->GetLastEnd(kind).success, c.success);
      // Ending the event clears the driver id and the caught mark, so that a later run does not
      // inherit an old capture.
      EXPECT_EQ(kind.GetDriverId(), -1);
      EXPECT_FALSE(kind.IsDriverCaught());
    }
  }
}

// Injury state 3 is dead. Unlike the driver who is taken away, a dead one ends the event while his
// car is still in the scene: once the countdown reads 0 it is lost, the body is queued for
// deletion and both ids go back to -1.
TEST_F(CulpritScene, ADeadAmokDriverLeftLyingLosesAfterTheCountdown) {
  DriverPrototype();
  EVehicle* car = CivilCar(u"amok", 0, 0);
  ClosedPath("amokdrivepath1", 200, 0);
  Path("escapepath1", 3000, 3000, 3500, 3000);
  EFPAmokDrive& kind = Amok();
  ASSERT_EQ(Fire(kind), 2);
  auto* driver = dynamic_cast<EPerson*>(scene->FindPerson(kind.GetDriverId()));
  ASSERT_NE(driver, nullptr);
  car->RemovePassenger(driver);
  driver->mInjuryState = 3;
  kind.Update();
  EXPECT_GT(kind.GetCountdown(), 0.0f);
  EXPECT_TRUE(kind.IsActive());
  kind.SetCountdown(0.0f);
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  EXPECT_TRUE(driver->HasAction("EActionDeleteOwner"));
  EXPECT_EQ(kind.GetDriverId(), -1);
  EXPECT_EQ(kind.GetVehicleId(), -1);
}

TEST_F(CulpritScene, AmokDriveNeedsItsMaxPathDistanceKey) {
  // Own is used directly because Loaded expects loading to succeed. The keys given here are the
  // shared ones, so the missing distance is what makes LoadParameters return false.
  EFPAmokDrive& kind = Own<EFPAmokDrive>();
  EXPECT_FALSE(kind.LoadParameters(
      Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/></k>"), true));
  EXPECT_FLOAT_EQ(kind.GetMaxPathDistance(), 1000.0f) << "the constructor value stands";
}

// ---------------------------------------------------------------------------------------------
// Saboteur

TEST_F(CulpritScene, TheSaboteursExplosionTimeLiesWithinAQuarterOfTheAverage) {
  // A quarter of 60 is 15, so the draws must lie from 45 up to, but not including, 75.
  EFPSaboteur& kind = Saboteur();
  float lowest = 1e9f, highest = -1e9f;
  // A fixed seed makes the draws repeatable. If they spread evenly over the 30 units, about 133 of
  // the 4000 fall within one unit of either end, enough for the two checks after the loop.
  BLSeedRand15(7);
  for (int i = 0; i < 4000; ++i) {
    const float t = kind.DrawExplosionTime();
    ASSERT_GE(t, 45.0f);
    ASSERT_LT(t, 75.0f);
    lowest = std::min(lowest, t);
    highest = std::max(highest, t);
  }
  EXPECT_LT(lowest, 46.0f) << "the draw reaches the bottom of the range";
  EXPECT_GT(highest, 74.0f) << "and its top";
}

TEST_F(CulpritScene, TheSaboteurIsAManOfTheCivilianModelsWhoStartsHiddenUnderItsObserver) {
  struct Case {
    const char* what;
    bool gangsterModel;
    int32_t gender;
    bool inVehicle;
    int32_t expected;
  };
  // Only the first row qualifies; the others change the model, the gender (0 is a man, 1 a woman)
  // or the vehicle.
  const Case cases[] = {
      {"a civilian man", false, 0, false, 1},
      {"a civilian woman", false, 1, false, 0},
      {"a gangster model", true, 0, false, 0},
      {"a man in a vehicle", false, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    PersonPrototype model(BLWString(u"Civil"), BLWString(c.gangsterModel ? u"Gangster 02" : u"Civil Man 01"),
                          BLWString(u"model.zqp"));
    model.mName = BLWString(c.gangsterModel ? u"Gangster 02" : u"Civil Man 01");
    model.mGender = c.gender;
    EPerson* person = Person(PRT_CIVILIAN, &model, 100, 0);
    // A vehicle id other than the unset one is enough to count as riding; the test creates no
    // vehicle 77.
    if (c.inVehicle) person->mVehicleId = 77;
    EFPSaboteur& kind = Saboteur();
    EXPECT_EQ(Fire(kind), c.expected);
    EXPECT_EQ(controller->HasObserverOfType(fpculprit::kSaboteurObserverType), c.expected == 1);
    EXPECT_FALSE(kind.IsActive()) << "the observer announces it";
    if (c.expected == 1) {
      EXPECT_EQ(kind.GetSaboteurId(), person->GetId());
      ASSERT_NE(person->GetRole(), nullptr);
      EXPECT_TRUE(person->GetRole()->IsEscaping()) << "role state 1";
      EXPECT_EQ(person->GetRole()->GetBehaviour(), 2) << "he stands still for his observer's work";
      EXPECT_TRUE(person->mKeepPlace);
      EXPECT_EQ(person->mEventType, kind.GetEventId());
      EXPECT_GE(kind.GetEventId(), 0);
      EXPECT_EQ(Fire(kind), 0) << "one saboteur at a time";
    }
    // The prototype is a local of this loop pass, while the person stays in the scene until the
    // next TearDown. Without clearing the pointer he would be left pointing at a destroyed object.
    person->mPrototype = nullptr;
  }
}

// Three wrecks are the limit. With two the event and its observer carry on; with the third the
// event is lost, the observer goes and the saboteur is sent off along an escape path.
TEST_F(CulpritScene, ThreeTaggedWrecksMakeTheSaboteurFleeAndLoseTwoDoNot) {
  for (const int wrecks : {2, 3}) {
    SCOPED_TRACE(wrecks);
    TearDown();
    SetUp();
    EPerson* saboteur = Civilian(100, 0);
    // It starts 100 units from the saboteur, the other more than 4000 away, so the path he is
    // given shows that distance decides.
    Path("escapepath_near", 200, 0, 600, 0);
    Path("escapepath_far", 3000, 3000, 3500, 3000);
    EFPSaboteur& kind = Saboteur();
    ASSERT_EQ(Fire(kind), 1);
    // The test announces the event itself, in place of the observer, since the trigger alone
    // leaves it inactive.
    controller->AnnounceEvent(kind, eng::Point(saboteur->mPosition), saboteur);
    ASSERT_TRUE(kind.IsActive());
    for (int i = 0; i < wrecks; ++i) Wreck(kind.GetEventId(), 100.0f * static_cast<float>(i));
    kind.Update();
    if (wrecks == 2) {
      EXPECT_TRUE(kind.IsActive());
      EXPECT_TRUE(controller->HasObserverOfType(fpculprit::kSaboteurObserverType));
      continue;
    }
    EXPECT_FALSE(kind.IsActive());
    EXPECT_FALSE(controller->GetLastEnd(kind).success);
    EXPECT_FALSE(controller->HasObserverOfType(fpculprit::kSaboteurObserverType));
    ASSERT_NE(saboteur->mPath, nullptr);
    EXPECT_EQ(saboteur->mPath->GetWideName(), BLWString(u"escapepath_near")) << "the nearest escape path";
    EXPECT_EQ(kind.GetSaboteurId(), -1);
  }
}

// Taken away, he leaves the event running until the last tagged wreck is gone, and then it is
// solved. Dead, he loses it in a single Update, without the countdown the other two kinds use and
// although the wreck is still there.
TEST_F(CulpritScene, TheSaboteurGoneWithNoWreckLeftSolvesADeadOneLoses) {
  for (const bool dies : {false, true}) {
    SCOPED_TRACE(dies ? "dead" : "taken away");
    TearDown();
    SetUp();
    EPerson* saboteur = Civilian(100, 0);
    EFPSaboteur& kind = Saboteur();
    ASSERT_EQ(Fire(kind), 1);
    controller->AnnounceEvent(kind, eng::Point(saboteur->mPosition), saboteur);
    EVehicle* wreck = Wreck(kind.GetEventId(), 0);
    if (dies) {
      saboteur->mInjuryState = 3;
    } else {
      scene->RemoveActor(saboteur);
      kind.Update();
      EXPECT_TRUE(kind.IsActive()) << "a tagged wreck is still there";
      scene->RemoveActor(wreck);
    }
    kind.Update();
    EXPECT_FALSE(kind.IsActive());
    EXPECT_EQ(controller->GetLastEnd(kind).success, !dies);
  }
}

// ---------------------------------------------------------------------------------------------
// Sniper

TEST_F(CulpritScene, TheSniperIsAGangsterModelCivilianSentToTheNearestSpot) {
  // Seen from the gangster at 200, the tower is nearest at 50 units but has the wrong name;
  // Sniper2 is 400 away and sniper1 1800. So 600 is the expected place, and the capital S shows
  // that case does not matter.
  Spot(u"sniper1", 2000, 0);
  Spot(u"Sniper2", 600, 0);
  Spot(u"tower", 150, 0);
  EPerson* civilian = Civilian(100, 0);
  EPerson* gangster = Person(PRT_CIVILIAN, &gangsterModel, 200, 0);
  EFPSniper& kind = Sniper();
  ASSERT_EQ(kind.GetSniperSpots().size(), 2u) << "only the spots named sniper...";
  // Trigger is called directly here because Fire would throw away the place that is checked below.
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(kind.Trigger(place, object, false), 1);
  EXPECT_EQ(kind.GetSniperId(), gangster->GetId());
  EXPECT_FLOAT_EQ(place.x, 600.0f) << "the nearest sniper spot";
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->HasObserverOfType(fpculprit::kSniperObserverType));
  EXPECT_TRUE(gangster->HasAction(EActionBecomeGangster::kClassName));
  // HasAction shows only that the action is queued, so the loop reads the behaviour from the
  // action itself. With several such actions the last one would decide.
  bool behaviour11 = false;
  for (int i = 0; i < gangster->GetActionList().GetCount(); ++i) {
    if (auto* become = dynamic_cast<EActionBecomeGangster*>(gangster->GetActionList().GetAt(i)))
      behaviour11 = become->GetBehaviour() == 11;
  }
  EXPECT_TRUE(behaviour11) << "behaviour 11 appended";
  EXPECT_FALSE(civilian->HasActions()) << "a civilian model never becomes the sniper";
  EXPECT_EQ(Fire(kind), 0) << "one sniper at a time";
}

TEST_F(CulpritScene, WithoutASpotOrAGangsterModelTheSniperNeverStarts) {
  // Each pass leaves out one of the two needs: first a gangster model without a spot, then a spot
  // with only a civilian model.
  for (const bool spot : {false, true}) {
    TearDown();
    SetUp();
    if (spot) Spot(u"sniper1", 600, 0);
    if (spot) Civilian(100, 0);
    else Person(PRT_CIVILIAN, &gangsterModel, 200, 0);
    EFPSniper& kind = Sniper();
    EXPECT_EQ(Fire(kind), 0) << (spot ? "no gangster model" : "no spot");
    EXPECT_EQ(kind.GetSniperId(), -1);
  }
}

// The sniper stays alive here; a dead bystander tagged with the event's id is what starts the
// countdown.
TEST_F(CulpritScene, TaggedDeadLyingThroughTheCountdownLoseTheSniperRemoveObserverAndPersons) {
  Spot(u"sniper1", 600, 0);
  EPerson* sniper = Person(PRT_CIVILIAN, &gangsterModel, 200, 0);
  EFPSniper& kind = Sniper();
  ASSERT_EQ(Fire(kind), 1);
  controller->AnnounceEvent(kind, eng::Point(sniper->mPosition), sniper);
  ASSERT_TRUE(kind.IsActive());
  EPerson* dead = Civilian(700, 0);
  dead->mInjuryState = 3;
  dead->mEventType = kind.GetEventId();
  ExpectSniperLostThroughTheCountdown(kind, dead->GetId());
}

// A sharp shooter's aimed shot kills: the sniper carries no tag of his event, yet lying dead he
// counts as its dead person. Before, his body kept the event running for good.
TEST_F(CulpritScene, TheSniperShotDeadLiesThroughTheCountdownLosesAndHisBodyIsRemoved) {
  Spot(u"sniper1", 600, 0);
  EPerson* sniper = Person(PRT_CIVILIAN, &gangsterModel, 200, 0);
  EFPSniper& kind = Sniper();
  ASSERT_EQ(Fire(kind), 1);
  controller->AnnounceEvent(kind, eng::Point(sniper->mPosition), sniper);
  ASSERT_TRUE(kind.IsActive());
  const int32_t sniperId = sniper->GetId();
  // A negative countdown means that none is running. Checking it first makes sure that the one the
  // helper sees was started by his death.
  kind.Update();
  EXPECT_LT(kind.GetCountdown(), 0.0f) << "a living sniper starts no countdown";
  // The trigger queued the become-gangster action on him; clearing it leaves the body with no
  // actions before the event adds the one that deletes it.
  sniper->ClearActions();
  sniper->mInjuryState = 3;
  ExpectSniperLostThroughTheCountdown(kind, sniperId);
}

// The sniper's absence alone is not enough: a tagged person in injury state 1 holds the event
// open, and setting the state to 0 stands for his treatment.
TEST_F(CulpritScene, TheSniperTakenAwayWithNobodyInjuredSolves) {
  Spot(u"sniper1", 600, 0);
  EPerson* sniper = Person(PRT_CIVILIAN, &gangsterModel, 200, 0);
  EFPSniper& kind = Sniper();
  ASSERT_EQ(Fire(kind), 1);
  controller->AnnounceEvent(kind, eng::Point(sniper->mPosition), sniper);
  EPerson* wounded = Civilian(700, 0);
  wounded->mInjuryState = 1;
  wounded->mEventType = kind.GetEventId();
  scene->RemoveActor(sniper);
  kind.Update();
  EXPECT_TRUE(kind.IsActive()) << "a wounded person of the event waits for treatment";
  wounded->mInjuryState = 0;
  kind.Update();
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).success);
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(CulpritScene, TheRecordsKeepTheCulpritsAndTheKeys) {
  // Each kind is triggered before its round trip, so that real ids are saved and not the -1 of an
  // idle event.
  DriverPrototype();
  CivilCar(u"amok", 0, 0);
  ClosedPath("amokdrivepath1", 200, 0);
  Path("escapepath1", 3000, 3000, 3500, 3000);
  EFPAmokDrive& amok = Amok();
  ASSERT_EQ(Fire(amok), 2);
  // Default constructed and never triggered, so the ids compared below can have come only from the
  // record.
  EFPAmokDrive amokLoaded;
  ASSERT_TRUE(RoundTrip(amok, amokLoaded, fpevents::kKindRecordsVersion));
  EXPECT_EQ(amokLoaded.GetDriverId(), amok.GetDriverId());
  EXPECT_EQ(amokLoaded.GetVehicleId(), amok.GetVehicleId());
  EXPECT_FLOAT_EQ(amokLoaded.GetMaxPathDistance(), 1000.0f);

  Civilian(100, 0);
  EFPSaboteur& saboteur = Saboteur();
  ASSERT_EQ(Fire(saboteur), 1);
  EFPSaboteur saboteurLoaded;
  ASSERT_TRUE(RoundTrip(saboteur, saboteurLoaded, fpevents::kKindRecordsVersion));
  EXPECT_EQ(saboteurLoaded.GetSaboteurId(), saboteur.GetSaboteurId());
  EXPECT_FLOAT_EQ(saboteurLoaded.GetAverageTimeTillExplode(), 60.0f);

  VirtualObject* kept = Spot(u"sniper1", 600, 0);
  VirtualObject* dropped = Spot(u"sniper2", 900, 0);
  Person(PRT_CIVILIAN, &gangsterModel, 200, 0);
  EFPSniper& sniper = Sniper();
  ASSERT_EQ(Fire(sniper), 1);
  // Removed after Sniper() listed both spots, so the kind still holds an id the scene no longer
  // knows. The chosen spot, 400 units from the gangster against 700 for this one, stays.
  scene->RemoveActor(dropped);
  EFPSniper sniperLoaded;
  ASSERT_TRUE(RoundTrip(sniper, sniperLoaded, fpevents::kKindRecordsVersion));
  EXPECT_EQ(sniperLoaded.GetSniperId(), sniper.GetSniperId());
  ASSERT_EQ(sniperLoaded.GetSniperSpots().size(), 1u) << "a spot the scene no longer has is dropped";
  EXPECT_EQ(sniperLoaded.GetSniperSpots()[0], kept->GetId());
  EXPECT_FLOAT_EQ(sniperLoaded.GetShootRange(), 36.0f);
  EXPECT_FLOAT_EQ(sniperLoaded.GetCivilsFleeRange(), 13.0f);
}

}  // namespace
