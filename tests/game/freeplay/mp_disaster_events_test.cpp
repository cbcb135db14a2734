// The disasters of the multiplayer maps on scenes built in code under the freeplay controller:
// the forest fire's marked groups, its spreading, the injured persons it shows, its verdicts,
// keys and record; the avalanches' records from their zones and templates, the passage open
// until the avalanche, the view and tag rules of the choice, what an avalanche does, the ends
// with their destruction markers and the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/mp_disaster_events.h"
#include "game/freeplay/freeplay.h"
#include "game/missions/game_camera.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/material.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/scene/session_kind.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Every position is in the event area.
class MpDisController final : public EFreeplay {
 public:
  bool IsInEventArea(const eng::Vec4& position) const override {
    (void)position;
    return true;
  }
};

// No terrain areas anywhere.
class MpDisNoAreas final : public FreeplayTerrainAreas {
 public:
  bool IsInAreaOutline(const eng::Vec3& point) const override {
    (void)point;
    return false;
  }
  bool IsInArea(const eng::Vec3& point) const override {
    (void)point;
    return false;
  }
};

// The screen shows the world's x 0 … 1024 and y 0 … 768 (a top view).
class MpDisTopView final : public SceneApplication {
 public:
  // World x and y become screen x and y unchanged and z is ignored, so coordinates alone decide
  // what is in view. A zone at (512, 384) is in the middle of the screen, while one at (3000,
  // 3000) projects far outside it.
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = world.x;
    y = world.y;
    return true;
  }
};

// The zones whose terrain class the route finder was told of.
class MpDisRoutes final : public SceneRouteFinder {
 public:
  // A null actor is noted as -1, so such a call would show up in the list instead of crashing the
  // test.
  void UpdateTerrainClass(Actor* actor) override { updated.push_back(actor != nullptr ? actor->GetId() : -1); }
  // Ids in call order, repeats included. SetUp() does not clear it, so a test that loops over
  // scenes would still find the ids of earlier passes here.
  std::vector<int32_t> updated;
};

// One prepared avalanche: its zone (a square), its passage, snow objects, an effect and persons.
struct MpDisAvalanche {
  // These are plain pointers to actors added to the scene. They must not be followed once
  // TearDown() has dropped the scene or the actor has been removed.
  VirtualObject* zone = nullptr;
  VirtualObject* block = nullptr;
  std::vector<EGenericObject*> snow;
  EGenericObject* effect = nullptr;
  std::vector<EPerson*> persons;
};

// Several tests play a number of scenes in one body: each pass calls TearDown() and then SetUp()
// by hand, and the framework's own final TearDown() ends the last one. SetUp() must therefore
// rebuild whatever TearDown() drops, and anything a test adds, such as materials, has to be added
// again after it.
class MpDisasterEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    VirtualObject::RegisterClass();
    folder = testsupport::MakeTempFolder("zun-fpmpdis");
    device = std::make_unique<FSDeviceLocal>();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the registry loads it. The two classes are the two states of an avalanche's passage:
    // open to cars and civilians, or closed to both.
    std::ofstream(folder / "terrain.xml")
        << "<terrains><terrain name=\"Freely accessible\"><car value=\"1\"/><civilian value=\"1\"/></terrain>"
           "<terrain name=\"Snow wall\"><car value=\"0\"/><civilian value=\"0\"/></terrain></terrains>";
    terrains = TerrainClassRegistry::Create();
    ASSERT_TRUE(terrains->Load(BLString((folder / "terrain.xml").string().c_str()).ToWide().GetText()));
    ESoundSystem::Create()->Reset();
    SetFreeplayTerrainAreas(&noAreas);
    SetSceneRouteFinder(&routes);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // Constructing the controller is enough to make it the running one, which the next line
    // checks. Events are added to it later through Make().
    controller = new MpDisController();
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The placement area: -5000 … 5000 on both axes.
    for (const eng::Vec3& p : {eng::Vec3{-6000, -6000, 0}, eng::Vec3{6000, -6000, 0}, eng::Vec3{6000, 6000, 0},
                               eng::Vec3{-6000, 6000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    // Markers() counts what the ends of events put into this queue, so it has to take markers
    // before a test starts an event.
    controller->GetDestructionMarkers().SetAccepting(true);
    // Avalanche() gives this prototype to its effect object, which the event then lists under
    // particles and not among the snow objects.
    particlePrototype.mIsParticle = true;
    // With a fixed seed the events' random choices repeat from run to run, and every pass of a
    // looping test starts from the same point of the sequence.
    BLSeedRand15(5);
  }
  // The screen view goes first, because a test may have installed a local object that no longer
  // exists by now. The game and then the scene are dropped while the route finder and the terrain
  // areas are still installed, and those pointers are cleared afterwards.
  void TearDown() override {
    SetSceneApplication(nullptr);
    game.reset();
    scene.reset();
    SetSceneRouteFinder(nullptr);
    SetFreeplayTerrainAreas(nullptr);
    ESoundSystem::Destroy();
    TerrainClassRegistry::Destroy();
    testsupport::RemoveTree(folder);
    device.reset();
    documents.clear();
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // The returned element belongs to its document, so the document is kept in the fixture until
  // TearDown(). Holding documents by pointer means that a growing vector does not move them and
  // earlier references stay good. The text needs a root element, since the result is dereferenced
  // without a check.
  const BLXmlElement& Parse(const char16_t* text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text);
    return *documents.back()->FirstChildElement();
  }
  // The fixture writes no materials.xml, as the tests need just the name to be listed in the
  // scene. Add the materials before making a forest fire, whose list of tree materials is built
  // from them.
  void AddMaterial(const char* name) {
    const std::string url = (folder / "materials.xml").string();
    scene->mMaterials.AddMaterial(name, BLString(url.c_str()).ToWide().GetText());
  }
  // The object leaves the grid before its box changes and returns afterwards, so the grid does not
  // hold it under old bounds. With the default half of 20, an object at (100, 0) covers x 80 to
  // 120 and y -20 to 20.
  void Grid(EGenericObject* object, float half = 20.0f) {
    const eng::Vec3 p = object->mPosition;
    scene->mGrid.RemoveObject(object, true);
    object->SetBox({p.x - half, p.y - half, p.z}, {p.x + half, p.y + half, p.z + 40.0f});
    scene->mGrid.AddObject(object);
  }
  // A plain object with one fire object of the material (none for null).
  EGenericObject* Object(const char* name, float x, float y, const char* material = nullptr,
                         const Prototype* prototype = nullptr) {
    auto* object = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
    object->SetName(BLString(name).ToWide());
    object->mPosition = {x, y, 0.0f};
    // The field is not const though the fixture passes const prototypes; the cast is there for the
    // assignment, and nothing here writes through it.
    object->mPrototype = const_cast<Prototype*>(prototype);
    Grid(object);
    // Without a material the object has no fire object, so a test must not take the front of its
    // mFireObjects. With one, the link is set both ways: the fire knows its owner and the owner
    // lists the fire.
    if (material != nullptr) {
      auto* fire = new EFireObject(eng::Vec4{x, y, 20.0f, 1.0f}, 20.0f, 60.0f, material);
      scene->AddActor(fire, true);
      fire->mOwner = object;
      object->mFireObjects.push_back(fire);
    }
    return object;
  }
  // The name ties the person to a forest group or to the avalanche templates. The box is half as
  // wide as an object's, 10 to each side.
  EPerson* Person(const char* name, float x, float y) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetName(BLString(name).ToWide());
    person->mPosition = {x, y, 0.0f};
    Grid(person, 10.0f);
    return person;
  }
  // The square reaches `half` to each side, so a zone at x 3000 with a half of 150 spans 2850 to
  // 3150. The polygon and the terrain class are set before Refresh(), and null leaves the zone
  // without a class of its own.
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
  // Avalanche `number` around (x, y): a zone of 300 square, its passage of the class "Snow wall",
  // two snow objects, an effect and `persons` hidden persons.
  MpDisAvalanche Avalanche(int number, float x, float y, int persons) {
    // Only the two zones carry the number; snow, effect and persons belong to an avalanche by
    // lying inside its zone. The mixed case of the names checks that they are matched without
    // regard to case. Persons stand 50 apart from x - 120, so six fit: the sixth is at x + 130,
    // while a seventh at x + 180 would lie outside the zone's 150.
    MpDisAvalanche made;
    const std::string n = std::to_string(number);
    made.zone = Zone(("aval_virtual" + n).c_str(), x, y, 150.0f, nullptr);
    made.block = Zone(("Aval_Block" + n).c_str(), x, y, 50.0f, "Snow wall");
    made.snow = {Object("aval_obj", x - 100, y), Object("AVAL_OBJ", x + 100, y)};
    made.effect = Object("aval_particle", x, y + 100, nullptr, &particlePrototype);
    for (int k = 0; k < persons; ++k) made.persons.push_back(Person("aval", x - 120 + 50 * k, y - 100));
    return made;
  }
  // Makes the kind by its type name, as the game's roster does, and registers it with the
  // controller, which the tests later ask for the event's last end. The caller gets a reference
  // and must not delete the event.
  template <class Kind>
  Kind& Make(const char* typeName) {
    auto* kind = dynamic_cast<Kind*>(fpevents::MakeBuiltKind(typeName).release());
    EXPECT_NE(kind, nullptr) << typeName;
    controller->AddEvent(kind);
    return *kind;
  }
  // Place the group's objects, persons and materials before this call: the event collects them
  // while it is set up, and what is added later is not in its lists.
  EFPForestFireMP& Forest(const char16_t* keys) {
    auto& forest = Make<EFPForestFireMP>("EFPForestFireMP");
    forest.Init();
    EXPECT_TRUE(forest.LoadParameters(Parse(keys), true));
    return forest;
  }
  // `perRun` is how many avalanches one trigger should bring down, with -1 standing for all of
  // them. As with Forest(), the zones and their contents must already be in the scene.
  EFPAvalancheMP& Avalanches(int32_t perRun) {
    auto& avalanche = Make<EFPAvalancheMP>("EFPAvalancheMP");
    avalanche.Init();
    const std::u16string keys = std::u16string(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/>"
                                               u"<Worth value=\"60\"/><NumOfAvalanches value=\"") +
                                BLString(std::to_string(perRun).c_str()).ToWide().GetText() + u"\"/></e>";
    EXPECT_TRUE(avalanche.LoadParameters(Parse(keys.c_str()), true));
    return avalanche;
  }
  // Forces a recount and carries it out at once. Tests call it after lighting or putting out a
  // fire and before Update(), so that the event judges the present state of the fires.
  void Statistics() {
    controller->ForceStatistics();
    controller->UpdateStatistics();
  }
  int Markers(int32_t type) const {
    int count = 0;
    const EDestructionMarkerQueue& markers = controller->GetDestructionMarkers();
    for (int i = 0; i < markers.GetCount(); ++i) count += markers.Get(i)->GetType() == type ? 1 : 0;
    return count;
  }
  // A person counts as shown only if neither hidden state applies, because IsHidden() and the
  // OF_HIDDEN flag are separate: a buried person carries the flag to stay unseen until found.
  int TaggedPersons(int32_t tag, bool shownOnly) const {
    int count = 0;
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      const auto* person = static_cast<const EGenericObject*>(node->mValue);
      if (person->mEventType == tag && (!shownOnly || (!person->IsHidden() && !person->HasFlag(OF_HIDDEN)))) ++count;
    }
    return count;
  }
  static BLString ClassOf(const VirtualObject& zone) { return zone.GetTerrainClass().GetName(); }
  std::string File(const char* name) const { return (folder / name).string(); }
  // The version is set before the record is written, as Load() sets the same one before reading.
  // Close() stands first in the last condition so that the file is closed even when writing
  // failed.
  static bool Save(EFreeplayEvent& event, const std::string& file) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    out.SetVersion(fpevents::kKindRecordsVersion);
    const bool saved = event.SerializeTo(out) && !out.HasFailed();
    return out.Close() && saved;
  }
  static bool Load(EFreeplayEvent& event, const std::string& file) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(fpevents::kKindRecordsVersion);
    return event.SerializeFrom(in);
  }

  // The range is in metres and becomes 8 * 50 = 400 world units. The five injured persons are more
  // than the tests' groups have.
  static constexpr const char16_t* kForestKeys =
      u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"60\"/>"
      u"<NumPersonsInjuredOnStart value=\"5\"/><BurnRange value=\"8\"/><MapType value=\"1\"/></e>";

  // Objects keep a pointer to this prototype, so it is a member that outlives the scene built in a
  // test.
  Prototype particlePrototype{AK_OBJECT, "snowfall"};
  testsupport::RecordingConsole console;
  // The host and the two seams below are installed by address, so they live in the fixture and
  // TearDown() uninstalls them.
  fptest::SteppedHost host;
  MpDisNoAreas noAreas;
  MpDisRoutes routes;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  // Set anew by each SetUp(); like `terrains`, it is not to be used between TearDown() and the
  // next SetUp().
  MpDisController* controller = nullptr;
  TerrainClassRegistry* terrains = nullptr;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// Forest fire

TEST_F(MpDisasterEvents, TheForestFireBurnsItsGroupAndTreesInRangeAndShowsExactlyTheGroupsPersons) {
  for (const char* name : {"treeLarge", "forest"}) AddMaterial(name);
  // (NumPersonsInjuredOnStart, persons shown): any value of 1 or more shows all of the group.
  const std::pair<int, int> cases[] = {{5, 3}, {1, 3}, {0, 0}};
  for (const auto& [wanted, shown] : cases) {
    SCOPED_TRACE(wanted);
    TearDown();
    SetUp();
    // The SetUp() just above made a new scene, which knows no materials yet.
    for (const char* name : {"treeLarge", "forest"}) AddMaterial(name);
    EGenericObject* group = Object("MP_ForestFire3", -3000, 2000, "Standard");
    // Measured from the group at (-3000, 2000), this tree is 350 units away, the shed 200 and the
    // far tree 500, against a range of 400. The shed is nearer than the tree, so only its material
    // can keep it from burning. The group itself is of a material that is no tree's and burns
    // because of its name.
    EGenericObject* inRange = Object("tree", -3000, 2350, "treeLarge");
    EGenericObject* shed = Object("shed", -2800, 2000, "Standard");
    EGenericObject* farTree = Object("tree", -3000, 2500, "forest");
    Object("mp_forestfire7", 3000, -3000, "forest");
    std::vector<EPerson*> own = {Person("mp_forestfire3", -3100, 1900), Person("mp_forestfire3", -2900, 1900),
                                 Person("mp_forestfire3", -3000, 1800)};
    EPerson* other = Person("mp_forestfire7", 3000, -3100);
    auto& forest = Make<EFPForestFireMP>("EFPForestFireMP");
    forest.Init();
    ASSERT_TRUE(forest.LoadParameters(
        Parse((std::u16string(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"60\"/>"
                              u"<BurnRange value=\"8\"/><MapType value=\"1\"/><NumPersonsInjuredOnStart value=\"") +
               BLString(std::to_string(wanted).c_str()).ToWide().GetText() + u"\"/></e>")
                  .c_str()),
        true));
    // Two groups give two objects, and three persons plus one give four. The loose trees and the
    // shed are in neither list.
    EXPECT_EQ(forest.GetForestObjects().size(), 2u);
    EXPECT_EQ(forest.GetForestPersons().size(), 4u);
    EXPECT_EQ(forest.GetForestMaterials(), (std::vector<BLString>{"treeLarge", "forest"}));
    for (EPerson* person : own) EXPECT_TRUE(person->HasFlag(OF_HIDDEN) && person->IsHidden());
    // The second group stands outside the placement area's reach: burnt down.
    scene->FindGenericObject(forest.GetForestObjects()[1].first)->mObjectState = 4;
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* at = nullptr;
    // The result 2 means that the event started. The object of group 7 was put into state 4 above,
    // which leaves group 3 as the one to burn, so the place checked below does not hang on a
    // random choice.
    ASSERT_EQ(forest.Trigger(place, at, false), 2);
    // Read after Trigger(), which assigns the number; before that it is -1.
    const int32_t number = forest.GetEventId();
    EXPECT_FLOAT_EQ(place.x, -3000.0f);
    for (EGenericObject* burning : {group, inRange}) {
      const auto& fire = *static_cast<EFireObject*>(burning->mFireObjects.front());
      EXPECT_TRUE(fire.IsBurning());
      EXPECT_EQ(fire.mEventId, number);
    }
    EXPECT_FALSE(shed->IsBurning()) << "no tree material";
    EXPECT_FALSE(farTree->IsBurning()) << "beyond 8 m = 400 units";
    EXPECT_EQ(TaggedPersons(number, true), shown);
    // Goes through the scene by event number, not through `own`, so a wrongly tagged person
    // elsewhere would be noticed. Group 3 stands at negative x and group 7 at x 3000, which makes
    // the sign of x tell them apart. With no injured wanted the loop finds nobody to check.
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      const auto* person = static_cast<const EPerson*>(node->mValue);
      if (person->mEventType != number) continue;
      EXPECT_GT(person->GetInjuryState(), 0);
      EXPECT_LT(person->mPosition.x, 0.0f) << "at the burning group's persons";
    }
    EXPECT_TRUE(other->IsHidden());
    // -1 is the tag of a person who belongs to no event.
    EXPECT_EQ(other->mEventType, -1);
  }
}

TEST_F(MpDisasterEvents, TheForestFireIsSolvedOnlyWhenNothingBurnsNobodyIsHurtAndTheVerdictHoldsAndADeathFails) {
  AddMaterial("treeLarge");
  // The three ends share one scene and part after the first Update(): the trees outlast the fire,
  // they burn down, or the injured person dies.
  enum class End { kSurvives, kBurnsDown, kDies };
  for (End end : {End::kSurvives, End::kBurnsDown, End::kDies}) {
    SCOPED_TRACE(static_cast<int>(end));
    TearDown();
    SetUp();
    AddMaterial("treeLarge");
    EGenericObject* group = Object("mp_forestfire1", 0, 0, "treeLarge");
    Person("mp_forestfire1", 100, 0);
    auto& forest = Forest(kForestKeys);
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* at = nullptr;
    ASSERT_EQ(forest.Trigger(place, at, false), 2);
    const int32_t number = forest.GetEventId();
    // Looked up by event number and not by the pointer Person() returned, since what matters is
    // whom the event counts as its victim. The group has one person, so there is a single match.
    EPerson* injured = nullptr;
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node))
      if (static_cast<EPerson*>(node->mValue)->mEventType == number) injured = static_cast<EPerson*>(node->mValue);
    ASSERT_NE(injured, nullptr);
    Statistics();
    forest.Update();
    EXPECT_TRUE(forest.IsActive()) << "burning";
    if (end == End::kDies) {
      // Injury state 3 is death. It fails the event at the next Update() while the fire is still
      // burning, so the loss does not wait for the fire to end.
      injured->mInjuryState = 3;
      forest.Update();
      EXPECT_FALSE(forest.IsActive());
      EXPECT_FALSE(controller->GetLastEnd(forest).success);
      continue;
    }
    auto& fire = *static_cast<EFireObject*>(group->mFireObjects.front());
    fire.Extinguish();
    // The energy left in a fire that is out decides the verdict: 0.5 means the trees were saved, 0
    // that they burnt down.
    fire.mEnergy = end == End::kSurvives ? 0.5f : 0.0f;
    Statistics();
    forest.Update();
    // The injured person is still there, yet the event ends: a failed fire verdict does not wait
    // for the victims.
    if (end == End::kBurnsDown) {
      EXPECT_FALSE(forest.IsActive());
      EXPECT_FALSE(controller->GetLastEnd(forest).success) << "the fire verdict fails";
      continue;
    }
    EXPECT_TRUE(forest.IsActive()) << "the injured person still waits for help";
    // Stands for the victim being taken away. The fires have not changed, so the next Update()
    // needs no new statistics.
    scene->RemoveActor(injured);
    forest.Update();
    EXPECT_FALSE(forest.IsActive());
    EXPECT_TRUE(controller->GetLastEnd(forest).success);
  }
}

TEST_F(MpDisasterEvents, AForestGroupWhoseHiddenPersonIsGoneLightsNothingAndTheKeysAreInMetres) {
  AddMaterial("treeLarge");
  EGenericObject* group = Object("mp_forestfire2", 0, 0, "treeLarge");
  EGenericObject* tree = Object("tree", 100, 0, "treeLarge");
  EPerson* hidden = Person("mp_forestfire2", 100, 100);
  auto& forest = Forest(kForestKeys);
  // Removed after the event collected its lists, so the group still names a person who can no
  // longer be found. Five injured are wanted, so the group cannot be used, and Trigger() must find
  // that out before it lights anything or takes a number.
  scene->RemoveActor(hidden);
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  EXPECT_EQ(forest.Trigger(place, at, false), 0);
  EXPECT_FALSE(group->IsBurning());
  EXPECT_FALSE(tree->IsBurning());
  EXPECT_EQ(forest.GetEventId(), -1) << "no number taken";
  // Without injured persons wanted the group burns.
  EXPECT_FALSE(forest.LoadParameters(Parse(u"<e><NumPersonsInjuredOnStart value=\"0\"/></e>"), false))
      << "the other keys are missing";
  // The read reported failure for the missing keys but still took over the one it found, so from
  // here on the group needs no person.
  EXPECT_EQ(forest.GetNumPersonsInjuredOnStart(), 0);
  // The third argument marks a call over budget, which must change nothing. The same call within
  // the budget then succeeds, so the refusal came from that argument alone.
  EXPECT_EQ(forest.Trigger(place, at, true), 0) << "over budget";
  EXPECT_FALSE(group->IsBurning());
  EXPECT_EQ(forest.Trigger(place, at, false), 2);
  EXPECT_TRUE(group->IsBurning());

  // The keys: the reset default of 10 m and a read range are both world units; MapType 2 is the drill.
  EFPForestFireMP keys;
  // This event is in no controller and is used for its keys alone. The common keys are given and
  // its own are missing, so the read fails and the defaults checked below remain: 10 m as 500
  // units, and two injured persons.
  EXPECT_FALSE(keys.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/>"
                                         u"<Worth value=\"60\"/></e>"),
                                   true))
      << "its keys are mandatory";
  EXPECT_FLOAT_EQ(keys.GetBurnRange(), 500.0f);
  EXPECT_EQ(keys.GetNumPersonsInjuredOnStart(), 2);
  EXPECT_TRUE(keys.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"60\"/>"
                                        u"<NumPersonsInjuredOnStart value=\"3\"/><BurnRange value=\"4\"/>"
                                        u"<MapType value=\"2\"/></e>"),
                                  true));
  // 4 m * 50 = 200 world units.
  EXPECT_FLOAT_EQ(keys.GetBurnRange(), 200.0f);
  EXPECT_EQ(keys.GetMapType(), 2);
  EXPECT_EQ(keys.GetSupervisorStart(), BLWString(u"ID_SUPERV_EVENT_111"));
  EXPECT_EQ(keys.GetTextId(), BLWString(u"ID_MP_EVENT_FOREST_FIRE"));
}

// ---------------------------------------------------------------------------------------------
// Avalanche

TEST_F(MpDisasterEvents, TheAvalanchesAreCollectedByZoneAndThePassageIsOpenUntilTheAvalanche) {
  MpDisAvalanche first = Avalanche(1, 3000, 3000, 5);
  MpDisAvalanche second = Avalanche(2, -3000, 3000, 3);
  // Has the name of a snow object but lies in neither zone, so it must be neither collected nor
  // hidden.
  EGenericObject* stray = Object("aval_obj", 0, 0);
  auto& avalanche = Avalanches(1);
  ASSERT_EQ(avalanche.GetAvalancheCount(), 2);
  const auto& records = avalanche.GetAvalanches();
  // The records are keyed by the number in the zone's name.
  const EFPAvalancheMP::Avalanche& one = records.at(1);
  EXPECT_EQ(one.virtualZoneId, first.zone->GetId());
  EXPECT_EQ(one.blockZoneId, first.block->GetId());
  // The passage was switched to the open class during setup, so the record has to remember its
  // first class; the avalanche puts that one back when it comes down.
  EXPECT_EQ(one.blockTerrainClass, BLString("Snow wall"));
  EXPECT_EQ(one.objects.size(), 2u);
  EXPECT_EQ(one.particles, std::vector<int32_t>{first.effect->GetId()});
  EXPECT_EQ(one.persons.size(), 5u);
  EXPECT_EQ(records.at(2).persons.size(), 3u);
  EXPECT_FALSE(stray->IsHidden()) << "in no zone";
  for (EGenericObject* snow : first.snow) EXPECT_TRUE(snow->IsHidden());
  EXPECT_TRUE(first.effect->IsHidden());
  for (EPerson* person : second.persons) EXPECT_TRUE(person->IsHidden() && person->HasFlag(OF_HIDDEN));
  for (VirtualObject* block : {first.block, second.block}) {
    EXPECT_EQ(ClassOf(*block), BLString("Freely accessible")) << "walkable from the start";
    // Changing the class alone would leave the route finder with the old state, so it must have
    // been told of both passages. Other ids and repeats in the list do not matter.
    EXPECT_NE(std::find(routes.updated.begin(), routes.updated.end(), block->GetId()), routes.updated.end());
  }
  // A hidden person's placed position is kept in mHiddenPosition, and the search for the zone has
  // to use that one.
  EXPECT_EQ(avalanche.FindAvalancheOfObject(*first.persons[0]), 1) << "hidden: at its placed position";

  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  // The refused call comes first, while snow, passages and number are still untouched, so the
  // checks after it can show that it changed nothing.
  EXPECT_EQ(avalanche.Trigger(place, at, true), 0) << "over budget";
  EXPECT_TRUE(first.snow[0]->IsHidden() && second.snow[0]->IsHidden());
  EXPECT_EQ(ClassOf(*first.block), BLString("Freely accessible"));
  EXPECT_EQ(avalanche.GetEventId(), -1);
  ASSERT_EQ(avalanche.Trigger(place, at, false), 2);
  // Neither zone is in view, so either avalanche may be picked; the checks below follow the choice
  // instead of expecting a certain number.
  const int32_t set = avalanche.GetCurrentAvalanche();
  const MpDisAvalanche& down = set == 1 ? first : second;
  EXPECT_EQ(ClassOf(*down.block), BLString("Snow wall")) << "closed by the avalanche";
  EXPECT_EQ(ClassOf(*(set == 1 ? second : first).block), BLString("Freely accessible"));
  for (EGenericObject* snow : down.snow) EXPECT_FALSE(snow->IsHidden());
  EXPECT_FALSE(down.effect->IsHidden());
  EXPECT_FLOAT_EQ(place.x, set == 1 ? 3000.0f : -3000.0f);
  // The camera is checked only where the controller has one.
  if (GameCamera* camera = controller->GetCameraController()) {
    EXPECT_TRUE(camera->IsShaking());
    EXPECT_FLOAT_EQ(camera->GetShakeStrength(), 6.0f);
  }
}

TEST_F(MpDisasterEvents, AnAvalancheComesDownOnlyOutOfEverySightAndWhereNoOtherEventsTaggedOnesAre) {
  MpDisTopView view;
  // Where the local screen and another player's view lie, the tagged person, the wanted count,
  // and whether an avalanche comes down.
  struct Case {
    const char* what;
    float zoneX;        // the first avalanche's zone; the second always lies at (-3000, 3000)
    bool screen;        // the top view is installed
    bool playerNear;    // a multiplayer game with a player's view at the first zone
    bool taggedInside;  // another event's person stands in the first zone
    int32_t perRun;
    int32_t expected;  // 0 none, else the avalanche set off
  };
  // SetUp() seeds the random generator before each row, so the first row, in which both avalanches
  // are free, gives the same pick in each run. In the other rows with one wanted, the first is
  // blocked and the second must be taken.
  const Case cases[] = {
      {"both out of sight: the first", 3000.0f, true, false, false, 1, 1},
      {"the first on the screen: the second", 512.0f, true, false, false, 1, 2},
      {"the first near a player: the second", 3000.0f, false, true, false, 1, 2},
      {"the first holds a tagged person: the second", 3000.0f, false, false, true, 1, 2},
      {"all wanted, one on screen: none", 512.0f, true, false, false, -1, 0},
      {"all wanted, one near a player: none", 3000.0f, false, true, false, -1, 0},
      {"two wanted, both free", 3000.0f, true, false, false, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // The zone at x 512 gets y 384, the middle of the 1024 by 768 view; the one at x 3000 gets y
    // 3000 and is off the screen.
    MpDisAvalanche first = Avalanche(1, c.zoneX, c.zoneX == 512.0f ? 384.0f : 3000.0f, 4);
    Avalanche(2, -3000, 3000, 4);
    // Installed after the hand-called TearDown(), which clears it, so each row starts without a
    // screen.
    if (c.screen) SetSceneApplication(&view);
    if (c.playerNear) {
      game->SetSessionKindValue(session_kind::kHostMatch);
      game->GetPlayer(1)->SetActive(true);
      // The view point is 4200 units from the zone's centre along x, at 7200 against 3000, and
      // that still counts as near enough to see the avalanche.
      game->SetPlayerViewPosition(1, eng::Vec4{c.zoneX + 4200.0f, 3000.0f, 0.0f, 1.0f});
    }
    // Tag 77 stands for some other event. The person is at the zone's centre, as the row that uses
    // this has its zone at y 3000.
    if (c.taggedInside) Person("bystander", c.zoneX, 3000.0f)->mEventType = 77;
    auto& avalanche = Avalanches(c.perRun);
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* at = nullptr;
    const int32_t result = avalanche.Trigger(place, at, false);
    // When all are wanted, one blocked avalanche stops the whole run, so the free one must not
    // come down either.
    if (c.expected == 0) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(avalanche.GetTriggeredAvalanches().empty());
      EXPECT_TRUE(first.snow[0]->IsHidden()) << "nothing changed";
      continue;
    }
    ASSERT_EQ(result, 2);
    if (c.perRun == 2) {
      EXPECT_EQ(avalanche.GetTriggeredAvalanches(), (std::vector<int32_t>{1, 2}));
    } else {
      EXPECT_EQ(avalanche.GetTriggeredAvalanches(), std::vector<int32_t>{c.expected});
    }
  }
}

TEST_F(MpDisasterEvents, AnAvalancheClearsItsZoneAndBuriesFourDistinctPersonsOrAllItHas) {
  // Six templates are more than the four that get buried and three are fewer: min(6, 4) = 4 and
  // min(3, 4) = 3.
  for (int templates : {6, 3}) {
    SCOPED_TRACE(templates);
    TearDown();
    SetUp();
    MpDisAvalanche site = Avalanche(1, 3000, 3000, templates);
    // Inside the zone, which spans 2850 to 3150 on both axes, but not one of its templates.
    EPerson* walker = Person("walker", 3050, 3120);
    auto* car = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_VEHICLE), false));
    car->mPosition = {2950.0f, 2950.0f, 0.0f};
    Grid(car);
    // The ids are read now because Trigger() removes both actors, after which the pointers must
    // not be used.
    const int32_t walkerId = walker->GetId();
    const int32_t carId = car->GetId();
    // Has the same name as the person in the zone, so its survival shows that the place and not
    // the name decides.
    EPerson* outside = Person("walker", 0, 0);
    // Unusual values on the first template, set before the trigger, show whether a buried person
    // takes over the life and the drain of its template.
    site.persons[0]->mLife = 640.0f;
    site.persons[0]->mInjuredLifeDrain = 5.0f;
    auto& avalanche = Avalanches(1);
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* at = nullptr;
    ASSERT_EQ(avalanche.Trigger(place, at, false), 2);
    EXPECT_EQ(scene->FindGenericObject(walkerId), nullptr) << "persons in the zone are taken away";
    EXPECT_EQ(scene->FindGenericObject(carId), nullptr) << "vehicles too";
    EXPECT_NE(scene->FindGenericObject(outside->GetId()), nullptr);
    const std::vector<int32_t>& buried = avalanche.GetAvalanches().at(1).buried;
    ASSERT_EQ(buried.size(), static_cast<size_t>(std::min(templates, 4)));
    // Each buried person lies at its template's place, so as many different places as persons
    // means that no template was used twice.
    std::set<std::pair<float, float>> places;
    for (int32_t id : buried) {
      auto* person = dynamic_cast<EPerson*>(scene->FindGenericObject(id));
      ASSERT_NE(person, nullptr);
      EXPECT_EQ(person->mEventType, avalanche.GetEventId());
      EXPECT_GT(person->GetInjuryState(), 0);
      EXPECT_EQ(person->mInjuryReason, IR_ENERGY);
      EXPECT_TRUE(person->HasFlag(OF_HIDDEN)) << "buried: found by dogs";
      places.insert({person->mPosition.x, person->mPosition.y});
      // The templates stand 50 apart in x, so x alone identifies the first one. It is hidden,
      // hence mHiddenPosition. With six templates it may not be among the four chosen, so its
      // values are checked only if it is; with three, all are used.
      if (person->mPosition.x == site.persons[0]->mHiddenPosition.x) {
        EXPECT_FLOAT_EQ(person->mLife, 640.0f);
        EXPECT_FLOAT_EQ(person->mInjuredLifeDrain, 5.0f);
      }
    }
    EXPECT_EQ(places.size(), buried.size()) << "distinct templates";
    for (EPerson* person : site.persons) EXPECT_TRUE(person->IsHidden()) << "the templates stay";
  }
}

TEST_F(MpDisasterEvents, AMissingTemplateStopsTheRunBeforeAnyAvalancheComesDown) {
  MpDisAvalanche first = Avalanche(1, 3000, 3000, 4);
  MpDisAvalanche second = Avalanche(2, -3000, 3000, 4);
  auto& avalanche = Avalanches(-1);
  // Removed after collecting, so the second record still names an effect that no longer exists.
  // All avalanches are wanted, and Trigger() must look through both records before it starts the
  // first, or that one would be left half way down without an event.
  scene->RemoveActor(second.effect);
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  EXPECT_EQ(avalanche.Trigger(place, at, false), 0);
  for (EGenericObject* snow : first.snow) EXPECT_TRUE(snow->IsHidden()) << "the first stayed up";
  EXPECT_EQ(ClassOf(*first.block), BLString("Freely accessible"));
  EXPECT_TRUE(avalanche.GetAvalanches().at(1).buried.empty());
  EXPECT_TRUE(avalanche.GetTriggeredAvalanches().empty());
  EXPECT_EQ(avalanche.GetEventId(), -1);
  EXPECT_FALSE(avalanche.IsActive());
}

TEST_F(MpDisasterEvents, TheAvalanchesEndLeavesMarkersForItsSnowAndPassageAndOnALossForItsDead) {
  for (bool lost : {false, true}) {
    SCOPED_TRACE(lost);
    TearDown();
    SetUp();
    Avalanche(1, 3000, 3000, 4);
    auto& avalanche = Avalanches(1);
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* at = nullptr;
    ASSERT_EQ(avalanche.Trigger(place, at, false), 2);
    // A copy, not a reference: the end of the event empties the record's own list, and the ids are
    // still needed to count and to remove the persons.
    const std::vector<int32_t> buried = avalanche.GetAvalanches().at(1).buried;
    ASSERT_EQ(buried.size(), 4u);
    avalanche.Update();
    EXPECT_TRUE(avalanche.IsActive()) << "buried and hurt";
    if (lost) {
      // One death among the four is enough to lose the event, and it later leaves exactly one
      // marker for a killed person.
      fpevents::FindPersonById(buried[1])->mInjuryState = 3;
    } else {
      for (int32_t id : buried) scene->RemoveActor(scene->FindGenericObject(id));
    }
    avalanche.Update();
    EXPECT_FALSE(avalanche.IsActive());
    EXPECT_EQ(controller->GetLastEnd(avalanche).success, !lost);
    // The two snow objects are the ones hidden again through markers; the effect adds none of this
    // type.
    EXPECT_EQ(Markers(EDestructionMarkerHideObject::kType), 2) << "the snow objects";
    EXPECT_EQ(Markers(EDestructionMarkerFreeArea::kType), 1) << "the passage";
    EXPECT_EQ(Markers(EDestructionMarkerKilledPerson::kType), lost ? 1 : 0);
    // The end also clears the state of the run: the set-off list, the buried persons and the
    // current number.
    EXPECT_TRUE(avalanche.GetTriggeredAvalanches().empty());
    EXPECT_TRUE(avalanche.GetAvalanches().at(1).buried.empty());
    EXPECT_EQ(avalanche.GetCurrentAvalanche(), -1);
  }
}

TEST_F(MpDisasterEvents, TheKindsRecordsRoundTripAndRefuseDamagedCounts) {
  AddMaterial("forest2");
  Object("mp_forestfire4", 0, 0, "forest2");
  Person("mp_forestfire4", 50, 50);
  auto& forest = Forest(kForestKeys);
  // Number 3 without a 1 or 2 shows that the records keep the zones' numbers and are not counted
  // from one.
  Avalanche(3, 3000, 3000, 5);
  auto& avalanche = Avalanches(1);
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  ASSERT_EQ(avalanche.Trigger(place, at, false), 2);

  ASSERT_TRUE(Save(forest, File("forest.bin")));
  // The copies are not added to the controller; they exist only to be filled from the file and
  // compared. The forest fire is saved idle, the avalanche while it is running.
  EFPForestFireMP forestCopy;
  ASSERT_TRUE(Load(forestCopy, File("forest.bin")));
  EXPECT_EQ(forestCopy.GetForestObjects(), forest.GetForestObjects());
  EXPECT_EQ(forestCopy.GetForestPersons(), forest.GetForestPersons());
  EXPECT_FLOAT_EQ(forestCopy.GetBurnRange(), 400.0f);
  EXPECT_EQ(forestCopy.GetNumPersonsInjuredOnStart(), 5);
  EXPECT_EQ(forestCopy.GetMapType(), 1);
  EXPECT_EQ(forestCopy.GetForestMaterials(), std::vector<BLString>{"forest2"}) << "rebuilt on reading";

  ASSERT_TRUE(Save(avalanche, File("avalanche.bin")));
  EFPAvalancheMP copy;
  ASSERT_TRUE(Load(copy, File("avalanche.bin")));
  EXPECT_TRUE(copy.IsActive());
  EXPECT_EQ(copy.GetCurrentAvalanche(), 3);
  EXPECT_EQ(copy.GetAvalancheCount(), 1);
  EXPECT_EQ(copy.GetNumOfAvalanches(), 1);
  EXPECT_EQ(copy.GetTriggeredAvalanches(), std::vector<int32_t>{3});
  const EFPAvalancheMP::Avalanche& read = copy.GetAvalanches().at(3);
  const EFPAvalancheMP::Avalanche& saved = avalanche.GetAvalanches().at(3);
  EXPECT_EQ(read.virtualZoneId, saved.virtualZoneId);
  EXPECT_EQ(read.blockZoneId, saved.blockZoneId);
  EXPECT_EQ(read.blockTerrainClass, BLString("Snow wall"));
  EXPECT_EQ(read.persons, saved.persons);
  EXPECT_EQ(read.buried, saved.buried);
  EXPECT_EQ(read.particles, saved.particles);
  EXPECT_EQ(read.objects, saved.objects);

  // A count that promises more records than follow fails the read and keeps what was there.
  {
    // The file holds a proper common part, then four numbers, and then ends, so the two records
    // announced by the count are not there.
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(File("cut.bin").c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(fpevents::kKindRecordsVersion);
    // The qualified name calls the base class's own method and not the avalanche's override, so
    // just the part common to all events is written and the rest can be made up by hand.
    ASSERT_TRUE(static_cast<EFreeplayEvent&>(avalanche).EFreeplayEvent::SerializeTo(out));
    for (int32_t value : {-1, 1, 1, 2}) out.WriteInt32(value);
    ASSERT_TRUE(out.Close());
  }
  EXPECT_FALSE(Load(copy, File("cut.bin")));
  // `copy` still has the one record from the good read above, so the failed read has not replaced
  // it with a partial list.
  EXPECT_EQ(copy.GetAvalanches().size(), 1u);
}

TEST_F(MpDisasterEvents, TheRosterMakesBothKindsWithTheirTextsAndPoints) {
  for (const char* name : {"EFPForestFireMP", "EFPAvalancheMP"}) {
    // The roster hands over ownership, and here the events are simply dropped at the end of each
    // pass without joining the controller.
    std::unique_ptr<EFreeplayEvent> event = fpevents::MakeBuiltKind(name);
    ASSERT_NE(event, nullptr) << name;
    EXPECT_TRUE(event->HasTypeName(name));
    EXPECT_EQ(event->GetPoints(), 1);
  }
  EXPECT_EQ(EFPAvalancheMP().GetTextId(), BLWString(u"ID_MP_EVENT_AVALANCHE"));
  // The name without its ending belongs to another kind, so names must match in full and not by
  // their beginning.
  EXPECT_EQ(fpevents::MakeMpDisasterKind("EFPForestFire"), nullptr);
}

}  // namespace
