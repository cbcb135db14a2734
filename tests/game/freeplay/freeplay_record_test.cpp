// The freeplay controller's savegame record on a scene built in code, with fake observer and
// marker classes of every type: a running game saved, loaded into a fresh controller and saved
// again gives the same bytes; the version gates of the quest's fields; markers and observers of
// every type through the blocks into a fresh or a running controller; gates, allowances and the
// recent-events ring; refused and cut records fail without touching the running game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/manager.h"
#include "audio/mixer.h"
#include "audio/registry.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/random.h"
#include "baselib/xml.h"
#include "game/actors/trigger.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/game/freeplay/freeplay_record_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// An observer of any type with one field of its own.
class RecObserver final : public EFreeplayObserver {
 public:
  RecObserver(int32_t type, int32_t watched, int32_t value) : EFreeplayObserver(type, watched), extra(value) {}
  explicit RecObserver(int32_t type) : EFreeplayObserver(type) {}
  bool SerializeTo(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeTo(archive)) return false;
    archive.WriteInt32(extra);
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeFrom(archive)) return false;
    archive.ReadInt32(extra);
    return !archive.HasFailed();
  }
  int32_t Update() override { return 0; }
  int32_t extra = 0;
};

// A marker of any type with one field of its own.
class RecMarker final : public EDestructionMarker {
 public:
  RecMarker(int32_t type, int32_t value) : EDestructionMarker(type, -1, eng::Vec4{1.0f, 2.0f, 3.0f, 1.0f}), extra(value) {}
  explicit RecMarker(int32_t type) : EDestructionMarker(type) {}
  bool SerializeTo(BLArchive& archive) override {
    if (!EDestructionMarker::SerializeTo(archive)) return false;
    archive.WriteInt32(extra);
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    if (!EDestructionMarker::SerializeFrom(archive)) return false;
    archive.ReadInt32(extra);
    return !archive.HasFailed();
  }
  int32_t CheckObject() override { return kKeepWaiting; }
  int32_t CheckSurroundings() override { return kKeepWaiting; }
  void Apply() override {}
  int32_t extra = 0;
};

template <int32_t Type>
EFreeplayObserver* RecMakeObserver() {
  return new RecObserver(Type);
}
template <int32_t Type>
EDestructionMarker* RecMakeMarker() {
  return new RecMarker(Type);
}
template <int32_t... Types>
void RecRegisterAll(std::integer_sequence<int32_t, Types...>) {
  (RegisterFreeplayObserverCreator(Types, &RecMakeObserver<Types>), ...);
}
template <int32_t... Types>
void RecRegisterMarkers(std::integer_sequence<int32_t, Types...>) {
  (RegisterDestructionMarkerCreator(Types, &RecMakeMarker<Types>), ...);
}

// The order lists as the HUD would keep them: the counters written and the locks set.
class RecHud final : public FreeplayHud {
 public:
  void SetOrderCounter(const BLWString& unitName, int32_t counter) override { counters[unitName] = counter; }
  void SetOrderUnitLocked(const BLWString& unitName, bool locked) override { locks.emplace_back(unitName, locked); }
  std::map<BLWString, int32_t> counters;
  std::vector<std::pair<BLWString, bool>> locks;
};

class RecObject : public EGenericObject {
 public:
  RecObject() : EGenericObject(AK_OBJECT) {}
};

class RecHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return 10.0; }
};

class FreeplayRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    Trigger::RegisterClass();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    RecRegisterAll(std::make_integer_sequence<int32_t, EFreeplayObserver::kTypeCount>());
    RecRegisterMarkers(std::make_integer_sequence<int32_t, EDestructionMarker::kTypeCount>());
    folder = testsupport::MakeTempFolder("zun-fprecord");
    device = std::make_unique<FSDeviceLocal>();
  }
  void TearDown() override {
    game.reset();
    scene.reset();
    for (int32_t type = 0; type < EFreeplayObserver::kTypeCount; ++type) RegisterFreeplayObserverCreator(type, nullptr);
    for (int32_t type = 0; type < EDestructionMarker::kTypeCount; ++type) RegisterDestructionMarkerCreator(type, nullptr);
    testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  std::string Path(const char* name) const { return (folder / name).string(); }
  // A new controller for the load (the session owns it; the old one goes).
  void FreshController() {
    game->SetMission(nullptr);
    controller = new EFreeplay();
  }
  bool Save(const std::string& file, int32_t version = freeplaytest::kFreeplayRecordVersion) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    out.SetVersion(version);
    const bool saved = controller->SerializeTo(out);
    return out.Close() && saved;
  }
  bool Load(const std::string& file, int32_t version = freeplaytest::kFreeplayRecordVersion) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    return controller->SerializeFrom(in);
  }
  std::string WriteBytes(const char* name, const std::string& bytes) {
    const std::string file = Path(name);
    testsupport::WriteBytes(file, bytes);
    return file;
  }
  static std::string WithInt(std::string bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
    return bytes;
  }
  // A running endless game with something in every list the record keeps.
  void FillRunningGame() {
    auto* gate = static_cast<RecObject*>(scene->AddActor(new RecObject(), false));
    controller->SetScore(4321);
    controller->SetPenaltyFactor(0.75f);
    controller->SetEventCap(3);
    controller->SetLoseDelay(2.5f);
    controller->SetLosePending(true);
    controller->SetQuestFinalCap(6);
    controller->SetQuestEventCap(2);
    controller->SetVehicleAllowance(u"mod:Prototypes/Vehicles/01 LA Fire Department/dlk.e4p", 2);
    controller->AddRecentEvent(u"EFPFire");
    controller->AddGate(FreeplayGate{true, false, u"gate_north", gate->GetId()});
    controller->AddGate(FreeplayGate{false, true, u"gate_south", -1});
    FreeplayQuestTask task;
    task.eventName = u"EFPFire";
    task.type = FreeplayQuestTask::kQuestTaskUpgrade;
    task.done = true;
    task.upgradeId = u"ladder";
    task.upgradeLevel = 3;
    // An event task half worked off and two vehicle tasks, one bought and one not.
    const FreeplayQuestTask events{FreeplayQuestTask::kQuestTaskEvent, u"EFPFire", 2};
    FreeplayQuestTask bought;
    bought.type = FreeplayQuestTask::kQuestTaskVehicle;
    bought.vehicleId = u"RTW";
    bought.done = true;
    FreeplayQuestTask toBuy;
    toBuy.type = FreeplayQuestTask::kQuestTaskVehicle;
    toBuy.vehicleId = u"DLK 23/12";
    controller->SetQuestTasks({task, events, bought, toBuy});
    controller->SetUnitCounter(u"LF 20/16", 4);
    controller->AddDestructionMarker(new RecMarker(3, 33));
  }

  testsupport::RecordingConsole console;
  RecHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

TEST_F(FreeplayRecord, ARunningGameLoadsIntoAFreshControllerAndSavesTheSameBytes) {
  controller->EnableDestructionMarkers();
  FillRunningGame();
  ASSERT_EQ(controller->GetEventCount(), 89);
  const std::string once = Path("once.ksv");
  ASSERT_TRUE(Save(once));

  FreshController();
  // The solved upgrade task raises the campaign's level of its unit, never lowers it.
  ECampaignProgress progress;
  progress.SetUnitUpgradeLevel(u"ladder", 1);
  ASSERT_TRUE(Load(once));
  EXPECT_EQ(progress.GetStoredUpgradeLevel(u"ladder"), 3);
  EXPECT_EQ(controller->GetEventCount(), 89);
  EXPECT_EQ(controller->GetScore(), 4321);
  EXPECT_FLOAT_EQ(controller->GetPenaltyFactor(), 0.75f);
  EXPECT_EQ(controller->GetEventCap(), 3);
  EXPECT_FLOAT_EQ(controller->GetLoseDelay(), 2.5f);
  EXPECT_TRUE(controller->IsLosePending());
  EXPECT_EQ(controller->GetQuestFinalCap(), 6);
  EXPECT_EQ(controller->GetQuestEventCap(), 2);
  ASSERT_EQ(controller->GetQuestTasks().size(), 4u);
  EXPECT_EQ(controller->GetQuestTasks()[0].upgradeId, BLWString(u"ladder"));
  EXPECT_EQ(controller->GetQuestTasks()[0].upgradeLevel, 3);
  EXPECT_EQ(controller->GetQuestTasks()[1].remaining, 2) << "the results' event task keeps its progress";
  EXPECT_EQ(controller->GetUnitCounters().at(BLWString(u"LF 20/16")), 4);
  ASSERT_EQ(controller->GetDestructionMarkers().GetCount(), 1);
  EXPECT_EQ(static_cast<RecMarker*>(controller->GetDestructionMarkers().Get(0))->extra, 33);
  // The gate without an object stays an entry without a paired object.
  ASSERT_EQ(controller->GetGates().size(), 2u);
  EXPECT_TRUE(controller->GetGates()[0].open);
  EXPECT_NE(controller->GetGates()[0].gateId, -1);
  EXPECT_EQ(controller->GetGates()[1].gateId, -1);
  EXPECT_TRUE(controller->GetGates()[1].openRequested);
  EXPECT_EQ(controller->GetGates()[1].triggerName, BLWString(u"gate_south"));
  const std::string again = Path("again.ksv");
  ASSERT_TRUE(Save(again));
  EXPECT_EQ(testsupport::ReadBytes(once), testsupport::ReadBytes(again));
  progress.SetUnitUpgradeLevel(u"ladder", 4);
  ASSERT_TRUE(Load(once));
  EXPECT_EQ(progress.GetStoredUpgradeLevel(u"ladder"), 4);

  // An empty game: zero markers, zero observers and the 89 events.
  FreshController();
  const std::string empty = Path("empty.ksv");
  ASSERT_TRUE(Save(empty));
  FreshController();
  ASSERT_TRUE(Load(empty));
  EXPECT_EQ(controller->GetEventCount(), 89);
  EXPECT_EQ(controller->GetDestructionMarkers().GetCount(), 0);
  EXPECT_EQ(controller->GetObservers().Size(), 0u);

  // A multiplayer client holds no events: the same file is refused there.
  game->SetSessionKindValue(5);
  FreshController();
  ASSERT_EQ(controller->GetEventCount(), 0);
  console.Clear();
  EXPECT_FALSE(Load(empty));
  EXPECT_TRUE(console.Printed("?EFreeplay::SerializeFrom: invalid number of events in savegame"));
}

TEST_F(FreeplayRecord, OlderArchivesLackTheFinalCapAndTheTasksUpgrade) {
  struct Row {
    int32_t version;
    int32_t finalCap;
    const char16_t* upgradeId;
    int32_t upgradeLevel;
  };
  const Row rows[] = {{272, 2, u"", 0}, {273, 6, u"", 0}, {278, 6, u"", 0}, {279, 6, u"ladder", 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    const std::string file = Path("old.ksv");
    FillRunningGame();
    ASSERT_TRUE(Save(file, row.version));
    // The mission's base record is written with its supply block whatever the version; a game of
    // those versions wrote none: its count (0) goes, before the countdown's 5 bytes.
    const size_t markers = freeplaytest::MarkerBlockOffset(*controller, Path("front.ksv"));
    std::string bytes = testsupport::ReadBytes(file);
    ASSERT_EQ(bytes.substr(markers - 9, 4), std::string(4, '\0'));
    testsupport::WriteBytes(file, bytes.erase(markers - 9, 4));
    FreshController();
    ASSERT_TRUE(Load(file, row.version)) << ::testing::PrintToString(console.Lines());
    EXPECT_EQ(controller->GetQuestEventCap(), 2);
    EXPECT_EQ(controller->GetQuestFinalCap(), row.finalCap);
    ASSERT_EQ(controller->GetQuestTasks().size(), 4u);
    EXPECT_EQ(controller->GetQuestTasks()[0].upgradeId, BLWString(row.upgradeId));
    EXPECT_EQ(controller->GetQuestTasks()[0].upgradeLevel, row.upgradeLevel);
    EXPECT_EQ(controller->GetQuestTasks()[0].eventName, BLWString(u"EFPFire"));
  }
}

TEST_F(FreeplayRecord, MarkersAndObserversOfEveryTypeLoadIntoAFreshOrARunningController) {
  controller->EnableDestructionMarkers();
  for (int32_t type = 0; type < EDestructionMarker::kTypeCount; ++type) controller->AddDestructionMarker(new RecMarker(type, 100 + type));
  for (int32_t type = 0; type < EFreeplayObserver::kTypeCount; ++type) controller->AddObserver(new RecObserver(type, -1, 200 + type));
  const std::string file = Path("every.ksv");
  ASSERT_TRUE(Save(file));
  for (bool running : {false, true}) {
    SCOPED_TRACE(running ? "running controller" : "fresh controller");
    FreshController();
    if (running) {
      controller->EnableDestructionMarkers();
      controller->AddDestructionMarker(new RecMarker(0, -1));
      controller->AddObserver(new RecObserver(3, -1, -1));
    }
    ASSERT_TRUE(Load(file));
    ASSERT_EQ(controller->GetDestructionMarkers().GetCount(), EDestructionMarker::kTypeCount);
    for (int32_t type = 0; type < EDestructionMarker::kTypeCount; ++type) {
      auto* marker = static_cast<RecMarker*>(controller->GetDestructionMarkers().Get(type));
      EXPECT_EQ(marker->GetType(), type);
      EXPECT_EQ(marker->extra, 100 + type);
    }
    ASSERT_EQ(controller->GetObservers().Size(), static_cast<size_t>(EFreeplayObserver::kTypeCount));
    for (int32_t type = 0; type < EFreeplayObserver::kTypeCount; ++type) {
      auto* observer = static_cast<RecObserver*>(controller->GetObservers().FindByType(type));
      ASSERT_NE(observer, nullptr) << type;
      EXPECT_EQ(observer->extra, 200 + type);
    }
    // Markers are accepted afterwards.
    EXPECT_TRUE(controller->GetDestructionMarkers().IsAccepting());
    controller->AddDestructionMarker(new RecMarker(1, 7));
    EXPECT_EQ(controller->GetDestructionMarkers().GetCount(), EDestructionMarker::kTypeCount + 1);
  }
}

TEST_F(FreeplayRecord, AnAllowanceTheMapListsKeepsTheFilesCount) {
  controller->SetVehicleAllowance(u"dlk", 9);
  controller->SetVehicleAllowance(u"rtw", 4);
  const std::string file = Path("allowances.ksv");
  ASSERT_TRUE(Save(file));
  FreshController();
  // What the map's allowance file gave the loading controller (names compare ignoring case).
  controller->SetVehicleAllowance(u"DLK", 1);
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(controller->GetVehicleAllowance(u"DLK"), 1);
  EXPECT_EQ(controller->GetVehicleAllowances().size(), 2u);
  EXPECT_EQ(controller->GetVehicleAllowance(u"rtw"), 4);
}

// A load locks the vehicles of unbought vehicle tasks again at once, and holds the order lists'
// counters for the next tick, which locks them once more in the refilled lists and writes the
// counters back outside the campaign of quests.
TEST_F(FreeplayRecord, ALoadLocksUnboughtVehiclesAndGivesTheOrderListsTheirCountersAtTheNextTick) {
  struct Row {
    int32_t mode;
    bool countersWritten;
  };
  const Row rows[] = {{FPM_NEVERENDING, true}, {FPM_CHALLENGE, true}, {FPM_CAMPAIGN, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    FreshController();
    controller->SetMode(row.mode);
    FillRunningGame();
    const std::string file = Path("lists.ksv");
    ASSERT_TRUE(Save(file));
    FreshController();
    RecHud hud;
    SetFreeplayHud(&hud);
    ASSERT_TRUE(Load(file));
    ASSERT_EQ(hud.locks.size(), 1u) << "only the vehicle still to be bought";
    EXPECT_EQ(hud.locks[0].first, BLWString(u"DLK 23/12"));
    EXPECT_TRUE(hud.locks[0].second);
    EXPECT_TRUE(hud.counters.empty()) << "the counters wait for the next tick";
    EXPECT_TRUE(controller->AreUnitCountersPending());
    controller->SetDrawsEnabled(false);
    controller->Tick();
    EXPECT_FALSE(controller->AreUnitCountersPending());
    // The HUD refilled its lists during the load: the lock comes again.
    ASSERT_EQ(hud.locks.size(), 2u);
    EXPECT_EQ(hud.locks[1], hud.locks[0]);
    const std::map<BLWString, int32_t> expected =
        row.countersWritten ? std::map<BLWString, int32_t>{{BLWString(u"LF 20/16"), 4}} : std::map<BLWString, int32_t>{};
    EXPECT_EQ(hud.counters, expected);
    hud.counters.clear();
    controller->Tick();
    EXPECT_TRUE(hud.counters.empty()) << "written once";
    EXPECT_EQ(hud.locks.size(), 2u);
    SetFreeplayHud(nullptr);
  }
}

// A short 16-bit mono sound file for the ambient sounds.
std::string RecWavBytes() {
  std::string data(2 * 2205, '\0');
  for (size_t i = 0; i < data.size(); i += 2) data[i + 1] = static_cast<char>((i / 2) % 40 < 20 ? 0x20 : 0xe0);
  std::string bytes = "RIFF";
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  put(static_cast<uint32_t>(36 + data.size()), 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(22050, 4);
  put(44100, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(static_cast<uint32_t>(data.size()), 4);
  return bytes + data;
}

// A loaded game's ambient sounds loop at the volume setting less 5000 hundredths of a decibel;
// they follow the game's pause and go with the controller.
TEST_F(FreeplayRecord, ALoadedGamesAmbientSoundsLoopQuietlyFollowThePauseAndGoWithTheController) {
  AMixer::SetForceLoopback(true);
  ASSERT_TRUE(InitAudio());
  // The names are device names, as the quest's parameter files give them.
  FSDeviceBase baseDevice;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(folder.string() + "/").c_str()));
  WriteBytes("wind.wav", RecWavBytes());
  controller->SetAmbientSoundName(0, BLString("base:wind.wav"));
  const std::string file = Path("sounds.ksv");
  ASSERT_TRUE(Save(file));
  FreshController();
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(controller->GetAmbientSampleId(1), 0) << "an empty name stays silent";
  const int32_t id = controller->GetAmbientSampleId(0);
  ASample* sample = AManager::Get()->FindSample(id);
  ASSERT_NE(sample, nullptr) << ::testing::PrintToString(console.Lines());
  const int setting = LinearToDSoundVolume(ASoundRegistry::Get()->GetCategoryVolume(kASoundCategory2D));
  EXPECT_EQ(sample->GetVolume(), std::max(-10000, setting - EFreeplay::kAmbientLoadQuieter));
  EXPECT_TRUE(sample->IsPlaying());
  controller->PauseAmbientSounds(true);
  EXPECT_FALSE(sample->IsPlaying());
  controller->PauseAmbientSounds(false);
  EXPECT_TRUE(sample->IsPlaying());
  // A second load replaces the samples; the controller's end releases them.
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(AManager::Get()->FindSample(id), nullptr);
  const int32_t second = controller->GetAmbientSampleId(0);
  ASSERT_NE(AManager::Get()->FindSample(second), nullptr);
  FreshController();
  EXPECT_EQ(AManager::Get()->FindSample(second), nullptr);
  DeInitAudio();
  AMixer::SetForceLoopback(false);
}

TEST_F(FreeplayRecord, TheRecentRingKeepsItsCapacityAndTheNewestNames) {
  controller->AddRecentEvent(u"EFPFire");
  const std::string one = Path("one.ksv");
  ASSERT_TRUE(Save(one));
  FreshController();
  ASSERT_TRUE(Load(one));
  EXPECT_EQ(controller->GetRecentEvents().GetMaxSize(), 2);
  ASSERT_EQ(controller->GetRecentEvents().GetCount(), 1);
  EXPECT_TRUE(controller->WasRecentlyTriggered(u"EFPFire"));

  // Three stored names into a ring of two: the two newest, newest at the front.
  FreeplayScheduleSettings wide = controller->GetScheduleSettings();
  wide.minEventRepeatDistance = 3;
  controller->SetScheduleSettings(wide);
  for (const char16_t* name : {u"EFPA", u"EFPB", u"EFPC"}) controller->AddRecentEvent(name);
  const std::string three = Path("three.ksv");
  ASSERT_TRUE(Save(three));
  FreshController();
  ASSERT_TRUE(Load(three));
  EXPECT_EQ(controller->GetRecentEvents().GetMaxSize(), 2);
  ASSERT_EQ(controller->GetRecentEvents().GetCount(), 2);
  EXPECT_EQ(controller->GetRecentEvents()[0], BLWString(u"EFPC"));
  EXPECT_EQ(controller->GetRecentEvents()[1], BLWString(u"EFPB"));
}

// The running game the refused loads must leave as it was.
struct RecSnapshot {
  int32_t score = 0;
  size_t observers = 0;
  int markers = 0;
  EFreeplayEvent* firstEvent = nullptr;
  size_t gates = 0;
  int recent = 0;
  bool operator==(const RecSnapshot&) const = default;
};

RecSnapshot RecTake(EFreeplay& controller) {
  return RecSnapshot{controller.GetScore(), controller.GetObservers().Size(), controller.GetDestructionMarkers().GetCount(),
                     controller.GetEvent(0), controller.GetGates().size(), controller.GetRecentEvents().GetCount()};
}

TEST_F(FreeplayRecord, AnObserverTypeWithoutClassFailsAndLeavesTheRunningGame) {
  controller->AddObserver(new RecObserver(31, -1, 5));
  controller->SetScore(777);
  const std::string file = Path("flu.ksv");
  ASSERT_TRUE(Save(file));
  // The running game: other values, its own marker and observer.
  FreshController();
  controller->EnableDestructionMarkers();
  controller->AddDestructionMarker(new RecMarker(2, 1));
  controller->AddObserver(new RecObserver(4, -1, 1));
  controller->SetScore(100);
  controller->AddRecentEvent(u"EFPRunning");
  const RecSnapshot before = RecTake(*controller);
  RegisterFreeplayObserverCreator(31, nullptr);
  EXPECT_FALSE(Load(file));
  EXPECT_TRUE(console.Printed("?EFreeplay::SerializeFrom: unknown observer type found"));
  EXPECT_TRUE(RecTake(*controller) == before);
  EXPECT_NE(controller->GetObservers().FindByType(4), nullptr);
}

TEST_F(FreeplayRecord, CutRecordsFailCleanlyAndLeaveTheRunningGame) {
  controller->EnableDestructionMarkers();
  FillRunningGame();
  controller->AddObserver(new RecObserver(7, -1, 70));
  const std::string good = Path("good.ksv");
  ASSERT_TRUE(Save(good));
  const std::string bytes = testsupport::ReadBytes(good);
  const size_t observers = freeplaytest::ObserverBlockOffset(*controller, Path("front.ksv"));
  ASSERT_GT(bytes.size(), observers);
  FreshController();
  controller->SetScore(55);
  const RecSnapshot before = RecTake(*controller);
  // Every cut within the fields after the roster, every 17th byte before it.
  for (size_t length = 0; length < bytes.size(); length += length < observers ? 17 : 1) {
    const std::string file = WriteBytes("cut.ksv", bytes.substr(0, length));
    ASSERT_FALSE(Load(file)) << length;
    ASSERT_TRUE(RecTake(*controller) == before) << length;
  }
  EXPECT_TRUE(Load(good));
  EXPECT_EQ(controller->GetScore(), 4321);
}

// The weather service of one test: two states, ended with the test.
class RecWeatherService {
 public:
  RecWeatherService() : weather(EWeatherManager::Create()) {
    BLXmlDocument document;
    document.Parse(u"<climate initial=\"dry\">"
                   u" <weather name=\"dry\"><wind intensity=\"0.2\"/><transition state=\"wet\"/></weather>"
                   u" <weather name=\"wet\"><rain intensity=\"0.8\"/><transition state=\"dry\"/></weather>"
                   u"</climate>");
    const BLXmlElement* root = document.FirstChildElement();
    loaded = root != nullptr && weather->Load(*root);
  }
  ~RecWeatherService() { EWeatherManager::Destroy(); }
  RecWeatherService(const RecWeatherService&) = delete;
  RecWeatherService& operator=(const RecWeatherService&) = delete;

  EWeatherManager* weather;
  bool loaded = false;
};

// A record cut anywhere, also after the mission's base record or the weather's record, leaves
// the mission's counters, objectives, timers, money, index and countdown and the running
// weather as they were: both are put in place with the rest of the record.
TEST_F(FreeplayRecord, CutRecordsLeaveTheMissionsBaseRecordAndTheWeatherAsTheyWere) {
  RecWeatherService service;
  ASSERT_TRUE(service.loaded);
  // The first version whose record keeps the weather.
  const int32_t version = EWeatherManager::kHeldSpecialVersion;
  EWeatherManager& weather = *service.weather;
  weather.Reset(7u);
  weather.SetStateByName(u"wet", 90.0f);
  controller->EnableDestructionMarkers();
  FillRunningGame();
  controller->SetMoney(1234);
  controller->SetCounter("saved", 5);
  controller->SetCampaignIndex(4);
  controller->StartCountdown(30);
  ASSERT_NE(controller->GetObjectives().Add("obj_saved"), nullptr);
  controller->GetTimers().Add("timer_saved", 1, 3.0f);
  const std::string good = Path("good.ksv");
  ASSERT_TRUE(Save(good, version));
  const std::string bytes = testsupport::ReadBytes(good);

  // The running game: its own values in every field of the base record, another weather state.
  FreshController();
  weather.Reset(11u);
  weather.SetStateByName(u"dry", 270.0f);
  weather.PrepareSpecialState().rain = 0.5f;
  weather.StartSpecialState();
  controller->SetMoney(50);
  controller->SetCounter("running", 8);
  controller->SetCampaignIndex(2);
  ASSERT_NE(controller->GetObjectives().Add("obj_running"), nullptr);
  controller->GetTimers().Add("timer_running", 0, 9.0f);
  controller->SetScore(55);
  // The base record and the weather's record as the running game would save them.
  const auto runningRecords = [&] {
    const std::string file = Path("running.ksv");
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return std::string();
    out.SetVersion(version);
    const bool written = controller->EMission::SerializeTo(out) && weather.SerializeTo(out);
    return out.Close() && written ? testsupport::ReadBytes(file) : std::string();
  };
  const std::string before = runningRecords();
  ASSERT_FALSE(before.empty());
  const BLWString stateBefore = weather.GetCurrentStateName();
  for (size_t length = 0; length < bytes.size(); length += length + 64 < bytes.size() ? 7 : 1) {
    const std::string file = WriteBytes("cut.ksv", bytes.substr(0, length));
    ASSERT_FALSE(Load(file, version)) << length;
    ASSERT_EQ(runningRecords(), before) << length;
    ASSERT_EQ(weather.GetCurrentStateName(), stateBefore) << length;
    ASSERT_TRUE(weather.IsSpecialStateHeld()) << length;
    ASSERT_EQ(controller->GetScore(), 55) << length;
  }

  // The whole record: the file's values, and what only the running mission had stays.
  ASSERT_TRUE(Load(good, version));
  EXPECT_EQ(controller->GetMoney(), 1234);
  EXPECT_EQ(controller->GetCampaignIndex(), 4);
  EXPECT_TRUE(controller->IsCountdownActive());
  EXPECT_EQ(controller->GetCounter("saved"), 5);
  EXPECT_EQ(controller->GetCounter("running"), 8);
  EXPECT_NE(controller->GetObjectives().Find("obj_saved"), nullptr);
  EXPECT_NE(controller->GetObjectives().Find("obj_running"), nullptr);
  EXPECT_EQ(controller->GetTimers().GetCount(), 2);
  EXPECT_EQ(weather.GetCurrentStateName(), BLWString(u"wet"));
  EXPECT_FALSE(weather.IsSpecialStateHeld());
}

// The earlier, shorter record (the base record, the marker block and the observer block, nothing
// of the running state) is not read as a game: it fails at the roster's count and the running
// game stays as it was.
TEST_F(FreeplayRecord, ARecordOfTheEarlierLayoutFailsAtTheRostersCountAndLeavesTheRunningGame) {
  controller->EnableDestructionMarkers();
  FillRunningGame();
  controller->AddObserver(new RecObserver(3, -1, 5));
  const std::string file = Path("earlier.ksv");
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(freeplaytest::kFreeplayRecordVersion);
    ASSERT_TRUE(controller->EMission::SerializeTo(out));
    ASSERT_TRUE(controller->GetDestructionMarkers().SerializeTo(out));
    ASSERT_TRUE(controller->GetObservers().SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  controller->SetScore(77);
  console.Clear();
  EXPECT_FALSE(Load(file));
  EXPECT_TRUE(console.Printed("?EFreeplay::SerializeFrom: invalid number of events in savegame"));
  EXPECT_EQ(controller->GetScore(), 77);
  EXPECT_EQ(controller->GetEventCount(), 89);
  EXPECT_EQ(controller->GetDestructionMarkers().GetCount(), 1);
  EXPECT_EQ(controller->GetObservers().Size(), 1u);
  EXPECT_EQ(controller->GetQuestTasks().size(), 4u);
}

// From the version that stores them the scheduler's random numbers go on after a load where the
// saved game left them, so that the loaded game draws the events the saved one would have; an
// older record leaves the loading controller's own.
TEST_F(FreeplayRecord, TheSchedulersDrawsGoOnAfterALoadFromTheVersionThatStoresThem) {
  const struct {
    int32_t version;
    bool kept;
  } cases[] = {{EFreeplay::kScheduleRandomVersion, true}, {EFreeplay::kScheduleRandomVersion - 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    FreshController();
    FillRunningGame();
    controller->GetRandom().Seed(1234u);
    for (int i = 0; i < 5; ++i) controller->GetRandom().Next();
    const std::string file = Path("draws.ksv");
    ASSERT_TRUE(Save(file, c.version));
    std::vector<uint32_t> saved;
    for (int i = 0; i < 8; ++i) saved.push_back(controller->GetRandom().Next());
    FreshController();
    controller->GetRandom().Seed(99u);
    std::vector<uint32_t> own;
    {
      BLRandom copy;
      copy.Seed(99u);
      for (int i = 0; i < 8; ++i) own.push_back(copy.Next());
    }
    ASSERT_TRUE(Load(file, c.version));
    std::vector<uint32_t> loaded;
    for (int i = 0; i < 8; ++i) loaded.push_back(controller->GetRandom().Next());
    EXPECT_EQ(loaded, c.kept ? saved : own);
  }
}

// Each event of the record names its kind: a record whose kind name differs from the roster's
// (one letter changed, so that the lengths and everything after stay in place) is refused as a
// whole and the running game stays as it was, the renamed kind reachable as before.
TEST_F(FreeplayRecord, AnEventRecordNamingAnotherKindFailsAndLeavesTheRunningGame) {
  FillRunningGame();
  const std::string file = Path("kinds.ksv");
  ASSERT_TRUE(Save(file));
  const std::string bytes = testsupport::ReadBytes(file);
  // The first, a middle and the last kind of the roster.
  for (const int index : {0, fpevents::kRosterSize / 2, fpevents::kRosterSize - 1}) {
    const std::string kind = fpevents::kRoster[index];
    SCOPED_TRACE(kind);
    // The name as the record stores it: its count, then UTF-16 code units.
    std::string stored = WithInt(std::string(4, '\0'), 0, static_cast<int32_t>(kind.size()));
    for (char c : kind) stored += std::string{c, '\0'};
    const size_t at = bytes.find(stored);
    ASSERT_NE(at, std::string::npos) << "the record stores the kind's name";
    std::string renamed = bytes;
    renamed[at + 4] = static_cast<char>(renamed[at + 4] == 'X' ? 'Y' : 'X');
    FreshController();
    controller->SetScore(55);
    const RecSnapshot before = RecTake(*controller);
    console.Clear();
    EXPECT_FALSE(Load(WriteBytes("renamed.ksv", renamed)));
    EXPECT_TRUE(console.Printed(("?EFreeplayEvent::SerializeFrom: the record of " + kind + " names the kind").c_str()));
    EXPECT_TRUE(RecTake(*controller) == before);
    EXPECT_NE(controller->FindEventByType(kind.c_str()), nullptr) << "the kind stays reachable";
  }
  EXPECT_TRUE(Load(file));
}

TEST_F(FreeplayRecord, HugeCountsFailBeforeAnythingIsAllocated) {
  // Every list empty: the counts sit at fixed places from the blocks and the record's end.
  const std::string file = Path("empty.ksv");
  ASSERT_TRUE(Save(file));
  const std::string bytes = testsupport::ReadBytes(file);
  const size_t markers = freeplaytest::MarkerBlockOffset(*controller, Path("front.ksv"));
  const size_t observers = freeplaytest::ObserverBlockOffset(*controller, Path("front.ksv"));
  const size_t end = bytes.size();
  struct Row {
    const char* what;
    size_t at;
    const char* line;
  };
  const Row rows[] = {
      {"allowances", observers + 4, "?EFreeplay::SerializeFrom: vehicle allowance count 1000000 refused"},
      {"event areas", end - 57, "?EFreeplay::SerializeFrom: event area count 1000000 refused"},
      {"tasks", end - 53, "?EFreeplay::SerializeFrom: quest task count 1000000 refused"},
      {"recent events", end - 49, "?EFreeplay::SerializeFrom: recent event count 1000000 refused"},
      {"time stamps", end - 33, "?EFreeplay::SerializeFrom: time stamp count 1000000 refused"},
      {"gates", end - 29, "?EFreeplay::SerializeFrom: gate count 1000000 refused"},
      {"fire statistics", end - 21, "?EFreeplay::SerializeFrom: fire statistic count 1000000 refused"},
      {"unit counters", end - 9, "?EFreeplay::SerializeFrom: unit counter count 1000000 refused"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(WithInt(bytes, row.at, 0), bytes) << "the count is 0 in the saved record";
    console.Clear();
    EXPECT_FALSE(Load(WriteBytes("huge.ksv", WithInt(bytes, row.at, 1000000))));
    EXPECT_TRUE(console.Printed(row.line));
  }
  // The events' count must be the roster's: one event more or less is refused too.
  for (int32_t count : {88, 90, -1, 1000000}) {
    console.Clear();
    EXPECT_FALSE(Load(WriteBytes("events.ksv", WithInt(bytes, markers + 4, count)))) << count;
    EXPECT_TRUE(console.Printed("?EFreeplay::SerializeFrom: invalid number of events in savegame")) << count;
  }
}

}  // namespace
