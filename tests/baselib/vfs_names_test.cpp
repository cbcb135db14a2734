// Names: the check of outside file names and the case-blind resolution of names on disk.
#include <gtest/gtest.h>

#include <chrono>

#include "baselib/pathcheck.h"
#include "tests/baselib/vfs_test_support.h"

namespace {

namespace fs = std::filesystem;
using vfstest::U16;

struct NameCase {
  const char* name;
  bool stays;
};

TEST(VfsPathCheck, PathsThatStayInTheirDevice) {
  const NameCase cases[] = {
      {"Maps/town.zqm", true},      {"a/../b.xml", true},        {"a\\b\\c", true},
      {"", true},                   {"./x", true},               {"a/./b/..", true},
      {"a//b", true},               {"...", true},               {"../x", false},
      {"..", false},                {"a/../../x", false},        {"a\\..\\..\\b", false},
      {"/etc/passwd", false},       {"\\\\server\\share", false}, {"C:\\x", false},
      {"C:x", false},               {"mod:Maps/x", false},       {"a/b:c", false},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(BLPathStaysInDevice(c.name), c.stays) << c.name;
    EXPECT_EQ(BLPathStaysInDevice(U16(c.name).c_str()), c.stays) << c.name;
  }
  EXPECT_FALSE(BLPathStaysInDevice(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(BLPathStaysInDevice(static_cast<const char16_t*>(nullptr)));
}

TEST(VfsPathCheck, UrlsThatStayInTheirDevice) {
  const NameCase cases[] = {
      {"mod:Maps/x.zqm", true},  {"base:/gui/x.xml", true}, {"save:quick.ksv", true},
      {"plain/path.txt", true},  {"lang_2:x", true},        {"mod:", true},
      {"C:\\windows\\x", false}, {"c:x", false},            {":x", false},
      {"mod:../x", false},       {"mod://x", false},        {"mod:x/../../y", false},
      {"mo d:x", false},         {"mod:a:b", false},        {"/abs/path", false},
      {"save:\\..\\x", false},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(BLUrlStaysInDevice(c.name), c.stays) << c.name;
    EXPECT_EQ(BLUrlStaysInDevice(U16(c.name).c_str()), c.stays) << c.name;
  }
  EXPECT_FALSE(BLUrlStaysInDevice(static_cast<const char*>(nullptr)));
}

TEST(VfsNativeNames, WideAndNativeConvertBothWays) {
  EXPECT_EQ(FSNativeFromWide(u"a\\b/c"), "a/b/c");
  EXPECT_EQ(FSNativeFromWide(u"Stra\u00DFe/\u00C4rger"), "Stra\xC3\x9F" "e/\xC3\x84rger");
  EXPECT_EQ(FSNativeFromWide(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(FSWideFromNative("Stra\xC3\x9F" "e"), u"Stra\u00DFe");
  EXPECT_EQ(FSWideFromNative("\xF0\x9F\x98\x80"), u"\U0001F600");
  // Broken UTF-8 becomes replacement characters instead of being read past.
  EXPECT_EQ(FSWideFromNative("a\xC3"), u"a\uFFFD");
  EXPECT_EQ(FSWideFromNative("\xFF" "b"), u"\uFFFD" "b");
  EXPECT_EQ(FSNativeFromWide(nullptr), "");
}

TEST(VfsNativeNames, PatternsMatchWithoutCase) {
  struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const PatternCase cases[] = {
      {"*.xml", "Units.XML", true},       {"*.*", "noextension", true},
      {"*", "..", true},                  {"a?c", "ABC", true},
      {"*.zqm", "map.zqp", false},        {"Pelan_fp1.zqm", "pelan_FP1.ZQM", true},
      {"*fp*", "Kalen_fp.zqm", true},     {"x*y", "xay_", false},
      {"\xC3\x84*", "\xC3\xA4rger", true},
  };
  for (const PatternCase& c : cases) EXPECT_EQ(FSMatchPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

class VfsResolve : public vfstest::VfsFixture {};

TEST_F(VfsResolve, NamesResolveWithoutCaseAndWithEitherSeparator) {
  vfstest::WriteBytes(media_ / "Audio" / "FX" / "Vehicles" / "siren.wav", "x");
  std::string out;
  EXPECT_TRUE(FSResolvePath("../media/audio/fx/vehicles/SIREN.WAV", out));
  EXPECT_EQ(out, "../media/Audio/FX/Vehicles/siren.wav");
  EXPECT_TRUE(FSResolvePath("..\\media\\AUDIO\\Fx\\vehicles\\siren.wav", out));
  EXPECT_EQ(out, "../media/Audio/FX/Vehicles/siren.wav");
  // Absolute paths resolve the same way.
  EXPECT_TRUE(FSResolvePath((media_ / "audio" / "fx").string(), out));
  EXPECT_EQ(out, (media_ / "Audio" / "FX").string());
  // A missing name keeps the resolved folders and the rest as written.
  EXPECT_FALSE(FSResolvePath("../media/audio/New/File.txt", out));
  EXPECT_EQ(out, "../media/Audio/New/File.txt");
}

// Folders whose names differ only in case are one folder on a case-blind system: a name is
// found in whichever of them holds it, the one written as asked for first.
TEST_F(VfsResolve, FoldersDifferingOnlyInCaseActAsOne) {
  vfstest::WriteBytes(media_ / "Maps" / "default" / "default.zqm", "map");
  vfstest::WriteBytes(media_ / "maps" / "sample.heights", "h");
  vfstest::WriteBytes(media_ / "maps" / "default" / "default.duz", "floor");
  vfstest::WriteBytes(media_ / "MAPS" / "town" / "both.txt", "upper");
  vfstest::WriteBytes(media_ / "maps" / "town" / "both.txt", "lower");
  std::string out;
  EXPECT_TRUE(FSResolvePath("../media/maps/default/default.zqm", out));
  EXPECT_EQ(out, "../media/Maps/default/default.zqm");
  EXPECT_TRUE(FSResolvePath("../media/Maps/default/DEFAULT.DUZ", out));
  EXPECT_EQ(out, "../media/maps/default/default.duz");
  EXPECT_TRUE(FSResolvePath("../media/MAPS/Sample.heights", out));
  EXPECT_EQ(out, "../media/maps/sample.heights");
  // Where both hold the name, the folder written as asked for wins, else the first in byte order.
  EXPECT_TRUE(FSResolvePath("../media/maps/town/Both.txt", out));
  EXPECT_EQ(out, "../media/maps/town/both.txt");
  EXPECT_TRUE(FSResolvePath("../media/mApS/town/Both.txt", out));
  EXPECT_EQ(out, "../media/MAPS/town/both.txt");
  // A name none of them holds keeps the first folder and the rest as written.
  EXPECT_FALSE(FSResolvePath("../media/mApS/none/x.txt", out));
  EXPECT_EQ(out, "../media/MAPS/none/x.txt");
}

// An open that failed for want of the name resolves it without looking it up as written again:
// for every path that does not exist as written, the answer and the name are FSResolvePath's.
TEST_F(VfsResolve, APathMissingAsWrittenResolvesAsThePlainLookupDoes) {
  vfstest::WriteBytes(media_ / "Maps" / "default" / "default.zqm", "map");
  vfstest::WriteBytes(media_ / "MAPS" / "town" / "both.txt", "upper");
  vfstest::WriteBytes(media_ / "maps" / "town" / "both.txt", "lower");
  vfstest::WriteBytes(media_ / "Audio" / "siren.wav", "x");
  const char* const paths[] = {
      "../media/maps/default/default.zqm", "../media/Maps/DEFAULT/default.zqm", "../media/mApS/town/Both.txt",
      "../media/maps/town/BOTH.TXT",       "../media/audio/SIREN.wav",          "../media/Audio/none.wav",
      "../media/nowhere/x.txt",            "..\\media\\AUDIO\\siren.WAV",       "../media/audio/",
  };
  for (const char* path : paths) {
    std::string plain, missing;
    const bool found = FSResolvePath(path, plain);
    EXPECT_EQ(FSResolveMissingPath(path, missing), found) << path;
    EXPECT_EQ(missing, plain) << path;
  }
  std::string out;
  EXPECT_TRUE(FSResolveMissingPath((media_ / "audio" / "SIREN.WAV").string(), out));
  EXPECT_EQ(out, (media_ / "Audio" / "siren.wav").string());
}

// A folder is looked through for the one name at each lookup until it has been asked a number
// of times unchanged, then listed: the answers are the same at every lookup, and a folder that
// changed between two lookups (a case variant added) is looked through again.
TEST_F(VfsResolve, RepeatedLookupsInAFolderThatChangesGiveTheSameAnswers) {
  vfstest::WriteBytes(media_ / "Sounds" / "Horn.wav", "h");
  std::string out;
  for (int lookup = 0; lookup < 20; ++lookup) {
    SCOPED_TRACE(lookup);
    EXPECT_TRUE(FSResolvePath("../media/sounds/horn.WAV", out));
    EXPECT_EQ(out, "../media/Sounds/Horn.wav");
    EXPECT_FALSE(FSResolvePath("../media/sounds/bell.wav", out));
    EXPECT_EQ(out, "../media/Sounds/bell.wav");
  }
  vfstest::WriteBytes(media_ / "SOUNDS" / "bell.wav", "b");
  // The folder's time moves on (a change within the file system's clock tick would not show).
  fs::last_write_time(media_, fs::last_write_time(media_) + std::chrono::seconds(2));
  for (int lookup = 0; lookup < 20; ++lookup) {
    SCOPED_TRACE(lookup);
    EXPECT_TRUE(FSResolvePath("../media/sounds/bell.wav", out));
    EXPECT_EQ(out, "../media/SOUNDS/bell.wav");
    EXPECT_TRUE(FSResolvePath("../media/sounds/horn.WAV", out));
    EXPECT_EQ(out, "../media/Sounds/Horn.wav");
  }
}

// Below the case-exact root (the save folder) names still resolve without regard to case, but
// the root's own levels are kept as written: a folder beside it that differs only in case is not
// looked in (nor is any folder above it listed for one). A path that does not pass through the
// root as written, or a root that is not on disk as written, resolves as before.
TEST_F(VfsResolve, BelowTheCaseExactRootOnlyItsOwnLevelsAreKeptAsWritten) {
  vfstest::WriteBytes(media_ / "Save" / "Audio" / "Horn.wav", "h");
  vfstest::WriteBytes(media_ / "SAVE" / "only.txt", "o");
  std::string out;
  EXPECT_TRUE(FSResolvePath("../media/Save/only.txt", out));
  EXPECT_EQ(out, "../media/SAVE/only.txt");
  struct RootCase {
    const char* root;
    const char* path;
    bool found;
    const char* resolved;
  };
  const RootCase cases[] = {
      {"../media/Save/", "../media/Save/audio/HORN.wav", true, "../media/Save/Audio/Horn.wav"},
      {"../media/Save/", "../media/Save/only.txt", false, "../media/Save/only.txt"},
      {"../media/Save", "../media/Save/audio/none.wav", false, "../media/Save/Audio/none.wav"},
      {"../media/Save/", "../media/save/only.txt", true, "../media/SAVE/only.txt"},
      {"../media/Save/", "../media/Save", true, "../media/Save"},
      {"../media/saved/", "../media/Save/only.txt", true, "../media/SAVE/only.txt"},
      {"", "../media/Save/only.txt", true, "../media/SAVE/only.txt"},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " " + c.path);
    FSSetCaseExactRoot(c.root);
    EXPECT_EQ(FSResolvePath(c.path, out), c.found);
    EXPECT_EQ(out, c.resolved);
  }
  FSSetCaseExactRoot("");
  // The save folder the program chooses is the root while its device lives.
  fs::create_directories(SaveFolder());
  vfstest::WriteBytes(fs::path(SaveFolder()).parent_path() / "torvek kalen" / "beside.txt", "b");
  EXPECT_TRUE(FSResolvePath(SaveFolder() + "/beside.txt", out));
  FSCreateCoreDevices();
  EXPECT_FALSE(FSResolvePath(SaveFolder() + "/beside.txt", out));
  EXPECT_EQ(out, SaveFolder() + "/beside.txt");
  FSDestroyCoreDevices();
  EXPECT_TRUE(FSResolvePath(SaveFolder() + "/beside.txt", out));
}

// The program's folder is a root of the same kind while the core devices live: the data
// folder's paths start with it, and a folder beside one of its levels that differs only in case
// holds none of their files; below it names still resolve without regard to case.
TEST_F(VfsResolve, BelowTheProgramFolderOnlyItsOwnLevelsAreKeptAsWritten) {
  vfstest::WriteBytes(data_ / "Sounds" / "horn.wav", "h");
  vfstest::WriteBytes(root_ / "GAME" / "data" / "beside.txt", "b");
  fs::create_directories(root_ / "GAME" / "bin");
  const std::string bin = bin_.string();
  std::string out;
  EXPECT_TRUE(FSResolvePath(bin + "/../data/beside.txt", out));
  EXPECT_EQ(out, (root_ / "GAME" / "bin").string() + "/../data/beside.txt");
  FSCreateCoreDevices();
  EXPECT_FALSE(FSResolvePath(bin + "/../data/beside.txt", out));
  EXPECT_EQ(out, bin + "/../data/beside.txt");
  EXPECT_FALSE(FSResolveMissingPath(bin + "/../data/beside.txt", out));
  EXPECT_TRUE(FSResolvePath(bin + "/../DATA/sounds/HORN.wav", out));
  EXPECT_EQ(out, bin + "/../data/Sounds/horn.wav");
  FSDestroyCoreDevices();
  EXPECT_TRUE(FSResolvePath(bin + "/../data/beside.txt", out));
}

TEST_F(VfsResolve, NonAsciiNamesFoldLikeTheGameStrings) {
  vfstest::WriteBytes(media_ / "\xC3\x84rger.txt", "x");
  std::string out;
  EXPECT_TRUE(FSResolvePath("../media/\xC3\xA4RGER.TXT", out));
  EXPECT_EQ(out, "../media/\xC3\x84rger.txt");
}

TEST_F(VfsResolve, CachedFoldersSeeEntriesCreatedThroughTheDevices) {
  CreateDevices();
  vfstest::WriteBytes(media_ / "maps" / "a.zqm", "a");
  std::string out;
  ASSERT_FALSE(FSResolvePath("../media/MAPS/B.zqm", out));  // the listing of maps/ is cached now
  BLFile* file = BLFileSystem::Open(u"../media/maps/B.ZQM", BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  BLFileSystem::Close(file);
  EXPECT_TRUE(FSResolvePath("../media/MAPS/b.zqm", out));
  EXPECT_EQ(out, "../media/maps/B.ZQM");
  // Writing the same name in another case replaces the file instead of adding a second one.
  file = BLFileSystem::Open(u"../media/Maps/b.zqm", BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  file->WriteText("new");
  BLFileSystem::Close(file);
  EXPECT_EQ(vfstest::ReadBytes(media_ / "maps" / "B.ZQM"), "new");
  EXPECT_FALSE(fs::exists(media_ / "maps" / "b.zqm"));
}

}  // namespace
