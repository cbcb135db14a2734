// The session's named key actions: the handlers Game::RegisterKeyActions registers with the input
// manager, the default bindings Game::BindDefaultKeys installs, and the state the handlers keep
// (camera keys, group-key latches, the quick-load latch, the jump keys held, the timed developer
// sequences).
//
// Handlers receive the control's value: above 0 pressed (1.0 for a key, 0.5 for a key repeat),
// below 0 released (-1.0). Most of them act on release. Modifier keys (Shift, Ctrl, Alt) are read
// from the input manager's keyboard when a handler runs.
//
// What the handlers ask of the HUD, the front-end screens and the application (windows, menus,
// the video, the briefing screen, the chat input, the order menu, the campaign progress, the
// savegame loader, the clock of the timed sequences) goes through KeyActionHost; its default does
// nothing and answers "nothing open". Main thread only.
//
// The handlers are split by family: key_actions.cpp (registration, bindings, camera keys, speed
// and group keys, number keys), key_actions_menu.cpp (menus, windows, pause, load, chat, scroll,
// status bars), key_actions_jump.cpp (camera jumps, zoom, blue lights, send home),
// key_actions_dev.cpp (developer keys and the timed sequences).
#pragma once

#include <array>
#include <cstdint>

#include "baselib/blstring.h"

// The camera keys' state, which the camera control reads (scrolling while bits 0x1..0x8 are set,
// turning by the rotation speed, zooming by the zoom speed).
struct CameraKeyState {
  static constexpr uint32_t kRight = 0x1;
  static constexpr uint32_t kLeft = 0x2;
  static constexpr uint32_t kForward = 0x4;
  static constexpr uint32_t kBack = 0x8;
  static constexpr uint32_t kRotateRight = 0x10;
  static constexpr uint32_t kRotateLeft = 0x20;
  static constexpr uint32_t kRotateForward = 0x40;
  static constexpr uint32_t kRotateBack = 0x80;

  uint32_t directionBits = 0;
  bool rotateMode = false;
  float rotationSpeed = 0.0f;
  float tiltSpeed = 0.0f;
  float zoomSpeed = 0.0f;
  float scrollForward = 0.0f;
  float scrollSideways = 0.0f;

  // Everything back to 0 (the camera control does this whenever no camera key is held).
  void Reset() { *this = CameraKeyState{}; }
};

// A sequence of timed steps: each step counts only within kStepWindowMs of the previous one.
struct TimedKeySequence {
  static constexpr uint32_t kStepWindowMs = 1000;
  int32_t step = 0;  // steps taken so far (0: not started)
  uint32_t lastStepMs = 0;

  void Reset() { *this = TimedKeySequence{}; }
  // The step `index` (0 starts): counts when the sequence stands at `index` and, after the first,
  // within the window. A step that does not count resets the sequence (a first step may start it
  // again at once). True when the step counted.
  bool Advance(int32_t index, uint32_t nowMs);
};

struct KeyActionState {
  static constexpr int kGroupKeys = 6;
  CameraKeyState camera;
  std::array<uint8_t, kGroupKeys> groupLatches{};
  bool loadingGame = false;
  // "JumpToSquad" / "JumpToIdleSquad" held: the camera control follows the last jump unit.
  bool jumpToSquadHeld = false;
  bool jumpToIdleSquadHeld = false;
  TimedKeySequence cheatSequence;
  TimedKeySequence robotSequence;

  void Reset() { *this = KeyActionState{}; }
};
KeyActionState& GetKeyActionState();

// The session kind the in-game menu is opened for.
enum class IngameMenuKind : int32_t { kSinglePlayer = 0, kHost = 1, kClient = 2 };

class KeyActionHost {
 public:
  virtual ~KeyActionHost() = default;
  // The millisecond clock of the timed sequences (by default the steady clock).
  virtual uint32_t GetMilliseconds() const;
  // Escape: the open windows of the front-end screens and the HUD are asked in their fixed order;
  // the first open one gets its back or close action (true: the key was taken).
  virtual bool OfferEscapeToWindows() { return false; }
  // The main in-game menu opens, or closes when open; the in-game menu with the buttons of a
  // session kind opens.
  virtual void ToggleMainIngameMenu() {}
  virtual void OpenIngameMenu(IngameMenuKind kind) { (void)kind; }
  // The cursor shows the command popup menu's default image.
  virtual void ShowDefaultCursor() {}
  // The game pauses through the HUD's pause page.
  virtual void PauseWithPausePage();
  // The full-screen video; the loading-and-briefing screen and its continue action.
  virtual bool IsVideoPlaying() const { return false; }
  virtual void StopVideo() {}
  virtual bool IsBriefingShown() const { return false; }
  virtual void ContinueBriefing() {}
  // The highlight icons are toggled.
  virtual void ToggleHighlightIcons();
  // The vehicle browser is open; the HUD is in its transport-and-evacuation mode; the freeplay
  // controller blocks ordering.
  virtual bool IsVehicleBrowserOpen() const { return false; }
  virtual bool IsTransEvacMode() const { return false; }
  virtual bool IsOrderingBlocked() const { return false; }
  // The order menu opens on a department's page (0 fire department, 1 police, 2 ambulance,
  // 3 technical relief).
  virtual void OpenOrderMenu(int32_t page) { (void)page; }
  // The objectives window: exists, open; the interface is shown (or the objectives dialog allows
  // opening it while hidden); open or close it and refresh the dialog.
  virtual bool HasObjectivesWindow() const { return false; }
  virtual bool MayToggleObjectives() const { return true; }
  virtual void ToggleObjectivesWindow() {}
  // The chat input opens.
  virtual void OpenChat() {}
  // Loads a savegame (the quick load).
  virtual void LoadSavegame(const char* url) { (void)url; }
  // The whole campaign progress is unlocked.
  virtual void UnlockCampaignProgress() {}
  // A freeplay game in the controller's campaign mode marks its open tasks of kind 3 done.
  virtual void CompleteFreeplayTasks() {}
  // Sends a UI event (identifier and value) to the UI element with the focus, or to none.
  virtual void SendScrollEvent(int32_t id, float value) {
    (void)id;
    (void)value;
  }
  // Every game object drops its status-bar display objects.
  virtual void DropStatusBars();
  // The object under the mouse (the "Burn" key's ray through the cursor), by identifier; -1 none.
  // By default the session's pick at the selection HUD's cursor.
  virtual int32_t PickObjectUnderMouse();
};
// The installed host (null restores the default).
void SetKeyActionHost(KeyActionHost* host);
KeyActionHost& GetKeyActionHost();

// The default bindings, in the order BindDefaultKeys installs them.
struct DefaultKeyBinding {
  const char* control;
  const char* binding;
};
inline constexpr int kDefaultKeyBindingCount = 52;
extern const std::array<DefaultKeyBinding, kDefaultKeyBindingCount> kDefaultKeyBindings;
// The controls of the hidden developer sequence's five steps ("Cheat0" .. "Cheat4").
inline constexpr std::array<const char*, 5> kCheatSequenceKeys = {"Keyboard0.K", "Keyboard0.O", "Keyboard0.M",
                                                                  "Keyboard0.R", "Keyboard0.Z"};
// The confirmation text of the developer sequence (shown 2 seconds).
inline constexpr const char* kCheatConfirmationText = "Developer mode";

// The actions Game::RegisterKeyActions registers, in their order, with their handlers.
struct KeyActionEntry {
  const char* name;
  void (*handler)(float value);
};
inline constexpr int kKeyActionCount = 60;
extern const std::array<KeyActionEntry, kKeyActionCount> kKeyActions;

// The modifier keys as the keyboard holds them now.
bool KeyActionShiftHeld();
bool KeyActionCtrlHeld();
bool KeyActionRightCtrlHeld();
bool KeyActionLeftCtrlHeld();

// The mouse's two scaled deltas: multiplied by the mouse speed / 1000 when that is at least 1.
float ScaleMouseDelta(float delta, float mouseSpeed);

// The handlers (key_actions*.cpp), by action name.
namespace keyaction {
void TiltCamDown(float value);
void TiltCamUp(float value);
void Right(float value);
void Left(float value);
void Up(float value);
void Down(float value);
void Entry(float value);
void ZoomIn(float value);
void ZoomOut(float value);
void JumpToSquad(float value);
void CenterCamZ(float value);
void ToggleRotate(float value);
void SpeedOne(float value);
void SpeedTwo(float value);
void SpeedThree(float value);
void GroupOne(float value);
void GroupTwo(float value);
void GroupThree(float value);
void GroupFour(float value);
void GroupFive(float value);
void GroupSix(float value);
void JumpToIdleSquad(float value);
void SwitchMenu(float value);
void SwitchObjectives(float value);
void SwitchBaseFireDept(float value);
void SwitchBasePolice(float value);
void SwitchBaseAmbulance(float value);
void SwitchBaseTHW(float value);
void InstantWin(float value);
void InstantLose(float value);
void Kill(float value);
void Burn(float value);
void SaveGame(float value);
void LoadGame(float value);
void ScrollUp(float value);
void ScrollDown(float value);
void RobotKey0(float value);
void RobotKey1(float value);
void RobotKey2(float value);
void RobotKey3(float value);
void SwitchPause(float value);
void ToggleBL(float value);
void EnableHighlightingIcons(float value);
void Cheat0(float value);
void Cheat1(float value);
void Cheat2(float value);
void Cheat3(float value);
void Cheat4(float value);
void OnKey7(float value);
void OnKey8(float value);
void OnKey9(float value);
void OnKey0(float value);
void SendHome(float value);
void OnToggleExtinguishBars(float value);
void OnVoice(float value);
void CheatCAM(float value);
void CheatMoney(float value);
void Chat(float value);
// The speed keys' shared step (1.0, 2.0 or 3.0).
void SetSpeedKey(float value, float speed);
// The robot-key sequence's last step: one of the three tests by the random number.
void RunRobotTest(int32_t test);
}  // namespace keyaction
