// Shared pieces of the core tests: a fake installation in a temporary folder with the user's
// home and data folders pointed into it (no test touches the real ones), a console that keeps
// its lines, and file helpers.
//
//   root/game/bin     the executable's folder and the current folder
//   root/game/data    fs_basepath ("../data/")
//   root/game/media   the base data ("../media/")
//   root/game/mods    the modifications ("../mods/")
//   root/home, root/xdg   HOME and XDG_DATA_HOME
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace coretest {

namespace fs = std::filesystem;

inline const fs::path kFixtures = ZUN_TEST_FIXTURES;
inline const fs::path kSourceMedia = ZUN_SOURCE_MEDIA;

using testsupport::ReadBytes;
using testsupport::RecordingConsole;
using testsupport::U16;
using testsupport::WriteBytes;

inline std::string Utf8(const char16_t* wide) { return FSNativeFromWide(wide); }

// The whole content of a file read through the virtual file system; nullopt when it does not
// open.
inline std::optional<std::string> ReadUrl(const char16_t* url) {
  BLFile* file = BLFileSystem::Open(url, BLFM_READ, true, 0);
  if (file == nullptr) return std::nullopt;
  std::string data(static_cast<size_t>(file->GetSize()), '\0');
  const int n = data.empty() ? 0 : file->Read(data.data(), static_cast<int>(data.size()));
  data.resize(static_cast<size_t>(n < 0 ? 0 : n));
  BLFileSystem::Close(file);
  return data;
}

inline bool WriteUrl(const char16_t* url, const std::string& data) {
  BLFile* file = BLFileSystem::Open(url, BLFM_WRITE, true, 0);
  if (file == nullptr) return false;
  const int n = file->Write(data.data(), static_cast<int>(data.size()));
  const bool ok = n == static_cast<int>(data.size()) && file->Commit();
  BLFileSystem::Close(file);
  return ok;
}

// Every entry of a listing: "name" for files, "name/" for folders, in listing order.
inline std::vector<std::string> List(const char16_t* pattern, bool tryMounts = true) {
  std::vector<std::string> out;
  FSFind* find = BLFileSystem::FindFirst(pattern, tryMounts);
  for (bool more = find != nullptr; more; more = BLFileSystem::FindNext(find)) {
    out.push_back(Utf8(find->GetName().GetText()) + (find->IsDirectory() ? "/" : ""));
  }
  BLFileSystem::FindClose(find);
  return out;
}

// Runs `body` in a child process and answers its exit code (-1 when it did not exit normally).
template <class Body>
int RunInChild(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The fake installation, the environment pointed into it, the current folder in its bin folder
// and the file-system variables at their defaults. Core devices are left to the tests.
class InstallFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testsupport::MakeTempFolder("zun-core");
    ASSERT_FALSE(root_.empty());
    game_ = root_ / "game";
    bin_ = game_ / "bin";
    data_ = game_ / "data";
    media_ = game_ / "media";
    mods_ = game_ / "mods";
    for (const fs::path& folder : {bin_, data_, media_, mods_}) fs::create_directories(folder);
    oldCwd_ = fs::current_path();
    fs::current_path(bin_);
    home_.Enter(root_, true);
    fs_execdir.SetWString(BLWString(U16(bin_.string() + "/").c_str()));
    fs_basepath.SetWString(u"../data/");
    fs_langpath.SetWString(u"lang/");
    fs_modpath.SetWString(u"../mods/");
    fs_savesubfolder.SetWString(u"Lunavale/Torvek Kalen/");
    fs_savepath.SetWString(u"");
    s_language.SetWString(u"english");
    s_debuglevel.SetInt(2);
    zq_mod.SetWString(u"");
    oldConsole_ = BLGetConsole();
    BLSetConsole(&console_);
    FSClearNameCache();
  }

  void TearDown() override {
    zq_mod.SetWString(u"");
    BLSetConsole(oldConsole_);
    fs::current_path(oldCwd_);
    home_.Restore();
    testsupport::RemoveTree(root_);
    FSClearNameCache();
  }

  // The save folder the fixture's environment gives.
  fs::path SaveFolder() const { return root_ / "xdg" / "zun" / "Lunavale" / "Torvek Kalen"; }

  fs::path root_, game_, bin_, data_, media_, mods_, oldCwd_;
  testsupport::TempHome home_;
  RecordingConsole console_;
  BLConsole* oldConsole_ = nullptr;
};

// The installation with the core devices and the "mod" device in place, as the application
// start-up leaves them.
class ModDeviceFixture : public InstallFixture {
 protected:
  void SetUp() override {
    InstallFixture::SetUp();
    if (HasFatalFailure()) return;
    FSCreateCoreDevices();
    mod_ = new FSDeviceMod();
  }
  void TearDown() override {
    DataDigest::Abandon();
    delete mod_;
    FSDestroyCoreDevices();
    InstallFixture::TearDown();
  }

  FSDeviceMod* mod_ = nullptr;
};

}  // namespace coretest
