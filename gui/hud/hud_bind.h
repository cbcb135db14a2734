// Binding the elements of a HUD window's layout by name. Every HUD window binds what it uses in
// its LoadLayout through a TrvLayoutBinder: a required element the layout lacks (or that has
// another type) is logged as "?WINDOW: missing element 'NAME'" and makes the binding fail, so
// LoadLayout answers false and the window stays closed instead of reaching for a missing
// element later. Optional names bind to null without a line.
#pragma once

#include "ui/element.h"

class UIContainer;

class TrvLayoutBinder {
 public:
  // `window` is searched (its children, by id); `windowName` names it in the log.
  TrvLayoutBinder(UIElement& window, const char* windowName) : mWindow(window), mWindowName(windowName) {}

  // The element of that id as T; null and a logged line when it is missing.
  template <class T>
  T* Required(const char* id) {
    T* element = dynamic_cast<T*>(Find(id));
    if (element == nullptr) Missing(id);
    return element;
  }
  template <class T>
  bool Required(const char* id, T*& out) {
    out = Required<T>(id);
    return out != nullptr;
  }
  // The element of that id as T, or null without a line.
  template <class T>
  T* Optional(const char* id) {
    return dynamic_cast<T*>(Find(id));
  }

  // No required element was missing.
  bool Ok() const { return mMissing == 0; }
  int GetMissingCount() const { return mMissing; }

 private:
  UIElement* Find(const char* id);
  void Missing(const char* id);

  UIElement& mWindow;
  const char* mWindowName;
  int mMissing = 0;
};
