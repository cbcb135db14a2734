// The game's start-up plays the three intro videos in its window on a virtual display (ctest
// starts this test under zun_xvfb_run): the window shows the videos' colour bars, each picture
// drawn once, and one short key tap or mouse click skips the video that plays. Every wait has a deadline; the program is closed (or
// killed) before each test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/temp_home.h"
#include "tests/support/intro_pictures.h"
#include "tests/support/program_window.h"

namespace {

using Clock = std::chrono::steady_clock;

int CountLines(const std::vector<std::string>& log, const std::string& text) {
  return testsupport::CountLinesWith(log, text);
}

int BarPixels(const std::vector<std::uint8_t>& rgb) { return testsupport::VideoBarPixels(rgb); }

TEST(IntroVideos, TheWindowShowsThePictureOfEachIntroVideo) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(800, 600));
  testsupport::ProgramWindow program(ZUN_BINARY, home.Environment(), home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());

  // Capture the window while the videos play, until the bars show.
  int bars = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::string error;
  for (const auto deadline = Clock::now() + child::kDeadline; bars < 2000 && Clock::now() < deadline;) {
    if (x11::CaptureWindow(program.Window(), width, height, rgb, error)) bars = BarPixels(rgb);
    if (bars < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (CountLines(program.Log(), "frames decoded") >= 3) break;
  }
  ASSERT_GE(bars, 2000) << "no video picture in the window " << error;
  // The picture as a player sees it, kept beside the test's build folder.
  eng::Image picture(width, height);
  for (int i = 0; i < width * height; ++i) {
    std::uint8_t* out = picture.GetPixels() + static_cast<size_t>(i) * 4;
    out[0] = rgb[static_cast<size_t>(i) * 3];
    out[1] = rgb[static_cast<size_t>(i) * 3 + 1];
    out[2] = rgb[static_cast<size_t>(i) * 3 + 2];
    out[3] = 255;
  }
  EXPECT_TRUE(picture.SavePng(std::string(ZUN_TEST_OUTPUT) + "/intro_video.png"));
  // The picture keeps its aspect: a 16:9 video in the 800 × 600 window leaves black bands
  // above and below it.
  const std::uint8_t* corner = &rgb[(static_cast<size_t>(5) * static_cast<size_t>(width) + 5) * 3];
  EXPECT_LT(corner[0] + corner[1] + corner[2], 30) << "the backdrop above the picture is black";

  // The three videos play one after another, each to its end.
  const bool allPlayed = child::WaitForLines(
      home.SaveFolder() / "zun.log",
      [](const std::vector<std::string>& lines) { return CountLines(lines, "frames decoded") >= 3; }, child::kDeadline,
      &program.Process());
  const std::vector<std::string> log = program.Log();
  EXPECT_TRUE(allPlayed);
  EXPECT_EQ(CountLines(log, "PlayFullscreenVideo(): playing '../media/video/lvx_"), 1);
  EXPECT_EQ(CountLines(log, "PlayFullscreenVideo(): playing 'lang:video/publisher_"), 1);
  EXPECT_EQ(CountLines(log, "PlayFullscreenVideo(): playing '../media/video/intro_ostrel_"), 1);
  EXPECT_EQ(CountLines(log, "failed open video file"), 0);
  // Each picture is shown once (and the black screen before the first): a frame between two
  // pictures shows nothing new, and without vertical sync it would be drawn hundreds of times.
  int reports = 0;
  for (const std::string& line : log) {
    int decoded = 0;
    long shown = 0;
    const size_t at = line.find("PlayFullscreenVideo(): ");
    if (at == std::string::npos ||
        std::sscanf(line.c_str() + at, "PlayFullscreenVideo(): %d frames decoded, %ld shown", &decoded, &shown) != 2)
      continue;
    ++reports;
    EXPECT_GE(shown, 1) << line;
    EXPECT_LE(shown, decoded + 1) << line;
  }
  EXPECT_EQ(reports, 3) << "a video's report of its frames is missing";

  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// One 30 ms tap per video, each as soon as the video's line is in the log, and no second try:
// the key skips the first video, the same key the second (tapped while the key still counts as
// held from the first skip, when the video starts before the program has polled its release),
// and a click the third.
TEST(IntroVideos, OneShortTapOrClickSkipsEachVideo) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(800, 600));
  testsupport::ProgramWindow program(ZUN_BINARY, home.Environment(), home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());
  const std::string window = std::to_string(program.Window().id);
  const std::string tap = "xdotool keydown space sleep 0.03 keyup space";
  const std::string click = "xdotool mousemove --window " + window + " 400 300 mousedown 1 sleep 0.03 mouseup 1";
  struct Video {
    const char* line;  // the start of the video's "playing" line
    const std::string* press;
  };
  const Video videos[] = {{"PlayFullscreenVideo(): playing '../media/video/lvx_", &tap},
                          {"PlayFullscreenVideo(): playing 'lang:video/publisher_", &tap},
                          {"PlayFullscreenVideo(): playing '../media/video/intro_ostrel_", &click}};
  int skips = 0;
  for (const Video& video : videos) {
    SCOPED_TRACE(video.line);
    const std::string line = video.line;
    ASSERT_TRUE(child::WaitForLines(
        home.SaveFolder() / "zun.log",
        [&](const std::vector<std::string>& lines) { return CountLines(lines, line) >= 1; }, child::kDeadline,
        &program.Process()))
        << "the video never started";
    std::string error;
    ASSERT_TRUE(x11::Focus(program.Window(), error)) << error;
    ASSERT_EQ(std::system(video.press->c_str()), 0) << *video.press;
    ++skips;
    EXPECT_TRUE(child::WaitForLines(
        home.SaveFolder() / "zun.log",
        [&](const std::vector<std::string>& lines) {
          return CountLines(lines, "PlayFullscreenVideo(): skipped") >= skips;
        },
        child::kDeadline, &program.Process()))
        << "the tap did not skip the video";
  }

  const std::vector<std::string> log = program.Log();
  EXPECT_EQ(CountLines(log, "PlayFullscreenVideo(): skipped"), 3);
  // Each skip ends the video that played: the next video's line follows it.
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i].find("PlayFullscreenVideo(): skipped") == std::string::npos) continue;
    bool next = false;
    for (size_t j = i + 1; j < log.size() && !next; ++j)
      next = log[j].find("PlayFullscreenVideo(): playing") != std::string::npos ||
             log[j].find("frames decoded") != std::string::npos;
    EXPECT_TRUE(next) << "line " << i;
  }

  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
