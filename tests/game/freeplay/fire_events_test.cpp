// The fire kinds of the freeplay events on scenes built in code under the freeplay controller:
// the fire check against the controller's fire statistics, restarting a fire object afresh, the
// random fire's candidates and announced causes, the cigarette's person search, the lightning's
// strike rules, the Christmas trees' dates and draws with their achievement, the explosion's
// texts, the forest fire's spreading to trees, and the kinds' records.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/fire_events.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/freeplay/freeplay_setup.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/material.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/session/achievements.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Every position is in the event area.
class FireEvController final : public EFreeplay {
 public:
  // This lifts the event area alone. The placement area built in SetUp still holds, which is how a
  // test can put an object out of reach by moving it to x 4500.
  bool IsInEventArea(const eng::Vec4& position) const override {
    (void)position;
    return true;
  }
};

// No terrain areas anywhere.
class FireEvNoAreas final : public FreeplayTerrainAreas {
 public:
  // Both queries answer false for every point, so no outcome in these tests can depend on terrain
  // areas.
  bool IsInAreaOutline(const eng::Vec3& point) const override {
    (void)point;
    return false;
  }
  bool IsInArea(const eng::Vec3& point) const override {
    (void)point;
    return false;
  }
};

// Prototypes by file name, made by the test.
class FireEvPrototypes final : public PrototypeLookup {
 public:
  // A lookup never creates anything: a name that no helper has filled in gives null. The key is
  // the narrow form of the file name, the same text FirePrototype and Gender use as their key.
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = known.find(fileName.ToNarrow().GetText());
    return found != known.end() ? found->second.get() : nullptr;
  }
  // Owns the prototypes, while objects and callers hold plain pointers to them. The entries
  // therefore have to stay until the scene is gone.
  std::map<std::string, std::unique_ptr<Prototype>> known;
};

// A kind whose tick is the fire check alone.
class FireEvCheckKind final : public EFreeplayEvent {
 public:
  // The play selector test finds this kind by the type name given here, as the last word of
  // "tagged fire of EFPTestFires".
  FireEvCheckKind() : EFreeplayEvent("EFPTestFires") {}
  float GetAverageFrequency() const override { return 1.0f; }
  // Starts unconditionally and lights nothing. The result 2 is what the tests take for a start, as
  // 0 is for a refusal.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)place;
    (void)object;
    (void)overBudget;
    MarkActive();
    return 2;
  }
  // Overwritten on every tick, and the fire check answers false for an event that is no longer
  // active. Read it straight after the tick that is expected to end the event.
  void Update() override { finished = fpevents::CheckEventFires(*this); }
  bool finished = false;
};

// Gives each test a fresh scene, game and controller, with the process-wide hooks pointed at
// members of the fixture. The helpers fill the scene with burnable objects and persons, enter
// kinds into the controller, and refresh the statistics which the fire check reads.
class FireEvents : public ::testing::Test {
 protected:
  // The hooks are registered before the scene and game are built, and the controller comes last.
  // The assertion makes sure that the controller just made is the running one, since the kinds
  // under test would otherwise work against another.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    SetPrototypeLookup(&prototypes);
    SetFreeplayTerrainAreas(&noAreas);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new FireEvController();
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The placement area: -4000..4000 on both axes.
    for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    // A fixed seed makes the draws repeatable. Several tests expect every outcome of a draw to
    // turn up within 30 to 60 rounds, and the seed keeps that from varying between runs.
    BLSeedRand15(11);
  }
  // Undoes SetUp in reverse and also clears the date source and popup host that single tests
  // register, so that a test stopped by a failed assertion leaves none behind. The prototype
  // lookup is withdrawn only after the scene is destroyed, as the scene's objects are built on
  // those prototypes.
  void TearDown() override {
    SetFreeplayDateSource(nullptr);
    SetAchievementPopupHost(nullptr);
    achievements.reset();
    game.reset();
    scene.reset();
    SetFreeplayTerrainAreas(nullptr);
    SetPrototypeLookup(nullptr);
    // The folder is still empty when no test code asked for a path, and then there is nothing to
    // remove.
    if (!folder.empty()) testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // The returned element lives inside its document, so the fixture keeps each document until the
  // test ends. They are held by pointer, so a growing vector does not move them and earlier
  // references stay valid. The text must have a root element, because the result is dereferenced.
  const BLXmlElement& Parse(const char16_t* text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text);
    const BLXmlElement* element = documents.back()->FirstChildElement();
    EXPECT_NE(element, nullptr);
    return *element;
  }
  // The folder and the local file device are made together on the first request, so tests without
  // files touch no disk. Later calls return paths in the same folder, and the same name gives the
  // same path.
  std::string File(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fpfires");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  // A fire material of the scene (written to a file of the test's own).
  void AddMaterial(const char* name) {
    // Call this before making a kind that gathers materials: the forest fire's list holds those
    // the scene knows when the kind is set up.
    const std::string url = File("materials.xml");
    scene->mMaterials.AddMaterial(name, BLString(url.c_str()).ToWide().GetText());
  }

  // A plain object (a house with AK_HOUSE) of 40 units square at (x, y) in the grid, with one
  // fire object of the material per offset. Its prototype lists as many fire children (empty
  // ones), so the object keeps the fire objects the test gave it.
  EGenericObject* Object(float x, float y, const char* name = "thing", const char* material = "Standard",
                         std::vector<float> offsets = {0.0f}, uint32_t kind = AK_OBJECT, const char* prototypeName = nullptr) {
    // Without a prototype name, objects with the same number of fires share one prototype.
    Prototype* prototype = FirePrototype(offsets.size(), prototypeName);
    // Anything other than AK_HOUSE becomes a plain object.
    EGenericObject* made = kind == AK_HOUSE ? static_cast<EGenericObject*>(new EHouse(prototype))
                                            : static_cast<EGenericObject*>(new EObject(prototype));
    auto* object = static_cast<EGenericObject*>(scene->AddActor(made, false));
    object->mPosition = {x, y, 0.0f};
    object->SetName(BLString(name).ToWide());
    // The object is taken out of the grid before its box changes and put back afterwards, so the
    // grid files it under its new bounds. Without this a search by place would look for it where
    // it was first added.
    scene->mGrid.RemoveObject(object, true);
    object->SetBox({x - 20, y - 20, 0}, {x + 20, y + 20, 40});
    scene->mGrid.AddObject(object);
    // Drops whatever adding the actor may have attached, so that the list holds exactly one fire
    // per offset, in the order of the offsets.
    object->mFireObjects.clear();
    for (float offset : offsets) {
      // Offsets shift the fire along x only. Object(100, 100) with offsets 0 and 10 has a box from
      // 80 to 120 and fires at x 100 and 110, both at height 20.
      auto* fire = new EFireObject(eng::Vec4{x + offset, y, 20.0f, 1.0f}, 20.0f, 60.0f, material);
      scene->AddActor(fire, true);
      // The link is needed both ways: the fire names its owner, and the object lists the fire.
      fire->mOwner = object;
      object->mFireObjects.push_back(fire);
    }
    return object;
  }
  // Makes the prototype on the first request and returns the same one afterwards. Without a name
  // the key comes from the count, so one fire gives "fires1.zqp" and two give "fires2.zqp". With a
  // name the count matters on the first request only.
  Prototype* FirePrototype(size_t fires, const char* name) {
    const std::string file = name != nullptr ? std::string(name) : "fires" + std::to_string(fires) + ".zqp";
    auto& slot = prototypes.known[file];
    if (slot == nullptr) {
      slot = std::make_unique<Prototype>(Prototype::PT_OBJECT, file.c_str());
      if (name != nullptr) slot->mName = BLString(name).ToWide();
      slot->mFireChildren.assign(fires, nullptr);
    }
    return slot.get();
  }
  // Keeps one person prototype per gender, for example "person2.zqp" for gender 2. The tests use 0
  // for a man, 1 for a woman and 2 for a kid.
  PersonPrototype* Gender(int32_t gender) {
    const std::string name = "person" + std::to_string(gender) + ".zqp";
    auto& slot = prototypes.known[name];
    if (slot == nullptr) {
      auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLString(name.c_str()).ToWide(),
                                                         BLString(name.c_str()).ToWide());
      prototype->mGender = gender;
      slot = std::move(prototype);
    }
    // The map stores the base type. The downcast holds because the "person" keys are filled by
    // this method with person prototypes only.
    return static_cast<PersonPrototype*>(slot.get());
  }
  // Places a person 20 units wide and 180 high around (x, y), filed anew in the grid in the same
  // way as Object does, so that searches around a place find the person there.
  EPerson* Person(float x, float y, int32_t gender = 0) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(Gender(gender)), false));
    person->mPosition = {x, y, 0.0f};
    scene->mGrid.RemoveObject(person, true);
    person->SetBox({x - 10, y - 10, 0}, {x + 10, y + 10, 180});
    scene->mGrid.AddObject(person);
    return person;
  }
  // An index beyond the object's fires throws instead of reading past the list.
  static EFireObject& Fire(EGenericObject& object, size_t index = 0) {
    return *static_cast<EFireObject*>(object.mFireObjects.at(index));
  }
  // The fire check works from the controller's statistics and not from the fires themselves. Call
  // this after the last change to a fire and before the kind's Update, or the check judges an
  // outdated count.
  void Statistics() {
    controller->ForceStatistics();
    controller->UpdateStatistics();
  }
  // Puts every fire of the object out, leaving the fuel it has.
  static void PutOut(EGenericObject& object, float energy) {
    // The fuel is written after putting the fire out, so the value given here is the one that
    // remains. For the fire check 0 means burnt down, a value between 0 and 1 means saved, and 1
    // means it never burnt. The event tag is left alone, which the check needs afterwards.
    for (Actor* actor : object.mFireObjects) {
      auto* fire = static_cast<EFireObject*>(actor);
      fire->Extinguish();
      fire->mEnergy = energy;
    }
  }
  // Hands the event over to the controller and then initialises it. Init is where the trees,
  // forests and explosives are gathered from the scene, so objects for those kinds must be placed
  // before this call. The random fire looks for its candidates when triggered and accepts objects
  // added later.
  template <class Kind>
  Kind& Enter(std::unique_ptr<EFreeplayEvent> made) {
    auto* kind = dynamic_cast<Kind*>(made.release());
    EXPECT_NE(kind, nullptr);
    controller->AddEvent(kind);
    kind->Init();
    return *kind;
  }
  // The template argument must be a class that the named kind really has. EFPRandomFire serves
  // both its own name and the variant without houses, and EFreeplayEvent fits any kind.
  template <class Kind>
  Kind& Make(const char* typeName) {
    return Enter<Kind>(fpevents::MakeFireKind(typeName));
  }

  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  // Declared before the scene, so it is also destroyed after it, as the scene's objects refer to
  // its prototypes.
  FireEvPrototypes prototypes;
  FireEvNoAreas noAreas;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  // Filled only by the achievement test, and only if no achievements exist yet; otherwise it stays
  // null.
  std::unique_ptr<EAchievements> achievements;
  // A plain pointer that the fixture never deletes.
  EFreeplay* controller = nullptr;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// The fire check

TEST_F(FireEvents, TheFireCheckWaitsWhileATaggedFireBurnsThenAsksWhetherATaggedObjectSurvived) {
  struct Row {
    const char* what;
    bool active;
    bool burning;        // one of the two tagged fires still burns
    float energyLeft;    // of both fires once out
    bool finished, success;
  };
  // Success needs fuel strictly between empty and full. With 0.0 the object burnt down, and with
  // 1.0 it never burnt, so neither counts as saved even though the event ends in both cases.
  const Row rows[] = {
      {"inactive", false, true, 0.5f, false, false},
      {"a tagged fire burns", true, true, 0.5f, false, false},
      {"out, fuel left", true, false, 0.5f, true, true},
      {"out, burnt down", true, false, 0.0f, true, false},
      {"out, never burnt (fuel full)", true, false, 1.0f, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto* kind = new FireEvCheckKind();
    controller->AddEvent(kind);
    // Objects of earlier rows stay in the scene, one of them still burning. They do not disturb
    // this row, because the check looks only at fires carrying this kind's own number.
    EGenericObject* object = Object(100, 100, "thing", "Standard", {0.0f, 10.0f});
    if (row.active) {
      kind->MarkActive();
      // The inactive row skips this whole block, so its fires are neither lit nor tagged and its
      // values for burning and fuel play no part.
      for (Actor* actor : object->mFireObjects) {
        static_cast<EFireObject*>(actor)->Ignite();
        static_cast<EFireObject*>(actor)->mEventId = kind->GetEventId();
      }
      // Both fires go out first and then the first one is lit again. That leaves one burning and
      // one out, which shows that a single tagged fire is enough to keep the event waiting.
      PutOut(*object, row.energyLeft);
      if (row.burning) Fire(*object).Ignite();
    }
    Statistics();
    kind->Update();
    EXPECT_EQ(kind->finished, row.finished);
    EXPECT_EQ(kind->IsActive(), row.active && !row.finished);
    if (row.finished) {
      const EFreeplay::EventEnd end = controller->GetLastEnd(*kind);
      EXPECT_TRUE(end.finished);
      EXPECT_EQ(end.success, row.success);
      EXPECT_TRUE(end.announced);
    }
  }
  // A number no fire carries: nothing burns and nothing was lost.
  auto* untouched = new FireEvCheckKind();
  // With no tagged fire at all the event ends solved. This differs from the row with full fuel,
  // where tagged fires exist but none counts as saved.
  controller->AddEvent(untouched);
  untouched->MarkActive();
  Statistics();
  untouched->Update();
  EXPECT_TRUE(untouched->finished);
  EXPECT_TRUE(controller->GetLastEnd(*untouched).success);
}

// Play scripts name a fire kind's target by its fire's tag: the object whose tagged fire burns
// comes first, then one whose tagged fire burns no longer; an untagged fire, or a kind without
// a number that never finished, names nothing; a finished kind's fires keep its last number.
TEST_F(FireEvents, ThePlaySelectorTaggedFireNamesTheObjectWhoseTaggedFireBurnsFirst) {
  auto* kind = new FireEvCheckKind();
  controller->AddEvent(kind);
  const std::vector<std::string> selector{"tagged", "fire", "of", "EFPTestFires"};
  EXPECT_TRUE(FreeplayPlaySelectorKnown(selector));
  EGenericObject* untagged = Object(0, 0, "untagged");
  // Burning but without a tag, so it must never be named, whatever state the kind is in.
  Fire(*untagged).Ignite();
  EXPECT_EQ(FreeplayPlayFindTagged(selector), nullptr);  // idle: the kind has no number yet
  kind->MarkActive();
  // The kind now has a number, but the burning fire does not carry it.
  EXPECT_EQ(FreeplayPlayFindTagged(selector), nullptr);
  EGenericObject* out = Object(100, 0, "out");
  // This fire was never lit. To the selector a tagged fire that does not burn counts as one that
  // burns no longer, so the object is named for lack of a burning one.
  Fire(*out).mEventId = kind->GetEventId();
  EXPECT_EQ(FreeplayPlayFindTagged(selector), out);
  EGenericObject* burning = Object(200, 0, "burning");
  Fire(*burning).Ignite();
  Fire(*burning).mEventId = kind->GetEventId();
  // The burning object wins although the other tagged one was made earlier.
  EXPECT_EQ(FreeplayPlayFindTagged(selector), burning);
  // "last tagged fire of KIND": the last burning one, never one that burns no longer.
  const std::vector<std::string> last{"last", "tagged", "fire", "of", "EFPTestFires"};
  EXPECT_TRUE(FreeplayPlaySelectorKnown(last));
  EXPECT_EQ(FreeplayPlayFindTagged(last), burning);
  EGenericObject* second = Object(300, 0, "second");
  Fire(*second).Ignite();
  Fire(*second).mEventId = kind->GetEventId();
  EXPECT_EQ(FreeplayPlayFindTagged(selector), burning);
  EXPECT_EQ(FreeplayPlayFindTagged(last), second);
  Fire(*second).Extinguish();
  Fire(*burning).Extinguish();
  // Three objects still carry the tag, but the "last" form has no fallback to fires that are out,
  // unlike the plain form.
  EXPECT_EQ(FreeplayPlayFindTagged(last), nullptr);
  EXPECT_FALSE(FreeplayPlaySelectorKnown({"first", "tagged", "fire", "of", "EFPTestFires"}));
  // Finished, the kind has no number, but its fires keep its tag: "tagged fire of KIND" still
  // names the first of them (a unit sent there as the fire went out finds it); started again,
  // only the new number's fires count.
  kind->Finish(true, false);
  ASSERT_LT(kind->GetEventId(), 0);
  // None of the three tagged fires burns now, so the plain order decides and the object made first
  // is named.
  EXPECT_EQ(FreeplayPlayFindTagged(selector), out);
  EXPECT_EQ(FreeplayPlayFindTagged(last), nullptr);
  kind->MarkActive();
  // The restart draws a new number. The old tags no longer match it, and the fallback to the last
  // number ends as well.
  EXPECT_EQ(FreeplayPlayFindTagged(selector), nullptr);
}

// Checks the shared restart of a fire on its own. The event is a local one that was never entered
// into the controller, so its number is known to be unset beforehand.
TEST_F(FireEvents, IgniteAfreshWarmsCooledNeighboursResetsTheFireAndTagsItWithANewNumber) {
  EGenericObject* tree = Object(0, 0);
  EGenericObject* near = Object(50, 0);
  EGenericObject* far = Object(1000, 0);
  // Extinguishing leaves all three at the extinguished temperature. The restart is expected to
  // lift that from the neighbour 50 units away and not from the one at 1000.
  for (EGenericObject* object : {tree, near, far}) Fire(*object).Extinguish();
  // Little fuel and an inactive fire are the two leftovers which the restart has to overwrite.
  Fire(*tree).mEnergy = 0.3f;
  Fire(*tree).mActive = false;
  EFPForestFire event;
  ASSERT_EQ(event.GetEventId(), -1);
  fpevents::IgniteFireObjectAfresh(Fire(*tree), event);
  EXPECT_GE(event.GetEventId(), 0) << "the number is taken";
  EXPECT_FALSE(event.IsActive()) << "without marking the event active";
  EXPECT_TRUE(Fire(*tree).IsBurning());
  EXPECT_TRUE(Fire(*tree).mActive);
  EXPECT_FLOAT_EQ(Fire(*tree).mEnergy, 1.0f) << "the fuel is full again";
  EXPECT_EQ(Fire(*tree).mEventId, event.GetEventId());
  EXPECT_FLOAT_EQ(Fire(*near).mTemperature, 0.0f) << "a cooled neighbour can burn again";
  EXPECT_FLOAT_EQ(Fire(*far).mTemperature, EFireObject::kExtinguishedTemperature);
  EXPECT_EQ(Fire(*near).mEventId, -1) << "neighbours are not tagged";
}

// ---------------------------------------------------------------------------------------------
// Random fire

TEST_F(FireEvents, ARandomFireGivesUpWhenItsDrawnFireObjectCannotBeIgnited) {
  auto& fire = Make<EFPRandomFire>("EFPRandomFire");
  EGenericObject* object = Object(100, 100);
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  for (const char* why : {"inactive", "outside the area"}) {
    SCOPED_TRACE(why);
    if (std::string(why) == "inactive") {
      // The object is in a valid place here, so the inactive fire is the only reason to refuse.
      Fire(*object).mActive = false;
    } else {
      // The fire is made active again so that the position alone causes the refusal: 4500 lies
      // beyond the placement area's limit of 4000.
      Fire(*object).mActive = true;
      object->mPosition = {4500.0f, 0.0f, 0.0f};
    }
    // The kind draws at random, so one refusal would prove little; twenty in a row must all refuse
    // and leave the fire unlit.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(fire.Trigger(place, at, false), 0);
    EXPECT_FALSE(Fire(*object).IsBurning());
    EXPECT_FALSE(fire.IsActive());
  }
  object->mPosition = {100.0f, 100.0f, 0.0f};
  int32_t started = 0;
  // Up to twenty attempts are allowed, and the loop stops at the first start, because another call
  // would find the object burning.
  for (int i = 0; i < 20 && started == 0; ++i) started = fire.Trigger(place, at, false);
  ASSERT_EQ(started, 2);
  EXPECT_TRUE(Fire(*object).IsBurning());
  EXPECT_EQ(Fire(*object).mEventId, fire.GetEventId());
  // The caller's place is overwritten with the position of the object that burns.
  EXPECT_FLOAT_EQ(place.x, 100.0f);
  EXPECT_TRUE(fire.IsActive());
  EXPECT_EQ(fire.Trigger(place, at, false), 0) << "a burning object is no candidate";
}

TEST_F(FireEvents, TheRandomFiresDrawTheirCausesByMapTypeAndKeepTheTextsOfANoChangeDraw) {
  struct Row {
    const char* kind;
    const char16_t* mapType;  // null: no key
    std::set<std::u16string> announced;  // texts after a start; "" keeps the previous text
  };
  const Row rows[] = {
      {"EFPRandomFire", u"0", {u"ID_FREEPLAY_EVENT_RANDOMFIRE_UNKNOWN", u""}},
      {"EFPRandomFire", u"1", {u"ID_FREEPLAY_EVENT_RANDOMFIRE_UNKNOWN", u"ID_FREEPLAY_EVENT_HEAT_DRY"}},
      {"EFPRandomFire", u"2", {u"ID_FREEPLAY_EVENT_RANDOMFIRE_UNKNOWN", u"ID_FREEPLAY_EVENT_OPEN_FIRE"}},
      {"EFPRandomFireNoHouses", nullptr,
       {u"ID_FREEPLAY_EVENT_RANDOMFIRE_UNKNOWN", u"ID_FREEPLAY_EVENT_AUTO_IGNITION", u"ID_FREEPLAY_EVENT_OPEN_FIRE"}},
  };
  // Pairs each announced text with the supervisor's text that must come with it. Two causes, dry
  // heat and auto ignition, share one supervisor text.
  const std::map<std::u16string, std::u16string> supervisors = {
      {u"ID_FREEPLAY_EVENT_RANDOMFIRE_UNKNOWN", u"ID_SUPERV_EVENT33"}, {u"ID_FREEPLAY_EVENT_HEAT_DRY", u"ID_SUPERV_EVENT34"},
      {u"ID_FREEPLAY_EVENT_AUTO_IGNITION", u"ID_SUPERV_EVENT34"},    {u"ID_FREEPLAY_EVENT_OPEN_FIRE", u"ID_SUPERV_EVENT35"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.kind) + " " + (row.mapType ? BLWString(row.mapType).ToNarrow().GetText() : "-"));
    auto& fire = Make<EFreeplayEvent>(row.kind);
    const std::u16string key = row.mapType ? std::u16string(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"3\"/>"
                                                            u"<Worth value=\"30\"/><MapType value=\"") +
                                                 row.mapType + u"\"/></e>"
                                           : u"<e><Enabled value=\"1\"/><AverageFrequency value=\"3\"/><Worth value=\"30\"/></e>";
    // The row without a map type loads a key lacking that element, and the variant without houses
    // must accept it.
    EXPECT_TRUE(fire.LoadParameters(Parse(key.c_str()), true));
    if (row.mapType == nullptr) {
      EXPECT_TRUE(fire.HasTypeName("EFPRandomFireNoHouses"));
    } else {
      EXPECT_EQ(static_cast<EFPRandomFire&>(fire).GetMapType(), std::stoi(BLWString(row.mapType).ToNarrow().GetText()));
    }
    EGenericObject* object = Object(200, 200);
    std::set<std::u16string> seen;
    for (int i = 0; i < 60; ++i) {
      const BLWString before = fire.GetTextId();
      eng::Vec4 place{0, 0, 0, 1};
      EGenericObject* at = nullptr;
      ASSERT_EQ(fire.Trigger(place, at, false), 2);
      const BLWString after = fire.GetTextId();
      const std::u16string text = after.GetText();
      // An empty entry is noted only while the kind still shows its first text, which is not in
      // the table of supervisor texts. Once a cause was announced, a draw that changes nothing
      // shows the earlier cause again and is counted under that cause.
      if (after == before && supervisors.count(text) == 0) {
        seen.insert(u"");
      } else {
        seen.insert(text);
        EXPECT_EQ(std::u16string(fire.GetSupervisorStart().GetText()), supervisors.at(text));
      }
      // The event must end and the object must be able to burn again before the next round.
      // Putting the fire out leaves it at the extinguished temperature, so the temperature is set
      // back to 0 along with full fuel.
      fire.Finish(true, false);
      PutOut(*object, 1.0f);
      Fire(*object).mTemperature = 0.0f;
    }
    // The kept text is the kind's first one until a cause was announced.
    seen.erase(u"ID_FREEPLAY_EVENT_RANDOMFIRE");
    std::set<std::u16string> expected = row.announced;
    if (row.announced.count(u"") != 0) {
      // If the very first draw already announced a cause, the draw without change never shows up
      // as an empty entry. Then a single text seen over all 60 rounds is accepted as the sign of
      // it.
      EXPECT_TRUE(seen.count(u"") != 0 || seen.size() == 1);
      expected.erase(u"");
      seen.erase(u"");
    }
    // Every listed cause must have turned up and no other, so a cause belonging to another map
    // type fails here.
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(FireEvents, TheSameCauseIsRefusedWhileRecentAndAnotherCanStart) {
  auto& fire = Make<EFPRandomFire>("EFPRandomFireNoHouses");
  EGenericObject* object = Object(300, 300);
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  ASSERT_EQ(fire.Trigger(place, at, false), 2);
  const BLWString recent = fire.GetTextId();
  // Trigger alone does not record the start, so the test reports it to the controller by hand.
  // Later starts in this test are not reported, which keeps this one cause the only recent one.
  ASSERT_TRUE(controller->OnEventTriggered(&fire, place, nullptr));
  // The recent list is keyed by type name and text together, so for the open fire cause the key
  // ends in "ID_FREEPLAY_EVENT_OPEN_FIRE" right after the type name, with nothing between them.
  BLWString key = fire.GetTypeName();
  key.Append(recent);
  EXPECT_TRUE(controller->WasRecentlyTriggered(key));
  fire.Finish(true, false);
  int32_t refused = 0;
  int32_t started = 0;
  for (int i = 0; i < 60; ++i) {
    PutOut(*object, 1.0f);
    Fire(*object).mTemperature = 0.0f;
    const int32_t result = fire.Trigger(place, at, false);
    if (result == 0) {
      ++refused;
      // This also holds when the refusal follows a start with another cause, so the texts of the
      // drawn cause are taken on before it is refused.
      EXPECT_TRUE(fire.GetTextId() == recent) << "refused only for the recent cause, whose texts stay";
      EXPECT_FALSE(Fire(*object).IsBurning());
    } else {
      ++started;
      EXPECT_FALSE(fire.GetTextId() == recent);
      fire.Finish(true, false);
    }
  }
  // Both counters must move. Otherwise the loop could pass without ever having drawn the recent
  // cause, or without ever having drawn another.
  EXPECT_GT(refused, 0);
  EXPECT_GT(started, 0);
}

// ---------------------------------------------------------------------------------------------
// Cigarette

TEST_F(FireEvents, ACigaretteFireStartsBesideAnyManOrWomanWithinTheDropDistance) {
  auto& cigarette = Make<EFPEventCigarette>("EFPEventCigarette");
  EXPECT_FLOAT_EQ(cigarette.GetMaxDropDistance(), 2500.0f);
  // The key is mandatory; a reset without it keeps the 50 metres (2500 units).
  EXPECT_FALSE(cigarette.LoadParameters(
      Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/><Worth value=\"15\"/></e>"), true));
  EXPECT_FLOAT_EQ(cigarette.GetMaxDropDistance(), 2500.0f);
  EXPECT_TRUE(cigarette.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"4\"/>"
                                             u"<Worth value=\"15\"/><MaxDropDistance value=\"300\"/></e>"),
                                       true));
  // No conversion takes place here, unlike the lightning's radius, where 5 in the key becomes 250
  // units.
  EXPECT_FLOAT_EQ(cigarette.GetMaxDropDistance(), 300.0f) << "world units as written";

  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  EGenericObject* bin = Object(1000, 1000);
  // Only 100 units from the bin and so well within the 300, which leaves the person's kind as the
  // reason for the refusal.
  EPerson* kid = Person(1100, 1000, 2);
  EXPECT_EQ(cigarette.Trigger(place, at, false), 0) << "a kid drops nothing";
  // An adult this time, but 1000 units away against the allowed 300.
  EPerson* far = Person(2000, 1000, 1);
  EXPECT_EQ(cigarette.Trigger(place, at, false), 0) << "the woman is too far from the bin";
  // An injured man in a vehicle still counts; he is not tagged.
  EPerson* man = Person(1150, 1000, 0);
  man->Injure(1, false, -1);
  man->SetVehicleId(9999);
  ASSERT_EQ(cigarette.Trigger(place, at, false), 2);
  EXPECT_TRUE(Fire(*bin).IsBurning());
  EXPECT_EQ(Fire(*bin).mEventId, cigarette.GetEventId());
  // The place is that of the burning bin, not that of the man at x 1150.
  EXPECT_FLOAT_EQ(place.x, 1000.0f);
  EXPECT_EQ(man->mEventType, -1);
  // The cause is drawn, so any of these four texts is right.
  const std::set<std::u16string> texts = {u"ID_FREEPLAY_EVENT_CIGARETTE", u"ID_FREEPLAY_EVENT_FLAMMABLE_LIQUID",
                                          u"ID_FREEPLAY_EVENT_OPENFIRE", u"ID_FREEPLAY_EVENT_MOBILEPHONE"};
  EXPECT_EQ(texts.count(cigarette.GetTextId().GetText()), 1u);
  (void)kid;
  (void)far;

  // Without houses: a house beside the person is no target.
  auto& plain = Make<EFPEventCigarette>("EFPEventCigaretteNoHouses");
  EXPECT_FLOAT_EQ(plain.GetMaxDropDistance(), 2500.0f);
  // The woman added next stands 50 units from this house, so distance is no obstacle for either
  // variant.
  EGenericObject* house = Object(-2000, -2000, "house", "Standard", {0.0f}, AK_HOUSE);
  Person(-2050, -2000, 1);
  auto& withHouses = Make<EFPEventCigarette>("EFPEventCigarette");
  // The bin is put out and moved beyond the placement area, which leaves the house as the only
  // possible target.
  PutOut(*bin, 1.0f);
  bin->mPosition = {4500.0f, 4500.0f, 0.0f};  // out of the area
  // The variant without houses goes first. The other one sets the house on fire, and a refusal
  // after that could come from the burning house instead of from the rule.
  EXPECT_EQ(plain.Trigger(place, at, false), 0);
  ASSERT_EQ(withHouses.Trigger(place, at, false), 2);
  EXPECT_TRUE(Fire(*house).IsBurning());
}

// ---------------------------------------------------------------------------------------------
// Lightning

TEST_F(FireEvents, LightningReadsItsRadiusInMetresAndStrikesOnlyWithRoundsAndBudget) {
  // A placement area of one point: every draw is the origin.
  scene->mMapOuterBoundaries.Clear();
  // The placement area keeps 1000 units away from the outer corners. Corners at 5000 leave 4000,
  // and corners at 1000 leave 1000 - 1000 = 0, which is the origin alone.
  for (const eng::Vec3& p : {eng::Vec3{-1000, -1000, 0}, eng::Vec3{1000, -1000, 0}, eng::Vec3{1000, 1000, 0}})
    scene->mMapOuterBoundaries.AddPoint(p, false);
  auto& flash = Make<EFPEventFlashStrike>("EFPEventFlashStrike");
  EXPECT_TRUE(flash.IgnoresWorthLimit());
  EXPECT_TRUE(flash.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"3\"/><Worth value=\"30\"/>"
                                         u"<DamageRadius value=\"5\"/><SearchDamageRounds value=\"0\"/></e>"),
                                   true));
  // One metre is 50 units, so 5 metres become 250.
  EXPECT_FLOAT_EQ(flash.GetDamageRadius(), 250.0f);
  EXPECT_EQ(flash.GetSearchDamageRounds(), 0);
  // Lies 100 units from the only possible strike point and so within the radius of 250. A refusal
  // can then only come from the rounds or the budget.
  EGenericObject* object = Object(100, 0);
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(flash.Trigger(place, at, false), 0) << "no rounds, no strike";
  EXPECT_FALSE(Fire(*object).IsBurning());

  EXPECT_TRUE(flash.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"3\"/><Worth value=\"30\"/>"
                                         u"<DamageRadius value=\"5\"/><SearchDamageRounds value=\"3\"/></e>"),
                                   true));
  // The kind ignores the worth limit, yet it still refuses when it is told that the budget is
  // exceeded.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(flash.Trigger(place, at, true), 0) << "over budget nothing is struck";
  EXPECT_FALSE(Fire(*object).IsBurning());
  ASSERT_EQ(flash.Trigger(place, at, false), 2);
  EXPECT_TRUE(Fire(*object).IsBurning());
  EXPECT_EQ(Fire(*object).mEventId, flash.GetEventId());
  EXPECT_EQ(flash.GetStruckPersonId(), -1);
  // The place is the strike point that was drawn, not the position of the struck object at x 100.
  EXPECT_FLOAT_EQ(place.x, 0.0f);
  EXPECT_FLOAT_EQ(place.y, 0.0f);
  EXPECT_FLOAT_EQ(place.w, 1.0f) << "the fourth component stays";
}

// Covers the two ways a strike can go on: as an event about a person, or as a fire event when an
// object was the last thing struck. The kind runs on its built-in radius and rounds, since no
// parameters are loaded.
TEST_F(FireEvents, AStruckPersonIsFollowedUnlessAnObjectWasStruckAfterIt) {
  scene->mMapOuterBoundaries.Clear();
  for (const eng::Vec3& p : {eng::Vec3{-1000, -1000, 0}, eng::Vec3{1000, -1000, 0}, eng::Vec3{1000, 1000, 0}})
    scene->mMapOuterBoundaries.AddPoint(p, false);
  auto& flash = Make<EFPEventFlashStrike>("EFPEventFlashStrike");
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  // Struck persons must stand in the placement area (here the origin alone).
  EPerson* outside = Person(30, 0, 1);
  EPerson* person = Person(0, 0);
  ASSERT_EQ(flash.Trigger(place, at, false), 2);
  EXPECT_EQ(flash.GetStruckPersonId(), person->mID);
  EXPECT_NE(person->GetInjuryState(), 0) << "the person is injured";
  EXPECT_EQ(outside->GetInjuryState(), 0) << "outside the placement area";
  // While the person is there the event waits; once gone it is solved.
  flash.Update();
  EXPECT_TRUE(flash.IsActive());
  // Being gone from the scene is what solves the event for a tracked person.
  scene->RemoveActor(person);
  flash.Update();
  EXPECT_FALSE(flash.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(flash).success);

  // A person and an object in one attempt: whichever the grid gives last decides.
  EPerson* second = Person(0, 0, 1);
  EGenericObject* object = Object(0, 30);
  flash.Init();
  ASSERT_EQ(flash.Trigger(place, at, false), 2);
  // Both the object and the person are hit by the one strike, whichever of them the event goes on
  // to follow.
  EXPECT_TRUE(Fire(*object).IsBurning());
  EXPECT_NE(second->GetInjuryState(), 0);
  const std::vector<Actor*>& order = scene->mGrid.GetResults();
  (void)order;
  // The order in which the grid returns the two is not fixed by the test, so either result is
  // accepted. An identifier of -1 means that the object came last and the event ends by the fire
  // check.
  if (flash.GetStruckPersonId() == -1) {
    // Ends as a fire event: the fire check.
    PutOut(*object, 0.5f);
    Statistics();
    flash.Update();
    EXPECT_FALSE(flash.IsActive());
    EXPECT_TRUE(controller->GetLastEnd(flash).success);
  } else {
    EXPECT_EQ(flash.GetStruckPersonId(), second->mID);
  }
}

// ---------------------------------------------------------------------------------------------
// Christmas trees

TEST_F(FireEvents, ChristmasTreesBurnInDecemberOutsideTheHolidaysUnlessTheDateIsIgnored) {
  struct Row {
    int day, month;
    bool allowed;
  };
  const Row rows[] = {{23, 12, true}, {27, 12, true}, {1, 12, true},  {31, 12, true}, {24, 12, false},
                      {25, 12, false}, {26, 12, false}, {23, 11, false}, {15, 1, false}, {25, 11, false}};
  // The date rule is checked on its own first, so a failure further down points at the trigger and
  // not at the rule.
  for (const Row& row : rows) EXPECT_EQ(EFPChristmastreeBurn::IsTreeDate(row.day, row.month), row.allowed) << row.day << "." << row.month;

  // Must exist before the kind is made, because its trees are gathered during Init. The tree is
  // hidden from then on until it is lit.
  EGenericObject* tree = Object(500, 500, "ChristmasTree");
  Object(600, 500, "pine");
  auto& trees = Make<EFPChristmastreeBurn>("EFPChristmastreeBurn");
  ASSERT_EQ(trees.GetTreeIds().size(), 1u) << "only the object named Christmastree (case ignored)";
  EXPECT_TRUE(EGenericObject::IsObjectHidden(*tree));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.day) + "." + std::to_string(row.month));
    // The row is captured by copy, since the source stays registered after this round of the loop.
    // In std::tm months count from 0 and years from 1900, so December is 11 and 126 stands for
    // 2026.
    SetFreeplayDateSource([row] {
      std::tm date{};
      date.tm_mday = row.day;
      date.tm_mon = row.month - 1;
      date.tm_year = 126;
      return date;
    });
    for (bool ignore : {false, true}) {
      const std::u16string text = std::u16string(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"30\"/>"
                                                 u"<MinBurnTrees value=\"1\"/><MaxBurnTrees value=\"1\"/><IgnoreDate value=\"") +
                                  (ignore ? u"1" : u"0") + u"\"/></e>";
      ASSERT_TRUE(trees.LoadParameters(Parse(text.c_str()), true));
      eng::Vec4 place{0, 0, 0, 1};
      EGenericObject* at = nullptr;
      // A forbidden date must refuse only while the date counts. With the date ignored even 15
      // January starts the event.
      const bool expected = ignore || row.allowed;
      EXPECT_EQ(trees.Trigger(place, at, false), expected ? 2 : 0) << "ignore " << ignore;
      EXPECT_EQ(Fire(*tree).IsBurning(), expected);
      if (expected) {
        EXPECT_EQ(at, tree);
        EXPECT_FALSE(EGenericObject::IsObjectHidden(*tree)) << "a lit tree shows";
        // Ending the event and restoring the fuel lets the same tree serve for the next
        // combination of date and setting.
        trees.Finish(true, false);
        PutOut(*tree, 1.0f);
      }
    }
  }
}

TEST_F(FireEvents, TheTreeCountIsDrawnBetweenItsBoundsAndNoTreeIsDrawnTwice) {
  // The tenth of December, an allowed date, because this key does not ignore the date.
  SetFreeplayDateSource([] {
    std::tm date{};
    date.tm_mday = 10;
    date.tm_mon = 11;
    return date;
  });
  EGenericObject* first = Object(500, 500, "Christmastree");
  EGenericObject* second = Object(900, 500, "christmastree");
  auto& trees = Make<EFPChristmastreeBurn>("EFPChristmastreeBurn");
  // The bounds allow 2 or 3 while the scene has two trees. A draw of 2 must light both, and a draw
  // of 3 cannot be met.
  ASSERT_TRUE(trees.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"30\"/>"
                                         u"<MinBurnTrees value=\"2\"/><MaxBurnTrees value=\"3\"/><IgnoreDate value=\"0\"/></e>"),
                                   true));
  int32_t started = 0;
  int32_t refused = 0;
  for (int i = 0; i < 40; ++i) {
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* at = nullptr;
    const int32_t result = trees.Trigger(place, at, false);
    if (result == 2) {
      ++started;
      EXPECT_TRUE(Fire(*first).IsBurning());
      EXPECT_TRUE(Fire(*second).IsBurning()) << "two distinct trees";
      trees.Finish(true, false);
      PutOut(*first, 1.0f);
      PutOut(*second, 1.0f);
    } else {
      // A draw that asks for more trees than there are lights none, rather than burning the two it
      // has.
      ++refused;
      EXPECT_FALSE(Fire(*first).IsBurning());
      EXPECT_FALSE(Fire(*second).IsBurning());
    }
  }
  EXPECT_GT(started, 0) << "2 drawn";
  EXPECT_GT(refused, 0) << "3 drawn: too few trees";

  // A maximum below the minimum draws the minimum instead of dividing by zero.
  ASSERT_TRUE(trees.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"30\"/>"
                                         u"<MinBurnTrees value=\"1\"/><MaxBurnTrees value=\"0\"/><IgnoreDate value=\"1\"/></e>"),
                                   true));
  // The bounds are reported when the key is loaded, and loading still succeeds.
  EXPECT_EQ(console.Count("?EFPChristmastreeBurn: MaxBurnTrees below MinBurnTrees"), 1);
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  EXPECT_EQ(trees.Trigger(place, at, false), 2);
  // Two truth values that differ mean that one tree burns and the other does not, without saying
  // which was drawn.
  EXPECT_NE(Fire(*first).IsBurning(), Fire(*second).IsBurning()) << "exactly one tree";

  // A burnt-down tree is never drawn again.
  trees.Finish(true, false);
  PutOut(*first, 1.0f);
  PutOut(*second, 1.0f);
  // State 4 is a burnt-down object. With one tree left in the draw, all ten rounds must name the
  // second.
  first->mObjectState = 4;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(trees.Trigger(place, at, false), 2);
    EXPECT_EQ(at, second);
    trees.Finish(true, false);
    PutOut(*second, 1.0f);
  }
}

TEST_F(FireEvents, TheFirstEndOfTheTreeEventUnlocksItsAchievementOnceSolvedOrLost) {
  // Achievements may already exist in the process, and then the test uses those instead of making
  // its own.
  if (EAchievements::Get() == nullptr) achievements = std::make_unique<EAchievements>();
  fptest::RecordingPopup popup;
  SetAchievementPopupHost(&popup);
  // The achievement must still be locked, or the single popup expected at the end could not
  // appear.
  ASSERT_FALSE(EAchievements::Get()->IsAchieved(EFPChristmastreeBurn::kAchievement));
  EGenericObject* tree = Object(500, 500, "Christmastree");
  auto& trees = Make<EFPChristmastreeBurn>("EFPChristmastreeBurn");
  ASSERT_TRUE(trees.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"30\"/>"
                                         u"<MinBurnTrees value=\"1\"/><MaxBurnTrees value=\"1\"/><IgnoreDate value=\"1\"/></e>"),
                                   true));
  // The first run ends lost with no fuel left and the second ends solved. As the achievement is
  // checked after each run, the lost one must already unlock it.
  for (float energy : {0.0f, 0.5f}) {
    eng::Vec4 place{0, 0, 0, 1};
    EGenericObject* at = nullptr;
    // Both runs begin with the tree in the same state, so that the lost run cannot keep it out of
    // the second draw.
    tree->mObjectState = 1;
    ASSERT_EQ(trees.Trigger(place, at, false), 2);
    // Statistics are taken once while the tree burns and again after it is out, because each
    // Update has to judge the current state.
    Statistics();
    trees.Update();
    EXPECT_TRUE(trees.IsActive()) << "the tree burns";
    PutOut(*tree, energy);
    Statistics();
    trees.Update();
    EXPECT_FALSE(trees.IsActive());
    EXPECT_EQ(controller->GetLastEnd(trees).success, energy > 0.0f);
    EXPECT_TRUE(EAchievements::Get()->IsAchieved(EFPChristmastreeBurn::kAchievement));
  }
  // The second run unlocks nothing new, so the popup host has recorded one entry and not two.
  EXPECT_EQ(popup.shown, std::vector<int32_t>{EFPChristmastreeBurn::kAchievement}) << "shown once";
}

// ---------------------------------------------------------------------------------------------
// Explosion and forest fire

TEST_F(FireEvents, ExplosionsTakePreparedObjectsAndAnnounceTheDrillOrAByParityCause) {
  AddMaterial(EFPBombExplosion::kMaterial);
  EGenericObject* bomb = Object(1500, 1500, "bomb", EFPBombExplosion::kMaterial);
  // Has the right material but two fires, and the plain object after it has one fire of the wrong
  // material. Each fails exactly one of the two conditions.
  Object(1600, 1500, "two fires", EFPBombExplosion::kMaterial, {0.0f, 10.0f});
  Object(1700, 1500, "plain");
  auto& explosion = Make<EFPBombExplosion>("EFPBombExplosion");
  ASSERT_EQ(explosion.GetCandidateIds(), std::vector<int32_t>{bomb->mID}) << "one fire object of the material only";
  const std::map<std::u16string, std::u16string> texts = {
      {u"ID_FREEPLAY_EVENT_SEWERAGE_EXPLOSION", u"ID_SUPERV_EVENT42"},
      {u"ID_FREEPLAY_EVENT_BOMB_EXPLOSION", u"ID_SUPERV_EVENT41"},
  };
  for (int mapType : {0, 2}) {
    SCOPED_TRACE(mapType);
    const std::u16string text = std::u16string(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"60\"/>"
                                               u"<MapType value=\"") +
                                (mapType == 2 ? u"2" : u"0") + u"\"/></e>";
    ASSERT_TRUE(explosion.LoadParameters(Parse(text.c_str()), true));
    std::set<std::u16string> seen;
    for (int i = 0; i < 30; ++i) {
      // Reset in every round, so that the 2.0 expected below must come from this start and not
      // from an earlier one.
      controller->SetLoseDelay(0.0f);
      eng::Vec4 place{0, 0, 0, 1};
      EGenericObject* at = nullptr;
      ASSERT_EQ(explosion.Trigger(place, at, false), 2);
      EXPECT_TRUE(Fire(*bomb).IsBurning());
      EXPECT_FLOAT_EQ(controller->GetLoseDelay(), 2.0f);
      // Unlike the tree event, which names the tree it lit, this one reports no object to the
      // caller.
      EXPECT_EQ(at, nullptr) << "the object is left unchanged";
      const std::u16string id = explosion.GetTextId().GetText();
      seen.insert(id);
      if (mapType == 2) {
        EXPECT_EQ(id, u"ID_FREEPLAY_EVENT_BOMB_EXPLOSION_MAP_DRILL");
        EXPECT_EQ(std::u16string(explosion.GetSupervisorStart().GetText()), u"ID_SUPERV_EVENT_106");
      } else {
        ASSERT_EQ(texts.count(id), 1u);
        EXPECT_EQ(std::u16string(explosion.GetSupervisorStart().GetText()), texts.at(id));
      }
      explosion.Finish(true, false);
      PutOut(*bomb, 0.5f);
    }
    // The drill has one text. Without it both causes must have turned up within the 30 draws.
    EXPECT_EQ(seen.size(), mapType == 2 ? 1u : 2u);
  }
  bomb->mObjectState = 4;
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  EXPECT_EQ(explosion.Trigger(place, at, false), 0) << "burnt down";
}

TEST_F(FireEvents, AForestFireSpreadsAtOnceToTreeMaterialsWithinItsRangeOnly) {
  for (const char* name : {"treeLarge", "forest2"}) AddMaterial(name);
  // The names are matched without regard to case elsewhere in these tests, and the distances are
  // chosen around the range of 400: both near trees stand 300 away and the shed only 200, so the
  // shed is spared for its material alone.
  EGenericObject* forest = Object(-3000, 2000, "ForestFire");
  EGenericObject* large = Object(-3000, 2300, "tree", "treeLarge");
  EGenericObject* small = Object(-2700, 2000, "tree", "forest2");
  EGenericObject* shed = Object(-3000, 1800, "shed", "Standard");
  // Of a tree material but 1000 units from the forest and still 700 from the nearest lit tree, so
  // it is out of reach from either.
  EGenericObject* farTree = Object(-3000, 3000, "tree", "treeLarge");
  auto& fire = Make<EFPForestFire>("EFPForestFire");
  EXPECT_EQ(fire.GetForestIds(), std::vector<int32_t>{forest->mID});
  EXPECT_EQ(fire.GetTreeMaterials(), (std::vector<BLString>{"treeLarge", "forest2"})) << "only those the scene knows";
  ASSERT_TRUE(fire.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"60\"/>"
                                        u"<BurnRange value=\"400\"/></e>"),
                                  true));
  eng::Vec4 place{0, 0, 0, 1};
  EGenericObject* at = nullptr;
  // The spreading happens within this one call; no Update runs before the trees are checked.
  ASSERT_EQ(fire.Trigger(place, at, false), 2);
  const int32_t number = fire.GetEventId();
  for (EGenericObject* object : {forest, large, small}) {
    EXPECT_TRUE(Fire(*object).IsBurning());
    EXPECT_EQ(Fire(*object).mEventId, number);
  }
  EXPECT_FALSE(Fire(*shed).IsBurning()) << "no tree material";
  EXPECT_FALSE(Fire(*farTree).IsBurning()) << "out of range";
  Statistics();
  // Three objects count under one number, so the event cannot end while any of them burns.
  EXPECT_EQ(controller->CountBurningObjects(number), 3);
  // All three burn down: lost.
  for (EGenericObject* object : {forest, large, small}) PutOut(*object, 0.0f);
  Statistics();
  fire.Update();
  EXPECT_FALSE(fire.IsActive());
  EXPECT_FALSE(controller->GetLastEnd(fire).success);
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(FireEvents, TheKindsRecordsRoundTripAndRefuseDamagedCounts) {
  // The scene must hold a tree and a forest before the kinds are made, so that there are
  // identifiers to compare after reading. The upper-case name also shows that case does not matter
  // for the forest.
  Object(500, 500, "Christmastree");
  AddMaterial("treeSmall");
  Object(-3000, 2000, "FORESTFIRE");
  auto& trees = Make<EFPChristmastreeBurn>("EFPChristmastreeBurn");
  auto& forest = Make<EFPForestFire>("EFPForestFire");
  auto& flash = Make<EFPEventFlashStrike>("EFPEventFlashStrike");
  ASSERT_TRUE(trees.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"30\"/>"
                                         u"<MinBurnTrees value=\"2\"/><MaxBurnTrees value=\"4\"/><IgnoreDate value=\"1\"/></e>"),
                                   true));
  ASSERT_TRUE(forest.LoadParameters(Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"60\"/>"
                                          u"<BurnRange value=\"321\"/></e>"),
                                    true));
  for (EFreeplayEvent* event : std::vector<EFreeplayEvent*>{&trees, &forest, &flash}) {
    SCOPED_TRACE(event->GetTypeName().ToNarrow().GetText());
    const std::string file = File("record.bin");
    {
      BLArchive out;
      ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
      // Writer and reader need the same version, since the version decides whether the kind's own
      // fields follow the base record.
      out.SetVersion(fpevents::kKindRecordsVersion);
      ASSERT_TRUE(event->SerializeTo(out));
      ASSERT_TRUE(out.Close());
    }
    // The copy is neither initialised nor entered into the controller, so what it holds after
    // reading comes from the record or is rebuilt while reading it.
    std::unique_ptr<EFreeplayEvent> copy = fpevents::MakeFireKind(event->GetTypeName().ToNarrow().GetText());
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(fpevents::kKindRecordsVersion);
    ASSERT_TRUE(copy->SerializeFrom(in));
    // One of the three casts succeeds in each round, so each kind is compared on its own fields.
    if (auto* read = dynamic_cast<EFPChristmastreeBurn*>(copy.get())) {
      EXPECT_EQ(read->GetTreeIds(), trees.GetTreeIds());
      EXPECT_TRUE(read->GetIgnoreDate());
      EXPECT_EQ(read->GetMinBurnTrees(), 2);
      EXPECT_EQ(read->GetMaxBurnTrees(), 4);
    }
    if (auto* read = dynamic_cast<EFPForestFire*>(copy.get())) {
      EXPECT_EQ(read->GetForestIds(), forest.GetForestIds());
      EXPECT_FLOAT_EQ(read->GetBurnRange(), 321.0f);
      EXPECT_EQ(read->GetTreeMaterials(), std::vector<BLString>{"treeSmall"}) << "rebuilt on reading";
    }
    if (auto* read = dynamic_cast<EFPEventFlashStrike*>(copy.get())) {
      // The strike was never triggered, so the record must bring back the value for no person.
      EXPECT_EQ(read->GetStruckPersonId(), -1);
    }
  }
  // A cut record (the count promises more identifiers than follow) fails the archive.
  const std::string file = File("cut.bin");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(fpevents::kKindRecordsVersion);
    // The qualified call writes the base record alone and skips the tree kind's own part, which
    // the test then supplies by hand.
    ASSERT_TRUE(static_cast<EFreeplayEvent&>(trees).EFreeplayEvent::SerializeTo(out));
    // A count of a million with no identifiers after it. Reading must fail without leaving a
    // partly filled list.
    out.WriteInt32(1000000);
    ASSERT_TRUE(out.Close());
  }
  EFPChristmastreeBurn copy;
  BLArchive in;
  ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
  in.SetVersion(fpevents::kKindRecordsVersion);
  EXPECT_FALSE(copy.SerializeFrom(in));
  EXPECT_TRUE(copy.GetTreeIds().empty());
  // A savegame of an older version holds the base record only: the state after Init stays.
  EFPChristmastreeBurn older;
  // Gathers the tree from the scene, so there is a state that reading the older record could
  // wrongly wipe.
  older.Init();
  BLArchive old;
  ASSERT_TRUE(old.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
  // The same cut file is read as one version lower. The reader stops after the base record, never
  // reaches the false count, and so succeeds.
  old.SetVersion(fpevents::kKindRecordsVersion - 1);
  EXPECT_TRUE(older.SerializeFrom(old));
  EXPECT_EQ(older.GetTreeIds(), trees.GetTreeIds());
}

TEST_F(FireEvents, TheRosterMakesTheEightFireKindsThroughTheirGroup) {
  for (const char* name : {"EFPRandomFire", "EFPRandomFireNoHouses", "EFPEventCigarette", "EFPEventCigaretteNoHouses",
                           "EFPEventFlashStrike", "EFPChristmastreeBurn", "EFPBombExplosion", "EFPForestFire"}) {
    // Goes through the general maker instead of the fire group's own, which shows that the group
    // is connected to it.
    std::unique_ptr<EFreeplayEvent> event = fpevents::MakeBuiltKind(name);
    ASSERT_NE(event, nullptr) << name;
    EXPECT_TRUE(event->HasTypeName(name));
  }
  // A name that the fire group does not make yields null rather than some default kind.
  EXPECT_EQ(fpevents::MakeFireKind("EFPRowdy"), nullptr);
  // Before any "MapType" was read the random fire announces no second cause.
  EXPECT_EQ(EFPRandomFire().GetMapType(), -1);
  EXPECT_FLOAT_EQ(EFPEventCigarette().GetMaxDropDistance(), 2500.0f);
}

}  // namespace
