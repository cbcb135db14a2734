// The achievements over a save folder in a temporary installation: the default file of a first
// start and its reading by the next, the "achieved" values, damaged and partial files, the
// freeplay counters with their unlocks, unlocking and its writes, a failed write, and the
// missions' seam with the HUD's popup.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/xml.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/events/pending_kind.h"
#include "game/missions/mission_achievements.h"
#include "game/scene/scene_seams.h"
#include "game/session/achievements.h"
#include "tests/baselib/xml_test_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;

// Each test plays one or more program starts over the same save folder. Start() stands for a
// start, so calling it twice shows what one run leaves on disk for the next, while File(),
// FileElements() and FileInode() look at the disk without going through the store.
class AchievementsTest : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // A fatal failure in the base SetUp() only returns from that function, so it has to be checked
    // here before the save folder is used.
    if (HasFatalFailure()) return;
    fs::create_directories(SaveFolder());
  }
  void TearDown() override {
    // The store goes before the base fixture takes down what it ran on.
    achievements.reset();
    ModDeviceFixture::TearDown();
  }
  fs::path File() const { return SaveFolder() / "achievements.xml"; }
  // A fresh store (the old one goes first), loaded.
  EAchievements& Start() {
    // Assigning the new store directly would construct it while the old one still lives and
    // destroy the old one last. The reset keeps the two from overlapping. References from an
    // earlier Start() dangle from here on.
    achievements.reset();
    achievements = std::make_unique<EAchievements>();
    achievements->Load();
    return *achievements;
  }
  // A file of the elements inside the root.
  void WriteFile(const std::string& elements) const {
    testsupport::WriteBytes(File(), "<Achievements>" + elements + "</Achievements>");
  }
  // The file's elements as "name=value" of their one attribute, in file order.
  std::vector<std::string> FileElements() const {
    std::vector<std::string> out;
    BLXmlDocument document;
    const BLWString url(u"save:achievements.xml");
    // An unreadable file or a different root gives an empty list, which a comparison with
    // DefaultElements() then reports as a mismatch.
    if (!document.LoadFile(url.GetText())) return out;
    const BLXmlElement* root = document.FirstChildElement();
    if (root == nullptr || BLWString(root->Value().GetText()) != BLWString(u"Achievements")) return out;
    for (const BLXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
      const BLXmlAttribute* attribute = e->FirstAttribute();
      std::string line = BLWString(e->Value().GetText()).ToNarrow().GetText();
      // An element without attributes is listed by its name alone.
      if (attribute != nullptr)
        line += " " + std::string(BLWString(attribute->Name()).ToNarrow().GetText()) + "=" +
                BLWString(attribute->Value()).ToNarrow().GetText();
      out.push_back(line);
    }
    return out;
  }
  // The file's identity: a replace gives the name a new file.
  ino_t FileInode() const {
    struct stat info {};
    // 0 stands for a file that can't be examined, such as a missing one.
    return stat(File().c_str(), &info) == 0 ? info.st_ino : 0;
  }

  std::unique_ptr<EAchievements> achievements;
};

// The file every achievement and counter at its default gives.
std::vector<std::string> DefaultElements() {
  // The file counts achievements from 1 and the store from 0, so Achievement_38 is index 37. With
  // the three counters this makes 41 elements, and their order matters to the comparison.
  std::vector<std::string> out;
  for (int k = 1; k <= 38; ++k) out.push_back("Achievement_" + std::to_string(k) + " achieved=0");
  for (int k = 1; k <= 3; ++k) out.push_back("value" + std::to_string(k) + " value=0");
  return out;
}

TEST_F(AchievementsTest, AFirstStartWritesTheDefaultFileAndTheNextReadsItWithoutWriting) {
  ASSERT_FALSE(fs::exists(File()));
  EAchievements& first = Start();
  EXPECT_EQ(first.GetFileName(), BLWString(u"save:achievements.xml"));
  ASSERT_TRUE(fs::exists(File()));
  EXPECT_EQ(FileElements(), DefaultElements());
  // Groups and text identifiers follow the index.
  const struct {
    int32_t index;
    int32_t group;
  } groups[] = {{0, 0}, {11, 0}, {12, 12}, {17, 12}, {18, 18}, {23, 18}, {24, 24}, {29, 24}, {30, 30}, {37, 30}};
  // A group is named by the first index of its range, and the table probes both ends of each
  // range: 12 and 17 both give 12, while 18 starts the next group.
  for (const auto& g : groups) EXPECT_EQ(first.GetEntry(g.index).mGroup, g.group) << g.index;
  EXPECT_STREQ(first.GetEntry(0).mTitleId.GetText(), "Title_Achievement_1");
  EXPECT_STREQ(first.GetEntry(37).mTextId.GetText(), "Text_Achievement_38");

  first.Unlock(4);
  first.SetCounter(1, 7);
  first.SetCounter(3, 0x5);
  ASSERT_TRUE(first.Save());
  // The bytes and the inode are taken after the last intended write. They then cover both the end
  // of the first store and the load of the second, neither of which may write.
  const std::string bytes = testsupport::ReadBytes(File());
  const ino_t inode = FileInode();

  EAchievements& second = Start();
  EXPECT_TRUE(second.IsAchieved(4));
  EXPECT_FALSE(second.IsAchieved(3));
  EXPECT_EQ(second.GetCounter(1), 7);
  EXPECT_EQ(second.GetCounter(2), 0);
  EXPECT_EQ(second.GetCounter(3), 0x5);
  EXPECT_EQ(testsupport::ReadBytes(File()), bytes);
  EXPECT_EQ(FileInode(), inode) << "a start that reads the file does not write it";
}

TEST_F(AchievementsTest, OnlyAchievedOneCountsAndMissingPartsKeepTheirDefaults) {
  struct Case {
    const char* element;  // Achievement_1, or nothing
    bool achieved;
  };
  // The row in capitals counts as achieved, so element and attribute names are matched regardless
  // of case.
  const Case cases[] = {
      {"<Achievement_1 achieved=\"1\"/>", true},  {"<Achievement_1 achieved=\"2\"/>", false},
      {"<Achievement_1 achieved=\"0\"/>", false}, {"<Achievement_1 achieved=\"-1\"/>", false},
      {"<Achievement_1 achieved=\"\"/>", false},  {"<Achievement_1/>", false},
      {"<ACHIEVEMENT_1 ACHIEVED=\"1\"/>", true},  {"", false},
  };
  for (const Case& c : cases) {
    // Counter 1 has no element and counter 3 has one without its attribute. Both must read as 0,
    // and neither may disturb the 12 of counter 2 between them.
    WriteFile(std::string(c.element) + "<value2 value=\"12\"/><value3/>");
    EAchievements& store = Start();
    EXPECT_EQ(store.IsAchieved(0), c.achieved) << c.element;
    EXPECT_EQ(store.GetCounter(1), 0) << c.element;
    EXPECT_EQ(store.GetCounter(2), 12) << c.element;
    EXPECT_EQ(store.GetCounter(3), 0) << c.element;
    // An entry the file lacks still names its texts.
    EXPECT_EQ(store.GetEntry(20).mGroup, 18) << c.element;
  }
  // Counters beyond what they can hold are brought back into range.
  WriteFile("<value1 value=\"5000\"/><value2 value=\"-4\"/><value3 value=\"-1\"/>");
  EAchievements& store = Start();
  EXPECT_EQ(store.GetCounter(1), 100);
  EXPECT_EQ(store.GetCounter(2), 0);
  // Counter 3 is a set of 18 bits, not a count. -1 has every bit set and keeps the low 18, giving
  // 0x3FFFF, where a clamp like that of the other two would give 0.
  EXPECT_EQ(store.GetCounter(3), 0x3FFFF);
}

TEST_F(AchievementsTest, ADamagedFileIsKeptAsideAndTheDefaultsAreWritten) {
  // The text breaks off inside a tag whose achieved="1" is already complete. Index 0 staying
  // locked shows that nothing is taken from the part before the break.
  const std::string broken = "<Achievements><Achievement_1 achieved=\"1\"";
  testsupport::WriteBytes(File(), broken);
  EAchievements& store = Start();
  EXPECT_FALSE(store.IsAchieved(0));
  EXPECT_EQ(testsupport::ReadBytes(SaveFolder() / "achievements.xml.damaged"), broken);
  EXPECT_TRUE(console_.Printed("!Could not read the achievements"));
  EXPECT_EQ(FileElements(), DefaultElements());
}

TEST_F(AchievementsTest, EventsSolvedAloneAndInMultiplayerFillTheirCounters) {
  struct Case {
    int32_t mode;
    int32_t counter;
    int32_t unlocks;
  };
  // Modes 0 to 2 are played alone, 3 and 4 together.
  const Case cases[] = {{0, 1, 35}, {1, 1, 35}, {2, 1, 35}, {3, 2, 37}, {4, 2, 37}};
  for (const Case& c : cases) {
    // The unlock of the previous round is saved. Without removing the file, mode 1 would start
    // with 35 already achieved and its first call would report no unlock.
    fs::remove(File());
    EAchievements& store = Start();
    // One short of the goal: the next solved event makes 100 and unlocks, and the one after it
    // must leave the counter at 100.
    store.SetCounter(c.counter, 99);
    const EAchievementUnlocks first = store.CountSolvedEvent(c.mode, "EFPSaboteur");
    EXPECT_EQ(store.GetCounter(c.counter), 100) << c.mode;
    ASSERT_EQ(first.count, 1) << c.mode;
    EXPECT_EQ(first.indices[0], c.unlocks) << c.mode;
    EXPECT_TRUE(store.IsAchieved(c.unlocks)) << c.mode;
    const EAchievementUnlocks again = store.CountSolvedEvent(c.mode, "EFPSaboteur");
    EXPECT_EQ(store.GetCounter(c.counter), 100) << c.mode;
    EXPECT_EQ(again.count, 0) << c.mode << ": nothing new to announce";
    // 3 - counter turns 1 into 2 and 2 into 1.
    EXPECT_EQ(store.GetCounter(3 - c.counter), 0) << c.mode << ": the other counter stays";
    // Every solved event is saved.
    EAchievements& read = Start();
    EXPECT_EQ(read.GetCounter(c.counter), 100) << c.mode;
    EXPECT_TRUE(read.IsAchieved(c.unlocks)) << c.mode;
  }
}

TEST_F(AchievementsTest, EveryMultiplayerKindSolvedOnceUnlocksTheirAchievement) {
  // The position in this list is the bit in counter 3, so "EFPRiotMob" at position 1 gives 1 << 1.
  // The last name is in lower case because kinds are matched regardless of case.
  const char* const kinds[] = {
      "EFPBombExplosion", "EFPRiotMob",     "EFPArsonist",       "EFPEarthquake", "EFPGasExplosion",
      "EFPRunningAmok",   "EFPEventMassCarambolage", "EFPPunchFest", "EFPHydrophobia", "EFPBlackout",
      "EFPTerroristAttack", "EFPTerrorists", "EFPForestFireMP",  "EFPSwineFlu",   "EFPSmog",
      "EFPJailbreak",     "EFPChopperCrash", "efpchristmastreeburn",
  };
  EAchievements& store = Start();
  // The same kind twice sets its bit once; a kind of the single-player list sets none.
  store.CountSolvedEvent(3, "EFPRiotMob");
  store.CountSolvedEvent(4, "efpriotmob");
  EXPECT_EQ(store.GetCounter(3), 1 << 1);
  store.CountSolvedEvent(3, "EFPSaboteur");
  store.CountSolvedEvent(0, "EFPArsonist");
  EXPECT_EQ(store.GetCounter(3), 1 << 1) << "alone, or another kind, sets no bit";
  // The calls in modes 3, 4 and 3 count here, repeated and unlisted kinds included. The one in
  // mode 0 does not.
  EXPECT_EQ(store.GetCounter(2), 3);
  // The riot bit is already set, and the other kinds fill the rest. Before the last one the
  // counter holds 0x1FFFF, so index 36 unlocks only at bit 17. Counter 2 ends at 21, far from 100,
  // so no second unlock joins the count.
  for (int bit = 0; bit < 18; ++bit) {
    const EAchievementUnlocks unlocks = store.CountSolvedEvent(4, kinds[bit]);
    EXPECT_EQ(store.IsAchieved(36), bit == 17) << kinds[bit];
    EXPECT_EQ(unlocks.count, bit == 17 ? 1 : 0) << kinds[bit];
  }
  EXPECT_EQ(store.GetCounter(3), 0x3FFFF);
  // Once achieved, further kinds change nothing.
  store.SetCounter(3, 0);
  store.CountSolvedEvent(3, "EFPSmog");
  EXPECT_EQ(store.GetCounter(3), 0);
  EXPECT_EQ(EAchievements::FindEventKindBit(nullptr), -1);
}

TEST_F(AchievementsTest, UnlockWritesEveryTimeAndIgnoresIndicesOutside) {
  EAchievements& store = Start();
  store.Unlock(37);
  EXPECT_TRUE(store.IsAchieved(37));
  // With the file gone, its return can only come from the second Unlock().
  fs::remove(File());
  store.Unlock(37);
  EXPECT_TRUE(fs::exists(File())) << "an achieved index is written again";
  fs::remove(File());
  // Valid indices are 0 to 37, so -1 and 38 lie just outside. GetEntry() answers them with entry 0
  // itself, which the comparison of addresses checks.
  for (int32_t index : {-1, 38, 1000}) {
    store.Unlock(index);
    EXPECT_FALSE(store.IsAchieved(index)) << index;
    EXPECT_EQ(&store.GetEntry(index), &store.GetEntry(0)) << index;
  }
  EXPECT_FALSE(fs::exists(File()));
  // A store that has not loaded has no file to write.
  EAchievements unnamed;
  unnamed.Unlock(2);
  EXPECT_TRUE(unnamed.IsAchieved(2));
  EXPECT_FALSE(unnamed.Save());
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(AchievementsTest, AFailedWriteKeepsTheOldFile) {
  EAchievements& store = Start();
  const std::string before = testsupport::ReadBytes(File());
  {
    // The limit lasts for this block only, so the Save() after it can succeed and write the unlock
    // that was kept in memory.
    xmltest::FileSizeLimit limit(16);
    store.Unlock(5);
    EXPECT_FALSE(store.Save());
  }
  EXPECT_TRUE(store.IsAchieved(5)) << "kept in memory";
  // The old bytes survive whole, so a failed write must not have cut the existing file short.
  EXPECT_EQ(testsupport::ReadBytes(File()), before);
  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(Start().IsAchieved(5));
}

// Indices are kept in call order, so an announcement made twice shows up as two entries.
class RecordingPopup final : public AchievementPopupHost {
 public:
  void ShowAchievement(int32_t index) override { shown.push_back(index); }
  std::vector<int32_t> shown;
};

TEST_F(AchievementsTest, MissionsUnlockThroughTheStoreAndThePopupReachesTheHud) {
  RecordingPopup popup;
  SetAchievementPopupHost(&popup);
  EAchievements& store = Start();
  MissionAchievements& seam = GetMissionAchievements();
  EXPECT_FALSE(seam.IsAchieved(0));
  seam.Unlock(0);
  // Unlocking and announcing are separate calls. Were Unlock() to announce as well, the list below
  // would hold 0 twice.
  seam.ShowPopup(0);
  EXPECT_TRUE(store.IsAchieved(0));
  EXPECT_TRUE(seam.IsAchieved(0));
  EXPECT_EQ(popup.shown, std::vector<int32_t>{0});
  EXPECT_TRUE(Start().IsAchieved(0)) << "saved at once";
  achievements.reset();
  // Without the store the missions' seam knows of nothing again.
  EXPECT_FALSE(GetMissionAchievements().IsAchieved(0));
  GetMissionAchievements().ShowPopup(1);
  EXPECT_EQ(popup.shown, std::vector<int32_t>{0});
  SetAchievementPopupHost(nullptr);
  // With no host set, the getter still returns an object that takes the call, and the earlier
  // popup hears nothing.
  GetAchievementPopupHost().ShowAchievement(2);
  EXPECT_EQ(popup.shown, std::vector<int32_t>{0});
}

// The freeplay controller's mode as the scene asks it.
class ModeFreeplay final : public SceneFreeplay {
 public:
  int GetMode() const override { return mode; }
  int mode = 0;
};

TEST_F(AchievementsTest, TheFreeplayControllerCountsSolvedEventsAndAnnouncesUnlocks) {
  RecordingPopup popup;
  SetAchievementPopupHost(&popup);
  ModeFreeplay freeplay;
  SetSceneFreeplay(&freeplay);
  EAchievements& store = Start();
  store.SetCounter(1, 98);
  {
    EFreeplay controller;
    EFPPendingKind riot("EFPRiotMob");
    controller.OnEventFinished(riot, false, true);
    EXPECT_EQ(store.GetCounter(1), 98) << "a failed event counts nothing";
    controller.OnEventFinished(riot, true, true);
    // The last argument differs between these two calls and both count: 98 becomes 99, then 100,
    // which unlocks and announces 35 once.
    controller.OnEventFinished(riot, true, false);
    EXPECT_EQ(store.GetCounter(1), 100);
    EXPECT_EQ(popup.shown, std::vector<int32_t>{35});
    // Counting follows the controller's own mode, as freeplay.mode stays 0 while the event lands
    // in counter 2.
    controller.SetMode(4);
    controller.OnEventFinished(riot, true, true);
    EXPECT_EQ(store.GetCounter(2), 1);
    EXPECT_EQ(store.GetCounter(3), 1 << 1);
  }
  EXPECT_EQ(Start().GetCounter(2), 1) << "saved";
  // Both setters were given addresses of locals, so they are cleared before those locals go.
  SetSceneFreeplay(nullptr);
  SetAchievementPopupHost(nullptr);
}

}  // namespace
