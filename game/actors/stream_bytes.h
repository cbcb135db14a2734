// Raw bytes of a map-stream record (floats, vertex blocks) as the map actors read and write
// them: a read never asks for more bytes than the file has left.
#pragma once

#include <cstdint>

#include "baselib/file.h"

// Reads `size` bytes; false when fewer are left or the read falls short.
inline bool ReadStreamBytes(BLFile* file, void* data, int64_t size) {
  if (size == 0) return true;
  if (file == nullptr || size < 0) return false;
  const int64_t left = static_cast<int64_t>(file->GetSize()) - file->GetPosition();
  if (size > left) return false;
  return file->Read(data, static_cast<int>(size)) == size;
}

inline bool WriteStreamBytes(BLFile* file, const void* data, int64_t size) {
  return size == 0 || (file != nullptr && file->Write(data, static_cast<int>(size)) == size);
}
