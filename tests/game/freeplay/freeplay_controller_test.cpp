// The freeplay controller on a scene built in code in a game session: the clock speed by hour and
// factor, the clock's start by mode, the time-zone table and the spawn traffic it rescales, the
// statistics pass with its throttle, the spawn limits, the hook dispatch to a recording observer
// list, the escape paths, the fire plane, the play-time and streak achievements, the cheats, and
// what a multiplayer client's tick runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/music.h"
#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actors/spawn_point.h"
#include "game/actors/trigger.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/missions/mission_factory.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/achievements.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"

namespace {

using FcSessionHost = fptest::SteppedHost;
using FcPopup = fptest::RecordingPopup;

// An event kind whose updates the test counts.
class FcEvent final : public EFreeplayEvent {
 public:
  explicit FcEvent(const char* type) : EFreeplayEvent(type) {}
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // Answers 0 and leaves place and object as the caller passed them. It does not make the event
  // active either, so a test that needs a running event calls Start instead.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)place;
    (void)object;
    (void)overBudget;
    return 0;
  }
  void Update() override { ++updates; }
  // Makes the event active under a number the test picks, without going through Trigger or the
  // scheduler. The number is what FindEventByNumber looks up and what a person's mEventType refers
  // to, so give different numbers to events that live in the same controller.
  void Start(int32_t number) {
    SetEventId(number);
    mActive = true;
  }
  int updates = 0;
};

// An observer that writes down every hook it hears with its arguments.
class FcRecordingObserver final : public EFreeplayObserver {
 public:
  // The watched value is an object's id, taken from GetId() in the tests that watch something and
  // 0 in the one that does not. The type is also the handle by which RemoveObserverByType takes
  // the observer out again.
  FcRecordingObserver(int32_t type, int32_t watched) : EFreeplayObserver(type, watched) {}
  int32_t Update() override {
    log.push_back("update");
    return 0;
  }
  // The three action hooks read the owner straight from the info, so the info must not be null.
  // The owner itself may be, and is then written as "null".
  int32_t OnActionEnd(const char* name, EActionInfo* info) override { return Note("end", name, info->owner); }
  int32_t OnActionStart(const char* name, EActionInfo* info) override { return Note("start", name, info->owner); }
  int32_t OnActionAbort(const char* name, EActionInfo* info) override { return Note("abort", name, info->owner); }
  // Reads the event's state at the very moment of the hook, so the log line tells whether the
  // event had already ended when observers were told. The line ends in " over" as well when no
  // event was set, which is why the test of all hooks expects "pathend street7 unit over".
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override {
    log.push_back("pathend " + std::string(path->GetName().GetText()) + " " + Id(object) +
                  (eventActiveAtPathEnd != nullptr && eventActiveAtPathEnd->IsActive() ? " active" : " over"));
    return answer;
  }
  void OnBulldozed(EGenericObject* vehicle, EGenericObject* object) override {
    log.push_back("bulldozed " + Id(vehicle) + " " + Id(object));
  }
  bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) override {
    log.push_back("bulldoze? " + Id(vehicle) + " " + Id(object));
    return allow;
  }
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) override {
    log.push_back("move " + Id(mover) + " " + Id(obstacle) + " " + std::to_string(step));
    return answer;
  }
  // Logs one component of each vector, cut to whole numbers so the text compares exactly: a point
  // of 250, a normal of 50 and a force of 75 give "250 50 75". Test values should differ from each
  // other, or swapped arguments would go unnoticed.
  void OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point, const eng::Vec4& normal,
                   float force) override {
    log.push_back("collision " + Id(first) + " " + Id(second) + " " + std::to_string(static_cast<int>(point.x)) + " " +
                  std::to_string(static_cast<int>(normal.z)) + " " + std::to_string(static_cast<int>(force)));
  }
  // The position is optional: " at" stands for a given one and " free" for null. Its coordinates
  // are not logged.
  bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) override {
    log.push_back("shot? " + Id(shooter) + " " + Id(target) + (position != nullptr ? " at" : " free"));
    return allow;
  }
  void OnTrigger(const char* name, EGenericObject* object) override {
    log.push_back("trigger " + std::string(name) + " " + Id(object));
  }
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override {
    log.push_back("command? " + std::string(command) + " " + Id(unit) + " " + Id(target));
    return allow;
  }
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override {
    log.push_back("used " + Id(user) + " " + Id(object));
  }

  std::vector<std::string> log;
  // What the action, path end and move collision hooks return. The tests use 0 for no objection
  // and 2 to see the controller pass a non-zero answer on.
  int32_t answer = 0;
  bool allow = true;
  // Only looked at, not owned. The event has to outlive the path end calls made while this is set.
  const EFreeplayEvent* eventActiveAtPathEnd = nullptr;

 private:
  // Accepts null because some hooks are called without a target, as in the refused shot at
  // nothing, which is logged as "shot? unit null free".
  static std::string Id(const EGenericObject* object) {
    return object != nullptr ? std::string(object->GetName().GetText()) : std::string("null");
  }
  int32_t Note(const char* hook, const char* name, const EGenericObject* owner) {
    log.push_back(std::string(hook) + " " + name + " " + Id(owner));
    return answer;
  }
};

// Holds one scene, one session and one running controller for each test. The console, the session
// host, the popup host and the console variables are process-wide, so whatever a test changes
// there has to be put back for the tests after it.
class FreeplayController : public ::testing::Test {
 protected:
  // The console and the host are in place before the scene and the session are built, and the
  // controller comes last because it enters the session as its running mission. Tests that need
  // another mode call Make again.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    SpawnPoint::RegisterClass();
    Trigger::RegisterClass();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    Make(FPM_NEVERENDING);
  }
  // The controller is not deleted here: it goes with the session. The popup host is cleared
  // because the tests hand over a popup that is a local of the test body and is already destroyed
  // by now.
  void TearDown() override {
    zq_gamespeed.SetFloat(1.0f);
    // Back to 20 ticks a second, a tick of 0.05 s, which the countdown and fire plane tests count
    // on; the test of an hour's play sets 1.
    zq_tickspersecond.SetInt(20);
    game.reset();
    scene.reset();
    SetAchievementPopupHost(nullptr);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // A new controller of the mode becomes the session's running mission (the old one goes).
  void Make(int32_t mode) {
    // The constructor itself registers the controller with the session, so the bare new does not
    // leak. Zones, counters, events and observers set on the previous controller do not carry over
    // and have to be set again after Make.
    controller = new EFreeplay(mode);
    ASSERT_EQ(EFreeplay::Running(), controller);
  }
  // The name matters beyond display: the recording observer logs objects by it, and the escape
  // path and hook tests recognise paths and units by it.
  EGenericObject* AddObject(uint32_t kind, const char* name) {
    auto* object = new EGenericObject(kind);
    object->SetName(BLString(name).ToWide());
    return static_cast<EGenericObject*>(scene->AddActor(object, false));
  }
  EPerson* AddPerson(int32_t role, const char* name) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetName(BLString(name).ToWide());
    person->SetRole(role, true);
    return person;
  }
  SpawnPoint* AddSpawnPoint(int32_t type, float interval) {
    auto* point = static_cast<SpawnPoint*>(scene->AddActor(new SpawnPoint(), false));
    point->mType = type;
    point->mInterval = interval;
    return point;
  }
  // Makes a fire object with an event's tag but no owner, so it feeds the statistics by tag and
  // not the count of burning objects. Ignite is the counterpart: an owner and no tag.
  EFireObject* AddFire(int32_t tag, float energy, bool burning) {
    auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
    scene->AddActor(fire, true);
    // Adds the fire to the scene's active list only if AddActor has not done so. Without the flag
    // check it could be listed twice and be counted twice under its tag.
    if (!fire->mListed) {
      scene->AddActiveFireObject(fire);
      fire->mListed = true;
    }
    fire->mEventId = tag;
    fire->mEnergy = energy;
    fire->mBurning = burning;
    return fire;
  }
  // Gives the object a fire object of its own (untagged) in the state; an object burns while one
  // of its fire objects does.
  EFireObject* Ignite(EGenericObject* object, bool burning = true) {
    // The link is made in both directions: the fire knows its owner and the owner lists the fire.
    // The fire is returned so that a test can put the object out or relight it by flipping
    // mBurning.
    auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
    scene->AddActor(fire, true);
    fire->mOwner = object;
    fire->mBurning = burning;
    object->mFireObjects.push_back(fire);
    return fire;
  }
  void SetTime(int32_t hour, int32_t minute) { scene->SetTimeOfDay(hour, minute, 0); }
  // Factors left at 1.0 do not change the spawn rates, so tests that care only about the start
  // times can leave them out.
  static FreeplayTimeZone Zone(int32_t hour, int32_t minute, float person = 1.0f, float vehicle = 1.0f) {
    FreeplayTimeZone zone;
    zone.startHour = hour;
    zone.startMinute = minute;
    zone.factors[FreeplayTimeZone::kPersonTraffic] = person;
    zone.factors[FreeplayTimeZone::kVehicleTraffic] = vehicle;
    return zone;
  }

  testsupport::RecordingConsole console;
  FcSessionHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  // A plain pointer into the session. It dangles once the game is reset, and Make replaces it, so
  // do not keep copies of it across either.
  EFreeplay* controller = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Modes and the factory

TEST_F(FreeplayController, TheFactoryMakesAControllerOfEachStartKindAndNoneOutsideThem) {
  RegisterFreeplayController();
  // The start kinds 0 to 4 are the mode values themselves, and 3 and 4 are the multiplayer ones.
  // The session already holds the fixture's controller, so even the first one made here replaces
  // another.
  for (int32_t kind = 0; kind <= 4; ++kind) {
    // The session takes each new controller as its running mission (and deletes the one before).
    EMission* made = CreateFreeplayController(kind);
    ASSERT_EQ(made, game->GetMission());
    auto* freeplay = dynamic_cast<EFreeplay*>(made);
    ASSERT_NE(freeplay, nullptr) << kind;
    EXPECT_EQ(freeplay->GetMode(), kind);
    EXPECT_EQ(freeplay->IsMultiplayerMode(), kind >= 3) << kind;
    // Its start values.
    EXPECT_TRUE(freeplay->IsFirePlaneReady());
    EXPECT_EQ(freeplay->GetTimeZoneIndex(), 0);
    // -1 means that no zone has been in force yet. The first tick sets the previous index equal to
    // the current one.
    EXPECT_EQ(freeplay->GetPreviousTimeZoneIndex(), -1);
    EXPECT_EQ(freeplay->GetTickCount(), 0);
    EXPECT_FALSE(freeplay->IsRankingEligible());
    EXPECT_TRUE(freeplay->UsesCursorModes());
  }
  // Covers the values just outside the range on both sides, -1 and 5, and one far above it.
  for (int32_t kind : {-1, 5, 99}) EXPECT_EQ(CreateFreeplayController(kind), nullptr) << kind;
}

TEST_F(FreeplayController, WhileItExistsTheSeamsAnswerFromIt) {
  EXPECT_TRUE(GetSceneFreeplay().IsRunning());
  ASSERT_NE(GetUnitCatalogueFreeplay(), nullptr);
  // Swapping the controller while the seams are in use shows that they answer from the one running
  // now and not from the one they first met.
  Make(FPM_CHALLENGE_MP);
  EXPECT_EQ(GetSceneFreeplay().GetMode(), FPM_CHALLENGE_MP);
  EXPECT_EQ(GetUnitCatalogueFreeplay()->GetStartKind(), FPM_CHALLENGE_MP);
  controller->SetVehicleAllowance(u"LF 20", 3);
  EXPECT_EQ(GetUnitCatalogueFreeplay()->GetBaseVehicleCount(u"LF 20"), 3);
  // A vehicle without an allowance answers -1, which keeps "no entry" apart from an allowance of
  // 0.
  EXPECT_EQ(GetUnitCatalogueFreeplay()->GetBaseVehicleCount(u"RTW"), -1);
  // A blocked spawn point leaves the game time.
  GetSceneFreeplay().OnSpawnBlocked(nullptr);
  // A second block at the same game time is stored as well: equal times are not merged, so the
  // list counts the blocks. A null spawn point is accepted.
  GetSceneFreeplay().OnSpawnBlocked(nullptr);
  EXPECT_EQ(controller->GetBlockedSpawnTimes().size(), 2u);
  // Events by number.
  auto* event = new FcEvent("EFPTest");
  controller->AddEvent(event);
  event->Start(41);
  EXPECT_EQ(controller->FindEventByNumber(41), event);
  EXPECT_EQ(controller->FindEventByNumber(40), nullptr);
  // The session's pause reaches the controller without harm.
  game->Pause(false, false);
  game->Resume();
  // Deletes the controller along with the session, so from here on only the seams may be asked and
  // the fixture's controller pointer must not be used. TearDown's own reset then finds an empty
  // pointer and does nothing.
  game.reset();
  EXPECT_FALSE(GetSceneFreeplay().IsRunning()) << "gone with the controller";
  EXPECT_EQ(GetUnitCatalogueFreeplay(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Clock and time zones

TEST_F(FreeplayController, TheClockSpeedFollowsTheHourAndTheFactor) {
  struct Row {
    float factor;
    int32_t hour;
    int32_t minute;
    int32_t speed;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The base speed is 24 from 6:00 up to 18:59 and 48 outside that, multiplied by the factor: 2.0
  // at 3:00 gives 96. A factor of 0.01 gives 0.24 by day and 0.48 by night, both ending as 0, and
  // a negative or NaN factor gives 0 too.
  const Row rows[] = {{1.0f, 5, 59, 48},  {1.0f, 6, 0, 24},   {1.0f, 18, 59, 24}, {1.0f, 19, 0, 48},
                      {0.01f, 12, 0, 0},  {0.01f, 23, 0, 0},  {2.0f, 12, 0, 48},  {2.0f, 3, 0, 96},
                      {-1.0f, 12, 0, 0},  {nan, 12, 0, 0}};
  // This tick also sets the time of day to the mode's start, so without it the first row's 5:59
  // would be overwritten before its speed was worked out.
  controller->Tick();  // the first tick starts the clock
  for (const Row& row : rows) {
    controller->SetTimeSpeedFactor(row.factor);
    SetTime(row.hour, row.minute);
    controller->Tick();
    EXPECT_EQ(scene->GetTimeSpeed(), row.speed) << row.factor << " at " << row.hour << ":" << row.minute;
  }
}

TEST_F(FreeplayController, TheClockStartsAtTheModesStartTime) {
  struct Row {
    int32_t mode;
    int32_t hour;
    int32_t minute;
    int32_t speed;
  };
  // The campaign ignores the start time it is given (6:00) and begins at noon with the clock
  // standing still, speed 0. The other two modes take the given time and start at speed 1.
  const Row rows[] = {{FPM_NEVERENDING, 6, 0, 1}, {FPM_CAMPAIGN, 12, 0, 0}, {FPM_CHALLENGE, 7, 30, 1}};
  for (const Row& row : rows) {
    Make(row.mode);
    controller->SetStartTime(row.mode == FPM_CHALLENGE ? 7 : 6, row.mode == FPM_CHALLENGE ? 30 : 0);
    controller->SetTimeZones({Zone(0, 0), Zone(7, 0), Zone(12, 0)});
    // The scene and the session clock are set to values no row expects, so a pass shows that the
    // first tick really sets the time of day and that the zone change tick does not start from the
    // session's 345.
    SetTime(21, 15);
    game->GetClock().gameTime = 345.0f;
    controller->Tick();
    EXPECT_EQ(scene->GetTimeOfDay().hour, row.hour) << row.mode;
    EXPECT_EQ(scene->GetTimeOfDay().minute, row.minute) << row.mode;
    EXPECT_EQ(scene->GetTimeSpeed(), row.speed) << row.mode;
    // With zones from 0:00, 7:00 and 12:00, the start times 6:00, 12:00 and 7:30 fall into zones
    // 0, 2 and 1.
    EXPECT_EQ(controller->GetTimeZoneIndex(), controller->FindTimeZoneIndex(row.hour, row.minute));
    // Previous and current zone are equal after the start, so the start does not look like a
    // change of zone.
    EXPECT_EQ(controller->GetPreviousTimeZoneIndex(), controller->GetTimeZoneIndex());
    EXPECT_EQ(controller->GetTimeZoneChangeTick(), 0);
    EXPECT_TRUE(controller->IsMorning() || row.mode == FPM_CAMPAIGN);
    EXPECT_EQ(controller->GetTickCount(), 1);
  }
}

TEST_F(FreeplayController, TheZoneInForceIsTheLastStartedOneAndTheDayWraps) {
  EXPECT_EQ(controller->FindTimeZoneIndex(12, 0), -1) << "no zones";
  controller->SetTimeZones({Zone(6, 0), Zone(12, 30), Zone(20, 0)});
  struct Row {
    int32_t hour;
    int32_t minute;
    int32_t zone;
  };
  // A zone holds from its own first minute until the minute before the next: 12:29 is still zone 0
  // and 12:30 is zone 1. Times before the first start, such as 5:59, belong to the last zone of
  // the day before, here zone 2.
  const Row rows[] = {{0, 0, 2},   {5, 59, 2},  {6, 0, 0},   {12, 29, 0},
                      {12, 30, 1}, {19, 59, 1}, {20, 0, 2}, {23, 59, 2}};
  for (const Row& row : rows)
    EXPECT_EQ(controller->FindTimeZoneIndex(row.hour, row.minute), row.zone) << row.hour << ":" << row.minute;
  controller->SetTimeZones({Zone(8, 0)});
  // With a single zone the wrap leads back to that same zone, so 3:00 falls into it although it
  // starts at 8:00.
  EXPECT_EQ(controller->FindTimeZoneIndex(3, 0), 0);
}

TEST_F(FreeplayController, AZoneChangeRescalesThePersonAndVehicleSpawnRates) {
  SpawnPoint* walkers = AddSpawnPoint(SpawnPoint::SPT_PERSON, 12.0f);
  SpawnPoint* cars = AddSpawnPoint(SpawnPoint::SPT_VEHICLE, 20.0f);
  // Type 7 is neither the person nor the vehicle type, and its interval must still be 30 after the
  // zone has changed.
  SpawnPoint* other = AddSpawnPoint(7, 30.0f);
  controller->SetTimeZones({Zone(0, 0, 0.5f, 1.0f), Zone(12, 0, 2.0f, 0.25f), Zone(18, 0, 0.0f, 1.0f)});
  // The start (06:00, zone 0) applies its factors to the map's rates (rate = 1 / interval).
  controller->Tick();
  // A factor of 0.5 halves the rate, so the walkers' interval goes from 12 to 24. The cars' factor
  // of 1 keeps theirs at 20.
  EXPECT_FLOAT_EQ(1.0f / walkers->mInterval, 0.5f / 12.0f);
  EXPECT_FLOAT_EQ(1.0f / cars->mInterval, 1.0f / 20.0f);
  // Noon: divided by the old factor, multiplied by the new.
  SetTime(12, 0);
  controller->Tick();
  // The rate 0.5/12 divided by the old 0.5 and multiplied by 2 is 2/12, an interval of 6. For the
  // cars 1/20 becomes 0.25/20, an interval of 80. Without the division the factors of successive
  // zones would pile up.
  EXPECT_FLOAT_EQ(1.0f / walkers->mInterval, 2.0f / 12.0f);
  EXPECT_FLOAT_EQ(1.0f / cars->mInterval, 0.25f / 20.0f);
  EXPECT_FLOAT_EQ(other->mInterval, 30.0f) << "other spawn points are left alone";
  EXPECT_EQ(controller->GetTimeZoneIndex(), 1);
  EXPECT_EQ(controller->GetPreviousTimeZoneIndex(), 0);
  EXPECT_EQ(controller->GetTimeZoneChangeTick(), 2);
  // A factor of 0 in the evening would stop the point for good: it is taken as 0.01, and the
  // next zone brings the map's rate back.
  SetTime(18, 0);
  controller->Tick();
  // A rate of 0 would make the interval infinite, and no later factor could bring it back. With
  // 0.01 it is 12 / 0.01 = 1200, long but reversible.
  EXPECT_TRUE(std::isfinite(walkers->mInterval));
  EXPECT_FLOAT_EQ(1.0f / walkers->mInterval, 0.01f / 12.0f);
  SetTime(0, 10);
  controller->Tick();
  // 0:10 is in zone 0 again: 0.01/12 divided by 0.01 and multiplied by 0.5 gives an interval of
  // 24. The tolerance allows for the rounding of several rescalings in a row.
  EXPECT_NEAR(walkers->mInterval, 12.0f / 0.5f, 1e-3f);
  EXPECT_NEAR(cars->mInterval, 20.0f, 1e-3f);
  // The same zone again changes nothing.
  controller->Tick();
  EXPECT_NEAR(walkers->mInterval, 24.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Statistics

TEST_F(FreeplayController, TheStatisticsCountTheSceneAndTheFiresByTag) {
  Ignite(AddObject(AK_OBJECT, "crate"));
  Ignite(AddObject(AK_OBJECT, "cold crate"), false);
  EGenericObject* hiddenCrate = AddObject(AK_OBJECT, "hidden crate");
  Ignite(hiddenCrate);
  hiddenCrate->SetHidden(true);
  // Both kinds of house go into the burning house count, making 2, and not into the burning object
  // count, which stays at 1 for the crate that is shown and alight.
  Ignite(static_cast<EGenericObject*>(scene->AddActor(new EHouse(), false)));
  Ignite(static_cast<EGenericObject*>(scene->AddActor(new EOpenHouse(), false)));
  auto* wreck = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
  wreck->mWreck = true;
  // Not a wreck, so the wreck count stays at 1. It is also the shown vehicle that makes the hidden
  // passenger count.
  auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
  // Persons: a hidden one counts only when linked or in a shown vehicle.
  AddPerson(PRT_CIVILIAN, "hidden")->SetHidden(true);
  EPerson* led = AddPerson(PRT_CIVILIAN, "led");
  led->SetHidden(true);
  led->mLinked = true;
  led->mInjuryState = 1;
  EPerson* passenger = AddPerson(PRT_CIVILIAN, "passenger");
  passenger->SetHidden(true);
  passenger->SetVehicleId(car->GetId());
  // Injury states 1 and 2 count as injured and 3 as dead. The led person (1) and this passenger
  // (2) make the 2 injured, and the dead person is not counted among them.
  passenger->mInjuryState = 2;
  AddPerson(PRT_CIVILIAN, "dead")->mInjuryState = 3;
  AddPerson(PRT_GANGSTER, "sick")->mContaminated[1] = true;
  AddPerson(PRT_GANGSTER, "plain gangster");
  AddPerson(PRT_GANGSTER, "bit 6")->GetRole()->mEscaping = 0x40;
  // Four gangsters are in the scene, yet the test expects 1 in the plain count and 2 in the
  // flagged one, so the two counts need not add up to the number of gangsters.
  AddPerson(PRT_GANGSTER, "bit 7")->GetRole()->mEscaping = 0x80;
  EPerson* still = AddPerson(PRT_CIVILIAN, "still");
  // The behaviour is set on one civilian only. The stroller keeps the default and shows that the
  // count does not take in every civilian.
  still->SetBehaviour(2);
  AddPerson(PRT_CIVILIAN, "stroller");
  AddPerson(PRT_ANIMAL, "dog");
  // Fire objects of tag 5 at energy 1.0, 0.5 and 0.0, a burning one, and untagged ones.
  AddFire(5, 1.0f, false);
  AddFire(5, 0.5f, false);
  AddFire(5, 0.0f, false);
  AddFire(5, 0.5f, true);
  AddFire(9, 0.25f, false);
  AddFire(-1, 0.5f, false);

  controller->UpdateStatistics();
  EXPECT_EQ(controller->GetBurningObjectCount(), 1);
  EXPECT_EQ(controller->GetBurningHouseCount(), 2);
  EXPECT_EQ(controller->GetWreckCount(), 1);
  EXPECT_EQ(controller->GetInjuredCount(), 2);
  EXPECT_EQ(controller->GetDeadCount(), 1);
  EXPECT_EQ(controller->GetContaminatedCount(), 1);
  EXPECT_EQ(controller->GetGangsterCount(), 1);
  EXPECT_EQ(controller->GetGangsterCountFlagged(), 2);
  EXPECT_EQ(controller->GetCivilBehaviour2Count(), 1);
  const auto& fires = controller->GetFireStatistics();
  // Only tags 5 and 9 get an entry: the fire tagged -1 and the untagged ones from Ignite do not.
  // The size is asserted before at() is used, since at() throws on a missing key.
  ASSERT_EQ(fires.size(), 2u);
  EXPECT_EQ(fires.at(5).total, 4);
  EXPECT_EQ(fires.at(5).burning, 1);
  // Of the four fires of tag 5 only the one that is out with energy 0.5 counts as survived. Full
  // energy (1.0), no energy (0.0) and still burning each rule a fire out.
  EXPECT_EQ(fires.at(5).survived, 1);
  EXPECT_EQ(fires.at(9).total, 1);
  EXPECT_EQ(fires.at(9).survived, 1);
}

TEST_F(FreeplayController, TheStatisticsRunAtMostEveryFiveSecondsUnlessForced) {
  EFireObject* crate = Ignite(AddObject(AK_OBJECT, "crate"));
  host.seconds = 100.0;
  controller->UpdateStatistics();
  EXPECT_EQ(controller->GetBurningObjectCount(), 1);
  crate->mBurning = false;
  // 4.9 seconds after the last pass the call returns the old count. At 105.0, exactly five
  // seconds, the pass runs, so the limit itself is included.
  host.seconds = 104.9;
  controller->UpdateStatistics();
  EXPECT_EQ(controller->GetBurningObjectCount(), 1) << "within five seconds";
  host.seconds = 105.0;
  controller->UpdateStatistics();
  EXPECT_EQ(controller->GetBurningObjectCount(), 0);
  // An announced event forces the next pass.
  crate->mBurning = true;
  // Only one second after the pass at 105, so without the forcing the count would stay at 0
  // although the crate burns again.
  host.seconds = 106.0;
  auto* event = new FcEvent("EFPTest");
  controller->AddEvent(event);
  controller->AnnounceEvent(*event, eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, nullptr);
  // The request is kept as a special value in the time of the last pass, and UpdateStatistics acts
  // on it at its next call; announcing does not count anything by itself.
  EXPECT_FLOAT_EQ(controller->GetStatisticsTime(), EFreeplay::kStatisticsForced);
  controller->UpdateStatistics();
  EXPECT_EQ(controller->GetBurningObjectCount(), 1);
  // An application clock that went back (a new one after a load) does not hold the counts.
  crate->mBurning = false;
  // The last pass was at 106, so the time elapsed comes out as -103. Taken simply as "less than
  // five seconds" it would hold the counts until the clock had caught up.
  host.seconds = 3.0;
  controller->UpdateStatistics();
  EXPECT_EQ(controller->GetBurningObjectCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Spawn limits

TEST_F(FreeplayController, SpawnsAreRefusedAboveTheSoftLimitAndAllOfThemAtTheHardLimit) {
  struct Row {
    int32_t mode;
    int32_t kind;
    int32_t count;
    int low;   // allowed spawns of 10,000, at least
    int high;  // at most
  };
  // The hard limits are 220 persons and 90 vehicles, or 170 and 70 in multiplayer, and a count
  // equal to the limit is already refused. Below that about half the spawns pass, down to roughly
  // 85 percent of the limit: 187 of 220 is free again, as are 144 of 170, 76 of 90 and 59 of 70.
  // Kind 2 has no limit.
  const Row rows[] = {
      {FPM_NEVERENDING, 0, 221, 0, 0},          {FPM_NEVERENDING, 0, 220, 0, 0},
      {FPM_NEVERENDING, 0, 219, 4700, 5300},
      {FPM_NEVERENDING, 0, 200, 4700, 5300},    {FPM_NEVERENDING, 0, 187, 10000, 10000},
      {FPM_NEVERENDING, 0, 150, 10000, 10000},  {FPM_NEVERENDING_MP, 0, 171, 0, 0},
      {FPM_NEVERENDING_MP, 0, 170, 0, 0},       {FPM_NEVERENDING_MP, 0, 169, 4700, 5300},
      {FPM_CHALLENGE_MP, 0, 150, 4700, 5300},   {FPM_NEVERENDING_MP, 0, 144, 10000, 10000},
      {FPM_CHALLENGE, 1, 91, 0, 0},             {FPM_CHALLENGE, 1, 90, 0, 0},
      {FPM_CHALLENGE, 1, 89, 4700, 5300},       {FPM_CHALLENGE, 1, 80, 4700, 5300},
      {FPM_CHALLENGE, 1, 76, 10000, 10000},     {FPM_NEVERENDING_MP, 1, 71, 0, 0},
      {FPM_NEVERENDING_MP, 1, 70, 0, 0},        {FPM_NEVERENDING_MP, 1, 60, 4700, 5300},
      {FPM_NEVERENDING_MP, 1, 59, 10000, 10000},
      {FPM_NEVERENDING, 2, 10000, 10000, 10000},
  };
  // The refusals between the limits are random draws, so a fixed seed makes each run the same. For
  // 10,000 even draws the standard deviation is 50, and the band from 4700 to 5300 leaves six of
  // them on each side.
  BLSeedRand15(2026);
  for (const Row& row : rows) {
    Make(row.mode);
    // The counter of the other kind is set to 0, so that only the limit of the row's own kind can
    // refuse the spawn.
    controller->SetCounter("Civils", row.kind == 0 ? row.count : 0);
    controller->SetCounter("Vehicles should move", row.kind == 1 ? row.count : 0);
    int allowed = 0;
    for (int i = 0; i < 10000; ++i) allowed += controller->IsSpawnRefused(row.kind) ? 0 : 1;
    EXPECT_GE(allowed, row.low) << "mode " << row.mode << " kind " << row.kind << " count " << row.count;
    EXPECT_LE(allowed, row.high) << "mode " << row.mode << " kind " << row.kind << " count " << row.count;
    // The scene's spawn points ask the same through their seam.
    if (row.count >= 10000) {
      // Reached only by the kind 2 row, where the answer does not hang on a draw and a single call
      // is enough.
      EXPECT_FALSE(GetSceneFreeplay().ShouldSkipSpawn(row.kind));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The hooks

TEST_F(FreeplayController, EveryHookReachesTheObserversWithItsArguments) {
  EGenericObject* unit = AddObject(AK_OBJECT, "unit");
  EGenericObject* target = AddObject(AK_OBJECT, "target");
  EGenericObject* path = AddObject(AK_OBJECT, "street7");
  // A railway observer hears every delivery; it watches the unit.
  auto* observer = new FcRecordingObserver(EFreeplayObserver::kTypeRailway, unit->GetId());
  controller->AddObserver(observer);
  EActionInfo info;
  info.owner = unit;
  info.SetObject(1, target);
  const eng::Vec4 point{250.0f, 0.0f, 0.0f, 1.0f};
  const eng::Vec4 normal{0.0f, 0.0f, 50.0f, 0.0f};
  controller->OnTrigger("gate1", unit);
  controller->OnCollision(unit, target, point, normal, 75.0f);
  EXPECT_EQ(controller->OnMoveCollision(unit, target, 3), 0);
  EXPECT_EQ(controller->OnPathEnd(path, unit), 0);
  EXPECT_EQ(controller->OnActionStart("EActionMove", &info), 0);
  EXPECT_EQ(controller->OnActionEnd("EActionUse", &info), 0);
  EXPECT_EQ(controller->OnActionAbort("EActionGoto", &info), 0);
  EXPECT_TRUE(controller->IsCommandAllowed("Extinguish", unit, target));
  EXPECT_TRUE(controller->IsShotAllowed(unit, target, &point));
  controller->OnObjectUsed(unit, target);
  controller->OnBulldozed(unit, target);
  EXPECT_TRUE(controller->IsBulldozeAllowed(unit, target));
  const std::vector<std::string> expected = {
      "trigger gate1 unit",         "collision unit target 250 50 75", "move unit target 3",
      "pathend street7 unit over",  "start EActionMove unit",          "end EActionUse unit",
      "abort EActionGoto unit",     "command? Extinguish unit target", "shot? unit target at",
      "used unit target",           "bulldozed unit target",           "bulldoze? unit target"};
  // Comparing the whole log checks the order too, and that each hook arrived exactly once. A new
  // hook call above needs its line at the same place in the list.
  EXPECT_EQ(observer->log, expected);
  // Answers: the first non-zero number, a refusal of any observer.
  observer->answer = 2;
  observer->allow = false;
  EXPECT_EQ(controller->OnMoveCollision(unit, target, 1), 2);
  EXPECT_EQ(controller->OnActionEnd("EActionUse", &info), 2);
  EXPECT_FALSE(controller->IsCommandAllowed("Extinguish", unit, target));
  EXPECT_FALSE(controller->IsShotAllowed(unit, nullptr, nullptr));
  EXPECT_FALSE(controller->IsBulldozeAllowed(unit, target));
  EXPECT_EQ(controller->OnPathEnd(path, unit), 2);
}

TEST_F(FreeplayController, APersonReachingAnEscapePathFailsItsEventFirst) {
  struct Row {
    const char* path;
    bool person;
    bool fails;
  };
  // The path's name has to begin with "escapepath" in upper or lower case, and anything may
  // follow. "escapepat" is one letter short, "myescapepath" has it in the middle, and the last row
  // has the right path but an object that is not a person.
  const Row rows[] = {{"escapepath3", true, true},   {"EscapePath", true, true}, {"escapepathway_north", true, true},
                      {"escapepat", true, false},    {"myescapepath", true, false},
                      {"escapepath3", false, false}};
  int32_t number = 100;
  for (const Row& row : rows) {
    auto* event = new FcEvent("EFPThief");
    controller->AddEvent(event);
    event->Start(++number);
    EGenericObject* runner = row.person ? static_cast<EGenericObject*>(AddPerson(PRT_GANGSTER, "runner"))
                                        : AddObject(AK_OBJECT, "runner");
    // This number is the only tie between the runner and the event: the controller finds the event
    // to fail through it. Each row takes a new number, starting at 101, so events of earlier rows
    // that are still running are not hit.
    runner->mEventType = number;
    EGenericObject* path = AddObject(AK_OBJECT, row.path);
    auto* observer = new FcRecordingObserver(20, runner->GetId());
    observer->eventActiveAtPathEnd = event;
    controller->AddObserver(observer);
    controller->OnPathEnd(path, runner);
    EXPECT_EQ(!event->IsActive(), row.fails) << row.path;
    // Finished stays false for a row that does not fail, so success and announced are looked at
    // only in the failing rows.
    const EFreeplay::EventEnd end = controller->GetLastEnd(*event);
    EXPECT_EQ(end.finished, row.fails) << row.path;
    if (row.fails) {
      EXPECT_FALSE(end.success);
      EXPECT_TRUE(end.announced);
      ASSERT_EQ(observer->log.size(), 1u);
      EXPECT_EQ(observer->log[0], std::string("pathend ") + row.path + " runner over") << "failed before the observers";
    }
    // Takes this row's observer out before the next row starts, so each row is heard only by its
    // own observer.
    controller->RemoveObserverByType(20);
  }
}

TEST_F(FreeplayController, TheGateOfAnEnteredTriggerOpens) {
  controller->AddGate(FreeplayGate{false, false, u"gate_north", -1});
  controller->AddGate(FreeplayGate{false, false, u"gate_south", -1});
  // The gate is found by comparing its name with the trigger's, and the call works without an
  // object. Only the request is noted here; the gate itself opens in the next tick.
  controller->OnTrigger("gate_south", nullptr);
  EXPECT_TRUE(controller->GetGates()[1].openRequested);
  EXPECT_FALSE(controller->GetGates()[0].openRequested);
  controller->Tick();
  EXPECT_TRUE(controller->GetGates()[1].open);
  EXPECT_FALSE(controller->GetGates()[0].open);
}

TEST_F(FreeplayController, TheFirePlaneIsReadyAgainAfterItsTimeOut) {
  controller->SetFirePlaneTimeOut(1.0f);
  // Any other command leaves the plane ready. Only the command that sends it starts the countdown,
  // at the time-out set above.
  controller->OnAfterCommand("Extinguish", nullptr, nullptr);
  EXPECT_TRUE(controller->IsFirePlaneReady());
  controller->OnAfterCommand("PickSendFirePlanePosition", nullptr, nullptr);
  EXPECT_FALSE(controller->IsFirePlaneReady());
  EXPECT_FLOAT_EQ(controller->GetFirePlaneCountdown(), 1.0f);
  // 20 ticks of 0.05 s.
  int ticks = 0;
  // The bound of 100 ends the loop even if the plane does not come back, so the test fails on the
  // count instead of hanging.
  while (!controller->IsFirePlaneReady() && ticks < 100) {
    controller->Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 20);
}

// ---------------------------------------------------------------------------------------------
// Achievements and cheats

TEST_F(FreeplayController, AnHourOfPlayUnlocksTheModesAchievementOnce) {
  FcPopup popup;
  SetAchievementPopupHost(&popup);
  EAchievements achievements;
  // One tick a second (play time counts the game seconds the ticks simulate, whatever the game
  // speed): 3600 ticks are an hour.
  zq_tickspersecond.SetInt(1);
  ASSERT_FLOAT_EQ(GetSceneGameSession().GetTickLength(), 1.0f);
  // One tick short of the hour, so the next single tick must be the one that unlocks the
  // achievement.
  for (int i = 0; i < 3599; ++i) controller->Tick();
  EXPECT_FALSE(achievements.IsAchieved(20));
  controller->Tick();
  EXPECT_TRUE(achievements.IsAchieved(20));
  for (int i = 0; i < 10; ++i) controller->Tick();
  // The ten ticks beyond the hour must not show the popup a second time.
  EXPECT_EQ(popup.shown, std::vector<int32_t>{20});
  EXPECT_FALSE(achievements.IsAchieved(23));
}

TEST_F(FreeplayController, TenSolvedInARowUnlockTheStreakAchievement) {
  FcPopup popup;
  SetAchievementPopupHost(&popup);
  EAchievements achievements;
  Make(FPM_CHALLENGE);
  // The event is a local that is not added to the controller; its ends are reported directly
  // through OnEventFinished.
  FcEvent event("EFPUnknownKind");
  for (int i = 0; i < 9; ++i) controller->OnEventFinished(event, true, true);
  controller->OnEventFinished(event, false, true);
  EXPECT_EQ(controller->GetSuccessStreak(), 0) << "a failure starts again";
  for (int i = 0; i < 9; ++i) controller->OnEventFinished(event, true, true);
  controller->Tick();
  // By now 18 successes have been reported, but only nine since the failure, so a plain total
  // would have unlocked it. The tick beforehand matters because the achievement is checked there
  // and not when an event ends.
  EXPECT_FALSE(achievements.IsAchieved(21));
  controller->OnEventFinished(event, true, true);
  controller->Tick();
  EXPECT_TRUE(achievements.IsAchieved(21));
  EXPECT_FALSE(achievements.IsAchieved(18));
  EXPECT_EQ(popup.shown, std::vector<int32_t>{21});
}

TEST_F(FreeplayController, OneTickOfACheatEndsRankingEligibilityForGood) {
  BLCVar* cheat = BLCVarManager::GetInstance()->Find("cheat_endlessmoney");
  ASSERT_NE(cheat, nullptr);
  controller->SetRankingEligible(true);
  controller->Tick();
  EXPECT_TRUE(controller->IsRankingEligible());
  cheat->SetBool(true);
  controller->Tick();
  // Switched off before the checks, since the variable is process-wide and would reach other
  // tests. The tick after it shows that eligibility does not come back with the cheat gone.
  cheat->SetBool(false);
  EXPECT_FALSE(controller->IsRankingEligible());
  controller->Tick();
  EXPECT_FALSE(controller->IsRankingEligible()) << "for good";
}

// ---------------------------------------------------------------------------------------------
// What each kind of session runs

TEST_F(FreeplayController, AClientTickRunsOnlyTheClockMusicAndAchievements) {
  FcPopup popup;
  SetAchievementPopupHost(&popup);
  EAchievements achievements;
  Make(FPM_NEVERENDING_MP);
  auto* event = new FcEvent("EFPTest");
  controller->AddEvent(event);
  event->Start(3);
  event->SetCountdown(10.0f);
  auto* observer = new FcRecordingObserver(20, 0);
  controller->AddObserver(observer);
  Ignite(AddObject(AK_OBJECT, "crate"));
  // The music level is a process-wide variable too, so it is saved here and restored at the end of
  // the test.
  const float level = zq_musiclevel.GetFloat();
  controller->SetPendingMusicLevel(0.7f);
  // The controller's multiplayer mode does not decide what a tick runs; the session kind does. The
  // same controller is taken through client, host and lobby below.
  game->SetSessionKindValue(session_kind::kClientMatch);
  controller->Tick();
  EXPECT_EQ(controller->GetTickCount(), 1);
  EXPECT_EQ(scene->GetTimeOfDay().hour, 6) << "the clock starts";
  EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), 0.7f) << "the music level is applied";
  // Applying the pending level clears it to 0, so it is set once and not again on each tick.
  EXPECT_FLOAT_EQ(controller->GetPendingMusicLevel(), 0.0f);
  EXPECT_GT(controller->GetPlayTime(), 0.0f) << "the achievements' play time runs";
  EXPECT_EQ(event->updates, 0);
  EXPECT_FLOAT_EQ(event->GetCountdown(), 10.0f);
  EXPECT_TRUE(observer->log.empty());
  EXPECT_EQ(controller->GetBurningObjectCount(), 0) << "no statistics";
  // The host runs them all.
  game->SetSessionKindValue(session_kind::kHostMatch);
  controller->Tick();
  EXPECT_EQ(event->updates, 1);
  EXPECT_LT(event->GetCountdown(), 10.0f);
  EXPECT_EQ(observer->log, std::vector<std::string>{"update"});
  EXPECT_EQ(controller->GetBurningObjectCount(), 1);
  // Outside a played game (a lobby) nothing runs.
  game->SetSessionKindValue(session_kind::kHostLobby);
  controller->Tick();
  // Still 2 from the client's and the host's tick: a tick in the lobby is not even counted.
  EXPECT_EQ(controller->GetTickCount(), 2);
  zq_musiclevel.SetFloat(level);
}

TEST_F(FreeplayController, EventCountdownsStopAtZeroAndTrainingReplacesTheScheduler) {
  auto* event = new FcEvent("EFPTest");
  controller->AddEvent(event);
  // One tick takes 0.05 off and leaves 0.02. The next would lead to -0.03 but stops at 0, which
  // keeps a run-out countdown apart from the -1 of one that is not running.
  event->SetCountdown(0.07f);
  controller->Tick();
  EXPECT_NEAR(event->GetCountdown(), 0.02f, 1e-5f);
  controller->Tick();
  EXPECT_FLOAT_EQ(event->GetCountdown(), 0.0f);
  EXPECT_EQ(event->updates, 2);
  event->SetCountdown(-1.0f);
  controller->Tick();
  EXPECT_FLOAT_EQ(event->GetCountdown(), -1.0f) << "a countdown that is not running stays";
  // Training: the training event is triggered once and updated, the roster is not.
  auto* training = new FcEvent("EFPTraining");
  // The training event is handed over separately and not added to the roster, so the two can be
  // told apart by their update counts.
  controller->SetTrainingEvent(training);
  controller->SetTrainingMode(true);
  controller->Tick();
  controller->Tick();
  EXPECT_TRUE(controller->IsTrainingStarted());
  EXPECT_EQ(training->updates, 2);
  // Still the three updates from the ticks before training began, while both training ticks went
  // to the training event.
  EXPECT_EQ(event->updates, 3);
}

}  // namespace
