// BLArchive: the typed serialisation stream of savegames, recordings and every object's save and
// load code. An object writes its fields one value at a time and reads them back in the same
// order. This class works on a file of the virtual file system; BLNetArchive (net/netarchive.h)
// carries the same operations over a network bit stream.
//
// File layout (integers little-endian, floats IEEE single precision):
//   byte 0      type-tag flag: 0 untyped, anything else typed (the game writes 0)
//   bytes 1..4  n, the size of the leading block
//   5 .. 5+n    the leading block (the caller's header, for example a savegame header)
//   then        the values in the order they were written
// In a typed archive every value is preceded by a 4-byte tag (BLArchiveTag); a reader skips the
// tag without comparing it. Value encodings:
//   int8, uint8, bool 1 byte; int16, uint16 2; int32, uint32, long, float 4;
//   vec3 3 floats x y z; vec4 4 floats; mat3 9 and mat4 16 floats in storage order;
//   colour 4 bytes R G B A; narrow string a 4-byte count c then c bytes; wide string a 4-byte
//   count c then 2c bytes of UTF-16; block a 4-byte size s then s bytes. No terminators.
// Every operation answers the bytes of its value (a count or size field included, a tag not),
// or 0 on failure.
//
// Reading is bounded: counts and sizes are checked against the bytes left in the file and
// against fixed caps before anything is allocated. Any failed read or write sets a sticky
// failure flag (HasFailed); from then on every operation answers 0 and reads give zero values,
// so a load that checks the flag at its end fails as a whole instead of continuing on garbage.
//
// Writing goes to a temporary file that replaces the old one when the archive is closed
// without failure (BLFileSystem::OpenForReplace); after a failure, or when the archive is
// destroyed without Close (an exception unwinding the writer), the old file stays.
//
// One thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "engine/math.h"

class BLColor;
class BLFile;
class BLNetArchive;
class BLRandom;

// Type tags written before each value of a typed archive.
enum class BLArchiveTag : uint32_t {
  Int8 = 0,
  Float = 1,
  Int32 = 2,
  UInt32 = 3,
  String = 4,
  Vec3 = 5,
  Bool = 6,
  Mat3 = 7,
  Mat4 = 8,
  UInt8 = 9,
  Int16 = 10,
  UInt16 = 11,
  Long = 12,
  WString = 13,
  Block = 14,
  Vec4 = 15,
  Color = 16,
};

// An object that stores its state in the archive as opaque bytes (particle effects do). The
// layout of the bytes is the object's own.
class BLPackedState {
 public:
  virtual ~BLPackedState() = default;
  // Packs the state into `buffer` (room for `capacity` bytes); answers the bytes written, or a
  // negative value when the state does not fit.
  virtual int SaveState(uint8_t* buffer, int capacity) = 0;
  // Restores the state from `size` bytes that SaveState produced; false when they are invalid.
  virtual bool LoadState(const uint8_t* buffer, int size) = 0;
};

class BLArchive {
 public:
  // Largest narrow or wide string (characters) and block (bytes) a read accepts.
  static constexpr int kMaxStringLength = 1 << 24;
  static constexpr int kMaxBlockSize = 1 << 28;
  // Size of the buffer that packed states pass through.
  static constexpr int kScratchSize = 4000000;
  // The "no position" marker of packed positions and its stored form.
  static constexpr float kNoPositionX = -65500.0f;
  static constexpr float kNoPositionY = 65500.0f;
  static constexpr float kNoPositionZ = -65500.0f;
  static constexpr int16_t kPackedNoPosition = -32768;

  BLArchive();
  BLArchive(const BLArchive&) = delete;
  BLArchive& operator=(const BLArchive&) = delete;
  // Closes the file, frees the scratch buffer and the blocks. A file being written is dropped
  // (the old file stays): only an explicit Close keeps the written data.
  virtual ~BLArchive();

  // Opens `name` for reading (mounts tried); with `loadIntoMemory` the whole file is read into
  // memory first. Reads the type-tag flag and the leading block, which is handed back in
  // `headerData` (allocated with new[], the caller deletes it; null when the block is empty)
  // and `headerSize`; either may be null to drop the block. False when the file cannot be
  // opened or its start is damaged.
  virtual bool OpenRead(const char16_t* name, uint8_t** headerData, int* headerSize, int mode,
                        bool loadIntoMemory);
  virtual bool OpenRead(const char* name, uint8_t** headerData, int* headerSize, int mode,
                        bool loadIntoMemory);
  // Opens `name` for writing (mounts tried) with the file system mode `mode` and writes the
  // type-tag flag and the leading block. In mode BLFM_WRITE the data goes to a temporary file
  // that replaces the old one at Close (unless SetWrittenInPlace). Clears the failure flag.
  virtual bool OpenWrite(const char16_t* name, const void* header, int headerSize, int mode);
  virtual bool OpenWrite(const char* name, const void* header, int headerSize, int mode);
  // Ends writing and rewrites the finished file compressed, through a temporary file: the old
  // file stays when anything fails. Prints "Could not open File", "The File is already packed"
  // (and answers true), "Could not read File" or "Could not write File". False when the archive
  // was not opened for writing or any step failed.
  virtual bool Pack();

  // Network archives only; the file archive answers 0.
  virtual int WriteArchive(BLNetArchive& other);

  virtual int WriteVec4(const eng::Vec4& v);
  // Packs the state into the scratch buffer and writes it as a block.
  virtual int WriteParticleEffect(BLPackedState& effect);
  virtual int WriteMat4(const eng::Mat4& m);
  virtual int WriteMat3(const eng::Mat3& m);
  virtual int WriteBool(bool v);
  virtual int WriteColor(const BLColor& c);
  virtual int WriteVec3(const eng::Vec3& v);
  virtual int WriteUInt16(uint16_t v);
  virtual int WriteInt16(int16_t v);
  virtual int WriteUInt8(uint8_t v);
  virtual int WriteInt8(int8_t v);
  virtual int WriteFloat(float v);
  virtual int WriteLong(int32_t v);
  virtual int WriteUInt32(uint32_t v);
  virtual int WriteInt32(int32_t v);
  virtual int WriteWString(const BLWString& text);
  virtual int WriteString(const BLString& text);
  // A null text is written as count 0.
  virtual int WriteWString(const char16_t* text);
  virtual int WriteString(const char* text);
  // The size, then the bytes. A negative size, or a positive one without data, is refused.
  virtual int WriteBlock(const void* data, int size);

  // Network archives only; the file archive answers 0.
  virtual int ReadArchive(BLNetArchive& other);

  virtual int ReadVec4(eng::Vec4& v);
  // Reads a block into the scratch buffer and lets the object unpack it.
  virtual int ReadParticleEffect(BLPackedState& effect);
  virtual int ReadMat4(eng::Mat4& m);
  virtual int ReadMat3(eng::Mat3& m);
  virtual int ReadBool(bool& v);
  virtual int ReadColor(BLColor& c);
  virtual int ReadVec3(eng::Vec3& v);
  // A stored count of 0 answers 0 and leaves the string as it was.
  virtual int ReadWString(BLWString& text);
  virtual int ReadString(BLString& text);
  virtual int ReadUInt16(uint16_t& v);
  virtual int ReadInt16(int16_t& v);
  virtual int ReadUInt8(uint8_t& v);
  virtual int ReadInt8(int8_t& v);
  virtual int ReadFloat(float& v);
  virtual int ReadLong(int32_t& v);
  virtual int ReadUInt32(uint32_t& v);
  virtual int ReadInt32(int32_t& v);
  // A new terminated text (new[], the caller deletes it). A stored count of 0 answers 0 and
  // leaves the pointer as it was.
  virtual int ReadString(char** text);
  // Reads a block into the caller's buffer of `capacity` bytes; a larger block fails.
  virtual int ReadBlock(void* buffer, int capacity);
  // Reads a block into a new buffer (new[], the caller deletes it). A stored size of 0
  // answers 0 and leaves the pointer as it was.
  virtual int ReadBlock(uint8_t** data);

  // Network archives only; the file archive answers 0.
  virtual int AppendArchive(BLNetArchive& other);

  // Size of the file in bytes (the network archive: bits in the stream).
  virtual int GetSize();

  // WriteUInt32 under a name that is not virtual.
  int PutUInt32(uint32_t v) { return WriteUInt32(v); }
  // A double as two unsigned 32-bit values, the low half first.
  int WriteDouble(double v);
  int ReadDouble(double& v);
  // The four state words of a generator as unsigned 32-bit values. A failed read leaves the
  // generator as it was.
  int WriteRandom(const BLRandom& random);
  int ReadRandom(BLRandom& random);
  // A position in three 16-bit values z, y, x (each truncated toward zero and held to
  // -32767..32767), or the single value -32768 for the "no position" marker
  // (-65500, 65500, -65500).
  int WritePackedPosition(const eng::Vec3& p);
  int ReadPackedPosition(eng::Vec3& p);

  // Closes the file; for a file opened for writing, answers whether everything written went
  // through and replaced the old file. After a failure the new data is dropped and the old
  // file stays. Answers true when no file is open.
  bool Close();

  // Refuses a record whose stored version is newer than this program writes: prints
  // "?<record>: version <stored> is newer than this program reads (<newest>)", sets the
  // failure flag and answers false.
  bool CheckVersion(int32_t stored, int32_t newest, const char* record);

  // The sticky failure flag: set by a short or refused read, a short write, an operation
  // without a file and a refused version.
  bool HasFailed() const { return mFailed; }
  // Sets the failure flag (a caller that finds a value it cannot accept fails the load).
  void SetFailed() { Fail("value refused by the reader"); }

  // Size of the open file in bytes; 0 without a file.
  int GetFileSize() const;
  // Bytes left to read in the open file (0 without a file or at its end), so that a reader can
  // check a stored count before it loops over it.
  int64_t GetBytesLeft() const { return Remaining(); }
  const BLWString& GetFileName() const { return mFileName; }
  bool IsTyped() const { return mTyped; }
  // Writes type tags before each value. Must be set before OpenWrite, which stores it in the
  // file's first byte; the game itself never sets it.
  void SetTyped(bool typed) { mTyped = typed; }
  // In mode BLFM_WRITE, writes straight into the named file instead of a temporary file that
  // is flushed to disk and renamed over it at Close: for a file the program throws away after
  // use (the running game written aside while a savegame is read), which no crash or failed
  // write could cost anything worth keeping. Must be set before OpenWrite.
  void SetWrittenInPlace(bool inPlace) { mInPlace = inPlace; }
  bool IsWriting() const { return mWriting; }

  // The version of the data the archive carries: set by whoever writes or reads the archive's
  // leading version word (the scene stores its record version here), and consulted by records
  // whose fields depend on it. 0 until set.
  void SetVersion(int32_t version) { mVersion = version; }
  int32_t GetVersion() const { return mVersion; }

  // Allocates a buffer of `size` bytes kept by the archive under the next number of one
  // program-wide counter; answers the number. GetBlock finds it, FreeBlock frees it.
  uint32_t AllocBlock(int size);
  uint8_t* GetBlock(uint32_t number) const;
  void FreeBlock(uint32_t number);

 protected:
  // Sets the failure flag; a file archive prints the reason once.
  void Fail(const char* reason);
  // The scratch buffer, allocated on first use.
  uint8_t* Scratch();

  // Reads a vector or matrix as its run of floats with `readFloats` (the archive's own float
  // reader, answering 0 on failure). After a failed read the value is its default and the
  // answer 0; otherwise the answer is `size`.
  template <class Archive, class Value>
  static int ReadFloatValue(Archive& archive, int (Archive::*readFloats)(float*, int), Value& value, int size) {
    float f[16];
    const int count = FloatCount(value);
    if ((archive.*readFloats)(f, count) == 0) {
      value = Value();
      return 0;
    }
    SetFromFloats(value, f);
    return size;
  }
  static constexpr int FloatCount(const eng::Vec3&) { return 3; }
  static constexpr int FloatCount(const eng::Vec4&) { return 4; }
  static constexpr int FloatCount(const eng::Mat3&) { return 9; }
  static constexpr int FloatCount(const eng::Mat4&) { return 16; }
  static void SetFromFloats(eng::Vec3& v, const float* f) { v = eng::Vec3(f[0], f[1], f[2]); }
  static void SetFromFloats(eng::Vec4& v, const float* f) {
    v.x = f[0];
    v.y = f[1];
    v.z = f[2];
    v.w = f[3];
  }
  static void SetFromFloats(eng::Mat3& m, const float* f) { std::copy(f, f + 9, m.m); }
  static void SetFromFloats(eng::Mat4& m, const float* f) { std::copy(f, f + 16, m.m); }

  bool mFailed = false;

 private:
  // Low-level transfers; each sets the failure flag on a short transfer.
  bool WriteRaw(const void* data, int size);
  bool ReadRaw(void* data, int size);
  // Writes the tag when typed; false without a file or after a failure.
  bool BeginWrite(BLArchiveTag tag);
  // Checks that a file is open, no failure happened, and (tag included) `size` bytes remain;
  // skips the tag when typed.
  bool BeginRead(int size);
  // Bytes left to read in the file.
  int64_t Remaining() const;
  // Reads the tag and a count or size field and checks it against the bytes left, `unit` bytes
  // per element, and `cap`.
  bool ReadLength(int& count, int unit, int cap);
  template <typename T>
  int WriteScalar(BLArchiveTag tag, T v);
  template <typename T>
  int ReadScalar(T& v);
  int WriteFloats(BLArchiveTag tag, const float* v, int n);
  int ReadFloats(float* v, int n);
  // Writes the tag and the count of a text of `length` characters; a text longer than the
  // cap fails the archive. False after any failure.
  bool BeginText(BLArchiveTag tag, std::size_t length);

  bool mTyped = false;
  bool mInPlace = false;  // SetWrittenInPlace
  BLFile* mFile = nullptr;
  BLWString mFileName;
  BLMapTree<uint32_t, uint8_t*> mBlocks;
  std::unique_ptr<uint8_t[]> mScratch;
  bool mWriting = false;
  int32_t mVersion = 0;
};
