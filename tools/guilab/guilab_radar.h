// guilab's radar demonstration in the freeplay HUD (--hud freeplay): the radar shows the
// demonstration town's picture for a world of 12,000 x 9,000 units (drawn with bands above and
// below) with a made-up scene behind it: squad vehicles and crews of the four departments, a
// getaway car, casualties, burning objects, an incident spot and a ping. The camera looks north-east
// at the town's middle; holding the left button on the map moves it, a right press orders there. The
// log follows the radar ("radar icons 14", "radar camera 1200 -300", "radar marker 94 94",
// "radar order 2400 1500"), so that tests/ui/radar_xvfb_test.cpp can check a drag and a click.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class GuilabRadarWorld;

// The demonstration camera's heading in degrees (anticlockwise from east): it looks north-east.
inline constexpr float kGuilabRadarHeading = 45.0f;

class GuilabRadarDemo {
 public:
  GuilabRadarDemo();
  ~GuilabRadarDemo();
  // Installs the made-up scene and gives the radar its map and bounds.
  void Start(std::FILE* log);
  // Logs what changed on the radar.
  void Update();

 private:
  std::unique_ptr<GuilabRadarWorld> mWorld;
  std::FILE* mLog = nullptr;
  std::string mIconsLogged, mCameraLogged, mMarkerLogged;
};
