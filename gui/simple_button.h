// UITrvSimpleButton: a push button that carries one integer value, with which a window tells
// apart the buttons of a row (crew types, equipment indices).
#pragma once

#include "ui/button.h"

class BLFactory;

class UITrvSimpleButton : public UIButton {
 public:
  const char* GetTypeName() const override { return "UITrvSimpleButton"; }

  void SetValue(int value) { mValue = value; }
  // -1 without a value.
  int GetValue() const { return mValue; }
  bool HasValue() const { return mValue >= 0; }
  void ClearValue() { mValue = -1; }

 private:
  int mValue = -1;
};

// The factory of "UITrvSimpleButton" (registered by the in-game interface, or by a test).
BLFactory& UITrvSimpleButtonFactory();
