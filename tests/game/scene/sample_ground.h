// The sample map's ground for the scene's windowed tests: the generated height map and floor
// file of "maps/sample256" in the build tree's media, read by their native names (the test keeps
// an FSDeviceLocal alive) into a terrain host; and a window fixture that shows it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "engine/render/image.h"
#include "game/scene/terrain_host.h"
#include "physics/physics_manager.h"
#include "tests/render/render_test_support.h"
#include "tests/support/window_test.h"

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

// A window showing the sample map's ground: the renderer started, a physics world and a terrain
// host with the ground loaded. The frames are drawn as the application draws them.
class SampleGroundWindowTest : public testsupport::WindowTest {
 protected:
  // From SetUp, with ASSERT_NO_FATAL_FAILURE.
  void OpenGround(int width, int height) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    UseWindow(width, height);
    start_shadowdetail.SetInt(2);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    physics = std::make_unique<PhysicsManager>(nullptr);
    host = std::make_unique<TerrainHost>(&app.GetCallbacks().OnRenderHook, true, physics.get());
    ASSERT_NO_FATAL_FAILURE(LoadSampleGround(*host));
  }
  // From TearDown, after whatever stands on the ground is gone.
  void CloseGround() {
    host.reset();
    physics.reset();
    CloseWindow();
  }
  // A noon sun from the south-east and a blue sky, without the scene's clock.
  void LightGround() {
    const float position[4] = {0, 0, 0, 1};
    const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
    setup->GetTimeOfDay()->SetSunState(0.5f, position, direction, 0, 0, 0);
    setup->GetRendererNode()->SetSkyColor({120, 160, 215, 255});
  }
  // One frame: the visibility pass for the main view, the tiles, then the picture read back.
  eng::Image GroundFrame() {
    host->Update(&app.GetMainContext());
    host->FinishFrame();
    return Frame();
  }
  // A few frames at the present view (the tiles stream in), the last one read back.
  eng::Image GroundPicture(int frames = 3) {
    eng::Image image;
    for (int i = 0; i < frames; ++i) image = GroundFrame();
    return image;
  }

  FSDeviceLocal local;  // the sample map's files by their native names
  std::unique_ptr<PhysicsManager> physics;
  std::unique_ptr<TerrainHost> host;
};

}  // namespace scenetest
