// Shared pieces of the file-system tests: a temporary folder tree, a console that keeps its
// lines, and a fixture that builds the core devices over a fake installation in that tree with
// the home and data folders pointed into it, so no test touches the real home folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"

namespace vfstest {

namespace fs = std::filesystem;

// A console that stores its lines, so tests can see what was printed.
class RecordingConsole : public BLConsole {
 public:
  void Redraw() override {}
  void SetInputLine(const BLString&) override {}
  BLString GetInputLine() override { return BLString(); }
  void ScrollUp(int) override {}
  void ScrollDown(int) override {}
  void InputHook(int) override {}
  void Activate() override {}

  // True when a stored line contains the text.
  bool Printed(const std::string& text) {
    BLString* const* lines = GetLines();
    for (int i = 0; i < kLineCount; ++i) {
      if (std::string(lines[i]->GetText()).find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool PrintedAnything() {
    BLString* const* lines = GetLines();
    for (int i = 0; i < kLineCount; ++i) {
      if (!lines[i]->IsEmpty()) return true;
    }
    return false;
  }
};

inline std::u16string U16(const std::string& utf8) { return FSWideFromNative(utf8.c_str()); }

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The installation in a temporary folder:
//   root/game/bin       the executable's folder and the current folder
//   root/game/data      fs_basepath ("../data/"), with lang/<language>/ below it
//   root/game/media     the base data ("../media/")
//   root/home, root/xdg the user's home and $XDG_DATA_HOME
class VfsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zun-vfs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::path(pattern);
    bin_ = root_ / "game" / "bin";
    data_ = root_ / "game" / "data";
    media_ = root_ / "game" / "media";
    fs::create_directories(bin_);
    fs::create_directories(data_);
    fs::create_directories(media_);
    fs::create_directories(root_ / "home");
    oldCwd_ = fs::current_path();
    fs::current_path(bin_);
    SaveEnv("HOME");
    SaveEnv("XDG_DATA_HOME");
    SaveEnv("XDG_CONFIG_HOME");
    SaveEnv("XDG_PICTURES_DIR");
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    fs_execdir.SetWString(BLWString(U16(bin_.string() + "/").c_str()));
    fs_basepath.SetWString(u"../data/");
    fs_langpath.SetWString(u"lang/");
    fs_savesubfolder.SetWString(u"Lunavale/Torvek Kalen/");
    fs_savepath.SetWString(u"");
    fs_screenshotpath.SetWString(u"");
    fs_nomissingmsg.SetWString(u".v3s");
    s_language.SetWString(u"");
    s_debuglevel.SetInt(2);
    oldConsole_ = BLGetConsole();
    BLSetConsole(&console_);
    FSClearNameCache();
  }

  void TearDown() override {
    FSDestroyCoreDevices();
    BLSetConsole(oldConsole_);
    fs::current_path(oldCwd_);
    for (auto& [name, value] : env_) {
      if (value.has_value) setenv(name.c_str(), value.text.c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    FSClearNameCache();
  }

  void CreateDevices() { FSCreateCoreDevices(); }

  std::string SaveFolder() const { return (root_ / "xdg" / "zun" / "Lunavale" / "Torvek Kalen").string(); }

  struct EnvValue {
    bool has_value;
    std::string text;
  };
  void SaveEnv(const char* name) {
    const char* value = std::getenv(name);
    env_.emplace_back(name, EnvValue{value != nullptr, value != nullptr ? value : ""});
  }

  fs::path root_, bin_, data_, media_, oldCwd_;
  std::vector<std::pair<std::string, EnvValue>> env_;
  RecordingConsole console_;
  BLConsole* oldConsole_ = nullptr;
};

}  // namespace vfstest
