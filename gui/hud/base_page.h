// CTrvBasePage: the base of the game's pages (the loading and download screens, the in-game
// page). It keeps the type name "UIPage" and adds ShowPage.
#pragma once

#include "ui/container.h"

class CTrvBasePage : public UIPage {
 public:
  // Opens the page at the UI manager's root (loading its layout when it is not open yet) and
  // wakes it up.
  virtual void ShowPage();
};
