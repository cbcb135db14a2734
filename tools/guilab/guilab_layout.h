// guilab's layout viewer: a dialog or page layout file opened at the UI manager's root, and the
// printed tree of what it built.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class UIElement;
class UIWindow;

class GuilabLayout {
 public:
  // Opens the file as a dialog or a page by its root tag ("dialog", "page"); false (with a line
  // on stderr) when it does not load. A pair of dual buttons named "dual_left" and "dual_right"
  // is bound as a screen would bind it.
  // --- text edit and cursors ---: with a log, every event the window's elements send is
  // written to it ("event 3 from 'edit_name' text 'Wort'" for a text edit); a text edit named
  // "edit_short" refuses the double quote, as the game's name fields do.
  bool Open(const std::string& file, std::FILE* log = nullptr);
  // Deletes the window (after the manager was deactivated).
  void Destroy();
  UIWindow* GetWindow() const { return mWindow; }

 private:
  UIWindow* mWindow = nullptr;
  std::vector<UIElement*> mWindows;
};

// One line per element, children indented by two blanks under their parent and a button's state
// children under "[state]": type, id, the absolute rectangle (x, y, width, height; a state
// child's relative to its button, which places them when it draws) and the element's place in
// its parent's stacking order (0 on top); a static text adds its text, a static bitmap its
// picture; sleeping elements are marked.
std::string GuilabDumpTree(UIElement* root);
