// The program itself, headless with one tick a frame, plays the freeplay start-up scripts of
// tests/freeplay/play/ through ZUN_PLAY_SCRIPT: an endless game on the demo map with the draws
// off starts at 06:00 and keeps its points and budget over ten game minutes, twice with one
// transcript and without a "?" line; "trigger" of a kind that cannot start fails and names it,
// at once and after "within"; past noon the budget rises by the day's earnings once, with the
// earnings line in the transcript.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

TEST(FreeplayStartupProgram, AnEndlessGameOnTheDemoMapKeepsItsStartValuesTwice) {
  const FspRun first = FspPlay("startup.play");
  EXPECT_EQ(first.code, 0) << ::testing::PrintToString(first.play) << ::testing::PrintToString(first.errors);
  ASSERT_FALSE(first.play.empty());
  EXPECT_EQ(first.play.back(), "PLAY PASSED");
  EXPECT_TRUE(first.errors.empty()) << ::testing::PrintToString(first.errors);
  const FspRun second = FspPlay("startup.play");
  EXPECT_EQ(second.play, first.play);
}

TEST(FreeplayStartupProgram, TriggeringAKindThatCannotStartFailsNamingIt) {
  for (const char* script : {"trigger_pending.play", "trigger_pending_within.play"}) {
    SCOPED_TRACE(script);
    const FspRun run = FspPlay(script);
    EXPECT_EQ(run.code, 1);
    ASSERT_FALSE(run.play.empty());
    EXPECT_EQ(run.play.back().rfind("PLAY FAILED", 0), 0u) << run.play.back();
    EXPECT_NE(run.play.back().find("EFPCaveIceSkater"), std::string::npos) << run.play.back();
  }
}

TEST(FreeplayStartupProgram, AUnitOrderedByNameIsPaidFromTheBudget) {
  const FspRun run = FspPlay("order_unit.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

TEST(FreeplayStartupProgram, NoonPaysTheDaysEarningsOnce) {
  const FspRun run = FspPlay("noon.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
  // One earnings line, with the amount and the text the earnings window shows.
  std::vector<std::string> earnings;
  for (const std::string& line : run.play) {
    if (line.find("] earnings ") != std::string::npos) earnings.push_back(line);
  }
  ASSERT_EQ(earnings.size(), 1u) << ::testing::PrintToString(run.play);
  EXPECT_NE(earnings[0].find("] earnings 12000 "), std::string::npos) << earnings[0];
  EXPECT_NE(earnings[0].find("12000", earnings[0].find("] earnings 12000 ") + 17), std::string::npos)
      << "the shown text names the amount: " << earnings[0];
}

// The campaign's first quest on the demo map (quest.play): the budget's message comes once, the
// quest box buys the truck and the masks, the quest is solved with its message, without a "?"
// line.
TEST(FreeplayStartupProgram, TheFirstQuestIsBoughtThroughTheQuestBoxAndSolved) {
  const FspRun run = FspPlay("quest.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
  int budget = 0;
  for (const std::string& line : run.play) budget += line.find("] message ID_QUEST_LADDER_BUDGET") != std::string::npos ? 1 : 0;
  EXPECT_EQ(budget, 1) << ::testing::PrintToString(run.play);
}

}  // namespace

// A game saved and loaded after two game minutes plays on to the transcript of the same game
// played without the save for ten game minutes (clock, score, money, weather state and the events
// the scheduler draws: a load once reseeded its draws, and another kind started at minute seven).
TEST(FreeplayStartupProgram, AGameSavedAndLoadedPlaysOnAsWithoutTheSave) {
  const FspRun plain = FspPlay("saveload_plain.play");
  ASSERT_EQ(plain.code, 0) << ::testing::PrintToString(plain.play) << ::testing::PrintToString(plain.errors);
  // The scheduler draws in these minutes: a transcript without an event compares no draws.
  int started = 0;
  for (const std::string& line : plain.play) started += line.find("] started ") != std::string::npos ? 1 : 0;
  EXPECT_GE(started, 1) << ::testing::PrintToString(plain.play);
  const FspRun saved = FspPlay("saveload.play");
  EXPECT_EQ(saved.code, 0) << ::testing::PrintToString(saved.play) << ::testing::PrintToString(saved.errors);
  EXPECT_TRUE(saved.errors.empty()) << ::testing::PrintToString(saved.errors);
  EXPECT_EQ(saved.play, plain.play);
}
