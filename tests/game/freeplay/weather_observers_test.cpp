// The weather and area observers on scenes built in code under the freeplay controller: the hail
// storm's damage over its ten seconds, its car filter and its hold on the weather's special state;
// the smog's stages; the flu's spread by identifier; the swine flu's tested list and houses; the
// radioactive cloud's end and its cap on its victims' health; the blackout's crashes at a dark
// crossing; and every record saved, loaded and saved again to the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/move_action.h"
#include "game/actors/trigger.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/epidemic_events.h"
#include "game/freeplay/events/epidemic_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/open_house.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/weather_event_scene.h"

namespace {

// Both states last exactly 60 s, since minimum and maximum agree, and each leads only to the
// other. The special state that the storm and the smog claim is not listed here, so when its name
// is the current one, an observer put it there and not the climate's own course.
constexpr const char16_t* kObserverClimate =
    u"<climate initial=\"clear\">"
    u" <weather name=\"clear\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <transition state=\"Heavy Rain\"/></weather>"
    u" <weather name=\"Heavy Rain\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <rain intensity=\"1\"/><transition state=\"clear\"/></weather>"
    u"</climate>";
// Minimum and maximum are equal, so these keys leave no random count. The storms in the tests take
// their numbers of persons and cars from the observer's constructor instead.
constexpr const char16_t* kHailKeys =
    u"<MinVictims value=\"1\"/><MaxVictims value=\"1\"/><MinDamagedVehicles value=\"1\"/>"
    u"<MaxDamagedVehicles value=\"1\"/>";
constexpr const char16_t* kFluKeys =
    u"<NumPersonsInfectedOnStart value=\"4\"/><InfectionRadius value=\"5\"/><InfectionChance value=\"30\"/>"
    u"<LifeDrain value=\"2\"/>";
constexpr const char16_t* kSwineKeys =
    u"<InfectionRadius value=\"5\"/><InfectionChance value=\"30\"/><MapType value=\"0\"/>";
constexpr const char16_t* kSmogKeys =
    u"<RedComponent value=\"190\"/><GreenComponent value=\"170\"/><BlueComponent value=\"120\"/>"
    u"<FogIntensity value=\"0.8\"/><FogFadeInOutTime value=\"1\"/><FogDuration value=\"4\"/>"
    u"<MaxInjured value=\"2\"/><MaxInjuredInHouse value=\"3\"/><MapType value=\"0\"/>";

// Gives the tests a scene in which observers are put straight into the controller and driven by
// hand. The helpers place actors and enter them in the scene's grid and in the route finder, Tick
// then runs the observers, and the tests read the result from the actors, the controller and the
// weather. Time passes for an observer only through these updates, so the tests count seconds as
// ticks. Bytes and Load write and read single records through files.
class WeatherObservers : public fptest::WeatherEventScene {
 protected:
  WeatherObservers() : WeatherEventScene(kObserverClimate, "zun-fpweatherobs") {}
  void SetUp() override {
    Trigger::RegisterClass();
    fptest::WeatherEventScene::SetUp();
    // The controller is used here, so this has to come after the base SetUp. The blackout tests
    // count the markers that wait in this queue.
    controller->GetDestructionMarkers().SetAccepting(true);
    fpevents::RegisterEpidemicObservers();
    fpevents::RegisterTrafficObservers();
  }
  // Builds a box 40 wide and deep and 180 high from the actor's position, so the position must be
  // set first; an actor moved afterwards would keep its old box. The actor is taken out of the
  // grid before it is added, so it is not entered there twice if the scene had already put it in.
  void Grid(EGenericObject& actor) {
    const eng::Vec3 p = actor.mPosition;
    actor.SetBox({p.x - 20.0f, p.y - 20.0f, p.z}, {p.x + 20.0f, p.y + 20.0f, p.z + 180.0f});
    scene->mGrid.RemoveObject(&actor, true);
    scene->mGrid.AddObject(&actor);
    finder->AddObject(&actor);
  }
  EPerson* AddPerson(float x, float y) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetRole(PRT_CIVILIAN, true);
    person->SetPosition(x, y, 0.0f);
    Grid(*person);
    return person;
  }
  EVehicle* AddCar(float x, float y) {
    auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    car->SetPosition(x, y, 0.0f);
    car->SetFunctionType(0);  // a civil car
    Grid(*car);
    return car;
  }
  // Runs the observers' updates and nothing else of the game. Cars with a move order therefore
  // stay where the test put them, and an object's own contamination has to be called separately.
  void Tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) controller->UpdateObservers();
  }
  // Rounds to the nearest whole tick. With a tick of 0.1 s, for example, 4.5 s gives 45 ticks even
  // if the float division yields 44.99999; the cast alone would cut that to 44.
  int TicksFor(float seconds) const {
    return static_cast<int>(seconds / GetSceneGameSession().GetTickLength() + 0.5f);
  }
  // The bytes of the record as written at the current scene archive version.
  std::string Bytes(ESerializable& record, const char* name) {
    const std::string file = File(name);
    {
      // The inner block ends the archive's life before the file is read back. The checks are
      // EXPECT and not ASSERT because GoogleTest's ASSERT macros return without a value, which
      // does not compile in a function returning a string.
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
      out.SetVersion(RecordVersion::kSceneArchive);
      EXPECT_TRUE(record.SerializeTo(out));
      EXPECT_TRUE(out.Close());
    }
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The version must be the one the file was written at, because a record's fields can depend on
  // it; the default matches what Bytes writes. False means that the file did not open or that the
  // record refused its content.
  bool Load(ESerializable& record, const char* name, uint32_t version = RecordVersion::kSceneArchive) {
    BLArchive in;
    if (!in.OpenRead(File(name).c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    return record.SerializeFrom(in);
  }
  // Marks the event active by hand, without waiting for the controller to start it. The storms
  // carry this event's identifier and stamp it on what they damage. Returns null if the event
  // could not be added, so each caller checks it first.
  EFPHail* Hail() {
    auto* hail = Add<EFPHail>(kHailKeys);
    if (hail != nullptr) hail->MarkActive();
    return hail;
  }
};

// ---------------------------------------------------------------------------------------------
// Hail storm

// Two persons and no car: the persons fall about 5 s apart; the next car time stays at the end;
// what could not be done during the storm is tried once more at its end.
TEST_F(WeatherObservers, HailSpreadsItsDamageOverTenSecondsAndDoesTheRestAtItsEnd) {
  EFPHail* hail = Hail();
  ASSERT_NE(hail, nullptr);
  EPerson* first = AddPerson(100, 0);
  // Two persons over ten seconds make one every 5 s. The checks sit on both sides of that moment:
  // at 4.5 s nobody has fallen, at 5.5 s the first has.
  auto* storm = new EFPObserverHail(2, 0, eng::Vec3{0, 0, 0}, hail->GetEventId());
  controller->AddObserver(storm);
  EXPECT_FLOAT_EQ(storm->GetNextCarTime(), storm->GetEndTime()) << "no car: the car time is the end";
  Tick(TicksFor(4.5f));
  EXPECT_EQ(first->GetInjuryState(), 0) << "the first person falls after about five seconds";
  Tick(TicksFor(1.0f));
  EXPECT_GT(first->GetInjuryState(), 0);
  EXPECT_EQ(storm->GetPersonsLeft(), 1);
  EXPECT_FLOAT_EQ(storm->GetNextCarTime(), storm->GetEndTime()) << "never moved with no car";
  // Nobody to hurt until the very end: the second person and a car come then.
  Tick(TicksFor(4.4f));
  // 4.5 + 1.0 + 4.4 s have passed, which is 9.9 s and just short of the storm's end. The only
  // person in the scene is already hurt, so one victim is still owed.
  ASSERT_TRUE(controller->HasObserverOfType(EFPObserverHail::kType));
  EXPECT_EQ(storm->GetPersonsLeft(), 1);
  EPerson* late = AddPerson(200, 0);
  // Carries the storm from 9.9 s to 10.9 s and so over its end, where the person added a moment
  // ago takes the place of the one still owed.
  Tick(TicksFor(1.0f));
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverHail::kType));
  EXPECT_GT(late->GetInjuryState(), 0) << "the rest is done at the storm's end";
  EXPECT_EQ(late->mEventType, hail->GetEventId());
  EXPECT_FALSE(weather->IsSpecialStateHeld()) << "the storm gives the weather back";
}

// The storm breaks the chosen car down (smoking), it does not make a wreck of it.
TEST_F(WeatherObservers, HailBreaksDownOnlyParkedCivilCarsOutOfViewInTheArea) {
  EFPHail* hail = Hail();
  ASSERT_NE(hail, nullptr);
  fptest::PixelScreen screen;
  // The storm looks for cars out of view, so it needs a screen to judge that by. The screen is a
  // local object, so the pointer is set back to null before the test returns.
  SetSceneApplication(&screen);
  struct Row {
    const char* what;
    void (*prepare)(EVehicle&);
    float x, y;
    bool brokenDown;
  };
  // Every row but the last breaks one condition, and the last breaks none, which shows that the
  // storm does find a car when one qualifies. Most cars stand in a column at x = 2000, 100 apart,
  // so their boxes of 40 do not overlap. The lambdas capture nothing, which lets them convert to
  // the plain function pointer in Row.
  const Row rows[] = {
      {"player unit", [](EVehicle& car) { car.mControllable = true; }, 2000, 2000, false},
      {"wreck", [](EVehicle& car) { car.mWreck = true; }, 2000, 2100, false},
      {"attached", [](EVehicle& car) { car.mAttachedToID = 4711; }, 2000, 2200, false},
      {"hidden", [](EVehicle& car) { car.mFlags |= OF_HIDDEN; }, 2000, 2300, false},
      {"passengers", [](EVehicle& car) { car.mPassengers.push_back(4712); }, 2000, 2400, false},
      {"terrain class 5", [](EVehicle& car) { car.mTerrainClass = 5; }, 2000, 2500, false},
      {"terrain class 6", [](EVehicle& car) { car.mTerrainClass = 6; }, 2000, 2600, false},
      {"train", [](EVehicle& car) { car.SetName(u"TrainWagon"); }, 2000, 2700, false},
      {"another event", [](EVehicle& car) { car.mEventType = 77; }, 2000, 2800, false},
      {"outside the area", [](EVehicle&) {}, 6000, 6000, false},
      {"on screen", [](EVehicle&) {}, 500, 250, false},
      {"parked out of view", [](EVehicle&) {}, 2000, 3000, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EVehicle* car = AddCar(row.x, row.y);
    row.prepare(*car);
    // No persons and one car are asked for. Cars of earlier rows are not removed, but they were
    // refused for reasons that still hold, so the new car is the only possible choice.
    controller->AddObserver(new EFPObserverHail(0, 1, eng::Vec3{0, 0, 0}, hail->GetEventId()));
    Tick(TicksFor(10.5f));
    ASSERT_FALSE(controller->HasObserverOfType(EFPObserverHail::kType));
    // Both signs must be there together: fire alone, or the event's identifier alone, counts as
    // not broken down.
    EXPECT_EQ(car->IsShowingFire() && car->mEventType == hail->GetEventId(), row.brokenDown);
    if (row.brokenDown) {
      EXPECT_FALSE(car->IsWrecked());
    }
  }
  EXPECT_TRUE(hail->IsActive());
  SetSceneApplication(nullptr);
}

// A second storm that finds the special state taken logs, leaves the weather alone and does not
// end the first storm's weather at its own end.
TEST_F(WeatherObservers, ASecondClaimOfTheSpecialStateLogsAndLeavesTheFirstHolderAlone) {
  EFPHail* hail = Hail();
  ASSERT_NE(hail, nullptr);
  auto* first = new EFPObserverHail(0, 0, eng::Vec3{0, 0, 0}, hail->GetEventId());
  controller->AddObserver(first);
  ASSERT_TRUE(first->HoldsWeather());
  ASSERT_TRUE(weather->IsSpecialStateHeld());
  EXPECT_EQ(weather->GetCurrentStateName(), BLWString(EWeatherManager::kSpecialStateName));
  Tick(TicksFor(5.0f));
  // The state is claimed in the constructor, so the message appears before any update. This storm
  // is never given to the controller; the test updates it by hand and must delete it itself, as it
  // does with the smog below.
  auto* second = new EFPObserverHail(0, 0, eng::Vec3{0, 0, 0}, hail->GetEventId());
  EXPECT_TRUE(console.Printed("!EFPObserverHail: special weather state already used!"));
  EXPECT_FALSE(second->HoldsWeather());
  auto* smog = new EFPObserverSmog(1.0f, 1.0f, 0.5f, 10, 20, 30, false);
  EXPECT_TRUE(console.Printed("!EFPObserverSmog: special weather state already used!"));
  EXPECT_FALSE(smog->HoldsWeather());
  delete smog;
  // The second storm ends at once; the weather stays the first storm's.
  second->Update();
  // 11 s take the second storm past its own ten. The controller is not ticked meanwhile, so the
  // first storm stays at 5 s and still holds the weather when this loop ends.
  for (int i = 0; i < TicksFor(11.0f); ++i) second->Update();
  EXPECT_TRUE(weather->IsSpecialStateHeld()) << "the second storm's end leaves the first one's weather";
  delete second;
  // Brings the first storm from 5 s to 11 s, past its end.
  Tick(TicksFor(6.0f));
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverHail::kType));
  EXPECT_FALSE(weather->IsSpecialStateHeld()) << "the holder gives it back";
}

// ---------------------------------------------------------------------------------------------
// Smog

TEST_F(WeatherObservers, SmogFadesInHasItsFullSmogAndFadesOut) {
  auto* event = Add<EFPSmog>(kSmogKeys);
  ASSERT_NE(event, nullptr);
  for (int i = 0; i < 6; ++i) AddPerson(150.0f * static_cast<float>(i), 300.0f);
  // The stages are 1 s of fade, 4 s of full smog and 1 s of fade, so the borders lie at 1, 5 and 6
  // s. The ticks below stop at 0.8, 1.2, 4.7, 5.2 and 6.4 s, close to each border on either side.
  auto* smog = new EFPObserverSmog(1.0f, 4.0f, 0.8f, 190, 170, 120, true);
  controller->AddObserver(smog);
  ASSERT_TRUE(smog->HoldsWeather());
  EXPECT_EQ(weather->GetCurrentStateName(), BLWString(EWeatherManager::kSpecialStateName));
  Tick(TicksFor(0.8f));
  EXPECT_FALSE(event->IsActive()) << "nothing happens while the fog comes";
  Tick(TicksFor(0.4f));
  EXPECT_TRUE(event->IsActive()) << "announced once the smog is full";
  const int32_t first = controller->CountContaminatedPersons(event->GetEventId());
  EXPECT_GT(first, 0) << "the first persons cough";
  // The person switch adds a cougher every 5 to 7 seconds up to the maximum: none in the 4 s.
  Tick(TicksFor(3.5f));
  EXPECT_TRUE(weather->IsSpecialStateHeld());
  Tick(TicksFor(0.5f));
  // The hold ends when the fade out begins, at 5 s, while the observer itself lives on until 6 s.
  EXPECT_FALSE(weather->IsSpecialStateHeld()) << "the fog fades after the full smog";
  EXPECT_TRUE(controller->HasObserverOfType(EFPObserverSmog::kType));
  Tick(TicksFor(1.2f));
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverSmog::kType)) << "ends after fade, full smog, fade";
}

// ---------------------------------------------------------------------------------------------
// Flu and swine flu

// The percentage against the identifiers: 0 infects nobody, 100 every eligible neighbour, 50 the
// identifiers ending in 00 to 49; the new observers spread in the same walk.
TEST_F(WeatherObservers, TheFluInfectsByIdentifierModuloAHundredAndSpreadsInTheSameWalk) {
  auto* flu = Add<EFPFluEpidemic>(kFluKeys);
  ASSERT_NE(flu, nullptr);
  flu->MarkActive();
  for (const int32_t percentage : {0, 100, 50}) {
    SCOPED_TRACE(percentage);
    // Clears the observers left by the previous percentage, so the count further down starts from
    // nothing.
    while (controller->HasObserverOfType(EFPObserverFluEpidemic::kType))
      controller->RemoveObserverOfType(EFPObserverFluEpidemic::kType);
    // Integer division gives 0, 2 and 1 for 0, 100 and 50, so the groups stand at y = 0, 2000 and
    // 1000, much further apart than the radius of 250.
    const float y = 1000.0f * static_cast<float>(percentage / 50);
    EPerson* patient = AddPerson(0, y);
    patient->Contaminate(2);
    patient->mEventType = flu->GetEventId();
    std::vector<EPerson*> crowd;
    // Ten columns at x = 5 to 50 and six rows from y to y + 25. The farthest corner is about 56
    // from the patient, so the whole crowd is in reach and only the identifier decides.
    for (int i = 0; i < 60; ++i) crowd.push_back(AddPerson(5.0f * static_cast<float>(i % 10 + 1), y + 5.0f * (i / 10)));
    EPerson* immune = AddPerson(20, y + 10.0f);
    immune->mResistance[IR_BIOLOGICAL] = 1.0f;  // cured once: never infected again
    // Within reach of the crowd's last row, not of the patient: caught only when a new
    // observer spreads in the same walk.
    EPerson* beyond = AddPerson(0, y + 260.0f);
    controller->AddObserver(new EFPObserverFluEpidemic(patient->GetId(), flu->GetEventId(), 250.0f, percentage, 2.0f));
    // A patient far away, whose observer follows in the list: what the first appends is reached
    // in the same walk (an observer appended by the last one waits for the next walk).
    EPerson* distant = AddPerson(3000, y);
    distant->Contaminate(2);
    controller->AddObserver(new EFPObserverFluEpidemic(distant->GetId(), flu->GetEventId(), 250.0f, percentage, 2.0f));
    Tick();
    for (EPerson* person : crowd)
      EXPECT_EQ(person->mContaminated[2], person->GetId() % 100 < percentage) << person->GetId();
    EXPECT_FALSE(immune->IsContaminated());
    // For 50 no result is fixed for this person, because it depends on the identifiers of the last
    // row and on its own. That case is covered only by the count of observers below.
    if (percentage == 0) {
      EXPECT_FALSE(beyond->IsContaminated());
    }
    if (percentage == 100) {
      EXPECT_TRUE(beyond->IsContaminated()) << "the new observers spread in the same walk";
    }
    // The 2 stands for the patient and the distant patient, who were given their observers by the
    // test. Each person infected during the walk adds one more.
    size_t expected = 2 + (beyond->IsContaminated() ? 1u : 0u);
    for (EPerson* person : crowd) expected += person->mContaminated[2] ? 1u : 0u;
    // Asks for the first, second, third observer of the type and so on until there is none, so the
    // index at the end is their number.
    size_t observers = 0;
    while (controller->GetObservers().FindWatchingByType(EFPObserverFluEpidemic::kType, static_cast<int32_t>(observers)))
      ++observers;
    EXPECT_EQ(observers, expected) << "one observer per infected person";
    // The cure alone changes neither the event nor the immunity checked below; the observers have
    // to run once more to notice it, hence the Tick after these calls.
    for (EPerson* person : crowd) person->Decontaminate(2);
    beyond->Decontaminate(2);
    distant->Decontaminate(2);
    patient->Decontaminate(2);
    Tick();
    EXPECT_EQ(patient->mEventType, -1) << "the cured leave the event";
    EXPECT_FLOAT_EQ(patient->mResistance[IR_BIOLOGICAL], 1.0f) << "and are immune";
    // The actors go before the next percentage is tried, so no leftover person or immunity can
    // affect its group.
    for (EPerson* person : crowd) scene->RemoveActor(person);
    scene->RemoveActor(patient);
    scene->RemoveActor(immune);
    scene->RemoveActor(beyond);
    scene->RemoveActor(distant);
  }
}

// Chance 30: a neighbour tested once is never tested again by the same observer; a person inside
// a house is infected only from the same house.
TEST_F(WeatherObservers, TheSwineFluTestsEachNeighbourOnceAndKeepsToItsHouse) {
  auto* swine = Add<EFPSwineFlu>(kSwineKeys);
  ASSERT_NE(swine, nullptr);
  EPerson* patient = AddPerson(0, 0);
  patient->Contaminate(2);
  std::vector<EPerson*> near;
  // The neighbours stand 10 to 105 from the patient, all inside the radius of 250, so distance
  // excludes nobody.
  for (int i = 0; i < 20; ++i) near.push_back(AddPerson(10.0f + 5.0f * static_cast<float>(i), 0.0f));
  auto* house = new EOpenHouse();
  scene->AddActor(house, false);
  near[0]->SetOpenHouse(house);
  auto* observer = new EFPObserverSwineFlu(patient->GetId(), 5, 250.0f, 30);
  controller->AddObserver(observer);
  Tick();
  for (size_t i = 1; i < near.size(); ++i)
    EXPECT_EQ(near[i]->mContaminated[2], near[i]->GetId() % 100 < 30) << near[i]->GetId();
  EXPECT_FALSE(near[0]->IsContaminated()) << "in a house: only from the same house";
  const size_t tested = observer->GetTested().size();
  // The list holds everyone who was tried, infected or not: 20 neighbours less the one in the
  // house make 19. Skipping the person in the house without listing it leaves it open to a later
  // test.
  EXPECT_EQ(tested, near.size() - 1);
  Tick(5);
  EXPECT_EQ(observer->GetTested().size(), tested) << "nobody is tested twice";
}

// ---------------------------------------------------------------------------------------------
// Radioactive cloud

TEST_F(WeatherObservers, TheCloudsObserverEndsOnlyByItsEventAndCapsItsVictimsHealth) {
  auto* source = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
  source->SetPosition(0, 0, 0);
  Grid(*source);
  source->mContaminating = true;
  source->mContaminationKind = 0;
  source->mContaminationRadius = 300.0f;
  EPerson* victim = AddPerson(50, 0);
  // Zero resistance lets the contamination take hold, so the health check below is about the cap
  // and nothing else.
  victim->mResistance[IR_ATOMIC] = 0.0f;
  controller->AddObserver(new EFPObserverRadioactiveCloud(source->GetId()));
  EXPECT_EQ(source->GetObserverType(), EFPObserverRadioactiveCloud::kType);
  // The object finds the persons around it through the scene's route finder.
  SetSceneRouteFinder(finder.get());
  // A failed ASSERT returns from the test at once. The destructor still resets the global route
  // finder then, which would otherwise keep pointing at this fixture's finder in later tests.
  struct RouteFinderBack {
    ~RouteFinderBack() { SetSceneRouteFinder(nullptr); }
  } back;
  Tick(50);
  EXPECT_TRUE(controller->HasObserverOfType(EFPObserverRadioactiveCloud::kType)) << "it never ends by itself";
  // Called directly because Tick does not update the object. The cap comes into play here, inside
  // the object's own contamination, through the observer type that the observer set on it.
  source->ContaminateNearbyPersons();
  ASSERT_TRUE(victim->mContaminated[0]);
  EXPECT_LE(victim->mHealth, 0.75f * victim->mMaxHealth);
  controller->RemoveObserverOfType(EFPObserverRadioactiveCloud::kType);
  EXPECT_EQ(source->GetObserverType(), -1);
  // Without its observer the object contaminates without the cap.
  EPerson* later = AddPerson(80, 0);
  later->mResistance[IR_ATOMIC] = 0.0f;
  source->ContaminateNearbyPersons();
  ASSERT_TRUE(later->mContaminated[0]);
  EXPECT_FLOAT_EQ(later->mHealth, later->mMaxHealth);
}

// ---------------------------------------------------------------------------------------------
// Blackout

class WeatherBlackout : public WeatherObservers {
 protected:
  // The base SetUp comes first because it creates the controller and the scene used here. The
  // observer knows its light, crossing and event by identifier only, so all three must exist
  // before it is built. A failed ASSERT in SetUp keeps GoogleTest from running the test body.
  void SetUp() override {
    WeatherObservers::SetUp();
    chaos = dynamic_cast<EFPTrafficChaos*>(controller->GetEventRef(fpevents::kRefTrafficChaos));
    ASSERT_NE(chaos, nullptr);
    chaos->MarkActive();
    light = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
    light->SetPosition(1000, 1000, 0);
    crossing = static_cast<::Trigger*>(scene->CreateTrigger());
    Polygon square;
    for (const eng::Vec3& p : {eng::Vec3{500, 500, 0}, eng::Vec3{1500, 500, 0}, eng::Vec3{1500, 1500, 0},
                               eng::Vec3{500, 1500, 0}})
      square.AddPoint(p, false);
    crossing->SetPolygon(square);
    crossing->mActive = true;
    observer = new EFPObserverBlackout(light->GetId(), crossing->GetId(), chaos->GetEventId());
    controller->AddObserver(observer);
  }
  // The move order is what makes the car count as moving; as the tests update only the observers,
  // it does not leave its place. The goal lies 2000 to the right, well away from the start.
  EVehicle* Mover(float x, float y) {
    EVehicle* car = AddCar(x, y);
    EXPECT_NE(car->PushAction<EActionMove>(APM_REPLACE, x + 2000.0f, y, 0.0f, -1, 0u), nullptr);
    return car;
  }
  // The delete-wreck markers waiting in the controller's queue.
  int WreckMarkers() {
    EDestructionMarkerQueue& queue = controller->GetDestructionMarkers();
    int count = 0;
    for (int i = 0; i < queue.GetCount(); ++i) count += queue.Get(i)->GetType() == EDestructionMarkerDeleteWreck::kType ? 1 : 0;
    return count;
  }
  EFPTrafficChaos* chaos = nullptr;
  EGenericObject* light = nullptr;
  ::Trigger* crossing = nullptr;
  // Belongs to the controller once added, so it must not be used after the controller has dropped
  // it; the test of its end asks the controller by type instead.
  EFPObserverBlackout* observer = nullptr;
};

TEST_F(WeatherBlackout, AMovingVehicleInTheDarkCrossingCrashesIntoWhatItTouches) {
  EVehicle* mover = Mover(800, 800);
  EVehicle* parked = AddCar(850, 800);
  // The same pair as before, 50 apart and one of them moving, but outside the square from 500 to
  // 1500. Only the place differs, so the crossing is what decides.
  EVehicle* outsideMover = Mover(3000, 3000);
  EVehicle* outsideParked = AddCar(3050, 3000);
  EPerson* walker = AddPerson(1200, 1200);
  // Stands 20 from the walker, so their boxes of 40 overlap. The hit is spent on the person, and
  // the runner keeps state 1 where the first mover goes to 4.
  EVehicle* runner = Mover(1180, 1200);
  Tick();
  EXPECT_EQ(mover->mObjectState, 4) << "the mover explodes";
  EXPECT_EQ(mover->mEventType, chaos->GetEventId());
  EXPECT_EQ(parked->mObjectState, 1) << "the car it hit stands";
  EXPECT_EQ(WreckMarkers(), 1) << "the wreck gets its marker";
  EXPECT_GT(walker->GetInjuryState(), 0) << "the person comes first";
  EXPECT_EQ(walker->mEventType, chaos->GetEventId());
  EXPECT_EQ(runner->mObjectState, 1);
  EXPECT_EQ(outsideMover->mObjectState, 1);
  EXPECT_EQ(outsideMover->mEventType, -1);
  EXPECT_EQ(outsideParked->mEventType, -1);
  Tick();
  EXPECT_EQ(WreckMarkers(), 1) << "one crash per vehicle";
  // The collisions inside are answered "drive on", outside they stand.
  EXPECT_EQ(observer->OnMoveCollision(runner, parked, 0), 1);
  EXPECT_EQ(observer->OnMoveCollision(outsideMover, outsideParked, 0), 0);
}

TEST_F(WeatherBlackout, TheObserverEndsWithItsEventOrWithoutItsLight) {
  // One update with event and light both present shows that the observer stays, so its end below
  // can only come from the event's finish.
  Tick();
  ASSERT_TRUE(controller->HasObserverOfType(EFPObserverBlackout::kType));
  chaos->Finish(true, false);
  Tick();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverBlackout::kType)) << "ends with its event";
  chaos->MarkActive();
  controller->AddObserver(new EFPObserverBlackout(light->GetId(), crossing->GetId(), chaos->GetEventId()));
  Tick();
  ASSERT_TRUE(controller->HasObserverOfType(EFPObserverBlackout::kType));
  scene->RemoveActor(light);
  Tick();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverBlackout::kType)) << "ends without its light";
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(WeatherObservers, EveryRecordSavesLoadsAndSavesAgainToTheSameBytes) {
  EFPHail* hail = Hail();
  ASSERT_NE(hail, nullptr);
  ASSERT_NE(Add<EFPSwineFlu>(kSwineKeys), nullptr);
  EPerson* patient = AddPerson(0, 0);
  patient->Contaminate(2);
  AddPerson(40, 0);
  // With chance 0 no identifier passes the test, yet the neighbour at 40 is still entered in the
  // tested list. The record thus has a list to carry and nobody else falls ill.
  auto* swine = new EFPObserverSwineFlu(patient->GetId(), 7, 250.0f, 0);
  controller->AddObserver(swine);
  Tick();
  ASSERT_FALSE(swine->GetTested().empty());
  auto* storm = new EFPObserverHail(3, 2, eng::Vec3{10, 20, 30}, hail->GetEventId());
  controller->AddObserver(storm);
  // A few updates move the storm on from its starting values before it is saved.
  Tick(3);
  // Built while the storm has the special state, so this smog does not hold the weather. It is a
  // local object and never goes to the controller, hence the direct Update.
  EFPObserverSmog smog(2.0f, 5.0f, 0.6f, 1, 2, 3, false);
  smog.Update();
  auto* source = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
  EFPObserverRadioactiveCloud cloud(source->GetId());
  EFPObserverFluEpidemic flu(patient->GetId(), 9, 250.0f, 40, 2.0f);
  EFPObserverBlackout blackout(source->GetId(), 123, 45);

  struct Row {
    const char* name;
    EFreeplayObserver* saved;
    EFreeplayObserver* loaded;
  };
  EFPObserverHail stormCopy;
  EFPObserverSmog smogCopy;
  EFPObserverRadioactiveCloud cloudCopy;
  EFPObserverFluEpidemic fluCopy;
  EFPObserverSwineFlu swineCopy;
  EFPObserverBlackout blackoutCopy;
  const Row rows[] = {{"hail", storm, &stormCopy},          {"smog", &smog, &smogCopy},
                      {"cloud", &cloud, &cloudCopy},        {"flu", &flu, &fluCopy},
                      {"swine", swine, &swineCopy},         {"blackout", &blackout, &blackoutCopy}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string first = Bytes(*row.saved, (std::string(row.name) + "1.rec").c_str());
    ASSERT_TRUE(Load(*row.loaded, (std::string(row.name) + "1.rec").c_str()));
    // Comparing bytes covers every field written, without naming any: a value that is saved but
    // not restored makes the second file differ from the first.
    EXPECT_EQ(Bytes(*row.loaded, (std::string(row.name) + "2.rec").c_str()), first);
    // A record cut short is refused.
    const std::string cut = File((std::string(row.name) + "cut.rec").c_str());
    // The stream is a temporary that closes at the end of this statement, so the shortened file is
    // complete on disk before it is loaded. Missing even the last byte must be enough for a
    // refusal.
    std::ofstream(cut, std::ios::binary) << first.substr(0, first.size() - 1);
    const std::unique_ptr<EFreeplayObserver> refused(CreateFreeplayObserverForLoad(row.saved->GetType()));
    ASSERT_NE(refused, nullptr) << "the type is in the load-creator table";
    EXPECT_FALSE(Load(*refused, (std::string(row.name) + "cut.rec").c_str()));
  }
  EXPECT_TRUE(stormCopy.HoldsWeather()) << "a loaded storm counts the held state as its own";
  // The blackout's record of older games holds no done flag.
  {
    const std::string file = File("oldblackout.rec");
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(EFPObserverBlackout::kBlackoutRecordVersion - 1);
    // Written by hand in the order the record is read: type, light, crossing, event. The same
    // lower version is passed to Load, which keeps the reader from looking for the flag at the
    // end.
    out.WriteInt32(EFPObserverBlackout::kType);
    out.WriteInt32(source->GetId());
    out.WriteInt32(123);
    out.WriteInt32(45);
    ASSERT_TRUE(out.Close());
    EFPObserverBlackout old;
    ASSERT_TRUE(Load(old, "oldblackout.rec", EFPObserverBlackout::kBlackoutRecordVersion - 1));
    EXPECT_EQ(old.GetTriggerId(), 123);
    EXPECT_EQ(old.GetEventId(), 45);
    // With no flag in the file, the observer must come out as not done.
    EXPECT_FALSE(old.IsDone());
  }
}

}  // namespace
