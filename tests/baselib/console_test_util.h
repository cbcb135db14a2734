// Helpers of the console tests: a console that keeps its lines and counts redraws, installed
// as the global console for the life of a fixture, and a temporary log file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/log.h"

// A console with a window stand-in: it stores lines like any console and counts redraws.
class RecordingConsole : public BLConsole {
 public:
  void Redraw() override { ++redraws; }
  void SetInputLine(const BLString& text) override { input = text; }
  BLString GetInputLine() override { return input; }
  void ScrollUp(int /*n*/) override {}
  void ScrollDown(int /*n*/) override {}
  void InputHook(int /*value*/) override {}
  void Activate() override {}

  // The newest line.
  std::string Last() { return GetLines()[kLineCount - 1]->GetText(); }
  // The newest `count` lines, oldest first.
  std::vector<std::string> Tail(int count) {
    std::vector<std::string> out;
    for (int i = kLineCount - count; i < kLineCount; ++i) out.emplace_back(GetLines()[i]->GetText());
    return out;
  }

  int redraws = 0;
  BLString input;
};

// Makes a RecordingConsole the global console and puts the old one back afterwards.
class ConsoleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = BLGetConsole();
    BLSetConsole(&console);
  }
  void TearDown() override { BLSetConsole(mPrevious); }

  RecordingConsole console;

 private:
  BLConsole* mPrevious = nullptr;
};

// Points fs_logfile at a fresh file of the test's own for its lifetime.
class TempLog {
 public:
  explicit TempLog(const char* tag) {
    path = ::testing::TempDir() + "zun_console_" + tag + "_" + std::to_string(getpid()) + ".log";
    std::remove(path.c_str());
    fs_logfile.SetString(BLString(path.c_str()));
  }
  ~TempLog() {
    fs_logfile.SetString(BLString(""));
    BLLog::DestroyInstance();
    std::remove(path.c_str());
  }
  TempLog(const TempLog&) = delete;
  TempLog& operator=(const TempLog&) = delete;

  std::string Read() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string path;
};
