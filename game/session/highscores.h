// Highscore lists: the best ten results of a kind of game, sorted by score, each list in an XML
// file of the save folder. `EHighscoreList` keeps freeplay results (one file per map, mode and
// player count), `ECampaignHighscoreTable` campaign results (one file per mission index, with
// efficiency and medal). Both can be filled from the online ranking's reply instead.
// Dates are Windows file times (100-nanosecond units since 1 January 1601) of the local time.
// Lists are plain objects of their screens; main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/ringbuffer.h"

struct EHighscoreEntry {
  int32_t mRank = 0;  // 1 to 10 once sorted
  BLWString mName;
  int32_t mScore = 0;
  int32_t mPlayTime = 0;  // seconds
  uint32_t mDateLow = 0;
  uint32_t mDateHigh = 0;

  uint64_t GetDate() const { return (static_cast<uint64_t>(mDateHigh) << 32) | mDateLow; }
  void SetDate(uint64_t fileTime) {
    mDateLow = static_cast<uint32_t>(fileTime);
    mDateHigh = static_cast<uint32_t>(fileTime >> 32);
  }
};

struct ECampaignHighscoreEntry : EHighscoreEntry {
  float mScorePercent = 0.0f;  // efficiency x 100
  int32_t mMedal = 0;          // 0 none, 1 gold, 2 silver, 3 bronze
};

namespace highscores {

// Entries a list keeps after an add, and reads at most.
inline constexpr int32_t kMaxEntries = 10;
// Characters of a name taken from a ranking reply.
inline constexpr int32_t kMaxReplyName = 64;

// The clock the lists date new entries by (the local time as a file time). Tests install their
// own; null puts the computer's clock back.
using FileTimeClock = uint64_t (*)();
void SetClock(FileTimeClock clock);

// "%d:%02d:%02d": hours, minutes, seconds (a negative time reads as 0).
BLWString FormatPlayTime(int32_t seconds);
// "%d.%d.%d": day, month and year of the file time as stored.
BLWString FormatDate(uint64_t fileTime);

}  // namespace highscores

// The list kept by both classes: entries in rank order on a ring buffer that grows by 16.
template <class Entry>
class EHighscoreTable {
 public:
  // The file named by the last Load; empty until then.
  const BLWString& GetFileName() const { return mFileName; }
  int32_t GetCount() const { return mEntries.GetCount(); }
  // The entry at the position (0 = best); null outside the list.
  const Entry* GetEntry(int32_t position) const {
    return position >= 0 && position < GetCount() ? &mEntries[position] : nullptr;
  }
  // Whether a result of this score enters the list: a list of at most 9 takes any score, a full
  // one only a score above its lowest.
  bool Qualifies(int32_t score) const;
  // Writes the file (through a replace: a failed write keeps the old file); false while no file
  // is named or when the write fails.
  bool Save() const;
  // Empties the list and fills it from an online ranking reply: up to 10 records "{rank,name,
  // score,play time,date}", in the reply's order. False when a record has fewer than five
  // fields (the records before it stay).
  bool ParseRanking(const char* reply);
  void Clear() { mEntries.Clear(); }

  BLWString FormatPlayTime(const Entry& entry) const { return highscores::FormatPlayTime(entry.mPlayTime); }
  BLWString FormatDate(const Entry& entry) const { return highscores::FormatDate(entry.GetDate()); }

 protected:
  // Empties the list, names the file and reads it.
  void LoadFrom(const BLWString& fileName);
  // Dates the entry now, sorts it in, cuts the list to 10 and ranks it; the new entry's rank,
  // 0 when it fell off.
  int32_t Insert(Entry entry);

  BLRingBuffer<Entry> mEntries;
  BLWString mFileName;
};

class EHighscoreList : public EHighscoreTable<EHighscoreEntry> {
 public:
  // Reads the list of the freeplay mode (0 endless, 1 challenge, 3 and 4 multiplayer) with the
  // player count on the map number, or in the active modification's folder. Mode 2 (and any
  // other) has no file: the list stays empty and the file name as it was.
  void Load(int32_t mode, int32_t playerCount, int32_t mapNumber);
  // The file of that game, empty for a mode without file.
  static BLWString FileNameFor(int32_t mode, int32_t playerCount, int32_t mapNumber);
  // Adds the result dated now; its rank, or 0 when it did not enter the list. The caller saves
  // when the rank is above 0.
  int32_t AddEntry(const BLWString& name, int32_t score, int32_t playSeconds);
};

class ECampaignHighscoreTable : public EHighscoreTable<ECampaignHighscoreEntry> {
 public:
  // Reads the list of the campaign mission of that index ("save:highscores%d.xml").
  void Load(int32_t missionIndex);
  static BLWString FileNameFor(int32_t missionIndex);
  // Adds the result (efficiency 0 to 1, play time in minutes) dated now; its rank or 0.
  int32_t AddEntry(const BLWString& name, int32_t score, float efficiency, int32_t medal, float playMinutes);
  // Empties the list and forgets the file (nothing is saved then).
  void Reset();
};

extern template class EHighscoreTable<EHighscoreEntry>;
extern template class EHighscoreTable<ECampaignHighscoreEntry>;
