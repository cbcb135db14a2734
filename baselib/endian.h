// Little-endian fields of files and messages: the one place that reads and writes them, byte by
// byte, so the result does not depend on the machine's byte order or on alignment.
#pragma once

#include <cstdint>

inline uint16_t BLGetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t BLGetLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t BLGetLE64(const uint8_t* p) {
  return static_cast<uint64_t>(BLGetLE32(p)) | (static_cast<uint64_t>(BLGetLE32(p + 4)) << 32);
}

inline void BLPutLE16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void BLPutLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

inline void BLPutLE64(uint8_t* p, uint64_t v) {
  BLPutLE32(p, static_cast<uint32_t>(v));
  BLPutLE32(p + 4, static_cast<uint32_t>(v >> 32));
}
