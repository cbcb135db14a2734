// Stored records of the route finder's tests, byte for byte: a record laid out by hand value by
// value (little-endian, each value after its 4-byte type tag when the archive is typed), and a
// fixture that writes and reads archive bodies (the bytes after the archive's 5-byte head).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "baselib/archive.h"
#include "tests/game/geometry/geometry_test_support.h"
#include "tests/support/archive_bytes.h"

namespace routertest {

using testsupport::Bytes;

struct Record {
  bool typed = false;
  Bytes bytes;

  void Tag(BLArchiveTag tag) {
    if (typed) Raw(testsupport::LE32(static_cast<uint32_t>(tag)));
  }
  void Raw(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  void Little(uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  }
  static uint32_t Bits(float f) {
    uint32_t b = 0;
    std::memcpy(&b, &f, 4);
    return b;
  }

  Record& Int8(int v) { return Tag(BLArchiveTag::Int8), Little(static_cast<uint32_t>(v), 1), *this; }
  Record& UInt8(int v) { return Tag(BLArchiveTag::UInt8), Little(static_cast<uint32_t>(v), 1), *this; }
  Record& UInt16(int v) { return Tag(BLArchiveTag::UInt16), Little(static_cast<uint32_t>(v), 2), *this; }
  Record& Int32(int32_t v) { return Tag(BLArchiveTag::Int32), Little(static_cast<uint32_t>(v), 4), *this; }
  Record& Float(float v) { return Tag(BLArchiveTag::Float), Little(Bits(v), 4), *this; }
  // A float given by its bits, as worked out by hand.
  Record& FloatBits(uint32_t bits) { return Tag(BLArchiveTag::Float), Little(bits, 4), *this; }
  Record& Bool(bool v) { return Tag(BLArchiveTag::Bool), Little(v ? 1 : 0, 1), *this; }
  Record& Vec3(float x, float y, float z) {
    Tag(BLArchiveTag::Vec3);
    for (float f : {x, y, z}) Little(Bits(f), 4);
    return *this;
  }
  // A packed position: z, y, x as 16-bit values.
  Record& Packed(int x, int y, int z) { return UInt16(z & 0xFFFF).UInt16(y & 0xFFFF).UInt16(x & 0xFFFF); }
  Record& Then(const Bytes& b) { return Raw(b), *this; }
};

class RecordForms : public geomtest::StoredForms {
 protected:
  // The archive's bytes after its head (type flag, empty leading block).
  Bytes Body(const std::function<bool(BLArchive&)>& write, bool typed) {
    const Bytes all = WriteArchive(write, typed);
    return all.size() >= 5 ? Bytes(all.begin() + 5, all.end()) : Bytes();
  }
  bool ReadBody(const Bytes& body, bool typed, const std::function<bool(BLArchive&)>& read) {
    Bytes all = testsupport::B({typed ? 1 : 0, 0, 0, 0, 0});
    all.insert(all.end(), body.begin(), body.end());
    return ReadArchive(all, read);
  }
};

}  // namespace routertest
