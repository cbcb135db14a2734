// Fuzz target for the glTF model reader (binary glTF with its buffers and embedded pictures).
// Every accessor must be checked against its buffer; nothing may read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Model model;
  std::string error;
  if (model.LoadGltf(data, size, "fuzz.glb", error)) {
    model.UpdateBounds();
    (void)model.GetTriangleCount();
  }
  return 0;
}
