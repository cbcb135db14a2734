// The gallery's frames and animations drawn by guilab in a window on a virtual display: both
// multi-image frames and the game's window background cover their rectangles with their own
// pieces only (no seam lets the backdrop through, corners and edges where they belong), the
// window background shows its text, and the looping animation shows another numbered frame
// half a second later. The pictures are kept in the build tree (tests/guilab_frames_*.png).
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

bool FramesNear(const eng::Color& a, const eng::Color& b) {
  return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
}

// The gallery after `frames` frames of 1/60 s.
eng::Image FramesShot(int frames) {
  const std::string file = std::string(ZUN_SHOT_DIR) + "/guilab_frames_" + std::to_string(frames) + ".png";
  return guilabtest::GuilabShot({"base:gui/test/gallery.xml", "--frames", std::to_string(frames), "--shot", file}, file);
}

class GuilabFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sEarly = FramesShot(30);
    sLate = FramesShot(60);
  }
  static void TearDownTestSuite() {
    sEarly = eng::Image();
    sLate = eng::Image();
  }
  static eng::Image sEarly, sLate;
};
eng::Image GuilabFrames::sEarly, GuilabFrames::sLate;

struct FramesLook {
  const char* what;
  int x, y, width, height;
  int corner;  // the corner pieces' size
  eng::Color cornerColor, edgeH, edgeV, centre;
};

TEST_F(GuilabFrames, FramesCoverTheirRectanglesWithTheirPiecesOnly) {
  ASSERT_EQ(sLate.GetWidth(), 1024);
  ASSERT_EQ(sLate.GetHeight(), 768);
  const eng::Color corner{0xe0, 0xa0, 0x40, 255}, edgeH{0x40, 0x80, 0xc0, 255}, edgeV{0x40, 0xc0, 0x80, 255},
      centre{0x20, 0x30, 0x40, 255};
  const FramesLook looks[] = {
      {"small frame", 420, 570, 100, 60, 16, corner, edgeH, edgeV, centre},
      {"large frame", 540, 570, 200, 120, 16, corner, edgeH, edgeV, centre},
      {"window background", 760, 570, 240, 100, 12, {0xc0, 0x40, 0x40, 255}, {0xa0, 0xa0, 0xa0, 255},
       {0x60, 0x60, 0x60, 255}, {0x30, 0x20, 0x20, 255}},
  };
  for (const FramesLook& f : looks) {
    SCOPED_TRACE(f.what);
    const int c = f.corner, x1 = f.x + f.width - 1, y1 = f.y + f.height - 1;
    struct Spot {
      int x, y;
      eng::Color color;
    };
    // Each corner's outer and inner pixel, the edges beside the corners and in the middle.
    const Spot spots[] = {
        {f.x, f.y, f.cornerColor},          {f.x + c - 1, f.y + c - 1, f.cornerColor},
        {x1, f.y, f.cornerColor},           {x1 - c + 1, f.y + c - 1, f.cornerColor},
        {f.x, y1, f.cornerColor},           {x1, y1, f.cornerColor},
        {f.x + c, f.y, f.edgeH},            {x1 - c, f.y, f.edgeH},
        {f.x + f.width / 2, y1, f.edgeH},   {f.x + c, y1 - c + 1, f.edgeH},
        {f.x, f.y + c, f.edgeV},            {x1, y1 - c, f.edgeV},
        {f.x + c, f.y + c, f.centre},       {x1 - c, y1 - c, f.centre},
    };
    for (const Spot& s : spots) {
      const eng::Color got = sLate.GetPixel(s.x, s.y);
      EXPECT_TRUE(FramesNear(got, s.color)) << s.x << "," << s.y << ": " << int(got.r) << " " << int(got.g) << " "
                                            << int(got.b);
    }
    // No seam: along both diagonals' rows and columns of the border, every pixel is a piece's.
    int foreign = 0;
    for (int x = f.x; x <= x1; ++x)
      for (int y : {f.y, f.y + c / 2, y1 - c / 2, y1}) {
        const eng::Color got = sLate.GetPixel(x, y);
        if (!FramesNear(got, f.cornerColor) && !FramesNear(got, f.edgeH) && !FramesNear(got, f.edgeV)) ++foreign;
      }
    for (int y = f.y; y <= y1; ++y)
      for (int x : {f.x, f.x + c / 2, x1 - c / 2, x1}) {
        const eng::Color got = sLate.GetPixel(x, y);
        if (!FramesNear(got, f.cornerColor) && !FramesNear(got, f.edgeH) && !FramesNear(got, f.edgeV)) ++foreign;
      }
    EXPECT_EQ(foreign, 0);
  }
  // The window background's text is drawn over its centre.
  int ink = 0;
  for (int y = 600; y < 640; ++y)
    for (int x = 860; x < 900; ++x)
      if (!FramesNear(sLate.GetPixel(x, y), {0x30, 0x20, 0x20, 255})) ++ink;
  EXPECT_GT(ink, 10);
}

TEST_F(GuilabFrames, TheLoopingAnimationMovesOnToAnotherFrame) {
  const eng::Color frames[] = {{0xff, 0, 0, 255},    {0xff, 0x80, 0, 255}, {0xff, 0xff, 0, 255}, {0, 0xff, 0, 255},
                               {0, 0xff, 0xff, 255}, {0, 0, 0xff, 255},    {0x80, 0, 0xff, 255}, {0xff, 0, 0xff, 255}};
  auto index = [&frames](const eng::Image& picture) {
    const eng::Color got = picture.GetPixel(784, 724);
    for (int i = 0; i < 8; ++i)
      if (FramesNear(got, frames[i])) return i;
    return -1;
  };
  const int early = index(sEarly), late = index(sLate);
  EXPECT_GE(early, 0);
  EXPECT_GE(late, 0);
  EXPECT_NE(early, late);
  // The two-pass animation beside it plays too.
  EXPECT_FALSE(FramesNear(sEarly.GetPixel(864, 724), sLate.GetPixel(864, 724)));
}

}  // namespace
