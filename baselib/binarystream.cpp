/*
 * Converts typed values to and from little-endian bytes, in memory and in files. Memory reads and
 * writes reserve their bytes through Take, which tests the space left and advances the cursor;
 * wider forms such as vectors, directions and strings are chains of the smaller calls and stop at
 * the first failure, with the earlier parts already consumed or written. File access goes through
 * ReadRaw and WriteRaw, which count a short transfer as a failure. Each compact form has a reader
 * and a writer that must change together, since nothing in the data tells which form was used.
 */
#include "baselib/binarystream.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "baselib/endian.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"

namespace {

// Both steps are exact in binary (45/8192 and 45/32), so decoding an angle adds no rounding error;
// the inverse factors below are not exact, and the writers round after multiplying.
constexpr float kAngle16ToDegrees = 0.0054931640625f;  // 360 / 65536
constexpr float kAngle8ToDegrees = 1.40625f;           // 360 / 256
constexpr float kDegreesToAngle16 = 65536.0f / 360.0f;
constexpr float kDegreesToAngle8 = 256.0f / 360.0f;
constexpr float kDegreesToRadians = 0.017453293f;
constexpr double kRadiansToDegrees = 57.29577791868205;

}  // namespace

// Halves go upward, not away from zero: 2.5 gives 3 and -2.5 gives -2.
int32_t BLRoundToStored(float value) {
  const float rounded = std::floor(value + 0.5f);
  // The range is tested before the cast because converting an out-of-range float to an integer is
  // undefined. The upper bound is exclusive, as 2147483647 has no exact float form.
  if (!std::isfinite(rounded) || rounded < -2147483648.0f || rounded >= 2147483648.0f)
    return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

// --- BLMemoryStream -----------------------------------------------------------------------

bool BLMemoryStream::CheckOverflow(int n) {
  // Compares against the distance left instead of forming mCursor + n, which could point past the
  // buffer. With no buffer attached the distance is 0.
  if (n >= 0 && n <= mEnd - mCursor) return false;
  if (!mSilent) mOverflow = true;
  return true;
}

// A null buffer counts as size 0, so end never lies apart from a null start. The overflow flag is
// not touched: a stream reused after a failure needs Rewind to clear it.
void BLMemoryStream::Attach(void* buffer, int size, bool silent) {
  if (size < 0 || buffer == nullptr) size = 0;
  mStart = static_cast<uint8_t*>(buffer);
  mCursor = mStart;
  mEnd = mStart + size;
  mSize = size;
  mSilent = silent;
}

// The overflow flag survives, so HasOverflowed still answers for the buffer just let go.
void BLMemoryStream::Detach() {
  mStart = mCursor = mEnd = nullptr;
  mSize = 0;
  mSilent = false;
}

void BLMemoryStream::Rewind() {
  mCursor = mStart;
  mOverflow = false;
}

bool BLMemoryStream::SetCursor(const uint8_t* cursor) {
  // The end itself is a valid position: it means that nothing is left.
  if (cursor < mStart || cursor > mEnd) return false;
  mCursor = const_cast<uint8_t*>(cursor);
  return true;
}

bool BLMemoryStream::SetOffset(int offset) {
  if (offset < 0 || offset > mEnd - mStart) return false;
  mCursor = mStart + offset;
  return true;
}

// The test comes before the move, so a caller that gets a pointer may use all n bytes without
// further checks. The pointer refers to the owner's buffer and is only good while that lives.
// Without a buffer even n = 0 answers null, which callers report as failure.
uint8_t* BLMemoryStream::Take(int n) {
  if (CheckOverflow(n)) return nullptr;
  uint8_t* at = mCursor;
  mCursor += n;
  return at;
}

// --- BLMemoryReader -----------------------------------------------------------------------

bool BLMemoryReader::ReadInt8(int8_t& value) {
  const uint8_t* p = Take(1);
  if (p == nullptr) return false;
  value = static_cast<int8_t>(p[0]);
  return true;
}

bool BLMemoryReader::ReadUInt8(uint8_t& value) {
  const uint8_t* p = Take(1);
  if (p == nullptr) return false;
  value = p[0];
  return true;
}

bool BLMemoryReader::ReadInt16(int16_t& value) {
  const uint8_t* p = Take(2);
  if (p == nullptr) return false;
  value = static_cast<int16_t>(BLGetLE16(p));
  return true;
}

bool BLMemoryReader::ReadUInt16(uint16_t& value) {
  const uint8_t* p = Take(2);
  if (p == nullptr) return false;
  value = BLGetLE16(p);
  return true;
}

bool BLMemoryReader::ReadInt32(int32_t& value) {
  const uint8_t* p = Take(4);
  if (p == nullptr) return false;
  value = static_cast<int32_t>(BLGetLE32(p));
  return true;
}

bool BLMemoryReader::ReadUInt32(uint32_t& value) {
  const uint8_t* p = Take(4);
  if (p == nullptr) return false;
  value = BLGetLE32(p);
  return true;
}

// The start is kept because the long form needs two reads. If the second word is missing the
// cursor goes back, though the overflow flag stays set.
bool BLMemoryReader::ReadPackedInt(int32_t& value) {
  uint8_t* start = mCursor;
  uint16_t first = 0;
  if (!ReadUInt16(first)) return false;
  if ((first & 0x8000) == 0) {
    // Flipping bit 14 and subtracting 0x4000 extends the sign: 0x7FFB becomes 0x3FFB, then -5;
    // 0x0005 becomes 0x4005, then 5.
    value = static_cast<int32_t>(first ^ 0x4000) - 0x4000;  // 15-bit two's complement
    return true;
  }
  int16_t second = 0;
  if (!ReadInt16(second)) {
    mCursor = start;  // the value is read whole or not at all
    return false;
  }
  // The low 15 bits are unsigned and the second word carries the sign: 0xB1E0, 0xFFFF gives 12768
  // - 32768 = -20000.
  value = static_cast<int32_t>(first & 0x7FFF) + static_cast<int32_t>(second) * 32768;
  return true;
}

bool BLMemoryReader::ReadPackedMagnitude(int32_t& value) {
  uint16_t word = 0;
  if (!ReadUInt16(word)) return false;
  const int32_t low = word & 0x7FFF;
  // Bit 14 tells the forms apart: clear means a plain magnitude, set means mantissa and shift.
  // 0x61A2 gives 0x61A0 << 2 = 99968. The largest result, 0x7FF0 << 15, still fits in 31 bits.
  const int32_t magnitude = low < 0x4000 ? low : (word & 0x7FF0) << (word & 0xF);
  value = (word & 0x8000) != 0 ? -magnitude : magnitude;
  return true;
}

bool BLMemoryReader::ReadFloat(float& value) {
  uint32_t bits = 0;
  if (!ReadUInt32(bits)) return false;
  value = std::bit_cast<float>(bits);
  return true;
}

// The result lies in 0 up to just under 360, so an angle written as -90 comes back as 270.
bool BLMemoryReader::ReadAngle16(float& degrees) {
  uint16_t u = 0;
  if (!ReadUInt16(u)) return false;
  degrees = static_cast<float>(u) * kAngle16ToDegrees;
  return true;
}

bool BLMemoryReader::ReadAngle8(float& degrees) {
  uint8_t u = 0;
  if (!ReadUInt8(u)) return false;
  degrees = static_cast<float>(u) * kAngle8ToDegrees;
  return true;
}

bool BLMemoryReader::ReadUnit16(float& value) {
  uint16_t u = 0;
  if (!ReadUInt16(u)) return false;
  // Dividing by 65535, not 65536, makes the largest word exactly 1.0; an angle, by contrast, wraps
  // at the full circle.
  value = static_cast<float>(u) / 65535.0f;
  return true;
}

bool BLMemoryReader::ReadUnit8(float& value) {
  uint8_t u = 0;
  if (!ReadUInt8(u)) return false;
  value = static_cast<float>(u) / 255.0f;
  return true;
}

bool BLMemoryReader::ReadVector(eng::Vec3& value) {
  return ReadFloat(value.x) && ReadFloat(value.y) && ReadFloat(value.z);
}

bool BLMemoryReader::ReadPackedVector(eng::Vec3& value) {
  int32_t c = 0;
  if (!ReadPackedInt(c)) return false;
  value.x = static_cast<float>(c);
  if (!ReadPackedInt(c)) return false;
  value.y = static_cast<float>(c);
  if (!ReadPackedInt(c)) return false;
  value.z = static_cast<float>(c);
  return true;
}

bool BLMemoryReader::ReadTenthsVector(eng::Vec3& value) {
  int32_t c = 0;
  if (!ReadPackedMagnitude(c)) return false;
  value.x = static_cast<float>(c) * 0.1f;
  if (!ReadPackedMagnitude(c)) return false;
  value.y = static_cast<float>(c) * 0.1f;
  if (!ReadPackedMagnitude(c)) return false;
  value.z = static_cast<float>(c) * 0.1f;
  return true;
}

// Undoes WriteDirection. A zero length has no angle bytes after it, so reading them anyway would
// shift everything that follows. If an angle is missing, value is untouched but the length word
// stays consumed.
bool BLMemoryReader::ReadDirection(eng::Vec3& value) {
  int32_t tenths = 0;
  if (!ReadPackedMagnitude(tenths)) return false;
  if (tenths == 0) {
    value = eng::Vec3();
    return true;
  }
  float azimuth = 0.0f;
  float elevation = 0.0f;
  if (!ReadAngle8(azimuth) || !ReadAngle8(elevation)) return false;
  const float a = azimuth * kDegreesToRadians;
  const float e = elevation * kDegreesToRadians;
  const float length = static_cast<float>(tenths) * 0.1f;
  // A downward elevation arrives as, say, 315 instead of -45 degrees; sine and cosine are
  // periodic, so no correction is needed.
  value = eng::Vec3(std::cos(a) * std::cos(e) * length, std::sin(a) * std::cos(e) * length,
                    std::sin(e) * length);
  return true;
}

bool BLMemoryReader::ReadWString(BLWString& text) {
  int16_t count = 0;
  if (!ReadInt16(count) || count < 0) return false;
  // The characters are claimed before the text is cleared, so a count that runs past the end
  // leaves the old text in place. The count is at most 32767, so doubling it cannot overflow.
  const uint8_t* p = Take(count * 2);
  if (p == nullptr) return false;
  text.Clear(count);
  char16_t* buffer = text.GetBuffer();
  for (int i = 0; i < count; ++i) buffer[i] = static_cast<char16_t>(BLGetLE16(p + 2 * i));
  buffer[count] = 0;
  return true;
}

bool BLMemoryReader::ReadString(BLString& text) {
  int16_t count = 0;
  if (!ReadInt16(count) || count < 0) return false;
  const uint8_t* p = Take(count);
  if (p == nullptr) return false;
  text.Clear(count);
  char* buffer = text.GetBuffer();
  std::memcpy(buffer, p, static_cast<size_t>(count));
  buffer[count] = 0;
  return true;
}

// Bytes are consumed as they are copied and are not given back on failure. With limit 4 and
// "abcdef" in the stream, the buffer ends as "abc", the cursor stands after the "d", and the
// answer is false.
bool BLMemoryReader::ReadCString(char* buffer, int limit) {
  if (buffer == nullptr || limit <= 0) return false;
  for (int i = 0; i < limit; ++i) {
    uint8_t c = 0;
    if (!ReadUInt8(c)) {
      buffer[i] = 0;
      return false;
    }
    buffer[i] = static_cast<char>(c);
    if (c == 0) return true;
  }
  buffer[limit - 1] = 0;  // cut, but never left without a terminator
  return false;
}

bool BLMemoryReader::ReadBool(bool& value) {
  int8_t b = 0;
  if (!ReadInt8(b)) return false;
  // Any non-zero byte counts as true, not just the 1 that WriteBool stores.
  value = b != 0;
  return true;
}

bool BLMemoryReader::ReadUInt16ToInt(int32_t& value) {
  uint16_t u = 0;
  if (!ReadUInt16(u)) return false;
  value = u;
  return true;
}

bool BLMemoryReader::ReadBytes(void* buffer, int count) {
  if (buffer == nullptr && count != 0) return false;
  const uint8_t* p = Take(count);
  if (p == nullptr) return false;
  // The copy is skipped for zero bytes because buffer may then be null, which memcpy does not
  // allow.
  if (count > 0) std::memcpy(buffer, p, static_cast<size_t>(count));
  return true;
}

// --- BLMemoryWriter -----------------------------------------------------------------------

bool BLMemoryWriter::WriteInt8(int32_t value) { return WriteUInt8(static_cast<uint32_t>(value)); }

// Keeps the low 8 bits without a range check: -1 stores 0xFF and 300 stores 44. WriteAngle8 relies
// on this to wrap.
bool BLMemoryWriter::WriteUInt8(uint32_t value) {
  uint8_t* p = Take(1);
  if (p == nullptr) return false;
  p[0] = static_cast<uint8_t>(value);
  return true;
}

bool BLMemoryWriter::WriteInt16(int32_t value) { return WriteUInt16(static_cast<uint32_t>(value)); }

bool BLMemoryWriter::WriteUInt16(uint32_t value) {
  uint8_t* p = Take(2);
  if (p == nullptr) return false;
  BLPutLE16(p, value);
  return true;
}

bool BLMemoryWriter::WriteInt32(int32_t value) { return WriteUInt32(static_cast<uint32_t>(value)); }

bool BLMemoryWriter::WriteUInt32(uint32_t value) {
  uint8_t* p = Take(4);
  if (p == nullptr) return false;
  BLPutLE32(p, value);
  return true;
}

bool BLMemoryWriter::WritePackedInt(int32_t value) {
  if (value >= -16384 && value <= 16383) return WriteUInt16(static_cast<uint32_t>(value) & 0x7FFF);
  // Room for both words is tested first, so the long form is never left half written.
  if (CheckOverflow(4)) return false;
  WriteUInt16((static_cast<uint32_t>(value) & 0x7FFF) | 0x8000);
  // The shift keeps the sign, giving the reader its high part: -20000 is stored as 0xB1E0, then -1
  // as 0xFFFF.
  return WriteInt16(value >> 15);
}

bool BLMemoryWriter::WritePackedMagnitude(int32_t value) {
  const uint32_t sign = value < 0 ? 0x8000 : 0;
  // Negated in 64 bits, since the magnitude of INT32_MIN does not fit in an int32_t.
  uint32_t m = value < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(value))
                         : static_cast<uint32_t>(value);
  if (m < 0x4000) return WriteUInt16(m | sign);
  // Halves the magnitude until it fits 15 bits. Bit 14 is then set, which the reader needs to
  // recognise this form. 100000 halves twice to 25000 (0x61A8), is stored as 0x61A2 and reads back
  // as 99968: the loss is always toward zero.
  for (uint32_t shift = 0; shift < 16; ++shift) {
    if (m < 0x8000) return WriteUInt16(shift | (m & 0x7FF0) | sign);
    m >>= 1;
  }
  // Reached from 2^30 up: the value saturates at the largest magnitude, 1073217536, with its sign
  // kept.
  return WriteUInt16(0x7FFF | sign);
}

bool BLMemoryWriter::WriteFloat(float value) { return WriteUInt32(std::bit_cast<uint32_t>(value)); }

// Keeping only the low 16 bits wraps any angle into one turn: -90 gives -16384, stored as 0xC000
// (270 degrees), and 360 gives 65536, stored as 0.
bool BLMemoryWriter::WriteAngle16(float degrees) {
  return WriteUInt16(static_cast<uint32_t>(BLRoundToStored(degrees * kDegreesToAngle16)));
}

bool BLMemoryWriter::WriteAngle8(float degrees) {
  return WriteUInt8(static_cast<uint32_t>(BLRoundToStored(degrees * kDegreesToAngle8)));
}

bool BLMemoryWriter::WriteUnit16(float value) {
  return WriteUInt16(static_cast<uint32_t>(BLRoundToStored(value * 65535.0f)));
}

// Expects 0..1 and does not clamp: 0.5 stores 128, but 1.5 rounds to 383 and stores 127.
bool BLMemoryWriter::WriteUnit8(float value) {
  return WriteUInt8(static_cast<uint32_t>(BLRoundToStored(value * 255.0f)));
}

bool BLMemoryWriter::WriteVector(const eng::Vec3& value) {
  return WriteFloat(value.x) && WriteFloat(value.y) && WriteFloat(value.z);
}

// Fractions are lost: each component is rounded to a whole number.
bool BLMemoryWriter::WritePackedVector(const eng::Vec3& value) {
  return WritePackedInt(BLRoundToStored(value.x)) && WritePackedInt(BLRoundToStored(value.y)) &&
         WritePackedInt(BLRoundToStored(value.z));
}

// Exact to a tenth only below 1638.4 (0x4000 tenths). From there the dropped low bits make the
// steps 1.6 or coarser.
bool BLMemoryWriter::WriteTenthsVector(const eng::Vec3& value) {
  return WritePackedMagnitude(BLRoundToStored(value.x * 10.0f)) &&
         WritePackedMagnitude(BLRoundToStored(value.y * 10.0f)) &&
         WritePackedMagnitude(BLRoundToStored(value.z * 10.0f));
}

// For (0, 3, 4) the length 5 is stored as 50, the azimuth 90 as 64 and the elevation 53.13 as 38,
// which reads back as about (0, 2.98, 4.02).
bool BLMemoryWriter::WriteDirection(const eng::Vec3& value) {
  const float length = value.Length();
  const int32_t tenths = BLRoundToStored(length * 10.0f);
  if (!WritePackedMagnitude(tenths)) return false;
  // Tests the rounded length, the same value the reader sees, so both agree on whether angles
  // follow. It also keeps a zero length away from the division below.
  if (tenths == 0) return true;
  const float azimuth =
      static_cast<float>(std::atan2(static_cast<double>(value.y), static_cast<double>(value.x)) *
                         kRadiansToDegrees);
  // Rounding can push the ratio slightly past 1, where asin would give NaN.
  const double sine = std::fmax(-1.0, std::fmin(1.0, static_cast<double>(value.z / length)));
  const float elevation = static_cast<float>(std::asin(sine) * kRadiansToDegrees);
  return WriteAngle8(azimuth) && WriteAngle8(elevation);
}

bool BLMemoryWriter::WriteWString(const BLWString& text) {
  const int count = text.GetLength();
  // The count is read back as a signed 16-bit number, so a larger one would turn negative or wrap.
  if (count > 32767) return false;
  if (!WriteInt16(count)) return false;
  // If the characters do not fit, the count is already written and the cursor stays after it.
  uint8_t* p = Take(count * 2);
  if (p == nullptr) return false;
  const char16_t* units = text.GetText();
  for (int i = 0; i < count; ++i) BLPutLE16(p + 2 * i, units[i]);
  return true;
}

bool BLMemoryWriter::WriteString(const BLString& text) {
  const int count = text.GetLength();
  if (count > 32767) return false;
  if (!WriteInt16(count)) return false;
  uint8_t* p = Take(count);
  if (p == nullptr) return false;
  if (count > 0) std::memcpy(p, text.GetText(), static_cast<size_t>(count));
  return true;
}

bool BLMemoryWriter::WriteCString(const char* text) {
  if (text == nullptr) return false;
  // The terminator is included in the count, as ReadCString finds the end by it.
  const int count = static_cast<int>(std::strlen(text)) + 1;
  uint8_t* p = Take(count);
  if (p == nullptr) return false;
  std::memcpy(p, text, static_cast<size_t>(count));
  return true;
}

bool BLMemoryWriter::WriteBool(bool value) { return WriteUInt8(value ? 1 : 0); }

// Keeps the low 16 bits, so only 0..65535 comes back unchanged through ReadUInt16ToInt.
bool BLMemoryWriter::WriteUInt16FromInt(int32_t value) {
  return WriteUInt16(static_cast<uint32_t>(value));
}

bool BLMemoryWriter::WriteBytes(const void* buffer, int count) {
  if (buffer == nullptr && count != 0) return false;
  uint8_t* p = Take(count);
  if (p == nullptr) return false;
  if (count > 0) std::memcpy(p, buffer, static_cast<size_t>(count));
  return true;
}

// --- BLFileStream -------------------------------------------------------------------------

BLFileStream::~BLFileStream() { Close(); }

bool BLFileStream::Open(const char16_t* url, int mode, bool tryMounts, uint32_t flags) {
  // The previous file is closed before anything is tested, so a failed open does not leave the
  // stream on the old one.
  Close();
  if (url == nullptr) return false;
  BLWString device(u"local");
  const BLWString text(url);
  const int colon = text.Find(u':');
  if (colon >= 0) device = text.Left(colon);
  // The device is looked up first and an unknown one ends the attempt before any file is opened.
  mDevice = BLFileSystem::GetDevice(device);
  if (mDevice == nullptr) return false;
  mFile = BLFileSystem::Open(url, mode, tryMounts, flags);
  // Device and file are set together or not at all.
  if (mFile == nullptr) mDevice = nullptr;
  return mFile != nullptr;
}

bool BLFileStream::OpenRead(const char16_t* url, bool tryMounts, uint32_t flags) {
  return Open(url, BLFM_READ, tryMounts, flags);
}

bool BLFileStream::OpenWrite(const char16_t* url, bool tryMounts, uint32_t flags) {
  return Open(url, BLFM_WRITE, tryMounts, flags);
}

void BLFileStream::Close() {
  BLFileSystem::Close(mFile);
  mDevice = nullptr;
}

// Bytes moved by a short read stay consumed: unlike a memory stream, the file position is not put
// back.
bool BLFileStream::ReadRaw(void* buffer, int count) {
  return mFile != nullptr && mFile->Read(buffer, count) == count;
}

bool BLFileStream::WriteRaw(const void* buffer, int count) {
  return mFile != nullptr && mFile->Write(buffer, count) == count;
}

bool BLFileStream::ReadInt8(int8_t& value) {
  uint8_t b = 0;
  if (!ReadRaw(&b, 1)) return false;
  value = static_cast<int8_t>(b);
  return true;
}

bool BLFileStream::ReadUInt8(uint8_t& value) { return ReadRaw(&value, 1); }

bool BLFileStream::ReadInt16(int16_t& value) {
  uint16_t u = 0;
  if (!ReadUInt16(u)) return false;
  value = static_cast<int16_t>(u);
  return true;
}

bool BLFileStream::ReadUInt16(uint16_t& value) {
  uint8_t b[2];
  // Read into a local first, so a failed read leaves value alone.
  if (!ReadRaw(b, 2)) return false;
  value = BLGetLE16(b);
  return true;
}

bool BLFileStream::ReadInt32(int32_t& value) {
  uint32_t u = 0;
  if (!ReadUInt32(u)) return false;
  value = static_cast<int32_t>(u);
  return true;
}

bool BLFileStream::ReadUInt32(uint32_t& value) {
  uint8_t b[4];
  if (!ReadRaw(b, 4)) return false;
  value = BLGetLE32(b);
  return true;
}

bool BLFileStream::WriteInt8(int8_t value) { return WriteUInt8(static_cast<uint8_t>(value)); }
bool BLFileStream::WriteUInt8(uint8_t value) { return WriteRaw(&value, 1); }
bool BLFileStream::WriteInt16(int16_t value) { return WriteUInt16(static_cast<uint16_t>(value)); }

bool BLFileStream::WriteUInt16(uint16_t value) {
  uint8_t b[2];
  BLPutLE16(b, value);
  return WriteRaw(b, 2);
}

bool BLFileStream::WriteInt32(int32_t value) { return WriteUInt32(static_cast<uint32_t>(value)); }

bool BLFileStream::WriteUInt32(uint32_t value) {
  uint8_t b[4];
  BLPutLE32(b, value);
  return WriteRaw(b, 4);
}

namespace {

// A string count that the rest of the file can hold, for characters of `unit` bytes.
bool CountFits(BLFile* file, uint32_t count, int unit) {
  // Compared as unsigned, so a damaged count such as 0xFFFFFFFF is refused instead of turning into
  // -1.
  if (file == nullptr || count > static_cast<uint32_t>(kBLMaxStreamStringLength)) return false;
  // The position is already past the count itself. The sums are done in 64 bits so that count
  // times unit cannot overflow: 10 units of 2 bytes need 20 and fail with 18 left.
  const int64_t left = static_cast<int64_t>(file->GetSize()) - file->GetPosition();
  return static_cast<int64_t>(count) * unit <= left;
}

}  // namespace

bool BLFileStream::ReadString(BLString& text) {
  uint32_t count = 0;
  if (!ReadUInt32(count) || !CountFits(mFile, count, 1)) return false;
  // Filled in a local string and assigned only at the end, which is what keeps the target intact
  // on failure.
  BLString read(static_cast<int>(count));
  if (!ReadRaw(read.GetBuffer(), static_cast<int>(count))) return false;
  read.GetBuffer()[count] = 0;
  text = read;
  return true;
}

bool BLFileStream::ReadWString(BLWString& text) {
  uint32_t count = 0;
  if (!ReadUInt32(count) || !CountFits(mFile, count, 2)) return false;
  BLWString read(static_cast<int>(count));
  char16_t* buffer = read.GetBuffer();
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t unit = 0;
    if (!ReadUInt16(unit)) return false;
    buffer[i] = static_cast<char16_t>(unit);
  }
  buffer[count] = 0;
  text = read;
  return true;
}

// The count is 32 bits wide here but 16 in the memory streams, so strings written by one cannot be
// read by the other.
bool BLFileStream::WriteString(const BLString& text) {
  const int count = text.GetLength();
  return WriteUInt32(static_cast<uint32_t>(count)) && WriteRaw(text.GetText(), count);
}

bool BLFileStream::WriteWString(const BLWString& text) {
  const int count = text.GetLength();
  // Counts 16-bit units, not bytes, which is why the reader checks the remaining size with a unit
  // of 2.
  if (!WriteUInt32(static_cast<uint32_t>(count))) return false;
  const char16_t* units = text.GetText();
  for (int i = 0; i < count; ++i) {
    if (!WriteUInt16(units[i])) return false;
  }
  return true;
}
