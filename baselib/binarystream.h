// Binary streams: typed values at a cursor over a block of bytes (BLMemoryReader,
// BLMemoryWriter) or over a file of the virtual file system (BLFileStream). All multi-byte
// values are little-endian.
//
// Compact forms:
//  - packed integer: -16384..16383 as one 16-bit word with bit 15 clear (15-bit two's
//    complement); anything else as a word of the low 15 bits with bit 15 set, then the value
//    shifted right by 15 as a signed 16-bit word (values of -2^30..2^30-1 survive);
//  - packed magnitude: one 16-bit word, bit 15 the sign; below 0x4000 the magnitude itself,
//    else bits 4..14 a mantissa shifted left by bits 0..3 (the lowest bits are lost);
//  - angles in 16 or 8 bits (360/65536 or 360/256 degrees per step), fractions of 0..1 in
//    16 or 8 bits, vectors in tenths (three packed magnitudes), directions as a length in
//    tenths (packed magnitude) followed, unless it is 0, by azimuth and elevation as 8-bit
//    angles;
//  - strings: a signed 16-bit count and the characters without terminator.
//
// Every access is tested against the end of the buffer: one that does not fit fails, leaves
// the cursor where it was and sets the overflow flag (unless the stream is silent). The flag
// stays set until Rewind. Nothing is logged or thrown. The buffer belongs to the owner.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class BLFile;
class FSDevice;

class BLMemoryStream {
 public:
  BLMemoryStream() = default;
  BLMemoryStream(const BLMemoryStream&) = delete;
  BLMemoryStream& operator=(const BLMemoryStream&) = delete;
  virtual ~BLMemoryStream() = default;

  // False when n more bytes fit between cursor and end; otherwise sets the overflow flag
  // (unless silent) and answers true. A negative n never fits.
  virtual bool CheckOverflow(int n);
  // Start and cursor become the buffer, end the buffer + size. A negative size counts as 0.
  virtual void Attach(void* buffer, int size, bool silent);
  // Forgets the buffer: start, cursor, end, size and the silent flag become 0.
  virtual void Detach();
  // Cursor back to the start; clears the overflow flag.
  virtual void Rewind();

  uint8_t* GetStart() const { return mStart; }
  uint8_t* GetCursor() const { return mCursor; }
  uint8_t* GetEnd() const { return mEnd; }
  int GetSize() const { return mSize; }
  // Bytes between cursor and end.
  int GetRemaining() const { return static_cast<int>(mEnd - mCursor); }
  int GetOffset() const { return static_cast<int>(mCursor - mStart); }
  // Moves the cursor anywhere from start to end; false (cursor unchanged) outside.
  bool SetCursor(const uint8_t* cursor);
  bool SetOffset(int offset);
  bool HasOverflowed() const { return mOverflow; }
  bool IsSilent() const { return mSilent; }

 protected:
  // Takes n bytes at the cursor; null (cursor unchanged) when they do not fit.
  uint8_t* Take(int n);

  uint8_t* mStart = nullptr;
  uint8_t* mCursor = nullptr;
  uint8_t* mEnd = nullptr;
  int mSize = 0;
  bool mOverflow = false;
  bool mSilent = false;
};

class BLMemoryReader : public BLMemoryStream {
 public:
  using BLMemoryStream::Attach;
  // A reader never writes into its buffer.
  void Attach(const void* buffer, int size, bool silent) {
    BLMemoryStream::Attach(const_cast<void*>(buffer), size, silent);
  }

  // Each answers true when it read; a failed read leaves its output untouched, except that
  // vectors, directions and strings keep the parts read before the failing one.
  virtual bool ReadInt8(int8_t& value);
  virtual bool ReadUInt8(uint8_t& value);
  virtual bool ReadInt16(int16_t& value);
  virtual bool ReadUInt16(uint16_t& value);
  virtual bool ReadInt32(int32_t& value);
  virtual bool ReadUInt32(uint32_t& value);
  virtual bool ReadPackedInt(int32_t& value);
  virtual bool ReadPackedMagnitude(int32_t& value);
  virtual bool ReadFloat(float& value);
  virtual bool ReadAngle16(float& degrees);
  virtual bool ReadAngle8(float& degrees);
  virtual bool ReadUnit16(float& value);
  virtual bool ReadUnit8(float& value);
  virtual bool ReadVector(eng::Vec3& value);
  virtual bool ReadPackedVector(eng::Vec3& value);
  virtual bool ReadTenthsVector(eng::Vec3& value);
  virtual bool ReadDirection(eng::Vec3& value);
  // A negative count fails (the count stays consumed); so do characters that do not fit.
  virtual bool ReadWString(BLWString& text);
  virtual bool ReadString(BLString& text);
  // Bytes up to and including a zero byte into `buffer` of `limit` bytes: false when the limit
  // is reached without a zero byte or the stream runs out.
  virtual bool ReadCString(char* buffer, int limit);
  virtual bool ReadBool(bool& value);
  virtual bool ReadUInt16ToInt(int32_t& value);
  virtual bool ReadBytes(void* buffer, int count);
};

class BLMemoryWriter : public BLMemoryStream {
 public:
  virtual bool WriteInt8(int32_t value);
  virtual bool WriteUInt8(uint32_t value);
  virtual bool WriteInt16(int32_t value);
  virtual bool WriteUInt16(uint32_t value);
  virtual bool WriteInt32(int32_t value);
  virtual bool WriteUInt32(uint32_t value);
  virtual bool WritePackedInt(int32_t value);
  virtual bool WritePackedMagnitude(int32_t value);
  virtual bool WriteFloat(float value);
  virtual bool WriteAngle16(float degrees);
  virtual bool WriteAngle8(float degrees);
  virtual bool WriteUnit16(float value);
  virtual bool WriteUnit8(float value);
  virtual bool WriteVector(const eng::Vec3& value);
  virtual bool WritePackedVector(const eng::Vec3& value);
  virtual bool WriteTenthsVector(const eng::Vec3& value);
  virtual bool WriteDirection(const eng::Vec3& value);
  // The count, then the characters when they fit. A text longer than 32767 characters cannot
  // be stored and fails without writing anything.
  virtual bool WriteWString(const BLWString& text);
  virtual bool WriteString(const BLString& text);
  // Every byte and the terminator.
  virtual bool WriteCString(const char* text);
  virtual bool WriteBool(bool value);
  virtual bool WriteUInt16FromInt(int32_t value);
  virtual bool WriteBytes(const void* buffer, int count);
};

// The integer a stored form holds, for writers: floor(value + 0.5) computed in single
// precision and truncated to 32 bits (non-finite or out-of-range values give INT32_MIN).
int32_t BLRoundToStored(float value);

// Reads and writes of a file of the virtual file system. Every value must move whole.
class BLFileStream {
 public:
  BLFileStream() = default;
  BLFileStream(const BLFileStream&) = delete;
  BLFileStream& operator=(const BLFileStream&) = delete;
  ~BLFileStream();

  // Opens the URL (mode BLFM_READ or BLFM_WRITE) when its device is registered ("local" for a
  // URL without a colon); true when a file was opened. A stream holds one file at a time.
  bool OpenRead(const char16_t* url, bool tryMounts, uint32_t flags);
  bool OpenWrite(const char16_t* url, bool tryMounts, uint32_t flags);
  void Close();
  BLFile* GetFile() const { return mFile; }
  FSDevice* GetDevice() const { return mDevice; }

  bool ReadInt8(int8_t& value);
  bool ReadUInt8(uint8_t& value);
  bool ReadInt16(int16_t& value);
  bool ReadUInt16(uint16_t& value);
  bool ReadInt32(int32_t& value);
  bool ReadUInt32(uint32_t& value);
  bool WriteInt8(int8_t value);
  bool WriteUInt8(uint8_t value);
  bool WriteInt16(int16_t value);
  bool WriteUInt16(uint16_t value);
  bool WriteInt32(int32_t value);
  bool WriteUInt32(uint32_t value);
  // Strings with a 32-bit count. Reading checks the count against the rest of the file before
  // allocating; a failed read leaves the target as it was.
  bool ReadString(BLString& text);
  bool ReadWString(BLWString& text);
  bool WriteString(const BLString& text);
  bool WriteWString(const BLWString& text);

 private:
  bool Open(const char16_t* url, int mode, bool tryMounts, uint32_t flags);
  bool ReadRaw(void* buffer, int count);
  bool WriteRaw(const void* buffer, int count);

  FSDevice* mDevice = nullptr;
  BLFile* mFile = nullptr;
};
