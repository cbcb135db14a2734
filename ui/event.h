// UI events: a code and the element that sent it, offered through UIManager::SendEvent to the
// open elements from the topmost down until one consumes it (HandleEvent answers true).
#pragma once

class UIElement;

enum UIEventCode : int {
  kUIEventPressed = 0,       // pressed with the left button (also: an action offered to the focus)
  kUIEventDoubleClick = 1,
  kUIEventClick = 2,         // released over the element; `button` 0 left, 1 right, 2 middle
  kUIEventTextChanged = 3,
  kUIEventValueChanged = 4,
  kUIEventDialogOpened = 5,
  kUIEventDialogClosed = 6,
  kUIEventRightPressed = 7,
  kUIEventMiddlePressed = 8,
  kUIEventStateChanged = 9,
  kUIEventReturn = 11,
  kUIEventEscape = 12,
  kUIEventActionNotHandled = 13,
  kUIEventPageClosed = 14,
  kUIEventWheelUp = 1000,
  kUIEventWheelDown = 1001,
};

struct UIEvent {
  int code = 0;
  UIElement* sender = nullptr;
  int button = 0;
  int actionId = 0;
  float value = 0.0f;
};
