/*
 * Connects one window of toggle buttons to the session's CommandPanel. The panel sets pictures,
 * places and states by index through the CommandPanelButtons methods, while presses and the mouse
 * position travel back to it from HandleEvent and Update. The index-based methods go through Find,
 * so an index out of range or a button the layout lacks makes them do nothing or answer false. The
 * panel has one attached view at a time: the window attaches on binding, waking or updating, and
 * detaches before its buttons go away.
 */
#include "gui/hud/trv_actions.h"

#include <strings.h>

#include <cstdio>

#include "app/bitmap_manager.h"
#include "game/commands/command.h"
#include "game/session/game.h"
#include "game/session/session_selection.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/selection_hud.h"
#include "ui/button.h"
#include "ui/manager.h"

namespace {

// The name is compared without regard to case, and a command without a name counts as neither.
// Update uses this to let an armed move or fly command through to a fresh collection.
bool TrvActionsIsMoveOrFly(const ECommand& command) {
  const char* name = command.GetName().GetText();
  return name != nullptr && (strcasecmp(name, "MoveTo") == 0 || strcasecmp(name, "FlyTo") == 0);
}

}  // namespace

// Detaches only while this window is the attached view. If another window has attached itself
// since, the panel keeps that one.
CTrvActions::~CTrvActions() {
  if (CommandPanel* panel = GetPanel(); panel != nullptr && panel->GetButtons() == this) panel->AttachButtons(nullptr);
}

CommandPanel* CTrvActions::GetPanel() {
  Game* game = Game::Get();
  return game != nullptr ? &game->GetCommandPanel() : nullptr;
}

bool CTrvActions::LoadLayout() {
  // The old pointers are dropped before the file is read, so after a failed load Find answers null
  // instead of a button of the previous layout.
  for (UIToggleButton*& button : mButtons) button = nullptr;
  for (UIToggleButton*& button : mEquipmentButtons) button = nullptr;
  mBoxCommands = nullptr;
  if (!LoadFromFile(mLayoutFile)) return false;
  return BindElements(*this);
}

// Each lookup is optional, so the result is true even for a host with none of the names; the index
// in the name becomes the index the panel uses.
bool CTrvActions::BindElements(UIElement& host) {
  TrvLayoutBinder bind(host, "CTrvActions");
  char name[32];
  for (int i = 0; i < CommandPanel::kButtons; ++i) {
    std::snprintf(name, sizeof(name), "button%d", i);
    mButtons[i] = bind.Optional<UIToggleButton>(name);
  }
  for (int i = 0; i < CommandPanel::kEquipmentButtons; ++i) {
    std::snprintf(name, sizeof(name), "buttonEqu%d", i);
    mEquipmentButtons[i] = bind.Optional<UIToggleButton>(name);
    // Equipment buttons start asleep and stay so until SetAwake is called for them with the
    // equipment kind.
    if (mEquipmentButtons[i] != nullptr) mEquipmentButtons[i]->Sleep();
  }
  mBoxCommands = bind.Optional<UIElement>("boxCommands");
  Attach();
  return true;
}

void CTrvActions::Attach() {
  CommandPanel* panel = GetPanel();
  if (panel != nullptr && panel->GetButtons() != this) panel->AttachButtons(this);
}

void CTrvActions::Sleep() {
  CTrvBaseWindow::Sleep();
  for (UIToggleButton* button : mButtons)
    if (button != nullptr) button->Sleep();
  for (UIToggleButton* button : mEquipmentButtons)
    if (button != nullptr) button->Sleep();
  // The panel hears of the sleep only from its own view; a detached window going to sleep must not
  // silence the one that replaced it.
  if (CommandPanel* panel = GetPanel(); panel != nullptr && panel->GetButtons() == this) panel->SetAsleep(true);
}

void CTrvActions::WakeUp() {
  CTrvBaseWindow::WakeUp();
  CommandPanel* panel = GetPanel();
  if (panel == nullptr) return;
  // Attaching comes before WakeButtons, since the panel reaches buttons through its attached view
  // and would otherwise wake another window's, or none.
  if (panel->GetButtons() != this) panel->AttachButtons(this);
  panel->SetAsleep(false);
  panel->WakeButtons();
}

void CTrvActions::ShowDialog() {
  CTrvBaseWindow::ShowDialog();
  WakeUp();
}

void CTrvActions::Close() {
  if (CommandPanel* panel = GetPanel(); panel != nullptr && panel->GetButtons() == this) panel->AttachButtons(nullptr);
  for (UIToggleButton*& button : mButtons) button = nullptr;
  for (UIToggleButton*& button : mEquipmentButtons) button = nullptr;
  mBoxCommands = nullptr;
  CTrvBaseWindow::Close();
}

// A press is consumed only when the panel accepts it: mButtons[7] leads to OnButtonPressed(7), and
// true ends the event there. A refused press, a panel with another view and the equipment buttons'
// events go on to the base window.
bool CTrvActions::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventPressed && event.sender != nullptr) {
    for (int i = 0; i < CommandPanel::kButtons; ++i) {
      if (mButtons[i] == nullptr || event.sender != mButtons[i]) continue;
      CommandPanel* panel = GetPanel();
      if (panel != nullptr && panel->GetButtons() == this && panel->OnButtonPressed(i)) return true;
      break;
    }
  }
  return CTrvBaseWindow::HandleEvent(event);
}

void CTrvActions::Update() {
  CTrvBaseWindow::Update();
  // The buttons follow the selection: each frame of a running game the panel collects the
  // commands for the object under the mouse. An armed command that can act there stays armed;
  // during a rectangle drag nothing is collected.
  Game* game = Game::Get();
  if (game == nullptr || !game->IsGameRunning() || game->IsInputBlocked() || game->IsRectSelecting() || !IsShown())
    return;
  CommandPanel& panel = game->GetCommandPanel();
  if (panel.GetButtons() != this) panel.AttachButtons(this);
  float x = -1.0f;
  float y = -1.0f;
  // Both coordinates are set back to -1 on failure, so a half-written position never reaches the
  // panel.
  if (!GetSelectionHud().GetCursorPosition(x, y)) x = y = -1.0f;
  const ECommand* armed = panel.GetBlinkCommand();
  // Returning here leaves the buttons and the armed command as they are for this frame; otherwise
  // the collection below runs anew.
  if (armed != nullptr && !TrvActionsIsMoveOrFly(*armed) && panel.CheckBlinkCommandAt(x, y)) return;
  panel.CollectCommands(x, y, 1.0f, false);
}

// Any kind other than kCommand is looked up among the equipment buttons. The range is tested
// before the array is read.
UIToggleButton* CTrvActions::Find(Kind kind, int index) const {
  if (kind == kCommand) return index >= 0 && index < CommandPanel::kButtons ? mButtons[index] : nullptr;
  return index >= 0 && index < CommandPanel::kEquipmentButtons ? mEquipmentButtons[index] : nullptr;
}

UIToggleButton* CTrvActions::GetButton(int index) const { return Find(kCommand, index); }
UIToggleButton* CTrvActions::GetEquipmentButton(int index) const { return Find(kEquipment, index); }

bool CTrvActions::Exists(Kind kind, int index) const { return Find(kind, index) != nullptr; }

// A missing button counts as asleep.
bool CTrvActions::IsAwake(Kind kind, int index) const {
  const UIToggleButton* button = Find(kind, index);
  return button != nullptr && !button->IsSleeping();
}

void CTrvActions::SetAwake(Kind kind, int index, bool awake) {
  UIToggleButton* button = Find(kind, index);
  if (button == nullptr) return;
  if (awake)
    button->WakeUp();
  else
    button->Sleep();
}

void CTrvActions::SetEnabled(int index, bool enabled) {
  UIToggleButton* button = Find(kCommand, index);
  if (button == nullptr) return;
  if (enabled)
    button->Enable();
  else
    button->Disable();
}

void CTrvActions::SetImages(int index, const ECommand& command, const int (&looks)[4]) {
  UIToggleButton* button = Find(kCommand, index);
  if (button == nullptr) return;
  // Button states 0..3: disabled, normal, highlighted, pressed.
  for (int state = 0; state < 4; ++state) {
    // Each entry picks one of the command's icon files for a button state, and an entry out of
    // range leaves that state's picture alone. Looks of {0, -1, 0, 0} give states 0, 2 and 3 the
    // file mIconFiles[0] and keep state 1 as it was.
    const int look = looks[state];
    if (look < 0 || look >= ECommand::kIconStates) continue;
    button->SetStateImage(command.mIconFiles[look], state);
  }
}

void CTrvActions::SetTooltipAndHeldImage(int index, const ECommand& command) {
  UIToggleButton* button = Find(kCommand, index);
  if (button == nullptr) return;
  button->SetTooltip(BLWString(command.GetName().GetText()));
  UIToggleState& held = button->GetImageSet(true);
  held.SetImage(command.mIconFiles[ECommand::kIconDown]);
  // The held picture takes the size of its own texture; without an image the previous sizes stay.
  if (held.image != nullptr) {
    float width = 0.0f;
    float height = 0.0f;
    held.image->GetTextureSize(width, height);
    held.width = width;
    held.height = height;
    held.imageWidth = width;
    held.imageHeight = height;
  }
}

void CTrvActions::SetPosition(Kind kind, int index, float left, float top) {
  UIToggleButton* button = Find(kind, index);
  if (button == nullptr) return;
  button->SetLeft(left, 0.0f);
  button->SetTop(top, 0.0f);
}

bool CTrvActions::IsToggled(int index) const {
  const UIToggleButton* button = Find(kCommand, index);
  return button != nullptr && button->IsToggled();
}

void CTrvActions::SetToggled(int index, bool toggled) {
  if (UIToggleButton* button = Find(kCommand, index)) button->SetToggled(toggled);
}

void CTrvActions::SetBlinking(Kind kind, int index, bool blinking) {
  if (UIToggleButton* button = Find(kind, index)) button->SetBlinking(blinking);
}

void CTrvActions::SetUnfiltered(int index) {
  if (UIToggleButton* button = Find(kCommand, index)) button->SetUnfiltered(true);
}

bool CTrvActions::IsInsideBox(float x, float y) const {
  if (mBoxCommands == nullptr) return false;
  // The point comes in window pixels; the box lives in the GUI's logical units.
  float gx = x;
  float gy = y;
  // Without a UI manager the window pixels are compared with the box unconverted.
  if (UIManager* manager = UIManager::Get()) manager->WindowToVirtual(x, y, gx, gy);
  UITransform absolute;
  mBoxCommands->GetAbsoluteTransform(absolute);
  return absolute.Contains(gx, gy);
}

// ---------------------------------------------------------------------------------------------

namespace hud {

// The selection HUD is installed first, as the window's Update asks it for the cursor position.
// The new window is handed to the caller; nothing here keeps it.
CTrvBaseWindow* CreateCommandBar() {
  InstallTrvSelectionHud();
  return new CTrvActions();
}

// Takes back the selection HUD only; the window from CreateCommandBar is not touched here.
void DestroyCommandBar() { RemoveTrvSelectionHud(); }

}  // namespace hud
