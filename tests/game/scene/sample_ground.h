// The sample map's ground for the scene's windowed tests: the generated height map and floor
// file of "maps/sample256" in the build tree's media, read by their native names (the test keeps
// an FSDeviceLocal alive) into a terrain host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/fsnative.h"
#include "game/scene/terrain_host.h"
#include "tests/render/render_test_support.h"

namespace scenetest {

// Use with ASSERT_NO_FATAL_FAILURE.
inline void LoadSampleGround(TerrainHost& host) {
  std::vector<uint16_t> heights;
  int width = 0, height = 0;
  std::string error;
  const std::string base = rendertest::BuildMedia() + "maps/sample256";
  ASSERT_TRUE(TerrainHost::ReadHeightMap(FSWideFromNative((base + ".heights").c_str()).c_str(), heights, width, height,
                                         error))
      << error;
  ASSERT_TRUE(host.SetMap(heights, width, height, FSWideFromNative((base + ".kft").c_str()).c_str()));
}

}  // namespace scenetest
