// The program-wide cache of TGA pictures that map actors read on the main-memory side (decals
// and detail polygons: their colour and normal images for the floor tiles). Each uncompressed
// true-colour TGA file (24 or 32 bits) is loaded once, keyed by its file name ignoring case, and
// kept until Clear; a file that cannot be read is kept as an empty image, so it is not tried
// again.
//
// The application creates the cache at start-up when it does not exist yet and clears and
// destroys it once at shut-down. Main thread only; the pictures themselves are immutable once
// loaded and may be shared with the floor tile worker (GetPicture).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "baselib/blstring.h"
#include "baselib/singleton.h"
#include "game/scene/tile_compositor.h"

// One loaded picture: 32-bit pixels, rows from the top, each pixel the bytes blue, green, red,
// alpha. A new image is empty (zero size, no pixels).
struct TgaImage {
  // Largest width and height a file may give.
  static constexpr int kMaxSide = 8192;

  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 0;  // 3 or 4, as stored in the file

  // Reads the file (mounted prefixes tried). False, with the image left empty, for a missing
  // file, a compressed or colour-mapped picture, a depth other than 24 and 32 bits, or a side
  // of 0 or above kMaxSide. Pixels a short file does not supply stay zero.
  bool Load(const char16_t* fileName);
  // Loads from bytes in memory (the same rules).
  bool LoadFromMemory(const uint8_t* data, int64_t size);

  bool IsEmpty() const { return mPicture == nullptr; }
  // width × height × 4 bytes, or null while empty.
  const uint8_t* GetPixels() const { return mPicture != nullptr ? mPicture->pixels.data() : nullptr; }
  // The pixels as a shared picture (null while empty).
  const TilePictureRef& GetPicture() const { return mPicture; }
  void Reset();

 private:
  TilePictureRef mPicture;
};

class TgaImageCache : public BLSingleton<TgaImageCache> {
 public:
  // The one cache, or null (beside the look-up by name below).
  using BLSingleton<TgaImageCache>::Get;

  // The image of that name, loaded on first use; an image that cannot be read is reported
  // ("Didn't found TGA with filename %s") and cached empty. Never null; the cache owns it.
  TgaImage* Get(const BLWString& fileName);
  // Images stay cached until Clear: releasing one does nothing.
  void Release(const TgaImage* image) { (void)image; }
  // Frees every cached image.
  void Clear() { mImages.clear(); }
  int GetCount() const { return static_cast<int>(mImages.size()); }

 private:
  friend class BLSingleton<TgaImageCache>;
  TgaImageCache() = default;
  ~TgaImageCache() = default;

  std::map<BLWString, std::unique_ptr<TgaImage>> mImages;  // BLWString orders ignoring case
};
