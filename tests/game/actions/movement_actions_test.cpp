// The quaternion helpers and the engine's angle convention they meet, the point glide, the
// map-path assignment, the turn in place and the turn of another object.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "net/netarchive.h"
#include "engine/math.h"
#include "game/actions/point_actions.h"
#include "game/actions/quaternion.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "game/actions/find_path.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actors/path.h"
#include "game/scene/polygon.h"
#include "tests/game/actions/movement_test_support.h"

namespace {

using movementtest::Mover;
using movementtest::MovementFixture;
using movementtest::Yaw;
using movementtest::YawError;

// eng::RotationZ and its siblings are fed radians, while the cases are written in degrees and the
// results of Yaw are compared in degrees, so each degree figure is multiplied by this on its way
// into a rotation.
constexpr float kDeg = eng::kDegToRad;

// Compares matrices instead of quaternions because q and -q stand for the same rotation: a
// conversion may return either sign and still be right. The message names the element, 0 to 8,
// that differs.
void ExpectSameRotation(const eng::Mat3& a, const eng::Mat3& b, float tolerance = 1e-5f) {
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(a.m[k], b.m[k], tolerance) << "element " << k;
}

float Length(const eng::Vec4& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

// --- Quaternions and the angle convention -------------------------------------------------------

TEST(Quaternion, RotationsSurviveTheRoundTripWhicheverBranchTheyTake) {
  // The cases are picked by matrix trace. Identity has trace 3 and a quarter turn has 1, but each
  // half turn has -1, which makes w zero, so the vector part cannot be found by dividing by w. The
  // half turns about x, y and z each have a different largest diagonal element, so each axis gets
  // its turn.
  struct Case {
    const char* name;
    eng::Mat3 rotation;
  } cases[] = {{"identity", eng::Mat3::Identity()},
               {"quarter turn left", eng::RotationZ(90.0f * kDeg)},
               {"half turn", eng::RotationZ(180.0f * kDeg)},   // trace -1: the diagonal branch
               {"three quarters", eng::RotationZ(270.0f * kDeg)},
               {"half turn about x", eng::RotationX(180.0f * kDeg)},
               {"half turn about y", eng::RotationY(180.0f * kDeg)},
               {"tilted and turned", eng::EulerToMatrix({-135.0f, 30.0f, 170.0f})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Vec4 q;
    QuaternionFromMatrix(q, c.rotation);
    // The unit length is checked before the way back, so a scaling error shows up here and not
    // only as a distorted matrix.
    EXPECT_NEAR(Length(q), 1.0f, 1e-6f);
    eng::Mat3 back;
    QuaternionToMatrix(q, back);
    ExpectSameRotation(back, c.rotation);
    // The copying variant has to agree with the plain one in sign as well, so components are
    // compared directly here. The x and w components stand for the whole.
    eng::Vec4 copy;
    QuaternionFromMatrixCopy(copy, c.rotation);
    EXPECT_FLOAT_EQ(copy.x, q.x);
    EXPECT_FLOAT_EQ(copy.w, q.w);
  }
}

// The share t scales the angle and not the components: a quarter of the way to 90° is 22.5°.
TEST(Quaternion, SlerpTurnsByTheShareOfTheAngleTheShortWay) {
  eng::Vec4 start, quarter, quarterRight;
  QuaternionFromMatrix(start, eng::Mat3::Identity());
  QuaternionFromMatrix(quarter, eng::RotationZ(90.0f * kDeg));
  QuaternionFromMatrix(quarterRight, eng::RotationZ(-90.0f * kDeg));
  // t is not clamped to 1: with t = 1.25 the turn runs past its target to 1.25 * 90 = 112.5°. A
  // clamp added to the slerp would break that case.
  struct Case {
    const eng::Vec4* to;
    float t;
    float yaw;
  } cases[] = {{&quarter, 0.0f, 0.0f},        {&quarter, 0.25f, 22.5f},      {&quarter, 0.5f, 45.0f},
               {&quarter, 1.0f, 90.0f},       {&quarterRight, 0.5f, -45.0f}, {&quarter, 1.25f, 112.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << ", expected yaw " << c.yaw);
    eng::Vec4 q;
    QuaternionSlerp(q, start, *c.to, c.t);
    eng::Mat3 m;
    QuaternionToMatrix(q, m);
    EXPECT_NEAR(Yaw(m), c.yaw, 1e-3f);
  }
  // The same turn with the far sign of the target quaternion still goes the short way.
  eng::Vec4 negated{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
  // The 90° quaternion has z and w near 0.707, so its negation has a dot product of about -0.707
  // with the identity. Without a sign flip the blend would go the long way, 270° in the other
  // direction, and halfway would not be at 45°.
  eng::Vec4 half;
  QuaternionSlerp(half, start, negated, 0.5f);
  eng::Mat3 m;
  QuaternionToMatrix(half, m);
  EXPECT_NEAR(Yaw(m), 45.0f, 1e-3f);
  // Nearly equal quaternions blend linearly (no division by a vanishing sine).
  eng::Vec4 same;
  // Start and target are the same here, so the angle between them is 0 and its sine too. The
  // result must be the input for whatever t is given.
  QuaternionSlerp(same, quarter, quarter, 0.3f);
  EXPECT_NEAR(same.z, quarter.z, 1e-6f);
  EXPECT_NEAR(same.w, quarter.w, 1e-6f);
}

// A zero quaternion has length 0, and dividing by it would give NaN, so it has to come back as it
// was. The second value has length 5, which turns 3 and 4 into 0.6 and 0.8.
TEST(Quaternion, NormalizeKeepsTheZeroQuaternion) {
  eng::Vec4 zero{0.0f, 0.0f, 0.0f, 0.0f};
  QuaternionNormalize(zero);
  EXPECT_EQ(zero.w, 0.0f);
  eng::Vec4 q{0.0f, 0.0f, 3.0f, 4.0f};
  QuaternionNormalize(q);
  EXPECT_FLOAT_EQ(q.z, 0.6f);
  EXPECT_FLOAT_EQ(q.w, 0.8f);
}

// The result is the signed turn that leads from a to b, wrapped into -180 up to but not including
// 180. So 350 to 10 gives 20, -170 to 170 gives 340 - 360 = -20, and an exact half turn comes out
// as -180. Inputs beyond a full circle are wrapped too: 90 - 720 = -630, plus 720, is 90.
TEST(EngineAngles, AngleDifferenceTakesTheShortWayRound) {
  struct Case {
    float a, b, difference;
  } cases[] = {{0, 90, 90},      {90, 0, -90},   {350, 10, 20},  {10, 350, -20},
               {0, 180, -180},   {-170, 170, -20}, {720, 90, 90}, {45, 45, 0}};
  for (const Case& c : cases) EXPECT_NEAR(eng::AngleDifference(c.a, c.b), c.difference, 1e-4f) << c.a << " " << c.b;
}

// --- The point glide ------------------------------------------------------------------------

class MoveToPointTest : public MovementFixture {};

TEST_F(MoveToPointTest, ATimedGlideEndsOneTickAfterItsDurationAtFullBlendAndEndSpeed) {
  session_.tickLength = 0.25f;  // exact in binary: the tick that reaches the duration is known
  Mover* unit = AddMover(AK_OBJECT);
  unit->mSpeed = 2.0f;
  // The last two arguments are the end speed and the duration. With a duration above 0 the time
  // ends the glide and the distance does not: the target lies at x = 100, yet the unit stops at
  // 24.
  EActionMoveToPoint* glide =
      unit->PushAction<EActionMoveToPoint>(APM_APPEND, eng::Vec4{100, 0, 0, 1}, eng::RotationZ(90.0f * kDeg), 6.0f, 1.0f);
  ASSERT_NE(glide, nullptr);
  // Speeds 3, 4, 5, 6 while the time runs (t = elapsed / duration after adding the tick), then
  // the closing tick at t = 1: the owner moves by each speed.
  const float expectedX[] = {3, 7, 12, 18, 24};
  // The heading follows the same t as the speed: 0.25 * 90 = 22.5° in the first tick. It is
  // complete in the fourth tick, where t reaches 1, but the action still reports running there and
  // finishes one tick later.
  const float expectedYaw[] = {22.5f, 45, 67.5f, 90, 90};
  for (int tick = 0; tick < 5; ++tick) {
    SCOPED_TRACE(tick);
    const EActionResult result = unit->GetActionList().Update();
    EXPECT_NEAR(unit->mPosition.x, expectedX[tick], 1e-4f);
    EXPECT_LT(YawError(Yaw(unit->mRotation), expectedYaw[tick]), 1e-3f);
    // Only the fifth tick finishes, because the end is noticed on entry to a tick, when the
    // elapsed time has already reached the duration.
    EXPECT_EQ(result, tick < 4 ? AR_RUNNING : AR_FINISHED);
  }
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
  // The end speed has to stay with the unit after the action is gone, so that whatever moves it
  // next starts from 6 and not from the 2 it began with.
  EXPECT_FLOAT_EQ(unit->GetSpeed(), 6.0f);
  EXPECT_FLOAT_EQ(unit->mCurrentSpeed, 6.0f);
}

TEST_F(MoveToPointTest, ADistanceGlideEndsInTheTickAfterPassingItsTarget) {
  Mover* unit = AddMover(AK_OBJECT);
  unit->mSpeed = 10.0f;
  // A duration of 0 selects the other form, in which the distance travelled ends the glide. Start
  // and end speed are both 10, so each step is the same length and the arithmetic stays simple.
  ASSERT_NE(unit->PushAction<EActionMoveToPoint>(APM_APPEND, eng::Vec4{25, 0, 0, 1}, eng::Mat3::Identity(), 10.0f, 0.0f),
            nullptr);
  // Travelled before each step: 0, 10, 20, 30; the fourth passes 25 and still moves.
  std::vector<EActionResult> results;
  for (int tick = 0; tick < 4; ++tick) results.push_back(unit->GetActionList().Update());
  EXPECT_EQ(results, (std::vector<EActionResult>{AR_RUNNING, AR_RUNNING, AR_RUNNING, AR_FINISHED}));
  // Four steps of 10 make 40, so the unit overshoots the target at 25: it is not set back onto the
  // point.
  EXPECT_FLOAT_EQ(unit->mPosition.x, 40.0f);
}

// The total distance is 0 here, so a share computed as travelled / total would be 0 / 0. The
// action has to finish in its first tick with the target orientation and the end speed applied and
// the position untouched.
TEST_F(MoveToPointTest, AGlideOntoItsOwnStartEndsAtOnceFacingTheTarget) {
  Mover* unit = AddMover(AK_OBJECT, {50, 60, 70});
  unit->mSpeed = 3.0f;
  ASSERT_NE(unit->PushAction<EActionMoveToPoint>(APM_APPEND, eng::Vec4{50, 60, 70, 1}, eng::RotationZ(-90.0f * kDeg),
                                                 8.0f, 0.0f),
            nullptr);
  EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
  EXPECT_FLOAT_EQ(unit->mPosition.x, 50.0f);
  EXPECT_FLOAT_EQ(unit->mPosition.y, 60.0f);
  EXPECT_FLOAT_EQ(unit->mPosition.z, 70.0f);
  EXPECT_LT(YawError(Yaw(unit->mRotation), -90.0f), 1e-3f);
  EXPECT_FLOAT_EQ(unit->GetSpeed(), 8.0f);
  // One NaN in the matrix would spread to everything computed from it, so all nine elements are
  // checked in addition to the yaw.
  for (float v : unit->mRotation.m) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(MoveToPointTest, AnObjectThatIsNotGroundBoundTakesTheGlidesHeight) {
  Mover* unit = AddMover(AK_OBJECT);
  // With this placement the height comes from the glide and not from the ground. The target is
  // straight up, so the first step of 5 must appear both in the height offset and in the z
  // coordinate.
  unit->mPlacement = EGenericObject::kPlaceNone;
  unit->mSpeed = 5.0f;
  ASSERT_NE(unit->PushAction<EActionMoveToPoint>(APM_APPEND, eng::Vec4{0, 0, 100, 1}, eng::Mat3::Identity(), 5.0f, 0.0f),
            nullptr);
  unit->GetActionList().Update();
  EXPECT_FLOAT_EQ(unit->mHeightOffset, 5.0f);
  EXPECT_FLOAT_EQ(unit->mPosition.z, 5.0f);
}

TEST_F(MoveToPointTest, TheRecordCarriesAGlideAcrossASaveAndRefusesGarbage) {
  session_.tickLength = 0.25f;
  Mover* unit = AddMover(AK_OBJECT);
  unit->mSpeed = 2.0f;
  EActionMoveToPoint* glide =
      unit->PushAction<EActionMoveToPoint>(APM_APPEND, eng::Vec4{100, 0, 0, 1}, eng::RotationZ(90.0f * kDeg), 6.0f, 1.0f);
  ASSERT_NE(glide, nullptr);
  // Two ticks of 0.25 s put the glide exactly halfway, so the saved elapsed time of 0.5 differs
  // from both a fresh and a finished action.
  unit->GetActionList().Update();
  unit->GetActionList().Update();
  BLNetArchive out;
  ASSERT_TRUE(glide->SerializeTo(out));
  EActionMoveToPoint loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_EQ(loaded.GetOwner(), unit);
  EXPECT_FLOAT_EQ(loaded.GetElapsed(), 0.5f);
  EXPECT_FLOAT_EQ(loaded.GetDuration(), 1.0f);
  EXPECT_FLOAT_EQ(loaded.GetEndSpeed(), 6.0f);
  EXPECT_FLOAT_EQ(loaded.GetTotalDistance(), 100.0f);
  // For a turn about the vertical axis x and y of the quaternion are 0, so z is enough to tell
  // that the orientation was stored.
  EXPECT_FLOAT_EQ(loaded.GetTargetOrientation().z, glide->GetTargetOrientation().z);
  // The loaded glide goes on where the saved one was: two more running ticks, then the end.
  EActionInfo info;
  EXPECT_FLOAT_EQ(loaded.GetInfo(info).GetFloat(1), 6.0f);

  // A record whose elapsed time is not a number is refused and changes nothing.
  BLNetArchive bad;
  // The qualified call writes just the base class part. The fields of the glide follow by hand and
  // must keep the order in which SerializeFrom reads them, so a change to the record layout has to
  // be repeated here.
  glide->EAction::SerializeTo(bad);
  bad.WriteVec3({0, 0, 0});
  bad.WriteVec4({0, 0, 0, 1});
  bad.WriteVec3({1, 0, 0});
  bad.WriteVec4({0, 0, 0, 1});
  for (float v : {1.0f, 2.0f, 1.0f}) bad.WriteFloat(v);
  bad.WriteVec3({1, 0, 0});
  bad.WriteBool(false);
  bad.WriteFloat(1.0f);
  // The elapsed time comes last and is the only value that is not finite, so everything before it
  // has been read by the time the record is refused.
  bad.WriteFloat(std::nanf(""));
  EActionMoveToPoint refused;
  BLNetArchive badIn(bad.GetStream());
  EXPECT_FALSE(refused.SerializeFrom(badIn));
  // The duration is still the default 0: values read before the bad one must not reach the action.
  EXPECT_EQ(refused.GetDuration(), 0.0f);
}

// --- Map-path assignment --------------------------------------------------------------------

class UsePathTest : public MovementFixture {
 protected:
  // A named map path with two points on its lanes, followed without collision checks.
  EPath* AddPath(const char16_t* name) {
    auto* path = new EPath();
    // Path names are char16_t strings while the action is given plain char names, so the lookup by
    // name has to bridge the two types as well as the letter case.
    path->SetName(BLWString(name));
    Polygon line;
    line.AddPoint(0.0f, 0.0f, 0.0f, false);
    line.AddPoint(1000.0f, 0.0f, 0.0f, false);
    path->SetPoints(line);
    path->mCollisionMode = EPath::kIgnore;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot be
    // used in a function that returns a pointer.
    EXPECT_NE(Add(path), nullptr);
    return path;
  }
};

TEST_F(UsePathTest, APathIsAssignedByNameOrDirectlyOrTakenAwayInTheFirstTick) {
  EPath* river = AddPath(u"river");
  EPath* old = AddPath(u"old");
  struct Case {
    const char* name;
    // A std::function lets lambdas with and without captures share one table. Each pushes a
    // different argument list: the name form takes speed before lane flag, the direct form lane
    // flag before speed.
    std::function<EActionUsePath*(Mover&)> push;
    EPath* expected;
    bool laneFlag;
    float speed;
  } cases[] = {
      {"by name", [](Mover& m) { return m.PushAction<EActionUsePath>(APM_APPEND, "river", 7.5f, false); }, river, false,
       7.5f},
      {"by name ignoring case", [](Mover& m) { return m.PushAction<EActionUsePath>(APM_APPEND, "RIVER", 2.0f, true); },
       river, true, 2.0f},
      {"directly, lane flag before speed",
       [river](Mover& m) { return m.PushAction<EActionUsePath>(APM_APPEND, river, false, 9.0f); }, river, false, 9.0f},
      {"an unknown name leaves the path alone",
       [](Mover& m) { return m.PushAction<EActionUsePath>(APM_APPEND, "nosuchpath", 7.5f, false); }, old, true, 5.0f},
      {"null takes the path away",
       [](Mover& m) { return m.PushAction<EActionUsePath>(APM_APPEND, static_cast<const char*>(nullptr), 1.0f, true); },
       nullptr, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mover* unit = AddMover(AK_VEHICLE);
    // Every unit starts on the old path with its own flag and speed. That separates the last two
    // cases: an unknown name must leave all of this in place, while a null name must clear the
    // path.
    unit->SetPath(old, true, 5.0f, false);
    ASSERT_NE(c.push(*unit), nullptr);
    EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
    EXPECT_TRUE(unit->GetActionList().IsEmpty());
    EXPECT_EQ(unit->mPath, c.expected);
    // Once the path is taken away its flag and speed mean nothing, so the values listed in the
    // null case are not compared.
    if (c.expected != nullptr) {
      EXPECT_EQ(unit->mPathMode, c.laneFlag);
      EXPECT_FLOAT_EQ(unit->mPathSpeed, c.speed);
    }
  }
}

TEST_F(UsePathTest, APathThatLeftTheSceneChangesNothingAndTheRecordKeepsTheArguments) {
  EPath* river = AddPath(u"river");
  Mover* unit = AddMover(AK_PERSON);
  EActionUsePath* use = unit->PushAction<EActionUsePath>(APM_APPEND, "river", 3.0f, false);
  ASSERT_NE(use, nullptr);
  EActionInfo info;
  use->GetInfo(info);
  // The name is resolved to an id when the action is pushed: the id is already there before any
  // tick has run.
  EXPECT_EQ(info.GetInt(1), river->GetId());
  EXPECT_EQ(info.GetInt(2), 0);
  EXPECT_EQ(info.GetInt(3), 0);
  BLNetArchive out;
  ASSERT_TRUE(use->SerializeTo(out));
  EActionUsePath loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_EQ(loaded.GetPathId(), river->GetId());
  EXPECT_FALSE(loaded.GetLaneFlag());
  EXPECT_FLOAT_EQ(loaded.GetSpeed(), 3.0f);
  EXPECT_FALSE(loaded.ClearsPath());
  // The path goes away between the push and the first tick, so the stored id no longer finds
  // anything. The action still finishes instead of failing, and the unit, which had no path, still
  // has none.
  scene_->RemoveActor(river);
  EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(unit->mPath, nullptr);
}

// --- Turning to a point or an object ----------------------------------------------------------

class TurnToTest : public MovementFixture {};

TEST_F(TurnToTest, TurningAtOnceFacesEachQuarterOfTheCompass) {
  struct Case {
    eng::Vec3 point;
    float yaw;
  } cases[] = {{{100, 0, 0}, 0.0f}, {{0, 100, 0}, 90.0f}, {{-100, 0, 0}, 180.0f}, {{0, -100, 0}, -90.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    Mover* unit = AddMover(AK_PERSON);
    // Starting at 30° makes every case a real turn. From a heading of 0 the first case would pass
    // even if nothing happened.
    unit->mRotation = eng::RotationZ(30.0f * kDeg);
    // The last argument is the time for a half turn. With 0 the whole turn is done in the first
    // tick.
    ASSERT_NE(unit->PushAction<EActionTurnTo>(APM_APPEND, c.point.x, c.point.y, c.point.z, 0.0f), nullptr);
    EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
    EXPECT_LT(YawError(Yaw(unit->mRotation), c.yaw), 1e-3f);
    // Nothing follows: the physics mode goes off again and the person stands idle.
    EXPECT_FALSE(unit->mPhysicsMode);
    EXPECT_TRUE(unit->Called("idle"));
  }
}

// A vehicle that turns on the spot may be moved to a free place nearby. If the router finds one,
// the unit takes both the new heading and that position; if not, it keeps both. Either way the
// action finishes and the closing calls are made.
TEST_F(TurnToTest, AVehicleTurningAtOnceNeedsAFreePlaceOrKeepsItsHeading) {
  for (bool free : {true, false}) {
    SCOPED_TRACE(free);
    router_.freeFound = free;
    router_.freePoint = {5, 6, 0};
    Mover* unit = AddMover(AK_VEHICLE);
    ASSERT_NE(unit->PushAction<EActionTurnTo>(APM_APPEND, 0.0f, 100.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
    // The router records what it was asked for: the search goes out to a radius of 10 with a
    // margin of 0.5, also when it finds nothing.
    EXPECT_FLOAT_EQ(router_.freeRadius, 10.0f);
    EXPECT_FLOAT_EQ(router_.freeMargin, 0.5f);
    EXPECT_LT(YawError(Yaw(unit->mRotation), free ? 90.0f : 0.0f), 1e-3f);
    EXPECT_FLOAT_EQ(unit->mPosition.x, free ? 5.0f : 0.0f);
    EXPECT_TRUE(unit->Called("endalign"));
    EXPECT_TRUE(unit->Called("settle"));
  }
}

TEST_F(TurnToTest, ATargetWithinReachEndsAtOnceWithoutTurning) {
  Mover* unit = AddMover(AK_PERSON, {10, 10, 0});
  unit->mRotation = eng::RotationZ(30.0f * kDeg);
  // The point is 0.005 away, too close to give a usable direction. The half-turn time of 2 is
  // deliberate: with 0 the action would end in the first tick anyway and the check would prove
  // nothing about the distance.
  ASSERT_NE(unit->PushAction<EActionTurnTo>(APM_APPEND, 10.005f, 10.0f, 0.0f, 2.0f), nullptr);
  EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
  EXPECT_LT(YawError(Yaw(unit->mRotation), 30.0f), 1e-3f);
}

TEST_F(TurnToTest, AnObjectTargetIsTakenOnceAndAVanishedOneFails) {
  Mover* unit = AddMover(AK_PERSON);
  Mover* target = AddMover(AK_OBJECT, {0, 100, 0});
  EActionTurnTo* turn = unit->PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(target), 0.0f);
  ASSERT_NE(turn, nullptr);
  EActionInfo info;
  turn->GetInfo(info);
  // The info shows the target's position at the time of the push. The turn itself reads the
  // position again when it starts, which is why the unit ends up facing 180° and not 90°.
  EXPECT_FLOAT_EQ(info.GetFloat(2), 100.0f);
  EXPECT_EQ(info.GetInt(4), target->GetId());
  target->mPosition = {-100, 0, 0};  // moved before the turn starts: the turn faces where it is then
  EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
  EXPECT_LT(YawError(Yaw(unit->mRotation), 180.0f), 1e-3f);

  Mover* gone = AddMover(AK_OBJECT, {0, 100, 0});
  ASSERT_NE(unit->PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(gone), 1.0f), nullptr);
  // The wait gives the list something to lose: without it the empty list below would not show that
  // the failure also drops the actions behind the turn.
  unit->PushAction<EActionWait>(APM_APPEND, 5.0f);
  scene_->RemoveActor(gone);
  EXPECT_EQ(unit->GetActionList().Update(), AR_FAILED);
  EXPECT_TRUE(unit->GetActionList().IsEmpty());  // a failure stops the whole list
}

// A timed quarter turn, plain and eased, with a tick of 0.25 s: the yaw after each tick.
struct TimedTurnCase {
  const char* name;
  int vehicleType;
  float tick;
  // One heading per tick. The length of the list also fixes the duration: the action must run
  // through every entry but the last and finish on that one.
  std::vector<float> yaws;
};

class TimedTurnTest : public MovementFixture, public testing::WithParamInterface<TimedTurnCase> {};

// The time given is for 180°, so 90° takes 2 * 90 / 180 = 1 s. The heading is set from the time
// elapsed before the tick is added, so the first tick still shows 0° and a second of 0.25 s ticks
// needs five updates.
TEST_P(TimedTurnTest, AQuarterTurnWithHalfTurnTimeTwoTakesOneSecond) {
  session_.tickLength = GetParam().tick;
  Mover* unit = AddMover(AK_VEHICLE);
  unit->vehicleType = GetParam().vehicleType;
  EActionTurnTo* turn = unit->PushAction<EActionTurnTo>(APM_APPEND, 0.0f, 100.0f, 0.0f, 2.0f);
  ASSERT_NE(turn, nullptr);
  const std::vector<float>& yaws = GetParam().yaws;
  for (size_t tick = 0; tick < yaws.size(); ++tick) {
    SCOPED_TRACE(tick);
    const EActionResult result = unit->GetActionList().Update();
    EXPECT_LT(YawError(Yaw(unit->mRotation), yaws[tick]), 1e-3f);
    EXPECT_EQ(result, tick + 1 < yaws.size() ? AR_RUNNING : AR_FINISHED);
    // The turn time is worked out in the first update, once the angle is known. It is read here
    // and not after the loop, because the finished action has left the list by then and the
    // pointer can no longer be relied on.
    if (tick == 0) {
      EXPECT_NEAR(turn->GetTurnTime(), 1.0f, 1e-5f);
    }
  }
  EXPECT_FALSE(unit->mMoveStepped);
  EXPECT_TRUE(unit->Called("settle"));
}

// Each case's name becomes the suffix of its test name, so it must be unique and made of letters
// and digits. In the uneven case the fifth update starts with 1.2 s elapsed, which is limited to
// the full second and gives 90°.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TimedTurnTest,
    testing::Values(TimedTurnCase{"Plain", 0, 0.25f, {0.0f, 22.5f, 45.0f, 67.5f, 90.0f}},
                    // 2t² then 1 − (2 − 2t)²/2: 0, 0.125, 0.5, 0.875, 1 of the angle.
                    TimedTurnCase{"Helicopter", 16, 0.25f, {0.0f, 11.25f, 45.0f, 78.75f, 90.0f}},
                    // A second that is no whole number of ticks: the last step still reaches the
                    // target heading instead of stopping at 81°.
                    TimedTurnCase{"UnevenTicks", 0, 0.3f, {0.0f, 27.0f, 54.0f, 81.0f, 90.0f}}),
    [](const testing::TestParamInfo<TimedTurnCase>& param) { return std::string(param.param.name); });

TEST_F(TurnToTest, AStaticObstacleEndsTheTurnAtTheLastFreeHeading) {
  session_.tickLength = 0.25f;
  Mover* unit = AddMover(AK_PERSON);
  router_.collision = [](const EGenericObject*, const eng::Vec3&, const eng::Mat3& rotation, int) {
    return Yaw(rotation) > 50.0f;  // static: blocks whatever the flags
  };
  ASSERT_NE(unit->PushAction<EActionTurnTo>(APM_APPEND, 0.0f, 100.0f, 0.0f, 2.0f), nullptr);
  // The headings tried are 0, 22.5, 45 and 67.5°. The fourth is past 50° and blocked even with
  // moving units ignored, so waiting would not help: the turn ends there and keeps 45°.
  EXPECT_EQ(RunUntilIdle(*unit, 20), 4);
  EXPECT_LT(YawError(Yaw(unit->mRotation), 45.0f), 1e-3f);
}

TEST_F(TurnToTest, AMovingUnitInTheWayOnlyHoldsTheTurnUp) {
  session_.tickLength = 0.25f;
  Mover* unit = AddMover(AK_PERSON);
  bool unitInTheWay = true;
  // The flag is captured by reference, so clearing it further down opens the way for the same
  // running turn.
  router_.collision = [&unitInTheWay](const EGenericObject*, const eng::Vec3&, const eng::Mat3& rotation, int flags) {
    // Only moving units block, and only beyond 30°: flag 0x2 ignores them.
    return unitInTheWay && (flags & 0x2) == 0 && Yaw(rotation) > 30.0f;
  };
  EActionTurnTo* turn = unit->PushAction<EActionTurnTo>(APM_APPEND, 0.0f, 100.0f, 0.0f, 2.0f);
  ASSERT_NE(turn, nullptr);
  // The first two ticks reach 0 and 22.5°. The next would be 45°, which is blocked, and the
  // remaining eight ticks try it again without giving up.
  for (int tick = 0; tick < 10; ++tick) EXPECT_EQ(unit->GetActionList().Update(), AR_RUNNING);
  EXPECT_LT(YawError(Yaw(unit->mRotation), 22.5f), 1e-3f);
  EXPECT_FLOAT_EQ(turn->GetElapsed(), 0.5f);  // held: the time does not run on
  unitInTheWay = false;
  // With the elapsed time held at 0.5 s, the turn goes on at 45, 67.5 and 90°: three ticks. Had
  // the time run on, it would jump straight to the end.
  EXPECT_EQ(RunUntilIdle(*unit, 20), 3);
  EXPECT_LT(YawError(Yaw(unit->mRotation), 90.0f), 1e-3f);
}

// The action looks at what is queued behind it when it finishes. A move or a path search will need
// the physics mode at once, so it stays on and the idle animation is not started; for a wait or an
// empty list both happen.
TEST_F(TurnToTest, AFollowingMoveKeepsThePhysicsModeOn) {
  struct Case {
    const char* next;
    bool physicsAfter;
  } cases[] = {{"EActionMove", true}, {"EActionFindPath", true}, {"EActionWait", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next != nullptr ? c.next : "nothing");
    Mover* unit = AddMover(AK_PERSON);
    ASSERT_NE(unit->PushAction<EActionTurnTo>(APM_APPEND, 0.0f, 100.0f, 0.0f, 0.0f), nullptr);
    if (c.next != nullptr) {
      std::unique_ptr<EAction> next(CreateActionByName(c.next));
      ASSERT_NE(next, nullptr);
      next->SetOwner(unit);
      ASSERT_NE(unit->GetActionList().Insert(APM_APPEND, next.get()), nullptr);
      // The unique_ptr gives the action up only after the list has accepted it. If an assertion
      // returns earlier, the pointer still deletes it.
      next.release();
    }
    unit->GetActionList().Update();
    EXPECT_EQ(unit->mPhysicsMode, c.physicsAfter);
    EXPECT_EQ(unit->Called("idle"), !c.physicsAfter);
    unit->GetActionList().Clear();
  }
}

TEST_F(TurnToTest, TheRecordKeepsATurnInProgress) {
  session_.tickLength = 0.25f;
  Mover* unit = AddMover(AK_PERSON);
  EActionTurnTo* turn = unit->PushAction<EActionTurnTo>(APM_APPEND, 0.0f, 100.0f, 0.0f, 2.0f);
  ASSERT_NE(turn, nullptr);
  unit->GetActionList().Update();
  unit->GetActionList().Update();
  BLNetArchive out;
  ASSERT_TRUE(turn->SerializeTo(out));
  EActionTurnTo loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_FLOAT_EQ(loaded.GetElapsed(), 0.5f);
  EXPECT_NEAR(loaded.GetTurnTime(), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(loaded.GetTargetPoint().y, 100.0f);
  // Set up already: the loaded turn goes on from its stored orientations.
  unit->GetActionList().Clear();
  // The unit is turned back to 0° first. A loaded turn that took its start or its angle from the
  // owner again would begin afresh at 0°; one that uses its stored values continues at 45°.
  unit->mRotation = eng::Mat3::Identity();
  loaded.SetOwner(unit);
  EXPECT_EQ(loaded.Update(), AR_RUNNING);
  EXPECT_LT(YawError(Yaw(unit->mRotation), 45.0f), 1e-3f);
}

// --- Turning another object -----------------------------------------------------------------

class RotateTargetTest : public MovementFixture {};

// Unlike the turn in place, this action moves in its very first tick: 0.25 / 0.9 * 90 = 25°. After
// three ticks 0.15 s remain, worth 15°, and a full step would overshoot to 100°. The fourth tick
// uses up the time but still reports running, and the fifth finishes.
TEST_F(RotateTargetTest, TheTargetTurnsByTheTicksShareAndTheLastStepTakesTheRemainder) {
  session_.tickLength = 0.25f;
  Mover* crane = AddMover(AK_VEHICLE);
  Mover* load = AddMover(AK_OBJECT, {0, 0, 100});
  // angle2 is the heading: 0.25 / 0.9 of 90° per tick, then the 0.15 s left.
  ASSERT_NE(crane->PushAction<EActionRotateTarget>(APM_APPEND, static_cast<EGenericObject*>(load), 0.0f, 90.0f, 0.0f,
                                                    0.9f),
            nullptr);
  const float expected[] = {25.0f, 50.0f, 75.0f, 90.0f};
  for (float yaw : expected) {
    EXPECT_EQ(crane->GetActionList().Update(), AR_RUNNING);
    EXPECT_LT(YawError(Yaw(load->mRotation), yaw), 1e-3f) << yaw;
  }
  EXPECT_EQ(crane->GetActionList().Update(), AR_FINISHED);
  EXPECT_LT(YawError(Yaw(load->mRotation), 90.0f), 1e-3f);
  EXPECT_LT(YawError(Yaw(crane->mRotation), 0.0f), 1e-6f);  // the owner itself does not turn
}

TEST_F(RotateTargetTest, InitRefusalsAVanishedTargetAndALoadedZeroDuration) {
  Mover* crane = AddMover(AK_VEHICLE);
  Mover* load = AddMover(AK_OBJECT);
  // A refused Init makes PushAction return null. A missing target and a duration of 0 are both
  // turned away this way, so a zero duration can only come in through a stored record.
  EXPECT_EQ(crane->PushAction<EActionRotateTarget>(APM_APPEND, static_cast<EGenericObject*>(nullptr), 0.0f, 90.0f, 0.0f,
                                                    1.0f),
            nullptr);
  EXPECT_EQ(crane->PushAction<EActionRotateTarget>(APM_APPEND, static_cast<EGenericObject*>(load), 0.0f, 90.0f, 0.0f,
                                                    0.0f),
            nullptr);
  EActionRotateTarget bare;  // never initialised: ends at once
  EXPECT_EQ(bare.Update(), AR_FINISHED);

  EActionRotateTarget* rotate = crane->PushAction<EActionRotateTarget>(
      APM_APPEND, static_cast<EGenericObject*>(load), 0.0f, 90.0f, 0.0f, 1.0f);
  ASSERT_NE(rotate, nullptr);
  EActionInfo info;
  EXPECT_EQ(rotate->GetInfo(info).GetInt(1), load->GetId());

  // A stored record with a duration of 0 and time remaining finishes instead of dividing by 0.
  BLNetArchive record;
  rotate->EAction::SerializeTo(record);
  record.WriteInt32(load->GetId());
  // The order is duration, time remaining, then the three angles. The remaining 1 s keeps the
  // action from ending simply because its time is up, so the zero duration itself has to be
  // caught.
  for (float v : {0.0f, 1.0f, 0.0f, 90.0f, 0.0f}) record.WriteFloat(v);
  EActionRotateTarget loaded;
  BLNetArchive in(record.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_EQ(loaded.Update(), AR_FINISHED);
  // The target's matrix is checked because it is the one a division by 0 would spoil.
  for (float v : load->mRotation.m) EXPECT_TRUE(std::isfinite(v));

  // The rotation pushed above is still waiting in the crane's list. The target is looked up when
  // the action runs, so its removal shows as a failure and not as a quiet finish.
  scene_->RemoveActor(load);
  EXPECT_EQ(crane->GetActionList().Update(), AR_FAILED);
}

}  // namespace
