// guilab's lists demonstration: the layout base:gui/test/lists.xml with a test list of 20 items
// (prev, next, slider), one of 3 items in 5 rows and a scroll text; every press of the space bar
// adds a line to the scroll text. Changes of what the lists and the scroll text show are written
// to the log ("list 'long' first 8", "notes lines 12"), so that
// tests/ui/guilab_lists_xvfb_test.cpp can follow them.
#pragma once

#include <cstdio>

#include "tools/guilab/guilab_layout.h"

class GuilabListsDemo {
 public:
  // Opens the layout at the UI manager's root and binds the space bar; false when the layout
  // does not load.
  bool Build(std::FILE* log);
  // Unbinds the key and deletes the window (after the manager was deactivated).
  void Destroy();

 private:
  void AddNote();

  GuilabLayout mLayout;
  int mNotes = 0;
  bool mBound = false;
  bool mKeyDown = false;
};

// One wheel event (1000 up, 1001 down) per wheel step of the frame, sent with the element under
// the mouse, as the game session's wheel actions send them.
void GuilabSendWheelEvents();
