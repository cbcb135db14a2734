// Fuzz target for particle effect files (emitter files): the input is read as an effect file
// with its layers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "particles/effect_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  const std::string path = fuzzsupport::TemporaryPath(".xml");
  if (!fuzzsupport::WriteInput(path, data, size)) return 0;
  ParticleEffectTemplate effect("fuzz");
  effect.Load(path.c_str());
  std::remove(path.c_str());
  return 0;
}
