#include "engine/render/image.h"

#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/render/files.h"
#include "engine/render/report.h"

namespace eng {

namespace {

// The largest side of a picture the game decodes.
constexpr int kMaxImageSide = 8192;

enum class PictureFormat { kUnknown, kPng, kJpeg, kBmp, kTga };

// The format of the bytes, told from their first bytes, among those the game's data uses. Every
// other format stb knows (PNM, PSD, HDR, PIC, GIF) never reaches it.
PictureFormat DetectFormat(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return PictureFormat::kPng;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return PictureFormat::kJpeg;
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') return PictureFormat::kBmp;
  // TGA has no signature: its 18-byte header must describe a picture stb can read.
  if (size >= 18) {
    const int colorMapType = data[1];
    const int type = data[2];
    const int bits = data[16];
    const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool knownBits = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
    if ((colorMapType == 0 || colorMapType == 1) && knownType && knownBits) return PictureFormat::kTga;
  }
  return PictureFormat::kUnknown;
}

// Whether `size` bytes of the format can hold a picture of width x height pixels: a header that
// names more pixels than its file can carry is refused before anything is allocated for them.
bool FileCanHold(PictureFormat format, const std::uint8_t* data, std::size_t size, int width, int height) {
  const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const auto bytes = static_cast<std::uint64_t>(size);
  switch (format) {
    case PictureFormat::kTga: {
      const std::uint64_t body = bytes > 18 ? bytes - 18 : 0;
      const std::uint64_t bits = data[16];
      const bool runLength = data[2] >= 9;
      // A run-length packet of one byte and one pixel repeats it up to 128 times.
      if (runLength) return pixels <= body * 128;
      return pixels * ((bits + 7) / 8) <= body;
    }
    case PictureFormat::kBmp:
      return pixels <= bytes * 8;  // one bit per pixel at the least
    case PictureFormat::kPng:
      return pixels <= bytes * 8 * 1032;  // one bit per pixel, deflate's largest ratio
    case PictureFormat::kJpeg:
      return pixels <= bytes * 1024;  // flat blocks of few bits each
    case PictureFormat::kUnknown:
      break;
  }
  return false;
}

// Whether every PNG chunk's stated length fits in the bytes after it. The decoder grows its
// buffer of compressed data to a chunk's stated length before it reads the chunk, so a few bytes
// claiming a chunk of hundreds of megabytes would allocate them.
bool PngChunksFit(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 8;  // after the signature
  while (at + 8 <= size) {
    const std::uint64_t length = (std::uint64_t{data[at]} << 24) | (std::uint64_t{data[at + 1]} << 16) |
                                 (std::uint64_t{data[at + 2]} << 8) | std::uint64_t{data[at + 3]};
    const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
    if (length > size - at - 8) return false;
    if (end) return true;
    at += 8 + static_cast<std::size_t>(length) + 4;  // length, type, data, check sum
  }
  return true;  // a file cut inside a chunk head fails in the decoder without a large buffer
}

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Appends one PNG chunk: its length, type, data and the CRC of type and data.
void AppendChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  AppendBigEndian(out, static_cast<std::uint32_t>(size));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + typeAt, static_cast<uInt>(size + 4));
  AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// A PNG of 8-bit RGBA rows, each unfiltered, deflated by zlib at its fastest level. Pictures the
// game writes (screenshots, the tests' pictures) are taken mid-game, so the encoder's speed
// counts: a 1,024 x 768 frame takes about a sixth of what stb's own compressor took, and comes
// out no larger.
bool EncodeRgbaPng(const std::uint8_t* pixels, int width, int height, std::vector<std::uint8_t>& out) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t rows = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> filtered((stride + 1) * rows);
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint8_t* row = &filtered[y * (stride + 1)];
    row[0] = 0;  // filter type None
    std::memcpy(row + 1, pixels + y * stride, stride);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), Z_BEST_SPEED) !=
      Z_OK)
    return false;
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  out.assign(kSignature, kSignature + 8);
  std::vector<std::uint8_t> header;
  AppendBigEndian(header, static_cast<std::uint32_t>(width));
  AppendBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  AppendChunk(out, "IHDR", header.data(), header.size());
  AppendChunk(out, "IDAT", packed.data(), packedSize);
  AppendChunk(out, "IEND", nullptr, 0);
  return true;
}

}  // namespace

Image::Image(int width, int height, const Color& fill) {
  if (width <= 0 || height <= 0) return;
  mWidth = width;
  mHeight = height;
  mPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // The buffer starts cleared; a clear fill (a picture about to be decoded into) is left so.
  if (fill.r == 0 && fill.g == 0 && fill.b == 0 && fill.a == 0) return;
  for (std::size_t i = 0; i < mPixels.size(); i += 4) {
    mPixels[i] = fill.r;
    mPixels[i + 1] = fill.g;
    mPixels[i + 2] = fill.b;
    mPixels[i + 3] = fill.a;
  }
}

bool Image::Decode(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (!data || size == 0 || size > static_cast<std::size_t>(0x7fffffff)) {
    error = "no picture data";
    return false;
  }
  const PictureFormat format = DetectFormat(data, size);
  if (format == PictureFormat::kUnknown) {
    error = "unknown picture format";
    return false;
  }
  int width = 0, height = 0, channels = 0;
  // The size is checked before anything is decoded, so a hostile header allocates nothing.
  if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) {
    error = std::string("unknown picture format: ") + stbi_failure_reason();
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
    error = "picture too large";
    return false;
  }
  if (!FileCanHold(format, data, size, width, height)) {
    error = "picture header names more pixels than the file holds";
    return false;
  }
  if (format == PictureFormat::kPng && !PngChunksFit(data, size)) {
    error = "picture chunk longer than the file";
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
  if (!pixels) {
    error = std::string("broken picture: ") + stbi_failure_reason();
    return false;
  }
  mWidth = width;
  mHeight = height;
  mPixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

bool Image::Load(const std::string& name, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadEngineFile(name, bytes, error)) return false;
  if (!Decode(bytes.data(), bytes.size(), error)) {
    error = "\"" + name + "\": " + error;
    return false;
  }
  return true;
}

bool Image::SavePng(const std::string& path) const {
  std::vector<std::uint8_t> png;
  if (!EncodePng(png)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}

bool Image::EncodePng(std::vector<std::uint8_t>& out) const {
  out.clear();
  if (IsEmpty()) return false;
  return EncodeRgbaPng(mPixels.data(), mWidth, mHeight, out);
}

Color Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return Color{0, 0, 0, 0};
  const std::uint8_t* p = &mPixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)) * 4];
  return Color{p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, const Color& color) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  std::uint8_t* p = &mPixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)) * 4];
  p[0] = color.r;
  p[1] = color.g;
  p[2] = color.b;
  p[3] = color.a;
}

void Image::LookupTexelColor(float u, float v, float rgba[4]) const {
  if (IsEmpty()) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
    return;
  }
  auto cell = [](float t, int count) {
    if (!(t > 0.0f)) return 0;  // also NaN
    const float scaled = std::floor(t * static_cast<float>(count));
    return scaled >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(scaled);
  };
  const Color c = GetPixel(cell(u, mWidth), cell(v, mHeight));
  rgba[0] = c.r;
  rgba[1] = c.g;
  rgba[2] = c.b;
  rgba[3] = c.a;
}

void Image::FlipVertically() {
  const std::size_t row = static_cast<std::size_t>(mWidth) * 4;
  for (int y = 0; y < mHeight / 2; ++y)
    std::swap_ranges(mPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                     mPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                     mPixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(mHeight - 1 - y) * row));
}

std::shared_ptr<const Image> LoadBitmap(const std::string& name) {
  static std::map<std::string, std::weak_ptr<const Image>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) {
    if (auto held = it->second.lock()) return held;
  }
  auto image = std::make_shared<Image>();
  std::string error;
  if (!image->Load(name, error)) {
    Report(kReportWarning, "cannot load bitmap: %s", error.c_str());
    return nullptr;
  }
  cache[name] = image;
  // Forget names whose pictures nobody holds any more.
  for (auto at = cache.begin(); at != cache.end();) at = at->second.expired() ? cache.erase(at) : std::next(at);
  return image;
}

}  // namespace eng
