// A host (headless) and a client in an 800 x 600 window of the virtual display this test runs
// under (zun_xvfb_run) play one multiplayer endless freeplay game on the demo map
// (tests/freeplay/play/mp_host.play and mp_client.play). Once the host has solved its traffic
// light failure and the client has the score, the client's picture "mp_client" (mp_client_shot.play)
// shows the host's event as the first entry of its objectives window, solved, and the host's
// score in its navigator.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/game/freeplay/freeplay_match_programs.h"
#include "tests/support/program_window.h"

namespace {

// The pixels in the rectangle from (`left`, `top`) to (`right`, `bottom`) that the test holds.
template <class Test>
int FmxCount(const eng::Image& picture, int left, int top, int right, int bottom, Test test) {
  int held = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) held += test(picture.GetPixel(x, y)) ? 1 : 0;
  return held;
}

TEST(FreeplayMatchWindow, TheClientShowsTheHostsEventInItsObjectivesWithTheHostsScore) {
  const std::filesystem::path shots = std::filesystem::path(ZUN_TEST_OUTPUT) / "mp_client_shots";
  fpmatch::MatchHost host;
  std::string failure;
  ASSERT_TRUE(fpmatch::StartHost(child::GameProgram(ZUN_BINARY), host, failure)) << failure;
  apptest::TempHome clientHome;
  ASSERT_TRUE(clientHome.IsValid());
  ASSERT_TRUE(clientHome.WriteWindowedConfig(800, 600));
  std::error_code ignored;
  std::filesystem::remove_all(shots, ignored);
  std::filesystem::create_directories(shots);
  std::vector<std::string> env = fpmatch::ClientEnvironment(clientHome, "mp_client_shot.play", host.port);
  env.push_back("ZUN_PLAY_DRAW_EVERY=200");
  env.push_back("ZUN_SKIP_INTRO=1");
  env.push_back("ZUN_PLAY_SHOTS=" + shots.string());
  testsupport::ProgramWindow client(child::GameProgram(ZUN_BINARY), env, clientHome.SaveFolder() / "zun.log",
                                    {"-game", "default"});
  // Its loading pages wait for the player: Start begins the default map's; the match's, once its
  // start is on, is begun with the start key as a player does.
  ASSERT_TRUE(client.Start());
  const auto end = std::chrono::steady_clock::now() + 10 * child::kDeadline;
  const auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  };
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return fpmatch::LogCount(client.Log(), testsupport::kLoadingReadyLine) >= 2; }, left()))
      << "the match never loaded on the client" << fpmatch::LogTail(client.Log());
  const auto begun = [&] { return fpmatch::LogCount(client.Log(), "Loading screen: the game begins") >= 2; };
  std::string error;
  ASSERT_TRUE(client.RepeatUntil(
      [&] {
        if (!begun() && x11::Focus(client.Window(), error)) (void)std::system("xdotool key --delay 50 Return");
      },
      begun, left()))
      << "the client's match never began" << fpmatch::LogTail(client.Log());
  const fpmatch::Program hostRun = fpmatch::Finish(host.process, host.home, end);
  const fpmatch::Program clientRun = fpmatch::Finish(client.Process(), clientHome, end);
  ASSERT_TRUE(hostRun.exited && hostRun.code == 0) << "the host's play" << fpmatch::LogTail(hostRun.log);
  ASSERT_TRUE(clientRun.exited && clientRun.code == 0) << "the client's play" << fpmatch::LogTail(clientRun.log);
  const eng::Image picture = apptest::ReadPlayPicture(shots / "mp_client.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  // The objectives window's first row: the host's event, "06:00 The traffic lights of a
  // crossing have failed", in the colour of a solved entry (green, 70e070).
  const auto solved = [](const eng::Color& c) { return c.g > 170 && c.g > c.r + 50 && c.g > c.b + 50; };
  EXPECT_GT(FmxCount(picture, 148, 94, 400, 106, solved), 20) << "the objectives entry of the solved event";
  // The navigator's score beside its star, light text: "101", the host's (the play read the
  // element's text); its third digit is a one, one stroke across the row through the digits'
  // middle, where the zero before it shows two.
  const auto light = [](const eng::Color& c) { return c.r > 190 && c.g > 190 && c.b > 190; };
  EXPECT_GT(FmxCount(picture, 726, 506, 756, 516, light), 20) << "the navigator's score";
  const auto strokes = [&](int from, int to) {
    int runs = 0;
    for (int x = from; x < to; ++x)
      if (light(picture.GetPixel(x, 510)) && !light(picture.GetPixel(x - 1, 510))) ++runs;
    return runs;
  };
  EXPECT_EQ(strokes(735, 743), 2) << "the score's second digit, a zero";
  EXPECT_EQ(strokes(743, 752), 1) << "the score's third digit, a one";
}

}  // namespace
