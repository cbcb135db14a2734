// The HUD's answers to the session's selection questions (game/session/session_selection.h):
// the click and error sounds through the sound system, whether the mouse is over an element of
// the GUI (the command buttons and the other windows take their clicks then) and whether an
// element takes the keyboard. Windows the HUD does not have yet keep the default answers.
#pragma once

#include "game/session/session_selection.h"

class TrvSelectionHud final : public SelectionHud {
 public:
  void PlaySound(const char* file, bool allPlayers) override;
  bool IsMouseOverGui() const override;
  bool IsInputCaptured() const override;
  // The tutorial's overlay is open: no selection rectangle is dragged.
  bool IsTutorialOverlayOpen() const override;
  // The command popup menu and the unit info bar.
  bool IsPopupShown() const override;
  bool OfferClickToPopup(float x, float y) override;
  void ClosePopup() override;
  void ShowUnitInfo(EGenericObject* object) override;
};

// Installs the HUD's answers (once) and removes them again.
void InstallTrvSelectionHud();
void RemoveTrvSelectionHud();
