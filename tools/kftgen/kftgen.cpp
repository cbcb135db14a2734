// kftgen: writes a floor texture file, or the sample map's height map.
//   kftgen PICTURE.tga OUTPUT.kft   the picture (32-bit, sides multiples of 512) as base images
//   kftgen --sample OUTPUT.kft      a painted 1024 x 1024 ground: four tiles around the origin
//   kftgen --meadow OUTPUT.kft      the default map's ground: meadow without the track, on the
//                                   same four tiles
//   kftgen --sample-heights OUTPUT  the sample map's 256 x 256 height map: rolling hills with a
//                                   level valley along the gravel track near the origin
// Every tile with a base image is composited and compressed (diffuse DXT5, normal DXT1) and the
// file is written as the editor saves it (the painted sample ground with the quick range fit).
// The output depends only on the input.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "game/scene/terrain_streamer.h"
#include "game/scene/tile_compositor.h"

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

// The default map's ground: meadow with a few worn patches of grass and earth, rows from the top
// (its street, pavements and paths are objects of their own).
std::vector<uint8_t> MeadowTga(int size) {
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
      const float grain = Noise(x, y, 4, size, 5u);
      const float patches = Noise(x, y, 128, size, 17u) * 0.7f + Noise(x, y, 32, size, 91u) * 0.3f;
      float r = 72.0f + 36.0f * grain;
      float g = 118.0f + 46.0f * grain;
      float b = 46.0f + 18.0f * grain;
      if (patches > 0.7f) {  // worn grass and earth
        const float t = std::fmin(0.7f, (patches - 0.7f) * 5.0f);
        r += t * (112.0f - r);
        g += t * (104.0f - g);
        b += t * (66.0f - b);
      }
      bytes.push_back(static_cast<uint8_t>(std::fmin(255.0f, b)));
      bytes.push_back(static_cast<uint8_t>(std::fmin(255.0f, g)));
      bytes.push_back(static_cast<uint8_t>(std::fmin(255.0f, r)));
      bytes.push_back(255);
    }
  }
  return bytes;
}

// The relief of the sample ground's surface, in the picture's pixels: grain of the grass, the
// lumps of bare earth and the gravel of the track.
float SampleBump(int x, int y, int size) {
  const float patches = Noise(x, y, 128, size, 17u) * 0.7f + Noise(x, y, 32, size, 91u) * 0.3f;
  float h = Noise(x, y, 4, size, 5u) * 0.8f + Noise(x, y, 16, size, 41u) * 0.6f;
  if (patches > 0.62f) h += std::fmin(1.0f, (patches - 0.62f) * 8.0f) * 1.5f;
  const float track = std::fabs(static_cast<float>(y) - (static_cast<float>(size) * 0.5f +
                                                          90.0f * std::sin(static_cast<float>(x) * 0.006f)));
  if (track < 24.0f) h += Noise(x, y, 2, size, 77u) * 1.2f - 0.8f * std::fmax(0.0f, 1.0f - track / 24.0f);
  return h;
}

// The normal picture of the sample ground (top row first): the relief's slopes as normals whose
// red leans towards +x and green towards the picture's top.
TilePictureRef SampleNormals(int size) {
  auto picture = std::make_shared<TilePicture>();
  picture->width = size;
  picture->height = size;
  picture->pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  constexpr float kStrength = 0.9f;
  // The relief once per pixel: each normal reads its four neighbours.
  const size_t width = static_cast<size_t>(size);
  std::vector<float> bump(width * width);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) bump[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = SampleBump(x, y, size);
  }
  const auto at = [&](int x, int y) { return bump[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = at((x + 1) % size, y) - at((x + size - 1) % size, y);
      // Rows run down the picture: the slope towards the top is minus the slope down the rows.
      const float dy = at(x, (y + size - 1) % size) - at(x, (y + 1) % size);
      float n[3] = {-dx * kStrength, -dy * kStrength, 1.0f};
      const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      uint8_t* p = &picture->pixels[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(std::lround((n[2] / l * 0.5f + 0.5f) * 255.0f));  // blue
      p[1] = static_cast<uint8_t>(std::lround((n[1] / l * 0.5f + 0.5f) * 255.0f));  // green
      p[2] = static_cast<uint8_t>(std::lround((n[0] / l * 0.5f + 0.5f) * 255.0f));  // red
      p[3] = 255;
    }
  }
  return picture;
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
                 "usage: kftgen PICTURE.tga OUTPUT.kft | kftgen --sample OUTPUT.kft | kftgen --meadow OUTPUT.kft | kftgen "
                 "--sample-heights OUTPUT\n");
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
  const bool meadow = input == "--meadow";
  if (input == "--sample" || meadow) {
    temporary = output + ".tga";
    const std::vector<uint8_t> picture = meadow ? MeadowTga(1024) : SampleTga(1024);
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
  if (!temporary.empty() && !meadow) {
    // The painted sample ground is compressed with the quick range fit: the iterative cluster
    // fit the editor uses for a picture it is given took nine tenths of the generator's time on
    // its eight 1024 x 1024 textures, for a ground of noise whose blocks the two fits render
    // alike. A picture given on the command line keeps the editor's compression.
    streamer.SetCompression(TileCompression::kRangeFit);
    // The sample ground's normal map: one detail polygon over its four tiles that paints only
    // the normal texture, its picture laid on the world at the ground picture's 4 units a pixel.
    TileDrawItem bumps;
    bumps.kind = TileDrawItem::kDetailPolygon;
    bumps.points = {{-2048, -2048, 0}, {2048, -2048, 0}, {2048, 2048, 0}, {-2048, 2048, 0}};
    bumps.closed = true;
    bumps.worldAligned = true;
    bumps.textureScale = 4.0f;
    // Lined up with the ground picture: its column 0 at x = -2048, and its rows (which the
    // compositor counts from the bottom) with row 0 at y = -2048.
    bumps.offsetB = 512.0f;
    bumps.offsetA = 511.5f;
    bumps.skipInDiffuse = true;
    auto opaque = std::make_shared<TilePicture>();
    opaque->width = opaque->height = 1024;
    opaque->pixels.assign(static_cast<size_t>(1024 * 1024 * 4), 255);
    bumps.colour = opaque;
    bumps.normal = SampleNormals(1024);
    streamer.SetDrawItemCollector([bumps](int tile, std::vector<TileDrawItem>& items) {
      const int x = tile % 16;
      const int y = tile / 16;
      if (x >= 7 && x <= 8 && y >= 7 && y <= 8) items.push_back(bumps);
    });
  }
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
