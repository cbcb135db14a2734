// The data checksums: the scanner's sums per level, its slices and reading step, the
// directory-entry test, and the game's digest of its data with its frame update.
#include <array>

#include "baselib/random.h"
#include "core_test_support.h"

namespace coretest {
namespace {

// The value one file adds: the hash of its bytes.
uint32_t FileValue(const std::string& bytes) {
  // Seeding, mixing and drawing happen in this fixed order on a fresh generator, so one file's
  // value does not depend on the files before it. With no bytes mixed in, the result is the first
  // draw after the seed, which is what an empty file adds.
  BLRandom hash;
  hash.Seed(DataChecksumScanner::kSeed);
  hash.MixBytes(bytes.data(), bytes.size());
  return hash.Next();
}

// Repeatable bytes without a random source. The first term alone repeats after 256 bytes; the
// shifted index breaks that repeat: with seed 1, byte 0 is 17 while byte 256 is 19. Blocks hashed
// twice or in the wrong order therefore change the value.
std::string Pattern(size_t size, unsigned seed) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 7)) & 0xFF);
  return out;
}

using Values = std::array<uint32_t, 3>;

// Files written below media_ / "Set" are read back through the device path "mod:Set/", so the
// tests compare what the scanner finds with bytes they wrote themselves.
class DigestTest : public ModDeviceFixture {
 protected:
  // Hashes the files of the media folder "Set/" as the three groups "g0*", "g1*", "g2*".
  Values Digest(int stepBytes, int stepsBeforeValue = -1) {
    DataChecksumScanner digest(stepBytes);
    // Reset comes before the file sets are added. Group 0 is listed with sub-folders, groups 1 and
    // 2 without.
    digest.Reset();
    digest.AddFiles(u"mod:Set/", u"g0*", true, 0);
    digest.AddFiles(u"mod:Set/", u"g1*", false, 1);
    digest.AddFiles(u"mod:Set/", u"g2*", false, 2);
    // A negative count ticks until the scanner stops running. Zero or more makes exactly that many
    // ticks and leaves the rest of the work to GetValue.
    for (int i = 0; stepsBeforeValue < 0 ? digest.IsRunning() : i < stepsBeforeValue; ++i) digest.Tick();
    // Braced values are evaluated from left to right, so GetValue(0) is the call that completes an
    // unfinished scan; the two after it read finished sums.
    return {digest.GetValue(0), digest.GetValue(1), digest.GetValue(2)};
  }
};

TEST_F(DigestTest, GroupValuesSumTheirFilesAndTheLowerGroups) {
  const std::string a = Pattern(25000, 1), b = Pattern(3, 2), c = Pattern(10000, 3), d = Pattern(777, 4);
  WriteBytes(media_ / "Set" / "g0_a.bin", a);
  WriteBytes(media_ / "Set" / "sub" / "deeper" / "g0_b.bin", b);  // found by the recursive set
  WriteBytes(media_ / "Set" / "g0_empty.bin", "");                 // adds the hash of nothing
  WriteBytes(media_ / "Set" / "g1_c.bin", c);
  WriteBytes(media_ / "Set" / "sub" / "g1_skipped.bin", "x");       // group 1 is not recursive
  WriteBytes(media_ / "Set" / "g2_d.bin", d);
  WriteBytes(media_ / "Set" / "other.bin", "not in any set");
  // The additions are unsigned and wrap modulo 2^32, as the scanner's sums do, so the order of the
  // files has no effect. Each group starts from the sum of the group below it: a change in a group
  // 0 file alters all three values.
  const uint32_t v0 = FileValue(a) + FileValue(b) + FileValue("");
  const uint32_t v1 = v0 + FileValue(c);
  const uint32_t v2 = v1 + FileValue(d);
  EXPECT_EQ(Digest(DataChecksumScanner::kSliceBytes), (Values{v0, v1, v2}));
}

TEST_F(DigestTest, ValuesDoNotDependOnTheBytesHashedPerStep) {
  WriteBytes(media_ / "Set" / "g0_a.bin", Pattern(25001, 5));
  WriteBytes(media_ / "Set" / "g0_b.bin", Pattern(9999, 6));
  WriteBytes(media_ / "Set" / "g1_c.bin", Pattern(10000, 7));
  WriteBytes(media_ / "Set" / "g2_d.bin", Pattern(1, 8));
  const Values reference = Digest(DataChecksumScanner::kSliceBytes);
  // The steps cover a single byte, sizes that do not divide the files evenly, the exact 10000
  // bytes of g1_c.bin, one byte more than that, and 1048576 bytes, which exceeds the 45001 bytes
  // of all four files together.
  for (int step : {1, 7, 4096, 10000, 10001, 1 << 20}) {
    EXPECT_EQ(Digest(step), reference) << step;
    // GetValue after a few steps finishes the rest at once with the same result.
    EXPECT_EQ(Digest(step, 3), reference) << step;
    // With no tick at all, GetValue has to do the whole scan itself.
    EXPECT_EQ(Digest(step, 0), reference) << step;
  }
}

TEST_F(DigestTest, ValuesDoNotDependOnTheListingOrder) {
  // Two installations with the same files under names that list in another order.
  WriteBytes(media_ / "Set" / "g0_1.bin", "first");
  // The three contents stay the same in both halves of the test and only their names and folders
  // change. Equal results show that neither a name nor a path enters the hash.
  WriteBytes(media_ / "Set" / "g0_2.bin", "second");
  WriteBytes(media_ / "Set" / "g0_3.bin", Pattern(30000, 9));
  const Values one = Digest(DataChecksumScanner::kSliceBytes);
  fs::remove_all(media_ / "Set");
  // The folder was removed behind the file system's back, so cached names are dropped before the
  // new files are listed.
  FSClearNameCache();
  WriteBytes(media_ / "Set" / "g0_1.bin", Pattern(30000, 9));
  WriteBytes(media_ / "Set" / "g0_2.bin", "first");
  WriteBytes(media_ / "Set" / "z" / "g0_3.bin", "second");
  EXPECT_EQ(Digest(DataChecksumScanner::kSliceBytes), one);
}

TEST_F(DigestTest, ResetStartsOverAndAbandonZeroes) {
  WriteBytes(media_ / "Set" / "g0_a.bin", Pattern(50000, 10));
  DataChecksumScanner digest;
  // A new scanner is neither running nor finished. The two states are not opposites, so a loop
  // that waits for IsFinished on a scanner that was never started would not end.
  EXPECT_FALSE(digest.IsRunning());
  EXPECT_FALSE(digest.IsFinished());
  EXPECT_EQ(digest.GetValue(0), 0u);  // never started: nothing to wait for
  digest.Reset();
  digest.AddFiles(u"mod:Set/", u"g0*", false, 0);
  digest.AddFiles(u"mod:Set/", u"g0*", false, 5);  // no such group: ignored
  // The count of 1 shows that the call with group 5 did not put the file into group 0 either.
  EXPECT_EQ(digest.GetQueue(0).GetCount(), 1);
  // One default slice does not reach the end of the 50000 bytes, so Abort below interrupts a file
  // in the middle.
  digest.Tick();
  EXPECT_TRUE(digest.IsRunning());
  digest.Abort();
  EXPECT_TRUE(digest.IsFinished());
  EXPECT_FALSE(digest.IsRunning());
  EXPECT_EQ(digest.GetValue(0), 0u);

  // An aborted scanner can be used again: after Reset and a new listing, the value is that of the
  // complete file, with nothing left from the partial hash.
  digest.Reset();
  digest.AddFiles(u"mod:Set/", u"g0*", false, 0);
  EXPECT_EQ(digest.GetValue(0), FileValue(Pattern(50000, 10)));
  // Groups outside 0 to 2 answer 0, above the range as well as below it.
  EXPECT_EQ(digest.GetValue(3), 0u);
  EXPECT_EQ(digest.GetValue(-1), 0u);
}

TEST_F(DigestTest, HashesTheDataOfCompressedFilesWithoutComplaint) {
  const std::string data = Pattern(40000, 11);
  // This test writes through BLFileSystem instead of WriteBytes, so it creates the folder itself.
  fs::create_directories(media_ / "Set");
  BLFile* file = BLFileSystem::Open(u"../media/Set/g0_packed.bin", BLFM_WRITE, false, BLFF_COMPRESSED);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Write(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
  // The file is closed before its bytes are inspected, as a compressed stream is complete on disk
  // only after its end has been written.
  BLFileSystem::Close(file);
  ASSERT_TRUE(fs::exists(media_ / "Set" / "g0_packed.bin"));
  // The stored bytes must differ from the data. Otherwise the test would also pass for a scanner
  // that hashes the raw file.
  ASSERT_NE(ReadBytes(media_ / "Set" / "g0_packed.bin"), data);
  // The expected value comes from the 40000 plain bytes, so how a file is packed does not
  // influence its checksum.
  EXPECT_EQ(Digest(3000)[0], FileValue(data));
  EXPECT_FALSE(console_.Printed("Failed to read"));
}

TEST(DotEntry, OnlyTheTwoDotNamesAreDotEntries) {
  struct Case {
    const char16_t* name;
    bool dot;
  };
  // The three-dot name and the names that begin or end with a dot rule out a test that looks at
  // one character or at a prefix only. The empty name and the null pointer further down are no dot
  // entries either.
  for (const Case& c : {Case{u".", true}, Case{u"..", true}, Case{u"...", false}, Case{u"a.", false},
                        Case{u"", false}, Case{u".a", false}, Case{u"..a", false}}) {
    EXPECT_EQ(IsDotEntry(c.name), c.dot) << Utf8(c.name);
  }
  EXPECT_FALSE(IsDotEntry(nullptr));
}

// Lets the tests look at the scanner between slices, which Digest hides because it returns only
// final values.
class ScannerTest : public DigestTest {
 protected:
  // A scanner of `slice` bytes per slice over the files "Set/g<level>*" of each level.
  void Start(DataChecksumScanner& scanner) {
    scanner.Reset();
    for (int level = 0; level < 3; ++level) {
      const BLWString pattern = BLWString::FromFormat(u"g%d*", level);
      // The level is both the digit in the pattern and the group of the files, so "g1_b.bin" goes
      // to level 1. Sub-folders are left out here for every level, unlike in Digest.
      scanner.AddFiles(u"mod:Set/", pattern.GetText(), false, level);
    }
  }
  // GetSum reads the sums as they stand and does not move the scan on. GetValue would finish it
  // first and hide the intermediate states these tests check.
  Values Sums(const DataChecksumScanner& scanner) { return {scanner.GetSum(0), scanner.GetSum(1), scanner.GetSum(2)}; }
};

TEST_F(ScannerTest, AnEmptyFilesValueIsTheFirstStepAfterTheSeed) {
  WriteBytes(media_ / "Set" / "g0_empty.bin", "");
  DataChecksumScanner scanner;
  Start(scanner);
  scanner.Tick();
  BLRandom seeded;
  seeded.Seed(DataChecksumScanner::kSeed);
  const uint32_t first = seeded.Next();
  // The one file is on level 0 and so counts in all three sums, although levels 1 and 2 have no
  // files of their own.
  EXPECT_EQ(Sums(scanner), (Values{first, first, first}));
  EXPECT_TRUE(scanner.IsFinished());
  EXPECT_FALSE(scanner.IsRunning());
  EXPECT_EQ(scanner.GetBufferSize(), 0u);  // released when the lists ran dry
}

TEST_F(ScannerTest, AFileWhoseRestEqualsTheBudgetClosesInTheNextSliceWithTheSameValue) {
  // 30 bytes end inside the first slice; the next file's 70 bytes then fill it exactly.
  const std::string a = Pattern(30, 1), b = Pattern(70, 2);
  WriteBytes(media_ / "Set" / "g0_a.bin", a);
  WriteBytes(media_ / "Set" / "g1_b.bin", b);
  // The budget of 100 is shared by the files of a slice: 30 bytes for the first leave 70 for the
  // second.
  DataChecksumScanner scanner(100);
  Start(scanner);
  scanner.Tick();
  EXPECT_TRUE(scanner.HasOpenFile());
  // All 70 bytes of the second file have been read, but its value is missing from the sums. A file
  // counts once its end is seen, and a read that returns everything it asked for does not show the
  // end.
  EXPECT_EQ(Sums(scanner), (Values{FileValue(a), FileValue(a), FileValue(a)}));
  // The open file has already left its list, so a pending count of 0 does not mean that the scan
  // is finished.
  EXPECT_EQ(scanner.GetPendingCount(), 0);
  EXPECT_FALSE(scanner.IsFinished());
  scanner.Tick();  // reads 0 bytes: the file ends, and the lists have run dry
  EXPECT_FALSE(scanner.HasOpenFile());
  const uint32_t both = FileValue(a) + FileValue(b);
  EXPECT_EQ(Sums(scanner), (Values{FileValue(a), both, both}));
  EXPECT_TRUE(scanner.IsFinished());
}

TEST_F(ScannerTest, AFilesLevelDecidesWhichSumsItChanges) {
  struct Case {
    int level;
    Values changed;
  };
  const std::string data = Pattern(12345, 3);
  const uint32_t v = FileValue(data);
  for (const Case& c : {Case{0, {v, v, v}}, Case{1, {0, v, v}}, Case{2, {0, 0, v}}}) {
    // The file of the previous case has another name and would not be overwritten; left in place,
    // it would add its value to this case too.
    fs::remove_all(media_ / "Set");
    FSClearNameCache();
    WriteBytes(media_ / "Set" / ("g" + std::to_string(c.level) + ".bin"), data);
    DataChecksumScanner scanner;
    Start(scanner);
    // Called only to drive the scan to its end. It completes all levels, not just level 0, so even
    // the level 2 file is hashed by it.
    scanner.GetValue(0);
    EXPECT_EQ(Sums(scanner), c.changed) << "level " << c.level;
  }
}

TEST_F(ScannerTest, AbortZeroesTheSumsAndFinishesButKeepsTheLists) {
  WriteBytes(media_ / "Set" / "g0_a.bin", Pattern(100, 4));
  WriteBytes(media_ / "Set" / "g1_b.bin", Pattern(25000, 5));
  WriteBytes(media_ / "Set" / "g2_c.bin", Pattern(10, 6));
  DataChecksumScanner scanner;
  EXPECT_FALSE(scanner.IsRunning());
  EXPECT_FALSE(scanner.IsFinished());
  Start(scanner);
  EXPECT_EQ(scanner.GetPendingCount(), 3);
  scanner.Tick();  // the first file ends, the second stays open
  ASSERT_TRUE(scanner.HasOpenFile());
  ASSERT_NE(scanner.GetSum(0), 0u);
  // Of the three names one is done and one is open, which leaves g2_c.bin.
  EXPECT_EQ(scanner.GetPendingCount(), 1);
  scanner.Abort();
  EXPECT_FALSE(scanner.HasOpenFile());
  EXPECT_TRUE(scanner.IsFinished());
  EXPECT_FALSE(scanner.IsRunning());
  EXPECT_EQ(Sums(scanner), (Values{0, 0, 0}));
  EXPECT_EQ(scanner.GetPendingCount(), 1);
  scanner.Tick();  // no longer running: nothing moves
  EXPECT_EQ(scanner.GetPendingCount(), 1);
  // After Abort the scanner counts as finished, so GetValue returns the zeroed sum and does not
  // hash the remaining name.
  EXPECT_EQ(scanner.GetValue(2), 0u);
}

TEST_F(ScannerTest, NamesThatDoNotOpenAreDroppedWithoutAValue) {
  const std::string kept = Pattern(500, 7);
  WriteBytes(media_ / "Set" / "g0_gone.bin", "removed after listing");
  WriteBytes(media_ / "Set" / "g0_kept.bin", kept);
  WriteBytes(media_ / "Set" / "g1_gone.bin", "removed too");
  DataChecksumScanner scanner;
  Start(scanner);
  // AddFiles takes the names at once, so files deleted from here on are still queued and fail only
  // when the scanner tries to open them.
  ASSERT_EQ(scanner.GetPendingCount(), 3);
  fs::remove(media_ / "Set" / "g0_gone.bin");
  fs::remove(media_ / "Set" / "g1_gone.bin");
  FSClearNameCache();
  // One slice is enough: the two missing names use none of the budget, and the 500 bytes of the
  // third fit into it.
  scanner.Tick();
  EXPECT_EQ(scanner.GetPendingCount(), 0);
  EXPECT_TRUE(scanner.IsFinished());
  EXPECT_EQ(Sums(scanner), (Values{FileValue(kept), FileValue(kept), FileValue(kept)}));
}

// The hooks the digest asks, as the game session and the editor answer them.
bool gMissionLoaded = false;
// The hooks are lambdas without captures, so the answers they give are kept at namespace scope,
// where each test can change them.
bool gEditorExists = false;
int gSuspended = 0;

class DataDigestTest : public DigestTest {
 protected:
  void SetUp() override {
    // The base fixture goes first. The answers are then reset because they outlive a single test,
    // and a mission left loaded by one test would hold back the digest of the next.
    DigestTest::SetUp();
    gMissionLoaded = false;
    gEditorExists = false;
    gSuspended = 0;
    DataDigestHooks hooks;
    hooks.missionLoaded = [] { return gMissionLoaded; };
    hooks.editorExists = [] { return gEditorExists; };
    hooks.suspendFrontEnd = [] { ++gSuspended; };
    DataDigest::SetHooks(hooks);
  }
  void TearDown() override {
    // The hooks are replaced by empty ones before the base fixture goes, in the reverse order of
    // SetUp.
    DataDigest::SetHooks(DataDigestHooks());
    DigestTest::TearDown();
  }

  // The game's data: maps of the three groups, prototypes in sub-folders, data tables.
  Values WriteGameData() {
    const std::string m1 = Pattern(12000, 1), m2 = "map 2", m3 = "map 3", mx = Pattern(15000, 4),
                      kalen = "kalen", proto = Pattern(20000, 6), spec = "<spec/>";
    WriteBytes(media_ / "Maps" / "Pelan_fp1.zqm", m1);
    WriteBytes(media_ / "Maps" / "pelan_FP2.zqm", m2);  // names match without regard to case
    // This map lies in the data tree while the others lie in the media tree; both trees contribute
    // to group 0.
    WriteBytes(data_ / "Maps" / "Pelan_fp3.zqm", m3);
    WriteBytes(media_ / "Maps" / "Pelan_fpx.zqm", mx);
    WriteBytes(media_ / "Maps" / "Kalen_fp.zqm", kalen);
    WriteBytes(media_ / "Maps" / "Pelan_fp4.zqm", "not a multiplayer map");
    WriteBytes(media_ / "Prototypes" / "cars" / "van.zqp", proto);
    WriteBytes(media_ / "Prototypes" / "readme.txt", "not a prototype");
    WriteBytes(media_ / "Specs" / "units.xml", spec);
    WriteBytes(media_ / "Specs" / "sub" / "deep.xml", "Specs is not searched recursively");
    // Group 0 sums five files: three maps, one prototype and one data table. The "fpx" map comes
    // in with group 1 and the "Kalen" map with group 2. The fp4 map, the text file and the nested
    // table appear in no sum.
    const uint32_t v0 = FileValue(m1) + FileValue(m2) + FileValue(m3) + FileValue(proto) + FileValue(spec);
    const uint32_t v1 = v0 + FileValue(mx);
    return {v0, v1, v1 + FileValue(kalen)};
  }
};

TEST_F(DataDigestTest, StartQueuesTheGamesFileSetsAndUpdateStepsOncePerFrame) {
  const Values expected = WriteGameData();
  ASSERT_TRUE(DataDigest::Start());
  DataChecksumScanner& digest = DataDigest::GetScanner();
  EXPECT_EQ(digest.GetQueue(0).GetCount(), 5);
  EXPECT_EQ(digest.GetQueue(1).GetCount(), 1);
  EXPECT_EQ(digest.GetQueue(2).GetCount(), 1);
  int frames = 0;
  // The limit of 1000 frames turns a digest that makes no progress into a failed test instead of
  // an endless loop.
  while (!digest.IsFinished() && frames < 1000) {
    DataDigest::Update();
    ++frames;
  }
  // 12000 + 15000 + 20000 bytes and a few small files at 10000 bytes per frame.
  EXPECT_GE(frames, 5);
  // The seven files hold 47022 bytes, so four steps of 10000 cannot be enough and five are the
  // minimum. The upper limit leaves room for extra steps at file ends but would notice one step
  // per file and slice.
  EXPECT_LE(frames, 8);
  EXPECT_EQ(DataDigest::GetValue(0), expected[0]);
  EXPECT_EQ(DataDigest::GetValue(1), expected[1]);
  EXPECT_EQ(DataDigest::GetValue(2), expected[2]);
  EXPECT_EQ(gSuspended, 0);  // finished: the front end is left alone
}

TEST_F(DataDigestTest, GetValueCompletesAtOnceAfterSuspendingTheFrontEnd) {
  const Values expected = WriteGameData();
  DataDigest::Start();
  DataDigest::Update();
  EXPECT_EQ(DataDigest::GetValue(2), expected[2]);
  // The value was asked for while the digest still ran, so the front end is suspended once before
  // the rest is hashed in one go. The second request finds a finished digest and does not suspend
  // it again.
  EXPECT_EQ(gSuspended, 1);
  EXPECT_EQ(DataDigest::GetValue(0), expected[0]);
  EXPECT_EQ(gSuspended, 1);
}

TEST_F(DataDigestTest, AModificationsFilesTakeThePlaceOfTheDataTrees) {
  Values base = WriteGameData();
  WriteBytes(mods_ / "testmod" / "Specs" / "units.xml", "<modded/>");
  WriteBytes(mods_ / "testmod" / "Specs" / "extra.xml", "<extra/>");
  // The mod is chosen before Start, because the file names are collected there.
  zq_mod.SetWString(u"testmod");
  DataDigest::Start();
  // The mod's units.xml replaces the one of the data trees and extra.xml is added to it. The
  // subtraction may wrap below zero, but the addition to the base wraps back modulo 2^32. The same
  // difference applies to group 2, which contains group 0.
  const uint32_t delta = FileValue("<modded/>") + FileValue("<extra/>") - FileValue("<spec/>");
  EXPECT_EQ(DataDigest::GetValue(0), base[0] + delta);
  EXPECT_EQ(DataDigest::GetValue(2), base[2] + delta);
}

TEST_F(DataDigestTest, ARunningMissionPausesAndTheEditorAbandons) {
  WriteGameData();
  DataDigest::Start();
  DataChecksumScanner& digest = DataDigest::GetScanner();
  const int queued = digest.GetQueue(0).GetCount();

  gMissionLoaded = true;  // at normal speed (no zq_gamespeed variable: 1.0)
  // Ten updates without a change show that the digest is held, not merely slowed down.
  for (int i = 0; i < 10; ++i) DataDigest::Update();
  EXPECT_EQ(digest.GetQueue(0).GetCount(), queued);
  // At a game speed of 0.5 or below the digest goes on.
  BLCVar speed("zq_gamespeed", 0.5f);
  DataDigest::Update();
  // The count falls as soon as a file is opened, so a single update is enough to show progress.
  EXPECT_LT(digest.GetQueue(0).GetCount(), queued);
  // A paused game (speed 0) lets it go on too; speed 1 holds it again.
  const int pending = digest.GetPendingCount();
  speed.SetFloat(0.0f);
  DataDigest::Update();
  EXPECT_LT(digest.GetPendingCount(), pending);
  speed.SetFloat(1.0f);
  const int held = digest.GetPendingCount();
  for (int i = 0; i < 10; ++i) DataDigest::Update();
  EXPECT_EQ(digest.GetPendingCount(), held);

  gEditorExists = true;
  speed.SetFloat(1.0f);
  // With the mission gone and the speed at 1, the editor is the only reason left for the digest to
  // end.
  gMissionLoaded = false;
  DataDigest::Update();
  EXPECT_TRUE(digest.IsFinished());
  EXPECT_EQ(DataDigest::GetValue(0), 0u);
  EXPECT_EQ(DataDigest::GetValue(2), 0u);
}

TEST_F(DataDigestTest, RemovingTheModDeviceStopsADigestThatHoldsOneOfItsFiles) {
  WriteGameData();
  DataDigest::Start();
  // Whichever tree is listed first, one step cannot read all 47022 bytes, so the digest is still
  // at work when the device goes.
  DataDigest::Update();  // the first map is larger than one step: its file stays open
  ASSERT_TRUE(DataDigest::GetScanner().IsRunning());
  delete mod_;
  // Cleared so that the deleted device is not used again through the fixture's pointer.
  mod_ = nullptr;
  // The test does not call Abort itself: deleting the device ends the digest, and the value
  // becomes 0 instead of a partial sum.
  EXPECT_TRUE(DataDigest::GetScanner().IsFinished());
  EXPECT_EQ(DataDigest::GetValue(0), 0u);
}

}  // namespace
}  // namespace coretest
