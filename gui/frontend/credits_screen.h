// CTrvCredits: the credits screen. Its box ("boxCredits", a UITrvCreditsBox) scrolls the credits
// upward by 20 units per second of the smoothed frame time, and starts again at the top 0 when
// its top would stand lower than its own height; the back pair ("btnCreditsBack" with its
// caption) and the two side panels slide in when it opens and out before it goes back to the
// main menu (the press waits for the left panel's animations). Each opening reloads the layout,
// so the text reads its file again and starts where the layout puts it. One instance for the
// whole run (Get); the main menu's credits button and the end of a campaign open it. Durations
// and delays are milliseconds. Main thread only.
#pragma once

#include "gui/frontend/menu_screen.h"

class UITrvCreditsBox;

class CTrvCredits final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Credits/credits.xml";
  static constexpr const char* kBackButton = "btnCreditsBack";
  // Units per second of the scroll.
  static constexpr float kScrollSpeed = 20.0f;

  CTrvCredits();

  // The screen of the running program.
  static CTrvCredits& Get();

  // The dialog's update, the scroll and the pending back press.
  void Update() override;
  // A press of the back pair: back to the main menu once the panels have gone.
  bool HandleEvent(const UIEvent& event) override;
  // The Escape key: the back press, unless the left panel is still moving.
  void Back() override;
  // Clears the screen's state as well.
  void Close() override;

  // The open choreography (only when forced or the left panel is away from its rest).
  void PlayOpenAnimation(bool force);
  void PlayCloseAnimation();

  UITrvCreditsBox* GetBox() const { return mBox; }
  UIElement* GetLeftSlider() const { return mSliderLeft; }
  UIElement* GetRightSlider() const { return mSliderRight; }
  float GetLeftRestX() const { return mLeftRestX; }
  float GetRightRestX() const { return mRightRestX; }
  float GetButtonFullWidth() const { return mButtonFullWidth; }
  float GetMenuWidth() const { return mMenuWidth; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  void PressBack();
  static bool IsAnimating(const UIElement* element);

  UITrvCreditsBox* mBox = nullptr;
  TrvButtonPair mBack;
  UIElement* mSliderLeft = nullptr;
  UIElement* mSliderRight = nullptr;
  UIElement* mMenu = nullptr;
  float mLeftRestX = 0.0f;
  float mRightRestX = 0.0f;
  float mButtonFullWidth = 0.0f;
  float mMenuWidth = 0.0f;
};
