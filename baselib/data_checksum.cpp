/*
 * Sums a hash of each listed file into per-level checksums, a slice of bytes at a time so the
 * caller is not held up. Reset must come first, since it empties the lists and sizes the buffer;
 * AddFiles then queues paths, and Tick opens and reads them until the lists run dry. GetValue runs
 * the remaining ticks at once.
 */
#include "baselib/data_checksum.h"

#include "baselib/codepage.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"

bool IsDotEntry(const char16_t* name) {
  if (name == nullptr) return false;
  return BLWideCompareNoCase(name, u".") == 0 || BLWideCompareNoCase(name, u"..") == 0;
}

// At least 1: with a slice of 0 Tick would read nothing and GetValue would loop forever.
DataChecksumScanner::DataChecksumScanner(int sliceBytes)
    : mHash(nullptr), mSliceSize(sliceBytes < 1 ? 1 : sliceBytes) {}

DataChecksumScanner::~DataChecksumScanner() { CloseCurrentFile(); }

void DataChecksumScanner::CloseCurrentFile() {
  if (mFile != nullptr) BLFileSystem::Close(mFile);
}

void DataChecksumScanner::Reset() {
  CloseCurrentFile();
  for (uint32_t& sum : mSums) sum = 0;
  for (BLList<BLWString>& list : mLists) list.RemoveAll();
  mBuffer.assign(static_cast<size_t>(mSliceSize), 0);
  mFinished = false;
  mRunning = true;
}

// `folder` must end in a separator, because pattern and names are appended to it directly.
void DataChecksumScanner::AddFiles(const char16_t* folder, const char16_t* pattern, bool recursive,
                                   int level) {
  if (level < 0 || level >= kLevelCount || folder == nullptr || pattern == nullptr) return;
  const BLWString base(folder);
  FSFind* find = BLFileSystem::FindFirst(base + pattern, false);
  for (bool more = find != nullptr; more; more = BLFileSystem::FindNext(find)) {
    if (!find->IsDirectory()) mLists[level].AddTail(base + find->GetName());
  }
  BLFileSystem::FindClose(find);
  if (!recursive) return;

  // The sub-folders are listed first and walked after the search is closed.
  std::vector<BLWString> folders;
  // Searches with "*.*" because `pattern` may not match folder names. Dot entries are left out, or
  // the recursion would re-enter the same folders.
  find = BLFileSystem::FindFirst(base + u"*.*", false);
  for (bool more = find != nullptr; more; more = BLFileSystem::FindNext(find)) {
    if (find->IsDirectory() && !IsDotEntry(find->GetName().GetText()))
      folders.push_back(base + find->GetName() + u"/");
  }
  BLFileSystem::FindClose(find);
  for (const BLWString& sub : folders) AddFiles(sub, pattern, true, level);
}

void DataChecksumScanner::ReadStep() {
  if (mFile == nullptr) return;
  const int budget = mSliceSize - mSliceBytes;
  // Never ask past the end: a compressed file reports such a read as damaged. A file whose rest
  // equals the budget therefore delivers all of it and stays open until the next slice.
  int want = budget;
  const int remaining = mFile->GetSize() - mFile->GetPosition();
  if (want > remaining) want = remaining > 0 ? remaining : 0;
  int n = want > 0 ? mFile->Read(mBuffer.data(), want) : 0;
  if (n < 0) n = 0;
  mHash.MixBytes(mBuffer.data(), static_cast<size_t>(n));
  mSliceBytes += n;
  // A full read may leave more to come, so the file and its hash carry over. With a slice of 100,
  // a 100-byte file ends in the next slice, on a read of 0.
  if (n >= budget) return;
  const uint32_t value = mHash.Next();
  // A file of level 1 counts in sums 1 and up, not in 0. Addition makes the listing order
  // irrelevant.
  for (int level = mLevel; level < kLevelCount; ++level) mSums[level] += value;
  CloseCurrentFile();
}

void DataChecksumScanner::Tick() {
  if (!mRunning) return;
  mSliceBytes = 0;
  while (mSliceBytes < mSliceSize) {
    if (mFile != nullptr) {
      ReadStep();
      continue;
    }
    int level = 0;
    while (level < kLevelCount && mLists[level].IsEmpty()) ++level;
    if (level == kLevelCount) {
      ReleaseBuffer();
      return;
    }
    auto* head = mLists[level].GetHead();
    const BLWString url = head->mValue;
    mLists[level].RemoveNode(head);
    mFile = BLFileSystem::Open(url, BLFM_READ, true, 0);
    // A file that cannot be opened adds nothing to the sums.
    if (mFile == nullptr) continue;
    mLevel = level;
    mHash.Seed(kSeed);
    ReadStep();
  }
}

uint32_t DataChecksumScanner::GetValue(int level) {
  while (mRunning) Tick();
  return GetSum(level);
}

// While files are pending this is a partial sum; a level out of range gives 0.
uint32_t DataChecksumScanner::GetSum(int level) const {
  return level >= 0 && level < kLevelCount ? mSums[level] : 0;
}

int DataChecksumScanner::GetPendingCount() const {
  int count = 0;
  for (const BLList<BLWString>& list : mLists) count += list.GetCount();
  return count;
}

void DataChecksumScanner::Abort() {
  CloseCurrentFile();
  mRunning = false;
  mFinished = true;
  for (uint32_t& sum : mSums) sum = 0;
}

void DataChecksumScanner::ReleaseBuffer() {
  mRunning = false;
  mFinished = true;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(mBuffer);
}
