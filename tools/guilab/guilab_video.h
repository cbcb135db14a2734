// --- video/render view ---
// guilab's video demonstration: the 4:3 test clip ("base:video/test/bars_320x240.ogv") playing
// in a 16:9 video element with its aspect kept (the grey panel under it shows in the bands left
// and right), and the test cube's
// render view beside it. The places are fixed so that tests/ui/guilab_video_xvfb_test.cpp can
// sample the picture; every frame steps the clip by guilab's 1/60 s.
#pragma once

#include <vector>

class UIElement;

// Where the demo puts its elements, in the logical screen.
inline constexpr float kGuilabVideoX = 32.0f, kGuilabVideoY = 64.0f;
inline constexpr float kGuilabVideoWidth = 640.0f, kGuilabVideoHeight = 360.0f;
inline constexpr int kGuilabVideoPanelGrey = 90;
inline constexpr float kGuilabCubeX = 720.0f, kGuilabCubeY = 64.0f;
inline constexpr float kGuilabCubeWidth = 256.0f, kGuilabCubeHeight = 192.0f;

class GuilabVideoDemo {
 public:
  // Opens the demo's window at the UI manager's root and starts the clip; false when the clip
  // does not start.
  bool Build();
  // Deletes the window (after the manager was deactivated).
  void Destroy();

 private:
  std::vector<UIElement*> mWindows;
};
