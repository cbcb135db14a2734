// The calendar kinds and the tutorial's opening on scenes built in code under a running freeplay
// controller, with a fixed local date: the zombie's dates, templates, walker and end; the
// fireworks' dates, effects, rockets going up again, duration and looping sound across a load;
// the training kind's weight, parameters, cut-scene and record; the controller's training tick
// and its announcement; the kinds' records.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/seasonal_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_setup.h"
#include "game/freeplay/tutorial_observer.h"
#include "game/missions/game_camera.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "particles/effect_desc.h"
#include "particles/effect_template.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Turns calendar values into the offsets of std::tm: years count from 1900 and months from 0, so
// 2024, 10, 31 becomes tm_year 124, tm_mon 9, tm_mday 31. The weekday and day of the year stay
// zero, because nothing here computes them.
std::tm SeasonDate(int year, int month, int day, int hour, int minute) {
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  date.tm_hour = hour;
  date.tm_min = minute;
  return date;
}

// A firework: a plain object of a particle prototype whose entity carries a one-shot effect.
class SeasonFirework final : public EGenericObject {
 public:
  // The base class is built before the prototype member exists, so it gets a null prototype and
  // the body sets the pointer once the member is ready.
  SeasonFirework() : EGenericObject(AK_OBJECT, nullptr), prototype(Prototype::PT_OBJECT, "rocket.zqp") {
    prototype.mIsParticle = true;
    mPrototype = &prototype;
    effectTemplate = std::make_unique<ParticleEffectTemplate>("rocket");
    ParticleEffectDesc* desc = effectTemplate->AddLayer();
    desc->mType = kParticleOneShot;
    // With no restart of its own, a rocket seen burning again in a test owes it to the event or to
    // the test itself.
    desc->mRestart = false;
    // The particle manager must already exist here, so a firework can only be made after SetUp has
    // created it.
    emitter.AdoptEffect(ParticleManager::Get()->CreateEffectFromTemplate(effectTemplate.get()));
    mEntity = &emitter;
  }
  // Members are destroyed before the base destructor runs. Clearing the pointer keeps the base
  // from seeing an emitter that is already gone.
  ~SeasonFirework() override { mEntity = nullptr; }
  ParticleEffect& Effect() { return *emitter.GetEffect(); }

  Prototype prototype;
  std::unique_ptr<ParticleEffectTemplate> effectTemplate;
  // Declared after the template so that it is destroyed first: the effect it holds was made from
  // that template.
  Emitter_cl emitter;
};

// What the controller shows of an announcement.
class SeasonHud final : public FreeplayHud {
 public:
  void AddEventEntry(const BLWString& textId, const eng::Vec4& place, int32_t objectId, int32_t number) override {
    (void)textId;
    (void)place;
    (void)objectId;
    (void)number;
    ++entries;
  }
  void MarkEventOnMinimap(const eng::Vec4& place) override {
    (void)place;
    ++marks;
  }
  int entries = 0;
  int marks = 0;
};

// A drawn kind that counts the scheduler's tries.
class SeasonCountingKind final : public EFreeplayEvent {
 public:
  SeasonCountingKind() : EFreeplayEvent("EFPSeasonCounting") {
    mEnabled = true;
    mMayAppearAsFirstEvent = true;
    mAverageFrequency = 1000.0f;
  }
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // Counts the try and answers 0, the result of a kind that did not start. It therefore stays
  // inactive and can be drawn again, which lets one object count many tries.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)place;
    (void)object;
    (void)overBudget;
    ++tries;
    return 0;
  }
  void Update() override {}
  int tries = 0;
};

// A small freeplay world rebuilt for each test. Tests place persons, fireworks and spots in the
// scene, then configure a kind of the controller through Zombie or Sylvester, and then drive it
// either directly with Trigger and Update or through the controller with Run.
class SeasonalEvents : public ::testing::Test {
 protected:
  // The table tests also call this by hand, after TearDown, to get a new world for each row.
  // Everything a row depends on must therefore be set up here and not in a constructor.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    SetFreeplayHud(&hud);
    zq_gamespeed.SetFloat(1.0f);
    VirtualObject::RegisterClass();
    ESoundSystem::Create()->Reset();
    ParticleManager::Create();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    // The kinds are looked up through this pointer while the scene and the game deal with the
    // running controller, so both have to be the same object.
    ASSERT_EQ(EFreeplay::Running(), controller);
    for (const eng::Vec3& p : {eng::Vec3{-6000, -6000, 0}, eng::Vec3{6000, -6000, 0}, eng::Vec3{6000, 6000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    controller->CreateEvents();
    // The random sequence restarts from one seed in every SetUp, so draws and template choices
    // repeat from run to run.
    BLSeedRand15(7);
    // A June noon lies outside both calendar windows. A test that sets no date can start the
    // zombie or the fireworks only by ignoring the date.
    SetDate(SeasonDate(2024, 6, 15, 12, 0));
  }
  void TearDown() override {
    SetFreeplayDateSource(nullptr);
    game.reset();
    // Reset by hand because personPrototype is declared after the scene and would otherwise be
    // destroyed before it, while the scene's persons still point to it.
    scene.reset();
    // Comes after the scene, whose fireworks own effects that this manager created.
    ParticleManager::Destroy();
    ESoundSystem::Destroy();
    SetFreeplayHud(nullptr);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
    if (!folder.empty()) testsupport::RemoveTree(folder);
  }

  static void SetDate(const std::tm& date) {
    // The lambda holds its own copy of the date, so the clock stands still: however many ticks a
    // test runs, the kinds see the same minute.
    SetFreeplayDateSource([date] { return date; });
  }
  // The returned element lives inside its document, so the fixture keeps every parsed document.
  // They are held by pointer, which means a growing vector does not move them and earlier
  // references stay valid.
  const BLXmlElement& Parse(const char16_t* text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text);
    const BLXmlElement* element = documents.back()->FirstChildElement();
    EXPECT_NE(element, nullptr);
    return *element;
  }
  template <typename Kind>
  Kind& Event(const char* type) {
    // Finds the controller's own event, so repeated calls with one type within a world give the
    // same object. The name and the Kind argument must agree, or the cast yields null.
    auto* event = dynamic_cast<Kind*>(controller->FindEventByType(type));
    EXPECT_NE(event, nullptr) << type;
    return *event;
  }
  // Loads the parameters and then runs Init, which collects and hides the templates. Persons meant
  // as templates must be in the scene before this call; calling it again collects anew on the same
  // event.
  EFPZombie& Zombie(bool ignoreDate = false) {
    auto& zombie = Event<EFPZombie>("EFPZombie");
    const std::u16string file = std::u16string(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"2\"/><Worth value=\"10\"/>") +
                                u"<IgnoreDate value=\"" + (ignoreDate ? u"1" : u"0") + u"\"/></e>";
    EXPECT_TRUE(zombie.LoadParameters(Parse(file.c_str()), true));
    zombie.Init();
    return zombie;
  }
  // Like Zombie, this must follow the placing of fireworks and spots, since Init collects them.
  // The duration is text because it is pasted into the XML; it is read as seconds of game time.
  EFPSylvester& Sylvester(bool ignoreDate = false, const char16_t* duration = u"180") {
    auto& fireworks = Event<EFPSylvester>("EFPSylvester");
    const std::u16string file = std::u16string(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"2\"/><Worth value=\"10\"/>") +
                                u"<Duration value=\"" + duration + u"\"/><IgnoreDate value=\"" +
                                (ignoreDate ? u"1" : u"0") + u"\"/></e>";
    EXPECT_TRUE(fireworks.LoadParameters(Parse(file.c_str()), true));
    fireworks.Init();
    return fireworks;
  }
  EPerson* Person(const char* name, float x, float y) {
    // The scene takes the new person over; the returned pointer is for the test's use and is no
    // longer good after RemoveActor or TearDown.
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(&personPrototype), false));
    person->SetName(BLString(name).ToWide());
    person->mPosition = {x, y, 0.0f};
    person->SetRole(PRT_CIVILIAN, true);
    return person;
  }
  SeasonFirework* Firework(const char* name, float x, float y) {
    // The scene owns it.
    auto* firework = new SeasonFirework();
    firework->SetName(BLString(name).ToWide());
    firework->mPosition = {x, y, 0.0f};
    scene->AddActor(firework, false);
    return firework;
  }
  // A virtual object: a square of 200 units around (x, y).
  VirtualObject* Spot(const char* name, float x, float y) {
    auto* spot = static_cast<VirtualObject*>(scene->CreateVirtualObject());
    spot->SetName(BLString(name).ToWide());
    // The square is symmetric about (x, y), so a test can compare a position taken from the spot
    // with the same two numbers it passed in.
    Polygon square;
    for (const eng::Vec3& p : {eng::Vec3{x - 100, y - 100, 0}, eng::Vec3{x + 100, y - 100, 0},
                               eng::Vec3{x + 100, y + 100, 0}, eng::Vec3{x - 100, y + 100, 0}})
      square.AddPoint(p, false);
    spot->SetPolygon(square);
    spot->Refresh();
    return spot;
  }
  std::string File(const char* name) {
    // The folder and the file device are made on first use, so tests that write no records leave
    // nothing on disk to remove.
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fpseasonal");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  bool Save(EFreeplayEvent& event, const std::string& path) {
    BLArchive out;
    if (!out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // Save and Load both set the same record version by hand, before any field is written or read;
    // the two must stay equal for a round trip.
    out.SetVersion(fpevents::kKindRecordsVersion);
    const bool written = event.SerializeTo(out);
    // Close stands first so that the archive is closed even when the writing failed; the result is
    // true only if both succeeded.
    return out.Close() && written;
  }
  bool Load(EFreeplayEvent& event, const std::string& path) {
    BLArchive in;
    if (!in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(fpevents::kKindRecordsVersion);
    return event.SerializeFrom(in);
  }
  // One simulation tick of 0.05 s of game time.
  void Run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      // The clock moves before the controller ticks, so each tick sees its new time. 4000 ticks
      // make about 200 s of game time.
      game->GetClock().gameTime += 0.05f;
      controller->Tick();
    }
  }

  testsupport::RecordingConsole console;
  fptest::SteppedHost host;
  SeasonHud hud;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  Prototype personPrototype{Prototype::PT_PERSON, "walker.zqp"};
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// Halloween zombies

TEST_F(SeasonalEvents, TheZombieWalksOnlyOnHalloweenUnlessTheDateIsIgnored) {
  // A result of 2 means the kind started and 0 that it did not. The rows take Halloween, the day
  // on either side and a day far off, then show that ignoring the date opens two of the closed
  // days.
  struct Row {
    int month, day;
    bool ignoreDate;
    int32_t result;
  } rows[] = {{10, 31, false, 2}, {10, 30, false, 0}, {11, 1, false, 0}, {6, 15, false, 0}, {6, 15, true, 2}, {11, 1, true, 2}};
  for (const Row& row : rows) {
    SetDate(SeasonDate(2024, row.month, row.day, 22, 0));
    Person("Zombie01", 300.0f, 400.0f);
    // Fetched inside the loop because each SetUp makes a new controller with new events; a
    // reference from an earlier row would dangle.
    auto& zombie = Zombie(row.ignoreDate);
    eng::Vec4 place{};
    EGenericObject* object = nullptr;
    EXPECT_EQ(zombie.Trigger(place, object, false), row.result) << row.day << "." << row.month << " ignore " << row.ignoreDate;
    // For this kind a successful trigger also activates the event, unlike the training kind, whose
    // activation is left to the controller.
    EXPECT_EQ(zombie.IsActive(), row.result == 2);
    if (zombie.IsActive()) zombie.Finish(true, false);
    // A fresh scene for the next row.
    TearDown();
    SetUp();
  }
}

TEST_F(SeasonalEvents, TheZombieIsACopyOfAHiddenTemplateAtItsPlaceWalkingAndTagged) {
  SetDate(SeasonDate(2024, 10, 31, 22, 0));
  // The two templates differ in case as well as in place: the name prefix is matched without
  // regard to case, and the distant x values tell later which one was copied.
  EPerson* first = Person("ZOMBIE_a", 300.0f, 400.0f);
  EPerson* second = Person("zombie_b", -900.0f, 200.0f);
  Person("walker_zombie", 0.0f, 0.0f);  // the prefix must lead the name
  auto& zombie = Zombie();
  ASSERT_EQ(zombie.GetTemplateIds(), (std::vector<int32_t>{first->GetId(), second->GetId()}));
  for (EPerson* templ : {first, second}) {
    EXPECT_TRUE(templ->IsHidden());
    EXPECT_NE(templ->GetFlags() & OF_HIDDEN, 0u);
  }
  // Counted after Init, so the hidden templates are already included and the one person added by
  // the trigger is the walker.
  const size_t before = static_cast<size_t>(scene->mPersons.GetCount());
  eng::Vec4 place{};
  EGenericObject* object = nullptr;
  ASSERT_EQ(zombie.Trigger(place, object, false), 2);
  ASSERT_EQ(static_cast<size_t>(scene->mPersons.GetCount()), before + 1);
  auto* walker = dynamic_cast<EPerson*>(object);
  ASSERT_NE(walker, nullptr);
  EXPECT_NE(walker, first);
  EXPECT_NE(walker, second);
  EXPECT_FALSE(walker->IsHidden());
  ASSERT_NE(walker->GetRole(), nullptr);
  EXPECT_TRUE(walker->GetRole()->IsZombie()) << "a civilian of behaviour 7";
  EXPECT_EQ(walker->mEventType, zombie.GetEventId());
  EXPECT_GE(zombie.GetEventId(), 0);
  // Either template may be drawn, so the source is worked out from the walker's place: near x =
  // 300 it is the first, otherwise the second at x = -900.
  const EPerson* source = std::abs(walker->mPosition.x - 300.0f) < 1.0f ? first : second;
  // The copy is compared with the place stored when the template was hidden, not with the
  // template's current position.
  EXPECT_NEAR(walker->mPosition.x, source->mHiddenPosition.x, 1.0f);
  EXPECT_NEAR(walker->mPosition.y, source->mHiddenPosition.y, 1.0f);
  EXPECT_FLOAT_EQ(place.x, walker->mPosition.x);
  EXPECT_TRUE(first->IsHidden() && second->IsHidden()) << "the templates serve later runs";

  // The scheduler draws inactive kinds only: a running zombie makes no second one.
  controller->SetDrawsEnabled(true);
  Run(4000);
  EXPECT_TRUE(zombie.IsActive());
  EXPECT_EQ(static_cast<size_t>(scene->mPersons.GetCount()), before + 1) << "no second zombie while the first runs";
  controller->SetDrawsEnabled(false);

  // Solved once nobody carries the tag: the walker and a bystander it tagged.
  EPerson* bitten = Person("bitten", 50.0f, 50.0f);
  // Gives the bystander the event's number by hand, as if the zombie had passed it on. Update
  // keeps the event active while any person carries that number, not just the walker.
  bitten->mEventType = zombie.GetEventId();
  scene->RemoveActor(walker);
  zombie.Update();
  EXPECT_TRUE(zombie.IsActive()) << "the tagged bystander is still there";
  scene->RemoveActor(bitten);
  zombie.Update();
  EXPECT_FALSE(zombie.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(zombie).success);
}

TEST_F(SeasonalEvents, AZombieWithoutTemplatesCannotStartAndItsRecordDropsLostTemplates) {
  // No person is in the scene yet, so Init finds no template. The date is ignored to make sure
  // that the lack of templates alone causes the 0.
  auto& empty = Zombie(true);
  eng::Vec4 place{};
  EGenericObject* object = nullptr;
  EXPECT_EQ(empty.Trigger(place, object, false), 0);
  EXPECT_FALSE(empty.IsActive());

  EPerson* kept = Person("zombie1", 100.0f, 100.0f);
  EPerson* lost = Person("zombie2", 200.0f, 100.0f);
  // The same event object as above, now initialised again with two persons to find.
  auto& zombie = Zombie(true);
  ASSERT_EQ(zombie.GetTemplateIds().size(), 2u);
  ASSERT_TRUE(Save(zombie, File("zombie.rec")));
  scene->RemoveActor(lost);
  // A separate event that never loaded parameters, so the ignored date can only have come from the
  // record. The saved ids are checked against the scene at load, and the removed person's id is
  // dropped.
  EFPZombie loaded;
  ASSERT_TRUE(Load(loaded, File("zombie.rec")));
  EXPECT_TRUE(loaded.GetIgnoreDate());
  EXPECT_EQ(loaded.GetTemplateIds(), std::vector<int32_t>{kept->GetId()});
}

// ---------------------------------------------------------------------------------------------
// New Year fireworks

TEST_F(SeasonalEvents, TheFireworksBurnOnlyInTheFirstFourMinutesOfTheYear) {
  // The rows close in on the window from each side: minute 3 still starts and minute 4 does not,
  // the second of January and the last minute of December fail, and 1:01 shows that the hour
  // counts as well as the minute.
  struct Row {
    int month, day, hour, minute;
    bool ignoreDate;
    int32_t result;
  } rows[] = {{1, 1, 0, 0, false, 2},   {1, 1, 0, 3, false, 2},  {1, 1, 0, 4, false, 0}, {1, 2, 0, 2, false, 0},
              {12, 31, 23, 59, false, 0}, {1, 1, 1, 1, false, 0}, {7, 4, 15, 30, true, 2}};
  for (const Row& row : rows) {
    SetDate(SeasonDate(2025, row.month, row.day, row.hour, row.minute));
    Firework("firework01", 0.0f, 0.0f);
    auto& fireworks = Sylvester(row.ignoreDate);
    eng::Vec4 place{};
    EGenericObject* object = nullptr;
    EXPECT_EQ(fireworks.Trigger(place, object, false), row.result)
        << row.day << "." << row.month << " " << row.hour << ":" << row.minute << " ignore " << row.ignoreDate;
    EXPECT_EQ(fireworks.GetSoundHandle() >= 0, row.result == 2) << "the loop plays only while they burn";
    TearDown();
    SetUp();
  }
}

TEST_F(SeasonalEvents, TheFireworksStayDarkUntilTheirStartAndEndSolvedAfterTheDuration) {
  SetDate(SeasonDate(2025, 1, 1, 0, 1));
  SeasonFirework* rocket = Firework("FireWork_a", 100.0f, 0.0f);
  SeasonFirework* other = Firework("firework_b", 200.0f, 0.0f);
  Firework("oldfirework", 300.0f, 0.0f);  // the prefix must lead the name
  // Placed first but without the prefix, so it must be passed over. Of the two spots that match,
  // the earlier one gives the sound its place.
  Spot("square", 10.0f, 10.0f);
  Spot("Firework_sound", 1500.0f, -700.0f);
  Spot("firework_second", 9.0f, 9.0f);
  // Sets the rocket burning before Init; without this, the check that Init stopped it could pass
  // on an effect that had never run.
  rocket->Effect().Restart();
  auto& fireworks = Sylvester();
  ASSERT_EQ(fireworks.GetFireworkIds(), (std::vector<int32_t>{rocket->GetId(), other->GetId()}));
  EXPECT_TRUE(rocket->Effect().IsFinished()) << "stopped at the start of the game";
  EXPECT_FLOAT_EQ(fireworks.GetSoundPosition().x, 1500.0f) << "the first virtual object of the name";
  EXPECT_FLOAT_EQ(fireworks.GetSoundPosition().y, -700.0f);

  eng::Vec4 place{};
  EGenericObject* object = nullptr;
  ASSERT_EQ(fireworks.Trigger(place, object, false), 2);
  EXPECT_EQ(object, nullptr);
  EXPECT_FLOAT_EQ(place.x, 1500.0f);
  EXPECT_FLOAT_EQ(place.y, -700.0f);
  EXPECT_FALSE(rocket->Effect().IsFinished());
  EXPECT_FALSE(other->Effect().IsFinished());
  EXPECT_GE(fireworks.GetSoundHandle(), 0);

  // "Duration" 180: still burning one tick short of 180 s of game time, solved at 180 s.
  const float tick = GetSceneGameSession().GetTickLength();
  ASSERT_GT(tick, 0.0f);
  // Adding 0.5 rounds to the nearest whole tick, so a quotient just below a whole number is not
  // cut down by one. A tick of 0.05 s, for example, gives 3600.
  const int ticks = static_cast<int>(180.0f / tick + 0.5f);
  // Updates the event directly, without the controller. The date stays at 0:01 throughout, so the
  // end comes from the elapsed duration and not from the calendar window closing.
  for (int i = 0; i < ticks - 1; ++i) fireworks.Update();
  EXPECT_TRUE(fireworks.IsActive());
  fireworks.Update();
  EXPECT_FALSE(fireworks.IsActive());
  EXPECT_TRUE(controller->GetLastEnd(fireworks).success);
  EXPECT_EQ(fireworks.GetSoundHandle(), -1) << "the loop stops";
  EXPECT_TRUE(rocket->Effect().IsFinished());
  EXPECT_TRUE(other->Effect().IsFinished());
}

TEST_F(SeasonalEvents, FinishedRocketsGoUpAgainAtAbout2000In32768Ticks) {
  SeasonFirework* rocket = Firework("firework", 0.0f, 0.0f);
  // The duration is far longer than the 6050 updates below, so the event cannot end in the middle
  // of the count.
  auto& fireworks = Sylvester(true, u"100000");
  eng::Vec4 place{};
  EGenericObject* object = nullptr;
  ASSERT_EQ(fireworks.Trigger(place, object, false), 2);
  // Seeded again after the trigger so that the count does not depend on how many random numbers
  // the setup used.
  BLSeedRand15(99);
  constexpr int kTicks = 6000;
  int restarts = 0;
  for (int i = 0; i < kTicks; ++i) {
    // Putting the rocket out before each update makes every pass a separate trial with the same
    // chance, about 0.061.
    rocket->Effect().Stop();  // the rocket has burnt out
    ASSERT_TRUE(rocket->Effect().IsFinished());
    fireworks.Update();
    if (!rocket->Effect().IsFinished()) ++restarts;
  }
  // 6000 × 2000 / 32768 ≈ 366.
  EXPECT_GT(restarts, 290);
  EXPECT_LT(restarts, 450);
  // A burning rocket is left alone.
  rocket->Effect().Restart();
  for (int i = 0; i < 50; ++i) fireworks.Update();
  EXPECT_FALSE(rocket->Effect().IsFinished());
}

TEST_F(SeasonalEvents, TheFireworksRecordStartsTheLoopAgainAndDropsLostObjects) {
  SeasonFirework* kept = Firework("firework1", 0.0f, 0.0f);
  SeasonFirework* lost = Firework("firework2", 10.0f, 0.0f);
  Spot("firework_place", 40.0f, 50.0f);
  auto& fireworks = Sylvester(true, u"90");
  // An idle record starts no sound.
  ASSERT_TRUE(Save(fireworks, File("idle.rec")));
  EFPSylvester idle;
  ASSERT_TRUE(Load(idle, File("idle.rec")));
  EXPECT_EQ(idle.GetSoundHandle(), -1);

  eng::Vec4 place{};
  EGenericObject* object = nullptr;
  ASSERT_EQ(fireworks.Trigger(place, object, false), 2);
  ASSERT_GE(fireworks.GetSoundHandle(), 0);
  ASSERT_TRUE(Save(fireworks, File("burning.rec")));
  // Removed between saving and loading, so the record still names an object that the scene no
  // longer has.
  scene->RemoveActor(lost);
  EFPSylvester loaded;
  ASSERT_TRUE(Load(loaded, File("burning.rec")));
  EXPECT_TRUE(loaded.IsActive());
  EXPECT_TRUE(loaded.GetIgnoreDate());
  // The 90 differs from the 180 of a newly made event, which proves that the value was read from
  // the record.
  EXPECT_FLOAT_EQ(loaded.GetDuration(), 90.0f);
  EXPECT_EQ(loaded.GetFireworkIds(), std::vector<int32_t>{kept->GetId()});
  EXPECT_GE(loaded.GetSoundHandle(), 0) << "the loop plays again after the load";
  EXPECT_FLOAT_EQ(loaded.GetSoundPosition().x, 40.0f);
  EXPECT_FLOAT_EQ(loaded.GetElapsed(), 0.0f) << "a loaded game burns them for a full duration again";

  // A record cut short fails and changes nothing.
  EFPSylvester cut;
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(File("cut.rec").c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(fpevents::kKindRecordsVersion);
    // The qualified call skips the kind's own override and writes the base part only. One bool
    // follows, so reading fails inside the kind's own fields and not in the base part.
    ASSERT_TRUE(static_cast<EFreeplayEvent&>(cut).EFreeplayEvent::SerializeTo(out));
    out.WriteBool(true);
    ASSERT_TRUE(out.Close());
  }
  EXPECT_FALSE(Load(cut, File("cut.rec")));
  // Still the value of a new event: the failed load must not leave some fields changed, nor start
  // the loop.
  EXPECT_FLOAT_EQ(cut.GetDuration(), 180.0f);
  EXPECT_EQ(cut.GetSoundHandle(), -1);
}

// ---------------------------------------------------------------------------------------------
// The tutorial's opening

TEST_F(SeasonalEvents, TheTrainingKindIsNeverDrawnAndReadsNoParameters) {
  EFreeplayEvent* training = controller->GetTrainingEvent();
  ASSERT_NE(dynamic_cast<EFPTraining*>(training), nullptr);
  EXPECT_EQ(controller->FindEventByType("EFPTraining"), nullptr) << "not in the roster";
  // Offers values that would enable and weight any other kind. The load reports success, as it
  // does for the empty element below, yet none of them is taken over.
  EXPECT_TRUE(training->LoadParameters(
      Parse(u"<e><Enabled value=\"1\"/><AverageFrequency value=\"50\"/><Worth value=\"3\"/></e>"), true));
  EXPECT_TRUE(training->LoadParameters(Parse(u"<e/>"), true));
  EXPECT_FLOAT_EQ(training->GetAverageFrequency(), 0.0f);
  EXPECT_FALSE(training->IsEnabled());
  EXPECT_FLOAT_EQ(training->GetWorth(), 10.0f) << "the constructor's value stands";
  EXPECT_EQ(training->GetTextId().GetLength(), 0);
  EXPECT_EQ(training->GetPoints(), 0);
}

TEST_F(SeasonalEvents, TheTrainingCutsceneBeginsOnceAndEndsOnce) {
  auto& training = *dynamic_cast<EFPTraining*>(controller->GetTrainingEvent());
  GameCamera& camera = *controller->GetCameraController();
  // Before the trigger the end does nothing.
  training.EndCutscene();
  EXPECT_FALSE(camera.IsActive());
  EXPECT_FALSE(camera.AreBarsSlidingOut());

  eng::Vec4 place{};
  EGenericObject* object = nullptr;
  ASSERT_EQ(training.Trigger(place, object, false), 2);
  EXPECT_GE(training.GetEventId(), 0) << "a number of its own";
  EXPECT_FALSE(training.IsActive()) << "the trigger leaves the activation to the controller";
  EXPECT_TRUE(training.IsCutsceneRunning());
  EXPECT_TRUE(camera.IsActive());
  EXPECT_TRUE(camera.AreBarsSlidingIn());
  ASSERT_NE(controller->GetObservers().FindByType(EFPObserverTraining::kType), nullptr);
  EXPECT_EQ(controller->GetObservers().FindByType(EFPObserverTraining::kType)->GetWatchedId(), 0);

  training.EndCutscene();
  EXPECT_FALSE(training.IsCutsceneRunning());
  EXPECT_TRUE(camera.AreBarsSlidingOut());
  EXPECT_FLOAT_EQ(camera.GetLetterboxHold(), EFPTraining::kLetterboxHold);
  // A second end changes nothing more.
  camera.BeginCutscene(true, false);
  training.EndCutscene();
  EXPECT_TRUE(camera.IsActive()) << "the second end leaves the camera alone";
}

TEST_F(SeasonalEvents, ASaveDuringTheCutsceneKeepsItRunning) {
  auto& training = *dynamic_cast<EFPTraining*>(controller->GetTrainingEvent());
  eng::Vec4 place{};
  EGenericObject* object = nullptr;
  ASSERT_EQ(training.Trigger(place, object, false), 2);
  ASSERT_TRUE(Save(training, File("training.rec")));
  EFPTraining loaded;
  ASSERT_TRUE(Load(loaded, File("training.rec")));
  EXPECT_TRUE(loaded.IsCutsceneRunning());
  EXPECT_EQ(loaded.GetEventId(), training.GetEventId());
  training.EndCutscene();
  ASSERT_TRUE(Save(training, File("after.rec")));
  // Loads into the object that was running a moment ago, so the flag must be overwritten with
  // false and not merely left at its default.
  ASSERT_TRUE(Load(loaded, File("after.rec")));
  EXPECT_FALSE(loaded.IsCutsceneRunning());
  // A record without the two flags fails.
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(File("short.rec").c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(fpevents::kKindRecordsVersion);
    // The zombie serves only as a source of a base record; the qualified call below leaves out its
    // own fields, so the training kind finds the base part and then the end of the data.
    EFPZombie base;
    ASSERT_TRUE(static_cast<EFreeplayEvent&>(base).EFreeplayEvent::SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  EFPTraining cut;
  EXPECT_FALSE(Load(cut, File("short.rec")));
}

TEST_F(SeasonalEvents, TheTrainingTickTriggersOnceAnnouncesQuietlyAndNeverDraws) {
  auto* drawn = new SeasonCountingKind();
  // The controller keeps the event from here on; the raw pointer stays behind only to read the
  // counter.
  controller->AddEvent(drawn);
  controller->SetDrawsEnabled(true);
  // Draws are enabled as well, so the zero tries below are due to training mode and not to a
  // switched-off scheduler.
  controller->SetTrainingMode(true);
  Run(400);
  EXPECT_EQ(drawn->tries, 0) << "the scheduler never runs in training";
  EXPECT_TRUE(controller->IsTrainingStarted());
  EXPECT_TRUE(controller->IsTrainingRunning());
  auto& training = *dynamic_cast<EFPTraining*>(controller->GetTrainingEvent());
  // The trigger alone leaves the kind inactive, so this shows that the controller's tick completed
  // the start.
  EXPECT_TRUE(training.IsActive());
  EXPECT_EQ(hud.marks, 0) << "no minimap mark";
  EXPECT_EQ(hud.entries, 0) << "no HUD entry";
  ASSERT_TRUE(controller->GetObservers().HasType(EFPObserverTraining::kType));
  EXPECT_EQ(controller->GetObservers().FindWatchingByType(EFPObserverTraining::kType, 1), nullptr) << "triggered once";
  // The end of the opening flight ends the cut-scene.
  EXPECT_TRUE(training.IsCutsceneRunning());
  // Called by hand in place of a real camera flight; the controller passes the signal on to the
  // training kind, which ends its cut-scene.
  controller->OnCameraMoveFinished();
  EXPECT_FALSE(training.IsCutsceneRunning());

  // Outside training the scheduler draws.
  controller->SetTrainingMode(false);
  // About 100 s of game time. Draws are random, so the test asks only for at least one try and not
  // for an exact number.
  Run(2000);
  EXPECT_GT(drawn->tries, 0);
}

TEST_F(SeasonalEvents, TheGroupsMakerMakesTheThreeKinds) {
  for (const char* type : {"EFPZombie", "EFPSylvester", "EFPTraining"}) {
    // Ownership passes to the caller, and the new kind is not added to the controller.
    const std::unique_ptr<EFreeplayEvent> kind = fpevents::MakeSeasonalKind(type);
    ASSERT_NE(kind, nullptr) << type;
    EXPECT_STREQ(kind->GetTypeName().ToNarrow().GetText(), type);
    EXPECT_NE(fpevents::MakeEvent(type), nullptr);
  }
  // A type name from outside this group gives null.
  EXPECT_EQ(fpevents::MakeSeasonalKind("EFPEventHeartAttack"), nullptr);
}

}  // namespace
