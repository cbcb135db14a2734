// Fuzz target for light records: the input is read as the stored form of a prototype's light
// (an archive file) and as the "light" element of a prototype file. A failed read must leave
// the description as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "baselib/archive.h"
#include "baselib/xml.h"
#include "fuzz_support.h"
#include "game/scene/light_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  const std::string path = fuzzsupport::TemporaryPath(".light");
  if (fuzzsupport::WriteInput(path, data, size)) {
    BLArchive archive;
    if (archive.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, true)) {
      PrototypeLight light;
      const PrototypeLight before = light;
      if (!light.SerializeFrom(archive) && light.id != before.id) std::abort();
    }
    std::remove(path.c_str());
  }
  BLXmlDocument doc;
  if (doc.LoadBytes(data, size)) {
    if (const BLXmlElement* element = doc.FirstChildElement()) {
      PrototypeLight light;
      light.ReadXml(*element);
    }
  }
  return 0;
}
