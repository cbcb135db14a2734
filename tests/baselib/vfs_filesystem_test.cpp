// The file system: device URLs, the registry, mounts, search order, listings and messages.
#include <gtest/gtest.h>

#include "tests/baselib/vfs_test_support.h"

namespace {

namespace fs = std::filesystem;
using vfstest::ReadBytes;
using vfstest::WriteBytes;

// Runs every test here against a temporary tree that the base fixture lays out, with the language
// set and the core devices created before the test body starts. Tests put files on disk directly
// through WriteBytes and the folder helpers, then ask BLFileSystem for the same files by URL, so
// what is checked is the mapping between the two. Messages are checked through console_, which
// gathers text until it is cleared, so the order of checks within a test matters.
class VfsFileSystem : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    VfsFixture::SetUp();
    // Has to match the folder name in Lang(), and is set before CreateDevices() so that the
    // devices come up with this language in place.
    s_language.SetWString(u"deutsch");
    CreateDevices();
  }

  // The contents of a URL read with mounts, or "<none>".
  std::string Contents(const char16_t* url, bool tryMounts = true) {
    BLFile* file = BLFileSystem::Open(url, BLFM_READ, tryMounts);
    if (file == nullptr) return "<none>";
    std::string text(static_cast<size_t>(file->GetSize()), '\0');
    file->Read(text.data(), file->GetSize());
    BLFileSystem::Close(file);
    return text;
  }

  // Returns false both when the open fails and when the commit does. The URL is opened with the
  // default mount setting, which the tests of failing writes rely on.
  bool Write(const char16_t* url, const std::string& text) {
    BLFile* file = BLFileSystem::Open(url, BLFM_WRITE);
    if (file == nullptr) return false;
    file->WriteText(text.c_str());
    // The result has to be fetched before the delete, as the object cannot be asked afterwards.
    const bool ok = file->Commit();
    delete file;
    return ok;
  }

  fs::path Save() const { return fs::path(SaveFolder()); }
  fs::path Lang() const { return data_ / "lang" / "deutsch"; }
  fs::path Any() const { return data_ / "lang" / "any"; }
};

TEST_F(VfsFileSystem, UrlsNameTheirDevice) {
  FSDevice* local = BLFileSystem::GetDefaultDevice();
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->GetName(), u"local");
  EXPECT_EQ(BLFileSystem::DeviceFromFilename(u"plain/name.txt"), local);
  // A drive letter and an empty device name both go to the default device without a message. An
  // unknown longer name goes there too, but is reported.
  EXPECT_EQ(BLFileSystem::DeviceFromFilename(u"C:\\games\\x"), local);
  EXPECT_EQ(BLFileSystem::DeviceFromFilename(u":x"), local);
  EXPECT_EQ(BLFileSystem::DeviceFromFilename(u"base:x"), BLFileSystem::GetDevice(u"base"));
  EXPECT_EQ(BLFileSystem::DeviceFromFilename(u"SAVE:x"), BLFileSystem::GetDevice(u"save"));
  // Must stay ahead of the "nodev:x" lookup, which prints this very text.
  EXPECT_FALSE(console_.Printed("unknown device"));
  EXPECT_EQ(BLFileSystem::DeviceFromFilename(u"nodev:x"), local);
  EXPECT_TRUE(console_.Printed(
      "?BLFileSystem::DeviceFromFilename(\"nodev:x\"): unknown device name in URL"));
}

TEST_F(VfsFileSystem, TheDefaultDeviceGetsTheWholeUrl) {
  // An unknown device name and the default device's own name stay part of the path.
  WriteBytes(bin_ / "nodev:x.txt", "unknown device");
  // The colon is part of the name on disk, so this needs a file system that allows it. If the
  // device stripped its own "local:" prefix, it would look for "y.txt" and find nothing.
  WriteBytes(bin_ / "local:y.txt", "local itself");
  EXPECT_EQ(Contents(u"nodev:x.txt"), "unknown device");
  EXPECT_EQ(Contents(u"local:y.txt"), "local itself");
}

TEST_F(VfsFileSystem, RegistryRefusesDuplicatesWhateverTheirCase) {
  FSDevice* local = BLFileSystem::GetDefaultDevice();
  // The constructor registers the device itself: the refusal is printed without a call to
  // RegisterDevice here. The object still exists after the refusal and belongs to the test.
  auto* twin = new FSDeviceLocal();  // "local" again
  EXPECT_TRUE(console_.Printed("?BLFileSystem::RegisterDevice(\"local\"): device already registered"));
  delete twin;  // must not take the registered device's entry with it
  // Looked up after the twin is gone, and in another case, to show that the entry still leads to
  // the first device.
  EXPECT_EQ(BLFileSystem::GetDevice(u"LOCAL"), local);
  EXPECT_EQ(BLFileSystem::GetDefaultDevice(), local);
  EXPECT_FALSE(BLFileSystem::RegisterDevice(nullptr));
  EXPECT_TRUE(console_.Printed("?BLFileSystem::RegisterDevice(): attempt to register NULL device"));
}

TEST_F(VfsFileSystem, BaseSearchOrderIsSaveLangAnyDataMedia) {
  WriteBytes(Save() / "f.txt", "save");
  WriteBytes(Lang() / "f.txt", "lang");
  WriteBytes(Any() / "f.txt", "any");
  WriteBytes(data_ / "f.txt", "data");
  WriteBytes(media_ / "f.txt", "media");
  EXPECT_EQ(Contents(u"base:f.txt"), "save");
  // The save copy wins through "lang:" as well, not just through "base:".
  EXPECT_EQ(Contents(u"lang:f.txt"), "save");
  EXPECT_EQ(Contents(u"save:f.txt"), "save");
  // The two arrays are one step apart: removing the copy in order[i] uncovers next[i]. With i = 0
  // the save copy goes and "lang" is read; with i = 3 the data copy goes and "media" is read.
  // After the loop the media copy is the one left, which the checks below build on.
  const fs::path order[] = {Save(), Lang(), Any(), data_};
  const char* next[] = {"lang", "any", "data", "media"};
  for (int i = 0; i < 4; ++i) {
    fs::remove(order[i] / "f.txt");
    EXPECT_EQ(Contents(u"base:f.txt"), next[i]) << i;
  }
  EXPECT_EQ(Contents(u"base:f.txt", false), "<none>");  // media is a mount target
  fs::remove(media_ / "f.txt");
  EXPECT_EQ(Contents(u"base:f.txt"), "<none>");
}

TEST_F(VfsFileSystem, PlainPathsStartingWithBaseReachTheMedia) {
  WriteBytes(media_ / "gui" / "w.xml", "window");
  // There is no colon, so this is a path of the default device and not a "base:" URL. It is found
  // through a mount, as the same read without mounts fails.
  EXPECT_EQ(Contents(u"base/gui/w.xml"), "window");
  EXPECT_EQ(Contents(u"BASE\\gui\\W.XML"), "window");
  EXPECT_EQ(Contents(u"base/gui/w.xml", false), "<none>");
}

TEST_F(VfsFileSystem, CaseBlindNamesAndBackslashesResolve) {
  WriteBytes(media_ / "Audio" / "FX" / "Vehicles" / "siren.wav", "siren");
  EXPECT_EQ(Contents(u"base:audio/fx/vehicles/SIREN.wav"), "siren");
  EXPECT_EQ(Contents(u"base:Audio\\FX\\Vehicles\\siren.wav"), "siren");
  EXPECT_EQ(Contents(u"base:/audio/FX/vehicles/siren.wav"), "siren");  // leading '/' ignored
  EXPECT_TRUE(BLFileSystem::Exists(u"base:AUDIO/fx/VEHICLES/siren.WAV"));
}

TEST_F(VfsFileSystem, WritingBaseCreatesTheDataFileNeverTheMedia) {
  EXPECT_TRUE(Write(u"base:new.txt", "written"));
  // Reads of "base:" look in the save folder first, but a write lands in the data folder.
  EXPECT_EQ(ReadBytes(data_ / "new.txt"), "written");
  EXPECT_FALSE(fs::exists(media_ / "new.txt"));
}

// A write goes to the one place its URL names: when that fails (the data folder's sub-folder is
// missing, or the data folder is gone) no mount target receives the file in its place.
TEST_F(VfsFileSystem, WritesNeverFallThroughTheMounts) {
  struct Case {
    const char* name;
    const char16_t* url;
    bool removeDataFolder;
    fs::path media;  // where a fall-through would have put the file
  };
  // The folder has to exist in the media tree, or a write that fell through would fail there too
  // and the test would pass without proving anything.
  fs::create_directories(media_ / "sub");
  // The order counts: the first case needs the data folder present with "sub" missing from it, and
  // the second removes the whole folder for good.
  const Case cases[] = {
      {"a missing folder of the data tree", u"base:sub/new.txt", false, media_ / "sub" / "new.txt"},
      {"the data folder is gone", u"base:top.txt", true, media_ / "top.txt"},
  };
  WriteBytes(media_ / "sub" / "read.txt", "media");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removeDataFolder) fs::remove_all(data_);
    // The folder was removed behind the devices' back, so cached names could still describe the
    // old tree.
    FSClearNameCache();
    // Without this, the "Could not open" of the first case would satisfy the check in the second.
    console_.Clear();
    EXPECT_FALSE(Write(c.url, "lost"));
    EXPECT_FALSE(fs::exists(c.media));
    EXPECT_TRUE(console_.Printed("Could not open"));
    // A replacing write is held to the same rule.
    EXPECT_EQ(BLFileSystem::OpenForReplace(c.url), nullptr);
    EXPECT_FALSE(fs::exists(c.media));
    // Reading still finds the media folder's files through the mount.
    EXPECT_EQ(Contents(u"base:sub/read.txt"), "media");
  }
}

TEST_F(VfsFileSystem, MountsNeverChain) {
  // The target is relative to the program's folder, so "../extra/" is the "extra" folder beside
  // it, where the next line puts the file.
  ASSERT_TRUE(BLFileSystem::Mount(u"lang:", u"../extra/"));
  WriteBytes(root_ / "game" / "extra" / "g.txt", "extra");
  EXPECT_EQ(Contents(u"lang:g.txt"), "extra");
  EXPECT_EQ(Contents(u"base:g.txt"), "<none>");  // base reaches lang: without lang's mounts
  EXPECT_FALSE(BLFileSystem::Exists(u"base:g.txt"));
  EXPECT_TRUE(BLFileSystem::Exists(u"lang:g.txt"));
  // Both the mount point and the target are matched without regard to case. The second call
  // returns false because the pair has already been removed.
  EXPECT_TRUE(BLFileSystem::Unmount(u"LANG:", u"../EXTRA/"));
  EXPECT_FALSE(BLFileSystem::Unmount(u"lang:", u"../extra/"));
  EXPECT_EQ(Contents(u"lang:g.txt"), "<none>");
}

TEST_F(VfsFileSystem, MountPrefixesCompareWithoutCase) {
  ASSERT_TRUE(BLFileSystem::Mount(u"save:sounds/", u"../media/audio/"));
  WriteBytes(media_ / "audio" / "s.wav", "sound");
  // The matched prefix is replaced by the target: "save:SOUNDS/s.wav" loses "save:sounds/" and the
  // remaining "s.wav" is looked for as "../media/audio/s.wav". "save:music/" does not match the
  // prefix, so that mount does not apply.
  EXPECT_EQ(Contents(u"save:SOUNDS/s.wav"), "sound");
  EXPECT_EQ(Contents(u"save:music/s.wav"), "<none>");
}

TEST_F(VfsFileSystem, MissingFilesAreReportedUnlessSilenced) {
  // Silent because of the initial value of fs_nomissingmsg: once the list is replaced further
  // down, the same URL is reported.
  EXPECT_EQ(Contents(u"base:gone.v3s"), "<none>");
  EXPECT_FALSE(console_.Printed("Could not open"));
  EXPECT_EQ(Contents(u"base:gone\\file.txt"), "<none>");
  EXPECT_TRUE(console_.Printed("?BLFileSystem::Open(\"base:gone\\file.txt\",BLFM_READ): Could not open"));

  // Write misses are always reported.
  EXPECT_FALSE(Write(u"base:nofolder/gone.v3s", "x"));
  EXPECT_TRUE(console_.Printed("?BLFileSystem::Open(\"base:nofolder/gone.v3s\",BLFM_WRITE): Could not open"));
  EXPECT_TRUE(console_.Printed("?FSDeviceLocal: could not create file"));

  // Setting the variable replaces the whole list, so ".v3s" is no longer silenced. The value mixes
  // a quoted entry holding a space, a comma and a double space, and both ".dds" and ".xml" must
  // still be picked out of it.
  fs_nomissingmsg.SetWString(u"\"a b\",.dds  .xml");
  EXPECT_EQ(Contents(u"base:x.dds"), "<none>");
  EXPECT_EQ(Contents(u"base:y.xml"), "<none>");
  // The console is not cleared in this test, so these checks search for URLs that no earlier
  // message contains.
  EXPECT_FALSE(console_.Printed("base:x.dds"));
  EXPECT_FALSE(console_.Printed("base:y.xml"));
  EXPECT_EQ(Contents(u"base:gone.v3s"), "<none>");
  EXPECT_TRUE(console_.Printed("base:gone.v3s"));

  // Without mounts, or below debug level 1, nothing is printed.
  EXPECT_EQ(Contents(u"base:quiet1.txt", false), "<none>");
  // Comes last because it would also silence the misses checked above. This read does use mounts,
  // so the level alone keeps it quiet.
  s_debuglevel.SetInt(0);
  EXPECT_EQ(Contents(u"base:quiet2.txt"), "<none>");
  EXPECT_FALSE(console_.Printed("quiet"));
}

TEST_F(VfsFileSystem, ExistsAndDeleteTryTheMounts) {
  WriteBytes(media_ / "only.txt", "m");
  EXPECT_TRUE(BLFileSystem::Exists(u"base:only.txt"));
  EXPECT_FALSE(BLFileSystem::Exists(u"base:only.txt", false));
  // Fails because the file lies in the media folder, which is reached through a mount. It must
  // leave the file in place for the next call to delete.
  EXPECT_FALSE(BLFileSystem::Delete(u"base:only.txt", false));
  EXPECT_TRUE(BLFileSystem::Delete(u"base:only.txt"));
  EXPECT_FALSE(fs::exists(media_ / "only.txt"));
  EXPECT_FALSE(BLFileSystem::Delete(u"base:only.txt"));
  // Folders are not files.
  fs::create_directories(media_ / "folder");
  EXPECT_FALSE(BLFileSystem::Exists(u"../media/folder"));
  EXPECT_FALSE(BLFileSystem::Exists(u"base:folder"));
}

TEST_F(VfsFileSystem, ListingsWalkTheDeviceThenItsMounts) {
  WriteBytes(data_ / "maps" / "a.zqm", "");
  WriteBytes(media_ / "Maps" / "B.zqm", "");
  WriteBytes(media_ / "maps2" / "c.zqm", "");  // not listed: another folder
  WriteBytes(media_ / "Maps" / "notes.txt", "");
  fs::create_directories(media_ / "Maps" / "sub.zqm");
  std::vector<std::pair<std::u16string, bool>> entries;
  FSFind* find = BLFileSystem::FindFirst(u"base:MAPS/*.zqm");
  ASSERT_NE(find, nullptr);
  // FindFirst already holds the first entry, so the body runs before the first FindNext; a plain
  // while loop would lose "a.zqm".
  do {
    entries.emplace_back(find->GetName().GetText(), find->IsDirectory());
  } while (BLFileSystem::FindNext(find));
  // Asking again after the end is allowed and still gives false. The end of the listing does not
  // release the search, so FindClose is still needed.
  EXPECT_FALSE(BLFileSystem::FindNext(find));
  BLFileSystem::FindClose(find);
  // "MAPS" matches "maps" in the data folder and "Maps" in the media folder. The pattern applies
  // to folders too, so "sub.zqm" is listed with its directory flag set, while "notes.txt" is left
  // out.
  const std::vector<std::pair<std::u16string, bool>> expected = {
      {u"a.zqm", false}, {u"B.zqm", false}, {u"sub.zqm", true}};
  EXPECT_EQ(entries, expected);
  BLFileSystem::FindClose(nullptr);
}

// Folders whose names differ only in case are one folder of the data tree (generated textures
// land in "textures" beside the shipped "Textures"): a listing through either name holds the
// entries of both, a name in both once, and each listed name opens. The listing once held only
// the folder as written, so a walk of the tree (the data checksum) never saw the other's files.
TEST_F(VfsFileSystem, FoldersThatDifferInCaseListAsOne) {
  WriteBytes(media_ / "Textures" / "a.dds", "a");
  WriteBytes(media_ / "Textures" / "both.dds", "upper");
  WriteBytes(media_ / "textures" / "b.dds", "b");
  WriteBytes(media_ / "textures" / "both.dds", "lower");
  WriteBytes(media_ / "textures" / "Decals" / "c.tga", "c");
  struct Listing {
    const char16_t* pattern;
    std::vector<std::pair<std::u16string, bool>> entries;
  };
  const Listing listings[] = {
      {u"base:Textures/*.*",
       {{u"a.dds", false}, {u"b.dds", false}, {u"both.dds", false}, {u"Decals", true}}},
      {u"base:TEXTURES/*.dds", {{u"a.dds", false}, {u"b.dds", false}, {u"both.dds", false}}},
      {u"base:Textures/decals/*.*", {{u"c.tga", false}}},
  };
  for (const Listing& listing : listings) {
    std::vector<std::pair<std::u16string, bool>> entries;
    FSFind* find = BLFileSystem::FindFirst(listing.pattern);
    ASSERT_NE(find, nullptr) << BLWString(listing.pattern).ToNarrow().GetText();
    do {
      // A "*.*" pattern can match the entries for the folder itself and its parent, which are not
      // part of the expected lists.
      if (find->GetName() != u"." && find->GetName() != u"..")
        entries.emplace_back(find->GetName().GetText(), find->IsDirectory());
    } while (BLFileSystem::FindNext(find));
    BLFileSystem::FindClose(find);
    EXPECT_EQ(entries, listing.entries) << BLWString(listing.pattern).ToNarrow().GetText();
  }
  EXPECT_EQ(Contents(u"base:Textures/a.dds"), "a");
  EXPECT_EQ(Contents(u"base:Textures/b.dds"), "b");
  EXPECT_EQ(Contents(u"base:Textures/Decals/c.tga"), "c");
}

TEST_F(VfsFileSystem, ListingsStartAtTheFirstMountThatHasEntries) {
  WriteBytes(media_ / "only" / "x.txt", "");
  WriteBytes(Lang() / "only" / "y.txt", "");
  std::vector<std::u16string> names;
  FSFind* find = BLFileSystem::FindFirst(u"base:only/*.txt");
  ASSERT_NE(find, nullptr);
  do {
    names.emplace_back(find->GetName().GetText());
  } while (BLFileSystem::FindNext(find));
  BLFileSystem::FindClose(find);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"x.txt", u"y.txt"}));
  // With no match the result is null and not an empty search, so callers must check it before
  // entering a do-while loop.
  EXPECT_EQ(BLFileSystem::FindFirst(u"base:only/*.txt", false), nullptr);
  EXPECT_EQ(BLFileSystem::FindFirst(u"base:nothing/*"), nullptr);

  // "*" lists "." and ".." too; callers skip them.
  find = BLFileSystem::FindFirst(u"../media/only/*", false);
  ASSERT_NE(find, nullptr);
  names.clear();
  do {
    names.emplace_back(find->GetName().GetText());
  } while (BLFileSystem::FindNext(find));
  BLFileSystem::FindClose(find);
  EXPECT_EQ(names, (std::vector<std::u16string>{u".", u"..", u"x.txt"}));
}

TEST_F(VfsFileSystem, TransformFilenameGivesThePhysicalName) {
  WriteBytes(data_ / "Maps" / "a.zqm", "");
  const BLWString name = BLFileSystem::TransformFilename(u"base:maps/A.zqm");
  // The folder and file names take their case from the disk, but the "/../" is kept and not folded
  // away.
  EXPECT_EQ(FSNativeFromWide(name), bin_.string() + "/../data/Maps/a.zqm");
  EXPECT_TRUE(BLFileSystem::TransformFilename(u"base:maps/none.zqm").IsEmpty());
  // An unknown device gives an empty name here, whereas Open falls back to the default device and
  // uses the whole URL as a path.
  EXPECT_TRUE(BLFileSystem::TransformFilename(u"nodev:x").IsEmpty());
  EXPECT_TRUE(console_.Printed(
      "?BLFileSystem::TransformFilename(\"nodev:x\"): unknown device name in URL"));
}

TEST_F(VfsFileSystem, FoldersAndCopies) {
  EXPECT_TRUE(BLFileSystem::CreateDirectory(u"save:slots"));
  EXPECT_TRUE(fs::is_directory(Save() / "slots"));
  EXPECT_FALSE(BLFileSystem::CreateDirectory(u"save:slots"));  // exists already
  // Creating a folder does not fall back to the default device for an unknown name either.
  EXPECT_FALSE(BLFileSystem::CreateDirectory(u"nodev:slots"));
  EXPECT_TRUE(Write(u"save:slots/a.sav", "game"));
  EXPECT_TRUE(BLFileSystem::Copy(u"save:slots/a.sav", u"save:slots/b.sav"));
  EXPECT_EQ(ReadBytes(Save() / "slots" / "b.sav"), "game");
  EXPECT_TRUE(Write(u"save:slots/a.sav", "game 2"));
  EXPECT_TRUE(BLFileSystem::Copy(u"save:slots/a.sav", u"save:slots/b.sav"));  // replaces
  EXPECT_EQ(ReadBytes(Save() / "slots" / "b.sav"), "game 2");
  // The destination's device part is not looked at: the source's device copies.
  EXPECT_TRUE(BLFileSystem::Copy(u"save:slots/a.sav", u"whatever:c.sav"));
  EXPECT_EQ(ReadBytes(Save() / "c.sav"), "game 2");
  EXPECT_FALSE(BLFileSystem::Copy(u"save:slots/none.sav", u"save:c.sav"));
  EXPECT_FALSE(BLFileSystem::RemoveDirectory(u"save:slots"));  // not empty
  EXPECT_TRUE(BLFileSystem::Delete(u"save:slots/a.sav"));
  EXPECT_TRUE(BLFileSystem::Delete(u"save:slots/b.sav"));
  // Succeeds only now that both files are deleted, and finds "slots" although the case differs.
  EXPECT_TRUE(BLFileSystem::RemoveDirectory(u"save:SLOTS"));
  EXPECT_FALSE(fs::exists(Save() / "slots"));
  // Plain paths go to the default device as they are.
  EXPECT_TRUE(BLFileSystem::CreateDirectory(u"made"));
  EXPECT_TRUE(fs::is_directory(bin_ / "made"));
}

TEST_F(VfsFileSystem, NativePaths) {
  // Nothing in this test creates "quick.ksv": a native path is given for a missing file too, where
  // TransformFilename returns an empty name.
  EXPECT_EQ(FSNativeFromWide(BLFileSystem::GetNativePath(u"save:quick.ksv")),
            SaveFolder() + "/quick.ksv");
  WriteBytes(media_ / "Gui" / "w.xml", "");
  // A path of the default device stays relative, with its separators turned and its case taken
  // from the disk. A "base:" URL gives a path that starts at the program's folder.
  EXPECT_EQ(FSNativeFromWide(BLFileSystem::GetNativePath(u"..\\media\\gui\\W.xml")),
            "../media/Gui/w.xml");
  WriteBytes(data_ / "d.txt", "");
  EXPECT_EQ(FSNativeFromWide(BLFileSystem::GetNativePath(u"base:d.txt")),
            bin_.string() + "/../data/d.txt");
}

}  // namespace
