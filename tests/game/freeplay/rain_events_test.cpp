// The kinds that come with the sky on scenes built in code under the freeplay controller: the
// flood's areas, its choice of free areas, what the water does to those standing in it, its
// variants, its clean-up of the areas it flooded and its refusal when a part is missing; the
// freezing rain's victim count and hidden start; the meteor shower's weight, keys, strikes on
// cars, persons and target areas, its view rule, a second shower in one game, and the meteor
// observer's crane lift.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actors/liquid.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/epidemic_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/rain_events.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay_play.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/game/freeplay/weather_event_scene.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Each weather names one follower: "fair" leads to "Heavy Rain" and the other four lead back to
// "fair". "Light Rain", "Thunderstorm" and "Cloudy" are therefore never reached by a transition,
// and a test that needs one must set it by name.
constexpr const char16_t* kRainClimate =
    u"<climate initial=\"fair\">"
    u" <weather name=\"fair\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <transition state=\"Heavy Rain\"/></weather>"
    u" <weather name=\"Light Rain\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <rain intensity=\"0.3\"/><transition state=\"fair\"/></weather>"
    u" <weather name=\"Heavy Rain\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <rain intensity=\"1\"/><transition state=\"fair\"/></weather>"
    u" <weather name=\"Thunderstorm\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <rain intensity=\"1\"/><transition state=\"fair\"/></weather>"
    u" <weather name=\"Cloudy\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <transition state=\"fair\"/></weather>"
    u"</climate>";

// The same path creates the prototype in the RainMeteors set-up and goes into the shower's
// "meteorpt" key in AddShower. The two must stay equal, or the shower would name a prototype the
// manager does not have.
constexpr const char16_t* kMeteorPrototype = u"mod:Prototypes/Objects/Misc/meteor01.zqp";

// Tests build their actors with the Add helpers first and add the event kind afterwards, because
// the kind looks up its named parts when it is added. Trigger then starts the event; TickKind or
// Update drives it, and Tagged and Markers read what it left behind.
class RainEvents : public fptest::WeatherEventScene {
 protected:
  RainEvents() : WeatherEventScene(kRainClimate, "zun-fprain") {}
  void SetUp() override {
    // The base set-up has to come first, since the controller used below comes from it. The
    // observers are registered so that they can be made again from their type number, and the
    // marker queue is switched on because Markers() reads it.
    fptest::WeatherEventScene::SetUp();
    fpevents::RegisterEpidemicObservers();
    fpevents::RegisterTrafficObservers();
    fpevents::RegisterRainObservers();
    controller->EnableDestructionMarkers();
  }
  // The new person is handed to the scene and never deleted here. Without a name it stays unnamed,
  // so the flood's search by name does not pick it up as one of its parts.
  EPerson* AddPerson(float x, float y, int32_t role = PRT_CIVILIAN, const char16_t* name = nullptr) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetRole(role, true);
    if (name != nullptr) person->SetName(BLWString(name));
    PlaceInGrid(*person, x, y);
    return person;
  }
  // An object without a model stands in the scene grid as a box of 40 units round its place.
  void PlaceInGrid(EGenericObject& placed, float x, float y) {
    // Position and box are set together: the grid works with the box, which for an object without
    // a model has to be given by hand. A person at (-2150, -2150) covers -2170 to -2130 on both
    // axes.
    placed.SetPosition(x, y, 0.0f);
    placed.SetBox(eng::Vec3{x - 20.0f, y - 20.0f, 0.0f}, eng::Vec3{x + 20.0f, y + 20.0f, 180.0f});
    // The object is taken out and added again so that the grid files it under the box just set,
    // not under the place it had when it joined the scene.
    scene->mGrid.RemoveObject(&placed, true);
    scene->mGrid.AddObject(&placed);
  }
  // The tests use function type 0 for a civil car, 1 for a crane and 2 for squad vehicles. The
  // difference matters to the flood, which removes the first sort and keeps the last.
  EVehicle* AddCar(float x, float y, int32_t functionType = 0, const char16_t* name = nullptr) {
    auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    car->SetFunctionType(functionType);
    if (name != nullptr) car->SetName(BLWString(name));
    PlaceInGrid(*car, x, y);
    return car;
  }
  // Makes a square with sides of twice `half`, its corners given in order round the outline. A
  // zone at (-2000, -2000) with half 200 spans -2200 to -1800 on both axes. Refresh comes after
  // the last corner so that it sees the whole outline.
  VirtualObject* AddZone(const std::u16string& name, float x, float y, float half) {
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->SetName(BLWString(name.c_str()));
    zone->mPolygon->AddPoint(x - half, y - half, 0.0f, false);
    zone->mPolygon->AddPoint(x + half, y - half, 0.0f, false);
    zone->mPolygon->AddPoint(x + half, y + half, 0.0f, false);
    zone->mPolygon->AddPoint(x - half, y + half, 0.0f, false);
    zone->Refresh();
    return zone;
  }
  // A flood area A at (x, y) with `spots` spots 1, 2, ... and, when asked, a landing stage.
  struct Area {
    // The vectors count from 0 while spots count from 1, so spot s has its person, wreck and
    // effect at index s - 1. `landing` stays null when the area was made without a stage.
    Liquid* liquid = nullptr;
    VirtualObject* zone = nullptr;
    WaitingPoint* landing = nullptr;
    std::vector<EPerson*> persons;
    std::vector<EVehicle*> wrecks;
    std::vector<EGenericObject*> effects;
  };
  // The flood finds its parts by name alone, so the names built here are the link between scene
  // and event. Area 2 with spot 1 gives "OverAfterRain_Person2_1", "OverAfterRain_CarWreck2_1" and
  // so on; a changed prefix would leave the area unfound.
  Area AddFloodArea(int area, float x, float y, int spots, bool landing = true) {
    Area made;
    // One character holds the number, so areas, and spots further down, must lie between 1 and 9.
    const std::u16string a = std::u16string(1, static_cast<char16_t>(u'0' + area));
    made.liquid = static_cast<Liquid*>(scene->AddActor(new Liquid(), false));
    made.liquid->SetName(BLWString((u"OverAfterRain_Liquid" + a).c_str()));
    Polygon outline;
    for (const eng::Vec3& p : {eng::Vec3{x - 200, y - 200, 0}, eng::Vec3{x + 200, y - 200, 0},
                               eng::Vec3{x + 200, y + 200, 0}, eng::Vec3{x - 200, y + 200, 0}})
      outline.AddPoint(p, false);
    made.liquid->SetOutline(outline, false);
    made.zone = AddZone(u"OverAfterRain_VirtualObj" + a, x, y, 200.0f);
    if (landing) {
      // The stage stands 300 units to the side of the centre, 100 beyond the water's edge at 200,
      // so it is on dry ground even when the area is flooded.
      made.landing = static_cast<WaitingPoint*>(scene->AddActor(new WaitingPoint(eng::Vec4{x + 300, y, 0, 1}, 100.0f), false));
      made.landing->SetName(BLWString((u"OverAfterRain_LandingStage" + a).c_str()));
    }
    for (int s = 1; s <= spots; ++s) {
      const std::u16string m = a + u"_" + std::u16string(1, static_cast<char16_t>(u'0' + s));
      // Spot 1 lies at x - 40 and spot 2 at x + 20. The divers' zones reach 30 to each side, so
      // these two meet at x - 10 without overlapping.
      const float sx = x - 100.0f + 60.0f * static_cast<float>(s);
      AddZone(u"OverAfterRain_Diver" + m, sx, y, 30.0f);
      // Person, wreck and effect share the middle of the spot. They are templates: the flood hides
      // them when it is added and later shows copies of the persons and wrecks.
      made.persons.push_back(AddPerson(sx, y, PRT_CIVILIAN, (u"OverAfterRain_Person" + m).c_str()));
      made.wrecks.push_back(AddCar(sx, y, 0, (u"OverAfterRain_CarWreck" + m).c_str()));
      auto* effect = static_cast<EGenericObject*>(scene->AddActor(new EObject(), false));
      effect->SetName(BLWString((u"OverAfterRain_Effect" + m).c_str()));
      effect->SetPosition(sx, y, 0.0f);
      made.effects.push_back(effect);
    }
    return made;
  }
  template <class Record>
  static bool Save(Record& record, const std::string& file) {
    // The version is set before the record is written and must be the one Load sets, since a
    // record may lay out its fields by version.
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    out.SetVersion(fpevents::kKindRecordsVersion);
    const bool saved = record.SerializeTo(out);
    // Close stands first in the condition so that the archive is closed even when the record
    // failed to write; a failure of either one gives false.
    return out.Close() && saved;
  }
  template <class Record>
  static bool Load(Record& record, const std::string& file) {
    // Reads a record back into an object that was never added to the scene, so what the tests then
    // find in it came from the file or its own defaults.
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(fpevents::kKindRecordsVersion);
    return record.SerializeFrom(in);
  }
  // Collects persons by the event number they carry, hidden ones included. That is how the tests
  // reach victims lying inside wrecks, which cannot be seen in the scene.
  std::vector<EPerson*> Tagged(int32_t tag) {
    std::vector<EPerson*> found;
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      auto* person = static_cast<EPerson*>(node->mValue);
      if (person->mEventType == tag) found.push_back(person);
    }
    return found;
  }
  // The types of the queued destruction markers and the objects they hold.
  std::multiset<std::pair<int32_t, int32_t>> Markers() {
    // A multiset keeps duplicates, so an expected count of 1 also fails when the same object was
    // queued twice with the same marker type.
    std::multiset<std::pair<int32_t, int32_t>> found;
    EDestructionMarkerQueue& queue = controller->GetDestructionMarkers();
    for (int i = 0; i < queue.GetCount(); ++i) found.emplace(queue.Get(i)->GetType(), queue.Get(i)->GetObjectId());
    return found;
  }
  // The observers go before the kind in each tick, so the kind's update sees what they did in that
  // tick. The one extra step makes sure the time is passed in spite of the cut to a whole number:
  // with a tick of 0.25 s, 10.5 s would give 42 + 1 = 43 steps.
  void TickKind(EFreeplayEvent& kind, float seconds) {
    const float tick = GetSceneGameSession().GetTickLength();
    for (int i = 0; i < static_cast<int>(seconds / tick) + 1; ++i) {
      controller->UpdateObservers();
      kind.Update();
    }
  }
};

// Writes the count as one digit, so it serves 0 to 9 only. For -1 the sum would give the character
// before '0', which is why flooding every area has its own constant below.
std::u16string FloodKeys(int count) {
  return u"<NumberOfFloodedAreas value=\"" + std::u16string(1, static_cast<char16_t>(u'0' + count)) + u"\"/>";
}
constexpr const char16_t* kFloodAll = u"<NumberOfFloodedAreas value=\"-1\"/>";

// ---------------------------------------------------------------------------------------------
// The group

TEST_F(RainEvents, TheGroupMakesItsThreeKindsAndTheMeteorObserverLoadsByType) {
  // Each name is tried twice: the factory must make a kind that answers to it, and the
  // controller's roster must already hold one.
  for (const char* name : {"EFPOverflowAfterRain", "EFPFreezingRain", "EFPMeteorShower"}) {
    std::unique_ptr<EFreeplayEvent> kind = fpevents::MakeRainKind(name);
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_TRUE(kind->HasTypeName(name));
    EXPECT_NE(dynamic_cast<EFreeplayEvent*>(controller->FindEventByType(name)), nullptr) << "in the roster: " << name;
  }
  // An unknown name and a null name both give null, so a caller has to check the result before
  // using it.
  EXPECT_EQ(fpevents::MakeRainKind("EFPHail"), nullptr);
  EXPECT_EQ(fpevents::MakeRainKind(nullptr), nullptr);
  std::unique_ptr<EFreeplayObserver> observer(CreateFreeplayObserverForLoad(EFPObserverMeteorShower::kType));
  ASSERT_NE(observer, nullptr);
  // The number is written out instead of compared with kType, so that a changed constant fails
  // here. Loading picks the observer's class by this number.
  EXPECT_EQ(observer->GetType(), 43);
}

TEST_F(RainEvents, EachKindIsDrawnOnlyInItsWeather) {
  // The flood is drawn in the three rain weathers and the meteors in "fair" only; "cloudy" gives
  // both a weight of 0. A kind with weight 2 in the wrong row would start under the wrong sky.
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(1));
  auto* meteors = Add<EFPMeteorShower>(
      u"<NumHitPersons value=\"1\"/><NumHitCars value=\"1\"/><NumMeteorTargetAreas value=\"1\"/>"
      u"<ChanceBlockedByMeteor value=\"50\"/><MeteorBurnRadius value=\"10\"/>");
  ASSERT_NE(flood, nullptr);
  ASSERT_NE(meteors, nullptr);
  struct Row {
    const char16_t* state;
    float flood, meteors;
  };
  for (const Row& row : {Row{u"fair", 0.0f, 2.0f}, Row{u"light rain", 2.0f, 0.0f}, Row{u"heavy rain", 2.0f, 0.0f},
                         Row{u"thunderstorm", 2.0f, 0.0f}, Row{u"cloudy", 0.0f, 0.0f}}) {
    // The state is set directly instead of waiting for the climate to get there. The rows use
    // small letters where the climate has "Light Rain", so the test also relies on a search that
    // ignores case.
    weather->SetStateByName(row.state, 0.0f);
    EXPECT_FLOAT_EQ(flood->GetAverageFrequency(), row.flood) << BLWString(row.state).ToNarrow().GetText();
    EXPECT_FLOAT_EQ(meteors->GetAverageFrequency(), row.meteors) << BLWString(row.state).ToNarrow().GetText();
  }
}

// ---------------------------------------------------------------------------------------------
// Flood after rain

TEST_F(RainEvents, InitPreparesTheAreasDryAndHidesTheirTemplates) {
  // Area 1 has two spots and a landing stage, area 2 one spot and no stage. Both must be accepted,
  // because the stage is an optional part and is recorded as -1 when absent.
  Area one = AddFloodArea(1, -2000, -2000, 2);
  Area two = AddFloodArea(2, 2000, 2000, 1, false);
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(1));
  ASSERT_NE(flood, nullptr);
  EXPECT_EQ(flood->GetNumAreas(), 2);
  ASSERT_EQ(flood->GetAreas().size(), 2u);
  // Areas are looked up by the number in their names, spots by position in a vector. Hence at(1)
  // is area 1, but spots[1] is the spot numbered 2.
  const FloodArea& first = flood->GetAreas().at(1);
  EXPECT_EQ(first.liquid, one.liquid->GetId());
  EXPECT_EQ(first.zone, one.zone->GetId());
  EXPECT_EQ(first.landingStage, one.landing->GetId());
  ASSERT_EQ(first.spots.size(), 2u);
  EXPECT_EQ(first.spots[1].number, 2);
  EXPECT_EQ(first.spots[1].personTemplate, one.persons[1]->GetId());
  // Copies exist only while a flood runs; -1 means there is none, and the clean-up puts the fields
  // back to it.
  EXPECT_EQ(first.spots[1].wreckCopy, -1);
  EXPECT_EQ(flood->GetAreas().at(2).landingStage, -1);
  EXPECT_TRUE(one.liquid->IsHidden());
  EXPECT_TRUE(two.liquid->IsHidden());
  EXPECT_TRUE(one.persons[0]->IsHidden());
  EXPECT_TRUE(one.persons[0]->HasFlag(OF_HIDDEN));
  EXPECT_TRUE(one.wrecks[1]->IsHidden());
  // The landing stage has to stay out of use until there is water next to it; the flood switches
  // it on.
  EXPECT_FALSE(one.landing->mActive);
}

// "NumberOfFloodedAreas" -1 floods every area; more areas than the map has never start.
TEST_F(RainEvents, MinusOneFloodsEveryAreaAndTooManyNeverStart) {
  Area one = AddFloodArea(1, -2000, -2000, 1);
  Area two = AddFloodArea(2, 2000, 2000, 1);
  auto* flood = Add<EFPOverflowAfterRain>(kFloodAll);
  ASSERT_NE(flood, nullptr);
  // Forcing variant 0 fixes the outcome to one visible drowning person a spot, so the counts below
  // do not hang on a random draw.
  flood->SetForcedVariant(0);
  // The flood's Trigger gives 2 when it started and 0 when it refused. The freezing rain and the
  // meteor shower give 1 for their start.
  ASSERT_EQ(flood->Trigger(place, object, false), 2);
  EXPECT_TRUE(flood->IsActive());
  EXPECT_EQ(flood->GetFloodedAreas(), (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(one.liquid->IsHidden());
  EXPECT_FALSE(two.liquid->IsHidden());
  EXPECT_TRUE(one.landing->mActive);
  EXPECT_EQ(Tagged(flood->GetEventId()).size(), 2u) << "one drowning person a spot";
  // Where the water lies: the last area's.
  EXPECT_NEAR(place.x, 2000.0f, 1.0f);
  EXPECT_NEAR(place.y, 2000.0f, 1.0f);

}

// The count in the key is a demand, not an upper limit: with 2 asked and 1 present the flood stays
// away instead of filling the one area it has.
TEST_F(RainEvents, TwoAreasAskedOfAMapWithOneNeverStart) {
  Area one = AddFloodArea(1, -2000, -2000, 1);
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(2));
  ASSERT_NE(flood, nullptr);
  ASSERT_EQ(flood->GetNumAreas(), 1);
  EXPECT_EQ(flood->Trigger(place, object, false), 0);
  EXPECT_FALSE(flood->IsActive());
  EXPECT_TRUE(one.liquid->IsHidden());
}

TEST_F(RainEvents, AnAreaHoldingAnotherEventsVehicleOrPersonIsNotChosen) {
  Area one = AddFloodArea(1, -2000, -2000, 1);
  Area two = AddFloodArea(2, 2000, 2000, 1);
  // The car stands at (-2100, -1900), inside area 1's zone of -2200 to -1800. Its tag 77 marks it
  // as belonging to another event, which blocks the area; an untagged car, with -1, would not.
  EVehicle* busy = AddCar(-2100, -1900, 2);
  busy->mEventType = 77;
  auto* flood = Add<EFPOverflowAfterRain>(kFloodAll);
  ASSERT_NE(flood, nullptr);
  // With -1 the flood wants both areas, and one is taken, so nothing is flooded at all. The free
  // area must stay dry too, which the checks below confirm.
  EXPECT_EQ(flood->Trigger(place, object, false), 0) << "only one of two areas is free";
  EXPECT_TRUE(one.liquid->IsHidden());
  EXPECT_TRUE(two.liquid->IsHidden());
  // The same kind is given new parameters asking for one area. Its earlier refusal must have left
  // it able to start, and it now has to pass over area 1 and take area 2.
  ASSERT_TRUE(flood->LoadParameters(Parse(u"<e>" + std::u16string(fptest::kWeatherKindCommonKeys) + FloodKeys(1) + u"</e>"), true));
  flood->SetForcedVariant(0);
  ASSERT_EQ(flood->Trigger(place, object, false), 2);
  EXPECT_EQ(flood->GetFloodedAreas(), std::vector<int32_t>{2});
  EXPECT_TRUE(one.liquid->IsHidden());
  EXPECT_FALSE(two.liquid->IsHidden());
}

// What stands in the zone when the water comes: a firefighter drowns with the tag, a civil car
// is taken away, a squad car is moved out.
TEST_F(RainEvents, TheWaterDrownsThoseInTheZoneRemovesCivilCarsAndMovesTheOthers) {
  // The zone spans -2200 to -1800. The three actors stand near different corners, 150 units from
  // the centre on each axis, so their boxes of 20 to each side lie wholly inside and do not touch
  // each other.
  Area one = AddFloodArea(1, -2000, -2000, 1);
  EPerson* firefighter = AddPerson(-2150, -2150, PRT_SQUAD);
  // Only the number is kept, because the flood removes this car from the scene and a pointer to it
  // could not be used afterwards.
  const int32_t civilCar = AddCar(-1850, -2150, 0)->GetId();
  EVehicle* squadCar = AddCar(-1850, -1850, 2);
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(1));
  ASSERT_NE(flood, nullptr);
  flood->SetForcedVariant(0);
  ASSERT_EQ(flood->Trigger(place, object, false), 2);
  EXPECT_EQ(firefighter->mEventType, flood->GetEventId());
  EXPECT_EQ(firefighter->GetRoleType(), PRT_DROWNING);
  EXPECT_GT(firefighter->GetInjuryState(), 0) << "drowning";
  EXPECT_EQ(scene->FindVehicle(civilCar), nullptr);
  ASSERT_NE(scene->FindVehicle(squadCar->GetId()), nullptr);
  // A squad car is no victim: it keeps the tag -1, so the clean-up at the event's end does not
  // treat it as part of the flood.
  EXPECT_EQ(squadCar->mEventType, -1);
  EXPECT_FALSE(squadCar->IsHidden());
}

// Variant 0 shows a drowning copy of each spot's person; variant 1 leaves no person visible:
// each lies injured in a wreck under water, with the divers' zone and a wreck observer.
TEST_F(RainEvents, TheVariantsShowDrowningPersonsOrWrecksWithTheirPersonsInside) {
  // With two spots in an area, variant 0 expects two persons shown, variant 1 two wrecks, and
  // variant 2 one of each.
  struct Row {
    int32_t variant;
    size_t shownPersons, wrecks;
  };
  // Three areas of two spots; each run floods the first free one, and another event's car then
  // keeps the flooded area from being chosen again.
  const Area areas[] = {AddFloodArea(1, -2000, -2000, 2), AddFloodArea(2, 2000, -2000, 2),
                        AddFloodArea(3, 2000, 2000, 2)};
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(1));
  ASSERT_NE(flood, nullptr);
  for (const Row& row : {Row{0, 2, 0}, Row{1, 0, 2}, Row{2, 1, 1}}) {
    SCOPED_TRACE(row.variant);
    // The observers of the last run are cleared away in a loop, as there may be one for each
    // wreck. Otherwise the check further down would find an old one and pass or fail for the wrong
    // run.
    while (controller->HasObserverOfType(EFPObserverCarAccident::kType))
      controller->RemoveObserverOfType(EFPObserverCarAccident::kType);
    flood->SetForcedVariant(row.variant);
    ASSERT_EQ(flood->Trigger(place, object, false), 2);
    ASSERT_EQ(flood->GetFloodedAreas().size(), 1u);
    // The rows run through variants 0, 1 and 2 in order while areas 1, 2 and 3 are used up one by
    // one, so the flooded area is always the variant plus 1. Reordering the rows would break this.
    EXPECT_EQ(flood->GetFloodedAreas()[0], row.variant + 1);
    size_t shown = 0, wrecks = 0;
    for (EPerson* person : Tagged(flood->GetEventId())) {
      EXPECT_GT(person->GetInjuryState(), 0);
      if (!person->IsHidden()) {
        ++shown;
        EXPECT_EQ(person->GetRoleType(), PRT_DROWNING);
        EXPECT_FALSE(person->HasFlag(OF_HIDDEN));
        continue;
      }
      // A victim that is hidden must be inside a wreck, and its vehicle number says which one. The
      // wreck itself is visible, so only the person is out of sight.
      auto* wreck = dynamic_cast<EVehicle*>(scene->FindVehicle(person->GetVehicleId()));
      ASSERT_NE(wreck, nullptr) << "a hidden copy lies in its wreck";
      EXPECT_FALSE(wreck->IsHidden());
      EXPECT_TRUE(wreck->HasEnclosedPerson());
      // The link has to hold in both directions: the person carries the wreck's number and the
      // wreck finds the person. Cutting the wreck open needs the second, finding the victim's car
      // the first.
      EXPECT_EQ(wreck->FindLinkedObjectInScene(), person);
      ++wrecks;
    }
    EXPECT_EQ(shown, row.shownPersons);
    EXPECT_EQ(wrecks, row.wrecks);
    EXPECT_EQ(controller->HasObserverOfType(EFPObserverCarAccident::kType), row.wrecks > 0);
    // The event is ended before the next round, since each run needs a fresh Trigger on the same
    // kind.
    flood->Finish(true, false);
    const Polygon* zone = areas[row.variant].zone->GetPolygon();
    // The blocking car goes just inside the zone's lower corner, for area 1 at (-2190, -2190). Its
    // tag 99 makes the area count as taken in the next round.
    AddCar(zone->mBoundsMin.x + 10.0f, zone->mBoundsMin.y + 10.0f, 2)->mEventType = 99;
  }
}

// The zones take their classes' values when they change class: walkable (no water) until the
// flood, water once flooded, so that the persons in it are in water and divers swim there.
TEST_F(RainEvents, TheZoneHoldsWaterOnlyOnceFlooded) {
  // The registry is shared by the whole process, so it is made here before the zone asks for its
  // class and destroyed at the end, so that later tests do not meet these classes.
  TerrainClassRegistry* terrains = TerrainClassRegistry::Create();
  const std::string file = File("terrain.xml");
  std::ofstream(file) << "<terrains><terrain name=\"Freely accessible\"><car value=\"1\"/><diver value=\"1\"/></terrain>"
                         "<terrain name=\"Water\"><car value=\"0\"/><boat value=\"1\"/><diver value=\"1\"/></terrain>"
                         "<terrain name=\"Diver\"><car value=\"0\"/><diver value=\"1\"/></terrain></terrains>";
  ASSERT_TRUE(terrains->Load(BLString(file.c_str()).ToWide().GetText()));
  Area one = AddFloodArea(1, -2000, -2000, 1);
  // The class has to be on the zone before the flood is added, because that is when the flood
  // notes the zone's class and takes the water away.
  one.zone->AddTerrainClass(BLString("Water"));
  one.zone->Refresh();
  ASSERT_TRUE(one.zone->GetVirtualTerrain()->IsWaterType());
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(1));
  ASSERT_NE(flood, nullptr);
  // The name is remembered so that the flood can give the zone its own class back when the water
  // comes.
  EXPECT_STREQ(flood->GetAreas().at(1).zoneTerrainClass.GetText(), "Water");
  EXPECT_FALSE(one.zone->GetVirtualTerrain()->IsWaterType()) << "walkable until the flood";
  flood->SetForcedVariant(0);
  ASSERT_EQ(flood->Trigger(place, object, false), 2);
  EXPECT_TRUE(one.zone->GetVirtualTerrain()->IsWaterType()) << "flooded";
  TerrainClassRegistry::Destroy();
}

// A count of 0 is valid, unlike a count the map cannot meet: the flood starts, has no victims, and
// its first update finds nothing left to solve. `place` is then the origin, with w at 1.
TEST_F(RainEvents, NoAreaToFloodStartsAnEventSolvedAtItsNextUpdate) {
  AddFloodArea(1, -2000, -2000, 1);
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(0));
  ASSERT_NE(flood, nullptr);
  ASSERT_EQ(flood->Trigger(place, object, false), 2);
  EXPECT_FLOAT_EQ(place.x, 0.0f);
  EXPECT_FLOAT_EQ(place.w, 1.0f);
  EXPECT_TRUE(flood->IsActive());
  flood->Update();
  EXPECT_FALSE(flood->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*flood).success);
}

// The clean-up hands over the areas the flood filled, not the first areas by number: area 1 was
// skipped (another event's car stood in it), area 2 flooded.
TEST_F(RainEvents, TheCleanUpCoversTheFloodedAreasWhenTheFirstWasSkipped) {
  Area one = AddFloodArea(1, -2000, -2000, 1);
  Area two = AddFloodArea(2, 2000, 2000, 1);
  EVehicle* busy = AddCar(-2100, -1900, 2);
  busy->mEventType = 77;
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(1));
  ASSERT_NE(flood, nullptr);
  // Variant 1 gives the spot both a wreck and a person inside it, so that the clean-up has one of
  // each to hand over.
  flood->SetForcedVariant(1);
  ASSERT_EQ(flood->Trigger(place, object, false), 2);
  // The spot is copied, not referenced: the clean-up sets the numbers in the event's own record to
  // -1, and they are needed afterwards to look for the markers.
  const FloodSpot spot = flood->GetAreas().at(2).spots[0];
  ASSERT_NE(spot.wreckCopy, -1);
  ASSERT_NE(spot.personCopy, -1);
  // A save in the middle keeps which areas were flooded.
  const std::string file = File("flood.sav");
  ASSERT_TRUE(Save(*flood, file));
  EFPOverflowAfterRain loaded;
  ASSERT_TRUE(Load(loaded, file));
  EXPECT_EQ(loaded.GetFloodedAreas(), std::vector<int32_t>{2});
  EXPECT_EQ(loaded.GetAreas().at(2).spots[0].wreckCopy, spot.wreckCopy);
  EXPECT_EQ(loaded.GetAreas().at(1).zone, one.zone->GetId());

  flood->FinishAndRelease(true);
  const auto markers = Markers();
  EXPECT_EQ(markers.count({EDestructionMarkerLiquid::kType, two.liquid->GetId()}), 1u);
  EXPECT_EQ(markers.count({EDestructionMarkerLiquid::kType, one.liquid->GetId()}), 0u);
  EXPECT_EQ(markers.count({EDestructionMarkerDeleteWreck::kType, spot.wreckCopy}), 1u);
  EXPECT_EQ(markers.count({EDestructionMarkerKilledPerson::kType, spot.personCopy}), 1u);
  // The numbers are cleared once their objects are in the queue, so the event no longer lays claim
  // to copies that the markers now look after.
  EXPECT_EQ(flood->GetAreas().at(2).spots[0].wreckCopy, -1);
  EXPECT_EQ(flood->GetAreas().at(2).spots[0].personCopy, -1);
  EXPECT_FALSE(flood->IsActive());
}

// An area whose water is gone by the end gets no area marker; its spots are still handed over.
TEST_F(RainEvents, AnAreaThatLostItsWaterIsSkippedByTheAreaMarker) {
  Area one = AddFloodArea(1, -2000, -2000, 1);
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(1));
  ASSERT_NE(flood, nullptr);
  flood->SetForcedVariant(0);
  ASSERT_EQ(flood->Trigger(place, object, false), 2);
  // Both numbers are read first, since the liquid leaves the scene on the next step and its
  // pointer must not be used after that.
  const int32_t liquid = one.liquid->GetId();
  const int32_t person = flood->GetAreas().at(1).spots[0].personCopy;
  scene->RemoveActor(one.liquid);
  flood->FinishAndRelease(false);
  const auto markers = Markers();
  EXPECT_EQ(markers.count({EDestructionMarkerLiquid::kType, liquid}), 0u);
  EXPECT_EQ(markers.count({EDestructionMarkerKilledPerson::kType, person}), 1u);
}

// A part of a chosen area that went missing refuses the flood before anything changes.
TEST_F(RainEvents, AMissingPartGivesZeroAndChangesNothing) {
  Area one = AddFloodArea(1, -2000, -2000, 2);
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(1));
  ASSERT_NE(flood, nullptr);
  // The effect of spot 2 goes after the flood was added, so the flood still holds its number.
  // Trigger must therefore check the parts again and not rely on what was found earlier.
  scene->RemoveActor(one.effects[1]);
  // Counted before the bystander joins, so persons + 1 allows for that one alone. The bystander
  // stands in the zone at (-2050, -2050) and would be drowning had the flood begun its work before
  // checking.
  const size_t persons = scene->mPersons.GetCount();
  EPerson* standing = AddPerson(-2050, -2050);
  EXPECT_EQ(flood->Trigger(place, object, false), 0);
  EXPECT_FALSE(flood->IsActive());
  EXPECT_TRUE(one.liquid->IsHidden());
  EXPECT_FALSE(one.landing->mActive);
  EXPECT_EQ(scene->mPersons.GetCount(), persons + 1) << "no copies made";
  EXPECT_EQ(standing->mEventType, -1);
  EXPECT_EQ(standing->GetRoleType(), PRT_CIVILIAN);
}

TEST_F(RainEvents, TheFloodFailsAtADeathAndIsSolvedOnceNobodyIsInjured) {
  AddFloodArea(1, -2000, -2000, 1);
  auto* flood = Add<EFPOverflowAfterRain>(FloodKeys(1));
  ASSERT_NE(flood, nullptr);
  flood->SetForcedVariant(0);
  ASSERT_EQ(flood->Trigger(place, object, false), 2);
  std::vector<EPerson*> victims = Tagged(flood->GetEventId());
  ASSERT_EQ(victims.size(), 1u);
  flood->Update();
  EXPECT_TRUE(flood->IsActive()) << "the drowning person waits";
  // The state is set directly instead of waiting for the person to drown. One death among the
  // tagged persons is enough to end the event as failed.
  victims[0]->mInjuryState = 3;  // dead
  flood->Update();
  EXPECT_FALSE(flood->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*flood).success);
}

// ---------------------------------------------------------------------------------------------
// Freezing rain

TEST_F(RainEvents, TheFreezingRainsVictimsLieBelowTheMaximumAndAMaximumBelowGivesTheMinimum) {
  // The maximum itself is not drawn: 2 and 4 give 2 or 3. With 400 draws it is practically
  // impossible for one of the two to stay out by chance.
  std::set<int32_t> seen;
  for (int i = 0; i < 400; ++i) seen.insert(EFPFreezingRain::DrawVictims(2, 4));
  EXPECT_EQ(seen, (std::set<int32_t>{2, 3}));
  struct Row {
    int32_t min, max, expected;
  };
  // When no number lies between the two limits, the minimum is used: 1 and 1 give 1, and 4 and 2
  // give 4 although the maximum is smaller.
  for (const Row& row : {Row{1, 1, 1}, Row{4, 2, 4}, Row{3, 0, 3}})
    EXPECT_EQ(EFPFreezingRain::DrawVictims(row.min, row.max), row.expected) << row.min << " " << row.max;
}

TEST_F(RainEvents, TheFreezingRainStartsHiddenWithTheHailAndItsObserverWithoutCars) {
  // Equal limits make the draw certain: exactly two victims, which the count below relies on. Four
  // persons are put in the scene so that there are more than enough to choose from.
  auto* rain = Add<EFPFreezingRain>(u"<MinVictims value=\"2\"/><MaxVictims value=\"2\"/>");
  ASSERT_NE(rain, nullptr);
  for (int i = 0; i < 4; ++i) AddPerson(100.0f * static_cast<float>(i) + 2000.0f, 2000.0f);
  EVehicle* car = AddCar(2500, 2500);
  // The 1 here means a hidden start: the event is pending but not yet active, and the hail
  // observer announces it later.
  ASSERT_EQ(rain->Trigger(place, object, false), 1);
  EXPECT_FALSE(rain->IsActive());
  EXPECT_TRUE(rain->IsHiddenStartPending());
  EXPECT_TRUE(controller->HasObserverOfType(EFPObserverHail::kType));
  EXPECT_FLOAT_EQ(scene->mHail->GetIntensity(), 0.5f);
  // A pending start already holds the event number, so a second Trigger is turned away although
  // IsActive is still false.
  EXPECT_EQ(rain->Trigger(place, object, false), 0) << "while its number is held";
  // The special weather is taken by the observer's update and not by Trigger, so one round is
  // needed before the state counts as held.
  controller->UpdateObservers();
  EXPECT_TRUE(weather->IsSpecialStateHeld()) << "the hail holds the special state";
  // Eleven seconds carry the hail past its announcement. By then the event is active, its two
  // victims are hurt, and the special weather has been given back.
  TickKind(*rain, 11.0f);
  EXPECT_TRUE(rain->IsActive()) << "announced by the hail";
  EXPECT_EQ(controller->CountInjuredPersons(rain->GetEventId()), 2);
  EXPECT_FALSE(car->IsWrecked());
  EXPECT_FALSE(weather->IsSpecialStateHeld());
  for (EPerson* person : Tagged(rain->GetEventId())) person->mInjuryState = 3;
  rain->Update();
  EXPECT_FALSE(rain->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*rain).success);
}

// ---------------------------------------------------------------------------------------------
// Meteor shower

constexpr const char16_t* kMeteorKeys =
    u"<NumHitPersons value=\"1\"/><NumHitCars value=\"1\"/><NumMeteorTargetAreas value=\"1\"/>"
    u"<ChanceBlockedByMeteor value=\"0\"/><MeteorBurnRadius value=\"4\"/>";

// Adds the prototypes a strike needs: the meteor, the wrecks a car can turn into, and the persons
// who can be trapped in them. They must exist before a strike, as HitCar leaves a car whole when
// its wreck prototype is lacking.
class RainMeteors : public RainEvents {
 protected:
  void SetUp() override {
    RainEvents::SetUp();
    prototypes = PrototypeManager::Create();
    meteor = prototypes->CreatePrototype(0, BLWString(u"Misc"), BLWString(kMeteorPrototype));
    ASSERT_NE(meteor, nullptr);
    Prototype* smoke = prototypes->CreatePrototype(0, BLWString(u"Misc"), BLWString(u"mod:Prototypes/Objects/Misc/smoke.zqp"));
    PrototypeChild* child = meteor->AddChild(smoke);
    ASSERT_NE(child, nullptr);
    child->mName = u"smoke";
    // The names come from the shower's own lists, so a wreck or person added there is covered here
    // without a change. A strike may pick any of them.
    for (const char16_t* wreck : EFPMeteorShower::kWrecks)
      ASSERT_NE(prototypes->CreatePrototype(Prototype::PT_VEHICLE, BLWString(u"Wrecks_sliceable"), BLWString(wreck)), nullptr);
    for (const char16_t* person : EFPMeteorShower::kEnclosed)
      ASSERT_NE(prototypes->CreatePrototype(Prototype::PT_PERSON, BLWString(u"Civil"), BLWString(person)), nullptr);
  }
  // Adds the "meteorpt" key to the given ones. Tests of a shower without meteors call Add
  // directly, which leaves its prototype list empty.
  EFPMeteorShower* AddShower(const std::u16string& keys) {
    return Add<EFPMeteorShower>(keys + u"<meteorpt prototype=\"" + std::u16string(kMeteorPrototype) + u"\"/>");
  }
  // Sets only the position and not the grid box, which is enough for objects found by name or
  // number, such as target areas and debris.
  EGenericObject* AddPlain(const char16_t* name, float x, float y, Prototype* prototype = nullptr) {
    auto* made = static_cast<EGenericObject*>(scene->AddActor(prototype != nullptr ? new EObject(prototype) : new EObject(), false));
    made->SetName(BLWString(name));
    made->SetPosition(x, y, 0.0f);
    return made;
  }
  EFireObject* AddFire(float x, float y) {
    auto* fire = new EFireObject(eng::Vec4{x, y, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
    scene->AddActor(fire, true);
    return fire;
  }

  PrototypeManager* prototypes = nullptr;
  // Belongs to the manager and is valid only as long as that lives. After
  // PrototypeManager::Destroy this pointer must not be used until it is set again.
  Prototype* meteor = nullptr;
};

TEST_F(RainMeteors, TheKeysAreConvertedAndTheResetDefaultsToo) {
  // Taken from the roster instead of made with Add, so that the values before a successful load
  // can be seen.
  auto* shower = dynamic_cast<EFPMeteorShower*>(controller->FindEventByType("EFPMeteorShower"));
  ASSERT_NE(shower, nullptr);
  EXPECT_FALSE(shower->LoadParameters(Parse(u"<e>" + std::u16string(fptest::kWeatherKindCommonKeys) + u"</e>"), true))
      << "the kind's keys are mandatory";
  // Even after the failed load the defaults are in the event's units: 10 m at 50 units a metre
  // give 500, and 50 % gives 0.5. The 6 m loaded below become 300 in the same way.
  EXPECT_FLOAT_EQ(shower->GetMeteorBurnRadius(), 500.0f) << "10 m";
  EXPECT_FLOAT_EQ(shower->GetChanceBlockedByMeteor(), 0.5f) << "50 %";
  ASSERT_TRUE(shower->LoadParameters(
      Parse(u"<e>" + std::u16string(fptest::kWeatherKindCommonKeys) +
            u"<NumHitPersons value=\"2\"/><NumHitCars value=\"3\"/><NumMeteorTargetAreas value=\"4\"/>"
            u"<ChanceBlockedByMeteor value=\"25\"/><MeteorBurnRadius value=\"6\"/>"
            u"<meteorpt prototype=\"mod:Prototypes/Objects/Misc/meteor01.zqp\"/>"
            u"<meteorpt prototype=\"mod:../../etc/passwd\"/></e>"),
      true));
  EXPECT_FLOAT_EQ(shower->GetMeteorBurnRadius(), 300.0f);
  EXPECT_FLOAT_EQ(shower->GetChanceBlockedByMeteor(), 0.25f);
  EXPECT_EQ(shower->GetCarsToHit(), 3);
  EXPECT_EQ(shower->GetPersonsToHit(), 2);
  EXPECT_EQ(shower->GetAreasToHit(), 4);
  ASSERT_EQ(shower->GetMeteorPrototypes().size(), 1u) << "a name leaving its device is refused";
}

// Ten seconds after the sky darkened a car is crushed into a wreck with a trapped person, a
// passer-by is hit and a target area bursts into flames around it; the event is announced.
TEST_F(RainMeteors, TheStrikeCrushesACarHitsAPersonAndSetsATargetAreaAlight) {
  // One car, one person and one target area stand in the scene and the keys ask for one of each,
  // so what gets hit does not depend on the draw. The car's number is kept because the car itself
  // is removed.
  EVehicle* car = AddCar(2000, 2000);
  const int32_t carId = car->GetId();
  EPerson* passerby = AddPerson(-2000, 2000);
  // The pair shares the number 01, which ties the debris to its burn template. The template needs
  // the meteor prototype because a copy is made from it at the strike.
  EGenericObject* burn = AddPlain(u"meteorburn01", -2000, -2000, meteor);
  EGenericObject* debris = AddPlain(u"meteordebris01", -2000, -2000);
  // The key's 4 m are 200 units. This fire is 100 from the target area and must catch; the one
  // below is 1000 away and must not.
  EFireObject* nearFire = AddFire(-2100, -2000);
  EFireObject* farFire = AddFire(-1000, -2000);
  auto* shower = AddShower(kMeteorKeys);
  ASSERT_NE(shower, nullptr);
  EXPECT_TRUE(burn->IsHidden());
  EXPECT_TRUE(debris->IsHidden());
  ASSERT_EQ(shower->Trigger(place, object, false), 1);
  EXPECT_TRUE(shower->IsActive());
  EXPECT_TRUE(weather->IsSpecialStateHeld());
  // Nine seconds stop short of the strike at ten, so the car must still be there. The further 1.5
  // s bring the time to 10.5 s, just past it.
  TickKind(*shower, 9.0f);
  EXPECT_FALSE(shower->IsImpactDone());
  EXPECT_NE(scene->FindVehicle(carId), nullptr);
  TickKind(*shower, 1.5f);
  ASSERT_TRUE(shower->IsImpactDone());
  EXPECT_FALSE(weather->IsSpecialStateHeld());
  EXPECT_EQ(scene->FindVehicle(carId), nullptr) << "the car gave way to a wreck";
  EVehicle* wreck = nullptr;
  // The wreck is a new vehicle whose number the test does not know, so it is found by the event's
  // tag.
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = static_cast<EVehicle*>(node->mValue);
    if (vehicle->mEventType == shower->GetEventId()) wreck = vehicle;
  }
  ASSERT_NE(wreck, nullptr);
  // Under the meteor the wreck is blocked and cannot be recovered. The meteor observer turns both
  // flags round once a crane has lifted the stone.
  EXPECT_TRUE(wreck->HasFlag(OF_BLOCKED));
  EXPECT_FALSE(wreck->HasFlag(OF_RECOVERABLE));
  EXPECT_TRUE(wreck->IsSmokingVehicle()) << "the crushed car is defect";
  auto* trapped = dynamic_cast<EPerson*>(wreck->FindLinkedObjectInScene());
  ASSERT_NE(trapped, nullptr);
  // The defect fire runs slowly: a minute later the pinned car, which nobody may cool before a
  // crane has lifted the meteor off, has not exploded, and its trapped person is still inside.
  const float tick = GetSceneGameSession().GetTickLength();
  // Only the wreck's smoke is advanced by a minute; the event itself stands still, so nothing else
  // can change the wreck or its passenger meanwhile.
  for (int i = 0; i < static_cast<int>(60.0f / tick); ++i) wreck->UpdateSmoke();
  EXPECT_FALSE(wreck->IsWrecked()) << "no explosion";
  EXPECT_EQ(wreck->FindLinkedObjectInScene(), trapped);
  EXPECT_NE(scene->FindPerson(trapped->GetId()), nullptr);
  char name[48];
  // The trapped person's name ends in the wreck's number, so wreck 57 would hold
  // "meteorEnclosed57". The 14 letters, at most 11 characters for the number and the closing zero
  // need 26 of the 48 bytes.
  std::snprintf(name, sizeof name, "meteorEnclosed%d", static_cast<int>(wreck->GetId()));
  EXPECT_STREQ(trapped->GetName().GetText(), name);
  EXPECT_TRUE(trapped->IsHidden());
  EXPECT_GT(trapped->GetInjuryState(), 0);
  EXPECT_EQ(trapped->GetVehicleId(), wreck->GetId());
  EXPECT_GT(passerby->GetInjuryState(), 0);
  EXPECT_EQ(passerby->mEventType, shower->GetEventId());
  // The strike takes their health, not the life they bleed away: the passer-by's is whole, the
  // trapped person's is what the injury from that health left (well above the 35 % of a cut life).
  EXPECT_FLOAT_EQ(passerby->mHealth, 0.25f * passerby->mMaxHealth);
  EXPECT_FLOAT_EQ(passerby->mLife, passerby->mMaxLife);
  EXPECT_GT(trapped->mLife, 0.5f * trapped->mMaxLife);
  EXPECT_TRUE(burn->IsHidden()) << "the template stays hidden; a copy burns";
  EXPECT_FALSE(debris->IsHidden());
  EXPECT_TRUE(nearFire->mBurning);
  EXPECT_EQ(nearFire->mEventId, shower->GetEventId()) << "the event waits for its fires";
  EXPECT_FALSE(farFire->mBurning) << "beyond the 4 m of the key";
  // The counters hold what is still to be hit, so 0 in all three shows that each strike found its
  // target.
  EXPECT_EQ(shower->GetCarsToHit(), 0);
  EXPECT_EQ(shower->GetPersonsToHit(), 0);
  EXPECT_EQ(shower->GetAreasToHit(), 0);
  EXPECT_TRUE(controller->HasObserverOfType(EFPObserverMeteorShower::kType));
  // Three meteors and the target-area copy; a loss hands them over with the wreck.
  EXPECT_EQ(shower->GetMeteorObjects().size(), 3u);
  // A play names the meteors in the order of their strikes; the target area's copy is none.
  using Words = std::vector<std::string>;
  ASSERT_EQ(shower->GetMeteorObjects().size(), 3u);
  // A play counts meteors from 1 and the list from 0, so "meteor 1" is the first entry. The third
  // entry is the target area's copy, which is why asking for meteor 3 finds nothing.
  EXPECT_EQ(FreeplayPlayFindTagged(Words{"meteor", "1", "of", "EFPMeteorShower"}),
            scene->FindGenericObject(shower->GetMeteorObjects()[0].id));
  EXPECT_EQ(FreeplayPlayFindTagged(Words{"meteor", "2", "of", "EFPMeteorShower"}),
            scene->FindGenericObject(shower->GetMeteorObjects()[1].id));
  EXPECT_NE(FreeplayPlayFindTagged(Words{"meteor", "1", "of", "EFPMeteorShower"}), nullptr);
  EXPECT_EQ(FreeplayPlayFindTagged(Words{"meteor", "3", "of", "EFPMeteorShower"}), nullptr);
  // The number must be whole and positive from its first to its last character: "1x" is refused
  // and not read as 1.
  for (const char* bad : {"0", "-1", "x", "1x"})
    EXPECT_FALSE(FreeplayPlaySelectorKnown(Words{"meteor", bad, "of", "EFPMeteorShower"})) << bad;
  // The trapped person's death ends the event as a loss. Its objects are then queued for removal,
  // and the list of them can still be read after the end.
  trapped->mInjuryState = 3;
  shower->Update();
  EXPECT_FALSE(shower->IsActive());
  const auto markers = Markers();
  for (const EFPMeteorShower::MeteorObject& made : shower->GetMeteorObjects())
    EXPECT_EQ(markers.count({EDestructionMarkerRemoveActor::kType, made.id}), 1u);
  EXPECT_EQ(markers.count({EDestructionMarkerDeleteWreck::kType, wreck->GetId()}), 1u);
}

TEST_F(RainMeteors, WithoutMeteorPrototypesCarsAndPersonsStayUntouched) {
  EVehicle* car = AddCar(2000, 2000);
  const int32_t carId = car->GetId();
  EPerson* passerby = AddPerson(-2000, 2000);
  auto* shower = Add<EFPMeteorShower>(kMeteorKeys);
  ASSERT_NE(shower, nullptr);
  ASSERT_TRUE(shower->GetMeteorPrototypes().empty());
  ASSERT_EQ(shower->Trigger(place, object, false), 1);
  // The strikes are called directly, so their refusal can be seen from the result without waiting
  // ten seconds. Without a meteor to drop, neither may hurt anyone.
  EXPECT_FALSE(shower->HitCar());
  EXPECT_FALSE(shower->HitPerson());
  EXPECT_NE(scene->FindVehicle(carId), nullptr);
  EXPECT_FALSE(car->IsWrecked());
  EXPECT_EQ(passerby->GetInjuryState(), 0);
  EXPECT_EQ(passerby->mEventType, -1);
}

// A wreck prototype the data lacks leaves the car whole instead of replacing it.
TEST_F(RainMeteors, AMissingWreckPrototypeLeavesTheCarWhole) {
  // Making the manager anew drops the wreck prototypes from the set-up; only the meteor is put
  // back. The strike thus gets as far as needing a wreck and must then stop.
  PrototypeManager::Destroy();
  prototypes = PrototypeManager::Create();
  ASSERT_NE(prototypes->CreatePrototype(0, BLWString(u"Misc"), BLWString(kMeteorPrototype)), nullptr);
  EVehicle* car = AddCar(2000, 2000);
  const int32_t carId = car->GetId();
  auto* shower = AddShower(kMeteorKeys);
  ASSERT_EQ(shower->Trigger(place, object, false), 1);
  EXPECT_FALSE(shower->HitCar());
  // The same pointer must come back, not just a vehicle with that number: the car may not be
  // removed before its replacement is certain.
  EXPECT_EQ(scene->FindVehicle(carId), car);
  EXPECT_EQ(car->mEventType, -1);
}

TEST_F(RainMeteors, TargetAreasNumberedZeroOrInViewAreNeverHit) {
  fptest::PixelScreen application;
  // The view rule needs a screen to judge by. The application is a local object, so it is taken
  // out of the scene again before the test returns.
  SetSceneApplication(&application);
  EGenericObject* zero = AddPlain(u"meteorburn00", -2000, -2000, meteor);
  EGenericObject* letters = AddPlain(u"meteorburnxy", -2000, -1000, meteor);
  EGenericObject* seen = AddPlain(u"meteorburn02", 200, 200, meteor);
  EGenericObject* debris = AddPlain(u"meteordebris02", 200, 200);
  auto* shower = AddShower(kMeteorKeys);
  ASSERT_NE(shower, nullptr);
  // Of the three templates only "meteorburn02" counts. "00" has the number 0 and "xy" has none, so
  // these two are left alone and stay visible.
  ASSERT_EQ(shower->GetBurnAreas().size(), 1u);
  EXPECT_EQ(shower->GetBurnAreas()[0].first, 2);
  EXPECT_FALSE(zero->IsHidden()) << "number 0 is no target area";
  EXPECT_FALSE(letters->IsHidden());
  EXPECT_TRUE(seen->IsHidden());
  EXPECT_TRUE(debris->IsHidden());
  // The area at (200, 200) is on the screen, so the strike is refused and the debris stays hidden.
  EXPECT_FALSE(shower->HitTargetArea()) << "in view";
  EXPECT_TRUE(debris->IsHidden());
  // Out of view it is struck.
  seen->mHiddenPosition = eng::Vec4{3000.0f, 3000.0f, 0.0f, 1.0f};
  // The template is hidden, so its place is read from mHiddenPosition; moving that to (3000, 3000)
  // is what takes the area out of view.
  EXPECT_TRUE(shower->HitTargetArea());
  EXPECT_FALSE(debris->IsHidden());
  SetSceneApplication(nullptr);
}

// A second shower in the same game darkens the sky and strikes again, with fresh counters.
TEST_F(RainMeteors, ASecondShowerStrikesAgain) {
  // Each run uses up one car, as the struck one becomes a wreck that is removed afterwards. The
  // second car is there for the second run.
  AddCar(2000, 2000);
  AddCar(2500, 2000);
  auto* shower = AddShower(kMeteorKeys);
  ASSERT_NE(shower, nullptr);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(shower->Trigger(place, object, false), 1);
    EXPECT_FALSE(shower->IsImpactDone());
    // The last strike left the counter at 0, so it must be filled again from the key at each
    // Trigger. Otherwise the second shower would hit nothing.
    EXPECT_EQ(shower->GetCarsToHit(), 1);
    TickKind(*shower, 10.5f);
    ASSERT_TRUE(shower->IsImpactDone());
    EXPECT_EQ(shower->GetCarsToHit(), 0) << "a car was struck";
    EXPECT_TRUE(shower->IsActive()) << "the trapped person keeps it running";
    // Healing the victims removes the reason the event is still running, so that it ends as solved
    // and can be triggered again.
    for (EPerson* person : Tagged(shower->GetEventId())) person->mInjuryState = 0;
    for (auto* node = scene->mVehicles.First(); node != nullptr;) {
      auto* vehicle = static_cast<EVehicle*>(node->mValue);
      // The next node is fetched before the vehicle is removed, since the removal takes the
      // current node out of the list being walked.
      node = scene->mVehicles.Next(node);
      if (vehicle->mEventType == shower->GetEventId()) scene->RemoveActor(vehicle);
    }
    shower->Update();
    EXPECT_FALSE(shower->IsActive());
    EXPECT_TRUE(controller->GetLastEnd(*shower).success);
  }
}

TEST_F(RainMeteors, NoShowerWhileTheSpecialStateIsHeld) {
  auto* shower = AddShower(kMeteorKeys);
  // The special state is prepared and then started by hand, as another event would do. The shower
  // needs that state for its dark sky, so it must refuse and take no event number.
  weather->PrepareSpecialState();
  weather->StartSpecialState();
  EXPECT_EQ(shower->Trigger(place, object, false), 0);
  EXPECT_FALSE(shower->IsActive());
  EXPECT_EQ(shower->GetEventId(), -1);
}

// The crane's lift of the meteor frees the car; a lift of anything else, or by another vehicle,
// does not.
TEST_F(RainMeteors, TheMeteorObserverFreesTheCarOnceACraneLiftsTheMeteor) {
  EVehicle* wreck = AddCar(2000, 2000);
  // Puts the car into the state a strike leaves it in, so the observer has something to undo.
  wreck->SetFlags(OF_BLOCKED);
  EGenericObject* stone = AddPlain(u"meteor", 2000, 2000, meteor);
  EGenericObject* other = AddPlain(u"other", 2000, 2000);
  EVehicle* crane = AddCar(2300, 2000, 1);
  EVehicle* truck = AddCar(2300, 2200, 2);
  // The observer keeps the numbers of the meteor and the car, in that order. With numbers instead
  // of pointers it can also be saved and loaded.
  EFPObserverMeteorShower observer(stone->GetId(), wreck->GetId());
  struct Row {
    const char* action;
    EVehicle* owner;
    EGenericObject* target;
    bool frees;
  };
  // The first three rows each differ from the last in one point: the vehicle, the lifted object,
  // the action. The row that frees the car has to come last, because the observer stays done
  // afterwards.
  for (const Row& row : {Row{"EActionLiftWithCrane", truck, stone, false}, Row{"EActionLiftWithCrane", crane, other, false},
                         Row{"EActionTurnTo", crane, stone, false}, Row{"EActionLiftWithCrane", crane, stone, true}}) {
    EActionInfo info;
    info.owner = row.owner;
    // The lifted object is expected in slot 1 of the action's record; in another slot the observer
    // would not recognise it.
    info.SetObject(1, row.target);
    observer.OnActionEnd(row.action, &info);
    EXPECT_EQ(observer.IsDone(), row.frees) << row.action;
  }
  // The end of the lift only marks the observer as done. The flags change in this update, whose
  // result 1 says that its work is finished.
  EXPECT_EQ(observer.Update(), 1);
  EXPECT_FALSE(wreck->HasFlag(OF_BLOCKED));
  EXPECT_TRUE(wreck->HasFlag(OF_RECOVERABLE));
  EXPECT_TRUE(wreck->HasFlag(OF_COOLABLE));
  EXPECT_TRUE(wreck->HasFlag(OF_TRANSPORTABLE)) << "a tow truck may take it once it is put out and cut open";
  EXPECT_TRUE(stone->HasFlag(OF_TRANSPORTABLE));
  // Its record comes back.
  const std::string file = File("meteor_observer.sav");
  // Saved after the lift, so that the done mark is part of what must come back, along with the two
  // numbers.
  ASSERT_TRUE(Save(observer, file));
  EFPObserverMeteorShower loaded;
  ASSERT_TRUE(Load(loaded, file));
  EXPECT_EQ(loaded.GetMeteorId(), stone->GetId());
  EXPECT_EQ(loaded.GetCarId(), wreck->GetId());
  EXPECT_TRUE(loaded.IsDone());
}

TEST_F(RainMeteors, TheKindsRecordsComeBack) {
  // One target area makes the saved list non-empty; two empty lists would be equal even if the
  // areas were never written.
  AddPlain(u"meteorburn03", -2000, -2000, meteor);
  auto* shower = AddShower(kMeteorKeys);
  ASSERT_EQ(shower->Trigger(place, object, false), 1);
  const std::string file = File("meteor.sav");
  ASSERT_TRUE(Save(*shower, file));
  EFPMeteorShower loaded;
  ASSERT_TRUE(Load(loaded, file));
  EXPECT_EQ(loaded.GetMeteorPrototypes(), shower->GetMeteorPrototypes());
  EXPECT_EQ(loaded.GetBurnAreas(), shower->GetBurnAreas());
  // The loaded shower never read any keys, so 200, which is 4 m at 50 units, can only come from
  // the file. The default would be 500.
  EXPECT_FLOAT_EQ(loaded.GetMeteorBurnRadius(), 200.0f);
  // The two limits differ from each other, so a record that mixed them up on writing or reading
  // would be noticed.
  auto* rain = Add<EFPFreezingRain>(u"<MinVictims value=\"2\"/><MaxVictims value=\"5\"/>");
  ASSERT_TRUE(Save(*rain, File("rain.sav")));
  EFPFreezingRain rainLoaded;
  ASSERT_TRUE(Load(rainLoaded, File("rain.sav")));
  EXPECT_EQ(rainLoaded.GetMinVictims(), 2);
  EXPECT_EQ(rainLoaded.GetMaxVictims(), 5);
}

}  // namespace
