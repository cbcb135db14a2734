// Floor textures of the terrain. The map square from -16384 to 16384 in x and y is cut into
// 16 x 16 floor tiles of 2048 units; tile (x, y) has index y * 16 + x and tile y grows with
// world y. Every tile carries a diffuse texture (1024 x 1024, DXT5) and a normal texture
// (1024 x 1024, DXT1), one texel per 2 x 2 units; in the editor also a 512 x 512 base image of
// BGRA pixels from which both are baked. Rows of every tile buffer run from the tile's high-y
// edge down, columns from its low-x edge.
//
// All tiles of a map live in one ".kft" file: the base size 512, a table of 256 absolute tile
// offsets (0 = no data), then per tile with data a record of the base image (1 MiB), the
// diffuse blocks (1 MiB) and the normal blocks (512 KiB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace floortex {

inline constexpr int kTilesPerSide = 16;
inline constexpr int kTileCount = kTilesPerSide * kTilesPerSide;
inline constexpr int kTileSize = 2048;                 // world units
inline constexpr int kHalfExtent = 16384;
inline constexpr int kBaseSize = 512;                  // base image pixels per side
inline constexpr int kTextureSize = 1024;              // diffuse and normal texels per side
inline constexpr uint32_t kFileBaseSize = 512;         // first value of a floor texture file
inline constexpr int kOffsetTableBytes = kTileCount * 4;
inline constexpr int kHeaderBytes = 4 + kOffsetTableBytes;
inline constexpr int kBaseBytes = kBaseSize * kBaseSize * 4;            // 1 MiB
inline constexpr int kDiffuseBytes = kTextureSize * kTextureSize;      // DXT5: 1 MiB
inline constexpr int kNormalBytes = kTextureSize * kTextureSize / 2;   // DXT1: 512 KiB
inline constexpr int kRecordBytes = kBaseBytes + kDiffuseBytes + kNormalBytes;
inline constexpr int kTransferBytes = 2 * 1024 * 1024;  // diffuse at 0, normal from 1 MiB
inline constexpr int kNormalOffset = 1024 * 1024;

// The tile column or row of a world coordinate, clamped to 0..15.
int TileCoord(float c);
// The tile index of a world point, each axis clamped to 0..15.
int TileIndexAt(float x, float y);

}  // namespace floortex

// Texture formats of the floor (the values are the engine's format numbers).
enum class FloorTextureFormat : int { BGRA8 = 2, DXT1 = 6, DXT5 = 8 };

// A floor texture with one mip level. Every upload replaces the whole level; the texture keeps
// the bytes of the last upload, which is what saving reads back. A renderer derives from it to
// mirror the uploads onto the graphics card.
class FloorTexture {
 public:
  FloorTexture(std::string name, int width, int height, FloorTextureFormat format);
  virtual ~FloorTexture() = default;
  FloorTexture(const FloorTexture&) = delete;
  FloorTexture& operator=(const FloorTexture&) = delete;

  const std::string& GetName() const { return mName; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  FloorTextureFormat GetFormat() const { return mFormat; }
  // Bytes of level 0 and of one row of blocks (or pixels).
  size_t GetDataSize() const;
  int GetPitch() const;

  // Replaces level 0 with GetDataSize() bytes.
  virtual void Upload(const uint8_t* data);
  // Copies the last uploaded level 0 out; false when nothing was uploaded yet.
  bool ReadBack(uint8_t* out) const;
  const std::vector<uint8_t>& GetData() const { return mData; }
  int GetUploadCount() const { return mUploads; }

 private:
  std::string mName;
  int mWidth;
  int mHeight;
  FloorTextureFormat mFormat;
  std::vector<uint8_t> mData;
  int mUploads = 0;
};

using FloorTextureRef = std::shared_ptr<FloorTexture>;
// Makes the floor's textures; the default makes plain FloorTexture objects.
using FloorTextureFactory =
    std::function<FloorTextureRef(const std::string& name, int width, int height, FloorTextureFormat format)>;
FloorTextureRef MakeMemoryFloorTexture(const std::string& name, int width, int height, FloorTextureFormat format);

// An uncompressed picture of 32-bit pixels stored as blue, green, red, alpha.
struct FloorImage {
  FloorImage(int w, int h);
  int width;
  int height;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes, rows from the high-y edge down
  size_t GetByteSize() const { return pixels.size(); }
};

// A texture slot of a game: one pair of textures reused for whatever tile it is bound to.
struct FloorTextureSlot {
  enum State : int { kFree = 0, kRequested = 1, kLoaded = 2, kResident = 3 };
  int x = 0;
  int y = 0;
  int state = kFree;
  FloorTextureRef diffuse;
  FloorTextureRef normal;
};

// One tile record of the streamer.
struct FloorTile {
  static constexpr uint8_t kRebuild = 0x01;  // its diffuse and normal textures wait for a rebuild
  uint8_t flags = 0;
  std::unique_ptr<FloorImage> baseImage;  // editor only
  FloorTextureRef baseTexture;            // editor only
  FloorTextureRef diffuse;                // editor: the tile's own
  FloorTextureRef normal;
  FloorTextureSlot* slot = nullptr;       // game: the slot holding its streamed textures
  uint8_t visible = 0;
};

// Where each base image of a TGA import comes from: the picture is centred in a virtual square
// of 16 x 16 tiles of 512 pixels; each filled tile position takes the next 512 x 512 piece of
// the picture.
struct FloorImportPiece {
  int tileX;      // column t
  int tileY;      // 15 - band
  int band;
  int srcCol;     // left pixel column in the picture
  int srcRow;     // top pixel row in the picture (0 = top)
};
std::vector<FloorImportPiece> PlanFloorImport(int width, int height);

// Reads a 32-bit uncompressed TGA into base images (index y * 16 + x; positions outside the
// picture stay null). On failure `error` holds the message text and false is answered.
// The identification field and a colour map are skipped; rows follow the origin bit.
bool ImportFloorTexture(const char16_t* path, std::vector<std::unique_ptr<FloorImage>>& images, std::string& error);

// The three refusal texts of the import, shown under the title kImportErrorTitle.
inline constexpr const char* kImportErrorTitle = "Import error";
inline constexpr const char* kImportOpenError = "Failed to open floor texture file";
inline constexpr const char* kImportSizeError = "Floor texture width and height must be a multiple of 512";
inline constexpr const char* kImportFormatError = "Floor texture is packed or not in 32 bit format";

// The editor's message box; the default prints the text on the console with a "?".
using FloorMessageBox = std::function<void(const char* title, const char* text)>;
