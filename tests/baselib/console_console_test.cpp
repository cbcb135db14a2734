/*
 * Checks what the console keeps, what it writes to the log, how its command history reorders and
 * copies, and how lines printed on worker threads reach it. Fixture tests print through `console`
 * and read back with Tail, Last or GetLines; a TempLog opened at the start of a test lets it
 * compare the log text too. The global print functions go to the console that BLSetConsole named
 * last, so tests that replace it save the old pointer and put it back. A worker's line waits until
 * the main thread prints or flushes, which is why the thread tests join before they check.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/ringbuffer.h"
#include "console_test_util.h"

namespace {

using ConsoleLines = ConsoleFixture;

TEST_F(ConsoleLines, KeepsTheLast500LinesOldestFirst) {
  for (int i = 0; i <= BLConsole::kLineCount; ++i) console.Printf("line %d", i);
  BLString* const* lines = console.GetLines();
  EXPECT_STREQ(lines[0]->GetText(), "line 1");
  EXPECT_STREQ(lines[BLConsole::kLineCount - 1]->GetText(), "line 500");
  EXPECT_STREQ(lines[250]->GetText(), "line 251");
  // The array itself never changes: the same pointer array serves the window.
  EXPECT_EQ(console.GetLinesForDisplay(), lines);
}

TEST_F(ConsoleLines, PrintfDropsOneTrailingLineFeedAndLogsPrintKeepsItAndDoesNotLog) {
  TempLog log("printf");
  // The text becomes "two\n\n" and loses one line feed, so "two\n" is stored. The empty text that
  // follows still takes up a line of its own.
  console.Printf("two%s", "\n\n");
  console.Printf("%s", "");
  console.Print("kept\n");
  console.LogPrintf("only in the log");
  EXPECT_EQ(console.Tail(3), (std::vector<std::string>{"two\n", "", "kept\n"}));
  // The log adds its own line feed: "two\n" gives an empty line after it.
  EXPECT_EQ(log.Read(), "two\n\n\nonly in the log\n");
}

TEST_F(ConsoleLines, TextsAreStoredAndLoggedWithTheirLevelCharacter) {
  TempLog log("levels");
  // The level character stays in the stored text. It is taken off by BLStripMessageLevel, not by
  // printing.
  console.Printf("?error");
  console.Printf("!warning");
  console.Printf("plain");
  EXPECT_EQ(console.Tail(3), (std::vector<std::string>{"?error", "!warning", "plain"}));
  EXPECT_EQ(log.Read(), "?error\n!warning\nplain\n");
}

TEST_F(ConsoleLines, FormattingCutsAt2048Characters) {
  const std::string longText(3000, 'x');
  console.Print("%s", longText.c_str());
  EXPECT_EQ(console.Last(), std::string(BLConsole::kLineBufferSize, 'x'));
}

TEST_F(ConsoleLines, RedrawFollowsEachPrintUnlessSuspended) {
  console.Print("a");
  console.Printf("b");
  EXPECT_EQ(console.redraws, 2);
  // Ten prints while suspended add no redraw, and lifting the suspension adds exactly one, so the
  // count goes from 2 to 3.
  console.SetRedrawSuspended(true);
  for (int i = 0; i < 10; ++i) console.Print("c");
  EXPECT_EQ(console.redraws, 2);
  console.SetRedrawSuspended(false);
  EXPECT_EQ(console.redraws, 3);
}

TEST_F(ConsoleLines, ClearEmptiesTheLinesButKeepsTheHistory) {
  console.Print("a");
  console.AddHistory(BLString("cmd"));
  console.Clear();
  for (int i = 0; i < BLConsole::kLineCount; ++i) EXPECT_TRUE(console.GetLines()[i]->IsEmpty());
  EXPECT_EQ(console.GetHistoryCount(), 1);
  EXPECT_STREQ(console.GetHistory()[0]->GetText(), "cmd");
}

TEST_F(ConsoleLines, DebugOperationsPrintOnlyWhileDebugIsOn) {
  TempLog log("debug");
  // The first half means nothing if an earlier test left s_debug on, so stop here in that case.
  ASSERT_FALSE(s_debug.GetBool());
  console.DebugPrint("a");
  console.DebugPrintf("b");
  console.DebugLogPrintf("c");
  BLConsoleDebugPrintf("d");
  EXPECT_TRUE(console.Last().empty());
  EXPECT_EQ(log.Read(), "");

  s_debug.SetBool(true);
  console.DebugPrint("a");
  console.DebugPrintf("b");
  console.DebugLogPrintf("c");
  OnEngineWarning("w");
  // s_debug is shared by the whole program. Left on, it would make the ASSERT_FALSE above fail on
  // the next run in the same process.
  s_debug.SetBool(false);
  EXPECT_EQ(console.Tail(3), (std::vector<std::string>{"a", "b", "?Vision warning: w"}));
  EXPECT_EQ(log.Read(), "b\nc\n?Vision warning: w\n");
}

TEST(ConsoleHistory, EqualEntryMovesToTheEndKeepingItsCase) {
  RecordingConsole console;
  console.AddHistory(BLString("Alpha"));
  console.AddHistory(BLString("beta"));
  console.AddHistory(BLString("gamma"));
  // The match ignores case, and the stored entry moves instead of the new text being added: Alpha,
  // beta, gamma becomes beta, gamma, Alpha.
  console.AddHistory(BLString("ALPHA"));
  ASSERT_EQ(console.GetHistoryCount(), 3);
  EXPECT_STREQ(console.GetHistory()[0]->GetText(), "beta");
  EXPECT_STREQ(console.GetHistory()[1]->GetText(), "gamma");
  EXPECT_STREQ(console.GetHistory()[2]->GetText(), "Alpha");
  // The newest entry again changes nothing.
  console.AddHistory(BLString("alpha"));
  EXPECT_EQ(console.GetHistoryCount(), 3);
  EXPECT_STREQ(console.GetHistory()[2]->GetText(), "Alpha");
}

TEST(ConsoleHistory, FullHistoryDropsTheOldest) {
  RecordingConsole console;
  for (int i = 0; i < BLConsole::kHistorySize; ++i) console.AddHistory(BLString::FromFormat("cmd %d", i));
  // The loop filled the history exactly with "cmd 0" and onwards, all different, so this entry
  // pushes out "cmd 0" and the count stays the same.
  console.AddHistory(BLString("new"));
  EXPECT_EQ(console.GetHistoryCount(), BLConsole::kHistorySize);
  EXPECT_STREQ(console.GetHistory()[0]->GetText(), "cmd 1");
  EXPECT_STREQ(console.GetHistory()[BLConsole::kHistorySize - 1]->GetText(), "new");
}

TEST(ConsoleCopy, CopiesLinesHistoryAndCursorThenRedraws) {
  RecordingConsole source;
  source.Print("one");
  source.Print("two");
  source.AddHistory(BLString("h1"));
  source.AddHistory(BLString("h2"));
  source.SetHistoryCursor(1);

  RecordingConsole target;
  // This entry must be gone after the copy: a count of 2 rather than 3 shows that the history is
  // replaced, not appended to.
  target.AddHistory(BLString("old"));
  target.CopyFrom(&source);
  EXPECT_EQ(target.Tail(2), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(target.GetHistoryCount(), 2);
  EXPECT_EQ(target.GetHistoryCursor(), 1);
  EXPECT_STREQ(target.GetHistory()[1]->GetText(), "h2");
  EXPECT_EQ(target.redraws, 1);

  // Neither a null source nor the console itself counts as a copy, so the redraw count stays at 1.
  target.CopyFrom(nullptr);
  target.CopyFrom(&target);
  EXPECT_EQ(target.redraws, 1);
}

TEST(GameConsole, StoresNothingAndPrintsOnlyToTheLog) {
  TempLog log("game");
  BLGameConsole console;
  console.Printf("to the log");
  console.Print("nowhere");
  console.SetInputLine(BLString("typed"));
  for (int i = 0; i < BLConsole::kLineCount; ++i) EXPECT_TRUE(console.GetLines()[i]->IsEmpty());
  EXPECT_TRUE(console.GetInputLine().IsEmpty());
  EXPECT_EQ(log.Read(), "to the log\n");
  EXPECT_EQ(console.GetReserved(), nullptr);
  EXPECT_FALSE(console.IsReservedA());
  EXPECT_FALSE(console.IsReservedB());
}

TEST_F(ConsoleLines, GlobalPrintFunctionsPrintTheirResultUnchanged) {
  TempLog log("global");
  BLConsolePrintf("%s", "100%");
  EXPECT_EQ(console.Last(), "100%");
  // The formatted result is itself full of conversions. If it were handed on as a format string,
  // "%n%s%d" would read arguments that do not exist.
  BLConsolePrintf("%s", "%n%s%d");
  EXPECT_EQ(console.Last(), "%n%s%d");
  BLConsolePrint("%d%%", 5);
  EXPECT_EQ(console.Last(), "5%");
  BLConsoleLogPrintf("%s", "log %s");
  EXPECT_EQ(log.Read(), "100%\n%n%s%d\nlog %s\n");
}

TEST_F(ConsoleLines, GlobalPrintFunctionsCutAt1023Characters) {
  const std::string longText(1500, 'y');
  // 1500 characters would fit the console's own limit of kLineBufferSize, so the cut at 1023
  // belongs to the global function.
  BLConsolePrint("%s", longText.c_str());
  EXPECT_EQ(console.Last(), std::string(1023, 'y'));
}

TEST(ConsoleGlobal, PrintingWithoutAConsoleDoesNothing) {
  BLConsole* previous = BLGetConsole();
  BLSetConsole(nullptr);
  BLConsolePrint("a");
  BLConsolePrintf("b");
  BLConsoleLogPrintf("c");
  EXPECT_EQ(OnEngineFatalError("x"), 0);
  // The command still counts as executed although its output has nowhere to go.
  EXPECT_TRUE(BLCommandRegistry::GetInstance()->Execute("echo quiet"));
  BLSetConsole(previous);
}

TEST(ConsoleGlobal, DeletingTheGlobalConsoleClearsThePointer) {
  BLConsole* previous = BLGetConsole();
  auto* console = new BLGameConsole();
  BLSetConsole(console);
  // The destructor must reset the global pointer, otherwise the print below would call into a
  // deleted object.
  delete console;
  EXPECT_EQ(BLGetConsole(), nullptr);
  BLConsolePrintf("after");
  BLSetConsole(previous);
}

TEST_F(ConsoleLines, RingBufferWarningsArePrintedAndLogged) {
  TempLog log("ring");
  BLRingBuffer<int> ring;
  ring.Push(1);
  ring.SetMaxSize(4);
  EXPECT_EQ(console.Last(), "!BLRingBuffer::SetMaxSize: Buffer not empty");
  EXPECT_EQ(log.Read(), "!BLRingBuffer::SetMaxSize: Buffer not empty\n");
}

struct LevelCase {
  const char* text;
  BLMessageLevel level;
  uint32_t color;
  const char* shown;
};

class MessageLevels : public ::testing::TestWithParam<LevelCase> {};

// Only the first character counts: "?failed" is an error shown as "failed", while "plain ?" stays
// Info and is shown whole. Info has the colour 0, and an empty text is Info too.
TEST_P(MessageLevels, FirstCharacterGivesLevelColourAndShownText) {
  const LevelCase& c = GetParam();
  EXPECT_EQ(BLGetMessageLevel(c.text), c.level);
  EXPECT_EQ(BLGetMessageLevelColor(c.level), c.color);
  EXPECT_STREQ(BLStripMessageLevel(c.text), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageLevels,
    ::testing::Values(LevelCase{"?failed", BLMessageLevel::Error, 0xFFFF0000u, "failed"},
                      LevelCase{"!careful", BLMessageLevel::Warning, 0xFFFFFF00u, "careful"},
                      LevelCase{">set x 1", BLMessageLevel::Command, 0xFF00FF80u, "set x 1"},
                      LevelCase{"&green", BLMessageLevel::Green, 0xFF00FF00u, "green"},
                      LevelCase{"|cyan", BLMessageLevel::Cyan, 0xFF00FFFFu, "cyan"},
                      LevelCase{"plain ?", BLMessageLevel::Info, 0u, "plain ?"},
                      LevelCase{"", BLMessageLevel::Info, 0u, ""}));

// Worker threads print while the main thread prints too: every line arrives whole, once, in the
// order its thread printed it, and only the main thread touches the console and the log. Under
// the sanitizers a shared buffer or an unguarded line array shows up as a torn or lost line.
TEST_F(ConsoleLines, PrintingFromWorkerThreadsLosesAndTearsNothing) {
  TempLog log("threads");
  constexpr int kWorkers = 4;
  constexpr int kLines = 300;
  std::atomic<int> started{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    // `w` is captured by value because the loop goes on changing it. `started` is captured by
    // reference, which holds because every thread is joined before the test ends.
    workers.emplace_back([w, &started] {
      ++started;
      for (int i = 0; i < kLines; ++i) BLConsolePrintf("worker %d line %d %s", w, i, "padding-padding-padding");
    });
  }
  for (int i = 0; i < kLines; ++i) {
    BLConsolePrintf("main line %d", i);
    if (i % 50 == 0) BLConsoleFlushPending();
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(started.load(), kWorkers);
  // After the joins no new line can arrive, so this flush brings out the rest. Without it, worker
  // lines queued after the main thread's last print would be missing from the total.
  BLConsoleFlushPending();

  std::istringstream text(log.Read());
  // A missing key starts at 0, which is also the first line number of each thread.
  std::map<int, int> next;  // per worker (-1: the main thread), the next line number expected
  int total = 0;
  for (std::string line; std::getline(text, line);) {
    int worker = -1;
    int number = -1;
    char padding[32] = {};
    // All three fields must be read for a worker line to count as whole. `%31s` leaves room for
    // the terminator in `padding`.
    if (std::sscanf(line.c_str(), "worker %d line %d %31s", &worker, &number, padding) == 3) {
      EXPECT_STREQ(padding, "padding-padding-padding") << line;
    } else if (std::sscanf(line.c_str(), "main line %d", &number) == 1) {
      worker = -1;
    } else {
      ADD_FAILURE() << "a torn line: " << line;
      continue;
    }
    EXPECT_EQ(number, next[worker]) << line;
    // Continue from the number actually seen, so that one lost line gives one failure and not one
    // for each line after it.
    next[worker] = number + 1;
    ++total;
  }
  // Five threads with 300 lines each make 1500. The order check cannot notice lines missing from
  // the end of a thread's output, but this sum does.
  EXPECT_EQ(total, (kWorkers + 1) * kLines);
  // The console holds the newest lines, all whole.
  for (const std::string& line : console.Tail(50)) EXPECT_TRUE(line.rfind("worker ", 0) == 0 || line.rfind("main line ", 0) == 0) << line;
}

// A line printed on a worker reaches the console no later than the main thread's next print.
TEST_F(ConsoleLines, WorkerLinesComeBeforeTheMainThreadsNextLine) {
  std::thread worker([] { BLConsolePrintf("from the worker"); });
  worker.join();
  // The worker has already finished, so the line is absent because it is queued, not because of
  // timing.
  EXPECT_NE(console.Last(), "from the worker");  // still waiting for the main thread
  BLConsolePrintf("from the main thread");
  EXPECT_EQ(console.Tail(2), (std::vector<std::string>{"from the worker", "from the main thread"}));
}

}  // namespace
