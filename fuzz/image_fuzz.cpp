// Fuzz target for the picture readers: DDS (decoded and as compressed blocks), TGA, PNG, BMP and
// JPEG through the texture decoder. Nothing may read outside the input or allocate more than
// the picture limits allow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/image_dds.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Image image;
  std::string error;
  eng::DecodeTextureImage(data, size, image, error);
  if (eng::IsDds(data, size)) {
    eng::CompressedImage blocks;
    eng::ReadDdsBlocks(data, size, blocks, error);
  }
  return 0;
}
