/*
 * Converts a colour between four bytes, floats, packed 32-bit words and hexadecimal text, and
 * mixes colours with each other. Float results go through ClampToByte, so out-of-range values
 * saturate, while integer and text input keeps only its low bits. Both text overloads share one
 * template parser, which fills defaults first and lets the scanner overwrite what it can read. The
 * mixing methods change the colour in place, except Blend, which returns a new one.
 */
#include "baselib/color.h"

#include <cmath>
#include <cstdio>

namespace {

// Callers floor first; the range tests come before the cast because converting an out-of-range
// double to a byte is undefined.
uint8_t ClampToByte(double v) {
  if (!(v > 0.0)) return 0;  // also NaN
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(v);
}

bool IsSpace(uint32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexDigit(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Reads one hexadecimal number the way "%x" does: leading white space, an optional sign,
// an optional 0x prefix, then digits; the value wraps to 32 bits. Returns false (and leaves
// `pos` alone) when no digit follows.
template <typename Char>
bool ScanHex(const Char* text, size_t& pos, uint32_t& out) {
  size_t i = pos;
  while (IsSpace(static_cast<uint32_t>(text[i]))) ++i;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  // The prefix is skipped only when a digit follows it: "0xg" reads as 0 and stops at the "x". The
  // tests run left to right, so nothing past the terminator is read.
  if (text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      HexDigit(static_cast<uint32_t>(text[i + 2])) >= 0) {
    i += 2;
  }
  if (HexDigit(static_cast<uint32_t>(text[i])) < 0) return false;
  uint32_t value = 0;
  for (int d; (d = HexDigit(static_cast<uint32_t>(text[i]))) >= 0; ++i) {
    // Older digits shift out at the top: "123456789" gives 0x23456789.
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  out = negative ? 0u - value : value;
  pos = i;
  return true;
}

template <typename Char>
void ParseColor(BLColor& c, const Char* text) {
  uint32_t rgb = 0xFFFFFFu;
  uint32_t alpha = 255;
  if (text) {
    size_t pos = 0;
    // "ff8000:80" gives 255, 128, 0 with alpha 128. If the first number fails, the alpha is not
    // looked at, so ":80" stays opaque white.
    if (ScanHex(text, pos, rgb) && text[pos] == ':') {
      ++pos;
      ScanHex(text, pos, alpha);
    }
  }
  c.r = static_cast<uint8_t>(rgb >> 16);
  c.g = static_cast<uint8_t>(rgb >> 8);
  c.b = static_cast<uint8_t>(rgb);
  c.a = static_cast<uint8_t>(alpha);
}

}  // namespace

BLColor::BLColor(float red, float green, float blue, float alpha)
    : r(ByteFromFloat(red)), g(ByteFromFloat(green)), b(ByteFromFloat(blue)),
      a(ByteFromFloat(alpha)) {}

// The factor just below 256 gives the 256 bytes nearly equal shares of 0..1, and 1.0 still lands
// on 255; 0.5 gives 127.
uint8_t BLColor::ByteFromFloat(float v) {
  return ClampToByte(std::floor(static_cast<double>(v * 255.999f)));
}

void BLColor::FromUInt32(uint32_t v) {
  r = static_cast<uint8_t>(v);
  g = static_cast<uint8_t>(v >> 8);
  b = static_cast<uint8_t>(v >> 16);
  a = static_cast<uint8_t>(v >> 24);
}

uint32_t BLColor::ToUInt32() const {
  // Each byte is widened before shifting; otherwise it would promote to a signed int and a large
  // alpha would reach the sign bit.
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(a) << 24;
}

void BLColor::FromARGB(uint32_t v) {
  a = static_cast<uint8_t>(v >> 24);
  r = static_cast<uint8_t>(v >> 16);
  g = static_cast<uint8_t>(v >> 8);
  b = static_cast<uint8_t>(v);
}

uint32_t BLColor::ToARGB() const {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

void BLColor::Modulate(const BLColor& o) {
  // 255 leaves the other factor unchanged; 128 with 128 gives 16384 / 255 = 64.
  r = static_cast<uint8_t>(r * o.r / 255);
  g = static_cast<uint8_t>(g * o.g / 255);
  b = static_cast<uint8_t>(b * o.b / 255);
  a = static_cast<uint8_t>(a * o.a / 255);
}

void BLColor::Lerp(const BLColor& o, float t) {
  // Floor sends halves upward in both directions: 10 to 21 and 21 to 10 at t = 0.5 both give 16.
  auto step = [t](uint8_t from, uint8_t to) {
    const float delta = static_cast<float>(to - from) * t + 0.5f;
    return ClampToByte(from + std::floor(static_cast<double>(delta)));
  };
  r = step(r, o.r);
  g = step(g, o.g);
  b = step(b, o.b);
  a = step(a, o.a);
}

void BLColor::Scale(float f) {
  auto scale = [f](uint8_t v) {
    return ClampToByte(std::floor(static_cast<double>(static_cast<float>(v) * f + 0.5f)));
  };
  r = scale(r);
  g = scale(g);
  b = scale(b);
  a = scale(a);
}

BLColor BLColor::Blend(const BLColor& bg, float opacity) const {
  const float ab = bg.a / 255.0f;
  const float as = a / 255.0f * opacity;
  const float alpha = 1.0f - (1.0f - ab) * (1.0f - as);
  // Nothing covers anything: the result has no colour to speak of.
  if (!(alpha > 0.0f)) return BLColor(0, 0, 0, 0);
  // `d` is the background weighted by its alpha; dividing by the combined alpha undoes that
  // weighting. White at opacity 0.5 over opaque black gives 0.5, stored as 127.
  auto mix = [&](uint8_t fg, uint8_t back) {
    const float d = back / 255.0f * ab;
    return ByteFromFloat((d + as * (fg / 255.0f - d)) / alpha);
  };
  BLColor out;
  out.r = mix(r, bg.r);
  out.g = mix(g, bg.g);
  out.b = mix(b, bg.b);
  out.a = ByteFromFloat(alpha);
  return out;
}

BLString BLColor::ToString() const {
  if (a == 255) return BLString::FromFormat("%02x%02x%02x", r, g, b);
  return BLString::FromFormat("%02x%02x%02x:%02x", r, g, b, a);
}

void BLColor::FromHexString(const char* text) { ParseColor(*this, text); }

void BLColor::FromHexString(const char16_t* text) { ParseColor(*this, text); }
