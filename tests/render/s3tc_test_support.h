// Helpers of the compressed-texture tests: DXT pictures with mip levels made with libsquish from
// a colourful pattern, and the DDS files that hold them.
#pragma once

#include <squish.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/dxt_blocks.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace s3tctest {

using Bytes = std::vector<std::uint8_t>;

// A picture with smooth gradients, hard edges and (with `alpha`) transparent parts, so that every
// block uses its whole palette.
inline eng::Image Pattern(int width, int height, bool alpha) {
  eng::Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto r = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
      const auto g = static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
      const auto b = static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) * 200 + 30);
      std::uint8_t a = 255;
      if (alpha) a = static_cast<std::uint8_t>((x + y) % 8 < 2 ? 0 : (x * 7 + y * 13) % 256);
      image.SetPixel(x, y, eng::Color{r, g, b, a});
    }
  }
  return image;
}

inline int SquishFlags(eng::TextureFormat format) {
  switch (format) {
    case eng::TextureFormat::Dxt1: return squish::kDxt1;
    case eng::TextureFormat::Dxt3: return squish::kDxt3;
    default: return squish::kDxt5;
  }
}

// The pattern compressed at `levels` mip levels (each level the pattern at its own size).
inline eng::CompressedImage MakeBlocks(eng::TextureFormat format, int width, int height, int levels) {
  eng::CompressedImage out;
  out.format = format;
  out.width = width;
  out.height = height;
  for (int level = 0; level < levels; ++level) {
    const int w = out.GetLevelWidth(level), h = out.GetLevelHeight(level);
    const eng::Image picture = Pattern(w, h, format != eng::TextureFormat::Dxt1);
    std::vector<std::uint8_t> blocks(eng::CompressedLevelSize(format, w, h));
    eng::CompressDxtImage(picture.GetPixels(), w, h, blocks.data(), SquishFlags(format) | squish::kColourRangeFit);
    out.levels.push_back(std::move(blocks));
  }
  return out;
}

inline void Put32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A DDS file of the blocks (all their levels; the header names `namedLevels` when not 0).
inline Bytes MakeDdsFile(const eng::CompressedImage& image, int namedLevels = 0) {
  Bytes out(128, 0);
  std::memcpy(out.data(), "DDS ", 4);
  Put32(out, 4, 124);
  Put32(out, 8, 0x1007 | 0x20000);
  Put32(out, 12, static_cast<std::uint32_t>(image.height));
  Put32(out, 16, static_cast<std::uint32_t>(image.width));
  Put32(out, 28, static_cast<std::uint32_t>(namedLevels ? namedLevels : static_cast<int>(image.levels.size())));
  Put32(out, 76, 32);
  Put32(out, 80, 0x4);
  const char* code = image.format == eng::TextureFormat::Dxt1   ? "DXT1"
                     : image.format == eng::TextureFormat::Dxt3 ? "DXT3"
                                                                : "DXT5";
  std::memcpy(out.data() + 84, code, 4);
  for (const auto& level : image.levels) out.insert(out.end(), level.begin(), level.end());
  return out;
}

// The decoded level as libsquish gives it.
inline eng::Image Decoded(const eng::CompressedImage& image, int level) {
  const int w = image.GetLevelWidth(level), h = image.GetLevelHeight(level);
  eng::Image out(w, h);
  eng::DecompressDxtImage(out.GetPixels(), w, h, image.levels[static_cast<std::size_t>(level)].data(),
                          SquishFlags(image.format));
  return out;
}

// The largest difference of any channel of any pixel (256 for pictures of different sizes).
inline int MaxDifference(const eng::Image& a, const eng::Image& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 256;
  int worst = 0;
  const std::size_t count = static_cast<std::size_t>(a.GetWidth()) * static_cast<std::size_t>(a.GetHeight()) * 4;
  for (std::size_t i = 0; i < count; ++i) {
    const int d = a.GetPixels()[i] - b.GetPixels()[i];
    worst = std::max(worst, d < 0 ? -d : d);
  }
  return worst;
}

}  // namespace s3tctest
