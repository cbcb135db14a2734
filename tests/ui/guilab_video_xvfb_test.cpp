// guilab's video demonstration drawn in a window on a virtual display, at two window sizes: the
// 4:3 test clip's colour bars fill the middle of the 16:9 video element at full height, the
// grey panel under it shows in the bands left and right, and the render view beside it shows
// the test cube on its transparent background. The pictures are kept in the build tree
// (tests/guilab_video_*.png).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/ui/guilab_shot.h"

namespace {

// The demo's places (tools/guilab/guilab_video.h), in the logical 1024 x 768 screen.
constexpr int kVideoShotPictureLeft = 32 + 80, kVideoShotPictureWidth = 480;  // 360 high: 4:3
constexpr int kVideoShotBarsY = 64 + 300;  // five sixths down the picture: below the square
constexpr int kVideoShotPanelGrey = 90, kVideoShotClear = 20;

struct VideoShotWindow {
  int width, height;
};

eng::Image VideoShot(const VideoShotWindow& window) {
  const std::string size = std::to_string(window.width) + "x" + std::to_string(window.height);
  const std::string file = std::string(ZUN_SHOT_DIR) + "/guilab_video_" + size + ".png";
  return guilabtest::GuilabShot({"--demo", "video", "--size", size, "--frames", "30", "--shot", file}, file);
}

// What a pixel should look like: each channel high (>= 180), low (<= 60) or a grey level.
enum class VideoShotLevel { Low, High };
struct VideoShotBar {
  const char* name;
  VideoShotLevel r, g, b;
};

bool VideoShotIs(int value, VideoShotLevel level) { return level == VideoShotLevel::High ? value >= 180 : value <= 60; }
bool VideoShotGrey(const eng::Color& c, int grey) {
  return std::abs(c.r - grey) <= 8 && std::abs(c.g - grey) <= 8 && std::abs(c.b - grey) <= 8;
}

class GuilabVideo : public ::testing::TestWithParam<VideoShotWindow> {};

TEST_P(GuilabVideo, TheClipFitsItsElementAndTheViewShowsTheCube) {
  const VideoShotWindow window = GetParam();
  const eng::Image picture = VideoShot(window);
  ASSERT_EQ(picture.GetWidth(), window.width);
  ASSERT_EQ(picture.GetHeight(), window.height);
  // The logical screen is scaled into the window and centred.
  const float scale = std::min(window.width / 1024.0f, window.height / 768.0f);
  const float offsetX = (window.width - 1024.0f * scale) * 0.5f, offsetY = (window.height - 768.0f * scale) * 0.5f;
  auto at = [&](float x, float y) {
    return picture.GetPixel(static_cast<int>(offsetX + x * scale), static_cast<int>(offsetY + y * scale));
  };
  auto text = [](const eng::Color& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
  };

  using L = VideoShotLevel;
  const VideoShotBar bars[] = {{"white", L::High, L::High, L::High},  {"yellow", L::High, L::High, L::Low},
                               {"cyan", L::Low, L::High, L::High},    {"green", L::Low, L::High, L::Low},
                               {"magenta", L::High, L::Low, L::High}, {"red", L::High, L::Low, L::Low},
                               {"blue", L::Low, L::Low, L::High},     {"black", L::Low, L::Low, L::Low}};
  const float barWidth = kVideoShotPictureWidth / 8.0f;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(bars[i].name);
    const eng::Color c = at(kVideoShotPictureLeft + (i + 0.5f) * barWidth, kVideoShotBarsY);
    EXPECT_TRUE(VideoShotIs(c.r, bars[i].r) && VideoShotIs(c.g, bars[i].g) && VideoShotIs(c.b, bars[i].b)) << text(c);
  }
  // The bands beside the picture show the panel under the element; the picture starts and
  // ends where a full-height 4:3 picture centred in 640 units does.
  for (float x : {36.0f, 100.0f, 604.0f, 668.0f}) {
    const eng::Color c = at(x, kVideoShotBarsY);
    EXPECT_TRUE(VideoShotGrey(c, kVideoShotPanelGrey)) << x << ": " << text(c);
  }
  EXPECT_TRUE(VideoShotIs(at(kVideoShotPictureLeft + 6, kVideoShotBarsY).r, L::High));
  EXPECT_TRUE(VideoShotIs(at(kVideoShotPictureLeft + kVideoShotPictureWidth - 6, kVideoShotBarsY).g, L::Low));
  // The top and bottom rows of the element are picture too (full height).
  EXPECT_TRUE(VideoShotIs(at(kVideoShotPictureLeft + 1.5f * barWidth, 64 + 40).r, L::High));
  EXPECT_TRUE(VideoShotIs(at(kVideoShotPictureLeft + 1.5f * barWidth, 64 + 356).g, L::High));

  // The render view: the terracotta cube in the middle, the window's clear colour around it.
  const eng::Color cube = at(840, 170);
  EXPECT_TRUE(cube.r >= 80 && cube.r > cube.g + 40 && cube.r > cube.b + 40) << text(cube);
  for (const auto& spot : {std::pair<float, float>{724, 250}, {972, 250}, {900, 600}}) {
    const eng::Color c = at(spot.first, spot.second);
    EXPECT_TRUE(VideoShotGrey(c, kVideoShotClear)) << spot.first << "," << spot.second << ": " << text(c);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, GuilabVideo,
                         ::testing::Values(VideoShotWindow{1024, 768}, VideoShotWindow{1600, 900}),
                         [](const ::testing::TestParamInfo<VideoShotWindow>& shot) {
                           return std::to_string(shot.param.width) + "x" + std::to_string(shot.param.height);
                         });

}  // namespace
