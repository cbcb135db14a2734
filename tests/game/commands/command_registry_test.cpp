// The command registry and the table of the game's commands: ids in table order, finding by name
// ignoring case, plain rows that are found but never offered, displacing and returning commands
// of one name, the four default movement commands, and the registry's destruction of what it
// holds. Each test makes its own registry, so ids start at 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/console.h"
#include "game/commands/command.h"
#include "game/commands/command_names.h"
#include "game/commands/command_table.h"
#include "tests/support/recording_console.h"

namespace {

// A console that keeps what the commands print while a test runs.
class CommandConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = BLGetConsole();
    BLSetConsole(&console_);
  }
  void TearDown() override { BLSetConsole(previous_); }

  testsupport::RecordingConsole console_;
  BLConsole* previous_ = nullptr;
};

using CommandTable = CommandConsole;
using CommandRegistry = CommandConsole;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

TEST_F(CommandTable, AllCommandsGetTheirRowsIdsAndAreFoundIgnoringCase) {
  ECommandRegistry registry;
  ECommandRegistry::CreateAllCommands();
  ASSERT_EQ(ECommandRegistry::GetCount(), kCommandCount);
  EXPECT_EQ(registry.GetDisplacedCount(), 0);
  for (int row = 0; row < kCommandCount; ++row) {
    SCOPED_TRACE(kCommandNames[row]);
    ECommand* command = ECommandRegistry::Find(Lower(kCommandNames[row]).c_str());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->mId, row + 1);
    EXPECT_STREQ(command->GetName().GetText(), kCommandNames[row]);
    EXPECT_EQ(command_table::FindRow(Lower(kCommandNames[row]).c_str()), row);
  }
  EXPECT_STREQ(ECommandRegistry::Find("m12enterroom")->GetName().GetText(), "M12EnterRoom");
  EXPECT_EQ(ECommandRegistry::Find("NoSuchCommand"), nullptr);
  EXPECT_EQ(ECommandRegistry::Find(static_cast<const char*>(nullptr)), nullptr);
  // The defaults are the table's movement commands.
  EXPECT_EQ(registry.GetDefaultMoveTo(), ECommandRegistry::Find("MoveTo"));
  EXPECT_EQ(registry.GetDefaultFlyTo(), ECommandRegistry::Find("FlyTo"));
  EXPECT_EQ(registry.GetDefaultFlyToLanding(), ECommandRegistry::Find("FlyToLanding"));
  EXPECT_EQ(registry.GetDefaultDroneFlyTo(), ECommandRegistry::Find("DroneFlyTo"));
}

TEST_F(CommandTable, BuiltinCommandsAreTheFirstRowsAndPlainRowsAreNeverOffered) {
  ECommandRegistry registry;
  ECommandRegistry::CreateBuiltinCommands();
  EXPECT_EQ(ECommandRegistry::GetCount(), kBuiltinCommandCount);
  EXPECT_NE(ECommandRegistry::Find("WaterOn"), nullptr);
  EXPECT_EQ(ECommandRegistry::Find("Save"), nullptr);
  for (int row = 0; row < kBuiltinCommandCount; ++row) {
    if (command_table::HasClass(row)) continue;
    ECommand* plain = ECommandRegistry::Find(kCommandNames[row]);
    SCOPED_TRACE(kCommandNames[row]);
    // Found, answering the base questions, but no target (not even the ground) is accepted.
    EXPECT_EQ(plain->mTargetKinds, -1);
    EXPECT_FALSE(plain->CheckTargetFiltered(nullptr, nullptr, 0));
    EXPECT_TRUE(plain->CheckCallerDispatch(nullptr));
    EXPECT_TRUE(plain->CheckGroupVisibilityDispatch(nullptr));
    EXPECT_EQ(plain->GetCursorPriority(), 2);
    EXPECT_FALSE(plain->IsPanelOnly());
  }
  EXPECT_EQ(command_table::MakeRow(-1), nullptr);
  EXPECT_EQ(command_table::MakeRow(kCommandCount), nullptr);
}

TEST_F(CommandRegistry, LaterCommandsOfANameDisplaceAndTheLastDisplacedReturns) {
  ECommandRegistry registry;
  auto* first = new ECommand("Probe");
  auto* second = new ECommand("PROBE");
  auto* third = new ECommand("probe");
  EXPECT_EQ(ECommandRegistry::Find("Probe"), third);
  EXPECT_EQ(registry.GetDisplacedCount(), 2);
  EXPECT_EQ(ECommandRegistry::GetCount(), 1);

  delete third;  // the last displaced one (second) comes back
  EXPECT_EQ(ECommandRegistry::Find("probe"), second);
  EXPECT_EQ(registry.GetDisplacedCount(), 1);
  delete first;  // a displaced command only leaves the list
  EXPECT_EQ(ECommandRegistry::Find("probe"), second);
  EXPECT_EQ(registry.GetDisplacedCount(), 0);

  // Registering the registered command again changes nothing.
  EXPECT_TRUE(ECommandRegistry::Register(second));
  EXPECT_EQ(ECommandRegistry::Find("probe"), second);
  EXPECT_EQ(registry.GetDisplacedCount(), 0);
  EXPECT_EQ(ECommandRegistry::GetCount(), 1);
  EXPECT_FALSE(ECommandRegistry::Register(nullptr));

  // A displaced command that is registered again displaces the one in the map.
  auto* again = new ECommand("Probe");
  EXPECT_EQ(registry.GetDisplacedCount(), 1);
  ECommandRegistry::Register(second);
  EXPECT_EQ(ECommandRegistry::Find("probe"), second);
  EXPECT_EQ(registry.GetDisplacedCount(), 1);  // `again` waits there now; `second` left the list
  delete again;
  EXPECT_EQ(registry.GetDisplacedCount(), 0);
  EXPECT_EQ(ECommandRegistry::Find("probe"), second);
  // The registry destroys the rest, displaced ones included (the leak check would see them).
}

TEST_F(CommandRegistry, OnlyTheFirstCommandOfEachMovementNameBecomesTheDefault) {
  ECommandRegistry registry;
  auto* moveTo = new ECommand("MoveTo");
  auto* secondMoveTo = new ECommand("moveto");
  auto* flyTo = new ECommand("FlyTo");
  auto* landing = new ECommand("FlyToLanding");
  auto* drone = new ECommand("DroneFlyTo");
  new ECommand("Extinguish");
  EXPECT_EQ(registry.GetDefaultMoveTo(), moveTo);
  EXPECT_EQ(registry.GetDefaultFlyTo(), flyTo);
  EXPECT_EQ(registry.GetDefaultFlyToLanding(), landing);
  EXPECT_EQ(registry.GetDefaultDroneFlyTo(), drone);
  EXPECT_EQ(ECommandRegistry::Find("MoveTo"), secondMoveTo);
  // A destroyed default is forgotten, not replaced by a later command of its name.
  delete moveTo;
  EXPECT_EQ(registry.GetDefaultMoveTo(), nullptr);
  EXPECT_EQ(ECommandRegistry::Find("MoveTo"), secondMoveTo);
  delete secondMoveTo;
  EXPECT_EQ(ECommandRegistry::Find("MoveTo"), nullptr);
}

TEST_F(CommandRegistry, ARegistryIsCurrentWhileItLivesAndLeavesNothingBehind) {
  const int outside = ECommandRegistry::GetCount();
  {
    ECommandRegistry outer;
    new ECommand("Outer");
    {
      ECommandRegistry inner;
      EXPECT_EQ(&ECommandRegistry::Get(), &inner);
      auto* command = new ECommand("Inner");
      EXPECT_EQ(command->mId, 1);  // each registry counts its own commands
      EXPECT_EQ(ECommandRegistry::Find("Outer"), nullptr);
    }
    EXPECT_EQ(&ECommandRegistry::Get(), &outer);
    EXPECT_NE(ECommandRegistry::Find("Outer"), nullptr);
    EXPECT_EQ(ECommandRegistry::Find("Inner"), nullptr);
    EXPECT_FALSE(outer.IsDestroying());
  }
  EXPECT_EQ(ECommandRegistry::Find("Outer"), nullptr);
  EXPECT_EQ(ECommandRegistry::GetCount(), outside);
}

}  // namespace
