#include "gui/hud/ingame_windows.h"

#include "baselib/filesystem.h"
#include "engine/overlay/overlay.h"
#include "ui/event.h"

namespace {

// A layout file that exists on the mounted devices.
bool TrvHudLayoutExists(const std::string& url) {
  return !url.empty() && BLFileSystem::Exists(BLWString(url.c_str()).GetText());
}

// Whether the element lies inside the window.
bool TrvHudOwns(const UIElement& window, const UIElement* element) {
  for (const UIElement* e = element != nullptr ? element->GetParent() : nullptr; e != nullptr; e = e->GetParent())
    if (e == &window) return true;
  return false;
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
  if (!LoadFromFile(mLayout.c_str())) return false;
  const float width = GetWidth();
  if (width > kClosedStrip) {
    const float x = GetPositionX();
    const float y = GetPositionY();
    const bool right = x + width * 0.5f >= eng::kGuiScreenWidth * 0.5f;
    const float away = width - kClosedStrip;
    SetSlide(x, y, right ? x + away : x - away, y, kSlideSeconds, true);
  }
  return true;
}

bool CTrvHudWindow::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && TrvHudOwns(*this, event.sender)) {
    const BLString& id = event.sender->GetId();
    if (id == "btnClose") {
      SlideOut();
      return true;
    }
    if (id == "btnOpen") {
      SlideIn(0.0f);
      return true;
    }
  }
  return CTrvBaseWindow::HandleEvent(event);
}

