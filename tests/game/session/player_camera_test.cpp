// The player's camera control and the mouse cursor over a scene built in code (flat ground at
// height 0), a fake mouse and keyboard, a recording cursor HUD, a fake pick ray and picking
// world, and fake commands: the boundary push, the pitch for a distance, the orbit's limits, edge
// and key scrolling, the wheel, the pause window's free camera, the level camera's placement,
// the edge arrows and their pulse, the tick's cursor choice and the highlight icons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/commands/command.h"
#include "game/scene/camera_registry.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/picking.h"
#include "game/session/player_camera.h"
#include "game/session/session_cursor.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

constexpr float kCameraTestFov = 60.0f;
constexpr float kCameraTestWidth = 1024.0f;
constexpr float kCameraTestHeight = 768.0f;

class FakeCameraInput final : public PlayerCameraInput {
 public:
  bool IsMoveKeyHeld() const override { return moveKey; }
  bool IsRotateButtonHeld() const override { return rotate; }
  void GetMouseMove(float& dx, float& dy) const override {
    dx = moveX;
    dy = moveY;
  }
  float GetWheel() const override { return wheel; }
  bool GetMousePosition(float& x, float& y) const override {
    x = mouseX;
    y = mouseY;
    return pointerKnown;
  }
  void GetScreenSize(float& width, float& height) const override {
    width = kCameraTestWidth;
    height = kCameraTestHeight;
  }
  bool IsLeftButtonHeld() const override { return false; }
  bool IsMouseOverGui() const override { return overGui; }
  bool IsTutorialOverlayOpen() const override { return false; }
  float GetFieldOfView() const override { return kCameraTestFov; }

  bool moveKey = false;
  bool rotate = false;
  float moveX = 0.0f, moveY = 0.0f;
  float wheel = 0.0f;
  float mouseX = 512.0f, mouseY = 384.0f;
  bool pointerKnown = true;
  bool overGui = false;
};

// What the cursor was told last.
class FakeCursorHud final : public SessionCursorHud {
 public:
  bool HasCursor() const override { return true; }
  void SetImage(const char* name, int x, int y, int m, int32_t id) override {
    image = name;
    hotX = x;
    hotY = y;
    ++images;
    if (m >= 0) SetMode(m, id);
  }
  void SetMode(int m, int32_t id) override {
    mode = m;
    unitId = id;
  }
  void SetNotAllowedMark(bool on) override { notAllowed = on; }
  void SetPulse(bool on) override { pulse = on; }
  bool IsElementUnderMouseClickable() const override { return clickable; }
  void ShowHintText(const char* id) override { hint = id; }
  void ShowCommandHint(const ECommand& command) override { hint = command.GetName().GetText(); }
  void ClearHintText() override { hint.clear(); }

  std::string image;
  int hotX = -1, hotY = -1, mode = -1;
  int32_t unitId = -1;
  int images = 0;
  bool notAllowed = false, pulse = false, clickable = false;
  std::string hint;
};

// The pick ray through any screen point, and the objects it hits.
class FakeApplication final : public SceneApplication {
 public:
  bool GetPickRay(float, float, eng::Vec3& origin, eng::Vec3& direction) const override {
    origin = {0.0f, 0.0f, 1000.0f};
    direction = {0.0f, 0.0f, -1.0f};
    return true;
  }
};
class FakePicking final : public PickingWorld {
 public:
  std::vector<EGenericObject*> TraceObjects(EScene&, const eng::Vec3&, const eng::Vec3&, size_t) override {
    return hit != nullptr ? std::vector<EGenericObject*>{hit} : std::vector<EGenericObject*>{};
  }
  EGenericObject* hit = nullptr;
};
class FakePanelWorld final : public CommandPanelWorld {
 public:
  bool TraceScreenPoint(float, float, eng::Vec3& point, EGenericObject*& object, int32_t& childId) override {
    point = {0.0f, 0.0f, 0.0f};
    object = target;
    childId = 0;
    return true;
  }
  bool TerrainUnderScreenPoint(float, float, eng::Vec3& point) override {
    point = {100.0f, 100.0f, 0.0f};
    return true;
  }
  EGenericObject* target = nullptr;
};

class CameraMission final : public EMission {
 public:
  bool IsOrderPositionAllowed(const eng::Vec4&) override { return ordersAllowed; }
  bool UsesCursorModes() const override { return modes; }
  bool ordersAllowed = true;
  bool modes = true;
};

// A command the selection may use on everything, with its cursor, click priority and icon.
class CursorCommand final : public ECommand {
 public:
  CursorCommand(const char* name, int32_t clickPriority, int32_t icon) : ECommand(name) {
    mCursorFile = BLWString((std::string("base:gui/Icons/cursor/cur_") + name + ".dds").c_str());
    mClickPriority = clickPriority;
    mHighlightIcon = icon;
    mTargetKinds = static_cast<int32_t>(AK_PERSON | AK_VEHICLE);
  }
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t) override {
    return target != nullptr && target != caller && refused.count(target->GetId()) == 0;
  }
  int GetCursorPriority() const override { return 2; }
  std::set<int32_t> refused;
};

// The world's geometry: flat ground at height 0.
class FlatGroundWorld final : public SceneWorld {
 public:
  bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, eng::Vec3& hit) override {
    if ((start.z > 0.0f) == (end.z > 0.0f)) return false;
    hit = start + (end - start) * (start.z / (start.z - end.z));
    return true;
  }
};

// Where a world point shows on the test's screen through the scene camera (vertical field of
// view kCameraTestFov, the horizontal one by the screen's aspect).
bool ProjectThroughCamera(const ESceneCamera& camera, const eng::Vec3& point, float& x, float& y) {
  const eng::Vec3 d = camera.GetRotationMatrix().Transposed() * (point - camera.GetPositionRef());
  if (d.x <= 0.001f) return false;
  const float tanY = std::tan(0.5f * kCameraTestFov * eng::kDegToRad);
  const float tanX = tanY * kCameraTestWidth / kCameraTestHeight;
  x = (0.5f - 0.5f * (d.y / d.x) / tanX) * kCameraTestWidth;
  y = (0.5f - 0.5f * (d.z / d.x) / tanY) * kCameraTestHeight;
  return true;
}

class PlayerCameraTest : public vehicleworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetSessionHost(&sessionHost);
    SetPlayerCameraInput(&input);
    SetSessionCursorHud(&cursor);
    SetSceneApplication(&application);
    SetPickingWorld(&picking);
    SetCommandPanelWorld(&panelWorld);
    GetKeyActionState().Reset();
    zq_freecamera.SetBool(false);
    zq_difficulty.SetInt(0);
    zq_highlightingicons.SetBool(true);
    game = std::make_unique<Game>();
    mission = new CameraMission();
    game->SetMission(mission);
    game->GetClock().gameTime = 10.0f;  // past the first second of the game
    registry = std::make_unique<ECommandRegistry>();
    personPrototype = personworld::MakePrototype(personworld::PrototypeTraits());
    ASSERT_NE(scene->mCamera, nullptr);
    Place({5000.0f, 5000.0f, 0.0f}, 2500.0f);
  }
  void TearDown() override {
    scene.reset();
    game.reset();
    registry.reset();
    SetCommandPanelWorld(nullptr);
    SetPickingWorld(nullptr);
    SetSceneApplication(nullptr);
    SetSessionCursorHud(nullptr);
    SetPlayerCameraInput(nullptr);
    SetSessionHost(nullptr);
    GetKeyActionState().Reset();
    zq_difficulty.SetInt(0);
    zq_highlightingicons.SetBool(true);
    World::TearDown();
  }

  ESceneCamera& Camera() { return *scene->mCamera; }
  // The camera looks at the point from the distance, heading +x, at the distance's pitch.
  void Place(const eng::Vec3& look, float distance, float pitch = -1.0f, float yaw = 0.0f) {
    Camera().SetLookAtDistance(distance);
    Camera().SetOrientation(yaw, pitch >= 0.0f ? pitch : PitchForDistance(distance, kCameraTestFov), 0.0f);
    Camera().SetLookAtPoint(look);
  }
  eng::Vec3 Look() {
    const eng::Vec4 at = Camera().GetLookAtPoint();
    return {at.x, at.y, at.z};
  }
  // The camera's offset from its look-at point, in degrees from the vertical.
  float Tilt() {
    const eng::Vec3 offset = Camera().GetPositionRef() - Look();
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    return std::acos(offset.z / length) * eng::kRadToDeg;
  }
  EPerson* Person(const eng::Vec3& at, bool unit) {
    EPerson* person = AddPerson(personPrototype.get(), at);
    if (unit) {
      person->mPlayerUnit = true;
      person->SetControllable(true, false);
    }
    return person;
  }

  class Host final : public SessionHost {
   public:
    double GetTimerSeconds() const override { return 10.0; }
  };
  Host sessionHost;
  FakeCameraInput input;
  FakeCursorHud cursor;
  FakeApplication application;
  FakePicking picking;
  FakePanelWorld panelWorld;
  std::unique_ptr<Game> game;
  CameraMission* mission = nullptr;
  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<PersonPrototype> personPrototype;
};

// ---------------------------------------------------------------------------------------------
// Camera services
// ---------------------------------------------------------------------------------------------

TEST(PlayerCameraServices, TheBoundaryPushKeeps1500InsideWith200SoftWhateverTheWinding) {
  const struct {
    float inside;  // of the left edge x = 0
    bool immediate;
    float soft;
    float hard;
  } cases[] = {
      {1600.0f, false, 0.0f, 0.0f},   {1400.0f, false, 100.0f, 0.0f}, {1000.0f, false, 200.0f, 300.0f},
      {1000.0f, true, 0.0f, 500.0f},  {-500.0f, false, 200.0f, 1800.0f},
  };
  for (bool counterClockwise : {true, false}) {
    Polygon square;
    const float corners[4][2] = {{0.0f, 0.0f}, {20000.0f, 0.0f}, {20000.0f, 20000.0f}, {0.0f, 20000.0f}};
    for (int i = 0; i < 4; ++i) {
      const int k = counterClockwise ? i : 3 - i;
      square.AddPoint(corners[k][0], corners[k][1], 0.0f, false);
    }
    ASSERT_EQ(square.IsCounterClockwise(), counterClockwise);
    for (const auto& c : cases) {
      eng::Vec3 soft{9.0f, 9.0f, 9.0f};
      eng::Vec3 hard{9.0f, 9.0f, 9.0f};
      CameraBoundaryCorrection(square, eng::Vec3{c.inside, 10000.0f, 0.0f}, soft, hard, c.immediate);
      SCOPED_TRACE(std::to_string(c.inside) + (c.immediate ? " immediate" : "") + (counterClockwise ? " ccw" : " cw"));
      EXPECT_NEAR(soft.x, c.soft, 0.01f);
      EXPECT_NEAR(hard.x, c.hard, 0.01f);
      EXPECT_NEAR(soft.y, 0.0f, 0.01f);
      EXPECT_NEAR(hard.y, 0.0f, 0.01f);
    }
    // A corner pushes along both edges.
    eng::Vec3 soft;
    eng::Vec3 hard;
    CameraBoundaryCorrection(square, eng::Vec3{1000.0f, 19000.0f, 0.0f}, soft, hard, true);
    EXPECT_NEAR(hard.x, 500.0f, 0.01f);
    EXPECT_NEAR(hard.y, -500.0f, 0.01f);
  }
  Polygon line;
  line.AddPoint(0.0f, 0.0f, 0.0f, false);
  line.AddPoint(100.0f, 0.0f, 0.0f, false);
  eng::Vec3 soft{1.0f, 1.0f, 1.0f};
  eng::Vec3 hard{1.0f, 1.0f, 1.0f};
  CameraBoundaryCorrection(line, eng::Vec3{50.0f, 50.0f, 0.0f}, soft, hard, true);
  EXPECT_EQ(soft.x + soft.y + hard.x + hard.y, 0.0f);
}

TEST(PlayerCameraServices, PitchAt3000IsTheFieldOfViewNearerIsFlatterAndAnyDistanceStaysFinite) {
  for (float fov : {40.0f, 60.0f, 75.0f}) {
    EXPECT_NEAR(PitchForDistance(3000.0f, fov), fov, 1e-3f) << fov;
    EXPECT_LT(PitchForDistance(1800.0f, fov), fov) << fov;
    // A free camera's negative or huge distance: the asin argument stays within -1 .. 1.
    EXPECT_NEAR(PitchForDistance(-1e6f, fov), fov / 2.0f - 90.0f, 1e-3f) << fov;
    EXPECT_NEAR(PitchForDistance(1e6f, fov), fov / 2.0f + 90.0f, 1e-3f) << fov;
  }
}

TEST_F(PlayerCameraTest, ALevelCameraWithoutGroundTakesItsDistanceFromTheLimits) {
  // No world geometry answers the ray: the distance would come from a division by sin(pitch).
  for (float pitch : {0.0f, 0.5f, 50.0f}) {
    eng::Vec4 position;
    eng::Vec4 angles;
    game->ComputeCameraPosition(eng::Vec4{0.0f, 0.0f, 3000.0f, 1.0f}, eng::Vec4{30.0f, pitch, 0.0f, 1.0f}, position,
                                angles, -1.0f, false);
    SCOPED_TRACE(pitch);
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    EXPECT_TRUE(std::isfinite(angles.y));
    EXPECT_EQ(angles.x, 30.0f);
    EXPECT_EQ(angles.z, 0.0f);
    const float expected = pitch < 1.0f ? static_cast<float>(zq_maxcamz.GetInt()) : 3000.0f / std::sin(pitch * eng::kDegToRad);
    EXPECT_NEAR(angles.y, PitchForDistance(expected, kCameraTestFov), 1e-3f);
    // The camera ends up looking at the ground from that distance.
    const eng::Vec3 forward = eng::EulerToMatrix(eng::Vec3{angles.x, angles.y, 0.0f}).Column(0);
    EXPECT_NEAR(position.z + forward.z * expected, 0.0f, 0.5f);
  }
}

TEST_F(PlayerCameraTest, TheOrbitRefusesATiltOutside1To85AndTurnsAnOutlyingCameraTo43) {
  const float pitchPixels = 0.2f * kCameraTestHeight / 2.0f;  // 0.2 radians
  const float step = 0.2f * eng::kRadToDeg;
  const struct {
    float tilt;
    float pixels;
    float expected;
  } cases[] = {
      {40.0f, pitchPixels, 40.0f + step}, {40.0f, -pitchPixels, 40.0f - step},
      {80.0f, pitchPixels, 80.0f},        {5.0f, -pitchPixels, 5.0f},
      {0.5f, 0.0f, 43.0f},                {88.0f, pitchPixels, 43.0f},
  };
  for (const auto& c : cases) {
    const eng::Vec3 look{5000.0f, 5000.0f, 0.0f};
    Place(look, 2500.0f, 90.0f - c.tilt);
    ASSERT_NEAR(Tilt(), c.tilt, 0.01f);
    game->RotateCamera(0.0f, c.pixels);
    SCOPED_TRACE(std::to_string(c.tilt) + " by " + std::to_string(c.pixels));
    EXPECT_NEAR(Tilt(), c.expected, 0.05f);
    EXPECT_NEAR(Look().x, look.x, 0.5f);
    EXPECT_NEAR(Look().y, look.y, 0.5f);
    EXPECT_NEAR(Look().z, look.z, 0.5f);
  }
  // A turn about the vertical keeps the tilt and the look-at point and changes the heading.
  Place({5000.0f, 5000.0f, 0.0f}, 2500.0f, 50.0f);
  game->RotateCamera(kCameraTestWidth / 4.0f, 0.0f);  // 0.5 radians
  EXPECT_NEAR(Tilt(), 40.0f, 0.05f);
  EXPECT_NEAR(Camera().GetOrientation().x, 0.5f * eng::kRadToDeg, 0.05f);
  EXPECT_NEAR(Look().x, 5000.0f, 0.5f);
  EXPECT_NEAR(Look().y, 5000.0f, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// The frame's control
// ---------------------------------------------------------------------------------------------

TEST_F(PlayerCameraTest, TheMouseAtAnEdgeScrollsByItsShareOfTheDistanceAndADirectionKeyAt3000) {
  const float edge = 0.3f * 2500.0f;
  const struct {
    float x, y;
    uint32_t keys;
    uint8_t flags;
    float forward, sideways;
    bool known = true;  // false: the window has seen no pointer yet, which reads (0, 0)
  } cases[] = {
      {0.0f, 0.0f, 0, 0x2 | 0x4, edge, edge},
      {kCameraTestWidth - 1.0f, kCameraTestHeight - 1.0f, 0, 0x1 | 0x8, -edge, -edge},
      {1.0f, 384.0f, 0, 0x2, 0.0f, edge},
      {512.0f, 0.0f, 0, 0x4, edge, 0.0f},
      {512.0f, 384.0f, 0, 0, 0.0f, 0.0f},
      {512.0f, 384.0f, CameraKeyState::kLeft, 0, 0.0f, 3000.0f},
      {512.0f, 384.0f, CameraKeyState::kBack | CameraKeyState::kRight, 0, -3000.0f, -3000.0f},
      {0.0f, 0.0f, CameraKeyState::kForward, 0, 3000.0f, 3000.0f},
      {0.0f, 0.0f, 0, 0, 0.0f, 0.0f, false},
      {0.0f, 0.0f, CameraKeyState::kLeft, 0, 0.0f, 3000.0f, false},
  };
  const float dt = 0.02f;
  const float k = 1.0f - std::pow(0.5f, 10.0f * dt);
  for (const auto& c : cases) {
    Place({5000.0f, 5000.0f, 0.0f}, 2500.0f);
    game->SetCameraVelocity(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    input.mouseX = c.x;
    input.mouseY = c.y;
    input.pointerKnown = c.known;
    input.moveKey = c.keys != 0;
    GetKeyActionState().camera.directionBits = c.keys;
    game->UpdateCameraAndMouse(dt, false);
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " keys " + std::to_string(c.keys) +
                 (c.known ? "" : " unknown pointer"));
    EXPECT_EQ(game->GetEdgeScrollFlags(), c.flags);
    EXPECT_NEAR(game->GetCameraVelocity().x, c.forward * k, 0.01f);
    EXPECT_NEAR(game->GetCameraVelocity().y, c.sideways * k, 0.01f);
    // Heading +x: forward moves along +x, left along +y; the view stays on the ground.
    EXPECT_NEAR(Look().x - 5000.0f, c.forward * k * dt, 0.05f);
    EXPECT_NEAR(Look().y - 5000.0f, c.sideways * k * dt, 0.05f);
    EXPECT_NEAR(Look().z, 0.0f, 0.05f);
  }
  // With no movement key physically held, the key state is dropped (a release that never came).
  GetKeyActionState().camera.directionBits = CameraKeyState::kLeft;
  input.moveKey = false;
  input.mouseX = 512.0f;
  game->UpdateCameraAndMouse(dt, false);
  EXPECT_EQ(GetKeyActionState().camera.directionBits, 0u);
}

TEST_F(PlayerCameraTest, AWheelUnitZoomsBy1Point5WhateverTheFrameTimeButNotOverTheGuiOrWhenZoomIsLocked) {
  const auto zoomed = [&](float dt, bool overGui, bool mayZoom) {
    Place({5000.0f, 5000.0f, 0.0f}, 2500.0f);
    game->SetCameraVelocity(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    game->SetCameraPermission(1, mayZoom);
    input.wheel = 120.0f;
    input.overGui = overGui;
    game->UpdateCameraAndMouse(dt, false);
    input.wheel = 0.0f;
    input.overGui = false;
    game->SetCameraPermission(1, true);
    return 2500.0f - Camera().GetLookAtDistance();
  };
  const float pitch = PitchForDistance(2500.0f, kCameraTestFov) * eng::kDegToRad;
  // 180 units lower along the view.
  const float expected = 1.5f * 120.0f / std::sin(pitch);
  EXPECT_NEAR(zoomed(0.005f, false, true), expected, 0.5f);
  EXPECT_NEAR(zoomed(0.033f, false, true), expected, 0.5f);
  EXPECT_NEAR(zoomed(0.02f, true, true), 0.0f, 1e-3f);
  EXPECT_NEAR(zoomed(0.02f, false, false), 0.0f, 1e-3f);
  // The pitch follows the new distance; the look-at point stays on the ground.
  zoomed(0.02f, false, true);
  EXPECT_NEAR(Camera().GetOrientation().y, PitchForDistance(Camera().GetLookAtDistance(), kCameraTestFov), 1e-3f);
  EXPECT_NEAR(Look().z, 0.0f, 0.05f);
  // At the upper limit the distance stays clamped and the pitch follows it.
  Place({5000.0f, 5000.0f, 0.0f}, 3350.0f);
  for (int i = 0; i < 3; ++i) {
    input.wheel = -120.0f;
    game->UpdateCameraAndMouse(0.02f, false);
    EXPECT_NEAR(Camera().GetLookAtDistance(), static_cast<float>(zq_maxcamz.GetInt()), 0.5f);
  }
  input.wheel = 0.0f;
  EXPECT_NEAR(Camera().GetOrientation().y, PitchForDistance(static_cast<float>(zq_maxcamz.GetInt()), kCameraTestFov), 1e-3f);
}

TEST_F(PlayerCameraTest, OnlyThePauseWindowsPauseAtDifficultyZeroLeavesTheMouseScrolling) {
  const struct {
    bool window;
    int difficulty;
    bool scrolls;
  } cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}};
  for (const auto& c : cases) {
    zq_difficulty.SetInt(c.difficulty);
    game->Pause(c.window, false);
    Place({5000.0f, 5000.0f, 0.0f}, 2500.0f);
    game->SetCameraVelocity(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    input.mouseX = 0.0f;
    input.mouseY = 0.0f;
    game->UpdateCameraAndMouse(0.02f, false);
    SCOPED_TRACE(std::to_string(c.window) + " difficulty " + std::to_string(c.difficulty));
    EXPECT_EQ(game->GetEdgeScrollFlags() == (0x2 | 0x4), c.scrolls);
    EXPECT_EQ(Look().x > 5000.01f, c.scrolls);
    game->Resume();
  }
}

TEST_F(PlayerCameraTest, TheBoundaryHoldsTheViewUnlessTheCameraIsFree) {
  scene->mBoundaryEnabled = true;
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{20000.0f, 0.0f}, std::pair{20000.0f, 20000.0f},
                             std::pair{0.0f, 20000.0f}})
    scene->mMapOuterBoundaries.AddPoint(x, y, 0.0f, false);
  Place({1000.0f, 10000.0f, 0.0f}, 2500.0f);
  game->UpdateCameraAndMouse(0.02f, true);
  EXPECT_NEAR(Look().x, 1500.0f, 0.5f);
  // Scrolling toward the edge inside the margin: the edge flag gets the boundary's mark.
  Place({1400.0f, 10000.0f, 0.0f}, 2500.0f, -1.0f, 180.0f);
  input.mouseX = 512.0f;
  input.mouseY = 0.0f;
  game->UpdateCameraAndMouse(0.02f, false);
  EXPECT_EQ(game->GetEdgeScrollFlags() & 0x80, 0x80);
  zq_freecamera.SetBool(true);
  Place({1000.0f, 10000.0f, 0.0f}, 2500.0f);
  game->SetCameraVelocity(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
  game->UpdateCameraAndMouse(0.02f, true);
  EXPECT_NEAR(Look().x, 1000.0f, 0.5f);
  zq_freecamera.SetBool(false);
}

// ---------------------------------------------------------------------------------------------
// The cursor
// ---------------------------------------------------------------------------------------------

TEST(SessionCursorArrows, EveryEdgeDirectionHasItsArrowAndHotspot) {
  const struct {
    uint8_t flags;
    const char* name;
    int x, y;
  } cases[] = {
      {0x2 | 0x4, "northwest", 1, 2}, {0x2 | 0x8, "southwest", 3, 24}, {0x2, "west", 2, 12},
      {0x4, "north", 13, 2},          {0x8, "south", 13, 29},          {0x1 | 0x4, "northeast", 22, 2},
      {0x1 | 0x8, "southeast", 20, 22}, {0x1, "east", 25, 13},
  };
  for (const auto& c : cases) {
    const session_cursor::DirectionArrow arrow = session_cursor::GetDirectionArrow(c.flags);
    EXPECT_EQ(std::string(arrow.image), std::string("base:gui/Icons/cursor/cursor_direction_") + c.name + "01.dds");
    EXPECT_EQ(arrow.hotX, c.x) << c.name;
    EXPECT_EQ(arrow.hotY, c.y) << c.name;
  }
}

TEST_F(PlayerCameraTest, TheEdgeArrowPulsesAfterOneAndAHalfSecondsAndStartsAgainAtTheNextEdge) {
  const auto frame = [&](float x, float y) {
    input.mouseX = x;
    input.mouseY = y;
    game->UpdateCameraAndMouse(0.1f, false);
    game->UpdateDirectionCursor(0.1f);
  };
  frame(0.0f, 0.0f);
  EXPECT_EQ(cursor.image, "base:gui/Icons/cursor/cursor_direction_northwest01.dds");
  EXPECT_EQ(cursor.hotX, 1);
  EXPECT_EQ(cursor.hotY, 2);
  EXPECT_FALSE(cursor.pulse);
  for (int i = 0; i < 13; ++i) frame(0.0f, 0.0f);
  EXPECT_FALSE(cursor.pulse);  // 1.4 s
  frame(0.0f, 0.0f);
  frame(0.0f, 0.0f);
  EXPECT_TRUE(cursor.pulse);  // 1.6 s
  frame(512.0f, 384.0f);
  EXPECT_FALSE(cursor.pulse);
  frame(kCameraTestWidth - 1.0f, 384.0f);
  EXPECT_EQ(cursor.image, "base:gui/Icons/cursor/cursor_direction_east01.dds");
  EXPECT_FALSE(cursor.pulse);
  EXPECT_NEAR(game->GetDirectionCursorTime(), 1.4f, 1e-4f);
  // Paused at difficulty 0 away from the edges: the plain default cursor.
  game->SetPaused(true);
  frame(512.0f, 384.0f);
  EXPECT_EQ(cursor.image, session_cursor::kPausedCursor);
  EXPECT_EQ(cursor.mode, 0);
  game->SetPaused(false);
}

TEST_F(PlayerCameraTest, TheTicksCursorFollowsWhatLiesUnderTheMouse) {
  auto* spray = new CursorCommand("Spray", 1, 5);  // the registry owns the commands
  auto* lift = new CursorCommand("Lift", 3, 7);
  EPerson* unit = Person({9000.0f, 5000.0f, 0.0f}, true);
  unit->AddCommand("Spray", true);
  unit->AddCommand("Lift", true);
  EPerson* other = Person({5000.0f, 5000.0f, 0.0f}, true);
  EPerson* stranger = Person({5100.0f, 5000.0f, 0.0f}, false);
  const std::string sprayCursor = "base:gui/Icons/cursor/cur_Spray.dds";
  const std::string liftCursor = "base:gui/Icons/cursor/cur_Lift.dds";
  const std::string single = session_cursor::kSelectSingleCursor;
  const std::string plain = cursor.GetPopupDefaultImage();
  const struct {
    const char* name;
    bool blocked, edge, order, ordersAllowed, overGui, selectUnit;
    EGenericObject* target;   // under the mouse for the panel
    EGenericObject* hit;      // of the hit test
    int refuse;               // 0 none, 1 Lift refused, 2 both refused
    ECommand* armed;
    std::string image;
    int mode;
    bool mark;
  } cases[] = {
      {"blocked", true, false, false, true, false, false, nullptr, nullptr, 0, nullptr, session_cursor::kDefaultCursor, 0, false},
      {"order placement", false, false, true, true, false, false, nullptr, nullptr, 0, nullptr, session_cursor::kSendToCursor, 3, false},
      {"order refused here", false, false, true, false, false, false, nullptr, nullptr, 0, nullptr, session_cursor::kSendToCursor, 3, true},
      {"over the gui", false, false, false, true, true, false, nullptr, nullptr, 0, nullptr, plain, 1, false},
      {"no command, unselected unit", false, false, false, true, false, false, nullptr, other, 0, nullptr, single, 1, false},
      {"no command, selected unit", false, false, false, true, false, true, nullptr, unit, 0, nullptr, plain, 0, false},
      {"no command, nothing hit", false, false, false, true, false, false, nullptr, nullptr, 0, nullptr, plain, 0, false},
      {"one usable command", false, false, false, true, false, true, stranger, nullptr, 1, nullptr, sprayCursor, 3, false},
      {"two: the higher priority", false, false, false, true, false, true, stranger, nullptr, 0, nullptr, liftCursor, 3, false},
      {"armed command acts here", false, false, false, true, false, true, stranger, nullptr, 0, spray, sprayCursor, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene->DeselectAll(false);
    if (c.selectUnit) {
      ASSERT_TRUE(scene->Select(unit, false));
    }
    game->SetInputBlocked(c.blocked);
    game->SetOrderPlacement(c.order);
    mission->ordersAllowed = c.ordersAllowed;
    input.overGui = c.overGui;
    cursor.clickable = c.overGui;
    panelWorld.target = c.target;
    picking.hit = c.hit;
    spray->refused.clear();
    lift->refused.clear();
    if (c.refuse >= 1) lift->refused.insert(stranger->GetId());
    if (c.refuse >= 2) spray->refused.insert(stranger->GetId());
    game->GetCommandPanel().SetBlinkCommand(c.armed);
    cursor.notAllowed = !c.mark;
    game->UpdateMouseCursor(0.05f);
    EXPECT_EQ(cursor.image, c.image);
    EXPECT_EQ(cursor.mode, c.mode);
    EXPECT_EQ(cursor.notAllowed, c.mark);
    if (c.hit == other) {
      EXPECT_EQ(cursor.unitId, other->GetId());
      EXPECT_EQ(game->GetHoveredObject(), other->GetId());
    }
  }
  game->SetInputBlocked(false);
  game->SetOrderPlacement(false);
  // Outside a match and without the mission's wish, no mode but the GUI's and commands'.
  mission->modes = false;
  game->GetCommandPanel().SetBlinkCommand(nullptr);
  picking.hit = other;
  panelWorld.target = nullptr;
  scene->DeselectAll(false);
  game->UpdateMouseCursor(0.05f);
  EXPECT_EQ(cursor.image, single);
  EXPECT_EQ(cursor.mode, 0);
  // While the mouse scrolls at an edge the direction cursor is left alone.
  const int images = cursor.images;
  input.mouseX = 0.0f;
  input.mouseY = 0.0f;
  game->UpdateCameraAndMouse(0.02f, false);
  ASSERT_NE(game->GetEdgeScrollFlags(), 0);
  game->UpdateMouseCursor(0.05f);
  EXPECT_EQ(cursor.images, images);
}

TEST_F(PlayerCameraTest, IconsLeaveOnASelectionChangeAndReturnOneAndAHalfSecondsLaterInsideTheSquare) {
  new CursorCommand("Spray", 1, 5);
  EPerson* unit = Person({9000.0f, 5000.0f, 0.0f}, true);  // outside the square round the view
  unit->AddCommand("Spray", true);
  EPerson* near = Person({6000.0f, 4000.0f, 0.0f}, false);
  EPerson* far = Person({5000.0f, 8600.0f, 0.0f}, false);
  const auto ticks = [&](float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) game->UpdateMouseCursor(0.05f);
  };
  const auto shown = [&](const EGenericObject* object) { return object->mHighlightState == 5; };
  ASSERT_TRUE(scene->Select(unit, false));
  ticks(1.4f);
  EXPECT_FALSE(shown(near));
  ticks(0.4f);  // past 1.5 s and the next rebuild
  EXPECT_TRUE(shown(near));
  EXPECT_FALSE(shown(far));
  EXPECT_FALSE(shown(unit));
  EXPECT_EQ(game->GetHighlightedObjects(), std::vector<int32_t>{near->GetId()});
  // Another selection change: gone at the next tick, back 1.5 s later.
  scene->Deselect(unit);
  ASSERT_TRUE(scene->Select(unit, false));
  ticks(0.05f);
  EXPECT_FALSE(shown(near));
  EXPECT_TRUE(game->GetHighlightedObjects().empty());
  ticks(1.75f);
  EXPECT_TRUE(shown(near));
  // Switched off: none.
  zq_highlightingicons.SetBool(false);
  game->ResetHighlightIcons();
  ticks(2.0f);
  EXPECT_FALSE(shown(near));
  EXPECT_TRUE(game->GetHighlightedObjects().empty());
}

// A unit jump moves the view's middle onto the unit; the camera control that follows keeps its
// look-at point in the middle of the view, so the jump's look-at point must be the unit, whatever
// look-at distance the camera had (a camera put in place from its height and pitch alone).
TEST_F(PlayerCameraTest, AfterAUnitJumpTheCameraStepsKeepTheUnitInTheMiddleOfTheView) {
  FlatGroundWorld flat;
  SetSceneWorld(&flat);
  EPerson* unit = Person({6500.0f, 5200.0f, 0.0f}, true);
  const struct {
    float height;
    float pitch;
    float distance;
  } cases[] = {{1800.0f, 50.0f, 2500.0f}, {3100.0f, 27.0f, 2500.0f}, {1500.0f, 60.0f, 3400.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " at " + std::to_string(c.pitch));
    Camera().SetLookAtDistance(c.distance);
    Camera().SetOrientation(30.0f, c.pitch, 0.0f);
    Camera().SetPosition(eng::Vec3{2000.0f, 3000.0f, c.height});
    (void)Camera().ConsumeChanged();  // a frame of the camera control has run since
    ASSERT_TRUE(game->JumpToNextUnit(unit->GetId()));
    const eng::Vec3 at{unit->mPosition.x, unit->mPosition.y, unit->mPosition.z};
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(ProjectThroughCamera(Camera(), at, x, y));
    EXPECT_NEAR(x, kCameraTestWidth / 2.0f, 1.0f);
    EXPECT_NEAR(y, kCameraTestHeight / 2.0f, 1.0f);
    for (int frame = 0; frame < 30; ++frame) {
      game->UpdateCameraAndMouse(0.02f, false);
      ASSERT_TRUE(ProjectThroughCamera(Camera(), at, x, y));
      EXPECT_NEAR(x, kCameraTestWidth / 2.0f, 3.0f) << "frame " << frame;
      EXPECT_NEAR(y, kCameraTestHeight / 2.0f, 3.0f) << "frame " << frame;
    }
  }
  SetSceneWorld(nullptr);
}

// A camera put in place from outside (its look-at distance stale) takes the ground hit along its
// view as its look-at point at the next step, once: what was in the middle of the view stays.
TEST_F(PlayerCameraTest, AStaleLookAtPointIsFoundOnTheGroundAlongTheViewOnce) {
  FlatGroundWorld flat;
  SetSceneWorld(&flat);
  zq_freecamera.SetBool(true);  // no pitch for the distance: the view's axis stays
  Camera().SetLookAtDistance(1000.0f);
  Camera().SetOrientation(0.0f, 40.0f, 0.0f);
  Camera().SetPosition(eng::Vec3{3000.0f, 5000.0f, 2000.0f});
  Camera().MarkChanged();
  const float reach = 2000.0f / std::sin(40.0f * eng::kDegToRad);
  game->UpdateCameraAndMouse(0.02f, false);
  EXPECT_NEAR(Camera().GetLookAtDistance(), reach, 1.0f);
  EXPECT_NEAR(Look().x, 3000.0f + reach * std::cos(40.0f * eng::kDegToRad), 1.0f);
  EXPECT_NEAR(Look().y, 5000.0f, 1.0f);
  EXPECT_NEAR(Look().z, 0.0f, 1.0f);
  EXPECT_NEAR(Camera().GetPositionRef().z, 2000.0f, 1.0f);
  // Not stale any more: a distance set by the control itself stays.
  Camera().SetLookAtDistance(1500.0f);
  game->UpdateCameraAndMouse(0.02f, false);
  EXPECT_NEAR(Camera().GetLookAtDistance(), 1500.0f, 0.01f);
  zq_freecamera.SetBool(false);
  SetSceneWorld(nullptr);
}

// The ray to the ground stops at the first ground it meets: the traced world, a walkable floor
// of an object above it (a deck at 300 over x, y in 0 .. 1000), nothing for a level ray.
TEST_F(PlayerCameraTest, TheRayToTheGroundStopsOnAWalkableFloorAboveTheWorld) {
  FlatGroundWorld flat;
  SetSceneWorld(&flat);
  FloorTriangle low{{eng::Vec4{0.0f, 0.0f, 300.0f, 1.0f}, eng::Vec4{1000.0f, 0.0f, 300.0f, 1.0f},
                     eng::Vec4{1000.0f, 1000.0f, 300.0f, 1.0f}}};
  FloorTriangle high{{eng::Vec4{0.0f, 0.0f, 300.0f, 1.0f}, eng::Vec4{1000.0f, 1000.0f, 300.0f, 1.0f},
                      eng::Vec4{0.0f, 1000.0f, 300.0f, 1.0f}}};
  FloorGrid& floors = scene->mGrid.GetFloors();
  floors.InsertTriangle(&low);
  floors.InsertTriangle(&high);
  const float slope = 1.0f / std::sqrt(2.0f);
  struct RayCase {
    eng::Vec3 origin, dir;
    bool hits;
    eng::Vec3 expected;
  } cases[] = {
      // Straight down onto the deck, and onto the ground beside it.
      {{500.0f, 500.0f, 2000.0f}, {0.0f, 0.0f, -1.0f}, true, {500.0f, 500.0f, 300.0f}},
      {{1500.0f, 500.0f, 2000.0f}, {0.0f, 0.0f, -1.0f}, true, {1500.0f, 500.0f, 0.0f}},
      // At 45 degrees: the ground hit lies under the deck, the ray meets the deck 300 earlier.
      {{-1200.0f, 500.0f, 2000.0f}, {slope, 0.0f, -slope}, true, {500.0f, 500.0f, 300.0f}},
      // Level: never reaches the ground.
      {{500.0f, 500.0f, 2000.0f}, {1.0f, 0.0f, 0.0f}, false, {}},
  };
  for (const RayCase& c : cases) {
    eng::Vec3 hit{-1.0f, -1.0f, -1.0f};
    ASSERT_EQ(RayToGround(c.origin, c.dir, hit), c.hits) << c.origin.x << " " << c.dir.x;
    if (!c.hits) continue;
    EXPECT_NEAR(hit.x, c.expected.x, 0.5f) << c.origin.x;
    EXPECT_NEAR(hit.y, c.expected.y, 0.5f) << c.origin.x;
    EXPECT_NEAR(hit.z, c.expected.z, 0.5f) << c.origin.x;
  }
  floors.EraseTriangle(&low);
  floors.EraseTriangle(&high);
  SetSceneWorld(nullptr);
}

}  // namespace
