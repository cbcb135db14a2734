// Runs the program in a window on a virtual display (ctest starts this test under xvfb-run),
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

#include "tests/app/child_process.h"
#include "tests/app/temp_home.h"
#include "tests/app/x11_window.h"

namespace {

// The PNG files below a folder.
std::vector<std::filesystem::path> FindPictures(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) return found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".png") found.push_back(entry.path());
  return found;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

TEST(ProgramScreenshot, ThePrintKeyWritesThePictureOfTheWindow) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(800, 600));
  const pid_t pid = child::Spawn(ZUN_BINARY, home.Environment());
  ASSERT_GT(pid, 0);
  x11::FoundWindow window;
  std::string error;
  if (!x11::WaitForWindow("Torvek Kalen", 30000, window, error)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << error;
  }
  EXPECT_EQ(window.width, 800);
  EXPECT_EQ(window.height, 600);

  // Press the key until a picture appears (the first presses may come before the focus).
  const std::filesystem::path pictures = home.Root() / "pictures";
  const std::string id = std::to_string(window.id);
  std::vector<std::filesystem::path> found;
  for (int attempt = 0; attempt < 20 && found.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " key --delay 100 Print").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    found = FindPictures(pictures);
  }

  ASSERT_TRUE(x11::RequestClose(window, error)) << error;
  int status = 0;
  ASSERT_TRUE(child::WaitForExit(pid, std::chrono::seconds(30), status));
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
