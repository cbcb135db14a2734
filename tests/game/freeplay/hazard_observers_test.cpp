// The hazard observers on scenes built in code under a running freeplay controller: the
// industrial sites' contamination (which sites get one, the fire switching it on and off, who is
// spared), the failed crossing (its number, its danger time, the collision answers, the crashes
// and the repair) and the earthquake (its times, fires and injuries, its announcement); the
// records of all three.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/move_action.h"
#include "game/actors/trigger.h"
#include "game/actors/zone_prism.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/danger_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/industry_observer.h"
#include "game/freeplay/events/technical_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_annotations.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// A route finder whose collisions the test names per moving object.
class HazardCollisions final : public SceneRouteFinder {
 public:
  // Position and rotation are ignored, so a collision named by a test holds wherever the object
  // stands. Hits are appended to what the caller's list already holds, and an object with no entry
  // adds nothing.
  void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                         std::vector<EGenericObject*>& out) const override {
    (void)position;
    (void)rotation;
    // The method is const, so it uses find; operator[] would insert an empty entry and does not
    // compile here.
    const auto found = hits.find(object);
    if (found != hits.end()) out.insert(out.end(), found->second.begin(), found->second.end());
  }
  // The key is the moving object, the value what it touches, in the order the list reports it.
  // Entries stay until a test overwrites or clears them, so they act on each later observer update
  // too.
  std::map<const EGenericObject*, std::vector<EGenericObject*>> hits;
};

// The HUD's event entries: where each announcement was placed.
class HazardHud final : public FreeplayHud {
 public:
  void AddEventEntry(const BLWString& textId, const eng::Vec4& place, int32_t objectId, int32_t eventNumber) override {
    (void)textId;
    (void)objectId;
    (void)eventNumber;
    // One entry is kept per call, so the size of the list is the number of announcements and its
    // first element the place of the first one.
    places.push_back(place);
  }
  std::vector<eng::Vec4> places;
};

// Fixture that builds an empty square map with a running freeplay controller and replaces the
// console, clock, route finder and HUD by its own members. Tests add actors with the helpers,
// drive time by calling UpdateObservers, and read the result from the observers, the events and
// the recorded HUD places.
class HazardObservers : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    Trigger::RegisterClass();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // Held as a plain pointer which the fixture does not delete. The scene and the game are made
    // first, and the assertion after it checks that the new controller has registered itself as
    // the running one.
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The outer boundary is a square from -6000 to 6000 on both axes. The earthquake takes its
    // placement area from these bounds, so positions used by the tests have to lie inside them.
    for (const eng::Vec3& p : {eng::Vec3{-6000, -6000, 0}, eng::Vec3{6000, -6000, 0}, eng::Vec3{6000, 6000, 0},
                               eng::Vec3{-6000, 6000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    controller->CreateEvents();
    fpevents::RegisterIndustryObservers();
    fpevents::RegisterTechnicalObservers();
    fpevents::RegisterDangerObservers();
    SetSceneRouteFinder(&collisions);
    SetFreeplayHud(&hud);
    // A fixed seed makes the random choices of the observers repeat from run to run.
    BLSeedRand15(11);
  }
  void TearDown() override {
    // The HUD and route finder are unhooked before the game and the scene go, so nothing that runs
    // during their destruction calls into the fixture through them. The host and the console stay
    // set until the scene is gone.
    SetFreeplayHud(nullptr);
    SetSceneRouteFinder(nullptr);
    game.reset();
    scene.reset();
    if (!folder.empty()) testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // Works for a closed and an open house alike. The position is written after the building has
  // joined the scene, and the helper does not enter it into the grid itself.
  template <class Building>
  Building* AddBuilding(const char* name, float x, float y) {
    auto* building = static_cast<Building*>(scene->AddActor(new Building(), false));
    building->SetName(BLString(name).ToWide());
    building->mPosition = {x, y, 0.0f};
    return building;
  }
  EGenericObject* AddObject(const char* name, float x = 0.0f, float y = 0.0f) {
    auto* object = new EGenericObject(AK_OBJECT);
    object->SetName(BLString(name).ToWide());
    object->mPosition = {x, y, 0.0f};
    return static_cast<EGenericObject*>(scene->AddActor(object, false));
  }
  // The fire takes the owner's position at the time of the call, so the owner has to be placed
  // first. The link is set on both sides: the fire knows its owner, and the owner lists the fire,
  // which is how a burning fire makes its building count as burning.
  EFireObject* AddFire(EGenericObject& owner, float outer = 100.0f) {
    auto* fire = new EFireObject(eng::Vec4{owner.mPosition.x, owner.mPosition.y, 0.0f, 1.0f}, 50.0f, outer, "Standard");
    scene->AddActor(fire, true);
    fire->Activate();
    fire->mOwner = &owner;
    owner.mFireObjects.push_back(fire);
    return fire;
  }
  // A trigger over the square centre ± half, in the grid.
  ::Trigger* AddTrigger(const char* name, float x, float y, float half, bool active) {
    auto* trigger = static_cast<::Trigger*>(scene->CreateTrigger());
    trigger->SetName(BLString(name).ToWide());
    trigger->mActive = active;
    Polygon& polygon = *trigger->mPolygon;
    polygon.mRecordUndo = false;
    polygon.Clear();
    for (const eng::Vec3& p : {eng::Vec3{x - half, y - half, 0}, eng::Vec3{x + half, y - half, 0},
                               eng::Vec3{x + half, y + half, 0}, eng::Vec3{x - half, y + half, 0}})
      polygon.AddPoint(p, false);
    // The trigger leaves the grid before its box changes and enters it again afterwards, so that
    // its grid entry matches the new box. For a centre of 1000, 1000 and a half width of 300 the
    // box spans 700 to 1300 on both axes.
    scene->mGrid.RemoveObject(trigger, true);
    SetBoxFromPrism(*trigger, polygon, trigger->GetHeight());
    scene->mGrid.AddObject(trigger);
    return trigger;
  }
  // Enters the game object into the scene grid with a box of 40 units around its position.
  void Grid(EGenericObject* object) {
    // Example: a person at 100, 0, 0 gets the box from 80, -20, 0 to 120, 20, 40. The box is set
    // before the object enters the grid; one that is already in it is not added twice.
    const eng::Vec3 p = object->mPosition;
    object->SetBox({p.x - 20.0f, p.y - 20.0f, p.z}, {p.x + 20.0f, p.y + 20.0f, p.z + 40.0f});
    if (!scene->mGrid.ContainsObject(object)) scene->mGrid.AddObject(object);
  }
  EPerson* AddPerson(float x, float y) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetRole(PRT_CIVILIAN, true);
    person->mPosition = {x, y, 0.0f};
    Grid(person);
    return person;
  }
  // A moving car gets a move action to a point 1000 units further along x, and a standing one gets
  // none. That action is what separates the two for the crossing's observer, as the test's ticks
  // do not need the car to change its place.
  EVehicle* AddCar(const char* name, float x, float y, bool moving) {
    auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    car->SetName(BLString(name).ToWide());
    car->mPosition = {x, y, 0.0f};
    Grid(car);
    if (moving) car->PushAction<EActionMove>(APM_REPLACE, x + 1000.0f, y, 0.0f, -1, 0u);
    return car;
  }
  // Runs the controller's observers for the seconds of game time.
  void RunSeconds(float seconds) {
    // The tick count is rounded up, so at least the asked time passes: with a tick of 0.2 seconds,
    // 1.5 seconds would give 8 ticks. The loop calls only the observers' update and leaves the
    // host's clock where it is.
    const int ticks = static_cast<int>(std::ceil(seconds / TickLength()));
    for (int i = 0; i < ticks; ++i) controller->UpdateObservers();
  }

  std::string File(const char* name) {
    // The folder and the local file device are made on the first call only, so tests that write no
    // records touch no disk. A test has to ask for its file name here before it opens an archive.
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fphazard");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  static bool Save(EFreeplayObserver& observer, const std::string& file, uint32_t version) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // The version is set before the observer writes, because the layout of a record can depend on
    // it. Load takes the same number by hand, so both calls must be given matching versions.
    out.SetVersion(static_cast<int32_t>(version));
    const bool saved = observer.SerializeTo(out) && !out.HasFailed();
    // Close stands first in the condition so that the archive is closed even when writing the
    // record has failed.
    return out.Close() && saved;
  }
  static bool Load(EFreeplayObserver& observer, const std::string& file, uint32_t version) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(static_cast<int32_t>(version));
    return observer.SerializeFrom(in);
  }
  static std::string Bytes(const std::string& file) {
    // Binary mode keeps the bytes as they are, without any translation of line ends.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Saves, loads into a fresh observer of the type and saves again: the same bytes.
  void ExpectRoundTrip(EFreeplayObserver& observer, const char* name) {
    // Comparing the bytes of both saves also covers fields that have no getter. The name only
    // tells the files apart: "quake" gives "quake1" and "quake2". A failed assertion leaves this
    // helper, not the test that called it.
    const std::string first = File((std::string(name) + "1").c_str());
    const std::string second = File((std::string(name) + "2").c_str());
    ASSERT_TRUE(Save(observer, first, RecordVersion::kSceneArchive)) << name;
    std::unique_ptr<EFreeplayObserver> loaded(CreateFreeplayObserverForLoad(observer.GetType()));
    ASSERT_NE(loaded, nullptr) << name;
    ASSERT_TRUE(Load(*loaded, first, RecordVersion::kSceneArchive)) << name;
    ASSERT_TRUE(Save(*loaded, second, RecordVersion::kSceneArchive)) << name;
    EXPECT_EQ(Bytes(first), Bytes(second)) << name;
    EXPECT_EQ(loaded->GetWatchedId(), observer.GetWatchedId()) << name;
  }

  EFPEventTrafficLightFailure& LightEvent() {
    return *static_cast<EFPEventTrafficLightFailure*>(controller->GetEventRef(fpevents::kRefTrafficLightFailure));
  }
  EFreeplayEvent& QuakeEvent() { return *controller->GetEventRef(fpevents::kRefEarthquake); }

  // The crossing 3: two lights of group 7, the trigger "traffic3" around them and two switch
  // boxes "trafficobj_3".
  struct Crossing {
    // The actors belong to the scene; these are only references for the test, which removes them
    // from the scene itself when it needs a second crossing.
    EGenericObject* lights[2] = {nullptr, nullptr};
    EGenericObject* boxes[2] = {nullptr, nullptr};
    ::Trigger* trigger = nullptr;
  };
  // The group number and the crossing number are independent: the group ties the two lights
  // together, while the 3 in the names ties lights, trigger and switch boxes. A test can therefore
  // use group 8 or 9 and still get crossing 3.
  Crossing AddCrossing(int32_t groupNumber = 7) {
    Crossing crossing;
    const char* names[2] = {"trafflgt3_n", "trafflgt3_s"};
    TrafficLightGroup* group = scene->GetTrafficLightGroup(groupNumber, TrafficLightGroup{});
    for (int i = 0; i < 2; ++i) {
      // The lights stand at 1000, 1000 and 1100, 1000, the boxes at 900, 900 and 900, 950. All
      // four lie within the trigger's square from 700 to 1300.
      crossing.lights[i] = AddObject(names[i], 1000.0f + 100.0f * static_cast<float>(i), 1000.0f);
      crossing.lights[i]->mTrafficLightGroup = groupNumber;
      group->mPhases.Insert(i + 1, crossing.lights[i]);
      crossing.boxes[i] = AddObject("trafficobj_3", 900.0f, 900.0f + 50.0f * static_cast<float>(i));
    }
    // The trigger starts inactive, which marks it as free; breaking a light needs such a trigger
    // and switches it on.
    crossing.trigger = AddTrigger("traffic3", 1000.0f, 1000.0f, 300.0f, false);
    return crossing;
  }
  // Breaks the light, marks the event active and hands back the observer that this created, or
  // null if there is none. The check inside is an EXPECT because a googletest ASSERT cannot stand
  // in a function that returns a value; callers assert the pointer instead.
  EFPObserverTrafficLightFailure* Break(EGenericObject& light) {
    EXPECT_TRUE(LightEvent().BreakTrafficLight(light));
    LightEvent().MarkActive();
    return dynamic_cast<EFPObserverTrafficLightFailure*>(
        controller->GetObservers().FindByType(EFPObserverTrafficLightFailure::kType));
  }

  // The console, host, route finder and HUD are declared before the scene and the game, so they
  // are destroyed after them.
  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  HazardCollisions collisions;
  HazardHud hud;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// Industry contamination

TEST_F(HazardObservers, OnlyASiteWithAPlainObjectAndATriggerOfItsNameGetsAnObserver) {
  EHouse* site = AddBuilding<EHouse>("industry_contam1", 0.0f, 0.0f);
  // The cloud differs from its building in case only, so this pair shows that names are matched
  // without regard to case. The observer must also pick the plain object as the cloud and not the
  // building of the same name.
  EGenericObject* cloud = AddObject("INDUSTRY_CONTAM1");
  ::Trigger* zone = AddTrigger("industry_contam1", 0.0f, 0.0f, 500.0f, true);
  EOpenHouse* openSite = AddBuilding<EOpenHouse>("Industry_Contam_b", 2000.0f, 0.0f);
  AddObject("industry_contam_b");
  AddTrigger("industry_contam_b", 2000.0f, 0.0f, 500.0f, true);
  // The next two sites each lack one part, first the trigger and then the plain object, so each
  // requirement is tested alone.
  EHouse* noTrigger = AddBuilding<EHouse>("industry_contam2", 0.0f, 2000.0f);
  AddObject("industry_contam2");
  EHouse* noCloud = AddBuilding<EHouse>("industry_contam3", 2000.0f, 2000.0f);
  ::Trigger* lonelyZone = AddTrigger("industry_contam3", 2000.0f, 2000.0f, 500.0f, true);
  // This building has both an object and a trigger of its own name, so only the name itself can
  // keep it from becoming a site.
  EHouse* plain = AddBuilding<EHouse>("factory", -2000.0f, 0.0f);
  AddObject("factory");
  AddTrigger("factory", -2000.0f, 0.0f, 500.0f, true);

  // The two are the closed site and the open house.
  EXPECT_EQ(fpevents::CreateIndustryObservers(*controller), 2);
  auto* observer = dynamic_cast<EFPObserverIndustryContamination*>(
      controller->GetObservers().FindByType(EFPObserverIndustryContamination::kType));
  ASSERT_NE(observer, nullptr);
  EXPECT_EQ(observer->GetWatchedId(), site->GetId());
  EXPECT_EQ(observer->GetCloudId(), cloud->GetId());
  EXPECT_EQ(observer->GetTriggerId(), zone->GetId());
  EXPECT_EQ(observer->GetKind(), EFPObserverIndustryContamination::kChemical);
  EXPECT_FALSE(observer->IsActive());
  EXPECT_FALSE(zone->mActive) << "the site rests until its building burns";
  EXPECT_EQ(site->GetObserverType(), EFPObserverIndustryContamination::kType);
  EXPECT_EQ(openSite->GetObserverType(), EFPObserverIndustryContamination::kType) << "an open house is a site too";
  // A type of -1 means that no observer watches the building.
  EXPECT_EQ(noTrigger->GetObserverType(), -1);
  EXPECT_EQ(noCloud->GetObserverType(), -1);
  EXPECT_TRUE(lonelyZone->mActive) << "a site without its observer keeps its trigger";
  EXPECT_EQ(plain->GetObserverType(), -1);
}

// Two rounds of fire go over the same site, with a new person walking in while it is quiet. Starts
// and stops are counted on the change of the active state, and the persons who must be spared
// stand inside the trigger, except for one far outside.
TEST_F(HazardObservers, AFactoryThatBurnsTwiceContaminatesTwiceAndSparesWhomItCannotReach) {
  EHouse* factory = AddBuilding<EHouse>("industry_contam1", 0.0f, 0.0f);
  EFireObject* fire = AddFire(*factory);
  AddObject("industry_contam1");
  ::Trigger* zone = AddTrigger("industry_contam1", 0.0f, 0.0f, 500.0f, true);
  EPerson* first = AddPerson(100.0f, 0.0f);
  EPerson* carrier = AddPerson(200.0f, 0.0f);
  EPerson* carried = AddPerson(210.0f, 0.0f);
  carrier->mLinkedID1 = carried->GetId();
  EPerson* seated = AddPerson(0.0f, 200.0f);
  // The test adds no vehicle; the ID alone makes the person count as seated.
  seated->SetVehicleId(12345);
  EPerson* atomic = AddPerson(0.0f, -200.0f);
  // The person is contaminated with another kind beforehand. That the chemical entry stays false
  // at the end shows that contamination of one kind keeps off a second.
  atomic->Contaminate(0);
  EPerson* outside = AddPerson(3000.0f, 0.0f);
  ASSERT_EQ(fpevents::CreateIndustryObservers(*controller), 1);
  auto* observer = dynamic_cast<EFPObserverIndustryContamination*>(
      controller->GetObservers().FindByType(EFPObserverIndustryContamination::kType));
  ASSERT_NE(observer, nullptr);

  int starts = 0, stops = 0;
  // Kept across both rounds, so a start is counted only when the observer goes from inactive to
  // active. Counting active ticks instead would give several per fire.
  bool wasActive = false;
  EPerson* second = nullptr;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first fire" : "the second fire");
    fire->Ignite();
    ASSERT_TRUE(factory->IsBurning());
    for (int tick = 0; tick < 3; ++tick) {
      controller->UpdateObservers();
      if (observer->IsActive() && !wasActive) ++starts;
      wasActive = observer->IsActive();
    }
    EXPECT_TRUE(zone->mActive);
    // The second round looks at the person who came by between the fires. The first one is still
    // contaminated from round one and would prove nothing about the second fire.
    EPerson* victim = round == 0 ? first : second;
    EXPECT_TRUE(victim->mContaminated[EFPObserverIndustryContamination::kChemical]);
    EXPECT_TRUE(carrier->IsContaminated()) << "who carries is reached";
    fire->Extinguish();
    ASSERT_FALSE(factory->IsBurning());
    // A single update after the fire is out has to be enough to switch the site off.
    controller->UpdateObservers();
    if (!observer->IsActive() && wasActive) ++stops;
    wasActive = observer->IsActive();
    EXPECT_FALSE(zone->mActive) << "switched off with the fire";
    // Quiet, the site spares whoever comes by.
    second = AddPerson(-100.0f, 0.0f);
    // The person stands at -100, 0, well inside the square of 500 around the factory, so only the
    // resting trigger can spare them. In the next round the same person becomes the victim.
    for (int tick = 0; tick < 3; ++tick) controller->UpdateObservers();
    EXPECT_FALSE(second->IsContaminated());
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(stops, 2);
  EXPECT_FALSE(carried->IsContaminated()) << "a carried person is not reached";
  EXPECT_FALSE(seated->IsContaminated()) << "nor one seated in a vehicle";
  EXPECT_FALSE(atomic->mContaminated[EFPObserverIndustryContamination::kChemical]) << "nor one already contaminated";
  EXPECT_FALSE(outside->IsContaminated());

  // Saved while it burns, the record comes back the same.
  fire->Ignite();
  controller->UpdateObservers();
  ASSERT_TRUE(observer->IsActive());
  ExpectRoundTrip(*observer, "industry");

  // The observer ends with its building.
  scene->RemoveActor(factory);
  // The observer pointer is not read any more after this update; the controller is asked by type,
  // since the observer has ended.
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverIndustryContamination::kType));
}

// ---------------------------------------------------------------------------------------------
// Traffic light failure

TEST_F(HazardObservers, TheCrossingNumberIsTheNumberBehindTheLightsName) {
  struct Row {
    const char* name;
    const char* number;
  };
  // A number needs the prefix in any case, then digits only, then an underscore. So "trafflgt12_n"
  // gives 12, while "trafflgt3" lacks the underscore, "trafflgt1a_n" mixes in a letter and
  // "trafflgt_3" has no digits before the underscore; these give an empty text.
  const Row rows[] = {
      {"trafflgt3_n", "3"}, {"trafflgt12_n", "12"}, {"TRAFFLGT7_W", "7"}, {"trafflgt", ""},  {"light", ""},
      {"trafflgt3", ""},    {"trafflgtab_n", ""},   {"trafflgt1a_n", ""}, {"trafflgt_3", ""}, {"", ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(std::string(EFPEventTrafficLightFailure::CrossingNumber(BLString(row.name)).GetText()), row.number)
        << row.name;
  // A light without a crossing number breaks nothing, as one without a free trigger.
  EGenericObject* light = AddObject("trafflgtab_n", 100.0f, 100.0f);
  // Group and inactive trigger are both present, so the missing number is the only reason left for
  // the refusal.
  light->mTrafficLightGroup = 3;
  AddTrigger("trafficab", 100.0f, 100.0f, 100.0f, false);
  EXPECT_FALSE(LightEvent().BreakTrafficLight(*light));
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverTrafficLightFailure::kType));
}

// The crossing acts in two ways, both checked here: it answers whether a mover may drive on into
// an obstacle, and on each update it makes driving cars crash into what the route finder reports.
// Both stop once the danger time, which begins with the first accident, has run out.
TEST_F(HazardObservers, TheCrossingLetsVehiclesCrashUntilTheDangerTimeAfterTheFirstAccident) {
  Crossing crossing = AddCrossing();
  EFPObserverTrafficLightFailure* observer = Break(*crossing.lights[0]);
  ASSERT_NE(observer, nullptr);
  EXPECT_TRUE(crossing.trigger->mActive);
  EXPECT_TRUE(observer->IsDangerous()) << "dangerous from the start";

  // Who drives on (1) at the broken crossing.
  EVehicle* inside = AddCar("inside", 1000.0f, 1100.0f, true);
  EVehicle* outsideCar = AddCar("outside", 2500.0f, 1000.0f, true);
  EVehicle* standing = AddCar("standing", 1050.0f, 1150.0f, false);
  EPerson* walker = AddPerson(1100.0f, 1100.0f);
  EPerson* hurt = AddPerson(1120.0f, 1120.0f);
  // The injury is set directly, so the person counts as hurt without any event behind it.
  hurt->mInjuryState = 1;
  EGenericObject* post = AddObject("post", 1000.0f, 1120.0f);
  struct Row {
    const char* label;
    EGenericObject* mover;
    EGenericObject* obstacle;
    int32_t answer;
  };
  // The answer is 1 only for a vehicle inside the trigger that meets another vehicle or an
  // uninjured person. Inside means 700 to 1300 here, so the car at x 2500 gets 0 although its
  // obstacle stands inside.
  const Row rows[] = {
      {"a vehicle inside on a vehicle", inside, standing, 1},
      {"a vehicle inside on an uninjured person", inside, walker, 1},
      {"a vehicle inside on an injured person", inside, hurt, 0},
      {"a vehicle inside on a plain object", inside, post, 0},
      {"a vehicle outside on a vehicle", outsideCar, standing, 0},
      {"a person inside on a vehicle", walker, standing, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(observer->OnMoveCollision(row.mover, row.obstacle, 0), row.answer) << row.label;

  // A driving car touching a walker knocks him down; no accident yet.
  collisions.hits[inside] = {post, walker};
  // The post comes first in the list and is passed over, being neither person nor vehicle, so the
  // walker behind it is the one hit. Knocking down a person does not start the danger time.
  controller->UpdateObservers();
  EXPECT_GT(walker->GetInjuryState(), 0) << "the first person or vehicle it touches";
  EXPECT_FALSE(observer->HadAccident());
  // Touching a car wrecks the driving one and starts the danger time.
  collisions.hits[inside] = {standing};
  controller->UpdateObservers();
  EXPECT_TRUE(observer->HadAccident());
  EXPECT_EQ(inside->mObjectState, 4) << "the moving car explodes";
  EXPECT_NE(standing->mObjectState, 4);
  const float danger = observer->GetDangerTime();
  EXPECT_GT(danger, 0.0f);
  // A standing car does not crash, nor one outside the trigger.
  collisions.hits.clear();
  // Each of the two cars fails one condition: the first stands inside the trigger but has no move
  // action, the second is driving but is outside.
  collisions.hits[standing] = {outsideCar};
  collisions.hits[outsideCar] = {standing};
  controller->UpdateObservers();
  EXPECT_NE(standing->mObjectState, 4);
  EXPECT_NE(outsideCar->mObjectState, 4);

  // Dangerous for the danger time after the first accident, then harmless.
  EVehicle* later = AddCar("later", 950.0f, 950.0f, true);
  EVehicle* other = AddCar("other", 960.0f, 960.0f, false);
  // The pair is only asked about here and is not yet entered as a collision. Otherwise the car
  // would explode during the run that follows, and the check after it would say nothing about the
  // danger time.
  EXPECT_EQ(observer->OnMoveCollision(later, other, 0), 1);
  // The two extra ticks are a margin for rounding, so the time is surely used up.
  RunSeconds(danger + 2.0f * TickLength());
  EXPECT_LE(observer->GetDangerTime(), 0.0f);
  EXPECT_FALSE(observer->IsDangerous());
  EXPECT_EQ(observer->OnMoveCollision(later, other, 0), 0);
  // It is the same pair that was answered with 1 before, so the elapsed time is the only thing
  // that has changed.
  collisions.hits[later] = {other};
  controller->UpdateObservers();
  EXPECT_NE(later->mObjectState, 4) << "harmless while the light stays broken";
  EXPECT_TRUE(controller->HasObserverOfType(EFPObserverTrafficLightFailure::kType)) << "until it is repaired";
  ExpectRoundTrip(*observer, "light");

  // The trigger gone, the observer ends.
  scene->RemoveActor(crossing.trigger);
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverTrafficLightFailure::kType));
}

TEST_F(HazardObservers, AnyLightOfTheGroupOrASwitchBoxRepairsTheCrossingOnce) {
  // Each round builds a fresh crossing, repairs it by another object and clears it away again. The
  // broken light is always the first one, so rounds two and three show that a repair need not
  // touch it.
  for (int used = 0; used < 3; ++used) {
    SCOPED_TRACE(used == 0 ? "the broken light" : used == 1 ? "the other light of its group" : "a switch box");
    Crossing crossing = AddCrossing(7 + used);
    EFPObserverTrafficLightFailure* observer = Break(*crossing.lights[0]);
    ASSERT_NE(observer, nullptr);
    for (EGenericObject* object : {crossing.lights[0], crossing.lights[1], crossing.boxes[0], crossing.boxes[1]})
      EXPECT_TRUE(object->HasFlag(OF_USABLE));
    EGenericObject* repair = used == 0 ? crossing.lights[0] : used == 1 ? crossing.lights[1] : crossing.boxes[1];

    // The use of a repair object takes 10 seconds, of anything else its own time.
    EGenericObject* stranger = AddObject("trafficobj_4", 800.0f, 800.0f);
    float duration = 3.0f;
    EActionInfo info;
    // Slot 3 carries a pointer to the duration, so the observer can change the value in place;
    // slot 1 carries the ID of the object that is used.
    info.SetPointer(3, &duration);
    info.SetInt(1, stranger->GetId());
    observer->OnActionStart("EActionUse", &info);
    EXPECT_FLOAT_EQ(duration, 3.0f);
    info.SetInt(1, repair->GetId());
    // The right object with the wrong action leaves the time alone, so both the action and the
    // object have to match.
    observer->OnActionStart("EActionMove", &info);
    EXPECT_FLOAT_EQ(duration, 3.0f);
    observer->OnActionStart("EActionUse", &info);
    EXPECT_FLOAT_EQ(duration, EFPObserverTrafficLightFailure::kRepairSeconds);

    // The stranger is a switch box of crossing 4 and must not repair crossing 3. It is handed to
    // the observer directly, while the real repair below goes through the controller, which passes
    // it on.
    observer->OnObjectUsed(nullptr, stranger);
    EXPECT_TRUE(LightEvent().IsActive());
    controller->OnObjectUsed(nullptr, repair);
    EXPECT_FALSE(LightEvent().IsActive());
    EXPECT_TRUE(controller->GetLastEnd(LightEvent()).success);
    EXPECT_TRUE(controller->GetLastEnd(LightEvent()).announced);
    EXPECT_FALSE(crossing.trigger->mActive);
    for (EGenericObject* object : {crossing.lights[0], crossing.lights[1], crossing.boxes[0], crossing.boxes[1]})
      EXPECT_FALSE(object->HasFlag(OF_USABLE));
    // A second use solves nothing more.
    LightEvent().MarkActive();
    // The event was marked active again by hand, so a second solution would end it and show up in
    // the next check.
    controller->OnObjectUsed(nullptr, crossing.boxes[0]);
    EXPECT_TRUE(LightEvent().IsActive());
    LightEvent().Finish(false, false);
    controller->UpdateObservers();
    EXPECT_FALSE(controller->HasObserverOfType(EFPObserverTrafficLightFailure::kType));
    // The next round uses the same names for its crossing, so the old actors have to go or they
    // would be found along with the new ones.
    for (EGenericObject* object : {crossing.lights[0], crossing.lights[1], crossing.boxes[0], crossing.boxes[1], stranger})
      scene->RemoveActor(object);
    scene->RemoveActor(crossing.trigger);
  }
}

// ---------------------------------------------------------------------------------------------
// Earthquake

TEST_F(HazardObservers, AQuakeWithoutFiresAndInjuriesAnnouncesItselfAtItsEpicentreAtItsEnd) {
  // The arguments are the duration in seconds, the number of fires, the number of injuries and the
  // epicentre. The observer is then fetched back by its type, which is 8.
  controller->AddObserver(new EFPObserverEarthquake(2.0f, 0, 0, eng::Vec3{1200.0f, -800.0f, 0.0f}));
  auto* observer = dynamic_cast<EFPObserverEarthquake*>(controller->GetObservers().FindByType(8));
  ASSERT_NE(observer, nullptr);
  EXPECT_FLOAT_EQ(observer->GetElapsed(), TickLength()) << "it starts at one tick";
  // With nothing to start, the next time for fires and injuries is simply the end time.
  EXPECT_FLOAT_EQ(observer->GetNextFireTime(), observer->GetEndTime());
  EXPECT_FLOAT_EQ(observer->GetNextInjuryTime(), observer->GetEndTime());
  // At 1.5 of 2 seconds the quake is still silent; one more second takes it past its end, where it
  // announces itself.
  RunSeconds(1.5f);
  EXPECT_FALSE(QuakeEvent().IsActive());
  EXPECT_TRUE(hud.places.empty());
  RunSeconds(1.0f);
  EXPECT_FALSE(controller->HasObserverOfType(8));
  EXPECT_TRUE(QuakeEvent().IsActive());
  ASSERT_EQ(hud.places.size(), 1u);
  EXPECT_FLOAT_EQ(hud.places[0].x, 1200.0f);
  EXPECT_FLOAT_EQ(hud.places[0].y, -800.0f);
}

// The quake is due three fires but has nothing to burn, first with no building at all and then
// with two whose fires cannot be lit. It must keep its count, go on to its end and still announce
// itself.
TEST_F(HazardObservers, AQuakeWithoutBuildingsStartsNoFireAndKeepsItsCount) {
  AddPerson(100.0f, 100.0f);
  controller->AddObserver(new EFPObserverEarthquake(4.0f, 3, 0, eng::Vec3{0.0f, 0.0f, 0.0f}));
  auto* observer = dynamic_cast<EFPObserverEarthquake*>(controller->GetObservers().FindByType(8));
  ASSERT_NE(observer, nullptr);
  RunSeconds(3.5f);
  ASSERT_TRUE(controller->HasObserverOfType(8));
  EXPECT_EQ(observer->GetFiresLeft(), 3) << "a failed fire is not counted";
  EXPECT_GT(observer->GetNextFireTime(), observer->GetElapsed()) << "the next one is tried later";
  // A house without a fire object of any size is no help either, nor one burnt out.
  EHouse* shell = AddBuilding<EHouse>("shell", 500.0f, 500.0f);
  EFireObject* spark = AddFire(*shell, 0.0f);
  // The helper sets the inner radius to 50, so it is cleared here; with the outer one at 0 the
  // fire has no size left.
  spark->mInnerRadius = 0.0f;
  EHouse* ruin = AddBuilding<EHouse>("ruin", -500.0f, 500.0f);
  EFireObject* ash = AddFire(*ruin);
  ash->mEnergy = 0.0f;
  // This brings the run to about 3.9 of the 4 seconds, so the quake still exists and the new
  // buildings have been there for a while.
  RunSeconds(0.4f);
  EXPECT_EQ(observer->GetFiresLeft(), 3);
  RunSeconds(1.0f);
  EXPECT_FALSE(controller->HasObserverOfType(8));
  EXPECT_FALSE(shell->IsBurning());
  EXPECT_FALSE(ruin->IsBurning());
  EXPECT_TRUE(QuakeEvent().IsActive()) << "announced at the epicentre";
}

TEST_F(HazardObservers, AQuakeSpreadsItsFiresAndInjuriesOverItsDuration) {
  QuakeEvent().Init();  // the placement area from the map's bounds
  // Takes the event's number before the quake starts, so the test knows which number the fires and
  // injuries have to carry.
  fpcrime::TakeNumberWithoutActivation(QuakeEvent());
  const int32_t number = QuakeEvent().GetEventId();
  std::vector<EFireObject*> fires;
  for (int i = 0; i < 4; ++i) {
    // The houses stand at y 3000, the open houses at y -3000 and the persons around y 0. The place
    // of an announcement thus tells a building's fire from the epicentre.
    EHouse* house = AddBuilding<EHouse>("house", 1000.0f * static_cast<float>(i), 3000.0f);
    fires.push_back(AddFire(*house));
    fires.push_back(AddFire(*house));
  }
  for (int i = 0; i < 2; ++i) {
    EOpenHouse* open = AddBuilding<EOpenHouse>("open", 1000.0f * static_cast<float>(i), -3000.0f);
    fires.push_back(AddFire(*open));
  }
  std::vector<EPerson*> persons;
  for (int i = 0; i < 5; ++i) persons.push_back(AddPerson(200.0f * static_cast<float>(i), 0.0f));
  // Whom the quake spares.
  EPerson* dog = AddPerson(-400.0f, 0.0f);
  dog->SetRole(PRT_ANIMAL, true);
  EPerson* passenger = AddPerson(-600.0f, 0.0f);
  passenger->SetVehicleId(4321);
  EPerson* hidden = AddPerson(-800.0f, 0.0f);
  hidden->SetFlag(OF_HIDDEN);
  // Lies inside the map's bounds of 6000 but close to their corner, and must still be spared.
  EPerson* far = AddPerson(5800.0f, 5800.0f);

  BLSeedRand15(3);
  controller->AddObserver(new EFPObserverEarthquake(20.0f, 3, 2, eng::Vec3{0.0f, 0.0f, 0.0f}));
  auto* observer = dynamic_cast<EFPObserverEarthquake*>(controller->GetObservers().FindByType(8));
  ASSERT_NE(observer, nullptr);
  std::vector<float> fireTimes, injuryTimes;
  size_t burning = 0, injured = 0;
  // The test keeps its own elapsed time, starting from the observer's one tick, because the
  // observer ends inside the loop and cannot be asked at that point.
  float elapsed = observer->GetElapsed();
  int ticks = 0;
  // The tick limit keeps a quake that does not end from hanging the test; the assertion after the
  // loop then reports it.
  while (controller->HasObserverOfType(8) && ticks < 10000) {
    elapsed += TickLength();
    controller->UpdateObservers();
    ++ticks;
    size_t nowBurning = 0, nowInjured = 0;
    for (const EFireObject* fire : fires) nowBurning += fire->IsBurning() ? 1 : 0;
    for (const EPerson* person : persons) nowInjured += person->GetInjuryState() > 0 ? 1 : 0;
    // One time is noted for each new fire, so two that start in the same tick give two equal
    // entries. The injuries below work the same way.
    for (; burning < nowBurning; ++burning) fireTimes.push_back(elapsed);
    for (; injured < nowInjured; ++injured) injuryTimes.push_back(elapsed);
    if (fireTimes.size() == 1 && hud.places.size() == 1) {
      EXPECT_TRUE(QuakeEvent().IsActive()) << "announced at its first fire";
    }
  }
  ASSERT_FALSE(controller->HasObserverOfType(8));
  // Fires at a third and two thirds of the duration and at its end; injuries at half and end.
  const float tick = TickLength();
  ASSERT_EQ(fireTimes.size(), 3u) << ::testing::PrintToString(fireTimes);
  EXPECT_EQ(injuryTimes.size(), 2u) << ::testing::PrintToString(injuryTimes) << " " << ::testing::PrintToString(fireTimes);
  // The size check above does not stop the test, and the lines below read two entries, so a
  // shorter list has to leave here.
  if (injuryTimes.size() < 2) return;
  const float start = tick;
  // With 20 seconds and 3 fires the times are 6.67, 13.33 and 20 seconds after the start; with 2
  // injuries they are 10 and 20. The tolerances are counted in ticks because an effect can only
  // appear on an update.
  EXPECT_NEAR(fireTimes[0], start + 20.0f / 3.0f, 1.5f * tick);
  EXPECT_NEAR(fireTimes[1], start + 40.0f / 3.0f, 2.5f * tick);
  EXPECT_NEAR(fireTimes[2], start + 20.0f, 1.5f * tick);
  EXPECT_NEAR(injuryTimes[0], start + 10.0f, 1.5f * tick);
  EXPECT_NEAR(injuryTimes[1], start + 20.0f, 1.5f * tick);
  for (const EFireObject* fire : fires) {
    if (fire->IsBurning()) {
      EXPECT_EQ(fire->mEventId, number);
    }
  }
  for (const EPerson* person : persons) {
    if (person->GetInjuryState() > 0) {
      EXPECT_EQ(person->mEventType, number);
    }
  }
  for (const EPerson* spared : {dog, passenger, hidden, far}) EXPECT_EQ(spared->GetInjuryState(), 0) << spared->mPosition.x;
  // Announced once, at the first fire's place.
  ASSERT_EQ(hud.places.size(), 1u);
  EXPECT_GT(std::fabs(hud.places[0].y), 2000.0f) << "a building's fire, not the epicentre";
}

TEST_F(HazardObservers, TheQuakesRecordRoundTripsAndAnOlderRecordGoesOn) {
  // The observer is not added to the controller; the record can be written and read without a
  // running quake.
  EFPObserverEarthquake quake(20.0f, 3, 2, eng::Vec3{10.0f, 20.0f, 30.0f});
  ExpectRoundTrip(quake, "quake");

  // The older record: duration, totals, centre, factor, elapsed, the counts done.
  const std::string old = File("quake-old");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(old.c_str(), nullptr, 0, BLFM_WRITE));
    // One version below the limit selects the older layout, which stores totals and counts done
    // instead of the next times.
    out.SetVersion(static_cast<int32_t>(EFPObserverEarthquake::kTimesVersion - 1));
    out.WriteInt32(EFPObserverEarthquake::kType);
    out.WriteInt32(0);
    out.WriteFloat(10.0f);
    out.WriteInt32(3);
    out.WriteInt32(4);
    out.WriteVec4(eng::Vec4{5.0f, 6.0f, 7.0f, 1.0f});
    out.WriteFloat(1.0f);
    out.WriteFloat(4.0f);
    // One fire of 3 and two injuries of 4 are done, which leaves two of each after loading.
    out.WriteInt32(1);
    out.WriteInt32(2);
    ASSERT_TRUE(out.Close());
  }
  EFPObserverEarthquake loaded;
  ASSERT_TRUE(Load(loaded, old, EFPObserverEarthquake::kTimesVersion - 1));
  EXPECT_FLOAT_EQ(loaded.GetElapsed(), 4.0f);
  EXPECT_FLOAT_EQ(loaded.GetEndTime(), 10.0f);
  EXPECT_EQ(loaded.GetFiresLeft(), 2);
  EXPECT_EQ(loaded.GetInjuriesLeft(), 2);
  // The older record has no next times, so they follow from what is left: 6 of the 10 seconds
  // remain for two fires, and 4 + 6 / 2 gives 7. The injuries come to the same number.
  EXPECT_FLOAT_EQ(loaded.GetNextFireTime(), 7.0f);
  EXPECT_FLOAT_EQ(loaded.GetNextInjuryTime(), 7.0f);
  EXPECT_FLOAT_EQ(loaded.GetEpicentre().y, 6.0f);
  EXPECT_FALSE(loaded.IsAnnounced());

  // A cut record or one with a time that is no number is refused.
  const std::string cut = File("quake-cut");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(cut.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    out.WriteInt32(EFPObserverEarthquake::kType);
    out.WriteInt32(0);
    // The first time is not a number while the fields after it hold ordinary values, so this one
    // is the reason for the refusal.
    out.WriteFloat(std::nanf(""));
    for (int i = 0; i < 3; ++i) out.WriteFloat(1.0f);
    out.WriteInt32(1);
    out.WriteInt32(1);
    out.WriteVec3(eng::Vec3{0.0f, 0.0f, 0.0f});
    out.WriteBool(false);
    ASSERT_TRUE(out.Close());
  }
  EFPObserverEarthquake refused;
  EXPECT_FALSE(Load(refused, cut, RecordVersion::kSceneArchive));
  // Both counts in the record are 1, so a 0 here shows that the refused load did not write into
  // the observer's count.
  EXPECT_EQ(refused.GetFiresLeft(), 0) << "nothing taken from a refused record";
}

}  // namespace
