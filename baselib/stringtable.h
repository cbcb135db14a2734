// String tables: every text the player sees is looked up by an identifier ("ID_STATIC_PATCH")
// in one merged table of identifier -> wide text, built from XML files named in a meta list.
//
// Meta list (for example "mod:Specs/metastrings.xml"): a root element of any name holding
// "file" elements whose attribute "name" is the URL of a table file.
// Table file: the element "strings" holds "string" elements; each has the identifier in its
// attribute "name" and its text as content. An element without content defines the empty text;
// one whose first child is not text (a comment, an element) is skipped.
//
// Identifiers compare without regard to case. The first definition wins, within a file and
// across files, so files earlier in the meta list take precedence. A missing identifier shows
// as itself (Lookup).
//
// One instance exists (CreateInstance); it installs the reload of the console command
// "reloadstrings". Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "baselib/maptree.h"

class BLStringTable {
 public:
  // The one table, created if absent. A static guard deletes it at program exit unless
  // DestroyInstance did before.
  static BLStringTable* CreateInstance();
  // The table, or null when there is none.
  static BLStringTable* GetInstance();
  static void DestroyInstance();

  BLStringTable() = default;
  BLStringTable(const BLStringTable&) = delete;
  BLStringTable& operator=(const BLStringTable&) = delete;
  virtual ~BLStringTable();

  // The stored text of an identifier, or null.
  const BLWString* Find(const BLWString& id) const;
  const BLWString* Find(const char* id) const;
  // The stored text, or the identifier itself when there is none. The wide form answers a
  // pointer to the stored text or to `id`.
  const char16_t* Lookup(const char16_t* id) const;
  BLWString Lookup(const char* id) const;

  // Loads every table file of a meta list with AddFile, printing "Loaded %s" or
  // "Failed to load %s" for each; a name that leaves its device (BLUrlStaysInDevice) is
  // refused. False when the meta list could not be read.
  bool LoadMetaList(const char* fileName);
  // Loads a table file when its name ends in ".xml" (any case) and remembers the name in any
  // case; false only when reading the file failed.
  bool AddFile(const char* fileName);
  // Merges one table file into the table; false when the document could not be read (then the
  // table is unchanged).
  bool LoadFile(const char* fileName);
  // Rebuilds the table from the remembered files; true when every file loaded.
  bool Reload();
  // Empties the table and the list of files.
  void Clear();

  int GetCount() const { return mTable.GetCount(); }
  // The file names added so far, in order.
  const BLList<BLString>& GetFiles() const { return mFiles; }

 private:
  BLMapTree<BLWString, BLWString> mTable;
  BLList<BLString> mFiles;
};
