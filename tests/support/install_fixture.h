// A fake installation in a temporary folder for tests that start the core services or the data
// devices, with the user's home and data folders pointed into it (no test touches the real
// ones):
//
//   root/game/bin     the executable's folder and the current folder
//   root/game/data    fs_basepath ("../data/")
//   root/game/media   the base data ("../media/")
//   root/game/mods    the modifications ("../mods/")
//   root/home, root/xdg   HOME and XDG_DATA_HOME
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/modmanager.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace testsupport {

// The fake installation, the environment pointed into it, the current folder in its bin folder
// and the file-system variables at their defaults. Core devices are left to the tests.
class InstallFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder("zun-core");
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
    RemoveTree(root_);
    FSClearNameCache();
  }

  // The save folder the fixture's environment gives.
  fs::path SaveFolder() const { return root_ / "xdg" / "zun" / "Lunavale" / "Torvek Kalen"; }

  // The bundled prototypes (from the build tree's media) with the tables they read, the terrain
  // classes and the fire materials (from the repository's "Tables/", installed as "Specs/").
  void InstallBundledPrototypes(const fs::path& sourceMedia, const fs::path& buildMedia) {
    fs::create_directories(media_ / "Specs");
    for (const char* table : {"terrain.xml", "materials.xml"})
      fs::copy_file(sourceMedia / "Tables" / table, media_ / "Specs" / table);
    fs::copy(buildMedia / "Prototypes", media_ / "Prototypes", fs::copy_options::recursive);
  }

  fs::path root_, game_, bin_, data_, media_, mods_, oldCwd_;
  TempHome home_;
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

// Runs "switchmod <folder>" over a freshly scanned mod manager with only these reload hooks
// installed, then removes both; answers what the command answered.
inline bool SwitchModWith(const BLModReloadHooks& hooks, const char* folder) {
  BLModManager::SetReloadHooks(hooks);
  BLModManager::CreateInstance()->ScanMods();
  const bool switched = BLCommandRegistry::GetInstance()->Execute(BLString::FromFormat("switchmod %s", folder));
  BLModManager::DestroyInstance();
  BLModManager::SetReloadHooks(BLModReloadHooks());
  return switched;
}

}  // namespace testsupport
