// The session's key actions: registration in their fixed order, the default bindings, the
// camera keys, the speed keys, the group keys with their latches and the number keys 7 to 0.
#include "game/session/key_actions.h"

#include <chrono>
#include <cmath>

#include "baselib/console.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/session_selection.h"
#include "input/devices.h"
#include "input/inputmgr.h"

namespace {

// The part before the dot in the default bindings ("ui.Left") repeats this name, so the two have
// to change together.
constexpr const char* kKeyActionContext = "ui";
// One state for the whole process, shared by the handlers below: camera bits and speeds, and the
// group latches. Handlers add to and subtract from the speeds instead of assigning them, so each
// press needs its matching release to bring a speed back to where it was.
KeyActionState gKeyActionState;
KeyActionHost gDefaultKeyActionHost;
// Never null, since SetKeyActionHost turns null into the default host. GetKeyActionHost can
// therefore dereference it unchecked.
KeyActionHost* gKeyActionHost = &gDefaultKeyActionHost;

// Without an input manager or a keyboard the key counts as up, so the modifier tests need no check
// of their own.
bool KeyActionKeyHeld(int keyCode) {
  const InputManager* input = InputManager::Get();
  const KeyboardDevice* keyboard = input != nullptr ? input->GetKeyboard() : nullptr;
  return keyboard != nullptr && keyboard->IsKeyDown(keyCode) != 0;
}

// The session is there, not blocked, and its mission (when `needMission`) does not lock input.
Game* KeyActionOpenSession(bool needMission) {
  Game* game = Game::Get();
  if (game == nullptr || game->IsInputBlocked()) return nullptr;
  EMission* mission = game->GetMission();
  // With `needMission` a missing mission closes the session just as a locked one does, so a caller
  // passing true may rely on a mission being there.
  if (needMission && (mission == nullptr || mission->IsInputLocked())) return nullptr;
  return game;
}

// One camera direction key: in rotate mode its rotate bit with the turn or tilt speed, else its
// scroll bit.
void KeyActionDirection(float value, uint32_t scrollBit, uint32_t rotateBit, float* speed, float speedStep) {
  // Only full steps count. A press arrives as a positive value and a release as a negative one,
  // and anything between -1 and 1 is dropped before it can touch bits or speeds.
  if (std::fabs(value) < 1.0f) return;
  CameraKeyState& camera = gKeyActionState.camera;
  // The bit follows the mode at this moment, not the mode at the time of the press. That works
  // because ToggleRotate moves held bits over when the mode changes, so a release finds the bit
  // that is actually set.
  const uint32_t bit = camera.rotateMode ? rotateBit : scrollBit;
  if (value > 0.0f)
    camera.directionBits |= bit;
  else
    camera.directionBits &= ~bit;
  // The signed value makes press and release cancel out: Right adds 1400 * 1 when pressed and 1400
  // * -1 when released, leaving 0. In scroll mode the speed is untouched and the bit alone carries
  // the key.
  if (camera.rotateMode && speed != nullptr) *speed += speedStep * value;
}

// Stores or recalls a group once per key press. The latch is set by the first press value and
// cleared by the release, so repeated press values from a held key do nothing more. `group` counts
// from 0 and indexes the latches directly, so it must stay within 0 to 5.
void KeyActionGroup(float value, int group) {
  Game* game = KeyActionOpenSession(true);
  if (game == nullptr) return;
  uint8_t& latch = gKeyActionState.groupLatches[static_cast<size_t>(group)];
  // Shift on the first three group keys makes them the speed keys.
  if (group < 3 && KeyActionShiftHeld() && latch == 0) {
    // The speed changes on release only, so the press passes through here without effect and
    // without setting the latch. The latch test above matters when Shift comes late: if 2 was
    // pressed alone and Shift is added before letting go, the latch is 1, and the release clears
    // it instead of changing the speed.
    keyaction::SetSpeedKey(value, static_cast<float>(group + 1));
    return;
  }
  if (value < 0.0f) {
    latch = 0;
    return;
  }
  if (latch != 0) return;
  // Latched before the scene is looked up, so a press without a scene is used up too and does not
  // fire later while the key is still down.
  latch = 1;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (KeyActionCtrlHeld())
    scene->StoreSelectionGroup(group);
  else
    scene->RecallSelectionGroup(group);
}

// The number keys: on release, not blocked, with a mission.
EMission* KeyActionNumberKeyMission(float value) {
  // Unlike KeyActionOpenSession this does not ask whether the mission locks input, so the number
  // keys reach a locked mission as well.
  Game* game = Game::Get();
  if (value >= 0.0f || game == nullptr || game->IsInputBlocked()) return nullptr;
  return game->GetMission();
}

}  // namespace

// Accepts the key at position `index` of a sequence if it is the expected one and came soon
// enough. Index 0 is accepted at any time and restarts the sequence: 0, 1 leaves step at 2, and
// another 0 sets it back to 1. A wrong or late key resets the progress and returns false.
bool TimedKeySequence::Advance(int32_t index, uint32_t nowMs) {
  // The unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 4
  // it gives 10. A plain comparison of the two times would fail there.
  const bool inTime = step > 0 && nowMs - lastStepMs < kStepWindowMs;
  if (index == 0 || (step == index && inTime)) {
    step = index + 1;
    lastStepMs = nowMs;
    return true;
  }
  Reset();
  return false;
}

KeyActionState& GetKeyActionState() { return gKeyActionState; }

// The steady clock does not jump when the computer's time is set, which suits measuring gaps
// between keys. Cut to 32 bits the value wraps after about 49.7 days, so use it for differences,
// not as a point in time.
uint32_t KeyActionHost::GetMilliseconds() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void KeyActionHost::PauseWithPausePage() {
  if (Game* game = Game::Get()) game->Pause(true, true);
}

void KeyActionHost::ToggleHighlightIcons() {
  if (Game* game = Game::Get()) game->SetHighlightIconsShown(!game->AreHighlightIconsShown());
}

void KeyActionHost::DropStatusBars() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The next node is fetched from the current one after the call, so removing a bar must leave the
  // object's node in this list. Nodes whose value does not convert to a game object are skipped.
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node))
    if (EGenericObject* object = AsGameObject(node->mValue)) object->RemoveExtinguishBar();
}

// Returns the object's id, or -1 when there is no session, no cursor position or nothing under the
// cursor.
int32_t KeyActionHost::PickObjectUnderMouse() {
  Game* game = Game::Get();
  float x = 0.0f;
  float y = 0.0f;
  if (game == nullptr || !GetSelectionHud().GetCursorPosition(x, y)) return -1;
  const EGenericObject* object = game->PickEntityAt(x, y);
  return object != nullptr ? object->GetId() : -1;
}

// The host is kept as a plain pointer and not owned: it must outlive its use here, or be replaced
// by passing null before it goes away.
void SetKeyActionHost(KeyActionHost* host) { gKeyActionHost = host != nullptr ? host : &gDefaultKeyActionHost; }
KeyActionHost& GetKeyActionHost() { return *gKeyActionHost; }

bool KeyActionShiftHeld() { return KeyActionKeyHeld(kKeyLShift) || KeyActionKeyHeld(kKeyRShift); }
bool KeyActionCtrlHeld() { return KeyActionKeyHeld(kKeyLCtrl) || KeyActionKeyHeld(kKeyRCtrl); }
bool KeyActionRightCtrlHeld() { return KeyActionKeyHeld(kKeyRCtrl); }
bool KeyActionLeftCtrlHeld() { return KeyActionKeyHeld(kKeyLCtrl); }

// The mouse speed only ever enlarges a movement. At 2000 the factor is 2 and a delta of 5 becomes
// 10; at 500 the factor would be 0.5, so the delta stays 5.
float ScaleMouseDelta(float delta, float mouseSpeed) {
  const float factor = mouseSpeed / 1000.0f;
  return factor >= 1.0f ? delta * factor : delta;
}

// Several controls may share an action, as W and Up do. Each name after "ui." has to match an
// entry of kKeyActions. The count constant must follow the list: too many entries do not compile,
// too few leave empty ones at the end that would still be passed to Bind.
const std::array<DefaultKeyBinding, kDefaultKeyBindingCount> kDefaultKeyBindings = {{
    {"Mouse0.Button0", "ui.LeftClick"},
    {"Mouse0.Button1", "ui.RightClick"},
    {"Keyboard0.PgUp", "ui.ZoomIn"},
    {"Keyboard0.PgDown", "ui.ZoomOut"},
    {"Keyboard0.Right", "ui.Right"},
    {"Keyboard0.Left", "ui.Left"},
    {"Keyboard0.Up", "ui.Up"},
    {"Keyboard0.Down", "ui.Down"},
    {"Keyboard0.W", "ui.Up"},
    {"Keyboard0.A", "ui.Left"},
    {"Keyboard0.S", "ui.Down"},
    {"Keyboard0.D", "ui.Right"},
    {"Keyboard0.Home", "ui.Entry"},
    {"Keyboard0.NP+", "ui.ZoomIn"},
    {"Keyboard0.NP-", "ui.ZoomOut"},
    {"Keyboard0.N", "ui.JumpToSquad"},
    {"Keyboard0.Enter", "ui.CenterCamZ"},
    {"Keyboard0.Return", "ui.CenterCamZ"},
    {"Keyboard0.LCtrl", "ui.ToggleRotate"},
    {"Keyboard0.RCtrl", "ui.ToggleRotate"},
    {"Keyboard0.NP0", "ui.SendHome"},
    {"Keyboard0.NP1", "ui.SpeedOne"},
    {"Keyboard0.NP2", "ui.SpeedTwo"},
    {"Keyboard0.NP3", "ui.SpeedThree"},
    {"Keyboard0.1", "ui.GroupOne"},
    {"Keyboard0.2", "ui.GroupTwo"},
    {"Keyboard0.3", "ui.GroupThree"},
    {"Keyboard0.4", "ui.GroupFour"},
    {"Keyboard0.5", "ui.GroupFive"},
    {"Keyboard0.6", "ui.GroupSix"},
    {"Keyboard0.7", "ui.OnKey7"},
    {"Keyboard0.8", "ui.OnKey8"},
    {"Keyboard0.9", "ui.OnKey9"},
    {"Keyboard0.0", "ui.OnKey0"},
    {"Keyboard0.Tab", "ui.SwitchObjectives"},
    {"Keyboard0.F1", "ui.SwitchBaseFireDept"},
    {"Keyboard0.F2", "ui.SwitchBasePolice"},
    {"Keyboard0.F3", "ui.SwitchBaseAmbulance"},
    {"Keyboard0.F4", "ui.SwitchBaseTHW"},
    {"Keyboard0.NP4", "ui.Kill"},
    {"Keyboard0.NP5", "ui.Burn"},
    {"Keyboard0.B", "ui.ToggleBL"},
    {"Keyboard0.Space", "ui.EnableHighlightingIcons"},
    {"Keyboard0.I", "ui.JumpToIdleSquad"},
    {"Keyboard0.P", "ui.SwitchPause"},
    {"Mouse0.Z0+", "ui.ScrollUp"},
    {"Mouse0.Z0-", "ui.ScrollDown"},
    {"Keyboard0.NP/", "ui.OnToggleExtinguishBars"},
    {"Keyboard0.F5", "ui.SaveGame"},
    {"Keyboard0.F9", "ui.LoadGame"},
    {"Keyboard0.T", "ui.Chat"},
    {"Keyboard0.Escape", "ui.SwitchMenu"},
}};

// Registration walks this table from top to bottom, so an entry's place is its registration order.
// Actions without a default key, such as TiltCamDown, are listed too, so that they can be found by
// name.
const std::array<KeyActionEntry, kKeyActionCount> kKeyActions = {{
    {"LeftClick", &SessionLeftClickAction},
    {"RightClick", &SessionRightClickAction},
    {"TiltCamDown", &keyaction::TiltCamDown},
    {"TiltCamUp", &keyaction::TiltCamUp},
    {"Right", &keyaction::Right},
    {"Left", &keyaction::Left},
    {"Up", &keyaction::Up},
    {"Down", &keyaction::Down},
    {"Entry", &keyaction::Entry},
    {"ZoomIn", &keyaction::ZoomIn},
    {"ZoomOut", &keyaction::ZoomOut},
    {"JumpToSquad", &keyaction::JumpToSquad},
    {"CenterCamZ", &keyaction::CenterCamZ},
    {"ToggleRotate", &keyaction::ToggleRotate},
    {"SpeedOne", &keyaction::SpeedOne},
    {"SpeedTwo", &keyaction::SpeedTwo},
    {"SpeedThree", &keyaction::SpeedThree},
    {"GroupOne", &keyaction::GroupOne},
    {"GroupTwo", &keyaction::GroupTwo},
    {"GroupThree", &keyaction::GroupThree},
    {"GroupFour", &keyaction::GroupFour},
    {"GroupFive", &keyaction::GroupFive},
    {"GroupSix", &keyaction::GroupSix},
    {"JumpToIdleSquad", &keyaction::JumpToIdleSquad},
    {"SwitchMenu", &keyaction::SwitchMenu},
    {"SwitchObjectives", &keyaction::SwitchObjectives},
    {"SwitchBaseFireDept", &keyaction::SwitchBaseFireDept},
    {"SwitchBasePolice", &keyaction::SwitchBasePolice},
    {"SwitchBaseAmbulance", &keyaction::SwitchBaseAmbulance},
    {"SwitchBaseTHW", &keyaction::SwitchBaseTHW},
    {"InstantWin", &keyaction::InstantWin},
    {"InstantLose", &keyaction::InstantLose},
    {"Kill", &keyaction::Kill},
    {"Burn", &keyaction::Burn},
    {"SaveGame", &keyaction::SaveGame},
    {"LoadGame", &keyaction::LoadGame},
    {"ScrollUp", &keyaction::ScrollUp},
    {"ScrollDown", &keyaction::ScrollDown},
    {"RobotKey0", &keyaction::RobotKey0},
    {"RobotKey1", &keyaction::RobotKey1},
    {"RobotKey2", &keyaction::RobotKey2},
    {"RobotKey3", &keyaction::RobotKey3},
    {"SwitchPause", &keyaction::SwitchPause},
    {"ToggleBL", &keyaction::ToggleBL},
    {"EnableHighlightingIcons", &keyaction::EnableHighlightingIcons},
    {"Cheat0", &keyaction::Cheat0},
    {"Cheat1", &keyaction::Cheat1},
    {"Cheat2", &keyaction::Cheat2},
    {"Cheat3", &keyaction::Cheat3},
    {"Cheat4", &keyaction::Cheat4},
    {"OnKey7", &keyaction::OnKey7},
    {"OnKey8", &keyaction::OnKey8},
    {"OnKey9", &keyaction::OnKey9},
    {"OnKey0", &keyaction::OnKey0},
    {"SendHome", &keyaction::SendHome},
    {"OnToggleExtinguishBars", &keyaction::OnToggleExtinguishBars},
    {"OnVoice", &keyaction::OnVoice},
    {"CheatCAM", &keyaction::CheatCAM},
    {"CheatMoney", &keyaction::CheatMoney},
    {"Chat", &keyaction::Chat},
}};

// Registering comes before binding because BindDefaultKeys asks the input manager for handlers by
// action name, which works only once the names are known.
void Game::RegisterKeyActions() {
  InputManager* input = InputManager::Get();
  if (input == nullptr) return;
  for (const KeyActionEntry& action : kKeyActions) input->RegisterAction(action.name, action.handler);
  BindDefaultKeys();
}

void Game::BindDefaultKeys() {
  InputManager* input = InputManager::Get();
  if (input == nullptr) return;
  // Starting from a clean slate lets this be called again to return to the defaults without piling
  // up bindings.
  input->UnbindAll();
  // The game's keys are bound in the context "ui", which is current unless a screen made its own.
  if (input->GetContext().IsEmpty()) input->SetContext(BLString(kKeyActionContext));
  for (const char* action : {"Right", "Left", "Forward", "Backward"}) {
    // The actions of the shell's free camera may not exist in a game.
    if (input->HasAction(action)) input->UnBind(action);
  }
  // The start-up's direct handlers of these keys give way to the bindings.
  for (const char* control : {"Keyboard0.Home", "Keyboard0.End", "Keyboard0.1", "Keyboard0.2", "Keyboard0.3"})
    input->HardUnbind(control);
  // Comes after all the unbinding above, so that none of those steps can take a default binding
  // away again.
  for (const DefaultKeyBinding& binding : kDefaultKeyBindings) input->Bind(binding.control, binding.binding);
  static constexpr std::array<const char*, 5> kCheatActions = {"Cheat0", "Cheat1", "Cheat2", "Cheat3", "Cheat4"};
  // Key and action are paired by position, so kCheatSequenceKeys needs at least five keys in the
  // order of the names. The handler itself is bound here, not a "ui." name as in the table.
  for (size_t i = 0; i < kCheatActions.size(); ++i)
    input->HardBind(kCheatSequenceKeys[i], input->GetActionHandler(kCheatActions[i]));
  static constexpr std::array<std::array<const char*, 2>, 4> kHardKeys = {{{"Keyboard0.F12", "CheatCAM"},
                                                                          {"Keyboard0.F11", "CheatMoney"},
                                                                          {"Keyboard0.F7", "InstantWin"},
                                                                          {"Keyboard0.F8", "InstantLose"}}};
  for (const auto& [control, action] : kHardKeys) input->HardBind(control, input->GetActionHandler(action));
}

namespace keyaction {

// Adds on press and takes the same amount back on release. Positive tilt speed is down and
// negative is up, the same signs and size as Down and Up use in rotate mode, so opposite keys held
// together cancel out.
void TiltCamDown(float value) {
  if (std::fabs(value) >= 1.0f) gKeyActionState.camera.tiltSpeed += 700.0f * value;
}

void TiltCamUp(float value) {
  if (std::fabs(value) >= 1.0f) gKeyActionState.camera.tiltSpeed -= 700.0f * value;
}

void Right(float value) {
  KeyActionDirection(value, CameraKeyState::kRight, CameraKeyState::kRotateRight,
                     &gKeyActionState.camera.rotationSpeed, 1400.0f);
}
void Left(float value) {
  KeyActionDirection(value, CameraKeyState::kLeft, CameraKeyState::kRotateLeft, &gKeyActionState.camera.rotationSpeed,
                     -1400.0f);
}
void Up(float value) {
  KeyActionDirection(value, CameraKeyState::kForward, CameraKeyState::kRotateForward, &gKeyActionState.camera.tiltSpeed,
                     -700.0f);
}
void Down(float value) {
  KeyActionDirection(value, CameraKeyState::kBack, CameraKeyState::kRotateBack, &gKeyActionState.camera.tiltSpeed,
                     700.0f);
}

// Zooming in is the negative direction. As with tilting, the release adds the opposite amount, so
// holding ZoomIn and ZoomOut together gives 0.
void ZoomIn(float value) {
  if (std::fabs(value) >= 1.0f) gKeyActionState.camera.zoomSpeed -= 2000.0f * value;
}
void ZoomOut(float value) {
  if (std::fabs(value) >= 1.0f) gKeyActionState.camera.zoomSpeed += 2000.0f * value;
}

// Switches between scrolling and rotating while direction keys may be down. Held keys send no new
// press at the switch, so their bits and turn speeds are carried over here; otherwise the later
// release would clear the wrong bit and subtract a speed that was never added.
void ToggleRotate(float value) {
  CameraKeyState& c = gKeyActionState.camera;
  // One row per direction key. Its turn step must equal the speed step that key's handler passes
  // to KeyActionDirection, sign included, because one may add what the other takes back.
  struct Conversion {
    uint32_t scrollBit;
    uint32_t rotateBit;
    float CameraKeyState::*scroll;
    float scrollStep;
    float CameraKeyState::*turn;
    float turnStep;
  };
  // Entering rotate mode: each held scroll key becomes its rotate key; leaving it undoes this.
  static constexpr std::array<Conversion, 4> kConversions = {{
      {CameraKeyState::kRight, CameraKeyState::kRotateRight, &CameraKeyState::scrollSideways, 3000.0f,
       &CameraKeyState::rotationSpeed, 1400.0f},
      {CameraKeyState::kLeft, CameraKeyState::kRotateLeft, &CameraKeyState::scrollSideways, -3000.0f,
       &CameraKeyState::rotationSpeed, -1400.0f},
      {CameraKeyState::kForward, CameraKeyState::kRotateForward, &CameraKeyState::scrollForward, -3000.0f,
       &CameraKeyState::tiltSpeed, -700.0f},
      {CameraKeyState::kBack, CameraKeyState::kRotateBack, &CameraKeyState::scrollForward, 3000.0f,
       &CameraKeyState::tiltSpeed, 700.0f},
  }};
  if (value >= 1.0f) {
    c.rotateMode = true;
    for (const Conversion& k : kConversions) {
      // Moving the bit also guards against repeats: a second press value finds no scroll bit left
      // and adds nothing twice.
      if ((c.directionBits & k.scrollBit) == 0) continue;
      c.directionBits = (c.directionBits & ~k.scrollBit) | k.rotateBit;
      // Example: Right is held, then rotate mode starts, and the rotation speed goes from 0 to
      // 1400. Letting go of Right now runs its handler in rotate mode, which adds 1400 * -1 and
      // ends at 0.
      c.*k.turn += k.turnStep;
      c.*k.scroll += k.scrollStep;
    }
  } else if (value < 0.0f) {
    c.rotateMode = false;
    for (const Conversion& k : kConversions) {
      if ((c.directionBits & k.rotateBit) == 0) continue;
      c.directionBits = (c.directionBits & ~k.rotateBit) | k.scrollBit;
      c.*k.scroll -= k.scrollStep;
      // Has to happen here, since after the switch the key's release only clears its scroll bit
      // and leaves the turn speed alone. Without it the camera speed would stay at 1400 after
      // Right is let go.
      c.*k.turn -= k.turnStep;
    }
  }
}

// Shared by the speed keys and by Shift with the first three group keys. It acts on release, and
// not in multiplayer or while the vehicle browser is open.
void SetSpeedKey(float value, float speed) {
  Game* game = KeyActionOpenSession(true);
  if (game == nullptr || game->IsMultiplayerSession() || GetKeyActionHost().IsVehicleBrowserOpen()) return;
  if (value >= 0.0f) return;
  // The variable is set first so that the window refresh that follows can pick up the new speed.
  zq_gamespeed.SetFloat(speed);
  GetSessionHost().RefreshGameSpeedWindow();
}

void SpeedOne(float value) { SetSpeedKey(value, 1.0f); }
void SpeedTwo(float value) { SetSpeedKey(value, 2.0f); }
void SpeedThree(float value) { SetSpeedKey(value, 3.0f); }

// The group keys pass a zero-based index, so GroupOne is group 0; with Shift the first three
// become speeds 1 to 3.
void GroupOne(float value) { KeyActionGroup(value, 0); }
void GroupTwo(float value) { KeyActionGroup(value, 1); }
void GroupThree(float value) { KeyActionGroup(value, 2); }
void GroupFour(float value) { KeyActionGroup(value, 3); }
void GroupFive(float value) { KeyActionGroup(value, 4); }
void GroupSix(float value) { KeyActionGroup(value, 5); }

// Shift and Ctrl are read when the number key is let go, so a modifier released before it no
// longer counts.
void OnKey7(float value) {
  if (EMission* mission = KeyActionNumberKeyMission(value)) mission->OnKey7(KeyActionShiftHeld(), KeyActionCtrlHeld());
}
void OnKey8(float value) {
  if (EMission* mission = KeyActionNumberKeyMission(value)) mission->OnKey8(KeyActionShiftHeld(), KeyActionCtrlHeld());
}
void OnKey9(float value) {
  if (EMission* mission = KeyActionNumberKeyMission(value)) mission->OnKey9(KeyActionShiftHeld(), KeyActionCtrlHeld());
}
void OnKey0(float value) {
  if (EMission* mission = KeyActionNumberKeyMission(value)) mission->OnKey0(KeyActionShiftHeld(), KeyActionCtrlHeld());
}

// Takes no action, but the action table needs a handler for the name.
void OnVoice(float value) { (void)value; }

// The value is passed on unfiltered, so QuickSave receives presses and releases alike, and no
// check for a blocked session is made here.
void SaveGame(float value) {
  if (Game* game = Game::Get()) game->QuickSave(value);
}

}  // namespace keyaction
