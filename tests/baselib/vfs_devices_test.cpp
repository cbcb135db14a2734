// The disk and system devices: save folder, pictures folder, language folder and the writes of
// the save device.
#include <gtest/gtest.h>

#include "tests/baselib/vfs_test_support.h"

namespace {

namespace fs = std::filesystem;
using vfstest::ReadBytes;
using vfstest::U16;
using vfstest::WriteBytes;

class VfsDevices : public vfstest::VfsFixture {
 protected:
  std::string Cvar(const BLCVar& var) { return FSNativeFromWide(var.GetWString()); }
};

TEST_F(VfsDevices, TheSaveFolderIsCreatedBelowTheDataHome) {
  ASSERT_FALSE(fs::exists(root_ / "xdg"));
  CreateDevices();
  EXPECT_EQ(Cvar(fs_savepath), SaveFolder() + "/");
  EXPECT_TRUE(fs::is_directory(SaveFolder()));
  BLWString folder;
  ASSERT_TRUE(GetSaveFolder(folder));
  EXPECT_EQ(FSNativeFromWide(folder), (root_ / "xdg" / "zun").string() + "/Lunavale/Torvek Kalen/");
  EXPECT_EQ(Cvar(fs_screenshotpath), (root_ / "home" / "Pictures").string());
}

TEST_F(VfsDevices, TheDataHomeDefaultsToTheHomeFolder) {
  unsetenv("XDG_DATA_HOME");
  fs_savesubfolder.SetWString(u"Sub\\Folder");  // backslashes and no trailing separator
  CreateDevices();
  const std::string expected = (root_ / "home" / ".local" / "share" / "zun" / "Sub" / "Folder").string();
  EXPECT_EQ(Cvar(fs_savepath), expected + "/");
  EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(VfsDevices, WithoutAUsableSaveFolderTheInstallationFolderServes) {
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  CreateDevices();
  const std::string savePath = Cvar(fs_savepath);
  EXPECT_EQ(savePath, bin_.string() + "/../save/");
  EXPECT_TRUE(fs::is_directory(root_ / "game" / "save"));
  EXPECT_TRUE(Cvar(fs_screenshotpath).empty());
  BLWString folder;
  EXPECT_FALSE(GetSaveFolder(folder));
  // Saves land there, never below the root of the file system.
  BLFile* file = BLFileSystem::Open(u"save:quick.ksv", BLFM_WRITE);
  ASSERT_NE(file, nullptr);
  BLFileSystem::Close(file);
  EXPECT_TRUE(fs::exists(root_ / "game" / "save" / "quick.ksv"));
}

TEST_F(VfsDevices, AnUnwritableDataHomeFallsBackToo) {
  WriteBytes(root_ / "xdg", "a file where a folder should be");
  CreateDevices();
  EXPECT_EQ(Cvar(fs_savepath), bin_.string() + "/../save/");
}

TEST_F(VfsDevices, ThePicturesFolderFollowsTheUserDirectories) {
  WriteBytes(root_ / "home" / ".config" / "user-dirs.dirs",
             "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  BLWString folder;
  ASSERT_TRUE(FSGetPicturesFolder(folder));
  EXPECT_EQ(FSNativeFromWide(folder), (root_ / "home" / "Bilder").string());
  setenv("XDG_CONFIG_HOME", (root_ / "elsewhere").c_str(), 1);
  ASSERT_TRUE(FSGetPicturesFolder(folder));
  EXPECT_EQ(FSNativeFromWide(folder), (root_ / "home" / "Pictures").string());
  setenv("XDG_PICTURES_DIR", (root_ / "shots").c_str(), 1);
  CreateDevices();
  EXPECT_EQ(Cvar(fs_screenshotpath), (root_ / "shots").string());
}

TEST_F(VfsDevices, SaveWritesCreateTheirFolders) {
  CreateDevices();
  BLFile* file = BLFileSystem::Open(u"save:profiles/Anna/progress.dat", BLFM_WRITE);
  ASSERT_NE(file, nullptr);
  file->WriteText("medals");
  EXPECT_TRUE(file->Commit());
  delete file;
  EXPECT_EQ(ReadBytes(fs::path(SaveFolder()) / "profiles" / "Anna" / "progress.dat"), "medals");
  // Replacing writes the same way.
  file = BLFileSystem::OpenForReplace(u"save:\\profiles\\Bert\\progress.dat");
  ASSERT_NE(file, nullptr);
  file->WriteText("more");
  EXPECT_TRUE(file->Commit());
  delete file;
  EXPECT_EQ(ReadBytes(fs::path(SaveFolder()) / "profiles" / "Bert" / "progress.dat"), "more");
}

TEST_F(VfsDevices, TheLanguageIsTheFirstFolderOfTheLanguagePacks) {
  fs::create_directories(data_ / "lang" / ".svn");
  fs::create_directories(data_ / "lang" / "english");
  fs::create_directories(data_ / "lang" / "deutsch");
  WriteBytes(data_ / "lang" / "aaa.txt", "");  // files do not count
  CreateDevices();
  EXPECT_EQ(Cvar(s_language), "deutsch");
}

TEST_F(VfsDevices, AChosenLanguageStays) {
  fs::create_directories(data_ / "lang" / "deutsch");
  s_language.SetWString(u"english");
  CreateDevices();
  EXPECT_EQ(Cvar(s_language), "english");
}

TEST_F(VfsDevices, TheSaveFolderOverridesTheDataTreeOnEveryDevice) {
  s_language.SetWString(u"deutsch");
  CreateDevices();
  WriteBytes(fs::path(SaveFolder()) / "strings.xml", "from save");
  WriteBytes(data_ / "lang" / "deutsch" / "strings.xml", "from lang");
  WriteBytes(data_ / "strings.xml", "from data");
  for (const char16_t* url : {u"base:strings.xml", u"lang:strings.xml", u"save:strings.xml"}) {
    BLFile* file = BLFileSystem::Open(url, BLFM_READ);
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    file->Read(buffer, 15);
    EXPECT_STREQ(buffer, "from save");
    BLFileSystem::Close(file);
  }
}

TEST_F(VfsDevices, TheCDRootIsNeverFound) {
  CreateDevices();
  BLFileSystem* system = BLFileSystem::GetInstance();
  EXPECT_FALSE(system->FindCDRoot(u"/maps/x.zqm"));
  EXPECT_TRUE(system->GetCDRoot().IsEmpty());
  EXPECT_EQ(BLFileSystem::Peek(), system);
  BLFileSystem::DestroyInstance();
  EXPECT_EQ(BLFileSystem::Peek(), nullptr);
}

TEST_F(VfsDevices, DevicesWithoutBackingAnswerNothing) {
  // "lang" and "save" made before any "local" exists have no backing device.
  FSDeviceLang lang;
  FSDeviceSave save;
  uint32_t flags = 0;
  BLFile file(&lang, BLFM_READ);
  EXPECT_FALSE(lang.Exists(u"x"));
  EXPECT_FALSE(lang.Open(&file, u"x", BLFM_READ, flags));
  EXPECT_EQ(lang.FindFirst(u"*"), nullptr);
  EXPECT_EQ(lang.GetNativePath(u"x"), nullptr);
  EXPECT_FALSE(save.Exists(u"x"));
  EXPECT_EQ(save.Read(&file, nullptr, 0), 0);
  EXPECT_EQ(save.MapFile(&file), nullptr);
}

// What a read open of a base path learns about where the file is missing serves that one open
// alone: a file written straight to disk afterwards (not through the file system) is found by
// the next open, in every place a base path is looked for, and a device call in between drops
// what a flag query learnt.
TEST_F(VfsDevices, ABaseFileWrittenAfterAMissIsFoundAtOnce) {
  s_language.SetWString(u"any");  // the language folder and the shared one are the same folder
  fs::create_directories(data_ / "lang" / "any");
  CreateDevices();
  const struct {
    const char* name;
    fs::path folder;
  } places[] = {
      {"save.txt", fs::path(SaveFolder())},
      {"lang.txt", data_ / "lang" / "any"},
      {"data.txt", data_},
      {"media.txt", media_},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    const std::u16string url = U16(std::string("base:") + place.name);
    EXPECT_EQ(BLFileSystem::Open(url.c_str(), BLFM_READ), nullptr);
    WriteBytes(place.folder / place.name, place.name);
    BLFile* file = BLFileSystem::Open(url.c_str(), BLFM_READ);
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    file->Read(buffer, 15);
    EXPECT_STREQ(buffer, place.name);
    BLFileSystem::Close(file);
  }

  FSDevice* base = BLFileSystem::GetDevice(u"base");
  ASSERT_NE(base, nullptr);
  uint32_t flags = 0;
  // A flag query's miss, another call of the device, then the file appears: the open finds it.
  EXPECT_EQ(base->AdjustFlags(u"late.txt", BLFM_READ, 0), 0u);
  EXPECT_FALSE(base->Exists(u"other.txt"));
  WriteBytes(data_ / "late.txt", "late");
  BLFile late(base, BLFM_READ);
  EXPECT_TRUE(base->Open(&late, u"late.txt", BLFM_READ, flags));
  base->CloseHandle(&late);
  // A miss of one name says nothing about another.
  EXPECT_EQ(base->AdjustFlags(u"one.txt", BLFM_READ, 0), 0u);
  WriteBytes(data_ / "two.txt", "two");
  BLFile two(base, BLFM_READ);
  EXPECT_TRUE(base->Open(&two, u"two.txt", BLFM_READ, flags));
  base->CloseHandle(&two);
}

}  // namespace
