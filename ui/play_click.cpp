#include "ui/play_click.h"

#include "ui/container.h"
#include "ui/element.h"
#include "ui/manager.h"
#include "ui/selectable.h"

namespace {

// Whether the element or one of its parents sleeps (it is not drawn then).
bool UIClickAsleep(const UIElement* element) {
  for (; element != nullptr; element = element->GetParent())
    if (element->IsSleeping()) return true;
  return false;
}

}  // namespace

bool UIClickWindowButton(const char* windowId, const char* buttonId, std::string& why) {
  UIManager* manager = UIManager::Get();
  if (manager == nullptr) {
    why = "no GUI";
    return false;
  }
  // Only the elements under the root are open: a closed window has left the tree.
  UIElement* window = manager->GetRoot().FindElement(windowId);
  if (window == nullptr || UIClickAsleep(window)) {
    why = std::string("the window ") + windowId + " is not open";
    return false;
  }
  UIElement* element = window->FindElement(buttonId);
  UISelectable* button = element != nullptr ? element->AsSelectable() : nullptr;
  if (button == nullptr || UIClickAsleep(element)) {
    why = std::string("the window ") + windowId + " has no button " + buttonId;
    return false;
  }
  float x = 0.0f;
  float y = 0.0f;
  button->GetAbsolutePosition(x, y);
  x += button->GetWidth() * 0.5f;
  y += button->GetHeight() * 0.5f;
  button->OnLeftDown(x, y);
  if (!button->IsPressed()) {
    why = std::string("the button ") + buttonId + " did not take the press";
    return false;
  }
  button->OnLeftUp(x, y);
  return true;
}
