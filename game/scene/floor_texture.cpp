#include "game/scene/floor_texture.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"

namespace floortex {

int TileCoord(float c) {
  const float t = (c + static_cast<float>(kHalfExtent)) / static_cast<float>(kTileSize);
  if (!(t >= 0.0f)) return 0;  // below the grid, or NaN
  if (t >= static_cast<float>(kTilesPerSide)) return kTilesPerSide - 1;
  return static_cast<int>(t);
}

int TileIndexAt(float x, float y) { return TileCoord(y) * kTilesPerSide + TileCoord(x); }

}  // namespace floortex

// ---- textures ----

FloorTexture::FloorTexture(std::string name, int width, int height, FloorTextureFormat format)
    : mName(std::move(name)), mWidth(width), mHeight(height), mFormat(format) {}

size_t FloorTexture::GetDataSize() const {
  const size_t w = static_cast<size_t>(mWidth);
  const size_t h = static_cast<size_t>(mHeight);
  switch (mFormat) {
    case FloorTextureFormat::BGRA8: return w * h * 4;
    case FloorTextureFormat::DXT5: return w * h;
    case FloorTextureFormat::DXT1: return w * h / 2;
  }
  return 0;
}

int FloorTexture::GetPitch() const {
  switch (mFormat) {
    case FloorTextureFormat::BGRA8: return mWidth * 4;
    case FloorTextureFormat::DXT5: return mWidth * 4;  // 16 bytes per block of 4 texels
    case FloorTextureFormat::DXT1: return mWidth * 2;  // 8 bytes per block of 4 texels
  }
  return 0;
}

void FloorTexture::Upload(const uint8_t* data) {
  mData.assign(data, data + GetDataSize());
  ++mUploads;
}

bool FloorTexture::ReadBack(uint8_t* out) const {
  if (mData.empty()) return false;
  std::memcpy(out, mData.data(), mData.size());
  return true;
}

FloorTextureRef MakeMemoryFloorTexture(const std::string& name, int width, int height, FloorTextureFormat format) {
  return std::make_shared<FloorTexture>(name, width, height, format);
}

FloorImage::FloorImage(int w, int h)
    : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}

// ---- TGA import ----

std::vector<FloorImportPiece> PlanFloorImport(int width, int height) {
  using namespace floortex;
  std::vector<FloorImportPiece> plan;
  constexpr int kSquare = kTilesPerSide * kBaseSize;  // 8192
  const int left = kSquare / 2 - width / 2;
  const int right = kSquare / 2 + width / 2;
  const int top = kSquare / 2 - height / 2;
  const int bottom = kSquare / 2 + height / 2;
  int srcRow = 0;
  for (int band = 0; band < kTilesPerSide; ++band) {
    const int row = band * kBaseSize;
    bool filled = false;
    int srcCol = 0;
    for (int t = 0; t < kTilesPerSide; ++t) {
      const int col = t * kBaseSize;
      if (col < left || col >= right || row < top || row >= bottom) continue;
      plan.push_back({t, kTilesPerSide - 1 - band, band, srcCol, srcRow});
      srcCol += kBaseSize;
      filled = true;
    }
    if (filled) srcRow += kBaseSize;
  }
  return plan;
}

namespace {

struct TgaHeader {
  int idLength = 0;
  int mapType = 0;
  int type = 0;
  int mapLength = 0;
  int mapEntryBits = 0;
  int width = 0;
  int height = 0;
  int bits = 0;
  bool topDown = false;
};

TgaHeader ParseTgaHeader(const uint8_t* h) {
  TgaHeader t;
  t.idLength = h[0];
  t.mapType = h[1];
  t.type = h[2];
  t.mapLength = h[5] | (h[6] << 8);
  t.mapEntryBits = h[7];
  t.width = h[12] | (h[13] << 8);
  t.height = h[14] | (h[15] << 8);
  t.bits = h[16];
  t.topDown = (h[17] & 0x20) != 0;
  return t;
}

}  // namespace

bool ImportFloorTexture(const char16_t* path, std::vector<std::unique_ptr<FloorImage>>& images, std::string& error) {
  using namespace floortex;
  images.clear();
  images.resize(kTileCount);
  BLFile* file = BLFileSystem::Open(path, BLFM_READ);
  if (file == nullptr) {
    error = kImportOpenError;
    return false;
  }
  uint8_t raw[18] = {};
  if (file->Read(raw, 18) != 18) {
    // Too short to be a picture at all: it cannot be of the right size.
    BLFileSystem::Close(file);
    error = kImportSizeError;
    return false;
  }
  const TgaHeader tga = ParseTgaHeader(raw);
  if (tga.width == 0 || tga.height == 0 || tga.width % kBaseSize != 0 || tga.height % kBaseSize != 0) {
    BLFileSystem::Close(file);
    error = kImportSizeError;
    return false;
  }
  if (tga.type != 2 || tga.bits != 32) {
    BLFileSystem::Close(file);
    error = kImportFormatError;
    return false;
  }
  // Pixel data follows the identification field and the colour map (if the file has one).
  int64_t dataStart = 18 + tga.idLength;
  if (tga.mapType != 0) dataStart += int64_t{tga.mapLength} * ((tga.mapEntryBits + 7) / 8);

  const int64_t fileSize = file->GetSize();
  for (const FloorImportPiece& piece : PlanFloorImport(tga.width, tga.height)) {
    BLConsolePrintf("processing tile %d.%d (src %d.%d)", piece.tileX, piece.band, piece.srcCol, piece.srcRow);
    // A piece the file holds no row of stays without an image: a short file whose header claims
    // a huge picture would otherwise allocate hundreds of empty tiles.
    const int64_t firstRow = tga.topDown ? int64_t{piece.srcRow} : int64_t{tga.height} - piece.srcRow - kBaseSize;
    if (dataStart + 4 * (firstRow * tga.width + piece.srcCol) >= fileSize) continue;
    auto image = std::make_unique<FloorImage>(kBaseSize, kBaseSize);
    for (int k = 0; k < kBaseSize; ++k) {
      const int64_t pictureRow = int64_t{piece.srcRow} + k;  // counted from the top
      const int64_t storedRow = tga.topDown ? pictureRow : int64_t{tga.height} - 1 - pictureRow;
      const int64_t offset = dataStart + 4 * (storedRow * tga.width + piece.srcCol);
      // A row beyond the end of the file stays zero without asking the file for it: a header
      // can claim far more rows than the file holds.
      if (storedRow < 0 || offset > INT_MAX || offset >= fileSize) continue;
      if (file->Seek(static_cast<int>(offset), 0) != offset) continue;
      file->Read(&image->pixels[static_cast<size_t>(k) * kBaseSize * 4], kBaseSize * 4);
    }
    images[static_cast<size_t>(piece.tileY * kTilesPerSide + piece.tileX)] = std::move(image);
  }
  BLFileSystem::Close(file);
  return true;
}
