// guilab's gallery layout (media/gui/test/gallery.xml) drawn in a window on a virtual display:
// the panels, faces and pictures sit where the layout puts them, each text is drawn inside its
// own box (left, centred or right; top, centred or bottom), and the content of the other
// platform's "if" is nowhere. The picture is kept in the build tree (tests/guilab_gallery.png).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace {

// The layout's colours.
const eng::Color kGalleryBackdrop{0x18, 0x20, 0x28, 255};
const eng::Color kGalleryPanel{0x30, 0x40, 0x60, 255};
const eng::Color kGalleryFace{0x20, 0x40, 0xc0, 255};
const eng::Color kGalleryPlate{0x20, 0x80, 0x40, 255};

// Compares channel by channel with the limit included, so one channel too far off is enough to
// fail; alpha is not looked at.
bool GalleryNear(const eng::Color& a, const eng::Color& b, int tolerance = 4) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels of a rectangle that are neither of the two background colours: the text drawn there.
int GalleryInk(const eng::Image& picture, int x0, int y0, int x1, int y1, const eng::Color& background) {
  // The right and bottom bounds are exclusive, so passing y and y + 1 measures exactly one row of
  // pixels.
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      // A tolerance of 12 forgives faint edge pixels yet still tells the panel from the backdrop,
      // whose red channels alone are 24 apart (0x30 against 0x18). A box that strays over a
      // panel's border therefore counts the other colour as ink.
      if (!GalleryNear(c, background, 12)) ++ink;
    }
  return ink;
}

// The program runs once for the suite and its decoded picture is shared; the tests only read it,
// so their order does not matter.
class GuilabGallery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string file = std::string(ZUN_SHOT_DIR) + "/guilab_gallery.png";
    // A picture left by an earlier run would otherwise be decoded as this run's result if the
    // program exited without writing one.
    std::remove(file.c_str());
    child::Process guilab(child::ToolProgram(ZUN_GUILAB).c_str(), {"ZUN_HEADLESS=", "ZUN_MAX_FRAMES="},
                          {"base:gui/test/gallery.xml", "--frames", "30", "--shot", file});
    ASSERT_TRUE(guilab.IsStarted());
    int status = 0;
    // The file is read only after the program has ended, so a half-written picture is never
    // decoded.
    ASSERT_TRUE(guilab.WaitForExit(child::kDeadline, status));
    // The status is in the raw wait form: the exit code means something only after a normal exit,
    // so that is tested first and a death by signal fails here too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::optional<std::vector<std::uint8_t>> bytes =
        testsupport::ReadFileBytes<std::vector<std::uint8_t>>(file);
    ASSERT_TRUE(bytes.has_value()) << file;
    std::string error;
    ASSERT_TRUE(sPicture.Decode(bytes->data(), bytes->size(), error)) << error;
  }
  static void TearDownTestSuite() { sPicture = eng::Image(); }

  static eng::Image sPicture;
};
eng::Image GuilabGallery::sPicture;

TEST_F(GuilabGallery, FacesAndPicturesInPlace) {
  // Every coordinate below is an absolute pixel of a 1024 x 768 picture, and no size is passed to
  // the program, so another size has to stop the test before any pixel is judged.
  ASSERT_EQ(sPicture.GetWidth(), 1024);
  ASSERT_EQ(sPicture.GetHeight(), 768);
  struct Spot {
    const char* what;
    int x, y;
    eng::Color color;
  };
  // Some spots work as pairs: x 43 inside the picture and x 52 beside it bracket its right edge.
  // List rows are 32 pixels apart, so item 1 is sampled at 356 + 32 = 388 and item 4 at 356 + 4 *
  // 32 = 484.
  const Spot spots[] = {
      {"backdrop", 900, 700, kGalleryBackdrop},
      {"left panel, right of its text", 300, 70, kGalleryPanel},
      {"right panel, left of its text", 700, 70, kGalleryPanel},
      {"OK button face", 45, 405, kGalleryFace},
      {"badge plate (a state child)", 550, 435, kGalleryPlate},
      {"badge mark over its plate", 411, 419, {0xe0, 0xe0, 0xe0, 255}},
      {"picture at its own size", 43, 343, {0xe0, 0xe0, 0xe0, 255}},
      {"right of the picture at its own size", 52, 343, kGalleryBackdrop},
      {"picture with only an image width", 120, 343, {0xe0, 0xe0, 0xe0, 255}},
      {"half-transparent tint", 160, 350, {150, 56, 58, 255}},
      {"list row 0 shows item 0", 616, 356, {20, 200, 60, 255}},
      {"list row 4 shows item 4", 616, 484, {60, 200, 60, 255}},
      {"the enforced selection marks item 0", 753, 356, {0xf0, 0xd0, 0x20, 255}},
      {"no mark on item 1", 753, 388, {0x28, 0x38, 0x48, 255}},
      {"the list's knob at the top", 778, 372, {0xc0, 0xc8, 0xd0, 255}},
      {"the empty scroll text's window", 890, 420, {0x28, 0x38, 0x48, 255}},
      {"the empty scroll text's slider asleep", 988, 420, kGalleryBackdrop},
  };
  for (const Spot& s : spots) {
    const eng::Color c = sPicture.GetPixel(s.x, s.y);
    EXPECT_TRUE(GalleryNear(c, s.color, 8)) << s.what << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST_F(GuilabGallery, TextsDrawnInsideTheirBoxes) {
  struct Box {
    const char* what;
    int x0, y0, x1, y1;
    bool inked;
    eng::Color background;
  };
  // Alignment is shown by opposites: the left text must leave ink in x 40 to 160 and none in 220
  // to 340 of the same rows. A new text needs both boxes, since ink at one end alone would also
  // fit a text that runs across the whole width.
  const Box boxes[] = {
      {"title", 400, 14, 624, 46, true, kGalleryBackdrop},
      {"left text at the left", 40, 66, 160, 102, true, kGalleryPanel},
      {"left text not at the right", 220, 66, 340, 102, false, kGalleryPanel},
      {"centred text in the middle", 450, 66, 570, 102, true, kGalleryPanel},
      {"centred text not at the left", 362, 66, 440, 102, false, kGalleryPanel},
      {"right text at the right", 880, 66, 984, 102, true, kGalleryPanel},
      {"right text not at the left", 684, 66, 800, 102, false, kGalleryPanel},
      {"top text at the top", 40, 120, 340, 140, true, kGalleryPanel},
      {"top text not at the bottom", 40, 150, 340, 200, false, kGalleryPanel},
      {"bottom text at the bottom", 684, 180, 984, 200, true, kGalleryPanel},
      {"bottom text not at the top", 684, 120, 984, 170, false, kGalleryPanel},
      {"three lines at the bottom", 40, 265, 200, 318, true, kGalleryPanel},
      {"nothing above the three lines", 40, 222, 340, 262, false, kGalleryPanel},
      {"wrapped text", 362, 250, 662, 290, true, kGalleryPanel},
      {"the missing id", 700, 260, 970, 282, true, kGalleryPanel},
      {"OK label", 100, 410, 140, 432, true, kGalleryFace},
      {"our platform's text", 40, 582, 120, 604, true, kGalleryBackdrop},
      {"nothing of the other platform", 40, 606, 400, 640, false, kGalleryBackdrop},
  };
  for (const Box& b : boxes) {
    const int ink = GalleryInk(sPicture, b.x0, b.y0, b.x1, b.y1, b.background);
    // An inked box needs more than 20 pixels, so a few stray ones do not pass for text, while an
    // empty box fails on a single one.
    if (b.inked)
      EXPECT_GT(ink, 20) << b.what;
    else
      EXPECT_EQ(ink, 0) << b.what;
  }
  // Three lines: ink in three separate bands of rows.
  int bands = 0;
  bool inBand = false;
  // A band is counted where an inked row follows a blank one: blank, ink, ink, blank, ink gives 2.
  // The lines therefore need at least one blank row between them; letters reaching into the next
  // line would merge two bands and lower the count.
  for (int y = 262; y < 320; ++y) {
    const bool row = GalleryInk(sPicture, 40, y, 200, y + 1, kGalleryPanel) > 0;
    if (row && !inBand) ++bands;
    inBand = row;
  }
  EXPECT_EQ(bands, 3);
}

}  // namespace
