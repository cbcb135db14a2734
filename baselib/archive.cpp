/*
 * Stores and restores program state as a stream of little-endian values in a file. A stream opens
 * with one byte that says whether values carry type tags, then an untagged header block, then the
 * values in the order they were written. Write methods pass through BeginWrite and WriteRaw, read
 * methods through BeginRead or ReadLength and ReadRaw, and they return the bytes of the value
 * without its tag, or 0. The first error sets mFailed, which makes later transfers do nothing
 * until the next open, so a caller may check once at the end. Close then decides whether a written
 * file replaces the old one.
 */
#include "baselib/archive.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "baselib/color.h"
#include "baselib/console.h"
#include "baselib/endian.h"
#include "baselib/error.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/random.h"

namespace {

// Numbers of AllocBlock, shared by every archive of the program.
std::atomic<uint32_t> gNextBlockNumber{0};

// The unsigned integer of the same width as T.
template <typename T>
using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                                std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;

// Truncates toward zero and holds the result to -32767..32767, so that a stored component can
// never be taken for the "no position" value; NaN gives 0.
int16_t PackComponent(float v) {
  // Only NaN differs from itself. It has to be caught before the cast, which is undefined for it.
  if (!(v == v)) return 0;
  const float t = std::trunc(v);
  if (t <= -32767.0f) return -32767;
  // Beyond the range the value sticks at the limit: 40000 gives 32767. Within it the fraction is
  // dropped, so -3.7 gives -3.
  if (t >= 32767.0f) return 32767;
  return static_cast<int16_t>(t);
}

// One component within 0.1 of its marker value is enough. The tolerance allows for positions that
// went through float arithmetic.
bool NearMarker(const eng::Vec3& p) {
  return std::fabs(p.x - BLArchive::kNoPositionX) < 0.1f ||
         std::fabs(p.y - BLArchive::kNoPositionY) < 0.1f ||
         std::fabs(p.z - BLArchive::kNoPositionZ) < 0.1f;
}

}  // namespace

BLArchive::BLArchive() = default;

BLArchive::~BLArchive() {
  // Written data is kept only through an explicit Close: an archive destroyed while writing
  // (an exception unwinding a save) drops its temporary file and the old file stays.
  if (mFile != nullptr && mWriting) mFailed = true;
  Close();
  for (auto* node = mBlocks.First(); node != nullptr; node = mBlocks.Next(node))
    delete[] node->mValue;
  mBlocks.Clear();
}

// ---------------------------------------------------------------------------------------------
// Opening, closing, packing

bool BLArchive::OpenRead(const char16_t* name, uint8_t** headerData, int* headerSize, int mode,
                         bool loadIntoMemory) {
  // Set before anything can fail, so that on a false return the caller holds null and 0.
  if (headerData != nullptr) *headerData = nullptr;
  if (headerSize != nullptr) *headerSize = 0;
  Close();
  mFailed = false;
  mWriting = false;
  mTyped = false;
  mFileName = name;
  mFile = BLFileSystem::Open(name, mode, true, 0);
  if (mFile == nullptr) return false;
  // An empty file skips the load and fails just below, at the missing first byte.
  if (loadIntoMemory && mFile->GetSize() > 0 && !mFile->LoadIntoMemory()) {
    Fail("the file could not be read");
    Close();
    return false;
  }
  uint8_t typed = 0;
  if (!ReadRaw(&typed, 1)) {
    Close();
    return false;
  }
  uint8_t* header = nullptr;
  const int read = ReadBlock(&header);
  // The result of ReadBlock cannot tell an empty header from an error, since both give 0; mFailed
  // can.
  if (mFailed) {
    Close();
    return false;
  }
  // Set only now, because the header block has no tag even in a typed file.
  mTyped = typed != 0;
  // ReadBlock counts its four length bytes: a header of 10 bytes returns 14.
  const int size = read > 0 ? read - 4 : 0;
  if (headerData != nullptr) {
    *headerData = header;
  } else {
    // Without a receiver the header is freed here; otherwise the caller owns it and releases it
    // with delete[].
    delete[] header;
  }
  if (headerSize != nullptr) *headerSize = size;
  return true;
}

bool BLArchive::OpenRead(const char* name, uint8_t** headerData, int* headerSize, int mode,
                         bool loadIntoMemory) {
  const BLWString wide(name);
  return OpenRead(wide.GetText(), headerData, headerSize, mode, loadIntoMemory);
}

bool BLArchive::OpenWrite(const char16_t* name, const void* header, int headerSize, int mode) {
  // Finishes any file still open, which commits it if it was being written without error.
  Close();
  mFailed = false;
  mWriting = false;
  mFileName = name;
  if (headerSize < 0 || (headerSize > 0 && header == nullptr)) return false;
  // Replacing goes through a separate file, so the old one survives a failed save. In-place
  // writing and the other modes open the target directly.
  if (mode == BLFM_WRITE && !mInPlace) {
    mFile = BLFileSystem::OpenForReplace(name, true, 0);
  } else {
    mFile = BLFileSystem::Open(name, mode, true, 0);
  }
  if (mFile == nullptr) return false;
  mWriting = true;
  const uint8_t typed = mTyped ? 1 : 0;
  // The leading block is written untagged, whatever the archive's mode.
  const bool wasTyped = mTyped;
  mTyped = false;
  // A header of 10 bytes must report 14. Together with the flag byte the first value then starts
  // at offset 15.
  const bool ok = WriteRaw(&typed, 1) && WriteBlock(header, headerSize) == 4 + headerSize;
  mTyped = wasTyped;
  if (!ok) {
    Close();
    return false;
  }
  return true;
}

bool BLArchive::OpenWrite(const char* name, const void* header, int headerSize, int mode) {
  const BLWString wide(name);
  return OpenWrite(wide.GetText(), header, headerSize, mode);
}

bool BLArchive::Close() {
  // Closing an archive without an open file is no error.
  if (mFile == nullptr) return true;
  bool ok = true;
  if (mWriting) {
    if (mFailed) mFile->Abandon();
    // Commit stands on the left so that it is called even after Abandon. A failed archive returns
    // false whatever Commit answers.
    ok = mFile->Commit() && !mFailed;
  }
  BLFileSystem::Close(mFile);
  return ok;
}

bool BLArchive::Pack() {
  // Close leaves mWriting set, so Pack can also follow an explicit Close. An archive that was last
  // read is refused.
  if (!mWriting) return false;
  // The data is complete only once the written file has replaced the old one.
  const bool written = Close();
  mWriting = false;
  if (!written) {
    BLConsolePrintf("Could not write File");
    return false;
  }
  BLFile* in = BLFileSystem::Open(mFileName.GetText(), BLFM_READ, true, 0);
  if (in == nullptr) {
    BLConsolePrintf("Could not open File");
    return false;
  }
  // A file that is already compressed counts as success and stays as it is.
  if (in->IsCompressed()) {
    BLConsolePrintf("The File is already packed");
    BLFileSystem::Close(in);
    return true;
  }
  const int size = in->GetSize();
  // At least one byte is requested, so an empty file has a valid buffer too. The size is judged in
  // the condition below.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
  if (data == nullptr || size < 0 || (size > 0 && in->Read(data.get(), size) != size) ||
      in->HasError()) {
    BLConsolePrintf("Could not read File");
    BLFileSystem::Close(in);
    return false;
  }
  // The source has to be closed before the same name is replaced.
  BLFileSystem::Close(in);
  BLFile* out = BLFileSystem::OpenForReplace(mFileName.GetText(), false, BLFF_COMPRESSED);
  if (out == nullptr) {
    BLConsolePrintf("Could not write File");
    return false;
  }
  bool ok = size == 0 || out->Write(data.get(), size) == size;
  // A short write must not replace the good uncompressed file.
  if (!ok) out->Abandon();
  ok = out->Commit() && ok;
  BLFileSystem::Close(out);
  if (!ok) BLConsolePrintf("Could not write File");
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Failure, bounds and raw transfers

void BLArchive::Fail(const char* reason) {
  // Only the first failure is printed, since the ones after it are usually its consequences.
  // Without a file name the flag is set silently.
  if (!mFailed && !mFileName.IsEmpty()) {
    const BLString name = mFileName.ToNarrow();
    BLConsolePrintf("?Archive '%s': %s", name.GetText(), reason);
  }
  mFailed = true;
}

// Older and equal versions pass, so the caller has to handle old layouts itself. A newer one fails
// the whole archive, because the layout of the values that follow is unknown.
bool BLArchive::CheckVersion(int32_t stored, int32_t newest, const char* record) {
  if (stored <= newest) return true;
  BLConsolePrintf("?%s: version %d is newer than this program reads (%d)",
                  record != nullptr ? record : "record", stored, newest);
  Fail("record version not supported");
  return false;
}

// Returned in 64 bits so that callers can compare it with a count times a unit size without
// overflow.
int64_t BLArchive::Remaining() const {
  if (mFile == nullptr) return 0;
  const int64_t left = static_cast<int64_t>(mFile->GetSize()) - mFile->GetPosition();
  return left > 0 ? left : 0;
}

bool BLArchive::WriteRaw(const void* data, int size) {
  // Returns before the data pointer is used, which lets null strings and empty blocks pass null.
  if (size == 0) return true;
  if (mFile->Write(data, size) != size || mFile->HasError()) {
    Fail("the data could not be written");
    return false;
  }
  return true;
}

bool BLArchive::ReadRaw(void* data, int size) {
  if (size == 0) return true;
  // Checked first, so a truncated file is reported as such and no partial value is read.
  if (Remaining() < size) {
    Fail("the data ends too early");
    return false;
  }
  if (mFile->Read(data, size) != size || mFile->HasError()) {
    Fail("the data could not be read");
    return false;
  }
  return true;
}

// Every value starts here. The four tag bytes are written in typed mode only and do not appear in
// the returned sizes: a typed Int8 takes five bytes and reports 1.
bool BLArchive::BeginWrite(BLArchiveTag tag) {
  if (mFailed) return false;
  if (mFile == nullptr || !mWriting) {
    Fail("no file open for writing");
    return false;
  }
  if (!mTyped) return true;
  uint8_t bytes[4];
  BLPutLE32(bytes, static_cast<uint32_t>(tag));
  return WriteRaw(bytes, 4);
}

bool BLArchive::BeginRead(int size) {
  if (mFailed) return false;
  if (mFile == nullptr || mWriting) {
    Fail("no file open for reading");
    return false;
  }
  const int tag = mTyped ? 4 : 0;
  // Tag and value are checked together, before either is consumed.
  if (Remaining() < static_cast<int64_t>(tag) + size) {
    Fail("the data ends too early");
    return false;
  }
  uint8_t skipped[4];
  // The tag is skipped and not compared with the requested type, so reads must follow the order
  // and types of the writes. In untyped mode the size is 0 and nothing is read.
  return ReadRaw(skipped, tag);
}

// Reads the count in front of strings and blocks and proves it against the cap and the remaining
// bytes, so callers may allocate by it. The unit is the size of one element: 300 UTF-16 units need
// 600 bytes. On failure the count is 0.
bool BLArchive::ReadLength(int& count, int unit, int cap) {
  count = 0;
  if (!BeginRead(4)) return false;
  uint8_t bytes[4];
  if (!ReadRaw(bytes, 4)) return false;
  const int32_t stored = static_cast<int32_t>(BLGetLE32(bytes));
  if (stored < 0 || stored > cap) {
    Fail("a stored length is out of range");
    return false;
  }
  if (Remaining() < static_cast<int64_t>(stored) * unit) {
    Fail("a stored length runs past the end of the data");
    return false;
  }
  count = stored;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Scalars, vectors, matrices

template <typename T>
int BLArchive::WriteScalar(BLArchiveTag tag, T v) {
  if (!BeginWrite(tag)) return 0;
  // Working on the unsigned bits makes the file independent of the machine's byte order:
  // 0x12345678 is stored as 78 56 34 12.
  const auto bits = std::bit_cast<Bits<T>>(v);
  uint8_t bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return WriteRaw(bytes, sizeof(T)) ? static_cast<int>(sizeof(T)) : 0;
}

template <typename T>
int BLArchive::ReadScalar(T& v) {
  uint8_t bytes[sizeof(T)];
  if (!BeginRead(sizeof(T)) || !ReadRaw(bytes, sizeof(T))) {
    // A failed read still gives a defined value, so callers that check only at the end do not work
    // with leftovers.
    v = T{};
    return 0;
  }
  Bits<T> bits = 0;
  // Small types are promoted to int by the shift; the cast brings them back to their width.
  for (size_t i = 0; i < sizeof(T); ++i) bits = static_cast<Bits<T>>(bits | (Bits<T>(bytes[i]) << (8 * i)));
  v = std::bit_cast<T>(bits);
  return static_cast<int>(sizeof(T));
}

int BLArchive::WriteFloats(BLArchiveTag tag, const float* v, int n) {
  if (!BeginWrite(tag)) return 0;
  // Room for 16 floats, which a Mat4 fills completely; n must not exceed that.
  uint8_t bytes[16 * 4];
  for (int i = 0; i < n; ++i) BLPutLE32(bytes + 4 * i, std::bit_cast<uint32_t>(v[i]));
  return WriteRaw(bytes, 4 * n) ? 4 * n : 0;
}

// On failure the destination is left as it was, unlike in ReadScalar.
int BLArchive::ReadFloats(float* v, int n) {
  uint8_t bytes[16 * 4];
  if (!BeginRead(4 * n) || !ReadRaw(bytes, 4 * n)) return 0;
  for (int i = 0; i < n; ++i) v[i] = std::bit_cast<float>(BLGetLE32(bytes + 4 * i));
  return 4 * n;
}

int BLArchive::WriteInt8(int8_t v) { return WriteScalar(BLArchiveTag::Int8, v); }
int BLArchive::WriteUInt8(uint8_t v) { return WriteScalar(BLArchiveTag::UInt8, v); }
int BLArchive::WriteInt16(int16_t v) { return WriteScalar(BLArchiveTag::Int16, v); }
int BLArchive::WriteUInt16(uint16_t v) { return WriteScalar(BLArchiveTag::UInt16, v); }
int BLArchive::WriteInt32(int32_t v) { return WriteScalar(BLArchiveTag::Int32, v); }
int BLArchive::WriteUInt32(uint32_t v) { return WriteScalar(BLArchiveTag::UInt32, v); }
int BLArchive::WriteLong(int32_t v) { return WriteScalar(BLArchiveTag::Long, v); }
int BLArchive::WriteFloat(float v) { return WriteScalar(BLArchiveTag::Float, v); }
int BLArchive::WriteBool(bool v) { return WriteScalar(BLArchiveTag::Bool, static_cast<uint8_t>(v ? 1 : 0)); }

int BLArchive::ReadInt8(int8_t& v) { return ReadScalar(v); }
int BLArchive::ReadUInt8(uint8_t& v) { return ReadScalar(v); }
int BLArchive::ReadInt16(int16_t& v) { return ReadScalar(v); }
int BLArchive::ReadUInt16(uint16_t& v) { return ReadScalar(v); }
int BLArchive::ReadInt32(int32_t& v) { return ReadScalar(v); }
int BLArchive::ReadUInt32(uint32_t& v) { return ReadScalar(v); }
int BLArchive::ReadLong(int32_t& v) { return ReadScalar(v); }
int BLArchive::ReadFloat(float& v) { return ReadScalar(v); }

int BLArchive::ReadBool(bool& v) {
  uint8_t byte = 0;
  const int n = ReadScalar(byte);
  // Any nonzero byte counts as true, and a failed read gives false.
  v = byte != 0;
  return n;
}

int BLArchive::WriteColor(const BLColor& c) {
  if (!BeginWrite(BLArchiveTag::Color)) return 0;
  const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
  return WriteRaw(bytes, 4) ? 4 : 0;
}

int BLArchive::ReadColor(BLColor& c) {
  uint8_t bytes[4];
  if (!BeginRead(4) || !ReadRaw(bytes, 4)) {
    // The colour falls back to the default-constructed one when the read fails.
    c = BLColor();
    return 0;
  }
  c = BLColor(bytes[0], bytes[1], bytes[2], bytes[3]);
  return 4;
}

int BLArchive::WriteVec3(const eng::Vec3& v) {
  const float f[3] = {v.x, v.y, v.z};
  return WriteFloats(BLArchiveTag::Vec3, f, 3);
}

int BLArchive::ReadVec3(eng::Vec3& v) { return ReadFloatValue(*this, &BLArchive::ReadFloats, v, 12); }

int BLArchive::WriteVec4(const eng::Vec4& v) {
  const float f[4] = {v.x, v.y, v.z, v.w};
  return WriteFloats(BLArchiveTag::Vec4, f, 4);
}

int BLArchive::ReadVec4(eng::Vec4& v) { return ReadFloatValue(*this, &BLArchive::ReadFloats, v, 16); }

int BLArchive::WriteMat3(const eng::Mat3& m) { return WriteFloats(BLArchiveTag::Mat3, m.m, 9); }

int BLArchive::ReadMat3(eng::Mat3& m) { return ReadFloatValue(*this, &BLArchive::ReadFloats, m, 36); }

int BLArchive::WriteMat4(const eng::Mat4& m) { return WriteFloats(BLArchiveTag::Mat4, m.m, 16); }

int BLArchive::ReadMat4(eng::Mat4& m) { return ReadFloatValue(*this, &BLArchive::ReadFloats, m, 64); }

// ---------------------------------------------------------------------------------------------
// Strings and blocks

int BLArchive::WriteString(const BLString& text) { return WriteString(text.GetText()); }
int BLArchive::WriteWString(const BLWString& text) { return WriteWString(text.GetText()); }

// Writes the tag and the length in front of either kind of text. The tag may already be out when
// the length is refused; that does no harm, because the failure keeps the file from being
// committed.
bool BLArchive::BeginText(BLArchiveTag tag, size_t length) {
  if (!BeginWrite(tag)) return false;
  if (length > static_cast<size_t>(kMaxStringLength)) {
    Fail("a string is too long to be written");
    return false;
  }
  uint8_t bytes[4];
  BLPutLE32(bytes, static_cast<uint32_t>(length));
  return WriteRaw(bytes, 4);
}

int BLArchive::WriteString(const char* text) {
  // A null text is stored like an empty one, with length 0. The terminator is never stored.
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  if (!BeginText(BLArchiveTag::String, length)) return 0;
  const int count = static_cast<int>(length);
  if (!WriteRaw(text, count)) return 0;
  return 4 + count;
}

int BLArchive::WriteWString(const char16_t* text) {
  size_t length = 0;
  if (text != nullptr) {
    while (text[length] != 0) ++length;
  }
  if (!BeginText(BLArchiveTag::WString, length)) return 0;
  const int count = static_cast<int>(length);
  // UTF-16 little-endian, in pieces through a small buffer.
  uint8_t chunk[512];
  int done = 0;
  while (done < count) {
    // The buffer holds 256 units, so a text of 600 goes out as 256, 256 and 88 and reports 1204
    // bytes.
    const int n = std::min(count - done, static_cast<int>(sizeof(chunk) / 2));
    for (int i = 0; i < n; ++i) {
      const char16_t c = text[done + i];
      chunk[2 * i] = static_cast<uint8_t>(c);
      chunk[2 * i + 1] = static_cast<uint8_t>(c >> 8);
    }
    if (!WriteRaw(chunk, 2 * n)) return 0;
    done += n;
  }
  return 4 + 2 * count;
}

int BLArchive::ReadString(BLString& text) {
  int count = 0;
  // 0 is returned for a stored empty string as well as for an error, and the text keeps its
  // previous value in both cases. Only mFailed tells them apart.
  if (!ReadLength(count, 1, kMaxStringLength) || count == 0) return 0;
  BLString read(count);
  char* buffer = read.GetBuffer();
  if (!ReadRaw(buffer, count)) return 0;
  buffer[count] = 0;
  // Assigned only after the full read, so a failure halfway does not damage the caller's string.
  text = std::move(read);
  return 4 + count;
}

int BLArchive::ReadString(char** text) {
  int count = 0;
  if (!ReadLength(count, 1, kMaxStringLength) || count == 0) return 0;
  // The smart pointer frees the buffer if the read fails. On success the caller takes it over and
  // releases it with delete[]; with a null target the text is read past and dropped.
  std::unique_ptr<char[]> read(new char[static_cast<size_t>(count) + 1]);
  if (!ReadRaw(read.get(), count)) return 0;
  read[count] = 0;
  if (text != nullptr) *text = read.release();
  return 4 + count;
}

int BLArchive::ReadWString(BLWString& text) {
  int count = 0;
  // The length counts UTF-16 units, hence the unit of 2 for the check against the remaining bytes.
  if (!ReadLength(count, 2, kMaxStringLength) || count == 0) return 0;
  BLWString read(count);
  char16_t* buffer = read.GetBuffer();
  uint8_t chunk[512];
  int done = 0;
  while (done < count) {
    const int n = std::min(count - done, static_cast<int>(sizeof(chunk) / 2));
    if (!ReadRaw(chunk, 2 * n)) return 0;
    for (int i = 0; i < n; ++i)
      buffer[done + i] = static_cast<char16_t>(chunk[2 * i] | (chunk[2 * i + 1] << 8));
    done += n;
  }
  buffer[count] = 0;
  text = std::move(read);
  return 4 + 2 * count;
}

int BLArchive::WriteBlock(const void* data, int size) {
  if (!BeginWrite(BLArchiveTag::Block)) return 0;
  // A size without its bytes would make a reader take the following values for the block.
  if (size < 0 || (size > 0 && data == nullptr)) {
    Fail("a block without its data");
    return 0;
  }
  uint8_t bytes[4];
  BLPutLE32(bytes, static_cast<uint32_t>(size));
  if (!WriteRaw(bytes, 4) || !WriteRaw(data, size)) return 0;
  return 4 + size;
}

int BLArchive::ReadBlock(void* buffer, int capacity) {
  int size = 0;
  if (!ReadLength(size, 1, kMaxBlockSize)) return 0;
  if (size == 0) return 0;
  // An oversized block is not cut to fit. It fails the archive, since its bytes would otherwise be
  // taken for the next values.
  if (buffer == nullptr || size > capacity) {
    Fail("a block is larger than its destination");
    return 0;
  }
  return ReadRaw(buffer, size) ? 4 + size : 0;
}

int BLArchive::ReadBlock(uint8_t** data) {
  int size = 0;
  if (!ReadLength(size, 1, kMaxBlockSize) || size == 0) return 0;
  // Allocated only after ReadLength has found that many bytes in the file, so a damaged length
  // cannot ask for more than the file holds.
  std::unique_ptr<uint8_t[]> read(new uint8_t[static_cast<size_t>(size)]);
  if (!ReadRaw(read.get(), size)) return 0;
  if (data != nullptr) *data = read.release();
  return 4 + size;
}

// ---------------------------------------------------------------------------------------------
// Packed states

uint8_t* BLArchive::Scratch() {
  // Allocated at first use and kept for the archive's lifetime. Saving and loading share it, so
  // its content lasts only until the next packed state.
  if (mScratch == nullptr) mScratch.reset(new uint8_t[kScratchSize]);
  return mScratch.get();
}

int BLArchive::WriteParticleEffect(BLPackedState& effect) {
  // Spares the effect from packing itself for an archive that would refuse the block anyway.
  if (mFailed) return 0;
  uint8_t* scratch = Scratch();
  const int size = effect.SaveState(scratch, kScratchSize);
  if (size < 0 || size > kScratchSize) {
    Fail("a packed state does not fit its buffer");
    return 0;
  }
  return WriteBlock(scratch, size);
}

int BLArchive::ReadParticleEffect(BLPackedState& effect) {
  // The size is checked before the scratch buffer is first allocated.
  int size = 0;
  // Reads the layout that WriteBlock produced, but hands an empty state to LoadState too and
  // reports 4 for it, where ReadBlock would return 0.
  if (!ReadLength(size, 1, kMaxBlockSize)) return 0;
  if (size > kScratchSize) {
    Fail("a packed state is larger than its buffer");
    return 0;
  }
  uint8_t* scratch = Scratch();
  if (!ReadRaw(scratch, size)) return 0;
  if (!effect.LoadState(scratch, size)) {
    Fail("a packed state is invalid");
    return 0;
  }
  return 4 + size;
}

// ---------------------------------------------------------------------------------------------
// Network-only operations

int BLArchive::WriteArchive(BLNetArchive& /*other*/) { return 0; }
int BLArchive::ReadArchive(BLNetArchive& /*other*/) { return 0; }
int BLArchive::AppendArchive(BLNetArchive& /*other*/) { return 0; }

// ---------------------------------------------------------------------------------------------
// Composite values

int BLArchive::GetSize() { return GetFileSize(); }

int BLArchive::GetFileSize() const { return mFile != nullptr ? mFile->GetSize() : 0; }

int BLArchive::WriteDouble(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  // The low half goes first: 1.0 is written as 0 and then 0x3FF00000.
  const int low = PutUInt32(static_cast<uint32_t>(bits));
  const int high = PutUInt32(static_cast<uint32_t>(bits >> 32));
  // The zeros tested here are byte counts, not halves of the value, so a double whose low half is
  // 0 still reports its full size.
  return low != 0 && high != 0 ? low + high : 0;
}

int BLArchive::ReadDouble(double& v) {
  uint32_t low = 0;
  uint32_t high = 0;
  const int a = ReadUInt32(low);
  const int b = ReadUInt32(high);
  if (a == 0 || b == 0) {
    v = 0.0;
    return 0;
  }
  v = std::bit_cast<double>((static_cast<uint64_t>(high) << 32) | low);
  return a + b;
}

int BLArchive::WriteRandom(const BLRandom& random) {
  uint32_t state[4];
  random.GetState(state);
  int total = 0;
  for (uint32_t word : state) {
    const int n = PutUInt32(word);
    if (n == 0) return 0;
    total += n;
  }
  return total;
}

int BLArchive::ReadRandom(BLRandom& random) {
  uint32_t state[4];
  int total = 0;
  for (uint32_t& word : state) {
    const int n = ReadUInt32(word);
    if (n == 0) return 0;
    total += n;
  }
  // The generator is changed only once all four words have arrived; after a failure it continues
  // from its own state.
  random.SetState(state);
  return total;
}

int BLArchive::WritePackedPosition(const eng::Vec3& p) {
  // A missing position takes one 16-bit value instead of three. The reader recognises it by the
  // first value, which PackComponent cannot produce.
  if (NearMarker(p)) return WriteUInt16(static_cast<uint16_t>(kPackedNoPosition));
  // Stored in the order z, y, x and without fractions: (10.9, -3.7, 250.2) becomes 250, -3, 10 and
  // is read back as (10, -3, 250).
  const int a = WriteUInt16(static_cast<uint16_t>(PackComponent(p.z)));
  const int b = WriteUInt16(static_cast<uint16_t>(PackComponent(p.y)));
  const int c = WriteUInt16(static_cast<uint16_t>(PackComponent(p.x)));
  return a != 0 && b != 0 && c != 0 ? a + b + c : 0;
}

int BLArchive::ReadPackedPosition(eng::Vec3& p) {
  uint16_t first = 0;
  const int a = ReadUInt16(first);
  if (a == 0) {
    p = eng::Vec3();
    return 0;
  }
  // The cast restores the sign before the comparison; the marker ends the record, so no further
  // values may be read.
  if (static_cast<int16_t>(first) == kPackedNoPosition) {
    p = eng::Vec3(kNoPositionX, kNoPositionY, kNoPositionZ);
    return a;
  }
  uint16_t second = 0;
  uint16_t third = 0;
  const int b = ReadUInt16(second);
  const int c = ReadUInt16(third);
  if (b == 0 || c == 0) {
    p = eng::Vec3();
    return 0;
  }
  // The third value is x and the first is z, mirroring the order of writing.
  p = eng::Vec3(static_cast<int16_t>(third), static_cast<int16_t>(second),
                static_cast<int16_t>(first));
  return a + b + c;
}

// ---------------------------------------------------------------------------------------------
// Blocks kept by the archive

uint32_t BLArchive::AllocBlock(int size) {
  if (size < 0) BLThrowInvalidArraySize(__FILE__, __LINE__);
  // The trailing parentheses zero the buffer, and a size of 0 still gets one byte. The
  // non-throwing form lets a shortage be reported through BLThrowOutOfMemory.
  uint8_t* buffer = new (std::nothrow) uint8_t[size > 0 ? size : 1]();
  if (buffer == nullptr) BLThrowOutOfMemory(__FILE__, __LINE__);
  // Incremented before use, so numbering starts at 1. The atomic counter keeps numbers distinct
  // even when archives on different threads allocate.
  const uint32_t number = ++gNextBlockNumber;
  mBlocks.Insert(number, buffer);
  return number;
}

// The archive keeps ownership: the pointer is valid until FreeBlock or the archive's destruction.
// An unknown number gives null.
uint8_t* BLArchive::GetBlock(uint32_t number) const {
  uint8_t* const* buffer = mBlocks.FindValue(number);
  return buffer != nullptr ? *buffer : nullptr;
}

void BLArchive::FreeBlock(uint32_t number) {
  auto* node = mBlocks.Find(number);
  if (node == nullptr) return;
  // The buffer goes before the node, because the node holds the only pointer to it. Freeing a
  // number twice does nothing, as the second search finds no node.
  delete[] node->mValue;
  mBlocks.RemoveNode(node);
}
