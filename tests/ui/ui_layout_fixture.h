// The GUI layout tests' set-up: the UI manager with the 2D layer on the build tree's media
// ("base:"), the test layouts as "base:layouts/", a fresh console per test, and a dialog and a
// page to load layout files into.
#pragma once

#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/filesystem.h"
#include "baselib/stringtable.h"
#include "engine/filestream.h"
#include "tests/ui/ui_tree_fixture.h"

#ifndef ZUN_UI_TEST_DIR
#define ZUN_UI_TEST_DIR ""
#endif
#ifndef ZUN_UI_BUILD_MEDIA
#define ZUN_UI_BUILD_MEDIA ""
#endif

class UILayoutTestDialog final : public UIDialog {
 public:
  bool LoadLayout() override { return false; }
};
class UILayoutTestPage final : public UIPage {
 public:
  bool LoadLayout() override { return false; }
};

// The UI manager with the 2D layer on the build tree's media ("base:"), the test layouts as
// "base:layouts/" and a fresh console per test.
class UILayoutFixture : public UITreeFixture {
 protected:
  void SetUp() override {
    UITreeFixture::SetUp();
    mCreatedDevices = BLFileSystem::GetDefaultDevice() == nullptr;
    FSCreateCoreDevices();
    mPreviousFiles = eng::GetFileStreamManager();
    eng::SetFileStreamManager(&mFiles);
    mMedia = BLWString(ZUN_UI_BUILD_MEDIA "/");
    mTests = BLWString(ZUN_UI_TEST_DIR "/");
    BLFileSystem::Mount(u"base:", mMedia.GetText());
    BLFileSystem::Mount(u"base:", mTests.GetText());
    ASSERT_NE(BitmapManager::Create(), nullptr);
    ASSERT_NE(TextManager::Create(), nullptr);
    dialog = new UILayoutTestDialog();
    page = new UILayoutTestPage();
    console.Clear();
  }
  void TearDown() override {
    UIDeleteElement(dialog);
    UIDeleteElement(page);
    ShutdownUI();
    BLStringTable::DestroyInstance();
    TextManager::Destroy();
    BitmapManager::Destroy();
    BLFileSystem::Unmount(u"base:", mTests.GetText());
    BLFileSystem::Unmount(u"base:", mMedia.GetText());
    eng::SetFileStreamManager(mPreviousFiles);
    if (mCreatedDevices) FSDestroyCoreDevices();
    UITreeFixture::TearDown();
  }

  bool LoadDialog(const std::string& file) { return dialog->LoadFromFile(("base:layouts/" + file).c_str()); }

  template <class T>
  T* Find(const char* id) {
    UIElement* element = dialog->FindElement(id);
    return element != nullptr ? dynamic_cast<T*>(element) : nullptr;
  }

  // The lines printed since the last Clear.
  std::vector<std::string> Printed() { return console.Lines(); }

  UILayoutTestDialog* dialog = nullptr;
  UILayoutTestPage* page = nullptr;

 private:
  VVFileManager mFiles;
  eng::FileStreamManager* mPreviousFiles = nullptr;
  BLWString mMedia, mTests;
  bool mCreatedDevices = false;
};

