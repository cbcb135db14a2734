// The screenshot key in a real window on a virtual display: the picture is read from the frame
// at the end of the main context's overlay pass and written as PNG into the pictures folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "baselib/cvar.h"
#include "engine/application.h"
#include "engine/render/image.h"
#include "tests/support/temp_tree.h"
#include "tests/support/file_bytes.h"

namespace {

TEST(ScreenshotXvfb, KeyWritesThePictureOfTheFrame) {
  unsetenv("ZUN_HEADLESS");
  unsetenv("ZUN_MAX_FRAMES");
  const std::filesystem::path root = testsupport::MakeTempFolder("zun-shot");
  ASSERT_FALSE(root.empty());
  const std::filesystem::path folder = root / "Pictures";
  fs_screenshotpath.SetWString(BLWString(folder.string().c_str()));

  eng::Application app;
  eng::VideoConfig config;
  config.width = 320;
  config.height = 200;
  config.title = "screenshot";
  ASSERT_TRUE(app.InitEngine(config)) << app.GetLastError();
  ASSERT_FALSE(app.GetWindow()->IsHeadless());
  app.SetClearColor(eng::Color{200, 40, 30, 255});
  InitShellServices(app);

  app.Run();  // a frame before the key
  EXPECT_FALSE(std::filesystem::exists(folder));
  TakeScreenshot(1.0f);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "written before the frame was drawn";
  app.Run();

  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().rfind("doruveriroz-shot-", 0), 0u);
  EXPECT_EQ(files[0].extension(), ".png");

  const std::optional<std::string> read = testsupport::ReadFileBytes(files[0]);
  ASSERT_TRUE(read.has_value()) << files[0];
  const std::string& bytes = *read;
  eng::Image picture;
  std::string reason;
  ASSERT_TRUE(picture.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason)) << reason;
  EXPECT_EQ(picture.GetWidth(), 320);
  EXPECT_EQ(picture.GetHeight(), 200);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {160, 100}, {319, 199}}) {
    const eng::Color c = picture.GetPixel(x, y);
    EXPECT_EQ(c.r, 200) << x << "," << y;
    EXPECT_EQ(c.g, 40);
    EXPECT_EQ(c.b, 30);
  }
  // Keep a copy to look at when asked.
  if (const char* keep = std::getenv("ZUN_KEEP_SCREENSHOT")) std::filesystem::copy_file(files[0], keep, std::filesystem::copy_options::overwrite_existing, error);

  DeInitShellServices();
  TakeScreenshot(1.0f);  // no frame watcher any more: refused, nothing written
  app.Run();
  app.DeInitEngine();
  files.clear();
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path());
  EXPECT_EQ(files.size(), 1u);
  testsupport::RemoveTree(root);
}

}  // namespace
