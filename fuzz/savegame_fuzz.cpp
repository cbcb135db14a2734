// Fuzz target for savegames: the input is read as a whole savegame file (header block, mission
// values, scene archive) and, behind a valid header block, as the archive after the header, so
// that the fuzzer reaches the mission values and the scene archive without having to find the
// header's exact size. It is loaded into the running game as the player loads one: the program
// started once in this process, headless, with its game session, prototypes, "mod:" device and
// the default map of the build's data tree (ZUN_FUZZ_GAME_PROGRAM names the game's program, beside
// which the data tree lies), so that the session's part and every actor record are read as the
// game reads them. The game stays between inputs: a refused input must leave it whole for the
// next one, and a loaded one becomes the running game.
//
// The replay (fuzz/replay_main.cpp) asks ZunFuzzReplayCheck at its end: it prints how many
// inputs loaded whole, with the actors of each, and how many of the seeds that are savegames
// (the inputs of the seed corpus whose header block reads) did; it fails unless every such seed
// loaded whole, and when none did. The seeds are savegames of the default map written by the
// current game or an earlier one: a seed that no longer loads whole reaches nothing behind its
// first damaged record. The crash reproducers are left out of that count: a damaged savegame
// may well be refused.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/savegame.h"
#include "baselib/blstring.h"
#include "baselib/system.h"
#include "engine/events.h"
#include "fuzz_support.h"
#include "game/scene/escene.h"

namespace {

// The inputs that loaded whole and the actors of the game each made.
int gLoadedWhole = 0;
std::vector<int> gLoadedActors;
// The replay's seeds that are savegames, and the names of those that did not load whole. The
// input being read is a seed of the replay's seed corpus (the first argument of the replay).
int gSavegameSeeds = 0;
std::vector<std::string> gSeedsRefused;
bool gInputIsSeed = false;
std::string gInputPath;
// An input is being read; the game was shut down (at the end of a replay).
bool gInInput = false;
bool gShutDown = false;
// The program's home folder, removed at the end.
std::string gHome;

void RemoveHome() {
  std::error_code ignored;
  if (!gHome.empty()) std::filesystem::remove_all(gHome, ignored);
}

// The program, started once with a home of its own below the temporary folder: configuration,
// log and the copy a load writes of the running game go there.
GameApp* RunningGame() {
  static GameApp* app = [] {
    std::string home = fuzzsupport::TemporaryPath("-home-XXXXXX");
    if (mkdtemp(home.data()) == nullptr) {
      std::fprintf(stderr, "savegame_fuzz: no home folder %s\n", home.c_str());
      std::abort();
    }
    gHome = home;
    for (const char* sub : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"})
      setenv(sub, (home + "/" + sub).c_str(), 1);
    setenv("ZUN_HEADLESS", "1", 1);
    setenv("ZUN_AUDIO_LOOPBACK", "1", 1);
    unsetenv("ZUN_MAX_FRAMES");
    unsetenv("ZUN_PLAY_SCRIPT");
    eng::ClearEvents();
    eng::SetFrameLimit(0);
    ResetAppHooks();
    BLSystem::SetExecutablePath(ZUN_FUZZ_GAME_PROGRAM);
    auto* game = new GameApp();
    if (!game->Init(LaunchMode::Game, "default") || EScene::Get() == nullptr) {
      std::fprintf(stderr, "savegame_fuzz: the game did not start on the default map: %s\n",
                   game->GetLastError().c_str());
      std::abort();
    }
    // A fuzzing run ends with the game still running: the ends of its services' statics would
    // come in an order its own shut-down avoids, after the thread's file state has gone, so the
    // process ends before them (registered after the start, this runs before those ends). An
    // exit during an input is left to the fuzzer, which reports it.
    std::atexit([] {
      if (gInInput || gShutDown) return;
      RemoveHome();
      std::_Exit(0);
    });
    return game;
  }();
  return app;
}

void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads the file as the player's load does; true when it loaded whole. `seed`: the input is a
// seed of the replay, counted when its header block reads.
bool ReadSavegame(const std::string& path, bool seed) {
  const BLWString url(path.c_str());
  std::vector<uint8_t> header(kSaveGameHeaderSize);
  if (ReadSaveGameHeader(url.GetText(), header.data())) {
    SaveGameHeaderInfo info;
    ParseSaveGameHeader(header.data(), info);
    if (seed) ++gSavegameSeeds;
  } else {
    seed = false;
  }
  if (!LoadGame(url.GetText())) {
    if (seed) gSeedsRefused.push_back(gInputPath);
    return false;
  }
  ++gLoadedWhole;
  const EScene* scene = EScene::Get();
  gLoadedActors.push_back(scene != nullptr ? scene->mActors.GetCount() : 0);
  // The loaded game runs a frame, as the player's would.
  RunningGame()->Run();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  RunningGame();
  gInInput = true;
  const std::string path = fuzzsupport::TemporaryPath(".ksv");

  // The input as the whole file.
  const bool seed = gInputIsSeed;
  gInputIsSeed = false;
  if (fuzzsupport::WriteInput(path, data, size)) ReadSavegame(path, seed);

  // The input behind an untyped archive start and a valid header block of the current version.
  std::vector<uint8_t> file(1 + 4 + static_cast<size_t>(kSaveGameHeaderSize), 0);
  PutLE32(file, 1, static_cast<uint32_t>(kSaveGameHeaderSize));
  PutLE32(file, 5 + kSaveGameVersionOffset, kSaveGameVersion);
  file.insert(file.end(), data, data + size);
  if (fuzzsupport::WriteInput(path, file.data(), file.size())) ReadSavegame(path, false);
  std::remove(path.c_str());
  gInInput = false;
  return 0;
}

extern "C" void ZunFuzzReplayInputFrom(int argument, const char* path) {
  gInputIsSeed = argument == 1;
  gInputPath = path != nullptr ? path : "";
}

extern "C" int ZunFuzzReplayCheck() {
  std::printf("savegame_fuzz: %d inputs loaded whole", gLoadedWhole);
  for (size_t k = 0; k < gLoadedActors.size(); ++k) std::printf("%s%d actors", k == 0 ? ": " : ", ", gLoadedActors[k]);
  std::printf("\n");
  std::printf("savegame_fuzz: %d of %d savegame seeds loaded whole\n",
              gSavegameSeeds - static_cast<int>(gSeedsRefused.size()), gSavegameSeeds);
  for (const std::string& refused : gSeedsRefused) std::printf("savegame_fuzz: seed %s was refused\n", refused.c_str());
  if (!gShutDown) {
    RunningGame()->Shutdown();
    gShutDown = true;
    RemoveHome();
  }
  if (gLoadedWhole == 0) {
    std::printf("savegame_fuzz: no seed loaded whole\n");
    return 1;
  }
  return gSeedsRefused.empty() ? 0 : 1;
}
