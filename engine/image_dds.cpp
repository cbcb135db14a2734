#include "engine/image_dds.h"

#include <squish.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/render/dxt_blocks.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kHeaderSize = 124;
constexpr std::size_t kPixelFormatSize = 32;
constexpr std::size_t kDataStart = kMagicSize + kHeaderSize;

// Header flags and pixel-format flags.
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfAlpha = 0x2;
constexpr std::uint32_t kPfFourCC = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kPfLuminance = 0x20000;

constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  out[at + 2] = static_cast<std::uint8_t>(v >> 16);
  out[at + 3] = static_cast<std::uint8_t>(v >> 24);
}

int SquishFlags(DdsFormat format) {
  switch (format) {
    case DdsFormat::Dxt1: return squish::kDxt1;
    case DdsFormat::Dxt3: return squish::kDxt3;
    case DdsFormat::Dxt5: return squish::kDxt5;
    case DdsFormat::Uncompressed: break;
  }
  return 0;
}

// One channel of an uncompressed pixel: its mask, the shift that brings it down and its largest
// value, worked out once per picture.
struct ChannelMask {
  explicit ChannelMask(std::uint32_t channelMask, std::uint8_t absentValue)
      : mask(channelMask), absent(absentValue) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }

  // The channel of `pixel` scaled to 0..255 (an empty mask gives `absent`). An eight-bit channel
  // is its own value (the rounded scaling by 255 / 255 leaves it as it is), so the division is
  // left to the other widths.
  // The byte of the pixel an eight-bit channel is on its own (-1: the channel is not a whole byte
  // or there is none).
  int WholeByte() const { return max == 255u && shift % 8 == 0 ? shift / 8 : -1; }

  std::uint8_t Of(std::uint32_t pixel) const {
    if (mask == 0) return absent;
    const std::uint32_t value = (pixel & mask) >> shift;
    if (max == 255u) return static_cast<std::uint8_t>(value);
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255u + max / 2) / max);
  }

  std::uint32_t mask = 0;
  std::uint8_t absent = 0;
  int shift = 0;
  std::uint32_t max = 0;
};

// Where each channel of an uncompressed pixel is one of its bytes or a constant: the shift that
// brings a channel's byte down, 0xff to keep it (0 for a constant) and the constants in their
// places of the picture's pixel (red lowest).
struct WordLayout {
  unsigned shift[4] = {0, 0, 0, 0};
  std::uint32_t keep[4] = {0, 0, 0, 0};
  std::uint32_t fixed = 0;
};

// Reads each pixel as one word and puts the picture's pixel together in registers, stored as one
// word: one load and one store a pixel instead of one of each per channel. The layout is copied
// into locals first so the loop reads nothing else from memory. Little-endian machines only.
template <int Bytes>
void ComposeWords(const std::uint8_t* in, std::uint8_t* out, std::size_t count, const WordLayout& layout) {
  const unsigned s0 = layout.shift[0] & 31u, s1 = layout.shift[1] & 31u, s2 = layout.shift[2] & 31u,
                 s3 = layout.shift[3] & 31u;
  const std::uint32_t k0 = layout.keep[0], k1 = layout.keep[1] << 8, k2 = layout.keep[2] << 16,
                      k3 = layout.keep[3] << 24;
  const std::uint32_t fixed = layout.fixed;
  for (std::size_t i = 0; i < count; ++i, in += Bytes, out += 4) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, in, Bytes);
    const std::uint32_t rgba = fixed | ((pixel >> s0) & k0) | ((pixel >> s1) << 8 & k1) |
                               ((pixel >> s2) << 16 & k2) | ((pixel >> s3) << 24 & k3);
    std::memcpy(out, &rgba, 4);
  }
}

// The layout the game's own tools write (blue, green, red, alpha in the file): red and blue
// trade places, green and alpha stay. Two pixels go through a 64-bit word at a time.
void SwapRedAndBlue(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  constexpr std::uint64_t kStay = 0xff00ff00ff00ff00ull;
  constexpr std::uint64_t kLow = 0x000000ff000000ffull;
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2, in += 8, out += 8) {
    std::uint64_t pixels = 0;
    std::memcpy(&pixels, in, 8);
    const std::uint64_t rgba = (pixels & kStay) | (pixels >> 16 & kLow) | (pixels & kLow) << 16;
    std::memcpy(out, &rgba, 8);
  }
  if (i < count) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, in, 4);
    const std::uint32_t rgba = (pixel & 0xff00ff00u) | (pixel >> 16 & 0xffu) | (pixel & 0xffu) << 16;
    std::memcpy(out, &rgba, 4);
  }
}

}  // namespace

bool IsDds(const std::uint8_t* data, std::size_t size) {
  return data != nullptr && size >= kMagicSize && std::memcmp(data, "DDS ", kMagicSize) == 0;
}

bool ReadDdsInfo(const std::uint8_t* data, std::size_t size, DdsInfo& info, std::string& error) {
  if (!IsDds(data, size)) {
    error = "not a DDS file";
    return false;
  }
  if (size < kDataStart) {
    error = "DDS header cut short";
    return false;
  }
  const std::uint8_t* header = data + kMagicSize;
  if (ReadU32(header) != kHeaderSize) {
    error = "DDS header has a wrong size";
    return false;
  }
  const std::uint32_t flags = ReadU32(header + 4);
  const std::uint32_t height = ReadU32(header + 8);
  const std::uint32_t width = ReadU32(header + 12);
  const std::uint32_t mipCount = ReadU32(header + 24);
  const std::uint8_t* pf = header + 72;
  if (ReadU32(pf) != kPixelFormatSize) {
    error = "DDS pixel format has a wrong size";
    return false;
  }
  if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(kMaxDdsSide) ||
      height > static_cast<std::uint32_t>(kMaxDdsSide)) {
    error = "DDS picture size out of range";
    return false;
  }
  DdsInfo result;
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  result.mipCount = (flags & kFlagMipCount) != 0 && mipCount > 0 ? static_cast<int>(std::min(mipCount, 32u)) : 1;
  result.dataOffset = kDataStart;

  const std::uint32_t pfFlags = ReadU32(pf + 4);
  if ((pfFlags & kPfFourCC) != 0) {
    const std::uint32_t code = ReadU32(pf + 8);
    if (code == FourCC('D', 'X', 'T', '1')) result.format = DdsFormat::Dxt1;
    else if (code == FourCC('D', 'X', 'T', '3')) result.format = DdsFormat::Dxt3;
    else if (code == FourCC('D', 'X', 'T', '5')) result.format = DdsFormat::Dxt5;
    else {
      error = "unsupported DDS compression";
      return false;
    }
    const std::size_t blocks = static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4);
    result.dataSize = blocks * (result.format == DdsFormat::Dxt1 ? 8u : 16u);
  } else if ((pfFlags & (kPfRgb | kPfLuminance | kPfAlpha)) != 0) {
    result.format = DdsFormat::Uncompressed;
    const std::uint32_t bits = ReadU32(pf + 12);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      error = "unsupported DDS pixel size";
      return false;
    }
    result.bitsPerPixel = static_cast<int>(bits);
    result.luminance = (pfFlags & kPfLuminance) != 0;
    if ((pfFlags & (kPfRgb | kPfLuminance)) != 0) {
      result.redMask = ReadU32(pf + 16);
      if ((pfFlags & kPfRgb) != 0) {
        result.greenMask = ReadU32(pf + 20);
        result.blueMask = ReadU32(pf + 24);
      }
    }
    if ((pfFlags & (kPfAlphaPixels | kPfAlpha)) != 0) result.alphaMask = ReadU32(pf + 28);
    const std::uint64_t limit = bits == 32 ? 0xffffffffull : (1ull << bits) - 1;
    for (std::uint32_t mask : {result.redMask, result.greenMask, result.blueMask, result.alphaMask}) {
      if (mask > limit) {
        error = "DDS channel mask outside the pixel";
        return false;
      }
    }
    if (result.redMask == 0 && result.greenMask == 0 && result.blueMask == 0 && result.alphaMask == 0) {
      error = "DDS pixel format without channels";
      return false;
    }
    result.dataSize = static_cast<std::size_t>(width) * height * (bits / 8);
  } else {
    error = "unsupported DDS pixel format";
    return false;
  }
  if (size - kDataStart < result.dataSize) {
    error = "DDS picture data cut short";
    return false;
  }
  info = result;
  return true;
}

bool DecodeDds(const std::uint8_t* data, std::size_t size, Image& image, std::string& error) {
  DdsInfo info;
  if (!ReadDdsInfo(data, size, info, error)) return false;
  Image decoded(info.width, info.height, Color{0, 0, 0, 0});
  std::uint8_t* out = decoded.GetPixels();
  const std::uint8_t* in = data + info.dataOffset;
  if (info.format != DdsFormat::Uncompressed) {
    DecompressDxtImage(out, info.width, info.height, in, SquishFlags(info.format));
  } else {
    const int bytes = info.bitsPerPixel / 8;
    const std::size_t count = static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height);
    const ChannelMask luminance(info.redMask, 255);
    const ChannelMask red(info.redMask, 0);
    const ChannelMask green(info.greenMask, 0);
    const ChannelMask blue(info.blueMask, 0);
    const ChannelMask alpha(info.alphaMask, 255);
    // Alpha-only files are white with their alpha.
    const bool alphaOnly = info.redMask == 0 && info.greenMask == 0 && info.blueMask == 0;
    // Where every channel is a whole byte of the pixel or absent (the eight-bit layouts), each is
    // picked out of its byte: the same values the scaling gives, without it.
    const ChannelMask* const channels[4] = {info.luminance ? &luminance : &red, info.luminance ? &luminance : &green,
                                            info.luminance ? &luminance : &blue, &alpha};
    int source[4];
    std::uint8_t constant[4];
    bool bytewise = true;
    for (int k = 0; k < 4; ++k) {
      const ChannelMask& channel = *channels[k];
      constant[k] = k < 3 && alphaOnly ? 255 : channel.absent;
      source[k] = k < 3 && alphaOnly ? -1 : channel.WholeByte();
      if (source[k] < 0 && channel.mask != 0 && !(k < 3 && alphaOnly)) bytewise = false;
    }
    if (bytewise) {
      if constexpr (std::endian::native == std::endian::little) {
        WordLayout layout;
        for (int k = 0; k < 4; ++k) {
          layout.shift[k] = source[k] >= 0 ? 8u * static_cast<unsigned>(source[k]) : 0u;
          layout.keep[k] = source[k] >= 0 ? 0xffu : 0u;
          if (source[k] < 0) layout.fixed |= static_cast<std::uint32_t>(constant[k]) << (8 * k);
        }
        if (bytes == 4 && source[0] == 2 && source[1] == 1 && source[2] == 0 && source[3] == 3) {
          SwapRedAndBlue(in, out, count);
        } else {
          switch (bytes) {
            case 1: ComposeWords<1>(in, out, count, layout); break;
            case 2: ComposeWords<2>(in, out, count, layout); break;
            case 3: ComposeWords<3>(in, out, count, layout); break;
            default: ComposeWords<4>(in, out, count, layout); break;
          }
        }
      } else {
        for (std::size_t i = 0; i < count; ++i, in += bytes, out += 4) {
          for (int k = 0; k < 4; ++k) out[k] = source[k] >= 0 ? in[source[k]] : constant[k];
        }
      }
      image = std::move(decoded);
      return true;
    }
    for (std::size_t i = 0; i < count; ++i, in += bytes, out += 4) {
      std::uint32_t pixel = 0;
      for (int b = 0; b < bytes; ++b) pixel |= static_cast<std::uint32_t>(in[b]) << (8 * b);
      if (info.luminance) {
        out[0] = out[1] = out[2] = luminance.Of(pixel);
      } else if (alphaOnly) {
        out[0] = out[1] = out[2] = 255;
      } else {
        out[0] = red.Of(pixel);
        out[1] = green.Of(pixel);
        out[2] = blue.Of(pixel);
      }
      out[3] = alpha.Of(pixel);
    }
  }
  image = std::move(decoded);
  return true;
}

bool ReadDdsBlocks(const std::uint8_t* data, std::size_t size, CompressedImage& blocks, std::string& error) {
  DdsInfo info;
  if (!ReadDdsInfo(data, size, info, error)) return false;
  if (info.format == DdsFormat::Uncompressed) {
    error = "DDS file is not block-compressed";
    return false;
  }
  CompressedImage result;
  result.format = info.format == DdsFormat::Dxt1   ? TextureFormat::Dxt1
                  : info.format == DdsFormat::Dxt3 ? TextureFormat::Dxt3
                                                   : TextureFormat::Dxt5;
  result.width = info.width;
  result.height = info.height;
  // The levels follow each other; a level the file does not hold completely ends the chain.
  std::size_t at = info.dataOffset;
  for (int level = 0; level < info.mipCount; ++level) {
    const std::size_t bytes =
        CompressedLevelSize(result.format, result.GetLevelWidth(level), result.GetLevelHeight(level));
    if (size - at < bytes) break;
    result.levels.emplace_back(data + at, data + at + bytes);
    at += bytes;
    if (result.GetLevelWidth(level) == 1 && result.GetLevelHeight(level) == 1) break;
  }
  blocks = std::move(result);
  return true;
}

bool DecodeDds(const std::uint8_t* data, std::size_t size, Image& image, CompressedImage& blocks,
               std::string& error) {
  Image decoded;
  if (!DecodeDds(data, size, decoded, error)) return false;
  CompressedImage levels;
  DdsInfo info;
  ReadDdsInfo(data, size, info, error);
  if (info.format != DdsFormat::Uncompressed && !ReadDdsBlocks(data, size, levels, error)) return false;
  image = std::move(decoded);
  blocks = std::move(levels);
  return true;
}

std::vector<std::uint8_t> EncodeDds(const Image& image) {
  if (image.IsEmpty()) return {};
  const std::size_t width = static_cast<std::size_t>(image.GetWidth());
  const std::size_t height = static_cast<std::size_t>(image.GetHeight());
  std::vector<std::uint8_t> out(kDataStart + width * height * 4, 0);
  std::memcpy(out.data(), "DDS ", kMagicSize);
  const std::size_t h = kMagicSize;
  WriteU32(out, h, kHeaderSize);
  // Caps, height, width, pitch and pixel format are given.
  WriteU32(out, h + 4, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);
  WriteU32(out, h + 8, static_cast<std::uint32_t>(height));
  WriteU32(out, h + 12, static_cast<std::uint32_t>(width));
  WriteU32(out, h + 16, static_cast<std::uint32_t>(width * 4));
  WriteU32(out, h + 24, 1);
  const std::size_t pf = h + 72;
  WriteU32(out, pf, kPixelFormatSize);
  WriteU32(out, pf + 4, kPfRgb | kPfAlphaPixels);
  WriteU32(out, pf + 12, 32);
  WriteU32(out, pf + 16, 0x00ff0000u);
  WriteU32(out, pf + 20, 0x0000ff00u);
  WriteU32(out, pf + 24, 0x000000ffu);
  WriteU32(out, pf + 28, 0xff000000u);
  WriteU32(out, h + 104, 0x1000);  // a texture
  const std::uint8_t* in = image.GetPixels();
  std::uint8_t* at = out.data() + kDataStart;
  for (std::size_t i = 0; i < width * height; ++i, in += 4, at += 4) {
    at[0] = in[2];  // blue, green, red, alpha in the file
    at[1] = in[1];
    at[2] = in[0];
    at[3] = in[3];
  }
  return out;
}

}  // namespace eng
