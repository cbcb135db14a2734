// The bundled texture list over the build tree's media: every skin is painted with the
// players' names and written below a temporary save folder; the fire engine's texture is
// decoded and compared with its plain skin; each texture is saved as a PNG beside the test.
#include <gtest/gtest.h>
#include <squish.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "engine/render/dxt_blocks.h"
#include "engine/render/image.h"
#include "game/actors/user_vehicle_textures.h"
#include "tests/support/installed_data.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

class BundledTexturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.Start("zun-usertextures", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    mod_ = new FSDeviceMod();
    old_ = BLGetConsole();
    BLSetConsole(&console_);
    save_ = fs::path(FSNativeFromWide(fs_savepath.GetWString().GetText()));
  }
  void TearDown() override {
    BLSetConsole(old_);
    delete mod_;
    data_.Stop();
  }

  testsupport::InstalledData data_;
  FSDeviceMod* mod_ = nullptr;
  testsupport::RecordingConsole console_;
  BLConsole* old_ = nullptr;
  fs::path save_;
};

TEST_F(BundledTexturesTest, PaintsEveryBundledSkinAndSavesOneAsPng) {
  ASSERT_FALSE(save_.empty());
  UserVehicleTextures painter;
  painter.SetName(UserVehicleTextures::kFireDept, u"Feuerwehr Kalen");
  painter.SetName(UserVehicleTextures::kPolice, u"Polizei Pelan");
  painter.SetName(UserVehicleTextures::kAmbulance, u"Rettung Nord");
  painter.SetName(UserVehicleTextures::kTec, u"THW Ortsverband");
  painter.Generate();
  for (const std::string& line : console_.Lines()) EXPECT_NE(line[0], '?') << line;
  EXPECT_EQ(UserVehicleTextures::GetFontName(), BLWString(u"mod:Fonts/DejaVuSans-Bold.ttf"));

  // Each skin decoded as a PNG beside the test, for a look.
  for (const char* name : {"firetruck", "police", "ambulance", "tec"}) {
    const fs::path dds = save_ / "Textures" / "Vehicles" / (std::string(name) + ".dds");
    ASSERT_TRUE(fs::is_regular_file(dds)) << dds;
    const std::string data = testsupport::ReadBytes(dds);
    ASSERT_EQ(data.size(), 128u + 256u * 128u / 2u) << name;
    eng::Image picture(256, 128);
    eng::DecompressDxtImage(picture.GetPixels(), 256, 128, data.data() + 128, squish::kDxt1);
    EXPECT_TRUE(picture.SavePng(std::string(ZUN_TEST_OUTPUT) + "/usertextures_" + name + ".png")) << name;
  }

  // The painted fire engine against its plain skin: the name shows in the middle band.
  const std::string bytes = testsupport::ReadBytes(save_ / "Textures" / "Vehicles" / "firetruck.dds");
  ASSERT_EQ(bytes.size(), 128u + 256u * 128u / 2u);
  eng::Image painted(256, 128);
  eng::DecompressDxtImage(painted.GetPixels(), 256, 128, bytes.data() + 128, squish::kDxt1);
  UserVehicleTextures plain;
  ASSERT_TRUE(plain.LoadBitmap(u"base:Textures/Vehicles/firetruck.bmp"));
  int changed = 0;
  for (int y = 40; y < 80; ++y)
    for (int x = 16; x < 240; ++x) {
      const eng::Color p = painted.GetPixel(x, y);
      const uint8_t* q = &plain.GetImage()[(static_cast<size_t>(y) * 256 + x) * 4];
      changed += std::abs(p.r - q[0]) + std::abs(p.g - q[1]) + std::abs(p.b - q[2]) > 120;
    }
  EXPECT_GT(changed, 300);
  // The keyed corner decodes transparent.
  EXPECT_EQ(painted.GetPixel(2, 2).a, 0);

  painter.RemoveGenerated();
  for (const char* name : {"firetruck", "police", "ambulance", "tec"})
    EXPECT_FALSE(fs::exists(save_ / "Textures" / "Vehicles" / (std::string(name) + ".dds"))) << name;
}

}  // namespace
