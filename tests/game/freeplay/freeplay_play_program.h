// The program itself, headless with one tick a frame, playing a freeplay script of
// tests/freeplay/play/ through ZUN_PLAY_SCRIPT: shared by the freeplay program tests. The
// including test program defines ZUN_BINARY and ZUN_FREEPLAY_PLAY_DIR.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct FspRun {
  int code = -1;
  std::vector<std::string> play;
  std::vector<std::string> errors;
};

// A spawn point whose place is taken reports it and tries again an interval later: the town's
// wanderers stand on a spawn point now and then, which is the game working, not a fault of the
// play ("?SpawnPoint "NAME" is blocked." and "?SpawnPoint "NAME": Assigned path "PATH" is
// blocked.").
inline bool FspIsBlockedSpawnReport(const std::string& line) {
  const std::string tail = " is blocked.";
  return line.rfind("?SpawnPoint \"", 0) == 0 && line.size() > tail.size() &&
         line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

// How long a play's program is waited for. A play ends by itself, at the latest at its frame limit
// (ZUN_MAX_FRAMES below); the wait only guards against a program that hangs, so it is long enough
// for a whole play of the sanitizer build on a machine busy twice over (a play takes about a
// CPU-minute there, a frame-limited one several).
inline constexpr std::chrono::seconds kFspPlayDeadline = 15 * child::kDeadline;

// The program's play of the script file with the home: its exit code, the player's lines and the
// console's error lines. A play longer than ten game minutes passes its own frame limit.
inline FspRun FspPlayIn(const apptest::TempHome& home, const std::string& path, std::chrono::seconds deadline = kFspPlayDeadline,
                        int maxFrames = 12000) {
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(maxFrames));
  env.push_back("ZUN_PLAY_SCRIPT=" + path);
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  FspRun run;
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(deadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  for (const std::string& line : home.ReadLog("zun")) {
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("[", 0) == 0) run.play.push_back(line);
    if (line.rfind("?", 0) == 0 && !FspIsBlockedSpawnReport(line)) run.errors.push_back(line);
  }
  return run;
}

// The program's play on the default map with the script of the play folder.
inline FspRun FspPlay(const std::string& script, std::chrono::seconds deadline = kFspPlayDeadline, int maxFrames = 12000) {
  apptest::TempHome home;
  return FspPlayIn(home, std::string(ZUN_FREEPLAY_PLAY_DIR) + "/" + script, deadline, maxFrames);
}

// A text of a script shape and what replaces its first occurrence.
struct FspShapeFill {
  std::string text;
  std::string by;
};

// The script shape of the play folder with each fill's text replaced (its first occurrence) and
// then every "KIND" by the kind, written into the home as a play file: its path, empty when the
// shape lacks `mark` (a line that names the kind) or a fill's text, or the file could not be
// written.
inline std::string FspWriteShape(const apptest::TempHome& home, const std::string& shapeFile, const std::string& mark,
                                 const std::string& kind, const std::vector<FspShapeFill>& fills = {}) {
  std::ifstream file(std::string(ZUN_FREEPLAY_PLAY_DIR) + "/" + shapeFile);
  std::stringstream shape;
  shape << file.rdbuf();
  std::string script = shape.str();
  if (script.find(mark) == std::string::npos) return "";
  for (const FspShapeFill& fill : fills) {
    const size_t at = script.find(fill.text);
    if (at == std::string::npos) return "";
    script.replace(at, fill.text.size(), fill.by);
  }
  for (size_t at = script.find("KIND"); at != std::string::npos; at = script.find("KIND", at + kind.size()))
    script.replace(at, 4, kind);
  const std::filesystem::path path = home.Root() / "shape.play";
  std::ofstream out(path);
  out << script;
  return out.good() ? path.string() : "";
}

}  // namespace
