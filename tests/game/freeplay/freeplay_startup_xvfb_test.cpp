// The program in a window on a virtual display of its own (ctest starts this test under
// zun_xvfb_run) plays startup_shot.play: an endless game on the demo map Pelan_fp1 takes the
// picture "startup" into the test's output folder and ends 0. The picture shows the map's scene
// (many colours in the middle) and the freeplay HUD's windows at their places. drone_thermal_shot.play orders a police
// drone carrier into the map and sends its drone up: the thermal page opens by itself with its
// snow, and shows the persons below as heat once the drone patrols.
// noon_shot.play brings the clock past noon and takes "noon" with the earnings window open over
// the scene. train_shot.play takes "train": the demo map's train between its lowered gates;
// fp_railway_shot.play "railway": the railway test map's line b passing its closed crossing;
// tech_electricshock_shot.play "sparks": a live electric box sparking.
// quest.play takes "quest_done": the campaign's solved first quest in the top panel's quest box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace {

// The distinct colours (reduced to 32 levels a channel) in the rows from `top` to `bottom`.
size_t FsxColours(const eng::Image& picture, int top, int bottom) {
  std::set<int> colours;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      colours.insert(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    }
  }
  return colours.size();
}

// The share of the pixels in the rectangle from (`left`, `top`) to (`right`, `bottom`) that the
// test holds.
template <class Test>
double FsxShare(const eng::Image& picture, int left, int top, int right, int bottom, Test test) {
  int held = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) held += test(picture.GetPixel(x, y)) ? 1 : 0;
  }
  return static_cast<double>(held) / static_cast<double>((right - left) * (bottom - top));
}

TEST(FreeplayStartupWindow, TheDemoMapStartsWithTheFreeplayHud) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "startup_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/startup_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "startup.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  // The scene: ground, streets, houses and people give many colours.
  EXPECT_GT(FsxColours(picture, 100, 450), 50u);
  // The HUD's own windows where the freeplay HUD stands them in the 800 x 600 window: the order
  // menu's four services at the bottom left (fire red, police green, medical light grey, relief
  // blue), the navigator's dark panel at the bottom right with its toggled normal speed "1x"
  // (amber), and the objectives' amber open tab under their window at the top. A frame without
  // the HUD shows the scene at these places.
  struct Element {
    const char* what;
    int left, top, right, bottom;
    bool (*holds)(const eng::Color&);
  };
  const Element elements[] = {
      {"the order menu's fire button", 8, 484, 22, 492,
       [](const eng::Color& c) { return c.r > 150 && c.g < 70 && c.b < 70; }},
      {"the order menu's police button", 66, 484, 80, 492,
       [](const eng::Color& c) { return c.g > c.r + 50 && c.g > c.b + 30; }},
      {"the order menu's medical button", 8, 536, 20, 542,
       [](const eng::Color& c) { return c.r > 170 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; }},
      {"the order menu's relief button", 66, 536, 80, 542,
       [](const eng::Color& c) { return c.b > c.r + 80 && c.b > c.g + 60; }},
      {"the navigator's panel", 700, 520, 740, 526, [](const eng::Color& c) { return c.b > c.r + 8 && c.b < 64; }},
      {"the navigator's toggled 1x button", 666, 578, 690, 590,
       [](const eng::Color& c) { return c.r > 180 && c.g > 100 && c.b < 110 && c.r > c.g + 30; }},
      {"the objectives' open tab", 380, 168, 392, 178,
       [](const eng::Color& c) { return c.r > 180 && c.g > 100 && c.b < 110 && c.r > c.g + 30; }},
  };
  for (const Element& element : elements) {
    EXPECT_GT(FsxShare(picture, element.left, element.top, element.right, element.bottom, element.holds), 0.7)
        << element.what;
  }
}

// The pixels in the rectangle that are clearly red (a gate's boom), and the light grey ones (the
// locomotive's body).
int FsxCount(const eng::Image& picture, int left, int top, int right, int bottom, bool red) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      const bool isRed = c.r > 120 && c.g < 70 && c.b < 70;
      const bool isGrey = c.r > 110 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12;
      if (red ? isRed : isGrey) ++count;
    }
  }
  return count;
}

// The train of the demo map passes its crossing on the north street with both gates down: the
// picture "train", taken once the gates are down and the camera has moved north to them, shows
// the lowered red and white booms and the grey locomotive between them.
TEST(FreeplayStartupWindow, TheTrainPassesItsCrossingWithTheGatesDown) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "train_shots";
  // The train comes after some minutes of game time: as long a wait as the drone's below.
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/train_shot.play", output, 10 * child::kDeadline);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "train.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The scene's middle (800 x 600 of the 1024 x 768 layout): booms and the locomotive.
  EXPECT_GT(FsxCount(picture, 150, 160, 560, 400, true), 40);
  EXPECT_GT(FsxCount(picture, 150, 160, 560, 400, false), 5000);
}

// Two railway lines on their test map: the picture "railway" shows line b's train passing its
// crossing 0 between the lowered red and white booms.
TEST(FreeplayStartupWindow, TheRailwaysTrainPassesBetweenClosedGates) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "railway_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/fp_railway_shot.play", output, 10 * child::kDeadline);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "railway.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The scene's middle, where the crossing lies: the booms' red stripes and the train's dark
  // blue body between them.
  EXPECT_GT(FsxCount(picture, 150, 160, 650, 450, true), 40);
  const double train = FsxShare(picture, 350, 180, 650, 420, [](const eng::Color& c) {
    return c.b > c.r + 15 && c.b > c.g + 5 && c.b < 150;
  });
  EXPECT_GT(train, 0.02);
}

// A live electric box: the picture "sparks" shows the sparks flashing at the box in the middle of
// the view.
TEST(FreeplayStartupWindow, ALiveElectricBoxSparks) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "sparks_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/tech_electricshock_shot.play", output, 10 * child::kDeadline);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "sparks.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // Around the box (the dark red crate in the middle of the view): the sparks' bright flashes.
  const double sparks = FsxShare(picture, 350, 240, 450, 340, [](const eng::Color& c) {
    return c.r > 200 && c.g > 150 && c.b > 60;
  });
  EXPECT_GT(sparks, 0.002);
}

// The shares of the pixels in a rectangle: without a colour cast (channels within 24 of each
// other), tinted green, light (green 80 and above) and dark (green below 50).
struct FsxShares {
  double grey = 0.0, green = 0.0, light = 0.0, dark = 0.0;
};
FsxShares FsxSharesOf(const eng::Image& picture, int left, int top, int right, int bottom) {
  int grey = 0, green = 0, light = 0, dark = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      if (std::abs(c.r - c.g) < 24 && std::abs(c.g - c.b) < 24) ++grey;
      if (c.g > c.r + 10 && c.g > c.b + 10) ++green;
      if (c.g >= 80) ++light;
      if (c.g < 50) ++dark;
    }
  }
  const double all = static_cast<double>((right - left) * (bottom - top));
  return {grey / all, green / all, light / all, dark / all};
}

// The separate small hot shapes in the rectangle: groups of touching bright green pixels (green
// 130 and above, above red by more than 10, so not the page's orange button) of `minArea` to
// `maxArea` pixels. Persons are drawn at lightness 0.7 and vehicles at 0.4: a person seen from the
// drone is such a shape even where it stands against a car, whose pixels stay darker (green about
// 90 to 120).
int FsxSmallHotShapes(const eng::Image& picture, int left, int top, int right, int bottom, int minArea, int maxArea) {
  const int width = right - left, height = bottom - top;
  std::vector<char> seen(static_cast<size_t>(width * height), 0);
  const auto warm = [&](int x, int y) {
    const eng::Color c = picture.GetPixel(left + x, top + y);
    return c.g >= 130 && c.g > c.r + 10;
  };
  int shapes = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y0 = 0; y0 < height; ++y0) {
    for (int x0 = 0; x0 < width; ++x0) {
      if (seen[static_cast<size_t>(y0 * width + x0)] != 0 || !warm(x0, y0)) continue;
      int area = 0;
      stack.assign(1, {x0, y0});
      seen[static_cast<size_t>(y0 * width + x0)] = 1;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++area;
        const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& [nx, ny] : next) {
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          char& mark = seen[static_cast<size_t>(ny * width + nx)];
          if (mark != 0 || !warm(nx, ny)) continue;
          mark = 1;
          stack.push_back({nx, ny});
        }
      }
      if (area >= minArea && area <= maxArea) ++shapes;
    }
  }
  return shapes;
}

TEST(FreeplayStartupWindow, ALaunchedPoliceDroneOpensTheThermalPage) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "drone_thermal_shots";
  // About a thousand frames (the carrier drives 40 s into the map first): more time than the
  // shorter plays under the sanitizers on a busy machine (it took over ten minutes on one busy
  // twice over). One frame a game second is drawn: the page's snow in the first shot builds up
  // over the frames the page draws while the drone climbs.
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/drone_thermal_shot.play", output,
      20 * child::kDeadline, apptest::kPlayDrawIntervalForPages);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  // The page's camera picture at the right edge (1024 x 768 layout units drawn at 800 x 600).
  // While the drone climbs: grey snow, light specks on dark, not one flat grey.
  const eng::Image snow = apptest::ReadPlayPicture(output / "snow.png");
  ASSERT_EQ(snow.GetWidth(), 800);
  const FsxShares specks = FsxSharesOf(snow, 625, 195, 792, 320);
  EXPECT_GT(specks.grey, 0.9);
  EXPECT_GT(specks.light, 0.1);
  EXPECT_GT(specks.dark, 0.1);
  // Once it patrols its camera is on: the green heat picture over a dark ground, with at least
  // two persons below it as separate small hot shapes (a picture of the carrier alone shows no
  // hot shape and fails).
  const eng::Image picture = apptest::ReadPlayPicture(output / "thermal.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  const FsxShares heat = FsxSharesOf(picture, 625, 195, 792, 320);
  EXPECT_GT(heat.dark, 0.25);
  EXPECT_GE(FsxSmallHotShapes(picture, 625, 195, 792, 320, 4, 400), 2);
}

TEST(FreeplayStartupWindow, NoonShowsTheEarningsWindow) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "noon_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/noon_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "noon.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  EXPECT_GT(FsxColours(picture, 100, 450), 50u);
}

}  // namespace

// A heart attack on the demo map: the picture "heartattack", taken once the victim lies (the
// announcement brought the camera to it), shows the objectives window with the event's entry
// ("06:00 Heart attack": light text in its first row) and the event's pink mark on the minimap
// in the top right corner.
TEST(FreeplayStartupWindow, AHeartAttackVictimLiesWithItsObjectivesEntryAndMinimapMark) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "heartattack_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/med_heartattack_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "heartattack.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  EXPECT_GT(FsxColours(picture, 100, 450), 50u);
  int entryText = 0;
  for (int y = 94; y < 106; ++y) {
    for (int x = 148; x < 260; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      if (c.r > 190 && c.g > 190 && c.b > 190) ++entryText;
    }
  }
  EXPECT_GT(entryText, 20) << "the objectives entry";
  int mark = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 600; x < 800; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      if (c.r > 230 && c.g > 40 && c.g < 90 && c.b > 100 && c.b < 160) ++mark;
    }
  }
  EXPECT_GT(mark, 4) << "the minimap mark";
}

namespace {

// The mean colour of the pixels in a rectangle.
eng::Color FsxMeanColour(const eng::Image& picture, int left, int top, int right, int bottom) {
  long r = 0, g = 0, b = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      r += c.r;
      g += c.g;
      b += c.b;
    }
  }
  const long all = static_cast<long>(right - left) * (bottom - top);
  return eng::Color{static_cast<uint8_t>(r / all), static_cast<uint8_t>(g / all), static_cast<uint8_t>(b / all), 255};
}

// How many pixels of a rectangle pass the test.
template <typename Test>
int FsxCountPixels(const eng::Image& picture, int left, int top, int right, int bottom, Test test) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += test(picture.GetPixel(x, y)) ? 1 : 0;
  }
  return count;
}

}  // namespace

// A bomb threat on the demo map: the picture "quiet", before the threat, shows the navigator's
// countdown field empty (its dark red background alone) and the meadow at the screen's middle; in
// "bombthreat", with the camera over the first planted bomb, the countdown's white figures stand
// in that field and the bomb lies in the middle of the screen: its dark red sticks and its black
// bands and timer, which the meadow (brown-green, never that dark) does not have.
TEST(FreeplayStartupWindow, APlantedBombLiesInViewWithTheNavigatorsCountdown) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "bombthreat_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/terror_threat_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const auto figures = [](const eng::Image& picture) {
    return FsxCountPixels(picture, 676, 478, 742, 500,
                          [](const eng::Color& c) { return c.r > 190 && c.g > 190 && c.b > 190; });
  };
  const auto bombBlack = [](const eng::Image& picture) {
    return FsxCountPixels(picture, 388, 285, 414, 312, [](const eng::Color& c) { return c.r < 32 && c.g < 32 && c.b < 32; });
  };
  const auto bombRed = [](const eng::Image& picture) {
    return FsxCountPixels(picture, 388, 285, 414, 312, [](const eng::Color& c) { return c.r > 80 && c.g < 34; });
  };
  const eng::Image quiet = apptest::ReadPlayPicture(output / "quiet.png");
  const eng::Image threat = apptest::ReadPlayPicture(output / "bombthreat.png");
  ASSERT_EQ(threat.GetWidth(), 800);
  ASSERT_EQ(threat.GetHeight(), 600);
  EXPECT_EQ(figures(quiet), 0) << "no countdown before the threat";
  EXPECT_GE(figures(threat), 30) << "the countdown's figures";
  EXPECT_EQ(bombBlack(quiet) + bombRed(quiet), 0) << "meadow alone before the threat";
  EXPECT_GE(bombBlack(threat), 6) << "the bomb's bands and timer";
  EXPECT_GE(bombRed(threat), 6) << "the bomb's sticks";
}

// A forest fire on the demo map: once the undergrowth and its forest trees burn, the camera turns
// and slides over the wood, and the picture "forestfire" shows the wood's crowns in the middle
// with flames on them (bright yellow-orange, far above the blue) between the dark foliage, and
// the ground around the wood lit warm yellow by the fires, far brighter than the open ground at
// the left edge.
TEST(FreeplayStartupWindow, TheForestFireBurnsOnTheCrownsAndLightsTheGround) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "forest_fire_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/fire_forest_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "forestfire.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  const eng::Color lit = FsxMeanColour(picture, 150, 340, 520, 420);
  const eng::Color open = FsxMeanColour(picture, 0, 200, 130, 300);
  // The wood: flames burn on the crowns, and the foliage between them stays green.
  const int flames = FsxCountPixels(picture, 240, 150, 520, 330, [](const eng::Color& c) {
    return c.r >= 220 && c.g >= 100 && c.r >= c.g && c.r > c.b + 100;
  });
  const int foliage = FsxCountPixels(picture, 240, 150, 520, 330, [](const eng::Color& c) {
    return c.g >= c.r && c.g > c.b + 10 && c.g < 170;
  });
  EXPECT_GE(flames, 2000) << "flame pixels over the wood";
  EXPECT_GE(foliage, 6000) << "foliage pixels in the wood";
  // The fire-lit ground: warm (red and green far above blue) and much brighter than open ground.
  EXPECT_GT(lit.r, lit.b + 60);
  EXPECT_GT(lit.g, lit.b + 60);
  EXPECT_GT(lit.r + lit.g, (open.r + open.g) * 3 / 2);
}

// A burst hydrant on the demo map: the camera slides over "hydrant1" once its event runs, and the
// picture "hydrant" shows the fountain of water standing over the hydrant in the middle, pale
// and bluish white, far brighter than the meadow at the picture's left edge, over the blue
// puddle that has risen round it.
TEST(FreeplayStartupWindow, ABurstHydrantShowsItsFountainOverThePuddle) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "hydrant_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/tech_hydrant_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "hydrant.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  const eng::Color fountain = FsxMeanColour(picture, 385, 258, 415, 290);
  const eng::Color puddle = FsxMeanColour(picture, 350, 300, 372, 330);
  const eng::Color open = FsxMeanColour(picture, 0, 250, 130, 400);
  // The fountain: pale spray, bluish white and far brighter than the meadow.
  EXPECT_GT(fountain.b, 150);
  EXPECT_GE(fountain.b, fountain.r);
  EXPECT_GT(fountain.r + fountain.g + fountain.b, 3 * (open.r + open.g + open.b));
  // The puddle round it: water blue, where the meadow is green and brown.
  EXPECT_GT(puddle.b, puddle.r + 60);
  EXPECT_GT(puddle.b, puddle.g + 25);
  EXPECT_LT(open.b, open.g);
}

// An avalanche on the demo map: the camera slides over its snow once it came down, and the
// picture "avalanche" shows the snow lying across the main street's course in the middle (the
// street runs from left to right there), nearly all of it plain white from the street's north
// edge to its south edge, where the meadow to the left and the right of it, green and brown, holds
// next to no white.
TEST(FreeplayStartupWindow, AnAvalanchesSnowLiesAcrossTheRoad) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "avalanche_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/mp_avalanche_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "avalanche.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  const auto white = [](const eng::Color& c) {
    return c.r > 200 && c.g > 200 && c.b > 200 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 30;
  };
  // The snow from the street's north edge to its south edge, and the meadow on either side.
  EXPECT_GE(FsxShare(picture, 370, 262, 520, 340, white), 0.8) << "snow across the street";
  EXPECT_LE(FsxShare(picture, 230, 262, 340, 340, white), 0.05) << "meadow west of the snow";
  EXPECT_LE(FsxShare(picture, 560, 262, 600, 340, white), 0.05) << "meadow east of the snow";
  const eng::Color snow = FsxMeanColour(picture, 370, 262, 520, 340);
  const eng::Color meadow = FsxMeanColour(picture, 230, 262, 340, 340);
  EXPECT_GT(snow.b, meadow.b + 100) << "white where the meadow is green";
}

// The destruction markers' test map: the camera over the burnt-out house takes "before" (the
// charred house, the burnt wreck of a car in front of it on the left), looks away while the
// markers wait and act, and takes "after" from the same place hours of game time later: the
// house has its red roof again and the meadow shows where the wreck stood.
TEST(FreeplayStartupWindow, DestructionMarkersHealTheSiteWhileTheCameraLooksAway) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "marker_shots";
  // About 27 minutes of game time at 0.05 s a frame.
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_TEST_PLAY_DIR) + "/fp_markers.play",
                                  output, 10 * child::kDeadline, apptest::kPlayDrawInterval, 40000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image before = apptest::ReadPlayPicture(output / "before.png");
  const eng::Image after = apptest::ReadPlayPicture(output / "after.png");
  ASSERT_EQ(before.GetWidth(), 800);
  ASSERT_EQ(after.GetWidth(), 800);
  auto sum = [](const eng::Color& c) { return c.r + c.g + c.b; };
  // Before, at dawn: the roof and the wreck darker than the meadow in the same light (the roof
  // nearly black).
  const eng::Color roofBefore = FsxMeanColour(before, 300, 190, 500, 240);
  const eng::Color wreckBefore = FsxMeanColour(before, 150, 505, 240, 545);
  const eng::Color meadowBefore = FsxMeanColour(before, 20, 250, 120, 400);
  EXPECT_LT(3 * sum(roofBefore), sum(meadowBefore)) << "the charred roof";
  EXPECT_LT(3 * sum(wreckBefore), 2 * sum(meadowBefore)) << "the burnt wreck";
  // After: a red roof, and green meadow where the wreck was.
  const eng::Color roofAfter = FsxMeanColour(after, 300, 190, 500, 240);
  const eng::Color wreckAfter = FsxMeanColour(after, 150, 505, 240, 545);
  EXPECT_GT(roofAfter.r, roofAfter.g + 40);
  EXPECT_GT(roofAfter.r, roofAfter.b + 60);
  EXPECT_GT(wreckAfter.g, wreckAfter.r + 30);
  EXPECT_GT(wreckAfter.g, wreckAfter.b + 60);
}

// quest.play solves the campaign's first quest on the demo map: the picture "quest_done" shows
// the top panel open on its quest box, both rows ticked.
TEST(FreeplayQuestWindow, TheSolvedQuestShowsBothRowsTickedInTheQuestBox) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "quest_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/quest.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "quest_done.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  // The open panel's quest box at the top (800 x 600 of the 1024 x 768 layout): each of the two
  // rows has its tick box with a green tick (an open task's box is dark inside) and a white text
  // beside it; the third row is empty.
  auto tick = [](const eng::Color& c) { return c.g > c.r + 60 && c.g > c.b + 60; };
  auto text = [](const eng::Color& c) { return c.r > 160 && c.g > 160 && c.b > 160; };
  struct Row {
    int top, bottom;
  };
  for (const Row& row : {Row{15, 25}, Row{29, 38}}) {
    SCOPED_TRACE(row.top);
    EXPECT_GT(FsxShare(picture, 166, row.top, 175, row.bottom, tick), 0.08) << "the tick";
    EXPECT_GT(FsxShare(picture, 180, row.top, 330, row.bottom, text), 0.04) << "the task's text";
  }
  EXPECT_EQ(FsxShare(picture, 166, 42, 175, 52, tick), 0.0) << "no third row";
  EXPECT_EQ(FsxShare(picture, 180, 42, 330, 52, text), 0.0) << "no third row";
}
