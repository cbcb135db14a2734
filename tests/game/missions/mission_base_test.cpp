// The mission base over a recording mission host: reset and the one cut-scene controller, the
// named counters, the countdown and its navigator text, money with cheat_endlessmoney, the voice
// queue, the supply requests, the base savegame record with its version rule and bounded reads,
// the record description and tuning table that missions use, and the least objectives and
// named timers the base drives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_info.h"
#include "game/missions/mission_record.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

// Drives EMission through a small scripted subclass and checks what it does to the world around
// it. The fixture installs the recording host and console before a mission is built, because
// constructing one already calls the host. A test then works the mission through its public
// methods and Tick, and finds the results in two places: calls to the session land in the host's
// vectors, hooks land in the subclass's own. Savegame tests write one mission with Save, sometimes
// edit the bytes, and read them into a second mission with Load. One host serves a whole test, so
// entries from several missions add up there unless cleared.
extern BLCVar cheat_endlessmoney;

namespace {

namespace fs = std::filesystem;

// Stores the arguments of calls instead of acting on them. Entries are appended in call order, so
// tests can compare whole sequences and not just the last value.
class RecordingMissionHost final : public MissionHost {
 public:
  void OnMissionCreated(EMission* mission) override { created.push_back(mission); }
  // Null until a test sets current, which is how GetMissionCounter is tested with no running
  // mission.
  EMission* GetCurrentMission() const override { return current; }
  int32_t RefreshMoneyDisplay(int32_t money) override {
    shownMoney.push_back(money);
    // Half the amount is returned on purpose: it differs from the balance, so a test can tell that
    // SpendMoney passes on the display's answer and not its own figure.
    return money / 2;
  }
  void SetNavigatorCountdown(const char* text) override { countdowns.emplace_back(text); }
  void SetNavigatorTarget(float x, float y, float z) override { target = {x, y, z}; }
  void RefreshGameSpeedWindow() override { ++speedWindowRefreshes; }
  void CloseDerrickPage() override { ++derrickCloses; }
  void ShowDerrickProgress(int32_t percent) override { derrick.push_back(percent); }
  int32_t PlayVoice(const BLWString& file) override {
    played.push_back(file.ToNarrow().GetText());
    // A voice that starts is audible until the test says otherwise.
    audible = static_cast<int32_t>(played.size()) * 2;
    return audible;
  }
  // Only the latest handle can be audible. Setting audible to 0 ends the voice, and the check on 0
  // keeps an empty handle from matching that state.
  bool IsVoiceAudible(int32_t handle) const override { return handle != 0 && handle == audible; }
  void DispatchVehicleOfType(int32_t vehicleType) override { dispatched.push_back(vehicleType); }

  std::vector<EMission*> created;
  EMission* current = nullptr;
  std::vector<int32_t> shownMoney;
  std::vector<std::string> countdowns;
  std::vector<float> target;
  int speedWindowRefreshes = 0;
  int derrickCloses = 0;
  std::vector<int32_t> derrick;
  std::vector<std::string> played;
  int32_t audible = 0;
  std::vector<int32_t> dispatched;
};

// A mission that records its hooks and keeps a small record of its own after the base record,
// described once for the save and the load.
class ScriptedBaseMission final : public EMission {
 public:
  // Stores the tick number rather than a plain count, so one vector shows both how often the
  // countdown expired and when.
  void OnCountdownExpired() override { expiries.push_back(tick); }
  void OnTimer(const char* timerName, float seconds) override {
    // The entry joins name and tick, as in "Hint@20", so a wrong timer and a wrong moment both
    // show up in a single comparison.
    timers.push_back(std::string(timerName) + "@" + std::to_string(tick));
    (void)seconds;
  }
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  // Gives key 2 a hint and a threshold of 2, so its first request only counts and its second
  // dispatches. The round-trip test relies on this split, with one request before the save and one
  // after the load.
  void SetSupplyHints() override {
    SetSupplyHint(2, BLWString(u"HINT_SUPPLY_LADDER"));
    SetSupplyThreshold(2, 2);
  }
  void Tick() override {
    // The number goes up before the base runs, so hooks called from within the base tick see the
    // current tick, counted from 1. Raising it afterwards would shift each expected expiry and
    // timer entry by one.
    ++tick;
    EMission::Tick();
  }
  // Field order is the file layout, for saving and loading alike. Adding, removing or resizing a
  // field here also changes the byte count that ArchivesBefore289CarryNoSupplyRecords uses to find
  // the supply records from the end of the file.
  void Describe(MissionRecord& record) {
    record.Int(step);
    record.Bool(flag);
    record.Float(delay);
    record.String(name);
    record.IntVector(ids);
    record.BoolVector(seen);
  }
  bool SerializeTo(BLArchive& archive) override {
    // The base record comes first in the file. Stopping when it fails keeps the mission's own
    // fields from being written behind an incomplete base.
    if (!EMission::SerializeTo(archive)) return false;
    MissionRecord record(archive, false);
    Describe(record);
    return record.IsGood();
  }
  bool SerializeFrom(BLArchive& archive) override {
    // The same order as in SerializeTo. After a failed base read the archive position means
    // nothing for the own fields, so they are left untouched.
    if (!EMission::SerializeFrom(archive)) return false;
    // The second argument picks the direction: true makes Describe fill the fields from the
    // archive, false makes it write them.
    MissionRecord record(archive, true);
    Describe(record);
    return record.IsGood();
  }

  int tick = 0;
  std::vector<int> expiries;
  std::vector<std::string> timers;
  std::vector<std::string> hints;
  int32_t step = 0;
  bool flag = false;
  float delay = 0.0f;
  BLString name;
  std::vector<int32_t> ids;
  std::vector<bool> seen;
};

class MissionBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before any mission exists, since the constructor reports to the host. Missions
    // are locals of the test bodies, so they are gone before TearDown takes the host away again.
    SetMissionHost(&host);
    BLSetConsole(&console);
    folder = testsupport::MakeTempFolder("zun-missionbase");
    ASSERT_FALSE(folder.empty());
    device = std::make_unique<FSDeviceLocal>();
    cheat_endlessmoney.SetBool(false);
  }
  void TearDown() override {
    // The cvar is global to the process. Resetting it here as well as in SetUp keeps a test that
    // stops halfway from leaving endless money on for tests outside this fixture.
    cheat_endlessmoney.SetBool(false);
    // The device goes before the folder is removed, so nothing it may hold outlives the files.
    device.reset();
    testsupport::RemoveTree(folder);
    BLSetConsole(nullptr);
    SetMissionHost(nullptr);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  // Saves the mission into the file at the archive version; true when it went through.
  static bool Save(EMission& mission, const std::string& file, int32_t version) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // The version is set by hand on the open archive, and Load does the same. That lets a test
    // present one layout under any version number, as the test for version 288 does.
    out.SetVersion(version);
    const bool saved = mission.SerializeTo(out);
    // Close stands first so that it runs even when saving failed; with the operands swapped, a
    // failed save would skip it. A failure of either one makes the result false.
    return out.Close() && saved;
  }
  static bool Load(EMission& mission, const std::string& file, int32_t version) {
    BLArchive in;
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    return mission.SerializeFrom(in);
  }
  static std::string Bytes(const std::string& file) { return testsupport::ReadBytes(file); }
  // Writes the bytes as they are, without BLArchive, so the caller must supply the leading header
  // bytes itself. Binary mode keeps newline values in the data from being translated on Windows.
  static void WriteRaw(const std::string& file, const std::string& bytes) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // A mission with something in every part of the base record and its own.
  static void Fill(ScriptedBaseMission& mission) {
    // The start creates the supply records and sets their hints, so it has to precede
    // RequestSupply below; without a record for key 2 there would be no count to save.
    mission.StartMission();
    mission.SetCounter("Burning Houses", 4);
    mission.AddToCounter("Person injuries", 2);
    mission.AddToCounter("Animal deaths", -1);
    mission.GetObjectives().Add("M01_OBJECTIVE_01");
    mission.GetObjectives().Add("M01_OBJECTIVE_02");
    mission.GetObjectives().SetSolved("M01_OBJECTIVE_02", true);
    mission.GetTimers().Add("HintTimer", 1, 2.5f);
    mission.GetTimers().Restart("HintTimer");
    mission.GetTimers().Add("Repeat", 0, 1.0f);
    mission.SetCampaignIndex(3);
    mission.SetMoney(12345);
    mission.SetSucceeded();
    // Stored in ticks: 30 seconds at 20 ticks each give the 600 that the load tests expect.
    mission.StartCountdown(30);
    // One request against a threshold of 2 leaves a count of 1 and dispatches nothing, so the
    // saved record holds a request that is still pending.
    mission.RequestSupply(2);
    mission.step = 7;
    mission.flag = true;
    mission.delay = 1.5f;
    mission.name = "crane";
    mission.ids = {4, -1, 1000000};
    mission.seen = {true, false, true};
  }

  RecordingMissionHost host;
  testsupport::RecordingConsole console;
  fs::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

TEST_F(MissionBase, ResetGivesTheStartValuesAndExactlyOneController) {
  // The live count covers controllers outside this test too, so the checks compare with the number
  // found at the start instead of with 0.
  const int before = GameCamera::CountLive();
  {
    ScriptedBaseMission mission;
    // Construction: registered with the session, game-speed window refreshed, derrick closed.
    ASSERT_EQ(host.created.size(), 1u);
    EXPECT_EQ(host.created[0], &mission);
    EXPECT_EQ(host.speedWindowRefreshes, 1);
    EXPECT_EQ(host.derrickCloses, 1);
    // Round 0 sees the values from construction, rounds 1 and 2 those after Reset. Each round ends
    // by changing the money, result, campaign index, input lock and countdown, so a field that
    // Reset forgets shows up in the next round.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      EXPECT_EQ(mission.GetMoney(), 999999);
      EXPECT_EQ(mission.GetResult(), 0);
      EXPECT_EQ(mission.UpdateObjectives(), 0);
      EXPECT_EQ(mission.GetCampaignIndex(), -1);
      EXPECT_FALSE(mission.IsInputLocked());
      EXPECT_FALSE(mission.IsCountdownActive());
      EXPECT_EQ(mission.GetCountdownTicks(), 0);
      EXPECT_EQ(mission.GetVoiceSample(), 0);
      ASSERT_NE(mission.GetCameraController(), nullptr);
      EXPECT_EQ(GameCamera::CountLive(), before + 1) << "a second reset keeps one controller";
      mission.SetMoney(5);
      mission.SetFailed();
      mission.SetCampaignIndex(4);
      mission.SetInputLock(true);
      mission.StartCountdown(3);
      mission.Reset();
    }
    mission.DeleteCameraController();
    EXPECT_EQ(mission.GetCameraController(), nullptr);
    EXPECT_EQ(GameCamera::CountLive(), before);
    // Creates a controller again after the explicit delete. Without it the mission would be
    // destroyed with none, and the check behind the block would prove nothing about the
    // destructor.
    mission.Reset();
  }
  EXPECT_EQ(GameCamera::CountLive(), before) << "the destructor deletes the controller";
}

TEST_F(MissionBase, ResultsInputLockDerrickAndConstantQueries) {
  ScriptedBaseMission mission;
  mission.SetSucceeded();
  EXPECT_EQ(mission.UpdateObjectives(), 1);
  mission.SetFailed();
  EXPECT_EQ(mission.UpdateObjectives(), 2);
  mission.SetInputLock(true);
  EXPECT_TRUE(mission.IsInputLocked());
  // The derrick key shows the percentage and steps by 10, above 100 back to 0; without ctrl
  // nothing happens.
  mission.StepDerrickProgress(true, false);
  EXPECT_TRUE(host.derrick.empty());
  for (int i = 0; i < 12; ++i) mission.StepDerrickProgress(false, true);
  // Each step shows the present value and then moves on. The eleventh shows 100, the move to 110
  // goes above the limit and wraps, and the twelfth shows 0.
  EXPECT_EQ(host.derrick, (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0}));
  mission.SetNavigatorTarget(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(host.target, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_TRUE(mission.ScriptQueryA());
  EXPECT_TRUE(mission.ScriptQueryB());
  EXPECT_FALSE(mission.ScriptQueryC());
}

TEST_F(MissionBase, CountersAreKeyedByTheNameHashAndListedInNameOrder) {
  ScriptedBaseMission mission;
  EXPECT_EQ(GetMissionCounter("Burning Houses"), 0) << "no running mission";
  struct Step {
    const char* op;
    const char* name;
    int32_t value;
    int32_t answer;
  };
  // The steps share one mission, so the order matters: 4 and then 3 added give 7, and the last
  // step reads that 7 again after other counters have changed. Subtracting from a name not used
  // before starts at 0 and gives -3, and a second set replaces 9 with 2 instead of adding to it.
  const Step steps[] = {
      {"get", "Absent", 0, 0},          {"add", "Burnt Houses", 4, 4},  {"add", "Burnt Houses", 3, 7},
      {"sub", "Person deaths", 3, -3},  {"set", "Injured Persons", 9, 9}, {"set", "Injured Persons", 2, 2},
      {"add", "Injured Persons", 1, 3}, {"byname", "Animal deaths", 5, 5}, {"get", "Burnt Houses", 0, 7},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.op) + " " + s.name);
    const std::string op = s.op;
    if (op == "add") {
      EXPECT_EQ(mission.AddToCounter(s.name, s.value), s.answer);
    }
    if (op == "sub") {
      EXPECT_EQ(mission.SubtractFromCounter(s.name, s.value), s.answer);
    }
    if (op == "set") mission.SetCounter(s.name, s.value);
    if (op == "byname") mission.AddToCounterByName(s.name, s.value);
    EXPECT_EQ(mission.GetCounter(s.name), s.answer);
  }
  std::vector<std::string> names;
  for (const auto& entry : mission.GetCounterNames()) names.emplace_back(entry.first.GetText());
  // "Absent" was read in the steps but is not listed: asking for a counter does not create it, in
  // the names or in the values.
  EXPECT_EQ(names, (std::vector<std::string>{"Animal deaths", "Burnt Houses", "Injured Persons", "Person deaths"}));
  EXPECT_EQ(mission.GetCounterValues().size(), 4u);
  EXPECT_EQ(mission.GetCounterValues().at(EMission::CounterKey("Burnt Houses")), 7);
  EXPECT_EQ(EMission::CounterKey("Burnt Houses"), BLString("Burnt Houses").Hash()) << "the hash savegames store";
  // A name whose buffer is used again for another name reaches that name's counter.
  char buffer[32] = "Alpha";
  EXPECT_EQ(mission.AddToCounter(buffer, 1), 1);
  std::snprintf(buffer, sizeof(buffer), "%s", "Beta");
  // A lookup that remembered the buffer's address instead of its text would still find Alpha here
  // and answer 6, not 5.
  EXPECT_EQ(mission.AddToCounter(buffer, 5), 5);
  EXPECT_EQ(mission.GetCounter("Alpha"), 1);
  EXPECT_EQ(mission.GetCounter(buffer), 5);
  mission.SetCounter("Alpha", 0);
  // The running mission answers by name.
  host.current = &mission;
  EXPECT_EQ(GetMissionCounter("Person deaths"), -3);
  mission.ClearCounters();
  EXPECT_EQ(GetMissionCounter("Person deaths"), 0);
  EXPECT_TRUE(mission.GetCounterNames().empty());
  // A cleared counter asked again by the same name starts anew, once.
  EXPECT_EQ(mission.AddToCounter("Person deaths", 2), 2);
  EXPECT_EQ(mission.AddToCounter("Person deaths", 3), 5);
  // The name and its value must both be built anew after a clear. The second add has to find the
  // entry made by the first, giving 2 + 3 = 5 in a single value.
  EXPECT_EQ(mission.GetCounterValues().size(), 1u);
}

TEST_F(MissionBase, CountdownShowsItsTimeAndExpiresOnceEvenFromZeroOrBelow) {
  {
    ScriptedBaseMission mission;
    mission.StartCountdown(5);
    EXPECT_EQ(mission.GetCountdownSeconds(), 5);
    mission.Tick();
    ASSERT_EQ(host.countdowns.size(), 1u);
    // The tick counts down before the text is made: 100 ticks become 99, and 99 / 20 rounds down
    // to 4 seconds.
    EXPECT_EQ(host.countdowns[0], "00:00:04");
    // These 98 ticks and the one above make 99, which leaves one tick on the countdown.
    for (int i = 1; i < 99; ++i) mission.Tick();
    EXPECT_TRUE(mission.expiries.empty()) << "not before the 100th tick";
    mission.Tick();
    EXPECT_EQ(mission.expiries, (std::vector<int>{100}));
    EXPECT_FALSE(mission.IsCountdownActive());
    for (int i = 0; i < 30; ++i) mission.Tick();
    EXPECT_EQ(mission.expiries.size(), 1u);
    EXPECT_EQ(host.countdowns.back(), "00:00:00");
  }
  // Hours, minutes and seconds.
  {
    host.countdowns.clear();
    ScriptedBaseMission mission;
    mission.StartCountdown(3725);
    mission.Tick();
    // 3725 seconds are 74500 ticks. One tick later 74499 / 20 gives 3724 seconds, which is one
    // hour, two minutes and four seconds.
    EXPECT_EQ(host.countdowns.back(), "01:02:04");
    mission.StopCountdown();
    mission.Tick();
    EXPECT_EQ(host.countdowns.size(), 1u) << "a stopped countdown keeps its ticks and shows nothing";
    EXPECT_EQ(mission.GetCountdownTicks(), 3725 * 20 - 1);
  }
  // Started at 0 or below, or stepped past 0: once, at the next tick.
  struct Start {
    const char* what;
    int32_t seconds;
    bool clearAndResume;
  };
  // None of these starts passes through exactly 0 on the way down: from 0 the first tick gives -1,
  // and -2 seconds begin far below. An expiry check for equality with 0 would miss them, so it has
  // to accept lower values as well.
  for (const Start& start : {Start{"zero", 0, false}, Start{"negative", -2, false}, Start{"past zero", 5, true}}) {
    SCOPED_TRACE(start.what);
    ScriptedBaseMission mission;
    mission.StartCountdown(start.seconds);
    if (start.clearAndResume) {
      // Clearing leaves no ticks and resuming makes the countdown active again, so the five
      // seconds given at the start no longer count.
      mission.ClearCountdown();
      mission.ResumeCountdown();
    }
    mission.Tick();
    EXPECT_EQ(mission.expiries, (std::vector<int>{1}));
    for (int i = 0; i < 5; ++i) mission.Tick();
    EXPECT_EQ(mission.expiries.size(), 1u);
  }
}

TEST_F(MissionBase, MoneyVoicesAndTimersFollowTheTick) {
  ScriptedBaseMission mission;
  // Money: the display answers; endless money spends nothing.
  EXPECT_EQ(mission.SpendMoney(999), (999999 - 999) / 2);
  EXPECT_EQ(mission.GetMoney(), 999000);
  cheat_endlessmoney.SetBool(true);
  const size_t shown = host.shownMoney.size();
  // The sum is smaller than the balance, so the untouched money comes from the cheat and not from
  // a lack of funds. The display is not called either, and the answer is 0 instead of half the
  // balance.
  EXPECT_EQ(mission.SpendMoney(500000), 0);
  EXPECT_EQ(mission.GetMoney(), 999000);
  EXPECT_EQ(host.shownMoney.size(), shown);
  cheat_endlessmoney.SetBool(false);
  mission.SetMoney(70);
  EXPECT_EQ(host.shownMoney.back(), 70);

  // Voices: the second starts only once the first is no longer audible.
  mission.QueueVoice(BLWString(u"first.wav"));
  mission.QueueVoice(BLWString(u"second.wav"));
  // With nothing playing, QueueVoice starts the first voice at once, without waiting for a tick.
  // The second stays in the queue.
  EXPECT_EQ(host.played, (std::vector<std::string>{"first.wav"}));
  ASSERT_EQ(mission.GetVoiceSample(), host.audible);
  for (int i = 0; i < 3; ++i) mission.Tick();
  EXPECT_EQ(host.played.size(), 1u);
  EXPECT_EQ(mission.GetQueuedVoiceCount(), 1);
  // Ends the first voice from the host's side. The mission is not told; it finds out on its next
  // tick by asking about the handle it kept, and then starts the next in the queue.
  host.audible = 0;
  mission.Tick();
  EXPECT_EQ(host.played, (std::vector<std::string>{"first.wav", "second.wav"}));
  EXPECT_EQ(mission.GetQueuedVoiceCount(), 0);
  host.audible = 0;
  mission.Tick();
  EXPECT_EQ(mission.GetVoiceSample(), 0) << "the last voice has ended";

  // A one-shot timer of one second fires on the 20th tick of 1/20 s.
  mission.tick = 0;
  mission.GetTimers().Add("Hint", 1, 1.0f);
  mission.GetTimers().Restart("Hint");
  // Forty ticks are twice the timer's length, so a timer that wrongly repeated would fire again on
  // tick 40.
  for (int i = 0; i < 40; ++i) mission.Tick();
  EXPECT_EQ(mission.timers, (std::vector<std::string>{"Hint@20"}));
  EXPECT_FALSE(mission.GetTimers().IsRunning("Hint"));
}

TEST_F(MissionBase, SupplyRequestsDispatchOnceAtTheirThreshold) {
  ScriptedBaseMission mission;
  mission.StartMission();
  // The start's 37 records, in key order, each waiting for a hint at threshold 0.
  ASSERT_EQ(mission.GetSupplyRequests().size(), 37u);
  std::vector<int32_t> keys;
  for (const EMissionSupplyRequest& request : mission.GetSupplyRequests()) keys.push_back(request.key);
  EXPECT_EQ(keys, EMission::GetSupplyKeys());
  EXPECT_EQ(keys.back(), 411);
  EXPECT_EQ(mission.GetSupplyHint(2), BLWString(u"HINT_SUPPLY_LADDER")) << "the start sets the hints";

  struct Case {
    const char* what;
    int32_t key;
    int32_t threshold;
    const char16_t* hint;
    int requests;
    int dispatchAt;  // 0: never
  };
  // With threshold 3 and six requests, the third dispatches and sets the count back to 0, and the
  // last three bring it to 3 again. That second arrival at the threshold must not dispatch, so
  // reaching the number alone is not enough once a record has been served.
  const Case cases[] = {
      {"threshold 3", 5, 3, u"HINT_A", 6, 3},  {"threshold -1", 6, -1, u"HINT_B", 5, 0},
      {"no hint", 7, 2, u"", 5, 0},            {"start threshold 0", 8, 0, u"HINT_C", 3, 1},
      {"key 0 ignored", 0, 0, u"HINT_D", 3, 0}, {"unknown key", 999, 0, u"HINT_E", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.dispatched.clear();
    mission.hints.clear();
    mission.SetSupplyHint(c.key, BLWString(c.hint));
    mission.SetSupplyThreshold(c.key, c.threshold);
    // Key plus 1000 makes the vehicle type differ from the key, so passing the key to the host by
    // mistake would be noticed.
    mission.SetSupplyVehicleType(c.key, c.key + 1000);
    int dispatchedAt = 0;
    for (int r = 1; r <= c.requests; ++r) {
      mission.RequestSupply(c.key);
      // Keeps the number of the first request that led to a dispatch; later rounds leave it alone.
      if (!host.dispatched.empty() && dispatchedAt == 0) dispatchedAt = r;
    }
    EXPECT_EQ(dispatchedAt, c.dispatchAt);
    if (c.dispatchAt != 0) {
      EXPECT_EQ(host.dispatched, (std::vector<int32_t>{c.key + 1000})) << "once, the record's vehicle type";
      EXPECT_EQ(mission.hints, (std::vector<std::string>{BLWString(c.hint).ToNarrow().GetText()}));
      EXPECT_EQ(mission.GetSupplyCount(c.key), c.requests - c.dispatchAt) << "the count starts again";
    } else {
      EXPECT_TRUE(host.dispatched.empty());
      EXPECT_TRUE(mission.hints.empty());
    }
  }
  EXPECT_EQ(mission.GetSupplyCount(0), 0);
  EXPECT_EQ(mission.GetSupplyCount(999), 0);
  EXPECT_TRUE(mission.GetSupplyHint(999).IsEmpty());
  mission.ResetSupplyCount(5);
  EXPECT_EQ(mission.GetSupplyCount(5), 0);
  // A record a mission adds itself.
  mission.AddSupplyRequest(500, BLWString(u"HINT_F"), 2);
  mission.RequestSupply(500);
  mission.RequestSupply(500);
  // No vehicle type was set for this record, so the key itself is what gets dispatched.
  EXPECT_EQ(host.dispatched.back(), 500);
}

TEST_F(MissionBase, SavegameRoundTripKeepsEveryFieldAndTheSameBytes) {
  ScriptedBaseMission source;
  Fill(source);
  const std::string first = Path("first.sav");
  const std::string again = Path("again.sav");
  ASSERT_TRUE(Save(source, first, 293));
  ScriptedBaseMission read;
  ASSERT_TRUE(Load(read, first, 293));
  ASSERT_TRUE(Save(read, again, 293));
  // Comparing a save of the loaded mission with the first file also covers fields that no getter
  // exposes. A field that is written but not restored shows up as a difference unless it happens
  // to hold its default.
  EXPECT_EQ(Bytes(first), Bytes(again));
  EXPECT_EQ(read.GetCounter("Burning Houses"), 4);
  EXPECT_EQ(read.GetCounter("Animal deaths"), -1);
  EXPECT_EQ(read.GetCounterNames().size(), 3u);
  EXPECT_FALSE(read.GetObjectives().IsSolved("M01_OBJECTIVE_01"));
  EXPECT_TRUE(read.GetObjectives().IsSolved("m01_objective_02"));
  EXPECT_TRUE(read.GetTimers().IsRunning("HintTimer"));
  EXPECT_EQ(read.GetCampaignIndex(), 3);
  EXPECT_EQ(read.GetResult(), 1);
  EXPECT_EQ(read.GetMoney(), 12345);
  EXPECT_TRUE(read.IsCountdownActive());
  EXPECT_EQ(read.GetCountdownTicks(), 600);
  EXPECT_EQ(read.GetSupplyRequests().size(), 37u);
  EXPECT_EQ(read.GetSupplyCount(2), 1);
  EXPECT_EQ(read.step, 7);
  EXPECT_TRUE(read.flag);
  EXPECT_FLOAT_EQ(read.delay, 1.5f);
  EXPECT_STREQ(read.name.GetText(), "crane");
  EXPECT_EQ(read.ids, (std::vector<int32_t>{4, -1, 1000000}));
  EXPECT_EQ(read.seen, (std::vector<bool>{true, false, true}));
  // The hints are not stored but set again: the second request dispatches after the load.
  EXPECT_EQ(read.GetSupplyHint(2), BLWString(u"HINT_SUPPLY_LADDER"));
  // The saved count of 1 plus this request reaches the threshold of 2. The dispatch therefore
  // shows that the count was restored and that the hint was in place after loading.
  read.RequestSupply(2);
  EXPECT_EQ(host.dispatched, (std::vector<int32_t>{2}));
}

TEST_F(MissionBase, ArchivesBefore289CarryNoSupplyRecords) {
  ScriptedBaseMission source;
  Fill(source);
  // The base record as version 288 wrote it: the supply records left out.
  const std::string withRecords = Path("289.sav");
  ASSERT_TRUE(Save(source, withRecords, 293));
  ScriptedBaseMission empty;
  empty.StartMission();
  const std::string plain = Path("plain.sav");
  ASSERT_TRUE(Save(empty, plain, 293));
  // Cut the 37 records (4-byte count + 37 x 17 bytes) out of a copy of the record.
  std::string bytes = Bytes(withRecords);
  // 633 bytes. The figure fixes the stored size of a supply record at 17 bytes and the start's
  // record count at 37, so a change to either has to be made here too.
  const size_t supplyBytes = 4 + 37 * 17;
  // After them: the countdown (int32, bool), then the mission's own record (step, flag, delay,
  // "crane", three ids, three flags).
  const size_t tail = (4 + 1) + (4 + 1 + 4 + (4 + 5) + (4 + 3 * 4) + (4 + 3));
  ASSERT_GT(bytes.size(), tail + supplyBytes + 5);
  // Counted from the end because the parts in front, such as counter names and objective ids, vary
  // in length, while what follows the supply records has a known size.
  const size_t supplyStart = bytes.size() - tail - supplyBytes;
  bytes.erase(supplyStart, supplyBytes);
  const std::string old = Path("288.sav");
  WriteRaw(old, bytes);
  ScriptedBaseMission read;
  // At 288 the load must go straight on to the countdown. If it looked for supply records it would
  // take the countdown's bytes for a record count, and every later field would be out of place.
  ASSERT_TRUE(Load(read, old, 288));
  EXPECT_TRUE(read.GetSupplyRequests().empty());
  EXPECT_TRUE(read.GetSupplyHint(2).IsEmpty()) << "no records, no hints";
  EXPECT_EQ(read.GetCounter("Burning Houses"), 4);
  EXPECT_TRUE(read.GetTimers().IsRunning("HintTimer"));
  EXPECT_EQ(read.GetMoney(), 12345);
  EXPECT_EQ(read.GetResult(), 1);
  EXPECT_EQ(read.GetCountdownTicks(), 600);
  EXPECT_EQ(read.ids, (std::vector<int32_t>{4, -1, 1000000}));
}

TEST_F(MissionBase, DamagedRecordsFailTheLoadWithOneClearLine) {
  ScriptedBaseMission source;
  Fill(source);
  const std::string file = Path("whole.sav");
  ASSERT_TRUE(Save(source, file, 293));
  const std::string whole = Bytes(file);
  // Every cut of the record fails.
  const std::string cut = Path("cut.sav");
  // Starts at 5 so that the leading bytes, reused as the header further down, stay whole and the
  // cut falls in the record itself. The last length tried lacks a single byte.
  for (size_t length = 5; length < whole.size(); ++length) {
    WriteRaw(cut, whole.substr(0, length));
    ScriptedBaseMission read;
    EXPECT_FALSE(Load(read, cut, 293)) << "cut at " << length;
  }
  EXPECT_TRUE(console.Printed("?EMission::SerializeFrom: "));
  // Hostile counts: a million counter names or values, a million or 65 supply records.
  const auto le32 = [](uint32_t v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  const std::string header = whole.substr(0, 5);
  // Empty counter names, counter values, objectives and timers, in file order. A hostile count
  // placed after fewer of these zeros hits the matching list.
  const std::string emptyLists = le32(0) + le32(0) + le32(0) + le32(0);
  // The three 4-byte values between the timers and the supply count. They are valid, so the load
  // gets as far as the supply records.
  const std::string fields = le32(0) + le32(0) + le32(5);
  struct Hostile {
    const char* what;
    std::string body;
    const char* line;
  };
  // The million counts are followed by only 64 bytes, far too few for what they claim. The case of
  // 65 has the full 17 bytes for each record, so its refusal must come from a limit on the count
  // and not from running out of data. 0xFFFFFFFF is -1 as a signed number and has to be refused as
  // well.
  const Hostile hostile[] = {
      {"counter names", le32(1000000) + std::string(64, 'x'), "counter names"},
      {"counter values", le32(0) + le32(1000000) + std::string(64, 'x'), "counter values"},
      {"objectives", le32(0) + le32(0) + le32(1000000) + std::string(64, 'x'), "objectives"},
      {"timers", le32(0) + le32(0) + le32(0) + le32(1000000) + std::string(64, 'x'), "timers"},
      {"a million supply records", emptyLists + fields + le32(1000000) + std::string(64, 'x'), "supply records refused"},
      {"65 supply records", emptyLists + fields + le32(65) + std::string(65 * 17 + 5, '\0'), "supply records refused"},
      {"negative supply count", emptyLists + fields + le32(0xFFFFFFFFu) + std::string(8, '\0'), "supply records refused"},
  };
  for (const Hostile& h : hostile) {
    SCOPED_TRACE(h.what);
    WriteRaw(cut, header + h.body);
    ScriptedBaseMission read;
    // The console keeps its lines for the whole test, and the cuts above have already printed
    // some. Only a rise in the count shows that this load reported the problem.
    const int before = console.Count(h.line);
    EXPECT_FALSE(Load(read, cut, 293));
    EXPECT_GT(console.Count(h.line), before);
  }
  // A record of its own: a vector count beyond the file and a float that is not finite.
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(cut.c_str(), nullptr, 0, BLFM_WRITE));
    out.WriteUInt32(1000000);
    ASSERT_TRUE(out.Close());
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(cut.c_str(), nullptr, nullptr, BLFM_READ, false));
    std::vector<int32_t> values{1, 2};
    source.ReadIntVector(in, values);
    EXPECT_TRUE(in.HasFailed());
    // The two values held before the call are gone too, so a failed read leaves an empty vector
    // and not a mix of old and new.
    EXPECT_TRUE(values.empty());
  }
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(cut.c_str(), nullptr, 0, BLFM_WRITE));
    out.WriteFloat(std::numeric_limits<float>::infinity());
    ASSERT_TRUE(out.Close());
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(cut.c_str(), nullptr, nullptr, BLFM_READ, false));
    float value = 2.0f;
    MissionRecord record(in, true);
    record.Float(value);
    EXPECT_FALSE(record.IsGood());
    // The four bytes are all present, so the failure comes from the value alone. The field keeps
    // its earlier 2.0 and infinity does not reach the mission.
    EXPECT_EQ(value, 2.0f);
  }
}

TEST_F(MissionBase, TuningTableReadsInOrderAndKeepsDefaultsWithoutAFile) {
  const fs::path data = folder / "data";
  testsupport::WriteBytes(data / "specs" / "missions" / "missiontest.xml",
                          "<missioninfo><HintTime value=\"12.5\"/><Helpers value=\"7abc\"/>"
                          "<Word value=\"abc\"/></missioninfo>");
  FSDeviceBase base;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  // The defaults are all different and none is 0, so a field that was overwritten with 0 can be
  // told from one that kept its default.
  struct Tuned {
    float hintTime = 3.0f;
    int32_t helpers = 4;
    int32_t word = 5;
    int32_t missing = 6;
  };
  Tuned tuned;
  EMissionInfo info;
  EXPECT_TRUE(ReadMissionTuning(info, "missiontest.xml",
                                {MissionTuning::Float("HintTime", tuned.hintTime), MissionTuning::Int("Helpers", tuned.helpers),
                                 MissionTuning::Int("Word", tuned.word), MissionTuning::Int("Missing", tuned.missing)}));
  EXPECT_FLOAT_EQ(tuned.hintTime, 12.5f);
  EXPECT_EQ(tuned.helpers, 7) << "the leading number";
  EXPECT_EQ(tuned.word, 0);
  // The default of 6 is lost here. Defaults survive only when the file cannot be opened, so a
  // mission's file has to name each key its table lists.
  EXPECT_EQ(tuned.missing, 0) << "a key missing from an opened file reads as 0";
  EXPECT_TRUE(info.HasError());
  EXPECT_FALSE(info.Open("missiontest.xml")) << "an open reader keeps its document";
  EXPECT_EQ(info.GetInt("Helpers"), 7);
  // A file that cannot be opened keeps every default and says so once.
  Tuned defaults;
  // A reader of its own is needed, because the one above already holds a document and refuses to
  // open another.
  EMissionInfo none;
  EXPECT_FALSE(ReadMissionTuning(none, "nosuchmission.xml",
                                 {MissionTuning::Float("HintTime", defaults.hintTime), MissionTuning::Int("Helpers", defaults.helpers)}));
  EXPECT_FLOAT_EQ(defaults.hintTime, 3.0f);
  EXPECT_EQ(defaults.helpers, 4);
  EXPECT_EQ(console.Count("?Mission tuning file nosuchmission.xml not found"), 1);
}

TEST_F(MissionBase, ObjectivesAndTimersOfTheBase) {
  ScriptedBaseMission mission;
  EObjectiveList& objectives = mission.GetObjectives();
  EXPECT_TRUE(objectives.AllSolved()) << "an empty list";
  // An id that was never added counts as solved, so a mistyped id does not show up as an open
  // objective.
  EXPECT_TRUE(objectives.IsSolved("NEVER_ADDED"));
  objectives.Add("M02_OBJECTIVE_01");
  objectives.Add("m02_objective_01");
  EXPECT_EQ(objectives.GetCount(), 1) << "ids ignore case";
  EXPECT_FALSE(objectives.AllSolved());
  objectives.SetSolved("M02_OBJECTIVE_01", true);
  EXPECT_TRUE(objectives.AllSolved());
  // A repeating timer of 1 s over a 3.5 s step fires three times and keeps 500 ms; a timer
  // added from the hook waits for the end of the update; mode 2 never fires.
  ENamedTimers& timers = mission.GetTimers();
  timers.Add("Repeat", 0, 1.0f);
  timers.Restart("Repeat");
  timers.Add("Never", 2, 0.5f);
  timers.Restart("Never");
  // Calls the timers directly with one long step in milliseconds, so several periods fall into a
  // single update: 3500 holds three of 1000 and leaves 500.
  timers.Update(mission, 3500);
  EXPECT_EQ(mission.timers.size(), 3u);
  EXPECT_FLOAT_EQ(timers.GetElapsed("Repeat"), 0.5f);
  // Mode 2 keeps measuring although it does not fire, so it can serve as a stopwatch past its 0.5
  // second length.
  EXPECT_FLOAT_EQ(timers.GetElapsed("Never"), 3.5f);
  // A negative answer tells an absent timer from one that exists and stands at 0.
  EXPECT_FLOAT_EQ(timers.GetElapsed("Absent"), -1.0f);
  timers.Remove("Repeat");
  EXPECT_FALSE(timers.IsRunning("Repeat"));
  EXPECT_EQ(timers.GetCount(), 1);
}

}  // namespace
