// The current edition's first campaign mission in a window on a virtual display (ctest starts
// this test under zun_xvfb_run) plays play/kalen01_hotel_shot.play: part one's fires burn out,
// the camera flies to the beach hotel, and the picture "hotel" is taken while the hotel comes
// down and the camera shakes. It shows the cut-scene's black cinema bars above and below, and
// between them the hotel: its orange wall fills a good part of the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace kalen01_play_xvfb_test {

bool Black(const eng::Color& c) { return c.r < 16 && c.g < 16 && c.b < 16; }
// The hotel's orange-brown wall, lit or in shade (the grass is olive, the skip a deeper red).
bool HotelWall(const eng::Color& c) {
  return c.r >= 110 && c.r <= 210 && c.g >= 45 && c.g <= 110 && c.b < 60 && c.r * 10 > c.g * 18;
}

struct Band {
  int pixels = 0;
  int black = 0;
  int wall = 0;
};

Band Look(const eng::Image& picture, int top, int bottom) {
  Band band;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      ++band.pixels;
      if (Black(c)) ++band.black;
      if (HotelWall(c)) ++band.wall;
    }
  return band;
}

TEST(Kalen01PlayWindow, TheHotelShotShowsTheHotelBetweenTheCinemaBars) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "kalen01_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/kalen01_hotel_shot.play", output,
      8 * child::kDeadline, apptest::kPlayDrawInterval, 8000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image hotel = apptest::ReadPlayPicture(output / "hotel.png");
  ASSERT_EQ(hotel.GetWidth(), 800);
  ASSERT_EQ(hotel.GetHeight(), 600);
  // The bars: the top and bottom rows are black.
  const Band top = Look(hotel, 0, 40);
  const Band bottom = Look(hotel, 560, 600);
  EXPECT_GT(top.black * 10, top.pixels * 9) << "no cinema bar at the top";
  EXPECT_GT(bottom.black * 10, bottom.pixels * 9) << "no cinema bar at the bottom";
  // Between them the scene, the hotel's wall in its upper half.
  const Band upper = Look(hotel, 100, 300);
  const Band lower = Look(hotel, 300, 500);
  EXPECT_LT(upper.black * 2, upper.pixels) << "the scene between the bars is dark";
  EXPECT_GT(upper.wall * 10, upper.pixels) << "the hotel is not in the picture (" << upper.wall << " wall pixels)";
  EXPECT_GT(upper.wall, lower.wall * 4) << "the hotel does not stand in the upper half";
}

}  // namespace kalen01_play_xvfb_test
