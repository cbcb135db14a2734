// The mission succeeded screen in guilab's window over a made-up won mission (gold; person 0.2,
// property 0.5, time 0.9): the three bars end where their ratings put them (read from the
// window's pixels at the bar ends guilab logs), and a click on Continue shows the medal reward
// screen with the gold medal's model turning in its preview, whose Continue opens the
// new-highscore dialog.
#include <sstream>

#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

bool ResultBarBlue(const GuilabRgb& c) { return c.b > 180 && c.g > 120 && c.r < 120; }
bool ResultMedalGold(const GuilabRgb& c) { return c.r > 150 && c.r > c.g && c.b < 90; }

// Continue's middle: the panel (600 x 500) centred at (212, 134), the button at (205, 440) in
// it, 190 x 34; the medal reward's Continue in its panel (640 x 540 at (192, 114)) at (225, 476).
constexpr int kContinueX = 512, kContinueY = 591;
constexpr int kMedalContinueX = 512, kMedalContinueY = 607;

struct ResultBox {
  int left = 0, top = 0, width = 0, height = 0;
};

// The box of the log line "PREFIX LEFT TOP WIDTH HEIGHT".
bool ResultFindBox(const std::vector<std::string>& lines, const std::string& prefix, ResultBox& box) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix + " ", 0) != 0) continue;
    std::istringstream numbers(line.substr(prefix.size() + 1));
    return static_cast<bool>(numbers >> box.left >> box.top >> box.width >> box.height);
  }
  return false;
}

using GuilabMissionResult = GuilabWindowFixture;

TEST_F(GuilabMissionResult, TheBarsEndAtTheirRatingsAndContinueShowsTheGoldMedal) {
  ASSERT_NO_FATAL_FAILURE(Start("missionsucceeded", {"--menu", "missionsucceeded", "--size", "1024x768"}));
  ASSERT_TRUE(LogShows("bar bmpTimeScale "));
  const std::vector<std::string> lines = child::ReadLines(mLog);
  // The full bar is 256 pixels wide.
  const struct {
    const char* name;
    int width;
  } bars[] = {{"bmpPersonDmgScale", 51}, {"bmpPropertyDmgScale", 128}, {"bmpTimeScale", 230}};
  for (const auto& b : bars) {
    ResultBox box;
    ASSERT_TRUE(ResultFindBox(lines, std::string("bar ") + b.name, box)) << b.name;
    EXPECT_EQ(box.width, b.width) << b.name;
    const int y = box.top + box.height / 2;
    EXPECT_TRUE(Eventually([&] { return ResultBarBlue(Pixel(box.left + 2, y)); })) << b.name << " starts";
    EXPECT_TRUE(ResultBarBlue(Pixel(box.left + box.width - 2, y))) << b.name << " reaches its end";
    EXPECT_FALSE(ResultBarBlue(Pixel(box.left + box.width + 3, y))) << b.name << " stops at its end";
  }
  KeepPicture("bars");
  ClickAt(kContinueX, kContinueY);
  ASSERT_TRUE(LogShowsLine("medal reward shown: medal 1, model mod:Models/Objects/Misc/medal_gold.glb"));
  ASSERT_TRUE(LogShows("medal preview "));
  ResultBox preview;
  ASSERT_TRUE(ResultFindBox(child::ReadLines(mLog), "medal preview", preview));
  // The turning plate stands in the middle of the preview (a little below its centre).
  const int x = preview.left + preview.width / 2, y = preview.top + preview.height / 2 + 40;
  EXPECT_TRUE(Eventually([&] { return ResultMedalGold(Pixel(x, y)); })) << "the gold medal";
  KeepPicture("medal");
  ClickAt(kMedalContinueX, kMedalContinueY);
  EXPECT_TRUE(LogShowsLine("highscore dialog: new"));
  EXPECT_EQ(CountLines("highscore dialog:"), 1);
}

}  // namespace
