// Temporary folder trees for tests: a fresh folder below /tmp, file helpers, the environment
// saved and put back, and the user's home and data folders pointed into the tree so that no test
// touches the real ones.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "baselib/fsnative.h"
#include "tests/support/file_bytes.h"

namespace testsupport {

namespace fs = std::filesystem;

// Makes a fresh folder "/tmp/<prefix>-XXXXXX" and answers it; an empty path when it cannot be
// made.
inline fs::path MakeTempFolder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return fs::path();
  return fs::path(pattern);
}

// Removes a whole tree; errors are ignored (the tree may be gone already).
inline void RemoveTree(const fs::path& root) {
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

inline std::u16string U16(const std::string& utf8) { return FSWideFromNative(utf8.c_str()); }

// Writes a file, creating the folders of its path.
inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The whole content of a file; empty when it cannot be read.
inline std::string ReadBytes(const fs::path& path) { return ReadFileBytes(path).value_or(std::string()); }

// Environment variables saved one by one and put back (set again or unset) by Restore.
class SavedEnvironment {
 public:
  void Save(const char* name) {
    const char* value = std::getenv(name);
    mSaved.push_back({name, value != nullptr, value != nullptr ? value : ""});
  }

  void Restore() {
    for (const Entry& entry : mSaved) {
      if (entry.set) {
        setenv(entry.name.c_str(), entry.value.c_str(), 1);
      } else {
        unsetenv(entry.name.c_str());
      }
    }
    mSaved.clear();
  }

 private:
  struct Entry {
    std::string name;
    bool set;
    std::string value;
  };
  std::vector<Entry> mSaved;
};

// Points HOME at <root>/home (made here) and XDG_DATA_HOME at <root>/xdg; with
// `clearDesktopFolders` XDG_CONFIG_HOME and XDG_PICTURES_DIR are unset as well, so the pictures
// folder too comes from the temporary home. Restore puts the variables back.
class TempHome {
 public:
  void Enter(const fs::path& root, bool clearDesktopFolders) {
    fs::create_directories(root / "home");
    mSaved.Save("HOME");
    mSaved.Save("XDG_DATA_HOME");
    if (clearDesktopFolders) {
      mSaved.Save("XDG_CONFIG_HOME");
      mSaved.Save("XDG_PICTURES_DIR");
    }
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    if (clearDesktopFolders) {
      unsetenv("XDG_CONFIG_HOME");
      unsetenv("XDG_PICTURES_DIR");
    }
  }

  void Restore() { mSaved.Restore(); }

 private:
  SavedEnvironment mSaved;
};

}  // namespace testsupport
