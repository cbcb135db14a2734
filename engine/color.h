// Colours of the engine layer.
#pragma once

#include <cstdint>

namespace eng {

// An RGBA colour of four bytes.
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr bool operator==(const Color& o) const = default;
};

}  // namespace eng
