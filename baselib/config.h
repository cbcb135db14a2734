// The configuration file: the persistent console variables, written at shut-down (and when the
// player changes settings) and read back at start-up.
//
// The file is "%s/%s.cfg" of the player's save folder and the module name (s_modulename), an
// XML document written as UTF-16 with a byte-order mark:
//   <?xml version="1.0" ?>
//   <config>
//       <var name="s_debug" value="0" />
//       ...
//   </config>
// one "var" per persistent variable in the manager's name order. Reading takes the "var"
// elements of "config" (or of the document itself when there is no "config") in file order;
// which of them are applied is the variable manager's decision (baselib/cvar.h).
//
// Writing goes to a temporary file that replaces the old one only when everything was written,
// so a failed save keeps the previous configuration. A file that cannot be read or parsed
// completely gives no entries at all.
#pragma once

#include "baselib/blstring.h"
#include "baselib/cvar.h"
#include "baselib/list.h"

class BLXmlConfigStore : public BLConfigStore {
 public:
  // The store of the game's own configuration file (BLConfigFilePath, taken anew on every
  // read and write).
  BLXmlConfigStore() = default;
  // A store of the given file (a device URL or a path of the default device).
  explicit BLXmlConfigStore(const BLWString& path) : mPath(path) {}

  bool Read(BLList<BLConfigEntry>& entries) override;
  // Says on the console (and so in the log) when the file could not be written.
  bool Write(const BLList<BLConfigEntry>& entries) override;

  // The file this store reads and writes now; empty when it has none.
  BLWString GetPath() const;

 private:
  bool WriteTo(const BLWString& path, const BLList<BLConfigEntry>& entries);
  BLWString mPath;
};

// "%s/%s.cfg" of the actual save folder (fs_savepath, chosen at start-up; before that
// GetSaveFolder) and the wide value of s_modulename; empty when no save folder is known.
BLWString BLConfigFilePath();

// The store of the game's configuration file, for BLCVarManager::SetConfigStore.
BLXmlConfigStore* BLGetConfigFileStore();
