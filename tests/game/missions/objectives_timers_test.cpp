// The mission's objective list, named timers and tuning reader: objectives with counts in their
// texts, their supervisor messages, removal during a walk and the stored form with duplicates;
// timers by mode over long steps, additions from the timer hook, the search orders and the
// stored form with damaged records; the tuning reader's numbers and its low-byte strings.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/missions/mission.h"
#include "game/missions/mission_info.h"
#include "game/missions/named_timers.h"
#include "game/missions/objective_list.h"
#include "game/missions/supervisor.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// Records the timer hook; may add or remove timers from inside it.
class TimerMission final : public EMission {
 public:
  // The record is a copy of the name plus the seconds in whole milliseconds, cut off after the
  // point: 0.1 s for "Fire" becomes "Fire@100". The seconds are the timer's duration, not the time
  // that has run, as "Paused@100" after a 500 ms step shows further down.
  void OnTimer(const char* name, float seconds) override {
    fired.push_back(std::string(name) + "@" + std::to_string(static_cast<int>(seconds * 1000.0f)));
    // The flag is cleared at the end of this block, so one firing makes the additions. "Added" and
    // "added" are one name to the timers, and their different durations (1 s and 2 s) tell the
    // test which of them stayed.
    if (addTwice) {
      GetTimers().Add("Added", 1, 1.0f);
      GetTimers().Add("added", 1, 2.0f);
      GetTimers().Add("Replaced", 1, 3.0f);
      addTwice = false;
    }
    // This runs while Update is still advancing the very timer that is removed. The record above
    // holds its own copy of the name and does not depend on the timer.
    if (removeSelf) GetTimers().Remove(name);
  }
  std::vector<std::string> fired;
  bool addTwice = false;
  bool removeSelf = false;
};

// Each test gets its own console, temporary folder, file device and supervisor, so queue counts
// and console counts start from zero in each one.
class ObjectivesAndTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The console comes first, so that messages from the rest of the setup are recorded too.
    // TearDown undoes the steps in reverse and takes the console away last.
    BLSetConsole(&console);
    folder = testsupport::MakeTempFolder("zun-objectives");
    ASSERT_FALSE(folder.empty());
    device = std::make_unique<FSDeviceLocal>();
    ESupervisor::Create();
  }
  void TearDown() override {
    ESupervisor::Destroy();
    device.reset();
    testsupport::RemoveTree(folder);
    BLSetConsole(nullptr);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  template <class T>
  bool SaveOne(const T& stored, const std::string& file) {
    BLArchive out;
    if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // Close stands on the left of the && so that the archive is closed even when storing failed.
    // The result is true when both went well.
    const bool saved = stored.SerializeTo(out);
    return out.Close() && saved;
  }
  template <class T>
  bool LoadOne(T& loaded, const std::string& file) {
    BLArchive in;
    // Nothing here tells the archive whether the file is typed, so a typed file has to be
    // recognised from its own contents. If the open fails, the object is left untouched.
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    return loaded.SerializeFrom(in);
  }
  // Writes through a function of the archive (hand-made stored forms).
  template <class F>
  void WriteArchive(const std::string& file, F&& write) {
    BLArchive out;
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on to
    // read a file that is absent or incomplete.
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    write(out);
    ASSERT_TRUE(out.Close());
  }

  // BLSetConsole gets the bare address of this member, so TearDown has to unset it before the
  // fixture is destroyed.
  testsupport::RecordingConsole console;
  fs::path folder;
  std::unique_ptr<FSDeviceLocal> device;
};

// ---------------------------------------------------------------------------------------------
// Objectives
// ---------------------------------------------------------------------------------------------

TEST_F(ObjectivesAndTimers, UnknownIdsAndAnEmptyListCountAsSolved) {
  EObjectiveList list;
  EXPECT_TRUE(list.AllSolved());
  // A misspelt id therefore reads as solved and gives no sign of the mistake.
  EXPECT_TRUE(list.IsSolved("NEVER_ADDED"));
  ASSERT_NE(list.Add("M01_OBJ"), nullptr);
  EXPECT_EQ(list.Add("m01_obj"), nullptr) << "ids ignore case; the listed one stays";
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_FALSE(list.AllSolved());
  EXPECT_FALSE(list.IsSolved("M01_OBJ"));
  list.SetSolved("M01_OBJ", true);
  EXPECT_TRUE(list.AllSolved());
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ObjectivesAndTimers, TextsTakeTheCountsAndShowEveryOtherPercentAsItStands) {
  // The first %d or %i takes the current count, the second takes the target, and what follows
  // stays text. "%d%d%d" with 1 and 2 gives "12%d".
  struct Case {
    const char* text;
    int32_t current;
    int32_t target;
    const char* shown;
  };
  // The rows with %s, %n, %p, %x and a lone % at the end show that a text must not be used as a
  // printf format: no arguments exist for these, and %n would even write to memory.
  const Case cases[] = {
      {"Save %d of %i", 2, 5, "Save 2 of 5"},
      {"%d%d%d", 1, 2, "12%d"},
      {"100%s done %x %", 3, 4, "100%s done %x %"},
      {"%s then %d of %d", 7, 9, "%s then 7 of 9"},
      {"%n%p %d", -3, 0, "%n%p -3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatObjectiveText(BLWString(c.text), c.current, c.target).ToNarrow(), BLString(c.shown)) << c.text;
  }
  // Without a string table the id is the text; the objective shows it unformatted until a count
  // is set, and a second AddWithCounts of the id changes nothing.
  EObjectiveList list;
  // The id carries the placeholders itself, because without a string table it is also the text
  // that gets formatted.
  list.Add("OBJ_%d_OF_%d_%s");
  EXPECT_EQ(list.Find("OBJ_%d_OF_%d_%s")->text.ToNarrow(), BLString("OBJ_%d_OF_%d_%s"));
  // Setting one count formats the text with both, and the target is still 0 here, hence
  // "OBJ_1_OF_0_%s".
  list.SetCurrent("OBJ_%d_OF_%d_%s", 1);
  EXPECT_EQ(list.Find("OBJ_%d_OF_%d_%s")->text.ToNarrow(), BLString("OBJ_1_OF_0_%s"));
  list.SetTarget("OBJ_%d_OF_%d_%s", 4);
  // The shown text has no %d left after the first formatting, so "OBJ_2_OF_4_%s" can come about
  // only if the unformatted text is used again.
  list.SetCurrent("OBJ_%d_OF_%d_%s", 2);
  EXPECT_EQ(list.Find("OBJ_%d_OF_%d_%s")->text.ToNarrow(), BLString("OBJ_2_OF_4_%s")) << "formatted fresh each time";
  // The id differs only in case, so it counts as listed. The null result goes with counts that
  // stay as they were: current is still 2, not 9.
  EXPECT_EQ(list.AddWithCounts("obj_%d_of_%d_%s", 9, 9), nullptr);
  EXPECT_EQ(list.Find("OBJ_%d_OF_%d_%s")->current, 2);
  EXPECT_EQ(list.Find("OBJ_%d_OF_%d_%s")->text.ToNarrow(), BLString("OBJ_2_OF_4_%s"));
}

TEST_F(ObjectivesAndTimers, AChangeOfStateQueuesItsMessageOnce) {
  EObjectiveList list;
  list.Add("OBJ");
  list.SetSolvedMessage("OBJ", "SUPERV_DONE");
  list.SetUnsolvedMessage("OBJ", "SUPERV_AGAIN");
  // This is the supervisor made in SetUp. Nothing updates it during the test, so queued messages
  // stay and the counts below add up.
  ESupervisor& supervisor = *ESupervisor::Get();
  list.SetSolved("OBJ", false);
  EXPECT_EQ(supervisor.GetQueuedCount(), 0) << "unsolved already";
  list.SetSolved("OBJ", true);
  list.SetSolved("OBJ", true);
  ASSERT_EQ(supervisor.GetQueuedCount(), 1) << "the same state twice queues once";
  EXPECT_EQ(supervisor.GetQueue()[0].textId.ToNarrow(), BLString("SUPERV_DONE"));
  list.SetSolved("OBJ", false);
  ASSERT_EQ(supervisor.GetQueuedCount(), 2);
  // New messages go to the end of the queue, so the earlier "SUPERV_DONE" keeps index 0.
  EXPECT_EQ(supervisor.GetQueue()[1].textId.ToNarrow(), BLString("SUPERV_AGAIN"));
  // Without messages a change queues nothing.
  list.Add("QUIET");
  list.SetSolved("QUIET", true);
  EXPECT_EQ(supervisor.GetQueuedCount(), 2);
}

TEST_F(ObjectivesAndTimers, RemovalDuringAWalkMarksTheNodeAndLookupsSkipItAtOnce) {
  EObjectiveList list;
  for (const char* id : {"A", "B", "C", "D"}) list.Add(id);
  // The walk over A, B, C, D goes like this: at A both B and A are removed, B is skipped, at C the
  // list is cleared, and D is not reached. That leaves "AC" in seen.
  struct Walker final : EObjectiveList::Visitor {
    EObjectiveList* list = nullptr;
    std::string seen;
    bool Visit(EObjective& objective) override {
      const BLString id = objective.id;
      seen += id.GetText();
      // Removing the visited objective destroys it: only the copied id is used afterwards.
      if (id == "A") {
        // B lies ahead of the walk and A is the node being visited, so both kinds of removal are
        // covered. The count drops to 2 (C and D) while the walk is still running.
        list->Remove("B");
        list->Remove("A");
        EXPECT_EQ(list->Find("B"), nullptr);
        EXPECT_TRUE(list->IsSolved("B"));
        EXPECT_EQ(list->GetCount(), 2);
      }
      if (id == "C") list->Clear();
      // The result is true on each visit, also after the clear, so it is the clear and not this
      // value that ends the walk at C.
      return true;
    }
  } walker;
  walker.list = &list;
  list.ForEach(walker);
  EXPECT_EQ(walker.seen, "AC") << "removed nodes are skipped, the walk ends after a clear";
  EXPECT_EQ(list.GetCount(), 0);
  // B was removed during the walk, so adding it again also shows that its old node does not block
  // the id.
  list.Add("B");
  EXPECT_EQ(list.GetCount(), 1) << "the marked nodes are gone after the walk";
}

TEST_F(ObjectivesAndTimers, StoredObjectivesKeepTheirTextWithCountsZeroAndDuplicatesAreDropped) {
  EObjectiveList list;
  // The counts 3 and 8 go into the text at once. The stored form carries that finished text but
  // not the numbers, which is why they come back as 0 below.
  list.AddWithCounts("SAVE_%d_OF_%d", 3, 8);
  list.Add("OTHER");
  list.SetSolvedMessage("OTHER", "SUPERV_X");
  list.SetSolved("OTHER", true);
  const std::string file = Path("objectives.sav");
  ASSERT_TRUE(SaveOne(list, file));
  EObjectiveList read;
  ASSERT_TRUE(LoadOne(read, file));
  ASSERT_EQ(read.GetCount(), 2);
  const EObjective* counted = read.Find("save_%d_of_%d");
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(counted->text.ToNarrow(), BLString("SAVE_3_OF_8")) << "the stored text";
  EXPECT_EQ(counted->current, 0);
  EXPECT_EQ(counted->target, 0);
  EXPECT_TRUE(read.IsSolved("OTHER"));
  EXPECT_EQ(read.Find("OTHER")->solvedMessage, BLString("SUPERV_X"));

  // A file that lists one id twice: the first stays, the second is destroyed.
  const std::string twice = Path("twice.sav");
  // The record is written by hand: a string, the solved flag, a second string, the wide text, then
  // two more strings. If the stored form changes, this order must change with it.
  WriteArchive(twice, [](BLArchive& out) {
    out.WriteUInt32(2);
    for (bool solved : {true, false}) {
      out.WriteString(BLString("DUP"));
      out.WriteBool(solved);
      out.WriteString(BLString("DUP"));
      // The two records share their id and differ in flag and text, so the text that is read back
      // tells which one was kept.
      out.WriteWString(BLWString(solved ? u"first" : u"second"));
      out.WriteString(BLString());
      out.WriteString(BLString());
    }
  });
  EObjectiveList dup;
  ASSERT_TRUE(LoadOne(dup, twice));
  EXPECT_EQ(dup.GetCount(), 1);
  EXPECT_EQ(dup.Find("DUP")->text.ToNarrow(), BLString("first"));

  // A count the file cannot hold and a short record fail the read.
  const std::string big = Path("big.sav");
  // The file ends right after the count, so the number has to be checked against what the file can
  // hold rather than believed.
  WriteArchive(big, [](BLArchive& out) { out.WriteUInt32(100000); });
  EObjectiveList none;
  EXPECT_FALSE(LoadOne(none, big));
  EXPECT_EQ(none.GetCount(), 0);
  const std::string shortFile = Path("short.sav");
  WriteArchive(shortFile, [](BLArchive& out) {
    out.WriteUInt32(1);
    out.WriteString(BLString("CUT"));
    out.WriteBool(true);
    out.WriteString(BLString("CUT"));
    // Eight zero bytes stand where the wide text and two strings belong, too few for all three.
    // The list must stay empty afterwards, without a half-read objective.
    for (int i = 0; i < 8; ++i) out.WriteUInt8(0);
  });
  EXPECT_FALSE(LoadOne(none, shortFile));
  EXPECT_EQ(none.GetCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Named timers
// ---------------------------------------------------------------------------------------------

TEST_F(ObjectivesAndTimers, TimersFireByModeOverLongSteps) {
  // The last three fields are the state expected after all steps: the number of firings, the
  // elapsed seconds and whether the timer still runs.
  struct Case {
    int32_t mode;
    float seconds;
    int32_t stepMs;
    int steps;
    int fired;
    float elapsed;
    bool running;
  };
  // In the first row 3500 ms hold three periods of 1000 ms, and 3500 - 3 * 1000 leaves 500 ms, or
  // 0.5 s. In the third row the second step adds nothing, because the timer stopped in the first.
  const Case cases[] = {
      {0, 1.0f, 3500, 1, 3, 0.5f, true},   // repeating: once per whole period, keeps the rest
      {0, 0.0f, 50, 3, 3, 0.15f, true},    // duration 0: once per step (nothing to subtract)
      {1, 1.0f, 3500, 2, 1, 0.0f, false},  // one-shot: once, then stopped
      {1, 1.0f, 400, 2, 0, 0.8f, true},    // not yet due
      {2, 0.5f, 1000, 3, 0, 3.0f, true},   // any other mode never fires
      {-1, 0.0f, 10, 2, 0, 0.02f, true},
  };
  for (const Case& c : cases) {
    TimerMission mission;
    ENamedTimers& timers = mission.GetTimers();
    timers.Add("T", c.mode, c.seconds);
    // A timer that was just added stands still until it is restarted; without this line no row
    // would move.
    timers.Restart("T");
    for (int i = 0; i < c.steps; ++i) timers.Update(mission, c.stepMs);
    EXPECT_EQ(static_cast<int>(mission.fired.size()), c.fired) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(timers.GetElapsed("T"), c.elapsed) << "mode " << c.mode;
    EXPECT_EQ(timers.IsRunning("T"), c.running) << "mode " << c.mode;
  }
  // A timer that is not running, or paused, does not move.
  TimerMission mission;
  ENamedTimers& timers = mission.GetTimers();
  timers.Add("Stopped", 1, 0.1f);
  timers.Add("Paused", 1, 0.1f);
  timers.Restart("Paused");
  EXPECT_TRUE(timers.Pause("Paused"));
  // The step is five times the 100 ms duration, so either timer would fire if it moved at all.
  timers.Update(mission, 500);
  EXPECT_TRUE(mission.fired.empty());
  EXPECT_FLOAT_EQ(timers.GetElapsed("Paused"), 0.0f);
  EXPECT_TRUE(timers.Resume("paused"));
  timers.Update(mission, 500);
  EXPECT_EQ(mission.fired, std::vector<std::string>{"Paused@100"});
}

TEST_F(ObjectivesAndTimers, DurationsAreWholeMillisecondsAndAddTimeKeepsThemAtLeastZero) {
  // Seconds are cut down to milliseconds, not rounded: 0.0015 s is 1.5 ms and becomes 1. A
  // negative duration becomes 0.
  EXPECT_EQ(ENamedTimer("a", 1, 0.0015f).durationMs, 1);
  EXPECT_EQ(ENamedTimer("a", 1, 2.9999f).durationMs, 2999);
  EXPECT_EQ(ENamedTimer("a", 1, -4.0f).durationMs, 0);
  ENamedTimer timer("a", 0, 1.0f);
  // AddTime returns the new duration in seconds. Below, 1.5 s less 9 s would be -7.5 s and is held
  // at 0.
  EXPECT_FLOAT_EQ(timer.AddTime(0.5f), 1.5f);
  EXPECT_EQ(timer.durationMs, 1500);
  EXPECT_FLOAT_EQ(timer.AddTime(-9.0f), 0.0f);
  EXPECT_EQ(timer.durationMs, 0);
  TimerMission mission;
  ENamedTimers& timers = mission.GetTimers();
  // For an unknown name -1 is returned, which cannot be mistaken for a real duration because those
  // do not go below 0.
  EXPECT_FLOAT_EQ(timers.AddTime("none", 1.0f), -1.0f);
  EXPECT_FALSE(timers.Pause("none"));
  EXPECT_FALSE(timers.Resume("none"));
  EXPECT_FLOAT_EQ(timers.GetElapsed("none"), -1.0f);
  EXPECT_FALSE(timers.IsRunning("none"));
}

TEST_F(ObjectivesAndTimers, AddingReplacesOutsideAnUpdateAndWaitsInsideOne) {
  TimerMission mission;
  ENamedTimers& timers = mission.GetTimers();
  timers.Add("Hint", 1, 1.0f);
  timers.Restart("Hint");
  timers.Update(mission, 300);
  // The name differs only in case, so the running timer gives way to the new one: its 300 ms are
  // lost and the count stays at 1.
  timers.Add("hint", 1, 5.0f);
  EXPECT_FALSE(timers.IsRunning("Hint")) << "replaced by a stopped timer";
  EXPECT_FLOAT_EQ(timers.GetElapsed("Hint"), 0.0f);
  EXPECT_EQ(timers.GetCount(), 1);

  // From the hook: "Added" twice keeps the first; "Replaced" replaces a running timer only
  // after the update, and the timer being advanced may remove itself.
  timers.Add("Fire", 1, 0.1f);
  timers.Restart("Fire");
  timers.Add("Replaced", 0, 10.0f);
  timers.Restart("Replaced");
  // The 100 ms step makes "Fire" due, and its hook adds the three timers in the middle of the
  // update. Outside an update a later addition replaces the earlier one; among additions made
  // inside, the first wins.
  mission.addTwice = true;
  timers.Update(mission, 100);
  EXPECT_EQ(mission.fired, std::vector<std::string>{"Fire@100"});
  // Adding 0 seconds changes nothing and is used here, and again below, to read a duration.
  EXPECT_FLOAT_EQ(timers.AddTime("Added", 0.0f), 1.0f) << "the first addition stays";
  EXPECT_FALSE(timers.IsRunning("Replaced")) << "merged after the update in place of the running one";
  EXPECT_FLOAT_EQ(timers.AddTime("Replaced", 0.0f), 3.0f);

  timers.Add("Self", 0, 0.05f);
  timers.Restart("Self");
  mission.removeSelf = true;
  mission.fired.clear();
  // The step holds ten periods of 50 ms, so the timer would fire ten times if its removal at the
  // first firing did not end the loop.
  timers.Update(mission, 500);
  EXPECT_EQ(mission.fired, std::vector<std::string>{"Self@50"}) << "a removed repeating timer fires no more";
  EXPECT_FLOAT_EQ(timers.GetElapsed("Self"), -1.0f);

  // StopAll and RestartAll reach every timer.
  timers.RestartAll();
  EXPECT_TRUE(timers.IsRunning("Hint"));
  // "Added" had not been started before, so RestartAll also starts timers that were standing
  // still.
  EXPECT_TRUE(timers.IsRunning("Added"));
  timers.StopAll();
  EXPECT_FALSE(timers.IsRunning("Hint"));
  EXPECT_FALSE(timers.IsRunning("Replaced"));
  timers.Clear();
  EXPECT_EQ(timers.GetCount(), 0);
}

TEST_F(ObjectivesAndTimers, StoredTimersRoundTripAndDamagedOnesFailTheRead) {
  TimerMission mission;
  ENamedTimers& timers = mission.GetTimers();
  timers.Add("Repeat", 0, 1.25f);
  timers.Restart("Repeat");
  timers.Update(mission, 300);
  timers.Add("Paused", 1, 4.0f);
  timers.Restart("Paused");
  // The pause must be stored as well: after the load, a 100 ms step moves "Repeat" from 0.3 s to
  // 0.4 s and leaves "Paused" at 0.
  timers.Pause("Paused");
  const std::string file = Path("timers.sav");
  ASSERT_TRUE(SaveOne(timers, file));
  ENamedTimers read;
  ASSERT_TRUE(LoadOne(read, file));
  EXPECT_EQ(read.GetCount(), 2);
  EXPECT_TRUE(read.IsRunning("repeat"));
  EXPECT_FLOAT_EQ(read.GetElapsed("Repeat"), 0.3f);
  EXPECT_FLOAT_EQ(read.AddTime("Repeat", 0.0f), 1.25f);
  EXPECT_FALSE(read.Resume("none"));
  TimerMission other;
  read.Update(other, 100);
  EXPECT_FLOAT_EQ(read.GetElapsed("Paused"), 0.0f) << "still paused";
  EXPECT_FLOAT_EQ(read.GetElapsed("Repeat"), 0.4f);

  // In a typed archive the stored integers carry the long type tag (12).
  const std::string typed = Path("typed.sav");
  {
    BLArchive out;
    // The typed form is chosen before the file is opened for writing.
    out.SetTyped(true);
    ASSERT_TRUE(out.OpenWrite(typed.c_str(), nullptr, 0, BLFM_WRITE));
    ASSERT_TRUE(timers.SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  ENamedTimers typedRead;
  ASSERT_TRUE(LoadOne(typedRead, typed));
  EXPECT_FLOAT_EQ(typedRead.GetElapsed("Repeat"), 0.3f);
  const std::string bytes = testsupport::ReadBytes(typed);
  // The duration 1250 is 0x04E2, stored low byte first as e2 04 00 00 after the tag 0c 00 00 00.
  // The length 8 is given because the literal contains zero bytes and would otherwise end at the
  // first of them.
  EXPECT_NE(bytes.find(std::string("\x0c\x00\x00\x00\xe2\x04\x00\x00", 8)), std::string::npos)
      << "1250 ms with tag 12";

  // This writes one timer record field by field, in the order in which SerializeFrom reads it; the
  // duration goes in twice, as milliseconds and as seconds. A change to the stored form needs the
  // same change here.
  auto writeTimer = [](BLArchive& out, const char* name, int32_t ms, int32_t elapsed) {
    out.WriteString(BLString(name));
    out.WriteString(BLString(name));
    out.WriteLong(ms);
    out.WriteFloat(static_cast<float>(ms) / 1000.0f);
    out.WriteInt32(0);
    out.WriteBool(true);
    out.WriteLong(elapsed);
    out.WriteBool(false);
  };
  // One name twice: the first stays.
  const std::string twice = Path("twice.sav");
  WriteArchive(twice, [&](BLArchive& out) {
    out.WriteUInt32(2);
    writeTimer(out, "Dup", 1000, 100);
    // The elapsed times of 100 and 200 ms tell the two apart, so 0.1 s below means that the first
    // record was kept.
    writeTimer(out, "dup", 2000, 200);
  });
  ENamedTimers dup;
  ASSERT_TRUE(LoadOne(dup, twice));
  EXPECT_EQ(dup.GetCount(), 1);
  EXPECT_FLOAT_EQ(dup.GetElapsed("Dup"), 0.1f);
  // A negative duration would make a repeating timer count up forever: the read fails.
  const std::string negative = Path("negative.sav");
  WriteArchive(negative, [&](BLArchive& out) {
    out.WriteUInt32(1);
    // Taking a period of -1000 ms off the elapsed 5 ms would give 1005, then 2005, and the timer
    // would stay due for good.
    writeTimer(out, "Bad", -1000, 5);
  });
  ENamedTimers bad;
  EXPECT_FALSE(LoadOne(bad, negative));
  EXPECT_EQ(bad.GetCount(), 0);
  // The message names the damaged timer and must appear exactly once, which the recording console
  // makes countable.
  EXPECT_EQ(console.Count("?ENamedTimers::SerializeFrom: timer Bad is damaged"), 1);
  const std::string big = Path("big.sav");
  WriteArchive(big, [](BLArchive& out) { out.WriteUInt32(50000); });
  EXPECT_FALSE(LoadOne(bad, big));
}

// ---------------------------------------------------------------------------------------------
// Tuning reader
// ---------------------------------------------------------------------------------------------

TEST_F(ObjectivesAndTimers, TheTuningReaderReadsLeadingNumbersAndLowBytes) {
  const fs::path data = folder / "data";
  // The files lie in specs/missions below the mounted folder, while Open is given the bare file
  // name.
  testsupport::WriteBytes(data / "specs" / "missions" / "tuning.xml",
                          "<missioninfo><Count value=\"12ab\"/><Word value=\"ab\"/><Time value=\"2.5s\"/>"
                          "<Name value=\"A&#x141;&#x20AC;\" extra=\"&#x178;y\"/><NoValue other=\"1\"/></missioninfo>");
  testsupport::WriteBytes(data / "specs" / "missions" / "wrongroot.xml", "<other><Count value=\"1\"/></other>");
  FSDeviceBase base;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  EMissionInfo closed;
  EXPECT_EQ(closed.GetInt("Count"), 0);
  EXPECT_TRUE(closed.HasError()) << "not open";
  // This file is well-formed XML, but its root is "other" instead of "missioninfo", so it is
  // refused just like a missing file.
  EXPECT_FALSE(closed.Open("wrongroot.xml"));
  EXPECT_FALSE(closed.Open("missing.xml"));

  EMissionInfo info;
  ASSERT_TRUE(info.Open("tuning.xml"));
  EXPECT_EQ(info.GetInt("Count"), 12);
  EXPECT_FALSE(info.HasError());
  EXPECT_EQ(info.GetInt("Word"), 0);
  // The error flag describes the latest read: a good read clears it, as the "Name" read below does
  // after two failed ones. It therefore has to be checked before the next read.
  EXPECT_FALSE(info.HasError()) << "a value without a number is 0, not an error";
  EXPECT_FLOAT_EQ(info.GetFloat("Time"), 2.5f);
  EXPECT_EQ(info.GetInt("Missing"), 0);
  EXPECT_TRUE(info.HasError());
  // The element exists but has no "value" attribute. That is an error, unlike "Word", whose value
  // is there but holds no number.
  EXPECT_EQ(info.GetString("NoValue"), BLString());
  EXPECT_TRUE(info.HasError()) << "a key without its value";
  // Each character keeps its low byte: U+0141 gives 0x41, U+20AC gives 0xAC.
  EXPECT_EQ(info.GetString("Name"), BLString("AA\xAC"));
  EXPECT_FALSE(info.HasError());
  EXPECT_EQ(info.GetAttribute("Name", "extra"), BLString("xy")) << "U+0178 gives 0x78";
  // A refused second open must not disturb the document already loaded, so "Count" still reads 12
  // afterwards.
  EXPECT_FALSE(info.Open("tuning.xml")) << "a second open";
  EXPECT_EQ(info.GetInt("Count"), 12) << "the open document stays";
}

}  // namespace
