// A process killed (SIGKILL) at any moment while it writes the configuration and a savegame
// leaves each file either as it was or as the new one, whole: never empty, cut or mixed. A
// child process writes both files over and over, each round with other contents; the test
// kills it 20 times at different moments and checks what is on disk after each kill.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/savegame.h"
#include "baselib/archive.h"
#include "baselib/config.h"
#include "baselib/cvar.h"
#include "tests/baselib/vfs_test_support.h"

namespace {

constexpr int kSceneBytes = 1 << 20;
constexpr int kConfigEntries = 400;

// The scene text of a round: one letter, repeated.
char gRoundLetter = 'a';

// One round of writes: the savegame, then the configuration, both with the round's letter.
bool WriteRound(char letter) {
  gRoundLetter = letter;
  if (!SaveGame(u"save:kill.ksv", u"round")) return false;
  BLList<BLConfigEntry> entries;
  for (int i = 0; i < kConfigEntries; ++i) {
    const std::string name = "var" + std::to_string(i);
    const std::string value = std::string(3, letter) + "-" + std::to_string(i);
    entries.AddTail(BLConfigEntry{BLWString(name.c_str()), BLWString(value.c_str())});
  }
  BLXmlConfigStore store(BLWString(u"save:kill.cfg"));
  return store.Write(entries);
}

// The letter of the whole savegame on disk, or 0 when it is not a whole savegame of a round.
char SavegameLetter() {
  BLArchive archive;
  uint8_t* header = nullptr;
  int headerSize = 0;
  if (!archive.OpenRead(u"save:kill.ksv", &header, &headerSize, BLFM_READ, true)) return 0;
  delete[] header;
  if (headerSize != kSaveGameHeaderSize) return 0;
  int32_t first = 0;
  int32_t second = 0;
  archive.ReadInt32(first);
  archive.ReadInt32(second);
  BLString scene;
  archive.ReadString(scene);
  if (archive.HasFailed() || scene.GetLength() != kSceneBytes) return 0;
  const char letter = scene.GetText()[0];
  for (int i = 0; i < kSceneBytes; ++i) {
    if (scene.GetText()[i] != letter) return 0;
  }
  return letter;
}

// The letter of the whole configuration on disk, or 0 when it is not a whole one of a round.
char ConfigLetter() {
  BLXmlConfigStore store(BLWString(u"save:kill.cfg"));
  BLList<BLConfigEntry> entries;
  if (!store.Read(entries) || entries.GetCount() != kConfigEntries) return 0;
  char letter = 0;
  int i = 0;
  for (const auto* node = entries.GetHead(); node != nullptr; node = node->GetNext(), ++i) {
    const BLString value = node->mValue.value.ToNarrow();
    if (letter == 0) letter = value.GetText()[0];
    const std::string expected = std::string(3, letter) + "-" + std::to_string(i);
    if (expected != value.GetText()) return 0;
  }
  return letter;
}

class KilledWrites : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    VfsFixture::SetUp();
    CreateDevices();
    SaveGameHooks& hooks = GetSaveGameHooks();
    hooks = SaveGameHooks{};
    hooks.serializeScene = [](BLArchive& archive) {
      const std::string scene(static_cast<size_t>(kSceneBytes), gRoundLetter);
      archive.WriteString(scene.c_str());
      return true;
    };
  }
  void TearDown() override {
    GetSaveGameHooks() = SaveGameHooks{};
    VfsFixture::TearDown();
  }
};

TEST_F(KilledWrites, LeaveTheOldFileOrTheNewOneWholeEveryTime) {
  ASSERT_TRUE(WriteRound('a'));
  ASSERT_EQ(SavegameLetter(), 'a');
  ASSERT_EQ(ConfigLetter(), 'a');
  int killedMidway = 0;
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      // Rounds 'b' to 'z' and over again, telling the parent when the first one began.
      bool told = false;
      for (int round = 0;; ++round) {
        const char letter = static_cast<char>('b' + (run + round) % 25);
        if (!told) {
          const char c = 'w';
          if (write(ready[1], &c, 1) != 1) _exit(2);
          told = true;
        }
        if (!WriteRound(letter)) _exit(3);
      }
    }
    ASSERT_GT(child, 0);
    close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 60000), 1) << "the writer never started";
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    // Each run kills at another moment of the rounds.
    std::this_thread::sleep_for(std::chrono::microseconds(1500 * run + 200));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killedMidway;
    FSClearNameCache();
    EXPECT_NE(SavegameLetter(), 0) << "the savegame is not whole";
    EXPECT_NE(ConfigLetter(), 0) << "the configuration is not whole";
  }
  // The writer was still at work when it was killed (it never ends on its own).
  EXPECT_EQ(killedMidway, 20);
  // What the killed writes left behind is only their temporary files, which the next start-up
  // removes: afterwards the folder holds the two files alone.
  FSRemoveStaleTemporaries(SaveFolder());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(SaveFolder())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kill.cfg", "kill.ksv"}));
}

}  // namespace
