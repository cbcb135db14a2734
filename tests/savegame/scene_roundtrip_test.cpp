// A savegame keeps the whole running game: "zun -game default" in this process, headless, inside
// a game session, with a unit of every person and vehicle prototype, hoses, traffic lights, a
// particle object, a crate falling under physics, the map's burning house and a burning car,
// walks and waits in the units' action lists (scene_roundtrip.h). After some ticks the game is
// saved, stepped on and its state taken; then the savegame is loaded into the cleared scene and
// saved again: the two savegames hold the same bytes, and the loaded game stepped on as far
// reaches the same state (positions, rotations, action lists, fire heat and energy, physics
// velocities). A damaged savegame loaded into the running game either loads or leaves the running
// game as it was: its first two parts here, the others two by two in scene_roundtrip_damage_test.cpp
// and scene_roundtrip_damage_late_test.cpp, groups of their own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "app/game_app.h"
#include "baselib/command.h"
#include "game/scene/escene.h"
#include "tests/app/temp_home.h"
#include "tests/savegame/running_game.h"
#include "tests/savegame/scene_roundtrip.h"

namespace {

using runninggame::RunFrame;
using sceneroundtrip::ExpectSameRoundTripDigest;
using sceneroundtrip::FirstDifference;
using sceneroundtrip::PlayRoundTripGame;
using sceneroundtrip::RoundTripDigest;
using sceneroundtrip::RoundTripGridCells;
using sceneroundtrip::SaveLoadAndSaveAgain;
using sceneroundtrip::TakeRoundTripDigest;

// The loaded game holds the same actors under the same identifiers, with the same names, burning
// states and action lists, and fire objects of the same heat, energy and temperature; it makes
// no actor of its own (a carrier's module once made a second carried boat and dozer at every
// load, and the identifier counter moved on). Its actors are filed in the same cells of the
// scene grid (a loaded house, car or person was once in none until it moved, and no query for
// heat, sight or collisions found it).
TEST(SceneRoundTrip, ALoadedGameHoldsTheSavedActorsFiresAndActions) {
  PlayRoundTripGame(20, [](GameApp& app, const apptest::TempHome& home) {
    const RoundTripDigest saved = TakeRoundTripDigest(*EScene::Get(), false);
    const std::map<int32_t, std::array<int, 4>> savedCells = RoundTripGridCells(*EScene::Get());
    const int32_t lastId = EScene::Get()->mLastActorId;
    std::string first;
    std::string second;
    SaveLoadAndSaveAgain(home, first, second);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_NE(EScene::Get(), nullptr);
    EXPECT_EQ(EScene::Get()->mLastActorId, lastId);
    ExpectSameRoundTripDigest(saved, TakeRoundTripDigest(*EScene::Get(), false));
    const std::map<int32_t, std::array<int, 4>> loadedCells = RoundTripGridCells(*EScene::Get());
    int filed = 0;
    for (const auto& [id, rect] : savedCells) {
      if (rect[0] >= 0) ++filed;
      const auto it = loadedCells.find(id);
      if (it != loadedCells.end()) {
        EXPECT_EQ(it->second, rect) << "grid cells of actor " << id;
      }
    }
    EXPECT_GT(filed, 50) << "the game files its houses, vehicles and persons in the grid";
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
  });
}

// A game saved after some frames, stepped on, loaded and saved again: the two savegames hold the
// same bytes.
TEST(SceneRoundTrip, ASavedGameLoadsAndSavesToTheSameBytes) {
  PlayRoundTripGame(20, [](GameApp& app, const apptest::TempHome& home) {
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    ASSERT_TRUE(commands->Execute("serto stepped"));
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
    ASSERT_TRUE(commands->Execute("serfrom stepped"));
    std::string first;
    std::string second;
    SaveLoadAndSaveAgain(home, first, second);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second) << "the loaded game saves differently from byte " << FirstDifference(first, second)
                                 << " of " << first.size();
  });
}

// The whole round trip: the two savegames hold the same bytes, and the loaded game stepped on
// as far (the same ticks, the same random numbers, searches that run to their end in a frame)
// reaches the state the saved game reached.
TEST(SceneRoundTrip, ASavedGameLoadsAndSavesToTheSameBytesAndStepsOnAlike) {
  // A loaded object's lights go on with the descriptions of its prototype: built again in the
  // first frame, they drew new switching times, and every later draw of the game's random
  // numbers (the civilians' walk targets) went to someone else.
  PlayRoundTripGame(20, [](GameApp& app, const apptest::TempHome& home) {
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    ASSERT_TRUE(commands->Execute("serto stepped"));
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
    const RoundTripDigest stepped = TakeRoundTripDigest(*EScene::Get());
    ASSERT_TRUE(commands->Execute("serfrom stepped"));
    std::string first;
    std::string second;
    SaveLoadAndSaveAgain(home, first, second);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second) << "the loaded game saves differently from byte " << FirstDifference(first, second)
                                 << " of " << first.size();
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
    ExpectSameRoundTripDigest(stepped, TakeRoundTripDigest(*EScene::Get()));
  });
}

// The damaged savegames' first two parts.
[[maybe_unused]] const bool gFirstDamagePartsRegistered = sceneroundtrip::RegisterDamageParts(0, 2, __FILE__, __LINE__);

}  // namespace
