// The scene camera: look-at point, local moves, the limits from the console variables, the
// change mark, and the savegame record driving the engine camera.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "actors_test_support.h"
#include "engine/camera.h"
#include "game/scene/camera_registry.h"
#include "game/scene/scene_cvars.h"
#include "tests/game/lights/light_test_support.h"

namespace {

// Checks the positions, angles and limits that an ESceneCamera reports against values worked out
// by hand. The plain tests build a camera on the stack, SceneCameraLimits takes the one made by a
// scene, and SceneCameraRecord sends cameras through archive bytes and back. The engine camera
// pointer is static, shared by all scene cameras, and the console variables outlive a test as
// well. Whatever a test sets there has to be put back before the next one runs.
void ExpectNear(const eng::Vec4& a, const eng::Vec3& b, float tolerance = 1e-2f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SceneCamera, NewCameraLooksAlongItsFirstColumnAtTheLookAtDistance) {
  ESceneCamera camera("probe");
  EXPECT_EQ(camera.GetLookAtDistance(), 2500.0f);
  // The camera stands at the origin unturned, so the point is 0 + (1, 0, 0) * 2500, and exact
  // comparison works because nothing is rounded.
  const eng::Vec4 look = camera.GetLookAtPoint();
  EXPECT_EQ(look.x, 2500.0f);
  EXPECT_EQ(look.y, 0.0f);
  EXPECT_EQ(look.z, 0.0f);
  EXPECT_EQ(look.w, 1.0f);

  camera.SetPosition(100.0f, 200.0f, 1800.0f);
  // Yaw 90 turns the view to +y and pitch 50 tips it down. The point's height is 1800 - 2500 *
  // sin(50), about -115, which is why the check below can ask for a negative z.
  camera.SetOrientation(90.0f, 50.0f, 0.0f);
  const eng::Vec3 forward = camera.GetRotationMatrix().Column(0);
  ExpectNear(camera.GetLookAtPoint(), eng::Vec3{100.0f, 200.0f, 1800.0f} + forward * 2500.0f);
  // Looking down: the point lies below the camera.
  EXPECT_LT(camera.GetLookAtPoint().z, 0.0f);
  EXPECT_EQ(camera.GetOrigin().x, 100.0f);
  EXPECT_EQ(camera.GetPosition().w, 1.0f);
}

TEST(SceneCamera, SetLookAtPointGivesThePointBackWithoutTurning) {
  ESceneCamera camera("probe");
  camera.SetOrientation(37.0f, 52.0f, 0.0f);
  const eng::Vec3 orientation = camera.GetOrientation();
  const eng::Vec3 target{1234.0f, -567.0f, 89.0f};
  // The camera itself is moved: it is set back from the target against its view direction by the
  // look-at distance. With pitch 52 it ends about 2500 * sin(52) = 1970 above the target's height
  // of 89.
  camera.SetLookAtPoint(target);
  ExpectNear(camera.GetLookAtPoint(), target);
  EXPECT_EQ(camera.GetOrientation(), orientation);
  EXPECT_GT(camera.GetPositionRef().z, target.z);
}

TEST(SceneCamera, MoveLocalTurnsTheOffsetByTheYawOnly) {
  struct Case {
    float yaw, pitch;
    eng::Vec3 offset;
    eng::Vec3 moved;
  };
  // Each row gives yaw, pitch, local offset and expected world move. In the first, 100 forward at
  // yaw 90 becomes 100 along +y. If the pitch of 50 took part, the camera would also sink by about
  // 77.
  const Case cases[] = {
      {90.0f, 50.0f, {100.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}},
      {90.0f, 0.0f, {0.0f, 100.0f, 0.0f}, {-100.0f, 0.0f, 0.0f}},
      {180.0f, 47.0f, {100.0f, 0.0f, 25.0f}, {-100.0f, 0.0f, 25.0f}},
      {0.0f, 55.0f, {0.0f, 0.0f, -40.0f}, {0.0f, 0.0f, -40.0f}},
  };
  for (const Case& c : cases) {
    ESceneCamera camera("probe");
    camera.SetPosition(10.0f, 20.0f, 30.0f);
    camera.SetOrientation(c.yaw, c.pitch, 0.0f);
    camera.MoveLocal(c.offset);
    ExpectNear(camera.GetPosition(), eng::Vec3{10.0f, 20.0f, 30.0f} + c.moved, 1e-3f);
    // The height changes only through the offset's z, whatever the pitch.
    EXPECT_FLOAT_EQ(camera.GetPositionRef().z, 30.0f + c.offset.z) << c.yaw;
  }
}

TEST(SceneCamera, RotateAndRotationMatrixGoThroughTheAngles) {
  ESceneCamera camera("probe");
  camera.SetOrientation(10.0f, 20.0f, 0.0f);
  // The turn is added to the stored angles: 10 + 5 and 20 + 30. Reaching 50 also shows that the
  // starting pitch of 20 was kept as it was set.
  camera.Rotate(5.0f, 30.0f, 0.0f);
  EXPECT_FLOAT_EQ(camera.GetOrientation().x, 15.0f);
  EXPECT_FLOAT_EQ(camera.GetOrientation().y, 50.0f);
  // The matrix is turned back into yaw and pitch, so the angles return only to within rounding,
  // hence the tolerance.
  camera.SetRotationMatrix(eng::EulerToMatrix(eng::Vec3{-120.0f, 45.0f, 0.0f}));
  EXPECT_NEAR(camera.GetOrientation().x, -120.0f, 1e-3f);
  EXPECT_NEAR(camera.GetOrientation().y, 45.0f, 1e-3f);
}

TEST(SceneCamera, ConsumeChangedIsTrueOnce) {
  ESceneCamera camera("probe");
  // A new camera starts out marked as changed, so its first reader picks up the initial view.
  // Reading the mark clears it.
  EXPECT_TRUE(camera.ConsumeChanged());
  EXPECT_FALSE(camera.ConsumeChanged());
}

TEST(SceneCamera, AnActiveCameraDrivesTheEngineCamera) {
  eng::Camera engine;
  ESceneCamera::SetEngineCamera(&engine);
  ESceneCamera camera("probe");
  camera.SetPosition(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(engine.GetPosition(), eng::Vec3{});  // inactive: the engine camera stays
  // Activation alone hands over the position set earlier; no further setter call is needed.
  camera.SetActive(true);
  EXPECT_EQ(engine.GetPosition(), (eng::Vec3{1.0f, 2.0f, 3.0f}));
  camera.SetOrientation(90.0f, 0.0f, 0.0f);
  EXPECT_NEAR(engine.GetDirection().y, 1.0f, 1e-6f);
  camera.MoveLocal(100.0f, 0.0f, 0.0f);
  // The camera now faces +y, so 100 forward takes y from 2 to 102.
  EXPECT_NEAR(engine.GetPosition().y, 102.0f, 1e-3f);
  // The pointer refers to a local of this test and must be cleared before that local goes away.
  ESceneCamera::SetEngineCamera(nullptr);
}

// The limits come from the console variables; heights follow a live change, pitches do not.
class SceneCameraLimits : public actorstest::SceneOverGround {
 protected:
  // The first checks of the limits test expect exactly these four values, so a change left
  // standing here would reach the scene of a later test.
  void TearDown() override {
    zq_mincamz.SetInt(1800);
    zq_maxcamz.SetInt(3400);
    zq_mincampitch.SetFloat(47.0f);
    zq_maxcampitch.SetFloat(55.0f);
    SceneOverGround::TearDown();
  }
};

TEST_F(SceneCameraLimits, HeightsFollowTheVariablesAtOncePitchesOnlyInTheNextScene) {
  ESceneCamera* camera = scene_->mCamera;
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetMinHeight(), 1800.0f);
  EXPECT_EQ(camera->GetMaxHeight(), 3400.0f);
  EXPECT_EQ(camera->GetMinPitch(), 47.0f);
  EXPECT_EQ(camera->GetMaxPitch(), 55.0f);

  zq_maxcamz.SetInt(5000);
  zq_mincamz.SetInt(1500);
  zq_maxcampitch.SetFloat(60.0f);
  EXPECT_EQ(camera->GetMaxHeight(), 5000.0f);
  EXPECT_EQ(camera->GetMinHeight(), 1500.0f);
  EXPECT_EQ(camera->GetMaxPitch(), 55.0f);

  // The next scene's camera takes the new pitch.
  scene_.reset();
  scene_ = std::make_unique<EScene>(false);
  EXPECT_EQ(scene_->mCamera->GetMaxPitch(), 60.0f);
  // This height was set before the new scene existed, so a camera reads the height variables when
  // it is made, besides following later changes.
  EXPECT_EQ(scene_->mCamera->GetMaxHeight(), 5000.0f);
}

TEST_F(SceneCameraLimits, WithoutASceneAHeightChangeTouchesNoCamera) {
  ESceneCamera* old = scene_->mCamera;
  scene_.reset();
  zq_maxcamz.SetInt(4000);
  EXPECT_EQ(old->GetMaxHeight(), 3400.0f);
}

class SceneCameraRecord : public ::testing::Test {
 protected:
  // A failed ASSERT leaves the test body early. Clearing the pointer here still happens then, so
  // it does not carry a dead local camera into the next test.
  void TearDown() override { ESceneCamera::SetEngineCamera(nullptr); }
  lighttest::ArchiveFiles files_;
};

TEST_F(SceneCameraRecord, RoundTripRestoresTheViewAndMovesTheActiveEngineCamera) {
  ESceneCamera saved("saved");
  saved.SetPosition(500.0f, -250.0f, 2200.0f);
  saved.SetOrientation(30.0f, 50.0f, 0.0f);
  saved.SetMaxHeight(4100.0f);
  const auto bytes = files_.Write("camera.bin", [&](BLArchive& out) { EXPECT_TRUE(saved.SerializeTo(out)); });

  eng::Camera engine;
  ESceneCamera::SetEngineCamera(&engine);
  ESceneCamera loaded("loaded");
  loaded.SetActive(true);
  // The record's flag (saved inactive) replaces the camera's.
  auto in = files_.Open("camera.bin", bytes);
  ASSERT_TRUE(loaded.SerializeFrom(*in));
  EXPECT_EQ(loaded.GetPositionRef(), saved.GetPositionRef());
  EXPECT_EQ(loaded.GetOrientation(), saved.GetOrientation());
  EXPECT_EQ(loaded.GetMaxHeight(), 4100.0f);
  EXPECT_STREQ(loaded.GetName().GetText(), "saved");

  // Saved while active, read into an active camera: the engine camera moves at once.
  saved.SetActive(true);
  const auto activeBytes = files_.Write("active.bin", [&](BLArchive& out) { EXPECT_TRUE(saved.SerializeTo(out)); });
  // Activating the saved camera has just moved the engine camera to the very position expected
  // below. Without this reset the check would pass even if the load moved nothing.
  engine.Set(eng::Mat3::Identity(), eng::Vec3{});
  ESceneCamera again("again");
  again.SetActive(true);
  auto activeIn = files_.Open("active.bin", activeBytes);
  ASSERT_TRUE(again.SerializeFrom(*activeIn));
  EXPECT_EQ(engine.GetPosition(), (eng::Vec3{500.0f, -250.0f, 2200.0f}));
  EXPECT_NEAR(engine.GetDirection().x, saved.GetRotationMatrix().Column(0).x, 1e-6f);
}

TEST_F(SceneCameraRecord, AFloatThatIsNotFiniteFailsTheLoadAndChangesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    eng::Vec3 position;
    float maxHeight;
  };
  // The second case fails only after a good position has been read. A load that assigned fields as
  // it went would leave (1, 2, 3) in the camera, which the position check below would catch.
  for (const Case& c : {Case{"position", {nan, 0.0f, 0.0f}, 3400.0f}, Case{"limit", {1.0f, 2.0f, 3.0f}, inf}}) {
    // The record is written by hand, field by field, so a change to the record's layout has to be
    // made here too. Otherwise the load could fail for a reason other than the bad float.
    const auto bytes = files_.Write("bad.bin", [&](BLArchive& out) {
      out.WriteString("bad");
      out.WriteBool(false);
      out.WriteFloat(0.0f);
      out.WriteVec3(c.position);
      out.WriteVec3(eng::Vec3{0.0f, 50.0f, 0.0f});
      for (float v : {2500.0f, 1800.0f, c.maxHeight, 47.0f, 55.0f}) out.WriteFloat(v);
    });
    ESceneCamera camera("kept");
    camera.SetPosition(7.0f, 8.0f, 9.0f);
    auto in = files_.Open("bad.bin", bytes);
    EXPECT_FALSE(camera.SerializeFrom(*in)) << c.what;
    EXPECT_TRUE(in->HasFailed()) << c.what;
    EXPECT_EQ(camera.GetPositionRef(), (eng::Vec3{7.0f, 8.0f, 9.0f}));
    EXPECT_STREQ(camera.GetName().GetText(), "kept");
  }
}

TEST_F(SceneCameraRecord, ACutRecordFailsTheLoad) {
  ESceneCamera saved("saved");
  const auto bytes = files_.Write("camera.bin", [&](BLArchive& out) { saved.SerializeTo(out); });
  // The full length cannot be among the cuts, since a whole record loads.
  for (size_t cut : lighttest::CutLengths(files_.HeaderSize(), bytes.size())) {
    ESceneCamera camera("kept");
    auto in = files_.Open("cut.bin", lighttest::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(camera.SerializeFrom(*in)) << cut;
    // The name comes first in the record, so it is the field most likely to give away a load that
    // stored values before reaching the cut.
    EXPECT_STREQ(camera.GetName().GetText(), "kept");
  }
}

}  // namespace
