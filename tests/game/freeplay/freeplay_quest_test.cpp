// The campaign's quests on a freeplay map, under a controller in a game session with parameter
// files and a campaign list written into a temporary data folder: the "Missions" element read in
// the overlay passes (the quest of the campaign's next mission, its start values, clamps,
// defaults, tasks by type, per-quest event keys, event areas and the order against the global
// keys), and the quest at run time (the final phase, the budget message once, a solved quest
// replayed, the ambient sounds with their refused names and the pause, the event areas, the
// event tasks counted down, the money of the final phase and the tasks in a save).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/manager.h"
#include "audio/mixer.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/missions/supervisor.h"
#include "game/actors/virtual_object.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/weather.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = testsupport::fs;

// What the controller shows of its quest: the panel's pages and the order lists' locks.
class QuestHud final : public FreeplayHud {
 public:
  // Keeps each call in order instead of the latest state, so a test can check the current page
  // with panel.back() as well as how many ticks set it.
  void SetQuestPanelState(int32_t page, float seconds) override { panel.emplace_back(page, seconds); }
  void ShowQuestCompleted() override { ++completed; }
  // Locks and unlocks go into one list. Comparing the whole list therefore also shows that a unit
  // was reported once and not again on each tick.
  void SetOrderUnitLocked(const BLWString& unitName, bool locked) override {
    locks.emplace_back(unitName.ToNarrow().GetText(), locked);
  }
  std::vector<std::pair<int32_t, float>> panel;
  std::vector<std::pair<std::string, bool>> locks;
  int completed = 0;
};

// A kind of the test's own, solved on demand.
class QuestKind final : public EFreeplayEvent {
 public:
  // The resolve value of 1000 is what the money checks reckon with: two solved events make 2000,
  // and 5 % of one makes 50.
  explicit QuestKind(const char* type) : EFreeplayEvent(type) { mResolveValue = 1000; }
  float GetAverageFrequency() const override { return mAverageFrequency; }
  void Update() override {}
  float Worth() const { return mWorth; }
  // Leaves place and object as they came and reports 2, the number the tests expect back from
  // TryCandidate. The event then stays open until the test calls Finish itself.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)place;
    (void)object;
    (void)overBudget;
    return 2;
  }
};

// A short 16-bit mono sound file.
std::string QuestWavBytes() {
  // 2205 samples of two bytes are a tenth of a second at 22050 Hz. Just the high byte of each
  // little-endian sample is set, so the wave swings between 0x2000 (8192) and 0xe000 (-8192), 20
  // samples each way.
  std::string data(2 * 2205, '\0');
  for (size_t i = 0; i < data.size(); i += 2) data[i + 1] = static_cast<char>((i / 2) % 40 < 20 ? 0x20 : 0xe0);
  std::string bytes = "RIFF";
  // Writes the low byte first, the byte order of a RIFF file whatever machine runs the test: 22050
  // is 0x5622 and goes out as 22 56 00 00.
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  // The RIFF size counts what follows the size field: 4 bytes of "WAVE", 24 of the format chunk, 8
  // of the data chunk's header and the samples, here 36 + 4410 = 4446.
  put(static_cast<uint32_t>(36 + data.size()), 4);
  bytes += "WAVEfmt ";
  // The format chunk's fields must agree with each other: 16 bytes long, format 1 (PCM), one
  // channel, 22050 samples a second, 22050 * 2 = 44100 bytes a second, 2 bytes a sample frame and
  // 16 bits a sample.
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

// Builds the surroundings a controller needs and leaves one campaign controller with no quest
// read. A test then goes through the same steps: Read gives the controller a parameter file, Run
// ticks it, and the results are taken from the controller, the recording HUD, the supervisor's
// queue and the scene.
class FreeplayQuest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::MakeTempFolder("zun-fpquest");
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir / "Specs");
    // The recording console is installed before the devices and the game parts are made, so lines
    // they print during the set-up go to it as well.
    BLSetConsole(&console);
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    // Mounts the temporary folder as "base:"; the trailing slash makes it a folder prefix. The
    // files the tests write below it are then reached as "base:a.wav" or "mod:Specs/quest.xml".
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(dir.string() + "/").c_str()));
    mod = std::make_unique<FSDeviceMod>();
    // Without a save device the progress a solved quest saves is a file of the current folder:
    // the temporary one.
    oldCwd = fs::current_path();
    fs::current_path(dir);
    SetSessionHost(&host);
    SetFreeplayHud(&hud);
    ESupervisor::Create();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // The campaign: mission 7 comes next (nothing is played yet).
    testsupport::WriteBytes(dir / "Specs" / "campaignKalen.xml",
                            "<campaign><mission name=\"Q\" hasCampaign=\"1\" index=\"7\" order=\"0\" />"
                            "<mission name=\"F\" hasCampaign=\"1\" index=\"8\" order=\"1\" final=\"1\" /></campaign>");
    // The campaign file has to be on disk before this point, since LoadCampaign reads it. The
    // mission found next, 7, decides which "Mission" element of a parameter file the controller
    // takes as its quest.
    progress = std::make_unique<ECampaignProgress>();
    ASSERT_TRUE(progress->LoadCampaign());
    ASSERT_EQ(progress->GetNextMission(), 7);
    Make(FPM_CAMPAIGN);
    // Drops the lines of the set-up, so a test that counts or searches console lines starts from
    // an empty list.
    console.Clear();
  }
  void TearDown() override {
    // Takes things down roughly in reverse: the game before the scene, both before the supervisor,
    // and the devices after everything that was made on top of them.
    game.reset();
    scene.reset();
    progress.reset();
    ESupervisor::Destroy();
    // The HUD, the host and the console are members of the fixture, so the global pointers to them
    // are cleared before the fixture itself is destroyed.
    SetFreeplayHud(nullptr);
    SetSessionHost(nullptr);
    // Leaves the temporary folder before it is deleted below; some systems refuse to remove a
    // process's current folder.
    fs::current_path(oldCwd);
    mod.reset();
    base.reset();
    local.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir);
  }

  // Makes a new controller and points the fixture at it, also in the middle of a test, for another
  // mode or for loading a save. The constructor registers the controller as the running one, which
  // the check confirms. A failed ASSERT here ends this helper, not the calling test.
  void Make(int32_t mode) {
    controller = new EFreeplay(mode);
    ASSERT_EQ(EFreeplay::Running(), controller);
  }
  // An overlay pass over a parameter file of its own whose root holds the body.
  void Read(const std::string& body, const char* name = "quest.xml") {
    // Rewrites the same file on each call unless a name is given. The controller itself is not
    // reset in between, so consecutive calls show what a later file changes and what it leaves
    // alone.
    testsupport::WriteBytes(dir / "Specs" / name, "<freeplayparameters>" + body + "</freeplayparameters>");
    const BLWString url = BLString((std::string("mod:Specs/") + name).c_str()).ToWide();
    controller->LoadEventParameters(false, url.GetText());
  }
  // One tick of 0.05 s of game time.
  void Run(int ticks) {
    // Moves the clock first, so the tick already sees the new time. Just the controller is ticked,
    // not the whole game: Run(3) is 0.15 s of game time and three calls of Tick.
    for (int i = 0; i < ticks; ++i) {
      game->GetClock().gameTime += 0.05f;
      controller->Tick();
    }
  }
  // Gives the text ids in queue order. Messages of earlier ticks are still in the list, so the
  // tests compare the whole sequence so far and not just what the last tick added.
  std::vector<std::string> Queued() const {
    std::vector<std::string> names;
    for (const ESupervisorMessage& message : ESupervisor::Get()->GetQueue())
      names.emplace_back(message.textId.ToNarrow().GetText());
    return names;
  }

  fs::path dir;
  testsupport::RecordingConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  std::unique_ptr<FSDeviceMod> mod;
  fs::path oldCwd;
  SessionHost host;
  QuestHud hud;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<ECampaignProgress> progress;
  EFreeplay* controller = nullptr;
};

// A whole quest for mission 7.
const char* const kQuest = R"(<Missions>
  <Mission index="3"><StartBudget value="1"/></Mission>
  <Mission index="7">
    <StartBudget value="30000"/>
    <StartTime hour="9" minute="30"/>
    <IntroText id="ID_INTRO"/>
    <SolvedText id="ID_SOLVED"/>
    <MaxConcurrentlyEvents value="1"/>
    <FinalMaxConcurrentlyEvents value="3"/>
    <InjuredSavedReward value="500"/>
    <InitialEventWaitDuration value="40.0"/>
    <Weather>
      <Fog intensity="0.5" color="102030"/>
      <Rain intensity="0.25"/>
      <Storm intensity="0.125"/>
      <Wind intensity="0.75"/>
      <Flash frequencyfactor="2.5"/>
      <Snow intensity="0.0625"/>
      <Sound name="mod:Audio/a.wav" volume="0.5"/>
      <Sound2 name="mod:Audio/b.wav" volume="0.25"/>
    </Weather>
    <Quest>
      <Task><Type value="1"/><Text id="T1"/><Vehicle id="DLK" price="15000"/><CheckSpecialMessage value="2"/>
        <SpecialMessage id="M1"/><CheckBudget value="15000"/></Task>
      <Task><Type value="2"/><Text id="T2"/><Vehicle id="NOT" price="9"/><Upgrade id="FF" price="8000" level="2"/></Task>
      <Task><Type value="3"/><Text id="T3"/><Event id="EFPQuestKind" number="2"/></Task>
      <Task><Type value="5"/><Text id="T5"/><SpecialMessage id="M5"/><Vehicle id="X" price="1"/>
        <Upgrade id="U" price="2" level="3"/><Event id="E" number="4"/></Task>
      <Task/>
    </Quest>
    <EventAreas><Area name="square"/><Area/><Area name="square"/></EventAreas>
  </Mission>
</Missions>)";

// ---------------------------------------------------------------------------------------------
// Reading the quest

TEST_F(FreeplayQuest, TheQuestOfTheNextMissionIsReadWithItsChildrenInOrder) {
  // The quest of mission 3 stands first in the file with a budget of 1. The 30000 below therefore
  // shows that the quest is chosen by its index and not by its place.
  Read(kQuest);
  EXPECT_EQ(controller->GetQuestStartBudget(), 30000);
  EXPECT_EQ(controller->GetCampaignStartHour(), 9);
  EXPECT_EQ(controller->GetCampaignStartMinute(), 30);
  EXPECT_EQ(controller->GetQuestIntroText(), BLWString(u"ID_INTRO"));
  EXPECT_EQ(controller->GetQuestSolvedText(), BLWString(u"ID_SOLVED"));
  EXPECT_EQ(controller->GetQuestEventCap(), 1);
  EXPECT_EQ(controller->GetQuestFinalCap(), 3);
  EXPECT_EQ(controller->GetQuestInjuredSavedReward(), 500);
  // The quest's wait lands in the general schedule settings. It holds here because this file has
  // no global key of the same name, which would win.
  EXPECT_FLOAT_EQ(controller->GetScheduleSettings().initialEventWaitDuration, 40.0f);
  const FreeplayQuestWeather& weather = controller->GetQuestWeather();
  EXPECT_FLOAT_EQ(weather.fogIntensity, 0.5f);
  // The colour is read as three hexadecimal pairs in the order written: "102030" gives 0x10, 0x20
  // and 0x30.
  EXPECT_EQ(weather.fogColor[0], 0x10);
  EXPECT_EQ(weather.fogColor[1], 0x20);
  EXPECT_EQ(weather.fogColor[2], 0x30);
  EXPECT_FLOAT_EQ(weather.rain, 0.25f);
  EXPECT_FLOAT_EQ(weather.sandStorm, 0.125f);
  EXPECT_FLOAT_EQ(weather.wind, 0.75f);
  EXPECT_FLOAT_EQ(weather.snow, 0.0625f);
  EXPECT_FLOAT_EQ(controller->GetQuestFrequencyFactor(), 2.5f);
  EXPECT_FLOAT_EQ(controller->GetEventFrequencyFactor(), 2.5f) << "the campaign's flash factor";
  EXPECT_EQ(controller->GetQuestSoundName(0), BLWString(u"mod:Audio/a.wav"));
  EXPECT_EQ(controller->GetQuestSoundName(1), BLWString(u"mod:Audio/b.wav"));
  EXPECT_FLOAT_EQ(controller->GetQuestSoundVolume(0), 0.5f);
  EXPECT_FLOAT_EQ(controller->GetQuestSoundVolume(1), 0.25f);

  // The tasks by type: each reads its own child only.
  const std::vector<FreeplayQuestTask>& tasks = controller->GetQuestTasks();
  // The empty "Task" element counts too, so the tasks keep the positions they have in the file.
  ASSERT_EQ(tasks.size(), 5u);
  EXPECT_EQ(tasks[0].type, 1);
  EXPECT_EQ(tasks[0].vehicleId, BLWString(u"DLK"));
  EXPECT_EQ(tasks[0].vehiclePrice, 15000);
  EXPECT_TRUE(tasks[0].checkSpecialMessage) << "any number but 0";
  EXPECT_EQ(tasks[0].specialMessageId, BLWString(u"M1"));
  EXPECT_EQ(tasks[0].checkBudget, 15000);
  // This task also carries a vehicle "NOT" for 9. Its type 2 selects the upgrade child, so the
  // vehicle fields must keep their empty values.
  EXPECT_TRUE(tasks[1].vehicleId.IsEmpty()) << "an upgrade task ignores a vehicle";
  EXPECT_EQ(tasks[1].vehiclePrice, 0);
  EXPECT_EQ(tasks[1].upgradeId, BLWString(u"FF"));
  EXPECT_EQ(tasks[1].upgradePrice, 8000);
  EXPECT_EQ(tasks[1].upgradeLevel, 2);
  EXPECT_EQ(tasks[2].eventName, BLWString(u"EFPQuestKind"));
  EXPECT_EQ(tasks[2].remaining, 2);
  // Type 5 is none of the three types with a child of their own. The texts are kept, but the
  // vehicle, upgrade and event are skipped; had their numbers been read, the sum below would be 1
  // + 2 + 3 + 4 = 10.
  const FreeplayQuestTask& other = tasks[3];
  EXPECT_EQ(other.type, 5);
  EXPECT_EQ(other.textId, BLWString(u"T5"));
  EXPECT_EQ(other.specialMessageId, BLWString(u"M5"));
  EXPECT_TRUE(other.vehicleId.IsEmpty() && other.upgradeId.IsEmpty() && other.eventName.IsEmpty());
  EXPECT_EQ(other.vehiclePrice + other.upgradePrice + other.upgradeLevel + other.remaining, 0);
  EXPECT_EQ(tasks[4].type, 0) << "a task without a type";
  EXPECT_FALSE(tasks[4].done);
  // The event kinds of the event tasks for the scheduler.
  ASSERT_EQ(controller->GetQuestEventKinds().size(), 1u);
  // An area without a name adds nothing, equal names stay.
  EXPECT_EQ(controller->GetQuestEventAreas(), (std::vector<BLWString>{u"square", u"square"}));
}

// Start values: what every reading begins from, whichever quest an earlier file set.
TEST_F(FreeplayQuest, WithoutAQuestForTheNextMissionTheStartValuesHold) {
  Read(kQuest);
  ASSERT_FALSE(controller->GetQuestTasks().empty());
  struct Row {
    const char* what;
    const char* missions;
  };
  // The budget of 5 in the first two rows is a trap: it would show up in place of the default if a
  // quest of another index, or one without an index, were taken.
  const Row rows[] = {
      {"no quest of the index", "<Missions><Mission index=\"8\"><StartBudget value=\"5\"/></Mission></Missions>"},
      {"a quest without an index", "<Missions><Mission><StartBudget value=\"5\"/></Mission></Missions>"},
      {"an empty element", "<Missions/>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Fills the quest anew for each row, so that the row's own reading has something to clear;
    // otherwise the second and third row would check values already reset by the first.
    Read(kQuest);
    Read(row.missions);
    EXPECT_TRUE(controller->GetQuestTasks().empty());
    EXPECT_TRUE(controller->GetQuestEventAreas().empty());
    EXPECT_TRUE(controller->GetQuestEventKinds().empty());
    EXPECT_EQ(controller->GetQuestStartBudget(), 100000);
    EXPECT_EQ(controller->GetCampaignStartHour(), 12);
    EXPECT_EQ(controller->GetCampaignStartMinute(), 0);
    EXPECT_EQ(controller->GetQuestEventCap(), 2);
    EXPECT_EQ(controller->GetQuestFinalCap(), 2);
    EXPECT_TRUE(controller->GetQuestIntroText().IsEmpty());
    EXPECT_TRUE(controller->GetQuestSoundName(0).IsEmpty());
    EXPECT_FLOAT_EQ(controller->GetQuestWeather().fogIntensity, 0.0f);
    // The fog starts out white but with intensity 0, so the default colour has no visible effect.
    EXPECT_EQ(controller->GetQuestWeather().fogColor[0], 0xff);
    EXPECT_FLOAT_EQ(controller->GetQuestFrequencyFactor(), 0.0f);
  }
  // A file without "Missions" leaves the quest alone; the reset pass reads none.
  Read(kQuest);
  // Differs from the row with the empty element: "Missions" being present resets the quest even
  // without content, while its absence keeps all five tasks.
  Read("<MaxBudget value=\"5\"/>");
  EXPECT_EQ(controller->GetQuestTasks().size(), 5u);
  EXPECT_FALSE(controller->LoadCampaignQuest(nullptr, false));
}

TEST_F(FreeplayQuest, TheStartTimeIsClampedAndTheFinalCapDefaultsToTheCap) {
  struct Row {
    const char* body;
    int32_t hour, minute, cap, finalCap;
  };
  // Hour and minute are clamped separately, to 0 to 23 and 0 to 59: 30 and -5 become 23 and 0. A
  // missing hour stays 12. The final cap follows the cap when it is not given (3 and 3) and may
  // lie above it when it is (3 and 6).
  const Row rows[] = {
      {"<StartTime hour=\"30\" minute=\"-5\"/>", 23, 0, 2, 2},
      {"<StartTime hour=\"-2\" minute=\"75\"/>", 0, 59, 2, 2},
      {"<StartTime minute=\"15\"/><MaxConcurrentlyEvents value=\"3\"/>", 12, 15, 3, 3},
      {"<MaxConcurrentlyEvents value=\"3\"/><FinalMaxConcurrentlyEvents value=\"6\"/>", 12, 0, 3, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    Read(std::string("<Missions><Mission index=\"7\">") + row.body + "</Mission></Missions>");
    EXPECT_EQ(controller->GetCampaignStartHour(), row.hour);
    EXPECT_EQ(controller->GetCampaignStartMinute(), row.minute);
    EXPECT_EQ(controller->GetQuestEventCap(), row.cap);
    EXPECT_EQ(controller->GetQuestFinalCap(), row.finalCap);
  }
}

// The quest's own kind keys change only what they name; the file's global keys come after the
// quest and win; a campaign plays the quest's budget, whatever an overlay's "StartBudget" says.
TEST_F(FreeplayQuest, QuestKeysChangeOnlyWhatTheyNameAndTheGlobalKeysWin) {
  // The kind has to be registered before the reading, because the "events" keys are applied to the
  // event of that type.
  controller->AddEvent(new QuestKind("EFPQuestKind"));
  auto& kind = static_cast<QuestKind&>(*controller->FindEventByType("EFPQuestKind"));
  // Sets a baseline through the global keys, different from what the quest will set, so that the
  // later checks can tell a changed key from an untouched one.
  Read("<events><EFPQuestKind><AverageFrequency value=\"0.25\"/><Worth value=\"33\"/></EFPQuestKind></events>");
  ASSERT_FLOAT_EQ(kind.GetAverageFrequency(), 0.25f);
  ASSERT_FLOAT_EQ(kind.Worth(), 33.0f);
  console.Clear();
  // The global wait stands before the quest in the file and still wins over the quest's 40, so
  // precedence does not follow the order of the elements. The budget goes the other way: the
  // quest's 30000 holds against the global 777.
  Read("<InitialEventWaitDuration value=\"9.0\"/><StartBudget value=\"777\"/><Missions><Mission index=\"7\">"
       "<StartBudget value=\"30000\"/><InitialEventWaitDuration value=\"40.0\"/>"
       "<events><EFPQuestKind><AverageFrequency value=\"3.0\"/></EFPQuestKind></events></Mission></Missions>");
  EXPECT_FLOAT_EQ(kind.GetAverageFrequency(), 3.0f);
  EXPECT_FLOAT_EQ(kind.Worth(), 33.0f) << "a key the quest does not name stays";
  EXPECT_FLOAT_EQ(controller->GetScheduleSettings().initialEventWaitDuration, 9.0f);
  EXPECT_EQ(controller->GetSettings().startBudget, 30000);
  bool logged = false;
  for (const std::string& line : console.Lines()) logged = logged || line == "Loading parameters for event EFPQuestKind";
  EXPECT_TRUE(logged) << ::testing::PrintToString(console.Lines());
}

// ---------------------------------------------------------------------------------------------
// The quest at run time

TEST_F(FreeplayQuest, AQuestWithoutTasksEntersItsFinalPhaseAfterTheStartChecks) {
  Read("<Missions><Mission index=\"7\"><IntroText id=\"ID_INTRO\"/><SolvedText id=\"ID_SOLVED\"/></Mission></Missions>");
  // One tick does it all: the intro is queued, the empty task list counts as solved, and the
  // solved text follows behind the intro.
  Run(1);
  EXPECT_TRUE(controller->IsCampaignFinalPhase());
  EXPECT_EQ(Queued(), (std::vector<std::string>{"ID_INTRO", "ID_SOLVED"}));
  EXPECT_TRUE(progress->IsQuestSolved(7)) << "the next mission is unlocked";
  // No device answers for "save:" in this fixture, so the prefix is simply part of the file's name
  // in the current folder.
  EXPECT_TRUE(fs::exists(dir / "save:campaignprogress.xml")) << "and saved at once";
  EXPECT_EQ(hud.completed, 1);
  ASSERT_FALSE(hud.panel.empty());
  EXPECT_EQ(hud.panel.back(), std::make_pair(1, 150.0f));
  // Further ticks in the final phase must not announce the quest again, neither in the queue nor
  // on the HUD.
  Run(3);
  EXPECT_EQ(Queued().size(), 2u) << "solved once";
  EXPECT_EQ(hud.completed, 1);
  // Outside the campaign nothing of it runs.
  Make(FPM_NEVERENDING);
  Read("<Missions><Mission index=\"8\"/></Missions>");
  Run(2);
  EXPECT_FALSE(controller->IsCampaignFinalPhase());
}

TEST_F(FreeplayQuest, AReachedBudgetPlaysItsMessageOnceWhileThePanelKeepsItsState) {
  Read(kQuest);
  // Below the first task's budget check of 15000, so its message has to wait.
  controller->SetMoney(10000);
  Run(2);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"ID_INTRO"}));
  EXPECT_EQ(hud.panel.back(), std::make_pair(0, 0.0f)) << "the budget is not reached";
  // Two ticks leave one entry, so the lock is reported once. The vehicles named by the upgrade
  // task and the type 5 task are not locked, as they were not read.
  EXPECT_EQ(hud.locks, (std::vector<std::pair<std::string, bool>>{{"DLK", true}})) << "the unbought vehicle";
  // Exactly the budget to be checked: reaching it is enough, it need not be exceeded.
  controller->SetMoney(15000);
  hud.panel.clear();
  Run(3);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"ID_INTRO", "M1"}));
  // The panel is set again on each of the three ticks, page 5 for 60 s, while the message was
  // queued just once. The flag and the emptied id below are what keeps it from repeating.
  EXPECT_EQ(hud.panel, (std::vector<std::pair<int32_t, float>>(3, {5, 60.0f})));
  EXPECT_TRUE(controller->GetQuestTasks()[0].specialMessageShown);
  EXPECT_TRUE(controller->GetQuestTasks()[0].specialMessageId.IsEmpty());
  // The quest box's rows show the tasks; buying the vehicle there does its task.
  ASSERT_EQ(controller->GetQuestCount(), 5);
  EFreeplay::Quest* vehicle = controller->GetQuest(0);
  EXPECT_EQ(vehicle->kind, EFreeplay::Quest::kKindBuyVehicle);
  EXPECT_EQ(vehicle->unitName, BLWString(u"DLK"));
  EXPECT_EQ(vehicle->vehiclePrice, 15000);
  EXPECT_EQ(controller->GetQuest(1)->kind, EFreeplay::Quest::kKindUpgrade);
  EXPECT_EQ(controller->GetQuest(1)->upgradeLevel, 2);
  // An event task appears in the quest box as an information row whose value is the number of
  // events still to solve.
  EXPECT_EQ(controller->GetQuest(2)->kind, EFreeplay::Quest::kKindInformation);
  EXPECT_EQ(controller->GetQuest(2)->value, 2);
  // Stands in for the purchase in the quest box: the row is marked done, and the next tick carries
  // that over to the task.
  vehicle->done = true;
  hud.panel.clear();
  Run(1);
  EXPECT_TRUE(controller->GetQuestTasks()[0].done);
  EXPECT_EQ(hud.panel.back(), std::make_pair(0, 0.0f)) << "the upgrade task has no budget check";
  // No solved text follows, because the other four tasks are still open.
  EXPECT_EQ(Queued().size(), 2u);
  EXPECT_FALSE(controller->IsCampaignFinalPhase());
}

TEST_F(FreeplayQuest, ASolvedQuestReplayedStartsInItsFinalPhase) {
  progress->SetQuestSolved(7);
  Read(kQuest);
  Run(1);
  EXPECT_TRUE(controller->IsCampaignFinalPhase());
  // The loop would also pass on an empty list. The lock entry for DLK and the quest row further
  // down show that the tasks were really read.
  for (const FreeplayQuestTask& task : controller->GetQuestTasks()) EXPECT_TRUE(task.done);
  EXPECT_TRUE(Queued().empty()) << "neither the intro nor the solved text";
  EXPECT_EQ(hud.completed, 0);
  EXPECT_EQ(hud.locks, (std::vector<std::pair<std::string, bool>>{{"DLK", false}})) << "the vehicle available";
  EXPECT_EQ(hud.panel.back(), std::make_pair(1, 150.0f));
  EXPECT_TRUE(controller->GetQuest(0)->done) << "the quest box shows it done";
}

// The tasks' kind counts down with each solved event, and the kind may come again at once; in
// the final phase a solved event earns 5 %.
TEST_F(FreeplayQuest, SolvedEventsOfATaskKindCountDownAndEarnLessInTheFinalPhase) {
  auto* kind = new QuestKind("EFPQuestKind");
  controller->AddEvent(kind);
  Read("<Missions><Mission index=\"7\"><Quest><Task><Type value=\"3\"/><Event id=\"EFPQuestKind\" number=\"2\"/>"
       "</Task></Quest></Mission></Missions>");
  // Starts from nothing, so that the balance is the sum of the rewards.
  controller->SetMoney(0);
  Run(1);
  ASSERT_FALSE(controller->IsCampaignFinalPhase());
  // Each round starts the event and solves it. Finish counts the task down at once, without a tick
  // in between.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(controller->TryCandidate(kind), 2);
    EXPECT_FALSE(controller->WasRecentlyTriggered(BLWString(u"EFPQuestKind"))) << "it may come again at once";
    kind->Finish(true, true);
  }
  EXPECT_EQ(controller->GetQuestTasks()[0].remaining, 0);
  // Both events paid in full, 2 * 1000: with the count at 0 the final phase still begins no
  // earlier than the next tick.
  EXPECT_EQ(controller->GetMoney(), 2000);
  Run(1);
  EXPECT_TRUE(controller->GetQuestTasks()[0].done);
  EXPECT_TRUE(controller->IsCampaignFinalPhase());
  ASSERT_EQ(controller->TryCandidate(kind), 2);
  kind->Finish(true, true);
  // 2000 + 1000 * 0.05 = 2050.
  EXPECT_EQ(controller->GetMoney(), 2050) << "5 % of the resolve value";
}

TEST_F(FreeplayQuest, EventAreasConfinePlacement) {
  auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
  // The quest's areas say "square" in lower case, so the zone is found without regard to case.
  zone->SetName(u"Square");
  // The corners of a square of 100 by 100, given in order around its edge. The first point below
  // is its centre, the second lies 50 beyond its right side.
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f}})
    zone->mPolygon->AddPoint(x, y, 0.0f, false);
  const eng::Vec4 inside{50.0f, 50.0f, 0.0f, 1.0f};
  const eng::Vec4 outside{150.0f, 50.0f, 0.0f, 1.0f};
  EXPECT_TRUE(controller->IsInEventArea(outside)) << "no areas yet";
  Read(kQuest);
  EXPECT_TRUE(controller->IsInEventArea(inside));
  EXPECT_FALSE(controller->IsInEventArea(outside));
}

// The ambient sounds follow the quest's names: an empty one stays silent, a changed one restarts
// both, a name leaving its device is refused with one line, and the pause stops both.
TEST_F(FreeplayQuest, TheAmbientSoundsFollowTheNamesAndThePause) {
  // Has to be set before InitAudio starts the mixer and is taken back at the end, after
  // DeInitAudio, as it is a static setting that would outlast the test.
  AMixer::SetForceLoopback(true);
  ASSERT_TRUE(InitAudio());
  testsupport::WriteBytes(dir / "a.wav", QuestWavBytes());
  testsupport::WriteBytes(dir / "b.wav", QuestWavBytes());
  AManager& manager = *AManager::Get();
  // Sets the name and volume; the sample is looked for after the next tick, which starts it.
  controller->SetQuestSound(0, u"base:a.wav", 1.0f);
  Run(1);
  // The ids tell a sound that goes on from one that was restarted: a restart gives a new sample,
  // and the old id is no longer found.
  const int32_t first = controller->GetAmbientSampleId(0);
  ASSERT_NE(manager.FindSample(first), nullptr) << ::testing::PrintToString(console.Lines());
  EXPECT_TRUE(manager.FindSample(first)->IsPlaying());
  EXPECT_EQ(controller->GetAmbientSampleId(1), 0) << "an empty name stays silent";
  Run(2);
  EXPECT_EQ(controller->GetAmbientSampleId(0), first) << "the same names keep playing";
  // One name changes: both restart.
  controller->SetQuestSound(1, u"base:b.wav", 0.5f);
  Run(1);
  EXPECT_EQ(manager.FindSample(first), nullptr);
  const int32_t again = controller->GetAmbientSampleId(0);
  const int32_t second = controller->GetAmbientSampleId(1);
  ASSERT_NE(manager.FindSample(again), nullptr);
  ASSERT_NE(manager.FindSample(second), nullptr);
  EXPECT_LT(manager.FindSample(second)->GetVolume(), manager.FindSample(again)->GetVolume()) << "its own volume";
  // The pause stops both, the resume starts them again.
  controller->PauseAmbientSounds(true);
  // The samples stay alive while paused, so the same ids are found playing again after the resume,
  // unlike after a changed name.
  EXPECT_FALSE(manager.FindSample(again)->IsPlaying());
  EXPECT_FALSE(manager.FindSample(second)->IsPlaying());
  controller->PauseAmbientSounds(false);
  EXPECT_TRUE(manager.FindSample(again)->IsPlaying());
  EXPECT_TRUE(manager.FindSample(second)->IsPlaying());
  // A name that leaves its device is not opened; its slot stays silent and it is told once.
  console.Clear();
  controller->SetQuestSound(1, u"base:../../etc/passwd", 1.0f);
  // Three ticks with the refused name still in place must give one line starting with "?", not one
  // for each tick. The sound in the other slot is not affected.
  Run(3);
  EXPECT_EQ(controller->GetAmbientSampleId(1), 0);
  EXPECT_NE(manager.FindSample(controller->GetAmbientSampleId(0)), nullptr);
  int refused = 0;
  for (const std::string& line : console.Lines()) refused += line.rfind("?", 0) == 0 ? 1 : 0;
  EXPECT_EQ(refused, 1) << ::testing::PrintToString(console.Lines());
  // The game goes while the audio system still stands. The reset in TearDown then finds an empty
  // pointer and does nothing.
  game.reset();
  DeInitAudio();
  AMixer::SetForceLoopback(false);
}

TEST_F(FreeplayQuest, TheQuestWeatherGoesStraightIntoTheScene) {
  ASSERT_NE(scene->mFog, nullptr);
  Read(kQuest);
  Run(1);
  EXPECT_FLOAT_EQ(scene->mFog->GetIntensity(), 0.5f);
  EXPECT_TRUE(scene->mFog->IsEnabled());
  EXPECT_EQ(scene->mFog->GetColorComponent(1), 0x20);
  EXPECT_FLOAT_EQ(scene->mRain->GetIntensity(), 0.25f);
  EXPECT_FLOAT_EQ(scene->mSnow->GetIntensity(), 0.0625f);
  EXPECT_FLOAT_EQ(scene->mStorm->GetIntensity(), 0.125f);
  EXPECT_FLOAT_EQ(scene->mWind->GetStrength(), 0.75f);
  // The new quest has fog alone. Its weather begins from the start values, so the rain drops from
  // 0.25 to 0 and is not carried over from the quest before.
  Read("<Missions><Mission index=\"7\"><Weather><Fog intensity=\"0.005\"/></Weather></Mission></Missions>");
  Run(1);
  EXPECT_FALSE(scene->mFog->IsEnabled()) << "too thin to be on";
  EXPECT_FLOAT_EQ(scene->mRain->GetIntensity(), 0.0f);
}

TEST_F(FreeplayQuest, TheTasksComeBackFromASave) {
  Read(kQuest);
  // More than the 15000 to be checked, so the first task's message is shown in these ticks; with
  // the task done below, the save holds a quest in progress and not a freshly read one.
  controller->SetMoney(20000);
  Run(2);
  controller->GetQuest(0)->done = true;
  Run(1);
  const std::string file = (dir / "quest.ksv").string();
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    // Writer and reader must be given the same version, since the controller's data is read back
    // in the layout of that version.
    out.SetVersion(302);
    ASSERT_TRUE(controller->SerializeTo(out));
    // Closed before the file is opened again for reading, so that everything written is in it.
    ASSERT_TRUE(out.Close());
  }
  // A new controller has read no parameter file, so the tasks, event kinds and areas checked below
  // can come from the archive alone.
  Make(FPM_CAMPAIGN);
  {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(302);
    ASSERT_TRUE(controller->SerializeFrom(in));
  }
  const std::vector<FreeplayQuestTask>& tasks = controller->GetQuestTasks();
  ASSERT_EQ(tasks.size(), 5u);
  EXPECT_TRUE(tasks[0].done);
  EXPECT_TRUE(tasks[0].specialMessageShown);
  EXPECT_EQ(tasks[1].upgradeId, BLWString(u"FF"));
  EXPECT_EQ(tasks[2].remaining, 2);
  EXPECT_EQ(controller->GetQuestEventKinds().size(), 1u) << "the loaded event kinds for the scheduler";
  EXPECT_EQ(controller->GetQuestEventAreas().size(), 2u);
}

}  // namespace
