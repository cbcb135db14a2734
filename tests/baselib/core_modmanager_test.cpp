// The mod manager: scanning the mods folder, information files, switching with its reloads, and
// the console command "switchmod" over the test modification.
#include "baselib/command.h"
#include "baselib/enginefiles.h"
#include "baselib/modmanager.h"
#include "baselib/stringtable.h"
#include "core_test_support.h"

namespace coretest {
namespace {

// The hook lambdas capture nothing, so they write to this namespace-scope list. Entries stand in
// call order, which lets a test check both which reloads ran and in what sequence. It outlives
// each test, so SetUp empties it.
std::vector<std::string> gReloads;

// Callers name modification folders that do not exist yet, so this relies on WriteBytes creating
// the missing parent folder.
void Info(const fs::path& folder, const std::string& xml) { WriteBytes(folder / "zqmod.info", xml); }

std::string Text(const BLWString& text) { return Utf8(text.GetText()); }

class ModManagerTest : public ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this check the
    // manager would be created over a half-built installation.
    if (HasFatalFailure()) return;
    gReloads.clear();
    // Each hook records a word for itself plus the URLs it was handed, so a wrong path shows up in
    // a comparison just as a wrong order does.
    BLModReloadHooks hooks;
    hooks.rescanPrototypes = [] { gReloads.push_back("prototypes"); };
    hooks.reloadMaterials = [](const char16_t* url) { gReloads.push_back("materials " + Utf8(url)); };
    hooks.reloadTerrainClasses = [](const char16_t* url) { gReloads.push_back("terrain " + Utf8(url)); };
    hooks.reloadEditorMap = [] { gReloads.push_back("editor"); };
    hooks.reloadGameSession = [] { gReloads.push_back("session"); };
    hooks.reloadUnitCatalogue = [] { gReloads.push_back("units"); };
    hooks.reloadVoiceResponses = [](const char16_t* commands, const char16_t* screams) {
      gReloads.push_back("voice " + Utf8(commands) + " " + Utf8(screams));
    };
    hooks.reloadTransportMenu = [] { gReloads.push_back("transport"); };
    hooks.reloadTextures = [] { gReloads.push_back("textures"); };
    BLModManager::SetReloadHooks(hooks);
    manager_ = BLModManager::CreateInstance();
  }
  void TearDown() override {
    // The manager goes before its hooks are emptied, so nothing recorded here carries into the
    // next test. The string table is dropped even for tests that made none; a table left behind
    // would turn the identifiers other tests expect into real texts.
    BLModManager::DestroyInstance();
    BLModManager::SetReloadHooks(BLModReloadHooks());
    BLStringTable::DestroyInstance();
    ModDeviceFixture::TearDown();
  }

  // Keeps the manager's list order. The standard game appears as an empty folder name at the head.
  std::vector<std::string> Folders() const {
    std::vector<std::string> out;
    for (auto* node = manager_->GetMods().GetHead(); node != nullptr; node = node->GetNext())
      out.push_back(Text(node->mValue->folder));
    return out;
  }
  // A function that returns a value cannot use ASSERT, so a missing folder is recorded as a
  // failure and an empty entry is returned. That entry is static because the caller receives a
  // reference.
  const BLModInfo& Mod(const char16_t* folder) const {
    const BLModInfo* info = manager_->FindByFolder(folder);
    EXPECT_NE(info, nullptr) << Utf8(folder);
    static const BLModInfo none;
    return info != nullptr ? *info : none;
  }
  // Our data tree's data tables as the base data.
  // The game's tables as the build installs them: the repository's "Tables/" lands in "Specs/".
  void UseGameData() {
    fs::copy(kSourceMedia / "Tables", media_ / "Specs",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  void InstallTestMod() { fs::copy(kFixtures / "mods" / "testmod", mods_ / "testmod", fs::copy_options::recursive); }

  BLModManager* manager_ = nullptr;
};

TEST_F(ModManagerTest, ScanListsTheStandardGameAndTheModificationFolders) {
  // These two are separate folders only where the file system distinguishes case. Neither they nor
  // .svn may appear in the list.
  fs::create_directories(mods_ / "CVS");
  fs::create_directories(mods_ / "cvs");
  fs::create_directories(mods_ / ".svn");
  // On a POSIX file system backslashes are ordinary characters, so this makes a single folder with
  // an odd name.
  fs::create_directories(mods_ / "bad\\..\\name");  // read as a path by the file system
  WriteBytes(mods_ / "readme.txt", "a file, not a modification");
  Info(mods_ / "beta", "<zqmod><mod name=\"Beta\" author=\"B\" /></zqmod>");
  // Made after beta yet expected before it, so the list does not follow creation order. It also
  // has no information file and must still be listed.
  fs::create_directories(mods_ / "alpha");

  manager_->ScanMods();
  EXPECT_EQ(Folders(), (std::vector<std::string>{"", "alpha", "beta"}));
  EXPECT_TRUE(console_.Printed("mod found: alpha"));
  EXPECT_TRUE(console_.Printed("mod found: beta"));
  EXPECT_TRUE(console_.Printed("!Ignored modification folder 'bad\\..\\name'"));

  const BLModInfo& standard = *manager_->GetMods().GetHead()->mValue;
  // Without string tables the identifiers stand for the texts.
  EXPECT_EQ(Text(standard.name), "ID_ZUNMOD_NAME");
  EXPECT_EQ(Text(standard.author), "ID_ZUNMOD_AUTHOR");
  EXPECT_EQ(Text(standard.comment), "ID_ZUNMOD_COMMENT");
  EXPECT_EQ(Text(standard.icon), "mod:UI/Game/MainMenu/mm_icon_modoriginal.dds");
  EXPECT_EQ(standard.major, 2);
  EXPECT_EQ(standard.minor, 0);
  // No zqmod.dds was written for beta: the icon path is built from the folder name whether or not
  // the picture exists.
  EXPECT_EQ(Text(Mod(u"beta").icon), "base:../../mods/beta/zqmod.dds");

  // Rescan replaces the list; Clear empties it.
  fs::create_directories(mods_ / "gamma");
  manager_->Rescan();
  EXPECT_EQ(Folders(), (std::vector<std::string>{"", "alpha", "beta", "gamma"}));
  manager_->Clear();
  EXPECT_TRUE(Folders().empty());
}

TEST_F(ModManagerTest, InformationFilesAndTheirDefaults) {
  // Both variables must exist before the scan, because their values, 4 and 3, become the version
  // of every entry that gives none.
  BLCVar major("zq_ver_major", 4, BLCVF_READONLY);
  BLCVar minor("zq_ver_minor", 3, BLCVF_READONLY);
  Info(mods_ / "full", "<zqmod><mod name=\"Full Mod\" author=\"Someone\" comment=\"All there\" "
                       "major=\"7\" minor=\"12\" /></zqmod>");
  // Neither the root's name nor the position of the mod element matters. The absent name falls
  // back to the folder, "partial", and the absent author to "unknown".
  Info(mods_ / "partial", "<anyroot><other/><mod comment=\"no name, no author\" /></anyroot>");
  // Well-formed but without a mod element: the texts stay empty, unlike the unparsable file below,
  // which gets the folder name and "unknown".
  Info(mods_ / "nomod", "<zqmod><notmod name=\"x\" /></zqmod>");
  Info(mods_ / "broken", "<zqmod><mod name=\"never closed");
  fs::create_directories(mods_ / "none");
  InstallTestMod();  // written as UTF-16 with a byte-order mark, as the editor writes it
  manager_->ScanMods();

  struct Expected {
    const char16_t* folder;
    const char* name;
    const char* author;
    const char* comment;
    int major, minor;
  };
  const Expected cases[] = {
      {u"full", "Full Mod", "Someone", "All there", 7, 12},
      {u"partial", "partial", "unknown", "no name, no author", 4, 3},
      {u"nomod", "", "", "", 4, 3},
      {u"broken", "broken", "unknown", "", 4, 3},
      {u"none", "none", "unknown", "", 4, 3},
      {u"testmod", "Test Modification", "Torvek Kalen tests", "Adds a string table through its own meta list", 2, 1},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(Utf8(c.folder));
    const BLModInfo& info = Mod(c.folder);
    EXPECT_EQ(Text(info.name), c.name);
    EXPECT_EQ(Text(info.author), c.author);
    EXPECT_EQ(Text(info.comment), c.comment);
    EXPECT_EQ(info.major, c.major);
    EXPECT_EQ(info.minor, c.minor);
  }
  EXPECT_EQ(manager_->GetMods().GetHead()->mValue->major, 4);
}

TEST_F(ModManagerTest, TheStandardGameIsNamedByTheStringTables) {
  UseGameData();
  BLStringTable* table = BLStringTable::CreateInstance();
  ASSERT_TRUE(table->LoadMetaList("mod:Specs/metastrings.xml"));
  EXPECT_FALSE(console_.Printed("Failed to load"));
  manager_->ScanMods();
  const BLModInfo& standard = *manager_->GetMods().GetHead()->mValue;
  EXPECT_EQ(Text(standard.name), "Torvek Kalen");
  EXPECT_EQ(Text(standard.author), "Lunavale");
  EXPECT_EQ(Text(standard.comment), "The standard game");
}

TEST_F(ModManagerTest, SwitchByFolderOrNameReloadsInOrder) {
  Info(mods_ / "alpha", "<zqmod><mod name=\"Alpha Display\" /></zqmod>");
  manager_->ScanMods();
  // Compared as a whole, so an extra, missing or misplaced reload fails. Textures are absent
  // because the engine has no file manager in this test.
  const std::vector<std::string> reloads = {
      "prototypes",
      "materials mod:/Specs/materials.xml",
      "terrain mod:Specs/terrain.xml",
      "editor",
      "session",
      "units",
      "voice mod:/Specs/audiocommands.xml mod:/Specs/audioscreams.xml",
      "transport",
  };

  // The display name matches regardless of case, but zq_mod receives the folder name.
  EXPECT_TRUE(manager_->Switch(u"alpha display"));
  EXPECT_EQ(zq_mod.GetWString(), u"alpha");
  EXPECT_EQ(gReloads, reloads);
  EXPECT_TRUE(DataDigest::GetScanner().IsRunning());  // the digest starts over

  // The active modification again: reloaded all the same.
  gReloads.clear();
  EXPECT_TRUE(manager_->Switch(u"ALPHA"));
  EXPECT_EQ(gReloads, reloads);

  // An unknown name returns to the standard game; then it does nothing.
  gReloads.clear();
  // Alpha is active here, so falling back to the standard game is a real change and answers true.
  // The same call below finds the standard game already active and answers false without
  // reloading.
  EXPECT_TRUE(manager_->Switch(u"nothing"));
  EXPECT_EQ(zq_mod.GetWString(), u"");
  EXPECT_EQ(gReloads, reloads);
  gReloads.clear();
  EXPECT_FALSE(manager_->Switch(u"nothing"));
  EXPECT_TRUE(gReloads.empty());

  // The standard game's display name.
  manager_->Switch(u"alpha");
  gReloads.clear();
  // No string table is loaded, so the identifier itself is the display name to match.
  EXPECT_TRUE(manager_->Switch(u"ID_ZUNMOD_NAME"));
  EXPECT_EQ(zq_mod.GetWString(), u"");
  EXPECT_EQ(gReloads, reloads);
}

TEST_F(ModManagerTest, SwitchRefreshesTheEnginesFilesWhenItHasTheManager) {
  fs::create_directories(mods_ / "alpha");
  manager_->ScanMods();
  VVFileManager files;
  eng::SetFileStreamManager(&files);
  manager_->Switch(u"alpha");
  // The file manager is a local object, so the engine must let go of it before the test ends. This
  // also sets up the second switch, which must end at "transport" with no texture reload.
  eng::SetFileStreamManager(nullptr);
  // Calling back() on an empty vector is undefined, hence ASSERT rather than EXPECT.
  ASSERT_FALSE(gReloads.empty());
  EXPECT_EQ(gReloads.back(), "textures");
  gReloads.clear();
  manager_->Switch(u"");  // the standard game's folder
  EXPECT_EQ(zq_mod.GetWString(), u"");
  ASSERT_FALSE(gReloads.empty());
  EXPECT_EQ(gReloads.back(), "transport");
}

TEST_F(ModManagerTest, SwitchmodMakesTheModificationsFilesVisible) {
  UseGameData();
  InstallTestMod();
  manager_->ScanMods();
  BLCommandRegistry* commands = BLCommandRegistry::GetInstance();

  EXPECT_FALSE(commands->Execute("switchmod"));
  EXPECT_TRUE(console_.Printed("?usage: switchmod <modification name>"));
  EXPECT_FALSE(commands->Execute("switchmod nothing"));
  EXPECT_TRUE(console_.Printed("?switchmod: unknown modification 'nothing'"));
  // Only folder names are accepted, not display names.
  EXPECT_FALSE(commands->Execute("switchmod \"Test Modification\""));
  EXPECT_TRUE(console_.Printed("?switchmod: unknown modification 'Test Modification'"));
  // A refused command changes nothing, whereas Switch with an unknown name would go back to the
  // standard game.
  EXPECT_EQ(zq_mod.GetWString(), u"");
  EXPECT_TRUE(gReloads.empty());

  // The "-" keeps a file that did not open from passing as an empty one. The content is kept for
  // the comparison after switching back.
  const std::string base = ReadUrl(u"mod:Specs/metastrings.xml").value_or("-");
  EXPECT_EQ(base, ReadBytes(kSourceMedia / "Tables" / "metastrings.xml"));
  ASSERT_TRUE(commands->Execute("switchmod TestMod"));
  EXPECT_TRUE(console_.Printed("Mod switched to TestMod"));
  // The command echoes the name as typed, while zq_mod takes the folder's own spelling.
  EXPECT_EQ(zq_mod.GetWString(), u"testmod");
  EXPECT_EQ(ReadUrl(u"mod:Specs/metastrings.xml"),
            ReadBytes(kFixtures / "mods" / "testmod" / "Specs" / "metastrings.xml"));

  // The modification's meta list names our table and its own.
  BLStringTable* table = BLStringTable::CreateInstance();
  ASSERT_TRUE(table->LoadMetaList("mod:Specs/metastrings.xml"));
  EXPECT_EQ(Text(table->Lookup("ID_TESTMOD_GREETING")), "Hello from the test modification");
  // The standard game's text still resolves while the modification is active, so its meta list
  // adds to the base table instead of hiding it.
  EXPECT_EQ(Text(table->Lookup("ID_ZUNMOD_NAME")), "Torvek Kalen");

  // Back to the standard game: the override is gone.
  EXPECT_TRUE(manager_->Switch(u""));
  EXPECT_EQ(ReadUrl(u"mod:Specs/metastrings.xml"), base);
}

}  // namespace
}  // namespace coretest
