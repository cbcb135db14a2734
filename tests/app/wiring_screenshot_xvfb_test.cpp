// Runs the program in a window on a virtual display (ctest starts this test under zun_xvfb_run),
// presses the screenshot key with xdotool as a player would and reads the picture the program
// writes into the pictures folder. A copy of the picture stays in the test's build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_window.h"

namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  return testsupport::ReadFileBytes<std::vector<std::uint8_t>>(path).value_or(std::vector<std::uint8_t>());
}

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

TEST(ProgramScreenshot, ThePrintKeyWritesThePictureOfTheWindow) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(800, 600));
  testsupport::ProgramWindow program(ZUN_BINARY, home.Environment(), home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());
  EXPECT_EQ(program.Window().width, 800);
  EXPECT_EQ(program.Window().height, 600);

  // Press the key until a picture appears (the first presses may come before the focus or before
  // the program runs its frames).
  const std::filesystem::path pictures = home.Root() / "pictures";
  std::vector<std::filesystem::path> found;
  std::string error;
  program.RepeatUntil(
      [&] {
        if (x11::Focus(program.Window(), error)) (void)std::system("xdotool key --delay 100 Print");
      },
      [&] {
        found = home.Pictures();
        return !found.empty();
      });

  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ASSERT_FALSE(found.empty()) << "no screenshot in " << pictures;
  const std::filesystem::path& picture = found.front();
  EXPECT_EQ(picture.filename().string().rfind("doruveriroz-shot-", 0), 0u) << picture;
  // A PNG of the window's size: the signature, then the header chunk with width and height.
  const std::vector<std::uint8_t> bytes = ReadBytes(picture);
  ASSERT_GE(bytes.size(), 24u);
  const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin()));
  EXPECT_EQ(BigEndian32(bytes, 16), 800u);
  EXPECT_EQ(BigEndian32(bytes, 20), 600u);

  std::error_code ignored;
  std::filesystem::copy_file(picture, std::filesystem::path(ZUN_TEST_OUTPUT) / "program_screenshot.png",
                             std::filesystem::copy_options::overwrite_existing, ignored);
}

}  // namespace
