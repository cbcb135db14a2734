// A configuration store in memory, for tests of the configuration file's entries: what was
// written is what is read back; `readable` off makes reading fail as a missing file does.
#pragma once

#include "baselib/cvar.h"
#include "baselib/list.h"

namespace testsupport {

class MemoryConfigStore : public BLConfigStore {
 public:
  bool Read(BLList<BLConfigEntry>& entries) override {
    if (!readable) return false;
    entries = stored;
    return true;
  }
  bool Write(const BLList<BLConfigEntry>& entries) override {
    stored = entries;
    return true;
  }
  BLList<BLConfigEntry> stored;
  bool readable = true;
};

}  // namespace testsupport
