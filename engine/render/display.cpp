/*
 * Asks SDL for the desktop size, holding its video subsystem just for the query.
 */
#include "engine/render/display.h"

#include <SDL.h>

#include "engine/window.h"

namespace eng {

bool QueryDesktopSize(int& width, int& height) {
  if (EnvironmentFlag("ZUN_HEADLESS")) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_DisplayMode mode;
  const bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
  if (ok) {
    width = mode.w;
    height = mode.h;
  }
  // SDL counts subsystem starts, so this undoes the one above and leaves video running for other
  // holders.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

}  // namespace eng
