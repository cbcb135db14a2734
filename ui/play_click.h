// The scripted player's click on a GUI button: the button of an open window is pressed and
// released through its own mouse handlers, as the UI manager does for a left click on it, so the
// button filter, the disabled state and the button's events all apply.
#pragma once

#include <string>

class UIElement;

// Finds the element `window` (its id, case ignored) in the open GUI and the selectable element
// `button` inside it, and clicks it with the left button at its centre. False with `why` when
// there is no GUI, the window is not open or asleep, the button is missing, asleep or not a
// button, or it did not take the press (disabled, or held back by the button filter).
bool UIClickWindowButton(const char* window, const char* button, std::string& why);

// The centre in window pixels of a shown element: `element` is null for the window itself, else
// found (id, case ignored) inside the open window `window`. False with `why` when there is no
// GUI, the window is not open or asleep, or the element is missing or asleep.
bool UILocateElement(const char* window, const char* element, float& x, float& y, std::string& why);
// The centre in window pixels of an element that is shown (it and its parents awake); false
// with `why` naming it otherwise.
bool UILocateShown(const UIElement* element, const char* name, float& x, float& y, std::string& why);
