// CTrvOrderMenu: the small slide-out window at the lower left of the freeplay HUD with one
// button per department. Each button opens that department's vehicle browser and closes the
// other three; the open and close buttons slide the menu. Only clicks are handled; while a
// restriction names one element (the freeplay guide's RestrictToFireDept), clicks on anything
// else are swallowed. In a multiplayer game the department buttons are live only for the player
// whose turn it is. Main thread only.
#pragma once

#include "gui/hud/base_window.h"

class UIGeneralButton;

class CTrvOrderMenu : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/OrderMenu/Ordermenu.xml";
  static constexpr float kSlideSeconds = 0.15f;
  static constexpr float kOpenX = -150.0f;
  static constexpr float kClosedX = 0.0f;
  // The menu's top edge stands this far above the screen's bottom.
  static constexpr float kHeightAboveBottom = 160.0f;
  static constexpr int kDepartments = 4;
  // The department buttons in the catalogue's department order (0 fire, 1 police, 2 ambulance,
  // 3 technical relief) and the departments' keys.
  static constexpr const char* kDepartmentButtons[kDepartments] = {"btnFireDept", "btnPolice", "btnAmbulance",
                                                                   "btnTHW"};
  static constexpr const char16_t* kDepartmentKeys[kDepartments] = {u"Fire Dept", u"Police", u"Ambulance", u"THW"};

  // Forgets the bound elements and the restriction, then the children.
  void Clear() override;
  // Loads the layout, binds its seven elements and sets the slide; false (the window stays
  // empty) when the file or an element is missing.
  bool LoadLayout() override;
  // The base's update; then the department buttons follow whose turn it is.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  // The freeplay guide lets only the fire department's button be clicked, and lifts that again.
  void RestrictToFireDept();
  void LiftRestriction();
  const UIElement* GetOnlyElement() const { return mOnlyElement; }

  // A department button (0 to 3) as the department buttons are bound; null outside.
  UIGeneralButton* GetDepartmentButton(int department) const {
    return department >= 0 && department < kDepartments ? mDepartments[department] : nullptr;
  }
  UIElement* GetOpenButton() const { return mOpen; }
  UIElement* GetCloseButton() const { return mClose; }
  // The department's button was clicked: its browser opens (the others close) or closes.
  void OnDepartmentClicked(int department);

 private:
  void Toggle();

  UIElement* mSlider = nullptr;
  UIGeneralButton* mDepartments[kDepartments] = {};
  UIElement* mOpen = nullptr;
  UIElement* mClose = nullptr;
  UIElement* mOnlyElement = nullptr;
};
