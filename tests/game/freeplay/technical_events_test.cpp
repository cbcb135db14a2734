// The technical incidents on scenes built in code under a running freeplay controller: the car
// defect's choice, wreck clock and ends; the short circuit's outcome table, its plain-house and
// failed-roll cases; the gas explosion's fuel test; the traffic light's crossing number, trigger
// and repair; the railway gate without a railway; the kinds' records and the group's maker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actors/liquid.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/pending_kind.h"
#include "game/freeplay/events/technical_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// A route finder whose free places lie `reach` units east of the asked point, found only by a
// search of at least that radius; it writes down the radii asked for.
class TechFreePlaces final : public SceneRouteFinder {
 public:
  // Every call is written down, then a radius below `reach` fails and leaves the point alone. A
  // larger or equal one succeeds and moves the point. With the default reach of 800, asking 400 at
  // x = 2000 fails, and asking 800 then gives x = 2800.
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)object;
    (void)flags;
    // Recorded before the radius is judged, so a test also sees the searches that found nothing.
    // The vectors are mutable because the interface's method is const.
    radii.push_back(radius);
    margins.push_back(margin);
    if (radius < reach) return false;
    point.x += reach;
    return true;
  }
  float reach = 800.0f;
  mutable std::vector<float> radii;
  mutable std::vector<float> margins;
};

// The screen shows the square 0 … 1024 × 0 … 768 of the world's x and y (a top view).
class TechTopView final : public SceneApplication {
 public:
  // World x and y become screen x and y unchanged and z is dropped. It returns true even for
  // points outside the screen, so whether a point is in view has to be decided from the
  // coordinates.
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = world.x;
    y = world.y;
    return true;
  }
};

// The map objects of one hydrant H: the hydrant, its puddle and zone "Hwater" (a square of 300
// units around it) and its fountain "Heffect".
struct TechHydrantSite {
  EGenericObject* hydrant = nullptr;
  Liquid* puddle = nullptr;
  VirtualObject* zone = nullptr;
  EGenericObject* fountain = nullptr;
};

// Shared scene for the tests. SetUp builds a fresh scene, game and controller, the helpers put
// named actors into that scene, and the tests then drive events and observers by hand through
// Trigger, Update and the observer callbacks. Gtest makes a new fixture object for each test, so
// `path`, `documents` and `folder` start empty every time.
class TechnicalEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // Console and host are installed before the scene, the game and the controller are made, so
    // those find them in place from their construction on.
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    Trigger::RegisterClass();
    EPath::RegisterClass();
    Liquid::RegisterClass();
    VirtualObject::RegisterClass();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // Constructing the controller is enough to make it the running one, which the next line
    // checks. The fixture keeps only a plain pointer and does not delete it.
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The map: -6000 … 6000 on both axes, so the placement area is -5000 … 5000.
    for (const eng::Vec3& p : {eng::Vec3{-6000, -6000, 0}, eng::Vec3{6000, -6000, 0}, eng::Vec3{6000, 6000, 0},
                               eng::Vec3{-6000, 6000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    // The events are made after the map's outline is set. The car defect test relies on the
    // placement area that follows from it: x = 5500 lies on the map but outside the area.
    controller->CreateEvents();
    fountainPrototype.mIsParticle = true;
    // A fixed seed makes the random draws of the events the same in each run.
    BLSeedRand15(7);
  }
  void TearDown() override {
    // The game goes before the scene, and the host and console are detached after both, so they
    // are still in place while the destructors run. The folder is removed only if File() made one.
    game.reset();
    scene.reset();
    if (!folder.empty()) testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // A civil car driving along a path at the point.
  EVehicle* DrivingCar(const char* name, float x, float y) {
    // Gives the car what the defect asks for: a civil function, lights on, and movement along a
    // path. The tests then spoil single properties.
    auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    car->SetName(BLString(name).ToWide());
    car->SetFunctionType(VT_TAXI);
    car->mPosition = {x, y, 0.0f};
    car->mParking = false;
    // The path is made on the first call and shared by all later cars of the same test.
    if (path == nullptr) path = static_cast<EPath*>(scene->CreatePath());
    car->mPath = path;
    car->mPathMoving = true;
    return car;
  }
  // The returned pointer belongs to an actor held by the scene, so it must not be used after the
  // actor has been removed. Names need not be unique, and several kinds find their objects by
  // name, so the spelling matters.
  EGenericObject* AddObject(uint32_t kind, const char* name, float x = 0.0f, float y = 0.0f) {
    auto* object = new EGenericObject(kind);
    object->SetName(BLString(name).ToWide());
    object->mPosition = {x, y, 0.0f};
    return static_cast<EGenericObject*>(scene->AddActor(object, false));
  }
  // Links the fire and its owner in both directions: the fire gets mOwner and the owner's list
  // gets the fire. Both are needed, since the tests and events reach fires through their owners. A
  // null owner gives a fire that stands alone.
  EFireObject* AddFire(EGenericObject* owner, const char* material, float x, float y) {
    auto* fire = new EFireObject(eng::Vec4{x, y, 0.0f, 1.0f}, 50.0f, 100.0f, material);
    scene->AddActor(fire, true);
    fire->mOwner = owner;
    if (owner != nullptr) owner->mFireObjects.push_back(fire);
    return fire;
  }
  ::Trigger* AddTrigger(const char* name, bool active) {
    // Triggers may share a name. The traffic light test uses this to give one crossing several
    // triggers.
    auto* trigger = static_cast<::Trigger*>(scene->CreateTrigger());
    trigger->SetName(BLString(name).ToWide());
    trigger->mActive = active;
    return trigger;
  }
  // Enters the game object into the scene grid with a box of 40 units around its position.
  void Grid(EGenericObject* object) {
    // The box is taken from the position at the time of the call, so mPosition has to be set first
    // and a later move needs another call. At (2050, 2000, 0) the box spans 2030 to 2070, 1980 to
    // 2020 and 0 to 40. An object already in the grid is not entered twice.
    const eng::Vec3 p = object->mPosition;
    object->SetBox({p.x - 20.0f, p.y - 20.0f, p.z}, {p.x + 20.0f, p.y + 20.0f, p.z + 40.0f});
    if (!scene->mGrid.ContainsObject(object)) scene->mGrid.AddObject(object);
  }
  // The parts belong together only by their names. For "hydrant1" both the puddle and the zone are
  // called "hydrant1water" and the fountain "hydrant1effect". At (2000, 2000) the zone reaches
  // from 1700 to 2300 on both axes.
  TechHydrantSite HydrantSite(const char* name, float x, float y) {
    TechHydrantSite site;
    site.hydrant = AddObject(AK_OBJECT, name, x, y);
    site.hydrant->mIsHydrant = true;
    const BLString water = BLString(name) + "water";
    site.puddle = static_cast<Liquid*>(scene->CreateLiquid());
    site.puddle->SetName(water.ToWide());
    site.zone = static_cast<VirtualObject*>(scene->CreateVirtualObject());
    site.zone->SetName(water.ToWide());
    Polygon square;
    for (const eng::Vec3& p : {eng::Vec3{x - 300, y - 300, 0}, eng::Vec3{x + 300, y - 300, 0},
                               eng::Vec3{x + 300, y + 300, 0}, eng::Vec3{x - 300, y + 300, 0}})
      square.AddPoint(p, false);
    site.zone->SetPolygon(square);
    site.zone->Refresh();
    // The joined name is a temporary that lives until the end of this statement, so the text
    // pointer stays valid throughout the call.
    site.fountain = AddObject(AK_OBJECT, (BLString(name) + "effect").GetText(), x, y);
    // All sites of a test share the fixture's one particle prototype.
    site.fountain->mPrototype = &fountainPrototype;
    return site;
  }
  // The returned element lives inside a document that the fixture keeps until the test ends. The
  // documents are held by pointer, so a further Parse that grows the vector does not move the
  // elements handed out before.
  const BLXmlElement& Parse(const char16_t* text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text);
    return *documents.back()->FirstChildElement();
  }
  // Makes the temporary folder and the local file device on first use, so tests that save nothing
  // leave nothing on disk. Later calls only join the name to the same folder.
  std::string File(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fptechnical");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  // The record of the event, with `extra` written behind it (a damaged record).
  static bool Save(EFreeplayEvent& event, const std::string& file, void (*extra)(BLArchive&) = nullptr) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // The version is set before the event writes, and Load sets it before the event reads, because
    // the kinds decide by it which fields belong to the record.
    out.SetVersion(fpevents::kKindRecordsVersion);
    bool saved = event.SerializeTo(out);
    // The additional bytes follow directly after the event's own record, where a kind with more
    // fields looks for them on loading.
    if (extra != nullptr) extra(out);
    saved = saved && !out.HasFailed();
    // Close stands first so that the archive is closed even when the writing has already failed.
    return out.Close() && saved;
  }
  // False means either that the file could not be opened or that the event refused the record.
  // Tests that expect a refusal therefore assert first that Save worked.
  static bool Load(EFreeplayEvent& event, const std::string& file, int32_t version = fpevents::kKindRecordsVersion) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    return event.SerializeFrom(in);
  }
  // A file that cannot be opened gives an empty string, so two missing files would compare equal.
  // The callers assert both saves before they compare.
  static std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Fountain objects in the scene point to this prototype without owning it. It is declared before
  // the scene and so is destroyed after it.
  Prototype fountainPrototype{AK_OBJECT, "fountain"};
  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  EPath* path = nullptr;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// Car defect

TEST_F(TechnicalEvents, TheCarDefectTakesOnlyADrivingFreeCivilCar) {
  // Each row makes one change to a car that would otherwise qualify, so a wrong answer points to a
  // single condition. The lambdas capture nothing, which lets them be stored as plain function
  // pointers.
  struct Row {
    const char* label;
    void (*spoil)(EVehicle&, EScene&);
    bool candidate;
  };
  const Row rows[] = {
      {"driving civil car", [](EVehicle&, EScene&) {}, true},
      {"burnt out", [](EVehicle& v, EScene&) { v.mObjectState = 4; }, false},
      {"squad vehicle", [](EVehicle& v, EScene&) { v.SetFunctionType(VT_TLF); }, false},
      {"player's unit", [](EVehicle& v, EScene&) { v.mControllable = true; }, false},
      {"lights off (parked)", [](EVehicle& v, EScene&) { v.mParking = true; }, false},
      {"a wreck", [](EVehicle& v, EScene&) { v.mWreck = true; }, false},
      {"carried", [](EVehicle& v, EScene&) { v.mContainerID = 99; }, false},
      {"hidden", [](EVehicle& v, EScene&) { v.SetHidden(true); }, false},
      {"attached", [](EVehicle& v, EScene&) { v.mAttachedToID = 5; }, false},
      {"standing", [](EVehicle& v, EScene&) { v.mPathMoving = false; }, false},
      {"on water (class 5)", [](EVehicle& v, EScene&) { v.mTerrainClass = 5; }, false},
      {"class 6", [](EVehicle& v, EScene&) { v.mTerrainClass = 6; }, false},
      {"a train", [](EVehicle& v, EScene&) { v.SetName(u"TRAIN_3"); }, false},
      {"with a passenger",
       [](EVehicle& v, EScene& s) {
         auto* person = static_cast<EPerson*>(s.AddActor(new EPerson(), false));
         v.SetPassengerCapacity(2, true);
         v.AddPassenger(person);
       },
       false},
  };
  for (const Row& row : rows) {
    // Each row gets a new car, so the damage done in one row does not reach the next. The earlier
    // cars stay in the scene.
    EVehicle* car = DrivingCar("car", 100.0f, 100.0f);
    row.spoil(*car, *scene);
    EXPECT_EQ(EFPEventCivilcarDefect::IsCandidate(*car), row.candidate) << row.label;
  }
}

TEST_F(TechnicalEvents, TheWreckBurnsAfterAboutTheMeanTimeAndTheCarDefectEndsByTheWreck) {
  // (d × u × 0.5 + d × 0.75) / 10, at least 0.01.
  EXPECT_FLOAT_EQ(EFPEventCivilcarDefect::BurnOutFactor(60.0f, 0), 4.5f);
  // Roll 16384 is u = 16384 / 32768 = 0.5, so (60 × 0.5 × 0.5 + 60 × 0.75) / 10 = (15 + 45) / 10 =
  // 6. Roll 0 leaves 45 / 10 = 4.5.
  EXPECT_FLOAT_EQ(EFPEventCivilcarDefect::BurnOutFactor(60.0f, 16384), 6.0f);
  // The highest roll stays just below u = 1, so 7.5 is approached but not reached and the check
  // needs a tolerance.
  EXPECT_NEAR(EFPEventCivilcarDefect::BurnOutFactor(60.0f, 32767), 7.5f, 0.001f);
  // A mean time of zero or below would give no positive factor, so the lower limit of 0.01 takes
  // over.
  EXPECT_FLOAT_EQ(EFPEventCivilcarDefect::BurnOutFactor(0.0f, 100), 0.01f);
  EXPECT_FLOAT_EQ(EFPEventCivilcarDefect::BurnOutFactor(-5.0f, 100), 0.01f);

  auto* kind = dynamic_cast<EFPEventCivilcarDefect*>(controller->FindEventByType("EFPEventCivilcarDefect"));
  ASSERT_NE(kind, nullptr) << "the roster makes the built kind";
  EFPEventCivilcarDefect& event = *kind;
  event.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  // Trigger answers 0 when nothing was started and 2 when the event has begun. `place` and
  // `object` are outputs, and `place` is read only after a start.
  EXPECT_EQ(event.Trigger(place, object, false), 0) << "no car at all";
  // This car stays in the scene for the rest of the test. As it can't be chosen, each later
  // trigger has exactly one possible car, and the id checks don't depend on the draw.
  DrivingCar("outside", 5500.0f, 0.0f);
  EXPECT_EQ(event.Trigger(place, object, false), 0) << "outside the placement area";
  EVehicle* car = DrivingCar("car", 300.0f, -200.0f);
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  EXPECT_TRUE(event.IsActive());
  EXPECT_EQ(event.GetVehicleId(), car->GetId());
  EXPECT_FLOAT_EQ(place.x, 300.0f);
  EXPECT_FLOAT_EQ(place.y, -200.0f);
  EXPECT_TRUE(car->IsSmokingVehicle()) << "the car is defect and smokes";
  EXPECT_FALSE(car->IsFollowingPath()) << "the defect car stops";
  // These limits are the range of BurnOutFactor for a mean of 60: 4.5 at the lowest roll and just
  // under 7.5 at the highest.
  EXPECT_GE(car->mSmokeLevelDuration, 4.5f);
  EXPECT_LE(car->mSmokeLevelDuration, 7.5f);
  EXPECT_EQ(event.Trigger(place, object, false), 0) << "one defect car at a time";

  event.Update();
  EXPECT_TRUE(event.IsActive()) << "the wreck is still there";
  // Burnt out: lost.
  car->mObjectState = 4;
  // The event notices the burnt-out car in its own Update, ends as failed and forgets the vehicle
  // id, which leaves it free to start again.
  event.Update();
  EXPECT_FALSE(event.IsActive());
  EXPECT_EQ(controller->GetLastEnd(event).success, false);
  EXPECT_EQ(event.GetVehicleId(), -1);

  // Towed away before it burns: solved.
  EVehicle* second = DrivingCar("second", 0.0f, 0.0f);
  // The first car has burnt out and the one at 5500 lies outside the area, so only `second` can be
  // taken.
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  ASSERT_EQ(event.GetVehicleId(), second->GetId());
  // The car's pointer is not used after this line. The event has to find out by the stored id that
  // the vehicle is gone, and it counts that as a success because no burnt-out wreck was seen.
  scene->RemoveActor(second);
  event.Update();
  EXPECT_FALSE(event.IsActive());
  EXPECT_EQ(controller->GetLastEnd(event).success, true);
}

// ---------------------------------------------------------------------------------------------
// Short circuit

TEST_F(TechnicalEvents, TheShortCircuitOutcomeTableRowByRow) {
  // The variant follows from house and person alone: 1 for a person, 2 for a house, 3 for both.
  // Television and drill change only the texts. Without a television, the two cases with a hurt
  // person use the same texts with and without the drill.
  struct Row {
    bool tv, house, person, drill;
    const char16_t* text;
    const char16_t* supervisor;
    int32_t variant;
  };
  const Row rows[] = {
      {true, true, true, true, u"ID_FREEPLAY_EVENT_IMPLODINGTV_HOUSEANDPERSON_MAP_DRILL", u"ID_SUPERV_EVENT_100", 3},
      {true, true, true, false, u"ID_FREEPLAY_EVENT_IMPLODINGTV_HOUSEANDPERSON", u"ID_SUPERV_EVENT08", 3},
      {true, true, false, true, u"ID_FREEPLAY_EVENT_IMPLODINGTV_HOUSE_MAP_DRILL", u"ID_SUPERV_EVENT_99", 2},
      {true, true, false, false, u"ID_FREEPLAY_EVENT_IMPLODINGTV_HOUSE", u"ID_SUPERV_EVENT06", 2},
      {true, false, true, true, u"ID_FREEPLAY_EVENT_IMPLODINGTV_PERSON_MAP_DRILL", u"ID_SUPERV_EVENT_98", 1},
      {true, false, true, false, u"ID_FREEPLAY_EVENT_IMPLODINGTV_PERSON", u"ID_SUPERV_EVENT07", 1},
      {false, true, true, true, u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_HOUSEANDPERSON", u"ID_SUPERV_EVENT04", 3},
      {false, true, true, false, u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_HOUSEANDPERSON", u"ID_SUPERV_EVENT04", 3},
      {false, true, false, true, u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_HOUSE_MAP_DRILL", u"ID_SUPERV_EVENT_97", 2},
      {false, true, false, false, u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_HOUSE", u"ID_SUPERV_EVENT03", 2},
      {false, false, true, true, u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_PERSON", u"ID_SUPERV_EVENT04", 1},
      {false, false, true, false, u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_PERSON", u"ID_SUPERV_EVENT04", 1},
  };
  for (const Row& row : rows) {
    EFPEventShortCircuit::Outcome outcome;
    // Some rows differ only in the drill flag and share their text, so the flag is added to keep
    // the failure messages apart.
    const std::string label = BLWString(row.text).ToNarrow().GetText() + std::string(row.drill ? " drill" : "");
    ASSERT_TRUE(EFPEventShortCircuit::DescribeOutcome(row.tv, row.house, row.person, row.drill, outcome)) << label;
    // Both sides are wrapped in strings so that the characters are compared and not the addresses
    // of the literals.
    EXPECT_EQ(BLWString(outcome.textId), BLWString(row.text)) << label;
    EXPECT_EQ(BLWString(outcome.supervisorStart), BLWString(row.supervisor)) << label;
    EXPECT_EQ(outcome.variant, row.variant) << label;
  }
  // No fire and nobody hurt: no start, whether a television imploded or not.
  for (bool tv : {false, true}) {
    for (bool drill : {false, true}) {
      EFPEventShortCircuit::Outcome outcome;
      EXPECT_FALSE(EFPEventShortCircuit::DescribeOutcome(tv, false, false, drill, outcome));
    }
  }
}

TEST_F(TechnicalEvents, APlainHouseOnlyBurnsAndFailedRollsStartNothing) {
  // EHouse is the plain house, as opposed to the open house that can hold persons and a
  // television. It is the only house in this scene.
  auto* house = static_cast<EGenericObject*>(scene->AddActor(new EHouse(), false));
  house->mPosition = {200.0f, 200.0f, 0.0f};
  EFireObject* fire = AddFire(house, "Standard", 200.0f, 200.0f);
  // A television child and an occupant that a plain house never touches.
  EGenericObject* tv = AddObject(AK_OBJECT, "tv", 200.0f, 200.0f);
  house->mOwnedObjectIDs.push_back(tv->GetId());

  EFPEventShortCircuit event;
  // With both chances at 0 the house is found but neither burning nor injury can be rolled, so a
  // start would have to come from ignoring the parameters.
  const BLXmlElement& never = Parse(
      u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"15\"/>"
      u"<InjureInhousePersons value=\"0\"/><BurnHouse value=\"0\"/><MapType value=\"0\"/></e>");
  ASSERT_TRUE(event.LoadParameters(never, true));
  event.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  // The draws are random, so one refusal would prove little. It is asked twenty times.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(event.Trigger(place, object, false), 0) << "both rolls fail";
  EXPECT_FALSE(fire->IsBurning());

  // Both chances are certain now, which leaves only the open-house draw to chance. The map type 2
  // selects the drill texts checked below.
  const BLXmlElement& always = Parse(
      u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"15\"/>"
      u"<InjureInhousePersons value=\"100\"/><BurnHouse value=\"100\"/><MapType value=\"2\"/></e>");
  ASSERT_TRUE(event.LoadParameters(always, true));
  // The open-house draw (one in five) finds no open house; the plain house's fire roll wins.
  int32_t started = 0;
  // The loop stops at the first success, because the event is then active and another Trigger
  // would overwrite the result with 0. Twenty misses in a row have a chance of 0.2 to the power of
  // 20.
  for (int i = 0; i < 20 && started == 0; ++i) started = event.Trigger(place, object, false);
  ASSERT_EQ(started, 2);
  EXPECT_TRUE(fire->IsBurning());
  EXPECT_EQ(fire->mEventId, event.GetEventId());
  // Variant 2 means fire only. The injury chance was 100, so this shows that a plain house skips
  // that roll's effect altogether.
  EXPECT_EQ(event.GetVariant(), 2);
  EXPECT_EQ(event.GetPersonId(), -1) << "a plain house hurts nobody";
  EXPECT_NE(tv->mObjectState, 4) << "a plain house has no imploding television";
  EXPECT_EQ(event.GetTextId(), BLWString(u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_HOUSE_MAP_DRILL"));
  EXPECT_EQ(event.GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT_97"));

  // The keys are mandatory.
  EFPEventShortCircuit other;
  // Every other key is given, so the refusal can come only from the missing one.
  EXPECT_FALSE(other.LoadParameters(
      Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"15\"/>"
            u"<InjureInhousePersons value=\"10\"/><BurnHouse value=\"10\"/></e>"),
      true))
      << "MapType missing";
}

TEST_F(TechnicalEvents, TheKindsRecordsComeBackWholeAndABadRecordFailsTheLoad) {
  EFPEventShortCircuit event;
  ASSERT_TRUE(event.LoadParameters(
      Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"15\"/>"
            u"<InjureInhousePersons value=\"30\"/><BurnHouse value=\"70\"/><MapType value=\"2\"/></e>"),
      true));
  const std::string file = File("short.bin");
  ASSERT_TRUE(Save(event, file));
  EFPEventShortCircuit loaded;
  ASSERT_TRUE(Load(loaded, file));
  const std::string again = File("short2.bin");
  ASSERT_TRUE(Save(loaded, again));
  // Comparing the files byte for byte also covers saved fields that have no getter. A field lost
  // on loading would be written differently the second time, unless it held its default.
  EXPECT_EQ(Bytes(file), Bytes(again)) << "the own fields come back";

  // An older savegame holds the base record only: the kind keeps its state after Init.
  EFPEventShortCircuit old;
  // The file holds the full record, but the lower version tells the kind that its own fields
  // aren't there, so it must not read them and must still report success.
  ASSERT_TRUE(Load(old, file, fpevents::kKindRecordsVersion - 1));
  EXPECT_EQ(old.GetVariant(), 0);
  EXPECT_EQ(old.GetPersonId(), -1);

  // A variant out of range and a gas-object count below 0 fail the load (the records are made
  // behind the base record of a stand-in of the same kind, which has no fields of its own).
  const std::string badVariant = File("badvariant.bin");
  {
    EFPPendingKind plain("EFPEventShortCircuit");
    // The fields are written in the order in which the kind reads them: two floats, then the
    // variant, followed by two more integers. Only the variant, 9, lies outside the values 0 to 3
    // seen elsewhere.
    ASSERT_TRUE(Save(plain, badVariant, [](BLArchive& out) {
      out.WriteFloat(1.0f);
      out.WriteFloat(1.0f);
      out.WriteInt32(9);
      out.WriteInt32(-1);
      out.WriteInt32(0);
    }));
  }
  EFPEventShortCircuit refused;
  EXPECT_FALSE(Load(refused, badVariant)) << "variant 9";
  EFPGasExplosion gas;
  const std::string badCount = File("badcount.bin");
  {
    EFPPendingKind plain("EFPGasExplosion");
    ASSERT_TRUE(Save(plain, badCount, [](BLArchive& out) { out.WriteInt32(-3); }));
  }
  EXPECT_FALSE(Load(gas, badCount));
  // The refused count must also leave no entries behind in the list.
  EXPECT_TRUE(gas.GetGasObjects().empty());
  const std::string goodCount = File("goodcount.bin");
  {
    EFPPendingKind plain("EFPGasExplosion");
    // A count of 2 is followed by exactly two ids. They come back in the written order, although
    // this test has put no such objects into the scene.
    ASSERT_TRUE(Save(plain, goodCount, [](BLArchive& out) {
      out.WriteInt32(2);
      out.WriteInt32(11);
      out.WriteInt32(12);
    }));
  }
  ASSERT_TRUE(Load(gas, goodCount));
  EXPECT_EQ(gas.GetGasObjects(), (std::vector<int32_t>{11, 12}));
}

// ---------------------------------------------------------------------------------------------
// Gas explosion

TEST_F(TechnicalEvents, AGasSourceExplodesOnlyIntoUntaggedBurnableSurroundings) {
  scene->LoadMaterials();
  // The material is created only if the loaded set lacks it, so the test runs with or without the
  // game's own material file.
  if (scene->FindMaterial("gasexplosion") == nullptr) scene->CreateMaterial("gasexplosion");
  EGenericObject* gas = AddObject(AK_OBJECT, "gas1", 0.0f, 0.0f);
  AddFire(gas, "gasexplosion", 0.0f, 0.0f);
  // Neighbours that are no fuel: a person's and a vehicle's fire objects, a tagged crate, a
  // burnt-out one.
  auto* person = static_cast<EGenericObject*>(scene->AddActor(new EPerson(), false));
  // These four neighbours stand only 40 units from the gas source. The crate that is accepted
  // later is about 85 units away, so distance can't be the reason why they are turned down.
  AddFire(person, "Standard", 40.0f, 0.0f);
  auto* car = static_cast<EGenericObject*>(scene->AddActor(new EVehicle(), false));
  AddFire(car, "Standard", -40.0f, 0.0f);
  EGenericObject* tagged = AddObject(AK_OBJECT, "tagged crate", 0.0f, 40.0f);
  tagged->mEventType = 4;
  AddFire(tagged, "Standard", 0.0f, 40.0f);
  EGenericObject* spent = AddObject(AK_OBJECT, "spent crate", 0.0f, -40.0f);
  // Energy 0 means there is nothing left to burn, even though the crate still has its fire object.
  AddFire(spent, "Standard", 0.0f, -40.0f)->mEnergy = 0.0f;

  EFPGasExplosion event;
  event.Init();
  // Init gathers the gas sources. Only the first object counts, although every other object here
  // has a fire object too.
  ASSERT_EQ(event.GetGasObjects().size(), 1u);
  EXPECT_EQ(event.GetGasObjects()[0], gas->GetId());
  EXPECT_FALSE(EFPGasExplosion::HasFuelAround(*gas));
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  // A refused trigger must have no side effect: the source's fire is still out afterwards.
  EXPECT_EQ(event.Trigger(place, object, false), 0);
  EXPECT_FALSE(gas->mFireObjects.front()->IsBurning());

  // A free crate within the outer radius is fuel.
  EGenericObject* crate = AddObject(AK_OBJECT, "crate", 60.0f, 60.0f);
  // The crate is added after Init and is still found, because the surroundings are searched when
  // asked and are not remembered from Init.
  AddFire(crate, "Standard", 60.0f, 60.0f);
  EXPECT_TRUE(EFPGasExplosion::HasFuelAround(*gas));
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  EXPECT_TRUE(event.IsActive());
  auto* gasFire = static_cast<EFireObject*>(gas->mFireObjects.front());
  EXPECT_TRUE(gasFire->IsBurning());
  // The fire carries the event's id, which ties what burns to this event.
  EXPECT_EQ(gasFire->mEventId, event.GetEventId());
}

// ---------------------------------------------------------------------------------------------
// Traffic light

TEST_F(TechnicalEvents, TheCrossingNumberIsSlicedSafelyFromTheLightsName) {
  // The number is the part between the first and the second underscore, with the prefix matched in
  // either case. "traffic_12_3_4" gives "12". A part of three or more digits, an empty part or a
  // missing second underscore gives an empty string, as does a name shorter than the prefix.
  struct Row {
    const char* name;
    const char* number;
  };
  const Row rows[] = {
      {"traffic_12_3_4", "12"}, {"TRAFFIC_7_1_20", "7"},  {"traffic_123_1_5", ""},   {"traffic_1234_1", ""},
      {"traffic_", ""},         {"traffic_1", ""},         {"traf", ""},               {"", ""},
      {"traffic__1", ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(std::string(EFPEventTrafficLightFailure::CrossingNumber(BLString(row.name)).GetText()), row.number)
        << row.name;
}

TEST_F(TechnicalEvents, AFailedCrossingTakesTheFirstFreeTriggerAndIsRepairedByAUse) {
  // Three naming schemes meet in the number 12: the light "traffic_12_…", the repair object
  // "trafficobj_12" and the triggers "traffic12" in either case. The object with 13 checks that
  // another crossing is left alone.
  EGenericObject* light = AddObject(AK_OBJECT, "traffic_12_1_20", 100.0f, 100.0f);
  EGenericObject* repair = AddObject(AK_OBJECT, "trafficobj_12", 120.0f, 100.0f);
  EGenericObject* otherRepair = AddObject(AK_OBJECT, "trafficobj_13", 140.0f, 100.0f);
  ::Trigger* used = AddTrigger("traffic12", true);
  ::Trigger* free = AddTrigger("TRAFFIC12", false);
  ::Trigger* second = AddTrigger("traffic12", false);

  auto* event = static_cast<EFPEventTrafficLightFailure*>(controller->GetEventRef(fpevents::kRefTrafficLightFailure));
  ASSERT_NE(event, nullptr) << "the roster makes the built kind";
  // The light is broken directly and not through Trigger, so the choice of the light is out of
  // play. This call does not go through the usual start, which is why the test marks the event
  // active itself further down.
  ASSERT_TRUE(event->BreakTrafficLight(*light));
  EXPECT_TRUE(free->mActive) << "the first trigger that was off";
  EXPECT_FALSE(second->mActive);
  EXPECT_TRUE(used->mActive);
  EXPECT_TRUE(repair->HasFlag(OF_USABLE));
  EXPECT_FALSE(otherRepair->HasFlag(OF_USABLE));
  EFreeplayObserver* observer = controller->GetObservers().FindByType(EFPObserverTrafficLightFailure::kType);
  ASSERT_NE(observer, nullptr);
  // The observer watches the light, while the use that repairs it happens on the separate repair
  // object.
  EXPECT_EQ(observer->GetWatchedId(), light->GetId());
  event->MarkActive();

  // The repair takes 10 seconds; another crossing's object is not asked for.
  float duration = 3.0f;
  // Slot 1 carries the id of the used object and slot 3 a pointer to the duration, which the
  // observer may overwrite in place. The same info is reused below with only slot 1 changed.
  EActionInfo info;
  info.SetInt(1, otherRepair->GetId());
  info.SetPointer(3, &duration);
  observer->OnActionStart("EActionUse", &info);
  EXPECT_FLOAT_EQ(duration, 3.0f);
  info.SetInt(1, repair->GetId());
  observer->OnActionStart("EActionUse", &info);
  EXPECT_FLOAT_EQ(duration, EFPObserverTrafficLightFailure::kRepairSeconds);

  // The user may be null: the observer decides by the used object alone.
  observer->OnObjectUsed(nullptr, otherRepair);
  EXPECT_TRUE(event->IsActive());
  observer->OnObjectUsed(nullptr, repair);
  EXPECT_FALSE(event->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*event).success);
  EXPECT_FALSE(free->mActive) << "the crossing's trigger is switched off again";
  EXPECT_FALSE(repair->HasFlag(OF_USABLE));
  // The observer ended within its own callback, so its absence is checked only after the
  // controller has updated its observers.
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverTrafficLightFailure::kType));

  // Every trigger of the crossing used: the light cannot fail.
  free->mActive = true;
  second->mActive = true;
  // `used` was on from the start, so now all three triggers are on. With none left to switch, the
  // call fails and adds no observer.
  EXPECT_FALSE(event->BreakTrafficLight(*light));
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverTrafficLightFailure::kType));
}

TEST_F(TechnicalEvents, NoRailwayNoGateAndTheGroupMakesItsKinds) {
  auto* gate = controller->GetEventRef(fpevents::kRefRailwayCrossingFailure);
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(dynamic_cast<EFPEventRailwayCrossingFailure*>(gate), nullptr);
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  // The scene has no railway, so the trigger has to refuse and the event must stay inactive.
  EXPECT_EQ(gate->Trigger(place, object, false), 0);
  EXPECT_FALSE(gate->IsActive());

  for (const char* name : {"EFPEventCivilcarDefect", "EFPEventShortCircuit", "EFPGasExplosion",
                           "EFPEventTrafficLightFailure", "EFPEventRailwayCrossingFailure", "EFPHydrantDamaged",
                           "EFPHydrantDamagedIcing", "EFPElectricShock"}) {
    // Each name is asked for twice, from the group's maker and from the general roster, to show
    // that both know the kind.
    std::unique_ptr<EFreeplayEvent> made = fpevents::MakeTechnicalKind(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_TRUE(made->HasTypeName(name));
    EXPECT_TRUE(fpevents::MakeEvent(name)->HasTypeName(name));
    EXPECT_GT(made->GetAverageFrequency(), 0.0f) << name;
  }
  // A kind of another group and a null name both give null, so a caller can try one group after
  // another.
  EXPECT_EQ(fpevents::MakeTechnicalKind("EFPEventFall"), nullptr);
  EXPECT_EQ(fpevents::MakeTechnicalKind(nullptr), nullptr);
  // The group's observers are made again from a savegame.
  fpevents::RegisterTechnicalObservers();
  // The creation function hands over a plain pointer, and the unique pointers take ownership of
  // it.
  std::unique_ptr<EFreeplayObserver> light(CreateFreeplayObserverForLoad(EFPObserverTrafficLightFailure::kType));
  std::unique_ptr<EFreeplayObserver> hydrant(CreateFreeplayObserverForLoad(EFPObserverHydrantDamaged::kType));
  std::unique_ptr<EFreeplayObserver> box(CreateFreeplayObserverForLoad(EFPObserverElectricShock::kType));
  EXPECT_NE(dynamic_cast<EFPObserverTrafficLightFailure*>(light.get()), nullptr);
  EXPECT_NE(dynamic_cast<EFPObserverHydrantDamaged*>(hydrant.get()), nullptr);
  EXPECT_NE(dynamic_cast<EFPObserverElectricShock*>(box.get()), nullptr);
  // The registry outlives this test, so the creators are taken out again by registering null. The
  // checks above are EXPECT and not ASSERT, so a failed one does not skip this.
  for (int32_t type : {EFPObserverTrafficLightFailure::kType, EFPObserverHydrantDamaged::kType,
                       EFPObserverElectricShock::kType})
    RegisterFreeplayObserverCreator(type, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Burst hydrant

TEST_F(TechnicalEvents, AHydrantBurstClearsItsZoneFloodsAndDrainsAfterTheRepair) {
  TechFreePlaces places;
  // The finder is a local object, so it is detached again right after the burst and before the
  // test leaves its scope.
  SetSceneRouteFinder(&places);
  TechHydrantSite site = HydrantSite("hydrant1", 2000.0f, 2000.0f);
  auto* civilian = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
  civilian->mPosition = {2050.0f, 2000.0f, 0.0f};
  Grid(civilian);
  EVehicle* civilCar = DrivingCar("parked", 1950.0f, 2000.0f);
  Grid(civilCar);
  auto* squad = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
  // The function type is what sets this vehicle apart: it stands in the same zone as the civil car
  // but is moved out of it instead of being removed.
  squad->SetFunctionType(VT_TLF);
  squad->mPosition = {2000.0f, 2100.0f, 0.0f};
  Grid(squad);
  // The ids are copied now because the burst takes both actors off the map, after which their
  // pointers must not be used.
  const int32_t civilianId = civilian->GetId(), civilCarId = civilCar->GetId();

  auto* event = static_cast<EFPHydrantDamaged*>(controller->GetEventRef(fpevents::kRefHydrantDamaged));
  ASSERT_NE(event, nullptr);
  ASSERT_TRUE(event->LoadParameters(
      Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"15\"/>"
            u"<FadeInTime value=\"2\"/><FadeOutTime value=\"3\"/></e>"),
      true));
  event->Init();
  EXPECT_EQ(event->GetHydrantCount(), 1u);
  EXPECT_TRUE(site.puddle->IsHidden()) << "the puddles are hidden until a burst";
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(event->Trigger(place, object, false), 2);
  SetSceneRouteFinder(nullptr);
  EXPECT_EQ(event->GetHydrantId(), site.hydrant->GetId());
  EXPECT_EQ(event->GetPuddleId(), site.puddle->GetId());
  EXPECT_EQ(event->GetZoneId(), site.zone->GetId());
  EXPECT_EQ(event->GetFountainId(), site.fountain->GetId());
  EXPECT_GE(event->GetSoundHandle(), 0);
  EXPECT_FLOAT_EQ(place.x, 2000.0f);
  EXPECT_EQ(scene->FindPerson(civilianId), nullptr) << "the civilian leaves the map";
  EXPECT_EQ(scene->FindVehicle(civilCarId), nullptr) << "the civil car leaves the map";
  ASSERT_EQ(scene->FindVehicle(squad->GetId()), squad);
  // The finder refuses the first radius, 400, and accepts the second, 800, which shifts the
  // vehicle from x = 2000 to 2800. That is clear of the zone, which ends at 2300.
  EXPECT_FLOAT_EQ(squad->mPosition.x, 2800.0f) << "the squad vehicle is moved out";
  EXPECT_EQ(places.radii, (std::vector<float>{400.0f, 800.0f}));
  EXPECT_FLOAT_EQ(places.margins.front(), 50.0f);
  EXPECT_FALSE(site.puddle->IsHidden());
  EXPECT_FLOAT_EQ(site.puddle->GetLevel(), 0.01f);
  // While it leaks, the object isn't a hydrant but can be used, which is how a unit repairs it.
  // The repair turns both back.
  EXPECT_FALSE(site.hydrant->mIsHydrant);
  EXPECT_TRUE(site.hydrant->HasFlag(OF_USABLE));
  EXPECT_TRUE(controller->HasObserverOfType(EFPObserverHydrantDamaged::kType));
  EXPECT_EQ(event->Trigger(place, object, false), 0) << "one burst at a time";

  // The puddle rises from 0.01 to 1.0 in "FadeInTime" (2 s).
  const int ticksIn = static_cast<int>(std::lround(2.0f / TickLength()));
  // One update short of the full time the level has to be close to 1 but not there yet.
  for (int i = 0; i < ticksIn - 1; ++i) event->Update();
  EXPECT_LT(site.puddle->GetLevel(), 1.0f);
  EXPECT_GT(site.puddle->GetLevel(), 0.9f);
  event->Update();
  // One update more than the time needs absorbs rounding in the tick count, and also shows that
  // the level stops at 1.0 and does not climb past it.
  event->Update();
  EXPECT_FLOAT_EQ(site.puddle->GetLevel(), 1.0f);

  // A unit repairs the hydrant: 10 seconds of use, the flag back, the water drains in 3 s.
  EFreeplayObserver* observer = controller->GetObservers().FindByType(EFPObserverHydrantDamaged::kType);
  ASSERT_NE(observer, nullptr);
  float duration = 1.0f;
  EActionInfo info;
  info.SetInt(1, site.hydrant->GetId());
  info.SetPointer(3, &duration);
  observer->OnActionStart("EActionUse", &info);
  EXPECT_FLOAT_EQ(duration, EFPObserverHydrantDamaged::kRepairSeconds);
  observer->OnObjectUsed(nullptr, site.hydrant);
  // The hydrant flag returns at once with the use, while the event stays active until the water
  // has drained.
  EXPECT_TRUE(site.hydrant->mIsHydrant);
  const int ticksOut = static_cast<int>(std::lround(3.0f / TickLength()));
  // Stops two ticks early so that the event is surely still open and the puddle still holds water.
  for (int i = 0; i < ticksOut - 2; ++i) event->Update();
  EXPECT_TRUE(event->IsActive());
  EXPECT_FALSE(site.hydrant->HasFlag(OF_USABLE)) << "the leak stopped at the repair";
  EXPECT_EQ(event->GetSoundHandle(), -1);
  EXPECT_GT(site.puddle->GetLevel(), 0.0f);
  // At most four more updates are allowed, so the end must come within two ticks of the planned
  // time and a stuck event can't hang the test.
  for (int i = 0; i < 4 && event->IsActive(); ++i) event->Update();
  EXPECT_FALSE(event->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*event).success);
  EXPECT_TRUE(site.puddle->IsHidden());
  EXPECT_EQ(event->GetHydrantId(), -1);
  controller->UpdateObservers();
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverHydrantDamaged::kType));
}

TEST_F(TechnicalEvents, AHydrantIsNoCandidateWhenSeenHosedOrHoldingAnotherEventsPerson) {
  TechHydrantSite site = HydrantSite("hydrant1", 2000.0f, 2000.0f);
  EFPHydrantDamaged event;
  event.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;

  // On screen (the top view shows 0 … 1024 × 0 … 768; the zone's west point lies on it): never
  // broken.
  TechHydrantSite seen = HydrantSite("hydrant2", 600.0f, 300.0f);
  TechTopView view;
  SetSceneApplication(&view);
  EXPECT_TRUE(EFPHydrantDamaged::IsZoneInView(seen.zone->GetId()));
  EXPECT_FALSE(EFPHydrantDamaged::IsZoneInView(site.zone->GetId()));
  // An unknown zone is treated as visible, which errs on the side of not bursting a hydrant.
  EXPECT_TRUE(EFPHydrantDamaged::IsZoneInView(-5)) << "a missing zone counts as seen";
  // The two hydrants are now ruled out for different reasons, so the single refusal below covers
  // both tests: this one is off screen but hosed, the other is free but on screen.
  site.hydrant->mHoseCoupled = 1;
  event.Init();
  EXPECT_EQ(event.Trigger(place, object, false), 0) << "one seen, one hosed";
  site.hydrant->mHoseCoupled = 0;
  SetSceneApplication(nullptr);
  // Without the screen this hydrant would become a candidate. The new name takes it out at the
  // next Init, which gathers the hydrants by name again.
  seen.hydrant->SetName(u"other");  // out of the hydrant lists

  // A person of another event in the zone keeps the hydrant whole (and the person on the map).
  auto* victim = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
  victim->mPosition = {2000.0f, 1900.0f, 0.0f};
  // Any id of another event will do here; -1 is the value for a person who belongs to none. The
  // position (2000, 1900) lies inside the zone.
  victim->mEventType = 17;
  Grid(victim);
  event.Init();
  EXPECT_EQ(event.Trigger(place, object, false), 0);
  EXPECT_NE(scene->FindPerson(victim->GetId()), nullptr);
  victim->mEventType = -1;
  // Init isn't called again, so the persons in the zone are looked up at the moment of the
  // trigger.
  EXPECT_EQ(event.Trigger(place, object, false), 2) << "an untagged person is no obstacle";

  // The icing variant: its own name, text and points key.
  EFPHydrantDamagedIcing icing;
  EXPECT_TRUE(icing.HasTypeName("EFPHydrantDamagedIcing"));
  EXPECT_EQ(icing.GetTextId(), BLWString(u"ID_FREEPLAY_EVENT_HYDRANTDAMAGEDICING"));
  EXPECT_EQ(event.GetTextId(), BLWString(u"ID_FREEPLAYOSTREL_EVENT_HYDRANT"));
}

TEST_F(TechnicalEvents, ARemovedHydrantFailsTheBurstAndCleansUp) {
  TechHydrantSite site = HydrantSite("hydrant1", 2000.0f, 2000.0f);
  auto* event = static_cast<EFPHydrantDamaged*>(controller->GetEventRef(fpevents::kRefHydrantDamaged));
  ASSERT_NE(event, nullptr);
  event->Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(event->Trigger(place, object, false), 2);
  event->Update();
  scene->RemoveActor(site.hydrant);
  // The event finds the hydrant gone in its Update, fails and clears its state: the puddle is
  // hidden, the sound stopped and the ids set to -1.
  event->Update();
  EXPECT_FALSE(event->IsActive()) << "a hydrant gone can never be repaired";
  EXPECT_FALSE(controller->GetLastEnd(*event).success);
  EXPECT_TRUE(site.puddle->IsHidden());
  EXPECT_EQ(event->GetSoundHandle(), -1);
  EXPECT_EQ(event->GetZoneId(), -1);
  // No observer update has run in between, so the failing event itself must have removed its
  // observer.
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverHydrantDamaged::kType));
}

TEST_F(TechnicalEvents, TheBurstRecordDropsVanishedIdsAndStartsTheHoseAgain) {
  TechHydrantSite site = HydrantSite("hydrant1", 2000.0f, 2000.0f);
  TechHydrantSite gone = HydrantSite("hydrant2", -2000.0f, 2000.0f);
  EFPHydrantDamaged event;
  event.Init();
  ASSERT_EQ(event.GetHydrantCount(), 2u);
  // A coupled hose rules out the second hydrant, so the draw has only one possible result, while
  // the saved list still holds both.
  gone.hydrant->mHoseCoupled = 1;  // only the first may burst
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(event.Trigger(place, object, false), 2);
  ASSERT_EQ(event.GetHydrantId(), site.hydrant->GetId());
  const std::string file = File("hydrant.bin");
  ASSERT_TRUE(Save(event, file));
  scene->RemoveActor(gone.hydrant);
  // A loaded scene brings the puddle back hidden, as the map has it.
  site.puddle->Hide();
  EFPHydrantDamaged loaded;
  // The file lists two hydrants and the scene has just one of them left. Loading has to check each
  // id against the scene.
  ASSERT_TRUE(Load(loaded, file));
  EXPECT_EQ(loaded.GetHydrantId(), site.hydrant->GetId());
  EXPECT_EQ(loaded.GetHydrantCount(), 1u) << "the vanished hydrant is dropped";
  EXPECT_GE(loaded.GetSoundHandle(), 0) << "the hose plays again";
  EXPECT_FALSE(site.puddle->IsHidden()) << "the leaking hydrant's puddle shows again";
  // Repaired and draining, the puddle shows again too; with no burst held it stays hidden.
  site.hydrant->mIsHydrant = true;
  site.puddle->Hide();
  EFPHydrantDamaged draining;
  ASSERT_TRUE(Load(draining, file));
  EXPECT_FALSE(site.puddle->IsHidden());
  const std::string idle = File("idle.bin");
  EFPHydrantDamaged none;
  // The puddle was shown by the load before, so this Init hides it again and gives the last check
  // a known start.
  none.Init();
  ASSERT_TRUE(Save(none, idle));
  EFPHydrantDamaged quiet;
  ASSERT_TRUE(Load(quiet, idle));
  EXPECT_TRUE(site.puddle->IsHidden()) << "Init hid it; no burst shows it";

  // A list count beyond what the record holds fails the load before anything is read into it.
  const std::string huge = File("huge.bin");
  {
    EFPEventRailwayCrossingFailure plain;
    // Four values of -1 stand in for the ids of a burst, then comes a count of 70000 with a single
    // entry behind it. Trusting the count would mean reading far beyond the record.
    ASSERT_TRUE(Save(plain, huge, [](BLArchive& out) {
      for (int i = 0; i < 4; ++i) out.WriteInt32(-1);
      out.WriteUInt32(70000);
      out.WriteInt32(1);
    }));
  }
  EFPHydrantDamaged refused;
  EXPECT_FALSE(Load(refused, huge));
  EXPECT_EQ(refused.GetHydrantCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Live electric box

TEST_F(TechnicalEvents, TheLiveBoxShocksUntilRepairedAndEndsByItsCasualties) {
  EGenericObject* burning = AddObject(AK_OBJECT, "ebox2", 900.0f, 900.0f);
  // The second box burns from the start. Its name qualifies as well as the other's, so only the
  // fire can keep it from being chosen.
  AddFire(burning, "Standard", 900.0f, 900.0f)->mBurning = true;
  EGenericObject* box = AddObject(AK_OBJECT, "EBOX1", 100.0f, 100.0f);
  auto* event = static_cast<EFPElectricShock*>(controller->GetEventRef(fpevents::kRefElectricShock));
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(event->LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/>"
                                           u"<Worth value=\"15\"/></e>"),
                                     true))
      << "AreaRadius is mandatory";
  ASSERT_TRUE(event->LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/>"
                                          u"<Worth value=\"15\"/><AreaRadius value=\"4\"/></e>"),
                                    true));
  // The parameter counts in steps of 50 units: 4 × 50 = 200.
  EXPECT_FLOAT_EQ(event->GetAreaRadius(), 200.0f);
  event->Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  for (int i = 0; i < 10; ++i) {
    // Only the first call starts the event. The other nine are refused while it is active, and
    // they must not change the box that was chosen.
    ASSERT_EQ(event->Trigger(place, object, false), i == 0 ? 2 : 0);
    EXPECT_EQ(event->GetBoxId(), box->GetId()) << "the burning box is never chosen";
  }
  // 1 marks the box as live and 0 as dead. The usable flag goes along with it, so that a unit can
  // repair the box.
  EXPECT_EQ(box->mExtraValue, 1);
  EXPECT_TRUE(box->HasFlag(OF_USABLE));
  EFreeplayObserver* observer = controller->GetObservers().FindByType(EFPObserverElectricShock::kType);
  ASSERT_NE(observer, nullptr);

  // A passer-by within 200 units is struck; one farther away is not.
  auto* near = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
  near->SetRole(PRT_CIVILIAN, true);
  // The box stands at x = 100, so this person is 100 units away and the next one 300, on either
  // side of the radius of 200.
  near->mPosition = {200.0f, 100.0f, 0.0f};
  auto* far = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
  far->SetRole(PRT_CIVILIAN, true);
  far->mPosition = {400.0f, 100.0f, 0.0f};
  EXPECT_EQ(observer->Update(), 0);
  EXPECT_GT(near->GetInjuryState(), 0);
  // The struck person gets the event's id. The event finds its casualties by this tag later on.
  EXPECT_EQ(near->mEventType, event->GetEventId());
  EXPECT_EQ(far->GetInjuryState(), 0);

  // Repaired (4 s of use) with the injured person still lying there: the event stays open.
  float duration = 1.0f;
  EActionInfo info;
  info.SetInt(1, box->GetId());
  info.SetPointer(3, &duration);
  observer->OnActionStart("EActionUse", &info);
  EXPECT_FLOAT_EQ(duration, EFPObserverElectricShock::kRepairSeconds);
  observer->OnObjectUsed(nullptr, box);
  EXPECT_EQ(box->mExtraValue, 0);
  EXPECT_FALSE(box->HasFlag(OF_USABLE));
  // Two things are needed for a success: the box is repaired and no tagged injured person remains.
  // Here only the first holds.
  event->Update();
  EXPECT_TRUE(event->IsActive()) << "the injured person is still there";
  scene->RemoveActor(near);
  event->Update();
  EXPECT_FALSE(event->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*event).success);
  EXPECT_EQ(event->GetBoxId(), -1);
}

TEST_F(TechnicalEvents, ADeathAtTheLiveBoxFailsAfterTheCountdown) {
  EGenericObject* box = AddObject(AK_OBJECT, "ebox1", 100.0f, 100.0f);
  auto* event = static_cast<EFPElectricShock*>(controller->GetEventRef(fpevents::kRefElectricShock));
  ASSERT_NE(event, nullptr);
  event->Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  ASSERT_EQ(event->Trigger(place, object, false), 2);
  auto* dead = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
  dead->SetRole(PRT_CIVILIAN, true);
  dead->mInjuryState = 3;
  // The person is tagged by hand and not struck by the box, so the test reaches the state with a
  // death without waiting for one. Injury state 3 counts as dead.
  dead->mEventType = event->GetEventId();
  event->Update();
  EXPECT_TRUE(event->IsActive());
  // The first Update that sees the death starts the countdown at nine tenths of the shortest
  // cleanup wait, and the event does not fail yet.
  EXPECT_FLOAT_EQ(event->GetCountdown(), 0.9f * controller->GetCleanupParameters().waitMin);
  // The countdown is set by hand, so the test need not run through the whole wait: 12 is still
  // running, 0 has run out.
  event->SetCountdown(12.0f);
  event->Update();
  EXPECT_TRUE(event->IsActive()) << "the countdown runs";
  event->SetCountdown(0.0f);
  event->Update();
  EXPECT_FALSE(event->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*event).success);
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverElectricShock::kType));
  // A failed end switches the box off too, although nobody has repaired it.
  EXPECT_EQ(box->mExtraValue, 0);
}

}  // namespace
