#include "gui/frontend/fullscreen_video.h"

#include "app/fullscreen_video.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"

namespace {

CTrvFullscreenVideo::Player gTrvVideoPlayer = nullptr;

}  // namespace

void CTrvFullscreenVideo::SetPlayer(Player player) { gTrvVideoPlayer = player; }

void CTrvFullscreenVideo::Play(const char16_t* name) {
  if (name == nullptr || *name == u'\0') return;
  CTrvMainMenuNeighbours& neighbours = CTrvMainMenu::Neighbours();
  const bool cursorShown = neighbours.IsCursorShown();
  neighbours.ShowCursor(false);
  (gTrvVideoPlayer != nullptr ? gTrvVideoPlayer : &PlayFullscreenVideo)(name);
  if (cursorShown) neighbours.ShowCursor(true);
}
