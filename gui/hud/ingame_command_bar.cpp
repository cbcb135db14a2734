// The command panel's place among the HUD's windows. Until the command panel's class joins the
// HUD, the interface creates a stand-in window of no layout in its place.
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_windows.h"

namespace hud {

CTrvBaseWindow* CreateCommandBar() { return new CTrvHudWindow("CTrvActions", ""); }

}  // namespace hud
