// The career score: held masked in memory, stored in "save:score.sav", and the rank titles.
//
// The score file is 16 bytes, little-endian: the magic "ZSCO", the version (1), the score, and
// the zlib CRC-32 of the twelve bytes before it. A file that is short, of another version or
// with a wrong checksum is refused with a "!" line and kept as "score.sav.damaged"; the score
// starts at 0.
#include <chrono>
#include <cstring>
#include <zlib.h>

#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/session/campaign_progress.h"

namespace {

constexpr char kScoreMagic[4] = {'Z', 'S', 'C', 'O'};
constexpr uint32_t kScoreVersion = 1;
constexpr int kScoreFileSize = 16;

void PutU32(uint8_t* at, uint32_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(value >> (8 * k));
}

uint32_t GetU32(const uint8_t* at) {
  uint32_t value = 0;
  for (int k = 0; k < 4; ++k) value |= static_cast<uint32_t>(at[k]) << (8 * k);
  return value;
}

uint32_t ScoreChecksum(const uint8_t* bytes) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, 12));
}

// A new mask for every write (xorshift over the clock and a running state).
uint32_t NextScoreMask() {
  static uint32_t state = 0x9E3779B9u;
  state ^= static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state != 0 ? state : 0x5A5A5A5Au;
}

struct CareerRank {
  const char16_t* title;
  uint32_t levels[4];  // 0: the level has no threshold
};

// The titles and the thresholds of their levels 0 to 3.
constexpr CareerRank kCareerRanks[] = {
    {u"Deputy Group Leader", {0, 0, 0, 0}},
    {u"Group Leader", {150000, 250000, 350000, 450000}},
    {u"Deputy Incident Commander", {600000, 700000, 800000, 900000}},
    {u"Incident Commander", {1100000, 1300000, 1500000, 1700000}},
    {u"Commander", {2000000, 2300000, 2600000, 2900000}},
    {u"Supreme Commander", {3500000, 4000000, 4500000, 5000000}},
    {u"Captain of District", {5750000, 6500000, 7250000, 8000000}},
    {u"Chief of District", {9000000, 10000000, 11000000, 12000000}},
    {u"Chief of County", {13500000, 15000000, 16500000, 18000000}},
    {u"Chief of State", {20000000, 22000000, 24000000, 26000000}},
    {u"Minister of Torvek Management", {30000000, 0, 0, 0}},
};

}  // namespace

void ECampaignProgress::StoreScore(uint32_t value) {
  mScoreMask = NextScoreMask();
  mScoreMasked = value ^ mScoreMask;
}

uint32_t ECampaignProgress::GetCareerScore() const { return mScoreMasked ^ mScoreMask; }

void ECampaignProgress::SetScore(uint32_t value) {
  StoreScore(value);
  SaveScore();
}

bool ECampaignProgress::SaveScore() const {
  uint8_t bytes[kScoreFileSize] = {};
  std::memcpy(bytes, kScoreMagic, 4);
  PutU32(bytes + 4, kScoreVersion);
  PutU32(bytes + 8, GetCareerScore());
  PutU32(bytes + 12, ScoreChecksum(bytes));
  BLFile* file = BLFileSystem::OpenForReplace(kScoreUrl);
  if (file == nullptr) return false;
  const bool written = file->Write(bytes, kScoreFileSize) == kScoreFileSize && file->Commit();
  BLFileSystem::Close(file);
  if (!written) BLConsolePrintf("?Could not write the career score to \"save:score.sav\"");
  return written;
}

bool ECampaignProgress::LoadScore() {
  if (!BLFileSystem::Exists(kScoreUrl)) return false;
  BLFile* file = BLFileSystem::Open(kScoreUrl, BLFM_READ);
  if (file == nullptr) return false;
  uint8_t bytes[kScoreFileSize + 1] = {};
  const int read = file->Read(bytes, kScoreFileSize + 1);
  BLFileSystem::Close(file);
  const char* fault = nullptr;
  if (read != kScoreFileSize || std::memcmp(bytes, kScoreMagic, 4) != 0) fault = "not a score file";
  else if (GetU32(bytes + 4) != kScoreVersion) fault = "another version";
  else if (GetU32(bytes + 12) != ScoreChecksum(bytes)) fault = "wrong checksum";
  if (fault != nullptr) {
    // The next write replaces the file: a copy keeps what it held.
    BLFileSystem::Copy(kScoreUrl, u"save:score.sav.damaged");
    BLConsolePrintf("!Career score file \"save:score.sav\" refused (%s): the score starts at 0, the file is kept as "
                    "\"save:score.sav.damaged\"", fault);
    StoreScore(0);
    return false;
  }
  StoreScore(GetU32(bytes + 8));
  return true;
}

void ECampaignProgress::GetCareerRankFor(uint32_t score, BLWString& title, int32_t& level) {
  title = BLWString(kCareerRanks[0].title);
  level = 0;
  for (const CareerRank& rank : kCareerRanks) {
    if (score < rank.levels[0] && &rank != &kCareerRanks[0]) break;
    title = BLWString(rank.title);
    level = 0;
    for (int32_t k = 1; k < 4; ++k)
      if (rank.levels[k] != 0 && score >= rank.levels[k]) level = k;
  }
}

bool ECampaignProgress::GetCareerRank(BLWString& title, int32_t& level) const {
  GetCareerRankFor(GetCareerScore(), title, level);
  return true;
}
