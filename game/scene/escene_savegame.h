// What the scene's savegame writer and reader share.
#pragma once

#include <string>
#include <utility>
#include <vector>

class BLArchive;

// The radar's bookmark slots in its savegame record.
inline constexpr int kRadarBookmarks = 3;

// The record of a closed radar with empty bookmarks: shown flag false, then per bookmark three
// zero 3-vectors and a clear set flag. Written in place of the radar's own when there is none.
void WriteClosedRadarRecord(BLArchive& archive);
// Reads a radar record and drops it (no radar to take it); false when it is cut short.
bool SkipRadarRecord(BLArchive& archive);

// The scoring values' numbers (1 to 26) in their stored order.
const int* SavegameScoringOrder();

// While one lives, the scene's savegame writer starts no game session: the reader writes the
// running game aside with it, and a savegame starts a session only once it has been read whole.
class SavegameSessionStartHeld {
 public:
  SavegameSessionStartHeld();
  ~SavegameSessionStartHeld();
  SavegameSessionStartHeld(const SavegameSessionStartHeld&) = delete;
  SavegameSessionStartHeld& operator=(const SavegameSessionStartHeld&) = delete;
  static bool IsHeld();
};

// While one lives, the scene's savegame writer notes where each of its sections starts: the
// section's name and the archive's size when its first value is written (with the savegame
// header, the offset in the file). The file is the same with or without it; a test damages a
// savegame at the seams between its records with it. With `records` it notes every actor's and
// hose's record too, named by the actor's identifier, kind and name, so that two savegames can be
// compared record by record.
class SavegameSectionMarks {
 public:
  using Mark = std::pair<std::string, int>;
  explicit SavegameSectionMarks(bool records = false);
  ~SavegameSectionMarks();
  SavegameSectionMarks(const SavegameSectionMarks&) = delete;
  SavegameSectionMarks& operator=(const SavegameSectionMarks&) = delete;
  // The sections in the order written.
  const std::vector<Mark>& GetMarks() const { return mMarks; }
  // Called by the writer at each section's start; does nothing while no marks live.
  static void Note(BLArchive& archive, const char* section);
  // Whether the living marks note each record: the writer builds a record's name only then.
  static bool WantsRecords();

 private:
  std::vector<Mark> mMarks;
  SavegameSectionMarks* mOuter = nullptr;
  bool mRecords = false;
};
