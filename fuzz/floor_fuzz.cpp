// Fuzz target for the floor texture import: the input is read as the TGA picture a floor
// texture is imported from (sizes, origin bit, identification field and colour map checked
// against the file before any image is made).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "game/scene/floor_texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  const std::string path = fuzzsupport::TemporaryPath(".tga");
  if (!fuzzsupport::WriteInput(path, data, size)) return 0;
  const BLWString url(path.c_str());
  std::vector<std::unique_ptr<FloorImage>> images;
  std::string error;
  ImportFloorTexture(url.GetText(), images, error);
  std::remove(path.c_str());
  return 0;
}
