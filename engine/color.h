// Colours of the engine layer.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

// An RGBA colour of four bytes.
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr bool operator==(const Color& o) const = default;
};

// Opaque colours the editor's markers and lines are drawn in.
inline constexpr Color kWhite{255, 255, 255, 255};
inline constexpr Color kYellow{255, 255, 0, 255};
inline constexpr Color kGreen{0, 255, 0, 255};

// A colour channel as written (sRGB-encoded, 0..255) in linear light (0..1). Colours that
// settings, maps and materials give are sRGB; the renderer lights in linear light.
inline float SrgbToLinear(std::uint8_t channel) {
  const float c = static_cast<float>(channel) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Linear light (0..1) back to an sRGB-encoded value (0..1).
inline float LinearToSrgb(float linear) {
  if (!(linear > 0.0f)) return 0.0f;
  if (linear >= 1.0f) return 1.0f;
  return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

}  // namespace eng
