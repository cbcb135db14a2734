// Shared pieces of the file-system tests: a temporary folder tree, a console that keeps its
// lines, and a fixture that builds the core devices over a fake installation in that tree with
// the home and data folders pointed into it, so no test touches the real home folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace vfstest {

namespace fs = std::filesystem;

using testsupport::ReadBytes;
using testsupport::RecordingConsole;
using testsupport::U16;
using testsupport::WriteBytes;

// The installation in a temporary folder:
//   root/game/bin       the executable's folder and the current folder
//   root/game/data      fs_basepath ("../data/"), with lang/<language>/ below it
//   root/game/media     the base data ("../media/")
//   root/home, root/xdg the user's home and $XDG_DATA_HOME
class VfsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testsupport::MakeTempFolder("zun-vfs");
    ASSERT_FALSE(root_.empty());
    bin_ = root_ / "game" / "bin";
    data_ = root_ / "game" / "data";
    media_ = root_ / "game" / "media";
    fs::create_directories(bin_);
    fs::create_directories(data_);
    fs::create_directories(media_);
    oldCwd_ = fs::current_path();
    fs::current_path(bin_);
    home_.Enter(root_, true);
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
    FSSetCaseExactRoot("");
    BLSetConsole(oldConsole_);
    fs::current_path(oldCwd_);
    home_.Restore();
    testsupport::RemoveTree(root_);
    FSClearNameCache();
  }

  void CreateDevices() { FSCreateCoreDevices(); }

  std::string SaveFolder() const { return (root_ / "xdg" / "zun" / "Lunavale" / "Torvek Kalen").string(); }

  fs::path root_, bin_, data_, media_, oldCwd_;
  testsupport::TempHome home_;
  RecordingConsole console_;
  BLConsole* oldConsole_ = nullptr;
};

}  // namespace vfstest
