// Shared pieces of the text and bitmap tests: the core devices over a temporary installation
// (the file-system tests' fixture), the engine's file access through them, the bitmap and text
// managers, and writers of small textures and fonts of known measures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/cvar.h"
#include "baselib/enginefiles.h"
#include "engine/filestream.h"
#include "engine/image_dds.h"
#include "engine/overlay/overlay.h"
#include "engine/render/image.h"
#include "tests/baselib/vfs_test_support.h"

namespace texttest {

// A glyph of a ".fnt" file.
struct FntChar {
  int id;
  int x, y, width, height;
  int xoffset, yoffset, xadvance;
  int page = 0;
};

inline std::string FntText(int lineHeight, const std::vector<FntChar>& chars) {
  std::string xml = "<?xml version=\"1.0\"?>\n<font>\n  <common lineHeight=\"" + std::to_string(lineHeight) +
                    "\" base=\"8\" scaleW=\"64\" scaleH=\"64\" pages=\"1\"/>\n  <chars count=\"" +
                    std::to_string(chars.size()) + "\">\n";
  for (const FntChar& c : chars) {
    xml += "    <char id=\"" + std::to_string(c.id) + "\" x=\"" + std::to_string(c.x) + "\" y=\"" + std::to_string(c.y) +
           "\" width=\"" + std::to_string(c.width) + "\" height=\"" + std::to_string(c.height) + "\" xoffset=\"" +
           std::to_string(c.xoffset) + "\" yoffset=\"" + std::to_string(c.yoffset) + "\" xadvance=\"" +
           std::to_string(c.xadvance) + "\" page=\"" + std::to_string(c.page) + "\"/>\n";
  }
  xml += "  </chars>\n</font>\n";
  return xml;
}

// A record of a ".def" file.
struct DefRecord {
  std::uint16_t code;
  std::int16_t x1, y1, x2, y2;
};

inline std::string DefBytes(const std::vector<DefRecord>& records) {
  std::string bytes;
  auto put = [&bytes](std::uint16_t v) {
    bytes.push_back(static_cast<char>(v & 0xff));
    bytes.push_back(static_cast<char>(v >> 8));
  };
  for (const DefRecord& r : records) {
    put(r.code);
    put(static_cast<std::uint16_t>(r.x1));
    put(static_cast<std::uint16_t>(r.y1));
    put(static_cast<std::uint16_t>(r.x2));
    put(static_cast<std::uint16_t>(r.y2));
  }
  return bytes;
}

// An uncompressed DDS picture of one colour.
inline std::string DdsBytes(int width, int height, eng::Color color = eng::Color{255, 255, 255, 255}) {
  const std::vector<std::uint8_t> bytes = eng::EncodeDds(eng::Image(width, height, color));
  return std::string(bytes.begin(), bytes.end());
}

// The glyphs of the "grid" font: every letter a-z, the blank and code 0 advance 10 pixels
// (xadvance 4 + 6); letters are 8 × 10 texels, line height 10.
inline std::vector<FntChar> GridChars() {
  std::vector<FntChar> chars;
  chars.push_back(FntChar{0, 0, 0, 8, 10, 0, 0, 4});
  chars.push_back(FntChar{32, 0, 0, 0, 0, 0, 0, 4});
  for (int c = 'a'; c <= 'z'; ++c) chars.push_back(FntChar{c, ((c - 'a') % 8) * 8, ((c - 'a') / 8) * 10, 8, 10, 0, 0, 4});
  for (int c = 'A'; c <= 'Z'; ++c) chars.push_back(FntChar{c, ((c - 'A') % 8) * 8, 40 + ((c - 'A') / 8) * 10, 8, 10, 0, 0, 4});
  return chars;
}

// The core devices over a temporary installation whose "../media" holds the test's files, the
// engine's file access through them, and fresh bitmap and text managers.
class TextFixture : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    vfstest::VfsFixture::SetUp();
    s_debuglevel.SetInt(0);
    CreateDevices();
    eng::SetFileStreamManager(&files_);
    eng::RemoveAllDataDirectories();
    eng::AddDataDirectory("../media");
    ASSERT_NE(BitmapManager::Create(), nullptr);
    ASSERT_NE(TextManager::Create(), nullptr);
    TextManager::SetKeyNameLookup(nullptr);
    // The text is clipped to the screen's size variables when the program has them (a test
    // program that links the renderer's set-up does, at 0 until a window opens): the screen
    // is the overlay's 1024 x 768 here.
    SetScreenSize(1024, 768);
  }

  void TearDown() override {
    SetScreenSize(savedWidth_, savedHeight_);
    TextManager::Destroy();
    BitmapManager::Destroy();
    TextManager::SetKeyNameLookup(nullptr);
    eng::SetFileStreamManager(nullptr);
    vfstest::VfsFixture::TearDown();
  }

  // Writes a file below the media folder (reached as "base:" + path).
  void WriteMedia(const std::string& path, const std::string& bytes) { vfstest::WriteBytes(media_ / path, bytes); }

  // The grid font "base:Fonts/grid" with a 64 × 64 white page.
  void WriteGridFont(const std::string& name = "Fonts/grid") {
    WriteMedia(name + ".fnt", FntText(10, GridChars()));
    WriteMedia(name + ".dds", DdsBytes(64, 64));
  }

  TextManager& Text() { return *TextManager::Get(); }
  BitmapManager& Bitmaps() { return *BitmapManager::Get(); }

  // One frame of 2D drawing into the recording overlay.
  const std::vector<eng::RecordingOverlay::Batch>& DrawFrame() {
    overlay_.Begin(1024, 768);
    Text().Flush();
    Bitmaps().DrawAll(overlay_);
    overlay_.End();
    return overlay_.GetBatches();
  }

  // Sets "r_xres" and "r_yres" where they exist, keeping the values they had the first time.
  void SetScreenSize(int width, int height) {
    BLCVarManager* vars = BLCVarManager::Peek();
    BLCVar* x = vars != nullptr ? vars->Find("r_xres") : nullptr;
    BLCVar* y = vars != nullptr ? vars->Find("r_yres") : nullptr;
    if (x == nullptr || y == nullptr) return;
    if (!savedScreen_) {
      savedWidth_ = x->GetInt();
      savedHeight_ = y->GetInt();
      savedScreen_ = true;
    }
    x->SetInt(width);
    y->SetInt(height);
  }

  VVFileManager files_;
  eng::RecordingOverlay overlay_;
  bool savedScreen_ = false;
  int savedWidth_ = 0;
  int savedHeight_ = 0;
};

// The quads of the batches as (x, y, width, height) of their first and last vertex.
struct QuadBox {
  float x, y, width, height;
  eng::Color color;
};

inline std::vector<QuadBox> Quads(const eng::RecordingOverlay::Batch& batch) {
  std::vector<QuadBox> quads;
  for (std::size_t i = 0; i + 5 < batch.vertices.size(); i += 6) {
    const eng::OverlayVertex& topLeft = batch.vertices[i];
    const eng::OverlayVertex& bottomRight = batch.vertices[i + 5];
    quads.push_back(QuadBox{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y, topLeft.color});
  }
  return quads;
}

inline std::vector<QuadBox> AllQuads(const std::vector<eng::RecordingOverlay::Batch>& batches) {
  std::vector<QuadBox> quads;
  for (const auto& batch : batches) {
    const std::vector<QuadBox> more = Quads(batch);
    quads.insert(quads.end(), more.begin(), more.end());
  }
  return quads;
}

}  // namespace texttest
