// The table through which actor deltas send their strings: the network string registry sends a
// text once in full and afterwards as its index, in a table that sender and receiver build in
// the same order. The registry installs itself here; until then the default sends every text in
// full, in the same wire form (bool true, the characters as int8 values, an int8 0).
#pragma once

#include "baselib/blstring.h"

class BLArchive;

class NetStringTable {
 public:
  // Longest text a receiver takes in full, its closing zero included.
  static constexpr int kMaxTextBytes = 1024;

  virtual ~NetStringTable() = default;
  virtual void WriteString(BLArchive& archive, const BLString& text);
  // False when the archive fails, a full text does not end within kMaxTextBytes, or an index
  // names no registered text; the target is then unchanged.
  virtual bool ReadString(BLArchive& archive, BLString& text);
  // Forgets every registered text (game set-up, hosting, joining); the default keeps none.
  virtual void Clear() {}

 protected:
  // The full-text form: bool true, the characters, an int8 0.
  static void WriteFullText(BLArchive& archive, const BLString& text);
  // Reads the characters after a true flag up to the closing 0.
  static bool ReadFullText(BLArchive& archive, BLString& text);
};

// Null installs the default.
void SetNetStringTable(NetStringTable* table);
NetStringTable& GetNetStringTable();
