// hudtexgen: paints the overlay pictures from nothing but this program, as uncompressed 32-bit
// DDS files with straight alpha:
//  - crosshair.dds (128 x 128): a thin white ring with four ticks pointing at the centre and a
//    centre dot, each drawn with a dark rim so that it reads over bright and dark ground;
//  - PlainWhite.dds (8 x 8): opaque white, the picture that screen masks tint with their colour;
//  - the fire drone's scan: DroneScan_BG.dds (the radar disc: rings and a cross over a round
//    field, coordinates -1..1 over the disc), DroneScan_ScanLines.dds (the sweep: bright lines
//    across it, fading towards its outer side), DroneScan_RayDown.dds (the ray: bright along its
//    edge, fading out) and DroneScan_TextBox.dds (the sign: a framed box in the upper 0.625);
//  - escape_person.dds (64 x 64): the mark over an escaping person, an orange ring round an
//    arrow pointing away, with a dark rim;
//  - contam_atomic.dds, contam_chemical.dds, contam_biologic.dds, contam_ostrel.dds (64 x 64):
//    the marks over contaminated persons, a disc in the agent's colour with a dark symbol;
//  - number0.dds to number9.dds (16 x 32): the digits of the vehicle number marker, white
//    seven-segment figures with a dark rim; voice_vehicle.dds (64 x 16): its voice symbol, a
//    white microphone with sound arcs on blue.
//
// Usage: hudtexgen MEDIA_DIR
// Writes MEDIA_DIR/textures/{crosshair,PlainWhite,DroneScan_BG,DroneScan_ScanLines,
// DroneScan_RayDown,DroneScan_TextBox}.dds and MEDIA_DIR/Textures/{escape_person,contam_atomic,
// contam_chemical,contam_biologic,contam_ostrel,number0..number9,voice_vehicle}.dds.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/particletexgen/texture_writer.h"

namespace {

using namespace texgen;

// Coverage of a band of half width `half` around `distance` = 0, softened over one texel.
float Band(float distance, float half, float texel) { return Clamp01((half - std::fabs(distance)) / texel + 0.5f); }

Picture Crosshair() {
  constexpr int kSize = 128;
  Picture p(kSize, kSize);
  const float texel = 1.0f / kSize;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize - 0.5f;
      const float v = (static_cast<float>(y) + 0.5f) / kSize - 0.5f;
      const float r = std::hypot(u, v);
      // The white marks: the ring, the ticks on the axes between the ring and the middle, the dot.
      const float ring = Band(r - 0.30f, 0.012f, texel);
      const float onAxis = std::fmax(Band(u, 0.010f, texel), Band(v, 0.010f, texel));
      const float tick = onAxis * (r > 0.10f && r < 0.42f ? 1.0f : 0.0f);
      const float dot = Band(r, 0.018f, texel);
      const float white = std::fmax(std::fmax(ring, tick), dot);
      // The dark rim: the same marks a little wider.
      const float rimRing = Band(r - 0.30f, 0.024f, texel);
      const float rimAxis = std::fmax(Band(u, 0.022f, texel), Band(v, 0.022f, texel));
      const float rimTick = rimAxis * (r > 0.09f && r < 0.43f ? 1.0f : 0.0f);
      const float rim = std::fmax(std::fmax(rimRing, rimTick), Band(r, 0.030f, texel));
      float* out = p.At(x, y);
      out[0] = out[1] = out[2] = white;
      out[3] = std::fmax(white, rim * 0.7f);
    }
  return p;
}

Picture PlainWhite() {
  Picture p(8, 8);
  for (float& value : p.rgba) value = 1.0f;
  return p;
}

// The disc is drawn with texture coordinates -1..1 repeated: the picture covers one quarter, the
// middle at its corner (0, 0).
Picture ScanDisc() {
  constexpr int kSize = 128;
  Picture p(kSize, kSize);
  const float texel = 1.0f / kSize;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize;
      const float v = (static_cast<float>(y) + 0.5f) / kSize;
      const float r = std::hypot(u, v);
      float ring = 0.0f;
      for (const float at : {0.25f, 0.5f, 0.75f, 0.985f}) ring = std::fmax(ring, Band(r - at, 0.008f, texel));
      const float cross = std::fmax(Band(u, 0.006f, texel), Band(v, 0.006f, texel));
      const float inside = r < 1.0f ? 1.0f : 0.0f;
      float* out = p.At(x, y);
      out[0] = out[1] = out[2] = 1.0f;
      out[3] = inside * std::fmax(0.45f, std::fmax(ring, cross * 0.8f));
    }
  return p;
}

Picture ScanLines() {
  constexpr int kSize = 64;
  Picture p(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float v = (static_cast<float>(y) + 0.5f) / kSize;
      const float line = (y % 8) < 2 ? 1.0f : 0.55f;
      float* out = p.At(x, y);
      out[0] = out[1] = out[2] = 1.0f;
      out[3] = line * (1.0f - 0.3f * v);
    }
  return p;
}

Picture RayDown() {
  constexpr int kSize = 32;
  Picture p(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize;
      float* out = p.At(x, y);
      out[0] = out[1] = out[2] = 1.0f;
      out[3] = 0.25f + 0.75f * u * u;
    }
  return p;
}

Picture TextBox() {
  constexpr int kWidth = 128, kHeight = 128;
  Picture p(kWidth, kHeight);
  const int boxHeight = kHeight * 5 / 8;
  for (int y = 0; y < boxHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool frame = x < 6 || x >= kWidth - 6 || y < 6 || y >= boxHeight - 6;
      const bool mark = std::abs(x - kWidth / 2) < 6 && y > 18 && y < boxHeight - 18 && (y < boxHeight - 34 || y > boxHeight - 26);
      float* out = p.At(x, y);
      out[0] = out[1] = out[2] = 1.0f;
      out[3] = frame || mark ? 1.0f : 0.45f;
    }
  return p;
}

Picture EscapeMarker() {
  constexpr int kSize = 64;
  Picture p(kSize, kSize);
  const float texel = 1.0f / kSize;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize - 0.5f;
      const float v = (static_cast<float>(y) + 0.5f) / kSize - 0.5f;
      const float r = std::hypot(u, v);
      const float ring = Band(r - 0.40f, 0.04f, texel);
      // The arrow: a shaft along u and a head whose sides close in towards its tip.
      const float shaft = Band(v, 0.05f, texel) * (u > -0.25f && u < 0.08f ? 1.0f : 0.0f);
      const float head = (u >= 0.05f && u < 0.27f && std::fabs(v) < 0.9f * (0.27f - u)) ? 1.0f : 0.0f;
      const float mark = std::fmax(ring, std::fmax(shaft, head));
      const float rim = std::fmax(Band(r - 0.40f, 0.07f, texel), r < 0.33f ? 0.35f : 0.0f);
      float* out = p.At(x, y);
      out[0] = mark > 0.0f ? 1.0f : 0.1f;
      out[1] = mark > 0.0f ? 0.55f : 0.05f;
      out[2] = mark > 0.0f ? 0.1f : 0.05f;
      out[3] = std::fmax(mark, rim * 0.8f);
    }
  return p;
}

// --- Contamination marks ---
// The marks over a contaminated person (64 x 64): a disc in the agent's colour with a dark rim
// and a dark symbol: atomic three blades round a dot, chemical a triangle, biological three
// rings, and the special mark a cross.
enum class ContamSymbol { kAtomic, kChemical, kBiologic, kCross };

Picture ContamMarker(float red, float green, float blue, ContamSymbol symbol) {
  constexpr int kSize = 64;
  constexpr float kPi = 3.14159265f;
  Picture p(kSize, kSize);
  const float texel = 1.0f / kSize;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize - 0.5f;
      const float v = (static_cast<float>(y) + 0.5f) / kSize - 0.5f;
      const float r = std::hypot(u, v);
      const float disc = Clamp01((0.44f - r) / texel + 0.5f);
      const float rim = Band(r - 0.42f, 0.03f, texel);
      float mark = 0.0f;
      switch (symbol) {
        case ContamSymbol::kAtomic: {
          const float angle = std::atan2(v, u) + kPi;
          const bool blade = std::fmod(angle, 2.0f * kPi / 3.0f) < kPi / 3.0f;
          mark = (r < 0.06f || (blade && r > 0.1f && r < 0.32f)) ? 1.0f : 0.0f;
          break;
        }
        case ContamSymbol::kChemical:
          mark = (v > -0.22f && v < 0.2f && std::fabs(u) < 0.6f * (v + 0.22f)) ? 1.0f : 0.0f;
          break;
        case ContamSymbol::kBiologic:
          for (int k = 0; k < 3; ++k) {
            const float a = 2.0f * kPi * static_cast<float>(k) / 3.0f - kPi / 2.0f;
            mark = std::fmax(mark, Band(std::hypot(u - 0.12f * std::cos(a), v - 0.12f * std::sin(a)) - 0.12f, 0.025f, texel));
          }
          break;
        case ContamSymbol::kCross:
          mark = std::fmax(Band(u - v, 0.06f, texel), Band(u + v, 0.06f, texel)) * (r < 0.3f ? 1.0f : 0.0f);
          break;
      }
      const float dark = std::fmax(rim, mark);
      float* out = p.At(x, y);
      out[0] = red * (1.0f - dark) + 0.08f * dark;
      out[1] = green * (1.0f - dark) + 0.08f * dark;
      out[2] = blue * (1.0f - dark) + 0.08f * dark;
      out[3] = std::fmax(disc, rim) * 0.95f;
    }
  return p;
}
// --- end of contamination marks ---

// The vehicle number marker's digits (16 x 32): white seven-segment figures with a dark rim on
// a clear ground, row 0 at the top.
Picture Digit(int digit) {
  constexpr int kWidth = 16;
  constexpr int kHeight = 32;
  // Segments a (top), b (upper right), c (lower right), d (bottom), e (lower left), f (upper
  // left), g (middle), one bit each.
  static constexpr unsigned kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const unsigned on = kSegments[digit % 10];
  Picture p(kWidth, kHeight);
  const float texel = 1.0f / kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // u across 0..0.5 (the picture is half as wide as high), v down 0..1.
      const float u = (static_cast<float>(x) + 0.5f) / kHeight;
      const float v = (static_cast<float>(y) + 0.5f) / kHeight;
      auto horizontal = [&](float at, float half) {
        return Band(v - at, half, texel) * (u > 0.1f && u < 0.4f ? 1.0f : 0.0f);
      };
      auto vertical = [&](float at, float from, float to, float half) {
        return Band(u - at, half, texel) * (v > from && v < to ? 1.0f : 0.0f);
      };
      auto segments = [&](float half) {
        const float s[7] = {horizontal(0.1f, half),           vertical(0.4f, 0.1f, 0.5f, half),
                            vertical(0.4f, 0.5f, 0.9f, half), horizontal(0.9f, half),
                            vertical(0.1f, 0.5f, 0.9f, half), vertical(0.1f, 0.1f, 0.5f, half),
                            horizontal(0.5f, half)};
        float value = 0.0f;
        for (int k = 0; k < 7; ++k)
          if ((on & (1u << k)) != 0) value = std::fmax(value, s[k]);
        return value;
      };
      const float white = segments(0.035f);
      const float rim = segments(0.07f);
      float* out = p.At(x, y);
      out[0] = out[1] = out[2] = white;
      out[3] = std::fmax(white, rim * 0.8f);
    }
  return p;
}

// The voice symbol of the vehicle number marker (64 x 16): a white microphone with three sound
// arcs on a blue field.
Picture VoiceSymbol() {
  constexpr int kWidth = 64;
  constexpr int kHeight = 16;
  Picture p(kWidth, kHeight);
  const float texel = 1.0f / kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kHeight;  // 0..4
      const float v = (static_cast<float>(y) + 0.5f) / kHeight;  // 0..1
      // The microphone's head: a capsule round (0.6, 0.4); its stand below.
      const float head = Band(std::hypot(u - 0.6f, std::fmax(std::fabs(v - 0.38f) - 0.12f, 0.0f)), 0.14f, texel);
      const float stand = Band(u - 0.6f, 0.04f, texel) * (v > 0.6f && v < 0.9f ? 1.0f : 0.0f);
      const float foot = Band(v - 0.88f, 0.04f, texel) * (std::fabs(u - 0.6f) < 0.2f ? 1.0f : 0.0f);
      float arcs = 0.0f;
      for (const float radius : {0.45f, 0.75f, 1.05f}) {
        const float r = std::hypot(u - 0.8f, v - 0.45f);
        arcs = std::fmax(arcs, Band(r - radius, 0.04f, texel) * (u > 0.9f && std::fabs(v - 0.45f) < 0.7f * (u - 0.8f) ? 1.0f : 0.0f));
      }
      const float white = std::fmax(std::fmax(head, stand), std::fmax(foot, arcs));
      float* out = p.At(x, y);
      out[0] = 0.15f + 0.85f * white;
      out[1] = 0.3f + 0.7f * white;
      out[2] = 0.75f + 0.25f * white;
      out[3] = 0.85f;
    }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hudtexgen MEDIA_DIR\n");
    return 2;
  }
  // The game names them "base:textures/...": the lower-case folder, beside the particle textures.
  const fs::path textures = fs::path(argv[1]) / "textures";
  std::error_code error;
  fs::create_directories(textures, error);
  struct Output {
    const char* name;
    Picture (*paint)();
  };
  const Output outputs[] = {{"crosshair.dds", Crosshair},         {"PlainWhite.dds", PlainWhite},
                            {"DroneScan_BG.dds", ScanDisc},       {"DroneScan_ScanLines.dds", ScanLines},
                            {"DroneScan_RayDown.dds", RayDown},   {"DroneScan_TextBox.dds", TextBox}};
  for (const Output& output : outputs) {
    Picture picture = output.paint();
    if (!WriteDds(textures / output.name, picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", (textures / output.name).string().c_str());
      return 1;
    }
  }
  // The persons' marks are named "mod:Textures/...".
  const fs::path upper = fs::path(argv[1]) / "Textures";
  fs::create_directories(upper, error);
  Picture marker = EscapeMarker();
  if (!WriteDds(upper / "escape_person.dds", marker)) {
    std::fprintf(stderr, "hudtexgen: cannot write %s\n", (upper / "escape_person.dds").string().c_str());
    return 1;
  }
  // The contamination marks.
  struct Contam {
    const char* name;
    float r, g, b;
    ContamSymbol symbol;
  };
  const Contam contams[] = {{"contam_atomic.dds", 0.98f, 0.85f, 0.1f, ContamSymbol::kAtomic},
                            {"contam_chemical.dds", 0.98f, 0.5f, 0.1f, ContamSymbol::kChemical},
                            {"contam_biologic.dds", 0.3f, 0.85f, 0.25f, ContamSymbol::kBiologic},
                            {"contam_ostrel.dds", 0.7f, 0.35f, 0.9f, ContamSymbol::kCross}};
  for (const Contam& contam : contams) {
    Picture picture = ContamMarker(contam.r, contam.g, contam.b, contam.symbol);
    if (!WriteDds(upper / contam.name, picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", (upper / contam.name).string().c_str());
      return 1;
    }
  }
  // The vehicle number marker: the digits and the voice symbol.
  for (int digit = 0; digit < 10; ++digit) {
    Picture picture = Digit(digit);
    const fs::path file = upper / ("number" + std::to_string(digit) + ".dds");
    if (!WriteDds(file, picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  Picture voice = VoiceSymbol();
  if (!WriteDds(upper / "voice_vehicle.dds", voice)) {
    std::fprintf(stderr, "hudtexgen: cannot write %s\n", (upper / "voice_vehicle.dds").string().c_str());
    return 1;
  }
  return 0;
}
