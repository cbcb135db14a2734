// The reader of the data checksums: three cumulative 32-bit sums over the contents of three
// lists of data files, read a slice of bytes at a time so that the work spreads over frames.
// A file's value is the hash of its bytes from a fixed seed; the value of a level-n file is
// added to sum n and to every higher sum, so sum 1 covers lists 0 and 1 and sum 2 all three.
// The game's data digest (baselib/moddevice.h) owns one and fills its lists.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "baselib/random.h"

class BLFile;

// True for the directory entries "." and ".." (case ignored), false for every other name
// ("...", "a.", the empty name and null included).
bool IsDotEntry(const char16_t* name);

class DataChecksumScanner {
 public:
  static constexpr int kLevelCount = 3;
  // Bytes read in one slice (one frame), across all files.
  static constexpr int kSliceBytes = 10000;
  // The seed every file's hash starts from. Peers compare sums, so it never changes.
  static constexpr uint32_t kSeed = 0;

  // Idle: neither running nor finished, no buffer. `sliceBytes` (at least 1) replaces the
  // slice size in tests and tools.
  explicit DataChecksumScanner(int sliceBytes = kSliceBytes);
  DataChecksumScanner(const DataChecksumScanner&) = delete;
  DataChecksumScanner& operator=(const DataChecksumScanner&) = delete;
  // Closes an open file and frees the buffer.
  ~DataChecksumScanner();

  // Closes the current file, zeroes the sums, empties the lists, allocates the read buffer;
  // running, not finished.
  void Reset();
  // Appends folder + name to the list of `level` for every file (not folder) of `folder` (a URL
  // ending in '/') that matches `pattern`, searching the folder's own device without its
  // mounted folders; with `recursive` the sub-folders too (all but "." and "..").
  void AddFiles(const char16_t* folder, const char16_t* pattern, bool recursive, int level);
  // One slice: reads up to the slice size, opening the lists' files one after the other
  // (lowest level first); a name that does not open is dropped without a value. When the lists
  // run dry, releases the buffer and finishes. Nothing unless running.
  void Tick();
  // Reads the next piece of the open file into the hash; a read shorter than asked ends the
  // file, adds its value to the sums and closes it. Only while a file is open.
  void ReadStep();
  // Runs slices until the scan is no longer running, then answers the sum of that level (0 for
  // a level outside 0 to 2).
  uint32_t GetValue(int level);
  // The sum of a level as it stands (0 outside 0 to 2).
  uint32_t GetSum(int level) const;

  bool IsFinished() const { return mFinished; }
  bool IsRunning() const { return mRunning; }
  bool HasOpenFile() const { return mFile != nullptr; }
  void CloseCurrentFile();
  // Names waiting in the three lists together (the open file is not counted).
  int GetPendingCount() const;
  // Abandons the scan: closes the file, stops, finishes, zeroes the sums. The lists and the
  // buffer stay as they are.
  void Abort();
  // Stops and finishes, freeing the read buffer.
  void ReleaseBuffer();
  const BLList<BLWString>& GetQueue(int level) const { return mLists[level]; }
  std::size_t GetBufferSize() const { return mBuffer.size(); }

 private:
  BLList<BLWString> mLists[kLevelCount];
  BLRandom mHash;
  int mSliceBytes = 0;
  BLFile* mFile = nullptr;
  int mLevel = 0;
  std::vector<uint8_t> mBuffer;
  bool mRunning = false;
  bool mFinished = false;
  uint32_t mSums[kLevelCount] = {0, 0, 0};
  int mSliceSize;
};
