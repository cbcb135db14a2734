// The 2D overlay drawn for real in a window on a virtual display (ctest starts this program
// under zun_xvfb_run): layered and rotated bitmaps from DDS (plain and DXT5), PNG and TGA files,
// and wrapped, coloured, linked text in the game's generated fonts. The frame is saved as a PNG
// for a person to look at, and checked pixel by pixel where the answer is certain.
#include <gtest/gtest.h>
#include <squish.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/fsnative.h"
#include "engine/application.h"
#include "engine/filestream.h"
#include "engine/image_dds.h"
#include "engine/overlay/overlay.h"
#include "engine/render/device.h"
#include "engine/render/dxt_blocks.h"
#include "engine/render/image.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
const eng::Color kBackground{24, 32, 48, 255};

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An uncompressed 32-bit TGA file, top row first.
std::vector<std::uint8_t> EncodeTga(const eng::Image& image) {
  std::vector<std::uint8_t> out(18, 0);
  out[2] = 2;
  out[12] = static_cast<std::uint8_t>(image.GetWidth());
  out[13] = static_cast<std::uint8_t>(image.GetWidth() >> 8);
  out[14] = static_cast<std::uint8_t>(image.GetHeight());
  out[15] = static_cast<std::uint8_t>(image.GetHeight() >> 8);
  out[16] = 32;
  out[17] = 0x28;  // 8 alpha bits, top-left origin
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const eng::Color c = image.GetPixel(x, y);
      out.insert(out.end(), {c.b, c.g, c.r, c.a});
    }
  return out;
}

// A DXT5 DDS file of the picture, compressed with libsquish.
std::vector<std::uint8_t> EncodeDxt5(const eng::Image& image) {
  std::vector<std::uint8_t> out = eng::EncodeDds(image);
  out.resize(128);
  auto put = [&out](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(80, 0x4);  // compressed
  std::copy_n("DXT5", 4, out.begin() + 84);
  for (std::size_t at : {88u, 92u, 96u, 100u, 104u}) put(at, 0);
  const int size = squish::GetStorageRequirements(image.GetWidth(), image.GetHeight(), squish::kDxt5);
  std::vector<std::uint8_t> blocks(static_cast<std::size_t>(size));
  eng::CompressDxtImage(image.GetPixels(), image.GetWidth(), image.GetHeight(), blocks.data(), squish::kDxt5);
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

bool KeyNames(const char* name, BLWString& text) {
  if (std::string(name) != "ui.ZoomIn") return false;
  text = u"PgUp";
  return true;
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ZUN_HEADLESS");
    unsetenv("ZUN_MAX_FRAMES");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";

    // A home of our own; the executable's folder is the build tree's, so "../media" is the
    // generated data with the fonts and shaders.
    root_ = testsupport::MakeTempFolder("zun-text");
    ASSERT_FALSE(root_.empty());
    oldCwd_ = fs::current_path();
    fs::current_path(ZUN_BIN_DIR);
    home_.Enter(root_, false);
    fs_execdir.SetWString(FSWideFromNative((std::string(ZUN_BIN_DIR) + "/").c_str()).c_str());
    fs_basepath.SetWString(u"../data/");
    fs_savesubfolder.SetWString(u"TextScene/");
    fs_savepath.SetWString(u"");
    s_language.SetWString(u"");
    s_debuglevel.SetInt(0);
    FSClearNameCache();
    FSCreateCoreDevices();
    eng::SetFileStreamManager(&files_);
    eng::RemoveAllDataDirectories();
    eng::AddDataDirectory("../media");
    WritePictures(root_ / "xdg" / "zun" / "TextScene" / "gui");

    eng::VideoConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.vsync = false;
    config.title = "text scene";
    ASSERT_TRUE(app_.InitEngine(config)) << app_.GetLastError();
    ASSERT_TRUE(eng::RenderDevice::Init(app_.GetWindow()));
    ASSERT_NE(BitmapManager::Create(), nullptr);
    ASSERT_NE(TextManager::Create(), nullptr);
    TextManager::SetKeyNameLookup(&KeyNames);
  }

  void TearDown() override {
    TextManager::SetKeyNameLookup(nullptr);
    TextManager::Destroy();
    BitmapManager::Destroy();
    eng::RenderDevice::Shutdown();
    app_.DeInitEngine();
    eng::SetFileStreamManager(nullptr);
    FSDestroyCoreDevices();
    fs::current_path(oldCwd_);
    home_.Restore();
    testsupport::RemoveTree(root_);
  }

  static void WritePictures(const fs::path& folder) {
    eng::Image white(4, 4, eng::Color{255, 255, 255, 255});
    WriteFile(folder / "white4x4.dds", eng::EncodeDds(white));

    // A checker board with a light rim.
    eng::Image checker(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool rim = x < 2 || y < 2 || x > 61 || y > 61;
        const bool light = ((x / 8) + (y / 8)) % 2 == 0;
        const std::uint8_t v = rim ? 255 : light ? 230 : 140;
        checker.SetPixel(x, y, eng::Color{v, v, v, 255});
      }
    std::vector<std::uint8_t> png;
    checker.EncodePng(png);
    WriteFile(folder / "checker.png", png);

    // An arrow pointing right on a transparent ground.
    eng::Image arrow(96, 48, eng::Color{0, 0, 0, 0});
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 96; ++x) {
        const int dy = y < 24 ? 23 - y : y - 24;
        const bool shaft = x < 60 && dy < 8;
        const bool head = x >= 60 && dy < (96 - x) * 24 / 36;
        if (shaft || head) arrow.SetPixel(x, y, eng::Color{255, static_cast<std::uint8_t>(160 + x), 40, 255});
      }
    WriteFile(folder / "arrow.tga", EncodeTga(arrow));

    // A round badge, compressed.
    eng::Image badge(64, 64, eng::Color{0, 0, 0, 0});
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
        if (d2 < 30 * 30) badge.SetPixel(x, y, d2 < 20 * 20 ? eng::Color{240, 240, 255, 255} : eng::Color{200, 30, 30, 255});
      }
    WriteFile(folder / "badge.dds", EncodeDxt5(badge));

    // White with a red top row: drawn filtered at its natural size, the quad's texture
    // coordinates reach one texel past the bottom edge; clamping keeps the red off the bottom.
    eng::Image edge(32, 32, eng::Color{255, 255, 255, 255});
    for (int x = 0; x < 32; ++x) edge.SetPixel(x, 0, eng::Color{255, 0, 0, 255});
    WriteFile(folder / "edge.dds", eng::EncodeDds(edge));
  }

  ScreenBitmap* Bitmap(const char16_t* name, float x, float y, float w, float h, int layer) {
    ScreenBitmap* bitmap = BitmapManager::Get()->CreateBitmap(name, 1, 2);
    EXPECT_NE(bitmap, nullptr) << "cannot load a test picture";
    if (bitmap == nullptr) return nullptr;
    bitmap->SetPosition(x, y);
    if (w > 0) bitmap->SetDrawSize(w, h);
    bitmap->SetLayer(layer);
    bitmap->SetVisible(true);
    return bitmap;
  }

  // Draws one frame of the overlay and reads it back.
  eng::Image Frame(const std::function<void(eng::Overlay&)>& appOverlay = {}) {
    eng::Window* window = app_.GetWindow();
    window->SetViewport(0, 0, kWidth, kHeight);
    window->Clear(kBackground, true);
    DrawScreenOverlay(kWidth, kHeight, appOverlay);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window->ReadPixels(rgba, w, h));
    window->Present();
    eng::Image image(w, h);
    if (w > 0 && h > 0) std::copy(rgba.begin(), rgba.end(), image.GetPixels());
    return image;
  }

  // Pixels of the rectangle that the predicate accepts.
  template <class Pred>
  static int Count(const eng::Image& image, int x0, int y0, int x1, int y1, Pred pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (pred(image.GetPixel(x, y))) ++n;
    return n;
  }

  fs::path root_, oldCwd_;
  testsupport::TempHome home_;
  VVFileManager files_;
  eng::Application app_;
};

TEST_F(SceneTest, BitmapsAndTextOnScreen) {
  TextManager& text = *TextManager::Get();
  text.SetPaletteColor(1, BLColor(255, 90, 70, 255));
  text.SetPaletteColor(2, BLColor(110, 230, 110, 255));
  text.SetPaletteColor(3, BLColor(120, 180, 255, 255));

  // The panel behind everything, three overlapping squares (the lowest layer on top), two
  // turned pictures and the edge test.
  ScreenBitmap* panel = Bitmap(u"base:gui/white4x4", 16, 16, kWidth - 32, kHeight - 32, 1000);
  ASSERT_NE(panel, nullptr);
  panel->SetColor(44, 56, 80);
  ScreenBitmap* red = Bitmap(u"base:gui/checker.png", 40, 60, 120, 120, 10);
  ScreenBitmap* green = Bitmap(u"base:gui/checker.png", 100, 120, 120, 120, 0);
  ScreenBitmap* blue = Bitmap(u"base:gui/checker.png", 160, 180, 120, 120, -10);
  ASSERT_TRUE(red && green && blue);
  red->SetColor(255, 80, 80);
  green->SetColor(80, 255, 80);
  blue->SetColor(90, 120, 255);
  ScreenBitmap* arrow = Bitmap(u"base:gui/arrow.tga", 80, 470, 0, 0, 0);
  ScreenBitmap* badge = Bitmap(u"base:gui/badge", 230, 400, 96, 96, 0);
  ASSERT_TRUE(arrow && badge);
  arrow->SetRotation(30.0f);
  badge->SetRotation(-20.0f);
  badge->SetFiltering(true);
  ScreenBitmap* tilted = Bitmap(u"base:gui/checker.png", 480, 330, 110, 110, 5);
  ASSERT_NE(tilted, nullptr);
  tilted->SetColor(255, 220, 90);
  tilted->SetRotation(15.0f);
  ScreenBitmap* edge = Bitmap(u"base:gui/edge", 700, 500, 0, 0, 0);
  ASSERT_NE(edge, nullptr);
  edge->SetFiltering(true);

  // Text: a title, a wrapped paragraph with colours, a key name and a link, smaller fonts.
  text.SetColor(BLColor(255, 255, 255, 255));
  text.SetFont(u"base:Fonts/arial_12_bold");
  text.SetTextHeight(1.0f);
  text.DrawText(340, 40, 0, u"Torvek Kalen \x2014 2D overlay");
  text.SetFont(u"base:Fonts/default");
  text.SetTextHeight(1.0f);
  text.SetColor(BLColor(235, 235, 235, 255));
  const char16_t* paragraph =
      u"Fire §(1)engines§(-1), §(2)ambulances§(-1) and police cars answer every call of the "
      u"city. Press §[ui.ZoomIn] to zoom in; click §(3)§{help}here§{}§(-1) for help. "
      u"Averyveryveryveryverylongwordwithoutanyblankinsideitthatcannotfitonaline breaks where it must, and "
      u"the text goes on after it.";
  text.DrawWrappedText(paragraph, 0, 340, 80, 420, 0, 0, kWidth, kHeight);
  float height = 0;
  int lines = 0;
  text.MeasureWrappedText(paragraph, 420, height, lines);
  EXPECT_GE(lines, 5);
  text.SetFont(u"base:Fonts/small");
  text.SetTextHeight(1.0f);
  text.DrawText(340, 80 + height + 20, 0, u"small: the quick brown fox jumps over the lazy dog 0123456789");
  text.SetFont(u"base:Fonts/arial_10");
  text.SetTextHeight(1.0f);
  text.DrawText(340, 80 + height + 40, 0, u"arial_10: \x00c4rzte, Feuerwehr & Polizei \x00fc" u"ber \x20ac 112");

  // The application's own 2D drawing on top: a status bar of one colour.
  auto statusBar = [](eng::Overlay& overlay) {
    overlay.DrawSolidQuad(16, kHeight - 46, 200, kHeight - 16, eng::Color{20, 20, 20, 200}, eng::OverlayState{});
  };
  const eng::Image frame = Frame(statusBar);
  ASSERT_EQ(frame.GetWidth(), kWidth);
  ASSERT_TRUE(frame.SavePng(ZUN_SCREENSHOT)) << ZUN_SCREENSHOT;

  // Outside the panel: the background.
  EXPECT_EQ(frame.GetPixel(5, 5), kBackground);
  // Blue (layer -10) lies over green, green over red.
  const eng::Color overlap = frame.GetPixel(205, 225);
  EXPECT_GT(overlap.b, overlap.g);
  EXPECT_GT(overlap.b, overlap.r);
  const eng::Color greenOverRed = frame.GetPixel(140, 150);
  EXPECT_GT(greenOverRed.g, greenOverRed.r);
  EXPECT_GT(greenOverRed.g, greenOverRed.b);
  // The solid status bar darkens the panel.
  EXPECT_LT(frame.GetPixel(100, kHeight - 30).b, 40);
  // No red from the top row bleeds into the bottom row of the filtered edge picture.
  for (int x = 702; x < 730; x += 5) {
    const eng::Color c = frame.GetPixel(x, 531);
    EXPECT_GT(c.g, 240) << "bleeding at " << x;
  }
  EXPECT_LT(frame.GetPixel(710, 500).g, 60);  // the red top row itself
  // Text: bright glyph pixels in the paragraph, red ones of "engines", a link over "here".
  auto bright = [](eng::Color c) { return c.r > 180 && c.g > 180 && c.b > 180; };
  EXPECT_GT(Count(frame, 340, 80, 760, 80 + static_cast<int>(height), bright), 800);
  auto reddish = [](eng::Color c) { return c.r > 170 && c.g < 130 && c.b < 120; };
  EXPECT_GT(Count(frame, 340, 80, 760, 100, reddish), 20);
  ASSERT_GT(text.GetLinkCount(), 0);
  const TextLink& link = text.GetLink(0);
  const char16_t* found = text.FindLink(link.x + link.width / 2, link.y + link.height / 2, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::u16string(found), u"help");
  auto bluish = [](eng::Color c) { return c.b > 180 && c.r < 170; };
  EXPECT_GT(Count(frame, static_cast<int>(link.x) - 40, static_cast<int>(link.y), static_cast<int>(link.x) + 40,
                  static_cast<int>(link.y + link.height), bluish),
            10);

  // The next frame draws no text: the glyphs are gone, the pictures stay.
  text.ClearLinks();
  const eng::Image next = Frame();
  EXPECT_LT(Count(next, 340, 80, 760, 80 + static_cast<int>(height), bright), 10);
  EXPECT_EQ(next.GetPixel(205, 225), overlap);
}

}  // namespace
