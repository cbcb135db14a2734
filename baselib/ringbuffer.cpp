/*
 * Sends warning lines to the installed printer or to standard error; the atomic pointer is read
 * once per line, so test and call agree.
 */
#include "baselib/ringbuffer.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<BLRingBufferWarnFn> gWarn{nullptr};

}  // namespace

void BLSetRingBufferWarning(BLRingBufferWarnFn warn) { gWarn.store(warn); }

void BLRingBufferWarn(const char* line) {
  BLRingBufferWarnFn warn = gWarn.load();
  if (warn != nullptr) {
    warn(line);
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
}
