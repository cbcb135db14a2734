#include "game/actors/tga_image_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"

namespace {

constexpr int kHeaderSize = 18;

// Where the pixels start: after the header, the identification field and a colour map that a
// true-colour picture carries without using it.
int64_t PixelOffset(const uint8_t* header) {
  const int colorMapLength = header[5] | (header[6] << 8);
  const int entryBytes = (header[7] + 7) / 8;
  return kHeaderSize + header[0] + (header[1] == 1 ? int64_t{colorMapLength} * entryBytes : 0);
}

// The header of a picture the cache reads: uncompressed true colour (type 2) of 24 or 32 bits,
// each side 1 to TgaImage::kMaxSide.
bool AcceptedHeader(const uint8_t* header) {
  const int w = header[12] | (header[13] << 8);
  const int h = header[14] | (header[15] << 8);
  return header[2] == 2 && header[1] <= 1 && (header[16] == 24 || header[16] == 32) && w > 0 && h > 0 &&
         w <= TgaImage::kMaxSide && h <= TgaImage::kMaxSide;
}

}  // namespace

void TgaImage::Reset() {
  width = 0;
  height = 0;
  bytesPerPixel = 0;
  mPicture.reset();
}

bool TgaImage::LoadFromMemory(const uint8_t* data, int64_t size) {
  Reset();
  if (data == nullptr || size < kHeaderSize) return false;
  if (!AcceptedHeader(data)) return false;
  const int w = data[12] | (data[13] << 8);
  const int h = data[14] | (data[15] << 8);
  const int bpp = data[16] / 8;
  const bool topDown = (data[17] & 0x20) != 0;
  const int64_t start = PixelOffset(data);
  // What the file holds of the pixel rows, in 64 bits; the rest stays zero.
  const int64_t rowBytes = int64_t{w} * bpp;
  const int64_t available = std::max<int64_t>(0, size - start);
  const int64_t needed = rowBytes * h;
  const int64_t present = std::min(available, needed);

  auto picture = std::make_shared<TilePicture>();
  picture->width = w;
  picture->height = h;
  picture->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  const uint8_t* source = data + start;
  for (int64_t offset = 0; offset + bpp <= present; offset += bpp) {
    const int64_t index = offset / bpp;
    const int fileRow = static_cast<int>(index / w);
    const int column = static_cast<int>(index % w);
    const int row = topDown ? fileRow : h - 1 - fileRow;
    uint8_t* out = &picture->pixels[(static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column)) * 4];
    out[0] = source[offset];
    out[1] = source[offset + 1];
    out[2] = source[offset + 2];
    out[3] = bpp == 4 ? source[offset + 3] : 255;
  }
  width = w;
  height = h;
  bytesPerPixel = bpp;
  mPicture = std::move(picture);
  return true;
}

bool TgaImage::Load(const char16_t* fileName) {
  Reset();
  if (fileName == nullptr) return false;
  BLFile* file = BLFileSystem::Open(fileName, BLFM_READ, true);
  if (file == nullptr) return false;
  const int size = file->GetSize();
  uint8_t header[kHeaderSize] = {};
  bool ok = size >= kHeaderSize && file->Read(header, kHeaderSize) == kHeaderSize;
  // The header is checked before the rest of the file is read: a refused picture reads no
  // pixels, and a size beyond the cap allocates nothing.
  ok = ok && AcceptedHeader(header);
  std::vector<uint8_t> bytes;
  if (ok) {
    // What the file holds, never more than the pixels the header promises (64-bit sums).
    const int64_t w = header[12] | (header[13] << 8);
    const int64_t h = header[14] | (header[15] << 8);
    const int64_t wanted = std::min<int64_t>(size, PixelOffset(header) + w * h * (header[16] / 8));
    bytes.resize(static_cast<size_t>(wanted));
    std::memcpy(bytes.data(), header, kHeaderSize);
    const int rest = static_cast<int>(wanted - kHeaderSize);
    ok = rest <= 0 || file->Read(bytes.data() + kHeaderSize, rest) == rest;
  }
  BLFileSystem::Close(file);
  return ok && LoadFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()));
}

TgaImage* TgaImageCache::Get(const BLWString& fileName) {
  auto found = mImages.find(fileName);
  if (found != mImages.end() && found->second != nullptr) return found->second.get();
  auto image = std::make_unique<TgaImage>();
  if (!image->Load(fileName.GetText())) {
    BLConsolePrintf("Didn't found TGA with filename %s", fileName.ToNarrow().GetText());
  }
  TgaImage* result = image.get();
  mImages[fileName] = std::move(image);
  return result;
}
