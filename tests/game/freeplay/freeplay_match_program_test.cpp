// The program itself, headless: a host and a client on loopback addresses of their own play one
// multiplayer endless freeplay game on the demo map (tests/freeplay/play/mp_host.play and
// mp_client.play). The host triggers the failure of a crossing's traffic lights and its engineers
// repair it; the client's transcript shows the event's entry under the host's number, its result,
// the host's score and the host's money, and the client's scheduler never triggers a kind. Both
// plays end passed.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_match_programs.h"

namespace {

// The transcript's lines after their time stamps ("[02:14.5] solved KIND nr 1 points 1" gives
// "solved KIND nr 1 points 1").
std::vector<std::string> TranscriptLines(const std::vector<std::string>& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log) {
    const size_t open = line.find('[');
    const size_t close = line.find("] ", open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string stamp = line.substr(open + 1, close - open - 1);
    if (stamp.size() < 7 || stamp[2] != ':' || stamp[5] != '.') continue;
    lines.push_back(line.substr(close + 2));
  }
  return lines;
}

// The words of the last transcript line starting with `verb` and a space; empty without one.
std::vector<std::string> LastWords(const std::vector<std::string>& transcript, const std::string& verb) {
  std::vector<std::string> words;
  for (const std::string& line : transcript) {
    if (line.rfind(verb + " ", 0) != 0) continue;
    words.clear();
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
  }
  return words;
}

TEST(FreeplayMatchProgram, AClientShowsTheHostsEventItsResultScoreAndMoneyAndRunsNoScheduler) {
  fpmatch::MatchHost matchHost;
  std::string failure;
  ASSERT_TRUE(fpmatch::StartHost(child::GameProgram(ZUN_BINARY), matchHost, failure)) << failure;
  apptest::TempHome clientHome;
  ASSERT_TRUE(clientHome.IsValid());
  std::vector<std::string> env = fpmatch::ClientEnvironment(clientHome, "mp_client.play", matchHost.port);
  env.push_back("ZUN_HEADLESS=1");
  child::Process clientProcess(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  ASSERT_TRUE(clientProcess.IsStarted());
  // The host's play ends first (the client's waits for it to leave).
  const auto end = std::chrono::steady_clock::now() + 10 * child::kDeadline;
  const fpmatch::Program hostRun = fpmatch::Finish(matchHost.process, matchHost.home, end);
  const fpmatch::Program clientRun = fpmatch::Finish(clientProcess, clientHome, end);
  ASSERT_TRUE(hostRun.exited) << "the host's play" << fpmatch::LogTail(hostRun.log);
  ASSERT_TRUE(clientRun.exited) << "the client's play" << fpmatch::LogTail(clientRun.log);
  EXPECT_EQ(hostRun.code, 0) << fpmatch::LogTail(hostRun.log);
  EXPECT_EQ(clientRun.code, 0) << fpmatch::LogTail(clientRun.log);
  EXPECT_TRUE(fpmatch::LogHas(hostRun.log, "PLAY PASSED"));
  EXPECT_TRUE(fpmatch::LogHas(clientRun.log, "PLAY PASSED"));
  const std::vector<std::string> host = TranscriptLines(hostRun.log);
  const std::vector<std::string> client = TranscriptLines(clientRun.log);

  // The host's event: started, solved with its point, by the host's number.
  const std::vector<std::string> started = LastWords(host, "started");
  ASSERT_EQ(started.size(), 4u) << "the host started no event";
  EXPECT_EQ(started[1], "EFPEventTrafficLightFailure");
  const std::string number = started[3];
  EXPECT_EQ(LastWords(host, "solved"),
            (std::vector<std::string>{"solved", "EFPEventTrafficLightFailure", "nr", number, "points", "1"}));

  // The client shows the entry by the event's text under the host's number, then its result,
  // the score before it and the money the host has left after its order.
  const std::vector<std::string> shown = LastWords(client, "started");
  ASSERT_EQ(shown.size(), 4u) << "the client showed no event";
  EXPECT_EQ(shown[1].rfind("ID_", 0), 0u) << shown[1] << ": the host's text id, not a kind of the client's own";
  EXPECT_EQ(shown[3], number);
  EXPECT_EQ(LastWords(client, "solved"),
            (std::vector<std::string>{"solved", "EFPEventTrafficLightFailure", "nr", number, "points", "1"}));
  EXPECT_EQ(LastWords(client, "score"), (std::vector<std::string>{"score", "101", "points", "1"}));
  const std::vector<std::string> hostReport = LastWords(host, "freeplay");
  ASSERT_GE(hostReport.size(), 6u) << "the host's report";
  EXPECT_EQ(hostReport[3], "101");
  const std::vector<std::string> money = LastWords(client, "money");
  ASSERT_EQ(money.size(), 2u) << "the client never heard of the money";
  EXPECT_EQ(money[1], hostReport[5]) << "the host's money after its order";
  EXPECT_NE(money[1], "100000");
  const std::vector<std::string> clientReport = LastWords(client, "freeplay");
  ASSERT_GE(clientReport.size(), 6u) << "the client's report";
  EXPECT_EQ(clientReport[3], "101");
  EXPECT_EQ(clientReport[5], hostReport[5]);

  // Only the host's scheduler triggered the kind (both write the trigger log); the client never
  // started a kind of its own.
  EXPECT_TRUE(fpmatch::LogHas(hostRun.log, "Event: EFPEventTrafficLightFailure triggered"));
  EXPECT_FALSE(fpmatch::LogHas(clientRun.log, "Event: ")) << fpmatch::LogTail(clientRun.log);
  for (const std::string& line : client) EXPECT_NE(line.rfind("started EFP", 0), 0u) << line;
}

}  // namespace
