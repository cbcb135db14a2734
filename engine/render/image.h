// Pictures in memory: rows of RGBA bytes, top row first. They are what textures are made from,
// what the renderer reads back, and the bitmaps the game samples directly (colour gradients).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"

namespace eng {

class Image {
 public:
  Image() = default;
  // A picture of the given size filled with one colour; an empty picture for sizes below 1.
  Image(int width, int height, const Color& fill = Color{0, 0, 0, 255});

  // Decodes PNG, TGA, BMP or JPEG bytes (told by their first bytes before the decoder sees
  // them). False (picture unchanged) with the reason in `error` for anything else, broken data,
  // pictures larger than 8192 on a side, or a header naming more pixels than the bytes hold.
  bool Decode(const std::uint8_t* data, std::size_t size, std::string& error);
  // Reads and decodes a file through the engine's file-stream manager.
  bool Load(const std::string& name, std::string& error);
  // Writes the picture as a PNG file at a path of the local file system.
  bool SavePng(const std::string& path) const;
  // Encodes the picture as PNG bytes.
  bool EncodePng(std::vector<std::uint8_t>& out) const;

  bool IsEmpty() const { return mWidth <= 0 || mHeight <= 0; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  const std::uint8_t* GetPixels() const { return mPixels.data(); }
  std::uint8_t* GetPixels() { return mPixels.data(); }

  // Pixels outside the picture read as transparent black and are not written.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& color);

  // The texel under (u, v), each 0 to 1 across the picture, without filtering: the texel whose
  // cell holds the coordinate, where 1.0 (and beyond) picks the last texel and 0 (and below) the
  // first. The channels come as floats from 0 to 255 (red, green, blue, alpha). An empty
  // picture gives 0 for all four.
  void LookupTexelColor(float u, float v, float rgba[4]) const;

  // Flips the rows (OpenGL reads bottom row first).
  void FlipVertically();

 private:
  int mWidth = 0;
  int mHeight = 0;
  std::vector<std::uint8_t> mPixels;
};

// Pictures loaded by name, shared while someone holds them. A name that fails to load is
// reported and answers null.
std::shared_ptr<const Image> LoadBitmap(const std::string& name);

}  // namespace eng
