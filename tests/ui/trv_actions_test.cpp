// The command panel's buttons on the HUD: the command box's layout binds 50 command buttons, 10
// equipment buttons and the box; a selected unit's button commands show on awake buttons in one
// row with their pictures and names; a click command gets no button; a press on a button arms
// its command and a second press disarms it; closing lets go of the buttons. Headless, on the
// build tree's media, a scene built in code and the session's own panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/commands/command.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/session_selection.h"
#include "gui/hud/interface.h"
#include "gui/hud/selection_hud.h"
#include "gui/hud/trv_actions.h"
#include "tests/game/scene/scene_test_support.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"

namespace {

// A command that accepts no target, of a chosen cursor priority (negative: a button).
class ButtonCommand final : public ECommand {
 public:
  ButtonCommand(const char* name, int priority) : ECommand(name), mPriority(priority) {}
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)caller;
    (void)target;
    (void)childId;
    return false;
  }
  int GetCursorPriority() const override { return mPriority; }

 private:
  int mPriority;
};

class TrvActionsTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    TRVInterface::InitElementTypes();
    game = std::make_unique<Game>();
    registry = std::make_unique<ECommandRegistry>();
    scene = std::make_unique<EScene>(false);
    actions = new CTrvActions();
  }
  void TearDown() override {
    if (actions->GetParent() != nullptr) actions->Close();
    UIDeleteElement(actions);
    scene.reset();
    registry.reset();
    game.reset();
    UILayoutFixture::TearDown();
  }
  // A controllable unit of the player with the commands, enabled, in order.
  EGenericObject* Unit(int32_t id, std::initializer_list<const char*> commands) {
    auto* unit = new scenetest::FakeObject(AK_VEHICLE, nullptr, id);
    scene->AddActor(unit, false);
    unit->mPlayerUnit = true;
    unit->SetControllable(true, false);
    for (const char* name : commands) unit->AddCommand(name, true);
    return unit;
  }
  // The layout loaded without a complaint (the session's renderer may report its missing shader
  // library in this headless set-up; that is not the panel's).
  void ExpectNoLayoutComplaint() {
    for (const std::string& line : Printed())
      for (const char* complaint : {"CTrvActions", "Unknown attribute", "Invalid node", "commandbox"})
        EXPECT_EQ(line.find(complaint), std::string::npos) << line;
  }
  UIEvent Press(int index) const {
    UIEvent event;
    event.code = kUIEventPressed;
    event.sender = actions->GetButton(index);
    return event;
  }

  std::unique_ptr<Game> game;
  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<EScene> scene;
  CTrvActions* actions = nullptr;
};

TEST_F(TrvActionsTest, TheCommandBoxBindsEveryButtonAsleepAndAttachesToTheSessionsPanel) {
  ASSERT_TRUE(actions->OpenDialog(nullptr));
  EXPECT_STREQ(actions->GetTypeName(), "CTrvActions");
  ASSERT_NE(actions->GetCommandBox(), nullptr);
  for (int i = 0; i < CommandPanel::kButtons; ++i) {
    ASSERT_NE(actions->GetButton(i), nullptr) << i;
    EXPECT_TRUE(actions->GetButton(i)->IsSleeping()) << i;
  }
  for (int i = 0; i < CommandPanel::kEquipmentButtons; ++i) {
    ASSERT_NE(actions->GetEquipmentButton(i), nullptr) << i;
    EXPECT_TRUE(actions->GetEquipmentButton(i)->IsSleeping()) << i;
  }
  EXPECT_EQ(actions->GetButton(CommandPanel::kButtons), nullptr);
  EXPECT_EQ(game->GetCommandPanel().GetButtons(), actions);
  // The box: the bottom strip of the screen, in window pixels at 1024 x 768.
  EXPECT_TRUE(actions->IsInsideBox(500.0f, 740.0f));
  EXPECT_FALSE(actions->IsInsideBox(500.0f, 300.0f));
  ExpectNoLayoutComplaint();

  // Closing deletes the buttons: the panel no longer reaches them.
  actions->Close();
  EXPECT_EQ(game->GetCommandPanel().GetButtons(), nullptr);
  EXPECT_EQ(actions->GetButton(0), nullptr);
}

TEST_F(TrvActionsTest, ASelectedUnitsButtonCommandsShowInARowWithTheirPicturesAndNames) {
  new ButtonCommand("Extinguish", -1);
  new ButtonCommand("EnterCar", -1);
  new ButtonCommand("Aim", 2);  // a click command: no button
  ASSERT_TRUE(scene->Select(Unit(7, {"Extinguish", "Aim", "EnterCar"}), false));
  ASSERT_TRUE(actions->OpenDialog(nullptr));
  actions->ShowDialog();
  CommandPanel& panel = game->GetCommandPanel();
  panel.CollectCommands(-1.0f, -1.0f, 0.0f, false);
  ASSERT_EQ(panel.GetCommandCount(), 3);

  // Button i shows offered command i; the hidden click command leaves no gap in the row.
  float left = CommandPanel::kRowStart;
  int shown = 0;
  for (int i = 0; i < 3; ++i) {
    const ECommand& command = *panel.GetOfferedCommands()[static_cast<size_t>(i)];
    const std::string name = command.GetName().GetText();
    SCOPED_TRACE(name);
    UIToggleButton* button = actions->GetButton(i);
    ASSERT_NE(button, nullptr);
    if (name == "Aim") {
      EXPECT_TRUE(button->IsSleeping());
      EXPECT_EQ(panel.GetButtonState(i), CBS_HIDDEN);
      continue;
    }
    ++shown;
    EXPECT_FALSE(button->IsSleeping());
    EXPECT_FALSE(button->IsDisabled());
    EXPECT_EQ(button->GetTooltip(), BLWString(name.c_str()));
    const UITransform& place = button->GetTransform();
    EXPECT_FLOAT_EQ(place.mAnchorX + place.mOffsetX + place.mLeft, left);
    EXPECT_FLOAT_EQ(place.mAnchorY + place.mOffsetY + place.mTop, 0.0f);
    left += CommandPanel::kButtonStep;
    // Every look and the held one carry the command's painted pictures.
    for (int state = 0; state < 4; ++state) EXPECT_NE(button->GetRecord(state).image, nullptr) << state;
    EXPECT_NE(button->GetImageSet(true).image, nullptr);
  }
  EXPECT_EQ(shown, 2);
  for (int i = 3; i < CommandPanel::kButtons; ++i) EXPECT_TRUE(actions->GetButton(i)->IsSleeping()) << i;
  ExpectNoLayoutComplaint();
}

TEST_F(TrvActionsTest, APressedButtonArmsItsCommandAndASecondPressDisarmsIt) {
  auto* place = new ButtonCommand("Extinguish", -1);
  ASSERT_TRUE(scene->Select(Unit(7, {"Extinguish"}), false));
  ASSERT_TRUE(actions->OpenDialog(nullptr));
  actions->ShowDialog();
  CommandPanel& panel = game->GetCommandPanel();
  panel.CollectCommands(-1.0f, -1.0f, 0.0f, false);
  ASSERT_EQ(panel.GetCommandCount(), 1);

  // The command cannot act on the unit itself: the press arms it and holds its button down.
  EXPECT_TRUE(actions->HandleEvent(Press(0)));
  EXPECT_EQ(panel.GetBlinkCommand(), place);
  EXPECT_TRUE(actions->GetButton(0)->IsToggled());
  EXPECT_TRUE(actions->HandleEvent(Press(0)));
  EXPECT_EQ(panel.GetBlinkCommand(), nullptr);
  EXPECT_FALSE(actions->GetButton(0)->IsToggled());
  // A button without a command, and another sender, are not the panel's.
  EXPECT_FALSE(actions->HandleEvent(Press(1)));
  UIEvent other;
  other.code = kUIEventPressed;
  other.sender = actions;
  EXPECT_FALSE(actions->HandleEvent(other));
}

TEST_F(TrvActionsTest, TheHudsSelectionAnswersSayWhetherTheMouseIsOverAnAwakeButton) {
  InstallTrvSelectionHud();
  new ButtonCommand("Extinguish", -1);
  ASSERT_TRUE(scene->Select(Unit(7, {"Extinguish"}), false));
  ASSERT_TRUE(actions->OpenDialog(nullptr));
  actions->ShowDialog();
  game->GetCommandPanel().CollectCommands(-1.0f, -1.0f, 0.0f, false);
  // Over the first button (x 10..58, y 708..756), then over the empty rest of the box.
  MoveTo(30, 730);
  Frame();
  EXPECT_TRUE(GetSelectionHud().IsMouseOverGui());
  MoveTo(600, 730);
  Frame();
  EXPECT_FALSE(GetSelectionHud().IsMouseOverGui());
  RemoveTrvSelectionHud();
  EXPECT_FALSE(GetSelectionHud().IsMouseOverGui());
}

}  // namespace
