// The terror kinds on scenes built in code under the freeplay controller: the bomb attack's blast
// (injured and contaminated persons, tagged fires, hidden terrorists at distinct spawn places),
// its end rules and its record with the terrorists; the bomb threat's refusal without enough bomb
// places, its countdown in whole seconds on the navigator, cleared and exploding bombs, a death,
// its record mid-countdown and the countdown restored for the next run; the kinds' keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/freeplay/events/crime_events.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/terror_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Every position counts as inside the event area, so a site or a place is never turned down
// because of where a test puts it.
class TerrorController final : public EFreeplay {
 public:
  bool IsInEventArea(const eng::Vec4& position) const override {
    (void)position;
    return true;
  }
};

// Both queries answer false for each point, so terrain areas have no say in which persons or
// objects an event reaches.
class TerrorNoAreas final : public FreeplayTerrainAreas {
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

// The navigator's countdown texts, in order.
class TerrorHud final : public FreeplayHud {
 public:
  // The text is narrowed here so that the tests can compare it with plain string literals such as
  // "00:02".
  void SetCountdown(const BLWString& text) override { countdowns.push_back(text.ToNarrow().GetText()); }
  std::vector<std::string> countdowns;
};

// SetUp points the global hooks at members of this fixture and TearDown withdraws them again.
// Tests that loop over several scenes call TearDown and SetUp themselves, so both must work more
// than once on one fixture. Prototypes, documents and the recorded countdown texts outlast such a
// round.
class TerrorEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    // The variable is global, so it is set for each test rather than taken as the previous test
    // left it.
    zq_gamespeed.SetFloat(1.0f);
    SetFreeplayTerrainAreas(&noAreas);
    SetFreeplayHud(&hud);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new TerrorController();
    // Nothing is called between the two lines, so constructing the controller must by itself make
    // it the running freeplay.
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The corners span -5000 to 5000 on both axes. Every actor the tests place lies inside: the
    // furthest spawn place is at x = 3000 + 300 * 4 = 4200.
    for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0},
                               eng::Vec3{-5000, 5000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    fpcrime::RegisterCrimeObservers();
    // The random generator is shared by the whole process. A fixed seed here makes the random
    // choices of a test the same whatever ran before it.
    BLSeedRand15(7);
  }
  // Game and scene go first, while the host and the console are still set, so whatever their
  // destructors report or ask still finds them. The hooks are then cleared before the members they
  // point to are destroyed.
  void TearDown() override {
    game.reset();
    scene.reset();
    SetFreeplayHud(nullptr);
    SetFreeplayTerrainAreas(nullptr);
    if (!folder.empty()) testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }
  // The temporary folder and the file device are made at the first call, so a test that names no
  // file creates neither. Only the path is built; the file itself is left to the caller.
  std::string File(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fpterror");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  // Materials differ by name only, as they all share one URL in the temporary folder. The first
  // call also creates that folder, through File.
  void AddMaterial(const char* name) {
    const std::string url = File("materials.xml");
    scene->mMaterials.AddMaterial(name, BLString(url.c_str()).ToWide().GetText());
  }
  // The returned element belongs to a document kept in documents, so the reference stays valid for
  // as long as the fixture lives. The text must have a root element.
  const BLXmlElement& Parse(const std::string& text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    // Each char is widened on its own, which is right for ASCII text only.
    const std::u16string wide(text.begin(), text.end());
    documents.back()->Parse(wide.c_str());
    const BLXmlElement* element = documents.back()->FirstChildElement();
    EXPECT_NE(element, nullptr);
    return *element;
  }
  // Prototypes are kept by name and made once, so the fire count matters at the first call for a
  // name; a later call with another count gets the first prototype back.
  Prototype* ObjectPrototype(const char* name, size_t fires) {
    auto& slot = prototypes[name];
    if (slot == nullptr) {
      slot = std::make_unique<Prototype>(Prototype::PT_OBJECT, name);
      slot->mName = BLString(name).ToWide();
      slot->mFireChildren.assign(fires, nullptr);
    }
    return slot.get();
  }
  // All persons share one prototype. The cast back to PersonPrototype holds because no test asks
  // ObjectPrototype for the name "person.zqp".
  PersonPrototype* PersonModel() {
    auto& slot = prototypes["person.zqp"];
    if (slot == nullptr)
      slot = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"person.zqp"), BLWString(u"person.zqp"));
    return static_cast<PersonPrototype*>(slot.get());
  }
  // A plain object 40 units square in the grid with one fire object of the material.
  EGenericObject* Object(float x, float y, const char* name, const char* material, const char* prototype = "thing") {
    auto* object = static_cast<EGenericObject*>(scene->AddActor(new EObject(ObjectPrototype(prototype, 1)), false));
    object->mPosition = {x, y, 0.0f};
    object->SetName(BLString(name).ToWide());
    // The object leaves the grid before its box changes and returns afterwards, so that the grid
    // files it under the new box and keeps no entry for the old one.
    scene->mGrid.RemoveObject(object, true);
    object->SetBox({x - 20, y - 20, 0}, {x + 20, y + 20, 40});
    scene->mGrid.AddObject(object);
    // Emptied so that the fire added below is the only one and sits at index 0, where the Fire
    // helper looks for it.
    object->mFireObjects.clear();
    auto* fire = new EFireObject(eng::Vec4{x, y, 20.0f, 1.0f}, 20.0f, 60.0f, material);
    scene->AddActor(fire, true);
    // The link is set in both directions: the fire knows its owner and the owner lists the fire.
    fire->mOwner = object;
    object->mFireObjects.push_back(fire);
    return object;
  }
  // The default name keeps a person from being taken for a spawn place, as those are named
  // terroristSpawn with a number. The box is changed outside the grid, as for objects.
  EPerson* Person(float x, float y, const char* name = "Unnamed") {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(PersonModel()), false));
    person->mPosition = {x, y, 0.0f};
    person->SetName(BLString(name).ToWide());
    scene->mGrid.RemoveObject(person, true);
    person->SetBox({x - 10, y - 10, 0}, {x + 10, y + 10, 180});
    scene->mGrid.AddObject(person);
    return person;
  }
  // Returns the object's first fire; at() throws when the list is empty. The overload that takes
  // an event triggers that event instead.
  static EFireObject& Fire(EGenericObject& object) { return *static_cast<EFireObject*>(object.mFireObjects.at(0)); }
  // Tick calls this ahead of each update, so a state that a test sets by hand, such as a death, is
  // counted before the event decides whether it ends.
  void Statistics() {
    controller->ForceStatistics();
    controller->UpdateStatistics();
  }
  // Builds the kind through the factory, hands it to the controller, loads its keys and then calls
  // Init. Init is what collects sites, bomb places and spawn places from the scene, so a test must
  // place those actors before it calls Attack or Threat.
  template <class Kind>
  Kind& Loaded(const std::string& keys) {
    // release() gives up the pointer because the controller takes the event over two lines below.
    // The cast gives null if the factory makes some other type for this name.
    auto* kind = dynamic_cast<Kind*>(fpevents::MakeBuiltKind(Kind().GetTypeName().ToNarrow().GetText()).release());
    EXPECT_NE(kind, nullptr);
    controller->AddEvent(kind);
    EXPECT_TRUE(kind->LoadParameters(
        Parse("<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>" + keys + "</k>"), true));
    kind->Init();
    return *kind;
  }
  // Blast radii of 10 m (500 units) for the persons and 4 m (200 units) for the fires.
  EFPTerroristAttack& Attack() {
    return Loaded<EFPTerroristAttack>("<RadiusInjuredPersons value=\"10\"/><RadiusBurningHouses value=\"4\"/>");
  }
  // Three seconds, two bombs, the given terrorists, a blast radius of 3 m (150 units).
  EFPTerrorists& Threat(int32_t terrorists = 2, int32_t bombs = 2) {
    return Loaded<EFPTerrorists>("<BombTime value=\"3\"/><NumOfBombs value=\"" + std::to_string(bombs) +
                                 "\"/><NumOfTerrorists value=\"" + std::to_string(terrorists) +
                                 "\"/><ExplosionRadius value=\"3\"/>");
  }
  // The tests read 2 as a started event and 0 as nothing started. The last argument says whether
  // the event is over budget; place and object are outputs that are not looked at here.
  static int32_t Fire(EFreeplayEvent& kind) {
    eng::Vec4 place;
    EGenericObject* object = nullptr;
    return kind.Trigger(place, object, false);
  }
  // The places lie at x = 3000, 3300, 3600 and so on, with y = 3000. That is over 4000 units from
  // the origin, far outside the 500 unit blast of the attack.
  std::vector<EPerson*> Spawns(int count) {
    std::vector<EPerson*> spawns;
    for (int i = 0; i < count; ++i) spawns.push_back(Person(3000.0f + 300.0f * i, 3000.0f, ("terroristSpawn" + std::to_string(i)).c_str()));
    return spawns;
  }
  // Gives null both for an id that is no longer in the scene and for one that is not an EPerson.
  EPerson* FindPerson(int32_t id) const { return dynamic_cast<EPerson*>(scene->FindPerson(id)); }
  // Twenty ticks make one second of countdown, so a tick is 0.05 s. Only the given event is
  // updated, which lets a test run a loaded copy while the one it was saved from stands still.
  void Tick(EFreeplayEvent& kind, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Statistics();
      kind.Update();
    }
  }
  // Writes one event and reads the record into another with the same archive version on both
  // sides. False means that opening, saving, closing or loading failed.
  bool RoundTrip(EFreeplayEvent& from, EFreeplayEvent& into, int32_t version) {
    const std::string file = File("record.bin");
    {
      // The inner block ends the writing archive before the same file is opened for reading.
      BLArchive out;
      out.SetVersion(version);
      if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
      const bool saved = from.SerializeTo(out);
      if (!out.Close() || !saved) return false;
    }
    BLArchive in;
    in.SetVersion(version);
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    return into.SerializeFrom(in);
  }
  // Persons and objects together, so that one comparison shows whether a refused start left a new
  // terrorist or bomb behind.
  int32_t CountActors() const { return scene->mPersons.GetCount() + scene->mObjects.GetCount(); }

  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  TerrorNoAreas noAreas;
  TerrorHud hud;
  // Declared ahead of the scene and so destroyed after it, because the actors are built on raw
  // pointers to these prototypes.
  std::map<std::string, std::unique_ptr<Prototype>> prototypes;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  // Not owned: the fixture creates the controller but never deletes it.
  EFreeplay* controller = nullptr;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// Shared helpers

TEST(TerrorHelpers, TheCountdownShowsWholeMinutesAndSecondsAndZeroOnceStopped) {
  // Part seconds are dropped, not rounded: 61.9 gives 61 whole seconds and so "01:01". Negative
  // times show as zero, which the stopped countdown relies on.
  const struct {
    float left;
    const char* shown;
  } rows[] = {{180.0f, "03:00"}, {179.0f, "02:59"}, {61.9f, "01:01"}, {9.0f, "00:09"},
              {0.0f, "00:00"},   {-0.1f, "00:00"},  {-1.0f, "00:00"}};
  for (const auto& row : rows) {
    char text[16];
    fpterror::FormatCountdown(row.left, text);
    EXPECT_STREQ(text, row.shown) << row.left;
  }
}

TEST(TerrorHelpers, DistinctChoicesNeverRepeatAndTakeAllOfAShortList) {
  BLSeedRand15(3);
  const std::vector<int32_t> ids{10, 11, 12, 13, 14};
  // From five ids, counts up to 5 give exactly that many, while 7 gives all five.
  for (int32_t count : {0, 1, 3, 5, 7}) {
    const std::vector<int32_t> chosen = fpterror::ChooseDistinct(ids, count);
    EXPECT_EQ(chosen.size(), static_cast<size_t>(std::min<int32_t>(count, 5))) << count;
    // A set drops repeats, so equal sizes prove that no id was chosen twice.
    EXPECT_EQ(std::set<int32_t>(chosen.begin(), chosen.end()).size(), chosen.size()) << count;
  }
  // With no more ids than asked for there is nothing to choose, so the list comes back unshuffled.
  EXPECT_EQ(fpterror::ChooseDistinct({4, 5}, 3), (std::vector<int32_t>{4, 5})) << "all of them, in order";
}

// ---------------------------------------------------------------------------------------------
// Bomb attack

TEST_F(TerrorEvents, TheBlastInjuresAndContaminatesNearPersonsAndSetsNearFiresAlightWithTheTag) {
  AddMaterial(fpterror::kSiteMaterial);
  AddMaterial("Standard");
  EGenericObject* site = Object(0, 0, "blast", fpterror::kSiteMaterial, fpterror::kSitePrototype);
  // At 150 units the house is inside the 200 unit fire radius. The far house at 450 is outside it
  // but still within the 500 units for persons, so it would burn if the two radii were mixed up.
  EGenericObject* nearHouse = Object(150, 0, "house", "Standard");
  EGenericObject* farHouse = Object(450, 0, "house", "Standard");
  // At 400 units this person is beyond the fire radius but within the 500 for persons; the one at
  // 700 is beyond both.
  EPerson* near = Person(400, 0);
  EPerson* far = Person(700, 0);
  EPerson* other = Person(0, 300);
  other->mEventType = 77;  // another event's person keeps its tag
  Spawns(1);
  EFPTerroristAttack& kind = Attack();
  ASSERT_EQ(kind.GetExplosionSites(), std::vector<int32_t>{site->GetId()});
  EXPECT_FLOAT_EQ(kind.GetRadiusInjuredPersons(), 500.0f);
  EXPECT_FLOAT_EQ(kind.GetRadiusBurningHouses(), 200.0f);
  ASSERT_EQ(Fire(kind), 2);
  EXPECT_TRUE(kind.IsActive());
  const int32_t tag = kind.GetEventId();
  ASSERT_GE(tag, 0);
  EXPECT_TRUE(Fire(*site).IsBurning());
  // The tag ties the fire to this attack, so it must be the event's own id.
  EXPECT_EQ(Fire(*site).mEventId, tag);
  EXPECT_TRUE(Fire(*nearHouse).IsBurning());
  EXPECT_EQ(Fire(*nearHouse).mEventId, tag);
  EXPECT_FALSE(Fire(*farHouse).IsBurning());
  EXPECT_GT(near->GetInjuryState(), 0);
  EXPECT_TRUE(near->mContaminated[0]) << "atomic";
  EXPECT_EQ(near->mEventType, tag);
  EXPECT_GT(other->GetInjuryState(), 0);
  EXPECT_TRUE(other->mContaminated[0]);
  EXPECT_EQ(other->mEventType, 77);
  EXPECT_EQ(far->GetInjuryState(), 0);
  EXPECT_FALSE(far->IsContaminated());
  // A person out of range keeps -1, the value for belonging to no event.
  EXPECT_EQ(far->mEventType, -1);
  EXPECT_EQ(Fire(kind), 0) << "one attack at a time";
}

TEST_F(TerrorEvents, TheAttackMakesThreeDistinctHiddenGangstersOrAsManyAsThereAreSpawnPlaces) {
  for (int spawnCount : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(spawnCount);
    // The framework has already run SetUp once, so each round first takes the old scene down. The
    // last round's scene is left to the framework's own TearDown.
    TearDown();
    SetUp();
    AddMaterial(fpterror::kSiteMaterial);
    // The prototype is the plain "thing" here, unlike in the blast test above, and the object must
    // still be accepted as a site.
    Object(0, 0, "blast", fpterror::kSiteMaterial);
    const std::vector<EPerson*> spawns = Spawns(spawnCount);
    // Placed as the map places persons: by their height offset, here the ground's height.
    for (EPerson* spawn : spawns) {
      spawn->mPosition.z = 1280.0f;
      spawn->mHeightOffset = 1280.0f;
    }
    EFPTerroristAttack& kind = Attack();
    ASSERT_EQ(kind.GetSpawnPoints().size(), static_cast<size_t>(spawnCount));
    for (EPerson* spawn : spawns) {
      EXPECT_TRUE(spawn->IsHidden());
      EXPECT_TRUE(EGenericObject::IsObjectHidden(*spawn)) << "the Hidden flag";
    }
    ASSERT_EQ(Fire(kind), 2);
    const std::vector<int32_t>& terrorists = kind.GetTerrorists();
    // The attack makes at most three: five spawn places give 3 terrorists, two give 2 and none
    // gives 0, and the attack starts in each case.
    EXPECT_EQ(terrorists.size(), static_cast<size_t>(std::min(spawnCount, 3)));
    // Two terrorists at one spawn place would fall together in the set and make it smaller than
    // the list.
    std::set<std::pair<float, float>> places;
    for (int32_t id : terrorists) {
      EPerson* terrorist = FindPerson(id);
      ASSERT_NE(terrorist, nullptr);
      EXPECT_TRUE(terrorist->IsHidden());
      EXPECT_EQ(terrorist->GetRoleType(), PRT_GANGSTER);
      ASSERT_NE(terrorist->GetRole(), nullptr);
      EXPECT_EQ(terrorist->GetRole()->GetBehaviour(), fpterror::kTerroristBehaviour);
      EXPECT_FLOAT_EQ(terrorist->mHiddenPosition.z, 1280.0f);
      // front() is only reached when there is a terrorist, and so at least one spawn place; with
      // none the loop body never runs.
      EXPECT_EQ(terrorist->mPlacement, spawns.front()->mPlacement);
      EXPECT_FLOAT_EQ(terrorist->mHeightOffset, 1280.0f) << "shown, it stands on the ground, not at height 0";
      places.insert({terrorist->mHiddenPosition.x, terrorist->mHiddenPosition.y});
    }
    EXPECT_EQ(places.size(), terrorists.size()) << "each at a spawn place of its own";
    for (const auto& place : places) EXPECT_FLOAT_EQ(place.second, 3000.0f);
  }
}

TEST_F(TerrorEvents, TheAttackStartsNothingWithoutASiteOrOverBudget) {
  AddMaterial(fpterror::kSiteMaterial);
  AddMaterial("Standard");
  Object(0, 0, "thing", "Standard");  // a plain object of another material is no site
  EFPTerroristAttack& kind = Attack();
  EXPECT_TRUE(kind.GetExplosionSites().empty());
  EXPECT_EQ(Fire(kind), 0);
  EGenericObject* site = Object(1000, 0, "blast", fpterror::kSiteMaterial);
  // The site was added after the first Init, so the list has to be collected again before the
  // event can know it.
  kind.Init();
  eng::Vec4 place;
  EGenericObject* object = nullptr;
  EXPECT_EQ(kind.Trigger(place, object, true), 0) << "over budget";
  EXPECT_FALSE(Fire(*site).IsBurning());
  // The event still has the site's id in its list, but the scene no longer finds it, so the start
  // must look the site up afresh.
  scene->RemoveActor(site);
  EXPECT_EQ(Fire(kind), 0) << "the site is gone";
  EXPECT_FALSE(kind.IsActive());
}

TEST_F(TerrorEvents, TheAttackWaitsForFreeTerroristsAndCasualtiesAndFailsAtADeath) {
  struct Row {
    const char* what;
    int terroristState;  // 0 free, 1 arrested (linked), 2 contained, 3 dead, 4 gone
    bool casualtyHealed;
    bool casualtyDies;
    bool ends;
    bool solved;
  };
  // Terrorist and casualty are varied apart from each other: the attack is solved only when no
  // terrorist is free and the casualty is healed. The last row keeps the terrorist free, yet the
  // attack ends, because a death fails it without waiting for anything else.
  const Row rows[] = {
      {"a free terrorist keeps it open", 0, true, false, false, false},
      {"an arrested terrorist", 1, true, false, true, true},
      {"a contained terrorist", 2, true, false, true, true},
      {"a dead terrorist", 3, true, false, true, true},
      {"a terrorist taken away", 4, true, false, true, true},
      {"an injured casualty keeps it open", 4, false, false, false, false},
      {"a dead casualty fails it", 0, false, true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    AddMaterial(fpterror::kSiteMaterial);
    EGenericObject* site = Object(0, 0, "blast", fpterror::kSiteMaterial);
    // Within the 500 unit radius, so the blast injures and contaminates this person before the
    // row's state is applied.
    EPerson* casualty = Person(100, 0);
    Spawns(1);
    EFPTerroristAttack& kind = Attack();
    ASSERT_EQ(Fire(kind), 2);
    ASSERT_EQ(kind.GetTerrorists().size(), 1u);
    EPerson* terrorist = FindPerson(kind.GetTerrorists()[0]);
    ASSERT_NE(terrorist, nullptr);
    // The attack creates its terrorists hidden; this one is shown so that only the row's state
    // tells whether it still counts as free.
    terrorist->Show();
    // The site's fire carries the event's tag, so it is put out to leave the outcome to the
    // persons alone.
    Fire(*site).Extinguish();
    if (row.casualtyHealed) {
      // Healing takes two steps here, as the contamination flag is cleared apart from the injury.
      casualty->Revive();
      casualty->mContaminated[0] = false;
    }
    if (row.casualtyDies) casualty->mInjuryState = 3;
    if (row.terroristState == 1) terrorist->mLinked = true;
    // Any actor's id will do as the container, so the casualty's is used.
    if (row.terroristState == 2) terrorist->mContainerID = casualty->GetId();
    if (row.terroristState == 3) terrorist->mInjuryState = 3;
    if (row.terroristState == 4) scene->RemoveActor(terrorist);
    // Checks the setup before the event runs: a casualty that was not healed, the dead one
    // included, is still contaminated.
    ASSERT_EQ(casualty->IsContaminated(), !row.casualtyHealed);
    Tick(kind, 2);
    EXPECT_EQ(!kind.IsActive(), row.ends);
    if (row.ends) {
      EXPECT_TRUE(controller->GetLastEnd(kind).finished);
      EXPECT_EQ(controller->GetLastEnd(kind).success, row.solved);
    }
  }
}

TEST_F(TerrorEvents, ASavedAndLoadedAttackStillWaitsForItsTerrorists) {
  AddMaterial(fpterror::kSiteMaterial);
  EGenericObject* site = Object(0, 0, "blast", fpterror::kSiteMaterial);
  Spawns(2);
  EFPTerroristAttack& kind = Attack();
  ASSERT_EQ(Fire(kind), 2);
  // Put out so that the free terrorists are what the loaded attack waits for.
  Fire(*site).Extinguish();
  const std::vector<int32_t> terrorists = kind.GetTerrorists();
  ASSERT_EQ(terrorists.size(), 2u);
  // Added to the controller like any other event, so it is not deleted here. The saved and the
  // loaded attack refer to the same persons by id.
  auto* loaded = new EFPTerroristAttack();
  controller->AddEvent(loaded);
  ASSERT_TRUE(RoundTrip(kind, *loaded, fpevents::kKindRecordsVersion));
  EXPECT_TRUE(loaded->IsActive());
  EXPECT_EQ(loaded->GetTerrorists(), terrorists);
  EXPECT_EQ(loaded->GetExplosionSites(), kind.GetExplosionSites());
  EXPECT_EQ(loaded->GetSpawnPoints(), kind.GetSpawnPoints());
  EXPECT_FLOAT_EQ(loaded->GetRadiusInjuredPersons(), 500.0f);
  Tick(*loaded, 2);
  EXPECT_TRUE(loaded->IsActive()) << "its terrorists are still free";
  // Linked counts as arrested. With all of them arrested, nothing keeps the loaded attack open.
  for (int32_t id : terrorists) FindPerson(id)->mLinked = true;
  Tick(*loaded, 2);
  EXPECT_FALSE(loaded->IsActive());
  // An older archive holds the base record alone, both ways.
  EFPTerroristAttack older;
  // Below kKindRecordsVersion neither side handles the kind's own part, so reading succeeds and
  // the lists stay empty.
  ASSERT_TRUE(RoundTrip(kind, older, fpevents::kKindRecordsVersion - 1));
  EXPECT_TRUE(older.GetTerrorists().empty());
  // A cut record fails and leaves the kind as it was.
  const std::string file = File("cut.bin");
  {
    BLArchive out;
    out.SetVersion(fpevents::kKindRecordsVersion);
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    // The qualified call bypasses the override and writes the base record alone, so the file is
    // whole up to where the kind's own part begins.
    ASSERT_TRUE(static_cast<EFreeplayEvent&>(kind).EFreeplayEvent::SerializeTo(out));
    // One large number is all there is of the kind's own part; the file ends behind it, so reading
    // the rest must fail.
    out.WriteInt32(1000000);
    ASSERT_TRUE(out.Close());
  }
  EFPTerroristAttack cut;
  BLArchive in;
  in.SetVersion(fpevents::kKindRecordsVersion);
  ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
  EXPECT_FALSE(cut.SerializeFrom(in));
  EXPECT_TRUE(cut.GetExplosionSites().empty());
}

// ---------------------------------------------------------------------------------------------
// Bomb threat

class TerrorThreat : public TerrorEvents {
 protected:
  // Bomb places at x = 0, 1000, 2000 ... (y 0), hidden by Init.
  std::vector<EGenericObject*> BombPlaces(int count) {
    AddMaterial("Molotov");
    std::vector<EGenericObject*> places;
    // The spacing of 1000 units is far more than the 150 unit blast, so a bomb at one place cannot
    // hurt a person standing at another.
    for (int i = 0; i < count; ++i) places.push_back(Object(1000.0f * i, 0, "TerroristBomb", "Molotov", "bomb.zqp"));
    return places;
  }
  std::vector<EGenericObject*> Bombs(const EFPTerrorists& kind) {
    std::vector<EGenericObject*> bombs;
    // A bomb that has left the scene gives a null entry, so the result has as many entries as the
    // kind has bomb ids.
    for (int32_t id : kind.GetBombs()) bombs.push_back(scene->FindGenericObject(id));
    return bombs;
  }
};

TEST_F(TerrorThreat, TooFewBombPlacesGiveZeroAndCreateNothing) {
  // One place for two bombs, while three spawn places are enough for three terrorists: the missing
  // bomb place alone must cause the refusal.
  BombPlaces(1);
  Spawns(3);
  EFPTerrorists& kind = Threat(3, 2);
  // Counted after Threat has run Init, so that only what the refused start might add can change
  // the number.
  const int32_t actors = CountActors();
  EXPECT_EQ(Fire(kind), 0);
  EXPECT_EQ(CountActors(), actors) << "no terrorist and no bomb made";
  EXPECT_TRUE(kind.GetTerrorists().empty());
  EXPECT_TRUE(kind.GetBombs().empty());
  EXPECT_FALSE(kind.IsActive());
}

TEST_F(TerrorThreat, ARunPlantsDistinctUsableBombsWatchedByObserversAndMakesNumOfTerroristsTerrorists) {
  // There are more places than bombs and more spawn places than terrorists, so the start has a
  // real choice to make. Four terrorists also go beyond the three of the bomb attack.
  const std::vector<EGenericObject*> places = BombPlaces(4);
  Spawns(5);
  EFPTerrorists& kind = Threat(4, 3);
  for (EGenericObject* place : places) EXPECT_TRUE(place->IsHidden());
  ASSERT_EQ(Fire(kind), 2);
  EXPECT_TRUE(kind.IsActive());
  EXPECT_EQ(kind.GetTerrorists().size(), 4u) << "NumOfTerrorists";
  const std::vector<EGenericObject*> bombs = Bombs(kind);
  ASSERT_EQ(bombs.size(), 3u);
  // All places have y = 0 and differ in x only, so three different x values mean three different
  // places.
  std::set<float> xs;
  for (EGenericObject* bomb : bombs) {
    ASSERT_NE(bomb, nullptr);
    EXPECT_FALSE(bomb->IsHidden());
    EXPECT_NE(bomb->mFlags & OF_USABLE, 0u);
    EXPECT_EQ(bomb->GetObserverType(), 5);
    EXPECT_FALSE(bomb->IsStatic()) << "its flags count for the units' commands";
    EXPECT_TRUE(scene->IsUpdateObject(bomb));
    xs.insert(bomb->mPosition.x);
  }
  EXPECT_EQ(xs.size(), 3u) << "distinct places";
  EXPECT_FLOAT_EQ(kind.GetBombTimeLeft(), 3.0f);
}

TEST_F(TerrorThreat, BombsClearedBeforeTheEndNeverExplodeAndTheStoppedCountdownShowsZero) {
  BombPlaces(2);
  // Ten units from the first place. Two bombs on two places fill both, so this person is sure to
  // be hurt if the bombs go off.
  EPerson* passer = Person(10, 0);
  EFPTerrorists& kind = Threat(0, 2);
  ASSERT_EQ(Fire(kind), 2);
  // Twenty ticks make the first whole second; one more keeps the check clear of the boundary.
  Tick(kind, 21);
  ASSERT_FALSE(hud.countdowns.empty());
  EXPECT_EQ(hud.countdowns.front(), "00:02") << "a whole second gone";
  // Hiding a bomb is how it counts as cleared.
  for (EGenericObject* bomb : Bombs(kind)) bomb->Hide();  // defused
  Tick(kind, 1);
  EXPECT_FALSE(kind.IsActive()) << "solved: bombs cleared, no terrorist, nobody hurt";
  EXPECT_TRUE(controller->GetLastEnd(kind).finished);
  EXPECT_TRUE(controller->GetLastEnd(kind).success);
  EXPECT_EQ(passer->GetInjuryState(), 0);
  // The running time is reset as soon as the event ends, not when the next run starts.
  EXPECT_EQ(kind.GetBombTimeLeft(), 3.0f) << "set back for the next run";
}

TEST_F(TerrorThreat, TheCountdownStopsAtMinusATenthOnceTheBombsAreClearedWhileTerroristsRemain) {
  BombPlaces(2);
  Spawns(1);
  EFPTerrorists& kind = Threat(1, 2);
  ASSERT_EQ(Fire(kind), 2);
  // Cleared before the first tick, so the countdown never has to reach its end by itself.
  for (EGenericObject* bomb : Bombs(kind)) bomb->Hide();
  Tick(kind, 21);
  EXPECT_FALSE(kind.IsBombTimerRunning());
  EXPECT_FLOAT_EQ(kind.GetBombTimeLeft(), fpterror::kStoppedCountdown);
  ASSERT_FALSE(hud.countdowns.empty());
  EXPECT_EQ(hud.countdowns.back(), "00:00");
  EXPECT_TRUE(kind.IsActive()) << "the hidden terrorist is still alive";
  // Five seconds, longer than the whole bomb time of three: the stopped value must neither count
  // down further nor start again.
  Tick(kind, 100);
  EXPECT_FLOAT_EQ(kind.GetBombTimeLeft(), fpterror::kStoppedCountdown);
  // State 3 is dead. The last terrorist was all that kept the threat open, so one tick now ends
  // it.
  FindPerson(kind.GetTerrorists()[0])->mInjuryState = 3;
  Tick(kind, 1);
  EXPECT_FALSE(kind.IsActive());
}

TEST_F(TerrorThreat, BombsStillShownAtExpiryExplodeHurtPersonsInRangeAndADeathFailsAtOnce) {
  const std::vector<EGenericObject*> places = BombPlaces(2);
  // At 100 units this person is within the 150 unit blast of the bomb at x = 0. The other one
  // stands at 500, midway between the bombs at 0 and 1000 and out of reach of both.
  EPerson* near = Person(100, 0);
  EPerson* far = Person(500, 0);
  EFPTerrorists& kind = Threat(0, 2);
  ASSERT_EQ(Fire(kind), 2);
  // Copied before the run, since the exploding bombs leave the scene and the test still has to
  // look up their ids.
  const std::vector<int32_t> bombIds = kind.GetBombs();
  // 82 ticks are 4.1 s, which takes the event past its three seconds and through the explosion.
  Tick(kind, 20 * 4 + 2);
  EXPECT_FALSE(kind.IsBombTimerRunning());
  for (int32_t id : bombIds) EXPECT_EQ(scene->FindGenericObject(id), nullptr) << "went off and was removed";
  EXPECT_GT(near->GetInjuryState(), 0);
  EXPECT_EQ(near->mEventType, kind.GetEventId());
  EXPECT_EQ(far->GetInjuryState(), 0);
  EXPECT_TRUE(console.Printed("EFPTerrorists: a bomb went off"));
  EXPECT_TRUE(kind.IsActive()) << "an injured person keeps it open";
  near->mInjuryState = 3;
  Tick(kind, 1);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(kind).finished);
  EXPECT_FALSE(controller->GetLastEnd(kind).success);
  // Bombs are actors of their own, made at the places, so an explosion removes the bomb but not
  // the place.
  for (EGenericObject* place : places) EXPECT_NE(scene->FindGenericObject(place->GetId()), nullptr) << "the places stay";
}

TEST_F(TerrorThreat, ASavedAndLoadedThreatComesBackActiveWithItsTimeLeft) {
  BombPlaces(3);
  Spawns(2);
  EFPTerrorists& kind = Threat(2, 2);
  ASSERT_EQ(Fire(kind), 2);
  // 25 ticks are 1.25 s: one whole second is taken off, leaving 2, and the quarter second stays in
  // the accumulator.
  Tick(kind, 25);
  ASSERT_FLOAT_EQ(kind.GetBombTimeLeft(), 2.0f);
  auto* loaded = new EFPTerrorists();
  controller->AddEvent(loaded);
  ASSERT_TRUE(RoundTrip(kind, *loaded, fpevents::kKindRecordsVersion));
  EXPECT_TRUE(loaded->IsActive());
  EXPECT_EQ(loaded->GetEventId(), kind.GetEventId());
  EXPECT_FLOAT_EQ(loaded->GetBombTimeLeft(), 2.0f);
  // Without the saved part second, the loaded threat would take its next whole second later than
  // the one it was saved from.
  EXPECT_FLOAT_EQ(loaded->GetSecondAccumulator(), kind.GetSecondAccumulator());
  EXPECT_TRUE(loaded->IsBombTimerRunning());
  EXPECT_EQ(loaded->GetBombs(), kind.GetBombs());
  EXPECT_EQ(loaded->GetTerrorists(), kind.GetTerrorists());
  EXPECT_EQ(loaded->GetBombPlaces(), kind.GetBombPlaces());
  EXPECT_EQ(loaded->GetSpawnPoints(), kind.GetSpawnPoints());
  EXPECT_EQ(loaded->GetNumOfTerrorists(), 2);
  EXPECT_FLOAT_EQ(loaded->GetExplosionRadius(), 150.0f);
  // The loaded threat counts on and its bombs go off.
  Tick(*loaded, 20 * 3);
  EXPECT_FALSE(loaded->IsBombTimerRunning());
  // Both events name the same bombs by id. The saved one was not ticked, so its list still holds
  // the ids that the loaded one blew up.
  for (int32_t id : kind.GetBombs()) EXPECT_EQ(scene->FindGenericObject(id), nullptr);
}

TEST_F(TerrorThreat, AfterFinishAndReleaseASecondRunStartsWithTheFullCountdown) {
  BombPlaces(2);
  Spawns(2);
  EFPTerrorists& kind = Threat(2, 2);
  ASSERT_EQ(Fire(kind), 2);
  // Copies, because FinishAndRelease empties the kind's own lists.
  const std::vector<int32_t> terrorists = kind.GetTerrorists();
  const std::vector<int32_t> bombs = kind.GetBombs();
  Tick(kind, 30);
  ASSERT_LT(kind.GetBombTimeLeft(), 3.0f);
  // One terrorist is now dead while the other is alive and hidden, and one bomb is hidden while
  // the other is shown, so a single release covers all four cases.
  FindPerson(terrorists[0])->mInjuryState = 3;
  scene->FindGenericObject(bombs[0])->Hide();
  ASSERT_FALSE(hud.countdowns.empty());
  EXPECT_NE(hud.countdowns.back(), "");
  kind.FinishAndRelease(false);
  EXPECT_FALSE(kind.IsActive());
  EXPECT_EQ(hud.countdowns.back(), "") << "the navigator shows no countdown once the threat is over";
  EXPECT_EQ(scene->FindGenericObject(bombs[0]), nullptr) << "a hidden bomb is removed";
  EXPECT_NE(scene->FindGenericObject(bombs[1]), nullptr) << "a shown one stays";
  EXPECT_NE(FindPerson(terrorists[0]), nullptr) << "a dead terrorist goes to a destruction marker";
  EXPECT_EQ(FindPerson(terrorists[1]), nullptr) << "a hidden terrorist is removed";
  EXPECT_TRUE(kind.GetBombs().empty());
  EXPECT_TRUE(kind.GetTerrorists().empty());
  // The whole state of the countdown must be back at its start, or the second run would begin with
  // 2 seconds left.
  EXPECT_FLOAT_EQ(kind.GetBombTimeLeft(), 3.0f);
  EXPECT_TRUE(kind.IsBombTimerRunning());
  EXPECT_FALSE(kind.AreBombsCleared());
  // Cleared so that front() below is the first text of the second run.
  hud.countdowns.clear();
  ASSERT_EQ(Fire(kind), 2);
  Tick(kind, 20);
  ASSERT_FALSE(hud.countdowns.empty());
  EXPECT_EQ(hud.countdowns.front(), "00:02");
}

TEST_F(TerrorEvents, TheKindsKeysAreMandatoryAndTheirLengthsAreMetres) {
  const struct Row {
    const char* kind;
    const char* keys;
    bool read;
  } rows[] = {
      {"EFPTerroristAttack", "<RadiusInjuredPersons value=\"10\"/><RadiusBurningHouses value=\"4\"/>", true},
      {"EFPTerroristAttack", "<RadiusInjuredPersons value=\"10\"/>", false},
      {"EFPTerrorists", "<BombTime value=\"60\"/><NumOfBombs value=\"4\"/><NumOfTerrorists value=\"4\"/><ExplosionRadius value=\"10\"/>", true},
      {"EFPTerrorists", "<BombTime value=\"60\"/><NumOfBombs value=\"4\"/><ExplosionRadius value=\"10\"/>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.kind) + " " + row.keys);
    std::unique_ptr<EFreeplayEvent> kind = fpevents::MakeEvent(row.kind);
    ASSERT_NE(kind, nullptr);
    EXPECT_GT(kind->GetAverageFrequency(), -1.0f);
    EXPECT_EQ(kind->LoadParameters(Parse(std::string("<k><Enabled value=\"1\"/><AverageFrequency value=\"2\"/>"
                                                     "<Worth value=\"1\"/>") + row.keys + "</k>"),
                                   true),
              row.read);
    EXPECT_FLOAT_EQ(kind->GetAverageFrequency(), 2.0f) << "a built kind, not the stand-in";
    if (auto* attack = dynamic_cast<EFPTerroristAttack*>(kind.get())) {
      EXPECT_FLOAT_EQ(attack->GetRadiusInjuredPersons(), 500.0f);
      EXPECT_FLOAT_EQ(attack->GetRadiusBurningHouses(), row.read ? 200.0f : 25000.0f) << "the reset default";
    }
    if (auto* threat = dynamic_cast<EFPTerrorists*>(kind.get())) {
      EXPECT_FLOAT_EQ(threat->GetBombTime(), 60.0f);
      EXPECT_FLOAT_EQ(threat->GetBombTimeLeft(), 60.0f);
      EXPECT_EQ(threat->GetNumOfTerrorists(), row.read ? 4 : 5);
      EXPECT_FLOAT_EQ(threat->GetExplosionRadius(), 500.0f);
    }
  }
}

}  // namespace
