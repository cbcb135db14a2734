// Program entry: reads the command line, starts the application in the game or the editor, runs
// its frame loop until it asks to quit, and shuts it down.
#include "app/entry.h"
#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/session_app.h"
#include "gui/frontend/frontend_wiring.h"
#include "gui/hud/hud_wiring.h"
#include "ui/wiring.h"

int main(int argc, char** argv) {
  const LaunchOptions options = ParseCommandLine(argc, argv);
  // --- HUD base --- the HUD's windows, made with the GUI service and ended before the framework:
  // installed first, so that the framework's own hooks wrap them.
  InstallHudHooks(GetAppHooks());
  // The front end's answers, handed out once the HUD exists and taken back before it ends.
  InstallFrontEndHooks(GetAppHooks());
  // The GUI framework's frame step and start-up join the program's hook table.
  InstallUiHooks(GetAppHooks());
  GameApp app;
  if (app.Init(options.mode, BLString(options.mapName.c_str()))) {
    while (app.Run()) {
    }
  }
  // A scripted play that has not ended by now was cut off: it fails.
  EndUnfinishedAppMissionPlay();
  app.Shutdown();
  return 0;
}
