/*
 * Implements the typed archive over a NetBitStream, so that game data is packed into a message and
 * unpacked again bit by bit. Writers and readers come in pairs that must agree on order and width,
 * because the stream carries no type marks. Most calls return the number of bits they moved and 0
 * on failure. Reads compare the announced size with the bits left before they allocate or copy,
 * and a failed check goes through Fail. Registry strings go to the installed NetStringTable, which
 * writes and reads through this same archive.
 */
#include "net/netarchive.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "baselib/color.h"
#include "net/net_string_table.h"

namespace {

// Bits of a count field.
constexpr int kCountBits = 32;

}  // namespace

BLNetArchive::BLNetArchive() : mStream(std::make_unique<NetBitStream>()) {}

// Takes over the stream; a null one is replaced by an empty stream, so mStream can be used without
// a test.
BLNetArchive::BLNetArchive(std::unique_ptr<NetBitStream> received)
    : mStream(received != nullptr ? std::move(received) : std::make_unique<NetBitStream>()) {}

BLNetArchive::BLNetArchive(const NetBitStream& received)
    : mStream(std::make_unique<NetBitStream>(received)) {}

BLNetArchive::~BLNetArchive() = default;

// The open calls ignore their arguments and report success: the stream exists from construction
// on.
bool BLNetArchive::OpenRead(const char16_t*, uint8_t**, int*, int, bool) { return true; }
bool BLNetArchive::OpenRead(const char*, uint8_t**, int*, int, bool) { return true; }
bool BLNetArchive::OpenWrite(const char16_t*, const void*, int, int) { return true; }
bool BLNetArchive::OpenWrite(const char*, const void*, int, int) { return true; }
bool BLNetArchive::Pack() { return false; }

// Passes its argument through, so that a stream read can be tested and reported within one
// condition.
bool BLNetArchive::Check(bool ok) {
  if (!ok) Fail("the message ends too early");
  return ok;
}

// Reads a 32-bit count of units, not of bits, and accepts it only if that many units are still
// unread. With 80 bits left after the count, 10 units of 8 bits pass and 11 fail. `count` stays 0
// on failure. Callers allocate by the result, so this check has to come first.
bool BLNetArchive::ReadLength(uint32_t& count, uint32_t unitBits, uint32_t cap) {
  count = 0;
  uint32_t stored = 0;
  if (!Check(mStream->ReadU32(stored, 32))) return false;
  // The product is formed in 64 bits: in 32 bits, 0x20000000 units of 8 bits would wrap to 0 and
  // pass.
  if (stored > std::min(cap, static_cast<uint32_t>(kMaxNetLength)) ||
      static_cast<uint64_t>(stored) * unitBits > mStream->GetUnreadBits()) {
    Fail("a stored length runs past the end of the message");
    return false;
  }
  count = stored;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Archives inside archives

int BLNetArchive::WriteArchive(BLNetArchive& other) {
  if (!CanWrite()) return 0;
  const uint32_t bits = other.mStream->GetBitLength();
  // Leaves room for the length field, so that the returned sum still fits an int.
  if (bits > static_cast<uint32_t>(INT32_MAX - kCountBits)) {
    Fail("a message is too long to be embedded");
    return 0;
  }
  mStream->WriteU32(bits, 32);
  mStream->AppendStream(*other.mStream, bits);
  return kCountBits + static_cast<int>(bits);
}

int BLNetArchive::ReadArchive(BLNetArchive& other) {
  if (!CanRead()) return 0;
  uint32_t bits = 0;
  if (!Check(mStream->ReadU32(bits, 32))) return 0;
  if (bits > mStream->GetUnreadBits() || bits > static_cast<uint32_t>(INT32_MAX - kCountBits)) {
    Fail("an embedded message runs past the end of the message");
    return 0;
  }
  // An empty embedded message leaves `other` as it was, and the call still returns the 32 bits of
  // its length field.
  if (bits > 0) mStream->CopyTo(*other.mStream, bits);
  return kCountBits + static_cast<int>(bits);
}

// Unlike WriteArchive, this writes no length, so a reader has to know from the content where the
// appended part ends.
int BLNetArchive::AppendArchive(BLNetArchive& other) {
  if (!CanWrite()) return 0;
  const uint32_t bits = other.mStream->GetBitLength();
  if (bits > static_cast<uint32_t>(INT32_MAX)) {
    Fail("a message is too long to be appended");
    return 0;
  }
  mStream->AppendStream(*other.mStream, bits);
  return static_cast<int>(bits);
}

// ---------------------------------------------------------------------------------------------
// Scalars

template <typename T>
int BLNetArchive::WriteScalar(void (NetBitStream::*write)(T, uint32_t), T v, int bits) {
  if (!CanWrite()) return 0;
  ((*mStream).*write)(v, static_cast<uint32_t>(bits));
  return bits;
}

template <typename T>
int BLNetArchive::ReadScalar(bool (NetBitStream::*read)(T&, uint32_t), T& v, int bits) {
  // Zeroed first, so that a caller who ignores the result finds 0 when the archive cannot be read.
  v = 0;
  return CanRead() && Check(((*mStream).*read)(v, static_cast<uint32_t>(bits))) ? bits : 0;
}

int BLNetArchive::WriteInt8(int8_t v) { return WriteScalar(&NetBitStream::WriteS8, v, 8); }
int BLNetArchive::WriteUInt8(uint8_t v) { return WriteScalar(&NetBitStream::WriteU8, v, 8); }
int BLNetArchive::WriteInt16(int16_t v) { return WriteScalar(&NetBitStream::WriteS16, v, 16); }
int BLNetArchive::WriteUInt16(uint16_t v) { return WriteScalar(&NetBitStream::WriteU16, v, 16); }
int BLNetArchive::WriteInt32(int32_t v) { return WriteScalar(&NetBitStream::WriteS32, v, 32); }
int BLNetArchive::WriteUInt32(uint32_t v) { return WriteScalar(&NetBitStream::WriteU32, v, 32); }

// A long takes 32 bits on the wire, whatever the platform's own long is.
int BLNetArchive::WriteLong(int32_t v) { return WriteInt32(v); }

// Sends the bit pattern, so the value arrives exactly, negative zero and NaN included; 1.0f goes
// out as 0x3F800000.
int BLNetArchive::WriteFloat(float v) { return WriteUInt32(std::bit_cast<uint32_t>(v)); }

int BLNetArchive::WriteBool(bool v) {
  if (!CanWrite()) return 0;
  mStream->WriteBit(v);
  return 1;
}

int BLNetArchive::ReadInt8(int8_t& v) { return ReadScalar(&NetBitStream::ReadS8, v, 8); }
int BLNetArchive::ReadUInt8(uint8_t& v) { return ReadScalar(&NetBitStream::ReadU8, v, 8); }
int BLNetArchive::ReadInt16(int16_t& v) { return ReadScalar(&NetBitStream::ReadS16, v, 16); }
int BLNetArchive::ReadUInt16(uint16_t& v) { return ReadScalar(&NetBitStream::ReadU16, v, 16); }
int BLNetArchive::ReadInt32(int32_t& v) { return ReadScalar(&NetBitStream::ReadS32, v, 32); }
int BLNetArchive::ReadUInt32(uint32_t& v) { return ReadScalar(&NetBitStream::ReadU32, v, 32); }

int BLNetArchive::ReadLong(int32_t& v) { return ReadInt32(v); }

int BLNetArchive::ReadFloat(float& v) {
  uint32_t bits = 0;
  const int n = ReadUInt32(bits);
  v = std::bit_cast<float>(bits);
  return n;
}

int BLNetArchive::ReadBool(bool& v) {
  v = false;
  return CanRead() && Check(mStream->ReadBit(v)) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Colours, vectors, matrices

int BLNetArchive::WriteColor(const BLColor& c) {
  if (!CanWrite()) return 0;
  mStream->WriteU8(c.r, 8);
  mStream->WriteU8(c.g, 8);
  mStream->WriteU8(c.b, 8);
  mStream->WriteU8(c.a, 8);
  return 32;
}

int BLNetArchive::ReadColor(BLColor& c) {
  c = BLColor();
  if (!CanRead()) return 0;
  // The whole colour is checked at once, so the four reads below need no checks and a short
  // message never yields half a colour; `c` is then the default colour.
  if (!Check(mStream->GetUnreadBits() >= 32)) return 0;
  uint8_t bytes[4];
  for (uint8_t& b : bytes) mStream->ReadU8(b, 8);
  c = BLColor(bytes[0], bytes[1], bytes[2], bytes[3]);
  return 32;
}

int BLNetArchive::WriteFloats(const float* v, int n) {
  if (!CanWrite()) return 0;
  for (int i = 0; i < n; ++i) mStream->WriteU32(std::bit_cast<uint32_t>(v[i]), 32);
  return 32 * n;
}

int BLNetArchive::ReadFloats(float* v, int n) {
  if (!CanRead()) return 0;
  // Checked for all n values together, so on failure nothing is consumed and `v` keeps its
  // contents.
  if (!Check(mStream->GetUnreadBits() >= static_cast<uint32_t>(32 * n))) return 0;
  for (int i = 0; i < n; ++i) {
    uint32_t bits = 0;
    mStream->ReadU32(bits, 32);
    v[i] = std::bit_cast<float>(bits);
  }
  return 32 * n;
}

int BLNetArchive::WriteVec3(const eng::Vec3& v) {
  const float f[3] = {v.x, v.y, v.z};
  return WriteFloats(f, 3);
}

// The last argument is the size in bits, 3 * 32 = 96 here; the readers below pass 128, 288 and 512
// for 4, 9 and 16 floats. It must match what the writer returns.
int BLNetArchive::ReadVec3(eng::Vec3& v) { return ReadFloatValue(*this, &BLNetArchive::ReadFloats, v, 96); }

int BLNetArchive::WriteVec4(const eng::Vec4& v) {
  const float f[4] = {v.x, v.y, v.z, v.w};
  return WriteFloats(f, 4);
}

int BLNetArchive::ReadVec4(eng::Vec4& v) { return ReadFloatValue(*this, &BLNetArchive::ReadFloats, v, 128); }

int BLNetArchive::WriteMat3(const eng::Mat3& m) { return WriteFloats(m.m, 9); }

int BLNetArchive::ReadMat3(eng::Mat3& m) { return ReadFloatValue(*this, &BLNetArchive::ReadFloats, m, 288); }

int BLNetArchive::WriteMat4(const eng::Mat4& m) { return WriteFloats(m.m, 16); }

int BLNetArchive::ReadMat4(eng::Mat4& m) { return ReadFloatValue(*this, &BLNetArchive::ReadFloats, m, 512); }

// ---------------------------------------------------------------------------------------------
// Strings and blocks

int BLNetArchive::WriteString(const BLString& text) { return WriteString(text.GetText()); }
int BLNetArchive::WriteWString(const BLWString& text) { return WriteWString(text.GetText()); }

// Writes a 32-bit character count and the bytes without a closing zero: "Hi" takes 32 + 16 = 48
// bits. Null is sent as an empty string. This form differs from that of WriteRegistryString, and
// the two cannot be read for one another.
int BLNetArchive::WriteString(const char* text) {
  if (!CanWrite()) return 0;
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length > static_cast<size_t>(kMaxNetLength)) {
    Fail("a string is too long for a message");
    return 0;
  }
  const uint32_t count = static_cast<uint32_t>(length);
  mStream->WriteU32(count, 32);
  if (count > 0) mStream->WriteBytes(text, count);
  return kCountBits + 8 * static_cast<int>(count);
}

int BLNetArchive::WriteWString(const char16_t* text) {
  if (!CanWrite()) return 0;
  size_t length = 0;
  if (text != nullptr) {
    while (text[length] != 0) ++length;
  }
  if (length > static_cast<size_t>(kMaxNetLength)) {
    Fail("a string is too long for a message");
    return 0;
  }
  // Counts 16-bit units, so a character outside the basic plane, a surrogate pair, counts as two.
  const uint32_t count = static_cast<uint32_t>(length);
  mStream->WriteU32(count, 32);
  for (uint32_t i = 0; i < count; ++i) mStream->WriteU16(static_cast<uint16_t>(text[i]), 16);
  return kCountBits + 16 * static_cast<int>(count);
}

int BLNetArchive::ReadString(BLString& text) { return ReadString(text, kMaxNetLength); }

int BLNetArchive::ReadString(BLString& text, uint32_t maxChars) {
  if (!CanRead()) return 0;
  uint32_t count = 0;
  if (!ReadLength(count, 8, maxChars)) return 0;
  // Filled separately and moved at the end, so that a failed read leaves `text` unchanged.
  BLString read(static_cast<int>(count));
  char* buffer = read.GetBuffer();
  if (count > 0) mStream->ReadBytes(buffer, count);
  // The terminator is not in the message and has to be added here.
  buffer[count] = 0;
  text = std::move(read);
  return kCountBits + 8 * static_cast<int>(count);
}

// On success the caller owns the new array and must free it with delete[]. A null `text` skips the
// string: its bits are consumed and the copy is freed. On failure `*text` is not touched.
int BLNetArchive::ReadString(char** text) {
  if (!CanRead()) return 0;
  uint32_t count = 0;
  // Too few bits for the count itself give -1, while a count that ReadLength refuses gives 0; a
  // caller must therefore test for a result above 0.
  if (!Check(mStream->GetUnreadBits() >= 32)) return -1;
  if (!ReadLength(count, 8)) return 0;
  std::unique_ptr<char[]> read(new char[count + 1]);
  if (count > 0) mStream->ReadBytes(read.get(), count);
  read[count] = 0;
  if (text != nullptr) *text = read.release();
  return kCountBits + 8 * static_cast<int>(count);
}

int BLNetArchive::ReadWString(BLWString& text) { return ReadWString(text, kMaxNetLength); }

int BLNetArchive::ReadWString(BLWString& text, uint32_t maxChars) {
  if (!CanRead()) return 0;
  uint32_t count = 0;
  if (!ReadLength(count, 16, maxChars)) return 0;
  BLWString read(static_cast<int>(count));
  char16_t* buffer = read.GetBuffer();
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t c = 0;
    mStream->ReadU16(c, 16);
    buffer[i] = static_cast<char16_t>(c);
  }
  buffer[count] = 0;
  text = std::move(read);
  return kCountBits + 16 * static_cast<int>(count);
}

// The wide counterpart of ReadString(char**), with the same ownership and the same -1 and 0
// results.
int BLNetArchive::ReadWString(char16_t** text) {
  if (!CanRead()) return 0;
  uint32_t count = 0;
  if (!Check(mStream->GetUnreadBits() >= 32)) return -1;
  if (!ReadLength(count, 16)) return 0;
  std::unique_ptr<char16_t[]> read(new char16_t[count + 1]);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t c = 0;
    mStream->ReadU16(c, 16);
    read[i] = static_cast<char16_t>(c);
  }
  read[count] = 0;
  if (text != nullptr) *text = read.release();
  return kCountBits + 16 * static_cast<int>(count);
}

int BLNetArchive::WriteBlock(const void* data, int size) {
  if (!CanWrite()) return 0;
  // Null data is accepted only with size 0, which writes just the length field.
  if (size < 0 || size > kMaxNetLength || (size > 0 && data == nullptr)) {
    Fail("a block without its data");
    return 0;
  }
  mStream->WriteU32(static_cast<uint32_t>(size), 32);
  if (size > 0) mStream->WriteBytes(data, static_cast<uint32_t>(size));
  return kCountBits + 8 * size;
}

// Fails the archive whatever the arguments are; blocks are read through the overloads that
// allocate or fill a vector.
int BLNetArchive::ReadBlock(void* /*buffer*/, int /*capacity*/) {
  Fail("a block cannot be read into a fixed buffer from a message");
  return 0;
}

// The caller owns the array and frees it with delete[]. The size comes back only through the
// result: 112 bits mean (112 - 32) / 8 = 10 bytes.
int BLNetArchive::ReadBlock(uint8_t** data) {
  if (!CanRead()) return 0;
  uint32_t size = 0;
  if (!ReadLength(size, 8)) return 0;
  // An empty block allocates nothing and leaves `*data` alone, so the caller's pointer needs a
  // value of its own beforehand.
  if (size == 0) return kCountBits;
  std::unique_ptr<uint8_t[]> read(new uint8_t[size]);
  mStream->ReadBytes(read.get(), size);
  if (data != nullptr) *data = read.release();
  return kCountBits + 8 * static_cast<int>(size);
}

int BLNetArchive::WriteBlock(const std::vector<uint8_t>& data) {
  // Tested before the size is narrowed to int, where a huge one could turn into a small or
  // negative number.
  if (data.size() > static_cast<size_t>(kMaxNetLength)) {
    Fail("a block is too long for a message");
    return 0;
  }
  return WriteBlock(data.data(), static_cast<int>(data.size()));
}

int BLNetArchive::ReadBlock(std::vector<uint8_t>& data, uint32_t maxBytes) {
  // Cleared before the first test, so a failure leaves an empty vector and never old data.
  data.clear();
  if (!CanRead()) return 0;
  uint32_t size = 0;
  if (!ReadLength(size, 8, maxBytes)) return 0;
  data.resize(size);
  if (size > 0) mStream->ReadBytes(data.data(), size);
  return kCountBits + 8 * static_cast<int>(size);
}

// ---------------------------------------------------------------------------------------------
// Multiplayer wire kinds

int BLNetArchive::Write64(uint64_t v) {
  if (!CanWrite()) return 0;
  mStream->WriteU32(static_cast<uint32_t>(v), 32);
  mStream->WriteU32(static_cast<uint32_t>(v >> 32), 32);
  return 64;
}

int BLNetArchive::Read64(uint64_t& v) {
  v = 0;
  // Requires both halves up front, so that a low half is never consumed alone.
  if (!CanRead() || !Check(mStream->GetUnreadBits() >= 64)) return 0;
  uint32_t low = 0;
  uint32_t high = 0;
  mStream->ReadU32(low, 32);
  mStream->ReadU32(high, 32);
  v = (static_cast<uint64_t>(high) << 32) | low;
  return 64;
}

int BLNetArchive::WriteQuaternion(const eng::Vec4& q) { return WriteVec4(q); }
int BLNetArchive::ReadQuaternion(eng::Vec4& q) { return ReadVec4(q); }

int BLNetArchive::WriteRegistryString(const BLString& text) {
  if (!CanWrite()) return 0;
  // The table does not report how much it wrote, so the size is the growth of the stream. With the
  // registry, a new "Hi" takes 1 + 3 * 8 = 25 bits and a known text 1 + 32 = 33.
  const uint32_t before = mStream->GetBitLength();
  GetNetStringTable().WriteString(*this, text);
  return CanWrite() ? static_cast<int>(mStream->GetBitLength() - before) : 0;
}

int BLNetArchive::WriteRegistryString(const BLWString& text) { return WriteRegistryString(text.ToNarrow()); }

int BLNetArchive::ReadRegistryString(BLString& text, uint32_t maxChars) {
  if (!CanRead()) return 0;
  const uint32_t before = mStream->GetReadPosition();
  BLString read;
  // An index unknown to the registry still counts as read and leaves `read` empty, so `text`
  // becomes empty. A table that refuses without failing the archive has it failed here, since the
  // read position can no longer be relied on.
  if (!GetNetStringTable().ReadString(*this, read) || HasFailed()) {
    if (!HasFailed()) Fail("a network string could not be read");
    return 0;
  }
  // The length is known only after the table has read the text, and by then the registry may
  // already have registered it.
  if (static_cast<uint32_t>(read.GetLength()) > maxChars) {
    Fail("a network string is longer than its field allows");
    return 0;
  }
  text = std::move(read);
  return static_cast<int>(mStream->GetReadPosition() - before);
}

int BLNetArchive::ReadRegistryString(BLWString& text, uint32_t maxChars) {
  BLString narrow;
  const int bits = ReadRegistryString(narrow, maxChars);
  // A successful read consumes at least the flag bit, so 0 means failure and leaves `text`
  // unchanged.
  if (bits > 0) text = narrow.ToWide();
  return bits;
}

int BLNetArchive::WriteParticleEffect(BLPackedState& /*effect*/) { return 0; }
int BLNetArchive::ReadParticleEffect(BLPackedState& /*effect*/) { return 0; }

// ---------------------------------------------------------------------------------------------
// Counts, compression, raw bits

int BLNetArchive::GetSize() { return static_cast<int>(std::min<uint32_t>(mStream->GetBitLength(), INT32_MAX)); }

int BLNetArchive::WriteCount(int32_t value, int bits) {
  if (!CanWrite()) return 0;
  if (bits <= 0 || bits > 32) {
    Fail("a count field of an invalid width");
    return 0;
  }
  // Stored one higher so that -1 fits an unsigned field: -1 becomes 0 and 5 becomes 6. A field of
  // 4 bits thus holds -1 to 14. The addition is unsigned, which keeps it defined for the largest
  // int32_t.
  mStream->WriteU32(static_cast<uint32_t>(value) + 1u, static_cast<uint32_t>(bits));
  return bits;
}

int BLNetArchive::ReadCount(int32_t& value, int bits) {
  // -1 is also a valid stored count, so only the returned bit count tells a failure from a real
  // -1.
  value = -1;
  if (!CanRead()) return 0;
  if (bits <= 0 || bits > 32) {
    Fail("a count field of an invalid width");
    return 0;
  }
  uint32_t stored = 0;
  if (!Check(mStream->ReadU32(stored, static_cast<uint32_t>(bits)))) return 0;
  // Undoes the shift of WriteCount: a stored 0 wraps to 0xFFFFFFFF, which is -1.
  value = static_cast<int32_t>(stored - 1u);
  return bits;
}

// The packed stream replaces the old one only on success; otherwise the old one stays and the
// archive is failed. References to the old stream end with the swap.
bool BLNetArchive::Compress() {
  std::unique_ptr<NetBitStream> packed = mStream->Compress();
  if (packed == nullptr) {
    Fail("the message could not be compressed");
    return false;
  }
  mStream = std::move(packed);
  mCompressed = true;
  return true;
}

// Builds the expanded stream beside the received one, which survives when its content is refused.
bool BLNetArchive::Decompress() {
  std::unique_ptr<NetBitStream> expanded = mStream->Decompress();
  if (expanded == nullptr) {
    Fail("the message is not a valid compressed message");
    return false;
  }
  mStream = std::move(expanded);
  mCompressed = true;
  return true;
}

// Writes the bits without a length, unlike WriteBlock, so the reader must know their number.
int BLNetArchive::WriteBits(const void* data, int bits) {
  if (!CanWrite()) return 0;
  if (bits < 0 || (bits > 0 && data == nullptr)) {
    Fail("bits without their data");
    return 0;
  }
  if (bits > 0) mStream->WriteBits(data, static_cast<uint32_t>(bits));
  return bits;
}

int BLNetArchive::CopyBytes(void* destination, int capacity) const {
  // Rounded up to whole bytes: 13 bits need 2.
  const uint32_t bytes = (mStream->GetBitLength() + 7) / 8;
  // Too small a buffer gets nothing rather than a cut message. An empty message also gives 0.
  if (destination == nullptr || capacity < 0 || bytes > static_cast<uint32_t>(capacity)) return 0;
  uint8_t* out = static_cast<uint8_t*>(destination);
  uint32_t done = 0;
  for (const uint8_t* block : mStream->GetBlocks()) {
    if (done >= bytes) break;
    // Blocks are copied at full size except the last, which gives only the bytes still missing.
    const uint32_t n = std::min(bytes - done, NetBitStream::kBlockSize);
    std::memcpy(out + done, block, n);
    done += n;
  }
  return static_cast<int>(done);
}
