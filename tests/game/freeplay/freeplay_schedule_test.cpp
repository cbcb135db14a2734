// The freeplay scheduler and the controller's services on a scene built in code, with fake event
// kinds and a fake HUD: the start wait, the pause with and without extra delay, the cap, the
// chance per tick with and without the boost, the first-event rule, the budget, the recent-events
// ring with its keys and the campaign exemption, the announcement (HUD entry, minimap mark,
// training), a fixed seed's trigger log, the counts by tag, the fire verdict, gates, the railway
// gate, the view margins, event areas, the fake earthquake and the contamination cloud.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/rescue_actions.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/recording_console.h"

namespace {

class FsSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 100.0;
};

// The HUD's view of the incidents, written down.
class FsHud final : public FreeplayHud {
 public:
  struct Entry {
    BLWString textId;
    eng::Vec4 place;
    int32_t objectId = 0;
    int32_t number = 0;
    int32_t state = 0;  // 0 running, 1 solved, 2 failed
    int32_t value = 0;
  };
  void AddEventEntry(const BLWString& textId, const eng::Vec4& place, int32_t objectId, int32_t number) override {
    entries.push_back(Entry{textId, place, objectId, number, 0, 0});
  }
  void SetEventEntryState(int32_t number, bool solved, int32_t value) override {
    for (Entry& entry : entries) {
      if (entry.number != number) continue;
      entry.state = solved ? 1 : 2;
      entry.value = value;
    }
  }
  void MarkEventOnMinimap(const eng::Vec4& place) override { marks.push_back(place); }
  std::vector<Entry> entries;
  std::vector<eng::Vec4> marks;
};

// A kind whose answers the test sets: its frequency, its Trigger result, its keys; it counts its
// trials, notes whether it was called over budget, and finishes itself after `runSeconds` of
// ticks once it is active (never with 0).
class FsKind final : public EFreeplayEvent {
 public:
  FsKind(const char* type, float frequency, int32_t answer) : EFreeplayEvent(type), result(answer) {
    mEnabled = true;
    mMayAppearAsFirstEvent = true;
    mAverageFrequency = frequency;
    mWorth = 10.0f;
    mTextId = BLString((std::string("ID_") + type).c_str()).ToWide();
  }
  float GetAverageFrequency() const override { return mAverageFrequency; }
  bool IgnoresWorthLimit() const override { return ignoresWorth; }
  int32_t GetPoints() const override { return 7; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    ++tries;
    if (overBudget) ++overBudgetCalls;
    if (overBudget && !startsOverBudget) return 0;
    if (result >= 2) {
      place = eng::Vec4{100.0f, 200.0f, 0.0f, 1.0f};
      object = placeObject;
    }
    return result;
  }
  void Update() override {
    if (!mActive || runSeconds <= 0.0f) return;
    ran += 0.05f;
    if (ran >= runSeconds) {
      ran = 0.0f;
      Finish(true, true);
    }
  }
  void SetFirst(bool first) { mMayAppearAsFirstEvent = first; }
  void SetWorth(float worth) { mWorth = worth; }
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  void SetRecentKeyWithText(bool on) { mTextIdInRecentKey = on; }
  void SetExtraDelay(float seconds) { mMinDurationBetweenEventsOffset = seconds; }
  void Stop(bool success) { Finish(success, true); }

  int32_t result;
  int tries = 0;
  int overBudgetCalls = 0;
  bool startsOverBudget = false;
  bool ignoresWorth = false;
  float runSeconds = 0.0f;
  float ran = 0.0f;
  EGenericObject* placeObject = nullptr;
};

// A railway observer holding one gate.
class FsRailwayObserver final : public EFreeplayObserver {
 public:
  FsRailwayObserver(int32_t watched, EGenericObject* crossing)
      : EFreeplayObserver(EFreeplayObserver::kTypeRailway, watched), gate(crossing) {}
  int32_t Update() override { return 0; }
  EGenericObject* PickRandomGate() override { return gate; }
  EGenericObject* gate;
};

// The main view: a projection that answers the point's x and y as screen pixels of a 1000 by
// 500 screen; points with z below 0 lie behind the camera.
class FsApplication final : public SceneApplication {
 public:
  void GetScreenSize(float& width, float& height) const override {
    width = 1000.0f;
    height = 500.0f;
  }
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    if (world.z < 0.0f) return false;
    x = world.x;
    y = world.y;
    return true;
  }
};

class FreeplaySchedule : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    SetFreeplayHud(&hud);
    zq_gamespeed.SetFloat(1.0f);
    Trigger::RegisterClass();
    VirtualObject::RegisterClass();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    Make(FPM_NEVERENDING);
  }
  void TearDown() override {
    game.reset();
    scene.reset();
    SetFreeplayHud(nullptr);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  void Make(int32_t mode, uint32_t seed = 1234u) {
    controller = new EFreeplay(mode);
    ASSERT_EQ(EFreeplay::Running(), controller);
    controller->GetRandom().Seed(seed);
  }
  FsKind* AddKind(const char* type, float frequency, int32_t result) {
    auto* kind = new FsKind(type, frequency, result);
    controller->AddEvent(kind);
    return kind;
  }
  // One simulation tick of 0.05 s of game time.
  void Run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      game->GetClock().gameTime += 0.05f;
      controller->Tick();
    }
  }
  // Runs until the kind was tried once more (at most `limit` ticks); the ticks taken.
  int RunUntilTried(const FsKind& kind, int limit) {
    const int before = kind.tries;
    for (int i = 1; i <= limit; ++i) {
      Run(1);
      if (kind.tries > before) return i;
    }
    return -1;
  }
  EPerson* AddPerson(int32_t tag, int32_t injury, int32_t role = PRT_CIVILIAN) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
    person->SetRole(role, true);
    person->mEventType = tag;
    person->mInjuryState = injury;
    return person;
  }
  EGenericObject* AddObject(const char* name, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    auto* object = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
    object->SetName(BLString(name).ToWide());
    object->SetPosition(x, y, z);
    return object;
  }

  testsupport::RecordingConsole console;
  FsSessionHost host;
  FsHud hud;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The draw

TEST_F(FreeplaySchedule, TheStartWaitThePauseAndTheCapHoldTheDraw) {
  FsKind* placed = AddKind("EFPPlaced", 12000.0f, 2);
  placed->runSeconds = 1000.0f;
  // No draw before five seconds of play (100 ticks at 20 a second); the tick that completes them
  // draws. (The pause counts from the game's start as well: without it here.)
  FreeplayScheduleSettings settings;
  settings.minDurationBetweenEvents = 0.0f;
  controller->SetScheduleSettings(settings);
  Run(99);
  EXPECT_EQ(placed->tries, 0);
  Run(1);
  ASSERT_EQ(placed->tries, 1);
  EXPECT_TRUE(placed->IsActive());
  controller->SetScheduleSettings(FreeplayScheduleSettings{});
  // Cap 1 and one event running: nothing is drawn, however long the pause was.
  FsKind* other = AddKind("EFPOther", 12000.0f, 1);
  Run(20 * 60);
  EXPECT_EQ(other->tries, 0);
  // Cap 4 has no limit: beside four running events a fifth kind is tried.
  controller->SetEventCap(4);
  for (const char* type : {"EFPRun2", "EFPRun3", "EFPRun4"}) {
    FsKind* run = AddKind(type, 0.0f, 2);
    run->runSeconds = 1000.0f;
    ASSERT_EQ(controller->TryCandidate(run), 2);
  }
  EXPECT_NEAR(RunUntilTried(*other, 20 * 16), 20 * 15, 1) << "the activations restarted the pause of 15 s";
  // A hidden start restarts the pause with the kind's extra delay of 10 seconds.
  other->SetEnabled(false);
  FsKind* hidden = AddKind("EFPHidden", 0.0f, 1);
  hidden->SetExtraDelay(10.0f);
  ASSERT_EQ(controller->TryCandidate(hidden), 1);
  EXPECT_FLOAT_EQ(controller->GetLastEventTime(), game->GetClock().gameTime);
  EXPECT_FLOAT_EQ(controller->GetExtraEventDelay(), 10.0f);
  FsKind* next = AddKind("EFPNext", 12000.0f, 0);
  EXPECT_NEAR(RunUntilTried(*next, 20 * 30), 20 * 25, 1) << "15 s plus 10 s of extra delay";
}

TEST_F(FreeplaySchedule, AKindEntersTheBagByItsFrequencyAndTheBoost) {
  struct Row {
    const char* what;
    float frequency;
    bool boost;
    int low, high;  // trials in 100,000 ticks
  };
  // 10 ÷ 600 ÷ 20 = 1/1200 a tick: about 83 in 100,000 ticks; the boost gives ten times that;
  // 12000 is a candidate at every draw.
  const Row rows[] = {{"1/1200", 10.0f, false, 55, 115},
                      {"boosted", 10.0f, true, 740, 930},
                      {"every tick", 12000.0f, false, 100000 - 99, 100000 - 99}};
  for (const Row& row : rows) {
    Make(FPM_NEVERENDING);
    FsKind* kind = AddKind("EFPDrawn", row.frequency, 0);
    FreeplayScheduleSettings settings;
    if (!row.boost) {
      // One booked trigger ends the start boost; no idle boost.
      settings.maxIdleDuration = 1.0e9f;
      FsKind* first = AddKind("EFPFirst", 0.0f, 1);
      controller->SetScheduleSettings(settings);
      ASSERT_EQ(controller->TryCandidate(first), 1);
      game->GetClock().gameTime += 1000.0f;  // that trigger's pause is long over
    }
    Run(100000);
    EXPECT_GE(kind->tries, row.low) << row.what;
    EXPECT_LE(kind->tries, row.high) << row.what;
    EXPECT_EQ(kind->GetOtherTriggers(), kind->tries) << "each failed trial is counted";
  }
}

TEST_F(FreeplaySchedule, TheFirstEventRuleAndTheBudget) {
  FreeplayScheduleSettings settings;
  settings.minDurationBetweenEvents = 0.0f;
  controller->SetScheduleSettings(settings);
  controller->SetUpperRatingLimit(100.0f);
  // The tick's rating makes the level state 95 from a named counter.
  FreeplayRating rating;
  rating.factors[BLString("Budget")] = 1.0f;
  controller->SetRating(rating);
  controller->AddToCounter("Budget", 95);
  FsKind* notFirst = AddKind("EFPNotFirst", 12000.0f, 0);
  notFirst->SetFirst(false);
  notFirst->SetWorth(-50.0f);
  FsKind* cheap = AddKind("EFPCheap", 12000.0f, 0);
  cheap->SetWorth(-5.0f);
  FsKind* dear = AddKind("EFPDear", 12000.0f, 0);
  FsKind* ignoring = AddKind("EFPIgnoring", 12000.0f, 2);
  ignoring->ignoresWorth = true;
  ignoring->startsOverBudget = true;
  Run(101);
  EXPECT_EQ(notFirst->tries, 0) << "not before a first activation";
  EXPECT_EQ(cheap->tries, 2) << "negative worth is never refused";
  EXPECT_EQ(cheap->overBudgetCalls, 0);
  EXPECT_EQ(dear->tries, 0) << "over budget it is no candidate";
  EXPECT_EQ(ignoring->tries, 2);
  EXPECT_EQ(ignoring->overBudgetCalls, 2) << "tried, but told it is over budget";
  // Its start over budget is ignored: not booked, not announced, not recent.
  EXPECT_FALSE(ignoring->IsActive());
  EXPECT_EQ(controller->GetTriggerCount(), 0);
  EXPECT_TRUE(hud.entries.empty());
  EXPECT_FALSE(controller->WasRecentlyTriggered(u"EFPIgnoring"));
  // After a first activation the other kinds may come.
  FsKind* placed = AddKind("EFPOpener", 0.0f, 2);
  controller->SetEventCap(4);
  ASSERT_EQ(controller->TryCandidate(cheap), 0);
  controller->SetCurrentLevelState(0.0f);
  ASSERT_EQ(controller->TryCandidate(placed), 2);
  EXPECT_EQ(controller->GetActivatedEventCount(), 1);
  controller->SetCurrentLevelState(95.0f);
  const int before = notFirst->tries;
  ASSERT_GE(RunUntilTried(*notFirst, 20 * 16), 0);
  EXPECT_EQ(notFirst->tries, before + 1);
}

TEST_F(FreeplaySchedule, TheRecentRingKeepsTheLastKindsByTheirKeys) {
  FsKind* a = AddKind("EFPKindA", 12000.0f, 1);
  FsKind* b = AddKind("EFPKindB", 0.0f, 1);
  FsKind* c = AddKind("EFPKindC", 0.0f, 2);
  ASSERT_EQ(controller->TryCandidate(a), 1);
  ASSERT_EQ(controller->TryCandidate(b), 1);
  EXPECT_TRUE(controller->WasRecentlyTriggered(u"efpkinda")) << "case ignored";
  // A kind in the ring is no candidate.
  a->SetEnabled(true);
  b->SetEnabled(false);
  c->SetEnabled(false);
  const int before = a->tries;
  Run(20 * 60);
  EXPECT_EQ(a->tries, before);
  // A third kind pushes the oldest out.
  controller->SetEventCap(4);
  ASSERT_EQ(controller->TryCandidate(c), 2);
  EXPECT_FALSE(controller->WasRecentlyTriggered(u"EFPKindA"));
  EXPECT_GE(RunUntilTried(*a, 20 * 60), 0) << "allowed again";

  // Keys: a hidden start books the type name alone, a placed one the type name with its text id
  // when the kind asks for it.
  Make(FPM_NEVERENDING);
  FsKind* hidden = AddKind("EFPVariant", 0.0f, 1);
  hidden->SetRecentKeyWithText(true);
  FsKind* placed = AddKind("EFPVariantPlaced", 0.0f, 2);
  placed->SetRecentKeyWithText(true);
  ASSERT_EQ(controller->TryCandidate(hidden), 1);
  ASSERT_EQ(controller->TryCandidate(placed), 2);
  const BLRingBuffer<BLWString>& ring = controller->GetRecentEvents();
  ASSERT_EQ(ring.GetCount(), 2);
  EXPECT_EQ(ring[0], BLWString(u"EFPVariantPlacedID_EFPVariantPlaced")) << "newest at the front";
  EXPECT_EQ(ring[1], BLWString(u"EFPVariant"));

  // A longer ring keeps more; the campaign lets the kinds its quest asks for come again at once.
  Make(FPM_CAMPAIGN);
  FreeplayScheduleSettings settings;
  settings.minEventRepeatDistance = 3;
  controller->SetScheduleSettings(settings);
  controller->SetQuestEventKinds({u"EFPQuested"});
  FsKind* quested = AddKind("EFPQuested", 0.0f, 2);
  FsKind* plain = AddKind("EFPPlain", 0.0f, 1);
  ASSERT_EQ(controller->TryCandidate(plain), 1);
  ASSERT_EQ(controller->TryCandidate(quested), 2);
  EXPECT_FALSE(controller->WasRecentlyTriggered(u"EFPQuested"));
  EXPECT_TRUE(controller->WasRecentlyTriggered(u"EFPPlain"));
}

// ---------------------------------------------------------------------------------------------
// Announcement

TEST_F(FreeplaySchedule, AnActivatedEventReachesTheHudAndItsEndFollows) {
  EGenericObject* house = AddObject("house");
  FsKind* fire = AddKind("EFPFire", 0.0f, 2);
  fire->placeObject = house;
  FsKind* hidden = AddKind("EFPQuiet", 0.0f, 1);
  ASSERT_EQ(controller->TryCandidate(fire), 2);
  ASSERT_EQ(controller->TryCandidate(hidden), 1);
  ASSERT_EQ(hud.entries.size(), 1u) << "a hidden start shows nothing yet";
  const FsHud::Entry& entry = hud.entries[0];
  EXPECT_EQ(entry.textId, BLWString(u"ID_EFPFire"));
  EXPECT_FLOAT_EQ(entry.place.x, 100.0f);
  EXPECT_FLOAT_EQ(entry.place.y, 200.0f);
  EXPECT_EQ(entry.objectId, house->GetId());
  EXPECT_EQ(entry.number, fire->GetEventId());
  ASSERT_EQ(hud.marks.size(), 1u);
  EXPECT_FLOAT_EQ(hud.marks[0].y, 200.0f);
  EXPECT_TRUE(fire->IsActive());
  EXPECT_FALSE(fire->HasHiddenWorth());
  EXPECT_EQ(fire->GetPlacedStarts(), 1);
  EXPECT_TRUE(hidden->HasHiddenWorth()) << "its worth counts until it is announced";
  EXPECT_GT(controller->GetPendingMusicLevel(), 0.05f);
  // An observer announces the hidden one later: no object, id -1.
  controller->ActivateEvent(hidden, eng::Vec4{5.0f, 6.0f, 0.0f, 1.0f}, nullptr);
  ASSERT_EQ(hud.entries.size(), 2u);
  EXPECT_EQ(hud.entries[1].objectId, -1);
  EXPECT_FALSE(hidden->HasHiddenWorth());
  EXPECT_EQ(controller->GetActivatedEventCount(), 2);
  // The ends: solved with the points, failed with none.
  fire->Stop(true);
  hidden->Stop(false);
  EXPECT_EQ(hud.entries[0].state, 1);
  EXPECT_EQ(hud.entries[0].value, 7);
  EXPECT_EQ(hud.entries[1].state, 2);
  EXPECT_EQ(hud.entries[1].value, 0);
  // A null event books nothing.
  EXPECT_FALSE(controller->OnEventTriggered(nullptr, eng::Vec4{}, nullptr));
  EXPECT_EQ(controller->TryCandidate(nullptr), 0);
}

TEST_F(FreeplaySchedule, TheTrainingIsAnnouncedWithoutEntryOrMark) {
  auto* training = new FsKind("EFPTraining", 0.0f, 2);
  controller->SetTrainingEvent(training);
  controller->SetTrainingMode(true);
  Run(3);
  EXPECT_EQ(training->tries, 1) << "triggered once";
  EXPECT_EQ(training->overBudgetCalls, 1) << "its third argument is true";
  EXPECT_TRUE(controller->IsTrainingRunning());
  EXPECT_TRUE(training->IsActive());
  EXPECT_TRUE(hud.entries.empty());
  EXPECT_TRUE(hud.marks.empty());
  EXPECT_EQ(controller->GetActivatedEventCount(), 1);
}

TEST_F(FreeplaySchedule, AFixedSeedGivesOneTriggerLogTwice) {
  auto play = [this]() {
    game->GetClock().gameTime = 0.0f;
    Make(FPM_NEVERENDING, 99u);
    controller->SetEventCap(3);
    std::vector<FsKind*> kinds;
    const char* types[] = {"EFPAlpha", "EFPBeta", "EFPGamma", "EFPDelta", "EFPEpsilon"};
    const int32_t results[] = {2, 2, 1, 0, 2};
    for (int i = 0; i < 5; ++i) {
      FsKind* kind = AddKind(types[i], 20.0f + 15.0f * static_cast<float>(i), results[i]);
      kind->runSeconds = 30.0f + 10.0f * static_cast<float>(i);
      kinds.push_back(kind);
    }
    std::string log;
    std::vector<int> tries(kinds.size(), 0);
    for (int tick = 0; tick < 20000; ++tick) {
      Run(1);
      for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i]->tries == tries[i]) continue;
        tries[i] = kinds[i]->tries;
        log += std::to_string(tick) + ":" + types[i] + " ";
      }
    }
    return log;
  };
  const std::string first = play();
  const std::string second = play();
  EXPECT_GT(first.size(), 100u);
  EXPECT_EQ(first, second);
}

// ---------------------------------------------------------------------------------------------
// Services

TEST_F(FreeplaySchedule, CountsByTagAndTheFireVerdict) {
  AddPerson(4, 0);
  AddPerson(4, 1);
  AddPerson(4, 3);
  AddPerson(4, 3, PRT_ANIMAL);
  AddPerson(5, 2)->mContaminated[1] = true;
  AddPerson(4, 0)->mContaminated[0] = true;
  AddPerson(-1, 3);
  auto* burnt = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
  burnt->mEventType = 4;
  burnt->mOnFire = true;
  auto* wreck = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
  wreck->mEventType = 4;
  wreck->mWreck = true;
  struct Row {
    int32_t tag;
    int32_t persons, injured, dead, contaminated, destroyed, wrecks;
  };
  const Row rows[] = {{4, 5, 3, 1, 1, 1, 1}, {5, 1, 1, 0, 1, 0, 0}, {-1, 1, 1, 1, 0, 0, 0}, {9, 0, 0, 0, 0, 0, 0}};
  for (const Row& row : rows) {
    EXPECT_EQ(controller->CountPersons(row.tag), row.persons) << row.tag;
    EXPECT_EQ(controller->CountInjuredPersons(row.tag), row.injured) << row.tag;
    EXPECT_EQ(controller->CountDeadPersons(row.tag), row.dead) << row.tag << ": dead animals are not counted";
    EXPECT_EQ(controller->CountContaminatedPersons(row.tag), row.contaminated) << row.tag;
    EXPECT_EQ(controller->CountDestroyedVehicles(row.tag), row.destroyed) << row.tag;
    EXPECT_EQ(controller->CountWrecks(row.tag), row.wrecks) << row.tag;
  }

  // The fire verdict per event number: (energy, burning) of its fire objects.
  struct Fire {
    float energy;
    bool burning;
  };
  struct Verdict {
    const char* what;
    int32_t tag;
    std::vector<Fire> fires;
    bool success;
    int32_t burningCount;
  };
  const Verdict verdicts[] = {{"none", 20, {}, true, 0},
                              {"still burning", 21, {{0.5f, true}, {0.5f, false}}, false, 1},
                              {"burnt out", 22, {{0.0f, false}, {0.0f, false}}, false, 0},
                              {"never touched", 23, {{1.0f, false}}, false, 0},
                              {"one survived", 24, {{0.0f, false}, {0.4f, false}}, true, 0}};
  for (const Verdict& verdict : verdicts) {
    for (const Fire& f : verdict.fires) {
      auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
      scene->AddActor(fire, true);
      if (!fire->mListed) {
        scene->AddActiveFireObject(fire);
        fire->mListed = true;
      }
      fire->mEventId = verdict.tag;
      fire->mEnergy = f.energy;
      fire->mBurning = f.burning;
    }
  }
  controller->ForceStatistics();
  controller->UpdateStatistics();
  for (const Verdict& verdict : verdicts) {
    EXPECT_EQ(controller->IsFireEventSuccessful(verdict.tag), verdict.success) << verdict.what;
    EXPECT_EQ(controller->CountBurningObjects(verdict.tag), verdict.burningCount) << verdict.what;
  }
}

TEST_F(FreeplaySchedule, TheEventsPersonsLeaveUnlessTheyCannot) {
  EPerson* free = AddPerson(6, 0);
  EPerson* treated = AddPerson(6, 1);
  treated->mTreated = true;
  EPerson* other = AddPerson(7, 0);
  EXPECT_FALSE(controller->DeleteEventPersons(6)) << "one could not be removed";
  const EAction* head = free->GetActionList().GetCurrent();
  ASSERT_NE(head, nullptr);
  EXPECT_STREQ(head->GetName(), "EActionDeleteOwner");
  EXPECT_EQ(treated->GetActionList().GetCurrent(), nullptr) << "a person being treated stays";
  EXPECT_EQ(other->GetActionList().GetCurrent(), nullptr) << "another tag";
  EXPECT_TRUE(controller->DeleteEventPersons(7));
  EXPECT_TRUE(controller->DeleteEventPersons(8)) << "no persons: nothing refused";
}

TEST_F(FreeplaySchedule, ThePlayersTriggerStepTriesTheKindOnce) {
  FsKind* placed = AddKind("EFPPlayed", 0.0f, 2);
  FsKind* failing = AddKind("EFPFailing", 0.0f, 0);
  std::string error;
  EXPECT_EQ(FreeplayPlayTrigger("EFPPlayed", false, error), 1) << error;
  EXPECT_TRUE(placed->IsActive());
  ASSERT_EQ(hud.entries.size(), 1u);
  EXPECT_EQ(FreeplayPlayTrigger("EFPFailing", false, error), 0);
  EXPECT_EQ(failing->tries, 1);
  EXPECT_EQ(error, "the event EFPFailing did not start");
  EXPECT_EQ(FreeplayPlayTrigger("EFPNoSuchKind", false, error), 0);
  EXPECT_EQ(error, "no event EFPNoSuchKind");
}

// A hidden start passes only a step that says "hidden", and an announced start only one that
// does not: a play cannot take a kind waiting unannounced for one that began.
TEST_F(FreeplaySchedule, TheTriggerStepTellsAHiddenStartFromAnAnnouncedOne) {
  struct Row {
    const char* kind;
    int32_t result;  // the kind's Trigger answer
    bool hidden;     // the step says "hidden"
    int expected;
    const char* error;
  };
  const Row rows[] = {
      {"EFPHiddenAsked", 1, true, 1, ""},
      {"EFPHiddenUnasked", 1, false, -1, "the event EFPHiddenUnasked started hidden, unannounced (\"trigger EFPHiddenUnasked hidden\")"},
      {"EFPPlacedAsked", 2, false, 1, ""},
      {"EFPPlacedHidden", 2, true, -1, "the event EFPPlacedHidden was announced at once, not hidden"},
  };
  for (const Row& row : rows) {
    AddKind(row.kind, 0.0f, row.result);
    std::string error;
    EXPECT_EQ(FreeplayPlayTrigger(row.kind, row.hidden, error), row.expected) << row.kind;
    EXPECT_EQ(error, row.error) << row.kind;
  }
}

TEST_F(FreeplaySchedule, GatesOpenAndCloseWithTheirTriggerWhateverTheCase) {
  Trigger::RegisterClass();
  EGenericObject* north = AddObject("Gate_North");
  AddObject("gate_lonely");  // no trigger of its name: no gate
  AddObject("fence");
  auto* trigger = static_cast<Trigger*>(scene->AddActor(new Trigger(), false));
  trigger->SetName(u"GATE_NORTH");
  controller->BuildGateList();
  ASSERT_EQ(controller->GetGates().size(), 1u);
  EXPECT_EQ(controller->GetGates()[0].gateId, north->GetId());
  EXPECT_EQ(controller->GetGates()[0].triggerName, BLWString(u"gate_north"));
  // Open while the trigger reports, closed the tick after it stops.
  controller->OnTrigger("Gate_NORTH", north);
  controller->UpdateGates();
  EXPECT_TRUE(controller->GetGates()[0].open);
  controller->OnTrigger("gate_north", north);
  controller->UpdateGates();
  EXPECT_TRUE(controller->GetGates()[0].open);
  controller->UpdateGates();
  EXPECT_FALSE(controller->GetGates()[0].open);
  controller->OnTrigger("traffic_north", north);
  controller->UpdateGates();
  EXPECT_FALSE(controller->GetGates()[0].open);

  // Railway gates: none without railway observers; one from the observers that watch a train.
  EXPECT_EQ(controller->PickRandomRailwayGate(), nullptr);
  EGenericObject* barrier = AddObject("rail_gate");
  controller->AddObserver(new FsRailwayObserver(-1, nullptr));
  controller->AddObserver(new FsRailwayObserver(barrier->GetId(), barrier));
  controller->SetRailwayObserverCount(1);
  EXPECT_EQ(controller->PickRandomRailwayGate(), barrier);
}

TEST_F(FreeplaySchedule, TheViewMarginsAndTheEventAreas) {
  FsApplication application;
  SetSceneApplication(&application);
  struct Row {
    float x, y, z;
    bool inView;
  };
  // 0.19 and 0.21 screen widths (1000) and heights (500) beyond each edge.
  const Row rows[] = {{-190.0f, 250.0f, 0.0f, true},  {-210.0f, 250.0f, 0.0f, false}, {1190.0f, 250.0f, 0.0f, true},
                      {1210.0f, 250.0f, 0.0f, false}, {500.0f, -95.0f, 0.0f, true},   {500.0f, -105.0f, 0.0f, false},
                      {500.0f, 595.0f, 0.0f, true},   {500.0f, 605.0f, 0.0f, false},  {500.0f, 250.0f, -1.0f, false}};
  for (const Row& row : rows) {
    EGenericObject* object = AddObject("thing", row.x, row.y, row.z);
    EXPECT_EQ(controller->IsObjectInView(object), row.inView) << row.x << " " << row.y << " " << row.z;
  }
  // A hidden object is seen where it was hidden.
  EGenericObject* hidden = AddObject("hidden", 5000.0f, 5000.0f, 0.0f);
  hidden->Hide();
  hidden->mHiddenPosition = eng::Vec4{10.0f, 10.0f, 0.0f, 1.0f};
  EXPECT_TRUE(controller->IsObjectInView(hidden));
  EXPECT_FALSE(controller->IsObjectInView(nullptr));
  SetSceneApplication(nullptr);

  // Event areas: everywhere outside the campaign and in a campaign without areas; else inside a
  // virtual object of one of the quest's names.
  auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
  zone->SetName(u"QuestArea");
  zone->mPolygon->AddPoint(0.0f, 0.0f, 0.0f, false);
  zone->mPolygon->AddPoint(100.0f, 0.0f, 0.0f, false);
  zone->mPolygon->AddPoint(100.0f, 100.0f, 0.0f, false);
  zone->mPolygon->AddPoint(0.0f, 100.0f, 0.0f, false);
  const eng::Vec4 inside{50.0f, 50.0f, 0.0f, 1.0f};
  const eng::Vec4 outside{150.0f, 50.0f, 0.0f, 1.0f};
  controller->SetQuestEventAreas({u"questarea"});
  EXPECT_TRUE(controller->IsInEventArea(outside)) << "not the campaign";
  Make(FPM_CAMPAIGN);
  EXPECT_TRUE(controller->IsInEventArea(outside)) << "no quest areas";
  controller->SetQuestEventAreas({u"questarea"});
  EXPECT_TRUE(controller->IsInEventArea(inside));
  EXPECT_FALSE(controller->IsInEventArea(outside));
  controller->SetQuestEventAreas({u"elsewhere"});
  EXPECT_FALSE(controller->IsInEventArea(inside));
}

TEST_F(FreeplaySchedule, TheFakeEarthquakeRumblesAndComesBack) {
  struct Row {
    float timer, amplitude;
  };
  const Row rows[] = {{0.0f, 15.0f}, {-1.0f, 10.0f}, {-3.0f, 0.0f}, {-4.0f, 0.0f}};
  for (const Row& row : rows) EXPECT_FLOAT_EQ(EFreeplay::FakeEarthquakeAmplitude(row.timer), row.amplitude);
  controller->EnableFakeEarthquake(0.5f);
  for (int round = 0; round < 20; ++round) {
    // 0.05 s ticks down to -3: the next rumble comes in [240, 480) seconds.
    int ticks = 0;
    while (controller->GetFakeEarthquakeTimer() < 200.0f && ticks < 200) {
      controller->UpdateFakeEarthquake();
      ++ticks;
    }
    EXPECT_GE(controller->GetFakeEarthquakeTimer(), 240.0f);
    EXPECT_LT(controller->GetFakeEarthquakeTimer(), 480.0f);
    controller->EnableFakeEarthquake(0.0f);
  }
}

TEST_F(FreeplaySchedule, TheContaminationCloudRisesAboveTheWreck) {
  // The gas cloud's prototype, as the data has it (made in memory).
  EObject::RegisterClass();
  PrototypeManager* prototypes = PrototypeManager::Create();
  ASSERT_NE(prototypes->CreatePrototype(0, BLWString(u"Particles"),
                                        BLWString(u"mod:Prototypes/Objects/Particles/gas01.zqp")),
            nullptr);
  auto* wreck = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
  wreck->SetPosition(300.0f, 400.0f, 10.0f);
  std::vector<int32_t> before;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node))
    before.push_back(node->mKey);
  controller->SetContaminationRange(4.0f);
  controller->CreateContaminationCloud(wreck);
  EGenericObject* cloud = nullptr;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    if (std::find(before.begin(), before.end(), node->mKey) == before.end())
      cloud = static_cast<EGenericObject*>(node->mValue);
  }
  std::string lines;
  for (const std::string& line : console.Lines()) lines += line + "\n";
  ASSERT_NE(cloud, nullptr) << "no cloud was made:\n" << lines;
  EXPECT_FLOAT_EQ(cloud->mPosition.x, 300.0f);
  EXPECT_FLOAT_EQ(cloud->mPosition.z, 60.0f) << "50 units above the wreck";
  const EAction* action = cloud->GetCurrentAction();
  ASSERT_NE(action, nullptr);
  EXPECT_STREQ(action->GetName(), EActionContaminationByVehicle::kClassName);
  controller->CreateContaminationCloud(nullptr);
  scene.reset();
  PrototypeManager::Destroy();
}

}  // namespace
