// A command's button bitmaps and cursor over a fake installation: the four states of a token whose
// files exist, the missing picture's name and a console line for each state without a file (its
// bitmap kept), the cursor's two names and the missing cursor, and the bitmaps released when the
// command loads another token and when it goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "game/commands/command.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;

// Hands out numbered stand-in bitmaps and keeps what was made and released.
class RecordingBitmaps : public CommandBitmaps {
 public:
  ScreenBitmap* CreateBitmap(const BLWString& file) override {
    created.push_back(file.ToNarrow().GetText());
    return reinterpret_cast<ScreenBitmap*>(static_cast<uintptr_t>(created.size()));
  }
  void ReleaseBitmap(ScreenBitmap* bitmap) override { released.push_back(reinterpret_cast<uintptr_t>(bitmap)); }
  std::vector<std::string> created;
  std::vector<uintptr_t> released;
};

class CommandIcons : public testsupport::InstallFixture {
 protected:
  void SetUp() override {
    InstallFixture::SetUp();
    if (HasFatalFailure()) return;
    FSCreateCoreDevices();
    SetCommandBitmaps(&bitmaps_);
    registry_ = std::make_unique<ECommandRegistry>();
  }
  void TearDown() override {
    registry_.reset();
    SetCommandBitmaps(nullptr);
    FSDestroyCoreDevices();
    InstallFixture::TearDown();
  }
  void Touch(const std::string& relative) {
    const fs::path file = media_ / "gui" / "Icons" / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "DDS ";
    FSClearNameCache();
  }
  // The base state's file name as the command stores it, narrow.
  static std::string File(const ECommand& command, int state) { return command.mIconFiles[state].ToNarrow().GetText(); }

  RecordingBitmaps bitmaps_;
  std::unique_ptr<ECommandRegistry> registry_;
};

TEST_F(CommandIcons, FourStatesLoadWhereTheirFilesExistAndMissingOnesAreNamedAndReported) {
  for (const char* state : {"", "_disabled", "_over", "_down"})
    Touch(std::string("Commands/btn_action-extinguish") + state + ".dds");
  Touch("Commands/btn_action-heal.dds");
  Touch("Commands/btn_action-heal_down.dds");
  Touch("Cursor/cur_extinguish.dds");
  Touch("Cursor/heal.dds");

  ECommand extinguish("Extinguish");
  EXPECT_EQ(File(extinguish, ECommand::kIconDisabled), "base:/gui/Icons/Commands/btn_action-Extinguish_disabled.dds");
  EXPECT_EQ(File(extinguish, ECommand::kIconNormal), "base:/gui/Icons/Commands/btn_action-Extinguish.dds");
  EXPECT_EQ(File(extinguish, ECommand::kIconOver), "base:/gui/Icons/Commands/btn_action-Extinguish_over.dds");
  EXPECT_EQ(File(extinguish, ECommand::kIconDown), "base:/gui/Icons/Commands/btn_action-Extinguish_down.dds");
  for (ScreenBitmap* bitmap : extinguish.mIconBitmaps) EXPECT_NE(bitmap, nullptr);
  EXPECT_EQ(std::string(extinguish.mCursorFile.ToNarrow().GetText()), "base:/gui/Icons/Cursor/cur_Extinguish.dds");
  EXPECT_FALSE(console_.Printed("Extinguish"));

  // Two of Heal's states have files; the other two are named by the missing picture.
  ECommand heal("Heal");
  EXPECT_EQ(File(heal, ECommand::kIconNormal), "base:/gui/Icons/Commands/btn_action-Heal.dds");
  EXPECT_EQ(File(heal, ECommand::kIconDown), "base:/gui/Icons/Commands/btn_action-Heal_down.dds");
  EXPECT_EQ(File(heal, ECommand::kIconOver), "base:/gui/Icons/Commands/missing.dds");
  EXPECT_EQ(File(heal, ECommand::kIconDisabled), "base:/gui/Icons/Commands/missing.dds");
  EXPECT_EQ(heal.mIconBitmaps[ECommand::kIconOver], nullptr);
  EXPECT_TRUE(console_.Printed("command icon base:/gui/Icons/Commands/btn_action-Heal_over.dds not found"));
  EXPECT_TRUE(console_.Printed("command icon base:/gui/Icons/Commands/btn_action-Heal_disabled.dds not found"));
  // The cursor without "cur_" serves as well.
  EXPECT_EQ(std::string(heal.mCursorFile.ToNarrow().GetText()), "base:/gui/Icons/Cursor/Heal.dds");

  // Nothing at all: four missing states and the missing cursor, each reported.
  ECommand arrest("Arrest");
  for (int state = 0; state < ECommand::kIconStates; ++state) {
    EXPECT_EQ(File(arrest, state), "base:/gui/Icons/Commands/missing.dds");
    EXPECT_EQ(arrest.mIconBitmaps[state], nullptr);
  }
  EXPECT_EQ(std::string(arrest.mCursorFile.ToNarrow().GetText()), "base:/gui/Icons/Cursor/missing.dds");
  EXPECT_TRUE(console_.Printed("cursor base:/gui/Icons/Cursor/Arrest.dds not found"));
}

TEST_F(CommandIcons, AnotherTokenReplacesTheBitmapsAndTheCommandReleasesThemWhenItGoes) {
  for (const char* token : {"moveto", "flyto"})
    for (const char* state : {"", "_disabled", "_over", "_down"})
      Touch(std::string("Commands/btn_action-") + token + state + ".dds");
  Touch("Cursor/cur_moveto.dds");
  {
    ECommand flyTo("FlyTo");
    ScreenBitmap* first[ECommand::kIconStates];
    std::copy(std::begin(flyTo.mIconBitmaps), std::end(flyTo.mIconBitmaps), first);
    EXPECT_TRUE(bitmaps_.released.empty());
    flyTo.SetIcon(u"moveto");
    flyTo.SetCursor(u"moveto");
    EXPECT_EQ(File(flyTo, ECommand::kIconNormal), "base:/gui/Icons/Commands/btn_action-moveto.dds");
    EXPECT_EQ(std::string(flyTo.mCursorFile.ToNarrow().GetText()), "base:/gui/Icons/Cursor/cur_moveto.dds");
    ASSERT_EQ(bitmaps_.released.size(), 4u);
    for (int state = 0; state < ECommand::kIconStates; ++state)
      EXPECT_EQ(bitmaps_.released[static_cast<size_t>(state)], reinterpret_cast<uintptr_t>(first[state]));
    // A token without files keeps the names it had, whose files load again.
    flyTo.SetIcon(u"nothing");
    EXPECT_EQ(File(flyTo, ECommand::kIconNormal), "base:/gui/Icons/Commands/btn_action-moveto.dds");
    EXPECT_EQ(bitmaps_.released.size(), 8u);
    EXPECT_FALSE(console_.Printed("command icon"));
  }
  EXPECT_EQ(bitmaps_.released.size(), 12u);
  EXPECT_EQ(bitmaps_.created.size(), 12u);
}

}  // namespace
