// The running default map of the savegame round trips, shared by their three groups (each group's
// process ends well inside its limit): a game of the map filled with every kind of object, the
// digest of its state, its savegames, and the damaged savegames loaded into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class EScene;
class GameApp;
namespace apptest {
class TempHome;
}

namespace sceneroundtrip {

// What one actor is at a moment: its place and its other numbers (each compared within a
// tolerance) and its words.
struct RoundTripActorState {
  std::vector<float> place;
  std::vector<float> turn;
  std::vector<float> numbers;
  std::string words;
};
using RoundTripDigest = std::map<int32_t, RoundTripActorState>;

// The state of every game object and fire object of the scene; without `motion` the game
// objects' places, speeds and physics bodies are left out (words and fire values only).
RoundTripDigest TakeRoundTripDigest(const EScene& scene, bool motion = true);

// The two digests name the same actors in the same words, with numbers that agree within a
// small part of their size (failures otherwise).
void ExpectSameRoundTripDigest(const RoundTripDigest& before, const RoundTripDigest& after);

// The file's bytes (empty when it cannot be read).
std::string ReadRoundTripFile(const std::filesystem::path& path);

// Of two savegames, where they first differ (or their common length).
size_t FirstDifference(const std::string& a, const std::string& b);

// A game of the default map in this process, filled and run `frames` frames, handed to `body`;
// shut down afterwards, with the game's complaints printed after a failure.
void PlayRoundTripGame(int frames, const std::function<void(GameApp&, const apptest::TempHome&)>& body);

// The savegame and the saved-and-loaded game's savegame, each without its header block (time of
// saving, thumbnail).
void SaveLoadAndSaveAgain(const apptest::TempHome& home, std::string& first, std::string& second);

// Every actor's cells in the scene grid, by identifier (-1s: filed in none).
std::map<int32_t, std::array<int, 4>> RoundTripGridCells(const EScene& scene);

// The damage points are shared among this many tests, so that each ends well inside its time.
inline constexpr int kDamageParts = 6;

// Registers the tests of damage parts [first, end) ("SceneRoundTrip/SceneRoundTripDamage.
// ADamagedSavegameLoadsOrLeavesTheRunningGameWhole/PART"), written at `file` and `line` so that
// they belong to that file's group. Each loads the damaged savegames of its part into the running
// default map. Answers true, for a static initializer.
bool RegisterDamageParts(int first, int end, const char* file, int line);

}  // namespace sceneroundtrip
