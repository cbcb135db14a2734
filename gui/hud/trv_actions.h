// CTrvActions: the command panel's buttons on the HUD. The panel's model (which commands the
// selection offers, their states, the armed command) is the session's CommandPanel; this window
// is its view: it binds the command box's 50 command buttons and 10 equipment buttons, gives
// each the pictures, tooltip and place the model asks for, and hands a pressed button back to
// the model, which arms the command or issues it.
//
// The window loads the command box layout itself and reaches the model through Game::Get on
// every use, so it never holds a session that went away. While the game runs, its frame update
// collects the commands for the object under the mouse, which keeps the buttons in step with the
// selection. Main thread only.
#pragma once

#include "game/session/command_panel.h"
#include "gui/hud/base_window.h"

class UIToggleButton;

inline constexpr const char* kTrvActionsLayout = "base:gui/infobar/commandbox.xml";

class CTrvActions final : public CTrvBaseWindow, public CommandPanelButtons {
 public:
  explicit CTrvActions(const char* layoutFile = kTrvActionsLayout) : mLayoutFile(layoutFile) {}
  ~CTrvActions() override;

  const char* GetTypeName() const override { return "CTrvActions"; }
  // Loads the command box and binds its buttons (BindElements).
  bool LoadLayout() override;
  // Looks up "button%d" (0..49), "buttonEqu%d" (0..9) and "boxCommands" in `host` (a missing
  // element stays null), sleeps the equipment buttons and attaches the window to the session's
  // panel.
  bool BindElements(UIElement& host);
  // The base's sleep, then every command and equipment button sleeps.
  void Sleep() override;
  // The base's wake-up, then the first mCommandCount command buttons wake and the rest sleep.
  void WakeUp() override;
  void ShowDialog() override;
  // The dialog's close deletes the buttons: the window lets go of them and of the panel first.
  void Close() override;
  // A pressed command button arms, disarms or issues its command; anything else goes on.
  bool HandleEvent(const UIEvent& event) override;
  // The window's update; then, while a game runs and the window is shown, the commands for the
  // object under the mouse are collected.
  void Update() override;

  // The session's panel, or null without a session.
  static CommandPanel* GetPanel();
  // The button of the index, or null.
  UIToggleButton* GetButton(int index) const;
  UIToggleButton* GetEquipmentButton(int index) const;
  UIElement* GetCommandBox() const { return mBoxCommands; }

  // --- CommandPanelButtons ---
  bool Exists(Kind kind, int index) const override;
  bool IsAwake(Kind kind, int index) const override;
  void SetAwake(Kind kind, int index, bool awake) override;
  void SetEnabled(int index, bool enabled) override;
  void SetImages(int index, const ECommand& command, const int (&looks)[4]) override;
  void SetTooltipAndHeldImage(int index, const ECommand& command) override;
  void SetPosition(Kind kind, int index, float left, float top) override;
  bool IsToggled(int index) const override;
  void SetToggled(int index, bool toggled) override;
  void SetBlinking(Kind kind, int index, bool blinking) override;
  void SetUnfiltered(int index) override;
  bool IsInsideBox(float x, float y) const override;

 private:
  UIToggleButton* Find(Kind kind, int index) const;
  // Attaches this window to the session's panel when another (or none) is attached.
  void Attach();

  const char* mLayoutFile;
  UIToggleButton* mButtons[CommandPanel::kButtons] = {};
  UIToggleButton* mEquipmentButtons[CommandPanel::kEquipmentButtons] = {};
  UIElement* mBoxCommands = nullptr;
};
