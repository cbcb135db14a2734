// DDS pictures: the texture files of the game's data. The block-compressed kinds DXT1, DXT3 and
// DXT5 are decompressed with libsquish, or handed out as their blocks with all their mip levels
// for a compressed upload; uncompressed files are read through their channel masks
// (RGB with or without alpha, luminance, alpha only; 8 to 32 bits per pixel). Only the first
// picture of a file is read (the largest mip level, the first face of a cube map).
//
// Every size in the header is checked against the bytes that follow before anything is
// allocated or decoded, so broken and hostile files fail with a reason instead of reading past
// their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Image;
struct CompressedImage;

enum class DdsFormat {
  Dxt1,
  Dxt3,
  Dxt5,
  Uncompressed,  // channel masks (see DdsInfo)
};

// What the header of a DDS file describes.
struct DdsInfo {
  int width = 0;
  int height = 0;
  int mipCount = 1;  // at least 1
  DdsFormat format = DdsFormat::Uncompressed;
  // Uncompressed files: bits per pixel and the channel masks (luminance files give their mask
  // as red; an empty mask means the channel is absent).
  int bitsPerPixel = 0;
  std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  bool luminance = false;
  // Offset and size of the first picture's bytes in the file.
  std::size_t dataOffset = 0;
  std::size_t dataSize = 0;
};

// Largest side of a DDS picture that is read.
inline constexpr int kMaxDdsSide = 16384;

// True when the bytes begin with the DDS signature.
bool IsDds(const std::uint8_t* data, std::size_t size);

// Reads and checks the header. False with the reason in `error` for anything that is not a
// supported, complete DDS file.
bool ReadDdsInfo(const std::uint8_t* data, std::size_t size, DdsInfo& info, std::string& error);

// Decodes the first picture into RGBA rows, top row first. False (picture unchanged) with the
// reason in `error`.
bool DecodeDds(const std::uint8_t* data, std::size_t size, Image& image, std::string& error);

// The blocks of a DXT1/3/5 file with its mip levels: as many levels as the header names and the
// file holds completely (at least the first). False (result unchanged) with the reason in
// `error` for uncompressed and broken files.
bool ReadDdsBlocks(const std::uint8_t* data, std::size_t size, CompressedImage& blocks, std::string& error);

// Decodes the first picture as DecodeDds does and, for DXT files, hands out their blocks as
// ReadDdsBlocks does (no levels for uncompressed files). False (both unchanged) with the reason
// in `error`.
bool DecodeDds(const std::uint8_t* data, std::size_t size, Image& image, CompressedImage& blocks,
               std::string& error);

// An uncompressed DDS file of the picture (32 bits per pixel, A8R8G8B8, one mip level).
std::vector<std::uint8_t> EncodeDds(const Image& image);

}  // namespace eng
