// Shared pieces of the decal tests: TGA bytes, a recording fake of the decal's services (ground
// heights by position, rays and floor-tile marks recorded), and a fixture with a temporary
// folder on the local device, a recording console and the fake installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/actors/decal.h"
#include "game/actors/tga_image_cache.h"
#include "tests/support/record_files.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace decaltest {

// An 18-byte TGA header.
inline std::string TgaHeader(int type, int width, int height, int bits, int descriptor = 0, int idLength = 0,
                             int mapType = 0) {
  std::string h(18, '\0');
  h[0] = static_cast<char>(idLength);
  h[1] = static_cast<char>(mapType);
  h[2] = static_cast<char>(type);
  h[12] = static_cast<char>(width & 0xFF);
  h[13] = static_cast<char>(width >> 8);
  h[14] = static_cast<char>(height & 0xFF);
  h[15] = static_cast<char>(height >> 8);
  h[16] = static_cast<char>(bits);
  h[17] = static_cast<char>(descriptor);
  return h;
}

// A 32-bit top-down picture of one colour (bytes blue, green, red, alpha).
inline std::string SolidTga(int width, int height, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  std::string bytes = TgaHeader(2, width, height, 32, 0x28);
  for (int i = 0; i < width * height; ++i) bytes += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(a)};
  return bytes;
}

// Ground by position (nullopt: the ray hits nothing); rays and tile marks recorded.
class FakeServices : public DecalServices {
 public:
  struct Ray {
    eng::Vec3 from, to;
  };
  bool TraceGround(const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& hit) override {
    rays.push_back({from, to});
    const std::optional<float> z = ground ? ground(from.x, from.y) : std::nullopt;
    if (!z) return false;
    hit = {from.x, from.y, *z};
    return true;
  }
  void MarkFloorTiles(const eng::Vec3& boxMin, const eng::Vec3& boxMax) override { marks.push_back({boxMin, boxMax}); }

  std::function<std::optional<float>(float, float)> ground;
  std::vector<Ray> rays;
  std::vector<std::pair<eng::Vec3, eng::Vec3>> marks;
};

class DecalFixture : public ::testing::Test, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-decal");
    SetRecordFolder(dir_);
    ASSERT_FALSE(dir_.empty());
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    TgaImageCache::Obtain()->Clear();
    SetDecalServices(&services_);
  }
  void TearDown() override {
    SetDecalServices(nullptr);
    TgaImageCache::Obtain()->Clear();
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }

  std::filesystem::path dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  FakeServices services_;
};

}  // namespace decaltest
