// The traffic incidents on scenes built in code under a running freeplay controller: the car
// accident's choice of a setup (safety square, view, blocked place), its copies, wreck rolls and
// markers, its water sites, its ends and the setups of the two play modes; the no-water variant
// and the mass carambolage; the traffic jam's start, ends and honking across a load; the traffic
// chaos's crossings, countdowns, failure, judgement and its rest after a success; the records.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/move_action.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_annotations.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// The screen shows the square 0 … 1024 × 0 … 768 of the world's x and y (a top view).
class TrafficTopView final : public SceneApplication {
 public:
  // Every world point counts as projectable and z is dropped, so the world position alone decides
  // what is in view. A setup at (500, 400) falls inside the 1024 × 768 screen, one at (3000, 3000)
  // far outside it.
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = world.x;
    y = world.y;
    return true;
  }
};

// A route finder whose collisions at a place are the objects listed for it.
class TrafficCollisions final : public SceneRouteFinder {
 public:
  // The moving object and its rotation are ignored. A listed object counts as hit when it lies
  // less than 200 units from the asked position on both x and y; height plays no part. A crate 50
  // units east of a setup is therefore reported for the setup's place and not for one across the
  // map.
  void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                         std::vector<EGenericObject*>& out) const override {
    (void)object;
    (void)rotation;
    for (EGenericObject* hit : hits)
      if (std::fabs(hit->mPosition.x - position.x) < 200.0f && std::fabs(hit->mPosition.y - position.y) < 200.0f)
        out.push_back(hit);
  }
  // Borrowed pointers: the objects belong to the scene, so the list must not be used after a
  // rebuild.
  std::vector<EGenericObject*> hits;
};

// A civil car of the traffic that answers the queue's questions: kinematic, facing +x.
class TrafficQueuedCar final : public EGenericObject {
 public:
  // The box is 200 units long, 100 wide and 100 high around the position. At the 300 unit spacing
  // of Queue that leaves a gap of 100 between one car's box and the next. The path pointer is
  // borrowed from the scene.
  TrafficQueuedCar(EPath* path, const eng::Vec3& position) : EGenericObject(AK_VEHICLE, nullptr) {
    mPath = path;
    mPosition = position;
    SetBox(position - eng::Vec3{100, 50, 50}, position + eng::Vec3{100, 50, 50});
  }
  bool IsKinematic() const override { return true; }
};

// One accident setup: the car, its trapped person.
struct TrafficSetup {
  // Both point at scene actors. Where Init may remove a setup, take the ids first, because the
  // pointers do not outlive the actors.
  EVehicle* car = nullptr;
  EPerson* trapped = nullptr;
};

// Each test runs on its own scene, game and controller with a bounded empty map, and fills in the
// named parts it needs before it calls Init on an event. Table tests call Rebuild for a fresh
// world per row. The helpers hand out plain pointers into the scene, valid until the next Rebuild
// or TearDown.
class TrafficEvents : public ::testing::Test {
 public:
  // Also called by Rebuild, so it must work repeatedly on one fixture object. The console, the
  // host and the terrain classes are in place before the scene, and the scene and game before the
  // controller. References to events or scene objects taken before a second call are stale
  // afterwards.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    Trigger::RegisterClass();
    EPath::RegisterClass();
    VirtualObject::RegisterClass();
    // The folder and the terrain file are made once per fixture object; a later call through
    // Rebuild finds the folder name set and reuses both.
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fptraffic");
      device = std::make_unique<FSDeviceLocal>();
      // The temporary stream is closed at the end of this statement, so the whole file is on disk
      // before Load reads it below. Cars may drive on the first class and not on the other two,
      // and both of those admit divers.
      std::ofstream(folder / "terrain.xml")
          << "<terrains><terrain name=\"Freely accessible\"><car value=\"1\"/><civilian value=\"1\"/></terrain>"
             "<terrain name=\"Diver\"><car value=\"0\"/><diver value=\"1\"/></terrain>"
             "<terrain name=\"Water\"><car value=\"0\"/><boat value=\"1\"/><diver value=\"1\"/></terrain></terrains>";
    }
    terrains = TerrainClassRegistry::Create();
    ASSERT_TRUE(terrains->Load(BLString((folder / "terrain.xml").string().c_str()).ToWide().GetText()));
    ESoundSystem::Create()->Reset();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    // The tests reach the controller through this pointer while the events work under the running
    // one, so both must be the same object.
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The map: -6000 … 6000 on both axes, so the placement area is -5000 … 5000.
    for (const eng::Vec3& p : {eng::Vec3{-6000, -6000, 0}, eng::Vec3{6000, -6000, 0}, eng::Vec3{6000, 6000, 0},
                               eng::Vec3{-6000, 6000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    controller->CreateEvents();
    controller->GetDestructionMarkers().SetAccepting(true);
    // The water setup test gives its bubbles object this prototype, which is what makes that
    // object a particle.
    particlePrototype.mIsParticle = true;
    // A fixed seed makes the random choices of a test repeat from run to run, and since Rebuild
    // comes through here too, each table row starts from the same sequence.
    BLSeedRand15(11);
  }
  // The route finder and the view are locals of a test body, which has ended by the time the
  // framework calls this, so both pointers are cleared before the game and the scene are taken
  // down. The console and the host go last, after everything that may still use them.
  void TearDown() override {
    SetSceneRouteFinder(nullptr);
    SetSceneApplication(nullptr);
    game.reset();
    scene.reset();
    ESoundSystem::Destroy();
    TerrainClassRegistry::Destroy();
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }
  // The calls stay paired: the framework's SetUp, then a TearDown and SetUp per Rebuild, then the
  // framework's last TearDown. Parsed documents and the temporary folder survive; events must be
  // fetched and given their parameters again.
  void Rebuild() {
    TearDown();
    SetUp();
  }
  static void TearDownTestSuite() {}
  // The folder is removed here and not in TearDown, because TearDown also runs in the middle of a
  // test through Rebuild, and the terrain file is needed again right after it.
  ~TrafficEvents() override {
    if (!folder.empty()) testsupport::RemoveTree(folder);
  }

  // Gives the controller's own instance of the kind, not a new one, so a pointer found earlier by
  // the same type sees these parameters too. The cast accepts the no-water and carambolage kinds
  // as well. The safety radius of 12 metres becomes 600 world units, the number behind the
  // distances in the tests.
  EFPEventCarAccident& Accident(const char* type = "EFPEventCarAccident") {
    auto* event = dynamic_cast<EFPEventCarAccident*>(controller->FindEventByType(type));
    EXPECT_NE(event, nullptr) << type;
    EXPECT_TRUE(event->LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"3\"/>"
                                            u"<Worth value=\"30\"/><SafetyRadius value=\"12\"/>"
                                            u"<LifeDrain value=\"2.0\"/></e>"),
                                      true));
    return *event;
  }
  // Enters the game object into the scene grid with a box of 40 units around its position.
  void Grid(EGenericObject* object) {
    // The box is derived from the position, so the position must be set before this call; moving
    // the object later leaves the box behind.
    const eng::Vec3 p = object->mPosition;
    object->SetBox({p.x - 20.0f, p.y - 20.0f, p.z}, {p.x + 20.0f, p.y + 20.0f, p.z + 40.0f});
    // Guards against entering an object twice if adding it as an actor already put it into the
    // grid.
    if (!scene->mGrid.ContainsObject(object)) scene->mGrid.AddObject(object);
  }
  // The name carries the meaning: the accident finds its setups and their parts by name, so the
  // same helper makes a setup car, a further car or an ordinary parked one.
  EVehicle* Car(const char* name, float x, float y) {
    auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    car->SetName(BLString(name).ToWide());
    car->mPosition = {x, y, 0.0f};
    Grid(car);
    return car;
  }
  EPerson* Person(const char* name, float x, float y) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetName(BLString(name).ToWide());
    person->mPosition = {x, y, 0.0f};
    Grid(person);
    return person;
  }
  EGenericObject* Object(const char* name, float x, float y) {
    auto* object = new EGenericObject(AK_OBJECT);
    object->SetName(BLString(name).ToWide());
    object->mPosition = {x, y, 0.0f};
    scene->AddActor(object, false);
    Grid(object);
    return object;
  }
  // The vehicle `name` with the person `trapped` enclosed in it, as the map tool links them.
  TrafficSetup AddSetup(const char* name, const char* trapped, float x, float y) {
    // The person stands at the car's own coordinates. The pair becomes a setup when Init runs, so
    // it must be added before that call.
    TrafficSetup setup;
    setup.trapped = Person(trapped, x, y);
    setup.car = Car(name, x, y);
    // The link is a name and not a pointer, so the person must be created under the same string.
    // It is also why a copied car can lead to its own copied person.
    setup.car->mEnclosedPerson = BLString(trapped).ToWide();
    setup.car->SetFlag(OF_FLAG_0);
    return setup;
  }
  // The square's side is twice `half`: a zone at (-3000, -3000) with 600 covers -3600 … -2400 on
  // both axes. A null terrain class leaves the zone without one of its own choosing; Refresh comes
  // last, once the shape and the class are set.
  VirtualObject* Zone(const char* name, float x, float y, float half, const char* terrainClass) {
    auto* zone = static_cast<VirtualObject*>(scene->CreateVirtualObject());
    zone->SetName(BLString(name).ToWide());
    Polygon square;
    for (const eng::Vec3& p : {eng::Vec3{x - half, y - half, 0}, eng::Vec3{x + half, y - half, 0},
                               eng::Vec3{x + half, y + half, 0}, eng::Vec3{x - half, y + half, 0}})
      square.AddPoint(p, false);
    zone->SetPolygon(square);
    if (terrainClass != nullptr) zone->AddTerrainClass(BLString(terrainClass));
    zone->Refresh();
    return zone;
  }
  static BLString ClassOf(const VirtualObject& zone) { return zone.GetTerrainClass().GetName(); }
  ::Trigger* AddTrigger(const char* name) {
    auto* trigger = static_cast<::Trigger*>(scene->CreateTrigger());
    trigger->SetName(BLString(name).ToWide());
    // Starts switched off, so a trigger found active later was activated by the chaos.
    trigger->mActive = false;
    return trigger;
  }
  // A traffic light of the crossing group `group`, phase 1.
  EGenericObject* Light(const char* name, int32_t group, float x, float y) {
    // The group number has to be passed beside the name: the name decides which trigger the light
    // pairs with, the group number which lights switch together.
    EGenericObject* light = Object(name, x, y);
    light->mTrafficLightGroup = group;
    TrafficLightGroup* lights = scene->GetTrafficLightGroup(group, TrafficLightGroup{});
    // The first light added to a group takes phase 1, and a second light of the same group leaves
    // it in place. Without the check a later light would compete for the same phase.
    if (lights->mPhases.Find(1) == nullptr) lights->mPhases.Insert(1, light);
    return light;
  }
  // A straight path of two points along x, from -4000 to 4000 at the given y. It runs forward, so
  // the front of a queue is the car with the highest x.
  EPath* TrafficPath(const char* name, float y) {
    auto* path = static_cast<EPath*>(scene->CreatePath());
    path->SetName(BLString(name).ToWide());
    path->mPoints.mRecordUndo = false;
    for (const eng::Vec3& p : {eng::Vec3{-4000, y, 0}, eng::Vec3{4000, y, 0}}) path->mPoints.AddPoint(p, false);
    path->mType = EPath::kForward;
    // The lane width is kept per point, so it is set for both ends. Refresh follows when points,
    // type and widths are complete.
    for (const Polygon::PointNode* node = path->mPoints.mPoints.GetHead(); node != nullptr; node = node->GetNext())
      path->SetLaneWidth(node->mValue, 100.0f);
    path->Refresh(true);
    return path;
  }
  // `count` cars queued along the path, 300 units apart, the front one at x = `front`.
  std::vector<EGenericObject*> Queue(EPath* path, int count, float front, float y) {
    // The front car is at index 0 and the rear one at the end, an order RemoveCars relies on. The
    // queue has to fit the path, which begins at -4000: 20 cars from 2500 end at 2500 - 19 × 300 =
    // -3200, and 25 cars from 3500 end at -3700.
    std::vector<EGenericObject*> cars;
    for (int i = 0; i < count; ++i) {
      auto* car = new TrafficQueuedCar(path, {front - 300.0f * static_cast<float>(i), y, 0.0f});
      scene->AddActor(car, false);
      scene->mGrid.AddObject(car);
      cars.push_back(car);
    }
    return cars;
  }
  // Cars leave from the rear, so the front car and with it the jam's place stay put. The list is
  // taken by reference and shrinks with the scene, which lets a test remove 9 cars and then 1
  // more; an empty list ends the loop early.
  void RemoveCars(std::vector<EGenericObject*>& cars, int count) {
    for (int i = 0; i < count && !cars.empty(); ++i) {
      scene->RemoveActor(cars.back());
      cars.pop_back();
    }
  }
  const BLXmlElement& Parse(const char16_t* text) {
    // The returned element lives inside its document, so the document is kept for the life of the
    // fixture. Holding it by pointer keeps its address when the vector grows.
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text);
    return *documents.back()->FirstChildElement();
  }
  std::string File(const char* name) const { return (folder / name).string(); }
  static bool Save(EFreeplayEvent& event, const std::string& file, int32_t version = fpevents::kKindRecordsVersion) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // The version is set by hand on both sides and must be the same in Save and Load, since the
    // event's reading and writing are given nothing else to tell record layouts apart.
    out.SetVersion(version);
    // Success needs the event's own answer and an archive without a failed write. The archive is
    // closed before the result is looked at, so a failed save still releases the file.
    const bool saved = event.SerializeTo(out) && !out.HasFailed();
    return out.Close() && saved;
  }
  static bool Load(EFreeplayEvent& event, const std::string& file, int32_t version = fpevents::kKindRecordsVersion) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    return event.SerializeFrom(in);
  }
  // The markers of the type handed to the controller, and of them those that keep nothing back.
  int Markers(int32_t type, int32_t objectId = -1) const {
    // A negative object id counts the markers of the type for all objects; an id of 0 or more
    // narrows the count to that one object.
    int count = 0;
    const EDestructionMarkerQueue& markers = controller->GetDestructionMarkers();
    for (int i = 0; i < markers.GetCount(); ++i)
      if (markers.Get(i)->GetType() == type && (objectId < 0 || markers.Get(i)->GetObjectId() == objectId)) ++count;
    return count;
  }
  // Counts the wreck markers that also hold while somebody is enclosed. Staging an accident adds
  // wreck markers without that setting, and a failed accident adds ones with it, so the count
  // tells the two apart.
  int FinalWreckMarkers() const {
    int count = 0;
    const EDestructionMarkerQueue& markers = controller->GetDestructionMarkers();
    for (int i = 0; i < markers.GetCount(); ++i) {
      const auto* wreck = dynamic_cast<const EDestructionMarkerDeleteWreck*>(markers.Get(i));
      if (wreck != nullptr && wreck->GetKeepWhenEnclosed()) ++count;
    }
    return count;
  }

  // A member and not a local, because scene objects point at it and must be gone before it is.
  Prototype particlePrototype{AK_OBJECT, "bubbles"};
  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  // Replaced by each SetUp; a copy of the pointer kept across Rebuild is stale.
  EFreeplay* controller = nullptr;
  TerrainClassRegistry* terrains = nullptr;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// Car accident: the choice of a setup

TEST_F(TrafficEvents, ASetupWithUnitsInItsSafetySquareOnScreenOrBlockedIsNeverChosen) {
  struct Row {
    const char* label;
    float x, y;  // the setup's place
    // A plain function pointer, so the row lambdas capture nothing and receive the fixture, the
    // collisions and the setup's place as arguments.
    void (*spoil)(TrafficEvents&, TrafficCollisions&, float, float);
    bool staged;
  };
  // The distances straddle the 600 unit radius: 550 is inside, 650 outside. The corner row proves
  // a square and not a circle, since 550 west and 550 south is about 778 units away and still
  // blocks. Hidden persons do not count.
  const Row rows[] = {
      {"nothing near", 3000, 3000, [](TrafficEvents&, TrafficCollisions&, float, float) {}, true},
      {"a walker 550 east", 3000, 3000,
       [](TrafficEvents& t, TrafficCollisions&, float x, float y) { t.Person("walker", x + 550, y); }, false},
      {"a parked car 550 north", 3000, 3000,
       [](TrafficEvents& t, TrafficCollisions&, float x, float y) { t.Car("parked", x, y + 550); }, false},
      {"a walker 550 south-west (the square's corner)", 3000, 3000,
       [](TrafficEvents& t, TrafficCollisions&, float x, float y) { t.Person("walker", x - 550, y - 550); }, false},
      {"a walker 650 east, outside the square", 3000, 3000,
       [](TrafficEvents& t, TrafficCollisions&, float x, float y) { t.Person("walker", x + 650, y); }, true},
      {"a hidden placeholder beside it", 3000, 3000,
       [](TrafficEvents& t, TrafficCollisions&, float x, float y) { t.Person("placeholder", x + 100, y)->Hide(); },
       true},
      {"on screen", 500, 400, [](TrafficEvents&, TrafficCollisions&, float, float) {}, false},
      {"a crate to be bulldozed in its place", 3000, 3000,
       [](TrafficEvents& t, TrafficCollisions& c, float x, float y) {
         // The crate stands 50 units from the setup, exactly like the tree in the next row, and
         // both are reported as collisions. The bulldozable flag is the one difference, so it is
         // what blocks the place.
         EGenericObject* crate = t.Object("crate", x + 50, y);
         crate->SetFlag(OF_BULLDOZABLE);
         c.hits.push_back(crate);
       },
       false},
      {"a tree in its place", 3000, 3000,
       [](TrafficEvents& t, TrafficCollisions& c, float x, float y) { c.hits.push_back(t.Object("tree", x + 50, y)); },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Comes before the view and the collisions are installed, because its TearDown clears both
    // pointers.
    Rebuild();
    TrafficTopView view;
    SetSceneApplication(&view);
    TrafficCollisions collisions;
    SetSceneRouteFinder(&collisions);
    EFPEventCarAccident& event = Accident();
    const TrafficSetup setup = AddSetup("ccar1", "ccarp1", row.x, row.y);
    event.Init();
    // The setup must be in the pool before the row spoils its place. That way a refusal comes from
    // Trigger's own checks and not from an empty pool.
    ASSERT_EQ(event.GetSetups(), std::vector<int32_t>{setup.car->GetId()});
    EXPECT_TRUE(setup.car->IsHidden()) << "the setups are hidden";
    row.spoil(*this, collisions, row.x, row.y);
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    // Trigger answers 2 when the event has started and 0 when it has not. The last argument, false
    // here, says that the event is not being tried over budget.
    EXPECT_EQ(event.Trigger(place, object, false), row.staged ? 2 : 0);
    EXPECT_EQ(event.IsActive(), row.staged);
    EXPECT_TRUE(setup.car->IsHidden()) << "the setup stays hidden either way";
    if (row.staged) {
      EXPECT_FLOAT_EQ(place.x, row.x);
      EXPECT_FLOAT_EQ(place.y, row.y);
    } else {
      EXPECT_GE(event.GetEventId(), 0) << "the event keeps the number it took";
      EXPECT_EQ(event.GetAccidentCarId(), -1);
    }
    // The view and the collisions die at the end of this round, so the scene must let go of them
    // first.
    SetSceneRouteFinder(nullptr);
    SetSceneApplication(nullptr);
  }
}

TEST_F(TrafficEvents, TheAccidentCopiesItsSetupAndASolvedSetupIsStagedAgain) {
  // The part names sort themselves by prefix and number: "ccar" is the staged car, "ccard" a
  // further car or a bystander depending on the object's kind, "ccars" debris. The number at the
  // end ties a part to its setup, and "CCar1" shows that case does not matter.
  EFPEventCarAccident& event = Accident();
  const TrafficSetup setup = AddSetup("CCar1", "ccarp1", 3000, 3000);
  EVehicle* otherCar = Car("ccard1", 3300, 3000);
  EGenericObject* debris = Object("ccars1", 2800, 3100);
  EPerson* bystander = Person("ccard1", 2800, 2900);
  // There is no setup number 2 here, so this car is hidden by Init like the other parts but must
  // not be copied when setup 1 is staged.
  EVehicle* otherSetupsCar = Car("ccard2", -3000, -3000);
  // A setup car without a trapped person is logged and still used; a walker beside it keeps it
  // from being chosen here.
  EVehicle* lone = Car("ccar7", -3000, 3000);
  Person("walker", -3000, 3100);
  event.Init();
  EXPECT_EQ(event.GetSetups().size(), 2u);
  EXPECT_TRUE(console.Printed("Freeplay: car accident: ccar7 has no enclosed person"));
  for (EGenericObject* part : std::vector<EGenericObject*>{otherCar, debris, bystander, otherSetupsCar, setup.trapped})
    EXPECT_TRUE(part->IsHidden()) << part->GetName().GetText();
  EXPECT_TRUE(bystander->HasFlag(OF_HIDDEN)) << "a walking part is flagged hidden";

  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  const int32_t number = event.GetEventId();
  ASSERT_GE(number, 0);
  EXPECT_EQ(event.GetSourceCarId(), setup.car->GetId());
  auto* copy = dynamic_cast<EVehicle*>(scene->FindVehicle(event.GetAccidentCarId()));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, setup.car);
  EXPECT_FALSE(copy->IsHidden());
  EXPECT_TRUE(copy->HasFlag(OF_FLAG_0)) << "the accident car shows the wreck symbol";
  EXPECT_TRUE(setup.car->IsHidden()) << "the source stays hidden";
  EXPECT_EQ(event.GetSetups(), std::vector<int32_t>{lone->GetId()}) << "the staged setup left the list";
  // The copied car must lead to a copied person. If it led to the source's person, the hidden
  // original would be hurt and tagged and the setup could not be staged a second time.
  auto* trapped = dynamic_cast<EPerson*>(copy->FindLinkedObjectInScene());
  ASSERT_NE(trapped, nullptr);
  EXPECT_NE(trapped, setup.trapped);
  EXPECT_GT(trapped->GetInjuryState(), 0);
  EXPECT_EQ(trapped->mEventType, number);
  // The parts of suffix 1 were copied: the car with a marker of type 3, the walker tagged, the
  // debris with a marker of type 2; the part of suffix 2 was not.
  int carCopies = 0, personCopies = 0, debrisCopies = 0;
  // The copies are found by name, since the event gives out the ids of the accident car and its
  // source alone. A copy's name is an underscore, the source's name in lower case and an ending by
  // kind: "accident" for cars, "copy" for persons, "debris" for objects.
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    const auto* o = dynamic_cast<const EGenericObject*>(node->mValue);
    const std::string name = o->GetName().GetText();
    if (name == "_ccard1accident") {
      ++carCopies;
      EXPECT_EQ(Markers(EDestructionMarkerDeleteWreck::kType, o->GetId()), 1);
    }
    if (name == "_ccard1copy") {
      ++personCopies;
      EXPECT_EQ(o->mEventType, number);
    }
    if (name == "_ccars1debris") {
      ++debrisCopies;
      EXPECT_EQ(Markers(EDestructionMarkerDeleteObject::kType, o->GetId()), 1);
    }
    EXPECT_NE(name, "_ccard2accident");
  }
  EXPECT_EQ(carCopies, 1);
  EXPECT_EQ(personCopies, 1);
  EXPECT_EQ(debrisCopies, 1);
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverCarAccident::kType)) << "no water here";

  // The wreck is towed away; the event waits for its injured person to be driven off.
  event.Update();
  EXPECT_TRUE(event.IsActive());
  const int32_t trappedId = trapped->GetId();
  scene->RemoveActor(copy);
  event.Update();
  // Removing the car may or may not take the enclosed person along, and both are accepted. If the
  // person is still in the scene, the event has to stay open until that person is gone as well.
  if (EGenericObject* still = scene->FindGenericObject(trappedId)) {
    EXPECT_TRUE(event.IsActive()) << "the injured trapped person is still there";
    scene->RemoveActor(still);
    event.Update();
  }
  EXPECT_FALSE(event.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(event).success);
  EXPECT_EQ(event.GetAccidentCarId(), -1);
  EXPECT_EQ(event.GetSourceCarId(), -1);
  // The order matters to the comparison: the staged setup left the front of the list and came back
  // at its end.
  EXPECT_EQ(event.GetSetups(), (std::vector<int32_t>{lone->GetId(), setup.car->GetId()}))
      << "the setup is back in the pool";

  ASSERT_EQ(event.Trigger(place, object, false), 2) << "the same setup is staged again";
  // The other setup still has its walker 100 units away, so this one is the sole choice and its
  // return to the pool is proved.
  EXPECT_EQ(event.GetSourceCarId(), setup.car->GetId());
}

TEST_F(TrafficEvents, TheMultiplayerModeUsesTheMpSetupsAndSinglePlayerRemovesThem) {
  for (const bool multiplayer : {false, true}) {
    SCOPED_TRACE(multiplayer ? "multiplayer" : "single player");
    Rebuild();
    // The mode must be set before Init, which sorts the setups by it: multiplayer keeps the "mp_"
    // ones and hides the others, single player keeps the plain ones and removes the "mp_" parts.
    controller->SetMode(multiplayer ? FPM_NEVERENDING_MP : FPM_NEVERENDING);
    EFPEventCarAccident& event = Accident();
    const TrafficSetup single = AddSetup("ccar1", "ccarp1", 3000, 3000);
    const TrafficSetup mp = AddSetup("MP_ccar1", "mp_ccarp1", -3000, 3000);
    EGenericObject* mpDebris = Object("mp_ccars1", -3100, 3000);
    VirtualObject* mpZone = Zone("mp_ccar_diver1", -3000, 3000, 200, nullptr);
    // Carries the prefix without being part of an accident, to show that the prefix alone does not
    // get an object removed.
    EGenericObject* mpHouse = Object("mp_house", -2000, 3000);
    // The ids are read before Init, because in the single player round Init removes the
    // multiplayer parts and their pointers can no longer be used.
    const int32_t singleId = single.car->GetId(), singlePerson = single.trapped->GetId();
    const int32_t mpId = mp.car->GetId(), mpPerson = mp.trapped->GetId(), debrisId = mpDebris->GetId();
    const int32_t zoneId = mpZone->GetId();
    event.Init();
    EXPECT_EQ(scene->FindObjectByName("mp_house"), mpHouse) << "only the setups' parts are touched";
    if (multiplayer) {
      EXPECT_EQ(event.GetSetups(), std::vector<int32_t>{mpId});
      ASSERT_NE(scene->FindVehicle(singleId), nullptr) << "hidden, not removed";
      EXPECT_TRUE(single.car->IsHidden());
      EXPECT_TRUE(single.trapped->HasFlag(OF_HIDDEN));
      EXPECT_NE(scene->FindPerson(singlePerson), nullptr);
      eng::Vec4 place;
      EGenericObject* object = nullptr;
      ASSERT_EQ(event.Trigger(place, object, false), 2);
      EXPECT_EQ(event.GetSourceCarId(), mpId);
      EXPECT_FLOAT_EQ(place.x, -3000.0f);
    } else {
      EXPECT_EQ(event.GetSetups(), std::vector<int32_t>{singleId});
      EXPECT_EQ(scene->FindVehicle(mpId), nullptr);
      EXPECT_EQ(scene->FindPerson(mpPerson), nullptr);
      EXPECT_EQ(scene->FindGenericObject(debrisId), nullptr);
      EXPECT_EQ(scene->FindVirtualObject(zoneId), nullptr);
      EXPECT_NE(scene->FindVehicle(singleId), nullptr);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Car accident: wrecks, markers and the end

TEST_F(TrafficEvents, TheFurtherCarsAreWreckedAboutTwentyFiveTimesInAHundredFortyInMultiplayer) {
  struct Row {
    int32_t sessionKind;
    int low, high;  // of 200 copies
  };
  // A quarter of 200 copies is 50 and forty in a hundred is 80, and each row allows 15 either way.
  // That is a little over two standard deviations (about 6 and 7), and the fixed seed keeps the
  // count the same from run to run.
  for (const Row& row : {Row{0, 35, 65}, Row{3, 65, 95}}) {
    SCOPED_TRACE(row.sessionKind);
    Rebuild();
    game->SetSessionKindValue(row.sessionKind);
    EFPEventCarAccident& event = Accident();
    AddSetup("ccar1", "ccarp1", 3000, 3000);
    std::vector<int32_t> parts;
    // All 200 cars carry the same name and so belong to setup 1, which gives 200 wreck rolls in
    // one staging.
    for (int i = 0; i < 200; ++i) parts.push_back(Car("ccard1", 3000.0f + static_cast<float>(i), 3300.0f)->GetId());
    event.Init();
    int32_t copyId = -1, sourceId = -1;
    // Staged directly, not through Trigger, so the choice of a setup and its checks are left out
    // and only the copying is measured.
    ASSERT_NE(event.StageAccident("", 5, copyId, sourceId), nullptr);
    int wrecks = 0, copies = 0;
    for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
      const auto* car = dynamic_cast<const EVehicle*>(node->mValue);
      if (car == nullptr || std::string(car->GetName().GetText()) != "_ccard1accident") continue;
      ++copies;
      // A copy that was rolled as a wreck is recognised by its smoke; the other copies are counted
      // but stay whole.
      if (car->IsSmokingVehicle()) ++wrecks;
    }
    EXPECT_EQ(copies, 200);
    EXPECT_EQ(Markers(EDestructionMarkerDeleteWreck::kType), 200);
    EXPECT_GE(wrecks, row.low);
    EXPECT_LE(wrecks, row.high);
  }
}

TEST_F(TrafficEvents, ADeadTrappedPersonFailsTheAccidentAfterTheCountdownAndMarksTheWrecks) {
  EFPEventCarAccident& event = Accident();
  AddSetup("ccar1", "ccarp1", 3000, 3000);
  // A further car with its own trapped person.
  Person("ccarp1b", 3300, 3000);
  EVehicle* other = Car("ccard1", 3300, 3000);
  // Linked by hand because AddSetup would name the car as a setup of its own; this car belongs to
  // setup 1 as a further car.
  other->mEnclosedPerson = u"ccarp1b";
  other->SetFlag(OF_FLAG_0);
  controller->SetTrainingMode(true);
  EXPECT_TRUE(event.GetSupervisorStart().IsEmpty()) << "a drill has no supervisor's start text";
  event.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  auto* copy = dynamic_cast<EVehicle*>(scene->FindVehicle(event.GetAccidentCarId()));
  ASSERT_NE(copy, nullptr);
  auto* trapped = dynamic_cast<EPerson*>(copy->FindLinkedObjectInScene());
  ASSERT_NE(trapped, nullptr);
  // The accident car and the further car already have their ordinary markers here. The ones
  // counted must appear with the failure and not with the staging.
  EXPECT_EQ(FinalWreckMarkers(), 0);

  // The trapped person dies of his injuries.
  trapped->mInjuryState = 3;
  ASSERT_EQ(trapped->GetInjuryState(), 3);
  event.Update();
  EXPECT_TRUE(event.IsActive());
  EXPECT_GT(event.GetCountdown(), 0.0f) << "the countdown starts at the first dead person";
  event.Update();
  EXPECT_TRUE(event.IsActive()) << "nothing happens while the countdown runs";
  // Stands in for the waiting time. Setting the value ends nothing by itself; the next Update sees
  // the countdown at zero and closes the event.
  event.SetCountdown(0.0f);
  event.Update();
  EXPECT_FALSE(event.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(event).success);
  // Markers of value 1 on the accident car and on the further car holding a tagged person.
  EXPECT_EQ(FinalWreckMarkers(), 2);
  EXPECT_FALSE(controller->IsTrainingMode()) << "the drill ends with the accident";
  // A failed accident gives its setup back to the pool just as a solved one does.
  EXPECT_EQ(event.GetSetups().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Car accident: water sites and the variants

TEST_F(TrafficEvents, TheNoWaterKindNeverTakesAWaterSetup) {
  // The lake reaches from -3600 to -2400 on both axes, so the setup at its centre is a water setup
  // by its position. Its name says nothing about water.
  Zone("lake", -3000, -3000, 600, "Water");
  const TrafficSetup wet = AddSetup("ccar3", "ccarp3", -3000, -3000);
  EFPEventCarAccident& plain = Accident();
  plain.Init();
  EXPECT_EQ(plain.GetSetups(), std::vector<int32_t>{wet.car->GetId()}) << "the plain kind takes it";
  EXPECT_FALSE(plain.IsNoWaterVariant());

  auto& noWater = static_cast<EFPCarAccidentNoWater&>(Accident("EFPCarAccidentNoWater"));
  noWater.Init();
  EXPECT_TRUE(noWater.GetSetups().empty());
  EXPECT_TRUE(noWater.IsNoWaterVariant());
  // Left out of the pool, yet still hidden: otherwise an unused setup would stand in plain sight
  // on the map.
  EXPECT_TRUE(wet.car->IsHidden());
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  // An empty pool is no error; Trigger answers 0 and the event stays idle.
  EXPECT_EQ(noWater.Trigger(place, object, false), 0);
  const TrafficSetup dry = AddSetup("ccar1", "ccarp1", 3000, 3000);
  // A second Init rebuilds the pool from the scene. The new dry setup is found and the wet one is
  // again left out.
  noWater.Init();
  EXPECT_EQ(noWater.GetSetups(), std::vector<int32_t>{dry.car->GetId()});
  ASSERT_EQ(noWater.Trigger(place, object, false), 2);
  EXPECT_FLOAT_EQ(place.x, 3000.0f);
  EXPECT_EQ(noWater.GetTextId(), BLWString(u"ID_FREEPLAY_EVENT_CAR_ACCIDENT_NO_WATER"));
}

TEST_F(TrafficEvents, AWaterSetupStagesItsBubblesAndDiverZoneAndWithoutOneOfThemNoObserver) {
  // The row with neither part is not needed: each missing part alone already prevents the
  // observer, as the second and third row show.
  struct Row {
    const char* label;
    bool particle, zone;
  };
  for (const Row& row : {Row{"both", true, true}, Row{"no diver zone", true, false}, Row{"no particle", false, true}}) {
    SCOPED_TRACE(row.label);
    Rebuild();
    // The lake at the map's centre, where a copy without a model has its box.
    Zone("lake", 0, 0, 600, "Water");
    EFPEventCarAccident& event = Accident();
    AddSetup("ccar3", "ccarp3", 0, 0);
    EGenericObject* bubbles = nullptr;
    VirtualObject* zone = nullptr;
    if (row.particle) {
      bubbles = Object("ccar_particle3", 0, 0);
      bubbles->mPrototype = &particlePrototype;
    }
    if (row.zone) zone = Zone("ccar_diver3", 0, 0, 200, "Diver");
    event.Init();
    if (zone != nullptr) {
      // The zone was created with the class "Diver", so finding it open proves that Init changed
      // it. The class after Trigger then proves that staging closed it to cars again.
      EXPECT_EQ(ClassOf(*zone), BLString("Freely accessible")) << "open until staged";
    }
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    ASSERT_EQ(event.Trigger(place, object, false), 2) << "a missing part does not keep the setup from staging";
    if (zone != nullptr) {
      EXPECT_EQ(ClassOf(*zone), BLString("Diver"));
    }
    EXPECT_EQ(controller->HasObserverOfType(EFPObserverCarAccident::kType), row.particle && row.zone);
    if (row.particle && row.zone) {
      const auto* observer =
          dynamic_cast<const EFPObserverCarAccident*>(controller->GetObservers().FindByType(EFPObserverCarAccident::kType));
      ASSERT_NE(observer, nullptr);
      EXPECT_EQ(observer->GetEventId(), event.GetEventId());
      // Despite its name, GetCarId gives the id of the bubbles object here and not that of the
      // accident car.
      EXPECT_EQ(observer->GetCarId(), bubbles->GetId());
      EXPECT_EQ(observer->GetAreaId(), zone->GetId());
    }
  }
}

TEST_F(TrafficEvents, TheMassCarambolageIsTheAccidentUnderItsOwnNameTextAndScore) {
  auto* mass = dynamic_cast<EFPEventMassCarambolage*>(controller->FindEventByType("EFPEventMassCarambolage"));
  ASSERT_NE(mass, nullptr);
  EXPECT_EQ(mass->GetTextId(), BLWString(u"ID_FREEPLAY_EVENT_MASS_CARAMBOLAGE"));
  EFPEventCarAccident& accident = Accident();
  EXPECT_EQ(accident.GetTextId(), BLWString(u"ID_FREEPLAY_EVENT_CARACCIDENT"));
  // Called for its parameters alone; the result is the object `mass` already points at, which the
  // radius check at the end confirms.
  Accident("EFPEventMassCarambolage");
  AddSetup("ccar1", "ccarp1", 3000, 3000);
  mass->Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(mass->Trigger(place, object, false), 2);
  EXPECT_FLOAT_EQ(mass->GetSafetyRadius(), 600.0f) << "12 m";
}

TEST_F(TrafficEvents, TheAccidentRecordKeepsItsCarsAndParameters) {
  EFPEventCarAccident& event = Accident();
  AddSetup("ccar1", "ccarp1", 3000, 3000);
  event.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  ASSERT_TRUE(Save(event, File("accident.rec")));
  // A free-standing event, not one of the controller's, so everything it reports must have come
  // from the record.
  EFPEventCarAccident loaded;
  ASSERT_TRUE(Load(loaded, File("accident.rec")));
  EXPECT_EQ(loaded.GetAccidentCarId(), event.GetAccidentCarId());
  EXPECT_EQ(loaded.GetSourceCarId(), event.GetSourceCarId());
  EXPECT_FLOAT_EQ(loaded.GetSafetyRadius(), 600.0f);
  EXPECT_FLOAT_EQ(loaded.GetLifeDrain(), 2.0f);
  EXPECT_TRUE(loaded.GetSetups().empty()) << "Init rebuilds the pool";
}

// ---------------------------------------------------------------------------------------------
// Traffic jam

TEST_F(TrafficEvents, TheJamStartsAtTwentyQueuedCarsAtTheFrontOfTheFirstTrafficPath) {
  auto& jam = *dynamic_cast<EFPTrafficJam*>(controller->FindEventByType("EFPTrafficJam"));
  ASSERT_TRUE(jam.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"15\"/>"
                                       u"<NumCarsStart value=\"20\"/><NumCarsFinish value=\"10\"/>"
                                       u"<CountdownTime value=\"180\"/></e>"),
                                 true));
  // Has the longest queue of all, 30 cars, but its name does not begin like a traffic path. That
  // it is passed over shows that the name picks the paths and not the length of the queue.
  EPath* other = TrafficPath("bus_line", -2000);
  Queue(other, 30, 3000, -2000);
  EPath* first = TrafficPath("Traffic_Car1", 0);
  std::vector<EGenericObject*> cars = Queue(first, 19, 2500, 0);
  EPath* second = TrafficPath("traffic_car2", 2000);
  Queue(second, 25, 3500, 2000);
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  // 19 on the first traffic path: the second one, with 25, starts.
  ASSERT_EQ(jam.Trigger(place, object, false), 2);
  // The first path misses the start by one car, and the search goes on to the next path instead of
  // giving up.
  EXPECT_EQ(jam.GetPathId(), second->GetId());
  EXPECT_FLOAT_EQ(place.x, 3500.0f);
  EXPECT_FLOAT_EQ(place.y, 2000.0f);
  EXPECT_EQ(jam.Trigger(place, object, false), 0) << "one jam at a time";
  // With its path removed the jam has no queue left to count. Zero cars would look like a
  // dissolved jam, so the missing path has to be told apart and counted as a loss.
  scene->RemoveActor(second);
  jam.Update();
  EXPECT_FALSE(jam.IsActive()) << "a path that is gone loses the jam";
  EXPECT_FALSE(controller->GetLastEnd(jam).success);
  EXPECT_EQ(jam.GetPathId(), -1);
  EXPECT_EQ(jam.GetSoundHandle(), -1);

  // 19 then 20 cars on the first path; a later path with more cars comes second.
  EXPECT_EQ(jam.Trigger(place, object, false), 0) << "19 queued cars start nothing";
  // Puts the twentieth car at 2500 - 5700 = -3200, one spacing behind the nineteenth. Appending it
  // to the list keeps the rear car last for RemoveCars.
  cars.push_back(Queue(first, 1, 2500 - 300.0f * 19.0f, 0).front());
  // This queue of 22 is longer than the 20 on the first path, yet the first path wins: the
  // earliest path that reaches the start number is taken, not the fullest.
  EPath* third = TrafficPath("traffic_car3", -1000);
  Queue(third, 22, 3500, -1000);
  ASSERT_EQ(jam.Trigger(place, object, false), 2);
  EXPECT_EQ(jam.GetPathId(), first->GetId());
  EXPECT_FLOAT_EQ(place.x, 2500.0f) << "at the front car";
  EXPECT_FLOAT_EQ(place.w, 1.0f);
  EXPECT_GE(jam.GetSoundHandle(), 0);
  EXPECT_FLOAT_EQ(jam.GetSoundPosition().x, 2500.0f);

  // 11 stay open, 10 solve.
  RemoveCars(cars, 9);
  jam.Update();
  EXPECT_TRUE(jam.IsActive());
  RemoveCars(cars, 1);
  jam.Update();
  EXPECT_FALSE(jam.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(jam).success);
  EXPECT_EQ(jam.GetSoundHandle(), -1);
}

TEST_F(TrafficEvents, TheJamCountsTheCivilCarsOfTheTrafficDrivingAlongThePath) {
  // The town's own cars, not stand-ins: civil cars whose bodies follow them along the path.
  EPath* path = TrafficPath("traffic_car1", 0);
  std::vector<EVehicle*> cars;
  for (int i = 0; i < 20; ++i) {
    auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    car->mPosition = {3500.0f - 300.0f * static_cast<float>(i), 0.0f, 0.0f};
    car->SetBox(car->mPosition - eng::Vec3{100, 50, 50}, car->mPosition + eng::Vec3{100, 50, 50});
    car->mPath = path;
    scene->mGrid.AddObject(car);
    cars.push_back(car);
  }
  eng::Vec4 front{};
  // The count is returned, and the place of the front car is written to the argument.
  EXPECT_EQ(path->FindLongestQueue(front), 20);
  EXPECT_FLOAT_EQ(front.x, 3500.0f);
  cars[5]->mPhysicsDriven = true;  // thrown about by its physics: out of the queue
  // The missing car is the sixth, which leaves a gap of 600 units between its neighbours. The
  // answer is 19 and not 14, so a gap of that size does not split the queue.
  EXPECT_EQ(path->FindLongestQueue(front), 19);
  // Needed for the jam below, which would not start with 19 cars. No parameters are loaded in this
  // test, so the event's default start number of 20 applies.
  cars[5]->mPhysicsDriven = false;
  auto& jam = *dynamic_cast<EFPTrafficJam*>(controller->FindEventByType("EFPTrafficJam"));
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(jam.Trigger(place, object, false), 2);
  EXPECT_FLOAT_EQ(place.x, 3500.0f);
}

TEST_F(TrafficEvents, TheJamIsLostAfterItsCountdownEvenWhenTheQueueShrankThatTick) {
  auto& jam = *dynamic_cast<EFPTrafficJam*>(controller->FindEventByType("EFPTrafficJam"));
  EPath* path = TrafficPath("traffic_car1", 0);
  std::vector<EGenericObject*> cars = Queue(path, 20, 2500, 0);
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(jam.Trigger(place, object, false), 2);
  // The game time is set directly instead of being stepped. The countdown is measured from the
  // stored start time, so half a second before the 180 the jam is still open.
  game->GetClock().gameTime = jam.GetStartTime() + 179.5f;
  jam.Update();
  EXPECT_TRUE(jam.IsActive());
  game->GetClock().gameTime = jam.GetStartTime() + 180.0f;
  // Five cars are left, well under the 10 that would solve the jam. Both ends are due in the same
  // Update, and the test fixes that the countdown is looked at first.
  RemoveCars(cars, 15);
  jam.Update();
  EXPECT_FALSE(jam.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(jam).success);
}

TEST_F(TrafficEvents, AGameSavedDuringAJamHonksAgainAtTheSamePlaceAfterLoading) {
  auto& jam = *dynamic_cast<EFPTrafficJam*>(controller->FindEventByType("EFPTrafficJam"));
  EPath* path = TrafficPath("traffic_car1", 300);
  Queue(path, 20, 3500, 300);
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(jam.Trigger(place, object, false), 2);
  ASSERT_TRUE(Save(jam, File("jam.rec")));
  EFPTrafficJam loaded;
  ASSERT_TRUE(Load(loaded, File("jam.rec")));
  // The sound handle belongs to the running sound system, so it cannot simply be taken over from a
  // record. The loaded jam needs the stored place to start a sound of its own.
  EXPECT_GE(loaded.GetSoundHandle(), 0) << "the honking starts anew";
  EXPECT_FLOAT_EQ(loaded.GetSoundPosition().x, 3500.0f);
  EXPECT_FLOAT_EQ(loaded.GetSoundPosition().y, 300.0f);
  EXPECT_EQ(loaded.GetPathId(), path->GetId());
  EXPECT_EQ(loaded.GetNumCarsStart(), 20);
  EXPECT_EQ(loaded.GetNumCarsFinish(), 10);
  EXPECT_FLOAT_EQ(loaded.GetCountdownTime(), 180.0f);

  // An idle jam's record starts no sound.
  EFPTrafficJam idle;
  ASSERT_TRUE(Save(idle, File("idle.rec")));
  EFPTrafficJam idleLoaded;
  ASSERT_TRUE(Load(idleLoaded, File("idle.rec")));
  // The handle -1 stands for no sound. Loading must look at whether the jam was running, or each
  // idle jam would honk after a load.
  EXPECT_EQ(idleLoaded.GetSoundHandle(), -1);
}

// ---------------------------------------------------------------------------------------------
// Traffic chaos

TEST_F(TrafficEvents, ALightPairsWithTheTriggersOfItsCrossingKey) {
  // The text between the first two underscores is added to "traffic" when it is one or two
  // characters long. Three or more characters, none at all or no underscore leave the bare word,
  // and letters count as well as digits. The key comes out in lower case.
  const std::pair<const char*, const char*> rows[] = {
      {"traffic_5_1_20", "traffic5"},   {"TRAFFIC_12_2_20", "traffic12"}, {"traffic_123_1", "traffic"},
      {"traffic_1234_1", "traffic"},    {"trafficX", "traffic"},          {"traffic__1", "traffic"},
      {"traffic_ab_c", "trafficab"},
  };
  for (const auto& [light, key] : rows) EXPECT_EQ(EFPTrafficChaos::CrossingKey(BLString(light)), BLString(key)) << light;
  // Fractions are cut off and not rounded: 119.5 seconds are one minute and 59.5, shown as 01:59.
  // A negative rest is shown as zero.
  EXPECT_EQ(EFPTrafficChaos::CountdownText(119.5f), BLString("01:59"));
  EXPECT_EQ(EFPTrafficChaos::CountdownText(600.0f), BLString("10:00"));
  EXPECT_EQ(EFPTrafficChaos::CountdownText(-3.0f), BLString("00:00"));
}

TEST_F(TrafficEvents, TheChaosLightsFailAfterTheFirstCountdownAndWorkAgainAfterTheSecond) {
  auto& chaos = *dynamic_cast<EFPTrafficChaos*>(controller->GetEventRef(fpevents::kRefTrafficChaos));
  ASSERT_TRUE(chaos.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1.5\"/>"
                                         u"<Worth value=\"60\"/><firstCountDown value=\"120\"/>"
                                         u"<secondCountDown value=\"180\"/></e>"),
                                   true));
  EGenericObject* light = Light("traffic_5_1_20", 5, 1000, 1000);
  ::Trigger* crossing = AddTrigger("Traffic5");
  // A trigger whose key no light has; it must not produce a crossing.
  AddTrigger("traffic6");
  Light("traffic_5_2_20", 5, 6500, 1000);  // outside the placement area
  chaos.Init();
  // One of two lights remains. The second has the right key, but at x = 6500 it lies beyond the
  // placement area's edge at 5000.
  ASSERT_EQ(chaos.GetCrossings().size(), 1u);
  EXPECT_EQ(chaos.GetCrossings()[0].light, light->GetId());
  EXPECT_EQ(chaos.GetCrossings()[0].trigger, crossing->GetId());
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(chaos.Trigger(place, object, false), 2);
  EXPECT_FLOAT_EQ(place.x, 1000.0f);
  const float tick = TickLength();
  int ticks = 0;
  // The limit on the ticks ends the loop if the countdown never runs out, and the time checks
  // below then fail instead of the test hanging.
  while (ticks < 4000 && chaos.IsWaitingForFailure()) {
    chaos.Update();
    ++ticks;
    if (ticks == 100) {
      // A look in the middle of the first countdown: the chaos is running, but the crossing must
      // still work normally.
      EXPECT_FALSE(crossing->mActive);
      EXPECT_TRUE(chaos.HasHiddenWorth()) << "the running chaos's worth counts as hidden";
    }
  }
  // The countdown runs out once it is below 0: after 121 whole seconds.
  EXPECT_GE(static_cast<float>(ticks) * tick, 120.0f);
  EXPECT_LE(static_cast<float>(ticks) * tick, 122.5f) << "the lights fail about 120 s after the start";
  EXPECT_EQ(light->mTrafficState, 3) << "the crossing blinks";
  EXPECT_TRUE(crossing->mActive);
  const auto* observer =
      dynamic_cast<const EFPObserverBlackout*>(controller->GetObservers().FindByType(EFPObserverBlackout::kType));
  ASSERT_NE(observer, nullptr);
  // The observer is tied to the light, the trigger and the event number, since it has to know
  // where cars may crash and which event that counts for.
  EXPECT_EQ(observer->GetWatchedId(), light->GetId());
  EXPECT_EQ(observer->GetTriggerId(), crossing->GetId());
  EXPECT_EQ(observer->GetEventId(), chaos.GetEventId());

  ticks = 0;
  while (ticks < 6000 && chaos.IsActive()) {
    chaos.Update();
    ++ticks;
    if (ticks == 100) {
      EXPECT_TRUE(crossing->mActive);
    }
  }
  EXPECT_GE(static_cast<float>(ticks) * tick, 180.0f);
  EXPECT_LE(static_cast<float>(ticks) * tick, 182.5f) << "the lights work again about 180 s later";
  EXPECT_NE(light->mTrafficState, 3);
  EXPECT_FALSE(crossing->mActive);
  EXPECT_TRUE(controller->GetLastEnd(chaos).success);
  // Updating the chaos does not run the observers. The controller has to do it once before the
  // observer notices that its event is over and leaves.
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverBlackout::kType)) << "the observer ends with the chaos";
  // Both countdowns are back at their loaded values. Left at their run-down values, a later chaos
  // would fail its lights and end at once.
  EXPECT_FLOAT_EQ(chaos.GetFirstCountDownLeft(), 120.0f) << "the countdowns restart for a later run";
  EXPECT_FLOAT_EQ(chaos.GetSecondCountDownLeft(), 180.0f);
}

TEST_F(TrafficEvents, TheChaosIsJudgedByItsInjuredAndWrecksAndRestsAfterASuccess) {
  struct Row {
    int injured, wrecks;
    bool solved;
  };
  // The rows sit on both sides of the limits: one injured and two wrecks are still a success,
  // while a second injured person or a third wreck alone makes it a failure.
  for (const Row& row : {Row{1, 2, true}, Row{2, 0, false}, Row{1, 3, false}, Row{0, 0, true}}) {
    SCOPED_TRACE(std::to_string(row.injured) + " injured, " + std::to_string(row.wrecks) + " wrecks");
    Rebuild();
    auto& chaos = *dynamic_cast<EFPTrafficChaos*>(controller->GetEventRef(fpevents::kRefTrafficChaos));
    // Short countdowns of 2 and 3 seconds, so that the whole event fits into the 200 updates
    // allowed below.
    ASSERT_TRUE(chaos.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1.5\"/>"
                                           u"<Worth value=\"60\"/><firstCountDown value=\"2\"/>"
                                           u"<secondCountDown value=\"3\"/></e>"),
                                     true));
    // Lights without a trigger of their key: the chaos starts, no light fails, no observer.
    Light("traffic_5_1_20", 5, 1000, 1000);
    chaos.Init();
    EXPECT_TRUE(chaos.GetCrossings().empty());
    // Having lights is enough to stay enabled. Without a matching trigger there is no crossing to
    // fail, but the event can still run and be judged.
    EXPECT_FALSE(chaos.IsDisabled());
    // Filled with a recognisable place beforehand: with no crossing to choose, Trigger must leave
    // these values alone.
    eng::Vec4 place{7.0f, 8.0f, 0.0f, 1.0f};
    EGenericObject* object = nullptr;
    EXPECT_EQ(chaos.Trigger(place, object, true), 0) << "tried over budget it does not start";
    EXPECT_FALSE(chaos.IsActive());
    ASSERT_EQ(chaos.Trigger(place, object, false), 2);
    EXPECT_FLOAT_EQ(place.x, 7.0f) << "the controller's place stands";
    for (int i = 0; i < row.injured; ++i) {
      EPerson* person = Person("hit", 1000, 900);
      person->Injure(3, false, -1);
      // The number ties the person to this chaos. It exists once Trigger has succeeded, so persons
      // and wrecks are added after the start and would not be counted without it.
      person->mEventType = chaos.GetEventId();
    }
    for (int i = 0; i < row.wrecks; ++i) {
      EVehicle* car = Car("crashed", 1000, 1100);
      car->mWreck = true;
      car->mEventType = chaos.GetEventId();
    }
    for (int i = 0; i < 200 && chaos.IsActive(); ++i) chaos.Update();
    ASSERT_FALSE(chaos.IsActive());
    EXPECT_FALSE(controller->HasObserverOfType(EFPObserverBlackout::kType));
    EXPECT_EQ(controller->GetLastEnd(chaos).success, row.solved);
    // A success disables the event by itself, the same state that a map without lights gives it.
    EXPECT_EQ(chaos.IsDisabled(), row.solved);
    EXPECT_EQ(chaos.Trigger(place, object, false), row.solved ? 0 : 2)
        << "a success keeps the chaos from starting again; a failure does not";
    if (row.solved) {
      // Init works the state out afresh from the lights on the map, which lifts the rest after a
      // success.
      chaos.Init();
      EXPECT_EQ(chaos.Trigger(place, object, false), 2) << "until the next Init";
    }
  }
}

TEST_F(TrafficEvents, AMapWithoutTrafficLightsDisablesTheChaosAndItsRecordKeepsTheCrossings) {
  auto& chaos = *dynamic_cast<EFPTrafficChaos*>(controller->GetEventRef(fpevents::kRefTrafficChaos));
  AddTrigger("traffic5");
  chaos.Init();
  // A trigger alone is not enough; without a light there is nothing that could fail.
  EXPECT_TRUE(chaos.IsDisabled());
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  EXPECT_EQ(chaos.Trigger(place, object, false), 0);

  Light("traffic_5_1_20", 5, 1000, 1000);
  Light("traffic_5_2_20", 5, 1200, 1000);
  chaos.Init();
  // Both lights have the key "traffic5" and share the one trigger. Each light makes its own
  // crossing, so the list has two entries and not one per trigger.
  ASSERT_EQ(chaos.GetCrossings().size(), 2u);
  ASSERT_TRUE(Save(chaos, File("chaos.rec")));
  EFPTrafficChaos loaded;
  ASSERT_TRUE(Load(loaded, File("chaos.rec")));
  ASSERT_EQ(loaded.GetCrossings().size(), 2u);
  // The second entry is compared because it is right only if the entry before it was read with its
  // full length.
  EXPECT_EQ(loaded.GetCrossings()[1].light, chaos.GetCrossings()[1].light);
  EXPECT_EQ(loaded.GetCrossings()[1].trigger, chaos.GetCrossings()[1].trigger);

  // A record claiming more crossings than it holds is refused.
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(File("bad.rec").c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(fpevents::kKindRecordsVersion);
    EFPTrafficChaos empty;
    // An event without crossings writes its count of zero as the last four bytes of the record,
    // with no entries behind it. That fixed place is what makes the count easy to change below.
    ASSERT_TRUE(empty.SerializeTo(out));
    ASSERT_TRUE(out.Close());
    std::string bytes;
    {
      // The inner block closes the file for reading before it is written again.
      std::ifstream in(File("bad.rec"), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GE(bytes.size(), 4u);
    bytes[bytes.size() - 4] = '\x40';  // the count's low byte: 64 crossings, none stored
    std::ofstream(File("bad.rec"), std::ios::binary) << bytes;
  }
  EFPTrafficChaos refused;
  EXPECT_FALSE(Load(refused, File("bad.rec")));
  // The refused count must not leave a list of made-up entries behind.
  EXPECT_TRUE(refused.GetCrossings().empty());
}

TEST_F(TrafficEvents, TheCrossingObserverLetsCarsCrashInItsTriggerAndLoadsFromASavegame) {
  // Loading creates observers by the type stored in the record, so the traffic types must be
  // registered before the saved block is read.
  fpevents::RegisterTrafficObservers();
  auto& chaos = *dynamic_cast<EFPTrafficChaos*>(controller->GetEventRef(fpevents::kRefTrafficChaos));
  EGenericObject* light = Light("traffic_5_1_20", 5, 1000, 1000);
  ::Trigger* crossing = AddTrigger("traffic5");
  // The crossing covers 500 … 1500 on both axes: the mover, the other car and the walker are
  // inside, the car at (3000, 3000) is not.
  Polygon square;
  for (const eng::Vec3& p : {eng::Vec3{500, 500, 0}, eng::Vec3{1500, 500, 0}, eng::Vec3{1500, 1500, 0},
                             eng::Vec3{500, 1500, 0}})
    square.AddPoint(p, false);
  crossing->SetPolygon(square);
  chaos.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(chaos.Trigger(place, object, false), 2);
  // Made by hand with the same three ids the chaos would pass, which saves waiting out the first
  // countdown.
  auto* observer = new EFPObserverBlackout(light->GetId(), crossing->GetId(), chaos.GetEventId());
  controller->AddObserver(observer);
  // Inside the trigger a moving car's collision with another car or an unhurt walker is answered
  // "drive on"; outside it, or with a hurt walker, the collision stands.
  EVehicle* mover = Car("mover", 1000, 900);
  // The mover needs a move action to count as driving; the observer lets only moving cars run on
  // into a crash.
  ASSERT_NE(mover->PushAction<EActionMove>(APM_REPLACE, 2000.0f, 900.0f, 0.0f, -1, 0u), nullptr);
  EVehicle* other = Car("other", 1050, 900);
  EPerson* walker = Person("walker", 1000, 950);
  EVehicle* outside = Car("outside", 3000, 3000);
  // The answer 1 lets the car drive on into the other, 0 leaves the collision as it is.
  EXPECT_EQ(observer->OnMoveCollision(mover, other, 0), 1);
  EXPECT_EQ(observer->OnMoveCollision(mover, walker, 0), 1);
  EXPECT_EQ(observer->OnMoveCollision(outside, other, 0), 0);
  walker->Injure(3, true, -1);
  EXPECT_EQ(observer->OnMoveCollision(mover, walker, 0), 0) << "a hurt person is not run over again";

  // The observer block of a game saved while the lights fail loads again.
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(File("observers.rec").c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(fpevents::kKindRecordsVersion);
    // The whole list is written and not the observer alone, so the stored type that picks the
    // class on loading is tested too.
    ASSERT_TRUE(controller->GetObservers().SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  // A separate list, so that what is found in it was made from the record and is not the
  // controller's observer.
  EFreeplayObservers loaded;
  BLArchive in;
  ASSERT_TRUE(in.OpenRead(File("observers.rec").c_str(), nullptr, nullptr, BLFM_READ, false));
  in.SetVersion(fpevents::kKindRecordsVersion);
  ASSERT_TRUE(loaded.SerializeFrom(in));
  const auto* back = dynamic_cast<const EFPObserverBlackout*>(loaded.FindByType(EFPObserverBlackout::kType));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetWatchedId(), light->GetId());
  EXPECT_EQ(back->GetTriggerId(), crossing->GetId());
  EXPECT_EQ(back->GetEventId(), chaos.GetEventId());
}

TEST_F(TrafficEvents, TheGroupsMakerMakesTheFiveKinds) {
  for (const char* type :
       {"EFPEventCarAccident", "EFPCarAccidentNoWater", "EFPEventMassCarambolage", "EFPTrafficJam", "EFPTrafficChaos"}) {
    const std::unique_ptr<EFreeplayEvent> kind = fpevents::MakeTrafficKind(type);
    // Each object must report the very name it was asked for by; a mix-up between the three
    // accident kinds, which share their code, would show here.
    ASSERT_NE(kind, nullptr) << type;
    EXPECT_STREQ(kind->GetTypeName().ToNarrow().GetText(), type);
  }
  // The name of a kind outside this group gives null and not a default.
  EXPECT_EQ(fpevents::MakeTrafficKind("EFPEventHeartAttack"), nullptr);
}

}  // namespace
