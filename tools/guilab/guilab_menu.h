// guilab's front-end screens: --menu NAME shows one screen of the front end over a demo screen,
// with the interface's other screens standing as their closed empty dialogs. "notice": the
// modal OK/Cancel question "ID_REALLY_QUIT" asked by the demo screen; a press answers it, and
// the demo screen writes the answer it reads as its owner to the log ("answer for
// 'GuilabMenuScreen': false"); its own button writes "event 2 from 'btnBehind'".
#pragma once

#include <cstdio>
#include <string>

class CTrvMenuScreen;

class GuilabMenuDemo {
 public:
  // The menu's names.
  static bool IsMenu(const std::string& name) { return name == "notice"; }
  // Opens the demo screen and the named menu over it; false when a layout fails.
  bool Build(std::FILE* log, const std::string& name);
  // Closes and deletes what Build made (after the manager was deactivated).
  void Destroy();

 private:
  CTrvMenuScreen* mScreen = nullptr;
  bool mMenusMade = false;
};
