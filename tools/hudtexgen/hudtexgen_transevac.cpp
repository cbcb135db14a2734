// hudtexgen's pictures of the transport and evacuation menu:
//  - MEDIA_DIR/gui/TransEvacMenu/panel.dds (400 x 340): the menu's plate, dark blue steel with a
//    bright rim, a header band and two sunken fields (the squad list's and the slots');
//  - tab.dds and tab_on.dds (128 x 32): a department tab, grey-blue and, when chosen, amber;
//  - slot_vehicle.dds (96 x 72) and slot_person.dds (64 x 64): an empty slot, a sunken plate
//    with the faint outline of a truck or of a person;
//  - send.dds (128 x 32): the send button, a green plate with a light edge;
//  - MEDIA_DIR/gui/loading/bg_m01.dds to bg_m03.dds (512 x 384): the missions' pictures behind
//    the menu, a town's skyline under a dusk sky with a fire's glow and smoke (1), a ring road
//    at night with its lights (2) and a flooded old town under a storm sky (3).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "tools/particletexgen/texture_writer.h"

namespace {

using namespace texgen;

float TransevacCover(float distance, float texel) { return Clamp01(0.5f - distance / texel); }

void TransevacBlend(float* out, float r, float g, float b, float a) {
  const float keep = out[3] * (1.0f - a);
  const float alpha = a + keep;
  if (alpha <= 0.0f) return;
  out[0] = (r * a + out[0] * keep) / alpha;
  out[1] = (g * a + out[1] * keep) / alpha;
  out[2] = (b * a + out[2] * keep) / alpha;
  out[3] = alpha;
}

// Signed distance to a rounded box centred at (cx, cy) with half sizes hx, hy.
float TransevacBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
  const float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
  return std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f)) + std::fmin(std::fmax(qx, qy), 0.0f) - r;
}

// A small deterministic hash in 0..1.
float TransevacHash(int a, int b) {
  uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Smooth value noise over a grid of `cells`.
float TransevacNoise(float u, float v, float cells, int seed) {
  const float x = u * cells, y = v * cells;
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = Smooth(x - static_cast<float>(ix)), fy = Smooth(y - static_cast<float>(iy));
  auto at = [&](int dx, int dy) { return TransevacHash(ix + dx + seed * 131, iy + dy - seed * 71); };
  const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
  const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
  return top + (bottom - top) * fy;
}

Picture TransevacPanel() {
  constexpr int kW = 400, kH = 340;
  Picture p(kW, kH);
  const float texel = 1.0f / kW;
  Paint(p, [&](float u, float v, float* out) {
    const float y = v * kH / kW;  // square units across the width
    const float h = static_cast<float>(kH) / kW;
    const float plate = TransevacBox(u, y, 0.5f, h * 0.5f, 0.5f, h * 0.5f, 0.02f);
    TransevacBlend(out, 0.55f, 0.62f, 0.70f, TransevacCover(plate, texel));
    const float shade = 0.10f + 0.05f * (1.0f - v);
    TransevacBlend(out, shade * 0.8f, shade, shade * 1.35f, TransevacCover(plate + 0.006f, texel) * 0.96f);
    // The header band with a thin amber line under it.
    if (y < 0.105f) TransevacBlend(out, 0.16f, 0.21f, 0.30f, TransevacCover(plate + 0.006f, texel) * 0.9f);
    TransevacBlend(out, 0.85f, 0.62f, 0.22f, TransevacCover(std::fabs(y - 0.108f) - 0.0015f, texel) *
                                                 TransevacCover(std::fabs(u - 0.5f) - 0.47f, texel));
    // The two sunken fields: the list on the left, the slots on the right.
    // In the layout's units (800 across): the list at x 16..384, y 88..600; the slots at
    // x 388..784, y 88..440.
    const float list = TransevacBox(u, y, 200.0f / 800.0f, 344.0f / 800.0f, 184.0f / 800.0f, 256.0f / 800.0f, 0.01f);
    const float slots = TransevacBox(u, y, 586.0f / 800.0f, 264.0f / 800.0f, 198.0f / 800.0f, 176.0f / 800.0f, 0.01f);
    for (float d : {list, slots}) {
      TransevacBlend(out, 0.03f, 0.04f, 0.06f, TransevacCover(d, texel) * 0.55f);
      TransevacBlend(out, 0.32f, 0.38f, 0.46f, TransevacCover(std::fabs(d) - 0.0012f, texel) * 0.7f);
    }
    // A faint brushed grain.
    const float grain = TransevacNoise(u * 0.2f, v * 8.0f, 40.0f, 3) - 0.5f;
    out[0] += grain * 0.02f;
    out[1] += grain * 0.02f;
    out[2] += grain * 0.025f;
  });
  return p;
}

Picture TransevacTab(bool on) {
  constexpr int kW = 128, kH = 32;
  Picture p(kW, kH);
  const float texel = 1.0f / kW;
  const float h = static_cast<float>(kH) / kW;
  Paint(p, [&](float u, float v, float* out) {
    const float y = v * h;
    const float box = TransevacBox(u, y, 0.5f, h * 0.5f + 0.02f, 0.49f, h * 0.5f, 0.04f);
    const float top = on ? 0.95f : 0.42f, bottom = on ? 0.62f : 0.22f;
    const float k = top + (bottom - top) * v;
    if (on)
      TransevacBlend(out, k * 0.95f, k * 0.68f, k * 0.22f, TransevacCover(box, texel));
    else
      TransevacBlend(out, k * 0.62f, k * 0.74f, k * 0.95f, TransevacCover(box, texel));
    TransevacBlend(out, 1.0f, 1.0f, 1.0f, TransevacCover(std::fabs(box + 0.006f) - 0.004f, texel) * 0.35f);
  });
  return p;
}

// An empty slot; `vehicle` draws a truck's outline, else a person's.
Picture TransevacSlot(int width, int height, bool vehicle) {
  Picture p(width, height);
  const float texel = 1.0f / static_cast<float>(width);
  const float h = static_cast<float>(height) / static_cast<float>(width);
  Paint(p, [&](float u, float v, float* out) {
    const float y = v * h;
    const float box = TransevacBox(u, y, 0.5f, h * 0.5f, 0.48f, h * 0.5f - 0.02f, 0.07f);
    TransevacBlend(out, 0.30f, 0.36f, 0.44f, TransevacCover(box, texel));
    TransevacBlend(out, 0.06f, 0.08f, 0.11f, TransevacCover(box + 0.03f, texel));
    float shape = 0.0f;
    if (vehicle) {
      const float body = TransevacBox(u, y, 0.43f, h * 0.52f, 0.28f, 0.12f, 0.02f);
      const float cab = TransevacBox(u, y, 0.80f, h * 0.56f, 0.10f, 0.09f, 0.03f);
      const float wheels = std::fmin(std::hypot(u - 0.28f, y - h * 0.74f), std::hypot(u - 0.76f, y - h * 0.74f)) - 0.065f;
      shape = std::fmin(std::fmin(body, cab), wheels);
    } else {
      const float head = std::hypot(u - 0.5f, y - 0.33f) - 0.12f;
      const float torso = TransevacBox(u, y, 0.5f, 0.72f, 0.22f, 0.17f, 0.11f);
      shape = std::fmin(head, torso);
    }
    // The outline only: an empty slot waits for its unit.
    TransevacBlend(out, 0.40f, 0.48f, 0.58f, TransevacCover(std::fabs(shape) - 0.008f, texel) * 0.8f);
  });
  return p;
}

Picture TransevacSend() {
  constexpr int kW = 128, kH = 32;
  Picture p(kW, kH);
  const float texel = 1.0f / kW;
  const float h = static_cast<float>(kH) / kW;
  Paint(p, [&](float u, float v, float* out) {
    const float y = v * h;
    const float box = TransevacBox(u, y, 0.5f, h * 0.5f, 0.49f, h * 0.5f - 0.01f, 0.05f);
    const float k = 0.78f - 0.35f * v;
    TransevacBlend(out, 0.10f, 0.30f, 0.12f, TransevacCover(box, texel));
    TransevacBlend(out, 0.18f * k, 0.72f * k, 0.28f * k, TransevacCover(box + 0.012f, texel));
    TransevacBlend(out, 1.0f, 1.0f, 1.0f, TransevacCover(std::fabs(y - 0.03f) - 0.006f, texel) * 0.25f *
                                              TransevacCover(box + 0.02f, texel));
  });
  return p;
}

// A mission's picture: sky, skyline and ground of the scene.
Picture TransevacBackground(int mission) {
  constexpr int kW = 512, kH = 384;
  Picture p(kW, kH);
  Paint(p, [&](float u, float v, float* out) {
    // The sky.
    float top[3], horizon[3];
    if (mission == 1) {
      const float t[3] = {0.10f, 0.09f, 0.22f}, b[3] = {0.95f, 0.45f, 0.18f};
      for (int i = 0; i < 3; ++i) top[i] = t[i], horizon[i] = b[i];
    } else if (mission == 2) {
      const float t[3] = {0.01f, 0.02f, 0.07f}, b[3] = {0.10f, 0.16f, 0.32f};
      for (int i = 0; i < 3; ++i) top[i] = t[i], horizon[i] = b[i];
    } else {
      const float t[3] = {0.16f, 0.18f, 0.21f}, b[3] = {0.46f, 0.50f, 0.54f};
      for (int i = 0; i < 3; ++i) top[i] = t[i], horizon[i] = b[i];
    }
    const float skyline = 0.62f;
    const float s = Clamp01(v / skyline);
    for (int i = 0; i < 3; ++i) out[i] = top[i] + (horizon[i] - top[i]) * s * s;
    out[3] = 1.0f;
    // Clouds (storm for mission 3), stars at night.
    const float cloud = TransevacNoise(u * 2.0f, v * 4.0f, 6.0f, mission) * 0.6f + TransevacNoise(u, v, 24.0f, mission + 7) * 0.4f;
    const float cloudAmount = mission == 3 ? 0.75f : 0.35f;
    const float c = Clamp01((cloud - 0.5f) * 3.0f) * cloudAmount * (1.0f - s * 0.5f);
    const float cloudColour = mission == 1 ? 0.30f : mission == 2 ? 0.06f : 0.28f;
    for (int i = 0; i < 3; ++i) out[i] += (cloudColour - out[i]) * c;
    if (mission == 2 && TransevacHash(static_cast<int>(u * 512.0f), static_cast<int>(v * 384.0f)) > 0.997f && v < 0.5f)
      for (int i = 0; i < 3; ++i) out[i] = 0.85f;
    // The skyline: blocks of houses of hashed heights, with lit windows.
    const int block = static_cast<int>(u * 24.0f);
    const float height = 0.08f + 0.16f * TransevacHash(block, mission) + (block % 5 == 2 ? 0.10f : 0.0f);
    const float roof = skyline - height;
    if (v > roof) {
      const float shade = 0.05f + 0.04f * TransevacHash(block, 11);
      out[0] = shade;
      out[1] = shade * 1.05f;
      out[2] = shade * 1.2f;
      const int wx = static_cast<int>(u * 24.0f * 5.0f), wy = static_cast<int>((v - roof) * 60.0f);
      const float fx = u * 24.0f * 5.0f - static_cast<float>(wx), fy = (v - roof) * 60.0f - static_cast<float>(wy);
      if (fx > 0.3f && fx < 0.7f && fy > 0.3f && fy < 0.75f && TransevacHash(wx, wy + mission * 97) > 0.62f) {
        out[0] = 0.95f;
        out[1] = 0.80f;
        out[2] = 0.45f;
      }
    }
    // The ground: a street in the light of the town, a road with lamps, or flood water.
    if (v > skyline) {
      const float g = (v - skyline) / (1.0f - skyline);
      if (mission == 3) {
        const float ripple = 0.5f + 0.5f * std::sin(v * 180.0f + TransevacNoise(u, v, 30.0f, 5) * 6.0f);
        out[0] = 0.18f + 0.10f * ripple * (1.0f - g);
        out[1] = 0.24f + 0.10f * ripple * (1.0f - g);
        out[2] = 0.26f + 0.08f * ripple * (1.0f - g);
      } else {
        out[0] = 0.10f + 0.06f * g;
        out[1] = 0.10f + 0.06f * g;
        out[2] = 0.11f + 0.06f * g;
        if (mission == 2) {
          // The ring road's two carriageways with their lights running towards the horizon.
          const float lane = std::fabs(v - 0.80f);
          if (lane < 0.05f) {
            out[0] = 0.16f;
            out[1] = 0.16f;
            out[2] = 0.17f;
          }
          const float dash = std::fmod(u * 40.0f, 1.0f);
          if (lane < 0.004f && dash < 0.5f) out[0] = out[1] = out[2] = 0.85f;
          const float lamps = std::fmod(u * 12.0f, 1.0f);
          if (std::fabs(v - 0.73f) < 0.006f && lamps < 0.08f) {
            out[0] = 1.0f;
            out[1] = 0.85f;
            out[2] = 0.5f;
          }
          const float cars = std::fmod(u * 7.0f + 0.3f, 1.0f);
          if (std::fabs(v - 0.83f) < 0.006f && cars < 0.03f) {
            out[0] = 1.0f;
            out[1] = 0.1f;
            out[2] = 0.08f;
          }
        }
      }
    }
    // The burning warehouse: an orange glow over its block and a column of smoke.
    if (mission == 1) {
      const float glow = Clamp01(1.0f - std::hypot((u - 0.62f) * 1.4f, (v - 0.55f) * 2.2f) * 2.6f);
      out[0] += glow * 0.55f;
      out[1] += glow * 0.22f;
      out[2] += glow * 0.02f;
      const float column = std::fabs(u - 0.62f - (0.5f - v) * 0.25f) - (0.03f + (0.55f - v) * 0.22f);
      if (v < 0.55f) {
        const float smoke = Clamp01(-column * 8.0f) * (0.5f + 0.5f * TransevacNoise(u, v, 18.0f, 9));
        for (int i = 0; i < 3; ++i) out[i] += (0.12f - out[i]) * smoke * 0.85f;
      }
    }
    // A vignette, so that the menu stands out of the middle.
    const float vignette = 1.0f - 0.45f * Clamp01(std::hypot(u - 0.5f, v - 0.5f) * 1.6f - 0.3f);
    for (int i = 0; i < 3; ++i) out[i] *= vignette;
  });
  return p;
}

bool TransevacWrite(const std::filesystem::path& file, Picture picture) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (WriteDds(file, picture)) return true;
  std::fprintf(stderr, "hudtexgen: cannot write %s\n", file.string().c_str());
  return false;
}

}  // namespace

bool HudWriteTransevacPictures(const std::filesystem::path& media) {
  const std::filesystem::path menu = media / "gui" / "TransEvacMenu";
  if (!TransevacWrite(menu / "panel.dds", TransevacPanel()) || !TransevacWrite(menu / "tab.dds", TransevacTab(false)) ||
      !TransevacWrite(menu / "tab_on.dds", TransevacTab(true)) ||
      !TransevacWrite(menu / "slot_vehicle.dds", TransevacSlot(96, 72, true)) ||
      !TransevacWrite(menu / "slot_person.dds", TransevacSlot(64, 64, false)) ||
      !TransevacWrite(menu / "send.dds", TransevacSend()))
    return false;
  for (int mission = 1; mission <= 3; ++mission) {
    char name[32];
    std::snprintf(name, sizeof(name), "bg_m%02d.dds", mission);
    if (!TransevacWrite(media / "gui" / "loading" / name, TransevacBackground(mission))) return false;
  }
  return true;
}
