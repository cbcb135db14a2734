// Small stand-ins the freeplay tests share: a session host whose application clock the test sets,
// an achievement pop-up host that writes down what it was asked to show, and the route finder's
// picture of a scene built in code.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"
#include "game/session/achievements.h"
#include "game/session/session_host.h"

namespace fptest {

class SteppedHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 100.0;
};

class RecordingPopup final : public AchievementPopupHost {
 public:
  void ShowAchievement(int32_t index) override { shown.push_back(index); }
  std::vector<int32_t> shown;
};

// The route finder's picture of the running scene while it exists: every object of the scene
// collides as a box of 100 units standing on its position.
class BoxRouterWorld final : public RouterWorld {
 public:
  BoxRouterWorld() { SetRouterWorld(this); }
  ~BoxRouterWorld() override { SetRouterWorld(nullptr); }
  BoxRouterWorld(const BoxRouterWorld&) = delete;
  BoxRouterWorld& operator=(const BoxRouterWorld&) = delete;
  uint32_t GetActorKind(int32_t id) const override {
    const EGenericObject* object = Find(id);
    return object != nullptr ? object->GetKind() : 0u;
  }
  bool GetPose(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const override {
    const EGenericObject* object = Find(id);
    if (object == nullptr) return false;
    position = object->mPosition;
    rotation = eng::Mat3::Identity();
    return true;
  }
  RouterPhysicsFacts GetPhysicsFacts(int32_t id) const override {
    RouterPhysicsFacts facts;
    facts.collision = Find(id) != nullptr;
    RouterGeom box;
    box.geomClass = 1;
    box.dimensions = {100.0f, 100.0f, 100.0f};
    box.position = {0.0f, 0.0f, 50.0f};
    facts.geoms.push_back(box);
    return facts;
  }

 private:
  static EGenericObject* Find(int32_t id) {
    return EScene::Get() != nullptr ? EScene::Get()->FindGenericObject(id) : nullptr;
  }
};

}  // namespace fptest
