// A scene for light tests: scene lighting, a batcher and the light context, the lighting
// detail variable, a camera looking along +x from the origin.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "baselib/cvar.h"
#include "game/objects/actor.h"
#include "game/scene/light.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_context.h"
#include "game/scene/scene_lighting.h"

namespace lighttest {

// The application defines this variable; the tests stand in for it.
inline BLCVar& LightingDetail() {
  static BLCVar* detail = [] {
    BLCVar* found = BLCVarManager::GetInstance()->Find("start_lightingdetail");
    return found != nullptr ? found : new BLCVar("start_lightingdetail", 0, BLCVF_SAVE);
  }();
  return *detail;
}

class LightScene : public ::testing::Test {
 protected:
  void SetUp() override {
    std::srand(1234);
    context.lighting = &lighting;
    context.batcher = &batcher;
    context.findActor = [this](int32_t id) -> Actor* { return id == owner.GetId() ? &owner : nullptr; };
    SetLightContext(&context);
    LightingDetail().SetInt(3);
    SetClock(12, 0, 0);
  }
  void TearDown() override { SetLightContext(nullptr); }

  void SetClock(int h, int m, int s) {
    context.hour = h;
    context.minute = m;
    context.second = s;
    lighting.SetTimeOfDay(h, m, s);
  }

  ESceneLighting lighting;
  LightBatcher batcher;
  LightContext context;
  Actor owner{AK_OBJECT, 17};
};

}  // namespace lighttest
