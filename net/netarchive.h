// BLNetArchive: the typed archive over a network bit stream, so that objects use one set of
// save and load routines for files and for network messages. One archive is made for one
// outgoing or one received message.
//
// Encodings (bits appended to the stream, no type tags): 8-bit integers 8 bits, 16-bit
// integers 16, 32-bit integers, long and float 32 (a float as its IEEE bits); boolean 1 bit;
// colour 4 x 8 bits R G B A; vectors and matrices 3, 4, 9 or 16 floats; narrow string a 32-bit
// count then count x 8 bits; wide string a 32-bit count then count x 16 bits; block a 32-bit
// size then size x 8 bits. Integers travel low byte first (net/bitstream.h).
//
// Every operation answers the bits it wrote or read, 0 on failure. Reads are bounded: a count
// or size is checked against the bits left in the message and a cap before anything is
// allocated, and a short or refused read sets the sticky failure flag (HasFailed), after which
// every operation answers 0. The file operations (OpenRead, OpenWrite) do nothing and answer
// true; Pack answers false.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/archive.h"
#include "net/bitstream.h"

class BLNetArchive : public BLArchive {
 public:
  // Largest string (characters) or block (bytes) a message may carry.
  static constexpr int kMaxNetLength = 1 << 24;

  // A new empty message for writing.
  BLNetArchive();
  // Reads a received message (the archive takes the stream; null gives an empty one).
  explicit BLNetArchive(std::unique_ptr<NetBitStream> received);
  // Reads a copy of a received message.
  explicit BLNetArchive(const NetBitStream& received);
  ~BLNetArchive() override;

  bool OpenRead(const char16_t* name, uint8_t** headerData, int* headerSize, int mode,
                bool loadIntoMemory) override;
  bool OpenRead(const char* name, uint8_t** headerData, int* headerSize, int mode,
                bool loadIntoMemory) override;
  bool OpenWrite(const char16_t* name, const void* header, int headerSize, int mode) override;
  bool OpenWrite(const char* name, const void* header, int headerSize, int mode) override;
  bool Pack() override;

  // The other archive's bit length in 32 bits, then all its bits.
  int WriteArchive(BLNetArchive& other) override;

  int WriteVec4(const eng::Vec4& v) override;
  // Packed states do not travel over the network: answers 0 and writes nothing.
  int WriteParticleEffect(BLPackedState& effect) override;
  int WriteMat4(const eng::Mat4& m) override;
  int WriteMat3(const eng::Mat3& m) override;
  int WriteBool(bool v) override;
  int WriteColor(const BLColor& c) override;
  int WriteVec3(const eng::Vec3& v) override;
  int WriteUInt16(uint16_t v) override;
  int WriteInt16(int16_t v) override;
  int WriteUInt8(uint8_t v) override;
  int WriteInt8(int8_t v) override;
  int WriteFloat(float v) override;
  int WriteLong(int32_t v) override;
  int WriteUInt32(uint32_t v) override;
  int WriteInt32(int32_t v) override;
  int WriteWString(const BLWString& text) override;
  int WriteString(const BLString& text) override;
  // A null text is sent as count 0, which the reader takes as the empty text.
  int WriteWString(const char16_t* text) override;
  int WriteString(const char* text) override;
  // The size in 32 bits, then the bytes. A negative size, or a positive one without data, is
  // refused.
  int WriteBlock(const void* data, int size) override;

  // Reads a 32-bit bit count and moves that many bits into the other archive's stream.
  int ReadArchive(BLNetArchive& other) override;

  int ReadVec4(eng::Vec4& v) override;
  // Answers 0 and reads nothing.
  int ReadParticleEffect(BLPackedState& effect) override;
  int ReadMat4(eng::Mat4& m) override;
  int ReadMat3(eng::Mat3& m) override;
  int ReadBool(bool& v) override;
  int ReadColor(BLColor& c) override;
  int ReadVec3(eng::Vec3& v) override;
  // A stored count of 0 sets the empty text.
  int ReadWString(BLWString& text) override;
  int ReadString(BLString& text) override;
  int ReadUInt16(uint16_t& v) override;
  int ReadInt16(int16_t& v) override;
  int ReadUInt8(uint8_t& v) override;
  int ReadInt8(int8_t& v) override;
  int ReadFloat(float& v) override;
  int ReadLong(int32_t& v) override;
  int ReadUInt32(uint32_t& v) override;
  int ReadInt32(int32_t& v) override;
  // A new terminated text (new[], the caller deletes it; the empty text for count 0);
  // -1 when the count cannot be read.
  int ReadString(char** text) override;
  // A new terminated wide text (new[], the caller deletes it); -1 when the count cannot be
  // read.
  int ReadWString(char16_t** text);
  // Not available on a message: answers 0 and sets the failure flag, since the block's bits
  // would stay unread.
  int ReadBlock(void* buffer, int capacity) override;
  // A new buffer (new[], the caller deletes it); a stored size of 0 answers 32 and leaves the
  // pointer as it was.
  int ReadBlock(uint8_t** data) override;

  // All bits of the other archive, without a count.
  int AppendArchive(BLNetArchive& other) override;

  // Bits in the stream.
  int GetSize() override;

  // Writes value + 1 in `bits` bits (so -1 travels as 0); answers `bits`.
  int WriteCount(int32_t value, int bits);
  // Reads `bits` bits and stores the result minus 1.
  int ReadCount(int32_t& value, int bits);

  // The wire kinds of the multiplayer events beyond the archive's own.
  // A 64-bit value as two uint32, the low word first (a double travels as its bit pattern).
  int Write64(uint64_t v);
  int Read64(uint64_t& v);
  // A quaternion as x, y, z, w.
  int WriteQuaternion(const eng::Vec4& q);
  int ReadQuaternion(eng::Vec4& q);
  // Texts and blocks read with a cap of their own: a stored length above `max` fails the read
  // before anything is allocated.
  int ReadString(BLString& text, uint32_t maxChars);
  int ReadWString(BLWString& text, uint32_t maxChars);
  // The stored size, then the bytes; a size of 0 leaves the block empty.
  int WriteBlock(const std::vector<uint8_t>& data);
  int ReadBlock(std::vector<uint8_t>& data, uint32_t maxBytes);
  // A text through the installed network string table (net/net_string_table.h): in full the
  // first time, as its index afterwards. Wide text travels as Windows-1252. A read text longer
  // than `maxChars` fails the read. Answers the bits written or read, 0 on failure.
  int WriteRegistryString(const BLString& text);
  int WriteRegistryString(const BLWString& text);
  int ReadRegistryString(BLString& text, uint32_t maxChars);
  int ReadRegistryString(BLWString& text, uint32_t maxChars);

  // Replace the stream by its Huffman-compressed or expanded form. Decompress fails (and sets
  // the failure flag) when the message is not a valid compressed one.
  bool Compress();
  bool Decompress();
  bool IsCompressed() const { return mCompressed; }

  // Appends `bits` bits of `data` (whole bytes first, then the low bits of the last byte).
  int WriteBits(const void* data, int bits);
  // Copies the stream's (bit length + 7) / 8 bytes to `destination`; answers the bytes copied,
  // or 0 (copying nothing) when they do not fit in `capacity`.
  int CopyBytes(void* destination, int capacity) const;

  NetBitStream& GetStream() { return *mStream; }
  const NetBitStream& GetStream() const { return *mStream; }

 private:
  // Fails when a read came up short.
  bool Check(bool ok);
  bool CanWrite() const { return !mFailed; }
  bool CanRead() const { return !mFailed; }
  // Reads a 32-bit count and checks it against the cap and the bits left (`unitBits` each).
  bool ReadLength(uint32_t& count, uint32_t unitBits, uint32_t cap = kMaxNetLength);
  int WriteFloats(const float* v, int n);
  int ReadFloats(float* v, int n);
  // Writes or reads an integer of `bits` bits with the stream's operation; answers `bits`, or 0
  // after a failure (a failed read gives 0).
  template <typename T>
  int WriteScalar(void (NetBitStream::*write)(T, uint32_t), T v, int bits);
  template <typename T>
  int ReadScalar(bool (NetBitStream::*read)(T&, uint32_t), T& v, int bits);

  std::unique_ptr<NetBitStream> mStream;
  bool mCompressed = false;
};
