// The radar in guilab's freeplay HUD ("guilab --hud freeplay"), driven by xdotool: the radar
// stands open in the upper right corner with the demonstration town's picture and the icons of
// its made-up scene (a police car's green square is read from the window), a drag on the map
// moves the camera and then its marker, and a right click orders at the world point under the
// cursor. The log says where the camera looks, where the marker stands and what was ordered.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The map's corner on the screen: the window open at (1024 − 259, 0), the map at (30, 24) in it.
constexpr int kRadarMapX = 1024 - 259 + 30;
constexpr int kRadarMapY = 24;
// The demonstration's world (12,000 x 9,000) on the 220 x 220 map: 220 x 165, bands of 27.5.
constexpr float kRadarDrawTop = 27.5f;
constexpr float kRadarWorldPerPixel = 12000.0f / 220.0f;

float RadarWorldX(float mapX) { return -6000.0f + mapX * kRadarWorldPerPixel; }
float RadarWorldY(float mapY) { return 4500.0f - (mapY - kRadarDrawTop) * kRadarWorldPerPixel; }

class RadarWindow : public GuilabWindowFixture {
 protected:
  // The two numbers of the last log line that starts with `prefix`; false without one.
  bool LastPair(const std::string& prefix, float& a, float& b) {
    bool found = false;
    for (const std::string& line : child::ReadLines(mLog)) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::istringstream numbers(line.substr(prefix.size()));
      found = static_cast<bool>(numbers >> a >> b);
    }
    return found;
  }
  bool PairNear(const std::string& prefix, float x, float y, float tolerance) {
    return Eventually([&] {
      float a = 0.0f, b = 0.0f;
      return LastPair(prefix, a, b) && std::fabs(a - x) <= tolerance && std::fabs(b - y) <= tolerance;
    });
  }
};

TEST_F(RadarWindow, ShowsTheIconsAndADragMovesTheCameraAndARightClickOrders) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_radar", {"--hud", "freeplay", "--size", "1024x768"}));
  EXPECT_TRUE(LogShows("window CTrvRadar open 1 asleep 0 shown 1"));
  // The scene's icons after the first refresh: six vehicles, six persons, three fires (which do
  // not merge), the incident spot and the ping.
  EXPECT_TRUE(LogShows("radar icons 17"));
  // The police car (2500, 2200) draws its green square on the map.
  const int policeX = kRadarMapX + static_cast<int>(std::lround((2500.0f + 6000.0f) / kRadarWorldPerPixel));
  const int policeY = kRadarMapY + static_cast<int>(std::lround(kRadarDrawTop + (4500.0f - 2200.0f) / kRadarWorldPerPixel));
  EXPECT_TRUE(Eventually([&] {
    const GuilabRgb c = Pixel(policeX, policeY);
    return c.g > 150 && c.r < 130 && c.b < 130;
  })) << "at " << policeX << " " << policeY;
  MoveTo(600, 500);
  KeepPicture("icons");

  // A drag on the map: the camera follows the cursor, and once the button is up the marker
  // stands at the camera's point, turned by the camera's heading (the demonstration's camera
  // looks north-east): its corner lies 16 up and 16 left of the point, turned anticlockwise by 45
  // degrees on the screen, 22.6 straight left.
  float markerX = 0.0f, markerY = 0.0f;
  ASSERT_TRUE(LastPair("radar marker ", markerX, markerY));
  MoveTo(kRadarMapX + 170, kRadarMapY + 110);
  Xdotool("mousedown 1");
  for (int step = 1; step <= 4; ++step) MoveTo(kRadarMapX + 170 + 5 * step, kRadarMapY + 110 - 7 * step);
  MoveTo(kRadarMapX + 190, kRadarMapY + 80);
  EXPECT_TRUE(PairNear("radar camera ", RadarWorldX(190.0f), RadarWorldY(80.0f), 2.0f * kRadarWorldPerPixel));
  Xdotool("mouseup 1");
  EXPECT_TRUE(PairNear("radar marker ", 190.0f - 22.6f, 80.0f, 3.0f));
  // The turned picture is drawn there: its yellow middle on the camera's point, its white
  // wedge opening towards the north-east of it.
  EXPECT_TRUE(Eventually([&] {
    const GuilabRgb c = Pixel(kRadarMapX + 190, kRadarMapY + 80);
    return c.r > 200 && c.g > 170 && c.b < 140;
  }));
  EXPECT_TRUE(Eventually([&] {
    const GuilabRgb c = Pixel(kRadarMapX + 190 + 6, kRadarMapY + 80 - 6);
    return c.r > 170 && c.g > 170 && c.b > 170;
  }));
  KeepPicture("dragged");

  // A right click orders at the world point under the cursor.
  MoveTo(kRadarMapX + 105, kRadarMapY + 176);
  Xdotool("click 3");
  EXPECT_TRUE(PairNear("radar order ", RadarWorldX(105.0f), RadarWorldY(176.0f), 2.0f * kRadarWorldPerPixel));
}

}  // namespace
