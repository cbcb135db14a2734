// The script's search for an enterable house with a raised entrance, over the enterable-house
// fixture: the entrance door's height decides, and hidden houses do not count.
#include <gtest/gtest.h>

#include "game/commands/game_script.h"
#include "tests/game/objects/open_house_support.h"

namespace {

class ScriptQueriesHouses : public openhouse_test::OpenHouseDoors {};

TEST_F(ScriptQueriesHouses, ARaisedEntranceCountsOnlyOnAShownHouse) {
  EXPECT_FALSE(GameScript::HasRaisedEntranceOpenHouse()) << "no enterable house";
  EPrototypeDoor* entrance = AddDoor({0, 1, true});
  EOpenHouse* house = Build();
  struct Row {
    const char* what;
    float entranceHeight;
    bool hidden;
    uint32_t flags;
    bool raised;
  };
  const Row rows[] = {
      {"entrance on the ground", 0.0f, false, 0, false},
      {"entrance just below the raised height", 99.0f, false, 0, false},
      {"raised entrance", 100.0f, false, 0, true},
      {"raised entrance, house hidden", 150.0f, true, 0, false},
      {"raised entrance, hidden flag bit", 150.0f, false, OF_HIDDEN, false},
      {"raised entrance, other flag bits", 150.0f, false, 0x5, true},
  };
  for (const Row& row : rows) {
    entrance->mPosition.z = row.entranceHeight;
    if (row.hidden)
      house->Actor::Hide();
    else
      house->Actor::Show();
    house->mFlags = row.flags;
    EXPECT_EQ(GameScript::HasRaisedEntranceOpenHouse(), row.raised) << row.what;
  }
}

}  // namespace
