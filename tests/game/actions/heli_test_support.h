// The world of the flight action tests: a helicopter whose type, speed and ground answer the
// test sets, a route finder whose helicopter and free-terrain search kinds the tests finish by
// hand, a mission that may lock input, and a fixture over the action tests' scene.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "tests/game/actions/actions_test_support.h"
#include "tests/support/router_scene.h"

namespace helitest {

// A helicopter (or another vehicle) whose type, speed and ground answer the test sets.
class Heli : public EGenericObject {
 public:
  Heli() : EGenericObject(AK_VEHICLE) {}
  int GetVehicleTypeId() const override { return type; }
  float GetSpeed() const override { return speed; }
  bool IsHelicopterOnGround() const override { return onGround; }
  void PlayRotorSound(bool landing) override { sounds.push_back(landing ? "landing" : "liftoff"); }
  void StartRotorDust(const eng::Vec3& offset) override { dust.push_back(offset); }
  int type = 16;
  float speed = 20.0f;
  bool onGround = false;
  std::vector<std::string> sounds;
  std::vector<eng::Vec3> dust;
};

struct Start {
  int32_t kind = 0;
  int32_t flags = 0;
};
inline std::vector<Start> gStarts;

// A search that computes until the test finishes it.
class HandSearch : public ERouterSearch {
 public:
  using ERouterSearch::ERouterSearch;
  void Compute(double) override {}
  int32_t GetResult(ERouterPath& out) override {
    if (mState == kSuccess || mState == kSuccessWithLimit) out.Assign(mPath);
    return mState;
  }
  void Finish(int32_t state, const eng::Vec3& end) {
    mState = state;
    mPath.Clear();
    mPath.SetType(ERouterPath::kPolyline);
    mPath.AddNode(mStartPosition, 0.0f, 1);
    mPath.AddNode({end.x, end.y, end.z, 1.0f}, 0.0f, 1);
  }
};

template <int32_t Kind>
std::unique_ptr<ERouterSearch> MakeEmpty() {
  return std::make_unique<HandSearch>(Kind);
}
template <int32_t Kind>
std::unique_ptr<ERouterSearch> StartHand(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                         int32_t flags, int32_t, int32_t) {
  gStarts.push_back({Kind, flags});
  return std::make_unique<HandSearch>(Kind, object, start, target, flags);
}

class LockMission : public actiontest::TestMission {
 public:
  bool IsInputLocked() const override { return locked; }
  bool locked = false;
};

inline RouterGeom Box(const eng::Vec3& size, const eng::Vec3& at) {
  RouterGeom g;
  g.geomClass = 1;
  g.dimensions = size;
  g.position = at;
  return g;
}

class FlyTo : public actiontest::ActionFixture {
 protected:
  void SetUp() override {
    ActionFixture::SetUp();
    gStarts.clear();
    for (int32_t kind : {ERouterSearch::kLocal, ERouterSearch::kHeli}) {
      const ERouteFinder::SearchKind* existing = ERouteFinder::FindSearchKind(kind);
      saved_[kind] = existing != nullptr ? *existing : ERouteFinder::SearchKind{};
    }
    ERouteFinder::SetSearchKind(ERouterSearch::kLocal,
                                {&MakeEmpty<ERouterSearch::kLocal>, &StartHand<ERouterSearch::kLocal>});
    ERouteFinder::SetSearchKind(ERouterSearch::kHeli,
                                {&MakeEmpty<ERouterSearch::kHeli>, &StartHand<ERouterSearch::kHeli>});
    finder_ = std::make_unique<ERouteFinder>();
    SetSceneRouteFinder(finder_.get());
    session_.mission = &mission_lock_;
  }
  void TearDown() override {
    ActionFixture::TearDown();
    SetSceneRouteFinder(nullptr);
    finder_.reset();
    for (int32_t kind : {ERouterSearch::kLocal, ERouterSearch::kHeli}) ERouteFinder::SetSearchKind(kind, saved_[kind]);
  }

  // A helicopter 100 x 40 x 40 (2D radius 20) at the point, known to the router world.
  Heli* AddHeli(eng::Vec3 at = {0.0f, 0.0f, 0.0f}, int type = 16) {
    const int32_t id = nextId_++;
    routertest::SceneActor& actor = world_.Add(id, AK_VEHICLE, at);
    actor.physics.collision = true;
    actor.physics.geoms = {Box({100, 40, 40}, {0, 0, 20})};
    actor.vehicle.helicopter = true;
    auto* heli = new Heli();
    heli->mID = id;
    heli->type = type;
    heli->mPosition = at;
    heli->mHeightOffset = at.z;
    heli->mPlayerUnit = true;
    heli->SetBox({-50, -20, 0}, {50, 20, 40});
    EXPECT_NE(Add(heli), nullptr);
    heli->mBoundsRadius2D = 20.0f;
    return heli;
  }
  // A plain obstacle box of the size at the point, entered in the route finder.
  void AddObstacle(const eng::Vec3& at, const eng::Vec3& size) {
    const int32_t id = nextId_++;
    routertest::SceneActor& actor = world_.Add(id, AK_OBJECT, at);
    actor.physics.collision = true;
    actor.physics.geoms = {Box(size, {0, 0, size.z / 2})};
    auto* object = new EGenericObject(AK_OBJECT);
    object->mID = id;
    object->mPosition = at;
    EXPECT_NE(Add(object), nullptr);
  }
  HandSearch* SearchOf(const EGenericObject* unit) const { return dynamic_cast<HandSearch*>(finder_->FindSearch(unit)); }
  void Finish(const EGenericObject* unit, int32_t state, eng::Vec3 end) {
    HandSearch* search = SearchOf(unit);
    ASSERT_NE(search, nullptr);
    if (search != nullptr) search->Finish(state, end);
  }

  LockMission mission_lock_;
  routertest::RouterScene world_;
  std::unique_ptr<ERouteFinder> finder_;
  std::map<int32_t, ERouteFinder::SearchKind> saved_;
  int32_t nextId_ = 100;
};

}  // namespace helitest
