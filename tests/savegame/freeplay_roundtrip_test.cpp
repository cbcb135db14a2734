// An endless freeplay game on the demo map in this process, headless, with the scheduler's draws
// on and a house burning: after three game minutes, and again once the scheduler has drawn an
// event, it is saved, loaded and saved again, and the two savegames hold the same bytes. Where
// they differ, the failure names every actor record (and section) that differs, from the
// writer's record marks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/savegame.h"
#include "baselib/rand15.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer_seam.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/escene_savegame.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "tests/app/temp_home.h"
#include "tests/savegame/running_game.h"

namespace {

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

// Up to `count` bytes from `at` in hexadecimal.
std::string HexBytes(const std::string& bytes, size_t at, size_t count) {
  std::ostringstream out;
  out << std::hex << std::setfill('0');
  for (size_t k = at; k < bytes.size() && k < at + count; ++k)
    out << std::setw(2) << static_cast<unsigned>(static_cast<unsigned char>(bytes[k]));
  return out.str();
}

// The records and sections of the two savegames that differ: their names with the first byte
// that differs within each (and the bytes from there), or which savegame lacks them.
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
    line << " (" << HexBytes(bytes, at, 8) << " against " << HexBytes(other->second, at, 8) << ")";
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

// The fire objects of the first house (in identifier order) that has some catch fire; false when
// no house has fire objects.
bool IgniteAHouse(EScene& scene) {
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* house = dynamic_cast<EGenericObject*>(node->mValue);
    if (house == nullptr || house->GetKind() != AK_HOUSE || house->mFireObjects.empty()) continue;
    for (Actor* actor : house->mFireObjects)
      if (auto* fire = dynamic_cast<EFireObject*>(actor)) fire->Ignite();
    return true;
  }
  return false;
}

// The events the freeplay game starts, by kind.
class StartedEvents : public FreeplayObserver {
 public:
  void OnFreeplayEventStarted(const char* kind, int32_t) override { kinds.emplace_back(kind != nullptr ? kind : ""); }
  std::vector<std::string> kinds;
};

// The scene's clock in seconds since midnight.
int ClockSeconds() {
  const SceneTime& time = EScene::Get()->GetTimeOfDay();
  return (time.hour * 60 + time.minute) * 60 + time.second;
}

// Frames of the program until the scene's clock has gone on by `minutes` game minutes; false
// (with a failure) when a frame fails or the clock has not got there in a generous number of
// frames.
bool PlayGameMinutes(GameApp& app, int minutes) {
  const int until = ClockSeconds() + 60 * minutes;
  for (int frame = 0; frame < 200 * minutes; ++frame) {
    if (!app.Run()) {
      ADD_FAILURE() << "a frame failed";
      return false;
    }
    if (ClockSeconds() >= until) return true;
  }
  ADD_FAILURE() << "the clock did not go on by " << minutes << " game minutes";
  return false;
}

// The running game saved, loaded and saved again: the two savegames hold the same bytes, and
// where they do not, the failure names the records that differ.
void ExpectSaveLoadSaveAlike(const apptest::TempHome& home) {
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
}

// The demo map's game after three game minutes with a house burning, and again once the
// scheduler has drawn an event: the rail gates closing for the train, the
// crossing's triggers, the kiosk's open door and a tree of the map kept still all come back as
// they were (each once saved differently after a load).
TEST(FreeplayRoundTrip, TheDemoMapAfterMinutesOfPlaySavesLoadsAndSavesToTheSameBytes) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  runninggame::PrepareRunningGame(home, ZUN_BINARY);
  GameApp app;
  StartedEvents started;
  SetFreeplayObserver(&started);
  BLSeedRand15(7);
  // The game is shut down however the body ends.
  const auto body = [&app, &home, &started] {
    ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
    Game* game = Game::Get();
    ASSERT_NE(game, nullptr);
    game->StartGame(FPM_NEVERENDING, BLWString(u"Pelan_fp1.zqm"));
    ASSERT_NE(EFreeplay::Running(), nullptr) << "freeplay did not start on the demo map";
    ASSERT_NE(EScene::Get(), nullptr);
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(app.Run());
    // A house catches fire (an event's fire would hold back the scheduler's draws while it runs).
    ASSERT_TRUE(IgniteAHouse(*EScene::Get()));
    ASSERT_TRUE(PlayGameMinutes(app, 3));
    EXPECT_GT(BurningFireObjects(*EScene::Get()), 0) << "a fire burns when the game is saved";
    {
      SCOPED_TRACE("after three game minutes");
      ExpectSaveLoadSaveAlike(home);
    }
    // The loaded game plays on until the scheduler has drawn an event, and a game minute more.
    const size_t triggered = started.kinds.size();
    for (int minute = 0; minute < 30 && started.kinds.size() == triggered; ++minute)
      ASSERT_TRUE(PlayGameMinutes(app, 1));
    ASSERT_GT(started.kinds.size(), triggered) << "the scheduler drew no event in half an hour";
    ASSERT_TRUE(PlayGameMinutes(app, 1));
    {
      SCOPED_TRACE("after an event drawn");
      ExpectSaveLoadSaveAlike(home);
    }
    // The loaded game plays on.
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(app.Run());
  };
  body();
  app.Shutdown();
  SetFreeplayObserver(nullptr);
}

// The savegames of a game played on from a save as it runs and of the same game loaded from that
// save and played on alike hold the same bytes; where they differ, the failure names the records.
void ExpectSameSavegames(const MarkedSavegame& ran, const MarkedSavegame& loaded) {
  EXPECT_GT(ran.marks.size(), 100u) << "the writer marks every record";
  const std::vector<std::string> differing = DifferingRecords(ran, loaded);
  EXPECT_TRUE(ran.bytes == loaded.bytes) << "the loaded game saves " << loaded.bytes.size() << " bytes against "
                                         << ran.bytes.size() << "; differing: " << ::testing::PrintToString(differing);
  EXPECT_TRUE(differing.empty()) << ::testing::PrintToString(differing);
}

// The same game a frame (two ticks) and ten frames after a save at minute two with a house
// burning, once played on as it runs and once loaded from the save: both save the same bytes,
// record by record. A load once left, a frame on, the civilians' animations where they stood
// (the main view had seen none of the loaded game's entities, and only what it saw animated), a
// person's flight from the fire measured on another tick's fire turn (the turn's phase was the
// running game's), the weather's state a tick longer (its remaining ticks were counted from the
// running game's tick count) and the fire effects' particles drawn from other random numbers.
TEST(FreeplayRoundTrip, AGameLoadedAndSteppedOnSavesAsTheSavedOneSteppedOn) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  runninggame::PrepareRunningGame(home, ZUN_BINARY);
  GameApp app;
  BLSeedRand15(7);
  const auto body = [&app, &home] {
    ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
    Game* game = Game::Get();
    ASSERT_NE(game, nullptr);
    game->StartGame(FPM_NEVERENDING, BLWString(u"Pelan_fp1.zqm"));
    ASSERT_NE(EFreeplay::Running(), nullptr) << "freeplay did not start on the demo map";
    ASSERT_NE(EScene::Get(), nullptr);
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(app.Run());
    ASSERT_TRUE(IgniteAHouse(*EScene::Get()));
    ASSERT_TRUE(PlayGameMinutes(app, 2));
    ASSERT_GT(BurningFireObjects(*EScene::Get()), 0) << "a fire burns when the game is saved";
    ASSERT_TRUE(SaveGameNarrow("save:minute2.ksv"));
    ASSERT_TRUE(app.Run());
    const MarkedSavegame ranFrame = SaveMarked(home, "ran_frame");
    for (int frame = 1; frame < 10; ++frame) ASSERT_TRUE(app.Run());
    const MarkedSavegame ranFrames = SaveMarked(home, "ran_frames");
    ASSERT_TRUE(LoadGameNarrow("save:minute2.ksv"));
    ASSERT_TRUE(app.Run());
    {
      SCOPED_TRACE("a frame after the load");
      ExpectSameSavegames(ranFrame, SaveMarked(home, "loaded_frame"));
    }
    for (int frame = 1; frame < 10; ++frame) ASSERT_TRUE(app.Run());
    {
      SCOPED_TRACE("ten frames after the load");
      ExpectSameSavegames(ranFrames, SaveMarked(home, "loaded_frames"));
    }
  };
  body();
  app.Shutdown();
}

// What a frame left of the scene's clock and wind.
struct ClockAndWind {
  int clock = 0;
  float windDirection = 0.0f;
  float windStrength = 0.0f;
  bool operator==(const ClockAndWind&) const = default;
};

// Frames of the program, with the scene's clock and wind after each.
std::vector<ClockAndWind> PlayFramesWatching(GameApp& app, int frames) {
  std::vector<ClockAndWind> seen;
  for (int frame = 0; frame < frames; ++frame) {
    if (!app.Run()) {
      ADD_FAILURE() << "a frame failed";
      break;
    }
    const EScene& scene = *EScene::Get();
    seen.push_back({ClockSeconds(), scene.mWind->GetDirection(), scene.mWind->GetStrength()});
  }
  return seen;
}

// The same seeded game played on from a save at minute two for eight game minutes, once as it
// runs and once loaded from the savegame: the scheduler starts the same events after the save,
// the clock turns its seconds on the same frames (a load once started the clock's second afresh,
// and the loaded game's clock lagged behind the saved one's by up to a second) and the wind
// blows as it did (a load once turned it towards the climate's direction of the weather state,
// not the one drawn when the state began).
TEST(FreeplayRoundTrip, AGameLoadedAtMinuteTwoPlaysOnAsTheSavedOne) {
  // Eight game minutes: the freeplay clock runs 24 game seconds a second, a tick a frame of
  // 1/20 s.
  constexpr int kEightMinutes = 8 * 60 * 20 / 24;
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  runninggame::PrepareRunningGame(home, ZUN_BINARY);
  GameApp app;
  StartedEvents started;
  SetFreeplayObserver(&started);
  BLSeedRand15(7);
  const auto body = [&app, &started] {
    ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
    Game* game = Game::Get();
    ASSERT_NE(game, nullptr);
    game->StartGame(FPM_NEVERENDING, BLWString(u"Pelan_fp1.zqm"));
    ASSERT_NE(EFreeplay::Running(), nullptr) << "freeplay did not start on the demo map";
    ASSERT_NE(EScene::Get(), nullptr);
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(app.Run());
    ASSERT_TRUE(IgniteAHouse(*EScene::Get()));
    ASSERT_TRUE(PlayGameMinutes(app, 2));
    ASSERT_TRUE(SaveGameNarrow("save:minute2.ksv"));
    started.kinds.clear();
    const std::vector<ClockAndWind> ranFrames = PlayFramesWatching(app, kEightMinutes);
    const std::vector<std::string> ran = started.kinds;
    ASSERT_TRUE(LoadGameNarrow("save:minute2.ksv"));
    started.kinds.clear();
    const std::vector<ClockAndWind> loadedFrames = PlayFramesWatching(app, kEightMinutes);
    EXPECT_FALSE(ran.empty()) << "the scheduler drew an event after the save";
    EXPECT_EQ(started.kinds, ran);
    ASSERT_EQ(loadedFrames.size(), ranFrames.size());
    size_t differs = 0;
    while (differs < ranFrames.size() && ranFrames[differs] == loadedFrames[differs]) ++differs;
    if (differs < ranFrames.size()) {
      const ClockAndWind& a = ranFrames[differs];
      const ClockAndWind& b = loadedFrames[differs];
      ADD_FAILURE() << "frame " << differs << " after the load: clock " << b.clock << " s, wind " << b.windDirection
                    << " degrees of strength " << b.windStrength << "; the saved game's clock " << a.clock
                    << " s, wind " << a.windDirection << " degrees of strength " << a.windStrength;
    }
  };
  body();
  app.Shutdown();
  SetFreeplayObserver(nullptr);
}

}  // namespace
