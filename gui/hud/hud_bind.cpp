/*
 * Treats a null id as a failed lookup, and counts and logs each miss reported to it.
 */
#include "gui/hud/hud_bind.h"

#include "baselib/console.h"

UIElement* TrvLayoutBinder::Find(const char* id) { return id != nullptr ? mWindow.FindElement(id) : nullptr; }

void TrvLayoutBinder::Missing(const char* id) {
  ++mMissing;
  BLConsolePrintf("?%s: missing element '%s'", mWindowName != nullptr ? mWindowName : "", id != nullptr ? id : "");
}
