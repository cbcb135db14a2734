/*
 * Packs values of 1 to 64 bits into a growing message and reads them back, on storage borrowed
 * from one process-wide pool of zeroed, fixed-size blocks. Writes append at the bit length and
 * reads advance a separate read position, so a message can be written and then read without a
 * switch of state. The typed calls turn a value into little-endian bytes and pass through
 * `WriteBits` or `ReadBits`, so writer and reader must use the same widths in the same order.
 * Every stream keeps the bits past its length at 0, because appending only ORs new bits in. A
 * mutex guards the pool; the streams have no lock of their own.
 */
#include "net/bitstream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#include "baselib/console.h"
#include "baselib/error.h"
#include "net/huffman.h"

// ---------------------------------------------------------------------------------------------
// Block pool

namespace {

// One batch of blocks taken from the C heap, and which of its blocks are handed out.
struct BlockChunk {
  uint8_t* base;
  size_t count;
  // One flag per block, true while it is handed out; this is what tells a second return from a
  // first.
  std::vector<bool> out;
};

// Each block is either on the free list with its flag false or handed out with its flag true, and
// `inUse` counts the latter. The three must change together under the lock.
struct BlockPoolState {
  std::mutex lock;
  std::vector<uint8_t*> free;
  std::vector<BlockChunk> chunks;  // freed never
  size_t inUse = 0;

  // Adds `count` blocks in one batch. Called with the lock held.
  void Grow(size_t count) {
    void* memory = std::malloc(count * BLNetBlockPool::kBlockSize);
    if (!memory) BLThrowOutOfMemory(__FILE__, __LINE__);
    auto* bytes = static_cast<uint8_t*>(memory);
    chunks.push_back(BlockChunk{bytes, count, std::vector<bool>(count, false)});
    free.reserve(free.size() + count);
    // Pushed from last to first, so that `TakeBlock`, which pops from the back, hands the batch
    // out in ascending address order.
    for (size_t i = count; i-- > 0;) free.push_back(bytes + i * BLNetBlockPool::kBlockSize);
  }

  // The batch holding the block that starts at `block` and the block's index in it; null when
  // no block of the pool starts there. Called with the lock held.
  BlockChunk* ChunkOf(const uint8_t* block, size_t& index) {
    // Compared as integers because ordering pointers into separate allocations is unspecified in
    // C++.
    const auto address = reinterpret_cast<uintptr_t>(block);
    for (BlockChunk& chunk : chunks) {
      const auto base = reinterpret_cast<uintptr_t>(chunk.base);
      if (address < base) continue;
      const uintptr_t offset = address - base;
      if (offset >= chunk.count * BLNetBlockPool::kBlockSize) continue;
      // Batches do not overlap, so an address inside this one but not at a block's start cannot
      // match in a later one.
      if (offset % BLNetBlockPool::kBlockSize != 0) return nullptr;
      index = offset / BLNetBlockPool::kBlockSize;
      return &chunk;
    }
    return nullptr;
  }
};

// Never destroyed: streams held by static objects may give their blocks back during exit.
BlockPoolState& Pool() {
  static BlockPoolState* state = [] {
    auto* s = new BlockPoolState;
    // Runs without the lock: initialisation of a local static happens once, and other threads wait
    // until it is done.
    s->Grow(BLNetBlockPool::kInitialBlocks);
    return s;
  }();
  return *state;
}

}  // namespace

namespace {

// Takes a free block (the pool doubles first when none is left). Called with the lock held.
uint8_t* TakeBlock(BlockPoolState& pool) {
  // With the free list empty, all blocks are in use, so adding `inUse` blocks doubles the pool: 64
  // handed out brings 64 more. The minimum of 1 covers a pool that has no blocks at all.
  if (pool.free.empty()) pool.Grow(std::max<size_t>(pool.inUse, 1));
  uint8_t* block = pool.free.back();
  pool.free.pop_back();
  size_t index = 0;
  if (BlockChunk* chunk = pool.ChunkOf(block, index)) chunk->out[index] = true;
  ++pool.inUse;
  return block;
}

enum class GiveBack { kTaken, kForeign, kTwice };

// Called with the lock held.
GiveBack ReturnBlock(BlockPoolState& pool, uint8_t* block) {
  // Both refusals return before anything is changed, so a bad pointer leaves the free list and the
  // count intact.
  size_t index = 0;
  BlockChunk* chunk = pool.ChunkOf(block, index);
  if (chunk == nullptr) return GiveBack::kForeign;
  // Given back twice: taking it again would hand it out to two streams.
  if (!chunk->out[index]) return GiveBack::kTwice;
  chunk->out[index] = false;
  pool.free.push_back(block);
  --pool.inUse;
  return GiveBack::kTaken;
}

// Called after the lock is released, so console output neither holds up other threads nor can
// deadlock by reaching the pool again. `kTaken` prints nothing.
void ReportRefusal(GiveBack outcome) {
  if (outcome == GiveBack::kForeign) BLConsolePrintf("?BLNetBlockPool: refused to take back a block it never gave out");
  if (outcome == GiveBack::kTwice) BLConsolePrintf("?BLNetBlockPool: refused a block given back twice");
}

}  // namespace

uint8_t* BLNetBlockPool::Acquire() {
  BlockPoolState& pool = Pool();
  uint8_t* block;
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    block = TakeBlock(pool);
  }
  // Blocks come back with their old contents, and streams rely on zeros. Clearing can happen
  // outside the lock because the block already belongs to this caller alone.
  std::memset(block, 0, kBlockSize);
  return block;
}

// Appends to `out` and leaves its existing entries alone; only the new blocks are cleared. One
// lock covers the whole batch, and the space is reserved beforehand so that `push_back` does not
// allocate while the lock is held.
void BLNetBlockPool::AcquireMany(size_t count, std::vector<uint8_t*>& out) {
  if (count == 0) return;
  BlockPoolState& pool = Pool();
  const size_t first = out.size();
  out.reserve(first + count);
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    for (size_t i = 0; i < count; ++i) out.push_back(TakeBlock(pool));
  }
  for (size_t i = first; i < out.size(); ++i) std::memset(out[i], 0, kBlockSize);
}

bool BLNetBlockPool::Release(uint8_t* block) {
  if (!block) return true;
  BlockPoolState& pool = Pool();
  GiveBack outcome;
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    outcome = ReturnBlock(pool, block);
  }
  ReportRefusal(outcome);
  return outcome == GiveBack::kTaken;
}

// A refused block does not stop the rest from being returned. Null entries are skipped, and only
// the first refusal is reported, however many follow.
bool BLNetBlockPool::ReleaseMany(const std::vector<uint8_t*>& blocks) {
  if (blocks.empty()) return true;
  BlockPoolState& pool = Pool();
  GiveBack worst = GiveBack::kTaken;
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    for (uint8_t* block : blocks) {
      if (block == nullptr) continue;
      const GiveBack outcome = ReturnBlock(pool, block);
      if (outcome != GiveBack::kTaken && worst == GiveBack::kTaken) worst = outcome;
    }
  }
  ReportRefusal(worst);
  return worst == GiveBack::kTaken;
}

size_t BLNetBlockPool::InUse() {
  BlockPoolState& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  return pool.inUse;
}

// ---------------------------------------------------------------------------------------------
// Bit stream

namespace {

// Rounds up without computing `bits + 7`, which would wrap near the 32-bit limit. 16 bits give 2
// bytes, 17 give 3.
constexpr uint32_t BytesFor(uint32_t bits) { return bits / 8 + (bits % 8 != 0 ? 1 : 0); }

// Little-endian bytes of the low `width` bytes of v.
void ToLittleEndian(uint64_t v, uint8_t* out, int width) {
  for (int i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t FromLittleEndian(const uint8_t* in, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
  return v;
}

}  // namespace

// Takes the blocks over instead of copying them, leaving the caller's list empty. They must come
// from the pool, since the stream returns them there. The length is cut to what the blocks before
// the first null entry can hold.
NetBitStream NetBitStream::FromBlocks(BlockList&& blocks, uint32_t bitLength) {
  NetBitStream stream;
  stream.mBlocks.swap(blocks);
  blocks.clear();
  size_t usable = 0;
  while (usable < stream.mBlocks.size() && stream.mBlocks[usable]) ++usable;
  const uint32_t bits =
      static_cast<uint32_t>(std::min<uint64_t>(bitLength, static_cast<uint64_t>(usable) * kBlockBits));
  const size_t needed = (static_cast<size_t>(bits) + kBlockBits - 1) / kBlockBits;
  // Surplus blocks go back at once, including those behind a null entry. A length of 0 returns
  // them all.
  if (stream.mBlocks.size() > needed) {
    const BlockList extra(stream.mBlocks.begin() + static_cast<std::ptrdiff_t>(needed), stream.mBlocks.end());
    BLNetBlockPool::ReleaseMany(extra);
    stream.mBlocks.resize(needed);
  }
  // The last block's bytes past the end, then the bits of the last byte past the length.
  const uint32_t bytes = BytesFor(bits);
  if (bytes % kBlockSize != 0) {
    std::memset(stream.mBlocks.back() + bytes % kBlockSize, 0, kBlockSize - bytes % kBlockSize);
  }
  // The length is first set to whole bytes so that `Truncate` has something to cut. For 13 bits it
  // is 16, and `Truncate(13)` then clears the last 3 bits of the second byte.
  stream.mBitLength = bytes * 8;
  stream.Truncate(bits);
  return stream;
}

// Copies the contents into blocks of its own; the caller keeps the blocks passed in.
NetBitStream::NetBitStream(const BlockList& blocks, uint32_t bitLength) {
  // Only the blocks actually given count; a null entry ends the list.
  size_t usable = 0;
  while (usable < blocks.size() && blocks[usable]) ++usable;
  const uint64_t capacityBits = static_cast<uint64_t>(usable) * kBlockBits;
  const uint32_t bits = static_cast<uint32_t>(std::min<uint64_t>(bitLength, capacityBits));
  EnsureCapacity(bits);
  const uint32_t bytes = BytesFor(bits);
  for (uint32_t i = 0; i * kBlockSize < bytes; ++i) {
    std::memcpy(mBlocks[i], blocks[i], std::min(kBlockSize, bytes - i * kBlockSize));
  }
  mBitLength = bytes * 8;
  Truncate(bits);  // clears whatever the caller's last byte held past the end
}

// Copies the contents but not the source's read position. Whole bytes can be copied because the
// source's bits past its length are already 0.
NetBitStream::NetBitStream(const NetBitStream& other) {
  EnsureCapacity(other.mBitLength);
  const uint32_t bytes = BytesFor(other.mBitLength);
  for (uint32_t i = 0; i * kBlockSize < bytes; ++i) {
    std::memcpy(mBlocks[i], other.mBlocks[i], std::min(kBlockSize, bytes - i * kBlockSize));
  }
  mBitLength = other.mBitLength;
}

NetBitStream& NetBitStream::operator=(const NetBitStream& other) {
  if (this == &other) return *this;
  // The old contents may be longer than the new, so they are zeroed first to keep the bits past
  // the new length at 0. The blocks are kept for reuse. Without the self-check above, this would
  // wipe the source.
  ClearBits();
  EnsureCapacity(other.mBitLength);
  const uint32_t bytes = BytesFor(other.mBitLength);
  for (uint32_t i = 0; i * kBlockSize < bytes; ++i) {
    std::memcpy(mBlocks[i], other.mBlocks[i], std::min(kBlockSize, bytes - i * kBlockSize));
  }
  mBitLength = other.mBitLength;
  mReadPos = 0;
  return *this;
}

NetBitStream::NetBitStream(NetBitStream&& other) noexcept
    : mBlocks(std::move(other.mBlocks)), mBitLength(other.mBitLength), mReadPos(other.mReadPos) {
  other.mBlocks.clear();
  // The source must end up with length 0 as well as no blocks; a length left behind would make
  // later calls index an empty list. Unlike a copy, a move carries the read position along.
  other.mBitLength = other.mReadPos = 0;
}

NetBitStream& NetBitStream::operator=(NetBitStream&& other) noexcept {
  if (this == &other) return *this;
  ReleaseBlocks();
  mBlocks = std::move(other.mBlocks);
  mBitLength = other.mBitLength;
  mReadPos = other.mReadPos;
  other.mBlocks.clear();
  other.mBitLength = other.mReadPos = 0;
  return *this;
}

NetBitStream::~NetBitStream() { ReleaseBlocks(); }

// Leaves the length and read position as they were, so a caller that goes on using the stream must
// set them.
void NetBitStream::ReleaseBlocks() {
  BLNetBlockPool::ReleaseMany(mBlocks);
  mBlocks.clear();
}

// Only ever adds blocks, and they arrive zeroed, as `OrBits` needs. One bit beyond a block's end
// takes a whole further block.
void NetBitStream::EnsureCapacity(uint32_t bits) {
  const size_t blocksNeeded = (static_cast<size_t>(bits) + kBlockBits - 1) / kBlockBits;
  if (mBlocks.size() < blocksNeeded) BLNetBlockPool::AcquireMany(blocksNeeded - mBlocks.size(), mBlocks);
}

// Clearing the used bytes is enough, since the rest of the blocks is 0 already. The blocks stay
// with the stream.
void NetBitStream::ClearBits() {
  const uint32_t bytes = BytesFor(mBitLength);
  for (uint32_t i = 0; i * kBlockSize < bytes; ++i) {
    std::memset(mBlocks[i], 0, std::min(kBlockSize, bytes - i * kBlockSize));
  }
  mBitLength = 0;
  mReadPos = 0;
}

// Only shortens; a length at or above the current one changes nothing.
void NetBitStream::Truncate(uint32_t bits) {
  if (bits >= mBitLength) return;
  // Clear from `bits` up to the old end so that bits past the length stay 0.
  const uint32_t oldBytes = BytesFor(mBitLength);
  uint32_t byte = bits / 8;
  if (bits % 8 != 0) {
    uint8_t& b = mBlocks[byte / kBlockSize][byte % kBlockSize];
    // Keeps the top `bits % 8` bits of the byte. For 13 bits the mask is 0xFF00 >> 5, whose low
    // byte 0xF8 keeps 5 bits.
    b = static_cast<uint8_t>(b & (0xFF00u >> (bits % 8)));
    ++byte;
  }
  for (; byte < oldBytes; ++byte) mBlocks[byte / kBlockSize][byte % kBlockSize] = 0;
  mBitLength = bits;
  // The read position must not pass the end.
  mReadPos = std::min(mReadPos, bits);
}

void NetBitStream::Reset(int mode) {
  switch (mode) {
    // Both modes act alike: they empty the stream and keep its blocks. `kRewind` keeps the
    // contents for another read, and an unknown mode does nothing.
    case kResetAll:
    case kResetAllKeep:
      ClearBits();
      break;
    case kRewind:
      mReadPos = 0;
      break;
    default:
      break;
  }
}

void NetBitStream::SetReadPosition(uint32_t bit) { mReadPos = std::min(bit, mBitLength); }

namespace {

// Appends the top `count` bits (1..8) of `v` at bit `pos` of the byte array reached through
// `at`. The bits past the old end are 0, so OR-ing is enough.
template <typename ByteAt>
void OrBits(ByteAt&& at, uint32_t pos, uint8_t v, uint32_t count) {
  // Bits below the top `count` are masked off, or they would be ORed in past the new end. Example:
  // 10110 at position 6 puts 10 into the last two bits of the first byte and 110 at the top of the
  // next. The second byte is touched only when the bits reach it, so `at` is not asked for a block
  // beyond the capacity.
  v = static_cast<uint8_t>(v & (0xFF00u >> count));
  const uint32_t off = pos % 8;
  at(pos / 8) |= static_cast<uint8_t>(v >> off);
  if (off + count > 8) at(pos / 8 + 1) |= static_cast<uint8_t>(v << (8 - off));
}

}  // namespace

void NetBitStream::WriteBits(const void* source, uint32_t n) {
  if (n == 0) return;
  // Tested by subtraction, because the sum itself could wrap and pass for a small length.
  if (n > std::numeric_limits<uint32_t>::max() - mBitLength) {
    BLThrowOutOfMemory(__FILE__, __LINE__);
  }
  EnsureCapacity(mBitLength + n);
  auto at = [this](uint32_t byte) -> uint8_t& {
    return mBlocks[byte / kBlockSize][byte % kBlockSize];
  };
  const auto* src = static_cast<const uint8_t*>(source);
  const uint32_t whole = n / 8;
  for (uint32_t i = 0; i < whole; ++i) {
    OrBits(at, mBitLength, src[i], 8);
    mBitLength += 8;
  }
  const uint32_t rest = n % 8;
  if (rest != 0) {
    // A partial last byte supplies its low bits, while `OrBits` takes the top ones, hence the
    // shift. With 3 bits left, 00000101 becomes 10100000. `ReadBits` puts them back at the low
    // end.
    OrBits(at, mBitLength, static_cast<uint8_t>(src[whole] << (8 - rest)), rest);
    mBitLength += rest;
  }
}

void NetBitStream::PutBit(bool bit) {
  if (mBitLength == std::numeric_limits<uint32_t>::max()) BLThrowOutOfMemory(__FILE__, __LINE__);
  EnsureCapacity(mBitLength + 1);
  // Bits fill a byte from the top: at length 10 the bit goes to byte 1 with mask 0x20.
  uint8_t& b = mBlocks[mBitLength / kBlockBits][(mBitLength / 8) % kBlockSize];
  const uint8_t mask = static_cast<uint8_t>(0x80u >> (mBitLength % 8));
  b = static_cast<uint8_t>(bit ? (b | mask) : (b & ~mask));
  ++mBitLength;
}

void NetBitStream::WriteBit(bool bit) { PutBit(bit); }

// The range must lie within `src`; both callers in this file clamp it first.
void NetBitStream::AppendBits(const NetBitStream& src, uint32_t from, uint32_t count) {
  // Works when src is this stream too: the bits read all lie before the old end.
  while (count > 0) {
    // Moves up to 8 bits a round, so 11 bits go as 8 and 3. The source may start at any bit, so
    // its bits are gathered one by one.
    const uint32_t k = std::min<uint32_t>(count, 8);
    uint8_t v = 0;
    for (uint32_t i = 0; i < k; ++i) {
      if (src.BitAt(from + i)) v = static_cast<uint8_t>(v | (0x80u >> i));
    }
    // WriteBits takes the low k bits of a byte.
    const uint8_t low = static_cast<uint8_t>(v >> (8 - k));
    WriteBits(&low, k);
    from += k;
    count -= k;
  }
}

// Copies from the start of `other`, wherever it had been read to, and leaves its read position
// behind the copied part. `CopyTo` instead continues from the read position.
void NetBitStream::AppendStream(NetBitStream& other, uint32_t n) {
  other.mReadPos = 0;
  const uint32_t m = std::min(n, other.mBitLength);
  if (m == 0) return;
  AppendBits(other, 0, m);
  other.mReadPos = m;
}

void NetBitStream::WriteBytes(const void* data, uint32_t count) {
  // Larger counts would wrap when multiplied by 8 and write too little.
  if (count > std::numeric_limits<uint32_t>::max() / 8) BLThrowOutOfMemory(__FILE__, __LINE__);
  WriteBits(data, count * 8);
}

namespace {

// Keeps the low `n` bits and drops higher ones silently. 0x1234 in 12 bits becomes bytes 34 12,
// sent as 0x34 and then the low 4 bits of 0x12; it reads back as 0x234. Capping `n` at the width
// keeps `WriteBits` inside the bytes filled here.
template <typename Stream>
void WriteUnsigned(Stream& s, uint64_t value, uint32_t n, uint32_t width) {
  n = std::min(n, width);
  if (n == 0) return;
  uint8_t bytes[8];
  ToLittleEndian(value, bytes, static_cast<int>(width / 8));
  s.WriteBits(bytes, n);
}

template <typename Stream>
void WriteSigned(Stream& s, int64_t value, uint32_t n, uint32_t width) {
  n = std::clamp<uint32_t>(n, 1, width);
  uint64_t u = static_cast<uint64_t>(value);
  // Forces the sign bit of the field, so a negative value that does not fit still reads back
  // negative: -9 in 4 bits would be 0111, which is 7, but is sent as 1111, which is -1. A
  // non-negative value must be below 2^(n-1) to keep its sign.
  if (value < 0) u |= ~uint64_t{0} << (n - 1);
  WriteUnsigned(s, u, n, width);
}

}  // namespace

void NetBitStream::Write64(uint64_t value) { WriteUnsigned(*this, value, 64, 64); }
void NetBitStream::Write32(uint32_t value) { WriteUnsigned(*this, value, 32, 32); }
// The last argument is the type's own width and caps `n`: `WriteS8` with 20 writes 8 bits. The
// read calls cap the same way, so both sides stay in step.
void NetBitStream::WriteS64(int64_t value, uint32_t n) { WriteSigned(*this, value, n, 64); }
void NetBitStream::WriteS32(int32_t value, uint32_t n) { WriteSigned(*this, value, n, 32); }
void NetBitStream::WriteS16(int16_t value, uint32_t n) { WriteSigned(*this, value, n, 16); }
void NetBitStream::WriteS8(int8_t value, uint32_t n) { WriteSigned(*this, value, n, 8); }
void NetBitStream::WriteU64(uint64_t value, uint32_t n) { WriteUnsigned(*this, value, n, 64); }
void NetBitStream::WriteU32(uint32_t value, uint32_t n) { WriteUnsigned(*this, value, n, 32); }
void NetBitStream::WriteU16(uint16_t value, uint32_t n) { WriteUnsigned(*this, value, n, 16); }
void NetBitStream::WriteU8(uint8_t value, uint32_t n) { WriteUnsigned(*this, value, n, 8); }

// All or nothing: when fewer than `n` bits are left, or `n` is 0, neither the target nor the read
// position changes.
bool NetBitStream::ReadBits(void* target, uint32_t n) {
  if (n == 0 || n > GetUnreadBits()) return false;
  auto* dst = static_cast<uint8_t*>(target);
  uint32_t pos = mReadPos;
  // Builds the value from its highest bit down, so a partial byte ends up in the low bits with
  // zeros above.
  auto take = [this, &pos](uint32_t k) {
    uint8_t v = 0;
    for (uint32_t i = 0; i < k; ++i) v = static_cast<uint8_t>((v << 1) | (BitAt(pos++) ? 1 : 0));
    return v;
  };
  const uint32_t whole = n / 8;
  for (uint32_t i = 0; i < whole; ++i) dst[i] = take(8);
  if (n % 8 != 0) dst[whole] = take(n % 8);
  mReadPos = pos;
  return true;
}

bool NetBitStream::ReadBytes(void* data, uint32_t count) {
  if (count > std::numeric_limits<uint32_t>::max() / 8) return false;
  return ReadBits(data, count * 8);
}

namespace {

template <typename Stream>
bool ReadUnsigned(Stream& s, uint64_t& out, uint32_t n, uint32_t width) {
  n = std::min(n, width);
  // Zeroed because `ReadBits` fills only the bytes that `n` reaches; the others must count as 0.
  // `out` is set only on success.
  uint8_t bytes[8] = {};
  if (!s.ReadBits(bytes, n)) return false;
  out = FromLittleEndian(bytes, static_cast<int>(width / 8));
  return true;
}

template <typename Stream>
bool ReadSigned(Stream& s, uint64_t& out, uint32_t n, uint32_t width) {
  n = std::min(n, width);
  uint64_t v;
  if (!ReadUnsigned(s, v, n, width)) return false;
  // Extends the sign: 1100 read as 4 bits is 12, and setting all bits from bit 4 up makes it -4.
  // At full width nothing is left to extend, and for 64 bits the shift would be undefined. `n` of
  // 0 has already failed above, so `n - 1` cannot wrap.
  if (n < width && (v >> (n - 1) & 1) != 0) v |= ~uint64_t{0} << n;
  out = v;
  return true;
}

}  // namespace

bool NetBitStream::Read64(uint64_t& value) { return ReadUnsigned(*this, value, 64, 64); }

bool NetBitStream::Read32(uint32_t& value) { return ReadU32(value, 32); }

bool NetBitStream::ReadS64(int64_t& out, uint32_t n) {
  uint64_t v;
  if (!ReadSigned(*this, v, n, 64)) return false;
  out = static_cast<int64_t>(v);
  return true;
}

bool NetBitStream::ReadS32(int32_t& out, uint32_t n) {
  uint64_t v;
  if (!ReadSigned(*this, v, n, 32)) return false;
  // Going through the unsigned type first drops the upper half, then reinterprets the remaining 32
  // bits as signed. The narrower reads below do the same.
  out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

bool NetBitStream::ReadS16(int16_t& out, uint32_t n) {
  uint64_t v;
  if (!ReadSigned(*this, v, n, 16)) return false;
  out = static_cast<int16_t>(static_cast<uint16_t>(v));
  return true;
}

bool NetBitStream::ReadS8(int8_t& out, uint32_t n) {
  uint64_t v;
  if (!ReadSigned(*this, v, n, 8)) return false;
  out = static_cast<int8_t>(static_cast<uint8_t>(v));
  return true;
}

bool NetBitStream::ReadU64(uint64_t& out, uint32_t n) { return ReadUnsigned(*this, out, n, 64); }

bool NetBitStream::ReadU32(uint32_t& out, uint32_t n) {
  uint64_t v;
  if (!ReadUnsigned(*this, v, n, 32)) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool NetBitStream::ReadU16(uint16_t& out, uint32_t n) {
  uint64_t v;
  if (!ReadUnsigned(*this, v, n, 16)) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

bool NetBitStream::ReadU8(uint8_t& out, uint32_t n) {
  uint64_t v;
  if (!ReadUnsigned(*this, v, n, 8)) return false;
  out = static_cast<uint8_t>(v);
  return true;
}

// The result tells whether a bit was left; its value is in `out`, which stays unchanged at the end
// of the stream.
bool NetBitStream::ReadBit(bool& out) {
  if (mReadPos >= mBitLength) return false;
  out = BitAt(mReadPos++);
  return true;
}

// Asking for more than is left copies the rest and still succeeds; false means nothing was copied.
bool NetBitStream::CopyTo(NetBitStream& other, uint32_t n) {
  const uint32_t m = std::min(n, GetUnreadBits());
  if (m == 0) return false;
  other.AppendBits(*this, mReadPos, m);
  mReadPos += m;
  return true;
}

std::unique_ptr<NetBitStream> NetBitStream::Compress() const {
  if (NetHuffmanCoder* coder = NetHuffmanCoder::Instance()) return coder->Compress(*this);
  // The tree starts from nothing for every message, so a coder of our own codes the same.
  NetHuffmanCoder local;
  return local.Compress(*this);
}

// Chooses the coder independently of `Compress`; a message packed with the shared coder can be
// unpacked with a local one, as no state carries over between messages.
std::unique_ptr<NetBitStream> NetBitStream::Decompress() const {
  if (NetHuffmanCoder* coder = NetHuffmanCoder::Instance()) return coder->Decompress(*this);
  NetHuffmanCoder local;
  return local.Decompress(*this);
}
