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
// contam_chemical,contam_biologic,contam_ostrel,number0..number9,voice_vehicle}.dds and (--- HUD base ---)
// MEDIA_DIR/gui/BaseWindow/{panel,panel_tab,tab,arrow_down,arrow_up,quest_box,quest_tick,buy,scroll_knob,
// scroll_track}.dds and MEDIA_DIR/gui/CameraUnderHeliIcon/camera.dds: the top panel and camera icon,
// and (--- navigator ---) MEDIA_DIR/gui/Navigator/{panel,group,speed,speed_on,menu,budget,points}.dds.
// (--- objectives ---) MEDIA_DIR/gui/Objectives/{background,tab,again,tick_box,tick}.dds.
// MEDIA_DIR/gui/infobar/{icon_infobar_on,icon_infobar_ov,icon_infobar_cl,infoscreen_infobar_leer,
// civil_male,civil_female,civil_vehicle,ekg_beat,ekg_flat,icon_transport_on,icon_transport_off,
// icon_heli_on,icon_heli_off,icon_dead,icon_repair,icon_repair_on,equipment_fireextinguisher}.dds:
// the unit info bar's pictures (seats, civil portraits, ECG strips, the victim's and repair
// badges, the extinguisher's portrait), and MEDIA_DIR/Units/Personnel/Ambulance/030dog leader/
// icon_dog_infobar_on.dds, the rescue dog's seat.
// MEDIA_DIR/gui/MainMenu/Achievements/achievement_01..38.dds: the achievement medals;
// MEDIA_DIR/gui/GameSpeedWindow/speed0..2.dds: the game speed icons (of different widths);
// MEDIA_DIR/gui/PausePage/pause.dds: the pause page's veil.
// MEDIA_DIR/gui/radar/...: the radar's panel, demonstration map, camera marker, icons and filter
// buttons (hudtexgen_radar.cpp).
// MEDIA_DIR/gui/infobar/infoscreen_ico_{leer,blocked}.dds and the demonstration crews' and
// equipment's buttons in their unit folders: the vehicle info window (hudtexgen_vehicleinfo.cpp).
// MEDIA_DIR/gui/TransEvacMenu/... and MEDIA_DIR/gui/loading/bg_m01..03.dds: the transport and
// evacuation menu and the missions' pictures behind it (hudtexgen_transevac.cpp).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// --- HUD base ---
// The top panel's and the camera icon's pictures. Shapes are drawn from signed distances (negative
// inside) with one texel of soft edge.

// Signed distance to a rounded rectangle from (x0, y0) to (x1, y1) with corner radius r.
float HudRoundedBox(float x, float y, float x0, float y0, float x1, float y1, float r) {
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
  const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  const float outside = std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f));
  return outside + std::fmin(std::fmax(qx, qy), 0.0f) - r;
}

float HudCover(float distance) { return Clamp01(0.5f - distance); }

// Straight-alpha "over": the colour (r, g, b) with coverage a on top of the pixel.
void HudBlend(float* out, float r, float g, float b, float a) {
  const float keep = out[3] * (1.0f - a);
  const float alpha = a + keep;
  if (alpha <= 0.0f) return;
  out[0] = (r * a + out[0] * keep) / alpha;
  out[1] = (g * a + out[1] * keep) / alpha;
  out[2] = (b * a + out[2] * keep) / alpha;
  out[3] = alpha;
}

// The top panel's steel: a dark plate of w x h whose top runs on above the picture (so that only
// its bottom corners, of the radius, are round), with brushed lines, a bright rim and an amber
// line inside along the bottom; `lighter` brightens it as the bottom strip round the buttons.
// `decorate` adds what lies on the plate.
template <class Decorate>
Picture HudSteel(int w, int h, float radius, bool lighter, Decorate decorate) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      const float plate = HudRoundedBox(fx, fy, 0.5f, -40.0f, w - 0.5f, h - 0.5f, radius);
      const float cover = HudCover(plate);
      if (cover <= 0.0f) continue;
      const float shade = 0.16f + 0.08f * (1.0f - fy / 240.0f);
      HudBlend(out, shade * 0.8f, shade * 0.95f, shade * 1.25f, 0.9f * cover);
      // Brushed lines.
      const float grain = 0.02f * std::sin(fy * 1.7f + std::sin(fx * 0.05f));
      for (int c = 0; c < 3; ++c) out[c] = Clamp01(out[c] + grain);
      if (lighter) HudBlend(out, 0.30f, 0.36f, 0.46f, 0.55f * cover);
      decorate(out, fx, fy);
      // The rim: bright along the edge, with an amber line inside along the bottom.
      if (plate > -2.0f) HudBlend(out, 0.62f, 0.72f, 0.88f, cover * Clamp01(plate + 2.0f));
      if (std::fabs(plate + 4.5f) < 0.8f && fy > std::min(60.0f, h * 0.5f)) HudBlend(out, 0.95f, 0.65f, 0.15f, 0.8f);
    }
  return p;
}

// The panel's body (640 x 200): the plate, rounded at the bottom, with the tab row's separator
// and the sunken field of the page shown (the quests or the tips) above it.
Picture HudPanel() {
  constexpr int kW = 640, kH = 200;
  return HudSteel(kW, kH, 18.0f, false, [](float* out, float fx, float fy) {
    if (std::fabs(fy - 154.5f) < 1.0f && fx > 12.0f && fx < kW - 12.0f) HudBlend(out, 0.45f, 0.55f, 0.70f, 0.6f);
    const float d = HudRoundedBox(fx, fy, 14.0f, 12.0f, 626.0f, 152.0f, 6.0f);
    if (d < 0.5f) HudBlend(out, 0.05f, 0.07f, 0.11f, 0.75f * HudCover(d));
    if (std::fabs(d) < 0.8f) HudBlend(out, 0.38f, 0.46f, 0.60f, 0.7f);
  });
}

// The tab below the body (160 x 44) round the open and close buttons: the lighter strip of the
// same steel, rounded at the bottom.
Picture HudPanelTab() {
  return HudSteel(160, 44, 12.0f, true, [](float* out, float, float fy) {
    if (std::fabs(fy - 4.5f) < 1.0f) HudBlend(out, 0.55f, 0.65f, 0.80f, 0.8f);
  });
}

// A raised button plate of w x h with a vertical gradient from `top` to `bottom` colours.
Picture HudPlate(int w, int h, float radius, const float top[3], const float bottom[3]) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float d = HudRoundedBox(fx, fy, 0.5f, 0.5f, w - 0.5f, h - 0.5f, radius);
      const float cover = HudCover(d);
      if (cover <= 0.0f) continue;
      const float t = fy / static_cast<float>(h);
      float* out = p.At(x, y);
      HudBlend(out, top[0] + (bottom[0] - top[0]) * t, top[1] + (bottom[1] - top[1]) * t,
               top[2] + (bottom[2] - top[2]) * t, cover);
      // A light upper rim and a dark outline.
      if (fy < h * 0.5f && d > -2.5f) HudBlend(out, 1.0f, 1.0f, 1.0f, 0.35f * Clamp01(d + 2.5f));
      if (d > -1.2f) HudBlend(out, 0.05f, 0.06f, 0.08f, 0.8f * Clamp01(d + 1.2f) * cover);
    }
  return p;
}

Picture HudTab() {
  const float top[3] = {0.36f, 0.48f, 0.66f}, bottom[3] = {0.14f, 0.20f, 0.32f};
  return HudPlate(112, 34, 7.0f, top, bottom);
}

// The open (down) and close (up) buttons: an amber plate with a white chevron.
Picture HudArrow(bool down) {
  const float top[3] = {0.95f, 0.62f, 0.18f}, bottom[3] = {0.62f, 0.32f, 0.06f};
  Picture p = HudPlate(64, 28, 9.0f, top, bottom);
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 64; ++x) {
      const float u = static_cast<float>(x) + 0.5f - 32.0f;
      float v = static_cast<float>(y) + 0.5f - 14.0f;
      if (!down) v = -v;
      // Two strokes from (±10, -4) to (0, 5).
      const float along = std::fabs(u) / 10.0f;
      const float lineV = 5.0f - 9.0f * along;
      const float dist = std::fabs(v - lineV) * 0.74f;
      const float inside = std::fabs(u) <= 11.0f ? 1.0f : 0.0f;
      const float cover = Clamp01(2.2f - dist) * inside;
      if (cover > 0.0f) HudBlend(p.At(x, y), 1.0f, 1.0f, 1.0f, cover);
    }
  return p;
}

// A quest's tick box, empty or ticked.
Picture HudQuestBox(bool ticked) {
  Picture p(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float d = HudRoundedBox(fx, fy, 0.5f, 0.5f, 11.5f, 11.5f, 2.0f);
      float* out = p.At(x, y);
      HudBlend(out, 0.08f, 0.10f, 0.14f, 0.85f * HudCover(d));
      if (std::fabs(d + 0.7f) < 0.8f) HudBlend(out, 0.75f, 0.82f, 0.92f, 1.0f);
      if (ticked) {
        // A tick from (3, 6) down to (5, 9) and up to (9.5, 3).
        const float a = std::fabs((fy - 6.0f) - (fx - 3.0f) * 1.5f) * 0.55f;
        const float b = std::fabs((fy - 9.0f) + (fx - 5.0f) * 1.33f) * 0.6f;
        float cover = 0.0f;
        if (fx >= 2.5f && fx <= 5.5f) cover = std::fmax(cover, Clamp01(1.3f - a));
        if (fx >= 4.5f && fx <= 10.0f) cover = std::fmax(cover, Clamp01(1.3f - b));
        HudBlend(out, 0.35f, 0.95f, 0.40f, cover);
      }
    }
  return p;
}

Picture HudBuy() {
  const float top[3] = {0.98f, 0.70f, 0.25f}, bottom[3] = {0.70f, 0.40f, 0.10f};
  return HudPlate(40, 12, 4.0f, top, bottom);
}

Picture HudScrollKnob() {
  const float top[3] = {0.75f, 0.82f, 0.92f}, bottom[3] = {0.45f, 0.52f, 0.64f};
  return HudPlate(16, 24, 5.0f, top, bottom);
}

Picture HudScrollTrack() {
  Picture p(16, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 16; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      const float d = std::fabs(fx - 8.0f) - 3.0f;
      HudBlend(p.At(x, y), 0.20f, 0.26f, 0.36f, 0.9f * HudCover(d));
    }
  return p;
}

// The camera helicopter's icon: an amber disc with a dark camera body and a white lens.
Picture HudCameraIcon() {
  Picture p(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float r = std::hypot(fx - 24.0f, fy - 24.0f);
      float* out = p.At(x, y);
      HudBlend(out, 0.05f, 0.05f, 0.06f, 0.8f * HudCover(r - 23.0f));
      HudBlend(out, 0.96f, 0.66f, 0.18f, HudCover(r - 21.0f));
      const float body = HudRoundedBox(fx, fy, 11.0f, 16.0f, 37.0f, 34.0f, 3.0f);
      HudBlend(out, 0.10f, 0.11f, 0.14f, HudCover(body));
      const float top = HudRoundedBox(fx, fy, 17.0f, 12.0f, 26.0f, 17.0f, 1.5f);
      HudBlend(out, 0.10f, 0.11f, 0.14f, HudCover(top));
      const float lens = std::hypot(fx - 24.0f, fy - 25.0f);
      HudBlend(out, 0.92f, 0.95f, 1.0f, HudCover(lens - 6.0f));
      HudBlend(out, 0.18f, 0.30f, 0.55f, HudCover(lens - 3.5f));
    }
  return p;
}

}  // namespace

// --- navigator --- the navigator's panel (257 x 159): a dark steel plate rounded at its left
// corners, with a bright rim, a lighter strip on the left for the open and close buttons and
// sunken fields behind the clock row, the value rows and the button rows.
Picture NavPanel() {
  constexpr int kW = 257, kH = 159;
  Picture p(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      // The plate reaches past the right and bottom edges: only the left corners are round.
      const float plate = HudRoundedBox(fx, fy, 0.5f, 0.5f, kW + 20.0f, kH + 20.0f, 12.0f);
      const float cover = HudCover(plate);
      if (cover <= 0.0f) continue;
      const float shade = 0.15f + 0.07f * (1.0f - fy / kH);
      HudBlend(out, shade * 0.8f, shade * 0.95f, shade * 1.25f, 0.92f * cover);
      const float grain = 0.02f * std::sin(fy * 1.7f + std::sin(fx * 0.05f));
      for (int c = 0; c < 3; ++c) out[c] = Clamp01(out[c] + grain);
      if (fx < 23.0f) HudBlend(out, 0.30f, 0.36f, 0.46f, 0.55f * cover);
      if (std::fabs(fx - 23.5f) < 1.0f) HudBlend(out, 0.55f, 0.65f, 0.80f, 0.8f * cover);
      static constexpr float kFields[3][4] = {{26.0f, 2.0f, 252.0f, 30.0f}, {26.0f, 32.0f, 252.0f, 84.0f},
                                              {26.0f, 88.0f, 252.0f, 155.0f}};
      for (const float* field : kFields) {
        const float d = HudRoundedBox(fx, fy, field[0], field[1], field[2], field[3], 5.0f);
        if (d < 0.5f) HudBlend(out, 0.05f, 0.07f, 0.11f, 0.7f * HudCover(d));
        if (std::fabs(d) < 0.8f) HudBlend(out, 0.38f, 0.46f, 0.60f, 0.7f);
      }
      if (plate > -2.0f) HudBlend(out, 0.62f, 0.72f, 0.88f, cover * Clamp01(plate + 2.0f));
    }
  return p;
}

// A unit-group button (33 x 26) and a speed button (50 x 26), steel blue; the toggled speed
// button amber; the menu button (64 x 24) dark red.
Picture NavGroup() {
  const float top[3] = {0.40f, 0.52f, 0.70f}, bottom[3] = {0.16f, 0.22f, 0.34f};
  return HudPlate(33, 26, 6.0f, top, bottom);
}
Picture NavSpeed(bool on) {
  const float offTop[3] = {0.40f, 0.52f, 0.70f}, offBottom[3] = {0.16f, 0.22f, 0.34f};
  const float onTop[3] = {1.0f, 0.86f, 0.40f}, onBottom[3] = {0.86f, 0.56f, 0.10f};
  return on ? HudPlate(50, 26, 6.0f, onTop, onBottom) : HudPlate(50, 26, 6.0f, offTop, offBottom);
}
Picture NavMenu() {
  const float top[3] = {0.78f, 0.30f, 0.22f}, bottom[3] = {0.44f, 0.10f, 0.08f};
  return HudPlate(64, 24, 6.0f, top, bottom);
}

// --- objectives --- The objectives window's plate (676 x 214): a dark plate whose lower corners
// are round, a lighter header band and a lighter bottom strip where the ticker runs.
Picture ObjPanel() {
  constexpr int kW = 676, kH = 214;
  Picture p(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      // The plate reaches past the top edge: only the lower corners are round.
      const float plate = HudRoundedBox(fx, fy, 0.5f, -20.0f, kW - 0.5f, kH - 0.5f, 12.0f);
      const float cover = HudCover(plate);
      if (cover <= 0.0f) continue;
      const float shade = 0.13f + 0.06f * (fy / kH);
      HudBlend(out, shade * 0.8f, shade * 0.95f, shade * 1.25f, 0.9f * cover);
      if (fy > 84.0f && fy < 112.0f) HudBlend(out, 0.26f, 0.32f, 0.42f, 0.5f * cover);
      if (fy > 192.0f) HudBlend(out, 0.05f, 0.07f, 0.11f, 0.6f * cover);
      if (std::fabs(fy - 192.5f) < 1.0f) HudBlend(out, 0.55f, 0.65f, 0.80f, 0.8f * cover);
      if (plate > -2.0f) HudBlend(out, 0.62f, 0.72f, 0.88f, cover * Clamp01(plate + 2.0f));
    }
  return p;
}
Picture ObjTab() {
  const float top[3] = {0.40f, 0.52f, 0.70f}, bottom[3] = {0.16f, 0.22f, 0.34f};
  return HudPlate(110, 22, 5.0f, top, bottom);
}
Picture ObjAgain() {
  const float top[3] = {0.36f, 0.62f, 0.40f}, bottom[3] = {0.12f, 0.34f, 0.16f};
  return HudPlate(84, 22, 5.0f, top, bottom);
}

// The budget icon (16 x 16): a gold coin with a dark rim and a bright stroke.
Picture NavBudgetIcon() {
  constexpr int kS = 16;
  Picture p(kS, kS);
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const float fx = static_cast<float>(x) + 0.5f - kS * 0.5f, fy = static_cast<float>(y) + 0.5f - kS * 0.5f;
      const float r = std::sqrt(fx * fx + fy * fy);
      float* out = p.At(x, y);
      HudBlend(out, 0.25f, 0.16f, 0.02f, HudCover(r - 7.5f));
      HudBlend(out, 1.0f, 0.80f, 0.20f, HudCover(r - 6.3f));
      if (std::fabs(fx) < 1.0f && std::fabs(fy) < 3.5f) HudBlend(out, 1.0f, 0.97f, 0.75f, 0.9f);
    }
  return p;
}

// The points icon (16 x 16): a green five-pointed star with a dark rim.
Picture NavPointsIcon() {
  constexpr int kS = 16;
  Picture p(kS, kS);
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const float fx = static_cast<float>(x) + 0.5f - kS * 0.5f, fy = static_cast<float>(y) + 0.5f - kS * 0.5f;
      const float r = std::sqrt(fx * fx + fy * fy);
      const float angle = std::atan2(fy, fx) + 1.5707963f;
      // The star's radius at this angle swings between 3 and 7.5 five times round.
      const float edge = 5.25f + 2.25f * std::cos(angle * 5.0f);
      float* out = p.At(x, y);
      HudBlend(out, 0.04f, 0.16f, 0.04f, HudCover(r - edge - 1.0f));
      HudBlend(out, 0.45f, 0.95f, 0.35f, HudCover(r - edge));
    }
  return p;
}

// --- Unit info bar ---
// A person's silhouette (head and shoulders) centred in a w x h picture on a plate of the
// colour, the figure in the figure colour: the seat icons and the civil portraits.
Picture InfoSilhouette(int w, int h, const float plate[3], const float figure[3], bool longHair) {
  Picture p(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      const float box = HudRoundedBox(fx, fy, 0.5f, 0.5f, fw - 0.5f, fh - 0.5f, std::fmin(fw, fh) * 0.12f);
      const float cover = HudCover(box);
      if (cover <= 0.0f) continue;
      HudBlend(out, plate[0], plate[1], plate[2], cover);
      // The rim.
      if (box > -2.0f) HudBlend(out, plate[0] * 1.6f, plate[1] * 1.6f, plate[2] * 1.6f, 0.8f * cover);
      const float u = (fx - fw * 0.5f) / fh, v = fy / fh;
      const float head = std::hypot(u, v - 0.36f) - 0.17f;
      const float hair = longHair ? std::fmax(std::fabs(u) - 0.2f, std::fabs(v - 0.48f) - 0.2f) : 1.0f;
      const float body = std::hypot(u * 0.62f, std::fmax(0.0f, 0.98f - v)) - 0.2f;
      const float shape = std::fmin(std::fmin(head, hair), v > 0.62f ? body : 1.0f);
      HudBlend(out, figure[0], figure[1], figure[2], Clamp01(0.5f - shape * fh) * cover);
    }
  return p;
}

// A car seen from the side on a plate: the civil vehicle's portrait.
Picture InfoVehicle(int w, int h) {
  Picture p(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      const float cover = HudCover(HudRoundedBox(fx, fy, 0.5f, 0.5f, fw - 0.5f, fh - 0.5f, 14.0f));
      HudBlend(out, 0.20f, 0.24f, 0.30f, cover);
      const float body = HudRoundedBox(fx, fy, fw * 0.1f, fh * 0.5f, fw * 0.9f, fh * 0.72f, 6.0f);
      const float cabin = HudRoundedBox(fx, fy, fw * 0.28f, fh * 0.34f, fw * 0.7f, fh * 0.55f, 8.0f);
      HudBlend(out, 0.75f, 0.78f, 0.82f, HudCover(std::fmin(body, cabin)) * cover);
      for (float cx : {fw * 0.28f, fw * 0.72f}) {
        const float wheel = std::hypot(fx - cx, fy - fh * 0.74f) - fh * 0.1f;
        HudBlend(out, 0.08f, 0.08f, 0.1f, HudCover(wheel) * cover);
      }
    }
  return p;
}

// An ECG strip of 512 x 72: green trace on transparent ground, a beat every 128 texels, or the
// flat line.
Picture InfoEcg(bool beating) {
  constexpr int kW = 512, kH = 72;
  Picture p(kW, kH);
  for (int x = 0; x < kW; ++x) {
    const float t = std::fmod(static_cast<float>(x), 128.0f);
    float level = 36.0f;
    if (beating) {
      if (t > 40.0f && t < 48.0f) level = 36.0f - 4.0f * std::sin((t - 40.0f) / 8.0f * 3.14159f);
      if (t >= 56.0f && t < 60.0f) level = 36.0f + (t - 56.0f) * 2.0f;
      if (t >= 60.0f && t < 64.0f) level = 44.0f - (t - 60.0f) * 9.0f;
      if (t >= 64.0f && t < 68.0f) level = 8.0f + (t - 64.0f) * 8.5f;
      if (t > 80.0f && t < 96.0f) level = 36.0f - 5.0f * std::sin((t - 80.0f) / 16.0f * 3.14159f);
    }
    for (int y = 0; y < kH; ++y) {
      const float d = std::fabs(static_cast<float>(y) + 0.5f - level);
      const float a = Clamp01(2.0f - d * 0.8f);
      if (a > 0.0f) HudBlend(p.At(x, y), 0.2f, 1.0f, 0.35f, a);
    }
  }
  return p;
}
// The victim's and vehicle's state icons (32 x 32): a round badge of the colour with a light
// rim and a white symbol, struck through by a dark slash for "not".
enum class InfoSymbol { kCross, kHeli, kWrench, kGrave };

// Signed distance (in picture units, -0.5..0.5 across) to the symbol.
float InfoSymbolDistance(InfoSymbol symbol, float u, float v) {
  const auto box = [](float x, float y, float hx, float hy) { return std::fmax(std::fabs(x) - hx, std::fabs(y) - hy); };
  switch (symbol) {
    case InfoSymbol::kCross:
      return std::fmin(box(u, v, 0.08f, 0.26f), box(u, v, 0.26f, 0.08f));
    case InfoSymbol::kHeli:
      return std::fmin(std::fmin(box(u - 0.15f, v, 0.05f, 0.24f), box(u + 0.15f, v, 0.05f, 0.24f)), box(u, v, 0.15f, 0.045f));
    case InfoSymbol::kWrench: {
      // A handle along the diagonal and an open ring at its upper end.
      const float t = std::clamp((u - v) * 0.5f + 0.0f, -0.22f, 0.1f);
      const float handle = std::hypot(u - t, v + t) - 0.06f;
      const float ring = std::fabs(std::hypot(u - 0.15f, v + 0.15f) - 0.11f) - 0.045f;
      const float mouth = box((u - 0.22f + v + 0.22f) * 0.7071f, (u - 0.22f - v - 0.22f) * 0.7071f, 0.06f, 0.2f);
      return std::fmin(handle, std::fmax(ring, -mouth));
    }
    case InfoSymbol::kGrave:
      return std::fmin(box(u, v - 0.04f, 0.055f, 0.3f), box(u, v + 0.1f, 0.2f, 0.055f));
  }
  return 1.0f;
}

Picture InfoBadge(float r, float g, float b, InfoSymbol symbol, bool struck) {
  constexpr int kS = 32;
  Picture p(kS, kS);
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kS - 0.5f, v = (static_cast<float>(y) + 0.5f) / kS - 0.5f;
      const float disc = (std::hypot(u, v) - 0.47f) * kS;
      float* out = p.At(x, y);
      HudBlend(out, 0.9f, 0.9f, 0.9f, HudCover(disc));
      HudBlend(out, r, g, b, HudCover(disc + 1.5f));
      HudBlend(out, 1.0f, 1.0f, 1.0f, HudCover(InfoSymbolDistance(symbol, u, v) * kS) * HudCover(disc + 1.5f));
      if (struck) {
        const float slash = std::fmax(std::fabs(u + v) * 0.7071f - 0.05f, std::hypot(u, v) - 0.4f) * kS;
        HudBlend(out, 0.08f, 0.08f, 0.08f, HudCover(slash));
      }
    }
  return p;
}

// The fire extinguisher's portrait (128 x 128): a red cylinder with a black valve and hose on
// the portraits' plate.
Picture InfoExtinguisher() {
  constexpr int kS = 128;
  Picture p(kS, kS);
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      const float cover = HudCover(HudRoundedBox(fx, fy, 0.5f, 0.5f, kS - 0.5f, kS - 0.5f, 14.0f));
      HudBlend(out, 0.20f, 0.24f, 0.30f, cover);
      HudBlend(out, 0.85f, 0.12f, 0.1f, HudCover(HudRoundedBox(fx, fy, 46.0f, 36.0f, 82.0f, 112.0f, 12.0f)) * cover);
      HudBlend(out, 1.0f, 0.55f, 0.5f, 0.6f * HudCover(HudRoundedBox(fx, fy, 52.0f, 44.0f, 56.0f, 104.0f, 2.0f)) * cover);
      HudBlend(out, 0.08f, 0.08f, 0.1f, HudCover(HudRoundedBox(fx, fy, 56.0f, 20.0f, 72.0f, 38.0f, 3.0f)) * cover);
      HudBlend(out, 0.08f, 0.08f, 0.1f, HudCover(HudRoundedBox(fx, fy, 70.0f, 22.0f, 96.0f, 28.0f, 3.0f)) * cover);
      const float hose = std::fabs(std::hypot(fx - 96.0f, fy - 52.0f) - 24.0f) - 3.0f;
      HudBlend(out, 0.08f, 0.08f, 0.1f, HudCover(fx > 96.0f ? hose : 1.0f) * cover);
    }
  return p;
}

// The rescue dog's seat icon (64 x 56): a dog seen from the side on the seat plate.
Picture InfoDogSeat(const float plate[3], const float figure[3]) {
  constexpr int kW = 64, kH = 56;
  Picture p(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      const float box = HudRoundedBox(fx, fy, 0.5f, 0.5f, kW - 0.5f, kH - 0.5f, 7.0f);
      const float cover = HudCover(box);
      if (cover <= 0.0f) continue;
      HudBlend(out, plate[0], plate[1], plate[2], cover);
      if (box > -2.0f) HudBlend(out, plate[0] * 1.6f, plate[1] * 1.6f, plate[2] * 1.6f, 0.8f * cover);
      const float body = HudRoundedBox(fx, fy, 16.0f, 24.0f, 46.0f, 36.0f, 6.0f);
      const float head = std::hypot(fx - 47.0f, fy - 20.0f) - 7.0f;
      const float snout = HudRoundedBox(fx, fy, 48.0f, 19.0f, 58.0f, 25.0f, 2.5f);
      const float ear = HudRoundedBox(fx, fy, 42.0f, 11.0f, 46.0f, 19.0f, 1.5f);
      float legs = 1.0f;
      for (float lx : {19.0f, 26.0f, 37.0f, 43.0f}) legs = std::fmin(legs, HudRoundedBox(fx, fy, lx - 2.0f, 32.0f, lx + 2.0f, 46.0f, 1.5f));
      const float tail = HudRoundedBox(fx, fy, 9.0f, 20.0f, 18.0f, 24.0f, 2.0f);
      const float dog = std::fmin(std::fmin(std::fmin(body, head), std::fmin(snout, ear)), std::fmin(legs, tail));
      HudBlend(out, figure[0], figure[1], figure[2], HudCover(dog) * cover);
    }
  return p;
}

// The achievement medal (128 x 128): a disc in the colour of the medal's group (bronze, silver,
// gold, cycling by number) with a bright rim and a ribbon above, and the two digits of its
// number (01 to 38) in the middle, so that every medal differs.
Picture AchievementMedal(int number) {
  constexpr int kS = 128;
  Picture p(kS, kS);
  static constexpr float kMetals[3][3] = {{0.80f, 0.50f, 0.25f}, {0.78f, 0.80f, 0.84f}, {0.98f, 0.80f, 0.24f}};
  const float* metal = kMetals[number % 3];
  const float ribbonHue = static_cast<float>(number) * 0.61f;
  const float ribbon[3] = {0.5f + 0.4f * std::sin(ribbonHue), 0.5f + 0.4f * std::sin(ribbonHue + 2.1f),
                           0.5f + 0.4f * std::sin(ribbonHue + 4.2f)};
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      const float band = HudRoundedBox(fx, fy, 44.0f, 0.0f, 84.0f, 48.0f, 4.0f);
      if (band < 0.5f) HudBlend(out, ribbon[0], ribbon[1], ribbon[2], HudCover(band));
      const float r = std::hypot(fx - 64.0f, fy - 76.0f);
      const float disc = r - 48.0f;
      if (disc < 0.5f) {
        const float shade = 0.75f + 0.25f * (1.0f - fy / kS);
        HudBlend(out, metal[0] * shade, metal[1] * shade, metal[2] * shade, HudCover(disc));
        if (std::fabs(r - 42.0f) < 1.5f) HudBlend(out, 1.0f, 1.0f, 0.95f, 0.6f);
      }
    }
  // The number: two digits, dark on the disc.
  const int digits[2] = {(number / 10) % 10, number % 10};
  for (int k = 0; k < 2; ++k) {
    Picture digit = Digit(digits[k]);
    const int left = 48 + k * 18, top = 60;
    for (int y = 0; y < digit.height; ++y)
      for (int x = 0; x < digit.width; ++x) {
        const float* in = digit.At(x, y);
        if (in[3] > 0.0f) HudBlend(p.At(left + x, top + y), 0.12f * in[0], 0.10f * in[0], 0.08f * in[0], in[3]);
      }
  }
  return p;
}

// The game speed icons: one, two or three white arrows on a dark plate, each picture as wide as
// its arrows need (speed0 48 x 32, speed1 72 x 32, speed2 96 x 32).
Picture GameSpeedIcon(int arrows) {
  const int kW = 24 + arrows * 24, kH = 32;
  Picture p(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      const float plate = HudRoundedBox(fx, fy, 0.5f, 0.5f, kW - 0.5f, kH - 0.5f, 8.0f);
      if (plate < 0.5f) HudBlend(out, 0.10f, 0.13f, 0.18f, 0.85f * HudCover(plate));
      for (int a = 0; a < arrows; ++a) {
        // A triangle pointing right: its left edge at 12 + 24a, tip 20 further.
        const float left = 14.0f + 24.0f * static_cast<float>(a);
        const float u = fx - left;
        const float half = 10.0f * (1.0f - u / 20.0f);
        if (u >= 0.0f && u <= 20.0f && std::fabs(fy - 16.0f) <= half) HudBlend(out, 0.95f, 0.95f, 0.90f, 1.0f);
      }
    }
  return p;
}

// The pause page's veil (64 x 64), stretched over the screen: a translucent dark blue that
// darkens towards the edges.
Picture PauseVeil() {
  constexpr int kS = 64;
  Picture p(kS, kS);
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kS - 0.5f, v = (static_cast<float>(y) + 0.5f) / kS - 0.5f;
      const float edge = Clamp01(std::hypot(u, v) * 1.6f);
      float* out = p.At(x, y);
      out[0] = 0.02f;
      out[1] = 0.04f;
      out[2] = 0.08f;
      out[3] = 0.45f + 0.3f * edge;
    }
  return p;
}

// --- vehicle browser --- The loading slots of a squad row ("slots_01" to "slots_12", 96 x 16):
// one light box per slot in a row of twelve places, the places beyond the count left dark.
Picture BrowserSlots(int count) {
  constexpr int kW = 96, kH = 16;
  Picture p(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float* out = p.At(x, y);
      const int slot = x / 8;
      const bool box = (x % 8) >= 1 && (x % 8) <= 6 && y >= 3 && y <= 12;
      if (!box) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 0.0f;
        continue;
      }
      const bool used = slot < count;
      out[0] = used ? 0.95f : 0.25f;
      out[1] = used ? 0.80f : 0.27f;
      out[2] = used ? 0.30f : 0.30f;
      out[3] = 1.0f;
    }
  return p;
}
// The radar's pictures (hudtexgen_radar.cpp).
bool HudWriteRadarPictures(const std::filesystem::path& media);
bool HudWriteVehicleInfoPictures(const std::filesystem::path& media);
bool HudWriteTutorialPictures(const std::filesystem::path& media);
// The transport and evacuation menu's pictures and the missions' backgrounds (hudtexgen_transevac.cpp).
bool HudWriteTransevacPictures(const std::filesystem::path& media);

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
  // --- HUD base --- the top panel's and the camera icon's pictures, "base:gui/...".
  const fs::path panel = fs::path(argv[1]) / "gui" / "BaseWindow";
  const fs::path camera = fs::path(argv[1]) / "gui" / "CameraUnderHeliIcon";
  fs::create_directories(panel, error);
  fs::create_directories(camera, error);
  struct HudOutput {
    fs::path file;
    Picture picture;
  };
  const HudOutput hudOutputs[] = {{panel / "panel.dds", HudPanel()},
                                  {panel / "panel_tab.dds", HudPanelTab()},
                                  {panel / "tab.dds", HudTab()},
                                  {panel / "arrow_down.dds", HudArrow(true)},
                                  {panel / "arrow_up.dds", HudArrow(false)},
                                  {panel / "quest_box.dds", HudQuestBox(false)},
                                  {panel / "quest_tick.dds", HudQuestBox(true)},
                                  {panel / "buy.dds", HudBuy()},
                                  {panel / "scroll_knob.dds", HudScrollKnob()},
                                  {panel / "scroll_track.dds", HudScrollTrack()},
                                  {camera / "camera.dds", HudCameraIcon()}};
  for (const HudOutput& output : hudOutputs) {
    Picture picture = output.picture;
    if (!WriteDds(output.file, picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", output.file.string().c_str());
      return 1;
    }
  }
  // --- navigator --- "base:gui/Navigator/...".
  const fs::path navigator = fs::path(argv[1]) / "gui" / "Navigator";
  fs::create_directories(navigator, error);
  const HudOutput navigatorOutputs[] = {{navigator / "panel.dds", NavPanel()},
                                        {navigator / "group.dds", NavGroup()},
                                        {navigator / "speed.dds", NavSpeed(false)},
                                        {navigator / "speed_on.dds", NavSpeed(true)},
                                        {navigator / "menu.dds", NavMenu()},
                                        {navigator / "budget.dds", NavBudgetIcon()},
                                        {navigator / "points.dds", NavPointsIcon()}};
  for (const HudOutput& output : navigatorOutputs) {
    Picture picture = output.picture;
    if (!WriteDds(output.file, picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", output.file.string().c_str());
      return 1;
    }
  }
  // --- objectives --- "base:gui/Objectives/...".
  const fs::path objectives = fs::path(argv[1]) / "gui" / "Objectives";
  fs::create_directories(objectives, error);
  const HudOutput objectivesOutputs[] = {{objectives / "background.dds", ObjPanel()},
                                         {objectives / "tab.dds", ObjTab()},
                                         {objectives / "again.dds", ObjAgain()},
                                         {objectives / "tick_box.dds", HudQuestBox(false)},
                                         {objectives / "tick.dds", HudQuestBox(true)}};
  for (const HudOutput& output : objectivesOutputs) {
    Picture picture = output.picture;
    if (!WriteDds(output.file, picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", output.file.string().c_str());
      return 1;
    }
  }
  // --- unit info bar --- seat icons, civil portraits and ECG strips.
  const fs::path infobar = fs::path(argv[1]) / "gui" / "infobar";
  fs::create_directories(infobar, error);
  const float seatOn[3] = {0.22f, 0.34f, 0.50f}, seatOver[3] = {0.32f, 0.48f, 0.68f}, seatDown[3] = {0.14f, 0.22f, 0.34f};
  const float seatEmpty[3] = {0.12f, 0.13f, 0.15f}, portrait[3] = {0.20f, 0.24f, 0.30f};
  const float figure[3] = {0.92f, 0.90f, 0.84f}, figureDim[3] = {0.32f, 0.34f, 0.38f};
  const HudOutput infoOutputs[] = {{infobar / "icon_infobar_on.dds", InfoSilhouette(64, 56, seatOn, figure, false)},
                                   {infobar / "icon_infobar_ov.dds", InfoSilhouette(64, 56, seatOver, figure, false)},
                                   {infobar / "icon_infobar_cl.dds", InfoSilhouette(64, 56, seatDown, figure, false)},
                                   {infobar / "infoscreen_infobar_leer.dds", InfoSilhouette(64, 56, seatEmpty, figureDim, false)},
                                   {infobar / "civil_male.dds", InfoSilhouette(128, 128, portrait, figure, false)},
                                   {infobar / "civil_female.dds", InfoSilhouette(128, 128, portrait, figure, true)},
                                   {infobar / "civil_vehicle.dds", InfoVehicle(128, 128)},
                                   {infobar / "ekg_beat.dds", InfoEcg(true)},
                                   {infobar / "ekg_flat.dds", InfoEcg(false)},
                                   {infobar / "icon_transport_on.dds", InfoBadge(0.16f, 0.62f, 0.2f, InfoSymbol::kCross, false)},
                                   {infobar / "icon_transport_off.dds", InfoBadge(0.75f, 0.16f, 0.14f, InfoSymbol::kCross, true)},
                                   {infobar / "icon_heli_on.dds", InfoBadge(0.16f, 0.62f, 0.2f, InfoSymbol::kHeli, false)},
                                   {infobar / "icon_heli_off.dds", InfoBadge(0.75f, 0.16f, 0.14f, InfoSymbol::kHeli, true)},
                                   {infobar / "icon_dead.dds", InfoBadge(0.1f, 0.1f, 0.1f, InfoSymbol::kGrave, false)},
                                   {infobar / "icon_repair.dds", InfoBadge(0.62f, 0.42f, 0.1f, InfoSymbol::kWrench, false)},
                                   {infobar / "icon_repair_on.dds", InfoBadge(0.92f, 0.66f, 0.16f, InfoSymbol::kWrench, false)},
                                   {infobar / "equipment_fireextinguisher.dds", InfoExtinguisher()}};
  for (const HudOutput& output : infoOutputs) {
    Picture picture = output.picture;
    if (!WriteDds(output.file, picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", output.file.string().c_str());
      return 1;
    }
  }
  // The rescue dog's seat icon, named in its unit's folder.
  const fs::path dogFolder = fs::path(argv[1]) / "Units" / "Personnel" / "Ambulance" / "030dog leader";
  fs::create_directories(dogFolder, error);
  Picture dog = InfoDogSeat(seatOn, figure);
  if (!WriteDds(dogFolder / "icon_dog_infobar_on.dds", dog)) {
    std::fprintf(stderr, "hudtexgen: cannot write %s\n", (dogFolder / "icon_dog_infobar_on.dds").string().c_str());
    return 1;
  }
  const fs::path medals = fs::path(argv[1]) / "gui" / "MainMenu" / "Achievements";
  const fs::path speeds = fs::path(argv[1]) / "gui" / "GameSpeedWindow";
  const fs::path pause = fs::path(argv[1]) / "gui" / "PausePage";
  for (const fs::path& dir : {medals, speeds, pause}) fs::create_directories(dir, error);
  std::vector<HudOutput> popupOutputs;
  for (int number = 1; number <= 38; ++number) {
    char name[32];
    std::snprintf(name, sizeof(name), "achievement_%02d.dds", number);
    popupOutputs.push_back({medals / name, AchievementMedal(number)});
  }
  for (int speed = 0; speed < 3; ++speed)
    popupOutputs.push_back({speeds / ("speed" + std::to_string(speed) + ".dds"), GameSpeedIcon(speed + 1)});
  popupOutputs.push_back({pause / "pause.dds", PauseVeil()});
  for (const HudOutput& output : popupOutputs) {
    Picture picture = output.picture;
    if (!WriteDds(output.file, picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", output.file.string().c_str());
      return 1;
    }
  }
  // --- vehicle browser --- "base:gui/VehicleBrowser/slots_01.dds" to "slots_12.dds".
  const fs::path browser = fs::path(argv[1]) / "gui" / "VehicleBrowser";
  fs::create_directories(browser, error);
  for (int count = 1; count <= 12; ++count) {
    char name[32];
    std::snprintf(name, sizeof(name), "slots_%02d.dds", count);
    Picture picture = BrowserSlots(count);
    if (!WriteDds(browser / name, picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", (browser / name).string().c_str());
      return 1;
    }
  }
  // --- radar --- "base:gui/radar/...".
  if (!HudWriteRadarPictures(fs::path(argv[1]))) return 1;
  // --- vehicle info --- crew and equipment buttons, the free and blocked seats.
  if (!HudWriteVehicleInfoPictures(fs::path(argv[1]))) return 1;
  // --- tutorial pages and voice calibration --- the overlay, the message box, the bar.
  if (!HudWriteTutorialPictures(fs::path(argv[1]))) return 1;
  // --- transport and evacuation menu --- its plate, tabs, slots and button, the missions' pictures.
  if (!HudWriteTransevacPictures(fs::path(argv[1]))) return 1;
  return 0;
}
