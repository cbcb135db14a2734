// The network message: a string of bits in pooled 32-byte blocks with typed writes and reads.
//
// Bit i of a stream lives in byte i / 8 under the mask 0x80 >> (i % 8): bytes fill from their
// most significant bit. Integers travel as their little-endian bytes, so an n-bit integer
// goes low byte first, each whole byte from its top bit, and the remaining n % 8 bits (the
// low bits of the next byte) from the highest of them down: 16 bits of 0x1234 are the bytes
// 0x34, 0x12; 12 bits of 0xABC are the byte 0xBC and the bits 1010.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Process-wide pool of 32-byte data blocks shared by every bit stream. The pool doubles when
// it runs dry and never shrinks; both operations are locked and safe from any thread.
class BLNetBlockPool {
 public:
  static constexpr size_t kBlockSize = 32;
  static constexpr size_t kInitialBlocks = 1024;

  // A zero-filled block.
  static uint8_t* Acquire();
  // Gives a block back; null is ignored. A pointer that is not a block of the pool, or a block
  // that is not handed out (a second release), is refused and reported: false.
  static bool Release(uint8_t* block);
  // `count` zero-filled blocks appended to `out`, taken under one lock.
  static void AcquireMany(size_t count, std::vector<uint8_t*>& out);
  // Gives back every block of the list under one lock, each as Release does (null entries are
  // skipped); false when any was refused (one line reports it).
  static bool ReleaseMany(const std::vector<uint8_t*>& blocks);
  // Blocks currently handed out (for diagnostics and tests).
  static size_t InUse();
};

class NetBitStream {
 public:
  static constexpr uint32_t kBlockSize = static_cast<uint32_t>(BLNetBlockPool::kBlockSize);
  static constexpr uint32_t kBlockBits = kBlockSize * 8;
  using BlockList = std::vector<uint8_t*>;

  enum ResetMode : int {
    kResetAll = 0,     // bit length and read position to 0
    kRewind = 1,       // read position to 0 only
    kResetAllKeep = 2  // as kResetAll
  };

  NetBitStream() = default;
  // A stream of `bitLength` bits copied out of `blocks` (32 bytes each). A length beyond
  // the bytes of the given blocks is cut to what they hold.
  NetBitStream(const BlockList& blocks, uint32_t bitLength);
  // A stream of `bitLength` bits that takes over `blocks` (blocks of the pool, left empty) without
  // copying them: blocks beyond those the bits need go back to the pool, and the bits past the
  // length are cleared. A length beyond the blocks' bytes is cut to what they hold.
  static NetBitStream FromBlocks(BlockList&& blocks, uint32_t bitLength);
  // Blocks and bit length copied; the read position starts at 0.
  NetBitStream(const NetBitStream& other);
  NetBitStream& operator=(const NetBitStream& other);
  // Takes the blocks over; the source is left empty.
  NetBitStream(NetBitStream&& other) noexcept;
  NetBitStream& operator=(NetBitStream&& other) noexcept;
  ~NetBitStream();

  void Reset(int mode);
  uint32_t GetBitLength() const { return mBitLength; }
  uint32_t GetReadPosition() const { return mReadPos; }
  // Read position = min(bit, bit length).
  void SetReadPosition(uint32_t bit);
  // Bits written but not read yet.
  uint32_t GetUnreadBits() const { return mBitLength - mReadPos; }

  // Rewinds `other` to bit 0 and appends its first min(n, other's length) bits (leaving
  // other's read position after them). Appending a stream to itself is allowed.
  void AppendStream(NetBitStream& other, uint32_t n);

  // Appends whole source bytes 0, 1, ... for the first n / 8 bytes, then the low n % 8 bits
  // of the next byte from the highest of them down.
  void WriteBits(const void* source, uint32_t n);
  void WriteBytes(const void* data, uint32_t count);
  void Write64(uint64_t value);
  void Write32(uint32_t value);
  // Signed writes: n clamped to 1..width (0 gives 1). A negative value gets every bit from
  // n - 1 up set, then its low n bits are written.
  void WriteS64(int64_t value, uint32_t n);
  void WriteS32(int32_t value, uint32_t n);
  void WriteS16(int16_t value, uint32_t n);
  void WriteS8(int8_t value, uint32_t n);
  // Unsigned writes: n clamped to at most the width; 0 writes nothing.
  void WriteU64(uint64_t value, uint32_t n);
  void WriteU32(uint32_t value, uint32_t n);
  void WriteU16(uint16_t value, uint32_t n);
  void WriteU8(uint8_t value, uint32_t n);
  void WriteBit(bool bit);

  // Every read returns false, with the read position and the target unchanged, when n is 0
  // or fewer than n bits remain.
  // Mirror of WriteBits: whole bytes into target bytes 0, 1, ..., the remaining n % 8 bits
  // right-aligned in the last target byte (its other bits cleared).
  bool ReadBits(void* target, uint32_t n);
  bool ReadBytes(void* data, uint32_t count);
  bool Read64(uint64_t& value);
  bool Read32(uint32_t& value);
  // Signed reads: n clamped to the width; sign-extended when bit n - 1 is set.
  bool ReadS64(int64_t& out, uint32_t n);
  bool ReadS32(int32_t& out, uint32_t n);
  bool ReadS16(int16_t& out, uint32_t n);
  bool ReadS8(int8_t& out, uint32_t n);
  // Unsigned reads: n clamped to the width; the value's higher bits are 0.
  bool ReadU64(uint64_t& out, uint32_t n);
  bool ReadU32(uint32_t& out, uint32_t n);
  bool ReadU16(uint16_t& out, uint32_t n);
  bool ReadU8(uint8_t& out, uint32_t n);
  bool ReadBit(bool& out);
  // Reads min(n, unread bits) bits from the read position and appends them to `other`;
  // false when that is 0.
  bool CopyTo(NetBitStream& other, uint32_t n);

  // The blocks in order; the first ceil(length / 8) bytes hold the bits, the rest are 0.
  const BlockList& GetBlocks() const { return mBlocks; }

  // The adaptive Huffman code of the stream's bytes followed by a 3-bit pad count.
  std::unique_ptr<NetBitStream> Compress() const;
  // The stream that Compress was given, or null when this stream is not a whole, valid
  // compressed message.
  std::unique_ptr<NetBitStream> Decompress() const;

  // Bit `i` (i below the bit length).
  bool BitAt(uint32_t i) const {
    return (mBlocks[i / kBlockBits][(i / 8) % kBlockSize] & (0x80u >> (i % 8))) != 0;
  }

 private:
  friend class NetHuffmanCoder;

  void EnsureCapacity(uint32_t bits);
  void PutBit(bool bit);
  void AppendBits(const NetBitStream& src, uint32_t from, uint32_t count);
  // Clears the bytes in use and sets the length to 0, keeping the blocks.
  void ClearBits();
  // Cuts the stream to `bits` (at most its length), clearing the bits past the end.
  void Truncate(uint32_t bits);
  void ReleaseBlocks();

  BlockList mBlocks;
  uint32_t mBitLength = 0;
  uint32_t mReadPos = 0;
};
