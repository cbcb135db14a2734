// The painting helpers and file writers the build's texture generators share (particletexgen,
// decaltexgen, watertexgen and others): a float RGBA picture, deterministic value noise, painting
// a function over a picture and normal maps from height fields, and writers of uncompressed
// 32-bit DDS and TGA files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace texgen {

namespace fs = std::filesystem;

inline constexpr float kPi = 3.14159265358979f;

// A picture of straight (not premultiplied) RGBA floats 0..1.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<float> rgba;

  Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0.0f) {}
  float* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
};

// ---- noise ----------------------------------------------------------------------------------

inline uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

inline float Lattice(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xFFFFu) / 65535.0f; }

inline float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise that wraps with the period (in lattice cells), 0..1.
inline float ValueNoise(float x, float y, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = Smooth(x - static_cast<float>(x0));
  const float fy = Smooth(y - static_cast<float>(y0));
  auto wrap = [period](int v) { return ((v % period) + period) % period; };
  const float a = Lattice(wrap(x0), wrap(y0), seed);
  const float b = Lattice(wrap(x0 + 1), wrap(y0), seed);
  const float c = Lattice(wrap(x0), wrap(y0 + 1), seed);
  const float d = Lattice(wrap(x0 + 1), wrap(y0 + 1), seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise over u, v in 0..1 (tiles), 0..1.
inline float Fbm(float u, float v, int octaves, int baseCells, uint32_t seed) {
  float sum = 0.0f;
  float amplitude = 0.5f;
  float norm = 0.0f;
  int cells = baseCells;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * ValueNoise(u * static_cast<float>(cells), v * static_cast<float>(cells), cells, seed + static_cast<uint32_t>(i) * 101u);
    norm += amplitude;
    amplitude *= 0.5f;
    cells *= 2;
  }
  return sum / norm;
}

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float SmoothStep(float a, float b, float v) { return Smooth(Clamp01((v - a) / (b - a))); }

// ---- painting -----------------------------------------------------------------------------

// Paints f(u, v) over the picture, u from 0 at the left to 1 at the right, v from 0 at the top.
inline void Paint(Picture& picture, const std::function<void(float, float, float*)>& f) {
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      f((static_cast<float>(x) + 0.5f) / static_cast<float>(picture.width),
        (static_cast<float>(y) + 0.5f) / static_cast<float>(picture.height), picture.At(x, y));
}

// A normal map from a height field h(u, v): the slope across the picture tips the normal.
inline Picture NormalMap(int width, int height, float strength, const std::function<float(float, float)>& h) {
  Picture p(width, height);
  const float du = 1.0f / static_cast<float>(width);
  const float dv = 1.0f / static_cast<float>(height);
  Paint(p, [&](float u, float v, float* out) {
    const float sx = (h(u + du, v) - h(u - du, v)) * strength;
    const float sy = (h(u, v - dv) - h(u, v + dv)) * strength;  // green leans towards the top
    const float length = std::sqrt(sx * sx + sy * sy + 1.0f);
    out[0] = 0.5f - 0.5f * sx / length;
    out[1] = 0.5f - 0.5f * sy / length;
    out[2] = 0.5f + 0.5f / length;
    out[3] = 1.0f;
  });
  return p;
}

// ---- writers --------------------------------------------------------------------------------

inline uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// Uncompressed DDS, 32 bits per pixel (B, G, R, A in memory), one level, top row first.
inline bool WriteDds(const fs::path& path, Picture& picture) {
  std::vector<uint8_t> out;
  out.reserve(128 + picture.rgba.size());
  out.insert(out.end(), {'D', 'D', 'S', ' '});
  Put32(out, 124);                           // header size
  Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  Put32(out, static_cast<uint32_t>(picture.height));
  Put32(out, static_cast<uint32_t>(picture.width));
  Put32(out, static_cast<uint32_t>(picture.width) * 4);
  Put32(out, 0);  // depth
  Put32(out, 0);  // mip levels
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  Put32(out, 32);           // pixel format size
  Put32(out, 0x1 | 0x40);   // alpha pixels, RGB
  Put32(out, 0);            // no four-cc
  Put32(out, 32);           // bits per pixel
  Put32(out, 0x00FF0000u);  // red
  Put32(out, 0x0000FF00u);  // green
  Put32(out, 0x000000FFu);  // blue
  Put32(out, 0xFF000000u);  // alpha
  Put32(out, 0x1000);       // texture
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const float* p = picture.At(x, y);
      out.push_back(Byte(p[2]));
      out.push_back(Byte(p[1]));
      out.push_back(Byte(p[0]));
      out.push_back(Byte(p[3]));
    }
  return WriteFile(path, out);
}

// Uncompressed true-colour TGA with an 8-bit alpha channel, top row first.
inline bool WriteTga(const fs::path& path, Picture& picture) {
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out.push_back(static_cast<uint8_t>(picture.width & 0xFF));
  out.push_back(static_cast<uint8_t>(picture.width >> 8));
  out.push_back(static_cast<uint8_t>(picture.height & 0xFF));
  out.push_back(static_cast<uint8_t>(picture.height >> 8));
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, top-left origin
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const float* p = picture.At(x, y);
      out.push_back(Byte(p[2]));
      out.push_back(Byte(p[1]));
      out.push_back(Byte(p[0]));
      out.push_back(Byte(p[3]));
    }
  return WriteFile(path, out);
}

}  // namespace texgen
