// Savegames in a temporary save folder: the header's bytes, play time and comment, the
// thumbnail, the mission values, the default comment, the scene hooks, refused headers that
// leave the running game alone, and saves that fail without harming the previous file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "app/savegame.h"
#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "baselib/utility.h"
#include "engine/render/image.h"
#include "tests/baselib/vfs_test_support.h"

namespace {

// What the hooks saw, and what they answer.
struct World {
  SaveGameSession session;
  // Whether the campaign lookup knows the session's mission; when false, the default comment has
  // to do without a campaign name.
  bool hasCampaignName = false;
  BLWString campaignName;
  eng::Image picture;
  bool captureWorks = false;
  int noticesShown = 0;
  int noticesClosed = 0;
  // The answer of the scene writer, given after it has already put its text into the archive.
  bool sceneSaves = true;
  std::string sceneText = "scene state";
  std::string loadedScene;
  bool sceneLoads = true;
  std::vector<std::string> events;
  // The two values last handed to the loading screen. They start at 99, which no test stores, so
  // an expected -1 proves that the hook was called and is not just a leftover default.
  int first = 99, second = 99;
};
// The world of the running test, through which the hooks, which capture nothing, reach its state.
// It is set only between SetUp and TearDown.
World* gWorld = nullptr;

// Replaces all hooks, so nothing of an earlier test stays installed. The hooks read gWorld when
// they are called, not when they are installed, so a test may change its world between two saves.
void InstallHooks() {
  SaveGameHooks& hooks = GetSaveGameHooks();
  hooks = SaveGameHooks{};
  hooks.getSession = [](SaveGameSession& s) { s = gWorld->session; };
  hooks.findCampaignMissionName = [](int index, BLWString& name) {
    // A name is found only for the session's own mission index, so a lookup with another index
    // shows up as a wrong comment.
    if (!gWorld->hasCampaignName || index != gWorld->session.missionIndex) return false;
    name = gWorld->campaignName;
    return true;
  };
  hooks.captureScreenshot = [](eng::Image& picture) {
    if (!gWorld->captureWorks) return false;
    picture = gWorld->picture;
    return true;
  };
  hooks.showNotice = [](const char* id) {
    ++gWorld->noticesShown;
    gWorld->events.push_back(std::string("notice ") + id);
  };
  hooks.closeNotice = [] { ++gWorld->noticesClosed; };
  // Writes before it answers: a refused scene leaves a partly written archive behind, which is the
  // case the failed-save test needs.
  hooks.serializeScene = [](BLArchive& archive) {
    archive.WriteString(gWorld->sceneText.c_str());
    return gWorld->sceneSaves;
  };
  hooks.deserializeScene = [](BLArchive& archive) {
    BLString text;
    archive.ReadString(text);
    gWorld->loadedScene = text.GetText();
    gWorld->events.push_back("scene");
    return gWorld->sceneLoads;
  };
  // Shown and hidden calls are logged with their text id, so the event list gives the order of the
  // loading steps as well as their presence.
  hooks.showLoadingScreen = [](int first, int second, bool show, const char* id) {
    gWorld->first = first;
    gWorld->second = second;
    gWorld->events.push_back(std::string("loading ") + (show ? "shown " : "hidden ") + id);
  };
  hooks.loadingFinished = [] { gWorld->events.push_back("finished"); };
  hooks.closeLoadingScreen = [] { gWorld->events.push_back("closed"); };
  hooks.endMission = [] { gWorld->events.push_back("end mission"); };
}

// Gives each test a save folder of its own and a fresh World behind the hooks. The base fixture is
// set up first and torn down last, because the devices and the save folder belong to it.
class SaveGameTest : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    VfsFixture::SetUp();
    CreateDevices();
    gWorld = &world_;
    InstallHooks();
  }
  void TearDown() override {
    // The hooks go before the pointer they use is cleared, so none that dereferences a null gWorld
    // stays installed.
    GetSaveGameHooks() = SaveGameHooks{};
    gWorld = nullptr;
    VfsFixture::TearDown();
  }

  std::string SavePath(const char* name) const { return SaveFolder() + "/" + name; }
  std::string FileBytes(const char* name) const { return vfstest::ReadBytes(SavePath(name)); }

  // Reads four bytes as a little-endian number, from the highest byte down: 02 00 00 00 gives 2.
  // The offset is not checked, so callers first assert that the file is long enough.
  static uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
  }

  // Writes an archive with a leading block of the given size whose first word is `version`.
  void WriteArchive(const char16_t* url, int blockSize, uint32_t version, bool missionValues) {
    std::vector<uint8_t> block(static_cast<size_t>(blockSize), 0);
    // The version fills the first four bytes, so blockSize must be at least 4; the rest of the
    // block stays zero.
    std::memcpy(block.data(), &version, 4);
    BLArchive archive;
    ASSERT_TRUE(archive.OpenWrite(url, block.data(), blockSize, BLFM_WRITE));
    // The two values stand between the block and the scene text. Leaving them out gives the layout
    // that a version 1 file is read with.
    if (missionValues) {
      archive.WriteInt32(7);
      archive.WriteInt32(-1);
    }
    archive.WriteString("old scene");
    ASSERT_TRUE(archive.Close());
  }

  World world_;
};

// At 20 ticks a second, 35999 ticks are 1799.95 s and give 1800, while 35989 are 1799.45 s and
// give 1799. Ten ticks are exactly half a second and round up to 1. Negative ticks and a rate of
// zero both give 0.
TEST(SaveGamePlayTime, RoundsHalfSecondsUp) {
  struct Case {
    int64_t ticks;
    float tps;
    uint32_t seconds;
  } cases[] = {{35999, 20, 1800}, {35989, 20, 1799}, {0, 20, 0}, {10, 20, 1}, {9, 20, 0},
               {-50, 20, 0}, {100, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ComputePlayTime(c.ticks, c.tps), c.seconds) << c.ticks;
  }
  // 2^40 ticks at 20 a second are about 55 billion seconds, more than 32 bits hold, so the result
  // stops at the largest value instead of wrapping.
  EXPECT_EQ(ComputePlayTime(int64_t{1} << 40, 20), 0xFFFFFFFFu);
}

TEST_F(SaveGameTest, HeaderBytesRoundTripWithThumbnail) {
  world_.session = {true, true, 12, false, -1, -1, 35999};
  world_.captureWorks = true;
  // 500 × 332: each thumbnail pixel is the mean of a 2 × 2 block.
  world_.picture = eng::Image(500, 332);
  // Red alternates between 10 and 20 along a row, so only real averaging gives 15; picking single
  // pixels would give 10 or 20. Green and blue are constant within a 2 × 2 block, so thumbnail
  // pixel (x, y) must hold y and x, which also shows up a swapped or shifted axis.
  for (int y = 0; y < 332; ++y)
    for (int x = 0; x < 500; ++x)
      world_.picture.SetPixel(x, y, eng::Color{static_cast<uint8_t>(x % 2 == 0 ? 10 : 20), static_cast<uint8_t>(y / 2 % 256),
                                               static_cast<uint8_t>(x / 2 % 256), 255});
  // Clock readings on both sides of the save bound the creation time stored in the header.
  const uint64_t before = BLLocalFileTimeNow();
  ASSERT_TRUE(SaveGame(u"save:slot1.ksv", u"Before the bridge"));
  const uint64_t after = BLLocalFileTimeNow();
  EXPECT_EQ(world_.noticesShown, 1);
  EXPECT_EQ(world_.noticesClosed, 1);
  EXPECT_TRUE(console_.Printed("Serialize->Init SaveGameHeader"));
  EXPECT_TRUE(console_.Printed("Serialize->Opening file"));
  EXPECT_FALSE(console_.Printed("Serialize->GetDefaultSaveGameComment"));

  const std::string bytes = FileBytes("slot1.ksv");
  // One leading byte, a four-byte block size, the 125040-byte header and two four-byte mission
  // values make 125053 bytes; anything beyond that is the scene.
  ASSERT_GT(bytes.size(), 125053u);
  EXPECT_EQ(bytes[0], '\0');
  EXPECT_EQ(U32(bytes, 1), 125040u);
  EXPECT_EQ(U32(bytes, 5), 2u);
  // The play time lies 12 bytes into the header, which itself starts at file offset 5. The
  // session's 35999 ticks become 1800 seconds.
  EXPECT_EQ(U32(bytes, 5 + 12), 1800u);
  EXPECT_EQ(U32(bytes, 125045), 12u);
  EXPECT_EQ(U32(bytes, 125049), 0xFFFFFFFFu);

  // The buffer is filled with 0xEE, so a header byte that the read leaves unwritten fails the
  // comparison with the file.
  std::vector<uint8_t> header(kSaveGameHeaderSize, 0xEE);
  ASSERT_TRUE(ReadSaveGameHeader(u"save:slot1.ksv", header.data()));
  EXPECT_EQ(std::memcmp(header.data(), bytes.data() + 5, kSaveGameHeaderSize), 0);
  SaveGameHeaderInfo info;
  ParseSaveGameHeader(header.data(), info);
  EXPECT_EQ(info.version, 2u);
  // The addition stands on the left because the times are unsigned and a subtraction could wrap;
  // both bounds allow a slack of 10000 clock units.
  EXPECT_GE(info.creationTime + 10000, before);
  EXPECT_LE(info.creationTime, after + 10000);
  EXPECT_EQ(info.playTime, 1800u);
  EXPECT_EQ(std::u16string(info.comment.GetText()), u"Before the bridge");
  EXPECT_EQ(info.width, 250u);
  EXPECT_EQ(info.height, 166u);
  EXPECT_EQ(info.bytesPerPixel, 3u);
  // The samples include the first and last row and column. For (249, 165) the offset is (165 * 250
  // + 249) * 3 = 124497, the last three bytes of a 250 × 166 picture. Pixels are stored as blue,
  // green, red, the reverse of the order in which the colour was given.
  for (int y : {0, 1, 100, 165}) {
    for (int x : {0, 3, 127, 249}) {
      const uint8_t* p = info.pixels + (y * 250 + x) * 3;
      EXPECT_EQ(p[0], static_cast<uint8_t>(x % 256)) << x << "," << y;  // blue
      EXPECT_EQ(p[1], static_cast<uint8_t>(y % 256));                    // green
      EXPECT_EQ(p[2], 15);                                               // red: mean of 10 and 20
    }
  }

  // With the session cleared, the 12 and -1 seen by the loading screen can only come from the
  // file.
  world_.session = {};
  ASSERT_TRUE(LoadGame(u"save:slot1.ksv"));
  EXPECT_EQ(world_.loadedScene, "scene state");
  EXPECT_EQ(world_.first, 12);
  EXPECT_EQ(world_.second, -1);
  EXPECT_EQ(world_.events.back(), "finished");
}

TEST_F(SaveGameTest, CommentIsCutAt255CharactersAndZeroTerminated) {
  std::u16string longComment(300, u'x');
  // The letters cycle through the alphabet, so a comment cut at the wrong place or copied from a
  // wrong start differs from the expected text.
  for (size_t i = 0; i < longComment.size(); ++i) longComment[i] = static_cast<char16_t>(u'a' + i % 26);
  ASSERT_TRUE(SaveGame(u"save:long.ksv", longComment.c_str()));
  std::vector<uint8_t> header(kSaveGameHeaderSize);
  ASSERT_TRUE(ReadSaveGameHeader(u"save:long.ksv", header.data()));
  SaveGameHeaderInfo info;
  ParseSaveGameHeader(header.data(), info);
  EXPECT_EQ(std::u16string(info.comment.GetText()), longComment.substr(0, 255));
  // The comment starts at header byte 16 with two bytes a character. Its 255 characters end at
  // byte 510 of the field, and the two bytes after them are the terminator.
  EXPECT_EQ(header[16 + 510], 0);
  EXPECT_EQ(header[16 + 511], 0);
  // Without a capture the screenshot fields stay 0.
  EXPECT_EQ(info.width, 0u);
  EXPECT_EQ(info.height, 0u);
  EXPECT_EQ(info.bytesPerPixel, 0u);
  // A step of 997 is no multiple of 3, so the samples fall on all three colour channels.
  for (int i = 0; i < kSaveGameThumbnailBytes; i += 997) EXPECT_EQ(info.pixels[i], 0);
}

// For a freeplay session the two stored values are its own pair, even though a mission index of 0
// is set too; otherwise they are the mission index, or -1 without a mission, and -1. Only the
// mission that the campaign knows gets its name as the comment.
TEST_F(SaveGameTest, MissionValuesAndDefaultComments) {
  struct Case {
    const char* name;
    SaveGameSession session;
    bool campaign;
    int first, second;
    const char16_t* comment;
  } cases[] = {
      {"no session", {}, false, -1, -1, u"unknown mission"},
      {"session without mission", {true, false, -1, false, -1, -1, 0}, false, -1, -1, u"unknown mission"},
      {"campaign mission", {true, true, 4, false, -1, -1, 0}, true, 4, -1, u"The Harbour"},
      {"mission outside the campaign", {true, true, 40, false, -1, -1, 0}, false, 40, -1, u"unknown mission"},
      {"freeplay challenge", {true, true, 0, true, 3, 1, 0}, false, 3, 1, u"ID_FREEPLAY_CHALLENGE"},
      {"freeplay multiplayer", {true, true, 0, true, 5, 4, 0}, false, 5, 4, u"ID_FREEPLAY_CHALLENGE_MP"},
      {"freeplay of an unknown kind", {true, true, 0, true, 2, 9, 0}, false, 2, 9, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.session = c.session;
    world_.hasCampaignName = c.campaign;
    world_.campaignName = u"The Harbour";
    // The text starts out non-empty, so the unknown freeplay kind, which expects an empty comment,
    // shows that the old text is replaced.
    BLWString comment(u"old");
    GetDefaultSaveGameComment(comment);
    EXPECT_EQ(std::u16string(comment.GetText()), c.comment);

    // Saved without a comment, so the header has to carry the default one checked above.
    ASSERT_TRUE(SaveGame(u"save:values.ksv"));
    const std::string bytes = FileBytes("values.ksv");
    ASSERT_GT(bytes.size(), 125053u);
    // The cast turns the stored 0xFFFFFFFF back into -1 for the comparison.
    EXPECT_EQ(static_cast<int32_t>(U32(bytes, 125045)), c.first);
    EXPECT_EQ(static_cast<int32_t>(U32(bytes, 125049)), c.second);
    std::vector<uint8_t> header(kSaveGameHeaderSize);
    ASSERT_TRUE(ReadSaveGameHeader(u"save:values.ksv", header.data()));
    SaveGameHeaderInfo info;
    ParseSaveGameHeader(header.data(), info);
    EXPECT_EQ(std::u16string(info.comment.GetText()), c.comment);
  }
  EXPECT_TRUE(console_.Printed("Serialize->GetDefaultSaveGameComment"));
}

TEST_F(SaveGameTest, RefusedHeadersLeaveTheRunningGameAlone) {
  // One byte short of the header size, with a supported version, so the size alone is the reason
  // for refusal. The next two files have the right size and differ only in the version, one above
  // and one below the supported range.
  WriteArchive(u"save:short.ksv", 125039, 2, true);
  WriteArchive(u"save:newer.ksv", 125040, 3, true);
  WriteArchive(u"save:zero.ksv", 125040, 0, true);
  std::vector<uint8_t> header(kSaveGameHeaderSize);
  for (const char16_t* name : {u"save:short.ksv", u"save:newer.ksv", u"save:zero.ksv", u"save:missing.ksv"}) {
    world_.events.clear();
    EXPECT_FALSE(ReadSaveGameHeader(name, header.data()));
    EXPECT_FALSE(LoadGame(name));
    // An empty list means that no loading screen was shown, the mission was not ended and no scene
    // was read.
    EXPECT_TRUE(world_.events.empty()) << "the running game was touched";
  }
  EXPECT_TRUE(console_.Printed("Invalid save game 'save:short.ksv'"));
  EXPECT_TRUE(console_.Printed("Save game 'save:newer.ksv': version 3 not supported"));
  EXPECT_TRUE(console_.Printed("Can't open file 'save:missing.ksv'"));

  // A file whose mission values are cut off fails before the game ends too.
  {
    std::vector<uint8_t> block(kSaveGameHeaderSize, 0);
    // The first byte alone makes the little-endian version word 2, so the header is accepted and
    // loading gets as far as the mission values.
    block[0] = 2;
    BLArchive archive;
    ASSERT_TRUE(archive.OpenWrite(u"save:cut.ksv", block.data(), kSaveGameHeaderSize, BLFM_WRITE));
    // Two bytes stand where the first mission value takes four.
    archive.WriteInt16(1);
    ASSERT_TRUE(archive.Close());
  }
  world_.events.clear();
  EXPECT_FALSE(LoadGame(u"save:cut.ksv"));
  EXPECT_TRUE(world_.events.empty());
}

TEST_F(SaveGameTest, VersionOneLoadsWithoutMissionValues) {
  WriteArchive(u"save:old.ksv", 125040, 1, false);
  std::vector<uint8_t> header(kSaveGameHeaderSize);
  // Reading a header demands the current version, while loading below still takes version 1; the
  // two must not be given one shared check.
  EXPECT_FALSE(ReadSaveGameHeader(u"save:old.ksv", header.data()));
  EXPECT_TRUE(console_.Printed("Save game 'save:old.ksv': version 1 not supported"));
  ASSERT_TRUE(LoadGame(u"save:old.ksv"));
  // The file holds no mission values, so the loading screen gets -1 for both, in place of the 99
  // they started with.
  EXPECT_EQ(world_.first, -1);
  EXPECT_EQ(world_.second, -1);
  EXPECT_EQ(world_.loadedScene, "old scene");
  // The loading screen comes up before the running mission ends, and the scene is read only after
  // that. The scene reader may therefore rely on the old mission being gone.
  const std::vector<std::string> expected = {"loading shown ID_GAME_IS_LOADING", "end mission", "scene", "finished"};
  EXPECT_EQ(world_.events, expected);
}

TEST_F(SaveGameTest, FailedSceneLoadClosesTheLoadingScreen) {
  ASSERT_TRUE(SaveGame(u"save:a.ksv", u"a"));
  world_.events.clear();
  world_.sceneLoads = false;
  EXPECT_FALSE(LoadGame(u"save:a.ksv"));
  EXPECT_TRUE(console_.Printed("Serialization failed"));
  // The last event has to be the closing of the screen and not "finished", or a failed load would
  // pass for a completed one.
  EXPECT_EQ(world_.events.back(), "closed");

  // A scene that reads past the end fails the load as well.
  world_.sceneLoads = true;
  world_.events.clear();
  // The save holds a single scene text, so the second read runs past the end. The hook still
  // answers true, which leaves the archive's own failure state as the only sign that the load went
  // wrong.
  GetSaveGameHooks().deserializeScene = [](BLArchive& archive) {
    BLString text;
    archive.ReadString(text);
    archive.ReadString(text);
    return true;
  };
  EXPECT_FALSE(LoadGame(u"save:a.ksv"));
  EXPECT_EQ(world_.events.back(), "closed");
}

TEST_F(SaveGameTest, FailedSavesKeepThePreviousFile) {
  ASSERT_TRUE(SaveGame(u"save:keep.ksv", u"first"));
  const std::string original = FileBytes("keep.ksv");
  ASSERT_FALSE(original.empty());

  // The scene cannot be written.
  world_.sceneSaves = false;
  // Other text than in the first save, so a file that had been replaced would differ from the
  // original.
  world_.sceneText = "second";
  // The first save closed a notice too; counting from zero shows that the failing save also takes
  // its notice down.
  world_.noticesClosed = 0;
  EXPECT_FALSE(SaveGame(u"save:keep.ksv", u"second"));
  EXPECT_EQ(world_.noticesClosed, 1);
  EXPECT_EQ(FileBytes("keep.ksv"), original);
  EXPECT_TRUE(console_.Printed("Could not write save game 'save:keep.ksv'"));

  // The folder cannot be written (a plain file stands where the folder should be).
  world_.sceneSaves = true;
  vfstest::WriteBytes(SavePath("blocked"), "not a folder");
  EXPECT_FALSE(SaveGame(u"save:blocked/slot.ksv", u"x"));

  // The disk refuses the bytes midway (a file-size limit stands for a full disk, for any user,
  // root included): the old save stays whole.
  const std::string folder = SavePath("locked");
  std::filesystem::create_directories(folder);
  world_.sceneSaves = true;
  world_.sceneText = "first";
  ASSERT_TRUE(SaveGame(u"save:locked/keep.ksv", u"first"));
  const std::string lockedOriginal = FileBytes("locked/keep.ksv");
  {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 4096 bytes are far less than the header alone, so the save cannot fit. Only the soft limit
    // is lowered, because a process without privileges may raise that again up to the hard limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    world_.sceneText = "second";
    const bool saved = SaveGame(u"save:locked/keep.ksv", u"second");
    // The limit holds for the whole process, so it is lifted before the expectations run and
    // anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(FileBytes("locked/keep.ksv"), lockedOriginal);
  }
  int files = 0;
  // The iterator does not descend into folders, so "locked" counts as one entry whatever it holds.
  for (const auto& entry : std::filesystem::directory_iterator(SaveFolder())) {
    (void)entry;
    ++files;
  }
  // keep.ksv, blocked, locked: no temporary files are left behind.
  EXPECT_EQ(files, 3);
}

TEST_F(SaveGameTest, NarrowNamesAndTinyCaptures) {
  world_.captureWorks = true;
  // A single colour comes out the same however the picture is enlarged, so the check does not
  // depend on the scaling method.
  world_.picture = eng::Image(3, 2, eng::Color{30, 60, 90, 255});
  ASSERT_TRUE(SaveGameNarrow("save:narrow.ksv"));
  std::vector<uint8_t> header(kSaveGameHeaderSize);
  ASSERT_TRUE(ReadSaveGameHeader(u"save:narrow.ksv", header.data()));
  SaveGameHeaderInfo info;
  ParseSaveGameHeader(header.data(), info);
  EXPECT_EQ(info.width, 250u);
  // The last pixel of the thumbnail shows that even a 3 × 2 capture fills the full 250-wide
  // picture to its end, again in the order blue, green, red.
  const uint8_t* last = info.pixels + kSaveGameThumbnailBytes - 3;
  EXPECT_EQ(last[0], 90);
  EXPECT_EQ(last[1], 60);
  EXPECT_EQ(last[2], 30);
  EXPECT_TRUE(LoadGameNarrow("save:narrow.ksv"));
  // A null name is refused by returning false, for loading and saving alike.
  EXPECT_FALSE(LoadGameNarrow(nullptr));
  EXPECT_FALSE(SaveGameNarrow(nullptr));
}

}  // namespace
