// CTrvAchievementsMenu: one icon per achievement with its tool tip; the icons of achievements
// not yet earned are hidden. In the current edition's look it shows that edition's eight
// achievements (store indices 30 to 37); in the predecessor edition's look all 38 in a box that
// the scroll buttons move by one page (486 units) at a time. Its panels slide in when it opens;
// the back button slides them out and, once the left panel has stopped, closes the screen and
// plays the main menu's opening. One instance for the run (a static screen of the front end).
// Durations and delays are milliseconds. Main thread only.
#pragma once

#include <memory>

#include "gui/frontend/menu_screen.h"

class UIGeneralButton;
class UISelectable;
class UIStaticBitmap;

class CTrvAchievementsMenu final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Achievements/achievements.xml";
  static constexpr int kCount = 38;
  // The current edition's achievements: store indices 30 to 37.
  static constexpr int kKalenFirst = 30;
  static constexpr float kScrollStep = 486.0f;

  CTrvAchievementsMenu();
  ~CTrvAchievementsMenu() override;

  // Opens, then applies the edition look.
  void ShowDialog() override;
  // Escape: a press of the back button while the left panel stands still.
  void Back() override;
  // Once the back press waits and the left panel stopped: closes and opens the main menu.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  void PlayOpenAnimation();
  void PlayCloseAnimation();
  // The images of the current edition's look.
  void ApplyEditionLook();

  // The tool tip text id of the icon of store index 0 to 37 in the look: "tooltip_achievement_"
  // and the number index + 1, in the predecessor's look with a "0" before it below index 10
  // (the tenth is "tooltip_achievement_010").
  static BLString TooltipId(int index, bool kalen);
  // The icon of the store index, or null (outside the look, or missing from the layout).
  UISelectable* GetIcon(int index) const;
  float GetButtonFullWidth() const { return mButtonFullWidth; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  struct Children;
  void Scroll(float step);
  static bool IsAnimating(const UIElement* element);

  std::unique_ptr<Children> mChildren;
  float mLeftRestX = 0.0f;
  float mRightRestX = 0.0f;
  float mButtonFullWidth = 0.0f;
  float mMenuWidth = 0.0f;
};
