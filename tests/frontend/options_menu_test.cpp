// The options menu on the shipped layout with fake display modes and a fake program (quit,
// gamma, texture builder), the test sounds on the loopback sound device, on a stepped clock:
// the resolution row, the repair of stored levels, saving behind the restart question, Escape,
// leaving the graphics page unsaved, the game page's read-back and the vehicle texts. Then the
// voice calibration with a fake recording device and a scripted space bar: its steps, its exits
// and the bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/renderer_setup.h"
#include "audio/audio.h"
#include "audio/manager.h"
#include "audio/microphone.h"
#include "audio/mixer.h"
#include "audio/registry.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "engine/timer.h"
#include "engine/window.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/menu_notice.h"
#include "gui/frontend/options_menu.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/voice_calibration.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/slider.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/time.h"

// Drives the options menu and the voice calibration window by handing events straight to their
// handlers, then checks the console variables, the texts shown and the calls that reached a fake
// program. The base fixture installs fakes and stepped clocks, creates the menus and moves time
// with Frame and Settle, since a page switch or a close is over only after several frames. Fakes
// and clocks are fixture members reached through static pointers, so TearDown takes those pointers
// back. The calibration fixture adds a microphone with a clock of its own, moved by the recording
// itself, so a whole recording passes inside one window update.
extern BLCVar ui_tooltips;

namespace options_menu_test {

namespace ti = TRVInterface;

std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// Records what the menu asks of the program. Cursor, frame and texture calls share one list, so a
// test can compare their order and not merely their presence; gammas, input clears and quits are
// kept apart because tests want the last value or a count.
class FakeOptionsProgram final : public CTrvOptionsNeighbours {
 public:
  // Works like a filter over the test's modes: with 800 x 600 and 1024 x 768 and a minimum height
  // of 768 only the second comes out, so the menu's index 0 means 1024 x 768. The vector is
  // emptied first, so modes from an earlier call cannot pile up.
  void GetDisplayModes(std::vector<eng::DisplayMode>& out, int minHeight) override {
    askedHeight = minHeight;
    out.clear();
    // The display layer answers the modes at or above the height.
    for (const eng::DisplayMode& mode : modes)
      if (mode.height >= minHeight) out.push_back(mode);
  }
  void ApplyGamma(float gamma) override { gammas.push_back(gamma); }
  void ClearInputStates() override { ++inputClears; }
  void SetMenuMusicVolume(float volume) override { musicVolumes.push_back(volume); }
  void ShowCursor(bool shown) override { calls.push_back(shown ? "cursor shown" : "cursor hidden"); }
  // Writes down what the notice says at the moment of the frame. That is how the texture test can
  // tell a frame drawn with the waiting text from one drawn before the notice opened or after it
  // closed.
  void PresentFrame() override {
    calls.push_back(FrontEnd::GetMenuNotice().IsShowing()
                        ? "frame: " + Narrow(FrontEnd::GetMenuNotice().GetMessage()->GetTextId())
                        : "frame without the notice");
  }
  // The brackets keep empty texts visible and show which position holds which text: a police text
  // alone gives "build [] [Revier 7] [] []".
  void BuildVehicleTextures(const BLWString texts[4]) override {
    std::string line = "build";
    for (int i = 0; i < 4; ++i) line += " [" + Narrow(texts[i]) + "]";
    calls.push_back(line);
  }
  void ClearVehicleTextures() override { calls.push_back("clear"); }
  void Quit() override { ++quits; }

  std::vector<eng::DisplayMode> modes;
  int askedHeight = 0;
  std::vector<float> gammas;
  std::vector<float> musicVolumes;
  int inputClears = 0;
  std::vector<std::string> calls;
  int quits = 0;
};

CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }
CTrvBaseWindow* MakeOptionsMenu() { return new CTrvOptionsMenu(); }

// The main menu's program: nothing of it is asked here but its music and the quit.
class QuietMainMenuProgram final : public CTrvMainMenuNeighbours {
 public:
  bool StartMenuMusic(const char16_t*) override {
    ++musicStarts;
    return true;
  }
  void StopMenuMusic() override { ++musicStops; }
  void ShowCursor(bool) override {}
  bool IsSinglePlayerGameRunning() const override { return false; }
  void PauseMusicPlayer() override {}
  void ResumeMusicPlayer() override {}
  void PauseSupervisorVideo() override {}
  void ResumeSupervisorVideo() override {}
  void SleepTutorialInstruction() override {}
  void WakeTutorialInstruction() override {}
  // A name without a screen is passed over and still answered with true, so the caller goes on as
  // if the screen had opened.
  bool ShowScreen(const char* name) override {
    if (CTrvBaseWindow* screen = FrontEnd::FindScreen(name)) screen->ShowDialog();
    return true;
  }
  int musicStarts = 0, musicStops = 0;
};

// Every variable the menu writes, kept and restored around each test.
struct SavedVariables {
  // Each variable is kept as text, whatever it holds, so that one loop can put floats, integers,
  // switches and strings back alike.
  std::vector<std::pair<BLCVar*, BLString>> values;
  SavedVariables() {
    // These variables are global to the process. A test that writes another one must add it here,
    // or its value stays for the tests that run after it.
    for (BLCVar* v : {&ui_tooltips, &zq_scrollspeed, &zq_tutorialenabled, &a_musicvolume, &a_3dvolume, &a_2dvolume,
                      &a_voicevolume, &a_videovolume, &start_resolution_x, &start_resolution_y, &r_gamma,
                      &start_lightingdetail, &start_upscale, &start_shadowdetail, &start_postdetail,
                      &start_effectdetail, &start_antialias, &zq_vehicletext_fd, &zq_vehicletext_pol,
                      &zq_vehicletext_amb, &zq_vehicletext_tec, &zq_voicevolume, &ui_voicequestionasked})
      values.emplace_back(v, v->GetString());
  }
  ~SavedVariables() {
    for (auto& [variable, text] : values) variable->SetString(text);
  }
};

// Owns everything the menus reach through static pointers: both fake programs, the audio clock and
// the interface clock. They must live until TearDown has destroyed the menus and cleared the
// pointers.
class OptionsMenuTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // Taken before the menus exist, because opening the menu can already write variables: levels
    // out of range are repaired at once.
    saved = std::make_unique<SavedVariables>();
    mod = std::make_unique<FSDeviceMod>();
    // The loopback device and the stepped clock have to be in place before InitAudio, so that the
    // sound system starts without real hardware and measures time by the test's steps.
    AMixer::SetForceLoopback(true);
    ASetAudioClock(&audioClock);
    ASSERT_TRUE(InitAudio());
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    UISetTimeSource(&time);
    // Set before CreateMenus, so that a menu asking its program while it is being made already
    // reaches the fakes.
    CTrvMainMenu::SetNeighbours(&mainProgram);
    CTrvOptionsMenu::SetNeighbours(&program);
    ti::MenuMakers makers;
    makers.mainMenu = &MakeMainMenu;
    makers.optionsMenu = &MakeOptionsMenu;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    menu = CTrvOptionsMenu::Get();
    ASSERT_NE(menu, nullptr);
    // Three of these four have at least 768 lines, so unless a test replaces them the resolution
    // row steps through 1024 x 768, 1280 x 1024, 1920 x 1080 and automatic.
    program.modes = {{800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}};
  }
  // Goes from the users to what they use: screens are closed and menus destroyed while the fakes,
  // the clocks and the sound system still exist, and only then are the static pointers cleared and
  // the audio shut down. The variables come back after that, so a closing menu cannot overwrite
  // the restored values.
  void TearDown() override {
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    ti::SetStaticScreenCloser(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    CTrvOptionsMenu::SetNeighbours(nullptr);
    UISetTimeSource(nullptr);
    DeInitAudio();
    ASetAudioClock(nullptr);
    AMixer::SetForceLoopback(false);
    saved.reset();
    UILayoutFixture::TearDown();
    mod.reset();
  }

  // Both clocks move by the same step before anything is updated, so sounds and panels agree on
  // the time. Of the menus only the options menu is updated here; a test that needs the main menu
  // or the calibration to go on calls their Update itself.
  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    audioClock.Advance(seconds);
    UpdateAudio();
    menu->Update();
  }
  // Frames until no switch is pending (at most two seconds).
  bool Settle() {
    for (int i = 0; i < 200 && menu->IsSwitchPending(); ++i) Frame();
    // Sixty more frames, 0.6 seconds, pass in every case, so that movement begun by the switch can
    // run on. With the 200 frames above, a call takes at most 2.6 seconds of test time. The answer
    // is read after all of them.
    for (int i = 0; i < 60; ++i) Frame();
    return !menu->IsSwitchPending();
  }
  // The menu reads variables and display modes on opening, so a test sets them before this call. A
  // failed assertion here leaves this helper and not the test that called it.
  void Open() {
    menu->ShowDialog();
    ASSERT_TRUE(menu->IsOpen()) << ::testing::PrintToString(Printed());
    ASSERT_TRUE(Settle());
  }
  // Gives the click directly to the menu's handler, past the mouse and past the button's own
  // state. A disabled button can therefore be clicked too, which lets a test check that the menu
  // itself refuses the action.
  void Click(const char* name) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = menu->Child(name);
    ASSERT_NE(event.sender, nullptr) << name;
    menu->HandleEvent(event);
  }
  void SwitchTo(const char* tab) {
    Click(tab);
    ASSERT_TRUE(Settle()) << tab;
  }
  // The slider moves as a drag moves it: its change event goes to the menu.
  void Slide(const char* name, float value) {
    auto* slider = dynamic_cast<UISlider*>(menu->Child(name));
    ASSERT_NE(slider, nullptr) << name;
    // The value must be set before the event goes out: the event names only its sender, so the
    // menu has to read the new value from the slider.
    slider->SetValue(value, false);
    UIEvent event;
    event.code = kUIEventValueChanged;
    event.sender = slider;
    menu->HandleEvent(event);
  }
  // Prefers the string id to the text, so expectations do not depend on the wording in the string
  // table. A name that is missing or no text element gives "(none)" and fails as a plain mismatch.
  std::string Text(const char* name) {
    auto* text = dynamic_cast<UIStaticText*>(menu->Child(name));
    if (text == nullptr) return "(none)";
    return text->GetTextId().IsEmpty() ? Narrow(text->GetText()) : Narrow(text->GetTextId());
  }
  // A missing child counts as not disabled, so only an expectation of true also proves that the
  // name exists in the layout.
  bool Disabled(const char* name) {
    auto* button = dynamic_cast<UISelectable*>(menu->Child(name));
    return button != nullptr && button->IsDisabled();
  }
  CTrvMenuNotice& Notice() { return FrontEnd::GetMenuNotice(); }
  void AnswerNotice(bool ok) {
    ASSERT_TRUE(Notice().IsShowing());
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = ok ? static_cast<UIElement*>(Notice().GetOk()) : Notice().GetCancel();
    Notice().HandleEvent(event);
    ASSERT_FALSE(Notice().IsShowing());
  }

  std::unique_ptr<SavedVariables> saved;
  std::unique_ptr<FSDeviceMod> mod;
  eng::ManualClock audioClock{1.0};
  UIManualTimeSource time;
  FakeOptionsProgram program;
  QuietMainMenuProgram mainProgram;
  CTrvOptionsMenu* menu = nullptr;
};

// --- The graphics page's values ---

TEST_F(OptionsMenuTest, TheResolutionRowOffersTheModesOfAtLeast768LinesAndAutomatic) {
  // Indices count within the modes that passed the height limit, and -1 stands for automatic. In
  // the second case 800 x 600 drops out, so the stored 1280 x 1024 is index 1 and not 2.
  struct Case {
    const char* what;
    std::vector<eng::DisplayMode> modes;
    int storedX, storedY;
    int index;               // the index shown after opening
    std::string text;        // its text
    std::vector<int> right;  // the indices that Right steps through from there
  };
  // Right runs in a ring that includes automatic: from index 1 of two modes it goes to -1, 0 and
  // back to 1. With no mode high enough the ring holds just -1, so the row stays on automatic.
  const Case cases[] = {
      {"no mode high enough", {{800, 600}, {640, 480}}, 1024, 768, -1, "ID_STATIC_AUTO", {-1, -1}},
      {"the stored mode", {{800, 600}, {1024, 768}, {1280, 1024}}, 1280, 1024, 1, "1280 x 1024", {-1, 0, 1}},
      {"a stored mode not in the list", {{1024, 768}, {1280, 1024}}, 1600, 900, -1, "ID_STATIC_AUTO", {0, 1, -1}},
      {"automatic", {{1024, 768}, {1280, 1024}}, 0, 0, -1, "ID_STATIC_AUTO", {0, 1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program.modes = c.modes;
    start_resolution_x.SetInt(c.storedX);
    start_resolution_y.SetInt(c.storedY);
    Open();
    EXPECT_EQ(program.askedHeight, 768);
    SwitchTo("btnSelectGfxOptions");
    EXPECT_EQ(menu->GetResolution(), c.index);
    EXPECT_EQ(Text("textScreenResolution"), c.text);
    for (int expected : c.right) {
      Click("btnScreenResolutionRight");
      EXPECT_EQ(menu->GetResolution(), expected);
    }
    // Left walks back the same way.
    for (size_t i = c.right.size(); i-- > 1;) {
      // The loop checks the steps of Right backwards without its last one, where the row already
      // stands. For {-1, 0, 1} it expects 0, then -1; the single Left after the loop then reaches
      // the index shown on opening.
      Click("btnScreenResolutionLeft");
      EXPECT_EQ(menu->GetResolution(), c.right[i - 1]);
    }
    Click("btnScreenResolutionLeft");
    EXPECT_EQ(menu->GetResolution(), c.index);
    // Closed so that the next case opens the menu anew and reads its own modes and stored size.
    menu->Close();
  }
}

TEST_F(OptionsMenuTest, StoredLevelsOutsideTheirRangeAreRepairedAndWrittenBack) {
  struct Case {
    BLCVar* variable;
    int stored;
    const char* row;
    const char* shown;
    int after;
  };
  // The five level rows accept 1 to 5 and fall back to 3, the medium level: 0, 9 and -2 become 3,
  // while the ends 1 and 5 stay. Antialiasing knows 1 for on and 2 for off, and anything else
  // tried here becomes 2.
  const Case cases[] = {
      {&start_lightingdetail, 0, "textGfxLighting", "ID_STATIC_MEDIUM", 3},
      {&start_lightingdetail, 9, "textGfxLighting", "ID_STATIC_MEDIUM", 3},
      {&start_shadowdetail, 5, "textGfxShadows", "ID_STATIC_VERY_HIGH", 5},
      {&start_upscale, 1, "textGfxGameRes", "ID_STATIC_VERY_LOW", 1},
      {&start_effectdetail, -2, "textGfxEffects", "ID_STATIC_MEDIUM", 3},
      {&start_postdetail, 4, "textGfxPost", "ID_STATIC_HIGH", 4},
      {&start_antialias, 0, "textGfxAA", "ID_STATIC_OFF", 2},
      {&start_antialias, 3, "textGfxAA", "ID_STATIC_OFF", 2},
      {&start_antialias, 1, "textGfxAA", "ID_STATIC_ON", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable->GetName()) + " " + std::to_string(c.stored));
    c.variable->SetInt(c.stored);
    Open();
    // The graphics page is not switched to: opening the menu is enough to fill its rows and to
    // write a repaired level back, without a save or a restart question.
    EXPECT_EQ(Text(c.row), c.shown);
    EXPECT_EQ(c.variable->GetInt(), c.after);
    menu->Close();
  }
}

TEST_F(OptionsMenuTest, LevelRowsWrapAndBrightnessActsAtOnce) {
  // Both rows start at an end of their range so that a single click has to wrap: lighting goes
  // from 5 to 1 with Right, shadows from 1 to 5 with Left.
  start_lightingdetail.SetInt(5);
  start_shadowdetail.SetInt(1);
  r_gamma.SetFloat(2.0f);
  Open();
  SwitchTo("btnSelectGfxOptions");
  // The slider runs against the gamma value. The pairs checked in this file fit gamma = 4 - 4 x
  // slider: 0.5 gives 2.0, 0.75 gives 1.0 and 0.25 gives 3.0.
  EXPECT_FLOAT_EQ(dynamic_cast<UISlider*>(menu->Child("sliderBrightness"))->GetValue(), 0.5f);
  ASSERT_FALSE(program.gammas.empty());
  EXPECT_FLOAT_EQ(program.gammas.back(), 2.0f) << "the stored gamma is applied when the page loads";
  Click("btnGfxLightingRight");
  EXPECT_EQ(menu->GetLevel(CTrvOptionsMenu::kLighting), 1);
  EXPECT_EQ(Text("textGfxLighting"), "ID_STATIC_VERY_LOW");
  Click("btnGfxShadowsLeft");
  EXPECT_EQ(menu->GetLevel(CTrvOptionsMenu::kShadows), 5);
  Click("btnGfxAALeft");
  EXPECT_EQ(menu->GetAntialias(), 1);
  // Nothing is stored until saved; the brightness is written while the slider moves.
  EXPECT_EQ(start_lightingdetail.GetInt(), 5);
  Slide("sliderBrightness", 0.75f);
  EXPECT_FLOAT_EQ(r_gamma.GetFloat(), 1.0f);
  menu->Close();
}

// --- Saving, leaving and Escape ---

TEST_F(OptionsMenuTest, SavingAsksFirstAndQuitsOnlyWithChanges) {
  struct Case {
    const char* what;
    const char* change;  // a button clicked, a slider (by name) moved, or none
    bool answer;
    int quits;
  };
  // The brightness counts as a change although its variable is already written while the slider
  // moves. Without a change the question still comes, but agreeing to it leaves the program
  // running.
  const Case cases[] = {
      {"only the brightness", "sliderBrightness", true, 1},
      {"one lighting step", "btnGfxLightingRight", true, 1},
      {"no change", nullptr, true, 0},
      {"declined", "btnGfxLightingRight", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again for each case, because an accepted save stores its value: the second case leaves
    // lighting at 4, and the last one needs to start from 3.
    start_lightingdetail.SetInt(3);
    r_gamma.SetFloat(1.0f);
    program.quits = 0;
    Open();
    SwitchTo("btnSelectGfxOptions");
    if (c.change != nullptr && std::string(c.change) == "sliderBrightness")
      Slide(c.change, 0.5f);
    else if (c.change != nullptr)
      Click(c.change);
    Click("btnGfxSaveSettings");
    ASSERT_TRUE(Notice().IsShowing()) << "the question comes first, with or without changes";
    EXPECT_EQ(Narrow(Notice().GetMessage()->GetTextId()), "ID_RESTART_NEEDED");
    EXPECT_EQ(Notice().GetOwner(), menu);
    EXPECT_EQ(program.quits, 0) << "nothing before the answer";
    AnswerNotice(c.answer);
    EXPECT_EQ(program.quits, c.quits);
    // A quit is expected only in cases that name a change, so testing the count first also keeps a
    // null name out of the string constructor.
    if (c.quits == 1 && std::string(c.change) == "btnGfxLightingRight") {
      EXPECT_EQ(start_lightingdetail.GetInt(), 4);
    }
    if (c.quits == 1 && std::string(c.change) == "sliderBrightness") {
      EXPECT_FLOAT_EQ(r_gamma.GetFloat(), 2.0f);
    }
    if (!c.answer) {
      EXPECT_EQ(start_lightingdetail.GetInt(), 3);
      EXPECT_EQ(menu->GetLevel(CTrvOptionsMenu::kLighting), 4) << "a declined save keeps the page's choice";
    }
    menu->Close();
  }
}

// The page treats its rows in two ways: levels, antialiasing and resolution wait inside the menu
// until saved, while the brightness is written at once. Leaving unsaved must therefore write the
// old brightness back, and for the other rows it is enough to forget the choice.
TEST_F(OptionsMenuTest, LeavingTheGraphicsPageUnsavedShowsTheOldValuesOnReturn) {
  start_lightingdetail.SetInt(3);
  start_antialias.SetInt(2);
  r_gamma.SetFloat(1.0f);
  Open();
  SwitchTo("btnSelectGfxOptions");
  Click("btnGfxLightingRight");
  Click("btnGfxAARight");
  Click("btnScreenResolutionRight");
  Slide("sliderBrightness", 0.25f);
  EXPECT_FLOAT_EQ(r_gamma.GetFloat(), 3.0f);
  // Checked before leaving, so that the same question answered with false after the return shows
  // that the page dropped its changes.
  ASSERT_TRUE(menu->HasGraphicsChanges());
  SwitchTo("btnSelectGameOptions");
  EXPECT_FLOAT_EQ(r_gamma.GetFloat(), 1.0f) << "the brightness went back when the page was left";
  SwitchTo("btnSelectGfxOptions");
  EXPECT_EQ(Text("textGfxLighting"), "ID_STATIC_MEDIUM");
  EXPECT_EQ(Text("textGfxAA"), "ID_STATIC_OFF");
  EXPECT_EQ(Text("textScreenResolution"), "ID_STATIC_AUTO");
  EXPECT_FLOAT_EQ(dynamic_cast<UISlider*>(menu->Child("sliderBrightness"))->GetValue(), 0.75f);
  EXPECT_FALSE(menu->HasGraphicsChanges());
  EXPECT_EQ(start_lightingdetail.GetInt(), 3);
  EXPECT_EQ(start_antialias.GetInt(), 2);
}

TEST_F(OptionsMenuTest, EscapeRestoresTheSoundValuesReadWhenTheSoundPageWasLoaded) {
  a_3dvolume.SetFloat(0.8f);
  a_2dvolume.SetFloat(0.4f);
  a_voicevolume.SetFloat(0.8f);
  a_musicvolume.SetFloat(0.3f);
  Open();
  SwitchTo("btnSelectSoundOptions");
  // One slider sets three variables: the 3D and voice volumes take its value and the 2D volume
  // takes half, so 0.2 gives 0.2, 0.2 and 0.1. The stored 0.8, 0.8 and 0.4 have the same
  // proportions.
  Slide("sliderVolumeFX", 0.2f);
  EXPECT_FLOAT_EQ(a_3dvolume.GetFloat(), 0.2f);
  EXPECT_FLOAT_EQ(a_2dvolume.GetFloat(), 0.1f);
  EXPECT_FLOAT_EQ(a_voicevolume.GetFloat(), 0.2f);
  ASSERT_NE(menu->GetSirenSlot().sample, nullptr) << "the siren test sound was not made";
  EXPECT_TRUE(menu->GetSirenSlot().sample->IsPlaying()) << "moving the effects slider plays the siren";
  SwitchTo("btnSelectGameOptions");
  EXPECT_FLOAT_EQ(a_3dvolume.GetFloat(), 0.2f) << "leaving the sound page applies it";
  // Escape goes to the open screen first: the options menu.
  ASSERT_TRUE(FrontEnd::OfferEscape());
  // The values are back as soon as Escape is handled, before the panels have moved; the closing
  // itself needs the frames of Settle below. The music volume was not touched and must come
  // through unchanged.
  EXPECT_FLOAT_EQ(a_3dvolume.GetFloat(), 0.8f);
  EXPECT_FLOAT_EQ(a_2dvolume.GetFloat(), 0.4f);
  EXPECT_FLOAT_EQ(a_voicevolume.GetFloat(), 0.8f);
  EXPECT_FLOAT_EQ(a_musicvolume.GetFloat(), 0.3f);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(menu->IsOpen()) << "Escape closes the menu";
}

TEST_F(OptionsMenuTest, TheGamePageReadsTheScrollSpeedBackAndBackWritesOnlyChanges) {
  struct Case {
    float stored;
    int choice;
    const char* text;
  };
  // The variable may hold any speed but the row has three choices, so each stored value is sorted
  // into a range: 0.5 still reads as slow, 1.0 still as medium, and 1.5 already as fast.
  const Case cases[] = {{0.3f, 0, "ID_OPTION_SCROLLSPEED_SLOW"}, {0.5f, 0, "ID_OPTION_SCROLLSPEED_SLOW"},
                        {0.75f, 1, "ID_OPTION_SCROLLSPEED_MEDIUM"}, {1.0f, 1, "ID_OPTION_SCROLLSPEED_MEDIUM"},
                        {1.5f, 2, "ID_OPTION_SCROLLSPEED_FAST"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    zq_scrollspeed.SetFloat(c.stored);
    Open();
    EXPECT_EQ(menu->GetScrollSpeed(), c.choice);
    EXPECT_EQ(Text("textScrollspeed"), c.text);
    menu->Close();
  }
  // An unchanged value stays as stored; Right from medium is fast (2.0), and the tooltips toggle.
  zq_scrollspeed.SetFloat(0.75f);
  ui_tooltips.SetBool(true);
  Open();
  Click("btnTooltipsLeft");
  EXPECT_EQ(Text("textTooltips"), "ID_STATIC_OFF");
  Click("OptionsBtnBack");
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(menu->HoldsBackground()) << "the closed menu released the menu background";
  ASSERT_NE(CTrvMainMenu::Get(), nullptr);
  EXPECT_TRUE(CTrvMainMenu::Get()->IsOpen()) << "Back leads to the main menu";
  // 0.75 reads as medium, but it must survive Back as it is: writing the speed that belongs to the
  // choice would replace a finer value the player had set elsewhere.
  EXPECT_FLOAT_EQ(zq_scrollspeed.GetFloat(), 0.75f);
  EXPECT_FALSE(ui_tooltips.GetBool());
  EXPECT_GE(program.inputClears, 1);
  Open();
  // The row starts at medium, choice 1. Right and two Lefts lead over 2 and 1 to 0, and two more
  // Rights lead to 2, so Back finds a changed choice and stores the fast speed, 2.0.
  Click("btnScrollspeedRight");
  Click("btnScrollspeedLeft");
  Click("btnScrollspeedLeft");
  EXPECT_EQ(menu->GetScrollSpeed(), 0);
  Click("btnScrollspeedRight");
  Click("btnScrollspeedRight");
  Click("OptionsBtnBack2");
  ASSERT_TRUE(Settle());
  EXPECT_FLOAT_EQ(zq_scrollspeed.GetFloat(), 2.0f);
}

// --- The vehicle texts ---

TEST_F(OptionsMenuTest, BuildWantsATextShowsTheNoticeFirstAndClearEmptiesEverything) {
  for (BLCVar* v : {&zq_vehicletext_fd, &zq_vehicletext_pol, &zq_vehicletext_amb, &zq_vehicletext_tec})
    v->SetWString(BLWString());
  Open();
  SwitchTo("btnSelectUserOptions");
  EXPECT_TRUE(Disabled("btnBuildTextures")) << "four empty texts";
  Click("btnBuildTextures");
  EXPECT_TRUE(program.calls.empty()) << "Build with four empty texts does nothing";
  auto* police = dynamic_cast<UITextEdit*>(menu->Child("editVehiclePolice"));
  ASSERT_NE(police, nullptr);
  police->SetText(BLWString(u"Revier 7"));
  // The Build button follows the edits in the menu's update, so one frame has to pass before the
  // new text enables it.
  Frame();
  EXPECT_FALSE(Disabled("btnBuildTextures"));
  Click("btnBuildTextures");
  // The order is the point of this check. The build runs inside the click, when no ordinary frame
  // is drawn, so the notice has to be presented by hand before it starts, and the cursor may
  // return only after it.
  const std::vector<std::string> expected = {"cursor hidden", "frame: ID_WAIT_BUILDING_TEXTURES",
                                             "build [] [Revier 7] [] []", "cursor shown"};
  EXPECT_EQ(program.calls, expected);
  EXPECT_FALSE(Notice().IsShowing());
  EXPECT_EQ(Narrow(zq_vehicletext_pol.GetWString()), "Revier 7");
  EXPECT_FALSE(Disabled("btnClearTextures"));
  program.calls.clear();
  Click("btnClearTextures");
  EXPECT_EQ(program.calls, std::vector<std::string>{"clear"});
  EXPECT_TRUE(zq_vehicletext_pol.GetWString().IsEmpty());
  EXPECT_TRUE(police->GetText().IsEmpty());
  EXPECT_TRUE(Disabled("btnBuildTextures"));
  EXPECT_TRUE(Disabled("btnClearTextures"));
  // The next opening fills the edits from the variables.
  zq_vehicletext_amb.SetWString(BLWString(u"RTW"));
  // The open menu does not have to notice the variable set above; closing and opening again is
  // what fills the edit from it.
  menu->Close();
  Open();
  EXPECT_EQ(Narrow(dynamic_cast<UITextEdit*>(menu->Child("editVehicleAmbulance"))->GetText()), "RTW");
}

// --- The voice calibration ---

// A recording device whose samples arrive at the recording rate of the test's clock: a loud
// tone, so that a full recording gives a level to store.
class FakeCapture final : public AMicrophoneCapture {
 public:
  explicit FakeCapture(const eng::Clock& clock) : mClock(clock) {}
  bool Open(int frequency, int) override {
    mFrequency = frequency;
    return true;
  }
  bool Start() override {
    mStart = mClock.Now();
    return true;
  }
  // Samples come due with the clock, less those already read. At a frequency of 8000, one step of
  // 0.05 seconds makes 400 more available; while the clock stands still and all are read, the
  // answer is 0.
  int Available() override { return static_cast<int>((mClock.Now() - mStart) * mFrequency) - mDelivered; }
  // Ten samples at 28 alternate with ten at 228, each 100 away from 128, the middle of unsigned
  // 8-bit sound. The running count carries the pattern on from one read to the next, however the
  // reads are cut.
  void Read(uint8_t* out, int samples) override {
    for (int i = 0; i < samples; ++i, ++mDelivered) out[i] = static_cast<uint8_t>((mDelivered / 10) % 2 ? 228 : 28);
  }
  void Stop() override {}
  bool Close() override { return true; }

 private:
  const eng::Clock& mClock;
  double mStart = 0.0;
  int mFrequency = 0;
  int mDelivered = 0;
};

// The space bar, held until the recording clock reaches `releaseAt`.
eng::ManualClock* gMicClock = nullptr;
double gReleaseAt = 0.0;
bool gSpaceDown = false;
// The bar is down while the flag is set and the microphone clock is before gReleaseAt, so the
// release can fall in the middle of a recording, when the test itself has no turn. Without a clock
// the flag alone decides.
bool SpaceHeld() { return gSpaceDown && (gMicClock == nullptr || gMicClock->Now() < gReleaseAt); }
// Installed as the microphone's pump, this is what moves its clock. Five seconds of recording are
// about 100 calls, all made within a single window update.
void StepRecording() { gMicClock->Advance(0.05); }

class VoiceCalibrationMenuTest : public OptionsMenuTest {
 protected:
  void SetUp() override {
    OptionsMenuTest::SetUp();
    microphone = AMicrophone::Create();
    ASSERT_NE(microphone, nullptr);
    microphone->SetClock(&micClock);
    microphone->SetCaptureFactory([this] { return std::make_unique<FakeCapture>(micClock); });
    gMicClock = &micClock;
    gSpaceDown = false;
    gReleaseAt = 1e9;
    AMicrophone::SetKeyHeldFunc(&SpaceHeld);
    AMicrophone::SetPumpFunc(&StepRecording);
    ti::SetMenuMusicControl({[] { ++gMusicStops; }, [] { ++gMusicRestarts; }});
    // The counters are static so that the lambdas above, which capture nothing, can reach them.
    // They outlive a test and have to start from zero each time.
    gMusicStops = gMusicRestarts = 0;
    // -1 means that no level is stored. The tests use it as a mark as well: a recording that
    // stored something has replaced it.
    zq_voicevolume.SetFloat(-1.0f);
  }
  void TearDown() override {
    ti::SetMenuMusicControl(ti::MenuMusicControl{});
    AMicrophone::SetKeyHeldFunc(nullptr);
    AMicrophone::SetPumpFunc(nullptr);
    AMicrophone::Destroy();
    gMicClock = nullptr;
    OptionsMenuTest::TearDown();
  }
  CTrvVoiceCalibrationWindow& Calibration() { return ti::GetVoiceCalibrationWindow(); }
  void Press(const char* button) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = Calibration().GetButton(button);
    ASSERT_NE(event.sender, nullptr) << button;
    Calibration().HandleEvent(event);
  }
  // Opened, started, and the space bar pressed: the frame after the press records.
  void PressSpaceAndRecord() {
    // Walks through the states one update at a time: without the bar nothing happens, the first
    // update with it shows the next text, and the recording begins in the update after that. The
    // release time counts from the press, so releaseAfter 1.0 with the clock at 5.0 releases at
    // 6.0.
    Calibration().ShowDialog();
    ASSERT_TRUE(Calibration().IsOpen());
    Press("btnStart");
    ASSERT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateWaitForSpace);
    Calibration().Update();
    EXPECT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateWaitForSpace) << "no space bar yet";
    gSpaceDown = true;
    gReleaseAt = micClock.Now() + releaseAfter;
    Calibration().Update();
    ASSERT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateSpacePressed);
    EXPECT_EQ(Narrow(Calibration().GetText()->GetTextId()), "ID_VOICE_CALIBRATE3");
    Calibration().Update();
  }

  static inline int gMusicStops = 0, gMusicRestarts = 0;
  eng::ManualClock micClock{5.0};
  AMicrophone* microphone = nullptr;
  double releaseAfter = 1e9;
};

TEST_F(VoiceCalibrationMenuTest, ReleasingEarlyAsksAtOnceAndLeavesTheVolumeAtAHalf) {
  // Set before the recording starts, since the bar must come up while that one update is still
  // running. Release is due at 6.0 on the microphone clock, and the check against 6.5 leaves room
  // for the 0.05 steps.
  releaseAfter = 1.0;
  PressSpaceAndRecord();
  EXPECT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateRestartQuestion)
      << "the question comes in the recording's frame";
  EXPECT_LT(micClock.Now(), 5.0 + 1.5) << "the recording ended with the release";
  EXPECT_FLOAT_EQ(microphone->GetLevel(), 0.5f);
  EXPECT_FLOAT_EQ(zq_voicevolume.GetFloat(), -1.0f) << "nothing is stored";
  EXPECT_EQ(gMusicStops, 1);
  EXPECT_EQ(gMusicRestarts, 1);
  EXPECT_FALSE(Calibration().GetButton("btnYes")->IsSleeping());
  EXPECT_FALSE(Calibration().GetButton("btnNo")->IsSleeping());
  EXPECT_TRUE(Calibration().GetButton("btnCancel")->IsSleeping());
  // "No" leads to the options menu.
  Press("btnNo");
  EXPECT_FALSE(Calibration().IsOpen());
  EXPECT_TRUE(menu->IsOpen());
}

TEST_F(VoiceCalibrationMenuTest, HoldingFiveSecondsStoresANewVolumeAndAsksOnRelease) {
  PressSpaceAndRecord();
  EXPECT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateRecorded);
  EXPECT_NE(zq_voicevolume.GetFloat(), -1.0f) << "a full recording stores its level";
  EXPECT_FLOAT_EQ(microphone->GetLevel(), zq_voicevolume.GetFloat());
  // The bar moves in steps while the recording runs, so its last position is compared with a
  // margin instead of exactly.
  EXPECT_NEAR(Calibration().GetShownProgress(), 0.5f, 0.02f) << "the bar fills to half during the recording";
  Calibration().Update();
  EXPECT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateRecorded) << "still held";
  // After a full recording the window waits for the bar to come up, so the question cannot appear
  // while the player still holds the key.
  gSpaceDown = false;
  Calibration().Update();
  EXPECT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateRestartQuestion);
  // "Yes" starts again.
  Press("btnYes");
  EXPECT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateWaitForSpace);
  EXPECT_FLOAT_EQ(Calibration().GetShownProgress(), 0.0f);
  Calibration().Close();
}

TEST_F(VoiceCalibrationMenuTest, TheBarIgnoresSmallStepsAndCancelGoesBackBeforeItLeaves) {
  Calibration().ShowDialog();
  ASSERT_TRUE(Calibration().IsOpen());
  const float full = Calibration().GetFullWidth();
  struct Step {
    float before, level, shown;
  };
  // The first two cases both rise by 0.005. That is too small to move the bar at 0.5, but a full
  // level must still be shown as full, so 0.995 goes to 1.0. A level below zero is held at zero.
  for (const Step& s : {Step{0.5f, 0.505f, 0.5f}, Step{0.995f, 1.0f, 1.0f}, Step{0.0f, -0.5f, 0.0f}}) {
    SCOPED_TRACE(s.level);
    Calibration().SetLevel(s.before);
    Calibration().SetLevel(s.level);
    EXPECT_FLOAT_EQ(Calibration().GetShownProgress(), s.shown);
    EXPECT_FLOAT_EQ(Calibration().GetProgressBar()->GetWidth(), s.shown * full);
  }
  Press("btnStart");
  ASSERT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateWaitForSpace);
  Press("btnCancel");
  EXPECT_TRUE(Calibration().IsOpen()) << "Cancel during a calibration stays in the menu";
  EXPECT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateIntroduction);
  EXPECT_EQ(Narrow(Calibration().GetText()->GetTextId()), "ID_VOICE_CALIBRATE1");
  EXPECT_FALSE(Calibration().GetButton("btnStart")->IsSleeping());
  Press("btnCancel");
  EXPECT_FALSE(Calibration().IsOpen());
  EXPECT_TRUE(menu->IsOpen()) << "the introduction's Cancel leads to the options menu";
}

TEST_F(VoiceCalibrationMenuTest, TheMainMenusVoiceQuestionOpensTheCalibrationWhoseExitLeadsToTheOptions) {
  // A first start with a recording device and no stored level: the settled menu asks.
  ui_voicequestionasked = false;
  CTrvMainMenu* mainMenu = CTrvMainMenu::Get();
  ASSERT_NE(mainMenu, nullptr);
  mainMenu->ShowDialog();
  // Allows up to two seconds for the main menu to settle and ask. Frame does not update the main
  // menu, so it is driven by hand next to it.
  for (int i = 0; i < 200 && !Notice().IsShowing(); ++i) {
    Frame();
    mainMenu->Update();
  }
  ASSERT_TRUE(Notice().IsShowing()) << "the settled main menu asks";
  EXPECT_EQ(Narrow(Notice().GetMessage()->GetTextId()), "ID_VOICE_FIRST_START");
  EXPECT_TRUE(ui_voicequestionasked.GetBool());
  AnswerNotice(true);
  // The main menu sleeps behind the calibration instead of closing, which is why Back from the
  // options menu has to wake it again, as checked below.
  EXPECT_TRUE(mainMenu->IsSleeping());
  ASSERT_TRUE(Calibration().IsOpen()) << ::testing::PrintToString(Printed());
  EXPECT_EQ(Calibration().GetState(), CTrvVoiceCalibrationWindow::kStateIntroduction);
  EXPECT_FALSE(menu->IsOpen());
  // Escape goes back from the calibration (as its Cancel does from the introduction) to the
  // options menu, whose Back brings the main menu in.
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_FALSE(Calibration().IsOpen());
  ASSERT_TRUE(menu->IsOpen());
  ASSERT_TRUE(Settle());
  Click("OptionsBtnBack");
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_TRUE(mainMenu->IsOpen());
  EXPECT_FALSE(mainMenu->IsSleeping());
  for (int i = 0; i < 100 && mainMenu->GetState() != CTrvMainMenu::kStateIdle; ++i) {
    Frame();
    mainMenu->Update();
  }
  EXPECT_EQ(mainMenu->GetState(), CTrvMainMenu::kStateIdle);
  EXPECT_FALSE(Notice().IsOpen()) << "the question is asked once";
}

}  // namespace options_menu_test
