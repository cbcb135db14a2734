// guilab's layout viewer: a dialog or page layout file opened at the UI manager's root, and the
// printed tree of what it built.
#pragma once

#include <string>
#include <vector>

class UIElement;
class UIWindow;

class GuilabLayout {
 public:
  // Opens the file as a dialog or a page by its root tag ("dialog", "page"); false (with a line
  // on stderr) when it does not load. A pair of dual buttons named "dual_left" and "dual_right"
  // is bound as a screen would bind it.
  bool Open(const std::string& file);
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
