// What the scene's savegame writer and reader share.
#pragma once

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
