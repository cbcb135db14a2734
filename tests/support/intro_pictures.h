// What the windowed tests of the start-up read: how many log lines hold a text, and how much of
// a window's picture shows the intro videos' colour bars (tools/videogen's test pattern).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

inline int CountLinesWith(const std::vector<std::string>& log, const std::string& text) {
  int count = 0;
  for (const std::string& line : log)
    if (line.find(text) != std::string::npos) ++count;
  return count;
}

// Pixels of the test pattern's yellow and cyan bars in an RGB picture (the fewer of the two).
inline int VideoBarPixels(const std::vector<std::uint8_t>& rgb) {
  int yellow = 0, cyan = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
    if (r > 190 && g > 190 && b < 70) ++yellow;
    if (r < 70 && g > 190 && b > 190) ++cyan;
  }
  return std::min(yellow, cyan);
}

}  // namespace testsupport
