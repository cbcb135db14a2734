// Shared pieces of the fuzz targets that read files: the input written to a temporary file of
// this process, and the core file devices created once.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "baselib/devices.h"
#include "baselib/filesystem.h"

namespace fuzzsupport {

// A path of this process's own below $TMPDIR (or /tmp) with the given ending.
inline std::string TemporaryPath(const char* ending) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/zun-fuzz-" + std::to_string(getpid()) + ending;
}

// Writes the bytes to the path; false when it cannot.
inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && ok;
}

// The local device as the default device, made on first use and kept.
inline void EnsureLocalDevice() {
  static FSDeviceLocal* device = new FSDeviceLocal();
  (void)device;
}

}  // namespace fuzzsupport
