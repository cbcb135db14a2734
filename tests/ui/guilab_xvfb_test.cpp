// guilab's demonstration tree drawn in a window on a virtual display: the quads land on their
// pixels at 1024 x 768, and at 1600 x 900 the same picture is scaled by 900 / 768 and centred
// between two bars. The pictures are kept in the build tree (tests/guilab_tree_WxH.png).
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "tests/support/child_process.h"
#include "tests/ui/guilab_shot.h"

namespace {

struct GuilabExpected {
  const char* what;
  float x, y;  // logical units
  eng::Color color;
};

// Names the demo's places and colours (tools/guilab/guilab_demo.cpp); the clear colour is 20.
const GuilabExpected kGuilabExpected[] = {
    {"panel", 80, 300, {40, 80, 200, 255}},
    {"box inside the panel", 150, 150, {255, 0, 0, 255}},
    {"the green quad inside its box", 270, 210, {0, 255, 0, 255}},
    {"the green quad clipped by its box", 300, 210, {40, 80, 200, 255}},
    {"the container slid in", 760, 160, {255, 255, 0, 255}},
    {"left of where the slide ended", 590, 160, {20, 20, 20, 255}},
    {"the quad faded to half", 700, 560, {137, 10, 137, 255}},
    {"nothing", 950, 700, {20, 20, 20, 255}},
};

bool GuilabNear(const eng::Color& a, const eng::Color& b) {
  return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
}

eng::Image GuilabShot(int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string file = std::string(ZUN_SHOT_DIR) + "/guilab_tree_" + size + ".png";
  return guilabtest::GuilabShot({"--demo", "tree", "--size", size, "--frames", "60", "--shot", file}, file);
}

TEST(GuilabTree, QuadsLandOnTheirPixels) {
  const eng::Image picture = GuilabShot(1024, 768);
  ASSERT_EQ(picture.GetWidth(), 1024);
  ASSERT_EQ(picture.GetHeight(), 768);
  for (const GuilabExpected& e : kGuilabExpected) {
    const eng::Color c = picture.GetPixel(static_cast<int>(e.x), static_cast<int>(e.y));
    EXPECT_TRUE(GuilabNear(c, e.color)) << e.what << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(GuilabTree, TheSamePictureIsScaledAndCentredInAWiderWindow) {
  const eng::Image picture = GuilabShot(1600, 900);
  ASSERT_EQ(picture.GetWidth(), 1600);
  ASSERT_EQ(picture.GetHeight(), 900);
  const float scale = 900.0f / 768.0f, left = (1600.0f - 1024.0f * scale) / 2.0f;
  for (const GuilabExpected& e : kGuilabExpected) {
    const int x = static_cast<int>(left + e.x * scale), y = static_cast<int>(e.y * scale);
    const eng::Color c = picture.GetPixel(x, y);
    EXPECT_TRUE(GuilabNear(c, e.color)) << e.what << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  // The bars beside the logical screen stay clear.
  for (int x : {100, 1500}) EXPECT_TRUE(GuilabNear(picture.GetPixel(x, 450), eng::Color{20, 20, 20, 255})) << x;
}

}  // namespace
