// guilab's buttons demonstration: code-built buttons with a face and a text per state, a
// blinking button, a toggle button that switches the button filter on and off (with a button
// exempt from it), a dual pair, two sliders, and a button opening a modal dialog that dims the
// screen; tooltips on every button. Every event the buttons send is written to the log, so that
// tests/ui/guilab_buttons_xvfb_test.cpp can follow what the mouse did; the places and colours
// are fixed (the test names the same numbers).
#pragma once

#include <cstdio>
#include <vector>

class UIElement;

class GuilabButtonsDemo {
 public:
  // Opens the demo's window at the UI manager's root; events go to `log` (may be null).
  void Build(std::FILE* log);
  // Deletes it (after the manager was deactivated).
  void Destroy();

 private:
  std::vector<UIElement*> mWindows;
};
