/*
 * Checks what the static initialisers of the two twin files left behind before main. Both define a
 * variable with the same name, and only the first to run gets it registered. The owner is taken
 * from the recorded order or from the manager, so the tests hold for either link order.
 */
#include <gtest/gtest.h>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "console_twin.h"

namespace {

TEST(TwinRegistration, WhicheverFileInitialisesFirstOwnsTheSharedName) {
  const std::vector<TwinRecord>& order = TwinOrder();
  ASSERT_EQ(order.size(), 2u);
  ::testing::Test::RecordProperty("first", order[0].file);
  // The base variables were ready for both files, whichever ran first.
  EXPECT_EQ(order[0].debugLevel, 2);
  EXPECT_EQ(order[1].debugLevel, 2);
  EXPECT_TRUE(order[0].sharedRegistered);
  EXPECT_FALSE(order[1].sharedRegistered);

  BLCVar* owner = order[0].file == "a" ? &twin_shared_a : &twin_shared_b;
  BLCVarManager* manager = BLCVarManager::GetInstance();
  EXPECT_EQ(manager->Find("TWIN_SHARED"), owner);
  EXPECT_NE(manager->Find("twin_only_a"), nullptr);
  EXPECT_NE(manager->Find("twin_only_b"), nullptr);
}

TEST(TwinRegistration, CommandsOfBothFilesRunAndSeeTheSharedVariable) {
  BLCommandRegistry* registry = BLCommandRegistry::GetInstance();
  EXPECT_TRUE(registry->Execute("twin_cmd_a from a $ twin_cmd_b from b"));
  // A command ended by "$ " keeps the blank before it.
  EXPECT_STREQ(twin_shared_a.GetString().GetText(), "from a ");
  EXPECT_STREQ(twin_shared_b.GetString().GetText(), "from b");
  EXPECT_TRUE(registry->Execute("set twin_shared shared"));
  const BLCVar* owner = BLCVarManager::GetInstance()->Find("twin_shared");
  ASSERT_NE(owner, nullptr);
  EXPECT_STREQ(owner->GetString().GetText(), "shared");
  // "$twin_shared" reads the registered one.
  EXPECT_TRUE(registry->Execute("twin_cmd_a $twin_shared"));
  // If b owns the name, twin_shared_a still held "from a " until this command, so the new text can
  // only have come from the registered variable.
  EXPECT_STREQ(twin_shared_a.GetString().GetText(), "shared");
}

}  // namespace
