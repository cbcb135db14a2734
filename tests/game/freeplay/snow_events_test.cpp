// The snow and ice kinds on scenes built in code under a running freeplay controller: the missing
// persons' placeholders and areas by their decimal numbers, the draw, the hidden injured persons
// with their observers and the ends; the ice skater's choice out of view, the moved hole and zone,
// the drowning skater, the end with its marker and the record; the snow chaos's areas and
// templates, the choice of areas in order, the all-or-nothing set-up, the copies, the wreck roll,
// the observer that clears a group of heaps, the ends and the record; the multiplayer kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actors/liquid.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/danger_events.h"
#include "game/freeplay/events/danger_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/snow_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Each test sets up a small map in code, lets a freeplay kind collect its objects with Init,
// starts it through the fixture's Start and drives it with Update or the controller's calls, then
// reads the kind, the scene and the controller. Placing objects, Init and Start must come in that
// order, because Init finds its templates by name and place and Start works from what Init found.
// The fixture SnowEvents owns the scene and game and keeps one set of helpers; SnowChaosAreas adds
// numbered areas to it. Tests that need several maps call Rebuild, which ends the life of all
// earlier objects.
constexpr const char16_t* kSnowClimate =
    u"<climate initial=\"clear\">"
    u" <weather name=\"clear\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <transition state=\"SnowStorm\"/></weather>"
    u" <weather name=\"SnowStorm\" minduration=\"60\" maxduration=\"60\" changeduration=\"10\">"
    u"  <transition state=\"clear\"/></weather>"
    u"</climate>";

// Kind_ puts these before a kind's own keys. The frequency of 2 is the value the draw test expects
// in the snowstorm, and two tests load these keys without the full set of own keys to see the load
// refused.
constexpr const char16_t* kSnowCommonKeys =
    u"<Enabled value=\"1\"/><AverageFrequency value=\"2\"/><Worth value=\"30\"/><ResolveValue value=\"1000\"/>";

// The screen shows the world's x 0 … 1000 and y 0 … 500 (a top view).
class SnowTopView final : public SceneApplication {
 public:
  // With the projection below, world units are pixels: (500, 300) lies on the screen and (3000,
  // 3000) far off it.
  void GetScreenSize(float& width, float& height) const override {
    width = 1000.0f;
    height = 500.0f;
  }
  // Projects points outside the rectangle as well and still returns true, so whether a point is in
  // view has to come from comparing the result with the screen's size. The height z plays no part.
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = world.x;
    y = world.y;
    return true;
  }
};

// Shared by all tests here. The scene and the game are owned and made anew by SetUp, while
// controller, weather and terrains are plain pointers that SetUp overwrites; the folder, the
// device and the view outlast a Rebuild.
class SnowEvents : public ::testing::Test {
 public:
  // Runs at the start of a test and again in each Rebuild, so whatever it sets must either be made
  // anew or be guarded like the folder. The scene has to exist before the boundaries are added,
  // and the controller before its events are created.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    EObject::RegisterClass();
    VirtualObject::RegisterClass();
    Liquid::RegisterClass();
    fpevents::RegisterSnowObservers();
    // The folder stays for the whole life of the fixture, so a Rebuild finds it set and loads the
    // same terrain.xml again instead of writing another.
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fpsnow");
      device = std::make_unique<FSDeviceLocal>();
      // The stream is a temporary: it is flushed and closed at the end of this statement, so the
      // file is complete when the registry loads it below.
      std::ofstream(folder / "terrain.xml")
          << "<terrains><terrain name=\"Freely accessible\"><car value=\"1\"/><civilian value=\"1\"/></terrain>"
             "<terrain name=\"Water\"><car value=\"0\"/><boat value=\"1\"/><diver value=\"1\"/></terrain></terrains>";
    }
    // The two classes in the file are the ones the zones of the skater tests switch between:
    // "Water" for an open hole and "Freely accessible" for intact ice.
    terrains = TerrainClassRegistry::Create();
    ASSERT_TRUE(terrains->Load(BLString((folder / "terrain.xml").string().c_str()).ToWide().GetText()));
    ESoundSystem::Create()->Reset();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    // Constructing the controller is enough to make it the running one. The kinds and observers
    // under test depend on that, so it is checked before anything is built on it.
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The placement area: -5000 … 5000 on x and y.
    for (const eng::Vec3& p : {eng::Vec3{-6000, -6000, 0}, eng::Vec3{6000, -6000, 0}, eng::Vec3{6000, 6000, 0},
                               eng::Vec3{-6000, 6000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    // Makes the kinds that Kind_ later looks up by type name; before this call there is nothing
    // for it to find. The boundary's corners lie at 6000, which leaves a margin of 1000 around the
    // placement area named above.
    controller->CreateEvents();
    controller->GetDestructionMarkers().SetAccepting(true);
    weather = EWeatherManager::Create();
    ASSERT_NE(weather, nullptr);
    BLXmlDocument climate;
    climate.Parse(kSnowClimate);
    ASSERT_TRUE(weather->Load(*climate.FirstChildElement()));
    // The climate starts in "clear", where the snow kinds have a frequency of 0, so the state is
    // switched here for the tests that follow. The lower-case spelling differs from the climate's
    // "SnowStorm" on purpose of the lookup, which ignores case.
    weather->SetStateByName(u"snowstorm", 0.0f);
    SetSceneApplication(&view);
    particlePrototype.mIsParticle = true;
    // A fixed seed makes the draws repeat from run to run. Tests that sweep seeds set their own
    // after Init and just before Start, so that nothing drawn earlier shifts the result.
    BLSeedRand15(7);
  }
  // Undoes SetUp and runs once for each SetUp, whether called by Rebuild or by the test framework
  // at the end. The game goes before the scene, in the reverse order of their making, and the
  // console is let go last so that the steps before it still have one.
  void TearDown() override {
    SetSceneApplication(nullptr);
    EWeatherManager::Destroy();
    game.reset();
    scene.reset();
    ESoundSystem::Destroy();
    TerrainClassRegistry::Destroy();
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }
  // Gives a test a fresh map halfway through. Every pointer or reference to an actor, a kind or a
  // parsed element taken before the call is dead afterwards and must be fetched again; ids from
  // the old map mean nothing in the new one.
  void Rebuild() {
    TearDown();
    documents.clear();
    SetUp();
  }
  // The folder is removed here and not in TearDown, because TearDown also runs in the middle of a
  // test and the next SetUp still needs terrain.xml. An empty path means SetUp never made a
  // folder, and nothing is removed.
  ~SnowEvents() override {
    if (!folder.empty()) testsupport::RemoveTree(folder);
  }

  // Looks up a kind the controller made, loads the common keys followed by its own and returns it.
  // The kind belongs to the controller's side, so the reference lasts until the next Rebuild. Init
  // is left to the caller, since the map's objects must be placed first.
  template <class Kind>
  Kind& Kind_(const char* type, const std::u16string& own) {
    // The type name and the C++ class are given separately: "EFPSnowStormMP" is fetched as an
    // EFPSnowChaos, which works because the cast accepts a derived class.
    auto* kind = dynamic_cast<Kind*>(controller->FindEventByType(type));
    EXPECT_NE(kind, nullptr) << type;
    EXPECT_TRUE(kind->LoadParameters(Parse(u"<e>" + std::u16string(kSnowCommonKeys) + own + u"</e>"), true)) << type;
    return *kind;
  }
  // Equal bounds fix the number of persons in a drawn area: Missing(2, 2) gives two in each,
  // whatever the seed.
  EFPMissedPersonAfterStorm& Missing(int32_t min, int32_t max) {
    const std::u16string keys = u"<minCountMissedPersons value=\"" + Number(min) +
                                u"\"/><maxCountMissedPersons value=\"" + Number(max) + u"\"/>";
    return Kind_<EFPMissedPersonAfterStorm>("EFPMissedPersonAfterStorm", keys);
  }
  // The 600 is read back by the test of the saved run, so both values have to change together.
  EFPCaveIceSkater& Skater() {
    return Kind_<EFPCaveIceSkater>("EFPCaveIceSkater", u"<TimeOnIce value=\"600\"/>");
  }
  // The maximum itself is not drawn unless it equals the minimum: (1, 3) gives one or two injured,
  // (1, 2) one, and (2, 2) two. An areas value of -1 asks for all areas found. The health of 250
  // is what the copies are checked for.
  EFPSnowChaos& Chaos(int32_t min, int32_t max, int32_t burn, int32_t areas, const char* type = "EFPSnowChaos") {
    const std::u16string keys = u"<MinCountInjured value=\"" + Number(min) + u"\"/><MaxCountInjured value=\"" +
                                Number(max) + u"\"/><HealthInjured value=\"250\"/><PercentageCarBurn value=\"" +
                                Number(burn) + u"\"/><NumOfAreas value=\"" + Number(areas) + u"\"/>";
    return Kind_<EFPSnowChaos>(type, keys);
  }
  // Widening character by character is enough, because std::to_string of an integer yields just
  // digits and a possible minus sign, as for -1 areas.
  static std::u16string Number(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
  }
  // The element returned lives inside its document, so the documents are kept in a member until
  // Rebuild clears them. They are held by pointer, so a growing vector does not move a document
  // that a reference still points into.
  const BLXmlElement& Parse(const std::u16string& text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text.c_str());
    return *documents.back()->FirstChildElement();
  }
  // Gives the object a box 40 wide, deep and high around its position and enters it in the scene's
  // grid. It reads mPosition, so the position must be set first; an object already in the grid is
  // not added a second time.
  void Grid(EGenericObject* object) {
    const eng::Vec3 p = object->mPosition;
    object->SetBox({p.x - 20.0f, p.y - 20.0f, p.z}, {p.x + 20.0f, p.y + 20.0f, p.z + 40.0f});
    if (!scene->mGrid.ContainsObject(object)) scene->mGrid.AddObject(object);
  }
  // The role decides what a snow chaos may clear away: the default civilian is removed from a
  // zone, while a PRT_SQUAD person stays.
  EPerson* Person(const char* name, float x, float y, int32_t role = PRT_CIVILIAN) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetName(BLString(name).ToWide());
    person->SetRole(role, true);
    person->mPosition = {x, y, 0.0f};
    Grid(person);
    return person;
  }
  EVehicle* Car(const char* name, float x, float y) {
    auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    car->SetName(BLString(name).ToWide());
    car->mPosition = {x, y, 0.0f};
    car->SetFunctionType(0);
    Grid(car);
    return car;
  }
  // Unlike Person and Car, the name and position are set before the actor joins the scene. Without
  // a prototype it is an ordinary object; AddArea passes the particle prototype for the effects.
  EGenericObject* Object(const char* name, float x, float y, Prototype* prototype = nullptr) {
    auto* object = new EObject(prototype);
    object->SetName(BLString(name).ToWide());
    object->mPosition = {x, y, 0.0f};
    scene->AddActor(object, false);
    Grid(object);
    return object;
  }
  // Takes half the side: 60 around (0, 0) gives corners from -60 to 60. The corners go round the
  // square in order, so the edges do not cross.
  static void Square(Polygon& square, float x, float y, float half) {
    for (const eng::Vec3& p : {eng::Vec3{x - half, y - half, 0}, eng::Vec3{x + half, y - half, 0},
                               eng::Vec3{x + half, y + half, 0}, eng::Vec3{x - half, y + half, 0}})
      square.AddPoint(p, false);
  }
  // Without a class the zone keeps what it was created with, as the areas of the missing persons
  // and of the snow chaos do. Refresh comes last, after both the polygon and the class have been
  // set.
  VirtualObject* Zone(const char* name, float x, float y, float half, const char* terrainClass = nullptr) {
    auto* zone = static_cast<VirtualObject*>(scene->CreateVirtualObject());
    zone->SetName(BLString(name).ToWide());
    Polygon square;
    Square(square, x, y, half);
    zone->SetPolygon(square);
    if (terrainClass != nullptr) zone->AddTerrainClass(BLString(terrainClass));
    zone->Refresh();
    return zone;
  }
  // The water is 120 wide, less than the zone of 160 the skater tests lay around it. The part of
  // the name after the last underscore ties a hole to its zone, for example "IceSkater_Hole_a" to
  // "IceSkater_VirtualObj_a".
  Liquid* Hole(const char* name, float x, float y) {
    auto* liquid = static_cast<Liquid*>(scene->CreateLiquid());
    liquid->SetName(BLString(name).ToWide());
    Polygon square;
    Square(square, x, y, 60.0f);
    liquid->SetOutline(square, true);
    return liquid;
  }
  // An ice skater on the rink.
  EPerson* IceSkater(const char* name, float x, float y) {
    // Person gives the civilian role by default, which the cast below relies on. Step 2 is the one
    // the kind accepts; the table of skaters sets step 1 for somebody still walking to the rink,
    // who is refused.
    EPerson* skater = Person(name, x, y);
    EXPECT_TRUE(skater->SetBehaviour(PersonRoleCivilian::kIceSkater));
    static_cast<PersonRoleCivilian*>(skater->GetRole())->mStep = 2;
    return skater;
  }
  // Finds the persons that carry an event's id. A negative tag finds nobody, so the -1 of an event
  // without an id cannot match persons that hold the same value.
  std::vector<EPerson*> Tagged(int32_t tag) const {
    std::vector<EPerson*> found;
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      auto* person = static_cast<EPerson*>(node->mValue);
      if (tag >= 0 && person->mEventType == tag) found.push_back(person);
    }
    return found;
  }
  int Markers(int32_t type) const {
    int count = 0;
    const EDestructionMarkerQueue& markers = controller->GetDestructionMarkers();
    for (int i = 0; i < markers.GetCount(); ++i)
      if (markers.Get(i)->GetType() == type) ++count;
    return count;
  }
  // The running count is also the index asked for. With two observers watching, indices 0 and 1
  // find one, index 2 finds none, and the result is 2.
  int Observers(int32_t type) const {
    int count = 0;
    while (controller->GetObservers().FindWatchingByType(type, count) != nullptr) ++count;
    return count;
  }
  std::string File(const char* name) const { return (folder / name).string(); }
  // Writes one record to a file of its own. The version is set before the record is written, and
  // Load sets the same one, so both sides work with the same layout.
  template <class Record>
  static bool Save(Record& record, const std::string& file) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    out.SetVersion(fpevents::kKindRecordsVersion);
    const bool saved = record.SerializeTo(out) && !out.HasFailed();
    // Close stands first so that the file is closed even when saving failed; with the operands
    // swapped, a failed record would skip the call.
    return out.Close() && saved;
  }
  // The result is the record's own verdict, and the archive is not asked separately. The tests
  // with a shortened file rely on SerializeFrom noticing the missing bytes itself.
  template <class Record>
  static bool Load(Record& record, const std::string& file) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(fpevents::kKindRecordsVersion);
    return record.SerializeFrom(in);
  }
  // Binary mode keeps line-end bytes as they are. A file that cannot be opened reads as an empty
  // string, and two of those would compare equal, so the callers assert the saves first.
  static std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Triggers the kind directly and returns its answer: the tests expect 2 for a started run and 0
  // for a refused one. Trigger may change the place, which is kept in lastPlace as the spot of the
  // announcement. The controller is not told of the start; tests that look at the end markers call
  // OnEventTriggered themselves.
  int32_t Start(EFreeplayEvent& kind) {
    eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
    EGenericObject* object = nullptr;
    lastPlace = place;
    const int32_t result = kind.Trigger(place, object, false);
    lastPlace = place;
    return result;
  }

  // Objects are built from its address, so it must outlive the scene. TearDown drops the scene
  // while the fixture's members are still alive, and the prototype itself is reused by every map
  // of a test.
  Prototype particlePrototype{AK_OBJECT, "snow dust"};
  SnowTopView view;
  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  // Declared after the view, the console and the host, so even without TearDown the scene and the
  // game would be destroyed before the members they may call on.
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  EWeatherManager* weather = nullptr;
  TerrainClassRegistry* terrains = nullptr;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
  eng::Vec4 lastPlace{0.0f, 0.0f, 0.0f, 1.0f};
};

// ---------------------------------------------------------------------------------------------
// Missing persons after a snowstorm

TEST_F(SnowEvents, TheSnowKindsAreDrawnOnlyInTheSnowstorm) {
  EFreeplayEvent* kinds[] = {&Missing(1, 1), &Chaos(1, 2, 0, 1), &Chaos(1, 2, 0, 1, "EFPSnowStormMP")};
  for (EFreeplayEvent* kind : kinds) {
    SCOPED_TRACE(kind->GetTypeName().ToNarrow().GetText());
    // Both states are set inside the loop, so each kind is seen going from a frequency of 0 to the
    // loaded 2, independent of what the kind before it left behind.
    weather->SetStateByName(u"clear", 0.0f);
    EXPECT_FLOAT_EQ(kind->GetAverageFrequency(), 0.0f);
    weather->SetStateByName(u"SNOWSTORM", 0.0f);
    EXPECT_FLOAT_EQ(kind->GetAverageFrequency(), 2.0f) << "the state's name in any case";
  }
  // The loop ended in the snowstorm, so this is the skater's value in the storm; the switch to
  // "clear" below must not change it.
  EXPECT_FLOAT_EQ(Skater().GetAverageFrequency(), 2.0f);
  weather->SetStateByName(u"clear", 0.0f);
  EXPECT_FLOAT_EQ(Skater().GetAverageFrequency(), 2.0f) << "the skater in any weather";
}

TEST_F(SnowEvents, PlaceholderAndAreaNumbersAreDecimalAndOutsideOneToFourIgnored) {
  struct Row {
    const char* name;
    int32_t area;  // slot index, -1 ignored
  };
  // The number at the end of the name, less one, is the slot: "02" gives 1 and "4" gives 3. Read
  // as decimals, "08" and "09" are 8 and 9 and so above the four areas; 0 and a letter name no
  // area either.
  const Row placeholders[] = {{"missingaftersnowstorm1", 0}, {"MissingAfterSnowstorm02", 1},
                              {"missingaftersnowstorm08", -1}, {"missingaftersnowstorm09", -1},
                              {"missingaftersnowstorm0", -1},  {"missingaftersnowstorm4", 3},
                              {"missingaftersnowstormx", -1}};
  std::vector<EPerson*> made;
  // All stand on one spot and far from the zones, so the area can come from nothing but the name.
  for (const Row& row : placeholders) made.push_back(Person(row.name, 1000, 1000));
  // Areas 1 and 3 get a zone and 2 and 4 get none, so the search areas must keep their four slots
  // with -1 in the gaps instead of closing up. The zone numbered 8 must not land in a slot.
  Zone("areaaftersnowstorm03", 2000, 2000, 100);
  Zone("areaaftersnowstorm08", 2500, 2000, 100);
  VirtualObject* first = Zone("AreaAfterSnowstorm1", 3000, 2000, 100);
  EFPMissedPersonAfterStorm& missing = Missing(1, 1);
  missing.Init();
  // Pairs of person id and slot, gathered in the order the persons were made. The comparison is of
  // whole lists, so Init has to keep that order too.
  std::vector<std::pair<int32_t, int32_t>> expected, got;
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_TRUE(made[i]->IsHidden()) << placeholders[i].name << ": every placeholder is hidden";
    EXPECT_TRUE(EGenericObject::IsObjectHidden(*made[i])) << placeholders[i].name;
    if (placeholders[i].area >= 0) expected.emplace_back(made[i]->GetId(), placeholders[i].area);
  }
  for (const auto& placeholder : missing.GetPlaceholders()) got.emplace_back(placeholder.id, placeholder.area);
  EXPECT_EQ(got, expected);
  ASSERT_EQ(missing.GetSearchAreas().size(), 4u);
  EXPECT_EQ(missing.GetSearchAreas()[0], first->GetId());
  EXPECT_EQ(missing.GetSearchAreas()[1], -1);
  EXPECT_NE(missing.GetSearchAreas()[2], -1) << "\"03\" is area 3";
  EXPECT_EQ(missing.GetSearchAreas()[3], -1);
}

TEST_F(SnowEvents, TheSnowstormsPlaceholdersAreNoTemplatesOfTheMissingPersonKind) {
  // Both names begin with "missing", so a kind that matched on that beginning alone would take the
  // snowstorm's placeholder as a template as well.
  EPerson* buried = Person("missingaftersnowstorm1", 1000, 1000);
  EPerson* missing = Person("missing01", 1500, 1000);
  auto* kind = dynamic_cast<EFPMissingPerson*>(controller->FindEventByType("EFPMissingPerson"));
  ASSERT_NE(kind, nullptr);
  kind->Init();
  EXPECT_EQ(kind->mTemplates, std::vector<int32_t>{missing->GetId()});
  // The other kind left the placeholder for this one, which hides it in its own Init.
  Missing(1, 1).Init();
  EXPECT_TRUE(buried->IsHidden());
}

TEST_F(SnowEvents, TheMissingCountsAreZeroUntilReadAndBothKeysAreMandatory) {
  // Built here instead of being fetched from the controller, so no earlier load can have set its
  // counts.
  EFPMissedPersonAfterStorm fresh;
  EXPECT_EQ(fresh.GetMinCount(), 0);
  EXPECT_EQ(fresh.GetMaxCount(), 0);
  // The maximum is absent, so the load fails, but the minimum read before it stays. After a failed
  // load a kind may therefore hold some of the new values.
  EXPECT_FALSE(fresh.LoadParameters(Parse(u"<e>" + std::u16string(kSnowCommonKeys) +
                                          u"<minCountMissedPersons value=\"2\"/></e>"),
                                    true));
  EXPECT_EQ(fresh.GetMinCount(), 2);
  EXPECT_EQ(fresh.GetMaxCount(), 0) << "a reset sets no default";
}

TEST_F(SnowEvents, EveryDrawnAreaGetsTheCountOfHiddenInjuredPersonsEachWithItsObserver) {
  // The number of areas, one or two, and which of the four they are come from the draw, so several
  // seeds are tried, each on a map of its own.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Rebuild();
    // Two placeholders in each of the four areas, area n at x = 1000 n.
    for (int area = 1; area <= 4; ++area) {
      const std::string name = "missingaftersnowstorm" + std::to_string(area);
      Person(name.c_str(), 1000.0f * static_cast<float>(area), 1000)->mHeightOffset = 5.0f;
      Person(name.c_str(), 1000.0f * static_cast<float>(area), 1200);
      Zone(("areaaftersnowstorm" + std::to_string(area)).c_str(), 1000.0f * static_cast<float>(area), 3000, 100);
    }
    EFPMissedPersonAfterStorm& missing = Missing(2, 2);
    missing.Init();
    // Seeded after Init, so the seed decides the draws of Start alone.
    BLSeedRand15(seed);
    EXPECT_EQ(Start(missing), 2);
    EXPECT_TRUE(missing.IsActive());
    const std::vector<EPerson*> persons = Tagged(missing.GetEventId());
    std::set<int> areas;
    for (EPerson* person : persons) {
      // Rounds x to the nearest thousand: 3000 gives 3.5, cut to 3. A person may stand up to
      // nearly 500 off its placeholder and still count for its area.
      areas.insert(static_cast<int>(person->mPosition.x / 1000.0f + 0.5f));
      EXPECT_GT(person->GetInjuryState(), 0);
      // The two kinds of hiding part here. A placeholder after Init answers true to both
      // questions, while a drawn person is on the map again and remains hidden in the sense of
      // IsObjectHidden alone.
      EXPECT_TRUE(EGenericObject::IsObjectHidden(*person));
      EXPECT_FALSE(person->IsHidden()) << "on the map, where a dog finds it";
    }
    for (int area : areas) {
      const auto inArea = std::count_if(persons.begin(), persons.end(), [area](const EPerson* p) {
        return static_cast<int>(p->mPosition.x / 1000.0f + 0.5f) == area;
      });
      EXPECT_EQ(inArea, 2) << "area " << area;
    }
    EXPECT_GE(areas.size(), 1u);
    EXPECT_LE(areas.size(), 2u);
    // One observer for each person and not for each area: two areas with two persons make four.
    EXPECT_EQ(Observers(EFPObserverMissingPerson::kType), static_cast<int>(persons.size()));
    // The zones lie at y 3000 and the placeholders at 1000 and 1200, so this value shows that the
    // place was taken from the zone and not from a person.
    EXPECT_NEAR(lastPlace.y, 3000.0f, 1.0f) << "announced at a drawn area";
  }
}

TEST_F(SnowEvents, OneDeathFailsTheRunWhileOthersAreStillMissingAndARunWithoutPersonsIsSolved) {
  for (int area = 1; area <= 4; ++area) {
    const std::string name = "missingaftersnowstorm" + std::to_string(area);
    for (int i = 0; i < 3; ++i) Person(name.c_str(), 1000.0f * static_cast<float>(area), 1000.0f + 100.0f * i);
  }
  EFPMissedPersonAfterStorm& missing = Missing(3, 3);
  missing.Init();
  ASSERT_EQ(Start(missing), 2);
  const int32_t tag = missing.GetEventId();
  std::vector<EPerson*> persons = Tagged(tag);
  // One drawn area gives three persons and two give six, so at least two others are still missing
  // when the first one dies.
  ASSERT_GE(persons.size(), 3u);
  missing.Update();
  EXPECT_TRUE(missing.IsActive()) << "the injured keep it open";
  // State 3 is death to the kinds; a lower state above 0 is an injury, which keeps the run open.
  persons.front()->mInjuryState = 3;
  missing.Update();
  EXPECT_FALSE(missing.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(missing).success);

  Rebuild();
  // This map has no placeholders at all, so nobody is tagged and the first Update already finds
  // nothing left to do.
  EFPMissedPersonAfterStorm& empty = Missing(2, 2);
  empty.Init();
  EXPECT_EQ(Start(empty), 2) << "always started";
  EXPECT_TRUE(empty.IsActive());
  empty.Update();
  EXPECT_FALSE(empty.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(empty).success);
}

// ---------------------------------------------------------------------------------------------
// Ice skater

TEST_F(SnowEvents, OnlyAFreeSkaterOnTheIceOutOfViewIsChosen) {
  struct Row {
    const char* label;
    void (*spoil)(EPerson&);
    float x, y;
    bool chosen;
  };
  // Each row changes one thing about a skater who would otherwise be taken, so a refusal has one
  // cause. The last row's x of 5500 is inside the outer boundary of 6000 but beyond the placement
  // area's 5000.
  const Row rows[] = {
      {"a skater out of view", [](EPerson&) {}, 3000, 3000, true},
      {"a skater on the screen", [](EPerson&) {}, 500, 300, false},
      {"walking to the rink", [](EPerson& p) { static_cast<PersonRoleCivilian*>(p.GetRole())->mStep = 1; }, 3000,
       3000, false},
      {"a stroller", [](EPerson& p) { p.SetBehaviour(PersonRoleCivilian::kStroller); }, 3000, 3000, false},
      {"injured", [](EPerson& p) { p.mInjuryState = 1; }, 3000, 3000, false},
      {"contaminated", [](EPerson& p) { p.mContaminated[0] = true; }, 3000, 3000, false},
      {"in a car", [](EPerson& p) { p.SetVehicleId(77); }, 3000, 3000, false},
      {"hidden", [](EPerson& p) { p.SetFlag(OF_HIDDEN); }, 3000, 3000, false},
      {"outside the placement area", [](EPerson&) {}, 5500, 3000, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Rebuild();
    // Hole and zone are present in every row; without them the kind would refuse for lack of a
    // hole, whatever the skater was like.
    Hole("IceSkater_Hole_a", -2000, -2000);
    Zone("IceSkater_VirtualObj_a", -2000, -2000, 80, "Water");
    EPerson* skater = IceSkater("skater", row.x, row.y);
    row.spoil(*skater);
    EFPCaveIceSkater& kind = Skater();
    kind.Init();
    EXPECT_EQ(Start(kind), row.chosen ? 2 : 0);
    EXPECT_EQ(kind.GetSkaterId(), row.chosen ? skater->GetId() : -1);
    // Checked for the refused rows too: a skater who is not chosen must keep the role it had.
    EXPECT_EQ(skater->GetRoleType() == PRT_DROWNING, row.chosen);
  }
}

TEST_F(SnowEvents, TheHoleMovesToTheSkaterWithItsWaterJustAboveTheFloorAndItsZoneWater) {
  // The hole's name is in lower case and the zone's is not, yet the shared "7" must still pair
  // them.
  Liquid* liquid = Hole("iceskater_hole_7", -2000, -2000);
  VirtualObject* zone = Zone("IceSkater_VirtualObj_7", -2000, -2000, 80, "Water");
  EPerson* skater = IceSkater("skater", 3000, 2500);
  EFPCaveIceSkater& kind = Skater();
  kind.Init();
  ASSERT_EQ(kind.GetHoles().size(), 1u);
  EXPECT_EQ(kind.GetHoles()[0].liquidId, liquid->GetId());
  EXPECT_EQ(kind.GetHoles()[0].zoneId, zone->GetId());
  // The map's own class is remembered by Init before it replaces it with the walkable one. It is
  // needed again when the hole opens, and by then the zone itself no longer holds it.
  EXPECT_EQ(kind.GetHoles()[0].terrainClass, BLString("Water"));
  EXPECT_TRUE(liquid->IsHidden());
  EXPECT_EQ(zone->GetTerrainClass().GetName(), BLString("Freely accessible")) << "intact ice is walked on";

  ASSERT_EQ(Start(kind), 2);
  EXPECT_FALSE(liquid->IsHidden());
  // The ground is probed downwards from z 32000, well above anything placed here. The water is
  // expected 1 above that height at every corner.
  const float floor = scene->mGrid.GetGroundHeight(eng::Vec3{3000, 2500, 32000.0f});
  const Polygon& water = liquid->GetOutline();
  const eng::Vec3 centre = water.GetCenter();
  EXPECT_NEAR(centre.x, 3000.0f, 0.5f);
  EXPECT_NEAR(centre.y, 2500.0f, 0.5f);
  for (int i = 0; i < water.GetPointCount(); ++i) EXPECT_FLOAT_EQ(water.GetPoint(i)->z, floor + 1.0f);
  EXPECT_TRUE(zone->mPolygon->Contains(3000, 2500));
  // The zone must have moved and not grown: if the old place were still inside it, there would be
  // water where the ice is whole.
  EXPECT_FALSE(zone->mPolygon->Contains(-2000, -2000));
  EXPECT_EQ(zone->GetTerrainClass().GetName(), BLString("Water")) << "the map's class back at the hole";
  EXPECT_EQ(skater->GetRoleType(), PRT_DROWNING);
  EXPECT_GT(skater->GetInjuryState(), 0);
  EXPECT_EQ(skater->mEventType, kind.GetEventId());
  EXPECT_NEAR(lastPlace.x, 3000.0f, 0.5f);
}

TEST_F(SnowEvents, TheSkaterRunStaysOpenUntilTheRescueAndEndsWithTheHoleMarker) {
  for (const bool rescued : {true, false}) {
    SCOPED_TRACE(rescued ? "taken away" : "drowned");
    Rebuild();
    Hole("IceSkater_Hole_a", -2000, -2000);
    Zone("IceSkater_VirtualObj_a", -2000, -2000, 80, "Water");
    EPerson* skater = IceSkater("skater", 3000, 2500);
    EFPCaveIceSkater& kind = Skater();
    kind.Init();
    ASSERT_EQ(Start(kind), 2);
    // Start calls Trigger alone, so the controller's part of a start is done by hand with the
    // place Trigger gave.
    controller->OnEventTriggered(&kind, lastPlace, nullptr);
    // Two updates, so the run is seen to stay open beyond its first step while the skater is
    // drowning.
    kind.Update();
    kind.Update();
    EXPECT_TRUE(kind.IsActive()) << "drowning counts as injured";
    EXPECT_EQ(Markers(EDestructionMarkerLiquid::kType), 0);
    if (rescued) {
      // Leaving the map counts as the rescue. The skater pointer is not used after this, and the
      // kind has to get along with an id that no longer finds anybody.
      scene->RemoveActor(skater);
    } else {
      skater->mInjuryState = 3;
    }
    kind.Update();
    EXPECT_FALSE(kind.IsActive());
    EXPECT_EQ(controller->GetLastEnd(kind).success, rescued);
    // The marker appears in both passes, because the hole is left in the ice whether or not the
    // skater was saved.
    EXPECT_EQ(Markers(EDestructionMarkerLiquid::kType), 1);
    EXPECT_EQ(kind.GetHoleIndex(), -1);
    EXPECT_EQ(kind.GetSkaterId(), -1);
  }
}

TEST_F(SnowEvents, ASavedSkaterRunKeepsHoleSkaterAndTheHolesWithTheirClasses) {
  // The two holes differ in their zones' classes, so a record that mixed up their order or lost a
  // class would show in the comparison below.
  Hole("IceSkater_Hole_a", -2000, -2000);
  Zone("IceSkater_VirtualObj_a", -2000, -2000, 80, "Water");
  Hole("IceSkater_Hole_b", -3000, -2000);
  Zone("IceSkater_VirtualObj_b", -3000, -2000, 80, "Freely accessible");
  IceSkater("skater", 3000, 2500);
  EFPCaveIceSkater& kind = Skater();
  kind.Init();
  ASSERT_EQ(Start(kind), 2);
  ASSERT_TRUE(Save(kind, File("skater.rec")));
  EFPCaveIceSkater loaded;
  ASSERT_TRUE(Load(loaded, File("skater.rec")));
  EXPECT_EQ(loaded.GetHoleIndex(), kind.GetHoleIndex());
  EXPECT_EQ(loaded.GetSkaterId(), kind.GetSkaterId());
  EXPECT_FLOAT_EQ(loaded.GetTimeOnIce(), 600.0f);
  ASSERT_EQ(loaded.GetHoles().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(loaded.GetHoles()[i].liquidId, kind.GetHoles()[i].liquidId);
    EXPECT_EQ(loaded.GetHoles()[i].zoneId, kind.GetHoles()[i].zoneId);
    EXPECT_EQ(loaded.GetHoles()[i].terrainClass, kind.GetHoles()[i].terrainClass);
  }
  // Saving the loaded kind must give the same bytes, which covers the values that no getter above
  // returns.
  ASSERT_TRUE(Save(loaded, File("again.rec")));
  EXPECT_EQ(Bytes(File("again.rec")), Bytes(File("skater.rec")));
  // The map prepared again for the loaded game (every hole hidden, every zone intact ice): the
  // running kind keeps its hole open and the classes the map had, and a record read reopens it.
  const EFPCaveIceSkater::Hole open = kind.GetHoles()[static_cast<size_t>(kind.GetHoleIndex())];
  controller->OnEventTriggered(&kind, lastPlace, nullptr);
  // Init on a running kind must not treat the map as new. The zones already carry the class for
  // intact ice, so reading them again would lose "Water" as the class of the first hole.
  kind.Init();
  EXPECT_EQ(kind.GetSkaterId(), loaded.GetSkaterId());
  ASSERT_EQ(kind.GetHoles().size(), 2u);
  EXPECT_EQ(kind.GetHoles()[0].terrainClass, BLString("Water"));
  EXPECT_FALSE(scene->FindLiquid(open.liquidId)->IsHidden());
  // Hiding the water and making its zone walkable by hand puts the open hole back to the state of
  // a freshly prepared map. If the hole is open after the next load, the load itself has done it.
  scene->FindLiquid(open.liquidId)->Hide();
  auto* zone = static_cast<VirtualObject*>(scene->FindVirtualObject(open.zoneId));
  zone->AddTerrainClass(BLString("Freely accessible"));
  EFPCaveIceSkater reread;
  ASSERT_TRUE(Load(reread, File("skater.rec")));
  EXPECT_FALSE(scene->FindLiquid(open.liquidId)->IsHidden());
  EXPECT_EQ(zone->GetTerrainClass().GetName(), open.terrainClass);
  // A cut record and a hole index naming no record fail and leave the kind as it was.
  std::filesystem::resize_file(File("skater.rec"), std::filesystem::file_size(File("skater.rec")) - 3);
  EFPCaveIceSkater cut;
  // Three bytes are gone from the end, so much of the record can still be read before the failure.
  // The kind must then keep none of it, hence the empty list of holes.
  EXPECT_FALSE(Load(cut, File("skater.rec")));
  EXPECT_TRUE(cut.GetHoles().empty());
}

TEST_F(SnowEvents, NoSkaterOrNoHoleStartsNothing) {
  EFPCaveIceSkater& kind = Skater();
  // The skater would be taken if there were a hole, so the refusal is due to the map alone.
  IceSkater("skater", 3000, 2500);
  kind.Init();
  EXPECT_EQ(Start(kind), 0) << "no hole on the map";
  EXPECT_FALSE(kind.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Snow chaos

class SnowChaosAreas : public SnowEvents {
 public:
  // Area n at x = 2000 + 1500 n, y = 2000 (out of view): a zone, a crashed car, an attachment,
  // two person templates, two heaps and a particle object.
  void AddArea(int n, bool withPersons = true) {
    // Area 1 lies around x 3500, area 2 around 5000 and area 3 around 6500. The zones are 800 wide
    // and 1500 apart, so they never overlap, and an object belongs to one area at most.
    const float x = 2000.0f + 1500.0f * static_cast<float>(n);
    zones[n] = Zone(("AreaSnowChaos" + std::to_string(n)).c_str(), x, 2000, 400);
    // The wrecks, persons and heaps have the same names in every area. Only the zone carries the
    // number, so templates are told apart by where they stand.
    cars[n] = Car("WreckSC", x, 1900);
    Object("WreckSCAtt", x + 50, 1900);
    // Leaving the persons out makes an area that has a zone and wrecks but cannot be set up.
    if (withPersons) {
      // One template is injured beforehand and the other is healthy; the copies of both have to be
      // injured.
      Person("PersonSC", x - 100, 2100)->mInjuryState = 1;
      Person("PersonSC", x + 100, 2100);
    }
    Object("HeapSC", x - 200, 2000)->SetFlag(OF_BULLDOZABLE);
    Object("HeapSC", x + 200, 2000)->SetFlag(OF_BULLDOZABLE);
    Object("ParticleSC", x, 2200, &particlePrototype);
  }
  // An area without copies counts as 0; looking it up with at() would throw instead.
  int CopiesIn(int n) const {
    const auto& copies = chaos->GetAreaCopies();
    const auto found = copies.find(n);
    return found == copies.end() ? 0 : static_cast<int>(found->second.persons.size());
  }
  // Set by each test from Chaos and needed by CopiesIn. It has to be set again after a Rebuild, as
  // do the entries of zones and cars, which are indexed by area number and so leave slot 0 empty.
  EFPSnowChaos* chaos = nullptr;
  VirtualObject* zones[5] = {};
  EVehicle* cars[5] = {};
};

TEST_F(SnowChaosAreas, InitCollectsTheAreasTemplatesAndHidesThemLeavingOutsidersAlone) {
  AddArea(1);
  AddArea(2);
  // The same names as the templates but outside both zones, so they must be neither collected nor
  // hidden.
  EGenericObject* outsider = Object("HeapSC", -3000, -3000);
  EPerson* stranger = Person("PersonSC", -3000, -3000);
  chaos = &Chaos(1, 2, 0, 1);
  chaos->Init();
  EXPECT_EQ(chaos->GetAreasFound(), 2);
  ASSERT_EQ(chaos->GetAreaTemplates().size(), 2u);
  for (const auto& [number, area] : chaos->GetAreaTemplates()) {
    SCOPED_TRACE(number);
    EXPECT_EQ(area.zoneId, zones[number]->GetId());
    EXPECT_EQ(area.wrecks.size(), 1u);
    EXPECT_EQ(area.wreckAttachments.size(), 1u);
    EXPECT_EQ(area.persons.size(), 2u);
    EXPECT_EQ(area.heaps.size(), 2u);
    EXPECT_EQ(area.particles.size(), 1u);
    // The particle objects are not in this list; that they are hidden is checked in the test that
    // clears a heap.
    for (const std::vector<int32_t>* list : {&area.wrecks, &area.wreckAttachments, &area.persons, &area.heaps})
      for (const int32_t id : *list) EXPECT_TRUE(scene->FindGenericObject(id)->IsHidden());
  }
  EXPECT_FALSE(outsider->IsHidden());
  EXPECT_FALSE(stranger->IsHidden());
  EXPECT_EQ(chaos->AreaOf(*outsider), -1);
  EXPECT_EQ(chaos->AreaOf(*cars[2]), 2) << "a hidden template by its stored place";
}

TEST_F(SnowChaosAreas, AreasAreTakenInOrderOutOfViewAndFreeOfOtherEvents) {
  struct Row {
    const char* label;
    int32_t numOfAreas;
    void (*spoil)(SnowChaosAreas&);
    int32_t result;
    std::vector<int32_t> used;
  };
  // The first move puts the centre of area 1 at (500, 200) and its corners at y -200 and 600, all
  // off the screen, so the centre alone shows it. The second puts the centre at (-400, 250) and
  // the east side at x 0, on the screen's edge. Asked for one area, the kind goes on to the next
  // number; asked for all, one unusable area refuses the whole run.
  const Row rows[] = {
      {"one area: the lowest", 1, [](SnowChaosAreas&) {}, 2, {1}},
      {"area 1 wider than the screen, its centre on it: area 2", 1, [](SnowChaosAreas& t) { t.zones[1]->mPolygon->Move({-3000, -1800, 0}); }, 2, {2}},
      {"area 1 beside the screen, its east probe point on it: area 2", 1,
       [](SnowChaosAreas& t) { t.zones[1]->mPolygon->Move({-3900, -1750, 0}); }, 2, {2}},
      {"area 1 holds another event's car: area 2", 1,
       [](SnowChaosAreas& t) { t.Car("other", 3500, 2000)->mEventType = 99; }, 2, {2}},
      {"an untagged walker does not matter", 1, [](SnowChaosAreas& t) { t.Person("walker", 3500, 2000); }, 2, {1}},
      {"all three", -1, [](SnowChaosAreas&) {}, 2, {1, 2, 3}},
      {"all, one in view", -1, [](SnowChaosAreas& t) { t.zones[3]->mPolygon->Move({-6500, -1800, 0}); }, 0, {}},
      {"all, one with another event's person", -1,
       [](SnowChaosAreas& t) { t.Person("victim", 6500, 2000)->mEventType = 99; }, 0, {}},
      {"none asked for", 0, [](SnowChaosAreas&) {}, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Rebuild();
    for (int n = 1; n <= 3; ++n) AddArea(n);
    chaos = &Chaos(1, 2, 0, row.numOfAreas);
    chaos->Init();
    // The change comes after Init, so the templates have already been assigned by the zones' first
    // places. Moving a zone therefore alters what the run may use and not what was collected.
    row.spoil(*this);
    // The rows move the polygons directly, so the zones have to be refreshed before the kind looks
    // at them.
    for (int n = 1; n <= 3; ++n) zones[n]->Refresh();
    EXPECT_EQ(Start(*chaos), row.result);
    EXPECT_EQ(chaos->GetUsedAreas(), row.used);
    EXPECT_EQ(chaos->IsActive(), row.result == 2);
    if (row.result == 2) {
      // With several areas the current one is the last used: 3 for the row with all three.
      EXPECT_EQ(chaos->GetCurrentArea(), row.used.back());
      EXPECT_EQ(Observers(EFPObserverSnowChaos::kType), static_cast<int>(row.used.size())) << "one for each area";
    }
  }
}

TEST_F(SnowChaosAreas, AMissingTemplateInTheSecondAreaStartsNothingAndChangesNothing) {
  AddArea(1);
  AddArea(2, false);  // no person template
  // Stands in area 1, which is complete. If that area were set up before area 2 was checked, this
  // person would already be gone.
  EPerson* walker = Person("walker", 3500, 2050);
  chaos = &Chaos(1, 2, 100, 2);
  chaos->Init();
  // Counted after Init and before Start, so any copy made and left behind by the refused run would
  // show.
  const size_t persons = scene->mPersons.GetCount();
  const size_t vehicles = scene->mVehicles.GetCount();
  const size_t objects = scene->mObjects.GetCount();
  EXPECT_EQ(Start(*chaos), 0);
  EXPECT_EQ(scene->FindGenericObject(walker->GetId()), walker) << "area 1 was not cleared";
  EXPECT_EQ(scene->mPersons.GetCount(), persons);
  EXPECT_EQ(scene->mVehicles.GetCount(), vehicles);
  EXPECT_EQ(scene->mObjects.GetCount(), objects);
  EXPECT_TRUE(chaos->GetAreaCopies().empty());
  EXPECT_FALSE(controller->HasObserverOfType(EFPObserverSnowChaos::kType));
  EXPECT_FALSE(chaos->IsActive());

  // A heap template already shown refuses the area as well.
  Rebuild();
  AddArea(1);
  chaos = &Chaos(1, 2, 100, 1);
  chaos->Init();
  // Templates must be hidden when a run starts. One that is already visible means the area is not
  // in its prepared state, so it is refused like one with a template missing.
  scene->FindGenericObject(chaos->GetAreaTemplates().at(1).heaps.front())->Show();
  EXPECT_EQ(Start(*chaos), 0);
  EXPECT_TRUE(chaos->GetAreaCopies().empty());
}

TEST_F(SnowChaosAreas, TheSetUpClearsTheZoneAndShowsTaggedCopiesOfTheTemplates) {
  AddArea(1);
  EPerson* walker = Person("walker", 3500, 2050);
  EVehicle* parked = Car("parked", 3400, 2050);
  EPerson* unit = Person("firefighter", 3450, 2000, PRT_SQUAD);
  // The ids are taken now because the set-up removes two of the three, after which their pointers
  // must not be touched.
  const int32_t walkerId = walker->GetId(), parkedId = parked->GetId(), unitId = unit->GetId();
  chaos = &Chaos(2, 2, 0, 1);
  chaos->Init();
  ASSERT_EQ(Start(*chaos), 2);
  EXPECT_EQ(scene->FindGenericObject(walkerId), nullptr);
  EXPECT_EQ(scene->FindGenericObject(parkedId), nullptr);
  EXPECT_NE(scene->FindGenericObject(unitId), nullptr) << "a player's unit is never taken away";
  const EFPSnowChaos::Area& copies = chaos->GetAreaCopies().at(1);
  ASSERT_EQ(copies.wrecks.size(), 1u);
  ASSERT_EQ(copies.persons.size(), 2u);
  ASSERT_EQ(copies.heaps.size(), 2u);
  const EGenericObject* car = scene->FindGenericObject(copies.wrecks.front());
  EXPECT_FALSE(car->IsHidden());
  EXPECT_EQ(car->mEventType, chaos->GetEventId());
  EXPECT_FLOAT_EQ(static_cast<const EVehicle*>(car)->GetEnergy(), 0.0f) << "broken down, so that it can be towed";
  for (const int32_t id : copies.persons) {
    const EPerson* person = fpevents::FindPersonById(id);
    EXPECT_FALSE(person->IsHidden());
    EXPECT_GT(person->GetInjuryState(), 0);
    EXPECT_FLOAT_EQ(person->mHealth, 250.0f);
    EXPECT_EQ(person->mEventType, chaos->GetEventId());
  }
  const auto& templates = chaos->GetAreaTemplates().at(1);
  // Copy i is compared with template i, so the copies have to keep the templates' order. A hidden
  // template's place on the map is read from mHiddenPosition.
  for (size_t i = 0; i < 2; ++i) {
    const EGenericObject* heap = scene->FindGenericObject(copies.heaps[i]);
    // The changed name keeps a copy apart from the templates called "HeapSC".
    EXPECT_EQ(heap->GetName(), BLString("HeapSCcopy"));
    EXPECT_FALSE(heap->IsHidden());
    EXPECT_FALSE(EGenericObject::IsObjectHidden(*heap));
    EXPECT_TRUE(heap->GetFlags() & OF_BULLDOZABLE);
    EXPECT_NEAR(heap->mPosition.x, scene->FindGenericObject(templates.heaps[i])->mHiddenPosition.x, 0.5f);
  }
  // The wreck's attachments are not copied: the templates themselves are shown. The persons'
  // templates stay hidden, since copies stand in for them.
  for (const int32_t id : templates.wreckAttachments) EXPECT_FALSE(scene->FindGenericObject(id)->IsHidden());
  for (const int32_t id : templates.persons) EXPECT_TRUE(scene->FindGenericObject(id)->IsHidden()) << "templates stay";
  EXPECT_NEAR(lastPlace.x, 3500.0f, 1.0f);
}

TEST_F(SnowChaosAreas, InjuredCountsLieBelowTheMaximumAndTheWreckRollIsBelowThePercentage) {
  std::set<int> counts;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Rebuild();
    AddArea(1);
    chaos = &Chaos(1, 3, 0, 1);
    chaos->Init();
    BLSeedRand15(seed);
    ASSERT_EQ(Start(*chaos), 2);
    counts.insert(CopiesIn(1));
  }
  // The set collects the counts of all seeds, so it shows both that one and two occur and that the
  // maximum of three does not.
  EXPECT_EQ(counts, (std::set<int>{1, 2})) << "one or two, never three";

  // The two ends of the range need no statistics: no roll lies below 0, and with 100 every roll
  // does, so the 40 seeds must give 0 or 40 burning cars.
  for (const int32_t percentage : {0, 100}) {
    SCOPED_TRACE(percentage);
    int destroyed = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      Rebuild();
      AddArea(1);
      chaos = &Chaos(1, 2, percentage, 1);
      chaos->Init();
      BLSeedRand15(seed);
      ASSERT_EQ(Start(*chaos), 2);
      const auto* car = dynamic_cast<const EVehicle*>(scene->FindGenericObject(chaos->GetAreaCopies().at(1).wrecks.front()));
      if (car->IsShowingFire()) ++destroyed;
    }
    EXPECT_EQ(destroyed, percentage == 0 ? 0 : 40);
  }
}

TEST_F(SnowChaosAreas, ClearingOneHeapRemovesItsWholeGroupAndStartsTheGroupsEffects) {
  AddArea(1);
  AddArea(2);
  chaos = &Chaos(1, 2, 0, 2);
  chaos->Init();
  ASSERT_EQ(Start(*chaos), 2);
  // These are lists of ids, not of objects. They can still be walked after the heaps have gone,
  // and a null from the scene shows that an id's object was removed.
  const auto& first = chaos->GetAreaCopies().at(1).heaps;
  const auto& second = chaos->GetAreaCopies().at(2).heaps;
  EGenericObject* particle = scene->FindGenericObject(chaos->GetAreaTemplates().at(1).particles.front());
  EGenericObject* crate = Object("crate", 100, 100);
  auto* loader = Car("loader", 3000, 2000);
  ASSERT_TRUE(particle->IsHidden());
  // An ordinary object and nothing of a group: the loader treats it itself.
  controller->OnBulldozed(loader, crate);
  EXPECT_TRUE(controller->IsBulldozeAllowed(loader, crate));
  EXPECT_TRUE(particle->IsHidden());
  // Clearing begins at a heap of area 1: only area 1's particles appear.
  controller->OnBulldozed(loader, scene->FindGenericObject(first.back()));
  EXPECT_FALSE(particle->IsHidden());
  EXPECT_TRUE(scene->FindGenericObject(chaos->GetAreaTemplates().at(2).particles.front())->IsHidden());
  // The question itself clears the group. The answer is no because the observer has removed the
  // heaps, the asked one included, and nothing is left for the loader to do. OnBulldozed before it
  // has only started the effects.
  EXPECT_FALSE(controller->IsBulldozeAllowed(loader, scene->FindGenericObject(first.back())));
  for (const int32_t id : first) EXPECT_EQ(scene->FindGenericObject(id), nullptr) << "the whole group at once";
  for (const int32_t id : second) EXPECT_NE(scene->FindGenericObject(id), nullptr) << "another group stays";
  EXPECT_FALSE(chaos->AllHeapsGone());
  // Called for its effect, the removal of the second group; the answer is of no interest here.
  controller->IsBulldozeAllowed(loader, scene->FindGenericObject(second.front()));
  EXPECT_TRUE(chaos->AllHeapsGone());
}

TEST_F(SnowChaosAreas, TheRunIsSolvedOnlyWhenEverythingIsClearedAndLostWithMarkersAtADeath) {
  AddArea(1);
  chaos = &Chaos(2, 2, 0, 1);
  chaos->Init();
  ASSERT_EQ(Start(*chaos), 2);
  controller->OnEventTriggered(chaos, lastPlace, nullptr);
  // A copy and not a reference, because the ids are still needed while the run goes on and ends,
  // whatever the kind does with its own lists.
  const EFPSnowChaos::Area copies = chaos->GetAreaCopies().at(1);
  chaos->Update();
  EXPECT_TRUE(chaos->IsActive());
  // The persons, the heaps and the car are taken away in turn with an update after each, so each
  // remaining kind of object is seen to hold the run open by itself.
  for (const int32_t id : copies.persons) scene->RemoveActor(scene->FindGenericObject(id));
  chaos->Update();
  EXPECT_TRUE(chaos->IsActive()) << "heaps and the car still there";
  for (const int32_t id : copies.heaps) scene->RemoveActor(scene->FindGenericObject(id));
  chaos->Update();
  EXPECT_TRUE(chaos->IsActive()) << "a tagged car still on the map";
  scene->RemoveActor(scene->FindGenericObject(copies.wrecks.front()));
  chaos->Update();
  EXPECT_FALSE(chaos->IsActive());
  EXPECT_TRUE(controller->GetLastEnd(*chaos).success);
  EXPECT_EQ(chaos->GetCurrentArea(), -1);
  // The car was taken away before the end, so there is no wreck left to mark.
  EXPECT_EQ(Markers(EDestructionMarkerDeleteWreck::kType), 0);

  Rebuild();
  AddArea(1);
  chaos = &Chaos(2, 2, 0, 1);
  chaos->Init();
  ASSERT_EQ(Start(*chaos), 2);
  controller->OnEventTriggered(chaos, lastPlace, nullptr);
  // One of the two injured dies while everything else is still standing, so the loss does not wait
  // for the rest to be cleared.
  fpevents::FindPersonById(chaos->GetAreaCopies().at(1).persons.front())->mInjuryState = 3;
  chaos->Update();
  EXPECT_FALSE(chaos->IsActive());
  EXPECT_FALSE(controller->GetLastEnd(*chaos).success);
  // One marker for the area's single car and one for the single dead person; the other injured
  // person gets none of that type.
  EXPECT_EQ(Markers(EDestructionMarkerDeleteWreck::kType), 1);
  EXPECT_EQ(Markers(EDestructionMarkerKilledPerson::kType), 1);
}

TEST_F(SnowChaosAreas, TheRecordKeepsTheAreasButNotTheCopiesAndTheObserverReadsBackItsBytes) {
  AddArea(1);
  // The numbers 1 and 3 leave a gap, so the number of areas, 2, and the current area, 3, cannot be
  // confused: the latter is the area's number and not its place in the list.
  AddArea(3);
  chaos = &Chaos(1, 3, 0, -1);
  chaos->Init();
  ASSERT_EQ(Start(*chaos), 2);
  ASSERT_TRUE(Save(*chaos, File("chaos.rec")));
  EFPSnowChaos loaded;
  ASSERT_TRUE(Load(loaded, File("chaos.rec")));
  EXPECT_EQ(loaded.GetAreasFound(), 2);
  EXPECT_EQ(loaded.GetNumOfAreas(), 2) << "-1 became every area found";
  EXPECT_EQ(loaded.GetCurrentArea(), 3);
  EXPECT_EQ(loaded.GetMaxCountInjured(), 3);
  ASSERT_EQ(loaded.GetAreaTemplates().size(), 2u);
  for (const auto& [number, area] : chaos->GetAreaTemplates()) {
    const EFPSnowChaos::Area& back = loaded.GetAreaTemplates().at(number);
    EXPECT_EQ(back.zoneId, area.zoneId);
    EXPECT_EQ(back.wrecks, area.wrecks);
    EXPECT_EQ(back.wreckAttachments, area.wreckAttachments);
    EXPECT_EQ(back.particles, area.particles);
    EXPECT_EQ(back.persons, area.persons);
    EXPECT_EQ(back.heaps, area.heaps);
  }
  // The run had copies when it was saved, so an empty map here means the record leaves them out.
  EXPECT_TRUE(loaded.GetAreaCopies().empty());
  ASSERT_TRUE(Save(loaded, File("again.rec")));
  EXPECT_EQ(Bytes(File("again.rec")), Bytes(File("chaos.rec")));

  auto* observer = dynamic_cast<EFPObserverSnowChaos*>(controller->GetObservers().FindByType(EFPObserverSnowChaos::kType));
  ASSERT_NE(observer, nullptr);
  ASSERT_TRUE(Save(*observer, File("observer.rec")));
  // Made through the creator used for loading, so this also shows that the type number leads to
  // the right class, which the casts below depend on.
  std::unique_ptr<EFreeplayObserver> made(CreateFreeplayObserverForLoad(EFPObserverSnowChaos::kType));
  ASSERT_NE(made, nullptr) << "type 44 is in the load-creator table";
  ASSERT_TRUE(Load(*made, File("observer.rec")));
  EXPECT_EQ(static_cast<EFPObserverSnowChaos&>(*made).GetSnowObjects(), observer->GetSnowObjects());
  EXPECT_EQ(static_cast<EFPObserverSnowChaos&>(*made).GetEffectObjects(), observer->GetEffectObjects());
  ASSERT_TRUE(Save(*made, File("observer2.rec")));
  EXPECT_EQ(Bytes(File("observer2.rec")), Bytes(File("observer.rec")));
  // A single missing byte at the end must be enough for the load to fail, even though everything
  // before it is complete.
  std::filesystem::resize_file(File("observer.rec"), std::filesystem::file_size(File("observer.rec")) - 1);
  std::unique_ptr<EFreeplayObserver> cut(CreateFreeplayObserverForLoad(EFPObserverSnowChaos::kType));
  EXPECT_FALSE(Load(*cut, File("observer.rec")));
}

TEST_F(SnowEvents, TheMultiplayerSnowstormHasItsOwnTextAndPoints) {
  EFPSnowChaos& single = Chaos(1, 2, 0, 1);
  EFPSnowChaos& multi = Chaos(1, 2, 0, 1, "EFPSnowStormMP");
  EXPECT_NE(dynamic_cast<EFPSnowStormMP*>(&multi), nullptr);
  EXPECT_EQ(single.GetTextId(), BLWString(u"ID_FREEPLAY_EVENT_SNOWCHAOS"));
  EXPECT_EQ(multi.GetTextId(), BLWString(u"ID_MP_EVENT_SNOWSTORM"));
  EXPECT_EQ(multi.GetTypeName(), BLWString(u"EFPSnowStormMP"));
  // This is a copy; the scores count for the kinds only once it is handed back with SetSettings.
  // The two values differ so that a kind reading the other's score would be noticed.
  FreeplaySettings settings = controller->GetSettings();
  settings.scores[fpparams::kScoreSnowChaos] = 7;
  settings.scores[fpparams::kScoreSnowStormMP] = 11;
  controller->SetSettings(settings);
  EXPECT_EQ(single.GetPoints(), 7);
  EXPECT_EQ(multi.GetPoints(), 11);
  // The kind held 1, 2, 0 and 250 for the counts, the percentage and the health. The failed load
  // replaces them with defaults, 2, 2, 30 and 100, where the missing persons' kind sets none for
  // its counts.
  EXPECT_FALSE(single.LoadParameters(Parse(u"<e>" + std::u16string(kSnowCommonKeys) + u"</e>"), true))
      << "the five keys are mandatory";
  EXPECT_EQ(single.GetMinCountInjured(), 2);
  EXPECT_EQ(single.GetMaxCountInjured(), 2);
  EXPECT_EQ(single.GetPercentageCarBurn(), 30);
  EXPECT_EQ(single.GetHealthInjured(), 100);
  EXPECT_EQ(single.GetNumOfAreas(), 1);
}

}  // namespace
