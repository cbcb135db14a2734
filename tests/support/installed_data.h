// The data devices of the build tree's installation (bin/ beside media/) for windowed tests that
// load data the way the program does: a temporary home, the working folder moved into bin/, the
// core devices ("base:" onto the build tree's media) and the engine's file manager over them,
// with the repository's media and the build tree's as its data directories. Start in SetUp,
// Stop in TearDown; Stop puts everything back.
#pragma once

#include <filesystem>
#include <string>

#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/fsnative.h"
#include "engine/filestream.h"
#include "tests/support/temp_tree.h"

namespace testsupport {

class InstalledData {
 public:
  // False when the temporary folder cannot be made. `buildMedia` ends with a separator.
  bool Start(const std::string& prefix, const std::string& sourceMedia, const std::string& buildMedia) {
    mRoot = MakeTempFolder(prefix);
    if (mRoot.empty()) return false;
    mHome.Enter(mRoot, false);
    const std::filesystem::path bin = std::filesystem::path(buildMedia).parent_path().parent_path() / "bin";
    std::filesystem::create_directories(bin);
    mOldCwd = std::filesystem::current_path();
    std::filesystem::current_path(bin);
    fs_execdir.SetWString(BLWString(FSWideFromNative((bin.string() + "/").c_str()).c_str()));
    fs_basepath.SetWString(u"../data/");
    FSClearNameCache();
    FSCreateCoreDevices();
    mEngineFiles.SetDataDirectory(0, sourceMedia.c_str());
    mEngineFiles.SetDataDirectory(1, buildMedia.c_str());
    mPreviousFiles = eng::GetFileStreamManager();
    eng::SetFileStreamManager(&mEngineFiles);
    mStarted = true;
    return true;
  }

  void Stop() {
    if (!mStarted) return;
    mStarted = false;
    eng::SetFileStreamManager(mPreviousFiles);
    FSDestroyCoreDevices();
    FSClearNameCache();
    std::filesystem::current_path(mOldCwd);
    mHome.Restore();
    RemoveTree(mRoot);
  }

 private:
  bool mStarted = false;
  std::filesystem::path mRoot, mOldCwd;
  TempHome mHome;
  VVFileManager mEngineFiles;
  eng::FileStreamManager* mPreviousFiles = nullptr;
};

}  // namespace testsupport
