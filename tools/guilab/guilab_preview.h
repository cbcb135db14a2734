// guilab's unit preview demonstration: the layout "base:gui/test/preview.xml" with its entity
// preview showing a prototype of the generated fire engine ("base:Models/Vehicles/Fire/
// lf01.MODEL") turning at
// 27 degrees per second of guilab's 1/60 s frames. tests/ui/entity_preview_xvfb_test.cpp takes
// two pictures at different frames and compares the preview's rectangle.
#pragma once

#include <memory>
#include <vector>

class UIElement;

class VehiclePrototype;

// Where the layout puts the preview, in the logical screen.
inline constexpr float kGuilabPreviewX = 256.0f, kGuilabPreviewY = 160.0f;
inline constexpr float kGuilabPreviewWidth = 512.0f, kGuilabPreviewHeight = 384.0f;

class GuilabPreviewDemo {
 public:
  GuilabPreviewDemo();
  ~GuilabPreviewDemo();
  // Opens the layout and shows the vehicle; false when the layout or the model fails.
  bool Build();
  void Destroy();

 private:
  std::vector<UIElement*> mWindows;
  std::unique_ptr<VehiclePrototype> mPrototype;
};
