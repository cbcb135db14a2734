// The scene camera moved by script, headless, with a fake clock, game session and mission: the
// easing of queued moves, the queue's order, pause, clearing and ownership, and the flights
// along curves through numbered camera points with their speeds, orientation and end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/utility.h"
#include "game/scene/camera_registry.h"
#include "game/missions/mission.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/support/recording_console.h"

namespace {

class Clock : public SceneApplication {
 public:
  float GetFrameTime() const override { return frameTime; }
  float frameTime = 0.1f;
};

// A session whose game camera lifts every placement by `lift` and sets the pitch to `pitch`.
class Mission;

class Session : public SceneGameSession {
 public:
  EMission* GetMission() const override;
  Mission* mission = nullptr;
  bool Exists() const override { return exists; }
  bool IsPaused() const override { return paused; }
  float GetGameSpeedFactor() const override { return speed; }
  void ComputeCameraPosition(const eng::Vec4& position, const eng::Vec4& angles, eng::Vec4& outPosition,
                             eng::Vec4& outAngles, float distance, bool clamp) const override {
    ++placements;
    lastDistance = distance;
    lastClamp = clamp;
    outPosition = {position.x, position.y, position.z + lift, 1.0f};
    outAngles = {angles.x, pitch, 0.0f, 1.0f};
  }
  bool exists = true;
  bool paused = false;
  float speed = 1.0f;
  float lift = 500.0f;
  float pitch = 50.0f;
  mutable int placements = 0;
  mutable float lastDistance = 0.0f;
  mutable bool lastClamp = true;
};

// The running mission, reached through the session while `exists` is set.
class Mission : public EMission {
 public:
  void OnCameraMoveFinished() override { ++finished; }
  void OnCameraUpdate(ESceneCamera* camera) override {
    ++flightFrames;
    if (shake != 0.0f) {
      const eng::Vec3 p = camera->GetPositionRef();
      camera->SetPosition(p.x, p.y, p.z + shake);
    }
  }
  bool LooksAlongCameraPath() override { return looksAlong; }
  bool exists = true;
  bool looksAlong = false;
  float shake = 0.0f;
  int finished = 0;
  int flightFrames = 0;
};

EMission* Session::GetMission() const { return mission != nullptr && mission->exists ? mission : nullptr; }

class CameraMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSceneApplication(&clock);
    session.mission = &mission;
    SetSceneGameSession(&session);
    scene = std::make_unique<EScene>(false);
    camera = scene->mCamera;
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(0.0f, 0.0f, 1000.0f);
    camera->SetOrientation(0.0f, 45.0f, 0.0f);
  }
  void TearDown() override {
    scene.reset();
    SetSceneGameSession(nullptr);
    SetSceneApplication(nullptr);
    BLSetConsole(nullptr);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->UpdateCameraMoves();
  }
  eng::Vec3 Position() const { return camera->GetPositionRef(); }
  eng::Vec3 Angles() const { return camera->GetOrientation(); }
  int Queued() const { return scene->mCameraMoves.GetCount(); }

  testsupport::RecordingConsole console;
  Clock clock;
  Session session;
  Mission mission;
  std::unique_ptr<EScene> scene;
  ESceneCamera* camera = nullptr;
};

// --- Easing -----------------------------------------------------------------------------------

struct EaseCase {
  const char* name;
  bool fromPoint;  // PlayCameraPoint, else AddCameraMove
  float duration;
  bool smoothStop, smoothStart;
  float endEase, startEase;
};

class CameraMoveEasing : public CameraMoves, public ::testing::WithParamInterface<EaseCase> {};

// The camera's x per frame over a move from x = 0 to x = 1000 in 100 frames: it speeds up over
// the start ease, runs at one speed between, and slows down over the end ease.
TEST_P(CameraMoveEasing, SpeedsUpAndSlowsDownOverTheEaseFractions) {
  const EaseCase& c = GetParam();
  session.exists = false;  // the given pose is the target
  camera->SetPosition(0.0f, 0.0f, 1000.0f);
  const eng::Vec4 to{1000.0f, 0.0f, 1000.0f, 1.0f}, angles{0.0f, 45.0f, 0.0f, 1.0f};
  if (c.fromPoint) {
    scene->AddCameraPoint("target", to, angles);
    scene->PlayCameraPoint("target", c.duration, c.smoothStop, c.smoothStart);
  } else {
    scene->AddCameraMove(to, angles, c.duration, c.smoothStop, c.smoothStart);
  }
  ASSERT_EQ(Queued(), 1);
  const CameraPoint* move = scene->mCameraMoves.GetHead()->mValue;
  EXPECT_FLOAT_EQ(move->mEndEase, c.endEase);
  EXPECT_FLOAT_EQ(move->mStartEase, c.startEase);

  constexpr int kFrames = 100;
  clock.frameTime = c.duration / kFrames;
  std::vector<float> x{0.0f};
  for (int i = 0; i < kFrames + 5 && Queued() > 0; ++i) {
    scene->UpdateCameraMoves();
    x.push_back(Position().x);
  }
  ASSERT_EQ(Queued(), 0) << "the move did not end";
  EXPECT_NEAR(x.back(), 1000.0f, 0.01f);
  ASSERT_GE(x.size(), static_cast<size_t>(kFrames));
  // Frame i covers t from (i - 1) / 100 to i / 100.
  const float a = c.startEase, b = c.endEase;
  std::vector<float> cruise;
  for (size_t i = 1; i < x.size(); ++i) {
    const float t0 = static_cast<float>(i - 1) / kFrames, t1 = static_cast<float>(i) / kFrames;
    const float v = x[i] - x[i - 1];
    EXPECT_GE(v, -1e-3f) << "frame " << i << " went backwards";
    if (t0 >= a + 1e-4f && t1 <= 1.0f - b - 1e-4f) cruise.push_back(v);
    if (i >= 2 && t0 >= 1.0f - b + 1e-4f) {
      EXPECT_LT(v, x[i - 1] - x[i - 2] + 1e-3f) << "frame " << i;
    }
    if (i >= 2 && t1 <= a - 1e-4f) {
      EXPECT_GT(v, x[i - 1] - x[i - 2] - 1e-3f) << "frame " << i;
    }
  }
  if (!cruise.empty()) {
    const auto [low, high] = std::minmax_element(cruise.begin(), cruise.end());
    EXPECT_NEAR(*low, *high, 0.05f) << "the middle of the move is not at one speed";
  }
  // Slowing down over the end ease: its last frame moves far less than the cruise.
  if (b > 0.0f) {
    EXPECT_LT(x[kFrames] - x[kFrames - 1], (x[kFrames / 2 + 1] - x[kFrames / 2]) * 0.2f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraMoveEasing,
    ::testing::Values(EaseCase{"Added2sStop", false, 2.0f, true, false, 0.4f, 0.0f},
                      EaseCase{"Played2sStop", true, 2.0f, true, false, 0.5f, 0.0f},
                      EaseCase{"Added1sStopCapped", false, 1.0f, true, false, 0.5f, 0.0f},
                      EaseCase{"Played1sStopCapped", true, 1.0f, true, false, 0.5f, 0.0f},
                      EaseCase{"Added4sStart", false, 4.0f, false, true, 0.0f, 0.2f},
                      EaseCase{"Played4sBoth", true, 4.0f, true, true, 0.25f, 0.25f},
                      EaseCase{"Added3sNone", false, 3.0f, false, false, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<EaseCase>& c) { return std::string(c.param.name); });

// The progress never jumps: at every phase border the camera moves on from where it was, also
// when both eases take half the move each (no linear phase) and when an ease is tiny.
TEST_F(CameraMoves, ProgressIsContinuousAtThePhaseBorders) {
  session.exists = false;
  struct Case {
    float duration;
    bool stop, start;
  };
  for (const Case& c : {Case{1.0f, true, true}, Case{1.6f, true, true}, Case{2.0f, true, false}, Case{2.0f, true, true},
                        Case{100.0f, true, true}, Case{0.5f, false, true}}) {
    SCOPED_TRACE("duration " + std::to_string(c.duration));
    camera->SetPosition(0.0f, 0.0f, 1000.0f);
    scene->AddCameraMove({1000.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f}, c.duration, c.stop, c.start);
    constexpr int kFrames = 1000;
    clock.frameTime = c.duration / kFrames;
    float last = 0.0f, largest = 0.0f;
    int frames = 0;
    while (Queued() > 0 && frames < kFrames + 5) {
      scene->UpdateCameraMoves();
      ++frames;
      const float x = Position().x;
      EXPECT_GE(x, last - 1e-3f) << "went back at frame " << frames;
      largest = std::max(largest, x - last);
      last = x;
    }
    EXPECT_EQ(Queued(), 0);
    EXPECT_NEAR(last, 1000.0f, 0.01f);
    // The fastest phase runs at a few times the mean speed (1 unit per frame); a jump at a
    // border would move hundreds of units in one frame.
    EXPECT_LT(largest, 8.0f);
  }
}

// Each angle turns the short way round: from yaw 350 to yaw 10 the camera turns 20 degrees
// forward through 360, not 340 degrees back.
TEST_F(CameraMoves, AnglesTurnTheShortWayRound) {
  session.exists = false;
  struct Case {
    float from, to, halfway, end;
  };
  for (const Case& c : {Case{350.0f, 10.0f, 360.0f, 370.0f}, Case{10.0f, 350.0f, 0.0f, -10.0f},
                        Case{-170.0f, 170.0f, -180.0f, -190.0f}, Case{0.0f, 90.0f, 45.0f, 90.0f}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    camera->SetOrientation(c.from, 45.0f, 0.0f);
    scene->AddCameraMove({0.0f, 0.0f, 1000.0f, 1.0f}, {c.to, 45.0f, 0.0f, 1.0f}, 1.0f, false, false);
    clock.frameTime = 0.5f;
    Frames(1);
    EXPECT_NEAR(Angles().x, c.halfway, 1e-3f);
    Frames(1);
    EXPECT_NEAR(Angles().x, c.end, 1e-3f);
    Frames(1);  // the frame past the duration ends it
    EXPECT_NEAR(Angles().x, c.end, 1e-3f);
    EXPECT_EQ(Queued(), 0);
  }
}

// --- The queue --------------------------------------------------------------------------------

TEST_F(CameraMoves, APointPlayedTwiceMakesTwoMovesThatBothFinish) {
  scene->AddCameraPoint("tower", {800.0f, 200.0f, 1500.0f, 1.0f}, {90.0f, 30.0f, 0.0f, 1.0f});
  scene->PlayCameraPoint("tower", 1.0f, true, false);
  scene->PlayCameraPoint("tower", 1.0f, true, false);
  ASSERT_EQ(Queued(), 2);
  EXPECT_NE(scene->mCameraMoves.GetHead()->mValue, scene->mCameraMoves.GetTail()->mValue);

  // A move ends on the first frame past its duration; the next starts on the frame after.
  clock.frameTime = 0.25f;
  Frames(4);
  EXPECT_EQ(mission.finished, 0);
  Frames(1);
  EXPECT_EQ(mission.finished, 1);
  EXPECT_EQ(Queued(), 1);
  EXPECT_EQ(scene->mActiveCameraMove, nullptr);
  // The game camera's placement of the point: lifted, at its pitch.
  EXPECT_NEAR(Position().z, 2000.0f, 1e-3f);
  EXPECT_NEAR(Angles().y, 50.0f, 1e-3f);
  Frames(5);
  EXPECT_EQ(mission.finished, 2);
  EXPECT_EQ(Queued(), 0);
  // Nothing left to finish: the hook is not called again.
  Frames(10);
  EXPECT_EQ(mission.finished, 2);
}

TEST_F(CameraMoves, WithoutAMissionNoHookRuns) {
  mission.exists = false;
  scene->AddCameraMove({10.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f}, 0.5f, false, false);
  Frames(10);
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(mission.finished, 0);
}

// While the game is paused a queued move stands still; the game speed scales its time.
TEST_F(CameraMoves, PauseHoldsAQueuedMoveAndTheGameSpeedHurriesIt) {
  scene->AddCameraMove({1000.0f, 0.0f, 500.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f}, 2.0f, false, false);
  session.paused = true;
  Frames(50);
  EXPECT_EQ(Position().x, 0.0f);
  EXPECT_EQ(scene->mMoveTime, 0.0f);
  session.paused = false;
  session.speed = 2.0f;
  Frames(5);  // one second of the game at twice its speed
  EXPECT_NEAR(Position().x, 500.0f, 1e-2f);
  session.speed = 0.0f;  // no time passes
  Frames(5);
  EXPECT_NEAR(Position().x, 500.0f, 1e-2f);
  session.speed = 1.0f;
  Frames(12);
  EXPECT_NEAR(Position().x, 1000.0f, 1e-2f);
  EXPECT_EQ(mission.finished, 1);
}

TEST_F(CameraMoves, ClearingStopsAHalfDoneMoveWhereItIs) {
  session.exists = false;
  scene->AddCameraMove({1000.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f}, 1.0f, false, false);
  scene->AddCameraMove({0.0f, 1000.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f}, 1.0f, false, false);
  clock.frameTime = 0.5f;
  Frames(1);
  ASSERT_NEAR(Position().x, 500.0f, 1e-3f);
  scene->ClearCameraMoves();
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(scene->mActiveCameraMove, nullptr);
  Frames(10);
  EXPECT_NEAR(Position().x, 500.0f, 1e-3f);
  EXPECT_NEAR(Position().y, 0.0f, 1e-3f);
  EXPECT_EQ(mission.finished, 0);
  // The next move starts from there.
  scene->AddCameraMove({500.0f, 1000.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f}, 1.0f, false, false);
  Frames(1);
  EXPECT_NEAR(Position().y, 500.0f, 1e-3f);
}

// The queue plays a copy: the map's camera point keeps the pose it was stored with (the map file,
// the savegame and the editor show it), while the camera goes to the game camera's placement.
TEST_F(CameraMoves, APlayedPointKeepsItsStoredPose) {
  CameraPoint* point = scene->AddCameraPoint("gate", {300.0f, 400.0f, 900.0f, 1.0f}, {45.0f, 20.0f, 5.0f, 1.0f});
  scene->PlayCameraPoint("gate", 1.0f, false, false);
  EXPECT_EQ(session.placements, 1);
  EXPECT_EQ(session.lastDistance, -1.0f);
  EXPECT_FALSE(session.lastClamp);
  Frames(20);
  EXPECT_EQ(Queued(), 0);
  EXPECT_NEAR(Position().z, 1400.0f, 1e-3f);
  EXPECT_NEAR(Angles().y, 50.0f, 1e-3f);
  EXPECT_NEAR(Angles().z, 0.0f, 1e-3f);
  ASSERT_EQ(scene->FindCameraPoint("gate"), point);
  EXPECT_EQ(point->mPosition.z, 900.0f);
  EXPECT_EQ(point->mAngles.y, 20.0f);
  EXPECT_EQ(point->mAngles.z, 5.0f);
  EXPECT_FALSE(point->mOwnedByQueue);

  // Without a session the stored pose is the target, for points and explicit moves alike.
  session.exists = false;
  scene->PlayCameraPoint("gate", 1.0f, false, false);
  Frames(20);
  EXPECT_NEAR(Position().z, 900.0f, 1e-3f);
  EXPECT_NEAR(Angles().z, 5.0f, 1e-3f);
  scene->AddCameraMove({1.0f, 2.0f, 3.0f, 1.0f}, {10.0f, 20.0f, 30.0f, 1.0f}, 1.0f, false, false);
  Frames(20);
  EXPECT_NEAR(Position().z, 3.0f, 1e-3f);
  EXPECT_NEAR(Angles().z, 30.0f, 1e-3f);
  EXPECT_EQ(session.placements, 1);
}

// Removing a camera point while a move to it is queued or playing, or emptying the scene, leaves
// nothing dangling (the sanitizers watch).
TEST_F(CameraMoves, RemovingAQueuedPointIsHarmless) {
  session.exists = false;
  scene->AddCameraPoint("roof", {0.0f, 600.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f});
  scene->PlayCameraPoint("roof", 1.0f, false, false);
  scene->PlayCameraPoint("roof", 1.0f, false, false);
  clock.frameTime = 0.5f;
  Frames(1);  // the first one plays
  ASSERT_TRUE(scene->RemoveCameraPoint("roof"));
  Frames(6);
  EXPECT_NEAR(Position().y, 600.0f, 1e-3f);
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(mission.finished, 2);

  scene->AddCameraPoint("roof", {0.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f});
  scene->PlayCameraPoint("roof", 1.0f, false, false);
  scene->AddCameraMove({5.0f, 5.0f, 5.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, false, false);
  Frames(1);
  EXPECT_TRUE(scene->Clear());
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(scene->mActiveCameraMove, nullptr);
  Frames(4);
  // And a scene destroyed with moves queued frees them (the leak checker watches).
  scene->AddCameraMove({5.0f, 5.0f, 5.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, false, false);
}

TEST_F(CameraMoves, AnUnknownPointIsReportedAndNothingQueued) {
  scene->PlayCameraPoint("nowhere", 1.0f, true, false);
  EXPECT_TRUE(console.Printed("nowhere not found!"));
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(session.placements, 0);
}

// A move of no length (or a negative or undefined one) ends at its target at once.
TEST_F(CameraMoves, AMoveWithoutDurationEndsAtOnce) {
  session.exists = false;
  for (float duration : {0.0f, -2.0f, std::nanf("")}) {
    SCOPED_TRACE(duration);
    camera->SetPosition(0.0f, 0.0f, 1000.0f);
    scene->AddCameraMove({700.0f, 0.0f, 1000.0f, 1.0f}, {30.0f, 45.0f, 0.0f, 1.0f}, duration, true, true);
    EXPECT_EQ(scene->mCameraMoves.GetHead()->mValue->mEndEase, 0.0f);
    Frames(1);
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(Position().x, 700.0f);
    EXPECT_EQ(Angles().x, 30.0f);
  }
  EXPECT_EQ(mission.finished, 3);
}

// --- Flights ----------------------------------------------------------------------------------

struct WalkCase {
  const char* name;
  std::vector<std::string> points;  // camera points on the map, each at x = 1000 * (index + 1)
  std::vector<int> flown;           // indices of the points the flight passes, in order
};

class CameraFlightWalk : public CameraMoves, public ::testing::WithParamInterface<WalkCase> {};

// Which camera points a flight passes: "<base>0", "<base>1", ... up to the first gap; from
// "<base>1" when "<base>0" is missing; the point named "<base>" alone when neither is there.
TEST_P(CameraFlightWalk, PassesTheNumberedPoints) {
  const WalkCase& c = GetParam();
  session.exists = false;
  std::vector<eng::Vec3> at;
  for (size_t i = 0; i < c.points.size(); ++i) {
    const float x = 1000.0f * static_cast<float>(i + 1);
    const float y = (i % 2 == 0) ? 0.0f : 800.0f;
    at.push_back({x, y, 1000.0f});
    scene->AddCameraPoint(c.points[i].c_str(), {x, y, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f});
  }
  scene->StartCameraFlight("cutscene", 500.0f, 500.0f);
  ASSERT_TRUE(scene->IsCameraFlightRunning());
  const ERouterPath& path = scene->mFlightPath;
  const size_t n = c.flown.size() + 1;  // the camera first
  const int nodes = n == 1 ? 1 : n == 2 ? 2 : static_cast<int>(2 * n - 1);
  EXPECT_EQ(path.GetNodeCount(), nodes);
  EXPECT_EQ(scene->mFlightTargetPath.GetNodeCount(), nodes);
  EXPECT_EQ(path.GetType(), ERouterPath::kCurve);
  // It starts at the camera and ends at the last point flown.
  const eng::Vec3 first = Xyz(path.GetNode(0).position);
  EXPECT_NEAR(first.x, 0.0f, 1e-3f);
  EXPECT_NEAR(first.z, 1000.0f, 1e-3f);
  if (!c.flown.empty()) {
    const eng::Vec3 end = Xyz(path.GetNode(path.GetNodeCount() - 1).position);
    const eng::Vec3 expected = at[static_cast<size_t>(c.flown.back())];
    EXPECT_NEAR((end - expected).Length(), 0.0f, 1e-2f);
  }
  // It passes close to every point flown, in order, and nowhere near the others.
  std::vector<eng::Vec3> samples;
  for (float d = 0.0f; d <= path.GetLength(); d += 10.0f) samples.push_back(Xyz(path.GetPositionAt(d)));
  samples.push_back(Xyz(path.GetPositionAt(path.GetLength())));
  size_t from = 0;
  for (int index : c.flown) {
    const eng::Vec3 p = at[static_cast<size_t>(index)];
    size_t nearest = from;
    for (size_t k = from; k < samples.size(); ++k)
      if ((samples[k] - p).Length() < (samples[nearest] - p).Length()) nearest = k;
    EXPECT_LT((samples[nearest] - p).Length(), 300.0f) << "point " << index;
    from = nearest;
  }
  for (size_t i = 0; i < at.size(); ++i) {
    if (std::find(c.flown.begin(), c.flown.end(), static_cast<int>(i)) != c.flown.end()) continue;
    for (const eng::Vec3& s : samples) EXPECT_GT((s - at[i]).Length(), 300.0f) << "passed point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraFlightWalk,
    ::testing::Values(WalkCase{"FromZero", {"cutscene0", "cutscene1", "cutscene2"}, {0, 1, 2}},
                      WalkCase{"FromOneWhenZeroIsMissing", {"cutscene1", "cutscene2", "cutscene3"}, {0, 1, 2}},
                      WalkCase{"TheBareNameAlone", {"cutscene"}, {0}},
                      WalkCase{"NumbersBeforeTheBareName", {"cutscene", "cutscene1"}, {1}},
                      WalkCase{"EndsAtTheFirstGap", {"cutscene0", "cutscene1", "cutscene3"}, {0, 1}},
                      WalkCase{"TwoBeforeOneIsNoStart", {"cutscene2", "cutscene3"}, {}},
                      WalkCase{"NoPoints", {"elsewhere1"}, {}}),
    [](const ::testing::TestParamInfo<WalkCase>& c) { return std::string(c.param.name); });

// The bare name alone: one straight curve from the camera to the point, through the midpoint.
TEST_F(CameraMoves, TheBareNameGivesOneStraightCurve) {
  session.exists = false;
  scene->AddCameraPoint("cutscene", {3000.0f, 4000.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f});
  scene->StartCameraFlight("cutscene", 100.0f, 100.0f);
  const ERouterPath& path = scene->mFlightPath;
  ASSERT_EQ(path.GetNodeCount(), 2);
  EXPECT_NEAR(path.GetLength(), 5000.0f, 1.0f);
  EXPECT_NEAR(path.GetNode(0).direction, std::atan2(4.0f, 3.0f), 1e-4f);
  const ECurve& curve = path.GetCurve(1);
  EXPECT_NEAR(curve.GetPoint(1).x, 1500.0f, 1e-3f);
  EXPECT_NEAR(curve.GetPoint(1).y, 2000.0f, 1e-3f);
  const eng::Vec3 middle = Xyz(path.GetPositionAt(2500.0f));
  EXPECT_NEAR(middle.x, 1500.0f, 1.0f);
  EXPECT_NEAR(middle.y, 2000.0f, 1.0f);
}

// The last point is where the game camera would stand for it, and the look target follows the
// angles of that placement; the handles are 0.4 of a segment, at most 4000.
TEST_F(CameraMoves, TheFlightEndsAtTheGameCamerasPlacementWithHandlesWithinTheLimit) {
  scene->AddCameraPoint("fly1", {20000.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 10.0f, 0.0f, 1.0f});
  scene->AddCameraPoint("fly2", {20000.0f, 1000.0f, 1000.0f, 1.0f}, {90.0f, 10.0f, 0.0f, 1.0f});
  scene->StartCameraFlight("fly", 100.0f, 100.0f);
  EXPECT_EQ(session.placements, 1);
  const ERouterPath& path = scene->mFlightPath;
  ASSERT_EQ(path.GetNodeCount(), 5);
  const eng::Vec3 end = Xyz(path.GetNode(4).position);
  EXPECT_NEAR(end.z, 1500.0f, 1e-2f);
  // Q1 - h1 with h1 = 4000 along the first leg (0.4 * 20000 is above the limit).
  EXPECT_NEAR(path.GetNode(1).position.x, 16000.0f, 0.5f);
  // Q1 + h2 with h2 = 400 along the short leg.
  EXPECT_NEAR(path.GetNode(2).position.y, 400.0f, 0.5f);
  // The look target of the end: the point's own position plus far along the placement's
  // angles (yaw 90, pitch 50).
  const eng::Vec3 target = Xyz(scene->mFlightTargetPath.GetNode(4).position);
  const eng::Vec3 forward = eng::EulerToMatrix({90.0f, 50.0f, 0.0f}).Column(0);
  const eng::Vec3 expected = eng::Vec3{20000.0f, 1000.0f, 1000.0f} + forward * 1000000.0f;
  EXPECT_LT((target - expected).Length(), 1.0f);
  EXPECT_NEAR(scene->mFlightRatio, scene->mFlightTargetPath.GetLength() / path.GetLength(), 1e-4f);
}

// Without any point the flight goes from the camera to itself and ends once it has moved 0.4
// units; the hook hears of the end once.
TEST_F(CameraMoves, AFlightWithoutPointsEndsAfterItsFirstFewUnits) {
  scene->StartCameraFlight("nothing", 1.0f, 1.0f);
  ASSERT_TRUE(scene->IsCameraFlightRunning());
  EXPECT_EQ(scene->mFlightPath.GetNodeCount(), 1);
  EXPECT_EQ(scene->mFlightRatio, 0.0f);
  clock.frameTime = 0.25f;
  Frames(1);
  EXPECT_TRUE(scene->IsCameraFlightRunning());
  Frames(1);  // 0.5 units past a path of no length
  EXPECT_FALSE(scene->IsCameraFlightRunning());
  EXPECT_EQ(mission.finished, 1);
  EXPECT_EQ(scene->mFlightPath.GetType(), ERouterPath::kCurve);
  EXPECT_EQ(scene->mFlightTargetPath.GetType(), ERouterPath::kCurve);
  Frames(3);
  EXPECT_EQ(mission.finished, 1);
  EXPECT_NEAR(Position().z, 1000.0f, 1e-3f);
}

TEST_F(CameraMoves, AFlightAtSpeedZeroNeverMovesNorEnds) {
  scene->AddCameraPoint("fly1", {5000.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f});
  scene->StartCameraFlight("fly", 0.0f, 0.0f);
  Frames(1000);
  EXPECT_TRUE(scene->IsCameraFlightRunning());
  EXPECT_EQ(scene->mFlightDistance, 0.0f);
  EXPECT_NEAR(Position().x, 0.0f, 1e-3f);
  EXPECT_EQ(mission.finished, 0);
  EXPECT_EQ(mission.flightFrames, 1000);
}

// The speed grows by 100 per second up to the target speed (a start speed above it drops to it
// at once); the look target moves by the ratio of the two paths' lengths.
TEST_F(CameraMoves, TheSpeedRampsUpToTheTargetSpeed) {
  scene->AddCameraPoint("fly1", {100000.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f});
  scene->StartCameraFlight("fly", 250.0f, 0.0f);
  clock.frameTime = 0.5f;
  const float expected[] = {50.0f, 100.0f, 150.0f, 200.0f, 250.0f, 250.0f};
  float distance = 0.0f;
  for (float speed : expected) {
    Frames(1);
    distance += 0.5f * speed;
    EXPECT_FLOAT_EQ(scene->mFlightSpeed, speed);
    EXPECT_NEAR(scene->mFlightDistance, distance, 1e-3f);
    EXPECT_NEAR(scene->mFlightTargetDistance, distance * scene->mFlightRatio, 1e-2f * scene->mFlightRatio);
  }
  EXPECT_NEAR(Position().x, distance, 1.0f);

  scene->StartCameraFlight("fly", 250.0f, 900.0f);  // appended to the running flight
  EXPECT_EQ(scene->mFlightDistance, 0.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(scene->mFlightSpeed, 250.0f);
}

// A flight plays while the game is paused; a move queued before it waits where it was and goes
// on afterwards.
TEST_F(CameraMoves, AFlightGoesOnWhilePausedAndAQueuedMoveWaitsForIt) {
  session.exists = false;
  scene->AddCameraMove({0.0f, 1000.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f}, 2.0f, false, false);
  clock.frameTime = 0.5f;
  Frames(1);
  ASSERT_NEAR(Position().y, 250.0f, 1e-3f);
  scene->AddCameraPoint("fly", {2000.0f, 250.0f, 1000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f});
  scene->StartCameraFlight("fly", 1000.0f, 1000.0f);
  session.exists = true;
  session.paused = true;
  Frames(1);
  EXPECT_NEAR(Position().x, 500.0f, 1.0f);
  EXPECT_EQ(scene->mMoveTime, 0.5f);
  Frames(4);
  EXPECT_FALSE(scene->IsCameraFlightRunning());
  EXPECT_EQ(mission.finished, 1);
  EXPECT_EQ(Queued(), 1);
  EXPECT_EQ(scene->mMoveTime, 0.5f);
  // After the flight the move goes on from its elapsed time, towards its target.
  session.paused = false;
  Frames(4);
  EXPECT_EQ(Queued(), 0);
  EXPECT_NEAR(Position().y, 1000.0f, 1e-3f);
  EXPECT_NEAR(Position().x, 0.0f, 1e-3f);
  EXPECT_EQ(mission.finished, 2);
}

// Orientation: without the mission's say the camera looks at the target curve; when the mission
// answers true it takes the points' own angles, turned the short way between them. Every flight
// frame the mission may offset the camera.
TEST_F(CameraMoves, TheFlightLooksAtItsTargetOrAlongThePointsAngles) {
  session.exists = false;
  camera->SetOrientation(350.0f, 40.0f, 0.0f);
  scene->AddCameraPoint("fly1", {4000.0f, 0.0f, 1000.0f, 1.0f}, {10.0f, 40.0f, 0.0f, 1.0f});
  scene->StartCameraFlight("fly", 1000.0f, 1000.0f);
  clock.frameTime = 0.1f;
  mission.looksAlong = false;
  Frames(1);
  {
    // Looking at the target curve's point: far ahead between the two view directions.
    const eng::Vec3 forward = camera->GetRotationMatrix().Column(0);
    const eng::Vec3 target = Xyz(scene->mFlightTargetPath.GetPositionAt(scene->mFlightTargetDistance));
    const eng::Vec3 toTarget = (target - Position()).Normalized();
    EXPECT_GT(forward.Dot(toTarget), 0.99999f);
  }
  mission.looksAlong = true;
  Frames(19);  // halfway
  const eng::Vec3 angles = Angles();
  const float yaw = std::fmod(angles.x + 360.0f, 360.0f);
  EXPECT_TRUE(yaw > 355.0f || yaw < 5.0f) << "yaw " << angles.x << " did not turn the short way";
  EXPECT_NEAR(angles.y, 40.0f, 0.5f);
  Frames(30);
  EXPECT_FALSE(scene->IsCameraFlightRunning());
  EXPECT_NEAR(Angles().x, 10.0f, 0.5f);
  EXPECT_EQ(mission.flightFrames, 41);  // 40 frames to the end, and one past it

  // A shake offsets the camera after the scene placed it.
  mission.shake = 7.0f;
  scene->AddCameraPoint("up1", {0.0f, 0.0f, 3000.0f, 1.0f}, {0.0f, 45.0f, 0.0f, 1.0f});
  scene->StartCameraFlight("up", 0.0f, 0.0f);
  const float z = Xyz(scene->mFlightPath.GetPositionAt(0.0f)).z;
  Frames(1);
  EXPECT_NEAR(Position().z, z + 7.0f, 1e-3f);
}

}  // namespace
