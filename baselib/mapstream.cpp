/*
 * Moves single fields between memory and an open file, converting to and from little-endian bytes
 * on the way. Integers go through a four-byte buffer, strings put a count in front of their
 * characters and a zero behind them, and vectors and matrices share one checked float path. Fields
 * carry no tags, so a reader has to ask for them in exactly the order they were written. A failed
 * call does not rewind the file, so the position may then lie inside a field.
 */
#include "baselib/endian.h"
#include "baselib/mapstream.h"

#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "baselib/checked_number.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"

namespace {

// Refuses, writing nothing, values the reader would refuse (NaN and infinities), so that a
// written record can always be read back.
bool WriteFloats(BLFile* file, const float* values, int count) {
  // All values are checked before the first is written, so a bad third component cannot leave two
  // floats behind in the file.
  for (int i = 0; i < count; ++i) {
    if (!BLNumberAccepted(values[i])) return false;
  }
  // Room for nine floats, the largest count passed in (a matrix); a greater count would overrun
  // it.
  uint8_t bytes[36];
  for (int i = 0; i < count; ++i) BLPutLE32(bytes + 4 * i, std::bit_cast<uint32_t>(values[i]));
  return file->Write(bytes, 4 * count) == 4 * count;
}

bool ReadFloats(BLFile* file, float* values, int count) {
  uint8_t bytes[36];
  if (file->Read(bytes, 4 * count) != 4 * count) return false;
  // Values are staged here so that the caller's array stays untouched when a later one is refused.
  float read[9];
  for (int i = 0; i < count; ++i) {
    if (!BLCheckedFloatFromBytes(bytes + 4 * i, read[i])) return false;
  }
  std::memcpy(values, read, sizeof(float) * static_cast<size_t>(count));
  return true;
}

// Reads the 32-bit count of a string whose characters take `unit` bytes each and checks it
// against what the file still holds.
bool ReadCount(BLFile* file, int unit, int& count) {
  uint8_t bytes[4];
  if (file->Read(bytes, 4) != 4) return false;
  const uint32_t n = BLGetLE32(bytes);
  // Compared unsigned, so a count with the top bit set is refused instead of turning negative.
  if (n > static_cast<uint32_t>(kBLMaxStreamStringLength)) return false;
  // The terminator counts too: 5 wide characters need (5 + 1) * 2 = 12 bytes.
  const int64_t needed = (static_cast<int64_t>(n) + 1) * unit;
  // The remaining size is checked only in read mode; in other modes the length cap alone bounds
  // the count.
  if (file->GetMode() == BLFM_READ && needed > static_cast<int64_t>(file->GetSize()) - file->GetPosition())
    return false;
  count = static_cast<int>(n);
  return true;
}

}  // namespace

bool WriteStreamUInt32(BLFile* file, uint32_t value) {
  if (file == nullptr) return false;
  uint8_t bytes[4];
  BLPutLE32(bytes, value);
  return file->Write(bytes, 4) == 4;
}

bool ReadStreamUInt32(BLFile* file, uint32_t& value) {
  if (file == nullptr) return false;
  uint8_t bytes[4];
  if (file->Read(bytes, 4) != 4) return false;
  value = BLGetLE32(bytes);
  return true;
}

bool WriteStreamInt32(BLFile* file, int32_t value) { return WriteStreamUInt32(file, static_cast<uint32_t>(value)); }

bool ReadStreamInt32(BLFile* file, int32_t& value) {
  uint32_t read = 0;
  if (!ReadStreamUInt32(file, read)) return false;
  // The bit pattern is kept, so -1 travels as FF FF FF FF and comes back as -1.
  value = static_cast<int32_t>(read);
  return true;
}

bool WriteStreamString(BLFile* file, const BLString& text) {
  if (file == nullptr) return false;
  const int n = text.GetLength();
  uint8_t count[4];
  BLPutLE32(count, static_cast<uint32_t>(n));
  const int written = file->Write(count, 4) + file->Write(text.GetText(), n + 1);
  return written == 4 + n + 1;
}

bool ReadStreamString(BLFile* file, BLString& text) {
  if (file == nullptr) return false;
  int n = 0;
  if (!ReadCount(file, 1, n)) return false;
  text.Clear(n);
  const int got = file->Read(text.GetBuffer(), n + 1);
  text.GetBuffer()[got < n ? got : n] = 0;  // a short read keeps what arrived
  return got == n + 1;
}

bool WriteStreamWString(BLFile* file, const BLWString& text) {
  if (file == nullptr) return false;
  const int n = text.GetLength();
  uint8_t count[4];
  BLPutLE32(count, static_cast<uint32_t>(n));
  int written = file->Write(count, 4);
  const char16_t* units = text.GetText();
  // Runs through index n to include the zero unit; splitting each unit low byte first gives the
  // same file on any host.
  for (int i = 0; i <= n; ++i) {
    const uint8_t unit[2] = {static_cast<uint8_t>(units[i]), static_cast<uint8_t>(units[i] >> 8)};
    written += file->Write(unit, 2);
  }
  return written == 4 + 2 * n + 2;
}

bool ReadStreamWString(BLFile* file, BLWString& text) {
  if (file == nullptr) return false;
  int n = 0;
  if (!ReadCount(file, 2, n)) return false;
  text.Clear(n);
  char16_t* buffer = text.GetBuffer();
  const int bytes = file->Read(buffer, 2 * n + 2);
  if constexpr (std::endian::native == std::endian::big) {
    for (int i = 0; i < bytes / 2; ++i)
      buffer[i] = static_cast<char16_t>((buffer[i] >> 8) | (buffer[i] << 8));
  }
  // Ends a short read after its last whole unit: with n = 4, 5 of 10 bytes leave two characters.
  if (bytes < 2 * n + 2) buffer[bytes / 2] = 0;
  buffer[n] = 0;
  return bytes == 2 * n + 2;
}

bool WriteStreamVector(BLFile* file, const eng::Vec3& vector) {
  if (file == nullptr) return false;
  const float values[3] = {vector.x, vector.y, vector.z};
  return WriteFloats(file, values, 3);
}

bool ReadStreamVector(BLFile* file, eng::Vec3& vector) {
  if (file == nullptr) return false;
  float values[3];
  if (!ReadFloats(file, values, 3)) return false;
  vector = eng::Vec3(values[0], values[1], values[2]);
  return true;
}

bool WriteStreamMatrix(BLFile* file, const eng::Mat3& matrix) {
  return file != nullptr && WriteFloats(file, matrix.m, 9);
}

bool ReadStreamMatrix(BLFile* file, eng::Mat3& matrix) {
  return file != nullptr && ReadFloats(file, matrix.m, 9);
}
