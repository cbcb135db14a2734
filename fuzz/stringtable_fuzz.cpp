// Fuzz target for string-table files: the input is read as a table file and as a meta list
// (whose entries then name files that do not exist or leave their device).
#include <cstddef>
#include <cstdint>
#include <string>

#include "baselib/stringtable.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  static BLStringTable* table = BLStringTable::CreateInstance();
  const std::string path = fuzzsupport::TemporaryPath(".xml");
  if (!fuzzsupport::WriteInput(path, data, size)) return 0;
  table->Clear();
  if (table->LoadFile(path.c_str())) {
    (void)table->Lookup(u"id");
    (void)table->Lookup("missing");
  }
  table->Clear();
  table->LoadMetaList(path.c_str());
  table->Clear();
  std::remove(path.c_str());
  return 0;
}
