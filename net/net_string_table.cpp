/*
 * Holds the installed string table and the default one, which sends texts in full and refuses
 * indices. The installed pointer is never null, so GetNetStringTable can return a reference; an
 * installed table must uninstall itself before it dies.
 */
#include "net/net_string_table.h"

#include <string>

#include "baselib/archive.h"

namespace {

NetStringTable gDefaultTable;
NetStringTable* gTable = &gDefaultTable;

}  // namespace

void NetStringTable::WriteFullText(BLArchive& archive, const BLString& text) {
  archive.WriteBool(true);
  const char* chars = text.GetText();
  for (int k = 0; chars[k] != '\0'; ++k) archive.WriteInt8(static_cast<int8_t>(chars[k]));
  archive.WriteInt8(0);
}

bool NetStringTable::ReadFullText(BLArchive& archive, BLString& text) {
  std::string read;
  // The closing zero counts towards the limit: 1023 characters and a zero pass, while 1024
  // characters use up the loop and fail the archive. `text` is assigned only on success.
  for (int k = 0; k < kMaxTextBytes; ++k) {
    int8_t c = 0;
    if (archive.ReadInt8(c) == 0) return false;
    if (c == 0) {
      text = read.c_str();
      return true;
    }
    read.push_back(static_cast<char>(c));
  }
  archive.SetFailed();
  return false;
}

void NetStringTable::WriteString(BLArchive& archive, const BLString& text) { WriteFullText(archive, text); }

bool NetStringTable::ReadString(BLArchive& archive, BLString& text) {
  bool full = false;
  if (archive.ReadBool(full) == 0) return false;
  if (full) return ReadFullText(archive, text);
  // An index: this table keeps none, so no index names a text.
  int32_t index = 0;
  archive.ReadInt32(index);
  archive.SetFailed();
  return false;
}

void SetNetStringTable(NetStringTable* table) { gTable = table != nullptr ? table : &gDefaultTable; }

NetStringTable& GetNetStringTable() { return *gTable; }
