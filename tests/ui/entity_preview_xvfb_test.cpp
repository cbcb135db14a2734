// guilab's unit preview drawn in a window on a virtual display: the generated fire engine turns,
// so two pictures taken at different frames show it from different angles; the frame around the
// preview stays as it is. The pictures are kept in the build tree (tests/entity_preview_*.png).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "tests/ui/guilab_shot.h"

namespace {

// The layout's preview rectangle (media/gui/test/preview.xml) at 1024 x 768.
constexpr int kPreviewShotLeft = 256, kPreviewShotTop = 160, kPreviewShotWidth = 512, kPreviewShotHeight = 384;

eng::Image PreviewShot(int frames) {
  const std::string file = std::string(ZUN_SHOT_DIR) + "/entity_preview_" + std::to_string(frames) + ".png";
  return guilabtest::GuilabShot(
      {"--demo", "preview", "--size", "1024x768", "--frames", std::to_string(frames), "--shot", file}, file);
}

// The body's red: a strong red channel over weak green and blue.
bool PreviewShotRed(const eng::Color& c) { return c.r >= 100 && c.g <= 60 && c.b <= 60; }

TEST(EntityPreviewWindow, TheTurningVehicleShowsFromAnotherAngleLater) {
  const eng::Image early = PreviewShot(30);
  const eng::Image late = PreviewShot(150);
  ASSERT_EQ(early.GetWidth(), 1024);
  ASSERT_EQ(late.GetWidth(), 1024);
  int redEarly = 0, redLate = 0, differing = 0, samples = 0;
  for (int y = kPreviewShotTop + 4; y < kPreviewShotTop + kPreviewShotHeight - 4; y += 8)
    for (int x = kPreviewShotLeft + 4; x < kPreviewShotLeft + kPreviewShotWidth - 4; x += 8) {
      const eng::Color a = early.GetPixel(x, y), b = late.GetPixel(x, y);
      redEarly += PreviewShotRed(a) ? 1 : 0;
      redLate += PreviewShotRed(b) ? 1 : 0;
      differing += PreviewShotRed(a) != PreviewShotRed(b) ? 1 : 0;
      ++samples;
    }
  // The vehicle shows in both pictures, neither fills the whole view, and a good part of the
  // view changed between them.
  EXPECT_GT(redEarly, samples / 10);
  EXPECT_GT(redLate, samples / 10);
  EXPECT_LT(redEarly, samples);
  EXPECT_LT(redLate, samples);
  EXPECT_GT(differing, samples / 20) << redEarly << " " << redLate;
  // Outside the preview the frame is the same in both.
  const eng::Color frameEarly = early.GetPixel(kPreviewShotLeft - 2, kPreviewShotTop + 100);
  const eng::Color frameLate = late.GetPixel(kPreviewShotLeft - 2, kPreviewShotTop + 100);
  EXPECT_EQ(frameEarly.r, frameLate.r);
  EXPECT_EQ(frameEarly.g, frameLate.g);
}

}  // namespace
