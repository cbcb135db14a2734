// DXT (S3TC) pictures compressed and decoded block by block on the calling thread.
#pragma once

#include <cstdint>

namespace eng {

// The same blocks and pixels as libsquish's CompressImage and DecompressImage (`flags` are
// libsquish's: kDxt1, kDxt3 or kDxt5, with its colour-fit flags for compression), rows of blocks
// from the top, pixels 4 bytes each (RGBA), rows tightly packed. libsquish's own image functions
// spread every picture over an OpenMP team whose threads then spin between pictures; the game
// and its tools handle many small pictures, one at a time, so these stay on one thread.
void CompressDxtImage(const std::uint8_t* rgba, int width, int height, void* blocks, int flags);
void DecompressDxtImage(std::uint8_t* rgba, int width, int height, const void* blocks, int flags);

}  // namespace eng
