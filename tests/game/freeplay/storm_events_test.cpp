// The storm damage on scenes built in code under a running freeplay controller: the storm
// casualties' weather, candidates, debris and all-or-nothing start; the storm disaster's houses on
// fire and its ends; the tumbled trees' sites, fellings, trapped persons and wrecked cars with the
// fallen-tree observer; the helicopter crash's weather, roll, sites, texts, crash observer and
// ends; the kinds' records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/chopper_crash.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/storm_events.h"
#include "game/freeplay/freeplay_play.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/record_versions.h"
#include "tests/game/freeplay/crime_scene.h"

namespace {

// Scenes are put together from helper calls: people, cars, houses and numbered site objects go in
// first, then the controller's own instance of a kind is loaded from a small XML text and
// triggered. A run is moved on by hand, by calling the event's Update or the observers, or by
// writing straight into an actor's position, injury state or event number. Site objects have to
// stand in the scene before the kind is loaded, because loading ends with Init, which looks them
// up. The tree and crash fixtures extend the common one, which owns the weather, the console and
// the random seed.
constexpr const char16_t* kStormDebrisFile = u"mod:Prototypes/Objects/Debris/storm_debris01.zqp";
constexpr int32_t kStormNow = static_cast<int32_t>(RecordVersion::kSceneArchive);

// The console of a test, which also keeps the lines written to the log only.
class StormConsole final : public testsupport::RecordingConsole {
 public:
  // The line goes to `logged` alone, where LogCount finds it. The buffer holds 1023 characters and
  // the terminator; vsnprintf cuts a longer line instead of overrunning.
  void LogPrintfV(const char* format, va_list args) override BL_PRINTF_FORMAT(2, 0) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    logged.emplace_back(text);
  }
  // Matches by substring, so a whole message counts one kind of line while a shared beginning
  // counts several different messages together.
  int LogCount(const std::string& text) const {
    return static_cast<int>(std::count_if(logged.begin(), logged.end(),
                                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  std::vector<std::string> logged;
};

class StormScene : public fptest::CrimeScene {
 protected:
  // The base fixture comes first because it provides the controller used here. The marker queue is
  // told to accept because several cases count the markers a finished event leaves. The fixed seed
  // makes the random draws repeat from run to run; the cases still check ranges rather than exact
  // picks.
  void SetUp() override {
    fptest::CrimeScene::SetUp();
    BLSetConsole(&logs);
    fpevents::RegisterStormObservers();
    controller->GetDestructionMarkers().SetAccepting(true);
    BLSeedRand15(11);
  }
  // The weather manager is destroyed only when Weather() made one. The prototype manager goes
  // last, after the base teardown, since objects built from a prototype keep a pointer to it.
  void TearDown() override {
    if (weather != nullptr) EWeatherManager::Destroy();
    fptest::CrimeScene::TearDown();
    PrototypeManager::Destroy();
  }
  // The prototypes the kinds load by file name, in a prototype manager of the test's own.
  void Prototypes() {
    // A failed ASSERT in a helper leaves just the helper; the calling case runs on and fails at
    // its own checks.
    PrototypeManager* prototypes = PrototypeManager::Create();
    ASSERT_NE(prototypes->CreatePrototype(Prototype::PT_OBJECT, BLWString(u"Debris"), BLWString(kStormDebrisFile)), nullptr);
    ASSERT_NE(prototypes->CreatePrototype(Prototype::PT_VEHICLE, BLWString(u"Crash Heli"),
                                          BLWString(EFPChopperCrash::kHelicopterPrototype)),
              nullptr);
  }
  // The manager and its four states are made on the first call; later calls switch the state of
  // the same manager, so one case can walk through several kinds of weather.
  void Weather(const char* state) {
    if (weather == nullptr) {
      weather = EWeatherManager::Create();
      ASSERT_TRUE(weather->Load(Parse(u"<climate initial=\"clear\"><weather name=\"clear\"/><weather name=\"Storm\"/>"
                                      u"<weather name=\"snowstorm\"/><weather name=\"rain\"/></climate>")));
    }
    weather->SetStateByName(BLString(state).ToWide(), -1.0f);
  }
  // The controller's own instance of the kind, read from the common keys and `keys`.
  template <class Kind>
  Kind& Loaded(const std::string& keys, bool expectAll = true) {
    // The probe exists just to supply the type name. The object returned belongs to the
    // controller, so two calls for the same kind give the same object: a second load changes what
    // an earlier reference sees.
    const Kind probe;
    auto* kind = dynamic_cast<Kind*>(controller->FindEventByType(probe.GetTypeName().ToNarrow().GetText()));
    EXPECT_NE(kind, nullptr);
    const std::string text =
        "<k><Enabled value=\"1\"/><AverageFrequency value=\"2\"/><Worth value=\"1\"/>" + keys + "</k>";
    // Widening character by character is right for plain ASCII keys. `expectAll` is the result
    // LoadParameters should give: true when the keys are complete, false in the cases that leave
    // some out on purpose.
    EXPECT_EQ(kind->LoadParameters(Parse(std::u16string(text.begin(), text.end())), true), expectAll);
    kind->Init();
    return *kind;
  }
  static std::string Debris() {
    return "<debrisPart prototype=\"mod:Prototypes/Objects/Debris/storm_debris01.zqp\"/>";
  }
  EFPInjuredPersonAfterStorm& Casualties() {
    return Loaded<EFPInjuredPersonAfterStorm>("<MinCountInjured value=\"4\"/><MaxCountInjured value=\"6\"/>" +
                                              Debris());
  }
  // The injured are fixed at exactly two, so two free civilians are enough for a start and just
  // the number of houses varies.
  EFPStormDisaster& Disaster(int minHouses, int maxHouses) {
    return Loaded<EFPStormDisaster>("<MinCountInjured value=\"2\"/><MaxCountInjured value=\"2\"/>"
                                    "<minCountBurningHouses value=\"" +
                                    std::to_string(minHouses) + "\"/><maxCountBurningHouses value=\"" +
                                    std::to_string(maxHouses) + "\"/>" + Debris());
  }
  // Gives back Trigger's result. The cases see three values: 0 when no event started, 2 when the
  // run began at once, and 1 when a helicopter is on its way and the event stays inactive until
  // the crash.
  static int32_t Fire(EFreeplayEvent& kind, eng::Vec4* at = nullptr) {
    eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
    EGenericObject* object = nullptr;
    const int32_t result = kind.Trigger(place, object, false);
    if (at != nullptr) *at = place;
    return result;
  }
  // Sets the persons in a row 400 units apart: six of them stand at x = -3000 to -1000. A second
  // call puts new persons on the same spots.
  std::vector<EPerson*> Civilians(int count) {
    std::vector<EPerson*> persons;
    for (int i = 0; i < count; ++i) persons.push_back(Civilian(-3000.0f + 400.0f * static_cast<float>(i), 500.0f));
    return persons;
  }
  // Looks at the whole scene rather than at one event, so it also catches somebody hurt who should
  // have been left alone.
  int32_t Injured() const {
    int32_t count = 0;
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      const auto* person = dynamic_cast<const EPerson*>(node->mValue);
      if (person != nullptr && person->GetInjuryState() > 0) ++count;
    }
    return count;
  }
  // These objects share one prototype, so the name is what tells a standing tree from a fallen one
  // or from a helicopter part.
  EObject* Thing(const std::string& name, float x, float y) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(&thingModel), false));
    object->mPosition = {x, y, 0.0f};
    object->SetName(BLString(name.c_str()).ToWide());
    return object;
  }
  // A house with one fire object outside (an "Inhouse" one too when `inside`).
  EGenericObject* BurnableHouse(float x, float y, bool inside = false) {
    auto* house = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_HOUSE), false));
    house->mPosition = {x, y, 0.0f};
    // With `inside` the house gets two fires, index 0 in the house and index 1 outside. Without it
    // the single fire at index 0 is an outside one.
    for (int i = 0; i < (inside ? 2 : 1); ++i) {
      auto* fire = new EFireObject(eng::Vec4{x, y, 20.0f, 1.0f}, 20.0f, 60.0f, "Standard");
      scene->AddActor(fire, true);
      fire->mOwner = house;
      fire->mInHouse = inside && i == 0;
      house->mFireObjects.push_back(fire);
    }
    return house;
  }
  // The markers of the type for the object.
  int MarkersOf(int32_t type, int32_t objectId) {
    EDestructionMarkerQueue& markers = controller->GetDestructionMarkers();
    // Type and object must both match, so an expected count of 1 shows that the marker was queued
    // and that it was not queued twice.
    int count = 0;
    for (int i = 0; i < markers.GetCount(); ++i) {
      if (markers.Get(i)->GetType() == type && markers.Get(i)->GetObjectId() == objectId) ++count;
    }
    return count;
  }
  // Files the game object in the scene grid with a box of 40 units around its position.
  void Grid(EGenericObject* object) {
    // An object already filed is taken out before its box changes and is then filed again, so the
    // call can be repeated after a move. A person at (1100, 0) gets a box from 1080 to 1120 in x
    // and from -20 to 20 in y.
    if (scene->mGrid.ContainsObject(object)) scene->mGrid.RemoveObject(object, true);
    const eng::Vec3 p = object->mPosition;
    object->SetBox({p.x - 20.0f, p.y - 20.0f, p.z}, {p.x + 20.0f, p.y + 20.0f, p.z + 40.0f});
    scene->mGrid.AddObject(object);
  }
  // The controller's counts by event number, taken now.
  void Statistics() {
    controller->ForceStatistics();
    controller->UpdateStatistics();
  }
  int32_t CountObservers(int32_t type) {
    // The count doubles as the index asked for next: with two observers watching, 0 and 1 are
    // found, 2 gives null, and 2 is returned.
    int32_t count = 0;
    while (controller->GetObservers().FindWatchingByType(type, count) != nullptr) ++count;
    return count;
  }

  // A member of the fixture, so it outlives TearDown; the objects made by Thing() hold its
  // address.
  Prototype thingModel{Prototype::PT_OBJECT, "Tree"};
  EWeatherManager* weather = nullptr;
  StormConsole logs;
};

// ---------------------------------------------------------------------------------------------
// Storm casualties and storm disaster

TEST_F(StormScene, TheKindsWeatherDecidesTheirFrequency) {
  EFreeplayEvent& casualties = Casualties();
  EFreeplayEvent& disaster = Disaster(1, 1);
  EFreeplayEvent& crash = Loaded<EFPChopperCrash>(
      "<DestructionRadius value=\"10\"/><NumDestructionAreas value=\"1\"/><ChanceChopperCrash value=\"50\"/>"
      "<EventFlag value=\"1\"/>");
  struct Row {
    const char* state;
    float casualties;
    float disaster;
    float crash;
  };
  // Loaded() gives the three kinds a frequency of 2, so 2 means that the weather lets the kind
  // happen and 0 that it holds it back. The weather changes after loading, which shows that the
  // frequency is worked out when asked for and not stored by the load.
  const Row rows[] = {
      {"Storm", 2.0f, 2.0f, 2.0f},
      {"clear", 0.0f, 2.0f, 2.0f},
      {"snowstorm", 0.0f, 2.0f, 0.0f},
      {"rain", 0.0f, 2.0f, 2.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    Weather(row.state);
    EXPECT_FLOAT_EQ(casualties.GetAverageFrequency(), row.casualties);
    EXPECT_FLOAT_EQ(disaster.GetAverageFrequency(), row.disaster);
    EXPECT_FLOAT_EQ(crash.GetAverageFrequency(), row.crash);
  }
}

TEST_F(StormScene, CasualtiesAreUnnamedPassersByEachUnderLinkedPullableDebris) {
  Prototypes();
  EFPInjuredPersonAfterStorm& event = Casualties();
  std::vector<EPerson*> free = Civilians(6);
  // Written in capitals to show that the case of the word does not matter: this person still
  // counts as having no name.
  free[0]->SetName(BLWString(u"UNNAMED"));
  // Never hurt: a named person, a diver's role aside, one in a car, a hidden one, an animal.
  EPerson* named = Civilian(100.0f, 100.0f);
  named->SetName(BLWString(u"scripted_walker"));
  EPerson* seated = Civilian(200.0f, 100.0f);
  seated->SetVehicleId(77);
  EPerson* hidden = Civilian(300.0f, 100.0f);
  hidden->Hide();
  EPerson* animal = Person(PRT_ANIMAL, &civilianModel, 400.0f, 100.0f);
  EPerson* outside = Civilian(4800.0f, 0.0f);

  eng::Vec4 place;
  ASSERT_EQ(Fire(event, &place), 2);
  const int32_t number = event.GetEventId();
  ASSERT_GE(number, 0);
  for (EPerson* person : {named, seated, hidden, animal, outside}) EXPECT_EQ(person->GetInjuryState(), 0);
  const int32_t hurt = Injured();
  EXPECT_GE(hurt, 4);
  EXPECT_LE(hurt, 6);
  // Injured() counts over the whole scene and the event lists its debris, so equal numbers mean
  // one piece for each casualty and nobody hurt outside the run.
  ASSERT_EQ(static_cast<int32_t>(event.GetEventObjectIds().size()), hurt);
  for (int32_t id : event.GetEventObjectIds()) {
    EGenericObject* debris = scene->FindGenericObject(id);
    ASSERT_NE(debris, nullptr);
    EXPECT_TRUE(debris->mLinkEnabled);
    EXPECT_NE(debris->GetFlags() & OF_PULLABLE, 0u);
    EGenericObject* person = nullptr;
    // The search covers just the free candidates, so finding the linked person here also proves
    // that the casualty was picked from them.
    for (EPerson* candidate : free) {
      if (candidate->GetWideName() == debris->mLinkName) person = candidate;
    }
    ASSERT_NE(person, nullptr) << "linked by the person's new name";
    // The new name joins the event's number and the person's id: number 3 and id 41 give
    // "EVID3ACID41". It has to be unique because the debris finds its person by name.
    char name[64];
    std::snprintf(name, sizeof name, "EVID%dACID%d", static_cast<int>(number), static_cast<int>(person->GetId()));
    EXPECT_EQ(person->GetName(), BLString(name));
    EXPECT_EQ(person->mEventType, number);
    EXPECT_NE(person->GetFlags() & OF_BLOCKED, 0u);
    EXPECT_GT(person->GetInjuryState(), 0);
    EXPECT_FLOAT_EQ(debris->mPosition.z, person->mPosition.z + EFPStormCasualtyKind::kDebrisHeight);
    // Turned about the vertical axis by a whole number of degrees.
    const float degrees = std::atan2(debris->mRotation(1, 0), debris->mRotation(0, 0)) * 180.0f / 3.14159265f;
    // The angle is read back from the rotation matrix through atan2, which costs a little float
    // precision; hence a tolerance instead of an exact comparison.
    EXPECT_NEAR(degrees, std::round(degrees), 0.01f);
  }
  // If six were hurt, this person must be among them. With four or five the draw may have passed
  // him over, so nothing is asked of him then.
  EXPECT_TRUE(free[0]->GetInjuryState() > 0 || hurt < 6) << "\"unnamed\" is a candidate";
}

// A play names the debris by the casualty under it: "debris of KIND" is a piece still linked on a
// person of the run, another once the first was pulled off (its link let go), none when all were;
// an object linked on a person of no run is never named.
TEST_F(StormScene, APlayNamesTheDebrisStillLyingOnTheCasualties) {
  Prototypes();
  EFPInjuredPersonAfterStorm& event = Casualties();
  Civilians(6);
  const std::vector<std::string> selector{"debris", "of", "EFPInjuredPersonAfterStorm"};
  EXPECT_TRUE(FreeplayPlaySelectorKnown(selector));
  EXPECT_EQ(FreeplayPlayFindTagged(selector), nullptr) << "no run yet";
  ASSERT_EQ(Fire(event), 2);
  EPerson* bystander = Civilian(900.0f, 900.0f);
  bystander->SetName(BLWString(u"bystander"));
  auto* stray = new EObject(PrototypeManager::Get()->GetPrototype(BLWString(kStormDebrisFile)));
  scene->AddActor(stray, false);
  // The stray piece has the same prototype and the same kind of link as real debris. It differs
  // just in lying on somebody outside the run, so naming it would show that the selector ignores
  // who is underneath.
  stray->mLinkName = bystander->GetWideName();
  stray->mLinkEnabled = true;
  std::vector<EGenericObject*> named;
  // One lookup for each piece of the run. Switching the link off at the end of the pass stands in
  // for pulling the piece away, so the next lookup has to come up with a different one.
  for (size_t i = 0; i < event.GetEventObjectIds().size(); ++i) {
    EGenericObject* debris = FreeplayPlayFindTagged(selector);
    ASSERT_NE(debris, nullptr) << i;
    EXPECT_NE(debris, stray);
    EXPECT_EQ(std::count(named.begin(), named.end(), debris), 0) << "a piece pulled off is named again";
    named.push_back(debris);
    debris->mLinkEnabled = false;
  }
  // The stray piece is still linked at this point, so null also shows that it is not taken as a
  // last resort.
  EXPECT_EQ(FreeplayPlayFindTagged(selector), nullptr);
  EXPECT_EQ(named.size(), event.GetEventObjectIds().size());
}

TEST_F(StormScene, TooFewCandidatesOrDebrisThatCannotLoadHurtNobody) {
  Prototypes();
  EFPInjuredPersonAfterStorm& event = Casualties();
  Civilians(3);
  EXPECT_EQ(Fire(event), 0) << "three persons for four to six";
  EXPECT_EQ(Injured(), 0);
  EXPECT_TRUE(event.GetEventObjectIds().empty());

  // Together with the first three there are now six healthy candidates, so the refusal below can
  // no longer come from a lack of people.
  Civilians(3);
  // This is the same instance as `event`, and its debris list grows on a reload, so it now holds
  // the good file and the missing one. One piece that cannot load is enough to stop the start.
  EFPInjuredPersonAfterStorm& missing = Loaded<EFPInjuredPersonAfterStorm>(
      "<MinCountInjured value=\"4\"/><MaxCountInjured value=\"4\"/>"
      "<debrisPart prototype=\"mod:Prototypes/Objects/Debris/none.zqp\"/>");
  EXPECT_EQ(Fire(missing), 0) << "the debris list is checked before anybody is hurt";
  EXPECT_EQ(Injured(), 0);
}

TEST_F(StormScene, ADebrisNameLeavingItsDeviceIsRefusedWithALineAndTheListGrowsOnReloads) {
  struct Row {
    const char* file;
    bool kept;
  };
  const Row rows[] = {
      {"mod:Prototypes/Objects/a.zqp", true},
      {"mod:../../etc/passwd", false},
      {"C:/debris.zqp", false},
      {"/tmp/debris.zqp", false},
  };
  std::string keys = "<MinCountInjured value=\"1\"/><MaxCountInjured value=\"1\"/>";
  for (const Row& row : rows) keys += std::string("<debrisPart prototype=\"") + row.file + "\"/>";
  EFPInjuredPersonAfterStorm& event = Loaded<EFPInjuredPersonAfterStorm>(keys);
  // One of the four names is kept: stepping up out of the device, a drive letter and an absolute
  // path are each turned away at loading, before a file is opened for them.
  ASSERT_EQ(event.GetDebrisPrototypes().size(), 1u);
  EXPECT_EQ(event.GetDebrisPrototypes()[0], BLWString(u"mod:Prototypes/Objects/a.zqp"));
  EXPECT_TRUE(logs.Printed("?EFPInjuredPersonAfterStorm: debrisPart 'mod:../../etc/passwd' refused"));
  EXPECT_TRUE(logs.Printed("?EFPInjuredPersonAfterStorm: debrisPart 'C:/debris.zqp' refused"));
  Loaded<EFPInjuredPersonAfterStorm>(keys);
  // The reload went to the same instance and appended to its list, so the accepted name is now in
  // it twice; repeats are not merged.
  EXPECT_EQ(event.GetDebrisPrototypes().size(), 2u);
}

TEST_F(StormScene, TheDisasterNeedsItsHouseKeysAndStaysOpenWhileAHouseBurns) {
  // The two house keys are missing, so loading has to report that not everything was read, and
  // both counts must come out as 0.
  EFPStormDisaster& keyless = Loaded<EFPStormDisaster>("<MinCountInjured value=\"1\"/><MaxCountInjured value=\"1\"/>",
                                                       false);
  EXPECT_EQ(keyless.GetMinCountBurningHouses(), 0);
  EXPECT_EQ(keyless.GetMaxCountBurningHouses(), 0);

  Prototypes();
  EFPStormDisaster& event = Disaster(1, 1);
  EXPECT_EQ(Fire(event), 0) << "nobody to hurt";
  std::vector<EPerson*> persons = Civilians(2);
  // Only the outside fire of a house can be lit; a house with its only fire "Inhouse" cannot.
  EGenericObject* inside = BurnableHouse(1500.0f, 1500.0f, true);
  EGenericObject* house = BurnableHouse(-1500.0f, -1500.0f);
  (void)inside;
  // The draw of an enterable house (one in five) finds none here: loop until a house burns.
  int32_t result = 0;
  // The plain house has a single fire, so index 0 is the outside one that can be lit.
  auto* burning = static_cast<EFireObject*>(house->mFireObjects[0]);
  for (int attempt = 0; attempt < 20 && !burning->IsBurning(); ++attempt) {
    if (attempt > 0) {
      // A further try needs a clean start: the open run is ended first, and two new civilians
      // arrive because the earlier casualties now carry event names and no longer count as
      // unnamed. The new ones are added to `persons` so that the later loop can release them too.
      event.Finish(false, false);
      for (EPerson* person : Civilians(2)) persons.push_back(person);
    }
    result = Fire(event);
  }
  ASSERT_EQ(result, 2);
  ASSERT_TRUE(burning->IsBurning());
  // The fire carries the event's number; the count of burning objects for the event is asked for
  // by that number.
  EXPECT_EQ(burning->mEventId, event.GetEventId());
  Statistics();
  EXPECT_EQ(controller->CountBurningObjects(event.GetEventId()), 1);

  // Everybody taken away: still open while the house burns.
  for (EPerson* person : persons) {
    // Setting the number to -1 detaches the person from the event, as if he had been taken away.
    // The comparison leaves alone those who belong to another number.
    if (person->mEventType == event.GetEventId()) person->mEventType = -1;
  }
  event.Update();
  EXPECT_TRUE(event.IsActive());
  burning->Extinguish();
  // The count of burning objects comes from the controller's statistics, so it must be taken again
  // after the fire is out and before Update looks at it.
  Statistics();
  event.Update();
  EXPECT_FALSE(event.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(event).success);
  // The event still knows its debris after it has ended, and each piece must have got exactly one
  // marker for deletion.
  for (int32_t id : event.GetEventObjectIds()) EXPECT_EQ(MarkersOf(EDestructionMarkerDeleteObject::kType, id), 1);
}

TEST_F(StormScene, ACasualtysDeathLosesTheEventAndItsRecordComesBack) {
  Prototypes();
  EFPInjuredPersonAfterStorm& event = Casualties();
  std::vector<EPerson*> persons = Civilians(6);
  ASSERT_EQ(Fire(event), 2);
  event.MarkActive();
  event.Update();
  EXPECT_TRUE(event.IsActive()) << "open while the injured lie there";
  EPerson* victim = nullptr;
  for (EPerson* person : persons) {
    // The loop keeps overwriting, so the last casualty found is used; it makes no difference which
    // of them dies.
    if (person->mEventType == event.GetEventId()) victim = person;
  }
  ASSERT_NE(victim, nullptr);
  // The state is written directly instead of waiting for the person to get worse. The event
  // notices at its next Update, not at this moment.
  victim->mInjuryState = 3;
  event.Update();
  EXPECT_FALSE(event.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(event).success);

  EFPInjuredPersonAfterStorm copy;
  ASSERT_TRUE(RoundTrip(event, copy, kStormNow));
  EXPECT_EQ(copy.GetEventObjectIds(), event.GetEventObjectIds());
  EXPECT_EQ(copy.GetMaxCountInjured(), 6);
  EFPStormDisaster disaster;
  // The two limits differ from each other and from the 0 of missing keys, so swapped or unread
  // fields would show in the copy.
  EFPStormDisaster& source = Disaster(3, 5);
  ASSERT_TRUE(RoundTrip(source, disaster, kStormNow));
  EXPECT_EQ(disaster.GetMinCountBurningHouses(), 3);
  EXPECT_EQ(disaster.GetMaxCountBurningHouses(), 5);
}

// ---------------------------------------------------------------------------------------------
// Tumbled trees

class StormTreeScene : public StormScene {
 protected:
  // Site N at x: its standing and fallen trees, with a car, a person and debris as asked.
  void Site(int n, float x, bool car, bool person, bool debris, bool fallen = true) {
    // The number is the end of each name: site 3 is made of "ortree3", "TuTree3", "catree3",
    // "petree3" and "detree3", at one and the same spot. Call this before Trees(), whose Init
    // reads the names.
    const std::string number = std::to_string(n);
    Thing("ortree" + number, x, 0.0f);
    if (fallen) Thing("TuTree" + number, x, 0.0f);
    if (car) Car(BLString(("catree" + number).c_str()).ToWide().GetText(), x, 0.0f);
    if (person) Civilian(x, 0.0f)->SetName(BLString(("petree" + number).c_str()).ToWide());
    if (debris) Thing("detree" + number, x, 0.0f);
  }
  EFPTumbledTree& Trees(int min, int max) {
    return Loaded<EFPTumbledTree>("<minCountTrees value=\"" + std::to_string(min) + "\"/><maxCountTrees value=\"" +
                                  std::to_string(max) + "\"/>");
  }
  // Gives the first object with exactly this name, or null. The cases also use it for the copies a
  // run makes, such as "_TuTree1debris" for the fallen tree of site 1.
  EGenericObject* Named(const std::string& name) {
    for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
      if (node->mValue != nullptr && node->mValue->GetName() == BLString(name.c_str()))
        return static_cast<EGenericObject*>(node->mValue);
    }
    return nullptr;
  }
  // Felling hides the standing tree, so hidden objects whose name starts with "ortree" and goes on
  // after these six letters are counted. The count covers the scene, so trees from an earlier run
  // must be shown again first.
  int Felled() {
    int count = 0;
    for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
      const BLString& name = node->mValue->GetName();
      if (name.GetLength() > 6 && std::string(name.GetText()).rfind("ortree", 0) == 0 && node->mValue->IsHidden()) ++count;
    }
    return count;
  }
};

TEST_F(StormTreeScene, InitTakesTheSitesByPrefixIgnoresSiteZeroAndLogsAMisnamedPersonOnce) {
  Site(1, -3000.0f, true, true, true);
  Thing("ortree0", 0.0f, 0.0f);
  Thing("tutree1001", 0.0f, 0.0f);
  Thing("catree2", 0.0f, 0.0f);  // no vehicle: no car of site 2
  EPerson* misnamed = Civilian(500.0f, 0.0f);
  misnamed->SetName(BLWString(u"ortree12"));
  EFPTumbledTree& event = Trees(3, 6);

  // The highest usable number sets the length: site 12 makes twelve entries although most are
  // empty. Site N sits at index N - 1.
  ASSERT_EQ(event.GetSites().size(), 12u);
  const EFPTumbledTree::TreeSite& first = event.GetSites()[0];
  EXPECT_EQ(first.ids[EFPTumbledTree::kStanding], Named("ortree1")->GetId());
  EXPECT_EQ(first.ids[EFPTumbledTree::kFallen], Named("TuTree1")->GetId());
  EXPECT_EQ(first.ids[EFPTumbledTree::kCar], Named("catree1")->GetId());
  EXPECT_EQ(first.ids[EFPTumbledTree::kPerson], Named("petree1")->GetId());
  EXPECT_EQ(first.ids[EFPTumbledTree::kDebris], Named("detree1")->GetId());
  EXPECT_FALSE(Named("ortree1")->IsHidden());
  // After Init just the standing tree can be seen; the other four wait hidden as templates until a
  // run needs them.
  for (const char* name : {"TuTree1", "catree1", "petree1", "detree1"}) EXPECT_TRUE(Named(name)->IsHidden()) << name;
  EXPECT_EQ(event.GetSites()[1].ids[EFPTumbledTree::kCar], -1);
  // The person is reported in the log but still taken as the standing tree of site 12, found at
  // index 11.
  EXPECT_EQ(event.GetSites()[11].ids[EFPTumbledTree::kStanding], misnamed->GetId());
  EXPECT_EQ(logs.LogCount("Error in Initialise Event TumbleTree: person is named 'ortree12' not 'petree'"), 1);
  EXPECT_EQ(logs.LogCount("Error in Initialise Event TumbleTree"), 2) << "the misnamed person and site 1001";
}

TEST_F(StormTreeScene, ARunFellsThreeToSixFreeSitesAndASiteWithoutBothTreesIsNoCandidate) {
  // The eight full sites stand 900 units apart, from x = -3500 to x = 2800. Site 2 alone has
  // debris, and none has a car or a person, so a run leaves nothing to wait for.
  for (int n = 1; n <= 8; ++n) Site(n, -3500.0f + 900.0f * static_cast<float>(n - 1), false, false, n == 2);
  Site(9, 3800.0f, false, false, false, false);
  EFPTumbledTree& event = Trees(3, 6);
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    eng::Vec4 place;
    ASSERT_EQ(Fire(event, &place), 2);
    EXPECT_TRUE(event.IsActive());
    EXPECT_GE(Felled(), 3);
    EXPECT_LE(Felled(), 6);
    EXPECT_FALSE(Named("ortree9")->IsHidden()) << "site 9 has no fallen tree";
    event.Update();
    EXPECT_FALSE(event.IsActive()) << "nothing of the run is hurt or wrecked";
    for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
      // Brings the standing trees back for the next run. Without it the felled ones would add up:
      // two runs of four would make Felled() report eight, above the limit of six.
      if (std::string(node->mValue->GetName().GetText()).rfind("ortree", 0) == 0) node->mValue->Show();
    }
    // The observers of the fallen trees would otherwise be carried over into the next run.
    controller->GetObservers().Clear();
  }
}

TEST_F(StormTreeScene, APersonSiteUsesThePersonAndItsDeathLosesTheEvent) {
  // The site has both a car and a person, so the case shows which of them a run chooses.
  Site(1, 0.0f, true, true, true);
  EFPTumbledTree& event = Trees(1, 1);
  // The map's placeholder is unhurt: the trapped copy is hurt all the same.
  ASSERT_EQ(static_cast<EPerson*>(Named("petree1"))->GetInjuryState(), 0);
  ASSERT_EQ(Fire(event), 2);
  EGenericObject* fallen = Named("_TuTree1debris");
  ASSERT_NE(fallen, nullptr);
  EXPECT_FALSE(fallen->IsHidden());
  EXPECT_EQ(fallen->GetFlags() & OF_COOLABLE, 0u);
  auto* trapped = dynamic_cast<EPerson*>(Named("_petree1copy"));
  ASSERT_NE(trapped, nullptr);
  EXPECT_EQ(trapped->mEventType, event.GetEventId());
  EXPECT_NE(trapped->GetFlags() & OF_BLOCKED, 0u);
  EXPECT_GT(trapped->GetInjuryState(), 0);
  EXPECT_TRUE(fallen->mLinkEnabled);
  // The tree lies on the person through the same link by name that the storm debris uses.
  EXPECT_EQ(fallen->mLinkName, trapped->GetWideName());
  EXPECT_EQ(Named("_catree1accident"), nullptr) << "the person, never the car";
  EXPECT_NE(Named("_detree1debris"), nullptr);
  EXPECT_EQ(CountObservers(EFPObserverTumbledTree::kType), 1);

  event.Update();
  EXPECT_TRUE(event.IsActive()) << "open while the trapped person is injured";
  trapped->mInjuryState = 3;
  event.Update();
  EXPECT_FALSE(event.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(event).success);
  // The end just queues the markers. The tree and the debris are still in the scene, which is why
  // they can be looked up here by name or id.
  EXPECT_EQ(MarkersOf(EDestructionMarkerDeleteObject::kType, fallen->GetId()), 1);
  EXPECT_EQ(MarkersOf(EDestructionMarkerDeleteObject::kType, Named("_detree1debris")->GetId()), 1);
}

TEST_F(StormTreeScene, TheCarUnderATreeIsAWreckThatNoUnitMayExtinguishOrTowUntilACraneLiftsTheTree) {
  Site(1, 0.0f, true, false, false);
  EFPTumbledTree& event = Trees(1, 1);
  ASSERT_EQ(Fire(event), 2);
  auto* car = dynamic_cast<EVehicle*>(Named("_catree1accident"));
  EGenericObject* tree = Named("_TuTree1debris");
  ASSERT_NE(car, nullptr);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(car->mEventType, event.GetEventId());
  EXPECT_EQ(car->GetFlags() & OF_FLAG_0, 0u) << "nobody trapped inside: a tow truck may load it up once freed";
  EXPECT_FLOAT_EQ(car->mSmokeLevelDuration, EFPTumbledTree::kWreckSmokeSeconds);
  // The three flags are missing while the tree lies on the car; they are what the crane gives back
  // further down.
  EXPECT_EQ(car->GetFlags() & (OF_TRANSPORTABLE | OF_RECOVERABLE | OF_COOLABLE), 0u);
  EXPECT_TRUE(Named("ortree1")->IsHidden());

  EFreeplayObservers& observers = controller->GetObservers();
  EGenericObject* other = Thing("bench", 100.0f, 100.0f);
  EXPECT_FALSE(observers.IsCommandAllowed("Extinguish", nullptr, car));
  EXPECT_TRUE(observers.IsCommandAllowed("Extinguish", nullptr, other));
  // The observer forbids extinguishing but has no objection to recovering. Towing is held off by
  // the missing flags instead, so both halves are needed to keep units away from the wreck.
  EXPECT_TRUE(observers.IsCommandAllowed("Recover", nullptr, car));
  // A crane lifting another object frees nothing; lifting the tree frees the car at once.
  EActionInfo info;
  info.owner = other;
  // Object 1 of the action is the thing lifted. The owner stays the same in both calls, so the
  // lifted object alone decides whether the car is freed.
  info.SetObject(1, other);
  observers.OnActionEnd("EActionLiftWithCrane", &info);
  EXPECT_FALSE(observers.IsCommandAllowed("Extinguish", nullptr, car));
  info.SetObject(1, tree);
  observers.OnActionEnd("EActionLiftWithCrane", &info);
  EXPECT_TRUE(observers.IsCommandAllowed("Extinguish", nullptr, car));
  EXPECT_EQ(car->GetFlags() & (OF_TRANSPORTABLE | OF_RECOVERABLE | OF_COOLABLE),
            static_cast<uint32_t>(OF_TRANSPORTABLE | OF_RECOVERABLE | OF_COOLABLE));
  // The car is free already, but the observer leaves the list at the next update and not when the
  // action ends.
  observers.UpdateObservers();
  EXPECT_EQ(observers.Size(), 0u);

  event.Update();
  EXPECT_TRUE(event.IsActive()) << "open while the wreck is there";
  // Removing the car stands in for its being towed away; the event needs it gone, not merely
  // freed.
  scene->RemoveActor(car);
  event.Update();
  EXPECT_FALSE(event.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(event).success);
}

TEST_F(StormTreeScene, ATreeThatLeavesTheSceneFreesItsCarAndTheSitesComeBackFromTheRecord) {
  Site(2, 0.0f, true, false, false);
  EFPTumbledTree& event = Trees(1, 1);
  ASSERT_EQ(Fire(event), 2);
  auto* car = dynamic_cast<EVehicle*>(Named("_catree2accident"));
  ASSERT_NE(car, nullptr);
  EFreeplayObservers& observers = controller->GetObservers();
  observers.UpdateObservers();
  EXPECT_EQ(observers.Size(), 1u) << "waits while the tree lies there";
  // The tree can also vanish without a crane. The next update of the observers then frees the car
  // in the same way and drops the observer.
  scene->RemoveActor(Named("_TuTree2debris"));
  observers.UpdateObservers();
  EXPECT_EQ(observers.Size(), 0u);
  EXPECT_NE(car->GetFlags() & OF_RECOVERABLE, 0u);

  EFPTumbledTree copy;
  ASSERT_TRUE(RoundTrip(event, copy, kStormNow));
  // Site 2 is the only one built, so the list has two entries: the empty site 1, with -1 for its
  // ids, and site 2 at index 1. The gap has to survive saving too.
  ASSERT_EQ(copy.GetSites().size(), 2u);
  EXPECT_EQ(copy.GetSites()[1].ids[EFPTumbledTree::kCar], event.GetSites()[1].ids[EFPTumbledTree::kCar]);
  EXPECT_EQ(copy.GetSites()[0].ids[EFPTumbledTree::kStanding], -1);
  EXPECT_EQ(copy.GetMinCountTrees(), 1);
}

// ---------------------------------------------------------------------------------------------
// Helicopter crash

class StormCrashScene : public StormScene {
 protected:
  // The path runs along y = 0 from x = -4000 to x = 4000, so a site at x = 1000 lies right under
  // the flight.
  void SetUp() override {
    StormScene::SetUp();
    Prototypes();
    Path(EFPChopperCrash::kPathName, -4000.0f, 0.0f, 4000.0f, 0.0f);
  }
  // Crash site N around x: its four parts (`parts` of them).
  void Site(int n, float x, int parts = 4) {
    // Parts are 50 units apart: a site at 1000 has them at 1000, 1050, 1100 and 1150. Asking for
    // three leaves out the last one and makes the site incomplete.
    for (int part = 0; part < parts; ++part)
      Thing(std::string(EFPChopperCrash::kPartPrefixes[part]) + std::to_string(n), x + 50.0f * static_cast<float>(part),
            0.0f);
  }
  EFPChopperCrash& Crash(int chance, int flag = 1, int areas = 1) {
    return Loaded<EFPChopperCrash>("<DestructionRadius value=\"10\"/><NumDestructionAreas value=\"" +
                                   std::to_string(areas) + "\"/><ChanceChopperCrash value=\"" + std::to_string(chance) +
                                   "\"/><EventFlag value=\"" + std::to_string(flag) + "\"/>");
  }
  // Recognises helicopters by the file name of their prototype, so flyovers and crashing ones are
  // counted alike and parked cars are not.
  int Helicopters() const {
    int count = 0;
    for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
      const auto* vehicle = dynamic_cast<const EVehicle*>(node->mValue);
      if (vehicle != nullptr && vehicle->GetPrototype() != nullptr &&
          vehicle->GetPrototype()->mFileName == BLWString(EFPChopperCrash::kHelicopterPrototype))
        ++count;
    }
    return count;
  }
  // Gives the first crash observer still watching, or null when there is none, as after a mere
  // flyover.
  EFPObserverChopperCrash* Observer() {
    return static_cast<EFPObserverChopperCrash*>(
        controller->GetObservers().FindWatchingByType(EFPObserverChopperCrash::kType, 0));
  }
};

TEST_F(StormCrashScene, TheChanceDecidesTheCrashAndAFlyoverLeavesAtThePathEnd) {
  Site(1, 1000.0f);
  EFPChopperCrash& never = Crash(0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Fire(never), 0);
  EXPECT_EQ(Helicopters(), 10) << "each attempt sends a flyover";
  EXPECT_EQ(Observer(), nullptr);
  // A flyover leaves the map at the end of its path.
  Actor* path = scene->FindPathByCString(EFPChopperCrash::kPathName);
  // No cars were placed in this case, so the first vehicle of the scene is one of the ten
  // flyovers.
  auto* flyover = static_cast<EGenericObject*>(scene->mVehicles.First()->mValue);
  // A result of 1 means that the end of the path was dealt with, and the helicopter loses its
  // event number. Without a path the handler gives 0.
  EXPECT_EQ(controller->OnPathEnd(path, flyover), 1);
  EXPECT_EQ(flyover->mEventType, -1);
  EXPECT_EQ(fpevents::StormPathEnd(nullptr, flyover), 0);

  // The reload changes the same instance, so `never` now has a chance of 100 as well; it is not
  // used again after this.
  EFPChopperCrash& always = Crash(100);
  ASSERT_EQ(Fire(always), 1);
  ASSERT_NE(Observer(), nullptr);
  for (int part = 0; part < EFPChopperCrash::kPartCount; ++part) {
    EGenericObject* copy = scene->FindGenericObject(always.GetPartCopy(static_cast<EFPChopperCrash::Part>(part)));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsHidden());
    EXPECT_NE(copy->GetFlags() & OF_TRANSPORTABLE, 0u);
  }
  EXPECT_FALSE(always.IsActive()) << "hidden until the crash";
}

TEST_F(StormCrashScene, AnIncompleteSiteOrNoSiteMakesNoHelicopterAndMissingKeysHaveSafeValues) {
  Site(1, 1000.0f, 3);
  EFPChopperCrash& event = Crash(100);
  EXPECT_EQ(Fire(event), 0);
  EXPECT_EQ(Helicopters(), 0);
  // With no areas there is nothing to draw a site from, so the start has to be refused before a
  // number is drawn.
  EFPChopperCrash& none = Crash(100, 1, 0);
  EXPECT_EQ(Fire(none), 0) << "no site to divide by";
  EXPECT_EQ(Helicopters(), 0);
  EFPChopperCrash& keyless = Loaded<EFPChopperCrash>("<NumDestructionAreas value=\"1\"/>", false);
  // The same instance had a chance of 100 just before, so a missing key sets its fallback value
  // and does not keep the old one.
  EXPECT_EQ(keyless.GetChance(), 0);
  EXPECT_FLOAT_EQ(keyless.GetDestructionRadius(), 10.0f);
  EXPECT_EQ(keyless.GetEventFlag(), 1);
  // Site numbers outside 1 .. NumDestructionAreas are no sites.
  Thing("choppercockpit0", 0.0f, 0.0f);
  Thing("choppercockpit7", 0.0f, 0.0f);
  EFPChopperCrash& checked = Crash(100, 1, 1);
  // The length follows from the key and not from the objects found: cockpits numbered 0 and 7 add
  // no entry when there is one area.
  EXPECT_EQ(checked.GetAreas().size(), 1u);
}

TEST_F(StormCrashScene, TheEventFlagChoosesTheTexts) {
  struct Row {
    int flag;
    const char16_t* text;
    const char16_t* supervisor;
  };
  const Row rows[] = {
      {1, u"ID_FREEPLAY_EVENT_CHOPPERCRASH", u"ID_SUPERV_EVENT_56"},
      {2, u"ID_MP_EVENT_CHOPPERCRASH_SNOW", u"ID_SUPERV_EVENT_86"},
      {3, u"ID_MP_EVENT_CHOPPERCRASH_STORM", u"ID_SUPERV_EVENT_90"},
      {4, u"ID_FREEPLAY_EVENT_CHOPPERCRASH", u"ID_SUPERV_EVENT_110"},
      {5, nullptr, nullptr},  // keeps the ones it had
  };
  Site(1, 1000.0f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flag);
    EFPChopperCrash& event = Crash(100, row.flag);
    // Read before the start because flag 5 sets no texts. The rows share one instance, so the last
    // row has to end up with the texts of flag 4.
    const BLWString text = event.GetTextId(), supervisor = event.GetSupervisorStart();
    ASSERT_EQ(Fire(event), 1);
    EXPECT_EQ(event.GetTextId(), row.text != nullptr ? BLWString(row.text) : text);
    EXPECT_EQ(event.GetSupervisorStart(), row.supervisor != nullptr ? BLWString(row.supervisor) : supervisor);
    // The run of this row stopped before its crash. Ending the hidden start and clearing the
    // observers lets the next row start afresh.
    event.EndHiddenStart();
    controller->GetObservers().Clear();
  }
}

TEST_F(StormCrashScene, TheHelicopterFallsAtItsSiteLaysOutTheCrashAndTheEventWaitsForThePartCopies) {
  Site(1, 1000.0f);
  EPerson* bystander = Civilian(1100.0f, 0.0f);
  EVehicle* parked = Car(u"parked", 1050.0f, 100.0f);
  // Out of the destruction radius (10 m).
  EPerson* far = Civilian(2000.0f, 0.0f);
  // The three are filed with proper boxes so that the impact can find them by place. The bystander
  // is 100 units from the site, the car about 112 and the far person 1000.
  Grid(bystander);
  Grid(parked);
  Grid(far);
  EFPChopperCrash& event = Crash(100);
  ASSERT_EQ(Fire(event), 1);
  EFPObserverChopperCrash* observer = Observer();
  ASSERT_NE(observer, nullptr);
  // The id is kept because the helicopter is removed at the impact; afterwards it can be asked for
  // by id but no longer through the pointer.
  const int32_t helicopterId = observer->GetHelicopterId();
  EGenericObject* helicopter = scene->FindGenericObject(helicopterId);
  ASSERT_NE(helicopter, nullptr);
  EXPECT_EQ(helicopter->mEventType, event.GetEventId());
  EFreeplayObservers& observers = controller->GetObservers();
  observers.UpdateObservers();
  EXPECT_EQ(observer->GetPhase(), EFPObserverChopperCrash::kFlying) << "far from the cockpit";
  // Within 35 m of the cockpit: the fall starts.
  helicopter->mPosition = {1000.0f + fpevents::MetersToUnits(30.0f), 0.0f, 0.0f};
  observers.UpdateObservers();
  EXPECT_EQ(observer->GetPhase(), EFPObserverChopperCrash::kFalling);
  observers.UpdateObservers();
  // The fall may be over within this one update, so an empty action list is accepted as well as a
  // running crash action.
  EXPECT_TRUE(helicopter->IsCurrentAction(EActionChopperCrash::kClassName) || !helicopter->HasActions());
  // Down: the impact.
  helicopter->GetActionList().Clear();
  helicopter->mPosition = {1000.0f, 0.0f, 0.0f};
  Grid(helicopter);
  // This one update does the whole impact: it hurts and wrecks what is near, shows the part
  // copies, makes the event active and ends the observer.
  observers.UpdateObservers();
  EXPECT_EQ(observers.Size(), 0u);
  EXPECT_TRUE(event.IsActive()) << "announced at the crash";
  EXPECT_GT(bystander->GetInjuryState(), 0);
  EXPECT_EQ(bystander->mEventType, event.GetEventId());
  EXPECT_EQ(parked->mEventType, event.GetEventId());
  EXPECT_TRUE(parked->IsSmokingVehicle()) << "wrecked";
  EXPECT_EQ(far->GetInjuryState(), 0);
  // Removal waits for the end of the tick, so the helicopter's id can be relied on to be gone only
  // after this call.
  scene->RemoveActorsAfterTick();
  EXPECT_EQ(scene->FindGenericObject(helicopterId), nullptr) << "the helicopter is gone";
  for (int part = 0; part < EFPChopperCrash::kPartCount; ++part)
    EXPECT_FALSE(scene->FindGenericObject(event.GetPartCopy(static_cast<EFPChopperCrash::Part>(part)))->IsHidden());

  // Nobody hurt, nothing wrecked: still open while a part copy remains.
  bystander->mEventType = -1;
  parked->mEventType = -1;
  // Starts at 1 to leave the cockpit, part 0, lying there. One remaining copy must be enough to
  // keep the event open.
  for (int part = 1; part < EFPChopperCrash::kPartCount; ++part)
    scene->RemoveActor(scene->FindGenericObject(event.GetPartCopy(static_cast<EFPChopperCrash::Part>(part))));
  event.Update();
  EXPECT_TRUE(event.IsActive());
  scene->RemoveActor(scene->FindGenericObject(event.GetPartCopy(EFPChopperCrash::kCockpit)));
  event.Update();
  EXPECT_FALSE(event.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(event).success);
}

TEST_F(StormCrashScene, ADeathAtTheCrashLosesItAndTheLeftPartsGetMarkersAndTheRecordsComeBack) {
  Site(1, 1000.0f);
  EFPChopperCrash& event = Crash(100);
  ASSERT_EQ(Fire(event), 1);
  // No impact is played here, and the start gave 1, so the event has to be made active by hand
  // before Update can judge it.
  event.MarkActive();
  EPerson* victim = Civilian(0.0f, 0.0f);
  victim->mEventType = event.GetEventId();
  victim->mInjuryState = 3;
  event.Update();
  EXPECT_FALSE(event.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(event).success);
  // The copies are still hidden because the crash never came, yet they must be cleared away like
  // visible ones.
  for (int part = 0; part < EFPChopperCrash::kPartCount; ++part)
    EXPECT_EQ(MarkersOf(EDestructionMarkerDeleteObject::kType,
                        event.GetPartCopy(static_cast<EFPChopperCrash::Part>(part))),
              1);

  EFPChopperCrash copy;
  ASSERT_TRUE(RoundTrip(event, copy, kStormNow));
  EXPECT_EQ(copy.GetAreas().size(), 1u);
  EXPECT_EQ(copy.GetAreas()[0].ids[EFPChopperCrash::kTail], event.GetAreas()[0].ids[EFPChopperCrash::kTail]);
  EXPECT_EQ(copy.GetPartCopy(EFPChopperCrash::kRotor), event.GetPartCopy(EFPChopperCrash::kRotor));
  EXPECT_EQ(copy.GetChance(), 100);

  // The observer's record: a loaded one goes on with the same helicopter and phase.
  ASSERT_NE(Observer(), nullptr);
  const std::string file = File("observer.bin");
  {
    // The archive is closed, with the result checked, before the file is opened again, so the
    // whole record is on disk when it is read. Both archives get the same version, so they agree
    // on the layout.
    BLArchive out;
    out.SetVersion(kStormNow);
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    ASSERT_TRUE(Observer()->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  BLArchive in;
  in.SetVersion(kStormNow);
  ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
  // The loader knows just the type number at first; the factory makes the matching empty observer,
  // which then reads its own fields.
  std::unique_ptr<EFreeplayObserver> loaded(CreateFreeplayObserverForLoad(EFPObserverChopperCrash::kType));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(loaded->SerializeFrom(in));
  EXPECT_EQ(static_cast<EFPObserverChopperCrash&>(*loaded).GetHelicopterId(), Observer()->GetHelicopterId());
}

}  // namespace
