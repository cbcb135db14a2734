// The GUI tests' set-up with pictures: UITreeFixture, the engine's file reader on the core
// devices, the bitmap manager, and a folder of the test's own mounted as "base:" in which
// Picture writes flat white DDS pictures. Other folders can be mounted as "base:" too.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bitmap_manager.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/filesystem.h"
#include "engine/filestream.h"
#include "engine/image_dds.h"
#include "engine/render/image.h"
#include "tests/ui/ui_tree_fixture.h"

class UIMediaFixture : public UITreeFixture {
 protected:
  void SetUp() override {
    UITreeFixture::SetUp();
    mCreatedDevices = BLFileSystem::GetDefaultDevice() == nullptr;
    FSCreateCoreDevices();
    mPreviousFiles = eng::GetFileStreamManager();
    eng::SetFileStreamManager(&mFiles);
    mFolder = std::filesystem::temp_directory_path() /
              ("zun_uimedia_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(mFolder);
    Mount((mFolder.string() + "/").c_str());
    ASSERT_NE(BitmapManager::Create(), nullptr);
  }
  void TearDown() override {
    ShutdownUI();
    BitmapManager::Destroy();
    for (auto it = mMounted.rbegin(); it != mMounted.rend(); ++it) BLFileSystem::Unmount(u"base:", it->GetText());
    mMounted.clear();
    eng::SetFileStreamManager(mPreviousFiles);
    if (mCreatedDevices) FSDestroyCoreDevices();
    std::filesystem::remove_all(mFolder);
    UITreeFixture::TearDown();
  }

  // A folder (ending in '/') as "base:".
  void Mount(const char* folder) {
    mMounted.emplace_back(BLWString(folder));
    BLFileSystem::Mount(u"base:", mMounted.back().GetText());
  }
  // A flat white DDS picture "base:NAME.dds" in the test's folder.
  void Picture(const std::string& name, int width, int height) {
    const std::filesystem::path path = mFolder / (name + ".dds");
    std::filesystem::create_directories(path.parent_path());
    const std::vector<std::uint8_t> bytes = eng::EncodeDds(eng::Image(width, height, eng::Color{255, 255, 255, 255}));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void RemovePicture(const std::string& name) { std::filesystem::remove(mFolder / (name + ".dds")); }

 private:
  VVFileManager mFiles;
  eng::FileStreamManager* mPreviousFiles = nullptr;
  std::filesystem::path mFolder;
  std::vector<BLWString> mMounted;
  bool mCreatedDevices = false;
};
