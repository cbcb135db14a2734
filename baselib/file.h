// BLFile: a file opened on a device of the virtual file system (BLFileSystem::Open). It reads
// and writes raw bytes, text lines and strings, seeks, and can hold the whole data in memory.
//
// Two optional transformations are stored in the file and recorded in a 20-byte header
// (little-endian): signature 0x1337C0D3, flags, uncompressed size, 0, signature 0xECC83F2C.
//  - BLFF_COMPRESSED: one zlib stream (level 9, 32 KiB window, memory level 8) follows the
//    header; every Write ends with a sync flush and Close finishes the stream. Readers stop at
//    the size in the header, so files whose stream was never finished read the same.
//  - BLFF_SCRAMBLED: every stored byte after the header (the compressed bytes of a compressed
//    file) has its 4-bit halves exchanged and is XORed with the low byte of (key position * M),
//    the key position being its distance from the end of the header.
// A file written with flags 0 has no header; a file without a valid header reads as plain data.
//
// Positions and sizes count data bytes (never the header). Seek origins, the same for every
// kind of file: 0 from the start, 1 that many bytes back from the end (size - offset), 2 from
// the current position.
//
// Every failure sets the error flag, which stays set; while it is set the disk device refuses
// reads and writes. A handle belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class FSDevice;
class FSMapping;
struct z_stream_s;

// Header of compressed and scrambled files.
inline constexpr int kBLFileHeaderSize = 20;
inline constexpr uint32_t kBLFileSignature1 = 0x1337C0D3;
inline constexpr uint32_t kBLFileSignature2 = 0xECC83F2C;
// Size of the buffers compressed and scrambled data moves through.
inline constexpr int kBLFileChunkSize = 65536;
// The multiplier of the scrambling key.
inline constexpr uint8_t kBLFileScrambleMultiplier = 0xA7;

// The largest data a compressed file may claim, and the most one stored byte of a zlib stream
// can inflate to (deflate's limit is about 1032 to 1, plus the stream's own bytes).
inline constexpr int64_t kBLFileMaxInflatedSize = 256LL * 1024 * 1024;
inline constexpr int64_t kBLFileMaxInflationRatio = 1032;
// Whether a compressed file of `storedBytes` (after the header) can hold `inflatedSize` data
// bytes: not negative, within the ratio and within the absolute cap.
bool BLInflatedSizeIsPlausible(int64_t inflatedSize, int64_t storedBytes);

// Scrambles `count` stored bytes in place; `keyPosition` is the key position of the first.
void BLScrambleBytes(uint8_t* bytes, int count, uint32_t keyPosition);
// Undoes BLScrambleBytes.
void BLUnscrambleBytes(uint8_t* bytes, int count, uint32_t keyPosition);

// Reads a header from 20 bytes; false when either signature does not match.
bool BLParseFileHeader(const uint8_t bytes[kBLFileHeaderSize], uint32_t& flags, int32_t& size);
// Writes the 20 header bytes for the flags and the size.
void BLMakeFileHeader(uint8_t bytes[kBLFileHeaderSize], uint32_t flags, int32_t size);

class BLFile {
 public:
  // A handle for the device and mode (BLFM_*), its error flag set until the device opens it.
  BLFile(FSDevice* device, int mode);
  BLFile(const BLFile&) = delete;
  BLFile& operator=(const BLFile&) = delete;
  // Closes the file first.
  virtual ~BLFile();

  // Finishes a compressed stream and writes its size into the header, ends zlib, closes the
  // device handle and frees the memory copy. Safe to call twice. A file opened with
  // BLFileSystem::OpenForReplace replaces its target only through Commit: closed any other
  // way (the destructor included) it drops the new data and leaves the old file as it was.
  virtual void Close();
  // Sets the compressed and scrambled flags and the mode; prepares zlib for compressed files.
  // Compressed files cannot be appended to ("!Mode APPEND not allowed on compressed files.").
  virtual void SetFlags(uint32_t flags, int mode);
  // Stores the position without moving the device.
  virtual void SetPosition(int position);
  // Moves to a position (origins above) and answers it. A memory copy clamps the position to
  // the data; a compressed file rewinds by decompressing again from the header and cannot
  // rewind while writing; a plain file keeps its position when the device cannot seek.
  virtual int Seek(int offset, int origin);
  // Reads up to `count` bytes; answers the bytes read. A compressed file that cannot deliver
  // the whole request (its end included) prints "!Failed to read data of compressed file %S."
  // and sets the error flag.
  virtual int Read(void* buffer, int count);
  // Writes `count` bytes; answers the bytes accepted.
  virtual int Write(const void* buffer, int count);
  // Reads one line of 8-bit text into a buffer of `size` bytes, never past the data, and
  // always terminates it. The line feed and a carriage return before it become zeros and the
  // answer counts them (the line with its line end); the file then stands after the line feed.
  // A line longer than size - 1 bytes is answered in pieces of size - 1 bytes.
  virtual int ReadLine(char* buffer, int size);
  // Reads one line of UTF-16 text (carriage returns dropped, the line feed not stored) into a
  // buffer of `size` characters; stores at most size - 1 of them and a terminator. Answers the
  // characters stored.
  virtual int ReadWideLine(char16_t* buffer, int size);
  // ReadWideString into the string's existing buffer (at most its capacity).
  virtual int ReadWString(BLWString& text);
  // Reads a zero-terminated UTF-16 string into a buffer of `size` characters and leaves the file
  // just after its terminator; answers its length in bytes. The buffer is always terminated; a
  // longer string is answered in pieces of size - 1 characters.
  virtual int ReadWideString(char16_t* buffer, int size);
  // Write the characters without the terminator; answer the bytes written.
  virtual int WriteText(const char* text);
  virtual int WriteWideText(const char16_t* text);
  // Write the characters and the zero terminator.
  virtual int WriteWString(const BLWString& text);
  virtual int WriteWideString(const char16_t* text);
  virtual bool IsCompressed() const { return mCompressed; }
  virtual bool IsScrambled() const { return mScrambled; }

  // The device's memory mapping of the whole stored file (header included), or null.
  FSMapping* MapFile();
  // Reads the whole data into memory (decompressed and unscrambled); later reads and seeks are
  // served from it. Needs an open, error-free file in mode BLFM_READ with a size above 0; false
  // otherwise or when the data cannot be read completely (then nothing is kept).
  bool LoadIntoMemory();
  const uint8_t* GetMemoryCopy() const { return mMemory; }

  // Closes the file and answers whether everything went through: every write, the header and,
  // for a file from BLFileSystem::OpenForReplace, the replacement of the old file (the new
  // data flushed to disk, renamed over the old file, and the folder flushed).
  bool Commit();
  // Whether Commit is closing the file: only then does a replacing write replace its target.
  bool IsCommitting() const { return mCommitting; }
  // Marks the file as failed, so that a later Commit of a file from
  // BLFileSystem::OpenForReplace drops the new data and leaves the old file as it was.
  void Abandon() { mError = true; }

  int GetSize() const { return mSize; }
  int GetPosition() const { return mPosition; }
  bool HasError() const { return mError; }
  const BLWString& GetName() const { return mName; }
  int GetMode() const { return mMode; }
  FSDevice* GetDevice() const { return mDevice; }
  // Set by BLFileSystem::OpenForReplace before the device opens the file.
  bool IsReplacing() const { return mReplace; }
  void SetReplacing(bool replace) { mReplace = replace; }

  // Fields the devices fill in and callers read directly.
  BLWString mName;           // the name the disk device opened for reading; empty for writing
  void* mHandle = nullptr;   // owned by the device
  int mSize = 0;             // data bytes; for writing, the highest position written
  int mPosition = 0;         // position in the data
  bool mError = true;        // set by every failure

 private:
  int ReadCompressed(uint8_t* buffer, int count);
  int WriteCompressed(const uint8_t* buffer, int count);
  int SeekCompressed(int target);
  // Bytes left to read in mode BLFM_READ; -1 when the size does not bound reads.
  int Remaining() const;
  bool CanRead();
  void Message(const char* text);
  uint8_t* Scratch();

  uint8_t* mZBuffer = nullptr;
  z_stream_s* mZ = nullptr;  // zlib state of a compressed file
  int mZState = 0;  // 0 none, 1 inflating, 2 deflating
  int mCompressedPosition = 0;
  uint8_t* mMemory = nullptr;
  uint8_t* mScratch = nullptr;
  bool mCompressed = false;
  bool mScrambled = false;
  bool mReplace = false;
  bool mCommitting = false;
  FSDevice* mDevice;
  int mMode;
};
