/*
 * Reads and writes one file through its device, hiding an optional header, zlib compression and
 * byte scrambling from the caller. Positions and sizes count content bytes after the header; a
 * compressed file also keeps a position in the stored stream, which selects the scramble key.
 * SetFlags prepares the zlib stream before data is moved, and Close ends it and writes the final
 * size into the header. Text and line functions are built on Read, Write and Seek. Failures mostly
 * collect in mError, which Commit reports at the end.
 */
#include "baselib/endian.h"
#include "baselib/file.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/filesystem.h"
#include "engine/heap.h"

namespace {

// Governs only the console messages; mError is set whatever the debug level is.
bool FileReportsErrors() { return s_debuglevel.GetInt() >= 1; }

// Exchanges the two four-bit halves, 0x2F becoming 0xF2. Applying it twice gives the byte back.
uint8_t SwapHalves(uint8_t b) { return static_cast<uint8_t>((b << 4) | (b >> 4)); }

// The key depends on the position alone, so a piece can be decoded without the bytes before it.
// Only the low eight bits count, so wrap-around in the multiplication does no harm.
uint8_t KeyByte(uint32_t position) {
  return static_cast<uint8_t>(position * kBLFileScrambleMultiplier);
}

// UTF-16 units are stored little-endian.
void UnitsFromStored(char16_t* units, int count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (int i = 0; i < count; ++i)
      units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
  } else {
    (void)units;
    (void)count;
  }
}

int Clamp(int64_t value, int64_t low, int64_t high) {
  return static_cast<int>(std::min(std::max(value, low), high));
}

}  // namespace

// Tests a size claimed by a header against the bytes really stored. The constant 64 leaves room
// for very small files: with 0 stored bytes a claim of 64 passes and 65 does not. The 64-bit
// arithmetic keeps the product from overflowing.
bool BLInflatedSizeIsPlausible(int64_t inflatedSize, int64_t storedBytes) {
  if (inflatedSize < 0 || storedBytes < 0) return false;
  if (inflatedSize > kBLFileMaxInflatedSize) return false;
  return inflatedSize <= storedBytes * kBLFileMaxInflationRatio + 64;
}

// With key byte 0x05, 0x12 is swapped to 0x21 and stored as 0x24. keyPosition must be the position
// of bytes[0] in the stream, or decoding yields other values.
void BLScrambleBytes(uint8_t* bytes, int count, uint32_t keyPosition) {
  for (int i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(SwapHalves(bytes[i]) ^ KeyByte(keyPosition + i));
}

// Undoes the two steps in reverse order: 0x24 with key byte 0x05 gives 0x21, which is swapped back
// to 0x12.
void BLUnscrambleBytes(uint8_t* bytes, int count, uint32_t keyPosition) {
  for (int i = 0; i < count; ++i)
    bytes[i] = SwapHalves(static_cast<uint8_t>(bytes[i] ^ KeyByte(keyPosition + i)));
}

// Both signatures, at offsets 0 and 16, must match; otherwise flags and size stay untouched. The
// size is not checked here and may come out negative.
bool BLParseFileHeader(const uint8_t bytes[kBLFileHeaderSize], uint32_t& flags, int32_t& size) {
  if (BLGetLE32(bytes) != kBLFileSignature1 || BLGetLE32(bytes + 16) != kBLFileSignature2)
    return false;
  flags = BLGetLE32(bytes + 4);
  size = static_cast<int32_t>(BLGetLE32(bytes + 8));
  return true;
}

void BLMakeFileHeader(uint8_t bytes[kBLFileHeaderSize], uint32_t flags, int32_t size) {
  BLPutLE32(bytes, kBLFileSignature1);
  BLPutLE32(bytes + 4, flags);
  // Close overwrites these four bytes at offset 8 once the final size of a compressed file is
  // known, so the offset must agree there and in BLParseFileHeader.
  BLPutLE32(bytes + 8, static_cast<uint32_t>(size));
  BLPutLE32(bytes + 12, 0);
  BLPutLE32(bytes + 16, kBLFileSignature2);
}

BLFile::BLFile(FSDevice* device, int mode) : mDevice(device), mMode(mode) {}

BLFile::~BLFile() {
  Close();
  eng::HeapFree(mScratch);
}

void BLFile::Message(const char* text) {
  if (FileReportsErrors()) BLConsolePrintf("%s", text);
}

// Allocated on first use and kept until the destructor. The scrambling in Write and the skipping
// in SeekCompressed share it, so its contents last only within one such operation. Null means the
// heap is exhausted, which callers must check.
uint8_t* BLFile::Scratch() {
  if (mScratch == nullptr) mScratch = static_cast<uint8_t*>(eng::HeapAlloc(kBLFileChunkSize));
  return mScratch;
}

// The order matters: the zlib stream is finished while the device can still be written, the handle
// is closed next, and the memory copy is freed last.
void BLFile::Close() {
  if (mZ != nullptr) {
    if (mZState == 2 && mHandle != nullptr) {
      // Finish the stream so that it carries its end and checksum, then record the size.
      bool failed = mZBuffer == nullptr;
      // The last Write left next_in pointing into its caller's buffer, which may no longer exist.
      mZ->next_in = nullptr;
      mZ->avail_in = 0;
      while (!failed) {
        mZ->next_out = mZBuffer;
        mZ->avail_out = kBLFileChunkSize;
        const int ret = deflate(mZ, Z_FINISH);
        const int produced = kBLFileChunkSize - static_cast<int>(mZ->avail_out);
        if (produced > 0) {
          if (mScrambled) BLScrambleBytes(mZBuffer, produced, static_cast<uint32_t>(mCompressedPosition));
          if (mDevice->Write(this, mZBuffer, produced) != produced) failed = true;
          mCompressedPosition += produced;
        }
        if (ret == Z_STREAM_END) break;
        // Z_OK means the output buffer filled up and more is to come. A round that produces
        // nothing without reaching the end would repeat forever, so it counts as a failure.
        if (ret != Z_OK || produced == 0) failed = true;
      }
      uint8_t size[4];
      BLPutLE32(size, static_cast<uint32_t>(mSize));
      // The size is stored unscrambled, like the rest of the header, and counts the bytes before
      // compression.
      if (failed || mDevice->Seek(this, 8, 0) != 8 || mDevice->Write(this, size, 4) != 4) {
        Message("!Failed to write data in compressed file.");
        mError = true;
      }
    }
    if (mZState == 1 && inflateEnd(mZ) != Z_OK) mError = true;
    // deflateEnd reports an error for a stream that was not finished. Without a handle the
    // finishing step was skipped, so that result is expected and ignored.
    if (mZState == 2 && deflateEnd(mZ) != Z_OK && mHandle != nullptr) mError = true;
    delete mZ;
    mZ = nullptr;
    mZState = 0;
  }
  eng::HeapFree(mZBuffer);
  mZBuffer = nullptr;
  if (mDevice != nullptr) {
    mDevice->CloseHandle(this);
  } else {
    mError = true;
  }
  eng::HeapFree(mMemory);
  mMemory = nullptr;
}

// Bit 0 means compressed and bit 1 scrambled, so flags of 3 mean both. Calling it again with a
// stream already set up changes the flags and mode but keeps the stream.
void BLFile::SetFlags(uint32_t flags, int mode) {
  mCompressed = (flags & 1) != 0;
  mScrambled = (flags & 2) != 0;
  mMode = mode;
  if (!mCompressed || mZ != nullptr) return;
  mZBuffer = static_cast<uint8_t*>(eng::HeapAlloc(kBLFileChunkSize));
  // The empty braces zero the structure, and null allocator members make zlib use its own
  // allocation functions.
  mZ = new z_stream_s{};
  mCompressedPosition = 0;
  bool ok = false;
  if (mode == 0) {  // BLFM_READ
    ok = mZBuffer != nullptr && inflateInit2(mZ, 15) == Z_OK;
    // mZState is 1 for inflating, 2 for deflating and 0 for no usable stream. It is set only after
    // zlib succeeded, so Close does not end a stream that was never started.
    if (ok) mZState = 1;
  } else if (mode == 1) {  // BLFM_WRITE
    ok = mZBuffer != nullptr &&
         deflateInit2(mZ, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    if (ok) mZState = 2;
  } else {
    Message("!Mode APPEND not allowed on compressed files.");
  }
  if (!ok) {
    Message("!Failed to open compressed file.");
    mError = true;
  }
}

// Changes the count only; neither the device nor the zlib stream moves, so the caller must have
// them at the matching place. Seek is the call that moves the file.
void BLFile::SetPosition(int position) { mPosition = position; }

// Answers -1, meaning unknown, outside read mode, so callers test for a value of at least 0 before
// limiting a request by it. With size 10 and position 4 it gives 6.
int BLFile::Remaining() const {
  if (mMode != BLFM_READ) return -1;
  return mPosition < mSize ? mSize - std::max(mPosition, 0) : 0;
}

bool BLFile::CanRead() {
  if (mDevice == nullptr || (mMode != BLFM_READ && mMode != BLFM_APPEND)) {
    mError = true;
    return false;
  }
  return true;
}

int BLFile::Read(void* buffer, int count) {
  if (buffer == nullptr || count <= 0) return 0;
  if (!CanRead()) return 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  // Once LoadIntoMemory has succeeded the bytes are already inflated and unscrambled, so a plain
  // copy is enough.
  if (mMemory != nullptr && bytes != mMemory) {
    const int available = (mPosition >= 0 && mPosition < mSize) ? mSize - mPosition : 0;
    const int n = std::min(count, available);
    if (n > 0) std::memcpy(bytes, mMemory + mPosition, static_cast<size_t>(n));
    mPosition += n;
    return n;
  }
  if (mCompressed) return ReadCompressed(bytes, count);
  int n = mDevice->Read(this, bytes, count);
  if (n < 0) n = 0;
  // Decoded with the position before it advances, the one Write used for the same byte.
  if (mScrambled && n > 0) BLUnscrambleBytes(bytes, n, static_cast<uint32_t>(mPosition));
  mPosition += n;
  return n;
}

// Inflates straight into the caller's buffer. Stored bytes not yet used stay in mZBuffer between
// calls, so the device is read only when they run out. A request past the end counts as an error:
// with size 100 and position 90, asking for 20 returns 10 and sets mError. ReadLine and the wide
// readers therefore limit their requests by Remaining.
int BLFile::ReadCompressed(uint8_t* buffer, int count) {
  int want = count;
  if (mZState == 1) {
    // Never inflate past the size in the header, whatever follows in the stream.
    const int remaining = mPosition < mSize ? mSize - mPosition : 0;
    want = std::min(count, remaining);
  } else {
    want = 0;
  }
  bool failed = mZState != 1;
  if (mZState == 1) {
    mZ->next_out = buffer;
    mZ->avail_out = static_cast<uInt>(want);
    while (mZ->avail_out > 0) {
      if (mZ->avail_in == 0) {
        const int n = mDevice->Read(this, mZBuffer, kBLFileChunkSize);
        if (n <= 0) {
          failed = true;  // the stored data ended early
          break;
        }
        if (mScrambled) BLUnscrambleBytes(mZBuffer, n, static_cast<uint32_t>(mCompressedPosition));
        mCompressedPosition += n;
        mZ->next_in = mZBuffer;
        mZ->avail_in = static_cast<uInt>(n);
      }
      const int ret = inflate(mZ, Z_SYNC_FLUSH);
      if (ret == Z_STREAM_END) {
        // The stream may end exactly where the request does; ending before the buffer is full
        // means the content is shorter than the header says.
        failed = mZ->avail_out > 0;
        break;
      }
      // Z_BUF_ERROR with no input left only asks for more stored bytes, which the next round
      // fetches.
      if (ret != Z_OK && !(ret == Z_BUF_ERROR && mZ->avail_in == 0)) {
        failed = true;
        break;
      }
    }
  }
  // avail_out has a meaning only when the inflater ran; without it want is 0 and so is the result.
  const int produced = want - (mZState == 1 ? static_cast<int>(mZ->avail_out) : want);
  mPosition += produced;
  if (failed || produced < count) {
    if (FileReportsErrors())
      BLConsolePrintf("!Failed to read data of compressed file %s.", mName.ToNarrow().GetText());
    mError = true;
  }
  return produced;
}

int BLFile::Write(const void* buffer, int count) {
  if (buffer == nullptr || count <= 0) return 0;
  if (mDevice == nullptr || (mMode != BLFM_WRITE && mMode != BLFM_APPEND)) {
    mError = true;
    return 0;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int done = 0;
  if (mCompressed) {
    done = WriteCompressed(bytes, count);
  } else if (mScrambled) {
    // The caller's buffer is const, so scrambling works on a copy, one chunk at a time.
    uint8_t* scratch = Scratch();
    if (scratch == nullptr) {
      mError = true;
      return 0;
    }
    while (done < count) {
      const int piece = std::min(count - done, kBLFileChunkSize);
      std::memcpy(scratch, bytes + done, static_cast<size_t>(piece));
      BLScrambleBytes(scratch, piece, static_cast<uint32_t>(mPosition + done));
      const int n = mDevice->Write(this, scratch, piece);
      if (n > 0) done += n;
      if (n != piece) break;
    }
  } else {
    done = std::max(mDevice->Write(this, bytes, count), 0);
  }
  mPosition += done;
  // Overwriting earlier bytes must not shrink the file: at size 100, writing 10 bytes at position
  // 20 leaves it at 100.
  mSize = std::max(mSize, mPosition);
  return done;
}

// Compresses the input and flushes it to the device before returning. The result is the number of
// input bytes deflate took, not the number of stored bytes.
int BLFile::WriteCompressed(const uint8_t* buffer, int count) {
  if (mZState != 2) {
    mError = true;
    return 0;
  }
  mZ->next_in = const_cast<Bytef*>(buffer);
  mZ->avail_in = static_cast<uInt>(count);
  bool failed = false;
  for (;;) {
    mZ->next_out = mZBuffer;
    mZ->avail_out = kBLFileChunkSize;
    const int ret = deflate(mZ, Z_SYNC_FLUSH);
    // Z_BUF_ERROR is harmless here. It comes when the previous round filled the buffer exactly and
    // nothing is left to flush; the test below then ends the loop.
    if (ret != Z_OK && ret != Z_BUF_ERROR) {
      failed = true;
      break;
    }
    const int produced = kBLFileChunkSize - static_cast<int>(mZ->avail_out);
    if (produced > 0) {
      if (mScrambled) BLScrambleBytes(mZBuffer, produced, static_cast<uint32_t>(mCompressedPosition));
      const int written = mDevice->Write(this, mZBuffer, produced);
      if (written > 0) mCompressedPosition += written;
      if (written != produced) {
        failed = true;
        break;
      }
    }
    // Done once all input is taken and the flush fitted into the buffer.
    if (mZ->avail_in == 0 && mZ->avail_out != 0) break;
    if (produced == 0) {
      failed = true;  // no progress
      break;
    }
  }
  if (failed) {
    Message("!Failed to write data in compressed file.");
    mError = true;
  }
  return count - static_cast<int>(mZ->avail_in);
}

// Origin 0 counts from the start, 1 backwards from the end and 2 from the current position, unlike
// the numbering of the C library. With size 100, origin 1 and offset 10 lead to 90. The result is
// the position reached, or the old one if the device refused.
int BLFile::Seek(int offset, int origin) {
  int64_t target = 0;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(mSize) - offset; break;
    case 2: target = static_cast<int64_t>(mPosition) + offset; break;
    default:
      if (!mCompressed || mMemory != nullptr) return mPosition;
      break;  // a compressed file goes to 0
  }
  if (mMemory != nullptr) {
    mPosition = Clamp(target, 0, mSize);
    return mPosition;
  }
  if (mCompressed) return SeekCompressed(Clamp(target, INT_MIN, INT_MAX));
  if (mDevice == nullptr) return mPosition;
  // Compressed files have left by now, so a header counts only for scrambled ones. Adding it on
  // the way to the device and taking it off the result keeps mPosition in content bytes.
  const int header = mScrambled ? kBLFileHeaderSize : 0;
  int64_t device = 0;
  int deviceOrigin = 0;
  switch (origin) {
    case 0: device = target + header; break;
    // The sign is turned because the offset counts backwards from the end here: 10 becomes -10 for
    // the device.
    case 1: device = -static_cast<int64_t>(offset), deviceOrigin = 1; break;
    default: device = offset, deviceOrigin = 2; break;
  }
  if (device < INT_MIN || device > INT_MAX) return mPosition;
  int result = mDevice->Seek(this, static_cast<int>(device), deviceOrigin);
  if (result < 0) return mPosition;
  if (result < header) {
    // Never stand inside the header.
    result = mDevice->Seek(this, header, 0);
    if (result < 0) return mPosition;
  }
  mPosition = result - header;
  return mPosition;
}

// A zlib stream runs only forwards. When reading, a later target is reached by inflating and
// discarding, an earlier one by starting over: from 500 to 700 skips 200 bytes, from 500 to 200
// restarts and also skips 200. When writing, a gap is filled with zeros and going back is an
// error.
int BLFile::SeekCompressed(int target) {
  if (mMode == BLFM_READ) target = std::max(0, std::min(target, mSize));
  const int64_t delta = static_cast<int64_t>(target) - mPosition;
  if (delta == 0) return mPosition;
  if (mMode != BLFM_READ) {
    if (delta < 0) {
      Message("!Can't rewind compressed file in write mode.");
      mError = true;
      return mPosition;
    }
    uint8_t* zeros = Scratch();
    if (zeros == nullptr) {
      mError = true;
      return mPosition;
    }
    // Filling once is enough: Write on a compressed file puts its output in mZBuffer and leaves
    // the scratch buffer alone.
    std::memset(zeros, 0, kBLFileChunkSize);
    int64_t left = delta;
    while (left > 0) {
      const int piece = static_cast<int>(std::min<int64_t>(left, kBLFileChunkSize));
      if (Write(zeros, piece) != piece) break;
      left -= piece;
    }
    return mPosition;
  }
  if (mZState != 1 || mDevice == nullptr) {
    mError = true;
    return mPosition;
  }
  int64_t skip = delta;
  if (delta < 0) {
    // Decompress again from the first byte after the header.
    if (mDevice->Seek(this, kBLFileHeaderSize, 0) != kBLFileHeaderSize) {
      mError = true;
      return mPosition;
    }
    inflateReset(mZ);
    mZ->next_in = mZBuffer;
    // Drops input left over from the old place. The stored position returns to 0 as well, because
    // the scramble key counts from the first byte after the header.
    mZ->avail_in = 0;
    mCompressedPosition = 0;
    mPosition = 0;
    skip = target;
  }
  uint8_t* scratch = Scratch();
  if (scratch == nullptr) {
    mError = true;
    return mPosition;
  }
  while (skip > 0) {
    const int piece = static_cast<int>(std::min<int64_t>(skip, kBLFileChunkSize));
    if (Read(scratch, piece) != piece) break;
    skip -= piece;
  }
  return mPosition;
}

// Reads a full buffer, cuts it at the first line end and steps back over the surplus. The result
// counts consumed bytes, line end included: "ab\r\ncd" with room for 10 gives "ab" and 4, and the
// next call starts at "cd". An empty line thus gives 1 or 2, while the end of the file gives 0.
int BLFile::ReadLine(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (!CanRead()) return 0;
  int want = size;
  const int remaining = Remaining();
  if (remaining >= 0) want = std::min(want, remaining);
  const int n = want > 0 ? Read(buffer, want) : 0;
  int answer = n;
  bool found = false;
  for (int i = 0; i < n; ++i) {
    if (buffer[i] != '\n') continue;
    buffer[i] = 0;
    if (i > 0 && buffer[i - 1] == '\r') buffer[i - 1] = 0;
    const int back = n - (i + 1);
    if (back > 0) Seek(-back, 2);
    answer = i + 1;
    found = true;
    break;
  }
  // With size 4 and "abcdef" next, four bytes are read, one is put back, and the caller gets "abc"
  // and 3.
  if (!found && n == size) {
    // No room for the terminator: the last byte is read again by the next call.
    Seek(-1, 2);
    answer = size - 1;
  }
  if (answer < size) buffer[answer] = 0;
  return answer;
}

// Reads one unit at a time, so it needs no step back. The result counts characters without the
// line end, so an empty line and the end of the file both give 0. A line too long for the buffer
// continues in the next call.
int BLFile::ReadWideLine(char16_t* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (!CanRead()) return 0;
  int count = 0;
  while (count < size - 1) {
    const int remaining = Remaining();
    if (remaining >= 0 && remaining < 2) break;
    uint8_t unit[2];
    if (Read(unit, 2) != 2) break;
    const auto c = static_cast<char16_t>(unit[0] | (unit[1] << 8));
    // Carriage returns are dropped wherever they stand, not only before a line feed.
    if (c == u'\r') continue;
    if (c == u'\n') break;
    buffer[count++] = c;
  }
  buffer[count] = 0;
  return count;
}

int BLFile::ReadWString(BLWString& text) {
  if (text.GetBuffer() == nullptr || text.GetCapacity() <= 0) return 0;
  return ReadWideString(text.GetBuffer(), text.GetCapacity());
}

// Reads up to a zero unit and leaves the position just behind it. size counts characters including
// the terminator, but the result is in bytes without it: "ab", a zero and "cd" in a buffer of 8
// read 10 bytes, step back 4 and return 4.
int BLFile::ReadWideString(char16_t* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (!CanRead()) return 0;
  int chars = size;
  const int remaining = Remaining();
  // Halving drops an odd last byte, which cannot form a character.
  if (remaining >= 0) chars = std::min(chars, remaining / 2);
  const int bytes = chars > 0 ? Read(buffer, chars * 2) : 0;
  const int read = bytes / 2;
  UnitsFromStored(buffer, read);
  for (int i = 0; i < read; ++i) {
    if (buffer[i] != 0) continue;
    const int back = bytes - (i + 1) * 2;
    if (back > 0) Seek(-back, 2);
    return i * 2;
  }
  if (read < size) {
    buffer[read] = 0;
    return bytes;
  }
  // No room for the terminator: the last character is read again by the next call.
  Seek(-(bytes - (size - 1) * 2), 2);
  buffer[size - 1] = 0;
  return (size - 1) * 2;
}

int BLFile::WriteText(const char* text) {
  if (text == nullptr) return 0;
  return Write(text, static_cast<int>(std::strlen(text)));
}

int BLFile::WriteWideText(const char16_t* text) {
  if (text == nullptr) return 0;
  int length = 0;
  while (text[length] != 0) ++length;
  if (length == 0) return 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Memory order equals stored order on a little-endian machine, so the text goes out in one
    // call; otherwise each unit is split by hand.
    return Write(text, length * 2);
  } else {
    int written = 0;
    for (int i = 0; i < length; ++i) {
      const uint8_t unit[2] = {static_cast<uint8_t>(text[i]), static_cast<uint8_t>(text[i] >> 8)};
      written += Write(unit, 2);
    }
    return written;
  }
}

int BLFile::WriteWString(const BLWString& text) { return WriteWideString(text.GetText()); }

// Adds the zero unit at which ReadWideString stops. An empty text therefore writes 2 bytes, while
// null writes nothing.
int BLFile::WriteWideString(const char16_t* text) {
  if (text == nullptr) return 0;
  const int written = WriteWideText(text);
  const uint8_t zero[2] = {0, 0};
  return written + Write(zero, 2);
}

FSMapping* BLFile::MapFile() { return mDevice != nullptr ? mDevice->MapFile(this) : nullptr; }

// Reads the whole content into a heap buffer that Close frees; it needs read mode, an open handle,
// no earlier error and a size above 0. Afterwards Seek only changes the position, which helps most
// with compressed files, where a step back otherwise inflates again from the start.
bool BLFile::LoadIntoMemory() {
  if (mMemory != nullptr) return true;
  if (mHandle == nullptr || mError || mMode != BLFM_READ || mSize <= 0) return false;
  if (mPosition != 0 && Seek(0, 0) != 0) return false;
  auto* memory = static_cast<uint8_t*>(eng::HeapAlloc(static_cast<size_t>(mSize)));
  if (memory == nullptr) return false;
  if (Read(memory, mSize) != mSize) {
    eng::HeapFree(memory);
    return false;
  }
  // Set only after the read has succeeded, because Read serves requests from mMemory as soon as it
  // is not null.
  mMemory = memory;
  mPosition = 0;
  return true;
}

// mCommitting is true only while Close runs, which covers the device's CloseHandle call. mError
// keeps earlier failures too, so true means that neither the closing nor a previous operation
// recorded one.
bool BLFile::Commit() {
  mCommitting = true;
  Close();
  mCommitting = false;
  return !mError;
}
