// Pieces that the text manager's files share: whole-pixel snapping and the markup characters.
#pragma once

#include <cmath>

namespace textdetail {

inline constexpr char16_t kSection = u'\u00a7';
inline constexpr char16_t kEscape = u'\u001b';
inline constexpr char16_t kEndEscape = u'\u001c';

// Whole pixels: the floor of the value + 0.5.
inline float Snap(float v) { return std::floor(v + 0.5f); }

}  // namespace textdetail
