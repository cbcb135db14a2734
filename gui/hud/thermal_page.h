// CTrvThermalViewWindow: the thermal-view page, a slide-out window at the right edge that holds
// the drone's thermal camera (UIThermalView, "view"). Opening the page wakes the view, closing
// it sleeps the view; "btnView" moves the game camera to the drone. The view opens the page by
// itself when a drone may film and closes it when the picture has been lost for 3 seconds.
#pragma once

#include "gui/hud/base_window.h"

class UIGeneralButton;
class UIThermalView;

class CTrvThermalViewWindow : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/thermalview/thermalview.xml";
  // The slide: open at (W − 259, 217), closed at (W − 23, 217), in 0.15 s.
  static constexpr float kOpenInset = 259.0f;
  static constexpr float kClosedInset = 23.0f;
  static constexpr float kTop = 217.0f;
  static constexpr float kSlideSeconds = 0.15f;

  // Loads and binds the layout; false when the file fails or a name is missing (the window
  // then stays empty).
  bool LoadLayout() override;
  void SlideIn(float delay) override;
  void SlideOut() override;
  // The open and close buttons toggle the page; "btnView" locates the drone.
  bool HandleEvent(const UIEvent& event) override;

  bool IsLoaded() const { return mView != nullptr; }
  UIThermalView* GetView() const { return mView; }
  UIGeneralButton* GetOpenButton() const { return mOpenButton; }
  UIGeneralButton* GetCloseButton() const { return mCloseButton; }
  UIGeneralButton* GetLocateButton() const { return mLocateButton; }

 private:
  void Unbind();
  void ShowOpen(bool open);

  UIGeneralButton* mOpenButton = nullptr;
  UIGeneralButton* mCloseButton = nullptr;
  UIGeneralButton* mLocateButton = nullptr;
  UIElement* mBackground = nullptr;
  UIThermalView* mView = nullptr;
};
