// The script functions for input, HUD and tutorial over a headless game session with the sound
// on the loopback device, the fake input back end and a HUD that records its calls: hint voices
// from the hints or the tutorial folder, the old voice stopped, the instruction's and the tutorial
// message's placement, null texts and handles, refused names, the radar and the fade-ins, the
// browser lock over the department keys, the tutorial restriction's saved variable, the keys and
// the mouse, and every function without a HUD, input or session. A test mission plays two hints
// and a tutorial message as the running game's mission; the log names the voices and the HUD's
// calls.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/cvar.h"
#include "game/commands/generic_object_handle.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/supervisor.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/script_hud.h"
#include "game/session/session_cvars.h"
#include "input/devices.h"
#include "input/fake_backend.h"
#include "input/inputmgr.h"
#include "tests/audio/audio_test_support.h"

// The HUD's variable, registered by the HUD in the game; this program has no HUD.
BLCVar ui_showvehicleaddinfo("ui_showvehicleaddinfo", true);

namespace {

// The two hints are told apart by the folder that holds their voice file, so that each of the two
// places searched is covered by a name which the other place can't answer.
constexpr const char* kHintOnlyInHints = "HINT_TUTORIAL_01";
constexpr const char* kHintOnlyInTutorial = "HINT_TUTORIAL_02";
constexpr const char* kMessageSound = "lang:tutorial/TUTORIAL_MESSAGE_01.wav";

// A HUD whose windows all exist: it keeps their state, answers fixed sizes and records every call
// (also on the console, so that the running game's log shows them).
class RecordingScriptHud final : public ScriptHud {
 public:
  void SetWindowShown(Window window, bool on) override {
    shown[window] = on;
    Record(std::string(on ? "show " : "hide ") + kNames[window]);
  }
  bool IsWindowShown(Window window) const override { return shown[window]; }
  // Marks the window as shown like SetWindowShown does. The tests rely on this: a second fade-in
  // of the same window must find it shown already.
  void FadeInWindow(Window window, float from) override {
    shown[window] = true;
    Record(std::string("fade in ") + kNames[window] + " from " + std::to_string(static_cast<int>(from)));
  }
  // The answer is set by the test. 1 is a command that was found, 0 a popup without the command,
  // which gets reported, and -1 a popup that doesn't exist, which doesn't.
  int BlinkPopupCommand(const char* name, bool blinking) override {
    Record(std::string("blink popup ") + name + (blinking ? " on" : " off"));
    return popupAnswer;
  }
  void CloseVehicleBrowsers() override { Record("browsers fade out"); }
  void SetVehicleBrowsersLocked(bool on) override {
    locked = on;
    Record(on ? "browsers locked" : "browsers unlocked");
  }
  bool AreVehicleBrowsersLocked() const override { return locked; }
  void SetObjectivesText(const char* textId) override { Record(std::string("objectives ") + textId); }
  void SetBaseWindowHotKeyAllowed(bool allowed) override { Record(allowed ? "hot key allowed" : "hot key forbidden"); }
  void SetButtonFilter(bool on) override { Record(on ? "filter on" : "filter off"); }
  void ResetHudForTutorial() override { Record("reset for tutorial"); }
  // Only the text, the player and x go into the record. A test of the ticker's y or z would need
  // them added here.
  void AddTickerMessage(const char* textId, int player, float x, float y, float z) override {
    (void)y;
    (void)z;
    Record(std::string("ticker ") + textId + " player " + std::to_string(player) + " x " +
           std::to_string(static_cast<int>(x)));
  }
  void SetRadarMapImage(const char* url) override { Record(std::string("radar image ") + url); }
  bool IsInstructionOpen() const override { return instructionOpen; }
  void CloseInstruction() override {
    instructionOpen = false;
    Record("instruction close");
  }
  // The returned 30 is the text height that the caller builds on: the tests expect the height 50
  // afterwards, 20 more than this.
  float OpenInstruction(const char* textId) override {
    instructionOpen = true;
    Record(std::string("instruction ") + textId);
    return 30.0f;
  }
  void SetInstructionHeight(float height) override { Record("instruction height " + Number(height)); }
  void SetInstructionLeft(float x) override { Record("instruction left " + Number(x)); }
  void SetInstructionTop(float y) override { Record("instruction top " + Number(y)); }
  void SetInstructionShown() override { Record("instruction shown"); }
  // These sizes lead to the expected placement: the height is 100 + 2 * 10 = 120, the left edge
  // (1024 - 400) / 2 = 312 and the centred top (768 - 120) / 2 = 324. Changing one of them changes
  // the expected texts.
  bool OpenTutorialMessage(const char* textId, float& textHeight, float& frame, float& width) override {
    Record(std::string("message ") + textId);
    textHeight = 100.0f;
    frame = 10.0f;
    width = 400.0f;
    return true;
  }
  void PlaceTutorialMessage(float left, float top, float height) override {
    Record("message at " + Number(left) + "," + Number(top) + " height " + Number(height));
  }
  void UnfilterTutorialMessageAbort() override { Record("message abort unfiltered"); }
  void ShowTutorialMessage() override { Record("message shown"); }
  bool IsTutorialOverlayOpen() const override { return overlayOpen; }
  void OpenTutorialOverlay() override {
    overlayOpen = true;
    Record("overlay open");
  }
  void SetTutorialOverlayBitmapShown(bool on) override { Record(on ? "overlay bitmap shown" : "overlay bitmap hidden"); }

  // The cast cuts the fraction off towards zero, so 0.5 and -0.5 both read 0 in a record.
  static std::string Number(float value) { return std::to_string(static_cast<int>(value)); }
  // The list serves the tests that compare the calls alone. The console line, with HUD in front,
  // lets the last test compare their order with the sound system's messages.
  void Record(const std::string& call) {
    calls.push_back(call);
    BLConsolePrintf("HUD %s", call.c_str());
  }
  // The whole text has to match, so a call recorded with other numbers or another name doesn't
  // count.
  bool Called(const std::string& call) const {
    for (const std::string& made : calls)
      if (made == call) return true;
    return false;
  }

  // The window's enum value is the index, so the names must stand in the order of ScriptHud's
  // windows. With more windows than names the missing entries would be null, and building the
  // record text from one is undefined.
  static constexpr std::array<const char*, kWindowCount> kNames = {"radar",         "navigator", "info bar",
                                                                   "command panel", "ambulance", "fire"};
  // All windows start hidden. A test that needs a visible one has to show it first.
  std::array<bool, kWindowCount> shown{};
  bool locked = false;
  bool instructionOpen = false;
  bool overlayOpen = false;
  int popupAnswer = 1;
  std::vector<std::string> calls;
};

// The department keys' order menu, recorded.
class RecordingKeyHost final : public KeyActionHost {
 public:
  void OpenOrderMenu(int32_t page) override { pages.push_back(page); }
  std::vector<int32_t> pages;
};

// Adds nothing to the base class. Tests create it for the sake of having a current mission;
// constructing it is enough for the game to know it.
class TutorialMission final : public EMission {};

// The game key code of a keyboard key's name; -1 for none.
int KeyCodeOf(const std::string& name) {
  // Looks the key up by its displayed name, since E and Delete have no constants in use here. A
  // caller has to check for -1 before handing the code to the fake device.
  for (const KeyboardKey& key : GetKeyboardKeys())
    if (name == key.name) return key.code;
  return -1;
}

class TutorialScript : public audiotest::AudioFixture {
 protected:
  // The audio base comes up first, then the scene and the game, then whatever is hooked into them.
  // TearDown goes back in roughly the opposite order, so the hooks are gone before the objects
  // they refer to.
  void SetUp() override {
    AudioFixture::SetUp();
    // Sets the game speed to normal, so that timers given in seconds run at the pace the tests
    // count on, whatever an earlier test left in the variable.
    zq_gamespeed.SetFloat(1.0f);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    ESoundSystem::SetSessionLink(&link);
    auto backend = std::make_unique<FakeInputBackend>();
    // The plain pointer has to be taken before the move on the next line, which hands the
    // ownership over and leaves the local pointer null. It is for setting keys and buttons and
    // must not be deleted or used after DeInitInput.
    input = backend.get();
    ASSERT_TRUE(InitInput(false, std::move(backend)));
    SetScriptHud(&hud);
    SetKeyActionHost(&keys);
  }
  void TearDown() override {
    // The HUD, the key host and the sound link are members registered by address. They are taken
    // out here because the globals outlive the fixture.
    SetKeyActionHost(nullptr);
    SetScriptHud(nullptr);
    DeInitInput();
    ESoundSystem::SetSessionLink(nullptr);
    game.reset();
    scene.reset();
    AudioFixture::TearDown();
  }
  // The devices read the fake back end's keys and buttons.
  void Poll() {
    UpdateInput();
    UpdateInput();
  }

  RecordingScriptHud hud;
  RecordingKeyHost keys;
  audiotest::FakeSoundSession link;
  FakeInputBackend* input = nullptr;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
};

TEST_F(TutorialScript, PlayHintFindsTheVoiceInTheHintsOrTheTutorialFolderAndAlwaysShowsTheInstruction) {
  struct Case {
    const char* name;
    const char* voice;  // null: none plays
  };
  // One voice per folder and one name that neither folder has. The last is a valid name without a
  // file, which is handled differently from the refused names of a later test.
  const Case cases[] = {
      {kHintOnlyInHints, "lang:Audio/FX/voices/hints/HINT_TUTORIAL_01.wav"},
      {kHintOnlyInTutorial, "lang:tutorial/HINT_TUTORIAL_02.wav"},
      {"HINT_FOUND_NOWHERE", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hud.calls.clear();
    const int handle = Game::PlayHint(c.name, -1, 120.0f, -1.0f);
    if (c.voice != nullptr) {
      EXPECT_GT(handle, 0);
      EXPECT_TRUE(Game::IsSamplePlaying(handle));
      // The handle is part of the expected line, so the count of one belongs to this very voice
      // and lines of the other cases don't add to it.
      EXPECT_EQ(console_.Count(std::string("Hint voice ") + c.voice + " plays (sound " + std::to_string(handle) + ")"),
                1);
    } else {
      // 0 means that no voice plays, and the next calls may be given it like any other handle.
      EXPECT_EQ(handle, 0);
    }
    // The instruction shows the hint's text whether a voice played or not.
    const std::vector<std::string> expected = {std::string("instruction ") + c.name, "instruction height 50",
                                               "instruction left 120", "instruction shown"};
    // Comparing the full list also rules out extra calls. There is no entry for the top edge, as y
    // was passed as -1, and the height is the HUD's 30 plus 20.
    EXPECT_EQ(hud.calls, expected);
    // Closes the instruction as well as the voice. If it stayed open, the next case would begin
    // with an instruction close that its expected list doesn't have.
    Game::CloseInstruction(handle);
  }
  // The stopped voices are judged by what is mixed after the sound has run on for a moment: a
  // level under 1 is silence.
  Run(0.1);
  EXPECT_LT(audiotest::Rms(Mix(2205), 2, 0), 1.0) << "CloseInstruction stopped every voice";
}

TEST_F(TutorialScript, PlayHintStopsTheOldVoiceFirstAndMinusOneStopsNothing) {
  const int first = Game::PlayHint(kHintOnlyInHints, -1, -1.0f, -1.0f);
  ASSERT_GT(first, 0);
  // -1: the first voice goes on beside the second.
  const int second = Game::PlayHint(kHintOnlyInTutorial, -1, -1.0f, -1.0f);
  ASSERT_GT(second, 0);
  EXPECT_TRUE(Game::IsSamplePlaying(first));
  // The first's handle: it stops before the third starts; the second plays on.
  const int third = Game::PlayHint(kHintOnlyInHints, first, -1.0f, -1.0f);
  ASSERT_GT(third, 0);
  EXPECT_NE(third, first);
  // The sound runs a little before the question, so that the stop has taken effect and the two
  // others had time to prove that they go on.
  Run(0.1);
  EXPECT_FALSE(Game::IsSamplePlaying(first));
  EXPECT_TRUE(Game::IsSamplePlaying(second));
  EXPECT_TRUE(Game::IsSamplePlaying(third));
  // The open instruction closes before the next one opens.
  EXPECT_EQ(std::count(hud.calls.begin(), hud.calls.end(), "instruction close"), 2);
}

TEST_F(TutorialScript, HintNamesAndSoundsThatLeaveTheirFolderPlayAndShowNothing) {
  for (const char* name : {"../../../etc/passwd", "/etc/passwd", "", "C:\\boot"}) {
    SCOPED_TRACE(name);
    hud.calls.clear();
    // Here even the instruction is left out. That separates a refused name from one that merely
    // has no voice, where the text is still shown.
    EXPECT_EQ(Game::PlayHint(name, -1, 0.0f, 0.0f), 0);
    EXPECT_TRUE(hud.calls.empty()) << testing::PrintToString(hud.calls);
  }
  EXPECT_EQ(Game::PlayHint(nullptr, -1, 0.0f, 0.0f), 0);
  EXPECT_TRUE(hud.calls.empty());
  // The refusal is also written to the console with the name as it was given, so the author of a
  // script can find the faulty call.
  EXPECT_GE(console_.Count("?Game::PlayHint: refused name '../../../etc/passwd'"), 1);

  // The sound and the text are judged separately: only the sound is dropped, and the message goes
  // on through its usual steps.
  Game::ShowTutorialMessage("TUTORIAL_MESSAGE_01", "lang:../../secret.wav", -1.0f);
  EXPECT_EQ(console_.Count("?Game::ShowTutorialMessage: refused sound 'lang:../../secret.wav'"), 1);
  EXPECT_TRUE(hud.Called("message shown")) << "the message itself still shows";

  hud.calls.clear();
  Game::SetRadarMapImage("base:../../maps/x.map");
  Game::SetRadarMapImage("/tmp/x.map");
  Game::SetRadarMapImage(nullptr);
  Game::SetRadarMapImage("lang:tutorial/no_such_map.map");  // inside, but without an image
  EXPECT_TRUE(hud.calls.empty()) << testing::PrintToString(hud.calls);
  // The rejected map name is reported too. The three other calls leave the HUD alone just the
  // same, for an absolute path, a null and a map without an image.
  EXPECT_EQ(console_.Count("?Game::SetRadarMapImage: refused map name 'base:../../maps/x.map'"), 1);
}

// A negative coordinate leaves that edge to the HUD. The boundary is exact: 0 places the edge at
// 0, while -0.5 doesn't place it, so the value is tested before any rounding.
TEST_F(TutorialScript, ShowInstructionPlacesOnlyTheEdgesThatAreNotNegative) {
  struct Case {
    float x, y;
    std::vector<std::string> placed;
  };
  const Case cases[] = {
      {-1.0f, -1.0f, {}},
      {0.0f, 0.0f, {"instruction left 0", "instruction top 0"}},
      {300.0f, -0.5f, {"instruction left 300"}},
      {-20.0f, 40.0f, {"instruction top 40"}},
  };
  for (const Case& c : cases) {
    hud.calls.clear();
    Game::ShowInstruction("TEXT", c.x, c.y);
    std::vector<std::string> expected;
    // From the second call on the open instruction closes first.
    if (&c != &cases[0]) expected.push_back("instruction close");
    expected.push_back("instruction TEXT");
    expected.push_back("instruction height 50");
    expected.insert(expected.end(), c.placed.begin(), c.placed.end());
    expected.push_back("instruction shown");
    EXPECT_EQ(hud.calls, expected) << c.x << "," << c.y;
  }
}

// The top is centred for a negative y and taken as given otherwise, with 0 counting as given. The
// left edge is centred in each case.
TEST_F(TutorialScript, ATutorialMessageIsCentredUnlessItsTopIsGivenAndPlaysOnlyAGivenSound) {
  struct Case {
    const char* sound;
    float y;
    const char* placed;
    bool plays;
  };
  const Case cases[] = {
      {nullptr, -1.0f, "message at 312,324 height 120", false},
      {"", 50.0f, "message at 312,50 height 120", false},
      {kMessageSound, 0.0f, "message at 312,0 height 120", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placed);
    hud.calls.clear();
    // The overlay is shut by hand, since an earlier case left it open and each list begins with
    // its opening.
    hud.overlayOpen = false;
    // Set anew for each case, because the message is expected to end it and the check below would
    // pass trivially if it were already off.
    game->SetOrderPlacement(true);
    const int before = console_.Count(std::string("Tutorial message sound ") + kMessageSound + " plays");
    Game::ShowTutorialMessage("TUTORIAL_MESSAGE_01", c.sound, c.y);
    const std::vector<std::string> expected = {"overlay open",
                                               "overlay bitmap shown",
                                               "hot key forbidden",
                                               "message TUTORIAL_MESSAGE_01",
                                               c.placed,
                                               "message abort unfiltered",
                                               "message shown"};
    EXPECT_EQ(hud.calls, expected);
    EXPECT_FALSE(game->IsOrderPlacement()) << "a waiting order placement is cancelled";
    // Counted by the beginning of the line, because the console's text goes on after the word
    // plays with the sound's handle.
    int plays = 0;
    for (const std::string& line : console_.Lines())
      if (line.rfind(std::string("Tutorial message sound ") + kMessageSound + " plays", 0) == 0) ++plays;
    EXPECT_EQ(plays > before, c.plays);
  }
}

TEST_F(TutorialScript, NullTextsAndHandlesChangeNothing) {
  Game::SetObjectivesText(nullptr);
  // An empty owner alone stops the message, although the text is valid; the next line has neither.
  Game::AddTickerMessageForOwner(GenericObject(), "TEXT", 1.0f, 2.0f, 3.0f);
  Game::AddTickerMessageForOwner(GenericObject(), nullptr, 1.0f, 2.0f, 3.0f);
  Game::AddTickerMessage(nullptr, 1.0f, 2.0f, 3.0f);
  Game::HighlightFireBrowserVehicle(nullptr, true);
  Game::BlinkVehicleInfoEntry(nullptr, true);
  Game::BlinkPopupCommand(nullptr, true);
  EXPECT_TRUE(hud.calls.empty()) << testing::PrintToString(hud.calls);
  EXPECT_FALSE(Game::IsArmedCommand(nullptr));
  EXPECT_FALSE(Game::IsFireBrowserSelection(nullptr));

  // The same functions with real texts do reach the HUD, so the silence above is due to the nulls.
  // A message without an owner is recorded for player -1.
  Game::SetObjectivesText("OBJECTIVE_TEXT");
  Game::AddTickerMessage("TICKER_TEXT", 250.0f, 0.0f, 0.0f);
  const std::vector<std::string> expected = {"objectives OBJECTIVE_TEXT", "ticker TICKER_TEXT player -1 x 250"};
  EXPECT_EQ(hud.calls, expected);
}

// The same count is expected after the second and third call, so neither the missing popup nor the
// found command adds a report to the first one.
TEST_F(TutorialScript, ThePopupCommandNotFoundIsReportedOnlyWhenThePopupExists) {
  hud.popupAnswer = 0;
  Game::BlinkPopupCommand("Extinguish", true);
  EXPECT_EQ(console_.Count("?BlinkCommand: Command name not found"), 1);
  hud.popupAnswer = -1;
  Game::BlinkPopupCommand("Extinguish", true);
  hud.popupAnswer = 1;
  Game::BlinkPopupCommand("Extinguish", false);
  EXPECT_EQ(console_.Count("?BlinkCommand: Command name not found"), 1);
}

TEST_F(TutorialScript, RadarHiddenFlagAndFadeInsFollowTheWindows) {
  // The function takes the hidden state, the HUD takes the shown state, so the value has to be
  // turned round on the way.
  Game::SetRadarHidden(true);
  EXPECT_FALSE(hud.shown[ScriptHud::kRadar]);
  Game::SetRadarHidden(false);
  EXPECT_TRUE(hud.shown[ScriptHud::kRadar]);
  Game::SetNavigatorHidden(false);
  EXPECT_TRUE(Game::IsNavigatorShown());
  Game::HideNavigator();
  EXPECT_FALSE(Game::IsNavigatorShown());
  // A fade-in starts from 0 only for a window that is not shown.
  hud.calls.clear();
  // The radar was made visible above, so its fade-in leaves no record. The info bar is recorded
  // once: its first fade-in marks it as shown, and the second then finds nothing to do.
  Game::FadeInRadar();
  Game::FadeInInfoBar();
  Game::FadeInInfoBar();
  const std::vector<std::string> expected = {"fade in info bar from 0"};
  EXPECT_EQ(hud.calls, expected);
}

TEST_F(TutorialScript, LockedVehicleBrowsersKeepTheDepartmentKeysFromOpeningThem) {
  // The pointer is not kept, because the mission registers itself with the current game on
  // construction. The next line makes sure of it, as the department keys need a mission.
  new TutorialMission();
  ASSERT_NE(game->GetMission(), nullptr);
  // Shows that the key works before the lock is set, with page 0 for the fire department. Without
  // this the unchanged list further down could also mean that the keys do nothing at all.
  keyaction::SwitchBaseFireDept(-1.0f);
  EXPECT_EQ(keys.pages, std::vector<int32_t>{0});

  hud.calls.clear();
  Game::LockVehicleBrowsers();
  // The browsers are closed before they are locked, so none stays open behind the lock.
  EXPECT_EQ(hud.calls, (std::vector<std::string>{"browsers fade out", "browsers locked"}));
  keyaction::SwitchBaseFireDept(-1.0f);
  keyaction::SwitchBasePolice(-1.0f);
  keyaction::SwitchBaseAmbulance(-1.0f);
  keyaction::SwitchBaseTHW(-1.0f);
  EXPECT_EQ(keys.pages, std::vector<int32_t>{0}) << "locked: no department key opens a browser";

  Game::UnlockVehicleBrowsers();
  // Page 3 is added on this press alone: the presses made during the lock were dropped and are not
  // made up for after it.
  keyaction::SwitchBaseTHW(-1.0f);
  EXPECT_EQ(keys.pages, (std::vector<int32_t>{0, 3}));

  // The setter: true fades out and locks, false only unlocks.
  hud.calls.clear();
  Game::SetVehicleBrowsersLocked(true);
  Game::SetVehicleBrowsersLocked(false);
  EXPECT_EQ(hud.calls, (std::vector<std::string>{"browsers fade out", "browsers locked", "browsers unlocked"}));
}

TEST_F(TutorialScript, TheTutorialRestrictionGivesBackTheVehicleInfoSetting) {
  // Both start values are needed. With true alone, an ending that simply switched the variable on
  // would pass as well.
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before);
    ui_showvehicleaddinfo.SetBool(before);
    hud.calls.clear();
    // Set by hand so that the ending has an instruction to close. The first list shows that the
    // beginning of the restriction leaves it open.
    hud.instructionOpen = true;
    Game::BeginTutorialRestriction();
    EXPECT_FALSE(ui_showvehicleaddinfo.GetBool());
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"filter on", "reset for tutorial"}));
    hud.calls.clear();
    Game::EndTutorialRestriction();
    EXPECT_EQ(ui_showvehicleaddinfo.GetBool(), before);
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"filter off", "show radar", "instruction close"}));
  }
  // The variable is global to the program and the last round left it false, so it goes back to its
  // initial value for the tests that follow.
  ui_showvehicleaddinfo.SetBool(true);
}

TEST_F(TutorialScript, KeysAndMouseFollowTheFakeDevices) {
  using KeyTest = bool (*)();
  struct Case {
    int key;
    KeyTest test;
  };
  const Case cases[] = {{kKeyLShift, &Game::IsLeftShiftDown},
                        {kKeyRShift, &Game::IsRightShiftDown},
                        {kKeyLCtrl, &Game::IsLeftControlDown},
                        {kKeyRCtrl, &Game::IsRightControlDown}};
  // Each held key is asked about through all four functions, sixteen answers in all, so a left key
  // reported as its right twin would show up. The key is released again before the next round.
  for (const Case& held : cases) {
    input->SetKey(held.key, true);
    Poll();
    for (const Case& other : cases) EXPECT_EQ(other.test(), other.key == held.key) << held.key << " " << other.key;
    input->SetKey(held.key, false);
    Poll();
    EXPECT_FALSE(held.test());
  }
  // E or Delete.
  for (const char* name : {"E", "Delete"}) {
    const int code = KeyCodeOf(name);
    // Stops before a key that the table doesn't know is set as -1.
    ASSERT_GE(code, 0) << name;
    input->SetKey(code, true);
    Poll();
    EXPECT_TRUE(Game::IsDeleteKeyDown()) << name;
    input->SetKey(code, false);
    Poll();
    EXPECT_FALSE(Game::IsDeleteKeyDown()) << name;
  }
  // The cursor is kept inside the screen the resolution variables give.
  BLCVar* width = BLCVarManager::GetInstance()->Find("r_xres");
  BLCVar* height = BLCVarManager::GetInstance()->Find("r_yres");
  const int oldWidth = width != nullptr ? width->GetInt() : 0;
  const int oldHeight = height != nullptr ? height->GetInt() : 0;
  if (width != nullptr) width->SetInt(1024);
  if (height != nullptr) height->SetInt(768);
  input->SetCursor(300, 200);
  input->SetButton(1, true);
  // The resolution of 1024 by 768 has to be in force during this update, where the cursor at 300,
  // 200 is read and kept inside the screen. Once it is read, the old values can be put back before
  // the position is asked for.
  Poll();
  if (width != nullptr) width->SetInt(oldWidth);
  if (height != nullptr) height->SetInt(oldHeight);
  EXPECT_EQ(Game::GetMouseX(), 300);
  EXPECT_EQ(Game::GetMouseY(), 200);
  // Just button 1 was pressed; its neighbours are asked too, so a shifted numbering would be
  // noticed.
  EXPECT_FALSE(Game::IsMouseButton0Down());
  EXPECT_TRUE(Game::IsMouseButton1Down());
  EXPECT_FALSE(Game::IsMouseButton2Down());
  float x = 0.0f;
  float y = 0.0f;
  Game::GetCursorVirtualPosition(x, y);
  EXPECT_EQ(x, 300.0f) << "without a GUI the screen point stays";
  EXPECT_EQ(y, 200.0f);
}

// The supervisor is handed a sound path in the hints folder, yet the voice comes from the tutorial
// folder. That shows the hint going by its name through Game::PlayHint's own search during a cut
// scene, where the given path isn't used.
TEST_F(TutorialScript, TheSupervisorsHintDuringACutScenePlaysThroughPlayHint) {
  new TutorialMission();
  ASSERT_NE(ESupervisor::Create(), nullptr);
  GameCamera* camera = game->GetMission()->GetCameraController();
  ASSERT_NE(camera, nullptr);
  // The hints are played with the cut scene running, which is what sends the supervisor through
  // this path, so the scene may end only after both have been checked.
  camera->BeginCutscene(true, false);
  ESupervisor& supervisor = *ESupervisor::Get();
  supervisor.PlayHint(BLWString(u"HINT_TUTORIAL_02"), BLWString(u"lang:Audio/FX/Voices/Hints/HINT_TUTORIAL_02.wav"));
  const int voice = supervisor.GetVoiceHandle();
  EXPECT_GT(voice, 0);
  EXPECT_EQ(console_.Count("Hint voice lang:tutorial/HINT_TUTORIAL_02.wav plays (sound " + std::to_string(voice) + ")"),
            1);
  EXPECT_TRUE(hud.Called("instruction HINT_TUTORIAL_02")) << testing::PrintToString(hud.calls);
  // The next hint stops the supervisor's voice first.
  supervisor.PlayHint(BLWString(u"HINT_TUTORIAL_01"), BLWString());
  Run(0.1);
  // The supervisor passes its last handle on by itself: the test gave it only names, and the first
  // voice has stopped while the handle now names the new one.
  EXPECT_FALSE(Game::IsSamplePlaying(voice));
  EXPECT_TRUE(Game::IsSamplePlaying(supervisor.GetVoiceHandle()));
  camera->EndCutscene(true, 0.0f);
  // The supervisor is a single global object that the fixture knows nothing of, so the test that
  // created it has to remove it.
  ESupervisor::Destroy();
}

// Every function with the do-nothing HUD, without input devices and without a session.
TEST(TutorialScriptWithoutHud, EveryFunctionDoesNothingAndDoesNotCrash) {
  SetScriptHud(nullptr);
  ui_showvehicleaddinfo.SetBool(true);
  EXPECT_EQ(Game::GetMouseX(), 0);
  EXPECT_EQ(Game::GetMouseY(), 0);
  EXPECT_FALSE(Game::IsMouseButton0Down() || Game::IsMouseButton1Down() || Game::IsMouseButton2Down());
  EXPECT_FALSE(Game::IsDeleteKeyDown() || Game::IsLeftShiftDown() || Game::IsRightShiftDown() ||
               Game::IsLeftControlDown() || Game::IsRightControlDown());
  const eng::Vec4 world = Game::GetMouseWorldPosition();
  EXPECT_EQ(world.x, 0.0f);
  EXPECT_EQ(world.y, 0.0f);
  EXPECT_EQ(world.z, 0.0f);
  // Both start at -1, so that the 0 expected for x shows that the function wrote to it and did not
  // just return.
  float x = -1.0f;
  float y = -1.0f;
  Game::GetCursorVirtualPosition(x, y);
  EXPECT_EQ(x, 0.0f);
  Game::SetCursorHidden(true);
  Game::HideHud();
  Game::ShowHud();
  Game::SetRadarHidden(true);
  Game::SetNavigatorHidden(true);
  Game::SetInfoBarHidden(true);
  Game::ShowRadar();
  Game::HideRadar();
  Game::ShowNavigator();
  Game::HideNavigator();
  Game::ShowInfoBar();
  Game::HideInfoBar();
  Game::ShowCommandPanel();
  Game::HideCommandPanel();
  Game::FadeInRadar();
  Game::FadeInNavigator();
  Game::FadeInInfoBar();
  Game::FadeInCommandPanel();
  // The windows count as hidden even after the calls to show and to fade them in, because without
  // a HUD nothing keeps their state.
  EXPECT_FALSE(Game::IsNavigatorShown() || Game::IsAmbulanceBrowserShown() || Game::IsFireBrowserShown());
  Game::OpenMainMenu();
  Game::BlinkNavigatorButtons(true);
  Game::BlinkBaseWindowButtons(true);
  Game::UnfilterBaseWindowButtons();
  Game::OpenBaseWindow();
  EXPECT_FALSE(Game::IsBaseWindowOpen());
  Game::SetBaseWindowPeek(true);
  EXPECT_FALSE(Game::IsBaseWindowOrSupervisorBusy());
  EXPECT_FALSE(Game::IsEquipmentOpen());
  Game::UnfilterCommandButton(2);
  Game::BlinkCommandButton(2);
  Game::BlinkCommandButtonByName("Extinguish");
  Game::BlinkEquipmentButton(1);
  Game::BlinkEquipmentButtonByName("Extinguish");
  Game::ArmCommandByName("Extinguish");
  Game::BlinkPopupCommand("Extinguish", true);
  EXPECT_FALSE(Game::IsArmedCommand("Extinguish"));
  Game::HighlightFireBrowserVehicle("LF", true);
  Game::HighlightAmbulanceBrowserVehicle("RTW", true);
  EXPECT_FALSE(Game::IsFireBrowserSelection("LF") || Game::IsAmbulanceBrowserSelection("RTW"));
  Game::BlinkVehicleInfoEntry("LF", true);
  Game::BlinkVehicleInfoButton1(true);
  Game::BlinkVehicleInfoButton2(true);
  EXPECT_FALSE(Game::IsVehicleInfoButton2Blinking());
  EXPECT_EQ(Game::GetVehicleInfoEntryCount(), 0);
  Game::CloseVehicleBrowsers();
  Game::LockVehicleBrowsers();
  Game::UnlockVehicleBrowsers();
  Game::SetVehicleBrowsersLocked(true);
  Game::SetVehicleBrowsersAutoClose(true);
  Game::SetObjectivesText("TEXT");
  Game::AllowBaseWindowHotKey();
  Game::ForbidBaseWindowHotKey();
  Game::AddTickerMessage("TEXT", 0.0f, 0.0f, 0.0f);
  Game::AddTickerMessageForOwner(GenericObject(), "TEXT", 0.0f, 0.0f, 0.0f);
  Game::SetTickerSpeed(90.0f);
  Game::SetRadarMapImage("base:maps/x.map");
  EXPECT_FALSE(Game::IsOrderQueued("LF") || Game::IsOrderQueuedWithTarget("LF") || Game::IsOrderPlacementActive());
  Game::ShowInstruction("TEXT", 1.0f, 1.0f);
  // The old handle 7 belongs to no voice. Passing it must be harmless here and in the closing call
  // below.
  EXPECT_EQ(Game::PlayHint("HINT_X", 7, 0.0f, 0.0f), 0);
  Game::CloseInstruction(7);
  Game::ShowTutorialMessage("TEXT", "lang:x.wav", -1.0f);
  EXPECT_FALSE(Game::IsTutorialMessageOpen());
  Game::ShowTutorialOverlay();
  Game::HideTutorialOverlay();
  Game::CloseTutorialOverlay();
  Game::ShowTutorialNotice("TEXT");
  Game::CloseTutorialNotice();
  EXPECT_FALSE(Game::GetTutorialNoticeResult());
  // A notice that could not be shown counts as closed, so a script waiting for its end goes on,
  // and the result is false.
  EXPECT_TRUE(Game::IsTutorialNoticeClosed());
  Game::BeginTutorialRestriction();
  Game::EndTutorialRestriction();
  // The pair of calls above still saves and restores the variable without a HUD.
  EXPECT_TRUE(ui_showvehicleaddinfo.GetBool());
}

// The running game's mission plays two hints, the second stopping the first, and a tutorial
// message, from its timers; the voices are heard on the loopback device and named in the log
// beside the HUD's calls.
class TutorialPagesMission final : public EMission {
 public:
  // The timers are spaced so that the second hint at 0.6 falls into the first one's voice and the
  // message at 1.0 follows both. Adding a timer is not the end of it: each is also restarted by
  // name.
  TutorialPagesMission() {
    GetTimers().Add("Hint1", 1, 0.2f);
    GetTimers().Restart("Hint1");
    GetTimers().Add("Hint2", 1, 0.6f);
    GetTimers().Restart("Hint2");
    GetTimers().Add("Message", 1, 1.0f);
    GetTimers().Restart("Message");
  }
  void OnTimer(const char* name, float seconds) override {
    (void)seconds;
    const std::string timer(name);
    // The handle of the last hint goes in and the new one comes out. At the first hint it is still
    // -1, which stops nothing; at the second it names the first voice.
    if (timer == "Hint1") voice = Game::PlayHint(kHintOnlyInHints, voice, 100.0f, -1.0f);
    if (timer == "Hint2") voice = Game::PlayHint(kHintOnlyInTutorial, voice, 100.0f, -1.0f);
    if (timer == "Message") Game::ShowTutorialMessage("TUTORIAL_MESSAGE_01", kMessageSound, -1.0f);
  }
  int voice = -1;
};

TEST_F(TutorialScript, AMissionPlaysTwoHintsAndATutorialMessageInTheRunningGame) {
  auto* mission = new TutorialPagesMission();
  ASSERT_EQ(game->GetMission(), mission);
  double heard = 0.0;
  // 40 frames of 0.05 make two seconds, twice the time of the last timer, so a message that never
  // comes ends the loop and fails below instead of hanging.
  for (int frame = 0; frame < 40 && !hud.Called("message shown"); ++frame) {
    game->CheckMissionResult();
    Run(0.05);
    // The loudest frame is kept, as a voice may have quiet stretches and one silent frame says
    // nothing.
    if (mission->voice > 0) heard = std::max(heard, audiotest::Rms(Mix(1102), 2, 0));
  }
  ASSERT_TRUE(hud.Called("message shown")) << testing::PrintToString(hud.calls);
  EXPECT_GT(heard, 100.0) << "the hint voices are heard";
  const std::vector<std::string> lines = console_.Lines();
  std::vector<std::string> log;
  for (const std::string& line : lines) {
    // Picks the voices, the instructions and the shown message out of the console. The text is
    // then cut before the sound handle, whose number the test can't foretell; a line without a
    // handle is kept whole.
    if (line.rfind("Hint voice ", 0) == 0 || line.rfind("Tutorial message sound ", 0) == 0 ||
        line == "HUD instruction HINT_TUTORIAL_01" || line == "HUD instruction HINT_TUTORIAL_02" ||
        line == "HUD message shown")
      log.push_back(line.substr(0, line.find(" (sound")));
  }
  const std::vector<std::string> expected = {
      "Hint voice lang:Audio/FX/voices/hints/HINT_TUTORIAL_01.wav plays", "HUD instruction HINT_TUTORIAL_01",
      "Hint voice lang:tutorial/HINT_TUTORIAL_02.wav plays", "HUD instruction HINT_TUTORIAL_02",
      "Tutorial message sound lang:tutorial/TUTORIAL_MESSAGE_01.wav plays", "HUD message shown"};
  // The console is the common record of sound system and HUD, so this also fixes the order between
  // them: each voice or sound starts before its text is shown.
  EXPECT_EQ(log, expected);
  // The second hint stopped the first one's voice.
  EXPECT_GT(mission->voice, 0);
  // The tutorial message played a sound of its own, and that left the second hint's voice running.
  EXPECT_TRUE(Game::IsSamplePlaying(mission->voice));
}

}  // namespace
