// Fuzz target for the XML reader. The input is the bytes of an XML file, read the way LoadFile
// reads them (encoding detection, decoding, parsing). Nothing may read outside the input, and a
// document that loads with at least one node must load again from the bytes it saves (a
// document without nodes saves as a lone byte-order mark, which is an empty document).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "baselib/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  BLXmlDocument doc;
  if (!doc.LoadBytes(data, size) || doc.FirstChild() == nullptr) return 0;

  BLArray<uint8_t> saved;
  if (!doc.SaveBytes(saved)) return 0;
  BLXmlDocument again;
  if (!again.LoadBytes(saved.GetData(), static_cast<std::size_t>(saved.GetSize()))) {
    std::fprintf(stderr, "a saved document failed to load: error %d\n", again.GetErrorCode());
    std::abort();
  }
  // The compact form and cloning walk the whole tree as well.
  BLXmlString compact;
  doc.StreamOut(compact);
  BLXmlNode* clone = doc.Clone();
  delete clone;
  return 0;
}
