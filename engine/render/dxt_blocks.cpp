/*
 * Walks a picture in 4 x 4 blocks, left to right and top to bottom, and passes each through
 * libsquish. Both directions advance by the same block size, so they agree on the layout.
 */
#include "engine/render/dxt_blocks.h"

#include <squish.h>

#include <cstddef>
#include <cstring>

namespace eng {

namespace {

// DXT1 stores 16 pixels in 8 bytes; DXT3 and DXT5 add 8 bytes of alpha.
std::size_t BlockBytes(int flags) { return (flags & squish::kDxt1) != 0 ? 8u : 16u; }

}  // namespace

void CompressDxtImage(const std::uint8_t* rgba, int width, int height, void* blocks, int flags) {
  auto* target = static_cast<std::uint8_t*>(blocks);
  const std::size_t pitch = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; y += 4) {
    for (int x = 0; x < width; x += 4) {
      // The pixels outside the picture are left out of the fit by the mask.
      std::uint8_t source[16 * 4] = {};
      int mask = 0;
      for (int py = 0; py < 4 && y + py < height; ++py) {
        for (int px = 0; px < 4 && x + px < width; ++px) {
          std::memcpy(source + 4 * (4 * py + px), rgba + pitch * static_cast<std::size_t>(y + py) + 4 * (x + px), 4);
          // Bit 4 * py + px marks a pixel as present. At width 6 the second block holds two
          // columns, so four full rows give 0x3333.
          mask |= 1 << (4 * py + px);
        }
      }
      squish::CompressMasked(source, mask, target, flags);
      target += BlockBytes(flags);
    }
  }
}

void DecompressDxtImage(std::uint8_t* rgba, int width, int height, const void* blocks, int flags) {
  const auto* source = static_cast<const std::uint8_t*>(blocks);
  const std::size_t pitch = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; y += 4) {
    for (int x = 0; x < width; x += 4) {
      // A block decodes to 16 pixels even at the edge; going through this buffer keeps the surplus
      // from being written to `rgba`.
      std::uint8_t decoded[16 * 4];
      squish::Decompress(decoded, source, flags);
      for (int py = 0; py < 4 && y + py < height; ++py) {
        for (int px = 0; px < 4 && x + px < width; ++px) {
          std::memcpy(rgba + pitch * static_cast<std::size_t>(y + py) + 4 * (x + px), decoded + 4 * (4 * py + px), 4);
        }
      }
      source += BlockBytes(flags);
    }
  }
}

}  // namespace eng
