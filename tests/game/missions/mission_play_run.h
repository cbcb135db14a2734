// A campaign mission's headless play run as a player starts it: the program on the default map
// with a play script, in a home of its own; its exit code, its transcript and its whole log.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace missionplay {

struct Run {
  int code = -1;
  std::vector<std::string> lines;  // the transcript: "[mm:ss.s] ...", "PLAY ..." and "?Play ..."
  std::vector<std::string> log;
};

// A mission's play runs some thousand frames; on a busy machine that takes longer than a plain
// start, and a long play (a lost mission's quarter of an hour) longer again: the wait, a guard
// against a program that hangs, grows with the frames the play may run.
constexpr std::chrono::seconds kDeadline = 2 * child::kDeadline;
inline std::chrono::seconds PlayDeadline(int maxFrames) { return kDeadline + std::chrono::seconds(maxFrames / 100); }

inline Run RunPlay(const std::string& script, int maxFrames = 4000) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(maxFrames));
  env.push_back("ZUN_PLAY_SCRIPT=" + script);
  Run run;
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(PlayDeadline(maxFrames), status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  static const std::regex transcriptLine(R"(^\[\d\d:\d\d\.\d\] .*|^PLAY .*|^\?Play .*)");
  run.log = home.ReadLog("zun");
  for (const std::string& line : run.log)
    if (std::regex_match(line, transcriptLine)) run.lines.push_back(line);
  return run;
}

// The play `script` with `steps` (a save and a load, say) put in after its line `marker`, run
// from a copy in a folder of its own. A script without the marker fails the test and the run.
inline Run RunPlayWithStepsAfter(const std::string& script, const std::string& marker, const std::string& steps,
                                 int maxFrames) {
  std::ifstream file(script);
  std::stringstream text;
  text << file.rdbuf();
  std::string changed = text.str();
  const size_t at = changed.find(marker);
  if (at == std::string::npos) {
    ADD_FAILURE() << script << " has no line \"" << marker << "\"";
    return {};
  }
  changed.insert(at + marker.size(), steps);
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-mission-play");
  if (folder.empty()) {
    ADD_FAILURE() << "no folder for the changed play";
    return {};
  }
  std::ofstream(folder / "changed.play") << changed;
  Run run = RunPlay((folder / "changed.play").string(), maxFrames);
  testsupport::RemoveTree(folder);
  return run;
}

// The transcript's events without their clock.
inline std::vector<std::string> Events(const Run& run) {
  std::vector<std::string> events;
  for (const std::string& line : run.lines)
    if (line.size() > 10 && line[0] == '[') events.push_back(line.substr(10));
  return events;
}

// Whether every one of `expected` is among the events, each first seen after the one before it.
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& events,
                                          std::initializer_list<const char*> expected) {
  size_t last = 0;
  const char* previous = nullptr;
  for (const char* event : expected) {
    const auto found = std::find(events.begin(), events.end(), event);
    if (found == events.end()) return ::testing::AssertionFailure() << "no \"" << event << "\"";
    const auto at = static_cast<size_t>(found - events.begin());
    if (previous != nullptr && at < last)
      return ::testing::AssertionFailure() << "\"" << event << "\" comes before \"" << previous << "\"";
    last = at;
    previous = event;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace missionplay
