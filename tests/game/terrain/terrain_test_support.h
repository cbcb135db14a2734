// Shared pieces of the terrain tests: floor texture files and TGA pictures written byte by byte,
// and a file-system fixture whose streamers name files by their native path.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/scene/floor_texture.h"
#include "tests/baselib/vfs_test_support.h"

namespace terraintest {

// A height map of n x n samples over the whole terrain (-16384..16384, row 0 at the high-y
// edge): each sample is height(x, y) clamped to 0..65535.
inline std::vector<uint16_t> HeightsOver(int n, const std::function<float(float, float)>& height) {
  std::vector<uint16_t> heights(static_cast<size_t>(n) * static_cast<size_t>(n));
  const float last = static_cast<float>(n - 1);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const float x = static_cast<float>(c) / last * 32768.0f - 16384.0f;
      const float y = 16384.0f - static_cast<float>(r) / last * 32768.0f;
      heights[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)] =
          static_cast<uint16_t>(std::clamp(height(x, y), 0.0f, 65535.0f));
    }
  }
  return heights;
}

inline void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) s[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A floor texture file with records for the given tiles; every byte of a tile's record is
// (tile index + part) & 0xFF, part 0 for the base image, 1 diffuse, 2 normal.
inline std::string MakeKft(const std::vector<int>& tiles) {
  using namespace floortex;
  std::string bytes(static_cast<size_t>(kHeaderBytes), '\0');
  PutU32(bytes, 0, kFileBaseSize);
  for (int tile : tiles) {
    PutU32(bytes, static_cast<size_t>(4 + 4 * tile), static_cast<uint32_t>(bytes.size()));
    bytes.append(static_cast<size_t>(kBaseBytes), static_cast<char>(tile & 0xFF));
    bytes.append(static_cast<size_t>(kDiffuseBytes), static_cast<char>((tile + 1) & 0xFF));
    bytes.append(static_cast<size_t>(kNormalBytes), static_cast<char>((tile + 2) & 0xFF));
  }
  return bytes;
}

// The 18-byte TGA header.
inline std::string TgaHeader(int type, int width, int height, int bits, int idLength = 0, int mapType = 0,
                             int mapLength = 0, int mapBits = 0, bool topDown = false) {
  std::string h(18, '\0');
  h[0] = static_cast<char>(idLength);
  h[1] = static_cast<char>(mapType);
  h[2] = static_cast<char>(type);
  h[5] = static_cast<char>(mapLength & 0xFF);
  h[6] = static_cast<char>(mapLength >> 8);
  h[7] = static_cast<char>(mapBits);
  h[12] = static_cast<char>(width & 0xFF);
  h[13] = static_cast<char>(width >> 8);
  h[14] = static_cast<char>(height & 0xFF);
  h[15] = static_cast<char>(height >> 8);
  h[16] = static_cast<char>(bits);
  h[17] = static_cast<char>(topDown ? 0x28 : 0x08);
  return h;
}

// A 32-bit picture whose pixel at (column, row from the top) is (col & 0xFF, row & 0xFF,
// (col >> 8) | ((row >> 8) << 4), 200), stored bottom-up unless topDown.
inline std::string TgaPicture(int width, int height, bool topDown = false, int idLength = 0, int mapLength = 0) {
  std::string bytes = TgaHeader(2, width, height, 32, idLength, mapLength > 0 ? 1 : 0, mapLength, 24, topDown);
  bytes.append(static_cast<size_t>(idLength), 'I');
  bytes.append(static_cast<size_t>(mapLength) * 3, 'M');
  for (int stored = 0; stored < height; ++stored) {
    const int row = topDown ? stored : height - 1 - stored;
    for (int col = 0; col < width; ++col) {
      bytes.push_back(static_cast<char>(col & 0xFF));
      bytes.push_back(static_cast<char>(row & 0xFF));
      bytes.push_back(static_cast<char>((col >> 8) | ((row >> 8) << 4)));
      bytes.push_back(static_cast<char>(200));
    }
  }
  return bytes;
}

class TerrainFiles : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    vfstest::VfsFixture::SetUp();
    CreateDevices();
  }
  std::u16string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = root_ / name;
    vfstest::WriteBytes(path, bytes);
    return Path(name);
  }
  std::u16string Path(const std::string& name) const { return vfstest::U16((root_ / name).string()); }
  std::string Read(const std::string& name) const { return vfstest::ReadBytes(root_ / name); }
};

}  // namespace terraintest
