// Approach points of game objects: the base point from the collision outline or the touching
// distance, the stand-off table by action type, vehicle type and equipment, the fire-fighting
// choices by side, the injured person's sides, the bridge a laid object spans, the drop to the
// ground, and the prototype's reference points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/actors/bridge_install_point.h"
#include "game/objects/prototype.h"
#include "tests/game/objects/objservices_support.h"

namespace {

using objservices::Fixture;
using objservices::Unit;

class Approach : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ground_.height = 7.0f;
    target_ = Add(AK_OBJECT, {0.0f, 0.0f, 200.0f}, 300.0f);
  }
  // A unit of the kind at (x, 0, 0) with 2D radius 50.
  Unit* Comer(uint32_t kind, float x = 1000.0f) { return Add(kind, {x, 0.0f, 0.0f}, 50.0f); }
  eng::Vec4 Ask(const Unit* other, int type, eng::Vec4* direction = nullptr) {
    eng::Vec4 out;
    const eng::Vec4 answer = target_->GetApproachPoint(out, other, type, direction);
    EXPECT_EQ(answer.x, out.x);
    EXPECT_EQ(answer.y, out.y);
    return out;
  }
  Unit* target_ = nullptr;
};

TEST_F(Approach, WithoutAComerTheCentreStaysUnlowered) {
  const eng::Vec4 point = Ask(nullptr, 8);
  EXPECT_EQ(point.x, 0.0f);
  EXPECT_EQ(point.z, 200.0f);
  EXPECT_EQ(point.w, 1.0f);
}

TEST_F(Approach, WithoutShapesThePointTouchesTheComerAndDropsToTheGround) {
  Unit* comer = Comer(AK_PERSON);
  eng::Vec4 direction;
  const eng::Vec4 point = Ask(comer, 0, &direction);
  EXPECT_FLOAT_EQ(point.x, 350.0f);  // R + the comer's 2D radius, towards it
  EXPECT_FLOAT_EQ(point.y, 0.0f);
  EXPECT_FLOAT_EQ(point.z, 7.0f);
  EXPECT_FLOAT_EQ(direction.x, -1.0f);
  EXPECT_FLOAT_EQ(direction.z, 0.0f);
}

TEST_F(Approach, WithShapesTheOutlinePointNearestToTheOutsidePoint) {
  routeFinder_.hasShapes = true;
  routeFinder_.shapeOffset = {100.0f, 0.0f, 0.0f};
  const eng::Vec4 point = Ask(Comer(AK_PERSON), 0);
  // A = C − 1.1 × R × D = (330, 0), minus the offset.
  EXPECT_FLOAT_EQ(routeFinder_.askedAt.x, 330.0f);
  EXPECT_FLOAT_EQ(routeFinder_.askedAt.z, 200.0f);
  EXPECT_FLOAT_EQ(point.x, 230.0f);
}

TEST_F(Approach, StandOffTable) {
  struct Case {
    const char* what;
    uint32_t kind;
    int vehicleType;
    uint32_t equipment;
    int type;
    float x;  // expected, from the base point at 350
  } cases[] = {
      {"turntable ladder, type 8", AK_VEHICLE, 6, 0, 8, 1000.0f},
      {"turntable ladder, type 9", AK_VEHICLE, 6, 0, 9, 5350.0f},
      {"tanker, type 9", AK_VEHICLE, 8, 0, 9, 1000.0f},
      {"fireboat, type 10", AK_VEHICLE, 10, 0, 10, 2350.0f},
      {"foam tender, type 11", AK_VEHICLE, 11, 0, 11, 750.0f},
      {"other vehicle, type 8", AK_VEHICLE, 3, 0, 8, 350.0f},
      {"extinguisher, type 8", AK_PERSON, 0, 1, 8, 490.0f},
      {"hose, type 8", AK_PERSON, 0, 256, 8, 750.0f},
      {"empty hands, type 8", AK_PERSON, 0, 0, 8, 350.0f},
      {"type 15", AK_PERSON, 0, 0, 15, 550.0f},
      {"type 20 on a sound object", AK_PERSON, 0, 0, 20, 375.0f},
      {"type 41", AK_PERSON, 0, 0, 41, 850.0f},
      {"type 12: the centre", AK_PERSON, 0, 0, 12, 0.0f},
      {"type 38: the centre", AK_PERSON, 0, 0, 38, 0.0f},
      {"unknown type", AK_PERSON, 0, 1, 99, 350.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* comer = Comer(c.kind, 3000.0f);
    comer->vehicleType = c.vehicleType;
    comer->equipment = c.equipment;
    const eng::Vec4 point = Ask(comer, c.type);
    EXPECT_FLOAT_EQ(point.x, c.x);
    EXPECT_FLOAT_EQ(point.z, 7.0f);
  }
}

TEST_F(Approach, InjuredPersonOffersTheNearerSide) {
  Unit* patient = Add(AK_PERSON, {0.0f, 0.0f, 0.0f}, 40.0f);
  patient->injury = 2;
  eng::Vec4 out;
  for (float y : {500.0f, -500.0f}) {
    SCOPED_TRACE(y);
    Unit* medic = Add(AK_PERSON, {1000.0f, y, 0.0f}, 50.0f);
    patient->GetApproachPoint(out, medic, 20, nullptr);
    // The base point plus (10, ±37) on the comer's side.
    const eng::Vec3 d = eng::Vec3{-1000.0f, -y, 0.0f}.Normalized();
    EXPECT_NEAR(out.x, -90.0f * d.x + 10.0f, 1e-3f);
    EXPECT_NEAR(out.y, -90.0f * d.y + (y > 0.0f ? 37.0f : -37.0f), 1e-3f);
  }
}

TEST_F(Approach, FireFightingChoosesTheSideOfTheComer) {
  Unit* house = Add(AK_HOUSE, {0.0f, 0.0f, 0.0f}, 400.0f);
  EFireObject* near = AddFire(*house, true);
  EFireObject* far = AddFire(*house, true);
  near->mPosition = {200.0f, 0.0f, 300.0f, 1.0f};
  far->mPosition = {-200.0f, 0.0f, 300.0f, 1.0f};
  near->UpdateGridBox();
  far->UpdateGridBox();
  near->mBurning = true;
  far->mBurning = true;
  Unit* outside = Add(AK_PERSON, {2000.0f, 0.0f, 0.0f}, 50.0f);
  Unit* inside = Add(AK_PERSON, {2000.0f, 0.0f, 0.0f}, 50.0f);
  inside->house = house;
  eng::Vec4 out;
  // Only indoor fires: the outside comer gets the base point on the ground.
  house->GetApproachPoint(out, outside, 28, nullptr);
  EXPECT_FLOAT_EQ(out.x, 450.0f);
  EXPECT_FLOAT_EQ(out.z, 7.0f);
  // Inside: the nearest extinguishing position, as it is.
  eng::Vec4 expected;
  near->GetExtinguishPosition(expected, inside, 28, nullptr);
  house->GetApproachPoint(out, inside, 28, nullptr);
  EXPECT_FLOAT_EQ(out.x, expected.x);
  EXPECT_FLOAT_EQ(out.z, expected.z);
  // Type 29 takes fires that do not burn too, type 28 not.
  near->mBurning = false;
  house->GetApproachPoint(out, inside, 28, nullptr);
  far->GetExtinguishPosition(expected, inside, 28, nullptr);
  EXPECT_FLOAT_EQ(out.x, expected.x);
  house->GetApproachPoint(out, inside, 29, nullptr);
  near->GetExtinguishPosition(expected, inside, 29, nullptr);
  EXPECT_FLOAT_EQ(out.x, expected.x);
  // Type 30 asks for persons only.
  Unit* vehicle = Add(AK_VEHICLE, {2000.0f, 0.0f, 0.0f}, 50.0f);
  house->GetApproachPoint(out, vehicle, 30, nullptr);
  EXPECT_FLOAT_EQ(out.x, 450.0f);
  house->GetApproachPoint(out, outside, 30, nullptr);
  far->GetExtinguishPosition(expected, outside, 28, nullptr);
  EXPECT_FLOAT_EQ(out.x, expected.x);
  // Type 34 steps back towards the centre from the indoor fire.
  outside->equipment = 1;
  house->GetApproachPoint(out, outside, 34, nullptr);
  EXPECT_NEAR(out.x, expected.x + 140.0f, 1e-3f);
  EXPECT_FLOAT_EQ(out.z, 7.0f);
}

// A bridge point whose approach points tell the type they were asked for in x.
class Bridge : public BridgeInstallPoint {
 public:
  eng::Vec4 GetApproachPoint(eng::Vec4& out, const Actor* other, int type, eng::Vec4* direction) const override {
    (void)other;
    out = {type == 35 ? x35 : static_cast<float>(type) * 100.0f, 0.0f, 0.0f, 1.0f};
    if (direction != nullptr) *direction = {0.0f, 1.0f, 0.0f, 0.0f};
    return out;
  }
  float x35 = 3500.0f;
};

TEST_F(Approach, LaidBridgeAnswersByTheAreaUnderIt) {
  Bridge bridge;
  bridge.mAreaIdA = 3;
  bridge.mAreaIdB = 4;
  target_->mApproachTarget = &bridge;
  Unit* comer = Comer(AK_VEHICLE, 0.0f);
  const int i = SceneGrid::CellIndex(0.0f);
  // Under neither bank both ends are asked and the nearer taken (end B on a tie).
  struct Case {
    uint8_t area;
    float x35;
    float x;
  } cases[] = {{3, 3500.0f, 3500.0f}, {4, 3500.0f, 3200.0f}, {9, 3500.0f, 3200.0f}, {9, 3000.0f, 3000.0f},
               {9, 3200.0f, 3200.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.area));
    scene_->mGrid.SetArea(i, i, c.area);
    bridge.x35 = c.x35;
    eng::Vec4 direction;
    const eng::Vec4 point = Ask(comer, 31, &direction);
    EXPECT_FLOAT_EQ(point.x, c.x);
    EXPECT_FLOAT_EQ(direction.y, 1.0f);
  }
  EXPECT_FLOAT_EQ(Ask(comer, 23).x, 2300.0f);
  target_->mApproachTarget = nullptr;
  EXPECT_FLOAT_EQ(Ask(comer, 31).x, 0.0f);  // comer at the centre: no direction, base at C
}

TEST_F(Approach, PrototypePointsAndAnchor) {
  Prototype prototype(Prototype::PT_OBJECT, "mod:Prototypes/Objects/crane.zqp");
  prototype.mReferencePoints.push_back({4, {100.0f, 0.0f, 50.0f}});
  Unit crane(AK_OBJECT, &prototype);
  crane.mPosition = {1000.0f, 2000.0f, 0.0f};
  crane.mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  const eng::Vec4 point = crane.GetPrototypePoint(4);
  EXPECT_NEAR(point.x, 1000.0f, 1e-3f);
  EXPECT_NEAR(point.y, 2100.0f, 1e-3f);
  EXPECT_NEAR(point.z, 50.0f, 1e-3f);
  const eng::Vec4 unknown = crane.GetPrototypePoint(5);
  EXPECT_EQ(unknown.x, 0.0f);
  EXPECT_EQ(unknown.y, 0.0f);
  EXPECT_EQ(unknown.z, 0.0f);
  EXPECT_EQ(unknown.w, 1.0f);
  const eng::Vec4 anchor = crane.GetAnchorOffset();
  EXPECT_EQ(anchor.x, 35.0f);
  EXPECT_EQ(anchor.w, 1.0f);
}

}  // namespace
