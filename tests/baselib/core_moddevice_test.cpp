// The "mod" device: reading through the active modification and the data tree, writing into the
// modification, merged listings and the check of the modification's folder name.
#include <algorithm>

#include "core_test_support.h"

namespace coretest {
namespace {

class ModDeviceTest : public ModDeviceFixture {
 protected:
  fs::path ModFolder(const std::string& name = "testmod") const { return mods_ / name; }
};

TEST_F(ModDeviceTest, ReadsTheModificationsCopyUntilItIsDeleted) {
  WriteBytes(data_ / "Specs" / "units.xml", "tree");
  WriteBytes(ModFolder() / "Specs" / "units.xml", "mod");
  EXPECT_EQ(ReadUrl(u"mod:Specs/units.xml"), "tree");  // no modification active yet

  zq_mod.SetWString(u"testmod");
  EXPECT_TRUE(BLFileSystem::Exists(u"mod:Specs/units.xml"));
  EXPECT_EQ(ReadUrl(u"mod:Specs/units.xml"), "mod");
  EXPECT_EQ(ReadUrl(u"mod:/Specs\\UNITS.xml"), "mod");  // leading separator, '\', case

  EXPECT_TRUE(BLFileSystem::Delete(u"mod:Specs/units.xml", false));
  EXPECT_FALSE(fs::exists(ModFolder() / "Specs" / "units.xml"));
  EXPECT_EQ(ReadUrl(u"mod:Specs/units.xml"), "tree");
  // Only the modification's files can be deleted through "mod:".
  EXPECT_FALSE(BLFileSystem::Delete(u"mod:Specs/units.xml", false));
  EXPECT_TRUE(fs::exists(data_ / "Specs" / "units.xml"));
}

TEST_F(ModDeviceTest, DataTreeIsTheDataFolderThenTheMediaFolder) {
  WriteBytes(media_ / "Specs" / "only_media.xml", "media");
  WriteBytes(media_ / "Specs" / "both.xml", "media");
  WriteBytes(data_ / "Specs" / "both.xml", "data");
  for (const char16_t* active : {u"", u"testmod"}) {
    zq_mod.SetWString(active);
    SCOPED_TRACE(Utf8(active));
    EXPECT_TRUE(BLFileSystem::Exists(u"mod:Specs/only_media.xml", false));
    EXPECT_EQ(ReadUrl(u"mod:Specs/only_media.xml"), "media");
    EXPECT_EQ(ReadUrl(u"mod:Specs/both.xml"), "data");
    EXPECT_FALSE(BLFileSystem::Exists(u"mod:Specs/missing.xml", false));
    EXPECT_EQ(ReadUrl(u"mod:Specs/missing.xml"), std::nullopt);
  }
}

TEST_F(ModDeviceTest, WritingCreatesTheFoldersBelowTheModRoot) {
  fs::create_directories(ModFolder());
  zq_mod.SetWString(u"testmod");
  ASSERT_TRUE(WriteUrl(u"mod:Maps/custom/town.zqm", "map"));
  EXPECT_EQ(ReadBytes(ModFolder() / "Maps" / "custom" / "town.zqm"), "map");
  EXPECT_EQ(ReadUrl(u"mod:Maps/custom/town.zqm"), "map");
  // A leading separator only moves the start.
  ASSERT_TRUE(WriteUrl(u"mod:/Prototypes/cars/van.zqp", "van"));
  EXPECT_EQ(ReadBytes(ModFolder() / "Prototypes" / "cars" / "van.zqp"), "van");
  EXPECT_FALSE(fs::exists(data_ / "Maps"));
}

TEST_F(ModDeviceTest, WritingWithoutAModificationGoesBelowTheDataTree) {
  fs::create_directories(data_ / "Maps");
  ASSERT_TRUE(WriteUrl(u"mod:Maps/town.zqm", "tree"));
  EXPECT_EQ(ReadBytes(data_ / "Maps" / "town.zqm"), "tree");
  // The data tree's folders must exist.
  EXPECT_FALSE(WriteUrl(u"mod:Missing/town.zqm", "x"));
}

// An active modification's writes go into its folder or fail: never into the data tree, whose
// files stay as they were.
TEST_F(ModDeviceTest, AModificationsWritesNeverFallThroughIntoTheDataTree) {
  struct Case {
    const char* name;
    const char16_t* mod;
    void (*prepare)(const fs::path& modFolder);
    const char* message;
  };
  const Case cases[] = {
      {"its folder is missing", u"notinstalled", [](const fs::path&) {},
       "?FSDeviceMod: cannot write \"Maps/town.zqm\": the folder of modification \"notinstalled\" is missing"},
      {"a file stands where a folder of the path should be", u"testmod",
       [](const fs::path& modFolder) { WriteBytes(modFolder / "Maps", "not a folder"); },
       "?FSDeviceMod: cannot write \"Maps/town.zqm\" in modification \"testmod\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(data_ / "Maps" / "town.zqm", "tree");
    c.prepare(ModFolder(Utf8(c.mod)));
    zq_mod.SetWString(c.mod);
    console_.Clear();
    EXPECT_FALSE(WriteUrl(u"mod:Maps/town.zqm", "mod"));
    EXPECT_EQ(ReadBytes(data_ / "Maps" / "town.zqm"), "tree");
    EXPECT_FALSE(fs::exists(media_ / "Maps" / "town.zqm"));
    EXPECT_TRUE(console_.Printed(c.message));
    zq_mod.SetWString(u"");
  }
  EXPECT_FALSE(fs::exists(ModFolder("notinstalled")));
}

TEST_F(ModDeviceTest, ListingMergesModificationAndDataTreeWithoutDuplicates) {
  WriteBytes(data_ / "Maps" / "alpha.zqm", "");
  WriteBytes(data_ / "Maps" / "Beta.zqm", "");
  WriteBytes(media_ / "Maps" / "beta.ZQM", "");  // the same map once more, in the media folder
  WriteBytes(media_ / "Maps" / "gamma.zqm", "");
  fs::create_directories(media_ / "Maps" / "town.zqm");  // a folder: another kind of entry
  WriteBytes(ModFolder() / "Maps" / "BETA.zqm", "mod");
  WriteBytes(ModFolder() / "Maps" / "mine.zqm", "mod");
  WriteBytes(ModFolder() / "Maps" / "town.zqm", "mod");

  zq_mod.SetWString(u"testmod");
  const std::vector<std::string> merged = List(u"mod:Maps/*.zqm");
  EXPECT_EQ(merged, (std::vector<std::string>{"BETA.zqm", "mine.zqm", "town.zqm", "alpha.zqm",
                                              "gamma.zqm", "town.zqm/"}));
  // The modification's copy is the one read.
  EXPECT_EQ(ReadUrl(u"mod:Maps/beta.zqm"), "mod");

  // "." and ".." appear once although every listed folder reports them.
  const std::vector<std::string> all = List(u"mod:Maps/*.*");
  EXPECT_EQ(std::count(all.begin(), all.end(), "./"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "../"), 1);
  std::vector<std::string> sorted = all;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(ModDeviceTest, ListingWithoutAModificationIsTheDataTreesListing) {
  WriteBytes(data_ / "Specs" / "a.xml", "");
  WriteBytes(media_ / "Specs" / "b.xml", "");
  WriteBytes(media_ / "Specs" / "A.XML", "");
  WriteBytes(ModFolder() / "Specs" / "c.xml", "");  // not active: not listed
  EXPECT_EQ(List(u"mod:Specs/*.xml"), (std::vector<std::string>{"a.xml", "b.xml"}));
  EXPECT_EQ(List(u"mod:Specs/*.txt"), std::vector<std::string>{});
  // The language pack stays out of the listing.
  WriteBytes(data_ / "lang" / "english" / "Specs" / "lang.xml", "");
  EXPECT_EQ(List(u"mod:Specs/*.xml"), (std::vector<std::string>{"a.xml", "b.xml"}));
  EXPECT_EQ(ReadUrl(u"mod:Specs/lang.xml"), "");  // but is read
}

TEST_F(ModDeviceTest, FolderNamesThatLeaveTheModsFolderAreRefused) {
  struct Case {
    const char16_t* name;
    bool valid;
  };
  const Case cases[] = {
      {u"testmod", true}, {u"My Mod 2", true}, {u".hidden", true},
      {u"", false},       {u".", false},       {u"..", false},
      {u"a/b", false},    {u"..\\..\\etc", false}, {u"a\\b", false},
      {u"c:evil", false}, {u"/abs", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FSIsModFolderName(c.name), c.valid) << Utf8(c.name);

  // A modification variable naming such a folder counts as no modification: nothing is read or
  // written outside the mods folder.
  WriteBytes(game_ / "secret.txt", "outside");
  WriteBytes(data_ / "secret.txt", "tree");
  fs::create_directories(data_ / "x");
  for (const char16_t* name : {u"..", u"../..", u"..\\bin", u"c:"}) {
    zq_mod.SetWString(name);
    SCOPED_TRACE(Utf8(name));
    EXPECT_FALSE(FSDeviceMod::IsActive());
    EXPECT_EQ(ReadUrl(u"mod:secret.txt"), "tree");
    ASSERT_TRUE(WriteUrl(u"mod:x/new.txt", "new"));
    EXPECT_EQ(ReadBytes(data_ / "x" / "new.txt"), "new");
  }
  EXPECT_FALSE(fs::exists(game_ / "x"));
  EXPECT_FALSE(fs::exists(mods_ / "x"));
}

TEST_F(ModDeviceTest, NativePathIsTheFileTheDeviceReads) {
  WriteBytes(data_ / "Specs" / "a.xml", "");
  WriteBytes(media_ / "Specs" / "b.xml", "");
  WriteBytes(ModFolder() / "Specs" / "a.xml", "");
  auto native = [](const char16_t* url) {
    const std::string path = Utf8(BLFileSystem::GetNativePath(url));
    EXPECT_EQ(path.front(), '/') << path;
    return fs::weakly_canonical(path);
  };
  EXPECT_EQ(native(u"mod:Specs/a.xml"), fs::weakly_canonical(data_ / "Specs" / "a.xml"));
  EXPECT_EQ(native(u"mod:Specs/b.xml"), fs::weakly_canonical(media_ / "Specs" / "b.xml"));
  zq_mod.SetWString(u"testmod");
  EXPECT_EQ(native(u"mod:Specs/a.xml"), fs::weakly_canonical(ModFolder() / "Specs" / "a.xml"));
  EXPECT_EQ(native(u"mod:Specs/b.xml"), fs::weakly_canonical(media_ / "Specs" / "b.xml"));
}

TEST_F(ModDeviceTest, FoldersAndFlagsFollowTheActiveModification) {
  fs::create_directories(ModFolder());
  zq_mod.SetWString(u"testmod");
  EXPECT_TRUE(BLFileSystem::CreateDirectory(u"mod:Textures"));
  EXPECT_TRUE(fs::is_directory(ModFolder() / "Textures"));
  EXPECT_TRUE(BLFileSystem::RemoveDirectory(u"mod:Textures"));
  EXPECT_FALSE(fs::exists(ModFolder() / "Textures"));
  EXPECT_EQ(BLFileSystem::TransformFilename(u"mod:Textures"), BLWString());

  // A compressed file of the modification is read through its header.
  BLFile* file = BLFileSystem::Open(u"mod:Specs/packed.xml", BLFM_WRITE, true, BLFF_COMPRESSED);
  ASSERT_NE(file, nullptr);
  file->Write("packed data", 11);
  BLFileSystem::Close(file);
  EXPECT_TRUE(fs::exists(ModFolder() / "Specs" / "packed.xml"));
  EXPECT_EQ(ReadUrl(u"mod:Specs/packed.xml"), "packed data");

  zq_mod.SetWString(u"");
  EXPECT_TRUE(BLFileSystem::CreateDirectory(u"mod:Textures"));
  EXPECT_TRUE(fs::is_directory(data_ / "Textures"));
}

// A read's flags (the device's answer before the open) are those of the file the open then
// reads: the modification's own copy, plain or compressed, over the data tree's, and the data
// tree's where the modification has none.
TEST_F(ModDeviceTest, AReadsFlagsAreThoseOfTheFileItReads) {
  const auto writeCompressed = [](const char16_t* url, const std::string& text) {
    BLFile* file = BLFileSystem::Open(url, BLFM_WRITE, true, BLFF_COMPRESSED);
    ASSERT_NE(file, nullptr);
    file->Write(text.data(), static_cast<int>(text.size()));
    BLFileSystem::Close(file);
  };
  fs::create_directories(data_ / "Specs");
  writeCompressed(u"mod:Specs/plain_over_packed.xml", "tree");  // no modification: the data tree
  writeCompressed(u"mod:Specs/tree_only.xml", "tree");
  WriteBytes(data_ / "Specs" / "packed_over_plain.xml", "tree");
  WriteBytes(ModFolder() / "Specs" / "plain_over_packed.xml", "mod");
  zq_mod.SetWString(u"testmod");
  writeCompressed(u"mod:Specs/packed_over_plain.xml", "mod");

  struct Case {
    const char16_t* path;
    uint32_t flags;
    const char* text;
  };
  const Case cases[] = {
      {u"Specs/plain_over_packed.xml", 0u, "mod"},
      {u"Specs/packed_over_plain.xml", static_cast<uint32_t>(BLFF_COMPRESSED), "mod"},
      {u"Specs/tree_only.xml", static_cast<uint32_t>(BLFF_COMPRESSED), "tree"},
  };
  FSDevice* mod = BLFileSystem::GetDevice(u"mod");
  ASSERT_NE(mod, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.path));
    EXPECT_EQ(mod->AdjustFlags(c.path, BLFM_READ, 0), c.flags);
    EXPECT_EQ(ReadUrl((u"mod:" + std::u16string(c.path)).c_str()), c.text);
  }
}

}  // namespace
}  // namespace coretest
