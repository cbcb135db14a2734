// The fire-fighting and equipment commands without a scene: the hose source choice (scores, ties,
// objects before vehicles, the keep distance, no candidate), the jump pad's leave point, and the
// settings each command brings to its row of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/console.h"
#include "game/commands/command.h"
#include "game/commands/command_table.h"
#include "game/commands/fire_commands.h"
#include "game/commands/hose_coupling.h"
#include "tests/support/recording_console.h"

namespace {

using Sources = std::vector<HoseSourceCandidate>;

struct HoseChoiceCase {
  const char* what;
  Sources objects;
  Sources vehicles;
  bool hasEnd;
  HoseSourceCandidate end;
  int32_t wanted;
  bool kept;
};

// Fire at the origin, carrier at (1000, 0, 0).
TEST(HoseCouplingChoice, ScoresTiesOrderAndTheKeepDistance) {
  const eng::Vec3 fire{0, 0, 0};
  const eng::Vec3 carrier{1000, 0, 0};
  const std::vector<HoseChoiceCase> cases = {
      // 2*500 + 500 = 1500 against 2*300 + 1300 = 1900: the one between fire and carrier wins.
      {"lowest score wins", {{1, {500, 0, 0}}, {2, {-300, 0, 0}}}, {}, false, {}, 1, false},
      // Farther from the fire but on the carrier's way: 2*1200 + 200 = 2600 against 2*900 + 1900 = 3700.
      {"the fire counts twice", {{1, {-900, 0, 0}}, {2, {1200, 0, 0}}}, {}, false, {}, 2, false},
      // Equal scores: the earlier object stays.
      {"a tie keeps the earlier", {{4, {0, 400, 0}}, {5, {0, -400, 0}}}, {}, false, {}, 4, false},
      // Equal scores between an object and a vehicle: objects are searched first.
      {"objects before vehicles", {{6, {0, 400, 0}}}, {{7, {0, -400, 0}}}, false, {}, 6, false},
      {"a strictly better vehicle wins", {{6, {0, 800, 0}}}, {{7, {200, 0, 0}}}, false, {}, 7, false},
      {"no candidate", {}, {}, false, {}, -1, false},
      // A coupled end within 1600 of the fire is kept even with a better hydrant at hand.
      {"the end within 1600 is kept", {{1, {10, 0, 0}}}, {}, true, {9, {1599, 0, 0}}, 9, true},
      // At 1600 the end is searched against the scene's sources (the end itself is not free).
      {"the end at 1600 is searched", {{1, {10, 0, 0}}}, {}, true, {9, {1600, 0, 0}}, 1, false},
  };
  for (const HoseChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const HoseSourceChoice choice =
        ChooseHoseSource(fire, carrier, c.hasEnd ? &c.end : nullptr, c.objects, c.vehicles);
    EXPECT_EQ(choice.id, c.wanted);
    EXPECT_EQ(choice.kept, c.kept);
  }
}

TEST(JumpPad, TheLeavePointLies500FromKTowardsJ) {
  const eng::Vec3 j{1000, 0, 0};
  const eng::Vec3 k{0, 0, 0};
  const eng::Vec3 leave = JumpPadLeavePoint(j, k);
  EXPECT_FLOAT_EQ(leave.x, 500.0f);
  EXPECT_FLOAT_EQ(leave.y, 0.0f);
  const eng::Vec3 same = JumpPadLeavePoint(k, k);
  EXPECT_FLOAT_EQ(same.x, 0.0f);
  EXPECT_FLOAT_EQ(same.y, 0.0f);
}

// Keeps every line: making all the game's commands without an installation reports more missing
// pictures than the console's window of lines holds.
class FireRowsConsole : public testsupport::RecordingConsole {
 public:
  void AddLine(const BLString& text) override {
    all.emplace_back(text.GetText() != nullptr ? text.GetText() : "");
    testsupport::RecordingConsole::AddLine(text);
  }
  std::vector<std::string> Lines() const { return all; }
  std::vector<std::string> all;
};

class FireCommandRows : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = BLGetConsole();
    BLSetConsole(&console_);
  }
  void TearDown() override { BLSetConsole(previous_); }
  FireRowsConsole console_;
  BLConsole* previous_ = nullptr;
};

struct FireRow {
  const char* name;
  int32_t kinds;
  uint32_t flags;
  uint32_t flags2;
  int32_t group;
  bool leader;
  int32_t highlight;
  int32_t clickPriority;
  int cursorPriority;
  uint32_t equipmentSource;
};

TEST_F(FireCommandRows, EachCommandHasItsClassAndSettings) {
  ECommandRegistry registry;
  ECommandRegistry::CreateBuiltinCommands();
  const FireRow rows[] = {
      {"Cool", 0x200e, 0x800020, 0, 0, false, 3, 0, 2, 0},
      {"Extinguish", 0x200e, 0x400000, 0, 0, false, 4, 50, 2, 0},
      {"AttachFireHose", 10, 0, 1, 2, true, -1, 220, 2, 0},
      {"WaterOn", 8, 0x80000000, 0, 7, true, 14, 200, 2, 0},
      {"WaterOff", 8, 0x80000000, 0, 7, false, 15, 200, 2, 0},
      {"StopUseCannon", 16, 0x80000000, 0, 0, false, -1, 0, 2, 0},
      {"ShipDropWater", 9, 0, 0, 11, true, 5, 0, 2, 0},
      {"ShipUpWater", 8, 0, 0, 11, false, 6, 0, 2, 0},
      {"GetChainsaw", 10, 0x808800, 0, 100, false, -1, 0, -1, 0x40000},
      {"GetExtinguisher", 10, 0x802800, 0, 100, false, -1, 0, -1, 0x10000},
      {"GetFirehose", 10, 0x900800, 0, 100, false, -1, 0, -1, 0x80000},
      {"GetFlashgrenade", -1, 0, 0, 100, false, -1, 0, -1, 0},
      {"GetJumppad", 10, 0x810800, 0, 100, false, -1, 0, -1, 0x100000},
      {"GetRoadBlock", 10, 0x820800, 0, 100, false, -1, 0, -1, 0x200000},
      {"GetShears", 10, 0x804800, 0, 100, false, -1, 0, -1, 0x20000},
      {"RemoveEquipment", 16, 0x80000000, 0, 0, false, -1, 600, 2, 0},
      {"UseChainSaw", 2, 0x800080, 0, 0, false, 36, 0, 2, 0},
      {"UseShears", 8, 0x800, 0, 0, false, 33, 0, 2, 0},
      {"UseJumppad", 8192, 0, 0, 0, false, 32, 0, 2, 0},
      {"UseRoadBlock", 16, 0x80000000, 0, 0, false, 39, 700, 2, 0},
      {"Use", 0x200e, 0x2, 0, 0, false, 53, 700, 2, 0},
  };
  for (const FireRow& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(command_table::HasClass(command_table::FindRow(row.name)));
    ECommand* command = ECommandRegistry::Find(row.name);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->mTargetKinds, row.kinds);
    EXPECT_EQ(command->mTargetFlags, row.flags);
    EXPECT_EQ(command->mTargetFlags2, row.flags2);
    EXPECT_EQ(command->mGroup, row.group);
    EXPECT_EQ(command->mGroupLeader, row.leader);
    EXPECT_EQ(command->mHighlightIcon, row.highlight);
    EXPECT_EQ(command->mClickPriority, row.clickPriority);
    EXPECT_EQ(command->GetCursorPriority(), row.cursorPriority);
    EXPECT_EQ(command->mEquipmentSource, row.equipmentSource);
    EXPECT_FALSE(command->IsPanelOnly());
  }
  // The flags the table names beside the columns.
  EXPECT_TRUE(ECommandRegistry::Find("Cool")->mStaysArmed);
  EXPECT_TRUE(ECommandRegistry::Find("Extinguish")->mStaysArmed);
  EXPECT_TRUE(ECommandRegistry::Find("WaterOn")->mPreferredByClickScheme);
  EXPECT_TRUE(ECommandRegistry::Find("RemoveEquipment")->mPreferredByClickScheme);
  EXPECT_FALSE(ECommandRegistry::Find("StopUseCannon")->mShowHighlight);
  EXPECT_TRUE(ECommandRegistry::Find("Use")->mNeedsPickedTarget);
  // Icon and cursor tokens of their own: found, or named by the line that misses them.
  const auto named = [&](const std::string& token, const ECommand* command) {
    const std::string files = std::string(command->mIconFiles[1].ToNarrow().GetText()) + " " +
                              command->mCursorFile.ToNarrow().GetText();
    if (files.find(token) != std::string::npos) return true;
    for (const std::string& line : console_.Lines())
      if (line.find(token) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(named("btn_action-cutter", ECommandRegistry::Find("GetShears")));
  EXPECT_TRUE(named("placeroadblock", ECommandRegistry::Find("UseRoadBlock")));
  EXPECT_TRUE(named("btn_action-drop", ECommandRegistry::Find("RemoveEquipment")));
}

}  // namespace
