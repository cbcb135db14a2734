// A console for tests that keeps its lines so a test can see what was printed. It has no window:
// the input line is always empty and scrolling does nothing.
#pragma once

#include <string>
#include <vector>

#include "baselib/console.h"

namespace testsupport {

class RecordingConsole : public BLConsole {
 public:
  void Redraw() override {}
  void SetInputLine(const BLString&) override {}
  BLString GetInputLine() override { return BLString(); }
  void ScrollUp(int) override {}
  void ScrollDown(int) override {}
  void InputHook(int) override {}
  void Activate() override {}

  // The stored lines that are not empty, oldest first.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    BLString* const* lines = GetLines();
    for (int i = 0; i < kLineCount; ++i) {
      if (!lines[i]->IsEmpty()) out.emplace_back(lines[i]->GetText());
    }
    return out;
  }
  // True when a stored line contains the text.
  bool Printed(const std::string& text) { return Count(text) > 0; }
  // The number of stored lines that contain the text.
  int Count(const std::string& text) {
    int count = 0;
    for (const std::string& line : Lines()) {
      if (line.find(text) != std::string::npos) ++count;
    }
    return count;
  }
  bool PrintedAnything() { return !Lines().empty(); }
};

}  // namespace testsupport
