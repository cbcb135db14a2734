// An endless freeplay game on the demo map in this process, headless, with the scheduler's draws
// on and a random fire burning: after three game minutes it is saved, loaded and saved again,
// and the two savegames hold the same bytes. Where they differ, the failure names every actor
// record (and section) that differs, from the writer's record marks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/savegame.h"
#include "baselib/rand15.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/fire_object.h"
#include "game/scene/escene.h"
#include "game/scene/escene_savegame.h"
#include "game/session/game.h"
#include "tests/app/temp_home.h"
#include "tests/savegame/running_game.h"

namespace {

// The program's frames: a tenth of a second of game time each (PrepareRunningGame); the freeplay
// clock runs 24 game seconds a second by day.
constexpr int kFramesPerGameMinute = 25;

// A savegame's bytes after its header block (time of saving, thumbnail) and the writer's marks,
// as offsets into those bytes.
struct MarkedSavegame {
  std::string bytes;
  std::vector<SavegameSectionMarks::Mark> marks;
};

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The game saved in the slot through the program's own save, with the record marks.
MarkedSavegame SaveMarked(const apptest::TempHome& home, const std::string& slot) {
  MarkedSavegame saved;
  const size_t header = 1 + 4 + static_cast<size_t>(kSaveGameHeaderSize);
  SavegameSectionMarks marks(true);
  EXPECT_TRUE(SaveGameNarrow(("save:" + slot + ".ksv").c_str())) << slot;
  saved.bytes = ReadFileBytes(home.SaveFolder() / (slot + ".ksv"));
  EXPECT_GT(saved.bytes.size(), header) << slot;
  if (saved.bytes.size() <= header) return saved;
  saved.bytes.erase(0, header);
  for (const auto& [name, at] : marks.GetMarks())
    if (static_cast<size_t>(at) >= header) saved.marks.emplace_back(name, at - static_cast<int>(header));
  return saved;
}

// Each mark's bytes (up to the next mark), by the mark's name; a name met again gets its count.
std::map<std::string, std::string> SavegameRecords(const MarkedSavegame& saved) {
  std::map<std::string, std::string> records;
  std::map<std::string, int> seen;
  for (size_t k = 0; k < saved.marks.size(); ++k) {
    const size_t begin = static_cast<size_t>(saved.marks[k].second);
    const size_t end = k + 1 < saved.marks.size() ? static_cast<size_t>(saved.marks[k + 1].second) : saved.bytes.size();
    std::string name = saved.marks[k].first;
    if (++seen[name] > 1) name += " #" + std::to_string(seen[name]);
    records[name] = begin <= end && end <= saved.bytes.size() ? saved.bytes.substr(begin, end - begin) : std::string();
  }
  return records;
}

// The records and sections of the two savegames that differ: their names with the first byte
// that differs within each, or which savegame lacks them.
std::vector<std::string> DifferingRecords(const MarkedSavegame& first, const MarkedSavegame& second) {
  const std::map<std::string, std::string> a = SavegameRecords(first);
  const std::map<std::string, std::string> b = SavegameRecords(second);
  std::vector<std::string> differing;
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    if (other == b.end()) {
      differing.push_back(name + ": only in the first savegame");
      continue;
    }
    if (bytes == other->second) continue;
    size_t at = 0;
    while (at < bytes.size() && at < other->second.size() && bytes[at] == other->second[at]) ++at;
    std::ostringstream line;
    line << name << ": " << bytes.size() << " against " << other->second.size() << " bytes, first difference at byte "
         << at;
    differing.push_back(line.str());
  }
  for (const auto& [name, bytes] : b)
    if (a.count(name) == 0) differing.push_back(name + ": only in the second savegame");
  return differing;
}

// The fire objects of the scene that burn.
int BurningFireObjects(const EScene& scene) {
  int burning = 0;
  for (auto* node = scene.mActors.First(); node != nullptr; node = scene.mActors.Next(node))
    if (const auto* fire = dynamic_cast<const EFireObject*>(node->mValue); fire != nullptr && fire->IsBurning())
      ++burning;
  return burning;
}

TEST(FreeplayRoundTrip, TheDemoMapAfterMinutesOfPlaySavesLoadsAndSavesToTheSameBytes) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  runninggame::PrepareRunningGame(home, ZUN_BINARY);
  GameApp app;
  BLSeedRand15(7);
  // The game is shut down however the body ends.
  const auto body = [&app, &home] {
    ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
    Game* game = Game::Get();
    ASSERT_NE(game, nullptr);
    game->StartGame(FPM_NEVERENDING, BLWString(u"Pelan_fp1.zqm"));
    ASSERT_NE(EFreeplay::Running(), nullptr) << "freeplay did not start on the demo map";
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(app.Run());
    std::string why;
    ASSERT_TRUE(FreeplayPlayTrigger("EFPRandomFire", why)) << why;
    for (int frame = 0; frame < 3 * kFramesPerGameMinute; ++frame) ASSERT_TRUE(app.Run());
    ASSERT_NE(EScene::Get(), nullptr);
    EXPECT_GT(BurningFireObjects(*EScene::Get()), 0) << "a fire burns when the game is saved";

    const MarkedSavegame first = SaveMarked(home, "first");
    ASSERT_TRUE(LoadGameNarrow("save:first.ksv"));
    ASSERT_NE(EFreeplay::Running(), nullptr) << "the loaded game is a freeplay game";
    const MarkedSavegame second = SaveMarked(home, "second");
    EXPECT_GT(first.marks.size(), 100u) << "the writer marks every record";
    const std::vector<std::string> differing = DifferingRecords(first, second);
    EXPECT_TRUE(first.bytes == second.bytes)
        << "the loaded game saves " << second.bytes.size() << " bytes against " << first.bytes.size()
        << "; differing: " << ::testing::PrintToString(differing);
    EXPECT_TRUE(differing.empty()) << ::testing::PrintToString(differing);
    // The loaded game plays on.
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(app.Run());
  };
  body();
  app.Shutdown();
}

}  // namespace
