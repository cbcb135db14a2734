// The command panel's cursor state given to the commands: the clicked world point a command is
// given at, and whether the panel has an object under the cursor. The command panel and the
// multiplayer host set it before they issue a command; the commands and the object handles read
// it.
//
// Main thread only.
#pragma once

#include "engine/math.h"

// The position a command is given at: the clicked world point (w = 1).
eng::Vec4 GetCursorPosition();
void SetCursorPosition(const eng::Vec4& position);

// Whether the command panel has an object under the cursor (the equipment commands refuse a
// source then, so that a click on a panel button fetches nothing). The panel sets it.
bool IsCommandPanelObjectUnderCursor();
void SetCommandPanelObjectUnderCursor(bool on);
