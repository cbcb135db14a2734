// guilab's HUD base demonstration: the game's top panel ("base:gui/BaseWindow/BaseWindow.xml")
// at the top of the screen, standing closed, half open or open (--hud-state 0, 1, 2), with a
// few quest rows and a tip filled in as a running game would show them. A click on the open
// button opens it for page 1, one on the close button closes it; every slide's end is written to
// the log ("panel state 2 y 0"), so that tests/ui/hud_base_xvfb_test.cpp can follow it.
#pragma once

#include <cstdio>

class CTrvTopPanel;

class GuilabHudBaseDemo {
 public:
  // Opens the panel at the UI manager's root in the state; false when its layout fails.
  bool Build(std::FILE* log, int state);
  // Deletes it (after the manager was deactivated).
  void Destroy();

 private:
  CTrvTopPanel* mPanel = nullptr;
};
