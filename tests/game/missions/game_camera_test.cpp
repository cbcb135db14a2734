// The cut-scene camera controller over a fake game: a stepped application clock, recording
// masks, HUD, session and scene camera. Cinema bars in and out, the close to black with its
// hold and fade, cut-scenes with their saves and deferred end, the follow step and the shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/supervisor.h"

namespace {

// Runs the camera controller against a fake game whose clock moves when a test says so. The
// controller is reached through the mission and draws its bars and black mask through masks that
// write into plain records of the host. Tests read those records, the host's fields and its list
// of calls. One helper makes a single update at a given time and another makes many small ones, so
// a slide, a hold or a shake can be checked at a chosen moment. The host must be registered before
// the mission makes its controller and has to outlive it.
struct CamTestMaskState {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // -1 lies outside the range of a colour, so a mask that was never drawn can be told from a black
  // one.
  int r = -1, g = -1, b = -1, a = -1;
  bool shown = false;
  // The bottom bar is given from the screen's edge upwards, for example y1 = 768 and y2 = 640, so
  // the plain difference can be negative.
  int Height() const { return std::abs(y2 - y1); }
};

// Writes into a record that the host owns, so a test can read the result without holding the mask,
// and even after the mask is gone.
class CamTestMask final : public GameCameraMask {
 public:
  explicit CamTestMask(CamTestMaskState* state) : mState(state) {}
  // The whole record is replaced, and the shown flag is carried over because setting a rectangle
  // must not show or hide the mask.
  void SetRect(int x1, int y1, int x2, int y2, int r, int g, int b, int a) override {
    *mState = CamTestMaskState{x1, y1, x2, y2, r, g, b, a, mState->shown};
  }
  void Show() override { mState->shown = true; }
  void Hide() override { mState->shown = false; }
  bool IsShown() const override { return mState->shown; }

 private:
  CamTestMaskState* mState;
};

// The game as the controller sees it; every call it cares about is recorded.
class CamTestHost final : public GameCameraHost {
 public:
  double GetAppTime() const override { return now; }
  void GetScreenSize(float& w, float& h) const override {
    w = width;
    h = height;
  }
  std::unique_ptr<GameCameraMask> CreateMask(GameCameraMaskKind kind) override {
    CamTestMaskState* state = kind == GameCameraMaskKind::kTopBar      ? &top
                              : kind == GameCameraMaskKind::kBottomBar ? &bottom
                                                                       : &black;
    state->shown = true;  // the controller must hide what it makes
    ++masksMade;
    return std::make_unique<CamTestMask>(state);
  }
  bool IsPaused() const override { return paused; }
  bool IsHostingPeers() const override { return hosting; }
  void SendShake(float duration, float strength) override {
    calls.push_back("send-shake:" + std::to_string(duration) + ":" + std::to_string(strength));
  }
  void EndRectangleDrag() override { calls.push_back("end-drag"); }
  void SetInputBlocked(bool on) override { inputBlocked = on; }
  float GetGameSpeed() const override { return speed; }
  void SetGameSpeed(float s) override { speed = s; }
  void HideHud() override {
    hudShown = false;
    calls.push_back("hide-hud");
  }
  void ShowHud(bool delayed) override {
    hudShown = true;
    calls.push_back(delayed ? "show-hud:delayed" : "show-hud");
  }
  void SetMessageQueueHeld(bool held) override { queueHeld = held; }
  void SleepTutorialInstruction() override { calls.push_back("tutorial-sleep"); }
  void GetClipDistances(float& n, float& f) const override {
    n = nearClip;
    f = farClip;
  }
  void SetClipDistances(float n, float f) override {
    nearClip = n;
    farClip = f;
  }
  void GetCameraView(eng::Vec4& p, eng::Vec4& o) const override {
    p = position;
    o = orientation;
  }
  void SetCameraView(const eng::Vec4& p, const eng::Vec4& o) override {
    position = p;
    orientation = o;
    calls.push_back("place-camera");
  }
  // The move is recorded and not carried out, so the host's position stays as it was and tests
  // look at the list instead.
  void AddCameraMove(const eng::Vec4& p, const eng::Vec4& o, float seconds) override {
    moves.push_back({p, o, seconds});
  }
  void SetCameraPosition(const eng::Vec4& p, float distance) override {
    position = p;
    lookAtDistance = distance;
  }
  // The camera turned a quarter about z: its forward axis x is the world's y.
  eng::Vec4 CameraAxesToWorld(const eng::Vec4& l) const override {
    // A quarter turn takes (x, y) to (-y, x), so a forward step (1, 0) becomes (0, 1).
    return turned ? eng::Vec4{-l.y, l.x, l.z, 0.0f} : l;
  }
  void TranslateCamera(const eng::Vec4& o) override {
    position.x += o.x;
    position.y += o.y;
    position.z += o.z;
    ++translations;
  }
  int32_t GetObjectId(EGenericObject* object) const override {
    for (const auto& [id, address] : objectAddresses) {
      if (address == object) return id;
    }
    return -1;
  }
  bool GetObjectPosition(int32_t id, eng::Vec4& p) const override {
    const auto it = objects.find(id);
    if (it == objects.end()) return false;
    p = it->second;
    return true;
  }

  struct Move {
    eng::Vec4 position;
    eng::Vec4 orientation;
    float seconds;
  };
  double now = 100.0;
  float width = 1024.0f, height = 768.0f;
  CamTestMaskState top, bottom, black;
  int masksMade = 0;
  bool paused = false, hosting = false, inputBlocked = false, hudShown = true, queueHeld = false, turned = false;
  float speed = 1.0f, nearClip = 5.0f, farClip = 32000.0f, lookAtDistance = 0.0f;
  eng::Vec4 position{10.0f, 20.0f, 30.0f, 1.0f};
  eng::Vec4 orientation{45.0f, -30.0f, 0.0f, 0.0f};
  std::vector<Move> moves;
  int translations = 0;
  std::map<int32_t, eng::Vec4> objects;
  // Kept apart from the positions, so an object can vanish from the scene while its address still
  // leads to its identifier.
  std::map<int32_t, EGenericObject*> objectAddresses;
  std::vector<std::string> calls;
};

class CamTestMission final : public EMission {
 public:
  void OnLetterboxEnd() override {
    ++letterboxEnds;
    letterboxEndTimes.push_back(clock != nullptr ? *clock : 0.0);
  }
  bool OnCutsceneEnd() override {
    ++cutsceneEnds;
    return cutsceneEndAnswer;
  }
  void OnTimer(const char*, float) override {}
  int letterboxEnds = 0;
  int cutsceneEnds = 0;
  bool cutsceneEndAnswer = true;
  std::vector<double> letterboxEndTimes;
  const double* clock = nullptr;
};

class GameCameraTest : public ::testing::Test {
 protected:
  // Also between the cases of a table: a fresh game and mission.
  void SetUp() override {
    // The old mission goes first, because its controller and masks use the host that is reset
    // next. The host is reset in place, so its address stays the same.
    mission.reset();
    host = CamTestHost();
    SetGameCameraHost(&host);
    supervisor = ESupervisor::Create();
    mission = std::make_unique<CamTestMission>();
    mission->clock = &host.now;
    camera = mission->GetCameraController();
    ASSERT_NE(camera, nullptr);
  }
  void TearDown() override {
    // The reverse of the order in SetUp: the controller still has its host and supervisor while it
    // is destroyed.
    mission.reset();
    ESupervisor::Destroy();
    SetGameCameraHost(nullptr);
  }
  // Steps the clock to `at` and updates once.
  void At(double at) {
    host.now = at;
    camera->Update();
  }
  // Updates every `step` seconds from now until `until`.
  void Run(double until, double step = 0.05) {
    while (host.now + step <= until + 1e-9) At(host.now + step);
  }

  CamTestHost host;
  ESupervisor* supervisor = nullptr;
  std::unique_ptr<CamTestMission> mission;
  GameCamera* camera = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Cinema bars
// ---------------------------------------------------------------------------------------------

TEST_F(GameCameraTest, TheOverlaysAreMadeHiddenAndGoWithTheMission) {
  EXPECT_EQ(host.masksMade, 3);
  EXPECT_FALSE(host.top.shown);
  EXPECT_FALSE(host.bottom.shown);
  EXPECT_FALSE(host.black.shown);
  EXPECT_STREQ(kGameCameraBlackTexture, "base:/Textures/black.dds");
  EXPECT_EQ(kGameCameraBlackColor, 0xFF000000u);
  const int live = GameCamera::CountLive();
  mission->DeleteCameraController();
  EXPECT_EQ(GameCamera::CountLive(), live - 1);
  EXPECT_EQ(mission->GetCameraController(), nullptr);
}

// A duration of 0 stands for the default of one second, so the bars are half in after 0.5 s and
// fully in after 1 s. The full height grows with the screen: 128 × 1080 / 768 = 180.
TEST_F(GameCameraTest, ShowLetterboxSlidesOverTheDefaultSecondToTheScreensFullBarHeight) {
  struct Case {
    float width, height;
    int halfway, full;
  };
  // 128 lines at 768; 1080 lines scale them to 180.
  for (const Case& c : {Case{1024.0f, 768.0f, 64, 128}, Case{1920.0f, 1080.0f, 90, 180}}) {
    SCOPED_TRACE(c.height);
    SetUp();
    host.width = c.width;
    host.height = c.height;
    camera->ShowLetterbox(0.0f);
    EXPECT_EQ(host.calls, std::vector<std::string>{"hide-hud"});
    At(host.now);  // no time has passed: nothing is drawn yet
    EXPECT_FALSE(host.top.shown);
    At(host.now + 0.5);
    EXPECT_EQ(host.top.Height(), c.halfway);
    At(host.now + 0.25);
    // A second call while sliding in changes nothing.
    camera->ShowLetterbox(5.0f);
    // One second in total since the start. Had the second call restarted the slide over 5 s, the
    // bars would still be moving.
    At(host.now + 0.25);
    EXPECT_FALSE(camera->AreBarsSlidingIn());
    EXPECT_EQ(host.top.Height(), c.full);
    EXPECT_EQ(host.top.y1, 0);
    EXPECT_EQ(host.top.x2, static_cast<int>(c.width));
    // The bottom bar starts at the screen's lower edge and grows upwards, so in the first case y2
    // is 768 - 128 = 640.
    EXPECT_EQ(host.bottom.y1, static_cast<int>(c.height));
    EXPECT_EQ(host.bottom.y2, static_cast<int>(c.height) - c.full);
    EXPECT_TRUE(host.top.shown && host.bottom.shown);
    EXPECT_EQ((std::vector<int>{host.top.r, host.top.g, host.top.b, host.top.a}), (std::vector<int>{0, 0, 0, 255}));
    At(host.now + 5.0);
    EXPECT_EQ(host.top.Height(), c.full) << "the bars stay at full height";
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "hide-hud"), 1);
    TearDown();
  }
}

// Without the close to black the hold time is stored but delays nothing: the HUD is back as soon
// as the 2 s of the slide are over.
TEST_F(GameCameraTest, StartLetterboxSlidesTheBarsOutAndGivesBackTheHud) {
  camera->ShowLetterbox(1.0f);
  At(host.now + 1.0);
  camera->StartLetterbox(2.0f, false, 3.0f);
  EXPECT_FLOAT_EQ(camera->GetLetterboxHold(), 3.0f);
  At(host.now + 0.5);
  // A quarter of the 2 s has passed, so three quarters of the 128 lines are left.
  EXPECT_EQ(host.top.Height(), 96);
  EXPECT_TRUE(camera->AreBarsSlidingOut());
  At(host.now + 1.5);
  EXPECT_FALSE(camera->AreBarsSlidingOut());
  EXPECT_FALSE(host.top.shown || host.bottom.shown);
  EXPECT_TRUE(host.hudShown);
  EXPECT_EQ(mission->letterboxEnds, 0) << "the letterbox hook is the close to black's";
  EXPECT_FALSE(host.black.shown);
}

// The phases follow each other from the start: bars in until 1 s, closing until 3 s, black until 7
// s, fading until 8.5 s. The hook belongs to the moment the bars meet, while the HUD comes back
// when the fade is over.
TEST_F(GameCameraTest, CloseToBlackHoldsThenFadesBackAndCallsTheHookOnceWhenTheBarsMeet) {
  const double start = host.now;
  camera->ShowLetterbox(1.0f);
  At(start + 1.0);
  camera->StartLetterbox(2.0f, true, 4.0f);
  At(start + 2.0);
  // Halfway: (384 − 128) × 0.5 + 128 = 256 lines each.
  EXPECT_EQ(host.top.Height(), 256);
  EXPECT_EQ(mission->letterboxEnds, 0);
  // The hook is called from the update that notices the meeting, so small steps are needed to find
  // its time close to 3 s.
  Run(start + 3.0);
  EXPECT_EQ(host.top.Height(), 384);
  EXPECT_EQ(host.bottom.y2, 384) << "the bars meet in the middle";
  ASSERT_EQ(mission->letterboxEnds, 1);
  EXPECT_NEAR(mission->letterboxEndTimes[0], start + 3.0, 1e-6);
  // Black for 4 s: the bars cover the screen, the HUD stays away.
  Run(start + 7.0);
  EXPECT_TRUE(host.top.shown);
  EXPECT_FALSE(host.black.shown);
  EXPECT_FALSE(host.hudShown);
  // The fade: the bars give way to the black mask, whose alpha falls over 1.5 s.
  At(start + 7.75);
  EXPECT_FALSE(host.top.shown || host.bottom.shown);
  EXPECT_TRUE(host.black.shown);
  // Half of the 1.5 s fade is over: 255 × 0.5 = 127.5, cut to 127.
  EXPECT_EQ(host.black.a, 127);
  EXPECT_EQ(host.black.Height(), 768);
  EXPECT_EQ(host.black.x2, 1024);
  EXPECT_EQ(host.black.r, 0);
  At(start + 8.45);
  // 0.05 s of the fade are left, which gives about 255 × 0.05 / 1.5 = 8.5.
  EXPECT_LE(host.black.a, 13);
  EXPECT_FALSE(host.hudShown);
  At(start + 8.55);
  EXPECT_FALSE(host.black.shown);
  EXPECT_TRUE(host.hudShown);
  EXPECT_FALSE(camera->AreBarsSlidingOut());
  Run(start + 12.0);
  EXPECT_EQ(mission->letterboxEnds, 1);
  EXPECT_FALSE(host.top.shown || host.black.shown);
}

// Hiding takes effect without an update, half way through the slide. After Reset a later update
// must not draw the bars again, although the slide's second has then run out.
TEST_F(GameCameraTest, HideLetterboxBarsHidesBothAtOnceAndResetStopsASlideWhereItStands) {
  camera->ShowLetterbox(1.0f);
  At(host.now + 0.5);
  camera->HideLetterboxBars();
  EXPECT_FALSE(host.top.shown || host.bottom.shown);
  camera->Reset();
  EXPECT_FALSE(camera->AreBarsSlidingIn());
  At(host.now + 1.0);
  EXPECT_FALSE(host.top.shown) << "a reset slide draws no more";
}

// With no hold the fade begins when the bars meet at 1 s, so at 1.5 s the black mask is showing.
// New bars then cancel the rest of the close to black, and the slide ends at the normal 128 lines.
TEST_F(GameCameraTest, BarsComingInDuringTheFadeBackTakeTheBlackAway) {
  camera->StartLetterbox(1.0f, true, 0.0f);
  At(host.now + 1.0);
  EXPECT_EQ(mission->letterboxEnds, 1);
  At(host.now + 0.5);
  ASSERT_TRUE(host.black.shown);
  camera->ShowLetterbox(1.0f);
  EXPECT_FALSE(host.black.shown) << "nothing else would hide it";
  Run(host.now + 3.0);
  EXPECT_FALSE(host.black.shown);
  EXPECT_EQ(host.top.Height(), 128);
  EXPECT_FALSE(camera->AreBarsSlidingOut());
}

// ---------------------------------------------------------------------------------------------
// Cut-scenes
// ---------------------------------------------------------------------------------------------

TEST_F(GameCameraTest, BeginAndEndSaveAndRestoreTheGameAroundTheCutscene) {
  // speedAfter is the speed expected once the cut-scene is over: the saved 3 normally, but 1 when
  // the game was paused at the beginning.
  struct Case {
    bool paused, keepClip;
    float speedAfter, nearDuring, farDuring;
  };
  for (const Case& c : {Case{false, false, 3.0f, 100.0f, 100000.0f}, Case{true, false, 1.0f, 100.0f, 100000.0f},
                        Case{false, true, 3.0f, 5.0f, 32000.0f}}) {
    SCOPED_TRACE(testing::Message() << "paused " << c.paused << " keep clip " << c.keepClip);
    SetUp();
    host.speed = 3.0f;
    host.paused = c.paused;
    camera->BeginCutscene(c.keepClip, false);
    EXPECT_TRUE(camera->IsActive());
    EXPECT_EQ(host.calls.front(), "end-drag");
    EXPECT_TRUE(host.inputBlocked);
    EXPECT_FLOAT_EQ(host.speed, 1.0f);
    EXPECT_FLOAT_EQ(host.nearClip, c.nearDuring);
    EXPECT_FLOAT_EQ(host.farClip, c.farDuring);
    EXPECT_TRUE(host.queueHeld);
    EXPECT_TRUE(supervisor->IsHeld());
    // A second begin is ignored: it would save the cut-scene's own values.
    host.speed = 7.0f;
    camera->BeginCutscene(true, true);
    host.speed = 1.0f;
    host.position = {500.0f, 500.0f, 500.0f, 1.0f};
    // Cleared before the end to show that the pause at the beginning decides about the speed, not
    // the state at the end.
    host.paused = false;
    // With 0 seconds the view must be set directly; a queued move would leave the fake host's
    // position at 500.
    EXPECT_TRUE(camera->EndCutscene(true, 0.0f));
    EXPECT_FALSE(camera->IsActive());
    EXPECT_FALSE(host.inputBlocked);
    EXPECT_FLOAT_EQ(host.speed, c.speedAfter);
    EXPECT_FLOAT_EQ(host.nearClip, 5.0f);
    EXPECT_FLOAT_EQ(host.farClip, 32000.0f);
    EXPECT_FLOAT_EQ(host.position.x, 10.0f) << "moved back at once";
    EXPECT_FLOAT_EQ(host.orientation.y, -30.0f);
    EXPECT_FALSE(host.queueHeld);
    EXPECT_FALSE(supervisor->IsHeld());
    EXPECT_FLOAT_EQ(supervisor->GetDelay(), 0.0f);
    EXPECT_EQ(mission->cutsceneEnds, 1);
    EXPECT_FALSE(camera->EndCutscene(true, 0.0f)) << "ignored when not active";
    EXPECT_EQ(mission->cutsceneEnds, 1);
    TearDown();
  }
}

// The hook's answer becomes the result of EndCutscene, here false although the cut-scene did end.
// With 2 seconds given, the saved view is queued as a move instead of being set. The second
// argument of BeginCutscene asks for the delayed release of the supervisor.
TEST_F(GameCameraTest, EndCutsceneAnswersTheHookAndMovesBackOverTheSeconds) {
  mission->cutsceneEndAnswer = false;
  camera->BeginCutscene(false, true);
  EXPECT_FALSE(camera->EndCutscene(true, 2.0f));
  EXPECT_EQ(mission->cutsceneEnds, 1);
  ASSERT_EQ(host.moves.size(), 1u);
  EXPECT_FLOAT_EQ(host.moves[0].position.y, 20.0f);
  EXPECT_FLOAT_EQ(host.moves[0].orientation.x, 45.0f);
  EXPECT_FLOAT_EQ(host.moves[0].seconds, 2.0f);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "tutorial-sleep"), 1);
  // Delayed return: the supervisor goes on 3 s later.
  EXPECT_FLOAT_EQ(supervisor->GetDelay(), GameCamera::kDelayedReleaseSeconds);
}

// An end that arrives while the bars slide out is done in two parts. The camera move starts at
// once; speed, clip distances, input, timers and the hook wait until the bars are gone, and the
// cut-scene counts as active until then.
TEST_F(GameCameraTest, EndCutsceneDuringBarsOutMovesBackAtOnceAndRestoresTheRestWhenTheBarsAreGone) {
  mission->GetTimers().Add("fire", 1, 60.0f);
  mission->GetTimers().Restart("fire");
  host.speed = 2.0f;
  camera->BeginCutscene(false, false);
  camera->ShowLetterbox(1.0f);
  At(host.now + 1.0);
  camera->StartLetterbox(1.0f, false, 0.0f);
  At(host.now + 0.25);
  camera->EndCutscene(true, 2.0f);
  EXPECT_EQ(host.moves.size(), 1u) << "the camera is sent back at once";
  EXPECT_TRUE(camera->IsActive());
  EXPECT_FLOAT_EQ(host.speed, 1.0f);
  EXPECT_FLOAT_EQ(host.nearClip, 100.0f);
  EXPECT_TRUE(host.inputBlocked);
  EXPECT_TRUE(mission->GetTimers().IsPaused("fire"));
  EXPECT_EQ(mission->cutsceneEnds, 0);
  // 0.75 s into the slide of 1 s; the update after it passes the end and completes the cut-scene.
  At(host.now + 0.5);
  EXPECT_TRUE(camera->IsActive());
  At(host.now + 0.5);
  EXPECT_FALSE(camera->IsActive());
  EXPECT_FLOAT_EQ(host.speed, 2.0f);
  EXPECT_FLOAT_EQ(host.nearClip, 5.0f);
  EXPECT_FALSE(host.inputBlocked);
  EXPECT_FALSE(mission->GetTimers().IsPaused("fire"));
  EXPECT_EQ(mission->cutsceneEnds, 1);
  EXPECT_EQ(host.moves.size(), 1u) << "the deferred end does not move the camera twice";
}

// The end must resume just what the beginning paused. A timer that was paused before, or that the
// script paused in between, keeps its state, and one that was not started is not started by the
// end.
TEST_F(GameCameraTest, OnlyTimersRunningAtTheBeginAreResumed) {
  ENamedTimers& timers = mission->GetTimers();
  timers.Add("running", 1, 60.0f);
  timers.Restart("running");
  timers.Add("stopped", 1, 60.0f);
  timers.Add("paused-by-script", 1, 60.0f);
  timers.Restart("paused-by-script");
  timers.Pause("paused-by-script");
  camera->BeginCutscene(false, false);
  EXPECT_TRUE(timers.IsPaused("running"));
  // Started and paused during the cut-scene by the script: not the controller's to resume.
  timers.Add("during", 1, 60.0f);
  timers.Restart("during");
  timers.Pause("during");
  camera->EndCutscene(false, 0.0f);
  EXPECT_FALSE(timers.IsPaused("running"));
  EXPECT_TRUE(timers.IsRunning("running"));
  EXPECT_FALSE(timers.IsRunning("stopped"));
  EXPECT_TRUE(timers.IsPaused("paused-by-script"));
  EXPECT_TRUE(timers.IsPaused("during"));
}

// With the flag set, the end still gives back the input and calls the hook, but the supervisor and
// the message queue stay held.
TEST_F(GameCameraTest, WithTheFinishFlagTheSupervisorStaysHeld) {
  mission->SetFinishFlag(true);
  camera->BeginCutscene(false, false);
  camera->EndCutscene(false, 0.0f);
  EXPECT_TRUE(supervisor->IsHeld());
  EXPECT_TRUE(host.queueHeld);
  EXPECT_EQ(mission->cutsceneEnds, 1);
  EXPECT_FALSE(host.inputBlocked);
}

TEST_F(GameCameraTest, TheCameraFollowsItsTargetByIdentifierUntilTheTargetGoes) {
  // Just an address is needed, since the fake host compares the pointer and never reads through
  // it.
  static char cells[2];
  EGenericObject* car = reinterpret_cast<EGenericObject*>(&cells[0]);
  host.objectAddresses[7] = car;
  host.objects[7] = {100.0f, 0.0f, 0.0f, 1.0f};
  camera->BeginCutscene(false, false);
  // No offset given: where the camera stands relative to the target now.
  camera->SetFollowTarget(car);
  EXPECT_EQ(camera->GetFollowTargetId(), 7);
  host.objects[7] = {200.0f, 50.0f, 0.0f, 1.0f};
  At(host.now + 0.1);
  // The offset taken when the target was set is (10, 20, 30) - (100, 0, 0) = (-90, 20, 30); added
  // to the target's new place (200, 50, 0) it gives (110, 70, 30).
  EXPECT_FLOAT_EQ(host.position.x, 110.0f);
  EXPECT_FLOAT_EQ(host.position.y, 70.0f);
  EXPECT_FLOAT_EQ(host.position.z, 30.0f);
  EXPECT_FLOAT_EQ(host.orientation.x, 45.0f) << "following does not turn the camera";
  // A given offset; the look-at distance is its length.
  const eng::Vec4 offset{0.0f, 300.0f, 400.0f, 1.0f};
  camera->SetFollowTarget(car, &offset);
  At(host.now + 0.1);
  // 50 + 300 in y; the length of (0, 300, 400) is 500.
  EXPECT_FLOAT_EQ(host.position.y, 350.0f);
  EXPECT_FLOAT_EQ(host.lookAtDistance, 500.0f);
  // The target leaves the scene: the ride ends, the camera stays.
  host.objects.erase(7);
  // The host still knows the address, but the lookup of the position by identifier now fails, and
  // that ends the ride.
  At(host.now + 0.1);
  EXPECT_EQ(camera->GetFollowTargetId(), -1);
  EXPECT_FLOAT_EQ(host.position.y, 350.0f);
  camera->SetFollowTarget(nullptr);
  EXPECT_EQ(camera->GetFollowTargetId(), -1);
  // Outside a cut-scene the camera is not moved.
  host.objects[7] = {0.0f, 0.0f, 0.0f, 1.0f};
  camera->SetFollowTarget(car, &offset);
  camera->EndCutscene(false, 0.0f);
  EXPECT_EQ(camera->GetFollowTargetId(), -1) << "the end clears the target";
}

// ---------------------------------------------------------------------------------------------
// Shake
// ---------------------------------------------------------------------------------------------

TEST_F(GameCameraTest, ASecondShakeMergesByTheLargerDurationAndStrength) {
  // The merged length is the larger of the new duration and the 3 s already run, counted from the
  // second call: 2 s gives 3 and 6 s gives 6. The strength is the larger of the two.
  struct Case {
    float secondDuration, secondStrength, duration, strength;
  };
  // 3 s into a 10 s shake of strength 5.
  for (const Case& c : {Case{2.0f, 8.0f, 3.0f, 8.0f}, Case{6.0f, 1.0f, 6.0f, 5.0f}}) {
    SCOPED_TRACE(c.secondDuration);
    SetUp();
    const double start = host.now;
    camera->Shake(10.0f, 5.0f, true);
    Run(start + 3.0);
    camera->Shake(c.secondDuration, c.secondStrength, true);
    EXPECT_FLOAT_EQ(camera->GetShakeDuration(), c.duration);
    EXPECT_FLOAT_EQ(camera->GetShakeStrength(), c.strength);
    Run(start + 3.0 + c.duration - 0.1);
    EXPECT_TRUE(camera->IsShaking());
    Run(start + 3.0 + c.duration + 0.1);
    EXPECT_FALSE(camera->IsShaking());
    TearDown();
  }
}

// The random offsets must be taken back in full, with the camera turned or not and however the
// shake ends. The cases share one game without a new SetUp, so an error left by one would show in
// the next.
TEST_F(GameCameraTest, AfterAnyShakeTheCameraIsExactlyWhereItWas) {
  // A fixed seed makes the random offsets repeatable, so the check that the camera moved by more
  // than 1 does not depend on chance.
  BLSeedRand15(1234);
  const eng::Vec4 before = host.position;
  struct Case {
    const char* name;
    bool turned;
    bool stop;
  };
  for (const Case& c : {Case{"ends", false, false}, Case{"turned camera", true, false}, Case{"stopped", false, true}}) {
    SCOPED_TRACE(c.name);
    host.turned = c.turned;
    camera->Shake(2.0f, 40.0f, true);
    float largest = 0.0f;
    // 30 steps of 0.05 s are 1.5 s, so the shake of 2 s is still running when the loop ends.
    for (int i = 0; i < 30; ++i) {
      At(host.now + 0.05);
      largest = std::max(largest, std::fabs(host.position.x - before.x));
      // Never further off than the strength: the offsets do not pile up.
      EXPECT_LE(std::fabs(host.position.x - before.x), 40.0f + 1e-3f);
    }
    EXPECT_GT(largest, 1.0f) << "the camera did shake";
    if (c.stop) {
      // Stopping has to remove the current offset itself, as no update follows before the checks.
      camera->StopShake();
    } else {
      Run(host.now + 2.0);
    }
    EXPECT_FALSE(camera->IsShaking());
    EXPECT_NEAR(host.position.x, before.x, 1e-3f);
    EXPECT_NEAR(host.position.y, before.y, 1e-3f);
    EXPECT_NEAR(host.position.z, before.z, 1e-3f);
  }
}

// The shake's clock keeps running while the game is paused, though no offset is applied.
TEST_F(GameCameraTest, APausedShakeDoesNotMoveTheCameraAndEndsWhenItsClockRanOut) {
  const eng::Vec4 before = host.position;
  host.paused = true;
  camera->Shake(1.0f, 30.0f, true);
  Run(host.now + 0.5);
  EXPECT_EQ(host.translations, 0);
  // 1.5 s have now passed, so the shake of 1 s runs out during the pause.
  Run(host.now + 1.0);
  host.paused = false;
  At(host.now + 0.05);
  EXPECT_FALSE(camera->IsShaking());
  EXPECT_EQ(host.translations, 0);
  EXPECT_FLOAT_EQ(host.position.x, before.x);
  // Paused during a shake: the camera stays where the last step left it, and the end takes it
  // back.
  camera->Shake(1.0f, 30.0f, true);
  At(host.now + 0.1);
  const eng::Vec4 shaken = host.position;
  host.paused = true;
  Run(host.now + 2.0);
  EXPECT_FLOAT_EQ(host.position.x, shaken.x);
  host.paused = false;
  // The first update after the pause finds the shake over and removes the offset that was still
  // applied.
  At(host.now + 0.05);
  EXPECT_NEAR(host.position.x, before.x, 1e-3f);
}

// The message goes out when the game hosts peers and the last argument, which marks the shake as
// local, is false. The three calls cover no peers, a local shake, and one that is sent.
TEST_F(GameCameraTest, AHostTellsItsPeersUnlessTheShakeIsLocal) {
  camera->Shake(1.0f, 2.0f, false);
  EXPECT_TRUE(host.calls.empty()) << "no peers";
  host.hosting = true;
  camera->Shake(1.0f, 2.0f, true);
  EXPECT_TRUE(host.calls.empty());
  camera->Shake(4.0f, 3.0f, false);
  EXPECT_EQ(host.calls, std::vector<std::string>{"send-shake:4.000000:3.000000"});
}

}  // namespace
