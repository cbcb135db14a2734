/*
 * Reads each number into a local, tests it and only then stores it, so a caller can preset its
 * variable with a default. The archive readers share one template, which also marks the archive
 * failed on a refused number; the file and byte readers just return false. The rest escapes
 * control characters in log text, with one test deciding both whether and what to escape.
 */
#include "baselib/checked_number.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

#include "baselib/archive.h"
#include "baselib/endian.h"
#include "baselib/file.h"

bool BLNumberAccepted(float value) { return std::isfinite(value); }

bool BLNumberAccepted(const eng::Vec3& value) {
  return BLNumberAccepted(value.x) && BLNumberAccepted(value.y) && BLNumberAccepted(value.z);
}

bool BLNumberAccepted(const eng::Mat3& value) {
  for (const float v : value.m) {
    if (!BLNumberAccepted(v)) return false;
  }
  return true;
}

bool BLCheckedFloatFromBytes(const unsigned char* bytes, float& value) {
  if (bytes == nullptr) return false;
  const float read = std::bit_cast<float>(BLGetLE32(bytes));
  if (!BLNumberAccepted(read)) return false;
  value = read;
  return true;
}

bool BLReadCheckedFloat(BLFile* file, float& value) {
  unsigned char bytes[4];
  if (file == nullptr || file->Read(bytes, 4) != 4) return false;
  return BLCheckedFloatFromBytes(bytes, value);
}

namespace {

// Testing HasFailed first keeps the result of a failed read out of the target. A vector is taken
// whole or not at all: one NaN component leaves all three numbers as they were.
template <typename T>
bool BLCheckedArchiveValue(BLArchive& archive, const T& read, T& value) {
  if (archive.HasFailed()) return false;
  if (!BLNumberAccepted(read)) {
    archive.SetFailed();
    return false;
  }
  value = read;
  return true;
}

}  // namespace

bool BLReadCheckedFloat(BLArchive& archive, float& value) {
  float read = 0.0f;
  archive.ReadFloat(read);
  return BLCheckedArchiveValue(archive, read, value);
}

bool BLReadCheckedVector(BLArchive& archive, eng::Vec3& value) {
  eng::Vec3 read;
  archive.ReadVec3(read);
  return BLCheckedArchiveValue(archive, read, value);
}

bool BLReadCheckedMatrix(BLArchive& archive, eng::Mat3& value) {
  eng::Mat3 read;
  archive.ReadMat3(read);
  return BLCheckedArchiveValue(archive, read, value);
}

namespace {

// The parameter is unsigned because 0xE9 as a signed char would be negative, hence below 32, and
// accented letters would be escaped.
bool BLLogEscaped(unsigned char c) { return (c < 32 && c != '\t') || c == 127; }

}  // namespace

bool BLNeedsLogEscape(const char* text) {
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    if (BLLogEscaped(static_cast<unsigned char>(*c))) return true;
  }
  return false;
}

// A newline becomes the four characters \x0A. The result holds no control characters to escape, so
// a second pass changes nothing. A null pointer gives an empty text.
BLString BLLogSafe(const char* text) {
  std::string safe;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (BLLogEscaped(u)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      safe += escaped;
    } else {
      safe += *c;
    }
  }
  return BLString(safe.c_str());
}

BLString BLLogSafe(const BLString& text) { return BLLogSafe(text.GetText()); }
