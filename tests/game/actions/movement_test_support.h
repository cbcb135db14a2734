// Shared pieces of the movement action tests: a unit whose person and vehicle answers the test
// sets and whose calls are counted, a route finder whose answers the test scripts, and a fixture
// with both over the action fixture's scene and clock.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "game/scene/scene_seams.h"
#include "tests/game/actions/actions_test_support.h"

namespace movementtest {

// A unit of a kind with scripted person and vehicle answers.
class Mover : public actiontest::Unit {
 public:
  explicit Mover(uint32_t kind) : Unit(kind) {}
  bool CanRun() const override { return canRun; }
  int32_t GetPartnerId() const override { return partnerId; }
  int GetVehicleTypeId() const override { return vehicleType; }
  void UpdateMoveAnim(bool walking) override { calls.push_back(walking ? "walk" : "run"); }
  void PlayIdleAnim() override { calls.push_back("idle"); }
  void EndGroundAlignment() override { calls.push_back("endalign"); }
  void SettleOnGround() override { calls.push_back("settle"); }
  void StartSiren() override { calls.push_back("siren"); }
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }

  bool canRun = false;
  int32_t partnerId = -1;
  int vehicleType = 0;
  std::vector<std::string> calls;
};

// Answers as the test sets; keeps which objects are registered.
class ScriptedRouteFinder : public SceneRouteFinder {
 public:
  void AddObject(EGenericObject* object) override { Set(object, true); }
  void RemoveObject(EGenericObject* object) override { Set(object, false); }
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)margin;
    return collision ? collision(object, position, rotation, flags) : false;
  }
  float GetSpeedFactor(const EGenericObject* object, const eng::Vec3& point) const override {
    (void)object;
    (void)point;
    return speedFactor;
  }
  bool HasBoxCollision(const eng::Vec3& halfExtents, const eng::Vec3& position, const eng::Mat3& rotation,
                       int32_t column, int32_t flags) const override {
    (void)rotation;
    (void)flags;
    boxHalfExtents = halfExtents;
    boxCentre = position;
    boxColumn = column;
    ++boxTests;
    return landingBlocked;
  }
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)object;
    (void)flags;
    freeRadius = radius;
    freeMargin = margin;
    if (!freeFound) return false;
    point = freePoint;
    return true;
  }
  bool IsRegistered(const EGenericObject* object) const {
    for (const EGenericObject* o : registered)
      if (o == object) return true;
    return false;
  }

  std::function<bool(const EGenericObject*, const eng::Vec3&, const eng::Mat3&, int)> collision;
  float speedFactor = 1.0f;
  bool landingBlocked = false;
  bool freeFound = true;
  eng::Vec3 freePoint;
  mutable eng::Vec3 boxHalfExtents, boxCentre;
  mutable int32_t boxColumn = -1;
  mutable int boxTests = 0;
  mutable float freeRadius = 0.0f, freeMargin = 0.0f;
  std::vector<const EGenericObject*> registered;

 private:
  void Set(const EGenericObject* object, bool on) {
    std::erase(registered, object);
    if (on) registered.push_back(object);
  }
};

// The heading of a rotation in degrees (the engine's yaw).
inline float Yaw(const eng::Mat3& rotation) { return eng::MatrixToEuler(rotation).x; }

// The difference of two headings in degrees, the short way (0 for equal ones).
inline float YawError(float a, float b) { return std::fabs(eng::AngleDifference(a, b)); }

class MovementFixture : public actiontest::ActionFixture {
 protected:
  void SetUp() override {
    ActionFixture::SetUp();
    SetSceneRouteFinder(&router_);
    session_.mission = nullptr;  // no mission hooks: the actions run as they would without one
  }
  void TearDown() override {
    ActionFixture::TearDown();  // the scene goes first; it still asks the route finder
    SetSceneRouteFinder(nullptr);
  }
  Mover* AddMover(uint32_t kind, eng::Vec3 position = {0.0f, 0.0f, 0.0f}) {
    auto* mover = new Mover(kind);
    mover->mPosition = position;
    EXPECT_NE(Add(mover), nullptr);
    return mover;
  }
  // Steps the unit's list until it is empty or the count runs out; the steps taken.
  static int RunUntilIdle(EGenericObject& unit, int limit) {
    int steps = 0;
    while (!unit.GetActionList().IsEmpty() && steps < limit) {
      unit.GetActionList().Update();
      ++steps;
    }
    return steps;
  }

  ScriptedRouteFinder router_;
};

}  // namespace movementtest
