// 8-bit RGBA colour with its hexadecimal text form.
#pragma once

#include "baselib/blstring.h"

#include <cstdint>

class BLColor {
 public:
  // Stored in this order: R, G, B, A.
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;

  // White and opaque.
  constexpr BLColor() = default;
  // The low byte of each integer.
  constexpr BLColor(int red, int green, int blue, int alpha = 255)
      : r(static_cast<uint8_t>(red)), g(static_cast<uint8_t>(green)),
        b(static_cast<uint8_t>(blue)), a(static_cast<uint8_t>(alpha)) {}
  // Each component from 0..1 as floor(v * 255.999), held to 0..255.
  BLColor(float red, float green, float blue, float alpha = 1.0f);

  // Converts 0..1 to a byte: floor(v * 255.999), held to 0..255 (NaN gives 0).
  static uint8_t ByteFromFloat(float v);

  void SetR(int v) { r = static_cast<uint8_t>(v); }
  void SetG(int v) { g = static_cast<uint8_t>(v); }
  void SetB(int v) { b = static_cast<uint8_t>(v); }
  void SetA(int v) { a = static_cast<uint8_t>(v); }
  void SetRFloat(float v) { r = ByteFromFloat(v); }
  void SetGFloat(float v) { g = ByteFromFloat(v); }
  void SetBFloat(float v) { b = ByteFromFloat(v); }
  void SetAFloat(float v) { a = ByteFromFloat(v); }

  // The 32-bit value whose bytes from the lowest are R, G, B, A.
  void FromUInt32(uint32_t v);
  uint32_t ToUInt32() const;
  // A * 2^24 + R * 2^16 + G * 2^8 + B.
  void FromARGB(uint32_t v);
  uint32_t ToARGB() const;

  bool operator==(const BLColor& o) const = default;

  void Clear() { r = g = b = a = 0; }
  bool IsZero() const { return (r | g | b | a) == 0; }

  // Each byte = this * other / 255, rounded down.
  void Modulate(const BLColor& other);
  // Each byte += floor((other - this) * t + 0.5), held to 0..255.
  void Lerp(const BLColor& other, float t);
  // Each byte = floor(byte * f + 0.5), held to 0..255.
  void Scale(float f);
  // This colour with its alpha times `opacity` laid over `background`. Two fully
  // transparent colours give transparent black.
  BLColor Blend(const BLColor& background, float opacity) const;

  // "rrggbb" when opaque, else "rrggbb:aa" (lower-case hexadecimal).
  BLString ToString() const;
  // Reads "rgb:alpha" as two hexadecimal numbers; the RGB value defaults to white and the
  // alpha to 255, and a part that cannot be read keeps its default.
  void FromHexString(const char* text);
  void FromHexString(const char16_t* text);
};
