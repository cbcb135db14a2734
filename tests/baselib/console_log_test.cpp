/*
 * Checks the text that reaches the log file through the console, through BLLog directly and
 * through error reports. Most tests hold a TempLog, which points fs_logfile at a file of their own
 * and resets both the name and the log instance at the end. BLLog is a shared instance, so
 * destroying it stands for the end of a program run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/error.h"
#include "baselib/log.h"
#include "console_test_util.h"

namespace {

// True for anything stat can reach, directories included.
bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

TEST(Log, WritesEveryLineInOrderWithItsLevelCharacter) {
  TempLog log("order");
  BLGameConsole console;
  console.Printf("Init Filesystem...");
  console.Printf("?Could not open %s", "a.xml");
  console.LogPrintf("!only logged");
  // Direct writes and console output share one file, so their lines must interleave in call order.
  BLLog::Instance()->Write("&%d|%s", 7, "direct");
  console.Printf("|last");
  EXPECT_EQ(log.Read(), "Init Filesystem...\n?Could not open a.xml\n!only logged\n&7|direct\n|last\n");
}

TEST(Log, CutsLongMessagesTo1023Characters) {
  TempLog log("long");
  const std::string longText(2000, 'z');
  BLLog::Instance()->Write("%s", longText.c_str());
  BLGameConsole console;
  console.Printf("%s", longText.c_str());
  // The line end is added after the cut, so each entry takes 1023 characters plus one for the
  // newline.
  const std::string cut(BLLog::kMaxLine, 'z');
  EXPECT_EQ(log.Read(), cut + "\n" + cut + "\n");
}

// A name from a damaged file may hold line ends, escapes and other control bytes: each entry
// stays one line, the bytes written as \xNN; tabs and printable text stay as they are.
TEST(Log, ControlCharactersOfFileTextsAreEscaped) {
  TempLog log("control");
  BLGameConsole console;
  console.Printf("?Map holds %s", "fake\nline\r\x1b[31m\x7f");
  BLLog::Instance()->Write("tab\there \\ back");
  EXPECT_EQ(log.Read(), "?Map holds fake\\x0Aline\\x0D\\x1B[31m\\x7F\ntab\there \\ back\n");
}

TEST(Log, WritesNothingWhileTheFileNameIsEmpty) {
  // Drops any instance left by an earlier test, so that this one starts with no file name.
  BLLog::DestroyInstance();
  ASSERT_TRUE(fs_logfile.GetWString().IsEmpty());
  const std::string path = ::testing::TempDir() + "zun_console_unnamed.log";
  {
    std::ofstream keep(path);
    keep << "kept\n";
  }
  BLLog::Instance()->Write("lost");
  BLGameConsole console;
  console.Printf("lost too");
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "kept");
  std::remove(path.c_str());
}

TEST(Log, EveryRunStartsANewFile) {
  TempLog log("runs");
  {
    std::ofstream previous(log.path);
    previous << "line of the previous run\n";
  }
  // Ends the run that the log belongs to. The next Write opens the file afresh and discards the
  // older line.
  BLLog::DestroyInstance();
  BLLog::Instance()->Write("first of this run");
  EXPECT_EQ(log.Read(), "first of this run\n");
}

TEST(Log, FollowsAChangeOfTheFileName) {
  TempLog first("first");
  BLLog::Instance()->Write("one");
  const std::string second = ::testing::TempDir() + "zun_console_second.log";
  std::remove(second.c_str());
  fs_logfile.SetString(BLString(second.c_str()));
  BLLog::Instance()->Write("two");
  // Going back to a file already used in this run must append: "one" has to survive in front of
  // "three".
  fs_logfile.SetString(BLString(first.path.c_str()));
  BLLog::Instance()->Write("three");
  EXPECT_EQ(first.Read(), "one\nthree\n");
  std::ifstream in(second);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "two");
  std::remove(second.c_str());
}

TEST(Log, UnwritableFileLosesTheLineQuietly) {
  TempLog log("unwritable");
  fs_logfile.SetString(BLString((::testing::TempDir() + "no/such/folder/x.log").c_str()));
  BLLog::Instance()->Write("lost");
  // The parent folders do not exist, so opening fails; Write must neither create them nor raise an
  // error.
  EXPECT_FALSE(Exists(::testing::TempDir() + "no/such/folder/x.log"));
}

TEST(Log, ErrorReportsGoToTheLog) {
  TempLog log("error");
  // Nothing is written by hand here; constructing the BLError is enough to produce the line.
  BLLog::Instance();
  { BLError error("Out of memory", 1, "ge_baselib/list", 191); }
  EXPECT_EQ(log.Read(), "*** EXCEPTION 1 at ge_baselib/list (191): Out of memory\n");
}

}  // namespace
