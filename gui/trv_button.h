// UITrvButton: the game's general button type name for layouts; it behaves as the general
// button and reads no attribute of its own.
#pragma once

#include "ui/button.h"

class BLFactory;

class UITrvButton : public UIGeneralButton {
 public:
  const char* GetTypeName() const override { return "UITrvButton"; }
};

// The factory of "UITrvButton" (registered by the in-game interface, or by a test).
BLFactory& UITrvButtonFactory();
