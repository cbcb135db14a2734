// CTrvCameraIcon: the small window that points at the player's camera helicopter. The
// helicopter module sets its vehicle, moves, turns, shows and hides it; a click on its button
// selects that vehicle. Layout "base:gui/CameraUnderHeliIcon/cameraUnderHeli.xml".
#pragma once

#include <cstdint>

#include "gui/hud/base_window.h"

class UIElement;

inline constexpr const char* kTrvCameraIconLayout = "base:gui/CameraUnderHeliIcon/cameraUnderHeli.xml";

class CTrvCameraIcon : public CTrvBaseWindow {
 public:
  static constexpr int32_t kNoVehicle = -1;

  // Loads the layout and binds "button"; false when the file fails or it is missing.
  bool LoadLayout() override;
  // A click (event 2) of "button" with a vehicle set: the local selection becomes that vehicle
  // (nothing when it no longer exists), handled. Every other event is not handled.
  bool HandleEvent(const UIEvent& event) override;

  void SetVehicle(int32_t id) { mVehicle = id; }
  int32_t GetVehicle() const { return mVehicle; }
  UIElement* GetButton() const { return mButton; }

 private:
  int32_t mVehicle = kNoVehicle;
  UIElement* mButton = nullptr;
};
