// CTrvMenuScreen: what every front-end screen shares. A screen is a dialog of the HUD's window
// family (CTrvBaseWindow) with one layout file, loaded each time it opens (closing removes the
// children). Its LoadLayout loads the file, lets the screen bind its children by their exact
// names through a CTrvMenuBinder, and answers false (the screen stays closed, the log names the
// missing child) when a required child is missing. While open it keeps the menu video
// background awake; its close releases the background again. The back operation (the Escape
// key) closes the screen unless the screen has its own.
//
// Beside it: the button pair (an image button and its caption named like it followed by "2",
// each the other's partner so that hover and press show on both), the stored geometry taken
// after binding, the pending action (the button whose press waits for a close animation) and
// the button whose notice question waits for its answer. Buttons are remembered by their names
// and found again in the open layout when they are needed. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "gui/hud/base_window.h"
#include "gui/hud/hud_bind.h"

class UIDualButton;
struct UIEvent;

// An image button and its caption; either may be null where a screen allows it.
struct TrvButtonPair {
  UIDualButton* button = nullptr;
  UIDualButton* caption = nullptr;
};

// Binds a screen's children: the layout binder's required and optional names, and pairs.
class CTrvMenuBinder : public TrvLayoutBinder {
 public:
  using TrvLayoutBinder::TrvLayoutBinder;
  // "NAME" and "NAME2" as dual buttons, both required, linked as partners.
  TrvButtonPair Pair(const char* name);
};

// Positions and sizes of a screen's children taken after binding, by the child's name.
class CTrvStoredGeometry {
 public:
  struct Entry {
    std::string name;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  };
  // Takes the child's position (relative to its parent) and size; a null child is skipped.
  void Take(const char* name, const UIElement* element);
  // The entry of the name, or null when none was taken.
  const Entry* Find(const char* name) const;
  void Clear() { mEntries.clear(); }

 private:
  std::vector<Entry> mEntries;
};

// A button remembered by its name: the pending action and the button whose question waits.
class CTrvRememberedButton {
 public:
  void Set(const char* name) { mName = name != nullptr ? name : ""; }
  void Clear() { mName.clear(); }
  bool IsSet() const { return !mName.empty(); }
  const std::string& GetName() const { return mName; }
  bool Is(const char* name) const { return name != nullptr && mName == name; }

 private:
  std::string mName;
};

class CTrvMenuScreen : public CTrvBaseWindow {
 public:
  // `name` names the screen in the log; `layout` is its layout file.
  CTrvMenuScreen(const char* name, const char* layout) : mName(name), mLayout(layout) {}

  // Loads the layout, binds it (Bind), centres and sizes what the screen asks; false when the
  // file fails or a required child is missing, and the screen is left empty.
  bool LoadLayout() override;
  // Forgets the bound children, closes (event 6 to every listener) and releases the background.
  void Close() override;
  // The Escape key on this screen: closes it.
  void Back() override;

  // The pending action: the pressed button and whether a close animation still runs.
  void SetPendingAction(const char* button) {
    mPendingAction.Set(button);
    mPendingActive = true;
  }
  // The press's action runs: no action is pending, the button stays remembered.
  void FinishPendingAction() { mPendingActive = false; }
  void ClearPendingAction() {
    mPendingAction.Clear();
    mPendingActive = false;
  }
  bool IsActionPending() const { return mPendingActive; }
  const CTrvRememberedButton& GetPendingAction() const { return mPendingAction; }
  // The button whose notice question awaits its answer.
  CTrvRememberedButton& NoticePending() { return mNoticePending; }
  const CTrvStoredGeometry& GetGeometry() const { return mGeometry; }
  const char* GetScreenName() const { return mName.c_str(); }
  const char* GetLayoutFile() const { return mLayout.c_str(); }
  bool HoldsBackground() const { return mHoldsBackground; }

  // Centres the element on the logical screen (a null one is skipped).
  static void Centre(UIElement* element);
  // Places the element at the screen's corner with the logical screen's size.
  static void FillScreen(UIElement* element);

 protected:
  // Binds the children (true: nothing else to check). Runs after the file loaded.
  virtual bool Bind(CTrvMenuBinder& bind) = 0;
  // Forgets every pointer to a child; runs before the children go.
  virtual void Unbind() {}
  // The owner's side of a notice question: true when the event is the notice's close (event 6)
  // with this screen as its owner while a question of this screen waits; the waiting button's
  // name and the answer are given, the wait ends and the screen wakes. False for every other
  // event: a close for this owner without a waiting question is refused.
  bool TakeNoticeAnswer(const UIEvent& event, std::string& button, bool& confirmed);
  // Whether the screen keeps the menu video background awake while open.
  virtual bool UsesBackground() const { return true; }
  CTrvStoredGeometry& Geometry() { return mGeometry; }

 private:
  void ReleaseBackground();

  std::string mName;
  std::string mLayout;
  CTrvStoredGeometry mGeometry;
  CTrvRememberedButton mPendingAction;
  bool mPendingActive = false;
  CTrvRememberedButton mNoticePending;
  bool mHoldsBackground = false;
};

// The menus' animation steps: an element's x relative to its parent (its anchor and its offset),
// a slide of that x from `from` to `to` (null: nothing), and whether it is sliding, resizing or
// fading.
float TrvMenuX(const UIElement* element);
void TrvMenuSlide(UIElement* element, float from, float to, float duration, float delay);
bool TrvMenuAnimating(const UIElement* element);

// The three-panel look of the load/save and freeplay menus: the upper left panel with two
// button pairs, the lower left panel with one, and the right panel. Opening fades and slides the
// panels in from their edges (the left ones from their width's left, the right one from
// `boxWidth`) and reveals the pairs; closing does the reverse. Opening without `force` does
// nothing while the upper left panel stands at its place; closing nothing while it is out.
struct TrvThreePanelLook {
  UIElement* topLeft = nullptr;
  UIElement* downLeft = nullptr;
  UIElement* right = nullptr;
  TrvButtonPair upper[2];
  TrvButtonPair lower;
  float topLeftRestX = 0.0f;
  float rightRestX = 0.0f;
  float boxWidth = 0.0f;
  float buttonFullWidth = 0.0f;
};
void TrvPlayThreePanelOpen(const TrvThreePanelLook& look, bool force);
void TrvPlayThreePanelClose(const TrvThreePanelLook& look);
