// kftgen: writes a floor texture file, or the sample map's height map.
//   kftgen PICTURE.tga OUTPUT.kft   the picture (32-bit, sides multiples of 512) as base images
//   kftgen --sample OUTPUT.kft      a painted 1024 x 1024 ground: four tiles around the origin
//   kftgen --sample-heights OUTPUT  the sample map's 256 x 256 height map: rolling hills with a
//                                   level valley along the gravel track near the origin
// Every tile with a base image is composited and compressed (diffuse DXT5, normal DXT1) and the
// file is written as the editor saves it. The output depends only on the input.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "game/scene/terrain_streamer.h"

namespace {

// Smooth value noise on a lattice of `cell` pixels, wrapping at `size`.
float Noise(int x, int y, int cell, int size, uint32_t seed) {
  const auto lattice = [&](int i, int j) {
    const int n = size / cell;
    uint32_t h = static_cast<uint32_t>(((i % n) + n) % n) * 374761393u + static_cast<uint32_t>(((j % n) + n) % n) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
  };
  const int i = x / cell;
  const int j = y / cell;
  float fx = static_cast<float>(x % cell) / static_cast<float>(cell);
  float fy = static_cast<float>(y % cell) / static_cast<float>(cell);
  fx = fx * fx * (3.0f - 2.0f * fx);
  fy = fy * fy * (3.0f - 2.0f * fy);
  const float a = lattice(i, j) + fx * (lattice(i + 1, j) - lattice(i, j));
  const float b = lattice(i, j + 1) + fx * (lattice(i + 1, j + 1) - lattice(i, j + 1));
  return a + fy * (b - a);
}

// The sample ground: meadow with patches of earth and a gravel track, rows from the top.
std::vector<uint8_t> SampleTga(int size) {
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;
  bytes[12] = static_cast<uint8_t>(size & 0xFF);
  bytes[13] = static_cast<uint8_t>(size >> 8);
  bytes[14] = static_cast<uint8_t>(size & 0xFF);
  bytes[15] = static_cast<uint8_t>(size >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // top-left origin, 8 alpha bits
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float patches = Noise(x, y, 128, size, 17u) * 0.7f + Noise(x, y, 32, size, 91u) * 0.3f;
      const float grain = Noise(x, y, 4, size, 5u);
      float r = 70.0f + 40.0f * grain;
      float g = 110.0f + 50.0f * grain;
      float b = 45.0f + 20.0f * grain;
      if (patches > 0.62f) {  // bare earth
        const float t = std::fmin(1.0f, (patches - 0.62f) * 8.0f);
        r += t * (120.0f - r);
        g += t * (95.0f - g);
        b += t * (60.0f - b);
      }
      const float track = std::fabs(static_cast<float>(y) - (static_cast<float>(size) * 0.5f +
                                                              90.0f * std::sin(static_cast<float>(x) * 0.006f)));
      if (track < 24.0f) {  // gravel track
        const float t = track < 18.0f ? 1.0f : (24.0f - track) / 6.0f;
        r += t * (150.0f + 30.0f * grain - r);
        g += t * (140.0f + 30.0f * grain - g);
        b += t * (125.0f + 30.0f * grain - b);
      }
      bytes.push_back(static_cast<uint8_t>(std::fmin(255.0f, b)));
      bytes.push_back(static_cast<uint8_t>(std::fmin(255.0f, g)));
      bytes.push_back(static_cast<uint8_t>(std::fmin(255.0f, r)));
      bytes.push_back(255);
    }
  }
  return bytes;
}

// The sample map's heights: width, height, then the samples (row 0 at the high-y edge), all
// little-endian.
std::vector<uint8_t> SampleHeights(int n) {
  std::vector<uint8_t> bytes;
  const auto put32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  put32(static_cast<uint32_t>(n));
  put32(static_cast<uint32_t>(n));
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const float x = static_cast<float>(c) / static_cast<float>(n - 1) * 32768.0f - 16384.0f;
      const float y = 16384.0f - static_cast<float>(r) / static_cast<float>(n - 1) * 32768.0f;
      const float hills = 4200.0f * std::sin(x / 1500.0f) * std::cos(y / 1900.0f) + 2500.0f * std::sin((x + y) / 3700.0f);
      // The valley follows the gravel track of the sample ground (its picture's 4 units a pixel,
      // centred on the origin).
      const float track = std::fabs(y + 360.0f * std::sin(0.0015f * x + 3.072f));
      const float level = std::fmin(1.0f, track / 1500.0f);
      const float h = 20000.0f + hills * level * level + std::fabs(x) * 0.25f;
      const uint16_t v = static_cast<uint16_t>(std::fmax(0.0f, std::fmin(65535.0f, h)));
      bytes.push_back(static_cast<uint8_t>(v & 0xFF));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: kftgen PICTURE.tga OUTPUT.kft | kftgen --sample OUTPUT.kft | kftgen --sample-heights OUTPUT\n");
    return 2;
  }
  if (std::string(argv[1]) == "--sample-heights") {
    const std::vector<uint8_t> heights = SampleHeights(256);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(heights.data()), static_cast<std::streamsize>(heights.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "kftgen: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  FSDeviceLocal local;  // plain paths go to it
  std::string input = argv[1];
  const std::string output = std::filesystem::absolute(argv[2]).string();
  std::string temporary;
  if (input == "--sample") {
    temporary = output + ".tga";
    const std::vector<uint8_t> picture = SampleTga(1024);
    std::ofstream out(temporary, std::ios::binary);
    out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    if (!out) {
      std::fprintf(stderr, "kftgen: cannot write %s\n", temporary.c_str());
      return 1;
    }
    input = temporary;
  }
  input = std::filesystem::absolute(input).string();

  TerrainTextureStreamer streamer(false);
  streamer.SetMode(TerrainMode::kEditor);
  bool refused = false;
  streamer.SetMessageBox([&](const char* title, const char* text) {
    std::fprintf(stderr, "kftgen: %s: %s\n", title, text);
    refused = true;
  });
  const bool ok = streamer.ImportBaseTexture(FSWideFromNative(input.c_str()).c_str()) &&
                  streamer.SaveFloorTextures(FSWideFromNative(output.c_str()).c_str());
  if (!temporary.empty()) std::remove(temporary.c_str());
  if (!ok) {
    if (!refused) std::fprintf(stderr, "kftgen: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
