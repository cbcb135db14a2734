// The freeplay start-up (EFreeplay::Setup) on a scene built in code under a game session, with
// parameter and allowance files written into a temporary "mod:Specs/": the soundtrack, tips and
// allowance file by map and start kind, the running state it resets, the fixed and the clock
// seed, the event cap by players, the allowances (first entry wins, a missing count reads 0),
// the railway observers by train suffix and their crossing objects for the radar, what a client
// and a savegame's load leave out, the local date source, and the scripted player's freeplay
// steps and comparisons.
#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/archive.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/scene/polygon.h"
#include "game/freeplay/events/pending_kind.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_setup.h"
#include "game/freeplay/railway_observer.h"
#include "game/freeplay/weather_manager.h"
#include "game/play/mission_player.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = testsupport::fs;

// What the start-up shows in the HUD.
class FsuHud final : public FreeplayHud {
 public:
  void ShowTips(const char* category) override { tips.emplace_back(category); }
  void WakeRadar() override { ++radarWakes; }
  void RefreshWindows() override { ++refreshes; }
  std::vector<std::string> tips;
  int radarWakes = 0;
  int refreshes = 0;
};

class FreeplayStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::MakeTempFolder("zun-fpstartup");
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir / "Specs");
    BLSetConsole(&console);
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(dir.string() + "/").c_str()));
    mod = std::make_unique<FSDeviceMod>();
    SetSessionHost(&host);
    SetFreeplayHud(&hud);
    Trigger::RegisterClass();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay(FPM_NEVERENDING);
  }
  void TearDown() override {
    game.reset();
    scene.reset();
    SetFreeplayHud(nullptr);
    SetFreeplayDateSource(nullptr);
    SetSessionHost(nullptr);
    mod.reset();
    base.reset();
    local.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir);
  }

  // A parameter file with the global keys in its root.
  void WriteParameters(const std::string& name, const std::string& body) {
    testsupport::WriteBytes(dir / "Specs" / name, "<freeplayparameters>" + body + "</freeplayparameters>");
  }
  // An allowance file with the "vehicle" elements.
  void WriteAllowances(const std::string& name, const std::string& body) {
    testsupport::WriteBytes(dir / "Specs" / name, "<freeplaybase>" + body + "</freeplaybase>");
  }
  EGenericObject* AddVehicle(const char* name) {
    auto* vehicle = static_cast<EGenericObject*>(scene->AddActor(new EVehicle(), false));
    vehicle->SetName(BLString(name).ToWide());
    return vehicle;
  }
  EGenericObject* AddObject(const char* name) {
    auto* object = new EGenericObject(AK_OBJECT);
    object->SetName(BLString(name).ToWide());
    return static_cast<EGenericObject*>(scene->AddActor(object, false));
  }
  // Players 0 to count - 1 take part in a hosted match.
  void HostPlayers(int count) {
    game->SetSessionKindValue(session_kind::kHostMatch);
    for (int slot = 0; slot < 4; ++slot) game->GetPlayer(slot)->SetActive(slot < count);
  }
  std::vector<uint32_t> Draws(int count) {
    std::vector<uint32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(controller->GetRandom().Next());
    return draws;
  }
  std::vector<std::string> RailwaySuffixes() {
    std::vector<std::string> suffixes;
    for (int32_t n = 0;; ++n) {
      auto* observer = controller->GetObservers().FindWatchingByType(EFreeplayObserver::kTypeRailway, n);
      if (observer == nullptr) break;
      suffixes.emplace_back(static_cast<EFPObserverRailway*>(observer)->GetSuffix().ToNarrow().GetText());
    }
    return suffixes;
  }

  fs::path dir;
  testsupport::RecordingConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  std::unique_ptr<FSDeviceMod> mod;
  SessionHost host;
  FsuHud hud;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
};

// ---------------------------------------------------------------------------------------------
// By map and start kind

TEST_F(FreeplayStartup, TheMapAndStartKindChooseSoundtrackTipsAndAllowanceFile) {
  WriteAllowances("freeplaybase_map5.xml", R"(<vehicle prototype="single" count="1"/>)");
  WriteAllowances("freeplaybase_map5_mp.xml", R"(<vehicle prototype="multi" count="4"/>)");
  WriteAllowances("freeplaybase_map2.xml", R"(<vehicle prototype="two" count="2"/>)");
  struct Case {
    int32_t kind;
    const char16_t* map;
    const char* soundtrack;
    const char* tips;
    const char16_t* allowance;  // listed with its count
    const char16_t* absent;     // not listed
    bool quake;
  };
  const Case cases[] = {
      {FPM_CHALLENGE, u"Pelan_fp2.zqm", "F02", "FREEPLAY_TIPS", u"two", u"multi", false},
      {FPM_CHALLENGE_MP, u"Kalen_fp.zqm", "F04", "MULTIPLAY_TIPS", u"multi", u"single", true},
      {FPM_NEVERENDING, u"KALEN_FP.ZQM", "F04", "FREEPLAY_TIPS", u"single", u"multi", true},
      {FPM_CAMPAIGN, u"Pelan_fpx.zqm", "F04", "CAMPAIGN_TIPS", nullptr, u"two", false},
      {FPM_NEVERENDING_MP, u"Pelan_fp3.zqm", "F03", "MULTIPLAY_TIPS", nullptr, u"two", false},
      {FPM_NEVERENDING, u"elsewhere.zqm", "F01", "FREEPLAY_TIPS", nullptr, u"two", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.map).ToNarrow().GetText());
    controller = new EFreeplay(c.kind);
    hud.tips.clear();
    controller->Setup(c.kind, BLWString(c.map));
    EXPECT_EQ(controller->GetMode(), c.kind);
    EXPECT_STREQ(controller->GetSoundtrack().GetText(), c.soundtrack);
    EXPECT_STREQ(controller->GetTipsCategory().GetText(), c.tips);
    ASSERT_EQ(hud.tips.size(), 1u);
    EXPECT_EQ(hud.tips[0], c.tips);
    if (c.allowance != nullptr) {
      EXPECT_GE(controller->GetVehicleAllowance(c.allowance), 1);
    }
    EXPECT_EQ(controller->GetVehicleAllowance(c.absent), -1);
    EXPECT_EQ(controller->IsFakeEarthquakeEnabled(), c.quake);
    if (c.quake) {
      EXPECT_FLOAT_EQ(controller->GetFakeEarthquakeTimer(), 120.0f);
    }
  }
  EXPECT_EQ(FreeplayAllowanceFile(u"Kalen_fp.zqm", FPM_CHALLENGE_MP), BLWString(u"mod:Specs/freeplaybase_map5_mp.xml"));
  EXPECT_EQ(FreeplayAllowanceFile(u"pelan_FP1.zqm", FPM_CAMPAIGN), BLWString(u"mod:Specs/freeplaybase_map1.xml"));
  EXPECT_TRUE(FreeplayAllowanceFile(u"Tests/fp_base", FPM_NEVERENDING).IsEmpty());
  // Every start woke the radar and refreshed the HUD once.
  EXPECT_EQ(hud.radarWakes, 6);
  EXPECT_EQ(hud.refreshes, 6);
}

// ---------------------------------------------------------------------------------------------
// The running state

TEST_F(FreeplayStartup, TheGameStartsWithItsBudgetScoreClockAndAnEmptyRing) {
  WriteParameters("freeplayparameters.xml",
                  R"(<StartBudget value="54321"/><StartTime value="7:30"/><Seed value="99"/>)");
  controller->AddRecentEvent(u"old");
  controller->SetScore(5);
  controller->SetEventCap(7);
  controller->SetRankingEligible(false);
  scene->SetTimeOfDay(22, 0, 0);
  controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
  EXPECT_EQ(controller->GetScore(), 100);
  EXPECT_EQ(controller->GetMoney(), 54321);
  EXPECT_EQ(controller->GetRecentEvents().GetCount(), 0);
  EXPECT_EQ(controller->GetParameterReadCount(), 1);
  EXPECT_EQ(controller->GetEventCap(), 1);
  EXPECT_TRUE(controller->IsRankingEligible());
  EXPECT_TRUE(controller->IsHudRefreshPending());
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 1.0f);
  EXPECT_EQ(controller->GetTickCount(), 0);
  EXPECT_GT(controller->GetEventCount(), 0);
  EXPECT_EQ(scene->GetTimeOfDay().hour, 7);
  EXPECT_EQ(scene->GetTimeOfDay().minute, 30);
  // The campaign plays its quest's budget whatever the files say.
  controller = new EFreeplay(FPM_CAMPAIGN);
  controller->SetQuestStartBudget(777);
  controller->Setup(FPM_CAMPAIGN, u"Pelan_fp1.zqm");
  EXPECT_EQ(controller->GetMoney(), 777);
}

TEST_F(FreeplayStartup, AFixedSeedRepeatsTheDrawsAndSeedZeroDoesNot) {
  WriteParameters("freeplayparameters.xml", R"(<Seed value="1234"/>)");
  controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
  const std::vector<uint32_t> first = Draws(8);
  controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
  EXPECT_EQ(Draws(8), first);
  WriteParameters("freeplayparameters.xml", R"(<Seed value="0"/>)");
  controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
  const std::vector<uint32_t> clockFirst = Draws(8);
  controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
  EXPECT_NE(Draws(8), clockFirst);
  EXPECT_NE(clockFirst, first);
}

// The weather started with a game draws from the game's generator, never from the system's clock:
// under a fixed seed two starts a few milliseconds apart choose the same weather with the same
// generator state (so the same durations and transitions follow).
TEST_F(FreeplayStartup, AFixedSeedRepeatsTheWeatherAtAnyTimeOfTheClock) {
  WriteParameters("freeplayparameters.xml", R"(<Seed value="1234"/>)");
  EWeatherManager* weather = EWeatherManager::Create();
  ASSERT_NE(weather, nullptr);
  const auto started = [&] {
    controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
    std::vector<uint32_t> state(4);
    weather->GetRandom().GetState(state.data());
    return std::make_pair(std::string(weather->GetCurrentStateName().ToNarrow().GetText()), state);
  };
  const auto first = started();
  // The system's clock moves on by more than its millisecond before the second start.
  const auto before = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - before < std::chrono::milliseconds(3)) {
  }
  EXPECT_EQ(started(), first);
  EWeatherManager::Destroy();
}

TEST_F(FreeplayStartup, ThreeOrMorePlayersLiftTheEventCap) {
  const struct {
    int players;
    bool hosted;
    int32_t cap;
  } cases[] = {{4, true, 999}, {3, true, 999}, {2, true, 1}, {4, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.players);
    if (c.hosted) {
      HostPlayers(c.players);
    } else {
      game->SetSessionKindValue(session_kind::kSinglePlayer);
    }
    controller = new EFreeplay(FPM_CHALLENGE_MP);
    controller->Setup(FPM_CHALLENGE_MP, u"Kalen_fp.zqm");
    EXPECT_EQ(controller->GetEventCap(), c.cap);
  }
}

// ---------------------------------------------------------------------------------------------
// Allowances

TEST_F(FreeplayStartup, TheFirstEntryOfANameWinsAndAMissingCountReadsZero) {
  WriteAllowances("freeplaybase_map1.xml", R"(
    <vehicle prototype="mod:Prototypes/Vehicles/a.zqp" count="2"/>
    <vehicle prototype="MOD:prototypes/vehicles/A.zqp" count="5"/>
    <vehicle prototype="b" count="3"/>
    <vehicle prototype="c"/>
    <vehicle count="9"/>
    <vehicle prototype="d" count="lots"/>
    <vehicle prototype="kept" count="8"/>
    <other prototype="e" count="1"/>)");
  controller->SetVehicleAllowance(u"Kept", 1);
  controller->LoadVehicleAllowances(u"Pelan_fp1.zqm");
  EXPECT_EQ(controller->GetVehicleAllowance(u"mod:Prototypes/Vehicles/a.zqp"), 2);
  EXPECT_EQ(controller->GetVehicleAllowance(u"b"), 3);
  // Not the count of the element before it.
  EXPECT_EQ(controller->GetVehicleAllowance(u"c"), 0);
  EXPECT_EQ(controller->GetVehicleAllowance(u"d"), 0);
  EXPECT_EQ(controller->GetVehicleAllowance(u"kept"), 1);
  EXPECT_EQ(controller->GetVehicleAllowance(u"e"), -1);
  EXPECT_EQ(controller->GetVehicleAllowances().size(), 5u);
  // A map without a number, a missing or a broken file: nothing changes, nothing is said.
  console.Clear();
  testsupport::WriteBytes(dir / "Specs" / "freeplaybase_map3.xml", "<freeplaybase><vehicle");
  for (const char16_t* map : {u"Tests/fp_base", u"Pelan_fp2.zqm", u"Pelan_fp3.zqm"})
    controller->LoadVehicleAllowances(map);
  EXPECT_EQ(controller->GetVehicleAllowances().size(), 5u);
  EXPECT_TRUE(console.Lines().empty());
}

// ---------------------------------------------------------------------------------------------
// Railway observers and the radar's crossing objects

TEST_F(FreeplayStartup, EachDistinctTrainSuffixGetsOneRailwayObserver) {
  WriteParameters("freeplayparameters.xml", R"(<TrainCycle value="40"/>)");
  EGenericObject* trainA = AddVehicle("Train_A");
  AddVehicle("train_a");
  EGenericObject* trainB = AddVehicle("trainB");
  AddVehicle("trailer");
  AddVehicle("TRAIN");
  AddObject("train_c");
  controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
  EXPECT_EQ(RailwaySuffixes(), (std::vector<std::string>{"_a", "b", ""}));
  EXPECT_EQ(controller->GetRailwayObserverCount(), 3);
  auto* first = static_cast<EFPObserverRailway*>(
      controller->GetObservers().FindWatchingByType(EFreeplayObserver::kTypeRailway, 0));
  EXPECT_EQ(first->GetWatchedId(), trainA->GetId());
  EXPECT_FLOAT_EQ(first->GetTrainCycle(), 40.0f);
  EXPECT_EQ(trainB->GetObserverType(), EFreeplayObserver::kTypeRailway);
  // A second start counts afresh.
  controller->GetObservers().Clear();
  controller->CreateRailwayObservers();
  EXPECT_EQ(controller->GetRailwayObserverCount(), 3);
}

TEST_F(FreeplayStartup, TheRadarGetsTheActiveCrossingsInSlotOrder) {
  EGenericObject* trainA = AddVehicle("train1");
  EGenericObject* trainB = AddVehicle("train2");
  std::vector<EGenericObject*> gates;
  for (const char* name : {"g0", "g1", "g2", "g3", "g4", "g5"}) gates.push_back(AddObject(name));
  auto* lineA = new EFPObserverRailway(trainA->GetId(), u"1", 25.0f);
  lineA->SetCrossing(1, 0, gates[1]->GetId(), true);
  lineA->SetCrossing(0, 0, gates[0]->GetId(), true);
  lineA->SetCrossing(0, 9, gates[3]->GetId(), true);
  lineA->SetCrossing(1, 2, gates[2]->GetId(), false);  // inactive
  lineA->SetCrossing(0, 4, 99999, true);                // gone
  lineA->SetCrossing(0, 10, gates[5]->GetId(), true);   // outside the slots
  auto* lineB = new EFPObserverRailway(trainB->GetId(), u"2", 25.0f);
  lineB->SetCrossing(1, 3, gates[4]->GetId(), true);
  auto* noTrain = new EFPObserverRailway(424242, u"3", 25.0f);
  noTrain->SetCrossing(0, 0, gates[5]->GetId(), true);
  controller->AddObserver(lineA);
  controller->AddObserver(noTrain);
  controller->AddObserver(lineB);
  std::vector<EGenericObject*> objects;
  controller->CollectRailwayObjects(objects);
  EXPECT_EQ(objects, (std::vector<EGenericObject*>{gates[0], gates[1], gates[3], gates[4]}));
  // The railway gate event picks among the active crossings that exist (an observer whose train
  // is gone still offers its own).
  // The railway gate event breaks only a crossing with both gates (line A's crossing 0), and
  // answers its side-a gate.
  controller->SetRailwayObserverCount(3);
  bool broke = false;
  for (int i = 0; i < 200; ++i) {
    EGenericObject* gate = controller->PickRandomRailwayGate();
    EXPECT_TRUE(gate == nullptr || gate == gates[0]);
    broke = broke || gate == gates[0];
  }
  EXPECT_TRUE(broke);
  EXPECT_TRUE(lineA->IsBrokenA(0) && lineA->IsBrokenB(0));
}

// ---------------------------------------------------------------------------------------------
// The railway line's cycle on a scene built in code: line "1" with its path, engine, crossing 0
// (gates, barrier areas, pedestrians' trigger) and an object of line "12" that is not its own.

class FreeplayRailwayLine : public FreeplayStartup {
 protected:
  void SetUp() override {
    FreeplayStartup::SetUp();
    EPath::RegisterClass();
    VirtualObject::RegisterClass();
    auto* path = static_cast<EPath*>(scene->AddActor(new EPath(), false));
    path->SetName(u"Train1");
    Polygon points;
    points.AddPoint(-3000.0f, 0.0f, 0.0f, false);
    points.AddPoint(3000.0f, 0.0f, 0.0f, false);
    path->SetPoints(points);
    path->mCollisionMode = EPath::kUseRouteFinder;
    line = path;
    engine = AddVehicle("train1");
    engine->SetPosition(-2000.0f, 0.0f, 0.0f);
    gateA = AddObject("RailGate_a01");
    gateB = AddObject("railgate_b01");
    foreign = AddObject("railgate_a012");
    areaA = AddZone("railgatearea_a01");
    areaB = AddZone("railgatearea_b01");
    trigger = static_cast<Trigger*>(scene->AddActor(new Trigger(), false));
    trigger->SetName(u"railtrigger_01");
  }
  VirtualObject* AddZone(const char* name) {
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->SetName(BLString(name).ToWide());
    return zone;
  }
  // Ticks the observer until the predicate holds (at most `limit` ticks); false when it never did.
  template <class Predicate>
  bool TickUntil(EFPObserverRailway& observer, int limit, Predicate done) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      if (observer.Update() != 0) return false;
    }
    return done();
  }

  EPath* line = nullptr;
  EGenericObject* engine = nullptr;
  EGenericObject* gateA = nullptr;
  EGenericObject* gateB = nullptr;
  EGenericObject* foreign = nullptr;
  VirtualObject* areaA = nullptr;
  VirtualObject* areaB = nullptr;
  Trigger* trigger = nullptr;
};

TEST_F(FreeplayRailwayLine, TheTrainRunsItsCycleClosingAndOpeningItsCrossing) {
  EFPObserverRailway observer(engine->GetId(), u"1", 1.0f);
  // The line's own crossing, not the other line's gate; the path's wrong collision mode mended
  // and logged; the engine parked 8000 behind the path's start; the trigger off.
  EXPECT_EQ(observer.GetCrossingCount(), 1);
  EXPECT_EQ(observer.GetGateA(0), gateA);
  EXPECT_EQ(observer.GetGateB(0), gateB);
  EXPECT_EQ(observer.GetCrossing(1)->gateA, 0);
  EXPECT_EQ(observer.GetCrossing(0)->areaB, areaB->GetId());
  EXPECT_EQ(observer.GetCrossing(0)->trigger1, trigger->GetId());
  EXPECT_FALSE(trigger->mActive);
  EXPECT_EQ(line->mCollisionMode, EPath::kStop);
  EXPECT_TRUE(console.Printed("?Freeplay: Train path has collision mode USE-RF, that's wrong!"));
  EXPECT_FLOAT_EQ(engine->mPosition.x, -10000.0f);
  EXPECT_EQ(observer.GetCarCount(), 1);

  // After the cycle (1 s of 20 ticks) the run starts: the engine follows the path, the crossing
  // approaches with its trigger on, and at the next half-second check both gates go down.
  EXPECT_TRUE(TickUntil(observer, 25, [&] { return observer.IsRunning(); }));
  EXPECT_EQ(engine->mPath, line);
  EXPECT_TRUE(observer.IsApproaching());
  EXPECT_TRUE(trigger->mActive);
  EXPECT_TRUE(TickUntil(observer, 10, [&] { return observer.GetCrossing(0)->closedA; }));
  EXPECT_TRUE(observer.GetCrossing(0)->closedB);
  // A crossing that is down cannot break.
  EXPECT_EQ(observer.BreakRandomCrossing(), nullptr);

  // At the path's end the engine runs straight on (answer 3 drops the path); the end of that
  // move ends the run and opens the crossing; other hooks and other objects change nothing.
  EXPECT_EQ(observer.OnPathEnd(line, gateA), 0);
  EXPECT_EQ(observer.OnPathEnd(line, engine), 3);
  EXPECT_TRUE(engine->HasAction("EActionMove"));
  EActionInfo info;
  info.owner = engine;
  observer.OnActionEnd("EActionWait", &info);
  EXPECT_TRUE(observer.IsRunning());
  engine->SetPath(nullptr, true, 0.0f, false);
  observer.OnActionEnd("EActionMove", &info);
  EXPECT_FALSE(observer.IsRunning());
  EXPECT_FALSE(observer.IsApproaching());
  EXPECT_FALSE(observer.GetCrossing(0)->closedA || observer.GetCrossing(0)->closedB);
  EXPECT_FALSE(trigger->mActive);
  // The next run waits a whole cycle again.
  for (int i = 0; i < 15; ++i) observer.Update();
  EXPECT_FALSE(observer.IsRunning());

  // The engine gone, the observer ends.
  scene->RemoveActor(engine);
  EXPECT_EQ(observer.Update(), 1);
}

TEST_F(FreeplayRailwayLine, ABrokenCrossingStaysOpenUntilAGateIsRepaired) {
  EGenericObject* lightA = AddObject("railgatelight_a01");
  EGenericObject* lightB = AddObject("railgatelight_b01");
  EFPObserverRailway observer(engine->GetId(), u"1", 1.0f);
  EXPECT_EQ(observer.GetCrossing(0)->lightA, lightA->GetId());
  EXPECT_EQ(observer.GetCrossing(0)->lightB, lightB->GetId());
  EXPECT_EQ(observer.BreakRandomCrossing(), gateA);
  EXPECT_TRUE(observer.IsBrokenA(0) && observer.IsBrokenB(0));
  EXPECT_NE(gateA->mFlags & OF_USABLE, 0u);
  // The train passes: the broken gates never go down.
  EXPECT_TRUE(TickUntil(observer, 25, [&] { return observer.IsRunning(); }));
  for (int i = 0; i < 30; ++i) observer.Update();
  EXPECT_FALSE(observer.GetCrossing(0)->closedA || observer.GetCrossing(0)->closedB);
  // A repair takes ten seconds; using a gate repairs both sides.
  float duration = 3.0f;
  EActionInfo use;
  use.owner = lightA;
  use.SetInt(1, gateB->GetId());
  use.SetPointer(3, &duration);
  observer.OnActionStart("EActionUse", &use);
  EXPECT_FLOAT_EQ(duration, EFPObserverRailway::kRepairSeconds);
  observer.OnObjectUsed(lightA, gateB);
  EXPECT_FALSE(observer.IsBrokenA(0) || observer.IsBrokenB(0));
  EXPECT_EQ(gateA->mFlags & OF_USABLE, 0u);
}

TEST_F(FreeplayRailwayLine, TheRecordKeepsTheRunAndTheCrossingsAndACutOneFails) {
  EFPObserverRailway observer(engine->GetId(), u"1", 2.5f);
  EXPECT_TRUE(TickUntil(observer, 80, [&] { return observer.GetCrossing(0)->closedA; }));
  const auto save = [](EFPObserverRailway& from, const std::string& file) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    const bool saved = from.SerializeTo(out);
    return out.Close() && saved;
  };
  const auto load = [](EFPObserverRailway& into, const std::string& file) {
    BLArchive in;
    return in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false) && into.SerializeFrom(in);
  };
  const std::string once = (dir / "once.rec").string();
  const std::string again = (dir / "again.rec").string();
  ASSERT_TRUE(save(observer, once));
  EFPObserverRailway loaded;
  ASSERT_TRUE(load(loaded, once));
  EXPECT_EQ(loaded.GetWatchedId(), engine->GetId());
  EXPECT_EQ(loaded.GetSuffix(), BLWString(u"1"));
  EXPECT_FLOAT_EQ(loaded.GetTrainCycle(), 2.5f);
  EXPECT_TRUE(loaded.IsRunning() && loaded.IsApproaching());
  EXPECT_EQ(loaded.GetCrossingCount(), 1);
  EXPECT_TRUE(loaded.GetCrossing(0)->closedA && loaded.GetCrossing(0)->closedB);
  EXPECT_EQ(loaded.GetCrossing(0)->areaA, areaA->GetId());
  ASSERT_TRUE(save(loaded, again));
  const std::string bytes = testsupport::ReadBytes(once);
  EXPECT_EQ(testsupport::ReadBytes(again), bytes);
  // Cut anywhere, the record fails.
  const std::string cutFile = (dir / "cut.rec").string();
  for (size_t cut : {size_t{8}, bytes.size() / 2, bytes.size() - 1}) {
    testsupport::WriteBytes(cutFile, bytes.substr(0, cut));
    EFPObserverRailway cutOne;
    EXPECT_FALSE(load(cutOne, cutFile)) << cut;
  }
}

TEST_F(FreeplayRailwayLine, AMissingPathIsLoggedAndTheRunNeverEnds) {
  scene->RemoveActor(line);
  EFPObserverRailway observer(engine->GetId(), u"1", 1.0f);
  EXPECT_TRUE(console.Printed("?Freeplay: Train path is missing!"));
  EXPECT_TRUE(TickUntil(observer, 25, [&] { return observer.IsRunning(); }));
  EXPECT_EQ(engine->mPath, nullptr);
  EXPECT_TRUE(TickUntil(observer, 10, [&] { return observer.GetCrossing(0)->closedA; }));
}

// ---------------------------------------------------------------------------------------------
// Client and load

TEST_F(FreeplayStartup, AClientReadsTheFilesButBuildsNoMapObjects) {
  WriteParameters("freeplayparameters.xml", R"(<StartBudget value="4242"/><StartTime value="9:15"/>)");
  AddVehicle("train");
  AddObject("gate1");
  Actor* trigger = scene->AddActor(new Trigger(), false);
  ASSERT_NE(trigger, nullptr);
  trigger->SetName(u"gate1");
  game->SetSessionKindValue(session_kind::kClientMatch);
  scene->SetTimeOfDay(20, 0, 0);
  controller = new EFreeplay(FPM_NEVERENDING_MP);
  controller->Setup(FPM_NEVERENDING_MP, u"Kalen_fp.zqm");
  EXPECT_EQ(controller->GetSettings().startBudget, 4242);
  EXPECT_EQ(controller->GetMoney(), 4242);
  EXPECT_EQ(controller->GetEventCount(), 0);
  EXPECT_EQ(controller->GetRailwayObserverCount(), 0);
  EXPECT_EQ(controller->GetObservers().Size(), 0u);
  EXPECT_TRUE(controller->GetGates().empty());
  EXPECT_EQ(scene->GetTimeOfDay().hour, 20);
  EXPECT_STREQ(controller->GetSoundtrack().GetText(), "F04");
  EXPECT_EQ(hud.tips, std::vector<std::string>{"MULTIPLAY_TIPS"});
}

TEST_F(FreeplayStartup, WhileASavegameLoadsTheClockIsLeftAlone) {
  WriteParameters("freeplayparameters.xml", R"(<StartTime value="9:15"/>)");
  AddVehicle("train");
  scene->SetTimeOfDay(20, 45, 0);
  scene->mLoadingArchive = true;
  controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
  scene->mLoadingArchive = false;
  EXPECT_EQ(scene->GetTimeOfDay().hour, 20);
  EXPECT_EQ(scene->GetTimeOfDay().minute, 45);
  // The rest of the map's objects are built.
  EXPECT_EQ(controller->GetRailwayObserverCount(), 1);
  EXPECT_EQ(controller->GetScore(), 100);
}

// ---------------------------------------------------------------------------------------------
// Local date

TEST_F(FreeplayStartup, TheLocalDateComesFromTheInstalledSource) {
  std::tm fixed{};
  fixed.tm_year = 2031 - 1900;
  fixed.tm_mon = 11;
  fixed.tm_mday = 24;
  fixed.tm_hour = 18;
  SetFreeplayDateSource([fixed] { return fixed; });
  const std::tm read = FreeplayLocalDate();
  EXPECT_EQ(read.tm_year, 131);
  EXPECT_EQ(read.tm_mon, 11);
  EXPECT_EQ(read.tm_mday, 24);
  EXPECT_EQ(read.tm_hour, 18);
  SetFreeplayDateSource(nullptr);
  const std::tm now = FreeplayLocalDate();
  EXPECT_GE(now.tm_year, 120);
  EXPECT_GE(now.tm_mday, 1);
}

// ---------------------------------------------------------------------------------------------
// Play scripts

TEST_F(FreeplayStartup, PlayScriptsSwitchTheDrawsAndCompareScoreMoneyAndLevel) {
  controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
  auto* event = new EFPPendingKind("EFPTestActive");
  controller->AddEvent(event);
  event->MarkActive();
  MissionPlayer player(nullptr);
  std::string error;
  ASSERT_TRUE(player.Load("draws off\n"
                          "expect score == 100\n"
                          "expect money == 100000\n"
                          "expect level < 1\n"
                          "expect event EFPTestActive active\n",
                          error))
      << error;
  for (int frame = 0; frame < 10 && player.Frame(); ++frame) game->Update(true);
  EXPECT_TRUE(player.HasPassed()) << player.GetFailure();
  EXPECT_FALSE(controller->AreDrawsEnabled());
  MissionPlayer again(nullptr);
  ASSERT_TRUE(again.Load("draws on\n", error)) << error;
  EXPECT_FALSE(again.Frame());
  EXPECT_TRUE(controller->AreDrawsEnabled());

  struct Row {
    const char* script;
    const char* error;
  };
  const Row refused[] = {
      {"freeplay 9 Pelan_fp1.zqm\n", "line 1: freeplay 9 Pelan_fp1.zqm"},
      {"freeplay 0 Pelan_fp1.zqm extra\n", "line 1: freeplay 0 Pelan_fp1.zqm extra"},
      {"draws maybe\n", "line 1: draws maybe"},
      {"expect score = 100\n", "line 1: expect score = 100"},
      {"expect money > lots\n", "line 1: expect money > lots"},
      {"expect event EFPTestActive active now\n", "line 1: expect event EFPTestActive active now"},
  };
  for (const Row& row : refused) {
    MissionPlayer bad(nullptr);
    std::string why;
    EXPECT_FALSE(bad.Load(row.script, why)) << row.script;
    EXPECT_EQ(why, row.error);
  }
  event->Finish(false, false);
  const Row failing[] = {
      {"expect score > 100\n", "line 1: expect score > 100 (score is 100)"},
      {"expect money != 100000\n", "line 1: expect money != 100000 (money is 100000)"},
      {"expect event EFPTestActive active\n", "line 1: expect event EFPTestActive active (EFPTestActive not active)"},
  };
  for (const Row& row : failing) {
    MissionPlayer bad(nullptr);
    std::string why;
    ASSERT_TRUE(bad.Load(row.script, why)) << why;
    EXPECT_FALSE(bad.Frame());
    EXPECT_EQ(bad.GetFailure(), row.error);
  }
}

TEST_F(FreeplayStartup, PlayScriptsFixTheLocalDateAndNameAMissingWeather) {
  MissionPlayer player(nullptr);
  std::string error;
  ASSERT_TRUE(player.Load("date 2031-12-24 18:05\n", error)) << error;
  EXPECT_FALSE(player.Frame());
  EXPECT_TRUE(player.HasPassed()) << player.GetFailure();
  const std::tm date = FreeplayLocalDate();
  EXPECT_EQ(date.tm_year, 131);
  EXPECT_EQ(date.tm_mon, 11);
  EXPECT_EQ(date.tm_mday, 24);
  EXPECT_EQ(date.tm_hour, 18);
  EXPECT_EQ(date.tm_min, 5);
  for (const char* refused : {"date 2031-13-01 10:00\n", "date 2031-12-24\n", "date 2031-12-24 24:00\n",
                              "date 2031-12-24 10:00x\n", "weather\n"}) {
    MissionPlayer bad(nullptr);
    EXPECT_FALSE(bad.Load(refused, error)) << refused;
  }
  // Without the weather service the step fails and says so; a state's name may hold spaces.
  MissionPlayer weather(nullptr);
  ASSERT_TRUE(weather.Load("weather Sunny\n", error)) << error;
  EXPECT_FALSE(weather.Frame());
  EXPECT_EQ(weather.GetFailure(), "line 1: weather Sunny (no weather runs)");
  MissionPlayer spaced(nullptr);
  ASSERT_TRUE(spaced.Load("weather heavy rain\n", error)) << error;
  EXPECT_FALSE(spaced.Frame());
  EXPECT_EQ(spaced.GetFailure(), "line 1: weather heavy rain (no weather runs)");
}

// Prototypes by file name, made on first look-up (vehicles; the crew's are never looked up).
class FsuPrototypes final : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    const std::string key = fileName.ToNarrow().GetText();
    auto& slot = made[key];
    if (!slot) slot = std::make_unique<Prototype>(Prototype::PT_VEHICLE, key.c_str());
    return slot.get();
  }
  std::map<std::string, std::unique_ptr<Prototype>> made;
};

// A unit of the catalogue in its campaign and freeplay form; `inner` is the variant's body.
std::string FsuUnitXml(const char* id, const std::string& inner) {
  const std::string variant = "<missions value=\"0\">" + inner + "</missions>";
  return std::string("<unit id=\"") + id + "\"><campaign>" + variant + "</campaign><freeplay>" + variant +
         "</freeplay></unit>";
}

// "order UNIT [at X Y]" places the catalogue unit as the order screen does: its variant's seats,
// speed and prototype, the default crew as far as the seats go (a firefighter taking its
// alternative prototype at random), the freeplay crew price growing with each chosen person of a
// prototype, and the order arriving at once; the prototype form stays, and an unknown unit or
// words that fit neither form are refused.
TEST_F(FreeplayStartup, PlayScriptsOrderACatalogueUnitWithItsDefaultCrew) {
  WriteParameters("freeplayparameters.xml", "<SquadPriceGrowth value=\"10\"/><StartBudget value=\"50000\"/>");
  controller->Setup(FPM_NEVERENDING, u"Pelan_fp1.zqm");
  ASSERT_FLOAT_EQ(controller->GetSettings().squadPriceGrowth, 10.0f);
  FsuPrototypes prototypes;
  SetPrototypeLookup(&prototypes);
  EUnitCatalogue catalogue;
  const auto load = [&](bool vehicle, const char* folder, const std::string& xml) {
    BLXmlDocument document;
    ASSERT_TRUE(document.LoadBytes(xml.data(), xml.size()));
    const BLWString path((std::string(vehicle ? "mod:Units/Vehicles/" : "mod:Units/Personnel/") + folder + "/unit.xml").c_str());
    ASSERT_TRUE(vehicle ? catalogue.LoadVehicle(document, path, 0) : catalogue.LoadPersonnel(document, path, 0));
  };
  constexpr const char* kFf = "mod:Prototypes/Persons/Squad/ff01.zqp";
  constexpr const char* kFfAlt = "mod:Prototypes/Persons/Squad/ff02.zqp";
  constexpr const char* kDiver = "mod:Prototypes/Persons/Squad/diver.zqp";
  load(false, "Fire/FIREFIGHTER",
       FsuUnitXml("FIREFIGHTER", std::string("<prototype name=\"") + kFf + "\" alternative=\"" + kFfAlt +
                                     "\"/><price value=\"400\"/><space value=\"1\"/>"));
  load(false, "Fire/DIVER",
       FsuUnitXml("DIVER", std::string("<prototype name=\"") + kDiver + "\"/><price value=\"900\"/><space value=\"1\"/>"));
  // Three seats, asking for two firefighters and two divers by default.
  load(true, "Fire/GW",
       FsuUnitXml("GW", "<prototype name=\"mod:Prototypes/Vehicles/Fire/gw.zqp\"/><price value=\"5000\"/>"
                        "<space value=\"3\"/><loadspace value=\"1\"/><speed value=\"50\"/><personnel>"
                        "<unit id=\"FIREFIGHTER\"><defaultcount value=\"2\"/></unit>"
                        "<unit id=\"DIVER\"><defaultcount value=\"2\"/></unit></personnel>"));

  MissionPlayer player(nullptr);
  std::string error;
  ASSERT_TRUE(player.Load("order GW at 1200 -800\n", error)) << error;
  EXPECT_FALSE(player.Frame());
  ASSERT_TRUE(player.HasPassed()) << player.GetFailure();
  const std::list<EVehicleOrder>& orders = game->GetOrderStack().GetActiveOrders();
  ASSERT_EQ(orders.size(), 1u);
  const EVehicleOrder& order = orders.front();
  EXPECT_EQ(order.prototype, BLWString(u"mod:Prototypes/Vehicles/Fire/gw.zqp"));
  EXPECT_EQ(order.orderName, BLWString(u"GW"));
  EXPECT_EQ(order.passengers, 3);
  EXPECT_EQ(order.transports, 1);
  EXPECT_FLOAT_EQ(order.speed, 50.0f);
  EXPECT_FLOAT_EQ(order.countdown, 0.0f);
  ASSERT_EQ(order.crew.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const std::string crew = order.crew[static_cast<size_t>(i)].ToNarrow().GetText();
    EXPECT_TRUE(crew == kFf || crew == kFfAlt) << crew;
  }
  EXPECT_EQ(order.crew[2], BLWString(kDiver));
  // Each firefighter counts the two chosen ones (400 × 1.1²), the diver its own (900 × 1.1).
  const int32_t price = 5000 + 2 * 484 + 990;
  EXPECT_EQ(order.price, price);
  EXPECT_TRUE(order.hasTarget);
  EXPECT_FLOAT_EQ(order.target.x, 1200.0f);
  EXPECT_FLOAT_EQ(order.target.y, -800.0f);
  EXPECT_EQ(controller->GetMoney(), 50000 - price);

  // The prototype form: no crew, the given speed.
  MissionPlayer plain(nullptr);
  ASSERT_TRUE(plain.Load("order mod:Prototypes/Vehicles/Fire/gw.zqp 70\n", error)) << error;
  EXPECT_FALSE(plain.Frame());
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_TRUE(orders.back().crew.empty());
  EXPECT_FLOAT_EQ(orders.back().speed, 70.0f);

  MissionPlayer unknown(nullptr);
  ASSERT_TRUE(unknown.Load("order TLF\n", error)) << error;
  EXPECT_FALSE(unknown.Frame());
  EXPECT_EQ(unknown.GetFailure(), "line 1: order TLF (no unit TLF)");
  EXPECT_EQ(orders.size(), 2u);
  for (const char* refused : {"order\n", "order GW extra\n", "order GW at 1\n", "order GW at 1 y\n",
                              "order mod:x.zqp -5\n", "order mod:x.zqp 70 at 1\n", "order GW near\n",
                              "order GW extra near post\n"}) {
    MissionPlayer bad(nullptr);
    EXPECT_FALSE(bad.Load(refused, error)) << refused;
  }
  // "near SEL": the named unit's place, rounded, is the ground point; without the unit nothing is
  // ordered.
  EGenericObject* post = AddObject("post");
  post->SetPosition(-640.4f, 310.6f, 0.0f);
  MissionPlayer nearPost(nullptr);
  ASSERT_TRUE(nearPost.Load("order mod:Prototypes/Vehicles/Fire/gw.zqp 70 near post\n", error)) << error;
  EXPECT_FALSE(nearPost.Frame());
  EXPECT_TRUE(nearPost.HasPassed()) << nearPost.GetFailure();
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_TRUE(orders.back().hasTarget);
  EXPECT_FLOAT_EQ(orders.back().target.x, -640.0f);
  EXPECT_FLOAT_EQ(orders.back().target.y, 311.0f);
  MissionPlayer nowhere(nullptr);
  ASSERT_TRUE(nowhere.Load("order GW near nobody\n", error)) << error;
  EXPECT_FALSE(nowhere.Frame());
  EXPECT_EQ(nowhere.GetFailure(), "line 1: order GW near nobody (no such unit)");
  EXPECT_EQ(orders.size(), 3u);
  game->GetOrderStack().Clear();
  SetPrototypeLookup(nullptr);
}

}  // namespace
