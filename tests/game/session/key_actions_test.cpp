// The session's key actions driven through the input manager on the engine's back end (key
// events posted to the engine's event queue, as the window posts them), over a scene built in
// code, a recording mission and a fake key-action host (clock, windows, menus): the default
// bindings, the start-up's direct handlers giving way, speed and group keys with their latches,
// the camera key state, pause, the developer keys and sequences, the camera jumps, the zoom
// limits and the unit keys; every key of the default bindings reaches its action, also with
// Shift or Ctrl held and all of a chord's events arriving before one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/actors/entry_exit_point.h"
#include "game/commands/command.h"
#include "game/commands/generic_object_handle.h"
#include "game/scene/camera_registry.h"
#include "game/scene/scene_cvars.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "input/devices.h"
#include "engine/events.h"
#include "input/engine_backend.h"
#include "input/inputmgr.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

namespace kc {
// These are the codes that EngineInputBackend::KeyCodeOf answers, not the engine's scancodes. Post
// looks for the scancode that has the wanted code, so a number here that matches no key makes the
// test fail.
inline constexpr int kLShift = 64;
inline constexpr int kLCtrl = 66;
inline constexpr int kRCtrl = 67;
inline constexpr int kHome = 85;
inline constexpr int kPgUp = 87;
inline constexpr int kEscape = 89;
inline constexpr int k1 = 111;
inline constexpr int k7 = 117;
inline constexpr int kB = 128;
inline constexpr int kD = 130;
inline constexpr int kI = 135;
inline constexpr int kN = 140;
inline constexpr int kP = 142;
inline constexpr int kF11 = 182;
inline constexpr int kNP2 = 161;
// The order counts: the test of the hidden sequence uses the index as the number of the step.
inline constexpr int kCheat[5] = {137, 141, 139, 144, 152};  // K, O, M, R, Z
}  // namespace kc

// Stands in for the windows, the menus and the clock around the key actions. Each call is noted in
// order, so a test can check what was called and what came first, for example that a window is
// offered Escape before a menu opens.
class KeyTestHost final : public KeyActionHost {
 public:
  uint32_t GetMilliseconds() const override { return ms; }
  bool OfferEscapeToWindows() override {
    calls.push_back("escape-offered");
    return windowTakesEscape;
  }
  void ToggleMainIngameMenu() override { calls.push_back("main-menu"); }
  void OpenIngameMenu(IngameMenuKind kind) override {
    calls.push_back("ingame-menu:" + std::to_string(static_cast<int>(kind)));
  }
  void PauseWithPausePage() override {
    calls.push_back("pause-page");
    // The base method is still called after the note, because the tests also expect the game to be
    // paused afterwards.
    KeyActionHost::PauseWithPausePage();
  }
  // The clock stands still unless a test adds to it, so the gaps between two key presses are exact
  // to the millisecond.
  uint32_t ms = 100000;
  bool windowTakesEscape = false;
  std::vector<std::string> calls;
};

class KeyTestMission final : public EMission {
 public:
  // Notes the modifiers as letters: "7:--" is the key alone, "7:SC" the key with Shift and Ctrl.
  void OnKey7(bool shift, bool ctrl) override { keys.push_back(std::string("7:") + (shift ? "S" : "-") + (ctrl ? "C" : "-")); }
  void OnCameraJumped() override { ++jumps; }
  std::vector<std::string> keys;
  int jumps = 0;
};

class KeyTestSessionHost final : public SessionHost {
 public:
  void RefreshGameSpeedWindow() override { ++speedRefreshes; }
  int speedRefreshes = 0;
};

class KeyTestCommand final : public ECommand {
 public:
  explicit KeyTestCommand(const char* name) : ECommand(name) {}
};

// The counter is a global because a direct key handler is a plain function that gets only the
// key's value and cannot reach the fixture.
int gStartupKeyCalls = 0;
void KeyTestStartupHandler(float value) {
  (void)value;
  ++gStartupKeyCalls;
}

// Builds the input manager on the engine's back end, a game with a recording mission, and the two
// hosts around the scene of the base class. Tests post key events and run frames by hand; nothing
// moves between frames. The settings and the key action state are shared by the whole program, so
// both SetUp and TearDown put them back.
class KeyActionsTest : public vehicleworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    // Events left in the queue, or a key still held from an earlier test, would otherwise reach
    // this test's first frame.
    eng::ClearEvents();
    eng::ResetInputState();
    // Input stands before the game is made; the binding test below relies on finding the default
    // keys bound as soon as SetUp is done.
    ASSERT_TRUE(InitInput(false, std::make_unique<EngineInputBackend>()));
    input = InputManager::Get();
    // Each frame counts as 16 ms however fast the machine runs, so the loops of 60 frames cover
    // 0.96 seconds of input time, about a second for a held key to repeat.
    input->SetFrameTimeSource([] { return 0.016f; });
    SetSessionHost(&sessionHost);
    SetKeyActionHost(&host);
    GetKeyActionState().Reset();
    cheat_mastermode.SetBool(false);
    cheat_developerkeys.SetBool(false);
    zq_freecamera.SetBool(false);
    zq_gamespeed.SetFloat(1.0f);
    game = std::make_unique<Game>();
    // The game works with this mission from SetMission on. The fixture keeps the pointer only to
    // read the records, and does not delete it.
    mission = new KeyTestMission();
    game->SetMission(mission);
    registry = std::make_unique<ECommandRegistry>();
    enginePrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(5).LightTypes({2}));
    personPrototype = personworld::MakePrototype(personworld::PrototypeTraits());
  }
  void TearDown() override {
    // The scene goes first, while the game, the command registry and the prototypes that its
    // objects were made from still exist.
    scene.reset();
    game.reset();
    registry.reset();
    DeInitInput();
    eng::ClearEvents();
    eng::ResetInputState();
    // Both hosts are members of the fixture and end with it, so the global pointers to them have
    // to be cleared before that.
    SetKeyActionHost(nullptr);
    SetSessionHost(nullptr);
    GetKeyActionState().Reset();
    cheat_mastermode.SetBool(false);
    cheat_developerkeys.SetBool(false);
    zq_freecamera.SetBool(false);
    zq_gamespeed.SetFloat(1.0f);
    World::TearDown();
  }

  // Pumping hands the posted events to the input back end, and the update then runs the actions
  // bound to them. A posted key has no effect until this has run.
  void Frame() {
    eng::PumpMessages();
    UpdateInput();
  }
  // Posts the key's event as the window does, without a frame.
  static void Post(int key, bool down) {
    // The back end only translates from scancode to code, so the way back is a search over all
    // scancodes. The first match is posted.
    for (int scancode = 0; scancode < eng::kScancodeCount; ++scancode) {
      if (EngineInputBackend::KeyCodeOf(static_cast<eng::Scancode>(scancode)) != key) continue;
      eng::PostEvent(eng::Event::Key(static_cast<eng::Scancode>(scancode), down));
      return;
    }
    ADD_FAILURE() << "no key position has the code " << key;
  }
  void Down(int key) {
    Post(key, true);
    Frame();
  }
  void Up(int key) {
    Post(key, false);
    Frame();
  }
  // Press and release come in two separate frames, so an action sees the key held for one whole
  // update.
  void Tap(int key) {
    Down(key);
    Up(key);
  }

  EVehicle* Engine(const eng::Vec3& at) {
    EVehicle* vehicle = AddVehicle(enginePrototype.get(), at, 30.0f);
    // Being the player's unit and being controllable are two separate marks, and the keys for
    // jumping and for sending home look for vehicles of the player's own. Vehicles made as foreign
    // in the tests below go without them.
    vehicle->mPlayerUnit = true;
    vehicle->SetControllable(true, false);
    return vehicle;
  }
  EPerson* Unit(const eng::Vec3& at) {
    EPerson* person = AddPerson(personPrototype.get(), at);
    person->mPlayerUnit = true;
    person->SetControllable(true, false);
    return person;
  }
  // The ground point at the middle of the view (the ground of the test world lies at 0).
  eng::Vec3 ViewCentre() const {
    const eng::Vec3 from = scene->mCamera->GetPositionRef();
    // The first column of the camera's rotation is the direction it looks in.
    const eng::Vec3 forward = scene->mCamera->GetRotationMatrix().Column(0);
    // Follows the view until it meets height 0. From a height of 2500 with a forward z of -0.5
    // that is 2500 / 0.5 = 5000 along the view. The camera has to look downwards; a level view
    // would divide by zero.
    return from + forward * (from.z / -forward.z);
  }
  void ExpectViewCentredOn(const eng::Vec3& at) const {
    const eng::Vec3 centre = ViewCentre();
    EXPECT_NEAR(centre.x, at.x, 1.0f);
    EXPECT_NEAR(centre.y, at.y, 1.0f);
  }
  void SetBoundary(float x1, float y1, float x2, float y2) {
    scene->mBoundaryEnabled = true;
    // The corners are added in their order around the rectangle, so that joining neighbours gives
    // its sides and no crossing lines.
    for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y1}, std::pair{x2, y2}, std::pair{x1, y2}})
      scene->mMapOuterBoundaries.AddPoint(x, y, 0.0f, false);
  }
  EntryExitPoint* AddEntry(uint32_t medium, uint32_t type, const eng::Vec3& at, float length) {
    auto* entry = new EntryExitPoint();
    entry->mMedium = medium;
    entry->mVehicleType = type;
    entry->mPosition = eng::Vec4{at.x, at.y, at.z, 1.0f};
    // Every entry points along +x. With a length of 300 an entry at x 4700 ends at x 5000, and the
    // tests park their vehicles at that end.
    entry->mDirection = eng::Vec4{1.0f, 0.0f, 0.0f, 1.0f};
    entry->mLength = length;
    scene->mEntryExitPoints.AddTail(entry);
    return entry;
  }

  InputManager* input = nullptr;
  KeyTestHost host;
  KeyTestSessionHost sessionHost;
  std::unique_ptr<Game> game;
  KeyTestMission* mission = nullptr;
  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<VehiclePrototype> enginePrototype;
  std::unique_ptr<PersonPrototype> personPrototype;
};

// ---------------------------------------------------------------------------------------------
// Registration and bindings
// ---------------------------------------------------------------------------------------------

TEST_F(KeyActionsTest, TheBindingsAreTheDefaultTableAndRegisteringAgainDoublesNothing) {
  // The first round checks the bindings as SetUp left them, the second checks them after
  // registering again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    size_t bound = 0;
    for (const DefaultKeyBinding& row : kDefaultKeyBindings) {
      const InputControl* control = input->FindControl(row.control);
      ASSERT_NE(control, nullptr) << row.control;
      const InputBinding* binding = input->GetBinding(control, "ui");
      ASSERT_NE(binding, nullptr) << row.control;
      // The table writes the action with its group in front, while the binding holds the action
      // alone, so "ui." is put back before comparing.
      EXPECT_EQ(std::string("ui.") + binding->action.GetText(), row.binding) << row.control;
    }
    std::map<BLString, std::vector<BLString>> all;
    input->CollectBindings("ui", all);
    for (const auto& [action, controls] : all) bound += controls.size();
    // Counting the controls of all actions finds bindings that are not in the table, and doubled
    // ones, which the loop over the rows above would not notice.
    EXPECT_EQ(bound, kDefaultKeyBindings.size());
    for (const KeyActionEntry& action : kKeyActions) {
      EXPECT_TRUE(input->HasAction(action.name)) << action.name;
      EXPECT_EQ(input->GetActionHandler(action.name), action.handler) << action.name;
    }
    for (const char* control : {"Keyboard0.F7", "Keyboard0.F8", "Keyboard0.F11", "Keyboard0.F12"})
      EXPECT_TRUE(input->FindControl(control)->HasHardHandler()) << control;
    for (const char* control : kCheatSequenceKeys) EXPECT_TRUE(input->FindControl(control)->HasHardHandler()) << control;
    game->RegisterKeyActions();
  }
}

TEST_F(KeyActionsTest, KeyOneRecallsGroupZeroAndHomeJumpsToTheEntryInsteadOfTheStartupHandlers) {
  // The start-up's direct handlers of 1 and Home, as the application installs them.
  gStartupKeyCalls = 0;
  // The direct handlers are put on two keys that the default table binds as well. BindDefaultKeys
  // must take them off again, and the counter at the end shows that neither was called.
  input->HardBind("Keyboard0.1", &KeyTestStartupHandler);
  input->HardBind("Keyboard0.Home", &KeyTestStartupHandler);
  game->BindDefaultKeys();

  // Parked at the end of the entry added below: 4700 + 300 = 5000, where the view is expected
  // after Home.
  EVehicle* engine = Engine({5000.0f, 0.0f, 0.0f});
  AddEntry(EntryExitPoint::kMediumLand, 500, {4700.0f, 0.0f, 0.0f}, 300.0f);
  Tap(kc::kHome);
  ExpectViewCentredOn({5000.0f, 0.0f, 0.0f});
  EXPECT_EQ(mission->jumps, 1);

  scene->AddToSelectionGroup(engine, 0);
  Tap(kc::k1);
  EXPECT_TRUE(engine->IsSelected());
  EXPECT_EQ(gStartupKeyCalls, 0);
}

// Each action of the default bindings records its calls, with the modifiers held at each, in a
// slot of its own (a recorder is a plain function, one per slot).
struct KeyTestCall {
  float value;
  bool shift;
  bool ctrl;
};
std::array<std::vector<KeyTestCall>, 64> gKeyTestCalls;
template <size_t N>
void KeyTestRecord(float value) {
  // The modifiers are read during the call itself. By the time a test looks at the record, Shift
  // or Ctrl may have been released again.
  gKeyTestCalls[N].push_back({value, KeyActionShiftHeld(), KeyActionCtrlHeld()});
}
template <size_t... N>
constexpr std::array<InputAction, sizeof...(N)> KeyTestRecorders(std::index_sequence<N...>) {
  // Expands to one function pointer for each number from 0 to 63, so the slot is part of the
  // function and a plain handler can tell which action it stands for.
  return {&KeyTestRecord<N>...};
}
constexpr std::array<InputAction, 64> kKeyTestRecorders = KeyTestRecorders(std::make_index_sequence<64>());

TEST_F(KeyActionsTest, EveryKeyOfTheDefaultBindingsReachesItsActionAloneAndInAChordTypedAtOnce) {
  std::vector<std::string> actions;
  for (const DefaultKeyBinding& row : kDefaultKeyBindings) {
    const std::string action = std::string(row.binding).substr(3);  // after "ui."
    // Several keys may lead to the same action, so an action is listed once and all its keys share
    // one recorder.
    if (std::find(actions.begin(), actions.end(), action) == actions.end()) actions.push_back(action);
  }
  ASSERT_LE(actions.size(), kKeyTestRecorders.size());
  // Puts a recorder in the place of each real handler, so that no action runs during this test.
  // The keys are bound again afterwards.
  for (size_t i = 0; i < actions.size(); ++i) input->RegisterAction(actions[i].c_str(), kKeyTestRecorders[i]);
  game->BindDefaultKeys();
  struct Modifier {
    const char* name;
    int key;  // -1 none
    bool shift;
    bool ctrl;
  };
  const Modifier modifiers[] = {{"alone", -1, false, false}, {"Shift", kc::kLShift, true, false}, {"Ctrl", kc::kLCtrl, false, true}};
  int keys = 0;
  for (const DefaultKeyBinding& row : kDefaultKeyBindings) {
    // The table also has rows for other devices; this test can only post keyboard events.
    if (std::string(row.control).rfind("Keyboard0.", 0) != 0) continue;
    const InputControl* control = input->FindControl(row.control);
    ASSERT_NE(control, nullptr) << row.control;
    const int code = control->GetCode();
    const bool isModifier = code == kc::kLShift || code == kc::kLShift + 1 || code == kc::kLCtrl || code == kc::kRCtrl;
    const size_t slot = static_cast<size_t>(
        std::find(actions.begin(), actions.end(), std::string(row.binding).substr(3)) - actions.begin());
    ++keys;
    for (const Modifier& modifier : modifiers) {
      // Shift and Ctrl are bound to actions themselves. They are tried alone only, since a chord
      // with another modifier would mix up which one is held.
      if (modifier.key >= 0 && isModifier) continue;
      SCOPED_TRACE(std::string(row.control) + " " + modifier.name);
      // All slots are emptied for each chord, so calls left from the one before cannot be counted
      // again.
      for (std::vector<KeyTestCall>& calls : gKeyTestCalls) calls.clear();
      // The chord's events all come before one frame, as a tool types them.
      if (modifier.key >= 0) Post(modifier.key, true);
      Post(code, true);
      Post(code, false);
      if (modifier.key >= 0) Post(modifier.key, false);
      // All the events were posted at once, and the extra frames leave time for the press and the
      // release to be delivered even if they are spread over several updates.
      for (int frame = 0; frame < 4; ++frame) Frame();
      const std::vector<KeyTestCall>& calls = gKeyTestCalls[slot];
      // Exactly one press with 1 and one release with -1; a lost event or an extra repeat changes
      // the count.
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[0].value, 1.0f);
      EXPECT_EQ(calls[1].value, -1.0f);
      // The modifiers held at both calls (a Ctrl key holds itself down while it is pressed).
      for (const KeyTestCall& call : calls) {
        if (isModifier) continue;
        EXPECT_EQ(call.shift, modifier.shift);
        EXPECT_EQ(call.ctrl, modifier.ctrl);
      }
    }
  }
  // Guards the loop itself: if the names of the controls changed and every row were skipped, the
  // test would otherwise pass without trying a key.
  EXPECT_GT(keys, 40);
}

// ---------------------------------------------------------------------------------------------
// Speed and group keys
// ---------------------------------------------------------------------------------------------

TEST_F(KeyActionsTest, ShiftOneAndTheSpeedKeysSetTheSpeedOnReleaseOutsideMultiplayerOnly) {
  struct Case {
    int kind;
    int modifier;  // -1 none
    int key;
    float expected;
  };
  // Kind 0 lets the keys through: Shift with 1 gives speed 1 and the number pad key gives 2. With
  // kinds 1 and 4 the speed stays at the 3 it started from.
  const Case cases[] = {{0, kc::kLShift, kc::k1, 1.0f}, {0, -1, kc::kNP2, 2.0f}, {1, kc::kLShift, kc::k1, 3.0f},
                        {4, -1, kc::kNP2, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 1000 + c.key);
    game->SetSessionKindValue(c.kind);
    // The start value 3 differs from both speeds the keys can set, so a change and no change can
    // be told apart.
    zq_gamespeed.SetFloat(3.0f);
    if (c.modifier >= 0) Down(c.modifier);
    Down(c.key);
    EXPECT_EQ(zq_gamespeed.GetFloat(), 3.0f);  // nothing on the press
    // The modifier is still down here. The speed is set on the release of the key, so that is the
    // moment at which Shift has to be held.
    Up(c.key);
    if (c.modifier >= 0) Up(c.modifier);
    EXPECT_EQ(zq_gamespeed.GetFloat(), c.expected);
  }
  game->SetSessionKindValue(0);
}

TEST_F(KeyActionsTest, CtrlOneStoresGroupZeroAndAHeldOneRecallsOnce) {
  EVehicle* engine = Engine({0.0f, 0.0f, 0.0f});
  scene->SelectForPlayer(0, engine, true);
  Down(kc::kLCtrl);
  Tap(kc::k1);
  Up(kc::kLCtrl);
  EXPECT_TRUE(scene->IsInSelectionGroup(engine, 0));

  // With nothing selected, the engine can only become selected again through the recall.
  scene->DeselectAllForPlayer(0, false);
  Down(kc::k1);
  EXPECT_TRUE(engine->IsSelected());
  scene->DeselectAllForPlayer(0, false);
  // A second of frames with the key repeating.
  for (int i = 0; i < 60; ++i) Frame();
  // The selection was cleared while the key stayed down, so a repeat that recalled the group again
  // would show here. The latch set by the first press stops that.
  EXPECT_FALSE(engine->IsSelected());
  Up(kc::k1);
  // The release frees the latch, and the next tap recalls the group once more.
  EXPECT_EQ(GetKeyActionState().groupLatches[0], 0);
  Tap(kc::k1);
  EXPECT_TRUE(engine->IsSelected());
}

// ---------------------------------------------------------------------------------------------
// Camera keys
// ---------------------------------------------------------------------------------------------

TEST_F(KeyActionsTest, ZoomKeyHeldAndRepeatingKeepsMinus2000AndReleaseLeavesZero) {
  const CameraKeyState& camera = GetKeyActionState().camera;
  Down(kc::kPgUp);
  EXPECT_EQ(camera.zoomSpeed, -2000.0f);
  for (int i = 0; i < 60; ++i) Frame();
  // The press sets the speed and a repeat sets the same value; adding up would give a number that
  // grows with each repeat.
  EXPECT_EQ(camera.zoomSpeed, -2000.0f);
  Up(kc::kPgUp);
  EXPECT_EQ(camera.zoomSpeed, 0.0f);
}

TEST_F(KeyActionsTest, ToggleRotateConvertsEachHeldDirectionBothWays) {
  struct Case {
    void (*press)(float);
    uint32_t scrollBit;
    uint32_t rotateBit;
    float rotation, tilt, sideways, forward;
  };
  // Each row names a direction, its bit for scrolling, its bit for rotating and the four speeds
  // expected in rotate mode. Left and right turn the camera, up and down tilt it.
  const Case cases[] = {
      {&keyaction::Right, CameraKeyState::kRight, CameraKeyState::kRotateRight, 1400.0f, 0.0f, 3000.0f, 0.0f},
      {&keyaction::Left, CameraKeyState::kLeft, CameraKeyState::kRotateLeft, -1400.0f, 0.0f, -3000.0f, 0.0f},
      {&keyaction::Up, CameraKeyState::kForward, CameraKeyState::kRotateForward, 0.0f, -700.0f, 0.0f, -3000.0f},
      {&keyaction::Down, CameraKeyState::kBack, CameraKeyState::kRotateBack, 0.0f, 700.0f, 0.0f, 3000.0f},
  };
  const CameraKeyState& camera = GetKeyActionState().camera;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrollBit);
    GetKeyActionState().camera.Reset();
    c.press(1.0f);
    EXPECT_EQ(camera.directionBits, c.scrollBit);
    keyaction::ToggleRotate(1.0f);
    EXPECT_TRUE(camera.rotateMode);
    // The held direction changes its bit at once, without a new press. For Right the rotate bit
    // replaces the scroll bit and the rotation becomes 1400, while the sideways speed of 3000 is
    // still set.
    EXPECT_EQ(camera.directionBits, c.rotateBit);
    EXPECT_EQ(camera.rotationSpeed, c.rotation);
    EXPECT_EQ(camera.tiltSpeed, c.tilt);
    EXPECT_EQ(camera.scrollSideways, c.sideways);
    EXPECT_EQ(camera.scrollForward, c.forward);
    keyaction::ToggleRotate(-1.0f);
    EXPECT_FALSE(camera.rotateMode);
    // Going back restores the scroll bit, since the key still counts as held, but all four speeds
    // drop to 0.
    EXPECT_EQ(camera.directionBits, c.scrollBit);
    EXPECT_EQ(camera.rotationSpeed, 0.0f);
    EXPECT_EQ(camera.tiltSpeed, 0.0f);
    EXPECT_EQ(camera.scrollSideways, 0.0f);
    EXPECT_EQ(camera.scrollForward, 0.0f);
  }
  // Through the keys: D held, then Ctrl turns it into the rotate bit; D's release clears that.
  GetKeyActionState().camera.Reset();
  Down(kc::kD);
  Down(kc::kLCtrl);
  EXPECT_EQ(camera.directionBits, CameraKeyState::kRotateRight);
  Up(kc::kD);
  // The key was pressed as a scroll key and released as a rotate key. The release must clear the
  // bit that Ctrl turned it into, or the camera would go on turning with no key held.
  EXPECT_EQ(camera.directionBits, 0u);
  EXPECT_EQ(camera.rotationSpeed, 0.0f);
  Up(kc::kLCtrl);
  EXPECT_EQ(camera.directionBits, 0u);
}

// ---------------------------------------------------------------------------------------------
// Pause, Escape and the number keys
// ---------------------------------------------------------------------------------------------

TEST_F(KeyActionsTest, PauseKeyPausesASinglePlayerGameButNotAClientOrAPausedGame) {
  // Kind 4 is the client's game: the key neither pauses it nor refreshes the speed window.
  game->SetSessionKindValue(4);
  sessionHost.speedRefreshes = 0;
  Tap(kc::kP);
  EXPECT_FALSE(game->IsPaused());
  EXPECT_EQ(sessionHost.speedRefreshes, 0);

  game->SetSessionKindValue(0);
  Tap(kc::kP);
  EXPECT_TRUE(game->IsPaused());
  EXPECT_EQ(host.calls, std::vector<std::string>{"pause-page"});
  // Paused, the input is blocked: the key neither pauses again nor resumes.
  host.calls.clear();
  Tap(kc::kP);
  EXPECT_TRUE(game->IsPaused());
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(KeyActionsTest, EscapeGoesToAnOpenWindowFirstThenToTheMenuOfTheGameKind) {
  host.windowTakesEscape = true;
  Tap(kc::kEscape);
  // The window took the key, so the handling ends with the offer; no menu opens and the game goes
  // on.
  EXPECT_EQ(host.calls, std::vector<std::string>{"escape-offered"});
  EXPECT_FALSE(game->IsPaused());

  // A scripted mission: the main in-game menu, no pause.
  host.windowTakesEscape = false;
  host.calls.clear();
  Tap(kc::kEscape);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"escape-offered", "main-menu"}));
  EXPECT_FALSE(game->IsPaused());

  // A single player's freeplay game: the in-game menu and the pause.
  game->SetFreeplay(true);
  host.calls.clear();
  Tap(kc::kEscape);
  // The window is offered the key in every case, also when no window takes it. The number after
  // the colon is the value of the menu kind.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"escape-offered", "ingame-menu:0"}));
  EXPECT_TRUE(game->IsPaused());
  game->SetFreeplay(false);
}

TEST_F(KeyActionsTest, NumberKeySevenCallsTheMissionOnReleaseWithItsModifiers) {
  Down(kc::k7);
  EXPECT_TRUE(mission->keys.empty());
  Up(kc::k7);
  Down(kc::kLShift);
  // The right Ctrl key counts as Ctrl just like the left one used in other tests.
  Down(kc::kRCtrl);
  Tap(kc::k7);
  Up(kc::kRCtrl);
  Up(kc::kLShift);
  EXPECT_EQ(mission->keys, (std::vector<std::string>{"7:--", "7:SC"}));
  game->SetInputBlocked(true);
  Tap(kc::k7);
  // The count stays at two from the taps before, so blocked input keeps the key from the mission.
  EXPECT_EQ(mission->keys.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Developer keys
// ---------------------------------------------------------------------------------------------

TEST_F(KeyActionsTest, CheatMoneyNeedsTheMasterSwitchShiftAndCtrl) {
  struct Case {
    bool master, shift, ctrl;
  };
  // The first three rows each leave out one of the three conditions, and only the last has them
  // all. Then 50 + 100000 gives 100050.
  const Case cases[] = {{false, true, true}, {true, false, true}, {true, true, false}, {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.master * 100 + c.shift * 10 + c.ctrl);
    cheat_mastermode.SetBool(c.master);
    mission->SetMoney(50);
    if (c.shift) Down(kc::kLShift);
    if (c.ctrl) Down(kc::kLCtrl);
    Tap(kc::kF11);
    if (c.ctrl) Up(kc::kLCtrl);
    if (c.shift) Up(kc::kLShift);
    EXPECT_EQ(mission->GetMoney(), c.master && c.shift && c.ctrl ? 100050 : 50);
  }
}

TEST_F(KeyActionsTest, TheHiddenSequenceNeedsEachStepWithinASecondAndStartsAgainAfterALateOne) {
  auto step = [&](int index, uint32_t afterMs) {
    // The clock moves before the key is pressed, so the given time is the gap to the step before.
    host.ms += afterMs;
    Tap(kc::kCheat[index]);
  };
  // The fourth step comes 1000 ms late: the sequence fails.
  for (int i = 0; i < 5; ++i) step(i, i == 3 ? 1000 : 999);
  EXPECT_FALSE(cheat_mastermode.GetBool());
  // Steps out of order fail too.
  step(0, 10);
  // The second step is left out here, so the right keys after it do not count.
  step(2, 10);
  step(3, 10);
  step(4, 10);
  EXPECT_FALSE(cheat_mastermode.GetBool());
  // From the first step again, in time.
  for (int i = 0; i < 5; ++i) step(i, 999);
  EXPECT_TRUE(cheat_mastermode.GetBool());
  // Success also shows a text on the screen.
  EXPECT_FALSE(game->GetTimedText().IsEmpty());

  // A client cannot start it.
  cheat_mastermode.SetBool(false);
  game->SetSessionKindValue(4);
  for (int i = 0; i < 5; ++i) step(i, 10);
  EXPECT_FALSE(cheat_mastermode.GetBool());
  game->SetSessionKindValue(0);
}

TEST_F(KeyActionsTest, KillKeyNeedsTheDeveloperSwitchAndHurtsTheSelectedPerson) {
  constexpr int kNP4 = 163;
  EPerson* person = Unit({0.0f, 0.0f, 0.0f});
  scene->SelectForPlayer(0, person, true);
  Tap(kNP4);
  EXPECT_EQ(person->GetInjuryState(), 0);
  cheat_developerkeys.SetBool(true);
  game->SetInputBlocked(true);
  Tap(kNP4);
  EXPECT_EQ(person->GetInjuryState(), 0);
  game->SetInputBlocked(false);
  Down(kc::kRCtrl);
  Tap(kNP4);
  Up(kc::kRCtrl);
  EXPECT_NE(person->GetInjuryState(), 0);
}

// ---------------------------------------------------------------------------------------------
// Camera jumps and zoom
// ---------------------------------------------------------------------------------------------

TEST_F(KeyActionsTest, JumpKeyVisitsOwnVehiclesThenPersonsInsideTheBoundaryAndResetsWithoutOne) {
  // The square reaches 10000 to each side. The vehicle at x 20000 lies beyond it, and the foreign
  // one lies inside but is not the player's, so the jumps must pass over both.
  SetBoundary(-10000.0f, -10000.0f, 10000.0f, 10000.0f);
  EVehicle* first = Engine({1000.0f, 0.0f, 0.0f});
  EVehicle* outside = Engine({20000.0f, 0.0f, 0.0f});
  EVehicle* foreign = AddVehicle(enginePrototype.get(), {0.0f, 1000.0f, 0.0f}, 30.0f);
  foreign->SetControllable(false, false);
  EPerson* person = Unit({-2000.0f, 500.0f, 0.0f});
  (void)outside;
  (void)foreign;
  // After the last person the search ends (-1, the camera stays); the next starts over.
  const std::vector<std::pair<int32_t, eng::Vec3>> visits = {{first->GetId(), {1000.0f, 0.0f, 0.0f}},
                                                             {person->GetId(), {-2000.0f, 500.0f, 0.0f}},
                                                             {-1, {-2000.0f, 500.0f, 0.0f}},
                                                             {first->GetId(), {1000.0f, 0.0f, 0.0f}}};
  // Four presses: the vehicle, the person, then the end of the search with -1 while the view stays
  // on the person, and the vehicle again.
  for (const auto& [id, at] : visits) {
    Tap(kc::kN);
    EXPECT_EQ(game->GetLastJumpUnit(), id);
    ExpectViewCentredOn(at);
  }
  // Nobody of the player's inside the boundary any more.
  first->mPosition = eng::Vec3{30000.0f, 0.0f, 0.0f};
  person->mPosition = eng::Vec3{30000.0f, 500.0f, 0.0f};
  // The start value -1 searches from the beginning. Both units now stand outside, so the call
  // answers false and the last jump is reset to -1.
  EXPECT_FALSE(game->JumpToNextUnit(-1));
  EXPECT_EQ(game->GetLastJumpUnit(), -1);
}

TEST_F(KeyActionsTest, IdleJumpKeyDoesNothingWhileTheJumpKeyIsHeldAndSkipsBusyUnits) {
  EVehicle* busy = Engine({1000.0f, 0.0f, 0.0f});
  EPerson* idle = Unit({-2000.0f, 0.0f, 0.0f});
  // A long wait gives the engine an action, which is what makes it count as busy for the idle
  // jump.
  GenericObject(busy).PushActionWait(APM_APPEND, 100.0f);
  ASSERT_TRUE(busy->HasActions());
  Down(kc::kN);
  // The plain jump key does not ask whether a unit is busy, so it goes to the engine first.
  EXPECT_EQ(game->GetLastJumpUnit(), busy->GetId());
  const eng::Vec3 camera = scene->mCamera->GetPositionRef();
  Tap(kc::kI);
  // The jump key is still down, so the idle key must change neither the last unit nor the camera.
  EXPECT_EQ(game->GetLastJumpUnit(), busy->GetId());
  EXPECT_EQ(scene->mCamera->GetPositionRef().x, camera.x);
  Up(kc::kN);
  Tap(kc::kI);
  EXPECT_EQ(game->GetLastJumpUnit(), idle->GetId());
}

TEST_F(KeyActionsTest, EntryKeyTakesTheNearestCandidateWithin200ElseTheFirst) {
  // Two land entries with an engine parked at each, one entry without a vehicle.
  AddEntry(EntryExitPoint::kMediumLand, 500, {-6000.0f, 0.0f, 0.0f}, 300.0f);
  AddEntry(EntryExitPoint::kMediumLand, 500, {3000.0f, 3000.0f, 0.0f}, 300.0f);
  // No vehicle stands at this entry, so it is no candidate for the jump.
  AddEntry(EntryExitPoint::kMediumLand, 500, {9000.0f, 0.0f, 0.0f}, 300.0f);
  Engine({-5700.0f, 0.0f, 0.0f});
  Engine({3300.0f, 3000.0f, 0.0f});
  // The view near the second entry's target: the second.
  scene->mCamera->SetPosition(scene->mCamera->GetPositionRef() - ViewCentre() + eng::Vec3{3350.0f, 3000.0f, 0.0f});
  const eng::Vec3 before = scene->mCamera->GetPositionRef();
  game->JumpToEntryPoint();
  // Only 50 away: the camera stays and the mission hears nothing.
  EXPECT_EQ(scene->mCamera->GetPositionRef().x, before.x);
  EXPECT_EQ(mission->jumps, 0);
  // Far from both: the first candidate.
  scene->mCamera->SetPosition(scene->mCamera->GetPositionRef() + eng::Vec3{0.0f, -8000.0f, 0.0f});
  game->JumpToEntryPoint();
  // From (3350, -5000) the second target is about 8000 away and the first about 10300. The first
  // is taken all the same: beyond 200 the order of the entries decides and not the distance.
  ExpectViewCentredOn({-5700.0f, 0.0f, 0.0f});
  EXPECT_EQ(mission->jumps, 1);
}

TEST_F(KeyActionsTest, ZoomCameraKeepsTheHeightWithinTheLimits) {
  struct Case {
    bool free;
    float step;
    float expected;
  };
  // The steps are far larger than the whole range, so each case ends exactly at a limit: 1800 or
  // 3400 normally, and the game's own lowest and highest height with the free camera.
  const Case cases[] = {{false, -100000.0f, 1800.0f}, {false, 100000.0f, 3400.0f},
                        {true, -100000.0f, Game::kCameraLowest}, {true, 100000.0f, Game::kCameraHighest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step * (c.free ? 1.0f : -1.0f));
    zq_freecamera.SetBool(c.free);
    scene->mCamera->SetPosition(eng::Vec3{0.0f, 0.0f, 2500.0f});
    game->ZoomCamera(0.0f, 0.0f, c.step);
    EXPECT_NEAR(scene->mCamera->GetPositionRef().z, c.expected, 0.01f);
  }
}

// ---------------------------------------------------------------------------------------------
// Unit keys
// ---------------------------------------------------------------------------------------------

TEST_F(KeyActionsTest, BlueLightKeySwitchesTheSelectionsLightsOnAndWithShiftOff) {
  EVehicle* engine = Engine({0.0f, 0.0f, 0.0f});
  scene->SelectForPlayer(0, engine, true);
  // The lights are put out first, so that finding them on afterwards is the work of the key.
  engine->SetBlueLights(false);
  ASSERT_FALSE(engine->IsBlueLightOn());
  Tap(kc::kB);
  EXPECT_TRUE(engine->IsBlueLightOn());
  Down(kc::kLShift);
  Tap(kc::kB);
  Up(kc::kLShift);
  EXPECT_FALSE(engine->IsBlueLightOn());
}

TEST_F(KeyActionsTest, SendHomeOrdersOnlyOwnInterruptibleVehiclesThatHaveTheCommand) {
  new KeyTestCommand("GoHome");  // the registry deletes it
  EVehicle* own = Engine({0.0f, 0.0f, 0.0f});
  EVehicle* stuck = Engine({500.0f, 0.0f, 0.0f});
  EVehicle* foreign = AddVehicle(enginePrototype.get(), {1000.0f, 0.0f, 0.0f}, 30.0f);
  foreign->SetControllable(false, false);
  EVehicle* without = Engine({1500.0f, 0.0f, 0.0f});
  // The fourth vehicle is the player's own and selected too, but lacks the command, so it must be
  // passed over.
  for (EVehicle* vehicle : {own, stuck, foreign}) vehicle->AddCommand("GoHome", true);
  stuck->mInterruptible = false;
  for (EVehicle* vehicle : {own, stuck, foreign, without}) scene->SelectForPlayer(0, vehicle, false);
  keyaction::SendHome(1.0f);
  // The value 1 is the press and -1 the release. The order is given on the release, so nothing may
  // have happened yet.
  EXPECT_FALSE(own->HasAction("EActionExecuteCommand"));
  keyaction::SendHome(-1.0f);
  EXPECT_TRUE(own->HasAction("EActionExecuteCommand"));
  EXPECT_FALSE(stuck->HasAction("EActionExecuteCommand"));
  EXPECT_FALSE(foreign->HasAction("EActionExecuteCommand"));
  EXPECT_FALSE(without->HasAction("EActionExecuteCommand"));
}

}  // namespace
