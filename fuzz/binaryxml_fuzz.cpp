// Fuzz target for the typed XML reader. The input is the bytes of a typed XML file. Nothing may
// read outside the input, and a file that loads must save back to exactly the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "baselib/binaryxml.h"
#include "baselib/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  BLBinaryXmlDocument doc;
  if (!doc.LoadBytes(data, size)) return 0;

  BLArray<uint8_t> saved;
  if (!doc.SaveBytes(saved) || static_cast<std::size_t>(saved.GetSize()) != size ||
      std::memcmp(saved.GetData(), data, size) != 0) {
    std::fprintf(stderr, "a loaded typed document saved different bytes\n");
    std::abort();
  }
  BLXmlDocument xml;
  doc.ToXml(xml);
  BLBinaryXmlNode* clone = doc.Clone();
  delete clone;
  return 0;
}
