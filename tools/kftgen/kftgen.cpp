// kftgen: writes a floor texture file.
//   kftgen PICTURE.tga OUTPUT.kft   the picture (32-bit, sides multiples of 512) as base images
//   kftgen --sample OUTPUT.kft      a painted 1024 x 1024 ground: four tiles around the origin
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kftgen PICTURE.tga OUTPUT.kft | kftgen --sample OUTPUT.kft\n");
    return 2;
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
