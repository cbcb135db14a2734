#include "gui/hud/ingame_windows.h"

#include "baselib/filesystem.h"

namespace {

// A layout file that exists on the mounted devices.
bool TrvHudLayoutExists(const std::string& url) {
  return !url.empty() && BLFileSystem::Exists(BLWString(url.c_str()).GetText());
}

}  // namespace

CTrvHudWindow::CTrvHudWindow(const char* name, const char* layout) : mName(name), mLayout(layout) {
  // Open and closed stand at the same place: a slide only changes whether the window counts
  // as shown, after its delay.
  SetSlide(0.0f, 0.0f, 0.0f, 0.0f, kSlideSeconds, false);
}

bool CTrvHudWindow::LoadLayout() {
  // A window whose layout is not there yet stays empty but usable.
  if (!TrvHudLayoutExists(mLayout)) return true;
  return LoadFromFile(mLayout.c_str());
}

bool CTrvIngamePage::LoadLayout() {
  if (!TrvHudLayoutExists(kLayoutFile)) return true;
  return LoadFromFile(kLayoutFile);
}
