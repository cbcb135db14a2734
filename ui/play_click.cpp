#include "ui/play_click.h"

#include <vector>

#include "baselib/codepage.h"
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

// The open, awake button of the open window, found from the root; null when there is none.
const UISelectable* UIClickFindButton(UIManager& manager, const char* windowId, const char* buttonId) {
  UIElement* window = manager.GetRoot().FindElement(windowId);
  if (window == nullptr || UIClickAsleep(window)) return nullptr;
  UIElement* element = window->FindElement(buttonId);
  if (element == nullptr || UIClickAsleep(element)) return nullptr;
  return element->AsSelectable();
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
  // A press that closes the button's window has deleted the window and the button with it:
  // neither is touched again, and the gone button takes no release.
  if (UIClickFindButton(*manager, windowId, buttonId) != button) return true;
  if (!button->IsPressed()) {
    why = std::string("the button ") + buttonId + " did not take the press";
    return false;
  }
  button->OnLeftUp(x, y);
  return true;
}

bool UILocateShown(const UIElement* element, const char* name, float& x, float& y, std::string& why) {
  UIManager* manager = UIManager::Get();
  if (manager == nullptr) {
    why = "no GUI";
    return false;
  }
  if (element == nullptr || UIClickAsleep(element)) {
    why = std::string("the element ") + name + " is not shown";
    return false;
  }
  // The rectangle the hit test sees: the element's transform in its parents' child transforms,
  // from the root's screen transform down, clipped by each.
  std::vector<const UIContainer*> parents;
  for (const UIElement* parent = element->GetParent(); parent != nullptr; parent = parent->GetParent()) {
    const auto* container = dynamic_cast<const UIContainer*>(parent);
    if (container != nullptr) parents.push_back(container);
  }
  UITransform frame = manager->GetScreenTransform();
  for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent) frame = (*parent)->ChildTransform(frame);
  UITransform own = element->GetTransform();
  own.Combine(frame);
  if (own.IsEmpty()) {
    why = std::string("the element ") + name + " is clipped away";
    return false;
  }
  manager->VirtualToWindow(own.GetAbsoluteLeft() + own.mWidth * 0.5f, own.GetAbsoluteTop() + own.mHeight * 0.5f, x, y);
  return true;
}

bool UILocateElement(const char* windowId, const char* elementId, float& x, float& y, std::string& why) {
  UIManager* manager = UIManager::Get();
  if (manager == nullptr) {
    why = "no GUI";
    return false;
  }
  // Windows of one layout share its id (the departments' vehicle browsers, the closed ones slid
  // off the screen): the first whose element is on the screen counts.
  UIContainer& root = manager->GetRoot();
  why = std::string("the window ") + windowId + " is not open";
  for (int i = 0; i < root.GetChildCount(); ++i) {
    UIElement* window = root.GetChild(i);
    if (window->IsSleeping() || BLAnsiCompareNoCase(window->GetId().GetText(), windowId) != 0) continue;
    UIElement* element = elementId != nullptr ? window->FindElement(elementId) : window;
    if (UILocateShown(element, elementId != nullptr ? elementId : windowId, x, y, why)) return true;
  }
  return false;
}
